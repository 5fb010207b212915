#include "dataflow/record_v1.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dataflow/builtin_field_types.h"
#include "dataflow/field_types.h"

namespace QZDataFlow {

namespace {

// The records being written or prepared on this thread, outermost first: a record met
// again reaches itself. Writes in progress count the nesting depth.
thread_local std::vector<const QZRecord*> activeRecords;
thread_local std::size_t writeDepth = 0;

class ActiveRecord {
 public:
  ActiveRecord(const QZRecord& record, bool write) : write_(write) {
    if (std::find(activeRecords.begin(), activeRecords.end(), &record) != activeRecords.end())
      throw std::invalid_argument("record.v1: a record reaches itself through its sub-records or record values");
    if (write && writeDepth >= QZMaxRecordDepth)
      throw std::invalid_argument("record.v1: records nest deeper than " + std::to_string(QZMaxRecordDepth) +
                                  " levels");
    activeRecords.push_back(&record);
    writeDepth += write;
  }
  ActiveRecord(const ActiveRecord&) = delete;
  ActiveRecord& operator=(const ActiveRecord&) = delete;
  ~ActiveRecord() {
    activeRecords.pop_back();
    writeDepth -= write_;
  }

 private:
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

QZBytes QZWriteRecordV1(QZRecord& record) {
  const ActiveRecord active(record, true);
  QZPrepareRecordForWrite(record, QZFieldBase());
  QZRecordImpl& impl = record.Impl();

  QZChunkBuilder version, fields, meta, data, children;
  version.key = "version";
  fields.key = "fields";
  meta.key = "meta";
  data.key = "data";
  children.key = "children";

  version.WriteString("1.0");
  for (const auto& [name, entry] : impl.fields) {
    QZByteWriter writer(fields.payload);
    writer.WriteString(name);
    writer.WriteVarint(entry.index);
    writer.WriteString(entry.field.GetQualifiedTypeName());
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
  // Encoding a pending value may write other records but never changes the field map.
  std::vector<std::string> names;
  for (const auto& [name, entry] : impl.fields) names.push_back(name);
  for (const std::string& name : names) {
    const auto entry = impl.fields.find(name);
    if (entry == impl.fields.end()) continue;
    QZEncodePendingValue(record, entry->second.field);
    QZByteWriter writer(data.payload);
    const std::uint32_t index = entry->second.index;
    if (entry->second.isNull) {
      writer.WriteVarint(index);
      writer.WriteNullMarker();
    } else if (const auto value = impl.values.find(index); value != impl.values.end()) {
      writer.WriteVarint(index);
      writer.WriteBytes(value->second);
    }
  }
  for (const auto& [index, bytes] : impl.children) {
    QZByteWriter writer(children.payload);
    writer.WriteVarint(index);
    writer.WriteBytes(bytes);
  }

  QZChunkBuilder outer;
  outer.key = "record.v1";
  for (const QZChunkBuilder* chunk : {&version, &fields, &meta, &data, &children})
    QZWriteChunk(*chunk, outer.payload, false);
  for (const QZBytes& extra : impl.extraChunks) QZByteWriter(outer.payload).WriteRaw(extra);
  QZBytes out;
  QZEmitChunk(outer, out, true);
  return out;
}

}  // namespace QZDataFlow
