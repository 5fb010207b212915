#pragma once
// Molecules, their atoms, bonds and conformers, and the handles that own them.

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/elements.h"
#include "chem/model/formula.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/predicates.h"
#include "chem/model/sd_data.h"
