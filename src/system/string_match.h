#pragma once

#include <string>

namespace QZSystem {

// A small wildcard match: the pattern equals the text, or its "*"s (at most two)
// stand for any run of characters. A pattern with more than two "*"s is refused
// with a Warning and matches nothing.
bool QZStringMatch(const std::string& text, const std::string& pattern);

}  // namespace QZSystem
