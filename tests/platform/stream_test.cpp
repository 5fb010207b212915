/*
 * These tests check the parsing, formatting and window handling that the stream base classes
 * share, without touching a real device. ChunkedInput feeds a string through refill() in windows
 * of a chosen size, and RecordingOutput collects in a string what flush() passes on. Most input
 * cases are repeated for several window sizes, because a result must not depend on where one
 * window ends and the next begins. Output cases look at the sink and the flush count to see when
 * bytes leave the window.
 */
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

using namespace QZPlatform;

namespace {

// An input device that hands out its data a few bytes per window, so that line
// ends and tokens fall across refills.
class ChunkedInput : public qzistream {
public:
  ChunkedInput(std::string bytes, std::size_t chunk) : data(std::move(bytes)), chunk(chunk) {
    // Marks the stream as having data; refill() sets the flag again once nothing is left.
    atEnd = false;
  }
  bool rawclose() override { return true; }
  // Loads the next piece into the buffer. With ten bytes and a chunk of 3 the windows hold 3, 3, 3
  // and 1 bytes, and the fifth call reports the end.
  bool refill() override {
    // The old window's length has to be added before the pointers are reset, or tell() would lose
    // count across refills.
    position += static_cast<int64_t>(windowLength());
    // All three pointers meet here, so the window is empty if the function returns early at the
    // end of the data.
    cur = start = end = buffer;
    const std::size_t n = std::min(chunk, data.size() - offset);
    if (n == 0) {
      atEnd = true;
      return false;
    }
    // The copy has no bound of its own, so the chunk must not be larger than the buffer.
    std::memcpy(buffer, data.data() + offset, n);
    offset += n;
    end = buffer + n;
    return true;
  }

private:
  std::string data;
  std::size_t chunk;
  // Index of the next byte to hand out. It runs ahead of position, which does not yet include the
  // current window.
  std::size_t offset = 0;
};

// An output device that records what reaches it and how often it is flushed.
class RecordingOutput : public qzostream {
public:
  // Moves the window's bytes to the sink and empties the window. With failing set, the bytes are
  // dropped and the stream is put at its end instead.
  bool flush() override {
    ++flushes;
    if (failing) {
      atEnd = true;
      // Emptying the window even on failure leaves room for later writes, which
      // FailedFlushFailsTheWrite relies on.
      cur = start;
      return false;
    }
    sink.append(start, cur);
    // The count must be taken before cur is moved back, since the difference is the number of
    // bytes flushed.
    position += cur - start;
    cur = start;
    return true;
  }
  // Room left before the next byte would need a flush.
  std::size_t freeSpace() const { return static_cast<std::size_t>(end - cur); }

  std::string sink;
  int flushes = 0;
  bool failing = false;
};

// The default chunk puts a short input into a single window.
std::unique_ptr<ChunkedInput> input(const std::string& bytes, std::size_t chunk = 65536) {
  return std::make_unique<ChunkedInput>(bytes, chunk);
}

// What the output has produced once flushed.
std::string written(RecordingOutput& out) {
  out.flush();
  return out.sink;
}

// With a window of one byte, each CR LF pair and each token is split across refills; the largest
// size holds every short input whole.
const std::size_t Chunks[] = {1, 2, 3, 65536};

// ---------------------------------------------------------------- lines

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Any run of CRs, with or without one LF after it, is a single line end, while each LF ends a line
// of its own. Bytes below 32 other than TAB are dropped.
TEST(QzistreamGetline, LineEndsAndControlBytes) {
  const LineCase cases[] = {
      {"CR CR LF is one end", std::string("a\r\r\nb"), {"a", "b"}},
      {"two LFs make an empty line", "a\n\nb", {"a", "", "b"}},
      {"a run of CRs is one end", "a\r\rb", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"TAB kept, byte 1 dropped", "x\x01\ty", {"x\ty"}},
      {"NUL dropped", std::string("a\0b", 3), {"ab"}},
      {"no final line end", "abc", {"abc"}},
      {"lone CR at the end", "a\r", {"a"}},
      {"only a line end", "\n", {""}},
      {"bytes above 127 kept", "\xC3\xA9t\x7F\xFF", {"\xC3\xA9t\x7F\xFF"}},
      {"nothing", "", {}},
      {"long lines: TAB, bytes above 127 and control bytes anywhere in them",
       std::string(37, 'a') + "\t" + std::string(20, '\xE9') + "\x1F" + std::string(17, 'b') + "\r\n" +
           std::string(16, 'c') + "\n" + std::string(15, 'd') + "\x7F\x80\x1F\n",
       {std::string(37, 'a') + "\t" + std::string(20, '\xE9') + std::string(17, 'b'), std::string(16, 'c'),
        std::string(15, 'd') + "\x7F\x80"}},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : Chunks) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      auto in = input(c.bytes, chunk);
      std::vector<std::string> got;
      // The old content must not show up in the first line, and the failing last call must leave
      // the string empty.
      std::string line = "stale";
      while (in->getline(line)) got.push_back(line);
      EXPECT_EQ(got, c.lines);
      EXPECT_TRUE(line.empty());
      EXPECT_TRUE(in->eof());
      EXPECT_FALSE(in->getline(line));
    }
  }
}

