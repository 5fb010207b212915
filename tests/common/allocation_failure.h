#pragma once
// Allocation failure on demand, for tests of what the toolkit does when memory runs out.
//
// Include this header in exactly one source file of a test program: it replaces the
// program's global allocation functions. The requests apply to the calling thread only
// and fire once. In a build with AddressSanitizer, which owns the allocation functions,
// nothing is replaced and Available() is false (tests skip themselves).

#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/sanitizer.h"

namespace QZTest::AllocationFailure {

namespace Detail {
// Allocations on this thread before one fails; -1 for none.
inline thread_local long before = -1;
// The first allocation of more bytes than this fails; 0 for none.
inline thread_local std::size_t above = 0;
// The largest allocation since Watch(), while watching.
inline thread_local bool watching = false;
inline thread_local std::size_t largest = 0;
}  // namespace Detail

#if defined(QZ_ADDRESS_SANITIZER)
constexpr bool Available() { return false; }
#else
constexpr bool Available() { return true; }
#endif

// The allocation after n more on this thread throws std::bad_alloc.
inline void FailAfter(long n) { Detail::before = n; }
// The first allocation of more than n bytes on this thread throws std::bad_alloc.
inline void FailAbove(std::size_t n) { Detail::above = n; }
// Whether a request has not fired yet.
inline bool Pending() { return Detail::before >= 0 || Detail::above != 0; }
// Ends a request that has not fired.
inline void Reset() {
  Detail::before = -1;
  Detail::above = 0;
}
// Notes the largest allocation from now on; Largest() answers it.
inline void Watch() {
  Detail::watching = true;
  Detail::largest = 0;
}
inline std::size_t Largest() {
  Detail::watching = false;
  return Detail::largest;
}
// The largest allocation since Watch(), watching on.
inline std::size_t LargestSoFar() { return Detail::largest; }

}  // namespace QZTest::AllocationFailure

#if !defined(QZ_ADDRESS_SANITIZER)
__attribute__((noinline)) void* operator new(std::size_t n) {
  namespace D = QZTest::AllocationFailure::Detail;
  if (D::watching && n > D::largest) D::largest = n;
  if (D::before == 0 || (D::above != 0 && n > D::above)) {
    QZTest::AllocationFailure::Reset();
    throw std::bad_alloc();
  }
  if (D::before > 0) --D::before;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) { return ::operator new(n); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
