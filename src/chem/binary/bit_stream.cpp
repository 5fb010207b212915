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
  value = 0;
  unsigned delivered = 0;
  while (delivered < n) {
    const unsigned wanted = n - delivered;
    if (unread_ >= wanted) {
      unread_ -= wanted;
      value = (value << wanted) | (current_ >> unread_);
      current_ = static_cast<std::uint8_t>(current_ & ((1u << unread_) - 1));
      return n;
    }
    value = (value << unread_) | current_;
    delivered += unread_;
    std::uint8_t byte;
    if (in_.read(&byte, 1) != 1) {
      current_ = 0;
      unread_ = 0;
      return delivered;
    }
    current_ = byte;
    unread_ = 8;
  }
  return n;
}

}  // namespace QZChem
