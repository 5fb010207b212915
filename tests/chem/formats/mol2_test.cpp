/*
 * Checks a MOL2 reader and writer on small molecules held in memory. Reading tests build a record
 * as text, read it through a stream and compare titles, elements, bonds, formulas or canonical
 * SMILES with expected values, often taken from a molecule parsed from SMILES. Writing tests go
 * the other way and compare lines or fragments of the text written for a parsed SMILES. Round-trip
 * tests join both directions, so hydrogens and charges must come back from the atom types, the
 * bonds and the charge column.
 */
#include "chem/formats/format_test_util.h"
#include "chem/formats/mol2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/formats/tripos.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/formula.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "chem/perceive/aromaticity.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Lines;

using QZSystem::QZErrorCapture;

struct AtomLine {
  const char* name;
  const char* type;
};

// A record of atoms on a line and bonds given as "from to type".
std::string Record(const std::string& title, const std::vector<AtomLine>& atoms, const std::vector<std::string>& bonds) {
  std::string text = "@<TRIPOS>MOLECULE\n" + title + "\n" + std::to_string(atoms.size()) + " " +
                     std::to_string(bonds.size()) + " 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
  int serial = 0;
  for (const AtomLine& atom : atoms) {
    ++serial;
    // The serial doubles as the x coordinate, so a second atom {"O1", "O.3"} becomes "  2 O1 2.0
    // 0.0 0.0 O.3 1 LIG1 0.0". An empty type leaves no word in its place, and the next word on the
    // line is then the 1 that precedes LIG1.
    text += "  " + std::to_string(serial) + " " + atom.name + " " + std::to_string(serial) + ".0 0.0 0.0 " + atom.type +
            " 1 LIG1 0.0\n";
  }
  text += "@<TRIPOS>BOND\n";
  serial = 0;
  for (const std::string& bond : bonds) text += "  " + std::to_string(++serial) + " " + bond + "\n";
  return text;
}

// Reads the first record of the text through a stream of format 4.
bool ReadText(QZMolBase& mol, const std::string& text, bool explicitHydrogens = false, bool substructures = false) {
  qzmolistream in;
  in.SetFormat(QZFormat::MOL2);
  in.openstring(text);
  return QZReadMOL2(in, mol, explicitHydrogens, substructures);
}

// Implicit hydrogens are counted: a C.3 and an O.3 joined by a single bond give CH4O. That makes
// the formula a check on the hydrogens the reader worked out.
std::string Formula(const QZMolBase& mol) {
  std::string formula;
  QZGetMolecularFormula(formula, mol, false);
  return formula;
}

// Canonical SMILES after aromaticity perception (the reader leaves aromaticity alone).
std::string Smiles(QZMolBase& mol) {
  // This sets flags on the molecule passed in. Both sides of a comparison go through it, which
  // keeps a Kekule input and an aromatic one comparable.
  QZAssignAromaticFlags(mol);
  std::string smiles;
  QZWriteCanonicalSmiles(smiles, mol);
  return smiles;
}

// A record of atoms and bonds and the SMILES of the molecule it reads as.
struct ReadCase {
  // An atom's place in this list, counted from 1, is its number in the bonds; names may repeat.
  std::vector<AtomLine> atoms;
  std::vector<std::string> bonds;
  // It is parsed and written again before the comparison, so any valid SMILES of the molecule will
  // do, such as C1=CC=CC=C1 for benzene.
  const char* smiles;
};

// A failed ASSERT_TRUE leaves only this function, so a caller's loop goes on with its next case;
// the SMILES in the messages tells which case it was.
void ExpectReadsAs(const ReadCase& c) {
  QZMol mol;
  ASSERT_TRUE(ReadText(*mol, Record("", c.atoms, c.bonds))) << c.smiles;
  QZMol expected;
  ASSERT_TRUE(QZReadSmiles(*expected, c.smiles));
  EXPECT_EQ(Formula(*mol), Formula(*expected)) << c.smiles;
  EXPECT_EQ(Smiles(*mol), Smiles(*expected)) << c.smiles;
}

