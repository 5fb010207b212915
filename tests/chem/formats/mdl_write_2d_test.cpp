// Drawings made for writing: SD and CDX records of molecules without coordinates get a
// 2D layout whose wedges and double bonds show their stereo, or, when no drawing can,
// none at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chem/depict/layout_stereo.h"
#include "chem/formats/format_test_util.h"
#include "chem/formats/mdl_writer.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/predicates.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// A failed read is recorded but does not stop the test: the molecule is returned all the same, as
// a function with a return value can't use gtest's ASSERT macros.
std::unique_ptr<QZMCMolBase> FromSmiles(const std::string& smiles) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  return mol;
}

std::string Write(QZMCMolBase& mol, unsigned format, std::uint32_t flavor) {
  std::string text;
  EXPECT_TRUE(QZWriteMoleculeToString(text, format, flavor, false, mol));
  return text;
}

// The yardstick of these tests: equal strings before and after a round trip mean that structure
// and stereo were both kept.
std::string IsoSmiles(QZMCMolBase& mol) { return Write(mol, QZFormat::ISM, QZGetDefaultOFlavor(QZFormat::ISM)); }

std::unique_ptr<QZMCMolBase> Read(const std::string& text, unsigned format, std::uint32_t flavor) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  EXPECT_TRUE(QZReadMoleculeFromString(*mol, format, flavor, false, text));
  return mol;
}

// The stereo columns of the bond block lines (wedge 1, hash 6).
std::vector<int> BondMarks(const std::string& molfile) {
  // Needs a V2000 record: the fourth line holds the atom and bond counts in columns 1-3 and 4-6,
  // and the bonds follow the atoms. F/C=C/F has 4 atoms and 3 bonds, so its bonds are lines[8] to
  // lines[10], each with its mark in columns 10-12.
  const std::vector<std::string> lines = Testing::Lines(molfile);
  const int atoms = std::stoi(lines[3].substr(0, 3));
  const int bonds = std::stoi(lines[3].substr(3, 3));
  std::vector<int> marks;
  for (int i = 0; i < bonds; ++i) marks.push_back(std::stoi(lines[4 + atoms + i].substr(9, 3)));
  return marks;
}

bool AllZero(const QZMolBase& mol) {
  // Sized by the highest atom index, not by the number of atoms, and filled with zeros first, so a
  // slot that no atom fills can't count as a coordinate.
  std::vector<double> xyz(3 * (mol.GetMaxAtomIdx() + 1));
  mol.GetCoords(xyz.data());
  for (double v : xyz)
    if (v != 0.0) return false;
  return true;
}

const char* const kStereoSmiles[] = {
    "C[C@H](N)O",
    "F/C=C/F",
    "C/C=C\\C[C@@H](O)[C@H](N)C(=O)O",
    "N[C@@H](Cc1ccccc1)C(=O)O",
    "C[C@H]1CC[C@@H](C)CC1",
};

TEST(Write2DTests, SDFromSmilesIsDrawnWithWedgesThatKeepTheStereo) {
  for (const char* smiles : kStereoSmiles) {
    auto mol = FromSmiles(smiles);
    const std::string expected = IsoSmiles(*mol);
    // Begun only after the SMILES has been read and written, so that what it holds comes from the
    // SD write alone.
    QZSystem::QZErrorCapture capture;
    const std::string sd = Write(*mol, QZFormat::SDF, 0x4117);
    EXPECT_TRUE(capture.Messages().empty()) << smiles << capture.Text();
    auto back = Read(sd, QZFormat::SDF, 0x4000);
    EXPECT_EQ(back->GetDimension(), 2u) << smiles;
    EXPECT_FALSE(AllZero(*back)) << smiles;
    const std::vector<int> marks = BondMarks(sd);
    const bool hasCentre = std::string(smiles).find('@') != std::string::npos;
    // A wedge or hash has to appear exactly when the SMILES has an '@'. F/C=C/F, the one without,
    // shows its stereo by the positions of its atoms.
    EXPECT_EQ(std::count_if(marks.begin(), marks.end(), [](int m) { return m == 1 || m == 6; }) > 0, hasCentre)
        << smiles;
    EXPECT_EQ(IsoSmiles(*back), expected) << smiles << "\n" << sd;
  }
}

// A layout that draws every atom on one line: no stereo can be seen in it.
bool LineLayout(QZMolBase& mol) {
  // Each atom gets its index as x and zero for y and z. No two atoms coincide, yet all bonds lie
  // along one line, so neither the side of a double bond nor the turn of a centre can be told.
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const double xyz[3] = {static_cast<double>(atoms->Target()->GetIdx()), 0.0, 0.0};
    mol.SetCoords(atoms->Target(), xyz);
  }
  mol.SetDimension(2);
  // By now the molecule has coordinates and dimension 2, so the caller gets a complete drawing
  // along with the false result.
  return false;
}

