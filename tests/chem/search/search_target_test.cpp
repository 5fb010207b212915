// Searches under a QZSearchTargetScope, and searches with a step budget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/search/query_mol.h"
#include "chem/search/search_target.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
#include "chem/search/test_query.h"

namespace QZChem {
namespace {

using Testing::Hypercube;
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

// Everything a search answers for one query and target.
struct Answers {
  std::vector<std::vector<unsigned>> all;
  std::vector<std::vector<unsigned>> unique;
  bool single;
  unsigned counted;
  unsigned countedUnique;
  std::vector<bool> atomMatches;

  bool operator==(const Answers&) const = default;
};

Answers Search(const QZSubSearch& matcher, const QZMolBase& target) {
  Answers a{TargetAtoms(matcher.Match(target, false)), TargetAtoms(matcher.Match(target, true)),
            matcher.SingleMatch(target), matcher.CountMatches(target, false).count,
            matcher.CountMatches(target, true).count, {}};
  std::unique_ptr<QZAtomIter> it(target.GetAtoms());
  for (; it->IsValid(); it->Next()) a.atomMatches.push_back(matcher.AtomMatch(*it->Target()));
  return a;
}

// The query of a screen pattern: ring constraints and strengthening (least degrees and
// fused tests) make expressions that the scope's listed flags decide.
std::unique_ptr<QZSubSearch> Strengthened(const char* smarts) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  EXPECT_TRUE(QZParseSmarts(*query, smarts, QZSmartsFlags::RingConstraints | QZSmartsFlags::Strengthen)) << smarts;
  return std::make_unique<QZSubSearch>(*query);
}

// The scope changes no answer, match or match order: element, aromatic, ring, ring-size,
// recursive, disconnected and component-group queries over targets that have what they
// need and targets that lack it (so that the scope's counts turn them away), as written
// and strengthened as screen patterns are; bond orders, aromatic and ring bonds, and
// ring closures that the scope's flags decide or only filter; recursive SMARTS whose
// alternatives need elements a target lacks.
TEST(QZSearchTargetScope, SearchesAnswerAsWithoutIt) {
  const char* const smarts[] = {
      "[#6]~[#6](~[#6])~[#7]", "c1ccccc1", "[n;r5]", "[r3,r4,r7,r8](~[!r0])(~[!r0])~*", "[$(C=O)]O", "[#7].[#7].[#7]",
      "(C).(C)", "*1~*~*~*~*~1", "[#6]~[#7,#8]", "[!#6;!#1]", "C=C", "[Cl,Br]c", "[#8]-[#6]:[#6]", "[R]@[R]",
      "C#N", "[#6]@-[#6]", "[#6]!@[#6]", "[c,n]:[c,n]", "[C,c]=,:[C,c]", "[#6]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[!R]-[R]",
      "[$([#6]~[#15]),$([#6]~[#16])]", "[$(C~P),$(N)]~*", "[#6;$(C=O),$(C#N)]", "[!$(C~Cl)]~[#7]", "C1CC=CC1",
      "*(~*)(~*)~*", "a1aaaaa1-[!r0]",
  };
  const char* const targets[] = {
      "CC(C)N", "c1ccccc1CCO", "c1cc[nH]c1.OC(=O)C", "C1CC1CN", "C1CCCCCC1C(=O)O", "NCCN.NC",
      "CC.C", "c1ccc2ccccc2c1Cl", "OC1CCCC1", "CCCC", "N#CC1=CCCCC1", "CSCP(=O)(O)C", "ClC1CC=CC1N",
  };
  std::vector<std::pair<std::string, std::unique_ptr<QZSubSearch>>> matchers;
  for (const char* text : smarts) {
    matchers.emplace_back(text, std::make_unique<QZSubSearch>(text));
    matchers.emplace_back(std::string(text) + " strengthened", Strengthened(text));
  }
  for (const auto& [text, matcherPtr] : matchers) {
    const QZSubSearch& matcher = *matcherPtr;
    ASSERT_TRUE(matcher.IsValid()) << text;
    for (const char* t : targets) {
      const auto target = Target(t);
      const Answers plain = Search(matcher, *target);
      Answers scoped;
      {
        const QZSearchTargetScope scope(*target);
        scoped = Search(matcher, *target);
        // A scope of another molecule on top hides nothing.
        const auto other = Target("CCO");
        const QZSearchTargetScope inner(*other);
        EXPECT_EQ(Search(matcher, *target), plain) << text << " on " << t << " below another scope";
      }
      EXPECT_EQ(scoped, plain) << text << " on " << t;
      EXPECT_EQ(plain.counted, plain.all.size()) << text << " on " << t;
      EXPECT_EQ(plain.countedUnique, plain.unique.size()) << text << " on " << t;
    }
  }
}

// Unique matches are told apart by their atom sets on targets of up to 64 atom indices
// and beyond: the bonds and the rings of chains of benzene rings.
TEST(QZSearchTargetScope, UniqueMatchesOnSmallAndLargeTargets) {
  const QZSubSearch bonds("*~*");
  const QZSubSearch rings("*1~*~*~*~*~*~1");
  for (const unsigned n : {10u, 11u, 12u}) {
    std::string smiles;
    for (unsigned i = 0; i < n; ++i) smiles += "c1ccc(cc1)";
    smiles += "C";  // 6n + 1 atoms: 61, 67, 73
    const auto target = Target(smiles);
    for (const bool scoped : {false, true}) {
      std::unique_ptr<QZSearchTargetScope> scope;
      if (scoped) scope = std::make_unique<QZSearchTargetScope>(*target);
      EXPECT_EQ(bonds.CountMatches(*target, true).count, target->NumBonds()) << n;
      EXPECT_EQ(rings.CountMatches(*target, true).count, n) << n;
      EXPECT_EQ(rings.CountMatches(*target, false).count, 12 * n) << n;
    }
  }
}

TEST(QZSearchTargetScope, AMoleculeThatGainsAnAtomIsSearchedAfresh) {
  auto target = Target("CC");
  const QZSubSearch oxygen("[#8]");
  const QZSearchTargetScope scope(*target);
  EXPECT_FALSE(oxygen.SingleMatch(*target));
  std::unique_ptr<QZAtomIter> it(target->GetAtoms());
  target->NewBond(it->Target(), target->NewAtom(8u), 1);
  EXPECT_TRUE(oxygen.SingleMatch(*target));
}

TEST(QZSubSearchBudget, StepsAreCandidatesOfferedAndRingClosures) {
  // "*~*" on ethane: the first atom as root, its neighbour (a match), then the second atom
  // as root and its neighbour: four steps for every mapping, two for the first.
  const QZSubSearch pair("*~*");
  const auto ethane = Target("CC");
  EXPECT_EQ(pair.SingleMatchWithin(*ethane, 1), QZTriState::Maybe);
  EXPECT_EQ(pair.SingleMatchWithin(*ethane, 2), QZTriState::True);
  const QZMatchCount three = pair.CountMatches(*ethane, false, 3);
  EXPECT_TRUE(three.exhausted);
  EXPECT_EQ(three.count, 1u);
  const QZMatchCount four = pair.CountMatches(*ethane, false, 4);
  EXPECT_FALSE(four.exhausted);
  EXPECT_EQ(four.count, 2u);
  // Element-implied steps offer only atoms of the element: one step finds the nitrogen.
  EXPECT_EQ(QZSubSearch("[#7]").SingleMatchWithin(*Target("CCCCN"), 1), QZTriState::True);
  // A ring closure is a step: cyclopropane's three-ring needs three atoms and a closure.
  const QZSubSearch ring("*1~*~*~1");
  const auto cyclopropane = Target("C1CC1");
  EXPECT_EQ(ring.SingleMatchWithin(*cyclopropane, 3), QZTriState::Maybe);
  EXPECT_EQ(ring.SingleMatchWithin(*cyclopropane, 4), QZTriState::True);
  // Without a match to find the whole search must run.
  EXPECT_EQ(QZSubSearch("*1~*~*~*~1").SingleMatchWithin(*cyclopropane, 1000), QZTriState::False);
}

// A search that has to prove a five- and seven-ring pair absent from a hypercube (no odd
// cycles) runs out; with budget enough, or none, every answer is the plain search's.
TEST(QZSubSearchBudget, PathologicalSearchesGiveUpAndReportIt) {
  const auto cube = Hypercube(4);
  const QZSubSearch fused("*1~*~*~*~*2~*~1~*~*~*~*~*~2");
  EXPECT_EQ(fused.SingleMatchWithin(*cube, 10000), QZTriState::Maybe);
  EXPECT_FALSE(fused.SingleMatch(*cube));
  EXPECT_TRUE(fused.CountMatches(*cube, true, 10000).exhausted);

  const QZSubSearch squares("*1~*~*~*~1");
  const unsigned unique = squares.CountMatches(*cube, true).count;
  EXPECT_EQ(unique, 24u);  // the faces of a four-dimensional cube
  const QZMatchCount partial = squares.CountMatches(*cube, true, 50);
  EXPECT_TRUE(partial.exhausted);
  EXPECT_LT(partial.count, unique);
  bool exhausted = true;
  EXPECT_EQ(TargetAtoms(squares.MatchWithin(*cube, true, 1000000, exhausted)), TargetAtoms(squares.Match(*cube, true)));
  EXPECT_FALSE(exhausted);
  EXPECT_LE(TargetAtoms(squares.MatchWithin(*cube, true, 50, exhausted)).size(), partial.count);
  EXPECT_TRUE(exhausted);
  EXPECT_EQ(squares.SingleMatchWithin(*cube, 1000000), QZTriState::True);
}

}  // namespace
}  // namespace QZChem
