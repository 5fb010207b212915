#pragma once
// The permutation tables of the three screen types: entry k is the bit of the k-th
// feature a creator registers. The tables are made by scripts/make_screen_permutations.py
// (screen_permutations.cpp); a changed entry moves a feature's bit in every stored screen.

#include <cstdint>

namespace QZChem {

extern const std::int32_t QZMoleculeScreenBitPermutation[768];
extern const std::int32_t QZMDLScreenBitPermutation[896];
extern const std::int32_t QZSMARTSScreenBitPermutation[896];

}  // namespace QZChem
