#pragma once
// Molecules read from SMILES and ranked, for the canonical-ranking tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem::Testing {

// The molecule a SMILES reader gives; a text it cannot read is a test bug.
inline std::unique_ptr<QZGraphMolecule> ReadMol(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  return mol;
}

// A state over every atom of the molecule with its implicit hydrogen counts.
inline std::unique_ptr<QZCanonRanking> StateFor(const QZMolBase& mol, std::uint32_t flavor = 0) {
  auto state = std::make_unique<QZCanonRanking>(mol, flavor);
  QZCanonLoadImplicitHCounts(*state);
  state->AddAtomsInState();
  return state;
}

// The class position of every atom, in the molecule's atom order.
inline std::vector<int> Positions(const QZCanonRanking& state) {
  std::vector<int> out;
  for (const QZAtomBase* atom : Atoms(state.Mol())) out.push_back(state.AtomRecord(*atom).classPosition);
  return out;
}

// Class positions after a ranking without tie-breaking.
inline std::vector<int> Ranks(const QZMolBase& mol, void (*rank)(QZCanonRanking&), std::uint32_t flavor = 0) {
  auto state = StateFor(mol, flavor);
  rank(*state);
  return Positions(*state);
}

}  // namespace QZChem::Testing

namespace QZChem::Testing {

// The molecule as a labelled graph in its atom order: per position the atom's
// invariants, then the bonds as sorted position pairs with their order (aromatic bonds
// as "ar", since tied Kekulé forms may put double bonds elsewhere). Two molecules with
// equal texts are the same labelled graph.
inline std::string LabelledGraph(const QZMolBase& mol) {
  const std::vector<QZAtomBase*> atoms = Atoms(mol);
  std::vector<int> position(mol.GetMaxAtomIdx(), -1);
  std::string out;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const QZAtomBase* a = atoms[i];
    position[a->GetIdx()] = static_cast<int>(i);
    out += std::to_string(a->GetAtomicNum()) + "," + std::to_string(a->GetFormalCharge()) + "," +
           std::to_string(a->GetImplicitHCount()) + "," + std::to_string(a->GetIsotope()) + "," +
           std::to_string(a->GetMapIdx()) + (a->IsAromatic() ? "a" : "") + (a->IsInRing() ? "r" : "") + " ";
  }
  std::vector<std::string> bonds;
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) {
    const QZBondBase* b = it->Target();
    int p = position[b->GetBeginIdx()], q = position[b->GetEndIdx()];
    if (p > q) std::swap(p, q);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%06d-%06d:%s", p, q,
                  b->IsAromatic() ? "ar" : std::to_string(b->GetOrder()).c_str());
    bonds.emplace_back(buf);
  }
  std::sort(bonds.begin(), bonds.end());
  for (const std::string& b : bonds) out += "|" + b;
  return out;
}

// A copy of the molecule with its atoms and bonds in a random order (indices renumbered,
// every atom's bond list in the new bond order).
inline std::unique_ptr<QZGraphMolecule> Shuffled(const QZMolBase& mol, std::mt19937& random) {
  QZGraphMolecule work(mol);
  std::vector<QZAtomBase*> atoms = Atoms(work);
  std::shuffle(atoms.begin(), atoms.end(), random);
  work.OrderAtoms(atoms);
  std::vector<QZBondBase*> bonds = Bonds(work);
  std::shuffle(bonds.begin(), bonds.end(), random);
  work.OrderBonds(bonds);
  return std::make_unique<QZGraphMolecule>(work);
}

}  // namespace QZChem::Testing
