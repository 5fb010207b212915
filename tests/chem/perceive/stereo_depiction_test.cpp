#include "chem/perceive/stereo_depiction.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/placed_mol.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::AddAtom;
using Point = std::array<double, 3>;

Point Where(const QZMolBase& mol, const QZAtomBase* atom) {
  Point p{};
  mol.GetCoords(atom, p.data());
  return p;
}

// The direction of b seen from a, in degrees within (-180, 180].
double Direction(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b) {
  const Point p = Where(mol, a);
  const Point q = Where(mol, b);
  return std::atan2(q[1] - p[1], q[0] - p[0]) * 180.0 / std::numbers::pi;
}

// A stereocentre at the origin with neighbours at the given places (element, position),
// drawn in 2D, its stereo clockwise in neighbour order.
struct Centre {
  QZGraphMolecule mol;
  QZAtomBase* centre;
  std::vector<QZAtomBase*> nbrs;

  explicit Centre(const std::vector<std::pair<unsigned, Point>>& around, unsigned value = StereoValue::Clockwise) {
    centre = AddAtom(mol, 6, {0, 0, 0});
    for (const auto& [element, p] : around) {
      nbrs.push_back(AddAtom(mol, element, p));
      mol.NewBond(centre, nbrs.back(), 1);
    }
    if (!nbrs.empty()) centre->SetStereo(nbrs, StereoKind::Atom, value);
    mol.SetDimension(2);
  }
};

TEST(StereoDepictionTests, EmptyPassesAndOtherDimensionsWarn) {
  QZGraphMolecule empty;
  {
    QZSystem::QZErrorCapture capture;
    EXPECT_TRUE(QZHasCorrectAtomStereoDepiction(empty));
    EXPECT_TRUE(QZHasCorrectBondStereoDepiction(empty));
    EXPECT_TRUE(QZRepairAtomStereoDepiction(empty));
    EXPECT_TRUE(QZRepairBondStereoDepiction(empty));
    EXPECT_TRUE(capture.Messages().empty()) << capture.Text();
  }
  for (unsigned dimension : {0u, 3u}) {
    Centre c({{6, {1, 0, 0}}, {6, {-1, 0, 0}}, {8, {0, 1, 0}}});
    c.mol.SetDimension(dimension);
    QZSystem::QZErrorCapture capture;
    EXPECT_FALSE(QZHasCorrectBondStereoDepiction(c.mol));
    EXPECT_FALSE(QZHasCorrectAtomStereoDepiction(c.mol));
    EXPECT_EQ(capture.Text(),
              "QZHasCorrectBondStereoDepiction : molecule has to have 2D coordinates!\n"
              "QZHasCorrectAtomStereoDepiction : molecule has to have 2D coordinates!");
  }
}

TEST(StereoDepictionTests, AtomTestCases) {
  struct Case {
    const char* name;
    std::vector<std::pair<unsigned, Point>> around;
    unsigned value;
    bool correct;
  };
  const Case cases[] = {
      {"spread out", {{6, {1, 0, 0}}, {8, {-0.5, 0.8, 0}}, {7, {-0.5, -0.8, 0}}, {1, {0, 0.75, 0}}}, 2, true},
      {"hydrogen on the centre", {{6, {1, 0, 0}}, {8, {-0.5, 0.8, 0}}, {7, {-0.5, -0.8, 0}}, {1, {0, 0, 0}}}, 2,
       false},
      {"hydrogen just off the centre", {{6, {1, 0, 0}}, {8, {-0.5, 0.8, 0}}, {7, {-0.5, -0.8, 0}}, {1, {0, 0.11, 0}}},
       2, true},
      {"two in one direction", {{6, {1, 0, 0}}, {8, {2, 0, 0}}, {7, {-0.5, -0.8, 0}}}, 3, false},
      {"nearly one direction", {{6, {1, 0, 0}}, {8, {2, 0.001, 0}}, {7, {-0.5, -0.8, 0}}}, 3, true},
      {"no stereo value", {{6, {1, 0, 0}}, {8, {2, 0, 0}}, {1, {0, 0, 0}}}, 0, true},
      {"no neighbours", {}, 2, true},
  };
  for (const Case& c : cases) {
    Centre centre(c.around, c.value);
    EXPECT_EQ(QZAtomHasCorrectStereoDepiction(*centre.centre), c.correct) << c.name;
    EXPECT_EQ(QZHasCorrectAtomStereoDepiction(centre.mol), c.correct) << c.name;
  }
}

TEST(StereoDepictionTests, AtomRepairTurnsTheLaterNeighbour) {
  // Hydrogen (last neighbour) on the centre: it is put beside its partner and turned away.
  Centre h({{6, {1, 0, 0}}, {8, {-0.5, 0.8, 0}}, {7, {-0.5, -0.8, 0}}, {1, {0, 0, 0}}});
  EXPECT_TRUE(QZRepairAtomStereoDepiction(h.mol));
  EXPECT_TRUE(QZAtomHasCorrectStereoDepiction(*h.centre));
  EXPECT_GT(std::hypot(Where(h.mol, h.nbrs[3])[0], Where(h.mol, h.nbrs[3])[1]), 0.5);

  // Chain substituents in one direction: the later one turns 20 degrees (10, and 10 for
  // the one earlier partner), together with what hangs on it; the others stay.
  Centre chain({{6, {1, 0, 0}}, {8, {-0.5, -0.8, 0}}, {7, {2, 0, 0}}});
  QZAtomBase* tail = AddAtom(chain.mol, 9, {3, 0, 0.5});
  chain.mol.NewBond(chain.nbrs[2], tail, 1);
  EXPECT_TRUE(QZRepairAtomStereoDepiction(chain.mol));
  EXPECT_NEAR(Direction(chain.mol, chain.centre, chain.nbrs[0]), 0.0, 1e-5);
  EXPECT_NEAR(Direction(chain.mol, chain.centre, chain.nbrs[2]), 20.0, 1e-5);
  EXPECT_NEAR(Direction(chain.mol, chain.centre, tail), 20.0, 1e-5);
  EXPECT_EQ(Where(chain.mol, tail)[2], 0.0);
}

