#include "dataflow/record_v1.h"

#include <algorithm>
#include <initializer_list>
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

class ActiveRecord {
 public:
  ActiveRecord(const QZRecord& record, bool write) : record_(&record), write_(write) {
    if (activeRecords.contains(record_))
      throw std::invalid_argument("record.v1: a record reaches itself through its sub-records or record values");
    if (write && writeDepth >= QZMaxRecordDepth)
      throw std::invalid_argument("record.v1: records nest deeper than " + std::to_string(QZMaxRecordDepth) +
                                  " levels");
    activeRecords.insert(record_);
    writeDepth += write;
  }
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

void WriteMetaBody(QZChunkBuilder& chunk, const QZMeta& meta) {
  QZByteWriter writer(chunk.payload);
  writer.WriteVarint(static_cast<std::int64_t>(meta.flags().size()));
  for (const std::uint32_t flag : meta.flags()) writer.WriteVarint(flag);
  writer.WriteVarint(static_cast<std::int64_t>(meta.attributes().size()));
  for (const QZMetaAttribute& attribute : meta.attributes()) {
    writer.WriteVarint(attribute.id);
    writer.WriteRaw(attribute.value);
  }
}

// The text of QZFieldBase::GetQualifiedTypeName, written without building it.
void WriteQualifiedTypeName(QZByteWriter& writer, const QZFieldBase& field) {
  const std::string& type = field.typeName;
  const std::string& qualifier = field.typeQualifier;
  if (qualifier.empty()) {
    writer.WriteString(type);
    return;
  }
  writer.WriteVarint(static_cast<std::int64_t>(qualifier.size() + 1 + type.size()));
  writer.WriteRaw(std::span(reinterpret_cast<const std::uint8_t*>(qualifier.data()), qualifier.size()));
  writer.WriteByte(':');
  writer.WriteRaw(std::span(reinterpret_cast<const std::uint8_t*>(type.data()), type.size()));
}

// The bytes of a chunk with the key and a payload of the size.
std::size_t ChunkSize(std::string_view key, std::size_t payloadSize) {
  return QZVarintSize(static_cast<std::int64_t>(key.size())) + key.size() +
         QZVarintSize(static_cast<std::int64_t>(payloadSize)) + payloadSize;
}

bool HasContent(const QZMeta& meta) { return !meta.flags().empty() || !meta.attributes().empty(); }

const QZFieldTypeHandler* HandlerOf(const std::string& typeName) {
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
  const std::shared_ptr<void> object = pending->second.object;
  const std::type_index type = pending->second.type;
  const QZFieldTypeHandler* handler = HandlerOf(field.typeName);
  // An object made as another type than the handler's is not encoded.
  if (handler && object && type == std::type_index(handler->ValueType()))
    impl.values[index] = handler->ObjectToBytes(object.get());
  const auto again = impl.pendingValues.find(index);
  if (again == impl.pendingValues.end()) throw std::out_of_range("invalid map<K, T> key");
  again->second.encoded = true;
}

void QZEncodeAllPendingValues(QZRecord& record) {
  std::vector<QZFieldBase> fields;
  for (const auto& [name, entry] : record.Impl().fields) fields.push_back(entry.field);
  for (const QZFieldBase& field : fields) QZEncodePendingValue(record, field);
}

void QZPrepareRecordForWrite(QZRecord& record, const QZFieldBase& field) {
  QZRecordImpl& impl = record.Impl();
  if (impl.subRecords.empty() && impl.namedSubRecords.empty()) return;
  const std::vector<QZFieldBase> visit = field.typeName.empty() ? record.GetFields() : std::vector{field};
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
      if (!shared || shared->Impl().fields.empty()) continue;
      QZRecord& sub = *shared;
      if (std::find(guarded.begin(), guarded.end(), &sub) == guarded.end()) {
        active.push_back(std::make_unique<ActiveRecord>(sub, false));
        guarded.push_back(&sub);
      }
      if (sub.Impl().CheckField(keyField, false) == QZFieldStateTypeMismatch) sub.RemoveField(keyField);
      const std::uint32_t j = sub.NextFieldIndex(keyField);
      sub.Impl().values[j] = QZTextToBytes(key);
      sub.Impl().AddField(keyField, j, false);
      sub.ErasePendingValue(j);
      list.push_back(sub);
      sub.RemoveField(keyField);
    }
    if (list.empty())
      impl.children.erase(index);
    else
      impl.children[index] = QZEncodeRecordList(list);
  }
  impl.subRecords = subRecords;
}

