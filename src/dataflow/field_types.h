#pragma once
// Field types of data-flow records. A field-type handler is a stateless object that
// knows one type by name and converts its values between the object in memory, the
// encoded bytes a record stores, and JSON text. Records find a handler by the field's
// type name: the built-in types first (QZGetBuiltinFieldType), then the process-wide
// registry, where handlers of other types are registered with a priority.
//
// What a handler does not convert gives empty text or empty bytes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "dataflow/byte_forms.h"

namespace QZDataFlow {

class QZRecord;

// Value classes of types that no operation converts.
struct QZRange {};
struct QZJSONObject {};
struct QZLinkObject {};

// A list of records, some of them absent ("RecordVec" values).
using QZOptionalRecords = std::vector<std::optional<QZRecord>>;

class QZFieldTypeHandler {
 public:
  virtual ~QZFieldTypeHandler() = default;
  virtual std::string BytesToJSON(std::span<const std::uint8_t> bytes) const;
  virtual QZBytes JSONToBytes(std::string_view json) const;
  // Encodes a value object of the handler's value type; a record value is prepared for
  // writing, which changes it.
  virtual QZBytes ObjectToBytes(void* object) const;
  virtual std::string GetTypeName() const = 0;
  virtual bool IsObjectType() const = 0;
  virtual bool IsPrimitiveType() const = 0;
  // The pointer type of the objects ObjectToBytes takes (T* for values of T); a record
  // encodes a pending object only when it was made as that type.
  virtual const std::type_info& ValueType() const = 0;
};

// What a field type is: its name and kind.
template <class T>
struct QZFieldTypeTraits;

#define QZ_FIELD_TYPE_TRAITS(T, NAME, OBJECT, PRIMITIVE) \
  template <>                                            \
  struct QZFieldTypeTraits<T> {                          \
    static constexpr std::string_view name = NAME;       \
    static constexpr bool object = OBJECT;               \
    static constexpr bool primitive = PRIMITIVE;         \
  }
QZ_FIELD_TYPE_TRAITS(std::int64_t, "Int", false, true);
QZ_FIELD_TYPE_TRAITS(double, "Float", false, true);
QZ_FIELD_TYPE_TRAITS(bool, "Bool", false, true);
QZ_FIELD_TYPE_TRAITS(std::string, "String", false, true);
QZ_FIELD_TYPE_TRAITS(QZBytes, "Blob", false, true);
QZ_FIELD_TYPE_TRAITS(std::vector<std::int64_t>, "IntVec", false, true);
QZ_FIELD_TYPE_TRAITS(std::vector<double>, "FloatVec", false, true);
QZ_FIELD_TYPE_TRAITS(std::vector<bool>, "BoolVec", false, true);
QZ_FIELD_TYPE_TRAITS(std::vector<std::string>, "StringVec", false, true);
QZ_FIELD_TYPE_TRAITS(std::vector<QZBytes>, "BlobVec", false, true);
QZ_FIELD_TYPE_TRAITS(QZRange, "Range", false, false);
QZ_FIELD_TYPE_TRAITS(QZJSONObject, "JSONObject", false, false);
QZ_FIELD_TYPE_TRAITS(QZLinkObject, "Link", false, false);
QZ_FIELD_TYPE_TRAITS(QZRecord, "Record", true, false);
QZ_FIELD_TYPE_TRAITS(QZOptionalRecords, "RecordVec", false, false);
#undef QZ_FIELD_TYPE_TRAITS

// The handler of single values of T.
template <class T>
class QZFieldType : public QZFieldTypeHandler {
 public:
  std::string BytesToJSON(std::span<const std::uint8_t> bytes) const override {
    return QZFieldTypeHandler::BytesToJSON(bytes);
  }
  QZBytes JSONToBytes(std::string_view json) const override { return QZFieldTypeHandler::JSONToBytes(json); }
  QZBytes ObjectToBytes(void* object) const override;
  std::string GetTypeName() const override { return std::string(QZFieldTypeTraits<T>::name); }
  bool IsObjectType() const override { return QZFieldTypeTraits<T>::object; }
  bool IsPrimitiveType() const override { return QZFieldTypeTraits<T>::primitive; }
  const std::type_info& ValueType() const override { return typeid(T*); }
};

// The handler of lists of T; the value object is the list.
template <class T>
class QZVectorFieldType : public QZFieldType<std::vector<T>> {};

// "RecordVec": lists of optional records.
template <>
class QZVectorFieldType<QZRecord> : public QZFieldType<QZOptionalRecords> {};

template <class T>
QZBytes QZFieldType<T>::ObjectToBytes(void*) const {
  return {};
}
template <>
QZBytes QZFieldType<std::string>::ObjectToBytes(void* object) const;
template <>
QZBytes QZFieldType<QZBytes>::ObjectToBytes(void* object) const;
template <>
QZBytes QZFieldType<QZRecord>::ObjectToBytes(void* object) const;
template <>
QZBytes QZFieldType<QZOptionalRecords>::ObjectToBytes(void* object) const;

// The built-in handler of "Int", "String", "Float", "Bool", "Blob", "Record", "IntVec",
// "StringVec", "FloatVec", "BoolVec", "BlobVec" or "RecordVec"; null for any other name.
const QZFieldTypeHandler* QZGetBuiltinFieldType(std::string_view typeName);

// The handlers of the types that are not built in, by name. Filled while the library
// loads and only read afterwards.
class QZFieldTypeRegistry {
 public:
  // The handler registered under the name, or null; the registry keeps it.
  const QZFieldTypeHandler* Find(std::string_view typeName) const;
  // The handler stored under the name, inserting an empty one when missing.
  std::unique_ptr<QZFieldTypeHandler>& Slot(const std::string& typeName);

 private:
  friend void QZRegisterFieldType(QZFieldTypeRegistry&, std::unique_ptr<QZFieldTypeHandler>, std::int32_t);
  std::map<std::string, std::unique_ptr<QZFieldTypeHandler>, std::less<>> handlers_;
  std::map<std::string, std::int32_t, std::less<>> priorities_;
};

QZFieldTypeRegistry& QZGetFieldTypeRegistry();
// Keeps the handler when its priority is above the one registered for its name (-1 for
// a name not registered), replacing and deleting the handler held before; otherwise
// deletes it.
void QZRegisterFieldType(QZFieldTypeRegistry& registry, std::unique_ptr<QZFieldTypeHandler> handler,
                         std::int32_t priority);

// The count, then each record's "record.v1" bytes (or the null marker for an absent one).
// Writing prepares each record, which changes it.
QZBytes QZEncodeRecordVector(QZOptionalRecords& records);
QZBytes QZEncodeRecordList(std::vector<QZRecord>& records);

}  // namespace QZDataFlow