// The line that lost a NUL byte says where, across windows of any size.
TEST(QzistreamGetline, TheFirstDroppedNulIsReported) {
  // The explicit length of 9 is needed because the literal contains NUL bytes, at which a plain
  // conversion to string would stop.
  const std::string bytes =
      std::string("CC\0O x\0y\n", 9) + "\x01plain\n" + std::string(40, 'a') + std::string(1, '\0');
  for (const std::size_t chunk : Chunks) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    auto in = input(bytes, chunk);
    std::string line;
    std::size_t nul = 0;
    ASSERT_TRUE(in->getline(line, nul));
    EXPECT_EQ(line, "CCO xy");
    // Two NULs were dropped from this line, at 2 and at 7; the first one is reported.
    EXPECT_EQ(nul, 2u);
    ASSERT_TRUE(in->getline(line, nul));
    EXPECT_EQ(line, "plain");
    // The result is set anew for each line: npos replaces the earlier 2, and the dropped byte 1
    // does not count as a NUL.
    EXPECT_EQ(nul, std::string::npos);
    ASSERT_TRUE(in->getline(line, nul));
    EXPECT_EQ(nul, 40u);
    EXPECT_FALSE(in->getline(line, nul));
  }
}

TEST(QzistreamGetline, AppendLineKeepsWhatTheTextHeld) {
  auto in = input("one\r\ntwo");
  std::string text = ">";
  ASSERT_TRUE(in->appendline(text));
  ASSERT_TRUE(in->appendline(text));
  EXPECT_EQ(text, ">onetwo");
  // A call at the end returns false and leaves the text as it was, unlike getline(), which empties
  // it.
  EXPECT_FALSE(in->appendline(text));
  EXPECT_EQ(text, ">onetwo");
}

// Lines are scanned several bytes at a time: a byte of any kind at any place in a long
// line is kept or dropped as alone, with both forms of getline.
TEST(QzistreamGetline, EveryPlaceInALongLine) {
  const std::string body = "ATOM      1  N   MET A   1      11.104  13.207   2.100";
  for (const char special : {'\x01', '\x1F', '\0', '\t', ' ', '\x7F', '\x80', '\xFF', '\n'}) {
    // The bound is inclusive so that the byte is also tried after the last character, directly
    // before the line end.
    for (std::size_t at = 0; at <= body.size(); ++at) {
      std::string bytes = body;
      bytes.insert(at, 1, special);
      // The extra line shows that reading resumes at the right place after the special byte.
      bytes += "\nEND\n";
      const bool kept = static_cast<unsigned char>(special) >= 32 || special == '\t';
      std::vector<std::string> expected;
      // A line feed splits the body in two; at position 0 the first part is an empty line.
      if (special == '\n')
        expected = {body.substr(0, at), body.substr(at), "END"};
      else
        expected = {kept ? bytes.substr(0, body.size() + 1) : body, "END"};
      for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(special)) + " at " + std::to_string(at) +
                     ", chunk " + std::to_string(chunk));
        auto in = input(bytes, chunk);
        std::vector<std::string> got;
        std::string line;
        while (in->getline(line)) got.push_back(line);
        EXPECT_EQ(got, expected);
        auto buffered = input(bytes, chunk);
        // 128 bytes exceed the longest line here, so the buffer form cuts nothing and must agree
        // with the string form.
        std::vector<char> buf(128, '#');
        got.clear();
        while (buffered->getline(buf.data(), buf.size())) got.emplace_back(buf.data());
        EXPECT_EQ(got, expected);
      }
    }
  }
}

