#pragma once
// The maker of multi-conformer kind 5 installed with QZSetDatabaseMolMakers, for the
// multi-conformer factory; null until installed.

#include "chem/model/mol_factory.h"

namespace QZChem {

QZMCMolMaker QZDatabaseMCMolMaker();

}  // namespace QZChem
