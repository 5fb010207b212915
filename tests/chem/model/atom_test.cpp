/*
 * Pins down how atoms behave inside a graph molecule: element classes, counts, stored properties,
 * copying, bond order and iteration. Deletion works in two steps that many of the expectations
 * rest on: a deleted bond is only marked, which takes it out of counts and iterators at once, and
 * a later purge drops it from the atom's list. Changes to an atom can also clear perception flags
 * held by its molecule, so some tests set those flags by hand first. The deprecated methods are
 * checked through the exact text captured from stderr.
 */
#include "chem/model/atom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::BuildMol;
using Testing::Drain;

// One atom is renumbered for each row, so the classes must follow the current atomic number and
// not the one it was created with.
TEST(AtomElementTests, ElementClassesFollowTheTable) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(0u);
  struct Case {
    unsigned n;
    bool hetero, metal, halogen;
  };
  // The rows sit on both sides of each change of class: 5 is no metal but 13 is, 14 is not but 32
  // is, 33 is not but 51 is, 52 is not but 84 is. Number 0 counts as hetero, while 1 and 6 do not.
  // 117 is expected to be a metal and not a halogen, unlike 85.
  const Case cases[] = {
      {0, true, false, false},   {1, false, false, false}, {2, true, false, false},
      {3, true, true, false},    {5, true, false, false},  {6, false, false, false},
      {9, true, false, true},    {11, true, true, false},  {13, true, true, false},
      {14, true, false, false},  {17, true, false, true},  {32, true, true, false},
      {33, true, false, false},  {35, true, false, true},  {51, true, true, false},
      {52, true, false, false},  {53, true, false, true},  {84, true, true, false},
      {85, true, false, true},   {86, true, false, false}, {87, true, true, false},
      {117, true, true, false},  {118, true, true, false},
  };
  for (const Case& c : cases) {
    atom->SetAtomicNum(c.n);
    EXPECT_EQ(atom->IsHetero(), c.hetero) << c.n;
    EXPECT_EQ(atom->IsMetal(), c.metal) << c.n;
    EXPECT_EQ(atom->IsHalogen(), c.halogen) << c.n;
  }
}

TEST(AtomElementTests, GetAxialWarnsOnceAndAnswersFalse) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6u);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(atom->GetAxial());
  EXPECT_FALSE(atom->GetAxial());
  const std::string out = testing::internal::GetCapturedStderr();
  // The whole captured text is compared, so the first call must print this line and the second
  // must add nothing.
  EXPECT_EQ(out, "Warning: GetAxial method of the QZAtomBase class is deprecated\n");
}

