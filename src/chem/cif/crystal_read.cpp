/*
 * Turns the text of one data block into a molecule by way of a parsed document and a
 * CifCrystalBlock. The text is parsed first, and a document without a full unit cell ends the work
 * early as a success. Otherwise the block's constructor collects symmetry, cell and descriptive
 * items into a record, derives the cell matrix from it and reads the atom sites with that matrix,
 * so the order of these steps is fixed. MakeMol then builds the molecule. Tag lookups go through
 * FindValue and FindValues, and the text they return is copied into strings before it is stored.
 */
#include "chem/cif/crystal_read.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string_view>

#include "chem/cif/crystal_sites.h"
#include "chem/cif/internal/crystal_document.h"
#include "chem/io/mol_istream.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// The order matters: GetUnitCellFromCifDocument uses the index of a tag here for its value and its
// warning text, and takes the first three as lengths and the last three as angles.
constexpr std::array<const char*, 6> kCellTags{"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                               "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

// Tests presence alone, so a cell with unreadable numbers still counts. FindValue looks at single
// items, which means that cell tags given as loop columns count as absent.
bool HasUnitCell(const Cif::CrystalDocumentBlock& block) {
  for (const char* tag : kCellTags)
    if (block.FindValue(tag) == nullptr) return false;
  return true;
}

// The number as the C library's atoi reads it (blanks, a sign, digits up to the first
// other character; 0 without a digit), saturated instead of overflowing.
long long LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(value * 10 + (text[i] - '0'), static_cast<long long>(std::numeric_limits<std::uint32_t>::max()));
  return negative ? -value : value;
}

// The operations of a column, quotes removed; false when the column is empty.
bool TakeOperations(const Cif::CrystalDocumentBlock& block, const char* tag, VecOfSymmopStrings& operations) {
  // Appends without clearing, so the caller must pass an empty list if it wants this column alone.
  // A tag given as a single item counts as a column of one.
  const std::vector<std::string_view> values = block.FindValues(tag);
  for (const std::string_view value : values) operations.push_back(RemoveSingleQuotes(value));
  return !values.empty();
}

// The title of a block: its name without "CSD_CIF_", or the file's name up to its first
// '.' for the blocks named "global" and "I".
std::string BlockTitle(const std::string& blockName, const std::string& fileName) {
  static constexpr std::string_view kPrefix = "CSD_CIF_";
  std::string name = blockName;
  // The name must be longer than the prefix, so a block called just "CSD_CIF_" keeps its name
  // instead of ending up with an empty title.
  if (name.size() > kPrefix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0) name.erase(0, kPrefix.size());
  // Tested after the prefix is gone, so "CSD_CIF_I" takes its title from the file as well. With
  // the file name "abc.v2.cif" that gives "abc"; a file name without a dot gives an empty title.
  if (name != "I" && name != "global") return name;
  const std::size_t dot = fileName.find('.');
  return dot == std::string::npos ? std::string() : fileName.substr(0, dot);
}

}  // namespace

// The first matching item wins when a tag is repeated. The pointer refers into this block's pairs,
// so it must not outlive the block.
const std::string_view* Cif::CrystalDocumentBlock::FindValue(std::string_view tag) const {
  for (const auto& [name, value] : pairs)
    if (SameCifTag(name, tag)) return &value;
  return nullptr;
}

// A loop column takes precedence over a single item of the same tag, even when the column holds no
// values. A single item comes back as a list of one, so callers need not tell the two forms apart.
std::vector<std::string_view> Cif::CrystalDocumentBlock::FindValues(std::string_view tag) const {
  for (const auto& [name, values] : columns)
    if (SameCifTag(name, tag)) return values;
  if (const std::string_view* value = FindValue(tag)) return {*value};
  return {};
}

// Drops single quotes at any position, not just an enclosing pair: "'x,y,z'" becomes "x,y,z".
std::string RemoveSingleQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != '\'') out += c;
  return out;
}

