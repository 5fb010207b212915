/*
 * Turns stored cis/trans configurations into direction codes on the single bonds around each
 * double bond, walking the molecule depth-first with an explicit stack. For each writable double
 * bond the walk looks for codes already set at either end, derives the missing ones from them, or
 * starts a fresh choice when neither end has any. The codes live in the shared ranking state's
 * bond records, while the pass keeps its own visited marks and the choice each code follows from.
 * Atom and bond visit numbers must be filled in beforehand, since they decide the order of the
 * walk and which end comes first.
 */
#include "chem/smiles/smiles_bond_directions.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

// Inclusive: a double bond whose smallest ring has 7 atoms gets no marks, one in a ring of 8 does.
constexpr unsigned kLargestMarklessRing = 7;

// Any code other than 1 comes back as 1, so a bond without a direction must not be passed in: it
// would gain one.
std::uint32_t Flip(std::uint32_t code) { return code == 1 ? 2u : 1u; }

// The bond's direction code as seen from the atom.
std::uint32_t SeenFrom(const QZCanonRanking& state, const QZBondBase& bond, const QZAtomBase& atom) {
  // Records hold the code relative to the begin atom, so a stored 1 reads as 2 from the end atom.
  // SetSeenFrom applies the same flip when storing, so the two undo each other.
  const std::uint32_t code = state.BondRecord(bond).direction;
  return bond.GetBeginAtom() == &atom ? code : Flip(code);
}

// Gives the bond the code as seen from the atom.
void SetSeenFrom(QZCanonRanking& state, const QZBondBase& bond, const QZAtomBase& atom, std::uint32_t code) {
  state.BondRecord(bond).direction = bond.GetBeginAtom() == &atom ? code : Flip(code);
}

std::int32_t BondVisit(const QZCanonRanking& state, const QZBondBase& bond) {
  return state.BondRecord(bond).visitNumber;
}

// The atom's bonds in its own order.
template <class F>
void ForEachBond(const QZAtomBase& atom, F&& f) {
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) f(*bonds->Target());
}

// Whether the atom has a single bond other than the given bond.
bool HasSingleBondBeside(const QZAtomBase& atom, const QZBondBase& other) {
  bool found = false;
  ForEachBond(atom, [&](const QZBondBase& b) { found = found || (&b != &other && b.GetOrder() == 1); });
  return found;
}

// Whether the marks of rx at x and ry at y describe the double bond's stored
// configuration: seen from their ends, equal for cis and different for trans.
bool MarksAgree(const QZCanonRanking& state, const QZBondBase& bond, const QZBondBase& rx, const QZAtomBase& x,
                const QZBondBase& ry, const QZAtomBase& y) {
  // A stereo value that is neither cis nor trans agrees with no pair of marks. For trans, codes 1
  // at x and 2 at y agree; 1 and 1 do not.
  const unsigned value = bond.GetStereo({rx.GetNbr(&x), ry.GetNbr(&y)}, StereoKind::Bond);
  const bool same = SeenFrom(state, rx, x) == SeenFrom(state, ry, y);
  return (value == StereoValue::Cis && same) || (value == StereoValue::Trans && !same);
}

}  // namespace

bool QZSmilesWritesBondStereo(const QZBondBase& bond) {
  if (!bond.HasStereoSpecified(StereoKind::Bond) || bond.GetOrder() != 2) return false;
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr) return false;
  // Marks go on single bonds: an end whose other bonds are all multiple (its hydrogens
  // implicit) cannot show the configuration.
  if (!HasSingleBondBeside(*begin, bond) || !HasSingleBondBeside(*end, bond)) return false;
  if (bond.IsInRing() && QZBondSmallestRingSize(bond) <= kLargestMarklessRing) return false;
  return begin->GetDegree() <= 3 && end->GetDegree() <= 3;
}

bool QZSmilesWritesBondStereo(const QZCanonRanking& state, const QZBondBase& bond) {
  // The list may be shorter than the bond count; a bond beyond its end counts as not left out.
  const std::vector<std::uint8_t>& left = state.unwrittenBondStereo;
  if (bond.GetIdx() < left.size() && left[bond.GetIdx()] != 0) return false;
  return QZSmilesWritesBondStereo(bond);
}

const QZBondBase* QZFindDirectionalBond(const QZCanonRanking& state, const QZAtomBase& atom,
                                        const QZBondBase& doubleBond) {
  const QZBondBase* best = nullptr;
  std::int32_t bestClass = 0;
  ForEachBond(atom, [&](const QZBondBase& bond) {
    if (&bond == &doubleBond || state.BondRecord(bond).direction == QZCanonNoDirection) return;
    const QZAtomBase* nbr = bond.GetNbr(&atom);
    if (nbr == nullptr) return;
    const std::int32_t cls = state.AtomRecord(*nbr).classPosition;
    // The null test lets the first candidate in whatever its class position; the strict comparison
    // then keeps the earlier of equals.
    if (best == nullptr || cls > bestClass) {
      best = &bond;
      bestClass = cls;
    }
  });
  return best;
}

