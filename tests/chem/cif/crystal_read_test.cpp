/*
 * Checks the reading of a CIF crystal block into a molecule and the writing of it back. The
 * reading tests go stage by stage: text becomes a document, cell and symmetry are taken from it,
 * and then a whole block gives a molecule with bonds, title, charges and crystal data. Messages
 * are gathered by a capture that must exist before the call under test. The writing tests take a
 * molecule with crystal data, write it to a string stream, and compare lines or parse the numbers
 * again. The last test reads, writes, reads and writes, and expects the same text twice.
 */
#include "chem/cif/crystal_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chem/cif/crystal_data.h"
#include "chem/cif/crystal_geometry.h"
#include "chem/cif/crystal_records.h"
#include "chem/cif/crystal_sites.h"
#include "chem/cif/crystal_write.h"
#include "chem/cif/internal/crystal_document.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/atom.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// Cell vectors hold angles in radians, while CIF text has degrees, so 90 in the text becomes this
// value.
constexpr double kRight = std::numbers::pi / 2;

// One item per line, lengths before angles: tests replace a piece of a line, drop the first line
// or cut before the first angle, so a change in this layout changes what they build.
const std::string kCell =
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n";
const std::string kOperation = "_symmetry_equiv_pos_as_xyz 'x,y,z'\n";
// Methanol's heavy atoms and its hydroxyl hydrogen, the carbon across the x face.
const std::string kSites =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\nO1 O 0.05 0.5 0.5\nC1 C 0.95 0.5 0.5\nH1 H 0.10 0.58 0.5\n";

// Outcome of a block read, filled on failure too, so a test can check that nothing was put on the
// molecule.
struct Read {
  bool ok = false;
  std::string messages;
  std::string title;
  unsigned atoms = 0;
  unsigned bonds = 0;
};

Read ReadBlock(const std::string& name, const std::string& text, unsigned flavor = 0x41FF,
               qzmolistream* stream = nullptr) {
  // Without a stream from the caller this unopened one is used, and it has no file name to give a
  // title.
  qzmolistream own;
  QZGraphMol mol;
  QZErrorCapture capture;
  Read r;
  r.ok = QZReadCifCrystalBlock(stream != nullptr ? *stream : own, *mol, name, text, flavor);
  r.messages = capture.Text();
  r.title = mol->GetTitle();
  r.atoms = mol->NumAtoms();
  r.bonds = mol->NumBonds();
  return r;
}

std::vector<double> Cell(const std::string& items) {
  Cif::CrystalDocument document;
  // The parse must succeed, so a message in the caller's capture comes from the step that takes
  // the cell. That step leaves the vector empty when it refuses.
  EXPECT_TRUE(Cif::ParseCrystalDocument("data_t\n" + items, document));
  std::vector<double> cell;
  GetUnitCellFromCifDocument(document, cell);
  return cell;
}

TEST(CrystalReadTest, Cell) {
  struct Case {
    std::string from, to;  // replaced in the cell items
    std::string message;
  };
  // Unreadable values are reported as written, out-of-range ones as numbers with six decimals,
  // angles in degrees. The bracketed uncertainty is dropped before the check, so 0.0(1) becomes 0
  // and is refused as an angle.
  const std::vector<Case> cases{
      {"_cell_length_a 10", "_cell_length_a ?", "bad _cell_length_a string: ?"},
      {"_cell_length_c 10", "_cell_length_c inf", "bad _cell_length_c string: inf"},
      {"_cell_angle_beta 90", "_cell_angle_beta ?", "bad _cell_angle_beta string: ?"},
      {"_cell_angle_gamma 90", "_cell_angle_gamma 180.5", "unit cell angle gamma ( 180.500000 ) out of range"},
      {"_cell_angle_alpha 90", "_cell_angle_alpha -1", "unit cell angle alpha ( -1.000000 ) out of range"},
      {"_cell_length_b 10", "_cell_length_b -2", "unit cell sides a,b,c (10.000000 -2.000000 10.000000) are out of range"},
      {"_cell_length_a 10", "_cell_length_a 0", "unit cell sides a,b,c (0.000000 10.000000 10.000000) are out of range"},
      {"_cell_angle_beta 90", "_cell_angle_beta 0.0(1)", "unit cell angle beta ( 0.000000 ) out of range"},
      {"_cell_length_a 10\n", "", "Unit Cell Parameters missing from cif file!"},
  };
  for (const Case& c : cases) {
    std::string items = kCell;
    items.replace(items.find(c.from), c.from.size(), c.to);
    QZErrorCapture capture;
    EXPECT_TRUE(Cell(items).empty()) << c.to;
    EXPECT_EQ(capture.Text(), c.message) << c.to;
  }
  std::string items = kCell;
  // 17 is the length of the text being replaced, so the line break after it stays. The result
  // holds 10.123 without the (4).
  items.replace(items.find("_cell_length_a 10"), 17, "_cell_length_a 10.123(4)");
  EXPECT_EQ(Cell(items), (std::vector<double>{10.123, 10, 10, kRight, kRight, kRight}));
}

