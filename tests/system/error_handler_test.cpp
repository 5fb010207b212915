/*
 * Checks the message handler: a QZErrorHandler front formats the text and passes it to an
 * implementation, which compares the level with the threshold, writes the line and counts it. The
 * fixture's tests write to memory, and Take returns what was written since the last Take. The
 * threshold belongs to the calling thread, while the counters are shared by all threads. Tests
 * where the process ends run as death tests, which check the exit code and the text on standard
 * error.
 */
#include "system/error_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "error_handler_test_util.h"
#include "platform/memory_stream.h"
#include "system/error_handler_impl.h"
#include "system/error_handler_stream_impl.h"

namespace QZSystem {
namespace {

using ::testing::ExitedWithCode;
using ::testing::StrEq;

// The global handler is usable from a static initialiser of another unit.
const std::uint32_t levelSeenAtLoad = QZGlobalErrorHandler.GetLevel();

class ErrorHandlerTest : public Testing::MemoryErrorHandlerTest {};

TEST_F(ErrorHandlerTest, WarningWritesOnePrefixedLineAndCountsIt) {
  front.Warning("%d", 5);
  EXPECT_EQ(Take(), "Warning: 5\n");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Warning), 1u);
  // Index 0 asks for the sum over the known levels.
  EXPECT_EQ(impl.GetCount(0), 1u);
}

TEST_F(ErrorHandlerTest, InfoStringWritesTheTextAloneUnformattedAndFollowsTheThreshold) {
  // As a format string, "% p" would be taken for a conversion and read an argument that was not
  // passed.
  front.InfoString("100% plain");
  EXPECT_EQ(Take(), "100% plain\n");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Info), 1u);
  front.SetLevel(QZErrorLevel::Warning);
  front.InfoString("hidden");
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Info), 1u);
}

TEST_F(ErrorHandlerTest, EachLevelHasItsOwnForm) {
  // A message passes when its level is at least the threshold, so only threshold 0 lets the level
  // 0 case through. Fatal and Usage are not in the table because Msg ends the process on them.
  impl.SetLevel(0);
  const struct {
    std::uint32_t level;
    const char* written;
  } cases[] = {
      {0, "Unknown Error Level(0): t\n"},
      {QZErrorLevel::Debug, "Debug: t\n"},
      {QZErrorLevel::Verbose, "t\n"},
      {QZErrorLevel::Info, "t\n"},
      {QZErrorLevel::Warning, "Warning: t\n"},
      {QZErrorLevel::Silent, ""},
      {9, "Unknown Error Level(9): t\n"},
      {4000000000u, "Unknown Error Level(4000000000): t\n"},
  };
  for (const auto& c : cases) {
    impl.Msg(c.level, "t");
    EXPECT_EQ(Take(), c.written) << "level " << c.level;
  }
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Silent), 1u);
}

TEST_F(ErrorHandlerTest, UnknownLevelsShareCounterZeroOutsideTheSum) {
  impl.Msg(9, "t");
  EXPECT_EQ(Take(), "Unknown Error Level(9): t\n");
  EXPECT_EQ(impl.GetCount(9), 1u);
  // 9 and 1000 are both unknown levels and read the same counter, which the sum at index 0 leaves
  // out.
  EXPECT_EQ(impl.GetCount(1000), 1u);
  EXPECT_EQ(impl.GetCount(0), 0u);

  impl.Msg(QZErrorLevel::Warning, "w");
  impl.ClearCounts();
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Warning), 0u);
  // ClearCounts resets the known levels but leaves the shared counter of unknown ones.
  EXPECT_EQ(impl.GetCount(9), 1u);
}

TEST_F(ErrorHandlerTest, LevelZeroNeedsThresholdZero) {
  impl.Msg(0, "t");
  EXPECT_EQ(Take(), "");
  // Any unknown level reads the shared counter. Zero here shows that the hidden message was not
  // counted.
  EXPECT_EQ(impl.GetCount(1000), 0u);
  front.SetLevel(0);
  impl.Msg(0, "t");
  EXPECT_EQ(Take(), "Unknown Error Level(0): t\n");
}

TEST_F(ErrorHandlerTest, SilentIsCountedNotWritten) {
  impl.Msg(QZErrorLevel::Silent, "quiet");
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Silent), 1u);
}

