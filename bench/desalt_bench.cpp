// Desalting real salt forms with the bundled patterns, in molecules per second.
//
// Input: the parent molecules of rdkit-data's SMILES sets (NCI, ChEMBL; the NCI set's own
// salts and mixtures included), each given a real counter-ion or solvent from
// bench/data/desalt_counterions.smi as an extra component, and every third a water too.
// scripts/bench_desalt_rdkit.py builds the same molecules for RDKit's SaltRemover and
// prints both rates side by side.
//
// BM_DesaltAsSpecified runs the rule without the desalter's shortcuts (every component
// copied out by a predicate scan and matched against every pattern, kept components
// merged one by one): the cost of the plain rule, against which the pattern screens
// and the single copy of the kept components are measured. Both paths must agree on
// every molecule; the setup checks it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/match.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "chem/perceive/components.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/rings.h"
#include "chem/smiles/read_smiles.h"
#include "desalt/desalter.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;
using QZDESALT::Desalter;

const char* const kParentFiles[] = {
    "/usr/share/RDKit/Data/NCI/first_5K.smi",
    "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi",
    "/usr/share/RDKit/Contrib/fraggle/data/ChEMBL_11265_actives.smi",
};

std::vector<std::string> SmilesLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string smiles = line.substr(0, line.find_first_of(" \t,"));
    if (!smiles.empty() && smiles != "smiles" && smiles != "SMILES") out.push_back(smiles);
  }
  return out;
}

// The multi-component SMILES of the benchmark set, in the order the RDKit script uses.
std::vector<std::string> SaltFormSmiles() {
  const std::vector<std::string> ions = SmilesLines(std::string(QZ_SOURCE_DIR) + "/bench/data/desalt_counterions.smi");
  std::vector<std::string> out;
  if (ions.empty()) return out;
  std::size_t i = 0;
  for (const char* file : kParentFiles)
    for (const std::string& parent : SmilesLines(file)) {
      std::string smiles = parent + "." + ions[i % ions.size()];
      if (i % 3 == 0) smiles += ".O";
      out.push_back(smiles);
      ++i;
    }
  return out;
}

// Read as the SMILES reader does; molecules that do not parse are left out.
std::vector<std::unique_ptr<QZGraphMol>> ReadAll(const std::vector<std::string>& smiles) {
  std::vector<std::unique_ptr<QZGraphMol>> mols;
  const int level = QZSystem::QZGlobalErrorHandler.GetLevel();
  QZSystem::QZGlobalErrorHandler.SetLevel(5);
  for (const std::string& s : smiles) {
    auto mol = std::make_unique<QZGraphMol>();
    if (!QZReadSmiles(**mol, s)) continue;
    mols.push_back(std::move(mol));
  }
  QZSystem::QZGlobalErrorHandler.SetLevel(level);
  return mols;
}

const std::vector<std::unique_ptr<QZGraphMol>>& SaltForms() {
  static const std::vector<std::unique_ptr<QZGraphMol>> mols = ReadAll(SaltFormSmiles());
  return mols;
}

// The rule as written, without shortcuts.
std::vector<std::string> DesaltAsSpecified(const Desalter& desalter, const QZMolBase& input, QZMolBase& result) {
  std::vector<std::string> removed;
  result.Clear();
  const unsigned bound = input.GetMaxAtomIdx();
  std::vector<int> parts(bound, 0);
  const unsigned n = bound == 0 ? 0 : QZDetermineComponents(input, parts.data());
  if (n <= 1 && !desalter.IsAggressive()) {
    QZAppendMolecule(result, input);
  } else {
    QZPartPredT<QZAtomBase> pred(parts.data(), bound);
    for (unsigned i = 1; i <= n; ++i) {
      QZGraphMol part;
      pred.SetPart(static_cast<int>(i));
      QZCopyMoleculeSubset(*part, input, pred, false, false);
      const unsigned c = QZCountAtoms(*part, QZIsHeavy());
      const QZDESALT::DesaltPattern* remover = nullptr;
      for (const QZDESALT::DesaltPattern& pattern : desalter.Patterns()) {
        std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> matches(pattern.matcher->Match(*part, true));
        for (; remover == nullptr && matches->IsValid(); matches->Next()) {
          unsigned j = 0;
          std::unique_ptr<QZSystem::QZIterBase<QZAtomMatchPair>> pairs(matches->Target()->GetAtoms());
          for (; pairs->IsValid(); pairs->Next())
            if (pairs->Target()->target != nullptr && pairs->Target()->target->GetAtomicNum() > 1) ++j;
          if (c != 0 && j == c) remover = &pattern;
        }
        if (remover != nullptr) break;
      }
      if (remover != nullptr)
        removed.push_back(remover->name);
      else
        QZAppendMolecule(result, *part);
    }
  }
  result.SetTitle(input.GetTitle());
  return removed;
}

