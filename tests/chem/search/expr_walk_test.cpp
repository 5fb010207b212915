/*
 * Tests the functions that walk expression trees and whole queries to search for kinds, check for
 * hydrogen, collect kinds, count nodes and clear smallest-ring flags. Trees are built from owning
 * pointers and strung into chain queries, which take over the atom expressions and share one bond
 * expression along the chain. A recursive node holds a query of its own, and many expected values
 * turn on whether a walk enters it. The searches, the hydrogen checks and the node count do;
 * collecting from a tree does so through a callback, and the flag reset stays out.
 */
#include "chem/search/expr_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "recursive_probe.h"
#include "search_fixtures.h"

namespace QZChem {
namespace {

using namespace Testing;

// Filled with push_back because a braced list would copy its elements, and an owning pointer has
// to be moved.
std::vector<ExprPtr> List(ExprPtr a) {
  std::vector<ExprPtr> out;
  out.push_back(std::move(a));
  return out;
}
std::vector<ExprPtr> List(ExprPtr a, ExprPtr b) {
  std::vector<ExprPtr> out = List(std::move(a));
  out.push_back(std::move(b));
  return out;
}

// A recursive node over a two-atom sub-pattern.
ExprPtr Recursive(ExprPtr first, ExprPtr second, ExprPtr bond) {
  // The atom expressions are handed over, but the bond is only lent: it is destroyed when this
  // function returns, so the sub-pattern has to hold a bond expression of its own.
  return Make<RecursProbe>(ChainQuery(List(std::move(first), std::move(second)), bond.get()));
}

// A node of kind 32, which no class of the family answers.
class Kind32 final : public QZExprBase {
 public:
  const QZTriState& IsEquivalent(const QZBondBase*) const override { return QZTriState::False; }
  const QZTriState& IsEquivalent(const QZAtomBase*) const override { return QZTriState::False; }
  QZExprBase* CreateCopy() const override { return new Kind32; }
  int GetKind() const override { return 32; }
};

TEST(ExprHasKind, FindsKindsAnywhereAndEndsBranchesThere) {
  // A null tree holds no kinds and gives false.
  EXPECT_FALSE(QZExprHasKind(nullptr, QZExprKind::Element));
  // Hyb sits three levels down, below the And, the Or and the Not, while Ring hangs directly from
  // the root, so both deep and shallow nodes are looked for.
  const ExprPtr e = And(Or(Elem(6), Not(Make<QZHybExpr>(2))), Ring());
  EXPECT_TRUE(QZExprHasKind(e.get(), QZExprKind::Hyb));
  EXPECT_TRUE(QZExprHasKind(e.get(), QZExprKind::Ring));
  EXPECT_TRUE(QZExprHasKind(e.get(), QZExprKind::Or));
  EXPECT_FALSE(QZExprHasKind(e.get(), QZExprKind::Charge));
  EXPECT_TRUE(QZExprUsesHybridization(e.get()));
  // The temporary tree lives until the end of the full expression, so its raw pointer may be
  // passed on here but not stored.
  EXPECT_FALSE(QZExprUsesHybridization(Ring().get()));

  // The outer Not is of the wanted kind; its test fails, so the inner one is not reached.
  const ExprPtr nots = Not(Not(Elem(1)));
  const auto operandIsElement = [](const QZExprBase& node) {
    // The cast relies on the walk calling this test only for nodes of the wanted kind, Not.
    const QZExprBase* operand = static_cast<const QZNotExpr&>(node).GetOperand();
    return operand->GetKind() == QZExprKind::Element;
  };
  // The inner Not would pass the test, its operand being an Element, so a false result shows that
  // the walk stopped at the outer one.
  EXPECT_FALSE(QZExprHasKind(nots.get(), QZExprKind::Not, operandIsElement));
  EXPECT_TRUE(QZExprHasKind(Not(Elem(1)).get(), QZExprKind::Not, operandIsElement));

  EXPECT_FALSE(QZExprHasKind32(e.get()));
  EXPECT_TRUE(QZExprHasKind32(Or(Elem(6), Make<Kind32>()).get()));
}

TEST(ExprHasKind, StereoMarks) {
  EXPECT_FALSE(QZExprHasAtomStereo(Make<QZStereoExpr>(0).get()));
  // A stereo node with value 0 is no mark, but it does not end the search: the sibling with value
  // 2 is still found.
  EXPECT_TRUE(QZExprHasAtomStereo(And(Make<QZStereoExpr>(0), Make<QZStereoExpr>(2)).get()));
  for (int value : {3, 4, 7, 8}) EXPECT_TRUE(QZExprHasBondStereo(Make<QZStereoExpr>(value).get())) << value;
  for (int value : {0, 1, 2, 5, 6}) EXPECT_FALSE(QZExprHasBondStereo(Make<QZStereoExpr>(value).get())) << value;
}

TEST(ExprHasKind, LooksIntoRecursiveSubPatterns) {
  // The stereo node and the bond order occur only in the bond of the sub-pattern, so finding them
  // proves that the walk enters its bonds as well as its atoms.
  ExprPtr r = And(Elem(6), Recursive(Elem(6), Elem(8), And(Order(1), Make<QZStereoExpr>(4))));
  EXPECT_TRUE(QZExprHasBondStereo(r.get()));
  EXPECT_TRUE(QZExprHasKind(r.get(), QZExprKind::Recurs));
  EXPECT_TRUE(QZExprHasKind(r.get(), QZExprKind::BondOrder));
  EXPECT_FALSE(QZExprHasKind(r.get(), QZExprKind::Hyb));
  // A recursive node without a query has nothing to search and gives false.
  EXPECT_FALSE(QZExprHasKind(Make<RecursProbe>(nullptr).get(), QZExprKind::Element));

  auto q = ChainQuery(List(Elem(6), std::move(r)), Make<QZDefaultEdgeExpr>().get());
  // The two flags select the atom and the bond expressions of the outer query. The stereo node
  // lies on a bond of the sub-pattern, yet it is found through the atoms, because the recursive
  // node hangs from an atom.
  EXPECT_TRUE(QZQueryHasExprKind(*q, QZExprKind::Stereo, true, false));
  EXPECT_FALSE(QZQueryHasExprKind(*q, QZExprKind::DefaultEdge, true, false));
  EXPECT_TRUE(QZQueryHasExprKind(*q, QZExprKind::DefaultEdge, false, true));
  EXPECT_FALSE(QZQueryHasExprKind(*q, QZExprKind::Stereo, false, false));
}

TEST(ExprHydrogens, UsesHydrogenCount) {
  struct Case {
    ExprPtr expr;
    bool uses;
  };
  // An open count such as (2, -1) uses the hydrogen count, but the exact (2, 2) and the bare (-1,
  // -1) do not; for implicit hydrogens 1 does and 0 does not. A plain array is used because a
  // vector's initializer list would copy the owning pointers.
  Case cases[] = {
      {Make<QZHCountExpr>(2, -1), true},
      {Make<QZHCountExpr>(2, 2), false},
      {Make<QZHCountExpr>(-1, -1), false},
      {Make<QZMinHCountExpr>(1), true},
      {Make<QZElemMinHCountExpr>(6, 1), true},
      {Make<QZImplicitExpr>(0), false},
      {Make<QZImplicitExpr>(1), true},
      {And(Elem(6), Or(Ring(), Not(Make<QZMinHCountExpr>(2)))), true},
      {And(Elem(6), Ring()), false},
      {Recursive(Elem(6), Make<QZImplicitExpr>(2), Order(1)), true},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    // The last row has no expression, so the message must not ask it for its kind.
    EXPECT_EQ(QZExprUsesHydrogenCount(c.expr.get()), c.uses) << (c.expr ? c.expr->GetKind() : 0);
  }
  EXPECT_TRUE(QZQueryUsesHydrogenCount(*ChainQuery(List(Elem(6), Make<QZMinHCountExpr>(1)), Order(1).get())));
  EXPECT_FALSE(QZQueryUsesHydrogenCount(*ChainQuery(List(Elem(6), Elem(8)), Order(1).get())));
}

TEST(ExprHydrogens, NamesHydrogen) {
  // The sets differ in carbon alone: {1, 6} counts as naming hydrogen, {1} does not.
  QZSystem::QZBitVector hc(8), h(8);
  hc.SetBitOn(1);
  hc.SetBitOn(6);
  h.SetBitOn(1);
  struct Case {
    ExprPtr expr;
    bool names;
  };
  // A Not has to be seen together with what it negates. Not(Or(Elem(6), Elem(1))) shuts hydrogen
  // out and is false, while Not(And(Elem(1), Ring())) still matches a hydrogen outside a ring and
  // is true.
  Case cases[] = {
      {Elem(1), true},
      {Elem(6), false},
      {Not(Elem(1)), false},
      {Or(Elem(6), Elem(1)), true},
      {Not(Or(Elem(6), Elem(1))), false},
      {Not(And(Elem(1), Ring())), true},
      {And(Ring(), Elem(1)), true},
      {Make<QZAllowedElementsExpr>(hc), true},
      {Make<QZAllowedElementsExpr>(h), false},
      {Aromatic(1), false},
      {Recursive(Elem(6), Elem(1), Order(1)), true},
  };
  for (const Case& c : cases) EXPECT_EQ(QZExprNamesHydrogen(c.expr.get()), c.names) << c.expr->GetKind();
  EXPECT_TRUE(QZQueryNamesHydrogen(*ChainQuery(List(Elem(6), Elem(1)), Order(1).get())));
  EXPECT_FALSE(QZQueryNamesHydrogen(*ChainQuery(List(Elem(6), Not(Elem(1))), Order(1).get())));
}

TEST(ExprKindsAndCounts, CollectAndCount) {
  const ExprPtr e = And(Elem(6), Not(Ring()));
  EXPECT_EQ(QZCountExprNodes(e.get()), 4u);
  EXPECT_EQ(QZCountExprNodes(nullptr), 0u);
  std::set<int> kinds;
  QZCollectExprKinds(e.get(), kinds, nullptr);
  EXPECT_EQ(kinds, (std::set<int>{1, 3, 5, 16}));

  // A recursive node over a two-atom query with one bond: itself plus the nodes of two
  // atom expressions (1 and 3 nodes) and one bond expression (4 nodes).
  const ExprPtr r = Recursive(Elem(6), And(Elem(8), Make<QZChargeExpr>(-1)), SingleBond());
  EXPECT_EQ(QZCountExprNodes(r.get()), 1u + 1u + 3u + 4u);

  std::set<int> none;
  // Without a callback only the recursive node's own kind is recorded, and its query is left
  // alone.
  QZCollectExprKinds(r.get(), none, nullptr);
  EXPECT_EQ(none, std::set<int>{21});

  // The query takes over its atoms, so it gets a copy; the original is needed again below.
  auto q = ChainQuery(List(Or(Elem(7), ExprPtr(r->CreateCopy())), Elem(6)),
                      Make<QZDefaultEdgeExpr>().get());
  std::set<int> atomKinds;
  // The Or and its element give 2 and 5, the recursive node 21, and the atoms of its sub-pattern
  // add 1 and 11. The result equals the size of the set, not the number of nodes.
  EXPECT_EQ(QZCollectQueryAtomExprKinds(*q, atomKinds), 5u);
  EXPECT_EQ(atomKinds, (std::set<int>{1, 2, 5, 11, 21}));
  std::set<int> bondKinds;
  EXPECT_EQ(QZCollectQueryBondExprKinds(*q, bondKinds), 1u);
  EXPECT_EQ(bondKinds, std::set<int>{23});
  std::set<int> subBonds;
  // The callback decides what is gathered inside: with the bond collector, 1, 3, 7 and 24 come
  // from the single bond, and the charge, 11, stays out.
  QZCollectExprKinds(r.get(), subBonds, QZCollectQueryBondExprKinds);
  EXPECT_EQ(subBonds, (std::set<int>{1, 3, 7, 21, 24}));
}

// The smallest-ring flags of the ring-size nodes of a tree, walked left to right; a
// recursive node's sub-pattern is not looked into.
std::vector<bool> SmallestRingFlags(const QZExprBase* node) {
  std::vector<bool> out;
  if (node == nullptr) return out;
  const auto append = [&](const QZExprBase* child) {
    for (const bool flag : SmallestRingFlags(child)) out.push_back(flag);
  };
  // Casting by kind works because each code used here belongs to one class. A recursive node falls
  // to the default, so its sub-pattern adds no flags.
  switch (node->GetKind()) {
    case QZExprKind::And:
      append(static_cast<const QZAndExpr*>(node)->GetLeft());
      append(static_cast<const QZAndExpr*>(node)->GetRight());
      break;
    case QZExprKind::Or:
      append(static_cast<const QZOrExpr*>(node)->GetLeft());
      append(static_cast<const QZOrExpr*>(node)->GetRight());
      break;
    case QZExprKind::Not:
      append(static_cast<const QZNotExpr*>(node)->GetOperand());
      break;
    case QZExprKind::Size:
      out.push_back(static_cast<const QZSizeExpr*>(node)->IsSmallestRing());
      break;
    default:
      break;
  }
  return out;
}

const QZExprBase* FirstAtomExpr(const QZQMolBase& query) {
  // The iterator belongs to the caller and already stands on the first atom. The returned
  // expression belongs to the query, so it stays valid after the iterator is gone but not after
  // the query is.
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  return atoms->Target()->GetExpr();
}

ExprPtr Size(int size, bool smallest = true) { return Make<QZSizeExpr>(size, smallest); }

TEST(ResetSizeExprs, ClearsEverySmallestRingFlagUnderLogicNodes) {
  using V = std::vector<bool>;
  const ExprPtr tree = And(Not(And(Elem(6), Size(5))), Or(Size(6), Not(Not(Size(7)))));
  // Shows that all three flags start out set; otherwise finding them false later would prove
  // nothing.
  ASSERT_EQ(SmallestRingFlags(tree.get()), (V{true, true, true}));
  QZResetSizeExprsInTree(tree.get());
  EXPECT_EQ(SmallestRingFlags(tree.get()), (V{false, false, false}));
  // A null tree is accepted and nothing happens.
  QZResetSizeExprsInTree(nullptr);

  // On a query: every atom, Not(And(element, size)) included; the sub-pattern of a
  // recursive node keeps its flag.
  const ExprPtr recursive = Recursive(Size(3), Elem(6), SingleBond());
  auto q = ChainQuery(List(Not(And(Elem(6), Size(5))), Or(ExprPtr(recursive->CreateCopy()), Size(8, false))),
                      SingleBond().get());
  // Size(5) starts with its flag set and Size(8) with it already clear, so among the outer atoms
  // the first one shows the change.
  q->ResetSizeExprs();
  EXPECT_EQ(SmallestRingFlags(FirstAtomExpr(*q)), V{false});
  const std::unique_ptr<QZQAtomIter> atoms(q->GetQAtoms());
  atoms->Next();
  const QZExprBase* second = atoms->Target()->GetExpr();
  EXPECT_EQ(SmallestRingFlags(second), V{false});
  // Follows the copy held by the query, not the original built above, since only the copy could
  // have been touched by the reset.
  const auto* probe = static_cast<const QZRecursExprBase*>(static_cast<const QZOrExpr*>(second)->GetLeft());
  EXPECT_EQ(SmallestRingFlags(FirstAtomExpr(*probe->GetQueryMol())), V{true});
}

// EXPECT_STREQ compares the characters; EXPECT_EQ would compare the two addresses.
TEST(ExprKindsAndCounts, QuerySourceTagName) { EXPECT_STREQ(QZGetQuerySourceTagName(), "__query_source"); }

}  // namespace
}  // namespace QZChem