TEST(MOL2Read, TwoRecordsInOneFileReadWhole) {
  const std::string text = Record("first", {{"C1", "C.3"}, {"O1", "O.3"}}, {"1 2 1"}) +
                           Record("second", {{"N1", "N.1"}, {"C1", "C.1"}, {"C2", "C.3"}}, {"1 2 3", "2 3 1"});
  qzmolistream in;
  in.SetFormat(QZFormat::MOL2);
  in.openstring(text);
  QZMol mol;
  ASSERT_TRUE(QZReadMOL2(in, *mol, false, false));
  EXPECT_STREQ(mol->GetTitle(), "first");
  EXPECT_EQ(Formula(*mol), "CH4O");
  mol->Clear();
  ASSERT_TRUE(QZReadMOL2(in, *mol, false, false));
  EXPECT_STREQ(mol->GetTitle(), "second");
  EXPECT_EQ(Formula(*mol), "C2H3N");
  EXPECT_EQ(mol->GetDimension(), 3u);
  mol->Clear();
  EXPECT_FALSE(QZReadMOL2(in, *mol, false, false));
}

TEST(MOL2Read, DispatchReadsEveryRecord) {
  const std::string text = Record("a", {{"C1", "C.3"}}, {}) + Record("b", {{"O1", "O.3"}}, {});
  qzmolistream in;
  in.SetFormat(QZFormat::MOL2);
  in.openstring(text);
  QZMol mol;
  std::vector<std::string> titles;
  // ReadGraphMol picks the reader from the format set on the stream, where the test above calls
  // the MOL2 reader directly. The loop ends at the false returned after record b.
  while (in.ReadGraphMol(*mol)) {
    titles.emplace_back(mol->GetTitle());
    mol->Clear();
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"a", "b"}));
}

TEST(MOL2Read, Failures) {
  // The byte written as xC8 is 12 * 16 + 8 = 200, the number in the last three messages. It is
  // tried after a complete atom line, as the whole input and inside a section tag.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"@<TRIPOS>ATOM\n1 C1 0 0 0 C.3\n", "Invalid number of atoms in MOL2 format = (@<TRIPOS>ATOM)"},
      {"@<TRIPOS>BOND\n1 1 2 1\n", "Invalid number of bonds in MOL2 format = (@<TRIPOS>BOND)"},
      {"@<TRIPOS>MOLECULE\nx\nnone\nSMALL\n", "Malformed atom and bond count block in MOL2 format = (none)"},
      {"@<TRIPOS>MOLECULE\nx\n1 0\nSMALL\n\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3\n\xC8\n",
       "Unable to read MOL2 file because of (int)200 is greater than the maximum (int)127 "},
      {"\xC8", "Unable to read MOL2 file because of (int)200 is greater than the maximum (int)127 "},
      {"@<TRI\xC8", "Unable to read MOL2 file because of (int)200 is greater than the maximum (int)127 "},
  };
  for (const auto& c : cases) {
    QZErrorCapture capture;
    QZMol mol;
    EXPECT_FALSE(ReadText(*mol, c.text)) << c.text;
    // One text has a valid atom line ahead of the bad byte, and the later failure must not leave
    // that atom behind.
    EXPECT_FALSE(mol->HasAtoms());
    ASSERT_EQ(capture.Messages().size(), 1u) << c.text;
    EXPECT_EQ(capture.Messages()[0].text, c.message);
  }
  // Missing lines and an empty input fail without a message.
  for (const std::string text : {"", "@<TRIPOS>MOLECULE\nx\n2 0\nSMALL\n\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3\n",
                                 "@<TRIPOS>MOLECULE\nx\n"}) {
    QZErrorCapture capture;
    QZMol mol;
    EXPECT_FALSE(ReadText(*mol, text)) << text;
    EXPECT_TRUE(capture.Messages().empty()) << text;
  }
}

