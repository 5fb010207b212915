// The 28 ring-size counts of the screens (QZScreenCountRingsOfSize, sizes 3 to 30, at most
// 4096 rings each) on the molecules of first_5K.smi (rdkit-data), read and prepared for
// screening before timing, and on four ring-rich structures one size at a time.
// scripts/bench_screen_rings_rdkit.py times RDKit's GetSubstructMatches of the ring SMARTS
// "[R]1@[R]@...@1" with the same limit on the same molecules (scripts/bench_screen_rings.sh
// runs both).
//
// BM_RingCounts/NCI: all 28 counts per molecule, molecules per second.
// BM_RingCount/<structure>/<n>: one count, counts per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/model/graph_mol.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_prepare.h"
#include "chem/smiles/read_smiles.h"

namespace {

using namespace QZChem;
using Molecules = std::vector<std::unique_ptr<QZGraphMolecule>>;

void Prepare(QZMolBase& mol) {
  QZScreenSuppressHydrogens(mol);
  QZScreenPerceiveMolecule(mol);
}

const Molecules& Nci() {
  static const Molecules mols = [] {
    Molecules read = QZBench::ReadMolecules(QZBench::kNci);
    for (auto& mol : read) Prepare(*mol);
    return read;
  }();
  return mols;
}

void BM_RingCounts(benchmark::State& state) {
  const Molecules& mols = Nci();
  for (auto _ : state)
    for (const auto& mol : mols)
      for (unsigned n = kQZMinScreenRingSize; n <= kQZMaxScreenRingSize; ++n)
        benchmark::DoNotOptimize(QZScreenCountRingsOfSize(*mol, n));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
}
BENCHMARK(BM_RingCounts)->Name("BM_RingCounts/NCI")->Unit(benchmark::kMillisecond);

// The structures, as the RDKit script writes them.
struct Structure {
  const char* name;
  const char* smiles;
};
constexpr Structure kStructures[] = {
    {"C60",
     "C12=C3C4=C5C6=C1C7=C8C9=C1C%10=C%11C(=C29)C3=C2C3=C4C4=C5C5=C9C6=C7C6=C7C8=C1C1=C8C%10=C%10C%11"
     "=C2C2=C3C3=C4C4=C5C5=C%11C%12=C(C6=C95)C7=C1C1=C%12C5=C%11C4=C3C3=C5C(=C81)C%10=C23"},
    {"coronene", "c1cc2ccc3ccc4ccc5ccc6ccc1c7c2c3c4c5c67"},
    {"cubane", "C12C3C4C1C5C2C3C45"},
    {"steroid", "CC(C)CCCC(C)C1CCC2C1(CCC3C2CC=C4C3(CCC(C4)O)C)C"},
};

void BM_RingCount(benchmark::State& state, const QZMolBase* mol, unsigned n) {
  for (auto _ : state) benchmark::DoNotOptimize(QZScreenCountRingsOfSize(*mol, n));
  state.counters["rings"] = QZScreenCountRingsOfSize(*mol, n);
  state.SetItemsProcessed(state.iterations());
}

const bool kRegistered = [] {
  static Molecules structures;
  for (const Structure& s : kStructures) {
    auto mol = std::make_unique<QZGraphMolecule>();
    if (!QZReadSmiles(*mol, s.smiles)) continue;
    Prepare(*mol);
    for (unsigned n = kQZMinScreenRingSize; n <= kQZMaxScreenRingSize; ++n)
      benchmark::RegisterBenchmark(("BM_RingCount/" + std::string(s.name) + "/" + std::to_string(n)).c_str(),
                                   BM_RingCount, mol.get(), n)
          ->Unit(benchmark::kMicrosecond);
    structures.push_back(std::move(mol));
  }
  return true;
}();

}  // namespace
