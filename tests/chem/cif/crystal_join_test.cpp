/*
 * Checks how the fragments of a molecule in a unit cell are joined by shifting whole fragments
 * along lattice translations, first on bare molecules and then through a CIF block's MakeMol. The
 * join tests build carbons at given points, run the join and flatten the result into names, points
 * and bonds, so atom order, movement and new bonds are compared together. Failing joins must
 * return false, report a chain of messages and keep names and bonds. The search for translations
 * is also called directly, and extreme cells and coordinates show that the work ends.
 */
#include "chem/cif/crystal_join.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "chem/cif/crystal_data.h"
#include "chem/cif/crystal_records.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Point = std::array<double, 3>;
using Bond = std::pair<unsigned, unsigned>;

// Nine values of a row-major matrix whose columns are the cell axes: in the failure cases a
// nonzero fourth value counts as a y-component of axis A. Here the axes lie along x, y and z, so a
// shift by one cell adds a, b or c to a single coordinate.
std::vector<double> Diagonal(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

// Carbon atoms named C0, C1, ... at the points, with the bonds given.
QZGraphMol Carbons(const std::vector<Point>& points, const std::vector<Bond>& bonds) {
  QZGraphMol mol;
  mol->SetDimension(3);
  std::vector<QZAtomBase*> atoms;
  // Names record the index in the input, so after a join that reorders the atoms a test can still
  // tell where each one came from.
  for (std::size_t i = 0; i < points.size(); ++i) {
    QZAtomBase* atom = mol->NewAtom(6u);
    atom->SetName("C" + std::to_string(i));
    mol->SetCoords(atom, points[i].data());
    atoms.push_back(atom);
  }
  for (const auto& [b, e] : bonds) mol->NewBond(atoms[b], atoms[e], 1);
  return mol;
}

struct Shape {
  std::vector<std::string> names;
  std::vector<Point> points;
  std::vector<Bond> bonds;
};

Shape ShapeOf(const QZMolBase& mol) {
  Shape shape;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) {
    shape.names.emplace_back(atom->GetName());
    Point p{};
    mol.GetCoords(atom, p.data());
    shape.points.push_back(p);
  }
  for (const QZBondBase* bond : QZSystem::QZDrainIter(mol.GetBonds())) {
    // Ends are stored as begin and end without sorting, so the expected pairs depend on the
    // direction too.
    shape.bonds.emplace_back(bond->GetBeginIdx(), bond->GetEndIdx());
    EXPECT_EQ(bond->GetOrder(), 1u);
  }
  return shape;
}

TEST(CrystalJoinTest, ClustersOfFragments) {
  struct Case {
    const char* what;
    std::vector<Point> points;
    std::vector<Bond> bonds;
    std::vector<double> matrix;
    std::vector<std::string> names;  // atom names after joining
    std::vector<Point> moved;        // positions after joining
    std::vector<Bond> joinedBonds;
  };
  // In the first case C1 at x = 9.5 and C2 at 0.3 are far apart until +10 puts C2 at 10.3, and C3
  // moves along from 1.8 to 11.8. In the second, C1 is 1.5 from C0 unshifted and 0.7 after the
  // shift of -2.2 along z; the shifted place wins because that translation is tried first. In the
  // third, C1 is 3 from C0 and joins once C2 lies between them, so C2 comes ahead of it.
  const std::vector<Case> cases{
      {"F2 touches F1 after +a",
       {{8.0, 5, 5}, {9.5, 5, 5}, {0.3, 5, 5}, {1.8, 5, 5}},
       {{0, 1}, {2, 3}},
       Diagonal(10, 10, 10),
       {"C0", "C1", "C2", "C3"},
       {{8.0, 5, 5}, {9.5, 5, 5}, {10.3, 5, 5}, {11.8, 5, 5}},
       {{0, 1}, {1, 2}, {2, 3}}},
      {"(0, 0, -1) before (0, 0, 0)",
       {{5, 5, 0.5}, {5, 5, 2.0}},
       {},
       Diagonal(10, 10, 2.2),
       {"C0", "C1"},
       {{5, 5, 0.5}, {5, 5, 2.0 - 2.2}},
       {{0, 1}}},
      {"F3 touches only F2, joins in the next pass",
       {{1, 5, 5}, {4, 5, 5}, {2.5, 5, 5}},
       {},
       Diagonal(20, 20, 20),
       {"C0", "C2", "C1"},
       {{1, 5, 5}, {2.5, 5, 5}, {4, 5, 5}},
       {{0, 1}, {1, 2}}},
      {"fragments touching nothing follow in component order",
       {{1, 5, 5}, {10, 10, 10}, {15, 15, 15}, {2.5, 5, 5}},
       {},
       Diagonal(20, 20, 20),
       {"C0", "C3", "C1", "C2"},
       {{1, 5, 5}, {2.5, 5, 5}, {10, 10, 10}, {15, 15, 15}},
       {{0, 1}}},
      {"one fragment is left alone",
       {{1, 5, 5}, {2.5, 5, 5}},
       {{0, 1}},
       Diagonal(20, 20, 20),
       {"C0", "C1"},
       {{1, 5, 5}, {2.5, 5, 5}},
       {{0, 1}}},
  };
  for (const Case& c : cases) {
    QZGraphMol mol = Carbons(c.points, c.bonds);
    QZErrorCapture capture;
    ASSERT_TRUE(CombineFragmentsAcrossLatticeTranslations(*mol, c.matrix)) << c.what;
    EXPECT_EQ(capture.Text(), "");
    const Shape shape = ShapeOf(*mol);
    EXPECT_EQ(shape.names, c.names) << c.what;
    ASSERT_EQ(shape.points.size(), c.moved.size()) << c.what;
    for (std::size_t i = 0; i < c.moved.size(); ++i)
      for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(shape.points[i][a], c.moved[i][a], 1e-6) << c.what << i;
    EXPECT_EQ(shape.bonds, c.joinedBonds) << c.what;
  }
}

