/*
 * Walks a query expression tree and answers, without a molecule, what the tree fixes about the
 * atoms or bonds it accepts, such as an element, a bond order, a charge or ring membership. Leaf
 * nodes supply the value, while And, Or and Not nodes send the same function down to their
 * children and merge the answers. The value functions share AndOf and OrOf for this, except that
 * hydrogen counts and the two element-set tests merge by their own rules. No state is kept between
 * calls: results travel in the returned QZTriState and the out parameter.
 */
#include "chem/search/expr_analysis.h"

#include <memory>
#include <vector>

#include "chem/model/elements.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"
#include "system/bit_vector.h"

namespace QZChem {

namespace {

using Fn = const QZTriState& (*)(const QZExprBase*, int&);

// Stores the value and answers True in one step, so a True given through here cannot leave the out
// parameter unset.
const QZTriState& Fixed(int& out, int value) {
  out = value;
  return QZTriState::True;
}

const QZTriState& Fixed(bool& out, bool value) {
  out = value;
  return QZTriState::True;
}

// The cast is unchecked, so the caller must have tested GetKind first. Where two classes share a
// kind, as with Degree, the kind alone is not enough.
template <class Node>
const Node& As(const QZExprBase& node) {
  return static_cast<const Node&>(node);
}

// The two children of an And (Or) node; false for a node of another kind.
bool Children(const QZExprBase* expr, int kind, const QZExprBase*& left, const QZExprBase*& right) {
  // A null node fails here, so AndOf and OrOf need no null test of their own. On false, left and
  // right stay uninitialised and must not be read.
  if (expr == nullptr || expr->GetKind() != kind) return false;
  if (kind == QZExprKind::And) {
    left = As<QZAndExpr>(*expr).GetLeft();
    right = As<QZAndExpr>(*expr).GetRight();
  } else {
    left = As<QZOrExpr>(*expr).GetLeft();
    right = As<QZOrExpr>(*expr).GetRight();
  }
  return true;
}

// An atom or bond must satisfy both children of an And, so one child that fixes the value is
// enough. A False from the other does not veto it: element 6 on the left and a negated element 7
// on the right still give True with 6.
template <class T>
const QZTriState& AndOf(const QZExprBase* expr, const QZTriState& (*fn)(const QZExprBase*, T&), T& out) {
  const QZExprBase* left;
  const QZExprBase* right;
  if (!Children(expr, QZExprKind::And, left, right)) return QZTriState::False;
  // Each child works on its own copy, so out changes only when the answer is True. What a child
  // wrote while answering Maybe is dropped.
  T rightValue = out;
  T leftValue = out;
  const QZTriState& r = fn(right, rightValue);
  const QZTriState& l = fn(left, leftValue);
  if (l.IsFalse() && r.IsFalse()) return QZTriState::False;
  if (l.IsTrue() && r.IsTrue() && leftValue != rightValue) return QZTriState::False;
  if (l.IsTrue()) return Fixed(out, leftValue);
  if (r.IsTrue()) return Fixed(out, rightValue);
  return QZTriState::Maybe;
}

// An accepted atom or bond may satisfy just one child of an Or, so a single True proves nothing
// for the whole node. Elements 6 and 6 give True with 6, while 6 and 7 give False.
template <class T>
const QZTriState& OrOf(const QZExprBase* expr, const QZTriState& (*fn)(const QZExprBase*, T&), T& out, bool lenient) {
  const QZExprBase* left;
  const QZExprBase* right;
  if (!Children(expr, QZExprKind::Or, left, right)) return QZTriState::False;
  T leftValue = out;
  T rightValue = out;
  const QZTriState& l = fn(left, leftValue);
  const QZTriState& r = fn(right, rightValue);
  if (l.IsTrue() && r.IsTrue()) return leftValue == rightValue ? Fixed(out, leftValue) : QZTriState::False;
  if (l.IsMaybe() && r.IsMaybe()) return QZTriState::Maybe;
  // In lenient mode the fixed value is passed up as a hint: order 1 beside a ring test gives Maybe
  // with 1, where strict mode gives False. A True beside a False is False in both modes.
  if (lenient && l.IsTrue() && r.IsMaybe()) {
    out = leftValue;
    return QZTriState::Maybe;
  }
  if (lenient && l.IsMaybe() && r.IsTrue()) {
    out = rightValue;
    return QZTriState::Maybe;
  }
  return QZTriState::False;
}

// The sub-pattern of a recursive node; null when it has none.
const QZQMolBase* SubQuery(const QZExprBase& node) {
  const auto* recursive = dynamic_cast<const QZRecursExprBase*>(&node);
  return recursive != nullptr ? recursive->GetQueryMol() : nullptr;
}

bool IsElementNode(const QZExprBase* node) {
  return node != nullptr && (node->GetKind() == QZExprKind::Element || node->GetKind() == QZExprKind::AromElem);
}

bool IsRecursive(const QZExprBase* node) { return node != nullptr && node->GetKind() == QZExprKind::Recurs; }

// The halogens the analysis counts: astatine is left out.
bool IsCountedHalogen(unsigned z) { return QZIsHalogenElement(z) && z != 85; }

}  // namespace

const QZTriState& QZImpliedValueAnd(const QZExprBase* expr, QZImpliedValueFn fn, int& value) {
  return AndOf(expr, fn, value);
}
const QZTriState& QZImpliedFlagAnd(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag) {
  return AndOf(expr, fn, flag);
}
const QZTriState& QZImpliedValueOr(const QZExprBase* expr, QZImpliedValueFn fn, int& value) {
  return OrOf(expr, fn, value, false);
}
const QZTriState& QZImpliedValueOr(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag) {
  return OrOf(expr, fn, flag, false);
}
const QZTriState& QZImpliedValueOrLenient(const QZExprBase* expr, QZImpliedValueFn fn, int& value) {
  return OrOf(expr, fn, value, true);
}
const QZTriState& QZImpliedValueOrLenient(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag) {
  return OrOf(expr, fn, flag, true);
}

// The flag goes straight to the operand without a local copy, so it may change even when the
// answer is not True.
const QZTriState& QZImpliedFlagNot(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag) {
  if (expr == nullptr || expr->GetKind() != QZExprKind::Not) return QZTriState::False;
  return QZTriNot(fn(As<QZNotExpr>(*expr).GetOperand(), flag));
}

// Looks at the node itself and not at children, so the walkers below use it as their leaf test.
// The stored number is passed on unchecked: zero or a negative value also answers True, and
// callers test the range.
const QZTriState& QZExprLeafElement(const QZExprBase* expr, int& atomicNum) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::Element:
      return Fixed(atomicNum, As<QZElementExpr>(*expr).GetAtomicNum());
    case QZExprKind::AromElem:
      return Fixed(atomicNum, As<QZAromElemExpr>(*expr).GetAtomicNum());
    case QZExprKind::RingElem:
      return Fixed(atomicNum, As<QZRingElemExpr>(*expr).GetAtomicNum());
    case QZExprKind::AromRingElem:
      return Fixed(atomicNum, As<QZAromRingElemExpr>(*expr).GetAtomicNum());
    case QZExprKind::ElemMinHCount:
      return Fixed(atomicNum, As<QZElemMinHCountExpr>(*expr).GetAtomicNum());
    case QZExprKind::ElemCharge:
      return Fixed(atomicNum, As<QZElemChargeExpr>(*expr).GetAtomicNum());
    case QZExprKind::ElemMinDegree:
      return Fixed(atomicNum, As<QZElemMinDegreeExpr>(*expr).GetAtomicNum());
    case QZExprKind::AromElemMinDegree:
      return Fixed(atomicNum, As<QZAromElemMinDegreeExpr>(*expr).GetAtomicNum());
    default:
      return QZTriState::False;
  }
}

