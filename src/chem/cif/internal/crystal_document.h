#pragma once
// A parsed crystal CIF text as the crystal block reader looks at it: per data block its
// single items (tag-value pairs) and the loop columns the reader reads
// (kCrystalLoopTags), as views of the raw texts of the file (quotes and text-field
// delimiters kept) into the document's own copy of the text. Every look-up ignores the
// letter case of tags. crystal_document.cpp fills it; nothing else sees the parser. Kept to
// C++17: the parsing source includes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chem/cif/crystal_records.h"

namespace QZChem::Cif {

// The loop columns kept.
inline constexpr const char* kCrystalLoopTags[] = {
    "_atom_site_label",       "_atom_site_type_symbol",     "_atom_site_fract_x",
    "_atom_site_fract_y",     "_atom_site_fract_z",         "_atom_site_occupancy",
    "_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"};

// Whether two tags are equal when the letters A-Z are read as a-z.
bool SameCifTag(std::string_view a, std::string_view b);

struct CrystalDocumentBlock {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> pairs;                // tag, value
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> columns;  // tag, values

  // The value of the single item of the tag (any letter case); null when the block has
  // none (a loop column is no single item).
  const std::string_view* FindValue(std::string_view tag) const;
  // The loop column of the tag (one of kCrystalLoopTags), or the single item as a column
  // of one value; empty when the block has neither.
  std::vector<std::string_view> FindValues(std::string_view tag) const;
};

// The blocks of a text in file order. Movable, not copyable: the views point into the
// text the document holds.
class CrystalDocument {
 public:
  using const_iterator = std::vector<CrystalDocumentBlock>::const_iterator;

  const_iterator begin() const { return blocks_.begin(); }
  const_iterator end() const { return blocks_.end(); }
  bool empty() const { return blocks_.empty(); }
  const CrystalDocumentBlock& front() const { return blocks_.front(); }

 private:
  friend bool ParseCrystalDocument(const std::string& text, CrystalDocument& document);

  std::unique_ptr<const std::string> text_;
  std::vector<CrystalDocumentBlock> blocks_;
};

// Parses the text; false, with the warning "Failed to parse CIF file, file is potentially
// incomplete or corrupted: %s" and the parser's message, for text that is not CIF or
// that breaks its rules (a duplicate tag, a tag without value, duplicate block names).
bool ParseCrystalDocument(const std::string& text, CrystalDocument& document);

}  // namespace QZChem::Cif

// The steps of the crystal block reader that look at the document (crystal_read.cpp,
// crystal_sites.cpp).
namespace QZChem {

// The atom sites of the first block: label, element (from the type symbol, else from the
// label's letters, else none with a warning; from the label without a type-symbol
// column), fractional position, occupancy (1 without a column of the sites' length). No
// site columns: no sites, true. False, with a warning, for columns of unequal length, an
// unreadable number, a label that gives no element where there is no type symbol, or an
// occupancy outside [0, 1].
bool GetCifFileAtomSitesFromCifDocument(const Cif::CrystalDocument& document, VecOfCifFileAtomSites& sites);

// The space group of the document: cell setting, Hermann-Mauguin name, Hall symbol
// ("_space_group_name_Hall", else "_symmetry_space_group_name_Hall") and number from
// the blocks in order (a later block's item replaces an earlier one's), and
// the operations of the first block that has any ("_symmetry_equiv_pos_as_xyz", else
// "_space_group_symop_operation_xyz"; single quotes removed). True when operations were
// found.
bool GetSymmetryFromCifDocument(const Cif::CrystalDocument& document, std::string& cellSetting,
                                std::string& spaceGroupNameHM, std::string& spaceGroupNameHall,
                                std::uint32_t& spaceGroupNumber, VecOfSymmopStrings& symmetryOperations);
// Whether some block gives all six cell items as single items.
bool CifDocumentHasUnitCell(const Cif::CrystalDocument& document);
// a, b, c and the angles in radians from the first block that gives all six; false, with
// a warning, when there is none or a value is unreadable or out of range (lengths above
// 0, angles above 0 and up to 180 degrees).
bool GetUnitCellFromCifDocument(const Cif::CrystalDocument& document, std::vector<double>& cell);
// The descriptive single items (formula, names, volume, temperature, R factors) of
// every block, in block order and then in a fixed order of tags.
void GetExtraCifFieldsFromCifDocument(const Cif::CrystalDocument& document, ExtraCifFields& fields);
// Appends (tag, value) when the block has the tag as a single item.
void AddExtraCifField(ExtraCifFields& fields, const std::string& tag, const Cif::CrystalDocumentBlock& block);
// The text without its single-quote characters.
std::string RemoveSingleQuotes(std::string_view text);

}  // namespace QZChem
