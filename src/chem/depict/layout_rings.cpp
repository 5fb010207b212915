/*
 * Works out the angles from ring atoms to their ring neighbours as if the rings were regular
 * polygons. QZPlace2DRings takes one ring system at a time: QZCollect2DRings walks its bonds and
 * lists rings, the smallest ring gets its angles first, and the others follow across fusion bonds
 * and then at spiro atoms. The rings meet only in the slots of the atom records, where a negative
 * value means unset and an angle once written stays, so a later ring is fitted to the earlier
 * ones. The placed mark of an atom doubles as the visited mark of the walk.
 */
#include "chem/depict/layout_rings.h"

#include <algorithm>
#include <utility>

#include "chem/depict/layout_place.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

int IndexOf(const std::vector<QZAtomBase*>& ring, const QZAtomBase* atom) {
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (ring[i] == atom) return static_cast<int>(i);
  return -1;
}

// The sense of a ring fused to a placed parent of sense s across the bond: the two
// polygons come out on opposite sides of the shared bond.
bool ChildSense(const QZ2DRing& child, const QZ2DRing& parent, const QZBondBase& bond, bool s) {
  const QZAtomBase* begin = bond.GetBeginAtom();
  const int pc = child.BondPosition(bond);
  const int pp = parent.BondPosition(bond);
  const bool x = pc >= 0 && child.Atoms()[pc] == begin;
  const bool y = pp >= 0 && parent.Atoms()[pp] == begin;
  // Two rings that run through the shared bond the same way would land on the same side with equal
  // senses, so the child takes the opposite sense; if they run opposite ways it keeps the
  // parent's. For a parent of sense true, x and y both true give false, and x true with y false
  // gives true.
  return x ^ y ^ !s;
}

// Places a ring fused to a placed parent across the bond: its angles, the exocyclic
// directions at both ends of the shared bond. Returns the ring's sense.
bool PlaceFusedChild(QZ2DLayout& layout, QZ2DRing& child, const QZ2DRing& parent, const QZBondBase& bond,
                     bool parentSense) {
  const bool sense = ChildSense(child, parent, bond, parentSense);
  child.AssignAngles(layout, sense);
  const unsigned b = bond.GetBeginAtom()->GetIdx();
  const unsigned e = bond.GetEndAtom()->GetIdx();
  // Needs the angles assigned just before: the slot toward the other end of the shared bond is
  // read, and an unset slot holds a negative number, not a direction.
  QZSet2DExoDirection(layout, b, e);
  QZSet2DExoDirection(layout, e, b);
  return sense;
}

// The unplaced rings fused to a placed parent, each placed as drawn from a parent of
// sense true, then the rings fused to them.
void PlaceRingsFusedTo(QZ2DLayout& layout, const QZ2DRing& parent, const QZ2DRingList& rings) {
  for (const auto& ring : rings) {
    if (ring->Placed()) continue;
    const QZBondBase* bond = parent.FindFusionBond(layout, *ring);
    if (bond == nullptr) continue;
    // True fits both kinds of parent passed in, the first ring of a system and a ring attached at
    // a spiro atom, since both got their angles with sense true.
    const bool sense = PlaceFusedChild(layout, *ring, parent, *bond, true);
    ring->PlaceFusedRings(layout, rings, sense);
  }
}

}  // namespace

QZ2DRing::QZ2DRing(std::vector<QZAtomBase*> atoms) : atoms_(std::move(atoms)) {
  const std::size_t n = atoms_.size();
  if (n < 2) return;
  std::size_t first = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (atoms_[i]->GetIdx() < atoms_[first]->GetIdx()) first = i;
  // The sense of a ring refers to this stored order. Indices 5, 2, 7, 4 rotate to 2, 7, 4, 5; the
  // last, 5, is below the second, 7, so all but the first are reversed, giving 2, 5, 4, 7.
  std::rotate(atoms_.begin(), atoms_.begin() + static_cast<std::ptrdiff_t>(first), atoms_.end());
  if (atoms_.back()->GetIdx() < atoms_[1]->GetIdx()) std::reverse(atoms_.begin() + 1, atoms_.end());
}

bool QZ2DRing::Contains(const QZAtomBase* atom) const {
  return std::find(atoms_.begin(), atoms_.end(), atom) != atoms_.end();
}

int QZ2DRing::BondPosition(const QZBondBase& bond) const {
  const QZAtomBase* b = bond.GetBeginAtom();
  const QZAtomBase* e = bond.GetEndAtom();
  const std::size_t n = atoms_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const QZAtomBase* p = atoms_[i];
    const QZAtomBase* q = atoms_[(i + 1) % n];
    if ((p == b && q == e) || (p == e && q == b)) return static_cast<int>(i);
  }
  return -1;
}

