#include "chem/screen/smarts_screen_creator.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "chem/screen/fragments.h"
#include "chem/screen/internal/screen_table.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/screen_acceptance.h"
#include "chem/screen/screen_bits.h"
#include "chem/screen/screen_groups.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_prepare.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

using ScreenTable::SetSlotsIfAtLeast;
using ScreenTable::SlotRange;

// Aromatic rings are those whose atoms are all aromatic: mode 3, this screen's type id.
constexpr int kAromaticMode = 3;
// The features the constructor registers; the table's later entries are never reached.
constexpr std::int32_t kRegisteredFeatures = 876;

// The element rings of the five- and six-membered ring groups, all bonds any: the
// elements in ring order, each followed by order 0.
std::vector<std::int32_t> AnyBondRing(std::initializer_list<std::int32_t> elements) {
  std::vector<std::int32_t> ring;
  for (const std::int32_t element : elements) ring.insert(ring.end(), {element, 0});
  return ring;
}

const std::vector<std::vector<std::int32_t>>& FiveRings() {
  static const std::vector<std::vector<std::int32_t>> rings{
      AnyBondRing({6, 6, 6, 6, 6}), AnyBondRing({7, 6, 6, 6, 6}),  AnyBondRing({7, 7, 6, 6, 6}),
      AnyBondRing({7, 6, 7, 6, 6}), AnyBondRing({8, 6, 6, 6, 6}),  AnyBondRing({8, 6, 8, 6, 6}),
      AnyBondRing({16, 6, 6, 6, 6}), AnyBondRing({16, 6, 7, 6, 6}),
  };
  return rings;
}

const std::vector<std::vector<std::int32_t>>& SixRings() {
  static const std::vector<std::vector<std::int32_t>> rings{
      AnyBondRing({6, 6, 6, 6, 6, 6}), AnyBondRing({7, 6, 6, 6, 6, 6}), AnyBondRing({7, 7, 6, 6, 6, 6}),
      AnyBondRing({7, 6, 7, 6, 6, 6}), AnyBondRing({7, 6, 6, 7, 6, 6}), AnyBondRing({8, 6, 6, 6, 6, 6}),
  };
  return rings;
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
  QZScreenMoleculeTarget(
      screen, mol,
      [this] {
        // Every bit but those no screen of this type sets (slots 24 and 25, the unreached entries).
        std::vector<std::int32_t> never{slotBits[24], slotBits[25]};
        never.insert(never.end(), QZSMARTSScreenBitPermutation + kRegisteredFeatures,
                     QZSMARTSScreenBitPermutation + 896);
        return never;
      },
      [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

bool QZSMARTSSubSearchScreenCreator::ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  screen.SetScreenType(&GetScreenType());
  QZScreenQueryTarget(query, [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

void QZSMARTSSubSearchScreenCreator::Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const bool side = target.IsMolecule();
  const QZMolBase& graph = target.Graph();
  SetSlotsIfAtLeast(screen, slotBits, 0, 4, target.LargestCarbonFragment(), 2, 8);
  SetSlotsIfAtLeast(screen, slotBits, 5, 11, target.LargestSaturatedCarbonFragment(), 2, -6);
  SetSlotsIfAtLeast(screen, slotBits, 12, 16, target.LargestCarbonRingFragment(), 2, -16);
  QZScreenSaturatedFragments(screen, target, SlotRange<23>(slotBits, 17));
  // Ring systems, read alike on molecules and query graphs: a query's ring system lies
  // inside one of every molecule it matches.
  if (const std::uint32_t n = QZScreenLargestRingSystem(graph); n > 0) {
    SetSlotsIfAtLeast(screen, slotBits, 40, 42, n, 2, -70);
    SetSlotsIfAtLeast(screen, slotBits, 43, 45, QZScreenCountFusionAtoms(graph), 2, -85);
    QZScreenSetBitIfAtLeast(screen, slotBits[46], QZScreenCountBridgeAtoms(graph), 1);
    target.RunAll(screen, fusedRingPatterns);
    target.RunAll(screen, ringFrameworkPatterns);
  }
  QZScreenThreeMemberedRings(screen, target, SlotRange<6>(slotBits, 47), commonRing3Patterns);
  QZScreenFourMemberedRings(screen, target, SlotRange<6>(slotBits, 53), commonRing4Patterns);
  ScreenFiveMemberedRings(screen, target);
  ScreenSixMemberedRings(screen, target);
  ScreenMediumRings(screen, target);
  QZScreenLargeRings(screen, target, SlotRange<5>(slotBits, 128));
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
  QZScreenNitrogenGroups(screen, target, SlotRange<13>(slotBits, 143), nitrogenPatterns);
  QZScreenOxygenGroups(screen, target, SlotRange<13>(slotBits, 156), oxygenPatterns);
  QZScreenSulfurGroups(screen, target, SlotRange<2>(slotBits, 169), sulphurPatterns);
  QZScreenNitrogenOxygenGroups(screen, target, SlotRange<10>(slotBits, 171), noPatterns);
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
  QZScreenFiveMemberedRingCounts(screen, target, rings, kAromaticMode, SlotRange<20>(slotBits, 59));
  QZScreenElementRings(screen, target, 5, rings, FiveRings(), SlotRange<8>(slotBits, 79), slotBits[87],
                       commonRing5Patterns);
}

void QZSMARTSSubSearchScreenCreator::ScreenSixMemberedRings(QZSubSearchScreen& screen,
                                                            const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(6);
  if (rings == 0) return;
  QZScreenSixMemberedRingCounts(screen, target, rings, kAromaticMode, SlotRange<22>(slotBits, 88));
  QZScreenElementRings(screen, target, 6, rings, SixRings(), SlotRange<6>(slotBits, 110), slotBits[116],
                       commonRing6Patterns);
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
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 3], target.CountAromaticRingsOfSize(7, kAromaticMode), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 4], target.CountSaturatedRings(7), 1);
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
