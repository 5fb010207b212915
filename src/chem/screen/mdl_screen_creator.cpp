#include "chem/screen/mdl_screen_creator.h"

#include <array>
#include <span>

#include "chem/screen/element_count_setters.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/exo_bonds.h"
#include "chem/screen/fragments.h"
#include "chem/screen/internal/screen_table.h"
#include "chem/screen/neighbourhoods.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/ring_substitution.h"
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

// Aromatic rings are counted as the MDL screen type says: six-rings of alternating single
// and double bonds count too.
constexpr int kAromaticMode = 2;

// Slots that no computation sets: two radius-1 neighbourhood counts and the ring nitrogen
// next to a substituent of nitrogen or oxygen.
constexpr std::size_t kNeverSetSlots[] = {24, 25, 170, 171};
// The permutation entries past the last registration: bits that belong to no feature.
constexpr std::size_t kFirstUnusedEntry = 893;

// Slots first, first + 1, .. with the thresholds 1, 2, .. up to `slots` slots.
void SetCountSlots(QZSubSearchScreen& screen, const std::vector<std::int32_t>& slotBits, std::size_t first,
                   std::size_t slots, std::uint32_t n) {
  for (std::size_t i = 0; i < slots; ++i) QZScreenSetBitIfAtLeast(screen, slotBits[first + i], n, static_cast<std::uint32_t>(i + 1));
}

// The molecule counter or its query twin, as the target says.
template <class Mol, class Query, class... Args>
auto Twin(const QZScreenTarget& target, Mol mol, Query query, const Args&... args) {
  return target.IsMolecule() ? mol(target.Graph(), args...) : query(*target.Query(), args...);
}

// One row of an element atom group: a count of atoms of the element by a number, on
// `slots` consecutive slots from `first`. A threshold row sets them at 1, 2, .. of one
// count (with the number `n`); a value row sets each at 1 of the count with n, n + 1, ..
// (the values are listed where they skip).
enum class Count { Atoms, Aromatic, Aliphatic, InRing, MinHvyValence, BondOrder, Connections, HCount, MinHCount, NearRing };
struct AtomRow {
  Count count;
  int n;
  std::size_t first;
  std::size_t slots;
  bool values = false;
  std::array<int, 3> listed{};  // value rows whose numbers skip: the numbers, by slot
};

std::uint32_t CountAtoms(const QZScreenTarget& t, int element, Count count, int n) {
  switch (count) {
    case Count::Atoms: return Twin(t, QZScreenCountElement, QZScreenQueryCountElement, element);
    case Count::Aromatic: return Twin(t, QZScreenCountAromaticElement, QZScreenQueryCountAromaticElement, element);
    case Count::Aliphatic: return Twin(t, QZScreenCountAliphaticElement, QZScreenQueryCountAliphaticElement, element);
    case Count::InRing: return Twin(t, QZScreenCountRingElement, QZScreenQueryCountRingElement, element);
    case Count::MinHvyValence:
      return Twin(t, QZScreenCountElementMinHvyValence, QZScreenQueryCountElementMinHvyValence, element, n);
    case Count::BondOrder:
      return Twin(t, QZScreenCountElementBondOrderAtoms, QZScreenQueryCountElementBondOrderAtoms, element, n, 1);
    case Count::Connections:
      return Twin(t, QZScreenCountElementConnections, QZScreenQueryCountElementConnections, element, n);
    case Count::HCount: return Twin(t, QZScreenCountElementHCount, QZScreenQueryCountElementHCount, element, n);
    case Count::MinHCount:
      return Twin(t, QZScreenCountElementMinHCount, QZScreenQueryCountElementMinHCount, element, n);
    case Count::NearRing:
      return Twin(t, QZScreenCountElementNearRingAtoms, QZScreenQueryCountElementNearRingAtoms, element, 1u,
                  static_cast<unsigned>(n));
  }
  return 0;
}

// The group of one element: nothing without an atom of it, else every row in order.
void ScreenElementAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target, const std::vector<std::int32_t>& slotBits,
                        int element, std::span<const AtomRow> rows) {
  if (CountAtoms(target, element, Count::Atoms, 0) == 0) return;
  for (const AtomRow& row : rows) {
    if (!row.values) {
      SetCountSlots(screen, slotBits, row.first, row.slots, CountAtoms(target, element, row.count, row.n));
      continue;
    }
    for (std::size_t i = 0; i < row.slots; ++i) {
      const int n = row.listed[0] != 0 || row.listed[1] != 0 ? row.listed[i] : row.n + static_cast<int>(i);
      QZScreenSetBitIfAtLeast(screen, slotBits[row.first + i], CountAtoms(target, element, row.count, n), 1);
    }
  }
}

