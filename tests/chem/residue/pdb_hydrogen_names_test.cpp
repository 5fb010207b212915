// Hydrogen names from their heavy atom, and generated atom names.

#include "chem/residue/pdb_hydrogen_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/residue.h"
#include "chem/perceive/hydrogen_conversion.h"

namespace QZChem {
namespace {

// Checks how hydrogens get PDB atom names from the heavy atom they are bonded to, and how a name
// is generated from an element and a number. NameHydrogens turns one HydrogenCase into a small
// molecule, runs the naming and returns the names in the order the hydrogens were made, which the
// tests compare with the expected list. The last three tests build their own atoms and reach the
// naming through a whole molecule, through added hydrogens and through the generator.
struct HydrogenCase {
  const char* residue;
  unsigned element;
  const char* heavyName;
  unsigned hydrogens;
  unsigned isotope;
  std::vector<std::string> expected;
};

// The hydrogens are bonded in order of creation and get no residue here, so the residue check at
// the end proves that the naming call copies the heavy atom's. A hydrogenNames list shorter than
// c.hydrogens leaves the remaining hydrogens unnamed.
std::vector<std::string> NameHydrogens(const HydrogenCase& c, std::vector<const char*> hydrogenNames = {}) {
  QZGraphMolecule mol;
  QZAtomBase* heavy = mol.NewAtom(c.element);
  heavy->SetName(c.heavyName);
  QZResidue residue;
  residue.SetName(c.residue);
  QZAtomSetResidue(*heavy, residue);
  std::vector<QZAtomBase*> hydrogens;
  for (unsigned i = 0; i < c.hydrogens; ++i) {
    QZAtomBase* h = mol.NewAtom(1u);
    if (c.isotope != 0) h->SetIsotope(c.isotope);
    if (i < hydrogenNames.size()) h->SetName(hydrogenNames[i]);
    mol.NewBond(heavy, h, 1);
    hydrogens.push_back(h);
  }
  QZNamePDBHydrogens(*heavy, c.hydrogens);
  std::vector<std::string> names;
  for (const QZAtomBase* h : hydrogens) {
    names.emplace_back(h->GetName());
    EXPECT_EQ(QZAtomGetResidue(*h).GetName(), c.residue);
  }
  return names;
}

TEST(PDBHydrogenNamesTests, NamesFollowTheHeavyAtom) {
  // The number of hydrogens decides where the digits start: two on CB give 2 and 3, three give 1
  // to 3. On the backbone N, proline with two starts at 2 but glycine at 1. Isotopes 2 and 3
  // change the letter to D and T.
  const HydrogenCase cases[] = {
      {"SER", 6, " CB ", 2, 0, {" HB2", " HB3"}},
      {"SER", 6, " CB ", 3, 0, {" HB1", " HB2", " HB3"}},
      {"PRO", 7, " N  ", 2, 0, {" H2 ", " H3 "}},
      {"GLY", 7, " N  ", 2, 0, {" H1 ", " H2 "}},
      {"ALA", 7, " N  ", 3, 0, {" H1 ", " H2 ", " H3 "}},
      {"LYS", 7, " NZ ", 3, 0, {" HZ1", " HZ2", " HZ3"}},
      {"ASN", 7, " ND2", 2, 0, {"HD21", "HD22"}},
      {"LEU", 6, " CD1", 3, 0, {"HD11", "HD12", "HD13"}},
      {"TRP", 7, " NE1", 1, 0, {" HE1"}},
      {"ALA", 6, " CA ", 1, 2, {" DA "}},
      {"ALA", 6, " CA ", 1, 3, {" TA "}},
      {"FOR", 6, " C  ", 1, 0, {" H1 "}},
      {"ACE", 6, " C  ", 1, 0, {" H' "}},
      {"ALA", 6, "", 2, 0, {" H 2", " H 3"}},
      {"HOH", 8, " O  ", 2, 0, {" H1 ", " H2 "}},
  };
  for (const HydrogenCase& c : cases)
    EXPECT_EQ(NameHydrogens(c), c.expected) << c.residue << " '" << c.heavyName << "' " << c.hydrogens;
}

TEST(PDBHydrogenNamesTests, UnknownLigandKeepsHydrogenNames) {
  // A name's characters replace the start of the buffer, which holds the heavy atom's
  // suffix or what the hydrogen before wrote: "HX7" keeps the fourth character; a
  // one-character name takes a blank as its second.
  EXPECT_EQ(NameHydrogens({"UNL", 6, " C12", 2, 0, {}}, {"HX7", "H"}), (std::vector<std::string>{"HX72", "H 72"}));
  // With no hydrogen before it, the name takes its last two characters from the heavy atom's
  // suffix 12; after HX7 above, the same name picked up the 7.
  EXPECT_EQ(NameHydrogens({"UNL", 6, " C12", 1, 0, {}}, {"H"}), (std::vector<std::string>{"H 12"}));
  // Without a name: the generated name from the hydrogen's index (here 1 and 2).
  EXPECT_EQ(NameHydrogens({"UNL", 6, " C12", 2, 0, {}}), (std::vector<std::string>{" H2 ", " H3 "}));
}

TEST(PDBHydrogenNamesTests, NineHydrogensAtMost) {
  // The capture has to start before the naming call, since the warning is written to stderr during
  // it.
  testing::internal::CaptureStderr();
  const std::vector<std::string> names = NameHydrogens({"MOL", 6, " C1 ", 10, 0, {}}, {"", "", "", "", "", "", "", "", "", "old"});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("more than 9 hydrogens"), std::string::npos);
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], " H11");
  EXPECT_EQ(names[8], " H19");
  EXPECT_EQ(names[9], "old");  // naming stops; the warning does not end the process
}

