/*
 * Checks two bond predicates that depend on atom names and residue records: one for backbone amide
 * bonds, one for disulfide bridges. Each test fills a molecule through AddAtom, joins the atoms
 * with single bonds, and matches the answers to the bonds by the order of the NewBond calls. The
 * near misses differ from a true case in a name, a residue or its absence.
 */
#include "chem/perceive/residue_predicates.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chem/model/residue.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/counting.h"

namespace QZChem {
namespace {

using Testing::Bonds;

// A null residue leaves the atom without any residue record, and number is then ignored; bareC and
// s4 use this.
QZAtomBase* AddAtom(QZMolBase& mol, unsigned element, const char* name, const char* residue, int number) {
  QZAtomBase* atom = mol.NewAtom(element);
  atom->SetName(name);
  if (residue != nullptr) {
    QZResidue r;
    r.SetName(residue);
    r.SetResidueNumber(number);
    QZAtomSetResidue(*atom, r);
  }
  return atom;
}

TEST(AmideBondTests, BackboneBondsBetweenAminoAcids) {
  QZGraphMolecule mol;
  // ALA 1 C - ALA 2 N, ALA 2 N - ALA 2 CA, ALA 2 C - NME 3 N, ASN 4 CG - ND2,
  // and the backbone pair again written N first.
  QZAtomBase* c1 = AddAtom(mol, 6, " C  ", "ALA", 1);
  QZAtomBase* n2 = AddAtom(mol, 7, " N  ", "ALA", 2);
  QZAtomBase* ca2 = AddAtom(mol, 6, " CA ", "ALA", 2);
  QZAtomBase* c2 = AddAtom(mol, 6, " C  ", "ALA", 2);
  QZAtomBase* n3 = AddAtom(mol, 7, " N  ", "NME", 3);
  QZAtomBase* cg = AddAtom(mol, 6, " CG ", "ASN", 4);
  QZAtomBase* nd2 = AddAtom(mol, 7, " ND2", "ASN", 4);
  QZAtomBase* bareC = AddAtom(mol, 6, " C  ", nullptr, 0);
  QZAtomBase* n5 = AddAtom(mol, 7, " N  ", "GLY", 5);
  mol.NewBond(c1, n2, 1);
  mol.NewBond(n2, ca2, 1);
  mol.NewBond(c2, n3, 1);
  mol.NewBond(cg, nd2, 1);
  mol.NewBond(n2, c1, 1);
  mol.NewBond(bareC, n5, 1);
  std::vector<QZBondBase*> bonds = Bonds(mol);
  // Bonds 0 and 4 join the same C and N in opposite directions, so the order of the ends must not
  // matter. The others fail in turn on the CA atom, the NME residue, the side-chain names and the
  // carbon without a residue.
  const std::vector<bool> expected{true, false, false, false, true, false};
  // The flag must survive copying but changes none of these answers.
  for (const bool flag : {false, true}) {
    const QZIsAmideBond amide(flag);
    std::unique_ptr<QZIsAmideBond> copy(amide.CreateCopy());
    EXPECT_EQ(copy->GetFlag(), flag);
    for (std::size_t i = 0; i < bonds.size(); ++i) {
      EXPECT_EQ(amide(*bonds[i]), expected[i]) << i;
      EXPECT_EQ((*copy)(*bonds[i]), expected[i]) << i;
    }
  }
  EXPECT_EQ(QZCountBonds(mol, QZIsAmideBond()), 2u);
}

TEST(DisulfideBridgeTests, TwoCysteineGammaSulfurs) {
  QZGraphMolecule mol;
  QZAtomBase* s1 = AddAtom(mol, 16, " SG ", "CYS", 3);
  QZAtomBase* s2 = AddAtom(mol, 16, " SG ", "CYS", 40);
  QZAtomBase* s3 = AddAtom(mol, 16, " SD ", "MET", 7);
  QZAtomBase* s4 = AddAtom(mol, 16, " SG ", nullptr, 0);
  // The name lacks its padding blanks, so it does not match even though the residue is CYS.
  QZAtomBase* s5 = AddAtom(mol, 16, "SG", "CYS", 8);
  mol.NewBond(s1, s2, 1);
  mol.NewBond(s1, s3, 1);
  mol.NewBond(s2, s4, 1);
  mol.NewBond(s2, s5, 1);
  std::vector<QZBondBase*> bonds = Bonds(mol);
  const QZIsDisulfideBridgeBond bridge;
  EXPECT_TRUE(bridge(*bonds[0]));
  EXPECT_FALSE(bridge(*bonds[1]));
  EXPECT_FALSE(bridge(*bonds[2]));
  EXPECT_FALSE(bridge(*bonds[3]));
  std::unique_ptr<QZBondPred> copy(bridge.CreateCopy());
  EXPECT_EQ(QZCountBonds(mol, *copy), 1u);
}

}  // namespace
}  // namespace QZChem
