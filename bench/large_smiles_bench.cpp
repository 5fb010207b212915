// Reading one large molecule from SMILES the way the SMILES readers prepare it
// (QZReadSmiles: the parse with Kekulé assignment, the small-ring stereo clean-up, ring
// flags and aromaticity), molecule made and destroyed in each iteration, processor time.
// The shapes grow with n so that the time per size shows how the read scales:
//
//   Chain    CCC...C, n atoms
//   Ring     C1CC...C1, one ring of n atoms
//   Benzenes c1ccc(cc1)c1ccc(cc1)..., n / 6 benzene rings in a row (aromatic, Kekulé)
//
// scripts/bench_large_smiles_openbabel.py reads the same SMILES with Open Babel and runs
// this benchmark interleaved with it.

#include <benchmark/benchmark.h>

#include <string>

#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"

namespace {

using namespace QZChem;

std::string ChainSmiles(unsigned n) { return std::string(n, 'C'); }

std::string RingSmiles(unsigned n) { return "C1" + std::string(n - 2, 'C') + "C1"; }

std::string BenzenesSmiles(unsigned n) {
  std::string text;
  for (unsigned i = 0; i < n / 6; ++i) text += i + 1 < n / 6 ? "c1ccc(cc1)" : "c1ccccc1";
  return text;
}

void Read(benchmark::State& state, const std::string& text) {
  const unsigned expected = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    QZGraphMol mol;
    if (!QZReadSmiles(*mol, text) || mol->NumAtoms() != expected) {
      state.SkipWithError("cannot read the SMILES");
      return;
    }
    benchmark::DoNotOptimize(mol->NumBonds());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadChain(benchmark::State& state) { Read(state, ChainSmiles(static_cast<unsigned>(state.range(0)))); }
void BM_ReadRing(benchmark::State& state) { Read(state, RingSmiles(static_cast<unsigned>(state.range(0)))); }
void BM_ReadBenzenes(benchmark::State& state) {
  Read(state, BenzenesSmiles(static_cast<unsigned>(state.range(0))));
}

BENCHMARK(BM_ReadChain)->Arg(1000)->Arg(10000)->Arg(40000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRing)->Arg(1000)->Arg(10000)->Arg(40000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBenzenes)->Arg(1002)->Arg(10002)->Arg(40002)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
