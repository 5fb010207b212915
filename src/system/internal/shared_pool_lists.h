#pragma once
// The calling thread's free lists of the shared pool (shared_pool.h) and the common
// allocation and release on them, inline for the pools of this library whose hot path
// runs through the shared pool (mem_pool.cpp): no call, no guard on a static. The rest
// (refills, hand-overs, thread exit) lives in shared_pool.cpp.
//
// A thread keeps two chains of free cells per size: the one it takes from and releases
// to, and a spare full batch. A batch moves whole between a thread and the shared lists,
// so no move walks a list.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/sanitizer.h"
#include "system/shared_pool.h"

#ifdef QZ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace QZSystem::SharedPoolLists {

// Sizes 8, 16, ..., QZSharedPoolMaxBytes: a class per multiple of 8.
inline constexpr std::size_t kStep = 8;
inline constexpr std::size_t kClasses = QZSharedPoolMaxBytes / kStep;
static_assert(QZSharedPoolMaxBytes % kStep == 0);
// The cells of a batch; a thread keeps at most two batches of a size.
inline constexpr std::uint32_t kBatch = 256;

constexpr std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }
constexpr std::size_t CellBytes(std::size_t k) { return (k + 1) * kStep; }

// Free cells are poisoned for AddressSanitizer; the link in their first bytes is opened
// only while it is read or written.
inline void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef QZ_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}
inline void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef QZ_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

// A free cell holds the address of the next free cell in its first bytes.
inline void* NextOf(void* cell) noexcept {
  void* next;
  Unpoison(cell, sizeof next);
  std::memcpy(&next, cell, sizeof next);
  Poison(cell, sizeof next);
  return next;
}
inline void SetNext(void* cell, void* next) noexcept {
  Unpoison(cell, sizeof next);
  std::memcpy(cell, &next, sizeof next);
  Poison(cell, sizeof next);
}

// A chain of free cells of one size, linked through their first bytes, null-ended.
struct Chain {
  void* head = nullptr;
  std::uint32_t count = 0;

  void Push(void* cell) noexcept {
    SetNext(cell, head);
    head = cell;
    ++count;
  }
  void* Pop() noexcept {
    void* cell = head;
    head = NextOf(cell);
    --count;
    return cell;
  }
};

// A thread's cells of one size: it takes from and releases to `active` (at most kBatch
// cells); `full` is empty or a whole batch.
struct ThreadList {
  Chain active;
  Chain full;
};

struct ThreadLists;

// The calling thread's lists, once looked up; null before. Initial-exec TLS read straight
// off the thread pointer (8 bytes fit the static TLS reserve even when the library is
// loaded late); constinit, so that no other unit calls a wrapper to read it.
extern __attribute__((tls_model("initial-exec"), visibility("hidden"))) constinit thread_local ThreadLists*
    currentLists;

// A thread's own lists; see shared_pool.cpp.
struct ThreadLists {
  ThreadList lists[kClasses];

  ThreadLists() = default;
  ThreadLists(const ThreadLists&) = delete;
  ThreadLists& operator=(const ThreadLists&) = delete;
  ~ThreadLists();
};

// The uncommon cases: no lists yet, an empty chain, a full one.
[[gnu::visibility("hidden")]] void* AllocateSlow(std::size_t k);
[[gnu::visibility("hidden")]] void ReleaseSlow(void* p, std::size_t k) noexcept;

// A cell of class k (bytes of at most QZSharedPoolMaxBytes).
inline void* Allocate(std::size_t k) {
  if (ThreadLists* mine = currentLists; mine != nullptr && mine->lists[k].active.count != 0) [[likely]] {
    void* cell = mine->lists[k].active.Pop();
    Unpoison(cell, CellBytes(k));
    return cell;
  }
  return AllocateSlow(k);
}

// Takes back p, which Allocate returned for class k; p is not null.
inline void Release(void* p, std::size_t k) noexcept {
  if (ThreadLists* mine = currentLists; mine != nullptr && mine->lists[k].active.count < kBatch) [[likely]] {
    Poison(p, CellBytes(k));
    mine->lists[k].active.Push(p);
    return;
  }
  ReleaseSlow(p, k);
}

}  // namespace QZSystem::SharedPoolLists
