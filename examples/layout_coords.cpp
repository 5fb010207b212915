// Lays out molecules read from SMILES and prints their 2D coordinates.
//
//   layout_coords < file.smi
//
// Reads one SMILES per line (anything after the first space or tab is ignored) and
// prints one line per input line, tab-separated:
//
//   line number, microseconds spent in the layout, atom count, then for each atom
//   "Z,x,y" separated by ';', then each bond as "i-j" (0-based atom positions) separated
//   by ';'
//
// A line that does not parse prints the line number and "error".

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

int main() {
  using namespace QZChem;
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  std::string line;
  for (unsigned n = 1; std::getline(std::cin, line); ++n) {
    const std::string smiles = line.substr(0, line.find_first_of(" \t"));
    QZGraphMolecule mol;
    if (smiles.empty() || !QZReadSmiles(mol, smiles)) {
      std::printf("%u\terror\n", n);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ok = QZGenerate2DCoords(mol, false);
    const auto stop = std::chrono::steady_clock::now();
    if (!ok) {
      std::printf("%u\terror\n", n);
      continue;
    }
    std::unordered_map<const QZAtomBase*, unsigned> position;
    std::string atoms, bonds;
    char buffer[96];
    for (std::unique_ptr<QZAtomIter> it(mol.GetAtoms()); it->IsValid(); it->Next()) {
      double xyz[3];
      mol.GetCoords(it->Target(), xyz);
      const unsigned i = static_cast<unsigned>(position.size());
      position[it->Target()] = i;
      std::snprintf(buffer, sizeof buffer, "%s%u,%.5f,%.5f", i ? ";" : "", it->Target()->GetAtomicNum(), xyz[0],
                    xyz[1]);
      atoms += buffer;
    }
    for (std::unique_ptr<QZBondIter> it(mol.GetBonds()); it->IsValid(); it->Next()) {
      std::snprintf(buffer, sizeof buffer, "%s%u-%u", bonds.empty() ? "" : ";", position[it->Target()->GetBeginAtom()],
                    position[it->Target()->GetEndAtom()]);
      bonds += buffer;
    }
    const double micros = std::chrono::duration<double, std::micro>(stop - start).count();
    std::printf("%u\t%.2f\t%zu\t%s\t%s\n", n, micros, position.size(), atoms.c_str(), bonds.c_str());
  }
  return 0;
}
