#include "platform/buffer_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/test_bytes.h"

using namespace QZPlatform;
using QZTest::randomBytes;
using QZTest::sampleText;
using QZTest::sameBytes;

namespace {

std::string compress(const std::string& data, const char* method) {
  std::string out;
  EXPECT_TRUE(QZCompressBuffer(out, data.data(), data.size(), method));
  return out;
}

const char* const Methods[] = {"gz", "zstd"};

TEST(BufferCodec, EmptyGzBufferIsHeaderEndBlockAndZeroTrailer) {
  std::string out = "previous";
  ASSERT_TRUE(QZCompressBuffer(out, "", 0, "gz"));
  EXPECT_EQ(out, std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B"
                             "\x03\x00"
                             "\x00\x00\x00\x00\x00\x00\x00\x00",
                             20));
  std::string back;
  EXPECT_TRUE(QZDecompressBuffer(back, out.data(), out.size(), "gz"));
  EXPECT_EQ(back, "");
  // Nothing to decode is no error either.
  EXPECT_TRUE(QZDecompressBuffer(back, nullptr, 0, "zstd"));
  EXPECT_TRUE(QZDecompressBuffer(back, "", 0, "gz"));
  EXPECT_EQ(back, "");
}

TEST(BufferCodec, RoundTripsAndAppends) {
  const std::string text = sampleText(1 << 20);
  const std::string noise = randomBytes(300000);
  for (const char* method : Methods) {
    SCOPED_TRACE(method);
    for (const std::string* data : {&text, &noise}) {
      const std::string packed = compress(*data, method);
      std::string out = "kept:";
      ASSERT_TRUE(QZDecompressBuffer(out, packed.data(), packed.size(), method));
      EXPECT_TRUE(sameBytes(out, "kept:" + *data));
    }
    EXPECT_LT(compress(text, method).size(), text.size() / 4);
    // The replaced output holds one complete frame or member and nothing else.
    std::string out = "old content";
    ASSERT_TRUE(QZCompressBuffer(out, "x", 1, method));
    std::string back;
    ASSERT_TRUE(QZDecompressBuffer(back, out.data(), out.size(), method));
    EXPECT_EQ(back, "x");
  }
  // zstd output is one frame at level 7 (magic 28 B5 2F FD).
  EXPECT_EQ(compress(text, "zstd").substr(0, 4), "\x28\xB5\x2F\xFD");
}

