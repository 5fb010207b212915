// The matcher built from SMARTS text, end to end: parse, ring constraints and
// strengthening, preparation, matching.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/test_mol.h"
#include "chem/search/smarts_test_util.h"
#include "chem/search/sub_search.h"
#include "desalt/bundled_patterns.h"

namespace QZChem {
namespace {

using SmartsTesting::Show;
using SmartsTesting::SyntaxReport;

// A target from the compact SMILES of the perception tests, with ring flags and the
// aromatic flags of bonds written aromatic and of their atoms.
std::unique_ptr<QZGraphMolecule> Target(std::string_view smiles) {
  auto mol = Testing::Mol(smiles);
  std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZBondBase* bond = bonds->Target();
    // Only bonds written aromatic are flagged, so C1=CC=CC=C1 stays non-aromatic and the query
    // c1ccccc1 finds nothing in it.
    if (bond->GetIntType() != 5) continue;
    bond->SetAromatic(true);
    bond->GetBeginAtom()->SetAromatic(true);
    bond->GetEndAtom()->SetAromatic(true);
  }
  QZAssignRingFlags(*mol);
  return mol;
}

// Counts matches with the uniqueness flag set, so a ring found from several start atoms counts
// once. The iterator is used without a null check, so Match has to return one even for a matcher
// that holds no query.
unsigned CountUnique(const QZSubSearch& matcher, const QZMolBase& target) {
  std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> matches(matcher.Match(target, true));
  unsigned count = 0;
  for (; matches->IsValid(); matches->Next()) ++count;
  return count;
}

// Prints the prepared expressions, not the parsed ones, in the order of the matcher's own query
// atoms. Tests that do not want to depend on that order look them up with Holds.
std::vector<std::string> AtomExprs(const QZSubSearch& matcher) {
  std::vector<std::string> exprs;
  std::unique_ptr<QZQAtomIter> atoms(matcher.GetQueryMol().GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) exprs.push_back(Show(atoms->Target()->GetExpr()));
  return exprs;
}

bool Holds(const std::vector<std::string>& all, const std::string& one) {
  for (const std::string& s : all)
    if (s == one) return true;
  return false;
}

TEST(SmartsSubSearchTests, EmptyTextGivesNoMatcher) {
  QZSubSearch matcher;
  // The limit is set before the failing calls, to show that they leave it alone. Text starting
  // with a space has an empty pattern, and its title is dropped too.
  matcher.SetMatchLimit(7);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(matcher.InitSmarts(""));
  EXPECT_FALSE(matcher.InitSmarts(nullptr));
  EXPECT_FALSE(matcher.InitSmarts(" only a title"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(matcher.IsValid());
  EXPECT_EQ(matcher.GetQueryMol().NumAtoms(), 0u);
  EXPECT_STREQ(matcher.GetQueryMol().GetTitle(), "");
  EXPECT_EQ(matcher.GetMatchLimit(), 7u);
}

// A failed parse clears the query that was loaded before it, but the limit is a setting of the
// matcher and survives.
TEST(SmartsSubSearchTests, UnparsableTextEmptiesTheMatcherAndKeepsTheLimit) {
  QZSubSearch matcher;
  ASSERT_TRUE(matcher.InitSmarts("CCO"));
  matcher.SetMatchLimit(5);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(matcher.InitSmarts("C%1CC%1"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), SyntaxReport("C%1CC%1", 2, "'%' needs a two-digit ring number."));
  EXPECT_FALSE(matcher.IsValid());
  EXPECT_EQ(matcher.GetQueryMol().NumAtoms(), 0u);
  EXPECT_EQ(matcher.GetMatchLimit(), 5u);
  // The earlier query is gone, not kept.
  const auto ethanol = Target("CCO");
  // An emptied matcher may still be asked: it answers false and yields no matches.
  EXPECT_FALSE(matcher.SingleMatch(*ethanol));
  EXPECT_EQ(CountUnique(matcher, *ethanol), 0u);
}

TEST(SmartsSubSearchTests, InitSmartsReplacesThePreparedQuery) {
  QZSubSearch matcher;
  ASSERT_TRUE(matcher.InitSmarts("CCO ethanol"));
  EXPECT_STREQ(matcher.GetQueryMol().GetTitle(), "ethanol");
  const auto target = Target("CCN");
  EXPECT_FALSE(matcher.SingleMatch(*target));
  ASSERT_TRUE(matcher.InitSmarts("CN"));
  // Two atoms, not five, show that the second pattern replaces the first instead of being added to
  // it.
  EXPECT_EQ(matcher.GetQueryMol().NumAtoms(), 2u);
  EXPECT_TRUE(matcher.SingleMatch(*target));
}

TEST(SmartsSubSearchTests, ConstructorFromText) {
  const QZSubSearch good("C(=O)O");
  EXPECT_TRUE(good.IsValid());
  EXPECT_EQ(good.GetMatchLimit(), 1024u);
  EXPECT_TRUE(good.SingleMatch(*Target("CC(=O)O")));

  // The constructor has no return value, so a bad pattern shows in the stderr report and in
  // IsValid(). The default limit of 1024 is set either way.
  testing::internal::CaptureStderr();
  const QZSubSearch bad("C(");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), SyntaxReport("C(", 2, "Unclosed branch."));
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.GetMatchLimit(), 1024u);
  EXPECT_FALSE(bad.SingleMatch(*Target("CC")));
}

