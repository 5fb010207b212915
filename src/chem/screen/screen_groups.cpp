/*
 * Computes groups of screen bits for a molecule or a query through one set of steps, so that both
 * sides fill the same slots. A QZScreenTarget holds the graph and, for a query, the query pointer;
 * its methods test that pointer and forward to the molecule counter or to its query twin. The two
 * frame functions list the molecule or query for the searches, build the target and hand it to a
 * callback, which runs the group steps. A step walks its part of the creator's slot table, and
 * runs that are skipped still move the position on, so the order inside a step is part of the bit
 * format.
 */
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

// A path alternates elements and bonds from end to end, so its length is odd: {7, 1, 6, 2, 8} is
// N-C=O, and a bond of 0 stands for any bond.
void SetIfPath(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots, std::size_t slot,
               std::span<const std::int32_t> path) {
  slots.SetIf(screen, slot, target.HasElementPath(path));
}

// Branches are pairs around the centre, the bond first and then the neighbour's element: centre 6
// with {1, 6, 2, 8, 1, 8} is C(-C)(=O)-O. The length of the list gives the number of neighbours,
// six values for three and eight for four.
void SetIfBranch(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                 std::size_t slot, int centre, std::span<const std::int32_t> branches, bool ringOnly) {
  slots.SetIf(screen, slot, target.HasBranchPattern(centre, branches, ringOnly));
}

// The rings of n atoms: a ring, a ring with a hetero atom, three element rings in the
// atoms of those rings, the uncommon slot.
void ScreenSmallRings(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n, const QZScreenSlots& slots,
                      std::size_t first, std::span<const std::vector<std::int32_t>, 3> rings,
                      const QZScreenPatterns& common) {
  // Without a ring of this size no slot of the group is touched, the uncommon one included.
  const std::uint32_t c = target.CountRingsOfSize(n);
  if (c == 0) return;
  std::size_t at = slots.SetCount(screen, first, c);
  at = slots.SetCount(screen, at, target.CountRingsWithHetero(n, 1));
  QZSystem::QZBitVector atoms;
  // The search also collects the atoms of these rings, and the element rings below are looked for
  // only among them. It runs on the plain graph for both sides, while the count above came from
  // the side's own counter.
  if (!QZScreenHasRingOfSize(target.Graph(), n, atoms)) return;
  // The position moves on whether or not the ring is found, so after the three rings it stands on
  // the uncommon slot.
  for (const std::vector<std::int32_t>& ring : rings) slots.SetIf(screen, at++, target.HasElementRing(ring, atoms));
  target.SetUncommonRingBit(screen, slots.Bit(at), c, common);
}

// A ring of the first element and carbons, any bonds: e, 0, 6, 0, .., 6, 0.
std::vector<std::int32_t> AnyBondRing(std::int32_t first, unsigned n) {
  // AnyBondRing(8, 3) gives {8, 0, 6, 0, 6, 0}, the ring O~C~C: n pairs of element and bond, the
  // last bond closing the ring back to the first atom.
  std::vector<std::int32_t> ring{first, 0};
  for (unsigned i = 1; i < n; ++i) ring.insert(ring.end(), {6, 0});
  return ring;
}

}  // namespace

// Defined here and not in the header because converting the query to its QZMolBase base needs the
// complete class, which the header only declares. The target keeps pointers, so the query must
// outlive it.
QZScreenTarget::QZScreenTarget(const QZQMolBase& query) noexcept : graph_(&query), query_(&query) {}

