#pragma once
// Molecules and queries screened by a creator as its callers do: a molecule read from
// SMILES and prepared by PrepareMolecule; a query read from SMARTS as written (no ring
// constraints or strengthening: PrepareQuery adds what screening wants), accepted by
// CanScreenQuery and prepared by PrepareQuery.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/screen_creator.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search_screen.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem::Testing {

inline std::unique_ptr<QZGraphMolecule> CreatorMolecule(const QZSubSearchScreenCreatorBase& creator,
                                                        const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  creator.PrepareMolecule(*mol);
  return mol;
}

inline QZSubSearchScreen MoleculeScreen(const QZSubSearchScreenCreatorBase& creator, const std::string& smiles) {
  QZSubSearchScreen screen;
  EXPECT_TRUE(creator.ScreenMolecule(screen, *CreatorMolecule(creator, smiles))) << smiles;
  return screen;
}

inline std::unique_ptr<QZQMolBase> ParseQuery(const std::string& smarts) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  EXPECT_TRUE(QZParseSmarts(*query, smarts.c_str(), 0)) << smarts;
  return query;
}

// The query's screen; none when the creator refuses the query.
inline std::optional<QZSubSearchScreen> QueryScreen(const QZSubSearchScreenCreatorBase& creator,
                                                    const std::string& smarts) {
  const std::unique_ptr<QZQMolBase> query = ParseQuery(smarts);
  if (!creator.CanScreenQuery(*query, nullptr)) return std::nullopt;
  creator.PrepareQuery(*query);
  QZSubSearchScreen screen;
  EXPECT_TRUE(creator.ScreenQuery(screen, *query)) << smarts;
  return screen;
}

// A square lattice of n x n carbons joined by single bonds, not prepared: a carbon grid
// for n of 11 or more, which the ring searches skip.
inline std::unique_ptr<QZGraphMolecule> CarbonGrid(unsigned n) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < n * n; ++i) atoms.push_back(mol->NewAtom(6u));
  for (unsigned r = 0; r < n; ++r)
    for (unsigned c = 0; c < n; ++c) {
      if (c + 1 < n) mol->NewBond(atoms[r * n + c], atoms[r * n + c + 1], 1);
      if (r + 1 < n) mol->NewBond(atoms[r * n + c], atoms[(r + 1) * n + c], 1);
    }
  return mol;
}

}  // namespace QZChem::Testing
