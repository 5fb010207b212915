/*
 * Checks the assignment of Tripos types, names, atom order and implicit hydrogens on small
 * molecules, read from SMILES or built atom by atom. The assigning functions write into the
 * molecule they are given, and the tests read the result back from its atoms and bonds. Two
 * helpers join the types of a molecule into one string, so a case is a SMILES and its expected
 * text. The parsers of type and atom names work on plain strings and need no molecule.
 */
#include "chem/formats/format_test_util.h"
#include "chem/formats/tripos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;

// The type of every atom, blank-separated, in atom order.
std::string AtomTypes(const std::string& smiles, unsigned model = AromaticityModel::Tripos) {
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot stand
  // in a function that returns a string.
  QZMol mol;
  EXPECT_TRUE(QZReadSmiles(*mol, smiles, nullptr, model)) << smiles;
  QZTriposAssignAtomTypes(*mol);
  std::string out;
  for (const QZAtomBase* atom : Atoms(*mol)) out += std::string(out.empty() ? "" : " ") + atom->GetType();
  return out;
}

// The types come in bond order, which the expected strings rely on: for "c1ccccc1C#N" the six ring
// bonds, closure included, precede the bond to the nitrile carbon.
std::string BondTypes(const std::string& smiles) {
  QZMol mol;
  EXPECT_TRUE(QZReadSmiles(*mol, smiles, nullptr, AromaticityModel::Tripos)) << smiles;
  QZTriposAssignBondTypes(*mol);
  std::string out;
  for (const QZBondBase* bond : Bonds(*mol)) out += std::string(out.empty() ? "" : " ") + bond->GetType();
  return out;
}

TEST(TriposTypes, AtomTypesFollowTheRules) {
  const struct {
    const char* smiles;
    const char* types;
  } cases[] = {
      {"CC(=O)[O-]", "C.3 C.2 O.co2 O.co2"},        // carboxylate
      {"CC(=O)NC", "C.3 C.2 O.2 N.am C.3"},         // amide
      {"Nc1ccccc1", "N.pl3 C.ar C.ar C.ar C.ar C.ar C.ar"},
      {"CN(C)C", "C.3 N.3 C.3 C.3"},
      {"c1cc[nH+]cc1", "C.ar C.ar C.ar N.ar C.ar C.ar"},
      {"C[N+](C)(C)C", "C.3 N.4 C.3 C.3 C.3"},
      {"CC#N", "C.3 C.1 N.1"},
      {"NC(N)=[NH2+]", "N.pl3 C.cat N.pl3 N.pl3"},  // guanidinium
      {"NC(N)=N", "N.pl3 C.2 N.pl3 N.2"},
      {"CS(=O)(=O)C", "C.3 S.o2 O.2 O.2 C.3"},
      {"CS(=O)C", "C.3 S.o O.2 C.3"},
      {"CC(=S)C", "C.3 C.2 S.2 C.3"},
      {"C[S-]", "C.3 S.3"},
      {"C[O-]", "C.3 O.3"},
      {"[Cr](C)(C)(C)(C)C", "Du C.3 C.3 C.3 C.3 C.3"},
      {"[Cr](C)(C)(C)C", "Cr.th C.3 C.3 C.3 C.3"},
      {"[Co](C)(C)(C)C", "Du C.3 C.3 C.3 C.3"},
      {"[Au].[Xe].[Cl-].[Na+]", "Du Du Cl Na"},
  };
  // The metal rows show that the number of neighbours matters: chromium with four carbons is
  // "Cr.th", with five it falls back to "Du".
  for (const auto& c : cases) EXPECT_EQ(AtomTypes(c.smiles), c.types) << c.smiles;
}

TEST(TriposTypes, BondTypes) {
  EXPECT_EQ(BondTypes("CC(=O)NC"), "1 2 am 1");
  EXPECT_EQ(BondTypes("c1ccccc1C#N"), "ar ar ar ar ar ar 1 3");
  QZMol mol;
  QZAtomBase* a = mol->NewAtom(6u);
  QZAtomBase* b = mol->NewAtom(6u);
  // A bond of order 0 has no Tripos order and becomes "du".
  QZBondBase* bond = mol->NewBond(a, b, 0);
  QZTriposAssignBondTypes(*mol);
  EXPECT_STREQ(bond->GetType(), "du");
  bond->SetOrder(2);
  // The aromatic flag goes before the order: this bond has order 2 but gets "ar", not "2".
  bond->SetAromatic(true);
  QZTriposAssignBondTypes(*mol);
  EXPECT_STREQ(bond->GetType(), "ar");
}

