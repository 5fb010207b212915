#include "chem/model/mol_factory.h"

#include <memory>

#include "chem/model/graph_mol.h"
#include "chem/model/mini_mol.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

// Kind 2 (database molecule) is not built yet: like any unknown kind it takes the
// warning path and gives a graph molecule.
bool IsKnownKind(unsigned kind) { return kind == 1; }

void WarnUnknownKind() { QZSystem::QZGlobalErrorHandler.Warning("nonexistent QZMolBase type requested"); }

}  // namespace

QZMolBase* QZNewMol(unsigned kind) {
  if (kind == 3) return new QZMiniMol;
  if (!IsKnownKind(kind)) WarnUnknownKind();
  return new QZGraphMolecule;
}

QZMolBase* QZNewMolCopy(const QZMolBase& source, unsigned kind) {
  if (kind == 3) {
    // A molecule the compact kind cannot hold (it says why) is copied as a graph molecule.
    if (std::unique_ptr<QZMiniMol> mini = QZMiniMol::FromMolecule(source)) return mini.release();
    return new QZGraphMolecule(source);
  }
  if (!IsKnownKind(kind)) WarnUnknownKind();
  return new QZGraphMolecule(source);
}

}  // namespace QZChem
