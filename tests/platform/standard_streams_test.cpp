// The standard streams, including their use from static initialisers and exit
// handlers of other translation units.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file_stream.h"
#include "platform/temp_dir.h"

using namespace QZPlatform;

namespace {

// Runs during this unit's static initialisation, as the error handler's own
// initialiser does.
struct EarlyUser {
  // No test is running yet, so the constructor only records what it sees;
  // ReadyDuringStaticInitialisation checks the values later.
  EarlyUser() {
    stderrAddress = &qzstderr;
    stderrWritable = !qzstderr.eof();
    stdoutWritable = !qzstdout.eof();
    stdinOpen = !qzstdin.eof();
    qzstderr << "";  // a write that shows nothing
  }
  const qzostream* stderrAddress = nullptr;
  bool stderrWritable = false;
  bool stdoutWritable = false;
  bool stdinOpen = false;
};
// Defining this object at namespace scope is what makes the constructor run before main().
const EarlyUser early;

TEST(StandardStreams, ReadyDuringStaticInitialisation) {
  // Equal addresses show that the early code used the same stream object as the tests.
  EXPECT_EQ(early.stderrAddress, &qzstderr);
  EXPECT_TRUE(early.stderrWritable);
  EXPECT_TRUE(early.stdoutWritable);
  EXPECT_TRUE(early.stdinOpen);
}

class StandardStreamsDeath : public ::testing::Test {
protected:
  // In the threadsafe style the child process starts the test program afresh, so static
  // initialisation happens again there. The style must be set before EXPECT_EXIT runs.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  QZTest::TempDir dir;
};

// Nothing flushes explicitly here; std::exit has to do it. EXPECT_EXIT matches its last argument
// against what the child wrote to standard error.
TEST_F(StandardStreamsDeath, BufferedBytesAreFlushedAtExit) {
  EXPECT_EXIT(
      {
        qzstderr << "pending at exit";
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "pending at exit");
}

TEST_F(StandardStreamsDeath, ExitHandlersMayStillWrite) {
  EXPECT_EXIT(
      {
        std::atexit([] { qzstderr << "from an exit handler" << qzendl; });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "from an exit handler");
}

// The child reports through its exit status. fcntl returns -1 for a closed descriptor, so status 0
// needs the stream at its end and descriptor 1 still open.
TEST_F(StandardStreamsDeath, ClosingStdoutKeepsDescriptorOne) {
  EXPECT_EXIT(
      {
        qzstdout.close();
        const bool closedStream = qzstdout.eof();
        std::_Exit(closedStream && ::fcntl(1, F_GETFD) != -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The child puts the first file on descriptor 0. Reading its line after the refused open() and
// close() proves that the stream still uses that descriptor.
TEST_F(StandardStreamsDeath, StdinRefusesToOpenAFile) {
  const auto input = dir.write("stdin.txt", "from standard input\n");
  const auto other = dir.write("other.txt", "from a file\n");
  EXPECT_EXIT(
      {
        const int fd = ::open(input.c_str(), O_RDONLY);
        ::dup2(fd, 0);
        const bool refused = !qzstdin.open(other.c_str());
        qzstdin.close();  // refused as well
        std::string line;
        const bool read = qzstdin.getline(line);
        std::_Exit(refused && read && line == "from standard input" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// std::_Exit runs no exit handlers or static destructors, so the text must already have been sent
// by qzendl.
TEST_F(StandardStreamsDeath, StderrCarriesMessagesAsWritten) {
  EXPECT_EXIT(
      {
        qzstderr << "Warning: " << 3 << " atoms, charge " << -1 << qzendl;
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "Warning: 3 atoms, charge -1\n");
}

}  // namespace
