/*
 * Checks that clearing bond stereo marks strips the mark from marked and unmarked bonds alike,
 * reports success, and leaves other generic data on the same bond intact.
 */
#include "chem/model/mdl_bond_stereo_marks.h"

#include <gtest/gtest.h>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "system/tags.h"

namespace QZChem {
namespace {

TEST(MDLBondStereoMarksTests, EveryBondLosesItsMarkAndNothingElse) {
  auto mol = Testing::BuildMol({6, 6, 8, 7}, {{0, 1}, {1, 2}, {1, 3}});
  const auto bonds = Testing::Bonds(*mol);
  bonds[0]->SetData<int>(QZSystem::QZTagBondStereoMark, 1);
  bonds[2]->SetData<int>(QZSystem::QZTagBondStereoMark, 6);
  // Shares bond 2 with a mark, so a clear that wiped all of the bond's data would lose it.
  bonds[2]->SetData<int>(900, 7);
  EXPECT_TRUE(QZClearMDLBondStereoMarks(*mol));
  for (const QZBondBase* bond : bonds) EXPECT_FALSE(bond->HasData(QZSystem::QZTagBondStereoMark));
  EXPECT_EQ(bonds[2]->GetData<int>(900), 7);
}

}  // namespace
}  // namespace QZChem
