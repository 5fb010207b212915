// The fixed features of a creator by slot: runs set by their own thresholds, registered
// in the order asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chem/screen/bit_layout.h"
#include "chem/screen/screen_slots.h"
#include "chem/screen/set_bits.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

using Testing::SetBits;

// Slots 0-2: "n" at 10, 12, 14; slot 3: "plain"; slots 4-5: "c (1X)", "c (2X)".
QZScreenSlots MakeSlots(QZScreenBitLayout& layout) {
  QZScreenSlots slots(8);
  slots.DescribeRun(4, {{"c (1X)", 1}, {"c (2X)", 2}});
  slots.DescribeRun(0, {{"n 10", 10}, {"n 12", 12}, {"n 14", 14}});
  slots.DescribeRun(3, {{"plain", 1}});
  // Registered out of slot order: slots 3 to 5 first.
  slots.Register(layout, 3, 5);
  slots.Register(layout, 0, 2);
  return slots;
}

TEST(ScreenSlots, BitsFollowTheRegistrationOrder) {
  QZScreenBitLayout layout(16, 0, 0, {});
  const QZScreenSlots slots = MakeSlots(layout);
  EXPECT_EQ(slots.Bits(), (std::vector<std::int32_t>{3, 4, 5, 0, 1, 2, 0, 0}));
  EXPECT_EQ(layout.GetDescription(0), "plain");
  EXPECT_EQ(layout.GetDescription(5), "n 14");
}

TEST(ScreenSlots, ARunSetsTheSlotsWhoseThresholdsTheCountReaches) {
  QZScreenBitLayout layout(16, 0, 0, {});
  const QZScreenSlots slots = MakeSlots(layout);
  const struct {
    std::size_t first;
    std::uint32_t count;
    std::vector<std::uint32_t> bits;
  } cases[] = {
      {0, 9, {}}, {0, 10, {3}}, {0, 13, {3, 4}}, {0, 100, {3, 4, 5}}, {3, 0, {}}, {3, 1, {0}}, {4, 1, {1}}, {4, 7, {1, 2}},
  };
  for (const auto& c : cases) {
    QZSubSearchScreen screen;
    screen.Resize(16);
    slots.SetCount(screen, c.first, c.count);
    EXPECT_EQ(SetBits(screen), c.bits) << c.first << " " << c.count;
  }
  QZSubSearchScreen screen;
  screen.Resize(16);
  EXPECT_EQ(slots.SetCount(screen, 0, 0), 3u);  // the slot after the run
  EXPECT_EQ(slots.Next(3), 4u);
  EXPECT_EQ(slots.Next(4), 6u);
  slots.SetIf(screen, 3, false);
  EXPECT_EQ(SetBits(screen), std::vector<std::uint32_t>{});
  slots.SetIf(screen, 3, true);
  EXPECT_EQ(SetBits(screen), std::vector<std::uint32_t>{0});
}

}  // namespace
}  // namespace QZChem
