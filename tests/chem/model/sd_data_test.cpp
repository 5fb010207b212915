/*
 * Checks the tagged texts kept on a molecule: adding, replacing, listing, copying and deleting
 * them, for SD data and for PDB data. Each kind sits in its own container item on the molecule,
 * found by its own container tag, and keeps repeated tags in the order they were added. Two
 * helpers flatten the listing iterators into "tag=value" strings, so one comparison covers order,
 * repeats and content. The last test puts a plain string where the container belongs and expects
 * it to survive.
 */
#include "chem/model/sd_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using QZSystem::QZGetTagIdFromString;

// Uses the general lookup by tag id and container tag; the same function reads PDB data when given
// the other container tag.
std::string SD(const QZSystem::QZBase& mol, const std::string& tag) {
  return QZGetSDData(mol, QZGetTagIdFromString(tag), QZGetSDDataTag());
}

// Takes ownership of the iterator, which is deleted on return. The strings are copied out, so the
// result outlives it.
std::vector<std::string> Copies(QZSystem::QZIterBase<QZSDDataPair>* iter) {
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> owned(iter);
  std::vector<std::string> out;
  for (; owned->IsValid(); owned->Next()) out.push_back(owned->Target()->tag + "=" + owned->Target()->value);
  return out;
}

std::vector<std::string> Items(QZSystem::QZIterBase<QZSystem::QZBaseData>* iter) {
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> owned(iter);
  std::vector<std::string> out;
  for (; owned->IsValid(); owned->Next()) {
    // The cast is unchecked and holds only because the values listed here were added as strings;
    // an item of another type must not reach it.
    const auto* item = static_cast<const QZSystem::QZBaseDataT<std::string>*>(owned->Target());
    out.push_back(std::string(QZSystem::QZGetTagName(item->GetTag())) + "=" + item->GetValue());
  }
  return out;
}

TEST(SDDataTests, RepeatedTagsKeepOrderAndSetChangesTheFirst) {
  QZGraphMolecule mol;
  EXPECT_FALSE(QZHasSDData(mol));
  EXPECT_EQ(SD(mol, "A"), "");
  ASSERT_TRUE(QZAddSDData(mol, "A", "1"));
  EXPECT_TRUE(QZHasSDData(mol));
  ASSERT_TRUE(QZAddSDData(mol, "A", "2"));
  EXPECT_EQ(SD(mol, "A"), "1");
  EXPECT_EQ(Items(QZGetSDDataPairs(mol)), (std::vector<std::string>{"A=1", "A=2"}));
  // Set replaces the first "A" and leaves the second alone, whereas Add appends even when the tag
  // exists.
  ASSERT_TRUE(QZSetSDDataText(mol, "A", "3"));
  EXPECT_EQ(Copies(QZGetSDDataPairCopies(mol)), (std::vector<std::string>{"A=3", "A=2"}));
  EXPECT_EQ(SD(mol, "missing"), "");
}

TEST(SDDataTests, TagTextsAreExactAndMayBeEmpty) {
  QZGraphMolecule mol;
  ASSERT_TRUE(QZSetSDDataText(mol, "Name", "x"));
  // Reads the text without the SD functions, which fixes the storage layout: a QZTagData item
  // holding a std::string under the tag's id.
  EXPECT_EQ(mol.GetData<QZTagData>(QZGetSDDataTag()).GetData<std::string>(QZGetTagIdFromString("Name")), "x");
  QZAddSDData(mol, "name", "y");
  QZAddSDData(mol, "", "z");
  EXPECT_EQ(SD(mol, "Name"), "x");
  EXPECT_EQ(SD(mol, "name"), "y");
  EXPECT_EQ(Copies(QZGetSDDataPairCopies(mol)), (std::vector<std::string>{"Name=x", "name=y", "=z"}));
}

TEST(SDDataTests, CopyAndDelete) {
  QZGraphMolecule mol;
  QZGraphMolecule other;
  EXPECT_FALSE(QZDeleteSDData(mol));
  QZAddSDData(other, "A", "1");
  QZAddSDData(other, "B", "2");
  QZAddSDData(mol, "C", "0");
  // Copying a molecule onto itself is refused and adds nothing: "C=0" appears once in the list
  // below.
  EXPECT_FALSE(QZCopySDData(mol, mol));
  EXPECT_TRUE(QZCopySDData(mol, other));
  // Copying appends without looking for duplicates, so the second call brings A and B in again.
  EXPECT_TRUE(QZCopySDData(mol, other));
  EXPECT_EQ(Copies(QZGetSDDataPairCopies(mol)), (std::vector<std::string>{"C=0", "A=1", "B=2", "A=1", "B=2"}));
  EXPECT_TRUE(QZDeleteSDData(mol));
  EXPECT_FALSE(QZHasSDData(mol));
  // Deleting removes the container item itself, not just the texts in it.
  EXPECT_FALSE(mol.HasData(QZGetSDDataTag()));
  EXPECT_TRUE(QZHasSDData(other));
}

TEST(SDDataTests, PDBDataIsKeptApartFromSDData) {
  QZGraphMolecule mol;
  QZGraphMolecule other;
  ASSERT_TRUE(QZAddPDBData(mol, "HEADER", "    HYDROLASE"));
  QZAddPDBData(mol, "REMARK", "   2 RESOLUTION.");
  EXPECT_TRUE(QZHasPDBData(mol));
  EXPECT_FALSE(QZHasSDData(mol));
  // The leading blanks belong to the value and must come back untrimmed.
  EXPECT_EQ(QZGetSDData(mol, QZGetTagIdFromString("HEADER"), QZGetPDBDataTag()), "    HYDROLASE");
  EXPECT_EQ(Items(QZGetPDBDataPairs(mol)), (std::vector<std::string>{"HEADER=    HYDROLASE", "REMARK=   2 RESOLUTION."}));
  EXPECT_FALSE(QZCopyPDBData(mol, mol));
  EXPECT_TRUE(QZCopyPDBData(other, mol));
  EXPECT_EQ(Copies(QZGetPDBDataPairCopies(other)).size(), 2u);
  EXPECT_TRUE(QZDeletePDBData(mol));
  EXPECT_FALSE(QZHasPDBData(mol));
  EXPECT_FALSE(QZDeletePDBData(mol));
}

TEST(SDDataTests, AStringUnderTheContainerTagIsNeverUsedAsAContainer) {
  QZGraphMolecule mol;
  mol.SetData<std::string>("SDTagData", "from a file");
  // The captured text is dropped further down, so this test does not fix which calls warn or how
  // often.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QZHasSDData(mol));
  EXPECT_EQ(SD(mol, "A"), "");
  EXPECT_FALSE(QZAddSDData(mol, "A", "1"));
  EXPECT_TRUE(Items(QZGetSDDataPairs(mol)).empty());
  QZGraphMolecule other;
  // Copying succeeds although the source has no usable container, and the target ends up without
  // SD data.
  EXPECT_TRUE(QZCopySDData(other, mol));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(QZHasSDData(other));
  EXPECT_EQ(mol.GetData<std::string>("SDTagData"), "from a file");
}

}  // namespace
}  // namespace QZChem
