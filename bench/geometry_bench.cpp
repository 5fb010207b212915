// Perception from coordinates on real structures of rdkit-data: bonds from distances,
// ring flags and bond orders from geometry, starting from the bare atoms each time.
// scripts/bench_geometry_openbabel.py runs this beside Open Babel's ConnectTheDots and
// PerceiveBondOrders on the same atoms and prints the ratio. Secondary structure and
// MacroModel types run on structures perceived beforehand; the script sets them beside
// DSSP and Open Babel's MacroModel writer.

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/elements.h"
#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "chem/perceive/bond_orders_3d.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/implicit_hydrogens.h"
#include "chem/perceive/macromodel_types.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/secondary_structure.h"

namespace {

using namespace QZChem;

// Builds molecules that hold only atoms and coordinates from one PDB file and three SD files, then
// times perception steps on copies of them. The small parsers here take just the fields the steps
// need, so no bonds from the files reach the molecules. Each benchmark loads its sources once and
// hands them to Run with the step to time. The connectivity benchmarks start from bare atoms,
// while the last two start from molecules that Perceived has already completed.
constexpr const char* kProtein = "/usr/share/RDKit/Contrib/CalcLigRMSD/data/6c83.pdb";
constexpr const char* kSdFiles[] = {
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
};

// Strips blanks only, not tabs or line ends. " C " gives "C", and an empty or all-blank field
// gives an empty string.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

QZAtomBase* Place(QZMolBase& mol, const std::string& symbol, double x, double y, double z) {
  QZAtomBase* atom = mol.NewAtom(QZGetAtomicNumFromSymbol(symbol.c_str()));
  const double xyz[3] = {x, y, z};
  mol.SetCoords(atom, xyz);
  return atom;
}

// The ATOM and HETATM records of a PDB file with their residue fields.
std::unique_ptr<QZGraphMolecule> ReadProteinAtoms(const char* path) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ATOM  ", 0) != 0 && line.rfind("HETATM", 0) != 0) continue;
    // Pads short records with blanks so that the fixed-column reads below stay in range; a record
    // without element columns then yields an empty element.
    line.resize(80, ' ');
    const std::string element = Trim(line.substr(76, 2));
    // With no element given, the first two columns of the atom name stand in: " CA " gives " C",
    // trimmed to "C".
    QZAtomBase* atom = Place(*mol, element.empty() ? Trim(line.substr(12, 2)) : element, std::stod(line.substr(30, 8)),
                             std::stod(line.substr(38, 8)), std::stod(line.substr(46, 8)));
    QZResidue residue;
    residue.SetName(line.substr(17, 3));
    residue.SetChainID(line.substr(21, 1));
    residue.SetResidueNumber(std::stoi(line.substr(22, 4)));
    residue.SetInsertCode(line[26]);
    residue.SetAltLoc(line[16]);
    residue.SetHetero(line[0] == 'H');
    QZAtomSetResidue(*atom, residue);
    // The name keeps its four columns untrimmed, blanks included.
    atom->SetName(line.substr(12, 4));
  }
  mol->SetDimension(3);
  return mol;
}

// The atoms of every molecule of V2000 SD files.
std::vector<std::unique_ptr<QZGraphMolecule>> ReadSdAtoms() {
  std::vector<std::unique_ptr<QZGraphMolecule>> out;
  for (const char* path : kSdFiles) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // Lines gather until the "$$$$" terminator, and only then become a molecule; lines after the
      // last terminator are dropped.
      if (line.rfind("$$$$", 0) != 0) {
        lines.push_back(line);
        continue;
      }
      auto mol = std::make_unique<QZGraphMolecule>();
      // The fourth line starts with the atom count in three columns: "  3" reads atoms from
      // lines[4] to lines[6]. A record of fewer than four lines gives a molecule without atoms.
      const unsigned atoms = lines.size() > 3 ? static_cast<unsigned>(std::stoi(lines[3].substr(0, 3))) : 0;
      // The second test stops at the end of a record that holds fewer atom lines than its count
      // claims.
      for (unsigned i = 0; i < atoms && 4 + i < lines.size(); ++i) {
        const std::string& a = lines[4 + i];
        Place(*mol, Trim(a.substr(31, 3)), std::stod(a.substr(0, 10)), std::stod(a.substr(10, 10)),
              std::stod(a.substr(20, 10)));
      }
      mol->SetDimension(3);
      out.push_back(std::move(mol));
      lines.clear();
    }
  }
  return out;
}

