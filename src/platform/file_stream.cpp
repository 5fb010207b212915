#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/file_util.h"

// POSIX descriptors have no text mode, so the binary-mode switches of other
// platforms have nothing to do here: the bytes a stream writes are the bytes
// in the file.

namespace QZPlatform {

namespace {

constexpr int CreateMode = 0644;

ssize_t readRetrying(int fd, char* data, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, data, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// A short write is not a failure: pipes and sockets take what they can, so
// keep writing the rest until every byte is out or a real error occurs. The
// error number of a failure, else 0.
int writeAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (put == 0) return EIO;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return 0;
}

// Copies share the process's standard descriptors and duplicate any other.
int duplicate(int fd) { return fd <= 2 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

void closeOwned(int fd) {
  if (fd > 2) ::close(fd);  // not retried on EINTR: the descriptor is gone either way
}

}  // namespace

// ---------------------------------------------------------------- qzifstream

qzifstream::qzifstream() noexcept : qzistream(WindowSize) {}

qzifstream::qzifstream(const qzifstream& other) : qzistream(other), fd(duplicate(other.fd)) {
  if (fd == -1) setClosedWindow();
}

qzifstream& qzifstream::operator=(const qzifstream& other) {
  if (this == &other) return *this;
  close();
  qzistream::operator=(other);
  fd = duplicate(other.fd);
  if (fd == -1) setClosedWindow();
  return *this;
}

qzifstream::~qzifstream() { close(); }

bool qzifstream::open(const char* name) {
  if (!rawclose()) return false;
  setClosedWindow();
  const bool opened = rawopen(name);
  atEnd = !opened;
  return opened;
}

void qzifstream::close() {
  if (rawclose()) setClosedWindow();
}

bool qzifstream::rawopen(const char* name) {
  if (name == nullptr) return false;
  fd = QZOpenFile(name, O_RDONLY, CreateMode);
  if (fd == -1) return false;
  // A directory opens for reading here but has no bytes: refuse it, as
  // other platforms do, rather than report an empty file.
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    closeOwned(fd);
    fd = -1;
    errno = EISDIR;
    return false;
  }
  return true;
}

bool qzifstream::rawclose() {
  if (fd == 0) return false;  // qzstdin stays on standard input
  closeOwned(fd);
  fd = -1;
  atEnd = true;
  return true;
}

bool qzifstream::refill() {
  // The consumed window counts in every case, so that tell() reports the
  // length of the file once it has been read to its end.
  position += static_cast<int64_t>(windowLength());
  if (fd != -1) buffer.make();
  cur = start = end = buffer;
  if (fd == -1) {
    atEnd = true;
    return false;
  }
  const ssize_t got = readRetrying(fd, buffer, WindowSize);
  if (got <= 0) {  // a read error counts as the end of the file
    atEnd = true;
    return false;
  }
  end = buffer + got;
  return true;
}

bool qzifstream::rawseek(int64_t offset) {
  if (fd == -1 || fd == 0) return false;
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  position = offset;
  cur = start = end = buffer;
  atEnd = false;
  return refill();
}

int64_t qzifstream::rawsize() {
  if (fd == -1 || fd == 0) return 0;
  // Ask the descriptor and put its file position back: the window stays as
  // it is, so the next byte read does not change (also after the end).
  sizeKnown = true;
  cachedSize = 0;
  const off_t here = ::lseek(fd, 0, SEEK_CUR);
  if (here < 0) return 0;  // not seekable (a pipe)
  const off_t last = ::lseek(fd, 0, SEEK_END);
  if (::lseek(fd, here, SEEK_SET) != here) {
    cur = end;
    atEnd = true;
    return 0;
  }
  cachedSize = last < 0 ? 0 : last;
  return cachedSize;
}

int64_t qzifstream::ReadAt(void* destination, uint32_t count, int64_t offset) const {
  return QZReadFileAt(fd, destination, count, offset);
}

// ---------------------------------------------------------------- qzofstream

qzofstream::qzofstream(int descriptor) noexcept : qzostream(WindowSize) {
  setClosedWindow();
  fd = descriptor;
  if (fd != -1) {
    setWritableWindow();
    atEnd = false;
  }
}

qzofstream::qzofstream(const qzofstream& other) : qzostream(other), fd(duplicate(other.fd)) {
  if (fd == -1 && other.fd != -1) setClosedWindow();
}

qzofstream& qzofstream::operator=(const qzofstream& other) {
  if (this == &other) return *this;
  close();
  qzostream::operator=(other);
  fd = duplicate(other.fd);
  if (fd == -1 && other.fd != -1) setClosedWindow();
  return *this;
}

qzofstream::~qzofstream() {
  try {
    close();
  } catch (const QZIOError& e) {
    qzstderr << "Caught QZIOError during qzofstream destruction: " << e.what() << qzendl;
  }
}

bool qzofstream::open(const char* name) {
  flush();
  rawclose();
  setClosedWindow();
  error = 0;
  if (!rawopen(name)) return false;
  atEnd = false;
  setWritableWindow();
  return true;
}

bool qzofstream::rawopen(const char* name) {
  fd = name == nullptr ? -1 : QZOpenFile(name, O_WRONLY | O_CREAT | O_TRUNC, CreateMode);
  return fd != -1;
}

void qzofstream::rawclose() {
  closeOwned(fd);
  atEnd = true;
  fd = -1;
}

bool qzofstream::flush() {
  if (fd == -1) return false;
  const auto count = static_cast<std::size_t>(cur - buffer);
  position += static_cast<int64_t>(count);
  cur = buffer;
  // writeAll continues short writes: only a real error fails the stream.
  // Once a write has failed the stream stays failed: it takes no more bytes,
  // rather than write later ones after a gap, so the file holds a clean prefix.
  if (count > 0 && !atEnd) {
    if (const int failure = writeAll(fd, buffer, count); failure != 0) {
      error = failure;
      setFailedWindow();
    }
  }
  return !atEnd;
}

// ---------------------------------------------------------------- qziofstream

qziofstream::qziofstream() noexcept {
  // Writable at once; without a file the first flush fails.
  setWritableWindow();
  atEnd = false;
  sizeKnown = true;
  cachedSize = 0;
}

qziofstream::~qziofstream() { close(); }

bool qziofstream::rawopen(const char* name) {
  fd = name == nullptr ? -1 : QZOpenFile(name, O_RDWR | O_CREAT | O_TRUNC, CreateMode);
  return fd != -1;
}

bool qziofstream::openTemporary(const char* prefix, std::string& name) {
  flush();
  rawclose();
  setClosedWindow();
  error = 0;
  fd = QZCreateTemporaryFile(prefix, name);
  if (fd == -1) return false;
  atEnd = false;
  setWritableWindow();
  return true;
}

int64_t qziofstream::ReadAt(void* destination, uint32_t count, int64_t offset) const {
  return QZReadFileAt(fd, destination, count, offset);
}

// ---------------------------------------------------------------- standard streams

namespace {

// Storage that is ready before any code runs: the references below are
// constant-initialised, and the streams are built in place by the first
// QZStdStreamsInit, whichever translation unit it belongs to.
template <class Stream>
union StdSlot {
  constexpr StdSlot() : none() {}
  ~StdSlot() {}  // never destroyed (see the header)
  char none;
  Stream stream;
};

constinit StdSlot<qzofstream> stderrSlot;
constinit StdSlot<qzifstream> stdinSlot;
constinit StdSlot<qzofstream> stdoutSlot;
constinit int liveInits = 0;
constinit bool built = false;

}  // namespace

constinit qzofstream& qzstderr = stderrSlot.stream;
constinit qzifstream& qzstdin = stdinSlot.stream;
constinit qzofstream& qzstdout = stdoutSlot.stream;

QZStdStreamsInit::QZStdStreamsInit() {
  ++liveInits;
  if (built) return;
  built = true;
  new (&stderrSlot.stream) qzofstream(2);
  auto* in = new (&stdinSlot.stream) qzifstream();
  in->fd = 0;  // born open; the first read refills
  in->atEnd = false;
  new (&stdoutSlot.stream) qzofstream(1);
}

QZStdStreamsInit::~QZStdStreamsInit() {
  if (--liveInits == 0) {
    qzstdout.flush();
    qzstderr.flush();
  }
}

}  // namespace QZPlatform