// One byte of the capacity is used for the terminating NUL, so 4 leaves room for three characters.
// The rest of an overlong line is skipped together with its line end, so "X" comes next. With
// capacity 1 each line is consumed but stored as empty text.
TEST(QzistreamGetline, IntoBufferCutsOverlongLines) {
  struct BufferCase {
    std::string bytes;
    std::size_t capacity;
    std::vector<std::string> lines;
  };
  const BufferCase cases[] = {
      {"abcdef\nX", 4, {"abc", "X"}},
      {"abcdef\r\r\nX\r", 4, {"abc", "X"}},
      {"abc\nX", 4, {"abc", "X"}},        // exact fit ends normally
      {"abc\x01\x02\ndef", 4, {"abc", "def"}},  // dropped bytes do not count
      {"abcd", 4, {"abc"}},
      {"ab\nc", 1, {"", ""}},
      {"a\x01\tb\n\nz", 16, {"a\tb", "", "z"}},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : Chunks) {
      SCOPED_TRACE(c.bytes + ", capacity " + std::to_string(c.capacity) + ", chunk " +
                   std::to_string(chunk));
      auto in = input(c.bytes, chunk);
      // The eight extra bytes keep their '#' unless something is written beyond the capacity.
      std::vector<char> buf(c.capacity + 8, '#');
      std::vector<std::string> got;
      while (in->getline(buf.data(), c.capacity)) {
        got.emplace_back(buf.data());
        EXPECT_EQ(buf[c.capacity], '#') << "wrote past the capacity";
      }
      EXPECT_EQ(got, c.lines);
      // The failing last call still stores an empty string.
      EXPECT_STREQ(buf.data(), "");
    }
  }
}

TEST(QzistreamGetline, ZeroCapacityStoresNothing) {
  auto in = input("abc\n");
  char guard = '#';
  // Without room even for the terminator the call fails before reading, so the loop idiom would
  // stop here although data remains.
  EXPECT_FALSE(in->getline(&guard, 0));
  EXPECT_EQ(guard, '#');
  std::string line;
  ASSERT_TRUE(in->getline(line));  // nothing was consumed
  EXPECT_EQ(line, "abc");
}

TEST(QzistreamSkipline, SkipsOneLineEndOfAnyForm) {
  for (const std::size_t chunk : Chunks) {
    auto in = input("first\r\r\nsecond\rthird\n\nlast", chunk);
    std::string line;
    // The whole of "\r\r\n" goes with the first line; otherwise the next getline() would return an
    // empty line instead of "second".
    ASSERT_TRUE(in->skipline());
    ASSERT_TRUE(in->getline(line));
    EXPECT_EQ(line, "second");
    ASSERT_TRUE(in->skipline());  // third
    ASSERT_TRUE(in->skipline());  // the empty line
    ASSERT_TRUE(in->skipline());  // last, without a line end
    EXPECT_FALSE(in->skipline());
  }
}

// ---------------------------------------------------------------- tokens and numbers

