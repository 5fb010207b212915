/*
 * Creates query molecules, empty or copied from a source; the kind number is checked first but
 * only warned about, so kind 2 still yields a QZQueryMolecule.
 */
#include "chem/search/query_factory.h"

#include "chem/search/query_mol_tmplt.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

void CheckQueryKind(unsigned kind) {
  if (kind != 1) QZSystem::QZGlobalErrorHandler.Warning("nonexistent QZQMolBase type requested");
}

}  // namespace

QZQMolBase* QZNewQueryMol(unsigned kind) {
  CheckQueryKind(kind);
  return new QZQueryMolecule;
}

QZQMolBase* QZNewQueryMolCopy(const QZMolBase& source, unsigned kind) {
  CheckQueryKind(kind);
  return new QZQueryMolecule(source);
}

}  // namespace QZChem
