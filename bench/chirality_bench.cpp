// Chirality perception of real molecules: molecules per second ("items_per_second") for
// the NCI sample of rdkit-data and the WEHI set, read once before timing (rings and
// aromaticity perceived, as a reader leaves them). One item is QZPerceiveChirality on a
// molecule whose chirality flag was cleared: symmetry classes, then the marks of every
// atom and bond. scripts/bench_chirality.sh runs this beside RDKit's FindPotentialStereo
// on the same molecules and prints the ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/model/graph_mol.h"
#include "chem/model/perceived.h"
#include "chem/perceive/chirality.h"

namespace {

using namespace QZChem;

void BM_PerceiveChirality(benchmark::State& state, const std::string& path) {
  const std::vector<std::unique_ptr<QZGraphMolecule>> mols = QZBench::ReadMolecules(path);
  if (mols.empty()) {
    state.SkipWithError(("no molecules in " + path).c_str());
    return;
  }
  for (auto _ : state) {
    for (const auto& mol : mols) {
      mol->SetPerceived(PerceivedFlag::Chirality, false);
      benchmark::DoNotOptimize(QZPerceiveChirality(*mol));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
  state.counters["molecules"] = static_cast<double>(mols.size());
}

const int kRegistered = [] {
  for (const auto& [name, path] : {std::pair{"NCI", QZBench::kNci}, std::pair{"WEHI", QZBench::kWehi}})
    benchmark::RegisterBenchmark((std::string("BM_PerceiveChirality/") + name).c_str(), BM_PerceiveChirality, path)
        ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
