/*
 * Turns a query molecule into the data a search runs on: two step plans, flat arrays of those
 * steps with a cheap filter beside each, and counts of atoms a target must have before a search is
 * worth starting. Prepare orders the query, builds the plans and collects the special atoms and
 * bonds, then ends in BuildSearchData, which derives the rest. Clear and CopyFrom end there too,
 * so the derived data follows the query in all three. Expressions are analysed through one fold
 * over their And and Or nodes, and what it cannot decide is left open.
 */
#include "chem/search/internal/sub_search_impl.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/search/expr_analysis.h"
#include "chem/search/expr_atom.h"
#include "chem/search/expr_bond.h"
#include "chem/search/expr_fused.h"
#include "chem/search/expr_logic.h"
#include "chem/search/expr_shared.h"
#include "chem/search/expr_walk.h"
#include "chem/search/internal/query_index.h"
#include "chem/search/internal/search_order.h"
#include "chem/search/internal/search_plan.h"
#include "chem/search/recursive_expr.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

namespace {

// Folds the And and Or nodes of an expression tree bottom-up with an explicit stack: each
// leaf (and a null node) gives leaf(node), each And node both(left, right), each Or node
// either(left, right).
template <class Value, class Leaf, class Both, class Either>
Value FoldAndOr(const QZExprBase* expr, Leaf leaf, Both both, Either either) {
  // An And or Or node is met twice: first to push its operands, then, once expanded is set, to
  // combine their values. The explicit stack keeps long chains of operators from using up the call
  // stack.
  struct Frame {
    const QZExprBase* node;
    bool expanded;
  };
  std::vector<Frame> stack{{expr, false}};
  std::vector<Value> values;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const QZExprBase* node = top.node;
    const int kind = node != nullptr ? node->GetKind() : 0;
    const bool isAnd = kind == QZExprKind::And;
    if (!isAnd && kind != QZExprKind::Or) {
      values.push_back(leaf(node));
      stack.pop_back();
      continue;
    }
    if (!top.expanded) {
      // Set before the pushes below, which may reallocate the stack and leave top dangling.
      top.expanded = true;
      const QZExprBase* left = isAnd ? static_cast<const QZAndExpr*>(node)->GetLeft()
                                     : static_cast<const QZOrExpr*>(node)->GetLeft();
      const QZExprBase* right = isAnd ? static_cast<const QZAndExpr*>(node)->GetRight()
                                      : static_cast<const QZOrExpr*>(node)->GetRight();
      // The right operand goes in first so that the left one is popped and finished first. Leaves
      // are therefore met from left to right, an order AppendRecursiveNeeds relies on.
      stack.push_back({right, false});
      stack.push_back({left, false});
      continue;
    }
    // The right value was pushed last, so it comes off first. Swapping the two would hand both and
    // either their operands reversed.
    const Value right = values.back();
    values.pop_back();
    const Value left = values.back();
    values.pop_back();
    values.push_back(isAnd ? both(left, right) : either(left, right));
    stack.pop_back();
  }
  // One value is left here: each leaf adds one, and each And or Or replaces two with one. A null
  // root counts as a leaf, so the vector is not empty.
  return values.back();
}

// What every atom an atom expression accepts is sure to be: an element (0 when open),
// aromatic, in a ring. Only And, Or and the leaves that test these are looked into: an
// And accepts an atom only when both sides do, an Or when one side does; anything else
// (a negation, a recursive SMARTS) is taken to require nothing.
struct AtomRequirement {
  std::uint32_t element = 0;
  bool aromatic = false;
  bool ring = false;
};

