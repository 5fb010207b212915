#include "chem/formats/macromodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chem/formats/format_test_util.h"
#include "chem/io/format.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Lines;

// Columns 1-88 of an atom line: type, six bond fields (partner, order character), x, y, z.
std::string AtomLine(int type, const std::vector<std::pair<int, char>>& bonds = {}, double x = 0, double y = 0,
                     double z = 0) {
  char text[64];
  std::snprintf(text, sizeof text, " %3d", type);
  std::string line = text;
  for (std::size_t j = 0; j < 6; ++j) {
    const auto [partner, order] = j < bonds.size() ? bonds[j] : std::pair<int, char>{0, '0'};
    std::snprintf(text, sizeof text, " %5d %c", partner, order);
    line += text;
  }
  std::snprintf(text, sizeof text, " %11.6f %11.6f %11.6f", x, y, z);
  return line + text;
}

// Columns 89-128: residue number, code letter, chain, charge twice, residue and atom name.
std::string Tail(int residueNumber, char chain, double charge, const char* residue, const char* name) {
  char text[96];
  std::snprintf(text, sizeof text, " %5dX%c   0%9.5f%9.5f %-4s %-4s", residueNumber, chain, charge, charge, residue,
                name);
  return text;
}

struct Read {
  bool ok = false;
  QZGraphMol mol;
  std::string messages;  // one line each
  std::vector<QZSystem::QZErrorMessage> raw;
};

Read ReadText(const std::string& text) {
  QZPlatform::qzisstream in;
  in.open(text);
  Read r;
  QZSystem::QZErrorCapture capture;
  r.ok = QZReadMacroModel(in, *r.mol);
  r.messages = capture.Text();
  r.raw = capture.Messages();
  return r;
}

std::string Write(const QZMolBase& mol) {
  QZPlatform::qzosstream out;
  QZWriteMacroModel(out, mol);
  return out.str();
}

