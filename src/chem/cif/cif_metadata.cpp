// The header model's state: its editing operations and its refresh from the molecule. Its
// text (Load, ToText) goes through gemmi's document in cif_metadata_text.cpp.

#include "chem/cif/cif_metadata.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

#include "chem/cif/cif_options.h"
#include "chem/cif/internal/cif_loop_stub.h"
#include "chem/cif/mmcif_write.h"
#include "chem/model/cif_block.h"
#include "chem/model/mol.h"
#include "chem/model/sd_data.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

// The closing dot is part of each name: QZStubCIFLoops matches a loop's first tag by prefix, so
// without it "_atom_site" would also take the loops of "_atom_site_anisotrop.".
const std::vector<std::string> QZCIFHeaderSkipCategories{"_atom_site.", "_atom_type."};

namespace {

// Takes a copy because QZQuoteCIFValue edits its argument in place. The methods that store a value
// pass plain text through here once, so a value read raw must be unquoted before it goes back in.
std::string Quoted(std::string value) {
  QZQuoteCIFValue(value, kCIFLineWidth);
  return value;
}

// The number the text starts with (after white space), as a float, in any locale; false
// for no number, one out of the float range, and NaN, which cannot be ordered.
bool LeadingFloat(const std::string& text, float& out) {
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  // std::from_chars takes no leading plus, so one is stepped over: "+5" reads as 5. Before a minus
  // it stays, so that "+-5" is refused and not read as -5.
  if (p != end && *p == '+' && end - p > 1 && *(p + 1) != '-') ++p;
  // Only the start has to be a number: "12A" gives 12.
  const auto [stop, error] = std::from_chars(p, end, out);
  return error == std::errc() && stop != p && !std::isnan(out);
}

}  // namespace

// The attribute is cut by AttributeName, which reads the member name, so name must stay declared
// before attributes in the struct: members are initialised in that order.
QZCIFCategory::QZCIFCategory(const std::string& categoryName, const std::string& itemName, const std::string& value)
    : name(categoryName), attributes{AttributeName(itemName)}, values{Quoted(value)} {
  // One attribute with one value always passes IsConsistent, so it is the attribute name that
  // decides here.
  if (!HasValidAttributes() || !IsConsistent()) {
    QZGlobalErrorHandler.Warning("Invalid content for CIF metadata for %s, skipping", categoryName.c_str());
    *this = QZCIFCategory();
  }
}

// The longer-than test keeps an item that is just the category name whole, so the result is empty
// only for an empty item name.
std::string QZCIFCategory::AttributeName(const std::string& itemName) const {
  // CIF names ignore letter case: "_ENTRY.ID" is an item of "_entry.".
  if (itemName.size() > name.size() &&
      QZSystem::QZStringToLower(itemName.substr(0, name.size())) == QZSystem::QZStringToLower(name))
    return itemName.substr(name.size());
  return itemName;
}

bool QZCIFCategory::AddItem(const std::string& itemName, const std::string& value) {
  const std::size_t rows = NumRows();
  // The value goes on unquoted, since AddColumn quotes each one itself.
  if (rows >= 2) return AddColumn(itemName, std::vector<std::string>(rows, value));
  const std::string attribute = AttributeName(itemName);
  if (!QZIsValidCIFAttributeName(attribute) || HasAttribute(attribute)) return false;
  attributes.push_back(attribute);
  // With at most one row the new column's value belongs at the very end, so nothing has to be
  // moved.
  values.push_back(Quoted(value));
  return IsConsistent();
}

bool QZCIFCategory::AddColumn(const std::string& itemName, const std::vector<std::string>& columnValues) {
  const std::string attribute = AttributeName(itemName);
  if (!QZIsValidCIFAttributeName(attribute) || HasAttribute(attribute)) return false;
  const std::size_t k = attributes.size();
  const std::size_t n = values.size();
  const std::size_t rows = NumRows();
  const std::size_t m = columnValues.size();
  // Whole-number division gives the accepted range. With 2 attributes and 6 values there are 3
  // rows: 3 to 5 new values pass (9/3 and 11/3 both give 3), while 2 give 8/3 = 2 and 6 give 12/3
  // = 4, and both are refused.
  if (rows != (n + m) / (k + 1)) {
    QZGlobalErrorHandler.Warning(
        "When adding data item %s, number of input values does not match the size of the existing data.",
        attribute.c_str());
    return false;
  }
  std::vector<std::string> merged;
  merged.reserve(n + rows);
  // Values lie row by row, so the new column has to be woven in: a1 b1 a2 b2 with c1 c2 becomes a1
  // b1 c1 a2 b2 c2.
  for (std::size_t row = 0; row < rows; ++row) {
    merged.insert(merged.end(), values.begin() + row * k, values.begin() + (row + 1) * k);
    merged.push_back(Quoted(columnValues[row]));
  }
  // Values after the last whole row are carried over unchanged, which IsConsistent then reports.
  merged.insert(merged.end(), values.begin() + rows * k, values.end());
  values = std::move(merged);
  attributes.push_back(attribute);
  return IsConsistent();
}

