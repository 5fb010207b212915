#pragma once
// Readers of the real SMARTS and SMILES files of rdkit-data that the screen tests take
// their queries and molecules from, and a fixed-seed sample.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <random>
#include <string>
#include <vector>

namespace QZChem::Testing {

inline constexpr const char* kRdkitData = "/usr/share/RDKit/Data";

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A field of a CSV line, unquoted (no field of these files holds a quote).
inline std::string CsvField(const std::string& line, std::size_t field) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return field < fields.size() ? fields[field] : std::string();
}

inline std::string FirstWord(const std::string& line) { return line.substr(0, line.find_first_of(" \t")); }

struct QueryText {
  std::string source;
  std::string smarts;
  std::size_t sourceMolecule = SIZE_MAX;  // the molecule a piece was cut from
};

inline void AddPainsQueries(std::vector<QueryText>& out) {
  for (const std::string& line : ReadLines(std::string(kRdkitData) + "/Pains/wehi_pains.csv"))
    if (!line.empty()) out.push_back({"PAINS", CsvField(line, 0)});
}

inline void AddFunctionalGroupQueries(std::vector<QueryText>& out) {
  for (const std::string& line : ReadLines(std::string(kRdkitData) + "/FunctionalGroups.txt")) {
    if (line.rfind("//", 0) == 0) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string smarts = line.substr(tab + 1);
    smarts = smarts.substr(0, smarts.find('\t'));
    while (!smarts.empty() && (smarts.back() == ' ')) smarts.pop_back();
    while (!smarts.empty() && (smarts.front() == ' ')) smarts.erase(0, 1);
    if (!smarts.empty()) out.push_back({"FunctionalGroups", smarts});
  }
}

inline void AddRLewisQueries(std::vector<QueryText>& out) {
  for (const std::string& line : ReadLines(std::string(kRdkitData) + "/SmartsLib/RLewis_smarts.txt"))
    if (!line.empty() && line[0] != '#' && line.find_first_not_of(" \t") != std::string::npos)
      out.push_back({"RLewis", FirstWord(line)});
}

// The SMILES of NCI's first_5K, in file order.
inline std::vector<std::string> NciSmiles() {
  std::vector<std::string> smiles;
  for (const std::string& line : ReadLines(std::string(kRdkitData) + "/NCI/first_5K.smi"))
    if (!line.empty()) smiles.push_back(FirstWord(line));
  return smiles;
}

// Indices 0 .. n - 1 in a fixed-seed order, the first `take` of them (all when take is 0).
inline std::vector<std::size_t> Sample(std::size_t n, std::size_t take, std::uint32_t seed) {
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::mt19937 rng(seed);
  for (std::size_t i = n; i > 1; --i) std::swap(order[i - 1], order[rng() % i]);
  if (take != 0 && take < n) order.resize(take);
  return order;
}

// The numbers of queries and molecules a sampled test takes: the defaults, or what the
// environment variable says: "full" for all (0, 0), "Q,M" for Q and M (0: all).
inline std::pair<std::size_t, std::size_t> SampleSizes(const char* variable, std::size_t queries,
                                                       std::size_t molecules) {
  const char* mode = std::getenv(variable);
  if (mode == nullptr) return {queries, molecules};
  const std::string text(mode);
  if (text == "full") return {0, 0};
  return {std::stoul(text), std::stoul(text.substr(text.find(',') + 1))};
}

}  // namespace QZChem::Testing
