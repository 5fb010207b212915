/*
 * Encodes and decodes the tags and lengths that stand before a record's payload, and reverses byte
 * order for numbers inside payloads. Decoding is written once, in the templates ReadLength and
 * ReadTag, over a source that hands out bytes; StreamSource and MemorySource plug in a stream or a
 * memory range, so both routes follow the same rules and give the same warnings. Tag names come
 * from one constant table, indexed by code, or searched by name through buckets built from it. No
 * state is kept between calls, so the caller must read tag, length and payload in that order.
 */
#include "chem/binary/record_framing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "system/error_handler.h"

namespace QZChem {
namespace {

using QZSystem::QZGlobalErrorHandler;

// The built-in names by code; codes 2-9 and 57-255 have none.
constexpr std::array<const char*, 57> kTagNames = {
    "",                        // 0: the name follows
    "QZBasePOD",               // 1
    "", "", "", "", "", "", "", "",  // 2-9
    "QZMolBase",               // 10
    "QZMCMolBase",
    "QZAtomPOD",
    "QZBondPOD",
    "QZConfPOD",
    "QZConfSDData",
    "QZMCMolCartConf",
    "QZMolAtomNames",
    "QZMolAtomTypes",
    "QZMolCT",
    "QZMolFloatCoord",         // 20
    "QZMolPartialCharge",
    "QZMolRadii",
    "QZMolResidue",
    "QZMolSDData",
    "QZMolTitle",
    "QZConfTitle",
    "MDLParity",
    "QZBondStereo",
    "QZMolComment",
    "QZConfEnergy",            // 30
    "QZBase",
    "QZMolDimension",
    "QZConfDimension",
    "zQZMCMolBase",
    "QZMolAtomIntType",
    "QZMolBondIntType",
    "QZMolRotor",
    "QZConfTorsion",
    "QZMCMolRotorCart",
    "QZMolEnergy",             // 40
    "QZStyleList",
    "QZStyleMap",
    "QZStyleAtomID",
    "QZStyleConfs",
    "QZStyleID",
    "QZMCMolCartConfHalfFloat",
    "QZMCMolCartConfDouble",
    "QZConfTorsionHalfFloat",
    "QZConfTorsionDouble",
    "QZConfTorsionCompressed",  // 50
    "QZConfTorsionHalfFloatCompressed",
    "QZConfTorsionDoubleCompressed",
    "QZContainer",
    "QZGroup",
    "zstdQZMCMolBase",
    "QZPrimarySubSearchScreen",  // 56
};

// The named codes by the length of their names, for the reverse lookup: most names
// that are not built in are told apart by their length or first byte.
constexpr std::size_t kLongestName = 32;
// The codes that share one name length, packed at the front: only the first count entries are
// codes, the rest are zero filler.
struct NamedCodes {
  std::array<std::uint8_t, 8> codes{};
  std::size_t count = 0;
};
// Built at compile time, so the array bounds are enforced there: a name longer than kLongestName,
// or a ninth name of one length, stops the build. Nameless codes are skipped, which leaves bucket
// 0 empty.
constexpr auto kCodesByLength = [] {
  std::array<NamedCodes, kLongestName + 1> buckets{};
  for (std::size_t code = 0; code < kTagNames.size(); ++code) {
    const std::string_view name = kTagNames[code];
    if (name.empty()) continue;
    NamedCodes& bucket = buckets[name.size()];
    bucket.codes[bucket.count++] = static_cast<std::uint8_t>(code);
  }
  return buckets;
}();

bool ReadByte(QZPlatform::qzistream& in, std::uint8_t& byte) { return in.read(&byte, 1) == 1; }

// Where the tag and length readers take their bytes from: a stream, or memory read in
// place.
class StreamSource {
 public:
  explicit StreamSource(QZPlatform::qzistream& in) : in_(in) {}
  bool Byte(std::uint8_t& byte) { return ReadByte(in_, byte); }
  bool Exhausted() const { return in_.eof(); }
  // The next n bytes, kept in storage.
  bool Take(std::size_t n, std::string_view& bytes, std::string& storage) {
    if (in_.read(storage, n) != n) return false;
    // The view points into storage, so it lasts only until storage changes.
    bytes = storage;
    return true;
  }

