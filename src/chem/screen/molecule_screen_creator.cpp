#include "chem/screen/molecule_screen_creator.h"

#include <array>
#include <span>

#include "chem/perceive/rings.h"
#include "chem/screen/fragments.h"
#include "chem/screen/internal/screen_table.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_acceptance.h"
#include "chem/screen/screen_bits.h"
#include "chem/screen/screen_groups.h"
#include "chem/screen/screen_prepare.h"
#include "chem/search/query_mol.h"
#include "chem/search/query_strengthen.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

using ScreenTable::SetSlotsIfAtLeast;
using ScreenTable::SlotRange;

// The first and last slot that no computation sets.
constexpr std::size_t kFirstClearSlot = 17;
constexpr std::size_t kLastClearSlot = 41;

// The hetero and element counts of rings of n atoms on four and four slots.
void ScreenRingHetero(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                      std::span<const std::int32_t, 8> bits) {
  const std::uint32_t h1 = target.CountRingsWithHetero(n, 1);
  const std::uint32_t h2 = target.CountRingsWithHetero(n, 2);
  const std::uint32_t h3 = target.CountRingsWithHetero(n, 3);
  QZScreenSetBitIfAtLeast(screen, bits[0], h1, 1);
  QZScreenSetBitIfAtLeast(screen, bits[1], h1, 2);
  QZScreenSetBitIfAtLeast(screen, bits[2], h2, 1);
  QZScreenSetBitIfAtLeast(screen, bits[3], h3, 1);
  if (h1 == 0) return;
  const std::uint32_t p = target.CountRingsWithElement(n, 7, 1);
  const std::uint32_t q = p > 0 ? target.CountRingsWithElement(n, 7, 2) : 0;
  QZScreenSetBitIfAtLeast(screen, bits[4], p, 1);
  QZScreenSetBitIfAtLeast(screen, bits[5], q, 1);
  QZScreenSetBitIfAtLeast(screen, bits[6], target.CountRingsWithElement(n, 8, 1), 1);
  QZScreenSetBitIfAtLeast(screen, bits[7], target.CountRingsWithElement(n, 16, 1), 1);
}

// A ring family: the counted general pattern, its common patterns run and split.
template <class Common>
void ScreenRingFamily(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZMultiScreenPattern& general,
                      const Common& common, const QZScreenPatterns& uncommon, std::int32_t uncommonBit,
                      std::int32_t rareBit) {
  target.RunFamily(screen, general, true, uncommonBit, common, rareBit, uncommon);
}


// Five- or six-membered rings: the general ring pattern gates the rest; the rings, the
// aromatic and the saturated rings each run their common patterns and split; then
// (six-membered rings) the aliphatic patterns and the hetero and element counts.
template <class AromaticCommon>
void ScreenRingsOfSize(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                       const QZMultiScreenPattern& ring, const QZScreenPatterns& ringCommon,
                       const QZScreenPatterns& ringUncommon, const QZMultiScreenPattern& aromatic,
                       const AromaticCommon& aromaticCommon, const QZScreenPatterns& aromaticUncommon,
                       const QZMultiScreenPattern& saturated, const QZScreenPatterns& saturatedCommon,
                       const QZScreenPatterns& saturatedUncommon, const QZScreenPatterns* aliphatic,
                       std::span<const std::int32_t, 6> splitBits, std::span<const std::int32_t, 8> heteroBits) {
  if (!target.RunFamily(screen, ring, true, splitBits[0], ringCommon, splitBits[1], ringUncommon)) return;
  ScreenRingFamily(screen, target, aromatic, aromaticCommon, aromaticUncommon, splitBits[2], splitBits[3]);
  ScreenRingFamily(screen, target, saturated, saturatedCommon, saturatedUncommon, splitBits[4], splitBits[5]);
  if (aliphatic != nullptr) target.RunAll(screen, *aliphatic);
  ScreenRingHetero(screen, target, n, heteroBits);
}

}  // namespace

