#pragma once
// QZBitVector: the growable bit vector behind screens, element sets of query
// expressions, style field sets and feature switches.
//
// Storage: up to 32 bits live in one word inside the object, which then owns no heap
// memory; more bits live in a heap array of exactly (size + 31) / 32 words. Bit i is
// bit i % 32 of word i / 32, which on this little-endian machine is bit i % 8 of
// storage byte i / 8 (the layout the binary format writes).
//
// Invariant: every storage bit at or beyond the size is 0. Counting and comparing read
// whole words, and growing exposes those bits as zeros, so every operation keeps it.
//
// Sizes come from files: a size above kMaxSize (INT_MAX) is refused with the warning
// "Max size for an QZBitVector is INT_MAX" and a false result, never by ending the
// process.

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/type_id.h"

namespace QZSystem {

class QZBitVector {
 public:
  static constexpr std::uint64_t kMaxSize = 2147483647;  // INT_MAX
  // FirstBit and NextBit when there is no (further) set bit.
  static constexpr std::uint32_t kNoBit = 0xffffffffu;

  // size bits, all 0. A size above kMaxSize is refused (warning) and gives an empty
  // vector.
  explicit QZBitVector(std::uint64_t size = 0);
  QZBitVector(const QZBitVector& other);
  QZBitVector(QZBitVector&& other) noexcept;
  QZBitVector& operator=(const QZBitVector& other);
  QZBitVector& operator=(QZBitVector&& other) noexcept;
  virtual ~QZBitVector();

  // Sets the number of bits. Bits below both sizes keep their values; bits exposed by
  // growing are 0; bits cut by shrinking are cleared, so they read 0 when the vector
  // grows again. A size above kMaxSize is refused: warning, false, nothing changes.
  bool Resize(std::uint64_t size);
  std::uint64_t GetSize() const noexcept { return size_; }

  // A bit at or beyond the size reads as clear and cannot be set (false).
  bool IsBitOn(std::uint64_t bit) const noexcept {
    return bit < size_ && (Words()[bit / 32] >> (bit % 32) & 1u) != 0;
  }
  bool SetBitOn(std::uint64_t bit) noexcept;
  bool SetBitOff(std::uint64_t bit) noexcept;
  // Clears every bit; the size stays.
  void ClearBits() noexcept;

  // The number of set bits.
  std::uint32_t CountBits() const noexcept;
  // The lowest set bit; kNoBit when none is set.
  std::uint32_t FirstBit() const noexcept;
  // The lowest set bit above bit; kNoBit when there is none or bit is not below the size.
  std::uint32_t NextBit(std::uint32_t bit) const noexcept;
  // Equal sizes and equal bits.
  bool operator==(const QZBitVector& other) const noexcept;

  // Text form: one hexadecimal digit per four bits, bits 0 to 3 first ("0123456789ABCDEF",
  // bit 4k worth 1), a last digit for a group that is not full, and an end letter naming
  // the padding bits of that digit: J none, I three, H two, G one. An empty vector is "J".
  void ToHex(std::string& out) const;
  // Reads the text form back. The end letters K to N (padding 1, 2, 3, 0) and a text
  // without end letter hold bits 0 to 3 in their last digit instead of their first, so a
  // plain hexadecimal number such as "0000F87E" reads as written. Characters that are not
  // hexadecimal digits are skipped. An empty (or null) text leaves the vector unchanged
  // and answers true; a text with more padding than bits clears the vector and answers
  // false.
  bool FromHex(const char* text);
  bool FromHex(const std::string& text);

  // The storage words, (size + 31) / 32 of them (the inline word for up to 32 bits, so
  // there is always at least one word to point at). Writers must keep the invariant.
  const std::uint32_t* GetWords() const noexcept { return Words(); }
  std::uint32_t* GetWords() noexcept { return Words(); }
  std::size_t GetNumWords() const noexcept { return WordCount(size_); }

 private:
  static constexpr std::size_t WordCount(std::uint64_t size) noexcept {
    return static_cast<std::size_t>((size + 31) / 32);
  }
  bool OnHeap() const noexcept { return size_ > 32; }
  const std::uint32_t* Words() const noexcept { return OnHeap() ? words_ : &word_; }
  std::uint32_t* Words() noexcept { return OnHeap() ? words_ : &word_; }
  // Words of storage, the inline word counting as one.
  std::size_t StorageWords() const noexcept { return OnHeap() ? WordCount(size_) : 1; }
  void Release() noexcept;

  union {
    std::uint32_t word_;
    std::uint32_t* words_;
  };
  std::uint64_t size_ = 0;
};

}  // namespace QZSystem

QZ_TYPE_NAME(QZSystem::QZBitVector, "class QZSystem::QZBitVector");