std::vector<float> Coords(const QZMolBase& mol, const QZAtomBase* atom) {
  float xyz[3];
  mol.GetCoords(atom, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

TEST(MacroModelFixedInt, DigitsAnywhereAndAMinusAnywhere) {
  const struct {
    const char* text;
    std::size_t width;
    int value;
  } cases[] = {
      {" 1-2", 4, -12}, {"   42", 5, 42},  {"12345", 3, 123}, {"", 5, 0},          {"  ab ", 5, 0},
      {"-", 1, 0},      {"4 2", 3, 42},    {"7-", 1, 7},      {"x9y8", 4, 98},     {"99999999999999", 14, INT_MAX},
      {"-99999999999999", 15, -INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(QZParseFixedInt(c.text, c.width), c.value) << '"' << c.text << '"';
}

TEST(MacroModelRead, HeaderLine) {
  const std::string atom = AtomLine(3) + "\n";
  for (const char* header : {"", "    1", "  1 "}) {
    const Read r = ReadText(std::string(header) + "\n" + atom);
    EXPECT_FALSE(r.ok) << '"' << header << '"';
    EXPECT_EQ(r.mol->GetDimension(), 3u);
  }
  EXPECT_FALSE(ReadText("").ok);

  const struct {
    std::string header;
    const char* title;
  } titled[] = {
      {"     1", ""},
      {"     1  ", ""},
      {"     1  \t caffeine  \t", "caffeine"},
      {"     1 Xcaffeine", "caffeine"},  // the title starts in column 9
      {"     1  " + std::string(72, 'a') + "bbbb", nullptr},
  };
  for (const auto& c : titled) {
    const Read r = ReadText(c.header + "\n" + atom);
    ASSERT_TRUE(r.ok) << c.header;
    EXPECT_EQ(r.mol->NumAtoms(), 1u);
    EXPECT_EQ(std::string(r.mol->GetTitle()), c.title != nullptr ? c.title : std::string(72, 'a')) << c.header;
  }
}

// With count 0 the atom lines run up to a line shorter than 4 characters, which is
// consumed: the next record starts after it. A count larger than the lines there fails,
// keeping the atoms read without bonds.
TEST(MacroModelRead, AtomLinesFollowTheCount) {
  QZPlatform::qzisstream in;
  in.open("     0  first\n" + AtomLine(3, {{2, '1'}}) + "\n" + AtomLine(3, {{1, '1'}}) + "\n" +
          "abc\n     1  second\n" + AtomLine(41) + "\n     0  third\n" + AtomLine(41));
  QZGraphMol first, second, third;
  ASSERT_TRUE(QZReadMacroModel(in, *first));
  EXPECT_EQ(first->NumAtoms(), 2u);
  EXPECT_EQ(first->NumBonds(), 1u);
  ASSERT_TRUE(QZReadMacroModel(in, *second));
  EXPECT_STREQ(second->GetTitle(), "second");
  EXPECT_EQ(second->NumAtoms(), 1u);
  ASSERT_TRUE(QZReadMacroModel(in, *third));  // count 0 up to the end of input
  EXPECT_EQ(third->NumAtoms(), 1u);

  for (const std::string& rest : {std::string(), std::string("   \n") + AtomLine(3)}) {
    const Read r = ReadText("     2  short\n" + AtomLine(3, {{2, '1'}}) + "\n" + rest);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mol->NumAtoms(), 1u);
    EXPECT_EQ(r.mol->NumBonds(), 0u);
  }
  // A negative count counts as no limit: every atom line is read, and the record fails.
  EXPECT_FALSE(ReadText("    -1  negative\n" + AtomLine(3) + "\n").ok);
}

TEST(MacroModelRead, TypesGiveElementHydrogensAndCharge) {
  const struct {
    int type;
    unsigned element;
    unsigned hydrogens;
    int charge;
  } cases[] = {
      {1, 6, 0, 0},   {6, 6, 3, 0},    {10, 6, 0, -1},  {11, 6, 0, 1},   {19, 8, 2, 0},  {21, 8, 0, 1},
      {35, 7, 3, 1},  {36, 7, 1, 1},   {39, 7, 0, -1},  {48, 1, 0, 0},   {50, 16, 1, 0}, {100, 16, 0, 1},
      {101, 16, 0, 0}, {102, 17, 0, -1}, {55, 5, 0, 0}, {60, 14, 0, 0},  {69, 55, 0, 1}, {72, 12, 0, 2},
      {73, 25, 0, 2}, {78, 25, 0, 7},  {80, 26, 0, 3},  {85, 29, 0, 1},  {87, 30, 0, 2}, {88, 42, 0, 3},
      {91, 42, 0, 6},
  };
  for (const auto& c : cases) {
    const Read r = ReadText("     1\n" + AtomLine(c.type) + "\n");
    ASSERT_TRUE(r.ok) << c.type;
    const QZAtomBase* atom = Atoms(*r.mol)[0];
    EXPECT_EQ(atom->GetAtomicNum(), c.element) << c.type;
    EXPECT_EQ(atom->GetImplicitHCount(), c.hydrogens) << c.type;
    EXPECT_EQ(atom->GetFormalCharge(), c.charge) << c.type;
    EXPECT_EQ(atom->GetIntType(), c.type);
    EXPECT_EQ(r.messages, "") << c.type;
  }
  for (const int type : {99, 13, 52, 64, 0, 103, -5}) {
    const Read r = ReadText("     1\n" + AtomLine(type) + "\n");
    ASSERT_TRUE(r.ok) << type;
    EXPECT_EQ(Atoms(*r.mol)[0]->GetAtomicNum(), 0u);
    EXPECT_EQ(Atoms(*r.mol)[0]->GetIntType(), type);
    ASSERT_EQ(r.raw.size(), 1u) << type;
    EXPECT_EQ(r.raw[0].text, "unknown macromodel atomtype #" + std::to_string(type) + "\n");
    EXPECT_EQ(r.raw[0].level, static_cast<std::uint32_t>(QZSystem::QZErrorLevel::Warning));
  }
  // Columns 2-4 hold the type; column 1 is not read.
  EXPECT_EQ(Atoms(*ReadText("     1\n9" + AtomLine(3).substr(1) + "\n").mol)[0]->GetIntType(), 3);
}

// What a line holds depends on its length: coordinates field by field, then charge,
// residue and atom name only on lines that reach column 88.
TEST(MacroModelRead, LineLengths) {
  const std::string full = AtomLine(3, {}, 1.5, -2.25, 3.125) + Tail(7, 'B', -0.25, "GLY", " CA ");
  ASSERT_EQ(full.size(), 128u);
  const struct {
    std::size_t length;
    std::vector<float> xyz;
    double charge;
    bool residue;
    const char* name;
  } cases[] = {
      {63, {0, 0, 0}, 0, false, ""},        {64, {1.5f, 0, 0}, 0, false, ""},
      {76, {1.5f, -2.25f, 0}, 0, false, ""}, {87, {1.5f, -2.25f, 0}, 0, false, ""},
      {88, {1.5f, -2.25f, 3.125f}, 0, false, ""}, {109, {1.5f, -2.25f, 3.125f}, -0.25, false, ""},
      {123, {1.5f, -2.25f, 3.125f}, -0.25, true, ""}, {128, {1.5f, -2.25f, 3.125f}, -0.25, true, " CA "},
  };
  for (const auto& c : cases) {
    const Read r = ReadText("     1\n" + full.substr(0, c.length) + "\n");
    ASSERT_TRUE(r.ok) << c.length;
    const QZAtomBase* atom = Atoms(*r.mol)[0];
    EXPECT_EQ(Coords(*r.mol, atom), c.xyz) << c.length;
    EXPECT_DOUBLE_EQ(atom->GetPartialCharge(), c.charge) << c.length;
    EXPECT_EQ(QZHasResidue(*atom), c.residue) << c.length;
    EXPECT_STREQ(atom->GetName(), c.name) << c.length;
  }
  // Characters past column 132 do not count; unreadable numbers read as 0.
  std::string odd = full + "    " + "9999";
  odd.replace(54, 10, "      abc ");
  const Read r = ReadText("     1\n" + odd + "\n");
  ASSERT_TRUE(r.ok);
  const QZAtomBase* atom = Atoms(*r.mol)[0];
  EXPECT_EQ(Coords(*r.mol, atom), (std::vector<float>{0, -2.25f, 3.125f}));
  EXPECT_STREQ(atom->GetName(), " CA ");
  const QZResidue& residue = QZAtomGetResidue(*atom);
  EXPECT_EQ(residue.GetName(), "GLY");
  EXPECT_EQ(residue.GetChainID(), "B");
  EXPECT_EQ(residue.GetResidueNumber(), 7);
  EXPECT_FALSE(residue.IsHetero());
}

// The bonds of a three-atom record, listed in the given fields of each line.
struct BondCase {
  const char* what;
  std::vector<std::pair<int, char>> fields[3];
  std::vector<std::string> bonds;  // "a-b:order", atom numbers from 1
  bool warned;
};

TEST(MacroModelRead, BondsComeFromTheLowerNumberedAtom) {
  const BondCase cases[] = {
      {"both lines", {{{2, '2'}}, {{1, '2'}, {3, '1'}}, {{2, '1'}}}, {"1-2:2", "2-3:1"}, false},
      {"higher line only", {{}, {{1, '1'}}, {}}, {}, false},
      {"lower line only", {{{3, '3'}}, {}, {}}, {"1-3:3"}, false},
      {"order 0", {{{2, '0'}}, {}, {}}, {}, false},
      {"partner listed twice", {{{2, '2'}, {2, '1'}}, {}, {}}, {"1-2:2"}, false},
      {"partner beyond the atoms", {{{4, '1'}, {2, '1'}}, {}, {}}, {"1-2:1"}, false},
      {"blank order", {{{2, ' '}, {3, '1'}}, {}, {}}, {"1-3:1"}, true},
      {"letter order", {{{2, 'a'}}, {}, {}}, {}, true},
      {"order 9", {{{2, '9'}}, {}, {}}, {"1-2:9"}, false},
      {"sixth field", {{{0, '0'}, {0, '0'}, {0, '0'}, {0, '0'}, {0, '0'}, {3, '1'}}, {}, {}}, {"1-3:1"}, false},
  };
  for (const BondCase& c : cases) {
    std::string text = "     3\n";
    for (const auto& fields : c.fields) text += AtomLine(3, fields) + "\n";
    const Read r = ReadText(text);
    ASSERT_TRUE(r.ok) << c.what;
    std::vector<std::string> bonds;
    std::unique_ptr<QZBondIter> it(r.mol->GetBonds());
    for (; it->IsValid(); it->Next()) {
      const QZBondBase* bond = it->Target();
      bonds.push_back(std::to_string(bond->GetBeginAtom()->GetIdx() + 1) + "-" +
                      std::to_string(bond->GetEndAtom()->GetIdx() + 1) + ":" + std::to_string(bond->GetOrder()));
    }
    EXPECT_EQ(bonds, c.bonds) << c.what;
    EXPECT_EQ(!r.messages.empty(), c.warned) << c.what << ": " << r.messages;
  }
  // A bond field is read only when the line reaches its order column.
  const Read cut = ReadText("     2\n" + AtomLine(3, {{2, '1'}}).substr(0, 11) + "\n" + AtomLine(3) + "\n");
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.mol->NumBonds(), 0u);
}

TEST(MacroModelRead, ResidueNames) {
  const struct {
    const char* field;
    const char* name;  // null: no residue
    bool hetero;
  } cases[] = {
      {"  A ", "  A", false}, {"  I ", "  I", true},   {"  U ", "  U", false}, {"ALA ", "ALA", false},
      {"HID ", "HID", false}, {"HOH ", "HOH", true},   {"LIG1", "LIG1", true}, {"    ", nullptr, false},
      {"   X", nullptr, false},
  };
  for (const auto& c : cases) {
    const Read r = ReadText("     1\n" + AtomLine(3) + Tail(1, 'A', 0, c.field, "") + "\n");
    ASSERT_TRUE(r.ok);
    const QZAtomBase* atom = Atoms(*r.mol)[0];
    ASSERT_EQ(QZHasResidue(*atom), c.name != nullptr) << c.field;
    if (c.name == nullptr) continue;
    EXPECT_EQ(QZAtomGetResidue(*atom).GetName(), c.name);
    EXPECT_EQ(QZAtomGetResidue(*atom).IsHetero(), c.hetero) << c.field;
  }
}

// Atoms with a residue are numbered in PDB order (residue, then heavy atoms first), the
// atoms themselves stay where they are; atoms without a residue are not numbered.
TEST(MacroModelRead, SerialNumbersFollowResidueOrder) {
  const std::string text = "     4\n" + AtomLine(41) + Tail(2, 'A', 0, "GLY", " HA2") + "\n" + AtomLine(3) +
                           Tail(2, 'A', 0, "GLY", " CA ") + "\n" + AtomLine(3) + "\n" + AtomLine(3) +
                           Tail(1, 'A', 0, "ALA", " CA ") + "\n";
  const Read r = ReadText(text);
  ASSERT_TRUE(r.ok);
  const std::vector<QZAtomBase*> atoms = Atoms(*r.mol);
  EXPECT_EQ(atoms[0]->GetAtomicNum(), 1u);
  EXPECT_EQ(QZAtomGetResidue(*atoms[0]).GetSerialNumber(), 3);
  EXPECT_EQ(QZAtomGetResidue(*atoms[1]).GetSerialNumber(), 2);
  EXPECT_FALSE(QZHasResidue(*atoms[2]));
  EXPECT_EQ(QZAtomGetResidue(*atoms[3]).GetSerialNumber(), 1);
}

// A molecule built here: atoms with elements, types, coordinates and charges.
QZGraphMol Built(const std::vector<unsigned>& elements) {
  QZGraphMol mol;
  for (unsigned element : elements) mol->NewAtom(element);
  return mol;
}

TEST(MacroModelWrite, Coordinates) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {12345.0f, " 9999.999999"}, {-1234.5f, " -999.999999"}, {1234.5f, " 1234.500000"},
      {-999.5f, " -999.500000"},  {0.0f, "    0.000000"},     {-0.25f, "   -0.250000"},
  };
  for (const auto& c : cases) {
    QZGraphMol mol = Built({6});
    const float xyz[3] = {c.value, 1.0f, c.value};
    mol->SetCoords(Atoms(*mol)[0], xyz);
    const std::vector<std::string> lines = Lines(Write(*mol));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(52, 12), c.text) << c.value;
    EXPECT_EQ(lines[1].substr(76, 12), c.text) << c.value;
    EXPECT_EQ(lines[1].size(), 128u);
  }
}

