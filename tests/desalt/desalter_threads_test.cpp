// One desalter shared by eight threads: Desalt only reads the desalter, so every thread
// gets, on real salt forms, what one thread alone gets.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desalt/desalter.h"
#include "desalt_test_util.h"

namespace QZDESALT {
namespace {

using Testing::BondPositions;
using Testing::Captured;
using Testing::Elements;
using Testing::ReadSmiles;

struct Outcome {
  std::vector<std::string> removed;
  std::vector<unsigned> elements;
  std::vector<std::pair<unsigned, unsigned>> bonds;
  bool operator==(const Outcome&) const = default;
};

Outcome Desalted(const Desalter& desalter, const QZChem::QZMolBase& mol) {
  const DesaltResult r = desalter.Desalt(mol);
  return {r.removed, Elements(*r.molecule), BondPositions(*r.molecule)};
}

TEST(DesalterThreadsTest, EightThreadsSharingADesalterGetWhatOneThreadGets) {
  std::vector<QZChem::QZGraphMol> mols;
  Captured([&] {
    for (const std::string& smiles : Testing::RealSaltForms(400)) mols.push_back(ReadSmiles(smiles));
  });
  ASSERT_EQ(mols.size(), 400u);
  // The aggressive desalter with solvents: every molecule, single components too, meets
  // all 148 patterns.
  const Desalter desalter = Desalter::WithBundledPatterns(true, true);

  std::vector<Outcome> expected;
  std::size_t removed = 0;
  Captured([&] {
    for (const QZChem::QZGraphMol& mol : mols) {
      expected.push_back(Desalted(desalter, *mol));
      removed += expected.back().removed.size();
    }
  });
  EXPECT_GT(removed, 300u);  // the patterns do remove things

  constexpr std::size_t kThreads = 8;
  std::vector<std::vector<Outcome>> got(kThreads, std::vector<Outcome>(mols.size()));
  Captured([&] {
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // From its own start, so the threads desalt different molecules at once.
        for (std::size_t k = 0; k < mols.size(); ++k) {
          const std::size_t i = (k + 53 * t) % mols.size();
          got[t][i] = Desalted(desalter, *mols[i]);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  });
  for (std::size_t t = 0; t < kThreads; ++t)
    for (std::size_t i = 0; i < mols.size(); ++i)
      EXPECT_TRUE(got[t][i] == expected[i]) << "molecule " << i << " on thread " << t;
}

}  // namespace
}  // namespace QZDESALT
