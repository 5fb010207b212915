// Ring counts against a peer on real data: the number of rings of each size from 3 to 30
// (at most 4096) of every first_5K molecule, against RDKit's number of unique matches of
// the same ring SMARTS (tests/data/ring_counts_rdkit.txt.gz, made by
// tests/data/make_ring_count_fixture.py). The molecules are read here from the same
// SMILES and prepared for screening. The counts agree on every molecule; a difference is
// printed with the molecule. No search comes near its step budget (the largest step count
// is printed).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_prepare.h"
#include "chem/smiles/read_smiles.h"
#include "platform/buffer_codec.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

struct Expected {
  std::size_t line = 0;
  std::map<unsigned, std::uint32_t> counts;  // size -> non-zero count
};

std::vector<Expected> ReadFixture() {
  std::ifstream file(QZ_TEST_DATA_DIR "/ring_counts_rdkit.txt.gz", std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(file)), {});
  std::string text;
  EXPECT_TRUE(QZPlatform::QZDecompressBuffer(text, packed.data(), packed.size(), "gz"));
  std::vector<Expected> molecules;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == 'M') {
      molecules.emplace_back();
      molecules.back().line = std::stoul(line.substr(2));
    } else if (line[0] == 'C' && !molecules.empty()) {
      std::istringstream fields(line.substr(1));
      unsigned size = 0;
      for (std::uint32_t count = 0; fields >> size >> count;) molecules.back().counts[size] = count;
    }
  }
  return molecules;
}

std::vector<std::string> SmilesLines() {
  std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find_first_of(" \t")));
  return lines;
}

TEST(RingCountCrossCheck, RingCountsAgreeWithRDKit) {
  const std::vector<Expected> fixture = ReadFixture();
  ASSERT_GT(fixture.size(), 4900u);
  const std::vector<std::string> smiles = SmilesLines();
  ASSERT_GT(smiles.size(), 4900u) << "rdkit-data is missing";

  QZSystem::QZErrorCapture quiet;
  std::size_t compared = 0;
  std::size_t differing = 0;
  std::size_t rings = 0;
  std::uint64_t mostSteps = 0;
  std::size_t mostStepsLine = 0;
  for (const Expected& expected : fixture) {
    QZGraphMolecule mol;
    if (!QZReadSmiles(mol, smiles.at(expected.line))) {
      std::cout << "not read: line " << expected.line << "\n";
      continue;
    }
    QZScreenSuppressHydrogens(mol);
    QZScreenPerceiveMolecule(mol);
    bool differs = false;
    for (unsigned n = kQZMinScreenRingSize; n <= kQZMaxScreenRingSize; ++n) {
      const auto found = expected.counts.find(n);
      const std::uint32_t want = found != expected.counts.end() ? found->second : 0;
      const std::uint32_t count = QZScreenCountRingsOfSize(mol, n);
      const QZRingSearchOutcome search = QZScreenSearchRingsOfSize(mol, n, 4096);
      EXPECT_LT(search.steps, kQZRingSearchBudget / 10) << "line " << expected.line << " size " << n;
      if (search.steps > mostSteps) {
        mostSteps = search.steps;
        mostStepsLine = expected.line;
      }
      ++compared;
      rings += count;
      if (count != want) {
        differs = true;
        std::cout << "line " << expected.line << " " << smiles[expected.line] << " size " << n << ": " << count
                  << ", RDKit " << want << "\n";
      }
    }
    differing += differs ? 1 : 0;
  }
  std::cout << compared << " counts compared on " << fixture.size() << " molecules, " << rings << " rings, "
            << differing << " molecules differ; at most " << mostSteps << " steps a search (line " << mostStepsLine
            << ")\n";
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(rings, 9000u);
}

}  // namespace
}  // namespace QZChem
