/*
 * Exercises the CIF text attached to a molecule. Missing text reads as empty, appending creates or
 * extends it, deleting reports whether there was any, and copying gives the target a value of its
 * own. The text is also reachable as SD data under the CIF tag, so both routes must give the same
 * string.
 */
#include "chem/model/cif_block.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/model/mol_handle.h"
#include "chem/model/tag_data.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

TEST(CIFBlockTest, AMoleculeWithoutAHeader) {
  QZGraphMol mol;
  EXPECT_FALSE(QZHasCIFBlock(*mol));
  EXPECT_EQ(QZGetCIFBlock(*mol), "");
  EXPECT_FALSE(QZDeleteCIFBlock(*mol));
  EXPECT_TRUE(QZAppendCIFBlock(*mol, "data_x\n"));
  EXPECT_TRUE(QZHasCIFBlock(*mol));
  EXPECT_EQ(QZGetCIFBlock(*mol), "data_x\n");
  EXPECT_TRUE(QZAppendCIFBlock(*mol, "_entry.id x\n"));
  EXPECT_EQ(QZGetCIFBlock(*mol), "data_x\n_entry.id x\n");
  EXPECT_EQ(QZGetSDData(*mol, QZGetCIFBlockTag(), QZGetCIFBlockTag()), "data_x\n_entry.id x\n");
  EXPECT_TRUE(QZDeleteCIFBlock(*mol));
  EXPECT_FALSE(QZHasCIFBlock(*mol));
}

TEST(CIFBlockTest, CopiesGoToOtherMoleculesOnly) {
  QZGraphMol mol;
  QZSetCIFBlock(*mol, "data_a\n");
  // A copy onto itself is refused, and the count of 1 below shows that it added no second pair.
  EXPECT_FALSE(QZCopyCIFBlock(*mol, *mol));
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> pairs(QZGetCIFBlockDataIter(*mol));
  EXPECT_EQ(QZSystem::QZCountIter(pairs.release()), 1u);
  EXPECT_EQ(QZGetCIFBlock(*mol), "data_a\n");

  QZGraphMol other;
  EXPECT_TRUE(QZCopyCIFBlock(*other, *mol));
  EXPECT_EQ(QZGetCIFBlock(*other), "data_a\n");
  QZSetCIFBlock(*other, "data_b\n");
  EXPECT_EQ(QZGetCIFBlock(*mol), "data_a\n");
}

}  // namespace
}  // namespace QZChem
