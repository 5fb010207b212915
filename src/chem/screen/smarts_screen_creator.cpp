/*
 * Computes the SMARTS screen of a molecule or a query with one sequence of steps. Screen takes
 * counts and pattern matches from the target and passes them to fixed slots, pattern lists and
 * setters; the steps for rings of five to nine atoms do nothing for a size that does not occur.
 * The slot numbers written here are those the constructor's tables describe, so both must change
 * together. The steps are const and keep their results in the screen alone.
 */
#include "chem/screen/smarts_screen_creator.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "chem/screen/fragments.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/screen_acceptance.h"
#include "chem/screen/screen_bits.h"
#include "chem/screen/screen_groups.h"
#include "chem/screen/screen_prepare.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

// Aromatic rings are those whose atoms are all aromatic: mode 3, this screen's type id.
constexpr int kAromaticMode = 3;

// The element rings of the five- and six-membered ring groups, all bonds any: the
// elements in ring order, each followed by order 0.
std::vector<std::int32_t> AnyBondRing(std::initializer_list<std::int32_t> elements) {
  // {7, 6, 6, 6, 6} becomes 7, 0, 6, 0, 6, 0, 6, 0, 6, 0: two numbers per ring atom.
  std::vector<std::int32_t> ring;
  for (const std::int32_t element : elements) ring.insert(ring.end(), {element, 0});
  return ring;
}

// The order is that of the table's element ring features: entry i belongs to slot 79 + i, so
// S~C~N~C~C, entry 7, goes with slot 86. Slot 87 is the uncommon feature of this size.
const std::vector<std::vector<std::int32_t>>& FiveRings() {
  static const std::vector<std::vector<std::int32_t>> rings{
      AnyBondRing({6, 6, 6, 6, 6}), AnyBondRing({7, 6, 6, 6, 6}),  AnyBondRing({7, 7, 6, 6, 6}),
      AnyBondRing({7, 6, 7, 6, 6}), AnyBondRing({8, 6, 6, 6, 6}),  AnyBondRing({8, 6, 8, 6, 6}),
      AnyBondRing({16, 6, 6, 6, 6}), AnyBondRing({16, 6, 7, 6, 6}),
  };
  return rings;
}

// Entry i belongs to slot 110 + i, up to O~C~C~C~C~C at 115; the uncommon feature follows at 116.
const std::vector<std::vector<std::int32_t>>& SixRings() {
  static const std::vector<std::vector<std::int32_t>> rings{
      AnyBondRing({6, 6, 6, 6, 6, 6}), AnyBondRing({7, 6, 6, 6, 6, 6}), AnyBondRing({7, 7, 6, 6, 6, 6}),
      AnyBondRing({7, 6, 7, 6, 6, 6}), AnyBondRing({7, 6, 6, 7, 6, 6}), AnyBondRing({8, 6, 6, 6, 6, 6}),
  };
  return rings;
}

}  // namespace

