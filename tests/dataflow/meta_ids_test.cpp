// The id rules and the constant tables: typed groups, group masks, the vocabulary and the
// built-in field type names.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dataflow/builtin_field_types.h"
#include "dataflow/meta_ids.h"

namespace QZDataFlow {
namespace {

// Checks the numeric rules of metadata ids and the tables that name them. An id is 32 bits: the
// top 16 choose its group, the low 16 number it within the group, and the top byte alone gives the
// family that its name starts with. The first tests probe the functions that decide which value
// type an id takes and which flags exclude each other. The later ones walk the name tables, so
// adding, dropping or renumbering an id there has to be matched by a change here.
TEST(MetaIdsTest, TypedGroupsCompareTheTopSixteenBits) {
  struct Case {
    std::uint32_t id;
    bool integer, real, text;
  };
  // 0x0602FFFF passes as an integer id because its top half is 0x0602, the same as for 0x06020001,
  // while 0x06010001 differs there and is refused. No id in the table is accepted by more than one
  // type, and the last rows belong to none.
  const std::vector<Case> cases = {
      {0x06020001, true, false, false},  {0x06020002, true, false, false},  {0x0602FFFF, true, false, false},
      {0x06000001, false, false, false}, {0x06010001, false, false, false}, {0x09000001, false, true, false},
      {0x09000002, false, true, false},  {0x09010001, false, false, false}, {0x02000001, false, false, true},
      {0x03000005, false, false, true},  {0x07000002, false, false, true},  {0x07010007, false, false, true},
      {0x01000003, false, false, true},  {0x07020001, false, false, false}, {0x04000007, false, false, false},
      {0x08020008, false, false, false}, {0x0A000001, false, false, false}, {0x00000000, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(QZMetaGroupAccepts(QZMetaIntAttributeGroups, c.id), c.integer);
    EXPECT_EQ(QZMetaGroupAccepts(QZMetaDoubleAttributeGroups, c.id), c.real);
    EXPECT_EQ(QZMetaGroupAccepts(QZMetaStringAttributeGroups, c.id), c.text);
  }
  // Entries are masked as well.
  const std::uint32_t entry[] = {0x06020005};
  EXPECT_TRUE(QZMetaGroupAccepts(entry, 0x06020001));
}

TEST(MetaIdsTest, GroupMasks) {
  // The mask says which bits two ids must share to be in one group. A unit such as 0x08020008
  // compares the top byte, so it meets all ids that start with 08. The group's own id 0x08000000
  // compares all 32 bits and so meets only itself. A mask of 0 means no group.
  const std::map<std::uint32_t, std::uint32_t> groupMasks = {
      {0x08000000, 0xFFFFFFFF}, {0x08020008, 0xFF000000}, {0x08FFFFFF, 0xFF000000},
      {0x04000007, 0},          {0x09000001, 0},          {0x00000000, 0},
  };
  for (const auto& [id, mask] : groupMasks) EXPECT_EQ(QZMetaGroupMask(id), mask) << id;
  // The full mask belongs to single ids, not to their groups: 0x05010001 has it and its neighbour
  // 0x05010002 gets 0.
  const std::map<std::uint32_t, std::uint32_t> uniqueMasks = {
      {0x05010001, 0xFFFFFFFF}, {0x04000001, 0xFFFFFFFF}, {0x01000001, 0}, {0x05010002, 0}, {0x08000000, 0},
  };
  for (const auto& [id, mask] : uniqueMasks) EXPECT_EQ(QZRecordUniqueFlagMask(id), mask) << id;
}

TEST(MetaIdsTest, VocabularyNumbersEachGroupFromOne) {
  const auto& names = QZMetaIdNames();
  EXPECT_EQ(names.size(), 199u);
  const std::map<std::uint32_t, std::string_view> samples = {
      {0x02000001, "Annotation.Description"},
      {0x03000005, "Source.Query"},
      {0x04000001, "Flags.ID"},
      {0x04000007, "Flags.Readonly"},
      {0x04000011, "Flags.Predicted"},
      {0x0500000A, "Hints.ShardID"},
      {0x05010016, "Hints.Chem.RotorOffsetCompression"},
      {0x0501001A, "Hints.Chem.CXSMILES"},
      {0x06000013, "Display.HiddenByDefault"},
      {0x06010001, "Display.Chem.AsDepiction"},
      {0x06020002, "Display.Values.Precision"},
      {0x07010007, "Relations.Chem.QueryFor"},
      {0x08020008, "Units.Energy.kJ_per_mol"},
      {0x08040009, "Units.Time.hours"},
      {0x080F000A, "Units.Force.kCal_per_mol_A"},
      {0x08150002, "Units.DipoleMoment.statCm"},
      {0x09000002, "Limits.Upper"},
      {0x0A000002, "Constraints.Limits"},
  };
  for (const auto& [id, name] : samples) {
    // Stops here when an id is absent, before at() would throw.
    ASSERT_TRUE(names.contains(id)) << id;
    EXPECT_EQ(names.at(id), name);
  }

  // Relations keep their given numbers, with gaps at 1, 6 and 11.
  std::map<std::uint32_t, std::string_view> relations;
  // Compares the top 16 bits, so the chemical relations at 0x0701 stay out of this map and are
  // checked with the gapless groups below.
  for (const auto& [id, name] : names)
    if ((id & 0xFFFF0000) == 0x07000000) relations.emplace(id & 0xFFFF, name);
  EXPECT_EQ(relations, (std::map<std::uint32_t, std::string_view>{{2, "Relations.ErrorsFor"},
                                                                  {3, "Relations.ChildOf"},
                                                                  {4, "Relations.UnitsFor"},
                                                                  {5, "Relations.DetailsFor"},
                                                                  {7, "Relations.MeanFor"},
                                                                  {8, "Relations.GroupID"},
                                                                  {9, "Relations.ReplacedBy"},
                                                                  {10, "Relations.AppliesTo"},
                                                                  {12, "Relations.CommentFor"},
                                                                  {13, "Relations.MeasurementUpperLimitFor"},
                                                                  {14, "Relations.MeasurementLowerLimitFor"},
                                                                  {15, "Relations.QualifierFor"},
                                                                  {16, "Relations.SplitFrom"}}));

  // Every other group runs 1, 2, 3, ... without gaps; every name is unique and starts
  // with its top byte's word.
  const std::map<std::uint32_t, std::string> prefixes = {
      {0x02, "Annotation."}, {0x03, "Source."}, {0x04, "Flags."},  {0x05, "Hints."},       {0x06, "Display."},
      {0x07, "Relations."},  {0x08, "Units."},  {0x09, "Limits."}, {0x0A, "Constraints."},
  };
  // Highest number seen so far in each group, starting at 0 on first use. The check below raises
  // it before comparing, so 0x02000001 must meet 1 and 0x02000002 must meet 2. This relies on the
  // names coming in rising order of id within a group.
  std::map<std::uint32_t, std::uint32_t> lastNumber;
  std::set<std::string_view> seen;
  for (const auto& [id, name] : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(seen.insert(name).second);
    ASSERT_TRUE(prefixes.contains(id >> 24));
    EXPECT_TRUE(name.starts_with(prefixes.at(id >> 24)));
    const std::uint32_t group = id & 0xFFFF0000;
    // The group test comes first and skips the increment, so 0x07000000 gets no entry in
    // lastNumber.
    if (group != 0x07000000) EXPECT_EQ(id & 0xFFFF, ++lastNumber[group]);
  }
  // Counts the groups with gapless numbers; a new group changes this total.
  EXPECT_EQ(lastNumber.size(), 32u);
}

TEST(MetaIdsTest, RecordLevelIds) {
  // "Flags.ID" is also the name of 0x04000001 in the other table, so a name is unique within one
  // table but not across both.
  EXPECT_EQ(QZRecordMetaIdNames(), (std::map<std::uint32_t, std::string_view>{
                                       {0x01000001, "Flags.ID"},
                                       {0x01000002, "Flags.Annotation"},
                                       {0x01000003, "Flags.IsSchema"},
                                   }));
}

TEST(MetaIdsTest, BuiltinFieldTypeNamesInOrder) {
  const std::vector<std::string_view> expected = {"Int",     "String",    "Float", "Blob",       "Bool",
                                                  "IntVec",  "StringVec", "FloatVec", "BlobVec", "BoolVec",
                                                  "Record",  "RecordVec", "Range", "JSONObject", "Link"};
  // Copied into a vector so that order and length are compared along with the names.
  EXPECT_EQ(std::vector<std::string_view>(QZBuiltinFieldTypeNames.begin(), QZBuiltinFieldTypeNames.end()), expected);
}

}  // namespace
}  // namespace QZDataFlow