TEST(CrystalReadTest, Symmetry) {
  struct Case {
    const char* what;
    std::string items;
    bool ok;
    std::string system, hm, hall;
    std::uint32_t number;
    VecOfSymmopStrings operations;
  };
  // H-M names and Hall symbols keep their quotes; single quotes around operations are removed,
  // while double quotes stay. Where two tags compete, _symmetry_space_group_name_H-M wins over the
  // _alt name, _space_group_name_Hall over the older Hall tag, and _symmetry_equiv_pos_as_xyz over
  // the other operation column, although it comes later in the text. A number too large for 32
  // bits is held at 4294967295, and ' 7x' gives 0. Without operations the result is false.
  const std::vector<Case> cases{
      {"nothing", "", false, "?", "?", "?", 0, {}},
      {"both H-M tags, number 14",
       "_symmetry_space_group_name_H-M 'P 21/c'\n_space_group_name_H-M_alt 'P 1 21/c 1'\n"
       "_symmetry_Int_Tables_number 14\n_space_group_name_Hall '-P 2ybc'\n" + kOperation,
       true, "?", "'P 21/c'", "'-P 2ybc'", 14, {"x,y,z"}},
      {"both operation columns",
       "loop_\n_space_group_symop_operation_xyz\nx,y,z\n-x,-y,-z\nloop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n"
       "'-x, 1/2+y, 1/2-z'\n_space_group_IT_number ' 7x'\n_space_group_crystal_system monoclinic\n",
       true, "monoclinic", "?", "?", 0, {"x, y, z", "-x, 1/2+y, 1/2-z"}},
      {"the older Hall tag", "_symmetry_space_group_name_Hall '-P 2ybc'\n" + kOperation, true, "?", "?", "'-P 2ybc'", 0,
       {"x,y,z"}},
      {"both Hall tags", "_symmetry_space_group_name_Hall -P2ybc\n_space_group_name_Hall -P2yn\n" + kOperation, true, "?",
       "?", "-P2yn", 0, {"x,y,z"}},
      {"the second column alone", "loop_\n_space_group_symop_operation_xyz\nx,y,z\n\"-x,-y,-z\"\n"
                                  "_symmetry_Int_Tables_number 99999999999999999999\n",
       true, "?", "?", "?", 4294967295u, {"x,y,z", "\"-x,-y,-z\""}},
  };
  for (const Case& c : cases) {
    Cif::CrystalDocument document;
    ASSERT_TRUE(Cif::ParseCrystalDocument("data_t\n" + c.items, document)) << c.what;
    std::string system, hm, hall;
    // Starts at 1 so that an expected 0 proves the function wrote it.
    std::uint32_t number = 1;
    VecOfSymmopStrings operations;
    EXPECT_EQ(GetSymmetryFromCifDocument(document, system, hm, hall, number, operations), c.ok) << c.what;
    EXPECT_EQ(system, c.system) << c.what;
    EXPECT_EQ(hm, c.hm) << c.what;
    EXPECT_EQ(hall, c.hall) << c.what;
    EXPECT_EQ(number, c.number) << c.what;
    EXPECT_EQ(operations, c.operations) << c.what;
  }
}

