// The byte forms: varints both ways, texts and byte strings, chunks, doubles, and a
// reader that stops at the end of its input.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dataflow/byte_forms.h"

namespace QZDataFlow {
namespace {

// Pins the exact bytes that QZByteWriter appends to a buffer and checks that QZByteReader gets the
// same values back from them. The fixed cases come first: one table of varints is written, read
// whole and then read cut short, and hand-made inputs with bad headers or lengths follow. Those
// cases also state how far the reader may move, since a reader that returns the right value from
// the wrong position would spoil whatever comes after it. The seeded round trips at the end put
// many values in one buffer and read them in the order of writing.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The writer appends straight to the buffer it is given, so a temporary writer will do and the
// bytes are complete when the call ends.
QZBytes Varint(std::int64_t value) {
  QZBytes bytes;
  QZByteWriter(bytes).WriteVarint(value);
  return bytes;
}

struct VarintCase {
  std::int64_t value;
  QZBytes bytes;
};

// Numbers from 0 to 127 are their own single byte. Others get a header of 0x80 plus a width, then
// that many bytes of two's complement, lowest first. 128 takes two bytes, 80 00, because a lone 80
// would read as -128. The writer also gives -128 itself two bytes, 80 FF, although the reader
// accepts the shorter 81 80.
const std::vector<VarintCase>& VarintTable() {
  static const std::vector<VarintCase> table = {
      {0, {0x00}},
      {5, {0x05}},
      {127, {0x7F}},
      {128, {0x82, 0x80, 0x00}},
      {255, {0x82, 0xFF, 0x00}},
      {256, {0x82, 0x00, 0x01}},
      {300, {0x82, 0x2C, 0x01}},
      {-1, {0x81, 0xFF}},
      {-127, {0x81, 0x81}},
      {-128, {0x82, 0x80, 0xFF}},
      {65535, {0x83, 0xFF, 0xFF, 0x00}},
      {0x04000007, {0x84, 0x07, 0x00, 0x00, 0x04}},
      {0xFFFFFFFF, {0x85, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
      {kMin, {0x88, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {kMax, {0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  return table;
}

TEST(ByteFormsTest, VarintTableBothWays) {
  for (const VarintCase& c : VarintTable()) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Varint(c.value), c.bytes);
    QZByteReader reader(c.bytes);
    // Starts as true, so the check below fails if the reader leaves the flag alone on success.
    bool error = true;
    EXPECT_EQ(reader.ReadVarintChecked(error), c.value);
    EXPECT_FALSE(error);
    EXPECT_TRUE(reader.AtEnd());
  }
}

TEST(ByteFormsTest, ThirtyTwoBitNumbersWidenBySignedness) {
  QZBytes bytes;
  QZByteWriter writer(bytes);
  // The same 32 bits part ways here: as unsigned they are 4294967295 and need a fifth byte 00 to
  // stay positive, as signed they are -1 and fit in 81 FF.
  writer.WriteVarint(std::uint32_t{0xFFFFFFFF});
  writer.WriteVarint(std::int32_t{-1});
  writer.WriteVarint(std::int32_t{std::numeric_limits<std::int32_t>::min()});
  writer.WriteVarint(std::uint32_t{0x80000000});
  EXPECT_EQ(bytes, (QZBytes{0x85, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x81, 0xFF, 0x85, 0x00, 0x00, 0x00, 0x80, 0xFF,
                            0x85, 0x00, 0x00, 0x00, 0x80, 0x00}));
}

TEST(ByteFormsTest, ReaderTakesAnyWidthAndRefusesBadHeaders) {
  struct Case {
    QZBytes bytes;
    std::int64_t value;
    bool error;
    // Header included, so a good varint of width 2 consumes 3.
    std::size_t consumed;
  };
  const std::vector<Case> cases = {
      {{0x81, 0x05}, 5, false, 2},
      {{0x82, 0x05, 0x00}, 5, false, 3},
      {{0x88, 0x05, 0, 0, 0, 0, 0, 0, 0}, 5, false, 9},
      {{0x81, 0x80}, -128, false, 2},
      {{0x83, 0xFF, 0xFF, 0xFF}, -1, false, 4},
      // A header with no width, or more than eight bytes, reads as 0 and takes one byte.
      {{0x80, 0x05}, 0, true, 1},
      {{0x89, 0x05, 0, 0, 0, 0, 0, 0, 0, 0}, 0, true, 1},
      {{0xFF, 0x05}, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    QZByteReader checked(c.bytes);
    // Starting from the opposite of the expected flag shows that the reader sets it both ways.
    bool error = !c.error;
    EXPECT_EQ(checked.ReadVarintChecked(error), c.value);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(checked.Remaining(), c.bytes.size() - c.consumed);
    QZByteReader plain(c.bytes);
    // The unchecked read moves exactly as far but gives a bad header's 0 no mark, so its caller
    // can't tell it from a real 0.
    EXPECT_EQ(plain.ReadVarint(), c.value);
    EXPECT_EQ(plain.Remaining(), c.bytes.size() - c.consumed);
  }
}

TEST(ByteFormsTest, EveryTruncatedVarintReadsAsZeroAndStopsAtTheEnd) {
  for (const VarintCase& c : VarintTable()) {
    // Length 0 is included, so the one-byte entries are tested too, as empty input.
    for (std::size_t kept = 0; kept < c.bytes.size(); ++kept) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " cut to " + std::to_string(kept));
      // A buffer of its own, so that a read past the cut is a read past the allocation.
      const QZBytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(kept));
      QZByteReader reader(cut);
      bool error = false;
      EXPECT_EQ(reader.ReadVarintChecked(error), 0);
      EXPECT_TRUE(error);
      // A cut varint uses up what is left, unlike a bad header, which takes one byte.
      EXPECT_TRUE(reader.AtEnd());
      QZByteReader plain(cut);
      EXPECT_EQ(plain.ReadVarint(), 0);
      EXPECT_TRUE(plain.AtEnd());
    }
  }
}

TEST(ByteFormsTest, TextsBytesAndSingleBytes) {
  QZBytes bytes;
  QZByteWriter writer(bytes);
  writer.WriteString("abc");
  writer.WriteString("");
  writer.WriteBytes(QZBytes{0x80, 0xFF});
  writer.WriteRaw(QZBytes{0x01, 0x02});
  // Just the low byte is kept, so 0x1FE is written as FE. The null marker after it is 80, the byte
  // a varint reader refuses as a header with no width.
  writer.WriteByte(0x1FE);
  writer.WriteNullMarker();
  writer.WriteDouble(0.5);
  writer.WriteDouble(-2.0);
  EXPECT_EQ(bytes, (QZBytes{0x03, 0x61, 0x62, 0x63, 0x00, 0x02, 0x80, 0xFF, 0x01, 0x02, 0xFE, 0x80,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,  // 0.5
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}));
}

TEST(ByteFormsTest, ATextLongerThan127BytesHasAThreeByteLength) {
  QZBytes bytes;
  QZByteWriter(bytes).WriteString(std::string(200, 'x'));
  // 200 is above 127, so its length is the varint 82 C8 00: 3 bytes and 200 of text make 203.
  ASSERT_EQ(bytes.size(), 203u);
  EXPECT_EQ((QZBytes{bytes[0], bytes[1], bytes[2], bytes[3]}), (QZBytes{0x82, 0xC8, 0x00, 'x'}));
}

TEST(ByteFormsTest, ChunksAreLeftOutWhenEmptyUnlessForced) {
  QZChunkBuilder empty;
  empty.key = "k";
  QZChunkBuilder full;
  full.key = "ab";
  full.WriteVarint(300);
  full.WriteString("x");
  full.WriteDouble(0.5);
  for (const auto write : {&QZWriteChunk, &QZEmitChunk}) {
    QZBytes out;
    write(empty, out, false);
    EXPECT_TRUE(out.empty());
    write(empty, out, true);
    EXPECT_EQ(out, (QZBytes{0x01, 0x6B, 0x00}));
    out.clear();
    // The content length 0D is 13: three bytes for 300, two for the text with its own length,
    // eight for the double.
    write(full, out, false);
    EXPECT_EQ(out, (QZBytes{0x02, 0x61, 0x62, 0x0D, 0x82, 0x2C, 0x01, 0x01, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0xE0, 0x3F}));
  }
}

TEST(ByteFormsTest, ByteStringsReadBackAndBadLengthsAreRefused) {
  const QZBytes good = {0x02, 0x61, 0x62, 0x00, 0x07};
  QZByteReader reader(good);
  bool error = true;
  EXPECT_EQ(reader.ReadBytes(error), (QZBytes{0x61, 0x62}));
  EXPECT_FALSE(error);
  // A length of 0 is a valid empty string, so only the flag tells it from a failure.
  EXPECT_EQ(reader.ReadBytes(error), QZBytes{});
  EXPECT_FALSE(error);
  EXPECT_EQ(reader.Remaining(), 1u);

  // A bad length header gives no bytes and the flag.
  for (const QZBytes& bad : {QZBytes{0x80, 0x61}, QZBytes{0x89, 0x61}, QZBytes{0x82, 0x01}, QZBytes{}}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    QZByteReader r(bad);
    error = false;
    EXPECT_EQ(r.ReadBytes(error), QZBytes{});
    EXPECT_TRUE(error);
  }

  // A length beyond what is left, negative or above 2^43 is bad input too: the flag, no
  // bytes, the length consumed.
  struct Refused {
    QZBytes bytes;
    // Size of the length varint alone: for 81 FF 61 the length is -1, two bytes are consumed and
    // the 61 stays unread.
    std::size_t lengthBytes;
  };
  // The largest allowed length is refused here as well, because no content follows it. 2^43 needs
  // six bytes of value, which with the header makes 7.
  const std::vector<Refused> refused = {
      {{0x03, 0x61, 0x62}, 1},
      {{0x01}, 1},
      {{0x81, 0xFF, 0x61}, 2},
      {{0x81, 0x80, 0x61}, 2},
      {Varint(QZMaxByteStringLength + 1), 7},
      {Varint(QZMaxByteStringLength), 7},
      {Varint(kMax), 9},
      {Varint(kMin), 9},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    QZByteReader r(c.bytes);
    error = false;
    EXPECT_EQ(r.ReadBytes(error), QZBytes{});
    EXPECT_TRUE(error);
    EXPECT_EQ(r.Remaining(), c.bytes.size() - c.lengthBytes);
  }
}

// Values of every encoded length, the limits and random ones come back equal, one after
// another in a single buffer.
TEST(ByteFormsTest, VarintsRoundTrip) {
  std::mt19937_64 random(20261217);
  std::vector<std::int64_t> values = {0, 1, -1, 127, 128, -127, -128, kMin, kMax, kMin + 1, kMax - 1};
  for (unsigned width = 1; width < 64; ++width) {
    const std::uint64_t top = std::uint64_t{1} << (width - 1);
    for (int k = 0; k < 20; ++k) {
      // The top bit is set and the bits below it are random, so the magnitude has exactly this
      // width: width 3 gives 4 to 7. At most 63 bits are used, so negating can't overflow.
      const auto magnitude = static_cast<std::int64_t>(top | (random() & (top - 1)));
      values.push_back(magnitude);
      values.push_back(-magnitude);
    }
  }
  for (int k = 0; k < 100000; ++k) values.push_back(static_cast<std::int64_t>(random()));

  QZBytes bytes;
  QZByteWriter writer(bytes);
  std::set<std::size_t> lengths;
  for (const std::int64_t v : values) {
    const std::size_t before = bytes.size();
    writer.WriteVarint(v);
    lengths.insert(bytes.size() - before);
  }
  EXPECT_EQ(lengths, (std::set<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  QZByteReader reader(bytes);
  for (const std::int64_t v : values) {
    bool error = true;
    // Stops at the first mismatch, since a wrong width would shift all later reads.
    ASSERT_EQ(reader.ReadVarintChecked(error), v);
    ASSERT_FALSE(error);
  }
  EXPECT_TRUE(reader.AtEnd());
}

TEST(ByteFormsTest, ThirtyTwoBitVarintsRoundTrip) {
  std::mt19937 random(17);
  QZBytes bytes;
  QZByteWriter writer(bytes);
  std::vector<std::uint32_t> values(20000);
  // The random shift spreads the values over the shorter encodings, which plain 32-bit numbers
  // would rarely reach.
  for (std::uint32_t& v : values) v = random() >> (random() % 32);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k % 2)
      writer.WriteVarint(values[k]);
    else
      writer.WriteVarint(static_cast<std::int32_t>(values[k]));
  }
  QZByteReader reader(bytes);
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Must follow the overload used in writing: 0xFFFFFFFF comes back as -1 at an even index and
    // as 4294967295 at an odd one.
    const std::int64_t expected =
        k % 2 ? std::int64_t{values[k]} : std::int64_t{static_cast<std::int32_t>(values[k])};
    ASSERT_EQ(reader.ReadVarint(), expected);
  }
  EXPECT_TRUE(reader.AtEnd());
}

TEST(ByteFormsTest, TextsAndByteStringsRoundTrip) {
  std::mt19937 random(5);
  std::vector<QZBytes> strings;
  // 127 and 128 lie on both sides of the step from a one-byte to a three-byte length.
  for (const std::size_t length : {0, 1, 127, 128, 255, 256, 70000}) strings.emplace_back(length, 0x80);
  for (int k = 0; k < 2000; ++k) {
    QZBytes s(random() % 300);
    for (auto& b : s) b = static_cast<std::uint8_t>(random());
    strings.push_back(std::move(s));
  }
  QZBytes bytes;
  QZByteWriter writer(bytes);
  for (std::size_t k = 0; k < strings.size(); ++k) {
    // Both calls write the same form, so ReadBytes reads either back.
    if (k % 2)
      writer.WriteBytes(strings[k]);
    else
      writer.WriteString(std::string(strings[k].begin(), strings[k].end()));
  }
  QZByteReader reader(bytes);
  for (const QZBytes& s : strings) {
    bool error = true;
    ASSERT_EQ(reader.ReadBytes(error), s);
    ASSERT_FALSE(error);
  }
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace QZDataFlow