// Walks the tree with an explicit stack. Bits are only added, so calls with the same vector
// accumulate and the visiting order does not matter. A recursive node reaches the default case and
// names nothing, as its sub-pattern is not entered.
void QZExprNamedElements(const QZExprBase* expr, QZSystem::QZBitVector& named) {
  const auto name = [&named](std::uint32_t z) {
    if (z < named.GetSize()) named.SetBitOn(z);
  };
  std::vector<const QZExprBase*> stack{expr};
  while (!stack.empty()) {
    const QZExprBase* node = stack.back();
    stack.pop_back();
    if (node == nullptr) continue;
    switch (node->GetKind()) {
      case QZExprKind::And:
        stack.push_back(As<QZAndExpr>(*node).GetLeft());
        stack.push_back(As<QZAndExpr>(*node).GetRight());
        break;
      case QZExprKind::Or:
        stack.push_back(As<QZOrExpr>(*node).GetLeft());
        stack.push_back(As<QZOrExpr>(*node).GetRight());
        break;
      case QZExprKind::Not:
        stack.push_back(As<QZNotExpr>(*node).GetOperand());
        break;
      case QZExprKind::AllowedElements: {
        const QZSystem::QZBitVector& allowed = As<QZAllowedElementsExpr>(*node).GetAllowed();
        for (std::uint32_t z = allowed.FirstBit(); z != QZSystem::QZBitVector::kNoBit; z = allowed.NextBit(z)) name(z);
        break;
      }
      default: {
        int z = 0;
        if (QZExprLeafElement(node, z).IsTrue() && z > 0) name(static_cast<std::uint32_t>(z));
      }
    }
  }
}