TEST(CrystalReadTest, Blocks) {
  struct Case {
    const char* what;
    std::string name, text;
    bool ok;
    std::string title;
    unsigned atoms, bonds;
    std::string messages;
  };
  // O1 lies at x = 0.5 and C1 at 9.5, so C1 moved to -0.5 is 1.0 away from O1. H1 at (1.0, 5.8, 5)
  // is 0.94 from O1, and the block yields 3 atoms and 2 bonds.
  const std::string block = kCell + kOperation + kSites;
  // A block with no cell is a success with an empty molecule, while a bad cell is a failure.
  // Angles of 60, 60 and 170 cannot meet, since 170 exceeds 60 + 60. Angles of 90, 90 and 0.5 can,
  // but the volume factor is sin(0.5 degrees), about 0.0087, and the cell is refused with the same
  // message.
  const std::vector<Case> cases{
      {"a whole molecule across the face", "m", block, true, "m", 3, 2, ""},
      {"CSD_CIF_ removed", "CSD_CIF_ABCDEF", block, true, "ABCDEF", 3, 2, ""},
      {"CSD_CIF_ alone kept", "CSD_CIF_", block, true, "CSD_CIF_", 3, 2, ""},
      {"global without a file name", "global", block, true, "", 3, 2, ""},
      {"no cell", "m", kOperation + kSites, true, "", 0, 0, ""},
      {"no operation: read with the identity", "m", kCell + kSites, true, "m", 3, 2, ""},
      {"a zero length", "m", "_cell_length_a 0\n" + kCell.substr(kCell.find('\n') + 1) + kSites, false, "", 0, 0,
       "unit cell sides a,b,c (0.000000 10.000000 10.000000) are out of range"},
      {"angles that close no volume", "m",
       kCell.substr(0, kCell.find("_cell_angle")) + "_cell_angle_alpha 60\n_cell_angle_beta 60\n_cell_angle_gamma 170\n" +
           kSites,
       false, "", 0, 0, "unit cell angles ( 60.000000 60.000000 170.000000 ) give the cell no volume"},
      {"a cell too thin for its matrix", "m",
       kCell.substr(0, kCell.find("_cell_angle")) + "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 0.5\n" +
           kSites,
       false, "", 0, 0, "unit cell angles ( 90.000000 90.000000 0.500000 ) give the cell no volume"},
      {"a site twice, 0x20 off", "m", block + "O2 O 1.05 0.5 0.5\n", false, "", 0, 0,
       "atom site has a pbc image!\ntest site: O2 element: O; frac coords: (1.05, 0.5, 0.5) occupancy: 1\n"
       "image site: O1 element: O; frac coords: (0.05, 0.5, 0.5) occupancy: 1"},
      {"duplicate tag", "m", block + "_cell_length_a 11\n", false, "", 0, 0,
       "Failed to parse CIF file, file is potentially incomplete or corrupted: "},
      {"tag without value", "m", block + "_chemical_name_common\n", false, "", 0, 0,
       "Failed to parse CIF file, file is potentially incomplete or corrupted: "},
      {"not CIF", "m", "data_m\nloop_\n_a\n_b\n1\n", false, "", 0, 0,
       "Failed to parse CIF file, file is potentially incomplete or corrupted: "},
  };
  for (const Case& c : cases) {
    // The repeated site runs with bit 0x20 cleared, 0x41FF - 0x20 = 0x41DF. O2 at x = 1.05 is O1
    // at 0.05 moved by one cell, which makes it a periodic image. The choice is made by the case's
    // text, so the two strings must stay equal.
    const unsigned flavor = std::string(c.what) == "a site twice, 0x20 off" ? 0x41DF : 0x41FF;
    const Read r = ReadBlock(c.name, "data_" + c.name + "\n" + c.text, flavor);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    EXPECT_EQ(r.title, c.title) << c.what;
    EXPECT_EQ(r.atoms, c.atoms) << c.what;
    EXPECT_EQ(r.bonds, c.bonds) << c.what;
    // Messages are compared by their beginning, since parse errors go on with details. An empty
    // expectation would match anything that way, so the next check covers it.
    EXPECT_EQ(r.messages.substr(0, c.messages.size()), c.messages) << c.what << ": " << r.messages;
    if (c.messages.empty()) EXPECT_EQ(r.messages, "") << c.what;
  }
}

