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
#include "chem/search/expr_analysis.h"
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

// Copies the fixed elements (0 where open) and bond orders onto the query and perceives
// its rings.
inline void PrepareScreenQuery(QZQMolBase& query) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    int element = 0;
    if (!QZExprImpliedElement(atoms->Target()->GetExpr(), element).IsTrue()) element = 0;
    atoms->Target()->SetAtomicNum(static_cast<unsigned>(element));
  }
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    int order = 0;
    if (QZExprImpliedBondOrder(bonds->Target()->GetExpr(), order).IsTrue())
      bonds->Target()->SetOrder(static_cast<unsigned>(order));
  }
  QZAssignRingFlags(query);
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

}  // namespace QZChem::Testing
