/*
 * Compares PDB writer output, record by record, with literal lines. Molecules are built in memory
 * or read from PDB or MOL2 text, then pass through Write and SplitLines; the two MOL2 tests go
 * through QZWriteMoleculeToString instead. Several tests feed the written text back to the reader,
 * so the reader's rules for names, bonds and titles take part in the result. Expected lines are
 * picked by position and atoms by their place in AtomsOf, so an added or dropped record shifts the
 * checks after it.
 */
#include "chem/formats/pdb_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chem/formats/mol2.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/model/mol_handle.h"
#include "chem/model/anisou.h"
#include "chem/model/bond.h"
#include "chem/model/cif_block.h"
#include "chem/model/sd_data.h"
#include "pdb_test_util.h"
#include "system/base_data.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::AtomLine;
using Testing::AtomsOf;
using Testing::PDBAtom;
using Testing::ReadOne;

// Reader flavor for the PDB text read here, except in ModelsAndTheClosingTer, which passes 0 and
// gets the atoms of both MODEL blocks in one molecule.
constexpr unsigned kRead = 0x16;
// The mask keeps the low ten bits, which gives 0x344: 0x200, 0x100, 0x40 and 0x4. Tests add 0x2 or
// 0x80 to it, or clear 0x40 to leave out the element columns.
constexpr unsigned kWrite3D = 0x2744 & 0x3FF;  // what the dispatch hands over for 3D molecules

// The molecule is not const because with 0x200 the writer renames residues and chains in the
// molecule itself. The text is returned even when the writer reports failure, so a test can check
// that a refused molecule left no partial output.
std::string Write(QZMolBase& mol, unsigned flavor, bool* ok = nullptr) {
  qzmolostream out;
  out.openstring();
  const bool written = QZWritePDBMolecule(out, mol, flavor);
  if (ok != nullptr) *ok = written;
  return out.GetString();
}

// getline drops the newline and gives no empty element after a final one, so the element count is
// the record count. A carriage return would stay in its line and show in the comparison.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Atoms with residue data: one per entry, in the given residues and chains.
std::unique_ptr<QZGraphMolecule> ResidueMol(const std::vector<std::pair<std::string, std::string>>& residueAndChain) {
  // Every atom is a carbon in fragment 1 with serial numbers 1, 2, 3 and so on in entry order.
  // Residue number and position are left at their defaults; the residue number is then written as
  // 1.
  auto mol = std::make_unique<QZGraphMolecule>();
  int serial = 1;
  for (const auto& [name, chain] : residueAndChain) {
    QZAtomBase* atom = mol->NewAtom(6u);
    atom->SetName(" C1 ");
    QZResidue r;
    r.SetName(name);
    r.SetChainID(chain);
    r.SetSerialNumber(serial++);
    r.SetFragmentNumber(1);
    // r is a local value, so its settings reach the atom only through this call.
    QZAtomSetResidue(*atom, r);
  }
  return mol;
}

// One "name/chain" string per atom, in AtomsOf order. Blanks are kept, so a generated name shows
// as " 01/B".
std::vector<std::string> ResidueNames(const QZMolBase& mol) {
  std::vector<std::string> names;
  for (QZAtomBase* atom : AtomsOf(mol)) names.push_back(QZAtomGetResidue(*atom).GetName() + "/" + QZAtomGetResidue(*atom).GetChainID());
  return names;
}

