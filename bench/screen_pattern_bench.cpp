// Screen patterns: CountMatches of the SMARTS of three rdkit-data pattern collections
// (RLewis_smarts.txt, FunctionalGroups.txt, Pains/wehi_pains.csv) over the molecules of
// first_5K.smi, read before timing; pattern-molecule pairs per second.
// scripts/bench_screen_patterns_rdkit.py times RDKit's GetSubstructMatches with the same
// limit on the same pairs and, given this binary, prints both rates side by side.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/screen_pattern.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

constexpr const char* kData = "/usr/share/RDKit/Data";

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The SMARTS of the three collections, in the order of the RDKit script.
std::vector<std::string> PatternTexts() {
  std::vector<std::string> out;
  for (const std::string& line : Lines(std::string(kData) + "/SmartsLib/RLewis_smarts.txt")) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos) out.push_back(line.substr(start, line.find_first_of(" \t", start) - start));
  }
  for (const std::string& line : Lines(std::string(kData) + "/FunctionalGroups.txt")) {
    const std::size_t tab = line.find('\t');
    if (line.rfind("//", 0) == 0 || tab == std::string::npos) continue;
    std::string field = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    field.erase(0, field.find_first_not_of(" "));
    field.erase(field.find_last_not_of(" ") + 1);
    out.push_back(field);
  }
  for (const std::string& line : Lines(std::string(kData) + "/Pains/wehi_pains.csv"))
    if (line.size() > 2 && line[0] == '"') out.push_back(line.substr(1, line.find('"', 1) - 1));
  return out;
}

struct Input {
  std::vector<std::unique_ptr<QZScreenPattern>> patterns;
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
};

const Input& TheInput() {
  static const Input input = [] {
    // Patterns that name explicit hydrogens warn at every match on molecules with
    // implicit ones; the benchmark shows errors only.
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    Input in;
    for (const std::string& text : PatternTexts()) in.patterns.push_back(std::make_unique<QZScreenPattern>(text));
    for (const std::string& line : Lines(std::string(kData) + "/NCI/first_5K.smi")) {
      auto mol = std::make_unique<QZGraphMolecule>();
      if (QZReadSmiles(*mol, line.substr(0, line.find_first_of(" \t")))) in.mols.push_back(std::move(mol));
    }
    return in;
  }();
  return input;
}

void BM_CountMatches(benchmark::State& state) {
  const Input& input = TheInput();
  if (input.mols.empty() || input.patterns.empty()) {
    state.SkipWithError("no input (rdkit-data missing?)");
    return;
  }
  std::uint64_t total = 0;
  for (auto _ : state) {
    for (const auto& pattern : input.patterns)
      for (const auto& mol : input.mols) total += pattern->CountMatches(*mol);
  }
  benchmark::DoNotOptimize(total);
  const auto pairs = static_cast<std::int64_t>(input.patterns.size() * input.mols.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pairs);
  state.counters["patterns"] = static_cast<double>(input.patterns.size());
  state.counters["molecules"] = static_cast<double>(input.mols.size());
}
BENCHMARK(BM_CountMatches)->Unit(benchmark::kMillisecond);

}  // namespace