TEST(MOL2Read, ElementsFromTypesAndNames) {
  QZMol mol;
  ASSERT_TRUE(ReadText(*mol, Record("", {{"Ca12", "Du"}, {"CA", "Du"}, {"ND1", ""}, {"Hg1", "Du"}, {"HE2", "Du"},
                                         {"He1", "Du"}, {"X", "Cl"}, {"Y", "c.AR"}, {"Z", "Q.7"}},
                                    {})));
  std::vector<unsigned> elements;
  std::vector<std::string> types;
  for (const QZAtomBase* atom : Atoms(*mol)) {
    elements.push_back(atom->GetAtomicNum());
    types.emplace_back(atom->GetType());
  }
  // A Du or empty type leaves the choice to the name, where the case of the second letter counts:
  // Ca12 is calcium (20) and CA carbon (6), He1 is helium (2) and HE2 hydrogen (1). A type that
  // gives an element wins over the name and is matched without regard to case, so c.AR gives 6.
  // Q.7 with the name Z gives 0.
  EXPECT_EQ(elements, (std::vector<unsigned>{20, 6, 7, 80, 1, 2, 17, 6, 0}));
  EXPECT_EQ(types, (std::vector<std::string>{"Du", "Du", "Du", "Du", "Du", "Du", "Cl", "c.AR", "Du"}));
}

TEST(MOL2Read, BondTypes) {
  QZMol mol;
  ASSERT_TRUE(ReadText(*mol, Record("", {{"C1", "C.3"}, {"C2", "C.3"}, {"C3", "C.3"}, {"C4", "C.3"}, {"C5", "C.3"}},
                                    {"1 2 am", "2 3 un", "3 4 du", "4 5 nc", "1 1 1", "1 9 1", "2 1 2"})));
  const std::vector<QZBondBase*> bonds = Bonds(*mol);
  // Seven lines leave two bonds. Among the seven are a bond from an atom to itself, one to an atom
  // 9 that the record does not have, and the first pair again as 2 1 with order 2, which must not
  // raise the first bond above order 1.
  ASSERT_EQ(bonds.size(), 2u);
  EXPECT_EQ(bonds[0]->GetOrder(), 1u);
  EXPECT_EQ(bonds[1]->GetOrder(), 1u);
  EXPECT_STREQ(bonds[0]->GetType(), "am");
}

TEST(MOL2Read, TerminalAromaticBondsAndCharges) {
  const ReadCase cases[] = {
      // carboxylate: one double, one single bond
      {{{"C1", "C.3"}, {"C2", "C.2"}, {"O1", "O.co2"}, {"O2", "O.co2"}}, {"1 2 1", "2 3 ar", "2 4 ar"}, "CC(=O)[O-]"},
      // nitro: two double bonds, the nitrogen is then charged by its valence
      {{{"C1", "C.3"}, {"N1", "N.pl3"}, {"O1", "O.2"}, {"O2", "O.2"}}, {"1 2 1", "2 3 ar", "2 4 ar"}, "CN(=O)=O"},
      // sulfonate: two double bonds and one single
      {{{"C1", "C.3"}, {"S1", "S.o2"}, {"O1", "O.co2"}, {"O2", "O.co2"}, {"O3", "O.co2"}},
       {"1 2 1", "2 3 ar", "2 4 ar", "2 5 ar"},
       "CS(=O)(=O)[O-]"},
      // benzene from aromatic bonds
      {{{"C1", "C.ar"}, {"C2", "C.ar"}, {"C3", "C.ar"}, {"C4", "C.ar"}, {"C5", "C.ar"}, {"C6", "C.ar"}},
       {"1 2 ar", "2 3 ar", "3 4 ar", "4 5 ar", "5 6 ar", "6 1 ar"},
       "C1=CC=CC=C1"},
      // guanidinium: the charge stays on the carbon without explicit hydrogens
      {{{"N1", "N.pl3"}, {"C1", "C.cat"}, {"N2", "N.pl3"}, {"N3", "N.pl3"}}, {"1 2 ar", "2 3 ar", "2 4 ar"},
       "N[C+](N)N"},
      // quaternary ammonium: no hydrogen on four bonds, one on three
      {{{"N1", "N.4"}, {"C1", "C.3"}, {"C2", "C.3"}, {"C3", "C.3"}, {"C4", "C.3"}},
       {"1 2 1", "1 3 1", "1 4 1", "1 5 1"},
       "C[N+](C)(C)C"},
      {{{"N1", "N.4"}, {"C1", "C.3"}, {"C2", "C.3"}, {"C3", "C.3"}}, {"1 2 1", "1 3 1", "1 4 1"}, "C[NH+](C)C"},
  };
  // Comparing formulas tests the hydrogens given to the nitrogen in the last two cases: four
  // methyls make 12 hydrogens, three methyls and one on the nitrogen make 10.
  for (const ReadCase& c : cases) ExpectReadsAs(c);
}

