// What the screens share between threads: the process registry and the type lookup
// built on first use, feature registration on one layout, and patterns counting on
// several molecules at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/bit_layout.h"
#include "chem/screen/screen_pattern.h"
#include "chem/screen/screen_registry.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search_screen.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem {
namespace {

// Runs the same work on eight threads at once and compares what each thread saw with a reference:
// thread 0's answer, a later lookup, or a run made beforehand on the calling thread. Each worker
// writes only to its own element of a vector sized before the threads start, so the results need
// no lock. The checks run after all threads have been joined. The layout, patterns and creator
// under test are reached by reference, so the threads meet on the same objects.
constexpr int kThreads = 8;

// Each thread gets its own copy of work, but a lambda that captures by reference still points at
// the caller's locals. Joining every thread before the return keeps those locals alive long
// enough.
template <class Work>
void OnThreads(Work work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();
}

TEST(ScreenThreads, FirstCallsRaceToOneRegistry) {
  std::vector<const QZSubSearchScreenRegistry*> registries(kThreads);
  std::vector<const QZSubSearchScreenType*> types(kThreads);
  OnThreads([&](int t) {
    registries[t] = &QZGetSubSearchScreenRegistry();
    // The eight threads ask for types 1, 2, 3, 1, 2, 3, 1, 2, so at least two threads compete for
    // each. Thread 4 has 4 % 3 = 1 and asks for type 2 with 145.
    types[t] = QZGetSubSearchScreenType(1 + t % 3, t % 3 == 1 ? 145 : 144);
  });
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(registries[t], registries[0]);
    EXPECT_EQ(types[t], QZFindSubSearchScreenType(1 + t % 3));
  }
}

TEST(ScreenThreads, RegistrationGivesEachDescriptionOneBit) {
  constexpr int kFeatures = 200;
  std::vector<std::int32_t> table(kFeatures);
  for (int i = 0; i < kFeatures; ++i) table[i] = (i * 37) % kFeatures;  // a permutation: 37 is prime to 200
  QZScreenBitLayout layout(kFeatures, 0, 0, table);
  std::vector<std::vector<std::int32_t>> seen(kThreads, std::vector<std::int32_t>(kFeatures));
  OnThreads([&](int t) {
    std::vector<int> order(kFeatures);
    for (int i = 0; i < kFeatures; ++i) order[i] = i;
    // Seeding with the thread number gives each thread its own order, repeatable from run to run,
    // so different descriptions are first registered by different threads.
    std::shuffle(order.begin(), order.end(), std::mt19937(t));
    for (const int i : order) seen[t][i] = layout.RegisterFeature("feature " + std::to_string(i));
  });
  // Eight threads make 1600 registrations, yet only 200 numbers may be used up: a repeated
  // description has to return the bit it already has.
  EXPECT_EQ(layout.GetNextNumber(), kFeatures);
  const std::set<std::int32_t> distinct(seen[0].begin(), seen[0].end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kFeatures));
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
}

TEST(ScreenThreads, PatternsCountOnManyThreads) {
  const std::vector<std::string> smiles = {"OCCOCCO", "c1ccccc1O", "NCNCOCOCS", "C1CC2CCC1C2", "CC(=O)Nc1ccc(O)cc1"};
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  for (const std::string& text : smiles) {
    mols.push_back(std::make_unique<QZGraphMolecule>());
    ASSERT_TRUE(QZReadSmiles(*mols.back(), text));
  }
  QZScreenPatterns patterns;
  QZAppendScreenPatterns(patterns, {"O", "[#6]~[#6]", "c", "[R]", "[N,O,S]", "*~*~*"});
  const QZMultiScreenPattern multi("[#6]", {{0, 1}, {1, 4}, {2, 8}});
  // The values come in a fixed order, molecule by molecule, pattern counts first and then one
  // screen word, so two runs can be compared position by position.
  const auto answers = [&] {
    std::vector<std::uint32_t> out;
    for (const auto& mol : mols) {
      for (const auto& pattern : patterns) out.push_back(pattern->CountMatches(*mol));
      QZSubSearchScreen screen;
      multi.SetScreenBits(screen, *mol);
      out.push_back(screen.GetWords()[0]);
    }
    return out;
  };
  const std::vector<std::uint32_t> expected = answers();
  std::vector<std::vector<std::uint32_t>> got(kThreads);
  OnThreads([&](int t) { got[t] = answers(); });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected);
}

// One creator serves eight threads at once: each thread's screens of molecules and
// queries are those one thread computes alone.
TEST(ScreenThreads, OneCreatorScreensOnEightThreads) {
  const QZSubSearchScreenCreatorBase& creator = *QZGetSubSearchScreenRegistry().GetCreator(1);
  const std::vector<std::string> smiles = {
      "CCCCCCCC", "CC#N", "C1CCC2(C1)CCCCC2", "c1ccc2ccccc2c1", "C1CNCN1", "OC(=O)c1ccccc1O",
      "C1CC1C(C)(C)CC", "CN1C=NC2=C1C(=O)N(C(=O)N2C)C", "ClC(Cl)(Cl)Br", "C1CC2CCC1C2"};
  const std::vector<std::string> smarts = {"[#6]-[#6]-[#8]", "c1:c:c:c:c:c:1-[#6]", "[#7]1:[#6]:[#6]:[#6]:[#6]:1",
                                           "[#6]1-[#6]-[#6]-1", "[#8]=[#6]-[#6]=[#6]"};
  // The shift changes only the order of the work. With 15 inputs, shift 7 and k = 10 give input 2,
  // and its screen is still stored at index 2, so runs with different shifts stay comparable.
  const auto screenAll = [&](std::size_t shift) {
    std::vector<QZSubSearchScreen> screens(smiles.size() + smarts.size());
    for (std::size_t k = 0; k < screens.size(); ++k) {
      const std::size_t i = (k + shift) % screens.size();
      if (i < smiles.size()) {
        // Molecules and queries are read anew inside each run, so preparing them touches nothing
        // another thread holds; only the creator is shared.
        auto mol = std::make_unique<QZGraphMolecule>();
        QZReadSmiles(*mol, smiles[i]);
        creator.PrepareMolecule(*mol);
        creator.ScreenMolecule(screens[i], *mol);
      } else {
        std::unique_ptr<QZQMolBase> query;
        QZQMolBase::New(query);
        QZParseSmarts(*query, smarts[i - smiles.size()].c_str(), 0);
        if (!creator.CanScreenQuery(*query, nullptr)) continue;
        creator.PrepareQuery(*query);
        creator.ScreenQuery(screens[i], *query);
      }
    }
    return screens;
  };
  const std::vector<QZSubSearchScreen> alone = screenAll(0);
  std::vector<std::vector<QZSubSearchScreen>> shared(kThreads);
  OnThreads([&](int t) { shared[t] = screenAll(static_cast<std::size_t>(t)); });
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(shared[t] == alone) << "thread " << t;
  // A query refused by CanScreenQuery leaves its screen as constructed, in every run alike. The
  // comparison above would accept that; this check would not.
  for (const QZSubSearchScreen& screen : alone) EXPECT_GT(screen.CountBits(), 0u);
}

}  // namespace
}  // namespace QZChem
