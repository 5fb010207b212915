/*
 * Fills the bits of a substructure-search screen from a target that is either a molecule or a
 * query graph, and holds the two query-side steps that check a query and rewrite it for screening.
 * The main pass goes from carbon fragments to rings, then to setters and element groups, and ends
 * with branching centres and short chains. Its steps write to fixed slot numbers through the
 * shared slots table, so molecule and query screens agree on what a slot means. Several ring steps
 * are gated: when the general ring pattern or count finds nothing, the finer ones are skipped.
 */
#include "chem/screen/molecule_screen_creator.h"

#include <array>
#include <span>

#include "chem/perceive/rings.h"
#include "chem/screen/fragments.h"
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

// The hetero and element counts of rings of n atoms, the runs from `first`: rings with a
// hetero atom, with 2, with 3; then (with a hetero ring) with an N, 2 N, an O, an S.
void ScreenRingHetero(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n, const QZScreenSlots& slots,
                      std::size_t first) {
  // SetCount returns the slot where the next run begins, so the runs are chained through `at` and
  // must be written in this order. The three hetero counts are passed on even when they are zero,
  // which keeps the position of the later runs fixed.
  const std::uint32_t h1 = target.CountRingsWithHetero(n, 1);
  const std::uint32_t h2 = target.CountRingsWithHetero(n, 2);
  const std::uint32_t h3 = target.CountRingsWithHetero(n, 3);
  std::size_t at = slots.SetCount(screen, first, h1);
  at = slots.SetCount(screen, at, h2);
  at = slots.SetCount(screen, at, h3);
  // With no hetero ring of this size, the N, O and S counts could only be zero, so their runs are
  // left unset.
  if (h1 == 0) return;
  const std::uint32_t p = target.CountRingsWithElement(n, 7, 1);
  // A ring with two N also has one, so the second count is skipped when the first is zero. The
  // zero still goes through SetCount below, because `at` has to move past the 2 N run before the O
  // run is written.
  const std::uint32_t q = p > 0 ? target.CountRingsWithElement(n, 7, 2) : 0;
  at = slots.SetCount(screen, at, p);
  at = slots.SetCount(screen, at, q);
  at = slots.SetCount(screen, at, target.CountRingsWithElement(n, 8, 1));
  slots.SetCount(screen, at, target.CountRingsWithElement(n, 16, 1));
}

// A ring family: the counted general pattern, its common patterns run and split.
template <class Common>
void ScreenRingFamily(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZMultiScreenPattern& general,
                      const Common& common, const QZScreenPatterns& uncommon, std::int32_t uncommonBit,
                      std::int32_t rareBit) {
  // RunFamily takes each bit ahead of the pattern list it is paired with, while this wrapper takes
  // both lists first and then both bits. Keep the two orders apart when changing a call.
  target.RunFamily(screen, general, true, uncommonBit, common, rareBit, uncommon);
}


// Five- or six-membered rings: the general ring pattern gates the rest; the rings, the
// aromatic and the saturated rings each run their common patterns and split; then
// (six-membered rings) the aliphatic patterns and the hetero and element counts. The
// split slots are the uncommon and rare pairs of the three families.
template <class AromaticCommon>
void ScreenRingsOfSize(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                       const QZMultiScreenPattern& ring, const QZScreenPatterns& ringCommon,
                       const QZScreenPatterns& ringUncommon, const QZMultiScreenPattern& aromatic,
                       const AromaticCommon& aromaticCommon, const QZScreenPatterns& aromaticUncommon,
                       const QZMultiScreenPattern& saturated, const QZScreenPatterns& saturatedCommon,
                       const QZScreenPatterns& saturatedUncommon, const QZScreenPatterns* aliphatic,
                       const QZScreenSlots& slots, std::size_t splitSlot, std::size_t heteroSlot) {
  // A false result ends the step, so the aromatic, saturated, aliphatic and hetero slots stay
  // untouched. The three families use consecutive pairs from splitSlot: for five-membered rings,
  // 54 gives 54/55 for the rings, 56/57 for the aromatic and 58/59 for the saturated ones, and the
  // hetero runs follow at 60.
  if (!target.RunFamily(screen, ring, true, slots.Bit(splitSlot), ringCommon, slots.Bit(splitSlot + 1), ringUncommon))
    return;
  ScreenRingFamily(screen, target, aromatic, aromaticCommon, aromaticUncommon, slots.Bit(splitSlot + 2),
                   slots.Bit(splitSlot + 3));
  ScreenRingFamily(screen, target, saturated, saturatedCommon, saturatedUncommon, slots.Bit(splitSlot + 4),
                   slots.Bit(splitSlot + 5));
  // Five-membered rings pass a null list here, six-membered ones pass aliphatic6Patterns.
  if (aliphatic != nullptr) target.RunAll(screen, *aliphatic);
  ScreenRingHetero(screen, target, n, slots, heteroSlot);
}

}  // namespace

