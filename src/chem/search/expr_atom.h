#pragma once
// Leaf expressions that test an atom; each answers False on every bond.
//
// Constructors take the node's fields in their stored order. Counts compare with the
// atom operations: total hydrogen count GetTotalHCount (implicit plus explicit hydrogen
// neighbours), degree GetDegree (live bonds plus implicit hydrogens), explicit degree
// GetExplicitDegree (live bonds), heavy degree GetHvyDegree, valence GetValence. A
// negative value never equals a count.

#include <cstdint>

#include "chem/model/atom.h"
#include "chem/model/elements.h"
#include "chem/search/expr_leaf.h"
#include "system/bit_vector.h"

namespace QZChem {

namespace ExprDetail {

// An unsigned property equal to a stored signed value.
constexpr bool Equals(unsigned value, std::int32_t field) noexcept {
  return field >= 0 && value == static_cast<unsigned>(field);
}
// An unsigned property at least a stored signed minimum.
constexpr bool AtLeast(unsigned value, std::int32_t minimum) noexcept {
  return minimum <= 0 || value >= static_cast<unsigned>(minimum);
}

}  // namespace ExprDetail

// Atomic number ("#6", "C" without aromaticity).
class QZElementExpr final : public QZAtomExprT<QZElementExpr, QZExprKind::Element> {
 public:
  explicit QZElementExpr(std::int32_t atomicNum) noexcept : atomicNum_(atomicNum) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_); }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }

 private:
  std::int32_t atomicNum_;
};

// Atomic number and aromatic flag ("C" aliphatic carbon, "c" aromatic carbon).
class QZAromElemExpr final : public QZAtomExprT<QZAromElemExpr, QZExprKind::AromElem> {
 public:
  QZAromElemExpr(bool aromatic, std::int32_t atomicNum) noexcept : aromatic_(aromatic), atomicNum_(atomicNum) {}
  bool Matches(const QZAtomBase& atom) const {
    return ExprDetail::Equals(atom.GetAtomicNum(), atomicNum_) && atom.IsAromatic() == aromatic_;
  }
  bool IsAromatic() const noexcept { return aromatic_; }
  std::int32_t GetAtomicNum() const noexcept { return atomicNum_; }

 private:
  bool aromatic_;
  std::int32_t atomicNum_;
};

// Isotope: a value m of 0 or more wants exactly m (0: no isotope set); a negative value
// -m accepts isotope m and atoms without isotope.
class QZMassExpr final : public QZAtomExprT<QZMassExpr, QZExprKind::Mass> {
 public:
  explicit QZMassExpr(std::int32_t isotope) noexcept : isotope_(isotope) {}
  bool Matches(const QZAtomBase& atom) const {
    const unsigned isotope = atom.GetIsotope();
    if (isotope_ >= 0) return isotope == static_cast<unsigned>(isotope_);
    return isotope == 0 || isotope == 0u - static_cast<unsigned>(isotope_);
  }
  std::int32_t GetIsotope() const noexcept { return isotope_; }

 private:
  std::int32_t isotope_;
};

// Total hydrogen count within [minimum, maximum]; a negative bound is open. Both
// bounds negative is the bare "H" of SMARTS: exactly one hydrogen.
class QZHCountExpr final : public QZAtomExprT<QZHCountExpr, QZExprKind::HCount> {
 public:
  QZHCountExpr(std::int32_t minimum, std::int32_t maximum) noexcept : min_(minimum), max_(maximum) {}
  bool Matches(const QZAtomBase& atom) const {
    const unsigned h = atom.GetTotalHCount();
    if (min_ < 0 && max_ < 0) return h == 1;
    return (min_ < 0 || h >= static_cast<unsigned>(min_)) && (max_ < 0 || h <= static_cast<unsigned>(max_));
  }
  std::int32_t GetMin() const noexcept { return min_; }
  std::int32_t GetMax() const noexcept { return max_; }

 private:
  std::int32_t min_;
  std::int32_t max_;
};

// Total hydrogen count at least the minimum.
class QZMinHCountExpr final : public QZAtomExprT<QZMinHCountExpr, QZExprKind::MinHCount> {
 public:
  explicit QZMinHCountExpr(std::int32_t minimum) noexcept : min_(minimum) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::AtLeast(atom.GetTotalHCount(), min_); }
  std::int32_t GetMin() const noexcept { return min_; }

 private:
  std::int32_t min_;
};

// Formal charge.
class QZChargeExpr final : public QZAtomExprT<QZChargeExpr, QZExprKind::Charge> {
 public:
  explicit QZChargeExpr(std::int32_t charge) noexcept : charge_(charge) {}
  bool Matches(const QZAtomBase& atom) const { return atom.GetFormalCharge() == charge_; }
  std::int32_t GetCharge() const noexcept { return charge_; }

 private:
  std::int32_t charge_;
};

// Degree with implicit hydrogens ("X").
class QZConnectExpr final : public QZAtomExprT<QZConnectExpr, QZExprKind::Connect> {
 public:
  explicit QZConnectExpr(std::int32_t count) noexcept : count_(count) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::Equals(atom.GetDegree(), count_); }
  std::int32_t GetCount() const noexcept { return count_; }

 private:
  std::int32_t count_;
};

// Explicit degree, the number of live bonds ("D").
class QZDegreeExpr final : public QZAtomExprT<QZDegreeExpr, QZExprKind::Degree> {
 public:
  explicit QZDegreeExpr(std::int32_t count) noexcept : count_(count) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::Equals(atom.GetExplicitDegree(), count_); }
  std::int32_t GetCount() const noexcept { return count_; }

 private:
  std::int32_t count_;
};

