// Costs of the calls every subsystem makes: a warning hidden by the threshold,
// a pooled allocation under each pool mode, and integer parsing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/error_handler.h"
#include "system/mem_pool.h"
#include "system/string_convert.h"

namespace {

using namespace QZSystem;

void BM_HiddenWarning(benchmark::State& state) {
  const std::uint32_t saved = QZGlobalErrorHandler.GetLevel();
  QZGlobalErrorHandler.SetLevel(5);
  int i = 0;
  for (auto _ : state) QZGlobalErrorHandler.Warning("atom %d has an unusual valence %s", ++i, "here");
  QZGlobalErrorHandler.SetLevel(saved);
}
BENCHMARK(BM_HiddenWarning)->ThreadRange(1, 4);

// One allocation and its release from the 24-byte cache of a mode. The unlocked
// shared modes (4, 8) allow one thread only.
void BM_PoolAllocFree(benchmark::State& state) {
  const auto mode = static_cast<std::uint32_t>(state.range(0));
  QZVirtualCache* cache = QZGetPoolCache<24>(mode);
  for (auto _ : state) {
    void* p = cache->Allocate();
    benchmark::DoNotOptimize(p);
    cache->Release(p);
  }
}
BENCHMARK(BM_PoolAllocFree)->ArgName("mode")->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_PoolAllocFree)->ArgName("mode")->Arg(5)->Arg(6)->Arg(9)->Arg(10)->Arg(36)->Arg(40)->ThreadRange(1, 4);

// A burst of live objects, as a loop over a molecule's atoms creates them.
void BM_PoolBurst(benchmark::State& state) {
  const auto mode = static_cast<std::uint32_t>(state.range(0));
  QZVirtualCache* cache = QZGetPoolCache<32>(mode);
  std::vector<void*> live(256);
  for (auto _ : state) {
    for (void*& p : live) p = cache->Allocate();
    for (void* p : live) cache->Release(p);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(live.size()));
}
BENCHMARK(BM_PoolBurst)->ArgName("mode")->Arg(8)->Arg(10)->Arg(16);

struct PooledIterator : QZPoolAllocated<PooledIterator> {
  virtual ~PooledIterator() = default;
  void* position = nullptr;
  void* end = nullptr;
};

struct HeapIterator {
  virtual ~HeapIterator() = default;
  void* position = nullptr;
  void* end = nullptr;
};

template <class Iterator>
void BM_NewDelete(benchmark::State& state) {
  for (auto _ : state) {
    auto* it = new Iterator;
    benchmark::DoNotOptimize(it);
    delete it;
  }
}
BENCHMARK(BM_NewDelete<PooledIterator>)->ThreadRange(1, 4);
BENCHMARK(BM_NewDelete<HeapIterator>)->ThreadRange(1, 4);

void BM_StringToInt(benchmark::State& state) {
  const std::vector<std::string> texts = {"0", "  42", "-2147483648", "123456", "  17\t", "999x"};
  for (auto _ : state) {
    for (const std::string& text : texts) {
      int value;
      benchmark::DoNotOptimize(QZStringToInt(text, value, 10));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_StringToInt);

}  // namespace
