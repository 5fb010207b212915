#pragma once
// The one table of the molecule formats: per code its name, extensions, whether it
// reads and writes, its default flavors and the format bits its flavors accept.

#include <cstdint>

namespace QZChem {

// Which format-specific flavor bits (mask 0x3FFF) a format accepts.
struct QZFormatBitsRule {
  enum Kind : std::uint8_t {
    None,         // no flavor at all
    Any,          // every value
    SubsetOf,     // any combination of the bits of mask
    Exactly,      // only the value mask
    AnyWithOneOf  // any value with at least one bit of mask set
  };
  Kind kind;
  std::uint32_t mask;

  bool Accepts(std::uint32_t bits) const {
    switch (kind) {
      case Any:
        return true;
      case SubsetOf:
        return (bits & ~mask) == 0;
      case Exactly:
        return bits == mask;
      case AnyWithOneOf:
        return (bits & mask) != 0;
      case None:
        break;
    }
    return false;
  }
};

struct QZFormatRecord {
  const char* name;
  const char* extensions[3];  // lower case, unused ones null
  bool readable;
  bool writable;
  std::uint32_t defaultIFlavor;  // 0x4000 where the format cannot be read
  std::uint32_t defaultOFlavor;  // 0 where it cannot be written
  QZFormatBitsRule input;
  QZFormatBitsRule output;
  // Output flavors of this format take no aromaticity model: their generic part is 0 or
  // 0x4000 and bits 20-31 are clear.
  bool plainOutputGeneric;
};

// The record of a code below QZFormat::MAXFORMAT, else null.
const QZFormatRecord* QZFindFormatRecord(unsigned format);

}  // namespace QZChem