 private:
  QZPlatform::qzistream& in_;
};

class MemorySource {
 public:
  // Holds the caller's pointer by reference: taking bytes moves it, so after a parse, failed or
  // not, it stands where reading stopped.
  MemorySource(const char*& at, const char* end) : at_(at), end_(end) {}
  bool Byte(std::uint8_t& byte) {
    if (at_ == end_) return false;
    byte = static_cast<std::uint8_t>(*at_++);
    return true;
  }
  bool Exhausted() const { return at_ == end_; }
  // The next n bytes, where they stand.
  bool Take(std::size_t n, std::string_view& bytes, std::string&) {
    if (static_cast<std::size_t>(end_ - at_) < n) {
      // Too few bytes left: the rest counts as consumed and the view stays unset.
      at_ = end_;
      return false;
    }
    bytes = std::string_view(at_, n);
    at_ += n;
    return true;
  }

 private:
  const char*& at_;
  const char* end_;
};

template <class Source>
bool ReadLength(Source& in, std::uint64_t limit, std::uint64_t& value) {
  value = 0;
  // Each byte adds 7 bits above the earlier ones: 0x2C 0x82 gives 44, then 2 << 7 = 256, so 300.
  for (unsigned group = 0; group < 10; ++group) {
    std::uint8_t byte;
    if (!in.Byte(byte)) {
      QZGlobalErrorHandler.Warning("end of file reached in QZBReadDataLength(QZPlatform::qzistream &)");
      value = 0;
      return false;
    }
    // The tenth group has room for one bit of a 64-bit value.
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * group);
    // The high bit ends the code, and only then is the limit tested. A value above it leaves the
    // loop and shares the warning for ten bytes without a terminator.
    if ((byte & 0x80) != 0) {
      if (value <= limit) return true;
      break;
    }
  }
  QZGlobalErrorHandler.Warning("data size corrupt in QZBinary file");
  value = 0;
  return false;
}

template <class Source>
QZBTagRead ReadTag(Source& in, std::string_view& name, std::string& storage, std::uint8_t& code) {
  name = {};
  if (!in.Byte(code)) return QZBTagRead::Failed;
  if (code != 0) {
    // A code without a built-in name still counts as a tag that was read; its name is just empty.
    name = QZBTagNameFromCode(code);
    return in.Exhausted() ? QZBTagRead::Last : QZBTagRead::Read;
  }
  // Code 0 promises a name, so input that ends here is a failure and not a Last.
  if (in.Exhausted()) return QZBTagRead::Failed;
  std::uint64_t length;
  // The result can be ignored because a failed ReadLength sets length to 0, which the next test
  // rejects. Such a failure gives two warnings, the one from ReadLength and the one below.
  ReadLength(in, QZBMaxDataLength, length);
  if (length == 0 || length > QZBMaxTagNameLength) {
    QZGlobalErrorHandler.Warning("error occurred while reading tag in QZBinary file (len = %llu)",
                                 static_cast<unsigned long long>(length));
    return QZBTagRead::Failed;
  }
  // The length was bounded before this point, so a corrupt one cannot ask for a huge name.
  if (!in.Take(static_cast<std::size_t>(length), name, storage)) return QZBTagRead::Failed;
  // Names compare as C texts.
  name = name.substr(0, name.find('\0'));
  return in.Exhausted() ? QZBTagRead::Last : QZBTagRead::Read;
}

// Swapping waits until all n bytes have arrived; a short read returns before it.
bool ReadSwapped(QZPlatform::qzistream& in, void* destination, std::size_t n, bool swap, std::size_t width) {
  if (in.read(destination, n) != n) return false;
  if (swap) QZBSwapUnits(destination, n, width);
  return true;
}

}  // namespace

const char* QZBReturnToString(unsigned code) {
  // Indexed by the numeric code, so the texts must stay in the order of the QZBReturn enumerators.
  static constexpr const char* kTexts[] = {
      "Success",         "No Parent Class", "Check Failed", "Stream Failed",      "Incorrect Size",
      "Continue",        "Read Tag Failed", "Corrupt Header", "End of File",      "Read Length Failed",
      "Type Check Failed", "Incorrect Handler Type",
  };
  return code < std::size(kTexts) ? kTexts[code] : "Unknown QZBReturn Error";
}

