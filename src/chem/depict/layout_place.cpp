/*
 * Turns the connection table of one component into angles and then into positions. Each atom has
 * one slot per link, an angle measured from the atom's own reference direction, and a negative
 * slot means not yet assigned. Bond records and labels come first, then slots set by earlier steps
 * are completed, double bonds are checked against their stereo, and a walk from the root turns
 * slots, lengths and flips into x and y. That walk depends only on the records, so it can be
 * repeated after a record is edited. Coordinates reach the molecule in a separate last step.
 */
#include "chem/depict/layout_place.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"

namespace QZChem {

namespace {

constexpr float kTwoThirdsPi = 2.0943952f;   // 2π/3
constexpr float kFourThirdsPi = 4.1887903f;  // 4π/3
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalvesPi = 4.712389f;

unsigned CountCrowdedNbrs(const QZAtomBase& atom) {
  unsigned n = 0;
  for (const QZNbrLink& link : QZAtomNbrs(atom))
    if (link.nbr != nullptr && link.nbr->GetExplicitDegree() >= 4) ++n;
  return n;
}

bool IsTerminal(const QZ2DLayout& layout, unsigned idx) { return layout.Atom(idx).count == 1; }

// Linear test on the cached records: the same rules as QZIsLinear2DAtom.
bool IsLinear(const QZ2DLayout& layout, unsigned idx) {
  unsigned doubles = 0;
  unsigned crowded = 0;
  for (const QZ2DLink& link : layout.Links(idx)) {
    const unsigned order = link.bond->GetOrder();
    if (order == 3) return true;
    if (order == 2) ++doubles;
    if (layout.Atom(link.nbrIdx).count >= 4) ++crowded;
  }
  if (doubles >= 2) return true;
  // Carbon stays bent between two neighbours of four or more links, whereas an oxygen in that
  // place is drawn straight.
  if (layout.AtomicNum(idx) == 6) return false;
  return crowded >= 2;
}

// Takes off one turn at most, which is enough for a slot angle plus a step of less than a full
// turn.
float Wrap(float angle) { return angle >= kTwoPiF ? angle - kTwoPiF : angle; }

// The four slots of an atom whose neighbours are all unassigned: the pair that most
// wants to lie opposite is placed 180° apart.
void AssignSquare(QZ2DLayout& layout, unsigned idx) {
  // Traits of a neighbour: T has no other link, D is double bonded, R lies in a ring, H is not
  // carbon, and B has four or more links.
  enum : unsigned { T = 1, D = 2, R = 4, H = 8, B = 16 };
  const std::span<const QZ2DLink> links = layout.Links(idx);
  unsigned flags[4];
  for (unsigned k = 0; k < 4; ++k) {
    const QZ2DLink& link = links[k];
    const QZ2DAtomRecord& nbr = layout.Atom(link.nbrIdx);
    flags[k] = (nbr.count == 1 ? T : 0u) | (link.bond->GetOrder() == 2 ? D : 0u) |
               (layout.InRing(link.nbrIdx) ? R : 0u) | (layout.AtomicNum(link.nbrIdx) != 6 ? H : 0u) |
               (nbr.count >= 4 ? B : 0u);
  }
  // Rates how much two neighbours want to face each other. The first matching test decides, so the
  // order of the tests is part of the rating: two terminal double bonds give 190 before the plain
  // double bond test is reached.
  auto score = [&](unsigned a, unsigned b) -> unsigned {
    const unsigned both = flags[a] & flags[b];
    if ((both & (T | D)) == (T | D)) return 190;
    if (both & D) return 94;
    if (both & T) return ((flags[a] | flags[b]) & D) ? 21 : 46;
    if (both & B) return 10;
    if (both & R) return 4;
    if (both & H) return 1;
    return 0;
  };
  // Four neighbours split into two opposite pairs in just three ways. With two terminal
  // double-bonded oxygens at links 0 and 1 and two plain chain carbons at 2 and 3, s1 is 190 and
  // the others are 0, so links 0 and 1 get 0 and 180 degrees. Ties go to s3, then to s2.
  const unsigned s1 = score(0, 1) + score(2, 3);
  const unsigned s2 = score(0, 2) + score(1, 3);
  const unsigned s3 = score(0, 3) + score(1, 2);
  float* slots = layout.Atom(idx).slots;
  slots[0] = 0.0f;
  if (s3 >= s1 && s3 >= s2) {
    slots[1] = kHalfPi, slots[2] = kThreeHalvesPi, slots[3] = kPiF;
  } else if (s2 >= s1 && s2 >= s3) {
    slots[1] = kHalfPi, slots[2] = kPiF, slots[3] = kThreeHalvesPi;
  } else {
    slots[1] = kPiF, slots[2] = kHalfPi, slots[3] = kThreeHalvesPi;
  }
  // Lets the overlap repair try other orders of these four angles.
  layout.Atom(idx).mark = 2;
}

// Slots of an atom some of whose slots were assigned before: the free ones share the gap
// that holds the preferred angle (or the widest).
void FillPartial(QZ2DLayout& layout, unsigned idx, bool linear) {
  QZ2DAtomRecord& r = layout.Atom(idx);
  // Taken before any slot is filled, because the new angles would split the gap.
  const auto [low, high] = QZFind2DAngleGap(r.count, r.slots, r.preferred);
  unsigned free = 0;
  for (unsigned k = 0; k < r.count; ++k)
    if (r.slots[k] < 0.0f) ++free;
  // Two free slots beside two fixed ones can trade places, which the overlap repair tries for mark
  // 3.
  if (r.count == 4 && free == 2) r.mark = 3;
  if (r.count == 2) {
    // One of the two slots is assigned and `low` is its angle, so the free one goes 180 or 120
    // degrees on from it.
    const double step = linear ? 3.141592653589793 : kTwoPi / 3.0;
    for (unsigned k = 0; k < 2; ++k)
      if (r.slots[k] < 0.0f) r.slots[k] = Wrap(static_cast<float>(low + step));
    return;
  }
  // The free slots divide the gap evenly. With 0 and 2.09 taken and no preference, the gap runs
  // from 2.09 to 6.28, the step is 1.40, and two free slots get 3.49 and 4.89.
  const double step = (high - low) / (free + 1);
  unsigned n = 0;
  for (unsigned k = 0; k < r.count; ++k)
    if (r.slots[k] < 0.0f) r.slots[k] = Wrap(static_cast<float>(low + ++n * step));
}

// Three neighbours, chain atom, none assigned.
void AssignThree(QZ2DLayout& layout, unsigned idx) {
  const std::span<const QZ2DLink> links = layout.Links(idx);
  float* slots = layout.Atom(idx).slots;
  unsigned terminals = 0;
  unsigned singles = 0;
  int terminal = -1;
  int notSingle = -1;
  for (unsigned k = 0; k < 3; ++k) {
    if (IsTerminal(layout, links[k].nbrIdx)) ++terminals, terminal = static_cast<int>(k);
    if (links[k].bond->GetOrder() == 1)
      ++singles;
    else
      notSingle = static_cast<int>(k);
  }
  // Picks the neighbour that is the odd one out, the only terminal one or else the only one not
  // singly bonded, so that the other two carry on the main chain. Without such a neighbour the
  // slots are thirds of a turn in link order, and no chain is followed.
  int first = -1;
  if (terminals == 1)
    first = terminal;
  else if (terminals != 3 && singles == 2)
    first = notSingle;
  if (first < 0) {
    for (unsigned k = 0; k < 3; ++k) slots[k] = static_cast<float>(k) * kTwoThirdsPi;
    return;
  }
  slots[first] = 0.0f;
  const float angles[2] = {kTwoThirdsPi, kFourThirdsPi};
  unsigned n = 0;
  unsigned others[2];
  for (unsigned k = 0; k < 3; ++k)
    if (static_cast<int>(k) != first) slots[k] = angles[n], others[n++] = k;
  // Starts only after this atom's three slots are set, with opposite turns on the two sides so
  // that the chain zigzags through this atom.
  for (unsigned i = 0; i < 2; ++i) QZPropagateChainAngles(layout, links[others[i]].nbrIdx, idx, angles[i]);
}

}  // namespace

// Works on the molecule itself, not on the layout records, so it can be used before those are
// filled. A triple bond or two double bonds decide for any element; crowded neighbours count only
// for atoms other than carbon.
bool QZIsLinear2DAtom(const QZAtomBase& atom) {
  unsigned doubles = 0;
  for (const QZNbrLink& link : QZAtomNbrs(atom)) {
    const unsigned order = link.bond->GetOrder();
    if (order == 3) return true;
    if (order == 2) ++doubles;
  }
  if (doubles >= 2) return true;
  if (atom.GetAtomicNum() == 6) return false;
  return CountCrowdedNbrs(atom) >= 2;
}

// Other elements with two crowded neighbours already count as linear, so in effect only a carbon
// passes. Its bonds are drawn 1.2 long to hold the two crowded groups apart.
bool QZIsSpacer2DAtom(const QZAtomBase& atom) {
  return !atom.IsInRing() && atom.GetExplicitDegree() == 2 && !QZIsLinear2DAtom(atom) &&
         CountCrowdedNbrs(atom) >= 2;
}

bool QZIsCrowded2DAtom(const QZAtomBase& atom) {
  if (atom.GetExplicitDegree() < 4) return false;
  unsigned crowded = 0;
  bool middling = false;
  for (const QZNbrLink& link : QZAtomNbrs(atom)) {
    if (link.nbr == nullptr) continue;
    const unsigned degree = link.nbr->GetExplicitDegree();
    if (degree >= 4) ++crowded;
    if (degree == 2 || degree == 3) middling = true;
  }
  return crowded > 2 || (crowded == 2 && middling);
}

// Must run before the double bond check, which clears `flippable` on bonds with fixed stereo;
// running it afterwards would set that flag again.
void QZInit2DBondRecords(QZ2DLayout& layout) {
  for (QZBondBase* bond : layout.Bonds()) {
    QZ2DBondRecord& r = layout.Bond(bond->GetIdx());
    const QZAtomBase* a = bond->GetBeginAtom();
    const QZAtomBase* b = bond->GetEndAtom();
    const bool ring = bond->IsInRing();
    // Both ends need another neighbour, as mirroring a lone end atom about its own bond moves
    // nothing.
    r.flippable = !ring && a->GetExplicitDegree() >= 2 && b->GetExplicitDegree() >= 2;
    const bool ha = a->GetAtomicNum() == 1;
    const bool hb = b->GetAtomicNum() == 1;
    const QZAtomBase* heavy = ha ? b : a;
    // Exactly one end must be hydrogen, so a bond between two hydrogens keeps the usual length.
    // The first matching rule decides the length.
    if (ha != hb && !heavy->HasStereoSpecified(StereoKind::Either))
      r.length = 0.75f;
    else if (QZIsSpacer2DAtom(*a) || QZIsSpacer2DAtom(*b))
      r.length = 1.2f;
    else
      r.length = 1.0f;
    // Chain bonds at ring atoms, crowded atoms and atoms of five or more neighbours
    // (whose neighbours stand close together) may be stretched.
    r.stretchable = !ring && (a->IsInRing() || b->IsInRing() || QZIsCrowded2DAtom(*a) || QZIsCrowded2DAtom(*b) ||
                              a->GetExplicitDegree() >= 5 || b->GetExplicitDegree() >= 5);
  }
}

// Atoms joined through ring bonds share a label, while crossing a chain bond starts a new one. In
// a chain of three atoms the labels are 1, 2 and 3, and both bonds record 3 as the last label
// beyond them. Label 0 means unvisited, so the labels must be clear on entry. Returns the next
// unused label.
unsigned QZLabel2DTree(QZ2DLayout& layout, unsigned atomIdx, unsigned label, unsigned next) {
  // One frame per atom being visited: its label, the bond it was entered by, the link to
  // look at next, and the chain bond whose subtree is being labelled (to record its last
  // label when the visit returns). `next` runs through the walk as the visit's result.
  struct Frame {
    unsigned atom;
    unsigned label;
    unsigned incoming;
    unsigned k;
    int pendingChainBond;
  };
  constexpr unsigned kNone = ~0u;
  std::vector<Frame> stack;
  auto enter = [&](unsigned idx, unsigned incoming, unsigned l) {
    QZ2DAtomRecord& r = layout.Atom(idx);
    if (r.label != 0) return;
    r.label = l;
    // True when a new label is first used; a ring neighbour repeats its frame's label and leaves
    // the counter alone.
    if (next == l) next = l + 1;
    stack.push_back({idx, l, incoming, 0, -1});
  };
  enter(atomIdx, kNone, label);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.pendingChainBond >= 0) {
      // Back at this atom, the subtree behind the bond is finished, so the highest label given so
      // far is the last one in it.
      layout.Bond(static_cast<unsigned>(f.pendingChainBond)).lastLabel = static_cast<std::int32_t>(next - 1);
      f.pendingChainBond = -1;
    }
    const std::span<const QZ2DLink> links = layout.Links(f.atom);
    if (f.k == links.size()) {
      stack.pop_back();
      continue;
    }
    const QZ2DLink& link = links[f.k++];
    if (link.bondIdx == f.incoming) continue;
    if (link.bond->IsInRing()) {
      enter(link.nbrIdx, link.bondIdx, f.label);
    } else {
      // Set before the call, since pushing a frame may move the stack's storage and leave `f`
      // dangling.
      f.pendingChainBond = static_cast<int>(link.bondIdx);
      enter(link.nbrIdx, link.bondIdx, next);
    }
  }
  return next;
}

