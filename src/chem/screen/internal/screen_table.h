#pragma once
// Helpers of the creators' feature tables: text lists, threshold lists, the rows that
// describe runs of slots (QZScreenSlots) with their thresholds, and filled templates.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chem/screen/screen_slots.h"
#include "chem/screen/screen_smarts.h"

namespace QZChem::ScreenTable {

using Texts = std::span<const char* const>;

inline std::vector<std::string> Strings(Texts texts) { return {texts.begin(), texts.end()}; }

// The slots first .. last.
std::vector<std::size_t> SlotList(std::size_t first, std::size_t last);

// The thresholds 1 .. n.
inline std::vector<std::int32_t> UpTo(std::int32_t n) {
  std::vector<std::int32_t> counts;
  for (std::int32_t i = 1; i <= n; ++i) counts.push_back(i);
  return counts;
}

// A run of slots from `first`: with no counts one slot set at 1 and described by the text;
// else `counts` slots set at from, from + 1, .. and described by the text and " (1X)",
// " (2X)", .. with the threshold.
struct SlotRun {
  std::int32_t first;
  const char* text;
  std::int32_t counts = 0;
  std::int32_t from = 1;
};

// Slots first .. last set at times * slot + plus and described head + that number + tail.
struct NumberedRun {
  std::int32_t first, last;
  const char* head;
  std::int32_t times, plus;
  const char* tail;
};

// Slots first .. last: atoms with at least `atoms` atoms within `radius` bonds, found slot +
// plus times (QZScreenNeighbourDescription).
struct NeighbourRun {
  std::int32_t first, last;
  std::uint32_t atoms, radius;
  std::int32_t plus;
};

// The runs of the table's rows, described on the slots (QZScreenSlots::DescribeRun).
void Describe(QZScreenSlots& slots, std::span<const SlotRun> runs);
void Describe(QZScreenSlots& slots, std::span<const NumberedRun> runs);
void Describe(QZScreenSlots& slots, std::span<const NeighbourRun> runs);
// One slot set at 1 for each text, from `first` on, described prefix + text.
void DescribePlain(QZScreenSlots& slots, std::int32_t first, const std::string& prefix, Texts texts);

// Every template with its placeholder filled with each element in turn, the element the
// outer loop.
inline std::vector<std::string> Filled(Texts elements, Texts templates, const char* placeholder = "[?]") {
  std::vector<std::string> smarts;
  for (const char* element : elements)
    for (const char* text : templates) smarts.push_back(QZFillScreenTemplate(text, placeholder, element));
  return smarts;
}

}  // namespace QZChem::ScreenTable
