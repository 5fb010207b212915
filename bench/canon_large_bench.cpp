// Canonical SMILES of large symmetric molecules, one row per size: cyclic peptides of
// L-alanine (n alike stereocentres around one ring), an unbranched alkane chain and a
// prism-shaped cage. Every atom of such a molecule has many equivalents, so the ranking
// refines and breaks ties over the whole molecule; the rows show how the time grows with
// the size. scripts/bench_canon_large.sh runs this beside RDKit's MolToSmiles on the same
// molecules (scripts/bench_canon_large_rdkit.py), in interleaved rounds.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/parse_smiles.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

// Cyclo(L-Ala)n.
std::string CycloAlanine(int n) {
  std::string text = "N1[C@@H](C)C(=O)";
  for (int i = 2; i < n; ++i) text += "N[C@@H](C)C(=O)";
  return text + "N[C@@H](C)C1=O";
}

// Two rings of n carbons joined rung by rung: a cage of 2n alike atoms.
std::string Prism(int n) {
  auto label = [](int k) { return "%" + std::to_string(k); };
  std::string text = "C" + label(10) + label(10 + n);
  for (int i = 1; i < n - 1; ++i) text += "C" + label(10 + i);
  text += "C" + label(10 + n) + "C" + label(11 + n);
  for (int i = n - 2; i > 0; --i) text += "C" + label(10 + i);
  return text + "C" + label(10) + label(11 + n);
}

void BM_CanonicalSmilesLarge(benchmark::State& state, const std::string& smiles) {
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  const QZSmilesParseOptions options{false, false, true, false};
  QZGraphMol mol;
  if (!QZReadSmiles(*mol, smiles, &options)) {
    state.SkipWithError("molecule not read");
    return;
  }
  std::string text;
  for (auto _ : state) {
    QZWriteCanonicalSmiles(text, *mol);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["atoms"] = static_cast<double>(mol->NumAtoms());
}

const int kRegistered = [] {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int n : {12, 24, 48, 96, 192}) rows.emplace_back("CycloAla" + std::to_string(n), CycloAlanine(n));
  for (int n : {1000, 5000, 10000, 40000}) rows.emplace_back("Chain" + std::to_string(n), std::string(n, 'C'));
  for (int n : {30, 60}) rows.emplace_back("Prism" + std::to_string(n), Prism(n));
  for (const auto& [name, smiles] : rows)
    benchmark::RegisterBenchmark(("BM_CanonicalSmilesLarge/" + name).c_str(), BM_CanonicalSmilesLarge, smiles)
        ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace
