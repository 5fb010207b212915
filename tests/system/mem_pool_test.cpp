/*
 * Takes cells from the memory pool's caches, writes to them and compares addresses to see where
 * each cell came from and where it went. The tests climb from bare caches through caches behind a
 * lock, and the mode number that selects a cache, to classes whose new and delete use the pool.
 * Two rules run through them: a cell serves one owner at a time, and the cell released last is the
 * next one handed out. Tests that compare exact addresses depend on that order, so their sequence
 * of allocations and releases must not be changed lightly.
 */
#include "system/mem_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <latch>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "system/error_handler.h"
#include "system/pool_cache.h"

namespace QZSystem {
namespace {

template <class Cache>
bool Inside(const Cache& cache, const void* p) {
  // std::less orders pointers into unrelated objects consistently, which the built-in comparison
  // does not promise. That matters because p may well be a heap cell outside the cache.
  const std::less<const void*> before;
  const auto* begin = reinterpret_cast<const unsigned char*>(&cache);
  return !before(p, begin) && before(p, begin + sizeof cache);
}

TEST(PoolCacheTest, BoundedCacheServesSixtyFourInlineThenTheHeap) {
  auto cache = std::make_unique<QZBoundedCache<24, 64, QZVirtualCache>>();
  std::vector<void*> cells;
  for (int i = 0; i < 64; ++i) {
    cells.push_back(cache->Allocate());
    ASSERT_TRUE(Inside(*cache, cells.back())) << i;
  }
  void* extra = cache->Allocate();
  EXPECT_FALSE(Inside(*cache, extra));
  cache->Release(extra);  // back to the heap; ASan objects otherwise

  // The other 63 inline cells are taken, so the one just released is the only inline cell left to
  // hand out.
  cache->Release(cells[17]);
  EXPECT_EQ(cache->Allocate(), cells[17]);
  for (void* p : cells) cache->Release(p);
}

TEST(PoolCacheTest, FreshCacheHandsOutRisingAddressesAndReusesTheLastReleased) {
  QZUnboundedCache<16, 64, QZVirtualCache> cache;
  auto* a = static_cast<unsigned char*>(cache.Allocate());
  auto* b = static_cast<unsigned char*>(cache.Allocate());
  auto* c = static_cast<unsigned char*>(cache.Allocate());
  // Neighbouring cells lie exactly one cell size apart, here 16 bytes, with no header in between.
  EXPECT_EQ(b, a + 16);
  EXPECT_EQ(c, b + 16);
  cache.Release(b);
  EXPECT_EQ(cache.Allocate(), b);
}

TEST(PoolCacheTest, UnboundedCacheGrowsByBlocksOfSixtyFour) {
  auto cache = std::make_unique<QZUnboundedCache<40, 64, QZVirtualCache>>();
  std::vector<unsigned char*> cells;
  for (int i = 0; i < 64; ++i) cells.push_back(static_cast<unsigned char*>(cache->Allocate()));
  // The 65th starts one heap block; the next 63 follow it inside that block.
  for (int i = 0; i < 64; ++i) {
    cells.push_back(static_cast<unsigned char*>(cache->Allocate()));
    EXPECT_FALSE(Inside(*cache, cells.back()));
    if (i > 0) {
      // Offsets are measured from the first cell of the block: number i must lie 40 * i bytes
      // after it.
      EXPECT_EQ(cells.back(), cells[64] + 40 * i);
    }
  }
  std::memset(cells.back(), 0xab, 40);  // the whole cell is usable
  for (unsigned char* p : cells) cache->Release(p);
  // Released cells stay with the cache: the last one released comes back first.
  EXPECT_EQ(cache->Allocate(), cells.back());
}

template <class Cache>
void Hammer(Cache& cache) {
  // Four threads holding 40 cells each can have 160 out at once, more than the 64 a cache starts
  // with, so the path beyond the inline cells is used under contention too.
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  std::atomic<bool> clash{false};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::uint64_t*> held;
      for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < 40; ++k) {
          auto* p = static_cast<std::uint64_t*>(cache.Allocate());
          // The thread's number is written into the first 8 bytes, so the cells must be at least
          // that large. The 40 cells are stamped before the first is checked, which leaves time
          // for another thread to overwrite a cell given out twice.
          p[0] = static_cast<std::uint64_t>(t);
          held.push_back(p);
        }
        for (std::uint64_t* p : held) {
          if (p[0] != static_cast<std::uint64_t>(t)) clash = true;
          cache.Release(p);
        }
        held.clear();
      }
    });
  }
  // The joins also order the threads' writes before the read of the flag.
  for (auto& th : threads) th.join();
  EXPECT_FALSE(clash) << "a cell was handed to two threads at once";
}

