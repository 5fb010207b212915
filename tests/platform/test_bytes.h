#pragma once

// Byte strings for stream tests: text that compresses like a real file, data
// that deflate cannot shrink, and comparisons that say where large strings
// part instead of printing them.

#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace QZTest {

// SMILES lines with a number that changes from line to line.
inline std::string sampleText(std::size_t n) {
  std::string s;
  for (unsigned i = 0; s.size() < n; ++i)
    s += "CC(=O)Oc1ccccc1C(=O)O aspirin " + std::to_string(i * 2654435761u % 100003) + "\n";
  s.resize(n);
  return s;
}

inline std::string randomBytes(std::size_t n, unsigned seed = 12345) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

inline testing::AssertionResult sameBytes(const std::string& got, const std::string& want) {
  if (got == want) return testing::AssertionSuccess();
  const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                     << ", first difference at " << (mismatch.first - got.begin());
}

inline bool isPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

}  // namespace QZTest
