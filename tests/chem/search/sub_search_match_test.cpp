#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chem/model/mol_merge.h"
#include "chem/model/perceived.h"
#include "chem/perceive/components.h"
#include "chem/search/sub_search.h"
#include "chem/search/internal/sub_search_impl.h"
#include "chem/search/test_query.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::CountMatches;
using Testing::Matcher;
using Testing::Query;
using Testing::Target;

using MatchIter = std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>>;

// The target atom indices of every match, in query atom order.
std::vector<std::vector<unsigned>> TargetAtoms(QZSystem::QZIterBase<QZMatchBase>* matches) {
  const MatchIter owned(matches);
  std::vector<std::vector<unsigned>> out;
  for (; owned->IsValid(); owned->Next()) {
    std::vector<unsigned> atoms;
    std::unique_ptr<QZAtomIter> it(owned->Target()->GetTargetAtoms());
    for (; it->IsValid(); it->Next()) atoms.push_back(it->Target()->GetIdx());
    out.push_back(atoms);
  }
  return out;
}

QZAtomBase* AtomAt(const QZMolBase& mol, unsigned idx) {
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetIdx() == idx) return it->Target();
  return nullptr;
}

TEST(QZSubSearchMatch, BenzeneHasTwelveMappingsAndOneAtomSet) {
  const auto benzene = Target("c1ccccc1");
  const auto matcher = Matcher("c1ccccc1");
  EXPECT_EQ(CountMatches(matcher->Match(*benzene, false)), 12u);
  EXPECT_EQ(CountMatches(matcher->Match(*benzene, true)), 1u);
  EXPECT_TRUE(matcher->SingleMatch(*benzene));
  // Without aromatic flags the aromatic query finds nothing.
  EXPECT_FALSE(matcher->SingleMatch(*Testing::Mol("c1ccccc1")));
}

TEST(QZSubSearchMatch, DisconnectedQueryOnEthane) {
  const auto ethane = Target("CC");
  const auto matcher = Matcher("C.C");
  EXPECT_EQ(CountMatches(matcher->Match(*ethane, true)), 1u);
  EXPECT_EQ(CountMatches(matcher->Match(*ethane, false)), 2u);
}

TEST(QZSubSearchMatch, MatchesPairQueryAtomsAndBondsInQueryOrder) {
  const auto matcher = Matcher("OC=O");
  const auto acid = Target("CC(=O)O");  // C0 C1 O2 O3; bonds 0-1, 1=2, 1-3
  const MatchIter matches(matcher->Match(*acid, false));
  ASSERT_TRUE(matches->IsValid());
  const QZMatchBase* match = matches->Target();
  EXPECT_EQ(match->NumAtoms(), 3u);
  EXPECT_EQ(match->NumBonds(), 2u);
  std::vector<const QZAtomBase*> pattern;
  std::vector<unsigned> target;
  std::unique_ptr<QZSystem::QZIterBase<QZAtomMatchPair>> pairs(match->GetAtoms());
  for (; pairs->IsValid(); pairs->Next()) {
    pattern.push_back(pairs->Target()->pattern);
    target.push_back(pairs->Target()->target->GetIdx());
  }
  std::vector<const QZAtomBase*> queryAtoms;
  for (std::unique_ptr<QZAtomIter> it(matcher->GetQueryMol().GetAtoms()); it->IsValid(); it->Next())
    queryAtoms.push_back(it->Target());
  EXPECT_EQ(pattern, queryAtoms);
  EXPECT_EQ(target, (std::vector<unsigned>{3, 1, 2}));
  std::unique_ptr<QZSystem::QZIterBase<QZBondMatchPair>> bonds(match->GetBonds());
  ASSERT_TRUE(bonds->IsValid());
  EXPECT_EQ(bonds->Target()->target->GetOrder(), 1u);
  bonds->Next();
  EXPECT_EQ(bonds->Target()->target->GetOrder(), 2u);
  matches->Next();
  EXPECT_FALSE(matches->IsValid());  // the double bond pins the second oxygen
}

TEST(QZSubSearchMatch, TargetWithoutAtomsGivesNothing) {
  const QZGraphMolecule empty;
  const auto matcher = Matcher("C");
  EXPECT_EQ(CountMatches(matcher->Match(empty, false)), 0u);
  EXPECT_FALSE(matcher->SingleMatch(empty));
}