// The checks after the grammar, with the messages gemmi's document reading gives (block
// names, tags and save frames compared without the letter case of A-Z; tags in save frames
// unchecked; a missing value reported before any duplicate), and the items the document
// keeps of the blocks.
TEST(CrystalReadTest, DocumentChecks) {
  const std::string prefix = "Failed to parse CIF file, file is potentially incomplete or corrupted: ";
  const struct {
    const char* what;
    const char* text;
    const char* error;  // empty: parsed
  } cases[] = {
      {"a loop tag repeats an item", "data_t\n_a.b 1\nloop_\n_A.B\n1\n", "string:3 in data_t: duplicate tag _A.B"},
      {"the first duplicate in item order", "data_t\n_x 1\n_y 2\n_Y 3\n_x 4\n", "string:4 in data_t: duplicate tag _Y"},
      {"block names", "data_a\n_x 1\ndata_A\n_x 1\n", "string: duplicate block name: A"},
      {"empty block names", "data_\n_x 1\ndata_\n_y 2\n", "string: duplicate block name: #"},
      {"global blocks may repeat", "global_\n_x 1\nglobal_\n_y 1\ndata_a\n_x 1\n", ""},
      {"save frames", "data_a\nsave_f\n_x 1\nsave_\nsave_F\n_y 1\nsave_\n", "string:5 in data_a: duplicate save_F"},
      {"tags of a frame", "data_a\nsave_f\n_x 1\n_x 2\nsave_\n_x 3\n", ""},
      {"no value in a frame", "data_a\nsave_fr\n_x\nsave_\n_y 1\n", "string:3 in data_fr: _x has no value"},
      {"no value before a duplicate", "data_a\n_x 1\n_x 2\ndata_b\n_z\n", "string:5 in data_b: _z has no value"},
      {"loop rows", "data_a\nloop_\n_x\n_y\n1 2 3\n", "string:2:1: Wrong number of values in the loop"},
      {"loop rows in a frame", "data_a\nsave_f\nloop_\n_x\n_y\n1 2 3\nsave_\n",
       "string:3:1: Wrong number of values in the loop"},
  };
  for (const auto& c : cases) {
    QZErrorCapture capture;
    Cif::CrystalDocument document;
    EXPECT_EQ(Cif::ParseCrystalDocument(c.text, document), *c.error == '\0') << c.what;
    EXPECT_EQ(capture.Text(), *c.error == '\0' ? "" : prefix + c.error) << c.what;
  }

  // Items and kept columns of the blocks at the top level only, any letter case.
  Cif::CrystalDocument document;
  // _atom_site_label occurs inside a frame and outside it, and the lookup must return the outer
  // values alone. The second loop row ends in a text field, whose semicolons have to open their
  // lines.
  ASSERT_TRUE(Cif::ParseCrystalDocument(
      "data_a\n_Cell_Length_A 'ten'\nsave_f\n_cell_length_b 2\nloop_\n_atom_site_label\nX\nsave_\n"
      "loop_\n_ATOM_SITE_LABEL\n_atom_site_U_iso\nC1 0.1\nC2\n;text\n;\n",
      document));
  const Cif::CrystalDocumentBlock& block = document.front();
  ASSERT_NE(block.FindValue("_cell_length_a"), nullptr);
  EXPECT_EQ(*block.FindValue("_CELL_length_a"), "'ten'");
  EXPECT_EQ(block.FindValue("_cell_length_b"), nullptr);
  EXPECT_EQ(block.FindValues("_atom_site_label"), (std::vector<std::string_view>{"C1", "C2"}));
  // The U_iso column is in the text but not among those the document keeps, so the lookup gives an
  // empty list.
  EXPECT_TRUE(block.FindValues("_atom_site_u_iso").empty());
}

TEST(CrystalReadTest, TitleFromTheFileName) {
  const std::string name = testing::TempDir() + "crystal.form1.cif";
  std::ofstream(name) << "data_global\n";
  const std::string text = "data_global\n" + kCell + kOperation + kSites;
  qzmolistream stream;
  ASSERT_TRUE(stream.open(name.c_str()));
  const std::string& path = stream.GetName();
  const std::string expected = path.substr(0, path.find('.'));  // the path up to its first '.'
  EXPECT_EQ(ReadBlock("global", text, 0x41FF, &stream).title, expected);
  EXPECT_EQ(ReadBlock("I", text, 0x41FF, &stream).title, expected);
  EXPECT_EQ(ReadBlock("glob", text, 0x41FF, &stream).title, "glob");
  std::remove(name.c_str());
}

