#include "platform/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/temp_dir.h"

using namespace QZPlatform;

namespace {

class FileUtil : public ::testing::Test {
protected:
  QZTest::TempDir dir;
};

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