TEST(PoolCacheTest, LockedCachesServeManyThreads) {
  {
    auto cache = std::make_unique<QZMutexedBoundedCache<24, 64>>();
    Hammer(*cache);
  }
  {
    auto cache = std::make_unique<QZSpinlockedBoundedCache<24, 64>>();
    Hammer(*cache);
  }
  {
    // The lock is a wrapper: the cache inside has no virtual functions, and the wrapper supplies
    // the virtual interface.
    auto cache = std::make_unique<QZMutexedCache<QZUnboundedCache<16, 64, QZNotVirtualCache>, QZVirtualCache>>();
    Hammer(*cache);
  }
  {
    auto cache = std::make_unique<QZSpinlockedCache<QZUnboundedCache<8, 64, QZNotVirtualCache>, QZVirtualCache>>();
    Hammer(*cache);
  }
}

TEST(PoolModeTest, EveryAcceptedModeServesEverySize) {
  for (std::uint32_t mode : {4u, 5u, 6u, 8u, 9u, 10u, 16u, 36u, 40u}) {
    std::vector<std::pair<QZVirtualCache*, void*>> held;
    auto take = [&](QZVirtualCache* cache, std::size_t size) {
      // ASSERT leaves just the lambda, so after a null cache the remaining sizes are still tried.
      ASSERT_NE(cache, nullptr) << "mode " << mode;
      // A hundred cells go past a first block of 64, and filling the full size would damage a
      // neighbour if cells overlapped.
      for (int i = 0; i < 100; ++i) {
        void* p = cache->Allocate();
        std::memset(p, 0x5a, size);
        held.emplace_back(cache, p);
      }
    };
    take(QZGetPoolCache<8>(mode), 8);
    take(QZGetPoolCache<16>(mode), 16);
    take(QZGetPoolCache<24>(mode), 24);
    take(QZGetPoolCache<32>(mode), 32);
    take(QZGetPoolCache<40>(mode), 40);
    take(QZGetPoolCache<72>(mode), 72);
    for (auto [cache, p] : held) cache->Release(p);
  }
}

TEST(PoolModeTest, PerThreadModesServeEveryThreadThroughTheSameCache) {
  // Without an argument the cache of the configured mode is returned.
  EXPECT_EQ(QZGetPoolCache<24>(), QZGetPoolCache<24>(QZMemPoolMode));
  EXPECT_EQ(QZGetPoolCache<24>(8), QZGetSharedUnboundedCache<24>());
  EXPECT_EQ(QZGetPoolCache<72>(4), QZGetSharedBoundedCache<72>());
  // In these modes both threads get the same cache object, which must differ from the shared
  // unbounded one. Callers can therefore keep the pointer and use it from another thread.
  for (std::uint32_t mode : {6u, 10u}) {
    QZVirtualCache* here = QZGetPoolCache<24>(mode);
    QZVirtualCache* there = nullptr;
    std::thread([&] { there = QZGetPoolCache<24>(mode); }).join();
    EXPECT_EQ(there, here) << "mode " << mode;
    EXPECT_NE(here, QZGetSharedUnboundedCache<24>());
  }
}