TEST(PDBWriterTests, AtomLinesTerAndLongCoordinates) {
  auto mol = ReadOne(AtomLine({.serial = 5, .name = " N  ", .residue = "GLY", .element = " N", .charge = "1+"}) +
                         "\n" + AtomLine({.serial = 6, .name = "CL  ", .residue = "LIG", .chain = 'B', .element = "CL",
                                          .hetero = true}) +
                         "\nTER\n",
                     kRead);
  ASSERT_EQ(mol->NumAtoms(), 2u);
  QZResidue r = QZAtomGetResidue(*AtomsOf(*mol)[1]);
  r.SetFragmentNumber(2);
  QZAtomSetResidue(*AtomsOf(*mol)[1], r);
  // Both values need nine characters in an eight-column field (12345.600 and -1234.500). The
  // expected line holds the nearest values that fit, 9999.999 and -999.999, so the later columns
  // keep their places.
  const float far[3] = {12345.6f, -1234.5f, 1.0f};
  mol->SetCoords(AtomsOf(*mol)[0], far);
  // Set by hand so that the "N1+" expected below does not depend on whether kRead takes the charge
  // columns.
  AtomsOf(*mol)[0]->SetFormalCharge(1);
  const auto lines = SplitLines(Write(*mol, kWrite3D | 0x80));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "ATOM      5  N   GLY A   1    9999.999-999.999   1.000  1.00 20.00           N1+");
  // A TER is numbered one after the atom before it, 5 + 1 = 6. The next atom keeps its own 6 all
  // the same: serial numbers that came with the atoms are not shifted to make room.
  EXPECT_EQ(lines[1], "TER       6      GLY A   1 ");
  EXPECT_EQ(lines[2], "HETATM    6 CL   LIG B   1       0.000   0.000   0.000  1.00 20.00          CL");
  EXPECT_EQ(lines[3], "TER       7      LIG B   1 ");
  // The last four MASTER counts are coordinate, TER, CONECT and SEQRES records: two atoms and two
  // TER lines here.
  EXPECT_EQ(lines[4], "MASTER        0    0    0    0    0    0    0    0    2    2    0    0");
  EXPECT_EQ(lines[5], "END");
}

TEST(PDBWriterTests, NumbersAreWrittenAsPrintfWritesThem) {
  const float values[] = {0.0f, -0.0f, -0.0004f, 0.0005f, 1.0005f, -2.5f, 999.9995f, -99.9995f, 1e-7f, 1234.5678f};
  auto mol = ResidueMol({{"ALA", "A"}});
  QZAtomBase* atom = AtomsOf(*mol)[0];
  for (float v : values) {
    const float xyz[3] = {v, v, v};
    mol->SetCoords(atom, xyz);
    QZResidue r = QZAtomGetResidue(*atom);
    r.SetOccupancy(v);
    r.SetBFactor(v);
    QZAtomSetResidue(*atom, r);
    atom->SetPartialCharge(static_cast<double>(v));
    // The double has exactly the float's value, and that is what must be rounded: 1.0005f is about
    // 1.00049996 and prints as 1.000, while 0.0005f lies just above its decimal and prints as
    // 0.001. Small negative values keep their sign, as in -0.000.
    const double d = v;
    char expected[96];
    std::snprintf(expected, sizeof expected, "%8.3f%8.3f%8.3f%6.2f%6.2f ", d, d, d, d, d);
    // Coordinates start in column 31, hence the 30. A printf width is only a minimum: 1234.5678 as
    // an occupancy gives the seven characters 1234.57 and pushes the rest right, and the writer
    // has to match that too.
    EXPECT_EQ(SplitLines(Write(*mol, 0))[0].substr(30), expected) << v;
    std::snprintf(expected, sizeof expected, "%8.3f%8.3f%8.3f%6.2f%7.3f", d, d, d, d, d);
    // With 0x8 the partial charge, with three decimals, stands in place of the B factor.
    EXPECT_EQ(SplitLines(Write(*mol, 0x8))[0].substr(30), expected) << v;
  }
}

TEST(PDBWriterTests, AtomsWithoutResidueData) {
  auto mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* c = mol->NewAtom(6u);
  c->SetName("MINE");
  QZAtomBase* cl = mol->NewAtom(17u);
  mol->NewAtom(0u);
  const float far[3] = {12345.6f, 0.0f, 0.0f};
  mol->SetCoords(c, far);
  mol->NewBond(c, cl, 1);
  mol->SetTitle("three atoms");
  const auto lines = SplitLines(Write(*mol, 0x2747 & 0x3FF));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "COMPND    three atoms");
  // Without residue data the name is taken from the element, so "MINE" does not appear, and
  // residue UNL with a blank chain is filled in. The wide coordinate is written in full here, nine
  // characters, not limited as for the residue atom in the first test.
  EXPECT_EQ(lines[1], "ATOM      1  C   UNL     1    12345.600   0.000   0.000  0.00  0.00           C");
  EXPECT_EQ(lines[2], "ATOM      2 CL   UNL     1       0.000   0.000   0.000  0.00  0.00          CL");
  EXPECT_EQ(lines[3], "ATOM      3  UNK UNL     1       0.000   0.000   0.000  0.00  0.00           X");
  EXPECT_EQ(lines[4], "CONECT    1    2");
  EXPECT_EQ(lines[5], "CONECT    2    1");
  // 0x4 lists the one bond from both ends, which makes two CONECT records. No TER is written after
  // these atoms, so that count is 0.
  EXPECT_EQ(lines[6], "MASTER        0    0    0    0    0    0    0    0    3    0    2    0");
  EXPECT_EQ(lines[7], "END");
}

