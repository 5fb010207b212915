// Molecule kinds 2 and 5 join the model's factories when the library loads.

#include "chem/binary/db_mc_mol.h"
#include "chem/binary/db_mol.h"
#include "chem/model/mol_factory.h"

namespace QZChem {

namespace {

QZMolBase* MakeDBMolecule(const QZMolBase* source) {
  return source != nullptr ? new QZDBMolecule(*source) : new QZDBMolecule;
}

QZMCMolBase* MakeDBMCMolecule(const QZMolBase* source) {
  return source != nullptr ? new QZDBMCMolTmplt(*source) : new QZDBMCMolTmplt;
}

[[maybe_unused]] const bool kRegistered = [] {
  QZSetDatabaseMolMakers(&MakeDBMolecule, &MakeDBMCMolecule);
  return true;
}();

}  // namespace

}  // namespace QZChem
