/*
 * Checks the predicate combinators for their truth values, their short-circuit order and the
 * lifetime of what they hold. A combinator keeps its own copies of its operands, so temporaries
 * can be passed in. The counting predicate makes evaluation visible by sharing one external
 * counter among its copies.
 */
#include "system/predicate.h"

#include <gtest/gtest.h>

#include <memory>

namespace QZSystem {
namespace {

// Answers a fixed result and counts its calls in a counter it shares with its copies.
class Counting final : public QZUnaryPredicate<int> {
 public:
  Counting(bool answer, int* calls) : answer_(answer), calls_(calls) {}
  bool operator()(const int&) const override {
    ++*calls_;
    return answer_;
  }
  Counting* CreateCopy() const override { return new Counting(*this); }

 private:
  bool answer_;
  // Not owned: the counter must outlive every copy, including those held inside a combinator.
  int* calls_;
};

class IsEven final : public QZUnaryPredicate<int> {
 public:
  bool operator()(const int& x) const override { return x % 2 == 0; }
  IsEven* CreateCopy() const override { return new IsEven; }
};

TEST(PredicateTest, AndSkipsTheRightOperandWhenTheLeftRejects) {
  int left_calls = 0, right_calls = 0;
  // Both operands are temporaries that are gone after this statement, so the calls below run on
  // copies, which still reach the local counters.
  const QZAnd<int> both(Counting(false, &left_calls), Counting(true, &right_calls));
  EXPECT_FALSE(both(1));
  EXPECT_EQ(left_calls, 1);
  EXPECT_EQ(right_calls, 0);

  const QZAnd<int> accepting(Counting(true, &left_calls), Counting(false, &right_calls));
  EXPECT_FALSE(accepting(1));
  // The counter was still 0 after the first half, so this 1 comes from the accepting left operand
  // alone.
  EXPECT_EQ(right_calls, 1);
}

TEST(PredicateTest, OrSkipsTheRightOperandWhenTheLeftAccepts) {
  int left_calls = 0, right_calls = 0;
  const QZOr<int> either(Counting(true, &left_calls), Counting(false, &right_calls));
  EXPECT_TRUE(either(1));
  EXPECT_EQ(right_calls, 0);

  const QZOr<int> rejecting(Counting(false, &left_calls), Counting(true, &right_calls));
  EXPECT_TRUE(rejecting(1));
  EXPECT_EQ(right_calls, 1);
}

TEST(PredicateTest, CombinatorsEvaluateTheirOperands) {
  const IsEven even;
  const QZNot<int> odd(even);
  const QZAnd<int> even_and_not_even(even, odd);
  const QZOr<int> even_or_odd(even, odd);
  for (int x : {-3, 0, 1, 2, 7}) {
    EXPECT_EQ(odd(x), x % 2 != 0) << x;
    EXPECT_FALSE(even_and_not_even(x)) << x;
    EXPECT_TRUE(even_or_odd(x)) << x;
  }
}

TEST(PredicateTest, CopiesAreDeepAndOutliveTheOriginal) {
  // Nests combinators so that a copy has to duplicate several levels. With 3, the left side is
  // true but the right is false; with 4, the left is already false.
  auto original = std::make_unique<QZAnd<int>>(QZNot<int>(IsEven()), QZOr<int>(IsEven(), QZIsFalse<int>()));
  std::unique_ptr<QZUnaryPredicate<int>> copy(original->CreateCopy());
  // Deleting the original first would leave a shallow copy pointing at destroyed operands.
  original.reset();
  EXPECT_FALSE((*copy)(3));
  EXPECT_FALSE((*copy)(4));
  std::unique_ptr<QZUnaryPredicate<int>> copy_of_copy(copy->CreateCopy());
  copy.reset();
  EXPECT_FALSE((*copy_of_copy)(5));
}

TEST(PredicateTest, ConstantsAndTheirCopies) {
  const QZUnaryTrue<int> always;
  const QZIsFalse<int> never;
  EXPECT_TRUE(always(0));
  EXPECT_FALSE(never(0));
  std::unique_ptr<QZUnaryPredicate<int>> always_copy(always.CreateCopy());
  // A copy of QZUnaryTrue can be used as a QZIsTrue, so its dynamic type may differ from the
  // source's.
  EXPECT_NE(dynamic_cast<QZIsTrue<int>*>(always_copy.get()), nullptr);
  EXPECT_TRUE((*always_copy)(1));
  std::unique_ptr<QZUnaryPredicate<int>> never_copy(never.CreateCopy());
  EXPECT_FALSE((*never_copy)(1));
  std::unique_ptr<QZUnaryPredicate<int>> true_copy(QZIsTrue<int>().CreateCopy());
  EXPECT_TRUE((*true_copy)(1));
}

}  // namespace
}  // namespace QZSystem
