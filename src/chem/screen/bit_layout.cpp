/*
 * Hands out bit positions in order of registration, through a permutation table or, without one,
 * as the running number. The constructor registers the hash ranges first, so they take the lowest
 * numbers. One mutex guards the counter and the map together.
 */
#include "chem/screen/bit_layout.h"

#include <algorithm>

#include "system/error_handler.h"

namespace QZChem {
namespace {

std::vector<std::int32_t> FirstEntries(std::span<const std::int32_t> table, std::uint32_t count) {
  const std::size_t n = std::min<std::size_t>(table.size(), count);
  return std::vector<std::int32_t>(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

QZScreenBitLayout::QZScreenBitLayout(std::uint32_t bitCount, std::int32_t hashRanges, std::int32_t hashWidth,
                                     std::span<const std::int32_t> permutation)
    : bitCount_(bitCount), hashRanges_(hashRanges), hashWidth_(hashWidth),
      permutation_(FirstEntries(permutation, bitCount)) {
  // With 4 ranges of width 8, the descriptions are "hash bit 4-11", "12-19", "20-27" and "28-35",
  // and they take numbers 0 to 3. The 64-bit index keeps the products out of 32-bit arithmetic.
  for (std::int64_t i = 0; i < hashRanges; ++i) {
    const std::int64_t low = hashRanges + i * hashWidth;
    const std::int64_t high = low + hashWidth - 1;
    RegisterFeature("hash bit " + std::to_string(low) + "-" + std::to_string(high));
  }
}

std::int32_t QZScreenBitLayout::RegisterFeature(const std::string& description) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Looked up before the capacity test, so a known description still gets its bit when the layout
  // is full.
  if (const auto known = features_.find(description); known != features_.end()) return known->second;
  const auto number = static_cast<std::size_t>(next_);
  const bool identity = permutation_.empty() && (bitCount_ == 0 || number < bitCount_);
  if (!identity && number >= permutation_.size()) {
    QZSystem::QZGlobalErrorHandler.Warning("QZScreenBitLayout::RegisterFeature() : more features than bits");
    return -1;
  }
  const std::int32_t bit = identity ? next_ : permutation_[number];
  features_.emplace(description, bit);
  // Reached on success alone: a refused description uses up no number.
  ++next_;
  return bit;
}

std::int32_t QZScreenBitLayout::GetNextNumber() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return next_;
}

std::string QZScreenBitLayout::GetDescription(std::int32_t bit) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [description, registered] : features_)
    if (registered == bit) return description;
  return {};
}

}  // namespace QZChem
