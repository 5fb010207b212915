#pragma once
// The byte forms every data-flow value is made of, the writer that appends them to a
// buffer, the chunk builder that gathers one keyed chunk, and the reader that takes
// integers and byte strings apart again. All numbers are little-endian.
//
//   varint       0..127 is the byte itself; any other value, negative ones included, is a
//                header byte 0x80 | n and the n lowest bytes of the value in two's
//                complement, where n = bit width of |v| / 8 + 1, at most 8. So 128 is
//                82 80 00, -1 is 81 FF and the top bit of the last byte is the sign.
//                32-bit signed numbers are widened with their sign, unsigned ones (field
//                indexes, child keys, metadata ids) with zeros.
//   text, bytes  a varint length, then the bytes
//   raw bytes    the bytes alone
//   null marker  the byte 0x80, which no varint starts with (a header with n = 0)
//   double       the 8 bytes of the IEEE-754 binary64 value
//   chunk        the key as text, then the payload as bytes
//
// The reader never trusts a length from its input: a varint cut short by the end of the
// input reads as 0 and marks the error, and a byte string longer than what is left is
// refused before anything is copied.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QZDataFlow {

static_assert(std::endian::native == std::endian::little, "the byte forms are laid out for little-endian machines");

using QZBytes = std::vector<std::uint8_t>;

// The first byte of an absent value.
inline constexpr std::uint8_t QZNullMarker = 0x80;
// The longest byte string a reader accepts (2^43 bytes).
inline constexpr std::int64_t QZMaxByteStringLength = std::int64_t{1} << 43;

// Appends byte forms to a buffer it does not own; the buffer must outlive the writer.
class QZByteWriter {
 public:
  explicit QZByteWriter(QZBytes& buffer) : buffer_(buffer) {}

  void WriteVarint(std::int64_t value);
  void WriteVarint(std::int32_t value) { WriteVarint(std::int64_t{value}); }
  void WriteVarint(std::uint32_t value) { WriteVarint(std::int64_t{value}); }
  // The length, then the bytes.
  void WriteString(std::string_view text);
  void WriteBytes(std::span<const std::uint8_t> bytes);
  // The bytes without a length.
  void WriteRaw(std::span<const std::uint8_t> bytes);
  // The low byte of the value.
  void WriteByte(unsigned value) { buffer_.push_back(static_cast<std::uint8_t>(value)); }
  void WriteNullMarker() { buffer_.push_back(QZNullMarker); }
  void WriteDouble(double value);

 private:
  QZBytes& buffer_;
};

// Writes byte forms at a cursor into memory the caller has sized beforehand (with
// QZVarintSize and the lengths); it checks nothing.
class QZByteCursor {
 public:
  explicit QZByteCursor(std::uint8_t* at) : at_(at) {}

