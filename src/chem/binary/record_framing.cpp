#include "chem/binary/record_framing.h"

#include <cstring>

namespace QZChem {
namespace {

constexpr std::size_t kMaxTagNameLength = 1023;

}  // namespace

bool QZBWriteTag(QZPlatform::qzostream& out, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > kMaxTagNameLength) return false;
  const std::uint8_t longForm = 0;
  out.write(&longForm, 1);
  QZBWriteDataLength(out, static_cast<std::uint32_t>(length));
  out.write(name, length);
  return true;
}

bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint32_t length) {
  return QZBWriteDataLength(out, static_cast<std::uint64_t>(length));
}

bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint64_t length) {
  std::uint8_t code[10];
  std::size_t size = 0;
  for (; length > 0x7F; length >>= 7) code[size++] = static_cast<std::uint8_t>(length & 0x7F);
  code[size++] = static_cast<std::uint8_t>(length | 0x80);
  out.write(code, size);
  return true;
}

}  // namespace QZChem
