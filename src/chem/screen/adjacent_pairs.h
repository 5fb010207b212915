#pragma once
// Adjacent element pairs for the screen features: bonds whose two atoms lie in two
// element sets (bit Z set: element Z; a number beyond a set's size is not in it). The
// creators give the same set twice; each bond between two atoms of the set then counts
// once.

#include <cstdint>
#include <utility>
#include <vector>

#include "chem/screen/screen_setter.h"
#include "system/bit_vector.h"

namespace QZChem {

// For each atom x in A, its neighbours y in B with index(x) >= index(y).
std::uint32_t QZScreenCountAdjacentElementPairs(const QZMolBase& mol, const QZSystem::QZBitVector& a,
                                                const QZSystem::QZBitVector& b);
// The same over query atoms that allow only elements of the sets; a one-atom query that
// is an OR of recursive SMARTS counts the smallest count of its alternatives.
std::uint32_t QZScreenQueryCountAdjacentElementPairs(const QZQMolBase& query, const QZSystem::QZBitVector& a,
                                                     const QZSystem::QZBitVector& b);

// Bonds between an atom of set A and an atom of set B.
class QZScreenAdjacentElementSetter final : public QZScreenSetterBase {
 public:
  QZScreenAdjacentElementSetter(QZSystem::QZBitVector a, QZSystem::QZBitVector b,
                                std::vector<QZScreenFeatureBit> bits)
      : QZScreenSetterBase(std::move(bits)), a_(std::move(a)), b_(std::move(b)) {}
  std::uint32_t CountInMolecule(const QZMolBase& mol) const override;
  std::uint32_t CountInQuery(const QZQMolBase& query) const override;

 private:
  QZSystem::QZBitVector a_;
  QZSystem::QZBitVector b_;
};

}  // namespace QZChem