const QZBondBase* QZStartBondDirections(QZCanonRanking& state, const QZBondBase& doubleBond, const QZAtomBase& x) {
  const QZBondBase* s1 = nullptr;
  const QZBondBase* s2 = nullptr;
  ForEachBond(x, [&](const QZBondBase& bond) {
    if (&bond == &doubleBond || bond.GetOrder() != 1) return;
    const QZAtomBase* nbr = bond.GetNbr(&x);
    // Two slots are enough because a writable double bond's ends have at most three neighbours; a
    // further single bond would overwrite s2.
    if (nbr != nullptr && nbr->GetAtomicNum() == 1 && state.BondRecord(bond).kind == CanonBondKind::FoldedHydrogen)
      return;
    (s1 == nullptr ? s1 : s2) = &bond;
  });
  // Reached when x's single bonds all lead to folded hydrogens, although the writability test
  // counted them. Direct then answers false.
  if (s1 == nullptr) return nullptr;
  // With visit numbers 5 for s1 and 3 for s2 they swap, so the bond numbered 3 gets code 1. A tie
  // swaps too.
  if (s2 != nullptr && BondVisit(state, *s2) <= BondVisit(state, *s1)) std::swap(s1, s2);
  SetSeenFrom(state, *s1, x, 1);
  if (s2 != nullptr) SetSeenFrom(state, *s2, x, 2);
  return s1;
}

void QZCompleteBondDirections(QZCanonRanking& state, const QZBondBase& reference, const QZBondBase& doubleBond,
                              const QZAtomBase& x) {
  // Two substituents on one end lie on opposite sides of the double bond, so their codes seen from
  // x must differ: reference 1 gives the other 2.
  const std::uint32_t code = Flip(SeenFrom(state, reference, x));
  ForEachBond(x, [&](const QZBondBase& bond) {
    if (&bond == &doubleBond || &bond == &reference || bond.GetOrder() == 2) return;
    SetSeenFrom(state, bond, x, code);
  });
}

void QZPropagateBondDirections(QZCanonRanking& state, const QZBondBase& reference, const QZBondBase& doubleBond,
                               const QZAtomBase& y) {
  // The first end is worked out from the double bond, so Direct can spread marks either way by
  // passing the end that still lacks them.
  const QZAtomBase* x = doubleBond.GetNbr(&y);
  if (x == nullptr) return;
  QZAtomBase* across = reference.GetNbr(x);
  std::vector<QZAtomBase*> pair(2);
  ForEachBond(y, [&](const QZBondBase& bond) {
    if (&bond == &doubleBond || bond.GetOrder() == 2) return;
    pair[0] = across;
    pair[1] = bond.GetNbr(&y);
    std::uint32_t code = SeenFrom(state, reference, *x);
    // With the reference at 1 seen from x, a neighbour trans to it gets 2 seen from y, and a cis
    // one 1.
    if (doubleBond.GetStereo(pair, StereoKind::Bond) == StereoValue::Trans) code = Flip(code);
    SetSeenFrom(state, bond, y, code);
  });
}

QZBondDirectionPass::QZBondDirectionPass(QZCanonRanking& state)
    : state_(state),
      atomVisited_(state.NumAtomRecords(), 0),
      bondVisited_(state.NumBondRecords(), 0),
      choice_(state.NumBondRecords(), 0) {}

bool QZBondDirectionPass::Visited(const QZAtomBase& atom) const {
  return atom.GetIdx() < atomVisited_.size() && atomVisited_[atom.GetIdx()] != 0;
}

void QZBondDirectionPass::Record(const QZBondBase& doubleBond, std::uint32_t choice) {
  for (const QZAtomBase* end : {doubleBond.GetBeginAtom(), doubleBond.GetEndAtom()})
    ForEachBond(*end, [&](const QZBondBase& bond) {
      // Bonds without a direction are skipped, so this has to run after the codes around the
      // double bond are set.
      if (&bond != &doubleBond && bond.GetOrder() != 2 && state_.BondRecord(bond).direction != QZCanonNoDirection)
        choice_[bond.GetIdx()] = choice;
    });
}

void QZBondDirectionPass::Merge(std::uint32_t from, std::uint32_t to, bool flip) {
  QZCanonBondRecord* records = state_.BondRecords();
  for (std::size_t i = 0; i < choice_.size(); ++i) {
    if (choice_[i] != from) continue;
    choice_[i] = to;
    // Flipping both ends' codes keeps them equal or different as before, so double bonds already
    // settled under this choice stay right. The direction test matters because Walk can clear a
    // bond's direction while its choice number remains.
    if (flip && records[i].direction != QZCanonNoDirection) records[i].direction = Flip(records[i].direction);
  }
}

