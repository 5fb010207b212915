// The desalter's copy path: each connected component copied out of the input with the
// subset copy, and the kept components appended to the result with the merge. Inputs
// are real molecules (rdkit-data's PubChem sample) given a sodium and a chloride ion as
// extra components, as salts come; plus a synthetic large input with many small
// components, where every subset copy scans the whole source.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/elements.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/components.h"

namespace {

using namespace QZChem;

constexpr char kSdFile[] = "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf";

// Reads the atoms (element, charge, coordinates) and bonds of the V2000 records of an
// SD file; just enough for benchmark input.
std::vector<std::unique_ptr<QZGraphMolecule>> ReadSdFile(const char* path) {
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  std::ifstream in(path);
  std::string title, line;
  while (std::getline(in, title)) {
    std::string skip;
    std::getline(in, skip);
    std::getline(in, skip);
    if (!std::getline(in, line) || line.size() < 6) break;
    const int atoms = std::atoi(line.substr(0, 3).c_str());
    const int bonds = std::atoi(line.substr(3, 3).c_str());
    auto mol = std::make_unique<QZGraphMolecule>();
    mol->SetTitle(title);
    mol->SetDimension(2);
    std::vector<QZAtomBase*> made;
    for (int i = 0; i < atoms && std::getline(in, line); ++i) {
      QZAtomBase* atom = mol->NewAtom(QZGetAtomicNumFromSymbol(line.substr(31, 3).c_str()));
      const float xyz[3] = {std::strtof(line.substr(0, 10).c_str(), nullptr),
                            std::strtof(line.substr(10, 10).c_str(), nullptr),
                            std::strtof(line.substr(20, 10).c_str(), nullptr)};
      mol->SetCoords(atom, xyz);
      made.push_back(atom);
    }
    for (int i = 0; i < bonds && std::getline(in, line); ++i) {
      const int a = std::atoi(line.substr(0, 3).c_str()) - 1;
      const int b = std::atoi(line.substr(3, 3).c_str()) - 1;
      const int order = std::atoi(line.substr(6, 3).c_str());
      if (a >= 0 && b >= 0 && a < atoms && b < atoms) mol->NewBond(made[a], made[b], order == 4 ? 1 : order);
    }
    while (std::getline(in, line) && line != "$$$$") {
    }
    mols.push_back(std::move(mol));
  }
  return mols;
}

// The sample molecules, each with a sodium and a chloride ion appended.
const std::vector<std::unique_ptr<QZGraphMolecule>>& Salts() {
  static const auto salts = [] {
    auto mols = ReadSdFile(kSdFile);
    for (auto& mol : mols) {
      mol->NewAtom(11u)->SetFormalCharge(1);
      mol->NewAtom(17u)->SetFormalCharge(-1);
    }
    return mols;
  }();
  return salts;
}

bool CheckInput(benchmark::State& state, std::size_t count) {
  if (count != 0) return true;
  state.SkipWithError("rdkit-data's PubChem sample is missing");
  return false;
}

// Copies every component of every input out, as the desalter does before matching.
void BM_SubsetCopyComponents(benchmark::State& state) {
  const auto& mols = Salts();
  if (!CheckInput(state, mols.size())) return;
  std::vector<int> parts;
  std::size_t components = 0;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      parts.assign(mol->GetMaxAtomIdx(), 0);
      const unsigned n = QZDetermineComponents(*mol, parts.data());
      QZPartPredT<QZAtomBase> pred(parts.data(), static_cast<unsigned>(parts.size()));
      for (unsigned i = 1; i <= n; ++i) {
        QZGraphMol part(1);
        pred.SetPart(static_cast<int>(i));
        QZCopyMoleculeSubset(*part, *mol, pred, false, false);
        benchmark::DoNotOptimize(part->NumAtoms());
        ++components;
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(components));
}
BENCHMARK(BM_SubsetCopyComponents);

// Appends whole molecules to an empty one, as the single-component shortcut does.
void BM_AppendMolecule(benchmark::State& state) {
  const auto& mols = Salts();
  if (!CheckInput(state, mols.size())) return;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      QZGraphMol result(1);
      QZAppendMolecule(*result, *mol);
      benchmark::DoNotOptimize(result->NumAtoms());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
}
BENCHMARK(BM_AppendMolecule);

// The whole copy path of one desalting: components copied out, the ions dropped, the
// rest merged into the result, which is then titled like the input.
void BM_DesaltCopyPath(benchmark::State& state) {
  const auto& mols = Salts();
  if (!CheckInput(state, mols.size())) return;
  std::vector<int> parts;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      QZGraphMol result(1);
      parts.assign(mol->GetMaxAtomIdx(), 0);
      const unsigned n = QZDetermineComponents(*mol, parts.data());
      QZPartPredT<QZAtomBase> pred(parts.data(), static_cast<unsigned>(parts.size()));
      for (unsigned i = 1; i <= n; ++i) {
        QZGraphMol part(1);
        pred.SetPart(static_cast<int>(i));
        QZCopyMoleculeSubset(*part, *mol, pred, false, false);
        if (part->NumAtoms() > 1) QZAppendMolecule(*result, *part);
      }
      result->SetTitle(mol->GetTitle());
      benchmark::DoNotOptimize(result->NumAtoms());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
}
BENCHMARK(BM_DesaltCopyPath);

// A chain of `range(0)` atoms with `range(1)` water molecules: each of the subset copies
// walks the whole input, so the cost grows with atoms times components.
void BM_SubsetCopyManyComponents(benchmark::State& state) {
  const unsigned chain = static_cast<unsigned>(state.range(0));
  const unsigned waters = static_cast<unsigned>(state.range(1));
  QZGraphMolecule mol;
  QZAtomBase* last = nullptr;
  for (unsigned i = 0; i < chain; ++i) {
    QZAtomBase* atom = mol.NewAtom(i % 7 == 3 ? 7u : 6u);
    if (last != nullptr) mol.NewBond(last, atom, 1);
    last = atom;
  }
  for (unsigned i = 0; i < waters; ++i) mol.NewAtom(8u)->SetImplicitHCount(2);
  std::vector<int> parts(mol.GetMaxAtomIdx());
  const unsigned n = QZDetermineComponents(mol, parts.data());
  QZPartPredT<QZAtomBase> pred(parts.data(), static_cast<unsigned>(parts.size()));
  for (auto _ : state) {
    for (unsigned i = 1; i <= n; ++i) {
      QZGraphMol part(1);
      pred.SetPart(static_cast<int>(i));
      QZCopyMoleculeSubset(*part, mol, pred, false, false);
      benchmark::DoNotOptimize(part->NumAtoms());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_SubsetCopyManyComponents)->Args({30, 2})->Args({2000, 20})->Args({2000, 200})->Args({2000, 0});

}  // namespace