TEST(CrystalReadTest, CrystalDataAndChargesOnTheMolecule) {
  const std::string text = "data_x\n" + kCell +
                           "_symmetry_space_group_name_H-M 'P 1'\n_chemical_name_common 'salt'\n"
                           "_refine_ls_R_factor_gt 0.05\n" + kOperation +
                           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                           "_atom_site_fract_z\nNa1 Na+ 0.1 0.1 0.1\nCl1 Cl- 0.6 0.6 0.6\n";
  qzmolistream stream;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadCifCrystalBlock(stream, *mol, "x", text, 0x41FF));
  const std::vector<QZAtomBase*> atoms = QZSystem::QZDrainIter(mol->GetAtoms());
  ASSERT_EQ(atoms.size(), 2u);
  // A sign after the element symbol becomes a formal charge: Na+ gives 1 and Cl- gives -1.
  EXPECT_EQ(atoms[0]->GetFormalCharge(), 1);
  EXPECT_EQ(atoms[1]->GetFormalCharge(), -1);
  // Built from the molecule alone, which shows that the crystal data went onto it during the read.
  const QZCifFileEntry entry(*mol);
  ASSERT_TRUE(entry.IsValid());
  EXPECT_EQ(entry.GetTitle(), "x");
  EXPECT_EQ(entry.GetCrystalSystem(), "?");
  EXPECT_EQ(entry.GetSpaceGroupNameHM(), "'P 1'");
  EXPECT_EQ(entry.GetSymmetryOperations(), VecOfSymmopStrings{"x,y,z"});
  EXPECT_EQ(entry.GetExtraFields(),
            (ExtraCifFields{{"_chemical_name_common", "'salt'"}, {"_refine_ls_R_factor_gt", "0.05"}}));
}

// A block without operations and with the older Hall tag keeps the identity and the Hall
// symbol through a read and a write.
TEST(CrystalReadTest, NoOperationsAndTheOlderHallTag) {
  const std::string text = "data_x\n" + kCell + "_symmetry_space_group_name_Hall '-P 1'\n" + kSites;
  qzmolistream stream;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadCifCrystalBlock(stream, *mol, "x", text, 0x41FF));
  EXPECT_EQ(mol->NumAtoms(), 3u);
  const QZCifFileEntry entry(*mol);
  ASSERT_TRUE(entry.IsValid());
  EXPECT_EQ(entry.GetSymmetryOperations(), VecOfSymmopStrings{"x,y,z"});
  EXPECT_EQ(entry.GetSpaceGroupNameHall(), "'-P 1'");
  qzmolostream out;
  out.openstring();
  ASSERT_TRUE(QZWriteCifCrystalMolecule(out, *mol, 0));
  const std::string written = out.GetString();
  EXPECT_NE(written.find("\n_space_group_name_Hall   '-P 1'\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n1 'x,y,z'\n"), std::string::npos) << written;
}

// The molecule's crystal data set directly, with two carbons 1.5 angstrom apart.
QZGraphMol CrystalMolecule(const std::string& title, const std::string& hm, std::uint32_t number,
                           const std::vector<double>& cell, const VecOfSymmopStrings& operations) {
  QZGraphMol mol;
  mol->SetTitle(title);
  mol->SetDimension(3);
  const double xyz[2][3] = {{1, 2, 3}, {2.5, 2, 3}};
  for (const auto& p : xyz) {
    QZAtomBase* atom = mol->NewAtom(6u);
    atom->SetName(p[0] < 2 ? "C1" : "C2");
    mol->SetCoords(atom, p);
  }
  // The extra field is set on every molecule built here, so that HeaderCases can show it is not
  // written.
  EXPECT_TRUE(QZSetUnitCellInfoOnMol(*mol, title, "?", hm, "?", number, cell, operations,
                                     {{"_chemical_name_common", "x"}}));
  return mol;
}

