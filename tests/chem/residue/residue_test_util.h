#pragma once
// Molecules from SMILES and what residue perception wrote on their atoms.

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/residue.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/residue/perceive_residues.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem::Testing {

inline std::unique_ptr<QZGraphMolecule> FromSmiles(const std::string& smiles, bool explicitHydrogens = false) {
  auto mol = std::make_unique<QZGraphMolecule>();
  if (!QZReadSmiles(*mol, smiles)) return nullptr;
  if (explicitHydrogens) QZMakeHydrogensExplicit(*mol, false, false);
  return mol;
}

// One atom's residue as "NAME NUMBER CHAIN 'ATOMNAME'", e.g. "ALA 1 A ' CA '".
inline std::string Describe(const QZAtomBase& atom) {
  const QZResidue& r = QZAtomGetResidue(atom);
  return r.GetName() + " " + std::to_string(r.GetResidueNumber()) + " " + r.GetChainID() + " '" +
         (atom.GetName() ? atom.GetName() : "") + "'";
}

// Atoms picked before perception (which reorders the molecule) keep their identity.
inline std::vector<std::string> Describe(const std::vector<QZAtomBase*>& atoms) {
  std::vector<std::string> out;
  for (const QZAtomBase* atom : atoms) out.push_back(Describe(*atom));
  return out;
}

inline std::vector<QZAtomBase*> HeavyAtoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> out;
  for (QZAtomBase* atom : Atoms(mol))
    if (atom->GetAtomicNum() != 1) out.push_back(atom);
  return out;
}

}  // namespace QZChem::Testing
