/*
 * Builds binary test input in memory by chained calls that append to one growing string. CDXDoc
 * writes a header on construction, then frames objects and properties through a little-endian
 * ByteWriter. Nothing is checked or patched afterwards, so callers must order the calls and pair
 * each Begin with an End themselves.
 */
#pragma once
// Binary documents built byte by byte for the CDX and SKC tests.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace QZChem::Testing {

// Appends little-endian (or big-endian) integers and raw bytes.
class ByteWriter {
 public:
  explicit ByteWriter(bool little = true) : little_(little) {}
  ByteWriter& U8(unsigned v) {
    bytes_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  ByteWriter& U16(unsigned v) {
    return little_ ? U8(v).U8(v >> 8) : U8(v >> 8).U8(v);
  }
  ByteWriter& U32(std::uint32_t v) {
    // Halves are ordered here and bytes in U16: 0x01020304 gives 04 03 02 01 when little, 01 02 03
    // 04 otherwise.
    return little_ ? U16(v & 0xFFFF).U16(v >> 16) : U16(v >> 16).U16(v & 0xFFFF);
  }
  ByteWriter& F32(float f) {
    std::uint32_t v;
    static_assert(sizeof v == sizeof f);
    __builtin_memcpy(&v, &f, 4);
    return U32(v);
  }
  ByteWriter& Raw(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  bool little_;
  std::string bytes_;
};

// A CDX document: header, then objects and properties.
class CDXDoc {
 public:
  explicit CDXDoc(const char* version = "0100") {
    // With a four-character version the header takes 4 + 4 + 4 + 16 = 28 bytes.
    w_.Raw("VjCD").Raw(version).U8(4).U8(3).U8(2).U8(1);
    for (int i = 0; i < 16; ++i) w_.U8(0);
  }
  CDXDoc& Begin(unsigned tag, std::uint32_t id) {
    w_.U16(tag).U32(id);
    return *this;
  }
  CDXDoc& End() {
    w_.U16(0);
    return *this;
  }
  CDXDoc& Prop(unsigned tag, const std::string& value) {
    // The length field keeps only 16 bits, so a value must not exceed 65535 bytes.
    w_.U16(tag).U16(static_cast<unsigned>(value.size())).Raw(value);
    return *this;
  }
  CDXDoc& Prop16(unsigned tag, unsigned value) { return Prop(tag, ByteWriter().U16(value).Bytes()); }
  CDXDoc& Prop32(unsigned tag, std::uint32_t value) { return Prop(tag, ByteWriter().U32(value).Bytes()); }
  CDXDoc& Prop8(unsigned tag, unsigned value) { return Prop(tag, ByteWriter().U8(value).Bytes()); }
  CDXDoc& Raw(const std::string& bytes) {
    w_.Raw(bytes);
    return *this;
  }
  // A node at (x, y) points with optional element.
  CDXDoc& Node(std::uint32_t id, int x, int y, unsigned element = 6) {
    // y goes before x, both unscaled; negative values wrap to two's complement.
    Begin(0x8004, id).Prop(0x0200, ByteWriter().U32(static_cast<std::uint32_t>(y)).U32(static_cast<std::uint32_t>(x)).Bytes());
    if (element != 6) Prop16(0x0402, element);
    return End();
  }
  CDXDoc& Bond(std::uint32_t id, std::uint32_t begin, std::uint32_t end, unsigned order = 1, int display = -1) {
    Begin(0x8005, id).Prop32(0x0604, begin).Prop32(0x0605, end);
    if (order != 1) Prop16(0x0600, order);
    // Display 0 is written; only a negative value leaves the property out.
    if (display >= 0) Prop16(0x0601, static_cast<unsigned>(display));
    return End();
  }
  const std::string& Bytes() const { return w_.Bytes(); }

 private:
  ByteWriter w_;
};

}  // namespace QZChem::Testing