// Without a residue an atom is written as residue 1 "MOL", chain A, named after its
// element; the header cuts the title at 70 characters.
TEST(MacroModelWrite, LinesWithoutResidues) {
  QZGraphMol mol = Built({6, 17, 0, 8});
  mol->SetTitle(std::string(70, 't') + "cut");
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  mol->NewBond(atoms[0], atoms[1], 1);
  mol->NewBond(atoms[0], atoms[3], 2);
  atoms[0]->SetIntType(3);
  atoms[0]->SetPartialCharge(-0.123456);
  atoms[3]->SetIntType(15);
  const std::vector<std::string> lines = Lines(Write(*mol));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "     4  " + std::string(70, 't'));
  EXPECT_EQ(lines[1],
            "   3     2 1     4 2     0 0     0 0     0 0     0 0    0.000000    0.000000    0.000000"
            "     1XA   0 -0.12346 -0.12346 MOL   C  ");
  EXPECT_EQ(lines[2].substr(0, 12), "   0     1 1");
  EXPECT_EQ(lines[2].substr(118), " MOL  CL  ");
  EXPECT_EQ(lines[3].substr(118), " MOL   UNK");
  EXPECT_EQ(lines[4].substr(0, 12), "  15     1 2");
}

// Residue data: number, code letter, first character of the chain, name and atom name cut
// to four characters; the charge twice.
TEST(MacroModelWrite, ResidueFields) {
  const struct {
    const char* residue;
    const char* chain;
    char code;
  } cases[] = {
      {"ALA", "A", 'A'}, {"VAL", "B", 'V'}, {"ASX", "AB", 'B'}, {"CYX", "", 'C'}, {"HIP", "C", 'H'},
      {"  A", "D", 'a'}, {"  U", "D", 'd'}, {"  T", "D", 'p'},  {"YG ", "D", 'o'},  {"ACE", "E", '8'},
      {"HYL", "E", 'U'}, {"TAU", "E", '3'}, {"HOH", "W", '0'},  {"UNK", "E", 'X'}, {"LIGAND", "L", 'X'},
  };
  for (const auto& c : cases) {
    QZGraphMol mol = Built({6});
    QZAtomBase* atom = Atoms(*mol)[0];
    atom->SetName(" CA  extra");
    atom->SetPartialCharge(1.5);
    QZResidue residue;
    residue.SetName(c.residue);
    residue.SetChainID(c.chain);
    residue.SetResidueNumber(-42);
    QZAtomSetResidue(*atom, residue);
    const std::string line = Lines(Write(*mol)).at(1);
    char expected[64];
    std::snprintf(expected, sizeof expected, "   -42%c%c   0  1.50000  1.50000 %-4.4s  CA ", c.code,
                  c.chain[0] != '\0' ? c.chain[0] : ' ', c.residue);
    EXPECT_EQ(line.substr(88), expected) << c.residue;
  }
}

