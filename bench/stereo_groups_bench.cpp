// Hot paths of stereo, SD data, groups and the PDB name tables: the readers and writers
// call these once per atom, bond or data item of every molecule.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/pdb_names.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/sd_data.h"
#include "system/tags.h"

namespace {

using namespace QZChem;

// A chain of 30 carbons, each with a fluorine: every carbon but the ends has four
// neighbours once a hydrogen is added.
std::unique_ptr<QZGraphMolecule> BuildChain() {
  auto mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* previous = nullptr;
  for (unsigned i = 0; i < 30; ++i) {
    QZAtomBase* c = mol->NewAtom(6u);
    mol->NewBond(c, mol->NewAtom(1u), 1);
    mol->NewBond(c, mol->NewAtom(9u), 1);
    if (previous != nullptr) mol->NewBond(previous, c, 1);
    previous = c;
  }
  return mol;
}

std::vector<std::vector<QZAtomBase*>> Neighbours(const std::vector<QZAtomBase*>& centres) {
  std::vector<std::vector<QZAtomBase*>> lists;
  for (const QZAtomBase* c : centres) {
    std::vector<QZAtomBase*> nbrs;
    std::unique_ptr<QZAtomIter> it(c->GetAtoms());
    for (; it->IsValid(); it->Next()) nbrs.push_back(it->Target());
    std::reverse(nbrs.begin(), nbrs.end());
    lists.push_back(nbrs);
  }
  return lists;
}

void BM_AtomStereoSetAndGet(benchmark::State& state) {
  auto mol = BuildChain();
  std::vector<QZAtomBase*> centres;
  std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetAtomicNum() == 6 && it->Target()->GetExplicitDegree() == 4) centres.push_back(it->Target());
  const auto lists = Neighbours(centres);
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      centres[i]->SetStereo(lists[i], 57, 2);
      sum += centres[i]->GetStereo(lists[i], 57);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(centres.size()));
}
BENCHMARK(BM_AtomStereoSetAndGet);

// An SD record's worth of data items, written and read back.
void BM_SDDataTenItems(benchmark::State& state) {
  std::vector<unsigned> tags;
  for (int i = 0; i < 10; ++i) tags.push_back(QZSystem::QZGetTagId(("PROP_" + std::to_string(i)).c_str()));
  QZGraphMolecule mol;
  for (auto _ : state) {
    QZDeleteSDData(mol);
    for (unsigned tag : tags) QZAddTagDataPair(mol, tag, "12.5", QZGetSDDataTag());
    std::size_t length = 0;
    for (unsigned tag : tags) length += QZGetSDData(mol, tag, QZGetSDDataTag()).size();
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_SDDataTenItems);

// Copying a molecule that carries three groups rebuilds them on the copy.
void BM_CopyMoleculeWithGroups(benchmark::State& state) {
  auto mol = BuildChain();
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  mol->NewGroup(1, std::vector<QZAtomBase*>(atoms.begin(), atoms.begin() + 10));
  mol->NewGroup(2, std::vector<QZAtomBase*>(atoms.begin() + 10, atoms.begin() + 20));
  mol->NewGroup(4, atoms);
  for (auto _ : state) {
    QZGraphMolecule copy(*mol);
    benchmark::DoNotOptimize(copy.NumGroups());
  }
}
BENCHMARK(BM_CopyMoleculeWithGroups);

// The atom names of a real protein file (rdkit-data), as the PDB reader meets them.
void BM_PDBAtomNameLookup(benchmark::State& state) {
  std::vector<std::string> names;
  std::ifstream in("/usr/share/RDKit/Contrib/CalcLigRMSD/data/aurka_protein_2c6e.pdb");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("ATOM  ", 0) == 0 && line.size() >= 16) names.push_back(line.substr(12, 4));
  if (names.empty()) {
    state.SkipWithError("rdkit-data is not installed");
    return;
  }
  for (auto _ : state) {
    unsigned sum = 0;
    for (const std::string& name : names) sum += QZGetPDBAtomIndex(name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_PDBAtomNameLookup);

}  // namespace
