// Reading and writing SD files: records per second ("items_per_second") for egfr.sdf of
// rdkit-data repeated 20 times (7300 records, 24.7 MB), read from a file plain and
// gzipped, and for its 365 records written as SD text. scripts/bench_mdl.sh times RDKit's
// SDMolSupplier (removeHs=False) and SDWriter on the same files in the same run
// (scripts/bench_mdl_rdkit.py) and prints the ratios.
//
// BM_WriteSdfStream/process_time measures what a program pays to write an SD file: the
// 7300 molecules of the repeated file, read by QZReadMolecule with the default flavor
// (untimed, afresh every iteration, so that nothing a write leaves on a molecule makes
// the next one cheaper), written by QZWriteMolecule to a qzmolostream opened on a file
// in SD format with the default flavor, in processor time. scripts/bench_sd_write.py
// times RDKit's SDWriter and Open Babel's SD writer on the same molecules the same way,
// interleaved with it. BM_WriteSdf is the record writer alone on warm molecules, into
// memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/formats/mdl_reader.h"
#include "chem/formats/mdl_writer.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "platform/file_stream.h"
#include "platform/gzip_stream.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

using namespace QZChem;

namespace {

using QZBench::kEgfr;
// The files both benchmarks read; made by whichever runs first.
constexpr const char* kPlain = QZBench::kEgfr20;
constexpr const char* kGzip = "/tmp/qz_mdl_bench_egfr20.sdf.gz";

// The two files; false when egfr.sdf is not installed.
bool MakeFiles() {
  static const bool made = [] {
    const std::string one = QZBench::MakeEgfr20();
    if (one.empty()) return false;
    if (QZBench::Slurp(kGzip).empty()) {
      auto out = std::make_unique<qzmolostream>();  // the name asks for gzip
      if (!out->open(kGzip)) return false;
      for (int i = 0; i < QZBench::kEgfrRepeats; ++i) out->GetStream().write(one);
      out->close();
    }
    return true;
  }();
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  return made;
}

// Every record of the file; answers the number read.
std::size_t ReadFile(const char* path, bool gzip) {
  auto file = std::make_unique<QZPlatform::qzifstream>();
  if (!file->rawopen(path)) return 0;
  std::unique_ptr<QZPlatform::qzigzstream> gz;
  QZPlatform::qzistream* in = file.get();
  if (gzip) {
    file->peek();
    gz = std::make_unique<QZPlatform::qzigzstream>(file.get(), false);
    in = gz.get();
  }
  std::size_t count = 0;
  QZGraphMolecule mol;
  while (in->peek() >= 0) {
    mol.Clear();
    count += QZReadMDL(*in, mol, QZFormat::SDF, 0);
  }
  return count;
}

void BM_ReadSdf(benchmark::State& state, bool gzip) {
  if (!MakeFiles()) {
    state.SkipWithError("rdkit-data is not installed");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) records = ReadFile(gzip ? kGzip : kPlain, gzip);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}
BENCHMARK_CAPTURE(BM_ReadSdf, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadSdf, gzip, true)->Unit(benchmark::kMillisecond);

// The records of egfr.sdf written as an SD file: molfile, data items, "$$$$".
void BM_WriteSdf(benchmark::State& state) {
  if (!MakeFiles()) {
    state.SkipWithError("rdkit-data is not installed");
    return;
  }
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  {
    auto file = std::make_unique<QZPlatform::qzifstream>();
    file->rawopen(kEgfr);
    while (file->peek() >= 0) {
      auto mol = std::make_unique<QZGraphMolecule>();
      if (QZReadMDL(*file, *mol, QZFormat::SDF, 0)) mols.push_back(std::move(mol));
    }
  }
  auto out = std::make_unique<QZPlatform::qzosstream>();
  for (auto _ : state) {
    out->clear();
    for (auto& mol : mols) {
      QZWriteMDLRecord(*out, *mol, 0x4117);
      QZWriteSDDataBlock(*out, *mol);
    }
    benchmark::DoNotOptimize(out->str().size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
}
BENCHMARK(BM_WriteSdf)->Unit(benchmark::kMillisecond);

constexpr const char* kWritten = "/tmp/qz_mdl_bench_written.sdf";

// Every molecule of the repeated file as QZReadMolecule reads it with the default flavor.
std::vector<QZMol> ReadMolecules() {
  std::vector<QZMol> mols;
  qzmolistream in;
  if (!in.open(kPlain)) return mols;
  for (QZMol mol; QZReadMolecule(in, *mol); mol = QZMol()) mols.push_back(std::move(mol));
  return mols;
}

void BM_WriteSdfStream(benchmark::State& state) {
  if (!MakeFiles()) {
    state.SkipWithError("rdkit-data is not installed");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<QZMol> mols = ReadMolecules();
    state.ResumeTiming();
    qzmolostream out;
    out.SetFormat(QZFormat::SDF);
    if (!out.open(kWritten)) {
      state.SkipWithError("cannot write /tmp/qz_mdl_bench_written.sdf");
      return;
    }
    for (QZMol& mol : mols) QZWriteMolecule(out, *mol);
    out.close();
    records = mols.size();
    state.PauseTiming();
    mols.clear();  // the molecules are freed outside the timing
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}
BENCHMARK(BM_WriteSdfStream)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
