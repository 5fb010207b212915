// Bond lengths, neighbour angles, the cis/trans check and the placement walk, on
// molecules read from SMILES (atom indices follow the SMILES).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "chem/model/stereo_kinds.h"
#include "layout_fixture.h"

namespace QZChem {
namespace {

using Testing::Angle;
using Testing::AngleSteps;
using Testing::Coords;
using Testing::Distance;
using Testing::FromSmiles;
using Testing::Side;

constexpr double kPi = std::numbers::pi;

std::unique_ptr<QZGraphMolecule> Laid(const std::string& smiles) {
  auto mol = FromSmiles(smiles);
  EXPECT_TRUE(QZGenerate2DCoords(*mol, false)) << smiles;
  return mol;
}

TEST(Layout2DPlaceTests, EmptyAndSingleAtom) {
  QZGraphMolecule empty;
  empty.SetDimension(3);
  EXPECT_TRUE(QZGenerate2DCoords(empty, false));
  EXPECT_EQ(empty.GetDimension(), 3u);

  auto mol = FromSmiles("[Na+]");
  const double start[3] = {5.0, 6.0, 7.0};
  mol->SetCoords(Testing::Atoms(*mol)[0], start);
  ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
  const Testing::Point p = Coords(*mol, 0);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.0);
  EXPECT_EQ(mol->GetDimension(), 2u);
}

TEST(Layout2DPlaceTests, ButaneIsAZigZag) {
  AngleSteps steps("CCCC");
  EXPECT_NEAR(steps.Slots(1)[0], 0.0, 1e-6);
  EXPECT_NEAR(steps.Slots(1)[1], 2 * kPi / 3, 1e-6);
  EXPECT_NEAR(steps.Slots(2)[0], 0.0, 1e-6);
  EXPECT_NEAR(steps.Slots(2)[1], 4 * kPi / 3, 1e-6);

  auto mol = Laid("CCCC");
  const auto p = [&](unsigned i) { return Coords(*mol, i); };
  EXPECT_NEAR(Angle(p(0), p(1), p(2)), 2 * kPi / 3, 1e-5);
  EXPECT_NEAR(Angle(p(1), p(2), p(3)), 2 * kPi / 3, 1e-5);
  EXPECT_EQ(Side(p(1), p(2), p(0)), -Side(p(1), p(2), p(3)));  // trans steps
  for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(Distance(p(i), p(i + 1)), 1.0, 1e-5);
}

TEST(Layout2DPlaceTests, AnglesAtTwoNeighbourAtomsAndSulfonyl) {
  struct Case {
    const char* smiles;
    unsigned a, centre, b;
    double angle;
  };
  const Case cases[] = {
      {"CC#CC", 0, 1, 2, kPi},       // triple bond: linear
      {"CC=C=CC", 1, 2, 3, kPi},     // two double bonds: linear
      {"CCC", 0, 1, 2, 2 * kPi / 3},  // two single bonds
      {"COC", 0, 1, 2, 2 * kPi / 3},
      {"CS(=O)(=O)C", 2, 1, 3, kPi},  // terminal =O pair opposite (score 190)
      {"CS(=O)(=O)C", 0, 1, 4, kPi},
      {"CS(=O)(=O)C", 0, 1, 2, kPi / 2},
  };
  for (const Case& c : cases) {
    auto mol = Laid(c.smiles);
    EXPECT_NEAR(Angle(Coords(*mol, c.a), Coords(*mol, c.centre), Coords(*mol, c.b)), c.angle, 1e-5)
        << c.smiles << " " << c.a << "-" << c.centre << "-" << c.b;
  }
}

TEST(Layout2DPlaceTests, SquareArrangementScores) {
  // Neighbour order of the sulfur: C, O, O, C. The =O pair (190) beats the C pair (0).
  AngleSteps sulfonyl("CS(=O)(=O)C");
  EXPECT_EQ(sulfonyl.layout.Atom(1).mark, 2);
  const std::vector<float> s = sulfonyl.Slots(1);
  EXPECT_NEAR(std::fabs(s[1] - s[2]), kPi, 1e-6);
  EXPECT_NEAR(std::fabs(s[0] - s[3]), kPi, 1e-6);
  // Neopentane: every pair scores 0; ties go to the first arrangement (0-3 opposite).
  AngleSteps neopentane("CC(C)(C)C");
  const std::vector<float> n = neopentane.Slots(1);
  EXPECT_NEAR(n[0], 0.0, 1e-6);
  EXPECT_NEAR(n[1], kPi / 2, 1e-6);
  EXPECT_NEAR(n[2], 3 * kPi / 2, 1e-6);
  EXPECT_NEAR(n[3], kPi, 1e-6);
  // 2-methylpropan-2-ylsulfonyl-like mix: =O (D) and C (B) pairs; the two =O win.
  AngleSteps mixed("OS(=O)(=O)C(C)(C)C");
  const std::vector<float> m = mixed.Slots(1);
  EXPECT_NEAR(std::fabs(m[1] - m[2]), kPi, 1e-6);
}

TEST(Layout2DPlaceTests, BondLengths) {
  struct Case {
    const char* smiles;
    unsigned a, b;
    float length;
  };
  const Case cases[] = {
      {"[H]CC", 0, 1, 0.75f},                 // C-H without tetrahedral stereo
      {"[H][C@](F)(Cl)Br", 0, 1, 1.0f},        // C-H at a stereo centre
      {"[H][H]", 0, 1, 1.0f},                  // H-H
      {"CC(C)(C)CC(C)(C)C", 1, 4, 1.2f},       // at a spacer atom between two quaternary carbons
      {"CC(C)(C)CC(C)(C)C", 4, 5, 1.2f},
      {"CC(C)(C)CC(C)(C)C", 0, 1, 1.0f},
      {"CC(C)(C)OC(C)(C)C", 1, 4, 1.0f},       // an oxygen there is linear, not a spacer
  };
  for (const Case& c : cases) {
    AngleSteps steps(c.smiles);
    EXPECT_FLOAT_EQ(steps.BondBetween(c.a, c.b).length, c.length) << c.smiles;
  }
  auto spaced = Laid("CC(C)(C)CC(C)(C)C");
  EXPECT_NEAR(Distance(Coords(*spaced, 1), Coords(*spaced, 4)), 1.2, 1e-5);
  auto hydrogen = Laid("[H]CC");
  EXPECT_NEAR(Distance(Coords(*hydrogen, 0), Coords(*hydrogen, 1)), 0.75, 1e-5);
}

TEST(Layout2DPlaceTests, StretchableChainBonds) {
  const struct {
    const char* smiles;
    unsigned a, b;
    bool stretchable;
  } cases[] = {
      {"CCC", 0, 1, false},                    // plain chain
      {"CC1CCCCC1", 0, 1, true},               // at a ring atom
      {"C1CCCCC1", 0, 1, false},               // ring bonds never
      {"CC(C)(C)C(C(C)(C)C)(C)CC", 4, 10, true},  // at a crowded atom
      {"N[Co](N)(N)(N)(N)N", 0, 1, true},      // at an atom of six neighbours
      {"CS(F)(F)(F)(F)F", 0, 1, true},         // and of five
      {"CC(C)(C)C", 0, 1, false},              // four is not enough
  };
  for (const auto& c : cases) {
    AngleSteps steps(c.smiles);
    EXPECT_EQ(steps.BondBetween(c.a, c.b).stretchable != 0, c.stretchable) << c.smiles;
  }
}

TEST(Layout2DPlaceTests, AtomClassifications) {
  struct Case {
    const char* smiles;
    unsigned atom;
    bool linear, spacer, crowded;
  };
  const Case cases[] = {
      {"CC#N", 1, true, false, false},
      {"C=C=C", 1, true, false, false},
      {"CCC", 1, false, false, false},
      {"CC(C)(C)CC(C)(C)C", 4, false, true, false},
      {"CC(C)(C)OC(C)(C)C", 4, true, false, false},
      {"CC(C)(C)C(C)(C)C(C)(C)C", 4, false, false, false},  // two quaternary neighbours, the rest methyls
      {"CC(C)(C)C(CC)(C)C(C)(C)C", 4, false, false, true},  // ... and an ethyl
      {"CC(C)(C)C(C(C)(C)C)(C)C(C)(C)C", 4, false, false, true},  // three quaternary neighbours
  };
  for (const Case& c : cases) {
    auto mol = FromSmiles(c.smiles);
    const QZAtomBase& atom = *Testing::Atoms(*mol)[c.atom];
    EXPECT_EQ(QZIsLinear2DAtom(atom), c.linear) << c.smiles;
    EXPECT_EQ(QZIsSpacer2DAtom(atom), c.spacer) << c.smiles;
    EXPECT_EQ(QZIsCrowded2DAtom(atom), c.crowded) << c.smiles;
  }
}

TEST(Layout2DPlaceTests, TreeLabelsAndLastLabels) {
  AngleSteps steps("CC(C1CC1)O");  // labels: C0 1, C1 2, ring 3, O 4
  const unsigned expected[] = {1, 2, 3, 3, 3, 4};
  for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(steps.layout.Atom(i).label, expected[i]) << i;
  EXPECT_EQ(steps.BondBetween(0, 1).lastLabel, 4);
  EXPECT_EQ(steps.BondBetween(1, 2).lastLabel, 3);
  EXPECT_EQ(steps.BondBetween(1, 5).lastLabel, 4);
}

TEST(Layout2DPlaceTests, StoredCisTransIsDrawnAsStored) {
  struct Case {
    const char* smiles;
    bool flip;  // the zig-zag draws these trans; a stored cis needs the flip
    int side;   // +1 same side (cis), -1 opposite sides (trans)
  };
  const Case cases[] = {{"C/C=C\\C", true, 1}, {"C/C=C/C", false, -1}, {"CC/C=C\\CC", true, 1},
                        {"CC/C=C/CC", false, -1}, {"F/C=C(/Cl)C", true, -1}, {"F/C=C(\\Cl)C", false, 1}};
  for (const Case& c : cases) {
    AngleSteps steps(c.smiles);
    const std::string s = c.smiles;
    const unsigned b = s.find('=') == 3 ? 1 : 2;  // the double bond's begin atom
    const QZ2DBondRecord& r = steps.BondBetween(b, b + 1);
    EXPECT_EQ(r.flip != 0, c.flip) << c.smiles;
    EXPECT_EQ(r.flippable, 0) << c.smiles;
    auto mol = Laid(c.smiles);
    const auto p = [&](unsigned i) { return Coords(*mol, i); };
    EXPECT_EQ(Side(p(b), p(b + 1), p(b - 1)) * Side(p(b), p(b + 1), p(b + 2)), c.side) << c.smiles;
  }
}

TEST(Layout2DPlaceTests, LongChainNeedsNoDeepStack) {
  QZGraphMolecule mol;
  constexpr unsigned kCarbons = 200000;
  QZAtomBase* previous = nullptr;
  for (unsigned i = 0; i < kCarbons; ++i) {
    QZAtomBase* atom = mol.NewAtom(6);
    if (previous != nullptr) mol.NewBond(previous, atom, 1);
    previous = atom;
  }
  ASSERT_TRUE(QZGenerate2DCoords(mol, false));
  const Testing::Point last = Coords(mol, kCarbons - 1);
  EXPECT_TRUE(std::isfinite(last.x) && std::isfinite(last.y));
  // A zig-zag advances cos(30°) per bond along its axis.
  const double expected = (kCarbons - 1) * std::sqrt(3.0) / 2;
  EXPECT_NEAR(Distance(Coords(mol, 0), last), expected, 1e-3 * expected);  // float positions
}

}  // namespace
}  // namespace QZChem
