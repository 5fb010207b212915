#pragma once
// Screen setters: one countable feature turned into screen bits, counted twice over, in a
// molecule (how many there are) and in a query molecule (how many every molecule the
// query matches is sure to have). A query count takes only what the query's expressions
// fix (their analyses answer True), so it never exceeds the count of a molecule that the
// query matches; a query bit the molecule lacks would drop the molecule from the hits.
//
// Query counts follow the recursive split rule: a one-atom query that is an OR of
// recursive SMARTS counts the smallest of its sub-queries' counts, an AND of them the
// largest; each feature says which splits it takes. Counts and comparisons are unsigned.
//
// Molecules and queries reach the counts prepared: molecules by QZScreenSuppressHydrogens
// and QZScreenPerceiveMolecule (screen_prepare.h), queries with their ring flags perceived
// and the elements and bond orders they fix copied onto their atoms and bonds.
//
// This header holds the base and the bond features; element_setters.h the atom features.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chem/screen/bit_layout.h"
#include "system/bit_vector.h"

namespace QZChem {

class QZBondBase;
class QZMolBase;
class QZQAtomBase;
class QZQBondBase;
class QZQMolBase;
class QZSubSearchScreen;

class QZScreenSetterBase {
 public:
  explicit QZScreenSetterBase(std::vector<QZScreenFeatureBit> bits) : bits_(std::move(bits)) {}
  QZScreenSetterBase(const QZScreenSetterBase&) = delete;
  QZScreenSetterBase& operator=(const QZScreenSetterBase&) = delete;
  virtual ~QZScreenSetterBase() = default;

  virtual std::uint32_t CountInMolecule(const QZMolBase& mol) const = 0;
  virtual std::uint32_t CountInQuery(const QZQMolBase& query) const = 0;

  // Sets every record's bit whose minimum the count reaches; returns the count.
  std::uint32_t ApplyToMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const;
  std::uint32_t ApplyToQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const;

  const std::vector<QZScreenFeatureBit>& GetBits() const noexcept { return bits_; }

 private:
  std::uint32_t Apply(QZSubSearchScreen& screen, std::uint32_t count) const;

  std::vector<QZScreenFeatureBit> bits_;
};

// Owned setters, run in order.
using QZScreenSetters = std::vector<std::unique_ptr<QZScreenSetterBase>>;

// Whether the bond joins the elements: both 0 is any bond; one of them 0 asks for the
// other at either end; both set asks for the pair in either order. A bond with a missing
// end joins nothing.
bool QZBondConnectsElements(const QZBondBase& bond, int elementA, int elementB);
// The same on a query bond with the elements its end atoms' expressions fix; false when
// an end is not a query atom or neither end fixes its element (unless both asked are 0).
bool QZQueryBondConnectsElements(const QZQBondBase& bond, int elementA, int elementB);
// The query atom's bonds whose expressions fix the order.
std::uint32_t QZQueryAtomCountBondsOfOrder(const QZQAtomBase& atom, int order);

// Bonds of order 3.
std::uint32_t QZScreenCountTripleBonds(const QZMolBase& mol);
std::uint32_t QZScreenQueryCountTripleBonds(const QZQMolBase& query);
// Bonds not aromatic (outside rings) of the order (0: any) between the elements (0: any);
// on a query, bonds fixed so.
std::uint32_t QZScreenCountAliphaticBonds(const QZMolBase& mol, int order, int elementA, int elementB);
std::uint32_t QZScreenCountChainBonds(const QZMolBase& mol, int order, int elementA, int elementB);
std::uint32_t QZScreenQueryCountAliphaticBonds(const QZQMolBase& query, int order, int elementA, int elementB);
std::uint32_t QZScreenQueryCountChainBonds(const QZQMolBase& query, int order, int elementA, int elementB);
// Atoms of the element (of the set) with at least `minimum` bonds of the order.
std::uint32_t QZScreenCountElementBondOrderAtoms(const QZMolBase& mol, int element, int order, int minimum);
std::uint32_t QZScreenQueryCountElementBondOrderAtoms(const QZQMolBase& query, int element, int order, int minimum);
std::uint32_t QZScreenCountElementSetBondOrderAtoms(const QZMolBase& mol, const QZSystem::QZBitVector& elements,
                                                    int order, int minimum);
std::uint32_t QZScreenQueryCountElementSetBondOrderAtoms(const QZQMolBase& query,
                                                         const QZSystem::QZBitVector& elements, int order,
                                                         int minimum);
// Atoms of the element with at least `minimum` hydrogens (a fixed minimum on the query
// side) and at least one bond of the order.
std::uint32_t QZScreenCountElementHBondOrderAtoms(const QZMolBase& mol, int element, int order, int minimumH);
std::uint32_t QZScreenQueryCountElementHBondOrderAtoms(const QZQMolBase& query, int element, int order,
                                                       int minimumH);

class QZScreenTripleBondSetter final : public QZScreenSetterBase {
 public:
  explicit QZScreenTripleBondSetter(std::vector<QZScreenFeatureBit> bits) : QZScreenSetterBase(std::move(bits)) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;
};

// A setter over the bonds of an order (0: any) between two elements (0: any) whose two
// counts are the functions above.
template <std::uint32_t (*CountMol)(const QZMolBase&, int, int, int),
          std::uint32_t (*CountQuery)(const QZQMolBase&, int, int, int)>
class QZScreenBondSetter final : public QZScreenSetterBase {
 public:
  QZScreenBondSetter(int order, int elementA, int elementB, std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), order_(order), elementA_(elementA), elementB_(elementB) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override {
    return CountMol(mol, order_, elementA_, elementB_);
  }
  std::uint32_t CountInQuery(const QZQMolBase& query) const override {
    return CountQuery(query, order_, elementA_, elementB_);
  }

 private:
  int order_;
  int elementA_;
  int elementB_;
};

// Non-aromatic bonds, and bonds outside rings.
using QZScreenAliphaticBondSetter = QZScreenBondSetter<&QZScreenCountAliphaticBonds, &QZScreenQueryCountAliphaticBonds>;
using QZScreenChainBondSetter = QZScreenBondSetter<&QZScreenCountChainBonds, &QZScreenQueryCountChainBonds>;

// Atoms of an element with at least a number of bonds of an order.
class QZScreenBondOrderElementSetter final : public QZScreenSetterBase {
 public:
  QZScreenBondOrderElementSetter(int element, int order, int minimum, std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), element_(element), order_(order), minimum_(minimum) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;

 private:
  int element_;
  int order_;
  int minimum_;
};

// Atoms of an element set with at least a number of bonds of an order.
class QZScreenBondOrderElementSetSetter final : public QZScreenSetterBase {
 public:
  QZScreenBondOrderElementSetSetter(QZSystem::QZBitVector elements, int order, int minimum,
                                    std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), elements_(std::move(elements)), order_(order), minimum_(minimum) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;

 private:
  QZSystem::QZBitVector elements_;
  int order_;
  int minimum_;
};

}  // namespace QZChem
