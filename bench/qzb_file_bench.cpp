// Binary molecule files through the molecule streams: molecules per second
// ("items_per_second") for egfr.sdf of rdkit-data repeated 20 times (7300 records)
// written as one .qzb file, read back whole, and written again from memory.
// scripts/bench_qzb_file.sh times RDKit in the same run (scripts/bench_qzb_file_rdkit.py):
// SDMolSupplier on the SD file and Chem.Mol over pickles of the same molecules for the
// reading, ToBinary for the writing (also keeping the molecules' properties, and every property), and prints the ratios. The database reads every record
// of the file by index in a shuffled order on one thread and on four, beside RDKit's
// SDMolSupplier[i] on the SD file in the same order.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "shuffled_database.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_database.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "system/error_handler.h"

using namespace QZChem;

namespace {

constexpr const char* kQzb = "/tmp/qz_qzb_bench_egfr20.qzb";

std::vector<QZMol> ReadAll(const char* path) {
  std::vector<QZMol> mols;
  qzmolistream in;
  if (!in.open(path)) return mols;
  for (QZMol mol(1); QZReadMolecule(in, *mol); mol = QZMol(1)) mols.push_back(mol);
  return mols;
}

// The molecules of the SD file; empty when egfr.sdf is not installed.
const std::vector<QZMol>& Molecules() {
  static const std::vector<QZMol> mols = [] {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    if (QZBench::MakeEgfr20().empty()) return std::vector<QZMol>{};
    std::vector<QZMol> read = ReadAll(QZBench::kEgfr20);
    qzmolostream out;
    if (!out.open(kQzb)) return std::vector<QZMol>{};
    for (QZMol& mol : read) QZWriteMolecule(out, *mol);
    return read;
  }();
  return mols;
}

void ReadQzb(benchmark::State& state) {
  if (Molecules().empty()) return state.SkipWithError("egfr.sdf not found");
  std::size_t count = 0;
  for (auto _ : state) {
    qzmolistream in;
    in.open(kQzb);
    QZMol mol(1);
    std::size_t read = 0;
    while (QZReadMolecule(in, *mol)) ++read;
    benchmark::DoNotOptimize(read);
    count += read;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(count));
}
// The same work, compared with RDKit's SD reader and with its pickles.
BENCHMARK(ReadQzb)->Name("BM_ReadQzbVsSdf")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadQzb)->Name("BM_ReadQzbVsPickle")->Unit(benchmark::kMillisecond);

void BM_WriteQzb(benchmark::State& state) {
  const std::vector<QZMol>& mols = Molecules();
  if (mols.empty()) return state.SkipWithError("egfr.sdf not found");
  for (auto _ : state) {
    qzmolostream out;
    out.SetFormat(QZFormat::QZB);
    out.openstring();
    for (const QZMol& mol : mols) QZWriteConstMolecule(out, *mol);
    benchmark::DoNotOptimize(out.GetString().size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
}
BENCHMARK(BM_WriteQzb)->Unit(benchmark::kMillisecond);
// The same work, compared with ToBinary keeping the molecules' properties (the SD data
// written here), and keeping every property.
BENCHMARK(BM_WriteQzb)->Name("BM_WriteQzbVsMolProps")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteQzb)->Name("BM_WriteQzbVsAllProps")->Unit(benchmark::kMillisecond);

// Every record of the binary file through the database in the shuffled order of
// shuffled_database.h. The file is indexed before timing. Wall time for both
// thread counts, so that the four-thread line divided by the one-thread line is what the
// threads save.
void BM_DatabaseQzbShuffled(benchmark::State& state) {
  if (Molecules().empty()) return state.SkipWithError("egfr.sdf not found");
  QZMolDatabase db;
  if (!db.Open(kQzb, QZFormat::QZB, QZGetDefaultIFlavor(QZFormat::QZB))) {
    return state.SkipWithError("the file could not be indexed");
  }
  QZBench::ReadShuffled(state, db);
}
BENCHMARK(BM_DatabaseQzbShuffled)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatabaseQzbShuffled)->ArgName("threads")->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