bool QZMoleculeSubSearchScreenCreator::CanScreenQuery(const QZQMolBase& query, const char* messageHead) const {
  // The rules are built once, on the first call, and then shared by later calls. They are const,
  // and C++ makes the initialization of a local static thread-safe.
  static const QZScreenAcceptance rules{QZMoleculeScreenAtomKinds(), QZMoleculeScreenBondKinds(), true, true};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

// Works on the caller's query in place. The result is that of the aromatic step alone, which runs
// after strengthening, so a false return does not mean the query was left as it came in.
bool QZMoleculeSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const {
  QZStrengthenQueryForScreen(query);
  return QZScreenPrepareAromaticQueryGraph(query);
}

// The slot numbers here and in the group steps form one layout. A run that grows, or a new pattern
// in a numbered table, would push into the slots of the next step, so both ends must be checked
// before a change. The ring and gate patterns that are dereferenced without a test must be set
// before this is called.
void QZMoleculeSubSearchScreenCreator::Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const bool side = target.IsMolecule();
  const QZMolBase& graph = target.Graph();
  slots.SetCount(screen, 0, target.LargestCarbonFragment());
  slots.SetCount(screen, 5, target.LargestSaturatedCarbonFragment());
  slots.SetCount(screen, 12, target.LargestCarbonRingFragment());
  // Ring systems, read alike on molecules and query graphs: a query's ring system lies
  // inside one of every molecule it matches.
  if (const std::uint32_t n = QZScreenLargestRingSystem(graph); n > 0) {
    // The largest ring system sets the run at 42, fusion atoms the one at 46 and bridge atoms the
    // one at 49. A target without rings skips these and both pattern lists.
    slots.SetCount(screen, 42, n);
    slots.SetCount(screen, 46, QZScreenCountFusionAtoms(graph));
    slots.SetCount(screen, 49, QZScreenCountBridgeAtoms(graph));
    target.RunAll(screen, fusedRingPatterns);
    target.RunAll(screen, ringFrameworkPatterns);
  }
  for (const auto& [size, slot] : {std::pair<unsigned, std::size_t>{3, 50}, {4, 52}}) {
    const std::uint32_t rings = target.CountRingsOfSize(size);
    if (rings == 0) continue;
    // The inner call runs first and writes the ring count; the slot it returns is where the hetero
    // count goes. For three-membered rings the first run starts at 50, for four-membered ones at
    // 52.
    slots.SetCount(screen, slots.SetCount(screen, slot, rings), target.CountRingsWithHetero(size, 1));
  }
  ScreenFiveMemberedRings(screen, target);
  ScreenSixMemberedRings(screen, target);
  ScreenLargeRings(screen, target);
  ScreenRingSubstitution(screen, target, side);
  target.RunAll(screen, ringExoPatterns);
  target.ApplyAll(screen, bondSetters);
  target.ApplyAll(screen, chargeSetters);
  // The halogen setters run only if a gate is present and applying it gives a nonzero result; a
  // null gate leaves them out altogether.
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
  // Bits 136 and 137 belong to this two-atom split, although the centres that run just before it
  // use 132 to 135.
  target.Split(screen, QZScreenTwoAtomPattern(), slots.Bit(136), ethaneCommonPatterns, slots.Bit(137),
               ethaneUncommonPatterns);
  ScreenThreeAtomPaths(screen, target, side);
  target.RunAll(screen, butanePatterns);
}

// ---------------------------------------------------------------- the group steps

void QZMoleculeSubSearchScreenCreator::ScreenFiveMemberedRings(QZSubSearchScreen& screen,
                                                               const QZScreenTarget& target) const {
  ScreenRingsOfSize(screen, target, 5, *ring5Pattern, ring5CommonPatterns, ring5UncommonPatterns, *aromatic5Pattern,
                    aromatic5CommonPatterns, aromatic5UncommonPatterns, *saturated5Pattern, saturated5CommonPatterns,
                    saturated5UncommonPatterns, nullptr, slots, 54, 60);
}

void QZMoleculeSubSearchScreenCreator::ScreenSixMemberedRings(QZSubSearchScreen& screen,
                                                              const QZScreenTarget& target) const {
  ScreenRingsOfSize(screen, target, 6, *ring6Pattern, ring6CommonPatterns, ring6UncommonPatterns, *aromatic6Pattern,
                    aromatic6CommonPatterns, aromatic6UncommonPatterns, *saturated6Pattern, saturated6CommonPatterns,
                    saturated6UncommonPatterns, &aliphatic6Patterns, slots, 68, 74);
}

