// Canonical atom ranking of real molecules: molecules per second ("items_per_second")
// for the NCI sample of rdkit-data and the WEHI set, read once before timing. One item
// is a full canonical order: the ranking state set up, QZCanonRankAtoms, then
// QZCanonBreakTies. scripts/bench_canon.sh runs this beside RDKit's CanonicalRankAtoms
// on the same molecules and prints the ratio.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

constexpr const char* kNci = "/usr/share/RDKit/Data/NCI/first_5K.smi";
constexpr const char* kWehi = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv";

// The molecules of a file that read: the first field of a line, or a CSV line's first
// quoted field.
std::vector<std::unique_ptr<QZGraphMolecule>> ReadMolecules(const std::string& path) {
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string smiles;
    if (!line.empty() && line[0] == '"') {
      const std::size_t close = line.find('"', 1);
      if (close == std::string::npos) continue;
      smiles = line.substr(1, close - 1);
    } else {
      smiles = line.substr(0, line.find_first_of(" \t"));
    }
    if (smiles.empty() || smiles == "smiles" || smiles == "SMILES") continue;
    auto mol = std::make_unique<QZGraphMolecule>();
    if (QZReadSmiles(*mol, smiles)) mols.push_back(std::move(mol));
  }
  return mols;
}

void BM_CanonRank(benchmark::State& state, const std::string& path, bool breakTies) {
  const std::vector<std::unique_ptr<QZGraphMolecule>> mols = ReadMolecules(path);
  if (mols.empty()) {
    state.SkipWithError(("no molecules in " + path).c_str());
    return;
  }
  for (auto _ : state) {
    for (const auto& mol : mols) {
      QZCanonRanking ranking(*mol);
      QZCanonLoadImplicitHCounts(ranking);
      ranking.AddAtomsInState();
      QZCanonRankAtoms(ranking);
      if (breakTies) {
        ranking.ReleaseRingProfiles();
        QZCanonBreakTies(ranking, QZCanonCompareNeighbours);
      }
      benchmark::DoNotOptimize(ranking.AtomRecords());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
  state.counters["molecules"] = static_cast<double>(mols.size());
}

const int kRegistered = [] {
  for (const auto& [name, path] : {std::pair{"NCI", kNci}, std::pair{"WEHI", kWehi}}) {
    benchmark::RegisterBenchmark((std::string("BM_CanonRank/") + name).c_str(), BM_CanonRank, path, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_CanonRankNoTieBreak/") + name).c_str(), BM_CanonRank, path,
                                 false)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
