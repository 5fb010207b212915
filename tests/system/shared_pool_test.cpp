#include "system/shared_pool.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "system/container.h"

namespace QZSystem {
namespace {

struct Cell {
  void* p;
  std::size_t bytes;
  unsigned char fill;
};

// Takes cells of every size up to the largest pooled one and a little beyond, each
// filled with its own byte.
std::vector<Cell> TakeCells(int rounds, unsigned char seed) {
  std::vector<Cell> cells;
  for (int r = 0; r < rounds; ++r)
    for (std::size_t bytes = 1; bytes <= QZSharedPoolMaxBytes + 8; bytes += 7) {
      const auto fill = static_cast<unsigned char>(seed + cells.size());
      void* p = QZSharedPoolAllocate(bytes);
      std::memset(p, fill, bytes);
      cells.push_back({p, bytes, fill});
    }
  return cells;
}

bool Intact(const Cell& cell) {
  const auto* bytes = static_cast<const unsigned char*>(cell.p);
  for (std::size_t i = 0; i < cell.bytes; ++i)
    if (bytes[i] != cell.fill) return false;
  return true;
}

void ReleaseAll(const std::vector<Cell>& cells) {
  for (const Cell& cell : cells) QZSharedPoolRelease(cell.p, cell.bytes);
}

TEST(SharedPoolTest, LiveCellsAreDistinctAndKeepTheirBytes) {
  // Enough cells to pass a thread's own lists and the blocks several times.
  const std::vector<Cell> cells = TakeCells(400, 1);
  std::set<void*> distinct;
  for (const Cell& cell : cells) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cell.p) % 8, 0u);
    distinct.insert(cell.p);
  }
  EXPECT_EQ(distinct.size(), cells.size());
  // Sizes that are multiples of 16 (as those of 16-byte aligned objects are) get 16-byte
  // aligned cells.
  for (const Cell& cell : cells) {
    if (cell.bytes % 16 == 0) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cell.p) % 16, 0u) << cell.bytes;
    }
  }
  std::vector<Cell> aligned;
  for (int i = 0; i < 300; ++i)
    for (std::size_t bytes = 16; bytes <= QZSharedPoolMaxBytes; bytes += 16) {
      aligned.push_back({QZSharedPoolAllocate(bytes), bytes, 0});
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.back().p) % 16, 0u) << bytes;
    }
  ReleaseAll(aligned);
  for (const Cell& cell : cells) ASSERT_TRUE(Intact(cell));
  ReleaseAll(cells);
  // Released cells serve again.
  const std::vector<Cell> again = TakeCells(400, 2);
  for (const Cell& cell : again) ASSERT_TRUE(Intact(cell));
  ReleaseAll(again);
  QZSharedPoolRelease(nullptr, 8);
}

TEST(SharedPoolTest, CellsMayBeReleasedOnAnotherThreadAfterTheirThreadEnded) {
  // Taken on a thread that ends before they are released here.
  std::vector<Cell> theirs;
  std::thread([&] { theirs = TakeCells(300, 3); }).join();
  const std::vector<Cell> ours = TakeCells(300, 4);
  for (const Cell& cell : theirs) ASSERT_TRUE(Intact(cell));
  ReleaseAll(theirs);
  // Taken here, released on threads that end, while this thread keeps taking.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([half = std::vector<Cell>(ours.begin() + t * ours.size() / 4,
                                                   ours.begin() + (t + 1) * ours.size() / 4)] {
      for (const Cell& cell : half) ASSERT_TRUE(Intact(cell));
      ReleaseAll(half);
      ReleaseAll(TakeCells(50, 5));
    });
  const std::vector<Cell> more = TakeCells(300, 6);
  for (std::thread& thread : threads) thread.join();
  for (const Cell& cell : more) ASSERT_TRUE(Intact(cell));
  ReleaseAll(more);
}