// An "N.ar" of three bonds is N+ where its aromatic system needs it (pyridinium) and
// neutral where the system has a Kekule structure without it (pyrrole-like nitrogens,
// which other programs type "N.ar" too); each aromatic system is decided on its own.
TEST(MOL2Read, ThreeBondedAromaticNitrogens) {
  const std::vector<std::string> ring5 = {"1 2 ar", "2 3 ar", "3 4 ar", "4 5 ar", "5 1 ar"};
  const std::vector<std::string> ring6 = {"1 2 ar", "2 3 ar", "3 4 ar", "4 5 ar", "5 6 ar", "6 1 ar"};
  auto with = [](std::vector<std::string> bonds, const std::vector<std::string>& more) {
    bonds.insert(bonds.end(), more.begin(), more.end());
    return bonds;
  };
  const AtomLine n{"N1", "N.ar"}, ar{"C1", "C.ar"}, methyl{"C9", "C.3"}, h{"H1", "H"};
  // Counting ring carbons explains the outcomes. In the pyrrole four carbons pair into two double
  // bonds and the nitrogen stays neutral; in the pyridinium five carbons cannot pair up, so the
  // nitrogen must take a double bond and becomes N+. The imidazolium has three ring carbons, so
  // one nitrogen is needed. In the pyridone one carbon is already doubly bound to oxygen, and the
  // other four pair up.
  const ReadCase cases[] = {
      {{n, ar, ar, ar, ar, methyl}, with(ring5, {"1 6 1"}), "Cn1cccc1"},
      {{n, ar, ar, ar, ar, ar, methyl}, with(ring6, {"1 7 1"}), "C[n+]1ccccc1"},
      // imidazolium: one of the two nitrogens, the first
      {{n, ar, n, ar, ar, methyl, methyl}, with(ring5, {"1 6 1", "3 7 1"}), "Cn1cc[n+](C)c1"},
      {{n, ar, n, ar, ar, methyl}, with(ring5, {"1 6 1"}), "Cn1ccnc1"},
      // a pyridone: the exocyclic double bond leaves the nitrogen neutral
      {{n, ar, ar, ar, ar, ar, methyl, {"O1", "O.2"}}, with(ring6, {"1 7 1", "2 8 2"}), "CN1C=CC=CC1=O"},
      // a pyrrole and a pyridinium joined by a methylene
      {{n, ar, ar, ar, ar, {"C9", "C.3"}, n, ar, ar, ar, ar, ar},
       with(ring5, {"1 6 1", "6 7 1", "7 8 ar", "8 9 ar", "9 10 ar", "10 11 ar", "11 12 ar", "12 7 ar"}),
       "C(n1cccc1)[n+]1ccccc1"},
      // pyrrole with its hydrogens
      {{n, ar, ar, ar, ar, h, h, h, h, h}, with(ring5, {"1 6 1", "2 7 1", "3 8 1", "4 9 1", "5 10 1"}), "c1cc[nH]c1"},
  };
  for (const ReadCase& c : cases) ExpectReadsAs(c);
}

