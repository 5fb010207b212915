#include "chem/screen/branch_patterns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/adjacent_pairs.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/screen_inputs.h"
#include "chem/search/query_mol.h"

namespace QZChem {
namespace {

using Ints = std::vector<std::int32_t>;
using Testing::ScreenMolecule;
using Testing::ScreenQuery;

std::string Text(int centre, const Ints& branches, bool ringOnly) {
  std::string text = "centre " + std::to_string(centre);
  for (std::size_t i = 0; i + 1 < branches.size(); i += 2)
    text += " (" + std::to_string(branches[i]) + "," + std::to_string(branches[i + 1]) + ")";
  return ringOnly ? text + " ring only" : text;
}

TEST(BranchPatterns, Molecules) {
  struct Case {
    const char* smiles;
    int centre;
    Ints branches;
    bool ringOnly;
    bool expected;
  };
  const Ints amide{1, 6, 2, 8, 1, 7};
  const Case cases[] = {
      {"CC(=O)N", 6, amide, false, true},
      {"CC(O)N", 6, amide, false, false},  // the only oxygen is singly bonded
      {"CC(N)=O", 6, amide, false, true},
      {"CC=O", 6, {2, 8}, false, false},  // two heavy neighbours: never
      {"CC=O", 6, {}, false, false},
      {"CC(C)=O", 6, {2, 8}, false, true},
      {"CC(C)=O", 6, {}, false, true},
      // The ordered branch takes the double-bonded oxygen first, though the any-order
      // branch comes first in the list.
      {"CC(=O)O", 6, {0, 8, 2, 8}, false, true},
      {"CC(=O)O", 6, {0, 8, 0, 8, 2, 8}, false, false},
      {"CC(C)(C)C", 6, {1, 6, 1, 6, 1, 6, 1, 6}, false, true},
      {"CC(C)C", 6, {1, 6, 1, 6, 1, 6, 1, 6}, false, false},
      {"c1ccccc1N(C)C", 7, {0, 6, 0, 6, 0, 6}, false, true},
      {"c1ccccc1N(C)C", 7, {0, 6, 0, 6, 0, 6}, true, false},  // one ring neighbour
      {"C1CCN(CC1)C", 7, {0, 6, 0, 6}, true, true},
      // Aromatic bonds count by their stored order: one of the ring bonds is double.
      {"Cc1ccccc1", 6, {1, 6, 1, 6, 1, 6}, false, false},
      {"Cc1ccccc1", 6, {1, 6, 1, 6, 2, 6}, false, true},
      {"Cc1ccccc1", 6, {0, 6, 0, 6, 0, 6}, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QZScreenHasBranchPattern(*ScreenMolecule(c.smiles), c.centre, c.branches, c.ringOnly), c.expected)
        << c.smiles << " " << Text(c.centre, c.branches, c.ringOnly);
}

TEST(BranchPatterns, UsedFlagsCarryBetweenThePasses) {
  // Acetic acid's carboxyl carbon: the ordered pass takes the carbonyl oxygen, and the
  // any-order pass, with the same flags, must take the other one.
  const auto mol = ScreenMolecule("CC(=O)O");
  const QZAtomBase* centre = nullptr;
  const std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (atoms->Target()->GetHvyDegree() == 3) centre = atoms->Target();
  ASSERT_NE(centre, nullptr);
  std::vector<unsigned char> used(mol->GetMaxAtomIdx(), 0);
  const Ints branches{0, 8, 2, 8};
  EXPECT_TRUE(QZScreenMatchBranch(*centre, branches, false, used, true));
  EXPECT_EQ(used[2], 1) << "the carbonyl oxygen";
  EXPECT_EQ(used[3], 0);
  EXPECT_TRUE(QZScreenMatchBranch(*centre, branches, false, used, false));
  EXPECT_EQ(used[3], 1);
  EXPECT_FALSE(QZScreenMatchBranch(*centre, branches, false, used, false)) << "no oxygen left";
}

TEST(BranchPatterns, Queries) {
  struct Case {
    const char* smarts;
    int centre;
    Ints branches;
    bool ringOnly;
    bool expected;
  };
  const Ints amide{1, 6, 2, 8, 1, 7};
  const Case cases[] = {
      {"C-C(=O)-N", 6, amide, false, true},
      {"CC(=O)N", 6, amide, false, false},  // default bonds fix no order
      {"CC(=O)N", 6, {0, 6, 2, 8, 0, 7}, false, true},
      {"C-C(=O)-[N,O]", 6, amide, false, false},
      {"C-C=O", 6, {2, 8}, false, false},
      {"C1CCN(C)CC1", 7, {0, 6, 0, 6}, true, true},
      {"C1CCN(C)CC1", 7, {0, 6, 0, 6, 0, 6}, true, false},
      // Alternatives of recursive SMARTS: all must carry it; an AND is not split.
      {"[$(C-C(=O)-N),$(N-C(=O)-C)]", 6, amide, false, true},
      {"[$(C-C(=O)-N),$(CC)]", 6, amide, false, false},
      {"[$(C-C(=O)-N);$(CC)]", 6, amide, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QZScreenQueryHasBranchPattern(*ScreenQuery(c.smarts), c.centre, c.branches, c.ringOnly), c.expected)
        << c.smarts << " " << Text(c.centre, c.branches, c.ringOnly);
}

TEST(AdjacentPairs, MoleculeAndQueryCounts) {
  const QZSystem::QZBitVector no = QZMakeNOElementSet();
  struct Case {
    const char* text;
    std::uint32_t expected;
  };
  // With one set twice, each bond between two of its atoms counts once, whatever the
  // atom order.
  const Case molecules[] = {{"NO", 1}, {"ON", 1}, {"NNO", 2}, {"NCO", 0}, {"O=NO", 2}, {"C", 0}};
  for (const Case& c : molecules)
    EXPECT_EQ(QZScreenCountAdjacentElementPairs(*ScreenMolecule(c.text), no, no), c.expected) << c.text;
  const Case queries[] = {
      {"[N,O]~[N,O]", 1}, {"*~N", 0}, {"N-O", 1}, {"[N,S]O", 0}, {"O~N~O", 2},
      // The smallest count over alternatives of recursive SMARTS.
      {"[$(N-O),$(NC)]", 0}, {"[$(N-O),$(O-O-N)]", 1},
  };
  for (const Case& c : queries)
    EXPECT_EQ(QZScreenQueryCountAdjacentElementPairs(*ScreenQuery(c.text), no, no), c.expected) << c.text;
  // An element beyond a set's size is not in it.
  QZSystem::QZBitVector small(8);
  small.SetBitOn(7);
  EXPECT_EQ(QZScreenCountAdjacentElementPairs(*ScreenMolecule("NN[Cl]"), small, small), 1u);

  const QZScreenAdjacentElementSetter setter(no, no, {});
  EXPECT_EQ(setter.CountInMolecule(*ScreenMolecule("ON=O")), 2u);
  EXPECT_EQ(setter.CountInQuery(*ScreenQuery("O-N=O")), 2u);
}

}  // namespace
}  // namespace QZChem
