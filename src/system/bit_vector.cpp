/*
 * Manages a bit vector whose size alone decides which union member is live: the inline word up to
 * 32 bits, the heap pointer above that. Code that switches storage therefore finishes with the old
 * size before it writes the new one. Copy assignment builds on the copy constructor and move
 * assignment, and Resize clears the bits it cuts off, which lets counting, searching and comparing
 * work on whole words without masking the tail.
 */
#include "system/bit_vector.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "system/error_handler.h"

namespace QZSystem {

namespace {

bool RefuseSize() {
  QZGlobalErrorHandler.Warning("Max size for an QZBitVector is INT_MAX");
  return false;
}

}  // namespace

QZBitVector::QZBitVector(std::uint64_t size) : word_(0) {
  if (size > kMaxSize) {
    RefuseSize();
    // size_ is still 0 here, so the refused vector is a valid empty one on its inline word.
    return;
  }
  if (size > 32) words_ = new std::uint32_t[WordCount(size)]();
  size_ = size;
}

QZBitVector::QZBitVector(const QZBitVector& other) : word_(other.word_) {
  if (other.OnHeap()) {
    const std::size_t count = WordCount(other.size_);
    words_ = new std::uint32_t[count];
    std::memcpy(words_, other.words_, count * sizeof(std::uint32_t));
  }
  size_ = other.size_;
}

QZBitVector::QZBitVector(QZBitVector&& other) noexcept : word_(0) {
  if (other.OnHeap())
    words_ = other.words_;
  else
    word_ = other.word_;
  size_ = other.size_;
  // A size of 0 puts other back on its inline word, so its destructor does not delete the array
  // taken over here.
  other.word_ = 0;
  other.size_ = 0;
}

QZBitVector& QZBitVector::operator=(const QZBitVector& other) {
  if (this != &other) {
    // The copy is made first, so a failed allocation throws while this vector still holds its old
    // bits.
    QZBitVector copy(other);
    *this = std::move(copy);
  }
  return *this;
}

QZBitVector& QZBitVector::operator=(QZBitVector&& other) noexcept {
  if (this == &other) return *this;
  Release();
  if (other.OnHeap())
    words_ = other.words_;
  else
    word_ = other.word_;
  size_ = other.size_;
  other.word_ = 0;
  other.size_ = 0;
  return *this;
}

QZBitVector::~QZBitVector() { Release(); }

void QZBitVector::Release() noexcept {
  if (OnHeap()) delete[] words_;
  word_ = 0;
  size_ = 0;
}

bool QZBitVector::Resize(std::uint64_t size) {
  if (size > kMaxSize) return RefuseSize();
  const std::uint64_t old = size_;
  if (size <= 32) {
    if (old > 32) {
      // word_ shares its bytes with the pointer, so the pointer is saved before word_ is written.
      std::uint32_t* heap = words_;
      word_ = heap[0];
      delete[] heap;
    }
  } else {
    const std::size_t want = WordCount(size);
    if (old <= 32) {
      std::uint32_t* heap = new std::uint32_t[want]();
      heap[0] = word_;
      words_ = heap;
    } else if (const std::size_t have = WordCount(old); have != want) {
      std::uint32_t* heap = new std::uint32_t[want]();
      std::memcpy(heap, words_, std::min(have, want) * sizeof(std::uint32_t));
      delete[] words_;
      words_ = heap;
    }
  }
  size_ = size;
  if (size < old) {
    // Clear what lies at or beyond the new size, so it reads 0 when the vector grows.
    std::uint32_t* words = Words();
    const std::size_t storage = StorageWords();
    std::size_t first = static_cast<std::size_t>(size / 32);
    // Shrinking from 100 to 40 bits keeps two words and masks word 1 with 0xff, leaving bits 32 to
    // 39. At a multiple of 32 there is no partial word to mask, and words[first] may lie past the
    // storage.
    if (size % 32 != 0) words[first++] &= (1u << (size % 32)) - 1u;
    std::fill(words + std::min(first, storage), words + storage, 0u);
  }
  return true;
}

bool QZBitVector::SetBitOn(std::uint64_t bit) noexcept {
  if (bit >= size_) return false;
  Words()[bit / 32] |= 1u << (bit % 32);
  return true;
}

bool QZBitVector::SetBitOff(std::uint64_t bit) noexcept {
  if (bit >= size_) return false;
  Words()[bit / 32] &= ~(1u << (bit % 32));
  return true;
}

void QZBitVector::ClearBits() noexcept {
  std::uint32_t* words = Words();
  std::fill(words, words + StorageWords(), 0u);
}

std::uint32_t QZBitVector::CountBits() const noexcept {
  const std::uint32_t* words = Words();
  std::uint32_t count = 0;
  for (std::size_t i = 0, n = StorageWords(); i < n; ++i) count += std::popcount(words[i]);
  return count;
}

std::uint32_t QZBitVector::FirstBit() const noexcept {
  const std::uint32_t* words = Words();
  for (std::size_t i = 0, n = StorageWords(); i < n; ++i)
    if (words[i] != 0) return static_cast<std::uint32_t>(i * 32 + std::countr_zero(words[i]));
  return kNoBit;
}

std::uint32_t QZBitVector::NextBit(std::uint32_t bit) const noexcept {
  if (bit >= size_) return kNoBit;
  const std::uint64_t from = std::uint64_t{bit} + 1;
  if (from >= size_) return kNoBit;
  const std::uint32_t* words = Words();
  std::size_t i = static_cast<std::size_t>(from / 32);
  // Drops the bits below from in its word: after bit 34, from is 35, so word 1 loses its lowest
  // three bits.
  std::uint32_t word = words[i] & (~0u << (from % 32));
  for (const std::size_t n = StorageWords();;) {
    if (word != 0) return static_cast<std::uint32_t>(i * 32 + std::countr_zero(word));
    if (++i == n) return kNoBit;
    word = words[i];
  }
}

bool QZBitVector::operator==(const QZBitVector& other) const noexcept {
  if (size_ != other.size_) return false;
  if (!OnHeap()) return word_ == other.word_;
  // Comparing whole words is exact only because unused tail bits are 0 in both vectors.
  return std::memcmp(words_, other.words_, WordCount(size_) * sizeof(std::uint32_t)) == 0;
}

}  // namespace QZSystem
