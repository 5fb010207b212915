// Overlap score and repair.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chem/depict/layout_2d.h"
#include "chem/depict/layout_overlap.h"
#include "layout_fixture.h"

namespace QZChem {
namespace {

using Testing::AngleSteps;
using Testing::FromSmiles;

TEST(Layout2DOverlapTests, PairScores) {
  struct Case {
    const char* what;
    unsigned z1, z2;
    bool bonded;
    bool sameLabel;
    double d2;
    std::uint64_t score;
  };
  const Case cases[] = {
      {"two H", 1, 1, false, false, 0.6, 0},      // 0.6 >= 0.979 - 0.44
      {"two C", 6, 6, false, false, 0.6, 10},
      {"C-H bonded at 0.75", 6, 1, true, false, 0.5625, 0},
      {"C H not bonded", 6, 1, false, false, 0.5625, 1},  // 0.75 - 0.22 <= d² < 0.979 - 0.22
      {"two C apart", 6, 6, false, false, 0.979, 0},
      {"two C near", 6, 6, false, false, 0.8, 1},
      {"two C close", 6, 6, false, false, 0.3, 100},
      {"coincident", 6, 6, false, false, 0.0, 1000},
      {"one ring system", 6, 6, false, true, 0.0, 0},
  };
  for (const Case& c : cases) {
    QZGraphMolecule mol;
    QZAtomBase* a = mol.NewAtom(c.z1);
    QZAtomBase* b = mol.NewAtom(c.z2);
    if (c.bonded) mol.NewBond(a, b, 1);
    QZ2DLayout layout(mol);
    layout.Atom(0).label = 1;
    layout.Atom(1).label = c.sameLabel ? 1 : 2;
    layout.Atom(1).x = static_cast<float>(std::sqrt(c.d2));
    EXPECT_EQ(QZScore2DOverlap(layout), c.score) << c.what;
  }
}

TEST(Layout2DOverlapTests, LargeComponentsScoreAsAllPairs) {
  // A hundred atoms on a tight grid: the sweep used for large components must give the
  // sum of every pair.
  QZGraphMolecule mol;
  for (unsigned i = 0; i < 100; ++i) mol.NewAtom(i % 7 == 0 ? 1 : 6);
  QZ2DLayout layout(mol);
  std::uint64_t expected = 0;
  for (unsigned i = 0; i < 100; ++i) {
    QZ2DAtomRecord& r = layout.Atom(i);
    r.label = i + 1;
    r.x = static_cast<float>((i * 37) % 11) * 0.45f;
    r.y = static_cast<float>((i * 53) % 13) * 0.4f;
  }
  for (unsigned i = 0; i < 100; ++i)
    for (unsigned j = i + 1; j < 100; ++j) {
      QZGraphMolecule pair;
      pair.NewAtom(layout.AtomicNum(i));
      pair.NewAtom(layout.AtomicNum(j));
      QZ2DLayout two(pair);
      two.Atom(0) = {nullptr, layout.Atom(i).x, layout.Atom(i).y, -1.0f, 1, 0, 0, 0};
      two.Atom(1) = {nullptr, layout.Atom(j).x, layout.Atom(j).y, -1.0f, 2, 0, 0, 0};
      expected += QZScore2DOverlap(two);
    }
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(QZScore2DOverlap(layout), expected);
}

TEST(Layout2DOverlapTests, CleanFirstDrawingEndsRepairAtOnce) {
  for (const char* smiles : {"CCCC", "c1ccccc1CCO", "CC(C)(C)C"}) {
    AngleSteps steps(smiles);
    const unsigned root = steps.layout.Atoms().front()->GetIdx();
    EXPECT_EQ(QZResolve2DOverlaps(steps.layout, root, 1.0f, 0.0f).tries, 1u) << smiles;
    EXPECT_EQ(QZScore2DOverlap(steps.layout), 0u) << smiles;
  }
}

TEST(Layout2DOverlapTests, RepairRemovesOverlapsOfCrowdedChains) {
  // Drawn with the plain zig-zag rules, the branches of these run into each other.
  for (const char* smiles : {"CCCCCC(CCCCC)(CCCCC)CCCCC", "c1ccccc1C(c1ccccc1)(c1ccccc1)c1ccccc1",
                             "CC(C)(C)c1cc(C(C)(C)C)c(O)c(C(C)(C)C)c1", "OCC(CO)(CO)CO"}) {
    AngleSteps steps(smiles);
    const unsigned root = steps.layout.Atoms().front()->GetIdx();
    QZPlace2DAtoms(steps.layout, root, 1.0f, 0.0f);
    const std::uint64_t first = QZScore2DOverlap(steps.layout);
    const QZ2DRepairCount count = QZResolve2DOverlaps(steps.layout, root, 1.0f, 0.0f);
    EXPECT_LE(QZScore2DOverlap(steps.layout), first) << smiles;
    EXPECT_LT(count.tries, kMax2DRepairTries) << smiles;
    EXPECT_LT(count.work, kMax2DRepairWork) << smiles;
  }
}

// A ring carbon with two explicit hydrogens, the first forced onto the ring bond to
// atom 3 where nothing but stretching its bond can move it, and a side chain of the
// given number of carbons at atom 5.
struct ForcedOverlap {
  explicit ForcedOverlap(unsigned chain)
      : steps("[H]C1([H])CCC(" + std::string(chain, 'C') + ")CC1") {
    QZ2DAtomRecord& c1 = steps.layout.Atom(1);
    c1.slots[QZ2DNeighbourSlot(steps.layout, 1, 0)] = c1.slots[QZ2DNeighbourSlot(steps.layout, 1, 3)];
    for (const QZBondBase* bond : steps.layout.Bonds()) flippable += steps.layout.Bond(bond->GetIdx()).flippable;
    tries = QZResolve2DOverlaps(steps.layout, 0, 1.0f, 0.0f).tries;
  }
  AngleSteps steps;
  unsigned flippable = 0;
  unsigned tries = 0;
};

TEST(Layout2DOverlapTests, StretchingAndPairFlips) {
  ForcedOverlap twelve(13);
  ASSERT_EQ(twelve.flippable, 12u);
  // The stretched first hydrogen bond helped and stays 1.75; the second one's try did
  // not, and it is left at 1.0 rather than its 0.75.
  EXPECT_FLOAT_EQ(twelve.steps.BondBetween(0, 1).length, 1.75f);
  EXPECT_FLOAT_EQ(twelve.steps.BondBetween(1, 2).length, 1.0f);
  EXPECT_EQ(twelve.steps.BondBetween(0, 1).stretchable, 0);

  ForcedOverlap thirteen(14);
  ASSERT_EQ(thirteen.flippable, 13u);
  // Twelve flippable bonds get the pair-flip pass (66 tries), thirteen do not.
  EXPECT_GE(twelve.tries, 1u + 12u + 66u);
  EXPECT_LT(thirteen.tries, 1u + 13u + 66u);
}

// Chains that flips alone leave with atoms on top of each other: a metal's six ligands
// 60 degrees apart (flips again after stretching, stretchable bonds at the metal), and
// long branched chains and two branched atoms one atom apart whose branches meet (chain
// bonds stretched as a last resort).
TEST(Layout2DOverlapTests, RepairLeavesNoAtomsOnTopOfEachOther) {
  for (const char* smiles : {
           "N#CS[Ni](SC#N)([N+]1=CC=CC=C1)([N+]2=CC=CC=C2)([N+]3=CC=CC=C3)[N+]4=CC=CC=C4",
           "CC1=CC=[N+](C=C1)[Co](SC#N)(SC#N)([N+]2=CC=C(C)C=C2)([N+]3=CC=C(C)C=C3)[N+]4=CC=C(C)C=C4",
           "N[Co](N)([N+]([O-])=O)([N+]([O-])=O)([N+]([O-])=O)[N+]([O-])=O",
           "N[Co](N)(N)(N)([N+]([O-])=O)[N+]([O-])=O",
           "CC(=O)OCC1OC(OC(C(COC(C)=O)OC(C)=O)C(OC(C)=O)C(COC(C)=O)OC(C)=O)C(OC(C)=O)C(OC(C)=O)C1OC(C)=O",
           "CC(=O)NC(=O)C(OC(C)=O)C(OC(C)=O)C(OC(C)=O)C(OC(C)=O)C(OC(C)=O)C(COC(C)=O)OC(C)=O",
           "CCOC(=O)C(CC(C(=O)OCC)C(=O)OCC)C(=O)OCC",
           "NNC(=O)C(CC(C(=O)NN)C(=O)NN)C(=O)NN",
       }) {
    auto mol = FromSmiles(smiles);
    ASSERT_TRUE(QZGenerate2DCoords(*mol, false)) << smiles;
    const std::vector<Testing::Point> xy = Testing::AllCoords(*mol);
    double closest = 1e9;
    for (std::size_t i = 0; i < xy.size(); ++i)
      for (std::size_t j = i + 1; j < xy.size(); ++j) closest = std::min(closest, Testing::Distance(xy[i], xy[j]));
    EXPECT_GT(closest, 0.1) << smiles;
  }
}

TEST(Layout2DOverlapTests, StereoDoubleBondIsNeverFlipped) {
  // A crowded cis double bond: repair may flip other bonds but the stored cis stays.
  auto mol = FromSmiles("CC(C)(C)/C=C\\C(C)(C)C");
  ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
  const auto p = [&](unsigned i) { return Testing::Coords(*mol, i); };
  EXPECT_EQ(Testing::Side(p(4), p(5), p(1)), Testing::Side(p(4), p(5), p(6)));
}

}  // namespace
}  // namespace QZChem
