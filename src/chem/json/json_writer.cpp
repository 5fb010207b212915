/*
 * Forwards each call to a text writer that appends to a buffer in memory, and counts the open
 * objects and arrays on the way. Both sit behind a pointer, so users of the header do not need the
 * internal text classes. The count is changed only by the four start and end calls, so they must
 * be balanced for GetDepth to be right.
 */
#include "chem/json/json_writer.h"

#include "chem/json/internal/json_text.h"
#include "chem/json/json_document.h"

namespace QZChem {

struct QZMolJSONWriter::Impl {
  QZJSONTextBuffer buffer;
  // Bound to buffer, so it must stay declared after it.
  QZJSONTextWriter writer{buffer};
};

QZMolJSONWriter::QZMolJSONWriter() : impl_(std::make_unique<Impl>()) {}
QZMolJSONWriter::~QZMolJSONWriter() = default;

void QZMolJSONWriter::StartObject() {
  ++depth_;
  impl_->writer.StartObject();
}

void QZMolJSONWriter::EndObject() {
  --depth_;
  impl_->writer.EndObject();
}

void QZMolJSONWriter::StartArray() {
  ++depth_;
  impl_->writer.StartArray();
}

void QZMolJSONWriter::EndArray() {
  --depth_;
  impl_->writer.EndArray();
}

void QZMolJSONWriter::Key(std::string_view key) {
  impl_->writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

void QZMolJSONWriter::String(std::string_view text) {
  impl_->writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void QZMolJSONWriter::Bool(bool value) { impl_->writer.Bool(value); }
void QZMolJSONWriter::Int(std::int32_t value) { impl_->writer.Int(value); }
void QZMolJSONWriter::Uint(std::uint32_t value) { impl_->writer.Uint(value); }
void QZMolJSONWriter::Double(double value) { impl_->writer.Double(value); }
// Example: 1.234567 is written as 1.23457.
void QZMolJSONWriter::RoundedDouble(double value) { impl_->writer.Double(QZRoundDecimal(value, 100000)); }

void QZMolJSONWriter::RawValue(std::string_view json) {
  impl_->writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
}

// The view points into the buffer; take a copy before writing more or destroying the writer.
std::string_view QZMolJSONWriter::GetText() const { return {impl_->buffer.GetString(), impl_->buffer.GetSize()}; }

}  // namespace QZChem
