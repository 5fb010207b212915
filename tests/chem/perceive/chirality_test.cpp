#include "chem/perceive/chirality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/canon_test_util.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::ReadMol;

// The indices of the atoms marked chiral after perception.
std::vector<unsigned> ChiralAtoms(QZMolBase& mol) {
  EXPECT_TRUE(QZPerceiveChirality(mol));
  std::vector<unsigned> out;
  for (const QZAtomBase* atom : Atoms(mol))
    if (atom->IsChiral()) out.push_back(atom->GetIdx());
  return out;
}

std::vector<unsigned> ChiralAtoms(const std::string& smiles) { return ChiralAtoms(*ReadMol(smiles)); }

// The bonds marked chiral after perception, as their end atoms' indices.
std::vector<std::pair<unsigned, unsigned>> ChiralBonds(const std::string& smiles) {
  auto mol = ReadMol(smiles);
  EXPECT_TRUE(QZPerceiveChirality(*mol));
  std::vector<std::pair<unsigned, unsigned>> out;
  for (const QZBondBase* bond : Bonds(*mol))
    if (bond->IsChiral()) out.emplace_back(std::minmax(bond->GetBeginIdx(), bond->GetEndIdx()));
  return out;
}

std::vector<unsigned> RingStereoAtoms(QZMolBase& mol) {
  std::vector<unsigned> out;
  for (const QZAtomBase* atom : Testing::Drain(QZGetRingStereoAtoms(mol))) out.push_back(atom->GetIdx());
  return out;
}

using V = std::vector<unsigned>;

TEST(ChiralityTest, TetrahedralCentres) {
  const struct {
    const char* smiles;
    V chiral;
  } cases[] = {
      {"CCC(O)C", {2}},             // butan-2-ol
      {"CC(O)C", {}},               // propan-2-ol: two methyls of one class
      {"CC([2H])O", {1}},           // CH3-CHD-OH
      {"CCO", {}},                  // ethanol
      {"[H]C([H])(C)O", {}},        // two plain explicit hydrogens
      {"CCC([H])(O)C", {2}},        // the hydrogen folded: still one hydrogen
      {"C([2H])([2H])(C)O", {}},    // CD2: the deuteria share a class
      {"CS(=O)CC", {1}},            // sulfoxide
      {"CS(=O)C", {}},              // dimethyl sulfoxide
      {"CP(=O)(O)CC", {1}},         // phosphinic acid
      {"C=C(C)(N)O", {}},           // a carbon with a double bond, even when sp3 by its degree
      {"OC(=O)C(C)N", {3}},         // alanine: the carboxyl carbon is no centre
      {"CCN(C)CCC", {2}},           // tertiary amine
      {"CN(C)C", {}},               // trimethylamine
      {"C[N+](CC)(CCC)CCCC", {1}},  // quaternary ammonium
      {"CC1CCCCC1", {}},            // methylcyclohexane
      {"CC1CCCC(C)C1", {1, 5}},     // 1,3-dimethylcyclohexane
      {"c1ccccc1C(O)CC", {6}},      // aromatic atoms are never centres
  };
  for (const auto& c : cases) EXPECT_EQ(ChiralAtoms(c.smiles), c.chiral) << c.smiles;
}

TEST(ChiralityTest, SecondaryAmineKeepsItsMarkAndCarbonOnlyMarksCarbon) {
  for (const bool mark : {true, false}) {
    auto mol = ReadMol("CCNC(C)CC");
    Atoms(*mol)[2]->SetChiral(mark);
    EXPECT_EQ(ChiralAtoms(*mol), mark ? (V{2, 3}) : (V{3})) << mark;
  }
  auto mol = ReadMol("CCN(C)C(C)CS(=O)C");
  ASSERT_TRUE(QZPerceiveChirality(*mol, true));
  V chiral;
  for (const QZAtomBase* atom : Atoms(*mol))
    if (atom->IsChiral()) chiral.push_back(atom->GetIdx());
  EXPECT_EQ(chiral, V{4});
}

