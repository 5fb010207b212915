#include "chem/model/residue_atoms.h"

#include <cstdint>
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

// Accepts the atoms of any residue but one: the walk must not cross them.
class OtherResidue final : public QZAtomPred {
 public:
  explicit OtherResidue(const QZResidue& residue) : residue_(residue) {}
  bool operator()(const QZAtomBase& atom) const override { return !QZSameResidue(QZAtomGetResidue(atom), residue_); }
  OtherResidue* CreateCopy() const override { return new OtherResidue(*this); }

 private:
  QZResidue residue_;
};

}  // namespace

bool QZFloodFillResidue(QZAtomBase& start, std::vector<QZAtomBase*>& out) {
  out.clear();
  const QZMolBase* mol = start.GetParent();
  const unsigned bound = mol != nullptr ? mol->GetMaxAtomIdx() : 0;
  if (start.GetIdx() >= bound) return false;
  std::vector<std::uint8_t> visited;
  try {
    visited.assign(bound, 0);
  } catch (const std::bad_alloc&) {
    QZSystem::QZGlobalErrorHandler.Warning("QZFloodFillResidue: could not create temporary array");
    return false;
  }
  return QZFloodFillResidue(start, out, visited);
}

bool QZFloodFillResidue(QZAtomBase& start, std::vector<QZAtomBase*>& out, std::vector<std::uint8_t>& visited) {
  out.clear();
  if (start.GetIdx() >= visited.size()) return false;
  visited[start.GetIdx()] = 1;
  QZWalkBreadthFirst(&start, visited, out, OtherResidue(QZAtomGetResidue(start)), 0, false);
  visited[start.GetIdx()] = 0;
  for (const QZAtomBase* atom : out) visited[atom->GetIdx()] = 0;
  return !out.empty();
}

QZAtomIter* QZGetResidueAtomsImpl(QZAtomBase& atom, unsigned flags) {
  constexpr unsigned kConnected = QZResidueAtomsFlags::Connected | QZResidueAtomsFlags::Perceived;
  std::vector<QZAtomBase*> atoms;
  if ((flags & kConnected) == kConnected) {
    QZFloodFillResidue(atom, atoms);
  } else {
    QZSystem::QZGlobalErrorHandler.Warning("QZGetResidueAtomsImpl: flags %u need residue perception", flags);
  }
  return new QZSystem::QZVectorPtrCacheIter<QZAtomBase>(std::move(atoms));
}

}  // namespace QZChem
