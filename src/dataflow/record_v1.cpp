/*
 * Turns a record and what is nested in it into one length-prefixed byte string. QZAppendRecordV1
 * first settles the contents, folding keyed sub-records into children bytes and pending objects
 * into value bytes, then measures each chunk and finally writes into space sized to fit. Measuring
 * and writing are separate loops that must make the same choices. Writes nested on one thread
 * share a set of active records and a depth counter, which ActiveRecord keeps in step and which
 * end cycles and overly deep nesting with an exception.
 */
#include "dataflow/record_v1.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dataflow/builtin_field_types.h"
#include "dataflow/field_types.h"

namespace QZDataFlow {

namespace {

// The records being written or prepared on this thread: a record met again reaches
// itself. Writes in progress count the nesting depth.
thread_local std::unordered_set<const QZRecord*> activeRecords;
thread_local std::size_t writeDepth = 0;

// Marks a record active for the lifetime of this object, so the mark also goes when an exception
// unwinds. Records are told apart by address: a copy counts as another record. Both checks run
// before any state changes, since the destructor does not run for a constructor that throws.
class ActiveRecord {
 public:
  ActiveRecord(const QZRecord& record, bool write) : record_(&record), write_(write) {
    if (activeRecords.contains(record_))
      throw std::invalid_argument("record.v1: a record reaches itself through its sub-records or record values");
    // The depth is compared before it is raised: the 1000th nested write sees 999 and passes, the
    // next sees 1000 and throws. Sub-records that are merely being prepared add nothing to the
    // depth.
    if (write && writeDepth >= QZMaxRecordDepth)
      throw std::invalid_argument("record.v1: records nest deeper than " + std::to_string(QZMaxRecordDepth) +
                                  " levels");
    activeRecords.insert(record_);
    writeDepth += write;
  }
  // A copy would erase the mark and lower the depth a second time.
  ActiveRecord(const ActiveRecord&) = delete;
  ActiveRecord& operator=(const ActiveRecord&) = delete;
  ~ActiveRecord() {
    activeRecords.erase(record_);
    writeDepth -= write_;
  }

