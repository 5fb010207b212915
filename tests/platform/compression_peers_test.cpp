// gzip and zstd data exchanged with the standard tools: gzip, zstd and
// Python's gzip module read what we write, and we read what they write, byte
// for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/buffer_codec.h"
#include "platform/file_stream.h"
#include "platform/gzip_stream.h"
#include "platform/temp_dir.h"
#include "platform/test_bytes.h"

using namespace QZPlatform;
using QZTest::sameBytes;

namespace {

// haveTools spells out the same path in its shell command, so a change here must be made there
// too.
const char* const Python = "/usr/bin/python3";

// The tools the tests run; scripts/setup-debian.sh installs them.
bool haveTools() {
  return std::system("command -v gzip >/dev/null && command -v zstd >/dev/null && test -x /usr/bin/python3") == 0;
}

// Gives the raw status of std::system, which is 0 when the shell command succeeded; callers
// compare it with 0 and nothing else.
int run(const std::string& command) { return std::system(command.c_str()); }


// What our gzip reader makes of a file.
std::string gunzipFile(const std::string& path, bool* failed = nullptr) {
  auto file = new qzifstream();
  EXPECT_TRUE(file->open(path.c_str())) << path;
  auto gz = std::make_unique<qzigzstream>(file, true);
  std::string bytes;
  *gz >> bytes;
  // Asked only after the read, because damage in the data or its trailer cannot show before the
  // bytes have been decoded.
  if (failed) *failed = gz->failed();
  return bytes;
}

class CompressionPeers : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a machine without the tools
    // fails the tests instead of passing them silently.
    if (!haveTools()) GTEST_FAIL() << "gzip, zstd or /usr/bin/python3 missing: run scripts/setup-debian.sh";
    // Text and bytes deflate cannot shrink.
    data = QZTest::sampleText(250000) + QZTest::randomBytes(150000, 7);
    plain = dir.write("data.txt", data);
  }

  // Decodes `packed` with the shell command (its input file is {in}) and
  // compares the result with the data.
  void expectPeerReads(const std::string& packed, const std::string& command) {
    const auto in = dir.write("in.bin", packed);
    const auto out = dir.path("out.bin");
    std::string line = command;
    // Replaces the first {in} only, so the command must hold exactly one; without any, find gives
    // npos and replace throws.
    line.replace(line.find("{in}"), 4, in);
    // The status is checked before the output is compared, so a tool that fails is reported as
    // such. The assertion leaves this helper only, and the calling test goes on.
    ASSERT_EQ(run(line + " > " + out), 0) << line;
    EXPECT_TRUE(sameBytes(QZTest::TempDir::read(out), data)) << line;
  }

  QZTest::TempDir dir;
  std::string data;
  std::string plain;
};

TEST_F(CompressionPeers, PeersReadOurOutput) {
  std::string gz, zstd;
  ASSERT_TRUE(QZCompressBuffer(gz, data.data(), data.size(), "gz"));
  ASSERT_TRUE(QZCompressBuffer(zstd, data.data(), data.size(), "zstd"));
  // The stream writer's file, written in pieces.
  const auto streamed = dir.path("streamed.gz");
  {
    auto file = new qzofstream();
    ASSERT_TRUE(file->open(streamed.c_str()));
    qzogzstream out(file, true);
    // The last piece may be shorter than 1000 bytes, since substr stops at the end of the data.
    for (std::size_t at = 0; at < data.size(); at += 1000) out.write(data.substr(at, 1000));
  }
  // The inner block has ended by now, so the writer's destructor has run; nothing else in the test
  // closes the stream, and reading inside the block could miss buffered data and the gzip trailer.
  std::string fromStream = QZTest::TempDir::read(streamed);
  EXPECT_EQ(fromStream, gz);  // the same member, however the bytes arrived

  for (const std::string* packed : {&gz, &fromStream}) {
    const auto file = dir.write("ours.gz", *packed);
    // The tool's own integrity test comes on top of the comparison of decoded bytes, for gzip here
    // and for zstd below.
    EXPECT_EQ(run("gzip -t " + file), 0);
    expectPeerReads(*packed, "gzip -dc {in}");
    expectPeerReads(*packed, std::string(Python) +
                                 " -c 'import gzip,sys; sys.stdout.buffer.write(gzip.decompress(open(sys.argv[1],\"rb\").read()))' {in}");
  }
  const auto file = dir.write("ours.zst", zstd);
  EXPECT_EQ(run("zstd -q -t " + file), 0);
  expectPeerReads(zstd, "zstd -q -d -c {in}");
}

