#include "platform/gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/diagnostic.h"
#include "platform/file_stream.h"

namespace QZPlatform {

namespace {

// Compressed bytes move in chunks of this size. A reader decodes into its
// whole window: zlib inflates smaller steps a fifth slower.
constexpr std::size_t ChunkSize = 16384;

// ID1 ID2, CM deflate, no flags, no time, no extra flags, OS 11.
constexpr unsigned char MemberHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 11};

constexpr unsigned FlagHeaderCrc = 0x02;
constexpr unsigned FlagExtra = 0x04;
constexpr unsigned FlagName = 0x08;
constexpr unsigned FlagComment = 0x10;
constexpr unsigned FlagsReserved = 0xE0;

// Raw deflate: no zlib header or checksum, the gzip framing is ours.
constexpr int RawWindowBits = -MAX_WBITS;

// The line of a zlib failure, with zlib's own text when it has one.
std::string zlibLine(const char* what, const z_stream& zs) {
  std::string line(what);
  if (zs.msg != nullptr) line.append(": ").append(zs.msg);
  return line;
}

// One diagnostic line (platform/diagnostic.h).
void report(const char* what, const z_stream& zs) { QZDiagnostic(zlibLine(what, zs)); }

uint32_t littleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void putLittleEndian32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t emptyCrc() { return static_cast<uint32_t>(crc32(0L, Z_NULL, 0)); }

// No byte delivered is known bad.
constexpr int64_t Whole = std::numeric_limits<int64_t>::max();

}  // namespace

// One per gzip stream. The reader's unread compressed bytes are
// [zs.next_in, zs.next_in + zs.avail_in) inside `compressed`; the writer's
// pending output is [compressed, zs.next_out).
struct QZGzState {
  z_stream zs{};
  // Reader: Z_OK while decoding, Z_STREAM_END once the data ended normally,
  // Z_DATA_ERROR (or zlib's error) once it ended on damage.
  int lastResult = Z_OK;
  bool inputEnded = false;   // reader: the source delivers nothing more
  bool started = false;      // the zlib stream is initialised
  bool compressing = false;  // and it is a deflate stream
  bool headerDone = false;   // reader: start-up has run; writer: header placed
  bool passThrough = false;  // reader: the input is not gzip
  bool failed = false;
  bool reportDamage = true;   // reader: damage is a diagnostic line
  uint32_t crc = 0;           // of the current member's uncompressed bytes
  uint32_t memberLength = 0;  // reader: of the current member, mod 2^32
  int64_t decoded = 0;        // reader: bytes delivered since start-up
  int64_t memberStart = 0;    // reader: the offset of the current member's first byte
  int64_t damagedFrom = Whole;
  std::string failure;        // reader: the line that says why the data ended early
  unsigned char compressed[ChunkSize];

  QZGzState() = default;
  QZGzState(const QZGzState&) = delete;
  QZGzState& operator=(const QZGzState&) = delete;
  // The streams end zlib themselves; this is for a finish cut short by an
  // exception from the target.
  ~QZGzState() {
    if (started) compressing ? deflateEnd(&zs) : inflateEnd(&zs);
  }

  // ---- reader input

  // Tops the compressed buffer up from the source so that at least `want`
  // (at most ChunkSize) unread bytes are there; false when fewer remain.
  bool available(qzistream& source, std::size_t want) {
    if (zs.avail_in >= want) return true;
    if (inputEnded) return false;
    if (zs.avail_in > 0 && zs.next_in != compressed) std::memmove(compressed, zs.next_in, zs.avail_in);
    zs.next_in = compressed;
    const std::size_t room = ChunkSize - zs.avail_in;
    // A short read means the source has ended: ask it no more.
    const std::size_t got = source.read(compressed + zs.avail_in, room);
    if (got < room) inputEnded = true;
    zs.avail_in += static_cast<uInt>(got);
    return zs.avail_in >= want;
  }

  void consume(std::size_t n) {
    zs.next_in += n;
    zs.avail_in -= static_cast<uInt>(n);
  }

  bool read(qzistream& source, unsigned char* destination, std::size_t n) {
    if (!available(source, n)) return false;
    std::memcpy(destination, zs.next_in, n);
    consume(n);
    return true;
  }

  bool skip(qzistream& source, std::size_t n) {
    while (n > 0) {
      if (!available(source, 1)) return false;
      const std::size_t k = std::min<std::size_t>(n, zs.avail_in);
      consume(k);
      n -= k;
    }
    return true;
  }

