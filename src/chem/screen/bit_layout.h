#pragma once
// QZScreenBitLayout: the map from screen features, named by text descriptions, to fixed
// bit positions. The k-th distinct description registered (from 0) gets entry k of the
// screen type's permutation table, so a feature's bit depends only on its place in the
// registration order and on the table: both are a stored format, since every stored
// screen of the type holds its bits there. Registering a known description answers its
// bit again and uses no entry, so features with equal descriptions share one bit.
//
// Description formats: a counted feature is the description and " (N X)" without the
// blank ("halide (2X)"); a pattern feature is a prefix and the simplified SMARTS; a hash
// feature is "hash bit LOW-HIGH".

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace QZChem {

// One counted feature bit: set when the feature's count reaches the minimum (compared
// unsigned).
struct QZScreenFeatureBit {
  std::int32_t bit;
  std::int32_t minimum;
  std::string description;
};

class QZScreenBitLayout {
 public:
  // A layout of bitCount bits over the first bitCount entries of the table (fewer when
  // the table is shorter). With hashRanges > 0, the features "hash bit LOW-HIGH" for
  // LOW = hashRanges + i * hashWidth and HIGH = LOW + hashWidth - 1, i = 0 ..
  // hashRanges - 1, are registered first.
  QZScreenBitLayout(std::uint32_t bitCount, std::int32_t hashRanges, std::int32_t hashWidth,
                    std::span<const std::int32_t> permutation);
  QZScreenBitLayout(const QZScreenBitLayout&) = delete;
  QZScreenBitLayout& operator=(const QZScreenBitLayout&) = delete;

  // The description's bit, registering it when it is new. A layout without a table gives
  // the registration number itself (0, 1, 2 ...), limited to the bit count unless that
  // is 0. Once every bit is taken a new description gets -1 after the warning
  // "QZScreenBitLayout::RegisterFeature() : more features than bits". Safe to call from
  // several threads.
  std::int32_t RegisterFeature(const std::string& description);

  std::uint32_t GetBitCount() const noexcept { return bitCount_; }
  std::int32_t GetHashRangeCount() const noexcept { return hashRanges_; }
  std::int32_t GetHashRangeWidth() const noexcept { return hashWidth_; }
  // The number the next new description takes.
  std::int32_t GetNextNumber() const;
  // The description registered for the bit; empty when there is none.
  std::string GetDescription(std::int32_t bit) const;

 private:
  const std::uint32_t bitCount_;
  const std::int32_t hashRanges_;
  const std::int32_t hashWidth_;
  const std::vector<std::int32_t> permutation_;
  mutable std::mutex mutex_;
  std::int32_t next_ = 0;                         // guarded by mutex_
  std::map<std::string, std::int32_t> features_;  // guarded by mutex_
};

}  // namespace QZChem