using Ring = std::vector<std::int32_t>;

// The element rings of the five-membered ring group (slots 79 to 89) and of the
// six-membered one (113 to 123): element, order of the bond to the next atom, ...
const std::vector<Ring>& FiveRings() {
  static const std::vector<Ring> rings = {
      {6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, {7, 1, 6, 1, 6, 1, 6, 1, 6, 1}, {7, 1, 6, 2, 6, 1, 6, 2, 6, 1},
      {6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {7, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {7, 0, 7, 0, 6, 0, 6, 0, 6, 0},
      {7, 0, 6, 0, 7, 0, 6, 0, 6, 0}, {8, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {8, 0, 6, 0, 8, 0, 6, 0, 6, 0},
      {16, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {16, 0, 6, 0, 7, 0, 6, 0, 6, 0},
  };
  return rings;
}

const std::vector<Ring>& SixRings() {
  static const std::vector<Ring> rings = {
      {6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, {6, 2, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, {6, 2, 6, 1, 6, 2, 6, 1, 6, 1, 6, 1},
      {6, 2, 6, 1, 6, 2, 6, 1, 6, 2, 6, 1}, {7, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, {6, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0},
      {7, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {7, 0, 7, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {7, 0, 6, 0, 7, 0, 6, 0, 6, 0, 6, 0},
      {7, 0, 6, 0, 6, 0, 7, 0, 6, 0, 6, 0}, {8, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0},
  };
  return rings;
}

}  // namespace

bool QZMDLSubSearchScreenCreator::CanScreenQuery(const QZQMolBase& query, const char* messageHead) const {
  static const QZScreenAcceptance rules{QZMDLScreenAtomKinds(), QZMDLScreenBondKinds(), false, false};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

bool QZMDLSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const {
  return QZScreenPrepareAromaticQueryGraph(query);
}

bool QZMDLSubSearchScreenCreator::PrepareMolecule(QZMolBase& mol) const { return QZScreenPrepareMolecule(mol); }

bool QZMDLSubSearchScreenCreator::ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  screen.SetScreenType(&GetScreenType());
  QZScreenMoleculeTarget(
      screen, mol,
      [this] {
        // Every bit a screen of this type can have.
        std::vector<std::int32_t> neverSet;
        for (const std::size_t s : kNeverSetSlots) neverSet.push_back(slotBits[s]);
        for (std::size_t k = kFirstUnusedEntry; k < static_cast<std::size_t>(GetScreenType().GetNumBits()); ++k)
          neverSet.push_back(QZMDLScreenBitPermutation[k]);
        return neverSet;
      },
      [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

bool QZMDLSubSearchScreenCreator::ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  screen.SetScreenType(&GetScreenType());
  QZScreenQueryTarget(query, [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

void QZMDLSubSearchScreenCreator::Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const bool side = target.IsMolecule();
  const QZMolBase& graph = target.Graph();
  SetSlotsIfAtLeast(screen, slotBits, 0, 4, target.LargestCarbonFragment(), 2, 8);
  SetSlotsIfAtLeast(screen, slotBits, 5, 11, target.LargestSaturatedCarbonFragment(), 2, -6);
  SetSlotsIfAtLeast(screen, slotBits, 12, 16, target.LargestCarbonRingFragment(), 2, -18);
  ScreenSaturatedFragments(screen, target);
  // Ring systems, read alike on molecules and query graphs: a query's ring system lies
  // inside one of every molecule it matches.
  if (const std::uint32_t n = QZScreenLargestRingSystem(graph); n > 0) {
    SetSlotsIfAtLeast(screen, slotBits, 40, 42, n, 2, -70);
    SetSlotsIfAtLeast(screen, slotBits, 43, 45, QZScreenCountFusionAtoms(graph), 2, -85);
    QZScreenSetBitIfAtLeast(screen, slotBits[46], QZScreenCountBridgeAtoms(graph), 1);
    target.RunAll(screen, fusedRingPatterns);
    target.RunAll(screen, ringFrameworkPatterns);
  }
  ScreenThreeMemberedRings(screen, target);
  ScreenFourMemberedRings(screen, target);
  ScreenFiveMemberedRings(screen, target);
  ScreenSixMemberedRings(screen, target);
  // Rings of 7, 8 and 9 atoms.
  for (unsigned n = 7; n <= 9; ++n) {
    const std::size_t first = n == 7 ? 125 : n == 8 ? 130 : 133;
    const std::uint32_t c = target.CountRingsOfSize(n);
    if (c == 0) continue;
    QZScreenSetBitIf(screen, slotBits[first], true);
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 1], target.CountRingsWithHetero(n, 1), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[first + 2], target.CountRingsWithHetero(n, 2), 1);
    if (n != 7) continue;
    QZScreenSetBitIfAtLeast(screen, slotBits[128], target.CountAromaticRingsOfSize(7, kAromaticMode), 1);
    QZScreenSetBitIfAtLeast(screen, slotBits[129], target.CountSaturatedRings(7), 1);
  }
  ScreenLargeRings(screen, target);
  ScreenRingSubstitution(screen, target);
  ScreenExocyclicBonds(screen, target);
  QZScreenSetBitIfAtLeast(screen, slotBits[230], Twin(target, QZScreenCountTripleBonds, QZScreenQueryCountTripleBonds), 1);
  QZScreenSetBitIfAtLeast(screen, slotBits[231],
                          Twin(target, QZScreenCountChargeAtoms, QZScreenQueryCountChargeAtoms, 1, 0), 1);
  QZScreenSetBitIfAtLeast(screen, slotBits[232],
                          Twin(target, QZScreenCountChargeAtoms, QZScreenQueryCountChargeAtoms, -1, 0), 1);
  // Carbon hydrogens: ring carbons with one or more, any carbons with two, three or more,
  // =[CH2] and #[CH].
  SetCountSlots(screen, slotBits, 233, 4,
                Twin(target, QZScreenCountRingElementMinHCount, QZScreenQueryCountRingElementMinHCount, 6, 1));
  SetCountSlots(screen, slotBits, 237, 3,
                Twin(target, QZScreenCountElementMinHCount, QZScreenQueryCountElementMinHCount, 6, 2));
  SetCountSlots(screen, slotBits, 240, 3,
                Twin(target, QZScreenCountElementMinHCount, QZScreenQueryCountElementMinHCount, 6, 3));
  QZScreenSetBitIfAtLeast(
      screen, slotBits[243],
      Twin(target, QZScreenCountElementHBondOrderAtoms, QZScreenQueryCountElementHBondOrderAtoms, 6, 2, 2), 1);
  QZScreenSetBitIfAtLeast(
      screen, slotBits[244],
      Twin(target, QZScreenCountElementHBondOrderAtoms, QZScreenQueryCountElementHBondOrderAtoms, 6, 3, 1), 1);
  ScreenNitrogenAtoms(screen, target);
  ScreenOxygenAtoms(screen, target);
  ScreenSulfurAtoms(screen, target);
  ScreenPhosphorusAtoms(screen, target);
  // Setters; each gate sets its own bits as it counts.
  if (target.Apply(screen, *halideGate) > 0) target.ApplyAll(screen, halogenSetters);
  target.ApplyAll(screen, elementSetters);
  if (target.Apply(screen, *noGate) > 0) target.ApplyAll(screen, noSetters);
  if (target.Apply(screen, *osGate) > 0) target.ApplyAll(screen, osSetters);
  if (target.Apply(screen, *nosGate) > 0) target.ApplyAll(screen, nosSetters);
  ScreenNonCarbonNeighbourhoods(screen, target);
  ScreenCarbonGroups(screen, target);
  ScreenNitrogenGroups(screen, target);
  ScreenOxygenGroups(screen, target);
  ScreenSulfurGroups(screen, target);
  ScreenNitrogenOxygenGroups(screen, target);
  for (const QZScreenPatterns* list : {&nsPatterns, &osPatterns, &poPatterns, &nosPatterns, &halidePatterns})
    target.RunAll(screen, *list);
  ScreenTertiaryCentres(screen, target, side);
  ScreenQuaternaryCentres(screen, target, side);
  static const QZScreenPatterns noPaths;
  QZScreenCentres(screen, target, side, noPaths, QZScreenThreeAtomPattern(), slotBits[411], pathCommonPatterns,
                  slotBits[412], pathUncommonPatterns);
}

// ---------------------------------------------------------------- the group steps

void QZMDLSubSearchScreenCreator::ScreenSaturatedFragments(QZSubSearchScreen& screen,
                                                           const QZScreenTarget& target) const {
  QZScreenSaturatedFragments(screen, target, SlotRange<23>(slotBits, 17));
}

void QZMDLSubSearchScreenCreator::ScreenThreeMemberedRings(QZSubSearchScreen& screen,
                                                           const QZScreenTarget& target) const {
  QZScreenThreeMemberedRings(screen, target, SlotRange<6>(slotBits, 47), commonRing3Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenFourMemberedRings(QZSubSearchScreen& screen,
                                                          const QZScreenTarget& target) const {
  QZScreenFourMemberedRings(screen, target, SlotRange<6>(slotBits, 53), commonRing4Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenFiveMemberedRings(QZSubSearchScreen& screen,
                                                          const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(5);
  if (rings == 0) return;
  QZScreenFiveMemberedRingCounts(screen, target, rings, kAromaticMode, SlotRange<20>(slotBits, 59));
  const std::size_t n = FiveRings().size();
  QZScreenElementRings(screen, target, 5, rings, FiveRings(), std::span(slotBits).subspan(79, n), slotBits[79 + n],
                       commonRing5Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenSixMemberedRings(QZSubSearchScreen& screen,
                                                         const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(6);
  if (rings == 0) return;
  // Slot 98 counts rings of four carbons, although its description says five.
  QZScreenSixMemberedRingCounts(screen, target, rings, kAromaticMode, SlotRange<22>(slotBits, 91));
  const std::size_t n = SixRings().size();
  QZScreenElementRings(screen, target, 6, rings, SixRings(), std::span(slotBits).subspan(113, n), slotBits[113 + n],
                       commonRing6Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenLargeRings(screen, target, SlotRange<5>(slotBits, 136));
}

void QZMDLSubSearchScreenCreator::ScreenRingSubstitution(QZSubSearchScreen& screen,
                                                         const QZScreenTarget& target) const {
  const QZMolBase& graph = target.Graph();
  QZScreenRingParts atomParts;
  QZScreenRingParts bondParts;
  // The pair tests of distance d in the k systems of rings of n atoms.
  const auto pairs = [&](unsigned d, unsigned n, std::uint32_t k) {
    return Twin(target, QZScreenCountRingBranchPairs, QZScreenQueryCountRingBranchPairs, d, n, k, atomParts, bondParts);
  };
  const auto hetero = [&](unsigned d, unsigned n, std::uint32_t k) {
    return Twin(target, QZScreenHasHeteroRingBranchPair, QZScreenQueryHasHeteroRingBranchPair, d, n, k, atomParts,
                bondParts);
  };
  const auto elementPair = [&](unsigned d, unsigned n, int z1, int z2, std::uint32_t k) {
    return Twin(target, QZScreenHasElementRingBranchPair, QZScreenQueryHasElementRingBranchPair, d, n, z1, z2, k,
                atomParts, bondParts);
  };
  const auto ringElement = [&](unsigned d, unsigned n, int z, int e, std::uint32_t k) {
    return Twin(target, QZScreenHasRingElementWithBranch, QZScreenQueryHasRingElementWithBranch, d, n, z, e, k,
                atomParts, bondParts);
  };
  // Size 5: orto and meta, eight slots each.
  if (const std::uint32_t k = QZScreenNumberRingSizeSystems(graph, 5, atomParts, bondParts); k > 0) {
    static constexpr std::array<int, 4> kElements = {6, 7, 8, 16};
    for (unsigned d = 1; d <= 2; ++d) {
      const std::size_t first = d == 1 ? 141 : 149;
      const std::uint32_t c = pairs(d, 5, k);
      SetCountSlots(screen, slotBits, first, 3, c);
      if (c == 0) continue;
      QZScreenSetBitIf(screen, slotBits[first + 3], hetero(d, 5, k));
      for (std::size_t i = 0; i < kElements.size(); ++i)
        QZScreenSetBitIf(screen, slotBits[first + 4 + i], elementPair(d, 5, 6, kElements[i], k));
    }
  }
  // Size 6: orto, meta and para, fifteen slots each.
  if (const std::uint32_t k = QZScreenNumberRingSizeSystems(graph, 6, atomParts, bondParts); k > 0) {
    static constexpr std::array<std::pair<int, int>, 7> kPairs = {{{6, 6}, {6, 7}, {6, 8}, {6, 16}, {7, 7}, {8, 8}, {7, 8}}};
    for (unsigned d = 1; d <= 3; ++d) {
      const std::size_t first = 157 + 15 * (d - 1);
      const std::uint32_t c = pairs(d, 6, k);
      SetCountSlots(screen, slotBits, first, 4, c);
      if (c > 0) {
        QZScreenSetBitIf(screen, slotBits[first + 4], hetero(d, 6, k));
        for (std::size_t i = 0; i < kPairs.size(); ++i)
          QZScreenSetBitIf(screen, slotBits[first + 5 + i], elementPair(d, 6, kPairs[i].first, kPairs[i].second, k));
      }
      // A ring nitrogen d bonds from a substituent of C, N, O; at orto only C (the N and O
      // slots stay clear).
      const std::size_t substituents = d == 1 ? 1 : 3;
      for (std::size_t i = 0; i < substituents; ++i)
        QZScreenSetBitIf(screen, slotBits[first + 12 + i], ringElement(d, 6, 7, i == 0 ? 6 : i == 1 ? 7 : 8, k));
    }
  }
  if (const std::uint32_t k = QZScreenNumberRingSizeSystems(graph, 7, atomParts, bondParts); k > 0) {
    for (unsigned d = 1; d <= 3; ++d)
      QZScreenSetBitIf(screen, slotBits[202 + d - 1],
                       Twin(target, QZScreenHasRingBranchPair, QZScreenQueryHasRingBranchPair, d, 7u, k, atomParts,
                            bondParts));
  }
  target.RunAll(screen, ringPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenExocyclicBonds(QZSubSearchScreen& screen,
                                                       const QZScreenTarget& target) const {
  const QZMolBase& graph = target.Graph();
  QZSystem::QZBitVector ring5;
  QZSystem::QZBitVector ring6;
  const bool found5 = QZScreenHasRingOfSize(graph, 5, ring5);
  const bool found6 = QZScreenHasRingOfSize(graph, 6, ring6);
  const auto exo = [&](int element, int order) {
    return Twin(target, QZScreenCountExoBondAtoms, QZScreenQueryCountExoBondAtoms, element, order, 0u);
  };
  const auto exoIn = [&](int element, int order, const QZSystem::QZBitVector& atoms) {
    return Twin(target, QZScreenCountExoBondAtomsInSet, QZScreenQueryCountExoBondAtomsInSet, element, order, 1u,
                atoms);
  };
  // Element, first slot, slots of the single-bond counts.
  struct Row {
    int element;
    std::size_t first;
    std::size_t singles;
  };
  for (const Row& row : {Row{6, 205, 3}, Row{7, 213, 3}, Row{8, 221, 2}}) {
    SetCountSlots(screen, slotBits, row.first, row.singles, exo(row.element, 1));
    std::size_t s = row.first + row.singles;
    QZScreenSetBitIfAtLeast(screen, slotBits[s], exo(row.element, 2), 1);
    if (found5) {
      QZScreenSetBitIfAtLeast(screen, slotBits[s + 1], exoIn(row.element, 1, ring5), 1);
      QZScreenSetBitIfAtLeast(screen, slotBits[s + 2], exoIn(row.element, 2, ring5), 1);
    }
    if (found6) {
      QZScreenSetBitIfAtLeast(screen, slotBits[s + 3], exoIn(row.element, 1, ring6), 1);
      QZScreenSetBitIfAtLeast(screen, slotBits[s + 4], exoIn(row.element, 2, ring6), 1);
    }
  }
  QZScreenSetBitIfAtLeast(screen, slotBits[228], exo(16, 1), 1);
  QZScreenSetBitIfAtLeast(screen, slotBits[229], exo(16, 2), 1);
}

void QZMDLSubSearchScreenCreator::ScreenNitrogenAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 0, 245, 4},         {Count::Aromatic, 0, 249, 4},      {Count::Aliphatic, 0, 253, 3},
      {Count::InRing, 0, 256, 4},        {Count::MinHvyValence, 2, 260, 3}, {Count::MinHvyValence, 3, 263, 3},
      {Count::MinHvyValence, 4, 266, 1}, {Count::BondOrder, 2, 267, 2},     {Count::BondOrder, 3, 269, 1},
      {Count::Connections, 1, 270, 4, true}, {Count::HCount, 0, 274, 3, true}, {Count::MinHCount, 1, 277, 2},
      {Count::MinHCount, 2, 279, 2},     {Count::NearRing, 1, 281, 2},      {Count::NearRing, 2, 283, 2},
      {Count::NearRing, 3, 285, 2},
  };
  ScreenElementAtoms(screen, target, slotBits, 7, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenOxygenAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 0, 287, 4},         {Count::Aromatic, 0, 291, 1},      {Count::Aliphatic, 0, 292, 2},
      {Count::InRing, 0, 294, 2},        {Count::MinHvyValence, 2, 296, 4}, {Count::MinHvyValence, 3, 300, 2},
      {Count::BondOrder, 2, 302, 3},     {Count::Connections, 1, 305, 3, true}, {Count::HCount, 0, 308, 2, true},
      {Count::MinHCount, 1, 310, 2},     {Count::NearRing, 1, 312, 2},
  };
  ScreenElementAtoms(screen, target, slotBits, 8, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenSulfurAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 0, 314, 3},         {Count::Aromatic, 0, 317, 1},      {Count::Aliphatic, 0, 318, 2},
      {Count::MinHvyValence, 2, 320, 2}, {Count::MinHvyValence, 3, 322, 1}, {Count::MinHvyValence, 4, 323, 1},
      {Count::MinHvyValence, 6, 324, 1}, {Count::BondOrder, 2, 325, 2},     {Count::Connections, 0, 327, 3, true, {1, 2, 4}},
      {Count::HCount, 1, 330, 1, true},  {Count::NearRing, 1, 331, 3, true},
  };
  ScreenElementAtoms(screen, target, slotBits, 16, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenPhosphorusAtoms(QZSubSearchScreen& screen,
                                                        const QZScreenTarget& target) const {
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 0, 334, 2},         {Count::Aromatic, 0, 336, 1},      {Count::Aliphatic, 0, 337, 1},
      {Count::MinHvyValence, 2, 338, 2}, {Count::MinHvyValence, 3, 340, 2}, {Count::MinHvyValence, 4, 342, 2},
      {Count::Connections, 4, 344, 1, true},
  };
  ScreenElementAtoms(screen, target, slotBits, 15, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenNonCarbonNeighbourhoods(QZSubSearchScreen& screen,
                                                                const QZScreenTarget& target) const {
  struct Row {
    unsigned k, r;
    std::size_t first, slots;
  };
  for (const Row& row : {Row{2, 1, 345, 4}, Row{3, 1, 349, 4}, Row{4, 1, 353, 2}, Row{2, 2, 355, 4}, Row{3, 2, 359, 4},
                         Row{4, 2, 363, 4}})
    SetCountSlots(screen, slotBits, row.first, row.slots,
                  Twin(target, QZScreenCountAtomsWithNonCarbonNeighbours,
                       QZScreenQueryCountAtomsWithNonCarbonNeighbours, row.k, row.r));
}

void QZMDLSubSearchScreenCreator::ScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenCarbonGroups(screen, target, SlotRange<2>(slotBits, 367), carbonPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenNitrogenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenNitrogenGroups(screen, target, SlotRange<13>(slotBits, 369), nitrogenPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenOxygenGroups(screen, target, SlotRange<13>(slotBits, 382), oxygenPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenSulfurGroups(screen, target, SlotRange<2>(slotBits, 395), sulphurPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenNitrogenOxygenGroups(QZSubSearchScreen& screen,
                                                             const QZScreenTarget& target) const {
  QZScreenNitrogenOxygenGroups(screen, target, SlotRange<10>(slotBits, 397), noPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenTertiaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                        bool side) const {
  QZScreenCentres(screen, target, side, tertiaryPatterns, QZScreenTertiaryPattern(), slotBits[407],
                  tertiaryCommonPatterns, slotBits[408], tertiaryUncommonPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenQuaternaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                          bool side) const {
  QZScreenCentres(screen, target, side, quaternaryPatterns, QZScreenQuaternaryPattern(), slotBits[409],
                  quaternaryCommonPatterns, slotBits[410], quaternaryUncommonPatterns);
}

}  // namespace QZChem
