#include "system/mem_pool.h"

#include <atomic>
#include <memory>

#include "platform/thread_id.h"
#include "platform/thread_local.h"
#include "system/error_handler.h"
#include "system/pool_cache.h"

namespace QZSystem {
namespace {

constexpr std::size_t kCellsPerBlock = 64;

template <std::size_t N>
using Bounded = QZBoundedCache<N, kCellsPerBlock, QZVirtualCache>;
template <std::size_t N>
using Unbounded = QZUnboundedCache<N, kCellsPerBlock, QZVirtualCache>;
template <std::size_t N>
using PlainUnbounded = QZUnboundedCache<N, kCellsPerBlock, QZNotVirtualCache>;

// The single process-wide instance of a cache kind, made on first request and
// never destroyed, so objects released while the process unloads still find it.
template <class Cache>
Cache* Shared() {
  static Cache* const cache = new Cache;
  return cache;
}

// The thread that ran the library's static initialisers. A request that comes
// before this file's own initialiser runs is made on that thread as well.
std::atomic<std::uint32_t> loadingThread{0};

std::uint32_t LoadingThread() noexcept {
  std::uint32_t id = loadingThread.load(std::memory_order_relaxed);
  if (id == 0) {
    const std::uint32_t self = QZPlatform::QZCurrentThreadId();
    id = loadingThread.compare_exchange_strong(id, self) ? self : id;
  }
  return id;
}

[[maybe_unused]] const std::uint32_t recordLoadingThread = LoadingThread();

bool OnLoadingThread() noexcept { return QZPlatform::QZCurrentThreadId() == LoadingThread(); }

constexpr std::size_t SizeIndex(std::size_t n) {
  return n == 8 ? 0 : n == 16 ? 1 : n == 24 ? 2 : n == 32 ? 3 : n == 40 ? 4 : 5;
}

// The cache that serves QZMemPoolMode on this thread, per size: resolved on the
// thread's first request so that allocation and release skip the mode switch.
// Initial-exec TLS: the hot path reads it straight off the thread pointer instead
// of calling __tls_get_addr (48 bytes fit the static TLS reserve even when the
// library is loaded late, as under a Python interpreter).
constexpr std::size_t kSizes = 6;
__attribute__((tls_model("initial-exec"))) thread_local QZVirtualCache* currentCaches[kSizes] = {};

// Per-thread caches of modes 6 (row 0) and 10 (row 1), one per size. A thread's caches
// are a QZThreadValue, released after every thread_local destructor of the thread, so
// pooled objects held by thread_local objects can still be released.
struct ThreadCaches {
  std::unique_ptr<QZVirtualCache> byRow[2][kSizes];

  ThreadCaches() = default;
  ThreadCaches(const ThreadCaches&) = delete;
  ThreadCaches& operator=(const ThreadCaches&) = delete;
  ~ThreadCaches() {
    for (QZVirtualCache*& cache : currentCaches) cache = nullptr;
  }
};

template <class Cache, std::size_t N>
QZVirtualCache* ThreadCache(std::size_t row) {
  std::unique_ptr<QZVirtualCache>& slot = QZPlatform::QZThreadValue<ThreadCaches>::Get().byRow[row][SizeIndex(N)];
  if (slot == nullptr) [[unlikely]]
    slot = std::make_unique<Cache>();
  return slot.get();
}

// The concrete type behind the current mode's caches, where one type serves
// every thread, so that the hot path calls it directly.
template <std::size_t N>
struct ModeCacheType {
  using type = QZVirtualCache;
};
template <std::size_t N>
  requires(QZMemPoolMode == 8 || QZMemPoolMode == 10)
struct ModeCacheType<N> {
  using type = Unbounded<N>;
};
template <std::size_t N>
  requires(QZMemPoolMode == 4 || QZMemPoolMode == 6)
struct ModeCacheType<N> {
  using type = Bounded<N>;
};

template <std::size_t N>
typename ModeCacheType<N>::type* CurrentCache() {
  QZVirtualCache*& slot = currentCaches[SizeIndex(N)];
  if (slot == nullptr) [[unlikely]]
    slot = QZGetPoolCache<N>(QZMemPoolMode);
  return static_cast<typename ModeCacheType<N>::type*>(slot);
}

}  // namespace

template <std::size_t N>
  requires(QZIsPoolSize(N))
QZVirtualCache* QZGetSharedBoundedCache() {
  return Shared<Bounded<N>>();
}

template <std::size_t N>
  requires(QZIsPoolSize(N))
QZVirtualCache* QZGetSharedUnboundedCache() {
  return Shared<Unbounded<N>>();
}

template <std::size_t N>
  requires(QZIsPoolSize(N))
QZVirtualCache* QZGetPoolCache(std::uint32_t mode) {
  switch (mode) {
    case 4: return QZGetSharedBoundedCache<N>();
    case 5: return Shared<QZMutexedBoundedCache<N, kCellsPerBlock>>();
    case 6: return OnLoadingThread() ? QZGetSharedBoundedCache<N>() : ThreadCache<Bounded<N>, N>(0);
    case 8: return QZGetSharedUnboundedCache<N>();
    case 9: return Shared<QZMutexedCache<PlainUnbounded<N>, QZVirtualCache>>();
    case 10: return OnLoadingThread() ? QZGetSharedUnboundedCache<N>() : ThreadCache<Unbounded<N>, N>(1);
    case 16: return Shared<QZSystemAlloc<N>>();
    case 36: return Shared<QZSpinlockedBoundedCache<N, kCellsPerBlock>>();
    case 40: return Shared<QZSpinlockedCache<PlainUnbounded<N>, QZVirtualCache>>();
    default:
      QZGlobalErrorHandler.Error("Unrecognized QZMemPoolMode (%u)", mode);
      return nullptr;
  }
}

template <std::size_t N>
  requires(QZIsPoolSize(N))
void* QZPoolAlloc() {
  auto* cache = CurrentCache<N>();
  return cache != nullptr ? cache->Allocate() : ::operator new(N);
}

template <std::size_t N>
  requires(QZIsPoolSize(N))
void QZPoolFree(void* p) noexcept {
  auto* cache = CurrentCache<N>();
  if (cache != nullptr)
    cache->Release(p);
  else
    ::operator delete(p);
}

#define QZ_INSTANTIATE_POOL_SIZE(N)                           \
  template QZVirtualCache* QZGetSharedBoundedCache<N>();      \
  template QZVirtualCache* QZGetSharedUnboundedCache<N>();    \
  template QZVirtualCache* QZGetPoolCache<N>(std::uint32_t);  \
  template void* QZPoolAlloc<N>();                            \
  template void QZPoolFree<N>(void*) noexcept;

QZ_INSTANTIATE_POOL_SIZE(8)
QZ_INSTANTIATE_POOL_SIZE(16)
QZ_INSTANTIATE_POOL_SIZE(24)
QZ_INSTANTIATE_POOL_SIZE(32)
QZ_INSTANTIATE_POOL_SIZE(40)
QZ_INSTANTIATE_POOL_SIZE(72)

#undef QZ_INSTANTIATE_POOL_SIZE

}  // namespace QZSystem