// The order of the bonds matters: 0-2 comes before 3-2, so atom 2 has the oxygen as its first
// neighbour and becomes H2, while atom 3 has just hydrogen 2.
TEST(PDBHydrogenNamesTests, MoleculeNamesEveryHydrogenFromItsFirstNeighbour) {
  // Water with a stray H-H hydrogen: the one bonded first to a hydrogen is left alone.
  auto mol = Testing::BuildMol({8, 1, 1, 1}, {{0, 1}, {0, 2}, {3, 2}});
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  atoms[0]->SetName(" O  ");
  QZResidue water;
  water.SetName("HOH");
  QZAtomSetResidue(*atoms[0], water);
  atoms[3]->SetName("X");
  QZSetPDBHydrogenNamesForMolecule(*mol);
  EXPECT_STREQ(atoms[1]->GetName(), " H1 ");
  EXPECT_STREQ(atoms[2]->GetName(), " H2 ");
  EXPECT_STREQ(atoms[3]->GetName(), "X");
}

TEST(PDBHydrogenNamesTests, ExplicitHydrogensOfAResidueAtomAreNamed) {
  QZGraphMolecule mol;
  QZAtomBase* cb = mol.NewAtom(6u);
  cb->SetName(" CB ");
  cb->SetImplicitHCount(2);
  QZResidue residue;
  residue.SetName("SER");
  QZAtomSetResidue(*cb, residue);
  QZAtomBase* plain = mol.NewAtom(6u);
  plain->SetImplicitHCount(1);
  QZMakeHydrogensExplicit(mol, false, false);
  std::vector<std::string> names;
  for (const QZAtomBase* atom : Testing::Atoms(mol))
    if (atom->GetAtomicNum() == 1) names.emplace_back(atom->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{" HB2", " HB3", ""}));  // no residue: no name
}

TEST(PDBHydrogenNamesTests, MakePDBAtomName) {
  QZGraphMolecule mol;
  QZAtomBase* chlorine = mol.NewAtom(17u);
  QZAtomBase* carbon = mol.NewAtom(6u);
  QZAtomBase* dummy = mol.NewAtom(0u);
  QZAtomBase* iron = mol.NewAtom(26u);
  // Four name characters and the terminating zero.
  char buffer[5];
  const struct {
    const QZAtomBase* atom;
    unsigned k;
    // A one-letter element leaves the first column blank until the number needs it, and whatever
    // passes four characters is cut: 1234 on carbon gives C123. With k = 0 the number is the
    // atom's index plus one, so carbon, made second, gives C2. Atomic number 0 gives UNK whatever
    // k is.
    const char* expected;
  } cases[] = {
      {chlorine, 3, "CL3 "}, {carbon, 7, " C7 "},  {carbon, 12, " C12"}, {carbon, 1234, "C123"},
      {carbon, 0, " C2 "},   {dummy, 5, " UNK"},   {iron, 12, "FE12"},   {iron, 123, "FE12"},
  };
  for (const auto& c : cases) {
    QZMakePDBAtomName(*c.atom, buffer, c.k);
    EXPECT_STREQ(buffer, c.expected) << c.k;
  }
}

}  // namespace
}  // namespace QZChem
