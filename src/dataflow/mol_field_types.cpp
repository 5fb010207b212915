/*
 * Converts molecules and lists of optional molecules between handles, stored bytes and JSON, and
 * registers a handler for each kind while the library loads. Single molecules and list elements
 * are written in different formats but read through the same helper. The handler methods are
 * specializations that wrap the encode and decode functions. Failure shows in the result: empty
 * bytes for a molecule or JSON text that cannot be converted, the text null for bytes that are no
 * list.
 */
#include "dataflow/mol_field_types.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "chem/io/mol_string.h"
#include "chem/json/json_document.h"
#include "chem/json/mol_json.h"

namespace QZDataFlow {

namespace {

using QZChem::QZMol;

// Molecule values: gzip streams of binary records, flavor 0.
constexpr unsigned kBinaryFormat = 14;
// Used only for writing a single molecule; ReadMol asks for kBinaryFormat whichever of the two
// formats the bytes were written in.
constexpr unsigned kZstdBinaryFormat = 25;
constexpr std::uint32_t kFlavor = 0;

QZBytes ToBytes(const std::string& text) { return QZBytes(text.begin(), text.end()); }

// Reads a molecule value; a failed read leaves the molecule empty.
QZMol ReadMol(std::span<const std::uint8_t> bytes) {
  // After a failed read the handle is replaced by a new one, so nothing the reader had already
  // filled in reaches the caller.
  QZMol mol(1);
  if (!bytes.empty() &&
      !QZChem::QZReadMoleculeFromString(*mol, kBinaryFormat, kFlavor, true, std::string(bytes.begin(), bytes.end())))
    mol = QZMol(1);
  return mol;
}

// Gives back the molecule whatever the parser reports, so a list keeps one entry for each JSON
// element and the positions stay aligned.
QZMol MolFromJSON(const std::string& text) {
  QZMol mol(1);
  QZChem::QZMolFromJSON(*mol, text);
  return mol;
}

// Registers the molecule types while the library loads.
[[maybe_unused]] const bool registered = [] {
  // Nothing reads the constant; it exists so that its initializer runs these calls.
  QZRegisterFieldType(QZGetFieldTypeRegistry(), QZNewMolFieldType(), 0);
  QZRegisterFieldType(QZGetFieldTypeRegistry(), QZNewMolVectorFieldType(), 0);
  return true;
}();

}  // namespace

QZBytes QZEncodeMolecule(const QZChem::QZMCMolBase& mol) {
  std::string out;
  if (!QZChem::QZWriteMoleculeToString(out, kZstdBinaryFormat, kFlavor, true, mol)) return {};
  return ToBytes(out);
}

QZBytes QZEncodeMolVector(const QZOptionalMols& mols) {
  QZBytes bytes;
  QZByteWriter writer(bytes);
  writer.WriteVarint(static_cast<std::int64_t>(mols.size()));
  std::string out;
  for (const std::optional<QZMol>& mol : mols) {
    // An absent molecule and one that cannot be written both become the null marker, so the number
    // of elements still agrees with the count written first.
    if (mol && QZChem::QZWriteMoleculeToString(out, kBinaryFormat, kFlavor, true, **mol))
      writer.WriteString(out);
    else
      writer.WriteNullMarker();
  }
  return bytes;
}

bool QZDecodeMolVector(std::span<const std::uint8_t> bytes, QZOptionalMols& mols) {
  // Even an empty list has its count, so no bytes at all cannot be a list.
  if (bytes.empty()) return false;
  QZByteReader reader(bytes);
  bool error = false;
  const std::int64_t count = reader.ReadVarintChecked(error);
  // Every element takes at least one byte.
  if (error || count < 0 || static_cast<std::uint64_t>(count) > reader.Remaining()) return false;
  QZOptionalMols read;
  // The check above limits this allocation by the size of the input: a count of 1000000 with 3
  // bytes left has already been refused.
  read.reserve(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) {
    if (reader.ReadNullMarker()) {
      read.emplace_back(std::nullopt);
      continue;
    }
    const QZBytes element = reader.ReadBytes(error);
    if (error) return false;
    // An element with a good header but unreadable contents becomes an empty molecule and does not
    // fail the list.
    read.emplace_back(ReadMol(element));
  }
  // The elements reach the caller's list only now, after the last one was read, which is why a
  // failure leaves that list unchanged.
  for (std::optional<QZMol>& mol : read) mols.push_back(std::move(mol));
  return true;
}

std::unique_ptr<QZFieldTypeHandler> QZNewMolFieldType() { return std::make_unique<QZFieldType<QZMol>>(); }
// QZVectorFieldType<QZMol> inherits from QZFieldType<QZOptionalMols>, so the list specializations
// below do its conversions.
std::unique_ptr<QZFieldTypeHandler> QZNewMolVectorFieldType() {
  return std::make_unique<QZVectorFieldType<QZMol>>();
}

template <>
std::string QZFieldType<QZMol>::BytesToJSON(std::span<const std::uint8_t> bytes) const {
  QZMol mol = ReadMol(bytes);
  return QZChem::QZMolToJSON(*mol, QZChem::QZMolJSONFlag::DataFlow);
}

template <>
QZBytes QZFieldType<QZMol>::JSONToBytes(std::string_view json) const {
  QZMol mol(1);
  if (!QZChem::QZMolFromJSON(*mol, std::string(json))) return {};
  return QZEncodeMolecule(*mol);
}

template <>
QZBytes QZFieldType<QZMol>::ObjectToBytes(void* object) const {
  // The pointer must be to a QZMol handle, as nothing can check it here. The first star gives the
  // handle, the second the molecule it holds.
  return QZEncodeMolecule(**static_cast<const QZMol*>(object));
}

template <>
std::string QZFieldType<QZOptionalMols>::BytesToJSON(std::span<const std::uint8_t> bytes) const {
  QZOptionalMols mols;
  if (!QZDecodeMolVector(bytes, mols)) return "null";
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartArray();
  for (std::optional<QZMol>& mol : mols) {
    if (!mol) {
      writer.Null();
      continue;
    }
    const std::string document = QZChem::QZMolToJSON(**mol, QZChem::QZMolJSONFlag::DataFlow);
    // Copies the finished document into the array as it stands; the writer does not check it and
    // only adds the commas between elements.
    writer.RawValue(document.data(), document.size(), rapidjson::kObjectType);
  }
  writer.EndArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

template <>
QZBytes QZFieldType<QZOptionalMols>::JSONToBytes(std::string_view json) const {
  rapidjson::Document document;
  // A string view need not end in a null character, so a string copy supplies one; the copy lives
  // until the call has returned.
  if (!QZChem::QZJSONParseDocument(document, std::string(json).c_str())) return {};
  const auto value = QZChem::QZJSONGetArrayAttribute(document, "value", true);
  if (!value.found || value.error) return {};
  QZOptionalMols mols;
  for (const rapidjson::Value& element : value.value->GetArray()) {
    if (element.IsNull()) {
      mols.emplace_back(std::nullopt);
      continue;
    }
    // The molecule parser takes text, so each element is written out again. A new buffer for each
    // one keeps the texts from running together.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    element.Accept(writer);
    mols.emplace_back(MolFromJSON(std::string(buffer.GetString(), buffer.GetSize())));
  }
  return QZEncodeMolVector(mols);
}

template <>
QZBytes QZFieldType<QZOptionalMols>::ObjectToBytes(void* object) const {
  // The pointer must be to a QZOptionalMols list, not to a single handle.
  return QZEncodeMolVector(*static_cast<const QZOptionalMols*>(object));
}

}  // namespace QZDataFlow