TEST(CrystalJoinTest, FailuresLeaveTheMoleculeAsItWas) {
  QZGraphMol empty;
  EXPECT_FALSE(CombineFragmentsAcrossLatticeTranslations(*empty, Diagonal(10, 10, 10)));

  struct Case {
    std::vector<double> matrix;
    std::string first;
  };
  const std::vector<Case> cases{
      {{10, 0, 0, 1e-7, 10, 0, 0, 0, 10},
       "GetLoopLimitsForLatticeTranslations...: unit cell axis-A must be along positive x-axis"},
      {{10, 0, 0, 0, 0, 0, 0, 0, 10},
       "GetLoopLimitsForLatticeTranslations...: unit cell axis-B must be in xy plane with positive y-coeff"},
      {{10, 0, 0, 0, 10, 0, 0, 0, std::nan("")},
       "GetLoopLimitsForLatticeTranslations...: z-component of unit cell axis-C must be positive"},
      {{10, 0, 0, 0, 10, 0, 0, 0}, "GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox: unitCellMatrix wrong size!"},
      // A thin cell: a million translations to try.
      {{1e-6, 0, 0, 0, 10, 0, 0, 0, 10},
       "GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox: too many lattice translations"},
  };
  for (const Case& c : cases) {
    // C2 is unbonded and 5.5 from C1, which gives two fragments, so the join has a translation to
    // search for and reaches the matrix checks.
    QZGraphMol mol = Carbons({{1, 5, 5}, {2.5, 5, 5}, {8, 5, 5}}, {{0, 1}});
    QZErrorCapture capture;
    EXPECT_FALSE(CombineFragmentsAcrossLatticeTranslations(*mol, c.matrix)) << c.first;
    // Callers append their own line after the one from the failing callee, so the cause comes
    // first and the outermost step last.
    EXPECT_EQ(capture.Text(), c.first +
                                  "\nQZGetAllLatticeTranslatesOfABoxWithinCutoffAboutCentralBox failed!"
                                  "\nGetCombinedMolFromCentralMolAndMolToBeTranslated failed!"
                                  "\nGetCombinedMolFromCentralMolAndOneFragmentFromVecOfFragmentMols failed!");
    const Shape shape = ShapeOf(*mol);
    EXPECT_EQ(shape.names, (std::vector<std::string>{"C0", "C1", "C2"}));
    EXPECT_EQ(shape.bonds, (std::vector<Bond>{{0, 1}}));
  }
}

