// Database molecules on eight threads at once: the process-wide handlers are made once
// (here, by whichever thread comes first) and then shared.

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "db_test_util.h"

namespace QZChem::Testing {
namespace {

TEST(DBThreadTests, EightThreadsCompressAtTheSameTime) {
  const std::vector<std::string> smiles = {
      "C[C@H](N)C(=O)O", "OC(=O)c1ccccc1", "C/C=C/C(=O)[O-].[Na+]", "c1ccc2ccccc2c1",
      "CC(C)(C)OC(=O)N[C@@H](Cc1ccccc1)C(=O)O", "O=S(=O)(O)O.CN", "Cl[Pt](Cl)(N)N", "C1CC[C@H]2CCCC[C@@H]2C1"};
  std::vector<QZGraphMol> sources;
  std::vector<std::string> expected;
  for (const std::string& text : smiles) {
    // The SMILES doubles as the title, while the expected canonical form is taken once, before any
    // thread starts.
    sources.push_back(Sample(text, text));
    expected.push_back(Canonical(*sources.back()));
  }
  constexpr int kThreads = 8;
  constexpr int kRounds = 12;
  // Holds the threads until all eight have made their copies, so that their first Compress calls
  // overlap as much as possible.
  std::latch start(kThreads);
  // One slot per thread: each thread writes only its own, so no lock is needed, and the slots are
  // read after the joins.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while earlier threads are running.
    threads.emplace_back([&, t] {
      // Copies made on this thread; the sources are only read.
      std::vector<std::unique_ptr<QZMolBase>> graphs;
      std::vector<std::unique_ptr<QZMCMolBase>> multi;
      for (const QZGraphMol& source : sources) {
        graphs.emplace_back(QZNewMolCopy(*source, 2));
        multi.emplace_back(QZNewMCMolCopy(*source, 5));
      }
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < sources.size(); ++i) {
          for (QZMolBase* mol : {graphs[i].get(), static_cast<QZMolBase*>(multi[i].get())}) {
            // Rounds 1, 4, 7 and 10 change the title, so Compress has a new image to write; the
            // rounds after each, such as 2 and 3, cycle an unedited molecule.
            if (round % 3 == 1) mol->SetTitle(smiles[i] + " " + std::to_string(round));
            if (!mol->Compress() || !mol->UnCompress() || Canonical(*mol) != expected[i]) ++failures[t];
          }
        }
      }
      // Both kinds received the same titles, so after round 10's edit each pair must still agree.
      for (std::size_t i = 0; i < sources.size(); ++i)
        if (std::string(graphs[i]->GetTitle()) != std::string(multi[i]->GetTitle())) ++failures[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
}  // namespace QZChem::Testing
