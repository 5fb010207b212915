/*
 * Turns the rows of feature tables into runs of slots: a row yields one list of texts with
 * thresholds, which DescribeRun stores from the row's first slot on. The number a counted text is
 * built from is also its threshold, so the two cannot drift apart. Registering the slots is left
 * to the caller.
 */
#include "chem/screen/internal/screen_table.h"

#include <utility>

#include "chem/screen/screen_creator.h"

namespace QZChem::ScreenTable {

std::vector<std::size_t> SlotList(std::size_t first, std::size_t last) {
  std::vector<std::size_t> slots;
  for (std::size_t s = first; s <= last; ++s) slots.push_back(s);
  return slots;
}

void Describe(QZScreenSlots& slots, std::span<const SlotRun> runs) {
  for (const SlotRun& run : runs) {
    std::vector<QZScreenSlots::Feature> features;
    // No count gives one slot with the bare text and threshold 1; a count of 1 also gives one
    // slot, but its text carries the "(nX)" suffix.
    if (run.counts == 0) features.push_back({run.text, 1});
    for (std::int32_t i = 0; i < run.counts; ++i) {
      const std::int32_t n = run.from + i;
      features.push_back({std::string(run.text) + " (" + std::to_string(n) + "X)", static_cast<std::uint32_t>(n)});
    }
    slots.DescribeRun(static_cast<std::size_t>(run.first), std::move(features));
  }
}

void Describe(QZScreenSlots& slots, std::span<const NumberedRun> runs) {
  for (const NumberedRun& run : runs) {
    std::vector<QZScreenSlots::Feature> features;
    for (std::int32_t s = run.first; s <= run.last; ++s) {
      // With times 2 and plus 8, slots 0 to 4 get 8, 10, 12, 14 and 16.
      const std::int32_t n = run.times * s + run.plus;
      features.push_back({run.head + std::to_string(n) + run.tail, static_cast<std::uint32_t>(n)});
    }
    slots.DescribeRun(static_cast<std::size_t>(run.first), std::move(features));
  }
}

void Describe(QZScreenSlots& slots, std::span<const NeighbourRun> runs) {
  for (const NeighbourRun& run : runs) {
    std::vector<QZScreenSlots::Feature> features;
    for (std::int32_t s = run.first; s <= run.last; ++s) {
      const auto n = static_cast<std::uint32_t>(s + run.plus);
      features.push_back({QZScreenNeighbourDescription(run.atoms, run.radius, n), n});
    }
    slots.DescribeRun(static_cast<std::size_t>(run.first), std::move(features));
  }
}

void DescribePlain(QZScreenSlots& slots, std::int32_t first, const std::string& prefix, Texts texts) {
  // One run of a single slot with threshold 1 per text, the form SetIf asserts.
  for (const char* text : texts) slots.DescribeRun(static_cast<std::size_t>(first++), {{prefix + text, 1}});
}

}  // namespace QZChem::ScreenTable