// Tries the leaf test first, so the switch sees only nodes without an element number of their own.
// An AllowedElements node answers False even when its set holds one element, yet an And with an
// element leaf still gives True.
const QZTriState& QZExprImpliedElement(const QZExprBase* expr, int& atomicNum) {
  if (expr == nullptr) return QZTriState::False;
  if (QZExprLeafElement(expr, atomicNum).IsTrue()) return QZTriState::True;
  switch (expr->GetKind()) {
    case QZExprKind::And:
      return QZImpliedValueAnd(expr, QZExprImpliedElement, atomicNum);
    case QZExprKind::Or:
      return QZImpliedValueOr(expr, QZExprImpliedElement, atomicNum);
    case QZExprKind::Not:
    case QZExprKind::AllowedElements:
      return QZTriState::False;
    default:
      return QZTriState::Maybe;
  }
}

const QZTriState& QZExprImpliedBondOrder(const QZExprBase* expr, int& order) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::BondOrder:
      return Fixed(order, As<QZBondOrderExpr>(*expr).GetOrder());
    case QZExprKind::RingBondOrder:
      return Fixed(order, As<QZRingBondOrderExpr>(*expr).GetOrder());
    case QZExprKind::AromBondOrder:
      return Fixed(order, As<QZAromBondOrderExpr>(*expr).GetOrder());
    case QZExprKind::AromRingBondOrder:
      return Fixed(order, As<QZAromRingBondOrderExpr>(*expr).GetOrder());
    // Writes the order but answers Maybe, which makes it a hint. The hint reaches the caller only
    // when this node is the root, because AndOf and OrOf discard what a Maybe child wrote.
    case QZExprKind::AromOrBondOrder:
      order = As<QZAromOrBondOrderExpr>(*expr).GetOrder();
      return QZTriState::Maybe;
    case QZExprKind::And:
      return QZImpliedValueAnd(expr, QZExprImpliedBondOrder, order);
    case QZExprKind::Or:
      return QZImpliedValueOrLenient(expr, QZExprImpliedBondOrder, order);
    case QZExprKind::Not:
    case QZExprKind::Const:
      return QZTriState::False;
    default:
      return QZTriState::Maybe;
  }
}

// Serves atom and bond expressions alike. The answer tells whether the flag is known, not whether
// it is set: an aliphatic carbon node gives True with aromatic false.
const QZTriState& QZExprImpliedAromaticity(const QZExprBase* expr, bool& aromatic) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::AromElem:
      return Fixed(aromatic, As<QZAromElemExpr>(*expr).IsAromatic());
    case QZExprKind::Aromatic:
      return Fixed(aromatic, As<QZAromaticExpr>(*expr).IsAromatic());
    case QZExprKind::AromRingElem:
      return Fixed(aromatic, As<QZAromRingElemExpr>(*expr).IsAromatic());
    case QZExprKind::AromElemMinDegree:
      return Fixed(aromatic, As<QZAromElemMinDegreeExpr>(*expr).IsAromatic());
    case QZExprKind::AromBondOrder:
      return Fixed(aromatic, As<QZAromBondOrderExpr>(*expr).IsAromatic());
    case QZExprKind::AromRingBondOrder:
      return Fixed(aromatic, As<QZAromRingBondOrderExpr>(*expr).IsAromatic());
    case QZExprKind::AromOrBondOrder:
      aromatic = As<QZAromOrBondOrderExpr>(*expr).IsAromatic();
      return QZTriState::Maybe;
    case QZExprKind::And:
      return QZImpliedFlagAnd(expr, QZExprImpliedAromaticity, aromatic);
    case QZExprKind::Or:
      return QZImpliedValueOrLenient(expr, QZExprImpliedAromaticity, aromatic);
    case QZExprKind::Not:
      return QZImpliedFlagNot(expr, QZExprImpliedAromaticity, aromatic);
    case QZExprKind::Const:
      return QZTriState::False;
    default:
      return QZTriState::Maybe;
  }
}

// A node without a charge answers Maybe, so element 7 joined by And with charge 1 gives True with
// 1. Or is strict: charge 1 beside a Maybe child gives False and leaves the caller's value alone.
const QZTriState& QZExprImpliedCharge(const QZExprBase* expr, int& charge) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::Charge:
      return Fixed(charge, As<QZChargeExpr>(*expr).GetCharge());
    case QZExprKind::ElemCharge:
      return Fixed(charge, As<QZElemChargeExpr>(*expr).GetCharge());
    case QZExprKind::And:
      return QZImpliedValueAnd(expr, QZExprImpliedCharge, charge);
    case QZExprKind::Or:
      return QZImpliedValueOr(expr, QZExprImpliedCharge, charge);
    case QZExprKind::Not:
      return QZTriState::False;
    default:
      return QZTriState::Maybe;
  }
}

// An HCount node falls to Maybe here, even when it has a lower bound. An Or over minima 1 and 2
// gives False, not 1, since OrOf wants equal values.
const QZTriState& QZExprImpliedMinHCount(const QZExprBase* expr, int& minimum) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::MinHCount:
      return Fixed(minimum, As<QZMinHCountExpr>(*expr).GetMin());
    case QZExprKind::ElemMinHCount:
      return Fixed(minimum, As<QZElemMinHCountExpr>(*expr).GetMin());
    case QZExprKind::And:
      return QZImpliedValueAnd(expr, QZExprImpliedMinHCount, minimum);
    case QZExprKind::Or:
      return QZImpliedValueOrLenient(expr, QZExprImpliedMinHCount, minimum);
    case QZExprKind::Not:
      return QZTriState::False;
    default:
      return QZTriState::Maybe;
  }
}

