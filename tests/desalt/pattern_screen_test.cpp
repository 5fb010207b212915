// The screens that skip patterns before matching: what they read from a query, and that
// they never turn away a pattern that covers a component (checked against matching on
// real molecules).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/match.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/components.h"
#include "chem/search/query_mol.h"
#include "desalt/desalter.h"
#include "desalt/pattern_screen.h"
#include "desalt_test_util.h"

namespace QZDESALT {
namespace {

using Testing::Captured;
using Testing::HeavyAtoms;
using Testing::ReadSmiles;

// The matcher dies when this returns, so the screen must hold what it read from the query instead
// of pointing into it. The check is EXPECT because ASSERT cannot be used in a function that
// returns a value.
PatternScreen ScreenOf(const char* smarts) {
  const QZChem::QZSubSearch matcher(smarts);
  EXPECT_TRUE(matcher.IsValid()) << smarts;
  return PatternScreen(matcher.GetQueryMol());
}

// Feeds the profile one atomic number per atom object, hydrogens included. Implicit hydrogens are
// not visited: "O" adds one atom, "[H]O[H]" adds three, and both have one heavy atom.
ComponentProfile ProfileOf(const QZChem::QZMolBase& mol) {
  ComponentProfile profile;
  std::unique_ptr<QZChem::QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) profile.Add(it->Target()->GetAtomicNum());
  return profile;
}

// The rule itself, without any screen: one unique match lands on every heavy atom.
bool Covers(const QZChem::QZSubSearch& matcher, const QZChem::QZMolBase& part) {
  const unsigned heavy = HeavyAtoms(part);
  // Without this, a component of hydrogens only would count as covered by whatever matches it,
  // since 0 covered would equal 0 heavy.
  if (heavy == 0) return false;
  std::unique_ptr<QZSystem::QZIterBase<QZChem::QZMatchBase>> matches(matcher.Match(part, true));
  for (; matches->IsValid(); matches->Next()) {
    // Counted afresh for each match, because a single match has to cover the whole component; two
    // matches that share the work do not count. "CC(=O)O" on "CCC(=O)[O-]" covers 4 of 5 heavy
    // atoms, so the answer is false.
    unsigned covered = 0;
    std::unique_ptr<QZSystem::QZIterBase<QZChem::QZAtomMatchPair>> pairs(matches->Target()->GetAtoms());
    for (; pairs->IsValid(); pairs->Next())
      if (pairs->Target()->target != nullptr && pairs->Target()->target->GetAtomicNum() > 1) ++covered;
    if (covered == heavy) return true;
  }
  return false;
}

// The components of a molecule, each as a molecule of its own.
std::vector<QZChem::QZGraphMol> Components(const QZChem::QZMolBase& mol) {
  // Indexed by atom index, hence sized by the largest index and not by the number of atoms.
  std::vector<int> parts(mol.GetMaxAtomIdx(), 0);
  const unsigned n = parts.empty() ? 0 : QZChem::QZDetermineComponents(mol, parts.data());
  std::vector<QZChem::QZGraphMol> out;
  QZChem::QZPartPredT<QZChem::QZAtomBase> pred(parts.data(), static_cast<unsigned>(parts.size()));
  // Component labels start at 1; 0 is only the initial fill of the array and is never selected.
  for (unsigned i = 1; i <= n; ++i) {
    pred.SetPart(static_cast<int>(i));
    out.emplace_back();
    QZChem::QZCopyMoleculeSubset(*out.back(), mol, pred, false, false);
  }
  return out;
}

// Takes the first column of each line that is neither empty nor a "#" comment. A tab separator
// cuts at tabs only; any other value cuts at the first space or tab. A line without a separator is
// taken whole, and the limit counts kept entries, not lines read.
std::vector<std::string> SmilesColumn(const std::string& path, char separator, std::size_t limit) {
  std::ifstream in(path);
  EXPECT_TRUE(in.is_open()) << path;
  std::vector<std::string> out;
  for (std::string line; out.size() < limit && std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string smiles = line.substr(0, line.find_first_of(separator == '\t' ? "\t" : " \t"));
    if (!smiles.empty()) out.push_back(smiles);
  }
  return out;
}

TEST(PatternScreenTest, HeavyAtomBoundsFromTheQuery) {
  struct Case {
    const char* smarts;
    unsigned minHeavy, maxHeavy;
    bool allHeavy;
  };
  // Each query atom adds 1 to the minimum only if it must be heavy, and 1 to the maximum if it may
  // be. In "[$(CO)]O" the recursive atom is undecided and adds 0 and 1, the oxygen adds 1 and 1,
  // giving 1 to 2. "[#1]O[#1]" shows that equal bounds do not imply that all atoms are heavy.
  for (const Case& c : {Case{"CC(=O)O", 4, 4, true}, Case{"[O,N]", 1, 1, true}, Case{"*~*", 0, 2, false},
                        Case{"[#1]O[#1]", 1, 1, false}, Case{"[!#1]", 0, 1, false}, Case{"[F,Cl,Br,I]", 1, 1, true},
                        Case{"[C!R][C!R]O", 3, 3, true}, Case{"[$(CO)]O", 1, 2, false}}) {
    const PatternScreen s = ScreenOf(c.smarts);
    EXPECT_EQ(s.MinHeavy(), c.minHeavy) << c.smarts;
    EXPECT_EQ(s.MaxHeavy(), c.maxHeavy) << c.smarts;
    EXPECT_EQ(s.AllAtomsHeavy(), c.allHeavy) << c.smarts;
  }
}

TEST(PatternScreenTest, TurnsAwayWhatCannotCover) {
  struct Case {
    const char* smarts;
    const char* smiles;
    bool mayCover;
  };
  // Several rows fit the heavy-atom bounds and must be turned away for another reason: the sulfur
  // pattern and phosphoric acid both have 5 heavy atoms, and "[#1]O[#1]" and "O" both have 1.
  for (const Case& c : {
           Case{"CC(=O)O", "CC(=O)[O-]", true},
           Case{"CC(=O)O", "CCC(=O)[O-]", false},      // one heavy atom too many
           Case{"CC(=O)O", "C=O", false},              // too few
           Case{"[S](~O)(~O)(~O)~O", "OP(O)(O)=O", false},  // no sulfur
           Case{"[F,Cl,Br,I]", "[Na+]", false},        // sodium is not accepted
           Case{"[F,Cl,Br,I]", "[Br-]", true},
           Case{"*~*", "[H]O[H]", true},               // may land on hydrogens
           Case{"[#1]O[#1]", "O", false},              // needs two hydrogen atoms
           Case{"[#1]O[#1]", "[H]O[H]", true},
           Case{"[$(CO)]", "C", true},                 // undecided: screens nothing
           Case{"[#1]", "[H][H]", false},              // no heavy atom
       }) {
    const QZChem::QZGraphMol mol = ReadSmiles(c.smiles);
    const QZChem::QZSubSearch matcher(c.smarts);
    EXPECT_EQ(ScreenOf(c.smarts).MayCover(ProfileOf(*mol)), c.mayCover) << c.smarts << " on " << c.smiles;
    bool covers = false;
    Captured([&] { covers = Covers(matcher, *mol); });  // "[#1]" on implicit hydrogens warns
    // The check runs one way only: true from the screen means "not ruled out", so a pass without a
    // covering match is no error.
    if (covers) {
      EXPECT_TRUE(c.mayCover) << c.smarts << " on " << c.smiles;
    }
  }
}

// The index by heavy-atom count lists, in order, every pattern whose screen may pass a
// component of that count.
TEST(PatternScreenTest, SetListsEveryPatternThatMayPassACount) {
  const char* const smarts[] = {"CC(=O)O", "[O,N]", "*~*", "[#1]O[#1]", "[!#1]", "[#1]", "[$(CO)]O", "C1CCCCC1"};
  std::vector<PatternScreen> screens;
  for (const char* s : smarts) screens.push_back(ScreenOf(s));
  const ScreenSet set(screens);
  ASSERT_EQ(set.size(), screens.size());
  for (const char* smiles : {"O", "[Na+].[Cl-]", "CC(=O)[O-]", "C1CCCCC1", "CCCCCCCC", "[H][H]", "[H]O[H]"}) {
    // The profile is of the whole molecule, not split into components, so "[Na+].[Cl-]" is looked
    // up with 2 heavy atoms.
    const ComponentProfile profile = ProfileOf(*ReadSmiles(smiles));
    std::vector<std::uint32_t> passing;
    for (std::uint32_t k = 0; k < screens.size(); ++k)
      if (screens[k].MayCover(profile)) passing.push_back(k);
    const std::span<const std::uint32_t> candidates = set.Candidates(profile.heavy);
    EXPECT_TRUE(std::is_sorted(candidates.begin(), candidates.end())) << smiles;
    // A superset is enough, as the index knows only the count: for "O" it may list "[#1]O[#1]",
    // which MayCover then rejects. std::includes needs both ranges sorted; passing is, because k
    // rises.
    EXPECT_TRUE(std::includes(candidates.begin(), candidates.end(), passing.begin(), passing.end())) << smiles;
    for (const std::uint32_t k : candidates) {
      EXPECT_GE(profile.heavy, screens[k].MinHeavy()) << smiles;
      EXPECT_LE(profile.heavy, screens[k].MaxHeavy()) << smiles;
    }
  }
  // Empty even though "*~*", "[!#1]" and "[#1]" have a minimum of 0: a component without heavy
  // atoms is never covered.
  EXPECT_TRUE(set.Candidates(0).empty());
  EXPECT_TRUE(set.Candidates(7).empty());  // more heavy atoms than any pattern has
  // Only the six-membered ring reaches 6; the next largest pattern stops at 4.
  EXPECT_EQ(set.Candidates(6).size(), 1u);
}

TEST(PatternScreenTest, NeverTurnsAwayACoveringPatternOnRealComponents) {
  std::vector<std::string> smiles = SmilesColumn("/usr/share/RDKit/Data/NCI/first_5K.smi", ' ', 5000);
  const std::vector<std::string> table =
      SmilesColumn(std::string(QZ_SOURCE_DIR) + "/tests/desalt/data/salt_forms.tsv", '\t', 100000);
  smiles.insert(smiles.end(), table.begin(), table.end());
  // The first list stops at 5000 entries, so passing this needs rows from the table as well.
  ASSERT_GT(smiles.size(), 5000u);

  std::vector<std::unique_ptr<QZChem::QZSubSearch>> matchers;
  std::vector<PatternScreen> screens;
  const Desalter all = Desalter::WithBundledPatterns(true);
  for (const DesaltPattern& p : all.Patterns()) matchers.push_back(std::make_unique<QZChem::QZSubSearch>(*p.matcher));
  // Patterns that land on hydrogens or leave elements open.
  for (const char* extra : {"*", "*~*", "*~*~*", "[!#1]~[!#1]", "[#1]O", "O~*", "[#6,#7,#8]~[#6,#7,#8]~[#6,#7,#8]",
                            "[R]~[R]~[R]~[R]~[R]~[R]", "[$(C=O)]O", "[Na,K,#1]"})
    matchers.push_back(std::make_unique<QZChem::QZSubSearch>(extra));
  // Built after the last matcher is added, in the same order, so index k means the same pattern in
  // both vectors.
  for (const auto& m : matchers) screens.emplace_back(m->GetQueryMol());

  unsigned components = 0, covered = 0, skipped = 0;
  Captured([&] {
    for (const std::string& s : smiles) {
      QZChem::QZGraphMol mol;
      if (!QZChem::QZParseSmiles(*mol, s, nullptr)) continue;
      const QZChem::QZGraphMol read = ReadSmiles(s);
      for (const QZChem::QZGraphMol& part : Components(*read)) {
        ++components;
        const ComponentProfile profile = ProfileOf(*part);
        for (std::size_t k = 0; k < matchers.size(); ++k) {
          const bool mayCover = screens[k].MayCover(profile);
          // A pattern with fewer atoms than the component has heavy atoms cannot cover it
          // whatever the screen says; those are not matched here.
          if (!mayCover && matchers[k]->GetQueryMol().NumAtoms() < profile.heavy) continue;
          // Counts rejected patterns that are matched anyway, the only pairs that can expose a
          // wrong rejection. For a component of 5 heavy atoms, a rejected 4-atom pattern was
          // passed over above, while a rejected 6-atom one gets here.
          if (!mayCover) ++skipped;
          if (Covers(*matchers[k], *part)) {
            ++covered;
            EXPECT_TRUE(mayCover) << "pattern " << k << " covers a component of " << s;
          }
        }
      }
    }
  });
  // These minimums keep the test from passing on nothing: with few components, covering pairs or
  // rejected pairs, the check in the loop would prove little.
  EXPECT_GT(components, 5500u);
  EXPECT_GT(covered, 1000u);
  EXPECT_GT(skipped, 50000u);
  std::printf("%u components, %u covering pairs, %u screened-out pairs matched\n", components, covered, skipped);
}

}  // namespace
}  // namespace QZDESALT