TEST(MOL2Read, SubstructuresBecomeResidues) {
  const std::string text =
      "@<TRIPOS>MOLECULE\nala\n2 1\nSMALL\n\n@<TRIPOS>ATOM\n"
      "1 N 0 0 0 N.3 7 ALA7 0.1\n2 CA 1 0 0 C.3 7 ALA7 -0.1\n@<TRIPOS>BOND\n1 1 2 1\n";
  QZMol mol;
  ASSERT_TRUE(ReadText(*mol, text, false, true));
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_EQ(atoms.size(), 2u);
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 6u);
  EXPECT_EQ(QZAtomGetResidue(*atoms[1]).GetName(), "ALA7");
  EXPECT_EQ(QZAtomGetResidue(*atoms[1]).GetResidueNumber(), 7);
  // The charge type line of this record is empty, and the charge column is read all the same.
  EXPECT_FLOAT_EQ(static_cast<float>(atoms[0]->GetPartialCharge()), 0.1f);
}

TEST(MOL2Read, LongFieldsAreCut) {
  const std::string name(500, 'N');
  QZMol mol;
  ASSERT_TRUE(ReadText(*mol, Record("", {{name.c_str(), std::string(300, 'C').c_str()}}, {})));
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_EQ(atoms.size(), 1u);
  // Of the 500 letters the first 79 stay; the record is still read, not refused.
  EXPECT_EQ(std::string(atoms[0]->GetName()), std::string(79, 'N'));
  EXPECT_STREQ(atoms[0]->GetType(), "Du");
}

TEST(MOL2Read, HugeAtomCountFailsAtTheEndOfInput) {
  QZMol mol;
  // Two billion fits a 32-bit int, whose maximum is 2147483647, so the count itself can be parsed
  // and the failure has to come from the missing atom lines.
  EXPECT_FALSE(ReadText(*mol, "@<TRIPOS>MOLECULE\nbig\n2000000000 0\nSMALL\n\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3\n"));
  EXPECT_FALSE(mol->HasAtoms());
}

TEST(MOL2Read, CommentAndShortHeaders) {
  const std::string text =
      "@<TRIPOS>MOLECULE\n  named  \n1\nSMALL\nNO_CHARGES\n\nthe comment\n@<TRIPOS>ATOM\n1 C1 0 0 0 C.3\n";
  QZMol mol;
  ASSERT_TRUE(ReadText(*mol, text));
  EXPECT_STREQ(mol->GetTitle(), "named");
  EXPECT_EQ(Formula(*mol), "CH4");
}

// Writing.

std::string Write(const QZMolBase& mol, unsigned format = QZFormat::MOL2, std::uint32_t flavor = 0x400F) {
  // The copy takes whatever the writer changes, such as atom types, so a test can alter its own
  // molecule and write it again.
  QZMol copy(mol, 1);
  std::string out;
  EXPECT_TRUE(QZWriteMoleculeToString(out, format, flavor, false, *copy));
  return out;
}

