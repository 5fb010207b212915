// Record and field metadata: flags with their unit group, typed attributes in their byte
// forms, and the set operations over both.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "dataflow/byte_forms.h"
#include "dataflow/meta.h"
#include "dataflow/meta_ids.h"

namespace QZDataFlow {
namespace {

// Checks how QZMeta keeps its two sorted lists, flags and attributes, through adding, setting,
// removing, merging and comparing. The id decides what happens: its group fixes which value type
// is stored and in which byte form, and a unit flag pushes out other units. Attribute values are
// kept as encoded bytes, so sorting, removal and subset tests work on those bytes and not on the
// numbers or texts behind them. The last test runs over all named ids and decodes what was stored
// with the same group rules.
constexpr std::uint32_t kDescription = 0x02000001;   // "Annotation.Description"
constexpr std::uint32_t kComments = 0x02000003;      // "Annotation.Comments"
constexpr std::uint32_t kFlagsId = 0x04000001;       // "Flags.ID"
constexpr std::uint32_t kReadonly = 0x04000007;      // "Flags.Readonly"
constexpr std::uint32_t kDoNotSave = 0x04000008;     // "Flags.DoNotSave"
constexpr std::uint32_t kPrecision = 0x06020002;     // "Display.Values.Precision"
constexpr std::uint32_t kPriority = 0x06020001;      // "Display.Values.Priority"
constexpr std::uint32_t kUnits = 0x08000000;         // the units group's own id
constexpr std::uint32_t kKJPerMol = 0x08020008;      // "Units.Energy.kJ_per_mol"
constexpr std::uint32_t kHours = 0x08040009;         // "Units.Time.hours"
constexpr std::uint32_t kLower = 0x09000001;         // "Limits.Lower"
constexpr std::uint32_t kPrimaryMol = 0x05010001;    // "Hints.Chem.PrimaryMol"

using Flags = std::vector<std::uint32_t>;
using Attributes = std::vector<QZMetaAttribute>;

TEST(MetaTest, AttributesAreStoredInTheFormOfTheirGroup) {
  struct Case {
    const char* what;
    std::function<void(QZMeta&)> apply;
    Attributes expected;
  };
  // The type of the argument has to match the id's group, otherwise nothing is stored and nothing
  // is converted: 3.0 on the precision id isn't turned into 3, and 1 on a limit isn't widened to
  // 1.0. Integers are varints, texts carry a length in front, and doubles are eight bytes with no
  // header.
  const std::vector<Case> cases = {
      {"integer 3", [](QZMeta& m) { m.SetAttribute(kPrecision, 3); }, {{kPrecision, {0x03}}}},
      {"integer -1", [](QZMeta& m) { m.SetAttribute(kPrecision, -1); }, {{kPrecision, {0x81, 0xFF}}}},
      {"integer 300", [](QZMeta& m) { m.AddAttribute(kPriority, 300); }, {{kPriority, {0x82, 0x2C, 0x01}}}},
      {"double 0.5",
       [](QZMeta& m) { m.SetAttribute(kLower, 0.5); },
       {{kLower, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}}}},
      {"text abc", [](QZMeta& m) { m.SetAttribute(kDescription, "abc"); }, {{kDescription, {0x03, 0x61, 0x62, 0x63}}}},
      {"record-level text", [](QZMeta& m) { m.AddAttribute(0x01000001, "x"); }, {{0x01000001, {0x01, 0x78}}}},
      {"chemical relation text", [](QZMeta& m) { m.AddAttribute(0x07010002, ""); }, {{0x07010002, {0x00}}}},
      {"integer on a flag id", [](QZMeta& m) { m.SetAttribute(kReadonly, 1); }, {}},
      {"text on the precision id", [](QZMeta& m) { m.SetAttribute(kPrecision, "3"); }, {}},
      {"double on the precision id", [](QZMeta& m) { m.AddAttribute(kPrecision, 3.0); }, {}},
      {"integer on a limit", [](QZMeta& m) { m.AddAttribute(kLower, 1); }, {}},
      {"text on a unit", [](QZMeta& m) { m.SetAttribute(kHours, "h"); }, {}},
      {"integer on another display subgroup", [](QZMeta& m) { m.SetAttribute(0x06010001, 1); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QZMeta meta;
    c.apply(meta);
    EXPECT_EQ(meta.attributes(), c.expected);
    EXPECT_TRUE(meta.flags().empty());
  }
}

TEST(MetaTest, FlagsKeepOneUnitAndStaySorted) {
  struct Case {
    const char* what;
    std::function<void(QZMeta&)> apply;
    Flags expected;
  };
  // A new unit removes the flags that share its top byte: kHours, 0x08040009, drops kKJPerMol,
  // 0x08020008. The id 0x08000000 compares all its bits when added, so it joins an existing unit,
  // yet a different unit added later removes it. Adding a unit that is already there changes
  // nothing, so both can remain. The expected lists are in rising order of id without repeats.
  const std::vector<Case> cases = {
      {"a later unit replaces an earlier one",
       [](QZMeta& m) { m.AddFlag(kKJPerMol).AddFlag(kHours); },
       {kHours}},
      {"so does the later unit of one list",
       [](QZMeta& m) { m.AddFlags(std::vector<std::uint32_t>{kKJPerMol, kReadonly, kHours}); },
       {kReadonly, kHours}},
      {"the units group's own id replaces nothing",
       [](QZMeta& m) { m.AddFlag(kKJPerMol).AddFlag(kUnits); },
       {kUnits, kKJPerMol}},
      {"a unit after it replaces it", [](QZMeta& m) { m.AddFlag(kUnits).AddFlag(kKJPerMol); }, {kKJPerMol}},
      {"other flags have no group",
       [](QZMeta& m) { m.AddFlag(kDoNotSave).AddFlag(kReadonly).AddFlag(kPrimaryMol); },
       {kReadonly, kDoNotSave, kPrimaryMol}},
      {"a unit present already removes nothing",
       [](QZMeta& m) { m.AddFlag(kKJPerMol).AddFlag(kUnits).AddFlag(kKJPerMol); },
       {kUnits, kKJPerMol}},
      {"a list with repeats",
       [](QZMeta& m) { m.AddFlags(std::vector<std::uint32_t>{kReadonly, kFlagsId, kReadonly}); },
       {kFlagsId, kReadonly}},
      {"removing", [](QZMeta& m) { m.AddFlag(kReadonly).AddFlag(kFlagsId).RemoveFlag(kReadonly); }, {kFlagsId}},
      {"removing what is absent", [](QZMeta& m) { m.AddFlag(kReadonly).RemoveFlag(kHours); }, {kReadonly}},
      {"any id is a flag, even one that takes values",
       [](QZMeta& m) { m.AddFlag(kPrecision).AddFlag(0xFFFFFFFF).AddFlag(0); },
       {0, kPrecision, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QZMeta meta;
    c.apply(meta);
    EXPECT_EQ(meta.flags(), c.expected);
    EXPECT_TRUE(meta.attributes().empty());
  }
}

TEST(MetaTest, ValuesOfOneIdSortByTheirBytes) {
  QZMeta meta;
  // The length byte is part of what is sorted, so a shorter text comes first: "b" is 01 62 and
  // "ab" is 02 61 62. For the same reason 5, stored as 05, comes before -1, stored as 81 FF.
  meta.AddAttribute(kComments, "ab").AddAttribute(kComments, "b").AddAttribute(kDescription, "z");
  meta.AddAttribute(kPrecision, -1).AddAttribute(kPrecision, 5);
  EXPECT_EQ(meta.attributes(), (Attributes{{kDescription, {0x01, 0x7A}},
                                           {kComments, {0x01, 0x62}},
                                           {kComments, {0x02, 0x61, 0x62}},
                                           {kPrecision, {0x05}},
                                           {kPrecision, {0x81, 0xFF}}}));
  // The id 0 asks for all attributes.
  EXPECT_EQ(meta.GetAttributes(0), meta.attributes());
  EXPECT_EQ(meta.GetAttributes(kComments), (Attributes{{kComments, {0x01, 0x62}}, {kComments, {0x02, 0x61, 0x62}}}));
  EXPECT_TRUE(meta.GetAttributes(kLower).empty());
}

TEST(MetaTest, AddingSettingAndRemovingValues) {
  QZMeta meta;
  // Unlike flags, equal attributes are kept twice.
  meta.AddAttribute(kDescription, "x").AddAttribute(kDescription, "x");
  EXPECT_EQ(meta.GetAttributes(kDescription).size(), 2u);
  meta.RemoveAttribute(kDescription, "y");
  EXPECT_EQ(meta.GetAttributes(kDescription).size(), 2u);
  // One call removes both equal copies.
  meta.RemoveAttribute(kDescription, "x");
  EXPECT_TRUE(meta.attributes().empty());

  meta.AddAttribute(kComments, "a").AddAttribute(kComments, "b").AddAttribute(kComments, "c");
  meta.AddAttribute(kLower, 1.5);
  // Replaces all three comments with one value and leaves other ids alone.
  meta.SetAttribute(kComments, "d");
  EXPECT_EQ(meta.GetAttributes(kComments), (Attributes{{kComments, {0x01, 0x64}}}));
  EXPECT_EQ(meta.GetAttributes(kLower).size(), 1u);

  meta.RemoveAttribute(kLower, 1.5);
  meta.ClearAttribute(kComments);
  EXPECT_TRUE(meta.attributes().empty());

  // Removal compares bytes only: the integer 0 and the empty text are both the byte 00.
  meta.AddAttribute(kPrecision, 0);
  meta.RemoveAttribute(kPrecision, "");
  EXPECT_TRUE(meta.attributes().empty());
}

TEST(MetaTest, MergeTakesTheOthersFlagsAndItsLastValuePerId) {
  QZMeta mine;
  mine.AddFlag(kKJPerMol).AddFlag(kReadonly);
  mine.AddAttribute(kComments, "old").AddAttribute(kDescription, "kept").AddAttribute(kPrecision, 2);
  QZMeta theirs;
  theirs.AddFlag(kHours).AddFlag(kFlagsId);
  theirs.AddAttribute(kComments, "ab").AddAttribute(kComments, "b").AddAttribute(kPrecision, 7);
  // kHours displaces kKJPerMol, as it would in AddFlag. For each id that the other side has, its
  // last value in sorted order replaces all of ours: the comment becomes "ab", which sorts after
  // "b" though it was added first, and the precision goes from 2 to 7. The description is kept
  // because the other side has none.
  mine.Merge(theirs);
  EXPECT_EQ(mine.flags(), (Flags{kFlagsId, kReadonly, kHours}));
  EXPECT_EQ(mine.attributes(), (Attributes{{kDescription, {0x04, 'k', 'e', 'p', 't'}},
                                           {kComments, {0x02, 0x61, 0x62}},
                                           {kPrecision, {0x07}}}));

  // Into itself: every id keeps its last value.
  mine.AddAttribute(kPrecision, 1);
  // The precision holds 1 and 7 at this point. Last means last by bytes, so 7 stays and the newer
  // 1 goes. Source and target are one object here, so the merge has to cope with changing what it
  // reads from.
  mine.Merge(mine);
  EXPECT_EQ(mine.flags(), (Flags{kFlagsId, kReadonly, kHours}));
  EXPECT_EQ(mine.attributes(), (Attributes{{kDescription, {0x04, 'k', 'e', 'p', 't'}},
                                           {kComments, {0x02, 0x61, 0x62}},
                                           {kPrecision, {0x07}}}));
}

TEST(MetaTest, SubsetsCompareFlagsAndWholeEntries) {
  const QZMeta empty;
  QZMeta big;
  big.AddFlag(kReadonly).AddFlag(kHours).AddAttribute(kComments, "a").AddAttribute(kComments, "b");
  EXPECT_TRUE(empty.IsSubsetOf(empty));
  EXPECT_TRUE(empty.IsSubsetOf(big));
  EXPECT_TRUE(big.IsSubsetOf(big));
  EXPECT_FALSE(big.IsSubsetOf(empty));

  QZMeta small;
  // One of the two comments is enough, since single pairs of id and value are looked up.
  small.AddFlag(kHours).AddAttribute(kComments, "b");
  EXPECT_TRUE(small.IsSubsetOf(big));
  small.AddFlag(kDoNotSave);
  EXPECT_FALSE(small.IsSubsetOf(big));
  // The extra flag is taken out first, so that the unknown value "c" is the sole reason for the
  // refusal.
  small.RemoveFlag(kDoNotSave).AddAttribute(kComments, "c");
  EXPECT_FALSE(small.IsSubsetOf(big));
}

TEST(MetaTest, RecordAndFieldMetadataChainWithTheirOwnTypes) {
  QZRecordMeta record;
  // Operations return the derived type, so a chain begun on a QZRecordMeta stays one. The calls
  // inside decltype are not run.
  static_assert(std::is_same_v<decltype(record.AddFlag(0)), QZRecordMeta&>);
  static_assert(std::is_same_v<decltype(QZFieldMeta().SetAttribute(0, 1)), QZFieldMeta&>);
  static_assert(!std::is_same_v<QZRecordMeta, QZFieldMeta>);
  QZRecordMeta& same = record.AddFlag(kReadonly).SetAttribute(kPrecision, 4).AddAttribute(kDescription, "d");
  EXPECT_EQ(&same, &record);

  // Through the base class the same operations run.
  QZFieldMeta field;
  QZMeta& base = field;
  // kHours comes later in the list than kKJPerMol, so it is the one unit left in field.
  base.AddFlags(std::vector<std::uint32_t>{kKJPerMol, kHours}).AddAttribute(kLower, 0.25).ClearAttribute(kLower);
  EXPECT_EQ(field.flags(), (Flags{kHours}));
  EXPECT_TRUE(field.attributes().empty());

  QZRecordMeta copy = record;
  EXPECT_EQ(copy.flags(), record.flags());
  EXPECT_EQ(copy.attributes(), record.attributes());
  // Another name for copy, which makes the next line a self-assignment that must keep both
  // attributes.
  const QZRecordMeta& alias = copy;
  copy = alias;
  EXPECT_EQ(copy.attributes().size(), 2u);
}

// Reads an attribute's bytes back in the form its id's group gives them.
std::string Decode(const QZMetaAttribute& a) {
  QZByteReader reader(a.value);
  std::string value;
  if (QZMetaGroupAccepts(QZMetaIntAttributeGroups, a.id)) {
    value = "int " + std::to_string(reader.ReadVarint());
  } else if (QZMetaGroupAccepts(QZMetaDoubleAttributeGroups, a.id)) {
    // A double has no header that could reveal a wrong size, so the length is checked before
    // copying. The bits are returned as an integer, which compares exactly where decimal text
    // could round. The reader is not used on this path, hence the direct return.
    if (a.value.size() != 8) return "bad double";
    std::uint64_t bits = 0;
    std::memcpy(&bits, a.value.data(), 8);
    return "double " + std::to_string(bits);
  } else if (QZMetaGroupAccepts(QZMetaStringAttributeGroups, a.id)) {
    bool error = false;
    const QZBytes text = reader.ReadBytes(error);
    value = "text " + std::string(text.begin(), text.end());
  } else {
    return "untyped";
  }
  // Leftover bytes count as a mismatch even when the value itself reads correctly.
  return reader.AtEnd() ? value : "trailing bytes";
}

TEST(MetaTest, EveryIdStoresOnlyItsOwnTypeAndReadsBack) {
  std::mt19937 random(79);
  std::vector<std::uint32_t> ids;
  for (const auto& [id, name] : QZMetaIdNames()) ids.push_back(id);
  for (const auto& [id, name] : QZRecordMetaIdNames()) ids.push_back(id);
  for (const std::uint32_t id : ids) {
    SCOPED_TRACE(id);
    const auto number = static_cast<std::int32_t>(random());
    // Divides a 32-bit integer by 65536, so 98304 becomes 1.5; the result is exact in a double.
    const double real = std::ldexp(static_cast<double>(random()), -16);
    // Lengths from 0 to 199 cover both one-byte and three-byte length headers.
    std::string text(random() % 200, ' ');
    for (char& ch : text) ch = static_cast<char>(random());
    QZMeta meta;
    // Each id is offered all three types. On an integer id the closing SetAttribute with a text is
    // refused, and it must then leave the number stored before it in place instead of clearing it.
    meta.SetAttribute(id, number).AddAttribute(id, real).SetAttribute(id, text);
    // Stays empty for ids that take no value, such as flags and units.
    std::vector<std::string> expected;
    if (QZMetaGroupAccepts(QZMetaIntAttributeGroups, id)) expected.push_back("int " + std::to_string(number));
    if (QZMetaGroupAccepts(QZMetaDoubleAttributeGroups, id)) expected.push_back("double " + std::to_string(std::bit_cast<std::uint64_t>(real)));
    if (QZMetaGroupAccepts(QZMetaStringAttributeGroups, id)) expected.push_back("text " + text);
    std::vector<std::string> decoded;
    for (const QZMetaAttribute& a : meta.attributes()) decoded.push_back(Decode(a));
    EXPECT_EQ(decoded, expected);
  }
}

}  // namespace
}  // namespace QZDataFlow
