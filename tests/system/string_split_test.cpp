/*
 * Splits text into fields and joins fields into text. QZSplitString cuts at single characters,
 * QZSplitByString leaves quoted delimiters alone and keeps the quotes, and QZSplitQuoted removes
 * the quotes and undoubles those inside. QZJoinQuoted is the inverse of the last, which the round
 * trip checks. One output container serves several calls in a test, so each call must replace the
 * old contents.
 */
#include "system/string_split.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace QZSystem {
namespace {

using ::testing::ElementsAre;
using Fields = std::vector<std::string>;

TEST(StringSplitTest, SplitStringWithAndWithoutEmptyFields) {
  Fields out{"stale"};
  EXPECT_TRUE(QZSplitString(out, ",a,,b,", ",", true));
  EXPECT_THAT(out, ElementsAre("a", "b"));
  EXPECT_TRUE(QZSplitString(out, ",a,,b,", ",", false));
  EXPECT_THAT(out, ElementsAre("", "a", "", "b", ""));
  // Each character of "; " is a delimiter by itself, not the two together.
  EXPECT_TRUE(QZSplitString(out, "a;b c", "; ", false));
  EXPECT_THAT(out, ElementsAre("a", "b", "c"));
  // An empty text still gives one empty field when empties are kept; QZSplitByString below gives
  // none.
  EXPECT_TRUE(QZSplitString(out, "", ",", false));
  EXPECT_THAT(out, ElementsAre(""));
  EXPECT_TRUE(QZSplitString(out, ",,", ",", true));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(QZSplitString(out, "a,b", "", true));
  EXPECT_THAT(out, ElementsAre("a,b"));

  std::list<std::string> list{"stale"};
  EXPECT_TRUE(QZSplitString(list, ",a,,b,", ",", false));
  EXPECT_THAT(list, ElementsAre("", "a", "", "b", ""));
}

TEST(StringSplitTest, SplitByStringKeepsQuotedDelimiters) {
  Fields out;
  EXPECT_TRUE(QZSplitByString(out, "a,\"b,c\",,d", ",", "\"", false));
  EXPECT_THAT(out, ElementsAre("a", "\"b,c\"", "", "d"));
  EXPECT_TRUE(QZSplitByString(out, "a,\"b,c\",,d", ",", "\"", true));
  EXPECT_THAT(out, ElementsAre("a", "\"b,c\"", "d"));
  EXPECT_TRUE(QZSplitByString(out, ",,a,,", ",", "\"", false));
  EXPECT_THAT(out, ElementsAre("", "", "a", "", ""));
  // A doubled quote does not close; an unclosed quote runs to the end.
  EXPECT_TRUE(QZSplitByString(out, "\"x\"\",y\"z,w", ",", "\"", false));
  EXPECT_THAT(out, ElementsAre("\"x\"\",y\"z", "w"));
  EXPECT_TRUE(QZSplitByString(out, "'a,b", ",", "'", false));
  EXPECT_THAT(out, ElementsAre("'a,b"));
  EXPECT_TRUE(QZSplitByString(out, "a,\"", ",", "\"", false));
  EXPECT_THAT(out, ElementsAre("a", "\""));
  EXPECT_TRUE(QZSplitByString(out, "", ",", "\"", false));
  EXPECT_TRUE(out.empty());
  // An empty delimiter is an error here, while QZSplitString takes it as nothing to split at.
  EXPECT_FALSE(QZSplitByString(out, "a,b", "", "\"", false));
}

TEST(StringSplitTest, SplitQuotedAndJoinQuotedRoundTrip) {
  Fields out;
  EXPECT_TRUE(QZSplitQuoted(out, "a,\"b\"\"c\",d", ',', '"'));
  EXPECT_THAT(out, ElementsAre("a", "b\"c", "d"));
  // The quote inside b"c does not force quoting, so the line differs from the one that was split.
  EXPECT_EQ(QZJoinQuoted(out, ',', '"'), "a,b\"c,d");

  // Fields that are hard to restore: empty, holding the delimiter, starting with a quote, or being
  // just a quote or a delimiter.
  const std::vector<Fields> rows = {
      {"a", "b\"c", "d"},
      {"", "x,y", "\"q", "\"", ",", "plain"},
      {"only"},
  };
  for (const Fields& row : rows) {
    const std::string line = QZJoinQuoted(row, ',', '"');
    EXPECT_TRUE(QZSplitQuoted(out, line, ',', '"'));
    EXPECT_EQ(out, row) << line;
  }
  EXPECT_EQ(QZJoinQuoted({}, ',', '"'), "");
}

TEST(StringSplitTest, SplitWhitespace) {
  Fields out;
  EXPECT_TRUE(QZSplitWhitespace(out, " a  b ", false, 0, nullptr));
  EXPECT_THAT(out, ElementsAre("a", "b"));
  EXPECT_TRUE(QZSplitWhitespace(out, " a  b ", true, 0, nullptr));
  EXPECT_THAT(out, ElementsAre("", "a", "", "b", ""));
  // With empty fields kept, \r and \n are two separators, so a Windows line end leaves an empty
  // field between them.
  EXPECT_TRUE(QZSplitWhitespace(out, "a\tb\r\nc", true, 0, nullptr));
  EXPECT_THAT(out, ElementsAre("a", "b", "", "c"));

  std::size_t end = 0;
  EXPECT_TRUE(QZSplitWhitespace(out, "one two  three", false, 2, &end));
  EXPECT_THAT(out, ElementsAre("one", "two"));
  // After two fields the end position is past the blanks as well: "three" starts at index 9. When
  // the text runs out before the limit, it is the text's length, 7 below.
  EXPECT_EQ(end, 9u);
  EXPECT_TRUE(QZSplitWhitespace(out, "one two", false, 5, &end));
  EXPECT_EQ(end, 7u);
  EXPECT_TRUE(QZSplitWhitespace(out, "", true, 0, &end));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(end, 0u);
}

TEST(StringSplitTest, JoinStrings) {
  EXPECT_EQ(QZJoinStrings({"a", "b", "c"}, ", ", false), "a, b, c");
  EXPECT_EQ(QZJoinStrings({"a", "b"}, "\n", true), "a\nb\n");
  EXPECT_EQ(QZJoinStrings({}, ",", true), "");
}

}  // namespace
}  // namespace QZSystem
