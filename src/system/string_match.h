#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace QZSystem {

// A small wildcard match: the pattern equals the text, or its "*"s (at most two)
// stand for any run of characters. A pattern with more than two "*"s is refused
// with a Warning and matches nothing.
bool QZStringMatch(const std::string& text, const std::string& pattern);

// Byte-equal texts, compared in place: for identifiers of a few bytes (residue names,
// chains) compared once per atom, where a call into the C library costs more than the
// comparison.
inline bool QZSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return false;
  return true;
}

}  // namespace QZSystem
