/*
 * Two byte masks are built per atom and bond index and then compared. One holds what a pattern's
 * expressions test, the other what a query's expressions pin down. QZScreenPatternNeeds and
 * QZScreenQueryFixes fill them through Collect, and QZScreenMatchIsFixed walks a match of the
 * pattern on the query and asks that each need is among the fixes of its partner. AtomFixes and
 * BondFixes do not set Never, so a need that carries it cannot be met.
 */
#include "chem/screen/internal/pattern_needs.h"

#include <memory>
#include <utility>

#include "chem/model/match.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/expr_atom.h"
#include "chem/search/expr_fused.h"
#include "chem/search/expr_logic.h"
#include "chem/search/expr_shared.h"
#include "chem/search/query_mol.h"

namespace QZChem {
namespace {

using namespace QZScreenNeed;

// A ring part of a test: trusted when, with the negations above it, it asks for a ring.
std::uint8_t RingNeeds(bool asksRing, bool negated) { return asksRing != negated ? 0 : Never; }

// The needs of one leaf under the given number of negations (only its parity counts).
std::uint8_t LeafNeeds(const QZExprBase& leaf, bool negated) {
  switch (leaf.GetKind()) {
    case QZExprKind::Const: return 0;
    case QZExprKind::Element:
    case QZExprKind::AllowedElements:
    case QZExprKind::Metal:
    case QZExprKind::Halogen: return Element;
    case QZExprKind::AromElem: return Element | Aromatic;
    case QZExprKind::Aromatic: return Aromatic;
    // A query atom outside any ring may still lie in one in the molecule, so only a demand for a
    // ring carries over. A ring leaf under one negation asks for no ring and gives Never; a
    // no-ring leaf under one negation asks for a ring and gives 0.
    case QZExprKind::Ring: return RingNeeds(static_cast<const QZRingExpr&>(leaf).IsInRing(), negated);
    case QZExprKind::Size: {
      // The smallest ring through an atom may be smaller in the molecule than in the query.
      const auto& size = static_cast<const QZSizeExpr&>(leaf);
      if (size.IsSmallestRing() && size.GetSize() > 0) return Never;
      // Size 0 reads as "in no ring": it gives Never when plain and 0 under an odd number of
      // negations.
      return RingNeeds(size.GetSize() != 0, negated);
    }
    // A lower bound on the degree survives extra bonds in the molecule; negated, it becomes an
    // upper bound that extra bonds can break.
    case QZExprKind::MinDegree: return negated ? Never : 0;
    case QZExprKind::RingElem:
      return Element | RingNeeds(static_cast<const QZRingElemExpr&>(leaf).IsInRing(), negated);
    case QZExprKind::AromRingElem:
      return Element | Aromatic | RingNeeds(static_cast<const QZAromRingElemExpr&>(leaf).IsInRing(), negated);
    case QZExprKind::ElemMinDegree: return Element | (negated ? Never : 0);
    case QZExprKind::AromElemMinDegree: return Element | Aromatic | (negated ? Never : 0);
    case QZExprKind::BondOrder: return Order;
    // Either of two facts satisfies this test, so it has a bit of its own instead of Order or
    // Aromatic; BondFixes decides when it is set.
    case QZExprKind::DefaultEdge: return SingleOrAromatic;
    case QZExprKind::AromBondOrder:
    case QZExprKind::AromOrBondOrder: return Order | Aromatic;
    case QZExprKind::RingBondOrder:
      return Order | RingNeeds(static_cast<const QZRingBondOrderExpr&>(leaf).IsInRing(), negated);
    case QZExprKind::RingDefaultEdge: return SingleOrAromatic | RingNeeds(true, negated);
    case QZExprKind::AromRingBondOrder: return Order | Aromatic | RingNeeds(true, negated);
    // A kind not listed above is treated as untrustworthy, so a new leaf kind stays conservative
    // until it gets a case.
    default: return Never;
  }
}

template <class Iter, class Flags>
void Collect(Iter* raw, std::vector<std::uint8_t>& out, Flags flags) {
  // Takes ownership of the iterator the caller obtained.
  const std::unique_ptr<Iter> items(raw);
  for (; items->IsValid(); items->Next()) {
    const auto* item = items->Target();
    const unsigned idx = item->GetIdx();
    // Indices may have gaps or come in any order; a slot no item fills stays 0, meaning nothing
    // needed or nothing fixed.
    if (idx >= out.size()) out.resize(idx + 1, 0);
    out[idx] = flags(item->GetExpr());
  }
}

std::uint8_t AtomFixes(const QZExprBase* expr) {
  int element = 0;
  bool aromatic = false;
  std::uint8_t fixes = 0;
  // An implied element of 0 does not count as fixed.
  if (QZExprImpliedElement(expr, element).IsTrue() && element != 0) fixes |= Element;
  if (QZExprImpliedAromaticity(expr, aromatic).IsTrue()) fixes |= Aromatic;
  return fixes;
}

std::uint8_t BondFixes(const QZExprBase* expr) {
  int order = 0;
  bool aromatic = false;
  std::uint8_t fixes = 0;
  const bool fixesOrder = QZExprImpliedBondOrder(expr, order).IsTrue();
  const bool fixesAromatic = QZExprImpliedAromaticity(expr, aromatic).IsTrue();
  if (fixesOrder) fixes |= Order;
  if (fixesAromatic) fixes |= Aromatic;
  // A non-aromatic bond of order 1 qualifies, and so does an aromatic one whatever its order.
  // Order 1 with aromaticity left open does not qualify by this route, nor does a non-aromatic
  // bond of order 2.
  if (QZExprIsDefaultBond(expr) || (fixesAromatic && (aromatic || (fixesOrder && order == 1)))) fixes |= SingleOrAromatic;
  return fixes;
}

// Whether each pair's needs (by pattern index) are among the fixes (by target index).
template <class Pairs>
bool PairsFixed(Pairs* raw, const std::vector<std::uint8_t>& needs, const std::vector<std::uint8_t>& fixes,
                std::uint8_t alwaysNeeded) {
  const std::unique_ptr<Pairs> pairs(raw);
  for (; pairs->IsValid(); pairs->Next()) {
    const auto* pair = pairs->Target();
    if (pair->pattern == nullptr || pair->target == nullptr) return false;
    const unsigned p = pair->pattern->GetIdx();
    const unsigned t = pair->target->GetIdx();
    // An index outside its table fails safe: an unknown pattern item needs Never, an unknown
    // target fixes nothing. With need Element | Aromatic and have Element, the Aromatic bit is
    // left over and the match is refused.
    const std::uint8_t need = (p < needs.size() ? needs[p] : Never) | alwaysNeeded;
    const std::uint8_t have = t < fixes.size() ? fixes[t] : 0;
    if ((need & ~have) != 0) return false;
  }
  // A match without pairs of this sort passes, as a one-atom pattern's bonds do.
  return true;
}

}  // namespace

// Walks the tree with an explicit stack, each node paired with the parity of the negations above
// it. AND and OR are treated alike: the needs of both operands are joined, since a match does not
// tell which branch of an OR held. A missing operand makes the whole answer Never.
std::uint8_t QZScreenExprNeeds(const QZExprBase* expr) {
  if (expr == nullptr) return Never;
  std::uint8_t needs = 0;
  std::vector<std::pair<const QZExprBase*, bool>> stack{{expr, false}};
  while (!stack.empty()) {
    const auto [node, negated] = stack.back();
    stack.pop_back();
    if (node == nullptr) return Never;
    switch (node->GetKind()) {
      case QZExprKind::And: {
        const auto& both = static_cast<const QZAndExpr&>(*node);
        stack.push_back({both.GetLeft(), negated});
        stack.push_back({both.GetRight(), negated});
        break;
      }
      case QZExprKind::Or: {
        const auto& either = static_cast<const QZOrExpr&>(*node);
        stack.push_back({either.GetLeft(), negated});
        stack.push_back({either.GetRight(), negated});
        break;
      }
      case QZExprKind::Not: stack.push_back({static_cast<const QZNotExpr&>(*node).GetOperand(), !negated}); break;
      default: needs |= LeafNeeds(*node, negated);
    }
  }
  return needs;
}

QZScreenGraphFlags QZScreenPatternNeeds(const QZQMolBase& pattern) {
  QZScreenGraphFlags needs;
  Collect(pattern.GetQAtoms(), needs.atoms, &QZScreenExprNeeds);
  Collect(pattern.GetQBonds(), needs.bonds, &QZScreenExprNeeds);
  return needs;
}

QZScreenGraphFlags QZScreenQueryFixes(const QZQMolBase& query) {
  QZScreenGraphFlags fixes;
  Collect(query.GetQAtoms(), fixes.atoms, &AtomFixes);
  Collect(query.GetQBonds(), fixes.bonds, &BondFixes);
  return fixes;
}

// The needs must come from the pattern of the match and the fixes from the query that was its
// target, because both tables are read by the indices of the matched pairs.
bool QZScreenMatchIsFixed(const QZScreenGraphFlags& needs, const QZScreenGraphFlags& fixes, const QZMatchBase& match) {
  // Every matched query atom fixes its element, whatever its pattern atom tests.
  return PairsFixed(match.GetAtoms(), needs.atoms, fixes.atoms, Element) &&
         PairsFixed(match.GetBonds(), needs.bonds, fixes.bonds, 0);
}

}  // namespace QZChem
