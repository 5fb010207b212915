/*
 * Covers bonds in a graph molecule: the test for rotatable bonds, the rules for attaching ends,
 * the perception flags that edits clear, copying, and type identity. A bond may exist with one or
 * both ends missing, and its ends can be filled in later through the parent molecule. Setting an
 * end also enters the bond in that atom's list, so several checks look at the atoms as well as at
 * the bond.
 */
#include "chem/model/bond.h"

#include <gtest/gtest.h>

#include <memory>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::BuildMol;

// A rotor here is a single bond outside rings whose two ends each have a further heavy neighbour,
// with no triple bond at either end. Each molecule below breaks one of these conditions.
TEST(BondRotorTests, RotatableBondTest) {
  // Butane heavy atoms: only the central bond rotates.
  auto butane = BuildMol({6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}});
  auto b = Testing::Bonds(*butane);
  EXPECT_FALSE(b[0]->IsRotor());
  EXPECT_TRUE(b[1]->IsRotor());
  EXPECT_EQ(butane->Count(5), 1u);
  // Counting hydrogens: implicit hydrogens make the terminal bond rotatable too.
  for (QZAtomBase* a : Testing::Atoms(*butane)) a->SetImplicitHCount(a->GetExplicitDegree() == 1 ? 3 : 2);
  EXPECT_TRUE(b[0]->IsRotor(true));
  // Passing false gives the same answer as the default call, although the implicit hydrogens are
  // now present.
  EXPECT_FALSE(b[0]->IsRotor(false));
  // The chain has no ring; setting the flag by hand is enough, so the answer depends on the ring
  // flags being up to date.
  b[1]->SetInRing(true);
  EXPECT_FALSE(b[1]->IsRotor());

  // A methyl carrying only explicit hydrogens: not rotatable.
  auto ethane = BuildMol({6, 6, 6, 1, 1, 1}, {{0, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}});
  // Bond 1 joins atoms 1 and 2, and atom 2 carries nothing else but three hydrogen atoms, which do
  // not count as further neighbours.
  EXPECT_FALSE(Testing::Bonds(*ethane)[1]->IsRotor());

  // Next to a triple bond: never.
  auto alkyne = BuildMol({6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3, 3}, {3, 4}});
  EXPECT_FALSE(Testing::Bonds(*alkyne)[0]->IsRotor());  // a terminal end
  EXPECT_FALSE(Testing::Bonds(*alkyne)[1]->IsRotor());
  EXPECT_FALSE(Testing::Bonds(*alkyne)[3]->IsRotor());

  // A double bond, or a bond without an end, is not a rotor.
  auto ene = BuildMol({6, 6, 6, 6}, {{0, 1}, {1, 2, 2}, {2, 3}});
  EXPECT_FALSE(Testing::Bonds(*ene)[1]->IsRotor());
  QZBondBase* loose = ene->NewBond(Testing::Atoms(*ene)[1], nullptr, 1);
  EXPECT_FALSE(loose->IsRotor());
}

TEST(BondRecordTests, EndsAreSetOnceToAtomsOfTheSameMolecule) {
  QZGraphMolecule mol, other;
  QZAtomBase* a = mol.NewAtom(6u);
  QZAtomBase* b = mol.NewAtom(8u);
  QZAtomBase* foreign = other.NewAtom(6u);
  // Starting without ends lets each setter be tried alone. Null and an atom of another molecule
  // are refused, and neither attempt uses up the one chance to set the end.
  QZBondBase* bond = mol.NewBond(nullptr, nullptr, 0);
  EXPECT_FALSE(bond->SetBeginAtom(nullptr));
  EXPECT_FALSE(bond->SetBeginAtom(foreign));
  mol.SetPerceived(0xffu, true);
  EXPECT_TRUE(bond->SetBeginAtom(a));
  // Attaching an end clears flags 4 and 8 but leaves 2, whereas changing the order, tested further
  // down, clears 2 and 8 but leaves 4.
  EXPECT_FALSE(mol.IsPerceived(4));
  EXPECT_FALSE(mol.IsPerceived(8));
  EXPECT_TRUE(mol.IsPerceived(2));
  // Atom b is a valid atom of this molecule; it is refused only because the begin atom is already
  // set.
  EXPECT_FALSE(bond->SetBeginAtom(b));
  EXPECT_TRUE(bond->SetEndAtom(b));
  EXPECT_EQ(bond->GetNbr(a), b);
  EXPECT_EQ(bond->GetNbr(b), a);
  EXPECT_EQ(bond->GetNbr(foreign), nullptr);
  EXPECT_EQ(mol.GetBond(a, b), bond);
  EXPECT_EQ(bond->GetBeginIdx(), 0u);
  EXPECT_EQ(bond->GetEndIdx(), 1u);
  // Swapping is allowed although both ends are set, and it must not enter the bond in an atom's
  // list a second time, as the size of 1 below shows.
  EXPECT_TRUE(bond->SwapEnds());
  EXPECT_EQ(bond->GetBeginAtom(), b);
  EXPECT_EQ(Testing::Drain(a->GetBonds()).size(), 1u);

  // A cleared bond has no parent, so no end can be set again.
  bond->Clear();
  EXPECT_EQ(bond->GetParent(), nullptr);
  EXPECT_FALSE(bond->SetBeginAtom(a));
  EXPECT_EQ(bond->GetBeginIdx(), QZBondBase::kInvalidIdx);
}

