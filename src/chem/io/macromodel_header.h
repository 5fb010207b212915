#pragma once
// The count line of a MacroModel record, read one way by the reader and the tokenizer so
// that a tokenizer's records are exactly those the reader reads.

#include <cstddef>
#include <optional>
#include <string_view>

namespace QZChem {

// The largest atom count the five columns of the count field hold: the writer refuses a
// molecule with more (QZWriteMolecule answers code 12, as for PDB).
inline constexpr unsigned QZMacroModelMaxAtoms = 99999;

// The integer of a fixed-width field, the first `width` characters of text (fewer when
// it is shorter): its decimal digits read left to right, every other character skipped,
// negative when a '-' stands anywhere in it ("  1-2" is -12). Saturates at the int range.
int QZParseFixedInt(std::string_view text, std::size_t width);

// The atom count of a header line: columns 2-6 as a fixed-width integer. None when the
// line is shorter than 6 characters (no record starts there). A negative count comes back
// as the unsigned value it converts to: every following atom line is read and the record
// fails for want of lines. Count 0 means atom lines up to one shorter than 4 characters.
std::optional<unsigned> QZMacroModelAtomCount(std::string_view header);

}  // namespace QZChem
