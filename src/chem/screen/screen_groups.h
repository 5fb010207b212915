#pragma once
// The steps of the screen computations that more than one creator runs, each written once
// for both sides. A QZScreenTarget is what a screen is computed for: a molecule prepared
// for screening, or a query molecule accepted and prepared for screening by the same
// creator. On the molecule side the steps count what the molecule has; on the query side
// what every molecule the query matches is sure to have (the query twins of the counters,
// and patterns matched on the query graph under the rule of internal/pattern_needs.h).
//
// The group steps take the creator's slots (QZScreenSlots) and the first slot of their
// group, and the creator's own lists, so that each creator runs them over its own table:
// a step hands its counts to the runs of its group in slot order, and the table says at
// which thresholds they set their slots.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "chem/screen/screen_pattern.h"
#include "chem/screen/screen_setter.h"
#include "chem/screen/screen_slots.h"
#include "system/bit_vector.h"

namespace QZChem {

class QZMolBase;
class QZQMolBase;
class QZSubSearchScreen;

class QZScreenTarget {
 public:
  explicit QZScreenTarget(const QZMolBase& mol) noexcept : graph_(&mol), query_(nullptr) {}
  explicit QZScreenTarget(const QZQMolBase& query) noexcept;

  // The molecule, or the query graph.
  const QZMolBase& Graph() const noexcept { return *graph_; }
  bool IsMolecule() const noexcept { return query_ == nullptr; }
  // The query; null on the molecule side.
  const QZQMolBase* Query() const noexcept { return query_; }

  // The pattern's bits (SetScreenBits or SetQueryScreenBits); whether it occurs.
  bool Run(QZSubSearchScreen& screen, const QZScreenPatternBase& pattern) const;
  template <class Patterns>
  void RunAll(QZSubSearchScreen& screen, const Patterns& patterns) const {
    for (const auto& pattern : patterns) Run(screen, *pattern);
  }
  // ApplyToMolecule or ApplyToQuery; the count.
  std::uint32_t Apply(QZSubSearchScreen& screen, const QZScreenSetterBase& setter) const;
  void ApplyAll(QZSubSearchScreen& screen, const QZScreenSetters& setters) const;
  // The uncommon and rare split (QZScreenSetUncommonRareBits or its query form).
  template <class Common>
  void Split(QZSubSearchScreen& screen, const QZScreenPatternBase& general, std::int32_t uncommonBit,
             const Common& common, std::int32_t rareBit, const QZScreenPatterns& uncommon) const {
    if (IsMolecule())
      QZScreenSetUncommonRareBits(screen, *graph_, general, uncommonBit, common, rareBit, uncommon);
    else
      QZScreenSetQueryUncommonRareBits(screen, *query_, general, uncommonBit, common, rareBit, uncommon);
  }
  // A family of patterns: Run of the general pattern and, when it occurs, the split (when
  // split is true) and RunAll of the common patterns; whether the general pattern occurs.
  // On a molecule each pattern is searched for once: the split's counts answer the runs.
  template <class Common>
  bool RunFamily(QZSubSearchScreen& screen, const QZScreenPatternBase& general, bool split,
                 std::int32_t uncommonBit, const Common& common, std::int32_t rareBit,
                 const QZScreenPatterns& uncommon) const {
    if (!IsMolecule()) {
      if (!Run(screen, general)) return false;
      if (split) Split(screen, general, uncommonBit, common, rareBit, uncommon);
      RunAll(screen, common);
      return true;
    }
    QZScreenMatchMemo memo(*graph_);
    if (!general.SetScreenBits(screen, memo)) return false;
    if (split) QZScreenSetUncommonRareBits(screen, memo, general, uncommonBit, common, rareBit, uncommon);
    for (const auto& pattern : common) pattern->SetScreenBits(screen, memo);
    return true;
  }