// Without attributes an empty row is accepted and adds nothing, so a true answer does not prove
// that NumRows grew.
bool QZCIFCategory::AddRow(const std::vector<std::string>& rowValues) {
  if (rowValues.size() != attributes.size()) {
    QZGlobalErrorHandler.Warning("Number of row values do not match number of attributes (%i).",
                                 static_cast<int>(attributes.size()));
    return false;
  }
  for (const std::string& value : rowValues) values.push_back(Quoted(value));
  return IsConsistent();
}

bool QZCIFCategory::AddFilledRow(const std::string& value) {
  return AddRow(std::vector<std::string>(attributes.size(), value));
}

bool QZCIFCategory::RemoveAttribute(const std::string& attribute) {
  if (!QZIsValidCIFAttributeName(attribute)) return false;
  const auto it = std::find(attributes.begin(), attributes.end(), attribute);
  if (it == attributes.end()) return false;
  const std::size_t k = attributes.size();
  const std::size_t column = static_cast<std::size_t>(it - attributes.begin());
  // Runs from the last row up, so that an erase does not shift the places still to be visited.
  // With 3 attributes, column 1 and 2 rows it erases index 4, then 1. The step k is the attribute
  // count from before the erase below.
  for (std::size_t row = NumRows(); row-- > 0;) values.erase(values.begin() + row * k + column);
  attributes.erase(it);
  return IsConsistent();
}

void QZCIFCategory::SetValue(const std::string& attribute, std::size_t row, const std::string& value) {
  const auto it = std::find(attributes.begin(), attributes.end(), attribute);
  if (it == attributes.end() || row >= NumRows()) return;
  // Row 2 of column 1 among 3 attributes is index 2 * 3 + 1 = 7.
  values[row * attributes.size() + static_cast<std::size_t>(it - attributes.begin())] = Quoted(value);
}

bool QZCIFCategory::SetItemValue(const std::string& attribute, const std::string& value) {
  if (NumRows() >= 2) {
    QZGlobalErrorHandler.Warning("Edit to Loop data for %s without row value.", (name + attribute).c_str());
    return false;
  }
  if (!HasAttribute(attribute)) {
    AddItem(attribute, value);
    return true;
  }
  // If the attribute exists but there is no whole row, SetValue changes nothing and the answer is
  // false, because IsConsistent wants values wherever there are attributes.
  SetValue(attribute, 0, value);
  return IsConsistent();
}

bool QZCIFCategory::SetLoopValue(const std::string& attribute, std::size_t row, const std::string& value,
                                 const std::string& filler) {
  if (!HasAttribute(attribute)) AddItem(attribute, filler);
  // Asks for the attribute again instead of using AddItem's answer, which is also false when the
  // attribute was added but the category is inconsistent.
  if (!HasAttribute(attribute)) return false;
  // Ends because at least one attribute exists by now, so each filled row raises NumRows by one.
  // In an empty category AddItem has already made row 0.
  while (NumRows() < row + 1)
    if (!AddFilledRow(filler)) return false;
  SetValue(attribute, row, value);
  return IsConsistent();
}

std::vector<std::string> QZCIFCategory::GetValues(const std::string& attribute, bool raw) const {
  const auto it = std::find(attributes.begin(), attributes.end(), attribute);
  if (!QZIsValidCIFAttributeName(attribute) || it == attributes.end()) {
    QZGlobalErrorHandler.Debug("Attribute %s formatted incorrectly or does not exist.", attribute.c_str());
    return {};
  }
  std::vector<std::string> column;
  // Steps to the end of the values, not to NumRows, so a trailing part of a row can make the
  // column one longer than the number of rows.
  for (std::size_t at = static_cast<std::size_t>(it - attributes.begin()); at < values.size(); at += attributes.size())
    column.push_back(values[at]);
  // Works on the copied column; the stored CIF text keeps its quotes.
  if (!raw) QZUnquoteCIFValues(column);
  return column;
}