TEST(QzistreamGettoken, BlankEndsTokenAndIsNotSkipped) {
  for (const std::size_t chunk : Chunks) {
    // The literal is split because the 'd' would otherwise be read as part of the hex escape. One
    // blank is consumed with each token, so the second of the two blanks ends an empty token.
    auto in = input("ab  c\x01" "d\tlast", chunk);
    char token[16];
    std::vector<std::string> got;
    while (in->gettoken(token, sizeof token)) got.emplace_back(token);
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "", "cd", "last"}));
  }
}

TEST(QzistreamGettoken, OverlongTokenSkipsRestOfLine) {
  auto in = input("abcdef ghi\nxyz");
  char token[4];
  // Size 4 holds "abc" and the NUL; "def ghi" is then dropped up to and including the line end,
  // and the next token is "xyz".
  ASSERT_TRUE(in->gettoken(token, sizeof token));
  EXPECT_STREQ(token, "abc");
  ASSERT_TRUE(in->gettoken(token, sizeof token));
  EXPECT_STREQ(token, "xyz");
  EXPECT_FALSE(in->gettoken(token, sizeof token));
}

TEST(QzistreamExtract, IntegersFollowTokens) {
  auto in = input("12 34 12  34");
  int a = -1, b = -1, c = -1, d = -1, e = -1;
  *in >> a >> b >> c >> d >> e;
  // Each number takes one token. The double blank yields an empty token, which is stored as 0 in
  // d, and 34 goes to e.
  EXPECT_EQ(std::vector<int>({a, b, c, d, e}), std::vector<int>({12, 34, 12, 0, 34}));
  int f = -1;
  *in >> f;
  EXPECT_EQ(f, 0);  // at the end
}

// Each helper starts from a nonzero value, so a result of 0 shows that the extraction stored it.
// Out-of-range numbers give 0 rather than the nearest limit.
TEST(QzistreamExtract, RangeChecksOfEachWidth) {
  auto int32 = [](const char* text) {
    int v = -1;
    *input(text) >> v;
    return v;
  };
  auto uint32 = [](const char* text) {
    unsigned int v = 1;
    *input(text) >> v;
    return v;
  };
  auto int16 = [](const char* text) {
    short v = -1;
    *input(text) >> v;
    return v;
  };
  auto uint16 = [](const char* text) {
    unsigned short v = 1;
    *input(text) >> v;
    return v;
  };
  auto int64 = [](const char* text) {
    long v = -1;
    *input(text) >> v;
    return v;
  };
  auto uint64 = [](const char* text) {
    unsigned long v = 1;
    *input(text) >> v;
    return v;
  };
  EXPECT_EQ(int32("abc"), 0);
  EXPECT_EQ(int32("12abc"), 12);
  EXPECT_EQ(int32("-2147483648"), INT_MIN);
  EXPECT_EQ(int32("2147483647"), INT_MAX);
  EXPECT_EQ(int32("2147483648"), 0);
  EXPECT_EQ(int32("99999999999"), 0);
  EXPECT_EQ(int32("-99999999999"), 0);
  // 3000000000 would fit an unsigned int but lies above INT_MAX and gives 0, whereas -1 is in
  // range and wraps to the largest value.
  EXPECT_EQ(uint32("3000000000"), 0u);
  EXPECT_EQ(uint32("-1"), 4294967295u);
  // 70000 passes the int range check and is then narrowed: 70000 - 65536 = 4464.
  EXPECT_EQ(int16("70000"), 4464);
  EXPECT_EQ(int16("-1"), -1);
  EXPECT_EQ(uint16("-1"), 65535);
  EXPECT_EQ(uint16("99999999999"), 0);
  // The long forms are 64-bit here.
  EXPECT_EQ(int64("99999999999"), 99999999999L);
  EXPECT_EQ(int64("-9223372036854775808"), LONG_MIN);
  EXPECT_EQ(int64("9223372036854775808"), 0);
  EXPECT_EQ(uint64("-1"), ULONG_MAX);
  // The 64-bit form behaves like the 32-bit one: values above LONG_MAX give 0 even for an unsigned
  // target.
  EXPECT_EQ(uint64("18446744073709551615"), 0u);
}

