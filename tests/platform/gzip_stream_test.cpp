#include "platform/gzip_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/buffer_codec.h"
#include "platform/diagnostic.h"
#include "platform/file_stream.h"
#include "platform/io_error.h"
#include "platform/memory_stream.h"
#include "platform/temp_dir.h"
#include "platform/test_bytes.h"

using namespace QZPlatform;
using QZTest::isPrefix;
using QZTest::randomBytes;
using QZTest::sampleText;
using QZTest::sameBytes;

namespace {

const std::string Header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10);

std::string gzipOf(const std::string& data) {
  std::string out;
  EXPECT_TRUE(QZCompressBuffer(out, data.data(), data.size(), "gz"));
  return out;
}

struct Decoded {
  std::string bytes;
  bool failed = false;
  std::string messages;
  std::string failure;
  int64_t damagedFrom = 0;
};

// Everything a qzigzstream delivers from the given input, with its failure
// state and the lines it wrote to standard error.
Decoded decode(const std::string& input) {
  auto source = std::make_unique<qzisstream>();
  source->open(input.data(), input.size(), false);
  auto gz = std::make_unique<qzigzstream>(source.get(), false);
  testing::internal::CaptureStderr();
  Decoded result;
  *gz >> result.bytes;
  result.failed = gz->failed();
  result.failure = gz->failure();
  result.damagedFrom = gz->damagedFrom();
  result.messages = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(gz->eof());
  return result;
}

// ---------------------------------------------------------------- writer

TEST(Qzogzstream, FlushKeepsAPartialWindowAndDestructionFinishesTheMember) {
  auto target = std::make_unique<qzosstream>();
  auto gz = std::make_unique<qzogzstream>(target.get(), false);
  ASSERT_EQ(gz->write("0123456789", 10), 10u);
  EXPECT_TRUE(gz->flush());
  *gz << qzflush;
  EXPECT_EQ(target->str(), "");
  EXPECT_EQ(gz->tell(), 10);
  EXPECT_EQ(gz->size(), 10);
  EXPECT_FALSE(gz->rawseek(0));

  gz.reset();
  const std::string bytes = target->str();
  ASSERT_GT(bytes.size(), 18u);
  EXPECT_EQ(bytes.substr(0, 10), Header);
  // CRC-32 of the ten digits, then the length, both little-endian.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\xC6\xC7\x84\xA6\x0A\x00\x00\x00", 8));
  EXPECT_EQ(decode(bytes).bytes, "0123456789");
}

TEST(Qzogzstream, DetachAndCloseFinishOnce) {
  auto target = std::make_unique<qzosstream>();
  {
    auto gz = std::make_unique<qzogzstream>(target.get(), false);
    *gz << "first";
    gz->close();
    EXPECT_TRUE(gz->eof());
    EXPECT_FALSE(gz->failed());
    // A writer makes one member in its life.
    EXPECT_FALSE(gz->flush());
  }
  const std::string one = target->str();
  EXPECT_EQ(decode(one).bytes, "first");
  EXPECT_FALSE(decode(one).failed);
}

TEST(Qzogzstream, OwnedFileTargetRoundTripsAcrossWindows) {
  QZTest::TempDir dir;
  const auto path = dir.path("data.gz");
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{100000}, std::size_t{300000}}) {
    SCOPED_TRACE(n);
    // Text and incompressible bytes, so that both small and large deflate
    // output cross the writer's chunks.
    const std::string data = sampleText(n / 2) + randomBytes(n - n / 2);
    {
      auto file = new qzofstream();
      ASSERT_TRUE(file->open(path.c_str()));
      qzogzstream gz(file, true);
      // Odd-sized writes, so that windows fill in the middle of a write.
      for (std::size_t at = 0; at < data.size(); at += 7777)
        ASSERT_GT(gz.write(data.data() + at, std::min<std::size_t>(7777, data.size() - at)), 0u);
    }
    auto file = new qzifstream();
    ASSERT_TRUE(file->open(path.c_str()));
    qzigzstream gz(file, true);
    std::string back;
    gz >> back;
    EXPECT_TRUE(sameBytes(back, data));
    EXPECT_FALSE(gz.failed());
  }
}

