/*
 * Pins down the byte framing of QZBinary records in both directions: data lengths, tags,
 * byte-swapped blocks and the texts of return codes. Written runs a lambda on an output stream and
 * hands back the bytes it wrote, which are compared with literal byte strings; Input turns such a
 * string into a stream for the readers. Where bad bytes are fed in, a QZErrorCapture made afresh
 * for the case collects the warnings, so one case's messages cannot show up in the next.
 */
#include "chem/binary/record_framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/memory_stream.h"
#include "qzb_test_util.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::B;
using Testing::Input;
using Testing::Written;

// A length is cut into groups of seven bits, lowest group first, and only the last byte has its
// high bit set. 300 is 2 * 128 + 44, which gives 0x2C and then 0x80 | 2 = 0x82. Zero still takes
// one byte, 0x80.
TEST(RecordFramingTest, LengthCodesEndWithTheHighBit) {
  const struct {
    std::uint64_t length;
    std::string code;
  } cases[] = {
      {0, B({0x80})},
      {5, B({0x85})},
      {127, B({0xFF})},
      {128, B({0x00, 0x81})},
      {300, B({0x2C, 0x82})},
      {4294967295u, B({0x7F, 0x7F, 0x7F, 0x7F, 0x8F})},
  };
  for (const auto& c : cases) {
    // The cast picks the 32-bit overload and the line after it the 64-bit one; both must give the
    // same bytes for the same length.
    EXPECT_EQ(Written([&](auto& out) { QZBWriteDataLength(out, static_cast<std::uint32_t>(c.length)); }), c.code)
        << c.length;
    EXPECT_EQ(Written([&](auto& out) { QZBWriteDataLength(out, c.length); }), c.code) << c.length;
    EXPECT_EQ(QZBLengthCodeSize(static_cast<std::uint32_t>(c.length)), c.code.size()) << c.length;
    QZSystem::QZErrorCapture capture;
    // The extra byte keeps the input from ending with the code, so the high bit alone has to stop
    // the reader.
    const auto in = Input(c.code + "x");
    EXPECT_EQ(QZBReadDataLength(*in), c.length);
    EXPECT_TRUE(capture.Messages().empty()) << capture.Text();
  }
  // 64 bits fill nine groups of seven with one bit left over, hence ten bytes, the last being 0x80
  // | 1.
  const std::string longest = Written([](auto& out) { QZBWriteDataLength(out, ~std::uint64_t{0}); });
  EXPECT_EQ(longest, B({0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81}));
  std::uint64_t value = 0;
  EXPECT_TRUE(QZBReadDataLength(*Input(longest), ~std::uint64_t{0}, value));
  EXPECT_EQ(value, ~std::uint64_t{0});
}

TEST(RecordFramingTest, CorruptAndCutLengthsReadAsZeroWithAWarning) {
  const struct {
    std::string code;
    // The largest length accepted, itself included. The fifth byte 0x90 adds 16 << 28 =
    // 4294967296, which passes under exactly that limit and fails under a smaller one.
    std::uint64_t limit;
    // Null marks a code that must be read successfully.
    const char* message;
  } cases[] = {
      // 4294967296, one above the limit of every record reader.
      {B({0x00, 0x00, 0x00, 0x00, 0x90}), QZBMaxDataLength, "data size corrupt in QZBinary file"},
      {B({0x00, 0x00, 0x00, 0x00, 0x90}), 4294967296u, nullptr},
      {B({0x85}), 4, "data size corrupt in QZBinary file"},
      // Ten bytes without a terminator; a terminator in the tenth is accepted.
      {std::string(10, '\x01'), ~std::uint64_t{0}, "data size corrupt in QZBinary file"},
      {std::string(9, '\x01') + B({0x81}), ~std::uint64_t{0}, nullptr},
      {B({0x00, 0x01}), QZBMaxDataLength, "end of file reached in QZBReadDataLength(QZPlatform::qzistream &)"},
      {"", QZBMaxDataLength, "end of file reached in QZBReadDataLength(QZPlatform::qzistream &)"},
  };
  for (const auto& c : cases) {
    QZSystem::QZErrorCapture capture;
    // Starts nonzero, so that the zero found after a failure must have been stored by the reader.
    std::uint64_t value = 7;
    const bool read = QZBReadDataLength(*Input(c.code), c.limit, value);
    EXPECT_EQ(read, c.message == nullptr) << testing::PrintToString(c.code);
    if (c.message != nullptr) {
      EXPECT_EQ(value, 0u);
      EXPECT_EQ(capture.Text(), c.message);
      // The overload that returns the length has only the value 0 to show a failure, the same as
      // for a real length of zero. It runs after the text comparison, so whatever it reports is
      // not counted there.
      EXPECT_EQ(QZBReadDataLength(*Input(c.code), c.limit), 0u);
    } else {
      EXPECT_NE(value, 0u);
    }
  }
}