  bool skipPastNul(qzistream& source) {
    for (;;) {
      if (!available(source, 1)) return false;
      const void* nul = std::memchr(zs.next_in, 0, zs.avail_in);
      if (nul != nullptr) {
        consume(static_cast<const unsigned char*>(nul) - zs.next_in + 1);
        return true;
      }
      consume(zs.avail_in);
    }
  }

  bool atMagic(qzistream& source) {
    return available(source, 2) && zs.next_in[0] == 0x1F && zs.next_in[1] == 0x8B;
  }

  // Ends the data on damage: the reason is a diagnostic line
  // (platform/diagnostic.h) unless the caller reports it. The bytes delivered from
  // `from` on are suspect (Whole: none is). Always false.
  bool damage(const std::string& reason, int64_t from) {
    if (reportDamage) QZDiagnostic(reason);
    failure = reason;
    damagedFrom = from;
    lastResult = Z_DATA_ERROR;
    failed = true;
    return false;
  }

  // Damage inside the current member's deflate data or check: its bytes are suspect.
  bool damageMember(const std::string& reason) { return damage(reason, memberStart); }
  // Damage that spares every byte delivered: a broken header, a cut-off trailer after
  // complete deflate data, bytes after the last member.
  bool damageFraming(const char* reason) { return damage(reason, Whole); }

  // ---- reader framing

  // Reads one member header from its first byte on.
  bool readMemberHeader(qzistream& source) {
    unsigned char fixed[10];
    if (!read(source, fixed, sizeof fixed)) return damageFraming("qzigzstream truncation error");
    const unsigned flags = fixed[3];
    if (fixed[2] != Z_DEFLATED || (flags & FlagsReserved) != 0) return damageFraming("qzigzstream header error");
    bool whole = true;
    if (flags & FlagExtra) {
      unsigned char length[2];
      whole = read(source, length, 2) && skip(source, length[0] | length[1] << 8);
    }
    if (whole && (flags & FlagName)) whole = skipPastNul(source);
    if (whole && (flags & FlagComment)) whole = skipPastNul(source);
    if (whole && (flags & FlagHeaderCrc)) whole = skip(source, 2);
    if (!whole) return damageFraming("qzigzstream truncation error");
    crc = emptyCrc();
    memberLength = 0;
    memberStart = decoded;
    return true;
  }

  // After the deflate data of a member: its trailer, then zero padding, the
  // end, or the next member.
  void endMember(qzistream& source) {
    unsigned char trailer[8];
    if (!read(source, trailer, sizeof trailer)) {
      // The input ends inside the trailer: the deflate data is complete, and the CRC
      // still checks it when its four bytes are there.
      if (zs.avail_in >= 4 && littleEndian32(zs.next_in) != crc)
        damageMember("qzigzstream crc error");
      else
        damageFraming("qzigzstream truncation error");
      return;
    }
    if (littleEndian32(trailer) != crc) {
      damageMember("qzigzstream crc error");
      return;
    }
    if (littleEndian32(trailer + 4) != memberLength) {
      damageMember("qzigzstream length error");
      return;
    }
    for (;;) {
      if (!available(source, 1)) {
        lastResult = Z_STREAM_END;
        return;
      }
      const auto* first = zs.next_in;
      const auto* last = zs.next_in + zs.avail_in;
      const auto* p = std::find_if(first, last, [](unsigned char c) { return c != 0; });
      consume(p - first);
      if (p != last) break;
    }
    if (!atMagic(source)) {
      damageFraming("qzigzstream trailing data error");
      return;
    }
    if (!readMemberHeader(source)) return;
    if (inflateReset(&zs) != Z_OK) {
      damageMember(zlibLine("qzigzstream fill error", zs));
      lastResult = Z_STREAM_ERROR;
    }
  }

  // Start-up: examines the start of the input. False when nothing can be
  // delivered yet (no input, or no decompressor); the next refill tries again.
  bool startReading(qzistream* source) {
    zs.next_in = compressed;
    zs.avail_in = 0;
    crc = emptyCrc();
    memberLength = 0;
    decoded = memberStart = 0;
    damagedFrom = Whole;
    failure.clear();
    lastResult = Z_OK;
    inputEnded = passThrough = failed = started = headerDone = false;
    if (source == nullptr || source->eof() || !available(*source, 1)) return false;
    if (inflateInit2(&zs, RawWindowBits) != Z_OK) {
      report("qzigzstream init error", zs);
      return false;
    }
    started = headerDone = true;
    if (!atMagic(*source))
      passThrough = true;
    else
      readMemberHeader(*source);
    return true;
  }

