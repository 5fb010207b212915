/*
 * Turns feature results into bits of a screen. Each conditional or list setter ends in one helper
 * that skips negative bits and grows the screen when needed. The fill-all function works
 * differently: it stays within the current size and never resizes.
 */
#include "chem/screen/screen_bits.h"

#include <vector>

#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

void SetBit(QZSubSearchScreen& screen, std::int32_t bit) {
  if (bit < 0) return;
  // The cast is sound only after the negative test, since -1 would become a huge position. In a
  // screen of 10 bits, bit 12 asks for a resize to 13.
  const auto position = static_cast<std::uint64_t>(bit);
  // A refused resize (past the bit vector's limit) warns and leaves the screen as it is.
  if (position >= screen.GetSize() && !screen.Resize(position + 1)) return;
  screen.SetBitOn(position);
}

}  // namespace

void QZScreenSetBits(QZSubSearchScreen& screen, const std::vector<std::int32_t>& bits) {
  for (const std::int32_t bit : bits) SetBit(screen, bit);
}

void QZScreenSetFirstBits(QZSubSearchScreen& screen, const std::vector<std::int32_t>& bits, std::uint32_t n) {
  for (std::size_t i = 0; i < bits.size() && i < n; ++i) SetBit(screen, bits[i]);
}

void QZScreenSetBitIfAtLeast(QZSubSearchScreen& screen, std::int32_t bit, std::uint32_t count,
                             std::uint32_t threshold) {
  if (count >= threshold) SetBit(screen, bit);
}

void QZScreenSetBitIf(QZSubSearchScreen& screen, std::int32_t bit, bool flag) {
  if (flag) SetBit(screen, bit);
}

void QZScreenSetBitIfSumAtLeast(QZSubSearchScreen& screen, std::int32_t bit,
                                const std::map<std::int32_t, std::int32_t>& histogram, std::int32_t minKey,
                                std::uint32_t threshold) {
  // Sums are unsigned and wrap like the counts they add up.
  std::uint32_t sum = 0;
  // With rings {5:1, 6:2, 7:1} and minKey 6 the sum is 2 + 1 = 3, which meets a threshold of 3. A
  // negative key compares as a very large one.
  for (const auto& [key, value] : histogram)
    if (static_cast<std::uint32_t>(key) >= static_cast<std::uint32_t>(minKey)) sum += static_cast<std::uint32_t>(value);
  if (sum >= threshold) SetBit(screen, bit);
}

// Listed bits are skipped, not cleared, so one that is already on stays on.
void QZScreenSetAllBitsExcept(QZSubSearchScreen& screen, std::span<const std::int32_t> except) {
  std::vector<bool> clear(screen.GetSize(), false);
  for (const std::int32_t bit : except)
    if (bit >= 0 && static_cast<std::size_t>(bit) < clear.size()) clear[static_cast<std::size_t>(bit)] = true;
  for (std::size_t bit = 0; bit < clear.size(); ++bit)
    if (!clear[bit]) screen.SetBitOn(static_cast<std::uint32_t>(bit));
}

}  // namespace QZChem
