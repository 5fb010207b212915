#include "chem/screen/smarts_screen_creator.h"

#include <array>
#include <iterator>
#include <span>
#include <utility>

#include "chem/perceive/carbon_grid.h"
#include "chem/screen/element_paths.h"
#include "chem/screen/fragments.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_acceptance.h"
#include "chem/screen/screen_bits.h"
#include "chem/screen/screen_groups.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_prepare.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

// Aromatic rings are those whose atoms are all aromatic: mode 3, this screen's type id.
constexpr int kAromaticMode = 3;

// Slots s = first .. last set when n >= a * s + b.
void SetSlotsIfAtLeast(QZSubSearchScreen& screen, const std::vector<std::int32_t>& slotBits, std::size_t first,
                       std::size_t last, std::uint32_t n, int a, int b) {
  for (std::size_t s = first; s <= last; ++s)
    QZScreenSetBitIfAtLeast(screen, slotBits[s], n, static_cast<std::uint32_t>(a * static_cast<int>(s) + b));
}

// The bits of consecutive slots.
template <std::size_t N>
std::array<std::int32_t, N> SlotRange(const std::vector<std::int32_t>& slotBits, std::size_t first) {
  std::array<std::int32_t, N> bits{};
  for (std::size_t i = 0; i < N; ++i) bits[i] = slotBits[first + i];
  return bits;
}

// The ring counters of the five- and six-membered ring groups, each on the molecule or
// by its query twin.
std::uint32_t RingsWithCarbons(const QZScreenTarget& t, unsigned n, unsigned k) {
  return t.IsMolecule() ? QZScreenCountRingsWithCarbons(t.Graph(), n, k)
                        : QZScreenQueryCountRingsWithCarbons(*t.Query(), n, k);
}
std::uint32_t Carbocycles(const QZScreenTarget& t, unsigned n) {
  return t.IsMolecule() ? QZScreenCountCarbocycles(t.Graph(), n) : QZScreenQueryCountCarbocycles(*t.Query(), n);
}
std::uint32_t SaturatedRings(const QZScreenTarget& t, unsigned n) {
  return t.IsMolecule() ? QZScreenCountSaturatedRings(t.Graph(), n) : QZScreenQueryCountSaturatedRings(*t.Query(), n);
}
std::uint32_t SaturatedRingsWithElement(const QZScreenTarget& t, unsigned n, int element) {
  return t.IsMolecule() ? QZScreenCountSaturatedRingsWithElement(t.Graph(), n, element, 1)
                        : QZScreenQueryCountSaturatedRingsWithElement(*t.Query(), n, element, 1);
}
std::uint32_t AromaticRings(const QZScreenTarget& t, unsigned n) {
  return t.IsMolecule() ? QZScreenCountAromaticRingsOfSize(t.Graph(), n, kAromaticMode)
                        : QZScreenQueryCountAromaticRingsOfSize(*t.Query(), n, kAromaticMode);
}
std::uint32_t AromaticRingsWithElement(const QZScreenTarget& t, unsigned n, int element) {
  return t.IsMolecule() ? QZScreenCountAromaticRingsWithElement(t.Graph(), n, element, 1, kAromaticMode)
                        : QZScreenQueryCountAromaticRingsWithElement(*t.Query(), n, element, 1, kAromaticMode);
}
std::uint32_t AromaticRingsWithOneElement(const QZScreenTarget& t, unsigned n, int element) {
  return t.IsMolecule() ? QZScreenCountAromaticRingsWithElementExactly(t.Graph(), n, element, 1, kAromaticMode)
                        : QZScreenQueryCountAromaticRingsWithElementExactly(*t.Query(), n, element, 1, kAromaticMode);
}
bool HasElementRing(const QZScreenTarget& t, std::span<const std::int32_t> ring, const QZSystem::QZBitVector& atoms) {
  return t.IsMolecule() ? QZScreenHasElementRing(t.Graph(), ring, atoms)
                        : QZScreenQueryHasElementRing(*t.Query(), ring, atoms);
}

// An element ring of any bonds through the elements in ring order.
template <std::size_t N>
std::array<std::int32_t, 2 * N> AnyBondRing(const std::array<std::int32_t, N>& elements) {
  std::array<std::int32_t, 2 * N> ring{};
  for (std::size_t i = 0; i < N; ++i) ring[2 * i] = elements[i];
  return ring;
}

