#pragma once
// Exocyclic bond features: atoms bonded by a bond of one order to a ring atom that keeps
// at least two ring bonds besides that bond (a carbonyl oxygen on a ring, a methyl on a
// ring, a ring atom next to a fusion atom). The atom set, when used (useSet non-zero),
// limits the ring atoms to those whose bit is set, as QZScreenHasRingOfSize marks them.

#include <cstdint>
#include <utility>
#include <vector>

#include "chem/screen/screen_setter.h"
#include "system/bit_vector.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;
class QZQAtomBase;
class QZQMolBase;

// Whether the atom has such a bond. The query twin reads the ring flags of the prepared
// query and needs the bond's expression to fix the order.
bool QZScreenAtomHasExoBond(const QZMolBase& mol, const QZAtomBase& atom, int order, unsigned useSet,
                            const QZSystem::QZBitVector& atomSet);
bool QZScreenQueryAtomHasExoBond(const QZQMolBase& query, const QZQAtomBase& atom, int order, unsigned useSet,
                                 const QZSystem::QZBitVector& atomSet);

// Atoms of Z with such a bond; with a ring size, only into atoms on rings of that size
// (0 at once when there are none).
std::uint32_t QZScreenCountExoBondAtoms(const QZMolBase& mol, int element, int order, unsigned ringSize);
std::uint32_t QZScreenQueryCountExoBondAtoms(const QZQMolBase& query, int element, int order, unsigned ringSize);
// The same with a given atom set.
std::uint32_t QZScreenCountExoBondAtomsInSet(const QZMolBase& mol, int element, int order, unsigned useSet,
                                             const QZSystem::QZBitVector& atomSet);
std::uint32_t QZScreenQueryCountExoBondAtomsInSet(const QZQMolBase& query, int element, int order, unsigned useSet,
                                                  const QZSystem::QZBitVector& atomSet);

// Atoms of an element set with such a bond of the order; on a query, atoms allowing only
// elements of the set.
class QZScreenExoElementSetSetter final : public QZScreenSetterBase {
 public:
  QZScreenExoElementSetSetter(QZSystem::QZBitVector elements, int order, std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), elements_(std::move(elements)), order_(order) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;

 private:
  QZSystem::QZBitVector elements_;
  int order_;
};

}  // namespace QZChem
