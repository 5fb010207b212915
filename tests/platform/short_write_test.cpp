// A device that takes only part of each write (a pipe or socket under load)
// must not lose output: the file stream keeps writing the rest.
//
// This unit replaces write(2) for the whole test program so that one chosen
// descriptor accepts at most a few bytes per call; every other descriptor is
// written as usual.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/file_stream.h"
#include "platform/temp_dir.h"

namespace {
std::atomic<int> limitedFd{-1};
std::atomic<int> limitedCalls{0};
constexpr std::size_t Accepted = 1000;
}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t n) {
  if (fd == limitedFd.load() && n > Accepted) {
    ++limitedCalls;
    n = Accepted;
  }
  return ::syscall(SYS_write, fd, data, n);
}

namespace {

TEST(ShortWrites, FlushWritesTheRest) {
  QZTest::TempDir dir;
  const auto path = dir.path("short.bin");
  const auto bytes = QZTest::patternBytes(150000);
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 3);
    limitedFd = fd;
    auto out = std::make_unique<QZPlatform::qzofstream>(fd);  // owns the descriptor
    EXPECT_EQ(out->write(bytes), bytes.size());
    EXPECT_TRUE(out->flush());
    limitedFd = -1;
  }
  EXPECT_GT(limitedCalls.load(), 100);
  EXPECT_EQ(QZTest::TempDir::read(path), bytes);
}

}  // namespace