bool QZBondDirectionPass::Direct(const QZBondBase& bond) {
  QZCanonRanking& state = state_;
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  const bool beginFirst = state.AtomRecord(*begin).visitNumber <= state.AtomRecord(*end).visitNumber;
  const QZAtomBase& x = beginFirst ? *begin : *end;
  const QZAtomBase& y = beginFirst ? *end : *begin;
  const QZBondBase* dx = QZFindDirectionalBond(state, x, bond);
  const QZBondBase* dy = QZFindDirectionalBond(state, y, bond);
  if (dx != nullptr && dy != nullptr) {
    // Marks fixed from both sides (the walk went round a ring). When they follow from
    // different choices, those choices become one, flipped where they disagree here.
    const std::uint32_t cx = choice_[dx->GetIdx()];
    const std::uint32_t cy = choice_[dy->GetIdx()];
    const bool agree = MarksAgree(state, bond, *dx, x, *dy, y);
    // Choices are joined even when the marks agree, so that a later flip moves both sides
    // together. If they disagree, say 1 and 1 on a trans bond, y's side flips and the codes become
    // 1 and 2. Within a single choice a flip would turn both ends and mend nothing.
    if (cx != cy && cx != 0 && cy != 0) Merge(cy, cx, !agree);
    if (agree || (cx != cy && cx != 0 && cy != 0)) return true;
    const QZMolBase* mol = dx->GetParent();
    QZSystem::QZGlobalErrorHandler.Warning("bond stereochemistry may be assigned incorrectly for molecule %s",
                                           mol != nullptr ? mol->GetTitle() : "");
    return false;
  }
  if (dx != nullptr) {
    QZCompleteBondDirections(state, *dx, bond, x);
    QZPropagateBondDirections(state, *dx, bond, y);
    Record(bond, choice_[dx->GetIdx()]);
  } else if (dy != nullptr) {
    QZCompleteBondDirections(state, *dy, bond, y);
    QZPropagateBondDirections(state, *dy, bond, x);
    Record(bond, choice_[dy->GetIdx()]);
  } else if (!bond.IsAromatic()) {
    const QZBondBase* d = QZStartBondDirections(state, bond, x);
    if (d == nullptr) return false;
    QZPropagateBondDirections(state, *d, bond, y);
    Record(bond, nextChoice_++);
  }
  return true;
}

bool QZAssignBondDirectionsFrom(QZBondDirectionPass& pass, const QZAtomBase& atom) { return pass.Walk(atom); }

bool QZBondDirectionPass::Walk(const QZAtomBase& atom) {
  // The walk's frames: an atom and the bonds it still has to handle (a stretch of the
  // shared bond list), and the bond whose far end is being walked.
  struct Frame {
    const QZAtomBase* atom;
    std::size_t begin;
    std::size_t next;
    std::size_t end;
    const QZBondBase* walking;
  };
  std::vector<Frame> stack;
  // Frames own consecutive stretches of this list, the top frame's last, so popping a frame can
  // simply cut the list back to its begin.
  std::vector<const QZBondBase*> bonds;

  // Enters an atom: answers false when it needs no frame (a hydrogen).
  auto enter = [&](const QZAtomBase& a) {
    atomVisited_[a.GetIdx()] = 1;
    if (a.GetAtomicNum() == 1) return false;
    const std::size_t first = bonds.size();
    // Atoms are not tested for an earlier visit: a ring can enter one again. The walk ends because
    // each bond is crossed at most once.
    ForEachBond(a, [&](const QZBondBase& bond) {
      if (bondVisited_[bond.GetIdx()] == 0) bonds.push_back(&bond);
    });
    if (bonds.size() - first >= 2)
      std::stable_sort(bonds.begin() + static_cast<std::ptrdiff_t>(first), bonds.end(),
                       [this](const QZBondBase* p, const QZBondBase* q) {
                         return BondVisit(state_, *p) < BondVisit(state_, *q);
                       });
    stack.push_back(Frame{&a, first, first, bonds.size(), nullptr});
    return true;
  };

  if (!enter(atom)) return true;
  // Applies to one level only: the parent frame reads it to keep or clear the bond it came over,
  // then carries on with its own next bond.
  bool result = true;  // what the last finished walk answered
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.walking != nullptr) {
      if (!result) state_.BondRecord(*frame.walking).direction = QZCanonNoDirection;
      frame.walking = nullptr;
    }
    if (frame.next == frame.end) {
      bonds.resize(frame.begin);
      stack.pop_back();
      result = true;
      continue;
    }
    const QZBondBase& bond = *bonds[frame.next++];
    // A deeper frame may have crossed this bond, for instance round a ring, after it was listed
    // here.
    if (bondVisited_[bond.GetIdx()] != 0) continue;
    // Directions are settled before the bond is marked visited, so a double bond that fails here
    // stays open and can be tried again from its other end.
    if (QZSmilesWritesBondStereo(state_, bond) && !Direct(bond)) {
      // The walk below this atom stops; the bond that led here loses its direction.
      bonds.resize(frame.begin);
      stack.pop_back();
      result = false;
      continue;
    }
    bondVisited_[bond.GetIdx()] = 1;
    const QZAtomBase* other = bond.GetNbr(frame.atom);
    frame.walking = &bond;
    // Preset because a hydrogen or a missing neighbour gets no frame to set it; the bond then
    // keeps its direction.
    result = true;
    if (other != nullptr) enter(*other);  // may grow the stack: frame is not used after this
  }
  return result;
}

}  // namespace QZChem
