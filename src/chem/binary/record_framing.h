#pragma once
// The framing of binary records: every record is a tag, a length and a payload of
// exactly that many bytes.
//
// Lengths are written in groups of 7 bits, least significant group first; every byte
// but the last has its high bit clear and the last has it set, so a length below 128
// is the single byte length | 0x80 and 0 is 0x80. A 32-bit length takes at most 5
// bytes, a 64-bit length at most 10.

#include <cstdint>

#include "platform/stream.h"

namespace QZChem {

// Writes a record tag by name: the byte 0, the name's length as a length code, then
// the name's bytes. A name of 0 or more than 1023 bytes writes nothing and gives false.
bool QZBWriteTag(QZPlatform::qzostream& out, const char* name);

// A record's payload length.
bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint32_t length);
// The length of a text inside a payload.
bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint64_t length);

// The byte a writer puts before the floating-point fields of a payload; a reader that
// finds another value swaps their bytes.
constexpr std::uint8_t QZBNativeByteOrderMarker() { return 0x3F; }
// The byte a writer puts before the integer fields of a payload, tested the same way.
constexpr std::uint8_t QZBNativeByteOrderFlag() { return 1; }

}  // namespace QZChem
