#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace QZSystem {

// Which small-object caches serve pooled classes. Bits: 1 guarded by a mutex,
// 2 one cache per thread, 4 bounded, 8 unbounded, 16 plain heap, 32 guarded by a
// spin lock. Accepted: 4, 5, 6, 8, 9, 10, 16, 36 and 40.
//
// Fixed at 10. Modes 6 and 10 both serve each thread from free lists of its own over
// process-wide lists (shared_pool.h), so a pooled object may be released on any thread,
// before or after the thread that allocated it ends: its cell goes back to a pool that is
// still alive.
inline constexpr std::uint32_t QZMemPoolMode = 10;

// A cache of fixed-size cells, N bytes each, 8-byte aligned.
class QZVirtualCache {
 public:
  virtual void* Allocate() = 0;
  // Takes back p, which Allocate of a cache of the same size returned.
  virtual void Release(void* p) = 0;
  virtual ~QZVirtualCache() = default;
};

constexpr bool QZIsPoolSize(std::size_t n) {
  return n == 8 || n == 16 || n == 24 || n == 32 || n == 40 || n == 72;
}

// The pooled size that holds an object of the given size; 0 when none does.
constexpr std::size_t QZPoolSizeClass(std::size_t bytes) {
  return bytes <= 8 ? 8 : bytes <= 16 ? 16 : bytes <= 24 ? 24 : bytes <= 32 ? 32 : bytes <= 40 ? 40
       : bytes <= 72 ? 72 : 0;
}

// The cache that serves N-byte objects under mode, the same on every thread (modes 4
// and 8 take no lock: one thread only); null (after an Error report) for a refused mode.
template <std::size_t N>
  requires(QZIsPoolSize(N))
QZVirtualCache* QZGetPoolCache(std::uint32_t mode);

template <std::size_t N>
  requires(QZIsPoolSize(N))
QZVirtualCache* QZGetPoolCache() {
  return QZGetPoolCache<N>(QZMemPoolMode);
}

// One cell from, and back to, the current cache of size N (the heap when there is none).
template <std::size_t N>
  requires(QZIsPoolSize(N))
void* QZPoolAlloc();
template <std::size_t N>
  requires(QZIsPoolSize(N))
void QZPoolFree(void* p) noexcept;

// Dispatch on a run-time size: pooled sizes through their cache, larger ones
// through the heap. Allocation and release must see the same size.
inline void* QZPoolAllocate(std::size_t bytes) {
  switch (QZPoolSizeClass(bytes)) {
    case 8: return QZPoolAlloc<8>();
    case 16: return QZPoolAlloc<16>();
    case 24: return QZPoolAlloc<24>();
    case 32: return QZPoolAlloc<32>();
    case 40: return QZPoolAlloc<40>();
    case 72: return QZPoolAlloc<72>();
    default: return ::operator new(bytes);
  }
}

inline void QZPoolRelease(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  switch (QZPoolSizeClass(bytes)) {
    case 8: QZPoolFree<8>(p); break;
    case 16: QZPoolFree<16>(p); break;
    case 24: QZPoolFree<24>(p); break;
    case 32: QZPoolFree<32>(p); break;
    case 40: QZPoolFree<40>(p); break;
    case 72: QZPoolFree<72>(p); break;
    default: ::operator delete(p); break;
  }
}

// Base that gives Derived class-level new and delete from the pool of its size
// class. The sized delete receives the size of the object's dynamic type, so
// classes derived further (and deleted through a virtual destructor) land in
// their own size class.
template <class Derived>
class QZPoolAllocated {
 public:
  static void* operator new(std::size_t bytes) {
    static_assert(QZPoolSizeClass(sizeof(Derived)) != 0, "too large for the small-object pools");
    static_assert(alignof(Derived) <= 8, "pool cells are 8-byte aligned");
    return QZPoolAllocate(bytes);
  }
  static void operator delete(void* p, std::size_t bytes) noexcept { QZPoolRelease(p, bytes); }
};

}  // namespace QZSystem
