#pragma once
// Leaf expressions that test a bond; each answers False on every atom.

#include <cstdint>

#include "chem/model/bond.h"
#include "chem/search/expr_leaf.h"

namespace QZChem {

// The bond written without a symbol in SMARTS: single or aromatic.
class QZDefaultEdgeExpr final : public QZBondExprT<QZDefaultEdgeExpr, QZExprKind::DefaultEdge> {
 public:
  bool Matches(const QZBondBase& bond) const { return bond.GetOrder() == 1 || bond.IsAromatic(); }
};

// Bond order.
class QZBondOrderExpr final : public QZBondExprT<QZBondOrderExpr, QZExprKind::BondOrder> {
 public:
  explicit QZBondOrderExpr(std::int32_t order) noexcept : order_(order) {}
  bool Matches(const QZBondBase& bond) const {
    return order_ >= 0 && bond.GetOrder() == static_cast<unsigned>(order_);
  }
  std::int32_t GetOrder() const noexcept { return order_; }

 private:
  std::int32_t order_;
};

}  // namespace QZChem
