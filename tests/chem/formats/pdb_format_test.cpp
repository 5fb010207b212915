// The PDB entry of the reading and writing dispatch: perception after reading, preparation
// before writing, and the atom limit of the format.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "pdb_test_util.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::AtomLine;
using Testing::AtomsOf;

// Ethanol's heavy atoms as one ligand residue, its atoms given out of name order.
std::string Ethanol() {
  return AtomLine({.serial = 1, .name = " O1 ", .residue = "EOH", .x = 2.9, .y = 0.0, .z = 0.5, .element = " O", .hetero = true}) +
         "\n" +
         AtomLine({.serial = 2, .name = " C2 ", .residue = "EOH", .x = 1.5, .y = 0.0, .z = 0.0, .element = " C", .hetero = true}) +
         "\n" +
         AtomLine({.serial = 3, .name = " C1 ", .residue = "EOH", .x = 0.0, .y = 0.0, .z = 0.0, .element = " C", .hetero = true}) +
         "\nEND\n";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// The molecule written with the default flavor, which must succeed, as lines.
std::vector<std::string> WrittenLines(QZMCMolBase& mol) {
  qzmolostream out;
  EXPECT_TRUE(out.SetFormat(QZFormat::PDB));
  EXPECT_TRUE(out.openstring());
  EXPECT_EQ(QZWriteMolecule(out, mol), 0u);
  return Lines(out.GetString());
}

TEST(PDBFormatTests, ReadingRunsThePerceptionOfTheFlavor) {
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::PDB));
  ASSERT_TRUE(in.openstring(Ethanol()));
  QZMol mol;
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_EQ(mol->NumAtoms(), 3u);
  EXPECT_EQ(mol->NumBonds(), 2u);  // bonds from coordinates
  EXPECT_EQ(mol->GetDimension(), 3u);

  // Without bits 0x3F00 the bonds are the file's CONECT records alone.
  ASSERT_TRUE(in.SetFlavor(QZFormat::PDB, 0x16));
  ASSERT_TRUE(in.openstring(Ethanol() + "CONECT    1    2\n"));
  QZMol bare;
  ASSERT_TRUE(QZReadMolecule(in, *bare));
  EXPECT_EQ(bare->NumAtoms(), 3u);
  EXPECT_EQ(bare->NumBonds(), 0u);  // the CONECT line follows END, so it is not read
  ASSERT_TRUE(in.openstring("CONECT    1    2\n" + Ethanol()));
  ASSERT_TRUE(QZReadMolecule(in, *bare));
  EXPECT_EQ(bare->NumBonds(), 0u);  // before its atoms it names none
  std::string withConect = Ethanol();
  withConect.insert(withConect.find("END"), "CONECT    1    2\n");
  ASSERT_TRUE(in.openstring(withConect));
  ASSERT_TRUE(QZReadMolecule(in, *bare));
  EXPECT_EQ(bare->NumBonds(), 1u);
}

TEST(PDBFormatTests, ModelsAreMoleculesUnderTheDefaultFlavor) {
  const std::string model = AtomLine({.serial = 1}) + "\n" + AtomLine({.serial = 2, .name = " CB ", .x = 1.5}) + "\n";
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::PDB));
  ASSERT_TRUE(in.openstring("MODEL        1\n" + model + "ENDMDL\nMODEL        2\n" + model + "ENDMDL\nEND\n"));
  QZMol mol;
  int count = 0;
  while (QZReadMolecule(in, *mol)) {
    ++count;
    EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*mol)[0]).GetModelNumber(), count);
  }
  EXPECT_EQ(count, 2);
}

// With every atom kept (0x8), the backbone of location A bonds within A and that of B
// within B, never A of one residue to B of the next.
TEST(PDBFormatTests, AlternateLocationsOfTwoResiduesStayApart) {
  std::string text;
  int serial = 0;
  for (const char loc : {'A', 'B'}) {
    const double y = loc == 'A' ? 0.0 : 0.3;
    text += AtomLine({.serial = ++serial, .name = " C  ", .residue = "SER", .number = 6, .y = y, .altLoc = loc}) + "\n";
    text += AtomLine({.serial = ++serial, .name = " N  ", .residue = "SER", .number = 7, .x = 1.33, .y = y,
                      .altLoc = loc, .element = " N"}) +
            "\n";
  }
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::PDB));
  ASSERT_TRUE(in.SetFlavor(QZFormat::PDB, 0x7F1E));
  ASSERT_TRUE(in.openstring(text + "END\n"));
  QZMol mol;
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  const std::vector<QZAtomBase*> atoms = AtomsOf(*mol);  // C(A), N(A), C(B), N(B)
  ASSERT_EQ(atoms.size(), 4u);
  EXPECT_NE(mol->GetBond(atoms[0], atoms[1]), nullptr);
  EXPECT_NE(mol->GetBond(atoms[2], atoms[3]), nullptr);
  EXPECT_EQ(mol->NumBonds(), 2u);
}