// The result is used for counting, so it may ask for too little but must not ask for too much. A
// leaf that tests for not aromatic or not in a ring leaves the field false, which means no
// requirement, not the opposite one.
AtomRequirement RequirementOf(const QZExprBase* expr) {
  const auto leafOf = [](const QZExprBase* node) {
    AtomRequirement r;
    if (node == nullptr) return r;
    const int kind = node->GetKind();
    // Zero and negative atomic numbers become 0, the value for an open element.
    const auto element = [](std::int32_t z) { return z > 0 ? static_cast<std::uint32_t>(z) : 0u; };
    switch (kind) {
      case QZExprKind::Element: r.element = element(static_cast<const QZElementExpr*>(node)->GetAtomicNum()); break;
      case QZExprKind::AromElem: {
        const auto* leaf = static_cast<const QZAromElemExpr*>(node);
        r.element = element(leaf->GetAtomicNum());
        r.aromatic = leaf->IsAromatic();
        break;
      }
      case QZExprKind::Aromatic: r.aromatic = static_cast<const QZAromaticExpr*>(node)->IsAromatic(); break;
      case QZExprKind::Ring: r.ring = static_cast<const QZRingExpr*>(node)->IsInRing(); break;
      case QZExprKind::RingElem: {
        const auto* leaf = static_cast<const QZRingElemExpr*>(node);
        r.element = element(leaf->GetAtomicNum());
        r.ring = leaf->IsInRing();
        break;
      }
      case QZExprKind::AromRingElem: {
        const auto* leaf = static_cast<const QZAromRingElemExpr*>(node);
        r.element = element(leaf->GetAtomicNum());
        r.aromatic = leaf->IsAromatic();
        r.ring = leaf->IsInRing();
        break;
      }
      case QZExprKind::ElemMinHCount:
        r.element = element(static_cast<const QZElemMinHCountExpr*>(node)->GetAtomicNum());
        break;
      case QZExprKind::ElemCharge: r.element = element(static_cast<const QZElemChargeExpr*>(node)->GetAtomicNum()); break;
      case QZExprKind::ElemMinDegree:
        r.element = element(static_cast<const QZElemMinDegreeExpr*>(node)->GetAtomicNum());
        break;
      case QZExprKind::AromElemMinDegree: {
        const auto* leaf = static_cast<const QZAromElemMinDegreeExpr*>(node);
        r.element = element(leaf->GetAtomicNum());
        r.aromatic = leaf->IsAromatic();
        break;
      }
      default: break;
    }
    return r;
  };
  // An And gathers the needs of its sides: element 6 joined with an in-ring test gives element 6
  // and ring. If the sides name different elements no atom satisfies both, so keeping the left one
  // loses no match.
  const auto both = [](const AtomRequirement& left, const AtomRequirement& right) {
    return AtomRequirement{left.element != 0 ? left.element : right.element, left.aromatic || right.aromatic,
                           left.ring || right.ring};
  };
  // An Or keeps what both sides share. Aromatic 6 or aromatic 7 gives element 0 with aromatic
  // still true; aromatic 6 or non-aromatic 6 gives element 6 with aromatic false.
  const auto either = [](const AtomRequirement& left, const AtomRequirement& right) {
    return AtomRequirement{left.element == right.element ? left.element : 0u, left.aromatic && right.aromatic,
                           left.ring && right.ring};
  };
  return FoldAndOr<AtomRequirement>(expr, leafOf, both, either);
}

// The flags (QZTargetFlag, under the mask) and the least explicit degree that every atom
// or bond the expression accepts has, and whether they decide the expression outright
// (exact: it accepts just what has them, of the step's element). Leaves give what they
// test; an And accepts only what both sides accept (their needs joined), an Or what either
// side accepts (the flags both agree on, the smaller degree); anything else (a negation, a
// recursive SMARTS, a test the lists do not hold) requires nothing and decides nothing.
struct FlagNeed {
  // The bits of mask are those tested, and want holds their required values, so a bit set in mask
  // and clear in want demands that the flag be off. A bit outside mask is not looked at. The
  // defaults require nothing and leave the expression to be evaluated.
  std::uint8_t mask = 0;
  std::uint8_t want = 0;
  std::uint8_t minDegree = 0;
  bool exact = false;
};

FlagNeed Flags(std::uint8_t bit, bool on) { return {bit, on ? bit : std::uint8_t{0}, 0, true}; }

// Bits tested by one side keep that side's value, and the larger degree covers both: minimum
// degrees 2 and 3 join to 3.
FlagNeed JoinNeeds(const FlagNeed& a, const FlagNeed& b) {
  // Conflicting sides accept nothing: either side's wish is then sound.
  return {static_cast<std::uint8_t>(a.mask | b.mask), static_cast<std::uint8_t>(a.want | (b.want & ~a.mask)),
          std::max(a.minDegree, b.minDegree), a.exact && b.exact};
}

FlagNeed EitherNeed(const FlagNeed& a, const FlagNeed& b) {
  // A bit survives when both sides test it and want the same value. For aromatic and in a ring on
  // one side, aromatic and not in a ring on the other, the aromatic bit stays and the ring bit is
  // dropped.
  const auto mask = static_cast<std::uint8_t>(a.mask & b.mask & ~(a.want ^ b.want));
  // Never exact, even when both sides are: the shared bits of an Or admit things that neither side
  // accepts, so the expression still has to be evaluated after the filter.
  return {mask, static_cast<std::uint8_t>(a.want & mask), std::min(a.minDegree, b.minDegree), false};
}

// A test of the element, decided by the step's element filter when it is that element.
FlagNeed ElementNeed(std::int32_t atomicNum, std::uint32_t element) {
  // With element 6, a test for 6 is already settled by the step's element filter. A test for 7, or
  // a step with no implied element, stays undecided.
  return {0, 0, 0, element != 0 && atomicNum == static_cast<std::int32_t>(element)};
}

FlagNeed DegreeNeed(std::int32_t minimum) {
  // Every atom has at least zero neighbours, so such a test is settled without looking at the
  // degree.
  if (minimum <= 0) return {0, 0, 0, true};
  // Too large for the 8-bit field. A truncated value would be a wrong bound, so nothing is
  // required and the expression decides.
  if (minimum > UINT8_MAX) return {};
  return {0, 0, static_cast<std::uint8_t>(minimum), true};
}

