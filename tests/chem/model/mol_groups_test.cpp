// Groups on molecules: creation, deletion, listing, copies, appends and purges.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom_bond_set.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/group_data.h"
#include "chem/model/group_hooks.h"
#include "chem/model/mol_builder.h"
#include "chem/model/tag_data.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Bonds;
using Testing::Drain;

// Matched to the letter, including the final newline, so these texts must change together with the
// messages NewGroup prints.
const char* const kEmptyGroup = "Warning: QZMolBase::NewGroup() not allowed to create an empty group!\n";
const char* const kEmptyMolecule =
    "Warning: QZMolBase::NewGroup() not allowed to create an group for an empty molecule!\n";

std::vector<QZGroupBase*> Groups(const QZMolBase& mol) { return Drain(mol.GetGroups()); }

// The tests mostly give each group of a molecule its own type, so this list shows both which
// groups are live and in what order they are kept.
std::vector<unsigned> Types(const QZMolBase& mol) {
  std::vector<unsigned> out;
  for (const QZGroupBase* g : Groups(mol)) out.push_back(g->GetGroupType());
  return out;
}

// Gives the members in the group's own order, not sorted. The numbers are the atoms' current
// indices, so they change when a purge renumbers the molecule.
std::vector<unsigned> AtomIndices(const QZGroupBase& group) {
  std::vector<unsigned> out;
  for (const QZAtomBase* a : Drain(group.GetAtoms())) out.push_back(a->GetIdx());
  return out;
}

TEST(MolGroupTests, NewGroupRefusals) {
  QZGraphMolecule empty;
  testing::internal::CaptureStderr();
  // With both the list and the molecule empty the warning is about the group, so the member list
  // is checked before the molecule.
  EXPECT_EQ(empty.NewGroup(1, std::vector<QZAtomBase*>{}), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kEmptyGroup);

  auto other = BuildMol({6}, {});
  testing::internal::CaptureStderr();
  // The list is not empty here, so the call gets as far as the check for an empty molecule.
  EXPECT_EQ(empty.NewGroup(1, Atoms(*other)), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kEmptyMolecule);

  auto mol = BuildMol({6, 7, 8}, {{0, 1}});
  auto a = Atoms(*mol);
  mol->DeleteAtom(a[2]);
  testing::internal::CaptureStderr();
  // One atom is deleted and the other entry is null. Neither can be a member, so nothing is left
  // and the call counts as a request for an empty group.
  EXPECT_EQ(mol->NewGroup(1, std::vector<QZAtomBase*>{a[2], nullptr}), nullptr);
  EXPECT_EQ(mol->NewGroup(1, std::vector<QZBondBase*>{}), nullptr);
  EXPECT_EQ(mol->NewGroup(1, std::vector<QZAtomBase*>{}, std::vector<QZBondBase*>{}), nullptr);
  // Atoms of another molecule would dangle in this molecule's groups.
  EXPECT_EQ(mol->NewGroup(1, Atoms(*other)), nullptr);
  // Four refused calls share one capture, and each must print its warning exactly once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(kEmptyGroup) + kEmptyGroup + kEmptyGroup + kEmptyGroup);
  EXPECT_EQ(mol->NumGroups(), 0u);
  // A refused call must not leave an empty group container behind on the molecule.
  EXPECT_EQ(QZGetGroupData(*mol), nullptr);
}

TEST(MolGroupTests, NewGroupForms) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto a = Atoms(*mol);
  auto b = Bonds(*mol);
  // The same atom given twice becomes one member.
  QZGroupBase* twice = mol->NewGroup(QZGroupType::MDLOr, std::vector<QZAtomBase*>{a[0], a[0]});
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->NumAtoms(), 1u);
  EXPECT_EQ(twice->GetParent(), mol.get());

  // An empty atom list is fine as long as there is a bond. The atoms at the ends of that bond do
  // not become members by themselves.
  QZGroupBase* bondOnly = mol->NewGroup(9, std::vector<QZAtomBase*>{}, std::vector<QZBondBase*>{b[1]});
  ASSERT_NE(bondOnly, nullptr);
  EXPECT_EQ(bondOnly->NumAtoms(), 0u);
  EXPECT_EQ(bondOnly->NumBonds(), 1u);
  EXPECT_EQ(bondOnly->GetGroupType(), 9u);

  QZGroupBase* bonds = mol->NewGroup(QZGroupType::User, std::vector<QZBondBase*>{b[0], b[1]});
  ASSERT_NE(bonds, nullptr);
  // Groups are listed in the order they were made. MDLOr has the value 2 and User the value 5.
  EXPECT_EQ(Types(*mol), (std::vector<unsigned>{2, 9, 5}));
  EXPECT_EQ(mol->NumGroups(), 3u);
  EXPECT_EQ(mol->GetGroup(QZHasGroupType(9)), bondOnly);
  EXPECT_EQ(mol->GetGroup(QZHasGroupType(1)), nullptr);
  // Of the types 2, 9 and 5 only the first counts as a stereo group, so the filter leaves just
  // that one.
  EXPECT_EQ(Drain(mol->GetGroups(QZIsMDLStereoGroup())), (std::vector<QZGroupBase*>{twice}));
}

