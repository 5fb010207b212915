#pragma once
// The work records of the 2D layout of one connected molecule.
//
// Every atom has a local angular frame: one angle per neighbour (its neighbour-angle
// slot, radians, -1 while unassigned) saying in which direction that neighbour lies
// relative to the atom's reference direction. The placement walk turns by those angles.
// Lengths are in units of a standard bond.
//
// QZ2DLayout owns the records of one component: atom records by atom index, bond records
// by bond index, and one shared slot array in which each atom's run of slots sits beside
// the run of its neighbour links (the atom's bonds in bond order), so slot k of an atom
// belongs to its k-th link.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr float kTwoPiF = 6.2831855f;
inline constexpr float kPiF = 3.1415927f;

struct QZ2DAtomRecord {
  float* slots = nullptr;   // this atom's run in the shared slot array; null without neighbours
  float x = 0.0f;
  float y = 0.0f;
  float preferred = -1.0f;  // direction for the remaining exocyclic neighbours; -1 = none
  std::uint32_t label = 0;  // tree label, 0 = not yet labelled
  std::uint32_t count = 0;  // number of slots (explicit neighbours)
  // 0 none; 1 fused atom with four neighbours whose exocyclic neighbour may move;
  // 2 four neighbours in the square arrangement; 3 four neighbours, two assigned early.
  std::uint8_t mark = 0;
  std::uint8_t placed = 0;  // visited flag of ring collection and of the placement walk
};

struct QZ2DBondRecord {
  float length = 0.0f;
  std::int32_t lastLabel = 0;  // chain bond: largest tree label of the subtree below it
  std::uint8_t flippable = 0;
  std::uint8_t stretchable = 0;
  std::uint8_t visited = 0;
  std::uint8_t flip = 0;  // the placement walk mirrors the far side of this bond
};

// One neighbour of an atom, in the atom's bond order.
struct QZ2DLink {
  QZAtomBase* nbr;
  QZBondBase* bond;
  unsigned nbrIdx;
  unsigned bondIdx;
};

class QZ2DLayout {
 public:
  // Builds zero-filled records for the live atoms and bonds of one connected molecule;
  // every slot is -1 and every preferred angle -1.
  explicit QZ2DLayout(QZMolBase& mol);
  QZ2DLayout(const QZ2DLayout&) = delete;
  QZ2DLayout& operator=(const QZ2DLayout&) = delete;

  QZMolBase& Mol() const { return *mol_; }
  // Live atoms and bonds in the molecule's order.
  const std::vector<QZAtomBase*>& Atoms() const { return atoms_; }
  const std::vector<QZBondBase*>& Bonds() const { return bonds_; }
  // The indices of Atoms(), in the same order.
  const std::vector<unsigned>& AtomIndices() const { return atomIdx_; }

  QZAtomBase* AtomPtr(unsigned idx) const { return byIdx_[idx]; }
  QZ2DAtomRecord& Atom(unsigned idx) { return atomRecs_[idx]; }
  const QZ2DAtomRecord& Atom(unsigned idx) const { return atomRecs_[idx]; }
  QZ2DAtomRecord& Atom(const QZAtomBase& atom);
  QZ2DBondRecord& Bond(unsigned idx) { return bondRecs_[idx]; }
  const QZ2DBondRecord& Bond(unsigned idx) const { return bondRecs_[idx]; }
  QZ2DBondRecord& Bond(const QZBondBase& bond);
  std::vector<QZ2DAtomRecord>& AtomRecords() { return atomRecs_; }
  std::vector<QZ2DBondRecord>& BondRecords() { return bondRecs_; }

  // The atom's neighbours in bond order; link k belongs to slot k.
  std::span<const QZ2DLink> Links(unsigned idx) const {
    return {links_.data() + firstLink_[idx], atomRecs_[idx].count};
  }
  std::span<const QZ2DLink> Links(const QZAtomBase& atom) const;
  // The slot of the atom in the frame of its k-th neighbour (its position among that
  // neighbour's links), -1 when absent.
  int BackSlot(unsigned idx, unsigned k) const { return backSlot_[firstLink_[idx] + k]; }
  // Cosine and sine of slot k of the atom, computed again only when the slot changed.
  void SlotTrig(unsigned idx, unsigned k, double& c, double& s) {
    const unsigned i = firstLink_[idx] + k;
    if (trigOf_[i] != slots_[i]) {
      trigOf_[i] = slots_[i];
      cos_[i] = std::cos(static_cast<double>(slots_[i]));
      sin_[i] = std::sin(static_cast<double>(slots_[i]));
    }
    c = cos_[i];
    s = sin_[i];
  }
  // Cached atom facts by atom index.
  unsigned AtomicNum(unsigned idx) const { return atomicNum_[idx]; }
  bool InRing(unsigned idx) const { return inRing_[idx] != 0; }

 private:
  QZMolBase* mol_;
  std::vector<QZAtomBase*> atoms_;
  std::vector<QZBondBase*> bonds_;
  std::vector<unsigned> atomIdx_;
  std::vector<QZAtomBase*> byIdx_;
  std::vector<QZ2DAtomRecord> atomRecs_;
  std::vector<QZ2DBondRecord> bondRecs_;
  std::vector<float> slots_;
  std::vector<QZ2DLink> links_;
  std::vector<unsigned> firstLink_;
  std::vector<int> backSlot_;
  std::vector<float> trigOf_;  // the slot value cos_ and sin_ were computed for
  std::vector<double> cos_;
  std::vector<double> sin_;
  std::vector<std::uint16_t> atomicNum_;
  std::vector<std::uint8_t> inRing_;
};

// The position of the neighbour in the atom's neighbour order, -1 when absent.
int QZ2DNeighbourSlot(const QZ2DLayout& layout, unsigned atomIdx, unsigned nbrIdx);

}  // namespace QZChem
