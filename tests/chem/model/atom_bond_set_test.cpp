#include "chem/model/atom_bond_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/predicates.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Bonds;
using Testing::Drain;

TEST(AtomBondSetTests, AddRefusesNullDeletedRepeatedAndForeignElements) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto other = BuildMol({6}, {});
  auto a = Atoms(*mol);
  QZAtomBondSet set;
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.GetParent(), nullptr);

  EXPECT_TRUE(set.AddAtom(a[0]));
  EXPECT_FALSE(set.IsEmpty());
  EXPECT_FALSE(set.AddAtom(a[0]));
  EXPECT_EQ(set.NumAtoms(), 1u);
  EXPECT_FALSE(set.AddAtom(nullptr));
  EXPECT_FALSE(set.AddAtom(Atoms(*other)[0]));
  mol->DeleteAtom(a[2]);
  EXPECT_FALSE(set.AddAtom(a[2]));
  EXPECT_EQ(set.GetParent(), mol.get());

  EXPECT_TRUE(set.AddAtoms({a[1], a[0], nullptr}));
  EXPECT_FALSE(set.AddAtoms({a[1]}));
  EXPECT_EQ(Drain(set.GetAtoms()), (std::vector<QZAtomBase*>{a[0], a[1]}));
  EXPECT_TRUE(set.HasAtom(a[1]));
  EXPECT_FALSE(set.HasAtom(a[2]));

  QZBondBase* bond = Bonds(*mol)[0];
  EXPECT_TRUE(set.AddBond(bond));
  EXPECT_FALSE(set.AddBonds({bond, nullptr}));
  EXPECT_EQ(set.NumBonds(), 1u);
  EXPECT_EQ(set.CountAtoms(QZHasAtomicNum(7)), 1u);
  EXPECT_EQ(set.CountBonds(QZHasOrder(2)), 0u);
}

TEST(AtomBondSetTests, MoleculeComesFromTheFirstLiveMember) {
  auto first = BuildMol({6, 6}, {{0, 1}});
  auto second = BuildMol({8}, {});
  auto a = Atoms(*first);

  // Bonds fix the molecule while there are no atoms.
  QZAtomBondSet bondsOnly;
  EXPECT_TRUE(bondsOnly.AddBond(Bonds(*first)[0]));
  EXPECT_EQ(bondsOnly.GetParent(), first.get());
  EXPECT_FALSE(bondsOnly.AddAtom(Atoms(*second)[0]));
  std::unique_ptr<QZAtomIter> none(bondsOnly.GetAtoms());
  EXPECT_FALSE(none->IsValid());
  std::unique_ptr<QZAtomIter> noneFiltered(bondsOnly.GetAtoms(QZIsCarbon()));
  EXPECT_FALSE(noneFiltered->IsValid());

  // A set whose members are all deleted has no molecule and accepts any element.
  QZAtomBondSet set;
  set.AddAtom(a[0]);
  first->DeleteAtom(a[0]);
  EXPECT_EQ(set.GetParent(), nullptr);
  EXPECT_TRUE(set.AddAtom(Atoms(*second)[0]));
  EXPECT_EQ(set.GetParent(), second.get());
}

