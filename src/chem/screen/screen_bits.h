#pragma once
// The operations through which screen bits are set: a list of bits, the first N of a
// list, a bit when a count reaches a threshold, a bit on a flag, and a bit when a sum
// over a histogram reaches a threshold.
//
// Setting a bit at or beyond the screen's size first grows the screen to the bit plus
// one (the bits already set stay). Screens are normally sized to their type's bit count
// first, so this happens only for screens without a type. A negative bit (a feature
// without a bit carries -1) is ignored: it changes neither the size nor any bit.
//
// Counts and thresholds are unsigned. None of these take a lock; screens belong to the
// calling thread.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace QZChem {

class QZSubSearchScreen;

// Every listed bit, in list order.
void QZScreenSetBits(QZSubSearchScreen& screen, const std::vector<std::int32_t>& bits);
// The first n listed bits (all of them when n is beyond the list's length).
void QZScreenSetFirstBits(QZSubSearchScreen& screen, const std::vector<std::int32_t>& bits, std::uint32_t n);
// The bit when count >= threshold (a threshold of 0 always sets it).
void QZScreenSetBitIfAtLeast(QZSubSearchScreen& screen, std::int32_t bit, std::uint32_t count,
                             std::uint32_t threshold);
// The bit when the flag is set.
void QZScreenSetBitIf(QZSubSearchScreen& screen, std::int32_t bit, bool flag);
// The bit when the values of the entries whose key is at least minKey (keys compared
// unsigned) add up to at least threshold; for histograms such as ring size -> rings.
// Every bit below the screen's size except the listed ones (for inputs whose counts
// cannot be trusted and that must pass every query).
void QZScreenSetAllBitsExcept(QZSubSearchScreen& screen, std::span<const std::int32_t> except);
void QZScreenSetBitIfSumAtLeast(QZSubSearchScreen& screen, std::int32_t bit,
                                const std::map<std::int32_t, std::int32_t>& histogram, std::int32_t minKey,
                                std::uint32_t threshold);

}  // namespace QZChem
