#pragma once
// A honeycomb sheet built atom by atom: a brick wall of rows x columns atoms of one element,
// each row a chain, neighbouring rows joined at every other position. Every face is a
// hexagon, so every cycle is even. Each atom gets hydrogens up to three connections.

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"

namespace QZChem::Testing {

inline std::unique_ptr<QZGraphMolecule> Honeycomb(unsigned rows, unsigned columns, unsigned element) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < rows * columns; ++i) atoms.push_back(mol->NewAtom(element));
  for (unsigned r = 0; r < rows; ++r)
    for (unsigned c = 0; c < columns; ++c) {
      if (c + 1 < columns) mol->NewBond(atoms[r * columns + c], atoms[r * columns + c + 1], 1);
      if (r + 1 < rows && (r + c) % 2 == 0) mol->NewBond(atoms[r * columns + c], atoms[(r + 1) * columns + c], 1);
    }
  for (QZAtomBase* atom : atoms) atom->SetImplicitHCount(3 - std::min(3u, atom->GetExplicitDegree()));
  return mol;
}

}  // namespace QZChem::Testing