// Both paths give the same names and the same kept atoms on every molecule.
bool PathsAgree(const Desalter& desalter) {
  QZGraphMol reference;
  for (const auto& mol : SaltForms()) {
    const QZDESALT::DesaltResult r = desalter.Desalt(**mol);
    if (DesaltAsSpecified(desalter, **mol, *reference) != r.removed ||
        reference->NumAtoms() != r.molecule->NumAtoms() || reference->NumBonds() != r.molecule->NumBonds()) {
      std::fprintf(stderr, "desalter and plain rule differ on %s\n", (*mol)->GetTitle());
      return false;
    }
  }
  return true;
}

void Report(benchmark::State& state, std::size_t molecules, std::size_t removed) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * molecules));
  state.counters["molecules"] = static_cast<double>(molecules);
  state.counters["removed/mol"] = molecules == 0 ? 0.0 : static_cast<double>(removed) / static_cast<double>(molecules);
}

// Runs desalt(desalter, molecule), which answers the number of components removed, on
// every salt form per iteration, with the bundled patterns (and solvents for range 1).
template <class Desalt>
void DesaltSaltForms(benchmark::State& state, Desalt desalt) {
  const Desalter desalter = Desalter::WithBundledPatterns(state.range(0) != 0);
  const auto& mols = SaltForms();
  if (mols.empty()) {
    state.SkipWithError("no input molecules (rdkit-data missing?)");
    return;
  }
  std::size_t removed = 0;
  for (auto _ : state) {
    removed = 0;
    for (const auto& mol : mols) removed += desalt(desalter, **mol);
  }
  Report(state, mols.size(), removed);
}

void BM_Desalt(benchmark::State& state) {
  DesaltSaltForms(state, [](const Desalter& desalter, const QZMolBase& mol) {
    const QZDESALT::DesaltResult r = desalter.Desalt(mol);
    benchmark::DoNotOptimize(r.molecule->NumAtoms());
    return r.removed.size();
  });
}
BENCHMARK(BM_Desalt)->ArgName("solvents")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DesaltAsSpecified(benchmark::State& state) {
  const Desalter desalter = Desalter::WithBundledPatterns(state.range(0) != 0);
  const auto& mols = SaltForms();
  if (mols.empty() || !PathsAgree(desalter)) {
    state.SkipWithError("no input, or the desalter and the plain rule disagree");
    return;
  }
  QZGraphMol result;
  std::size_t removed = 0;
  for (auto _ : state) {
    removed = 0;
    for (const auto& mol : mols) removed += DesaltAsSpecified(desalter, **mol, *result).size();
  }
  Report(state, mols.size(), removed);
}
BENCHMARK(BM_DesaltAsSpecified)->ArgName("solvents")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Desalting each salt form into itself, as DesaltInto(mol, mol) does from Python: a
// fresh copy of the molecule (the same cost in every build) is desalted in place.
std::vector<std::string> DesaltIntoItself(const Desalter& desalter, QZMolBase& mol) {
  return desalter.DesaltInPlace(mol);
}