// The shared combinators carry a single out value, while here bareH travels with the count, so And
// and Or are merged in place. The count is the lower bound as stored: bounds -1 and 3 answer True
// with -1.
const QZTriState& QZExprImpliedHCount(const QZExprBase* expr, int& count, bool* bareH) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::HCount: {
      const auto& node = As<QZHCountExpr>(*expr);
      const bool bare = node.GetMin() == -1 && node.GetMax() == -1;
      count = bare ? 1 : node.GetMin();
      if (bareH != nullptr) *bareH = bare;
      return QZTriState::True;
    }
    case QZExprKind::And: {
      // Both children write into the caller's values, the left one last.
      const QZExprBase* left = As<QZAndExpr>(*expr).GetLeft();
      const QZExprBase* right = As<QZAndExpr>(*expr).GetRight();
      // The counts are not compared: 2 on the left and 3 on the right give True with 2, and
      // swapping the calls would give 3. Unlike in AndOf, a False on either side then wins over a
      // True, though count may already have been overwritten.
      const QZTriState& r = QZExprImpliedHCount(right, count, bareH);
      const QZTriState& l = QZExprImpliedHCount(left, count, bareH);
      if (l.IsFalse() || r.IsFalse()) return QZTriState::False;
      return l.IsTrue() || r.IsTrue() ? QZTriState::True : QZTriState::Maybe;
    }
    case QZExprKind::Or: {
      int leftCount = count;
      int rightCount = count;
      bool leftBare = bareH != nullptr && *bareH;
      bool rightBare = leftBare;
      const QZTriState& l = QZExprImpliedHCount(As<QZOrExpr>(*expr).GetLeft(), leftCount, &leftBare);
      const QZTriState& r = QZExprImpliedHCount(As<QZOrExpr>(*expr).GetRight(), rightCount, &rightBare);
      if (l.IsTrue() && r.IsTrue() && leftCount == rightCount) {
        count = leftCount;
        // A bare H beside a node with bounds 1 and 1 agrees on count 1, but the result is not
        // bare.
        if (bareH != nullptr) *bareH = leftBare && rightBare;
        return QZTriState::True;
      }
      return l.IsMaybe() && r.IsMaybe() ? QZTriState::Maybe : QZTriState::False;
    }
    case QZExprKind::Not:
      return QZTriNot(QZExprImpliedHCount(As<QZNotExpr>(*expr).GetOperand(), count, bareH));
    default:
      return QZTriState::Maybe;
  }
}

// The stored flag may be false, so True with inRing false means outside a ring. A Size node
// answers Maybe, even for sizes -1 and 0, which QZSizeExpr matches by ring membership alone.
const QZTriState& QZExprImpliedRingMembership(const QZExprBase* expr, bool& inRing) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::Ring:
      return Fixed(inRing, As<QZRingExpr>(*expr).IsInRing());
    case QZExprKind::RingElem:
      return Fixed(inRing, As<QZRingElemExpr>(*expr).IsInRing());
    case QZExprKind::AromRingElem:
      return Fixed(inRing, As<QZAromRingElemExpr>(*expr).IsInRing());
    case QZExprKind::RingBondOrder:
      return Fixed(inRing, As<QZRingBondOrderExpr>(*expr).IsInRing());
    case QZExprKind::RingDefaultEdge:
      return Fixed(inRing, As<QZRingDefaultEdgeExpr>(*expr).IsInRing());
    case QZExprKind::AromRingBondOrder:
      return Fixed(inRing, As<QZAromRingBondOrderExpr>(*expr).IsInRing());
    case QZExprKind::And:
      return QZImpliedFlagAnd(expr, QZExprImpliedRingMembership, inRing);
    case QZExprKind::Or:
      return QZImpliedValueOr(expr, QZExprImpliedRingMembership, inRing);
    case QZExprKind::Not:
      return QZImpliedFlagNot(expr, QZExprImpliedRingMembership, inRing);
    default:
      return QZTriState::Maybe;
  }
}

namespace {

// The functions with one value leaf and the strict combinators.
template <class Node, int Kind, int (Node::*Get)() const noexcept>
const QZTriState& SimpleValue(const QZExprBase* expr, int& value, Fn self) {
  // self is the public function that called in, so children pass through it again and get the
  // checks it makes before SimpleValue, as in QZExprImpliedDegree.
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case Kind:
      return Fixed(value, (As<Node>(*expr).*Get)());
    case QZExprKind::And:
      return QZImpliedValueAnd(expr, self, value);
    case QZExprKind::Or:
      return QZImpliedValueOr(expr, self, value);
    case QZExprKind::Not:
      return QZTriState::False;
    default:
      return QZTriState::Maybe;
  }
}

}  // namespace

// The stored size comes back as it is, so -1 for any ring atom and 0 for a chain atom also answer
// True. Callers that want a real ring size must test for 3 or more.
const QZTriState& QZExprImpliedRingSize(const QZExprBase* expr, int& size) {
  return SimpleValue<QZSizeExpr, QZExprKind::Size, &QZSizeExpr::GetSize>(expr, size, QZExprImpliedRingSize);
}