void QZ2DRing::AssignAngles(QZ2DLayout& layout, bool sense) {
  const int n = Size();
  const float turn = 2.0f * kPiF / static_cast<float>(n);
  // The turn from the previous to the next ring neighbour: the interior angle for sense true, the
  // rest of the circle for false. Six atoms give 120 or 240 degrees, five give 108 or 252.
  const float c = sense ? kPiF - turn : kPiF + turn;
  for (int i = 0; i < n; ++i) {
    const unsigned idx = atoms_[i]->GetIdx();
    const int p = QZ2DNeighbourSlot(layout, idx, atoms_[(i + n - 1) % n]->GetIdx());
    const int q = QZ2DNeighbourSlot(layout, idx, atoms_[(i + 1) % n]->GetIdx());
    if (p < 0 || q < 0) continue;
    float* slots = layout.Atom(idx).slots;
    const bool hasP = slots[p] >= 0.0f;
    const bool hasQ = slots[q] >= 0.0f;
    // An atom that no earlier ring has touched starts its own frame, with the previous neighbour
    // at zero.
    if (!hasP && !hasQ) {
      slots[p] = 0.0f;
      slots[q] = c;
    } else if (hasP && !hasQ) {
      // One slot is set where a placed ring shares that bond, and the other is measured from it:
      // in two fused six-rings of sense true, a fusion atom with 0 and 120 degrees gets 240 for
      // its third neighbour. With both slots set, neither changes.
      float v = slots[p] + c;
      if (v >= kTwoPiF) v -= kTwoPiF;
      slots[q] = v;
    } else if (!hasP && hasQ) {
      float v = slots[q] - c;
      if (v < 0.0f) v += kTwoPiF;
      slots[p] = v;
    }
  }
  placed_ = true;
}

QZBondBase* QZ2DRing::FindFusionBond(const QZ2DLayout& layout, const QZ2DRing& other) const {
  const std::size_t n = atoms_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const QZAtomBase* p = atoms_[i];
    const QZAtomBase* q = atoms_[(i + 1) % n];
    const unsigned rp = QZCountRingBonds2D(layout, p->GetIdx());
    const unsigned rq = QZCountRingBonds2D(layout, q->GetIdx());
    // Both ends need three or four ring bonds. The two rings of norbornane share a path through an
    // atom with only two, so they have no fusion bond.
    if (rp < 3 || rp > 4 || rq < 3 || rq > 4) continue;
    QZBondBase* bond = p->GetBond(q);
    if (bond == nullptr || other.BondPosition(*bond) < 0) continue;
    // With four ring bonds at an end, no second bond of that atom may lie in both rings.
    if ((rp == 3 || QZIsClearFusionAtom(layout, p->GetIdx(), *bond, *this, other)) &&
        (rq == 3 || QZIsClearFusionAtom(layout, q->GetIdx(), *bond, *this, other)))
      return bond;
  }
  return nullptr;
}

QZAtomBase* QZ2DRing::FindSpiroAtom(const QZ2DLayout& layout, const QZ2DRing& other) const {
  const std::size_t n = atoms_.size();
  const auto& o = other.atoms_;
  const std::size_t m = o.size();
  for (std::size_t i = 0; i < n; ++i) {
    QZAtomBase* a = atoms_[i];
    if (QZCountRingBonds2D(layout, a->GetIdx()) != 4) continue;
    const int j = IndexOf(o, a);
    if (j < 0) continue;
    // All four neighbours must differ, two for each ring; a common one would mean that the rings
    // share a bond here and not just the atom.
    const QZAtomBase* mine[2] = {atoms_[(i + n - 1) % n], atoms_[(i + 1) % n]};
    const QZAtomBase* theirs[2] = {o[(j + m - 1) % m], o[(j + 1) % m]};
    bool disjoint = true;
    for (const QZAtomBase* x : mine)
      for (const QZAtomBase* y : theirs)
        if (x == y) disjoint = false;
    if (disjoint) return a;
  }
  return nullptr;
}

