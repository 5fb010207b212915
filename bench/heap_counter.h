#pragma once
// Heap counters for the benchmarks. Included in the one source file of a benchmark
// executable, this replaces the global operator new and delete, which then count the
// allocations and the heap in use (as the allocator sizes the blocks). Sanitizer builds
// keep their own allocator: there the counters stay 0.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace QZBench {

inline std::atomic<long long> g_allocations{0};
inline std::atomic<long long> g_liveBytes{0};

}  // namespace QZBench

#if !defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  QZBench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    QZBench::g_liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p != nullptr)
    QZBench::g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#endif
