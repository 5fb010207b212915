#pragma once
// Helpers for the tokenizer tests: every record of a text, and their titles.

#include <memory>
#include <string>
#include <vector>

#include "chem/io/tokenizer.h"
#include "platform/memory_stream.h"

namespace QZChem::Testing {

// Every record the format's tokenizer cuts from the input, until the first null.
inline std::vector<std::string> Records(unsigned format, std::uint32_t flags, const std::string& input) {
  const auto tokenizer = QZCreateTokenizer(format, flags);
  const auto in = std::make_unique<QZPlatform::qzisstream>();
  std::vector<std::string> records;
  if (tokenizer == nullptr || (!input.empty() && !in->open(input))) return records;
  while (auto record = tokenizer->ReadRecord(*in)) records.push_back(*record);
  return records;
}

inline std::vector<std::string> Titles(unsigned format, std::uint32_t flags, const std::vector<std::string>& records) {
  const auto tokenizer = QZCreateTokenizer(format, flags);
  std::vector<std::string> titles;
  for (const std::string& record : records) titles.push_back(tokenizer->GetTitle(record));
  return titles;
}

}  // namespace QZChem::Testing
