/*
 * Pins down how bit fields are packed into bytes and taken out again: the first field goes into
 * the highest bits, and Flush pads an unfinished last byte with zeros. The writer cases compare
 * finished bytes, the reader cases check the returned bit count beside the value, and a final
 * round trip joins the two. The stream stores no widths, so a reader must ask for the same widths
 * in the same order.
 */
#include "chem/binary/bit_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qzb_test_util.h"

namespace QZChem {
namespace {

using Testing::B;
using Testing::Input;
using Testing::Written;

// 5 in three bits is 101 and 1 in two bits is 01; three zero bits from Flush make 10101000, which
// is 0xA8.
TEST(BitStreamTest, FieldsFillBytesFromTheTop) {
  EXPECT_EQ(Written([](QZPlatform::qzostream& out) {
              QZBitOStream bits(out);
              EXPECT_TRUE(bits.WriteBits(5, 3));
              EXPECT_TRUE(bits.WriteBits(1, 2));
              EXPECT_EQ(bits.Pending(), 5u);
              EXPECT_TRUE(bits.Flush());
              EXPECT_EQ(bits.Pending(), 0u);
            }),
            B({0xA8}));
  EXPECT_EQ(Written([](QZPlatform::qzostream& out) {
              QZBitOStream bits(out);
              for (int i = 0; i < 8; ++i) EXPECT_TRUE(bits.WriteBits(1, 1));
              EXPECT_EQ(bits.Pending(), 0u);
              EXPECT_TRUE(bits.Flush());  // nothing pending: no byte
            }),
            B({0xFF}));
}

TEST(BitStreamTest, AtMost57BitsAtOnce) {
  const std::uint64_t ones57 = (std::uint64_t{1} << 57) - 1;
  QZSystem::QZErrorCapture capture;
  const std::string written = Written([&](QZPlatform::qzostream& out) {
    QZBitOStream bits(out);
    // Seven bits are the most that can wait for a byte to fill, so 7 + 57 = 64 is the fullest
    // case. 0000001 and the first one-bit give 0x03; the other 56 ones give seven 0xFF bytes.
    EXPECT_TRUE(bits.WriteBits(1, 7));
    EXPECT_TRUE(bits.WriteBits(ones57, 57));  // fills the accumulator exactly
    EXPECT_FALSE(bits.WriteBits(0, 58));
    EXPECT_EQ(bits.Pending(), 0u);
  });
  EXPECT_EQ(written, B({0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(capture.Text(), "Unable to write more than 57 bits at once to QZBitOStream::WriteBits");

  QZSystem::QZErrorCapture reading;
  const auto in = Input(B({0xFF}));
  QZBitIStream bits(*in);
  std::uint64_t value = 42;
  EXPECT_EQ(bits.ReadBits(value, 58), 0u);
  EXPECT_EQ(value, 42u);
  EXPECT_EQ(reading.Text(), "Unable to read more than 57 bits at once from QZBitIStream::ReadBits");
  // The refused read consumed nothing, so the byte is still there. A short read returns the bits
  // it got, 8, and leaves them at the low end of the value.
  EXPECT_EQ(bits.ReadBits(value, 57), 8u);
  EXPECT_EQ(value, 0xFFu);
}

TEST(BitStreamTest, ReadsAcrossBytesAndStopsAtTheEnd) {
  {
    const auto in = Input(B({0xAB, 0xCD}));
    QZBitIStream bits(*in);
    std::uint64_t value = 0;
    EXPECT_EQ(bits.ReadBits(value, 12), 12u);
    EXPECT_EQ(value, 0xABCu);
    // The low half of 0xCD, fetched for the 12-bit read, waits for the next call.
    EXPECT_EQ(bits.Unread(), 4u);
    EXPECT_EQ(bits.ReadBits(value, 4), 4u);
    EXPECT_EQ(value, 0xDu);
    EXPECT_EQ(bits.ReadBits(value, 1), 0u);
  }
  {
    const auto in = Input(B({0x5A}));
    QZBitIStream bits(*in);
    std::uint64_t value = 0;
    EXPECT_EQ(bits.ReadBits(value, 16), 8u);
    EXPECT_EQ(value, 0x5Au);
    EXPECT_EQ(bits.Unread(), 0u);
  }
  {
    // Nothing is fetched for 0 bits, nor beyond a read that ends on a byte boundary.
    const auto in = Input(B({0x80, 0x01}));
    QZBitIStream bits(*in);
    std::uint64_t value = 7;
    EXPECT_EQ(bits.ReadBits(value, 0), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(in->tell(), 0);
    EXPECT_EQ(bits.ReadBits(value, 8), 8u);
    EXPECT_EQ(in->tell(), 1);
  }
}

TEST(BitStreamTest, WrittenFieldsReadBack) {
  const std::uint64_t fields[][2] = {{1, 1}, {0, 3}, {0x1FFFFFFFFFFFFFF, 57}, {5, 3}, {0x1234, 13}, {0, 1}};
  const std::string written = Written([&](QZPlatform::qzostream& out) {
    QZBitOStream bits(out);
    for (const auto& field : fields) EXPECT_TRUE(bits.WriteBits(field[0], static_cast<unsigned>(field[1])));
    EXPECT_TRUE(bits.Flush());
  });
  // The fields take 78 bits; adding 7 before the division rounds up to 10 bytes, the last with two
  // padding bits.
  EXPECT_EQ(written.size(), (1 + 3 + 57 + 3 + 13 + 1 + 7) / 8);
  const auto in = Input(written);
  QZBitIStream bits(*in);
  for (const auto& field : fields) {
    std::uint64_t value = 0;
    EXPECT_EQ(bits.ReadBits(value, static_cast<unsigned>(field[1])), field[1]);
    EXPECT_EQ(value, field[0]);
  }
}

}  // namespace
}  // namespace QZChem