TEST(MOL2Write, SmallMoleculeLayout) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CC(=O)[O-] acetate"));
  const std::vector<std::string> lines = Lines(Write(*mol));
  // Whole lines are compared, so column widths count. Both oxygens are O.co2 although their bonds
  // are 2 and 1, and that type is what carries the negative charge: the header says NO_CHARGES and
  // the charge column stays at zero.
  const std::vector<std::string> expected = {
      "@<TRIPOS>MOLECULE",
      "acetate",
      "    4     3     0     0     0",
      "SMALL",
      "NO_CHARGES",
      "",
      "@<TRIPOS>ATOM",
      "      1 C1          0.0000    0.0000    0.0000 C.3       1 <0>         0.0000",
      "      2 C2          0.0000    0.0000    0.0000 C.2       1 <0>         0.0000",
      "      3 O1          0.0000    0.0000    0.0000 O.co2     1 <0>         0.0000",
      "      4 O2          0.0000    0.0000    0.0000 O.co2     1 <0>         0.0000",
      "@<TRIPOS>BOND",
      "     1    1    2 1",
      "     2    2    3 2",
      "     3    2    4 1",
  };
  EXPECT_EQ(lines, expected);
}

TEST(MOL2Write, ResiduesGiveSubstructures) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "NCCO"));
  QZResidue gly;
  gly.SetName("GLY");
  gly.SetResidueNumber(3);
  gly.SetChainID("A");
  for (QZAtomBase* atom : Atoms(*mol)) QZAtomSetResidue(*atom, gly);
  std::string text = Write(*mol);
  EXPECT_NE(text.find("\nSMALL\n"), std::string::npos);
  EXPECT_EQ(text.find("SUBSTRUCTURE"), std::string::npos);
  EXPECT_EQ(Lines(text)[2], "    4     3     0     0     0");

  QZResidue other;
  other.SetName("LIG");
  other.SetResidueNumber(4);
  other.SetChainID("B");
  // Moving the last atom to a second residue is what switches the header from SMALL to PROTEIN and
  // the third count from 0 to 2.
  QZAtomSetResidue(*Atoms(*mol).back(), other);
  text = Write(*mol);
  EXPECT_NE(text.find("\nPROTEIN\n"), std::string::npos);
  EXPECT_EQ(Lines(text)[2], "    4     3     2     0     0");
  // After the name comes the number of the residue's first atom, 1 for GLY3 and 4 for LIG4. GLY is
  // written as a RESIDUE with its own name at the end, LIG as a GROUP with asterisks there.
  EXPECT_NE(text.find("@<TRIPOS>SUBSTRUCTURE\n     1 GLY3        1 RESIDUE 1 A     GLY\n"
                      "     2 LIG4        4 GROUP   0 B     ****\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" GLY3      "), std::string::npos);
}

TEST(MOL2Write, ImplicitHydrogensThatTypesDoNotGiveAreWritten) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "C[NH3+]"));
  // The types give every count back: no hydrogen atoms.
  std::string text = Write(*mol);
  EXPECT_EQ(Lines(text)[2], "    2     1     0     0     0");
  // A count the types would not give back: every implicit hydrogen becomes an atom.
  Atoms(*mol)[0]->SetImplicitHCount(2);
  text = Write(*mol);
  // Two on the carbon and three on the nitrogen make five hydrogens, so 2 + 5 = 7 atoms and 1 + 5
  // = 6 bonds.
  EXPECT_EQ(Lines(text)[2], "    7     6     0     0     0") << text;
  EXPECT_NE(text.find("      3 H           0.0000    0.0000    0.0000 H         1 <0>         0.0000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("     2    1    3 1\n"), std::string::npos) << text;
  // Format 7 always writes them.
  Atoms(*mol)[0]->SetImplicitHCount(3);
  // The carbon is back at three hydrogens, a count its type gives, so the six hydrogens are not
  // written for that reason: 2 + 6 = 8 atoms, 1 + 6 = 7 bonds.
  EXPECT_EQ(Lines(Write(*mol, QZFormat::MOL2H, 0x401F))[2], "    8     7     0     0     0");
}

TEST(MOL2Write, UntypedElementsWriteTheirSymbol) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "[Au]"));
  const std::string text = Write(*mol);
  EXPECT_NE(text.find(" Au1         0.0000    0.0000    0.0000 Au        1 <0>"), std::string::npos) << text;
}

