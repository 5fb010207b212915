// Multi-conformer records: writing and reading the conformer sets of
// tests/data/nci_conformers.txt.gz (ten RDKit conformers per molecule, with energies and
// a few titles) in float, double and half precision, plain, gzip and zstd; items are
// conformers, and "bytes/conf" is the record size per conformer. And one molecule of
// 1,000 to 10,000 conformers with a title on each, whose reading must take linear time.
// scripts/bench_mcmol_rdkit.py times RDKit's ToBinary and Chem.Mol(bytes) on the same
// conformer sets.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/chem/binary/conformer_fixture.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "platform/memory_stream.h"

namespace {

using namespace QZChem;

const std::vector<Testing::FixtureMolecule>& Fixture() {
  static const auto molecules = Testing::ReadConformerFixture(QZ_SOURCE_DIR "/tests/data/nci_conformers.txt.gz");
  return molecules;
}

std::vector<QZMol> Molecules(unsigned kind) {
  std::vector<QZMol> mols;
  for (const auto& m : Fixture()) mols.push_back(Testing::BuildFixtureMolecule(m, kind));
  return mols;
}

// compression: 0 none, 1 gzip, 2 zstd.
std::unique_ptr<QZBinaryIOHandler> Handler(int compression) {
  auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlers(*handler, compression != 0, compression == 2);
  return handler;
}

std::size_t Conformers(const std::vector<QZMol>& mols) {
  std::size_t count = 0;
  for (const QZMol& mol : mols) count += mol->NumConfs();
  return count;
}

// The molecules written one after another.
std::string WriteAll(const std::vector<QZMol>& mols, const QZBinaryIOHandler& handler) {
  auto out = std::make_unique<QZPlatform::qzosstream>();
  for (const QZMol& mol : mols) QZWriteBinaryMCMolecule(*out, *mol, handler);
  return out->str();
}

// Args: kind (1 float, 2 double, 4 half float), compression.
void BM_MCMolWrite(benchmark::State& state) {
  const std::vector<QZMol> mols = Molecules(static_cast<unsigned>(state.range(0)));
  const auto handler = Handler(static_cast<int>(state.range(1)));
  auto out = std::make_unique<QZPlatform::qzosstream>();
  std::size_t bytes = 0;
  for (auto _ : state) {
    out->clear();
    for (const QZMol& mol : mols) QZWriteBinaryMCMolecule(*out, *mol, *handler);
    bytes = out->str().size();
    benchmark::DoNotOptimize(bytes);
  }
  const auto confs = static_cast<double>(Conformers(mols));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(confs));
  state.counters["bytes/conf"] = static_cast<double>(bytes) / confs;
}
BENCHMARK(BM_MCMolWrite)
    ->ArgNames({"kind", "compression"})
    ->ArgsProduct({{1, 2, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_MCMolRead(benchmark::State& state) {
  const unsigned kind = static_cast<unsigned>(state.range(0));
  const std::vector<QZMol> mols = Molecules(kind);
  const auto handler = Handler(static_cast<int>(state.range(1)));
  const std::string bytes = WriteAll(mols, *handler);
  auto in = std::make_unique<QZPlatform::qzisstream>();
  for (auto _ : state) {
    in->open(bytes.data(), bytes.size(), false);
    while (!in->eof()) {
      QZMol mol(kind);
      if (QZReadBinaryMCMolecule(*in, *mol, *handler) != QZBSuccess) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(mol->NumConfs());
    }
  }
  const auto confs = static_cast<double>(Conformers(mols));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(confs));
  state.counters["bytes/conf"] = static_cast<double>(bytes.size()) / confs;
}
BENCHMARK(BM_MCMolRead)
    ->ArgNames({"kind", "compression"})
    ->ArgsProduct({{1, 2, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// One molecule with n conformers, each titled: every conformer brings its own data
// record, found by its position.
void BM_MCMolReadManyConformerData(benchmark::State& state) {
  const auto n = static_cast<unsigned>(state.range(0));
  QZMol mol;
  QZReadSmiles(*mol, "OC(=O)c1ccccc1");
  mol->DeleteConfs();
  std::vector<float> xyz(3 * mol->GetMaxAtomIdx(), 0.5f);
  for (unsigned i = 0; i < n; ++i) mol->NewConf(xyz.data())->SetTitle("conformer " + std::to_string(i));
  const auto handler = Handler(0);
  const std::string bytes = WriteAll({mol}, *handler);
  auto in = std::make_unique<QZPlatform::qzisstream>();
  for (auto _ : state) {
    in->open(bytes.data(), bytes.size(), false);
    QZMol back;
    if (QZReadBinaryMCMolecule(*in, *back, *handler) != QZBSuccess) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(back->NumConfs());
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MCMolReadManyConformerData)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace
