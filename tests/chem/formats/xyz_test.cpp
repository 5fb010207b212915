/*
 * Checks reading and writing of XYZ text: the count line, the title line, the atom lines with
 * their optional charge, and what the flavor changes. Malformed input goes straight to the reader
 * through a string stream, so its return value can be tested. Bonds, orders and charges are tested
 * through the string conversion, which takes a flavor. The last test joins both directions by
 * reading back what the writer gave.
 */
#include "chem/formats/format_test_util.h"
#include "chem/formats/xyz.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/formula.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem {
namespace {

using Testing::Atoms;

// Returns the reader's own result, so that the tests can expect a refusal as well as a success.
bool ReadText(QZMolBase& mol, const std::string& text) {
  qzmolistream in;
  in.SetFormat(QZFormat::XYZ);
  in.openstring(text);
  return QZReadXYZ(in, mol);
}

TEST(XYZRead, CountLine) {
  const struct {
    const char* count;
    bool ok;
  } cases[] = {{"3", true}, {" 3 ", true}, {"\t3\t", true}, {"+3", true}, {"3 x", false}, {"-3", false}, {"", false}};
  // Blanks, tabs and a plus sign around the count are accepted; a minus sign, further text or an
  // empty line refuses the molecule. The title loses its outer blanks.
  for (const auto& c : cases) {
    QZMol mol;
    const std::string text = std::string(c.count) + "\n title \nC 0 0 0\nO 1 0 0\nN 0 1 0\n";
    EXPECT_EQ(ReadText(*mol, text), c.ok) << '"' << c.count << '"';
    if (c.ok) {
      EXPECT_EQ(mol->NumAtoms(), 3u);
      EXPECT_STREQ(mol->GetTitle(), "title");
      EXPECT_EQ(mol->GetDimension(), 3u);
    }
  }
}

TEST(XYZRead, AtomLines) {
  QZMol mol;
  // The element may be an atomic number or a symbol in either case; an unknown symbol gives atomic
  // number 0 and stays as the name. A fifth field is the charge if it is a number: "abc" leaves
  // 0.0, and the 9 after -0.25 is ignored.
  ASSERT_TRUE(ReadText(*mol, "5\n\n6 0 0 0\nCL 1.5 0 0\nQ1 0 2 0\nCl\t0\t0\t3 abc\nO 1 1 1 -0.25 9\n"));
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_EQ(atoms.size(), 5u);
  EXPECT_EQ(atoms[0]->GetAtomicNum(), 6u);
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 17u);
  EXPECT_EQ(atoms[2]->GetAtomicNum(), 0u);
  EXPECT_STREQ(atoms[2]->GetName(), "Q1");
  EXPECT_EQ(atoms[3]->GetAtomicNum(), 17u);
  EXPECT_DOUBLE_EQ(atoms[3]->GetPartialCharge(), 0.0);
  EXPECT_DOUBLE_EQ(atoms[4]->GetPartialCharge(), -0.25);
  double xyz[3];
  mol->GetCoords(atoms[1], xyz);
  EXPECT_DOUBLE_EQ(xyz[0], 1.5);
  mol->GetCoords(atoms[3], xyz);
  EXPECT_DOUBLE_EQ(xyz[2], 3.0);

  // In turn: a coordinate missing, letters after a number, a blank atom line, fewer atoms than
  // counted, and no line after the count.
  for (const char* bad : {"1\n\nC 0 0\n", "1\n\nC 0 0 3.0x\n", "1\n\n   \n", "2\n\nC 0 0 0\n", "1\n"}) {
    QZMol failed;
    EXPECT_FALSE(ReadText(*failed, bad)) << bad;
  }
  QZMol empty;
  // A count of 0 is a success, and the title is still read.
  ASSERT_TRUE(ReadText(*empty, "0\nnothing here\n"));
  EXPECT_FALSE(empty->HasAtoms());
  EXPECT_STREQ(empty->GetTitle(), "nothing here");
}

