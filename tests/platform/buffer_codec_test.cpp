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
    // A changed byte: the gzip CRC and the zstd content checksum find it anywhere
    // (a changed gzip magic byte makes plain data, which passes through).
    const bool zstd = std::string(method) == "zstd";
    for (std::size_t at : {zstd ? std::size_t{0} : std::size_t{3}, packed.size() / 2, packed.size() - 1}) {
      std::string flipped = packed;
      flipped[at] ^= 0x20;
      damaged.push_back(flipped);
    }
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

// Every frame ends with the content checksum: the header's descriptor byte has the
// Content_Checksum_flag (0x04) set, and a frame whose checksum does not match what
// it decodes to fails.
TEST(BufferCodec, ZstdFramesCarryTheContentChecksum) {
  for (const std::string& data : {std::string(), std::string("x"), sampleText(300000)}) {
    SCOPED_TRACE(data.size());
    const std::string packed = compress(data, "zstd");
    ASSERT_GT(packed.size(), 8u);
    EXPECT_EQ(packed[4] & 0x04, 0x04);
    std::string back;
    ASSERT_TRUE(QZDecompressBuffer(back, packed.data(), packed.size(), "zstd"));
    EXPECT_TRUE(sameBytes(back, data));
    std::string badChecksum = packed;
    badChecksum[packed.size() - 1] ^= 0x01;
    std::string out = "kept";
    EXPECT_FALSE(QZDecompressBuffer(out, badChecksum.data(), badChecksum.size(), "zstd"));
    EXPECT_EQ(out, "kept");
  }
}

// A changed byte anywhere in a frame, the stored bytes of an incompressible block
// included (which decode to other bytes without a word when the frame has no
// checksum), fails the call or, where the change does not alter the decoding,
// gives the data itself: never other bytes.
TEST(BufferCodec, ChangedZstdBytesNeverDecodeToOtherBytes) {
  const std::string data = sampleText(2000) + randomBytes(2000) + sampleText(2000);
  const std::string packed = compress(data, "zstd");
  std::size_t failed = 0;
  for (std::size_t at = 0; at < packed.size(); ++at) {
    for (const unsigned char bit : {0x01, 0x80}) {
      std::string changed = packed;
      changed[at] = static_cast<char>(changed[at] ^ bit);
      std::string out = "kept:";
      if (QZDecompressBuffer(out, changed.data(), changed.size(), "zstd")) {
        ASSERT_EQ(out, "kept:" + data) << "byte " << at << " bit " << static_cast<int>(bit);
      } else {
        ASSERT_EQ(out, "kept:");
        ++failed;
      }
    }
  }
  EXPECT_GT(failed, packed.size());
  // One in the middle of the random bytes, stored as they are.
  std::string changed = packed;
  changed[packed.size() / 2] ^= 0x20;
  std::string out;
  EXPECT_FALSE(QZDecompressBuffer(out, changed.data(), changed.size(), "zstd"));
}

// A frame as the toolkit wrote it before frames carried the checksum (level 7, no
// checksum, no content size), as stored files hold them: it still decodes, alone and
// next to a frame of today.
TEST(BufferCodec, ZstdFramesWithoutAChecksumStillDecode) {
  const std::string text = "A zstd frame as the toolkit wrote it before frames carried a checksum.\n";
  const std::string stored(
      "\x28\xB5\x2F\xFD\x00\x58\x05\x02\x00\x12\xC4\x0D\x14\xB0\x37\x07\xD0\xA7\x25\x4F\x6C\x17\xEF\xD8\xB4"
      "\x92\x46\x09\x4A\x8E\x79\x24\x40\x40\x90\x8A\x44\x66\x63\xAD\x12\x1F\xC4\xB2\xA6\xF1\x8A\x87\xFE\xD4"
      "\x3F\x34\xFA\x83\x88\xBB\xD7\xE6\xCD\xAA\x53\x61\x29\x79\x1E\x15\x02\x01\x00\x43\x83\x2A\x03",
      73);
  ASSERT_EQ(stored[4] & 0x04, 0);
  std::string back;
  ASSERT_TRUE(QZDecompressBuffer(back, stored.data(), stored.size(), "zstd"));
  EXPECT_EQ(back, text);
  // Today's frame of the same text is the stored one with the flag and the checksum.
  const std::string today = compress(text, "zstd");
  std::string flagged = stored;
  flagged[4] = static_cast<char>(flagged[4] | 0x04);
  EXPECT_EQ(today.substr(0, stored.size()), flagged);
  EXPECT_EQ(today.size(), stored.size() + 4);
  const std::string both = stored + today + stored;
  back.clear();
  ASSERT_TRUE(QZDecompressBuffer(back, both.data(), both.size(), "zstd"));
  EXPECT_EQ(back, text + text + text);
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

// The gzip trailer's length sizes the first read; output around the read step, and a
// trailer that claims less than the whole (a short last member), still come out whole and
// within an exact limit.
TEST(BufferCodec, GzOutputIsWholeWhateverTheTrailerClaims) {
  const std::string text = sampleText(200000);
  for (std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{65537},
                           std::size_t{140000}}) {
    for (const std::string& tail : {std::string(), std::string("z")}) {
      SCOPED_TRACE(testing::Message() << size << " + " << tail.size());
      const std::string whole = text.substr(0, size) + tail;
      const std::string packed = compress(text.substr(0, size), "gz") + (tail.empty() ? "" : compress(tail, "gz"));
      std::string out = "kept:";
      ASSERT_TRUE(QZDecompressBuffer(out, packed.data(), packed.size(), "gz", whole.size()));
      EXPECT_TRUE(sameBytes(out, "kept:" + whole));
      out = "kept";
      EXPECT_FALSE(QZDecompressBuffer(out, packed.data(), packed.size(), "gz", whole.size() - 1));
      EXPECT_EQ(out, "kept");
    }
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