TEST(MolGroupTests, NewGroupFromAnAtomBondSet) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto other = BuildMol({6}, {});
  auto a = Atoms(*mol);
  QZAtomBondSet set;
  testing::internal::CaptureStderr();
  EXPECT_EQ(mol->NewGroup(1, set), nullptr);
  // The set is no longer empty but belongs to another molecule, which brings the second, different
  // message.
  set.AddAtom(Atoms(*other)[0]);
  EXPECT_EQ(mol->NewGroup(1, set), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: QZMolBase::NewGroup() not allowed to create an group from empty QZAtomBondSet object!\n"
            "Warning: QZMolBase::NewGroup() the given molecule is not the same as the molecule of the atoms and "
            "bonds stored in the QZAtomBondSet object!\n");

  QZAtomBondSet members;
  members.AddAtoms({a[2], a[0], a[1]});
  members.AddBond(Bonds(*mol)[0]);
  // Deleting atom 1 also marks bond 0-1, the only bond in the set. The group therefore gets atoms
  // 2 and 0, in the order they were added, and no bonds.
  mol->DeleteAtom(a[1]);  // deleted members are refused by the group
  members.AddRole(3);
  QZGroupBase* group = mol->NewGroup(3, members);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(AtomIndices(*group), (std::vector<unsigned>{2, 0}));
  EXPECT_EQ(group->NumBonds(), 0u);

  QZGraphMolecule empty;
  testing::internal::CaptureStderr();
  // The set still holds live atoms of another molecule, yet the warning is about the empty
  // molecule, so that check comes before the one on ownership.
  EXPECT_EQ(empty.NewGroup(1, members), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kEmptyMolecule);
}

TEST(MolGroupTests, DeleteGroupMarksAndListingsSkip) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto other = BuildMol({6}, {});
  auto a = Atoms(*mol);
  EXPECT_EQ(mol->GetGroup(QZHasGroupType(1)), nullptr);
  // Without any groups the call still returns an iterator, one that is already at its end, so
  // callers need no null check.
  std::unique_ptr<QZGroupIter> none(mol->GetGroups());
  EXPECT_FALSE(none->IsValid());

  QZGroupBase* first = mol->NewGroup(1, std::vector<QZAtomBase*>{a[0]});
  QZGroupBase* second = mol->NewGroup(2, std::vector<QZAtomBase*>{a[1], a[2]});
  QZGroupBase* foreign = other->NewGroup(1, Atoms(*other));
  // The listing is fixed when the iterator is made. Groups marked later still appear in it, so
  // code that keeps one across deletions must expect deleted groups.
  std::unique_ptr<QZGroupIter> snapshot(mol->GetGroups());

  // True is returned only when a live group of this molecule gets marked. A second call, a group
  // of another molecule and null all give false.
  EXPECT_TRUE(mol->DeleteGroup(first));
  EXPECT_FALSE(mol->DeleteGroup(first));
  EXPECT_FALSE(mol->DeleteGroup(foreign));
  EXPECT_FALSE(mol->DeleteGroup(nullptr));
  EXPECT_EQ(mol->NumGroups(), 1u);
  EXPECT_EQ(Groups(*mol), (std::vector<QZGroupBase*>{second}));
  EXPECT_EQ(QZSystem::QZCountIter(snapshot.release()), 2u);  // taken before the mark

  // A group whose members are all deleted counts as deleted without a mark.
  mol->DeleteAtom(a[1]);
  // The second group holds atoms 1 and 2, so it stays live after the first deletion and goes only
  // with its last member.
  mol->DeleteAtom(a[2]);
  EXPECT_EQ(mol->NumGroups(), 0u);
  EXPECT_TRUE(Groups(*mol).empty());
  // The group already counts as deleted through its members, so there is nothing left to mark.
  EXPECT_FALSE(mol->DeleteGroup(second));
}

