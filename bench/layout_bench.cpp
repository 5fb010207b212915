// 2D layout of real molecules: the NCI sample of rdkit-data read once, then laid out
// again and again (the layout does not depend on earlier coordinates). Besides the
// molecules per second, one timed pass over the set reports the time per molecule as
// counters: mean_ms, p99_ms and max_ms. scripts/bench_layout_rdkit.py times RDKit's
// Compute2DCoords on the same SMILES the same way.
//
// The macrocycle set (tests/data/macrocycles.smi: molecules with a ring of 9 to 64
// atoms) laid out with the macrocycle switch on, and off for comparison; the counter
// slowest names the slowest molecule's line among the set's molecules.
// `scripts/bench_layout_rdkit.py tests/data/macrocycles.smi` times RDKit on it.
//
// Large single molecules: a 500-residue peptide and a branched polymer of about 2,000
// heavy atoms, both from SMILES.
//
// Many components: N water molecules (BM_Layout2DWaters/N), and the 500-residue peptide
// among 16,000 waters written as CDX with a fresh drawing (BM_WriteCDXSolvatedPeptide).
//
// SD records with a drawing: molecules read once from SMILES (the stereo set of
// tests/data/layout_stereo_rdkit.txt and the NCI sample) written again and again as SD
// in the default flavor, so each record gets a fresh layout with its stereo checked,
// wedges and parities. scripts/bench_layout_rdkit.py times RDKit's Compute2DCoords +
// WedgeMolBonds + MolToMolBlock on the same SMILES.
//
//   QZ_LAYOUT_BENCH_FILE=path   lay out a SMILES file of your own instead of the NCI sample

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_string.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;

constexpr const char* kNci = "/usr/share/RDKit/Data/NCI/first_5K.smi";
constexpr const char* kStereo = QZ_SOURCE_DIR "/tests/data/layout_stereo_rdkit.txt";
constexpr const char* kMacrocycles = QZ_SOURCE_DIR "/tests/data/macrocycles.smi";

// The SMILES of a file: the first field of each line (SMILES files), or the second
// tab-separated field (fixture files, whose comment lines start with '#').
std::vector<std::string> SmilesOf(const std::string& path, bool fixture) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (fixture) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      line = line.substr(tab + 1);
    }
    const std::string smiles = line.substr(0, line.find_first_of(" \t\r"));
    if (!smiles.empty()) out.push_back(smiles);
  }
  return out;
}

std::vector<std::unique_ptr<QZGraphMolecule>> ReadMolecules(const std::string& path) {
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Fatal);
  std::vector<std::unique_ptr<QZGraphMolecule>> out;
  for (const std::string& smiles : SmilesOf(path, false)) {
    auto mol = std::make_unique<QZGraphMolecule>();
    if (QZReadSmiles(*mol, smiles)) out.push_back(std::move(mol));
  }
  return out;
}

// Lays the molecules out again and again, then times each one (best of three) for the
// counters; slowest is the molecule's position in the set (from 1).
void LayoutSet(benchmark::State& state, const std::vector<std::unique_ptr<QZGraphMolecule>>& mols, bool macrocycles) {
  if (mols.empty()) {
    state.SkipWithError("no molecules");
    return;
  }
  for (auto _ : state)
    for (const auto& mol : mols) benchmark::DoNotOptimize(QZGenerate2DCoords(*mol, macrocycles));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));

  std::vector<double> ms;
  ms.reserve(mols.size());
  std::size_t slowest = 0;
  for (const auto& mol : mols) {
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
      const auto start = std::chrono::steady_clock::now();
      QZGenerate2DCoords(*mol, macrocycles);
      best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (!ms.empty() && best > *std::max_element(ms.begin(), ms.end())) slowest = ms.size();
    ms.push_back(best);
  }
  state.counters["slowest"] = static_cast<double>(slowest + 1);
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double t : ms) sum += t;
  state.counters["molecules"] = static_cast<double>(mols.size());
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

void BM_Layout2DSet(benchmark::State& state) {
  const char* own = std::getenv("QZ_LAYOUT_BENCH_FILE");
  LayoutSet(state, ReadMolecules(own != nullptr ? own : kNci), false);
}
BENCHMARK(BM_Layout2DSet)->Unit(benchmark::kMillisecond);

// The molecules with a ring of 9 to 64 atoms, with the macrocycle switch on and off.
void BM_Layout2DMacrocycles(benchmark::State& state) { LayoutSet(state, ReadMolecules(kMacrocycles), true); }
BENCHMARK(BM_Layout2DMacrocycles)->Unit(benchmark::kMillisecond);