bool QZSMARTSSubSearchScreenCreator::CanScreenQuery(const QZQMolBase& query, const char* messageHead) const {
  // Built at the first call and shared by later ones, whichever creator makes them.
  static const QZScreenAcceptance rules{QZSMARTSScreenAtomKinds(), QZSMARTSScreenBondKinds(), false, false};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

bool QZSMARTSSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const { return QZScreenPrepareQueryGraph(query); }

void QZSMARTSSubSearchScreenCreator::Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const bool side = target.IsMolecule();
  const QZMolBase& graph = target.Graph();
  // The number is the first slot of a run. Slots 0 to 4 have the thresholds 8, 10, 12, 14 and 16,
  // so a largest fragment of 11 sets slots 0 and 1.
  slots.SetCount(screen, 0, target.LargestCarbonFragment());
  slots.SetCount(screen, 5, target.LargestSaturatedCarbonFragment());
  slots.SetCount(screen, 12, target.LargestCarbonRingFragment());
  QZScreenSaturatedFragments(screen, target, slots, 17);
  // Ring systems, read alike on molecules and query graphs: a query's ring system lies
  // inside one of every molecule it matches.
  if (const std::uint32_t n = QZScreenLargestRingSystem(graph); n > 0) {
    // The thresholds are 10, 12 and 14, so n = 13 sets slots 40 and 41. With n = 0 slots 40 to 46
    // and both pattern lists are skipped.
    slots.SetCount(screen, 40, n);
    slots.SetCount(screen, 43, QZScreenCountFusionAtoms(graph));
    slots.SetCount(screen, 46, QZScreenCountBridgeAtoms(graph));
    target.RunAll(screen, fusedRingPatterns);
    target.RunAll(screen, ringFrameworkPatterns);
  }
  QZScreenThreeMemberedRings(screen, target, slots, 47, commonRing3Patterns);
  QZScreenFourMemberedRings(screen, target, slots, 53, commonRing4Patterns);
  ScreenFiveMemberedRings(screen, target);
  ScreenSixMemberedRings(screen, target);
  ScreenMediumRings(screen, target);
  QZScreenLargeRings(screen, target, slots, 128);
  ScreenRingSubstitution(screen, target, side);
  target.RunAll(screen, ringExoPatterns);
  target.ApplyAll(screen, bondSetters);
  target.ApplyAll(screen, chargeSetters);
  target.ApplyAll(screen, carbonSetters);
  const auto gated = [&](const std::unique_ptr<QZScreenSetterBase>& gate, const QZScreenSetters& setters) {
    // The gate itself is applied in any case, since it has features of its own; a result of 0
    // skips the finer setters behind it.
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
  QZScreenNitrogenGroups(screen, target, slots, 143, nitrogenPatterns);
  QZScreenOxygenGroups(screen, target, slots, 156, oxygenPatterns);
  QZScreenSulfurGroups(screen, target, slots, 169, sulphurPatterns);
  QZScreenNitrogenOxygenGroups(screen, target, slots, 171, noPatterns);
  // These lists have no fixed slots among their features, so they need no group step.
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
  // The slot that comes back is where the element rings begin, 79 in the table; the count features
  // before it fill slots 59 to 78.
  const std::size_t at = QZScreenFiveMemberedRingCounts(screen, target, rings, kAromaticMode, slots, 59);
  QZScreenElementRings(screen, target, 5, rings, FiveRings(), slots, at, commonRing5Patterns);
}

void QZSMARTSSubSearchScreenCreator::ScreenSixMemberedRings(QZSubSearchScreen& screen,
                                                            const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(6);
  if (rings == 0) return;
  // Here the counts fill slots 88 to 109 and the element rings begin at 110.
  const std::size_t at = QZScreenSixMemberedRingCounts(screen, target, rings, kAromaticMode, slots, 88);
  QZScreenElementRings(screen, target, 6, rings, SixRings(), slots, at, commonRing6Patterns);
}

void QZSMARTSSubSearchScreenCreator::ScreenMediumRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  for (const auto& [n, first] : {std::pair<unsigned, std::size_t>{7, 117}, {8, 122}, {9, 125}}) {
    const std::uint32_t rings = target.CountRingsOfSize(n);
    if (rings == 0) continue;
    // Each call gives the next one its starting slot. For size 7 that is 117, 118 and 119, then
    // 120 for aromatic and 121 for saturated rings.
    std::size_t at = slots.SetCount(screen, first, rings);
    at = slots.SetCount(screen, at, target.CountRingsWithHetero(n, 1));
    at = slots.SetCount(screen, at, target.CountRingsWithHetero(n, 2));
    // Sizes 8 and 9 have three features. Going on for size 8 would write to slot 125, the first
    // one of size 9.
    if (n != 7) continue;
    at = slots.SetCount(screen, at, target.CountAromaticRingsOfSize(7, kAromaticMode));
    slots.SetCount(screen, at, target.CountSaturatedRings(7));
  }
}

void QZSMARTSSubSearchScreenCreator::ScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                            bool side) const {
  // The two sides use separate tests: the molecule's works on the graph, the query's on the query
  // object itself.
  const bool complex = target.IsMolecule() ? QZScreenHasComplexRingFramework(target.Graph())
                                           : QZScreenQueryHasComplexRingFramework(*target.Query());
  // The order is that of the constructor's member list, which gives family i the slots 133 + 2i
  // and 134 + 2i: meta6, with i = 3, has 139 and 140.
  const QZScreenSubstitutionFamily families[] = {
      {*orto5Pattern, orto5CommonPatterns, orto5UncommonPatterns, orto5AtomPatterns},
      {*meta5Pattern, meta5CommonPatterns, meta5UncommonPatterns, meta5AtomPatterns},
      {*orto6Pattern, orto6CommonPatterns, orto6UncommonPatterns, orto6AtomPatterns},
      {*meta6Pattern, meta6CommonPatterns, meta6UncommonPatterns, meta6AtomPatterns},
      {*para6Pattern, para6CommonPatterns, para6UncommonPatterns, para6AtomPatterns},
  };
  QZScreenRingSubstitution(screen, target, side, complex, families, slots, 133);
}

void QZSMARTSSubSearchScreenCreator::ScreenThreeAtomPaths(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                          bool side) const {
  // propanePatterns goes in twice, as the patterns with bits of their own and as the common side
  // of the split whose features are slots 181 and 182.
  QZScreenCentres(screen, target, side, propanePatterns, QZScreenThreeAtomPattern(), slots.Bit(181), propanePatterns,
                  slots.Bit(182), propaneUncommonPatterns);
}

}  // namespace QZChem