// Returns the two edges of a gap between assigned slots. The upper edge may exceed a full turn
// when the gap passes through 0, so callers must wrap what they derive from it. With no slot
// assigned the gap is the whole circle, and with one it is a full turn starting there.
std::pair<double, double> QZFind2DAngleGap(unsigned count, const float* slots, float preferred) {
  std::vector<double> a;
  a.reserve(count);
  for (unsigned k = 0; k < count; ++k)
    if (slots[k] >= 0.0f) a.push_back(slots[k]);
  std::sort(a.begin(), a.end());
  const std::size_t m = a.size();
  if (m == 0) return {0.0, kTwoPi};
  if (m == 1) return {a[0], a[0] + kTwoPi};
  // A negative preference means none. A preferred angle that lies between no two neighbouring
  // slots belongs to the gap through 0.
  if (preferred >= 0.0f) {
    for (std::size_t j = 1; j < m; ++j)
      if (a[j - 1] <= preferred && preferred <= a[j]) return {a[j - 1], a[j]};
    return {a[m - 1], a[0] + kTwoPi};
  }
  // The gap through 0 is the first candidate, and a later one must be strictly wider to replace
  // it.
  std::pair<double, double> best{a[m - 1], a[0] + kTwoPi};
  for (std::size_t j = 1; j < m; ++j)
    if (a[j] - a[j - 1] > best.second - best.first) best = {a[j - 1], a[j]};
  return best;
}