// The layout set here outlives the test, so the destructor puts the standard one back even when an
// ASSERT leaves early. It restores that one by name, not whatever was registered before.
struct LineLayoutScope {
  LineLayoutScope() { QZSetLayoutForWriting(&LineLayout); }
  ~LineLayoutScope() { QZSetLayoutForWriting(&QZLayout2DWithStereoCheck); }
};

// The stereo columns of the double bonds of the bond block.
std::vector<int> DoubleBondMarks(const std::string& molfile) {
  const std::vector<std::string> lines = Testing::Lines(molfile);
  const int atoms = std::stoi(lines[3].substr(0, 3));
  const int bonds = std::stoi(lines[3].substr(3, 3));
  std::vector<int> marks;
  for (int i = 0; i < bonds; ++i)
    if (const std::string& bond = lines[4 + atoms + i]; std::stoi(bond.substr(6, 3)) == 2)
      marks.push_back(std::stoi(bond.substr(9, 3)));
  return marks;
}

// No drawing shows the stereo: the record has no coordinates, its stereocentres stand as
// parities (also on metallocene ring carbons, which perception does not count as
// centres), its E/Z double bonds are marked "either", and a warning says so.
TEST(Write2DTests, ADrawingThatHidesTheStereoIsDroppedAndTheRecordSaysWhatItKeeps) {
  const LineLayoutScope line;
  // The first and last cases write the same SMILES with flavors 0x4117 and 0x4127: bit 0x10 gives
  // way to 0x20, and the centre goes from kept as a parity to lost.
  const struct {
    const char* smiles;
    std::uint32_t flavor;
    const char* kept;  // the end of the warning
    bool roundTrip;    // the SMILES reads back with all its stereo
  } cases[] = {
      {"C[C@H](N)O", 0x4117, "1 stereocentre as atom parities", true},
      {"[C@@H]12[CH]3[CH]4[CH]5[C@H]1[Fe]23456789[CH]%10[CH]6[CH]7[CH]8[CH]9%10", 0x4117,
       "2 stereocentres as atom parities", true},
      {"F/C=C/F", 0x4117, "1 double bond marked either: its E/Z is lost", false},
      {"C/C=C/[C@H](N)O", 0x4117, "1 stereocentre as atom parities; 1 double bond marked either: its E/Z is lost",
       false},
      // Without computed parities nothing carries the centre.
      {"C[C@H](N)O", 0x4127, "1 stereocentre lost", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.smiles);
    auto mol = FromSmiles(c.smiles);
    const std::string expected = IsoSmiles(*mol);
    QZSystem::QZErrorCapture capture;
    const std::string sd = Write(*mol, QZFormat::SDF, c.flavor);
    EXPECT_EQ(capture.Text(),
              std::string("QZWriteMolecule() : no 2D drawing of \"\" shows its stereo; written without coordinates, ") +
                  c.kept);
    auto back = Read(sd, QZFormat::SDF, 0x4000);
    EXPECT_EQ(back->GetDimension(), 0u);
    EXPECT_TRUE(AllZero(*back));
    for (int mark : BondMarks(sd)) EXPECT_TRUE(mark == 0 || mark == 3) << sd;
    // The expected mark is taken from the warning text: a case that speaks of a double bond must
    // have 3 on it. The other cases have no double bond, so their 0 is not compared with anything.
    const int doubleMark = std::string(c.kept).find("double") != std::string::npos ? 3 : 0;
    for (int mark : DoubleBondMarks(sd)) EXPECT_EQ(mark, doubleMark);
    // Parities bring a centre back without a drawing, but a bond marked either has no E/Z to read.
    // The fourth case therefore can't match as a whole, although its centre is kept.
    if (c.roundTrip) EXPECT_EQ(IsoSmiles(*back), expected) << sd;
  }
}

