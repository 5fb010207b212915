/*
 * Checks the descriptor-backed reader, writer and read-write streams against real files, pipes, a
 * FIFO and a device that refuses writes. Tests that need a file work under the fixture's temporary
 * directory, placing or inspecting content through its helpers instead of the stream being tested.
 * Writers hold output in a window, so results are compared only after a flush, a close or the
 * writer's destruction. One stream object is often taken through several opens or failures in a
 * row, because what an earlier step leaves behind is part of what is checked.
 */
#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/temp_dir.h"
#include "platform/wrapper_stream.h"

using namespace QZPlatform;
using namespace std::string_literals;

namespace {

class FileStreams : public ::testing::Test {
protected:
  QZTest::TempDir dir;
};

// Extraction into a string takes everything up to the end of the input, line breaks included,
// unlike the word-wise extraction of std::istream. At the end it yields an empty string.
std::string readAll(qzistream& in) {
  std::string all;
  in >> all;
  return all;
}

TEST_F(FileStreams, BytesRoundTripUnchanged) {
  // Line ends, NUL bytes and high bytes, across several windows.
  std::string bytes = "a\r\nb\rc\n\0\xFF"s;
  // The s suffix keeps the bytes after the embedded NUL, so the prefix is 9 bytes long and the
  // file 200009.
  bytes += QZTest::patternBytes(200000);
  const auto path = dir.path("round.bin");
  {
    auto out = std::make_unique<qzofstream>();
    ASSERT_TRUE(out->open(path.c_str()));
    EXPECT_EQ(out->write(bytes), bytes.size());
  }
  // This comparison relies on the block above having destroyed the writer, which pushes out
  // whatever was still in its window.
  EXPECT_EQ(QZTest::TempDir::read(path), bytes);
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(path.c_str()));
  EXPECT_EQ(readAll(*in), bytes);
  EXPECT_TRUE(in->eof());
  // Once read to its end the stream reports the length of the file.
  EXPECT_EQ(in->tell(), static_cast<int64_t>(bytes.size()));
}

TEST_F(FileStreams, OpenFailuresLeaveTheStreamAtItsEnd) {
  auto in = std::make_unique<qzifstream>();
  EXPECT_FALSE(in->open(dir.path("missing.smi").c_str()));
  EXPECT_TRUE(in->eof());
  EXPECT_FALSE(in->open(nullptr));
  EXPECT_TRUE(in->eof());
  // A directory is not a readable file.
  std::filesystem::create_directory(dir.path("sub"));
  // On POSIX, open(2) with read-only access succeeds on a directory and only read(2) fails, so
  // getting a descriptor is not enough to call the open a success.
  EXPECT_FALSE(in->open(dir.path("sub").c_str()));
  EXPECT_TRUE(in->eof());
  std::string line;
  EXPECT_FALSE(in->getline(line));

  auto out = std::make_unique<qzofstream>();
  EXPECT_FALSE(out->open(dir.path("no/such/dir/out.smi").c_str()));
  EXPECT_TRUE(out->eof());
  EXPECT_EQ(out->write("x", 1), 0u);
  EXPECT_FALSE(out->open(dir.path("sub").c_str()));
}

TEST_F(FileStreams, SizeIsLearnedOnceWithoutMovingTheReader) {
  const auto bytes = QZTest::patternBytes(100000);
  const auto path = dir.write("size.bin", bytes);
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(path.c_str()));
  char c = 0;
  *in >> c;
  // The query comes after one character has been consumed. The next extraction must give bytes[1],
  // so finding the size may not disturb the read position.
  EXPECT_EQ(in->rawsize(), 100000);
  *in >> c;
  EXPECT_EQ(c, bytes[1]);
  // A second size() answers from the cache, even though the file changed.
  ASSERT_EQ(::truncate(path.c_str(), 10), 0);
  // A fresh query would give 10 here.
  EXPECT_EQ(in->size(), 100000);
}

TEST_F(FileStreams, SizeAfterTheEndKeepsTheEnd) {
  const auto path = dir.write("small.txt", "abc");
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(path.c_str()));
  EXPECT_EQ(readAll(*in), "abc");
  // Asking for the size must not revive a finished reader: eof() still holds and a further read
  // delivers nothing.
  EXPECT_EQ(in->size(), 3);
  EXPECT_TRUE(in->eof());
  EXPECT_EQ(readAll(*in), "");
}