// A target that takes a fixed number of bytes, then refuses.
class LimitedTarget : public qzosstream {
public:
  explicit LimitedTarget(std::size_t limit) : limit(limit) {}
  bool flush() override {
    const auto count = static_cast<std::size_t>(cur - buffer);
    if (taken + count > limit) {
      cur = end;
      atEnd = true;
      return false;
    }
    taken += count;
    return qzosstream::flush();
  }

private:
  std::size_t limit;
  std::size_t taken = 0;
};

TEST(Qzogzstream, AFailedTargetEndsTheStreamWithoutATrailer) {
  const std::string data = randomBytes(1 << 20);
  auto target = std::make_unique<LimitedTarget>(100000);
  {
    auto gz = std::make_unique<qzogzstream>(target.get(), false);
    EXPECT_EQ(gz->write(data.data(), data.size()), 0u);
    EXPECT_TRUE(gz->failed());
    EXPECT_TRUE(gz->eof());
    EXPECT_EQ(gz->write("x", 1), 0u);
  }
  const std::string written = target->str();
  EXPECT_LE(written.size(), 100000u);
  const Decoded back = decode(written);
  EXPECT_TRUE(back.failed);
  EXPECT_EQ(back.messages, "qzigzstream truncation error\n");
  EXPECT_TRUE(isPrefix(back.bytes, data));
}

TEST(Qzogzstream, DiskFullFailsTheStream) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::string data = randomBytes(1 << 20);
  auto file = std::make_unique<qzofstream>();
  ASSERT_TRUE(file->open("/dev/full"));
  auto gz = std::make_unique<qzogzstream>(file.get(), false);
  gz->write(data.data(), data.size());
  EXPECT_TRUE(gz->failed());
  EXPECT_TRUE(gz->eof());
}

// A target whose flush throws, as a device may to signal a failed write.
class ThrowingTarget : public qzosstream {
public:
  bool flush() override { throw QZIOError("device gone"); }
};

// The error comes at the target's final flush, or in the middle of the finish
// (the compressed bytes overflow the target's window); either way it is
// reported and nothing leaks.
TEST(Qzogzstream, DestructionReportsAnIOError) {
  for (const std::string& data : {std::string("some text"), randomBytes(100000)}) {
    auto target = std::make_unique<ThrowingTarget>();
    auto gz = std::make_unique<qzogzstream>(target.get(), false);
    ASSERT_EQ(gz->write(data), data.size());
    testing::internal::CaptureStderr();
    gz.reset();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Caught QZIOError during qzogzstream destruction: device gone"), std::string::npos)
        << messages;
  }
}

// ---------------------------------------------------------------- reader framing

TEST(Qzigzstream, MembersReadAsTheirConcatenation) {
  const std::string a = sampleText(70000), b = "second member\n", c;
  const Decoded back = decode(gzipOf(a) + gzipOf(b) + gzipOf(c) + gzipOf(a));
  EXPECT_TRUE(sameBytes(back.bytes, a + b + a));
  EXPECT_FALSE(back.failed);
  EXPECT_EQ(back.messages, "");
}

TEST(Qzigzstream, InputWithoutTheMagicPassesThrough) {
  for (const std::string& plain : {std::string("plain text\nsecond line\n"), std::string("\x1F"),
                                   std::string("\x1F\x8A rest"), std::string("\x8B\x1F"),
                                   randomBytes(200000)}) {
    const Decoded back = decode(plain);
    EXPECT_TRUE(sameBytes(back.bytes, plain));
    EXPECT_FALSE(back.failed);
    EXPECT_EQ(back.messages, "");
  }
}

TEST(Qzigzstream, EmptySourceDeliversNothing) {
  const Decoded back = decode("");
  EXPECT_EQ(back.bytes, "");
  EXPECT_FALSE(back.failed);
  qzigzstream detached(nullptr, false);
  EXPECT_TRUE(detached.eof());
  char c;
  EXPECT_EQ(detached.read(&c, 1), 0u);
  EXPECT_EQ(detached.size(), 0);
}

// A member of the given data behind a header with the given flag byte and
// optional fields.
std::string memberWithHeader(const std::string& data, unsigned char method, unsigned char flags,
                             const std::string& fields) {
  const std::string body = gzipOf(data).substr(10);
  std::string header = Header;
  header[2] = static_cast<char>(method);
  header[3] = static_cast<char>(flags);
  return header + fields + body;
}

