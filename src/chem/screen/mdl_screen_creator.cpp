/*
 * Fills the slots of the MDL screen from a molecule or a query, going from carbon fragments
 * through rings, ring substitution and atom counts to functional groups and branching centres.
 * Counts that must differ between the two sides go through Twin, which picks the molecule counter
 * or its query counterpart; ring systems and ring numbering are read from the graph on both sides.
 * The literal slot numbers are the layout of the screen, and a change to one moves what that bit
 * means. SetCount answers the slot after the run it wrote, and many steps chain on that answer.
 * Queries need PrepareQuery before Screen, because the patterns and ring steps read the graph.
 */
#include "chem/screen/mdl_screen_creator.h"

#include <array>
#include <span>

#include "chem/screen/element_count_setters.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/exo_bonds.h"
#include "chem/screen/fragments.h"
#include "chem/screen/neighbourhoods.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/ring_substitution.h"
#include "chem/screen/screen_acceptance.h"
#include "chem/screen/screen_bits.h"
#include "chem/screen/screen_groups.h"
#include "chem/screen/screen_prepare.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

// Aromatic rings are counted as the MDL screen type says: six-rings of alternating single
// and double bonds count too.
constexpr int kAromaticMode = 2;

// The molecule counter or its query twin, as the target says.
template <class Mol, class Query, class... Args>
auto Twin(const QZScreenTarget& target, Mol mol, Query query, const Args&... args) {
  // Both counters must accept the same arguments after the first. The query pointer is
  // dereferenced only when the target is no molecule.
  return target.IsMolecule() ? mol(target.Graph(), args...) : query(*target.Query(), args...);
}

// One row of an element atom group: the atoms of the element counted as `count` says,
// with the number `n`, handed to the run of slots at `first`.
enum class Count { Atoms, Aromatic, Aliphatic, InRing, MinHvyValence, BondOrder, Connections, HCount, MinHCount, NearRing };
struct AtomRow {
  Count count;
  std::size_t first;
  // Atoms, Aromatic, Aliphatic and InRing ignore it, so their rows leave it out. HCount rows write
  // their 0, because there it is a real argument: no hydrogens.
  int n = 0;
};

std::uint32_t CountAtoms(const QZScreenTarget& t, int element, Count count, int n) {
  // There is no default case, so a compiler can warn when a new enumerator is left without a
  // counter. The return after the switch serves only values outside the enumeration.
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
void ScreenElementAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                        int element, std::span<const AtomRow> rows) {
  // The other rows count parts of these same atoms, so without one of them they would all be zero
  // and their counters need not run.
  if (CountAtoms(target, element, Count::Atoms, 0) == 0) return;
  // Each row carries its own first slot, so rows can be added or reordered without moving the
  // others.
  for (const AtomRow& row : rows) slots.SetCount(screen, row.first, CountAtoms(target, element, row.count, row.n));
}

using Ring = std::vector<std::int32_t>;