const QZTriState& QZExprImpliedConnectivity(const QZExprBase* expr, int& count) {
  return SimpleValue<QZConnectExpr, QZExprKind::Connect, &QZConnectExpr::GetCount>(expr, count,
                                                                                     QZExprImpliedConnectivity);
}

// The class test has to run before SimpleValue, whose cast to QZDegreeExpr goes by kind alone and
// would be wrong for a QZHvyDegreeExpr.
const QZTriState& QZExprImpliedDegree(const QZExprBase* expr, int& degree) {
  // Heavy degree shares the kind code; only the explicit degree counts here.
  if (expr != nullptr && expr->GetKind() == QZExprKind::Degree && dynamic_cast<const QZDegreeExpr*>(expr) == nullptr)
    return QZTriState::False;
  return SimpleValue<QZDegreeExpr, QZExprKind::Degree, &QZDegreeExpr::GetCount>(expr, degree, QZExprImpliedDegree);
}

// False means not proven, not that an outside element is accepted. Or needs True from both sides:
// with 6 and 7 in the set, 6 or 7 gives True and 6 or 8 gives False.
const QZTriState& QZExprElementsWithin(const QZExprBase* expr, const QZSystem::QZBitVector& elements,
                                       bool lookIntoRecursive) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::And: {
      const QZExprBase* left = As<QZAndExpr>(*expr).GetLeft();
      const QZExprBase* right = As<QZAndExpr>(*expr).GetRight();
      const QZTriState& l = QZExprElementsWithin(left, elements, lookIntoRecursive);
      const QZTriState& r = QZExprElementsWithin(right, elements, lookIntoRecursive);
      // Must precede the False test: a recursive node answers False when it is not looked into,
      // yet the element on the left already limits the atom. The shortcut covers this order of
      // children alone.
      if (IsElementNode(left) && l.IsTrue() && IsRecursive(right)) return QZTriState::True;
      // Element 6 with a negated ring test gives True for a set holding 6, as the ring test is
      // Maybe. Element 6 with a negated element 7 gives False.
      if (l.IsFalse() || r.IsFalse()) return QZTriState::False;
      return l.IsTrue() || r.IsTrue() ? QZTriState::True : QZTriState::Maybe;
    }
    case QZExprKind::Or: {
      const QZTriState& l = QZExprElementsWithin(As<QZOrExpr>(*expr).GetLeft(), elements, lookIntoRecursive);
      if (!l.IsTrue()) return QZTriState::False;
      return QZTriOf(QZExprElementsWithin(As<QZOrExpr>(*expr).GetRight(), elements, lookIntoRecursive).IsTrue());
    }
    case QZExprKind::Not:
      // Negating a test on elements can let in elements outside the set, so it gives False
      // whichever way the operand answered. A negated test that says nothing of elements stays
      // Maybe and lets an And partner decide.
      return QZExprElementsWithin(As<QZNotExpr>(*expr).GetOperand(), elements, lookIntoRecursive).IsMaybe()
                 ? QZTriState::Maybe
                 : QZTriState::False;
    case QZExprKind::Const:
      return QZTriState::False;
    case QZExprKind::Recurs: {
      const QZQMolBase* sub = SubQuery(*expr);
      if (!lookIntoRecursive || sub == nullptr) return QZTriState::False;
      const std::unique_ptr<QZQAtomIter> atoms(sub->GetQAtoms());
      for (; atoms->IsValid(); atoms->Next())
        if (QZExprElementsWithin(atoms->Target()->GetExpr(), elements, true).IsTrue()) return QZTriState::True;
      return QZTriState::False;
    }
    case QZExprKind::AllowedElements: {
      const QZSystem::QZBitVector& allowed = As<QZAllowedElementsExpr>(*expr).GetAllowed();
      // Without this test an empty set would pass the loop below unchecked and come out True.
      if (allowed.CountBits() == 0) return QZTriState::False;
      for (std::uint32_t z = allowed.FirstBit(); z != QZSystem::QZBitVector::kNoBit; z = allowed.NextBit(z))
        if (!elements.IsBitOn(z)) return QZTriState::False;
      return QZTriState::True;
    }
    default: {
      int z = 0;
      // Number 0 is treated as naming no element and gives Maybe. A negative number gives False,
      // and z > 0 keeps it from the unsigned cast.
      if (QZExprLeafElement(expr, z).IsTrue() && z != 0)
        return QZTriOf(z > 0 && elements.IsBitOn(static_cast<std::uint64_t>(z)));
      return QZTriState::Maybe;
    }
  }
}