TEST(XYZRead, StepsFollowTheFlavor) {
  const std::string water = "3\nwater\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n";
  QZMol mol;
  // Both O-H distances are about 0.96 and become bonds; the H-H distance of about 1.52 does not.
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::XYZ, 0x401F, false, water));
  EXPECT_EQ(mol->NumBonds(), 2u);
  QZMol bare;
  ASSERT_TRUE(QZReadMoleculeFromString(*bare, QZFormat::XYZ, 0x4000, false, water));
  EXPECT_EQ(bare->NumBonds(), 0u);
  // Acetate: orders and the charge come from geometry and valence.
  const std::string acetate =
      "4\nacetate\nC -1.5 0 0\nC 0 0 0\nO 0.62 1.07 0\nO 0.62 -1.07 0\n";
  QZMol ion;
  ASSERT_TRUE(QZReadMoleculeFromString(*ion, QZFormat::XYZ, 0x401F, false, acetate));
  std::string formula;
  QZGetMolecularFormula(formula, *ion, false);
  // The text has no hydrogen atoms, so the three in the formula are implicit ones on the methyl
  // carbon.
  EXPECT_EQ(formula, "C2H3O2-");
}

std::string Write(const QZMolBase& mol, std::uint32_t flavor) {
  // The writer works on a copy, so one molecule can be written under several flavors without one
  // call affecting the next.
  QZMol copy(mol, 1);
  std::string out;
  EXPECT_TRUE(QZWriteMoleculeToString(out, QZFormat::XYZ, flavor, false, *copy));
  return out;
}

TEST(XYZWrite, ColumnsFollowTheFlavorAndTheCharges) {
  QZMol mol;
  QZAtomBase* c = mol->NewAtom(6u);
  // This atom never gets coordinates and is written at the origin.
  QZAtomBase* x = mol->NewAtom(0u);
  const double at[3] = {1.0, -2.5, 0.125};
  mol->SetCoords(c, at);
  mol->SetTitle("two");
  EXPECT_EQ(Write(*mol, 0x4003),
            "2\ntwo\nC      1.00000   -2.50000    0.12500\nX      0.00000    0.00000    0.00000\n");
  EXPECT_EQ(Write(*mol, 0x4000),
            "2\ntwo\n6      1.00000   -2.50000    0.12500\n0      0.00000    0.00000    0.00000\n");
  // One charge other than zero adds the column to all atoms, so the carbon shows 0.000.
  x->SetPartialCharge(-0.5);
  mol->SetTitle("");
  EXPECT_EQ(Write(*mol, 0x4003),
            "2\n\nC      1.00000   -2.50000    0.12500  0.000\nX      0.00000    0.00000    0.00000 -0.500\n");
  // This flavor writes 18 decimals and leaves the charge column out, although the second atom
  // still has its charge.
  EXPECT_EQ(Write(*mol, 0x400A),
            "2\n\nC      1.000000000000000000   -2.500000000000000000    0.125000000000000000\n"
            "X      0.000000000000000000    0.000000000000000000    0.000000000000000000\n");
}

TEST(XYZRoundTrip, ElementsCoordinatesAndCharges) {
  QZMol mol;
  ASSERT_TRUE(ReadText(*mol, "3\nt\nO 0 0 0 -0.8\nH 0.96 0 0 0.4\nH -0.24 0.93 0 0.4\n"));
  QZMol back;
  ASSERT_TRUE(ReadText(*back, Write(*mol, 0x4003)));
  ASSERT_EQ(back->NumAtoms(), 3u);
  // Compared in single precision, since the values have passed through text of three decimals for
  // charges and five for coordinates.
  EXPECT_FLOAT_EQ(static_cast<float>(Atoms(*back)[2]->GetPartialCharge()), 0.4f);
  double xyz[3];
  back->GetCoords(Atoms(*back)[2], xyz);
  EXPECT_FLOAT_EQ(static_cast<float>(xyz[1]), 0.93f);
}

}  // namespace
}  // namespace QZChem
