#pragma once
// Helpers of the desalter tests: molecules from SMILES, read as the SMILES reader reads
// them, and quiet runs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"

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

// Runs the body with standard error captured; answers what was written.
template <class Body>
std::string Captured(Body body) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

}  // namespace QZDESALT::Testing
