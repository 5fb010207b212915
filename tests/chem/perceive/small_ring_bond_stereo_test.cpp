/*
 * Checks that the clean-up removes cis/trans stereo from double bonds in small rings and keeps it
 * elsewhere. Each SMILES is parsed, given ring flags and cleaned, and the stereo of its double
 * bond is read before and after.
 */
#include "chem/perceive/small_ring_bond_stereo.h"

#include <gtest/gtest.h>

#include <memory>

#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/smiles/parse_smiles.h"
#include "system/tags.h"

namespace QZChem {
namespace {

// Whether the molecule's only double bond keeps cis/trans stereo after the clean-up.
bool KeepsStereo(const char* smiles) {
  QZGraphMolecule mol;
  const QZSmilesParseOptions options;
  EXPECT_TRUE(QZParseSmiles(mol, smiles, &options)) << smiles;
  QZAssignRingFlags(mol);
  const QZBondBase* doubleBond = nullptr;
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (bonds->Target()->GetOrder() == 2) doubleBond = bonds->Target();
  EXPECT_NE(doubleBond, nullptr) << smiles;
  // The expectation above does not stop the function, so this return avoids using a null pointer.
  if (doubleBond == nullptr) return false;
  // Without this check a SMILES parsed without stereo would look as if the clean-up had removed
  // it.
  EXPECT_TRUE(doubleBond->HasStereoSpecified(QZSystem::QZTagBondStereo)) << smiles << ": written stereo";
  EXPECT_TRUE(QZClearSmallRingBondStereo(mol));
  return doubleBond->HasStereoSpecified(QZSystem::QZTagBondStereo);
}

TEST(SmallRingBondStereoTest, RingsOfUpToSixAtomsLoseTheirDoubleBondStereo) {
  // Ring sizes here are 4, 6, 7 and 8, so the limit is tested on both sides.
  EXPECT_FALSE(KeepsStereo("F/C1=C(/F)CC1"));
  EXPECT_FALSE(KeepsStereo("F/C1=C(/F)CCCC1"));
  EXPECT_TRUE(KeepsStereo("F/C1=C(/F)CCCCC1"));
  EXPECT_TRUE(KeepsStereo("F/C1=C(/F)CCCCCC1"));
  EXPECT_TRUE(KeepsStereo("F/C=C/F"));
  // A double bond beside a ring, not in it.
  EXPECT_TRUE(KeepsStereo("F/C=C/C1CC1"));
}

TEST(SmallRingBondStereoTest, MoleculesWithoutStereoAreLeftAlone) {
  QZGraphMolecule mol;
  // An empty molecule, and below a ring without stereo marks, still return true: the result does
  // not tell whether anything was cleared.
  EXPECT_TRUE(QZClearSmallRingBondStereo(mol));
  const QZSmilesParseOptions options;
  ASSERT_TRUE(QZParseSmiles(mol, "C1=CCCCC1", &options));
  EXPECT_TRUE(QZClearSmallRingBondStereo(mol));
  EXPECT_EQ(mol.NumBonds(), 6u);
}

}  // namespace
}  // namespace QZChem