TEST(AtomBondSetTests, RemoveKeepsOrderAndChecksTheMolecule) {
  auto mol = BuildMol({6, 7, 8, 9}, {{0, 1}, {1, 2}, {2, 3}});
  auto other = BuildMol({6}, {});
  auto a = Atoms(*mol);
  auto b = Bonds(*mol);
  QZAtomBondSet set;
  set.AddAtoms(a);
  set.AddBonds(b);

  EXPECT_FALSE(set.RemoveAtom(nullptr));
  EXPECT_FALSE(set.RemoveAtom(Atoms(*other)[0]));
  EXPECT_TRUE(set.RemoveAtom(a[1]));
  EXPECT_FALSE(set.RemoveAtom(a[1]));
  EXPECT_EQ(Drain(set.GetAtoms()), (std::vector<QZAtomBase*>{a[0], a[2], a[3]}));
  EXPECT_TRUE(set.RemoveBond(b[0]));
  EXPECT_EQ(Drain(set.GetBonds()), (std::vector<QZBondBase*>{b[1], b[2]}));

  QZAtomBondSet part;
  part.AddAtom(a[2]);
  part.AddAtom(a[1]);  // already gone from the set
  part.AddBond(b[2]);
  EXPECT_TRUE(set.Remove(part));
  EXPECT_EQ(Drain(set.GetAtoms()), (std::vector<QZAtomBase*>{a[0], a[3]}));
  EXPECT_EQ(Drain(set.GetBonds()), (std::vector<QZBondBase*>{b[1]}));
  EXPECT_FALSE(set.Remove(part));

  QZAtomBondSet foreign;
  foreign.AddAtom(Atoms(*other)[0]);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(set.Remove(foreign));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: QZAtomBondSet::Remove() QZAtomBondSet collection objects are not from the same molecules!\n");
  EXPECT_EQ(set.NumAtoms(), 2u);

  // An empty set takes any other set and removes nothing.
  QZAtomBondSet empty;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(empty.Remove(foreign));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Removing a set from itself empties it.
  EXPECT_TRUE(set.Remove(set));
  EXPECT_TRUE(set.IsEmpty());
}

TEST(AtomBondSetTests, PurgeDeletedDropsDeletedEntriesInOrder) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto a = Atoms(*mol);
  auto b = Bonds(*mol);
  QZAtomBondSet set;
  set.AddAtoms(a);
  set.AddBonds(b);
  mol->DeleteAtom(a[1]);  // takes both bonds with it
  EXPECT_EQ(set.NumAtoms(), 3u);
  EXPECT_TRUE(set.PurgeDeleted());
  EXPECT_EQ(Drain(set.GetAtoms()), (std::vector<QZAtomBase*>{a[0], a[2]}));
  EXPECT_EQ(set.NumBonds(), 0u);
}

TEST(AtomBondSetTests, CopiesAndConstructionFromIterators) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto a = Atoms(*mol);
  auto b = Bonds(*mol);
  QZAtomBondSet set(mol->GetAtoms(QZIsCarbon()), mol->GetBonds());
  EXPECT_EQ(Drain(set.GetAtoms()), (std::vector<QZAtomBase*>{a[0]}));
  EXPECT_EQ(set.NumBonds(), 2u);
  set.AddRole(5);

  std::unique_ptr<QZAtomBondSet> copy(set.CreateCopy());
  EXPECT_TRUE(copy->HasRole(5));
  copy->ClearAtoms();
  EXPECT_EQ(set.NumAtoms(), 1u);
  EXPECT_EQ(copy->NumBonds(), 2u);
  copy->Clear();
  EXPECT_TRUE(copy->IsEmpty());
  EXPECT_EQ(copy->NumRoles(), 0u);

  QZAtomBondSet assigned;
  assigned = set;
  EXPECT_EQ(Drain(assigned.GetBonds()), b);
  EXPECT_TRUE(assigned.HasRole(5));

  // Through the maps of a molecule copy: members become the copy's elements; an
  // unmapped element is dropped.
  QZGraphMolecule target;
  std::vector<QZAtomBase*> amap(mol->GetMaxAtomIdx(), nullptr);
  std::vector<QZBondBase*> bmap(mol->GetMaxBondIdx(), nullptr);
  target.GetStore().Copy(*mol, true, false, amap.data(), bmap.data());
  bmap[b[1]->GetIdx()] = nullptr;
  QZAtomBondSet mapped(set, amap.data(), bmap.data());
  EXPECT_EQ(mapped.GetParent(), &target);
  EXPECT_EQ(Drain(mapped.GetAtoms()), (std::vector<QZAtomBase*>{amap[0]}));
  EXPECT_EQ(Drain(mapped.GetBonds()), (std::vector<QZBondBase*>{bmap[0]}));
  EXPECT_TRUE(mapped.HasRole(5));

  QZAtomBondSet unmapped(set, nullptr, nullptr);
  EXPECT_EQ(Drain(unmapped.GetBonds()), b);
}

