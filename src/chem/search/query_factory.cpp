#include "chem/search/query_factory.h"

#include "chem/search/query_mol_tmplt.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

void CheckType(unsigned type) {
  if (type != 1) QZSystem::QZGlobalErrorHandler.Warning("nonexistent QZQMolBase type requested");
}

}  // namespace

QZQMolBase* QZNewQueryMol(unsigned type) {
  CheckType(type);
  return new QZQueryMolecule;
}

QZQMolBase* QZNewQueryMolCopy(const QZMolBase& source, unsigned type) {
  CheckType(type);
  return new QZQueryMolecule(source);
}

}  // namespace QZChem
