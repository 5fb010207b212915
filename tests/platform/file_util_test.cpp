#include "platform/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

using namespace QZPlatform;

namespace {

class FileUtil : public ::testing::Test {
protected:
  QZTest::TempDir dir;
};

// The units of a terminated UTF-16 text, terminator included; empty for null.
std::vector<char16_t> Units(const std::unique_ptr<char16_t[]>& wide) {
  std::vector<char16_t> units;
  if (!wide) return units;
  for (std::size_t i = 0;; ++i) {
    units.push_back(wide[i]);
    if (wide[i] == 0) return units;
  }
}

TEST(Utf8ToWide, ConvertsEveryCharacterLength) {
  const struct {
    const char* text;
    std::vector<char16_t> units;
  } cases[] = {
      {"", {0}},
      {"a.sdf", {'a', '.', 's', 'd', 'f', 0}},
      {"\x7f", {0x7F, 0}},
      {"\xc3\xa9t\xc3\xa9", {0xE9, 't', 0xE9, 0}},        // é t é
      {"\xdf\xbf", {0x7FF, 0}},                            // the last two-byte character
      {"\xe2\x82\xac", {0x20AC, 0}},                       // €
      {"\xef\xbf\xbf", {0xFFFF, 0}},
      {"\xf0\x9f\x98\x80x", {0xD83D, 0xDE00, 'x', 0}},      // U+1F600: a surrogate pair
      {"\xf4\x8f\xbf\xbf", {0xDBFF, 0xDFFF, 0}},           // U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(Units(QZUtf8ToWide(c.text)), c.units) << c.text;
}

TEST(Utf8ToWide, TextsThatAreNotUtf8GiveNull) {
  EXPECT_EQ(QZUtf8ToWide(nullptr), nullptr);
  for (const char* text : {
           "\x80",              // a continuation byte alone
           "a\xc3",             // cut short at the end
           "\xe2\x82x",         // cut short inside
           "\xc0\xaf",          // overlong '/'
           "\xe0\x80\xaf",      // overlong '/'
           "\xf0\x82\x82\xac",  // overlong euro sign
           "\xed\xa0\x80",      // a surrogate code point
           "\xf4\x90\x80\x80",  // above U+10FFFF
           "\xf8\x88\x80\x80\x80", "\xff",
       })
    EXPECT_EQ(QZUtf8ToWide(text), nullptr) << text;
}

TEST_F(FileUtil, StatOpenReadAtDelete) {
  const auto path = dir.write("helper.txt", "12345");
  struct stat status;
  ASSERT_EQ(QZStat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 5);
  EXPECT_EQ(QZStat(dir.path("missing").c_str(), &status), -1);
  EXPECT_EQ(QZStat(nullptr, &status), -1);

  const int fd = QZOpenFile(path.c_str(), O_RDONLY, 0644);
  ASSERT_GE(fd, 3);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  char got[8] = {};
  EXPECT_EQ(QZReadFileAt(fd, got, 3, 1), 3);
  EXPECT_STREQ(got, "234");
  EXPECT_EQ(QZReadFileAt(fd, got, 8, 4), 1);
  ::close(fd);
  errno = 0;
  EXPECT_EQ(QZReadFileAt(-1, got, 1, 0), -1);
  EXPECT_EQ(errno, EBADF);
  errno = 0;
  EXPECT_EQ(QZReadFileAt(fd, got, 1, 0), -1);  // closed by now
  EXPECT_EQ(errno, EBADF);

  EXPECT_TRUE(QZDeleteFile(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(QZDeleteFile(path.c_str()));
  EXPECT_FALSE(QZDeleteFile(static_cast<const char*>(nullptr)));
  dir.write("a", "x");
  EXPECT_FALSE(QZDeleteFile(dir.path("a") + std::string(1, '\0') + "b"));
  EXPECT_TRUE(std::filesystem::exists(dir.path("a")));
}

TEST_F(FileUtil, NeverHandsOutAStandardDescriptor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto path = dir.write("data.txt", "x");
  // With standard input closed, open(2) would return 0 and the file would
  // pass for standard input.
  EXPECT_EXIT(
      {
        ::close(0);
        const int fd = QZOpenFile(path.c_str(), O_RDONLY, 0644);
        std::_Exit(fd >= 3 && ::fcntl(0, F_GETFD) == -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
