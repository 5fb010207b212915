// Molecule streams: one string opened per molecule (as string conversions do), plain
// and gzipped, against a new string stream per molecule; records written through a
// gzip layer with a flush after each; an SD file read back through gzip.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "platform/buffer_codec.h"
#include "platform/memory_stream.h"

using namespace QZChem;

namespace {

const char* const SmilesFile = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const char* const SdFile = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf";

std::string Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One SMILES line per molecule; synthetic ones when the data is not installed.
const std::vector<std::string>& SmilesLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> all;
    const std::string text = Slurp(SmilesFile);
    for (std::size_t from = 0; from < text.size();) {
      std::size_t to = text.find('\n', from);
      to = to == std::string::npos ? text.size() : to + 1;
      all.push_back(text.substr(from, to - from));
      from = to;
    }
    for (int i = 0; all.empty() && i < 5000; ++i) all.push_back("CC(=O)OC1=CC=CC=C1C(=O)O " + std::to_string(i) + "\n");
    return all;
  }();
  return lines;
}

// The SD records of the file, each ending in its "$$$$" line.
const std::vector<std::string>& SdRecords() {
  static const std::vector<std::string> records = [] {
    std::vector<std::string> all;
    const std::string text = Slurp(SdFile);
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t next = text.find("$$$$\n", from);
      const std::size_t to = next == std::string::npos ? text.size() : next + 5;
      all.push_back(text.substr(from, to - from));
      from = to;
    }
    return all;
  }();
  return records;
}

void BM_OpenStringPerMolecule(benchmark::State& state) {
  const auto& lines = SmilesLines();
  qzmolistream in;
  std::string line;
  for (auto _ : state) {
    for (const std::string& text : lines) {
      in.openstring(text);
      in.GetStream().getline(line);
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_OpenStringPerMolecule)->Unit(benchmark::kMillisecond);

// What opening a string must not cost: a new 64 KB string stream per molecule.
void BM_NewStringStreamPerMolecule(benchmark::State& state) {
  const auto& lines = SmilesLines();
  std::string line;
  for (auto _ : state) {
    for (const std::string& text : lines) {
      auto in = std::make_unique<QZPlatform::qzisstream>();
      in->open(text);
      in->getline(line);
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_NewStringStreamPerMolecule)->Unit(benchmark::kMillisecond);

void BM_OpenGzipStringPerMolecule(benchmark::State& state) {
  std::vector<std::string> packed;
  for (const std::string& text : SmilesLines()) {
    packed.emplace_back();
    QZPlatform::QZCompressBuffer(packed.back(), text.data(), text.size(), "gz");
  }
  qzmolistream in;
  in.SetGzip(true);
  std::string line;
  for (auto _ : state) {
    for (const std::string& bytes : packed) {
      in.openstring(bytes);
      in.GetStream().getline(line);
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_OpenGzipStringPerMolecule)->Unit(benchmark::kMillisecond);

// Every record flushed through the gzip layer; the size counter is the output against
// one gzip member of the whole text.
void BM_WriteGzipFlushPerRecord(benchmark::State& state) {
  const auto& records = SdRecords();
  if (records.empty()) {
    state.SkipWithError("egfr.sdf (rdkit-data) is not installed");
    return;
  }
  std::string whole;
  for (const std::string& record : records) whole += record;
  std::string reference;
  QZPlatform::QZCompressBuffer(reference, whole.data(), whole.size(), "gz");
  qzmolostream out;
  std::size_t written = 0;
  for (auto _ : state) {
    out.openstring(true);
    for (const std::string& record : records) {
      out.GetStream().write(record);
      out << std::flush;
    }
    written = out.GetString().size();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(whole.size()));
  state.counters["size_ratio"] = static_cast<double>(written) / static_cast<double>(reference.size());
}
BENCHMARK(BM_WriteGzipFlushPerRecord)->Unit(benchmark::kMillisecond);

void BM_ReadGzipSdFile(benchmark::State& state) {
  const std::string text = Slurp(SdFile);
  if (text.empty()) {
    state.SkipWithError("egfr.sdf (rdkit-data) is not installed");
    return;
  }
  const std::string path = "/tmp/qzchem-mol-stream-bench-" + std::to_string(::getpid()) + ".sdf.gz";
  {
    qzmolostream out;
    out.open(path.c_str());
    out.GetStream().write(text);
  }
  qzmolistream in;
  std::string line;
  for (auto _ : state) {
    in.open(path.c_str());
    while (in.GetStream().getline(line)) benchmark::DoNotOptimize(line.data());
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadGzipSdFile)->Unit(benchmark::kMillisecond);

}  // namespace