TEST(AtomElementTests, SetAxialStoresNothing) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6u);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(atom->SetAxial(true));
  EXPECT_FALSE(atom->SetAxial(true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: SetAxial method of the QZAtomBase class is deprecated\n");
  // Besides returning false, the setter must not leave a data item behind under the ring tag.
  EXPECT_FALSE(atom->HasData(QZSystem::QZTagInRing));
}

// Perception clears the flag on every atom and bond it looks at: a flag never set is
// already false, so clearing it must leave the element without data.
TEST(ChiralFlagTests, ClearingAFlagNeverSetStoresNothing) {
  auto mol = BuildMol({6, 6}, {{0, 1}});
  QZAtomBase* atom = Testing::Atoms(*mol)[0];
  QZBondBase* bond = Drain(mol->GetBonds()).at(0);
  // The lambda is generic so that the atom and the bond go through identical steps; the view
  // through the common base class reaches their data items.
  const auto check = [](auto& element) {
    const QZSystem::QZBase& data = element;
    EXPECT_TRUE(element.SetChiral(false));
    EXPECT_FALSE(element.IsChiral());
    EXPECT_TRUE(data.GetDataItems().empty());
    // A zero change count also rules out an item that was added and then removed again.
    EXPECT_EQ(data.GetDataChangeCount(), 0u);

    element.SetChiral(true);
    EXPECT_TRUE(element.IsChiral());
    element.SetChiral(false);
    EXPECT_FALSE(element.IsChiral());
    // Once the flag has been true, clearing it keeps its single data item and only changes the
    // value. Setting it again reuses that item, so the size stays 1 below.
    ASSERT_EQ(data.GetDataItems().size(), 1u);
    EXPECT_EQ(data.GetDataItems()[0]->GetTag(), QZSystem::QZTagChiral);
    element.SetChiral(true);
    EXPECT_TRUE(element.IsChiral());
    EXPECT_EQ(data.GetDataItems().size(), 1u);
  };
  check(*atom);
  check(*bond);
}

// Explicit counts come from the two listed single bonds, and the two implicit hydrogens are added
// on top: valence and degree are 2 + 2 = 4, and total hydrogens 1 + 2 = 3. The heavy counts leave
// out the bond to the explicit hydrogen and so come to 1.
TEST(AtomCountTests, ValenceAndDegreeCountImplicitAndHeavyNeighbours) {
  // A carbon with a carbon, a hydrogen and two implicit hydrogens.
  auto mol = BuildMol({6, 6, 1}, {{0, 1}, {0, 2}});
  QZAtomBase* c = Testing::Atoms(*mol)[0];
  c->SetImplicitHCount(2);
  EXPECT_EQ(c->GetValence(), 4u);
  EXPECT_EQ(c->GetDegree(), 4u);
  EXPECT_EQ(c->GetExplicitDegree(), 2u);
  EXPECT_EQ(c->GetExplicitValence(), 2u);
  EXPECT_EQ(c->GetHvyDegree(), 1u);
  EXPECT_EQ(c->GetHvyValence(), 1u);
  EXPECT_EQ(c->GetExplicitHCount(), 1u);
  EXPECT_EQ(c->GetTotalHCount(), 3u);
}

TEST(AtomCountTests, DeletedBondDisappearsFromCountsButStaysListed) {
  auto mol = BuildMol({6, 8, 7}, {{0, 1, 2}, {0, 2, 1}});
  auto atoms = Testing::Atoms(*mol);
  QZBondBase* co = mol->GetBond(atoms[0], atoms[1]);
  ASSERT_NE(co, nullptr);
  EXPECT_TRUE(mol->DeleteBond(co));
  // The lookup is tried from both ends, because each atom lists the bond separately.
  for (QZAtomBase* end : {atoms[0], atoms[1]}) {
    EXPECT_EQ(end->GetBond(end == atoms[0] ? atoms[1] : atoms[0]), nullptr);
  }
  EXPECT_EQ(atoms[0]->GetExplicitDegree(), 1u);
  // Before the deletion the explicit valence was 2 + 1 = 3; only the single bond to nitrogen is
  // left in it.
  EXPECT_EQ(atoms[0]->GetExplicitValence(), 1u);
  EXPECT_EQ(atoms[1]->GetExplicitDegree(), 0u);
  EXPECT_FALSE(atoms[0]->IsConnected(atoms[1]));
  EXPECT_EQ(Drain(atoms[0]->GetAtoms()), std::vector<QZAtomBase*>{atoms[2]});
  EXPECT_TRUE(Drain(atoms[1]->GetBonds()).empty());
  // Still listed until the purge drops it.
  const auto& record = static_cast<const QZGraphAtom*>(atoms[0])->GetRecord();
  // The raw list still holds two bonds while the degree is already 1, so its size must not be used
  // as a degree before a purge. The record is held by reference and therefore shows the shorter
  // list afterwards without being fetched again.
  EXPECT_EQ(record.bonds.size(), 2u);
  EXPECT_TRUE(mol->PurgeDeleted());
  EXPECT_EQ(record.bonds.size(), 1u);
  EXPECT_EQ(atoms[0]->GetExplicitDegree(), 1u);
}

// Neighbours are listed once per bond, not once per distinct atom, so callers that need unique
// atoms must remove duplicates themselves.
TEST(AtomCountTests, SecondBondToTheSameNeighbourListsItTwice) {
  auto mol = BuildMol({6, 6}, {{0, 1}, {0, 1}});
  auto atoms = Testing::Atoms(*mol);
  EXPECT_EQ(Drain(atoms[0]->GetAtoms()), (std::vector<QZAtomBase*>{atoms[1], atoms[1]}));
}

// A hydrogen counts as polar when its neighbour is neither carbon nor hydrogen, which lets in an
// atom with atomic number 0. The oxygen at index 6 shows that the tested atom itself must be a
// hydrogen.
TEST(AtomCountTests, PolarHydrogen) {
  auto mol = BuildMol({1, 6, 1, 1, 0, 1, 8}, {{0, 1}, {2, 3}, {4, 5}, {6, 1}});
  auto atoms = Testing::Atoms(*mol);
  EXPECT_FALSE(atoms[0]->IsPolarHydrogen());  // on carbon
  EXPECT_FALSE(atoms[2]->IsPolarHydrogen());  // on hydrogen
  EXPECT_TRUE(atoms[5]->IsPolarHydrogen());   // on a wildcard atom
  EXPECT_FALSE(atoms[6]->IsPolarHydrogen());  // not a hydrogen
}

// The tested atom is atom 0, atom 1 is its neighbour, and the bond from 1 to 2 decides the answer.
// Stderr is captured around all six calls, which together may print the deprecation warning only
// once.
TEST(AtomCountTests, AlphaBetaUnsaturation) {
  testing::internal::CaptureStderr();
  // N-C=C (enamine-like): true.
  auto enamine = BuildMol({7, 6, 6}, {{0, 1}, {1, 2, 2}});
  EXPECT_TRUE(Testing::Atoms(*enamine)[0]->HasAlphaBetaUnsat(false));
  // O-C=S: the only unsaturation leads to sulfur.
  auto thio = BuildMol({8, 6, 16}, {{0, 1}, {1, 2, 2}});
  EXPECT_FALSE(Testing::Atoms(*thio)[0]->HasAlphaBetaUnsat(false));
  // The same molecule changes its answer with the argument: a double bond to sulfur counts only
  // when true is passed.
  EXPECT_TRUE(Testing::Atoms(*thio)[0]->HasAlphaBetaUnsat(true));
  // An unset order between alpha and beta counts as unsaturated.
  auto unset = BuildMol({6, 6, 6}, {{0, 1}, {1, 2, 0}});
  EXPECT_TRUE(Testing::Atoms(*unset)[0]->HasAlphaBetaUnsat(false));
  // Ethane-like: false; an aromatic atom: true.
  auto ethane = BuildMol({6, 6, 6}, {{0, 1}, {1, 2}});
  EXPECT_FALSE(Testing::Atoms(*ethane)[0]->HasAlphaBetaUnsat(false));
  // The flag on the atom itself is enough; both bonds of the molecule stay single.
  Testing::Atoms(*ethane)[0]->SetAromatic(true);
  EXPECT_TRUE(Testing::Atoms(*ethane)[0]->HasAlphaBetaUnsat(false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: HasAlphaBetaUnsat method of the QZAtomBase class is deprecated use "
            "QZHasAlphaBetaUnsat predicate instead\n");
}

TEST(AtomRecordTests, SetAtomicNumClearsFlagsOnlyAfterAFirstNumber) {
  QZGraphMolecule mol;
  // Atomic number 0 stands for not yet set, so the change to 6 below is the first number and
  // leaves the flags alone. The change from 6 to 7 then clears 2, 4 and 16 but keeps 1 and 8.
  QZAtomBase* atom = mol.NewAtom(0u);
  mol.SetPerceived(0xffffffffu, true);
  atom->SetAtomicNum(6);
  EXPECT_TRUE(mol.IsPerceived(2 | 4 | 16));
  atom->SetAtomicNum(7);
  EXPECT_FALSE(mol.IsPerceived(2));
  EXPECT_FALSE(mol.IsPerceived(4));
  EXPECT_FALSE(mol.IsPerceived(16));
  EXPECT_TRUE(mol.IsPerceived(1));
  EXPECT_TRUE(mol.IsPerceived(8));
  atom->SetFormalCharge(-1);
  EXPECT_EQ(atom->GetFormalCharge(), -1);
  // Flag 2 was cleared by the change of element, so it has to be set again for the last check to
  // show that the hydrogen count clears it.
  mol.SetPerceived(2, true);
  atom->SetImplicitHCount(3);
  EXPECT_FALSE(mol.IsPerceived(2));
}

TEST(AtomRecordTests, PropertiesInGenericData) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6u);
  // Text properties that were never set read as an empty string and not as null, so callers can
  // use the pointer directly.
  EXPECT_STREQ(atom->GetType(), "");
  EXPECT_STREQ(atom->GetName(), "");
  EXPECT_EQ(atom->GetPartialCharge(), 0.0);
  EXPECT_TRUE(atom->SetType("C.3"));
  EXPECT_TRUE(atom->SetName(std::string(" CA ")));
  EXPECT_STREQ(atom->GetName(), " CA ");
  // A null name is accepted and reads back as empty, just like a name that was never set.
  EXPECT_TRUE(atom->SetName(static_cast<const char*>(nullptr)));
  EXPECT_STREQ(atom->GetName(), "");
  atom->SetName(" CB ");
  atom->SetPartialCharge(0.25);
  atom->SetIntType(7);
  atom->SetRxnRole(2);
  atom->SetRadius(1.5);
  atom->SetChiral(true);
  EXPECT_STREQ(atom->GetType(), "C.3");
  EXPECT_STREQ(atom->GetName(), " CB ");
  EXPECT_EQ(atom->GetPartialCharge(), 0.25);
  EXPECT_EQ(atom->GetIntType(), 7);
  EXPECT_EQ(atom->GetRxnRole(), 2u);
  EXPECT_EQ(atom->GetRadius(), 1.5);
  EXPECT_TRUE(atom->IsChiral());
  EXPECT_TRUE(atom->HasData(QZSystem::QZTagPartialCharge));
  // The ring flag is a field of the record; tag 2 is not used.
  atom->SetInRing(true);
  EXPECT_TRUE(atom->IsInRing());
  EXPECT_FALSE(atom->HasData(QZSystem::QZTagInRing));
  // Narrow fields keep what fits.
  atom->SetFormalCharge(-3);
  atom->SetImplicitHCount(300);
  EXPECT_EQ(atom->GetFormalCharge(), -3);
  // The count is cut to its low 8 bits: 300 = 256 + 44, so 44 is read back and no error is raised.
  EXPECT_EQ(atom->GetImplicitHCount(), 300u & 0xffu);
}

