#pragma once
// Bit fields over byte streams, for Huffman-coded payloads.
//
// A field of n bits is written and read most significant bit first, and each byte is
// filled and emptied from bit 7 down: the 3-bit value 5 followed by the 2-bit value 1 is
// the bit string 10101, which a flush turns into the byte 0xA8. Fields are not aligned
// to bytes; only a flush ends a byte early. One call moves at most 57 bits, so that with
// up to 7 pending bits the 64-bit accumulator never overflows.
//
// Neither class owns its stream, and neither allocates.

#include <cstdint>

#include "platform/stream.h"

namespace QZChem {

// The widest field one call moves.
inline constexpr unsigned QZBitStreamMaxBits = 57;

class QZBitOStream {
 public:
  explicit QZBitOStream(QZPlatform::qzostream& out) noexcept : out_(out) {}
  QZBitOStream(const QZBitOStream&) = delete;
  QZBitOStream& operator=(const QZBitOStream&) = delete;

  // Appends the low n bits of value, which must have no bit set above bit n - 1. Above
  // 57 bits: the warning "Unable to write more than %d bits at once to
  // QZBitOStream::WriteBits" and false, with nothing changed. False too when the stream
  // refuses a whole byte (that byte is lost).
  bool WriteBits(std::uint64_t value, unsigned n);
  // Emits the pending bits as one last byte, left-aligned and padded with zeros; true
  // with nothing to do when no bit is pending. False when the stream refuses the byte.
  bool Flush();
  // Bits written but not yet emitted, 0 to 7.
  unsigned Pending() const noexcept { return pending_; }

 private:
  QZPlatform::qzostream& out_;
  std::uint64_t accumulator_ = 0;
  unsigned pending_ = 0;
};

class QZBitIStream {
 public:
  explicit QZBitIStream(QZPlatform::qzistream& in) noexcept : in_(in) {}
  QZBitIStream(const QZBitIStream&) = delete;
  QZBitIStream& operator=(const QZBitIStream&) = delete;

  // Reads the next n bits into the low bits of value (cleared first) and answers how
  // many were delivered: n, or fewer when the input ends (the delivered bits then stand
  // right-aligned and the reader is empty). A byte is fetched only when more bits are
  // needed. Above 57 bits: the warning "Unable to read more than %d bits at once from
  // QZBitIStream::ReadBits", 0, and value untouched.
  unsigned ReadBits(std::uint64_t& value, unsigned n);
  // Bits of the byte fetched last that are not yet delivered, 0 to 8.
  unsigned Unread() const noexcept { return unread_; }
  // Drops the undelivered bits of that byte: the next read starts at the next byte.
  void SkipToByte() noexcept {
    current_ = 0;
    unread_ = 0;
  }

 private:
  QZPlatform::qzistream& in_;
  std::uint8_t current_ = 0;
  unsigned unread_ = 0;
};

}  // namespace QZChem
