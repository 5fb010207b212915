#pragma once
// The molecule field types, registered with priority 0 while the library loads, in the
// order "Chem.Mol", "Chem.MolVec".
//
//   "Chem.Mol"     a molecule, stored as one gzip stream of zstd-compressed binary
//                  molecule records (format 25, flavor 0); read back as format 14, which
//                  takes those records too. JSON: the molecule document of QZMolToJSON
//                  with the data-flow flags; empty or unreadable bytes give the document
//                  of an empty molecule.
//   "Chem.MolVec"  a list of molecules, some of them absent: the count, then per element
//                  the null marker, or the gzip stream of its binary records (format 14)
//                  as a byte string. An element that cannot be written is stored absent;
//                  one that cannot be read is a new empty molecule. BytesToJSON gives a
//                  bare array ("null" for bytes that are no list) while JSONToBytes wants
//                  an object whose "value" member holds the array.
//
// QZDecodeMolVector trusts nothing in its bytes: only the byte 0x80 is an absent element;
// a count that is negative or above the bytes left, a bad element header, a molecule
// whose length runs past the end of the bytes or input that ends early give false.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chem/model/mol_handle.h"
#include "dataflow/field_types.h"

namespace QZDataFlow {

using QZOptionalMols = std::vector<std::optional<QZChem::QZMol>>;

template <>
struct QZFieldTypeTraits<QZChem::QZMol> {
  static constexpr std::string_view name = "Chem.Mol";
  static constexpr bool object = true;
  static constexpr bool primitive = false;
};
template <>
struct QZFieldTypeTraits<QZOptionalMols> {
  static constexpr std::string_view name = "Chem.MolVec";
  static constexpr bool object = false;
  static constexpr bool primitive = false;
};

template <>
std::string QZFieldType<QZChem::QZMol>::BytesToJSON(std::span<const std::uint8_t> bytes) const;
template <>
QZBytes QZFieldType<QZChem::QZMol>::JSONToBytes(std::string_view json) const;
template <>
QZBytes QZFieldType<QZChem::QZMol>::ObjectToBytes(void* object) const;
template <>
std::string QZFieldType<QZOptionalMols>::BytesToJSON(std::span<const std::uint8_t> bytes) const;
template <>
QZBytes QZFieldType<QZOptionalMols>::JSONToBytes(std::string_view json) const;
template <>
QZBytes QZFieldType<QZOptionalMols>::ObjectToBytes(void* object) const;

template <>
class QZVectorFieldType<QZChem::QZMol> : public QZFieldType<QZOptionalMols> {};

// Another handler of "Chem.Mol", converting alike.
class QZVarnMolType : public QZFieldType<QZChem::QZMol> {};

std::unique_ptr<QZFieldTypeHandler> QZNewMolFieldType();
std::unique_ptr<QZFieldTypeHandler> QZNewMolVectorFieldType();

// Empty bytes when the molecule cannot be written.
QZBytes QZEncodeMolecule(const QZChem::QZMCMolBase& mol);
QZBytes QZEncodeMolVector(const QZOptionalMols& mols);
// Appends the elements of the bytes to the list; false, with the list unchanged, for
// empty bytes, a bad count or a bad element header (see above).
bool QZDecodeMolVector(std::span<const std::uint8_t> bytes, QZOptionalMols& mols);

}  // namespace QZDataFlow
