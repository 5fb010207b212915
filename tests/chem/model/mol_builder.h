#pragma once
// Small molecules built from element lists and bond lists, for the model tests.

#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"

namespace QZChem::Testing {

struct BondDef {
  unsigned begin;
  unsigned end;
  unsigned order = 1;
};

// Adds atoms with the given atomic numbers (indices 0, 1, ... of the new atoms) and the
// given bonds between them to a molecule of any kind.
inline void AddAtomsAndBonds(QZMolBase& mol, std::initializer_list<unsigned> elements,
                             std::initializer_list<BondDef> bonds) {
  std::vector<QZAtomBase*> atoms;
  for (unsigned n : elements) atoms.push_back(mol.NewAtom(n));
  for (const BondDef& b : bonds) mol.NewBond(atoms.at(b.begin), atoms.at(b.end), b.order);
}

// A molecule of the given class with the given atoms and bonds.
template <class Mol>
std::unique_ptr<Mol> BuildMolOf(std::initializer_list<unsigned> elements, std::initializer_list<BondDef> bonds) {
  auto mol = std::make_unique<Mol>();
  AddAtomsAndBonds(*mol, elements, bonds);
  return mol;
}

// A graph molecule with the given atoms and bonds.
inline std::unique_ptr<QZGraphMolecule> BuildMol(std::initializer_list<unsigned> elements,
                                                 std::initializer_list<BondDef> bonds) {
  return BuildMolOf<QZGraphMolecule>(elements, bonds);
}

// The same as a multi-conformer molecule of the kind (QZNewMCMol), with its one empty
// conformer.
inline std::unique_ptr<QZMCMolBase> BuildMCMol(unsigned kind, std::initializer_list<unsigned> elements,
                                               std::initializer_list<BondDef> bonds) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(kind));
  AddAtomsAndBonds(*mol, elements, bonds);
  return mol;
}

// The atoms of a molecule in store order.
inline std::vector<QZAtomBase*> Atoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) out.push_back(it->Target());
  return out;
}

inline std::vector<QZBondBase*> Bonds(const QZMolBase& mol) {
  std::vector<QZBondBase*> out;
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) out.push_back(it->Target());
  return out;
}

// The elements an iterator yields, which it then deletes.
template <class T>
std::vector<T*> Drain(QZSystem::QZIterBase<T>* iter) {
  std::unique_ptr<QZSystem::QZIterBase<T>> owned(iter);
  std::vector<T*> out;
  for (; owned->IsValid(); owned->Next()) out.push_back(owned->Target());
  return out;
}

// The live conformers of a multi-conformer molecule in order.
inline std::vector<QZConfBase*> Confs(const QZMCMolBase& mol) { return Drain(mol.GetConfs()); }

// The indices of atoms or bonds, in their order.
template <class T>
std::vector<unsigned> Indices(const std::vector<T*>& elements) {
  std::vector<unsigned> out;
  for (const T* element : elements) out.push_back(element->GetIdx());
  return out;
}

// The atoms of another molecule at the indices of the given atoms.
inline std::vector<QZAtomBase*> Images(const std::vector<QZAtomBase*>& atoms, const std::vector<QZAtomBase*>& image) {
  std::vector<QZAtomBase*> out;
  for (const QZAtomBase* atom : atoms) out.push_back(image.at(atom->GetIdx()));
  return out;
}

// The first neighbour of an end of a bond that is not its other end, or null.
inline QZAtomBase* OtherNeighbour(const QZAtomBase* end, const QZAtomBase* other) {
  for (QZAtomBase* nbr : Drain(end->GetAtoms()))
    if (nbr != other) return nbr;
  return nullptr;
}

}  // namespace QZChem::Testing