TEST_F(ErrorHandlerTest, DebugFollowsTheCallingThreadsThreshold) {
  front.Debug("d%s", "1");
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(impl.GetCount(0), 0u);

  front.SetLevel(1);
  front.Debug("d%s", "2");
  EXPECT_EQ(Take(), "Debug: d2\n");

  std::uint32_t otherLevel = 0;
  std::thread other([&] {
    // A new thread starts at 3 whatever this one has set, so "d3" is hidden and the Debug count
    // stays at 1, from "d2".
    otherLevel = front.GetLevel();
    front.Debug("d%s", "3");
  });
  // The join orders the write to otherLevel before the read below.
  other.join();
  EXPECT_EQ(otherLevel, 3u);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Debug), 1u);
}

TEST_F(ErrorHandlerTest, HiddenErrorIsNeitherWrittenNorCounted) {
  // Error is level 5, just below this threshold. A hidden error does not end the process either,
  // even though errors are fatal by default.
  front.SetLevel(6);
  front.Error("nothing %d", 1);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(impl.GetCount(0), 0u);
}

TEST_F(ErrorHandlerTest, ErrorIsAWarningWhenNotFatal) {
  EXPECT_TRUE(front.GetFatalOnError());
  front.SetFatalOnError(false);
  front.Error("bad %s", "input");
  EXPECT_EQ(Take(), "Warning: bad input\n");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Warning), 1u);
  // With the switch off, the message is counted under the level it is written as, not the one it
  // was raised at.
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Error), 0u);
}

TEST_F(ErrorHandlerTest, TextEndsAtItsFirstNul) {
  // The explicit length keeps the zero character in the string, so the cut happens in the handler
  // and not here.
  front.WarningString(std::string("ab\0cd", 5));
  EXPECT_EQ(Take(), "Warning: ab\n");
}

TEST_F(ErrorHandlerTest, LongMessagesAreWrittenWhole) {
  const std::string long_text(20000, 'x');
  // The bar after the long argument shows that the end of the text is not cut off.
  front.Warning("%s|", long_text.c_str());
  EXPECT_EQ(Take(), "Warning: " + long_text + "|\n");
}

TEST_F(ErrorHandlerTest, LinesFromManyThreadsNeverInterleave) {
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  // The thread number is captured by value, because t goes on changing while the threads run.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) front.Warning("thread %d line %d of a longer text", t, i);
    });
  for (auto& th : threads) th.join();
  const std::string text = Take();
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // Has to stop the test: with no newline found, end + 1 would wrap to 0 and the loop would
    // start again from the top without end.
    ASSERT_NE(end, std::string::npos);
    // The pattern must match the whole line, so a piece of another thread's message inside it
    // fails. Together with the total of 4 * 300 = 1200 lines, this rules out lost and mixed
    // output.
    EXPECT_THAT(text.substr(start, end - start),
                ::testing::MatchesRegex("Warning: thread [0-9] line [0-9]+ of a longer text"));
    start = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, std::size_t{kThreads * kLines});
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Warning), std::uint32_t{kThreads * kLines});
}

TEST_F(ErrorHandlerTest, CopyKeepsCountsAndThisThreadsThresholdThenGoesItsOwnWay) {
  front.Warning("one");
  front.SetLevel(2);
  front.SetFatalOnError(false);
  // The caller owns the copy, so it is held in a unique_ptr.
  std::unique_ptr<QZErrorHandlerImplBase> copy(impl.CreateCopy());
  EXPECT_EQ(copy->GetCount(QZErrorLevel::Warning), 1u);
  EXPECT_EQ(copy->GetLevel(), 2u);
  EXPECT_FALSE(copy->GetFatalOnError());

  std::uint32_t otherThreadLevel = 0;
  std::thread other([&] { otherThreadLevel = copy->GetLevel(); });
  other.join();
  // Only the copying thread's threshold, 2, is carried over. Other threads see the starting value
  // 3 in the copy.
  EXPECT_EQ(otherThreadLevel, 3u);

  copy->SetLevel(7);
  // Hidden by the copy's threshold of 7, so its Warning count stays at 1 while the original goes
  // on to 2.
  copy->Msg(QZErrorLevel::Warning, "hidden in the copy");
  EXPECT_EQ(front.GetLevel(), 2u);
  front.Warning("two");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Warning), 2u);
  EXPECT_EQ(copy->GetCount(QZErrorLevel::Warning), 1u);
  // The copy writes to the same stream.
  copy->SetLevel(3);
  copy->Msg(QZErrorLevel::Info, "from the copy");
  EXPECT_EQ(Take(), "Warning: one\nWarning: two\nfrom the copy\n");
}

TEST_F(ErrorHandlerTest, OwnedImplementationIsDeletedWithItsFront) {
  auto* owned = new QZErrorHandlerStreamImpl(&out);  // ASan reports it if the front leaks it
  // Passing true hands over ownership, so the implementation must come from new and must not be
  // deleted here.
  QZErrorHandler ownerFront(owned, true);
  ownerFront.Warning("x");
  EXPECT_EQ(Take(), "Warning: x\n");
}

