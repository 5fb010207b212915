/*
 * Checks groups, which are typed sets of atoms and bonds belonging to one parent molecule. The
 * tests follow a group from construction through changes of membership, deletion of its members in
 * the molecule, and purging. Deletion in the molecule only hides a member from counts and
 * iteration; PurgeDeleted then removes it from the set. Generic data on the group is checked as
 * well, since the deleted mark is stored there.
 */
#include "chem/model/group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/predicates.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Bonds;
using Testing::Drain;

TEST(GroupTests, TypeNamesAndPredicates) {
  EXPECT_EQ(QZGetGroupTypeFromName("abs"), 1u);
  // Names are matched whole and by case, and 0 means no such type: neither "ABS" nor "users" is
  // taken for a known name.
  EXPECT_EQ(QZGetGroupTypeFromName("ABS"), 0u);
  EXPECT_EQ(QZGetGroupTypeFromName(""), 0u);
  EXPECT_EQ(QZGetGroupTypeFromName("comp"), 4u);
  EXPECT_EQ(QZGetGroupTypeFromName("user"), 5u);
  EXPECT_EQ(QZGetGroupTypeFromName("users"), 0u);
  EXPECT_STREQ(QZGetGroupTypeName(0), "");
  EXPECT_STREQ(QZGetGroupTypeName(3), "and");
  EXPECT_STREQ(QZGetGroupTypeName(6), "");

  auto mol = BuildMol({6}, {});
  // Type 9 has no name, yet the constructor keeps it as given. The stereo predicate rejects it and
  // accepts the same group once its type is 2.
  QZGroupImpl group(mol.get(), 9, Atoms(*mol));
  EXPECT_EQ(group.GetGroupType(), 9u);
  EXPECT_FALSE(QZIsMDLStereoGroup()(group));
  EXPECT_TRUE(QZHasGroupType(9)(group));
  group.SetGroupType(2);
  EXPECT_TRUE(QZIsMDLStereoGroup()(group));
  std::unique_ptr<QZGroupPred> copy(QZHasGroupType(2).CreateCopy());
  EXPECT_TRUE((*copy)(group));

  // The type id is the 64-bit FNV-1a hash of this exact string, so the literal has to match the
  // qualified class name, including the word "class".
  EXPECT_EQ(group.GetTypeId(), QZSystem::QZFnv1a64("class QZChem::QZGroupImpl"));
  EXPECT_TRUE(group.IsOfType(QZSystem::QZFnv1a64("class QZChem::QZGroupBase")));
  EXPECT_TRUE(group.IsOfType(QZSystem::QZTypeId<QZSystem::QZBase>));
  EXPECT_FALSE(group.IsOfType(QZSystem::QZTypeId<QZMolBase>));
}

TEST(GroupTests, MembersCountsAndDeletion) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto a = Atoms(*mol);
  auto b = Bonds(*mol);
  // The repeated atom is stored once and the null is skipped, leaving two atoms.
  QZGroupImpl group(mol.get(), 1, {a[0], a[0], a[1], nullptr}, {b[0]});
  EXPECT_EQ(group.GetParent(), mol.get());
  EXPECT_EQ(group.NumAtoms(), 2u);
  EXPECT_EQ(group.NumBonds(), 1u);
  EXPECT_FALSE(group.AddAtom(a[1]));
  EXPECT_TRUE(group.AddAtom(a[2]));
  EXPECT_EQ(Drain(group.GetAtoms(QZIsNitrogen())), (std::vector<QZAtomBase*>{a[1]}));

  // Deleted members stay members but are not counted or listed.
  mol->DeleteAtom(a[0]);
  EXPECT_TRUE(group.HasAtom(a[0]));
  EXPECT_TRUE(group.HasBond(b[0]));
  EXPECT_EQ(group.NumAtoms(), 2u);
  EXPECT_EQ(group.NumBonds(), 0u);
  EXPECT_EQ(Drain(group.GetAtoms()), (std::vector<QZAtomBase*>{a[1], a[2]}));
  EXPECT_TRUE(Drain(group.GetBonds()).empty());
  EXPECT_TRUE(Drain(group.GetBonds(QZHasOrder(1))).empty());

  QZAtomBondSet out;
  // The output set already holds a[2], which is not counted twice.
  out.AddAtom(a[2]);
  ASSERT_TRUE(group.GetAtomBondSet(out));
  EXPECT_EQ(out.NumAtoms(), 3u);  // deleted members included
  EXPECT_TRUE(group.RemoveAtom(a[2]));
  EXPECT_FALSE(group.RemoveAtom(a[2]));

  group.PurgeDeleted();
  EXPECT_FALSE(group.HasAtom(a[0]));
  EXPECT_FALSE(group.HasBond(b[0]));
  EXPECT_FALSE(group.IsDeleted());
  // This was the last live member. A group without live members counts as deleted, and asking for
  // its set fails and empties the output, which still held three atoms.
  mol->DeleteAtom(a[1]);
  EXPECT_TRUE(group.IsEmpty());
  EXPECT_TRUE(group.IsDeleted());
  EXPECT_FALSE(group.GetAtomBondSet(out));
  EXPECT_TRUE(out.IsEmpty());
}

TEST(GroupTests, MembersOfAnotherMoleculeAreRefused) {
  auto mol = BuildMol({6}, {});
  auto other = BuildMol({6, 6}, {{0, 1}});
  // Foreign atoms and bonds are left out one by one without failing the construction, and the
  // group stays usable for atoms of its own molecule.
  QZGroupImpl group(mol.get(), 5, Atoms(*other), Bonds(*other));
  EXPECT_TRUE(group.IsEmpty());
  EXPECT_FALSE(group.AddAtom(Atoms(*other)[0]));
  EXPECT_TRUE(group.AddAtom(Atoms(*mol)[0]));
}

TEST(GroupTests, CopyClearAndTheDeletedMark) {
  auto mol = BuildMol({6, 7}, {{0, 1}});
  QZGroupImpl group(mol.get(), 4, Atoms(*mol), Bonds(*mol));
  const unsigned note = QZSystem::QZGetTagId("GroupTestNote");
  group.SetData<std::string>(note, "kept");
  std::unique_ptr<QZGroupBase> copy(group.CreateCopy());
  EXPECT_EQ(copy->GetGroupType(), 4u);
  EXPECT_EQ(copy->GetParent(), mol.get());
  EXPECT_EQ(copy->NumAtoms(), 2u);
  copy->SetData<std::string>(note, "changed");
  EXPECT_EQ(group.GetData<std::string>(note), "kept");

  // Clear resets the type and the members but leaves generic data in place.
  copy->Clear();
  EXPECT_EQ(copy->GetGroupType(), 0u);
  EXPECT_TRUE(copy->IsEmpty());
  EXPECT_EQ(copy->GetData<std::string>(note), "changed");

  group.SetData<bool>(QZSystem::QZTagDeleted, true);
  // The mark alone makes the group count as deleted although its members are live, and taking it
  // back revives the group.
  EXPECT_TRUE(group.IsDeleted());
  group.SetData<bool>(QZSystem::QZTagDeleted, false);
  EXPECT_FALSE(group.IsDeleted());
  // A mark of another type counts as absent.
  QZGroupImpl other(mol.get(), 4, Atoms(*mol));
  other.SetData<int>(QZSystem::QZTagDeleted, 1);
  // Capturing has to start before the call, because reading the int as a bool writes the warning
  // at that moment.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(other.IsDeleted());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: data type mismatch found when using generic data\n");
}

}  // namespace
}  // namespace QZChem