// Cells of every size, taken on one thread and checked and released on another after the
// first one ended; and the other way round. The cells released here are taken again by
// the objects made next, which must not overlap cells still alive.
TEST(PoolModeTest, PerThreadModeCellsOutliveTheThreadThatTookThem) {
  constexpr int kCells = 500;  // past the first block of every size
  // The size is kept with the pointer because releasing a cell needs both.
  struct Cell {
    void* p;
    std::size_t size;
  };
  auto take = [](int salt) {
    std::vector<Cell> cells;
    for (std::size_t size : {8, 16, 24, 32, 40, 72})
      for (int i = 0; i < kCells; ++i) {
        void* p = QZPoolAllocate(size);
        // The byte depends on the batch and on the position. The salts 10, 50, 90, 130 and 170 lie
        // further apart than the 0 to 6 added here, so batches cannot be mistaken for one another,
        // and the largest value, 176, fits a byte.
        std::memset(p, salt + i % 7, size);
        cells.push_back({p, size});
      }
    return cells;
  };
  auto intact = [](const std::vector<Cell>& cells, int salt) {
    int wrong = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const auto* bytes = static_cast<const unsigned char*>(cells[k].p);
      // Rebuilds the byte from the index: there are 500 cells per size, so k % kCells is the i
      // used when filling. For k = 1203 that is 203, and 203 % 7 = 0, which gives the bare salt.
      const auto expected = static_cast<unsigned char>(salt + static_cast<int>(k % kCells) % 7);
      wrong += static_cast<int>(std::count_if(bytes, bytes + cells[k].size,
                                              [&](unsigned char b) { return b != expected; }));
    }
    return wrong;
  };
  auto release = [](const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) QZPoolRelease(cell.p, cell.size);
  };

  std::vector<Cell> theirs;
  // The join ends the thread before its cells are read, so they must stay valid without it.
  std::thread([&] { theirs = take(10); }).join();
  const std::vector<Cell> ours = take(50);
  EXPECT_EQ(intact(theirs, 10), 0);
  release(theirs);
  // Filling new cells after the release would overwrite part of the older batch if a cell still in
  // use were handed out again.
  const std::vector<Cell> again = take(90);
  EXPECT_EQ(intact(ours, 50), 0);

  std::vector<Cell> madeThere;
  std::thread([&] {
    // Now the direction is reversed: cells taken on the main thread are released on another one,
    // which then takes new ones itself.
    release(ours);
    release(again);
    madeThere = take(130);
  }).join();
  const std::vector<Cell> madeHere = take(170);
  EXPECT_EQ(intact(madeThere, 130), 0);
  EXPECT_EQ(intact(madeHere, 170), 0);
  release(madeThere);
  release(madeHere);
}

TEST(PoolModeDeathTest, RefusedModesAreReported) {
  // The threadsafe style starts the test program anew for the child instead of carrying on from a
  // fork, which suits a program that has already run threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (std::uint32_t mode : {1u, 2u, 7u, 12u, 32u, 33u, 34u, 44u}) {
    const std::string message = "Fatal: Unrecognized QZMemPoolMode (" + std::to_string(mode) + ")\n";
    // StrEq compares the whole of stderr, so extra output fails the test as well.
    EXPECT_EXIT(QZGetPoolCache<24>(mode), ::testing::ExitedWithCode(1), ::testing::StrEq(message));
  }
  EXPECT_EXIT(
      {
        QZGlobalErrorHandler.SetFatalOnError(false);
        const bool refused = QZGetPoolCache<8>(44) == nullptr;
        std::exit(refused ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), ::testing::StrEq("Warning: Unrecognized QZMemPoolMode (44)\n"));
}

// Pooled classes pick their size class by sizeof.
struct Small : QZPoolAllocated<Small> {
  // The virtual destructor lets a delete through this type pass on the size of the real object,
  // which selects the cache to release to.
  virtual ~Small() = default;
  std::uint64_t a = 1;
};

// Adds 24 bytes to the 16 of its base, so it lands in the 40 byte class.
struct Larger : Small {
  std::uint64_t more[3] = {2, 3, 4};
};

// Fills a 24 byte cell and fails in its constructor, after the cell has been taken.
struct Throws : QZPoolAllocated<Throws> {
  std::uint64_t a[3];
  Throws() { throw std::runtime_error("no"); }
};

