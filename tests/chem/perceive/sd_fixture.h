#pragma once
// The molecules of three 3D SD files of rdkit-data as tests/data/geometry_sd.txt holds them
// (written by tests/data/make_geometry_fixture.py): atoms with coordinates, the file's
// Kekulé bonds and charges, and whether Open Babel gets the bond orders back.

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/placed_mol.h"

namespace QZChem::Testing {

struct SdMolecule {
  std::string name;
  bool openBabelRight = false;
  std::vector<unsigned> elements;
  std::vector<std::array<double, 3>> xyz;
  std::map<std::pair<unsigned, unsigned>, std::pair<unsigned, bool>> bonds;  // order, aromatic
  std::map<unsigned, int> charges;                                           // the non-zero ones
  bool hydrogens = false;                                                    // the file has its hydrogens

  std::unique_ptr<QZGraphMolecule> BareAtoms() const {
    auto mol = std::make_unique<QZGraphMolecule>();
    for (std::size_t i = 0; i < elements.size(); ++i) AddAtom(*mol, elements[i], xyz[i]);
    mol->SetDimension(3);
    return mol;
  }

  // The atoms with the file's bonds (Kekulé orders) and charges.
  std::unique_ptr<QZGraphMolecule> Build() const {
    auto mol = BareAtoms();
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    for (const auto& [ends, bond] : bonds) mol->NewBond(atoms.at(ends.first), atoms.at(ends.second), bond.first);
    for (const auto& [atom, charge] : charges) atoms.at(atom)->SetFormalCharge(charge);
    return mol;
  }
};

inline std::vector<SdMolecule> ReadSdFixture() {
  std::ifstream in(QZ_TEST_DATA_DIR "/geometry_sd.txt");
  std::vector<SdMolecule> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line.size() > 2 ? line.substr(2) : std::string());
    if (line[0] == 'M') {
      out.emplace_back();
      unsigned atoms, right;
      fields >> out.back().name >> atoms >> right;
      out.back().openBabelRight = right != 0;
    } else if (line[0] == 'A') {
      unsigned z;
      std::array<double, 3> p;
      while (fields >> z >> p[0] >> p[1] >> p[2]) {
        out.back().elements.push_back(z);
        out.back().hydrogens |= z == 1;
        out.back().xyz.push_back(p);
      }
    } else if (line[0] == 'B') {
      unsigned a, b, order, aromatic;
      while (fields >> a >> b >> order >> aromatic) out.back().bonds[{a, b}] = {order, aromatic != 0};
    } else if (line[0] == 'Q') {
      unsigned atom;
      int charge;
      while (fields >> atom >> charge) out.back().charges[atom] = charge;
    }
  }
  return out;
}

}  // namespace QZChem::Testing
