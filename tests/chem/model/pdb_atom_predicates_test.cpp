/*
 * Checks that QZIsCAlpha accepts an atom only when it is carbon, carries residue data and has the
 * blank-padded name " CA ", and that a copy made through the base interface agrees.
 */
#include "chem/model/pdb_atom_predicates.h"

#include <gtest/gtest.h>

#include <memory>

#include "chem/model/residue.h"
#include "chem/model/graph_mol.h"

namespace QZChem {
namespace {

TEST(PDBAtomPredicateTests, AlphaCarbonNeedsCarbonResidueAndTheStandardName) {
  QZGraphMolecule mol;
  QZAtomBase* ca = mol.NewAtom(6u);
  ca->SetName(" CA ");
  const QZIsCAlpha isCAlpha;
  EXPECT_FALSE(isCAlpha(*ca));  // no residue data
  QZAtomSetResidue(*ca, QZResidue());
  EXPECT_TRUE(isCAlpha(*ca));
  std::unique_ptr<QZAtomPred> copy(isCAlpha.CreateCopy());
  EXPECT_TRUE((*copy)(*ca));

  QZAtomBase* unpadded = mol.NewAtom(6u);
  unpadded->SetName("CA");
  QZAtomSetResidue(*unpadded, QZResidue());
  EXPECT_FALSE(isCAlpha(*unpadded));

  // Name and residue data both fit here, so the element alone causes the rejection.
  QZAtomBase* calcium = mol.NewAtom(20u);
  calcium->SetName(" CA ");
  QZAtomSetResidue(*calcium, QZResidue());
  EXPECT_FALSE(isCAlpha(*calcium));
}

}  // namespace
}  // namespace QZChem
