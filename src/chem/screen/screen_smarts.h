#pragma once
// Text operations on the SMARTS of screen patterns.

#include <string>
#include <string_view>
#include <vector>

namespace QZChem {

// One atom that is an OR of recursive SMARTS: "[$(s1),$(s2),...,$(sn)]". An empty list
// gives an empty text.
std::string QZMakeRecursiveSmartsOr(const std::vector<std::string>& smarts);

// The SMARTS with the element numbers of C, N, O, F, P, S, Cl, Br and I written as
// symbols, for feature descriptions: plain text replacement, bracketed forms first
// ("[#6]~[#7]" gives "C~N", "[#17;X1]" gives "[Cl;X1]"). Two patterns whose texts come out
// equal describe the same feature.
std::string QZSimplifyScreenSmarts(const std::string& smarts);

// The template with its first placeholder replaced by the value; unchanged when the
// placeholder does not occur ("[?](~*)~*" with "[?]" and "[#7]" gives "[#7](~*)~*").
std::string QZFillScreenTemplate(std::string_view text, std::string_view placeholder, std::string_view value);

}  // namespace QZChem