FlagNeed OrderNeed(std::int32_t order) {
  // Orders the flags cannot hold exactly require nothing.
  if (order < 0 || order >= QZTargetFlag::kOrderMask) return {};
  // All order bits are tested together, so the order is compared as a whole number and not bit by
  // bit.
  return {QZTargetFlag::kOrderMask, static_cast<std::uint8_t>(order), 0, true};
}

// Combined leaves are split into their single tests and joined. Leaves that also test a hydrogen
// count or a charge fall to the default: RequirementOf can use their element, but the flags hold
// no such value, so the expression must be evaluated.
FlagNeed AtomLeafNeed(const QZExprBase& leaf, std::uint32_t element) {
  namespace F = QZTargetFlag;
  switch (leaf.GetKind()) {
    case QZExprKind::Const: return {0, 0, 0, true};
    case QZExprKind::Aromatic: return Flags(F::kAromatic, static_cast<const QZAromaticExpr&>(leaf).IsAromatic());
    case QZExprKind::Ring: return Flags(F::kRing, static_cast<const QZRingExpr&>(leaf).IsInRing());
    case QZExprKind::Element: return ElementNeed(static_cast<const QZElementExpr&>(leaf).GetAtomicNum(), element);
    case QZExprKind::MinDegree: return DegreeNeed(static_cast<const QZMinDegreeExpr&>(leaf).GetMin());
    case QZExprKind::AromElem: {
      const auto& e = static_cast<const QZAromElemExpr&>(leaf);
      return JoinNeeds(ElementNeed(e.GetAtomicNum(), element), Flags(F::kAromatic, e.IsAromatic()));
    }
    case QZExprKind::RingElem: {
      const auto& e = static_cast<const QZRingElemExpr&>(leaf);
      return JoinNeeds(ElementNeed(e.GetAtomicNum(), element), Flags(F::kRing, e.IsInRing()));
    }
    case QZExprKind::AromRingElem: {
      const auto& e = static_cast<const QZAromRingElemExpr&>(leaf);
      return JoinNeeds(JoinNeeds(ElementNeed(e.GetAtomicNum(), element), Flags(F::kAromatic, e.IsAromatic())),
                       Flags(F::kRing, e.IsInRing()));
    }
    case QZExprKind::ElemMinDegree: {
      const auto& e = static_cast<const QZElemMinDegreeExpr&>(leaf);
      return JoinNeeds(ElementNeed(e.GetAtomicNum(), element), DegreeNeed(e.GetMin()));
    }
    case QZExprKind::AromElemMinDegree: {
      const auto& e = static_cast<const QZAromElemMinDegreeExpr&>(leaf);
      return JoinNeeds(JoinNeeds(ElementNeed(e.GetAtomicNum(), element), Flags(F::kAromatic, e.IsAromatic())),
                       DegreeNeed(e.GetMin()));
    }
    default: return {};
  }
}

// The bond counterpart of AtomLeafNeed. It has no element to compare and uses the bond bits, which
// are separate constants from the atom bits even where the same expression kind serves both.
FlagNeed BondLeafNeed(const QZExprBase& leaf) {
  namespace F = QZTargetFlag;
  switch (leaf.GetKind()) {
    case QZExprKind::Const: return {0, 0, 0, true};
    case QZExprKind::Aromatic: return Flags(F::kBondAromatic, static_cast<const QZAromaticExpr&>(leaf).IsAromatic());
    case QZExprKind::Ring: return Flags(F::kBondRing, static_cast<const QZRingExpr&>(leaf).IsInRing());
    case QZExprKind::BondOrder: return OrderNeed(static_cast<const QZBondOrderExpr&>(leaf).GetOrder());
    case QZExprKind::AromBondOrder: {
      const auto& e = static_cast<const QZAromBondOrderExpr&>(leaf);
      return JoinNeeds(OrderNeed(e.GetOrder()), Flags(F::kBondAromatic, e.IsAromatic()));
    }
    case QZExprKind::RingBondOrder: {
      const auto& e = static_cast<const QZRingBondOrderExpr&>(leaf);
      return JoinNeeds(OrderNeed(e.GetOrder()), Flags(F::kBondRing, e.IsInRing()));
    }
    case QZExprKind::AromRingBondOrder: {
      const auto& e = static_cast<const QZAromRingBondOrderExpr&>(leaf);
      return JoinNeeds(JoinNeeds(OrderNeed(e.GetOrder()), Flags(F::kBondAromatic, e.IsAromatic())),
                       Flags(F::kBondRing, e.IsInRing()));
    }
    default: return {};
  }
}

