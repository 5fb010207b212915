#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace QZSystem {

// Bytes a scratch array may take from the stack, its 16-byte header included.
std::uint64_t QZGetStackAllocLimit() noexcept;

// A scoped scratch array of count uninitialised elements. Up to the stack limit
// (4080 bytes of elements) it lives inside this object, which callers keep on the
// stack; beyond that it comes from the heap and goes back when the scope ends. A
// 16-byte header before the elements records where they live (0xCCCC stack,
// 0xDDDD heap). Elements are 16-byte aligned. std::bad_alloc when the size
// overflows or the heap refuses.
template <class T>
class QZStackArray {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "scratch arrays hold plain data: elements are neither constructed nor destroyed");
  static_assert(alignof(T) <= 16, "scratch array elements are 16-byte aligned");

 public:
  explicit QZStackArray(std::size_t count) : count_(count) {
    if (count > (std::numeric_limits<std::size_t>::max() - kHeaderBytes) / sizeof(T)) throw std::bad_alloc();
    const std::size_t need = count * sizeof(T) + kHeaderBytes;
    unsigned char* block;
    std::uint32_t mark;
    if (need > QZGetStackAllocLimit() || need > sizeof local_) {
      block = static_cast<unsigned char*>(::operator new(need));
      mark = kHeapMark;
    } else {
      block = local_;
      mark = kStackMark;
    }
    std::memcpy(block, &mark, sizeof mark);
    data_ = reinterpret_cast<T*>(block + kHeaderBytes);
  }
  QZStackArray(const QZStackArray&) = delete;
  QZStackArray& operator=(const QZStackArray&) = delete;
  ~QZStackArray() {
    unsigned char* block = reinterpret_cast<unsigned char*>(data_) - kHeaderBytes;
    std::uint32_t mark;
    std::memcpy(&mark, block, sizeof mark);
    if (mark == kHeapMark) ::operator delete(block);
  }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return count_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }

 private:
  static constexpr std::size_t kHeaderBytes = 16;
  static constexpr std::uint32_t kStackMark = 0xCCCC;
  static constexpr std::uint32_t kHeapMark = 0xDDDD;
  static constexpr std::size_t kLocalBytes = 4096;

  alignas(16) unsigned char local_[kLocalBytes];
  T* data_;
  std::size_t count_;
};

}  // namespace QZSystem