const char* QZBTagNameFromCode(std::uint8_t code) { return code < kTagNames.size() ? kTagNames[code] : ""; }

std::uint8_t QZBTagCodeFromName(std::string_view name) {
  if (name.size() > kLongestName) return 0;
  // The size test above keeps this index in range. An empty name lands in bucket 0, which holds no
  // codes, so name[0] below is not evaluated for it. Within a bucket all names have equal length,
  // so the memcmp stays inside both.
  const NamedCodes& bucket = kCodesByLength[name.size()];
  for (std::size_t i = 0; i < bucket.count; ++i) {
    const char* builtin = kTagNames[bucket.codes[i]];
    if (builtin[0] == name[0] && std::memcmp(builtin, name.data(), name.size()) == 0) return bucket.codes[i];
  }
  return 0;
}

bool QZBIsBuiltinTagName(std::string_view name) { return QZBTagCodeFromName(name) != 0; }

QZBTagRead QZBReadTagEx(QZPlatform::qzistream& in, std::string& name, std::uint8_t& code) {
  StreamSource source(in);
  std::string_view view;
  const QZBTagRead result = ReadTag(source, view, name, code);
  // A long-form name was read straight into name, so the view already points there and resize only
  // cuts it at the NUL. A built-in name points into the table and must be copied; after a failure
  // the view is empty and name is cleared.
  if (view.data() != name.data()) name.assign(view);
  name.resize(view.size());
  return result;
}

bool QZBPeekTag(QZPlatform::qzistream& in, std::string& name) {
  name.clear();
  const int code = in.peek();
  if (code < 0) return false;
  // Code 0 and the nameless codes all give an empty name here, so the caller cannot tell them
  // apart by it.
  name = QZBTagNameFromCode(static_cast<std::uint8_t>(code));
  return true;
}

QZBTagRead QZBParseTag(const char*& at, const char* end, std::string_view& name, std::uint8_t& code) {
  MemorySource source(at, end);
  // MemorySource hands out views of the parsed bytes and leaves this string alone, so name stays
  // valid after the return for as long as those bytes do.
  std::string unused;
  return ReadTag(source, name, unused, code);
}

bool QZBParseDataLength(const char*& at, const char* end, std::uint64_t limit, std::uint64_t& value) {
  MemorySource source(at, end);
  return ReadLength(source, limit, value);
}

bool QZBReadTag(QZPlatform::qzistream& in, std::string& name, std::uint8_t& code) {
  // A record needs a length after its tag, so Last is turned into a failure here.
  return QZBReadTagEx(in, name, code) == QZBTagRead::Read;
}

bool QZBReadTag(QZPlatform::qzistream& in, std::string& name) {
  std::uint8_t code;
  return QZBReadTag(in, name, code);
}

QZBReturn QZBReadRecordHead(QZPlatform::qzistream& in, std::string& tag, std::uint8_t& code, std::uint64_t& length) {
  // A tag that ends the input gives 6 already, because QZBReadTag refuses it. Code 8 is left for
  // input that runs out in the length code or right after a rejected length.
  if (!QZBReadTag(in, tag, code) || (code == 0 && tag.empty())) return QZBReadTagFailed;
  if (!QZBReadDataLength(in, QZBMaxDataLength, length) || length == 0)
    return in.eof() ? QZBEndOfFile : QZBReadLengthFailed;
  return QZBSuccess;
}

bool QZBReadDataLength(QZPlatform::qzistream& in, std::uint64_t limit, std::uint64_t& value) {
  StreamSource source(in);
  return ReadLength(source, limit, value);
}

std::uint64_t QZBReadDataLength(QZPlatform::qzistream& in, std::uint64_t limit) {
  std::uint64_t value;
  // A stored length of 0 and a failure look the same to the caller; the overload with the out
  // parameter tells them apart.
  return QZBReadDataLength(in, limit, value) ? value : 0;
}