// The two forms are not interchangeable: bits taken from a query as if it were a molecule could
// ask for features that a matching molecule lacks, and the screen would then drop a true hit.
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
  // The cache has 32 entries, for sizes 0 to 31; larger sizes are counted afresh on each call.
  if (n >= ringCounts_.size()) return count();
  std::uint32_t& counted = ringCounts_[n];
  // The marker is the largest value and not 0, so that a count of 0 is remembered too. The entry
  // is written from a const method without a lock, so a target belongs to one thread, and the
  // graph must not change while the target is in use.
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
  // With 3 rings and common patterns that match 2 and 1 times the sum is 3 and the bit is not set;
  // with 1 and 1 the sum is 2, below 3, and it is. A ring matched by two patterns counts twice and
  // can hide an uncommon one, so the common patterns should not overlap. A ring count of 0 never
  // sets the bit.
  std::uint32_t sum = 0;
  for (const auto& pattern : common) sum += pattern->CountMatches(mol);
  QZScreenSetBitIf(screen, bit, sum < ringCount);
}

void QZScreenSetQueryUncommonRingBit(QZSubSearchScreen& screen, const QZQMolBase& query, std::int32_t bit,
                                     std::uint32_t ringCount, const QZScreenPatterns& common) {
  // An open atom may turn out to be the element that makes its ring a common one, yet the patterns
  // could miss it here. The sum would then be too low, and the bit would be asked of molecules
  // that have only common rings.
  if (QZQueryHasUndefinedElement(query)) return;
  std::uint32_t sum = 0;
  for (const auto& pattern : common) sum += pattern->CountQueryMatches(query);
  QZScreenSetBitIf(screen, bit, sum < ringCount);
}

void QZScreenSaturatedFragments(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                                std::size_t first) {
  std::size_t at = slots.SetCount(screen, first, target.LargestSaturatedFragment());
  // The radius-1 counts: no histogram is made for them, so their slots stay clear.
  at = slots.Next(at);
  // Maps a neighbourhood size to the number of atoms that have it. The same histogram serves both
  // sides, as it is built from the graph and not through a query twin.
  std::map<unsigned, int> histogram;
  QZScreenNeighbourhoodSizeHistogram(histogram, target.Graph(), 2, QZSystem::QZIsTrue<QZAtomBase>());
  // The atoms whose neighbourhood holds at least 6, 7, 8 and 9 atoms, a run each.
  for (unsigned size = 6; size <= 9; ++size) {
    // The counts are cumulative. With two atoms of size 6 and one of size 8, the sizes 6, 7, 8 and
    // 9 give 3, 1, 1 and 0.
    std::uint32_t atoms = 0;
    for (auto it = histogram.lower_bound(size); it != histogram.end(); ++it)
      atoms += static_cast<std::uint32_t>(it->second);
    at = slots.SetCount(screen, at, atoms);
  }
}

void QZScreenThreeMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                                std::size_t first, const QZScreenPatterns& commonRing3Patterns) {
  // The order carbon, oxygen, nitrogen is the order of the slots, not of the atomic numbers;
  // changing it would move features to other bits. The table is built on the first call and shared
  // by later ones.
  static const std::vector<std::int32_t> rings[] = {AnyBondRing(6, 3), AnyBondRing(8, 3), AnyBondRing(7, 3)};
  ScreenSmallRings(screen, target, 3, slots, first, rings, commonRing3Patterns);
}

void QZScreenFourMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                               std::size_t first, const QZScreenPatterns& commonRing4Patterns) {
  // The same order as for three atoms, each ring one carbon longer: AnyBondRing(7, 4) is N~C~C~C.
  static const std::vector<std::int32_t> rings[] = {AnyBondRing(6, 4), AnyBondRing(8, 4), AnyBondRing(7, 4)};
  ScreenSmallRings(screen, target, 4, slots, first, rings, commonRing4Patterns);
}

void QZScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                        std::size_t first) {
  const QZMolBase& graph = target.Graph();
  // A ring of ten or more atoms needs that many ring atoms, so this cheap count spares most small
  // molecules the search for ring systems.
  if (QZCountAtoms(graph, QZAtomIsInRing()) < 10) return;
  // Indexed by atom index, so it needs one entry more than the highest index, even when some
  // indices are unused.
  std::vector<unsigned> parts(graph.GetMaxAtomIdx() + 1u, 0);
  const unsigned systems = QZDetermineRingSystems(graph, parts.data());
  if (systems == 0) return;
  // Each list belongs to one slot, in order: a ring of 14 atoms sets the second. Rings of more
  // than 30 atoms set none of them.
  static const std::vector<unsigned> sizes[] = {
      {10, 11, 12}, {13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23, 24}, {25, 26, 27, 28, 29, 30}};
  // The last argument tells the search which side it works for, since it is given only the graph.
  for (std::size_t i = 0; i < 5; ++i)
    slots.SetIf(screen, first + i, QZScreenHasRingOfSizes(graph, systems, parts, sizes[i], target.IsMolecule()));
}

void QZScreenNitrogenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                            std::size_t first, const QZScreenPatterns& nitrogenPatterns) {
  // The position in the table is the slot: {7, 1, 6, 2, 7}, N-C=N, is entry 3 and sets slot first
  // + 3. Adding an entry shifts the offsets 6 and 10 below and every bit behind them.
  const Path paths[] = {{7, 1, 6, 1, 6}, {7, 1, 6, 2, 6}, {7, 1, 6, 1, 7}, {7, 1, 6, 2, 7}, {6, 1, 7, 1, 7}, {6, 1, 7, 2, 7}};
  for (std::size_t i = 0; i < 6; ++i) SetIfPath(screen, target, slots, first + i, paths[i]);
  // These take slots first + 6 to first + 9; the third, C(~C)(~C)=N, leaves its two carbon bonds
  // open and lands on first + 8.
  const std::pair<int, Branch3> branches[] = {
      {6, {1, 6, 1, 6, 1, 7}}, {6, {2, 6, 1, 6, 1, 7}}, {6, {0, 6, 0, 6, 2, 7}}, {7, {1, 6, 1, 6, 1, 6}}};
  for (std::size_t i = 0; i < 4; ++i)
    SetIfBranch(screen, target, slots, first + 6 + i, branches[i].first, branches[i].second, false);
  // Here all bonds are open and the centre must match within a ring, which is what the true below
  // asks for. They take slots first + 10 to first + 12.
  const std::pair<int, Branch3> rings[] = {{6, {0, 6, 0, 6, 0, 7}}, {6, {0, 6, 0, 7, 0, 7}}, {7, {0, 6, 0, 6, 0, 6}}};
  for (std::size_t i = 0; i < 3; ++i)
    SetIfBranch(screen, target, slots, first + 10 + i, rings[i].first, rings[i].second, true);
  // The patterns set the bits they were registered with, so they take no slots counted from first.
  target.RunAll(screen, nitrogenPatterns);
}

void QZScreenNitrogenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                                  std::size_t first, const QZScreenPatterns& noPatterns) {
  // Six slots for the paths and, from first + 6, four for the branches. A nitro group drawn as
  // O=N-O sets slot first + 3, and bound to carbon also the C(-N)-like entries for N: O-N-C and
  // O=N-C.
  const Path paths[] = {{7, 1, 6, 1, 8}, {7, 1, 6, 2, 8}, {7, 2, 6, 2, 8}, {8, 2, 7, 1, 8}, {8, 1, 7, 1, 6}, {8, 2, 7, 1, 6}};
  for (std::size_t i = 0; i < 6; ++i) SetIfPath(screen, target, slots, first + i, paths[i]);
  const std::pair<int, Branch3> branches[] = {
      {6, {1, 7, 2, 8, 1, 8}}, {6, {1, 6, 2, 8, 1, 7}}, {7, {1, 6, 2, 8, 1, 8}}, {6, {1, 7, 1, 7, 2, 8}}};
  for (std::size_t i = 0; i < 4; ++i)
    SetIfBranch(screen, target, slots, first + 6 + i, branches[i].first, branches[i].second, false);
  target.RunAll(screen, noPatterns);
}

