#pragma once
// The framing of binary records: every record is a tag, a length and a payload of
// exactly that many bytes. Records stand back to back; the payload of a record that
// holds others is itself a run of records framed the same way.
//
// A tag is one code byte. A non-zero code stands for one of the built-in names (a code
// without a name reads as an empty name); the code 0 is followed by the name's length
// as a length code and the name's bytes (1 to 1023 of them). Writing by name uses the
// code whenever the name has one.
//
// Lengths are written in groups of 7 bits, least significant group first; every byte
// but the last has its high bit clear and the last has it set, so a length below 128
// is the single byte length | 0x80 and 0 is 0x80. A 32-bit length takes at most 5
// bytes, a 64-bit length at most 10.
//
// Readers report failures as warnings and leave the stream where the failure left it.
// Writers answer false when the stream took fewer bytes than they wrote.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace QZChem {

// The result of reading one record; 0 is the only success.
enum QZBReturn : unsigned {
  QZBSuccess = 0,
  QZBNoParentClass = 1,
  QZBCheckFailed = 2,
  QZBStreamFailed = 3,
  QZBIncorrectSize = 4,
  QZBContinue = 5,
  QZBReadTagFailed = 6,
  QZBCorruptHeader = 7,
  QZBEndOfFile = 8,
  QZBReadLengthFailed = 9,
  QZBTypeCheckFailed = 10,
  QZBIncorrectHandlerType = 11,
};

// "Success", "No Parent Class", ... "Incorrect Handler Type"; "Unknown QZBReturn Error"
// for any other code.
const char* QZBReturnToString(unsigned code);

// The longest tag name.
inline constexpr std::size_t QZBMaxTagNameLength = 1023;
// The largest length any record, name, array or count may have when read.
inline constexpr std::uint64_t QZBMaxDataLength = 0xFFFFFFFF;

// ---------------------------------------------------------------- tag names

// The built-in name of a code; "" for 0 and for the codes without one.
const char* QZBTagNameFromCode(std::uint8_t code);
// The code of a built-in name, or 0. Exact inverse of QZBTagNameFromCode.
std::uint8_t QZBTagCodeFromName(std::string_view name);
// True when the name has a built-in code.
bool QZBIsBuiltinTagName(std::string_view name);

// ---------------------------------------------------------------- reading

// How a tag read ended.
enum class QZBTagRead {
  Read,    // a tag, and more input follows
  Last,    // a whole tag, but the input ends right after it
  Failed,  // no tag could be read
};

// Reads a tag: its code, and its name (the built-in name of a non-zero code, else the
// long-form name cut at its first NUL byte). A long-form length of 0 or above 1023 is
// reported as "error occurred while reading tag in QZBinary file (len = %llu)".
QZBTagRead QZBReadTagEx(QZPlatform::qzistream& in, std::string& name, std::uint8_t& code);
// The same; a tag after which the input is exhausted counts as a failed read.
bool QZBReadTag(QZPlatform::qzistream& in, std::string& name, std::uint8_t& code);
bool QZBReadTag(QZPlatform::qzistream& in, std::string& name);

// Looks at the next record's tag without consuming anything: false at the end of the
// input; else the built-in name of its code, or an empty name for a long-form tag
// (which is not read).
bool QZBPeekTag(QZPlatform::qzistream& in, std::string& name);

// The same in memory: parse from at, which stops before end and moves past what was
// read. The name may point into the parsed bytes.
QZBTagRead QZBParseTag(const char*& at, const char* end, std::string_view& name, std::uint8_t& code);

// Reads the tag and the payload length of a record: 6 when no tag can be read (or the
// code 0 comes with an empty name), 8 when the length is missing at the end of the input
// or the payload is empty there, 9 for any other empty or unreadable length; else 0.
QZBReturn QZBReadRecordHead(QZPlatform::qzistream& in, std::string& tag, std::uint8_t& code, std::uint64_t& length);

// Reads a length code into value. A code cut by the end of the input ("end of file
// reached in QZBReadDataLength(QZPlatform::qzistream &)"), ten bytes without a
// terminator or a value above limit ("data size corrupt in QZBinary file") give false.
bool QZBReadDataLength(QZPlatform::qzistream& in, std::uint64_t limit, std::uint64_t& value);
// The same in memory, as QZBParseTag.
bool QZBParseDataLength(const char*& at, const char* end, std::uint64_t limit, std::uint64_t& value);
// The same, answering the length, or 0 for any failure.
std::uint64_t QZBReadDataLength(QZPlatform::qzistream& in, std::uint64_t limit = QZBMaxDataLength);

// ---------------------------------------------------------------- writing

// Writes a tag by name: the built-in code byte, or the byte 0, the name's length and its
// bytes. A name of 0 or more than 1023 bytes writes nothing and gives false.
bool QZBWriteTag(QZPlatform::qzostream& out, const char* name);
// Writes a tag exactly as it was read: the code byte, and for the code 0 the name's
// length and bytes (nothing more for an empty name). The name is not looked up. A name
// of 1024 bytes or more writes nothing and gives false.
bool QZBWriteTag(QZPlatform::qzostream& out, std::string_view name, std::uint8_t code);

// A record's payload length.
bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint32_t length);
// The length of a text or an array inside a payload.
bool QZBWriteDataLength(QZPlatform::qzostream& out, std::uint64_t length);
// Puts the length code of a value into code; answers its size in bytes.
std::size_t QZBEncodeDataLength(std::uint64_t length, std::uint8_t (&code)[10]);
// The number of bytes of the length code of a value, 1 to 5.
unsigned QZBLengthCodeSize(std::uint32_t length);

// True when a payload of size bytes fits in a 32-bit length; a larger one gets the
// warning "QZB record \"%s\" too large: %llu bytes" naming tag.
bool QZBPayloadFits(std::uint64_t size, const char* tag);
// Writes the length of a payload of size bytes; nothing, and false, when it does not fit.
bool QZBWritePayloadLength(QZPlatform::qzostream& out, std::uint64_t size, const char* tag);

// Writes n bytes; false when the stream took fewer.
bool QZBWriteBytes(QZPlatform::qzostream& out, const void* data, std::size_t n);

// ---------------------------------------------------------------- byte order

// The byte a writer puts before the floating-point fields of a payload; a reader that
// finds another value swaps their bytes.
constexpr std::uint8_t QZBNativeByteOrderMarker() { return 0x3F; }
// The byte a writer puts before the integer fields of a payload, tested the same way.
constexpr std::uint8_t QZBNativeByteOrderFlag() { return 1; }
constexpr bool QZBNeedsByteSwap(std::uint8_t marker) { return marker != QZBNativeByteOrderMarker(); }
constexpr bool QZBNeedsByteSwapFlag(std::uint8_t flag) { return flag != QZBNativeByteOrderFlag(); }

// Reverses the bytes of each whole unit of width 2, 4 or 8 in the first n bytes;
// bytes after the last whole unit stay as they are.
void QZBSwapUnits(void* data, std::size_t n, std::size_t width);

// Read exactly n bytes into destination, swapping each 2-, 4- or 8-byte unit when swap
// is set; false when the stream delivered fewer.
bool QZBReadSwapped16(QZPlatform::qzistream& in, void* destination, std::size_t n, bool swap);
bool QZBReadSwapped32(QZPlatform::qzistream& in, void* destination, std::size_t n, bool swap);
bool QZBReadSwapped64(QZPlatform::qzistream& in, void* destination, std::size_t n, bool swap);

}  // namespace QZChem