// An atom with seven bonds keeps six in the file; the seventh returns only when its
// partner lists it from the lower number.
TEST(MacroModelWrite, SixBondFields) {
  QZGraphMol mol = Built({6, 1, 1, 1, 1, 1, 1, 1});
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  for (std::size_t i = 1; i < atoms.size(); ++i) mol->NewBond(atoms[0], atoms[i], 1);
  const std::string text = Write(*mol);
  EXPECT_EQ(Lines(text).at(1).substr(0, 52), "   0     2 1     3 1     4 1     5 1     6 1     7 1");
  Read r = ReadText(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.mol->NumBonds(), 6u);

  // Numbered last, the centre sees its seventh bond from atom 1's line.
  QZGraphMol reversed = Built({1, 1, 1, 1, 1, 1, 1, 6});
  atoms = Atoms(*reversed);
  for (std::size_t i = 0; i + 1 < atoms.size(); ++i) reversed->NewBond(atoms[7], atoms[i], 1);
  r = ReadText(Write(*reversed));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.mol->NumBonds(), 7u);
}

// Through the dispatch: residues are perceived for a molecule without them, the types
// assigned with output bit 0x1 (the default) and kept without it; input bit 0x80
// assigns formal charges from valence.
TEST(MacroModelDispatch, FlavorsAndRoundTrip) {
  QZMol mol;
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, 0x4000, false, "C[NH3+].[O-]C(=O)c1ccccc1 salt"));
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const float xyz[3] = {static_cast<float>(i), 0.5f * static_cast<float>(i), -1.0f};
    mol->SetCoords(atoms[i], xyz);
    atoms[i]->SetIntType(77);
  }
  std::string typed, kept;
  ASSERT_TRUE(QZWriteMoleculeToString(typed, QZFormat::MMOD, 0x4001, false, *mol));
  ASSERT_TRUE(QZWriteMoleculeToString(kept, QZFormat::MMOD, 0x4000, false, *mol));
  EXPECT_FALSE(QZHasResidues(*mol));  // the string writer leaves the molecule alone
  const std::vector<std::string> typedLines = Lines(typed), keptLines = Lines(kept);
  ASSERT_EQ(typedLines.size(), atoms.size() + 1);
  EXPECT_EQ(typedLines[0], "    11  salt");
  for (std::size_t i = 1; i < keptLines.size(); ++i) {
    EXPECT_EQ(keptLines[i].substr(0, 4), "  77");
    EXPECT_NE(typedLines[i].substr(0, 4), "  77");
    EXPECT_NE(typedLines[i].substr(119, 3), "MOL") << "residues were perceived";
  }

  QZMol back;
  ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::MMOD, 0x4000, false, typed));
  EXPECT_STREQ(back->GetTitle(), "salt");
  ASSERT_EQ(back->NumAtoms(), atoms.size());
  EXPECT_EQ(back->NumBonds(), mol->NumBonds());
  for (const QZAtomBase* atom : Atoms(*back)) {
    EXPECT_TRUE(QZHasResidue(*atom));
    EXPECT_GT(QZAtomGetResidue(*atom).GetSerialNumber(), 0);
  }

  // A nitrogen typed neutral with four bonds is charged from valence with input bit 0x80.
  std::string text = "     5  ammonium\n" + AtomLine(24, {{2, '1'}, {3, '1'}, {4, '1'}, {5, '1'}}) + "\n";
  for (int i = 0; i < 4; ++i) text += AtomLine(6) + "\n";
  for (const std::uint32_t flavor : {0x4000u, 0x4080u}) {
    QZMol ammonium;
    ASSERT_TRUE(QZReadMoleculeFromString(*ammonium, QZFormat::MMOD, flavor, false, text));
    EXPECT_EQ(Atoms(*ammonium)[0]->GetFormalCharge(), flavor == 0x4080u ? 1 : 0) << flavor;
  }
}

