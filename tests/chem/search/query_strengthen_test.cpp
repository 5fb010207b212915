/*
 * Checks how parsed SMARTS queries are rewritten into tighter or cheaper expressions, by comparing
 * the printed form of each expression with the expected text. The table tests go through Parse
 * with flags for ring constraints, strengthening or both, and compare by atom and bond position.
 * The screen tests parse without flags and then rewrite the query with a separate call, which
 * follows different rules. The last test calls the simplifiers directly on hand-built trees to fix
 * what they return and what they change in place.
 */
#include "chem/search/query_strengthen.h"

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

constexpr int kRings = QZSmartsFlags::RingConstraints;
constexpr int kStrengthen = QZSmartsFlags::Strengthen;
constexpr int kBoth = kRings | kStrengthen;

// The lists may be shorter than the query; only the listed positions are compared.
struct Case {
  const char* text;
  int flags;
  std::vector<std::string> atoms;  // expected atom expressions, in order ("" : not checked)
  std::vector<std::string> bonds;
};

void Check(const Case& c) {
  const Parsed p = Parse(c.text, c.flags);
  // A failed parse leaves only this function, so the remaining cases of the table still run.
  ASSERT_TRUE(p.ok) << c.text << "\n" << p.messages;
  for (std::size_t i = 0; i < c.atoms.size(); ++i) {
    if (!c.atoms[i].empty()) {
      EXPECT_EQ(p.AtomExpr(i), c.atoms[i]) << c.text << " atom " << i;
    }
  }
  for (std::size_t i = 0; i < c.bonds.size(); ++i) {
    if (!c.bonds[i].empty()) {
      EXPECT_EQ(p.BondExpr(i), c.bonds[i]) << c.text << " bond " << i;
    }
  }
}