TEST(QZSubSearchMatch, LimitKeepsTheFirstMatchesSilently) {
  auto matcher = Matcher("c1ccccc1");
  matcher->SetMatchLimit(5);
  const auto benzene = Target("c1ccccc1");
  testing::internal::CaptureStderr();
  const auto all = TargetAtoms(matcher->Match(*benzene, false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(all.size(), 5u);
  matcher->SetMatchLimit(0);
  const auto unlimited = TargetAtoms(matcher->Match(*benzene, false));
  ASSERT_EQ(unlimited.size(), 12u);
  EXPECT_EQ(std::vector<std::vector<unsigned>>(unlimited.begin(), unlimited.begin() + 5), all);
}

TEST(QZSubSearchMatch, DefaultLimitStopsAt1024AndSaysSoOnce) {
  // 13 * 12 * 11 = 1716 mappings of three separate carbons onto 13 carbons.
  const auto matcher = Matcher("C.C.C");
  const auto chain = Target("CCCCCCCCCCCCC");
  testing::internal::CaptureStderr();
  EXPECT_EQ(CountMatches(matcher->Match(*chain, false)), 1024u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: default number of matches limit reached in substructure search\n");
  // Unique: C(13, 3) = 286 sets, below the limit.
  testing::internal::CaptureStderr();
  EXPECT_EQ(CountMatches(matcher->Match(*chain, true)), 286u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The same limit set by hand is just as silent as any other.
  auto limited = Matcher("C.C.C");
  limited->SetMatchLimit(1000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CountMatches(limited->Match(*chain, false)), 1000u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QZSubSearchMatch, UniqueKeepsTheFirstMappingOfEachAtomSet) {
  const auto matcher = Matcher("CC");
  const auto propane = Target("CCC");
  const auto all = TargetAtoms(matcher->Match(*propane, false));
  EXPECT_EQ(all, (std::vector<std::vector<unsigned>>{{0, 1}, {1, 0}, {1, 2}, {2, 1}}));
  const auto unique = TargetAtoms(matcher->Match(*propane, true));
  EXPECT_EQ(unique, (std::vector<std::vector<unsigned>>{{0, 1}, {1, 2}}));
}

TEST(QZSubSearchMatch, RingClosuresNeedTheRingBond) {
  const auto matcher = Matcher("C1CC1");
  EXPECT_EQ(CountMatches(matcher->Match(*Target("C1CC1"), false)), 6u);
  EXPECT_EQ(CountMatches(matcher->Match(*Target("C1CC1"), true)), 1u);
  EXPECT_FALSE(matcher->SingleMatch(*Target("CCC")));
  EXPECT_EQ(CountMatches(Matcher("C1CCC1")->Match(*Target("C1CCC1C"), true)), 1u);
  // A ring closure with its own bond test.
  EXPECT_FALSE(Matcher("C1CC=1")->SingleMatch(*Target("C1CC1")));
  EXPECT_TRUE(Matcher("C1CC=1")->SingleMatch(*Target("C1CC=1")));
}

TEST(QZSubSearchMatch, ComponentGroupsKeepGroupsTogetherAndApart) {
  auto query = Query("C.C");
  std::vector<QZAtomBase*> atoms;
  for (std::unique_ptr<QZAtomIter> it(query->GetAtoms()); it->IsValid(); it->Next()) atoms.push_back(it->Target());
  const auto target = Target("CC.C");  // components {0, 1} and {2}

  atoms[0]->SetData<int>(QZSystem::QZTagComponentGroup, 1);
  atoms[1]->SetData<int>(QZSystem::QZTagComponentGroup, 2);
  for (const auto& m : TargetAtoms(QZSubSearch(*query).Match(*target, false)))
    EXPECT_TRUE((m[0] == 2) != (m[1] == 2)) << m[0] << " " << m[1];
  EXPECT_EQ(CountMatches(QZSubSearch(*query).Match(*target, false)), 4u);

  atoms[1]->SetData<int>(QZSystem::QZTagComponentGroup, 1);
  EXPECT_EQ(TargetAtoms(QZSubSearch(*query).Match(*target, false)),
            (std::vector<std::vector<unsigned>>{{0, 1}, {1, 0}}));

  // An atom without a group is free.
  atoms[1]->SetData<int>(QZSystem::QZTagComponentGroup, 0);
  EXPECT_EQ(CountMatches(QZSubSearch(*query).Match(*target, false)), 6u);
}

TEST(QZSubSearchMatch, ReactionRolesMustAgreeWithTheTarget) {
  auto query = Query("C");
  query->SetRxn(true);
  std::unique_ptr<QZAtomIter> q(query->GetAtoms());
  q->Target()->SetRxnRole(1);
  const QZSubSearch matcher(*query);
  auto target = Target("C.C.C");
  AtomAt(*target, 1)->SetRxnRole(1);
  AtomAt(*target, 2)->SetRxnRole(3);
  // Atoms without a role and atoms of the query atom's role match.
  EXPECT_EQ(TargetAtoms(matcher.Match(*target, false)), (std::vector<std::vector<unsigned>>{{0}, {1}}));
}

TEST(QZSubSearchMatch, AtomMatchPlacesTheFirstAtom) {
  const auto methanolAndEthane = Target("CO.CC");
  const auto matcher = Matcher("CO");
  EXPECT_TRUE(matcher->AtomMatch(*AtomAt(*methanolAndEthane, 0)));
  EXPECT_FALSE(matcher->AtomMatch(*AtomAt(*methanolAndEthane, 1)));  // an oxygen for the carbon
  EXPECT_FALSE(matcher->AtomMatch(*AtomAt(*methanolAndEthane, 2)));
  // Decided by the expression alone for a one-atom query.
  const auto one = Matcher("O");
  EXPECT_TRUE(one->AtomMatch(*AtomAt(*methanolAndEthane, 1)));
  EXPECT_FALSE(one->AtomMatch(*AtomAt(*methanolAndEthane, 0)));
  // Rooted at the first atom even when the whole plan roots elsewhere.
  const auto ester = Matcher("CC(=O)O");
  const auto acetate = Target("CC(=O)OC");
  EXPECT_TRUE(ester->AtomMatch(*AtomAt(*acetate, 0)));
  EXPECT_FALSE(ester->AtomMatch(*AtomAt(*acetate, 4)));  // the methyl on the oxygen
  EXPECT_FALSE(ester->AtomMatch(*AtomAt(*acetate, 1)));
}

TEST(QZSubSearchMatch, SearchesLeaveNoStateBehind) {
  // One matcher over targets of different sizes, in turn, gives the same answers as
  // fresh matchers.
  const auto matcher = Matcher("c1ccccc1O");
  const auto big = Target("Oc1ccccc1.Oc1ccccc1.CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC.Oc1ccc(O)cc1");
  const auto small = Target("Oc1ccccc1");
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(CountMatches(matcher->Match(*big, true)), 4u);
    EXPECT_TRUE(matcher->SingleMatch(*small));
    EXPECT_EQ(CountMatches(matcher->Match(*small, false)), 2u);
    // The query's first atom is ortho to the carbon bearing the oxygen.
    EXPECT_TRUE(matcher->AtomMatch(*AtomAt(*big, 2)));
    EXPECT_FALSE(matcher->AtomMatch(*AtomAt(*big, 1)));
    EXPECT_FALSE(matcher->AtomMatch(*AtomAt(*big, 0)));
  }
}

TEST(QZSubSearchMatch, LongChainsSearchWithoutDeepRecursion) {
  // A query and a target of thousands of atoms: the backtracking keeps its choice points
  // on an explicit stack.
  std::string chain(2000, 'C');
  const auto matcher = Matcher(chain);
  const auto target = Target(chain + "O");
  EXPECT_TRUE(matcher->SingleMatch(*target));
  EXPECT_EQ(CountMatches(matcher->Match(*target, true)), 1u);
  EXPECT_FALSE(Matcher(chain + "C")->SingleMatch(*target));
}

TEST(QZSubSearchMatch, RecursiveExpressionsEvaluateInsideASearch) {
  // A carbon bonded to an oxygen, next to an aromatic carbon.
  const auto matcher = Matcher("[$(CO)]c");
  EXPECT_EQ(TargetAtoms(matcher->Match(*Target("OCc1ccccc1"), true)), (std::vector<std::vector<unsigned>>{{1, 2}}));
  EXPECT_FALSE(matcher->SingleMatch(*Target("CCc1ccccc1")));
  // Nested: an oxygen on a carbon that bears a chlorine.
  const auto nested = Matcher("[$(O[$(CCl)])]");
  EXPECT_TRUE(nested->SingleMatch(*Target("OCCl")));
  EXPECT_FALSE(nested->SingleMatch(*Target("OCCBr")));
}

// An atom test that runs a whole search of a matcher on the atom's molecule (one level
// deep; below that it is a plain carbon test). Its clones share the slot, so the matcher
// can be named after it was built around them.
struct SearchSlot {
  const QZSubSearch* matcher = nullptr;
  int depth = 0;
};

class SearchingExpr final : public QZExprBase {
 public:
  explicit SearchingExpr(SearchSlot* slot) : slot_(slot) {}
  const QZTriState& IsEquivalent(const QZBondBase*) const override { return QZTriState::False; }
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const override {
    if (atom->GetAtomicNum() != 6) return QZTriState::False;
    if (slot_->depth > 0) return QZTriState::True;
    ++slot_->depth;
    const unsigned found = CountMatches(slot_->matcher->Match(*atom->GetParent(), true));
    --slot_->depth;
    return QZTriOf(found == 2);
  }
  SearchingExpr* CreateCopy() const override { return new SearchingExpr(slot_); }
  int GetKind() const override { return QZExprKind::Const; }

 private:
  SearchSlot* slot_;
};

TEST(QZSubSearchMatch, ASearchStartedInsideASearchOfTheSameMatcherStandsAlone) {
  SearchSlot slot;
  auto query = Query("CC");
  std::unique_ptr<QZQAtomIter> atoms(query->GetQAtoms());
  atoms->Next();
  atoms->Target()->SetExpr(SearchingExpr(&slot));
  const QZSubSearch matcher(*query);
  slot.matcher = &matcher;
  // Propane: two atom sets (CC), each found while the outer search is half-way.
  const auto propane = Target("CCC");
  EXPECT_EQ(TargetAtoms(matcher.Match(*propane, true)), (std::vector<std::vector<unsigned>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(CountMatches(matcher.Match(*propane, false)), 4u);
  EXPECT_TRUE(matcher.SingleMatch(*propane));
}

// Matching one component of a target in place answers, warns and orders its matches as
// matching a copy of that component does.
TEST(QZSubSearchMatch, APartMatchesAsItsCopy) {
  struct Case {
    const char* smarts;
    const char* target;
  };
  const Case cases[] = {
      {"[Cl-]", "CCCl.[Cl-].[Na+]"},
      {"C(=O)O", "OC(=O)CC(=O)O.CCN.OC(=O)C"},
      {"[#6]~[#6]", "CC.CCC.c1ccccc1"},          // several mappings of each set
      {"[$(C=O)]O", "CC(=O)O.OC=O"},             // recursive expression
      {"C.C", "CC.C.O"},                         // disconnected query
      {"(C).(C)", "CC.C"},                       // component groups
      {"C/C=C/C", "CC=CC.CC=CC(C)"},             // bond stereo warning on an unperceived copy
      {"[C@H](F)(Cl)Br", "C(F)(Cl)Br.O"},        // atom stereo warning
      {"[CH3][OH]", "CO.[H]OC([H])([H])[H]"},   // hydrogen counts against explicit hydrogens
      {"[#6^3]", "CC.O"},                        // hybridization warning
      {"c1ccccc1", "c1ccccc1.C1CC1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.smarts) + " on " + c.target);
    const QZSubSearch matcher(c.smarts);
    ASSERT_TRUE(matcher.IsValid());
    auto target = Target(c.target);
    target->SetTitle("t");
    // Perceived flags a copy does not keep: the whole target would not warn.
    target->SetPerceived(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo | PerceivedFlag::Hybridization, true);
    std::vector<int> parts(target->GetMaxAtomIdx(), 0);
    const unsigned count = QZDetermineComponents(*target, parts.data());
    ASSERT_GT(count, 1u);
    for (unsigned p = 1; p <= count; ++p) {
      std::vector<const QZAtomBase*> atoms;
      std::vector<const QZBondBase*> bonds;
      for (std::unique_ptr<QZAtomIter> it(target->GetAtoms()); it->IsValid(); it->Next())
        if (parts[it->Target()->GetIdx()] == static_cast<int>(p)) atoms.push_back(it->Target());
      for (std::unique_ptr<QZBondIter> it(target->GetBonds()); it->IsValid(); it->Next())
        if (parts[it->Target()->GetBeginIdx()] == static_cast<int>(p)) bonds.push_back(it->Target());
      QZGraphMolecule copy;
      QZSubsetCopier(*target).Copy(copy, atoms, bonds);
      // Copy atom i stands for atoms[i].
      const auto inTarget = [&](std::vector<std::vector<unsigned>> matches) {
        for (auto& match : matches)
          for (unsigned& idx : match) idx = atoms[idx]->GetIdx();
        return matches;
      };
      for (const bool unique : {false, true}) {
        testing::internal::CaptureStderr();
        const auto fromCopy = inTarget(TargetAtoms(matcher.Match(copy, unique)));
        const std::string copyWarnings = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        const auto inPlace = TargetAtoms(matcher.Match(*target, atoms, unique));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), copyWarnings);
        EXPECT_EQ(inPlace, fromCopy);
      }
      testing::internal::CaptureStderr();
      const bool single = matcher.SingleMatch(copy);
      const std::string copyWarnings = testing::internal::GetCapturedStderr();
      testing::internal::CaptureStderr();
      EXPECT_EQ(matcher.SingleMatch(*target, atoms), single);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), copyWarnings);
    }
  }
  // An empty part holds nothing.
  const QZSubSearch matcher("C");
  EXPECT_FALSE(matcher.SingleMatch(*Target("C"), {}));
  EXPECT_EQ(CountMatches(matcher.Match(*Target("C"), {}, true)), 0u);
}

}  // namespace
}  // namespace QZChem
