#pragma once
// Rings of the 2D layout drawn as regular polygons: smallest rings of each ring system,
// their polygon angles, rings fused across a shared bond and rings sharing one (spiro)
// atom, and the preferred exocyclic direction at fusion atoms.

#include <memory>
#include <vector>

#include "chem/depict/layout_records.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;

// One ring in canonical order: it starts at its atom of smallest index and continues
// toward the smaller-indexed of that atom's two ring neighbours.
class QZ2DRing {
 public:
  explicit QZ2DRing(std::vector<QZAtomBase*> atoms);

  const std::vector<QZAtomBase*>& Atoms() const { return atoms_; }
  int Size() const { return static_cast<int>(atoms_.size()); }
  bool Placed() const { return placed_; }
  bool Contains(const QZAtomBase* atom) const;

  // Polygon angles with the sense (true and false give the two mirror images); marks
  // the ring placed.
  void AssignAngles(QZ2DLayout& layout, bool sense);
  // Places the unplaced rings fused to this one, recursively (explicit stack).
  void PlaceFusedRings(QZ2DLayout& layout, const std::vector<std::unique_ptr<QZ2DRing>>& rings, bool sense);
  // The bond this ring shares with the other as a fusion bond, or null.
  QZBondBase* FindFusionBond(const QZ2DLayout& layout, const QZ2DRing& other) const;
  // The first atom of this ring shared with the other as a spiro atom, or null.
  QZAtomBase* FindSpiroAtom(const QZ2DLayout& layout, const QZ2DRing& other) const;
  // Attaches this ring at an atom it shares with a placed ring, symmetric about the
  // middle of the atom's widest free gap.
  void AttachSpiro(QZ2DLayout& layout, const QZAtomBase& shared);
  // Position i of the bond joining ring atoms i and i+1 (wrapping), -1 when absent.
  int BondPosition(const QZBondBase& bond) const;

 private:
  std::vector<QZAtomBase*> atoms_;
  bool placed_ = false;
};

using QZ2DRingList = std::vector<std::unique_ptr<QZ2DRing>>;

// Ring angles of every ring system of the component.
void QZPlace2DRings(QZ2DLayout& layout);
// Collects the smallest rings of the ring system of the atom (depth first over ring
// bonds, explicit stack), marking what it walks.
void QZCollect2DRings(QZ2DLayout& layout, unsigned atomIdx, QZ2DRingList& rings);
// Adds the smallest rings through the bond that no ring of the list lies inside.
void QZFind2DRingsThroughBond(const QZ2DLayout& layout, const QZBondBase& bond, QZ2DRingList& rings);
// False when another ring bond of the atom besides the bond lies in both rings.
bool QZIsClearFusionAtom(const QZ2DLayout& layout, unsigned atomIdx, const QZBondBase& bond, const QZ2DRing& a,
                         const QZ2DRing& b);
// Preferred exocyclic angle of an atom with four or more neighbours: opposite to the
// partner; an atom with exactly four gets mark 1.
void QZSet2DExoDirection(QZ2DLayout& layout, unsigned atomIdx, unsigned partnerIdx);
// Number of ring bonds of the atom.
unsigned QZCountRingBonds2D(const QZ2DLayout& layout, unsigned atomIdx);

}  // namespace QZChem