// Numbers run separately for each element, starting at 1. Atoms of atomic number 0 are told apart
// by their type: "Lp" gives Lp1, while "X" gives Du1.
TEST(TriposTypes, NamesCountPerElementAndLonePairs) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CC(=O)N"));
  QZAtomBase* lonePair = mol->NewAtom(0u);
  lonePair->SetType("Lp");
  QZAtomBase* dummy = mol->NewAtom(0u);
  dummy->SetType("X");
  QZTriposNameAtoms(*mol);
  std::string names;
  for (const QZAtomBase* atom : Atoms(*mol)) names += std::string(names.empty() ? "" : " ") + atom->GetName();
  EXPECT_EQ(names, "C1 C2 O1 N1 Lp1 Du1");
  EXPECT_TRUE(QZTriposAssignAtomTypes(*mol) == false);  // the dummy is "Du"
  EXPECT_STREQ(lonePair->GetType(), "Lp");
  EXPECT_STREQ(dummy->GetType(), "Du");
}

// The whole string has to match apart from letter case, so a trailing blank or a colon for the dot
// gives 0. "Du" gives 0 as well, so the result alone does not tell a dummy from an unknown type.
TEST(TriposTypes, ParseIgnoresLetterCaseOnly) {
  EXPECT_EQ(QZParseTriposAtomType("c.AR"), 6u);
  EXPECT_EQ(QZParseTriposAtomType("C.ar"), 6u);
  EXPECT_EQ(QZParseTriposAtomType("C.ar "), 0u);
  EXPECT_EQ(QZParseTriposAtomType("Du"), 0u);
  EXPECT_EQ(QZParseTriposAtomType(""), 0u);
  EXPECT_EQ(QZParseTriposAtomType("N.PL3"), 22u);
  EXPECT_EQ(QZParseTriposAtomType("Zn"), 43u);
  EXPECT_EQ(QZParseTriposAtomType("C:ar"), 0u);
}

// Letter case decides between some elements: "Ca12" is calcium but "CA" carbon, "He1" helium but
// "HE2" hydrogen. Chlorine and bromine are recognised in capitals too, as "CL1" and "BR" show.
TEST(TriposTypes, ElementFromAtomName) {
  const struct {
    const char* name;
    unsigned atomicNum;
  } cases[] = {{"Ca12", 20}, {"CA", 6},  {"ND1", 7}, {"Hg1", 80}, {"HE2", 1}, {"He1", 2}, {"C1", 6},
               {"Cl", 17},   {"CL1", 17}, {"Br3", 35}, {"BR", 35}, {"Fe", 26}, {"", 0},    {"Zn2", 30}, {"N.3", 7}};
  for (const auto& c : cases) EXPECT_EQ(QZTriposElementFromAtomName(c.name), c.atomicNum) << c.name;
}

TEST(TriposTypes, OrderByResidueSortsChainsWithBlankLast) {
  QZMol mol;
  const char* chains[] = {"B", " ", "A"};
  std::vector<QZAtomBase*> made;
  // Model 2 is made first and the chains run B, blank, A, so the atoms start out of order in both
  // keys. Each name holds its model and chain, which makes the sorted order readable: model first,
  // then chain.
  for (int model = 2; model >= 1; --model)
    for (const char* chain : chains) {
      QZAtomBase* atom = mol->NewAtom(6u);
      QZResidue residue;
      residue.SetChainID(chain);
      residue.SetModelNumber(model);
      atom->SetName(std::to_string(model) + chain);
      QZAtomSetResidue(*atom, residue);
    }
  QZAtomBase* loose = mol->NewAtom(8u);
  loose->SetName("none");
  mol->OrderAtoms({loose});  // the atom without a residue first
  QZTriposOrderAtomsByResidue(*mol);
  std::string order;
  for (const QZAtomBase* atom : Atoms(*mol)) order += std::string(order.empty() ? "" : ",") + atom->GetName();
  EXPECT_EQ(order, "1A,1B,1 ,2A,2B,2 ,none");
}

TEST(TriposTypes, ImplicitHydrogensFromTypes) {
  QZMol mol;
  QZAtomBase* n = mol->NewAtom(7u);
  n->SetType("N.4");
  std::vector<QZAtomBase*> carbons;
  // Three single bonds leave one of the four places of "N.4" for a hydrogen; the fourth bond below
  // takes it and the count drops to 0.
  for (int i = 0; i < 3; ++i) mol->NewBond(n, mol->NewAtom(6u), 1);
  EXPECT_EQ(QZTriposImplicitHCount(*n), 1u);
  mol->NewBond(n, mol->NewAtom(6u), 1);
  EXPECT_EQ(QZTriposImplicitHCount(*n), 0u);
}

}  // namespace
}  // namespace QZChem