// Follows a chain away from an atom that already has its slots. Each atom gets 0 for the link back
// and `angle` for the link onward, and the next one gets the full turn minus that, so 2.09 and
// 4.19 alternate and the chain runs as a zigzag. It stops at ring atoms, straight atoms, atoms
// with other than two or three links, and atoms with a slot already set.
void QZPropagateChainAngles(QZ2DLayout& layout, unsigned atomIdx, unsigned prevIdx, float angle) {
  // Each step continues into one neighbour only, so the walk is a loop.
  for (;;) {
    QZ2DAtomRecord& r = layout.Atom(atomIdx);
    if (layout.InRing(atomIdx) || (r.count != 2 && r.count != 3)) return;
    if (r.count == 2 && IsLinear(layout, atomIdx)) return;
    for (unsigned k = 0; k < r.count; ++k)
      if (r.slots[k] >= 0.0f) return;
    const std::span<const QZ2DLink> links = layout.Links(atomIdx);
    const int back = QZ2DNeighbourSlot(layout, atomIdx, prevIdx);
    if (back < 0) return;
    const float other = kTwoPiF - angle;
    unsigned onward;
    if (r.count == 2) {
      const unsigned k = back == 0 ? 1 : 0;
      r.slots[back] = 0.0f;
      r.slots[k] = angle;
      onward = k;
    } else {
      unsigned xy[2];
      unsigned n = 0;
      for (unsigned k = 0; k < 3; ++k)
        if (static_cast<int>(k) != back) xy[n++] = k;
      const bool tx = IsTerminal(layout, links[xy[0]].nbrIdx);
      const bool ty = IsTerminal(layout, links[xy[1]].nbrIdx);
      // Stays set even if the walk ends below for want of a clear way onward.
      // QZAssignNeighbourAngles then finds the atom partly assigned, and its other two slots
      // become 2.09 and 4.19.
      r.slots[back] = 0.0f;
      if (tx != ty) {
        // A terminal neighbour is a side branch, so the walk takes the other one. If that doesn't
        // decide, it follows the single bond.
        onward = tx ? xy[1] : xy[0];
      } else {
        const bool sx = links[xy[0]].bond->GetOrder() == 1;
        const bool sy = links[xy[1]].bond->GetOrder() == 1;
        if (sx == sy) return;
        onward = sx ? xy[0] : xy[1];
      }
      const unsigned rest = onward == xy[0] ? xy[1] : xy[0];
      r.slots[onward] = angle;
      r.slots[rest] = other;
    }
    prevIdx = atomIdx;
    atomIdx = links[onward].nbrIdx;
    angle = other;
  }
}

