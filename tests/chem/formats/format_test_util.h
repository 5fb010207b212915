#pragma once
// Helpers of the format tests: the lines of a text, and the molecule helpers of the
// model tests (Atoms, Bonds).

#include <string>
#include <vector>

#include "chem/model/mol_builder.h"

namespace QZChem::Testing {

// The lines of the text, each without its '\n' (a last line without one is dropped).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace QZChem::Testing
