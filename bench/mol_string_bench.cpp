// Molecules to and from SMILES strings through the per-thread streams, against the same
// work done by direct calls (parse with the reader's perception, the flavor's
// perception, the SMILES writer) on the same lines; and the string path on one and on
// two threads (items per second in real time).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_string.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

constexpr std::uint32_t kInFlavor = 0x4000;  // the SMILES default input flavor
constexpr std::uint32_t kOutFlavor = 0x7D;   // canonical isomeric SMILES

// The lines of the file as a SMILES file holds them: SMILES, a blank, the title.
std::vector<std::string> Lines(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void BM_DirectCalls(benchmark::State& state) {
  const std::vector<std::string> lines = Lines(QZBench::kNci);
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  std::string text;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      QZGraphMol mol;
      if (!QZReadSmiles(*mol, line)) continue;
      QZApplyAromaticityFlavor(*mol, kInFlavor, AromaticityModel::Korvane, true, 0, false);
      QZApplyAromaticityFlavor(*mol, kOutFlavor, AromaticityModel::Korvane, true, 0, false);
      QZWriteSmiles(text, *mol, kOutFlavor);
      const char* title = mol->GetTitle();
      if (*title != '\0') (text += ' ') += title;
      text += '\n';
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_Strings(benchmark::State& state) {
  const std::vector<std::string> lines = Lines(QZBench::kNci);
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  std::string text;
  QZMol mol;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      if (!QZReadMoleculeFromString(*mol, QZFormat::SMI, kInFlavor, false, line)) continue;
      QZWriteMoleculeToString(text, QZFormat::SMI, kOutFlavor, false, *mol);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strings)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(2)->UseRealTime();

}  // namespace
