#include "system/shared_pool.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/thread_local.h"
#include "system/internal/shared_pool_lists.h"

namespace QZSystem {
namespace SharedPoolLists {
namespace {

// The cells of every size are carved from one shared area, in runs: a size's first run
// is short and each later one twice as long, up to kMaxRunBytes, so that the first cells
// of every size lie together on a few pages (a process that reads one small molecule
// touches those, not a page per size), while a size in heavy use still takes its cells in
// long runs. The area grows by chunks of kChunkBytes, kept until the process ends.
constexpr std::size_t kFirstRunBytes = 512;
constexpr std::size_t kMaxRunBytes = 16 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kPageBytes = 4096;
// Runs start on this boundary, so that cells of a multiple of 16 bytes are 16-byte aligned.
constexpr std::size_t kRunAlign = 16;
static_assert(kChunkBytes % kRunAlign == 0 && kMaxRunBytes + kRunAlign <= kChunkBytes);

// The uncarved rest of the newest chunk. Each chunk keeps the address of the one before
// in its first bytes, so that every chunk stays reachable from here.
struct Area {
  std::mutex mutex;
  unsigned char* newest = nullptr;
  unsigned char* rest = nullptr;
  std::size_t restBytes = 0;

  // A run of at most bytes bytes (a multiple of kRunAlign, at least cell), kRunAlign
  // aligned; at the end of a chunk the run may be shorter, down to one cell.
  // Its length goes to runBytes.
  unsigned char* Carve(std::size_t bytes, std::size_t cell, std::size_t& runBytes) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (restBytes < cell) {
      auto* chunk = static_cast<unsigned char*>(::operator new(kChunkBytes));
      std::memcpy(chunk, &newest, sizeof newest);
      newest = chunk;
      rest = chunk + kRunAlign;
      restBytes = kChunkBytes - kRunAlign;
    }
    runBytes = std::min(bytes, restBytes);
    unsigned char* run = rest;
    rest += runBytes;
    restBytes -= runBytes;
    return run;
  }
};

// Batches on the shared lists: a chain of kBatch cells at most.
struct Batch {
  void* head;
  std::uint32_t count;
};

// The cells every thread shares, of one size: whole batches, taken and given in one
// step, and loose cells (from threads that ended or could not get lists of their own),
// gathered into batches when no whole one is left.
struct Shared {
  std::mutex mutex;
  std::vector<Batch> batches;
  Chain loose;
  // The cells of the newest run not yet handed out, in rising address order: they are
  // linked into a chain only when a thread needs them, up to the end of one memory page
  // at a time, so that pages no thread asked for are never touched.
  unsigned char* fresh = nullptr;
  std::size_t freshCells = 0;
  // The cells carved so far, and the length of the next run.
  std::size_t cells = 0;
  std::size_t nextRunBytes = kFirstRunBytes;

  // Room for every batch there can be once `more` cells are added, reserved before they
  // come, so that a release never allocates: a batch on the lists is a whole one of
  // kBatch cells.
  void ReserveFor(std::size_t more) { batches.reserve((cells + more) / kBatch); }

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

// The shared lists of every size and the area they are carved from. A size's lock is
// taken before the area's, never the other way round.
struct Pool {
  Shared shared[kClasses];
  Area area;
};

Pool& ThePool();

// A fork while another thread holds a lock of the pool would leave the child's copy
// locked for good: every lock is taken around every fork, in the order above.
void LockAll() noexcept {
  for (Shared& shared : ThePool().shared) shared.mutex.lock();
  ThePool().area.mutex.lock();
}
void UnlockAll() noexcept {
  ThePool().area.mutex.unlock();
  for (std::size_t k = kClasses; k-- > 0;) ThePool().shared[k].mutex.unlock();
}

// Made on first use and never destroyed, so cells released while the process unloads
// still find it.
Pool& ThePool() {
  static Pool* const pool = [] {
    auto* made = new Pool;
    pthread_atfork(LockAll, UnlockAll, UnlockAll);
    return made;
  }();
  return *pool;
}

Shared& SharedOf(std::size_t k) { return ThePool().shared[k]; }

ThreadLists& Mine() {
  if (currentLists == nullptr) [[unlikely]]
    currentLists = &QZPlatform::QZThreadValue<ThreadLists>::Get();
  return *currentLists;
}

// Fills a thread's empty chain with a batch from the shared lists, which a new run
// refills when they are empty.
// Batches handed back come first, then the fresh cells of the newest run, then loose
// cells; a new run only when all are gone.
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
    // Room for the longest run first, so that nothing after the carving can fail.
    shared.ReserveFor(shared.nextRunBytes / cell);
    std::size_t runBytes = 0;
    unsigned char* run = ThePool().area.Carve(shared.nextRunBytes, cell, runBytes);
    const std::size_t cells = runBytes / cell;
    Poison(run, cells * cell);
    shared.fresh = run;
    shared.freshCells = cells;
    shared.cells += cells;
    shared.nextRunBytes = std::min(2 * shared.nextRunBytes, kMaxRunBytes);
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