// What the five- and six-membered ring groups have in common: the counts on rings of n
// atoms, in slot order. bits: rings (up to 3 thresholds), hetero rings (2), 2 and 3 hetero
// atoms, 4 carbons, N, 2 N, O, S; then the group's own aromatic and saturated slots.
struct RingCounts {
  std::uint32_t rings, hetero1, hetero2, hetero3, nitrogen, twoNitrogen, oxygen, sulfur, aromatic, saturated;
};
RingCounts CountRings(const QZScreenTarget& target, unsigned n, std::uint32_t rings) {
  RingCounts c{};
  c.rings = rings;
  c.hetero1 = target.CountRingsWithHetero(n, 1);
  c.hetero2 = target.CountRingsWithHetero(n, 2);
  c.hetero3 = target.CountRingsWithHetero(n, 3);
  if (c.hetero1 > 0) {
    c.nitrogen = target.CountRingsWithElement(n, 7, 1);
    c.twoNitrogen = c.nitrogen > 0 ? target.CountRingsWithElement(n, 7, 2) : 0;
    c.oxygen = target.CountRingsWithElement(n, 8, 1);
    c.sulfur = target.CountRingsWithElement(n, 16, 1);
  }
  c.aromatic = AromaticRings(target, n);
  c.saturated = SaturatedRings(target, n);
  return c;
}

// The element rings in the atoms of the rings of n atoms, then the uncommon bit.
template <std::size_t N, std::size_t K>
void ScreenElementRings(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                        const std::array<std::array<std::int32_t, N>, K>& rings, std::span<const std::int32_t, K> bits) {
  QZSystem::QZBitVector atoms;
  if (!QZScreenHasRingOfSize(target.Graph(), n, atoms)) return;
  for (std::size_t i = 0; i < K; ++i) QZScreenSetBitIf(screen, bits[i], HasElementRing(target, AnyBondRing(rings[i]), atoms));
}

}  // namespace

bool QZSMARTSSubSearchScreenCreator::CanScreenQuery(const QZQMolBase& query, const char* messageHead) const {
  static const QZScreenAcceptance rules{QZSMARTSScreenAtomKinds(), QZSMARTSScreenBondKinds(), false, false};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

bool QZSMARTSSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const { return QZScreenPrepareQueryGraph(query); }

bool QZSMARTSSubSearchScreenCreator::PrepareMolecule(QZMolBase& mol) const { return QZScreenPrepareMolecule(mol); }

bool QZSMARTSSubSearchScreenCreator::ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  screen.SetScreenType(&GetScreenType());
  if (QZIsCarbonGridMolecule(mol)) {
    // The ring searches skip a carbon grid, so its counts cannot be trusted: it gets the
    // bit of every registered feature but the two that no screen of this type sets.
    const std::int32_t registered = GetBitLayout().GetNextNumber();
    for (std::int32_t r = 0; r < registered; ++r) {
      const std::int32_t bit = QZSMARTSScreenBitPermutation[r];
      QZScreenSetBitIf(screen, bit, bit != slotBits[24] && bit != slotBits[25]);
    }
    return screen.IsValid();
  }
  Screen(screen, QZScreenTarget(mol));
  return screen.IsValid();
}

bool QZSMARTSSubSearchScreenCreator::ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  screen.SetScreenType(&GetScreenType());
  Screen(screen, QZScreenTarget(query));
  return screen.IsValid();
}

