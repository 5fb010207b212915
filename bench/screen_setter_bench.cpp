// Screen preparation and setters over the molecules of first_5K.smi (rdkit-data), read
// before timing.
//
// BM_ScreenPrepare: QZScreenSuppressHydrogens and QZScreenPerceiveMolecule on the
// molecules with every hydrogen explicit (made explicit before timing; each round works on
// fresh copies made outside the timing); BM_ScreenPrepareWithCopy times the copies too.
// scripts/bench_screen_setters_rdkit.py times RDKit's RemoveHs, SanitizeMol and
// AssignStereochemistry on the same molecules (scripts/bench_screen_setters.sh runs both).
//
// BM_ScreenSetter/<feature>: one setter's molecule count over the prepared molecules;
// molecules per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_molecules.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/screen/element_count_setters.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/screen_prepare.h"
#include "chem/screen/screen_setter.h"

namespace {

using namespace QZChem;
using Molecules = std::vector<std::unique_ptr<QZGraphMolecule>>;

// first_5K with explicit hydrogens.
const Molecules& WithHydrogens() {
  // Loaded once and kept, because the library may call a benchmark function several times while it
  // settles the number of rounds. The explicit hydrogens must survive each round, so the
  // benchmarks prepare copies.
  static const Molecules mols = [] {
    Molecules read = QZBench::ReadMolecules(QZBench::kNci);
    for (auto& mol : read) QZMakeHydrogensExplicit(*mol, false, false);
    return read;
  }();
  return mols;
}

const Molecules& Prepared() {
  static const Molecules mols = [] {
    Molecules read = QZBench::ReadMolecules(QZBench::kNci);
    for (auto& mol : read) {
      QZScreenSuppressHydrogens(*mol);
      QZScreenPerceiveMolecule(*mol);
    }
    return read;
  }();
  return mols;
}

// Copies each molecule itself, not its pointer, so preparing the result leaves the source as it
// was.
Molecules Copies(const Molecules& mols) {
  Molecules copies;
  copies.reserve(mols.size());
  for (const auto& mol : mols) copies.push_back(std::make_unique<QZGraphMolecule>(*mol));
  return copies;
}

// Changes the molecules in place, suppressing hydrogens before perception as Prepared() does. A
// second pass would time molecules already prepared, so callers pass fresh copies.
void Prepare(Molecules& mols) {
  for (auto& mol : mols) {
    QZScreenSuppressHydrogens(*mol);
    benchmark::DoNotOptimize(QZScreenPerceiveMolecule(*mol));
  }
}

void BM_ScreenPrepare(benchmark::State& state) {
  const Molecules& source = WithHydrogens();
  for (auto _ : state) {
    state.PauseTiming();
    Molecules mols = Copies(source);
    state.ResumeTiming();
    Prepare(mols);
    state.PauseTiming();
    // Freed while the timer is stopped; left to the end of the loop body, the destructors would
    // run after ResumeTiming and be counted.
    mols.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_ScreenPrepare)->Name("BM_ScreenPrepare/NCI")->Unit(benchmark::kMillisecond);

// With no pauses, a round's time holds the copying, the preparation and the freeing of the copies
// when mols leaves scope.
void BM_ScreenPrepareWithCopy(benchmark::State& state) {
  const Molecules& source = WithHydrogens();
  for (auto _ : state) {
    Molecules mols = Copies(source);
    Prepare(mols);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_ScreenPrepareWithCopy)->Name("BM_ScreenPrepareWithCopy/NCI")->Unit(benchmark::kMillisecond);

using Count = std::function<std::uint32_t(const QZMolBase&)>;

// Setter is named by the caller and the arguments are deduced:
// SetterCount<QZScreenChargeSetter>(1, 7) builds the setter from 1, 7 and an empty list of feature
// bits. The shared pointer keeps it alive inside the returned function, which can then be copied
// without copying the setter.
template <class Setter, class... Args>
Count SetterCount(Args... args) {
  auto setter = std::make_shared<Setter>(args..., std::vector<QZScreenFeatureBit>{});
  return [setter](const QZMolBase& mol) { return setter->CountInMolecule(mol); };
}

// Every setter and molecule count of the bond, charge, element and element-count
// features, with typical arguments.
std::vector<std::pair<std::string, Count>> Features() {
  // Setters are built here, outside the timed loops. The three entries written as lambdas call a
  // free counting function instead. Each name ends up in a benchmark name, so names should differ.
  return {
      {"triple bonds", SetterCount<QZScreenTripleBondSetter>()},
      {"aliphatic bonds 2 6 8", SetterCount<QZScreenAliphaticBondSetter>(2, 6, 8)},
      {"chain bonds 1 6 7", SetterCount<QZScreenChainBondSetter>(1, 6, 7)},
      {"bond order element 7 2 1", SetterCount<QZScreenBondOrderElementSetter>(7, 2, 1)},
      {"bond order element set N O 2 1",
       SetterCount<QZScreenBondOrderElementSetSetter>(QZMakeNOElementSet(), 2, 1)},
      {"H bond order element 8 1 1",
       [](const QZMolBase& m) { return QZScreenCountElementHBondOrderAtoms(m, 8, 1, 1); }},
      {"any charge", SetterCount<QZScreenAnyChargeSetter>()},
      {"charge 1 7", SetterCount<QZScreenChargeSetter>(1, 7)},
      {"element 7", SetterCount<QZScreenElementSetter>(7)},
      {"aromatic element 7", SetterCount<QZScreenAromaticElementSetter>(7)},
      {"aliphatic element 7", SetterCount<QZScreenAliphaticElementSetter>(7)},
      {"ring element 7", SetterCount<QZScreenRingElementSetter>(7)},
      {"halide", SetterCount<QZScreenHalideSetter>()},
      {"element set not H C", SetterCount<QZScreenElementSetSetter>(QZMakeNonHCElementSet())},
      {"connections 8 2", SetterCount<QZScreenConnectionElementSetter>(8, 2)},
      {"degree 6 3", SetterCount<QZScreenDegreeElementSetter>(6, 3)},
      {"H count 8 1", SetterCount<QZScreenHCountElementSetter>(8, 1)},
      {"min heavy valence 6 4", SetterCount<QZScreenMinHvyValenceElementSetter>(6, 4)},
      {"min heavy valence set N O 2",
       SetterCount<QZScreenMinHvyValenceElementSetSetter>(QZMakeNOElementSet(), 2)},
      {"min H count 6 3", [](const QZMolBase& m) { return QZScreenCountElementMinHCount(m, 6, 3); }},
      {"ring min H count 6 1", [](const QZMolBase& m) { return QZScreenCountRingElementMinHCount(m, 6, 1); }},
  };
}

// Each count goes through std::function, so the cost of that call is part of the figure for every
// feature.
void BM_ScreenSetter(benchmark::State& state, const Count& count) {
  const Molecules& mols = Prepared();
  for (auto _ : state)
    for (const auto& mol : mols) benchmark::DoNotOptimize(count(*mol));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
}

// Runs during static initialization, so the benchmarks are registered before main starts them. No
// molecules are read yet, since Prepared() is first called inside a benchmark.
const bool kRegistered = [] {
  for (auto& [name, count] : Features()) {
    std::string label = "BM_ScreenSetter/" + name;
    // Turns "charge 1 7" into BM_ScreenSetter/charge_1_7, a name without spaces.
    for (char& c : label)
      if (c == ' ') c = '_';
    // The registered benchmark keeps its own copy of count, which it needs because the vector from
    // Features() is gone once this loop ends.
    benchmark::RegisterBenchmark(label.c_str(), BM_ScreenSetter, count)->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
