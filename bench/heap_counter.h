#pragma once
// Heap counters for the benchmarks. Included in the one source file of a benchmark
// executable, this replaces the global operator new and delete, which then count the
// allocations and the heap in use (as the allocator sizes the blocks). Sanitizer builds
// keep their own allocator: there the counters stay 0.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/sanitizer.h"

namespace QZBench {

inline std::atomic<long long> g_allocations{0};
inline std::atomic<long long> g_liveBytes{0};
// The most heap in use at once since the last ResetPeakBytes.
inline std::atomic<long long> g_peakBytes{0};

inline void ResetPeakBytes() { g_peakBytes.store(g_liveBytes.load(std::memory_order_relaxed)); }

// The heap kept per object by the objects make(i) gives for i below count, all alive at
// once. They are made on a new thread, whose pool caches start empty, so pooled cells
// are counted by the blocks they take.
template <class Make>
double HeapBytesPerObject(std::size_t count, Make make) {
  double perObject = 0;
  std::thread worker([&] {
    std::vector<decltype(make(std::size_t{0}))> kept;
    kept.reserve(count);
    const long long before = g_liveBytes.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) kept.push_back(make(i));
    const long long after = g_liveBytes.load(std::memory_order_relaxed);
    perObject = count == 0 ? 0.0 : static_cast<double>(after - before) / static_cast<double>(count);
  });
  worker.join();
  return perObject;
}

}  // namespace QZBench

#if !defined(QZ_ADDRESS_SANITIZER)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  QZBench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    const long long size = static_cast<long long>(malloc_usable_size(p));
    const long long live = QZBench::g_liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    long long peak = QZBench::g_peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !QZBench::g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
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