const QZScreenPattern& QZScreenTwoAtomPattern() {
  // The language builds a function-local static once, on the first call, even when several threads
  // make that call together. This also avoids depending on the order in which globals of other
  // files are built.
  static const QZScreenPattern pattern("*~*");
  return pattern;
}

const QZScreenPattern& QZScreenThreeAtomPattern() {
  static const QZScreenPattern pattern("*~*~*");
  return pattern;
}

const QZScreenPattern& QZScreenTertiaryPattern() {
  // The pattern does not limit the number of neighbours, so a centre with four matches it as well
  // as one with three.
  static const QZScreenPattern pattern("*(~*)(~*)~*");
  return pattern;
}

const QZScreenPattern& QZScreenQuaternaryPattern() {
  static const QZScreenPattern pattern("*(~*)(~*)(~*)~*");
  return pattern;
}

void QZScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& carbonPatterns) {
  SetIfBranch(screen, target, slots, first, 6, Branch3{2, 6, 1, 6, 1, 6}, false);
  // Eight values make four neighbours, so this is a ring carbon bound to four carbons by any
  // bonds.
  SetIfBranch(screen, target, slots, first + 1, 6, std::array<std::int32_t, 8>{0, 6, 0, 6, 0, 6, 0, 6}, true);
  target.RunAll(screen, carbonPatterns);
}

void QZScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& oxygenPatterns) {
  const Path paths[] = {{8, 1, 6, 1, 6}, {8, 1, 6, 2, 6}, {8, 1, 6, 1, 8}, {8, 1, 6, 2, 8}};
  for (std::size_t i = 0; i < 4; ++i) SetIfPath(screen, target, slots, first + i, paths[i]);
  // Seven values are four atoms and three bonds: O=C-C=C here, then O-C-C-O and O=C-C=O.
  SetIfPath(screen, target, slots, first + 4, std::array<std::int32_t, 7>{8, 2, 6, 1, 6, 2, 6});
  SetIfPath(screen, target, slots, first + 5, std::array<std::int32_t, 7>{8, 1, 6, 1, 6, 1, 8});
  SetIfPath(screen, target, slots, first + 6, std::array<std::int32_t, 7>{8, 2, 6, 1, 6, 2, 8});
  // Six atoms and five bonds, O=C~C~C~C=O, as found across the ring of 1,4-benzoquinone.
  SetIfPath(screen, target, slots, first + 7, std::array<std::int32_t, 11>{8, 2, 6, 0, 6, 0, 6, 0, 6, 2, 8});
  // The paths end at first + 7, so these start at first + 8; the carboxyl form C(-C)(=O)-O is
  // last, on first + 11.
  const Branch3 branches[] = {{1, 6, 1, 6, 1, 8}, {1, 6, 1, 6, 2, 8}, {2, 6, 1, 6, 1, 8}, {1, 6, 2, 8, 1, 8}};
  for (std::size_t i = 0; i < 4; ++i) SetIfBranch(screen, target, slots, first + 8 + i, 6, branches[i], false);
  SetIfBranch(screen, target, slots, first + 12, 6, Branch3{0, 6, 0, 6, 0, 8}, true);
  target.RunAll(screen, oxygenPatterns);
}

void QZScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& sulphurPatterns) {
  SetIfPath(screen, target, slots, first, Path{16, 0, 6, 0, 16});
  SetIfBranch(screen, target, slots, first + 1, 6, Branch3{1, 6, 1, 6, 1, 16}, false);
  target.RunAll(screen, sulphurPatterns);
}