// Goes through the blocks until one lists operations, so the operations come from a single block.
// Names and number found in earlier blocks stay unless a later visited block gives its own. On
// false the names and number found are still set, which lets the caller supply the identity and
// keep the rest.
bool GetSymmetryFromCifDocument(const Cif::CrystalDocument& document, std::string& cellSetting,
                                std::string& spaceGroupNameHM, std::string& spaceGroupNameHall,
                                std::uint32_t& spaceGroupNumber, VecOfSymmopStrings& symmetryOperations) {
  cellSetting = spaceGroupNameHM = spaceGroupNameHall = "?";
  spaceGroupNumber = 0;
  symmetryOperations.clear();
  auto firstOf = [](const Cif::CrystalDocumentBlock& block, const char* tag1, const char* tag2) {
    const std::string_view* value = block.FindValue(tag1);
    return value != nullptr ? value : block.FindValue(tag2);
  };
  for (const Cif::CrystalDocumentBlock& block : document) {
    if (const std::string_view* v = firstOf(block, "_symmetry_cell_setting", "_space_group_crystal_system")) cellSetting = *v;
    if (const std::string_view* v = firstOf(block, "_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"))
      spaceGroupNameHM = *v;
    if (const std::string_view* v = firstOf(block, "_space_group_name_Hall", "_symmetry_space_group_name_Hall"))
      spaceGroupNameHall = *v;
    // The second tag is tried when the first is absent, not when it is empty. An empty value
    // leaves the number as it was.
    if (const std::string_view* v = firstOf(block, "_symmetry_Int_Tables_number", "_space_group_IT_number");
        v != nullptr && !v->empty()) {
      const long long number = LeadingInteger(*v);
      // A negative number becomes 0, the value for unknown. The cast cannot overflow because
      // LeadingInteger saturates at the 32-bit maximum; QZCifFileEntry later turns numbers above
      // 230 into 0.
      spaceGroupNumber = number >= 0 ? static_cast<std::uint32_t>(number) : 0;
    }
    if (!TakeOperations(block, "_symmetry_equiv_pos_as_xyz", symmetryOperations))
      TakeOperations(block, "_space_group_symop_operation_xyz", symmetryOperations);
    if (!symmetryOperations.empty()) return true;
  }
  return false;
}

// All six items must stand in the same block; a cell spread over two blocks does not count.
bool CifDocumentHasUnitCell(const Cif::CrystalDocument& document) {
  for (const Cif::CrystalDocumentBlock& block : document)
    if (HasUnitCell(block)) return true;
  return false;
}

bool GetUnitCellFromCifDocument(const Cif::CrystalDocument& document, std::vector<double>& cell) {
  cell.clear();
  cell.reserve(6);
  const Cif::CrystalDocumentBlock* found = nullptr;
  for (const Cif::CrystalDocumentBlock& block : document) {
    if (HasUnitCell(block)) {
      found = &block;
      break;
    }
  }
  if (found == nullptr) {
    QZGlobalErrorHandler.Warning("Unit Cell Parameters missing from cif file!");
    return false;
  }
  static constexpr std::array<const char*, 6> kBad{
      "bad _cell_length_a string: %s",   "bad _cell_length_b string: %s",  "bad _cell_length_c string: %s",
      "bad _cell_angle_alpha string: %s", "bad _cell_angle_beta string: %s", "bad _cell_angle_gamma string: %s"};
  static constexpr std::array<const char*, 3> kAngleRange{"unit cell angle alpha ( %f ) out of range",
                                                          "unit cell angle beta ( %f ) out of range",
                                                          "unit cell angle gamma ( %f ) out of range"};
  // Values collect here and move to the output after the last check, so the output is empty
  // whenever the result is false.
  std::array<double, 6> values{};
  for (std::size_t i = 0; i < 6; ++i) {
    // The pointer cannot be null, since HasUnitCell has found all six tags in this block.
    const std::string_view text = *found->FindValue(kCellTags[i]);
    if (!ParseCifNumber(text, values[i])) {
      QZGlobalErrorHandler.Warning(kBad[i], std::string(text).c_str());
      return false;
    }
    // Runs once the third length is read, so a bad length is reported before an angle is parsed.
    // The negated comparisons also reject NaN, which a plain test for values at or below zero
    // would let through.
    if (i == 2 && (!(values[0] > 0.0) || !(values[1] > 0.0) || !(values[2] > 0.0))) {
      QZGlobalErrorHandler.Warning("unit cell sides a,b,c (%f %f %f) are out of range", values[0], values[1],
                                   values[2]);
      return false;
    }
  }
  for (std::size_t i = 3; i < 6; ++i) {
    // 180 degrees still passes. Whether the three angles together enclose a volume is decided
    // later, by the record and its matrix.
    if (!(values[i] > 0.0 && values[i] <= 180.0)) {
      QZGlobalErrorHandler.Warning(kAngleRange[i - 3], values[i]);
      return false;
    }
  }
  for (std::size_t i = 0; i < 6; ++i) cell.push_back(i < 3 ? values[i] : values[i] * kCifRadiansPerDegree);
  return true;
}

