#pragma once
// The conformer sets of tests/data/nci_conformers.txt.gz (written by
// tests/data/make_conformer_fixture.py): NCI molecules with hydrogens, ten RDKit
// conformers each with MMFF energies and a few titles. Shared by the record tests and
// the benchmarks.

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "platform/buffer_codec.h"

namespace QZChem::Testing {

struct FixtureConformer {
  double energy = 0.0;
  std::string title;
  std::vector<double> xyz;
};

struct FixtureMolecule {
  std::string name;
  unsigned active = 0;
  std::vector<std::pair<unsigned, int>> atoms;  // atomic number, formal charge
  std::vector<std::array<unsigned, 3>> bonds;   // begin, end, order
  std::vector<FixtureConformer> confs;
};

// The fixture's molecules; none when the file cannot be read.
inline std::vector<FixtureMolecule> ReadConformerFixture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(file)), {});
  std::string text;
  if (!QZPlatform::QZDecompressBuffer(text, packed.data(), packed.size(), "gz")) return {};
  std::istringstream in(text);
  std::vector<FixtureMolecule> molecules;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "M") {
      molecules.emplace_back();
      unsigned atoms, bonds, confs;
      fields >> molecules.back().name >> atoms >> bonds >> confs >> molecules.back().active;
    } else if (key == "A") {
      unsigned z;
      int charge;
      while (fields >> z >> charge) molecules.back().atoms.emplace_back(z, charge);
    } else if (key == "B") {
      for (unsigned b, e, o; fields >> b >> e >> o;) molecules.back().bonds.push_back({b, e, o});
    } else if (key == "C") {
      FixtureConformer conf;
      fields >> conf.energy >> conf.title;
      if (conf.title == "-") conf.title.clear();
      molecules.back().confs.push_back(conf);
    } else if (key == "X") {
      for (double v; fields >> v;) molecules.back().confs.back().xyz.push_back(v);
    }
  }
  return molecules;
}

// The molecule as a multi-conformer molecule of the kind (1 float, 2 double, 4 half
// float), titled with its name, its stored conformer active.
inline QZMol BuildFixtureMolecule(const FixtureMolecule& m, unsigned kind) {
  QZMol mol(kind);
  std::vector<QZAtomBase*> atoms;
  for (const auto& [z, charge] : m.atoms) {
    atoms.push_back(mol->NewAtom(z));
    atoms.back()->SetFormalCharge(charge);
  }
  for (const auto& b : m.bonds) mol->NewBond(atoms[b[0]], atoms[b[1]], b[2]);
  mol->SetTitle(m.name);
  mol->DeleteConfs();
  QZConfBase* active = nullptr;
  for (std::size_t i = 0; i < m.confs.size(); ++i) {
    QZConfBase* conf = mol->NewConf(m.confs[i].xyz.data());
    conf->SetEnergy(m.confs[i].energy);
    if (!m.confs[i].title.empty()) conf->SetTitle(m.confs[i].title);
    if (i == m.active) active = conf;
  }
  if (active != nullptr) mol->SetActive(active);
  return mol;
}

}  // namespace QZChem::Testing
