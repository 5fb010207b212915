#include "chem/model/mol_handle.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"

namespace QZChem {
namespace {

static_assert(std::is_nothrow_move_constructible_v<QZGraphMol>);
static_assert(std::is_nothrow_move_assignable_v<QZGraphMol>);
static_assert(std::is_nothrow_move_constructible_v<QZMol>);
static_assert(std::is_nothrow_move_assignable_v<QZMol>);

// A molecule of n carbons in a chain, titled.
template <class Handle>
Handle Chain(unsigned n, const char* title) {
  Handle h;
  QZAtomBase* last = nullptr;
  for (unsigned i = 0; i < n; ++i) {
    QZAtomBase* atom = h->NewAtom(6u);
    if (last != nullptr) h->NewBond(last, atom, 1);
    last = atom;
  }
  h->SetTitle(title);
  return h;
}

template <class Handle>
class MolHandleMoveTest : public ::testing::Test {};
using HandleKinds = ::testing::Types<QZGraphMol, QZMol>;
TYPED_TEST_SUITE(MolHandleMoveTest, HandleKinds);

TYPED_TEST(MolHandleMoveTest, MovingHandsOverTheSameMoleculeAndLeavesAnEmptyUsableHandle) {
  TypeParam source = Chain<TypeParam>(3, "propane");
  auto* mol = source.Get();
  QZAtomBase* nitrogen = source->NewAtom(7u);

  TypeParam moved(std::move(source));
  EXPECT_EQ(moved.Get(), mol);
  EXPECT_EQ(moved->NumAtoms(), 4u);
  EXPECT_FALSE(moved->IsDeleted(nitrogen));
  EXPECT_TRUE(moved->DeleteAtom(nitrogen));  // the very atom made before the move

  // The moved-from handle holds a new empty molecule of the default kind and works.
  EXPECT_NE(source.Get(), mol);
  EXPECT_EQ(source->NumAtoms(), 0u);
  EXPECT_EQ(source->GetTypeId(), TypeParam()->GetTypeId());
  EXPECT_STREQ(source->GetTitle(), "");
  source->NewAtom(8u);
  EXPECT_EQ(source->NumAtoms(), 1u);

  // A copy of a moved-from handle is an empty molecule too.
  TypeParam again(std::move(source));
  TypeParam copy(source);
  EXPECT_EQ(copy->NumAtoms(), 0u);
}

TYPED_TEST(MolHandleMoveTest, MoveAssignmentReplacesTheHeldMolecule) {
  TypeParam target = Chain<TypeParam>(2, "ethane");
  TypeParam source = Chain<TypeParam>(4, "butane");
  auto* mol = source.Get();
  target = std::move(source);
  EXPECT_EQ(target.Get(), mol);
  EXPECT_STREQ(target->GetTitle(), "butane");
  EXPECT_EQ(source->NumAtoms(), 0u);

  // Into a moved-from handle, and a handle moved to itself keeps its molecule.
  source = std::move(target);
  EXPECT_EQ(source.Get(), mol);
  TypeParam& alias = source;
  source = std::move(alias);
  EXPECT_EQ(source.Get(), mol);
  EXPECT_EQ(source->NumAtoms(), 4u);
  // Copy assignment into a moved-from handle copies.
  target = source;
  EXPECT_NE(target.Get(), mol);
  EXPECT_EQ(target->NumAtoms(), 4u);
}

TYPED_TEST(MolHandleMoveTest, AGrowingVectorMovesItsMoleculesWithoutCopying) {
  std::vector<TypeParam> mols;
  std::vector<const void*> held;
  for (unsigned i = 1; i <= 40; ++i) {
    mols.push_back(Chain<TypeParam>(i, "chain"));
    held.push_back(mols.back().Get());
  }
  mols.erase(mols.begin());  // shifts every later element down by move assignment
  held.erase(held.begin());
  ASSERT_EQ(mols.size(), held.size());
  for (std::size_t i = 0; i < mols.size(); ++i) {
    EXPECT_EQ(mols[i].Get(), held[i]) << "element " << i << " was copied";
    EXPECT_EQ(mols[i]->NumAtoms(), i + 2);
  }
}

}  // namespace
}  // namespace QZChem
