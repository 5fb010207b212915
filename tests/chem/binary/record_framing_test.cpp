#include "chem/binary/record_framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_stream.h"

namespace QZChem {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <class Write>
Bytes Written(Write write) {
  QZPlatform::qzosstream out;
  write(out);
  const std::string text = out.str();
  return Bytes(text.begin(), text.end());
}

TEST(RecordFramingTest, LengthCodesEndWithTheHighBit) {
  const struct {
    std::uint64_t length;
    Bytes code;
  } cases[] = {
      {0, {0x80}},
      {5, {0x85}},
      {127, {0xFF}},
      {128, {0x00, 0x81}},
      {300, {0x2C, 0x82}},
      {4294967295u, {0x7F, 0x7F, 0x7F, 0x7F, 0x8F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written([&](auto& out) { QZBWriteDataLength(out, static_cast<std::uint32_t>(c.length)); }), c.code)
        << c.length;
    EXPECT_EQ(Written([&](auto& out) { QZBWriteDataLength(out, c.length); }), c.code) << c.length;
  }
  const Bytes longest = Written([](auto& out) { QZBWriteDataLength(out, ~std::uint64_t{0}); });
  EXPECT_EQ(longest, (Bytes{0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81}));
}

TEST(RecordFramingTest, TagsAreWrittenByName) {
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "QZGridBase")); }),
            (Bytes{0x00, 0x8A, 'Q', 'Z', 'G', 'r', 'i', 'd', 'B', 'a', 's', 'e'}));

  const std::string longest(1023, 'n');
  const Bytes written = Written([&](auto& out) { EXPECT_TRUE(QZBWriteTag(out, longest.c_str())); });
  ASSERT_EQ(written.size(), 1u + 2u + 1023u);
  EXPECT_EQ(written[0], 0x00);
  EXPECT_EQ(written[1], 0x7F);
  EXPECT_EQ(written[2], 0x87);

  const std::string tooLong(1024, 'n');
  EXPECT_TRUE(Written([&](auto& out) { EXPECT_FALSE(QZBWriteTag(out, tooLong.c_str())); }).empty());
  EXPECT_TRUE(Written([](auto& out) { EXPECT_FALSE(QZBWriteTag(out, "")); }).empty());
}

}  // namespace
}  // namespace QZChem