TEST(PDBWriterTests, ConectLines) {
  // A carbon with six neighbours and a carbonyl: orders listed by repetition with 0x2.
  auto mol = std::make_unique<QZGraphMolecule>();
  // The atom at index i is written with serial number i + 1: the centre is atom 1, its neighbours
  // are 2 to 7, and the carbonyl joins 2 and 8.
  std::vector<QZAtomBase*> atoms;
  for (int i = 0; i < 8; ++i) atoms.push_back(mol->NewAtom(i == 7 ? 8u : 6u));
  for (int i = 1; i <= 6; ++i) mol->NewBond(atoms[0], atoms[i], 1);
  mol->NewBond(atoms[1], atoms[7], 2);
  auto lines = SplitLines(Write(*mol, 0x1 | 0x2));
  std::vector<std::string> conect;
  for (const std::string& l : lines)
    if (l.starts_with("CONECT")) conect.push_back(l);
  // A record holds four neighbours, so the six of atom 1 take two records. Without 0x4 a bond is
  // listed under one of its atoms only, here the lower-numbered one, and the double bond names
  // atom 8 twice.
  const std::vector<std::string> expected = {"CONECT    1    2    3    4    5", "CONECT    1    6    7",
                                             "CONECT    2    8    8"};
  EXPECT_EQ(conect, expected);
  // The CONECT count is of atoms that have such records, not of lines: atoms 1 and 2 fill three
  // lines but count as 2.
  EXPECT_EQ(lines[lines.size() - 2], "MASTER        0    0    0    0    0    0    0    0    8    0    2    0");
  // 0x2 alone lists only multiple bonds; 0x4 lists a bond on both atoms.
  conect.clear();
  for (const std::string& l : SplitLines(Write(*mol, 0x2 | 0x4)))
    if (l.starts_with("CONECT")) conect.push_back(l);
  EXPECT_EQ(conect, (std::vector<std::string>{"CONECT    2    8    8", "CONECT    8    2    2"}));
}

TEST(PDBWriterTests, ModelsAndTheClosingTer) {
  std::string text = "MODEL        1\n" + AtomLine({.serial = 1}) + "\nENDMDL\nMODEL        2\n" + AtomLine({.serial = 1}) +
                     "\nENDMDL\n";
  auto mol = ReadOne(text, 0);
  const auto lines = SplitLines(Write(*mol, 0x20));
  // The first 67 characters of an atom line reach to the blank after the B factor, where the
  // writer stops without 0x40. With 0x20 a bare TER closes the coordinates and no END follows.
  // MASTER counts that TER as well: one for each model plus the closing one makes 3.
  const std::vector<std::string> expected = {
      "MODEL        1", AtomLine({.serial = 1}).substr(0, 67), "TER       2      ALA A   1 ", "ENDMDL",
      "MODEL        2", AtomLine({.serial = 1}).substr(0, 67), "TER       2      ALA A   1 ", "ENDMDL", "TER",
      "MASTER        0    0    0    0    0    0    0    0    2    3    0    0"};
  EXPECT_EQ(lines, expected);
}