// The needs of an atom expression (of a step placing an atom of the element, 0 for any)
// or of a bond expression.
FlagNeed FlagNeedOf(const QZExprBase* expr, bool bond, std::uint32_t element) {
  const auto leaf = [&](const QZExprBase* node) {
    // A missing expression is not treated as decided, unlike a Const leaf, which needs nothing and
    // is exact.
    if (node == nullptr) return FlagNeed{};
    return bond ? BondLeafNeed(*node) : AtomLeafNeed(*node, element);
  };
  return FoldAndOr<FlagNeed>(expr, leaf, &JoinNeeds, &EitherNeed);
}

// Appends the postfix program of the expression's recursive SMARTS needs (see
// QZSubSearchImpl::RecursiveNeed); false (nothing appended) when the expression holds none,
// or its program would be deeper than kMaxRecursiveDepth.
bool AppendRecursiveNeeds(const QZExprBase* expr, std::vector<QZSubSearchImpl::RecursiveNeed>& out) {
  using Need = QZSubSearchImpl::RecursiveNeed;
  if (expr == nullptr) return false;
  // The fold meets the nodes in postfix order: each appends its operation, and answers
  // whether its subtree holds a recursive SMARTS and the depth its program needs.
  struct Shape {
    bool any;
    std::size_t depth;
  };
  // Remembered so that a rejected program can be cut off again without touching those of earlier
  // atoms.
  const std::size_t start = out.size();
  const auto leaf = [&out](const QZExprBase* node) {
    const auto* recursive =
        node != nullptr && node->GetKind() == QZExprKind::Recurs ? dynamic_cast<const QZRecursExpr*>(node) : nullptr;
    const QZSubSearch* inner = recursive != nullptr ? recursive->GetMatcher() : nullptr;
    // Any other leaf, a negation included, becomes a plain true. It may hold for some atom, so it
    // must not cause a target to be rejected. The same goes for a recursive leaf without a usable
    // matcher.
    if (inner == nullptr || !inner->IsValid()) {
      out.push_back({Need::kTrue, nullptr});
      return Shape{false, 1};
    }
    // A bare pointer to the inner matcher's state, reached through this query's expression. It
    // must not be kept once the query is replaced, which is why BuildSearchData rebuilds the list
    // each time.
    out.push_back({Need::kNeeds, &QZSubSearchAccess::Impl(*inner)});
    return Shape{true, 1};
  };
  const auto combine = [&out](Need::Op op) {
    return [&out, op](const Shape& left, const Shape& right) {
      out.push_back({op, nullptr});
      // While the right side is evaluated the left answer already occupies one slot, hence the
      // extra 1. With single leaves, (A and B) and C needs max(2, 1 + 1) = 2 slots, while A and (B
      // and C) needs max(1, 2 + 1) = 3.
      return Shape{left.any || right.any, std::max(left.depth, right.depth + 1)};
    };
  };
  const Shape shape = FoldAndOr<Shape>(expr, leaf, combine(Need::kAnd), combine(Need::kOr));
  // Dropping the program only gives up an early rejection for this atom. The depth limit matters
  // because HoldsRecursiveNeeds evaluates in an array of fixed size.
  if (!shape.any || shape.depth > QZSubSearchImpl::kMaxRecursiveDepth) {
    out.resize(start);
    return false;
  }
  // Closes this atom's program, so the programs of several atoms can stand one after another in
  // the same vector.
  out.push_back({Need::kAtom, nullptr});
  return true;
}

}  // namespace

// Runs the stored programs on a small fixed stack, without allocating. False means that some query
// atom cannot be matched anywhere in the target; true only means that a search may succeed. The
// stack cannot overflow because AppendRecursiveNeeds refuses deeper programs.
bool QZSubSearchImpl::HoldsRecursiveNeeds(const QZSearchTargetData& bound) const noexcept {
  std::array<bool, kMaxRecursiveDepth> answers{};
  std::size_t depth = 0;
  for (const RecursiveNeed& need : recursiveNeeds_) {
    switch (need.op) {
      case RecursiveNeed::kNeeds: {
        const QZSubSearchImpl& inner = *need.inner;
        // Compares the inner query's own element and class counts with the target. Its recursive
        // needs are not followed further, so the check goes one level deep.
        answers[depth++] = bound.Holds(inner.GetElementNeeds()) && bound.Holds(inner.GetClassNeeds());
        break;
      }
      case RecursiveNeed::kTrue: answers[depth++] = true; break;
      case RecursiveNeed::kAnd:
        // The right answer is now at answers[depth] and the left one just below it, where the
        // result is stored.
        --depth;
        answers[depth - 1] = answers[depth - 1] && answers[depth];
        break;
      case RecursiveNeed::kOr:
        --depth;
        answers[depth - 1] = answers[depth - 1] || answers[depth];
        break;
      case RecursiveNeed::kAtom:
        // Popping the atom's final answer brings depth back to 0 for the next program. One failing
        // atom is enough, since all query atoms have to be placed.
        if (!answers[--depth]) return false;
        break;
    }
  }
  return true;
}

