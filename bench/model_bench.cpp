// Hot paths of the molecule model: building molecules, walking neighbours, copying,
// deleting and purging, components and rings.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/atom_bond_set.h"
#include "chem/model/graph_mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/components.h"
#include "chem/perceive/rings.h"

namespace {

using namespace QZChem;

// A drug-sized molecule of 50 heavy atoms: a chain of rings and branches (5 rings).
void Build50(QZMolBase& mol) {
  // Kept by index so that the bond loops below can name atoms by their place in the chain.
  QZAtomBase* atoms[50];
  // The first test wins: atom 38 satisfies both (38 % 7 is 3 and 38 % 11 is 5) and becomes
  // nitrogen. The result is 7 nitrogens, 4 oxygens (5, 16, 27, 49) and 39 carbons.
  for (unsigned i = 0; i < 50; ++i) atoms[i] = mol.NewAtom(i % 7 == 3 ? 7u : i % 11 == 5 ? 8u : 6u);
  for (unsigned i = 1; i < 50; ++i) mol.NewBond(atoms[i - 1], atoms[i], i % 4 == 0 ? 2 : 1);
  // Each extra bond closes a six-membered ring over the chain: start 2 joins atoms 2 and 7, so
  // atoms 2 to 7 form the ring. With the 49 chain bonds this makes 54 bonds.
  for (unsigned start : {2u, 12u, 22u, 32u, 42u}) mol.NewBond(atoms[start], atoms[start + 5], 1);
}

// Three components: the 50-atom molecule, a sodium and a water.
void BuildSalt(QZMolBase& mol) {
  Build50(mol);
  // BM_DeleteAndPurge strips these additions by index: sodium is 50, the water oxygen 51 and its
  // hydrogens 52 and 53. Adding atoms or changing their order here means changing its loop too.
  mol.NewAtom(11u);
  QZAtomBase* o = mol.NewAtom(8u);
  mol.NewBond(o, mol.NewAtom(1u), 1);
  mol.NewBond(o, mol.NewAtom(1u), 1);
}

// The molecule is constructed and destroyed inside the loop, so both costs are part of the time.
// Items are atoms, 50 per iteration.
void BM_Build50AtomMolecule(benchmark::State& state) {
  for (auto _ : state) {
    QZGraphMolecule mol;
    Build50(mol);
    benchmark::DoNotOptimize(mol.NumBonds());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Build50AtomMolecule);

// Building into one molecule that is cleared each time: the pools are reused.
void BM_Build50AtomMoleculeReused(benchmark::State& state) {
  QZGraphMolecule mol;
  for (auto _ : state) {
    // Without the clear, every iteration would add another 50 atoms to the same molecule. Its cost
    // is part of the measurement.
    mol.Clear();
    Build50(mol);
    benchmark::DoNotOptimize(mol.NumBonds());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Build50AtomMoleculeReused);

// Each atom's neighbour iterator is a separate object owned by a unique_ptr, so creating and
// freeing it is timed with the walk. One pass visits 108 neighbours (both ends of 54 bonds), but
// the rate counts the 50 starting atoms.
void BM_IterateNeighbours(benchmark::State& state) {
  QZGraphMolecule mol;
  Build50(mol);
  for (auto _ : state) {
    unsigned sum = 0;
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      std::unique_ptr<QZAtomIter> nbrs(atoms->Target()->GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next()) sum += nbrs->Target()->GetIdx();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_IterateNeighbours);

// The same walk once some bond of every atom is marked deleted (filtered iterators).
void BM_IterateNeighboursWithDeletions(benchmark::State& state) {
  QZGraphMolecule mol;
  Build50(mol);
  // Deletes atoms 0, 10, 20, 30 and 40. PurgeDeleted is not called, so the timed walk runs on a
  // molecule that still holds its deletion marks.
  for (unsigned i = 0; i < 50; i += 10) mol.DeleteAtom(mol.GetAtom(QZHasIdx<QZAtomBase>(int(i))));
  for (auto _ : state) {
    unsigned sum = 0;
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      std::unique_ptr<QZAtomIter> nbrs(atoms->Target()->GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next()) sum += nbrs->Target()->GetIdx();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_IterateNeighboursWithDeletions);

// Looks up each of the 54 bonds from its two end atoms. The bond pointers are gathered beforehand
// to keep the molecule's bond iterator out of the timing, and the comparison with the known bond
// gives a result that depends on every lookup.
void BM_GetBondBetweenAtoms(benchmark::State& state) {
  QZGraphMolecule mol;
  Build50(mol);
  std::vector<QZBondBase*> bonds;
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) bonds.push_back(it->Target());
  for (auto _ : state) {
    unsigned found = 0;
    for (QZBondBase* b : bonds) found += mol.GetBond(b->GetBeginAtom(), b->GetEndAtom()) == b;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(bonds.size()));
}
BENCHMARK(BM_GetBondBetweenAtoms);

void BM_CopyMolecule(benchmark::State& state) {
  QZGraphMolecule mol;
  Build50(mol);
  // Three floats for each of the 50 atoms. Coordinates and title are set before timing so that the
  // source is more than a bare graph.
  std::vector<float> xyz(3 * 50, 1.0f);
  mol.SetCoords(xyz.data());
  mol.SetTitle("benchmark");
  for (auto _ : state) {
    std::unique_ptr<QZMolBase> copy(mol.CreateMolCopy());
    benchmark::DoNotOptimize(copy->NumAtoms());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_CopyMolecule);

void BM_DeleteAndPurge(benchmark::State& state) {
  QZGraphMolecule source;
  BuildSalt(source);
  for (auto _ : state) {
    // Deletion uses up the molecule, so every iteration needs a fresh copy, made with the clock
    // stopped. The copy's destruction at the end of the body is still timed.
    state.PauseTiming();
    QZGraphMolecule mol(source);
    state.ResumeTiming();
    // Strip the water and the sodium, as a desalting step would.
    for (unsigned idx = 50; idx < 54; ++idx) mol.DeleteAtom(mol.GetAtom(QZHasIdx<QZAtomBase>(int(idx))));
    // Purging waits until all four atoms are marked, because the loop above finds them by index.
    // The 50 atoms of the main molecule remain.
    mol.PurgeDeleted();
    benchmark::DoNotOptimize(mol.NumAtoms());
  }
}
BENCHMARK(BM_DeleteAndPurge);

void BM_ComponentsOfThreeComponentMolecule(benchmark::State& state) {
  QZGraphMolecule mol;
  BuildSalt(mol);
  // Sized by the highest atom index bound rather than the atom count, since the component numbers
  // are stored by atom index.
  std::vector<int> parts(mol.GetMaxAtomIdx());
  for (auto _ : state) benchmark::DoNotOptimize(QZDetermineComponents(mol, parts.data()));
  state.SetItemsProcessed(state.iterations() * mol.NumAtoms());
}
BENCHMARK(BM_ComponentsOfThreeComponentMolecule);

void BM_AssignRingFlags(benchmark::State& state) {
  QZGraphMolecule mol;
  Build50(mol);
  for (auto _ : state) {
    // Clearing the flag puts every iteration in the same state as the first, with rings not yet
    // perceived.
    mol.SetPerceived(PerceivedFlag::Rings, false);
    QZAssignRingFlags(mol);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_AssignRingFlags);

void BM_SmallestRingSizeOfEveryAtom(benchmark::State& state) {
  QZGraphMolecule mol;
  Build50(mol);
  // Ring flags are set once before timing, so the loop measures only the ring size queries. 30 of
  // the 50 atoms lie in the six-membered rings; the other 20 are plain chain atoms.
  QZAssignRingFlags(mol);
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  for (auto _ : state) {
    unsigned sum = 0;
    for (QZAtomBase* a : atoms) sum += QZAtomSmallestRingSize(*a);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_SmallestRingSizeOfEveryAtom);

// Ring flags and components of a long chain: linear, no deep call stack.
void BM_RingFlagsOfLongChain(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  QZGraphMolecule mol;
  QZAtomBase* previous = mol.NewAtom(6u);
  for (unsigned i = 1; i < n; ++i) {
    QZAtomBase* atom = mol.NewAtom(6u);
    mol.NewBond(previous, atom, 1);
    previous = atom;
  }
  for (auto _ : state) {
    mol.SetPerceived(PerceivedFlag::Rings, false);
    QZAssignRingFlags(mol);
  }
  // Counting atoms makes the two chain lengths comparable: with linear cost, the rate for 1000 and
  // 100000 atoms stays about the same.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RingFlagsOfLongChain)->Arg(1000)->Arg(100000);

// Filling an atom-bond set with every atom and bond of a chain (a group over a whole
// protein): time per element stays flat as the set grows.
void BM_FillAtomBondSet(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> atoms{mol.NewAtom(6u)};
  std::vector<QZBondBase*> bonds;
  for (unsigned i = 1; i < n; ++i) {
    atoms.push_back(mol.NewAtom(6u));
    bonds.push_back(mol.NewBond(atoms[i - 1], atoms[i], 1));
  }
  for (auto _ : state) {
    QZAtomBondSet set;
    set.AddAtoms(atoms);
    set.AddBonds(bonds);
    benchmark::DoNotOptimize(set.NumAtoms());
  }
  // A chain of n atoms has n - 1 bonds, so each fill adds 2n - 1 elements: 19 for n = 10.
  state.SetItemsProcessed(state.iterations() * (2 * n - 1));
}
BENCHMARK(BM_FillAtomBondSet)->Arg(10)->Arg(1000)->Arg(50000);

// Real molecules: the graphs of the NCI sample of rdkit-data kept for the ring tests.
struct Graph {
  std::vector<unsigned> elements;
  // Pairs of zero-based positions in elements; BuildNci indexes its atoms with them directly.
  std::vector<std::pair<unsigned, unsigned>> bonds;
};

// Parses the file on the first call and keeps the graphs for later calls. An M line starts a
// molecule, and the A and B lines after it add to the latest one, so M must come first. For
// example, "A 6 6 8" adds two carbons and an oxygen, and "B 0 1 1 2" bonds them in a row.
const std::vector<Graph>& NciGraphs() {
  static const std::vector<Graph> graphs = [] {
    std::vector<Graph> out;
    std::ifstream in(QZ_SOURCE_DIR "/tests/data/nci_rings.txt");
    std::string line;
    while (std::getline(in, line)) {
      // substr(2) below throws on a line shorter than two characters, so such lines are skipped.
      if (line.size() < 2) continue;
      std::istringstream fields(line.substr(2));
      if (line[0] == 'M') out.emplace_back();
      if (line[0] == 'A')
        for (unsigned z; fields >> z;) out.back().elements.push_back(z);
      if (line[0] == 'B')
        for (unsigned a, b; fields >> a >> b;) out.back().bonds.emplace_back(a, b);
    }
    return out;
  }();
  return graphs;
}

std::vector<std::unique_ptr<QZGraphMolecule>> BuildNci() {
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  for (const Graph& g : NciGraphs()) {
    auto mol = std::make_unique<QZGraphMolecule>();
    std::vector<QZAtomBase*> atoms;
    for (unsigned z : g.elements) atoms.push_back(mol->NewAtom(z));
    // The graphs hold no bond orders, so every bond is made single. All atoms must exist before
    // this loop, as bonds refer to them by position.
    for (auto [a, b] : g.bonds) mol->NewBond(atoms[a], atoms[b], 1);
    mols.push_back(std::move(mol));
  }
  return mols;
}

void BM_NciBuild(benchmark::State& state) {
  // The temporary vector is destroyed within the iteration, so freeing the molecules is timed
  // along with building them. Items are molecules here, not atoms.
  for (auto _ : state) benchmark::DoNotOptimize(BuildNci().size());
  state.SetItemsProcessed(state.iterations() * int64_t(NciGraphs().size()));
}
BENCHMARK(BM_NciBuild);

// What a desalting pass starts with: components, then ring flags, of every molecule.
void BM_NciComponentsAndRingFlags(benchmark::State& state) {
  auto mols = BuildNci();
  std::vector<int> parts;
  for (auto _ : state) {
    for (auto& mol : mols) {
      // One buffer serves all molecules; once it has grown to the largest, resizing no longer
      // allocates.
      parts.resize(mol->GetMaxAtomIdx());
      benchmark::DoNotOptimize(QZDetermineComponents(*mol, parts.data()));
      mol->SetPerceived(PerceivedFlag::Rings, false);
      QZAssignRingFlags(*mol);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(mols.size()));
}
BENCHMARK(BM_NciComponentsAndRingFlags);

// Unlike BM_CopyMolecule, the sources have no coordinates or title set, so this measures copying
// graphs of varied size. Each copy is freed before the next is made.
void BM_NciCopy(benchmark::State& state) {
  auto mols = BuildNci();
  for (auto _ : state)
    for (auto& mol : mols) {
      std::unique_ptr<QZMolBase> copy(mol->CreateMolCopy());
      benchmark::DoNotOptimize(copy->NumAtoms());
    }
  state.SetItemsProcessed(state.iterations() * int64_t(mols.size()));
}
BENCHMARK(BM_NciCopy);

}  // namespace