 private:
  const QZRecord* record_;
  bool write_;
};

// The bytes of a text or byte string with its length.
std::size_t StringSize(std::size_t length) {
  return QZVarintSize(static_cast<std::int64_t>(length)) + length;
}

// Mirrors WriteMetaBody term by term. Both must hand the same integer types to the varint
// functions, or the measured size could differ from the written one.
std::size_t MetaBodySize(const QZMeta& meta) {
  std::size_t size = QZVarintSize(static_cast<std::int64_t>(meta.flags().size()));
  for (const std::uint32_t flag : meta.flags()) size += QZVarintSize(flag);
  size += QZVarintSize(static_cast<std::int64_t>(meta.attributes().size()));
  for (const QZMetaAttribute& attribute : meta.attributes())
    size += QZVarintSize(attribute.id) + attribute.value.size();
  return size;
}

void WriteMetaBody(QZByteCursor& writer, const QZMeta& meta) {
  writer.WriteVarint(static_cast<std::int64_t>(meta.flags().size()));
  for (const std::uint32_t flag : meta.flags()) writer.WriteVarint(flag);
  writer.WriteVarint(static_cast<std::int64_t>(meta.attributes().size()));
  for (const QZMetaAttribute& attribute : meta.attributes()) {
    writer.WriteVarint(attribute.id);
    writer.WriteRaw(attribute.value);
  }
}

// "qualifier:type", or the type name alone without a qualifier.
std::size_t QualifiedTypeNameLength(const QZFieldBase& field) {
  return field.typeQualifier.empty() ? field.typeName.size()
                                     : field.typeQualifier.size() + 1 + field.typeName.size();
}

// The text of QZFieldBase::GetQualifiedTypeName, written without building it.
void WriteQualifiedTypeName(QZByteCursor& writer, const QZFieldBase& field) {
  const std::string& type = field.typeName;
  const std::string& qualifier = field.typeQualifier;
  if (qualifier.empty()) {
    writer.WriteString(type);
    return;
  }
  // One length covers both parts and the colon: qualifier "ab" and type "Int" give 2 + 1 + 3 = 6.
  writer.WriteVarint(static_cast<std::int64_t>(QualifiedTypeNameLength(field)));
  writer.WriteRaw(std::span(reinterpret_cast<const std::uint8_t*>(qualifier.data()), qualifier.size()));
  writer.WriteByte(':');
  writer.WriteRaw(std::span(reinterpret_cast<const std::uint8_t*>(type.data()), type.size()));
}

// The bytes of a chunk with the key and a payload of the size.
std::size_t ChunkSize(std::string_view key, std::size_t payloadSize) {
  return StringSize(key.size()) + StringSize(payloadSize);
}

// A chunk's key and payload length; its payload follows.
void WriteChunkHeader(QZByteCursor& writer, std::string_view key, std::size_t payloadSize) {
  writer.WriteString(key);
  writer.WriteVarint(static_cast<std::int64_t>(payloadSize));
}

bool HasContent(const QZMeta& meta) { return !meta.flags().empty() || !meta.attributes().empty(); }

const QZFieldTypeHandler* HandlerOf(const std::string& typeName) {
  // A built-in name goes to the built-in handlers, so a handler registered under the same name is
  // not consulted here.
  const bool builtin = std::find(QZBuiltinFieldTypeNames.begin(), QZBuiltinFieldTypeNames.end(), typeName) !=
                       QZBuiltinFieldTypeNames.end();
  return builtin ? QZGetBuiltinFieldType(typeName) : QZGetFieldTypeRegistry().Find(typeName);
}

}  // namespace

void QZEncodePendingValue(QZRecord& record, const QZFieldBase& field) {
  QZRecordImpl& impl = record.Impl();
  const std::int32_t found = impl.FindFieldIndex(field);
  if (found < 0) return;
  const auto index = static_cast<std::uint32_t>(found);
  const auto pending = impl.pendingValues.find(index);
  if (pending == impl.pendingValues.end() || pending->second.encoded) return;
  // Object and type are copied out because the handler's code may change the pending entries; the
  // copied pointer also keeps the object alive during the call.
  const std::shared_ptr<void> object = pending->second.object;
  const std::type_index type = pending->second.type;
  const QZFieldTypeHandler* handler = HandlerOf(field.typeName);
  // An object made as another type than the handler's is not encoded.
  if (handler && object && type == std::type_index(handler->ValueType()))
    impl.values[index] = handler->ObjectToBytes(object.get());
  // The earlier iterator may have gone stale during the handler's call, so the entry is looked up
  // afresh, and its disappearance is an error.
  const auto again = impl.pendingValues.find(index);
  if (again == impl.pendingValues.end()) throw std::out_of_range("invalid map<K, T> key");
  // Set even when no handler fitted, so the object is not tried again. The field then has no
  // bytes, and the writer leaves it out of the data chunk unless it is marked null.
  again->second.encoded = true;
}

void QZEncodeAllPendingValues(QZRecord& record) {
  // The descriptions are copied first, because encoding a value may alter the field map being
  // walked.
  std::vector<QZFieldBase> fields;
  for (const auto& [name, entry] : record.Impl().fields) fields.push_back(entry.field);
  for (const QZFieldBase& field : fields) QZEncodePendingValue(record, field);
}

void QZPrepareRecordForWrite(QZRecord& record, const QZFieldBase& field) {
  QZRecordImpl& impl = record.Impl();
  // Without sub-records, children bytes already in the record stay as they are and are written
  // unchanged.
  if (impl.subRecords.empty() && impl.namedSubRecords.empty()) return;
  const std::vector<QZFieldBase> visit = field.typeName.empty() ? record.GetFields() : std::vector{field};
  // VisitField can be overridden and may change the record, so the loop reads this copy of the
  // map; its pointers still lead to the shared sub-records themselves.
  const auto subRecords = impl.subRecords;
  const QZField<std::string> keyField("__qz__key");
  for (const QZFieldBase& g : visit) {
    record.VisitField(g);
    const std::int32_t found = impl.FindFieldIndex(g);
    if (found < 0) continue;
    const auto index = static_cast<std::uint32_t>(found);
    const auto keyed = subRecords.find(index);
    if (keyed == subRecords.end()) continue;
    std::vector<QZRecord> list;
    // The sub-records stay active until their copies are written, which may reach them.
    std::vector<std::unique_ptr<ActiveRecord>> active;
    std::vector<const QZRecord*> guarded;
    for (const auto& [key, shared] : keyed->second) {
      // Null sub-records and those without fields are left out of the list.
      if (!shared || shared->Impl().fields.empty()) continue;
      QZRecord& sub = *shared;
      // The same sub-record may sit under two keys; marking it active twice would throw as if it
      // reached itself.
      if (std::find(guarded.begin(), guarded.end(), &sub) == guarded.end()) {
        active.push_back(std::make_unique<ActiveRecord>(sub, false));
        guarded.push_back(&sub);
      }
      // Setting the key over a field of another type would take a fresh index and leave the old
      // bytes behind under the old one, so that field is removed first.
      if (sub.Impl().CheckField(keyField, false) == QZFieldStateTypeMismatch) sub.RemoveField(keyField);
      // A sub-record with fields at 1 and 2 gets its key at 3. A key field that is already there
      // with a fitting type keeps its index and has its bytes replaced.
      const std::uint32_t j = sub.NextFieldIndex(keyField);
      sub.Impl().values[j] = QZTextToBytes(key);
      sub.Impl().AddField(keyField, j, false);
      // A pending object left under this index would be encoded by the copy below and replace the
      // key.
      sub.ErasePendingValue(j);
      // The copy carries the key away and encodes its own pending values, so the key field can
      // leave the shared sub-record straight afterwards. If the sub-record also sits under another
      // key, that turn starts without this one.
      list.push_back(sub);
      sub.RemoveField(keyField);
    }
    // With nothing to list, an entry from an earlier write has to go, or the writer would still
    // emit it.
    if (list.empty())
      impl.children.erase(index);
    else
      impl.children[index] = QZEncodeRecordList(list);
  }
  // Puts back the sub-records as they were on entry, dropping changes made to the map in the
  // meantime.
  impl.subRecords = subRecords;
}

void QZAppendRecordV1(QZRecord& record, QZBytes& out) {
  const ActiveRecord active(record, true);
  // An empty description selects every field. Preparation comes before encoding and measuring
  // because VisitField may still change fields and values.
  QZPrepareRecordForWrite(record, QZFieldBase());
  QZRecordImpl& impl = record.Impl();
  // Encoding a pending value may write other records, never this one (it is active).
  if (!impl.pendingValues.empty()) QZEncodeAllPendingValues(record);

  // Every chunk is measured first and then written straight into the output, so that no
  // payload is built apart and copied.
  constexpr std::string_view versionKey = "version", fieldsKey = "fields", metaKey = "meta", dataKey = "data",
                             childrenKey = "children", versionText = "1.0";
  // A total that stays 0 means the chunk is left out. The tests in these loops, null before bytes,
  // must match those of the writing loops below.
  std::size_t fieldsSize = 0, metaSize = 0, dataSize = 0, childrenSize = 0;
  for (const auto& [name, entry] : impl.fields) {
    // The 1 at the end is the declaration flag byte.
    fieldsSize += StringSize(name.size()) + QZVarintSize(entry.index) +
                  StringSize(QualifiedTypeNameLength(entry.field)) + 1;
    if (HasContent(entry.field.meta)) metaSize += QZVarintSize(entry.index) + MetaBodySize(entry.field.meta);
    if (entry.isNull) {
      dataSize += QZVarintSize(entry.index) + 1;
    } else if (const auto value = impl.values.find(entry.index); value != impl.values.end()) {
      dataSize += QZVarintSize(entry.index) + StringSize(value->second.size());
    }
  }
  // The leading 1 is the size of index 0, which stands for the record itself; NextFieldIndex hands
  // out indexes from 1 up, which keeps 0 free.
  if (HasContent(impl.meta)) metaSize += 1 + MetaBodySize(impl.meta);
  for (const auto& [index, bytes] : impl.children)
    childrenSize += QZVarintSize(index) + StringSize(bytes.size());

  // The version text has a length of its own inside the payload, besides the payload length in the
  // chunk header.
  std::size_t size = ChunkSize(versionKey, StringSize(versionText.size()));
  if (fieldsSize > 0) size += ChunkSize(fieldsKey, fieldsSize);
  if (metaSize > 0) size += ChunkSize(metaKey, metaSize);
  if (dataSize > 0) size += ChunkSize(dataKey, dataSize);
  if (childrenSize > 0) size += ChunkSize(childrenKey, childrenSize);
  for (const QZBytes& extra : impl.extraChunks) size += extra.size();

  // A buffer of its own is made to measure; one shared with other records grows
  // geometrically, as appending would.
  constexpr std::string_view recordKey = "record.v1";
  const std::size_t start = out.size();
  const std::size_t needed = start + StringSize(recordKey.size()) + StringSize(size);
  // For a buffer already in use with a capacity of 1000, a need of 1100 reserves 2000 and a need
  // of 2500 reserves 2500. Reserving the exact need each time would move the earlier records again
  // for every one appended.
  if (out.empty())
    out.reserve(needed);
  else if (needed > out.capacity())
    out.reserve(std::max(needed, 2 * out.capacity()));
  out.resize(needed);

  // The cursor works on a raw pointer, so out must have its final size by now and must not grow
  // until the writing is done. The bytes before start are earlier content and stay untouched.
  QZByteCursor writer(out.data() + start);
  writer.WriteString(recordKey);
  writer.WriteVarint(static_cast<std::int64_t>(size));
  WriteChunkHeader(writer, versionKey, StringSize(versionText.size()));
  writer.WriteString(versionText);
  if (fieldsSize > 0) {
    WriteChunkHeader(writer, fieldsKey, fieldsSize);
    for (const auto& [name, entry] : impl.fields) {
      writer.WriteString(name);
      writer.WriteVarint(entry.index);
      WriteQualifiedTypeName(writer, entry.field);
      writer.WriteByte(entry.field.declFlag ? 1 : 0);
    }
  }
  if (metaSize > 0) {
    WriteChunkHeader(writer, metaKey, metaSize);
    for (const auto& [name, entry] : impl.fields) {
      if (!HasContent(entry.field.meta)) continue;
      writer.WriteVarint(entry.index);
      WriteMetaBody(writer, entry.field.meta);
    }
    // The record's own metadata comes last, under index 0.
    if (HasContent(impl.meta)) {
      writer.WriteVarint(std::uint32_t{0});
      WriteMetaBody(writer, impl.meta);
    }
  }
  if (dataSize > 0) {
    WriteChunkHeader(writer, dataKey, dataSize);
    for (const auto& [name, entry] : impl.fields) {
      if (entry.isNull) {
        writer.WriteVarint(entry.index);
        writer.WriteNullMarker();
      } else if (const auto value = impl.values.find(entry.index); value != impl.values.end()) {
        writer.WriteVarint(entry.index);
        writer.WriteBytes(value->second);
      }
    }
  }
  // The children hold the bytes of every record below; each level copies them once.
  if (childrenSize > 0) {
    WriteChunkHeader(writer, childrenKey, childrenSize);
    for (const auto& [index, bytes] : impl.children) {
      writer.WriteVarint(index);
      writer.WriteBytes(bytes);
    }
  }
  // These go out without a header, so each extra chunk must already contain its own key and
  // length.
  for (const QZBytes& extra : impl.extraChunks) writer.WriteRaw(extra);
  // Catches measuring and writing loops that no longer agree. By then out has already been
  // enlarged and written to.
  if (writer.Position() != out.data() + out.size())
    throw std::logic_error("record.v1: the written record differs from its measured size");
}

QZBytes QZWriteRecordV1(QZRecord& record) {
  QZBytes out;
  QZAppendRecordV1(record, out);
  return out;
}

}  // namespace QZDataFlow