namespace {

// The counts that rings of five and six atoms share, the runs from `at`: hetero rings; 2
// and 3 hetero atoms; 4 carbons; N, 2 N, O, S. The slot after them.
std::size_t SetRingContentSlots(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                                const QZScreenSlots& slots, std::size_t at) {
  // Kept because it also decides whether the element counts below are worth taking.
  const std::uint32_t h1 = target.CountRingsWithHetero(n, 1);
  at = slots.SetCount(screen, at, h1);
  at = slots.SetCount(screen, at, target.CountRingsWithHetero(n, 2));
  at = slots.SetCount(screen, at, target.CountRingsWithHetero(n, 3));
  at = slots.SetCount(screen, at, target.CountRingsWithCarbons(n, 4));
  // The four element runs are stepped over first, so the slot returned is the same whether or not
  // they are counted.
  const std::size_t elements = at;
  for (int i = 0; i < 4; ++i) at = slots.Next(at);
  // Without a hetero atom no ring can hold N, O or S, so the four runs stay clear.
  if (h1 == 0) return at;
  const std::uint32_t n1 = target.CountRingsWithElement(n, 7, 1);
  std::size_t e = slots.SetCount(screen, elements, n1);
  // A ring with two N also has one, so the second count is needed only when the first found
  // something. The 0 still goes through SetCount, so that the oxygen run keeps its place.
  e = slots.SetCount(screen, e, n1 > 0 ? target.CountRingsWithElement(n, 7, 2) : 0);
  e = slots.SetCount(screen, e, target.CountRingsWithElement(n, 8, 1));
  slots.SetCount(screen, e, target.CountRingsWithElement(n, 16, 1));
  return at;
}

// The aromatic rings' element counts (an N, an O, an S), the runs from `at`, taken only
// with an aromatic ring; then saturated rings, and their N and O counts. The slot after
// them.
std::size_t SetAromaticAndSaturatedSlots(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n,
                                         int mode, std::uint32_t aromatic, const QZScreenSlots& slots,
                                         std::size_t at) {
  // Both arms move on by one run, so a molecule without aromatic rings reaches the saturated runs
  // at the same slot as one with them.
  for (const int element : {7, 8, 16})
    at = aromatic > 0 ? slots.SetCount(screen, at, target.CountAromaticRingsWithElement(n, element, 1, mode))
                      : slots.Next(at);
  const std::uint32_t saturated = target.CountSaturatedRings(n);
  at = slots.SetCount(screen, at, saturated);
  for (const int element : {7, 8})
    at = saturated > 0 ? slots.SetCount(screen, at, target.CountSaturatedRingsWithElement(n, element, 1))
                       : slots.Next(at);
  return at;
}

}  // namespace

void QZScreenMoleculeTarget(QZSubSearchScreen& screen, const QZMolBase& mol,
                            const std::function<std::vector<std::int32_t>()>& gridClearBits,
                            const std::function<void(const QZScreenTarget&)>& screenTarget) {
  // A grid molecule never reaches the callback. Nearly all bits set lets it pass the screen for
  // most queries, leaving the decision to the real search. The list of bits to leave clear is
  // built only in this case.
  if (QZIsCarbonGridMolecule(mol)) {
    QZScreenSetAllBitsExcept(screen, gridClearBits());
    return;
  }
  // Declared before the callback runs so that it lives until the callback returns. The target is a
  // temporary, so the callback must not keep a reference to it.
  const QZSearchTargetScope scope(mol);
  screenTarget(QZScreenTarget(mol));
}

// There is no grid case here: setting nearly all bits for a query would demand those features of
// every molecule. The screen is not a parameter, so the callback has to bring its own.
void QZScreenQueryTarget(const QZQMolBase& query, const std::function<void(const QZScreenTarget&)>& screenTarget) {
  const QZSearchTargetScope scope(query);
  screenTarget(QZScreenTarget(query));
}

std::size_t QZScreenFiveMemberedRingCounts(QZSubSearchScreen& screen, const QZScreenTarget& target, std::uint32_t rings,
                                           int mode, const QZScreenSlots& slots, std::size_t first) {
  // The group takes 18 runs: this one, eight for ring content, the aromatic count, the exact one-N
  // count, three aromatic elements, three for saturated rings, and carbocycles.
  std::size_t at = slots.SetCount(screen, first, rings);
  at = SetRingContentSlots(screen, target, 5, slots, at);
  const std::uint32_t aromatic = target.CountAromaticRingsOfSize(5, mode);
  at = slots.SetCount(screen, at, aromatic);
  at = aromatic > 0 ? slots.SetCount(screen, at, target.CountAromaticRingsWithElementExactly(5, 7, 1, mode))
                    : slots.Next(at);
  at = SetAromaticAndSaturatedSlots(screen, target, 5, mode, aromatic, slots, at);
  return slots.SetCount(screen, at, target.CountCarbocycles(5));
}

