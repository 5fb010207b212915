// Reading real SMILES files: molecules per second ("items_per_second") for the NCI
// sample of rdkit-data (Kekulé SMILES) and the WEHI set (aromatic SMILES). The same
// files are timed with RDKit by scripts/bench_smiles_rdkit.py; scripts/bench_smiles.sh
// runs both. The molecules read are also written as SLN, in input and canonical order.
//
//   QZ_SMILES_BENCH_FILE=path   add a file of your own (one SMILES per line, title after
//                               a space or tab; a CSV line's first quoted field is taken)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/parse_smiles.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/sln_writer.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

constexpr const char* kNci = "/usr/share/RDKit/Data/NCI/first_5K.smi";
constexpr const char* kWehi = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv";

// The SMILES lines of a file: a CSV line ("smiles","name") becomes "smiles name".
std::vector<std::string> ReadSmiles(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '"') {
      const std::size_t close = line.find('"', 1);
      if (close == std::string::npos) continue;
      std::string smiles = line.substr(1, close - 1);
      const std::size_t name = line.find('"', close + 1);
      if (name != std::string::npos) {
        const std::size_t end = line.find('"', name + 1);
        smiles += ' ' + line.substr(name + 1, end == std::string::npos ? std::string::npos : end - name - 1);
      }
      lines.push_back(std::move(smiles));
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

// The file's SMILES lines; none, with the benchmark marked skipped, for a missing file.
// Messages of odd input would dominate the timing; they are not what is measured.
std::vector<std::string> LinesOrSkip(benchmark::State& state, const std::string& path) {
  std::vector<std::string> lines = ReadSmiles(path);
  if (lines.empty()) state.SkipWithError(("no SMILES in " + path).c_str());
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  return lines;
}

// What every reader pays: the parse, with Kekulé assignment, into a fresh molecule.
void BM_ParseSmiles(benchmark::State& state, const std::string& path) {
  const std::vector<std::string> lines = LinesOrSkip(state, path);
  if (lines.empty()) return;
  const QZSmilesParseOptions options{false, false, true, false};
  std::size_t failed = 0;
  for (auto _ : state) {
    failed = 0;
    for (const std::string& line : lines) {
      QZGraphMol mol;
      if (!QZParseSmiles(*mol, line, &options)) ++failed;
      benchmark::DoNotOptimize(mol->NumAtoms());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
  state.counters["molecules"] = static_cast<double>(lines.size());
  state.counters["failed"] = static_cast<double>(failed);
}

// The same into one molecule that is cleared for each line, as a molecule stream reads.
void BM_ParseSmilesReused(benchmark::State& state, const std::string& path) {
  const std::vector<std::string> lines = LinesOrSkip(state, path);
  if (lines.empty()) return;
  const QZSmilesParseOptions options{false, false, true, false};
  QZGraphMol mol;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      mol->Clear();
      QZParseSmiles(*mol, line, &options);
      benchmark::DoNotOptimize(mol->NumAtoms());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

// Parse plus what the SMILES reader perceives afterwards (small-ring stereo clean-up,
// aromaticity with the default model): the work comparable to a sanitised RDKit read.
void BM_ReadSmiles(benchmark::State& state, const std::string& path) {
  const std::vector<std::string> lines = LinesOrSkip(state, path);
  if (lines.empty()) return;
  const QZSmilesParseOptions options{false, false, true, false};
  for (auto _ : state) {
    for (const std::string& line : lines) {
      QZGraphMol mol;
      QZReadSmiles(*mol, line, &options);
      benchmark::DoNotOptimize(mol->NumAtoms());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

// Writing SLN of the molecules read from the file (the stream's flags, with canonical
// order on request).
void BM_WriteSln(benchmark::State& state, const std::string& path, std::uint32_t flags) {
  const std::vector<std::string> lines = LinesOrSkip(state, path);
  if (lines.empty()) return;
  const QZSmilesParseOptions options{false, false, true, false};
  std::vector<QZGraphMol> mols(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) QZReadSmiles(*mols[i], lines[i], &options);
  std::string text;
  for (auto _ : state) {
    for (const QZGraphMol& mol : mols) {
      QZWriteSLN(text, *mol, flags);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

const int kRegistered = [] {
  std::vector<std::pair<std::string, std::string>> files = {{"NCI", kNci}, {"WEHI", kWehi}};
  if (const char* own = std::getenv("QZ_SMILES_BENCH_FILE"); own != nullptr && *own != '\0')
    files.emplace_back("File", own);
  for (const auto& [name, path] : files) {
    benchmark::RegisterBenchmark(("BM_ParseSmiles/" + name).c_str(), BM_ParseSmiles, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ParseSmilesReused/" + name).c_str(), BM_ParseSmilesReused, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ReadSmiles/" + name).c_str(), BM_ReadSmiles, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_WriteSln/" + name).c_str(), BM_WriteSln, path, QZSLNFlag::Name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_WriteSlnCanonical/" + name).c_str(), BM_WriteSln, path,
                                 QZSLNFlag::Name | QZSLNFlag::Canonical)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
