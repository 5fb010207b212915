#pragma once
// QZScreenSlots: the fixed features of a screen creator by slot number. Each slot holds
// the bit of its feature, the feature's description and the threshold at which a count
// sets it. Slots come in runs, each a row of a creator's table: consecutive slots set
// from one count, slot first + i when the count reaches its own threshold ("nitrogen
// (1X)" to "(4X)": the atoms of nitrogen at 1 to 4). A description carries its threshold
// wherever it states one, so a run's descriptions and thresholds come from one row.
//
// A creator describes its slots from its tables when it is made, registers them in its
// fixed order (Register), and its computation then hands each count to the run at a slot
// (SetCount) or a flag to a slot (SetIf): which threshold applies is the table's answer
// alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QZChem {

class QZScreenBitLayout;
class QZSubSearchScreen;

class QZScreenSlots {
 public:
  struct Feature {
    std::string description;
    std::uint32_t threshold;
  };

  // `count` slots, none described; every bit 0.
  explicit QZScreenSlots(std::size_t count);

  // The run of the slots from `first` on: slot first + i has features[i]. Each slot is
  // described once.
  void DescribeRun(std::size_t first, std::vector<Feature> features);
  // Registers the descriptions of the slots first .. last, in slot order, and takes their
  // bits. Every one of them is described.
  void Register(QZScreenBitLayout& layout, std::size_t first, std::size_t last);

  // The bit of each slot (0 for a slot without a feature), one per slot.
  const std::vector<std::int32_t>& Bits() const noexcept { return bits_; }
  std::int32_t Bit(std::size_t slot) const { return bits_[slot]; }
  // The slots of the run that starts at `first` whose thresholds the count reaches; the
  // slot after the run.
  std::size_t SetCount(QZSubSearchScreen& screen, std::size_t first, std::uint32_t count) const;
  // The slot after the run that starts at `first`.
  std::size_t Next(std::size_t first) const;
  // The slot (a run of its own, threshold 1) when the flag is set.
  void SetIf(QZSubSearchScreen& screen, std::size_t slot, bool flag) const;

 private:
  std::vector<std::int32_t> bits_;
  std::vector<std::uint32_t> thresholds_;
  std::vector<std::uint32_t> runs_;  // at the first slot of a run its length, else 0
  std::vector<std::string> descriptions_;
};

}  // namespace QZChem
