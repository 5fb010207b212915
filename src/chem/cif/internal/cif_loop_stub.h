#pragma once
// Cutting loops a reader need not parse out of CIF text. The mmCIF writer rebuilds the
// atom-site loops of a macromolecule from the molecule, and the header model leaves them
// out, so the stored header's copies, most of its text, are parsed only to be thrown away;
// both parse the header with them cut down to stubs instead. (Included by gemmi_write.cpp,
// a C++17 unit.)

#include <string>
#include <vector>

namespace QZChem {

// The text with the first loop of each category of the first data block cut down to a
// stub: "loop_", the loop's tags as they stand and one row of "." values, at the loop's
// place. The first loop of a category is the first whose first tag begins with the
// category in any letter case (as a CIF document looks a category's loop up); it is cut
// only when that tag spells the category as given. Everything else, comments included,
// is copied unchanged, and loops of other categories, later loops of the same category
// and the items of later blocks stay whole.
// False, leaving out alone, when no loop was cut, or when the text is not plain enough
// to be sure, token by token, where every item of the first block ends: it does not begin
// with a data block heading, holds a save frame, "global_" or "stop_", a quote or text
// field that does not end, a byte that is neither printable ASCII nor white space outside
// quotes and text fields, a token that cannot begin a value where values are read ("$"),
// or a loop without tags or values or whose values do not fill whole rows. A caller then
// parses the text as it stands, which also gives the parser's own message for faulty text.
bool QZStubCIFLoops(const std::string& text, const std::vector<std::string>& categories, std::string& out);

}  // namespace QZChem