const QZTriState& QZExprElementsWithinWrap(const QZExprBase* expr, const QZSystem::QZBitVector& elements,
                                           bool lookIntoRecursive) {
  return QZExprElementsWithin(expr, elements, lookIntoRecursive);
}

// Follows the And rules of QZExprElementsWithin, but looks into recursive nodes unconditionally
// and answers False for a negation even over a Maybe operand.
const QZTriState& QZExprImpliesHalogen(const QZExprBase* expr) {
  if (expr == nullptr) return QZTriState::False;
  switch (expr->GetKind()) {
    case QZExprKind::And: {
      const QZExprBase* left = As<QZAndExpr>(*expr).GetLeft();
      const QZExprBase* right = As<QZAndExpr>(*expr).GetRight();
      const QZTriState& l = QZExprImpliesHalogen(left);
      const QZTriState& r = QZExprImpliesHalogen(right);
      if (IsElementNode(left) && l.IsTrue() && IsRecursive(right)) return QZTriState::True;
      if (l.IsFalse() || r.IsFalse()) return QZTriState::False;
      return l.IsTrue() || r.IsTrue() ? QZTriState::True : QZTriState::Maybe;
    }
    case QZExprKind::Halogen:
      return QZTriState::True;
    case QZExprKind::Or:
      return QZTriOf(QZExprImpliesHalogen(As<QZOrExpr>(*expr).GetLeft()).IsTrue() &&
                     QZExprImpliesHalogen(As<QZOrExpr>(*expr).GetRight()).IsTrue());
    case QZExprKind::Not:
    case QZExprKind::Const:
      return QZTriState::False;
    case QZExprKind::Recurs: {
      const QZQMolBase* sub = SubQuery(*expr);
      // QZQueryAnyAtom calls back into this function for the sub-pattern's atoms, so nested
      // recursive nodes are followed too.
      return sub != nullptr ? QZQueryAnyAtom(*sub, QZExprImpliesHalogen) : QZTriState::False;
    }
    case QZExprKind::AllowedElements: {
      const QZSystem::QZBitVector& allowed = As<QZAllowedElementsExpr>(*expr).GetAllowed();
      if (allowed.CountBits() == 0) return QZTriState::False;
      for (std::uint32_t z = allowed.FirstBit(); z != QZSystem::QZBitVector::kNoBit; z = allowed.NextBit(z))
        if (!IsCountedHalogen(z)) return QZTriState::False;
      return QZTriState::True;
    }
    default: {
      int z = 0;
      // An element leaf settles the matter either way: 17 gives True, 6 and 0 give False. Number 0
      // is not Maybe here, unlike in QZExprElementsWithin.
      if (QZExprLeafElement(expr, z).IsTrue()) return QZTriOf(z > 0 && IsCountedHalogen(static_cast<unsigned>(z)));
      return QZTriState::Maybe;
    }
  }
}

bool QZExprIsDefaultBond(const QZExprBase* expr) {
  return expr != nullptr &&
         (expr->GetKind() == QZExprKind::DefaultEdge || expr->GetKind() == QZExprKind::RingDefaultEdge);
}

// Stops at the first True, and a Maybe counts like False. Atoms without an expression are skipped
// before fn is called, and a query without atoms gives False. The iterator is owned here, so
// unique_ptr frees it on the early return too.
const QZTriState& QZQueryAnyAtom(const QZQMolBase& query, QZExprPropertyFn fn) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (const QZExprBase* expr = atoms->Target()->GetExpr(); expr != nullptr && fn(expr).IsTrue())
      return QZTriState::True;
  return QZTriState::False;
}

}  // namespace QZChem
