// Molecule documents written and read: the pre-read NCI molecules as graph molecules,
// with the format's flags.
//
// scripts/bench_mol_json.sh runs this beside RDKit's rdMolInterchange MolToJSON and
// JSONToMols on the same molecules, and beside Python's json.loads on our documents.
// With QZBENCH_MOL_JSON_DUMP set to a file name, the documents are written there first,
// one per line, for that comparison.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/json/mol_json.h"

using namespace QZChem;

namespace {

struct Data {
  std::vector<std::unique_ptr<QZGraphMolecule>> mols = QZBench::ReadMolecules(QZBench::kNci);
  std::vector<std::string> documents;
  std::size_t bytes = 0;

  Data() {
    for (const auto& mol : mols) {
      documents.push_back(QZWriteGraphMolJSONString(*mol));
      bytes += documents.back().size();
    }
    if (const char* dump = std::getenv("QZBENCH_MOL_JSON_DUMP")) {
      std::ofstream out(dump);
      for (const std::string& document : documents) out << document << '\n';
    }
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

void BM_WriteMolJSON(benchmark::State& state) {
  const Data& data = TheData();
  for (auto _ : state)
    for (const auto& mol : data.mols) benchmark::DoNotOptimize(QZWriteGraphMolJSONString(*mol));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.mols.size()));
  state.counters["bytes_per_molecule"] = static_cast<double>(data.bytes) / static_cast<double>(data.mols.size());
}
BENCHMARK(BM_WriteMolJSON)->Name("BM_WriteMolJSON/NCI")->Unit(benchmark::kMillisecond);

void BM_ReadMolJSON(benchmark::State& state) {
  const Data& data = TheData();
  for (auto _ : state)
    for (const std::string& document : data.documents) {
      QZGraphMolecule mol;
      benchmark::DoNotOptimize(QZReadGraphMolJSON(mol, document.c_str()));
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.documents.size()));
}
BENCHMARK(BM_ReadMolJSON)->Name("BM_ReadMolJSON/NCI")->Unit(benchmark::kMillisecond);

}  // namespace
