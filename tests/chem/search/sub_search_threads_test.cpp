// Matchers shared between threads: the const calls only read the matcher, so threads
// that match with the same matchers at once find what one thread alone finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chem/search/internal/search_scratch.h"
#include "chem/search/nci_match_fixture.h"
#include "chem/search/sub_search.h"

namespace QZChem {
namespace {

using Testing::FixtureMol;

using Outcome = std::vector<std::uint32_t>;

void AppendMatches(QZSystem::QZIterBase<QZMatchBase>* matches, Outcome& out) {
  const std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> owned(matches);
  std::uint32_t count = 0;
  for (; owned->IsValid(); owned->Next(), ++count) {
    // The pairs are read after the call, while other threads search with the matcher.
    std::unique_ptr<QZSystem::QZIterBase<QZAtomMatchPair>> pairs(owned->Target()->GetAtoms());
    for (; pairs->IsValid(); pairs->Next()) {
      out.push_back(pairs->Target()->pattern->GetIdx());
      out.push_back(pairs->Target()->target->GetIdx());
    }
  }
  out.push_back(count);
}

// Everything the const calls answer for the matcher on one molecule: the unique and all
// matches with their atoms, SingleMatch, and AtomMatch on every atom.
Outcome AllAnswers(const QZSubSearch& matcher, const QZMolBase& mol) {
  Outcome out;
  AppendMatches(matcher.Match(mol, true), out);
  AppendMatches(matcher.Match(mol, false), out);
  out.push_back(matcher.SingleMatch(mol));
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) out.push_back(matcher.AtomMatch(*atoms->Target()));
  return out;
}

std::vector<std::unique_ptr<QZSubSearch>> Matchers(const std::vector<std::string>& texts) {
  std::vector<std::unique_ptr<QZSubSearch>> out;
  for (const std::string& text : texts) {
    auto matcher = std::make_unique<QZSubSearch>();
    EXPECT_TRUE(matcher->InitSmarts(text.c_str())) << text;
    matcher->SetMatchLimit(0);
    out.push_back(std::move(matcher));
  }
  return out;
}

TEST(QZSubSearchThreads, EightThreadsSharingMatchersFindWhatOneThreadFinds) {
  std::vector<std::string> texts;
  std::vector<FixtureMol> mols;
  Testing::ReadFixture(texts, mols);
  ASSERT_FALSE(mols.empty());
  // Besides the fixture's queries: recursive SMARTS nested (searches inside searches on
  // every thread), and component groups.
  for (const char* extra : {"[$(C[$(C[$(CO)])])]", "[$([$(C=O)]N)]C", "[$(c[$(cN),$(cO)])]", "[#6;$(C(=O)[OH1]),$(c[Cl,Br])]~[#7,#8]",
                            "(C=O.N)", "(C=O).(N)", "[R2]@[R]"})
    texts.push_back(extra);
  const std::vector<std::unique_ptr<QZSubSearch>> matchers = Matchers(texts);

  // By matcher, then molecule.
  using Answers = std::vector<std::vector<Outcome>>;
  Answers expected(matchers.size());
  for (std::size_t q = 0; q < matchers.size(); ++q)
    for (const FixtureMol& m : mols) expected[q].push_back(AllAnswers(*matchers[q], *m.mol));

  constexpr std::size_t kThreads = 8;
  std::vector<Answers> got(kThreads, Answers(matchers.size(), std::vector<Outcome>(mols.size())));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread walks the matchers and the molecules from its own start, so the
      // threads search one matcher with different targets at the same time.
      for (std::size_t k = 0; k < matchers.size(); ++k) {
        const std::size_t q = (k + 3 * t) % matchers.size();
        for (std::size_t j = 0; j < mols.size(); ++j) {
          const std::size_t m = (j + 37 * t) % mols.size();
          got[t][q][m] = AllAnswers(*matchers[q], *mols[m].mol);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < kThreads; ++t)
    for (std::size_t q = 0; q < matchers.size(); ++q)
      for (std::size_t m = 0; m < mols.size(); ++m)
        EXPECT_EQ(got[t][q][m], expected[q][m]) << texts[q] << " on molecule " << m << ", thread " << t;
}

TEST(QZSubSearchThreads, AThreadKeepsOneScratchPerNestingLevelWhateverItsMatchers) {
  std::vector<std::string> texts;
  std::vector<FixtureMol> mols;
  Testing::ReadFixture(texts, mols);
  ASSERT_FALSE(mols.empty());
  std::size_t plain = 0;
  std::size_t nested = 0;
  std::size_t afterMany = 0;
  std::thread thread([&] {
    QZSubSearch("CC").SingleMatch(*mols[0].mol);
    plain = QZScratchLease::ThreadScratchCount();
    // Each "$(...)" on an atom past the first searches inside the search around it.
    QZSubSearch("[$(C[$(C[$(CO)])])]").SingleMatch(*mols[0].mol);
    nested = QZScratchLease::ThreadScratchCount();
    for (int i = 0; i < 100; ++i) {
      const QZSubSearch matcher((std::string(1 + i % 7, 'C') + "[$(C=O)]").c_str());
      for (std::size_t m = 0; m < 50; ++m) matcher.SingleMatch(*mols[m].mol);
    }
    afterMany = QZScratchLease::ThreadScratchCount();
  });
  thread.join();
  EXPECT_EQ(plain, 1u);
  EXPECT_EQ(nested, 4u);
  EXPECT_EQ(afterMany, 4u);
}

}  // namespace
}  // namespace QZChem
