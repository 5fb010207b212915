#include "platform/stream.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QZPlatform {

namespace {

// Numeric extraction reads its token into a scratch buffer of this capacity.
constexpr std::size_t TokenCapacity = 65536;
// Formatted insertion: "%f" of the largest double needs 317 characters.
constexpr std::size_t FormatCapacity = 1024;
// Stream-to-stream copies move this much per pass.
constexpr std::size_t CopyChunk = 4096;

// The blanks that end a token: space, TAB, LF, VT, FF, CR (the "C" locale's
// isspace, without depending on the process locale).
bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A byte that belongs to a line: printable, 127..255, or TAB.
bool isLineByte(unsigned char c) { return c >= 32 || c == '\t'; }

// The first byte from p on that is no line byte (a line end or another control byte),
// or end; sixteen bytes at a time where the processor allows.
char* findNonLineByte(char* p, char* end) {
#if defined(__SSE2__)
  const __m128i below32 = _mm_set1_epi8(31);
  const __m128i tab = _mm_set1_epi8('\t');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, below32), bytes);  // unsigned byte <= 31
    const int mask = _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, tab), control));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (p != end && isLineByte(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace

// ---------------------------------------------------------------- qzstream

qzstream::Window::Window(std::size_t size, bool now)
    : bytes(now && size != 0 ? std::make_unique_for_overwrite<char[]>(size) : nullptr), size(size) {}

qzstream::Window::Window(const Window& other) : size(other.size) {
  if (!other.bytes) return;
  bytes = std::make_unique_for_overwrite<char[]>(size);
  std::memcpy(bytes.get(), other.bytes.get(), size);
}

qzstream::Window& qzstream::Window::operator=(const Window& other) {
  if (this == &other) return *this;
  if (!other.bytes) {
    bytes.reset();
  } else {
    if (!bytes || size != other.size) bytes = std::make_unique_for_overwrite<char[]>(other.size);
    std::memcpy(bytes.get(), other.bytes.get(), other.size);
  }
  size = other.size;
  return *this;
}

void qzstream::Window::make() {
  if (!bytes && size != 0) bytes = std::make_unique_for_overwrite<char[]>(size);
}

void qzstream::Window::remake(std::size_t newSize) {
  bytes = std::make_unique_for_overwrite<char[]>(newSize);
  size = newSize;
}

qzstream::qzstream() : buffer(WindowSize, true), cur(buffer), start(buffer), end(buffer) {}

qzstream::qzstream(std::size_t windowSize) noexcept
    : buffer(windowSize, false), cur(nullptr), start(nullptr), end(nullptr) {}

qzstream::qzstream(const qzstream& other)
    : buffer(other.buffer),
      lastCount(other.lastCount),
      position(other.position),
      cachedSize(other.cachedSize),
      sizeKnown(other.sizeKnown),
      atEnd(other.atEnd) {
  pointInto(other);
}

qzstream& qzstream::operator=(const qzstream& other) {
  if (this == &other) return *this;
  buffer = other.buffer;
  lastCount = other.lastCount;
  position = other.position;
  cachedSize = other.cachedSize;
  sizeKnown = other.sizeKnown;
  atEnd = other.atEnd;
  pointInto(other);
  return *this;
}

void qzstream::pointInto(const qzstream& other) {
  start = buffer;
  if (other.start == other.buffer) {
    cur = buffer + (other.cur - other.buffer);
    end = buffer + (other.end - other.buffer);
  } else {
    // The source reads memory outside its own window; there is nothing here
    // the copy could point at.
    cur = end = buffer;
  }
}

bool qzstream::rawseek(int64_t) { return false; }

int64_t qzstream::rawsize() { return 0; }

int64_t qzstream::tell() { return position + (cur - start); }

int64_t qzstream::size() { return sizeKnown ? cachedSize : rawsize(); }

bool qzstream::seekInWindow(int64_t offset) {
  if (offset < position || offset - position >= static_cast<int64_t>(windowLength())) return false;
  cur = start + (offset - position);
  atEnd = false;
  return true;
}

bool qzstream::seek(int64_t offset) { return seekInWindow(offset) || rawseek(offset); }

void qzstream::setClosedWindow() {
  cur = start = end = buffer;
  position = 0;
  cachedSize = 0;
  sizeKnown = false;
  atEnd = true;
}

// ---------------------------------------------------------------- qzistream

bool qzistream::rawopen(const char*) { return false; }

void qzistream::skipLineEndAfterCR() {
  // A run of CRs, with or without one final LF, is a single line end.
  while (ensureByte()) {
    if (*cur == '\r') {
      ++cur;
      continue;
    }
    if (*cur == '\n') ++cur;
    return;
  }
}

bool qzistream::getline(std::string& line) {
  line.clear();
  return appendline(line, nullptr);
}

bool qzistream::getline(std::string& line, std::size_t& nul) {
  line.clear();
  nul = std::string::npos;
  return appendline(line, &nul);
}

bool qzistream::appendline(std::string& line) { return appendline(line, nullptr); }

bool qzistream::appendline(std::string& line, std::size_t* nul) {
  if (!ensureByte()) return false;
  for (;;) {
    char* p = findNonLineByte(cur, end);
    line.append(cur, p);
    if (p == end) {
      cur = end;
      if (!refill()) return true;  // a last line without a line end
      continue;
    }
    const char c = *p;
    cur = p + 1;
    if (c == '\n') return true;
    if (c == '\r') {
      skipLineEndAfterCR();
      return true;
    }
    // any other control byte is dropped
    if (c == '\0' && nul != nullptr && *nul == std::string::npos) *nul = line.size();
  }
}

bool qzistream::getline(char* line, std::size_t capacity) {
  // With no room even for the terminator there is nothing to store.
  if (capacity == 0 || line == nullptr) return false;
  if (!ensureByte()) {
    line[0] = '\0';
    return false;
  }
  const std::size_t limit = capacity - 1;
  std::size_t n = 0;
  while (ensureByte()) {
    char* p = findNonLineByte(cur, end);
    const auto run = static_cast<std::size_t>(p - cur);
    if (run > limit - n) {
      // Overlong: what fits is kept, the next byte is lost and the rest of
      // the line skipped.
      std::memcpy(line + n, cur, limit - n);
      cur += limit - n + 1;
      n = limit;
      skipline();
      break;
    }
    std::memcpy(line + n, cur, run);
    n += run;
    cur = p;
    if (cur == end) continue;
    const char c = *cur++;
    if (c == '\n') break;
    if (c == '\r') {
      skipLineEndAfterCR();
      break;
    }
    // any other control byte is dropped
  }
  line[n] = '\0';
  return true;
}

bool qzistream::gettoken(char* token, std::size_t capacity) {
  if (capacity == 0 || token == nullptr) return false;
  if (!ensureByte()) {
    token[0] = '\0';
    return false;
  }
  const std::size_t limit = capacity - 1;
  std::size_t n = 0;
  for (;;) {
    if (!ensureByte()) break;
    const auto c = static_cast<unsigned char>(*cur++);
    if (c > 32) {
      if (n < limit) {
        token[n++] = static_cast<char>(c);
        continue;
      }
      skipline();
      break;
    }
    if (isBlank(c)) break;
    // other control bytes are dropped
  }
  token[n] = '\0';
  return true;
}

std::size_t qzistream::read(void* destination, std::size_t n) {
  lastCount = 0;
  if (n == 0 || destination == nullptr) return 0;
  auto* out = static_cast<char*>(destination);
  std::size_t copied = 0;
  while (copied < n && ensureByte()) {
    const std::size_t k = std::min(static_cast<std::size_t>(end - cur), n - copied);
    std::memcpy(out + copied, cur, k);
    cur += k;
    copied += k;
  }
  lastCount = copied;
  return copied;
}

std::size_t qzistream::read(char* destination, std::size_t n) {
  return read(static_cast<void*>(destination), n);
}

std::size_t qzistream::read(std::string& destination, std::size_t n) {
  destination.clear();
  lastCount = 0;
  if (n == 0) return 0;
  // No reservation from n: the count may come from a file.
  std::size_t copied = 0;
  while (copied < n && ensureByte()) {
    const std::size_t k = std::min(static_cast<std::size_t>(end - cur), n - copied);
    destination.append(cur, k);
    cur += k;
    copied += k;
  }
  lastCount = copied;
  return copied;
}

bool qzistream::skip(int64_t n) {
  if (n < 1) return n == 0;
  auto remaining = static_cast<uint64_t>(n);
  while (remaining > 0) {
    if (!ensureByte()) return false;
    const auto k = std::min(static_cast<uint64_t>(end - cur), remaining);
    cur += k;
    remaining -= k;
  }
  return true;
}

bool qzistream::skipline() {
  if (!ensureByte()) return false;
  for (;;) {
    char* p = cur;
    while (p != end && *p != '\n' && *p != '\r') ++p;
    if (p != end) {
      cur = p + 1;
      if (*p == '\r') skipLineEndAfterCR();
      return true;
    }
    cur = end;
    if (!refill()) return true;
  }
}

qzistream& qzistream::operator>>(qzostream& out) {
  char chunk[CopyChunk];
  while (!eof() && !out.eof()) {
    const std::size_t n = read(chunk, sizeof chunk);
    if (n == 0) break;
    out.write(chunk, n);
  }
  return *this;
}

namespace {

// Reads the next token into a fresh scratch buffer; null when there is none
// (or no memory for the buffer), which the numeric extractions read as 0.
std::unique_ptr<char[]> nextToken(qzistream& in) {
  std::unique_ptr<char[]> token(new (std::nothrow) char[TokenCapacity + 1]);
  if (!token || !in.gettoken(token.get(), TokenCapacity)) return nullptr;
  return token;
}

// atol with the out-of-range check: ERANGE gives 0.
long toLong(const char* text) {
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  return errno == ERANGE ? 0 : value;
}

// atoi with a 32-bit range check of our own: glibc's atoi truncates a long
// silently instead of reporting ERANGE.
int toInt(const char* text) {
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

double toDouble(const char* text) {
  errno = 0;
  const double value = std::strtod(text, nullptr);
  return errno == ERANGE ? 0.0 : value;
}

}  // namespace

template <class T>
qzistream& qzistream::extractInt32(T& value) {
  const auto token = nextToken(*this);
  // The 16-bit and unsigned forms keep the low bits of the signed result
  // (the token -1 read into an unsigned int gives 4294967295).
  value = token ? static_cast<T>(toInt(token.get())) : T{0};
  return *this;
}

qzistream& qzistream::operator>>(double& value) {
  const auto token = nextToken(*this);
  value = token ? toDouble(token.get()) : 0.0;
  return *this;
}

qzistream& qzistream::operator>>(float& value) {
  const auto token = nextToken(*this);
  const double d = token ? toDouble(token.get()) : 0.0;
  // Narrowed as the hardware does, without the undefined conversion of a
  // value beyond the float range.
  if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
    value = d > 0 ? HUGE_VALF : -HUGE_VALF;
  else
    value = static_cast<float>(d);
  return *this;
}

qzistream& qzistream::operator>>(long& value) {
  const auto token = nextToken(*this);
  value = token ? toLong(token.get()) : 0L;
  return *this;
}

qzistream& qzistream::operator>>(int& value) { return extractInt32(value); }

qzistream& qzistream::operator>>(short& value) { return extractInt32(value); }

qzistream& qzistream::operator>>(unsigned long& value) {
  const auto token = nextToken(*this);
  value = token ? static_cast<unsigned long>(toLong(token.get())) : 0UL;
  return *this;
}

qzistream& qzistream::operator>>(unsigned int& value) { return extractInt32(value); }

qzistream& qzistream::operator>>(unsigned short& value) { return extractInt32(value); }

qzistream& qzistream::operator>>(std::string& text) {
  text.clear();
  lastCount = 0;
  while (ensureByte()) {
    const auto n = static_cast<std::size_t>(end - cur);
    text.append(cur, n);
    lastCount += n;
    cur = end;
  }
  return *this;
}

qzistream& qzistream::operator>>(char& value) {
  value = ensureByte() ? *cur++ : static_cast<char>(0xFF);
  return *this;
}

qzistream& qzistream::operator>>(signed char& value) {
  char c;
  *this >> c;
  value = static_cast<signed char>(c);
  return *this;
}

qzistream& qzistream::operator>>(unsigned char& value) {
  char c;
  *this >> c;
  value = static_cast<unsigned char>(c);
  return *this;
}

qzistream& qzistream::operator>>(bool& value) {
  // "1" is true (what the boolean insertion writes); any other byte is false.
  value = ensureByte() && *cur++ == '1';
  return *this;
}

qzistream& qzistream::operator>>(qzistream& (*manip)(qzistream&)) {
  if (manip) manip(*this);
  return *this;
}

qzistream& qzistream::operator>>(qzstream& (*manip)(qzstream&)) {
  if (manip) manip(*this);
  return *this;
}

// ---------------------------------------------------------------- qzostream

qzostream::qzostream() {
  setWritableWindow();
  sizeKnown = true;
  cachedSize = 0;
  atEnd = false;
}

qzostream::qzostream(std::size_t windowSize) noexcept : qzstream(windowSize) {
  sizeKnown = true;
  cachedSize = 0;
  atEnd = false;
}

void qzostream::setWritableWindow() {
  cur = start = buffer;
  end = buffer + buffer.capacity();
}

bool qzostream::makeRoom() {
  if (cur != end) return true;
  if (buffer == nullptr && !atEnd) {
    // Nothing can wait in a window not made yet: there is nothing to flush.
    buffer.make();
    setWritableWindow();
    if (cur != end) return true;
  }
  return flush() && cur != end;
}

bool qzostream::rawopen(const char*) { return false; }

void qzostream::rawclose() {}

bool qzostream::flush() {
  position += cur - start;
  cur = start;
  return !atEnd;
}

void qzostream::close() {
  flush();
  rawclose();
  setClosedWindow();
}

void qzostream::put(char c) {
  // A flush that reports success but leaves no room (a closed device) must
  // not be mistaken for space.
  if (!makeRoom()) return;
  *cur++ = c;
}

std::size_t qzostream::write(const void* data, std::size_t n) {
  if (data == nullptr) return 0;
  if (!makeRoom()) return 0;
  lastCount = 0;
  const auto* p = static_cast<const char*>(data);
  while (static_cast<std::size_t>(end - cur) < n) {
    const auto k = static_cast<std::size_t>(end - cur);
    std::memcpy(cur, p, k);
    cur += k;
    p += k;
    n -= k;
    lastCount += k;
    if (!flush() || cur == end) return 0;
  }
  // The rest may fill the window exactly; the next write flushes it.
  std::memcpy(cur, p, n);
  cur += n;
  lastCount += n;
  return static_cast<std::size_t>(lastCount);
}

std::size_t qzostream::write(const char* data, std::size_t n) {
  return write(static_cast<const void*>(data), n);
}

std::size_t qzostream::write(const std::string& data) { return write(data.data(), data.size()); }

void qzostream::putFormatted(const char* format, ...) {
  char text[FormatCapacity];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length <= 0) return;
  const auto n = std::min(static_cast<std::size_t>(length), sizeof text - 1);
  if (static_cast<std::size_t>(end - cur) >= n) {
    std::memcpy(cur, text, n);
    cur += n;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Once a flush fails the remaining characters are dropped.
    if (!makeRoom()) return;
    *cur++ = text[i];
  }
}

qzostream& qzostream::operator<<(qzistream& in) {
  char chunk[CopyChunk];
  while (!in.eof() && !atEnd) {
    const std::size_t n = in.read(chunk, sizeof chunk);
    if (n == 0) break;
    write(chunk, n);
  }
  return *this;
}

qzostream& qzostream::operator<<(unsigned long long value) {
  putFormatted("%llu", value);
  return *this;
}

// Floating-point values always appear with six decimals and no exponent.
qzostream& qzostream::operator<<(double value) {
  putFormatted("%f", value);
  return *this;
}

qzostream& qzostream::operator<<(float value) {
  putFormatted("%f", static_cast<double>(value));
  return *this;
}

qzostream& qzostream::operator<<(unsigned long value) {
  putFormatted("%lu", value);
  return *this;
}

qzostream& qzostream::operator<<(long value) {
  putFormatted("%ld", value);
  return *this;
}

qzostream& qzostream::operator<<(unsigned int value) {
  putFormatted("%u", value);
  return *this;
}

qzostream& qzostream::operator<<(int value) {
  putFormatted("%d", value);
  return *this;
}

qzostream& qzostream::operator<<(unsigned short value) {
  putFormatted("%hu", value);
  return *this;
}

qzostream& qzostream::operator<<(short value) {
  putFormatted("%hd", value);
  return *this;
}

qzostream& qzostream::operator<<(char value) {
  put(value);
  return *this;
}

qzostream& qzostream::operator<<(signed char value) {
  put(static_cast<char>(value));
  return *this;
}

qzostream& qzostream::operator<<(unsigned char value) {
  put(static_cast<char>(value));
  return *this;
}

qzostream& qzostream::operator<<(bool value) {
  put(value ? '1' : '0');
  return *this;
}

qzostream& qzostream::operator<<(const std::string& text) {
  write(text.data(), std::min(text.find('\0'), text.size()));
  return *this;
}

qzostream& qzostream::operator<<(const char* text) {
  if (text != nullptr) write(text, std::strlen(text));
  return *this;
}

qzostream& qzostream::operator<<(const signed char* text) {
  return *this << reinterpret_cast<const char*>(text);
}

qzostream& qzostream::operator<<(const unsigned char* text) {
  return *this << reinterpret_cast<const char*>(text);
}

qzostream& qzostream::operator<<(qzostream& (*manip)(qzostream&)) {
  if (manip) manip(*this);
  return *this;
}

qzostream& qzostream::operator<<(qzstream& (*manip)(qzstream&)) {
  if (manip) manip(*this);
  return *this;
}

// ---------------------------------------------------------------- manipulators

qzostream& qzendl(qzostream& os) {
  os << '\n';
  os.flush();
  return os;
}

qzostream& qzends(qzostream& os) { return os << '\0'; }

qzostream& qzflush(qzostream& os) {
  os.flush();
  return os;
}

}  // namespace QZPlatform
