#include "chem/perceive/hydrogen_conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/predicates.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/test_mol.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Mol;

unsigned Hydrogens(const QZMolBase& mol) { return QZCountAtoms(mol, QZIsHydrogen()); }

TEST(MakeHydrogensExplicitTests, AtomsAtTheParentsPosition) {
  auto mol = Mol("CO");
  QZAtomBase* c = Atoms(*mol)[0];
  const double at[3] = {1.0, 2.0, 3.0};
  mol->SetCoords(c, at);
  EXPECT_TRUE(QZMakeAtomHydrogensExplicit(*mol, *c));
  EXPECT_EQ(c->GetImplicitHCount(), 0u);
  EXPECT_EQ(Hydrogens(*mol), 3u);
  for (QZAtomBase* a : Atoms(*mol)) {
    if (a->GetAtomicNum() != 1) continue;
    EXPECT_TRUE(a->IsConnected(c));
    EXPECT_EQ(c->GetBond(a)->GetOrder(), 1u);
    double xyz[3];
    mol->GetCoords(a, xyz);
    EXPECT_EQ(xyz[0], 1.0);
    EXPECT_EQ(xyz[2], 3.0);
  }
  EXPECT_TRUE(QZMakeAtomHydrogensExplicit(*mol, *c));  // nothing left to do
  EXPECT_EQ(Hydrogens(*mol), 3u);
}

TEST(MakeHydrogensExplicitTests, HeteroAtomsOnly) {
  auto mol = Mol("CC(=O)NC");
  EXPECT_TRUE(QZMakeHydrogensExplicit(*mol, true, false));
  EXPECT_EQ(Hydrogens(*mol), 1u);
  EXPECT_EQ(Atoms(*mol)[0]->GetImplicitHCount(), 3u);
  EXPECT_TRUE(QZMakeHydrogensExplicit(*mol, false, false));
  EXPECT_EQ(Hydrogens(*mol), 7u);
}

TEST(MakeHydrogensImplicitTests, FoldsAndKeeps) {
  auto mol = Mol("[H]OC([H])([H])[2H]");
  EXPECT_TRUE(QZMakeHydrogensImplicit(*mol, true, false, true));
  // The polar hydrogen and the deuterium stay; two hydrogens are folded.
  EXPECT_EQ(Hydrogens(*mol), 2u);
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  EXPECT_EQ(atoms[2]->GetImplicitHCount(), 2u);
  EXPECT_FALSE(QZMakeHydrogensImplicit(*mol, true, false, true));  // nothing more to fold
  // Without keeping isotopes the deuterium is folded and its isotope lost.
  EXPECT_TRUE(QZMakeHydrogensImplicit(*mol, false, false, false));
  EXPECT_EQ(Hydrogens(*mol), 0u);
  atoms = Atoms(*mol);
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), 1u);
  EXPECT_EQ(atoms[1]->GetImplicitHCount(), 3u);

  QZGraphMolecule empty;
  EXPECT_FALSE(QZMakeHydrogensImplicit(empty, false, false, false));
}

TEST(MakeHydrogensImplicitTests, HydrogensThatNeverFold) {
  // A charged hydrogen, a bridging hydrogen, a hydrogen with its own hydrogen count.
  auto mol = Mol("C[H+].B1[H]B[H]1.C[H]");
  Atoms(*mol)[7]->SetImplicitHCount(1);
  EXPECT_FALSE(QZMakeHydrogensImplicit(*mol, false, false, false));
  EXPECT_EQ(Hydrogens(*mol), 4u);
  // Hydrogen gas: one hydrogen is folded into the other.
  auto h2 = Mol("[H][H]");
  EXPECT_TRUE(QZMakeHydrogensImplicit(*h2, false, false, false));
  ASSERT_EQ(Atoms(*h2).size(), 1u);
  EXPECT_EQ(Atoms(*h2)[0]->GetImplicitHCount(), 1u);
}