// Large sets keep a membership index beside their lists: additions, removals, purges,
// copies and assignments must keep both in step, also across the size where the index
// starts.
TEST(AtomBondSetTests, LargeSetsStayDuplicateFreeThroughEveryChange) {
  const unsigned n = 200;
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> a{mol->NewAtom(6u)};
  std::vector<QZBondBase*> b;
  for (unsigned i = 1; i < n; ++i) {
    a.push_back(mol->NewAtom(6u));
    b.push_back(mol->NewBond(a[i - 1], a[i], 1));
  }

  QZAtomBondSet set;
  EXPECT_TRUE(set.AddAtoms(a));
  EXPECT_TRUE(set.AddBonds(b));
  EXPECT_FALSE(set.AddAtoms(a));
  EXPECT_FALSE(set.AddBonds(b));
  EXPECT_EQ(set.NumAtoms(), n);
  EXPECT_EQ(set.NumBonds(), n - 1);

  // Every other atom out and back in: the others keep their order, the returned ones
  // follow them, and none of them may enter twice.
  for (unsigned i = 0; i < n; i += 2) EXPECT_TRUE(set.RemoveAtom(a[i]));
  for (unsigned i = 0; i < n; ++i) EXPECT_EQ(set.HasAtom(a[i]), i % 2 == 1) << i;
  for (unsigned i = 0; i < n; i += 2) EXPECT_TRUE(set.AddAtom(a[i]));
  for (unsigned i = 0; i < n; ++i) EXPECT_FALSE(set.AddAtom(a[i])) << i;
  std::vector<QZAtomBase*> order;
  for (unsigned i = 1; i < n; i += 2) order.push_back(a[i]);
  for (unsigned i = 0; i < n; i += 2) order.push_back(a[i]);
  EXPECT_EQ(Drain(set.GetAtoms()), order);

  // Down to a small set and up again through the size where the index starts.
  for (unsigned i = 0; i < n - 5; ++i) EXPECT_TRUE(set.RemoveBond(b[i]));
  EXPECT_EQ(set.NumBonds(), 4u);
  for (unsigned i = 0; i < n - 1; ++i) EXPECT_EQ(set.HasBond(b[i]), i >= n - 5) << i;
  EXPECT_TRUE(set.AddBonds(b));
  EXPECT_FALSE(set.AddBonds(b));
  EXPECT_EQ(set.NumBonds(), n - 1);

  // Copies answer for their own lists.
  QZAtomBondSet copy(set);
  QZAtomBondSet assigned;
  assigned = set;
  EXPECT_TRUE(copy.RemoveAtom(a[7]));
  EXPECT_TRUE(set.HasAtom(a[7]));
  EXPECT_FALSE(copy.HasAtom(a[7]));
  EXPECT_TRUE(copy.AddAtom(a[7]));
  EXPECT_FALSE(assigned.AddAtom(a[7]));
  copy.ClearAtoms();
  EXPECT_FALSE(copy.HasAtom(a[0]));
  EXPECT_TRUE(copy.AddAtom(a[0]));

  // A purge keeps the index of what is left.
  for (unsigned i = 0; i < n; i += 3) mol->DeleteAtom(a[i]);
  EXPECT_TRUE(set.PurgeDeleted());
  for (unsigned i = 0; i < n; ++i) {
    EXPECT_EQ(set.HasAtom(a[i]), i % 3 != 0) << i;
    if (i % 3 != 0) EXPECT_FALSE(set.AddAtom(a[i])) << i;
  }
  EXPECT_EQ(set.NumAtoms(), n - (n + 2) / 3);
}

}  // namespace
}  // namespace QZChem
