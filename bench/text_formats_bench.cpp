// Reading MOL2 and XYZ files to the end: every record into one graph molecule. The files
// come from scripts/bench_text_formats_openbabel.py (QZ_BENCH_MOL2, QZ_BENCH_XYZ); a
// benchmark whose file is not given is skipped.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/model/mol_handle.h"

namespace {

std::string Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ReadAll(benchmark::State& state, const char* variable, unsigned format, std::uint32_t flavor) {
  const char* path = std::getenv(variable);
  if (path == nullptr) {
    state.SkipWithError("file not given");
    return;
  }
  const std::string bytes = Slurp(path);
  std::int64_t records = 0;
  for (auto _ : state) {
    QZChem::qzmolistream in;
    in.SetFormat(format);
    in.SetFlavor(format, flavor);
    in.openstring(bytes);
    QZChem::QZMol mol;
    while (in.ReadGraphMol(*mol)) {
      ++records;
      mol->Clear();
    }
  }
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_ReadMOL2(benchmark::State& state) { ReadAll(state, "QZ_BENCH_MOL2", QZChem::QZFormat::MOL2, 0x4000); }
void BM_ReadXYZ(benchmark::State& state) { ReadAll(state, "QZ_BENCH_XYZ", QZChem::QZFormat::XYZ, 0x401F); }

BENCHMARK(BM_ReadMOL2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadXYZ)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