TEST(StereoDepictionTests, AtomRepairMovesOnlyTheRingAtomBetweenRingBonds) {
  // A four-ring drawn folded: two ring neighbours of the centre in one direction.
  Centre ring({{6, {1, 0, 0}}, {6, {2, 0, 0}}, {8, {0, -1, 0}}});
  QZAtomBase* far = AddAtom(ring.mol, 6, {1.5, 1, 0});
  ring.mol.NewBond(ring.nbrs[0], far, 1);
  ring.mol.NewBond(ring.nbrs[1], far, 1);
  const Point farBefore = Where(ring.mol, far);
  EXPECT_TRUE(QZRepairAtomStereoDepiction(ring.mol));
  EXPECT_NEAR(Direction(ring.mol, ring.centre, ring.nbrs[1]), 20.0, 1e-5);
  EXPECT_EQ(Where(ring.mol, far), farBefore);
}

// C1-C2=C3-C4 with C2 at the origin and C3 at (1, 0); C1 and C4 at the given places.
struct Alkene {
  QZGraphMolecule mol;
  QZAtomBase* c[4];
  QZBondBase* db;

  Alkene(Point c1, Point c4, unsigned value) {
    c[0] = AddAtom(mol, 6, c1);
    c[1] = AddAtom(mol, 6, {0, 0, 0});
    c[2] = AddAtom(mol, 6, {1, 0, 0});
    c[3] = AddAtom(mol, 6, c4);
    mol.NewBond(c[0], c[1], 1);
    db = mol.NewBond(c[1], c[2], 2);
    mol.NewBond(c[2], c[3], 1);
    db->SetStereo({c[0], c[3]}, StereoKind::Bond, value);
    mol.SetDimension(2);
  }
};

TEST(StereoDepictionTests, BondTestCases) {
  const Point upLeft{-0.5, 0.866, 0}, downLeft{-0.5, -0.866, 0}, upRight{1.5, 0.866, 0}, downRight{1.5, -0.866, 0};
  struct Case {
    Point c1, c4;
    unsigned value;
    bool correct;
  } cases[] = {
      {upLeft, upRight, StereoValue::Cis, true},    {upLeft, downRight, StereoValue::Cis, false},
      {upLeft, downRight, StereoValue::Trans, true}, {upLeft, upRight, StereoValue::Trans, false},
      {downLeft, upRight, StereoValue::Trans, true}, {{-1, 0, 0}, upRight, StereoValue::Trans, false},
      {{-1, 0, 0}, upRight, StereoValue::Cis, true},  // a straight end makes dihedral 0
  };
  for (const Case& c : cases) {
    Alkene alkene(c.c1, c.c4, c.value);
    EXPECT_EQ(QZBondHasCorrectStereoDepiction(*alkene.db), c.correct) << c.value;
    EXPECT_EQ(QZHasCorrectBondStereoDepiction(alkene.mol), c.correct) << c.value;
  }
}

TEST(StereoDepictionTests, BondRepairTriesSmallTurnsOfTheBeginSubstituentFirst) {
  // Trans drawn cis with C1 at 120 degrees: +30, -30, +60 (straight), -60 keep C1 above
  // the bond; +90 takes it to 210 degrees.
  Alkene alkene({-0.5, 0.8660254037844386, 0}, {1.5, 0.8660254037844386, 0}, StereoValue::Trans);
  const Point c4Before = Where(alkene.mol, alkene.c[3]);
  EXPECT_TRUE(QZRepairBondStereoDepiction(alkene.mol));
  EXPECT_NEAR(Direction(alkene.mol, alkene.c[1], alkene.c[0]), -150.0, 1e-4);
  EXPECT_EQ(Where(alkene.mol, alkene.c[3]), c4Before);

  // A begin substituent with a double bond of its own is left to the end side first.
  Alkene diene({-0.5, 0.8660254037844386, 0}, {1.5, 0.8660254037844386, 0}, StereoValue::Trans);
  QZAtomBase* ch2 = AddAtom(diene.mol, 6, {-1.5, 0.866, 0});
  diene.mol.NewBond(diene.c[0], ch2, 2);
  const Point c1Before = Where(diene.mol, diene.c[0]);
  EXPECT_TRUE(QZRepairBondStereoDepiction(diene.mol));
  EXPECT_EQ(Where(diene.mol, diene.c[0]), c1Before);
  EXPECT_NEAR(Direction(diene.mol, diene.c[2], diene.c[3]), -30.0, 1e-4);
}

}  // namespace
}  // namespace QZChem
