// Screen patterns: counting unique matches in molecules and in query molecules, setting
// bits from them, the uncommon and rare split, and the two SMARTS text operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/screen_pattern.h"
#include "chem/screen/screen_smarts.h"
#include "chem/screen/set_bits.h"
#include "chem/search/sub_search_screen.h"
#include "chem/search/test_query.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::SetBits;

std::unique_ptr<QZGraphMolecule> Smiles(const std::string& text) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, text)) << text;
  return mol;
}

TEST(ScreenSmarts, Simplifier) {
  const struct {
    const char* smarts;
    const char* simplified;
  } cases[] = {
      {"[#6]~[#7]", "C~N"},  {"[#6]", "C"},          {"C", "C"},
      {"[#9,#17]", "[F,Cl]"}, {"[#17;X1]", "[Cl;X1]"}, {"[#16]=[#8]", "S=O"},
      {"[#15](=[#8])([#35])[#53]", "P(=O)(Br)I"},     {"[#35,#53]", "[Br,I]"},
      {"c1ccccc1[N+](=O)[O-]", "c1ccccc1[N+](=O)[O-]"},  // nothing to replace
      {"[#6][#6][#6]", "CCC"},  {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QZSimplifyScreenSmarts(c.smarts), c.simplified) << c.smarts;
}

TEST(ScreenSmarts, RecursiveOr) {
  EXPECT_EQ(QZMakeRecursiveSmartsOr({"CC"}), "[$(CC)]");
  EXPECT_EQ(QZMakeRecursiveSmartsOr({"CC", "CO"}), "[$(CC),$(CO)]");
  EXPECT_EQ(QZMakeRecursiveSmartsOr({"C", "N", "[O,S]"}), "[$(C),$(N),$([O,S])]");
  EXPECT_EQ(QZMakeRecursiveSmartsOr({}), "");
}

TEST(ScreenSmarts, FillTemplate) {
  const struct {
    const char* text;
    const char* placeholder;
    const char* value;
    const char* filled;
  } cases[] = {
      {"*1~*~*~*~*~1~*~[?]", "[?]", "[#7]", "*1~*~*~*~*~1~*~[#7]"},
      {"[?](~*)~[?]", "[?]", "[#8]", "[#8](~*)~[?]"},  // the first only
      {"[?1](~*)~[?2]", "[?2]", "[#7]", "[?1](~*)~[#7]"},
      {"[?1](~*)~[?2]", "[?1]", "[#6]", "[#6](~*)~[?2]"},
      {"CCO", "[?]", "N", "CCO"},  // no placeholder: unchanged
      {"", "[?]", "N", ""},
      {"[?]", "[?]", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QZFillScreenTemplate(c.text, c.placeholder, c.value), c.filled) << c.text << " " << c.placeholder;
}

TEST(ScreenPattern, CountsUniqueMatches) {
  const struct {
    const char* smarts;
    const char* smiles;
    std::uint32_t count;
  } cases[] = {
      {"O", "OCCOCCO", 3},
      {"CC", "CCC", 2},           // each pair of atoms once, not once per direction
      {"c1ccccc1", "c1ccccc1", 1},  // twelve mappings onto one set of atoms
      {"[R]", "C1CC1C", 3},
      {"N", "CCC", 0},
      {"[r5]", "C1CCCC1", 5},  // ring sizes do not ask for the smallest ring
  };
  for (const auto& c : cases) {
    const QZScreenPattern pattern(c.smarts);
    const auto mol = Smiles(c.smiles);
    EXPECT_EQ(pattern.CountMatches(*mol), c.count) << c.smarts << " in " << c.smiles;
    EXPECT_EQ(pattern.Matches(*mol), c.count != 0) << c.smarts << " in " << c.smiles;
  }
}

TEST(ScreenPattern, RingSizeIsNotTheSmallestRing) {
  // The bridge atoms of norbornane lie in five- and six-membered rings; the six-membered
  // is never the smallest, but a screen must not depend on that.
  const QZScreenPattern pattern("[r6]");
  EXPECT_GT(pattern.CountMatches(*Smiles("C1CC2CCC1C2")), 0u);
}

TEST(ScreenPattern, CountsStopAtTheLimit) {
  // Two atoms anywhere: 300 * 299 / 2 unique pairs, far above the limit.
  const QZScreenPattern pattern("C.C");
  EXPECT_EQ(pattern.CountMatches(*Smiles(std::string(300, 'C'))), QZScreenPatternBase::kMaxMatches);
}

// A search that runs out of steps is read the safe way: on a molecule the pattern occurs
// at every threshold, on a query not at all (and a split it feeds gives the molecule both
// bits, the query neither).
TEST(ScreenPattern, SearchesThatRunOutOfStepsKeepTheMolecule) {
  // With the real budget: a five-dimensional hypercube has no odd cycle, and proving that
  // it lacks this six- and seven-ring pair would take a search through all of its paths.
  EXPECT_TRUE(QZScreenPattern("*1~*~*~*~*2~*~1~*~*~*~*~*~2").Matches(*Testing::Hypercube(5)));

  // Five steps are too few for a five-ring in cyclohexane, or for benzene's six-ring.
  constexpr std::uint64_t kFew = 5;
  const QZScreenPattern five("*1~*~*~*~*~1", 3, kFew);
  const QZMultiScreenPattern six("*1~*~*~*~*~*~1", {{1, 1}, {2, 2}}, kFew);
  const auto cyclohexane = Smiles("C1CCCCC1");
  EXPECT_TRUE(five.Matches(*cyclohexane));
  EXPECT_EQ(six.CountMatches(*cyclohexane), QZScreenPatternBase::kMaxMatches);
  QZSubSearchScreen screen;
  EXPECT_TRUE(five.SetScreenBits(screen, *cyclohexane));
  EXPECT_TRUE(six.SetScreenBits(screen, *cyclohexane));
  EXPECT_EQ(SetBits(screen), (std::vector<std::uint32_t>{1, 2, 3}));

  const auto query = Testing::Query("C1CCCCC1");
  QZAssignRingFlags(*query);
  EXPECT_FALSE(six.MatchesQuery(*query));
  const QZScreenCount counted = six.QueryCount(*query);
  EXPECT_TRUE(counted.exhausted);
  EXPECT_EQ(six.CountQueryMatches(*query), 0u);
  QZSubSearchScreen fromQuery;
  EXPECT_FALSE(six.SetQueryScreenBits(fromQuery, *query));
  EXPECT_EQ(fromQuery.CountBits(), 0u);
  // With steps enough the same patterns answer for themselves.
  EXPECT_EQ(QZMultiScreenPattern("*1~*~*~*~*~*~1", {{1, 1}}).CountQueryMatches(*query), 1u);

  // The split: the general pattern's count cannot be trusted.
  QZScreenPatterns common, uncommon;
  QZAppendScreenPatterns(common, {"*1~*~*~*~*~*~1"});
  QZSubSearchScreen split;
  QZScreenSetUncommonRareBits(split, *cyclohexane, six, 10, common, 20, uncommon);
  EXPECT_EQ(SetBits(split), (std::vector<std::uint32_t>{10, 20}));
  QZSubSearchScreen querySplit;
  QZScreenSetQueryUncommonRareBits(querySplit, *query, six, 10, common, 20, uncommon);
  EXPECT_EQ(querySplit.CountBits(), 0u);
}

// A SMARTS that does not parse is reported, and the pattern is what the parser left: the
// atoms read before the error.
TEST(ScreenPattern, UnparsableSmartsKeepsWhatWasRead) {
  const auto mol = Smiles("CCOC");
  const struct {
    const char* smarts;
    std::uint32_t count;
  } cases[] = {{"CO(", 2}, {"[C", 0}, {"C[O", 3}};
  for (const auto& c : cases) {
    QZSystem::QZErrorCapture capture;
    const QZScreenPattern pattern(c.smarts, 3);
    EXPECT_NE(capture.Text().find("Unable to parse SMARTS"), std::string::npos) << c.smarts;
    EXPECT_EQ(pattern.CountMatches(*mol), c.count) << c.smarts;
    QZSubSearchScreen screen;
    EXPECT_EQ(pattern.SetScreenBits(screen, *mol), c.count != 0) << c.smarts;
  }
  // An empty SMARTS is no pattern at all.
  const QZScreenPattern empty("", 3);
  EXPECT_EQ(empty.CountMatches(*mol), 0u);
}

TEST(ScreenPattern, SingleBit) {
  const auto mol = Smiles("CCO");
  QZSubSearchScreen screen;
  EXPECT_TRUE(QZScreenPattern("O", 7).SetScreenBits(screen, *mol));
  EXPECT_FALSE(QZScreenPattern("N", 9).SetScreenBits(screen, *mol));
  EXPECT_TRUE(QZScreenPattern("C").SetScreenBits(screen, *mol));  // no bit: counts only
  EXPECT_EQ(SetBits(screen), (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(QZScreenPattern("C").GetBit(), -1);
}

TEST(ScreenPattern, CountedBits) {
  const QZMultiScreenPattern pattern("O", {{1, 1}, {2, 2}, {3, 4}});
  QZSubSearchScreen screen;
  EXPECT_TRUE(pattern.SetScreenBits(screen, *Smiles("OCCOCCO")));
  EXPECT_EQ(SetBits(screen), (std::vector<std::uint32_t>{1, 2}));
  QZSubSearchScreen none;
  EXPECT_FALSE(pattern.SetScreenBits(none, *Smiles("CCC")));
  EXPECT_EQ(none.CountBits(), 0u);
  // A minimum of 0 is reached by any match; minimums compare unsigned, so -1 never is.
  const QZMultiScreenPattern edges("O", {{4, 0}, {5, -1}});
  QZSubSearchScreen edge;
  EXPECT_TRUE(edges.SetScreenBits(edge, *Smiles("CO")));
  EXPECT_EQ(SetBits(edge), (std::vector<std::uint32_t>{4}));
}

// A match on a query counts only where every matched query atom fixes its element: the
// atom "[C,N]" carries carbon's number, but a molecule matching the query may hold a
// nitrogen there. The default bonds of pattern and query both stand for single or
// aromatic bonds.
TEST(ScreenPattern, QueryMatchesOnlyOnFixedElements) {
  auto query = Testing::Query("CC[C,N]");
  std::unique_ptr<QZAtomIter> atoms(query->GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) atoms->Target()->SetAtomicNum(6);
  const struct {
    const char* smarts;
    std::uint32_t molecule, query;
  } cases[] = {{"C", 3, 2}, {"CC", 2, 1}, {"CCC", 1, 0}, {"*", 3, 2}};
  for (const auto& c : cases) {
    const QZScreenPattern pattern(c.smarts);
    EXPECT_EQ(pattern.CountMatches(*query), c.molecule) << c.smarts;
    EXPECT_EQ(pattern.CountQueryMatches(*query), c.query) << c.smarts;
    EXPECT_EQ(pattern.MatchesQuery(*query), c.query != 0) << c.smarts;
  }
}

TEST(ScreenPattern, AppendedPatternsHaveNoBit) {
  QZScreenPatterns patterns;
  QZAppendScreenPatterns(patterns, {"C", "N", "O"});
  ASSERT_EQ(patterns.size(), 3u);
  EXPECT_EQ(patterns[1]->GetSmarts(), "N");
  for (const auto& pattern : patterns) EXPECT_EQ(pattern->GetBit(), -1);
}

// Five heteroatoms: two N, two O, one S.
constexpr const char* kFive = "NCNCOCOCS";

TEST(ScreenPattern, UncommonAndRareSplit) {
  const QZScreenPattern general("[N,O,S]");
  const struct {
    const char* name;
    std::vector<std::string> common, uncommon;
    std::vector<std::uint32_t> set;
  } cases[] = {
      {"common 2, 2; uncommon 1 explains the rest", {"N", "O"}, {"S"}, {10}},
      {"common 2, 2; uncommon explain nothing", {"N", "O"}, {"P"}, {10, 20}},
      {"common 2, 2; uncommon 1 reached before the overshoot", {"N", "O"}, {"S", "[N,O]"}, {10}},
      {"common 2, 3 explain every match", {"N", "[O,S]"}, {}, {}},
      {"common 4, 4 overshoot", {"[N,O]", "[N,O]"}, {}, {}},
      {"no common patterns", {}, {"[N,O,S]"}, {10}},
  };
  const auto mol = Smiles(kFive);
  ASSERT_EQ(general.CountMatches(*mol), 5u);
  for (const auto& c : cases) {
    QZScreenPatterns common, uncommon;
    QZAppendScreenPatterns(common, c.common);
    QZAppendScreenPatterns(uncommon, c.uncommon);
    QZSubSearchScreen screen;
    QZScreenSetUncommonRareBits(screen, *mol, general, 10, common, 20, uncommon);
    EXPECT_EQ(SetBits(screen), c.set) << c.name;
    QZSubSearchScreen fromQuery;
    QZScreenSetQueryUncommonRareBits(fromQuery, *Testing::Query(kFive), general, 10, common, 20, uncommon);
    EXPECT_EQ(SetBits(fromQuery), c.set) << c.name << " (query)";
  }
  // The general pattern does not occur: nothing.
  QZScreenPatterns common, uncommon;
  QZSubSearchScreen screen;
  QZScreenSetUncommonRareBits(screen, *Smiles("CCC"), general, 10, common, 20, uncommon);
  EXPECT_EQ(screen.CountBits(), 0u);
}

// A memo answers as the pattern does, whichever question comes first: a count tells
// whether the pattern occurs, an absent pattern counts 0, and a search that runs out of
// steps occurs with kMaxMatches matches. Many patterns in one memo keep their answers.
TEST(ScreenPattern, MatchMemoAnswersAsThePattern) {
  const auto mol = Smiles("c1ccccc1CCN");
  const QZScreenPattern ring("*1~*~*~*~*~*~1"), absent("[#16]"), pair("C~N"), tight("*~*~*~*", -1, 3);
  ASSERT_EQ(tight.CountMatches(*mol), QZScreenPatternBase::kMaxMatches);
  for (const QZScreenPattern* p : {&ring, &absent, &pair, &tight}) {
    QZScreenMatchMemo countFirst(*mol), matchFirst(*mol);
    EXPECT_EQ(countFirst.Count(*p), p->CountMatches(*mol)) << p->GetSmarts();
    EXPECT_EQ(countFirst.Matches(*p), p->Matches(*mol)) << p->GetSmarts();
    EXPECT_EQ(matchFirst.Matches(*p), p->Matches(*mol)) << p->GetSmarts();
    EXPECT_EQ(matchFirst.Count(*p), p->CountMatches(*mol)) << p->GetSmarts();
  }
  QZScreenPatterns chains;
  for (int n = 1; n <= 100; ++n) chains.push_back(std::make_unique<QZScreenPattern>(std::string(n % 9 + 1, 'C')));
  QZScreenMatchMemo memo(*mol);
  for (int round = 0; round < 2; ++round)
    for (const auto& chain : chains) EXPECT_EQ(memo.Count(*chain), chain->CountMatches(*mol)) << chain->GetSmarts();
}

// A counted general pattern and a common list that opens with a counted pattern split as
// one-bit ones do: only the match counts matter.
TEST(ScreenPattern, SplitWithCountedPatterns) {
  const QZMultiScreenPattern general("[N,O,S]", {{1, 1}, {2, 2}});
  const struct {
    const char* name;
    std::vector<std::string> common, uncommon;
    std::vector<std::uint32_t> set;
  } cases[] = {
      {"common explain every match", {"N", "[O,S]"}, {}, {}},
      {"uncommon explain the rest", {"N"}, {"[O,S]"}, {10}},
      {"nothing explains the rest", {"N"}, {"P"}, {10, 20}},
  };
  const auto mol = Smiles(kFive);
  for (const auto& c : cases) {
    QZScreenPatternList common;
    for (std::size_t i = 0; i < c.common.size(); ++i) {
      if (i == 0)
        common.push_back(std::make_unique<QZMultiScreenPattern>(c.common[i], std::vector<QZScreenCountBit>{{3, 1}}));
      else
        common.push_back(std::make_unique<QZScreenPattern>(c.common[i], 4));
    }
    QZScreenPatterns uncommon;
    QZAppendScreenPatterns(uncommon, c.uncommon);
    QZSubSearchScreen screen;
    QZScreenSetUncommonRareBits(screen, *mol, general, 10, common, 20, uncommon);
    EXPECT_EQ(SetBits(screen), c.set) << c.name;  // the patterns' own bits are not set
    QZSubSearchScreen fromQuery;
    QZScreenSetQueryUncommonRareBits(fromQuery, *Testing::Query(kFive), general, 10, common, 20, uncommon);
    EXPECT_EQ(SetBits(fromQuery), c.set) << c.name << " (query)";
  }
}

// On a query, matches on open elements do not count for either side of the split.
TEST(ScreenPattern, QueryUncommonAndRareSplitSkipsOpenElements) {
  // The open atom carries oxygen's number: counted, the oxygen would be a match that "N"
  // does not explain.
  auto query = Testing::Query("NC[N,O]");
  std::unique_ptr<QZAtomIter> atoms(query->GetAtoms());
  for (atoms->Next(), atoms->Next(); atoms->IsValid(); atoms->Next()) atoms->Target()->SetAtomicNum(8);
  const QZScreenPattern general("[N,O]");
  QZScreenPatterns common, uncommon;
  QZAppendScreenPatterns(common, {"N"});
  QZSubSearchScreen screen;
  QZScreenSetQueryUncommonRareBits(screen, *query, general, 10, common, 20, uncommon);
  EXPECT_EQ(screen.CountBits(), 0u);  // one fixed match, explained by "N"
}

}  // namespace
}  // namespace QZChem