TEST(QzistreamExtract, FloatingPoint) {
  auto real = [](const char* text) {
    double v = -1;
    *input(text) >> v;
    return v;
  };
  auto single = [](const char* text) {
    float v = -1;
    *input(text) >> v;
    return v;
  };
  EXPECT_EQ(real("2.5"), 2.5);
  EXPECT_EQ(real("-1e-3x"), -1e-3);
  EXPECT_EQ(real("abc"), 0.0);
  // Too large for a double, so the result is 0, not infinity.
  EXPECT_EQ(real("1e400"), 0.0);  // out of range
  EXPECT_EQ(real(""), 0.0);
  EXPECT_EQ(single("0.25"), 0.25f);
  // 1e39 is a valid double, so it passes the range check and becomes infinity only when converted
  // to float.
  EXPECT_EQ(single("1e39"), HUGE_VALF);  // beyond float, narrowed
  EXPECT_EQ(single("-1e39"), -HUGE_VALF);
}

TEST(QzistreamExtract, CharactersAndBooleans) {
  // Split so that the digits do not become part of the hex escape. Each bool takes exactly one
  // character, and only '1' gives true here: '0' and 'x' both give false.
  auto in = input("a\xFF" "10x");
  char c = 0;
  unsigned char u = 0;
  bool t = false, f = true, other = true;
  *in >> c >> u >> t >> f >> other;
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(u, 0xFF);
  EXPECT_TRUE(t);
  EXPECT_FALSE(f);
  EXPECT_FALSE(other);
  signed char s = 0;
  bool ended = true;
  *in >> u >> s >> ended;
  // At the end, character types receive the byte 0xFF, which is -1 as a signed char, and a bool
  // becomes false.
  EXPECT_EQ(u, 0xFF);
  EXPECT_EQ(s, -1);
  EXPECT_FALSE(ended);
}

TEST(QzistreamExtract, WholeRestKeepsEveryByte) {
  const std::string bytes("a\0b\r\nc", 6);
  for (const std::size_t chunk : Chunks) {
    auto in = input("skip " + bytes, chunk);
    char token[8];
    // The token's extraction also consumes the blank after "skip", so the rest starts exactly at
    // the first of the six bytes.
    ASSERT_TRUE(in->gettoken(token, sizeof token));
    std::string rest = "stale";
    *in >> rest;
    // Unlike getline(), this form keeps NUL and line-end bytes, and it replaces the old content.
    EXPECT_EQ(rest, bytes);
    EXPECT_TRUE(in->eof());
  }
}

// ---------------------------------------------------------------- block reads

TEST(QzistreamRead, BlocksAcrossWindows) {
  const auto bytes = QZTest::patternBytes(1000);
  for (const std::size_t chunk : Chunks) {
    auto in = input(bytes, chunk);
    std::vector<char> a(300);
    ASSERT_EQ(in->read(a.data(), a.size()), 300u);
    EXPECT_EQ(std::string(a.data(), 300), bytes.substr(0, 300));
    EXPECT_EQ(in->tell(), 300);
    std::string b = "stale";
    ASSERT_EQ(in->read(b, 500), 500u);
    EXPECT_EQ(b, bytes.substr(300, 500));
    // A read of zero bytes empties the string but does not move the stream.
    EXPECT_EQ(in->read(b, 0), 0u);
    EXPECT_TRUE(b.empty());
    // 300 + 500 bytes are gone, so 200 of the 1000 remain.
    ASSERT_EQ(in->read(a.data(), a.size()), 200u);  // short at the end
    EXPECT_EQ(std::string(a.data(), 200), bytes.substr(800));
    EXPECT_EQ(in->read(a.data(), a.size()), 0u);
    EXPECT_TRUE(in->eof());
  }
}