void QZSMARTSSubSearchScreenCreator::Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const bool side = target.IsMolecule();
  const QZMolBase& graph = target.Graph();
  SetSlotsIfAtLeast(screen, slotBits, 0, 4, target.LargestCarbonFragment(), 2, 8);
  SetSlotsIfAtLeast(screen, slotBits, 5, 11, target.LargestSaturatedCarbonFragment(), 2, -6);
  SetSlotsIfAtLeast(screen, slotBits, 12, 16, target.LargestCarbonRingFragment(), 2, -16);
  // Saturated fragments, slots 17 to 39: not yet.
  // Ring systems, read alike on molecules and query graphs: a query's ring system lies
  // inside one of every molecule it matches.
  if (const std::uint32_t n = QZScreenLargestRingSystem(graph); n > 0) {
    SetSlotsIfAtLeast(screen, slotBits, 40, 42, n, 2, -70);
    SetSlotsIfAtLeast(screen, slotBits, 43, 45, QZScreenCountFusionAtoms(graph), 2, -85);
    QZScreenSetBitIfAtLeast(screen, slotBits[46], QZScreenCountBridgeAtoms(graph), 1);
    target.RunAll(screen, fusedRingPatterns);
    target.RunAll(screen, ringFrameworkPatterns);
  }
  // Three- and four-membered rings, slots 47 to 58: not yet.
  ScreenFiveMemberedRings(screen, target);
  ScreenSixMemberedRings(screen, target);
  ScreenMediumRings(screen, target);
  // Rings of 10 to 30 atoms, slots 128 to 132: not yet.
  ScreenRingSubstitution(screen, target, side);
  target.RunAll(screen, ringExoPatterns);
  target.ApplyAll(screen, bondSetters);
  target.ApplyAll(screen, chargeSetters);
  target.ApplyAll(screen, carbonSetters);
  const auto gated = [&](const std::unique_ptr<QZScreenSetterBase>& gate, const QZScreenSetters& setters) {
    if (target.Apply(screen, *gate) != 0) target.ApplyAll(screen, setters);
  };
  gated(nitrogenGate, nitrogenSetters);
  gated(oxygenGate, oxygenSetters);
  gated(sulphurGate, sulphurSetters);
  gated(phosphorusGate, phosphorusSetters);
  gated(halideGate, halogenSetters);
  target.ApplyAll(screen, elementSetters);
  gated(noGate, noSetters);
  gated(osGate, osSetters);
  gated(nosGate, nosSetters);
  // Nitrogen groups, slots 143 to 155: not yet.
  target.RunAll(screen, nitrogenPatterns);
  QZScreenOxygenGroups(screen, target, SlotRange<13>(slotBits, 156), oxygenPatterns);
  QZScreenSulfurGroups(screen, target, SlotRange<2>(slotBits, 169), sulphurPatterns);
  // Nitrogen-oxygen groups, slots 171 to 180: not yet.
  target.RunAll(screen, noPatterns);
  for (const QZScreenPatterns* list : {&nsPatterns, &osPatterns, &poPatterns, &nosPatterns, &halidePatterns})
    target.RunAll(screen, *list);
  ScreenThreeAtomPaths(screen, target, side);
  target.RunAll(screen, butanePatterns);
}

// ---------------------------------------------------------------- the group steps

void QZSMARTSSubSearchScreenCreator::ScreenFiveMemberedRings(QZSubSearchScreen& screen,
                                                             const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(5);
  if (rings == 0) return;
  const RingCounts c = CountRings(target, 5, rings);
  const std::pair<std::uint32_t, std::uint32_t> counts[] = {
      {c.rings, 1},    {c.rings, 2},       {c.hetero1, 1}, {c.hetero1, 2}, {c.hetero2, 1},
      {c.hetero3, 1},  {RingsWithCarbons(target, 5, 4), 1},
      {c.nitrogen, 1}, {c.twoNitrogen, 1}, {c.oxygen, 1},  {c.sulfur, 1},  {c.aromatic, 1},
  };
  for (std::size_t i = 0; i < std::size(counts); ++i)
    QZScreenSetBitIfAtLeast(screen, slotBits[59 + i], counts[i].first, counts[i].second);
  if (c.aromatic > 0) {
    QZScreenSetBitIfAtLeast(screen, slotBits[71], AromaticRingsWithOneElement(target, 5, 7), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[72], AromaticRingsWithElement(target, 5, 7), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[73], AromaticRingsWithElement(target, 5, 8), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[74], AromaticRingsWithElement(target, 5, 16), 1);
  }
  QZScreenSetBitIfAtLeast(screen, slotBits[75], c.saturated, 1);
  if (c.saturated > 0) {
    QZScreenSetBitIfAtLeast(screen, slotBits[76], SaturatedRingsWithElement(target, 5, 7), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[77], SaturatedRingsWithElement(target, 5, 8), 1);
  }
  QZScreenSetBitIfAtLeast(screen, slotBits[78], Carbocycles(target, 5), 1);
  using Ring = std::array<std::int32_t, 5>;
  static constexpr std::array<Ring, 8> kRings = {{{6, 6, 6, 6, 6},
                                                   {7, 6, 6, 6, 6},
                                                   {7, 7, 6, 6, 6},
                                                   {7, 6, 7, 6, 6},
                                                   {8, 6, 6, 6, 6},
                                                   {8, 6, 8, 6, 6},
                                                   {16, 6, 6, 6, 6},
                                                   {16, 6, 7, 6, 6}}};
  ScreenElementRings(screen, target, 5, kRings, std::span<const std::int32_t, 8>(SlotRange<8>(slotBits, 79)));
  // The uncommon five-membered ring, slot 87: not yet.
}

