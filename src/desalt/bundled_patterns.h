#pragma once

#include <string_view>

namespace QZDESALT {

// The two pattern sets compiled into the desalter, in the pattern-file grammar:
// comment and blank lines, and one "SMARTS  name" line per pattern.
// SaltPatternText holds 103 patterns in eight sections; SolventPatternText holds
// 45 patterns, water first and the hydrocarbons last.
extern const std::string_view SaltPatternText;
extern const std::string_view SolventPatternText;

}  // namespace QZDESALT
