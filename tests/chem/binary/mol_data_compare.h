#pragma once
// Comparing what two molecules carry beside atoms and bonds: SD, PDB and CIF data,
// residues, groups and reaction roles.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/cif_block.h"
#include "chem/model/group.h"
#include "chem/model/mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"

namespace QZChem::Testing {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// The pairs an iterator of copies gives; it is deleted.
inline TextPairs PairsOf(QZSystem::QZIterBase<QZSDDataPair>* iter) {
  const std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(iter);  // owns the copies
  TextPairs out;
  for (; pairs->IsValid(); pairs->Next()) out.emplace_back(pairs->Target()->tag, pairs->Target()->value);
  return out;
}

inline TextPairs SDPairs(const QZSystem::QZBase& object) { return PairsOf(QZGetSDDataPairCopies(object)); }
inline TextPairs PDBPairs(const QZSystem::QZBase& object) { return PairsOf(QZGetPDBDataPairCopies(object)); }

// The first field in which two residues differ, or "".
inline std::string ResidueDifference(const QZResidue& a, const QZResidue& b) {
  if (a.GetName() != b.GetName()) return "name";
  if (a.GetOccupancy() != b.GetOccupancy()) return "occupancy";
  if (a.GetBFactor() != b.GetBFactor()) return "B-factor";
  if (a.GetResidueNumber() != b.GetResidueNumber()) return "residue number";
  if (a.GetSerialNumber() != b.GetSerialNumber()) return "serial number";
  if (a.GetModelNumber() != b.GetModelNumber()) return "model number";
  if (a.GetFragmentNumber() != b.GetFragmentNumber()) return "fragment number";
  if (a.GetSecondaryStructure() != b.GetSecondaryStructure()) return "secondary structure";
  if (a.GetAltLoc() != b.GetAltLoc()) return "alternate location";
  if (a.GetInsertCode() != b.GetInsertCode()) return "insertion code";
  if (a.IsHetero() != b.IsHetero()) return "hetero flag";
  if (a.GetSeqIndex() != b.GetSeqIndex()) return "index";
  if (a.GetChainID() != b.GetChainID()) return "chain";
  if (a.GetSubChainID() != b.GetSubChainID()) return "subchain";
  if (a.GetEntityID() != b.GetEntityID()) return "entity";
  return "";
}

inline std::vector<QZAtomBase*> AtomList(const QZMolBase& mol) { return Drain(mol.GetAtoms()); }

// Each group's type and its atoms' and bonds' indices.
inline std::vector<std::vector<unsigned>> GroupSummary(const QZMolBase& mol) {
  std::vector<std::vector<unsigned>> out;
  std::unique_ptr<QZGroupIter> groups(mol.GetGroups());
  for (; groups->IsValid(); groups->Next()) {
    const QZGroupBase& group = *groups->Target();
    std::vector<unsigned> row{group.GetGroupType()};
    std::unique_ptr<QZAtomIter> atoms(group.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) row.push_back(atoms->Target()->GetIdx());
    row.push_back(~0u);
    std::unique_ptr<QZBondIter> bonds(group.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) row.push_back(bonds->Target()->GetIdx());
    out.push_back(std::move(row));
  }
  return out;
}

// The first difference in what the objects carry (SD, PDB and CIF data, groups, the
// residues and reaction roles of their atoms, in order), or "". An atom without a
// residue counts as one with the default residue: a residue record gives every atom one.
inline std::string CarriedDataDifference(const QZMolBase& a, const QZMolBase& b) {
  if (SDPairs(a) != SDPairs(b)) return "SD data";
  if (PDBPairs(a) != PDBPairs(b)) return "PDB data";
  if (QZGetCIFBlock(a) != QZGetCIFBlock(b)) return "CIF header";
  if (GroupSummary(a) != GroupSummary(b)) return "groups";
  if (a.IsRxn() != b.IsRxn()) return "reaction flag";
  const auto atomsA = AtomList(a);
  const auto atomsB = AtomList(b);
  if (atomsA.size() != atomsB.size()) return "atom count";
  for (std::size_t i = 0; i < atomsA.size(); ++i) {
    const std::string where = "atom " + std::to_string(i) + ": ";
    const std::string residue = ResidueDifference(QZAtomGetResidue(*atomsA[i]), QZAtomGetResidue(*atomsB[i]));
    if (!residue.empty()) return where + residue;
    if (atomsA[i]->GetRxnRole() != atomsB[i]->GetRxnRole() || atomsA[i]->GetMapIdx() != atomsB[i]->GetMapIdx())
      return where + "reaction role or map";
  }
  return "";
}

}  // namespace QZChem::Testing
