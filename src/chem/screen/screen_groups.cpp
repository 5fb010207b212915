#include "chem/screen/screen_groups.h"

#include <array>

#include "chem/screen/branch_patterns.h"
#include "chem/screen/element_paths.h"
#include "chem/screen/fragments.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_bits.h"
#include "chem/search/query_mol.h"

namespace QZChem {
namespace {

using Path = std::array<std::int32_t, 5>;
using Branch3 = std::array<std::int32_t, 6>;

void SetIfPath(QZSubSearchScreen& screen, const QZScreenTarget& target, std::int32_t bit,
               std::span<const std::int32_t> path) {
  QZScreenSetBitIf(screen, bit, target.HasElementPath(path));
}

void SetIfBranch(QZSubSearchScreen& screen, const QZScreenTarget& target, std::int32_t bit, int centre,
                 std::span<const std::int32_t> branches, bool ringOnly) {
  QZScreenSetBitIf(screen, bit, target.HasBranchPattern(centre, branches, ringOnly));
}

}  // namespace

QZScreenTarget::QZScreenTarget(const QZQMolBase& query) noexcept : graph_(&query), query_(&query) {}

bool QZScreenTarget::Run(QZSubSearchScreen& screen, const QZScreenPatternBase& pattern) const {
  return IsMolecule() ? pattern.SetScreenBits(screen, *graph_) : pattern.SetQueryScreenBits(screen, *query_);
}

std::uint32_t QZScreenTarget::Apply(QZSubSearchScreen& screen, const QZScreenSetterBase& setter) const {
  return IsMolecule() ? setter.ApplyToMolecule(screen, *graph_) : setter.ApplyToQuery(screen, *query_);
}

void QZScreenTarget::ApplyAll(QZSubSearchScreen& screen, const QZScreenSetters& setters) const {
  for (const auto& setter : setters) Apply(screen, *setter);
}

bool QZScreenTarget::HasElementPath(std::span<const std::int32_t> path) const {
  return IsMolecule() ? QZScreenHasElementPath(*graph_, path) : QZScreenQueryHasElementPath(*query_, path);
}

bool QZScreenTarget::HasBranchPattern(int centre, std::span<const std::int32_t> branches, bool ringOnly) const {
  return IsMolecule() ? QZScreenHasBranchPattern(*graph_, centre, branches, ringOnly)
                      : QZScreenQueryHasBranchPattern(*query_, centre, branches, ringOnly);
}

std::uint32_t QZScreenTarget::CountRingsOfSize(unsigned n) const {
  return IsMolecule() ? QZScreenCountRingsOfSize(*graph_, n) : QZScreenQueryCountRingsOfSize(*query_, n);
}

std::uint32_t QZScreenTarget::CountRingsWithHetero(unsigned n, unsigned k) const {
  return IsMolecule() ? QZScreenCountRingsWithHetero(*graph_, n, k) : QZScreenQueryCountRingsWithHetero(*query_, n, k);
}

std::uint32_t QZScreenTarget::CountRingsWithElement(unsigned n, int element, unsigned k) const {
  return IsMolecule() ? QZScreenCountRingsWithElement(*graph_, n, element, k)
                      : QZScreenQueryCountRingsWithElement(*query_, n, element, k);
}

std::uint32_t QZScreenTarget::LargestCarbonFragment() const {
  return IsMolecule() ? QZScreenLargestCarbonFragment(*graph_) : QZScreenQueryLargestCarbonFragment(*query_);
}

std::uint32_t QZScreenTarget::LargestSaturatedCarbonFragment() const {
  return IsMolecule() ? QZScreenLargestSaturatedCarbonFragment(*graph_)
                      : QZScreenQueryLargestSaturatedCarbonFragment(*query_);
}

std::uint32_t QZScreenTarget::LargestCarbonRingFragment() const {
  return IsMolecule() ? QZScreenLargestCarbonRingFragment(*graph_) : QZScreenQueryLargestCarbonRingFragment(*query_);
}

const QZScreenPattern& QZScreenTwoAtomPattern() {
  static const QZScreenPattern pattern("*~*");
  return pattern;
}

const QZScreenPattern& QZScreenThreeAtomPattern() {
  static const QZScreenPattern pattern("*~*~*");
  return pattern;
}

const QZScreenPattern& QZScreenTertiaryPattern() {
  static const QZScreenPattern pattern("*(~*)(~*)~*");
  return pattern;
}

const QZScreenPattern& QZScreenQuaternaryPattern() {
  static const QZScreenPattern pattern("*(~*)(~*)(~*)~*");
  return pattern;
}

void QZScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, std::span<const std::int32_t, 2> bits,
                          const QZScreenPatterns& carbonPatterns) {
  SetIfBranch(screen, target, bits[0], 6, Branch3{2, 6, 1, 6, 1, 6}, false);
  SetIfBranch(screen, target, bits[1], 6, std::array<std::int32_t, 8>{0, 6, 0, 6, 0, 6, 0, 6}, true);
  target.RunAll(screen, carbonPatterns);
}

void QZScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target,
                          std::span<const std::int32_t, 13> bits, const QZScreenPatterns& oxygenPatterns) {
  const Path paths[] = {{8, 1, 6, 1, 6}, {8, 1, 6, 2, 6}, {8, 1, 6, 1, 8}, {8, 1, 6, 2, 8}};
  for (std::size_t i = 0; i < 4; ++i) SetIfPath(screen, target, bits[i], paths[i]);
  SetIfPath(screen, target, bits[4], std::array<std::int32_t, 7>{8, 2, 6, 1, 6, 2, 6});
  SetIfPath(screen, target, bits[5], std::array<std::int32_t, 7>{8, 1, 6, 1, 6, 1, 8});
  SetIfPath(screen, target, bits[6], std::array<std::int32_t, 7>{8, 2, 6, 1, 6, 2, 8});
  SetIfPath(screen, target, bits[7], std::array<std::int32_t, 11>{8, 2, 6, 0, 6, 0, 6, 0, 6, 2, 8});
  const Branch3 branches[] = {{1, 6, 1, 6, 1, 8}, {1, 6, 1, 6, 2, 8}, {2, 6, 1, 6, 1, 8}, {1, 6, 2, 8, 1, 8}};
  for (std::size_t i = 0; i < 4; ++i) SetIfBranch(screen, target, bits[8 + i], 6, branches[i], false);
  SetIfBranch(screen, target, bits[12], 6, Branch3{0, 6, 0, 6, 0, 8}, true);
  target.RunAll(screen, oxygenPatterns);
}

void QZScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, std::span<const std::int32_t, 2> bits,
                          const QZScreenPatterns& sulphurPatterns) {
  SetIfPath(screen, target, bits[0], Path{16, 0, 6, 0, 16});
  SetIfBranch(screen, target, bits[1], 6, Branch3{1, 6, 1, 6, 1, 16}, false);
  target.RunAll(screen, sulphurPatterns);
}

void QZScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side, bool complex,
                              std::span<const QZScreenSubstitutionFamily, 5> families,
                              std::span<const std::int32_t, 10> bits) {
  if (complex && side)
    for (const std::int32_t bit : bits) QZScreenSetBitIf(screen, bit, true);
  for (std::size_t i = 0; i < families.size(); ++i) {
    const QZScreenSubstitutionFamily& family = families[i];
    if (target.Run(screen, family.general)) {
      target.RunAll(screen, family.common);
      if (!complex) target.Split(screen, family.general, bits[2 * i], family.common, bits[2 * i + 1], family.uncommon);
    }
    target.RunAll(screen, family.atoms);
  }
}

void QZScreenCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side,
                     const QZScreenPatterns& patterns, const QZScreenPattern& general, std::int32_t uncommonBit,
                     const QZScreenPatterns& common, std::int32_t rareBit, const QZScreenPatterns& uncommon) {
  target.RunAll(screen, patterns);
  if (target.CountRingsOfSize(3) == 0) {
    target.Split(screen, general, uncommonBit, common, rareBit, uncommon);
  } else if (side) {
    QZScreenSetBitIf(screen, uncommonBit, true);
    QZScreenSetBitIf(screen, rareBit, true);
  }
}

}  // namespace QZChem