TEST(MOL2Write, ForcefieldNeedsTypesAndNames) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CO"));
  qzmolostream out;
  out.openstring();
  QZMOL2WriteOptions options;
  options.forcefield = true;
  QZErrorCapture capture;
  EXPECT_FALSE(QZWriteMOL2(out, *mol, options));
  // Each of the two atoms lacks a type and a name, and all of it is reported in one go: 2 * 2 = 4
  // messages, with atoms counted from 0.
  EXPECT_EQ(capture.Messages().size(), 4u);
  EXPECT_EQ(capture.Messages()[0].text, "Unable to write Forcefield-flavor MOL2 file: missing type for atom 0");
  // The refusal must leave no partial record in the stream.
  EXPECT_TRUE(out.GetString().empty());
}

TEST(MOL2RoundTrip, ReadsBackWhatItWrites) {
  for (const char* smiles : {"CC(=O)[O-]", "c1ccncc1", "c1cc[nH+]cc1", "C[N+](=O)[O-]", "NC(N)=[NH2+]", "CS(=O)(=O)[O-]",
                             "c1ccc2[nH]ccc2c1", "CC(=O)NC", "C#N", "[Na+].[Cl-]", "OC(=O)c1ccccc1N", "C=CC=O",
                             "c1ccsc1", "CCSC", "c1ccoc1", "C[n+]1ccccc1", "[O-][n+]1ccccc1", "Cn1cc[n+](C)c1",
                             "C(n1cccc1)[n+]1ccccc1", "c1c[nH+]c[nH]1"}) {
    QZMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, smiles));
    const std::string text = Write(*mol);
    QZMol back;
    ASSERT_TRUE(ReadText(*back, text)) << text;
    EXPECT_EQ(Formula(*back), Formula(*mol)) << smiles << "\n" << text;
    EXPECT_EQ(Smiles(*back), Smiles(*mol)) << smiles;
  }
}

// Charges through a write and a read. The atom lines have no field for a formal charge:
// cationic carbons are typed C.cat, a carbanion's lone pair takes a place in its type
// (C.3 on three bonds, C.2 on two) where a radical's does not, and an ion without bonds
// carries its charge in the charge column. A lone atom that is neutral cannot be told
// from its usual ion: it reads back as that ion.
TEST(MOL2RoundTrip, Charges) {
  // The iron cases show the limit: [Fe+3] is written with 3.0000 in the charge column and comes
  // back as +3, while a neutral [Fe] has no charge to write and comes back as +2.
  const struct {
    const char* smiles;
    const char* back;  // null: as written
  } cases[] = {
      // anions and radicals on carbon
      {"[c-]1cccs1", nullptr},
      {"C[CH]C", nullptr},
      {"C[CH-]C", nullptr},
      {"[CH3]", nullptr},
      {"[CH3-]", nullptr},
      {"C=[C]C", nullptr},
      {"C=[C-]C", nullptr},
      {"[CH-]=O", nullptr},
      {"C[N+]#[C-]", nullptr},
      {"C#[C-]", nullptr},
      {"C[C-](C)C", nullptr},
      {"[cH-]1cccc1", nullptr},
      {"[c-]1ccccn1", nullptr},
      {"OC(=O)C[CH]C(=O)O", nullptr},
      // cations on carbon stay
      {"C[CH+]C", nullptr},
      {"C[C+](C)C", nullptr},
      {"NC(N)=[NH2+]", nullptr},
      // N-oxides, also several in one aromatic system
      {"[O-][n+]1ccccc1", nullptr},
      {"[O-][n+]1ccc2ccccc2c1", nullptr},
      {"[O-][n+]1c2ccccc2[n+]([O-])cc1", nullptr},
      {"[O-][n+]1cc[n+]([O-])cc1", nullptr},
      // charges the types carry, unchanged
      {"CC(=O)[O-]", nullptr},
      {"C[N+](=O)[O-]", nullptr},
      {"C[NH3+]", nullptr},
      {"C[N+](C)(C)C", nullptr},
      {"[NH4+]", nullptr},
      {"c1cc[nH+]cc1", nullptr},
      {"C[n+]1ccccc1", nullptr},
      {"[n-]1cccc1", nullptr},
      {"[O-]c1ccccc1", nullptr},
      {"C[O+](C)C", nullptr},
      {"[N-]=[N+]=[N-]", nullptr},
      {"CS(=O)(=O)[O-]", nullptr},
      // ions without bonds: the charge column carries the charge
      {"[H-]", nullptr},
      {"[H+]", nullptr},
      {"[Na+].[Cl-]", nullptr},
      {"[Fe+3]", nullptr},
      {"[Fe+2]", nullptr},
      {"[Cu+2]", nullptr},
      {"CC(=O)[O-].[Cd+2]", nullptr},
      {"[Ca+2].[O-]C(=O)C", nullptr},
      // a neutral lone atom is read as its usual ion
      {"CC(=O)O.[Cd]", "CC(=O)O.[Cd+2]"},
      {"[Na]", "[Na+]"},
      {"[Fe]", "[Fe+2]"},
      {"[H]", "[H+]"},
  };
  for (const auto& c : cases) {
    QZMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, c.smiles)) << c.smiles;
    const std::string text = Write(*mol);
    QZMol back;
    ASSERT_TRUE(ReadText(*back, text)) << text;
    QZMol expected;
    ASSERT_TRUE(QZReadSmiles(*expected, c.back != nullptr ? c.back : c.smiles));
    EXPECT_EQ(Smiles(*back), Smiles(*expected)) << c.smiles << "\n" << text;
  }
}

