/*
 * Checks reference counting in QZSharedPtr and the type name built for it. Counted raises a
 * caller's counter on construction and lowers it in its destructor, so the tests read from a plain
 * int whether the object still lives. That int is declared outside the inner scope, so it outlives
 * the last pointer.
 */
#include "system/shared_ptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "system/type_id.h"

namespace QZSystem {
namespace {

struct Counted {
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  virtual ~Counted() { --*alive_; }
  int* alive_;
};

struct Derived final : Counted {
  using Counted::Counted;
};

TEST(SharedPtrTests, LastUseDeletesThroughTheVirtualDestructor) {
  int alive = 0;
  {
    QZSharedPtr<Counted> first(new Derived(&alive));
    EXPECT_EQ(first.use_count(), 1);
    {
      QZSharedPtr<Counted> second = first;
      EXPECT_EQ(first.use_count(), 2);
      EXPECT_EQ(second.get(), first.get());
    }
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(SharedPtrTests, CopiesReleasedOnSeveralThreadsDeleteOnce) {
  int alive = 0;
  {
    // Each closure holds its own copy and makes and drops 1000 more. The count is back to 1 only
    // after all threads are joined, and alive is touched again only by the last release.
    QZSharedPtr<Counted> shared(new Counted(&alive));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([copy = shared] {
        for (int i = 0; i < 1000; ++i) QZSharedPtr<Counted> local = copy;
      });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared.use_count(), 1);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace QZSystem

namespace QZTestTypes {
// Declared but never defined: the name can be built without a complete type.
class Thing;
}
QZ_TYPE_NAME(QZTestTypes::Thing, "class QZTestTypes::Thing");

namespace QZSystem {
namespace {

TEST(SharedPtrTests, TypeNameOfAVectorOfSharedPointers) {
  EXPECT_EQ(QZTypeName<std::vector<QZSharedPtr<QZTestTypes::Thing>>>::value,
            "class std::vector<class QZSystem::QZSharedPtr<class QZTestTypes::Thing>,"
            "class std::allocator<class QZSystem::QZSharedPtr<class QZTestTypes::Thing> > >");
}

}  // namespace
}  // namespace QZSystem
