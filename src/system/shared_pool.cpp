#include "system/shared_pool.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/thread_local.h"
#include "system/internal/shared_pool_lists.h"

namespace QZSystem {
namespace SharedPoolLists {
namespace {

constexpr std::size_t kBlockBytes = 16 * 1024;
constexpr std::size_t kPageBytes = 4096;

// A batch on the shared lists: a chain of kBatch cells at most.
struct Batch {
  void* head;
  std::uint32_t count;
};

// The cells every thread shares, of one size, and the blocks they were cut from: whole
// batches, taken and given in one step, and loose cells (from threads that ended or
// could not get lists of their own), gathered into batches when no whole one is left.
struct Shared {
  std::mutex mutex;
  std::vector<Batch> batches;
  Chain loose;
  std::vector<void*> blocks;
  // The cells of the newest block not yet handed out, in rising address order: they are
  // linked into a chain only when a thread needs them, up to the end of one memory page
  // at a time, so that pages no thread asked for are never touched.
  unsigned char* fresh = nullptr;
  std::size_t freshCells = 0;

  // Room for every batch there can be, reserved as blocks come, so that a release never
  // allocates: the batches cut from the blocks, and as many again handed over whole
  // (those hold kBatch cells each).
  void ReserveForBlock(std::size_t cellsPerBlock) {
    const std::size_t perBlock = (cellsPerBlock + kBatch - 1) / kBatch;
    blocks.reserve(blocks.size() + 1);
    batches.reserve(2 * perBlock * (blocks.size() + 1));
  }

  // Links the fresh cells, of cell bytes each, that start before the next page boundary
  // (at least one, at most a batch) into chain (empty).
  void CutFresh(Chain& chain, std::size_t cell) noexcept {
    const std::size_t toPageEnd = kPageBytes - reinterpret_cast<std::uintptr_t>(fresh) % kPageBytes;
    const std::size_t count = std::min<std::size_t>({freshCells, kBatch, (toPageEnd + cell - 1) / cell});
    for (std::size_t i = count; i-- > 0;) chain.Push(fresh + i * cell);
    fresh += count * cell;
    freshCells -= count;
  }

  // Gives back a thread's chain; it empties.
  void Take(Chain& chain) noexcept {
    if (chain.count == 0) return;
    if (chain.count == kBatch) {
      batches.push_back({chain.head, chain.count});  // within the reserved room
    } else {
      while (chain.count != 0) loose.Push(chain.Pop());
    }
    chain = {};
  }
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

// Made on first use and never destroyed, so cells released while the process unloads
// still find them.
Shared* AllShared() {
  static Shared* const shared = [] {
    auto* lists = new Shared[kClasses];
    pthread_atfork(LockAll, UnlockAll, UnlockAll);
    return lists;
  }();
  return shared;
}

Shared& SharedOf(std::size_t k) { return AllShared()[k]; }

ThreadLists& Mine() {
  if (currentLists == nullptr) [[unlikely]]
    currentLists = &QZPlatform::QZThreadValue<ThreadLists>::Get();
  return *currentLists;
}

// Fills a thread's empty chain with a batch from the shared lists, which a new block
// refills when they are empty.
// Batches handed back come first, then the fresh cells of the newest block, then loose
// cells; a new block only when all are gone.
void Refill(Chain& chain, std::size_t k) {
  Shared& shared = SharedOf(k);
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (!shared.batches.empty()) {
    const Batch batch = shared.batches.back();
    shared.batches.pop_back();
    chain.head = batch.head;
    chain.count = batch.count;
    return;
  }
  const std::size_t cell = CellBytes(k);
  if (shared.freshCells == 0 && shared.loose.count == 0) {
    const std::size_t cells = kBlockBytes / cell;
    shared.ReserveForBlock(cells);  // so that nothing below can fail after the allocation
    auto* block = static_cast<unsigned char*>(::operator new(kBlockBytes));
    shared.blocks.push_back(block);
    Poison(block, cells * cell);
    shared.fresh = block;
    shared.freshCells = cells;
  }
  if (shared.freshCells != 0) {
    shared.CutFresh(chain, cell);
    return;
  }
  while (shared.loose.count != 0 && chain.count < kBatch) chain.Push(shared.loose.Pop());
}

}  // namespace

constinit thread_local ThreadLists* currentLists = nullptr;

// Released after every thread_local destructor of the thread (a QZThreadValue), so cells
// released there still find the lists. What is left in them goes to the shared lists.
ThreadLists::~ThreadLists() {
  if (currentLists == this) currentLists = nullptr;
  for (std::size_t k = 0; k < kClasses; ++k) {
    ThreadList& list = lists[k];
    if (list.active.count == 0 && list.full.count == 0) continue;
    Shared& shared = SharedOf(k);
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.Take(list.full);
    shared.Take(list.active);
  }
}

void* AllocateSlow(std::size_t k) {
  ThreadList& list = Mine().lists[k];
  if (list.active.count == 0) {
    if (list.full.count != 0) {
      list.active = list.full;
      list.full = {};
    } else {
      Refill(list.active, k);
    }
  }
  void* cell = list.active.Pop();
  Unpoison(cell, CellBytes(k));
  return cell;
}

void ReleaseSlow(void* p, std::size_t k) noexcept {
  Poison(p, CellBytes(k));
  ThreadLists* mine = nullptr;
  try {
    mine = &Mine();
  } catch (...) {
    // No lists for this thread: the cell goes straight to the shared lists.
    Shared& shared = SharedOf(k);
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.loose.Push(p);
    return;
  }
  ThreadList& list = mine->lists[k];
  if (list.active.count == kBatch) {
    if (list.full.count != 0) {
      Shared& shared = SharedOf(k);
      const std::lock_guard<std::mutex> lock(shared.mutex);
      shared.Take(list.full);
    }
    list.full = list.active;
    list.active = {};
  }
  list.active.Push(p);
}

}  // namespace SharedPoolLists

void* QZSharedPoolAllocate(std::size_t bytes) {
  if (bytes > QZSharedPoolMaxBytes) return ::operator new(bytes);
  return SharedPoolLists::Allocate(SharedPoolLists::ClassOf(bytes));
}

void QZSharedPoolRelease(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes > QZSharedPoolMaxBytes) {
    ::operator delete(p);
    return;
  }
  SharedPoolLists::Release(p, SharedPoolLists::ClassOf(bytes));
}

}  // namespace QZSystem
