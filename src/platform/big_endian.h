#pragma once

// Arrays of 1-, 2-, 4- or 8-byte elements in big-endian byte order on a
// stream (the processor is little-endian: each element's bytes are reversed).
//
// Another element size moves the bytes unchanged and writes the line
// "Error: undefined block size - N" to qzstderr.

#include <cstdint>

#include "platform/stream.h"

namespace QZPlatform {

// Reads count elements of size bytes into destination. The result is the
// byte count of the last element's read: size when everything arrived, less
// after a short read. Size 1 (and an undefined size, which reads count bytes)
// answers the bytes read.
uint64_t QZReadBigEndian(qzistream& in, void* destination, unsigned size, uint32_t count);

// Writes count elements of size bytes; the result is the bytes the stream
// accepted.
uint64_t QZWriteBigEndian(qzostream& out, const void* source, unsigned size, uint32_t count);

}  // namespace QZPlatform
