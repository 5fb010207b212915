#pragma once
// What a reaction product atom changes, recorded by the SMARTS parser for reaction
// queries. For matching they accept every atom (the hydrogen change only checks when
// its base count is known, which the parser never stores: it writes -1).

#include <cstdint>

#include "chem/model/atom.h"
#include "chem/search/expr_leaf.h"

namespace QZChem {

// Hydrogen change: a negative base count accepts every atom; otherwise the total
// hydrogen count must be base plus change.
class QZHCountChangeExpr final : public QZAtomExprT<QZHCountChangeExpr, QZExprKind::HCountChange> {
 public:
  QZHCountChangeExpr(std::int32_t baseCount, std::int32_t change) noexcept : base_(baseCount), change_(change) {}
  bool Matches(const QZAtomBase& atom) const {
    if (base_ < 0) return true;
    return static_cast<std::int64_t>(atom.GetTotalHCount()) == std::int64_t{base_} + change_;
  }
  std::int32_t GetBaseCount() const noexcept { return base_; }
  std::int32_t GetChange() const noexcept { return change_; }

 private:
  std::int32_t base_;
  std::int32_t change_;
};

// Formal charge change; accepts every atom.
class QZFormalChargeChangeExpr final
    : public QZAtomExprT<QZFormalChargeChangeExpr, QZExprKind::FormalChargeChange> {
 public:
  explicit QZFormalChargeChangeExpr(std::int32_t change) noexcept : change_(change) {}
  bool Matches(const QZAtomBase&) const noexcept { return true; }
  std::int32_t GetChange() const noexcept { return change_; }

 private:
  std::int32_t change_;
};

// Parity change: 3 for "@", 2 for "@@"; accepts every atom.
class QZAtomParityChangeExpr final : public QZAtomExprT<QZAtomParityChangeExpr, QZExprKind::AtomParityChange> {
 public:
  explicit QZAtomParityChangeExpr(std::int32_t change) noexcept : change_(change) {}
  bool Matches(const QZAtomBase&) const noexcept { return true; }
  std::int32_t GetChange() const noexcept { return change_; }

 private:
  std::int32_t change_;
};

}  // namespace QZChem
