// Random records written as "record.v1" and read back by a decoder of this test alone
// (the library has no reader of whole records): every byte is consumed and the decoded
// fields, metadata, values, children and extra chunks are those of the record.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "dataflow/meta_ids.h"
#include "dataflow/record.h"
#include "dataflow/record_v1.h"

namespace QZDataFlow {
namespace {

// Built from the written bytes alone, so that it can be compared with the record's own state. The
// struct can hold vectors of itself because std::vector accepts an incomplete element type since
// C++17.
struct Decoded {
  struct Field {
    std::uint32_t index = 0;
    std::string type;
    bool declFlag = false;
    bool isNull = false;
    // Without a value the field was absent from the data chunk or null there; an empty value was
    // written with length 0.
    std::optional<QZBytes> value;
    std::vector<std::uint32_t> flags;
    std::vector<QZMetaAttribute> attributes;
  };
  std::map<std::string, Field> fields;
  std::vector<std::uint32_t> flags;
  std::vector<QZMetaAttribute> attributes;
  // Keyed by the index of the parent field, with the sub-records in the order they were written.
  std::map<std::uint32_t, std::vector<Decoded>> children;
  std::vector<QZBytes> extra;
};

// A reader that can also hand out the bytes it passed.
struct Cursor {
  // A view only: the bytes must outlive the cursor, which is why Decode keeps payloads and bodies
  // in named variables. It has to stay declared before reader, which is initialised from it.
  std::span<const std::uint8_t> all;
  QZByteReader reader{all};
  // Correct only while the reader ends where all ends; whoever replaces the reader must keep to
  // that.
  std::size_t Offset() const { return all.size() - reader.Remaining(); }
  std::int64_t Varint() {
    bool error = false;
    const std::int64_t v = reader.ReadVarintChecked(error);
    EXPECT_FALSE(error);
    return v;
  }
  QZBytes Bytes() {
    bool error = false;
    QZBytes b = reader.ReadBytes(error);
    EXPECT_FALSE(error);
    return b;
  }
  std::string Text() {
    const QZBytes b = Bytes();
    return std::string(b.begin(), b.end());
  }
};

// One attribute value, read in the form its id's group gives it.
QZBytes AttributeValue(Cursor& in, std::uint32_t id) {
  // The bytes are returned as they were written, length headers included, because QZMetaAttribute
  // stores its values in that encoded form.
  const std::size_t at = in.Offset();
  if (QZMetaGroupAccepts(QZMetaIntAttributeGroups, id)) {
    in.Varint();
  } else if (QZMetaGroupAccepts(QZMetaDoubleAttributeGroups, id)) {
    // Eight raw bytes: the reader goes on after them.
    EXPECT_GE(in.reader.Remaining(), 8u);
    // Nothing of the value has been read yet, so the new reader starts eight bytes after at. It
    // runs to the end of all, which keeps Offset right.
    in.reader = QZByteReader(in.all.subspan(at + 8));
  } else {
    EXPECT_TRUE(QZMetaGroupAccepts(QZMetaStringAttributeGroups, id)) << id;
    in.Bytes();
  }
  return QZBytes(in.all.begin() + at, in.all.begin() + in.Offset());
}

void MetaBody(Cursor& in, std::vector<std::uint32_t>& flags, std::vector<QZMetaAttribute>& attributes) {
  // First a count and that many flag ids, then a count and that many pairs of id and value. For
  // example 00 01 84 02 00 02 06 03 is no flags and one attribute, 0x06020002, with the value 3.
  for (std::int64_t n = in.Varint(); n > 0; --n) flags.push_back(static_cast<std::uint32_t>(in.Varint()));
  for (std::int64_t n = in.Varint(); n > 0; --n) {
    const auto id = static_cast<std::uint32_t>(in.Varint());
    attributes.push_back({id, AttributeValue(in, id)});
  }
}

// Declared ahead because records and lists of records contain each other: Decode calls RecordList
// for children, which calls Decode for each element.
Decoded Decode(Cursor& outer);

std::vector<Decoded> RecordList(const QZBytes& bytes) {
  Cursor in{bytes};
  std::vector<Decoded> list;
  // The count is followed by whole record.v1 chunks, each with its own key and length, so one
  // Decode per element moves the cursor on to the next.
  for (std::int64_t n = in.Varint(); n > 0; --n) list.push_back(Decode(in));
  EXPECT_TRUE(in.reader.AtEnd());
  return list;
}

// Reads one record.v1 chunk from the cursor.
Decoded Decode(Cursor& outer) {
  EXPECT_EQ(outer.Text(), "record.v1");
  const QZBytes payload = outer.Bytes();
  Cursor in{payload};
  Decoded d;
  // Only the fields chunk gives names; meta and data refer to a field by index. They must
  // therefore come after it, and at throws on an index that was not announced.
  std::map<std::uint32_t, std::string> names;
  while (!in.reader.AtEnd()) {
    const std::size_t start = in.Offset();
    const std::string key = in.Text();
    const QZBytes body = in.Bytes();
    Cursor c{body};
    if (key == "version") {
      // Once one extra chunk has been seen, the chunks after it count as extra too, even under a
      // known key, since the writer puts extra chunks last.
      EXPECT_EQ(c.Text(), "1.0");
    } else if (key == "fields" && d.extra.empty()) {
      while (!c.reader.AtEnd()) {
        const std::string name = c.Text();
        Decoded::Field& f = d.fields[name];
        f.index = static_cast<std::uint32_t>(c.Varint());
        f.type = c.Text();
        const std::int64_t flag = c.Varint();
        EXPECT_TRUE(flag == 0 || flag == 1);
        f.declFlag = flag == 1;
        names[f.index] = name;
      }
    } else if (key == "meta" && d.extra.empty()) {
      while (!c.reader.AtEnd()) {
        const auto index = static_cast<std::uint32_t>(c.Varint());
        // Index 0 is the record itself and never a field.
        if (index == 0) {
          MetaBody(c, d.flags, d.attributes);
        } else {
          Decoded::Field& f = d.fields.at(names.at(index));
          MetaBody(c, f.flags, f.attributes);
        }
      }
    } else if (key == "data" && d.extra.empty()) {
      while (!c.reader.AtEnd()) {
        Decoded::Field& f = d.fields.at(names.at(static_cast<std::uint32_t>(c.Varint())));
        // The null marker stands in place of the length, so it has to be tested before a value is
        // read.
        if (c.reader.ReadNullMarker())
          f.isNull = true;
        else
          f.value = c.Bytes();
      }
    } else if (key == "children" && d.extra.empty()) {
      while (!c.reader.AtEnd()) {
        const auto index = static_cast<std::uint32_t>(c.Varint());
        d.children[index] = RecordList(c.Bytes());
      }
    } else {
      // Key, payload and both length headers are copied together, the form in which the record
      // keeps its extra chunks.
      d.extra.emplace_back(payload.begin() + start, payload.begin() + in.Offset());
      // The body of an extra chunk is not interpreted, so the check for leftover bytes below must
      // not see it.
      continue;
    }
    EXPECT_TRUE(c.reader.AtEnd()) << key;
  }
  return d;
}

void ExpectSame(const Decoded& d, const QZRecord& r, int depth) {
  const QZRecordImpl& impl = r.Impl();
  ASSERT_EQ(d.fields.size(), impl.fields.size());
  for (const auto& [name, entry] : impl.fields) {
    SCOPED_TRACE(name);
    const Decoded::Field& f = d.fields.at(name);
    EXPECT_EQ(f.index, entry.index);
    // The written type includes the qualifier, as in "q:Float" for a Float field with qualifier q.
    EXPECT_EQ(f.type, entry.field.GetQualifiedTypeName());
    EXPECT_EQ(f.declFlag, entry.field.declFlag);
    EXPECT_EQ(f.isNull, entry.isNull);
    EXPECT_EQ(f.flags, entry.field.meta.flags());
    EXPECT_EQ(f.attributes, entry.field.meta.attributes());
    // A sub-record is written as a copy, which encodes the pending values the
    // sub-record itself keeps (all of them the text "p" here).
    std::optional<QZBytes> expected;
    if (const auto value = impl.values.find(entry.index); value != impl.values.end())
      expected = value->second;
    else if (const auto pending = impl.pendingValues.find(entry.index); pending != impl.pendingValues.end())
      expected = QZTextToBytes("p");
    // For a field with neither bytes nor a pending object, expected stays empty, and so must the
    // decoded value. That shows such a field is left out of the data chunk.
    if (!entry.isNull) EXPECT_EQ(f.value, expected);
  }
  EXPECT_EQ(d.flags, impl.meta.flags());
  EXPECT_EQ(d.attributes, impl.meta.attributes());
  EXPECT_EQ(d.extra, impl.extraChunks);
  // Children: the keyed sub-records with fields, each with its key.
  for (const auto& [index, keyed] : impl.subRecords) {
    // Sub-records of an index no field holds any more are not written.
    bool held = false;
    for (const auto& [name, entry] : impl.fields) held = held || entry.index == index;
    if (!held) continue;
    std::size_t k = 0;
    const auto decoded = d.children.find(index);
    for (const auto& [key, sub] : keyed) {
      // Sub-records without fields are not written, so they must not use up a decoded child; k
      // moves on only for the written ones.
      if (sub->Impl().fields.empty()) continue;
      ASSERT_NE(decoded, d.children.end());
      ASSERT_LT(k, decoded->second.size());
      // Taken as a copy because the key field is removed before comparing. The writer adds that
      // field for the output only, and with it the field counts would differ by one.
      Decoded child = decoded->second[k++];
      const Decoded::Field keyField = child.fields.at("__qz__key");
      EXPECT_EQ(keyField.type, "String");
      EXPECT_EQ(keyField.value, QZTextToBytes(key));
      child.fields.erase("__qz__key");
      ExpectSame(child, *sub, depth + 1);
    }
    // All decoded children must have been matched, so a child written without a sub-record behind
    // it is also found.
    if (decoded != d.children.end()) EXPECT_EQ(k, decoded->second.size());
  }
}

// The ids of the vocabulary, the record-level ones and a few outside it.
std::vector<std::uint32_t> Ids() {
  std::vector<std::uint32_t> ids = {0x08000000, 0x0B000001};
  for (const auto& [id, name] : QZMetaIdNames()) ids.push_back(id);
  for (const auto& [id, name] : QZRecordMetaIdNames()) ids.push_back(id);
  return ids;
}

template <class Meta>
void RandomMeta(std::mt19937& random, Meta& meta) {
  static const std::vector<std::uint32_t> ids = Ids();
  for (unsigned n = random() % 5; n > 0; --n) {
    const std::uint32_t id = ids[random() % ids.size()];
    // The kind of value is drawn without regard to the id's group. The decoder chooses the form by
    // id alone, so a mismatched pair that reached the output would make it lose its place.
    switch (random() % 4) {
      case 0:
        meta.AddFlag(id);
        break;
      case 1:
        meta.AddAttribute(id, static_cast<std::int32_t>(random()));
        break;
      case 2:
        meta.AddAttribute(id, static_cast<double>(random()) / 7);
        break;
      default:
        // Lengths go up to 139, past the 127 that fit in a one-byte header, so the longer header
        // is used as well. The same holds for the values of up to 199 bytes below.
        meta.AddAttribute(id, std::string(random() % 140, static_cast<char>(random())));
        break;
    }
  }
}

std::shared_ptr<QZRecord> RandomRecord(std::mt19937& random, int depth) {
  static const char* const types[] = {"Int", "String", "Float", "Blob", "Chem.Mol", "Range", "Link"};
  auto record = std::make_shared<QZRecord>();
  for (unsigned n = random() % 6; n > 0; --n) {
    QZFieldMeta meta;
    RandomMeta(random, meta);
    // There are only ten names for up to five draws, so a name can come up twice and change a
    // field that is already stored.
    QZFieldBase field("f" + std::to_string(random() % 10), meta, false, random() % 2);
    field.typeName = types[random() % std::size(types)];
    if (random() % 4 == 0) field.typeQualifier = "q";
    switch (random() % 4) {
      case 0:
        record->SetValue(field, QZBytes(random() % 200, static_cast<std::uint8_t>(random())));
        break;
      case 1:
        record->SetNull(field);
        break;
      case 2:
        // Only a String field gets a pending object here, because the object is a std::string and
        // must suit the field's handler. The other types go on to the default case and become a
        // field without a value.
        if (field.typeName == "String") {
          record->SetPendingValue(field, std::make_shared<std::string>("p"));
          break;
        }
        [[fallthrough]];
      default:
        record->Impl().AddField(field, record->NextFieldIndex(field), false);
        break;
    }
    // The depth runs from 0 to 3, so records nest at most four levels deep. With three possible
    // keys, two sub-records of one field may also meet under the same key.
    if (depth < 3 && random() % 3 == 0)
      record->AddSubRecord(field, "k" + std::to_string(random() % 3), RandomRecord(random, depth + 1));
  }
  RandomMeta(random, record->Impl().meta);
  // A complete chunk with key "x" and a one-byte payload, so the decoder can step over it by its
  // lengths.
  if (random() % 4 == 0) record->Impl().extraChunks.push_back({0x01, 0x78, 0x01, 0x00});
  return record;
}

TEST(RecordV1DecodeTest, RandomRecordsReadBack) {
  // The fixed seed makes a failure come back on the next run.
  std::mt19937 random(1604);
  for (int k = 0; k < 300; ++k) {
    SCOPED_TRACE(k);
    const std::shared_ptr<QZRecord> record = RandomRecord(random, 0);
    // Has to come before the comparison, since writing is what moves the top record's pending
    // values into its values.
    const QZBytes bytes = QZWriteRecordV1(*record);
    Cursor in{bytes};
    const Decoded decoded = Decode(in);
    EXPECT_TRUE(in.reader.AtEnd());
    ExpectSame(decoded, *record, 0);
    // Stops at the first bad record, since the rest would only bury its messages.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace QZDataFlow
