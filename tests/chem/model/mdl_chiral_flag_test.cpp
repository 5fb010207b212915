/*
 * Exercises the chiral flag and the atom parities, which live in generic data. The molecule's flag
 * and the active conformer's flag are separate items, and a missing flag differs from a stored
 * false. Storing an atom parity also raises the flag of the molecule that owns the atom, so the
 * parity tests read both places.
 */
#include "chem/model/mdl_chiral_flag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "system/tags.h"

namespace QZChem {
namespace {

TEST(MDLChiralFlagTest, AbsentFalseAndTrueAreThreeStates) {
  QZGraphMolecule mol;
  EXPECT_FALSE(QZMDLHasChiralFlag(mol));
  EXPECT_TRUE(QZMDLSetChiralFlag(mol, false));
  // A stored false counts as present; only the value read on the next line tells it from true.
  EXPECT_TRUE(QZMDLHasChiralFlag(mol));
  EXPECT_FALSE(mol.GetData<bool>("MDLParity"));
  EXPECT_TRUE(QZMDLSetChiralFlag(mol, true));
  EXPECT_TRUE(mol.GetData<bool>("MDLParity"));
  // One item, replaced in place.
  mol.DeleteData("MDLParity");
  EXPECT_FALSE(QZMDLHasChiralFlag(mol));
}

TEST(MDLChiralFlagTest, ClearParityRemovesAtomParitiesAndTheFlag) {
  QZGraphMolecule mol;
  QZAtomBase* a = mol.NewAtom(6);
  QZAtomBase* b = mol.NewAtom(7);
  a->SetData<unsigned>(QZGetMDLAtomParityTag(), 1u);
  b->SetData<unsigned>(QZGetMDLAtomParityTag(), 3u);
  QZMDLSetChiralFlag(mol, true);
  // An unrelated item on the same molecule, which the clearing must not touch.
  mol.SetData<int>("other", 7);
  QZMDLClearParity(mol);
  EXPECT_FALSE(a->HasData(QZGetMDLAtomParityTag()));
  EXPECT_FALSE(b->HasData(QZGetMDLAtomParityTag()));
  EXPECT_FALSE(QZMDLHasChiralFlag(mol));
  EXPECT_EQ(mol.GetData<int>("other"), 7);
}

TEST(MDLChiralFlagTest, ActiveConformerForms) {
  QZMol mol;
  mol->NewAtom(6);
  QZConfBase* second = mol->NewConf(mol->GetActive());
  EXPECT_FALSE(QZMDLActiveConfHasChiralFlag(*mol));
  // Absent reads as 0, the same as a stored false, so callers that must tell them apart need the
  // Has call as well.
  EXPECT_EQ(QZMDLGetActiveConfChiralFlag(*mol), 0u);
  ASSERT_TRUE(mol->SetActive(second));
  QZMDLSetActiveConfChiralFlag(*mol, true);
  EXPECT_TRUE(QZMDLHasChiralFlag(*second));
  EXPECT_TRUE(QZMDLActiveConfHasChiralFlag(*mol));
  EXPECT_EQ(QZMDLGetActiveConfChiralFlag(*mol), 1u);
  EXPECT_FALSE(QZMDLHasChiralFlag(*mol));  // the molecule's own flag is another one
  QZMDLSetActiveConfChiralFlag(*mol, false);
  EXPECT_TRUE(QZMDLActiveConfHasChiralFlag(*mol));
  EXPECT_EQ(QZMDLGetActiveConfChiralFlag(*mol), 0u);

  // With the conformers gone there is no active one: the queries answer as for an absent flag, and
  // the setter must simply return.
  mol->DeleteConfs();
  EXPECT_FALSE(QZMDLActiveConfHasChiralFlag(*mol));
  EXPECT_EQ(QZMDLGetActiveConfChiralFlag(*mol), 0u);
  QZMDLSetActiveConfChiralFlag(*mol, true);  // nothing to set it on
}

TEST(MDLChiralFlagTest, SettingAnAtomParityFlagsTheMoleculeChiral) {
  EXPECT_STREQ(QZGetMDLParityTagName(), "MDLParity");
  EXPECT_STREQ(QZGetMDLAtomParityTagName(), "MDLAtomParity");
  EXPECT_EQ(QZGetMDLAtomParityTag(), QZSystem::QZGetTagId("MDLAtomParity"));
  EXPECT_FALSE(QZMDLSetAtomParity(nullptr, 1));

  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6);
  // Starts from false so that the later true can only come from storing the parity.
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
  // No flag was set on this molecule before, so one raised by the failed call would show up as
  // present.
  EXPECT_FALSE(QZMDLHasChiralFlag(other));
}

}  // namespace
}  // namespace QZChem