// The element rings of the five-membered ring group (slots 79 to 89) and of the
// six-membered one (113 to 123): element, order of the bond to the next atom, ...
const std::vector<Ring>& FiveRings() {
  // Built once, on the first call. Ten numbers describe five atoms, and the last order closes the
  // ring back to the first atom. The position in the list decides the slot: the eleven entries
  // fill 79 to 89, so the third one, N-C=C-C=C closed by a single bond, belongs to slot 81. New
  // entries in the middle would shift the later ones.
  static const std::vector<Ring> rings = {
      {6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, {7, 1, 6, 1, 6, 1, 6, 1, 6, 1}, {7, 1, 6, 2, 6, 1, 6, 2, 6, 1},
      {6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {7, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {7, 0, 7, 0, 6, 0, 6, 0, 6, 0},
      {7, 0, 6, 0, 7, 0, 6, 0, 6, 0}, {8, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {8, 0, 6, 0, 8, 0, 6, 0, 6, 0},
      {16, 0, 6, 0, 6, 0, 6, 0, 6, 0}, {16, 0, 6, 0, 7, 0, 6, 0, 6, 0},
  };
  return rings;
}

const std::vector<Ring>& SixRings() {
  // Twelve numbers describe six atoms, laid out as in the five-membered list. The first four
  // entries are all carbon and differ in their double bonds: none, one, two and three. The fourth,
  // with alternating bonds, therefore belongs to slot 116.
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
  // Built on the first call and shared by later ones; the language runs this initialization once
  // even when several threads arrive together.
  static const QZScreenAcceptance rules{QZMDLScreenAtomKinds(), QZMDLScreenBondKinds(), false, false};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

bool QZMDLSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const {
  // Screen runs patterns on the query's graph and reads ring systems from it, so the graph has to
  // carry what the expressions fix before Screen sees it.
  return QZScreenPrepareAromaticQueryGraph(query);
}

void QZMDLSubSearchScreenCreator::Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const bool side = target.IsMolecule();
  const QZMolBase& graph = target.Graph();
  // The distance to the next start is the room a run has for its thresholds: 0 to 4 here, 5 to 11
  // for the single-bonded carbons and 12 to 16 for the ring carbons.
  slots.SetCount(screen, 0, target.LargestCarbonFragment());
  slots.SetCount(screen, 5, target.LargestSaturatedCarbonFragment());
  slots.SetCount(screen, 12, target.LargestCarbonRingFragment());
  ScreenSaturatedFragments(screen, target);
  // Ring systems, read alike on molecules and query graphs: a query's ring system lies
  // inside one of every molecule it matches.
  if (const std::uint32_t n = QZScreenLargestRingSystem(graph); n > 0) {
    // Fusion and bridge atoms and the two pattern lists need a ring system, so all of them wait
    // behind this one count. The same functions serve both sides here, without Twin.
    slots.SetCount(screen, 40, n);
    slots.SetCount(screen, 43, QZScreenCountFusionAtoms(graph));
    slots.SetCount(screen, 46, QZScreenCountBridgeAtoms(graph));
    target.RunAll(screen, fusedRingPatterns);
    target.RunAll(screen, ringFrameworkPatterns);
  }
  ScreenThreeMemberedRings(screen, target);
  ScreenFourMemberedRings(screen, target);
  ScreenFiveMemberedRings(screen, target);
  ScreenSixMemberedRings(screen, target);
  // Rings of 7, 8 and 9 atoms.
  for (const auto& [n, first] : {std::pair<unsigned, std::size_t>{7, 125}, {8, 130}, {9, 133}}) {
    const std::uint32_t c = target.CountRingsOfSize(n);
    // Without a ring of this size the hetero, aromatic and saturated counts would be zero too, so
    // its slots simply stay clear.
    if (c == 0) continue;
    // The counts follow one another through the returned slot. Size 7 has five of them for slots
    // 125 to 129, sizes 8 and 9 have three each, for 130 to 132 and 133 to 135.
    std::size_t at = slots.SetCount(screen, first, c);
    at = slots.SetCount(screen, at, target.CountRingsWithHetero(n, 1));
    at = slots.SetCount(screen, at, target.CountRingsWithHetero(n, 2));
    if (n != 7) continue;
    at = slots.SetCount(screen, at, target.CountAromaticRingsOfSize(7, kAromaticMode));
    slots.SetCount(screen, at, target.CountSaturatedRings(7));
  }
  ScreenLargeRings(screen, target);
  ScreenRingSubstitution(screen, target);
  ScreenExocyclicBonds(screen, target);
  slots.SetCount(screen, 230, Twin(target, QZScreenCountTripleBonds, QZScreenQueryCountTripleBonds));
  slots.SetCount(screen, 231, Twin(target, QZScreenCountChargeAtoms, QZScreenQueryCountChargeAtoms, 1, 0));
  slots.SetCount(screen, 232, Twin(target, QZScreenCountChargeAtoms, QZScreenQueryCountChargeAtoms, -1, 0));
  // Carbon hydrogens: ring carbons with one or more, any carbons with two, three or more,
  // =[CH2] and #[CH].
  slots.SetCount(screen, 233,
                 Twin(target, QZScreenCountRingElementMinHCount, QZScreenQueryCountRingElementMinHCount, 6, 1));
  // The two hydrogen thresholds nest: a methyl carbon has at least two hydrogens as well as three.
  // Propane therefore gives 3 here and 2 at slot 240.
  slots.SetCount(screen, 237, Twin(target, QZScreenCountElementMinHCount, QZScreenQueryCountElementMinHCount, 6, 2));
  slots.SetCount(screen, 240, Twin(target, QZScreenCountElementMinHCount, QZScreenQueryCountElementMinHCount, 6, 3));
  // The arguments after the element are the bond order and the hydrogen count: 6, 2, 2 is =[CH2],
  // and 6, 3, 1 below is #[CH].
  slots.SetCount(screen, 243,
                 Twin(target, QZScreenCountElementHBondOrderAtoms, QZScreenQueryCountElementHBondOrderAtoms, 6, 2, 2));
  slots.SetCount(screen, 244,
                 Twin(target, QZScreenCountElementHBondOrderAtoms, QZScreenQueryCountElementHBondOrderAtoms, 6, 3, 1));
  ScreenNitrogenAtoms(screen, target);
  ScreenOxygenAtoms(screen, target);
  ScreenSulfurAtoms(screen, target);
  ScreenPhosphorusAtoms(screen, target);
  // Setters; each gate sets its own bits as it counts.
  if (target.Apply(screen, *halideGate) > 0) target.ApplyAll(screen, halogenSetters);
  // Runs without a gate, unlike the setter lists around it, so these setters apply to every
  // target.
  target.ApplyAll(screen, elementSetters);
  // A gate that counts 0 skips its whole list. A setter may stand behind a gate only if it cannot
  // fire without what the gate counts; elsewhere its bits would be lost.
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
  // The centre helper expects a pattern list of its own before the common and uncommon ones.
  // Three-atom paths have none, so an empty list fills the place; being static, it is built only
  // once.
  static const QZScreenPatterns noPaths;
  QZScreenCentres(screen, target, side, noPaths, QZScreenThreeAtomPattern(), slots.Bit(411), pathCommonPatterns,
                  slots.Bit(412), pathUncommonPatterns);
}

// ---------------------------------------------------------------- the group steps

void QZMDLSubSearchScreenCreator::ScreenSaturatedFragments(QZSubSearchScreen& screen,
                                                           const QZScreenTarget& target) const {
  // The counting is done by a shared function that takes the slots and the first slot as
  // arguments, so only the layout is decided here. Its slots must end before 40, where the ring
  // systems begin.
  QZScreenSaturatedFragments(screen, target, slots, 17);
}

void QZMDLSubSearchScreenCreator::ScreenThreeMemberedRings(QZSubSearchScreen& screen,
                                                           const QZScreenTarget& target) const {
  // Has the six slots 47 to 52 before the four-membered rings start at 53.
  QZScreenThreeMemberedRings(screen, target, slots, 47, commonRing3Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenFourMemberedRings(QZSubSearchScreen& screen,
                                                          const QZScreenTarget& target) const {
  QZScreenFourMemberedRings(screen, target, slots, 53, commonRing4Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenFiveMemberedRings(QZSubSearchScreen& screen,
                                                          const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(5);
  // Leaves slots 59 onwards clear when there is no such ring. Otherwise the count just taken is
  // handed to both helpers, which need not search for it again.
  if (rings == 0) return;
  const std::size_t at = QZScreenFiveMemberedRingCounts(screen, target, rings, kAromaticMode, slots, 59);
  // The element rings start where the counts ended. The layout expects that to be slot 79, so a
  // count added to or dropped from the helper above would shift all the element rings.
  QZScreenElementRings(screen, target, 5, rings, FiveRings(), slots, at, commonRing5Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenSixMemberedRings(QZSubSearchScreen& screen,
                                                         const QZScreenTarget& target) const {
  const std::uint32_t rings = target.CountRingsOfSize(6);
  if (rings == 0) return;
  // Slot 98 counts rings of four carbons, although its description says five.
  const std::size_t at = QZScreenSixMemberedRingCounts(screen, target, rings, kAromaticMode, slots, 91);
  // Here the counts have slots 91 to 112, so the element rings must begin at 113 for the list to
  // match its slots.
  QZScreenElementRings(screen, target, 6, rings, SixRings(), slots, at, commonRing6Patterns);
}

void QZMDLSubSearchScreenCreator::ScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  // Five slots, 136 to 140, are left before ring substitution begins at 141.
  QZScreenLargeRings(screen, target, slots, 136);
}

void QZMDLSubSearchScreenCreator::ScreenRingSubstitution(QZSubSearchScreen& screen,
                                                         const QZScreenTarget& target) const {
  const QZMolBase& graph = target.Graph();
  // Both are refilled for each ring size by QZScreenNumberRingSizeSystems, and the lambdas below
  // read them by reference. Each size must therefore be numbered before its tests, and k must come
  // from that same numbering; a test for size 5 made after numbering size 6 would read the wrong
  // systems.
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
  // z is the element in the ring and e that of the substituent. The other tests need two
  // substituents, while this one needs a single substituent and a ring atom d bonds away.
  const auto ringElement = [&](unsigned d, unsigned n, int z, int e, std::uint32_t k) {
    return Twin(target, QZScreenHasRingElementWithBranch, QZScreenQueryHasRingElementWithBranch, d, n, z, e, k,
                atomParts, bondParts);
  };
  // Size 5: orto and meta, each the pair count, then the hetero and element pair tests.
  if (const std::uint32_t k = QZScreenNumberRingSizeSystems(graph, 5, atomParts, bondParts); k > 0) {
    // Partners of carbon in a pair, one slot each in this order: C with C, N, O and S.
    static constexpr std::array<int, 4> kElements = {6, 7, 8, 16};
    for (const auto& [d, first] : {std::pair<unsigned, std::size_t>{1, 141}, {2, 149}}) {
      const std::uint32_t c = pairs(d, 5, k);
      std::size_t at = slots.SetCount(screen, first, c);
      // Hetero and element tests only describe pairs, so without a pair nothing is left to find.
      // Leaving early is harmless because the next distance starts from its own first slot.
      if (c == 0) continue;
      // From 141 to the next start at 149 there are eight slots: one for this test and four for
      // the elements leave 141 to 143 to the pair count.
      slots.SetIf(screen, at++, hetero(d, 5, k));
      for (const int element : kElements) slots.SetIf(screen, at++, elementPair(d, 5, 6, element, k));
    }
  }
  // Size 6: orto, meta and para, each the pair count, the hetero and element pair tests,
  // then a ring nitrogen d bonds from a substituent of C, N, O; at orto only C (the N and
  // O slots stay clear).
  if (const std::uint32_t k = QZScreenNumberRingSizeSystems(graph, 6, atomParts, bondParts); k > 0) {
    static constexpr std::array<std::pair<int, int>, 7> kPairs = {{{6, 6}, {6, 7}, {6, 8}, {6, 16}, {7, 7}, {8, 8}, {7, 8}}};
    // In a six-ring no two atoms are more than three bonds apart, which ends the distances at
    // para. The starts lie 15 slots apart: one hetero test, seven pairs and three substituents
    // take 11 and leave four for the pair count, 157 to 160 at orto.
    for (const auto& [d, first] : {std::pair<unsigned, std::size_t>{1, 157}, {2, 172}, {3, 187}}) {
      const std::uint32_t c = pairs(d, 6, k);
      std::size_t at = slots.SetCount(screen, first, c);
      // Unlike size 5, the loop goes on when c is 0, because the ring nitrogen tests further down
      // need only one substituent. A pyridine with a single methyl beside the nitrogen has no pair
      // but still sets slot 169.
      if (c > 0) slots.SetIf(screen, at, hetero(d, 6, k));
      // Moves on even when the test was skipped; otherwise the nitrogen tests would land on the
      // slots of the pairs.
      ++at;
      for (const auto& [z1, z2] : kPairs) {
        if (c > 0) slots.SetIf(screen, at, elementPair(d, 6, z1, z2, k));
        ++at;
      }
      const std::size_t substituents = d == 1 ? 1 : 3;
      for (std::size_t i = 0; i < substituents; ++i)
        slots.SetIf(screen, at + i, ringElement(d, 6, 7, i == 0 ? 6 : i == 1 ? 7 : 8, k));
    }
  }
  if (const std::uint32_t k = QZScreenNumberRingSizeSystems(graph, 7, atomParts, bondParts); k > 0) {
    // Three bonds is the farthest two atoms of a seven-ring can be apart. These are plain yes or
    // no tests, one slot each: 202, 203 and 204.
    for (unsigned d = 1; d <= 3; ++d)
      slots.SetIf(screen, 202 + d - 1,
                  Twin(target, QZScreenHasRingBranchPair, QZScreenQueryHasRingBranchPair, d, 7u, k, atomParts,
                       bondParts));
  }
  // Stands outside the size blocks, so these patterns run even when no ring of 5, 6 or 7 atoms was
  // numbered.
  target.RunAll(screen, ringPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenExocyclicBonds(QZSubSearchScreen& screen,
                                                       const QZScreenTarget& target) const {
  const QZMolBase& graph = target.Graph();
  QZSystem::QZBitVector ring5;
  QZSystem::QZBitVector ring6;
  // Fills the mask with the atoms of such rings. The mask is read below only when the answer is
  // true.
  const bool found5 = QZScreenHasRingOfSize(graph, 5, ring5);
  const bool found6 = QZScreenHasRingOfSize(graph, 6, ring6);
  const auto exo = [&](int element, int order) {
    return Twin(target, QZScreenCountExoBondAtoms, QZScreenQueryCountExoBondAtoms, element, order, 0u);
  };
  const auto exoIn = [&](int element, int order, const QZSystem::QZBitVector& atoms) {
    return Twin(target, QZScreenCountExoBondAtomsInSet, QZScreenQueryCountExoBondAtomsInSet, element, order, 1u,
                atoms);
  };
  // Per element from its first slot: single and double exocyclic bonds, then the same into
  // the atoms of five- and of six-membered rings (each only where such rings are).
  for (const auto& [element, first] : {std::pair<int, std::size_t>{6, 205}, {7, 213}, {8, 221}}) {
    // Six counts share slots 205 to 212 for carbon, 213 to 220 for nitrogen and 221 to 227 for
    // oxygen. Runs differ in length, so the position has to be chained through the answers and
    // cannot be computed from the index.
    std::size_t at = slots.SetCount(screen, first, exo(element, 1));
    at = slots.SetCount(screen, at, exo(element, 2));
    // For a missing ring size Next steps over each run without setting it. Without that step, a
    // molecule with six-rings only would write their counts into the slots of the five-rings.
    for (const auto& [found, atoms] : {std::pair<bool, const QZSystem::QZBitVector*>{found5, &ring5}, {found6, &ring6}})
      for (const int order : {1, 2}) at = found ? slots.SetCount(screen, at, exoIn(element, order, *atoms)) : slots.Next(at);
  }
  // Sulfur has only the two plain counts and none for ring sizes.
  slots.SetCount(screen, 228, exo(16, 1));
  slots.SetCount(screen, 229, exo(16, 2));
}

void QZMDLSubSearchScreenCreator::ScreenNitrogenAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  // Exact and least counts stand side by side: a nitrogen with two hydrogens is counted by the row
  // at 276 and also by those at 277 and 279. The rows must stay below 287, where oxygen starts.
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 245},          {Count::Aromatic, 249},        {Count::Aliphatic, 253},      {Count::InRing, 256},
      {Count::MinHvyValence, 260, 2}, {Count::MinHvyValence, 263, 3}, {Count::MinHvyValence, 266, 4},
      {Count::BondOrder, 267, 2},   {Count::BondOrder, 269, 3},    {Count::Connections, 270, 1},
      {Count::Connections, 271, 2}, {Count::Connections, 272, 3},  {Count::Connections, 273, 4},
      {Count::HCount, 274, 0},      {Count::HCount, 275, 1},       {Count::HCount, 276, 2},      {Count::MinHCount, 277, 1},
      {Count::MinHCount, 279, 2},   {Count::NearRing, 281, 1},     {Count::NearRing, 283, 2},    {Count::NearRing, 285, 3},
  };
  ScreenElementAtoms(screen, target, slots, 7, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenOxygenAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  // The gap to the next row's start is the room for thresholds: the plain count has 287 to 290,
  // the aromatic one only 291. A hydroxyl oxygen is counted both at 309 and at 310.
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 287},          {Count::Aromatic, 291},        {Count::Aliphatic, 292},       {Count::InRing, 294},
      {Count::MinHvyValence, 296, 2}, {Count::MinHvyValence, 300, 3}, {Count::BondOrder, 302, 2},
      {Count::Connections, 305, 1}, {Count::Connections, 306, 2},  {Count::Connections, 307, 3},
      {Count::HCount, 308, 0},      {Count::HCount, 309, 1},       {Count::MinHCount, 310, 1},    {Count::NearRing, 312, 1},
  };
  ScreenElementAtoms(screen, target, slots, 8, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenSulfurAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  // The valence rows nest, so the sulfur of a sulfone, with a heavy valence of 6, is counted at
  // 320, 322, 323 and 324 alike. Connections have rows for one, two and four, but none for three.
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 314},          {Count::Aromatic, 317},        {Count::Aliphatic, 318},
      {Count::MinHvyValence, 320, 2}, {Count::MinHvyValence, 322, 3}, {Count::MinHvyValence, 323, 4},
      {Count::MinHvyValence, 324, 6}, {Count::BondOrder, 325, 2},   {Count::Connections, 327, 1},
      {Count::Connections, 328, 2}, {Count::Connections, 329, 4},  {Count::HCount, 330, 1},
      {Count::NearRing, 331, 1},    {Count::NearRing, 332, 2},     {Count::NearRing, 333, 3},
  };
  ScreenElementAtoms(screen, target, slots, 16, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenPhosphorusAtoms(QZSubSearchScreen& screen,
                                                        const QZScreenTarget& target) const {
  // A phosphate phosphorus has four connections and a valence of 5, so it is counted in all three
  // valence rows and at 344. There are no ring or hydrogen rows for this element.
  static constexpr AtomRow kRows[] = {
      {Count::Atoms, 334},          {Count::Aromatic, 336},        {Count::Aliphatic, 337},
      {Count::MinHvyValence, 338, 2}, {Count::MinHvyValence, 340, 3}, {Count::MinHvyValence, 342, 4},
      {Count::Connections, 344, 4},
  };
  ScreenElementAtoms(screen, target, slots, 15, kRows);
}

void QZMDLSubSearchScreenCreator::ScreenNonCarbonNeighbourhoods(QZSubSearchScreen& screen,
                                                                const QZScreenTarget& target) const {
  // Atoms with at least k non-carbon atoms within r bonds, from the slot of each run.
  struct Row {
    unsigned k, r;
    std::size_t first;
  };
  // Larger k and smaller r are the stricter tests, so the rows overlap: the carbon of CCl4 has
  // four such atoms at one bond and is counted in all six.
  for (const Row& row : {Row{2, 1, 345}, Row{3, 1, 349}, Row{4, 1, 353}, Row{2, 2, 355}, Row{3, 2, 359}, Row{4, 2, 363}})
    slots.SetCount(screen, row.first,
                   Twin(target, QZScreenCountAtomsWithNonCarbonNeighbours,
                        QZScreenQueryCountAtomsWithNonCarbonNeighbours, row.k, row.r));
}

void QZMDLSubSearchScreenCreator::ScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  // The group steps lie end to end, with starts at 367, 369, 382, 395 and 397. This one has two
  // slots, and a longer run would write into the nitrogen groups.
  QZScreenCarbonGroups(screen, target, slots, 367, carbonPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenNitrogenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenNitrogenGroups(screen, target, slots, 369, nitrogenPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenOxygenGroups(screen, target, slots, 382, oxygenPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenSulfurGroups(screen, target, slots, 395, sulphurPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenNitrogenOxygenGroups(QZSubSearchScreen& screen,
                                                             const QZScreenTarget& target) const {
  QZScreenNitrogenOxygenGroups(screen, target, slots, 397, noPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenTertiaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                        bool side) const {
  // Slots 407 and 408 belong to the common and the uncommon pattern lists. The quaternary centres
  // use 409 and 410 the same way, and the three-atom paths at the end of Screen use 411 and 412.
  QZScreenCentres(screen, target, side, tertiaryPatterns, QZScreenTertiaryPattern(), slots.Bit(407),
                  tertiaryCommonPatterns, slots.Bit(408), tertiaryUncommonPatterns);
}

void QZMDLSubSearchScreenCreator::ScreenQuaternaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                          bool side) const {
  QZScreenCentres(screen, target, side, quaternaryPatterns, QZScreenQuaternaryPattern(), slots.Bit(409),
                  quaternaryCommonPatterns, slots.Bit(410), quaternaryUncommonPatterns);
}

}  // namespace QZChem
