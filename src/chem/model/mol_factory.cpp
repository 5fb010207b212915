/*
 * Turns a kind number into a new molecule, empty or copied from a source. Kind 3 is built here,
 * kind 2 goes through a maker registered at run time, and whatever is left becomes a graph
 * molecule.
 */
#include "chem/model/mol_factory.h"

#include <atomic>
#include <memory>

#include "chem/model/graph_mol.h"
#include "chem/model/internal/mol_makers.h"
#include "chem/model/mini_mol.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

std::atomic<QZMolMaker> gKind2{nullptr};
std::atomic<QZMCMolMaker> gKind5{nullptr};

// Kinds 2 and 3 are handled before this test, so a 2 that gets here has no maker and draws the
// warning.
bool IsKnownKind(unsigned kind) { return kind == 1; }

void WarnUnknownKind() { QZSystem::QZGlobalErrorHandler.Warning("nonexistent QZMolBase type requested"); }

}  // namespace

void QZSetDatabaseMolMakers(QZMolMaker kind2, QZMCMolMaker kind5) {
  gKind2.store(kind2);
  gKind5.store(kind5);
}

QZMCMolMaker QZDatabaseMCMolMaker() { return gKind5.load(); }

QZMolBase* QZNewMol(unsigned kind) {
  if (kind == 3) return new QZMiniMol;
  // The pointer is loaded once, so the one tested is the one called even if another thread
  // registers makers meanwhile.
  if (kind == 2)
    if (const QZMolMaker make = gKind2.load()) return make(nullptr);
  if (!IsKnownKind(kind)) WarnUnknownKind();
  return new QZGraphMolecule;
}

QZMolBase* QZNewMolCopy(const QZMolBase& source, unsigned kind) {
  if (kind == 3) {
    // A molecule the compact kind cannot hold (it says why) is copied as a graph molecule.
    if (std::unique_ptr<QZMiniMol> mini = QZMiniMol::FromMolecule(source)) return mini.release();
    return new QZGraphMolecule(source);
  }
  if (kind == 2)
    if (const QZMolMaker make = gKind2.load()) return make(&source);
  if (!IsKnownKind(kind)) WarnUnknownKind();
  return new QZGraphMolecule(source);
}

}  // namespace QZChem