TEST(CrystalJoinTest, TranslationSearch) {
  // Starts with a stale entry to show that a failed search empties the list.
  std::vector<QZLatticeTranslation> list{{9, 9, 9}};
  QZErrorCapture capture;
  EXPECT_FALSE(GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox(list, {0, 0}, {1, 1, 1}, {0, 0, 0},
                                                                          {1, 1, 1}, 1, Diagonal(10, 10, 10)));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(capture.Text(), "GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox: box limits wrong size!");
  // Boxes one cell wide touching on every side: the 27 neighbours, i slowest.
  ASSERT_TRUE(GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox(list, {0, 0, 0}, {10, 10, 10}, {0, 0, 0},
                                                                         {10, 10, 10}, 0, Diagonal(10, 10, 10)));
  // At cutoff 0 a box 10 wide in a cell of 10 still touches its copy one cell away, while two
  // cells away leaves a gap of 10. That gives -1, 0 and 1 on three axes, 3 * 3 * 3 = 27 with the
  // unshifted box included.
  ASSERT_EQ(list.size(), 27u);
  EXPECT_EQ(list.front(), (QZLatticeTranslation{-1, -1, -1}));
  EXPECT_EQ(list[1], (QZLatticeTranslation{0, -1, -1}));
  EXPECT_EQ(list.back(), (QZLatticeTranslation{1, 1, 1}));
  // Far-flung coordinates and a tiny cell fail instead of looping or overflowing.
  for (const double far : {1e12, 1e300, HUGE_VAL, std::nan("")}) {
    // Results are not compared, since finishing is what counts. The value serves first as a
    // coordinate of the box, then as the cutoff with a cell of 1e-7.
    QZErrorCapture quiet;
    GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox(list, {far, 0, 0}, {far, 1, 1}, {0, 0, 0}, {1, 1, 1},
                                                               1, Diagonal(10, 10, 10));
    GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox(list, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, far,
                                                               Diagonal(1e-7, 1e-7, 1e-7));
  }
}

TEST(CrystalBlockTest, MakeMol) {
  constexpr double kRight = std::numbers::pi / 2;
  CifCrystalBlock block;
  block.entry = QZCifFileEntry("block", "?", "'P 1'", "P 1", 1, {10, 10, 10, kRight, kRight, kRight}, {"x,y,z"}, {});
  block.sites.success = true;
  // Ethane-like carbons cut by the a face, and a lone oxygen.
  block.sites.keptSites = {{"C1", 6, 0.95, 0.5, 0.5}, {"O1", 8, 0.5, 0.2, 0.2}, {"C2", 6, 0.05, 0.5, 0.5}};
  block.valid = true;
  QZGraphMol mol;
  // C1 lies at x = 9.5 and C2 at 0.5, so a shift of +10 puts C2 at 10.5, 1.0 away. O1 at (5, 2, 2)
  // touches neither and goes last, although it is second in the site list.
  ASSERT_TRUE(block.MakeMol(*mol));
  const Shape shape = ShapeOf(*mol);
  EXPECT_EQ(shape.names, (std::vector<std::string>{"C1", "C2", "O1"}));
  EXPECT_EQ(shape.bonds, (std::vector<Bond>{{0, 1}}));
  EXPECT_NEAR(shape.points[1][0], 10.5, 1e-6);
  EXPECT_STREQ(mol->GetTitle(), "block");
  EXPECT_EQ(mol->GetStringDataByName("SpaceGroupNameHM"), "'P 1'");

  // An invalid block, failed sites, or a cell without a matrix: false and no atom.
  CifCrystalBlock failedSites = block;
  // Copies of the good block with one condition broken at a time, so a false result can be traced
  // to that condition.
  failedSites.sites.success = false;
  CifCrystalBlock invalid = block;
  invalid.valid = false;
  CifCrystalBlock flat = block;
  flat.entry = QZCifFileEntry("", "?", "?", "?", 1, {10, 10, 10, kRight, kRight, 0.0087}, {"x,y,z"}, {});
  for (const CifCrystalBlock* b : {&failedSites, &invalid, &flat}) {
    QZGraphMol out;
    EXPECT_FALSE(b->MakeMol(*out));
    EXPECT_EQ(out->NumAtoms(), 0u);
  }
}

TEST(CrystalBlockTest, HostileCellsFinish) {
  constexpr double kRight = std::numbers::pi / 2;
  for (const double length : {1e-300, 1e300}) {
    CifCrystalBlock block;
    block.entry = QZCifFileEntry("", "?", "?", "?", 1, {length, 10, 10, kRight, kRight, kRight}, {"x,y,z"}, {});
    block.valid = block.sites.success = true;
    block.sites.keptSites = {{"C1", 6, 0.1, 0.1, 0.1}, {"C2", 6, 1e12, 0.5, 0.5}, {"C3", 6, 0.9, 0.9, 0.9},
                             {"C4", 6, std::nan(""), 0, 0}};
    QZGraphMol mol;
    QZErrorCapture quiet;
    // The return value is left open; the four atoms must be there whichever way the join ends,
    // even with a fraction of 1e12 or NaN.
    block.MakeMol(*mol);
    EXPECT_EQ(mol->NumAtoms(), 4u);
  }
}

}  // namespace
}  // namespace QZChem
