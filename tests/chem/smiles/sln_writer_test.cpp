// The SLN writer: atom tokens, ring labels and closures, branches, hydrogens, components,
// the name attribute, canonical order and long chains.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/sln_writer.h"

namespace QZChem {
namespace {

// A value-returning function cannot use ASSERT_TRUE, which returns nothing. A failed read is
// therefore recorded and the molecule is still handed back as the reader left it.
std::unique_ptr<QZGraphMolecule> FromSmiles(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  return mol;
}

std::string Sln(const QZMolBase& mol, std::uint32_t flags) {
  // The old content shows that the writer replaces the string instead of appending; otherwise
  // every comparison, including those expecting "", would fail.
  std::string text = "previous text";
  QZWriteSLN(text, mol, flags);
  return text;
}

// The temporary molecule lives until the end of the full expression, so the reference stays valid
// while the text is written.
std::string Sln(const std::string& smiles, std::uint32_t flags = 0) { return Sln(*FromSmiles(smiles), flags); }

TEST(SlnWriterTests, TokensRingsBranchesAndComponents) {
  struct Case {
    const char* smiles;
    std::uint32_t flags;
    const char* sln;
  };
  // A label names an atom, not a closure: in "C12CC1C2" the first atom opens two rings but gets
  // the single label 1, and both closing atoms write "@1". A colon parts the label from the other
  // attributes and semicolons part those from each other, as in "C[1:-;I=13]". Deuterium is folded
  // into the count like plain hydrogen, unless isotopes are asked for.
  const Case cases[] = {
      // attributes: ring label, then charge, isotope and partial charge
      {"[NH2+]1CCC1", 0, "N[1:+]H2CH2CH2CH2@1"},
      {"[13CH3]O", QZSLNFlag::Isotopes, "C[I=13]H3OH"},
      {"[13CH3]O", 0, "CH3OH"},
      {"[13CH4]", QZSLNFlag::Isotopes, "C[I=13]H4"},
      {"[O-2]", 0, "O[-2]"},
      {"[NH4+]", 0, "N[+]H4"},
      {"[13CH-]1CC1", QZSLNFlag::Isotopes, "C[1:-;I=13]HCH2CH2@1"},
      {"*C", 0, "AnyCH3"},
      // ring closures: a label on the first atom, "@" on the closing one
      {"C1CCCCC1", 0, "C[1]H2CH2CH2CH2CH2CH2@1"},
      {"C1CCCCC1C", 0, "C[1]H2CH2CH2CH2CH2CH(@1)CH3"},
      {"C12CC1C2", 0, "C[1]HCH2CH(@1)CH2@1"},
      {"c1ccccc1", 0, "C[1]H:CH:CH:CH:CH:CH:@1"},
      // branches and bond symbols
      {"CC(C)(O)C=O", 0, "CH3C(CH3)(OH)CH=O"},
      {"C#N", 0, "CH#N"},
      {"CC=CC", 0, "CH3CH=CHCH3"},
      // components
      {"C.O.[Na+]", 0, "CH4.OH2.Na[+]"},
      // hydrogen atoms: folded into counts unless asked to stay, then written after "-"
      {"[H]C", 0, "CH4"},
      {"[H]C", QZSLNFlag::Hydrogens, "HCH3"},
      {"C[H]", QZSLNFlag::Hydrogens, "CH3-H"},
      {"C[2H]", 0, "CH4"},
      {"C[2H]", QZSLNFlag::Isotopes, "CH3-H[I=2]"},
      {"[H+]", 0, "H[+]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sln(c.smiles, c.flags), c.sln) << c.smiles;
}

TEST(SlnWriterTests, AromaticBondsByOrderUnderKekule) {
  const std::string sln = Sln("c1ccccc1", QZSLNFlag::Kekule);
  // A colon could also follow a ring label inside brackets, but benzene has no further attributes,
  // so here it could only be an aromatic bond. The three single bonds have no symbol, which leaves
  // three "=" signs.
  EXPECT_EQ(sln.find(':'), std::string::npos) << sln;
  EXPECT_EQ(std::count(sln.begin(), sln.end(), '='), 3) << sln;
}

TEST(SlnWriterTests, NameAttribute) {
  struct Case {
    const char* title;
    const char* suffix;
  };
  // A title with a space, a semicolon or ">" is put in quotes, and an empty one drops the whole
  // attribute.
  const Case cases[] = {
      {"aspirin", "<name=aspirin>"},
      {"a b", "<name=\"a b\">"},
      {"x;y", "<name=\"x;y\">"},
      {"a>b", "<name=\"a>b\">"},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto mol = FromSmiles("CO");
    mol->SetTitle(c.title);
    EXPECT_EQ(Sln(*mol, QZSLNFlag::Name), std::string("CH3OH") + c.suffix) << c.title;
    EXPECT_EQ(Sln(*mol, 0), "CH3OH") << c.title;
  }
  // A molecule without atoms still writes its name, so the attribute does not depend on any atom
  // text before it.
  QZGraphMolecule empty;
  EXPECT_EQ(Sln(empty, QZSLNFlag::Name), "");
  empty.SetTitle("nothing here");
  EXPECT_EQ(Sln(empty, QZSLNFlag::Name), "<name=\"nothing here\">");
  EXPECT_EQ(Sln(empty, 0), "");
}

TEST(SlnWriterTests, PartialChargesOnlyWhenNonZero) {
  auto mol = FromSmiles("CO");
  std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  atoms[0]->SetPartialCharge(0.0);
  atoms[1]->SetPartialCharge(-0.25);
  // The zero charge on the carbon is left out, and the oxygen's attribute comes between its symbol
  // and its hydrogen count.
  EXPECT_EQ(Sln(*mol, QZSLNFlag::PartialCharges), "CH3O[fcharge=-0.2500]H");
  EXPECT_EQ(Sln(*mol, 0), "CH3OH");
  atoms[0]->SetPartialCharge(0.123456);
  atoms[1]->SetFormalCharge(-1);
  // Clearing the count makes the oxygen token end at its bracket. Charges are rounded to four
  // decimals, so 0.123456 is written as 0.1235.
  atoms[1]->SetImplicitHCount(0);
  EXPECT_EQ(Sln(*mol, QZSLNFlag::PartialCharges), "C[fcharge=0.1235]H3O[-;fcharge=-0.2500]");
}

TEST(SlnWriterTests, CanonicalOrderDoesNotDependOnInputOrder) {
  const char* const pairs[][2] = {
      {"OCC", "CCO"},
      {"c1ccccc1CN", "NCc1ccccc1"},
      {"C1CC1C(=O)O", "OC(=O)C1CC1"},
      {"[Na+].[O-]C(=O)C", "CC(=O)[O-].[Na+]"},
  };
  for (const auto& pair : pairs) {
    const std::string a = Sln(pair[0], QZSLNFlag::Canonical);
    EXPECT_EQ(a, Sln(pair[1], QZSLNFlag::Canonical)) << pair[0] << " " << pair[1];
    // Two empty strings would also compare equal, so the text must hold something.
    EXPECT_FALSE(a.empty());
  }
  // Without the flag the same two inputs give different texts, which shows that the agreement
  // above comes from canonical ordering.
  EXPECT_NE(Sln("OCC"), Sln("CCO"));
}

TEST(SlnWriterTests, AtomsWithoutRecordsAreLeftOut) {
  // An index set beyond the molecule's has no place in the writer's records.
  auto mol = FromSmiles("CCO");
  // The oxygen gets index 50 in a molecule of three atoms. It is skipped along with its bond, and
  // its neighbour stays "CH2" because hydrogen counts are not adjusted for the gap.
  Testing::Atoms(*mol)[2]->SetIdx(50);
  EXPECT_EQ(Sln(*mol, 0), "CH3CH2");
  EXPECT_EQ(Sln(*mol, QZSLNFlag::Canonical), "CH3CH2");
}

TEST(SlnWriterTests, LongChainsAreWrittenWithoutDeepNesting) {
  // Long enough that a writer recursing once per atom would risk exhausting the stack. The chain
  // is built directly, so the SMILES reader plays no part.
  constexpr unsigned kAtoms = 200000;
  QZGraphMolecule mol;
  QZAtomBase* previous = nullptr;
  for (unsigned i = 0; i < kAtoms; ++i) {
    QZAtomBase* atom = mol.NewAtom(6);
    atom->SetImplicitHCount(i == 0 || i + 1 == kAtoms ? 3 : 2);
    if (previous != nullptr) mol.NewBond(previous, atom, 1);
    previous = atom;
  }
  std::string expected = "CH3";
  // Starting at 2 leaves out the two end atoms and adds 199998 middle groups.
  for (unsigned i = 2; i < kAtoms; ++i) expected += "CH2";
  expected += "CH3";
  EXPECT_EQ(Sln(mol, 0), expected);
  // Closing the chain into one ring labels its first atom and closes on the last.
  mol.NewBond(previous, Testing::Atoms(mol).front(), 1);
  // Hydrogen counts were set by hand and the new bond leaves them alone, so both ends still show
  // H3 in the ring.
  const std::string ring = Sln(mol, 0);
  EXPECT_EQ(ring.substr(0, 7), "C[1]H3C");
  EXPECT_EQ(ring.substr(ring.size() - 5), "CH3@1");
}

}  // namespace
}  // namespace QZChem