TEST(PDBWriterTests, LongResidueNamesAndChainsAreRenamed) {
  auto mol = ResidueMol({{"LIGAND", "A"}, {"LIGX", "AA"}, {"LIGAND", "AB"}, {"ALA", "A"}});
  QZSystem::QZErrorCapture capture;
  bool ok = false;
  Write(*mol, 0x200, &ok);
  EXPECT_TRUE(ok);
  // LIGAND is cut to LIG, and its second use gets the same short name. LIGX would also become LIG,
  // so it gets a numbered name. Chain A is in use, so AA becomes B and AB becomes C.
  EXPECT_EQ(ResidueNames(*mol), (std::vector<std::string>{"LIG/A", " 01/B", "LIG/C", "ALA/A"}));
  // " 01" taken by a residue of the molecule: the next numbered name.
  mol = ResidueMol({{"LIGAND", "A"}, {"LIGX", "A"}, {" 01", "A"}});
  Write(*mol, 0x200, &ok);
  EXPECT_EQ(ResidueNames(*mol), (std::vector<std::string>{"LIG/A", " 02/A", " 01/A"}));
  // Without 0x200: a warning, and nothing written.
  mol = ResidueMol({{"ALA", "A"}, {"LIGAND", "A"}});
  // The ALA atom comes first and could be written, yet the output is empty: the names are checked
  // before any record goes out.
  EXPECT_EQ(Write(*mol, 0x40, &ok), "");
  EXPECT_FALSE(ok);
  mol = ResidueMol({{"ALA", "AB"}});
  EXPECT_EQ(Write(*mol, 0x40, &ok), "");
  EXPECT_FALSE(ok);
  const std::vector<QZSystem::QZErrorMessage> messages = capture.Messages();
  // The capture has been open since the first Write, so two messages also mean that the renaming
  // above gave no warning.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "Could not write PDB file for molecule with residue name LIGAND");
  EXPECT_EQ(messages[1].text, "Could not write PDB file for molecule with chain ID AB");
}

