#pragma once
// Leaf expressions that test atoms and bonds alike.

#include <cstdint>
#include <string>
#include <utility>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/search/expr_leaf.h"

namespace QZChem {

// Stored aromatic flag ("a", "A", ":").
class QZAromaticExpr final : public QZEitherExprT<QZAromaticExpr, QZExprKind::Aromatic> {
 public:
  explicit QZAromaticExpr(bool aromatic) noexcept : aromatic_(aromatic) {}
  bool Matches(const QZAtomBase& atom) const { return atom.IsAromatic() == aromatic_; }
  bool Matches(const QZBondBase& bond) const { return bond.IsAromatic() == aromatic_; }
  bool IsAromatic() const noexcept { return aromatic_; }

 private:
  bool aromatic_;
};

// Stored in-ring flag ("R", "@").
class QZRingExpr final : public QZEitherExprT<QZRingExpr, QZExprKind::Ring> {
 public:
  explicit QZRingExpr(bool inRing) noexcept : inRing_(inRing) {}
  bool Matches(const QZAtomBase& atom) const { return atom.IsInRing() == inRing_; }
  bool Matches(const QZBondBase& bond) const { return bond.IsInRing() == inRing_; }
  bool IsInRing() const noexcept { return inRing_; }

 private:
  bool inRing_;
};

// A stereo mark; always Maybe, the matcher checks it once the neighbours are mapped.
// Atoms: 3 "@", 2 "@@". Bonds: 1 "\", 2 "/", 5 "\?", 6 "/?" on single bonds; 3 cis,
// 4 trans, 7 cis or unspecified, 8 trans or unspecified on double bonds.
class QZStereoExpr final : public QZLeafExprT<QZStereoExpr, QZExprKind::Stereo> {
 public:
  explicit QZStereoExpr(std::int32_t stereo) noexcept : stereo_(stereo) {}
  const QZTriState& IsEquivalent(const QZBondBase*) const override { return QZTriState::Maybe; }
  const QZTriState& IsEquivalent(const QZAtomBase*) const override { return QZTriState::Maybe; }
  std::int32_t GetStereo() const noexcept { return stereo_; }

 private:
  std::int32_t stereo_;
};

// Integer atom or bond type.
class QZIntTypeExpr final : public QZEitherExprT<QZIntTypeExpr, QZExprKind::IntType> {
 public:
  explicit QZIntTypeExpr(std::int32_t type) noexcept : type_(type) {}
  bool Matches(const QZAtomBase& atom) const { return atom.GetIntType() == type_; }
  bool Matches(const QZBondBase& bond) const { return bond.GetIntType() == type_; }
  std::int32_t GetType() const noexcept { return type_; }

 private:
  std::int32_t type_;
};

// Atom or bond type text, compared exactly.
class QZStringTypeExpr final : public QZEitherExprT<QZStringTypeExpr, QZExprKind::StringType> {
 public:
  explicit QZStringTypeExpr(std::string type) : type_(std::move(type)) {}
  bool Matches(const QZAtomBase& atom) const { return type_ == atom.GetType(); }
  bool Matches(const QZBondBase& bond) const { return type_ == bond.GetType(); }
  const std::string& GetType() const noexcept { return type_; }

 private:
  std::string type_;
};

}  // namespace QZChem