void QZMoleculeSubSearchScreenCreator::ScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  const QZMolBase& graph = target.Graph();
  // Indexed by atom index, hence one entry more than the highest index: a maximum of 9 needs 10
  // entries. QZDetermineRingSystems receives the array to fill, and the size tests below read it.
  std::vector<unsigned> parts(graph.GetMaxAtomIdx() + 1u, 0);
  const unsigned systems = QZDetermineRingSystems(graph, parts.data());
  if (systems == 0) return;
  // Sizes 7, 8 and 9 map to slots 82, 83 and 84.
  for (unsigned n = 7; n <= 9; ++n) slots.SetCount(screen, 82 + n - 7, target.CountRingsOfSize(n));
  static const std::vector<unsigned> sizes[] = {
      {10, 11, 12}, {13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}};
  // List i sets slot 85 + i, so a ring of 14 atoms falls under list 1 and slot 86. The bound 4
  // must match the number of lists, and rings above 30 atoms belong to none of them.
  for (std::size_t i = 0; i < 4; ++i)
    slots.SetIf(screen, 85 + i, QZScreenHasRingOfSizes(graph, systems, parts, sizes[i], target.IsMolecule()));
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
  // The order of the families matters, since they share one base slot, 89. The carbon groups start
  // at 99, which leaves ten slots for the five families.
  QZScreenRingSubstitution(screen, target, side, QZScreenHasComplexRingFramework(target.Graph()), families, slots,
                           89);
}

void QZMoleculeSubSearchScreenCreator::ScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenCarbonGroups(screen, target, slots, 99, carbonPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenNitrogenGroups(QZSubSearchScreen& screen,
                                                            const QZScreenTarget& target) const {
  using Path = std::array<std::int32_t, 5>;
  using Branch = std::array<std::int32_t, 6>;
  const Path paths[] = {{7, 1, 6, 2, 6}, {7, 1, 6, 1, 7}, {7, 1, 6, 2, 7}, {6, 1, 7, 1, 7}, {6, 1, 7, 2, 7}};
  // The index in the table picks the slot, 101 to 105, so reordering the paths would change what
  // the bits mean. Atomic numbers stand at the even positions with bond codes between them.
  for (std::size_t i = 0; i < 5; ++i) slots.SetIf(screen, 101 + i, target.HasElementPath(paths[i]));
  const Branch chains[] = {{1, 6, 1, 6, 1, 7}, {2, 6, 1, 6, 1, 7}, {0, 6, 0, 6, 2, 7}};
  for (std::size_t i = 0; i < 3; ++i)
    slots.SetIf(screen, 106 + i, target.HasBranchPattern(6, chains[i], false));
  // Here the first argument of HasBranchPattern varies, 6 for two cases and 7 for the last, so it
  // is stored beside the branch. These take slots 109 to 111, after the chains at 106 to 108 and
  // right before the oxygen groups at 112.
  const std::pair<int, Branch> rings[] = {{6, {0, 6, 0, 6, 0, 7}}, {6, {0, 6, 0, 7, 0, 7}}, {7, {0, 6, 0, 6, 0, 6}}};
  for (std::size_t i = 0; i < 3; ++i)
    slots.SetIf(screen, 109 + i, target.HasBranchPattern(rings[i].first, rings[i].second, true));
  target.RunAll(screen, nitrogenPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenOxygenGroups(screen, target, slots, 112, oxygenPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const {
  QZScreenSulfurGroups(screen, target, slots, 125, sulphurPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenNitrogenOxygenGroups(QZSubSearchScreen& screen,
                                                                  const QZScreenTarget& target) const {
  using Path = std::array<std::int32_t, 5>;
  using Branch = std::array<std::int32_t, 6>;
  // The paths fill slots 127 to 129 and the two branches below 130 and 131, which ends just before
  // the tertiary centres at 132.
  const Path paths[] = {{7, 1, 6, 1, 8}, {7, 1, 6, 2, 8}, {8, 1, 7, 1, 6}};
  for (std::size_t i = 0; i < 3; ++i) slots.SetIf(screen, 127 + i, target.HasElementPath(paths[i]));
  const Branch branches[] = {{1, 6, 2, 8, 1, 7}, {1, 7, 1, 7, 2, 8}};
  for (std::size_t i = 0; i < 2; ++i)
    slots.SetIf(screen, 130 + i, target.HasBranchPattern(6, branches[i], false));
  target.RunAll(screen, noPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenTertiaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                             bool side) const {
  QZScreenCentres(screen, target, side, tertiaryPatterns, QZScreenTertiaryPattern(), slots.Bit(132),
                  tertiaryCommonPatterns, slots.Bit(133), tertiaryUncommonPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenQuaternaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                               bool side) const {
  QZScreenCentres(screen, target, side, quaternaryPatterns, QZScreenQuaternaryPattern(), slots.Bit(134),
                  quaternaryCommonPatterns, slots.Bit(135), quaternaryUncommonPatterns);
}

void QZMoleculeSubSearchScreenCreator::ScreenThreeAtomPaths(QZSubSearchScreen& screen, const QZScreenTarget& target,
                                                            bool side) const {
  // The propane list is passed both as the pattern list and as the common list, where the tertiary
  // and quaternary steps pass two separate ones.
  QZScreenCentres(screen, target, side, propanePatterns, QZScreenThreeAtomPattern(), slots.Bit(138), propanePatterns,
                  slots.Bit(139), propaneUncommonPatterns);
}

}  // namespace QZChem
