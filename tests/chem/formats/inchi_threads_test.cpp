// InChI texts, keys and parsing on several threads at once give what one thread gives. The
// library's structure calls share its global state and take turns under one mutex; freeing
// their output and computing a key from a finished text run beside them.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chem/formats/inchi.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem {
namespace {

struct Texts {
  std::string inchi;
  std::string key;
  std::string fixedH;  // the structure read back from the fixed-H text, written again
};

Texts TextsOf(const std::string& smiles) {
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  if (!QZReadSmiles(*mol, smiles)) return {};
  Texts texts{QZMakeInChIText(*mol, 0x02, "test"), QZMakeInChIKeyText(*mol, 0x02, "test"), ""};
  const std::string fixedH = QZMakeInChIText(*mol, 0x1A, "test");
  std::unique_ptr<QZMolBase> read(QZNewMol(1));
  if (QZParseInChI(*read, fixedH)) texts.fixedH = QZMakeInChIText(*read, 0x1A, "test");
  return texts;
}

TEST(InChIThreadsTest, ThreadsGiveTheTextsOfOneThread) {
  const std::vector<std::string> smiles = {
      "C[C@H](N)C(=O)O",
      "CC(=O)Oc1ccccc1C(=O)O",
      "O=c1cccc[nH]1",
      "C/C=C/C(=O)O",
      "CN1CCC[C@H]1c1cccnc1",
      "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
      "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O",
      "CCOC(=O)C1=C(C)NC(C)=C(C1c1ccccc1[N+](=O)[O-])C(=O)OC",
  };
  std::vector<Texts> expected;
  for (const std::string& s : smiles) {
    expected.push_back(TextsOf(s));
    ASSERT_FALSE(expected.back().inchi.empty()) << s;
    ASSERT_FALSE(expected.back().fixedH.empty()) << s;
  }
  std::atomic<unsigned> differ{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (unsigned round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < smiles.size(); ++i) {
          const std::size_t k = (i + t) % smiles.size();  // the threads start on different molecules
          const Texts texts = TextsOf(smiles[k]);
          if (texts.inchi != expected[k].inchi || texts.key != expected[k].key || texts.fixedH != expected[k].fixedH) {
            ++differ;
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differ.load(), 0u);
}

}  // namespace
}  // namespace QZChem
