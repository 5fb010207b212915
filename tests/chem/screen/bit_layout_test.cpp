// Bit layouts and the creator base: which bit each feature description gets, the
// description formats, and the screen type a creator is bound to. The positions are a
// stored format, so they are pinned exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chem/screen/bit_layout.h"
#include "chem/screen/screen_creator.h"
#include "chem/screen/screen_registry.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

constexpr std::int32_t kTable[] = {2, 0, 3, 1};

TEST(ScreenBitLayout, FeaturesTakeThePermutationInRegistrationOrder) {
  QZScreenBitLayout layout(4, 0, 0, kTable);
  EXPECT_EQ(layout.RegisterFeature("a"), 2);
  EXPECT_EQ(layout.RegisterFeature("b"), 0);
  EXPECT_EQ(layout.RegisterFeature("a"), 2);  // known: no number used
  EXPECT_EQ(layout.RegisterFeature("c"), 3);
  EXPECT_EQ(layout.GetNextNumber(), 3);
  EXPECT_EQ(layout.RegisterFeature("d"), 1);
  // Past the bit count: a warning and no bit, never a read past the table.
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(layout.RegisterFeature("e"), -1);
  EXPECT_EQ(capture.Text(), "QZScreenBitLayout::RegisterFeature() : more features than bits");
  EXPECT_EQ(layout.GetNextNumber(), 4);
  EXPECT_EQ(layout.RegisterFeature("b"), 0);  // known features still answer
}

TEST(ScreenBitLayout, LayoutsWithoutATable) {
  QZScreenBitLayout unbounded(0, 0, 0, {});
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(unbounded.RegisterFeature("f" + std::to_string(i)), i);
  // A bit count without a table: the numbers themselves, up to the bit count.
  QZScreenBitLayout bounded(2, 0, 0, {});
  EXPECT_EQ(bounded.RegisterFeature("x"), 0);
  EXPECT_EQ(bounded.RegisterFeature("y"), 1);
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(bounded.RegisterFeature("z"), -1);
  // A table shorter than the bit count is used as far as it goes.
  const std::int32_t shortTable[] = {5};
  QZScreenBitLayout partial(8, 0, 0, shortTable);
  EXPECT_EQ(partial.RegisterFeature("x"), 5);
  EXPECT_EQ(partial.RegisterFeature("y"), -1);
  // Only the first bit-count entries of a longer table.
  QZScreenBitLayout cut(1, 0, 0, kTable);
  EXPECT_EQ(cut.RegisterFeature("x"), 2);
  EXPECT_EQ(cut.RegisterFeature("y"), -1);
}

TEST(ScreenBitLayout, HashRangesComeFirst) {
  std::vector<std::int32_t> table(30);
  for (std::int32_t i = 0; i < 30; ++i) table[i] = 29 - i;
  QZScreenBitLayout layout(30, 2, 10, table);
  EXPECT_EQ(layout.GetNextNumber(), 2);
  EXPECT_EQ(layout.RegisterFeature("hash bit 2-11"), 29);
  EXPECT_EQ(layout.RegisterFeature("hash bit 12-21"), 28);
  EXPECT_EQ(layout.RegisterFeature("first feature"), 27);
  EXPECT_EQ(layout.GetHashRangeCount(), 2);
  EXPECT_EQ(layout.GetHashRangeWidth(), 10);
}

// A creator that registers nothing itself; the tests call the helpers.
class TestCreator final : public QZSubSearchScreenCreatorBase {
 public:
  TestCreator(std::int32_t id, std::int32_t bits, std::span<const std::int32_t> table, const char* name,
              const char* version)
      : QZSubSearchScreenCreatorBase(id, bits, 0, 0, table, name, version) {}

  bool CanScreenQuery(const QZQMolBase&, const char*) const override { return false; }
  bool PrepareQuery(QZQMolBase&) const override { return false; }
  bool PrepareMolecule(QZMolBase&) const override { return false; }
  bool ScreenQuery(QZSubSearchScreen&, const QZQMolBase&) const override { return false; }
  bool ScreenMolecule(QZSubSearchScreen&, const QZMolBase&) const override { return false; }

