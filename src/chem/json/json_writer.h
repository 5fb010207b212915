#pragma once
// QZMolJSONWriter: the compact JSON text writer through which every JSON document of the
// toolkit is written (no blanks or line breaks).
//
// Forms: an int in decimal with "-" before negative values; an unsigned in decimal; a
// double as the shortest text that reads back to the same double, a whole number with a
// trailing ".0" (2.0, 0.0, -0.0) and large or small magnitudes with an exponent (1e30);
// NaN, Infinity and -Infinity as bare words. Strings (keys too) stand between quotation
// marks, with the quotation mark and the backslash escaped, the bytes 8, 9, 10, 12 and
// 13 as \b \t \n \f \r, other bytes below 0x20 as \u00XX (upper-case hex) and every
// other byte, UTF-8 included, copied.
//
// The caller keeps the calls balanced: a key before each member value, objects and
// arrays closed in order.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "system/base.h"

namespace QZChem {

class QZMCMolBase;
class QZMolBase;

// The key names a document uses for its own members, sorted in ascending byte order.
using QZJSONReservedKeys = std::span<const char* const>;

// Writer flag: "<" and ">" in written keys and string values become "&lt;" and "&gt;".
inline constexpr unsigned QZJSONFlagEscapeAngles = 0x800;

class QZMolJSONWriter {
 public:
  QZMolJSONWriter();
  ~QZMolJSONWriter();
  QZMolJSONWriter(const QZMolJSONWriter&) = delete;
  QZMolJSONWriter& operator=(const QZMolJSONWriter&) = delete;

  void StartObject();
  void EndObject();
  void StartArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view text);
  void Bool(bool value);
  void Int(std::int32_t value);
  void Uint(std::uint32_t value);
  void Double(double value);
  // The value rounded to five decimal places (QZRoundDecimal with scale 100000).
  void RoundedDouble(double value);
  // Inserts text that is exactly one JSON value, unchanged.
  void RawValue(std::string_view json);

  // The number of objects and arrays open.
  unsigned GetDepth() const noexcept { return depth_; }
  // The text written so far.
  std::string_view GetText() const;

  // Writes the object's generic data as members of the object the caller has opened
  // (and will close), in ascending tag id, with a "qzhint" member where the reader
  // needs type hints. Items under skipped tags are left out; a name on the reserved
  // list is written with one more leading "_". Of the flags only
  // QZJSONFlagEscapeAngles is read. Items that have no JSON form, or that would nest
  // deeper than a reader accepts, are left out with the warning "JSON: Can not write
  // object with key: %s, no handler for internal generic data type: %p".
  void WriteGenericData(const QZSystem::QZBase& object, QZJSONReservedKeys reserved, unsigned flags);

  // A whole molecule document {"type":"mol",...} (mol_json.h: the flags and the
  // layout), a multi-conformer molecule with all its conformers, a graph molecule with
  // its coordinates as the one conformer.
  void WriteMCMolDocument(const QZMCMolBase& mol, unsigned flags);
  void WriteGraphMolDocument(const QZMolBase& mol, unsigned flags);
  // The members of a molecule document after "type", into the object the caller has
  // opened; generic data only when allowed and asked for by the flags.
  void WriteMCMol(const QZMCMolBase& mol, unsigned flags, bool allowGenericData);
  void WriteGraphMol(const QZMolBase& mol, unsigned flags, bool allowGenericData);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  unsigned depth_ = 0;
};

}  // namespace QZChem