TEST(SmartsSubSearchTests, QueriesAreStrengthenedWithRingConstraints) {
  QZSubSearch matcher;
  ASSERT_TRUE(matcher.InitSmarts("C1CC1"));
  // The arguments are element, aromatic flag and ring flag, so this is a non-aromatic carbon that
  // must lie in a ring. The plain AromElem prints the aromatic flag first instead.
  for (const std::string& expr : AtomExprs(matcher)) EXPECT_EQ(expr, "AromRingElem(6,0,1)");
  std::unique_ptr<QZQBondIter> bonds(matcher.GetQueryMol().GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) EXPECT_EQ(Show(bonds->Target()->GetExpr()), "RingDefaultEdge(1)");

  ASSERT_TRUE(matcher.InitSmarts("C(C)(C)C"));
  // The central carbon has three query neighbours, hence the minimum degree of 3.
  EXPECT_TRUE(Holds(AtomExprs(matcher), "AromElemMinDegree(6,0,3)"));
  ASSERT_TRUE(matcher.InitSmarts("[#7;+1]"));
  EXPECT_EQ(AtomExprs(matcher), std::vector<std::string>{"ElemCharge(7,1)"});
}

TEST(SmartsSubSearchTests, MatchesRealStructures) {
  struct Case {
    const char* smarts;
    const char* target;
    unsigned matches;  // unique matches
  };
  // Cyclohexane in itself counts once, although six start atoms and two directions give twelve
  // mappings. The query CCCCCC also fits the ring, because a query need not name every bond of the
  // target. [$(CO)] matches only the carbon next to the oxygen. [13?C] accepts carbon 13 and
  // unlabelled carbon but not carbon 12. The parentheses in (C.O) demand that both atoms lie in
  // one component, so C.O as a target fails there and passes without them.
  const Case cases[] = {
      {"CCO", "CCO", 1},
      {"C", "CCO", 2},
      {"C1CCCCC1", "CCCCCC", 0},
      {"C1CCCCC1", "C1CCCCC1", 1},
      {"CCCCCC", "C1CCCCC1", 1},
      {"[C;!R]CC", "C1CCCCC1", 0},
      {"c1ccccc1", "Oc1ccccc1", 1},
      {"c1ccccc1", "C1=CC=CC=C1", 0},
      {"[#6;!R]", "Cc1ccccc1", 1},
      {"[OH]c", "Oc1ccccc1", 1},
      {"[$(CO)]", "CCO", 1},
      {"[C;$(C=O)]O", "CC(=O)O", 1},
      {"[CX3](=O)[OX2H1]", "CC(=O)O", 1},
      {"[CH2]", "CCC", 1},
      {"[Cl-]", "[Cl-]", 1},
      {"[Cl-]", "Cl", 0},
      {"[F,Cl,Br,I]", "[Br-]", 1},
      {"[13?C]", "[13CH4]", 1},
      {"[13?C]", "C", 1},
      {"[13?C]", "[12CH4]", 0},
      {"[N+](=O)[O-]", "C[N+](=O)[O-]", 1},
      {"O~S(~O)(~O)~O", "OS(=O)(=O)O", 1},
      {"(C.O)", "CO", 1},
      {"(C.O)", "C.O", 0},
      {"C.O", "C.O", 1},
  };
  for (const Case& c : cases) {
    QZSubSearch matcher;
    ASSERT_TRUE(matcher.InitSmarts(c.smarts)) << c.smarts;
    const auto target = Target(c.target);
    EXPECT_EQ(CountUnique(matcher, *target), c.matches) << c.smarts << " in " << c.target;
  }
}