TEST(AtomRecordTests, CreateCopyKeepsIndexAndParentWithoutBonds) {
  auto mol = BuildMol({6, 6, 8}, {{0, 1}, {1, 2}});
  QZAtomBase* middle = Testing::Atoms(*mol)[1];
  middle->SetName("X");
  // The caller owns the copy. It names the molecule as its parent and repeats index 1, yet it is
  // not one of the molecule's atoms, so the atom count stays 3 and no bonds come with it.
  std::unique_ptr<QZAtomBase> copy(middle->CreateCopy());
  EXPECT_EQ(copy->GetIdx(), 1u);
  EXPECT_EQ(copy->GetParent(), mol.get());
  EXPECT_EQ(copy->GetExplicitDegree(), 0u);
  EXPECT_STREQ(copy->GetName(), "X");
  EXPECT_EQ(copy->GetTypeId(), middle->GetTypeId());
  EXPECT_EQ(mol->NumAtoms(), 3u);
}

// The properties and the generic data come from the source, but the target keeps its own index 1
// and does not take index 2. Its two bonds are gone from its list afterwards, so a caller that
// wants to keep them has to deal with the bonds itself.
TEST(AtomRecordTests, CopyFromEmptiesTheBondList) {
  auto mol = BuildMol({6, 6, 8}, {{0, 1}, {1, 2}});
  auto atoms = Testing::Atoms(*mol);
  atoms[2]->SetFormalCharge(-1);
  atoms[2]->SetName("O1");
  EXPECT_TRUE(atoms[1]->CopyFrom(*atoms[2]));
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 8u);
  EXPECT_EQ(atoms[1]->GetFormalCharge(), -1);
  EXPECT_STREQ(atoms[1]->GetName(), "O1");
  EXPECT_EQ(atoms[1]->GetIdx(), 1u);
  EXPECT_EQ(atoms[1]->GetExplicitDegree(), 0u);
}

