// One query shared by several threads: its creators' screens and its matcher serve four
// threads at once, each taking every fourth molecule, and together they give the hits of
// one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "chem/screen/screened_search.h"

namespace QZChem {
namespace {

using namespace Testing;

// One query, its creators' screens and its matcher shared by four threads, each taking
// every fourth molecule: the hits of one thread.
TEST(ScreenedSearch, FourThreadsShareOneQuery) {
  const std::vector<QZGraphMol> mols = SampleMolecules(120);
  for (const std::string& smarts : SampleQueries(24)) {
    const ScreenedQuery query(smarts);
    const Hits alone = Search(mols, query, Screens::All);
    std::vector<Hits> parts(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
      threads.emplace_back([&, t] { parts[t] = Search(mols, query, Screens::All, t, 4); });
    for (std::thread& thread : threads) thread.join();
    Hits joined;
    for (const Hits& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, alone) << smarts;
  }
}

}  // namespace
}  // namespace QZChem
