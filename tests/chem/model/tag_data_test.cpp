#include "chem/model/tag_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using QZSystem::QZGetTagId;

const char* const kMismatch = "Warning: data type mismatch found when using generic data\n";

// The pairs as "tag=value" texts, in iteration order.
std::vector<std::string> Pairs(const QZSystem::QZBase& object, unsigned containerTag) {
  std::vector<std::string> out;
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> it(QZGetTagDataPairCopies(object, containerTag));
  for (; it->IsValid(); it->Next()) out.push_back(it->Target()->tag + "=" + it->Target()->value);
  return out;
}

unsigned NumContainers(const QZSystem::QZBase& object, unsigned containerTag) {
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(object.GetDataIterByTag(containerTag));
  return QZSystem::QZCountIter(it.release());
}

class TagDataTest : public ::testing::Test {
 protected:
  const unsigned box_ = QZGetTagId("TestTagDataBox");
  const unsigned a_ = QZGetTagId("A");
  const unsigned b_ = QZGetTagId("B");
  const unsigned c_ = QZGetTagId("C");
  QZGraphMolecule mol_;
};

TEST_F(TagDataTest, TheContainerTypeAndItsDeepCopies) {
  QZTagData data;
  EXPECT_EQ(data.GetTypeId(), QZSystem::QZFnv1a64("class QZChem::QZTagData"));
  EXPECT_TRUE(data.IsOfType(QZSystem::QZTypeId<QZSystem::QZBase>));
  data.AddData<std::string>(a_, "1");
  std::unique_ptr<QZTagData> copy(data.CreateCopy());
  copy->SetData<std::string>(a_, "2");
  EXPECT_EQ(data.GetData<std::string>(a_), "1");

  ASSERT_TRUE(QZAddTagDataPair(mol_, a_, "1", box_));
  std::unique_ptr<QZGraphMolecule> molCopy(mol_.CreateMolCopy());
  QZSetSDData(*molCopy, a_, "changed", box_);
  EXPECT_EQ(QZGetSDData(mol_, a_, box_), "1");
}

TEST_F(TagDataTest, TwoContainersAreReadInOrderAndMergedBySetters) {
  QZAddTagDataPair(mol_, a_, "1", box_);
  QZGraphMolecule other;
  QZAddTagDataPair(other, a_, "2", box_);
  QZAddTagDataPair(other, b_, "3", box_);
  mol_.AppendData(other);
  ASSERT_EQ(NumContainers(mol_, box_), 2u);

  EXPECT_EQ(QZGetSDData(mol_, a_, box_), "1");
  EXPECT_EQ(QZGetSDData(mol_, b_, box_), "3");
  EXPECT_EQ(QZGetLastTagData(mol_, box_)->GetData<std::string>(a_), "2");
  EXPECT_TRUE(QZHasTagDataItem(mol_, b_, box_));
  EXPECT_FALSE(QZHasTagDataItem(mol_, c_, box_));

  // Adding goes to the last container; setting a tag found in the first keeps both.
  QZAddTagDataPair(mol_, c_, "4", box_);
  EXPECT_EQ(Pairs(mol_, box_), (std::vector<std::string>{"A=1", "A=2", "B=3", "C=4"}));
  QZSetSDData(mol_, a_, "5", box_);
  EXPECT_EQ(NumContainers(mol_, box_), 2u);

  // A tag neither holds: appended to the last, then the two are merged, first first.
  const unsigned d = QZGetTagId("D");
  EXPECT_TRUE(QZSetSDData(mol_, d, "6", box_));
  EXPECT_EQ(NumContainers(mol_, box_), 1u);
  EXPECT_EQ(Pairs(mol_, box_), (std::vector<std::string>{"A=5", "A=2", "B=3", "C=4", "D=6"}));
}

// The typed twins follow the same rule: the first container that holds the item, else
// the last, then the containers are merged when two were passed over.
TEST_F(TagDataTest, TypedValuesAndFloatArraysFollowTheSetterRule) {
  EXPECT_EQ(QZGetTagDataValue<double>(mol_, a_, box_), 0.0);
  EXPECT_TRUE(QZSetTagDataValue<double>(mol_, a_, 1.5, box_));
  EXPECT_EQ(QZGetTagDataValue<double>(mol_, a_, box_), 1.5);
  QZGraphMolecule other;
  QZSetTagDataValue<unsigned>(other, b_, 7u, box_);
  mol_.AppendData(other);
  EXPECT_EQ(QZGetTagDataValue<unsigned>(mol_, b_, box_), 7u);
  EXPECT_TRUE(QZSetTagDataValue<double>(mol_, a_, 2.5, box_));
  EXPECT_EQ(NumContainers(mol_, box_), 2u);  // found in the first: nothing passed over

  const float xyz[] = {1, 2, 3};
  EXPECT_TRUE(QZSetTagDataFloatArray(mol_, c_, xyz, 3, box_));
  EXPECT_EQ(NumContainers(mol_, box_), 1u);
  const QZSystem::QZBaseData* item = QZGetLastTagData(mol_, box_)->FindData(c_);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetSize(), 3u);
  EXPECT_EQ(static_cast<const QZSystem::QZBaseDataTPtr<float*>*>(item)->GetArray()[2], 3.0f);
  EXPECT_TRUE(QZSetTagDataFloatArray(mol_, c_, xyz, 2, box_));
  EXPECT_EQ(QZGetLastTagData(mol_, box_)->FindData(c_)->GetSize(), 2u);

  // A value of another type under the tag reads as the default, after the warning.
  testing::internal::CaptureStderr();
  EXPECT_EQ(QZGetTagDataValue<double>(mol_, b_, box_), 0.0);
  EXPECT_FALSE(QZSetTagDataFloatArray(mol_, a_, xyz, 3, box_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kMismatch) + kMismatch);
  EXPECT_EQ(QZGetTagDataValue<double>(mol_, a_, box_), 2.5);
}

