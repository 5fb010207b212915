/*
 * Keeps a record's contents in maps joined by a numeric index: a description is found by name, and
 * its index then leads to encoded bytes, a pending object, children bytes or keyed sub-records.
 * The setters share one path, in which NextFieldIndex picks the index and AddField stores the
 * description under it; SetValue and SetPending then replace what the index leads to. Lookups and
 * setters use the same name resolution and type test, so a change there shifts both reading and
 * storing. Copying a record turns its pending objects into bytes through the encoder in record_v1,
 * while destruction flattens nested records into a loop.
 */
#include "dataflow/record.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "dataflow/meta_ids.h"
#include "dataflow/record_v1.h"

namespace QZDataFlow {

namespace {

// The record-level attribute that copies do not inherit.
constexpr std::uint32_t kRecordIdAttribute = 0x01000001;

// A stored type name answers an asked one that it equals or ends with.
bool Answers(std::string_view stored, std::string_view asked) { return stored.ends_with(asked); }

}  // namespace

std::string QZFieldBase::GetQualifiedTypeName() const {
  return typeQualifier.empty() ? typeName : typeQualifier + ":" + typeName;
}

std::string QZRecordImpl::ResolveFieldName(const QZFieldBase& field) const {
  if (!field.matchByType) return field.name;
  const std::string qualified = field.GetQualifiedTypeName();
  for (const auto& [name, entry] : fields)
    if (entry.field.GetQualifiedTypeName() == qualified && field.meta.IsSubsetOf(entry.field.meta)) return name;
  // Without a match the field's own name stands, so a field matched by type that is new to the
  // record is stored under that name.
  return field.name;
}

std::int32_t QZRecordImpl::FindFieldIndex(const QZFieldBase& field) const {
  const auto found = fields.find(ResolveFieldName(field));
  // This is a suffix test: a stored "My.Int" answers an asked "Int" but not the reverse, and an
  // empty asked type name is answered by any stored one. A missing field and a wrong type both
  // give -1; CheckField tells them apart.
  if (found == fields.end() || !Answers(found->second.field.typeName, field.typeName)) return -1;
  return static_cast<std::int32_t>(found->second.index);
}

QZFieldState QZRecordImpl::CheckField(const QZFieldBase& field, bool checkMeta) const {
  // A field matched by type may have fallen back to its own name, where the entry need not hold
  // the asked metadata, so the metadata test is forced for it.
  checkMeta = checkMeta || field.matchByType;
  const auto found = fields.find(ResolveFieldName(field));
  if (found == fields.end()) return QZFieldStateMissing;
  const QZRecordFieldEntry& entry = found->second;
  if (!Answers(entry.field.typeName, field.typeName)) return QZFieldStateTypeMismatch;
  if (checkMeta && !field.meta.IsSubsetOf(entry.field.meta)) return QZFieldStateMetaMismatch;
  // SetNull leaves earlier bytes in the value map, so the null flag has to be tested before them.
  if (entry.isNull) return QZFieldStateNull;
  if (values.contains(entry.index)) return QZFieldStateHasValue;
  const auto pending = pendingValues.find(entry.index);
  if (pending == pendingValues.end()) return QZFieldStateNoValue;
  return pending->second.object ? QZFieldStateHasValue : QZFieldStateNull;
}

void QZRecordImpl::AddField(const QZFieldBase& field, std::uint32_t index, bool isNull) {
  if (field.matchByType) {
    for (auto& [name, entry] : fields) {
      if (entry.index == index) {
        entry.field.meta.Merge(field.meta);
        return;
      }
    }
  }
  // The flag comes off the stored fields before the new description goes in: when A holds such a
  // flag, adding B with it leaves it on B alone.
  for (const std::uint32_t flag : field.meta.flags()) {
    if (QZRecordUniqueFlagMask(flag) == 0) continue;
    // The mask of a record-unique flag is the whole id: only the flag itself goes.
    for (auto& [name, entry] : fields) entry.field.meta.RemoveFlag(flag);
  }
  // An entry already under this name is overwritten whole, metadata included, not merged.
  QZRecordFieldEntry& entry = fields[ResolveFieldName(field)];
  entry.index = index;
  entry.field = field;
  entry.isNull = isNull;
}

QZRecord::QZRecord() : impl_(std::make_unique<QZRecordImpl>()) {}

QZRecord::QZRecord(const QZRecord& other) : impl_(std::make_unique<QZRecordImpl>(*other.impl_)) {
  impl_->meta.ClearAttribute(kRecordIdAttribute);
  // Encoding reads the pending entries, so they are cleared only afterwards. An object without a
  // fitting handler yields no bytes, and the copy then has no value for that field.
  QZEncodeAllPendingValues(*this);
  impl_->pendingValues.clear();
}

// Records held only by this one would be destroyed recursively, one level per nested
// record, and a chain of sub-records or record values may be longer than the stack is
// deep. Their contents are taken over here and destroyed one after the other instead.
QZRecord::~QZRecord() {
  // A record whose contents were taken over by another record's destructor has a null impl_ and
  // ends here, which is what stops the recursion.
  if (!impl_) return;
  std::vector<std::unique_ptr<QZRecordImpl>> doomed;
  doomed.push_back(std::move(impl_));
  const auto takeOver = [&doomed](QZRecord& record) {
    if (record.impl_) doomed.push_back(std::move(record.impl_));
  };
  // A shared record goes with this one only when nobody else holds it.
  const auto takeOverShared = [&takeOver](const std::shared_ptr<QZRecord>& record) {
    if (record && record.use_count() == 1) takeOver(*record);
  };
  while (!doomed.empty()) {
    // Moved out before the loops below, because takeOver pushes onto doomed and may reallocate it.
    // The records taken over are already hollow when impl is freed at the end of the pass.
    const std::unique_ptr<QZRecordImpl> impl = std::move(doomed.back());
    doomed.pop_back();
    for (auto& [index, keyed] : impl->subRecords)
      for (auto& [key, record] : keyed) takeOverShared(record);
    for (auto& [name, keyed] : impl->namedSubRecords)
      for (auto& [key, record] : keyed) takeOverShared(record);
    for (auto& [index, pending] : impl->pendingValues) {
      if (!pending.object || pending.object.use_count() != 1) continue;
      // The object is held as void, so the pointer type recorded with it decides whether the cast
      // is valid.
      if (pending.type == typeid(QZRecord*)) {
        takeOver(*static_cast<QZRecord*>(pending.object.get()));
      } else if (pending.type == typeid(QZOptionalRecords*)) {
        for (std::optional<QZRecord>& record : *static_cast<QZOptionalRecords*>(pending.object.get()))
          if (record) takeOver(*record);
      }
    }
  }
}

void QZRecord::VisitField(QZFieldBase) {}

std::uint32_t QZRecord::NextFieldIndex(const QZFieldBase& field) const {
  const std::int32_t found = impl_->FindFieldIndex(field);
  // Index 0 does not count as found, since the written metadata uses 0 for the record itself. Gaps
  // are not refilled: with indexes 1, 2 and 5 stored, a new field gets 6.
  if (found > 0) return static_cast<std::uint32_t>(found);
  std::uint32_t largest = 0;
  for (const auto& [name, entry] : impl_->fields) largest = std::max(largest, entry.index);
  if (largest == std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("record field indexes are used up");
  return largest + 1;
}

bool QZRecord::RemoveField(const QZFieldBase& field) {
  // The lookup goes by name without a type test, so a field of another type is removed too;
  // QZPrepareRecordForWrite relies on this for a mistyped key field.
  const std::string name = impl_->ResolveFieldName(field);
  const auto found = impl_->fields.find(name);
  if (name.empty() || found == impl_->fields.end()) return false;
  const std::uint32_t index = found->second.index;
  impl_->values.erase(index);
  impl_->children.erase(index);
  impl_->fields.erase(found);
  ErasePendingValue(index);
  return true;
}

bool QZRecord::ErasePendingValue(std::uint32_t index) { return impl_->pendingValues.erase(index) > 0; }

std::vector<QZFieldBase> QZRecord::GetFields() const {
  std::vector<const QZRecordFieldEntry*> entries;
  for (const auto& [name, entry] : impl_->fields) entries.push_back(&entry);
  // Fields that share an index keep their name order, because the entries were collected from a
  // map ordered by name.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const QZRecordFieldEntry* a, const QZRecordFieldEntry* b) { return a->index < b->index; });
  std::vector<QZFieldBase> result;
  result.reserve(entries.size());
  for (const QZRecordFieldEntry* entry : entries) result.push_back(entry->field);
  return result;
}

std::uint32_t QZRecord::Store(const QZFieldBase& field, bool isNull) {
  const std::uint32_t index = NextFieldIndex(field);
  impl_->AddField(field, index, isNull);
  return index;
}

std::uint32_t QZRecord::SetValue(const QZFieldBase& field, QZBytes encoded) {
  const std::uint32_t index = Store(field, false);
  impl_->values[index] = std::move(encoded);
  // An older pending object would otherwise be encoded at the next write and overwrite these
  // bytes.
  ErasePendingValue(index);
  return index;
}

std::uint32_t QZRecord::SetNull(const QZFieldBase& field) { return Store(field, true); }

std::uint32_t QZRecord::SetPending(const QZFieldBase& field, std::shared_ptr<void> object, std::type_index type) {
  const std::uint32_t index = Store(field, false);
  // Old bytes must go, or CheckField and GetValue would report them while the new object still
  // waits.
  impl_->values.erase(index);
  impl_->pendingValues[index] = QZPendingValue{false, std::move(object), type};
  return index;
}

const QZBytes* QZRecord::GetValue(const QZFieldBase& field) const {
  const std::int32_t index = impl_->FindFieldIndex(field);
  if (index < 0) return nullptr;
  // A pending value gives null until it is encoded. The pointer leads into the value map and is
  // good only as long as that entry stays.
  const auto found = impl_->values.find(static_cast<std::uint32_t>(index));
  return found == impl_->values.end() ? nullptr : &found->second;
}

void QZRecord::AddSubRecord(const QZFieldBase& field, const std::string& key, std::shared_ptr<QZRecord> record) {
  // A field that is found keeps its stored description. Using the same key again replaces the
  // earlier sub-record.
  std::int32_t index = impl_->FindFieldIndex(field);
  if (index < 0) index = static_cast<std::int32_t>(Store(field, false));
  impl_->subRecords[static_cast<std::uint32_t>(index)][key] = std::move(record);
}

QZBytes QZTextToBytes(std::string_view text) { return QZBytes(text.begin(), text.end()); }

}  // namespace QZDataFlow
