/*
 * Checks how the default conformer test merges records into a multi-conformer molecule. The first
 * record supplies the atoms and the first conformer, and a later one adds a conformer with its own
 * coordinates. Title, SD data and other data go to the conformer, while the chiral flag stays on
 * the molecule.
 */
#include "chem/model/conf_test.h"

#include <gtest/gtest.h>

#include <memory>

#include "chem/model/mc_mol.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_factory.h"
#include "chem/model/sd_data.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Drain;

// Three atoms titled "A" at x = shift, 1 + shift, 2 + shift, with SD data, the chiral
// flag and data of its own.
std::unique_ptr<QZGraphMolecule> Record(float shift) {
  auto mol = BuildMol({6, 6, 8}, {{0, 1}, {1, 2}});
  mol->SetTitle("A");
  // Atom 2 lies at 2 + shift, so shift 5 gives x = 7 and one coordinate tells the conformers
  // apart.
  const float xyz[] = {shift, 0, 0, 1 + shift, 0, 0, 2 + shift, 0, 0};
  mol->SetCoords(xyz);
  QZAddSDData(*mol, "ID", "a");
  QZMDLSetChiralFlag(*mol, true);
  mol->SetData<int>("count", 7);
  return mol;
}

float X(const QZMolBase& conf, unsigned atom) {
  float xyz[3];
  // The atom is picked by its position in conf's own atom list.
  conf.GetCoords(Atoms(conf)[atom], xyz);
  return xyz[0];
}

TEST(ConfTestTest, TheDefaultTestNeverGathers) {
  const QZDefaultConfTest test;
  const auto record = Record(0);
  EXPECT_FALSE(test.UsesMatching());
  // Even a record compared with itself does not match.
  EXPECT_FALSE(test.MatchesMolecule(*record, *record));
  std::unique_ptr<QZConfTestBase> copy(test.CreateCopy());
  EXPECT_FALSE(copy->UsesMatching());
}

TEST(ConfTestTest, AnEmptyRecordMergesNothing) {
  const QZDefaultConfTest test;
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  mol->SetTitle("M");
  auto empty = BuildMol({}, {});
  EXPECT_FALSE(test.MergeRecord(*mol, *empty));
  EXPECT_STREQ(mol->GetTitle(), "M");
  EXPECT_EQ(mol->NumConfs(), 1u);
}

TEST(ConfTestTest, TheFirstRecordMakesTheMoleculeAndTheNextOnesAddConformers) {
  const QZDefaultConfTest test;
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  auto first = Record(0);
  ASSERT_TRUE(test.MergeRecord(*mol, *first));
  EXPECT_EQ(mol->NumAtoms(), 3u);
  EXPECT_EQ(mol->NumConfs(), 1u);
  // The record's title went to the conformer: the molecule's own title is empty, although GetTitle
  // gives "A".
  EXPECT_STREQ(mol->GetMolTitle(), "");
  EXPECT_STREQ(mol->GetTitle(), "A");
  EXPECT_TRUE(QZHasSDData(*mol->GetActive()));
  EXPECT_FALSE(QZHasSDData(*mol));
  // Of the molecule's own data only the chiral flag is left, once.
  const auto items = Drain(mol->GetDataIter());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->GetTag(), QZGetMDLChiralFlagTag());
  EXPECT_EQ(mol->GetActive()->GetData<int>("count"), 7);

  auto second = Record(5);
  second->SetTitle("B");
  ASSERT_TRUE(test.MergeRecord(*mol, *second));
  ASSERT_EQ(mol->NumConfs(), 2u);
  const auto confs = Drain(mol->GetConfs());
  EXPECT_EQ(X(*confs[0], 2), 2.0f);
  EXPECT_EQ(X(*confs[1], 2), 7.0f);
  EXPECT_STREQ(confs[1]->GetTitle(), "B");
  // Adding a conformer does not change the active one, so the title is still that of the first
  // record.
  EXPECT_STREQ(mol->GetTitle(), "A");
  EXPECT_TRUE(QZHasSDData(*confs[1]));
}

}  // namespace
}  // namespace QZChem