// Depends on order: ring slots must be in place before, because assigned slots are kept and only
// free ones filled. An atom may also have been given slots by a chain walk from an earlier atom;
// if all are set it is passed over.
void QZAssignNeighbourAngles(QZ2DLayout& layout) {
  for (QZAtomBase* atom : layout.Atoms()) {
    const unsigned idx = atom->GetIdx();
    QZ2DAtomRecord& r = layout.Atom(idx);
    if (r.count == 0) continue;
    if (r.count == 1) {
      if (r.slots[0] < 0.0f) r.slots[0] = 0.0f;
      continue;
    }
    unsigned assigned = 0;
    for (unsigned k = 0; k < r.count; ++k)
      if (r.slots[k] >= 0.0f) ++assigned;
    if (assigned == r.count) continue;
    const bool linear = IsLinear(layout, idx);
    if (assigned != 0) {
      FillPartial(layout, idx, linear);
      continue;
    }
    const bool ring = layout.InRing(idx);
    switch (r.count) {
      case 2: {
        r.slots[0] = 0.0f;
        r.slots[1] = linear ? kPiF : kTwoThirdsPi;
        if (!ring && !linear) {
          const std::span<const QZ2DLink> links = layout.Links(idx);
          // Seen from link 0 the chain turns by 2.09 here, so beyond link 1 it must turn by 4.19
          // next. Seen from link 1 the turn is 4.19, so beyond link 0 it is 2.09.
          QZPropagateChainAngles(layout, links[0].nbrIdx, idx, kTwoThirdsPi);
          QZPropagateChainAngles(layout, links[1].nbrIdx, idx, kFourThirdsPi);
        }
        break;
      }
      case 3:
        if (!ring)
          AssignThree(layout, idx);
        else
          for (unsigned k = 0; k < 3; ++k) r.slots[k] = static_cast<float>(k) * kTwoThirdsPi;
        break;
      case 4:
        AssignSquare(layout, idx);
        break;
      default:
        for (unsigned k = 0; k < r.count; ++k)
          r.slots[k] = static_cast<float>(k * kTwoPi / r.count);
        break;
    }
  }
}