TEST(PooledClassTest, NewAndDeleteUseTheCacheOfTheDynamicSize) {
  static_assert(QZPoolSizeClass(sizeof(Small)) == 16);
  static_assert(QZPoolSizeClass(sizeof(Larger)) == 40);
  // Sizes are rounded up to the next class, so 41 takes a 72 byte cell. Above 72 there is no
  // class, and the answer is 0.
  static_assert(QZPoolSizeClass(73) == 0 && QZPoolSizeClass(41) == 72 && QZPoolSizeClass(1) == 8);

  Small* small = new Small;
  Small* larger = new Larger;
  delete small;
  delete larger;  // through the base: the sized delete sees 40 bytes
  // Each cell went back to its own size's cache, last in first out.
  void* cell40 = QZPoolAlloc<40>();
  void* cell16 = QZPoolAlloc<16>();
  EXPECT_EQ(cell40, static_cast<void*>(larger));
  EXPECT_EQ(cell16, static_cast<void*>(small));
  QZPoolFree<16>(cell16);
  QZPoolFree<40>(cell40);
}

TEST(PooledClassTest, AFailedConstructionGivesTheCellBack) {
  // Taking a cell and putting it back shows which one comes next.
  void* probe = QZPoolAlloc<24>();
  QZPoolFree<24>(probe);
  // When a constructor throws, the language calls the matching operator delete. If that did not
  // return the cell to the same cache, the next allocation would give another address.
  EXPECT_THROW(new Throws, std::runtime_error);
  void* next = QZPoolAlloc<24>();
  EXPECT_EQ(next, probe);
  QZPoolFree<24>(next);
}

TEST(PooledClassTest, ThreadsTakeCellsFromListsOfTheirOwn) {
  constexpr int kThreads = 4;
  // The next cells of this thread's caches, before the others run.
  void* mine16 = QZPoolAlloc<16>();
  void* mine40 = QZPoolAlloc<40>();
  QZPoolFree<40>(mine40);
  QZPoolFree<16>(mine16);

  struct Seen {
    std::vector<const void*> cells;  // every object the thread made
    bool lastInFirstOut = false;
  };
  // The slots exist before the threads start, since each thread keeps a reference to its own one
  // and a growing vector would move them.
  std::vector<Seen> seen(kThreads);
  std::latch allAlive(kThreads);  // every thread's objects are alive at once
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&allAlive, &s = seen[t]] {
      std::vector<std::unique_ptr<Small>> objects;
      for (int i = 0; i < 1000; ++i) objects.push_back(std::make_unique<Larger>());
      for (int i = 0; i < 1000; ++i) objects.push_back(std::make_unique<Small>());
      for (const auto& o : objects) s.cells.push_back(o.get());
      // A released cell is the next one its thread's cache hands out.
      const void* last = objects.back().get();
      // Deleting the newest object and making another of the same class must give the same
      // address, whatever the other threads do meanwhile.
      objects.pop_back();
      auto again = std::make_unique<Small>();
      s.lastInFirstOut = again.get() == last;
      // No thread lets go of its objects until the others have made theirs. Otherwise a cell could
      // rightly be used twice, one after the other, and the count of distinct addresses below
      // would come out short.
      allAlive.arrive_and_wait();
    });
  for (auto& th : threads) th.join();

  std::set<const void*> everyCell;
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.lastInFirstOut);
    everyCell.insert(s.cells.begin(), s.cells.end());
  }
  // No cell served two objects alive at once ...
  EXPECT_EQ(everyCell.size(), std::size_t{kThreads * 2000});
  // ... and this thread's lists hand out the cells they would have before.
  void* next16 = QZPoolAlloc<16>();
  void* next40 = QZPoolAlloc<40>();
  // The other threads took and released thousands of cells in between, yet this thread still gets
  // the cells it saw at the start.
  EXPECT_EQ(next16, mine16);
  EXPECT_EQ(next40, mine40);
  QZPoolFree<40>(next40);
  QZPoolFree<16>(next16);
}

}  // namespace
}  // namespace QZSystem