  inline void WriteVarint(std::int64_t value);
  void WriteVarint(std::int32_t value) { WriteVarint(std::int64_t{value}); }
  void WriteVarint(std::uint32_t value) { WriteVarint(std::int64_t{value}); }
  void WriteString(std::string_view text) {
    WriteVarint(static_cast<std::int64_t>(text.size()));
    WriteRaw(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void WriteBytes(std::span<const std::uint8_t> bytes) {
    WriteVarint(static_cast<std::int64_t>(bytes.size()));
    WriteRaw(bytes);
  }
  void WriteRaw(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  void WriteByte(unsigned value) { *at_++ = static_cast<std::uint8_t>(value); }
  void WriteNullMarker() { *at_++ = QZNullMarker; }

  std::uint8_t* Position() const { return at_; }

 private:
  std::uint8_t* at_;
};

// One chunk under construction: a key and the payload the writes append to. With an
// empty key it also serves as a scratch encoder for a single value.
struct QZChunkBuilder {
  void WriteVarint(std::int64_t value) { QZByteWriter(payload).WriteVarint(value); }
  void WriteString(std::string_view text) { QZByteWriter(payload).WriteString(text); }
  void WriteDouble(double value) { QZByteWriter(payload).WriteDouble(value); }

  std::string key;
  QZBytes payload;
};

// Appends the chunk (key, then payload, each with its length) to the parent buffer; a
// chunk with an empty payload is left out unless force is set.
void QZWriteChunk(const QZChunkBuilder& chunk, QZBytes& parent, bool force);
// The same bytes, appended to the output of a whole encoding.
void QZEmitChunk(const QZChunkBuilder& chunk, QZBytes& output, bool force);

// A cursor over bytes it does not own; they must outlive the reader.
class QZByteReader {
 public:
  explicit QZByteReader(std::span<const std::uint8_t> bytes)
      : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // A varint, or 0 when it cannot be read: a header byte of 0x80 or 0x89..0xFF (the
  // cursor stays just past it), or input that ends inside the number (the cursor stops
  // at the end). The checked form sets error in those cases and clears it otherwise.
  std::int64_t ReadVarint() {
    bool error;
    return ReadVarintChecked(error);
  }
  std::int64_t ReadVarintChecked(bool& error);
  // A byte string. A bad length varint, or a length that is negative, above
  // QZMaxByteStringLength or beyond the bytes left (the length is consumed), sets error
  // and gives no bytes.
  QZBytes ReadBytes(bool& error);
  // Takes the null marker when it is the next byte; false, taking nothing, otherwise.
  bool ReadNullMarker() {
    if (pos_ == end_ || *pos_ != QZNullMarker) return false;
    ++pos_;
    return true;
  }

  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - pos_); }
  bool AtEnd() const { return pos_ == end_; }

 private:
  const std::uint8_t* pos_;
  const std::uint8_t* end_;
};

// The number of bytes WriteVarint spends on the value.
inline std::size_t QZVarintSize(std::int64_t value);

// ---------------------------------------------------------------- inline definitions
// The varint forms are the bulk of every encoding, so their common paths are inline.

namespace detail {
// The bytes after the header of a value above 127 or below 0.
inline unsigned QZVarintTailSize(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
  // -2^63 has a 64-bit magnitude and still fits in eight bytes.
  return std::bit_width(magnitude) >= 64 ? 8 : static_cast<unsigned>(std::bit_width(magnitude)) / 8 + 1;
}
}  // namespace detail

inline std::size_t QZVarintSize(std::int64_t value) {
  return static_cast<std::uint64_t>(value) <= 127 ? 1 : 1 + detail::QZVarintTailSize(value);
}

namespace detail {
// Writes the varint at out, which has room for QZVarintSize(value) bytes; answers that size.
inline std::size_t QZEncodeVarint(std::uint8_t* out, std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  if (bits <= 127) {
    out[0] = static_cast<std::uint8_t>(bits);
    return 1;
  }
  const unsigned n = QZVarintTailSize(value);
  out[0] = static_cast<std::uint8_t>(0x80 | n);
  std::memcpy(out + 1, &bits, n);
  return 1 + n;
}
}  // namespace detail

inline void QZByteWriter::WriteVarint(std::int64_t value) {
  if (static_cast<std::uint64_t>(value) <= 127) {
    buffer_.push_back(static_cast<std::uint8_t>(value));
    return;
  }
  const std::size_t at = buffer_.size();
  buffer_.resize(at + QZVarintSize(value));
  detail::QZEncodeVarint(buffer_.data() + at, value);
}

inline void QZByteCursor::WriteVarint(std::int64_t value) { at_ += detail::QZEncodeVarint(at_, value); }

inline std::int64_t QZByteReader::ReadVarintChecked(bool& error) {
  error = false;
  if (pos_ == end_) {
    error = true;
    return 0;
  }
  const std::uint8_t header = *pos_++;
  if (header < 0x80) return header;
  const unsigned n = header & 0x7Fu;
  if (n - 1 >= 8) {  // 0, or 9 and above
    error = true;
    return 0;
  }
  const auto left = static_cast<std::size_t>(end_ - pos_);
  if (left < n) {
    pos_ = end_;
    error = true;
    return 0;
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, pos_, left >= 8 ? 8 : n);
  pos_ += n;
  // Drop what lies beyond the n bytes and spread the last byte's top bit upwards.
  const unsigned shift = 64 - 8 * n;
  return static_cast<std::int64_t>(bits << shift) >> shift;
}

}  // namespace QZDataFlow
