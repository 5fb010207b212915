// The Molecule screen (ScreenMolecule of the type-1 creator) on the molecules of
// first_5K.smi (rdkit-data), prepared by PrepareMolecule before timing, and on a family of
// structures that are hard on ring searches: honeycomb flakes (all their cycles even),
// coronene, cubane and a chain of 5000 carbons; the MDL screen (type 2) on the same.
// scripts/bench_screen_rdkit.py times RDKit's Chem.PatternFingerprint on the same
// molecules; scripts/bench_screen.sh runs both.
//
// BM_ScreenMolecule/NCI, BM_MDLScreenMolecule/NCI: molecules per second.
// BM_ScreenMolecule/<structure>, BM_MDLScreenMolecule/<structure>: one screen.
// BM_ScreenQuery/Fragments: screens of explicit-bond SMARTS fragments, queries per second;
// BM_MDLScreenQuery/Fragments the same with the query-file form of the fragments.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/model/graph_mol.h"
#include "chem/screen/screen_registry.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search_screen.h"
#include "chem/smiles/read_smiles.h"

namespace {

using namespace QZChem;
using Molecules = std::vector<std::unique_ptr<QZGraphMolecule>>;

// The creators timed, by type id, with their benchmark name heads and fragment forms.
struct Timed {
  int typeId;
  const char* head;
  const char* fragments;
};
constexpr Timed kCreators[] = {{1, "BM_Screen", "smarts\t"}, {2, "BM_MDLScreen", "mdl\t"}};

const QZSubSearchScreenCreatorBase& Creator(int typeId) { return *QZGetSubSearchScreenRegistry().GetCreator(typeId); }

// first_5K prepared by the creator.
const Molecules& Nci(int typeId) {
  static Molecules mols[4];
  if (mols[typeId].empty()) {
    mols[typeId] = QZBench::ReadMolecules(QZBench::kNci);
    for (auto& mol : mols[typeId]) Creator(typeId).PrepareMolecule(*mol);
  }
  return mols[typeId];
}

void ScreenNci(benchmark::State& state, int typeId) {
  const Molecules& mols = Nci(typeId);
  const QZSubSearchScreenCreatorBase& creator = Creator(typeId);
  QZSubSearchScreen screen;
  for (auto _ : state)
    for (const auto& mol : mols) benchmark::DoNotOptimize(creator.ScreenMolecule(screen, *mol));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
}

// A honeycomb flake as a brick wall of rows x columns carbons: hexagonal faces only.
std::unique_ptr<QZGraphMolecule> Flake(unsigned rows, unsigned columns) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < rows * columns; ++i) atoms.push_back(mol->NewAtom(6u));
  for (unsigned r = 0; r < rows; ++r)
    for (unsigned c = 0; c < columns; ++c) {
      if (c + 1 < columns) mol->NewBond(atoms[r * columns + c], atoms[r * columns + c + 1], 1);
      if (r + 1 < rows && (r + c) % 2 == 0) mol->NewBond(atoms[r * columns + c], atoms[(r + 1) * columns + c], 1);
    }
  return mol;
}

std::unique_ptr<QZGraphMolecule> FromSmiles(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  QZReadSmiles(*mol, smiles);
  return mol;
}

void ScreenOne(benchmark::State& state, const QZSubSearchScreenCreatorBase& creator, const QZGraphMolecule& prepared) {
  QZSubSearchScreen screen;
  for (auto _ : state) benchmark::DoNotOptimize(creator.ScreenMolecule(screen, prepared));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["bits"] = static_cast<double>(screen.CountBits());
}

void RegisterStructures(const Timed& timed) {
  struct Structure {
    std::string name;
    std::unique_ptr<QZGraphMolecule> mol;
  };
  static std::vector<Structure> all[4];
  std::vector<Structure>& structures = all[timed.typeId];
  const QZSubSearchScreenCreatorBase& creator = Creator(timed.typeId);
  for (const auto& [rows, columns] : std::vector<std::pair<unsigned, unsigned>>{{8, 8}, {10, 10}, {4, 30}})
    structures.push_back({"flake" + std::to_string(rows) + "x" + std::to_string(columns), Flake(rows, columns)});
  structures.push_back({"coronene", FromSmiles("c1cc2ccc3ccc4ccc5ccc6ccc1c7c2c3c4c5c67")});
  structures.push_back({"cubane", FromSmiles("C12C3C4C1C5C2C3C45")});
  structures.push_back({"chain5000", FromSmiles(std::string(5000, 'C'))});
  for (Structure& s : structures) {
    creator.PrepareMolecule(*s.mol);
    const QZGraphMolecule* mol = s.mol.get();
    benchmark::RegisterBenchmark((std::string(timed.head) + "Molecule/" + s.name).c_str(),
                                 [&creator, mol](benchmark::State& state) { ScreenOne(state, creator, *mol); })
        ->Unit(benchmark::kMillisecond);
  }
}

// The fragments of one form that the creator accepts, prepared.
std::vector<std::unique_ptr<QZQMolBase>> Fragments(const Timed& timed) {
  std::vector<std::unique_ptr<QZQMolBase>> out;
  const QZSubSearchScreenCreatorBase& creator = Creator(timed.typeId);
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/tests/data/screen_fragments.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(timed.fragments, 0) != 0) continue;
    std::unique_ptr<QZQMolBase> query;
    QZQMolBase::New(query);
    if (!QZParseSmarts(*query, line.substr(line.rfind('\t') + 1).c_str(), 0) || !creator.CanScreenQuery(*query, nullptr))
      continue;
    creator.PrepareQuery(*query);
    out.push_back(std::move(query));
  }
  return out;
}

void ScreenFragments(benchmark::State& state, const Timed& timed) {
  const auto queries = Fragments(timed);
  const QZSubSearchScreenCreatorBase& creator = Creator(timed.typeId);
  QZSubSearchScreen screen;
  for (auto _ : state)
    for (const auto& query : queries) benchmark::DoNotOptimize(creator.ScreenQuery(screen, *query));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
}

bool RegisterAll() {
  for (const Timed& timed : kCreators) {
    const std::string head = timed.head;
    benchmark::RegisterBenchmark((head + "Molecule/NCI").c_str(),
                                 [&timed](benchmark::State& state) { ScreenNci(state, timed.typeId); })
        ->Unit(benchmark::kMillisecond);
    RegisterStructures(timed);
    benchmark::RegisterBenchmark((head + "Query/Fragments").c_str(),
                                 [&timed](benchmark::State& state) { ScreenFragments(state, timed); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

const bool kRegistered = RegisterAll();

}  // namespace
