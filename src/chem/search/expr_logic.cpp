/*
 * Evaluates and copies the And, Or and Not nodes of an expression tree. A test passes the same
 * atom or bond pointer down through each child's IsEquivalent, and the three-state answers are
 * combined on the way back up. Copying recurses in the same way through CreateCopy. Evaluation
 * dereferences the children unchecked, so a tree must be complete before it is matched.
 */
#include "chem/search/expr_logic.h"

namespace QZChem {

namespace {

QZExprBase* CopyOf(const std::unique_ptr<QZExprBase>& child) {
  return child != nullptr ? child->CreateCopy() : nullptr;
}

template <class Element>
const QZTriState& And(const QZExprBase& left, const QZExprBase& right, const Element* element) {
  const QZTriState& first = left.IsEquivalent(element);
  if (first.IsFalse()) return QZTriState::False;
  // First is True or Maybe here; neither settles an And, so the right child has to be asked.
  return QZTriAnd(first, right.IsEquivalent(element));
}

template <class Element>
const QZTriState& Or(const QZExprBase& left, const QZExprBase& right, const Element* element) {
  const QZTriState& first = left.IsEquivalent(element);
  if (first.IsTrue()) return QZTriState::True;
  return QZTriOr(first, right.IsEquivalent(element));
}

}  // namespace

const QZTriState& QZAndExpr::IsEquivalent(const QZBondBase* bond) const { return And(*left_, *right_, bond); }
const QZTriState& QZAndExpr::IsEquivalent(const QZAtomBase* atom) const { return And(*left_, *right_, atom); }

QZAndExpr* QZAndExpr::CreateCopy() const {
  // Held in unique_ptr so that the left copy is freed if copying the right one throws.
  std::unique_ptr<QZExprBase> left(CopyOf(left_));
  std::unique_ptr<QZExprBase> right(CopyOf(right_));
  return new QZAndExpr(std::move(left), std::move(right));
}

const QZTriState& QZOrExpr::IsEquivalent(const QZBondBase* bond) const { return Or(*left_, *right_, bond); }
const QZTriState& QZOrExpr::IsEquivalent(const QZAtomBase* atom) const { return Or(*left_, *right_, atom); }

QZOrExpr* QZOrExpr::CreateCopy() const {
  std::unique_ptr<QZExprBase> left(CopyOf(left_));
  std::unique_ptr<QZExprBase> right(CopyOf(right_));
  return new QZOrExpr(std::move(left), std::move(right));
}

const QZTriState& QZNotExpr::IsEquivalent(const QZBondBase* bond) const {
  return QZTriNot(operand_->IsEquivalent(bond));
}
const QZTriState& QZNotExpr::IsEquivalent(const QZAtomBase* atom) const {
  return QZTriNot(operand_->IsEquivalent(atom));
}

QZNotExpr* QZNotExpr::CreateCopy() const { return new QZNotExpr(CopyOf(operand_)); }

}  // namespace QZChem
