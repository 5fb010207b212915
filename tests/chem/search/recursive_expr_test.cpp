/*
 * Checks a query expression that wraps a whole matcher and accepts a target atom when the
 * sub-pattern matches starting from that atom. The tests put the expression straight to single
 * atoms of small targets, then compare copies with the original, and last run the tree walks over
 * an expression to see that they descend into the wrapped query.
 */
#include "chem/search/recursive_expr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/search/expr_walk.h"
#include "chem/search/sub_search.h"
#include "chem/search/test_query.h"

namespace QZChem {
namespace {

using Testing::Matcher;
using Testing::Query;
using Testing::Target;

// Steps a fresh iterator idx places from the first atom, so idx must be below the atom count. The
// atom stays owned by mol, which has to outlive the returned pointer.
QZAtomBase* AtomAt(const QZMolBase& mol, unsigned idx) {
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  it->Advance(idx);
  return it->Target();
}

// In CO.CC atom 1 is the oxygen next to a matching carbon: it is refused because the pattern's
// first atom, C, has to sit on the atom asked about.
TEST(QZRecursExpr, AnswersThroughAtomMatchAndNeverOnBonds) {
  const QZRecursExpr expr(Matcher("CO"));
  EXPECT_EQ(expr.GetKind(), 21);
  const auto target = Target("CO.CC");
  EXPECT_EQ(expr.IsEquivalent(AtomAt(*target, 0)), QZTriState::True);
  EXPECT_EQ(expr.IsEquivalent(AtomAt(*target, 1)), QZTriState::False);
  EXPECT_EQ(expr.IsEquivalent(AtomAt(*target, 2)), QZTriState::False);
  std::unique_ptr<QZBondIter> bonds(target->GetBonds());
  EXPECT_EQ(expr.IsEquivalent(bonds->Target()), QZTriState::False);
  ASSERT_NE(expr.GetQueryMol(), nullptr);
  EXPECT_EQ(expr.GetQueryMol()->NumAtoms(), 2u);
}

TEST(QZRecursExpr, WithoutAMatcherAcceptsNothing) {
  const QZRecursExpr expr(nullptr);
  EXPECT_EQ(expr.GetQueryMol(), nullptr);
  const auto target = Target("C");
  EXPECT_EQ(expr.IsEquivalent(AtomAt(*target, 0)), QZTriState::False);
  const std::unique_ptr<QZRecursExpr> copy(expr.CreateCopy());
  EXPECT_EQ(copy->GetMatcher(), nullptr);
}

TEST(QZRecursExpr, CopiesMatchAlikeWithoutRepeatingHydrogenWarnings) {
  const QZRecursExpr expr(Matcher("C[#1]"));
  // The copy is made before the original has warned, so its silence below cannot come from a spent
  // warning copied along.
  const std::unique_ptr<QZRecursExpr> copy(expr.CreateCopy());
  ASSERT_NE(copy->GetMatcher(), expr.GetMatcher());
  const auto ethane = Target("CC");
  const auto explicitH = Target("C[H]");

  testing::internal::CaptureStderr();
  EXPECT_EQ(expr.IsEquivalent(AtomAt(*ethane, 0)), QZTriState::False);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("implicit hydrogen(s)"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(copy->IsEquivalent(AtomAt(*ethane, 0)), QZTriState::False);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(copy->IsEquivalent(AtomAt(*explicitH, 0)), QZTriState::True);
  EXPECT_EQ(expr.IsEquivalent(AtomAt(*explicitH, 0)), QZTriState::True);

  // A copied query with a recursive atom matches like the original.
  const auto query = Query("[$(CO)]C");
  const QZSubSearch original(*query);
  const QZSubSearch copied(original);
  // OCC and OC(C)C have a carbon bonded to both O and C, while CCC and CO lack one, so the copy is
  // compared on hits and misses.
  for (const char* text : {"OCC", "CCC", "OC(C)C", "CO"}) {
    const auto target = Target(text);
    EXPECT_EQ(original.SingleMatch(*target), copied.SingleMatch(*target)) << text;
  }
}

TEST(QZRecursExpr, TreeHelpersLookIntoTheSubPattern) {
  // 1 for the node, plus the nodes of two atom expressions (C: 1; [O;!R]: And, O, Not,
  // R: 4) and of the default bond (1).
  const QZRecursExpr expr(Matcher("C[O;!R]"));
  EXPECT_EQ(QZCountExprNodes(&expr), 7u);
  EXPECT_FALSE(QZExprHasAtomStereo(&expr));
  const QZRecursExpr stereo(Matcher("F[C@](Cl)Br"));
  EXPECT_TRUE(QZExprHasKind(&stereo, 22));
  EXPECT_TRUE(QZExprHasAtomStereo(&stereo));
  const QZRecursExpr hydrogen(Matcher("C[#1]"));
  EXPECT_TRUE(QZExprNamesHydrogen(&hydrogen));
}

}  // namespace
}  // namespace QZChem