// Needs the slots of both end atoms. It compares the side on which one neighbour of each end will
// be drawn with the stored stereo, using the same two neighbours for both, and corrects a mismatch
// by one flip.
void QZCheck2DDoubleBondStereo(QZ2DLayout& layout) {
  for (QZBondBase* bond : layout.Bonds()) {
    if (bond->IsInRing() || !bond->HasStereoSpecified(StereoKind::Bond)) continue;
    const unsigned s = bond->GetBeginAtom()->GetIdx();
    const unsigned e = bond->GetEndAtom()->GetIdx();
    const std::span<const QZ2DLink> ls = layout.Links(s);
    const std::span<const QZ2DLink> le = layout.Links(e);
    int a = -1, b = -1, se = -1, es = -1;
    for (unsigned k = 0; k < ls.size(); ++k) {
      if (ls[k].nbrIdx == e) {
        if (se < 0) se = static_cast<int>(k);
      } else if (a < 0) {
        a = static_cast<int>(k);
      }
    }
    for (unsigned k = 0; k < le.size(); ++k) {
      if (le[k].nbrIdx == s) {
        if (es < 0) es = static_cast<int>(k);
      } else if (b < 0) {
        b = static_cast<int>(k);
      }
    }
    if (a < 0 || b < 0 || se < 0 || es < 0) continue;
    const float* slotsS = layout.Atom(s).slots;
    const float* slotsE = layout.Atom(e).slots;
    // The turn from the double bond to the chosen neighbour, brought into 0 to a full turn.
    // Unflipped, both ends turn in the same sense, so equal turns of 2.09 put the neighbours on
    // opposite sides, which is trans, while 2.09 and 4.19 give cis.
    double h = static_cast<double>(slotsS[a]) - slotsS[se];
    double w = static_cast<double>(slotsE[b]) - slotsE[es];
    if (h < 0.0) h += kTwoPi;
    if (w < 0.0) w += kTwoPi;
    constexpr double kPi = 3.141592653589793;
    const unsigned drawn = (h < kPi && w < kPi) || (h > kPi && w > kPi) ? StereoValue::Trans : StereoValue::Cis;
    const unsigned stored = bond->GetStereo({ls[a].nbr, le[b].nbr}, StereoKind::Bond);
    if (stored == StereoValue::None) continue;
    QZ2DBondRecord& r = layout.Bond(bond->GetIdx());
    r.flip = drawn != stored;
    // Keeps the overlap repair from choosing this bond for a flip, which would invert the stereo.
    r.flippable = 0;
  }
}

