/*
 * Exercises per-thread storage: values reached through a QZThreadLocal object or through the
 * static QZThreadValue, and the ids threads get. Tracked counts each construction and destruction
 * in static counters, which the fixture zeroes before each test, so a leaked or twice-destroyed
 * value shows up as a wrong total. The totals are exact, so a test joins its threads before its
 * last reading of them. Two helper structs read a value from their own destructors to probe the
 * order of teardown at thread exit.
 */
#include "platform/thread_local.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/thread_id.h"

namespace QZPlatform {
namespace {

// Counts constructions and destructions so tests can see that every value dies
// exactly once.
struct Tracked {
  // Atomic because constructors and destructors run on several threads at once.
  static inline std::atomic<int> made{0};
  static inline std::atomic<int> destroyed{0};
  // The 7 marks a newly built value, since the tests store other numbers before they look for it.
  int value = 7;
  Tracked() { ++made; }
  ~Tracked() { ++destroyed; }
};

class ThreadLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters are static and outlive each test object, so without this reset the counts of
    // earlier tests would be added in.
    Tracked::made = 0;
    Tracked::destroyed = 0;
  }
};

TEST_F(ThreadLocalTest, ObjectsOfOneTypeKeepSeparateValues) {
  QZThreadLocal<Tracked> a;
  QZThreadLocal<Tracked> b;
  a.Get().value = 1;
  b.Get().value = 2;
  EXPECT_EQ(a.Get().value, 1);
  EXPECT_EQ(b.Get().value, 2);
  EXPECT_EQ(&a.Get(), &a.Get());
  // Six Get calls have built just two values, one for each object.
  EXPECT_EQ(Tracked::made, 2);
}

TEST_F(ThreadLocalTest, ThreadsSeeOnlyTheirOwnValue) {
  QZThreadLocal<Tracked> local;
  local.Get().value = 42;
  int seenByOther = 0;
  std::thread other([&] {
    // The first Get on this thread builds its own value, so it reads 7 and not the 42 set outside.
    seenByOther = local.Get().value;
    local.Get().value = 99;
  });
  other.join();
  EXPECT_EQ(seenByOther, 7);
  EXPECT_EQ(local.Get().value, 42);
}

TEST_F(ThreadLocalTest, ThreadExitReleasesItsValues) {
  QZThreadLocal<Tracked> local;
  constexpr int kThreads = 50;
  for (int i = 0; i < kThreads; ++i) {
    std::thread t([&] { local.Get().value = i; });
    t.join();
  }
  // A value that outlived its thread would still be registered in the object.
  EXPECT_EQ(Tracked::made, kThreads);
  // The object is still alive here, so the 50 destructions come from thread exits and not from its
  // destructor.
  EXPECT_EQ(Tracked::destroyed, kThreads);
}

TEST_F(ThreadLocalTest, DestroyingTheObjectWhileThreadsRunReleasesEachValueOnce) {
  auto local = std::make_unique<QZThreadLocal<Tracked>>();
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::atomic<bool> destroyed{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      local->Get().value = 1;
      // Raised after Get, so that all eight values exist before the main thread destroys the
      // object.
      ++ready;
      while (!destroyed) std::this_thread::yield();
      // The thread ends after the object: its exit hook must not touch it.
    });
  }
  while (ready < kThreads) std::this_thread::yield();
  local.reset();
  EXPECT_EQ(Tracked::destroyed, kThreads);
  destroyed = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(Tracked::made, kThreads);
  // The count is still 8 after the exits; a second release by an exit hook would push it higher.
  EXPECT_EQ(Tracked::destroyed, kThreads);
}

TEST_F(ThreadLocalTest, NewObjectAfterOldOneGivesFreshValues) {
  std::thread t([] {
    {
      QZThreadLocal<Tracked> first;
      first.Get().value = 5;
    }
    QZThreadLocal<Tracked> second;
    EXPECT_EQ(second.Get().value, 7);
    // The first value died with its object while the thread was still running.
    EXPECT_EQ(Tracked::destroyed, 1);
  });
  t.join();
  EXPECT_EQ(Tracked::made, 2);
  EXPECT_EQ(Tracked::destroyed, 2);
}

// An object built before the thread's first Get is destroyed after the thread's
// other thread_local objects: its destructor may still use per-thread values.
struct LateUser {
  QZThreadLocal<Tracked>* local = nullptr;
  int* seen = nullptr;
  ~LateUser() {
    if (local != nullptr) *seen = local->Get().value;
  }
};

TEST_F(ThreadLocalTest, ValuesStayUsableFromThreadLocalDestructors) {
  QZThreadLocal<Tracked> local;
  int seen = 0;
  std::thread t([&] {
    // Must stand before the Get below: thread_local objects are destroyed in reverse order of
    // construction.
    static thread_local LateUser user;
    user.local = &local;
    user.seen = &seen;
    local.Get().value = 3;
  });
  t.join();
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(Tracked::made, Tracked::destroyed);
}

// QZThreadValue<Tracked> is used on spawned threads only, so every value it makes dies
// within the test.
TEST_F(ThreadLocalTest, ThreadValueIsOwnedByEachThreadUntilItEnds) {
  constexpr int kThreads = 8;
  std::atomic<int> fresh{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      Tracked& value = QZThreadValue<Tracked>::Get();
      if (value.value == 7) ++fresh;
      value.value = i;
      EXPECT_EQ(&QZThreadValue<Tracked>::Get(), &value);
      EXPECT_EQ(QZThreadValue<Tracked>::Get().value, i);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(fresh, kThreads);
  EXPECT_EQ(Tracked::made, kThreads);
  EXPECT_EQ(Tracked::destroyed, kThreads);
}

struct LateValueUser {
  int* seen = nullptr;
  ~LateValueUser() {
    if (seen != nullptr) *seen = QZThreadValue<Tracked>::Get().value;
  }
};

TEST_F(ThreadLocalTest, ThreadValueStaysUsableFromThreadLocalDestructors) {
  int seen = 0;
  std::thread t([&] {
    static thread_local LateValueUser user;
    user.seen = &seen;
    QZThreadValue<Tracked>::Get().value = 3;
  });
  t.join();
  EXPECT_EQ(seen, 3);
  // The Get in the late destructor found the existing value; building a new one would make this 2
  // and seen 7.
  EXPECT_EQ(Tracked::made, 1);
  EXPECT_EQ(Tracked::destroyed, 1);
}

TEST(ThreadIdTest, IdsDifferBetweenThreadsAndStayPutWithinOne) {
  const std::uint32_t mine = QZCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(mine, QZCurrentThreadId());
  std::uint32_t other = 0;
  std::thread t([&] { other = QZCurrentThreadId(); });
  t.join();
  EXPECT_NE(other, mine);
}

}  // namespace
}  // namespace QZPlatform
