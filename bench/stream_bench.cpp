// Line reading over memory and over a real file, and typed insertion into a
// string stream.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/file_stream.h"
#include "platform/memory_stream.h"

using namespace QZPlatform;

namespace {

const char* const SmilesFile = "/usr/share/RDKit/Data/NCI/first_5K.smi";
// The largest SD file that ships with the RDKit data.
const char* const SdFiles[] = {
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
};

// A file that cannot be opened gives an empty string, not an error; largeText() relies on this to
// pick its fallback.
std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// About 16 MB of real SMILES lines (the NCI sample repeated), or synthetic
// lines of the same shape when the data is not installed.
const std::string& largeText() {
  // The static is built on the first call and shared by the memory benchmarks. They take the
  // reference before their timing loop, so building the text is not timed.
  static const std::string text = [] {
    std::string unit = slurp(SmilesFile);
    if (unit.empty()) {
      // The fallback also keeps unit from being empty, without which the loop below would never
      // end.
      for (int i = 0; i < 5000; ++i) unit += "CC(=O)OC1=CC=CC=C1C(=O)O\t" + std::to_string(i) + "\n";
    }
    // Whole units are appended, so the result passes 16777216 bytes by less than one unit and no
    // line is cut at the end.
    std::string all;
    while (all.size() < (16u << 20)) all += unit;
    return all;
  }();
  return text;
}

const char* sdFile() {
  // The order of SdFiles is the order of preference: the first file that opens wins, and null
  // means neither did.
  for (const char* path : SdFiles) {
    if (std::ifstream(path).good()) return path;
  }
  return nullptr;
}

void BM_GetlineMemory(benchmark::State& state) {
  const auto& text = largeText();
  auto in = std::make_unique<qzisstream>();
  std::string line;
  int64_t lines = 0;
  for (auto _ : state) {
    // The previous pass read to the end, so the stream is opened again for each one.
    in->open(text.data(), text.size(), false);
    while (in->getline(line)) ++lines;
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  // lines adds up over all passes, and kIsRate divides that total by the elapsed time.
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetlineMemory)->Unit(benchmark::kMillisecond);

// Reads into a fixed array, so the cost of filling a std::string stays out of the figure.
void BM_GetlineBufferMemory(benchmark::State& state) {
  const auto& text = largeText();
  auto in = std::make_unique<qzisstream>();
  char line[4096];
  for (auto _ : state) {
    in->open(text.data(), text.size(), false);
    while (in->getline(line, sizeof line)) benchmark::DoNotOptimize(line[0]);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GetlineBufferMemory)->Unit(benchmark::kMillisecond);

void BM_GetlineFile(benchmark::State& state) {
  const char* path = sdFile();
  if (path == nullptr) {
    state.SkipWithError("no SD file under /usr/share/RDKit (install rdkit-data)");
    return;
  }
  auto in = std::make_unique<qzifstream>();
  std::string line;
  int64_t bytes = 0;
  for (auto _ : state) {
    if (!in->open(path)) {
      state.SkipWithError("cannot open the SD file");
      // SkipWithError does not leave the loop by itself, hence the return.
      return;
    }
    while (in->getline(line)) benchmark::DoNotOptimize(line.data());
    bytes += in->tell();
  }
  // bytes is already the sum over all passes, so it is not multiplied by the iterations.
  state.SetBytesProcessed(bytes);
  // The label tells which SD file was read, as results from different files do not compare.
  state.SetLabel(path);
}
BENCHMARK(BM_GetlineFile)->Unit(benchmark::kMicrosecond);

void BM_InsertTyped(benchmark::State& state) {
  auto out = std::make_unique<qzosstream>();
  int64_t bytes = 0;
  for (auto _ : state) {
    out->clear();
    for (int i = 0; i < 10000; ++i) {
      *out << "ATOM " << i << ' ' << 1.25 * i << ' ' << -0.5f << ' ' << 'C' << ' '
           << static_cast<unsigned long>(i) * 7919UL << '\n';
    }
    // Taking the text out with str() is part of the timed work.
    const std::string text = out->str();
    bytes += static_cast<int64_t>(text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(bytes);
  // An item is one line of eleven insertions, not a single insertion.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_InsertTyped)->Unit(benchmark::kMicrosecond);

void BM_ExtractInt(benchmark::State& state) {
  std::string text;
  // Writes 0, 37, 74 and so on up to 369963, each followed by a space. The count must match the
  // extraction loop below, which does not check the stream.
  for (int i = 0; i < 10000; ++i) text += std::to_string(i * 37) + ' ';
  auto in = std::make_unique<qzisstream>();
  for (auto _ : state) {
    in->open(text.data(), text.size(), false);
    int value = 0;
    for (int i = 0; i < 10000; ++i) *in >> value;
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ExtractInt)->Unit(benchmark::kMicrosecond);

}  // namespace