TEST(MolGroupTests, PurgeDropsDeletedGroupsAndMembersBeforeFreeingAtoms) {
  auto mol = BuildMol({6, 7, 8, 9, 17}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  auto a = Atoms(*mol);
  mol->NewGroup(1, std::vector<QZAtomBase*>{a[0], a[1]});
  QZGroupBase* marked = mol->NewGroup(2, std::vector<QZAtomBase*>{a[2]});
  mol->NewGroup(3, std::vector<QZAtomBase*>{a[3]});
  // Bond 3 joins atoms 3 and 4, so deleting atom 3 below takes it out of this group although atom
  // 3 is no member.
  mol->NewGroup(4, std::vector<QZAtomBase*>{a[4], a[1]}, std::vector<QZBondBase*>{Bonds(*mol)[3]});
  mol->DeleteGroup(marked);
  mol->DeleteAtom(a[3]);  // empties group 3
  mol->DeleteAtom(a[1]);
  // Group 2 is marked and group 3 is empty. Group 1 lives on through atom 0 and group 4 through
  // atom 4.
  EXPECT_EQ(mol->NumGroups(), 2u);

  // Frees atoms 1 and 3, so those entries of the atom list must not be used from here on. Atom 2
  // stays, since deleting a group does not delete its members, and atoms 0, 2 and 4 become 0, 1
  // and 2.
  ASSERT_TRUE(mol->PurgeDeleted());
  EXPECT_EQ(mol->NumGroups(), 2u);
  EXPECT_EQ(Types(*mol), (std::vector<unsigned>{1, 4}));
  const auto groups = Groups(*mol);
  // Members renumbered with the molecule: 0 -> 0, 4 -> 2.
  EXPECT_EQ(AtomIndices(*groups[0]), (std::vector<unsigned>{0}));
  EXPECT_EQ(AtomIndices(*groups[1]), (std::vector<unsigned>{2}));
  QZAtomBondSet members;
  groups[1]->GetAtomBondSet(members);
  EXPECT_EQ(members.NumAtoms(), 1u);  // the freed atom left the group before it went
  EXPECT_EQ(members.NumBonds(), 0u);
}

TEST(MolGroupTests, CopiesNeverShareGroupsWithTheirSource) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto a = Atoms(*mol);
  const unsigned note = QZSystem::QZGetTagId("MolGroupTestNote");
  QZGroupBase* group = mol->NewGroup(1, std::vector<QZAtomBase*>{a[0], a[2]}, Bonds(*mol));
  group->SetData<int>(note, 42);
  mol->NewGroup(2, std::vector<QZAtomBase*>{a[1]});
  mol->DeleteGroup(mol->GetGroup(QZHasGroupType(2)));

  std::unique_ptr<QZMolBase> copy(mol->CreateMolCopy());
  ASSERT_EQ(copy->NumGroups(), 1u);
  const QZGroupBase* copied = copy->GetGroup(QZHasGroupType(1));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, group);
  EXPECT_EQ(copied->GetParent(), copy.get());
  // Generic data set on a group travels with it into the copy.
  EXPECT_EQ(copied->GetData<int>(note), 42);
  for (const QZAtomBase* atom : Drain(copied->GetAtoms())) EXPECT_EQ(atom->GetParent(), copy.get());
  // Counts the stored entries and not only the live groups, so a marked group that had been
  // carried over would show up as a second entry.
  EXPECT_EQ(QZGetGroupData(*copy)->size(), 1u);  // the marked group is not copied

  copy->DeleteAtom(Atoms(*copy)[0]);
  // The deletion in the copy must leave the source's group with both of its atoms.
  EXPECT_EQ(group->NumAtoms(), 2u);
  mol.reset();  // the copy's groups do not depend on the source
  // The group had atoms 0 and 2 of the copy, and one was deleted above. The source is gone by now,
  // so a member still pointing into it would be read after it was freed.
  EXPECT_EQ(copied->NumAtoms(), 1u);
  copy->PurgeDeleted();
  EXPECT_EQ(copy->NumGroups(), 1u);
}

