/*
 * Checks the crystal data of a CIF entry from validation to storage. A cell and its symmetry
 * operations pass through QZCifFileEntry, which keeps them only when both are usable and derives
 * the fractional-to-Cartesian matrix from the cell. The entry is then written onto a molecule as
 * named data items and read back by QZGetUnitCellInfoFromMol. Where a QZErrorCapture is in place,
 * its text is compared whole, so an unexpected or reworded message fails the test as well as a
 * wrong result. Angles are in radians throughout, except in the rows that must be refused.
 */
#include "chem/cif/crystal_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "chem/cif/crystal_data.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

constexpr double kRight = std::numbers::pi / 2;

// Only the cell in degrees is refused with a message. The other bad cells fail silently, so a
// caller can't rely on a message to explain a false result.
TEST(CrystalRecordsTest, UnitCellCheck) {
  const double nan = std::nan("");
  struct Case {
    std::vector<double> cell;
    bool valid;
    std::string message;
  };
  // Five values, a zero edge, NaN and infinity all fail, while a tiny positive edge passes. The
  // row with 2.2 fails because two angles of pi/3 add up to about 2.094, less than the third, so
  // the three edges can't form a cell.
  const std::vector<Case> cases{
      {{10, 10, 10, 90, 90, 90}, false, "unit cell angles must be in radians!"},
      {{10, 10, 10, kRight, kRight, kRight}, true, ""},
      {{10, 10, 10, kRight, kRight}, false, ""},
      {{10, 0, 10, kRight, kRight, kRight}, false, ""},
      {{10, 10, 10, std::numbers::pi / 3, std::numbers::pi / 3, 2.2}, false, ""},
      {{10, nan, 10, kRight, kRight, kRight}, false, ""},
      {{10, 10, INFINITY, kRight, kRight, kRight}, false, ""},
      {{1e-300, 10, 10, kRight, kRight, kRight}, true, ""},
  };
  for (const Case& c : cases) {
    QZErrorCapture capture;
    // Printing cell[1] is within bounds because even the shortest row has five values.
    EXPECT_EQ(IsValidUnitCell(c.cell), c.valid) << c.cell.size() << " " << c.cell[1];
    EXPECT_EQ(capture.Text(), c.message);
  }
}

