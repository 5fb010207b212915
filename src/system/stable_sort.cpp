#include "system/stable_sort.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "system/stack_array.h"

namespace QZSystem {
namespace {

using Compare = int (*)(const void*, const void*);

// Top-down merge sort that moves elements between the array and one scratch
// buffer of equal size. Sort answers whether the sorted run ended up in the
// scratch buffer rather than in the array. Recursion depth is log2(count).
template <class Move>
class MergeSorter {
 public:
  MergeSorter(std::size_t size, Compare compare) : size_(size), compare_(compare) {}

  bool Sort(unsigned char* array, unsigned char* scratch, std::size_t n) const {
    if (n <= 1) return false;
    if (n == 2) {
      if (compare_(array, array + size_) <= 0) return false;
      Move::One(scratch, array + size_, size_);
      Move::One(scratch + size_, array, size_);
      return true;
    }
    const std::size_t half = n / 2;
    const std::size_t offset = half * size_;
    const bool leftInScratch = Sort(array, scratch, half);
    const bool rightInScratch = Sort(array + offset, scratch + offset, n - half);
    // Merge into the buffer that does not hold the left run. The right run may
    // share that buffer's tail; the write position never passes its read position.
    unsigned char* left = leftInScratch ? scratch : array;
    unsigned char* right = rightInScratch ? scratch + offset : array + offset;
    unsigned char* out = leftInScratch ? array : scratch;
    Merge(left, half, right, n - half, out);
    return !leftInScratch;
  }

 private:
  void Merge(unsigned char* left, std::size_t nl, unsigned char* right, std::size_t nr, unsigned char* out) const {
    std::size_t i = 0, j = 0;
    while (i < nl && j < nr) {
      // Taking from the right only when strictly smaller keeps the sort stable.
      if (compare_(left + i * size_, right + j * size_) > 0) {
        Move::One(out + (i + j) * size_, right + j * size_, size_);
        ++j;
      } else {
        Move::One(out + (i + j) * size_, left + i * size_, size_);
        ++i;
      }
    }
    if (i < nl) Move::Many(out + (i + j) * size_, left + i * size_, nl - i, size_);
    // The rest of the right run may already stand where it belongs.
    if (j < nr && out + (i + j) * size_ != right + j * size_)
      Move::Many(out + (i + j) * size_, right + j * size_, nr - j, size_);
  }

  std::size_t size_;
  Compare compare_;
};

// Aligned 4-byte elements: each move is one 32-bit load and store (a fixed-size
// memcpy compiles to exactly that, without aliasing concerns).
struct MoveWords {
  static void One(unsigned char* to, const unsigned char* from, std::size_t) { std::memcpy(to, from, 4); }
  static void Many(unsigned char* to, const unsigned char* from, std::size_t n, std::size_t) {
    for (std::size_t k = 0; k < n; ++k) std::memcpy(to + 4 * k, from + 4 * k, 4);
  }
};

struct MoveBytes {
  static void One(unsigned char* to, const unsigned char* from, std::size_t size) { std::memcpy(to, from, size); }
  static void Many(unsigned char* to, const unsigned char* from, std::size_t n, std::size_t size) {
    std::memcpy(to, from, n * size);
  }
};

template <class Move>
void SortWith(unsigned char* array, std::size_t count, std::size_t size, Compare compare) {
  QZStackArray<unsigned char> scratch(count * size);
  if (MergeSorter<Move>(size, compare).Sort(array, scratch.data(), count))
    std::memcpy(array, scratch.data(), count * size);
}

}  // namespace

void QZStableSort(void* base, std::size_t count, std::size_t size, Compare compare) {
  if (count <= 1 || size == 0) return;
  if (count > SIZE_MAX / size) throw std::bad_alloc();
  auto* array = static_cast<unsigned char*>(base);
  if (size == 4 && reinterpret_cast<std::uintptr_t>(base) % alignof(std::uint32_t) == 0)
    SortWith<MoveWords>(array, count, size, compare);
  else
    SortWith<MoveBytes>(array, count, size, compare);
}

}  // namespace QZSystem
