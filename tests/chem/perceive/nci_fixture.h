/*
 * Parses a line-based text file into plain records and turns a record into a molecule graph. The
 * first character of a line picks the list that its fields go to, and an M line opens the record
 * that later lines add to, so it must come before them. Bonds name atoms by their 0-based position
 * in the element list. The ring and fragment values are only carried along, for a caller to
 * compare with its own results.
 */
#pragma once
// Molecule graphs of real molecules (the NCI sample of rdkit-data) with RDKit's answers,
// read from tests/data/nci_rings.txt (written by tests/data/make_ring_fixture.py).

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"

namespace QZChem::Testing {

struct NciMolecule {
  std::string name;
  std::vector<unsigned> elements;
  std::vector<std::pair<unsigned, unsigned>> bonds;
  unsigned fragments = 0;
  unsigned ringSystems = 0;
  std::vector<int> parts;
  std::vector<unsigned> atomRingSizes;  // smallest ring through each atom, 0 in a chain
  std::vector<unsigned> bondRingSizes;

  std::unique_ptr<QZGraphMolecule> Build() const {
    auto mol = std::make_unique<QZGraphMolecule>();
    std::vector<QZAtomBase*> atoms;
    for (unsigned z : elements) atoms.push_back(mol->NewAtom(z));
    // The order is 1 for every bond, as B lines hold only atom pairs; at() throws on an index past
    // the last atom.
    for (auto [a, b] : bonds) mol->NewBond(atoms.at(a), atoms.at(b), 1);
    return mol;
  }
};

inline std::vector<NciMolecule> ReadNciMolecules(const std::string& path) {
  std::vector<NciMolecule> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line.substr(2));
    switch (line[0]) {
      case 'M': {
        out.emplace_back();
        // Read only to step over them: the vectors get their sizes from the A and B lines.
        unsigned atoms, bonds;
        fields >> out.back().name >> atoms >> bonds >> out.back().fragments >> out.back().ringSystems;
        break;
      }
      case 'A':
        for (unsigned z; fields >> z;) out.back().elements.push_back(z);
        break;
      case 'B':
        for (unsigned a, b; fields >> a >> b;) out.back().bonds.emplace_back(a, b);
        break;
      case 'P':
        for (int p; fields >> p;) out.back().parts.push_back(p);
        break;
      case 'R':
        for (unsigned s; fields >> s;) out.back().atomRingSizes.push_back(s);
        break;
      case 'Q':
        for (unsigned s; fields >> s;) out.back().bondRingSizes.push_back(s);
        break;
    }
  }
  return out;
}

}  // namespace QZChem::Testing
