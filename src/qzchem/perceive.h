#pragma once
// The perception most callers need: rings, aromaticity, Kekulé orders, chirality and
// stereo, hydrogens, components and canonical ranks.

#include "chem/perceive/aromaticity.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/components.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/hybridization.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/perceive/kekule.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_3d.h"
