// Molecule kinds 2 and 5 join the model's factories when the library loads.

#include "chem/binary/db_mc_mol.h"
#include "chem/binary/db_mol.h"
#include "chem/model/mol_factory.h"

namespace QZChem {

namespace {

// A source of the same kind is copied in its state: a compressed one stays compressed.
template <class DB, class Base>
Base* Make(const QZMolBase* source) {
  if (source == nullptr) return new DB;
  if (source->GetTypeId() == DB::TypeId()) return new DB(static_cast<const DB&>(*source));
  return new DB(*source);
}

[[maybe_unused]] const bool kRegistered = [] {
  QZSetDatabaseMolMakers(&Make<QZDBMolecule, QZMolBase>, &Make<QZDBMCMolTmplt, QZMCMolBase>);
  return true;
}();

}  // namespace

}  // namespace QZChem