std::string Write(QZMolBase& mol, bool expectOk = true) {
  qzmolostream out;
  out.openstring();
  EXPECT_EQ(QZWriteCifCrystalMolecule(out, mol, 0), expectOk);
  return out.GetString();
}

TEST(CrystalWriteTest, Block) {
  VecOfSymmopStrings twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("x,y,z+" + std::to_string(i));
  QZGraphMol mol = CrystalMolecule("a b", "P 1", 0, {10, 11, 12, kRight, 1.9, kRight}, twelve);
  const std::string text = Write(*mol);
  // The space in the title becomes an underscore, and number 0 writes no table number. Beta is 1.9
  // radians, so C1 at (1, 2, 3) has fractional z = 3 / (12 * sin 1.9) = 0.26418681. The c axis
  // leans towards negative x, so x = (1 + 1.0249) / 10 = 0.20249, and y = 2 / 11. C2 is 1.5
  // further along x and gains 1.5 / 10 = 0.15.
  EXPECT_EQ(text,
            "data_a_b\n\n"
            "_symmetry_cell_setting            ?\n"
            "_symmetry_space_group_name_H-M    'P 1'\n"
            "_space_group_name_Hall   ?\n"
            "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n"
            " 1 'x,y,z+1'\n 2 'x,y,z+2'\n 3 'x,y,z+3'\n 4 'x,y,z+4'\n 5 'x,y,z+5'\n 6 'x,y,z+6'\n"
            " 7 'x,y,z+7'\n 8 'x,y,z+8'\n 9 'x,y,z+9'\n10 'x,y,z+10'\n11 'x,y,z+11'\n12 'x,y,z+12'\n\n"
            "_cell_length_a                    10\n"
            "_cell_length_b                    11\n"
            "_cell_length_c                    12\n"
            "_cell_angle_alpha                 90\n"
            "_cell_angle_beta                  108.8619810748564\n"
            "_cell_angle_gamma                 90\n\n"
            "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
            "_atom_site_fract_z\n"
            "C1 C 0.20249061 0.18181818 0.26418681\n"
            "C2 C 0.35249061 0.18181818 0.26418681\n");
}

// The numbers of a written block: (cell values, then x, y, z per site).
std::vector<std::string> WrittenNumbers(const std::string& text) {
  std::vector<std::string> numbers;
  std::istringstream lines(text);
  std::string line;
  bool sites = false;
  while (std::getline(lines, line)) {
    // Splits at blanks, so labels must hold none: a quoted one with a space would put its second
    // half where the type symbol is expected.
    std::istringstream words(line);
    std::string tag, word;
    words >> tag;
    if (tag.rfind("_cell_", 0) == 0) {
      words >> word;
      numbers.push_back(word);
    } else if (tag == "_atom_site_fract_z") {
      // The z tag closes the header of the site loop, so the lines after it are site rows; another
      // column order would break this.
      sites = true;
    } else if (sites && !tag.empty()) {
      words >> word;  // the type symbol
      while (words >> word) numbers.push_back(word);
    }
  }
  return numbers;
}

