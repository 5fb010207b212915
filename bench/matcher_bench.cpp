// The substructure matcher on real molecules: the NCI sample of rdkit-data read from
// SMILES (aromaticity perceived, as the readers leave it) against the desalter's bundled
// salt and solvent patterns.
//
// Counters: attempts/s is matcher calls per second (one pattern on one molecule);
// allocs/attempt counts heap allocations per call (global operator new; not counted in
// sanitizer builds). SingleMatch allocates nothing once the thread's search buffers have
// grown; Match allocates only for the matches it returns. bytes/pattern is the heap a
// compiled bundled pattern keeps.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/aromaticity.h"
#include "chem/search/sub_search.h"
#include "chem/smiles/parse_smiles.h"
#include "desalt/bundled_patterns.h"
#include "desalt/desalter.h"
#include "system/error_handler.h"

#include "heap_counter.h"

namespace {

using QZBench::g_allocations;
using QZBench::g_liveBytes;

using namespace QZChem;
using MatchIter = std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>>;

constexpr const char* kNci = "/usr/share/RDKit/Data/NCI/first_5K.smi";
constexpr std::size_t kMolecules = 1000;

const std::vector<std::unique_ptr<QZGraphMolecule>>& Molecules() {
  static const std::vector<std::unique_ptr<QZGraphMolecule>> mols = [] {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    std::vector<std::unique_ptr<QZGraphMolecule>> out;
    std::ifstream in(kNci);
    std::string line;
    while (out.size() < kMolecules && std::getline(in, line)) {
      auto mol = std::make_unique<QZGraphMolecule>();
      const QZSmilesParseOptions quiet{false, false, true, false};
      if (!QZParseSmiles(*mol, line, &quiet)) continue;
      QZAssignAromaticFlags(*mol);
      out.push_back(std::move(mol));
    }
    return out;
  }();
  return mols;
}

// The bundled patterns, each line's SMARTS compiled as the desalter compiles it.
std::vector<std::unique_ptr<QZSubSearch>> BundledPatterns() {
  std::vector<std::unique_ptr<QZSubSearch>> out;
  for (const std::string_view text : {QZDESALT::SaltPatternText, QZDESALT::SolventPatternText}) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string smarts;
      if (!(fields >> smarts) || smarts[0] == '#') continue;
      auto matcher = std::make_unique<QZSubSearch>();
      if (matcher->InitSmarts(smarts.c_str())) out.push_back(std::move(matcher));
    }
  }
  return out;
}

void Report(benchmark::State& state, long long attempts, long long allocations) {
  state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
  state.counters["allocs/attempt"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(attempts > 0 ? attempts : 1));
}

// What the desalter does with every component: each pattern's unique matches, walked.
void BM_BundledPatternsUniqueMatches(benchmark::State& state) {
  const auto& mols = Molecules();
  const auto patterns = BundledPatterns();
  long long attempts = 0;
  long long matches = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load(std::memory_order_relaxed);
    for (const auto& mol : mols) {
      for (const auto& pattern : patterns) {
        const MatchIter it(pattern->Match(*mol, true));
        for (; it->IsValid(); it->Next()) ++matches;
        ++attempts;
      }
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  benchmark::DoNotOptimize(matches);
  Report(state, attempts, allocations);
  state.counters["patterns"] = static_cast<double>(patterns.size());
  state.counters["matches/attempt"] = static_cast<double>(matches) / static_cast<double>(attempts > 0 ? attempts : 1);
}
BENCHMARK(BM_BundledPatternsUniqueMatches)->Unit(benchmark::kMillisecond);

void BM_BundledPatternsSingleMatch(benchmark::State& state) {
  const auto& mols = Molecules();
  const auto patterns = BundledPatterns();
  long long attempts = 0;
  long long hits = 0;
  long long allocations = 0;
  for (const auto& mol : mols)  // grows the buffers
    for (const auto& pattern : patterns) hits += pattern->SingleMatch(*mol);
  for (auto _ : state) {
    const long long before = g_allocations.load(std::memory_order_relaxed);
    for (const auto& mol : mols) {
      for (const auto& pattern : patterns) {
        hits += pattern->SingleMatch(*mol);
        ++attempts;
      }
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  benchmark::DoNotOptimize(hits);
  Report(state, attempts, allocations);
}
BENCHMARK(BM_BundledPatternsSingleMatch)->Unit(benchmark::kMillisecond);

// Every mapping of an aromatic six-ring (12 per benzene ring).
void BM_AllBenzeneMappings(benchmark::State& state) {
  const auto& mols = Molecules();
  const QZSubSearch ring("c1ccccc1");
  long long attempts = 0;
  long long matches = 0;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      const MatchIter it(ring.Match(*mol, false));
      for (; it->IsValid(); it->Next()) ++matches;
      ++attempts;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
  state.counters["matches/s"] = benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllBenzeneMappings)->Unit(benchmark::kMillisecond);

// Recursive SMARTS: every candidate atom runs a rooted search of the sub-pattern.
void BM_RecursiveSmarts(benchmark::State& state) {
  const auto& mols = Molecules();
  const QZSubSearch amide("[$(C=O);!R]N");
  long long attempts = 0;
  long long hits = 0;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      hits += amide.SingleMatch(*mol);
      ++attempts;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecursiveSmarts)->Unit(benchmark::kMillisecond);

// The heap that the desalter's 148 bundled patterns keep once compiled, per pattern.
void BM_BundledPatternBytes(benchmark::State& state) {
  long long bytes = 0;
  std::uint64_t patterns = 0;
  for (auto _ : state) {
    const long long before = g_liveBytes.load(std::memory_order_relaxed);
    const QZDESALT::Desalter desalter = QZDESALT::Desalter::WithBundledPatterns(true);
    bytes = g_liveBytes.load(std::memory_order_relaxed) - before;
    patterns = desalter.PatternCount();
  }
  state.counters["patterns"] = static_cast<double>(patterns);
  state.counters["bytes/pattern"] = static_cast<double>(bytes) / static_cast<double>(patterns > 0 ? patterns : 1);
}
BENCHMARK(BM_BundledPatternBytes)->Unit(benchmark::kMillisecond);

}  // namespace