TEST(MolGroupTests, CopyReplacesGroupVectorsOfEveryContainer) {
  // Appending generic data can leave a second container whose vector shares another
  // molecule's groups; a copy must not carry it over.
  auto mol = BuildMol({6, 7}, {{0, 1}});
  auto other = BuildMol({8}, {});
  mol->NewGroup(1, Atoms(*mol));
  other->NewGroup(5, Atoms(*other));
  mol->AppendData(*other);

  QZGraphMolecule copy;
  copy.Assign(*mol);
  // Only the molecule's own group may arrive; type 5 belongs to the other molecule.
  EXPECT_EQ(Types(copy), (std::vector<unsigned>{1}));
  // Walks every item stored under the group tag and counts what each container holds. Looking only
  // at the live groups could miss a vector left over in a second container.
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(copy.GetDataIterByTag(QZGetGroupTag()));
  unsigned vectors = 0;
  for (; items->IsValid(); items->Next()) {
    const auto& container = static_cast<QZSystem::QZBaseDataT<QZTagData>*>(items->Target())->GetValue();
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> inner(container.GetDataIter());
    for (; inner->IsValid(); inner->Next()) ++vectors;
  }
  EXPECT_EQ(vectors, 1u);
  other.reset();
  // Reading the parents after the other molecule is destroyed would expose a group still shared
  // with it.
  for (const QZGroupBase* g : Groups(copy)) EXPECT_EQ(g->GetParent(), &copy);
}

TEST(MolGroupTests, CopyGroupsThroughMapsDropsUnmappedMembers) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto a = Atoms(*mol);
  auto b = Bonds(*mol);
  mol->NewGroup(1, std::vector<QZAtomBase*>{a[0]});
  mol->NewGroup(2, std::vector<QZAtomBase*>{a[1], a[2]}, std::vector<QZBondBase*>{b[0], b[1]});

  // A subset keeping atoms 1 and 2 and bond 1-2.
  auto subset = BuildMol({7, 8}, {{0, 1}});
  // The maps are indexed by source index and hold the image in the destination, with null for an
  // element left out. Source atoms 1 and 2 become subset atoms 0 and 1.
  std::vector<QZAtomBase*> amap{nullptr, Atoms(*subset)[0], Atoms(*subset)[1]};
  // Source bond 0 runs between atoms 0 and 1, and atom 0 has no image. An entry in the bond map is
  // not enough; both ends must be mapped too.
  std::vector<QZBondBase*> bmap{Bonds(*subset)[0], Bonds(*subset)[0]};  // bond 0 must still be dropped
  ASSERT_TRUE(QZCopyGroups(*subset, *mol, amap.data(), bmap.data()));
  // Group 1 held only atom 0, so it would be empty and is not made.
  ASSERT_EQ(Types(*subset), (std::vector<unsigned>{2}));
  const QZGroupBase* kept = Groups(*subset)[0];
  EXPECT_EQ(kept->NumAtoms(), 2u);
  EXPECT_EQ(kept->NumBonds(), 1u);

  // A source without groups clears the destination's.
  QZGraphMolecule bare;
  // Null maps will do here, because a source without groups has no members to look up.
  ASSERT_TRUE(QZCopyGroups(*subset, bare, nullptr, nullptr));
  EXPECT_EQ(subset->NumGroups(), 0u);
}