// The order matters: ring flags need the bonds that the first call makes, and bond orders are
// assigned to those same bonds.
void Perceive(QZMolBase& mol) {
  QZDetermineConnectivity(mol, true);
  QZAssignRingFlags(mol);
  QZAssignBondOrdersFromGeometry(mol);
}

template <class Step>
void Run(benchmark::State& state, const std::vector<std::unique_ptr<QZGraphMolecule>>& sources, Step step) {
  // A missing PDB file still gives one molecule, with no atoms, whereas missing SD files give an
  // empty list, so both cases are tested. Only the first molecule is looked at.
  if (sources.empty() || sources.front()->NumAtoms() == 0) {
    state.SkipWithError("rdkit-data is not installed");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<QZMolBase>> copies;
    // The steps change their molecule, so each pass works on fresh copies and the sources stay as
    // loaded. Copying is kept out of the time, but the copies are freed at the end of the pass
    // with the clock running.
    for (const auto& source : sources) copies.emplace_back(source->CreateMolCopy());
    state.ResumeTiming();
    for (auto& mol : copies) step(*mol);
    benchmark::DoNotOptimize(copies.front()->NumBonds());
  }
}

std::vector<std::unique_ptr<QZGraphMolecule>> Protein() {
  std::vector<std::unique_ptr<QZGraphMolecule>> out;
  out.push_back(ReadProteinAtoms(kProtein));
  return out;
}

void BM_ConnectivityProtein6c83(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the file is parsed on the first call only.
  static const auto sources = Protein();
  Run(state, sources, [](QZMolBase& mol) { QZDetermineConnectivity(mol, true); });
}
BENCHMARK(BM_ConnectivityProtein6c83)->Unit(benchmark::kMillisecond);

void BM_ConnectivityAndBondOrdersProtein6c83(benchmark::State& state) {
  static const auto sources = Protein();
  Run(state, sources, Perceive);
}
BENCHMARK(BM_ConnectivityAndBondOrdersProtein6c83)->Unit(benchmark::kMillisecond);

void BM_ConnectivityAndBondOrdersSdFiles(benchmark::State& state) {
  static const auto sources = ReadSdAtoms();
  Run(state, sources, Perceive);
}
BENCHMARK(BM_ConnectivityAndBondOrdersSdFiles)->Unit(benchmark::kMillisecond);

// The structures as a reader leaves them: bonds, orders, hydrogen counts, charges.
std::vector<std::unique_ptr<QZGraphMolecule>> Perceived(std::vector<std::unique_ptr<QZGraphMolecule>> sources) {
  // Takes the list by value and changes the molecules in place, so callers pass a temporary.
  // Hydrogen counts and charges come after Perceive because both depend on the bonds and their
  // orders.
  for (auto& mol : sources) {
    Perceive(*mol);
    QZAssignImplicitHydrogenCounts(*mol);
    QZAssignFormalChargesFromValence(*mol);
  }
  return sources;
}

void BM_SecondaryStructureProtein6c83(benchmark::State& state) {
  static const auto sources = Perceived(Protein());
  // Perception of bonds was done while the static was built, so only the secondary structure step
  // is timed.
  Run(state, sources, [](QZMolBase& mol) { benchmark::DoNotOptimize(QZPerceiveSecondaryStructure(mol, true)); });
}
BENCHMARK(BM_SecondaryStructureProtein6c83)->Unit(benchmark::kMillisecond);

void BM_MacroModelTypesSdFiles(benchmark::State& state) {
  static const auto sources = Perceived(ReadSdAtoms());
  Run(state, sources, [](QZMolBase& mol) { benchmark::DoNotOptimize(QZAssignMacroModelTypes(mol)); });
}
BENCHMARK(BM_MacroModelTypesSdFiles)->Unit(benchmark::kMillisecond);

}  // namespace