std::vector<std::string> QZCIFCategory::GetItemNames() const {
  std::vector<std::string> names;
  names.reserve(attributes.size());
  for (const std::string& attribute : attributes) names.push_back(name + attribute);
  return names;
}

// Compares letter case exactly, unlike AttributeName: "ID" and "id" are two attributes here.
bool QZCIFCategory::HasAttribute(const std::string& attribute) const {
  return std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
}

bool QZCIFCategory::HasValidAttributes() const {
  return std::all_of(attributes.begin(), attributes.end(), QZIsValidCIFAttributeName);
}

bool QZCIFCategory::IsConsistent() const {
  if (attributes.empty()) return values.empty();
  // With 3 attributes, 3, 6 or 9 values are consistent; 0, 4 or 7 are not.
  return values.size() == attributes.size() || (NumRows() >= 2 && values.size() % attributes.size() == 0);
}

void QZCIFCategory::SortRowsBy(const std::string& attribute) {
  const std::size_t rows = NumRows();
  std::vector<std::string> column = GetValues(attribute, false);
  // Drops the value of a trailing part of a row, which is no row to be sorted.
  column.resize(std::min(column.size(), rows));
  std::vector<float> keys(column.size());
  bool anyNumber = false;
  std::size_t misses = 0;
  for (std::size_t row = 0; row < column.size(); ++row) {
    if (LeadingFloat(column[row], keys[row]))
      anyNumber = true;
    else
      keys[row] = static_cast<float>(rows + ++misses);
  }
  // An early return also spares every value the unquoting and new quoting below.
  if (!anyNumber || std::is_sorted(keys.begin(), keys.end())) return;

  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // LeadingFloat refuses NaN, so the keys have a proper order, which std::stable_sort requires.
  // Keys 3, 1, 2 give the order 1, 2, 0: new row 0 takes old row 1.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (const std::string& name : std::vector<std::string>(attributes)) {
    // The whole column is copied before any write, or a moved value would overwrite one still
    // needed. It is read as plain text because SetValue quotes again.
    const std::vector<std::string> old = GetValues(name, false);
    for (std::size_t row = 0; row < order.size(); ++row) SetValue(name, row, old[order[row]]);
  }
}

bool QZCIFMetadata::LoadHeader(const std::string& text) {
  // The loops of the categories left out, most of an entry's text (its atom sites), are
  // cut to stubs before the parse. Should the cut text not load, the text as it stands
  // gives the answer.
  std::string stubbed;
  if (QZStubCIFLoops(text, QZCIFHeaderSkipCategories, stubbed) && Load(blockName_, stubbed, QZCIFHeaderSkipCategories))
    return true;
  // Also reached when nothing was cut: QZStubCIFLoops answers false for text without such a loop
  // and for text its scan gives up on.
  return Load(blockName_, text, QZCIFHeaderSkipCategories);
}

QZCIFMetadata::QZCIFMetadata(const std::string& headerText) {
  LoadHeader(headerText);
  // Passes the member itself, which SetBlockName cleans in place. After a failed load this still
  // makes the "_entry." category.
  SetBlockName(blockName_);
}

QZCIFMetadata::QZCIFMetadata(const QZMolBase& mol) {
  const std::string& text = QZGetCIFBlock(mol);
  if (!text.empty() && !LoadHeader(text))
    QZGlobalErrorHandler.Warning("Unable to read CIF metadata for: %s, invalid content", mol.GetTitle());
  // A copy, because SetBlockName writes into its argument. The title replaces the block name read
  // from the stored header.
  std::string title = mol.GetTitle();
  SetBlockName(title);
}

bool QZCIFMetadata::AddCategory(const QZCIFCategory& category) {
  if (!QZIsValidCIFCategoryName(category.name) || HasCategory(category.name)) return false;
  categories_.emplace(category.name, category);
  return true;
}

bool QZCIFMetadata::RemoveCategory(const std::string& categoryName) {
  return QZIsValidCIFCategoryName(categoryName) && categories_.erase(categoryName) > 0;
}

bool QZCIFMetadata::HasCategory(const std::string& categoryName) const { return categories_.contains(categoryName); }

