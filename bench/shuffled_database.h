#pragma once
// Every record of a molecule database read by index in a shuffled order, the order dealt
// out to state.range(0) threads in turn: the work of the database benchmarks, which their
// RDKit scripts repeat with SDMolSupplier[i] in the same order.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "chem/io/mol_database.h"
#include "chem/model/graph_mol.h"

namespace QZBench {

// Record i is read at step (i * kShuffleStride) mod n, with the stride prime to n
// (7300 = 2^2 * 5^2 * 73 for egfr.sdf repeated 20 times).
inline constexpr std::uint64_t kShuffleStride = 7919;

inline void ReadShuffled(benchmark::State& state, const QZChem::QZMolDatabase& db) {
  const std::uint64_t n = db.NumRecords();
  const auto threads = static_cast<unsigned>(state.range(0));
  std::vector<std::size_t> read(threads);
  for (auto _ : state) {
    const auto work = [&](unsigned t) {
      QZChem::QZGraphMolecule mol;
      for (std::uint64_t step = t; step < n; step += threads) {
        mol.Clear();
        read[t] += db.GetMolecule(mol, static_cast<std::uint32_t>(step * kShuffleStride % n));
      }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& thread : pool) thread.join();
  }
  std::size_t total = 0;
  for (std::size_t count : read) total += count;
  if (total != state.iterations() * n) state.SkipWithError("a record did not read");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

}  // namespace QZBench
