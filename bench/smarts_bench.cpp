// SMARTS: parsing the bundled desalter patterns, compiling them into matchers, and the
// cost of long and deeply nested patterns (which must grow about linearly).

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
#include "desalt/bundled_patterns.h"

namespace {

using namespace QZChem;

std::vector<std::string> BundledSmarts() {
  std::vector<std::string> smarts;
  for (std::string_view text : {QZDESALT::SaltPatternText, QZDESALT::SolventPatternText}) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string first;
      if ((words >> first) && first[0] != '#') smarts.push_back(first);
    }
  }
  return smarts;
}

constexpr int kFlags = QZSmartsFlags::RingConstraints | QZSmartsFlags::Strengthen;

void BM_ParseBundledPatterns(benchmark::State& state) {
  const std::vector<std::string> patterns = BundledSmarts();
  for (auto _ : state) {
    for (const std::string& smarts : patterns) {
      std::unique_ptr<QZQMolBase> query;
      QZQMolBase::New(query);
      benchmark::DoNotOptimize(QZParseSmarts(*query, smarts.c_str(), kFlags));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(patterns.size()));
}
BENCHMARK(BM_ParseBundledPatterns);

void BM_InitSmartsBundledPatterns(benchmark::State& state) {
  const std::vector<std::string> patterns = BundledSmarts();
  for (auto _ : state) {
    for (const std::string& smarts : patterns) {
      QZSubSearch matcher;
      benchmark::DoNotOptimize(matcher.InitSmarts(smarts.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(patterns.size()));
}
BENCHMARK(BM_InitSmartsBundledPatterns);

void ParseText(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::unique_ptr<QZQMolBase> query;
    QZQMolBase::New(query);
    benchmark::DoNotOptimize(QZParseSmarts(*query, text.c_str(), kFlags));
  }
  state.SetComplexityN(state.range(0));
}

// One bracket atom with n terms joined by "&": an expression tree n levels deep.
void BM_ParseDeepExpression(benchmark::State& state) {
  std::string text = "[#6";
  for (long i = 1; i < state.range(0); ++i) text += "&!#7";
  ParseText(state, text + "]");
}
BENCHMARK(BM_ParseDeepExpression)->RangeMultiplier(2)->Range(64, 512)->Complexity();

// A chain of n atoms.
void BM_ParseChain(benchmark::State& state) { ParseText(state, std::string(static_cast<std::size_t>(state.range(0)), 'C')); }
BENCHMARK(BM_ParseChain)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

// Compiling a chain of n atoms into a matcher.
void BM_InitSmartsChain(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'C');
  for (auto _ : state) {
    QZSubSearch matcher;
    benchmark::DoNotOptimize(matcher.InitSmarts(text.c_str()));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InitSmartsChain)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void InitText(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    QZSubSearch matcher;
    benchmark::DoNotOptimize(matcher.InitSmarts(text.c_str()));
  }
}

// Long patterns, compiled whole: a plain chain of n atoms, and n atoms as six-rings with
// a branch, joined in a chain (ring closures, branches and ring tests on every level).
void BM_InitSmartsLongChain(benchmark::State& state) {
  InitText(state, std::string(static_cast<std::size_t>(state.range(0)), 'C'));
}
BENCHMARK(BM_InitSmartsLongChain)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_InitSmartsLongRingChain(benchmark::State& state) {
  std::string text;
  for (long atoms = 0; atoms < state.range(0); atoms += 7) text += "C1CC(N)CCC1";
  InitText(state, text);
}
BENCHMARK(BM_InitSmartsLongRingChain)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Many one-atom components: every component starts a new root.
void BM_InitSmartsManyComponents(benchmark::State& state) {
  std::string text = "C";
  for (long atoms = 1; atoms < state.range(0); ++atoms) text += ".C";
  InitText(state, text);
}
BENCHMARK(BM_InitSmartsManyComponents)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
