#pragma once
// Fused leaves: one node for an And of two or three simple tests, made by query
// strengthening so that a common pair costs one test. Each answers what that And would
// answer, except QZRingDefaultEdgeExpr, which takes every aromatic bond whatever its
// ring flag. Kinds 40 to 45 test atoms, 50 to 54 bonds.

#include <cstdint>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/search/expr_atom.h"
#include "chem/search/expr_leaf.h"

namespace QZChem {

// Element and ring flag.
class QZRingElemExpr final : public QZAtomExprT<QZRingElemExpr, QZExprKind::RingElem> {
 public:
  QZRingElemExpr(std::int32_t atomicNum, bool inRing) noexcept : atomicNum_(atomicNum), inRing_(inRing) {}
  bool Matches(const QZAtomBase& atom) const {
    return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_) && atom.IsInRing() == inRing_;
  }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }
  bool IsInRing() const noexcept { return inRing_; }

 private:
  std::int32_t atomicNum_;
  bool inRing_;
};

// Element, aromatic flag and ring flag.
class QZAromRingElemExpr final : public QZAtomExprT<QZAromRingElemExpr, QZExprKind::AromRingElem> {
 public:
  QZAromRingElemExpr(std::int32_t atomicNum, bool aromatic, bool inRing) noexcept
      : atomicNum_(atomicNum), aromatic_(aromatic), inRing_(inRing) {}
  bool Matches(const QZAtomBase& atom) const {
    return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_) && atom.IsAromatic() == aromatic_ &&
           atom.IsInRing() == inRing_;
  }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }
  bool IsAromatic() const noexcept { return aromatic_; }
  bool IsInRing() const noexcept { return inRing_; }

 private:
  std::int32_t atomicNum_;
  bool aromatic_;
  bool inRing_;
};

// Element and a minimum total hydrogen count.
class QZElemMinHCountExpr final : public QZAtomExprT<QZElemMinHCountExpr, QZExprKind::ElemMinHCount> {
 public:
  QZElemMinHCountExpr(std::int32_t atomicNum, std::int32_t minimum) noexcept : atomicNum_(atomicNum), min_(minimum) {}
  bool Matches(const QZAtomBase& atom) const {
    return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_) && ExprDetail::AtLeast(atom.GetTotalHCount(), min_);
  }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }
  std::int32_t GetMin() const noexcept { return min_; }

 private:
  std::int32_t atomicNum_;
  std::int32_t min_;
};

// Element and formal charge.
class QZElemChargeExpr final : public QZAtomExprT<QZElemChargeExpr, QZExprKind::ElemCharge> {
 public:
  QZElemChargeExpr(std::int32_t atomicNum, std::int32_t charge) noexcept : atomicNum_(atomicNum), charge_(charge) {}
  bool Matches(const QZAtomBase& atom) const {
    return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_) && atom.GetFormalCharge() == charge_;
  }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }
  std::int32_t GetCharge() const noexcept { return charge_; }

 private:
  std::int32_t atomicNum_;
  std::int32_t charge_;
};

// Element and a minimum explicit degree.
class QZElemMinDegreeExpr final : public QZAtomExprT<QZElemMinDegreeExpr, QZExprKind::ElemMinDegree> {
 public:
  QZElemMinDegreeExpr(std::int32_t atomicNum, std::int32_t minimum) noexcept : atomicNum_(atomicNum), min_(minimum) {}
  bool Matches(const QZAtomBase& atom) const {
    return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_) && ExprDetail::AtLeast(atom.GetExplicitDegree(), min_);
  }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }
  std::int32_t GetMin() const noexcept { return min_; }

 private:
  std::int32_t atomicNum_;
  std::int32_t min_;
};

// Element, aromatic flag and a minimum explicit degree.
class QZAromElemMinDegreeExpr final : public QZAtomExprT<QZAromElemMinDegreeExpr, QZExprKind::AromElemMinDegree> {
 public:
  QZAromElemMinDegreeExpr(std::int32_t atomicNum, bool aromatic, std::int32_t minimum) noexcept
      : atomicNum_(atomicNum), aromatic_(aromatic), min_(minimum) {}
  bool Matches(const QZAtomBase& atom) const {
    return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_) && atom.IsAromatic() == aromatic_ &&
           ExprDetail::AtLeast(atom.GetExplicitDegree(), min_);
  }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }
  bool IsAromatic() const noexcept { return aromatic_; }
  std::int32_t GetMin() const noexcept { return min_; }

 private:
  std::int32_t atomicNum_;
  bool aromatic_;
  std::int32_t min_;
};

