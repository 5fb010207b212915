#pragma once
// The SD data items that scripts/bench_qzb.py and scripts/bench_json.py hand to the
// benchmarks: a file named by an environment variable, one item per line as record
// number, kind (i, d or s), name and value separated by tabs, with backslash, tab and
// line break escaped as \\, \t and \n.

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "system/container.h"

namespace QZChem::Bench {

inline std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return out;
}

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

// The records of the items file named by the environment variable, one container each;
// none when it is not set. items counts the items.
inline std::vector<QZSystem::QZContainer> LoadSDItems(const char* variable, std::size_t& items) {
  std::vector<QZSystem::QZContainer> records;
  const char* path = std::getenv(variable);
  if (path == nullptr) return records;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() != 4) continue;
    const std::size_t index = std::stoul(fields[0]);
    if (index >= records.size()) records.resize(index + 1);
    const std::string name = Unescape(fields[2]), value = Unescape(fields[3]);
    ++items;
    if (fields[1] == "i")
      records[index].AddData(name, std::stoi(value));
    else if (fields[1] == "d")
      records[index].AddData(name, std::stod(value));
    else
      records[index].AddData(name, value);
  }
  return records;
}

}  // namespace QZChem::Bench
