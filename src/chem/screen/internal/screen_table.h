#pragma once
// Helpers of the creators' feature tables and computations: text lists, threshold lists,
// numbered runs of slot descriptions, filled templates, and the bits of slots.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chem/screen/screen_bits.h"
#include "chem/screen/screen_smarts.h"

namespace QZChem::ScreenTable {

using Texts = std::span<const char* const>;

inline std::vector<std::string> Strings(Texts texts) { return {texts.begin(), texts.end()}; }

// The thresholds 1 .. n.
inline std::vector<std::int32_t> UpTo(std::int32_t n) {
  std::vector<std::int32_t> counts;
  for (std::int32_t i = 1; i <= n; ++i) counts.push_back(i);
  return counts;
}

// Slots first .. last described head + (times * slot + plus) + tail.
struct NumberedRun {
  std::int32_t first, last;
  const char* head;
  std::int32_t times, plus;
  const char* tail;
};

// Slots first .. last: at least `atoms` non-carbon atoms within `radius`, found slot + plus
// times.
struct NeighbourRun {
  std::int32_t first, last;
  std::uint32_t atoms, radius;
  std::int32_t plus;
};

// Every template with its placeholder filled with each element in turn, the element the
// outer loop.
inline std::vector<std::string> Filled(Texts elements, Texts templates, const char* placeholder = "[?]") {
  std::vector<std::string> smarts;
  for (const char* element : elements)
    for (const char* text : templates) smarts.push_back(QZFillScreenTemplate(text, placeholder, element));
  return smarts;
}

// Slots s = first .. last set when n >= a * s + b.
inline void SetSlotsIfAtLeast(QZSubSearchScreen& screen, const std::vector<std::int32_t>& slotBits, std::size_t first,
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

}  // namespace QZChem::ScreenTable