TEST(PDBFormatTests, WritingOrdersResidueAtomsUnderTheDefaultFlavor) {
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::PDB));
  ASSERT_TRUE(in.openstring(Ethanol()));
  QZMol mol;
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::PDB));
  ASSERT_TRUE(out.openstring());
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  const auto lines = Lines(out.GetString());
  // HETATM lines in name order (C1, C2, O1) with the serial numbers read, CONECT lines for
  // the hetero bonds on both atoms, MASTER and END.
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0].substr(12, 4), " C1 ");
  EXPECT_EQ(lines[1].substr(12, 4), " C2 ");
  EXPECT_EQ(lines[2].substr(12, 4), " O1 ");
  EXPECT_EQ(lines[3].substr(0, 3), "TER");
  EXPECT_EQ(lines[4], "CONECT    3    2");
  EXPECT_EQ(lines[5], "CONECT    2    1    3");
  EXPECT_EQ(lines[6], "CONECT    1    2");
  EXPECT_EQ(lines[7].substr(0, 6), "MASTER");
  EXPECT_EQ(lines[8], "END");

  // 0x800 removes the residue data: atoms are written as UNL in their own order.
  ASSERT_TRUE(out.SetFlavor(QZFormat::PDB, 0x800 | 0x40));
  ASSERT_TRUE(out.openstring());
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  const auto plain = Lines(out.GetString());
  EXPECT_EQ(plain[0].substr(0, 27), "ATOM      1  C   UNL     1 ");
}

TEST(PDBFormatTests, MoleculesWithoutCoordinatesWriteEveryBondWithItsOrder) {
  QZMol mol;
  QZAtomBase* c = mol->NewAtom(6u);
  QZAtomBase* o = mol->NewAtom(8u);
  mol->NewBond(c, o, 2);
  mol->SetDimension(0);
  const auto lines = WrittenLines(*mol);
  // Residues are perceived first: an unknown ligand, its chain closed by TER.
  EXPECT_EQ(lines[0].substr(0, 26), "HETATM    1  C1  UNL     1");
  EXPECT_EQ(lines[2].substr(0, 6), "TER   ");
  EXPECT_EQ(lines[3], "CONECT    1    2    2");
  EXPECT_EQ(lines[4], "CONECT    2    1    1");
}

TEST(PDBFormatTests, MoleculesWithoutResiduesGetThemFromPerception) {
  QZMol mol;
  QZAtomBase* n = mol->NewAtom(7u);
  QZAtomBase* ca = mol->NewAtom(6u);
  QZAtomBase* c = mol->NewAtom(6u);
  QZAtomBase* o = mol->NewAtom(8u);
  QZAtomBase* oxt = mol->NewAtom(8u);
  QZAtomBase* cb = mol->NewAtom(6u);
  mol->NewBond(n, ca, 1);
  mol->NewBond(ca, c, 1);
  mol->NewBond(c, o, 2);
  mol->NewBond(c, oxt, 1);
  mol->NewBond(ca, cb, 1);
  mol->SetDimension(0);
  const auto lines = WrittenLines(*mol);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 26), "ATOM      1  N   ALA A   1");
  EXPECT_EQ(lines[1].substr(0, 26), "ATOM      2  CA  ALA A   1");
  EXPECT_EQ(lines[4].substr(0, 26), "ATOM      5  CB  ALA A   1");
  EXPECT_EQ(lines[5].substr(0, 26), "ATOM      6  OXT ALA A   1");
}

TEST(PDBFormatTests, AHundredThousandAtomsAreWrittenWithCode12) {
  QZMol mol;
  for (int i = 0; i < 100000; ++i) mol->NewAtom(6u);
  mol->SetTitle("big");
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::PDB));
  ASSERT_TRUE(out.openstring());
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(QZWriteMolecule(out, *mol), 12u);
  ASSERT_FALSE(capture.Messages().empty());
  EXPECT_EQ(capture.Messages().back().text, "Molecule \"big\" has too many atoms (100000) for PDB format.");
  const std::string text = out.GetString();
  // Every lone carbon is perceived as a methane residue of its own.
  EXPECT_NE(text.find("HETATM100000  C   CH4     0"), std::string::npos);
}

}  // namespace
}  // namespace QZChem
