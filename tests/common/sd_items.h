#pragma once
// The data items of five SD files of the RDKit data (a peer's test data, used by tests
// only), typed by what their text holds.

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/container.h"

namespace QZChem::Testing {

inline constexpr const char* kSDFiles[] = {
    "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
};

// The data items of the records of an SD file, typed by what their text holds: an int,
// else a double, else a string.
inline std::vector<QZSystem::QZContainer> SDItems(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<QZSystem::QZContainer> records(1);
  std::size_t at = 0;
  auto nextLine = [&](std::string& line) {
    if (at >= text.size()) return false;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    return true;
  };
  std::string line;
  while (nextLine(line)) {
    if (line.starts_with("$$$$")) {
      records.emplace_back();
      continue;
    }
    const std::size_t open = line.find('<'), close = line.find('>', open + 1);
    if (!line.starts_with(">") || open == std::string::npos || close == std::string::npos) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    std::string value;
    while (nextLine(line) && !line.empty()) value += (value.empty() ? "" : "\n") + line;
    const char* first = value.data();
    const char* last = first + value.size();
    int number = 0;
    double real = 0;
    QZSystem::QZContainer& record = records.back();
    if (!value.empty() && std::from_chars(first, last, number).ptr == last)
      record.AddData(name, number);
    else if (!value.empty() && std::from_chars(first, last, real).ptr == last)
      record.AddData(name, real);
    else
      record.AddData(name, value);
  }
  return records;
}

}  // namespace QZChem::Testing