TEST(QueryStrengthenTests, RingConstraintsFromTheQueryRings) {
  // The added ring test stands in front of the parsed expression. In AromElem the aromatic flag is
  // printed first, then the element: AromElem(0,6) comes from "C" and AromElem(1,6) from "c".
  const std::string ringC = "And(Ring(1),AromElem(0,6))";
  const std::string ringBond = "And(Ring(1),DefaultEdge)";
  // A ring-closing bond is numbered where its digit opens, so it comes first. In "C1CC@1" the
  // closing "@" bond is therefore bond 0, and in "c1cccc:c1" the ":" bond is bond 5, after the
  // closure and four chain bonds.
  const Case cases[] = {
      {"C1CC1", kRings, {ringC, ringC, ringC}, {ringBond, ringBond, ringBond}},
      // Certainly aromatic atoms need no test; bonds written without a symbol are not
      // certainly aromatic.
      {"c1ccccc1", kRings, {"AromElem(1,6)"}, {ringBond}},
      {"c1cccc:c1", kRings, {}, {ringBond, ringBond, ringBond, ringBond, ringBond, "Arom(1)"}},
      {"*1**1", kRings, {"Ring(1)", "Ring(1)", "Ring(1)"}, {}},
      {"[R]1CC1", kRings, {"Ring(1)"}, {}},
      {"C1CC@1", kRings, {}, {"Ring(1)"}},
      {"CC", kRings, {"AromElem(0,6)", "AromElem(0,6)"}, {"DefaultEdge"}},
      {"C1CC1C", kRings, {ringC, ringC, ringC, "AromElem(0,6)"}, {ringBond, ringBond, ringBond, "DefaultEdge"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(QueryStrengthenTests, MinimumDegreesAndFusedTests) {
  // The minimum degree is the number of bonds the query itself draws: "[#6](C)(C)C" has three,
  // giving ElemMinDegree(6,3). Fusing works on pairs from the inside out, so "[#6;+1;R]" joins
  // element and charge first and leaves the ring test in an outer And.
  const Case cases[] = {
      {"C(C)(C)C", kStrengthen, {"AromElemMinDegree(6,0,3)", "AromElem(0,6)", "AromElem(0,6)"}, {}},
      {"[#6](C)(C)C", kStrengthen, {"ElemMinDegree(6,3)"}, {}},
      {"[#6](C)(C)(C)C", kStrengthen, {"ElemMinDegree(6,4)"}, {}},
      // A degree test is not a minimum-degree test: the And stays unfused.
      {"[#6;D3](C)(C)C", kStrengthen, {"And(And(Elem(6),Degree(3)),MinDegree(3))"}, {}},
      // A minimum degree inside a recursive SMARTS counts as present.
      {"[$([#6;D3](C)(C)C)](C)(C)C", kStrengthen, {"Recurs(4)"}, {}},
      {"[#6;H{2,}]", kStrengthen, {"ElemMinH(6,2)"}, {}},
      {"[#6;H2]", kStrengthen, {"And(Elem(6),HCount(2,2))"}, {}},
      // A bounded range keeps its upper bound.
      {"[#6;H{1,2}]", kStrengthen, {"And(Elem(6),HCount(1,2))"}, {}},
      {"[#7;+1]", kStrengthen, {"ElemCharge(7,1)"}, {}},
      {"[#6;R]", kStrengthen, {"RingElem(6,1)"}, {}},
      {"[C;R]", kStrengthen, {"AromRingElem(6,0,1)"}, {}},
      {"[!R]", kStrengthen, {"Ring(0)"}, {}},
      {"[!R;#6]", kStrengthen, {"RingElem(6,0)"}, {}},
      {"[#6;+1;R]", kStrengthen, {"And(ElemCharge(6,1),Ring(1))"}, {}},
      {"[C,N;+1]", kStrengthen, {"And(Or(AromElem(0,6),AromElem(0,7)),Charge(1))"}, {}},
      {"C#@C", kStrengthen, {}, {"RingOrder(3,1)"}},
      {"C-C", kStrengthen, {}, {"AromOrder(1,0)"}},
      {"C-~C", kStrengthen, {}, {"AromOrder(1,0)"}},
      {"C~-C", kStrengthen, {}, {"AromOrder(1,0)"}},
      {"C!@C", kStrengthen, {}, {"Ring(0)"}},
      {"C!:C", kStrengthen, {}, {"Arom(0)"}},
      {"C!-C", kStrengthen, {}, {"Not(AromOrder(1,0))"}},
      {"C@=C", kStrengthen, {}, {"And(Ring(1),AromOrder(2,0))"}},
      {"C=,#C", kStrengthen, {}, {"Or(And(Order(2),Arom(0)),Order(3))"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(QueryStrengthenTests, BothStepsAsTheMatcherUsesThem) {
  // Ring tests are added before the fusing, which is why they end up inside the fused forms. In
  // "C1CC(C)C1" atom 2 has three bonds and also gets MinDegree(3), while ring atoms with two bonds
  // get no degree test.
  const Case cases[] = {
      {"C1CC1", kBoth, {"AromRingElem(6,0,1)", "AromRingElem(6,0,1)", "AromRingElem(6,0,1)"},
       {"RingDefaultEdge(1)", "RingDefaultEdge(1)", "RingDefaultEdge(1)"}},
      // "~" in a ring leaves the ring test alone.
      {"C1CC~1", kBoth, {}, {"Ring(1)", "RingDefaultEdge(1)", "RingDefaultEdge(1)"}},
      // The inner And of "-" is fused first; nothing fuses a ring test with it.
      {"C1CC-1", kBoth, {}, {"And(Ring(1),AromOrder(1,0))"}},
      {"C1CC(C)C1", kBoth, {"", "", "And(AromRingElem(6,0,1),MinDegree(3))"}, {}},
      {"c1ccccc1", kBoth, {"AromElem(1,6)"}, {"RingDefaultEdge(1)"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(QueryStrengthenTests, ScreenPreparation) {
  struct ScreenCase {
    const char* text;
    std::vector<std::string> atoms;
    std::vector<std::string> bonds;
  };
  // The expected forms differ from those of the matcher: the ring test follows DefaultEdge and
  // stays unfused, "[!R]" keeps its Not, and "~" becomes a constant. An explicit "-" in a ring
  // does fuse, to AromRingOrder(1,0,1).
  const ScreenCase cases[] = {
      {"C1CC1", {"AromRingElem(6,0,1)"}, {"And(DefaultEdge,Ring(1))"}},
      {"C1CC-1", {}, {"AromRingOrder(1,0,1)"}},
      {"C1CC:1", {}, {"Arom(1)"}},
      {"c1ccccc1", {"AromElem(1,6)"}, {"And(DefaultEdge,Ring(1))"}},
      {"[#6;a]", {"AromElem(1,6)"}, {}},
      {"[#6;+1]", {"ElemCharge(6,1)"}, {}},
      {"[#6](C)(C)C", {"ElemMinDegree(6,3)"}, {}},
      {"[!R]", {"Not(Ring(1))"}, {}},
      {"C~C", {}, {"Const"}},
  };
  for (const ScreenCase& c : cases) {
    Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text;
    // Rewrites the parsed query in place, so the expressions printed below are those after
    // strengthening.
    EXPECT_TRUE(QZStrengthenQueryForScreen(*p.query));
    for (std::size_t i = 0; i < c.atoms.size(); ++i) EXPECT_EQ(p.AtomExpr(i), c.atoms[i]) << c.text;
    for (std::size_t i = 0; i < c.bonds.size(); ++i) EXPECT_EQ(p.BondExpr(i), c.bonds[i]) << c.text;
  }
}

TEST(QueryStrengthenTests, SimplifiersOfferNothingForLeavesAndOtherRoots) {
  // Null input gives null output, so elements without an expression need no check by the caller.
  EXPECT_EQ(QZSimplifyAtomExpr(nullptr), nullptr);
  EXPECT_EQ(QZSimplifyBondExpr(nullptr), nullptr);
  EXPECT_EQ(QZSimplifyAtomExprForScreen(nullptr), nullptr);
  EXPECT_EQ(QZSimplifyBondExprForScreen(nullptr), nullptr);

  QZElementExpr leaf(6);
  EXPECT_EQ(QZSimplifyAtomExpr(&leaf), nullptr);
  // The operands made with new are handed to the parent node, which has to free them; the roots
  // stay on the stack, so a simplifier must not delete the node it is given. A null result means
  // that there is no replacement.
  QZOrExpr either(new QZElementExpr(6), new QZRingExpr(true));
  EXPECT_EQ(QZSimplifyAtomExpr(&either), nullptr);
  EXPECT_EQ(QZSimplifyAtomExprForScreen(&either), nullptr);
  QZNotExpr notRing(new QZRingExpr(true));
  // Only a negated ring test folds here, because the ring expression can carry the negative
  // itself. The screen variant leaves it, and a negated element has no such form.
  EXPECT_EQ(Show(QZSimplifyAtomExpr(&notRing).get()), "Ring(0)");
  EXPECT_EQ(QZSimplifyAtomExprForScreen(&notRing), nullptr);
  QZNotExpr notElement(new QZElementExpr(6));
  EXPECT_EQ(QZSimplifyAtomExpr(&notElement), nullptr);

  // An And that folds nothing comes back as an equal copy; the caller keeps the original.
  QZAndExpr plain(new QZElementExpr(6), new QZDegreeExpr(2));
  EXPECT_EQ(Show(QZSimplifyAtomExpr(&plain).get()), "And(Elem(6),Degree(2))");
  // Children are simplified in place.
  QZAndExpr nested(new QZAndExpr(new QZElementExpr(7), new QZChargeExpr(1)), new QZDegreeExpr(2));
  // The inner And becomes ElemCharge(7,1) in the original tree as well, so the caller's expression
  // changes even if the returned copy is thrown away.
  EXPECT_EQ(Show(QZSimplifyAtomExpr(&nested).get()), "And(ElemCharge(7,1),Degree(2))");
  EXPECT_EQ(Show(&nested), "And(ElemCharge(7,1),Degree(2))");
}

}  // namespace
}  // namespace QZChem