TEST(GlobalErrorHandlerTest, StartsAtThresholdThreeOnEveryThread) {
  // Read during static initialisation, before any test could change the level.
  EXPECT_EQ(levelSeenAtLoad, 3u);
  const std::uint32_t saved = QZGlobalErrorHandler.GetLevel();
  QZGlobalErrorHandler.SetLevel(8);
  std::uint32_t fresh = 0;
  std::thread t([&] { fresh = QZGlobalErrorHandler.GetLevel(); });
  t.join();
  // The global handler outlives this test, and later tests on this thread would otherwise run at
  // threshold 8.
  QZGlobalErrorHandler.SetLevel(saved);
  EXPECT_EQ(fresh, 3u);
  EXPECT_TRUE(QZGlobalErrorHandler.GetFatalOnError());
}

TEST(GlobalErrorHandlerDeathTest, WarningGoesToStandardErrorAndIsCounted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child compares the counters with its own earlier values and reports the result through its
  // exit code: 0 if both rose by one, 3 if not.
  EXPECT_EXIT(
      {
        QZErrorHandlerImplBase& impl = QZGlobalErrorHandler.GetImpl();
        const std::uint32_t warnings = impl.GetCount(QZErrorLevel::Warning);
        const std::uint32_t sum = impl.GetCount(0);
        QZGlobalErrorHandler.Warning("%d", 5);
        const bool counted = impl.GetCount(QZErrorLevel::Warning) == warnings + 1 && impl.GetCount(0) == sum + 1;
        std::exit(counted ? 0 : 3);
      },
      ExitedWithCode(0), StrEq("Warning: 5\n"));
}

TEST(GlobalErrorHandlerDeathTest, ErrorAtThresholdFiveIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Error is level 5, so it just passes this threshold and, being fatal by default, ends the
  // process with code 1. Reaching exit(3) would mean that it returned.
  EXPECT_EXIT(
      {
        QZGlobalErrorHandler.SetLevel(5);
        QZGlobalErrorHandler.Error("cannot go on: %s", "reason");
        std::exit(3);
      },
      ExitedWithCode(1), StrEq("Fatal: cannot go on: reason\n"));
}

TEST(GlobalErrorHandlerDeathTest, FatalAndUsageExitEvenWhenHidden) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threshold hides the text but does not stop the exit: Fatal still ends with code 1 and
  // Usage with code 0.
  EXPECT_EXIT(
      {
        QZGlobalErrorHandler.SetLevel(7);
        QZGlobalErrorHandler.GetImpl().Msg(QZErrorLevel::Fatal, "hidden");
        std::exit(3);
      },
      ExitedWithCode(1), StrEq(""));
  EXPECT_EXIT(
      {
        QZGlobalErrorHandler.SetLevel(8);
        QZGlobalErrorHandler.GetImpl().Msg(QZErrorLevel::Usage, "hidden");
        std::exit(3);
      },
      ExitedWithCode(0), StrEq(""));
  // Threshold 7 hid Fatal above but lets Usage through, so Usage ranks higher.
  EXPECT_EXIT(
      {
        QZGlobalErrorHandler.SetLevel(7);
        QZGlobalErrorHandler.GetImpl().Msg(QZErrorLevel::Usage, "tool [options]");
        std::exit(3);
      },
      ExitedWithCode(0), StrEq("Usage: tool [options]\n"));
}

// Exit handlers registered by other code run after the handler would have been
// torn down by an ordinary global destructor.
TEST(GlobalErrorHandlerDeathTest, UsableFromExitHandlers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] { QZGlobalErrorHandler.Warning("late %s", "report"); });
        std::exit(0);
      },
      ExitedWithCode(0), StrEq("Warning: late report\n"));
}

// Its destructor sends a warning while the thread is being torn down, when other thread-local
// objects may already be gone.
struct ReportsOnThreadExit {
  ~ReportsOnThreadExit() { QZGlobalErrorHandler.Warning("thread %s", "ending"); }
};

TEST(GlobalErrorHandlerDeathTest, UsableFromThreadLocalDestructors) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread t([] {
          // Thread-local objects are destroyed in reverse order of construction. Built before the
          // SetLevel call, this one outlives anything that call first creates for the thread, so
          // its warning comes after that state has ended.
          static thread_local ReportsOnThreadExit reporter;
          QZGlobalErrorHandler.SetLevel(4);
          (void)reporter;
        });
        t.join();
        std::exit(0);
      },
      ExitedWithCode(0), StrEq("Warning: thread ending\n"));
}

}  // namespace
}  // namespace QZSystem