TEST(BufferCodec, UnknownMethodEmptiesOut) {
  for (const char* method : {"", "GZ", "gzip", "zst", "bz2", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(method ? method : "null");
    std::string out = "previous";
    EXPECT_FALSE(QZCompressBuffer(out, "abc", 3, method));
    EXPECT_EQ(out, "");
    out = "previous";
    EXPECT_FALSE(QZDecompressBuffer(out, "abc", 3, method));
    EXPECT_EQ(out, "");
  }
}

TEST(BufferCodec, GzPassesPlainDataThrough) {
  std::string out = ">";
  ASSERT_TRUE(QZDecompressBuffer(out, "plain text", 10, "gz"));
  EXPECT_EQ(out, ">plain text");
}

// Every way of cutting or spoiling the input fails and leaves out as it was.
TEST(BufferCodec, DamagedInputFailsAndKeepsOut) {
  const std::string data = sampleText(1 << 20);
  for (const char* method : Methods) {
    SCOPED_TRACE(method);
    const std::string packed = compress(data, method);
    // (A lone first byte 1F is no gzip magic: it passes through as plain data.)
    std::vector<std::string> damaged;
    for (std::size_t keep : {std::size_t{2}, std::size_t{5}, std::size_t{12}, packed.size() / 2,
                             packed.size() - 9, packed.size() - 1})
      damaged.push_back(packed.substr(0, keep));
    // A changed byte: the gzip CRC finds it anywhere; our zstd frames carry no
    // checksum, so only a change that breaks the frame's structure shows.
    std::string flipped = packed;
    flipped[std::string(method) == "gz" ? packed.size() / 2 : 0] ^= 0x20;
    damaged.push_back(flipped);
    damaged.push_back(packed + "trailing");
    testing::internal::CaptureStderr();
    for (const std::string& input : damaged) {
      SCOPED_TRACE(input.size());
      std::string out = "kept";
      EXPECT_FALSE(QZDecompressBuffer(out, input.data(), input.size(), method));
      EXPECT_EQ(out, "kept");
    }
    testing::internal::GetCapturedStderr();
  }
}

// A failed call leaves the thread's zstd context inside a frame; the next call
// must start afresh.
TEST(BufferCodec, ZstdContextRecoversAfterACutFrame) {
  const std::string data = sampleText(1 << 20);
  const std::string packed = compress(data, "zstd");
  std::string out;
  ASSERT_FALSE(QZDecompressBuffer(out, packed.data(), packed.size() / 2, "zstd"));
  ASSERT_TRUE(QZDecompressBuffer(out, packed.data(), packed.size(), "zstd"));
  EXPECT_TRUE(sameBytes(out, data));
}

TEST(BufferCodec, ConcatenatedZstdFramesAndGzMembers) {
  for (const char* method : Methods) {
    SCOPED_TRACE(method);
    const std::string joined = compress("first,", method) + compress("", method) + compress("second", method);
    std::string out;
    ASSERT_TRUE(QZDecompressBuffer(out, joined.data(), joined.size(), method));
    EXPECT_EQ(out, "first,second");
  }
}

// A few kilobytes that expand to megabytes stop at the caller's limit.
TEST(BufferCodec, OutputLimitStopsBombs) {
  const std::string zeros(8 << 20, '\0');
  for (const char* method : Methods) {
    SCOPED_TRACE(method);
    const std::string bomb = compress(zeros, method);
    EXPECT_LT(bomb.size(), 64u << 10);
    std::string out = "kept";
    EXPECT_FALSE(QZDecompressBuffer(out, bomb.data(), bomb.size(), method, 1 << 20));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(QZDecompressBuffer(out, bomb.data(), bomb.size(), method, zeros.size() - 1));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(QZDecompressBuffer(out, bomb.data(), bomb.size(), method, zeros.size()));
    EXPECT_EQ(out.size(), 4 + zeros.size());
    out.clear();
    EXPECT_FALSE(QZDecompressBuffer(out, bomb.data(), bomb.size(), method, 0));
    std::string none;
    EXPECT_TRUE(QZDecompressBuffer(none, compress("", method).data(), compress("", method).size(), method, 0));
  }
  EXPECT_EQ(QZDecompressDefaultLimit, std::size_t{1} << 30);
}

TEST(BufferCodec, NullDataWithALengthFails) {
  for (const char* method : Methods) {
    std::string out = "kept";
    EXPECT_FALSE(QZCompressBuffer(out, nullptr, 10, method));
    EXPECT_FALSE(QZDecompressBuffer(out, nullptr, 10, method));
    EXPECT_EQ(out, "kept");
  }
}

// Threads that compress and decompress at once get what one thread gets; their
// zstd contexts are released as they end (LeakSanitizer checks).
TEST(BufferCodec, ThreadsWorkIndependently) {
  const std::string data = sampleText(300000);
  const std::string gz = compress(data, "gz");
  const std::string zstd = compress(data, "zstd");
  std::vector<int> agreed(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < agreed.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        std::string packed, back;
        bool same = QZCompressBuffer(packed, data.data(), data.size(), "gz") && packed == gz;
        same = same && QZCompressBuffer(packed, data.data(), data.size(), "zstd") && packed == zstd;
        same = same && QZDecompressBuffer(back, zstd.data(), zstd.size(), "zstd") && back == data;
        back.clear();
        same = same && QZDecompressBuffer(back, gz.data(), gz.size(), "gz") && back == data;
        // A cut frame on one thread disturbs no other.
        same = same && !QZDecompressBuffer(back, zstd.data(), zstd.size() - 1, "zstd");
        agreed[t] += same;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : agreed) EXPECT_EQ(count, 5);
}

}  // namespace
