// Database molecules (kind 2) against graph molecules on the NCI sample of rdkit-data,
// read by the SMILES reader before timing:
//
// - BM_HeapBytes: the heap each copy keeps (bytes/mol), counted through the global
//   operator new with the allocator's block sizes, for a graph copy and for a compressed
//   database copy (not counted in sanitizer builds).
// - BM_CompressDBMolecules/NCI: Compress of uncompressed, modified copies: the image
//   written and the store freed (molecules/s).
// - BM_UnCompressDBMolecules/NCI: UnCompress of compressed copies: a new store read from
//   the image (molecules/s).
//
// scripts/bench_db_mol.sh runs this beside RDKit's Chem.Mol.ToBinary() and
// Chem.Mol(bytes) on the same molecules and prints the ratios.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_molecules.h"
#include "chem/model/mol_factory.h"

#include "heap_counter.h"

namespace {

using namespace QZChem;

const std::vector<std::unique_ptr<QZGraphMolecule>>& Molecules() {
  static const auto mols = QZBench::ReadMolecules(QZBench::kNci);
  return mols;
}

bool HaveMolecules(benchmark::State& state) {
  if (!Molecules().empty()) return true;
  state.SkipWithError("rdkit-data is not installed");
  return false;
}

// Database copies of every molecule, compressed or not.
std::vector<std::unique_ptr<QZMolBase>> DatabaseCopies(bool compressed) {
  std::vector<std::unique_ptr<QZMolBase>> copies;
  copies.reserve(Molecules().size());
  for (const auto& mol : Molecules()) {
    copies.emplace_back(QZNewMolCopy(*mol, 2));
    if (compressed) copies.back()->Compress();
  }
  return copies;
}

enum Form { Graph = 0, Compressed = 1 };
const char* const kFormNames[] = {"graph", "compressed"};

void BM_HeapBytes(benchmark::State& state) {
  if (!HaveMolecules(state)) return;
  const auto form = static_cast<Form>(state.range(0));
  // The process-wide image handlers are made on first use; they are not the molecules'.
  DatabaseCopies(true);
  double bytesPerMol = 0;
  for (auto _ : state)
    bytesPerMol = QZBench::HeapBytesPerObject(Molecules().size(), [&](std::size_t i) {
      std::unique_ptr<QZMolBase> copy(QZNewMolCopy(*Molecules()[i], form == Graph ? 1 : 2));
      if (form == Compressed) copy->Compress();
      return copy;
    });
  state.SetLabel(kFormNames[form]);
  state.counters["bytes/mol"] = bytesPerMol;
}
BENCHMARK(BM_HeapBytes)->DenseRange(Graph, Compressed)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CompressDBMolecules(benchmark::State& state) {
  if (!HaveMolecules(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto copies = DatabaseCopies(false);
    state.ResumeTiming();
    for (const auto& mol : copies) benchmark::DoNotOptimize(mol->Compress());
    state.PauseTiming();
    copies.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Molecules().size()));
}
BENCHMARK(BM_CompressDBMolecules)->Name("BM_CompressDBMolecules/NCI")->Unit(benchmark::kMillisecond);

void BM_UnCompressDBMolecules(benchmark::State& state) {
  if (!HaveMolecules(state)) return;
  const auto copies = DatabaseCopies(true);
  for (auto _ : state) {
    for (const auto& mol : copies) benchmark::DoNotOptimize(mol->UnCompress());
    // Unchanged since it was read, a molecule drops its store without writing.
    state.PauseTiming();
    for (const auto& mol : copies) mol->Compress();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * copies.size()));
}
BENCHMARK(BM_UnCompressDBMolecules)->Name("BM_UnCompressDBMolecules/NCI")->Unit(benchmark::kMillisecond);

}  // namespace
