// Generic-data access on an object with a few items, as atoms and bonds carry them:
// the by-id paths allocate nothing; by-name adds one tag lookup.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "system/base.h"
#include "system/container.h"
#include "system/iterator.h"

namespace {

using QZSystem::QZContainer;

// Times reading, missing, replacing, iterating and copying generic data on a container holding a
// string, a float and an int under three tags. Each benchmark builds its own object here before
// its loop, so the setup is not timed. Results go through DoNotOptimize so that the compiler
// cannot drop the work.
QZContainer MakeAtomLike() {
  QZContainer object;
  object.SetData<std::string>(QZSystem::QZTagAtomName, " CA ");
  object.SetData<float>(QZSystem::QZTagPartialCharge, -0.25f);
  object.SetData<int>(QZSystem::QZTagAtomStereo, 2);
  return object;
}

void BM_GetDataById(benchmark::State& state) {
  const QZContainer object = MakeAtomLike();
  for (auto _ : state) benchmark::DoNotOptimize(object.GetData<int>(QZSystem::QZTagAtomStereo));
}
BENCHMARK(BM_GetDataById);

void BM_HasDataMissing(benchmark::State& state) {
  const QZContainer object = MakeAtomLike();
  // MakeAtomLike never sets this tag, so each call times a failed lookup.
  for (auto _ : state) benchmark::DoNotOptimize(object.HasData(QZSystem::QZTagDeleted));
}
BENCHMARK(BM_HasDataMissing);

void BM_GetDataByName(benchmark::State& state) {
  QZContainer object = MakeAtomLike();
  // A fourth item, stored before the loop so that the timed reads find it.
  object.SetData<int>("MDLAtomParity", 1);
  for (auto _ : state) benchmark::DoNotOptimize(object.GetData<int>("MDLAtomParity"));
}
BENCHMARK(BM_GetDataByName);

void BM_SetDataReplace(benchmark::State& state) {
  QZContainer object = MakeAtomLike();
  int value = 0;
  // The tag already holds 2, so the first pass replaces it with 1, the next with 2.
  for (auto _ : state) benchmark::DoNotOptimize(object.SetData<int>(QZSystem::QZTagAtomStereo, ++value));
}
BENCHMARK(BM_SetDataReplace);

void BM_IterateByTag(benchmark::State& state) {
  const QZContainer object = MakeAtomLike();
  for (auto _ : state) {
    // The caller owns the iterator; making and freeing it is part of the time.
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(
        object.GetDataIterByTag(QZSystem::QZTagPartialCharge));
    for (; it->IsValid(); it->Next()) benchmark::DoNotOptimize(it->Target());
  }
}
BENCHMARK(BM_IterateByTag);

void BM_CopyObject(benchmark::State& state) {
  const QZContainer object = MakeAtomLike();
  for (auto _ : state) {
    QZContainer copy(object);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyObject);

}  // namespace
