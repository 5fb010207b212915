#pragma once
// Helpers of the desalter tests: molecules from SMILES, read as the SMILES reader reads
// them, and quiet runs.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "system/tags.h"

namespace QZDESALT::Testing {

// The molecule of the SMILES; a failed parse fails the calling test.
inline QZChem::QZGraphMol ReadSmiles(const std::string& smiles) {
  QZChem::QZGraphMol mol;
  EXPECT_TRUE(QZChem::QZReadSmiles(*mol, smiles)) << "cannot read " << smiles;
  return mol;
}

inline unsigned HeavyAtoms(const QZChem::QZMolBase& mol) {
  unsigned n = 0;
  std::unique_ptr<QZChem::QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetAtomicNum() > 1) ++n;
  return n;
}

// The atomic numbers of the atoms in molecule order.
inline std::vector<unsigned> Elements(const QZChem::QZMolBase& mol) {
  std::vector<unsigned> out;
  std::unique_ptr<QZChem::QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) out.push_back(it->Target()->GetAtomicNum());
  return out;
}

// The atoms of the molecule in its order.
inline std::vector<QZChem::QZAtomBase*> Atoms(const QZChem::QZMolBase& mol) {
  std::vector<QZChem::QZAtomBase*> out;
  std::unique_ptr<QZChem::QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) out.push_back(it->Target());
  return out;
}

// Everything a desalted molecule carries, as text: title, energy, dimension, perceived
// flags, generic data (tags and types, in order), and each atom and bond with its
// index, properties, coordinates, data items, stereo values and neighbours.
inline std::string Describe(const QZChem::QZMolBase& mol) {
  std::ostringstream out;
  const auto items = [&](const QZSystem::QZBase& object) {
    out << "[";
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(object.GetDataIter());
    for (; it->IsValid(); it->Next()) out << it->Target()->GetTag() << ":" << it->Target()->GetTypeId() << " ";
    out << "]";
  };
  out << mol.GetTitle() << " E" << mol.GetEnergy() << " D" << mol.GetDimension() << " P";
  for (unsigned bit = 0; bit < 32; ++bit)
    if (mol.IsPerceived(1u << bit)) out << bit << ",";
  out << " N" << mol.NumAtoms() << "/" << mol.GetMaxAtomIdx() << " B" << mol.NumBonds() << "/" << mol.GetMaxBondIdx();
  items(mol);
  for (const QZChem::QZAtomBase* a : Atoms(mol)) {
    float xyz[3];
    mol.GetCoords(a, xyz);
    out << "\n a" << a->GetIdx() << " " << a->GetAtomicNum() << " q" << a->GetFormalCharge() << " i" << a->GetIsotope()
        << " h" << a->GetImplicitHCount() << " y" << a->GetHyb() << " ar" << a->IsAromatic() << " r" << a->IsInRing()
        << " m" << a->GetMapIdx() << " (" << xyz[0] << "," << xyz[1] << "," << xyz[2] << ") s"
        << a->GetData<int>(QZSystem::QZTagAtomStereo);
    items(*a);
    std::unique_ptr<QZChem::QZBondIter> bt(a->GetBonds());
    for (; bt->IsValid(); bt->Next()) out << " b" << bt->Target()->GetIdx();
  }
  std::unique_ptr<QZChem::QZBondIter> bt(mol.GetBonds());
  for (; bt->IsValid(); bt->Next()) {
    const QZChem::QZBondBase* b = bt->Target();
    out << "\n b" << b->GetIdx() << " " << b->GetBeginIdx() << "-" << b->GetEndIdx() << " o" << b->GetOrder() << " ar"
        << b->IsAromatic() << " r" << b->IsInRing() << " s" << b->GetData<int>(QZSystem::QZTagBondStereo);
    items(*b);
  }
  return out.str();
}

// Salt forms of real molecules (rdkit-data's NCI set), given the counter-ions and
// solvents of bench/data/desalt_counterions.smi in turn, every third a water too;
// every tenth stays as it is, a single component for the aggressive desalters.
inline std::vector<std::string> RealSaltForms(std::size_t limit) {
  std::vector<std::string> ions;
  {
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/bench/data/desalt_counterions.smi");
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') ions.push_back(line);
  }
  std::vector<std::string> out;
  std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
  EXPECT_TRUE(in.is_open() && !ions.empty());
  for (std::string line; out.size() < limit && std::getline(in, line);) {
    const std::string parent = line.substr(0, line.find_first_of(" \t"));
    if (parent.empty()) continue;
    const std::size_t i = out.size();
    out.push_back(i % 10 == 0 ? parent : parent + "." + ions[i % ions.size()] + (i % 3 == 0 ? ".O" : ""));
  }
  return out;
}

// Runs the body with standard error captured; answers what was written.
template <class Body>
std::string Captured(Body body) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

// Each bond as the positions of its end atoms in the molecule's atom order.
inline std::vector<std::pair<unsigned, unsigned>> BondPositions(const QZChem::QZMolBase& mol) {
  std::vector<unsigned> position(mol.GetMaxAtomIdx(), 0);
  unsigned p = 0;
  std::unique_ptr<QZChem::QZAtomIter> at(mol.GetAtoms());
  for (; at->IsValid(); at->Next()) position[at->Target()->GetIdx()] = p++;
  std::vector<std::pair<unsigned, unsigned>> out;
  std::unique_ptr<QZChem::QZBondIter> bt(mol.GetBonds());
  for (; bt->IsValid(); bt->Next())
    out.emplace_back(position[bt->Target()->GetBeginIdx()], position[bt->Target()->GetEndIdx()]);
  return out;
}

}  // namespace QZDESALT::Testing