void QZAppendRecordV1(QZRecord& record, QZBytes& out) {
  const ActiveRecord active(record, true);
  QZPrepareRecordForWrite(record, QZFieldBase());
  QZRecordImpl& impl = record.Impl();

  QZChunkBuilder version, fields, meta, data;
  version.key = "version";
  fields.key = "fields";
  meta.key = "meta";
  data.key = "data";
  constexpr std::string_view childrenKey = "children";

  // Room for typical fields, so that the payloads rarely grow while they are written.
  fields.payload.reserve(impl.fields.size() * 32);
  meta.payload.reserve(impl.fields.size() * 16 + 16);
  data.payload.reserve(impl.fields.size() * 16);
  version.WriteString("1.0");
  for (const auto& [name, entry] : impl.fields) {
    QZByteWriter writer(fields.payload);
    writer.WriteString(name);
    writer.WriteVarint(entry.index);
    WriteQualifiedTypeName(writer, entry.field);
    writer.WriteByte(entry.field.declFlag ? 1 : 0);
  }
  for (const auto& [name, entry] : impl.fields) {
    if (!HasContent(entry.field.meta)) continue;
    QZByteWriter(meta.payload).WriteVarint(entry.index);
    WriteMetaBody(meta, entry.field.meta);
  }
  if (HasContent(impl.meta)) {
    QZByteWriter(meta.payload).WriteVarint(std::uint32_t{0});
    WriteMetaBody(meta, impl.meta);
  }
  // Encoding a pending value may write other records, never this one (it is active).
  if (!impl.pendingValues.empty()) QZEncodeAllPendingValues(record);
  for (const auto& [name, entry] : impl.fields) {
    QZByteWriter writer(data.payload);
    if (entry.isNull) {
      writer.WriteVarint(entry.index);
      writer.WriteNullMarker();
    } else if (const auto value = impl.values.find(entry.index); value != impl.values.end()) {
      writer.WriteVarint(entry.index);
      writer.WriteBytes(value->second);
    }
  }
  // The children, which hold the bytes of every record below, go straight to the output:
  // their lengths are counted first so that each level copies them once.
  std::size_t childrenSize = 0;
  for (const auto& [index, bytes] : impl.children)
    childrenSize += QZVarintSize(index) + QZVarintSize(static_cast<std::int64_t>(bytes.size())) + bytes.size();

  const std::initializer_list<const QZChunkBuilder*> chunks = {&version, &fields, &meta, &data};
  std::size_t size = 0;
  for (const QZChunkBuilder* chunk : chunks)
    if (!chunk->payload.empty()) size += ChunkSize(chunk->key, chunk->payload.size());
  if (childrenSize > 0)
    size += ChunkSize(childrenKey, childrenSize);
  for (const QZBytes& extra : impl.extraChunks) size += extra.size();

  // A buffer of its own is made to measure; one shared with other records grows as usual.
  if (out.empty()) out.reserve(size + 16);
  QZByteWriter writer(out);
  writer.WriteString("record.v1");
  writer.WriteVarint(static_cast<std::int64_t>(size));
  for (const QZChunkBuilder* chunk : chunks) QZWriteChunk(*chunk, out, false);
  if (childrenSize > 0) {
    writer.WriteString(childrenKey);
    writer.WriteVarint(static_cast<std::int64_t>(childrenSize));
    for (const auto& [index, bytes] : impl.children) {
      writer.WriteVarint(index);
      writer.WriteBytes(bytes);
    }
  }
  for (const QZBytes& extra : impl.extraChunks) writer.WriteRaw(extra);
}

QZBytes QZWriteRecordV1(QZRecord& record) {
  QZBytes out;
  QZAppendRecordV1(record, out);
  return out;
}

}  // namespace QZDataFlow