  using QZSubSearchScreenCreatorBase::AddMultiScreenPattern;
  using QZSubSearchScreenCreatorBase::AddScreenPatterns;
  using QZSubSearchScreenCreatorBase::MakeCountBits;
  using QZSubSearchScreenCreatorBase::MakeMultiScreenPattern;
};

std::unique_ptr<TestCreator> SmallCreator() {
  return std::make_unique<TestCreator>(7, 16, std::span<const std::int32_t>{}, "Test Screen", "1.0.0");
}

std::string Show(const std::vector<QZScreenFeatureBit>& bits) {
  std::string out;
  for (const auto& b : bits) out += std::to_string(b.bit) + "/" + std::to_string(b.minimum) + "/" + b.description + ";";
  return out;
}

TEST(ScreenCreatorBase, CountBits) {
  auto creator = SmallCreator();
  EXPECT_EQ(Show(creator->MakeCountBits("x", {1})), "0/1/x;");
  EXPECT_EQ(Show(creator->MakeCountBits("x", {2})), "1/2/x (2X);");
  EXPECT_EQ(Show(creator->MakeCountBits("x", {1, 1})), "2/1/x (1X);2/1/x (1X);");
  EXPECT_EQ(Show(creator->MakeCountBits("halide", {1, 2, 3})),
            "3/1/halide (1X);4/2/halide (2X);5/3/halide (3X);");
  EXPECT_EQ(Show(creator->MakeCountBits("x", {2})), "1/2/x (2X);");  // known
  EXPECT_EQ(Show(creator->MakeCountBits("y", {})), "");
  EXPECT_EQ(creator->GetBitLayout().GetNextNumber(), 6);
}

TEST(ScreenCreatorBase, PatternDescriptions) {
  auto creator = SmallCreator();
  QZScreenBitLayout& layout = creator->GetBitLayout();
  std::unique_ptr<QZMultiScreenPattern> slot;
  creator->MakeMultiScreenPattern(slot, "[#6][#8]", "ring ", {1});
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->GetSmarts(), "[#6][#8]");  // the pattern keeps its SMARTS
  ASSERT_EQ(slot->GetBits().size(), 1u);
  EXPECT_EQ(slot->GetBits()[0].bit, 0);
  EXPECT_EQ(slot->GetBits()[0].minimum, 1);
  EXPECT_EQ(layout.RegisterFeature("ring CO (1X)"), 0);  // a single 1 keeps its suffix
  // The slot's pattern is replaced.
  creator->MakeMultiScreenPattern(slot, "CN", "", {2, 3});
  EXPECT_EQ(slot->GetSmarts(), "CN");
  EXPECT_EQ(layout.RegisterFeature("CN (2X)"), 1);
  EXPECT_EQ(layout.RegisterFeature("CN (3X)"), 2);

  QZMultiScreenPatterns multi;
  creator->AddMultiScreenPattern(multi, "[#7]", "p ", {1, 2});
  creator->AddMultiScreenPattern(multi, "N", "p ", {2});  // simplifies alike: shares the bit
  ASSERT_EQ(multi.size(), 2u);
  EXPECT_EQ(multi[0]->GetBits()[1].bit, 4);
  EXPECT_EQ(multi[1]->GetBits()[0].bit, 4);

  QZScreenPatterns single;
  creator->AddScreenPatterns(single, "s ", {"[#6]", "C", "[#9,#17]"});
  ASSERT_EQ(single.size(), 3u);
  EXPECT_EQ(single[0]->GetBit(), 5);
  EXPECT_EQ(single[1]->GetBit(), 5);
  EXPECT_EQ(single[2]->GetBit(), 6);
  EXPECT_EQ(layout.RegisterFeature("s [F,Cl]"), 6);  // no count suffix
  EXPECT_EQ(layout.GetNextNumber(), 7);
}