TEST(QzistreamSkip, CountsAndEnd) {
  for (const std::size_t chunk : Chunks) {
    auto in = input("0123456789", chunk);
    EXPECT_TRUE(in->skip(0));
    EXPECT_FALSE(in->skip(-1));
    EXPECT_TRUE(in->skip(4));
    char c = 0;
    *in >> c;
    EXPECT_EQ(c, '4');
    // Asking for more than is left fails, but the remaining bytes are consumed all the same.
    EXPECT_FALSE(in->skip(100));
    EXPECT_TRUE(in->eof());
  }
}

TEST(QzStreamCopy, InputIntoOutputAndBack) {
  const auto bytes = QZTest::patternBytes(100000);
  // 777 does not divide 100000, so the last window holds only 544 bytes, and input windows do not
  // line up with output windows.
  for (const std::size_t chunk : {std::size_t{777}, std::size_t{65536}}) {
    auto in = input(bytes, chunk);
    auto out = std::make_unique<RecordingOutput>();
    *in >> *out;
    EXPECT_EQ(written(*out), bytes);
    EXPECT_TRUE(in->eof());

    auto in2 = input(bytes, chunk);
    auto out2 = std::make_unique<RecordingOutput>();
    *out2 << *in2;
    EXPECT_EQ(written(*out2), bytes);
  }
}

// ---------------------------------------------------------------- output

TEST(QzostreamInsert, FormatsOfEachType) {
  // Floating-point values are written with six decimals, which turns 1e-7 into 0.000000, and
  // booleans as the digits 1 and 0.
  auto out = std::make_unique<RecordingOutput>();
  *out << 1.0 << ' ' << 1e-7 << ' ' << -2.5f << ' ' << true << false << ' ' << -5 << ' '
       << 4294967295u << ' ' << short(-7) << ' ' << static_cast<unsigned short>(65535) << ' '
       << LONG_MIN << ' ' << ULONG_MAX << ' ' << 18446744073709551615ull << ' ' << 'c'
       << static_cast<signed char>('d') << static_cast<unsigned char>('e');
  EXPECT_EQ(written(*out),
            "1.000000 0.000000 -2.500000 10 -5 4294967295 -7 65535 -9223372036854775808 "
            "18446744073709551615 18446744073709551615 cde");
}

TEST(QzostreamInsert, LargestDoubleIsWrittenWhole) {
  auto out = std::make_unique<RecordingOutput>();
  *out << -DBL_MAX;
  // The text has 317 characters: a sign, 309 digits, the point and six decimals.
  char expected[400];
  std::snprintf(expected, sizeof expected, "%f", -DBL_MAX);
  EXPECT_EQ(written(*out), expected);
}

TEST(QzostreamInsert, TextStopsAtNulButWriteDoesNot) {
  const std::string text("ab\0cd", 5);
  auto out = std::make_unique<RecordingOutput>();
  *out << text;
  EXPECT_EQ(written(*out), "ab");
  // written() has already emptied the window, so clearing the sink is enough to start the next
  // check afresh.
  out->sink.clear();
  EXPECT_EQ(out->write(text), 5u);
  EXPECT_EQ(written(*out), text);
  out->sink.clear();
  *out << static_cast<const char*>(nullptr) << "x" << reinterpret_cast<const unsigned char*>("y")
       << reinterpret_cast<const signed char*>("z");
  // The null pointer added nothing and did not stop the insertions after it.
  EXPECT_EQ(written(*out), "xyz");
  EXPECT_EQ(out->write(static_cast<const void*>(nullptr), 3), 0u);
}

TEST(QzostreamInsert, Manipulators) {
  auto out = std::make_unique<RecordingOutput>();
  *out << "a" << qzends;
  EXPECT_EQ(out->flushes, 0);
  *out << "b" << qzendl;
  EXPECT_EQ(out->flushes, 1);
  // The sink is read directly because written() would flush once more and upset the counts.
  EXPECT_EQ(out->sink, std::string("a\0b\n", 4));
  *out << "c" << qzflush;
  EXPECT_EQ(out->flushes, 2);
  EXPECT_EQ(out->sink, std::string("a\0b\nc", 5));
}

