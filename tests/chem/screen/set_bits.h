#pragma once
// The set bits of a bit vector (a screen, an element set), lowest first.

#include <cstdint>
#include <vector>

#include "system/bit_vector.h"

namespace QZChem::Testing {

inline std::vector<std::uint32_t> SetBits(const QZSystem::QZBitVector& bits) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t bit = bits.FirstBit(); bit != QZSystem::QZBitVector::kNoBit; bit = bits.NextBit(bit))
    out.push_back(bit);
  return out;
}

}  // namespace QZChem::Testing