// Keeps both lists in one run, elements first, so that the two counts are enough to find where
// each begins. Short runs go into the inline array; longer ones move as a whole to the vector and
// are never split between the two.
void QZSubSearchImpl::StoreNeeds(const std::vector<QZClassNeed>& elements, const std::vector<QZClassNeed>& classes) {
  elementNeedCount_ = static_cast<std::uint8_t>(elements.size());
  classNeedCount_ = static_cast<std::uint8_t>(classes.size());
  spilledNeeds_.clear();
  if (elements.size() + classes.size() > kInlineNeeds) {
    spilledNeeds_ = elements;
    spilledNeeds_.insert(spilledNeeds_.end(), classes.begin(), classes.end());
    return;
  }
  // The inner copy returns the position after the last element need, where the class needs
  // continue. Two elements and three classes fill slots 0 to 1 and 2 to 4.
  std::copy(classes.begin(), classes.end(), std::copy(elements.begin(), elements.end(), inlineNeeds_.begin()));
}

// Checks that the query can be compiled, stopping with a warning at the first atom or bond without
// an expression. The caller's name goes into the message.
bool QZCheckQueryExpressions(const QZQMolBase& query, const char* caller) {
  // An empty query is refused silently, so copying an empty matcher does not warn.
  if (!query.HasAtoms()) return false;
  const QZQueryIndex index(query);
  for (const QZQAtomBase* atom : index.atoms) {
    if (atom->GetExpr() == nullptr) {
      QZSystem::QZGlobalErrorHandler.Warning(
          "%s : try to initialize substructure search with missing query atom expression!", caller);
      return false;
    }
  }
  for (const QZQBondBase* bond : index.bonds) {
    if (bond->GetExpr() == nullptr) {
      QZSystem::QZGlobalErrorHandler.Warning(
          "%s : try to initialize substructure search with missing query bond expression!", caller);
      return false;
    }
  }
  return true;
}

// Empties everything that depends on the query but leaves the match limit alone, which is how the
// limit survives a new SMARTS text. The plan pointers are dropped together with the pool that
// holds their steps.
void QZSubSearchImpl::Clear() {
  query_.Clear();
  wholePlan_ = nullptr;
  rootedPlan_ = nullptr;
  pool_.Reset();
  componentGroups_.clear();
  reactionRoles_.clear();
  stereoAtoms_.clear();
  stereoBonds_.clear();
  usesHybridization_ = false;
  namesHydrogen_ = false;
  usesHydrogenCounts_ = false;
  hydrogenWarnings_ = true;
  prefilterCount_ = 0;
  // With no query and no plans this empties the derived arrays, which would otherwise still point
  // to the cleared atoms, bonds and steps.
  BuildSearchData();
}

// Expects a query whose atoms and bonds have expressions, and can be repeated on the same object.
// Both plans take their steps from one pool, so the pool is reset once, before the first plan is
// built, and not between the two.
bool QZSubSearchImpl::Prepare() {
  if (!query_.HasAtoms()) return false;
  // Plans from an earlier preparation point into a query that has since been replaced.
  wholePlan_ = nullptr;
  rootedPlan_ = nullptr;
  pool_.Reset();

  // Ordering writes its numbers into the query and the plan builder reads them, so each ordering
  // must be followed by its own build before the next one runs.
  QZOrderAtomsForSearch(query_, true);
  wholePlan_ = QZBuildSearchPlan(query_, pool_);
  // The rooted order overwrites the numbers; the whole plan is built already.
  QZOrderAtomsForSearch(query_, false);
  rootedPlan_ = QZBuildSearchPlan(query_, pool_);

  const QZQueryIndex index(query_);
  componentGroups_.clear();
  for (const QZQAtomBase* atom : index.atoms) {
    // An item of another type reads as 0 (after the type-mismatch warning).
    const int group = atom->GetData<int>(QZSystem::QZTagComponentGroup);
    // Group 0 stands for no group, so a query without component groups leaves the list empty.
    if (group != 0) componentGroups_.emplace_back(atom->GetIdx(), group);
  }
  reactionRoles_.clear();
  // Roles matter just for reaction queries; an atom with role 0 is left out and so is not
  // restricted.
  if (query_.IsRxn()) {
    for (const QZQAtomBase* atom : index.atoms)
      if (const unsigned role = atom->GetRxnRole(); role != 0)
        reactionRoles_.emplace_back(atom->GetIdx(), static_cast<std::int32_t>(role));
  }

  stereoAtoms_.clear();
  usesHybridization_ = false;
  namesHydrogen_ = false;
  usesHydrogenCounts_ = false;
  hydrogenWarnings_ = true;
  for (QZQAtomBase* atom : index.atoms) {
    const QZExprBase* expr = atom->GetExpr();
    // The stereo lists gather every atom concerned, while the three switches below describe the
    // query as a whole and stop being computed once one atom has set them.
    if (QZExprHasAtomStereo(expr)) stereoAtoms_.push_back(atom);
    if (!usesHybridization_ && QZExprUsesHybridization(expr)) usesHybridization_ = true;
    if (!namesHydrogen_ && QZExprNamesHydrogen(expr)) namesHydrogen_ = true;
    if (!usesHydrogenCounts_ && QZExprUsesHydrogenCount(expr)) usesHydrogenCounts_ = true;
  }
  stereoBonds_.clear();
  for (QZQBondBase* bond : index.bonds)
    if (QZExprHasBondStereo(bond->GetExpr())) stereoBonds_.push_back(bond);

  BuildElementPrefilter();
  // Comes last because it reads the plans, the stereo lists and the prefilter counts set above.
  BuildSearchData();
  return true;
}