// The dialect counts ring bonds with R and x, and reads a bare h as exactly one
// implicit hydrogen.
TEST(SmartsSubSearchTests, DialectOfRingBondCountsAndImplicitHydrogens) {
  struct Case {
    const char* smarts;
    const char* target;
    unsigned matches;
  };
  // Ten ring atoms: the two fusion atoms have three ring bonds each and the other eight have two.
  // The spiro compound has nine atoms, and the one shared by both five-rings has four ring bonds.
  const char* decalin = "C1CCC2CCCCC2C1";
  const char* spiro = "C1CCC2(C1)CCCC2";
  // Counting rings instead of ring bonds would make [R2] give 2 in decalin, not 8. In neopentane
  // the carbons carry three hydrogens or none, so a bare h finds nothing; read as at least one, it
  // would find four atoms.
  const Case cases[] = {
      {"[R2]", decalin, 8}, {"[x2]", decalin, 8}, {"[R3]", decalin, 2}, {"[x3]", decalin, 2},
      {"[R0]", decalin, 0}, {"[R]", decalin, 10}, {"[R4]", spiro, 1},   {"[r5]", spiro, 9},
      {"[r6]", decalin, 10}, {"[R0]", "CCC", 3},  {"[Ch]", "CC(C)C", 1}, {"[Ch3]", "CC(C)C", 3},
      {"[Ch0]", "CC(C)(C)C", 1}, {"[h]", "CC(C)(C)C", 0}, {"[Ch]", "CC", 0},
  };
  for (const Case& c : cases) {
    QZSubSearch matcher;
    ASSERT_TRUE(matcher.InitSmarts(c.smarts)) << c.smarts;
    // The temporary target lives until the end of the statement, so it outlasts the iterator
    // inside CountUnique.
    EXPECT_EQ(CountUnique(matcher, *Target(c.target)), c.matches) << c.smarts << " in " << c.target;
  }
}

// The pattern-file lines of the bundled sets: the SMARTS is the first word of each line
// that is neither blank nor a comment.
std::vector<std::string> BundledSmarts(std::string_view text) {
  std::vector<std::string> smarts;
  // The braces matter: with parentheses this line would declare a function named lines.
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    // The failed read is tested first, so first[0] is looked at only when there is a word. A
    // pattern such as [#7] is kept, because only a leading # marks a comment.
    if (!(words >> first) || first[0] == '#' || first.rfind("//", 0) == 0) continue;
    smarts.push_back(first);
  }
  return smarts;
}

TEST(SmartsSubSearchTests, EveryBundledPatternParsesAndPrepares) {
  std::vector<std::string> all = BundledSmarts(QZDESALT::SaltPatternText);
  const std::vector<std::string> solvents = BundledSmarts(QZDESALT::SolventPatternText);
  // The sizes are checked before the two lists are joined. They catch a line lost or added by the
  // reader, which the loop alone would not notice.
  EXPECT_EQ(all.size(), 103u);
  EXPECT_EQ(solvents.size(), 45u);
  all.insert(all.end(), solvents.begin(), solvents.end());
  for (const std::string& smarts : all) {
    QZSubSearch matcher;
    // Capturing anew for each pattern ties any message to the pattern that caused it.
    testing::internal::CaptureStderr();
    const bool ok = matcher.InitSmarts(smarts.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << smarts;
    EXPECT_TRUE(ok) << smarts;
    EXPECT_TRUE(matcher.IsValid()) << smarts;
  }
}

}  // namespace
}  // namespace QZChem
