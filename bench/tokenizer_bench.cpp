// Record tokenizers and the molecule database on egfr.sdf of rdkit-data repeated 20 times
// (7300 records, 24.7 MB): records per second ("items_per_second") for cutting the file
// into SD records, and for reading every record through a database in a shuffled order on
// one thread and on four. scripts/bench_tokenizer.sh times RDKit's SDMolSupplier on the
// same file in the same run (len plus GetItemText; supplier[i] in the same order) and
// prints the ratios.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "chem/io/format.h"
#include "chem/io/flavor.h"
#include "chem/io/mol_database.h"
#include "chem/io/tokenizer.h"
#include "platform/file_stream.h"
#include "shuffled_database.h"
#include "system/error_handler.h"

using namespace QZChem;

namespace {

constexpr const char* kEgfr = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf";
// The file both benchmarks read; made by whichever runs first.
constexpr const char* kFile = "/tmp/qz_tokenizer_bench_egfr20.sdf";
constexpr int kRepeats = 20;

// False when egfr.sdf is not installed.
bool MakeFile() {
  static const bool made = [] {
    std::ifstream in(kEgfr, std::ios::binary);
    const std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (one.empty()) return false;
    std::ofstream out(kFile, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kRepeats; ++i) out << one;
    return static_cast<bool>(out);
  }();
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  return made;
}

// Every SD record of the file, as a caller that hands records on would take them.
void BM_TokenizeSdf(benchmark::State& state) {
  if (!MakeFile()) {
    state.SkipWithError("rdkit-data is not installed");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    auto file = std::make_unique<QZPlatform::qzifstream>();
    file->open(kFile);
    const auto tokenizer = QZCreateTokenizer(QZFormat::SDF, 0);
    std::size_t bytes = 0;
    records = 0;
    while (auto record = tokenizer->ReadRecord(*file)) {
      bytes += record->size();
      ++records;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}
BENCHMARK(BM_TokenizeSdf)->Unit(benchmark::kMillisecond);

// Every record through the database in the shuffled order, the order dealt out to the
// threads in turn. The file is indexed before timing.
void BM_DatabaseShuffled(benchmark::State& state) {
  if (!MakeFile()) {
    state.SkipWithError("rdkit-data is not installed");
    return;
  }
  QZMolDatabase db;
  if (!db.Open(kFile, QZFormat::SDF, QZGetDefaultIFlavor(QZFormat::SDF))) {
    state.SkipWithError("the file could not be indexed");
    return;
  }
  QZBench::ReadShuffled(state, db);
}
// One thread in processor time; four in wall time, which is what more threads save.
BENCHMARK(BM_DatabaseShuffled)->ArgName("threads")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseShuffled)->ArgName("threads")->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
