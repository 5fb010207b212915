/*
 * Checks the big-endian element writer and reader against in-memory streams, with byte strings
 * spelled out by hand and with a large round trip. The writer reports the total of bytes taken,
 * while for elements wider than one byte the reader reports only the bytes of its last element, so
 * the two results are compared with different numbers. Undefined element sizes, short input and a
 * device that stops accepting data are covered too.
 */
#include "platform/big_endian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory_stream.h"

using namespace QZPlatform;

namespace {

std::string written(const void* source, unsigned size, uint32_t count, uint64_t* result = nullptr) {
  auto out = std::make_unique<qzosstream>();
  const uint64_t n = QZWriteBigEndian(*out, source, size, count);
  if (result) *result = n;
  return out->str();
}

TEST(BigEndian, ElementsAreWrittenMostSignificantByteFirst) {
  const uint32_t word = 0x01020304;
  EXPECT_EQ(written(&word, 4, 1), std::string("\x01\x02\x03\x04", 4));
  const uint16_t shorts[] = {0x0102, 0xA0B0};
  EXPECT_EQ(written(shorts, 2, 2), std::string("\x01\x02\xA0\xB0", 4));
  const uint64_t wide = 0x0102030405060708;
  EXPECT_EQ(written(&wide, 8, 1), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  EXPECT_EQ(written("abc", 1, 3), "abc");
  uint64_t result = 99;
  EXPECT_EQ(written(&word, 4, 0, &result), "");
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(written(nullptr, 4, 1, &result), "");
  EXPECT_EQ(result, 0u);
}

TEST(BigEndian, ArraysRoundTrip) {
  // More than one scratch buffer and one window of elements.
  std::vector<uint32_t> words(40000);
  // The product wraps modulo 2^32, and since the multiplier is odd every element gets a different
  // value, so a lost or swapped window of elements cannot go unnoticed.
  for (uint32_t i = 0; i < words.size(); ++i) words[i] = i * 2654435761u;
  uint64_t result = 0;
  const std::string bytes = written(words.data(), 4, static_cast<uint32_t>(words.size()), &result);
  EXPECT_EQ(result, bytes.size());
  ASSERT_EQ(bytes.size(), words.size() * 4);
  // Byte 4 starts element 1, which is 2654435761 or 0x9E3779B1, so 0x9E is expected. The cast
  // matters where char is signed, since the byte would otherwise compare as negative.
  EXPECT_EQ(static_cast<unsigned char>(bytes[4]), words[1] >> 24);

  auto in = std::make_unique<qzisstream>();
  ASSERT_TRUE(in->open(bytes));
  std::vector<uint32_t> back(words.size());
  // The result is the byte count of the last element's read.
  EXPECT_EQ(QZReadBigEndian(*in, back.data(), 4, static_cast<uint32_t>(back.size())), 4u);
  EXPECT_EQ(back, words);
}

TEST(BigEndian, ShortReadShowsInTheResult) {
  auto in = std::make_unique<qzisstream>();
  ASSERT_TRUE(in->open(std::string("\x01\x02\x03\x04\x05\x06", 6)));
  uint32_t values[2] = {0, 0};
  // Six bytes fill the first element with four and leave two for the second, hence the result 2.
  EXPECT_EQ(QZReadBigEndian(*in, values, 4, 2), 2u);
  EXPECT_EQ(values[0], 0x01020304u);
  ASSERT_TRUE(in->open(std::string("\x01\x02", 2)));
  // Here the first element gets the two bytes and the last gets none, so the result is 0 although
  // data was read.
  EXPECT_EQ(QZReadBigEndian(*in, values, 4, 2), 0u);
  ASSERT_TRUE(in->open(std::string("\x0A\x0B", 2)));
  char bytes[3] = {};
  // Single-byte elements are counted together: two of the three asked for arrive, and the result
  // is 2 rather than the 0 of the last element.
  EXPECT_EQ(QZReadBigEndian(*in, bytes, 1, 3), 2u);
  EXPECT_EQ(QZReadBigEndian(*in, nullptr, 4, 1), 0u);
  EXPECT_EQ(QZReadBigEndian(*in, values, 0, 1), 0u);
}

TEST(BigEndian, UndefinedElementSizeMovesBytesUnchangedAndSaysSo) {
  testing::internal::CaptureStderr();
  uint64_t result = 0;
  EXPECT_EQ(written("abcdef", 3, 2, &result), "abcdef");
  EXPECT_EQ(result, 6u);
  auto in = std::make_unique<qzisstream>();
  ASSERT_TRUE(in->open(std::string("xyz")));
  char bytes[6] = {};
  EXPECT_EQ(QZReadBigEndian(*in, bytes, 3, 2), 2u);
  EXPECT_EQ(std::string(bytes, 2), "xy");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: undefined block size - 3\nError: undefined block size - 3\n");
}

// A device that takes 10 bytes and then refuses.
class SmallDevice : public qzosstream {
public:
  // Refuses as soon as more than 10 bytes are pending, setting cur to end and raising atEnd; with
  // fewer pending bytes the base class flushes as usual.
  bool flush() override {
    if (cur - buffer > 10) {
      cur = end;
      atEnd = true;
      return false;
    }
    return qzosstream::flush();
  }
};

TEST(BigEndian, ResultCountsTheBytesTheStreamTook) {
  std::vector<uint32_t> words(30000, 0x01020304);
  auto out = std::make_unique<SmallDevice>();
  // Only a result below the full 120000 bytes is required, so the test does not depend on the
  // buffer size of the stream.
  EXPECT_LT(QZWriteBigEndian(*out, words.data(), 4, static_cast<uint32_t>(words.size())), words.size() * 4);
}

}  // namespace