// The count field holds five digits: 99,999 atoms are written whole, under a count the
// reader takes in full; a molecule of more is refused with the format range error (nothing written), and
// QZWriteMolecule answers 12 as it does for PDB. A chain of 100,001 atoms was once written
// with the count cut to "10000" and read back as 10,000 atoms plus bogus records.
TEST(MacroModelWrite, AtomCountBeyondTheCountField) {
  QZMol mol;
  mol->SetTitle("chain");
  QZAtomBase* previous = nullptr;
  const auto grow = [&](unsigned atoms) {
    while (mol->NumAtoms() < atoms) {
      QZAtomBase* atom = mol->NewAtom(6u);
      if (previous != nullptr) mol->NewBond(previous, atom, 1);
      previous = atom;
    }
  };
  grow(99999);
  QZPlatform::qzosstream fits;
  ASSERT_TRUE(QZWriteMacroModel(fits, *mol));
  const std::string text = fits.str();
  const std::string header = text.substr(0, text.find('\n'));
  EXPECT_EQ(header, " 99999  chain");
  EXPECT_EQ(QZMacroModelAtomCount(header), 99999u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100000);

  grow(100001);
  const std::string refused =
      "Unable to write MacroModel file because of (int)100001 is greater than the maximum (int)99999 ";
  {
    QZSystem::QZErrorCapture capture;
    QZPlatform::qzosstream out;
    EXPECT_FALSE(QZWriteMacroModel(out, *mol));
    EXPECT_EQ(out.str(), "");
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, refused);
    EXPECT_EQ(capture.Messages()[0].level, static_cast<std::uint32_t>(QZSystem::QZErrorLevel::Warning));
  }
  {
    QZSystem::QZErrorCapture capture;
    qzmolostream out;
    ASSERT_TRUE(out.SetFormat(QZFormat::MMOD));
    ASSERT_TRUE(out.openstring());
    EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::TooManyPDBAtoms);
    EXPECT_EQ(out.GetString(), "");
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, refused);
    EXPECT_FALSE(QZHasResidues(*mol)) << "refused before any preparation";
  }
  std::string written = "unchanged";
  EXPECT_FALSE(QZWriteMoleculeToString(written, QZFormat::MMOD, 0x4001, false, *mol));
  EXPECT_EQ(written, "");
}

