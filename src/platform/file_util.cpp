#include "platform/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace QZPlatform {

int QZOpenFile(const char* name, int flags, int mode) {
  if (name == nullptr) {
    errno = EINVAL;
    return -1;
  }
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && fd <= 2) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    fd = moved;
  }
  return fd;
}

int QZCreateTemporaryFile(const char* prefix, std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir != nullptr && dir[0] == '/' ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  path += prefix == nullptr ? "" : prefix;
  path += "XXXXXX";
  int fd;
  do {
    fd = ::mkostemp(path.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && fd <= 2) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    if (moved < 0) ::unlink(path.c_str());
    errno = saved;
    fd = moved;
  }
  if (fd >= 0) name = path;
  return fd;
}

int64_t QZReadFileAt(int fd, void* destination, uint32_t count, int64_t offset) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  auto* out = static_cast<char*>(destination);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EBADF) errno = EIO;
      return -1;
    }
    if (n == 0) break;  // end of file
    done += static_cast<uint32_t>(n);
  }
  return done;
}

bool QZDeleteFile(const char* name) { return name != nullptr && ::unlink(name) == 0; }

bool QZDeleteFile(const std::string& name) {
  // A name with a NUL inside would name another file.
  return name.find('\0') == std::string::npos && QZDeleteFile(name.c_str());
}

int QZStat(const char* name, struct stat* status) {
  if (name == nullptr || status == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return ::stat(name, status);
}

}  // namespace QZPlatform
