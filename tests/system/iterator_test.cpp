/*
 * Walks the iterator kinds over small containers and compares the values seen, forwards and
 * backwards. A fixture supplies six nodes numbered 1 to 6 and a vector of pointers to them; Walk
 * and WalkBack turn a traversal into a vector of numbers. Most iterators are held through the
 * common base, so that one set of checks covers several kinds. Besides the order of visits, the
 * tests pin down who owns what: which kinds keep their own container, which take over an inner
 * iterator, and what a copy still needs once its source is gone. The last tests cover pooled
 * allocation on two threads and the fatal exit on dereferencing an empty iterator.
 */
#include "system/iterator.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "system/deque_iterators.h"
#include "system/filter_iterators.h"
#include "system/mapping_iterators.h"
#include "system/mem_pool.h"
#include "system/predicate.h"
#include "system/stl_iterator.h"
#include "system/vector_iterators.h"

namespace QZSystem {
namespace {

// The element type of these tests. CreateCopy makes a new heap node that the caller owns, while
// the partner pointer is copied as it is, so both nodes share one partner.
struct Node {
  int value = 0;
  Node* partner = nullptr;
  Node* CreateCopy() const { return new Node(*this); }
};

using NodeIter = QZIterBase<Node>;
using Owned = std::unique_ptr<NodeIter>;

// Accepts whatever it is given, so that a walk ending early is due to the iterator and not to the
// predicate.
class Accept final : public QZUnaryPredicate<Node> {
 public:
  bool operator()(const Node&) const override { return true; }
  Accept* CreateCopy() const override { return new Accept; }
};

// Rejects whatever it is given, which drives a filtering iterator's search through the whole
// container without a hit.
class Reject final : public QZUnaryPredicate<Node> {
 public:
  bool operator()(const Node&) const override { return false; }
  Reject* CreateCopy() const override { return new Reject; }
};

// Keeps 2, 4 and 6 of the fixture's nodes. The first and the last pointer differ in this: 1 is
// rejected and 6 accepted, so ToFirst has to search forward while ToLast does not.
class IsEven final : public QZUnaryPredicate<Node> {
 public:
  bool operator()(const Node& n) const override { return n.value % 2 == 0; }
  IsEven* CreateCopy() const override { return new IsEven; }
};

// Maps a node to its partner. The argument type is itself a pointer, so the call operator takes a
// reference to a constant pointer, not a pointer to a constant node.
class PartnerOf final : public QZUnaryFunction<Node*, Node*> {
 public:
  Node* operator()(Node* const& n) const override { return n->partner; }
  PartnerOf* CreateCopy() const override { return new PartnerOf; }
};

// Reads the values an iterator visits from where it stands, forwards.
std::vector<int> Walk(NodeIter& it) {
  // The loop ends when the iterator turns invalid, so the caller gets it back run out and has to
  // call ToFirst or ToLast before using it again.
  std::vector<int> seen;
  for (; it.IsValid(); it.Next()) seen.push_back(it.Target()->value);
  return seen;
}
// Starts where the iterator stands, so callers pass the result of ToLast to see the whole
// container.
std::vector<int> WalkBack(NodeIter& it) {
  std::vector<int> seen;
  for (; it.IsValid(); it.Prev()) seen.push_back(it.Target()->value);
  return seen;
}

class IteratorTest : public ::testing::Test {
 protected:
  // The nodes are created at full size before their addresses are taken, because a vector that
  // grew later would move them and leave ptrs_ and the partners dangling. Partners mirror each
  // other: index 0 points to index 5, so the node with value v has the partner with value 7 - v.
  IteratorTest() : nodes_(6) {
    for (int i = 0; i < 6; ++i) {
      nodes_[i].value = i + 1;
      nodes_[i].partner = &nodes_[5 - i];
      ptrs_.push_back(&nodes_[i]);
    }
  }
  std::vector<Node> nodes_;
  std::vector<Node*> ptrs_;
};

// The pooled kinds fit the cells they are meant for.
static_assert(QZPoolSizeClass(sizeof(QZEmptyIter<Node>)) == 8);
// An object is placed in the smallest cell that holds it, so a new field that pushes one of these
// classes past its cell fails here at compile time.
static_assert(QZPoolSizeClass(sizeof(QZVectorPtrIter<Node>)) == 24);
static_assert(QZPoolSizeClass(sizeof(QZDequePtrIter<Node>)) == 24);
static_assert(QZPoolSizeClass(sizeof(QZDerefPtrIter<PartnerOf>)) == 24);
static_assert(QZPoolSizeClass(sizeof(QZPtrArrayIter<Node>)) == 32);
static_assert(QZPoolSizeClass(sizeof(QZDequePtrCacheIter<Node>)) == 32);
static_assert(QZPoolSizeClass(sizeof(QZDerefVectorPtrIter<PartnerOf>)) == 32);
static_assert(QZPoolSizeClass(sizeof(QZVectorPtrCacheIter<Node>)) == 40);

TEST_F(IteratorTest, PositionalIteratorWrapsBeforeTheFirstElementAndBack) {
  Owned it(new QZVectorPtrIter<Node>(&ptrs_));
  ASSERT_TRUE(it->IsValid());
  EXPECT_EQ(it->Target(), &nodes_[0]);
  // Stepping back from the first element gives an invalid position that is still remembered: one
  // Next returns to the first element.
  it->Prev();
  EXPECT_FALSE(it->IsValid());
  it->Next();
  ASSERT_TRUE(it->IsValid());
  EXPECT_EQ(static_cast<Node*>(*it), &nodes_[0]);

  it->ToLast();
  EXPECT_EQ(it->Target()->value, 6);
  // Advance takes signed and unsigned counts, and a negative one moves backwards: from 6, -2 leads
  // to 4, and Retreat(3u) from there to 1.
  it->Advance(-2);
  EXPECT_EQ(it->Target()->value, 4);
  it->Retreat(3u);
  EXPECT_EQ(it->Target()->value, 1);
  // Six steps from the first of six elements end one past the last. ToFirst makes the iterator
  // usable again.
  it->Advance(6u);
  EXPECT_FALSE(it->IsValid());
  EXPECT_EQ(Walk(it->ToFirst()), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // The store's vector is read at every step: appended elements are reached.
  Node extra{7, nullptr};
  it->ToLast();
  ptrs_.push_back(&extra);
  it->Next();
  ASSERT_TRUE(it->IsValid());
  EXPECT_EQ(it->Target(), &extra);
}

TEST_F(IteratorTest, EmptyContainersGiveInvalidIterators) {
  const std::vector<Node*> none;
  const std::deque<Node*> no_deque;
  std::vector<Owned> iters;
  iters.emplace_back(new QZVectorPtrIter<Node>(&none));
  // A null array with a count of 3 must be treated as empty, just like a real array with a count
  // of 0.
  iters.emplace_back(new QZPtrArrayIter<Node>(nullptr, 3));
  iters.emplace_back(new QZPtrArrayIter<Node>(ptrs_.data(), 0));
  iters.emplace_back(new QZVectorIter<Node>(nullptr));
  iters.emplace_back(new QZVectorPtrCacheIter<Node>({}));
  iters.emplace_back(new QZDequePtrIter<Node>(nullptr));
  iters.emplace_back(new QZDequePtrCacheIter<Node>(&no_deque));
  iters.emplace_back(new QZPredVectorPtrIter<Accept>(Accept(), nullptr));
  iters.emplace_back(new QZPredVectorPtrIter<Accept>(Accept(), &none));
  iters.emplace_back(new QZPredIter<Accept>(Accept(), nullptr));
  iters.emplace_back(new QZEmptyIter<Node>);
  for (std::size_t i = 0; i < iters.size(); ++i) {
    EXPECT_FALSE(iters[i]->IsValid()) << i;
    // ToLast is the risky move on an empty container, since the last index, size minus 1, does not
    // exist.
    EXPECT_FALSE(iters[i]->ToLast().IsValid()) << i;
    EXPECT_FALSE(iters[i]->ToFirst().IsValid()) << i;
    EXPECT_FALSE(iters[i]->Next().IsValid()) << i;
    // QZCountIter is handed the iterator for good, which is why it gets a fresh copy here and the
    // vector keeps its own.
    EXPECT_EQ(QZCountIter(iters[i]->CreateCopy()), 0u) << i;
  }
}

TEST_F(IteratorTest, PositionalKindsWalkTheirContainers) {
  std::deque<Node*> deq(ptrs_.begin(), ptrs_.end());
  std::vector<Owned> iters;
  iters.emplace_back(new QZPtrArrayIter<Node>(ptrs_.data(), 6));
  iters.emplace_back(new QZVectorIter<Node>(&nodes_));
  iters.emplace_back(new QZVectorPtrCacheIter<Node>(ptrs_));
  iters.emplace_back(new QZVectorCacheIter<Node>(nodes_));
  iters.emplace_back(new QZDequePtrIter<Node>(&deq));
  // The same class takes a deque in two ways: a unique_ptr hands it over, and a plain pointer
  // lends it.
  iters.emplace_back(new QZDequePtrCacheIter<Node>(std::make_unique<std::deque<Node*>>(deq)));
  iters.emplace_back(new QZDequePtrCacheIter<Node>(&deq));
  for (std::size_t i = 0; i < iters.size(); ++i) {
    EXPECT_EQ(Walk(*iters[i]), (std::vector<int>{1, 2, 3, 4, 5, 6})) << i;
    EXPECT_EQ(WalkBack(iters[i]->ToLast()), (std::vector<int>{6, 5, 4, 3, 2, 1})) << i;
    iters[i]->ToFirst().Advance(2u);
    // A copy starts at its source's position, the third element, and then moves independently:
    // walking it to the end leaves the source at 3.
    Owned copy(iters[i]->CreateCopy());
    EXPECT_EQ(Walk(*copy), (std::vector<int>{3, 4, 5, 6})) << i;
    EXPECT_EQ(iters[i]->Target()->value, 3) << i;
  }
}

TEST_F(IteratorTest, CacheKindsOwnTheirContainers) {
  auto deq = std::make_unique<std::deque<Node*>>(ptrs_.begin(), ptrs_.begin() + 2);
  std::vector<Node*> vec(ptrs_.begin(), ptrs_.begin() + 2);
  std::vector<Node> values(nodes_.begin(), nodes_.begin() + 2);
  Owned borrowed(new QZDequePtrCacheIter<Node>(deq.get()));
  // The source reads the borrowed deque, but its copy must carry a deque of its own, because the
  // borrowed one is destroyed before the copy is walked. The borrowing iterator itself is not used
  // after that.
  Owned from_borrowed(borrowed->CreateCopy());
  Owned vec_cache(new QZVectorPtrCacheIter<Node>(vec));
  Owned value_cache(new QZVectorCacheIter<Node>(values));
  Owned value_copy(value_cache->CreateCopy());
  deq.reset();
  vec.clear();
  values.clear();
  EXPECT_EQ(Walk(*from_borrowed), (std::vector<int>{1, 2}));
  EXPECT_EQ(Walk(*vec_cache), (std::vector<int>{1, 2}));
  // The copy of a value cache must not lean on its source either, so the source is deleted first.
  value_cache.reset();
  EXPECT_EQ(Walk(*value_copy), (std::vector<int>{1, 2}));
}

TEST_F(IteratorTest, OwnedPointerIteratorCopiesItsElementsAndRestarts) {
  std::vector<std::unique_ptr<Node>> owned;
  for (int v : {10, 20, 30, 40}) owned.push_back(std::make_unique<Node>(Node{v, nullptr}));
  auto it = std::make_unique<QZVectorOwnedPtrIter<Node>>(std::move(owned));
  it->Advance(2u);
  ASSERT_EQ(it->Target()->value, 30);
  Owned copy(it->CreateCopy());
  ASSERT_TRUE(copy->IsValid());
  // Unlike the positional kinds, a copy of this one starts again at the first element: the source
  // stood at 30, the copy stands at 10.
  EXPECT_EQ(copy->Target()->value, 10);
  // Different addresses show that the elements were cloned. Sharing them would leave the copy with
  // dangling pointers after the reset below.
  EXPECT_NE(copy->Target(), it->ToFirst().Target());
  it.reset();  // deletes the original elements
  EXPECT_EQ(Walk(*copy), (std::vector<int>{10, 20, 30, 40}));
}

TEST_F(IteratorTest, FilteredVectorIteratorStopsAtANullEntry) {
  Node a{1, nullptr}, b{2, nullptr};
  std::vector<Node*> with_gap{&a, nullptr, &b};
  Owned it(new QZPredVectorPtrIter<Accept>(Accept(), &with_gap));
  // A null entry is not skipped but ends the walk, so the node behind it is not reached from the
  // front.
  EXPECT_EQ(Walk(*it), (std::vector<int>{1}));
  EXPECT_EQ(QZCountIter(new QZPredVectorPtrIter<Accept>(Accept(), &with_gap)), 1u);
  // Backwards from b the null entry stops the walk as well.
  EXPECT_EQ(WalkBack(it->ToLast()), (std::vector<int>{2}));
}

TEST_F(IteratorTest, FilteredVectorIteratorRejectingEverythingIsNeverValid) {
  // Construction, ToFirst and ToLast each have to search past six rejected elements and then stop,
  // whichever end they start from.
  Owned it(new QZPredVectorPtrIter<Reject>(Reject(), &ptrs_));
  EXPECT_FALSE(it->IsValid());
  EXPECT_FALSE(it->ToFirst().IsValid());
  EXPECT_FALSE(it->ToLast().IsValid());
}

TEST_F(IteratorTest, FilteredVectorIteratorVisitsAcceptedElementsBothWays) {
  const IsEven even;
  const QZUnaryPredicate<Node>& as_base = even;
  Owned held_by_value(new QZPredVectorPtrIter<IsEven>(even, &ptrs_));
  // With the abstract base as template argument the predicate cannot be stored by value, so the
  // iterator has to keep a copy made through CreateCopy.
  Owned held_by_copy(new QZPredVectorPtrIter<QZUnaryPredicate<Node>>(as_base, &ptrs_));
  for (NodeIter* it : {held_by_value.get(), held_by_copy.get()}) {
    EXPECT_EQ(Walk(*it), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(WalkBack(it->ToLast()), (std::vector<int>{6, 4, 2}));
    it->ToFirst().Advance(1);
    EXPECT_EQ(it->Target()->value, 4);
    it->Advance(-1);
    EXPECT_EQ(it->Target()->value, 2);
    // Two accepted steps on from 2 lead to 6, and the copy is taken there through the reference
    // that Advance returns.
    Owned copy(it->Advance(2u).CreateCopy());
    EXPECT_EQ(copy->Target()->value, 6);
  }
  EXPECT_EQ(QZCountIter(new QZPredVectorPtrIter<IsEven>(even, &ptrs_)), 3u);
}

TEST_F(IteratorTest, PredicateIteratorAdvancesOverAcceptedElementsOnly) {
  // The inner iterator is handed over with new, and the filter owns it from here on.
  Owned it(new QZPredIter<IsEven>(IsEven(), new QZVectorPtrIter<Node>(&ptrs_)));
  ASSERT_EQ(it->Target()->value, 2);
  // Steps count accepted elements, not positions: two steps from 2 pass over 3 and 5 and end at 6.
  it->Advance(2u);
  EXPECT_EQ(it->Target()->value, 6);
  it->Retreat(1u);
  EXPECT_EQ(it->Target()->value, 4);
  it->Advance(5u);  // runs out
  EXPECT_FALSE(it->IsValid());
  EXPECT_EQ(WalkBack(it->ToLast()), (std::vector<int>{6, 4, 2}));
  // The copy needs an inner iterator of its own, since the source and its inner one are deleted
  // before the walk.
  Owned copy(it->ToFirst().CreateCopy());
  it.reset();
  EXPECT_EQ(Walk(*copy), (std::vector<int>{2, 4, 6}));
  // The walk has just run the copy out, yet the count is 3, so counting starts from the first
  // element and not from the current position.
  EXPECT_EQ(QZCountIter(copy.release()), 3u);
}

TEST_F(IteratorTest, ConcatOfAnExhaustedAndAFreshIteratorStandsOnTheFreshOne) {
  NodeIter* exhausted = new QZVectorPtrIter<Node>(&ptrs_);
  exhausted->ToLast().Next();
  ASSERT_FALSE(exhausted->IsValid());
  std::vector<Node*> tail{&nodes_[0], &nodes_[1]};
  // Concat takes over both iterators, so the chain alone is put in a smart pointer.
  Owned chain(exhausted->Concat(new QZVectorPtrIter<Node>(&tail)));
  ASSERT_TRUE(chain->IsValid());
  EXPECT_EQ(chain->Target(), &nodes_[0]);
  // The first part is not rewound on joining, so its six elements do not show up in this walk.
  EXPECT_EQ(Walk(*chain), (std::vector<int>{1, 2}));
}

TEST_F(IteratorTest, ConcatWalksItsPartsAndSkipsEmptyOnes) {
  const std::vector<Node*> none;
  std::vector<Node*> head(ptrs_.begin(), ptrs_.begin() + 2), tail(ptrs_.begin() + 4, ptrs_.end());
  // The chain starts with an empty part, so it has to move on to the next one before it is valid.
  NodeIter* chain = (new QZVectorPtrIter<Node>(&none))->Concat(new QZVectorPtrIter<Node>(&head));
  NodeIter* same = chain->Concat(new QZEmptyIter<Node>);
  EXPECT_EQ(same, chain);  // a concatenation appends to itself
  chain = chain->Concat(new QZVectorPtrIter<Node>(&tail));
  ASSERT_EQ(chain->Concat(nullptr), chain);
  Owned owned(chain);
  EXPECT_EQ(Walk(*chain), (std::vector<int>{1, 2, 5, 6}));
  EXPECT_EQ(WalkBack(chain->ToLast()), (std::vector<int>{6, 5, 2, 1}));
  // Moves cross the border between parts: three steps from 1 pass 2 and 5 to 6, and two steps back
  // from there return to 2 in the part before.
  chain->ToFirst().Advance(3u);
  EXPECT_EQ(chain->Target()->value, 6);
  chain->Retreat(2);
  EXPECT_EQ(chain->Target()->value, 2);
  Owned copy(chain->CreateCopy());
  owned.reset();
  // The copy keeps its place inside the chain and walks on from 2. The count below still gives all
  // four elements, as it starts at the front.
  EXPECT_EQ(Walk(*copy), (std::vector<int>{2, 5, 6}));
  EXPECT_EQ(QZCountIter(copy.release()), 4u);
}

TEST_F(IteratorTest, ConcatOfEmptyPartsIsInvalid) {
  const std::vector<Node*> none;
  Owned chain((new QZEmptyIter<Node>)->Concat(new QZVectorPtrIter<Node>(&none)));
  EXPECT_FALSE(chain->IsValid());
  EXPECT_FALSE(chain->ToLast().IsValid());
  EXPECT_FALSE(chain->ToFirst().IsValid());
  // With no element in either part, a step in either direction has to come to an end instead of
  // searching on.
  EXPECT_FALSE(chain->Next().IsValid());
  EXPECT_FALSE(chain->Prev().IsValid());
}

TEST_F(IteratorTest, MappingIteratorsHandOutTheFunctorsImage) {
  Owned mapped(new QZDerefPtrIter<PartnerOf>(PartnerOf(), new QZVectorPtrIter<Node>(&ptrs_)));
  EXPECT_EQ(Walk(*mapped), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  mapped->ToLast();
  EXPECT_EQ(mapped->Target()->value, 1);
  // One step back from the last node leads to node 5, whose partner is 2, so the copy goes on with
  // 2 and then 1.
  Owned mapped_copy(mapped->Retreat(1u).CreateCopy());
  mapped.reset();
  EXPECT_EQ(Walk(*mapped_copy), (std::vector<int>{2, 1}));
  // Navigation answers the mapping iterator itself; without an inner one it is invalid.
  EXPECT_EQ(&mapped_copy->ToLast(), mapped_copy.get());
  EXPECT_EQ(&mapped_copy->ToFirst(), mapped_copy.get());
  EXPECT_EQ(mapped_copy->Target()->value, 6);
  // A missing inner iterator is allowed: navigation still returns the mapping iterator, which
  // simply stays invalid.
  QZDerefPtrIter<PartnerOf> without(PartnerOf(), nullptr);
  EXPECT_FALSE(without.IsValid());
  EXPECT_EQ(&without.ToFirst(), &without);
  EXPECT_EQ(&without.ToLast(), &without);
  EXPECT_FALSE(without.Next().IsValid());

  // This kind reads the vector directly and applies the functor without an inner iterator in
  // between. The walk back gives 1 to 6, since node 6 has partner 1.
  Owned over_vector(new QZDerefVectorPtrIter<PartnerOf>(PartnerOf(), &ptrs_));
  EXPECT_EQ(Walk(*over_vector), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(WalkBack(over_vector->ToLast()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(IteratorTest, ConstIteratorForwardsToItsInner) {
  std::unique_ptr<QZIterBase<const Node>> it(new QZConstIter<Node>(new QZVectorPtrIter<Node>(&ptrs_)));
  const Node* first = it->Target();
  EXPECT_EQ(first, &nodes_[0]);
  it->Advance(5u);
  EXPECT_EQ(it->Target()->value, 6);
  // The copy is made at 5, one before the last, and must survive its source. Two steps from there
  // go to 6 and then past the end.
  std::unique_ptr<QZIterBase<const Node>> copy(it->ToLast().Prev().CreateCopy());
  it.reset();
  EXPECT_EQ(copy->Target()->value, 5);
  EXPECT_FALSE(copy->Next().Next().IsValid());
}

TEST_F(IteratorTest, StlIteratorWalksStandardContainers) {
  const std::vector<std::string> words{"alpha", "beta", "gamma"};
  std::unique_ptr<QZIterBase<const std::string>> it(new QZSTLIter<std::vector<std::string>>(&words));
  std::vector<std::string> seen;
  for (; it->IsValid(); it->Next()) seen.push_back(*it->Target());
  EXPECT_EQ(seen, words);
  EXPECT_EQ(*it->ToLast().Target(), "gamma");
  EXPECT_EQ(*it->Retreat(2u).Target(), "alpha");
  EXPECT_FALSE(it->Prev().IsValid());

  // A deque is used for bool because std::vector<bool> packs its bits and has no bool objects an
  // iterator could point to.
  const std::deque<bool> flags{true, false};
  EXPECT_EQ(QZCountIter<const bool>(new QZSTLIter<std::deque<bool>>(&flags)), 2u);
}

TEST_F(IteratorTest, PooledIteratorsWorkOnEveryThread) {
  // Each thread allocates from and releases to its own caches; the loading thread
  // uses the process-wide ones.
  auto churn = [this] {
    std::vector<Owned> live;
    for (int round = 0; round < 200; ++round) {
      live.emplace_back(new QZVectorPtrIter<Node>(&ptrs_));
      live.emplace_back(new QZEmptyIter<Node>);
      live.emplace_back(new QZPtrArrayIter<Node>(ptrs_.data(), 6));
      live.emplace_back(new QZVectorPtrCacheIter<Node>(ptrs_));
      live.emplace_back(live.front()->CreateCopy());
      // Dropping the four oldest iterators in every third round mixes releases with allocations,
      // so that freed cells come back into use while others are alive.
      if (round % 3 == 0) live.erase(live.begin(), live.begin() + 4);
    }
    std::uint32_t total = 0;
    // Release passes the iterator to QZCountIter, leaving the smart pointer empty so that it is
    // not deleted twice.
    for (auto& it : live) total += QZCountIter(it.release());
    return total;
  };
  const std::uint32_t here = churn();
  std::uint32_t there = 0;
  std::thread other([&] { there = churn(); });
  other.join();
  // The same sequence runs on both threads, so the sums must agree; a cell shared by two live
  // iterators could upset them.
  EXPECT_EQ(here, there);
  EXPECT_GT(here, 0u);
}

using IteratorDeathTest = IteratorTest;

TEST_F(IteratorDeathTest, DereferencingAnEmptyIteratorEndsTheProcess) {
  // The statement runs in a child process, which has to exit with code 1 and print the message, so
  // the test program itself carries on. The second case reaches the same error through the base
  // class and the conversion to a pointer.
  EXPECT_EXIT(
      {
        QZEmptyIter<Node> empty;
        Node* target = empty.Target();
        (void)target;
      },
      ::testing::ExitedWithCode(1), "Dereferencing empty iterator");
  EXPECT_EXIT(
      {
        Owned empty(new QZEmptyIter<Node>);
        Node* target = *empty;
        (void)target;
      },
      ::testing::ExitedWithCode(1), "Fatal: Dereferencing empty iterator");
}

}  // namespace
}  // namespace QZSystem
