#include "system/string_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace QZSystem {
namespace {

TEST(StringEditTest, TrimExpandLower) {
  EXPECT_EQ(QZTrimSpaces(" \t a b \t"), "a b");
  EXPECT_EQ(QZTrimSpaces("\na\r"), "\na\r");
  EXPECT_EQ(QZTrimSpaces(" \t "), "");
  EXPECT_EQ(QZExpandTabs("a\tb\t"), "a    b    ");
  EXPECT_EQ(QZStringToLower("AbC-\xC4z"), "abc-\xC4z");
}

TEST(StringEditTest, ExpandTabsToColumnsStopsEveryEightAndCuts) {
  EXPECT_EQ(QZExpandTabsToColumns("a\tb"), "a       b");
  EXPECT_EQ(QZExpandTabsToColumns("abcdefgh\tb"), "abcdefgh        b");  // a tab at a stop fills a whole one
  EXPECT_EQ(QZExpandTabsToColumns("\t\tx"), std::string(16, ' ') + "x");
  EXPECT_EQ(QZExpandTabsToColumns("abc"), "abc");
  // Cut at 80 columns, inside a tab's blanks too.
  EXPECT_EQ(QZExpandTabsToColumns(std::string(90, 'x')), std::string(80, 'x'));
  EXPECT_EQ(QZExpandTabsToColumns(std::string(77, 'x') + "\ty"), std::string(77, 'x') + "   ");
  EXPECT_EQ(QZExpandTabsToColumns("ab\tc", 4), "ab  ");
}

TEST(StringEditTest, StripQuotes) {
  EXPECT_EQ(QZStripQuotes("\"ab\"", "\"'"), "ab");
  EXPECT_EQ(QZStripQuotes("'ab'", "\"'"), "ab");
  EXPECT_EQ(QZStripQuotes("\"\"", "\""), "");
  EXPECT_EQ(QZStripQuotes("\"ab'", "\"'"), "\"ab'");
  EXPECT_EQ(QZStripQuotes("\"", "\""), "\"");
  EXPECT_EQ(QZStripQuotes("ab", ""), "ab");
}

TEST(StringEditTest, CollapseQuotes) {
  EXPECT_EQ(QZCollapseQuotes("\"b\"\"c\"", "\""), "\"b\"c\"");
  EXPECT_EQ(QZCollapseQuotes("\"\"\"a\"\"\"", "\""), "\"\"a\"\"");
  EXPECT_EQ(QZCollapseQuotes("\"\"\"", "\""), "\"\"\"");  // too short to be touched
  EXPECT_EQ(QZCollapseQuotes("b\"\"c", "\""), "b\"\"c");  // not quoted
}

TEST(StringEditTest, QuoteField) {
  EXPECT_EQ(QZQuoteField("ab\"c", ',', '"'), "ab\"c");
  EXPECT_EQ(QZQuoteField("a,b", ',', '"'), "\"a,b\"");
  EXPECT_EQ(QZQuoteField("\"a", ',', '"'), "\"\"\"a\"");
  EXPECT_EQ(QZQuoteField("a\"b,", ',', '"'), "\"a\"\"b,\"");
  EXPECT_EQ(QZQuoteField("", ',', '"'), "");
}

// Cuts at 4 bytes: a character the limit would split goes whole, one that ends at the
// limit stays, and bytes that are not UTF-8 are cut at the limit.
TEST(StringEditTest, Utf8CutLengthKeepsWholeCharacters) {
  const struct {
    const char* text;
    std::size_t kept;
  } cases[] = {
      {"abc", 3},                   // shorter than the limit
      {"abcdef", 4},                // ASCII: exactly at the limit
      {"abc\xC3\xA9", 3},           // e-acute would be split
      {"abcd\xC3\xA9", 4},          // e-acute begins after the limit
      {"ab\xC3\xA9z", 4},           // e-acute ends at the limit
      {"ab\xE2\x82\xAC", 2},        // euro sign: lead two bytes back
      {"a\xE2\x82\xACz", 4},        // euro sign ends at the limit
      {"\xF0\x9F\x98\x80\xF0", 4},  // a four-byte character ends at the limit
      {"a\xF0\x9F\x98\x80", 1},     // a four-byte character, lead three bytes back
      {"\xF0\x9F\x98\x80\x80x", 4},  // a stray continuation byte after a whole character
      {"abcd\x80\x80", 4},          // continuation bytes without a lead
      {"\x80\x80\x80\x80\x80", 4},  // nothing but continuation bytes
  };
  for (const auto& c : cases) EXPECT_EQ(QZUtf8CutLength(c.text, 4), c.kept) << c.text;
  EXPECT_EQ(QZUtf8CutLength("\xA9", 0), 0u);
}

}  // namespace
}  // namespace QZSystem
