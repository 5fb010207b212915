#pragma once
// Pairs of atoms closer than a cutoff.
//
// QZGetNearestNbrs picks its method by size: all pairs up to 12 atoms, a sweep over the
// atoms sorted by z up to 100, a spatial hash (cells one cutoff wide) above. A pair is
// reported once, when its distance is strictly below the cutoff; squared distances are
// formed from the float coordinates in double. Atoms with a coordinate that is not
// finite take no part. The pairs are returned, not stored: the iterator holds raw atom
// pointers and is valid while the molecule's atoms are.

#include <memory>

#include "system/iterator.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// One close pair and its squared distance in square angstroms.
struct QZNbrs {
  QZAtomBase* first = nullptr;
  QZAtomBase* second = nullptr;  // null for a lookup by point
  double dist2 = 0.0;
};

using QZNbrsIter = QZSystem::QZIterBase<QZNbrs>;

namespace QZNbrsMethod {
enum : unsigned {
  Automatic = 0,
  AllPairs = 1,
  SortedSweep = 2,
  SpatialHash = 3,  // and every larger value
};
}  // namespace QZNbrsMethod

// The close pairs of the molecule, owned by the caller. All pairs: by first atom, then
// second, in molecule order. Sweep: in z order, the lower atom first. Hash: the earlier
// atom of the molecule first. An empty iterator for fewer than two atoms or a cutoff
// that is not above 0; null when the coordinates cannot be read.
QZNbrsIter* QZGetNearestNbrs(const QZMolBase& mol, double cutoff, unsigned method = QZNbrsMethod::Automatic);

// A spatial hash over the atoms of one molecule, for repeated lookups. Each lookup
// returns a new iterator owned by the caller, of pairs (stored atom, query atom or null,
// squared distance).
class QZNearestNbrsImpl {
 public:
  virtual ~QZNearestNbrsImpl() = default;
  virtual QZNbrsIter* GetNbrs(const float xyz[3]) const = 0;
  // The atom's coordinates are read from its parent molecule.
  virtual QZNbrsIter* GetNbrs(const QZAtomBase& atom) const = 0;
  // Every atom of the molecule in its order.
  virtual QZNbrsIter* GetNbrs(const QZMolBase& mol) const = 0;
};

// A hash over the molecule's atoms with the cutoff; null when the coordinates cannot be
// read or the cutoff is not above 0.
std::unique_ptr<QZNearestNbrsImpl> QZNewNearestNbrs(const QZMolBase& mol, double cutoff);

}  // namespace QZChem
