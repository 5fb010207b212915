/*
 * Checks QZColor: limiting of channel values, the packed word, writing and reading the text form,
 * and the table of predefined colors. Channels gathers the four channels so that one comparison
 * covers them all. Calls that may warn run between CaptureStderr and GetCapturedStderr, and the
 * captured text is compared whole, so a missing, extra or repeated warning fails the test.
 */
#include "system/color.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace QZSystem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Compared as the complete output, so a color with two channels out of range must still print this
// line just once.
constexpr char kLimited[] =
    "Warning: QZColor() accepts color values between 0 and 255. Values have been limited to this range.\n";

std::array<unsigned, 4> Channels(const QZColor& c) {
  return {c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha()};
}

TEST(ColorTest, ChannelsAboveByteRangeAreLimitedWithOneWarning) {
  const struct {
    // A function rather than a finished color, because the warning is printed during construction.
    // Colors stored in the table would warn while it was being built, before the capture starts.
    QZColor (*make)();
    std::array<unsigned, 4> channels;
    const char* warning;
  } cases[] = {
      {[] { return QZColor(300, 10, 20); }, {255, 10, 20, 255}, kLimited},
      {[] { return QZColor(10, 20, 30, 400); }, {10, 20, 30, 255}, kLimited},
      {[] { return QZColor(300, 10, 20, 400); }, {255, 10, 20, 255}, kLimited},
      // A negative channel arrives as a large unsigned number.
      {[] { return QZColor(static_cast<unsigned>(-1), 0, 0); }, {255, 0, 0, 255}, kLimited},
      {[] { return QZColor(255, 0, 7, 0); }, {255, 0, 7, 0}, ""},
      {[] { return QZColor(); }, {255, 255, 255, 255}, ""},
  };
  for (const auto& c : cases) {
    CaptureStderr();
    const QZColor color = c.make();
    EXPECT_EQ(GetCapturedStderr(), c.warning);
    EXPECT_EQ(Channels(color), c.channels);
  }
}

TEST(ColorTest, RGBAWordHasRedLowestAndAlphaHighest) {
  // The lowest byte, 0x11, is red and the highest, 0x44, is alpha.
  EXPECT_EQ(QZColor(0x11, 0x22, 0x33, 0x44).GetRGBA(), 0x44332211u);
  EXPECT_NE(QZColor(1, 2, 3, 4), QZColor(1, 2, 3, 5));
  EXPECT_EQ(QZColor(1, 2, 3), QZColor(1, 2, 3, 255));
}

TEST(ColorTest, TextHasTwoLowerCaseDigitsPerChannel) {
  const QZColor color(255, 8, 0, 255);
  EXPECT_EQ(color.GetText(true), "#ff0800ff");
  // Each channel is padded to two digits, so 8 becomes "08" and the text has a fixed length of 7
  // characters, or 9 with alpha.
  EXPECT_EQ(color.GetText(false), "#ff0800");
  EXPECT_EQ(QZColor(0, 15, 16, 171).GetText(true), "#000f10ab");
}

TEST(ColorTest, SetTextReadsSixOrEightDigits) {
  const struct {
    const char* text;
    std::array<unsigned, 4> channels;
  } cases[] = {
      {"#FF0800", {255, 8, 0, 255}},
      {"#ff080080", {255, 8, 0, 128}},
      {"#aBcDeF01", {0xab, 0xcd, 0xef, 1}},
  };
  for (const auto& c : cases) {
    // Starts with alpha 4, so the first case shows that six digits set alpha to 255 instead of
    // keeping the old value.
    QZColor color(1, 2, 3, 4);
    CaptureStderr();
    EXPECT_TRUE(color.SetText(c.text)) << c.text;
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(Channels(color), c.channels) << c.text;
    // The constructor from text must read the same channels as SetText.
    EXPECT_EQ(Channels(QZColor(std::string(c.text))), c.channels) << c.text;
  }
}

TEST(ColorTest, BadTextsAreRefusedWithAWarning) {
  const struct {
    // A std::string, so the last row can hold a zero character. Its 7 characters have a valid
    // length and reach the digit check, though the warning shows the text only up to the zero. The
    // literal there is split so that the zeros after \0 are not read as part of the escape.
    std::string text;
    std::array<unsigned, 4> channels;  // after SetText on (1, 2, 3, 4)
    std::string warning;
  } cases[] = {
      // Wrong length or no "#": nothing changes.
      {"", {1, 2, 3, 4}, "Empty paramater"},
      {"#ff08", {1, 2, 3, 4}, "Invalid paramater '#ff08'"},
      {"ff080000", {1, 2, 3, 4}, "Invalid paramater 'ff080000'"},
      {"#ff0800001", {1, 2, 3, 4}, "Invalid paramater '#ff0800001'"},
      // A pair that is not two hexadecimal digits: red, green and blue become 255,
      // alpha keeps what was read.
      {"#ff08zz", {255, 255, 255, 255}, "Invalid paramater '#ff08zz'"},
      {"#ff0800zz", {255, 255, 255, 0}, "Invalid paramater '#ff0800zz'"},
      {"#zz080010", {255, 255, 255, 16}, "Invalid paramater '#zz080010'"},
      // Blanks and signs are not digits, though the integer parsers take them.
      {"#-1-1-1", {255, 255, 255, 255}, "Invalid paramater '#-1-1-1'"},
      {"# 1 2 3", {255, 255, 255, 255}, "Invalid paramater '# 1 2 3'"},
      {"#+f0000", {255, 255, 255, 255}, "Invalid paramater '#+f0000'"},
      {std::string("#00\0" "000", 7), {255, 255, 255, 255}, "Invalid paramater '#00'"},
  };
  for (const auto& c : cases) {
    // Starts from values that differ from 255, so a text refused for its length, which keeps them,
    // can be told from one refused for its digits.
    QZColor color(1, 2, 3, 4);
    CaptureStderr();
    EXPECT_FALSE(color.SetText(c.text)) << c.text;
    EXPECT_EQ(GetCapturedStderr(), "Warning: QZColor::SetText(const std::string &text) - " + c.warning + "\n");
    EXPECT_EQ(Channels(color), c.channels) << c.text;
  }
}

TEST(ColorTest, PredefinedColors) {
  // Users reach the colors by index, so the size and sample positions are pinned: an entry
  // inserted or removed would shift those after it.
  ASSERT_EQ(QZPredefinedColors.size(), 61u);
  EXPECT_EQ(Channels(QZPredefinedColors[0]), (std::array<unsigned, 4>{0, 0, 0, 255}));
  EXPECT_EQ(Channels(QZPredefinedColors[2]), (std::array<unsigned, 4>{175, 214, 255, 255}));
  EXPECT_EQ(Channels(QZPredefinedColors[55]), (std::array<unsigned, 4>{58, 144, 255, 255}));
  EXPECT_EQ(Channels(QZPredefinedColors[56]), (std::array<unsigned, 4>{255, 255, 255, 0}));
  EXPECT_EQ(Channels(QZPredefinedColors[60]), (std::array<unsigned, 4>{246, 246, 117, 255}));
  // Entry 56 alone is fully transparent.
  for (std::size_t i = 0; i < QZPredefinedColors.size(); ++i)
    EXPECT_EQ(QZPredefinedColors[i].GetAlpha(), i == 56 ? 0u : 255u) << i;
}

}  // namespace
}  // namespace QZSystem
