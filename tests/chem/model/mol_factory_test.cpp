/*
 * Checks how a molecule is made from a kind number or copied from another molecule, and how a
 * handle owns the one it holds. Kind 1 gives a graph molecule, kind 3 a compact one, and numbers
 * such as 0, 4 or 9 print one warning and fall back to a graph molecule. Propanol builds a
 * molecule with title, energy, generic data, coordinates and a group, and ExpectSamePropanol reads
 * them back, so the copy tests share one source and one check. Stderr is captured around the calls
 * whose messages matter, and each capture has to be closed by its matching read.
 */
#include "chem/model/mol_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mini_mol.h"
#include "chem/model/mol_handle.h"
#include "system/base.h"

namespace QZChem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Compared with the whole captured text, so a second warning or any extra output fails the test as
// well.
constexpr char kUnknownKind[] = "Warning: nonexistent QZMolBase type requested\n";

bool IsGraphMolecule(const QZMolBase& mol) { return mol.GetTypeId() == QZGraphMolecule::TypeId(); }

TEST(MolFactoryTest, KindOneIsAnEmptyGraphMoleculeWithoutMessages) {
  CaptureStderr();
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_NE(mol, nullptr);
  EXPECT_TRUE(IsGraphMolecule(*mol));
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_EQ(mol->NumBonds(), 0u);
  EXPECT_STREQ(mol->GetTitle(), "");
  EXPECT_FALSE(std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>>(mol->GetDataIter())->IsValid());
}

TEST(MolFactoryTest, UnknownKindsWarnOnceAndGiveAGraphMolecule) {
  // 4 is one past the compact molecule's number, and 4294967295 is the largest 32-bit unsigned
  // value, which is what -1 becomes when converted to one.
  for (unsigned kind : {0u, 4u, 4294967295u}) {
    CaptureStderr();
    std::unique_ptr<QZMolBase> mol(QZNewMol(kind));
    EXPECT_EQ(GetCapturedStderr(), kUnknownKind) << kind;
    ASSERT_NE(mol, nullptr);
    EXPECT_TRUE(IsGraphMolecule(*mol)) << kind;
    EXPECT_EQ(mol->NumAtoms(), 0u);
  }
}

// The atoms must exist before SetCoords, which takes three floats per atom in atom order. The
// group holds atoms 0 and 2 but skips 1, so a copy that maps members to the wrong atoms is
// noticed.
std::unique_ptr<QZGraphMolecule> Propanol() {
  auto mol = Testing::BuildMol({6, 6, 8}, {{0, 1}, {1, 2}});
  mol->SetTitle("propanol");
  mol->SetEnergy(2.5);
  mol->SetDimension(3);
  mol->SetData<int>("count", 7);
  const float xyz[] = {0, 0, 0, 1.5f, 0, 0, 2, 1, 0};
  mol->SetCoords(xyz);
  auto atoms = Testing::Atoms(*mol);
  mol->NewGroup(2, std::vector<QZAtomBase*>{atoms[0], atoms[2]});
  return mol;
}

void ExpectSamePropanol(const QZMolBase& copy) {
  EXPECT_EQ(copy.NumAtoms(), 3u);
  EXPECT_EQ(copy.NumBonds(), 2u);
  EXPECT_STREQ(copy.GetTitle(), "propanol");
  EXPECT_EQ(copy.GetEnergy(), 2.5);
  EXPECT_EQ(copy.GetDimension(), 3u);
  EXPECT_EQ(copy.GetData<int>("count"), 7);
  float xyz[9];
  copy.GetCoords(xyz);
  // Index 3 is x of atom 1 (3 * 1 + 0) and index 7 is y of atom 2 (3 * 2 + 1).
  EXPECT_EQ(xyz[3], 1.5f);
  EXPECT_EQ(xyz[7], 1.0f);
  auto atoms = Testing::Atoms(copy);
  EXPECT_EQ(atoms[2]->GetAtomicNum(), 8u);
  auto groups = Testing::Drain(copy.GetGroups());
  ASSERT_EQ(groups.size(), 1u);
  // Parent and members are compared by address, so a group that still pointed into the source
  // molecule would fail here even with equal contents.
  EXPECT_EQ(groups[0]->GetParent(), &copy);
  EXPECT_EQ(Testing::Drain(groups[0]->GetAtoms()), (std::vector<QZAtomBase*>{atoms[0], atoms[2]}));
}

TEST(MolFactoryTest, CopyOfAnyKindNumberIsAGraphCopy) {
  auto source = Propanol();
  std::unique_ptr<QZMolBase> copy(QZNewMolCopy(*source, 1));
  ASSERT_TRUE(IsGraphMolecule(*copy));
  ExpectSamePropanol(*copy);

  CaptureStderr();
  std::unique_ptr<QZMolBase> fallback(QZNewMolCopy(*source, 9));
  EXPECT_EQ(GetCapturedStderr(), kUnknownKind);
  ExpectSamePropanol(*fallback);
  // The copy stands alone.
  source.reset();
  ExpectSamePropanol(*copy);
}

