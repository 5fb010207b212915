#pragma once
// The composite expressions And, Or and Not, and the constant expression.
//
// Composites own their children: the constructors adopt the pointers they are given
// and destroying a node destroys its children. A null child is allowed while a tree is
// being built and is copied as null, but evaluation needs both children of And and Or
// and the operand of Not.

#include <memory>

#include "chem/search/expr.h"
#include "chem/search/expr_leaf.h"

namespace QZChem {

// Left first; False from the left child answers False without asking the right one,
// otherwise QZTriAnd of the two answers.
class QZAndExpr final : public QZExprBase {
 public:
  QZAndExpr(QZExprBase* left, QZExprBase* right) noexcept : left_(left), right_(right) {}
  QZAndExpr(std::unique_ptr<QZExprBase> left, std::unique_ptr<QZExprBase> right) noexcept
      : left_(std::move(left)), right_(std::move(right)) {}
  QZAndExpr(const QZAndExpr&) = delete;
  QZAndExpr& operator=(const QZAndExpr&) = delete;

  const QZTriState& IsEquivalent(const QZBondBase* bond) const override;
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const override;
  QZAndExpr* CreateCopy() const override;
  int GetKind() const override { return QZExprKind::And; }

  const QZExprBase* GetLeft() const noexcept { return left_.get(); }
  const QZExprBase* GetRight() const noexcept { return right_.get(); }
  QZExprBase* GetLeft() noexcept { return left_.get(); }
  QZExprBase* GetRight() noexcept { return right_.get(); }
  // Replace a child in place (query strengthening): the old child is deleted and the
  // new one adopted.
  void SetLeft(QZExprBase* child) noexcept { left_.reset(child); }
  void SetRight(QZExprBase* child) noexcept { right_.reset(child); }
  // Detach a child; the caller owns it and the node holds null.
  QZExprBase* ReleaseLeft() noexcept { return left_.release(); }
  QZExprBase* ReleaseRight() noexcept { return right_.release(); }

 private:
  std::unique_ptr<QZExprBase> left_;
  std::unique_ptr<QZExprBase> right_;
};

// Left first; True from the left child answers True without asking the right one,
// otherwise QZTriOr of the two answers.
class QZOrExpr final : public QZExprBase {
 public:
  QZOrExpr(QZExprBase* left, QZExprBase* right) noexcept : left_(left), right_(right) {}
  QZOrExpr(std::unique_ptr<QZExprBase> left, std::unique_ptr<QZExprBase> right) noexcept
      : left_(std::move(left)), right_(std::move(right)) {}
  QZOrExpr(const QZOrExpr&) = delete;
  QZOrExpr& operator=(const QZOrExpr&) = delete;

  const QZTriState& IsEquivalent(const QZBondBase* bond) const override;
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const override;
  QZOrExpr* CreateCopy() const override;
  int GetKind() const override { return QZExprKind::Or; }

  const QZExprBase* GetLeft() const noexcept { return left_.get(); }
  const QZExprBase* GetRight() const noexcept { return right_.get(); }
  QZExprBase* GetLeft() noexcept { return left_.get(); }
  QZExprBase* GetRight() noexcept { return right_.get(); }

 private:
  std::unique_ptr<QZExprBase> left_;
  std::unique_ptr<QZExprBase> right_;
};

// QZTriNot of the operand's answer (so Not of Maybe is Maybe).
class QZNotExpr final : public QZExprBase {
 public:
  explicit QZNotExpr(QZExprBase* operand) noexcept : operand_(operand) {}
  explicit QZNotExpr(std::unique_ptr<QZExprBase> operand) noexcept : operand_(std::move(operand)) {}
  QZNotExpr(const QZNotExpr&) = delete;
  QZNotExpr& operator=(const QZNotExpr&) = delete;

  const QZTriState& IsEquivalent(const QZBondBase* bond) const override;
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const override;
  QZNotExpr* CreateCopy() const override;
  int GetKind() const override { return QZExprKind::Not; }

  const QZExprBase* GetOperand() const noexcept { return operand_.get(); }
  QZExprBase* GetOperand() noexcept { return operand_.get(); }

 private:
  std::unique_ptr<QZExprBase> operand_;
};

// Matches every atom and every bond ("*", "~").
class QZConstExpr final : public QZEitherExprT<QZConstExpr, QZExprKind::Const> {
 public:
  bool Matches(const QZAtomBase&) const noexcept { return true; }
  bool Matches(const QZBondBase&) const noexcept { return true; }
};

}  // namespace QZChem
