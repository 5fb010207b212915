/*
 * These tests cover the streams that read from and write to memory. The input stream either
 * borrows the caller's bytes or keeps a copy, and must serve seeks, typed extraction and block
 * reads from them. The output stream gathers text across flushes and hands it out through str(),
 * which may be called at any point between writes. Further cases check what clear(),
 * releasetext(), close(), rawopen() and copying do to flushed and pending text, and a last one
 * feeds the output of one stream into the other.
 */
#include "platform/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "platform/temp_dir.h"

using namespace QZPlatform;

namespace {

TEST(Qzisstream, BorrowedBytesReadInPlace) {
  char data[] = "0123456789";
  auto in = std::make_unique<qzisstream>();
  ASSERT_TRUE(in->open(data, 10, false));
  EXPECT_EQ(in->size(), 10);
  char four[4];
  ASSERT_EQ(in->read(four, 4), 4u);
  EXPECT_EQ(in->tell(), 4);
  data[4] = 'X';  // borrowed: the stream sees the caller's memory
  char c = 0;
  *in >> c;
  EXPECT_EQ(c, 'X');
  ASSERT_TRUE(in->seek(5));
  *in >> c;
  EXPECT_EQ(c, '5');  // the sixth byte
  // Only offsets 0 to 9 can be sought in ten bytes; the end itself is refused, although tell()
  // reports 10 once everything has been read.
  EXPECT_FALSE(in->seek(10));
  EXPECT_FALSE(in->seek(-1));
  std::string rest;
  *in >> rest;
  EXPECT_EQ(rest, "6789");
  EXPECT_TRUE(in->eof());
  EXPECT_EQ(in->tell(), 10);
  ASSERT_TRUE(in->seek(0));  // every offset below the length stays reachable
  *in >> c;
  EXPECT_EQ(c, '0');
}

TEST(Qzisstream, CopiedBytesAreIndependent) {
  std::string text = "C1CCCCC1 cyclohexane\n";
  auto in = std::make_unique<qzisstream>();
  ASSERT_TRUE(in->open(text.data(), text.size(), true));
  // Assigning the same length overwrites the characters that were passed to open(), so a stream
  // that had only borrowed them would return a line of x's.
  text.assign(text.size(), 'x');
  std::string line;
  ASSERT_TRUE(in->getline(line));
  EXPECT_EQ(line, "C1CCCCC1 cyclohexane");
  // The line end was the last byte, so the stream is at its end at once and no empty extra line
  // follows.
  EXPECT_TRUE(in->eof());
  EXPECT_FALSE(in->getline(line));
}

TEST(Qzisstream, NoDataLeavesItClosed) {
  auto in = std::make_unique<qzisstream>();
  EXPECT_TRUE(in->eof());
  EXPECT_FALSE(in->open(std::string()));
  EXPECT_TRUE(in->eof());
  // A null pointer with a length and a valid pointer with length zero both count as no data,
  // whether borrowed or copied.
  EXPECT_FALSE(in->open(nullptr, 5, false));
  EXPECT_FALSE(in->open("abc", 0, true));
  EXPECT_TRUE(in->eof());
  EXPECT_EQ(in->size(), 0);
  char c = 0;
  *in >> c;
  // Extraction at the end stores the byte 0xFF; the cast is needed because a signed char would
  // compare as -1.
  EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
}

TEST(Qzisstream, ReopenReplacesAndFreesTheCopy) {
  // The leak checker catches a copy that is not freed.
  auto in = std::make_unique<qzisstream>();
  ASSERT_TRUE(in->open(std::string("first")));
  ASSERT_TRUE(in->open(std::string("second")));
  std::string all;
  *in >> all;
  EXPECT_EQ(all, "second");
  in->reset();
  // After reset() the stream looks as if it had never been opened, yet it can be opened again.
  EXPECT_TRUE(in->eof());
  EXPECT_EQ(in->size(), 0);
  ASSERT_TRUE(in->open(std::string("third")));
}

TEST(Qzisstream, LargeDataIsOneWindow) {
  const auto bytes = QZTest::patternBytes(200000);
  auto in = std::make_unique<qzisstream>();
  ASSERT_TRUE(in->open(bytes));
  ASSERT_TRUE(in->seek(150000));
  std::string tail;
  // Only 200000 - 150000 = 50000 bytes remain, so the read is short and the string is sized to
  // what was read.
  EXPECT_EQ(in->read(tail, 100000), 50000u);
  EXPECT_EQ(tail, bytes.substr(150000));
}

TEST(Qzosstream, CollectsEverythingInOrder) {
  // 100000 bytes do not fit one 65536-byte window, so the text has to be put together from more
  // than one.
  const auto bytes = QZTest::patternBytes(100000);
  auto out = std::make_unique<qzosstream>();
  ASSERT_EQ(out->write(bytes), bytes.size());
  EXPECT_EQ(out->str(), bytes);
  EXPECT_EQ(out->str(), bytes);  // taking the text does not consume it
  *out << 'z';
  const auto more = out->str();
  ASSERT_EQ(more.size(), 100001u);
  EXPECT_EQ(more, bytes + "z");
  EXPECT_EQ(out->tell(), 100001);
}

TEST(Qzosstream, ClearStartsAfresh) {
  auto out = std::make_unique<qzosstream>();
  *out << "old text" << 12;
  out->str();
  *out << "pending";
  // Both the text already returned by str() and the text written since must go, and the offset
  // returns to zero.
  out->clear();
  EXPECT_EQ(out->tell(), 0);
  *out << 'x';
  EXPECT_EQ(out->str(), "x");
}

TEST(Qzosstream, ReleasetextKeepsTheWindow) {
  auto out = std::make_unique<qzosstream>();
  *out << "flushed";
  out->flush();
  *out << "pending";
  // Flushed text is given up here, but what was written after the flush is still in the window and
  // survives.
  out->releasetext();
  EXPECT_EQ(out->str(), "pending");
}

TEST(Qzosstream, CopyHasTheSameTextAndOffset) {
  auto out = std::make_unique<qzosstream>();
  *out << "abc";
  out->flush();
  *out << "def";
  // At this point "abc" is flushed and "def" is still pending, so the copy has to take both parts.
  // The later 'g' shows that the two streams share no text.
  auto copy = std::make_unique<qzosstream>(*out);
  EXPECT_EQ(copy->tell(), out->tell());
  *copy << 'g';
  EXPECT_EQ(copy->str(), "abcdefg");
  EXPECT_EQ(out->str(), "abcdef");
}

TEST(Qzosstream, CopiesMadeBeforeTheFirstWriteKeepTheirOwnText) {
  auto out = std::make_unique<qzosstream>();
  // Nothing has been written yet, so this copies a stream in its initial state. Each of the three
  // streams must still end up with text of its own.
  auto copy = std::make_unique<qzosstream>(*out);
  auto assigned = std::make_unique<qzosstream>();
  *assigned << "replaced";
  *assigned = *out;
  *out << "first";
  *copy << "second";
  *assigned << "third";
  EXPECT_EQ(out->str(), "first");
  EXPECT_EQ(copy->str(), "second");
  EXPECT_EQ(assigned->str(), "third");
}

// Pieces of many lengths, around and past each window size, with the text taken now and
// then: nothing is lost or doubled as the window fills and grows.
TEST(Qzosstream, TextWrittenInPiecesOfManyLengths) {
  // The lengths sit on and next to powers of two, such as 4095, 4096 and 4097, with single bytes
  // between them to shift the position at which the next piece starts.
  const std::size_t lengths[] = {1, 2, 7, 100, 4095, 4096, 1, 4097, 9000, 1, 16383, 65535, 65536, 1, 70000};
  const auto bytes = QZTest::patternBytes(600000);
  auto out = std::make_unique<qzosstream>();
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    // The list is reused in a cycle, and the last piece is cut to the bytes that remain.
    const std::size_t piece = std::min(lengths[i % std::size(lengths)], bytes.size() - at);
    // Single bytes go through the insertion operator and longer pieces through write(), so both
    // ways of filling the window are mixed.
    if (piece == 1) {
      *out << bytes[at];
    } else {
      ASSERT_EQ(out->write(bytes.data() + at, piece), piece);
    }
    at += piece;
    // Taking the text after every fourth piece checks that str() does not disturb the writes that
    // follow.
    if (i % 4 == 3) {
      ASSERT_EQ(out->str(), bytes.substr(0, at));
    }
  }
  EXPECT_EQ(out->tell(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(out->str(), bytes);
}

TEST(Qzosstream, ClosedUntilReopened) {
  auto out = std::make_unique<qzosstream>();
  *out << "kept";
  // Closing keeps the text gathered so far; later insertions are ignored until rawopen() is
  // called.
  out->close();
  *out << "dropped";
  EXPECT_EQ(out->str(), "kept");
  // The false result does not mean that nothing happened: the next insertion is accepted and
  // follows the kept text.
  EXPECT_FALSE(out->rawopen(nullptr));  // only makes the window writable again
  *out << "!";
  EXPECT_EQ(out->str(), "kept!");
}

TEST(Qzosstream, ClosedBeforeTheFirstWrite) {
  auto out = std::make_unique<qzosstream>();
  // Here the stream is closed before it has received a single byte, and rawopen() must still be
  // able to make it writable.
  out->close();
  *out << "dropped";
  EXPECT_EQ(out->write("dropped", 7), 0u);
  EXPECT_EQ(out->str(), "");
  EXPECT_FALSE(out->rawopen(nullptr));
  *out << "taken";
  EXPECT_EQ(out->str(), "taken");
}

TEST(MemoryStreams, RoundTripOfTypedValues) {
  auto out = std::make_unique<qzosstream>();
  *out << 42 << ' ' << -7L << ' ' << 2.5 << ' ' << true << qzendl;
  auto in = std::make_unique<qzisstream>();
  // Each number's extraction also consumes the one blank after it. That leaves the bool, which
  // reads a single character, exactly at the '1' written for true.
  ASSERT_TRUE(in->open(out->str()));
  int i = 0;
  long l = 0;
  double d = 0;
  bool b = false;
  *in >> i >> l >> d >> b;
  EXPECT_EQ(i, 42);
  EXPECT_EQ(l, -7);
  EXPECT_EQ(d, 2.5);
  EXPECT_TRUE(b);
}

}  // namespace
