/*
 * Checks QZStringMatch, where * stands for any run of characters, including none. A pattern may
 * hold up to two of them, and more lead to a warning and no match.
 */
#include "system/string_match.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/memory_stream.h"
#include "system/error_handler.h"
#include "system/error_handler_stream_impl.h"

namespace QZSystem {
namespace {

TEST(StringMatchTest, WildcardsUpToTwo) {
  // With one *, the parts before and after it may share characters: "ab" matches "ab*b". With two,
  // the middle part must come after the first: "ab*bc*f" fails because no "bc" follows "ab".
  const struct {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"abcdef", "abcdef", true}, {"abcdef", "abc*", true},   {"abcdef", "*def", true},
      {"abcdef", "a*c*f", true},  {"abcdef", "a*x*f", false}, {"abcdef", "abc", false},
      {"abcdef", "", false},      {"", "", true},             {"ab", "ab*b", true},
      {"abcdef", "a**f", true},   {"af", "a*f*", true},       {"abcdef", "ab*bc*f", false},
      {"abcdef", "*", true},      {"abc", "a*abc*c", false},  {"abxf", "a*x*f", true},
  };
  for (const auto& c : cases) EXPECT_EQ(QZStringMatch(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

TEST(StringMatchDeathTest, MoreThanTwoWildcardsWarnAndFail) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process reports the result through its exit code, 0 for no match, and the warning
  // must be all it writes to stderr.
  EXPECT_EXIT(
      {
        const bool matched = QZStringMatch("abcdef", "a*b*c*f");
        std::exit(matched ? 3 : 0);
      },
      ::testing::ExitedWithCode(0),
      ::testing::StrEq("Warning: QZStringMatch doesn't support more than two wildcards, *'s, in a pattern\n"));
}

}  // namespace
}  // namespace QZSystem