TEST(PDBWriterTests, ChainRenamingRunsOut) {
  std::vector<std::pair<std::string, std::string>> many;
  // Makes 63 different three-character chain IDs, 100 to 162, one more than the 62 ASCII letters
  // and digits that could replace them.
  for (int i = 0; i < 63; ++i) many.emplace_back("ALA", std::to_string(100 + i));
  auto mol = ResidueMol(many);
  QZSystem::QZErrorCapture capture;
  bool ok = true;
  EXPECT_EQ(Write(*mol, 0x200, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(capture.Text(), "Could not write PDB file for molecule. Chain ID naming failure.");
}

TEST(PDBWriterTests, HeaderRecordsAndTitle) {
  auto mol = ResidueMol({{"ALA", "A"}});
  mol->SetTitle("T");
  QZAddPDBData(*mol, "REMARK", "   1 FIRST");
  QZAddPDBData(*mol, "MASTER", "    old");
  QZAddPDBData(*mol, "SEQRES", "   1");
  // Stored values follow the six-letter tag directly, so they bring their own leading blanks. The
  // stored MASTER is not copied; the writer makes its own from what it wrote, with one REMARK, one
  // atom, one TER and one SEQRES.
  auto lines = SplitLines(Write(*mol, 0));
  EXPECT_EQ(lines[0], "COMPND    T");
  EXPECT_EQ(lines[1], "REMARK   1 FIRST");
  EXPECT_EQ(lines[2], "SEQRES   1");
  EXPECT_EQ(lines[5], "MASTER        1    0    0    0    0    0    0    0    1    1    0    1");
  // A header record first: no title line.
  auto other = ResidueMol({{"ALA", "A"}});
  other->SetTitle("T");
  QZAddPDBData(*other, "HEADER", "    X");
  EXPECT_EQ(SplitLines(Write(*other, 0))[0], "HEADER    X");
  // An mmCIF header block that cannot be converted: a warning, and writing goes on.
  auto cif = ResidueMol({{"ALA", "A"}});
  QZSetCIFBlock(*cif, "data_1abc\nloop_\n_struct.title\n'X\n");  // not CIF: an open quote
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(Write(*cif, 0).empty());
  EXPECT_EQ(capture.Text(), "Failed to extract PDB HEADER from MMCIF data");
}

TEST(PDBWriterTests, LineBreaksInTextStayOnTheirLine) {
  // A title or header value with a line break must not start a record of its own (an injected
  // ATOM line would add an atom on reading back).
  auto mol = ResidueMol({{"ALA", "A"}});
  mol->SetTitle("T\nATOM      9  CA  GLY A   1       0.000   0.000   0.000  1.00  0.00           C");
  QZAddPDBData(*mol, "REMARK", "   1 A\r\nEND");
  const auto lines = SplitLines(Write(*mol, 0));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("COMPND    T ATOM      9")) << lines[0];
  // Each line break character turns into one blank, so "\r\n" leaves two between A and END.
  EXPECT_EQ(lines[1], "REMARK   1 A  END");
  auto back = ReadOne(Write(*mol, 0), kRead);
  EXPECT_EQ(back->NumAtoms(), mol->NumAtoms());
}

TEST(PDBWriterTests, AnisouAndResidueNumbersOutOfRange) {
  auto mol = ReadOne(AtomLine({.serial = 1}) + "\n" + AtomLine({.serial = 2}) + "\n", kRead);
  const auto atoms = AtomsOf(*mol);
  for (int i : {0, 1}) {
    QZResidue r = QZAtomGetResidue(*atoms[i]);
    // Residue numbers have four columns and wrap by 10000: 12345 is written as 2345, and -1000 as
    // -1000 + 10000 = 9000.
    r.SetResidueNumber(i == 0 ? 12345 : -1000);
    QZAtomSetResidue(*atoms[i], r);
  }
  QZSetANISOU(*atoms[0], 1, 2, 3, -4, -5, -6);
  const int shortArray[3] = {1, 2, 3};
  // An ANISOU record needs six values. This array has three, so the writer must check the length
  // before reading it; the atom is still written.
  atoms[1]->SetData<int>(QZSystem::QZTagAnisou, shortArray, 3);
  QZSystem::QZErrorCapture capture;
  const auto lines = SplitLines(Write(*mol, 0x40));
  EXPECT_EQ(lines[0].substr(22, 4), "2345");
  EXPECT_EQ(lines[1], "ANISOU    1  CA  ALA A2345        1      2      3     -4     -5     -6       C");
  EXPECT_EQ(lines[2].substr(0, 6), "ATOM  ");  // no ANISOU line for the short array
  EXPECT_EQ(lines[2].substr(22, 4), "9000");
  // The one message is for the short array; wrapping the residue numbers gives none.
  EXPECT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(lines[0].size(), 78u);
}

// A NUL alternate location, insertion code or chain (set through the residue API by other
// code) is written as a blank, never as a NUL byte: ATOM, ANISOU and TER lines read as
// those of the blank fields.
TEST(PDBWriterTests, NulResidueCharactersAreWrittenBlank) {
  auto blank = ResidueMol({{"ALA", "A"}});
  // The length is given explicitly because the literal "\0" alone would convert to an empty
  // string, not to a chain of one NUL character.
  auto nul = ResidueMol({{"ALA", std::string(1, '\0')}});
  QZResidue r = QZAtomGetResidue(*AtomsOf(*blank)[0]);
  r.SetChainID(" ");
  QZAtomSetResidue(*AtomsOf(*blank)[0], r);
  r = QZAtomGetResidue(*AtomsOf(*nul)[0]);
  r.SetAltLoc('\0');
  r.SetInsertCode('\0');
  QZAtomSetResidue(*AtomsOf(*nul)[0], r);
  QZSetANISOU(*AtomsOf(*blank)[0], 1, 2, 3, 4, 5, 6);
  QZSetANISOU(*AtomsOf(*nul)[0], 1, 2, 3, 4, 5, 6);
  const std::string written = Write(*nul, kWrite3D);
  EXPECT_EQ(written.find('\0'), std::string::npos);
  // The two molecules differ only in blank against NUL fields, so whole-text equality covers every
  // record type at once, the ANISOU and TER lines included.
  EXPECT_EQ(written, Write(*blank, kWrite3D));
  const auto lines = SplitLines(written);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 27), "ATOM      1  C1  ALA     1 ");
  EXPECT_EQ(lines[1].substr(0, 27), "ANISOU    1  C1  ALA     1 ");
  EXPECT_EQ(lines[2], "TER       2      ALA     1 ");
  auto back = ReadOne(written, kRead);
  ASSERT_EQ(back->NumAtoms(), 1u);
  const QZResidue& read = QZAtomGetResidue(*AtomsOf(*back)[0]);
  EXPECT_EQ(read.GetAltLoc(), ' ');
  EXPECT_EQ(read.GetInsertCode(), ' ');
  EXPECT_EQ(read.GetChainID(), " ");
}