// Walks depth first from the root, whose x and y must already be set. A frame holds the direction
// of slot 0 at its atom and the sense in which slots turn, clockwise at the root. With direction
// (1, 0), a first neighbour at slot 0 lands at (1, 0); if its slots are 0 back and 2.09 onward,
// the next atom lands at (1.5, 0.87).
void QZPlace2DAtoms(QZ2DLayout& layout, unsigned rootIdx, float dx, float dy) {
  for (QZ2DAtomRecord& r : layout.AtomRecords()) r.placed = 0;
  for (QZ2DBondRecord& r : layout.BondRecords()) r.visited = 0;
  struct Frame {
    unsigned atom;
    float dx;
    float dy;
    bool ccw;
    unsigned k;
  };
  std::vector<Frame> stack;
  stack.reserve(layout.Atoms().size());
  layout.Atom(rootIdx).placed = 1;
  stack.push_back({rootIdx, dx, dy, false, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const QZ2DAtomRecord& a = layout.Atom(f.atom);
    if (f.k == a.count) {
      stack.pop_back();
      continue;
    }
    const unsigned k = f.k++;
    const QZ2DLink& link = layout.Links(f.atom)[k];
    QZ2DAtomRecord& n = layout.Atom(link.nbrIdx);
    // Ring closures lead to atoms that already have a place; the first path to reach an atom
    // decides its position.
    if (n.placed) continue;
    double c, s;
    layout.SlotTrig(f.atom, k, c, s);
    float vx, vy;
    if (f.ccw) {
      vx = static_cast<float>(f.dx * c - f.dy * s);
      vy = static_cast<float>(f.dx * s + f.dy * c);
    } else {
      vx = static_cast<float>(f.dx * c + f.dy * s);
      vy = static_cast<float>(-f.dx * s + f.dy * c);
    }
    const QZ2DBondRecord& b = layout.Bond(link.bondIdx);
    n.x = a.x + b.length * vx;
    n.y = a.y + b.length * vy;
    n.placed = 1;
    // The sense is passed on to the atoms reached through this one, so a single flip mirrors that
    // whole part about the bond, and a second flip further on turns the sense back.
    const bool ccw = b.flip ? !f.ccw : f.ccw;
    // The neighbour's frame: turning it by the neighbour's slot for this atom, in the
    // neighbour's sense, must point back along -v; so turn -v the other way.
    const int back = layout.BackSlot(f.atom, k);
    // Without a slot for the link back, no turn is applied and the reference direction points
    // straight at the previous atom.
    double cp = 1.0, sp = 0.0;
    if (back >= 0) layout.SlotTrig(link.nbrIdx, static_cast<unsigned>(back), cp, sp);
    const double bx = -static_cast<double>(vx);
    const double by = -static_cast<double>(vy);
    float ndx, ndy;
    if (ccw) {  // undo a counter-clockwise turn: turn clockwise
      ndx = static_cast<float>(bx * cp + by * sp);
      ndy = static_cast<float>(-bx * sp + by * cp);
    } else {
      ndx = static_cast<float>(bx * cp - by * sp);
      ndy = static_cast<float>(bx * sp + by * cp);
    }
    stack.push_back({link.nbrIdx, ndx, ndy, ccw, 0});
  }
}

// Positions stay in the records until this step, so the many placements of a repair don't touch
// the molecule.
void QZWrite2DCoords(QZ2DLayout& layout) {
  QZMolBase& mol = layout.Mol();
  for (QZAtomBase* atom : layout.Atoms()) {
    const QZ2DAtomRecord& r = layout.Atom(atom->GetIdx());
    const float xyz[3] = {r.x, r.y, 0.0f};
    mol.SetCoords(atom, xyz);
  }
}

}  // namespace QZChem
