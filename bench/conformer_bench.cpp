// Conformers: torsion scans over every rotatable bond of the RDKit-embedded molecules
// of tests/data/nci_torsions.txt (set in 10-degree steps, each read back), in float and
// double conformers; and copies of multi-conformer molecules.
// scripts/bench_torsion_rdkit.py times RDKit's SetDihedralRad on the same torsions.

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"

namespace {

using namespace QZChem;

struct Scan {
  std::unique_ptr<QZMCMolBase> mol;
  std::vector<std::array<QZAtomBase*, 4>> torsions;
};

// The fixture's molecules as multi-conformer molecules of the kind, with their
// rotatable torsions.
std::vector<Scan> LoadScans(unsigned kind) {
  std::ifstream in(QZ_SOURCE_DIR "/tests/data/nci_torsions.txt");
  std::vector<Scan> scans;
  std::vector<QZAtomBase*> atoms;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "M") {
      scans.push_back({std::unique_ptr<QZMCMolBase>(QZNewMCMol(kind)), {}});
      atoms.clear();
    } else if (key == "A") {
      for (unsigned z; fields >> z;) atoms.push_back(scans.back().mol->NewAtom(z));
    } else if (key == "B") {
      for (unsigned b, e; fields >> b >> e;) scans.back().mol->NewBond(atoms[b], atoms[e], 1);
    } else if (key == "X") {
      std::vector<double> xyz;
      for (double v; fields >> v;) xyz.push_back(v);
      scans.back().mol->SetCoords(xyz.data());
    } else if (key == "T") {
      unsigned a, b, c, d;
      fields >> a >> b >> c >> d;
      scans.back().torsions.push_back({atoms[a], atoms[b], atoms[c], atoms[d]});
    }
  }
  return scans;
}

// Each item is one SetTorsion and the GetTorsion that reads it back.
void BM_TorsionScan(benchmark::State& state) {
  const std::vector<Scan> scans = LoadScans(static_cast<unsigned>(state.range(0)));
  std::size_t calls = 0;
  for (auto _ : state) {
    double sum = 0.0;
    for (const Scan& scan : scans) {
      QZConfBase* conf = scan.mol->GetActive();
      for (const auto& t : scan.torsions) {
        for (int step = -17; step <= 18; ++step) {
          conf->SetTorsion(t[0], t[1], t[2], t[3], step * std::numbers::pi / 18.0);
          sum += conf->GetTorsion(t[0], t[1], t[2], t[3]);
          ++calls;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(calls));
}
BENCHMARK(BM_TorsionScan)->Arg(1)->Arg(2)->ArgName("kind");

// A copy of a molecule of 31 atoms with 20 conformers.
void BM_CopyMultiConformerMolecule(benchmark::State& state) {
  std::vector<Scan> scans = LoadScans(1);
  QZMCMolBase* mol = nullptr;
  for (Scan& scan : scans)
    if (scan.mol->NumAtoms() == 31) mol = scan.mol.get();
  for (int i = 1; i < 20; ++i) mol->NewConf(mol->GetActive());
  for (auto _ : state) {
    std::unique_ptr<QZMCMolBase> copy(mol->CreateCopy());
    benchmark::DoNotOptimize(copy->NumConfs());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_CopyMultiConformerMolecule);

}  // namespace