void QZ2DRing::AttachSpiro(QZ2DLayout& layout, const QZAtomBase& shared) {
  const int i = IndexOf(atoms_, &shared);
  const int n = Size();
  if (i < 0) return;
  const unsigned idx = shared.GetIdx();
  QZ2DAtomRecord& r = layout.Atom(idx);
  // Read while both slots of this ring are still unset, so that the gap reflects only the rings
  // already there.
  const auto [low, high] = QZFind2DAngleGap(r.count, r.slots, -1.0f);
  const int p = QZ2DNeighbourSlot(layout, idx, atoms_[(i + n - 1) % n]->GetIdx());
  const int q = QZ2DNeighbourSlot(layout, idx, atoms_[(i + 1) % n]->GetIdx());
  // A filled slot means that the direction is already fixed. The ring still counts as placed, or
  // the loop in QZPlace2DRings would pick it up again on every pass.
  if (p < 0 || q < 0 || r.slots[p] >= 0.0f || r.slots[q] >= 0.0f) {
    placed_ = true;
    return;
  }
  const double e = 3.141592653589793 - kTwoPi / n;
  auto wrap = [](double v) {
    if (v >= kTwoPi) return v - kTwoPi;
    if (v < 0.0) return v + kTwoPi;
    return v;
  };
  // Each bond stands half an interior angle from the middle of the gap. For a six-ring and a gap
  // from 120 to 360 degrees, e is 120 and the slots become 180 and 300.
  r.slots[p] = static_cast<float>(wrap((low + high - e) / 2.0));
  r.slots[q] = static_cast<float>(wrap((low + high + e) / 2.0));
  // The two slots now differ by the interior angle that sense true stands for, so this call leaves
  // the shared atom as it is and fills in the others.
  AssignAngles(layout, true);
}

void QZ2DRing::PlaceFusedRings(QZ2DLayout& layout, const QZ2DRingList& rings, bool sense) {
  // Depth first as a recursion over fused rings would go: a frame per ring being
  // extended, with the list position to look at next.
  struct Frame {
    QZ2DRing* ring;
    bool sense;
    std::size_t next;
  };
  std::vector<Frame> stack{{this, sense, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == rings.size()) {
      stack.pop_back();
      continue;
    }
    QZ2DRing& candidate = *rings[f.next++];
    if (candidate.placed_) continue;
    const QZBondBase* bond = f.ring->FindFusionBond(layout, candidate);
    if (bond == nullptr) continue;
    const bool childSense = PlaceFusedChild(layout, candidate, *f.ring, *bond, f.sense);
    // A candidate is placed before it is pushed, so a ring gets at most one frame and the loop
    // ends. The push comes last because it may move the frames and leave f dangling.
    stack.push_back({&candidate, childSense, 0});
  }
}

unsigned QZCountRingBonds2D(const QZ2DLayout& layout, unsigned atomIdx) {
  unsigned n = 0;
  for (const QZ2DLink& link : layout.Links(atomIdx))
    if (link.bond->IsInRing()) ++n;
  return n;
}

bool QZIsClearFusionAtom(const QZ2DLayout& layout, unsigned atomIdx, const QZBondBase& bond, const QZ2DRing& a,
                         const QZ2DRing& b) {
  for (const QZ2DLink& link : layout.Links(atomIdx)) {
    if (link.bond == &bond || !link.bond->IsInRing()) continue;
    if (a.BondPosition(*link.bond) >= 0 && b.BondPosition(*link.bond) >= 0) return false;
  }
  return true;
}

void QZSet2DExoDirection(QZ2DLayout& layout, unsigned atomIdx, unsigned partnerIdx) {
  QZ2DAtomRecord& r = layout.Atom(atomIdx);
  if (r.count < 4) return;
  const int k = QZ2DNeighbourSlot(layout, atomIdx, partnerIdx);
  if (k < 0) return;
  // A partner at 120 degrees gives 300; one at 240 gives 420, wrapped to 60.
  float v = r.slots[k] + kPiF;
  if (v >= kTwoPiF) v -= kTwoPiF;
  r.preferred = v;
  if (r.count == 4) r.mark = 1;
}