// Every property an atom copies reaches the copy, whichever way it is made.
TEST(AtomRecordTests, CopiesCarryEveryProperty) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  QZAtomBase* source = Testing::Atoms(*mol)[1];
  source->SetMapIdx(7);
  source->SetSymmetryClass(3);
  source->SetIsotope(15);
  source->SetFormalCharge(-2);
  source->SetImplicitHCount(2);
  source->SetHyb(2);
  source->SetAromatic(true);
  source->SetInRing(true);
  // All the fields go into one list of long, so that each way of copying can be checked with a
  // single comparison. A new copied property should be added here and in the expected values, in
  // the same position.
  const auto properties = [](const QZAtomBase& a) {
    return std::vector<long>{a.GetMapIdx(), a.GetSymmetryClass(), a.GetAtomicNum(), a.GetIsotope(),
                             a.GetFormalCharge(), a.GetImplicitHCount(), a.GetHyb(), a.IsAromatic(), a.IsInRing()};
  };
  // The first 7 is the map index and the second is the atomic number of the nitrogen. The two
  // flags at the end read as 1.
  const std::vector<long> expected{7, 3, 7, 15, -2, 2, 2, 1, 1};
  // A fatal check on the source comes first, since comparing copies means nothing if the setters
  // did not store these values.
  ASSERT_EQ(properties(*source), expected);

  QZAtomBase* target = Testing::Atoms(*mol)[2];
  EXPECT_TRUE(target->CopyFrom(*source));
  EXPECT_EQ(properties(*target), expected);
  std::unique_ptr<QZAtomBase> detached(source->CreateCopy());
  EXPECT_EQ(properties(*detached), expected);
  EXPECT_EQ(detached->GetIdx(), 1u);
  auto other = BuildMol({6}, {});
  // Three routes are covered: copying onto an existing atom, a detached copy, and a new atom in
  // another molecule. The last takes its parent from the molecule that made it; index 1 fits there
  // because that molecule already has atom 0.
  QZAtomBase* made = other->NewAtom(*source);
  EXPECT_EQ(properties(*made), expected);
  EXPECT_EQ(made->GetIdx(), 1u);
  EXPECT_EQ(made->GetParent(), other.get());
}