std::size_t QZScreenSixMemberedRingCounts(QZSubSearchScreen& screen, const QZScreenTarget& target, std::uint32_t rings,
                                          int mode, const QZScreenSlots& slots, std::size_t first) {
  // As for five atoms but without the exact one-N run, so 17 runs; the two tables are not
  // interchangeable.
  std::size_t at = slots.SetCount(screen, first, rings);
  at = SetRingContentSlots(screen, target, 6, slots, at);
  const std::uint32_t aromatic = target.CountAromaticRingsOfSize(6, mode);
  at = slots.SetCount(screen, at, aromatic);
  at = SetAromaticAndSaturatedSlots(screen, target, 6, mode, aromatic, slots, at);
  return slots.SetCount(screen, at, target.CountCarbocycles(6));
}

void QZScreenElementRings(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n, std::uint32_t rings,
                          std::span<const std::vector<std::int32_t>> elementRings, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& common) {
  QZSystem::QZBitVector atoms;
  // When the graph has no such ring the uncommon slot is left alone as well, whatever the count
  // passed in.
  if (!QZScreenHasRingOfSize(target.Graph(), n, atoms)) return;
  for (std::size_t i = 0; i < elementRings.size(); ++i)
    slots.SetIf(screen, first + i, target.HasElementRing(elementRings[i], atoms));
  // The uncommon slot follows the last element ring: with four rings it is first + 4. The length
  // of the list therefore has to agree with the creator's table.
  target.SetUncommonRingBit(screen, slots.Bit(first + elementRings.size()), rings, common);
}

void QZScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side, bool complex,
                              std::span<const QZScreenSubstitutionFamily, 5> families, const QZScreenSlots& slots,
                              std::size_t first) {
  // Set bits on a molecule cannot rule it out, and clear bits on a query ask for nothing, so the
  // choice of side decides which way the doubt falls. The loop covers two slots for each of the
  // five families, ten in all.
  if (complex && side)
    for (std::size_t i = 0; i < 2 * families.size(); ++i) slots.SetIf(screen, first + i, true);
  for (std::size_t i = 0; i < families.size(); ++i) {
    const QZScreenSubstitutionFamily& family = families[i];
    // Family i owns slots first + 2i and first + 2i + 1, uncommon and then rare: the third family
    // uses first + 4 and first + 5. With a complex framework the split is off, so it cannot
    // disturb what was set above.
    target.RunFamily(screen, family.general, !complex, slots.Bit(first + 2 * i), family.common,
                     slots.Bit(first + 2 * i + 1), family.uncommon);
    // Run outside the family's test, so these bits do not depend on the general pattern being
    // found.
    target.RunAll(screen, family.atoms);
  }
}

void QZScreenCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side,
                     const QZScreenPatterns& patterns, const QZScreenPattern& general, std::int32_t uncommonBit,
                     const QZScreenPatterns& common, std::int32_t rareBit, const QZScreenPatterns& uncommon) {
  // The count comes from the target's cache when an earlier step has asked for it. The patterns
  // still run in this case; only the split, which compares counts, is replaced by the fixed
  // answer.
  if (target.CountRingsOfSize(3) != 0) {
    target.RunAll(screen, patterns);
    if (side) {
      QZScreenSetBitIf(screen, uncommonBit, true);
      QZScreenSetBitIf(screen, rareBit, true);
    }
    return;
  }
  // The memo below works on molecule matches, so a query takes the plain route, where the order of
  // the two steps does not matter.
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