TEST(RecordFramingTest, PayloadLengthsAbove32BitsAreRefused) {
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWritePayloadLength(out, 4294967295u, "big")); }),
            B({0x7F, 0x7F, 0x7F, 0x7F, 0x8F}));
  QZSystem::QZErrorCapture capture;
  // The refusal comes before the first byte, so a false result leaves the stream as it was.
  EXPECT_EQ(Written([](auto& out) { EXPECT_FALSE(QZBWritePayloadLength(out, 4294967296u, "big")); }), "");
  EXPECT_EQ(capture.Text(), "QZB record \"big\" too large: 4294967296 bytes");
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].level, QZSystem::QZErrorLevel::Warning);
}

TEST(RecordFramingTest, TheBuiltinCodesAndNamesAreExactInverses) {
  // Repeated names collapse in the set, so its final size shows that no two codes share a name:
  // code 1 and the 47 codes from 10 to 56 make 48.
  std::set<std::string> names;
  for (int code = 0; code < 256; ++code) {
    const std::string name = QZBTagNameFromCode(static_cast<std::uint8_t>(code));
    const bool named = code == 1 || (code >= 10 && code <= 56);
    EXPECT_EQ(!name.empty(), named) << code;
    if (!named) continue;
    names.insert(name);
    EXPECT_EQ(QZBTagCodeFromName(name), code) << name;
    EXPECT_TRUE(QZBIsBuiltinTagName(name));
  }
  EXPECT_EQ(names.size(), 48u);
  EXPECT_EQ(std::string(QZBTagNameFromCode(25)), "QZMolTitle");
  EXPECT_EQ(std::string(QZBTagNameFromCode(53)), "QZContainer");
  for (const char* other : {"", "QZGridBase", "QZMolTitle2", "qzmoltitle", "QZBaseQZContainer", "UnknownQZB57"}) {
    // 0 means that the name has no code. The loop above shows that code 0 has no name either, so
    // the answer cannot be mistaken for a built-in tag.
    EXPECT_EQ(QZBTagCodeFromName(other), 0) << other;
    EXPECT_FALSE(QZBIsBuiltinTagName(other)) << other;
  }
}

// A built-in name shrinks to its one code byte. Another name is written as a zero byte, its length
// in the data length code, and its characters: "QZGridBase" has 10, hence 0x8A.
TEST(RecordFramingTest, TagsAreWrittenByCodeOrByName) {
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "QZGridBase")); }),
            B({0x00, 0x8A}) + "QZGridBase");
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "QZMolTitle")); }), B({25}));
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "QZBasePOD")); }), B({1}));

  // The longest name allowed: 1023 is 7 * 128 + 127, so its length is written as 0x7F, 0x87. One
  // character more is refused with nothing written, as is an empty name.
  const std::string longest(1023, 'n');
  const std::string written = Written([&](auto& out) { EXPECT_TRUE(QZBWriteTag(out, longest.c_str())); });
  EXPECT_EQ(written, B({0x00, 0x7F, 0x87}) + longest);

  const std::string tooLong(1024, 'n');
  EXPECT_TRUE(Written([&](auto& out) { EXPECT_FALSE(QZBWriteTag(out, tooLong.c_str())); }).empty());
  EXPECT_TRUE(Written([](auto& out) { EXPECT_FALSE(QZBWriteTag(out, "")); }).empty());
}

TEST(RecordFramingTest, TagsWithACodeAreWrittenAsRead) {
  // 57 has no built-in name, so the code alone must be enough to write the tag back.
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "", 57)); }), B({57}));
  // Code 0 with an empty name is a lone zero byte here, although the overload without a code
  // refuses an empty name.
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "", 0)); }), B({0}));
  // The name is not looked up: a built-in name read in the long form goes back that way.
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "QZMolTitle", 0)); }),
            B({0x00, 0x8A}) + "QZMolTitle");
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(QZBWriteTag(out, "QZMolTitle", 25)); }), B({25}));
  const std::string tooLong(1024, 'n');
  EXPECT_TRUE(Written([&](auto& out) { EXPECT_FALSE(QZBWriteTag(out, tooLong, 0)); }).empty());
}

