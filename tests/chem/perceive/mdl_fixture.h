#pragma once
// The molecules of tests/data/mdl_stereo_rdkit.txt (written by
// tests/data/make_mdl_stereo_fixture.py): rdkit-data's egfr.sdf laid out in 2D with RDKit's
// wedges, and the MDL parity RDKit's stereo implies for each centre. Read by the MDL stereo
// tests and the MDL stereo benchmark.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "system/iterator.h"

namespace QZChem::Testing {

struct WedgedMolecule {
  struct Atom {
    unsigned z;
    float x, y;
    int charge;
    unsigned hydrogens;
  };
  struct Bond {
    unsigned first, second, order;
    int code;
  };
  std::string name;
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::vector<std::pair<unsigned, unsigned>> centres;  // atom, MDL parity

  // The molecule as an MDL reader leaves it before stereo: atoms at their 2D positions,
  // Kekulé bonds, and the file's wedges and hashes as marks.
  std::unique_ptr<QZGraphMolecule> Build() const {
    auto mol = std::make_unique<QZGraphMolecule>();
    mol->SetTitle(name);
    for (const Atom& a : atoms) {
      QZAtomBase* atom = mol->NewAtom(a.z);
      atom->SetFormalCharge(a.charge);
      atom->SetImplicitHCount(a.hydrogens);
      const float xyz[3] = {a.x, a.y, 0.0f};
      mol->SetCoords(atom, xyz);
    }
    const std::vector<QZAtomBase*> list = QZSystem::QZDrainIter(mol->GetAtoms());
    for (const Bond& b : bonds) {
      QZBondBase* bond = mol->NewBond(list.at(b.first), list.at(b.second), b.order);
      if (b.code == 1) QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Wedge);
      if (b.code == 6) QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Hash);
    }
    mol->SetDimension(2);
    return mol;
  }
};

// The molecules of the fixture file at the path (empty when it cannot be read).
inline std::vector<WedgedMolecule> ReadWedgedMolecules(const std::string& path) {
  std::ifstream in(path);
  std::vector<WedgedMolecule> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line.size() > 2 ? line.substr(2) : std::string());
    if (line[0] == 'M') {
      out.emplace_back();
      fields >> out.back().name;
    } else if (line[0] == 'A') {
      WedgedMolecule::Atom a;
      while (fields >> a.z >> a.x >> a.y >> a.charge >> a.hydrogens) out.back().atoms.push_back(a);
    } else if (line[0] == 'B') {
      WedgedMolecule::Bond b;
      while (fields >> b.first >> b.second >> b.order >> b.code) out.back().bonds.push_back(b);
    } else if (line[0] == 'P') {
      unsigned atom, parity;
      while (fields >> atom >> parity) out.back().centres.emplace_back(atom, parity);
    }
  }
  return out;
}

}  // namespace QZChem::Testing