// Numbers are the shortest texts that read back to what the molecule holds: no float
// noise, no digits lost to a fixed precision.
TEST(CrystalWriteTest, NumbersAreTheShortestThatReadBack) {
  const double degree = kCifRadiansPerDegree;
  // The first case has x = 0, and after the trip through Cartesian coordinates in an oblique cell
  // the writer must still print 0 and not a tiny remainder.
  const struct {
    const char* what;
    std::vector<double> cell;
    std::vector<double> fractional;  // x, y, z of the one carbon, made Cartesian through the cell
    std::vector<std::string> numbers;
  } cases[] = {
      {"a site at zero in an oblique cell", {8.7038, 12.204, 4.9747, 93.021 * degree, 90.616 * degree, 90.319 * degree},
       {0, 0.5, 0.5}, {"8.7038", "12.204", "4.9747", "93.021", "90.616", "90.319", "0", "0.5", "0.5"}},
      {"digits beyond six", {10.1234567, 10, 10, kRight, 96.12345678 * degree, kRight}, {0.1234, 0.25, -0.05},
       {"10.1234567", "10", "10", "90", "96.12345678", "90", "0.1234", "0.25", "-0.05"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QZGraphMol mol;
    mol->SetTitle("n");
    ASSERT_TRUE(QZSetUnitCellInfoOnMol(*mol, "n", "?", "?", "?", 1, c.cell, {"x,y,z"}, {}));
    std::vector<double> matrix;
    ASSERT_TRUE(QZCifFileEntry(*mol).GetFractionalToCartesianMatrix(matrix));
    const std::vector<double> xyz = FractionalToCartesian(matrix, c.fractional[0], c.fractional[1], c.fractional[2]);
    QZAtomBase* atom = mol->NewAtom(6u);
    atom->SetName("C1");
    mol->SetCoords(atom, xyz.data());
    EXPECT_EQ(WrittenNumbers(Write(*mol)), c.numbers);
  }

  // Random cells and coordinates: each text reads back to the value held.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> length(0.5, 60.0), angle(60.0, 120.0), position(-30.0, 30.0),
      power(-6.0, 12.0);
  for (int i = 0; i < 200; ++i) {
    // Even rounds take the first length as a power of ten from 1e-6 to 1e12, odd rounds from 0.5
    // to 60. A braced list is evaluated left to right, so the draws come in a fixed order.
    const std::vector<double> cell{i % 2 == 0 ? length(random) : std::pow(10.0, power(random)), length(random),
                                   length(random), angle(random) * degree, angle(random) * degree,
                                   angle(random) * degree};
    QZGraphMol mol;
    if (!QZSetUnitCellInfoOnMol(*mol, "r", "?", "?", "?", 1, cell, {"x,y,z"}, {}) ||
        !QZCifFileEntry(*mol).IsValid())
      continue;
    QZAtomBase* atom = mol->NewAtom(6u);
    const double xyz[3] = {position(random), position(random), position(random)};
    mol->SetCoords(atom, xyz);
    // Read back as float, because the text has to reproduce what the molecule holds and not the
    // double that was drawn.
    float held[3];
    mol->GetCoords(atom, held);
    const std::vector<std::string> numbers = WrittenNumbers(Write(*mol));
    ASSERT_EQ(numbers.size(), 9u);
    double read[9];
    for (std::size_t k = 0; k < 9; ++k) ASSERT_TRUE(ParseCifNumber(numbers[k], read[k])) << numbers[k];
    // Lengths and angles must match exactly, without a tolerance. Angles are read in degrees and
    // multiplied back into radians, so a text with a digit too few would show here.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(read[k], cell[k]) << numbers[k];
    for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(read[k] * kCifRadiansPerDegree, cell[k]) << numbers[k];
    std::vector<double> matrix;
    ASSERT_TRUE(QZCifFileEntry(*mol).GetFractionalToCartesianMatrix(matrix));
    const std::vector<double> back = FractionalToCartesian(matrix, read[6], read[7], read[8]);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(static_cast<float>(back[k]), held[k]) << numbers[6 + k];
  }
}

TEST(CrystalWriteTest, HeaderCases) {
  struct Case {
    const char* what;
    std::string hm;
    std::uint32_t number;
    std::size_t operations;
    std::string expected;  // lines the text must hold
    std::string absent;    // text it must not hold
  };
  // Nine operations need no padding, so a blank before id 1 must be absent. Of the table numbers,
  // 2 and 230 are written, while 0 and 231 are left out. A lone ? stays bare, an empty name
  // becomes '', and a name that holds a quote is written without added ones.
  const std::vector<Case> cases{
      {"nine operations", "P -1", 2, 9,
       "_symmetry_Int_Tables_number       2\nloop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n"
       "1 'x,y,z'\n2 'x,y,z'\n",
       " 1 '"},
      {"H-M bare ?", "?", 0, 1, "_symmetry_space_group_name_H-M    ?\n", "_symmetry_Int_Tables_number"},
      {"H-M with a quote", "P 'a'", 231, 1, "_symmetry_space_group_name_H-M    P 'a'\n", "_symmetry_Int_Tables_number"},
      {"empty H-M", "", 230, 1, "_symmetry_space_group_name_H-M    ''\n_space_group_name_Hall   ?\n"
                                "_symmetry_Int_Tables_number       230\n", "Extra"},
  };
  for (const Case& c : cases) {
    QZGraphMol mol =
        CrystalMolecule("t", c.hm, c.number, {10, 10, 10, kRight, kRight, kRight}, VecOfSymmopStrings(c.operations, "x,y,z"));
    const std::string text = Write(*mol);
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
    EXPECT_EQ(text.find(c.absent), std::string::npos) << c.what << "\n" << text;
    EXPECT_EQ(text.find("_chemical_name_common"), std::string::npos) << c.what;
  }
}

TEST(CrystalWriteTest, Refusals) {
  // A titled molecule without crystal data: the writer returns false, leaves the stream empty and
  // puts the title in its message.
  QZGraphMol plain;
  plain->SetTitle("benzene");
  plain->NewAtom(6u);
  {
    QZErrorCapture capture;
    EXPECT_EQ(Write(*plain, false), "");
    const qzmolostream out;
    EXPECT_EQ(capture.Text(), "Unable to write benzene to a " + std::string(QZGetFormatString(out.GetFormat())));
  }
  // A cell that the record accepts but that is too thin to invert: no atom sites.
  QZGraphMol thin = CrystalMolecule("", "?", 1, {10, 10, 10, 0.005, 0.005, 0.005}, {"x,y,z"});
  QZErrorCapture capture;
  // 0.005 radians is about 0.29 degrees. Leaving out the sites is not an error here: header and
  // cell are written, the empty title falls back to molecule, and no message follows.
  const std::string text = Write(*thin);
  EXPECT_EQ(text.substr(0, 15), "data_molecule\n\n");
  EXPECT_EQ(text.find("_atom_site"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  EXPECT_EQ(capture.Text(), "");
}

TEST(CrystalWriteTest, UnnamedAtomsAndUnknownElements) {
  QZGraphMol mol = CrystalMolecule("t", "?", 1, {10, 10, 10, kRight, kRight, kRight}, {"x,y,z"});
  QZAtomBase* unnamed = mol->NewAtom(8u);
  const double p[3] = {5, 5, 5};
  mol->SetCoords(unnamed, p);
  QZAtomBase* dummy = mol->NewAtom(0u);
  dummy->SetName("D 1");
  mol->SetCoords(dummy, p);
  const std::string text = Write(*mol);
  // The third atom has no name, so its label is made of its symbol and position, O3. Atomic number
  // 0 gives ? as the type, and a label with a space is quoted. Both atoms sit at 5 / 10 = 0.5.
  EXPECT_NE(text.find("\nO3 O 0.5 0.5 0.5\n'D 1' ? 0.5 0.5 0.5\n"), std::string::npos) << text;
}

TEST(CrystalWriteTest, RoundTrip) {
  const std::string text = "data_m\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\n" + kOperation + kSites;
  qzmolistream stream;
  QZGraphMol first;
  ASSERT_TRUE(QZReadCifCrystalBlock(stream, *first, "m", text, 0x41FF));
  const std::string written = Write(*first);
  QZGraphMol second;
  ASSERT_TRUE(QZReadCifCrystalBlock(stream, *second, "m", written, 0x41FF)) << written;
  // In the written text C1 already lies next to O1, so the second read has nothing left to move
  // and the text must come out the same.
  EXPECT_EQ(Write(*second), written);
  const QZCifFileEntry a(*first), b(*second);
  EXPECT_EQ(a.GetCell(), b.GetCell());
  EXPECT_EQ(a.GetSpaceGroupNameHM(), b.GetSpaceGroupNameHM());
  EXPECT_EQ(a.GetSymmetryOperations(), b.GetSymmetryOperations());
  VecOfCifFileAtomSites sa, sb;
  ASSERT_TRUE(a.GetCifFileAtomSitesFromMol(sa, *first));
  ASSERT_TRUE(b.GetCifFileAtomSitesFromMol(sb, *second));
  ASSERT_EQ(sa.size(), sb.size());
  for (std::size_t i = 0; i < sa.size(); ++i) {
    EXPECT_EQ(sa[i].label, sb[i].label);
    for (std::size_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(sa[i].fracCoords[axis], sb[i].fracCoords[axis], 1e-6);
  }
  // The carbon was joined across the x face: written at its translated position.
  EXPECT_NE(written.find("\nC1 C -0.05 0.5 0.5\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace QZChem