  // Decodes up to n bytes into out: the count (possibly 0 while the input
  // goes on), or -1 once the data has ended, normally or on damage.
  long fill(qzistream& source, char* out, std::size_t n) {
    if (lastResult != Z_OK) return -1;
    if (passThrough) {
      if (!available(source, 1)) {
        lastResult = Z_STREAM_END;
        return -1;
      }
      const std::size_t k = std::min<std::size_t>(n, zs.avail_in);
      std::memcpy(out, zs.next_in, k);
      consume(k);
      decoded += static_cast<int64_t>(k);
      return static_cast<long>(k);
    }
    if (zs.avail_in == 0) available(source, 1);
    const uInt inputBefore = zs.avail_in;
    zs.next_out = reinterpret_cast<Bytef*>(out);
    zs.avail_out = static_cast<uInt>(n);
    const int result = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = n - zs.avail_out;
    crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(produced)));
    memberLength += static_cast<uint32_t>(produced);
    decoded += static_cast<int64_t>(produced);
    if (result == Z_STREAM_END) {
      endMember(source);
      return static_cast<long>(produced);
    }
    const bool progress = produced > 0 || zs.avail_in != inputBefore;
    if ((result == Z_OK || result == Z_BUF_ERROR) && progress) return static_cast<long>(produced);
    if ((result == Z_OK || result == Z_BUF_ERROR) && inputEnded) {
      // What was decoded is right as far as it goes; the last byte delivered may end
      // in the middle of something.
      damage("qzigzstream truncation error", std::max(memberStart, decoded - 1));
      return -1;
    }
    damageMember(zlibLine("qzigzstream fill error", zs));
    lastResult = result == Z_OK ? Z_BUF_ERROR : result;
    return -1;
  }

  // ---- writer

  // Places the header; false when the compressor cannot start.
  bool startWriting() {
    headerDone = true;
    zs.next_in = Z_NULL;
    zs.avail_in = 0;
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      report("qzogzstream init error", zs);
      return false;
    }
    started = compressing = true;
    std::memcpy(compressed, MemberHeader, sizeof MemberHeader);
    zs.next_out = compressed + sizeof MemberHeader;
    zs.avail_out = static_cast<uInt>(ChunkSize - sizeof MemberHeader);
    crc = emptyCrc();
    return true;
  }

  bool writeCompressed(qzostream& target) {
    const std::size_t n = ChunkSize - zs.avail_out;
    if (n > 0 && target.write(compressed, n) != n) return false;
    zs.next_out = compressed;
    zs.avail_out = static_cast<uInt>(ChunkSize);
    return true;
  }

  bool deflateBytes(qzostream& target, const char* data, std::size_t n) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(n);
    while (zs.avail_in > 0) {
      if (zs.avail_out == 0 && !writeCompressed(target)) return false;
      if (deflate(&zs, Z_NO_FLUSH) != Z_OK) {
        report("qzogzstream flush error", zs);
        return false;
      }
    }
    crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n)));
    return true;
  }

  // The end of the deflate data and the trailer.
  bool finishMember(qzostream& target) {
    zs.next_in = Z_NULL;
    zs.avail_in = 0;
    for (;;) {
      if (zs.avail_out == 0 && !writeCompressed(target)) return false;
      const int result = deflate(&zs, Z_FINISH);
      if (result == Z_STREAM_END) break;
      if (result != Z_OK) {
        report("qzogzstream flush error", zs);
        return false;
      }
    }
    if (!writeCompressed(target)) return false;
    unsigned char trailer[8];
    putLittleEndian32(trailer, crc);
    putLittleEndian32(trailer + 4, static_cast<uint32_t>(zs.total_in));
    return target.write(trailer, sizeof trailer) == sizeof trailer;
  }
};

// ---------------------------------------------------------------- qzigzstream

qzigzstream::qzigzstream(qzistream* src, bool own)
    : qziwrapperstream(src, own), gzState(std::make_unique<QZGzState>()) {}

qzigzstream::~qzigzstream() { closefilter(); }

bool qzigzstream::failed() const { return gzState && gzState->failed; }

