#pragma once
// One SMILES text to a molecule and back.

#include "chem/smiles/parse_smiles.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"
