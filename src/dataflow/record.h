#pragma once
// Data-flow records: sets of named, typed fields. Each field has a description
// (QZFieldBase), an index that links it to its value, and a value that is an explicit
// null, encoded bytes, or a value object still waiting to be encoded (a pending value,
// encoded by its type's handler when the record is written or copied). A record also
// carries its own metadata, keyed sub-records attached to its fields (written as the
// field's children), and extra raw chunks. The "record.v1" writer is in record_v1.h.
//
// Records report only through their results; nothing here prints.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "dataflow/byte_forms.h"
#include "dataflow/field_types.h"
#include "dataflow/meta.h"

namespace QZDataFlow {

// A field's description.
class QZFieldBase {
 public:
  QZFieldBase() = default;
  QZFieldBase(std::string name, QZFieldMeta meta, bool suppressValue, bool declFlag)
      : name(std::move(name)), declFlag(declFlag), suppressValue(suppressValue), meta(std::move(meta)) {}
  QZFieldBase(const QZFieldBase&) = default;
  QZFieldBase& operator=(const QZFieldBase&) = default;
  virtual ~QZFieldBase() = default;

  std::string GetName() const { return name; }
  QZFieldMeta GetMeta() const { return meta; }
  // "qualifier:type", or the type name alone without a qualifier.
  std::string GetQualifiedTypeName() const;
  bool GetDeclFlag() const { return declFlag; }
  bool GetSuppressValue() const { return suppressValue; }

  std::string typeName;
  std::string typeQualifier;
  // Found by qualified type name and metadata instead of by name.
  bool matchByType = false;
  std::string name;
  // Written as the field's flag byte.
  bool declFlag = false;
  // The writer stores no sub-record key under this field.
  bool suppressValue = false;
  QZFieldMeta meta;
};

// A field whose type name is that of QZFieldType<T>.
template <class T>
class QZField : public QZFieldBase {
 public:
  QZField(std::string name, QZFieldMeta meta = {}, bool suppressValue = false, bool declFlag = false)
      : QZFieldBase(std::move(name), std::move(meta), suppressValue, declFlag) {
    typeName = QZFieldType<T>().GetTypeName();
  }
};

// What CheckField finds.
enum QZFieldState : int {
  QZFieldStateHasValue = 0,      // encoded bytes or a pending object
  QZFieldStateMissing = 1,       // no field of that name
  QZFieldStateNoValue = 2,       // neither bytes nor a pending entry
  QZFieldStateNull = 3,          // an explicit null, or a pending entry without an object
  QZFieldStateTypeMismatch = 4,  // the stored type name does not answer the asked one
  QZFieldStateMetaMismatch = 5,  // the asked metadata is not part of the stored field's
};

struct QZRecordFieldEntry {
  std::uint32_t index = 0;
  QZFieldBase field;
  bool isNull = false;
};

// A value object not yet encoded, with the pointer type it was made as.
struct QZPendingValue {
  bool encoded = false;
  std::shared_ptr<void> object;
  std::type_index type = typeid(void);
};

class QZRecord;
using QZSubRecords = std::map<std::string, std::shared_ptr<QZRecord>>;

// The contents of a record; every map is ordered by its key.
struct QZRecordImpl {
  // The name under which a field is looked up: its own name, or for a field matched by
  // type the name of the first stored field (in name order) of the same qualified type
  // whose metadata contains the field's metadata.
  std::string ResolveFieldName(const QZFieldBase& field) const;
  // The stored field's index when its type name answers the field's (equal, or ending
  // with it), else -1.
  std::int32_t FindFieldIndex(const QZFieldBase& field) const;
  QZFieldState CheckField(const QZFieldBase& field, bool checkMeta) const;
  // Stores the field under its resolved name with the index; a field matched by type
  // whose index is taken only merges its metadata into that entry's. A record-unique
  // flag ("Hints.Chem.PrimaryMol", "Flags.ID") is first taken off every stored field.
  void AddField(const QZFieldBase& field, std::uint32_t index, bool isNull);

  std::map<std::uint32_t, QZBytes> values;
  std::map<std::string, QZRecordFieldEntry> fields;
  QZRecordMeta meta;
  // Per field index, the written list of its keyed sub-records (rebuilt by the writer).
  std::map<std::uint32_t, QZBytes> children;
  std::map<std::uint32_t, QZSubRecords> subRecords;
  std::map<std::string, QZSubRecords> namedSubRecords;
  std::map<std::uint32_t, QZPendingValue> pendingValues;
  std::vector<QZBytes> extraChunks;
};

class QZRecord {
 public:
  QZRecord();
  // A copy shares the sub-records and pending objects, drops the record-level attribute
  // 0x01000001 and encodes its pending values, keeping none of them; the source keeps its
  // own.
  QZRecord(const QZRecord& other);
  QZRecord& operator=(const QZRecord&) = delete;
  // Frees the records only this one holds (sub-records, "Record" and "RecordVec" values)
  // without recursing once per nested level.
  virtual ~QZRecord();

  // Called by the writer once per field it visits; does nothing here.
  virtual void VisitField(QZFieldBase field);

  // The index of the matching field when above 0, else one more than the largest index
  // (1 for a record without fields). Throws std::length_error after index 0xFFFFFFFF.
  std::uint32_t NextFieldIndex(const QZFieldBase& field) const;
  // Removes the field with its value, children entry and pending value (its keyed
  // sub-records stay); false when the record has no such field.
  bool RemoveField(const QZFieldBase& field);
  bool ErasePendingValue(std::uint32_t index);
  // Copies of the field descriptions in index order.
  std::vector<QZFieldBase> GetFields() const;

  // Values: each stores the field (under NextFieldIndex) and answers its index.
  std::uint32_t SetValue(const QZFieldBase& field, QZBytes encoded);
  std::uint32_t SetNull(const QZFieldBase& field);
  // A value object encoded when the record is written or copied; it may be shared.
  template <class T>
  std::uint32_t SetPendingValue(const QZFieldBase& field, std::shared_ptr<T> object) {
    return SetPending(field, std::static_pointer_cast<void>(std::move(object)), typeid(T*));
  }
  // The encoded value of the field, or null.
  const QZBytes* GetValue(const QZFieldBase& field) const;
  // Attaches a sub-record under a key to the field (stored first when missing).
  void AddSubRecord(const QZFieldBase& field, const std::string& key, std::shared_ptr<QZRecord> record);

  QZRecordImpl& Impl() { return *impl_; }
  const QZRecordImpl& Impl() const { return *impl_; }

 private:
  std::uint32_t SetPending(const QZFieldBase& field, std::shared_ptr<void> object, std::type_index type);
  std::uint32_t Store(const QZFieldBase& field, bool isNull);

  std::unique_ptr<QZRecordImpl> impl_;
};

// The bytes of a text, without a length (a "String" value).
QZBytes QZTextToBytes(std::string_view text);

}  // namespace QZDataFlow