// The MacroModel typing gives ions and metals no type (0, which reads back as element 0):
// with output bit 0x1 the writer takes the type table's type of the element, the one of
// the nearest charge, and warns when the charge read back is not the atom's; an element
// the table lacks (Se) stays 0 with a warning. Without bit 0x1 the types stay as they are.
TEST(MacroModelDispatch, IonsAndMetalsGetTheTableTypes) {
  const struct {
    const char* smiles;
    int type;
    unsigned element;  // read back
    int charge;        // read back
    const char* warning;
  } cases[] = {
      {"[Na+]", 66, 11, 1, ""},
      {"[Ca+2]", 70, 20, 2, ""},
      {"[Mg+2]", 72, 12, 2, ""},
      {"[Zn+2]", 87, 30, 2, ""},
      {"[K+]", 67, 19, 1, ""},
      {"[Fe+3]", 80, 26, 3, ""},
      {"[Cu+]", 85, 29, 1, ""},
      {"[Mg]", 72, 12, 2, "MacroModel atom 1: Mg of charge 0 written as atom type 72, read back with charge 2"},
      {"[Zn]", 87, 30, 2, "MacroModel atom 1: Zn of charge 0 written as atom type 87, read back with charge 2"},
      {"[Fe]", 79, 26, 2, "MacroModel atom 1: Fe of charge 0 written as atom type 79, read back with charge 2"},
      {"[Cl+]", 57, 17, 0, "MacroModel atom 1: Cl of charge 1 written as atom type 57, read back with charge 0"},
      {"[Se]", 0, 0, 0, "MacroModel atom 1: no atom type for Se, written as type 0 (read back as element 0)"},
  };
  for (const auto& c : cases) {
    QZMol mol;
    ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, 0x4000, false, c.smiles)) << c.smiles;
    std::string text;
    QZSystem::QZErrorCapture capture;
    ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MMOD, 0x4001, false, *mol)) << c.smiles;
    EXPECT_EQ(capture.Text(), c.warning) << c.smiles;
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 2u) << c.smiles;
    EXPECT_EQ(QZParseFixedInt(std::string_view(lines[1]).substr(1, 3), 3), c.type) << c.smiles;
    const Read back = ReadText(text);
    ASSERT_TRUE(back.ok) << c.smiles;
    const QZAtomBase* atom = Atoms(*back.mol)[0];
    EXPECT_EQ(atom->GetAtomicNum(), c.element) << c.smiles;
    EXPECT_EQ(atom->GetFormalCharge(), c.charge) << c.smiles;

    // Without bit 0x1 the atom's own integer type (here none, 0) is written, silently.
    QZSystem::QZErrorCapture quiet;
    ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MMOD, 0x4000, false, *mol));
    EXPECT_EQ(Lines(text).at(1).substr(0, 4), "   0") << c.smiles;
    EXPECT_EQ(quiet.Text(), "") << c.smiles;
  }

  // The salt of the report: each element but Se comes back; atoms are numbered in the
  // order written.
  QZMol salt;
  ASSERT_TRUE(QZReadMoleculeFromString(*salt, QZFormat::SMI, 0x4000, false, "CC(=O)[O-].[Na+].[Ca+2].[Mg].[Zn].[Se]"));
  std::string text;
  QZSystem::QZErrorCapture capture;
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MMOD, 0x4001, false, *salt));
  EXPECT_EQ(capture.Messages().size(), 3u) << capture.Text();
  const Read back = ReadText(text);
  ASSERT_TRUE(back.ok);
  std::vector<unsigned> elements;
  for (const QZAtomBase* atom : Atoms(*back.mol)) elements.push_back(atom->GetAtomicNum());
  std::sort(elements.begin(), elements.end());
  EXPECT_EQ(elements, (std::vector<unsigned>{0, 6, 6, 8, 8, 11, 12, 20, 30}));
}

}  // namespace
}  // namespace QZChem
