// Perception costs on synthetic molecules built through the model API (no reader is
// needed): Kekulé assignment and aromaticity on fused aromatic systems, the matching
// fallback on a system without a Kekulé structure, and the ring search on a large
// sheet that has no aromatic ring at all.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/perceived.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/perceive/kekule.h"

namespace {

using namespace QZChem;

void Aromatic(QZMolBase& mol, QZAtomBase* a, QZAtomBase* b) { mol.NewBond(a, b, 1)->SetIntType(5); }

void SetAromaticHydrogens(QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    const unsigned d = atom->GetExplicitDegree();
    atom->SetImplicitHCount(d >= 3 ? 0 : 3 - d);
  }
}

// A linear acene of n rings, bonds of integer type 5.
std::unique_ptr<QZGraphMolecule> Acene(unsigned n) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> top, bottom;
  for (unsigned i = 0; i <= 2 * n; ++i) {
    top.push_back(mol->NewAtom(6u));
    bottom.push_back(mol->NewAtom(6u));
  }
  for (unsigned i = 0; i < 2 * n; ++i) {
    Aromatic(*mol, top[i], top[i + 1]);
    Aromatic(*mol, bottom[i], bottom[i + 1]);
  }
  for (unsigned i = 0; i <= 2 * n; i += 2) Aromatic(*mol, top[i], bottom[i]);
  SetAromaticHydrogens(*mol);
  return mol;
}

// n benzene rings in a chain joined by aromatic bonds, ending in a five-ring whose
// nitrogen lacks its hydrogen: one system without a Kekulé structure.
std::unique_ptr<QZGraphMolecule> PhenylChainWithBadRing(unsigned n) {
  auto mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* previous = nullptr;
  for (unsigned r = 0; r < n; ++r) {
    std::vector<QZAtomBase*> ring;
    for (int i = 0; i < 6; ++i) ring.push_back(mol->NewAtom(6u));
    for (int i = 0; i < 6; ++i) Aromatic(*mol, ring[i], ring[(i + 1) % 6]);
    if (previous != nullptr) Aromatic(*mol, previous, ring[0]);
    previous = ring[3];
  }
  std::vector<QZAtomBase*> five{mol->NewAtom(6u), mol->NewAtom(6u), mol->NewAtom(6u), mol->NewAtom(6u), mol->NewAtom(7u)};
  for (int i = 0; i < 5; ++i) Aromatic(*mol, five[i], five[(i + 1) % 5]);
  Aromatic(*mol, previous, five[0]);
  SetAromaticHydrogens(*mol);
  five[4]->SetImplicitHCount(0);
  return mol;
}

void BM_KekulizeAcene(benchmark::State& state) {
  auto mol = Acene(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(QZKekulize(*mol));
}
BENCHMARK(BM_KekulizeAcene)->Arg(4)->Arg(64);

void BM_KekulizeUnsolvableChain(benchmark::State& state) {
  auto mol = PhenylChainWithBadRing(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(QZKekulize(*mol));
}
BENCHMARK(BM_KekulizeUnsolvableChain)->Arg(40);

void BM_AromaticityAcene(benchmark::State& state) {
  auto mol = Acene(static_cast<unsigned>(state.range(0)));
  QZKekulize(*mol);
  for (auto _ : state) {
    mol->SetPerceived(PerceivedFlag::Aromaticity, false);
    QZAssignAromaticFlags(*mol);
  }
}
BENCHMARK(BM_AromaticityAcene)->Arg(4)->Arg(64);

// A honeycomb of trivalent nitrogens: every candidate ring must be ruled out.
void BM_AromaticityNitrogenSheet(benchmark::State& state) {
  const unsigned w = static_cast<unsigned>(state.range(0));
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> a;
  for (unsigned i = 0; i < w * w; ++i) a.push_back(mol.NewAtom(7u));
  for (unsigned y = 0; y < w; ++y)
    for (unsigned x = 0; x < w; ++x) {
      if (x + 1 < w) mol.NewBond(a[y * w + x], a[y * w + x + 1], 1);
      if (y + 1 < w && (x + y) % 2 == 0) mol.NewBond(a[y * w + x], a[(y + 1) * w + x], 1);
    }
  for (QZAtomBase* atom : a) atom->SetImplicitHCount(3 - std::min(3u, atom->GetExplicitDegree()));
  for (auto _ : state) {
    mol.SetPerceived(PerceivedFlag::Aromaticity, false);
    QZAssignAromaticFlags(mol);
  }
}
BENCHMARK(BM_AromaticityNitrogenSheet)->Arg(12)->Arg(40);

void BM_HydrogensExplicitAndImplicit(benchmark::State& state) {
  auto mol = Acene(8);
  QZKekulize(*mol);
  for (auto _ : state) {
    QZMakeHydrogensExplicit(*mol, false, false);
    QZMakeHydrogensImplicit(*mol, false, false, false);
    mol->PurgeDeleted();
  }
}
BENCHMARK(BM_HydrogensExplicitAndImplicit);

}  // namespace
