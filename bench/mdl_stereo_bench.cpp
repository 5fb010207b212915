// MDL stereo on real molecules: molecules per second ("items_per_second") for the 365
// molecules of rdkit-data's egfr.sdf laid out in 2D with RDKit's wedges
// (tests/data/mdl_stereo_rdkit.txt), built once before timing.
//   BM_MDLStereoFromWedges: tetrahedral stereo from the marks and the layout.
//   BM_MDLAssignAtomParity: the parities a writer stores, from that stereo.
//   BM_MDLPerceiveBondStereo: the marks that show the molecule's stereo on its layout.
// scripts/bench_mdl_stereo.sh runs this beside RDKit's AssignChiralTypesFromBondDirs and
// WedgeMolBonds on the same layouts and prints the ratios.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/chem/perceive/mdl_fixture.h"
#include "chem/model/graph_mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/mdl_stereo.h"
#include "system/iterator.h"

namespace {

using namespace QZChem;

std::vector<std::unique_ptr<QZGraphMolecule>> Molecules() {
  std::vector<std::unique_ptr<QZGraphMolecule>> out;
  for (const Testing::WedgedMolecule& m :
       Testing::ReadWedgedMolecules(QZ_SOURCE_DIR "/tests/data/mdl_stereo_rdkit.txt"))
    out.push_back(m.Build());
  return out;
}

void ClearAtomStereo(QZMolBase& mol) {
  for (QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) atom->SetStereo({}, StereoKind::Atom, 0);
}

void BM_MDLStereoFromWedges(benchmark::State& state) {
  const auto mols = Molecules();
  if (mols.empty()) {
    state.SkipWithError("no molecules in tests/data/mdl_stereo_rdkit.txt");
    return;
  }
  for (auto _ : state) {
    for (const auto& mol : mols) {
      ClearAtomStereo(*mol);
      benchmark::DoNotOptimize(QZMDLAtomStereoFromWedges(*mol, false));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
}
BENCHMARK(BM_MDLStereoFromWedges)->Unit(benchmark::kMillisecond);

void BM_MDLAssignAtomParity(benchmark::State& state) {
  const auto mols = Molecules();
  for (const auto& mol : mols) QZMDLAtomStereoFromWedges(*mol, false);
  for (auto _ : state)
    for (const auto& mol : mols) benchmark::DoNotOptimize(QZMDLAssignAtomParity(*mol));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
}
BENCHMARK(BM_MDLAssignAtomParity)->Unit(benchmark::kMillisecond);

void BM_MDLPerceiveBondStereo(benchmark::State& state) {
  const auto mols = Molecules();
  for (const auto& mol : mols) QZMDLAtomStereoFromWedges(*mol, false);
  for (auto _ : state)
    for (const auto& mol : mols) benchmark::DoNotOptimize(QZMDLPerceiveBondStereo(*mol));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
}
BENCHMARK(BM_MDLPerceiveBondStereo)->Unit(benchmark::kMillisecond);

}  // namespace
