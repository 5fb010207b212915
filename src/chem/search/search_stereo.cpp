// The stereo checks of the matcher: stereo leaves decided from the current mapping.
#include <algorithm>

#include "chem/model/stereo_kinds.h"
#include "chem/search/expr_logic.h"
#include "chem/search/expr_shared.h"
#include "chem/search/internal/search_geometry.h"
#include "chem/search/internal/search_run.h"

namespace QZChem {

namespace {

constexpr unsigned kAtomStereo = StereoKind::Atom;
constexpr unsigned kBondStereo = StereoKind::Bond;
constexpr unsigned kCis = StereoValue::Cis;
constexpr unsigned kTrans = StereoValue::Trans;
// A ring path between the ends of a double bond counts up to this many atoms.
constexpr std::size_t kMaxRingPath = 7;

}  // namespace

// Walks the expression tree by recursion and folds the answers of the leaves with three-valued
// logic. A missing expression gives Maybe. Stereo leaves go to AtomStereoLeaf, and any other leaf
// is tested against the mapped target atom, or gives Maybe while the atom is unmapped.
const QZTriState& QZSearchRun::CheckAtomStereo(const QZSubSearchImpl::StereoAtom& atom, const QZExprBase* expr) {
  if (expr == nullptr) return QZTriState::Maybe;
  switch (expr->GetKind()) {
    case QZExprKind::And: {
      const auto& node = static_cast<const QZAndExpr&>(*expr);
      const QZTriState& left = CheckAtomStereo(atom, node.GetLeft());
      // Both sides are evaluated even when the left one already decides. The left answer is a
      // finished tri-state by then, so the right side may overwrite s_.stereoList.
      return QZTriAnd(left, CheckAtomStereo(atom, node.GetRight()));
    }
    case QZExprKind::Or: {
      const auto& node = static_cast<const QZOrExpr&>(*expr);
      const QZTriState& left = CheckAtomStereo(atom, node.GetLeft());
      return QZTriOr(left, CheckAtomStereo(atom, node.GetRight()));
    }
    case QZExprKind::Not:
      return QZTriNot(CheckAtomStereo(atom, static_cast<const QZNotExpr&>(*expr).GetOperand()));
    case QZExprKind::Stereo:
      return AtomStereoLeaf(atom, static_cast<const QZStereoExpr&>(*expr).GetStereo());
    default: {
      const QZAtomBase* target = s_.atomMap[atom.idx];
      return target != nullptr ? expr->IsEquivalent(target) : QZTriState::Maybe;
    }
  }
}

// Collects the mapped neighbours in query order, asks the target for the handedness of that list
// and compares it with value. While too few neighbours are placed to tell, the answer is True, so
// a partial mapping is not rejected early.
const QZTriState& QZSearchRun::AtomStereoLeaf(const QZSubSearchImpl::StereoAtom& atom, int value) {
  QZAtomBase* target = s_.atomMap[atom.idx];
  if (target == nullptr) return QZTriState::True;
  if (!target->HasStereoSpecified(kAtomStereo)) return QZTriState::False;

  std::vector<QZAtomBase*>& list = s_.stereoList;
  list.clear();
  bool unplaced = false;
  bool flip = false;
  for (const std::uint32_t nbr : atom.neighbours) {
    if (QZAtomBase* mapped = s_.atomMap[nbr]) {
      list.push_back(mapped);
    } else {
      unplaced = true;
      // The placed neighbours read as the full list with this one left out.
      if (list.size() == 0 || list.size() == 2) flip = true;
    }
  }
  if (unplaced && list.size() < 3) return QZTriState::True;
  if (list.size() == 2 && !unplaced) {
    // A query centre with two neighbours and a hydrogen: the target's explicit
    // hydrogen stands between them.
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    NeighbourRange(target, s_.atomMapIdx[atom.idx], first, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      QZAtomBase* nbr = Neighbours()[first + i].atom;
      if (nbr->GetAtomicNum() == 1 && nbr != list[0] && nbr != list[1]) {
        // With a and b mapped the list becomes a, H, b. The test above skips a hydrogen that the
        // query has already mapped, which would otherwise be listed twice.
        list.insert(list.begin() + 1, nbr);
        break;
      }
    }
  }
  // Fewer than three neighbours define no handedness, so the leaf passes.
  if (list.size() < 3) return QZTriState::True;
  bool same = target->GetStereo(list, kAtomStereo) == static_cast<unsigned>(value);
  if (flip) same = !same;
  return same ? QZTriState::True : QZTriState::False;
}

// The same walk as CheckAtomStereo, over the bond map: a stereo leaf goes to BondStereoLeaf, and
// any other leaf is tested on the mapped target bond.
const QZTriState& QZSearchRun::CheckBondStereo(const QZSubSearchImpl::StereoBond& bond, const QZExprBase* expr) {
  if (expr == nullptr) return QZTriState::Maybe;
  switch (expr->GetKind()) {
    case QZExprKind::And: {
      const auto& node = static_cast<const QZAndExpr&>(*expr);
      const QZTriState& left = CheckBondStereo(bond, node.GetLeft());
      return QZTriAnd(left, CheckBondStereo(bond, node.GetRight()));
    }
    case QZExprKind::Or: {
      const auto& node = static_cast<const QZOrExpr&>(*expr);
      const QZTriState& left = CheckBondStereo(bond, node.GetLeft());
      return QZTriOr(left, CheckBondStereo(bond, node.GetRight()));
    }
    case QZExprKind::Not:
      return QZTriNot(CheckBondStereo(bond, static_cast<const QZNotExpr&>(*expr).GetOperand()));
    case QZExprKind::Stereo:
      return BondStereoLeaf(bond, static_cast<const QZStereoExpr&>(*expr).GetStereo());
    default: {
      const QZBondBase* target = s_.bondMap[bond.idx];
      return target != nullptr ? expr->IsEquivalent(target) : QZTriState::Maybe;
    }
  }
}

// Decides the relation of the two reference neighbours from the first source that applies: stereo
// stored on the target bond, then ring membership when the target has fewer than two dimensions,
// then the dihedral angle. A relation of 0 means neither cis nor trans.
const QZTriState& QZSearchRun::BondStereoLeaf(const QZSubSearchImpl::StereoBond& bond, int value) {
  QZBondBase* target = s_.bondMap[bond.idx];
  if (target == nullptr) return QZTriState::True;
  // This must come before the lookups below, because kNone is not an index into atomMap.
  if (bond.beginRef == QZSubSearchImpl::kNone || bond.endRef == QZSubSearchImpl::kNone) return QZTriState::False;
  QZAtomBase* p = s_.atomMap[bond.beginRef];
  QZAtomBase* q = s_.atomMap[bond.endRef];
  if (p == nullptr || q == nullptr) return QZTriState::True;
  const QZAtomBase* begin = s_.atomMap[bond.begin];
  const QZAtomBase* end = s_.atomMap[bond.end];
  if (begin == nullptr || end == nullptr) return QZTriState::True;

  unsigned relation = 0;
  if (target->HasStereoSpecified(kBondStereo)) {
    std::vector<QZAtomBase*>& list = s_.stereoList;
    list.assign({p, q});
    relation = target->GetStereo(list, kBondStereo);
  } else if (target_.GetDimension() < 2) {
    relation = RingRelation(*target, p, q);
  } else {
    const double angle = QZSearchDihedralDegrees(target_, p, begin, end, q);
    // An angle of 20 reads as cis and 170 as trans; 90 is neither, and so are exactly 30 and 150.
    relation = angle < 30.0 ? kCis : angle > 150.0 ? kTrans : 0;
  }
  // Marks written with "?" (7, 8) accept exactly what cis and trans accept.
  const bool match = relation == static_cast<unsigned>(value) || (value == 7 && relation == kCis) ||
                     (value == 8 && relation == kTrans);
  return match ? QZTriState::True : QZTriState::False;
}

// Finds the shortest ring through the bond, of at most kMaxRingPath atoms, and sees which
// references lie on it. Two ring neighbours, or two substituents, are on the same side and give
// cis; one of each gives trans. Without such a ring the result is 0.
unsigned QZSearchRun::RingRelation(QZBondBase& bond, const QZAtomBase* p, const QZAtomBase* q) {
  if (!bond.IsInRing()) return 0;
  QZAtomBase* from = bond.GetBeginAtom();
  const QZAtomBase* to = bond.GetEndAtom();
  if (from == nullptr || to == nullptr) return 0;

  // Depth-first over ring bonds other than this one, every path explored; a path found
  // lowers the bound for the later ones, so the shortest (the first of its length) wins.
  struct Level {
    QZAtomBase* atom;
    std::uint32_t cursor;
    std::uint32_t first;  // the atom's neighbours
    std::uint32_t count;
  };
  // An atom is pushed below only while depth + 2 <= bound, so depth stays under kMaxRingPath and
  // the array cannot overflow.
  Level stack[kMaxRingPath];
  std::size_t depth = 0;
  std::size_t bound = kMaxRingPath;
  std::vector<QZAtomBase*>& best = s_.pathAtoms;
  best.clear();
  const auto onStack = [&](const QZAtomBase* atom) {
    for (std::size_t i = 0; i < depth; ++i)
      if (stack[i].atom == atom) return true;
    return false;
  };
  const auto push = [&](QZAtomBase* atom, std::uint32_t idx) {
    Level& level = stack[depth++];
    level.atom = atom;
    level.cursor = 0;
    NeighbourRange(atom, idx, level.first, level.count);
  };
  push(from, from->GetIdx());
  while (depth != 0) {
    Level& top = stack[depth - 1];
    if (top.cursor >= top.count) {
      --depth;
      continue;
    }
    // Listing a neighbour's neighbours may move the list: read it afresh each time.
    const QZSearchScratch::Neighbour nb = Neighbours()[top.first + top.cursor++];
    // Skipping the bond itself forces the path round the ring, and skipping atoms already on the
    // stack keeps the path simple.
    if (nb.bond == &bond || !nb.bond->IsInRing() || onStack(nb.atom)) continue;
    if (nb.atom == to) {
      // The path has the atoms on the stack plus the end atom. With depth 5 it has 6 atoms, and
      // the bound drops to 5, so a later path of 6 atoms is not taken.
      if (depth + 1 <= bound) {
        best.clear();
        for (std::size_t i = 0; i < depth; ++i) best.push_back(stack[i].atom);
        best.push_back(nb.atom);
        bound = depth;  // later paths must be shorter
      }
      continue;
    }
    // With bound 7, an atom met at depth 5 still fits, since it and the end atom make 7; at depth
    // 6 it does not.
    if (depth + 2 > bound) continue;  // no room for this atom and the end atom
    push(nb.atom, nb.idx);
  }
  if (best.empty()) return 0;
  const bool pOn = std::find(best.begin(), best.end(), p) != best.end();
  const bool qOn = std::find(best.begin(), best.end(), q) != best.end();
  return pOn != qOn ? kTrans : kCis;
}

}  // namespace QZChem
