#include "chem/screen/screen_groups.h"

#include <array>
#include <map>
#include <vector>

#include "chem/screen/branch_patterns.h"
#include "chem/screen/element_paths.h"
#include "chem/model/predicates.h"
#include "chem/perceive/carbon_grid.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/rings.h"
#include "chem/screen/fragments.h"
#include "chem/screen/neighbourhoods.h"
#include "chem/screen/query_checks.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_bits.h"
#include "chem/search/query_mol.h"
#include "chem/search/search_target.h"
#include "system/predicate.h"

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

// The rings of n atoms: a ring, a ring with a hetero atom, three element rings in the
// atoms of those rings, the uncommon bit.
void ScreenSmallRings(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                      std::span<const std::int32_t, 6> bits, std::span<const std::vector<std::int32_t>, 3> rings,
                      const QZScreenPatterns& common) {
  const std::uint32_t c = target.CountRingsOfSize(n);
  if (c == 0) return;
  QZScreenSetBitIf(screen, bits[0], true);
  QZScreenSetBitIfAtLeast(screen, bits[1], target.CountRingsWithHetero(n, 1), 1);
  QZSystem::QZBitVector atoms;
  if (!QZScreenHasRingOfSize(target.Graph(), n, atoms)) return;
  for (std::size_t i = 0; i < 3; ++i) QZScreenSetBitIf(screen, bits[2 + i], target.HasElementRing(rings[i], atoms));
  target.SetUncommonRingBit(screen, bits[5], c, common);
}

