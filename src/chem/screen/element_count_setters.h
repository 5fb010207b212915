#pragma once
// Screen setters that count atoms of one element (or of an element set) by a number of
// each atom: connections (bonds plus implicit hydrogens), degree (bonds), total hydrogen
// count, minimum hydrogen count and minimum heavy valence (the orders of the bonds to
// atoms other than hydrogen added up). The query twins read queries and split recursive
// SMARTS as screen_setter.h says; the two minimum-hydrogen twins take no split.

#include <cstdint>
#include <utility>
#include <vector>

#include "chem/screen/screen_setter.h"
#include "system/bit_vector.h"

namespace QZChem {

// Atoms of the element whose connections (degree, total hydrogen count) equal n.
std::uint32_t QZScreenCountElementConnections(const QZMolBase& mol, int element, int n);
std::uint32_t QZScreenCountElementDegree(const QZMolBase& mol, int element, int n);
std::uint32_t QZScreenCountElementHCount(const QZMolBase& mol, int element, int n);
// Atoms of the element (ring atoms of it) with at least n hydrogens.
std::uint32_t QZScreenCountElementMinHCount(const QZMolBase& mol, int element, int n);
std::uint32_t QZScreenCountRingElementMinHCount(const QZMolBase& mol, int element, int n);
// Atoms of the element with a heavy valence of at least n.
std::uint32_t QZScreenCountElementMinHvyValence(const QZMolBase& mol, int element, int n);

// Query atoms fixed to the element whose expressions fix the connections (degree,
// hydrogen count) to n. A bare "H" fixes a count of 1.
std::uint32_t QZScreenQueryCountElementConnections(const QZQMolBase& query, int element, int n);
std::uint32_t QZScreenQueryCountElementDegree(const QZQMolBase& query, int element, int n);
std::uint32_t QZScreenQueryCountElementHCount(const QZQMolBase& query, int element, int n);
// Query atoms fixed to the element (ring atoms of the prepared query among them) whose
// expressions fix a minimum hydrogen count of at least n; no split.
std::uint32_t QZScreenQueryCountElementMinHCount(const QZQMolBase& query, int element, int n);
std::uint32_t QZScreenQueryCountRingElementMinHCount(const QZQMolBase& query, int element, int n);
// Query atoms fixed to the element (allowing only elements of the set) whose bond sum is
// at least n: each query bond adds the order its expression fixes, or 1.
std::uint32_t QZScreenQueryCountElementMinHvyValence(const QZQMolBase& query, int element, int n);
std::uint32_t QZScreenQueryCountElementSetMinHvyValence(const QZQMolBase& query,
                                                        const QZSystem::QZBitVector& elements, int n);

// A setter over the atoms of one element with a number (n) whose two counts are the
// functions above.
template <std::uint32_t (*CountMol)(const QZMolBase&, int, int),
          std::uint32_t (*CountQuery)(const QZQMolBase&, int, int)>
class QZScreenElementNumberSetter final : public QZScreenSetterBase {
 public:
  QZScreenElementNumberSetter(int element, int n, std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), element_(element), n_(n) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override { return CountMol(mol, element_, n_); }
  std::uint32_t CountInQuery(const QZQMolBase& query) const override { return CountQuery(query, element_, n_); }

 private:
  int element_;
  int n_;
};

// Atoms of an element with a number of connections, of bonds, of hydrogens; with at least
// a heavy valence.
using QZScreenConnectionElementSetter =
    QZScreenElementNumberSetter<&QZScreenCountElementConnections, &QZScreenQueryCountElementConnections>;
using QZScreenDegreeElementSetter =
    QZScreenElementNumberSetter<&QZScreenCountElementDegree, &QZScreenQueryCountElementDegree>;
using QZScreenHCountElementSetter =
    QZScreenElementNumberSetter<&QZScreenCountElementHCount, &QZScreenQueryCountElementHCount>;
using QZScreenMinHvyValenceElementSetter =
    QZScreenElementNumberSetter<&QZScreenCountElementMinHvyValence, &QZScreenQueryCountElementMinHvyValence>;

// Atoms of an element set with at least a heavy valence.
class QZScreenMinHvyValenceElementSetSetter final : public QZScreenSetterBase {
 public:
  QZScreenMinHvyValenceElementSetSetter(QZSystem::QZBitVector elements, int minimum,
                                        std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), elements_(std::move(elements)), minimum_(minimum) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;

 private:
  QZSystem::QZBitVector elements_;
  int minimum_;
};

}  // namespace QZChem
