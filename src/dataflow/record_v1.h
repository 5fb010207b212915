#pragma once
// The "record.v1" encoding of a data-flow record: one chunk keyed "record.v1" whose
// payload holds, each left out when empty:
//
//   "version"   the text "1.0" (always there)
//   "fields"    per field in name order: name (text), index (varint), qualified type
//               name (text), declaration flag (one byte)
//   "meta"      per field with metadata, in name order: index and metadata body; then
//               index 0 and the record's own metadata body when it has any. A body is the
//               flag count and flags, the attribute count and per attribute its id and
//               its value bytes (without a length: the id's group gives their form)
//   "data"      per field in name order: index and null marker for a null field, index
//               and value as a byte string when it has encoded bytes, else nothing
//   "children"  per field index with keyed sub-records: index and the sub-records as a
//               record list (count, then each record's "record.v1" bytes)
//
// followed by the record's extra chunks as they are. Byte forms are in byte_forms.h.
//
// Writing changes the record: pending values become encoded values, and each field's
// keyed sub-records are written into its children entry, each with its key in a "String"
// field named "__qz__key" (a reserved name) that is removed again afterwards. Sub-records
// are shared: never write two records that share one on two threads at once.
//
// A record that reaches itself through sub-records or record values, or nests deeper
// than QZMaxRecordDepth records, makes the writer throw std::invalid_argument.

#include <cstddef>

#include "dataflow/byte_forms.h"
#include "dataflow/record.h"

namespace QZDataFlow {

inline constexpr std::size_t QZMaxRecordDepth = 1000;

QZBytes QZWriteRecordV1(QZRecord& record);
// The same bytes, appended to out (a list of records is written without copying each).
void QZAppendRecordV1(QZRecord& record, QZBytes& out);

// Encodes the field's pending value through its type's handler and marks it encoded;
// nothing when the field has none, or it is encoded already.
void QZEncodePendingValue(QZRecord& record, const QZFieldBase& field);
// The same for every field, in name order.
void QZEncodeAllPendingValues(QZRecord& record);
// Writes the keyed sub-records of the field (of every field for a field without a type
// name) into its children entry.
void QZPrepareRecordForWrite(QZRecord& record, const QZFieldBase& field);

}  // namespace QZDataFlow