std::vector<std::string> QZCIFMetadata::GetCategoryNames() const {
  std::vector<std::string> names;
  names.reserve(categories_.size());
  for (const auto& entry : categories_) names.push_back(entry.first);
  return names;
}

void QZCIFMetadata::SetBlockName(std::string& name) {
  // Bytes above 127 are caught whether char is signed (below '!') or not (above '~'). "My protein"
  // becomes "My_protein", and a character of two UTF-8 bytes becomes two underscores.
  std::replace_if(name.begin(), name.end(), [](char c) { return c < '!' || c > '~'; }, '_');
  blockName_ = name;
  // CIF names ignore letter case: an "_ENTRY.ID" read from a file is the item to set, a
  // second one would make the text unreadable. Categories whose names differ only in case
  // ("_entry." and "_Entry.") are one in CIF: the one that holds the id is set.
  const auto isEntry = [](const auto& entry) { return QZSystem::QZStringToLower(entry.first) == "_entry."; };
  const auto idOf = [](const QZCIFCategory& category) {
    return std::find_if(category.attributes.begin(), category.attributes.end(),
                        [](const std::string& attribute) { return QZSystem::QZStringToLower(attribute) == "id"; });
  };
  auto it = std::find_if(categories_.begin(), categories_.end(), [&](const auto& entry) {
    return isEntry(entry) && idOf(entry.second) != entry.second.attributes.end();
  });
  if (it == categories_.end()) it = std::find_if(categories_.begin(), categories_.end(), isEntry);
  if (it == categories_.end()) {
    categories_.emplace("_entry.", QZCIFCategory("_entry.", "_entry.id", name));
    return;
  }
  const auto id = idOf(it->second);
  // An "_entry." loop of two or more rows is refused by SetItemValue with a Warning and keeps its
  // ids, though the block name has changed.
  it->second.SetItemValue(id == it->second.attributes.end() ? "id" : *id, name);
}

void QZCIFMetadata::ApplyMoleculeTitle(const QZMolBase& mol) {
  std::string title = mol.GetTitle() != nullptr ? mol.GetTitle() : "";
  // Cleans title in place, so the ids below are compared with and set to the same text as the
  // block name.
  SetBlockName(title);
  for (auto& [name, category] : categories_) {
    if (!category.HasAttribute("entry_id")) continue;
    const std::vector<std::string> ids = category.GetValues("entry_id", false);
    for (std::size_t row = 0; row < ids.size(); ++row)
      if (ids[row] != title) category.SetLoopValue("entry_id", row, title, "?");
  }
}

bool QZCIFMetadata::PruneChemCompItems(const QZCIFOptions& options) {
  if (!options.IsOn(QZCIFOptions::PerceiveChemComp)) return true;
  const auto prune = [this](const char* categoryName, std::initializer_list<const char*> attributes) {
    // Looks up with find because operator[] would create the missing category.
    const auto it = categories_.find(categoryName);
    if (it == categories_.end()) return;
    for (const char* attribute : attributes)
      if (it->second.HasAttribute(attribute)) it->second.RemoveAttribute(attribute);
  };
  prune("_chem_comp_atom.", {"type_energy"});
  prune("_chem_comp_bond.", {"value_dist_esd", "value_dist_nucleus", "value_dist_nucleus_esd"});
  return true;
}

bool QZCIFMetadata::Refresh(QZMolBase& mol, const QZCIFOptions& options) {
  QZSetCIFBlock(mol, ToText());
  std::string text;
  // Nothing has been cleared up to here, so a failed write leaves both this header and the stored
  // one as they were.
  if (!QZWriteMMCIFText(mol, text, options)) return false;
  categories_.clear();
  QZDeleteCIFBlock(mol);
  QZDeletePDBData(mol);
  QZCIFMetadata written(text);
  // Only the categories are taken over; the block name of this header is set from the title by
  // ApplyMoleculeTitle.
  categories_ = std::move(written.categories_);
  ApplyMoleculeTitle(mol);
  const auto entity = categories_.find("_entity.");
  // Sorts by number, not by text, so entity 2 comes before entity 10.
  if (entity != categories_.end()) entity->second.SortRowsBy("id");
  // Has to follow the reload, as the written text may bring these items back.
  PruneChemCompItems(options);
  return QZSetCIFBlock(mol, ToText());
}

}  // namespace QZChem