void QZSMARTSSubSearchScreenCreator::ScreenSixMemberedRings(QZSubSearchScreen& screen,
                                                            const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(6);
  if (rings == 0) return;
  const RingCounts c = CountRings(target, 6, rings);
  const std::pair<std::uint32_t, std::uint32_t> counts[] = {
      {c.rings, 1},   {c.rings, 2},       {c.rings, 3},  {c.hetero1, 1}, {c.hetero1, 2},
      {c.hetero2, 1}, {c.hetero3, 1},     {RingsWithCarbons(target, 6, 4), 1},
      {c.nitrogen, 1}, {c.twoNitrogen, 1}, {c.oxygen, 1}, {c.sulfur, 1}, {c.aromatic, 1}, {c.aromatic, 2},
  };
  for (std::size_t i = 0; i < std::size(counts); ++i)
    QZScreenSetBitIfAtLeast(screen, slotBits[88 + i], counts[i].first, counts[i].second);
  if (c.aromatic > 0) {
    QZScreenSetBitIfAtLeast(screen, slotBits[102], AromaticRingsWithElement(target, 6, 7), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[103], AromaticRingsWithElement(target, 6, 8), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[104], AromaticRingsWithElement(target, 6, 16), 1);
  }
  QZScreenSetBitIfAtLeast(screen, slotBits[105], c.saturated, 1);
  if (c.saturated > 0) {
    QZScreenSetBitIfAtLeast(screen, slotBits[106], SaturatedRingsWithElement(target, 6, 7), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[107], SaturatedRingsWithElement(target, 6, 8), 1);
  }
  const std::uint32_t carbocycles = Carbocycles(target, 6);
  QZScreenSetBitIfAtLeast(screen, slotBits[108], carbocycles, 1);
  QZScreenSetBitIfAtLeast(screen, slotBits[109], carbocycles, 2);
  using Ring = std::array<std::int32_t, 6>;
  static constexpr std::array<Ring, 6> kRings = {{{6, 6, 6, 6, 6, 6},
                                                   {7, 6, 6, 6, 6, 6},
                                                   {7, 7, 6, 6, 6, 6},
                                                   {7, 6, 7, 6, 6, 6},
                                                   {7, 6, 6, 7, 6, 6},
                                                   {8, 6, 6, 6, 6, 6}}};
  ScreenElementRings(screen, target, 6, kRings, std::span<const std::int32_t, 6>(SlotRange<6>(slotBits, 110)));
  // The uncommon six-membered ring, slot 116: not yet.
}

void QZSMARTSSubSearchScreenCreator::ScreenMediumRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  std::size_t slot = 117;
  for (unsigned n = 7; n <= 9; ++n) {
    const std::uint32_t rings = target.CountRingsOfSize(n);
    const std::size_t first = slot;
    slot += n == 7 ? 5 : 3;
    if (rings == 0) continue;
    QZScreenSetBitIfAtLeast(screen, slotBits[first], rings, 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 1], target.CountRingsWithHetero(n, 1), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 2], target.CountRingsWithHetero(n, 2), 1);
    if (n != 7) continue;
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 3], AromaticRings(target, 7), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 4], SaturatedRings(target, 7), 1);
  }
}

void QZSMARTSSubSearchScreenCreator::ScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                            bool side) const {
  const bool complex = target.IsMolecule() ? QZScreenHasComplexRingFramework(target.Graph())
                                           : QZScreenQueryHasComplexRingFramework(*target.Query());
  const QZScreenSubstitutionFamily families[] = {
      {*orto5Pattern, orto5CommonPatterns, orto5UncommonPatterns, orto5AtomPatterns},
      {*meta5Pattern, meta5CommonPatterns, meta5UncommonPatterns, meta5AtomPatterns},
      {*orto6Pattern, orto6CommonPatterns, orto6UncommonPatterns, orto6AtomPatterns},
      {*meta6Pattern, meta6CommonPatterns, meta6UncommonPatterns, meta6AtomPatterns},
      {*para6Pattern, para6CommonPatterns, para6UncommonPatterns, para6AtomPatterns},
  };
  QZScreenRingSubstitution(screen, target, side, complex, families, SlotRange<10>(slotBits, 133));
}

void QZSMARTSSubSearchScreenCreator::ScreenThreeAtomPaths(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                          bool side) const {
  QZScreenCentres(screen, target, side, propanePatterns, QZScreenThreeAtomPattern(), slotBits[181], propanePatterns,
                  slotBits[182], propaneUncommonPatterns);
}

}  // namespace QZChem