// Counts the elements that a target must contain often enough, for queries where that is likely to
// reject something. Hydrogen is left out, and so are atoms whose expression does not imply a
// single element.
void QZSubSearchImpl::BuildElementPrefilter() {
  std::vector<int> required;
  for (std::unique_ptr<QZQAtomIter> it(query_.GetQAtoms()); it->IsValid(); it->Next()) {
    int element = 0;
    // Elements beyond the table (a pattern may name any number) require nothing.
    if (QZExprImpliedElement(it->Target()->GetExpr(), element).IsTrue() && element > 1 &&
        element < static_cast<int>(kElementTableSize))
      required.push_back(element);
  }
  // A zero count switches the prefilter off whatever elementTable_ still holds, so the early
  // returns need not clear the table.
  prefilterCount_ = 0;
  // The upper bound keeps every table entry at 254 or less.
  if (required.empty() || required.size() >= 255) return;

  unsigned carbons = 0;
  unsigned nitrogensAndOxygens = 0;
  bool other = false;
  for (const int element : required) {
    if (element == 6) ++carbons;
    else if (element == 7 || element == 8) ++nitrogensAndOxygens;
    else other = true;
  }
  elementTable_.assign(kElementTableSize, 0);
  // Plain C/N/O queries would rarely reject anything: no prefilter for them.
  if (!other && nitrogensAndOxygens <= 2 && carbons <= 18) return;
  for (const int element : required) {
    // Up to 18 carbons are not worth testing. Six carbons and one chlorine leave a single entry,
    // chlorine 1, with a total of 1; twenty carbons alone give carbon 20 and a total of 20.
    if (element == 6 && carbons <= 18) continue;
    ++elementTable_[static_cast<std::size_t>(element)];
    ++prefilterCount_;
  }
}

