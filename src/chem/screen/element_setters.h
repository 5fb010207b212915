#pragma once
// Screen setters that count atoms by charge and by element: charged atoms, atoms of one
// charge (optionally of one element), atoms of one element (all, aromatic, not aromatic,
// in a ring), atoms of an element set, and halogens. The query twins read queries and
// split recursive SMARTS as screen_setter.h says.

#include <cstdint>
#include <utility>
#include <vector>

#include "chem/screen/screen_setter.h"
#include "chem/search/expr_analysis.h"
#include "system/bit_vector.h"

namespace QZChem {

// Atoms of the formal charge and, unless it is 0, of the element.
std::uint32_t QZScreenCountChargeAtoms(const QZMolBase& mol, int charge, int element);
std::uint32_t QZScreenCountElement(const QZMolBase& mol, int element);
std::uint32_t QZScreenCountAromaticElement(const QZMolBase& mol, int element);
std::uint32_t QZScreenCountAliphaticElement(const QZMolBase& mol, int element);
std::uint32_t QZScreenCountRingElement(const QZMolBase& mol, int element);

// Query atoms fixed to a charge other than 0.
std::uint32_t QZScreenQueryCountChargedAtoms(const QZQMolBase& query);
// Query atoms fixed to the charge and, unless it is 0, to the element.
std::uint32_t QZScreenQueryCountChargeAtoms(const QZQMolBase& query, int charge, int element);
std::uint32_t QZScreenQueryCountElement(const QZQMolBase& query, int element);
// Query atoms that allow only elements of the set.
std::uint32_t QZScreenQueryCountElementSet(const QZQMolBase& query, const QZSystem::QZBitVector& elements);
// Query atoms fixed to the element and to the aromatic flag.
std::uint32_t QZScreenQueryCountElementAromaticity(const QZQMolBase& query, int element, bool aromatic);
std::uint32_t QZScreenQueryCountAromaticElement(const QZQMolBase& query, int element);
std::uint32_t QZScreenQueryCountAliphaticElement(const QZQMolBase& query, int element);
// Query atoms fixed to the element that are ring atoms of the prepared query; only the OR
// split applies.
std::uint32_t QZScreenQueryCountRingElement(const QZQMolBase& query, int element);
// Query atoms whose expressions the test answers True for. An atom that is itself one
// recursive SMARTS answers at once the count of its sub-query: the atoms before it are
// dropped and those after it not looked at.
std::uint32_t QZScreenQueryCountAtomsWhere(const QZQMolBase& query, QZExprPropertyFn test);

class QZScreenAnyChargeSetter final : public QZScreenSetterBase {
 public:
  explicit QZScreenAnyChargeSetter(std::vector<QZScreenFeatureBit> bits) : QZScreenSetterBase(std::move(bits)) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;
};

// Atoms of a formal charge and, unless it is 0, of an element.
class QZScreenChargeSetter final : public QZScreenSetterBase {
 public:
  QZScreenChargeSetter(int charge, int element, std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), charge_(charge), element_(element) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;

 private:
  int charge_;
  int element_;
};

// A setter over the atoms of one element whose two counts are the functions above.
template <std::uint32_t (*CountMol)(const QZMolBase&, int), std::uint32_t (*CountQuery)(const QZQMolBase&, int)>
class QZScreenOneElementSetter final : public QZScreenSetterBase {
 public:
  QZScreenOneElementSetter(int element, std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), element_(element) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override { return CountMol(mol, element_); }
  std::uint32_t CountInQuery(const QZQMolBase& query) const override { return CountQuery(query, element_); }

 private:
  int element_;
};

// The atoms of one element: all, the aromatic ones, the others, the ring ones.
using QZScreenElementSetter = QZScreenOneElementSetter<&QZScreenCountElement, &QZScreenQueryCountElement>;
using QZScreenAromaticElementSetter =
    QZScreenOneElementSetter<&QZScreenCountAromaticElement, &QZScreenQueryCountAromaticElement>;
using QZScreenAliphaticElementSetter =
    QZScreenOneElementSetter<&QZScreenCountAliphaticElement, &QZScreenQueryCountAliphaticElement>;
using QZScreenRingElementSetter = QZScreenOneElementSetter<&QZScreenCountRingElement, &QZScreenQueryCountRingElement>;

// Atoms of an element set.
class QZScreenElementSetSetter final : public QZScreenSetterBase {
 public:
  QZScreenElementSetSetter(QZSystem::QZBitVector elements, std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), elements_(std::move(elements)) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;

 private:
  QZSystem::QZBitVector elements_;
};

// Halogen atoms; on a query, atoms that allow only halogens (QZScreenQueryCountAtomsWhere).
class QZScreenHalideSetter final : public QZScreenSetterBase {
 public:
  explicit QZScreenHalideSetter(std::vector<QZScreenFeatureBit> bits) : QZScreenSetterBase(std::move(bits)) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;
};

}  // namespace QZChem