TEST(MolGroupTests, AppendKeepsTheDestinationsGroupsFirst) {
  auto dest = BuildMol({6, 6}, {{0, 1}});
  dest->NewGroup(5, Atoms(*dest));
  auto source = BuildMol({7, 8, 9}, {{0, 1}, {1, 2}});
  auto s = Atoms(*source);
  source->NewGroup(1, std::vector<QZAtomBase*>{s[0]});
  source->NewGroup(4, std::vector<QZAtomBase*>{s[1], s[2]}, Bonds(*source));
  source->GetGroup(QZHasGroupType(4))->SetData<int>(QZSystem::QZGetTagId("AppendNote"), 7);

  std::vector<QZAtomBase*> amap;
  // The destination already has two atoms, so source atoms 0, 1 and 2 become 2, 3 and 4. The maps
  // must be complete before the groups are appended, since the members are found through them.
  for (QZAtomBase* atom : s) amap.push_back(dest->NewAtom(*atom));
  std::vector<QZBondBase*> bmap;
  for (QZBondBase* bond : Bonds(*source))
    bmap.push_back(dest->NewBond(amap[bond->GetBeginIdx()], amap[bond->GetEndIdx()], bond->GetOrder()));
  ASSERT_TRUE(QZAppendGroups(*dest, *source, amap.data(), bmap.data()));
  EXPECT_EQ(Types(*dest), (std::vector<unsigned>{5, 1, 4}));
  const QZGroupBase* appended = dest->GetGroup(QZHasGroupType(4));
  // Source atoms 1 and 2 of this group, found through the atom map.
  EXPECT_EQ(AtomIndices(*appended), (std::vector<unsigned>{3, 4}));
  EXPECT_EQ(appended->NumBonds(), 2u);
  EXPECT_EQ(appended->GetData<int>(QZSystem::QZGetTagId("AppendNote")), 7);
  EXPECT_EQ(appended->GetParent(), dest.get());

  // Entries mapped to nothing are refused, and a group left empty is not made.
  std::vector<QZAtomBase*> nulls(3, nullptr);
  std::vector<QZBondBase*> noBonds(2, nullptr);
  testing::internal::CaptureStderr();
  // Both source groups lose all their members, which gives one warning each. The call still
  // succeeds, and the destination keeps the three groups it had.
  ASSERT_TRUE(QZAppendGroups(*dest, *source, nulls.data(), noBonds.data()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kEmptyGroup) + kEmptyGroup);
  EXPECT_EQ(dest->NumGroups(), 3u);
}

TEST(MolGroupTests, GroupDataOfTheWrongTypeIsNeverCast) {
  auto mol = BuildMol({6, 7}, {{0, 1}});
  // Generic data read from a file by name may put a text where the groups belong.
  mol->SetData<std::string>(QZGetGroupTagName(), "not groups");
  testing::internal::CaptureStderr();
  // An entry of another type counts as no groups, and a purge still succeeds with it in place.
  EXPECT_EQ(mol->NumGroups(), 0u);
  EXPECT_EQ(mol->NewGroup(1, Atoms(*mol)), nullptr);
  EXPECT_TRUE(mol->PurgeDeleted());
  // The text is thrown away, but the read is needed to end the capture before the next one starts.
  testing::internal::GetCapturedStderr();
  // NewGroup had to fail instead of replacing the text, so the foreign entry survives unchanged.
  EXPECT_EQ(mol->GetData<std::string>(QZGetGroupTagName()), "not groups");

  // The same inside a proper container.
  auto other = BuildMol({6, 7}, {{0, 1}});
  QZTagData container;
  // Here the outer entry has the right type and only the item inside it is wrong, so the type has
  // to be checked at both levels.
  container.SetData<std::string>(QZGetGroupTag(), "not a vector");
  other->SetData<QZTagData>(QZGetGroupTag(), container);
  testing::internal::CaptureStderr();
  EXPECT_EQ(QZGetGroupData(*other), nullptr);
  EXPECT_EQ(other->NumGroups(), 0u);
  EXPECT_EQ(other->NewGroup(1, Atoms(*other)), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // Looks for a part of the message only, so the rest of its wording is left open.
  EXPECT_NE(err.find("data type mismatch found when using generic data"), std::string::npos);
  // Copying a molecule with such an entry must work too, and the copy simply has no groups.
  std::unique_ptr<QZMolBase> copy(other->CreateMolCopy());
  EXPECT_EQ(copy->NumGroups(), 0u);
}

TEST(MolGroupTests, DeleteGroupDataRemovesTheContainers) {
  auto mol = BuildMol({6}, {});
  mol->NewGroup(1, Atoms(*mol));
  EXPECT_TRUE(QZDeleteGroupData(*mol));
  // The whole entry is gone from the molecule, unlike after DeleteGroup, which only marks a group
  // and leaves the container in place.
  EXPECT_FALSE(mol->HasData(QZGetGroupTag()));
  EXPECT_EQ(mol->NumGroups(), 0u);
  // Having nothing to remove counts as success, so the call can be repeated.
  EXPECT_TRUE(QZDeleteGroupData(*mol));
}

}  // namespace
}  // namespace QZChem
