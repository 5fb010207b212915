// Tag-name lookups: the registry's lock-free hash table against a model of the scheme
// in which every thread keeps a private sorted copy of the whole name index and a miss
// refreshes that copy under the lock.
//
// Hits are what by-name generic-data access does all the time; misses happen when a
// name is registered and, in the copy scheme, on every thread's first sight of a name.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "system/tag_registry.h"

namespace {

using QZSystem::QZTagRegistry;

// The per-thread sorted-copy scheme.
class CopyIndexRegistry {
 public:
  CopyIndexRegistry() : serial_(++serials_) { names_.emplace_back(); }

  unsigned GetId(const char* name) {
    const std::string_view text(name);
    Local& local = ThreadLocal();
    if (local.owner != serial_) local = Local{serial_, {}};
    if (auto at = LowerBound(local.index, text); at != local.index.end() && names_[*at] == text) return *at;
    std::lock_guard guard(lock_);
    auto at = LowerBound(index_, text);
    unsigned id;
    if (at != index_.end() && names_[*at] == text) {
      id = *at;
    } else {
      id = static_cast<unsigned>(names_.size());
      names_.emplace_back(text);
      index_.insert(at, id);
    }
    local.index = index_;
    return id;
  }

 private:
  struct Local {
    std::uint64_t owner = 0;
    std::vector<std::uint32_t> index;
  };
  static Local& ThreadLocal() {
    thread_local Local local;
    return local;
  }
  std::vector<std::uint32_t>::iterator LowerBound(std::vector<std::uint32_t>& index, std::string_view text) const {
    return std::lower_bound(index.begin(), index.end(), text,
                            [this](std::uint32_t id, std::string_view key) { return names_[id] < key; });
  }

  static inline std::atomic<std::uint64_t> serials_{0};
  const std::uint64_t serial_;
  std::deque<std::string> names_;
  std::vector<std::uint32_t> index_{0};
  std::mutex lock_;
};

std::vector<std::string> MakeNames(std::size_t count, std::string_view prefix) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) names.push_back(std::string(prefix) + std::to_string(i));
  return names;
}

template <class Registry>
void BM_HitKnownName(benchmark::State& state) {
  Registry registry;
  const auto names = MakeNames(static_cast<std::size_t>(state.range(0)), "SDTagData.field");
  for (const auto& name : names) registry.GetId(name.c_str());
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(registry.GetId(names[i].c_str()));
    if (++i == names.size()) i = 0;
  }
}
BENCHMARK(BM_HitKnownName<QZTagRegistry>)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_HitKnownName<CopyIndexRegistry>)->Arg(16)->Arg(1024)->Arg(16384);

// Registers 256 new names into a registry that already holds range(0) names.
template <class Registry>
void BM_RegisterNewNames(benchmark::State& state) {
  const auto known = MakeNames(static_cast<std::size_t>(state.range(0)), "known");
  const auto fresh = MakeNames(256, "fresh");
  for (auto _ : state) {
    state.PauseTiming();
    auto registry = std::make_unique<Registry>();
    for (const auto& name : known) registry->GetId(name.c_str());
    state.ResumeTiming();
    for (const auto& name : fresh) benchmark::DoNotOptimize(registry->GetId(name.c_str()));
    state.PauseTiming();
    registry.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_RegisterNewNames<QZTagRegistry>)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterNewNames<CopyIndexRegistry>)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A new thread looks up each of range(0) names that other threads registered.
template <class Registry>
void BM_NewThreadFirstLookups(benchmark::State& state) {
  Registry registry;
  const auto names = MakeNames(static_cast<std::size_t>(state.range(0)), "known");
  for (const auto& name : names) registry.GetId(name.c_str());
  for (auto _ : state) {
    std::thread worker([&] {
      for (const auto& name : names) benchmark::DoNotOptimize(registry.GetId(name.c_str()));
    });
    worker.join();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NewThreadFirstLookups<QZTagRegistry>)->Arg(100)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewThreadFirstLookups<CopyIndexRegistry>)->Arg(100)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
