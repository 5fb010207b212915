// Query analyses of the screens: recursive SMARTS splits, open elements, expression
// kinds, complete queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "chem/screen/query_checks.h"
#include "chem/search/expr_walk.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/test_query.h"

namespace QZChem {
namespace {

std::unique_ptr<QZQMolBase> Smarts(const char* text) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  EXPECT_TRUE(QZParseSmarts(*query, text, 0)) << text;
  return query;
}

TEST(QueryChecks, RecursiveSplits) {
  const struct {
    const char* query;  // test-query language: explicit nesting of OR and AND
    std::uint32_t orCount, andCount;
  } cases[] = {
      {"[$(C)]", 1, 0},
      {"[$(C),$(N)]", 2, 0},
      {"[$(C),$(N),$(O)]", 3, 0},      // (a OR b) OR c
      {"[$(C),C]", 0, 0},              // a plain element among the operands
      {"[$(C)$(N)]", 0, 2},            // a AND b
      {"[$(C)!$(N)]", 0, 1},           // a AND NOT b: the NOT is passed over
      {"[$(C)C]", 0, 0},
      {"[$(C),$(N);$(O)]", 0, 0},      // an OR under the AND
      {"[$(C)$(N);$(O),$(S)]", 0, 0},  // an AND under the OR
      {"[$(C)].[$(N)]", 0, 0},         // two atoms
      {"C", 0, 0},
  };
  for (const auto& c : cases) {
    const auto query = Testing::Query(c.query);
    QZSubQueryList list = {query.get()};  // both clear the list first
    EXPECT_EQ(QZSplitRecursiveOrQuery(list, *query), c.orCount) << c.query;
    EXPECT_EQ(list.size(), c.orCount) << c.query;
    list = {query.get()};
    EXPECT_EQ(QZSplitRecursiveAndQuery(list, *query), c.andCount) << c.query;
    EXPECT_EQ(list.size(), c.andCount) << c.query;
  }
}

// The sub-queries are those of the recursive expressions, breadth first, left before
// right, and as the SMARTS parser nests them.
TEST(QueryChecks, SplitHandsOutTheSubQueries) {
  const auto query = Smarts("[$(CC),$(N),$(OCC)]");
  QZSubQueryList list;
  ASSERT_EQ(QZSplitRecursiveOrQuery(list, *query), 3u);
  std::multiset<unsigned> sizes;
  for (const QZQMolBase* sub : list) sizes.insert(sub->NumAtoms());
  EXPECT_EQ(sizes, (std::multiset<unsigned>{1, 2, 3}));

  const auto both = Smarts("[$(CC);!$(N);$(OCC)]");
  ASSERT_EQ(QZSplitRecursiveAndQuery(list, *both), 2u);
  sizes.clear();
  for (const QZQMolBase* sub : list) sizes.insert(sub->NumAtoms());
  EXPECT_EQ(sizes, (std::multiset<unsigned>{2, 3}));
}

TEST(QueryChecks, UndefinedElements) {
  const struct {
    const char* query;
    bool undefined;
  } cases[] = {{"CC", false}, {"c1ccccc1", false}, {"[#7]", false}, {"C[C,N]", true},
               {"C*", true},  {"[!C]", true},        {"[C,C]", false}};
  for (const auto& c : cases) EXPECT_EQ(QZQueryHasUndefinedElement(*Testing::Query(c.query)), c.undefined) << c.query;
  const auto empty = Testing::Query("");
  EXPECT_FALSE(QZQueryHasUndefinedElement(*empty));
  // An atom without an expression fixes nothing.
  QZQueryMolecule bare;
  bare.NewAtom(6u);
  EXPECT_TRUE(QZQueryHasUndefinedElement(bare));
}

TEST(QueryChecks, ExpressionKinds) {
  const auto chain = Testing::Query("C-C");
  std::set<int> atomKinds, bondKinds;
  QZCollectQueryAtomExprKinds(*chain, atomKinds);
  QZCollectQueryBondExprKinds(*chain, bondKinds);
  ASSERT_FALSE(atomKinds.empty());
  ASSERT_FALSE(bondKinds.empty());
  EXPECT_TRUE(QZQueryUsesOnlyAtomExprKinds(*chain, atomKinds));
  EXPECT_FALSE(QZQueryUsesOnlyAtomExprKinds(*chain, {}));
  EXPECT_TRUE(QZQueryUsesOnlyBondExprKinds(*chain, bondKinds));
  std::set<int> fewer = bondKinds;
  fewer.erase(fewer.begin());
  EXPECT_FALSE(QZQueryUsesOnlyBondExprKinds(*chain, fewer));

  // Atoms only: no bonds and no bond kinds pass any allowed set.
  const auto atoms = Testing::Query("C.N");
  EXPECT_TRUE(QZQueryUsesOnlyAtomExprKinds(*atoms, atomKinds));
  EXPECT_TRUE(QZQueryUsesOnlyBondExprKinds(*atoms, {}));
  EXPECT_TRUE(QZQueryUsesOnlyBondExprKinds(*atoms, {QZExprKind::Or}));

  // Kinds inside a recursive SMARTS count.
  const auto recursive = Testing::Query("[$(C[N,O])]");
  std::set<int> recursiveKinds;
  QZCollectQueryAtomExprKinds(*recursive, recursiveKinds);
  EXPECT_EQ(recursiveKinds.count(QZExprKind::Or), 1u);
  EXPECT_TRUE(QZQueryUsesOnlyAtomExprKinds(*recursive, recursiveKinds));
  recursiveKinds.erase(QZExprKind::Or);
  EXPECT_FALSE(QZQueryUsesOnlyAtomExprKinds(*recursive, recursiveKinds));

  // No atoms: the atom check fails; bonds without expressions fail the bond check.
  EXPECT_FALSE(QZQueryUsesOnlyAtomExprKinds(*Testing::Query(""), atomKinds));
  QZQueryMolecule bare;
  bare.NewBond(bare.NewAtom(6u), bare.NewAtom(6u), 1);
  EXPECT_FALSE(QZQueryUsesOnlyBondExprKinds(bare, bondKinds));
}

TEST(QueryChecks, CompleteQueries) {
  EXPECT_TRUE(QZQueryIsComplete(*Testing::Query("C-C")));
  EXPECT_TRUE(QZQueryIsComplete(*Testing::Query("C")));
  EXPECT_FALSE(QZQueryIsComplete(*Testing::Query("")));
  auto query = Testing::Query("CC");
  QZQAtomBase* added = static_cast<QZQAtomBase*>(query->NewAtom(7u));
  EXPECT_FALSE(QZQueryIsComplete(*query));  // an atom without an expression
  added->SetExpr(QZConstExpr());
  EXPECT_TRUE(QZQueryIsComplete(*query));
  const std::unique_ptr<QZAtomIter> first(query->GetAtoms());
  query->NewBond(first->Target(), added, 1);
  EXPECT_FALSE(QZQueryIsComplete(*query));  // a bond without one
}

}  // namespace
}  // namespace QZChem