TEST(RecordFramingTest, TagsReadBackWithTheirCodes) {
  const struct {
    std::string bytes;
    QZBTagRead result;
    std::string name;
    // Stays 0 for a tag in the long form, even when its name is a built-in one; this is what lets
    // the tag be written back in the form it was read.
    int code;
    const char* message;
  } cases[] = {
      {B({25, 0x80}), QZBTagRead::Read, "QZMolTitle", 25, nullptr},
      {B({0x00, 0x8A}) + "QZMolTitle" + B({0x80}), QZBTagRead::Read, "QZMolTitle", 0, nullptr},
      {B({57, 0x80}), QZBTagRead::Read, "", 57, nullptr},
      {B({5, 0x80}), QZBTagRead::Read, "", 5, nullptr},
      {B({200, 0x80}), QZBTagRead::Read, "", 200, nullptr},
      // Names compare as C texts.
      {B({0x00, 0x83}) + std::string("a\0b", 3) + "x", QZBTagRead::Read, "a", 0, nullptr},
      // The input ends right after the tag.
      {B({25}), QZBTagRead::Last, "QZMolTitle", 25, nullptr},
      {B({0x00, 0x81}) + "z", QZBTagRead::Last, "z", 0, nullptr},
      {B({0x00}), QZBTagRead::Failed, "", 0, nullptr},
      {"", QZBTagRead::Failed, "", 0, nullptr},
      {B({0x00, 0x80, 0x80}), QZBTagRead::Failed, "", 0, "error occurred while reading tag in QZBinary file (len = 0)"},
      {B({0x00, 0x00, 0x88}) + std::string(1024, 'n') + "x", QZBTagRead::Failed, "", 0,
       "error occurred while reading tag in QZBinary file (len = 1024)"},
      {B({0x00, 0x7F, 0x87}) + std::string(1023, 'n') + "x", QZBTagRead::Read, std::string(1023, 'n'), 0, nullptr},
      {B({0x00, 0x85}) + "abc", QZBTagRead::Failed, "", 0, nullptr},
  };
  for (const auto& c : cases) {
    QZSystem::QZErrorCapture capture;
    // Stale values show that a successful read sets both outputs, also when the name comes out
    // empty as for code 57. After a failure neither is checked.
    std::string name = "stale";
    std::uint8_t code = 99;
    const QZBTagRead result = QZBReadTagEx(*Input(c.bytes), name, code);
    EXPECT_EQ(result, c.result) << testing::PrintToString(c.bytes);
    if (result != QZBTagRead::Failed) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(code, c.code);
    }
    EXPECT_EQ(capture.Text(), c.message != nullptr ? c.message : "");
    std::string again;
    // The simpler reader is true for Read alone: a tag with nothing behind it counts as false
    // here, though QZBReadTagEx still delivers it as Last.
    EXPECT_EQ(QZBReadTag(*Input(c.bytes), again), c.result == QZBTagRead::Read);
  }
}

// Bytes are reversed within each full unit, and a tail too short for a unit keeps its order. Nine
// bytes therefore leave the 9 in place for units of 2, 4 and 8.
TEST(RecordFramingTest, SwappedReadsReverseWholeUnits) {
  const std::string bytes = B({1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::uint8_t got[9] = {};
  ASSERT_TRUE(QZBReadSwapped16(*Input(bytes), got, 9, true));
  EXPECT_EQ(std::vector<int>(got, got + 9), (std::vector<int>{2, 1, 4, 3, 6, 5, 8, 7, 9}));
  ASSERT_TRUE(QZBReadSwapped32(*Input(bytes), got, 9, true));
  EXPECT_EQ(std::vector<int>(got, got + 9), (std::vector<int>{4, 3, 2, 1, 8, 7, 6, 5, 9}));
  ASSERT_TRUE(QZBReadSwapped64(*Input(bytes), got, 9, true));
  EXPECT_EQ(std::vector<int>(got, got + 9), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 9}));
  ASSERT_TRUE(QZBReadSwapped32(*Input(bytes), got, 8, false));
  EXPECT_EQ(std::vector<int>(got, got + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Ten bytes are asked of a nine-byte input, so the read must fail rather than deliver a short
  // block.
  EXPECT_FALSE(QZBReadSwapped64(*Input(bytes), got, 10, true));
  EXPECT_TRUE(QZBNeedsByteSwap(0x3E));
  EXPECT_FALSE(QZBNeedsByteSwap(0x3F));
  EXPECT_TRUE(QZBNeedsByteSwapFlag(0));
  EXPECT_FALSE(QZBNeedsByteSwapFlag(1));
}

TEST(RecordFramingTest, ReturnCodesHaveTheirTexts) {
  EXPECT_STREQ(QZBReturnToString(0), "Success");
  EXPECT_STREQ(QZBReturnToString(4), "Incorrect Size");
  EXPECT_STREQ(QZBReturnToString(6), "Read Tag Failed");
  EXPECT_STREQ(QZBReturnToString(9), "Read Length Failed");
  EXPECT_STREQ(QZBReturnToString(11), "Incorrect Handler Type");
  // 11 is the highest code here with a text of its own; 12 and the largest unsigned value share
  // the fallback text.
  EXPECT_STREQ(QZBReturnToString(12), "Unknown QZBReturn Error");
  EXPECT_STREQ(QZBReturnToString(~0u), "Unknown QZBReturn Error");
}

}  // namespace
}  // namespace QZChem