void BM_Layout2DMacrocyclesOff(benchmark::State& state) { LayoutSet(state, ReadMolecules(kMacrocycles), false); }
BENCHMARK(BM_Layout2DMacrocyclesOff)->Unit(benchmark::kMillisecond);

// Writes each molecule as an SD record with a fresh drawing.
void WriteSD(benchmark::State& state, const std::vector<std::string>& smiles) {
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Fatal);
  std::vector<std::unique_ptr<QZMCMolBase>> mols;
  for (const std::string& s : smiles) {
    std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
    if (QZReadSmiles(*mol, s)) mols.push_back(std::move(mol));
  }
  if (mols.empty()) {
    state.SkipWithError("no molecules");
    return;
  }
  const std::uint32_t flavor = QZGetDefaultOFlavor(QZFormat::SDF);
  std::string text;
  for (auto _ : state)
    for (const auto& mol : mols) benchmark::DoNotOptimize(QZWriteMoleculeToString(text, QZFormat::SDF, flavor, false, *mol));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
  state.counters["molecules"] = static_cast<double>(mols.size());
}

void BM_WriteSDStereoSet(benchmark::State& state) { WriteSD(state, SmilesOf(kStereo, true)); }
BENCHMARK(BM_WriteSDStereoSet)->Unit(benchmark::kMillisecond);

void BM_WriteSDNci(benchmark::State& state) { WriteSD(state, SmilesOf(kNci, false)); }
BENCHMARK(BM_WriteSDNci)->Unit(benchmark::kMillisecond);

void LayoutOne(benchmark::State& state, const std::string& smiles) {
  QZGraphMolecule mol;
  if (!QZReadSmiles(mol, smiles)) {
    state.SkipWithError("unreadable SMILES");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(QZGenerate2DCoords(mol, false));
  state.counters["atoms"] = static_cast<double>(mol.NumAtoms());
}

// 500 residues cycling through ten amino acids, as a linear peptide.
std::string Peptide() {
  const char* residues[] = {"N[C@@H](C)C(=O)",        "N[C@@H](CC(C)C)C(=O)",   "N[C@@H](Cc1ccccc1)C(=O)",
                            "N[C@@H](CO)C(=O)",       "N[C@@H](CCCCN)C(=O)",    "N[C@@H](CC(=O)O)C(=O)",
                            "N[C@@H](Cc1c[nH]c2ccccc12)C(=O)", "N1[C@@H](CCC1)C(=O)", "NCC(=O)",
                            "N[C@@H](CCSC)C(=O)"};
  std::string s;
  for (int i = 0; i < 500; ++i) s += residues[i % 10];
  return s + "O";
}

// A branched polyester of about 2,000 atoms: a chain of quaternary branch points, each
// carrying a methyl and an ester arm.
std::string Polymer() {
  std::string s = "C";
  for (int i = 0; i < 154; ++i) s += "C(C)(COC(=O)CC)COC(=O)C";
  return s + "C";
}

// The SMILES of `count` water molecules, after `first` when it is not empty.
std::string Solvated(const std::string& first, int count) {
  std::string s = first;
  for (int i = 0; i < count; ++i) s += s.empty() ? "O" : ".O";
  return s;
}

void BM_Layout2DPeptide(benchmark::State& state) { LayoutOne(state, Peptide()); }
BENCHMARK(BM_Layout2DPeptide)->Unit(benchmark::kMillisecond);

void BM_Layout2DPolymer(benchmark::State& state) { LayoutOne(state, Polymer()); }
BENCHMARK(BM_Layout2DPolymer)->Unit(benchmark::kMillisecond);

void BM_Layout2DWaters(benchmark::State& state) {
  LayoutOne(state, Solvated("", static_cast<int>(state.range(0))));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Layout2DWaters)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WriteCDXSolvatedPeptide(benchmark::State& state) {
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  if (!QZReadSmiles(*mol, Solvated(Peptide(), 16000))) {
    state.SkipWithError("unreadable SMILES");
    return;
  }
  const std::uint32_t flavor = QZGetDefaultOFlavor(QZFormat::CDX);
  std::string bytes;
  bool written = true;
  for (auto _ : state) {
    mol->SetDimension(0);  // a fresh drawing each time
    written = QZWriteMoleculeToString(bytes, QZFormat::CDX, flavor, false, *mol) && written;
  }
  if (!written) state.SkipWithError("not written");
  state.counters["atoms"] = static_cast<double>(mol->NumAtoms());
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteCDXSolvatedPeptide)->Unit(benchmark::kMillisecond);

}  // namespace
