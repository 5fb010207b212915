// The compact molecule against the graph molecule on real molecules: the NCI sample of
// rdkit-data read by the SMILES reader. For the graph molecule (kind 1), the compact one
// uncompressed (kind 3) and the compact one compressed:
//
// - BM_HeapBytes: the heap each copy keeps (bytes/mol), counted through the global
//   operator new with the allocator's block sizes. The copies are made on a new thread,
//   whose pool caches start empty, so pooled cells are counted by the blocks they take
//   (not counted in sanitizer builds).
// - BM_Convert: making the copies (mols/s).
// - BM_WalkBonds: walking every bond of every atom through the atom's bond iterator and
//   each bond's other end (bonds/s).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mini_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

#include "heap_counter.h"

namespace {

using namespace QZChem;

constexpr const char* kNci = "/usr/share/RDKit/Data/NCI/first_5K.smi";

// The three forms measured: the graph molecule, the compact one, the compact one compressed.
enum Form { Graph = 0, Compact = 1, Compressed = 2 };
const char* const kFormNames[] = {"graph", "compact", "compressed"};

const std::vector<std::unique_ptr<QZGraphMolecule>>& Molecules() {
  static const std::vector<std::unique_ptr<QZGraphMolecule>> mols = [] {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    std::vector<std::unique_ptr<QZGraphMolecule>> out;
    std::ifstream in(kNci);
    for (std::string line; std::getline(in, line);) {
      auto mol = std::make_unique<QZGraphMolecule>();
      if (QZReadSmiles(*mol, line.substr(0, line.find_first_of(" \t")))) out.push_back(std::move(mol));
    }
    return out;
  }();
  return mols;
}

std::unique_ptr<QZMolBase> CopyAs(const QZMolBase& source, Form form) {
  std::unique_ptr<QZMolBase> copy(QZNewMolCopy(source, form == Graph ? 1 : 3));
  if (form == Compressed) copy->Compress();
  return copy;
}

std::vector<std::unique_ptr<QZMolBase>> CopiesAs(Form form) {
  std::vector<std::unique_ptr<QZMolBase>> copies;
  copies.reserve(Molecules().size());
  for (const auto& mol : Molecules()) copies.push_back(CopyAs(*mol, form));
  return copies;
}

bool HaveMolecules(benchmark::State& state) {
  if (!Molecules().empty()) return true;
  state.SkipWithError("rdkit-data is not installed");
  return false;
}

void BM_HeapBytes(benchmark::State& state) {
  if (!HaveMolecules(state)) return;
  const auto form = static_cast<Form>(state.range(0));
  double bytesPerMol = 0;
  for (auto _ : state)
    bytesPerMol = QZBench::HeapBytesPerObject(Molecules().size(), [&](std::size_t i) { return CopyAs(*Molecules()[i], form); });
  state.SetLabel(kFormNames[form]);
  state.counters["bytes/mol"] = bytesPerMol;
}
BENCHMARK(BM_HeapBytes)->DenseRange(Graph, Compressed)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Convert(benchmark::State& state) {
  if (!HaveMolecules(state)) return;
  const auto form = static_cast<Form>(state.range(0));
  std::size_t made = 0;
  for (auto _ : state) {
    for (const auto& mol : Molecules()) {
      std::unique_ptr<QZMolBase> copy = CopyAs(*mol, form);
      benchmark::DoNotOptimize(copy.get());
    }
    made += Molecules().size();
  }
  state.SetLabel(kFormNames[form]);
  state.counters["mols/s"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Convert)->DenseRange(Graph, Compressed)->Unit(benchmark::kMillisecond);

void BM_WalkBonds(benchmark::State& state) {
  if (!HaveMolecules(state)) return;
  const auto form = static_cast<Form>(state.range(0));
  const auto copies = CopiesAs(form);
  std::size_t walked = 0;
  for (auto _ : state) {
    unsigned sum = 0;
    for (const auto& mol : copies) {
      std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms());
      for (; atoms->IsValid(); atoms->Next()) {
        const QZAtomBase* atom = atoms->Target();
        std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
        for (; bonds->IsValid(); bonds->Next()) {
          sum += bonds->Target()->GetNbr(atom)->GetIdx();
          ++walked;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel(kFormNames[form]);
  state.counters["bonds/s"] = benchmark::Counter(static_cast<double>(walked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkBonds)->DenseRange(Graph, Compressed)->Unit(benchmark::kMillisecond);

}  // namespace