int64_t qzigzstream::damagedFrom() const { return gzState ? gzState->damagedFrom : Whole; }

const std::string& qzigzstream::failure() const {
  static const std::string none;
  return gzState ? gzState->failure : none;
}

void qzigzstream::reportDamage(bool on) {
  if (gzState) gzState->reportDamage = on;
}

void qzigzstream::closefilter() {
  if (!gzState) return;
  QZGzState& gz = *gzState;
  if (gz.started && inflateEnd(&gz.zs) != Z_OK) report("qzigzstream clear error", gz.zs);
  gz.started = gz.headerDone = false;
}

bool qzigzstream::refill() {
  position += static_cast<int64_t>(windowLength());
  cur = start = end = buffer;
  atEnd = true;
  if (source == nullptr || !gzState) return false;
  QZGzState& gz = *gzState;
  if (!gz.headerDone && !gz.startReading(source)) return false;
  buffer.make();
  cur = start = end = buffer;
  for (;;) {
    const long got = gz.fill(*source, buffer, WindowSize);
    if (got < 0) return false;
    if (got > 0) {
      end = buffer + got;
      atEnd = false;
      return true;
    }
  }
}

// Back to the first byte: the source to its offset 0 and a fresh decoder.
bool qzigzstream::restart() {
  if (!source->seek(0)) return false;
  closefilter();
  position = 0;
  cur = start = end = buffer;
  atEnd = false;
  return true;
}

bool qzigzstream::rawseek(int64_t offset) {
  if (source == nullptr || !gzState || offset < 0) return false;
  if (offset < position && !restart()) return false;
  for (;;) {
    if (offset - position < static_cast<int64_t>(windowLength())) {
      cur = start + (offset - position);
      atEnd = false;
      return true;
    }
    cur = end;
    if (!refill()) return false;
  }
}

int64_t qzigzstream::rawsize() {
  // Finding the length consumes the input, so coming back needs a source
  // that can go back to its start; one of unknown size (a pipe) cannot.
  if (source == nullptr || !gzState || source->size() <= 0) return 0;
  const int64_t here = tell();
  cur = end;
  while (refill()) cur = end;
  const int64_t total = position;
  if (here < total) rawseek(here);
  cachedSize = total;
  sizeKnown = true;
  return total;
}

// ---------------------------------------------------------------- qzogzstream

qzogzstream::qzogzstream(qzostream* tgt, bool own)
    : qzowrapperstream(tgt, own), gzState(std::make_unique<QZGzState>()) {}

qzogzstream::~qzogzstream() {
  forceFlush = true;
  try {
    Detach();
  } catch (const QZIOError& e) {
    qzstderr << "Caught QZIOError during qzogzstream destruction: " << e.what() << qzendl;
    // The wrapper's own destructor must not pass the window on unfiltered.
    fail();
  }
}

bool qzogzstream::failed() const { return gzState && gzState->failed; }

bool qzogzstream::rawseek(int64_t) { return false; }

int64_t qzogzstream::rawsize() { return tell(); }

void qzogzstream::fail() {
  gzState->failed = true;
  cur = end;
  atEnd = true;
}

bool qzogzstream::flush() {
  if (target == nullptr || !gzState) return false;
  QZGzState& gz = *gzState;
  if (!gz.headerDone && !gz.startWriting()) {
    fail();
    return false;
  }
  if (!gz.started || gz.failed) return false;
  // Partial windows wait for the finish: every deflate call on a short
  // input would cost compression for nothing.
  if (cur != end && !forceFlush) return true;
  return compressWindow();
}

bool qzogzstream::compressWindow() {
  const auto count = static_cast<std::size_t>(cur - buffer);
  if (count == 0) return true;
  position += static_cast<int64_t>(count);
  if (!gzState->deflateBytes(*target, buffer, count)) {
    fail();
    return false;
  }
  cur = buffer;
  return true;
}

void qzogzstream::closefilter() {
  if (target == nullptr || !gzState) return;
  QZGzState& gz = *gzState;
  if (gz.headerDone && !gz.started) return;  // finished already, or never started
  forceFlush = true;
  if (flush() && !gz.finishMember(*target)) fail();
  forceFlush = false;
  if (gz.started) {
    // After a failure zlib reports the data it dropped; that is no news.
    if (deflateEnd(&gz.zs) != Z_OK && !gz.failed) report("qzogzstream clear error", gz.zs);
    gz.started = false;
  }
}

}  // namespace QZPlatform
