#include "system/shared_pool.h"

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sanitizer.h"
#include "platform/thread_local.h"

#ifdef QZ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace QZSystem {
namespace {

// Sizes 8, 16, ..., 64: a class per multiple of 8.
constexpr std::size_t kStep = 8;
constexpr std::size_t kClasses = QZSharedPoolMaxBytes / kStep;
// A thread keeps at most kMaxLocal free cells of a size; beyond that it hands kBatch of
// them to the shared list, and it takes kBatch when its own list runs dry.
constexpr std::uint32_t kBatch = 128;
constexpr std::uint32_t kMaxLocal = 2 * kBatch;
constexpr std::size_t kBlockBytes = 16 * 1024;

constexpr std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }
constexpr std::size_t CellBytes(std::size_t k) { return (k + 1) * kStep; }

// Free cells are poisoned for AddressSanitizer; the link in their first bytes is opened
// only while it is read or written.
void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef QZ_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}
void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef QZ_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

// A free cell holds the address of the next free cell in its first bytes.
void* NextOf(void* cell) noexcept {
  void* next;
  Unpoison(cell, sizeof next);
  std::memcpy(&next, cell, sizeof next);
  Poison(cell, sizeof next);
  return next;
}
void SetNext(void* cell, void* next) noexcept {
  Unpoison(cell, sizeof next);
  std::memcpy(cell, &next, sizeof next);
  Poison(cell, sizeof next);
}

// A list of free cells of one size.
struct FreeList {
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
  // Moves up to n cells from the front of other to the front of this list.
  void TakeFrom(FreeList& other, std::uint32_t n) noexcept {
    if (n > other.count) n = other.count;
    if (n == 0) return;
    void* first = other.head;
    void* last = first;
    for (std::uint32_t i = 1; i < n; ++i) last = NextOf(last);
    other.head = NextOf(last);
    other.count -= n;
    SetNext(last, head);
    head = first;
    count += n;
  }
};

// The lists every thread shares, one per size, and the blocks they were cut from. Made
// on first use and never destroyed, so cells released while the process unloads still
// find them.
struct Shared {
  std::mutex mutex;
  FreeList cells;
  std::vector<void*> blocks;
};

Shared* AllShared();

// A fork while another thread holds a shared list would leave the child's copy locked
// for good: the lists are locked around every fork.
void LockAll() noexcept {
  for (std::size_t k = 0; k < kClasses; ++k) AllShared()[k].mutex.lock();
}
void UnlockAll() noexcept {
  for (std::size_t k = kClasses; k-- > 0;) AllShared()[k].mutex.unlock();
}

Shared* AllShared() {
  static Shared* const shared = [] {
    auto* lists = new Shared[kClasses];
    pthread_atfork(LockAll, UnlockAll, UnlockAll);
    return lists;
  }();
  return shared;
}

Shared& SharedOf(std::size_t k) { return AllShared()[k]; }

struct ThreadLists;

// The calling thread's lists, once looked up. Initial-exec TLS: the hot path reads it
// straight off the thread pointer (8 bytes fit the static TLS reserve even when the
// library is loaded late).
__attribute__((tls_model("initial-exec"))) thread_local ThreadLists* currentLists = nullptr;

// A thread's own lists, a QZThreadValue: released after every thread_local destructor of
// the thread, so cells released there still find them. What is left in them then goes
// to the shared lists.
struct ThreadLists {
  FreeList lists[kClasses];

  ThreadLists() = default;
  ThreadLists(const ThreadLists&) = delete;
  ThreadLists& operator=(const ThreadLists&) = delete;
  ~ThreadLists() {
    if (currentLists == this) currentLists = nullptr;
    for (std::size_t k = 0; k < kClasses; ++k) {
      if (lists[k].count == 0) continue;
      Shared& shared = SharedOf(k);
      const std::lock_guard<std::mutex> lock(shared.mutex);
      shared.cells.TakeFrom(lists[k], lists[k].count);
    }
  }
};

ThreadLists& Mine() {
  if (currentLists == nullptr) [[unlikely]]
    currentLists = &QZPlatform::QZThreadValue<ThreadLists>::Get();
  return *currentLists;
}

// Fills an empty thread list with a batch from the shared list, which a new block
// refills when it is empty. The thread takes no more than a batch, so that its list stays
// within kMaxLocal and its releases take no lock.
void Refill(FreeList& list, std::size_t k) {
  Shared& shared = SharedOf(k);
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (shared.cells.count == 0) {
    shared.blocks.reserve(shared.blocks.size() + 1);  // so that nothing below can fail after the allocation
    auto* block = static_cast<unsigned char*>(::operator new(kBlockBytes));
    shared.blocks.push_back(block);
    const std::size_t cell = CellBytes(k);
    const std::size_t cells = kBlockBytes / cell;
    Poison(block, cells * cell);
    // Cells come out in rising address order.
    for (std::size_t i = cells; i-- > 0;) shared.cells.Push(block + i * cell);
  }
  list.TakeFrom(shared.cells, kBatch);
}

[[gnu::noinline]] void* AllocateSlow(std::size_t k) {
  FreeList& list = Mine().lists[k];
  if (list.count == 0) Refill(list, k);
  void* cell = list.Pop();
  Unpoison(cell, CellBytes(k));
  return cell;
}

[[gnu::noinline]] void ReleaseSlow(void* p, std::size_t k) noexcept {
  Poison(p, CellBytes(k));
  ThreadLists* mine = nullptr;
  try {
    mine = &Mine();
  } catch (...) {
    // No lists for this thread: the cell goes straight to the shared list.
    Shared& shared = SharedOf(k);
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.cells.Push(p);
    return;
  }
  FreeList& list = mine->lists[k];
  list.Push(p);
  if (list.count > kMaxLocal) {
    Shared& shared = SharedOf(k);
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.cells.TakeFrom(list, kBatch);
  }
}

}  // namespace

void* QZSharedPoolAllocate(std::size_t bytes) {
  if (bytes > QZSharedPoolMaxBytes) return ::operator new(bytes);
  const std::size_t k = ClassOf(bytes);
  // The common case in a few instructions; the rest out of line.
  if (ThreadLists* mine = currentLists; mine != nullptr && mine->lists[k].count != 0) [[likely]] {
    void* cell = mine->lists[k].Pop();
    Unpoison(cell, CellBytes(k));
    return cell;
  }
  return AllocateSlow(k);
}

void QZSharedPoolRelease(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes > QZSharedPoolMaxBytes) {
    ::operator delete(p);
    return;
  }
  const std::size_t k = ClassOf(bytes);
  if (ThreadLists* mine = currentLists; mine != nullptr && mine->lists[k].count < kMaxLocal) [[likely]] {
    Poison(p, CellBytes(k));
    mine->lists[k].Push(p);
    return;
  }
  ReleaseSlow(p, k);
}

}  // namespace QZSystem