// A recognised name wins over the number, whatever its case: RHOMBOHEDRAL with number 2 stays
// Rhombohedral. A trailing space or quotes stop the match, and the number's range decides:
// "Monoclinic " with 2 gives Triclinic. Numbers 0 and 231 lie outside the 230 space groups and
// give "?".
TEST(CrystalRecordsTest, CrystalSystemFromTextOrNumber) {
  struct Case {
    std::string text;
    std::uint32_t number;
    std::string system;
  };
  const std::vector<Case> cases{
      {"RHOMBOHEDRAL", 2, "Rhombohedral"}, {"rhombohedral", 0, "Rhombohedral"}, {"Monoclinic ", 2, "Triclinic"},
      {"'monoclinic'", 200, "Cubic"},      {"?", 14, "Monoclinic"},           {"x", 16, "Orthorhombic"},
      {"x", 75, "Tetragonal"},             {"x", 143, "Trigonal"},             {"x", 167, "Trigonal"},
      {"x", 168, "Hexagonal"},             {"x", 230, "Cubic"},                {"x", 231, "?"},
      {"x", 0, "?"},                       {"cUbIc", 1, "Cubic"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCrystalSystem(c.text, c.number), c.system) << c.text << " " << c.number;
}

TEST(CrystalRecordsTest, EntryKeepsItsFieldsWhenTheCellOrOperationsFail) {
  const ExtraCifFields extras{{"_chemical_name_common", "'x'"}};
  const std::vector<double> good{10, 11, 12, kRight, kRight, kRight};
  struct Case {
    std::vector<double> cell;
    VecOfSymmopStrings ops;
    bool valid;
  };
  // The second row has a good cell without operations, the third has operations with a cell in
  // degrees. Either lack makes the entry invalid.
  const std::vector<Case> cases{{good, {"x,y,z"}, true}, {good, {}, false}, {{10, 10, 10, 90, 90, 90}, {"x,y,z"}, false}};
  for (const Case& c : cases) {
    QZErrorCapture capture;
    // Space group number 231 is out of range, so the entry holds 0 and has nothing from which to
    // derive a crystal system for the "?" text.
    const QZCifFileEntry entry("t", "?", "'P -1'", "-P 1", 231, c.cell, c.ops, extras);
    EXPECT_EQ(entry.IsValid(), c.valid);
    EXPECT_EQ(entry.GetTitle(), "t");
    EXPECT_EQ(entry.GetCrystalSystem(), "?");
    EXPECT_EQ(entry.GetSpaceGroupNameHM(), "'P -1'");
    EXPECT_EQ(entry.GetSpaceGroupNameHall(), "-P 1");
    EXPECT_EQ(entry.GetSpaceGroupNumber(), 0u);
    EXPECT_EQ(entry.GetExtraFields(), extras);
    // The cell and the operations stand or fall together: an invalid entry returns both empty,
    // even the one that was good. The names and extra fields survive.
    EXPECT_EQ(entry.GetCell(), c.valid ? c.cell : std::vector<double>{});
    EXPECT_EQ(entry.GetSymmetryOperations().size(), c.valid ? 1u : 0u);
    // Starts with one value, to show that a failed call empties the matrix and doesn't leave old
    // numbers in it.
    std::vector<double> matrix{1.0};
    EXPECT_EQ(entry.GetFractionalToCartesianMatrix(matrix), c.valid);
    EXPECT_EQ(matrix.size(), c.valid ? 9u : 0u);
  }
  const QZCifFileEntry defaults;
  EXPECT_FALSE(defaults.IsValid());
  EXPECT_EQ(defaults.GetCrystalSystem(), "?");
  EXPECT_EQ(defaults.GetSpaceGroupNameHM(), "?");
}

TEST(CrystalRecordsTest, FractionalToCartesianMatrix) {
  std::vector<double> m;
  ASSERT_TRUE(QZCifFileEntry("", "", "", "", 1, {10, 11, 12, kRight, kRight, kRight}, {"x,y,z"}, {})
                  .GetFractionalToCartesianMatrix(m));
  const std::vector<double> diagonal{10, 0, 0, 0, 11, 0, 0, 0, 12};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(m[i], diagonal[i], 1e-14) << i;
  // A monoclinic cell: b stays on y, c leans in xz.
  ASSERT_TRUE(QZCifFileEntry("", "", "", "", 1, {5, 6, 7, kRight, 2.0, kRight}, {"x,y,z"}, {})
                  .GetFractionalToCartesianMatrix(m));
  // The nine values go row by row, with the cell edges as columns, so m[2] and m[8] are the x and
  // z parts of c. For beta = 2.0 they are about -2.91 and 6.37.
  EXPECT_NEAR(m[2], 7 * std::cos(2.0), 1e-12);
  EXPECT_NEAR(m[8], 7 * std::sin(2.0), 1e-12);
  // gamma of half a degree: |sin gamma| below 0.01.
  EXPECT_FALSE(QZCifFileEntry("", "", "", "", 1, {10, 10, 10, kRight, kRight, 0.0087}, {"x,y,z"}, {})
                   .GetFractionalToCartesianMatrix(m));
  // m still held the nine values of the monoclinic cell before this call, so the refusal must have
  // cleared it.
  EXPECT_TRUE(m.empty());
}

// The occupancy is left out of the text until it has been set. Atomic number 0 prints as an empty
// symbol, and small numbers take the short exponent form.
TEST(CrystalRecordsTest, SiteDescription) {
  CifFileAtomSite site("C1", 6, 0.1, 0.25, 0.5);
  EXPECT_EQ(site.GetDescription(), "C1 element: C; frac coords: (0.1, 0.25, 0.5)");
  site.occupancy = 1.0;
  EXPECT_EQ(site.GetDescription(), "C1 element: C; frac coords: (0.1, 0.25, 0.5) occupancy: 1");
  EXPECT_EQ(CifFileAtomSite("Q", 0, 1e-7, 0, 0).GetDescription(), "Q element: ; frac coords: (1e-07, 0, 0)");
}

TEST(CrystalDataTest, StoreAndLoadRoundTrip) {
  QZGraphMol mol;
  const std::vector<double> cell{10, 11, 12, kRight, 1.9, kRight};
  const VecOfSymmopStrings ops{"x,y,z", "-x,1/2+y,1/2-z"};
  ExtraCifFields extras;
  // Together with the item added below this makes twelve, so the indices reach two digits. Reading
  // the items in the text order of their names would put 10 before 2 and fail the comparison of
  // the whole list.
  for (int i = 0; i < 11; ++i) extras.emplace_back("_tag" + std::to_string(i), "v" + std::to_string(i));
  // The value holds the separator itself, so loading must split at the first "::" and leave the
  // rest of the text alone.
  extras.emplace_back("_chemical_name_common", "a::b");
  const QZCifFileEntry entry("title", "monoclinic", "'P 21/c'", "-P 2ybc", 14, cell, ops, extras);
  ASSERT_TRUE(entry.SetOnMol(*mol));
  EXPECT_EQ(mol->GetStringDataByName("ExtraCifFields::VecElement 11"), "_chemical_name_common::a::b");
  EXPECT_EQ(mol->GetStringDataByName("ExtraCifFields::VecElement 10"), "_tag10::v10");

  std::string title, setting, hm, hall;
  int number = -1;
  std::vector<double> cellOut;
  VecOfSymmopStrings opsOut;
  ExtraCifFields extrasOut;
  ASSERT_TRUE(QZGetUnitCellInfoFromMol(*mol, title, setting, hm, hall, number, cellOut, opsOut, extrasOut));
  EXPECT_EQ(title, "title");
  // The setting went in as "monoclinic" and comes back in the spelling that GetCrystalSystem
  // gives.
  EXPECT_EQ(setting, "Monoclinic");
  EXPECT_EQ(hm, "'P 21/c'");
  EXPECT_EQ(hall, "-P 2ybc");
  EXPECT_EQ(number, 14);
  EXPECT_EQ(cellOut, cell);
  EXPECT_EQ(opsOut, ops);
  EXPECT_EQ(extrasOut, extras);

  // An element text without "::" is dropped; counts of 0 read no element.
  mol->SetData<std::string>("ExtraCifFields::VecElement 0", "no separator");
  ASSERT_TRUE(QZGetUnitCellInfoFromMol(*mol, title, setting, hm, hall, number, cellOut, opsOut, extrasOut));
  EXPECT_EQ(extrasOut.size(), extras.size() - 1);
  EXPECT_EQ(extrasOut.front().first, "_tag1");
  // The stored count alone governs the reading: the element items are still on the molecule but
  // are no longer visited.
  mol->SetData<unsigned>("ExtraCifFields::VecSize", 0u);
  ASSERT_TRUE(QZGetUnitCellInfoFromMol(*mol, title, setting, hm, hall, number, cellOut, opsOut, extrasOut));
  EXPECT_TRUE(extrasOut.empty());
}

TEST(CrystalDataTest, LoadFailures) {
  const std::vector<double> cell{10, 10, 10, kRight, kRight, kRight};
  std::string title, setting, hm, hall;
  int number = 0;
  std::vector<double> cellOut;
  VecOfSymmopStrings ops;
  ExtraCifFields extras;
  {
    QZGraphMol bare;
    QZErrorCapture capture;
    // A molecule without any crystal data is an ordinary case, so the load returns false without a
    // message. The next block stores one item, and the missing cell is then reported.
    EXPECT_FALSE(QZGetUnitCellInfoFromMol(*bare, title, setting, hm, hall, number, cellOut, ops, extras));
    EXPECT_EQ(capture.Text(), "");
  }
  {
    QZGraphMol mol;
    mol->SetData<std::string>("SymmetryCellSetting", "?");
    QZErrorCapture capture;
    EXPECT_FALSE(QZGetUnitCellInfoFromMol(*mol, title, setting, hm, hall, number, cellOut, ops, extras));
    EXPECT_EQ(capture.Text(), "QZGetUnitCellInfoFromMol: ABCAlphaBetaGamma missing from mol!");
  }
  {
    // A count of 3 with elements 0 and 1 only.
    QZGraphMol gap;
    ASSERT_TRUE(QZSetUnitCellInfoOnMol(*gap, "t", "?", "?", "?", 0, cell, {"a", "b"}, {}));
    gap->SetData<unsigned>("VecOfSymmopStrings::VecSize", 3u);
    QZErrorCapture capture;
    EXPECT_FALSE(QZGetUnitCellInfoFromMol(*gap, title, setting, hm, hall, number, cellOut, ops, extras));
    EXPECT_EQ(capture.Text(), "QZCifFileEntry: VecOfSymmopStrings::VecElement 2 missing from mol!");
    // The elements read before the gap stay in the output, so after a failure the output arguments
    // may be partly filled.
    EXPECT_EQ(ops, (VecOfSymmopStrings{"a", "b"}));
    EXPECT_EQ(number, 0);
  }
  {
    // A stored cell in degrees fails with IsValidUnitCell's message only.
    QZGraphMol mol;
    // Storing doesn't check the cell, so degrees are accepted here and refused only on loading.
    ASSERT_TRUE(QZSetUnitCellInfoOnMol(*mol, "t", "?", "?", "?", 0, {10, 10, 10, 90, 90, 90}, {"x,y,z"}, {}));
    QZErrorCapture capture;
    EXPECT_FALSE(QZGetUnitCellInfoFromMol(*mol, title, setting, hm, hall, number, cellOut, ops, extras));
    EXPECT_EQ(capture.Text(), "unit cell angles must be in radians!");
  }
}

TEST(CrystalDataTest, VectorItemOverAStringKeepsTheString) {
  QZGraphMol mol;
  ASSERT_TRUE(mol->SetData<std::string>("ABCAlphaBetaGamma", "text"));
  QZErrorCapture capture;
  // An item keeps the type it was first given: setting another type returns false and leaves the
  // old value in place.
  EXPECT_FALSE(mol->SetData<std::vector<double>>("ABCAlphaBetaGamma", std::vector<double>{1.0}));
  EXPECT_EQ(capture.Text(), "data type mismatch found when using generic data");
  EXPECT_EQ(mol->GetStringDataByName("ABCAlphaBetaGamma"), "text");
  // The cell goes under the name that the string already holds, so the whole store reports
  // failure.
  EXPECT_FALSE(QZSetUnitCellInfoOnMol(*mol, "t", "?", "?", "?", 0, {1, 1, 1, 1, 1, 1}, {}, {}));
  // Compares addresses, not contents: reading with the wrong type returns a reference to the one
  // shared empty vector.
  EXPECT_EQ(&mol->GetData<std::vector<double>>("ABCAlphaBetaGamma"), &QZEmptyDoubleVector());
}

}  // namespace
}  // namespace QZChem