// CHDTF with atom stereo: its hydrogens differ only by isotope and carry the centre.
TEST(MakeHydrogensImplicitTests, IsotopicStereocentre) {
  auto build = [] {
    auto mol = Mol("FC([H])([2H])[3H]");
    std::vector<QZAtomBase*> a = Atoms(*mol);
    EXPECT_TRUE(a[1]->SetStereo({a[0], a[2], a[3], a[4]}, QZSystem::QZTagAtomStereo, 2));
    return mol;
  };
  auto kept = build();
  QZAtomBase* c = Atoms(*kept)[1];
  EXPECT_TRUE(QZIsIsotopicHydrogenStereoCenter(*c));
  EXPECT_FALSE(QZMakeHydrogensImplicit(*kept, false, true, false));
  EXPECT_EQ(Hydrogens(*kept), 3u);

  auto folded = build();
  EXPECT_TRUE(QZMakeHydrogensImplicit(*folded, false, false, false));
  EXPECT_EQ(Hydrogens(*folded), 0u);
  EXPECT_EQ(Atoms(*folded)[1]->GetImplicitHCount(), 3u);

  unsigned counts[4];
  auto fresh = build();
  EXPECT_TRUE(QZAtomCountHydrogenIsotopes(*Atoms(*fresh)[1], counts));
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(counts[1], 0u);
  EXPECT_EQ(counts[2], 1u);
  EXPECT_EQ(counts[3], 1u);
  // Two natural hydrogens: not a centre carried by isotopes.
  auto plain = Mol("FC([H])([H])Cl");
  std::vector<QZAtomBase*> p = Atoms(*plain);
  p[1]->SetStereo({p[0], p[2], p[3], p[4]}, QZSystem::QZTagAtomStereo, 2);
  EXPECT_FALSE(QZIsIsotopicHydrogenStereoCenter(*p[1]));
  // Only implicit hydrogens: nothing explicit to count.
  auto implicitOnly = Mol("CO");
  EXPECT_FALSE(QZAtomCountHydrogenIsotopes(*Atoms(*implicitOnly)[0], counts));
  EXPECT_EQ(counts[0], 3u);
}

TEST(MakeHydrogensImplicitTests, StereoSurvivesFolding) {
  auto mol = Mol("FC(Cl)(Br)[H]");
  std::vector<QZAtomBase*> a = Atoms(*mol);
  ASSERT_TRUE(a[1]->SetStereo({a[0], a[2], a[3], a[4]}, QZSystem::QZTagAtomStereo, 3));
  const unsigned before = a[1]->GetStereo({a[0], a[2], a[3], a[4]}, QZSystem::QZTagAtomStereo);
  // With keepStereo the hydrogen would stay: an explicit natural hydrogen on a centre
  // counts as telling it apart.
  EXPECT_FALSE(QZMakeHydrogensImplicit(*mol, false, true, true));
  EXPECT_TRUE(QZMakeHydrogensImplicit(*mol, false, false, true));
  EXPECT_EQ(a[1]->GetImplicitHCount(), 1u);
  EXPECT_EQ(a[1]->GetStereo({a[0], a[2], a[3]}, QZSystem::QZTagAtomStereo), before);
  EXPECT_EQ(a[1]->GetStereo({a[2], a[0], a[3]}, QZSystem::QZTagAtomStereo), before == 2 ? 3u : 2u);
}

TEST(HydrogenFoldTargetTests, TargetsAndStereoBonds) {
  auto mol = Mol("C([H])(F)=C([2H])[H]");
  std::vector<QZAtomBase*> a = Atoms(*mol);
  // Atoms: 0 C, 1 H, 2 F, 3 C, 4 D, 5 H.
  EXPECT_EQ(QZHydrogenFoldTarget(*a[1], nullptr, false, false, false), a[0]);
  EXPECT_EQ(QZHydrogenFoldTarget(*a[1], a[3], false, false, false), a[0]);  // not bonded to it
  EXPECT_EQ(QZHydrogenFoldTarget(*a[0], nullptr, false, false, false), nullptr);
  EXPECT_EQ(QZHydrogenFoldTarget(*a[4], nullptr, false, false, true), nullptr);
  EXPECT_FALSE(QZIsIsotopicHydrogenStereoBondAtom(*a[3]));
  QZBondBase* db = a[0]->GetBond(a[3]);
  ASSERT_TRUE(db->SetStereo({a[2], a[4]}, QZSystem::QZTagBondStereo, 4));
  // The far end's hydrogens differ by isotope: both ends' hydrogens must stay.
  EXPECT_TRUE(QZIsIsotopicHydrogenStereoBondAtom(*a[3]));
  EXPECT_TRUE(QZIsIsotopicHydrogenStereoBondAtom(*a[0]));
  EXPECT_EQ(QZHydrogenFoldTarget(*a[5], nullptr, false, true, false), nullptr);
  EXPECT_EQ(QZHydrogenFoldTarget(*a[5], nullptr, false, false, false), a[3]);
  EXPECT_FALSE(QZIsIsotopicHydrogenStereoBondAtom(*a[2]));
}

}  // namespace
}  // namespace QZChem
