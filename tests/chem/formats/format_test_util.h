#pragma once
// Helpers of the format tests: the lines of a text, whole files, temporary file names,
// and the molecule helpers of the model tests (Atoms, Bonds).

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The bytes of a file; empty when it cannot be read.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file name in the temporary directory of this process alone (tests of several
// checkouts may run at once).
inline std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

}  // namespace QZChem::Testing
