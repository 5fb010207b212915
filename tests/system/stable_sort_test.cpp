/*
 * Sorts records with QZStableSort, which takes a raw pointer, a count, an element size and a
 * three-way comparison callback, and compares the result with std::stable_sort. Shuffled makes
 * input with many equal keys, and ExpectStable repeats the sort on an untouched copy and checks
 * both fields. The other tests cover odd addresses, ordered input and a byte count that overflows.
 */
#include "system/stable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace QZSystem {
namespace {

// Records compared on a key with few distinct values, carrying their input
// position so that stability shows.
struct Word {
  std::uint16_t key;
  std::uint16_t position;
};
// The two record types give element sizes of 4 and 12 bytes; the asserts keep padding or a new
// field from changing what is covered.
static_assert(sizeof(Word) == 4);

struct Wide {
  std::uint32_t key;
  std::uint32_t position;
  std::uint32_t filler;
};
static_assert(sizeof(Wide) == 12);

// Reads through memcpy: elements need not be aligned.
template <class Record>
int CompareKeys(const void* a, const void* b) {
  Record ra, rb;
  std::memcpy(&ra, a, sizeof ra);
  std::memcpy(&rb, b, sizeof rb);
  return ra.key < rb.key ? -1 : ra.key > rb.key ? 1 : 0;
}

// Keys run from 0 to 6, so from eight records on some key must repeat. The fixed seed makes a
// failure repeatable.
template <class Record>
std::vector<Record> Shuffled(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Record> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    records[i] = {};
    records[i].key = static_cast<decltype(Record::key)>(random() % 7);
    records[i].position = static_cast<decltype(Record::position)>(i);
  }
  return records;
}

// Takes the input by value because it sorts that copy as the reference. A swap of two equal keys
// leaves the keys right and shows only in position.
template <class Record>
void ExpectStable(const std::vector<Record>& sorted, std::vector<Record> input) {
  std::stable_sort(input.begin(), input.end(),
                   [](const Record& a, const Record& b) { return a.key < b.key; });
  ASSERT_EQ(sorted.size(), input.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    ASSERT_EQ(sorted[i].key, input[i].key) << i;
    ASSERT_EQ(sorted[i].position, input[i].position) << i;
  }
}

TEST(StableSortTest, KeepsEqualKeysInInputOrder) {
  for (std::size_t count : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 1023u, 1024u, 1025u, 5000u}) {
    SCOPED_TRACE(count);
    auto words = Shuffled<Word>(count, static_cast<unsigned>(count));
    auto sortedWords = words;
    QZStableSort(sortedWords.data(), sortedWords.size(), sizeof(Word), CompareKeys<Word>);
    ExpectStable(sortedWords, words);

    auto wide = Shuffled<Wide>(count, static_cast<unsigned>(count) + 1);
    auto sortedWide = wide;
    QZStableSort(sortedWide.data(), sortedWide.size(), sizeof(Wide), CompareKeys<Wide>);
    ExpectStable(sortedWide, wide);
  }
}

TEST(StableSortTest, SortsUnalignedFourByteElements) {
  const auto words = Shuffled<Word>(300, 9);
  // One spare byte in front lets the records start at offset 1, an odd address. They are copied
  // back into real Word objects before any field is read.
  std::vector<unsigned char> bytes(1 + words.size() * sizeof(Word));
  std::memcpy(bytes.data() + 1, words.data(), words.size() * sizeof(Word));
  QZStableSort(bytes.data() + 1, words.size(), sizeof(Word), CompareKeys<Word>);
  std::vector<Word> sorted(words.size());
  std::memcpy(sorted.data(), bytes.data() + 1, words.size() * sizeof(Word));
  ExpectStable(sorted, words);
}

TEST(StableSortTest, HandlesSortedAndReversedInput) {
  std::vector<int> values(2000);
  for (int i = 0; i < 2000; ++i) values[i] = 2000 - i;
  auto compare = [](const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
  };
  QZStableSort(values.data(), values.size(), sizeof(int), compare);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  // The first call got 2000 down to 1; this one gets the ascending result.
  QZStableSort(values.data(), values.size(), sizeof(int), compare);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(StableSortTest, OverflowingByteCountThrowsBeforeTouchingAnything) {
  int value = 5;
  // SIZE_MAX / 2 elements of 4 bytes wrap around to SIZE_MAX - 3. The single int behind the
  // pointer must not be read or written as an array.
  EXPECT_THROW(QZStableSort(&value, SIZE_MAX / 2, 4, CompareKeys<Word>), std::bad_alloc);
  EXPECT_EQ(value, 5);
}

}  // namespace
}  // namespace QZSystem
