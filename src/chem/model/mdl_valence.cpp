/*
 * Works out how many implicit hydrogens an MDL atom gets. Element and formal charge pick a table
 * cell, which yields a fixed valence, a ladder to climb from the explicit valence, or no entry;
 * the hydrogens fill the gap up to that valence. The pass over the entries uses this default where
 * no valence is stated, lowers it for radicals, and writes only positive counts.
 */
#include "chem/model/mdl_valence.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "chem/model/atom.h"

namespace QZChem {

namespace {

// A cell of the table: a fixed valence (1-7), a ladder (negative) or no entry (0),
// which answers the explicit valence itself.
using Cell = std::int8_t;
constexpr Cell _ = 0;
// The negative codes and the order of kLadders must change together: L35 is -3, so it reads index
// 2, {3, 5}.
constexpr Cell L1357 = -1;
constexpr Cell L246 = -2;
constexpr Cell L35 = -3;
constexpr Cell L24 = -4;
constexpr Cell L13 = -5;

// The valences of ladder -k at index k - 1, rising; a ladder answers its first value not
// below the explicit valence, or its last.
constexpr std::array<std::initializer_list<std::uint8_t>, 5> kLadders = {{
    {1, 3, 5, 7},  // L1357
    {2, 4, 6},     // L246
    {3, 5},        // L35
    {2, 4},        // L24
    {1, 3},        // L13
}};

// The two bounds fix the row width, 5 + 3 + 1 = 9 cells, and the column of each charge; moving
// kMinCharge shifts every column.
constexpr int kMinCharge = -3;
constexpr int kMaxCharge = 5;

// The first row naming an element wins, so an element belongs in one row only.
struct Row {
  std::initializer_list<std::uint8_t> elements;
  std::array<Cell, kMaxCharge - kMinCharge + 1> byCharge;  // charges -3 .. +5
};

// clang-format off
constexpr Row kTable[] = {
    //                                        -3     -2     -1     0      +1     +2     +3     +4     +5
    {{1, 3, 11, 19, 37, 55, 87},            {{_,     _,     _,     1,     _,     _,     _,     _,     _}}},
    {{4, 12, 20, 38, 56, 88},               {{_,     _,     _,     2,     1,     _,     _,     _,     _}}},
    {{5},                                   {{2,     L35,   4,     3,     2,     1,     _,     _,     _}}},
    {{6},                                   {{1,     2,     L35,   4,     3,     2,     1,     _,     _}}},
    {{7},                                   {{_,     1,     2,     L35,   4,     3,     2,     1,     _}}},
    {{8},                                   {{_,     _,     1,     2,     L35,   4,     3,     2,     1}}},
    {{9},                                   {{_,     _,     _,     1,     2,     L35,   4,     3,     2}}},
    {{13},                                  {{L246,  L35,   4,     3,     2,     1,     _,     _,     _}}},
    {{14},                                  {{L1357, L246,  L35,   4,     3,     2,     1,     _,     _}}},
    {{15},                                  {{_,     L1357, L246,  L35,   4,     3,     2,     1,     _}}},
    {{16},                                  {{_,     _,     L1357, L246,  L35,   4,     3,     2,     1}}},
    {{17},                                  {{_,     _,     _,     L1357, L246,  L35,   4,     3,     2}}},
    {{31},                                  {{L246,  L35,   4,     3,     _,     1,     _,     _,     _}}},
    {{32},                                  {{L1357, L246,  L35,   4,     3,     _,     1,     _,     _}}},
    {{33},                                  {{_,     L1357, L246,  L35,   4,     3,     _,     1,     _}}},
    {{34},                                  {{_,     _,     L1357, L246,  L35,   4,     3,     _,     1}}},
    {{35},                                  {{_,     _,     _,     L1357, L246,  L35,   4,     3,     _}}},
    {{49},                                  {{L246,  L35,   L24,   3,     _,     1,     _,     _,     _}}},
    {{50, 82},                              {{L1357, L246,  L35,   L24,   3,     _,     1,     _,     _}}},
    {{51, 83},                              {{_,     L1357, L246,  L35,   L24,   3,     _,     1,     _}}},
    {{52, 84},                              {{_,     _,     L1357, L246,  L35,   L24,   3,     _,     1}}},
    {{53, 85},                              {{_,     _,     _,     L1357, L246,  L35,   L24,   3,     _}}},
    {{81},                                  {{L246,  L35,   L24,   L13,   _,     _,     _,     _,     _}}},
};
// clang-format on

Cell CellOf(unsigned atomicNum, int charge) {
  // Must come before the indexing: charge -4 would give -1, which the cast turns into a huge
  // index.
  if (charge < kMinCharge || charge > kMaxCharge) return _;
  for (const Row& row : kTable)
    for (const std::uint8_t element : row.elements)
      if (element == atomicNum) return row.byCharge[static_cast<std::size_t>(charge - kMinCharge)];
  return _;
}

// Needs a non-empty ladder, as the fallback reads the last value. On {3, 5}, an explicit valence
// of 4 climbs to 5, while 6 also gives 5, less than the atom already has.
unsigned Climb(const std::initializer_list<std::uint8_t>& ladder, unsigned explicitValence) {
  for (const std::uint8_t value : ladder)
    if (value >= explicitValence) return value;
  return *(ladder.end() - 1);
}

}  // namespace

// Neutral nitrogen with explicit valence 4 finds L35 and gets 5; with charge +1 it finds the fixed
// 4, whatever its explicit valence.
unsigned QZMDLDefaultValence(unsigned atomicNum, int charge, unsigned explicitValence) {
  const Cell cell = CellOf(atomicNum, charge);
  if (cell > 0) return static_cast<unsigned>(cell);
  if (cell < 0) return Climb(kLadders[static_cast<std::size_t>(-cell - 1)], explicitValence);
  return explicitValence;
}

unsigned QZMDLDefaultHCount(const QZAtomBase& atom) {
  const unsigned explicitValence = atom.GetExplicitValence();
  const unsigned valence = QZMDLDefaultValence(atom.GetAtomicNum(), atom.GetFormalCharge(), explicitValence);
  // The default can lie below the explicit valence, where the unsigned difference would wrap.
  // Neutral carbon gets 4 - 3 = 1 at explicit valence 3, and 0 at 5.
  return valence > explicitValence ? valence - explicitValence : 0;
}

void QZMDLSetImplicitHydrogens(std::span<const QZMDLAtomEntry> entries) {
  constexpr std::uint8_t kZeroValence = 15;
  for (const QZMDLAtomEntry& entry : entries) {
    if (entry.atom == nullptr) continue;
    const unsigned explicitValence = entry.atom->GetExplicitValence();
    int count = 0;
    if (entry.valence == 0) {
      count = static_cast<int>(QZMDLDefaultHCount(*entry.atom));
      // A carbon with two default hydrogens keeps one under radical code 2 and none under 1 or 3.
      // From one hydrogen, codes 1 and 3 lead to -1, so the count is signed.
      if (count > 0) count -= entry.radical == 2 ? 1 : entry.radical == 1 || entry.radical == 3 ? 2 : 0;
    } else if (entry.valence != kZeroValence) {
      // A stated valence bypasses both the table and the radical. Valence 3 against an explicit 4
      // gives -1, not a wrapped value, because both sides are cast first.
      count = static_cast<int>(entry.valence) - static_cast<int>(explicitValence);
    }
    // With a zero or negative count, including that of a kZeroValence entry, nothing is written
    // and the atom keeps the implicit count it came with.
    if (count > 0) entry.atom->SetImplicitHCount(static_cast<unsigned>(count));
  }
}

}  // namespace QZChem