// The writer's side of it: the types and the charge column.
TEST(MOL2Write, ChargesTheTypesCannotCarry) {
  // The middle carbon differs by its places, neighbours plus a lone pair. In C[CH-]C three
  // neighbours, the hydrogen included, and the pair make four, so C.3; the radical has three, so
  // C.2. In C=[C-]C two neighbours and the pair make three, so C.2; the radical has two, so C.1.
  const struct {
    const char* smiles;
    std::vector<std::string> types;
  } cases[] = {
      {"C[CH-]C", {"C.3", "C.3", "C.3"}},
      {"C[CH]C", {"C.3", "C.2", "C.3"}},
      {"C=[C-]C", {"C.2", "C.2", "C.3"}},
      {"C=[C]C", {"C.2", "C.1", "C.3"}},
  };
  for (const auto& c : cases) {
    QZMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, c.smiles));
    Write(*mol);  // types the copy it writes
    QZMol copy(*mol, 1);
    QZTriposAssignAtomTypes(*copy);
    std::vector<std::string> types;
    for (const QZAtomBase* atom : Atoms(*copy)) types.emplace_back(atom->GetType());
    EXPECT_EQ(types, c.types) << c.smiles;
  }
  QZMol ions;
  ASSERT_TRUE(QZReadSmiles(*ions, "[H-].[Fe+3].CC(=O)[O-]"));
  // The header takes indices 0 to 6, so atom n stands at 6 + n and the first acetate oxygen, atom
  // 5, at 11.
  const std::vector<std::string> lines = Lines(Write(*ions));
  // The ions without bonds turn this line from NO_CHARGES to USER_CHARGES for the whole record.
  EXPECT_EQ(lines[4], "USER_CHARGES");
  EXPECT_EQ(lines[7], "      1 H1          0.0000    0.0000    0.0000 H         1 <0>        -1.0000");
  EXPECT_EQ(lines[8], "      2 Fe1         0.0000    0.0000    0.0000 Fe        1 <0>         3.0000");
  // The acetate's charge is already in O.co2, so this column stays zero even here.
  EXPECT_EQ(lines[11], "      5 O1          0.0000    0.0000    0.0000 O.co2     1 <0>         0.0000");
}

}  // namespace
}  // namespace QZChem
