#pragma once
// A pool of small cells for objects made and released in great numbers, such as the
// generic-data items of atoms and bonds and the pooled classes of mem_pool.h. A cell may
// be released on any thread, before or after the thread that took it ends: each thread
// keeps a free list per size, and hands cells to (and takes them from) lists shared
// under a lock in batches. The memory of the pool is kept for reuse until the process
// ends.

#include <cstddef>
#include <new>

namespace QZSystem {

// The largest object the pool serves (that of the largest pooled class of mem_pool.h);
// larger ones come from the heap.
inline constexpr std::size_t QZSharedPoolMaxBytes = 72;

// A cell of at least `bytes` bytes, 16-byte aligned when `bytes` is a multiple of 16
// (as every object that needs that alignment is), else 8-byte aligned.
void* QZSharedPoolAllocate(std::size_t bytes);
// Takes back p, which QZSharedPoolAllocate returned for the same size; null is ignored.
void QZSharedPoolRelease(void* p, std::size_t bytes) noexcept;

// Base that gives a class hierarchy new and delete from the shared pool. The sized
// delete receives the size of the dynamic type (through a virtual destructor), so every
// derived class lands in its own size. Classes aligned beyond 16 bytes use the heap.
class QZSharedPoolAllocated {
 public:
  static void* operator new(std::size_t bytes) { return QZSharedPoolAllocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { QZSharedPoolRelease(p, bytes); }
  static void* operator new(std::size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
  static void operator delete(void* p, std::align_val_t align) noexcept { ::operator delete(p, align); }
};

// A standard allocator from the shared pool, for the small buffers of containers that
// mostly hold a few elements.
template <class T>
class QZSharedPoolAllocator {
 public:
  using value_type = T;

  QZSharedPoolAllocator() noexcept = default;
  template <class U>
  QZSharedPoolAllocator(const QZSharedPoolAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= 8, "pool cells are 8-byte aligned");
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(QZSharedPoolAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { QZSharedPoolRelease(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const QZSharedPoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace QZSystem
