// Topology screen features over the molecules of first_5K.smi, read and prepared for
// screening before timing: the element paths and branch lists of the MDL creator's
// nitrogen groups, the element rings of its five- and six-membered ring groups (with the
// ring atom sets), and the fragment and neighbourhood counts; feature-molecule pairs per
// second. scripts/bench_screen_topology_rdkit.py times RDKit's HasSubstructMatch of the
// equivalent SMARTS on the same molecules and, given this binary, prints both rates.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/predicates.h"
#include "chem/screen/branch_patterns.h"
#include "chem/screen/element_paths.h"
#include "chem/screen/fragments.h"
#include "chem/screen/neighbourhoods.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_prepare.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"
#include "system/predicate.h"

namespace {

using namespace QZChem;
using Ints = std::vector<std::int32_t>;

// The lists of scripts/bench_screen_topology_rdkit.py, in its order.
const std::vector<Ints> kPaths = {
    {7, 1, 6, 1, 6}, {7, 1, 6, 2, 6}, {7, 1, 6, 1, 7}, {7, 1, 6, 2, 7}, {6, 1, 7, 1, 7}, {6, 1, 7, 2, 7},
    {7, 1, 6, 1, 8}, {7, 1, 6, 2, 8}, {7, 2, 6, 2, 8}, {8, 2, 7, 1, 8}, {8, 1, 7, 1, 6}, {8, 2, 7, 1, 6},
};
struct Branch {
  int centre;
  Ints branches;
  bool ringOnly;
};
const std::vector<Branch> kBranches = {
    {6, {1, 6, 1, 6, 1, 7}, false}, {6, {2, 6, 1, 6, 1, 7}, false}, {6, {0, 6, 0, 6, 2, 7}, false},
    {7, {1, 6, 1, 6, 1, 6}, false}, {6, {0, 6, 0, 6, 0, 7}, true},  {6, {0, 6, 0, 7, 0, 7}, true},
    {7, {0, 6, 0, 6, 0, 6}, true},  {6, {1, 7, 2, 8, 1, 8}, false}, {6, {1, 6, 2, 8, 1, 7}, false},
    {7, {1, 6, 2, 8, 1, 8}, false}, {6, {1, 7, 1, 7, 2, 8}, false},
};
// Element sequences, all bonds any.
const std::vector<Ints> kRings5 = {{6, 6, 6, 6, 6}, {7, 6, 6, 6, 6}, {7, 7, 6, 6, 6}, {7, 6, 7, 6, 6},
                                   {8, 6, 6, 6, 6}, {8, 6, 8, 6, 6}, {16, 6, 6, 6, 6}, {16, 6, 7, 6, 6}};
const std::vector<Ints> kRings6 = {{6, 6, 6, 6, 6, 6}, {7, 6, 6, 6, 6, 6}, {7, 7, 6, 6, 6, 6},
                                   {7, 6, 7, 6, 6, 6}, {7, 6, 6, 7, 6, 6}};

Ints RingPattern(const Ints& elements) {
  Ints pattern;
  for (const std::int32_t e : elements) {
    pattern.push_back(e);
    pattern.push_back(0);
  }
  return pattern;
}

const std::vector<std::unique_ptr<QZGraphMolecule>>& Molecules() {
  static const std::vector<std::unique_ptr<QZGraphMolecule>> mols = [] {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    std::vector<std::unique_ptr<QZGraphMolecule>> out;
    std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
    for (std::string line; std::getline(in, line);) {
      auto mol = std::make_unique<QZGraphMolecule>();
      if (!QZReadSmiles(*mol, line.substr(0, line.find_first_of(" \t")))) continue;
      QZScreenSuppressHydrogens(*mol);
      QZScreenPerceiveMolecule(*mol);
      out.push_back(std::move(mol));
    }
    return out;
  }();
  return mols;
}

// Runs test(molecule) over every molecule per iteration; counts features x molecules.
template <class Test>
void Run(benchmark::State& state, std::size_t features, const Test& test) {
  const auto& mols = Molecules();
  if (mols.empty()) {
    state.SkipWithError("no input (rdkit-data missing?)");
    return;
  }
  std::uint64_t total = 0;
  for (auto _ : state)
    for (const auto& mol : mols) total += test(*mol);
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * features * mols.size()));
  state.counters["molecules"] = static_cast<double>(mols.size());
}

void BM_ElementPaths(benchmark::State& state) {
  Run(state, kPaths.size(), [](const QZMolBase& mol) {
    std::uint64_t n = 0;
    for (const Ints& path : kPaths) n += QZScreenHasElementPath(mol, path) ? 1 : 0;
    return n;
  });
}
BENCHMARK(BM_ElementPaths)->Unit(benchmark::kMillisecond);

void BM_BranchPatterns(benchmark::State& state) {
  Run(state, kBranches.size(), [](const QZMolBase& mol) {
    std::uint64_t n = 0;
    for (const Branch& b : kBranches) n += QZScreenHasBranchPattern(mol, b.centre, b.branches, b.ringOnly) ? 1 : 0;
    return n;
  });
}
BENCHMARK(BM_BranchPatterns)->Unit(benchmark::kMillisecond);

// The ring atom set of each size, then every element ring of that size.
void BM_ElementRings(benchmark::State& state) {
  std::vector<Ints> rings5, rings6;
  for (const Ints& r : kRings5) rings5.push_back(RingPattern(r));
  for (const Ints& r : kRings6) rings6.push_back(RingPattern(r));
  Run(state, rings5.size() + rings6.size(), [&](const QZMolBase& mol) {
    std::uint64_t n = 0;
    for (const auto& [size, rings] : {std::pair{5u, &rings5}, std::pair{6u, &rings6}}) {
      QZSystem::QZBitVector set;
      if (!QZScreenHasRingOfSize(mol, size, set)) continue;
      for (const Ints& ring : *rings) n += QZScreenHasElementRing(mol, ring, set) ? 1 : 0;
    }
    return n;
  });
}
BENCHMARK(BM_ElementRings)->Unit(benchmark::kMillisecond);

void BM_Fragments(benchmark::State& state) {
  Run(state, 5, [](const QZMolBase& mol) {
    return std::uint64_t{QZScreenLargestCarbonFragment(mol)} + QZScreenLargestSaturatedCarbonFragment(mol) +
           QZScreenLargestCarbonRingFragment(mol) + QZScreenLargestSaturatedFragment(mol) +
           QZScreenLargestRingSystem(mol);
  });
}
BENCHMARK(BM_Fragments)->Unit(benchmark::kMillisecond);

// The MDL creator's neighbourhood counts: six non-carbon counts, ring neighbours of four
// elements at radius 1, and the histogram of radius 2.
void BM_Neighbourhoods(benchmark::State& state) {
  Run(state, 11, [](const QZMolBase& mol) {
    std::uint64_t n = 0;
    for (const unsigned r : {1u, 2u})
      for (const unsigned k : {2u, 3u, 4u}) n += QZScreenCountAtomsWithNonCarbonNeighbours(mol, k, r);
    for (const int z : {6, 7, 8, 16}) n += QZScreenCountElementNearRingAtoms(mol, z, 1, 1);
    std::map<unsigned, int> histogram;
    n += QZScreenNeighbourhoodSizeHistogram(histogram, mol, 2, QZSystem::QZIsTrue<QZAtomBase>());
    return n;
  });
}
BENCHMARK(BM_Neighbourhoods)->Unit(benchmark::kMillisecond);

}  // namespace