// Heavy degree, the neighbours that are not hydrogen. Shares kind 13 with QZDegreeExpr:
// code that needs to tell them apart tests the class.
class QZHvyDegreeExpr final : public QZAtomExprT<QZHvyDegreeExpr, QZExprKind::HvyDegree> {
 public:
  explicit QZHvyDegreeExpr(std::int32_t count) noexcept : count_(count) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::Equals(atom.GetHvyDegree(), count_); }
  std::int32_t GetCount() const noexcept { return count_; }

 private:
  std::int32_t count_;
};

// Explicit degree at least the minimum.
class QZMinDegreeExpr final : public QZAtomExprT<QZMinDegreeExpr, QZExprKind::MinDegree> {
 public:
  explicit QZMinDegreeExpr(std::int32_t minimum) noexcept : min_(minimum) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::AtLeast(atom.GetExplicitDegree(), min_); }
  std::int32_t GetMin() const noexcept { return min_; }

 private:
  std::int32_t min_;
};

// Implicit hydrogen count ("h").
class QZImplicitExpr final : public QZAtomExprT<QZImplicitExpr, QZExprKind::Implicit> {
 public:
  explicit QZImplicitExpr(std::int32_t count) noexcept : count_(count) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::Equals(atom.GetImplicitHCount(), count_); }
  std::int32_t GetCount() const noexcept { return count_; }

 private:
  std::int32_t count_;
};

// Ring size ("r"): -1 any ring atom, 0 a chain atom, 1 and 2 nothing; from 3 on, with
// the smallest-ring flag the atom's smallest ring has that size, without it some ring
// of that size passes through the atom. Reads the stored ring flags.
class QZSizeExpr final : public QZAtomExprT<QZSizeExpr, QZExprKind::Size> {
 public:
  QZSizeExpr(std::int32_t size, bool smallestRing) noexcept : size_(size), smallest_(smallestRing) {}
  bool Matches(const QZAtomBase& atom) const;
  std::int32_t GetSize() const noexcept { return size_; }
  bool IsSmallestRing() const noexcept { return smallest_; }
  // Screens clear the flag on their patterns.
  void SetSmallestRing(bool smallestRing) noexcept { smallest_ = smallestRing; }

 private:
  std::int32_t size_;
  bool smallest_;
};

// Number of ring bonds ("x"); 0 means a chain atom.
class QZRingBondCountExpr final : public QZAtomExprT<QZRingBondCountExpr, QZExprKind::RingBondCount> {
 public:
  explicit QZRingBondCountExpr(std::int32_t count) noexcept : count_(count) {}
  bool Matches(const QZAtomBase& atom) const;
  std::int32_t GetCount() const noexcept { return count_; }

 private:
  std::int32_t count_;
};

// Valence: implicit hydrogens plus the sum of bond orders ("v").
class QZValenceExpr final : public QZAtomExprT<QZValenceExpr, QZExprKind::Valence> {
 public:
  explicit QZValenceExpr(std::int32_t valence) noexcept : valence_(valence) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::Equals(atom.GetValence(), valence_); }
  std::int32_t GetValence() const noexcept { return valence_; }

 private:
  std::int32_t valence_;
};

// Stored hybridisation: 1 sp, 2 sp2, 3 sp3, 4 sp3d, 5 sp3d2.
class QZHybExpr final : public QZAtomExprT<QZHybExpr, QZExprKind::Hyb> {
 public:
  explicit QZHybExpr(std::int32_t hyb) noexcept : hyb_(hyb) {}
  bool Matches(const QZAtomBase& atom) const { return ExprDetail::Equals(atom.GetHyb(), hyb_); }
  std::int32_t GetHyb() const noexcept { return hyb_; }

 private:
  std::int32_t hyb_;
};

// Any metal (QZIsMetalElement).
class QZMetalExpr final : public QZAtomExprT<QZMetalExpr, QZExprKind::Metal> {
 public:
  bool Matches(const QZAtomBase& atom) const { return QZIsMetalElement(atom.GetAtomicNum()); }
};

// Any halogen (QZIsHalogenElement).
class QZHalogenExpr final : public QZAtomExprT<QZHalogenExpr, QZExprKind::Halogen> {
 public:
  bool Matches(const QZAtomBase& atom) const { return QZIsHalogenElement(atom.GetAtomicNum()); }
};

// Symmetry class of an atom. Asking it about a bond is a caller's mistake: it warns
// "QZSymClassExpr::IsEquivalent(const QZBondBase*) called" and answers False.
class QZSymClassExpr final : public QZLeafExprT<QZSymClassExpr, QZExprKind::SymClass> {
 public:
  explicit QZSymClassExpr(std::int32_t symmetryClass) noexcept : class_(symmetryClass) {}
  const QZTriState& IsEquivalent(const QZBondBase* bond) const override;
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const override {
    return QZTriOf(ExprDetail::Equals(atom->GetSymmetryClass(), class_));
  }
  std::int32_t GetSymmetryClass() const noexcept { return class_; }

 private:
  std::int32_t class_;
};

// Atomic number in a set (bit Z set); a number beyond the set's size is outside.
class QZAllowedElementsExpr final : public QZAtomExprT<QZAllowedElementsExpr, QZExprKind::AllowedElements> {
 public:
  explicit QZAllowedElementsExpr(const QZSystem::QZBitVector& allowed) : allowed_(allowed) {}
  bool Matches(const QZAtomBase& atom) const { return allowed_.IsBitOn(atom.GetAtomicNum()); }
  const QZSystem::QZBitVector& GetAllowed() const noexcept { return allowed_; }

 private:
  QZSystem::QZBitVector allowed_;
};

}  // namespace QZChem
