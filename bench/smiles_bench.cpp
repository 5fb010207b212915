// Reading and writing real SMILES files: molecules per second ("items_per_second") for
// the NCI sample of rdkit-data (Kekulé SMILES) and the WEHI set (aromatic SMILES). The
// same files are read with RDKit by scripts/bench_smiles_rdkit.py and written by
// scripts/bench_smiles_write_rdkit.py; scripts/bench_smiles.sh runs them all. The
// molecules read are also written as SLN, in input and canonical order.
//
// Writing canonical SMILES is also timed on large symmetric molecules with stereo
// (cyclic peptides of L-alanine, cyclodextrins), where many equivalent traversals have
// to be told apart by their stereo marks.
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
#include "chem/smiles/write_smiles.h"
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

// Cyclo(L-Ala)n: n alike stereocentres around one ring.
std::string CycloAlanine(int n) {
  std::string text = "N1[C@@H](C)C(=O)";
  for (int i = 2; i < n; ++i) text += "N[C@@H](C)C(=O)";
  return text + "N[C@@H](C)C1=O";
}

// n alpha-1,4 linked glucose units closed into a ring, every unit written alike.
std::string Cyclodextrin(int n) {
  std::string text = "[C@@H]12[C@H](O)[C@@H](O)[C@@H](O[C@@H]1CO)O";
  for (int i = 2; i < n; ++i) text += "[C@@H]1[C@H](O)[C@@H](O)[C@@H](O[C@@H]1CO)O";
  return text + "[C@@H]1[C@H](O)[C@@H](O)[C@@H](O[C@@H]1CO)O2";
}

// Canonical isomeric SMILES of molecules read beforehand; a line the reader refuses
// is left out, and "molecules" counts the rest.
void BM_WriteCanonicalSmiles(benchmark::State& state, const std::vector<std::string>& lines) {
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  const QZSmilesParseOptions options{false, false, true, false};
  std::vector<std::unique_ptr<QZGraphMol>> mols;
  for (const std::string& line : lines) {
    auto mol = std::make_unique<QZGraphMol>();
    if (QZReadSmiles(**mol, line, &options)) mols.push_back(std::move(mol));
  }
  if (mols.empty()) {
    state.SkipWithError("no molecules read");
    return;
  }
  std::string text;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      QZWriteCanonicalSmiles(text, **mol);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
  state.counters["molecules"] = static_cast<double>(mols.size());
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
    benchmark::RegisterBenchmark(("BM_WriteCanonicalSmiles/" + name).c_str(),
                                 [file = path](benchmark::State& state) { BM_WriteCanonicalSmiles(state, ReadSmiles(file)); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const int n : {6, 24, 96}) {
    const std::string size = std::to_string(n);
    benchmark::RegisterBenchmark(("BM_WriteCanonicalSmiles/CycloAla" + size).c_str(), BM_WriteCanonicalSmiles,
                                 std::vector<std::string>{CycloAlanine(n)})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_WriteCanonicalSmiles/Cyclodextrin" + size).c_str(),
                                 BM_WriteCanonicalSmiles, std::vector<std::string>{Cyclodextrin(n)})
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

}  // namespace