void QZFind2DRingsThroughBond(const QZ2DLayout& layout, const QZBondBase& bond, QZ2DRingList& rings) {
  const unsigned u = bond.GetBeginAtom()->GetIdx();
  const unsigned v = bond.GetEndAtom()->GetIdx();
  std::vector<int> parent(layout.Mol().GetMaxAtomIdx(), -1);
  std::vector<unsigned> queue{u};
  // Breadth-first search from u toward v. With v as the parent of u, following parents from an
  // atom next to v runs back to u and then v, which is the whole ring.
  parent[u] = static_cast<int>(v);
  // The number of atoms in a ring closed from the current level. At u itself it is 2, which is
  // only the bond, so closing needs more than 2.
  unsigned size = 2;
  std::size_t head = 0;
  std::size_t levelEnd = 1;
  unsigned closures = 0;
  bool added = false;
  std::vector<std::uint8_t> inNew(parent.size(), 0);
  while (head < queue.size()) {
    const unsigned x = queue[head++];
    for (const QZ2DLink& link : layout.Links(x)) {
      if (!link.bond->IsInRing()) continue;
      const unsigned y = link.nbrIdx;
      if (y != v && parent[y] < 0) {
        parent[y] = static_cast<int>(x);
        queue.push_back(y);
      } else if (y == v && size > 2) {
        ++closures;
        std::vector<QZAtomBase*> atoms;
        atoms.reserve(size);
        for (unsigned i = 0, at = x; i < size; ++i, at = static_cast<unsigned>(parent[at]))
          atoms.push_back(layout.AtomPtr(at));
        auto ring = std::make_unique<QZ2DRing>(std::move(atoms));
        for (QZAtomBase* a : ring->Atoms()) inNew[a->GetIdx()] = 1;
        bool inside = false;
        for (const auto& old : rings) {
          // A new ring is dropped when a listed one lies inside it or has the same atoms. In
          // naphthalene, with v a fusion atom and u its outer neighbour, the search closes the
          // six-ring first and then the ten-atom outline, which contains it.
          if (old->Size() > ring->Size()) continue;
          bool all = true;
          for (QZAtomBase* a : old->Atoms())
            if (!inNew[a->GetIdx()]) {
              all = false;
              break;
            }
          if (all) {
            inside = true;
            break;
          }
        }
        for (QZAtomBase* a : ring->Atoms()) inNew[a->GetIdx()] = 0;
        if (!inside) {
          rings.push_back(std::move(ring));
          added = true;
        }
      }
    }
    if (head == levelEnd) {
      // Checked only at the end of a level, so that closures of equal size are all seen. One
      // closure is not enough to stop: the search goes on for a second ring through the bond.
      if (head == queue.size() || (added && closures > 1)) break;
      ++size;
      levelEnd = queue.size();
    }
  }
}

void QZCollect2DRings(QZ2DLayout& layout, unsigned atomIdx, QZ2DRingList& rings) {
  struct Frame {
    unsigned atom;
    unsigned k;
  };
  std::vector<Frame> stack{{atomIdx, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::span<const QZ2DLink> links = layout.Links(f.atom);
    if (f.k == links.size()) {
      stack.pop_back();
      continue;
    }
    const QZ2DLink& link = links[f.k++];
    QZ2DBondRecord& b = layout.Bond(link.bondIdx);
    if (!link.bond->IsInRing() || b.visited) continue;
    // Without this mark the bond would be met again from its far end, where its other atom is
    // already marked, and pass for a ring closure.
    b.visited = 1;
    QZ2DAtomRecord& far = layout.Atom(link.nbrIdx);
    // A marked atom at the far end means that the bond closes a ring. The caller must have marked
    // the start atom, or the walk would enter it as a new one.
    if (!far.placed) {
      far.placed = 1;
      stack.push_back({link.nbrIdx, 0});
    } else {
      QZFind2DRingsThroughBond(layout, *link.bond, rings);
    }
  }
}

void QZPlace2DRings(QZ2DLayout& layout) {
  for (QZAtomBase* atom : layout.Atoms()) {
    const unsigned idx = atom->GetIdx();
    QZ2DAtomRecord& r = layout.Atom(idx);
    if (!layout.InRing(idx) || r.placed) continue;
    r.placed = 1;
    QZ2DRingList rings;
    QZCollect2DRings(layout, idx, rings);
    if (rings.empty()) {
      QZSystem::QZGlobalErrorHandler.Warning("Problem initializing ring information");
      return;
    }
    QZ2DRing* smallest = rings.front().get();
    for (const auto& ring : rings)
      if (ring->Size() < smallest->Size()) smallest = ring.get();
    smallest->AssignAngles(layout, true);
    PlaceRingsFusedTo(layout, *smallest, rings);
    // Passes repeat because a ring may hang off one that is placed after it was looked at. Each
    // attachment marks a ring placed, so the loop ends. Rings with neither a fusion bond nor a
    // spiro atom to a placed ring stay unplaced.
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& b : rings) {
        if (b->Placed()) continue;
        for (const auto& c : rings) {
          if (!c->Placed()) continue;
          const QZAtomBase* spiro = b->FindSpiroAtom(layout, *c);
          if (spiro == nullptr) continue;
          b->AttachSpiro(layout, *spiro);
          changed = true;
          PlaceRingsFusedTo(layout, *b, rings);
          break;
        }
      }
    }
  }
}

}  // namespace QZChem
