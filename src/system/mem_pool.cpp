#include "system/mem_pool.h"

#include "system/error_handler.h"
#include "system/pool_cache.h"
#include "system/internal/shared_pool_lists.h"
#include "system/shared_pool.h"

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

// Modes 6 and 10: the shared pool, which keeps free lists per thread over process-wide
// ones, so a cell may be released on any thread, also after the thread that took it ended.
// Its common case is inlined here (internal/shared_pool_lists.h).
template <std::size_t N>
class ThreadListsCache final : public QZVirtualCache {
  static_assert(N <= QZSharedPoolMaxBytes, "every pooled size comes from the shared pool");
  static constexpr std::size_t kClass = SharedPoolLists::ClassOf(N);

 public:
  static void* Take() { return SharedPoolLists::Allocate(kClass); }
  static void Give(void* p) noexcept {
    if (p != nullptr) SharedPoolLists::Release(p, kClass);
  }

  void* Allocate() override { return Take(); }
  void Release(void* p) override { Give(p); }
};

constexpr bool kThreadListsMode = QZMemPoolMode == 6 || QZMemPoolMode == 10;

// The concrete type behind the current mode's caches, so that the hot path calls it
// directly.
template <std::size_t N>
struct ModeCacheType {
  using type = QZVirtualCache;
};
template <std::size_t N>
  requires(kThreadListsMode)
struct ModeCacheType<N> {
  using type = ThreadListsCache<N>;
};
template <std::size_t N>
  requires(QZMemPoolMode == 8)
struct ModeCacheType<N> {
  using type = Unbounded<N>;
};
template <std::size_t N>
  requires(QZMemPoolMode == 4)
struct ModeCacheType<N> {
  using type = Bounded<N>;
};

// The cache of QZMemPoolMode, per size, looked up once for every thread.
template <std::size_t N>
typename ModeCacheType<N>::type* CurrentCache() {
  static typename ModeCacheType<N>::type* const cache =
      static_cast<typename ModeCacheType<N>::type*>(QZGetPoolCache<N>(QZMemPoolMode));
  return cache;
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
    case 6:
    case 10: return Shared<ThreadListsCache<N>>();
    case 8: return QZGetSharedUnboundedCache<N>();
    case 9: return Shared<QZMutexedCache<PlainUnbounded<N>, QZVirtualCache>>();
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
  // The thread-list modes need no cache object: no guarded static on their path.
  if constexpr (kThreadListsMode) {
    return ThreadListsCache<N>::Take();
  } else {
    auto* cache = CurrentCache<N>();
    return cache != nullptr ? cache->Allocate() : ::operator new(N);
  }
}

template <std::size_t N>
  requires(QZIsPoolSize(N))
void QZPoolFree(void* p) noexcept {
  if constexpr (kThreadListsMode) {
    ThreadListsCache<N>::Give(p);
  } else {
    auto* cache = CurrentCache<N>();
    if (cache != nullptr)
      cache->Release(p);
    else
      ::operator delete(p);
  }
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