TEST_F(CompressionPeers, WeReadWhatPeersWrite) {
  // A peer's command line and what its output must decode to. The method both selects the buffer
  // decoder and decides whether the file also goes through the gzip stream reader. Cases that join
  // two members or frames expect the data twice, which catches a reader that stops after the
  // first.
  struct Case {
    const char* what;
    std::string command;  // writes the packed form of {plain} to standard output
    const char* method;
    std::string expected;
  };
  const std::string py = std::string(Python) + " -c '";
  const Case cases[] = {
      {"gzip, with its name", "gzip -c {plain}", "gz", data},
      {"gzip -n -9", "gzip -n -9 -c {plain}", "gz", data},
      {"gzip -1 of two files", "gzip -1 -c {plain} {plain}", "gz", data + data},
      {"cat a.gz b.gz", "gzip -c {plain} > {dir}/a.gz && gzip -n -c {plain} > {dir}/b.gz && cat {dir}/a.gz {dir}/b.gz",
       "gz", data + data},
      {"Python gzip.compress", py + "import gzip,sys; sys.stdout.buffer.write(gzip.compress(open(sys.argv[1],\"rb\").read()))' {plain}",
       "gz", data},
      {"Python GzipFile with a name",
       py + "import gzip,sys; f=gzip.GzipFile(filename=\"data.txt\", mode=\"wb\", fileobj=sys.stdout.buffer, mtime=1); "
            "f.write(open(sys.argv[1],\"rb\").read()); f.close()' {plain}",
       "gz", data},
      {"zstd -7", "zstd -q -7 -c {plain}", "zstd", data},
      {"zstd -19 --no-check", "zstd -q -19 --no-check -c {plain}", "zstd", data},
      {"concatenated zstd frames", "zstd -q -7 -c {plain} > {dir}/a.zst && zstd -q -3 -c {plain} > {dir}/b.zst && cat {dir}/a.zst {dir}/b.zst",
       "zstd", data + data},
  };
  const std::string root = dir.path("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string command = c.command;
    // Loops until no placeholder is left, since some commands name the input twice. The inserted
    // path must not contain the placeholder itself, or the loop would not end.
    for (std::size_t at; (at = command.find("{plain}")) != std::string::npos;) command.replace(at, 7, plain);
    for (std::size_t at; (at = command.find("{dir}")) != std::string::npos;) command.replace(at, 5, root);
    const auto packedPath = dir.path("peer.out");
    // The parentheses send the standard output of the whole command chain to the file, not just
    // that of its last command.
    ASSERT_EQ(run("(" + command + ") > " + packedPath), 0) << command;
    const std::string packed = QZTest::TempDir::read(packedPath);
    // Declared afresh for each case because decoding appends to its output.
    std::string out;
    EXPECT_TRUE(QZDecompressBuffer(out, packed.data(), packed.size(), c.method));
    EXPECT_TRUE(sameBytes(out, c.expected));
    if (std::string(c.method) == "gz") {
      // Starts as true, so the check below passes only if gunzipFile really stored false.
      bool failed = true;
      EXPECT_TRUE(sameBytes(gunzipFile(packedPath, &failed), c.expected));
      EXPECT_FALSE(failed);
    }
  }
  // gzip stored the file name, so its header was not the plain one.
  ASSERT_EQ(run("gzip -c " + plain + " > " + dir.path("named.gz")), 0);
  // Byte 3 of a gzip header holds the flags, and 0x08 marks a stored file name. The reader
  // therefore had to step over a name of variable length before the compressed data in the cases
  // above that omit -n.
  EXPECT_EQ(QZTest::TempDir::read(dir.path("named.gz"))[3] & 0x08, 0x08);
}

// Real compressed files of the RDKit data, read as gzip reads them.
TEST_F(CompressionPeers, RealFilesReadAsGzipReadsThem) {
  const char* const files[] = {
      "/usr/share/RDKit/Contrib/SA_Score/fpscores.pkl.gz",
      "/usr/share/RDKit/Contrib/NP_Score/publicnp.model.gz",
  };
  for (const char* path : files) {
    SCOPED_TRACE(path);
    // The skip returns from the whole test, so if the first file is absent the second is not tried
    // either.
    if (!std::ifstream(path)) GTEST_SKIP() << "rdkit-data is not installed: " << path;
    const auto expected = dir.path("expected.bin");
    ASSERT_EQ(run(std::string("gzip -dc ") + path + " > " + expected), 0);
    const std::string want = QZTest::TempDir::read(expected);
    // Guards the comparisons below against passing on empty or tiny output, and makes sure the
    // readers handle more than a megabyte.
    ASSERT_GT(want.size(), 1000000u);
    bool failed = true;
    EXPECT_TRUE(sameBytes(gunzipFile(path, &failed), want));
    EXPECT_FALSE(failed);
    // The same file goes through the buffer decoder as well, so the stream reader and the one-call
    // decoder are held to the same bytes.
    const std::string packed = QZTest::TempDir::read(path);
    std::string out;
    EXPECT_TRUE(QZDecompressBuffer(out, packed.data(), packed.size(), "gz"));
    EXPECT_TRUE(sameBytes(out, want));
  }
}

}  // namespace
