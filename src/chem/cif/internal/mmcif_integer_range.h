#pragma once
// The integer fields of an mmCIF block that gemmi reads without a range check, and which of
// their values it cannot read safely. The block walk over them is QZCheckMMCIFIntegerRange
// (gemmi_document.h); the atom-site rows check each value as the parser meets it. Kept to
// C++17: the gemmi units include it.

#include <string>
#include <string_view>

namespace QZChem {

// The items gemmi's structure reading takes as integers, with no check for overflow:
// those whose leading digits it reads (a sign allowed), and operation expressions, of
// which it reads every run of digits and lists every operation of a range ("(1-60)").
enum class IntegerItem { None, Leading, EveryRun };

// The kind of the item of the tag (letter case ignored).
IntegerItem IntegerItemOf(std::string_view tag);

// Whether gemmi would read an integer outside the int range from the value of an item of
// that kind. Quoted values and text fields are text, never read as integers.
bool IntegerOverflows(IntegerItem kind, std::string_view value);

// The message for a value of an integer field that gemmi cannot read safely; empty for
// any other value.
std::string IntegerFieldError(IntegerItem kind, std::string_view tag, std::string_view value);

}  // namespace QZChem