bool QZMoleculeSubSearchScreenCreator::CanScreenQuery(const QZQMolBase& query, const char* messageHead) const {
  static const QZScreenAcceptance rules{QZMoleculeScreenAtomKinds(), QZMoleculeScreenBondKinds(), true, true};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

bool QZMoleculeSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const {
  QZStrengthenQueryForScreen(query);
  return QZScreenPrepareAromaticQueryGraph(query);
}

bool QZMoleculeSubSearchScreenCreator::PrepareMolecule(QZMolBase& mol) const { return QZScreenPrepareMolecule(mol); }

bool QZMoleculeSubSearchScreenCreator::ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  screen.SetScreenType(&GetScreenType());
  QZScreenMoleculeTarget(
      screen, mol,
      [this] {
        // Every bit a screen of this type can have.
        std::vector<std::int32_t> neverSet;
        for (std::size_t s = kFirstClearSlot; s <= kLastClearSlot; ++s) neverSet.push_back(slotBits[s]);
        return neverSet;
      },
      [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

bool QZMoleculeSubSearchScreenCreator::ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  screen.SetScreenType(&GetScreenType());
  QZScreenQueryTarget(query, [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

void QZMoleculeSubSearchScreenCreator::Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const bool side = target.IsMolecule();
  const QZMolBase& graph = target.Graph();
  SetSlotsIfAtLeast(screen, slotBits, 0, 4, target.LargestCarbonFragment(), 2, 8);
  SetSlotsIfAtLeast(screen, slotBits, 5, 11, target.LargestSaturatedCarbonFragment(), 2, -6);
  SetSlotsIfAtLeast(screen, slotBits, 12, 16, target.LargestCarbonRingFragment(), 2, -16);
  // Ring systems, read alike on molecules and query graphs: a query's ring system lies
  // inside one of every molecule it matches.
  if (const std::uint32_t n = QZScreenLargestRingSystem(graph); n > 0) {
    SetSlotsIfAtLeast(screen, slotBits, 42, 45, n, 2, -74);
    SetSlotsIfAtLeast(screen, slotBits, 46, 48, QZScreenCountFusionAtoms(graph), 2, -91);
    QZScreenSetBitIfAtLeast(screen, slotBits[49], QZScreenCountBridgeAtoms(graph), 1);
    target.RunAll(screen, fusedRingPatterns);
    target.RunAll(screen, ringFrameworkPatterns);
  }
  for (const auto& [size, slot] : {std::pair<unsigned, std::size_t>{3, 50}, {4, 52}}) {
    if (target.CountRingsOfSize(size) == 0) continue;
    QZScreenSetBitIf(screen, slotBits[slot], true);
    QZScreenSetBitIfAtLeast(screen, slotBits[slot + 1], target.CountRingsWithHetero(size, 1), 1);
  }
  ScreenFiveMemberedRings(screen, target);
  ScreenSixMemberedRings(screen, target);
  ScreenLargeRings(screen, target);
  ScreenRingSubstitution(screen, target, side);
  target.RunAll(screen, ringExoPatterns);
  target.ApplyAll(screen, bondSetters);
  target.ApplyAll(screen, chargeSetters);
  if (halideGate != nullptr && target.Apply(screen, *halideGate) != 0) target.ApplyAll(screen, halogenSetters);
  target.ApplyAll(screen, elementSetters);
  ScreenCarbonGroups(screen, target);
  ScreenNitrogenGroups(screen, target);
  ScreenOxygenGroups(screen, target);
  ScreenSulfurGroups(screen, target);
  ScreenNitrogenOxygenGroups(screen, target);
  for (const QZScreenPatterns* list : {&nsPatterns, &osPatterns, &poPatterns, &nosPatterns, &halidePatterns})
    target.RunAll(screen, *list);
  ScreenTertiaryCentres(screen, target, side);
  ScreenQuaternaryCentres(screen, target, side);
  target.Split(screen, QZScreenTwoAtomPattern(), slotBits[136], ethaneCommonPatterns, slotBits[137],
               ethaneUncommonPatterns);
  ScreenThreeAtomPaths(screen, target, side);
  target.RunAll(screen, butanePatterns);
}

// ---------------------------------------------------------------- the group steps

void QZMoleculeSubSearchScreenCreator::ScreenFiveMemberedRings(QZSubSearchScreen& screen,
                                                               const QZScreenTarget& target) const {
  ScreenRingsOfSize(screen, target, 5, *ring5Pattern, ring5CommonPatterns, ring5UncommonPatterns, *aromatic5Pattern,
                    aromatic5CommonPatterns, aromatic5UncommonPatterns, *saturated5Pattern, saturated5CommonPatterns,
                    saturated5UncommonPatterns, nullptr, SlotRange<6>(slotBits, 54), SlotRange<8>(slotBits, 60));
}

void QZMoleculeSubSearchScreenCreator::ScreenSixMemberedRings(QZSubSearchScreen& screen,
                                                              const QZScreenTarget& target) const {
  ScreenRingsOfSize(screen, target, 6, *ring6Pattern, ring6CommonPatterns, ring6UncommonPatterns, *aromatic6Pattern,
                    aromatic6CommonPatterns, aromatic6UncommonPatterns, *saturated6Pattern, saturated6CommonPatterns,
                    saturated6UncommonPatterns, &aliphatic6Patterns, SlotRange<6>(slotBits, 68),
                    SlotRange<8>(slotBits, 74));
}

void QZMoleculeSubSearchScreenCreator::ScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const QZMolBase& graph = target.Graph();
  std::vector<unsigned> parts(graph.GetMaxAtomIdx() + 1u, 0);
  const unsigned systems = QZDetermineRingSystems(graph, parts.data());
  if (systems == 0) return;
  for (unsigned n = 7; n <= 9; ++n)
    QZScreenSetBitIfAtLeast(screen, slotBits[82 + n - 7], target.CountRingsOfSize(n), 1);
  static const std::vector<unsigned> sizes[] = {
      {10, 11, 12}, {13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}};
  for (std::size_t i = 0; i < 4; ++i)
    QZScreenSetBitIf(screen, slotBits[85 + i],
                     QZScreenHasRingOfSizes(graph, systems, parts, sizes[i], target.IsMolecule()));
}

void QZMoleculeSubSearchScreenCreator::ScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                              bool side) const {
  // The query side, too, reads the framework on the query graph as a molecule's.
  const QZScreenSubstitutionFamily families[] = {
      {*orto5Pattern, orto5CommonPatterns, orto5UncommonPatterns, orto5AtomPatterns},
      {*meta5Pattern, meta5CommonPatterns, meta5UncommonPatterns, meta5AtomPatterns},
      {*orto6Pattern, orto6CommonPatterns, orto6UncommonPatterns, orto6AtomPatterns},
      {*meta6Pattern, meta6CommonPatterns, meta6UncommonPatterns, meta6AtomPatterns},
      {*para6Pattern, para6CommonPatterns, para6UncommonPatterns, para6AtomPatterns},
  };
  QZScreenRingSubstitution(screen, target, side, QZScreenHasComplexRingFramework(target.Graph()), families,
                           SlotRange<10>(slotBits, 89));
}

void QZMoleculeSubSearchScreenCreator::ScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenCarbonGroups(screen, target, SlotRange<2>(slotBits, 99), carbonPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenNitrogenGroups(QZSubSearchScreen& screen,
                                                            const QZScreenTarget& target) const {
  using Path = std::array<std::int32_t, 5>;
  using Branch = std::array<std::int32_t, 6>;
  const Path paths[] = {{7, 1, 6, 2, 6}, {7, 1, 6, 1, 7}, {7, 1, 6, 2, 7}, {6, 1, 7, 1, 7}, {6, 1, 7, 2, 7}};
  for (std::size_t i = 0; i < 5; ++i) QZScreenSetBitIf(screen, slotBits[101 + i], target.HasElementPath(paths[i]));
  const Branch chains[] = {{1, 6, 1, 6, 1, 7}, {2, 6, 1, 6, 1, 7}, {0, 6, 0, 6, 2, 7}};
  for (std::size_t i = 0; i < 3; ++i)
    QZScreenSetBitIf(screen, slotBits[106 + i], target.HasBranchPattern(6, chains[i], false));
  const std::pair<int, Branch> rings[] = {{6, {0, 6, 0, 6, 0, 7}}, {6, {0, 6, 0, 7, 0, 7}}, {7, {0, 6, 0, 6, 0, 6}}};
  for (std::size_t i = 0; i < 3; ++i)
    QZScreenSetBitIf(screen, slotBits[109 + i], target.HasBranchPattern(rings[i].first, rings[i].second, true));
  target.RunAll(screen, nitrogenPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenOxygenGroups(screen, target, SlotRange<13>(slotBits, 112), oxygenPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenSulfurGroups(screen, target, SlotRange<2>(slotBits, 125), sulphurPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenNitrogenOxygenGroups(QZSubSearchScreen& screen,
                                                                  const QZScreenTarget& target) const {
  using Path = std::array<std::int32_t, 5>;
  using Branch = std::array<std::int32_t, 6>;
  const Path paths[] = {{7, 1, 6, 1, 8}, {7, 1, 6, 2, 8}, {8, 1, 7, 1, 6}};
  for (std::size_t i = 0; i < 3; ++i) QZScreenSetBitIf(screen, slotBits[127 + i], target.HasElementPath(paths[i]));
  const Branch branches[] = {{1, 6, 2, 8, 1, 7}, {1, 7, 1, 7, 2, 8}};
  for (std::size_t i = 0; i < 2; ++i)
    QZScreenSetBitIf(screen, slotBits[130 + i], target.HasBranchPattern(6, branches[i], false));
  target.RunAll(screen, noPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenTertiaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                             bool side) const {
  QZScreenCentres(screen, target, side, tertiaryPatterns, QZScreenTertiaryPattern(), slotBits[132],
                  tertiaryCommonPatterns, slotBits[133], tertiaryUncommonPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenQuaternaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                               bool side) const {
  QZScreenCentres(screen, target, side, quaternaryPatterns, QZScreenQuaternaryPattern(), slotBits[134],
                  quaternaryCommonPatterns, slotBits[135], quaternaryUncommonPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenThreeAtomPaths(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                            bool side) const {
  QZScreenCentres(screen, target, side, propanePatterns, QZScreenThreeAtomPattern(), slotBits[138], propanePatterns,
                  slotBits[139], propaneUncommonPatterns);
}

}  // namespace QZChem
