#include "chem/search/internal/search_plan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/search/internal/search_order.h"
#include "chem/search/internal/search_step.h"
#include "chem/search/internal/sub_search_impl.h"
#include "chem/search/test_query.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Matcher;
using Testing::Query;

std::vector<int> Kinds(const QZSearchStep* step) {
  std::vector<int> kinds;
  for (; step != nullptr; step = step->next) kinds.push_back(step->kind);
  return kinds;
}

const QZSubSearchImpl& Impl(const QZSubSearch& matcher) { return QZSubSearchAccess::Impl(matcher); }

TEST(QZSearchPlan, BenzeneIsRootFiveExtensionsAndARingClosure) {
  const auto matcher = Matcher("c1ccccc1");
  EXPECT_EQ(Kinds(Impl(*matcher).GetWholePlan()), (std::vector<int>{1, 4, 4, 4, 4, 4, 3}));
  EXPECT_EQ(Kinds(Impl(*matcher).GetRootedPlan()), (std::vector<int>{1, 4, 4, 4, 4, 4, 3}));
}

TEST(QZSearchPlan, RareAtomsRootTheWholePlanAndTheFirstAtomTheRootedOne) {
  const auto matcher = Matcher("CCl");
  const QZSearchStep* whole = Impl(*matcher).GetWholePlan();
  ASSERT_EQ(Kinds(whole), (std::vector<int>{1, 4}));
  EXPECT_EQ(whole->first, 1u);  // the chlorine (key 906) before the carbon (47869)
  EXPECT_EQ(whole->next->first, 1u);
  EXPECT_EQ(whole->next->second, 0u);
  const QZSearchStep* rooted = Impl(*matcher).GetRootedPlan();
  ASSERT_EQ(Kinds(rooted), (std::vector<int>{1, 4}));
  EXPECT_EQ(rooted->first, 0u);
  EXPECT_EQ(rooted->next->second, 1u);
}

TEST(QZSearchPlan, DefiniteHydrogensOnHeavyAtomsComeLast) {
  const auto methane = Matcher("[#1]C");
  const QZSearchStep* methanePlan = Impl(*methane).GetWholePlan();
  ASSERT_EQ(Kinds(methanePlan), (std::vector<int>{1, 4}));
  EXPECT_EQ(methanePlan->first, 1u);
  EXPECT_EQ(methanePlan->next->second, 0u);

  // [#1]C: the hydrogen is deferred and placed by the last extension step.
  const auto matcher = Matcher("[#1]CO");
  const QZSearchStep* whole = Impl(*matcher).GetWholePlan();
  ASSERT_EQ(Kinds(whole), (std::vector<int>{1, 4, 4}));
  EXPECT_EQ(whole->first, 2u);                // the oxygen roots
  EXPECT_EQ(whole->next->next->second, 0u);   // the hydrogen last
  EXPECT_EQ(whole->next->next->first, 1u);    // from its carbon
  // In the rooted plan nothing is deferred: the hydrogen, the first atom, roots it.
  EXPECT_EQ(Impl(*matcher).GetRootedPlan()->first, 0u);

  const auto twoHydrogens = Matcher("[#1][#1]");
  const QZSearchStep* plan = Impl(*twoHydrogens).GetWholePlan();
  ASSERT_EQ(Kinds(plan), (std::vector<int>{1, 4}));
  EXPECT_EQ(plan->first, 0u);
}

TEST(QZSearchPlan, HydrogensOnStereoAtomsFollowTheirAtom) {
  // Two deferred hydrogens; the one on the stereo centre is numbered first, whatever its
  // position in the query.
  const auto matcher = Matcher("[#1]C[C@]([#1])(C)O");
  const QZSearchStep* whole = Impl(*matcher).GetWholePlan();
  ASSERT_EQ(Kinds(whole), (std::vector<int>{1, 4, 4, 4, 4, 4}));
  EXPECT_EQ(whole->first, 2u);  // the stereo centre (key 500) roots
  std::vector<unsigned> placed;
  for (const QZSearchStep* s = whole->next; s != nullptr; s = s->next) placed.push_back(s->second);
  // Its level: the oxygen, then the carbons in discovery order; then its hydrogen, then
  // the other one.
  EXPECT_EQ(placed, (std::vector<unsigned>{5, 1, 4, 3, 0}));
}