// Clearing resets the element, isotope, name and bond list, but the atom keeps its place in the
// molecule.
TEST(AtomRecordTests, ClearKeepsIndexAndParent) {
  auto mol = BuildMol({6, 6}, {{0, 1}});
  QZAtomBase* atom = Testing::Atoms(*mol)[1];
  atom->SetName("N");
  atom->SetIsotope(13);
  atom->Clear();
  EXPECT_EQ(atom->GetIdx(), 1u);
  EXPECT_EQ(atom->GetParent(), mol.get());
  EXPECT_EQ(atom->GetAtomicNum(), 0u);
  EXPECT_EQ(atom->GetIsotope(), 0u);
  EXPECT_EQ(atom->GetExplicitDegree(), 0u);
  EXPECT_STREQ(atom->GetName(), "");
}

TEST(AtomRecordTests, ReorderBonds) {
  auto mol = BuildMol({6, 6, 7, 8, 9}, {{0, 1}, {0, 2}, {0, 3}, {3, 4}});
  auto atoms = Testing::Atoms(*mol);
  auto bonds = Testing::Bonds(*mol);
  QZAtomBase* c = atoms[0];
  // An empty list is a valid request that changes nothing, not an error.
  EXPECT_TRUE(c->ReorderBonds({}));
  EXPECT_EQ(Drain(c->GetBonds()), (std::vector<QZBondBase*>{bonds[0], bonds[1], bonds[2]}));
  EXPECT_FALSE(c->ReorderBonds({bonds[2], bonds[3]}));  // bonds[3] is not c's
  EXPECT_FALSE(c->ReorderBonds({bonds[1], bonds[1]}));  // listed once only
  // A refused call leaves the order untouched, even though bonds[2] and the first bonds[1] were
  // valid entries on their own.
  EXPECT_EQ(Drain(c->GetBonds()), (std::vector<QZBondBase*>{bonds[0], bonds[1], bonds[2]}));
  EXPECT_TRUE(c->ReorderBonds({bonds[2], bonds[1]}));
  // The listed bonds come first in the given order and the ones left out follow, here bonds[0].
  // Neighbour iteration uses the same order, which gives atoms 3, 2, 1.
  EXPECT_EQ(Drain(c->GetBonds()), (std::vector<QZBondBase*>{bonds[2], bonds[1], bonds[0]}));
  EXPECT_EQ(Drain(c->GetAtoms()), (std::vector<QZAtomBase*>{atoms[3], atoms[2], atoms[1]}));
}