// A ring of the first element and carbons, any bonds: e, 0, 6, 0, .., 6, 0.
std::vector<std::int32_t> AnyBondRing(std::int32_t first, unsigned n) {
  std::vector<std::int32_t> ring{first, 0};
  for (unsigned i = 1; i < n; ++i) ring.insert(ring.end(), {6, 0});
  return ring;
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
  const auto count = [&] {
    return IsMolecule() ? QZScreenCountRingsOfSize(*graph_, n) : QZScreenQueryCountRingsOfSize(*query_, n);
  };
  if (n >= ringCounts_.size()) return count();
  std::uint32_t& counted = ringCounts_[n];
  if (counted == kNotCounted) counted = count();
  return counted;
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

std::uint32_t QZScreenTarget::LargestSaturatedFragment() const {
  return IsMolecule() ? QZScreenLargestSaturatedFragment(*graph_) : QZScreenQuerySaturatedFragment(*query_);
}

std::uint32_t QZScreenTarget::CountRingsWithCarbons(unsigned n, unsigned k) const {
  return IsMolecule() ? QZScreenCountRingsWithCarbons(*graph_, n, k) : QZScreenQueryCountRingsWithCarbons(*query_, n, k);
}

std::uint32_t QZScreenTarget::CountCarbocycles(unsigned n) const {
  return IsMolecule() ? QZScreenCountCarbocycles(*graph_, n) : QZScreenQueryCountCarbocycles(*query_, n);
}

std::uint32_t QZScreenTarget::CountSaturatedRings(unsigned n) const {
  return IsMolecule() ? QZScreenCountSaturatedRings(*graph_, n) : QZScreenQueryCountSaturatedRings(*query_, n);
}

std::uint32_t QZScreenTarget::CountSaturatedRingsWithElement(unsigned n, int element, unsigned k) const {
  return IsMolecule() ? QZScreenCountSaturatedRingsWithElement(*graph_, n, element, k)
                      : QZScreenQueryCountSaturatedRingsWithElement(*query_, n, element, k);
}

std::uint32_t QZScreenTarget::CountAromaticRingsOfSize(unsigned n, int mode) const {
  return IsMolecule() ? QZScreenCountAromaticRingsOfSize(*graph_, n, mode)
                      : QZScreenQueryCountAromaticRingsOfSize(*query_, n, mode);
}

std::uint32_t QZScreenTarget::CountAromaticRingsWithElement(unsigned n, int element, unsigned k, int mode) const {
  return IsMolecule() ? QZScreenCountAromaticRingsWithElement(*graph_, n, element, k, mode)
                      : QZScreenQueryCountAromaticRingsWithElement(*query_, n, element, k, mode);
}

std::uint32_t QZScreenTarget::CountAromaticRingsWithElementExactly(unsigned n, int element, unsigned k,
                                                                   int mode) const {
  return IsMolecule() ? QZScreenCountAromaticRingsWithElementExactly(*graph_, n, element, k, mode)
                      : QZScreenQueryCountAromaticRingsWithElementExactly(*query_, n, element, k, mode);
}

bool QZScreenTarget::HasElementRing(std::span<const std::int32_t> ring, const QZSystem::QZBitVector& ringAtoms) const {
  return IsMolecule() ? QZScreenHasElementRing(*graph_, ring, ringAtoms)
                      : QZScreenQueryHasElementRing(*query_, ring, ringAtoms);
}

void QZScreenTarget::SetUncommonRingBit(QZSubSearchScreen& screen, std::int32_t bit, std::uint32_t ringCount,
                                        const QZScreenPatterns& common) const {
  if (IsMolecule())
    QZScreenSetUncommonRingBit(screen, *graph_, bit, ringCount, common);
  else
    QZScreenSetQueryUncommonRingBit(screen, *query_, bit, ringCount, common);
}

void QZScreenSetUncommonRingBit(QZSubSearchScreen& screen, const QZMolBase& mol, std::int32_t bit,
                                std::uint32_t ringCount, const QZScreenPatterns& common) {
  std::uint32_t sum = 0;
  for (const auto& pattern : common) sum += pattern->CountMatches(mol);
  QZScreenSetBitIf(screen, bit, sum < ringCount);
}

void QZScreenSetQueryUncommonRingBit(QZSubSearchScreen& screen, const QZQMolBase& query, std::int32_t bit,
                                     std::uint32_t ringCount, const QZScreenPatterns& common) {
  if (QZQueryHasUndefinedElement(query)) return;
  std::uint32_t sum = 0;
  for (const auto& pattern : common) sum += pattern->CountQueryMatches(query);
  QZScreenSetBitIf(screen, bit, sum < ringCount);
}

void QZScreenSaturatedFragments(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                std::span<const std::int32_t, 23> bits) {
  const std::uint32_t n = target.LargestSaturatedFragment();
  for (std::size_t i = 0; i < 7; ++i) QZScreenSetBitIfAtLeast(screen, bits[i], n, static_cast<std::uint32_t>(6 + 2 * i));
  // bits[7] and bits[8], the radius-1 counts, have no histogram and stay clear.
  std::map<unsigned, int> histogram;
  QZScreenNeighbourhoodSizeHistogram(histogram, target.Graph(), 2, QZSystem::QZIsTrue<QZAtomBase>());
  // Atoms whose neighbourhood holds at least m atoms.
  const auto atLeast = [&histogram](unsigned m) {
    std::uint32_t atoms = 0;
    for (auto it = histogram.lower_bound(m); it != histogram.end(); ++it) atoms += static_cast<std::uint32_t>(it->second);
    return atoms;
  };
  struct Run {
    unsigned size;
    std::size_t first;
    std::uint32_t from, to;
  };
  for (const Run& run : {Run{6, 9, 5, 6}, Run{7, 11, 1, 6}, Run{8, 17, 1, 4}, Run{9, 21, 1, 2}}) {
    const std::uint32_t atoms = atLeast(run.size);
    for (std::uint32_t t = run.from; t <= run.to; ++t) QZScreenSetBitIfAtLeast(screen, bits[run.first + t - run.from], atoms, t);
  }
}

void QZScreenThreeMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                std::span<const std::int32_t, 6> bits, const QZScreenPatterns& commonRing3Patterns) {
  static const std::vector<std::int32_t> rings[] = {AnyBondRing(6, 3), AnyBondRing(8, 3), AnyBondRing(7, 3)};
  ScreenSmallRings(screen, target, 3, bits, rings, commonRing3Patterns);
}

void QZScreenFourMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target,
                               std::span<const std::int32_t, 6> bits, const QZScreenPatterns& commonRing4Patterns) {
  static const std::vector<std::int32_t> rings[] = {AnyBondRing(6, 4), AnyBondRing(8, 4), AnyBondRing(7, 4)};
  ScreenSmallRings(screen, target, 4, bits, rings, commonRing4Patterns);
}

void QZScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target, std::span<const std::int32_t, 5> bits) {
  const QZMolBase& graph = target.Graph();
  if (QZCountAtoms(graph, QZAtomIsInRing()) < 10) return;
  std::vector<unsigned> parts(graph.GetMaxAtomIdx() + 1u, 0);
  const unsigned systems = QZDetermineRingSystems(graph, parts.data());
  if (systems == 0) return;
  static const std::vector<unsigned> sizes[] = {
      {10, 11, 12}, {13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23, 24}, {25, 26, 27, 28, 29, 30}};
  for (std::size_t i = 0; i < 5; ++i)
    QZScreenSetBitIf(screen, bits[i], QZScreenHasRingOfSizes(graph, systems, parts, sizes[i], target.IsMolecule()));
}

void QZScreenNitrogenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target,
                            std::span<const std::int32_t, 13> bits, const QZScreenPatterns& nitrogenPatterns) {
  const Path paths[] = {{7, 1, 6, 1, 6}, {7, 1, 6, 2, 6}, {7, 1, 6, 1, 7}, {7, 1, 6, 2, 7}, {6, 1, 7, 1, 7}, {6, 1, 7, 2, 7}};
  for (std::size_t i = 0; i < 6; ++i) SetIfPath(screen, target, bits[i], paths[i]);
  const std::pair<int, Branch3> branches[] = {
      {6, {1, 6, 1, 6, 1, 7}}, {6, {2, 6, 1, 6, 1, 7}}, {6, {0, 6, 0, 6, 2, 7}}, {7, {1, 6, 1, 6, 1, 6}}};
  for (std::size_t i = 0; i < 4; ++i) SetIfBranch(screen, target, bits[6 + i], branches[i].first, branches[i].second, false);
  const std::pair<int, Branch3> rings[] = {{6, {0, 6, 0, 6, 0, 7}}, {6, {0, 6, 0, 7, 0, 7}}, {7, {0, 6, 0, 6, 0, 6}}};
  for (std::size_t i = 0; i < 3; ++i) SetIfBranch(screen, target, bits[10 + i], rings[i].first, rings[i].second, true);
  target.RunAll(screen, nitrogenPatterns);
}

void QZScreenNitrogenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                  std::span<const std::int32_t, 10> bits, const QZScreenPatterns& noPatterns) {
  const Path paths[] = {{7, 1, 6, 1, 8}, {7, 1, 6, 2, 8}, {7, 2, 6, 2, 8}, {8, 2, 7, 1, 8}, {8, 1, 7, 1, 6}, {8, 2, 7, 1, 6}};
  for (std::size_t i = 0; i < 6; ++i) SetIfPath(screen, target, bits[i], paths[i]);
  const std::pair<int, Branch3> branches[] = {
      {6, {1, 7, 2, 8, 1, 8}}, {6, {1, 6, 2, 8, 1, 7}}, {7, {1, 6, 2, 8, 1, 8}}, {6, {1, 7, 1, 7, 2, 8}}};
  for (std::size_t i = 0; i < 4; ++i) SetIfBranch(screen, target, bits[6 + i], branches[i].first, branches[i].second, false);
  target.RunAll(screen, noPatterns);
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

namespace {

// The counts that rings of five and six atoms share, from bits[at]: hetero rings at 1, 2;
// 2 and 3 hetero atoms; 4 carbons; N, 2 N, O, S. The next slot.
std::size_t SetRingContentBits(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                               std::span<const std::int32_t> bits, std::size_t at) {
  const std::uint32_t h1 = target.CountRingsWithHetero(n, 1);
  QZScreenSetBitIfAtLeast(screen, bits[at++], h1, 1);
  QZScreenSetBitIfAtLeast(screen, bits[at++], h1, 2);
  QZScreenSetBitIfAtLeast(screen, bits[at++], target.CountRingsWithHetero(n, 2), 1);
  QZScreenSetBitIfAtLeast(screen, bits[at++], target.CountRingsWithHetero(n, 3), 1);
  QZScreenSetBitIfAtLeast(screen, bits[at++], target.CountRingsWithCarbons(n, 4), 1);
  if (h1 > 0) {
    const std::uint32_t n1 = target.CountRingsWithElement(n, 7, 1);
    QZScreenSetBitIfAtLeast(screen, bits[at], n1, 1);
    QZScreenSetBitIfAtLeast(screen, bits[at + 1], n1 > 0 ? target.CountRingsWithElement(n, 7, 2) : 0, 1);
    QZScreenSetBitIfAtLeast(screen, bits[at + 2], target.CountRingsWithElement(n, 8, 1), 1);
    QZScreenSetBitIfAtLeast(screen, bits[at + 3], target.CountRingsWithElement(n, 16, 1), 1);
  }
  return at + 4;
}

// The aromatic rings' element counts (an N, an O, an S) from bits[at], taken only with an
// aromatic ring; then saturated rings, and their N and O counts. The next slot.
std::size_t SetAromaticAndSaturatedBits(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                                        int mode, std::uint32_t aromatic, std::span<const std::int32_t> bits,
                                        std::size_t at) {
  if (aromatic > 0)
    for (const int element : {7, 8, 16})
      QZScreenSetBitIfAtLeast(screen, bits[at++], target.CountAromaticRingsWithElement(n, element, 1, mode), 1);
  else
    at += 3;
  const std::uint32_t saturated = target.CountSaturatedRings(n);
  QZScreenSetBitIfAtLeast(screen, bits[at++], saturated, 1);
  if (saturated > 0) {
    QZScreenSetBitIfAtLeast(screen, bits[at], target.CountSaturatedRingsWithElement(n, 7, 1), 1);
    QZScreenSetBitIfAtLeast(screen, bits[at + 1], target.CountSaturatedRingsWithElement(n, 8, 1), 1);
  }
  return at + 2;
}

}  // namespace

void QZScreenMoleculeTarget(QZSubSearchScreen& screen, const QZMolBase& mol,
                            const std::function<std::vector<std::int32_t>()>& gridClearBits,
                            const std::function<void(const QZScreenTarget&)>& screenTarget) {
  if (QZIsCarbonGridMolecule(mol)) {
    QZScreenSetAllBitsExcept(screen, gridClearBits());
    return;
  }
  const QZSearchTargetScope scope(mol);
  screenTarget(QZScreenTarget(mol));
}

void QZScreenQueryTarget(const QZQMolBase& query, const std::function<void(const QZScreenTarget&)>& screenTarget) {
  const QZSearchTargetScope scope(query);
  screenTarget(QZScreenTarget(query));
}

void QZScreenFiveMemberedRingCounts(QZSubSearchScreen& screen, const QZScreenTarget& target, std::uint32_t rings,
                                    int mode, std::span<const std::int32_t, 20> bits) {
  QZScreenSetBitIfAtLeast(screen, bits[0], rings, 1);
  QZScreenSetBitIfAtLeast(screen, bits[1], rings, 2);
  std::size_t at = SetRingContentBits(screen, target, 5, bits, 2);
  const std::uint32_t aromatic = target.CountAromaticRingsOfSize(5, mode);
  QZScreenSetBitIfAtLeast(screen, bits[at++], aromatic, 1);
  if (aromatic > 0)
    QZScreenSetBitIfAtLeast(screen, bits[at], target.CountAromaticRingsWithElementExactly(5, 7, 1, mode), 1);
  at = SetAromaticAndSaturatedBits(screen, target, 5, mode, aromatic, bits, at + 1);
  QZScreenSetBitIfAtLeast(screen, bits[at], target.CountCarbocycles(5), 1);
}

void QZScreenSixMemberedRingCounts(QZSubSearchScreen& screen, const QZScreenTarget& target, std::uint32_t rings,
                                   int mode, std::span<const std::int32_t, 22> bits) {
  for (std::uint32_t i = 0; i < 3; ++i) QZScreenSetBitIfAtLeast(screen, bits[i], rings, i + 1);
  std::size_t at = SetRingContentBits(screen, target, 6, bits, 3);
  const std::uint32_t aromatic = target.CountAromaticRingsOfSize(6, mode);
  QZScreenSetBitIfAtLeast(screen, bits[at++], aromatic, 1);
  QZScreenSetBitIfAtLeast(screen, bits[at++], aromatic, 2);
  at = SetAromaticAndSaturatedBits(screen, target, 6, mode, aromatic, bits, at);
  const std::uint32_t carbocycles = target.CountCarbocycles(6);
  QZScreenSetBitIfAtLeast(screen, bits[at], carbocycles, 1);
  QZScreenSetBitIfAtLeast(screen, bits[at + 1], carbocycles, 2);
}

void QZScreenElementRings(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n, std::uint32_t rings,
                          std::span<const std::vector<std::int32_t>> elementRings, std::span<const std::int32_t> bits,
                          std::int32_t uncommonBit, const QZScreenPatterns& common) {
  QZSystem::QZBitVector atoms;
  if (!QZScreenHasRingOfSize(target.Graph(), n, atoms)) return;
  for (std::size_t i = 0; i < elementRings.size(); ++i)
    QZScreenSetBitIf(screen, bits[i], target.HasElementRing(elementRings[i], atoms));
  target.SetUncommonRingBit(screen, uncommonBit, rings, common);
}

void QZScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side, bool complex,
                              std::span<const QZScreenSubstitutionFamily, 5> families,
                              std::span<const std::int32_t, 10> bits) {
  if (complex && side)
    for (const std::int32_t bit : bits) QZScreenSetBitIf(screen, bit, true);
  for (std::size_t i = 0; i < families.size(); ++i) {
    const QZScreenSubstitutionFamily& family = families[i];
    target.RunFamily(screen, family.general, !complex, bits[2 * i], family.common, bits[2 * i + 1], family.uncommon);
    target.RunAll(screen, family.atoms);
  }
}

void QZScreenCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side,
                     const QZScreenPatterns& patterns, const QZScreenPattern& general, std::int32_t uncommonBit,
                     const QZScreenPatterns& common, std::int32_t rareBit, const QZScreenPatterns& uncommon) {
  if (target.CountRingsOfSize(3) != 0) {
    target.RunAll(screen, patterns);
    if (side) {
      QZScreenSetBitIf(screen, uncommonBit, true);
      QZScreenSetBitIf(screen, rareBit, true);
    }
    return;
  }
  if (!target.IsMolecule()) {
    target.RunAll(screen, patterns);
    target.Split(screen, general, uncommonBit, common, rareBit, uncommon);
    return;
  }
  // The split first, so that patterns it counts (the common ones may be the patterns) are
  // run from their counts.
  QZScreenMatchMemo memo(target.Graph());
  QZScreenSetUncommonRareBits(screen, memo, general, uncommonBit, common, rareBit, uncommon);
  for (const auto& pattern : patterns) pattern->SetScreenBits(screen, memo);
}

}  // namespace QZChem
