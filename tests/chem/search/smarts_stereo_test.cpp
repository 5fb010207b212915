/*
 * Pins how stereo marks end up in query expressions, first on trees built by hand and then on
 * parsed SMARTS. The small builders return owned nodes that nest into And, Or and Not trees for
 * the tree queries and the flip. The later tests get their trees from Parse and read atoms as a
 * mark value and bonds as printed text. On atoms 2 and 3 are opposite marks, so the swap tested on
 * bare trees is the same change the leading-atom cases show.
 */
#include "chem/search/smarts_stereo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/search/expressions.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/smarts_test_util.h"

namespace QZChem {
namespace {

using SmartsTesting::Parse;
using SmartsTesting::Parsed;
using SmartsTesting::Show;

using ExprPtr = std::unique_ptr<QZExprBase>;

ExprPtr Stereo(int value) { return std::make_unique<QZStereoExpr>(value); }
ExprPtr Carbon() { return std::make_unique<QZAromElemExpr>(false, 6); }
ExprPtr HCount(int low, int high) { return std::make_unique<QZHCountExpr>(low, high); }
ExprPtr And(ExprPtr a, ExprPtr b) { return std::make_unique<QZAndExpr>(std::move(a), std::move(b)); }
ExprPtr Or(ExprPtr a, ExprPtr b) { return std::make_unique<QZOrExpr>(std::move(a), std::move(b)); }
ExprPtr Not(ExprPtr a) { return std::make_unique<QZNotExpr>(std::move(a)); }

int AtomStereo(const Parsed& p, std::size_t atom) { return QZGetStereoExprValue(p.Atoms().at(atom)->GetExpr()); }

TEST(SmartsStereoTests, TreeQueriesLookIntoAndTreesOnly) {
  // Each temporary tree lives until the end of its statement, so the raw pointer from get() stays
  // valid during the call.
  EXPECT_TRUE(QZExprHasStereo(Stereo(3).get()));
  EXPECT_TRUE(QZExprHasStereo(And(Carbon(), And(HCount(1, 1), Stereo(2))).get()));
  EXPECT_FALSE(QZExprHasStereo(Or(Carbon(), Stereo(2)).get()));
  EXPECT_FALSE(QZExprHasStereo(Not(Stereo(2)).get()));
  EXPECT_FALSE(QZExprHasStereo(nullptr));

  // A bare H parses to HCount(-1, -1), which counts as one hydrogen just like (1, 1). The mixed
  // range (-1, 1) does not.
  EXPECT_TRUE(QZExprHasUnitHCount(HCount(-1, -1).get()));
  EXPECT_TRUE(QZExprHasUnitHCount(And(Carbon(), HCount(1, 1)).get()));
  EXPECT_FALSE(QZExprHasUnitHCount(HCount(2, 2).get()));
  EXPECT_FALSE(QZExprHasUnitHCount(HCount(1, 2).get()));
  EXPECT_FALSE(QZExprHasUnitHCount(HCount(-1, 1).get()));
  EXPECT_FALSE(QZExprHasUnitHCount(Or(Carbon(), HCount(1, 1)).get()));

  // The right child is looked at first.
  EXPECT_EQ(QZGetStereoExprValue(And(Stereo(3), And(Carbon(), Stereo(2))).get()), 2);
  // With no mark on the right, the left child answers. A mark below Or is not seen and gives 0,
  // the same as a null tree.
  EXPECT_EQ(QZGetStereoExprValue(And(Stereo(3), Carbon()).get()), 3);
  EXPECT_EQ(QZGetStereoExprValue(Or(Stereo(3), Carbon()).get()), 0);
  EXPECT_EQ(QZGetStereoExprValue(nullptr), 0);
}

TEST(SmartsStereoTests, FlipTurnsEveryMarkOfTheAndTree) {
  ExprPtr root = Stereo(2);
  QZFlipStereoExpr(root);
  EXPECT_EQ(Show(root.get()), "Stereo(3)");
  QZFlipStereoExpr(root);
  EXPECT_EQ(Show(root.get()), "Stereo(2)");

  // The marks reached through And swap, 3 to 2 and 2 to 3, while the Stereo(2) inside the Or keeps
  // its value.
  ExprPtr tree = And(And(Carbon(), Stereo(3)), And(Stereo(2), Or(Stereo(2), Carbon())));
  QZFlipStereoExpr(tree);
  EXPECT_EQ(Show(tree.get()), "And(And(AromElem(0,6),Stereo(2)),And(Stereo(3),Or(Stereo(2),AromElem(0,6))))");
}

TEST(SmartsStereoTests, LeadingAtomWithOneHydrogenIsInverted) {
  struct Case {
    const char* text;
    std::size_t atom;
    int value;
  };
  // Uninverted, @ is 3 and @@ is 2, as in F[C@H] and F[C@@H]. A first atom with one hydrogen swaps
  // them, and so does the first atom after a dot or after >>. No hydrogen, two hydrogens or a
  // preceding atom, even a written [H], leaves the mark alone.
  const Case cases[] = {
      {"[C@H](F)(Cl)Br", 0, 2},   {"[C@@H](F)(Cl)Br", 0, 3}, {"F[C@H](Cl)Br", 1, 3},
      {"F[C@@H](Cl)Br", 1, 2},    {"[C@H1](F)(Cl)Br", 0, 2}, {"[C@H2]", 0, 3},
      {"[C@](F)(Cl)(Br)I", 0, 3}, {"C.[C@H](F)(Cl)Br", 1, 2}, {"C>>[C@@H](F)(Cl)Br", 1, 3},
      {"[H][C@H](F)Cl", 1, 3},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text;
    EXPECT_EQ(AtomStereo(p, c.atom), c.value) << c.text;
  }
  // Under Or the rule looks into each alternative.
  const Parsed alt = Parse("[C@H,N@H](F)(Cl)Br");
  ASSERT_TRUE(alt.ok);
  EXPECT_EQ(alt.AtomExpr(0),
            "Or(And(And(AromElem(0,6),Stereo(2)),HCount(-1,-1)),And(And(AromElem(0,7),Stereo(2)),HCount(-1,-1)))");
  // A hydrogen written before the mark counts as well.
  const Parsed before = Parse("[CH@](F)(Cl)Br");
  ASSERT_TRUE(before.ok);
  EXPECT_EQ(before.AtomExpr(0), "And(And(AromElem(0,6),HCount(-1,-1)),Stereo(2))");
}

TEST(SmartsStereoTests, DoubleBondMarksBecomeCisOrTrans) {
  struct Case {
    const char* text;
    std::size_t bond;  // the double bond
    const char* expr;
  };
  const char* kDouble = "And(Order(2),Arom(0))";
  // Equal slashes on both sides give 4 and opposite ones 3. In C(/F)=C/F the first bond runs
  // outward from the double-bond atom, which reverses its sense, so equal slashes give 3. A
  // question mark on either side adds 4, turning 4 into 8 and 3 into 7. Two marks on one end must
  // agree, or the whole expression becomes Not(Const). A mark on one end alone changes nothing.
  const Case cases[] = {
      {"F/C=C/F", 1, "And(And(Order(2),Arom(0)),Stereo(4))"},
      {"F/C=C\\F", 1, "And(And(Order(2),Arom(0)),Stereo(3))"},
      {"F\\C=C\\F", 1, "And(And(Order(2),Arom(0)),Stereo(4))"},
      {"F\\C=C/F", 1, "And(And(Order(2),Arom(0)),Stereo(3))"},
      {"C(/F)=C/F", 1, "And(And(Order(2),Arom(0)),Stereo(3))"},
      {"F/C(/Cl)=C/F", 2, "And(And(Order(2),Arom(0)),Stereo(4))"},
      {"F/C(\\Cl)=C/F", 2, "Not(Const)"},
      {"F/C=C/?F", 1, "And(And(Order(2),Arom(0)),Stereo(8))"},
      {"F/?C=C\\F", 1, "And(And(Order(2),Arom(0)),Stereo(7))"},
      {"F/C=C(/F)", 1, "And(And(Order(2),Arom(0)),Stereo(4))"},
      {"F/C=CF", 1, kDouble},
      {"FC=C/F", 1, kDouble},
      {"C=C", 0, kDouble},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text;
    EXPECT_EQ(p.BondExpr(c.bond), c.expr) << c.text;
  }
  // The marks stay on the single bonds.
  const Parsed p = Parse("F/C=C/F");
  EXPECT_EQ(p.BondExpr(0), "Stereo(2)");
  EXPECT_EQ(p.BondExpr(2), "Stereo(2)");
}

TEST(SmartsStereoTests, MarksOnRingClosuresAndBranchesAreReadFromTheirBonds) {
  // The mark written at the ring closure digit belongs to the ring bond F-C, which runs
  // from the double-bond atom outward.
  const Parsed ring = Parse("C/1=C/F.F1");
  ASSERT_TRUE(ring.ok) << ring.messages;
  ASSERT_EQ(ring.query->NumBonds(), 3u);
  // The expected 3 equals that of C(/F)=C/F, where the first mark also points outward.
  EXPECT_EQ(ring.BondExpr(1), "And(And(Order(2),Arom(0)),Stereo(3))");
}

}  // namespace
}  // namespace QZChem
