#include "system/string_edit.h"

#include <gtest/gtest.h>

namespace QZSystem {
namespace {

TEST(StringEditTest, TrimExpandLower) {
  EXPECT_EQ(QZTrimSpaces(" \t a b \t"), "a b");
  EXPECT_EQ(QZTrimSpaces("\na\r"), "\na\r");
  EXPECT_EQ(QZTrimSpaces(" \t "), "");
  EXPECT_EQ(QZExpandTabs("a\tb\t"), "a    b    ");
  EXPECT_EQ(QZStringToLower("AbC-\xC4z"), "abc-\xC4z");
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

}  // namespace
}  // namespace QZSystem
