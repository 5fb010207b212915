// The Molecule screen (ScreenMolecule of the type-1 creator) on the molecules of
// first_5K.smi (rdkit-data), prepared by PrepareMolecule before timing, and on a family of
// structures that are hard on ring searches: honeycomb flakes (all their cycles even),
// coronene, cubane and a chain of 5000 carbons; the MDL (type 2) and SMARTS (type 3)
// screens on the same. scripts/bench_screen_rdkit.py times RDKit's Chem.PatternFingerprint
// on the same molecules; scripts/bench_screen.sh runs both.
//
// BM_ScreenMolecule/NCI, BM_MDLScreenMolecule/NCI, BM_SMARTSScreenMolecule/NCI: molecules
// per second. BM_ScreenMolecule/<structure> and the others: one screen.
// BM_ScreenQuery/Fragments: screens of explicit-bond SMARTS fragments, queries per second;
// BM_MDLScreenQuery/Fragments the same with the query-file form of the fragments;
// BM_SMARTSScreenQuery/<set>: the SMARTS screen of the queries of rdkit-data's functional
// groups, RLewis SMARTS and PAINS, and of the fragments as SMARTS, that it accepts.
// BM_ScreenRegistryFirstUse: making the three creators, as the registry's first use does.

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
#include "system/error_handler.h"

namespace {

using namespace QZChem;
using Molecules = std::vector<std::unique_ptr<QZGraphMolecule>>;

// The creators timed, by type id, with their benchmark name heads and fragment forms.
struct Timed {
  int typeId;
  const char* head;
  const char* fragments;
};
constexpr Timed kCreators[] = {
    {1, "BM_Screen", "smarts\t"}, {2, "BM_MDLScreen", "mdl\t"}, {3, "BM_SMARTSScreen", "smarts\t"}};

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

// The SMARTS of a query set that the creator accepts, prepared.
std::vector<std::unique_ptr<QZQMolBase>> Prepared(const QZSubSearchScreenCreatorBase& creator,
                                                  const std::vector<std::string>& smarts) {
  std::vector<std::unique_ptr<QZQMolBase>> out;
  for (const std::string& text : smarts) {
    std::unique_ptr<QZQMolBase> query;
    QZQMolBase::New(query);
    if (!QZParseSmarts(*query, text.c_str(), 0) || !creator.CanScreenQuery(*query, nullptr)) continue;
    creator.PrepareQuery(*query);
    out.push_back(std::move(query));
  }
  return out;
}

// The query sets of rdkit-data: the SMARTS field of each line (functional groups: after
// the name; PAINS: the first CSV field; RLewis: the first word).
std::vector<std::string> QuerySet(const std::string& name) {
  const std::string data = "/usr/share/RDKit/Data/";
  std::vector<std::string> out;
  const std::string path = name == "FunctionalGroups" ? data + "FunctionalGroups.txt"
                           : name == "RLewis"         ? data + "SmartsLib/RLewis_smarts.txt"
                                                      : data + "Pains/wehi_pains.csv";
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
    std::string smarts;
    if (name == "FunctionalGroups") {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      smarts = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
      smarts.erase(0, smarts.find_first_not_of(' '));
      smarts.erase(smarts.find_last_not_of(' ') + 1);
    } else if (name == "RLewis") {
      smarts = line.substr(0, line.find_first_of(" \t"));
    } else if (line[0] == '"') {
      smarts = line.substr(1, line.find('"', 1) - 1);  // the quoted first field
    } else {
      smarts = line.substr(0, line.find(','));
    }
    if (!smarts.empty()) out.push_back(smarts);
  }
  return out;
}

void ScreenQueries(benchmark::State& state, const std::vector<std::unique_ptr<QZQMolBase>>& queries) {
  const QZSubSearchScreenCreatorBase& creator = Creator(3);
  QZSubSearchScreen screen;
  for (auto _ : state)
    for (const auto& query : queries) benchmark::DoNotOptimize(creator.ScreenQuery(screen, *query));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
  state.counters["queries"] = static_cast<double>(queries.size());
}

void BM_ScreenRegistryFirstUse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(QZMakeSubSearchScreenCreators());
}
BENCHMARK(BM_ScreenRegistryFirstUse)->Unit(benchmark::kMillisecond);

bool RegisterAll() {
  // The query sets hold SMARTS this toolkit does not read; no word on them.
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  static std::vector<std::unique_ptr<QZQMolBase>> sets[3];
  const char* const names[] = {"FunctionalGroups", "RLewis", "PAINS"};
  for (std::size_t i = 0; i < 3; ++i) {
    sets[i] = Prepared(Creator(3), QuerySet(names[i]));
    benchmark::RegisterBenchmark((std::string("BM_SMARTSScreenQuery/") + names[i]).c_str(),
                                 [i](benchmark::State& state) { ScreenQueries(state, sets[i]); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const Timed& timed : kCreators) {
    const std::string head = timed.head;
    benchmark::RegisterBenchmark((head + "Molecule/NCI").c_str(),
                                 [&timed](benchmark::State& state) { ScreenNci(state, timed.typeId); })
        ->Unit(benchmark::kMillisecond);
    RegisterStructures(timed);
    benchmark::RegisterBenchmark((head + (timed.typeId == 3 ? "Query/SmartsFragments" : "Query/Fragments")).c_str(),
                                 [&timed](benchmark::State& state) { ScreenFragments(state, timed); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

const bool kRegistered = RegisterAll();

}  // namespace
