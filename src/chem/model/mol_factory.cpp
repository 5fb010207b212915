#include "chem/model/mol_factory.h"

#include "chem/model/graph_mol.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

// Kinds 2 (database molecule) and 3 (compact molecule) are not built yet: like any
// unknown kind they take the warning path and give a graph molecule.
bool IsKnownKind(unsigned kind) { return kind == 1; }

void WarnUnknownKind() { QZSystem::QZGlobalErrorHandler.Warning("nonexistent QZMolBase type requested"); }

}  // namespace

QZMolBase* QZNewMol(unsigned kind) {
  if (!IsKnownKind(kind)) WarnUnknownKind();
  return new QZGraphMolecule;
}

QZMolBase* QZNewMolCopy(const QZMolBase& source, unsigned kind) {
  if (!IsKnownKind(kind)) WarnUnknownKind();
  return new QZGraphMolecule(source);
}

}  // namespace QZChem