  // The counters and tests with a query twin.
  bool HasElementPath(std::span<const std::int32_t> path) const;
  bool HasBranchPattern(int centre, std::span<const std::int32_t> branches, bool ringOnly) const;
  // Counted once per size (several groups ask for the rings of three atoms).
  std::uint32_t CountRingsOfSize(unsigned n) const;
  std::uint32_t CountRingsWithHetero(unsigned n, unsigned k) const;
  std::uint32_t CountRingsWithElement(unsigned n, int element, unsigned k) const;
  std::uint32_t LargestCarbonFragment() const;
  std::uint32_t LargestSaturatedCarbonFragment() const;
  std::uint32_t LargestCarbonRingFragment() const;
  std::uint32_t LargestSaturatedFragment() const;
  std::uint32_t CountRingsWithCarbons(unsigned n, unsigned k) const;
  std::uint32_t CountCarbocycles(unsigned n) const;
  std::uint32_t CountSaturatedRings(unsigned n) const;
  std::uint32_t CountSaturatedRingsWithElement(unsigned n, int element, unsigned k) const;
  std::uint32_t CountAromaticRingsOfSize(unsigned n, int mode) const;
  std::uint32_t CountAromaticRingsWithElement(unsigned n, int element, unsigned k, int mode) const;
  std::uint32_t CountAromaticRingsWithElementExactly(unsigned n, int element, unsigned k, int mode) const;
  // An element ring (element_paths.h) inside the atom set.
  bool HasElementRing(std::span<const std::int32_t> ring, const QZSystem::QZBitVector& ringAtoms) const;
  // QZScreenSetUncommonRingBit or its query form.
  void SetUncommonRingBit(QZSubSearchScreen& screen, std::int32_t bit, std::uint32_t ringCount,
                          const QZScreenPatterns& common) const;

 private:
  const QZMolBase* graph_;
  const QZQMolBase* query_;
  // CountRingsOfSize by size; kNotCounted until asked.
  static constexpr std::uint32_t kNotCounted = UINT32_MAX;
  mutable std::array<std::uint32_t, 32> ringCounts_ = MakeRingCounts();
  static constexpr std::array<std::uint32_t, 32> MakeRingCounts() {
    std::array<std::uint32_t, 32> counts{};
    counts.fill(kNotCounted);
    return counts;
  }
};

// The process-wide count-only patterns that head the splits of chains and centres: "*~*",
// "*~*~*", "*(~*)(~*)~*" and "*(~*)(~*)(~*)~*", built on first use.
const QZScreenPattern& QZScreenTwoAtomPattern();
const QZScreenPattern& QZScreenThreeAtomPattern();
const QZScreenPattern& QZScreenTertiaryPattern();
const QZScreenPattern& QZScreenQuaternaryPattern();

// The uncommon bit of the rings of one size: set when the count-only common patterns match
// fewer times in all than there are rings (ringCount), so that some ring is none of the
// common kinds. The query form does nothing for a query with an atom whose element is
// open, and otherwise counts with CountQueryMatches.
void QZScreenSetUncommonRingBit(QZSubSearchScreen& screen, const QZMolBase& mol, std::int32_t bit,
                                std::uint32_t ringCount, const QZScreenPatterns& common);
void QZScreenSetQueryUncommonRingBit(QZSubSearchScreen& screen, const QZQMolBase& query, std::int32_t bit,
                                     std::uint32_t ringCount, const QZScreenPatterns& common);

// The frame of a creator's ScreenMolecule: a carbon grid, whose ring searches are skipped
// so that its counts cannot be trusted, gets every bit but `gridClearBits()`; any other
// molecule goes to `screenTarget` with the molecule listed once for the pattern searches.
void QZScreenMoleculeTarget(QZSubSearchScreen& screen, const QZMolBase& mol,
                            const std::function<std::vector<std::int32_t>()>& gridClearBits,
                            const std::function<void(const QZScreenTarget&)>& screenTarget);
// The frame of ScreenQuery: the query goes to `screenTarget`, listed once for the searches.
void QZScreenQueryTarget(const QZQMolBase& query, const std::function<void(const QZScreenTarget&)>& screenTarget);

// Saturated fragments and crowded neighbourhoods; the runs from `first`: the largest
// fragment of single bonds; two radius-1 counts that nothing sets (no radius-1 histogram
// is made; kept for the bit format); the atoms with at least 6, 7, 8 and 9 atoms within
// two bonds.
void QZScreenSaturatedFragments(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                                std::size_t first);
// Three- and four-membered rings; the slots from `first`: a ring, a ring with a hetero
// atom, the rings C~C~C, O~C~C, N~C~C (C~C~C~C, O~C~C~C, N~C~C~C) and the uncommon bit over
// the count-only common patterns.
void QZScreenThreeMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                                std::size_t first, const QZScreenPatterns& commonRing3Patterns);
void QZScreenFourMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                               std::size_t first, const QZScreenPatterns& commonRing4Patterns);
// The counts of the rings of five (six) atoms, given their number (not 0) and the
// aromaticity mode; the runs from `first`: rings; rings with a hetero atom; with 2, with 3
// hetero atoms; with 4 carbons; with an N, 2 N, an O, an S (not counted without a hetero
// ring); aromatic rings; (five only: aromatic rings with exactly one N;) aromatic rings
// with an N, an O, an S; saturated rings; saturated rings with an N, an O; carbocycles.
// The slot after them.
std::size_t QZScreenFiveMemberedRingCounts(QZSubSearchScreen& screen, const QZScreenTarget& target, std::uint32_t rings,
                                           int mode, const QZScreenSlots& slots, std::size_t first);
