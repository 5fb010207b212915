/*
 * Builds small molecules by hand, without coordinates, and checks the charge assigned to each atom
 * and the net charge of the whole molecule. Elements, bonds, hydrogen counts, residues and preset
 * charges must be in place before the assignment call, which writes its results into the atoms and
 * may raise a bond's order.
 */
#include "chem/perceive/formal_charges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "chem/model/graph_mol.h"
#include "chem/perceive/placed_mol.h"

namespace QZChem {
namespace {

using Testing::MakeResidue;
using Testing::SetResidue;

TEST(FormalChargeTests, LoneIonsTakeTheirUsualCharge) {
  struct Case {
    unsigned element;
    const char* residue;  // null: none
    double partial;
    int expected;
  };
  // Rows sharing an element show what decides: iron gives 2 with no residue, 3 in " FE" and 2 in
  // "FE2". A partial charge outweighs the residue name, and 3.7 in "FE2" gives 3, not the nearest
  // integer 4.
  const Case cases[] = {
      {11, nullptr, 0.0, 1}, {17, nullptr, 0.0, -1}, {12, nullptr, 0.0, 2}, {13, nullptr, 0.0, 3},
      {26, " FE", 0.0, 3},   {26, "FE2", 0.0, 2},    {26, nullptr, 0.0, 2}, {26, "FE2", 3.7, 3},
      {29, " CU", 0.0, 2},   {29, nullptr, 0.0, 1},  {80, nullptr, 2.0, 2}, {80, nullptr, 0.0, 1},
      {23, "  V", 0.0, 3},   {23, nullptr, 0.0, 5},  {92, nullptr, 4.2, 4}, {92, nullptr, 0.0, 0},
      {6, nullptr, 0.0, 0},  {1, nullptr, 0.0, 1},   {74, nullptr, 0.0, 6}, {54, nullptr, 0.0, 0},
  };
  for (const Case& c : cases) {
    QZGraphMolecule mol;
    QZAtomBase* atom = mol.NewAtom(c.element);
    atom->SetPartialCharge(c.partial);
    if (c.residue != nullptr) SetResidue(atom, MakeResidue(c.residue, 1));
    QZAssignFormalChargesFromValence(mol);
    EXPECT_EQ(atom->GetFormalCharge(), c.expected) << c.element << " " << (c.residue ? c.residue : "-");
  }
}

TEST(FormalChargeTests, ValenceGivesTheChargeOfBondedAtoms) {
  // Methoxide oxygen -1, ammonium-like N with four bonds +1, a charged atom unchanged.
  QZGraphMolecule mol;
  QZAtomBase* c = mol.NewAtom(6);
  c->SetImplicitHCount(3);
  QZAtomBase* o = mol.NewAtom(8);
  mol.NewBond(c, o, 1);
  QZAtomBase* n = mol.NewAtom(7);
  n->SetImplicitHCount(3);
  mol.NewBond(c, n, 1);
  // The second bond takes a hydrogen's place: two bonds and two hydrogens make valence 4, so the
  // carbon stays neutral.
  c->SetImplicitHCount(2);
  QZAtomBase* s = mol.NewAtom(16);
  s->SetFormalCharge(-2);
  QZAssignFormalChargesFromValence(mol);
  EXPECT_EQ(o->GetFormalCharge(), -1);
  EXPECT_EQ(n->GetFormalCharge(), 1);
  EXPECT_EQ(c->GetFormalCharge(), 0);
  EXPECT_EQ(s->GetFormalCharge(), -2);
}

TEST(FormalChargeTests, BondedCarbanionsBecomeADoubleBond) {
  QZGraphMolecule mol;
  QZAtomBase* a = mol.NewAtom(6);
  QZAtomBase* b = mol.NewAtom(6);
  a->SetImplicitHCount(2);
  b->SetImplicitHCount(2);
  // Each carbon has two hydrogens and one bond, valence 3; order 2 brings both to 4, leaving no
  // charge.
  QZBondBase* bond = mol.NewBond(a, b, 1);
  QZAssignFormalChargesFromValence(mol);
  EXPECT_EQ(bond->GetOrder(), 2u);
  EXPECT_EQ(a->GetFormalCharge(), 0);
  EXPECT_EQ(b->GetFormalCharge(), 0);
  // A carbon of valence 3 next to a nitrogen is a cation, and is not paired.
  QZGraphMolecule iminium;
  QZAtomBase* c = iminium.NewAtom(6);
  QZAtomBase* n = iminium.NewAtom(7);
  c->SetImplicitHCount(2);
  n->SetImplicitHCount(2);
  iminium.NewBond(c, n, 1);
  QZAssignFormalChargesFromValence(iminium);
  EXPECT_EQ(c->GetFormalCharge(), 1);
}

TEST(NetChargeTests, PartialChargesRoundHalfAwayFromZero) {
  struct Case {
    double p, q;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The sum is rounded, not each atom's charge: 0.4 + 0.2 = 0.6 gives 1. A NaN adds nothing, and
  // sums beyond the int range stop at its limits.
  for (const Case& c : {Case{0.4, 0.2, 1}, Case{-0.4, -0.2, -1}, Case{0.2, 0.2, 0}, Case{0.25, 0.25, 1},
                        Case{nan, 0.6, 1}, Case{1e300, 1e300, 2147483647}, Case{-1e300, -1e300, -2147483647 - 1}}) {
    QZGraphMolecule mol;
    mol.NewAtom(6)->SetPartialCharge(c.p);
    mol.NewAtom(6)->SetPartialCharge(c.q);
    EXPECT_TRUE(QZHasPartialCharges(mol));
    EXPECT_EQ(QZNetCharge(mol), c.expected) << c.p << " " << c.q;
  }
  QZGraphMolecule formal;
  formal.NewAtom(7)->SetFormalCharge(1);
  formal.NewAtom(8)->SetFormalCharge(-1);
  formal.NewAtom(8)->SetFormalCharge(-1);
  // A NaN alone doesn't count as a partial charge, so the formal charges are summed: 1 - 1 - 1 =
  // -1.
  formal.NewAtom(6)->SetPartialCharge(nan);
  EXPECT_FALSE(QZHasPartialCharges(formal));
  EXPECT_EQ(QZNetCharge(formal), -1);
}

}  // namespace
}  // namespace QZChem
