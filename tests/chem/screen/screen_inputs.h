#pragma once
// Molecules and queries as the screen setters receive them: molecules read from SMILES
// and prepared for screening; queries read from SMARTS with the elements and bond orders
// their expressions fix copied onto the query graph and its ring flags perceived.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/screen/screen_prepare.h"
#include "chem/screen/screen_twins.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem::Testing {

inline std::unique_ptr<QZGraphMolecule> ScreenMolecule(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  QZScreenSuppressHydrogens(*mol);
  QZScreenPerceiveMolecule(*mol);
  return mol;
}

// The SMARTS parsed as the matcher parses it (ring constraints, strengthening), prepared.
inline std::unique_ptr<QZQMolBase> ScreenQuery(const std::string& smarts) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  EXPECT_TRUE(QZParseSmarts(*query, smarts.c_str(), QZSmartsFlags::RingConstraints | QZSmartsFlags::Strengthen))
      << smarts;
  PrepareScreenQuery(*query);
  return query;
}

// The SMILES as written (Kekulé), with ring flags and no aromatic flags.
inline std::unique_ptr<QZGraphMolecule> KekuleMolecule(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  const std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) atoms->Target()->SetAromatic(false);
  const std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) bonds->Target()->SetAromatic(false);
  QZAssignRingFlags(*mol);
  return mol;
}

}  // namespace QZChem::Testing
