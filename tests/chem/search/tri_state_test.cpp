/*
 * Checks the three-valued logic type: its stored numbers and size, the complete and/or/not tables,
 * and equality by value. The operands are the shared constants, bound to short references so that
 * a table row stays readable.
 */
#include "chem/search/tri_state.h"

#include <gtest/gtest.h>

namespace QZChem {
namespace {

const QZTriState& F = QZTriState::False;
const QZTriState& T = QZTriState::True;
const QZTriState& M = QZTriState::Maybe;

TEST(TriState, ValuesAreStable) {
  EXPECT_EQ(F.GetValue(), 0);
  EXPECT_EQ(T.GetValue(), 1);
  EXPECT_EQ(M.GetValue(), 2);
  EXPECT_EQ(sizeof(QZTriState), 4u);
}

TEST(TriState, CombinatorTables) {
  struct Row {
    const QZTriState& a;
    const QZTriState& b;
    const QZTriState& andOf;
    const QZTriState& orOf;
  };
  // All nine ordered pairs are listed, so swapped operands are covered too. False settles an and,
  // True settles an or; otherwise Maybe wins, as in True and Maybe giving Maybe.
  const Row rows[] = {
      {F, F, F, F}, {F, T, F, T}, {F, M, F, M}, {T, F, F, T}, {T, T, T, T},
      {T, M, M, T}, {M, F, F, M}, {M, T, M, T}, {M, M, M, M},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(QZTriAnd(r.a, r.b), r.andOf) << r.a.GetValue() << " and " << r.b.GetValue();
    EXPECT_EQ(QZTriOr(r.a, r.b), r.orOf) << r.a.GetValue() << " or " << r.b.GetValue();
  }
  EXPECT_EQ(QZTriNot(T), F);
  EXPECT_EQ(QZTriNot(F), T);
  EXPECT_EQ(QZTriNot(M), M);
  // Answers are the shared constants themselves.
  EXPECT_EQ(&QZTriAnd(T, M), &QZTriState::Maybe);
  EXPECT_EQ(&QZTriOf(true), &QZTriState::True);
}

TEST(TriState, EqualityComparesValues) {
  EXPECT_TRUE(QZTriEqual(M, QZTriOr(M, M)));
  EXPECT_FALSE(QZTriNotEqual(M, M));
  EXPECT_TRUE(QZTriNotEqual(T, M));
  const QZTriState copy = M;
  EXPECT_TRUE(QZTriEqual(copy, M));
}

}  // namespace
}  // namespace QZChem
