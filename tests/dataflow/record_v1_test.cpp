// The "record.v1" writer: exact bytes of each chunk, pending values, keyed sub-records,
// record values, and records that reach themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataflow/field_types.h"
#include "dataflow/record.h"
#include "dataflow/record_v1.h"

namespace QZDataFlow {
namespace {

QZBytes Text(const std::string& s) {
  // The length is a single byte, which is right only up to 127: from 0x80 on, the first byte is a
  // null marker or announces a longer number.
  QZBytes b{static_cast<std::uint8_t>(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

QZBytes Cat(std::initializer_list<QZBytes> parts) {
  QZBytes all;
  for (const QZBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A chunk whose payload is below 128 bytes.
QZBytes Chunk(const std::string& key, const QZBytes& payload) {
  EXPECT_LT(payload.size(), 128u);
  return Cat({Text(key), {static_cast<std::uint8_t>(payload.size())}, payload});
}

// The payload is itself a text with a length, so "1.0" takes four bytes.
const QZBytes kVersion = Chunk("version", {0x03, 0x31, 0x2E, 0x30});

// The version chunk comes first in every record, so callers give only what follows it, in the
// order in which it should be written.
QZBytes Record(std::initializer_list<QZBytes> chunks) {
  QZBytes payload = kVersion;
  for (const QZBytes& c : chunks) payload.insert(payload.end(), c.begin(), c.end());
  return Chunk("record.v1", payload);
}

QZFieldBase Field(const std::string& name, const std::string& type, QZFieldMeta meta = {}) {
  QZFieldBase field(name, std::move(meta), false, false);
  field.typeName = type;
  return field;
}

// The payload of one sub-chunk of a written record, or nothing when it is left out.
std::optional<QZBytes> SubChunk(const QZBytes& record, const std::string& key) {
  QZByteReader reader(record);
  bool error = false;
  reader.ReadBytes(error);                   // "record.v1"
  const QZBytes payload = reader.ReadBytes(error);
  QZByteReader inner(payload);
  while (!inner.AtEnd()) {
    const QZBytes k = inner.ReadBytes(error);
    const QZBytes p = inner.ReadBytes(error);
    // An extra chunk need not be well formed, so reading stops at the first error and the result
    // is nothing.
    if (error) break;
    if (std::string(k.begin(), k.end()) == key) return p;
  }
  return std::nullopt;
}

TEST(RecordV1Test, AnEmptyRecordHoldsOnlyItsVersion) {
  QZRecord record;
  // The payload length 0x0D is 13: 1 + 7 for the key "version" and 1 + 4 for its payload. Chunks
  // without content are left out, not written empty.
  EXPECT_EQ(QZWriteRecordV1(record), (QZBytes{0x09, 0x72, 0x65, 0x63, 0x6F, 0x72, 0x64, 0x2E, 0x76, 0x31, 0x0D, 0x07,
                                              0x76, 0x65, 0x72, 0x73, 0x69, 0x6F, 0x6E, 0x04, 0x03, 0x31, 0x2E, 0x30}));
}

TEST(RecordV1Test, FieldsAndDataInNameOrder) {
  QZRecord record;
  record.SetValue(Field("v", "String"), {0x78});                     // 1
  record.SetValue(Field("e", "Blob"), {});                           // 2
  record.SetValue(Field("n", "Int"), {0x05});                        // 3
  // The value 0x05 set just before must not appear in the data; the field is written as null.
  record.SetNull(Field("n", "Int"));
  QZFieldBase none = Field("none", "Float");
  none.declFlag = true;
  none.typeQualifier = "q";
  record.Impl().AddField(none, 4, false);
  const QZBytes fields = Cat({Text("e"), {0x02}, Text("Blob"), {0x00},      //
                              Text("n"), {0x03}, Text("Int"), {0x00},       //
                              Text("none"), {0x04}, Text("q:Float"), {0x01},  //
                              Text("v"), {0x01}, Text("String"), {0x00}});
  // The order is that of the names, not the indexes: e is 2 with length 0, n is 3 with the null
  // marker, v is 1 with one byte. The field "none" has no value and no null, so it is missing here
  // but present in the fields chunk.
  const QZBytes data = {0x02, 0x00, 0x03, 0x80, 0x01, 0x01, 0x78};
  EXPECT_EQ(QZWriteRecordV1(record), Record({Chunk("fields", fields), Chunk("data", data)}));
}

TEST(RecordV1Test, NamesCompareBytewise) {
  struct Case {
    std::vector<std::string> added;
    std::vector<std::string> written;
  };
  // "ab" before "b" rules out sorting by length. In the last case 0xC3 must count as 195 and come
  // after "z"; compared as a signed char it would be negative and come first.
  for (const Case& c : std::vector<Case>{{{"b", "ab"}, {"ab", "b"}}, {{"ab", "a"}, {"a", "ab"}},
                                         {{"\xC3\xA9", "z"}, {"z", "\xC3\xA9"}}}) {
    QZRecord record;
    // All fields share index 1, as only the fields chunk is looked at and its order must not
    // depend on the index.
    for (const std::string& name : c.added) record.Impl().AddField(Field(name, "Int"), 1, false);
    QZBytes fields;
    for (const std::string& name : c.written) fields = Cat({fields, Text(name), {0x01}, Text("Int"), {0x00}});
    EXPECT_EQ(SubChunk(QZWriteRecordV1(record), "fields"), fields);
  }
}

TEST(RecordV1Test, MetadataBodiesAndTheRecordsOwnLast) {
  QZRecord record;
  QZFieldMeta attributeOnly;
  attributeOnly.SetAttribute(0x06020002, 3);
  QZFieldMeta flagOnly;
  flagOnly.AddFlag(0x04000007);
  // The field b is added first and gets index 1, yet a with index 2 is written before it. The
  // field c has no metadata and gets no entry.
  record.SetValue(Field("b", "Int", attributeOnly), {});
  record.SetValue(Field("a", "Int", flagOnly), {});
  record.SetValue(Field("c", "Int"), {});
  record.Impl().meta.AddAttribute(0x01000002, "x");
  // Ids take five bytes: 0x84 announces four, lowest first, so 84 07 00 00 04 is 0x04000007.
  const QZBytes meta = {0x02, 0x01, 0x84, 0x07, 0x00, 0x00, 0x04, 0x00,  // a: one flag, no attributes
                        0x01, 0x00, 0x01, 0x84, 0x02, 0x00, 0x02, 0x06, 0x03,  // b: no flags, precision 3
                        0x00, 0x00, 0x01, 0x84, 0x02, 0x00, 0x00, 0x01, 0x01, 0x78};  // the record's own
  EXPECT_EQ(SubChunk(QZWriteRecordV1(record), "meta"), meta);
}

TEST(RecordV1Test, ExtraChunksFollowTheChildrenAsTheyAre) {
  QZRecord record;
  record.Impl().children[7] = {0x00};
  record.Impl().extraChunks = {{0x01, 0x78, 0x00}, {0xAA}};
  // Index 7 belongs to no field, and its stored bytes are written all the same. The single 0xAA is
  // not a complete chunk, which shows that extra chunks are copied without being read.
  EXPECT_EQ(QZWriteRecordV1(record), Record({Chunk("children", {0x07, 0x01, 0x00}), {0x01, 0x78, 0x00}, {0xAA}}));
}

TEST(RecordV1Test, PendingValuesAreEncodedByTheirHandlers) {
  QZRecord record;
  const QZFieldBase range = Field("range", "Range");
  const QZFieldBase text = Field("text", "String");
  const QZFieldBase wrong = Field("wrong", "String");
  const QZFieldBase unknown = Field("unknown", "No.Such.Type");
  const std::uint32_t r = record.SetPendingValue(range, std::make_shared<QZRange>());
  const std::uint32_t t = record.SetPendingValue(text, std::make_shared<std::string>("abc"));
  // An object of another type than the field's is not handed to the handler.
  const std::uint32_t w = record.SetPendingValue(wrong, std::make_shared<int>(5));
  const std::uint32_t u = record.SetPendingValue(unknown, std::make_shared<std::string>("u"));
  const QZBytes written = QZWriteRecordV1(record);
  // Only the text yields bytes. A default range, an object of the wrong type and a type without a
  // handler leave no value, and none of them makes the writer fail.
  EXPECT_EQ(record.Impl().values, (std::map<std::uint32_t, QZBytes>{{t, {0x61, 0x62, 0x63}}}));
  // All four are marked as encoded, also those without a result, so none is tried again on the
  // next write.
  for (const std::uint32_t index : {r, t, w, u}) EXPECT_TRUE(record.Impl().pendingValues.at(index).encoded);
  EXPECT_EQ(SubChunk(written, "data"), (QZBytes{static_cast<std::uint8_t>(t), 0x03, 0x61, 0x62, 0x63}));

  // Encoded once: a later change of the object is not seen.
  record.SetValue(Field("other", "Int"), {0x01});
  // Erasing the bytes makes a second encoding visible: if the object were encoded again, t would
  // be back in values after the next write.
  record.Impl().values.erase(t);
  QZWriteRecordV1(record);
  EXPECT_FALSE(record.Impl().values.contains(t));
}

TEST(RecordV1Test, KeyedSubRecordsBecomeChildren) {
  QZRecord record;
  const QZFieldBase parent = Field("parent", "Int");
  auto first = std::make_shared<QZRecord>();
  first->SetValue(Field("x", "Int"), {0x01});
  auto second = std::make_shared<QZRecord>();
  second->SetValue(Field("y", "Int"), {0x02});
  // A field of the key's name but another type gives way to the key.
  second->SetValue(Field("__qz__key", "Int"), {0x09});
  // Added as b then a, but the list below holds a first: sub-records are written in the order of
  // their keys.
  record.AddSubRecord(parent, "b", second);
  record.AddSubRecord(parent, "a", first);
  const QZFieldBase empty = Field("empty", "Int");
  record.AddSubRecord(empty, "k", std::make_shared<QZRecord>());
  // Old bytes are planted under the index of "empty". The writer has to remove them, because none
  // of that field's sub-records is written.
  record.Impl().children[2] = {0x55};  // the fieldless sub-records leave no entry

  const QZBytes written = QZWriteRecordV1(record);

  // The key field gets index 2, the next after x, and its value is the sub-record's key. It is
  // written first because '_' sorts before the letters.
  const QZBytes firstWithKey = Record({Chunk("fields", Cat({Text("__qz__key"), {0x02}, Text("String"), {0x00},
                                                            Text("x"), {0x01}, Text("Int"), {0x00}})),
                                       Chunk("data", {0x02, 0x01, 0x61, 0x01, 0x01, 0x01})});
  // Here the key replaces the Int field of the same name, so there is one entry of that name, with
  // type String and the key as its value.
  const QZBytes secondWithKey = Record({Chunk("fields", Cat({Text("__qz__key"), {0x02}, Text("String"), {0x00},
                                                             Text("y"), {0x01}, Text("Int"), {0x00}})),
                                        Chunk("data", {0x02, 0x01, 0x62, 0x01, 0x01, 0x02})});
  const QZBytes list = Cat({{0x02}, firstWithKey, secondWithKey});
  EXPECT_EQ(record.Impl().children, (std::map<std::uint32_t, QZBytes>{{1, list}}));
  // Each record takes 71 bytes, 10 for its key, 1 for the length and 60 for the payload, and with
  // the count that makes 1 + 2 * 71 = 143.
  ASSERT_EQ(list.size(), 143u);
  // Lengths are signed, so 143 = 0x8F does not fit in one byte, where it would be negative. It is
  // written as two bytes, 8F 00, behind the header 0x82.
  EXPECT_EQ(SubChunk(written, "children"), Cat({{0x01, 0x82, 0x8F, 0x00}, list}));

  // Afterwards the sub-records hold no key field, and kept their own fields.
  EXPECT_EQ(first->Impl().fields.size(), 1u);
  EXPECT_EQ(second->Impl().fields.size(), 1u);
  EXPECT_TRUE(second->Impl().fields.contains("y"));
  EXPECT_EQ(record.Impl().subRecords.at(1).size(), 2u);
}

TEST(RecordV1Test, RecordValues) {
  QZRecord inner;
  inner.SetValue(Field("x", "Int"), {0x01});
  const QZBytes innerBytes = QZWriteRecordV1(inner);

  QZOptionalRecords list;
  list.emplace_back(std::nullopt);
  list.emplace_back(std::in_place, inner);
  // In a list of optional records an absent element is the single byte 0x80 in place of a record
  // chunk. The plain list below has no such case and holds only the count and the records.
  EXPECT_EQ(QZEncodeRecordVector(list), Cat({{0x02, 0x80}, innerBytes}));
  std::vector<QZRecord> plain;
  plain.emplace_back(inner);
  EXPECT_EQ(QZEncodeRecordList(plain), Cat({{0x01}, innerBytes}));

  QZRecord outer;
  const std::uint32_t one = outer.SetPendingValue(QZField<QZRecord>("one"), std::make_shared<QZRecord>(inner));
  const std::uint32_t many =
      outer.SetPendingValue(QZField<QZOptionalRecords>("many"), std::make_shared<QZOptionalRecords>(list));
  QZWriteRecordV1(outer);
  // A record value is stored as exactly the bytes that writing the record alone gives, with no
  // further wrapping.
  EXPECT_EQ(outer.Impl().values.at(one), innerBytes);
  EXPECT_EQ(outer.Impl().values.at(many), Cat({{0x02, 0x80}, innerBytes}));
}

TEST(RecordV1Test, RecordsThatReachThemselvesAreRefused) {
  // Through a keyed sub-record, directly and one level down.
  for (const int depth : {0, 1}) {
    auto top = std::make_shared<QZRecord>();
    top->SetValue(Field("f", "Int"), {0x01});
    auto middle = std::make_shared<QZRecord>();
    middle->SetValue(Field("g", "Int"), {0x01});
    if (depth == 0) {
      // The shortest cycle: the record is its own sub-record. The other branch closes it one level
      // down, so comparing a record only with its direct parent would not be enough.
      top->AddSubRecord(Field("f", "Int"), "self", top);
    } else {
      top->AddSubRecord(Field("f", "Int"), "m", middle);
      middle->AddSubRecord(Field("g", "Int"), "top", top);
    }
    EXPECT_THROW(QZWriteRecordV1(*top), std::invalid_argument);
    // Break the cycle so that the records are freed.
    top->Impl().subRecords.clear();
    middle->Impl().subRecords.clear();
  }
  // Through a record value.
  auto self = std::make_shared<QZRecord>();
  // The record owns itself through its pending value, another ring that has to be opened by hand
  // further down.
  self->SetPendingValue(QZField<QZRecord>("me"), self);
  // Written as try and catch because the message is checked too, not just the type of the
  // exception.
  try {
    QZWriteRecordV1(*self);
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("reaches itself"), std::string::npos);
  }
  self->Impl().pendingValues.clear();
  // A sub-record shared by two keys is no cycle.
  QZRecord twice;
  auto shared = std::make_shared<QZRecord>();
  shared->SetValue(Field("s", "Int"), {0x01});
  twice.AddSubRecord(Field("f", "Int"), "a", shared);
  twice.AddSubRecord(Field("f", "Int"), "b", shared);
  // The check must follow the path from the top record and not just remember every record it has
  // met, or the second use of the shared one would be refused.
  EXPECT_NO_THROW(QZWriteRecordV1(twice));
}

TEST(RecordV1Test, NestingIsBounded) {
  const auto chain = [](std::size_t levels) {
    auto top = std::make_shared<QZRecord>();
    top->SetValue(Field("f", "Int"), {0x01});
    QZRecord* last = top.get();
    // Starts at 1 because the top record counts as a level, so chain(n) holds exactly n records.
    for (std::size_t k = 1; k < levels; ++k) {
      auto next = std::make_shared<QZRecord>();
      next->SetValue(Field("f", "Int"), {0x01});
      last->AddSubRecord(Field("f", "Int"), "k", next);
      last = next.get();
    }
    return top;
  };
  // The limit itself is still allowed; one record more is refused.
  EXPECT_NO_THROW(QZWriteRecordV1(*chain(QZMaxRecordDepth)));
  try {
    QZWriteRecordV1(*chain(QZMaxRecordDepth + 1));
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    // The number is spelled out here, while the chain's length follows the constant. If
    // QZMaxRecordDepth changes, this text has to be looked at as well.
    EXPECT_NE(std::string(e.what()).find("deeper than 1000"), std::string::npos);
  }
}

}  // namespace
}  // namespace QZDataFlow