TEST_F(FileStreams, RawseekMovesToTheOffset) {
  const auto bytes = QZTest::patternBytes(100000);
  const auto path = dir.write("seek.bin", bytes);
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(path.c_str()));
  ASSERT_TRUE(in->rawseek(70000));
  EXPECT_EQ(in->tell(), 70000);
  char c = 0;
  *in >> c;
  EXPECT_EQ(c, bytes[70000]);
  // seek() outside the window goes to the device, inside it only moves.
  ASSERT_TRUE(in->seek(5));
  EXPECT_EQ(in->tell(), 5);
  *in >> c;
  EXPECT_EQ(c, bytes[5]);
  ASSERT_TRUE(in->seek(99999));
  *in >> c;
  EXPECT_EQ(c, bytes[99999]);
  // Valid offsets run from 0 to 99999; an offset equal to the size is refused, not treated as a
  // seek to the end.
  EXPECT_FALSE(in->seek(100000));  // nothing at the end of the file
  EXPECT_FALSE(in->rawseek(-1));
}

TEST_F(FileStreams, ReopenClosesThePreviousFile) {
  const auto first = dir.write("first.txt", "one\n");
  const auto second = dir.write("second.txt", "two\n");
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(first.c_str()));
  std::string line;
  // Reading a line first puts content of the first file in the window, so the second open has to
  // discard it along with the old descriptor.
  ASSERT_TRUE(in->getline(line));
  ASSERT_TRUE(in->open(second.c_str()));
  ASSERT_TRUE(in->getline(line));
  EXPECT_EQ(line, "two");
  in->close();
  EXPECT_TRUE(in->eof());
  EXPECT_FALSE(in->getline(line));

  auto out = std::make_unique<qzofstream>();
  ASSERT_TRUE(out->open(dir.path("a.txt").c_str()));
  *out << "to a";
  ASSERT_TRUE(out->open(dir.path("b.txt").c_str()));  // a.txt is flushed and closed
  *out << "to b";
  out->close();
  EXPECT_EQ(QZTest::TempDir::read(dir.path("a.txt")), "to a");
  EXPECT_EQ(QZTest::TempDir::read(dir.path("b.txt")), "to b");
}

// With descriptor -1 the writer is at its end from the start and takes 0 of the 3 bytes. The
// closing insertions only have to be harmless.
TEST_F(FileStreams, OutputOnNoDescriptorAcceptsNothing) {
  auto out = std::make_unique<qzofstream>(-1);
  EXPECT_TRUE(out->eof());
  EXPECT_EQ(out->write("abc", 3), 0u);
  EXPECT_FALSE(out->flush());
  *out << "dropped" << 1 << qzendl;
}

TEST_F(FileStreams, FailedDeviceStaysFailed) {
  // /dev/full refuses every write: the stream is at its end (eof), with the system's
  // reason, until it is opened again.
  auto out = std::make_unique<qzofstream>();
  // Opening succeeds and no error is known yet. The text waits in the window until qzendl flushes
  // it, and only then does the device answer ENOSPC.
  ASSERT_TRUE(out->open("/dev/full"));
  EXPECT_FALSE(out->eof());
  EXPECT_EQ(out->deviceError(), 0);
  *out << "line" << qzendl;
  EXPECT_TRUE(out->eof());
  EXPECT_EQ(out->deviceError(), ENOSPC);
  EXPECT_FALSE(out->flush());
  EXPECT_EQ(out->write("x", 1), 0u);
  // Neither a single byte nor a block of 65537 bytes is accepted once the stream has failed.
  EXPECT_EQ(out->write(std::string(65536 + 1, 'x')), 0u);
  EXPECT_FALSE(out->flush());
  EXPECT_TRUE(out->eof());

  const std::string path = dir.path("after.txt");
  ASSERT_TRUE(out->open(path.c_str()));
  EXPECT_FALSE(out->eof());
  EXPECT_EQ(out->deviceError(), 0);
  EXPECT_EQ(out->write("ok", 2), 2u);
  out->close();
  EXPECT_EQ(QZTest::TempDir::read(path), "ok");

  // A wrapper over a failing target fails with it, and gives its reason.
  qzofstream full;
  ASSERT_TRUE(full.open("/dev/full"));
  // The target is a local object, so false keeps the wrapper from owning it. Being declared later,
  // the wrapper is also destroyed first, while its target still exists.
  qzowrapperstream wrapper(&full, false);
  EXPECT_FALSE(wrapper.eof());
  wrapper << "line" << qzendl;
  EXPECT_TRUE(wrapper.eof());
  EXPECT_EQ(wrapper.deviceError(), ENOSPC);
  EXPECT_EQ(wrapper.write("x", 1), 0u);
}

TEST_F(FileStreams, PipeReceivesEveryByte) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const auto bytes = QZTest::patternBytes(500000);
  std::string received;
  // The reader needs its own thread: 500000 bytes exceed the usual capacity of a pipe, so the
  // writer would otherwise block with nobody draining it.
  std::thread reader([&] {
    char chunk[1000];  // read slowly, in small pieces
    ssize_t n;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) received.append(chunk, n);
  });
  {
    auto out = std::make_unique<qzofstream>(fds[1]);  // owns and closes the write end
    EXPECT_EQ(out->write(bytes), bytes.size());
    EXPECT_TRUE(out->flush());
  }
  // The reader's loop ends when read() returns 0, which takes a closed write end. Destroying the
  // writer before this join is therefore essential.
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received, bytes);
}

