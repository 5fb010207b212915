/*
 * Turns typed value objects into record bytes and finds the handler that does so for a type name.
 * Built-in handlers are fixed objects searched by name, while other handlers sit in one shared
 * registry that keeps a handler and its priority in two maps under the same name. Conversions
 * without a specialization here fall back to empty results.
 */
#include "dataflow/field_types.h"

#include <utility>

#include "dataflow/record.h"
#include "dataflow/record_v1.h"

namespace QZDataFlow {

std::string QZFieldTypeHandler::BytesToJSON(std::span<const std::uint8_t>) const { return {}; }
QZBytes QZFieldTypeHandler::JSONToBytes(std::string_view) const { return {}; }
QZBytes QZFieldTypeHandler::ObjectToBytes(void*) const { return {}; }

// The cast is unchecked, so the caller must pass an object of the type that ValueType() names.
template <>
QZBytes QZFieldType<std::string>::ObjectToBytes(void* object) const {
  return QZTextToBytes(*static_cast<const std::string*>(object));
}

template <>
QZBytes QZFieldType<QZBytes>::ObjectToBytes(void* object) const {
  return *static_cast<const QZBytes*>(object);
}

template <>
QZBytes QZFieldType<QZRecord>::ObjectToBytes(void* object) const {
  return QZWriteRecordV1(*static_cast<QZRecord*>(object));
}

template <>
QZBytes QZFieldType<QZOptionalRecords>::ObjectToBytes(void* object) const {
  return QZEncodeRecordVector(*static_cast<QZOptionalRecords*>(object));
}

// The handlers are function statics, built on the first call and kept until the program ends, so
// the returned pointer can be held. "Range", "JSONObject" and "Link" have traits but no handler in
// this table, so they give null.
const QZFieldTypeHandler* QZGetBuiltinFieldType(std::string_view typeName) {
  static const QZFieldType<std::int64_t> intType;
  static const QZFieldType<std::string> stringType;
  static const QZFieldType<double> floatType;
  static const QZFieldType<bool> boolType;
  static const QZFieldType<QZBytes> blobType;
  static const QZFieldType<QZRecord> recordType;
  static const QZVectorFieldType<std::int64_t> intVecType;
  static const QZVectorFieldType<std::string> stringVecType;
  static const QZVectorFieldType<double> floatVecType;
  static const QZVectorFieldType<bool> boolVecType;
  static const QZVectorFieldType<QZBytes> blobVecType;
  static const QZVectorFieldType<QZRecord> recordVecType;
  static const QZFieldTypeHandler* const builtins[] = {&intType,      &stringType,    &floatType,    &boolType,
                                                       &blobType,     &recordType,    &intVecType,   &stringVecType,
                                                       &floatVecType, &boolVecType,   &blobVecType,  &recordVecType};
  for (const QZFieldTypeHandler* handler : builtins)
    if (handler->GetTypeName() == typeName) return handler;
  return nullptr;
}

const QZFieldTypeHandler* QZFieldTypeRegistry::Find(std::string_view typeName) const {
  const auto found = handlers_.find(typeName);
  // A slot that was created but never filled also gives null.
  return found == handlers_.end() ? nullptr : found->second.get();
}

// Leaves priorities_ alone, so a handler placed directly through a new slot still counts as -1 at
// the next registration.
std::unique_ptr<QZFieldTypeHandler>& QZFieldTypeRegistry::Slot(const std::string& typeName) {
  return handlers_[typeName];
}

QZFieldTypeRegistry& QZGetFieldTypeRegistry() {
  // Built on first use, so registrations that run during static initialization find it ready.
  static QZFieldTypeRegistry registry;
  return registry;
}

void QZRegisterFieldType(QZFieldTypeRegistry& registry, std::unique_ptr<QZFieldTypeHandler> handler,
                         std::int32_t priority) {
  if (!handler) return;
  // Copied before the handler is moved away, because both maps need the name.
  const std::string name = handler->GetTypeName();
  const auto stored = registry.priorities_.find(name);
  const std::int32_t storedPriority = stored == registry.priorities_.end() ? -1 : stored->second;
  // A tie keeps the earlier handler: after 5 is stored, another 5 is refused and 6 replaces it. A
  // negative priority is refused even for a new name.
  if (priority <= storedPriority) return;  // the offered handler is deleted
  registry.Slot(name) = std::move(handler);
  registry.priorities_[name] = priority;
}

QZBytes QZEncodeRecordVector(QZOptionalRecords& records) {
  QZBytes bytes;
  // The writer refers to the vector, not its storage, so record appends that reallocate it in
  // between do no harm.
  QZByteWriter writer(bytes);
  // Absent records count too: one present and one absent give 02, the record's bytes, then 80.
  writer.WriteVarint(static_cast<std::int64_t>(records.size()));
  for (std::optional<QZRecord>& record : records) {
    if (record)
      QZAppendRecordV1(*record, bytes);
    else
      writer.WriteNullMarker();
  }
  return bytes;
}

// Gives the same bytes as QZEncodeRecordVector for a list with no absent records.
QZBytes QZEncodeRecordList(std::vector<QZRecord>& records) {
  QZBytes bytes;
  QZByteWriter writer(bytes);
  writer.WriteVarint(static_cast<std::int64_t>(records.size()));
  for (QZRecord& record : records) QZAppendRecordV1(record, bytes);
  return bytes;
}

}  // namespace QZDataFlow
