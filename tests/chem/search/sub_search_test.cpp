/*
 * Checks what a matcher prepares from its query before it searches, and what a copy of it takes
 * over. The tests build a matcher from a query or from text, then read the prepared state through
 * QZSubSearchAccess::Impl: step plans, element counts of the prefilter, stereo lists, flags,
 * component groups and reaction roles. Preparation happens at construction, so a test edits its
 * query first and builds a new matcher after each change. Several tests also run real searches to
 * confirm that the prepared state gives the right answers, or capture standard error to pin down
 * warnings and silence.
 */
#include "chem/search/sub_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/search/internal/sub_search_impl.h"
#include "chem/search/test_query.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::CountMatches;
using Testing::Matcher;
using Testing::Query;
using Testing::Target;

// Reduces a plan to its sequence of step kinds by following the next links to the end. Two plans
// can then be compared although their expression pointers differ, and a null plan gives an empty
// vector.
std::vector<int> Kinds(const QZSearchStep* step) {
  std::vector<int> kinds;
  for (; step != nullptr; step = step->next) kinds.push_back(step->kind);
  return kinds;
}

// Both plans are null here, so each search entry point has to answer "no match" without a plan to
// run.
TEST(QZSubSearch, DefaultMatcherIsEmptyAndMatchesNothing) {
  const QZSubSearch matcher;
  const QZSubSearchImpl& impl = QZSubSearchAccess::Impl(matcher);
  EXPECT_FALSE(matcher.IsValid());
  EXPECT_EQ(matcher.GetMatchLimit(), 1024u);
  EXPECT_FALSE(matcher.GetQueryMol().HasAtoms());
  EXPECT_EQ(impl.GetWholePlan(), nullptr);
  EXPECT_EQ(impl.GetRootedPlan(), nullptr);
  EXPECT_EQ(impl.GetPrefilterCount(), 0u);
  EXPECT_TRUE(impl.GetHydrogenWarnings());

  const auto ethane = Target("CC");
  // One capture spans all four calls, so a warning from any of them fails the test.
  testing::internal::CaptureStderr();
  EXPECT_EQ(CountMatches(matcher.Match(*ethane, false)), 0u);
  EXPECT_EQ(CountMatches(matcher.Match(*ethane, true)), 0u);
  EXPECT_FALSE(matcher.SingleMatch(*ethane));
  std::unique_ptr<QZAtomIter> atoms(ethane->GetAtoms());
  EXPECT_FALSE(matcher.AtomMatch(*atoms->Target()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A query without atoms is refused like one with missing expressions, but without a message.
TEST(QZSubSearch, QueryWithoutAtomsGivesAnEmptyMatcherSilently) {
  const QZQueryMolecule empty;
  testing::internal::CaptureStderr();
  const QZSubSearch matcher(empty);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(matcher.IsValid());
}

// Atoms are checked before bonds: the first attempt lacks both kinds of expression, yet only the
// atom warning appears. Once the atoms have theirs, the same molecule gets as far as the bond
// warning.
TEST(QZSubSearch, QueryWithoutExpressionsIsRefusedWithAWarning) {
  QZQueryMolecule atomMissing;
  QZAtomBase* a = atomMissing.NewAtom(6);
  QZAtomBase* b = atomMissing.NewAtom(6);
  atomMissing.NewBond(a, b, 1);
  testing::internal::CaptureStderr();
  const QZSubSearch first(atomMissing);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: QZSubSearch : try to initialize substructure search with missing query atom expression!\n");
  EXPECT_FALSE(first.IsValid());

  static_cast<QZQAtomBase*>(a)->SetExpr(QZElementExpr(6));
  static_cast<QZQAtomBase*>(b)->SetExpr(QZElementExpr(6));
  testing::internal::CaptureStderr();
  const QZSubSearch second(atomMissing);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: QZSubSearch : try to initialize substructure search with missing query bond expression!\n");
  EXPECT_FALSE(second.IsValid());
  // A refused matcher keeps nothing of the query, just like a default one.
  EXPECT_FALSE(second.GetQueryMol().HasAtoms());
}

TEST(QZSubSearch, CopiesTheQueryAndKeepsTheOrderNumbers) {
  auto query = Query("CCO");
  const QZSubSearch matcher(*query);
  query.reset();  // the matcher owns its own copy
  const QZQMolBase& own = matcher.GetQueryMol();
  EXPECT_EQ(own.NumAtoms(), 3u);
  for (std::unique_ptr<QZAtomIter> it(own.GetAtoms()); it->IsValid(); it->Next())
    EXPECT_TRUE(it->Target()->HasData(QZSystem::QZTagSearchOrder));
  // The target lists its atoms in the opposite order to the query, which must not matter.
  EXPECT_TRUE(matcher.SingleMatch(*Target("OCC")));
}

TEST(QZSubSearch, SetMatchLimitChangesOnlyTheLimit) {
  QZSubSearch matcher(*Query("CC"));
  EXPECT_TRUE(matcher.SetMatchLimit(7));
  EXPECT_EQ(matcher.GetMatchLimit(), 7u);
  // Zero is a legal value and lifts the limit. It does not make the matcher invalid.
  EXPECT_TRUE(matcher.SetMatchLimit(0));
  EXPECT_EQ(matcher.GetMatchLimit(), 0u);
  EXPECT_TRUE(matcher.IsValid());
}

struct PrefilterCase {
  const char* query;
  // Elements the prefilter must ask for. An empty list means that it asks for nothing, so the
  // expected total is 0.
  std::vector<std::pair<unsigned, unsigned>> required;  // (element, count)
};

TEST(QZSubSearch, ElementPrefilterRequiresRareElements) {
  // Nineteen is one more than the 18 carbons up to which carbon stays out of the count.
  std::string carbons19(19, 'C');
  const PrefilterCase cases[] = {
      {"[Cl-].[Na+]", {{17, 1}, {11, 1}}},
      {"CC(=O)O", {}},
      {"OC(O)O", {{8, 3}}},                        // more than two N and O: carbons still free
      {"CC(O)N", {}},                              // exactly two N and O
      {"CS", {{16, 1}}},                           // any other element: all but carbon
      {"[#1]C", {}},                               // hydrogens never count
      {"[#200]", {}},                              // beyond the element table: nothing
      {"[#200]Cl", {{17, 1}}},
      {"[C,N]Br", {{35, 1}}},                      // only definite elements count
  };
  for (const PrefilterCase& c : cases) {
    SCOPED_TRACE(c.query);
    const auto matcher = Matcher(c.query);
    const QZSubSearchImpl& impl = QZSubSearchAccess::Impl(*matcher);
    unsigned total = 0;
    for (const auto& [element, count] : c.required) {
      // The table is indexed by atomic number, 0 to 118, so the size is asserted before the
      // lookup.
      ASSERT_EQ(impl.GetElementTable().size(), 119u);
      EXPECT_EQ(impl.GetElementTable()[element], count);
      total += count;
    }
    // The total catches elements that were counted but not listed. For "CS" it must be 1; if the
    // carbon counted as well it would be 2.
    EXPECT_EQ(impl.GetPrefilterCount(), total);
  }
  // More than 18 carbons: they count too, and so does everything else.
  const auto many = Matcher(carbons19 + "O");
  // Carbon's count also brings in the single oxygen, which would be left out of a smaller query:
  // 19 + 1 = 20.
  EXPECT_EQ(QZSubSearchAccess::Impl(*many).GetElementTable()[6], 19u);
  EXPECT_EQ(QZSubSearchAccess::Impl(*many).GetElementTable()[8], 1u);
  EXPECT_EQ(QZSubSearchAccess::Impl(*many).GetPrefilterCount(), 20u);
}

// The prefilter may reject only what the search would reject too, so the salt is put through both.
// Sodium bromide has as many atoms as the query but no chlorine.
TEST(QZSubSearch, PrefilterRejectsTargetsWithoutTheElements) {
  const auto salt = Matcher("[Cl-].[Na+]");
  EXPECT_FALSE(QZSubSearchAccess::Impl(*salt).PassesPrefilter(*Target("[Na+].[Br-]")));
  EXPECT_FALSE(salt->SingleMatch(*Target("[Na+].[Br-]")));
  EXPECT_EQ(CountMatches(salt->Match(*Target("[Na+].[Br-]"), false)), 0u);
  EXPECT_TRUE(QZSubSearchAccess::Impl(*salt).PassesPrefilter(*Target("[Na+].[Cl-]")));
  EXPECT_EQ(CountMatches(salt->Match(*Target("[Na+].[Cl-]"), false)), 1u);
  // Two chlorines needed, one present.
  EXPECT_FALSE(QZSubSearchAccess::Impl(*Matcher("ClCCl")).PassesPrefilter(*Target("ClCC")));
  EXPECT_TRUE(QZSubSearchAccess::Impl(*Matcher("ClCCl")).PassesPrefilter(*Target("ClC(Cl)C")));
  // A pattern naming an element beyond the table searches and finds nothing.
  EXPECT_FALSE(Matcher("[#200]")->SingleMatch(*Target("CC")));
}

TEST(QZSubSearch, PreparationCollectsStereoListsAndFlags) {
  const auto plain = Matcher("CC");
  EXPECT_TRUE(QZSubSearchAccess::Impl(*plain).GetStereoAtoms().empty());
  EXPECT_FALSE(QZSubSearchAccess::Impl(*plain).UsesHybridization());
  EXPECT_FALSE(QZSubSearchAccess::Impl(*plain).NamesHydrogen());
  EXPECT_FALSE(QZSubSearchAccess::Impl(*plain).UsesHydrogenCounts());

  const auto stereo = Matcher("F[C@](Cl)Br");
  // The size is asserted first because the next line reads element 0. Atoms are numbered in the
  // order of the text, so the fluorine is 0 and the marked carbon 1.
  ASSERT_EQ(QZSubSearchAccess::Impl(*stereo).GetStereoAtoms().size(), 1u);
  EXPECT_EQ(QZSubSearchAccess::Impl(*stereo).GetStereoAtoms()[0]->GetIdx(), 1u);
  EXPECT_TRUE(QZSubSearchAccess::Impl(*Matcher("[C^3]")).UsesHybridization());
  EXPECT_TRUE(QZSubSearchAccess::Impl(*Matcher("[#1]C")).NamesHydrogen());

  auto counted = Query("CO");
  std::unique_ptr<QZQAtomIter> atoms(counted->GetQAtoms());
  // The hydrogen test sits below an And, so the flag is set only if preparation looks into the
  // whole tree and not just at its root.
  atoms->Target()->SetExpr(QZAndExpr(std::make_unique<QZElementExpr>(6), std::make_unique<QZMinHCountExpr>(2)));
  EXPECT_TRUE(QZSubSearchAccess::Impl(QZSubSearch(*counted)).UsesHydrogenCounts());

  auto cisTrans = Query("FC=CF");
  std::unique_ptr<QZQBondIter> bonds(cisTrans->GetQBonds());
  // Moves from bond 0, F-C, to bond 1, the double bond, which is the index expected in the stereo
  // list below.
  bonds->Next();
  bonds->Target()->SetExpr(QZAndExpr(std::make_unique<QZBondOrderExpr>(2), std::make_unique<QZStereoExpr>(3)));
  const QZSubSearch withBond(*cisTrans);
  ASSERT_EQ(QZSubSearchAccess::Impl(withBond).GetStereoBonds().size(), 1u);
  EXPECT_EQ(QZSubSearchAccess::Impl(withBond).GetStereoBonds()[0]->GetIdx(), 1u);
  // A mark on a single bond (1, 2, 5, 6) is no cis/trans constraint.
  bonds->Target()->SetExpr(QZStereoExpr(1));
  // The iterator edits the test's query and not the matcher built above, which has its own copy; a
  // second matcher is needed to see the new expression.
  EXPECT_TRUE(QZSubSearchAccess::Impl(QZSubSearch(*cisTrans)).GetStereoBonds().empty());
}

TEST(QZSubSearch, PreparationCollectsComponentGroupsAndReactionRoles) {
  auto query = Query("C.C.O");
  std::vector<QZAtomBase*> atoms;
  // The atom pointers are kept so that the query can be changed between the matchers built from
  // it.
  for (std::unique_ptr<QZAtomIter> it(query->GetAtoms()); it->IsValid(); it->Next()) atoms.push_back(it->Target());
  atoms[0]->SetData<int>(QZSystem::QZTagComponentGroup, 1);
  atoms[2]->SetData<int>(QZSystem::QZTagComponentGroup, 2);
  atoms[0]->SetRxnRole(1);
  atoms[2]->SetRxnRole(3);
  const QZSubSearch noReaction(*query);
  using Entries = std::vector<std::pair<std::uint32_t, std::int32_t>>;
  // Each entry pairs an atom index with its group number. Atom 1 has no group and is left out.
  EXPECT_EQ(QZSubSearchAccess::Impl(noReaction).GetComponentGroups(), (Entries{{0, 1}, {2, 2}}));
  // The atoms already carry roles, but these count only once the query itself is marked as a
  // reaction.
  EXPECT_TRUE(QZSubSearchAccess::Impl(noReaction).GetReactionRoles().empty());
  query->SetRxn(true);
  const QZSubSearch reaction(*query);
  EXPECT_EQ(QZSubSearchAccess::Impl(reaction).GetReactionRoles(), (Entries{{0, 1}, {2, 3}}));

  // An item of another type under the group tag counts as none, after a warning.
  atoms[1]->SetData<std::string>(QZSystem::QZTagComponentGroup, "x");
  testing::internal::CaptureStderr();
  const QZSubSearch mistyped(*query);
  // Only a fragment of the warning is compared, so the rest of its wording may change without
  // failing the test.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("data type mismatch"), std::string::npos);
  EXPECT_EQ(QZSubSearchAccess::Impl(mistyped).GetComponentGroups(), (Entries{{0, 1}, {2, 2}}));
}

// Plan steps hold pointers to expressions. A copy has to redirect them to its own query, or they
// would dangle once the source is gone.
TEST(QZSubSearch, CopyTranslatesPlansOntoItsOwnQuery) {
  auto source = std::make_unique<QZSubSearch>(*Query("c1ccccc1Cl"));
  source->SetMatchLimit(9);
  const QZSubSearch copy(*source);
  EXPECT_EQ(copy.GetMatchLimit(), 9u);
  const QZSubSearchImpl& a = QZSubSearchAccess::Impl(*source);
  const QZSubSearchImpl& b = QZSubSearchAccess::Impl(copy);
  EXPECT_EQ(Kinds(a.GetWholePlan()), Kinds(b.GetWholePlan()));
  EXPECT_EQ(Kinds(a.GetRootedPlan()), Kinds(b.GetRootedPlan()));
  EXPECT_EQ(b.GetPrefilterCount(), a.GetPrefilterCount());
  // Same steps, but the expressions are the copy's own.
  std::vector<const QZExprBase*> own;
  // Collected in atom order, so that the atom index in a step can serve as the position in this
  // list.
  for (std::unique_ptr<QZQAtomIter> it(copy.GetQueryMol().GetQAtoms()); it->IsValid(); it->Next())
    own.push_back(it->Target()->GetExpr());
  // Walks both plans in step. They have the same length if the kinds compared above are equal.
  for (const QZSearchStep *s = a.GetWholePlan(), *t = b.GetWholePlan(); s != nullptr; s = s->next, t = t->next) {
    EXPECT_EQ(s->first, t->first);
    EXPECT_EQ(s->second, t->second);
    EXPECT_EQ(s->bond, t->bond);
    if (t->kind == QZSearchStep::kRoot || t->kind == QZSearchStep::kExtend) {
      // A root step places its first atom. An extend step places its second, and the expression
      // belongs to the atom being placed.
      const unsigned placed = t->kind == QZSearchStep::kRoot ? t->first : t->second;
      EXPECT_EQ(t->atomExpr, own[placed]);
      EXPECT_NE(t->atomExpr, s->atomExpr);
    }
  }
  const auto target = Target("Clc1ccccc1.c1ccccc1Cl");
  // The source goes only after the comparisons, because the reference a and the steps read through
  // it belong to it.
  source.reset();  // the copy stands alone
  // The chlorine fixes one ring carbon and the ring can be walked in two directions, so two rings
  // give 2 * 2 = 4 mappings but only 2 atom sets.
  EXPECT_EQ(CountMatches(copy.Match(*target, false)), 4u);
  EXPECT_EQ(CountMatches(copy.Match(*target, true)), 2u);
}

// The limit is independent of the query, so it must survive a copy that has no query to prepare,
// and that copy must not warn.
TEST(QZSubSearch, CopyOfAnEmptyMatcherIsEmptyWithTheSameLimit) {
  QZSubSearch empty;
  empty.SetMatchLimit(3);
  testing::internal::CaptureStderr();
  const QZSubSearch copy(empty);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(copy.GetMatchLimit(), 3u);
  EXPECT_TRUE(QZSubSearchAccess::Impl(copy).GetHydrogenWarnings());
  EXPECT_FALSE(QZSubSearchAccess::Impl(copy).UsesHybridization());
  EXPECT_EQ(QZSubSearchAccess::Impl(copy).GetPrefilterCount(), 0u);
}

// One query exercises several items at once: [#1] names hydrogen, [C@] fills the stereo list and
// [C^2] asks for hybridization.
TEST(QZSubSearch, CopyKeepsListsFlagsAndTheHydrogenSwitch) {
  auto query = Query("[#1]C(F)=C(F)[C@](Cl)(Br)[C^2]");
  std::vector<QZAtomBase*> atoms;
  for (std::unique_ptr<QZAtomIter> it(query->GetAtoms()); it->IsValid(); it->Next()) atoms.push_back(it->Target());
  // The group has to be set before the matcher is built, since the matcher reads it during
  // construction.
  atoms[1]->SetData<int>(QZSystem::QZTagComponentGroup, 4);
  QZSubSearch source(*query);
  // The switch is on by default, so turning it off tells a copied value from a freshly initialised
  // one.
  QZSubSearchAccess::Impl(source).SetHydrogenWarnings(false);
  const QZSubSearch copy(source);
  EXPECT_EQ(QZSubSearchAccess::Impl(copy).GetComponentGroups(), QZSubSearchAccess::Impl(source).GetComponentGroups());
  ASSERT_EQ(QZSubSearchAccess::Impl(copy).GetStereoAtoms().size(), 1u);
  // The listed atom must belong to the copy's query. A pointer into the source would have the
  // right index but the wrong parent.
  EXPECT_EQ(QZSubSearchAccess::Impl(copy).GetStereoAtoms()[0]->GetParent(), &copy.GetQueryMol());
  EXPECT_TRUE(QZSubSearchAccess::Impl(copy).UsesHybridization());
  EXPECT_TRUE(QZSubSearchAccess::Impl(copy).NamesHydrogen());
  EXPECT_FALSE(QZSubSearchAccess::Impl(copy).GetHydrogenWarnings());
}

}  // namespace
}  // namespace QZChem