namespace ExprDetail {
inline bool OrderIs(const QZBondBase& bond, std::int32_t order) {
  return order >= 0 && bond.GetOrder() == static_cast<unsigned>(order);
}
}  // namespace ExprDetail

// Bond order and ring flag.
class QZRingBondOrderExpr final : public QZBondExprT<QZRingBondOrderExpr, QZExprKind::RingBondOrder> {
 public:
  QZRingBondOrderExpr(std::int32_t order, bool inRing) noexcept : order_(order), inRing_(inRing) {}
  bool Matches(const QZBondBase& bond) const { return ExprDetail::OrderIs(bond, order_) && bond.IsInRing() == inRing_; }
  std::int32_t GetOrder() const noexcept { return order_; }
  bool IsInRing() const noexcept { return inRing_; }

 private:
  std::int32_t order_;
  bool inRing_;
};

// Bond order and aromatic flag ("=" is order 2 and not aromatic).
class QZAromBondOrderExpr final : public QZBondExprT<QZAromBondOrderExpr, QZExprKind::AromBondOrder> {
 public:
  QZAromBondOrderExpr(std::int32_t order, bool aromatic) noexcept : order_(order), aromatic_(aromatic) {}
  bool Matches(const QZBondBase& bond) const {
    return ExprDetail::OrderIs(bond, order_) && bond.IsAromatic() == aromatic_;
  }
  std::int32_t GetOrder() const noexcept { return order_; }
  bool IsAromatic() const noexcept { return aromatic_; }

 private:
  std::int32_t order_;
  bool aromatic_;
};

// Bond order, or the aromatic flag: a bond of that order, or one whose aromatic flag
// equals the field. Nothing in the toolkit builds it; stored queries may hold it.
class QZAromOrBondOrderExpr final : public QZBondExprT<QZAromOrBondOrderExpr, QZExprKind::AromOrBondOrder> {
 public:
  QZAromOrBondOrderExpr(std::int32_t order, bool aromatic) noexcept : order_(order), aromatic_(aromatic) {}
  bool Matches(const QZBondBase& bond) const {
    return ExprDetail::OrderIs(bond, order_) || bond.IsAromatic() == aromatic_;
  }
  std::int32_t GetOrder() const noexcept { return order_; }
  bool IsAromatic() const noexcept { return aromatic_; }

 private:
  std::int32_t order_;
  bool aromatic_;
};

// The default bond with a ring flag: any aromatic bond, or a single bond whose ring
// flag equals the field.
class QZRingDefaultEdgeExpr final : public QZBondExprT<QZRingDefaultEdgeExpr, QZExprKind::RingDefaultEdge> {
 public:
  explicit QZRingDefaultEdgeExpr(bool inRing) noexcept : inRing_(inRing) {}
  bool Matches(const QZBondBase& bond) const {
    return bond.IsAromatic() || (bond.GetOrder() == 1 && bond.IsInRing() == inRing_);
  }
  bool IsInRing() const noexcept { return inRing_; }

 private:
  bool inRing_;
};

// Bond order, aromatic flag and ring flag.
class QZAromRingBondOrderExpr final : public QZBondExprT<QZAromRingBondOrderExpr, QZExprKind::AromRingBondOrder> {
 public:
  QZAromRingBondOrderExpr(std::int32_t order, bool aromatic, bool inRing) noexcept
      : order_(order), aromatic_(aromatic), inRing_(inRing) {}
  bool Matches(const QZBondBase& bond) const {
    return ExprDetail::OrderIs(bond, order_) && bond.IsAromatic() == aromatic_ && bond.IsInRing() == inRing_;
  }
  std::int32_t GetOrder() const noexcept { return order_; }
  bool IsAromatic() const noexcept { return aromatic_; }
  bool IsInRing() const noexcept { return inRing_; }

 private:
  std::int32_t order_;
  bool aromatic_;
  bool inRing_;
};

}  // namespace QZChem
