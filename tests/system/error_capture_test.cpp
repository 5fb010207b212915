#include "system/error_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "error_handler_test_util.h"
#include "platform/buffer_codec.h"
#include "platform/diagnostic.h"
#include "platform/memory_stream.h"
#include "system/error_handler_stream_impl.h"

namespace QZSystem {
namespace {

using ::testing::ExitedWithCode;

class ErrorCaptureTest : public Testing::MemoryErrorHandlerTest {
 protected:
  static std::vector<std::uint32_t> Levels(const QZErrorCapture& capture) {
    std::vector<std::uint32_t> levels;
    for (const QZErrorMessage& m : capture.Messages()) levels.push_back(m.level);
    return levels;
  }
};

TEST_F(ErrorCaptureTest, KeepsWhatWouldBePrintedAndNeitherPrintsNorCountsIt) {
  front.SetLevel(QZErrorLevel::Warning);
  {
    QZErrorCapture capture(front);
    front.Warning("Problem parsing SMILES:");
    front.Debug("below the threshold");
    front.WarningString("C1CC");
    front.Warning("   ^\n");
    front.Error("switch on, yet the process goes on");
    EXPECT_EQ(Levels(capture), (std::vector<std::uint32_t>{QZErrorLevel::Warning, QZErrorLevel::Warning,
                                                           QZErrorLevel::Warning, QZErrorLevel::Error}));
    EXPECT_EQ(capture.Text(), "Problem parsing SMILES:\nC1CC\n   ^\nswitch on, yet the process goes on");
  }
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(impl.GetCount(0), 0u);
  // Once the capture ended, messages are printed again.
  front.Warning("after");
  EXPECT_EQ(Take(), "Warning: after\n");
}

TEST_F(ErrorCaptureTest, DeliverPrintsAndCountsAsIfNothingHadHeldTheMessages) {
  front.SetFatalOnError(false);
  QZErrorCapture capture(front);
  front.Warning("one");
  front.Error("two");
  capture.Deliver();
  EXPECT_EQ(Take(), "Warning: one\nWarning: two\n");
  EXPECT_EQ(impl.GetCount(QZErrorLevel::Warning), 2u);
  EXPECT_TRUE(capture.Messages().empty());
  EXPECT_EQ(capture.Text(), "");
  // The capture goes on keeping what comes after.
  front.Warning("three");
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(capture.Text(), "three");
}

TEST_F(ErrorCaptureTest, EmptyAndMultiLineTextsKeepTheirLines) {
  QZErrorCapture capture(front);
  front.WarningString("");
  front.WarningString("a\nb\n\n");
  front.WarningString("");
  EXPECT_EQ(capture.Text(), "\na\nb\n");
}

TEST_F(ErrorCaptureTest, InnerCapturesKeepTheirOwnAndDeliverToTheOuterOne) {
  QZErrorCapture outer(front);
  front.Warning("outer 1");
  {
    QZErrorCapture inner(front);
    front.Warning("inner kept");
    inner.Deliver();
    front.Warning("inner dropped");
    EXPECT_EQ(inner.Text(), "inner dropped");
  }
  front.Warning("outer 2");
  EXPECT_EQ(outer.Text(), "outer 1\ninner kept\nouter 2");
  EXPECT_EQ(Take(), "");
  outer.Deliver();
  EXPECT_EQ(Take(), "Warning: outer 1\nWarning: inner kept\nWarning: outer 2\n");
}

TEST_F(ErrorCaptureTest, OtherThreadsAndOtherFrontsAreNotCaptured) {
  QZPlatform::qzosstream otherOut;
  QZErrorHandlerStreamImpl otherImpl{&otherOut};
  QZErrorHandler otherFront{&otherImpl, false};

  QZErrorCapture capture(front);
  std::thread([&] { front.Warning("from another thread"); }).join();
  otherFront.Warning("through another front");
  {
    // A capture of the other front, made inside this one, leaves this one's messages here.
    QZErrorCapture inner(otherFront);
    front.Warning("still here");
    otherFront.Warning("held by inner");
    inner.Deliver();
    EXPECT_EQ(otherOut.str(), "Warning: through another front\nWarning: held by inner\n");
  }
  EXPECT_EQ(Take(), "Warning: from another thread\n");
  EXPECT_EQ(capture.Text(), "still here");
}

TEST_F(ErrorCaptureTest, ACaptureOnAnotherThreadKeepsOnlyThatThreadsMessages) {
  std::string kept;
  std::thread([&] {
    QZErrorCapture capture(front);
    front.Warning("worker");
    kept = capture.Text();
  }).join();
  front.Warning("main");
  EXPECT_EQ(kept, "worker");
  EXPECT_EQ(Take(), "Warning: main\n");
}

// ---------------------------------------------------------------- the platform layer's lines

// A gzip member whose CRC does not match its data.
std::string GzipWithBadCrc() {
  std::string packed;
  EXPECT_TRUE(QZPlatform::QZCompressBuffer(packed, "checked", 7, "gz"));
  packed[packed.size() - 8] ^= 0x01;
  return packed;
}

// The gzip reader's reports (platform/diagnostic.h) reach the global handler at level
// Info: a capture on the thread keeps them with their text unchanged, nothing reaches
// standard error, and delivered they are printed as the text alone and counted.
TEST(ErrorCapturePlatformTest, KeepsTheGzipReadersLines) {
  const std::string damaged = GzipWithBadCrc();
  const std::uint32_t infos = QZGlobalErrorHandler.GetImpl().GetCount(QZErrorLevel::Info);
  testing::internal::CaptureStderr();
  {
    QZErrorCapture capture;
    std::string out;
    EXPECT_FALSE(QZPlatform::QZDecompressBuffer(out, damaged.data(), damaged.size(), "gz"));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].level, QZErrorLevel::Info);
    EXPECT_EQ(capture.Messages()[0].text, "qzigzstream crc error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    capture.Deliver();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qzigzstream crc error\n");
  EXPECT_EQ(QZGlobalErrorHandler.GetImpl().GetCount(QZErrorLevel::Info), infos + 1);
}

// The calling thread's threshold applies to them as to any message at level Info.
TEST(ErrorCapturePlatformTest, TheThreadsThresholdHidesTheGzipReadersLines) {
  const std::string damaged = GzipWithBadCrc();
  const std::uint32_t saved = QZGlobalErrorHandler.GetLevel();
  QZGlobalErrorHandler.SetLevel(QZErrorLevel::Warning);
  testing::internal::CaptureStderr();
  {
    QZErrorCapture capture;
    std::string out;
    EXPECT_FALSE(QZPlatform::QZDecompressBuffer(out, damaged.data(), damaged.size(), "gz"));
    EXPECT_TRUE(capture.Messages().empty());
  }
  std::string out;
  EXPECT_FALSE(QZPlatform::QZDecompressBuffer(out, damaged.data(), damaged.size(), "gz"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  QZGlobalErrorHandler.SetLevel(saved);
}

// A stream that reports a line each time it flushes, as a platform stream that a
// handler writes to might.
class ReportingTarget : public QZPlatform::qzosstream {
 public:
  bool flush() override {
    if (reporting) QZPlatform::QZDiagnostic("reported while the handler writes");
    return QZPlatform::qzosstream::flush();
  }
  bool reporting = true;
};

// A line raised while the thread writes a message (holding that handler's lock) does
// not come back to a handler: it goes to standard error directly.
TEST(ErrorCapturePlatformTest, ALineRaisedWhileAHandlerWritesGoesToStandardError) {
  ReportingTarget target;
  QZErrorHandlerStreamImpl impl{&target};
  QZErrorHandler front{&impl, false};
  QZErrorCapture capture;  // of the global front, which would otherwise keep the line
  testing::internal::CaptureStderr();
  front.Warning("written");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "reported while the handler writes\n");
  EXPECT_TRUE(capture.Messages().empty());
  target.reporting = false;  // str() flushes too
  EXPECT_EQ(target.str(), "Warning: written\n");
  // Outside the write the line goes to the handler again.
  QZPlatform::QZDiagnostic("after the write");
  EXPECT_EQ(capture.Text(), "after the write");
}

TEST(ErrorCaptureDeathTest, ADeliveredErrorEndsTheProcessWhileErrorIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QZErrorCapture capture;
        QZGlobalErrorHandler.Error("cannot go on");
        QZGlobalErrorHandler.Warning("still running");
        capture.Deliver();
        std::exit(3);
      },
      ExitedWithCode(1), "Fatal: cannot go on\n");
}

}  // namespace
}  // namespace QZSystem
