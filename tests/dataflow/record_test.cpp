// Records and fields: indexes, lookups by name and by type, field states, record-unique
// flags, removal and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataflow/record.h"

namespace QZDataFlow {
namespace {

// A record keeps this flag on one field at a time, while kReadonly may stay on several. The test
// of record-unique flags depends on that difference.
constexpr std::uint32_t kPrimaryMol = 0x05010001;
constexpr std::uint32_t kReadonly = 0x04000007;

QZFieldBase Field(const std::string& name, const std::string& type, QZFieldMeta meta = {}) {
  QZFieldBase field(name, std::move(meta), false, false);
  // The type name is set by hand, so a test can use any type, even one that has no handler.
  field.typeName = type;
  return field;
}

TEST(RecordTest, NextFieldIndexHandsOutNewIndexesAfterTheLargest) {
  QZRecord record;
  EXPECT_EQ(record.NextFieldIndex(Field("x", "Int")), 1u);
  record.Impl().AddField(Field("a", "Int"), 1, false);
  record.Impl().AddField(Field("b", "Int"), 5, false);
  record.Impl().AddField(Field("c", "Int"), 3, false);
  // The taken indexes are 1, 5 and 3, so a new field gets 5 + 1 = 6 and the gaps at 2 and 4 stay
  // unused. A field that is already stored gets its own index back.
  EXPECT_EQ(record.NextFieldIndex(Field("x", "Int")), 6u);
  EXPECT_EQ(record.NextFieldIndex(Field("b", "Int")), 5u);
  // A field stored under index 0 is not found again: 0 belongs to the record's metadata.
  record.Impl().AddField(Field("z", "Int"), 0, false);
  EXPECT_EQ(record.NextFieldIndex(Field("z", "Int")), 6u);
  record.Impl().AddField(Field("top", "Int"), std::numeric_limits<std::uint32_t>::max(), false);
  // The largest index is now 2^32 - 1. One more would wrap round to 0, the index of the record's
  // metadata, so the call throws instead.
  EXPECT_THROW(record.NextFieldIndex(Field("new", "Int")), std::length_error);
}

TEST(RecordTest, TypeNamesAnswerTheirSuffixes) {
  QZRecord record;
  record.Impl().AddField(Field("mol", "Chem.Mol"), 4, false);
  EXPECT_EQ(record.Impl().FindFieldIndex(Field("mol", "Chem.Mol")), 4);
  // A request matches when its type name is the end of the stored one, so "Mol" finds "Chem.Mol"
  // and an empty type finds a field of any type. The name still has to match, and -1 means not
  // found.
  EXPECT_EQ(record.Impl().FindFieldIndex(Field("mol", "Mol")), 4);
  EXPECT_EQ(record.Impl().FindFieldIndex(Field("mol", "")), 4);
  EXPECT_EQ(record.Impl().FindFieldIndex(Field("mol", "Int")), -1);
  EXPECT_EQ(record.Impl().FindFieldIndex(Field("other", "Chem.Mol")), -1);
}

TEST(RecordTest, FieldStates) {
  QZRecord record;
  QZFieldMeta readonly;
  readonly.AddFlag(kReadonly);
  record.SetValue(Field("empty", "Blob"), {});
  record.SetValue(Field("null", "Int"), {0x01});
  // The field held a value before, and SetNull has to win over it.
  record.SetNull(Field("null", "Int"));
  // This field is stored with neither a value nor a null, which is a state of its own.
  record.Impl().AddField(Field("bare", "Int"), record.NextFieldIndex(Field("bare", "Int")), false);
  record.SetPendingValue(Field("pending", "String"), std::make_shared<std::string>("p"));
  // A pending pointer that holds no object counts as null, not as a value waiting to be encoded.
  record.SetPendingValue(Field("nothing", "String"), std::shared_ptr<std::string>());

  struct Case {
    QZFieldBase field;
    bool checkMeta;
    QZFieldState state;
  };
  // The cases also fix the meaning of the metadata check: the same request for "empty" with a
  // readonly flag is a mismatch when metadata is checked and a value when it is not. A value of
  // zero bytes is still a value.
  const std::vector<Case> cases = {
      {Field("absent", "Int"), false, QZFieldStateMissing},
      {Field("empty", "Int"), false, QZFieldStateTypeMismatch},
      {Field("empty", "Blob", readonly), true, QZFieldStateMetaMismatch},
      {Field("empty", "Blob", readonly), false, QZFieldStateHasValue},
      {Field("null", "Int"), false, QZFieldStateNull},
      {Field("bare", "Int"), false, QZFieldStateNoValue},
      {Field("empty", "Blob"), true, QZFieldStateHasValue},
      {Field("pending", "String"), false, QZFieldStateHasValue},
      {Field("nothing", "String"), false, QZFieldStateNull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.name);
    EXPECT_EQ(record.Impl().CheckField(c.field, c.checkMeta), c.state);
  }
}

TEST(RecordTest, RecordUniqueFlagsMoveToTheNewestField) {
  QZRecord record;
  QZFieldMeta primary;
  primary.AddFlag(kPrimaryMol).AddFlag(kReadonly);
  record.SetValue(Field("first", "Chem.Mol", primary), {});
  record.SetValue(Field("plain", "Int"), {});
  // The comparison includes the order: the flags were added as primary, readonly and are expected
  // as readonly, primary. Adding a field without the flag in between took nothing from "first".
  EXPECT_EQ(record.Impl().fields.at("first").field.meta.flags(), (std::vector<std::uint32_t>{kReadonly, kPrimaryMol}));
  QZFieldMeta onlyPrimary;
  onlyPrimary.AddFlag(kPrimaryMol);
  record.SetValue(Field("second", "Chem.Mol", onlyPrimary), {});
  // Only the record-unique flag leaves the older field; its readonly flag stays.
  EXPECT_EQ(record.Impl().fields.at("first").field.meta.flags(), (std::vector<std::uint32_t>{kReadonly}));
  EXPECT_EQ(record.Impl().fields.at("second").field.meta.flags(), (std::vector<std::uint32_t>{kPrimaryMol}));
}

TEST(RecordTest, FieldsMatchedByTypeResolveToAStoredField) {
  QZRecord record;
  QZFieldMeta readonly;
  readonly.AddFlag(kReadonly);
  record.SetValue(Field("energy", "Float", readonly), {0x01});

  QZFieldBase byType = Field("anything", "Float", readonly);
  byType.matchByType = true;
  // With matchByType set, the request's own name plays no part: "anything" finds "energy" through
  // the type Float and the metadata.
  EXPECT_EQ(record.Impl().ResolveFieldName(byType), "energy");
  EXPECT_EQ(record.Impl().FindFieldIndex(byType), 1);

  // Added under a taken index, it only merges its metadata into that field.
  byType.meta.AddAttribute(0x02000001, "note");
  record.Impl().AddField(byType, 1, true);
  const QZRecordFieldEntry& entry = record.Impl().fields.at("energy");
  // The entry keeps its name and is still not null, although the call passed true as its last
  // argument. Only the attribute has been added.
  EXPECT_FALSE(entry.isNull);
  EXPECT_EQ(entry.field.name, "energy");
  EXPECT_EQ(entry.field.meta.attributes().size(), 1u);

  QZFieldBase unmatched = Field("own", "Int");
  unmatched.matchByType = true;
  // No Int field is stored, so the request falls back on its own name.
  EXPECT_EQ(record.Impl().ResolveFieldName(unmatched), "own");
}

TEST(RecordTest, RemovingAFieldKeepsItsSubRecords) {
  QZRecord record;
  const QZFieldBase field = Field("f", "String");
  const std::uint32_t index = record.SetValue(field, {0x61});
  // The bytes are set by hand, because children is otherwise filled only when the record is
  // written.
  record.Impl().children[index] = {0x00};
  record.AddSubRecord(field, "k", std::make_shared<QZRecord>());
  EXPECT_FALSE(record.RemoveField(Field("g", "String")));
  EXPECT_TRUE(record.RemoveField(field));
  EXPECT_TRUE(record.Impl().fields.empty());
  EXPECT_TRUE(record.Impl().values.empty());
  EXPECT_TRUE(record.Impl().children.empty());
  // The value and the child bytes go with the field, but the sub-records stay under the old index.
  // The writer leaves out sub-records whose index no field holds, as the decode test also expects.
  EXPECT_EQ(record.Impl().subRecords.count(index), 1u);
  EXPECT_FALSE(record.RemoveField(field));
}

TEST(RecordTest, CopiesEncodeTheirPendingValuesAndDropTheRecordId) {
  QZRecord source;
  // Of these three, only attribute 0x01000001, the record's id, must be missing from the copy; the
  // other attribute and the flag are carried over.
  source.Impl().meta.AddAttribute(0x01000001, "id").AddAttribute(0x01000002, "note").AddFlag(0x01000003);
  const QZField<std::string> text("t");
  const std::uint32_t index = source.SetPendingValue(text, std::make_shared<std::string>("abc"));
  const QZRecord copy(source);
  // Attribute values are kept in their encoded form, so "note" appears as its length 4 followed by
  // its characters.
  EXPECT_EQ(copy.Impl().meta.attributes(), (std::vector<QZMetaAttribute>{{0x01000002, {0x04, 'n', 'o', 't', 'e'}}}));
  EXPECT_EQ(copy.Impl().meta.flags(), (std::vector<std::uint32_t>{0x01000003}));
  EXPECT_EQ(copy.Impl().values.at(index), (QZBytes{0x61, 0x62, 0x63}));
  EXPECT_TRUE(copy.Impl().pendingValues.empty());
  // Copying must not change the source: its value is still pending and unencoded, and no bytes
  // have been stored for it.
  EXPECT_EQ(source.Impl().pendingValues.size(), 1u);
  EXPECT_FALSE(source.Impl().pendingValues.at(index).encoded);
  EXPECT_TRUE(source.Impl().values.empty());
  EXPECT_EQ(source.Impl().meta.attributes().size(), 2u);
}

TEST(RecordTest, GetFieldsListsByIndex) {
  QZRecord record;
  record.Impl().AddField(Field("a", "Int"), 7, false);
  record.Impl().AddField(Field("b", "Int"), 2, false);
  const std::vector<QZFieldBase> fields = record.GetFields();
  ASSERT_EQ(fields.size(), 2u);
  // The order follows the index, 2 before 7, and neither the names nor the order of adding.
  EXPECT_EQ(fields[0].name, "b");
  EXPECT_EQ(fields[1].name, "a");
}

TEST(RecordTest, QualifiedTypeNames) {
  QZFieldBase field = Field("f", "Float");
  EXPECT_EQ(field.GetQualifiedTypeName(), "Float");
  field.typeQualifier = "pKa";
  EXPECT_EQ(field.GetQualifiedTypeName(), "pKa:Float");
  // The typed field takes its type name from its template argument, so nothing has to be set by
  // hand.
  EXPECT_EQ(QZField<std::string>("s").typeName, "String");
  EXPECT_EQ(QZTextToBytes("abc"), (QZBytes{0x61, 0x62, 0x63}));
  EXPECT_TRUE(QZTextToBytes("").empty());
}

TEST(RecordTest, VeryLongChainsAreDestroyedWithoutDeepRecursion) {
  // Far deeper than any stack: each kind of link once, and a record shared from outside
  // that must outlive the chain.
  constexpr int kDepth = 30000;
  // These are the three ways one record can own another, and each needs its own handling on
  // destruction. If each record's destructor simply ran the next one's, 30000 links would mean as
  // many nested calls.
  enum class Link { SubRecord, RecordValue, RecordVecValue };
  for (const Link link : {Link::SubRecord, Link::RecordValue, Link::RecordVecValue}) {
    SCOPED_TRACE(static_cast<int>(link));
    // A second owner outside the chain holds this record, so tearing down the chain may drop its
    // link but must not empty the record.
    auto kept = std::make_shared<QZRecord>();
    kept->SetValue(Field("kept", "Int"), {0x07});
    {
      auto top = std::make_shared<QZRecord>();
      QZRecord* last = top.get();
      for (int k = 0; k < kDepth; ++k) {
        // Hung in at link 15000, so that the teardown meets the shared record in the middle of its
        // work.
        if (k == kDepth / 2) last->AddSubRecord(Field("shared", "Int"), "s", kept);
        if (link == Link::RecordVecValue) {
          // The chain goes on inside the list's second element.
          auto list = std::make_shared<QZOptionalRecords>();
          list->emplace_back(std::nullopt);
          list->emplace_back(std::in_place);
          last->SetPendingValue(QZField<QZOptionalRecords>("v"), list);
          // The pointer goes into the list's own element. It stays valid because the record holds
          // the same list object and nothing is added to it afterwards.
          last = &*list->back();
          continue;
        }
        auto next = std::make_shared<QZRecord>();
        if (link == Link::SubRecord)
          last->AddSubRecord(Field("f", "Int"), "k", next);
        else
          last->SetPendingValue(QZField<QZRecord>("r"), next);
        // The raw pointer is enough, as the record before it now owns this one.
        last = next.get();
      }
    }
    // The chain died at the end of the inner block. A count of 1 proves its link was released, and
    // the next check that the shared record still has its field.
    ASSERT_EQ(kept.use_count(), 1);
    EXPECT_NE(kept->GetValue(Field("kept", "Int")), nullptr);
  }
}

}  // namespace
}  // namespace QZDataFlow