TEST(Qzigzstream, OptionalHeaderFieldsAreSkipped) {
  const std::string data = "payload after optional fields\n";
  const std::string extra("\x06\x00" "AB\x02\x00xy", 8);  // one subfield of two bytes
  const std::string name("data.txt\0", 9);
  const std::string comment("made by hand\0", 13);
  const std::string headerCrc("\x12\x34", 2);
  struct Case {
    unsigned char flags;
    std::string fields;
  };
  const Case cases[] = {
      {0x04, extra},
      {0x08, name},
      {0x10, comment},
      {0x02, headerCrc},
      {0x01 | 0x04 | 0x08 | 0x10 | 0x02, extra + name + comment + headerCrc},  // FTEXT too
      {0x04, std::string("\x00\x00", 2)},                                       // empty FEXTRA
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    const Decoded back = decode(memberWithHeader(data, 8, c.flags, c.fields) + gzipOf("next"));
    EXPECT_EQ(back.bytes, data + "next");
    EXPECT_FALSE(back.failed);
  }
}

TEST(Qzigzstream, DamagedInputDeliversTheGoodBytesThenFails) {
  const std::string first = sampleText(200000);
  const std::string member = gzipOf(first);
  const std::string second = "the second member\n";
  const std::string next = gzipOf(second);
  std::string badCrc = member;
  badCrc[member.size() - 8] ^= 0x01;
  std::string badLength = member;
  badLength[member.size() - 1] = 0x40;
  std::string badBlock = member;
  badBlock[10] = static_cast<char>(0x07);  // a final block of the reserved type 3
  struct Case {
    const char* what;
    std::string input;
    std::string bytes;  // delivered at least; all of it is a prefix of `first` + `second`
    const char* message;
    int64_t damagedFrom;  // the first suspect byte delivered (Whole: none is)
  };
  constexpr int64_t Whole = INT64_MAX;
  constexpr int64_t LastByte = -1;  // the last byte delivered
  const auto firstSize = static_cast<int64_t>(first.size());
  const Case cases[] = {
      // The bytes of a member whose check fails are delivered: they are found
      // bad only once its end is reached.
      {"crc", badCrc + next, first, "qzigzstream crc error\n", 0},
      {"length", badLength + next, first, "qzigzstream length error\n", 0},
      {"method 7", memberWithHeader(second, 7, 0, ""), "", "qzigzstream header error\n", Whole},
      {"flag 0x20", memberWithHeader(second, 8, 0x20, ""), "", "qzigzstream header error\n", Whole},
      {"flag 0x80 in the second member", next + memberWithHeader(second, 8, 0x80, ""), second,
       "qzigzstream header error\n", Whole},
      {"magic only", std::string("\x1F\x8B", 2), "", "qzigzstream truncation error\n", Whole},
      {"cut in the header", Header.substr(0, 7), "", "qzigzstream truncation error\n", Whole},
      {"cut in FNAME", Header.substr(0, 3) + "\x08" + Header.substr(4) + "name", "",
       "qzigzstream truncation error\n", Whole},
      // A cut in the data leaves what was decoded before it, up to a last byte that may
      // stop in the middle of something.
      {"cut in the data", member.substr(0, member.size() / 2), "", "qzigzstream truncation error\n", LastByte},
      // Complete deflate data without its check: whole as far as anything shows...
      {"cut in the trailer", member.substr(0, member.size() - 3), first, "qzigzstream truncation error\n", Whole},
      {"cut before the trailer", member.substr(0, member.size() - 8), first, "qzigzstream truncation error\n",
       Whole},
      // ... unless the CRC is there to show otherwise.
      {"cut in the length of a bad member", badCrc.substr(0, badCrc.size() - 2), first, "qzigzstream crc error\n",
       0},
      {"cut in the second member", member + next.substr(0, 12), first, "qzigzstream truncation error\n", firstSize},
      {"trailing text", member + "garbage", first, "qzigzstream trailing data error\n", Whole},
      {"trailing half magic", member + "\x1F", first, "qzigzstream trailing data error\n", Whole},
      {"zeros then text", member + std::string(5, '\0') + "x", first, "qzigzstream trailing data error\n", Whole},
      {"bad block", badBlock, "", "qzigzstream fill error: invalid block type\n", 0},
      {"bad block in the second member", member + badBlock, first, "qzigzstream fill error: invalid block type\n",
       firstSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded back = decode(c.input);
    EXPECT_TRUE(back.failed);
    EXPECT_EQ(back.messages, c.message);
    EXPECT_EQ(back.failure + "\n", c.message);
    EXPECT_EQ(back.damagedFrom,
              c.damagedFrom == LastByte ? static_cast<int64_t>(back.bytes.size()) - 1 : c.damagedFrom);
    EXPECT_TRUE(isPrefix(c.bytes, back.bytes));
    EXPECT_TRUE(isPrefix(back.bytes, first + second) || isPrefix(back.bytes, second) ||
                isPrefix(back.bytes, first + first));
  }
  // Cutting in the data keeps everything zlib could decode before the cut.
  EXPECT_GT(decode(member.substr(0, member.size() / 2)).bytes.size(), first.size() / 4);
}

TEST(Qzigzstream, ZeroPaddingAfterAMemberIsSkipped) {
  const std::string member = gzipOf("padded\n");
  for (const std::string& input : {member + std::string(1, '\0'), member + std::string(70000, '\0'),
                                   member + std::string(3, '\0') + gzipOf("more\n")}) {
    const Decoded back = decode(input);
    EXPECT_FALSE(back.failed);
    EXPECT_EQ(back.messages, "");
    EXPECT_EQ(back.bytes.substr(0, 7), "padded\n");
  }
  EXPECT_EQ(decode(member + std::string(3, '\0') + gzipOf("more\n")).bytes, "padded\nmore\n");
}

// ---------------------------------------------------------------- diagnostic lines

// The lines that keepLine received.
std::vector<std::string> keptLines;
void keepLine(const std::string& line) { keptLines.push_back(line); }

// Installs a sink for the process while it lives; the one it replaced comes back after.
class SinkInstalled {
public:
  explicit SinkInstalled(QZDiagnosticSink sink) : previous(QZSetDiagnosticSink(sink)) { keptLines.clear(); }
  SinkInstalled(const SinkInstalled&) = delete;
  SinkInstalled& operator=(const SinkInstalled&) = delete;
  ~SinkInstalled() { QZSetDiagnosticSink(previous); }

private:
  QZDiagnosticSink previous;
};

std::string withBadCrc(const std::string& data) {
  std::string member = gzipOf(data);
  member[member.size() - 8] ^= 0x01;
  return member;
}

// The reader's reports are diagnostic lines (platform/diagnostic.h): the installed
// sink takes them, unchanged and without a line break, and nothing of them is written
// to standard error.
TEST(GzipDiagnostics, LinesGoToTheInstalledSink) {
  SinkInstalled sink(&keepLine);
  std::string badBlock = gzipOf("a block");
  badBlock[10] = static_cast<char>(0x07);  // a final block of the reserved type 3
  for (const std::string& input : {withBadCrc("checked"), badBlock, gzipOf("whole") + "garbage"}) {
    const Decoded back = decode(input);
    EXPECT_TRUE(back.failed);
    EXPECT_EQ(back.messages, "");
  }
  EXPECT_EQ(keptLines, (std::vector<std::string>{"qzigzstream crc error", "qzigzstream fill error: invalid block type",
                                                 "qzigzstream trailing data error"}));
  // Undamaged input reports nothing.
  keptLines.clear();
  EXPECT_EQ(decode(gzipOf("whole")).bytes, "whole");
  EXPECT_TRUE(keptLines.empty());
}

// Without a sink (before the layer above installs one) a line goes to qzstderr.
TEST(GzipDiagnostics, WithoutASinkLinesGoToStandardError) {
  SinkInstalled none(nullptr);
  EXPECT_EQ(decode(withBadCrc("checked")).messages, "qzigzstream crc error\n");
  EXPECT_EQ(QZSetDiagnosticSink(nullptr), nullptr);
  testing::internal::CaptureStderr();
  QZDiagnostic("a line of its own");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a line of its own\n");
}

// A caller that reports damage itself silences the line and still learns why, also
// when a backward seek decodes the input again.
TEST(GzipDiagnostics, DamageReportsCanBeLeftToTheCaller) {
  SinkInstalled sink(&keepLine);
  const std::string input = withBadCrc("checked");
  qzisstream source;
  source.open(input.data(), input.size(), false);
  qzigzstream gz(&source, false);
  gz.reportDamage(false);
  std::string bytes;
  gz >> bytes;
  EXPECT_EQ(bytes, "checked");
  EXPECT_TRUE(gz.failed());
  EXPECT_EQ(gz.failure(), "qzigzstream crc error");
  EXPECT_EQ(gz.damagedFrom(), 0);
  ASSERT_TRUE(gz.seek(0));
  gz >> bytes;
  EXPECT_EQ(bytes, "checked");
  EXPECT_TRUE(gz.failed());
  EXPECT_TRUE(keptLines.empty());
}

// ---------------------------------------------------------------- seek and size

TEST(Qzigzstream, BackwardSeekRestartsAndSizeKeepsTell) {
  const std::string data = sampleText(100000) + randomBytes(150000);
  const std::string input = gzipOf(data.substr(0, 120000)) + gzipOf(data.substr(120000));
  auto source = std::make_unique<qzisstream>();
  source->open(input.data(), input.size(), false);
  auto gz = std::make_unique<qzigzstream>(source.get(), false);
  std::string got;
  ASSERT_EQ(gz->read(got, 200000), 200000u);
  EXPECT_EQ(gz->size(), static_cast<int64_t>(data.size()));
  EXPECT_EQ(gz->tell(), 200000);
  char c = 0;
  *gz >> c;
  EXPECT_EQ(c, data[200000]);

  for (int64_t offset : {int64_t{10}, int64_t{0}, int64_t{130000}, int64_t{249999}, int64_t{5}}) {
    SCOPED_TRACE(offset);
    ASSERT_TRUE(gz->seek(offset));
    EXPECT_EQ(gz->tell(), offset);
    ASSERT_EQ(gz->read(got, 3), std::size_t(std::min<int64_t>(3, 250000 - offset)));
    EXPECT_EQ(got, data.substr(offset, 3));
  }
  EXPECT_FALSE(gz->seek(250000));
  EXPECT_FALSE(gz->seek(-1));
  ASSERT_TRUE(gz->seek(1));
  std::string rest;
  *gz >> rest;
  EXPECT_TRUE(sameBytes(rest, data.substr(1)));
}

TEST(Qzigzstream, SizeOfPlainAndDamagedInput) {
  const std::string plain = randomBytes(100000);
  auto source = std::make_unique<qzisstream>();
  source->open(plain.data(), plain.size(), false);
  auto gz = std::make_unique<qzigzstream>(source.get(), false);
  EXPECT_EQ(gz->size(), 100000);
  EXPECT_EQ(gz->tell(), 0);

  // The size of damaged data is what the reader delivers.
  std::string cut = gzipOf(plain);
  cut.resize(cut.size() - 4);
  source->open(cut.data(), cut.size(), false);
  auto damaged = std::make_unique<qzigzstream>(source.get(), false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(damaged->size(), 100000);
  std::string all;
  *damaged >> all;
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(sameBytes(all, plain));
  EXPECT_TRUE(damaged->failed());
}

// A reader on a FIFO cannot go back: seeking backwards and asking the size
// fail, and reading goes on where it was.
TEST(Qzigzstream, PipeSourceRefusesToGoBack) {
  QZTest::TempDir dir;
  const auto fifo = dir.path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string data = randomBytes(400000);  // more than one window of the source
  const std::string input = gzipOf(data);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    for (std::size_t at = 0; fd >= 0 && at < input.size();) {
      const ssize_t put = ::write(fd, input.data() + at, input.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    if (fd >= 0) ::close(fd);
  });
  {
    auto file = new qzifstream();
    ASSERT_TRUE(file->open(fifo.c_str()));
    qzigzstream gz(file, true);
    std::string head;
    ASSERT_EQ(gz.read(head, 300000), 300000u);
    EXPECT_FALSE(gz.seek(10));
    EXPECT_EQ(gz.size(), 0);
    EXPECT_EQ(gz.tell(), 300000);
    std::string rest;
    gz >> rest;
    EXPECT_TRUE(sameBytes(head + rest, data));
    EXPECT_FALSE(gz.failed());
  }
  writer.join();
}

TEST(Qzigzstream, ReattachingStartsAfresh) {
  const std::string a = gzipOf("first source\n"), b = "plain second source\n";
  auto first = std::make_unique<qzisstream>();
  first->open(a.data(), a.size(), false);
  auto second = std::make_unique<qzisstream>();
  second->open(b.data(), b.size(), false);
  auto gz = std::make_unique<qzigzstream>(first.get(), false);
  std::string line;
  ASSERT_TRUE(gz->getline(line));
  EXPECT_EQ(line, "first source");
  ASSERT_TRUE(gz->Attach(second.get(), false));
  std::string all;
  *gz >> all;
  EXPECT_EQ(all, b);
}

}  // namespace
