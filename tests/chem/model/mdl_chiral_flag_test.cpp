#include "chem/model/mdl_chiral_flag.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/graph_mol.h"
#include "system/tags.h"

namespace QZChem {
namespace {

TEST(MDLChiralFlagTest, AbsentFalseAndTrueAreThreeStates) {
  QZGraphMolecule mol;
  EXPECT_FALSE(QZMDLHasChiralFlag(mol));
  EXPECT_TRUE(QZMDLSetChiralFlag(mol, false));
  EXPECT_TRUE(QZMDLHasChiralFlag(mol));
  EXPECT_FALSE(mol.GetData<bool>("MDLParity"));
  EXPECT_TRUE(QZMDLSetChiralFlag(mol, true));
  EXPECT_TRUE(mol.GetData<bool>("MDLParity"));
  // One item, replaced in place.
  mol.DeleteData("MDLParity");
  EXPECT_FALSE(QZMDLHasChiralFlag(mol));
}

TEST(MDLChiralFlagTest, SettingAnAtomParityFlagsTheMoleculeChiral) {
  EXPECT_STREQ(QZGetMDLParityTagName(), "MDLParity");
  EXPECT_STREQ(QZGetMDLAtomParityTagName(), "MDLAtomParity");
  EXPECT_EQ(QZGetMDLAtomParityTag(), QZSystem::QZGetTagId("MDLAtomParity"));
  EXPECT_FALSE(QZMDLSetAtomParity(nullptr, 1));

  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6);
  ASSERT_TRUE(QZMDLSetChiralFlag(mol, false));
  // Parity 0 is stored, and still flags the molecule chiral.
  EXPECT_TRUE(QZMDLSetAtomParity(atom, 0));
  EXPECT_TRUE(atom->HasData("MDLAtomParity"));
  EXPECT_EQ(atom->GetData<unsigned>("MDLAtomParity"), 0u);
  EXPECT_TRUE(mol.GetData<bool>("MDLParity"));
  EXPECT_TRUE(QZMDLSetAtomParity(atom, 2));
  EXPECT_EQ(atom->GetData<unsigned>("MDLAtomParity"), 2u);

  // A refused store (the tag holds a string) leaves the flag alone.
  QZGraphMolecule other;
  QZAtomBase* typed = other.NewAtom(6);
  typed->SetData<std::string>("MDLAtomParity", "x");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(QZMDLSetAtomParity(typed, 1));
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(QZMDLHasChiralFlag(other));
}

}  // namespace
}  // namespace QZChem