TEST(AtomRecordTests, FilteredNeighbourAndBondIterators) {
  auto mol = BuildMol({6, 8, 7, 8}, {{0, 1, 2}, {0, 2}, {0, 3}});
  auto atoms = Testing::Atoms(*mol);
  struct IsOxygen final : QZAtomPred {
    bool operator()(const QZAtomBase& a) const override { return a.GetAtomicNum() == 8; }
    // The predicate has no state, so a newly made one serves as its copy.
    IsOxygen* CreateCopy() const override { return new IsOxygen; }
  };
  struct IsSingle final : QZBondPred {
    bool operator()(const QZBondBase& b) const override { return b.GetOrder() == 1; }
    IsSingle* CreateCopy() const override { return new IsSingle; }
  };
  EXPECT_EQ(Drain(atoms[0]->GetAtoms(IsOxygen())), (std::vector<QZAtomBase*>{atoms[1], atoms[3]}));
  EXPECT_EQ(Drain(atoms[0]->GetBonds(IsSingle())).size(), 2u);
  // Deleting the atom also hides its bond without a purge: oxygen 3 leaves the neighbours, and the
  // single bonds drop from two to one.
  mol->DeleteAtom(atoms[3]);
  EXPECT_EQ(Drain(atoms[0]->GetAtoms(IsOxygen())), std::vector<QZAtomBase*>{atoms[1]});
  EXPECT_EQ(Drain(atoms[0]->GetBonds(IsSingle())).size(), 1u);
  // A rewound and stepped-back skipping iterator stays on live bonds.
  std::unique_ptr<QZAtomIter> it(atoms[0]->GetAtoms());
  // The last listed bond leads to the deleted atom 3, so the iterator must step back over it to
  // atom 2.
  it->ToLast();
  ASSERT_TRUE(it->IsValid());
  EXPECT_EQ(it->Target(), atoms[2]);
  it->Prev();
  EXPECT_EQ(it->Target(), atoms[1]);
  it->Prev();
  EXPECT_FALSE(it->IsValid());
  // The source iterator has run off the front at this point; a copy of it must still be able to
  // rewind and find atom 1.
  std::unique_ptr<QZAtomIter> copy(it->CreateCopy());
  copy->ToFirst();
  EXPECT_EQ(copy->Target(), atoms[1]);
}

}  // namespace
}  // namespace QZChem

namespace QZChem {
namespace {

// Removing a bond from an atom lowers the count but neither shortens the list nor marks the bond.
// The purge drops marked bonds only and counts what is left, so the degree goes from 2 to 1 and
// back to 2.
TEST(AtomRecordTests, RemoveBondOnlyCountsAndThePurgeDropsMarkedBondsOnly) {
  auto mol = Testing::BuildMol({6, 6, 6}, {{0, 1}, {0, 2}});
  auto atoms = Testing::Atoms(*mol);
  auto bonds = Testing::Bonds(*mol);
  const auto& record = static_cast<const QZGraphAtom*>(atoms[0])->GetRecord();
  EXPECT_TRUE(atoms[0]->RemoveBond(bonds[0]));
  EXPECT_EQ(atoms[0]->GetExplicitDegree(), 1u);
  EXPECT_EQ(record.bonds.size(), 2u);
  // The bond is not marked deleted, so the purge of the list keeps it.
  EXPECT_TRUE(atoms[0]->PurgeDeletedBonds());
  EXPECT_EQ(record.bonds.size(), 2u);
  EXPECT_EQ(atoms[0]->GetExplicitDegree(), 2u);
  EXPECT_FALSE(mol->IsDeleted(static_cast<const QZAtomBase*>(nullptr)));
  EXPECT_FALSE(atoms[1]->AddBond(nullptr));
  // The null bond was refused without touching the list. Atom 1 also still lists bonds[0], because
  // the removal above was made on atom 0 alone.
  EXPECT_EQ(Testing::Drain(atoms[1]->GetBonds()), std::vector<QZBondBase*>{bonds[0]});
}

}  // namespace
}  // namespace QZChem