TEST(PDBWriterTests, ReadWriteRead) {
  const std::string text =
      "HEADER    TEST\nCOMPND    MOL_ID: 1;\nCOMPND   2 MOLECULE: THING;\n" +
      AtomLine({.serial = 1, .name = " C1 ", .residue = "LIG", .hetero = true}) + "\n" +
      AtomLine({.serial = 2, .name = " O1 ", .residue = "LIG", .x = 1.2, .element = " O", .hetero = true}) + "\n" +
      "ANISOU    2  O1  LIG A   1      100    200    300     -1     -2     -3\n"
      "CONECT    1    2    2\nEND\n";
  auto first = ReadOne(text, kRead);
  const std::string written = Write(*first, kWrite3D | 0x2);
  auto second = ReadOne(written, kRead);
  ASSERT_EQ(second->NumAtoms(), 2u);
  // The title comes from the MOLECULE entry of the COMPND records, not from the first COMPND line.
  EXPECT_STREQ(second->GetTitle(), "THING");
  EXPECT_EQ(second->NumBonds(), 1u);
  const auto a = AtomsOf(*second);
  // The order survives because 0x2 repeats the neighbour in CONECT, and the reader takes the
  // repeated serial number as a double bond.
  EXPECT_EQ(second->GetBond(a[0], a[1])->GetOrder(), 2u);
  QZAnisouRecord u;
  EXPECT_TRUE(QZGetANISOU(u, *a[1]));
  EXPECT_EQ(u.u13, -2);
  // Writing what was read back must give the same bytes. The comparison is with the first output,
  // not with the input text, whose layout may differ from the writer's.
  EXPECT_EQ(Write(*second, kWrite3D | 0x2), written);
}

// Atom names go where the convention places them, so that the reader's name rule (the
// element columns left out here) gives each element back: a name of fewer than four
// characters starts in column 14 for a one-letter element and in column 13 for a
// two-letter one; four-character names and names that carry their place stay as they are.
TEST(PDBWriterTests, AtomNamesInTheirColumns) {
  const struct {
    unsigned element;
    const char* name;
    const char* residue;
    const char* columns;  // 13-16 as written
  } cases[] = {
      {6, "CA", "ALA", " CA "},   {20, "CA", "CA", "CA  "},   {6, "CB", "ALA", " CB "},
      {6, "CD", "LYS", " CD "},   {48, "CD", "CD", "CD  "},   {7, "NE", "ARG", " NE "},
      {10, "NE", "NE", "NE  "},   {8, "OG", "SER", " OG "},   {1, "HG", "SER", " HG "},
      {80, "HG", "HG", "HG  "},   {1, "HG", "LIG", " HG "},   {8, "OXT", "ALA", " OXT"},
      {1, "1HB", "ALA", " 1HB"},  {1, "HG21", "THR", "HG21"}, {6, "C10", "LIG", " C10"},
      {6, "C101", "LIG", "C101"}, {17, "CL1", "LIG", "CL1 "}, {17, "Cl1", "LIG", "Cl1 "},
      {26, "FE", "HEM", "FE  "},  {30, "ZN", "ZN", "ZN  "},   {7, "N", "ALA", " N  "},
      {1, "H", "ALA", " H  "},    {6, " CA ", "ALA", " CA "}, {20, "CA  ", "CA", "CA  "},
      {6, " C", "LIG", " C  "},
  };
  for (const auto& c : cases) {
    QZGraphMolecule mol;
    QZAtomBase* atom = mol.NewAtom(c.element);
    atom->SetName(c.name);
    QZResidue r;
    r.SetName(c.residue);
    r.SetChainID("A");
    r.SetResidueNumber(1);
    r.SetSerialNumber(1);
    QZAtomSetResidue(*atom, r);
    // Clearing 0x40 drops the element columns, so on reading back the element has to come from the
    // name's position and the residue: " CA " in ALA is carbon, "CA  " in CA is calcium.
    const std::string text = Write(mol, kWrite3D & ~0xC0u);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines[0].substr(12, 4), c.columns) << c.element << " " << c.name;
    auto back = ReadOne(text, kRead);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->NumAtoms(), 1u);
    // The written columns alone do not prove the placement right; this shows that the reader draws
    // the same element from them, including for the four-character names that fill column 13
    // whatever the element.
    EXPECT_EQ(AtomsOf(*back)[0]->GetAtomicNum(), c.element) << c.name << " in " << c.residue << "\n" << text;
  }
}

