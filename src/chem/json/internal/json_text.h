#pragma once
// The RapidJSON text writer behind every JSON text this folder writes: compact output
// into a growing UTF-8 buffer (256 bytes at first), NaN and the infinities as bare words.

#include <cstddef>
#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace QZChem {

using QZJSONTextBuffer = rapidjson::StringBuffer;

class QZJSONTextWriter
    : public rapidjson::Writer<QZJSONTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                               rapidjson::kWriteNanAndInfFlag> {
  using Base = rapidjson::Writer<QZJSONTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                                 rapidjson::kWriteNanAndInfFlag>;

 public:
  explicit QZJSONTextWriter(QZJSONTextBuffer& buffer) : Base(buffer) {}

  // Strings and keys without a byte to escape (most of them) are copied whole; the
  // others take the escaping path. The output is the same either way.
  bool String(const char* text, rapidjson::SizeType length, bool copy = false) {
    if (NeedsEscape(text, length)) return Base::String(text, length, copy);
    Prefix(rapidjson::kStringType);
    char* out = os_->Push(length + 2);
    out[0] = '"';
    if (length != 0) std::memcpy(out + 1, text, length);
    out[length + 1] = '"';
    return EndValue(true);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy = false) { return String(text, length, copy); }

 private:
  static bool NeedsEscape(const char* text, std::size_t length) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      any |= static_cast<unsigned char>(c < 0x20) | static_cast<unsigned char>(c == '"') |
             static_cast<unsigned char>(c == '\\');
    }
    return any != 0;
  }
};

}  // namespace QZChem
