/*
 * Packs values of arbitrary bit width into bytes, highest bit first, and reads them back. Both
 * directions carry the bits of an unfinished byte from call to call, so the widths read must
 * follow those written, and Flush must end the writing for the last bits to reach the stream.
 */
#include "chem/binary/bit_stream.h"

#include "system/error_handler.h"

namespace QZChem {

namespace {

bool PutByte(QZPlatform::qzostream& out, std::uint8_t byte) { return out.write(&byte, 1) == 1; }

}  // namespace

bool QZBitOStream::WriteBits(std::uint64_t value, unsigned n) {
  if (n > QZBitStreamMaxBits) {
    QZSystem::QZGlobalErrorHandler.Warning("Unable to write more than %d bits at once to QZBitOStream::WriteBits",
                                           static_cast<int>(QZBitStreamMaxBits));
    return false;
  }
  if (n == 0) return true;
  // value must have no bits set above its low n, or they would alter bits still pending.
  accumulator_ = (accumulator_ << n) | value;
  pending_ += n;
  while (pending_ >= 8) {
    pending_ -= 8;
    if (!PutByte(out_, static_cast<std::uint8_t>(accumulator_ >> pending_))) return false;
  }
  return true;
}

bool QZBitOStream::Flush() {
  if (pending_ == 0) return true;
  // Left-aligns the rest and pads with zeros: pending 101 becomes 10100000.
  const auto byte = static_cast<std::uint8_t>(accumulator_ << (8 - pending_));
  accumulator_ = 0;
  pending_ = 0;
  return PutByte(out_, byte);
}

unsigned QZBitIStream::ReadBits(std::uint64_t& value, unsigned n) {
  if (n > QZBitStreamMaxBits) {
    QZSystem::QZGlobalErrorHandler.Warning("Unable to read more than %d bits at once from QZBitIStream::ReadBits",
                                           static_cast<int>(QZBitStreamMaxBits));
    return 0;
  }
  if (unread_ >= n) {
    unread_ -= n;
    value = n == 0 ? 0 : current_ >> unread_;
    current_ = static_cast<std::uint8_t>(current_ & ((1u << unread_) - 1));
    return n;
  }
  // The bytes still needed, in one read: at most 8, as the held bits and the new ones
  // then fill 64 bits at most.
  const unsigned wanted = (n - unread_ + 7) / 8;
  unsigned char bytes[8];
  const std::size_t got = in_.read(bytes, wanted);
  std::uint64_t bits = current_;
  for (std::size_t i = 0; i < got; ++i) bits = (bits << 8) | bytes[i];
  // On a short read the bits obtained are still handed over, right-aligned, and the count returned
  // is below n.
  if (got < wanted) {
    value = bits;
    const unsigned delivered = unread_ + 8 * static_cast<unsigned>(got);
    current_ = 0;
    unread_ = 0;
    return delivered;
  }
  // With 3 bits held and n = 10, one byte is read and 3 + 8 - 10 = 1 bit stays for the next call.
  unread_ = unread_ + 8 * wanted - n;
  value = bits >> unread_;
  current_ = static_cast<std::uint8_t>(bits & ((1u << unread_) - 1));
  return n;
}

}  // namespace QZChem
