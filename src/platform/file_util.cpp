/*
 * Wraps the POSIX calls that open, create, read, delete and query files, and converts UTF-8 names
 * to UTF-16. Failures come back as -1, false or null; the functions returning int or a byte count
 * leave the reason in errno. The two that hand out descriptors set close-on-exec and move the
 * result above 2, because the file streams treat 0 to 2 as the process's own and do not close
 * them.
 */
#include "platform/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace QZPlatform {

namespace {

// The code point of the UTF-8 sequence at text[at] and its length in bytes; 0 bytes for a
// sequence that is not UTF-8.
struct Decoded {
  char32_t value;
  std::size_t length;
};

Decoded DecodeUtf8(const unsigned char* text, std::size_t size, std::size_t at) {
  const unsigned char lead = text[at];
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t value;
  char32_t least;  // the smallest value of that length: below it the form is overlong
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};  // a continuation byte or 0xF8-0xFF
  }
  // Checked before the loop, so a sequence cut off by the end of the text is not read past it.
  if (size - at < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char c = text[at + i];
    if ((c & 0xC0) != 0x80) return {0, 0};
    value = (value << 6) | (c & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values beyond Unicode and surrogates,
  // which would otherwise pass into the UTF-16 as stray halves.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0, 0};
  return {value, length};
}

}  // namespace

std::unique_ptr<char16_t[]> QZUtf8ToWide(const char* text) {
  if (text == nullptr) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t size = std::strlen(text);
  std::vector<char16_t> units;
  units.reserve(size + 1);
  for (std::size_t at = 0; at < size;) {
    const Decoded c = DecodeUtf8(bytes, size, at);
    if (c.length == 0) return nullptr;
    at += c.length;
    if (c.value < 0x10000) {
      units.push_back(static_cast<char16_t>(c.value));
    } else {
      // Splits the 20 bits above the base plane into a surrogate pair: U+1F600 leaves 0xF600,
      // giving 0xD83D and 0xDE00.
      const char32_t v = c.value - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  units.push_back(u'\0');
  auto wide = std::make_unique<char16_t[]>(units.size());
  std::copy(units.begin(), units.end(), wide.get());
  return wide;
}

int QZOpenFile(const char* name, int flags, int mode) {
  if (name == nullptr) {
    errno = EINVAL;
    return -1;
  }
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  // The system gives out the lowest free number, so this happens when a standard descriptor was
  // closed. If the duplication fails, moved is -1 and its errno is kept across the close.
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
    // Replaces the X characters in path itself, which then holds the name of the created file.
    fd = ::mkostemp(path.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && fd <= 2) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    // The caller gets no name on failure, so the file just created is removed here.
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
    // The position is passed with each call, so the descriptor's own offset does not move. A short
    // read continues at offset + done.
    const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Callers see only EBADF or EIO. An error discards the count of bytes already read.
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
