#pragma once
// Molecules of atoms at given positions, for the tests of perception from coordinates.

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "chem/model/mol_builder.h"

namespace QZChem::Testing {

struct PlacedAtom {
  unsigned element;
  std::array<double, 3> xyz;
};

// A molecule of the given dimension with the atoms at their positions and no bonds.
inline std::unique_ptr<QZGraphMolecule> PlaceAtoms(std::initializer_list<PlacedAtom> atoms, unsigned dimension = 3) {
  auto mol = std::make_unique<QZGraphMolecule>();
  for (const PlacedAtom& a : atoms) {
    QZAtomBase* atom = mol->NewAtom(a.element);
    mol->SetCoords(atom, a.xyz.data());
  }
  mol->SetDimension(dimension);
  return mol;
}

inline QZAtomBase* AddAtom(QZMolBase& mol, unsigned element, std::array<double, 3> xyz) {
  QZAtomBase* atom = mol.NewAtom(element);
  mol.SetCoords(atom, xyz.data());
  return atom;
}

// A residue record with the fields the tests vary.
inline QZResidue MakeResidue(std::string name, int number, char altLoc = ' ', std::string chain = "A", int model = 0,
                             int fragment = 0) {
  QZResidue r;
  r.SetName(std::move(name));
  r.SetResidueNumber(number);
  r.SetAltLoc(altLoc);
  r.SetChainID(std::move(chain));
  r.SetModelNumber(model);
  r.SetFragmentNumber(fragment);
  return r;
}

inline void SetResidue(QZAtomBase* atom, const QZResidue& residue, const char* atomName = nullptr) {
  QZAtomSetResidue(*atom, residue);
  if (atomName != nullptr) atom->SetName(atomName);
}

// The bonds as sorted (lower index, higher index, order) triples.
inline std::vector<std::array<unsigned, 3>> BondTriples(const QZMolBase& mol) {
  std::vector<std::array<unsigned, 3>> out;
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    unsigned a = bonds->Target()->GetBeginAtom()->GetIdx();
    unsigned b = bonds->Target()->GetEndAtom()->GetIdx();
    if (a > b) std::swap(a, b);
    out.push_back({a, b, bonds->Target()->GetOrder()});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The distance from the float coordinates, in double.
inline double Distance(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b) {
  float p[3], q[3];
  mol.GetCoords(a, p);
  mol.GetCoords(b, q);
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) sum += (static_cast<double>(p[k]) - q[k]) * (static_cast<double>(p[k]) - q[k]);
  return std::sqrt(sum);
}

}  // namespace QZChem::Testing