std::size_t QZScreenSixMemberedRingCounts(QZSubSearchScreen& screen, const QZScreenTarget& target, std::uint32_t rings,
                                          int mode, const QZScreenSlots& slots, std::size_t first);
// Element rings (element_paths.h) in the atoms of the rings of n atoms, each on its slot
// from `first`, then the uncommon slot over the count-only common patterns; nothing
// without such a ring.
void QZScreenElementRings(QZSubSearchScreen& screen, const QZScreenTarget& target, unsigned n, std::uint32_t rings,
                          std::span<const std::vector<std::int32_t>> elementRings, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& common);
// Rings of 10-12, 13-15, 16-19, 20-24 and 25-30 atoms, looked for only with at least 10
// ring atoms; the 5 slots from `first`.
void QZScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                        std::size_t first);
// Nitrogen groups; the slots from `first`: six paths (N-C-C, N-C=C, N-C-N, N-C=N, C-N-N,
// C-N=N), four branches, three ring branches; then the patterns.
void QZScreenNitrogenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                            std::size_t first, const QZScreenPatterns& nitrogenPatterns);
// Nitrogen-oxygen groups; the slots from `first`: six paths (N-C-O, N-C=O, N=C=O, O=N-O,
// O-N-C, O=N-C), four branches; then the patterns.
void QZScreenNitrogenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                                  std::size_t first, const QZScreenPatterns& noPatterns);

// Carbon groups; the slots from `first`: C(=C)(-C)-C, C(~C)(~C)(C)~C in a ring.
void QZScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& carbonPatterns);
// Oxygen groups; the slots from `first`: eight paths, four branches, one ring branch.
void QZScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& oxygenPatterns);
// Sulfur groups; the slots from `first`: S~C~S, C(-C)(-C)-S.
void QZScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target, const QZScreenSlots& slots,
                          std::size_t first, const QZScreenPatterns& sulphurPatterns);
// One ring-substitution family: its counted general pattern, the common and uncommon
// patterns of its split, and its atom patterns.
struct QZScreenSubstitutionFamily {
  const QZMultiScreenPattern& general;
  const QZScreenPatterns& common;
  const QZScreenPatterns& uncommon;
  const QZScreenPatterns& atoms;
};
// Ring substitution: with a complex ring framework (counts of substituent pairs cannot be
// trusted there) every uncommon and rare slot when side is true, none when it is false;
// then each family in order: its general pattern and, when that occurs, its common
// patterns and (without a complex framework) its split on the family's pair of slots
// (the ten from `first`); its atom patterns always.
void QZScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side, bool complex,
                              std::span<const QZScreenSubstitutionFamily, 5> families, const QZScreenSlots& slots,
                              std::size_t first);
// Tertiary and quaternary centres and three-atom paths: runs the patterns, then, without
// three-membered rings, the split of the general pattern; with them (a molecule's counts
// of centres and paths then cannot be trusted) sets both bits when side is true, none
// when it is false.
void QZScreenCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side,
                     const QZScreenPatterns& patterns, const QZScreenPattern& general, std::int32_t uncommonBit,
                     const QZScreenPatterns& common, std::int32_t rareBit, const QZScreenPatterns& uncommon);

}  // namespace QZChem