// Appends nothing when the tag is absent. Fields are not checked for repeats, so a tag found in
// two blocks is listed twice, in block order.
void AddExtraCifField(ExtraCifFields& fields, const std::string& tag, const Cif::CrystalDocumentBlock& block) {
  if (const std::string_view* value = block.FindValue(tag)) fields.emplace_back(tag, std::string(*value));
}

void GetExtraCifFieldsFromCifDocument(const Cif::CrystalDocument& document, ExtraCifFields& fields) {
  static constexpr std::array<const char*, 11> kTags{
      "_chemical_formula_moiety",  "_chemical_formula_weight",    "_chemical_name_systematic",
      "_chemical_name_common",     "_cell_volume",                "_exptl_crystal_description",
      "_diffrn_ambient_temperature", "_diffrn_special_details",   "_refine_special_details",
      "_refine_ls_R_factor_gt",    "_refine_ls_wR_factor_gt"};
  for (const Cif::CrystalDocumentBlock& block : document)
    for (const char* tag : kTags) AddExtraCifField(fields, tag, block);
}

// Each early return leaves valid false, and MakeMol refuses such a block.
CifCrystalBlock::CifCrystalBlock(const Cif::CrystalDocument& document, const std::string& title,
                                 std::uint32_t flavor) {
  std::string cellSetting, spaceGroupNameHM, spaceGroupNameHall;
  std::uint32_t spaceGroupNumber = 0;
  VecOfSymmopStrings operations;
  // A block that lists no operation is read as its sites stand: with the identity.
  if (!GetSymmetryFromCifDocument(document, cellSetting, spaceGroupNameHM, spaceGroupNameHall, spaceGroupNumber,
                                  operations))
    operations.assign(1, "x,y,z");
  std::vector<double> cell;
  if (!GetUnitCellFromCifDocument(document, cell)) return;
  ExtraCifFields extraFields;
  GetExtraCifFieldsFromCifDocument(document, extraFields);
  QZCifFileEntry record(title, cellSetting, spaceGroupNameHM, spaceGroupNameHall, spaceGroupNumber, cell, operations,
                        std::move(extraFields));
  // Each length and angle is in range here: a cell refused now, or too flat for its
  // matrix, has angles that close no volume.
  const auto warnFlat = [&cell] {
    QZGlobalErrorHandler.Warning("unit cell angles ( %f %f %f ) give the cell no volume",
                                 cell[3] * kCifDegreesPerRadian, cell[4] * kCifDegreesPerRadian,
                                 cell[5] * kCifDegreesPerRadian);
  };
  if (!record.IsValid()) {
    warnFlat();
    return;
  }
  // Kept before the matrix is tried, so a block that fails from here on still holds its crystal
  // data. The record accepts a volume factor of exactly zero, while the matrix needs one above
  // zero, hence the second check.
  entry = std::move(record);
  std::vector<double> matrix;
  if (!entry.GetFractionalToCartesianMatrix(matrix)) {
    warnFlat();
    return;
  }
  // Read into a local object so that a failure leaves the member sites empty. Read does not set
  // success itself, and MakeMol tests it.
  CifAtomSiteSets read;
  if (!read.Read(document, flavor, matrix)) return;
  read.success = true;
  sites = std::move(read);
  valid = true;
}

bool QZReadCifCrystalBlock(qzmolistream& stream, QZMolBase& mol, const std::string& blockName,
                           const std::string& blockText, std::uint32_t flavor) {
  Cif::CrystalDocument document;
  if (!Cif::ParseCrystalDocument(blockText, document)) return false;
  // A block without a cell is no error: the result is true and the molecule stays untouched.
  if (!CifDocumentHasUnitCell(document)) return true;
  const CifCrystalBlock block(document, BlockTitle(blockName, stream.GetName()), flavor);
  return block.MakeMol(mol);
}

}  // namespace QZChem