// Derives all data that can be computed from the query, the plans and the lists already stored. It
// replaces earlier contents, so it can be called again after any change and also on an empty
// query.
void QZSubSearchImpl::BuildSearchData() {
  const QZQueryIndex index(query_);
  liveAtoms_.assign(index.atoms.begin(), index.atoms.end());
  liveBonds_.assign(index.bonds.begin(), index.bonds.end());
  liveAtomIdx_.clear();
  for (const QZAtomBase* atom : liveAtoms_) liveAtomIdx_.push_back(atom->GetIdx());
  liveBondIdx_.clear();
  for (const QZBondBase* bond : liveBonds_) liveBondIdx_.push_back(bond->GetIdx());
  // Indices may have gaps, so this bound can exceed the number of live atoms. An array addressed
  // by atom index needs this size.
  atomIdxBound_ = static_cast<std::uint32_t>(index.atomByIdx.size());
  bondIdxBound_ = static_cast<std::uint32_t>(index.bondByIdx.size());

  // Lays a linked plan out as an array, with the filter at the same position as its step. The two
  // vectors must stay parallel.
  const auto flatten = [](const QZSearchStep* step, std::vector<const QZSearchStep*>& steps,
                          std::vector<QZStepFilter>& filters) {
    steps.clear();
    filters.clear();
    for (; step != nullptr; step = step->next) {
      steps.push_back(step);
      QZStepFilter filter;
      // Root and extend steps put a query atom on a target atom. Other steps tie together atoms
      // already placed, so they get no atom filter.
      const bool places = step->kind == QZSearchStep::kRoot || step->kind == QZSearchStep::kExtend;
      int element = 0;
      if (places && QZExprImpliedElement(step->atomExpr, element).IsTrue() && element > 0)
        filter.element = static_cast<std::uint32_t>(element);
      if (places && step->atomExpr != nullptr) {
        const int kind = step->atomExpr->GetKind();
        // Marks an atom test that needs no further work: a constant, or a bare element that the
        // element filter already checks.
        filter.atomDecided =
            kind == QZExprKind::Const ||
            (kind == QZExprKind::Element && filter.element != 0 &&
             static_cast<const QZElementExpr*>(step->atomExpr)->GetAtomicNum() == element);
      }
      filter.anyBond = step->bondExpr != nullptr && step->bondExpr->GetKind() == QZExprKind::Const;
      if (places && !filter.atomDecided) {
        // The implied element is passed along so that element tests inside a larger expression
        // count as settled. An And of element 6 and in a ring then becomes a pure flag test.
        const FlagNeed atom = FlagNeedOf(step->atomExpr, false, filter.element);
        filter.atomMask = atom.mask;
        filter.atomWant = atom.want;
        filter.minDegree = atom.minDegree;
        filter.atomByFlags = atom.exact;
      }
      // A root step has no bond leading to it, and a constant bond expression needs no flags.
      if (step->kind != QZSearchStep::kRoot && !filter.anyBond) {
        const FlagNeed bond = FlagNeedOf(step->bondExpr, true, 0);
        filter.bondMask = bond.mask;
        filter.bondWant = bond.want;
        filter.bondByFlags = bond.exact;
      }
      filters.push_back(filter);
    }
  };
  flatten(wholePlan_, wholeSteps_, wholeFilters_);
  flatten(rootedPlan_, rootedSteps_, rootedFilters_);

  std::vector<QZClassNeed> elementNeeds;
  if (prefilterCount_ > 0)
    for (std::size_t z = 0; z < elementTable_.size() && z < QZTargetClass::kElements; ++z)
      if (elementTable_[z] > 0) elementNeeds.push_back({static_cast<std::uint16_t>(z), elementTable_[z]});
  // Counts, per class, how many query atoms are certain to need a target atom of that class. An
  // atom may count in several: six atoms that each test for aromatic element 6 give 6 under all
  // atoms, aromatic, element 6 and aromatic element 6.
  std::array<std::uint32_t, QZTargetClass::kCount> needed{};
  for (const QZAtomBase* atom : liveAtoms_) {
    const AtomRequirement r = RequirementOf(static_cast<const QZQAtomBase*>(atom)->GetExpr());
    ++needed[QZTargetClass::kAtoms];
    if (r.ring) ++needed[QZTargetClass::kRing];
    if (r.aromatic) ++needed[QZTargetClass::kAromatic];
    // An open element still counted as an atom, and as ring or aromatic, above. Just the element
    // classes are skipped, which also keeps the index inside the array.
    if (r.element == 0 || r.element >= QZTargetClass::kElements) continue;
    ++needed[r.element];
    if (r.aromatic) ++needed[QZTargetClass::kAromaticElements + r.element];
  }
  // Atoms without recursive SMARTS append nothing, so the return value is not needed and an empty
  // list means no such test.
  recursiveNeeds_.clear();
  for (const QZAtomBase* atom : liveAtoms_)
    AppendRecursiveNeeds(static_cast<const QZQAtomBase*>(atom)->GetExpr(), recursiveNeeds_);
  hasRecursiveNeeds_ = !recursiveNeeds_.empty();
  std::vector<QZClassNeed> classNeeds;
  // A count too large for 16 bits is dropped rather than cut: one test is lost, but the need is
  // never misstated.
  for (std::size_t c = 0; c < needed.size(); ++c)
    if (needed[c] > 0 && needed[c] <= UINT16_MAX)
      classNeeds.push_back({static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(needed[c])});
  StoreNeeds(elementNeeds, classNeeds);
  mayWarn_ = ComputeMayWarn();

  stereoAtomData_.clear();
  for (const QZQAtomBase* atom : stereoAtoms_) {
    // The neighbour indices are kept in the query's iteration order, since a stereo comparison
    // depends on the order of the neighbours.
    StereoAtom data{atom, atom->GetIdx(), {}};
    for (std::unique_ptr<QZAtomIter> it(atom->GetAtoms()); it->IsValid(); it->Next())
      data.neighbours.push_back(it->Target()->GetIdx());
    stereoAtomData_.push_back(std::move(data));
  }

  // The reference of an end: its first neighbour other than the other end that is not
  // a hydrogen (by the query atom's atomic number).
  const auto reference = [](const QZAtomBase* end, const QZAtomBase* other) {
    if (end == nullptr) return kNone;
    for (std::unique_ptr<QZAtomIter> it(end->GetAtoms()); it->IsValid(); it->Next()) {
      const QZAtomBase* nbr = it->Target();
      if (nbr != other && nbr->GetAtomicNum() != 1) return nbr->GetIdx();
    }
    return kNone;
  };
  stereoBondData_.clear();
  for (const QZQBondBase* bond : stereoBonds_) {
    const QZAtomBase* begin = bond->GetBeginAtom();
    const QZAtomBase* end = bond->GetEndAtom();
    // Begin comes before end in both pairs, so each reference belongs to the end at the same
    // place.
    stereoBondData_.push_back({bond, bond->GetIdx(), bond->GetBeginIdx(), bond->GetEndIdx(),
                               reference(begin, end), reference(end, begin)});
  }
}