TEST_F(TagDataTest, DeleteAndMerge) {
  EXPECT_FALSE(QZMergeTagData(mol_, box_));
  EXPECT_FALSE(QZDeleteTagData(mol_, a_, box_));
  QZAddTagDataPair(mol_, a_, "1", box_);
  QZAddTagDataPair(mol_, b_, "2", box_);
  QZGraphMolecule other;
  QZAddTagDataPair(other, a_, "3", box_);
  mol_.AppendData(other);
  EXPECT_TRUE(QZDeleteTagData(mol_, a_, box_));
  EXPECT_EQ(NumContainers(mol_, box_), 1u);
  EXPECT_EQ(Pairs(mol_, box_), (std::vector<std::string>{"B=2"}));
  EXPECT_TRUE(QZHasTagDataPairs(mol_, box_));
  QZDeleteTagData(mol_, b_, box_);
  EXPECT_FALSE(QZHasTagDataPairs(mol_, box_));  // an empty container holds no pair
}

TEST_F(TagDataTest, CopyPairsAppendsToTheLastContainer) {
  QZGraphMolecule source;
  EXPECT_TRUE(QZCopyTagDataPairs(mol_, source, box_));
  EXPECT_FALSE(mol_.HasData(box_));
  QZAddTagDataPair(source, a_, "1", box_);
  QZAddTagDataPair(mol_, a_, "0", box_);
  EXPECT_TRUE(QZCopyTagDataPairs(mol_, source, box_));
  EXPECT_TRUE(QZCopyTagDataPairs(mol_, mol_, box_));  // the pairs are collected first
  EXPECT_EQ(Pairs(mol_, box_), (std::vector<std::string>{"A=0", "A=1", "A=0", "A=1"}));

  // Copies stay unchanged by later changes of the object.
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> copies(QZGetTagDataPairCopies(mol_, box_));
  mol_.DeleteData(box_);
  EXPECT_EQ(copies->Target()->value, "0");
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> none(QZGetTagDataPairs(mol_, box_));
  EXPECT_FALSE(none->IsValid());
}

TEST_F(TagDataTest, AnItemThatIsNotAContainerIsNeverCast) {
  // Generic data read from a file can put a text where a container belongs.
  mol_.AddData<std::string>(box_, "not a container");
  testing::internal::CaptureStderr();
  EXPECT_EQ(QZGetSDData(mol_, a_, box_), "");
  EXPECT_EQ(QZGetLastTagData(mol_, box_), nullptr);
  EXPECT_FALSE(QZHasTagDataPairs(mol_, box_));
  EXPECT_FALSE(QZAddTagDataPair(mol_, a_, "1", box_));
  EXPECT_FALSE(QZSetSDData(mol_, a_, "1", box_));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(kMismatch), std::string::npos);
  EXPECT_EQ(mol_.GetData<std::string>(box_), "not a container");

  // Once a container follows it, the container is used and the text kept through merges.
  QZGraphMolecule other;
  QZAddTagDataPair(other, a_, "1", box_);
  mol_.AppendData(other);
  mol_.AppendData(other);
  testing::internal::CaptureStderr();
  EXPECT_EQ(QZGetSDData(mol_, a_, box_), "1");
  EXPECT_TRUE(QZMergeTagData(mol_, box_));
  EXPECT_EQ(Pairs(mol_, box_), (std::vector<std::string>{"A=1", "A=1"}));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(NumContainers(mol_, box_), 2u);  // the text and the merged container
  EXPECT_EQ(mol_.GetData<std::string>(box_), "not a container");
}

TEST_F(TagDataTest, AnItemInsideAContainerThatIsNotATextIsPassedOver) {
  QZTagData data;
  data.AddData<int>(a_, 7);
  data.AddData<std::string>(a_, "text");
  data.AddData<double>(b_, 1.5);
  mol_.SetData<QZTagData>(box_, data);
  testing::internal::CaptureStderr();
  EXPECT_EQ(QZGetSDData(mol_, a_, box_), "text");
  EXPECT_EQ(Pairs(mol_, box_), (std::vector<std::string>{"A=text"}));
  EXPECT_FALSE(QZSetSDData(mol_, a_, "new", box_));  // the first item is not a text
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(kMismatch), std::string::npos);
  EXPECT_EQ(QZGetSDData(mol_, a_, box_), "text");
}

}  // namespace
}  // namespace QZChem