TEST(QZSearchPlan, DisconnectedQueriesGetOneRootStepPerComponent) {
  EXPECT_EQ(Kinds(Impl(*Matcher("C.C")).GetWholePlan()), (std::vector<int>{1, 1}));
  EXPECT_EQ(Kinds(Impl(*Matcher("CC.O.N")).GetWholePlan()), (std::vector<int>{1, 1, 1, 4}));
}

TEST(QZSearchPlan, TiesKeepQueryOrder) {
  // Equal keys: the earlier atom roots, and a level keeps discovery order.
  const auto matcher = Matcher("OCO");
  const QZSearchStep* whole = Impl(*matcher).GetWholePlan();
  EXPECT_EQ(whole->first, 0u);
  // Within one level rarer atoms come first: from the nitrogen root, the carbon; from
  // it the oxygen (8855) before the carbon (47869) although the carbon comes first.
  const auto branched = Matcher("CC(N)O");
  std::vector<unsigned> order;
  const QZSearchStep* s = Impl(*branched).GetWholePlan();
  order.push_back(s->first);
  for (s = s->next; s != nullptr; s = s->next) order.push_back(s->second);
  EXPECT_EQ(order, (std::vector<unsigned>{2, 1, 3, 0}));
}

TEST(QZSearchOrderLess, KeyThenAromaticThenCharge) {
  const auto query = Query("C.[Cl].c.[C+].[#6@].[#200].[Na]");
  std::vector<const QZQAtomBase*> atoms;
  for (std::unique_ptr<QZQAtomIter> it(query->GetQAtoms()); it->IsValid(); it->Next()) atoms.push_back(it->Target());
  const auto& c = *atoms[0];
  const auto& cl = *atoms[1];
  const auto& arom = *atoms[2];
  const auto& charged = *atoms[3];
  const auto& stereo = *atoms[4];
  const auto& unknown = *atoms[5];
  const auto& na = *atoms[6];
  EXPECT_TRUE(QZSearchOrderLess(cl, c));
  EXPECT_FALSE(QZSearchOrderLess(c, cl));
  EXPECT_TRUE(QZSearchOrderLess(arom, c));
  EXPECT_FALSE(QZSearchOrderLess(c, arom));
  EXPECT_TRUE(QZSearchOrderLess(charged, c));
  EXPECT_FALSE(QZSearchOrderLess(c, c));
  EXPECT_TRUE(QZSearchOrderLess(stereo, cl));   // 500 before 906
  EXPECT_TRUE(QZSearchOrderLess(na, stereo));   // 7 before 500
  EXPECT_TRUE(QZSearchOrderLess(c, unknown));   // 47869 before 65536
}

TEST(QZElementSearchKey, FrequencyTable) {
  EXPECT_EQ(QZElementSearchKey(0), 65536u);
  EXPECT_EQ(QZElementSearchKey(1), 65536u);
  EXPECT_EQ(QZElementSearchKey(119), 65536u);
  EXPECT_EQ(QZElementSearchKey(-3), 65536u);
  EXPECT_EQ(QZElementSearchKey(6), 47869u);
  EXPECT_EQ(QZElementSearchKey(8), 8855u);
  EXPECT_EQ(QZElementSearchKey(7), 5947u);
  EXPECT_EQ(QZElementSearchKey(17), 906u);
  EXPECT_EQ(QZElementSearchKey(50), 17u);
  EXPECT_EQ(QZElementSearchKey(82), 2u);
  EXPECT_EQ(QZElementSearchKey(2), 1u);
  EXPECT_EQ(QZElementSearchKey(118), 1u);
}

