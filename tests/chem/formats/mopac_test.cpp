/*
 * Checks MOPAC input decks written from small molecules, in Cartesian and internal coordinates,
 * and the accumulator that turns points into distances, angles and torsions. Molecules are built
 * atom by atom, with coordinates chosen so that the internal values can be worked out by hand. The
 * deck tests split the text into lines and compare by index: three header lines come first, then
 * one line for each atom.
 */
#include "chem/formats/format_test_util.h"
#include "chem/formats/mopac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/comment_data.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"

namespace QZChem {
namespace {

using Testing::Lines;

std::string Write(const QZMolBase& mol, std::uint32_t flavor) {
  QZMol copy(mol, 1);
  std::string out;
  EXPECT_TRUE(QZWriteMoleculeToString(out, QZFormat::MOPAC, flavor, false, *copy));
  return out;
}

// Four carbons in a plane: zigzag (trans) or cis.
QZMol Chain(bool cis) {
  QZMol mol;
  // Only the first atom's y changes sign. The bond lengths are 1.2, 1.4 and 1.2 and the angles 90
  // degrees either way, so just the torsion tells cis from trans.
  const double points[4][3] = {{-0.7, cis ? 1.2 : -1.2, 0}, {-0.7, 0, 0}, {0.7, 0, 0}, {0.7, 1.2, 0}};
  for (const auto& p : points) mol->SetCoords(mol->NewAtom(6u), p);
  return mol;
}

double Torsion(const std::string& line) {
  char symbol[8];
  double values[3];
  int flags[3];
  // Seven conversions cover the symbol and three pairs of value and flag; the torsion is the third
  // value, in degrees.
  EXPECT_EQ(std::sscanf(line.c_str(), "%7s %lf %d %lf %d %lf %d", symbol, &values[0], &flags[0], &values[1], &flags[1],
                        &values[2], &flags[2]),
            7);
  return values[2];
}

TEST(MOPACWrite, InternalCoordinates) {
  QZMol trans = Chain(false);
  const std::vector<std::string> lines = Lines(Write(*trans, 0x4002));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "AM1");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "   C    0.00000 1    0.00000 1    0.00000 1    0    0    0");
  EXPECT_EQ(lines[4], "   C    1.20000 1    0.00000 1    0.00000 1    1    0    0");
  EXPECT_EQ(lines[5], "   C    1.40000 1   90.00000 1    0.00000 1    2    1    0");
  // Plus and minus 180 degrees are the same torsion, so the sign is dropped.
  EXPECT_NEAR(std::fabs(Torsion(lines[6])), 180.0, 1e-3);
  EXPECT_EQ(lines[6].substr(lines[6].size() - 15), "    3    2    1");
  EXPECT_EQ(lines[7], "");
  QZMol cis = Chain(true);
  EXPECT_NEAR(Torsion(Lines(Write(*cis, 0x4002))[6]), 0.0, 1e-3);
}

TEST(MOPACWrite, KeywordsChargesAndSymbols) {
  QZMol mol;
  QZAtomBase* o = mol->NewAtom(8u);
  o->SetFormalCharge(-1);
  mol->NewAtom(0u);
  mol->SetTitle("ion");
  QZSetCommentData(*mol, "note");
  qzmolostream out;
  out.openstring();
  QZWriteMOPAC(out, *mol, false, true);
  std::vector<std::string> lines = Lines(out.GetString());
  EXPECT_EQ(lines[0], "CHARGE=-1 AM1");
  EXPECT_EQ(lines[1], "note");
  EXPECT_EQ(lines[2], "ion");
  EXPECT_EQ(lines[4].substr(0, 4), "  Xx");
  o->SetFormalCharge(0);
  lines = Lines(Write(*mol, 0x4001));
  EXPECT_EQ(lines[0], "XYZ AM1");
  EXPECT_EQ(lines[3], "   O    0.00000 1    0.00000 1    0.00000 1");
  // Partial charges: a column on internal lines only, and they set the net charge.
  o->SetPartialCharge(-1.0);
  lines = Lines(Write(*mol, 0x4002));
  EXPECT_EQ(lines[0], "CHARGE=-1 AM1");
  EXPECT_EQ(lines[3], "   O    0.00000 1    0.00000 1    0.00000 1    0    0    0 -1.00000");
  EXPECT_EQ(Lines(Write(*mol, 0x4003))[3], "   O    0.00000 1    0.00000 1    0.00000 1");
}

TEST(InternalCoordAccumulator, DistancesAnglesTorsions) {
  QZInternalCoordAccumulator acc;
  float points[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}};
  // AddPoint overwrites each point with its distance, angle and torsion, angles in radians, so the
  // loop needs a reference.
  for (auto& p : points) acc.AddPoint(p);
  EXPECT_FLOAT_EQ(points[1][0], 1.0f);
  EXPECT_NEAR(points[2][1], M_PI / 2, 1e-6);
  EXPECT_NEAR(std::fabs(points[3][2]), M_PI / 2, 1e-6);
  for (int i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(points[i][0], 1.0f);
  EXPECT_NEAR(std::fabs(points[4][2]), M_PI / 2, 1e-6);
}

}  // namespace
}  // namespace QZChem
