// Conformer counts of multi-conformer records: the title handler's count readers against
// reading the molecules whole, on the conformer sets of tests/data/nci_conformers.txt.gz
// (Cartesian records, float, double and half float) and the rotor sets of
// tests/data/nci_rotor_confs.txt (torsion records). Items are records.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/chem/binary/conformer_fixture.h"
#include "../tests/chem/binary/rotor_fixture.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/title_records.h"
#include "chem/model/mol_handle.h"
#include "platform/memory_stream.h"

namespace {

using namespace QZChem;

const QZBinaryIOHandler& ChemHandler() {
  static const std::unique_ptr<QZBinaryIOHandler> handler = [] {
    auto h = std::make_unique<QZBinaryIOHandler>();
    QZBinaryIOHandler::SetupChemHandlers(*h, false, false);
    return h;
  }();
  return *handler;
}

// Records of the fixture: kind 0 torsions, else the Cartesian kind (1 float, 2 double,
// 4 half float).
std::vector<std::string> Records(unsigned kind) {
  std::vector<QZMol> mols;
  if (kind == 0) {
    for (const auto& set : Testing::ReadRotorSets(QZ_SOURCE_DIR "/tests/data/nci_rotor_confs.txt"))
      mols.push_back(Testing::BuildRotorSet(set, 1, true));
  } else {
    for (const auto& m : Testing::ReadConformerFixture(QZ_SOURCE_DIR "/tests/data/nci_conformers.txt.gz"))
      mols.push_back(Testing::BuildFixtureMolecule(m, kind));
  }
  std::vector<std::string> records;
  for (const QZMol& mol : mols) {
    auto out = std::make_unique<QZPlatform::qzosstream>();
    QZWriteBinaryMCMolecule(*out, *mol, ChemHandler());
    records.push_back(out->str());
  }
  return records;
}

void Run(benchmark::State& state, const QZBinaryIOHandler& handler, bool whole) {
  const std::vector<std::string> records = Records(static_cast<unsigned>(state.range(0)));
  auto in = std::make_unique<QZPlatform::qzisstream>();
  std::size_t confs = 0;
  for (auto _ : state) {
    for (const std::string& record : records) {
      QZMol mol(1);
      in->open(record.data(), record.size(), false);
      if (whole)
        QZReadBinaryMCMolecule(*in, *mol, handler);
      else
        QZBinaryReadObject<QZMCMolBase>(*in, *mol, handler);
      confs += mol->NumConfs();
    }
  }
  benchmark::DoNotOptimize(confs);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
}

// Arg: 0 torsions, 1 float, 2 double, 4 half float.
void BM_ConformerCount(benchmark::State& state) { Run(state, QZBTitleHandler(), false); }
void BM_FullRead(benchmark::State& state) { Run(state, ChemHandler(), true); }

BENCHMARK(BM_ConformerCount)->Arg(0)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_FullRead)->Arg(0)->Arg(1)->Arg(2)->Arg(4);

}  // namespace
