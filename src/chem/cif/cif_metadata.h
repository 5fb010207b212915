#pragma once
// The CIF header model: one CIF data block as categories ("_entity.", "_cell.", ...) in
// name order, each a small table of attribute names and values. Values are kept as CIF
// text (cif_values.h): every value that goes in is quoted with QZQuoteCIFValue, and
// GetValues gives them back as plain text unless asked for the raw text.
//
// A category of one row is written as single items (tag and value pairs), one of two or
// more rows as a loop. The model reads and writes the text of a data block (Load, ToText)
// and is built from the header stored on a molecule (chem/model/cif_block.h).
//
//   QZCIFMetadata header(mol);                    // the molecule's stored header
//   header["_struct."].SetItemValue("title", "A protein");
//   QZSetCIFBlock(mol, header.ToText());

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "chem/cif/cif_values.h"

namespace QZChem {

class QZCIFOptions;

class QZMolBase;

// The categories a stored header never takes in: "_atom_site." and "_atom_type.".
extern const std::vector<std::string> QZCIFHeaderSkipCategories;

// Item names given to a category lose the category name in front ("_entity.id" becomes
// "id" in "_entity."); other names are taken as they are. Operations that change the
// category answer whether it is consistent afterwards (IsConsistent); a change that
// leaves it inconsistent is kept all the same. Refused changes answer false and change
// nothing.
struct QZCIFCategory {
  QZCIFCategory() = default;
  // One attribute with one value; emptied (name, attributes and values), with a Warning,
  // when the attribute name is not valid.
  QZCIFCategory(const std::string& categoryName, const std::string& itemName, const std::string& value);

  bool operator==(const QZCIFCategory& other) const {
    return name == other.name && attributes == other.attributes && values == other.values;
  }

  // The attribute an item name gives in this category: the name without the category
  // name in front, or the name itself when it does not begin with it.
  std::string AttributeName(const std::string& itemName) const;
  // The number of whole rows; 0 without attributes.
  std::size_t NumRows() const { return attributes.empty() ? 0 : values.size() / attributes.size(); }

  // A new attribute with the value: in a loop of two or more rows a column holding the
  // value in every row (AddColumn), else one more single item. False for an invalid or
  // existing attribute.
  bool AddItem(const std::string& itemName, const std::string& value);
  // A new attribute with one value per row: at least as many values as rows and fewer
  // than rows + attributes (those beyond the rows are ignored), else a Warning and false.
  bool AddColumn(const std::string& itemName, const std::vector<std::string>& columnValues);
  // A new last row; a Warning and false unless there is one value per attribute.
  bool AddRow(const std::vector<std::string>& rowValues);
  // A new last row holding the value in every column.
  bool AddFilledRow(const std::string& value);
  // The attribute and its value in every row; false when it is missing or not valid.
  bool RemoveAttribute(const std::string& attribute);
  // The value in that row; nothing happens for a missing attribute or row.
  void SetValue(const std::string& attribute, std::size_t row, const std::string& value);
  // The value of a single item, added when missing (true then, whatever AddItem says);
  // a Warning and false in a loop of two or more rows.
  bool SetItemValue(const std::string& attribute, const std::string& value);
  // The value in that row of a loop: a missing attribute is added holding the filler,
  // and rows holding the filler are added up to that row.
  bool SetLoopValue(const std::string& attribute, std::size_t row, const std::string& value,
                    const std::string& filler);
  // The attribute's values in row order, as plain text unless raw is set; empty, with a
  // Debug message, for a missing or invalid attribute.
  std::vector<std::string> GetValues(const std::string& attribute, bool raw) const;
  // The full item names: the category name followed by each attribute.
  std::vector<std::string> GetItemNames() const;
  bool HasAttribute(const std::string& attribute) const;
  bool HasValidAttributes() const;
  // Neither attributes nor values, one value per attribute, or, for two or more rows,
  // whole rows.
  bool IsConsistent() const;
  // Orders the rows by the number each value of the attribute starts with, ascending;
  // values that hold no number go last, in their order. Rows of equal numbers keep their
  // order, and the rows stay as they are when no value holds a number.
  void SortRowsBy(const std::string& attribute);

  std::string name;                     // "_entity."
  std::vector<std::string> attributes;  // "id", ... in file order
  std::vector<std::string> values;      // row by row, as CIF text
};

class QZCIFMetadata {
 public:
  QZCIFMetadata() = default;
  // The block in the text without the categories of QZCIFHeaderSkipCategories, under its
  // own block name (SetBlockName). Text that does not load gives a header holding only
  // "_entry." with id "?".
  explicit QZCIFMetadata(const std::string& headerText);
  // The header stored on the molecule (QZGetCIFBlock) without the categories of
  // QZCIFHeaderSkipCategories, under the molecule's title as block name (SetBlockName).
  // A stored header that does not load gives a Warning; what was read of it stays.
  explicit QZCIFMetadata(const QZMolBase& mol);

  bool operator==(const QZCIFMetadata& other) const {
    return blockName_ == other.blockName_ && categories_ == other.categories_;
  }

  // Reads the first data block of the text: its name into blockName, and its items and
  // loops into categories, except those named in skip. A pair joins its category (the
  // first item makes it); a loop of a category that exists already is skipped with a
  // Debug message, as are items whose tag has no category part, save frames and comments.
  // A loop that does not make a valid category is kept emptied, with a Warning. False,
  // keeping what was read, for text that is not CIF or holds no data block.
  bool Load(std::string& blockName, const std::string& text, const std::vector<std::string>& skip);

  // A copy of the category; false when its name is not valid or taken.
  bool AddCategory(const QZCIFCategory& category);
  bool RemoveCategory(const std::string& categoryName);
  bool HasCategory(const std::string& categoryName) const;
  std::vector<std::string> GetCategoryNames() const;
  // The category of that name, made empty when missing.
  QZCIFCategory& operator[](const std::string& categoryName) { return categories_[categoryName]; }
  const std::map<std::string, QZCIFCategory>& GetCategories() const { return categories_; }

  // Every character that cannot stand in a CIF block name (blanks, and bytes outside
  // printable ASCII) becomes "_", in the caller's string too; the result becomes the
  // block name and the "_entry.id" item.
  void SetBlockName(std::string& name);
  const std::string& GetBlockName() const { return blockName_; }

  // Makes this header (built from the molecule) describe the molecule as it is and stores
  // it on the molecule: stored as loaded, written as mmCIF under the options
  // (QZWriteMMCIFText, mmcif_write.cpp), the molecule's header and PDB data pairs
  // deleted, the written text loaded again under the title (ApplyMoleculeTitle),
  // `_entity.` rows sorted by id, PruneChemCompItems. False when the text cannot be
  // written: the header as loaded then stays stored.
  bool Refresh(QZMolBase& mol, const QZCIFOptions& options);
  // The block name, and every `entry_id` value, become the molecule's title (blanks as "_").
  void ApplyMoleculeTitle(const QZMolBase& mol);
  // With -perceive_chem_comp: `type_energy` of `_chem_comp_atom.` and `value_dist_esd`,
  // `value_dist_nucleus` and `value_dist_nucleus_esd` of `_chem_comp_bond.` go. True.
  bool PruneChemCompItems(const QZCIFOptions& options);

  // The block as CIF text: "data_" and the block name, then the categories in name order
  // (those without attributes or values left out), "#" lines between categories and at
  // both ends. A loop's trailing part of a row is left out.
  std::string ToText() const;

 private:
  // Load of the first block without the categories of QZCIFHeaderSkipCategories.
  bool LoadHeader(const std::string& text);

  std::map<std::string, QZCIFCategory> categories_;
  std::string blockName_;
};

}  // namespace QZChem