// A MOL2 record read with its substructures as residues.
bool ReadMOL2WithSubstructures(const std::string& text, QZMolBase& mol) {
  qzmolistream in;
  in.SetFormat(QZFormat::MOL2);
  // Format and flavor are set before the stream is opened, and the molecule is read only if
  // opening succeeds.
  in.SetFlavor(QZFormat::MOL2, QZIFlavor::MOL2::Substructures);
  return in.openstring(text) && in.ReadGraphMol(mol);
}

// A peptide read from MOL2 substructures, with the names those files give ("CA", "OG"),
// keeps its elements through PDB.
TEST(PDBWriterTests, PeptideFromMOL2KeepsItsElements) {
  const char* atoms[][3] = {
      {"N", "N.4", "ALA1"},  {"CA", "C.3", "ALA1"}, {"C", "C.2", "ALA1"},   {"O", "O.2", "ALA1"},
      {"CB", "C.3", "ALA1"}, {"N", "N.am", "SER2"}, {"CA", "C.3", "SER2"},  {"C", "C.2", "SER2"},
      {"O", "O.co2", "SER2"}, {"CB", "C.3", "SER2"}, {"OG", "O.3", "SER2"}, {"OXT", "O.co2", "SER2"},
      {"HG", "H", "SER2"},
  };
  const char* bonds[] = {"1 2 1", "2 3 1", "3 4 2", "2 5 1", "3 6 am", "6 7 1", "7 8 1",
                         "8 9 ar", "7 10 1", "10 11 1", "8 12 ar", "11 13 1"};
  std::string text = "@<TRIPOS>MOLECULE\npeptide\n13 12 2\nPROTEIN\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
  int serial = 0;
  for (const auto& a : atoms) {
    ++serial;
    // The fourth character of "ALA1" or "SER2" is the substructure number that the MOL2 atom line
    // wants in front of the name. Serial numbers double as x coordinates, which keeps the atoms
    // apart.
    text += std::to_string(serial) + " " + a[0] + " " + std::to_string(serial) + ".0 0.0 0.0 " + a[1] + " " +
            (a[2][3] == '1' ? "1 " : "2 ") + a[2] + " 0.0\n";
  }
  text += "@<TRIPOS>BOND\n";
  serial = 0;
  for (const char* b : bonds) text += std::to_string(++serial) + " " + b + "\n";
  // Through the dispatch, as a user converts: MOL2 with substructures in, PDB out.
  QZMol mol;
  ASSERT_TRUE(ReadMOL2WithSubstructures(text, *mol));
  // Residue, trimmed name and element of every atom, sorted (PDB order differs).
  auto describe = [](const QZMolBase& m) {
    std::vector<std::string> out;
    for (const QZAtomBase* atom : AtomsOf(m)) {
      std::string name = atom->GetName();
      std::erase(name, ' ');
      // The residue name is cut to three characters so that a MOL2 name that still has its number
      // compares equal to the three-column PDB name.
      out.push_back(QZAtomGetResidue(*atom).GetName().substr(0, 3) + " " + name + " " +
                    std::to_string(atom->GetAtomicNum()));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> elements = describe(*mol);
  ASSERT_EQ(elements.size(), 13u);
  EXPECT_EQ(elements[1], "ALA CA 6");
  EXPECT_EQ(elements[11], "SER OG 8");
  // The second pass leaves out the element columns, so the elements must come back from the atom
  // names alone.
  for (const std::uint32_t elementColumns : {0x40u, 0u}) {
    std::string pdb;
    ASSERT_TRUE(QZWriteMoleculeToString(pdb, QZFormat::PDB, 0x2604 | elementColumns, false, *mol));
    QZMol back;
    ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::PDB, kRead, false, pdb)) << pdb;
    EXPECT_EQ(describe(*back), elements) << pdb;
    EXPECT_NE(pdb.find(" OG  SER "), std::string::npos) << pdb;
  }
}

