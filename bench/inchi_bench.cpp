// InChI and InChIKey of the pre-read NCI molecules, and parsing their InChIs back;
// items_per_second is molecules per second. scripts/bench_inchi_openbabel.py times Open
// Babel's conversions of the same molecules in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/formats/inchi.h"
#include "chem/model/graph_mol.h"

namespace {

const std::vector<std::unique_ptr<QZChem::QZGraphMolecule>>& Molecules() {
  static const auto mols = QZBench::ReadMolecules(QZBench::kNci);
  return mols;
}

const std::vector<std::string>& InChIs() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const auto& mol : Molecules()) out.push_back(QZChem::QZMakeInChIText(*mol, 0x02, "bench"));
    return out;
  }();
  return texts;
}

// Writes every molecule with the operation, InChI or InChIKey.
void WriteAll(benchmark::State& state, std::string (*write)(QZChem::QZMolBase&, std::uint32_t, const char*)) {
  const auto& mols = Molecules();
  for (auto _ : state) {
    for (const auto& mol : mols) benchmark::DoNotOptimize(write(*mol, 0x02, "bench"));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
}

void BM_WriteInChI(benchmark::State& state) { WriteAll(state, &QZChem::QZMakeInChIText); }
BENCHMARK(BM_WriteInChI)->Unit(benchmark::kMillisecond);

void BM_WriteInChIKey(benchmark::State& state) { WriteAll(state, &QZChem::QZMakeInChIKeyText); }
BENCHMARK(BM_WriteInChIKey)->Unit(benchmark::kMillisecond);

void BM_ParseInChI(benchmark::State& state) {
  const auto& texts = InChIs();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      QZChem::QZGraphMolecule mol;
      benchmark::DoNotOptimize(QZChem::QZParseInChI(mol, text));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_ParseInChI)->Unit(benchmark::kMillisecond);

}  // namespace
