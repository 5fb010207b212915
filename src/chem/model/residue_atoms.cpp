/*
 * Finds the atoms of one residue and the distinct residues of a molecule by comparing the residue
 * records on the atoms. The four query overloads differ only at the start: without the Perceived
 * flag the const ones warn, while the others run the registered perceiver. After that they share
 * one path, a scan over the molecule or, with Connected, a flood fill over bonds. Results are
 * gathered in a vector that moves into the returned iterator.
 */
#include "chem/model/residue_atoms.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "chem/model/atom_walk.h"
#include "chem/model/mol.h"
#include "chem/model/residue.h"
#include "system/error_handler.h"
#include "system/iterator.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

// Null until a perceiver registers; until then Perceive does nothing and queries use the records
// present.
std::atomic<QZResiduePerceiver> gPerceiver{nullptr};

// Accepts the atoms of any residue but one: the walk must not cross them.
class OtherResidue final : public QZAtomPred {
 public:
  explicit OtherResidue(const QZResidue& residue) : residue_(residue) {}
  bool operator()(const QZAtomBase& atom) const override { return !QZSameResidue(QZAtomGetResidue(atom), residue_); }
  OtherResidue* CreateCopy() const override { return new OtherResidue(*this); }

 private:
  // Held by value, so the predicate and its copies do not depend on the record they were built
  // from.
  QZResidue residue_;
};

QZAtomIter* AtomsOf(std::vector<QZAtomBase*> atoms) {
  return new QZSystem::QZVectorPtrCacheIter<QZAtomBase>(std::move(atoms));
}

void WarnConst(unsigned flags) {
  if ((flags & QZResidueAtomsFlags::Perceived) == 0)
    QZSystem::QZGlobalErrorHandler.Warning("Const molecule passed to QZGetResidueAtomsImpl must have perceived residues.");
}

void Perceive(QZMolBase& mol, unsigned flags) {
  if ((flags & QZResidueAtomsFlags::Perceived) != 0) return;
  if (const QZResiduePerceiver perceive = gPerceiver.load()) perceive(mol, 0xFFF);
}

QZAtomIter* Connected(const QZAtomBase& atom) {
  std::vector<QZAtomBase*> atoms;
  // The result needs no check: a failed fill leaves the vector empty, which gives an empty
  // iterator.
  QZFloodFillResidue(const_cast<QZAtomBase&>(atom), atoms);
  return AtomsOf(std::move(atoms));
}

QZAtomIter* Scan(const QZMolBase& mol, const QZResidue& residue, unsigned flags) {
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> iter(mol.GetAtoms());
  for (; iter->IsValid(); iter->Next()) {
    QZAtomBase* atom = iter->Target();
    if (!QZSameResidue(QZAtomGetResidue(*atom), residue)) continue;
    // The first match decides. If atoms 4, 5 and 9 match but only 4 and 5 are bonded, the answer
    // is 4 and 5.
    if (flags & QZResidueAtomsFlags::Connected) return Connected(*atom);
    atoms.push_back(atom);
  }
  return AtomsOf(std::move(atoms));
}

QZAtomIter* ForAtom(const QZAtomBase& atom, unsigned flags) {
  // Tested before the parent, so an atom outside a molecule gives nothing with Connected but
  // itself without it.
  if (flags & QZResidueAtomsFlags::Connected) return Connected(atom);
  const QZMolBase* mol = atom.GetParent();
  if (mol == nullptr) return AtomsOf({const_cast<QZAtomBase*>(&atom)});
  return Scan(*mol, QZAtomGetResidue(atom), flags);
}

}  // namespace

void QZSetResiduePerceiver(QZResiduePerceiver perceiver) { gPerceiver.store(perceiver); }

bool QZFloodFillResidue(QZAtomBase& start, std::vector<QZAtomBase*>& out) {
  out.clear();
  const QZMolBase* mol = start.GetParent();
  // The flags are indexed by atom index, so the bound is the index limit and not the atom count.
  const unsigned bound = mol != nullptr ? mol->GetMaxAtomIdx() : 0;
  if (start.GetIdx() >= bound) return false;
  std::vector<std::uint8_t> visited;
  try {
    visited.assign(bound, 0);
  } catch (const std::bad_alloc&) {
    QZSystem::QZGlobalErrorHandler.Warning("QZFloodFillResidue: could not create temporary array");
    return false;
  }
  visited[start.GetIdx()] = 1;
  QZWalkBreadthFirst(&start, visited, out, OtherResidue(QZAtomGetResidue(start)), 0, false);
  return !out.empty();
}

QZAtomIter* QZGetResidueAtomsImpl(const QZMolBase& mol, const QZResidue& residue, unsigned flags) {
  WarnConst(flags);
  return Scan(mol, residue, flags);
}

QZAtomIter* QZGetResidueAtomsImpl(const QZAtomBase& atom, unsigned flags) {
  WarnConst(flags);
  return ForAtom(atom, flags);
}

QZAtomIter* QZGetResidueAtomsImpl(QZMolBase& mol, const QZResidue& residue, unsigned flags) {
  // A residue key read before this call may match no atom once perception has rewritten the
  // records.
  Perceive(mol, flags);
  return Scan(mol, residue, flags);
}

QZAtomIter* QZGetResidueAtomsImpl(QZAtomBase& atom, unsigned flags) {
  QZMolBase* mol = atom.GetParent();
  if (mol != nullptr && (flags & QZResidueAtomsFlags::Perceived) == 0) {
    Perceive(*mol, flags);
    flags |= QZResidueAtomsFlags::Perceived;
  }
  return ForAtom(atom, flags);
}

QZSystem::QZIterBase<QZResidue>* QZGetResidues(const QZMolBase& mol) {
  std::vector<QZResidue> residues;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    // Without this test the default residue would be listed for atoms that have no record.
    if (!QZHasResidue(*atom)) continue;
    const QZResidue& residue = QZAtomGetResidue(*atom);
    // Skips only repeats in a row: A, A, B, A is stored as A, B, A, then sorted to A, A, B and
    // reduced to A, B.
    if (!residues.empty() && QZSameResidue(residues.back(), residue)) continue;
    residues.push_back(residue);
  }
  std::stable_sort(residues.begin(), residues.end(), QZResidueLess);
  residues.erase(std::unique(residues.begin(), residues.end(), QZSameResidue), residues.end());
  return new QZSystem::QZVectorCacheIter<QZResidue>(std::move(residues));
}

}  // namespace QZChem
