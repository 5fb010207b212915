// Canonical atom ranking of real molecules: molecules per second ("items_per_second")
// for the NCI sample of rdkit-data and the WEHI set, read once before timing. One item
// is a full canonical order: the ranking state set up, QZCanonRankAtoms, then
// QZCanonBreakTies. scripts/bench_canon.sh runs this beside RDKit's CanonicalRankAtoms
// on the same molecules and prints the ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/canon_rank.h"

namespace {

using namespace QZChem;
using QZBench::kNci;
using QZBench::kWehi;
using QZBench::ReadMolecules;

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