TEST(Write2DTests, ClearingMisleadingStereoKeepsTheDrawing) {
  const LineLayoutScope line;
  struct Case {
    const char* smiles;
    const char* message;
  } cases[] = {
      {"C[C@H](N)O",
       "Structure has misleading tetrahedral stereochemistry inferred from 2D layout, clearing 1 stereo"},
      {"C[C@H](N)[C@@H](O)F",
       "Structure has misleading tetrahedral stereochemistry inferred from 2D layout, clearing 2 stereos"},
      {"F/C=C/F", "Structure has misleading E/Z stereochemistry inferred from 2D layout, clearing 1 bond stereo"},
  };
  for (const Case& c : cases) {
    auto mol = FromSmiles(c.smiles);
    QZSystem::QZErrorCapture capture;
    // Bit 0x200 turns the outcome of the test above around: with the same layout, the stereo that
    // can't be shown is cleared and the coordinates are written.
    const std::string sd = Write(*mol, QZFormat::SDF, 0x4117 | 0x200);
    EXPECT_EQ(capture.Text(), c.message);
    // The drawing stays, without wedges for the cleared centres (parities, assigned
    // before the drawing was made, still hold their stereo).
    auto back = Read(sd, QZFormat::SDF, 0x4000);
    EXPECT_EQ(back->GetDimension(), 2u);
    EXPECT_FALSE(AllZero(*back));
    for (int mark : BondMarks(sd)) EXPECT_TRUE(mark != 1 && mark != 6) << c.smiles;
  }
}

TEST(Write2DTests, WithoutARegisteredLayoutNoDrawingIsMade) {
  QZSetLayoutForWriting(nullptr);
  auto mol = FromSmiles("C[C@H](N)O");
  const std::string sd = Write(*mol, QZFormat::SDF, 0x4117);
  // Put back at once, since a null layout left behind would change the tests that follow. Write
  // uses EXPECT, so this line is reached even after a failed write.
  QZSetLayoutForWriting(&QZLayout2DWithStereoCheck);
  auto back = Read(sd, QZFormat::SDF, 0x4000);
  EXPECT_EQ(back->GetDimension(), 0u);
  EXPECT_TRUE(AllZero(*back));
  // The record has no coordinates that could show the centre, so it has to come back through the
  // atom parities.
  EXPECT_EQ(IsoSmiles(*back), IsoSmiles(*mol));
}

TEST(Write2DTests, AHydrogenDrawnOnItsCentreIsPlacedAgain) {
  // A 2D record whose explicit hydrogen sits on the stereocentre.
  auto mol = FromSmiles("[H][C@](C)(N)O");
  ASSERT_TRUE(QZLayout2DWithStereoCheck(*mol));
  std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms(QZHasAtomicNum(1)));
  ASSERT_TRUE(atoms->IsValid());
  QZAtomBase* h = atoms->Target();
  std::unique_ptr<QZAtomIter> nbrs(h->GetAtoms());
  double centre[3];
  // The hydrogen has one bond, so its first neighbour is the centre. Giving both the same point
  // leaves that bond without a direction, and so without anything a wedge could show.
  mol->GetCoords(nbrs->Target(), centre);
  mol->SetCoords(h, centre);
  const std::string expected = IsoSmiles(*mol);
  QZSystem::QZErrorCapture capture;
  const std::string sd = Write(*mol, QZFormat::SDF, 0x4117);
  EXPECT_EQ(capture.Text(), "QZWriteMolecule() : assigning 2D coordinates to stereo hydrogens");
  auto back = Read(sd, QZFormat::SDF, 0x4000);
  EXPECT_EQ(back->GetDimension(), 2u) << sd;
  EXPECT_EQ(IsoSmiles(*back), expected) << sd;
}

TEST(Write2DTests, CDXOfAZeroDimensionMoleculeIsLaidOut) {
  auto mol = FromSmiles("F/C=C/F");
  const double somewhere[3] = {1.0, 2.0, 0.0};
  std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms());
  // SetCoords leaves the dimension at 0, so the molecule has a position and yet counts as undrawn.
  // That contradiction draws the warning; the SD test at the top lays out molecules without
  // coordinates and expects no message.
  mol->SetCoords(atoms->Target(), somewhere);
  const std::string expected = IsoSmiles(*mol);
  QZSystem::QZErrorCapture capture;
  const std::string cdx = Write(*mol, QZFormat::CDX, 0x4001);
  EXPECT_EQ(capture.Text(),
            "QZWriteMolecule() : adding 2D coordinates to zero-dimension molecule that actually has coordinates, "
            "someone else should be calling mol.SetDimension() on this molecule");
  auto back = Read(cdx, QZFormat::CDX, 0x4001);
  EXPECT_EQ(back->GetDimension(), 2u);
  EXPECT_FALSE(AllZero(*back));
  // The one atom placed by hand must not stop the layout: E/Z can be read from positions only when
  // the atoms around the double bond all have sensible ones.
  EXPECT_EQ(IsoSmiles(*back), expected);
}

}  // namespace
}  // namespace QZChem
