/*
 * Drives the reading and writing wrapper streams over in-memory streams: bytes must pass
 * unchanged, seeks must reach the wrapped stream, and a missing or ended one must be refused. The
 * second argument of the constructors and of Attach says whether the wrapper owns the stream and
 * deletes it on letting go. A borrowed stream has to outlive its attachment, because the output
 * wrapper still flushes into it when detached or destroyed. The Watched classes make flushes and
 * deletions countable, even after the stream itself is gone.
 */
#include "platform/wrapper_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "platform/temp_dir.h"

using namespace QZPlatform;

namespace {

// A string output stream that counts its flushes and reports its destruction.
class WatchedTarget : public qzosstream {
public:
  // With a null pointer the destruction is not reported, which suits tests that count flushes
  // alone.
  explicit WatchedTarget(int* destroyed = nullptr) : destroyed(destroyed) {}
  ~WatchedTarget() override {
    if (destroyed) ++*destroyed;
  }
  bool flush() override {
    ++flushes;
    // The base flush still runs, so counting does not change what the string receives.
    return qzosstream::flush();
  }
  int flushes = 0;

private:
  int* destroyed;
};

class WatchedSource : public qzisstream {
public:
  explicit WatchedSource(int* destroyed) : destroyed(destroyed) {}
  // Unlike WatchedTarget there is no null check, so the counter must exist and outlive the source.
  ~WatchedSource() override { ++*destroyed; }

private:
  int* destroyed;
};

TEST(Qziwrapperstream, PassesBytesThrough) {
  const auto bytes = QZTest::patternBytes(150000);
  auto source = std::make_unique<qzisstream>();
  ASSERT_TRUE(source->open(bytes.data(), bytes.size(), false));
  auto in = std::make_unique<qziwrapperstream>(source.get(), false);
  EXPECT_FALSE(in->eof());
  EXPECT_EQ(in->size(), 150000);
  std::string head;
  // Splits the 150000 bytes: 70000 go into head, and the string extraction below takes the other
  // 80000 up to the end.
  ASSERT_EQ(in->read(head, 70000), 70000u);
  EXPECT_EQ(in->tell(), 70000);
  std::string rest;
  *in >> rest;
  EXPECT_EQ(head + rest, bytes);
  EXPECT_TRUE(in->eof());
  EXPECT_EQ(in->tell(), 150000);
}

TEST(Qziwrapperstream, SeekRepositionsTheSource) {
  const auto bytes = QZTest::patternBytes(150000);
  auto source = std::make_unique<qzisstream>();
  ASSERT_TRUE(source->open(bytes.data(), bytes.size(), false));
  auto in = std::make_unique<qziwrapperstream>(source.get(), false);
  char c = 0;
  *in >> c;
  ASSERT_TRUE(in->seek(100000));  // beyond the first window
  *in >> c;
  EXPECT_EQ(c, bytes[100000]);
  EXPECT_EQ(in->tell(), 100001);
  ASSERT_TRUE(in->seek(10));
  *in >> c;
  EXPECT_EQ(c, bytes[10]);
  // The last byte is at 149999, so the position just past it is refused, although tell gives
  // 150000 after a full read.
  EXPECT_FALSE(in->seek(150000));
}

TEST(Qziwrapperstream, SourceAtItsEndIsRefused) {
  auto source = std::make_unique<qzisstream>();
  ASSERT_TRUE(source->open(std::string("ab")));
  std::string all;
  *source >> all;
  // The source must already be used up here, since being at its end is what makes Attach refuse
  // it.
  ASSERT_TRUE(source->eof());
  auto in = std::make_unique<qziwrapperstream>(nullptr, false);
  EXPECT_FALSE(in->Attach(source.get(), false));
  EXPECT_TRUE(in->eof());
  char c = 0;
  *in >> c;
  // Reading a char with nothing left gives 0xFF. The cast matters where char is signed, as c would
  // then compare as -1.
  EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
}

TEST(Qziwrapperstream, WithoutSourceRefusesEverything) {
  auto in = std::make_unique<qziwrapperstream>(nullptr, false);
  EXPECT_TRUE(in->eof());
  EXPECT_FALSE(in->refill());
  EXPECT_EQ(in->rawsize(), 0);
  EXPECT_FALSE(in->seek(0));
}

TEST(Qziwrapperstream, OwnedSourceDiesWithDetachment) {
  int destroyed = 0;
  // A raw pointer because the wrapper becomes the owner; a unique_ptr here would delete the source
  // a second time.
  auto* owned = new WatchedSource(&destroyed);
  ASSERT_TRUE(owned->open(std::string("x")));
  auto in = std::make_unique<qziwrapperstream>(owned, true);
  // Declared after the wrapper and therefore destroyed before it, so the Detach below has to come
  // first.
  WatchedSource borrowed(&destroyed);
  ASSERT_TRUE(borrowed.open(std::string("y")));
  ASSERT_TRUE(in->Attach(&borrowed, false));  // lets go of the owned one
  EXPECT_EQ(destroyed, 1);
  char c = 0;
  *in >> c;
  EXPECT_EQ(c, 'y');
  in->Detach();
  EXPECT_EQ(destroyed, 1);  // borrowed: still alive
  EXPECT_TRUE(in->eof());
}

TEST(Qzowrapperstream, PassesBytesThroughAndFlushesTarget) {
  auto target = std::make_unique<WatchedTarget>();
  auto out = std::make_unique<qzowrapperstream>(target.get(), false);
  const auto bytes = QZTest::patternBytes(150000);
  ASSERT_EQ(out->write(bytes), bytes.size());
  *out << qzendl;
  // The newline is already in the target with no explicit flush, so qzendl both ends the line and
  // passes the bytes on.
  EXPECT_EQ(target->str(), bytes + "\n");
  EXPECT_EQ(out->tell(), 150001);
  EXPECT_GE(target->flushes, 3);
}

TEST(Qzowrapperstream, AttachingTheSameTargetChangesNothing) {
  auto target = std::make_unique<WatchedTarget>();
  auto out = std::make_unique<qzowrapperstream>(target.get(), false);
  *out << "pending";
  EXPECT_TRUE(out->Attach(target.get(), false));
  // Attaching the current target again neither flushes nor detaches: the 7 bytes of "pending" stay
  // in the wrapper until the flush below.
  EXPECT_EQ(target->flushes, 0);
  EXPECT_EQ(out->tell(), 7);
  out->flush();
  EXPECT_EQ(target->str(), "pending");
}

TEST(Qzowrapperstream, DetachFlushesBorrowedAndDeletesOwned) {
  int destroyed = 0;
  auto borrowed = std::make_unique<WatchedTarget>(&destroyed);
  auto* owned = new WatchedTarget(&destroyed);
  auto out = std::make_unique<qzowrapperstream>(owned, true);
  *out << "to the owned one";
  ASSERT_TRUE(out->Attach(borrowed.get(), false));
  // The one destruction is the owned target, deleted when the borrowed one took its place.
  EXPECT_EQ(destroyed, 1);
  *out << "kept";
  out->Detach();
  EXPECT_EQ(destroyed, 1);
  EXPECT_GE(borrowed->flushes, 1);
  EXPECT_EQ(borrowed->str(), "kept");
  EXPECT_TRUE(out->eof());
  EXPECT_FALSE(out->flush());
  EXPECT_EQ(out->write("x", 1), 0u);
}

TEST(Qzowrapperstream, DestructionPassesPendingBytesOn) {
  auto target = std::make_unique<qzosstream>();
  {
    // The inner scope ends the wrapper while the target lives on to be read.
    auto out = std::make_unique<qzowrapperstream>(target.get(), false);
    *out << "written but never flushed";
  }
  EXPECT_EQ(target->str(), "written but never flushed");
}

// A target whose flush fails by throwing, as a device may.
class ThrowingTarget : public qzosstream {
public:
  bool flush() override { throw QZIOError("disk gone"); }
};

// The error must be caught inside the destructor, because an exception leaving it would end the
// process. The text of the exception appears after the fixed part of the message.
TEST(Qzowrapperstream, DestructionReportsAnIOError) {
  auto target = std::make_unique<ThrowingTarget>();
  ::testing::internal::CaptureStderr();
  {
    auto out = std::make_unique<qzowrapperstream>(target.get(), false);
    *out << "x";
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Caught QZIOError during qzowrapperstream destruction: disk gone\n");
}

TEST(Qzowrapperstream, CloseDetaches) {
  int destroyed = 0;
  auto out = std::make_unique<qzowrapperstream>(new WatchedTarget(&destroyed), true);
  *out << "x";
  out->close();
  // The wrapper itself is still alive, so it is close that deleted the owned target.
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(out->eof());
}

TEST(Qzowrapperstream, TargetAtItsEndIsRefused) {
  auto target = std::make_unique<qzosstream>();
  // Closing puts the string stream at its end, the state in which Attach turns it down.
  target->close();
  auto out = std::make_unique<qzowrapperstream>(nullptr, false);
  EXPECT_FALSE(out->Attach(target.get(), false));
  EXPECT_TRUE(out->eof());
  EXPECT_EQ(out->write("x", 1), 0u);
}

TEST(Qzowrapperstream, WithoutTargetRefusesEverything) {
  auto out = std::make_unique<qzowrapperstream>(nullptr, false);
  EXPECT_FALSE(out->flush());
  EXPECT_EQ(out->rawsize(), 0);
  EXPECT_FALSE(out->rawseek(0));
}

TEST(Qzowrapperstream, SeekMovesInsideTheTargetWindow) {
  auto target = std::make_unique<qzosstream>();
  auto out = std::make_unique<qzowrapperstream>(target.get(), false);
  *out << "abcdef";
  ASSERT_TRUE(out->seek(3));  // inside the wrapper's own window
  *out << "XY";
  out->flush();
  // X and Y replace d and e, and f is dropped: the flush passes on bytes up to the current
  // position, 5, not up to the furthest one written.
  EXPECT_EQ(target->str(), "abcXY");
}

}  // namespace
