// Crystal molecules built from the ordered structures of a published series of
// acylurea crystals (tests/data/crystal_real.txt, written by make_crystal_real_fixture.py
// with the bonds that Open Babel's CIF reader makes of each block).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/cif/crystal_records.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/mol_handle.h"
#include "chem/perceive/components.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

// One block of the fixture file. The order of the sites matters, because the bond lines name atoms
// by their index in this list.
struct Block {
  std::string name;
  std::vector<double> cell;  // radians
  VecOfCifFileAtomSites sites;
  // The smaller label comes first, as in BondsByLabel, so the two sets compare equal whichever end
  // a bond starts from. This needs labels that differ within a block, since equal pairs merge.
  std::set<std::pair<std::string, std::string>> referenceBonds;  // by label, in label order
};

// Reads the fixture line by line, the first word choosing the kind of record. A "block" line must
// come before its other lines, because these fill blocks.back(). A file that can't be opened gives
// an empty list, which the count in the test catches.
std::vector<Block> ReadBlocks() {
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/crystal_real.txt");
  std::vector<Block> blocks;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    fields >> word;
    if (word == "block") {
      blocks.emplace_back();
      fields >> blocks.back().name;
    } else if (word == "cell") {
      double v[6];
      for (double& x : v) fields >> x;
      // Lengths stay as read, but the angles turn from degrees to radians, since IsValidUnitCell
      // refuses degrees.
      blocks.back().cell = {v[0], v[1], v[2], v[3] * std::numbers::pi / 180, v[4] * std::numbers::pi / 180,
                            v[5] * std::numbers::pi / 180};
    } else if (word == "site") {
      std::string label, symbol;
      double x = 0, y = 0, z = 0;
      fields >> label >> symbol >> x >> y >> z;
      blocks.back().sites.emplace_back(label, QZGetAtomicNumFromSymbol(symbol.c_str()), x, y, z);
    } else if (word == "bonds") {
      // The site lines must already be read, because at() throws on an index past the end.
      Block& block = blocks.back();
      std::size_t i = 0, j = 0;
      char dash = 0;
      // A field such as 3-7 reads as i = 3, the dash, then j = 7, both counted from 0. The loop
      // ends at the first read that fails.
      while (fields >> i >> dash >> j) {
        std::string a = block.sites.at(i).label, b = block.sites.at(j).label;
        if (b < a) std::swap(a, b);
        block.referenceBonds.emplace(a, b);
      }
    }
  }
  return blocks;
}

// Bonds by the labels of their atoms (in label order), with their lengths.
std::map<std::pair<std::string, std::string>, double> BondsByLabel(const QZMolBase& mol) {
  std::map<std::pair<std::string, std::string>, double> out;
  for (const QZBondBase* bond : QZSystem::QZDrainIter(mol.GetBonds())) {
    std::string a = bond->GetBeginAtom()->GetName(), b = bond->GetEndAtom()->GetName();
    if (b < a) std::swap(a, b);
    double p[3], q[3];
    mol.GetCoords(bond->GetBeginAtom(), p);
    mol.GetCoords(bond->GetEndAtom(), q);
    out[{a, b}] = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
  }
  return out;
}

// Fills a crystal block by hand, putting the sites straight into keptSites, so neither the CIF
// reader nor the site filters take part. Validity comes from the entry.
bool Build(const Block& block, const VecOfCifFileAtomSites& sites, QZMolBase& mol) {
  CifCrystalBlock crystal;
  crystal.entry = QZCifFileEntry(block.name, "triclinic", "'P -1'", "-P 1", 2, block.cell, {"x, y, z", "-x, -y, -z"}, {});
  crystal.valid = crystal.entry.IsValid();
  crystal.sites.success = true;
  crystal.sites.keptSites = sites;
  return crystal.MakeMol(mol);
}

TEST(CrystalRealDataTest, OrderedBlocksGiveWholeMoleculesWrappedOrNot) {
  const std::vector<Block> blocks = ReadBlocks();
  ASSERT_EQ(blocks.size(), 16u);
  for (const Block& block : blocks) {
    SCOPED_TRACE(block.name);
    ASSERT_TRUE(block.sites.size() == 31 || block.sites.size() == 34);
    QZGraphMol mol;
    ASSERT_TRUE(Build(block, block.sites, *mol));
    ASSERT_EQ(mol->NumAtoms(), block.sites.size());
    std::vector<int> parts(mol->NumAtoms());
    // One component means that the bonds reach every atom of the molecule.
    EXPECT_EQ(QZDetermineComponents(*mol, parts.data()), 1u);
    for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol->GetAtoms()))
      if (atom->GetAtomicNum() == 1) EXPECT_EQ(QZSystem::QZDrainIter(atom->GetBonds()).size(), 1u) << atom->GetName();
    const auto bonds = BondsByLabel(*mol);
    // The same connection graph as the other reader's, hydrogens included.
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& [pair, length] : bonds) pairs.insert(pair);
    EXPECT_EQ(pairs, block.referenceBonds);

    // Every coordinate wrapped into [0, 1), then every other site moved by +a: the cell
    // cuts the molecule, and the joining must put it back together.
    VecOfCifFileAtomSites wrapped = block.sites;
    // A coordinate of -0.25 has floor -1 and becomes 0.75. At an odd index, x then becomes 1.75, a
    // whole cell away from its even neighbours.
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
      for (double& x : wrapped[i].fracCoords) x -= std::floor(x);
      if (i % 2 == 1) wrapped[i].fracCoords[0] += 1.0;
    }
    QZGraphMol joined;
    ASSERT_TRUE(Build(block, wrapped, *joined));
    const auto joinedBonds = BondsByLabel(*joined);
    // Equal counts, with every pair found below, make the two bond sets the same.
    ASSERT_EQ(joinedBonds.size(), bonds.size());
    for (const auto& [pair, length] : bonds) {
      const auto it = joinedBonds.find(pair);
      ASSERT_NE(it, joinedBonds.end()) << pair.first << "-" << pair.second;
      // A bond still cut by the cell would differ by far more than this tolerance.
      EXPECT_NEAR(it->second, length, 1e-5) << pair.first << "-" << pair.second;
    }
  }
}

}  // namespace
}  // namespace QZChem