void BM_DesaltIntoItself(benchmark::State& state) {
  DesaltSaltForms(state, [](const Desalter& desalter, const QZMolBase& mol) {
    QZGraphMol copy(mol);
    const std::size_t removed = DesaltIntoItself(desalter, *copy).size();
    benchmark::DoNotOptimize(copy->NumAtoms());
    return removed;
  });
}
BENCHMARK(BM_DesaltIntoItself)->ArgName("solvents")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Desalting each salt form into another molecule, as DesaltInto(mol, out) does from
// Python with one output molecule reused.
void BM_DesaltIntoAnother(benchmark::State& state) {
  QZGraphMol out;
  DesaltSaltForms(state, [&out](const Desalter& desalter, const QZMolBase& mol) {
    const std::size_t removed = desalter.DesaltInto(mol, *out).size();
    benchmark::DoNotOptimize(out->NumAtoms());
    return removed;
  });
}
BENCHMARK(BM_DesaltIntoAnother)->ArgName("solvents")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The perception steps of the pipeline on the salt forms, each run again on every
// molecule after its perceived flag is reset: 0 components, 1 ring flags, 2 aromaticity.
void BM_PerceiveSaltForms(benchmark::State& state) {
  const auto& mols = SaltForms();
  if (mols.empty()) {
    state.SkipWithError("no input molecules (rdkit-data missing?)");
    return;
  }
  std::vector<int> parts;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      QZMolBase& m = **mol;
      switch (state.range(0)) {
        case 0:
          parts.assign(m.GetMaxAtomIdx(), 0);
          benchmark::DoNotOptimize(QZDetermineComponents(m, parts.data()));
          break;
        case 1:
          m.SetPerceived(PerceivedFlag::Rings, false);
          QZAssignRingFlags(m);
          break;
        default:
          m.SetPerceived(PerceivedFlag::Aromaticity, false);
          QZAssignAromaticFlags(m, AromaticityModel::Korvane);
          break;
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
}
BENCHMARK(BM_PerceiveSaltForms)->ArgName("step")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One large input of many small components: a drug in a box of waters and ions.
std::unique_ptr<QZGraphMol> Box(int waters) {
  std::string smiles = "CN1CCN(CC1)c1cc2n(cc(C(=O)O)c(=O)c2cc1F)C1CC1";
  for (int i = 0; i < waters; ++i) smiles += i % 10 == 0 ? ".[Na+].[Cl-].O" : ".O";
  auto mols = ReadAll({smiles});
  return mols.empty() ? nullptr : std::move(mols.front());
}

void BM_DesaltManyComponents(benchmark::State& state) {
  const Desalter desalter = Desalter::WithBundledPatterns(true);
  const auto box = Box(static_cast<int>(state.range(0)));
  if (box == nullptr) {
    state.SkipWithError("cannot build the input");
    return;
  }
  for (auto _ : state) {
    const QZDESALT::DesaltResult r = desalter.Desalt(**box);
    benchmark::DoNotOptimize(r.removed.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DesaltManyComponents)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DesaltManyComponentsAsSpecified(benchmark::State& state) {
  const Desalter desalter = Desalter::WithBundledPatterns(true);
  const auto box = Box(static_cast<int>(state.range(0)));
  if (box == nullptr) {
    state.SkipWithError("cannot build the input");
    return;
  }
  QZGraphMol result;
  for (auto _ : state) benchmark::DoNotOptimize(DesaltAsSpecified(desalter, **box, *result).size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DesaltManyComponentsAsSpecified)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A drug with `range(0)` ions, sodium and chloride in turn: every ion is a component
// copied out of the large input on its own, so the time per ion shows whether each copy
// costs in proportion to the ion or to the whole input.
void BM_DesaltManyIons(benchmark::State& state) {
  const Desalter desalter = Desalter::WithBundledPatterns(false);
  std::string smiles = "CN1CCN(CC1)c1cc2n(cc(C(=O)O)c(=O)c2cc1F)C1CC1";
  for (std::int64_t i = 0; i < state.range(0); ++i) smiles += i % 2 == 0 ? ".[Na+]" : ".[Cl-]";
  const auto mols = ReadAll({smiles});
  if (mols.empty()) {
    state.SkipWithError("cannot build the input");
    return;
  }
  for (auto _ : state) {
    const QZDESALT::DesaltResult r = desalter.Desalt(**mols.front());
    benchmark::DoNotOptimize(r.removed.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DesaltManyIons)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

void BM_BuildBundledDesalter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Desalter::WithBundledPatterns(true).PatternCount());
}
BENCHMARK(BM_BuildBundledDesalter)->Unit(benchmark::kMillisecond);

}  // namespace