// Order 0 means not yet set, so going from 0 to 1 keeps the flags, and only the change from 1 to 2
// clears any.
TEST(BondRecordTests, SetOrderClearsFlagsOnlyAfterAFirstOrder) {
  QZGraphMolecule mol;
  QZBondBase* bond = mol.NewBond(mol.NewAtom(6u), mol.NewAtom(6u), 0);
  mol.SetPerceived(0xffu, true);
  bond->SetOrder(1);
  EXPECT_TRUE(mol.IsPerceived(2));
  EXPECT_TRUE(mol.IsPerceived(8));
  bond->SetOrder(2);
  EXPECT_FALSE(mol.IsPerceived(2));
  EXPECT_FALSE(mol.IsPerceived(8));
  EXPECT_TRUE(mol.IsPerceived(4));
}

TEST(BondRecordTests, PropertiesAndCopies) {
  auto mol = BuildMol({6, 6}, {{0, 1, 2}});
  QZBondBase* bond = Testing::Bonds(*mol)[0];
  bond->SetType("ar");
  bond->SetIntType(5);
  bond->SetAromatic(true);
  bond->SetInRing(true);
  bond->SetChiral(true);
  EXPECT_FALSE(bond->HasData(QZSystem::QZTagInRing));
  std::unique_ptr<QZBondBase> copy(bond->CreateCopy());
  EXPECT_EQ(copy->GetParent(), mol.get());
  EXPECT_EQ(copy->GetBeginAtom(), bond->GetBeginAtom());
  EXPECT_EQ(copy->GetIdx(), 0u);
  EXPECT_EQ(copy->GetOrder(), 2u);
  EXPECT_STREQ(copy->GetType(), "ar");
  EXPECT_TRUE(copy->IsChiral());
  EXPECT_TRUE(copy->IsAromatic());
  // The copy knows its parent and both ends, but the atoms do not know the copy: the begin atom
  // still lists one bond.
  EXPECT_EQ(Testing::Drain(bond->GetBeginAtom()->GetBonds()).size(), 1u);

  QZBondBase* fresh = mol->NewBond(nullptr, nullptr, 0);
  // Unlike a created copy, this takes over the properties but not the ends, and the target keeps
  // its own index 1.
  EXPECT_TRUE(fresh->CopyFrom(*bond));
  EXPECT_EQ(fresh->GetOrder(), 2u);
  EXPECT_EQ(fresh->GetIntType(), 5);
  EXPECT_TRUE(fresh->IsInRing());
  EXPECT_EQ(fresh->GetBeginAtom(), nullptr);
  EXPECT_EQ(fresh->GetIdx(), 1u);
  EXPECT_STREQ(fresh->GetType(), "ar");
}

TEST(BondRecordTests, TypeIdentity) {
  auto mol = BuildMol({6, 6}, {{0, 1}});
  QZBondBase* bond = Testing::Bonds(*mol)[0];
  QZAtomBase* atom = bond->GetBeginAtom();
  // A type id is the 64-bit FNV-1a hash of a class name written as text, so each character counts,
  // spaces included. The literals must stay as they are even if the C++ classes are renamed.
  EXPECT_EQ(bond->GetTypeId(), QZSystem::QZFnv1a64("class QZChem::QZBondTmplt<class QZChem::QZBondBaseImpl>"));
  EXPECT_TRUE(bond->IsOfType(QZSystem::QZFnv1a64("class QZChem::QZBondBase")));
  EXPECT_TRUE(bond->IsOfType(QZSystem::QZFnv1a64("class QZSystem::QZBase")));
  EXPECT_FALSE(bond->IsOfType(QZSystem::QZFnv1a64("class QZChem::QZAtomBase")));
  EXPECT_EQ(atom->GetTypeId(), QZSystem::QZFnv1a64("class QZChem::QZAtomTmplt<class QZChem::QZAtomBaseImpl>"));
  EXPECT_TRUE(atom->IsOfType(QZSystem::QZFnv1a64("class QZChem::QZAtomBase")));
  EXPECT_FALSE(atom->IsOfType(QZSystem::QZFnv1a64("class QZChem::QZBondBase")));
  // The adjacent literals join into one name before hashing; the space in "> >" is part of it.
  EXPECT_EQ(mol->GetTypeId(),
            QZSystem::QZFnv1a64("class QZChem::QZMolTmplt<class QZChem::QZMolBaseImpl<class "
                                "QZChem::QZAtomTmplt<class QZChem::QZAtomBaseImpl>,class "
                                "QZChem::QZBondTmplt<class QZChem::QZBondBaseImpl> > >"));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZFnv1a64("class QZChem::QZMolBase")));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZFnv1a64("class QZSystem::QZBase")));
  EXPECT_FALSE(mol->IsOfType(QZSystem::QZFnv1a64("class QZChem::QZMCMolBase")));
}

}  // namespace
}  // namespace QZChem