// Copies the plans instead of preparing again, so the copy searches in the same order as its
// source. Pointers and indices are translated to this object's own query, because those of the
// source belong to atoms with a lifetime of their own. The source must not be this same object, as
// it is cleared first.
void QZSubSearchImpl::CopyFrom(const QZSubSearchImpl& other) {
  Clear();
  matchLimit_ = other.matchLimit_;
  // The limit is taken over before this test, so a copy of an empty matcher is empty but has the
  // same limit.
  if (!QZCheckQueryExpressions(other.query_, "QZSubSearch")) return;
  query_.Assign(other.query_);

  // The other's atoms and bonds by index, paired with ours by position.
  std::vector<QZQAtomBase*> atomMap(other.query_.GetMaxAtomIdx(), nullptr);
  std::vector<QZQBondBase*> bondMap(other.query_.GetMaxBondIdx(), nullptr);
  {
    // Both iterations are expected to meet the atoms in the same order. If the source's live atoms
    // have indices 0, 2 and 5 and the copy's have 0, 1 and 2, entry 5 leads to our atom 2.
    std::unique_ptr<QZQAtomIter> src(other.query_.GetQAtoms());
    std::unique_ptr<QZQAtomIter> dst(query_.GetQAtoms());
    for (; src->IsValid() && dst->IsValid(); src->Next(), dst->Next())
      atomMap[src->Target()->GetIdx()] = dst->Target();
    std::unique_ptr<QZQBondIter> srcBonds(other.query_.GetQBonds());
    std::unique_ptr<QZQBondIter> dstBonds(query_.GetQBonds());
    for (; srcBonds->IsValid() && dstBonds->IsValid(); srcBonds->Next(), dstBonds->Next())
      bondMap[srcBonds->Target()->GetIdx()] = dstBonds->Target();
  }
  const auto atomAt = [&](std::uint32_t idx) -> QZQAtomBase* { return idx < atomMap.size() ? atomMap[idx] : nullptr; };
  const auto bondAt = [&](std::uint32_t idx) -> QZQBondBase* { return idx < bondMap.size() ? bondMap[idx] : nullptr; };

  const auto copyPlan = [&](const QZSearchStep* from) {
    // Writing through link appends each new step at the tail, so the copied list keeps the
    // source's order and first stays at its head.
    QZSearchStep* first = nullptr;
    QZSearchStep** link = &first;
    for (; from != nullptr; from = from->next) {
      QZSearchStep* step = pool_.Take();
      *link = step;
      link = &step->next;
      step->kind = from->kind;
      QZQAtomBase* a = atomAt(from->first);
      // The second atom and the bond have no meaning in a root step, so they are not looked up and
      // their numbers are carried over as they are.
      QZQAtomBase* b = from->kind == QZSearchStep::kRoot ? nullptr : atomAt(from->second);
      QZQBondBase* bond = from->kind == QZSearchStep::kRoot ? nullptr : bondAt(from->bond);
      step->first = a != nullptr ? a->GetIdx() : from->first;
      step->second = b != nullptr ? b->GetIdx() : from->second;
      step->bond = bond != nullptr ? bond->GetIdx() : from->bond;
      // The expression belongs to the atom being placed: the first one in a root step, the second
      // in an extend step. It is taken from our query, so the plan does not depend on the source
      // staying alive.
      if (from->kind == QZSearchStep::kRoot) step->atomExpr = a != nullptr ? a->GetExpr() : nullptr;
      if (from->kind == QZSearchStep::kExtend) step->atomExpr = b != nullptr ? b->GetExpr() : nullptr;
      if (from->kind != QZSearchStep::kRoot) step->bondExpr = bond != nullptr ? bond->GetExpr() : nullptr;
    }
    return first;
  };
  wholePlan_ = copyPlan(other.wholePlan_);
  rootedPlan_ = copyPlan(other.rootedPlan_);

  // Translated like everything else, so that a source with gaps in its indices
  // cannot leave entries naming the wrong atoms.
  for (const auto& [idx, group] : other.componentGroups_)
    if (const QZQAtomBase* mine = atomAt(idx)) componentGroups_.emplace_back(mine->GetIdx(), group);
  for (const auto& [idx, role] : other.reactionRoles_)
    if (const QZQAtomBase* mine = atomAt(idx)) reactionRoles_.emplace_back(mine->GetIdx(), role);
  for (const QZQAtomBase* atom : other.stereoAtoms_)
    if (QZQAtomBase* mine = atomAt(atom->GetIdx())) stereoAtoms_.push_back(mine);
  for (const QZQBondBase* bond : other.stereoBonds_)
    if (QZQBondBase* mine = bondAt(bond->GetIdx())) stereoBonds_.push_back(mine);
  usesHybridization_ = other.usesHybridization_;
  namesHydrogen_ = other.namesHydrogen_;
  usesHydrogenCounts_ = other.usesHydrogenCounts_;
  hydrogenWarnings_ = other.hydrogenWarnings_;
  elementTable_ = other.elementTable_;
  prefilterCount_ = other.prefilterCount_;
  // The filters, needs and recursive programs are derived anew rather than copied, since they hold
  // pointers into the source's steps and expressions.
  BuildSearchData();
}

}  // namespace QZChem
