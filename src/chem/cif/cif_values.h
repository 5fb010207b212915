#pragma once
// CIF names and values as the header model (cif_metadata.h) keeps them.
//
// An item name (tag) is a category name with its leading underscore and trailing period
// ("_entity.") followed by an attribute name ("id"). Values are kept as CIF text, quoted
// where a CIF reader needs quotes: QZQuoteCIFValue makes such text of a plain value (and
// leaves text that is quoted already alone), QZUnquoteCIFValues turns it back into plain
// text.

#include <cstddef>
#include <string>
#include <vector>

namespace QZChem {

// The line width that every writer of header values passes to QZQuoteCIFValue.
inline constexpr std::size_t kCIFLineWidth = 80;

// Not empty, starting with "_" and ending with "." (otherwise a Debug message).
bool QZIsValidCIFCategoryName(const std::string& name);
// No "." inside: at most one piece when split at "." (so "id", "id." and "" pass).
bool QZIsValidCIFAttributeName(const std::string& name);
// The item name split at ".", empty pieces dropped; false, with a Debug message, when
// fewer than two pieces remain.
bool QZSplitCIFItemName(const std::string& itemName, std::vector<std::string>& pieces);
// The category ("_entity.") and attribute ("id") of an item name. A category that is not a
// valid category name becomes empty. False, both outputs unchanged, when the name has no
// category part.
bool QZParseCIFItemTag(const std::string& tag, std::string& category, std::string& attribute);
// The category of a loop from its first tag, as QZParseCIFItemTag gives it.
bool QZParseCIFLoopCategory(const std::string& tag, std::string& category);

// Makes a value CIF text that reads back as this one value: "?" for an empty value or a
// single blank, "." for a quoted run of blanks; quotes around a value with blanks, one
// beginning with "_", "#", "$", "[", "]", ";", a quote it does not close or a reserved word
// (data_, loop_, save_, global_, stop_), or holding a byte outside printable ASCII; a text
// field (";" lines) for a value of several lines, one with a blank and both quote
// characters, and one longer than width without blanks (broken into lines of width
// characters; width 0 sets no limit). Quoted values and text fields come back unchanged.
void QZQuoteCIFValue(std::string& value, std::size_t width);
// Each value as plain text: "?", "." and ";" become empty; a text field loses its ";"
// lines and every line break (its lines run together); a quoted value (also one inside a
// text field) loses its quotes; then leading and trailing blanks go. A ";" or quote at
// the end alone stays (C5').
void QZUnquoteCIFValues(std::vector<std::string>& values);

}  // namespace QZChem
