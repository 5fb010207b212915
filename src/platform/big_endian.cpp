/*
 * Moves arrays between memory and a stream, reversing the bytes of 2-, 4- and 8-byte elements.
 * Reading reverses in place in the destination after one bulk read; writing goes through a scratch
 * buffer, so the source stays untouched. Single bytes skip the reversal.
 */
#include "platform/big_endian.h"

#include <algorithm>

#include "platform/file_stream.h"

namespace QZPlatform {

namespace {

// Elements are reversed through a scratch buffer of this size on the way out.
constexpr std::size_t ScratchSize = 4096;

bool reversible(unsigned size) { return size == 2 || size == 4 || size == 8; }

void reportSize(unsigned size) { qzstderr << "Error: undefined block size - " << size << qzendl; }

}  // namespace

uint64_t QZReadBigEndian(qzistream& in, void* destination, unsigned size, uint32_t count) {
  if (destination == nullptr || size == 0) return 0;
  auto* bytes = static_cast<unsigned char*>(destination);
  if (size == 1) return in.read(bytes, count);
  if (!reversible(size)) {
    const std::size_t got = in.read(bytes, count);
    reportSize(size);
    return got;
  }
  // Without this exit, total - size below would wrap around for an empty array.
  if (count == 0) return 0;
  const std::size_t total = std::size_t{size} * count;
  const std::size_t got = in.read(bytes, total);
  // Only elements that arrived whole are turned round.
  for (std::size_t at = 0; at + size <= got; at += size) std::reverse(bytes + at, bytes + at + size);
  // The offset where the last element begins. With size 4 and count 3 it is 8: 12 bytes read give
  // 4, 10 give 2, and 8 or fewer give 0.
  const std::size_t lastStart = total - size;
  return got > lastStart ? got - lastStart : 0;
}

uint64_t QZWriteBigEndian(qzostream& out, const void* source, unsigned size, uint32_t count) {
  if (source == nullptr || size == 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(source);
  const std::size_t total = std::size_t{size} * count;
  if (size == 1) return out.write(bytes, total);
  if (!reversible(size)) {
    const std::size_t written = out.write(bytes, total);
    reportSize(size);
    return written;
  }
  unsigned char scratch[ScratchSize];
  uint64_t written = 0;
  for (std::size_t at = 0; at < total;) {
    // Each chunk is a whole number of elements, so none is split between two passes.
    const std::size_t n = std::min(total - at, ScratchSize / size * size);
    for (std::size_t i = 0; i < n; i += size) std::reverse_copy(bytes + at + i, bytes + at + i + size, scratch + i);
    const std::size_t put = out.write(scratch, n);
    written += put;
    // A short write ends the loop, so later elements never follow a gap.
    if (put != n) break;
    at += n;
  }
  return written;
}

}  // namespace QZPlatform
