// The bit-setting helpers through which every screen bit is set.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "chem/screen/screen_bits.h"
#include "chem/screen/set_bits.h"
#include "chem/search/sub_search_screen.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::SetBits;

TEST(ScreenBits, SettingPastTheSizeGrowsTheScreenAndKeepsItsBits) {
  QZSubSearchScreen screen;
  ASSERT_EQ(screen.GetSize(), 32u);
  screen.SetBitOn(3);
  screen.SetBitOn(31);
  QZScreenSetBits(screen, {40, 7});
  EXPECT_EQ(screen.GetSize(), 41u);
  EXPECT_EQ(SetBits(screen), (std::vector<std::uint32_t>{3, 7, 31, 40}));
}

// Features without a bit carry -1: no helper may grow the screen to 2^32 bits or wrap
// the size to 0 for them.
TEST(ScreenBits, NegativeBitsAreIgnored) {
  QZSubSearchScreen screen;
  QZScreenSetBits(screen, {-1, 2, -5});
  QZScreenSetFirstBits(screen, {-1, 4}, 2);
  QZScreenSetBitIfAtLeast(screen, -1, 5, 1);
  QZScreenSetBitIf(screen, -1, true);
  QZScreenSetBitIfSumAtLeast(screen, -1, {{3, 1}}, 0, 0);
  EXPECT_EQ(screen.GetSize(), 32u);
  EXPECT_EQ(SetBits(screen), (std::vector<std::uint32_t>{2, 4}));
}

// The highest bit would need a screen past the bit vector's limit: refused with the bit
// vector's warning, the screen unchanged.
TEST(ScreenBits, ABitPastTheSizeLimitIsRefused) {
  QZSubSearchScreen screen;
  QZSystem::QZErrorCapture capture;
  QZScreenSetBits(screen, {std::numeric_limits<std::int32_t>::max(), 1});
  EXPECT_EQ(capture.Text(), "Max size for an QZBitVector is INT_MAX");
  EXPECT_EQ(screen.GetSize(), 32u);
  EXPECT_EQ(SetBits(screen), (std::vector<std::uint32_t>{1}));
}

TEST(ScreenBits, FirstBits) {
  const struct {
    std::uint32_t n;
    std::vector<std::uint32_t> set;
  } cases[] = {{0, {}}, {2, {5, 9}}, {3, {2, 5, 9}}, {10, {2, 5, 9}}};
  for (const auto& c : cases) {
    QZSubSearchScreen screen;
    QZScreenSetFirstBits(screen, {5, 9, 2}, c.n);
    EXPECT_EQ(SetBits(screen), c.set) << c.n;
  }
}

TEST(ScreenBits, ThresholdsAndFlags) {
  const struct {
    std::uint32_t count, threshold;
    bool set;
  } cases[] = {{3, 3, true}, {2, 3, false}, {0, 0, true}, {7, 0, true}, {0, 1, false}};
  for (const auto& c : cases) {
    QZSubSearchScreen screen;
    QZScreenSetBitIfAtLeast(screen, 6, c.count, c.threshold);
    EXPECT_EQ(screen.IsBitOn(6), c.set) << c.count << " " << c.threshold;
  }
  QZSubSearchScreen screen;
  QZScreenSetBitIf(screen, 1, false);
  QZScreenSetBitIf(screen, 2, true);
  EXPECT_EQ(SetBits(screen), (std::vector<std::uint32_t>{2}));
}

TEST(ScreenBits, SumOverAHistogramFromAMinimumKey) {
  const std::map<std::int32_t, std::int32_t> rings = {{3, 1}, {5, 2}, {7, 1}};
  const struct {
    std::int32_t minKey;
    std::uint32_t threshold;
    bool set;
  } cases[] = {{5, 3, true}, {5, 4, false}, {0, 4, true}, {6, 1, true}, {8, 1, false}, {8, 0, true},
               {-1, 1, false}};  // keys compare unsigned: -1 is above every key
  for (const auto& c : cases) {
    QZSubSearchScreen screen;
    QZScreenSetBitIfSumAtLeast(screen, 9, rings, c.minKey, c.threshold);
    EXPECT_EQ(screen.IsBitOn(9), c.set) << c.minKey << " " << c.threshold;
  }
}

}  // namespace
}  // namespace QZChem