TEST_F(FileStreams, FifoHasNoSizeButReads) {
  const auto path = dir.path("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO for one direction normally waits for the other side, so the two opens must
  // happen in different threads.
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string text = "CCO ethanol\r\nO water";
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  });
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(path.c_str()));  // waits for the writer
  // The failed size and seek requests must not lose input: the first line is still read in full
  // afterwards.
  EXPECT_EQ(in->size(), 0);
  EXPECT_FALSE(in->rawseek(0));
  std::string line;
  ASSERT_TRUE(in->getline(line));
  EXPECT_EQ(line, "CCO ethanol");
  ASSERT_TRUE(in->getline(line));
  // The last line has no terminator and is still delivered; only the call after it fails. The
  // first line lost its CR and LF together.
  EXPECT_EQ(line, "O water");
  EXPECT_FALSE(in->getline(line));
  writer.join();
}

TEST_F(FileStreams, ReadWriteStreamTruncatesAndReadsAt) {
  const auto path = dir.write("db.bin", "existing content that must go");
  auto io = std::make_unique<qziofstream>();
  ASSERT_TRUE(io->open(path.c_str()));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  *io << "0123456789";
  io->flush();
  *io << "pending";
  char got[8] = {};
  // The arguments are buffer, count and offset: 4 bytes from offset 3 give "3456". The zeroed
  // buffer supplies the terminator.
  EXPECT_EQ(io->ReadAt(got, 4, 3), 4);
  EXPECT_STREQ(got, "3456");
  // Only the 10 flushed digits are in the file, so offset 8 leaves 2 bytes; "pending" is still in
  // the window and is not seen.
  EXPECT_EQ(io->ReadAt(got, 8, 8), 2);  // short at the end of the file
  EXPECT_EQ(std::string(got, 2), "89");
  EXPECT_EQ(io->ReadAt(got, 8, 100), 0);
  // 10 flushed plus 7 pending bytes make 17.
  EXPECT_EQ(io->tell(), 17);  // the window did not move
  io->close();
  EXPECT_EQ(QZTest::TempDir::read(path), "0123456789pending");
  errno = 0;
  EXPECT_EQ(io->ReadAt(got, 4, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

// Unlike a writer built on -1, a default-constructed read-write stream does not start at its end;
// the missing file shows only when flushing.
TEST_F(FileStreams, DefaultReadWriteStreamFailsItsFirstFlush) {
  auto io = std::make_unique<qziofstream>();
  EXPECT_FALSE(io->eof());
  *io << "x";
  EXPECT_FALSE(io->flush());
}

TEST_F(FileStreams, Utf8NamesOpenTheFileOfThatName) {
  const std::string name = "caf\xC3\xA9-\xE5\x88\x86\xE5\xAD\x90.smi";  // café-分子.smi
  const auto path = dir.path(name);
  {
    auto out = std::make_unique<qzofstream>();
    ASSERT_TRUE(out->open(path.c_str()));
    *out << "c1ccccc1 benzene" << qzendl;
  }
  // u8path takes the name as UTF-8, which checks the name on disk independently of the stream's
  // own handling.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(path)));
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(path.c_str()));
  std::string line;
  ASSERT_TRUE(in->getline(line));
  EXPECT_EQ(line, "c1ccccc1 benzene");
}

TEST_F(FileStreams, CopiesOwnTheirDescriptors) {
  const auto path = dir.write("copy.txt", "line one\nline two\n");
  auto in = std::make_unique<qzifstream>();
  ASSERT_TRUE(in->open(path.c_str()));
  std::string line;
  ASSERT_TRUE(in->getline(line));
  {
    auto copy = std::make_unique<qzifstream>(*in);
    ASSERT_TRUE(copy->getline(line));  // the window came along
    EXPECT_EQ(line, "line two");
  }
  // The copy closed its own descriptor only: the original still reads.
  ASSERT_TRUE(in->rawseek(0));
  ASSERT_TRUE(in->getline(line));
  EXPECT_EQ(line, "line one");

  auto out = std::make_unique<qzofstream>();
  ASSERT_TRUE(out->open(dir.path("out.txt").c_str()));
  *out << "a";
  // With nothing pending at the moment of copying, "a" cannot be written by both streams.
  out->flush();
  {
    auto copy = std::make_unique<qzofstream>(*out);
    EXPECT_EQ(copy->tell(), out->tell());
    *copy << "b";
  }
  *out << "c";
  out->close();
  // "abc" requires the two descriptors to share one file position, as duplicated descriptors do;
  // with separate positions "c" would overwrite "b".
  EXPECT_EQ(QZTest::TempDir::read(dir.path("out.txt")), "abc");
}

}  // namespace