TEST(ChiralityTest, DoubleBonds) {
  using Pairs = std::vector<std::pair<unsigned, unsigned>>;
  const struct {
    const char* smiles;
    Pairs chiral;
  } cases[] = {
      {"CC=CC", {{1, 2}}},          // 2-butene
      {"CC(C)=C", {}},              // isobutene
      {"CC(C)=CC", {}},             // 2-methylbut-2-ene: twin methyls at one end
      {"C=CC", {}},                 // propene: CH2 end
      {"C1=CCCCC1", {}},            // cyclohexene
      {"C1=CCCCCC1", {}},           // cycloheptene
      {"C1=CCCCCCC1", {{0, 1}}},    // cyclooctene
      {"CC(=O)C", {}},              // a ketone's oxygen has one connection
      {"CC(CC)=NO", {{1, 4}}},      // an oxime
      {"CC=C=CC", {}},              // allene: the middle atom has two double bonds
      {"[2H]C([H])=CC", {{1, 3}}},  // CHD=CH-CH3: the deuterium is no plain hydrogen
      {"[H]C([H])=CC", {}},         // two plain hydrogens on one end
      {"c1ccccc1C=CC", {{6, 7}}},
      // [18]annulene: aromatic, so its Kekulé double bonds are none of their own although
      // their ring is larger than seven atoms.
      {"C1=CC=CC=CC=CC=CC=CC=CC=CC=C1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChiralBonds(c.smiles), c.chiral) << c.smiles;
}

TEST(ChiralityTest, RingStereoAtoms) {
  auto cis = ReadMol("C[C@H]1CC[C@@H](C)CC1");
  EXPECT_EQ(RingStereoAtoms(*cis), (V{1, 5}));  // the reader makes [C@H]'s hydrogen an atom
  EXPECT_EQ(ChiralAtoms(*cis), V{});
  auto methyl = ReadMol("CC1CCCCC1");
  EXPECT_EQ(RingStereoAtoms(*methyl), V{});
  // 1,1,4-trisubstituted: the carbon with two methyls has twin neighbours outside the ring.
  auto gem = ReadMol("CC1(C)CCC(C)CC1");
  EXPECT_EQ(RingStereoAtoms(*gem), V{});
  // The substituted carbons of two separate rings are not paired.
  auto apart = ReadMol("C1CCC(CC1)CCC1CCCCC1");
  EXPECT_EQ(RingStereoAtoms(*apart), V{});
  // A thiane oxide's sulfur pairs with the carbon across the ring; chiral centres do not count.
  auto thiane = ReadMol("CC1CCS(=O)CC1");
  EXPECT_EQ(RingStereoAtoms(*thiane), (V{1, 4}));
  auto chiral = ReadMol("CC1CCC(O)CC1C");
  EXPECT_EQ(RingStereoAtoms(*chiral), V{});
  QZGraphMolecule empty;
  EXPECT_EQ(RingStereoAtoms(empty), V{});
}

TEST(ChiralityTest, SymmetryClasses) {
  QZGraphMolecule empty;
  EXPECT_FALSE(QZPerceiveSymmetryClasses(empty));

  auto classesOf = [](QZMolBase& mol, bool implicitOnly, bool topological) {
    EXPECT_TRUE(QZPerceiveSymmetryClasses(mol, implicitOnly, topological));
    V out;
    for (const QZAtomBase* atom : Atoms(mol)) out.push_back(atom->GetSymmetryClass());
    return out;
  };
  // Propan-2-ol with an explicit hydrogen on the middle carbon: the methyls share a
  // class; the folded hydrogen has class 0 unless every atom is ranked.
  auto mol = ReadMol("CC([H])(O)C");
  const V folded = classesOf(*mol, false, false);
  ASSERT_EQ(folded.size(), 5u);
  EXPECT_EQ(folded[0], folded[4]);
  EXPECT_EQ(folded[2], 0u);
  EXPECT_NE(folded[1], folded[3]);
  EXPECT_NE(folded[0], folded[1]);
  for (unsigned cls : {folded[0], folded[1], folded[3]}) EXPECT_GE(cls, 1u);
  const V ranked = classesOf(*mol, true, false);
  EXPECT_NE(ranked[2], 0u);
  EXPECT_EQ(ranked[0], ranked[4]);

  // Isotopes tell atoms apart unless the ranking is topological.
  auto labelled = ReadMol("[13CH3]C(O)C");
  const V isotopes = classesOf(*labelled, false, false);
  EXPECT_NE(isotopes[0], isotopes[3]);
  const V topology = classesOf(*labelled, false, true);
  EXPECT_EQ(topology[0], topology[3]);
}

TEST(ChiralityTest, PerceivedOnceUntilAromaticityIsPerceivedAgain) {
  auto mol = ReadMol("CCC(O)C");
  QZAtomBase* centre = Atoms(*mol)[2];
  EXPECT_TRUE(QZPerceiveChirality(*mol));
  EXPECT_TRUE(centre->IsChiral());
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Chirality));
  centre->SetChiral(false);
  EXPECT_TRUE(QZPerceiveChirality(*mol));
  EXPECT_FALSE(centre->IsChiral());  // the flag stood: nothing was recomputed
  QZAssignAromaticFlags(*mol, AromaticityModel::Daylight);
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Chirality));
  EXPECT_TRUE(QZPerceiveChirality(*mol));
  EXPECT_TRUE(centre->IsChiral());
}

TEST(ChiralityTest, MoleculesWithoutPerceptionGetRingsAndAromaticity) {
  // Built by hand, nothing perceived: a ring double bond must still count as in a ring.
  auto mol = Testing::BuildMol({6, 6, 6, 6, 6, 6}, {{0, 1, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
  for (QZAtomBase* atom : Atoms(*mol)) atom->SetImplicitHCount(atom->GetIdx() < 2 ? 1 : 2);
  EXPECT_TRUE(QZPerceiveChirality(*mol));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_FALSE(Bonds(*mol)[0]->IsChiral());
  // With no aromaticity model applied, rings are perceived all the same.
  auto none = Testing::BuildMol({6, 6, 6, 6, 6, 6}, {{0, 1, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
  for (QZAtomBase* atom : Atoms(*none)) atom->SetImplicitHCount(atom->GetIdx() < 2 ? 1 : 2);
  QZAssignAromaticFlags(*none, AromaticityModel::Undefined);
  EXPECT_TRUE(QZPerceiveChirality(*none));
  EXPECT_FALSE(Bonds(*none)[0]->IsChiral());
}

}  // namespace
}  // namespace QZChem
