#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "system/mem_pool.h"

namespace QZSystem {

// Base of the caches that serve only as the inner part of a locked cache.
class QZNotVirtualCache {};

// B cells of N bytes inside the object, then heap blocks of B cells as needed.
// A free cell holds the address of the next free cell in its first 8 bytes.
template <std::size_t N, std::size_t B>
class QZCellStore {
  static_assert(N >= sizeof(void*) && N % alignof(void*) == 0, "a cell must hold the free-list link");
  static_assert(B >= 1);

 public:
  QZCellStore() noexcept { LinkBlock(inline_); }
  QZCellStore(const QZCellStore&) = delete;
  QZCellStore& operator=(const QZCellStore&) = delete;
  ~QZCellStore() { FreeBlocks(); }

  // The first free cell, or null when none is free.
  void* Pop() noexcept {
    unsigned char* cell = head_;
    if (cell != nullptr) head_ = NextOf(cell);
    return cell;
  }
  // The next Pop returns p.
  void Push(void* p) noexcept {
    auto* cell = static_cast<unsigned char*>(p);
    SetNext(cell, head_);
    head_ = cell;
  }
  bool InInlineBlock(const void* p) const noexcept {
    const std::less<const void*> before;
    return !before(p, inline_) && before(p, inline_ + sizeof inline_);
  }
  // Links a new heap block of B cells in front of the free list.
  void Grow() {
    blocks_.reserve(blocks_.size() + 1);  // so that nothing below can fail after the allocation
    auto* block = static_cast<unsigned char*>(::operator new(N * B));
    blocks_.push_back(block);
    LinkBlock(block);
  }
  // Returns every heap block; cells in them must no longer be in use.
  void FreeBlocks() noexcept {
    for (unsigned char* block : blocks_) ::operator delete(block);
    blocks_.clear();
  }

 private:
  static unsigned char* NextOf(const unsigned char* cell) noexcept {
    unsigned char* next;
    std::memcpy(&next, cell, sizeof next);
    return next;
  }
  static void SetNext(unsigned char* cell, unsigned char* next) noexcept { std::memcpy(cell, &next, sizeof next); }

  // Cells come out in rising address order: cell k links to k + 1, the last to
  // the old head.
  void LinkBlock(unsigned char* block) noexcept {
    for (std::size_t k = 0; k + 1 < B; ++k) SetNext(block + k * N, block + (k + 1) * N);
    SetNext(block + (B - 1) * N, head_);
    head_ = block;
  }

  alignas(16) unsigned char inline_[N * B];
  unsigned char* head_ = nullptr;
  std::vector<unsigned char*> blocks_;
};

// The B inline cells only; objects beyond them come from and go back to the heap.
template <std::size_t N, std::size_t B, class Base>
class QZBoundedCache final : public Base {
 public:
  void* Allocate() {
    if (void* p = store_.Pop()) [[likely]]
      return p;
    return ::operator new(N);
  }
  void Release(void* p) {
    if (store_.InInlineBlock(p)) [[likely]]
      store_.Push(p);
    else
      ::operator delete(p);
  }

 private:
  QZCellStore<N, B> store_;
};

// Grows by heap blocks of B cells and keeps them until it is destroyed.
template <std::size_t N, std::size_t B, class Base>
class QZUnboundedCache final : public Base {
 public:
  void* Allocate() {
    void* p = store_.Pop();
    if (p == nullptr) [[unlikely]]
      p = GrowAndPop();
    return p;
  }
  void Release(void* p) { store_.Push(p); }

 private:
  // Kept out of line so that the common path stays a few instructions.
  [[gnu::noinline]] void* GrowAndPop() {
    store_.Grow();
    return store_.Pop();
  }

  QZCellStore<N, B> store_;
};

// A bounded cache that any thread may use; the heap is called outside the lock.
template <std::size_t N, std::size_t B>
class QZMutexedBoundedCache final : public QZVirtualCache {
 public:
  void* Allocate() override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (void* p = store_.Pop()) return p;
    }
    return ::operator new(N);
  }
  void Release(void* p) override {
    // The inline block never moves, so the test needs no lock.
    if (!store_.InInlineBlock(p)) {
      ::operator delete(p);
      return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    store_.Push(p);
  }

 private:
  std::mutex lock_;
  QZCellStore<N, B> store_;
};

// Cache (an unbounded cache without virtual functions) behind a mutex.
template <class Cache, class Base>
class QZMutexedCache final : public Base {
 public:
  void* Allocate() {
    std::lock_guard<std::mutex> guard(lock_);
    return inner_.Allocate();
  }
  void Release(void* p) {
    std::lock_guard<std::mutex> guard(lock_);
    inner_.Release(p);
  }

 private:
  std::mutex lock_;
  Cache inner_;
};

// A lock word: 0 free, 1 held. Acquiring exchanges 1 in until 0 comes out.
class QZSpinLock {
 public:
  void lock() noexcept {
    while (word_.exchange(1, std::memory_order_acquire) != 0) {
    }
  }
  void unlock() noexcept { word_.store(0, std::memory_order_release); }

 private:
  std::atomic<std::uint32_t> word_{0};
};

template <std::size_t N, std::size_t B>
class QZSpinlockedBoundedCache final : public QZVirtualCache {
 public:
  void* Allocate() override {
    {
      std::lock_guard<QZSpinLock> guard(lock_);
      if (void* p = store_.Pop()) return p;
    }
    return ::operator new(N);
  }
  void Release(void* p) override {
    if (!store_.InInlineBlock(p)) {
      ::operator delete(p);
      return;
    }
    std::lock_guard<QZSpinLock> guard(lock_);
    store_.Push(p);
  }

 private:
  QZSpinLock lock_;
  QZCellStore<N, B> store_;
};

template <class Cache, class Base>
class QZSpinlockedCache final : public Base {
 public:
  void* Allocate() {
    std::lock_guard<QZSpinLock> guard(lock_);
    return inner_.Allocate();
  }
  void Release(void* p) {
    std::lock_guard<QZSpinLock> guard(lock_);
    inner_.Release(p);
  }

 private:
  QZSpinLock lock_;
  Cache inner_;
};

// No cache at all: every object from and to the heap.
template <std::size_t N>
class QZSystemAlloc final : public QZVirtualCache {
 public:
  void* Allocate() override { return ::operator new(N); }
  void Release(void* p) override { ::operator delete(p); }
};

// The process-wide bounded and unbounded caches of size N (modes 4 and 8, and
// modes 6 and 10 on the loading thread). Made on first use, never destroyed.
template <std::size_t N>
  requires(QZIsPoolSize(N))
QZVirtualCache* QZGetSharedBoundedCache();
template <std::size_t N>
  requires(QZIsPoolSize(N))
QZVirtualCache* QZGetSharedUnboundedCache();

}  // namespace QZSystem
