#include "chem/model/mdl_chiral_flag.h"

#include <gtest/gtest.h>

#include "chem/model/graph_mol.h"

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

}  // namespace
}  // namespace QZChem
