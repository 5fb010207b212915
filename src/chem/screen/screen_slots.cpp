/*
 * Keeps the fixed features of a screen creator in parallel arrays indexed by slot and turns counts
 * and flags into screen bits. A slot is described first, which stores its text and threshold, then
 * registered, which stores its bit. After that the setting methods read the arrays without
 * changing them.
 */
#include "chem/screen/screen_slots.h"

#include <cassert>
#include <utility>

#include "chem/screen/bit_layout.h"
#include "chem/screen/screen_bits.h"

namespace QZChem {

QZScreenSlots::QZScreenSlots(std::size_t count)
    : bits_(count, 0), thresholds_(count, 0), runs_(count, 0), descriptions_(count) {}

void QZScreenSlots::DescribeRun(std::size_t first, std::vector<Feature> features) {
  assert(!features.empty() && first + features.size() <= bits_.size());
  runs_[first] = static_cast<std::uint32_t>(features.size());
  for (std::size_t i = 0; i < features.size(); ++i) {
    assert(descriptions_[first + i].empty() && !features[i].description.empty());
    descriptions_[first + i] = std::move(features[i].description);
    thresholds_[first + i] = features[i].threshold;
  }
}

void QZScreenSlots::Register(QZScreenBitLayout& layout, std::size_t first, std::size_t last) {
  for (std::size_t s = first; s <= last; ++s) {
    assert(!descriptions_[s].empty());
    bits_[s] = layout.RegisterFeature(descriptions_[s]);
  }
}

// With thresholds 1 to 4, a count of 3 sets the first three slots and leaves the fourth.
std::size_t QZScreenSlots::SetCount(QZSubSearchScreen& screen, std::size_t first, std::uint32_t count) const {
  const std::size_t end = Next(first);
  for (std::size_t s = first; s < end; ++s) QZScreenSetBitIfAtLeast(screen, bits_[s], count, thresholds_[s]);
  return end;
}

std::size_t QZScreenSlots::Next(std::size_t first) const {
  // A length is stored at the first slot of a run only; from inside a run it is 0 and the result
  // would be the slot itself.
  assert(runs_[first] != 0);
  return first + runs_[first];
}

void QZScreenSlots::SetIf(QZSubSearchScreen& screen, std::size_t slot, bool flag) const {
  assert(runs_[slot] == 1 && thresholds_[slot] == 1);
  QZScreenSetBitIf(screen, bits_[slot], flag);
}

}  // namespace QZChem