TEST(QZOrderAtomsForSearch, NumbersEveryAtomAndBondAndKeepsTheNumbers) {
  auto query = Query("C1CC1");
  EXPECT_TRUE(QZOrderAtomsForSearch(*query, true));
  std::vector<int> numbers;
  for (std::unique_ptr<QZAtomIter> it(query->GetAtoms()); it->IsValid(); it->Next())
    numbers.push_back(it->Target()->GetData<int>(QZSystem::QZTagSearchOrder));
  for (std::unique_ptr<QZBondIter> it(query->GetBonds()); it->IsValid(); it->Next())
    numbers.push_back(it->Target()->GetData<int>(QZSystem::QZTagSearchOrder));
  // Root 0; atoms 1 and 2 with their bonds 1 and 2 (in level order); the closure 3.
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 1, 3, 2}));

  QZQueryMolecule empty;
  EXPECT_FALSE(QZOrderAtomsForSearch(empty, true));
}

// Every atom placed once by a root or extension step, every bond handled once, every
// step depending only on atoms placed before it.
void ExpectPlanInvariants(const std::string& text) {
  SCOPED_TRACE(text);
  const auto matcher = Matcher(text);
  const QZQMolBase& query = matcher->GetQueryMol();
  for (const QZSearchStep* plan : {Impl(*matcher).GetWholePlan(), Impl(*matcher).GetRootedPlan()}) {
    std::vector<int> atomSeen(query.GetMaxAtomIdx(), 0);
    std::vector<int> bondSeen(query.GetMaxBondIdx(), 0);
    for (const QZSearchStep* s = plan; s != nullptr; s = s->next) {
      switch (s->kind) {
        case QZSearchStep::kRoot:
          ++atomSeen.at(s->first);
          ASSERT_NE(s->atomExpr, nullptr);
          break;
        case QZSearchStep::kExtend:
          ASSERT_EQ(atomSeen.at(s->first), 1);
          ++atomSeen.at(s->second);
          ++bondSeen.at(s->bond);
          ASSERT_NE(s->atomExpr, nullptr);
          ASSERT_NE(s->bondExpr, nullptr);
          break;
        case QZSearchStep::kRingClosure:
          ASSERT_EQ(atomSeen.at(s->first), 1);
          ASSERT_EQ(atomSeen.at(s->second), 1);
          ++bondSeen.at(s->bond);
          break;
        default:
          FAIL() << "unexpected step kind " << s->kind;
      }
    }
    for (int n : atomSeen) EXPECT_EQ(n, 1);
    for (int n : bondSeen) EXPECT_EQ(n, 1);
  }
}

TEST(QZSearchPlan, InvariantsHoldOnVariedQueries) {
  for (const char* text : {"C", "C.C", "c1ccccc1", "c1ccc2ccccc2c1", "C12CC1C2", "C1CC2CCC1C2", "[#1]C([#1])([#1])[#1]",
                           "OC(=O)C.[Na+]", "C1CC1.C1CCC1", "[#1][C@](F)(Cl)Br", "C(C)(C)(C)C", "*~*~*",
                           "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC1"})
    ExpectPlanInvariants(text);
}

TEST(QZSearchPlan, LargeQueriesTakeMoreStepBlocks) {
  EXPECT_EQ(Impl(*Matcher("c1ccccc1")).GetStepPool().NumExtraBlocks(), 0u);
  std::string chain;
  for (int i = 0; i < 40; ++i) chain += 'C';
  const auto matcher = Matcher(chain);
  EXPECT_GT(Impl(*matcher).GetStepPool().NumExtraBlocks(), 0u);
  // One root and 39 extensions, each placing an atom with its bond.
  EXPECT_EQ(QZPlanLength(Impl(*matcher).GetWholePlan()), 40u);
}

}  // namespace
}  // namespace QZChem