// MOL2 substructures give residues without serial numbers: the atoms are numbered, so
// that CONECT records name them, and lone pairs stay lone pairs (element 0, not
// phosphorus in HOH, whose atom names outweigh the element columns).
TEST(PDBWriterTests, MOL2AtomsWithoutSerialNumbersAreNumberedAndLonePairsReadBack) {
  const std::string text =
      "@<TRIPOS>MOLECULE\nwater\n5 4 1\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n"
      "1 O1 0.0 0.0 0.0 O.3 1 HOH1 0.0\n2 H1 0.9572 0.0 0.0 H 1 HOH1 0.0\n3 H2 -0.24 0.9266 0.0 H 1 HOH1 0.0\n"
      "4 LP1 -0.3 -0.3 0.5 LP 1 HOH1 0.0\n5 LP2 -0.3 -0.3 -0.5 LP 1 HOH1 0.0\n"
      "@<TRIPOS>BOND\n1 1 2 1\n2 1 3 1\n3 1 4 1\n4 1 5 1\n";
  QZMol mol;
  ASSERT_TRUE(ReadMOL2WithSubstructures(text, *mol));
  std::string pdb;
  ASSERT_TRUE(QZWriteMoleculeToString(pdb, QZFormat::PDB, 0x2645, false, *mol));
  std::vector<std::string> serials, conect;
  for (const std::string& line : SplitLines(pdb)) {
    if (line.rfind("ATOM", 0) == 0) serials.push_back(line.substr(6, 5));
    if (line.rfind("CONECT", 0) == 0) conect.push_back(line);
  }
  EXPECT_EQ(serials, (std::vector<std::string>{"    1", "    2", "    3", "    4", "    5"})) << pdb;
  ASSERT_FALSE(conect.empty()) << pdb;
  // The oxygen's four neighbours exactly fill one record, and they can be named only because each
  // atom got its own number.
  EXPECT_EQ(conect[0], "CONECT    1    2    3    4    5") << pdb;
  QZMol back;
  ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::PDB, kRead, false, pdb)) << pdb;
  std::vector<unsigned> elements;
  for (const QZAtomBase* atom : AtomsOf(*back)) elements.push_back(atom->GetAtomicNum());
  std::sort(elements.begin(), elements.end());
  EXPECT_EQ(elements, (std::vector<unsigned>{0, 0, 1, 1, 8})) << pdb;
  // Four bonds means the lone pairs are read back as bonded atoms, not just with the right
  // element.
  EXPECT_EQ(back->NumBonds(), 4u) << pdb;
}

// Atoms without residue data are numbered after the residue atoms' serial numbers, not
// again from 1 where they would share numbers with them.
TEST(PDBWriterTests, AtomsWithoutResidueDataFollowTheNumberedOnes) {
  auto mol = ResidueMol({{"ALA", "A"}, {"ALA", "A"}});
  QZAtomBase* extra = mol->NewAtom(8u);
  mol->NewBond(AtomsOf(*mol)[1], extra, 1);
  std::vector<std::string> serials;
  for (const std::string& line : SplitLines(Write(*mol, 0x1))) {
    if (line.rfind("ATOM", 0) == 0 || line.rfind("TER", 0) == 0 || line.rfind("CONECT", 0) == 0)
      serials.push_back(line.substr(0, 16));
  }
  // The TER uses up number 3, so the extra oxygen becomes 4, and the CONECT line must name it by
  // that number. Sixteen characters are enough to show the serial number and atom name, or the
  // whole CONECT line.
  EXPECT_EQ(serials, (std::vector<std::string>{"ATOM      1  C1 ", "ATOM      2  C1 ", "TER       3     ",
                                               "ATOM      4  O  ", "CONECT    2    4"}));
}

}  // namespace
}  // namespace QZChem
