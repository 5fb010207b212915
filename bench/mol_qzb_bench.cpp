// Graph molecules written as binary records and read back: the pre-read NCI molecules,
// and one 100,000-atom molecule with generic data on every atom and bond (reading it
// must stay linear in its size).
//
// scripts/bench_mol_qzb.sh runs this beside RDKit's Chem.Mol.ToBinary() and
// Chem.Mol(bytes) on the same molecules; the counter bytes_per_molecule is the record
// size.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mol_records.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "platform/memory_stream.h"
#include "system/tags.h"

using namespace QZChem;

namespace {

struct Data {
  std::vector<std::unique_ptr<QZGraphMolecule>> mols = QZBench::ReadMolecules(QZBench::kNci);
  std::vector<std::string> records;
  std::size_t bytes = 0;
  std::unique_ptr<QZBinaryIOHandler> handler = std::make_unique<QZBinaryIOHandler>();

  Data() {
    QZBinaryIOHandler::SetupChemHandlers(*handler, false, false);
    auto out = std::make_unique<QZPlatform::qzosstream>();
    for (const auto& mol : mols) {
      out->clear();
      QZWriteBinaryObjectByType(*out, *mol, *handler);
      records.push_back(out->str());
      bytes += records.back().size();
    }
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

void BM_WriteQZBMolecules(benchmark::State& state) {
  const Data& data = TheData();
  auto out = std::make_unique<QZPlatform::qzostream>();  // drops what it is given
  for (auto _ : state)
    for (const auto& mol : data.mols) benchmark::DoNotOptimize(QZWriteBinaryObjectByType(*out, *mol, *data.handler));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.mols.size()));
  state.counters["bytes_per_molecule"] = static_cast<double>(data.bytes) / static_cast<double>(data.mols.size());
}
BENCHMARK(BM_WriteQZBMolecules)->Name("BM_WriteQZBMolecules/NCI")->Unit(benchmark::kMillisecond);

void BM_ReadQZBMolecules(benchmark::State& state) {
  const Data& data = TheData();
  auto in = std::make_unique<QZPlatform::qzisstream>();
  for (auto _ : state)
    for (const std::string& record : data.records) {
      in->open(record.data(), record.size(), false);
      QZGraphMolecule mol;
      benchmark::DoNotOptimize(QZReadBinaryMolecule(*in, mol, *data.handler));
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.records.size()));
  state.counters["bytes_per_molecule"] = static_cast<double>(data.bytes) / static_cast<double>(data.records.size());
}
BENCHMARK(BM_ReadQZBMolecules)->Name("BM_ReadQZBMolecules/NCI")->Unit(benchmark::kMillisecond);

// A chain of n carbons with an integer item on every atom and bond.
std::string LargeRecord(unsigned n, const QZBinaryIOHandler& handler) {
  QZGraphMolecule mol;
  const unsigned tag = QZSystem::QZGetTagIdFromString("Label");
  QZAtomBase* last = nullptr;
  for (unsigned i = 0; i < n; ++i) {
    QZAtomBase* atom = mol.NewAtom(6);
    atom->SetData<int>(tag, static_cast<int>(i));
    if (last != nullptr) mol.NewBond(last, atom, 1)->SetData<int>(tag, static_cast<int>(i));
    last = atom;
  }
  auto out = std::make_unique<QZPlatform::qzosstream>();
  QZWriteBinaryObjectByType(*out, mol, handler);
  return out->str();
}

void BM_ReadQZBLargeMolecule(benchmark::State& state) {
  const Data& data = TheData();
  const std::string record = LargeRecord(static_cast<unsigned>(state.range(0)), *data.handler);
  auto in = std::make_unique<QZPlatform::qzisstream>();
  for (auto _ : state) {
    in->open(record.data(), record.size(), false);
    QZGraphMolecule mol;
    benchmark::DoNotOptimize(QZReadBinaryMolecule(*in, mol, *data.handler));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadQZBLargeMolecule)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