TEST(MolFactoryTest, KindThreeIsTheCompactMolecule) {
  CaptureStderr();
  std::unique_ptr<QZMolBase> mol(QZNewMol(3));
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_EQ(mol->GetTypeId(), QZMiniMol::TypeId());
  EXPECT_FALSE(mol->IsPerceived(QZMiniMol::kCompressedFlag));
  EXPECT_EQ(mol->GetMaxAtomIdx(), 0u);  // no atom list
  EXPECT_EQ(mol->NumAtoms(), 0u);

  auto source = Propanol();
  std::unique_ptr<QZMolBase> copy(QZNewMolCopy(*source, 3));
  ASSERT_EQ(copy->GetTypeId(), QZMiniMol::TypeId());
  EXPECT_FALSE(copy->IsPerceived(QZMiniMol::kCompressedFlag));
  EXPECT_EQ(copy->NumAtoms(), 3u);
  EXPECT_EQ(copy->GetEnergy(), 0.0);  // a graph molecule keeps its energy outside its data
  // Set by hand so that the shared check, which expects 2.5, can be used for this copy too.
  copy->SetEnergy(2.5);
  ExpectSamePropanol(*copy);
}

TEST(GraphMolTest, ACopyOfACompressedCompactMoleculeIsCompressedCompact) {
  QZGraphMol handle(3);
  handle->NewAtom(6u);
  ASSERT_TRUE(handle->Compress());
  QZGraphMol copy(handle);
  ASSERT_EQ(copy->GetTypeId(), QZMiniMol::TypeId());
  EXPECT_TRUE(copy->IsPerceived(QZMiniMol::kCompressedFlag));
  EXPECT_EQ(copy->NumAtoms(), 1u);
  // Copies from the molecule itself instead of from a handle; both ways keep the class and the
  // compressed state.
  QZGraphMol fromMol(*handle);
  EXPECT_TRUE(fromMol->IsPerceived(QZMiniMol::kCompressedFlag));
}

TEST(GraphMolTest, ConstructionAndAccess) {
  QZGraphMol h(1);
  EXPECT_TRUE(IsGraphMolecule(*h));
  h->NewAtom(6);
  EXPECT_EQ((*h).NumAtoms(), 1u);
  QZMolBase& asMol = h;
  EXPECT_EQ(&asMol, h.Get());

  CaptureStderr();
  QZGraphMol odd(7);
  EXPECT_EQ(GetCapturedStderr(), kUnknownKind);
  EXPECT_TRUE(IsGraphMolecule(*odd));

  auto source = Propanol();
  QZGraphMol fromMol(*source);
  EXPECT_NE(fromMol.Get(), source.get());
  ExpectSamePropanol(*fromMol);
}

TEST(GraphMolTest, CopiesAreIndependent) {
  auto source = Propanol();
  // Held on the heap so that this handle can be destroyed before the last copy is checked.
  auto a = std::make_unique<QZGraphMol>(*source);
  QZGraphMol b(*a);
  EXPECT_NE(b.Get(), a->Get());
  ExpectSamePropanol(*b);
  b->SetTitle("changed");
  EXPECT_STREQ((*a)->GetTitle(), "propanol");

  QZGraphMol c;
  c = *a;
  a.reset();  // destroying the source handle leaves the copy valid
  ExpectSamePropanol(*c);
}

TEST(GraphMolTest, SelfAssignmentMakesNoCopy) {
  QZGraphMol h(*Propanol());
  QZMolBase* held = h.Get();
  // The reference keeps compilers from warning about a plain self-assignment.
  QZGraphMol& alias = h;
  h = alias;
  EXPECT_EQ(h.Get(), held);
  ExpectSamePropanol(*h);
}

TEST(GraphMolTest, HandleAsGenericDataCopiesItsMolecule) {
  QZGraphMolecule owner;
  owner.SetData<QZGraphMol>("part", QZGraphMol(*Propanol()));
  std::unique_ptr<QZMolBase> ownerCopy(owner.CreateMolCopy());
  const QZGraphMol& original = owner.GetData<QZGraphMol>("part");
  const QZGraphMol& copied = ownerCopy->GetData<QZGraphMol>("part");
  // Copying the owner copies its generic data, and the stored handle then has to make its own
  // molecule instead of sharing the original's.
  EXPECT_NE(original.Get(), copied.Get());
  ExpectSamePropanol(*copied);
}

}  // namespace
}  // namespace QZChem