// A list of both kinds keeps them in the order they were added, each with its bits.
TEST(ScreenCreatorBase, MixedPatternList) {
  auto creator = SmallCreator();
  QZScreenPatternList list;
  creator->AddMultiScreenPattern(list, "c1ccccc1", "r ", {1, 2});
  creator->AddScreenPatterns(list, "r ", {"[#7]", "[#8]"});
  creator->AddMultiScreenPattern(list, "[#7]", "r ", {1});
  ASSERT_EQ(list.size(), 4u);
  const auto* counted = dynamic_cast<const QZMultiScreenPattern*>(list[0].get());
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(counted->GetBits().size(), 2u);
  const auto* single = dynamic_cast<const QZScreenPattern*>(list[2].get());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetSmarts(), "[#8]");
  EXPECT_EQ(single->GetBit(), 3);
  ASSERT_NE(dynamic_cast<const QZMultiScreenPattern*>(list[3].get()), nullptr);
  QZScreenBitLayout& layout = creator->GetBitLayout();
  EXPECT_EQ(layout.RegisterFeature("r c1ccccc1 (2X)"), 1);
  EXPECT_EQ(layout.RegisterFeature("r N"), 2);
  EXPECT_EQ(layout.RegisterFeature("r N (1X)"), 4);  // not the one-bit "r N"
  EXPECT_EQ(layout.GetNextNumber(), 5);
}

TEST(ScreenCreatorBase, NeighbourDescriptions) {
  EXPECT_EQ(QZScreenNeighbourDescription(4, 1, 2), "4 min neighbors (radius 1) (2X)");
  EXPECT_EQ(QZScreenNeighbourDescription(9, 2, 1), "9 min neighbors (radius 2) (1X)");
  EXPECT_EQ(QZScreenNeighbourDescription(10, 0, 12), "10 min neighbors (radius 0) (12X)");
}

TEST(ScreenCreatorBase, SystemTypesAreBoundToTheStoredRecords) {
  const std::vector<std::int32_t> table(896);
  const TestCreator mdl(2, 896, table, "MDL SubSearch Screen", "0.9.1");
  EXPECT_EQ(&mdl.GetScreenType(), QZGetSubSearchScreenType(2, 145));
  EXPECT_EQ(mdl.GetBitLayout().GetBitCount(), 896u);
  // Anything that differs from the record gets a record of its own, not the stored one.
  const TestCreator otherCount(2, 768, table, "MDL SubSearch Screen", "0.9.1");
  const TestCreator otherVersion(2, 896, table, "MDL SubSearch Screen", "0.9.0");
  for (const TestCreator* creator : {&otherCount, &otherVersion}) {
    EXPECT_NE(&creator->GetScreenType(), QZGetSubSearchScreenType(2, 145));
    EXPECT_EQ(creator->GetScreenType().GetTypeId(), 2);
  }
  EXPECT_EQ(otherVersion.GetScreenType().GetVersion(), 144);
  auto own = SmallCreator();
  EXPECT_EQ(own->GetScreenType().GetTypeId(), 7);
  EXPECT_EQ(own->GetScreenType().GetNumBits(), 16);
  EXPECT_EQ(own->GetScreenType().GetName(), "Test Screen");
  EXPECT_EQ(own->GetScreenType().GetVersion(), 4096);
}

TEST(ScreenRegistry, InjectedCreators) {
  QZScreenCreators creators;
  creators.push_back(SmallCreator());
  creators.push_back(std::make_unique<TestCreator>(8, 4, kTable, "Other", "0.9.0"));
  creators.push_back(SmallCreator());  // a second creator of id 7
  const QZSubSearchScreenCreatorBase* first = creators[0].get();
  const QZSubSearchScreenRegistry registry(std::move(creators));
  ASSERT_EQ(registry.GetCreators().size(), 3u);
  EXPECT_EQ(registry.GetCreator(7), first);
  EXPECT_EQ(registry.GetScreenType(7), &first->GetScreenType());
  EXPECT_EQ(registry.GetScreenType(8)->GetName(), "Other");
  EXPECT_EQ(registry.GetCreator(9), nullptr);
  EXPECT_EQ(registry.GetScreenType(9), nullptr);
}

// Every creator of the process registry is bound to the stored record of its type.
TEST(ScreenRegistry, ProcessCreatorsMatchTheStoredTypes) {
  for (const auto& creator : QZGetSubSearchScreenRegistry().GetCreators()) {
    const QZSubSearchScreenType& type = creator->GetScreenType();
    EXPECT_EQ(&type, QZFindSubSearchScreenType(type.GetTypeId())) << type.GetName();
  }
}

}  // namespace
}  // namespace QZChem