// A window that is exactly full stays unflushed; the flush comes only when the next byte needs
// room.
TEST(QzostreamWrite, ExactFillDoesNotFlushUntilNextByte) {
  auto out = std::make_unique<RecordingOutput>();
  const std::string block(out->freeSpace(), 'x');
  EXPECT_EQ(out->write(block), block.size());
  EXPECT_EQ(out->flushes, 0);
  EXPECT_EQ(out->freeSpace(), 0u);
  *out << 'y';
  EXPECT_EQ(out->flushes, 1);
  EXPECT_EQ(written(*out), block + "y");
}

TEST(QzostreamWrite, LargeBlocksSpanWindows) {
  // Together with the 'a' written first, this makes 3 * 65536 + 18 bytes, so the block starts off
  // a window boundary and ends inside the fourth window.
  const auto bytes = QZTest::patternBytes(3 * 65536 + 17);
  auto out = std::make_unique<RecordingOutput>();
  *out << 'a';
  EXPECT_EQ(out->write(bytes), bytes.size());
  EXPECT_EQ(out->tell(), static_cast<int64_t>(bytes.size() + 1));
  EXPECT_EQ(written(*out), "a" + bytes);
}

TEST(QzostreamWrite, FailedFlushFailsTheWrite) {
  auto out = std::make_unique<RecordingOutput>();
  out->failing = true;
  // One byte more than the window holds forces a flush. When that fails, the result is 0, even
  // though part of the block had already been put into the window.
  EXPECT_EQ(out->write(std::string(65536 + 1, 'x')), 0u);
  EXPECT_EQ(out->flushes, 1);
  EXPECT_FALSE(out->flush());
  // Fill the window again: the character that needs a flush is dropped, and
  // so is formatted text.
  EXPECT_EQ(out->write(std::string(65536, 'y')), 65536u);
  *out << 'z';
  // The first flush came from the oversized write, the second from the direct call and the third
  // from 'z'; the 65536 bytes before it just fit.
  EXPECT_EQ(out->flushes, 3);
  EXPECT_TRUE(out->sink.empty());
}

TEST(QzostreamClose, LeavesStreamAtItsEnd) {
  auto out = std::make_unique<RecordingOutput>();
  *out << "abc";
  out->close();
  EXPECT_EQ(out->sink, "abc");
  EXPECT_TRUE(out->eof());
  // close() flushes the pending text and then sets the offset back to zero; later writes are
  // ignored.
  EXPECT_EQ(out->tell(), 0);
  *out << "ignored";
  EXPECT_EQ(out->write("ignored", 7), 0u);
  EXPECT_EQ(out->sink, "abc");
}

TEST(QzostreamCopy, CopyReportsSameOffsetAndBytes) {
  auto out = std::make_unique<qzostream>();
  *out << "hello" << 42;
  out->flush();  // the base device drops the bytes but counts them
  *out << "abc";
  auto copy = std::make_unique<qzostream>(*out);
  EXPECT_EQ(copy->tell(), out->tell());
  // Seven flushed characters from "hello42" and three pending ones make 10, so the copy must take
  // over both the count and the window.
  EXPECT_EQ(copy->tell(), 10);
  *copy << 'd';
  EXPECT_EQ(copy->tell(), 11);
  EXPECT_EQ(out->tell(), 10);
}

TEST(QzstreamSeek, InsideWindowMovesCursorOnly) {
  auto in = input("0123456789");
  char c = 0;
  *in >> c;  // loads the window
  // Offset 7 is inside the loaded ten bytes, so no refill is needed. Before the first extraction
  // the window was still empty.
  EXPECT_TRUE(in->seek(7));
  *in >> c;
  EXPECT_EQ(c, '7');
  EXPECT_TRUE(in->seek(0));
  *in >> c;
  EXPECT_EQ(c, '0');
  EXPECT_FALSE(in->seek(10));  // outside: the device cannot reposition
  EXPECT_FALSE(in->seek(-1));
}

}  // namespace
