// Element paths and branch patterns against a peer on real data: the paths and branch
// lists of the MDL creator's nitrogen groups tested on the first_5K molecules, against
// RDKit's HasSubstructMatch of the equivalent SMARTS (tests/data/screen_topology_rdkit.txt.gz,
// made by tests/data/make_screen_topology_fixture.py). The molecules are read here from
// the Kekulé SMILES RDKit wrote, so that both read the same single and double bonds;
// every difference is listed below with its cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chem/screen/branch_patterns.h"
#include "chem/screen/element_paths.h"
#include "chem/screen/screen_inputs.h"
#include "platform/buffer_codec.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

struct Feature {
  std::string name, smarts;
  bool path = false;
  int centre = 0;
  std::vector<std::int32_t> list;
  bool ringOnly = false;
};

struct Molecule {
  std::size_t line = 0;
  std::string smiles;
  std::set<std::size_t> found;
};

// "path e0 o1 e1 ..." or "branch Z o e o e ... [ring]".
Feature ParseFeature(const std::string& name, const std::string& smarts) {
  Feature f;
  f.name = name;
  f.smarts = smarts;
  std::istringstream words(name);
  std::string kind;
  words >> kind;
  f.path = kind == "path";
  if (!f.path) words >> f.centre;
  for (std::string word; words >> word;) {
    if (word == "ring") f.ringOnly = true;
    else f.list.push_back(std::stoi(word));
  }
  return f;
}

void ReadFixture(std::vector<Feature>& features, std::vector<Molecule>& molecules) {
  std::ifstream file(QZ_TEST_DATA_DIR "/screen_topology_rdkit.txt.gz", std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(file)), {});
  std::string text;
  ASSERT_TRUE(QZPlatform::QZDecompressBuffer(text, packed.data(), packed.size(), "gz"));
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab + 1);
    if (line[0] == 'F') {
      features.push_back(ParseFeature(line.substr(tab + 1, tab2 - tab - 1), line.substr(tab2 + 1)));
    } else if (line[0] == 'M') {
      Molecule& m = molecules.emplace_back();
      m.line = std::stoul(line.substr(2, tab - 2));
      m.smiles = line.substr(tab + 1, tab2 - tab - 1);
      std::istringstream found(line.substr(tab2 + 1));
      for (std::size_t i = 0; found >> i;) m.found.insert(i);
    }
  }
}

// Molecules (first_5K lines) where the answers differ, and why.
const std::map<std::pair<std::string, std::size_t>, const char*> kKnownDifferences = {};

TEST(ScreenTopologyRDKit, PathsAndBranchesAgree) {
  std::vector<Feature> features;
  std::vector<Molecule> molecules;
  ReadFixture(features, molecules);
  ASSERT_EQ(features.size(), 25u);
  ASSERT_GT(molecules.size(), 4900u);
  QZSystem::QZErrorCapture quiet;
  std::map<std::string, std::size_t> differences;
  std::size_t found = 0, known = 0;
  for (const Molecule& m : molecules) {
    const auto mol = Testing::ScreenMolecule(m.smiles);
    for (std::size_t i = 0; i < features.size(); ++i) {
      const Feature& f = features[i];
      const bool ours = f.path ? QZScreenHasElementPath(*mol, f.list)
                               : QZScreenHasBranchPattern(*mol, f.centre, f.list, f.ringOnly);
      const bool theirs = m.found.count(i) != 0;
      found += ours ? 1 : 0;
      if (ours == theirs) continue;
      if (kKnownDifferences.count({f.name, m.line}) != 0) {
        ++known;
        continue;
      }
      if (++differences[f.name] <= 5)
        ADD_FAILURE() << f.name << " (" << f.smarts << ") on line " << m.line << " " << m.smiles << ": ours "
                      << ours << ", RDKit " << theirs;
    }
  }
  std::cout << molecules.size() << " molecules, " << features.size() << " features, " << found << " found, "
            << known << " known differences\n";
  for (const auto& [name, n] : differences) std::cout << "differing " << name << ": " << n << "\n";
  EXPECT_GT(found, 5000u);
}

}  // namespace
}  // namespace QZChem