TEST(SharedPoolTest, CellsHandedOnInBatchesAndLeftByEndedThreadsServeOnceEach) {
  // Far more cells than a thread keeps, released on threads that end with part-filled
  // lists of their own: the shared lists receive whole batches and loose cells, and hand
  // each cell out once again, whole.
  constexpr std::size_t kBytes = 40;
  constexpr std::size_t kCells = 5000;
  std::vector<void*> taken(kCells);
  for (void*& cell : taken) cell = QZSharedPoolAllocate(kBytes);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t)
    threads.emplace_back([&taken, t] {
      // Uneven shares, and a few cells taken while releasing, so that every thread ends
      // with lists that are neither empty nor whole batches.
      const std::size_t begin = t * 1171;
      const std::size_t end = t == 3 ? kCells : begin + 1171;
      std::vector<void*> few;
      for (std::size_t i = begin; i < end; ++i) {
        QZSharedPoolRelease(taken[i], kBytes);
        if (i % (7 + t) == 0) few.push_back(QZSharedPoolAllocate(kBytes));
      }
      for (void* cell : few) QZSharedPoolRelease(cell, kBytes);
    });
  for (std::thread& thread : threads) thread.join();
  std::vector<Cell> again;
  std::set<void*> distinct;
  for (std::size_t i = 0; i < 2 * kCells; ++i) {
    const auto fill = static_cast<unsigned char>(i);
    void* p = QZSharedPoolAllocate(kBytes);
    std::memset(p, fill, kBytes);
    again.push_back({p, kBytes, fill});
    distinct.insert(p);
  }
  EXPECT_EQ(distinct.size(), again.size());
  for (const Cell& cell : again) ASSERT_TRUE(Intact(cell));
  ReleaseAll(again);
}

TEST(SharedPoolTest, GenericDataMovesBetweenThreads) {
  // Objects made on one thread and copied, changed and freed on others, as molecules
  // handed between worker threads are.
  std::vector<std::unique_ptr<QZContainer>> made(8);
  std::vector<std::thread> makers;
  for (std::size_t t = 0; t < made.size(); ++t)
    makers.emplace_back([&made, t] {
      auto container = std::make_unique<QZContainer>();
      for (int i = 0; i < 100; ++i) {
        container->AddData<bool>(1000 + i, i % 2 == 0);
        container->AddData<double>(2000 + i, i + 0.5);
        container->AddData<std::string>(3000 + i, "item " + std::to_string(t * 1000 + i));
      }
      made[t] = std::move(container);
    });
  for (std::thread& maker : makers) maker.join();
  std::vector<std::thread> users;
  for (std::size_t t = 0; t < made.size(); ++t)
    users.emplace_back([&made, t] {
      const std::unique_ptr<QZContainer> container = std::move(made[t]);
      const QZContainer copy(*container);
      for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(copy.GetData<bool>(1000 + i), i % 2 == 0);
        EXPECT_EQ(copy.GetData<double>(2000 + i), i + 0.5);
        EXPECT_EQ(copy.GetData<std::string>(3000 + i), "item " + std::to_string(t * 1000 + i));
      }
      for (int i = 0; i < 100; i += 2) container->DeleteData(1000 + i);
      EXPECT_FALSE(container->HasData(1000));
      EXPECT_TRUE(container->HasData(1001));
    });
  for (std::thread& user : users) user.join();
}

TEST(SharedPoolTest, AChildForkedWhileAnotherThreadUsesThePoolCanUseIt) {
  // Another thread keeps passing cells through the shared lists while this one forks.
  // Neither it nor the child uses the heap, whose own locks a sanitizer's allocator may
  // not release in the child: only the pool's locks are tested.
  constexpr std::size_t kCells = 2000;
  constexpr std::size_t kBytes = 24;
  {
    // The blocks that the busy thread and the children need, made before it starts.
    std::vector<void*> warm(3 * kCells);
    for (void*& cell : warm) cell = QZSharedPoolAllocate(kBytes);
    for (void* cell : warm) QZSharedPoolRelease(cell, kBytes);
  }
  std::atomic<bool> stop{false};
  std::thread busy([&] {
    static void* cells[kCells];
    while (!stop) {
      for (void*& cell : cells) cell = QZSharedPoolAllocate(kBytes);
      for (void* cell : cells) QZSharedPoolRelease(cell, kBytes);
    }
  });
  bool childsOk = true;
  for (int round = 0; round < 200 && childsOk; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      // More cells than a thread keeps: the child goes to the shared lists both ways.
      static unsigned char* cells[kCells];
      bool intact = true;
      for (std::size_t i = 0; i < kCells; ++i) {
        cells[i] = static_cast<unsigned char*>(QZSharedPoolAllocate(kBytes));
        std::memset(cells[i], static_cast<int>(i & 0xff), kBytes);
      }
      for (std::size_t i = 0; i < kCells; ++i) {
        intact = intact && cells[i][0] == (i & 0xff) && cells[i][kBytes - 1] == (i & 0xff);
        QZSharedPoolRelease(cells[i], kBytes);
      }
      _exit(intact ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the child hung";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    childsOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  stop = true;
  busy.join();
  EXPECT_TRUE(childsOk);
}

}  // namespace
}  // namespace QZSystem