bool QZBWriteTag(QZPlatform::qzostream& out, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > QZBMaxTagNameLength) return false;
  // Built-in names shrink to one byte; the others take the long form through the overload below,
  // with code 0.
  if (const std::uint8_t code = QZBTagCodeFromName({name, length}); code != 0) return QZBWriteBytes(out, &code, 1);
  return QZBWriteTag(out, std::string_view(name, length), 0);
}

bool QZBWriteTag(QZPlatform::qzostream& out, std::string_view name, std::uint8_t code) {
  // Tested before the code, so an overlong name is refused even with a non-zero code that would
  // not write it.
  if (name.size() > QZBMaxTagNameLength) return false;
  if (code != 0 || name.empty()) return QZBWriteBytes(out, &code, 1);
  // The code, the name's length and a short name go out in one piece.
  std::uint8_t head[64] = {code};
  std::uint8_t length[10];
  const std::size_t n = QZBEncodeDataLength(name.size(), length);
  std::memcpy(head + 1, length, n);
  // With a one-byte length, names of up to 62 bytes fit: 1 + 1 + 62 = 64. A name of 63 bytes goes
  // out in two writes.
  if (1 + n + name.size() <= sizeof head) {
    std::memcpy(head + 1 + n, name.data(), name.size());
    return QZBWriteBytes(out, head, 1 + n + name.size());
  }
  return QZBWriteBytes(out, head, 1 + n) && QZBWriteBytes(out, name.data(), name.size());
}

// Groups of 7 bits, the last one marked by the high bit.
std::size_t QZBEncodeDataLength(std::uint64_t length, std::uint8_t (&code)[10]) {
  std::size_t size = 0;
  // For 300 the loop stores 300 & 0x7F = 0x2C and leaves 2, which ends the code as 0x82. A 64-bit
  // value needs at most nine passes here plus the last byte, which fills the ten bytes of code.
  for (; length > 0x7F; length >>= 7) code[size++] = static_cast<std::uint8_t>(length & 0x7F);
  code[size++] = static_cast<std::uint8_t>(length | 0x80);
  return size;
}

bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint32_t length) {
  return QZBWriteDataLength(out, static_cast<std::uint64_t>(length));
}

bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint64_t length) {
  std::uint8_t code[10];
  return QZBWriteBytes(out, code, QZBEncodeDataLength(length, code));
}

unsigned QZBLengthCodeSize(std::uint32_t length) {
  std::uint8_t code[10];
  // Encodes into a scratch array and keeps only the size, so the answer agrees with what the
  // writers produce: 1 for 127, 2 for 128.
  return static_cast<unsigned>(QZBEncodeDataLength(length, code));
}

bool QZBPayloadFits(std::uint64_t size, const char* tag) {
  if (size <= QZBMaxDataLength) return true;
  QZGlobalErrorHandler.Warning("QZB record \"%s\" too large: %llu bytes", tag, static_cast<unsigned long long>(size));
  return false;
}

bool QZBWritePayloadLength(QZPlatform::qzostream& out, std::uint64_t size, const char* tag) {
  // The size test comes first, so the cast to 32 bits cannot drop high bits.
  return QZBPayloadFits(size, tag) && QZBWriteDataLength(out, static_cast<std::uint32_t>(size));
}

bool QZBWriteBytes(QZPlatform::qzostream& out, const void* data, std::size_t n) {
  // Zero bytes succeed without touching the stream, whatever data points to.
  return n == 0 || out.write(data, n) == n;
}

void QZBSwapUnits(void* data, std::size_t n, std::size_t width) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  // With n = 10 and width 4 the units at 0 and 4 are reversed; bytes 8 and 9 are left, since 8 + 4
  // exceeds 10.
  for (std::size_t at = 0; at + width <= n; at += width) std::reverse(bytes + at, bytes + at + width);
}

bool QZBReadSwapped16(QZPlatform::qzistream& in, void* destination, std::size_t n, bool swap) {
  return ReadSwapped(in, destination, n, swap, 2);
}

bool QZBReadSwapped32(QZPlatform::qzistream& in, void* destination, std::size_t n, bool swap) {
  return ReadSwapped(in, destination, n, swap, 4);
}

bool QZBReadSwapped64(QZPlatform::qzistream& in, void* destination, std::size_t n, bool swap) {
  return ReadSwapped(in, destination, n, swap, 8);
}

}  // namespace QZChem
