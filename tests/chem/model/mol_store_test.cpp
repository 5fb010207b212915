/*
 * Exercises the atom and bond storage behind QZGraphMolecule: coordinates, deletion, ordering,
 * titles, cell reuse, copying and perceived flags. The tests change a small molecule through its
 * own methods or its store and read the result back with Atoms, Bonds, Drain and CoordsOf. An
 * atom's index doubles as its slot in the coordinate array, so indices, capacity and coordinates
 * are checked together after a renumbering. Deletion takes two steps: DeleteAtom and DeleteBond
 * mark elements, whose pointers and indices hold until PurgeDeleted takes them out and numbers the
 * rest from 0. Drop does both at once.
 */
#include "chem/model/mol_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/cell_pool.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/predicates.h"
#include "chem/model/store_checks.h"
#include "platform/half_float.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::BuildMol;
using Testing::Drain;

// The array starts as zeros and the result of GetCoords is not looked at, so a test that cares
// about that result calls GetCoords itself.
std::array<float, 3> CoordsOf(const QZMolBase& mol, const QZAtomBase* atom) {
  std::array<float, 3> xyz{};
  mol.GetCoords(atom, xyz.data());
  return xyz;
}

TEST(MolStoreCoordTests, GrowthRule) {
  // A count in this table that is not a multiple of 32 is rounded up to the next one, a multiple
  // of 32 up to 160 gains 64, and a count above 160 doubles: 33 gives 64, 32 gives 32 + 64 = 96,
  // 161 gives 322.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 64}, {1, 32}, {31, 32}, {32, 96}, {33, 64}, {64, 128}, {159, 160}, {160, 224}, {161, 322}, {200, 400}};
  for (auto [n, capacity] : cases) EXPECT_EQ(StoreDetail::GrownCapacity(n), capacity) << n;

  // The same numbers must come out of a real molecule. For 200 atoms the capacity is 400, twice
  // the final count; an array grown atom by atom would have reached 322 at atom 161 and stayed
  // there, so this pins sizing at the first write.
  for (auto [atoms, capacity] : {std::pair{33u, 64u}, std::pair{32u, 96u}, std::pair{200u, 400u}}) {
    QZGraphMolecule mol;
    for (unsigned i = 0; i < atoms; ++i) mol.NewAtom(6u);
    std::vector<double> xyz(3 * atoms, 1.0);
    EXPECT_TRUE(mol.SetCoords(xyz.data()));
    EXPECT_EQ(mol.GetStore().GetCoordCapacity(), capacity) << atoms;
  }
}

// Clear keeps a small molecule's coordinate array for the next atoms and drops a large
// one; either way the atoms that come after it read zeros until written.
TEST(MolStoreCoordTests, AtomsAfterAClearReadZeros) {
  // The pair holds the atom count and the capacity expected after Clear: 20 atoms had an array of
  // 32, which stays, while the array of 400 for 200 atoms is released.
  for (auto [atoms, kept] : {std::pair{20u, 32u}, std::pair{200u, 0u}}) {
    QZGraphMolecule mol;
    for (unsigned i = 0; i < atoms; ++i) mol.NewAtom(6u);
    std::vector<float> xyz(3 * atoms, 1.5f);
    EXPECT_TRUE(mol.SetCoords(xyz.data()));
    mol.Clear();
    EXPECT_EQ(mol.GetStore().GetCoordCapacity(), kept) << atoms;
    QZAtomBase* a = mol.NewAtom(6u);
    QZAtomBase* b = mol.NewAtom(8u);
    // The buffer starts at 9 so that a GetCoords which wrote nothing would fail the comparison,
    // just as leftover 1.5 values would.
    std::vector<float> out(6, 9.0f);
    EXPECT_TRUE(mol.GetCoords(out.data()));
    EXPECT_EQ(out, std::vector<float>(6, 0.0f)) << atoms;
    // Writing one atom must not expose old values in its neighbour's slot, so only b is moved and
    // a is read again.
    const float moved[3] = {1, 2, 3};
    EXPECT_TRUE(mol.SetCoords(b, moved));
    EXPECT_EQ(CoordsOf(mol, a), (std::array<float, 3>{0, 0, 0})) << atoms;
    EXPECT_EQ(CoordsOf(mol, b), (std::array<float, 3>{1, 2, 3})) << atoms;
  }
}

// A Clear zeroes the coordinates of an atom whose index was set by hand beyond the next
// atom's as well: an atom given that index after the Clear reads zeros.
TEST(MolStoreCoordTests, ClearZeroesCoordinatesSetBeyondTheNextIndex) {
  QZGraphMolecule mol;
  QZAtomBase* a = mol.NewAtom(6u);
  mol.NewAtom(6u);
  // Two atoms give a capacity of 32, so slot 25 exists although the next index is 2. Zeroing just
  // the slots below the next index would leave 4, 5, 6 behind for the atom that takes index 25
  // later.
  a->SetIdx(25);
  const float xyz[3] = {4, 5, 6};
  ASSERT_TRUE(mol.SetCoords(a, xyz));
  ASSERT_EQ(CoordsOf(mol, a), (std::array<float, 3>{4, 5, 6}));
  mol.Clear();
  // The array has to survive the Clear, or the zeros read below would prove nothing about its
  // contents.
  ASSERT_EQ(mol.GetStore().GetCoordCapacity(), 32u);
  QZAtomBase* b = mol.NewAtom(6u);
  b->SetIdx(25);
  EXPECT_EQ(CoordsOf(mol, b), (std::array<float, 3>{0, 0, 0}));
}

TEST(MolStoreCoordTests, PrecisionsAndAtomsWithoutCoordinates) {
  QZGraphMolecule mol;
  QZAtomBase* a = mol.NewAtom(6u);
  QZAtomBase* b = mol.NewAtom(8u);
  // Never written: zeros, and true.
  std::vector<double> out(6, 9.0);
  EXPECT_TRUE(mol.GetCoords(out.data()));
  EXPECT_EQ(out, std::vector<double>(6, 0.0));

  // These values are exact in float, and the half values below are exact in half precision, so the
  // conversions lose nothing and the comparisons can be exact.
  const long double ld[3] = {1.25L, -2.5L, 3.0L};
  // Bits 4 and 8 are set next to bit 1 to show that a coordinate write invalidates selectively:
  // the query for 4 | 8 turns false while bit 1 stays.
  mol.SetPerceived(4 | 8 | 1, true);
  EXPECT_TRUE(mol.SetCoords(b, ld));
  EXPECT_FALSE(mol.IsPerceived(4 | 8));
  EXPECT_TRUE(mol.IsPerceived(1));
  EXPECT_EQ(CoordsOf(mol, b), (std::array<float, 3>{1.25f, -2.5f, 3.0f}));
  EXPECT_EQ(CoordsOf(mol, a), (std::array<float, 3>{0, 0, 0}));

  const QZPlatform::QZHalfFloat half[3] = {QZPlatform::QZHalfFloat(0.5f), QZPlatform::QZHalfFloat(1.0f),
                                           QZPlatform::QZHalfFloat(-2.0f)};
  EXPECT_TRUE(mol.SetCoords(a, half));
  // Two atoms need six values in index order, so back[0] is the x of a and back[5] the z of b,
  // which was written as long double.
  QZPlatform::QZHalfFloat back[6];
  EXPECT_TRUE(mol.GetCoords(back));
  EXPECT_EQ(QZPlatform::QZHalfToFloat(back[0]), 0.5f);
  EXPECT_EQ(QZPlatform::QZHalfToFloat(back[5]), 3.0f);
  long double wide[3];
  EXPECT_TRUE(mol.GetCoords(b, wide));
  EXPECT_EQ(wide[1], -2.5L);

  // An atom that is not this molecule's, with an index beyond what it can hold.
  QZGraphMolecule big;
  for (int i = 0; i < 300; ++i) big.NewAtom(6u);
  const float f[3] = {1, 2, 3};
  // The last atom of big has index 299, past the 32 slots a two-atom molecule holds. The write is
  // refused, but the read still returns true and replaces the 7s with zeros.
  EXPECT_FALSE(mol.SetCoords(Atoms(big).back(), f));
  float zeros[3] = {7, 7, 7};
  EXPECT_TRUE(mol.GetCoords(Atoms(big).back(), zeros));
  EXPECT_EQ(zeros[0], 0.0f);

  // ClearCoords resets the dimension along with the coordinates, so it is set to 3 first to make
  // the change visible.
  mol.SetDimension(3);
  mol.ClearCoords();
  EXPECT_EQ(mol.GetDimension(), 0u);
  EXPECT_EQ(CoordsOf(mol, b), (std::array<float, 3>{0, 0, 0}));
}

TEST(MolStoreDeleteTests, PurgeRenumbersAndKeepsCoordinates) {
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < 5; ++i) {
    atoms.push_back(mol.NewAtom(6u + i));
    // The three axes use different scales, so a slot moved to the wrong atom or a swapped axis
    // shows up in the comparison after the purge.
    const float xyz[3] = {float(i), float(10 * i), float(100 * i)};
    mol.SetCoords(atoms.back(), xyz);
  }
  mol.NewBond(atoms[1], atoms[2], 1);
  mol.NewBond(atoms[2], atoms[3], 1);
  mol.NewBond(atoms[3], atoms[4], 1);
  mol.SetPerceived(0xffffffffu, true);
  // Atom 2 takes its bonds to atoms 1 and 3 with it, which leaves the bond between atoms 3 and 4.
  // The counts drop at once, but the highest index stays at 5 until the purge.
  EXPECT_TRUE(mol.DeleteAtom(atoms[2]));
  EXPECT_EQ(mol.NumAtoms(), 4u);
  EXPECT_EQ(mol.NumBonds(), 1u);
  EXPECT_EQ(mol.GetMaxAtomIdx(), 5u);
  EXPECT_TRUE(atoms[2]->IsDeleted());
  // The atom is still readable through its pointer because it is only marked; deleting it a second
  // time returns false.
  EXPECT_FALSE(mol.DeleteAtom(atoms[2]));
  EXPECT_EQ(mol.IsPerceived(0xffffffffu), false);
  mol.SetPerceived(1, true);
  EXPECT_FALSE(mol.DeleteAtom(atoms[2]));
  EXPECT_FALSE(mol.IsPerceived(1));  // cleared even though refused

  EXPECT_TRUE(mol.PurgeDeleted());
  auto survivors = Atoms(mol);
  ASSERT_EQ(survivors.size(), 4u);
  const unsigned elements[] = {6, 7, 9, 10};
  // The former index of each survivor, from which its coordinates are worked out: old atom 3
  // becomes index 2 and must still read 3, 30, 300.
  const unsigned original[] = {0, 1, 3, 4};
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(survivors[i]->GetIdx(), i);
    EXPECT_EQ(survivors[i]->GetAtomicNum(), elements[i]);
    const float o = float(original[i]);
    EXPECT_EQ(CoordsOf(mol, survivors[i]), (std::array<float, 3>{o, 10 * o, 100 * o}));
  }
  EXPECT_EQ(mol.GetMaxAtomIdx(), 4u);
  // The purge builds an array of exactly the surviving size, 4, without the spare room that
  // GrownCapacity adds.
  EXPECT_EQ(mol.GetStore().GetCoordCapacity(), 4u);
  EXPECT_EQ(mol.GetMaxBondIdx(), 1u);
  // The surviving bond was the third one made, with index 2, and moves down to 0.
  EXPECT_EQ(Bonds(mol)[0]->GetIdx(), 0u);
  EXPECT_EQ(mol.IsPerceived(0xffffffffu), false);
  // The neighbours' bond lists lost the deleted bonds.
  EXPECT_EQ(static_cast<const QZGraphAtom*>(survivors[1])->GetRecord().bonds.size(), 0u);
  EXPECT_EQ(static_cast<const QZGraphAtom*>(survivors[2])->GetRecord().bonds.size(), 1u);
}

TEST(MolStoreDeleteTests, ForeignAndRepeatedDeletionsAreRefused) {
  QZGraphMolecule mol, other;
  QZAtomBase* foreign = other.NewAtom(6u);
  QZBondBase* foreignBond = other.NewBond(foreign, other.NewAtom(6u), 1);
  mol.NewAtom(6u);
  // The flags are set before a deletion that will be refused, because the refusal clears them as
  // well. Code that tries to delete a foreign atom therefore loses its perceived state.
  mol.SetPerceived(0xffu, true);
  EXPECT_FALSE(mol.DeleteAtom(foreign));
  EXPECT_FALSE(mol.IsPerceived(0xffu));
  EXPECT_FALSE(mol.DeleteBond(foreignBond));
  EXPECT_FALSE(mol.DeleteAtom(nullptr));
  EXPECT_FALSE(mol.DeleteBond(nullptr));
  // A refusal must leave the other molecule alone: its atom is unmarked and its count is still 2.
  EXPECT_FALSE(foreign->IsDeleted());
  EXPECT_EQ(other.NumAtoms(), 2u);
}

TEST(MolStoreDeleteTests, IteratorsSkipDeletedAndPredicatesNeverSeeThem) {
  auto mol = BuildMol({6, 7, 8, 9}, {{0, 1}, {1, 2}, {2, 3}});
  auto atoms = Atoms(*mol);
  mol->DeleteAtom(atoms[1]);
  // A predicate that checks its own input: the expectation runs on each atom the iterator offers,
  // so a deleted atom fails the test even if the result would have left it out.
  struct Watch final : QZAtomPred {
    bool operator()(const QZAtomBase& a) const override {
      EXPECT_FALSE(a.IsDeleted());
      // Nitrogen, 7, would pass this condition, so the absence of atoms[1] from the result is due
      // to its deletion mark and not to the filter.
      return a.GetAtomicNum() > 6;
    }
    Watch* CreateCopy() const override { return new Watch; }
  };
  EXPECT_EQ(Drain(mol->GetAtoms(Watch())), (std::vector<QZAtomBase*>{atoms[2], atoms[3]}));
  EXPECT_EQ(Drain(mol->GetAtoms()), (std::vector<QZAtomBase*>{atoms[0], atoms[2], atoms[3]}));
  EXPECT_EQ(mol->GetAtom(Watch()), atoms[2]);
  EXPECT_EQ(Drain(mol->GetBonds()).size(), 1u);
  // Lookups by end atoms and by index skip deleted bonds too. Bond 2 is still found under its old
  // index because nothing has been purged.
  EXPECT_EQ(mol->GetBond(atoms[0], atoms[1]), nullptr);
  EXPECT_EQ(mol->GetBond(QZHasIdx<QZBondBase>(0)), nullptr);
  EXPECT_NE(mol->GetBond(QZHasIdx<QZBondBase>(2)), nullptr);
  EXPECT_TRUE(mol->IsDeleted(atoms[1]));
  EXPECT_TRUE(mol->HasAtoms());
  // Kind 1 counts live atoms and kind 2 live bonds; kinds 3 and 4 give 0 for this molecule.
  EXPECT_EQ(mol->Count(1), 3u);
  EXPECT_EQ(mol->Count(2), 1u);
  EXPECT_EQ(mol->Count(3), 0u);
  EXPECT_EQ(mol->Count(4), 0u);
}

TEST(MolStoreDeleteTests, PurgeWithoutDeletionsChangesNothing) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto atoms = Atoms(*mol);
  const float xyz[3] = {1, 2, 3};
  mol->SetCoords(atoms[2], xyz);
  // The capacity shows whether the purge rebuilt the array: it stays at 32 when there is nothing
  // to do, whereas a rebuild for three atoms would leave 3.
  EXPECT_EQ(mol->GetStore().GetCoordCapacity(), 32u);
  EXPECT_TRUE(mol->PurgeDeleted());
  EXPECT_EQ(mol->GetStore().GetCoordCapacity(), 32u);
  EXPECT_EQ(Atoms(*mol), atoms);

  // After OrderAtoms the purge renumbers in the new order; coordinates follow.
  EXPECT_TRUE(mol->OrderAtoms({atoms[2]}));
  EXPECT_EQ(atoms[2]->GetIdx(), 2u);
  EXPECT_TRUE(mol->PurgeDeleted());
  EXPECT_EQ(atoms[2]->GetIdx(), 0u);
  EXPECT_EQ(atoms[0]->GetIdx(), 1u);
  EXPECT_EQ(mol->GetStore().GetCoordCapacity(), 3u);
  EXPECT_EQ(CoordsOf(*mol, atoms[2]), (std::array<float, 3>{1, 2, 3}));
}

// An index set by hand at or beyond the next index has no stored coordinates: the purge
// renumbers that atom like the others, and it reads zeros as it did before.
TEST(MolStoreDeleteTests, PurgeRenumbersAtomsWhoseIndexLiesBeyondTheStore) {
  // Three atoms have 32 slots. The values are the next index, the last slot, the first index past
  // the array, and one far beyond it.
  for (const unsigned outside : {3u, 31u, 32u, 1u << 26}) {
    auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
    auto atoms = Atoms(*mol);
    for (unsigned i = 0; i < 3; ++i) {
      const float xyz[3] = {float(i + 1), 0, 0};
      mol->SetCoords(atoms[i], xyz);
    }
    atoms[1]->SetIdx(outside);
    // Read after SetIdx, so these are the zeros of the new index. Slot 1 still holds the 2, 0, 0
    // written earlier, and the purge must not hand them back when the atom returns to index 1.
    const std::array<float, 3> before = CoordsOf(*mol, atoms[1]);
    EXPECT_TRUE(mol->PurgeDeleted()) << outside;
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(atoms[i]->GetIdx(), i) << outside;
    EXPECT_EQ(mol->GetMaxAtomIdx(), 3u);
    EXPECT_EQ(CoordsOf(*mol, atoms[0]), (std::array<float, 3>{1, 0, 0})) << outside;
    EXPECT_EQ(CoordsOf(*mol, atoms[1]), before) << outside;
    EXPECT_EQ(CoordsOf(*mol, atoms[2]), (std::array<float, 3>{3, 0, 0})) << outside;
  }
}

// A deleted atom whose mark was taken off by hand is live again: the purge keeps it, and
// the coordinate array it builds holds every atom that stays.
TEST(MolStoreDeleteTests, PurgeSizesTheCoordinatesByTheAtomsThatStay) {
  auto mol = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto atoms = Atoms(*mol);
  for (unsigned i = 0; i < 3; ++i) {
    const float xyz[3] = {float(i + 1), 0, 0};
    mol->SetCoords(atoms[i], xyz);
  }
  mol->DeleteAtom(atoms[1]);
  // Removing the tag directly brings the atom back without going through the molecule. DeleteAtom
  // had already lowered the atom count to 2, so sizing the new array by that count would leave no
  // slot for the third atom.
  atoms[1]->DeleteData(QZSystem::QZTagDeleted);
  EXPECT_TRUE(mol->PurgeDeleted());
  EXPECT_EQ(Atoms(*mol), atoms);
  EXPECT_EQ(mol->GetStore().GetCoordCapacity(), 3u);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(CoordsOf(*mol, atoms[i]), (std::array<float, 3>{float(i + 1), 0, 0}));
}

// Drop takes picked atoms and bonds out at once, without marks, and renumbers the rest.
TEST(MolStoreDeleteTests, DropRemovesPickedElementsAndRenumbers) {
  auto mol = BuildMol({6, 11, 7, 17, 8}, {{0, 2}, {2, 4}, {1, 3}});
  auto atoms = Atoms(*mol);
  auto bonds = Bonds(*mol);
  for (unsigned i = 0; i < 5; ++i) {
    const float xyz[3] = {float(i), 1, 2};
    mol->SetCoords(atoms[i], xyz);
  }
  // Atoms 1 and 3 go, and so does the bond that joins them, so no remaining bond ends at a dropped
  // atom. Old indices 0, 2, 4 become 0, 1, 2.
  mol->GetStore().Drop([&](const QZAtomBase& a) { return a.GetAtomicNum() == 11 || a.GetAtomicNum() == 17; },
                       [&](const QZBondBase& b) { return &b == bonds[2]; });
  EXPECT_EQ(Atoms(*mol), (std::vector<QZAtomBase*>{atoms[0], atoms[2], atoms[4]}));
  EXPECT_EQ(Bonds(*mol), (std::vector<QZBondBase*>{bonds[0], bonds[1]}));
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(Atoms(*mol)[i]->GetIdx(), i);
  EXPECT_EQ(bonds[1]->GetIdx(), 1u);
  EXPECT_EQ(mol->GetMaxAtomIdx(), 3u);
  EXPECT_EQ(mol->GetMaxBondIdx(), 2u);
  // This atom moved from index 4 to 2, and its coordinates have to move with it.
  EXPECT_EQ(CoordsOf(*mol, atoms[4]), (std::array<float, 3>{4, 1, 2}));
  EXPECT_EQ(Testing::Drain(atoms[2]->GetBonds()), (std::vector<QZBondBase*>{bonds[0], bonds[1]}));
}

TEST(MolStoreOrderTests, OrderAtomsUsesFirstValidOccurrences) {
  auto mol = BuildMol({6, 7, 8, 9}, {});
  auto other = BuildMol({6}, {});
  auto atoms = Atoms(*mol);
  // Null, the atom of another molecule and the repeated atom are passed over without failing the
  // call. Atoms 2 and 1 come first, and the unlisted 0 and 3 follow in their former order.
  EXPECT_TRUE(mol->OrderAtoms({atoms[2], nullptr, Atoms(*other)[0], atoms[2], atoms[1]}));
  EXPECT_EQ(Atoms(*mol), (std::vector<QZAtomBase*>{atoms[2], atoms[1], atoms[0], atoms[3]}));
  EXPECT_EQ(atoms[2]->GetIdx(), 2u);  // indices stay
  EXPECT_TRUE(mol->OrderAtoms({}));
}

TEST(MolStoreOrderTests, OrderBondsRenumbersByPosition) {
  auto mol = BuildMol({6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}});
  auto bonds = Bonds(*mol);
  // Unlike OrderAtoms, this renumbers at once: the listed bond gets index 0 and the others follow
  // as 1 and 2.
  EXPECT_TRUE(mol->OrderBonds({bonds[2], bonds[2], nullptr}));
  EXPECT_EQ(Bonds(*mol), (std::vector<QZBondBase*>{bonds[2], bonds[0], bonds[1]}));
  EXPECT_EQ(bonds[2]->GetIdx(), 0u);
  EXPECT_EQ(bonds[0]->GetIdx(), 1u);
  // Even an empty list renumbers, so an index changed by hand goes back to the bond's position,
  // here 1.
  bonds[0]->SetIdx(7);
  EXPECT_TRUE(mol->OrderBonds({}));
  EXPECT_EQ(bonds[0]->GetIdx(), 1u);
}

TEST(MolStoreTitleTests, LongTitlesAreCutExceptThroughCopy) {
  QZGraphMolecule mol;
  const std::string title(5000, 't');
  mol.SetTitle(title.c_str());
  // SetTitle keeps the first 4091 characters, whether it is given a character pointer or a string.
  EXPECT_EQ(std::string(mol.GetTitle()), title.substr(0, 4091));
  mol.SetTitle(title);
  EXPECT_EQ(std::strlen(mol.GetTitle()), 4091u);
  mol.SetTitle(static_cast<const char*>(nullptr));
  EXPECT_STREQ(mol.GetTitle(), "");

  // A source whose title is longer (another kind of molecule) is copied as it is.
  class TitledMol final : public QZMolStoreOps<QZMolBase, QZGraphStore> {
   public:
    std::uint64_t GetTypeId() const override { return 1; }
    bool IsOfType(std::uint64_t) const override { return false; }
    QZMolBase* CreateMolCopy() const override { return nullptr; }
    // The pointer leads into text, so it is valid only until text changes or the object goes away.
    const char* GetTitle() const override { return text.c_str(); }
    std::string text;
  } source;
  source.text = title;
  // The copy takes its title from GetTitle of the source and does not apply the limit of SetTitle,
  // so the 5000 characters arrive whole.
  QZGraphMolecule copy(source);
  EXPECT_EQ(std::string(copy.GetTitle()), title);
}

TEST(MolStoreCreateTests, NewBondBetweenOneAtomListsItTwice) {
  QZGraphMolecule mol;
  QZAtomBase* a = mol.NewAtom(6u);
  QZBondBase* loop = mol.NewBond(a, a, 1);
  // Each end of the bond adds an entry to its atom's list, and here both ends are the same atom.
  // Deletion has to take out both entries, which the degree of 0 confirms.
  EXPECT_EQ(Drain(a->GetBonds()), (std::vector<QZBondBase*>{loop, loop}));
  EXPECT_TRUE(mol.DeleteBond(loop));
  EXPECT_EQ(a->GetExplicitDegree(), 0u);
  EXPECT_TRUE(mol.PurgeDeleted());
  EXPECT_EQ(mol.NumBonds(), 0u);
}

TEST(MolStoreCreateTests, NewAtomFromADeletedAtomIsLiveWithItsCoordinates) {
  QZGraphMolecule src;
  QZAtomBase* a = src.NewAtom(7u);
  a->SetName("N1");
  a->SetFormalCharge(1);
  const float xyz[3] = {4, 5, 6};
  src.SetCoords(a, xyz);
  // The source is marked but not purged, so the atom can still be read when dst copies it below.
  src.DeleteAtom(a);

  QZGraphMolecule dst;
  dst.NewAtom(6u);
  dst.SetPerceived(0xffu, true);
  // The copy takes name, charge and coordinates but not the deletion tag. It gets the next index
  // in dst, 1, and dst as its parent, and adding it clears the perceived flags of dst.
  QZAtomBase* copy = dst.NewAtom(*a);
  EXPECT_FALSE(copy->IsDeleted());
  EXPECT_FALSE(copy->HasData(QZSystem::QZTagDeleted));
  EXPECT_EQ(copy->GetIdx(), 1u);
  EXPECT_EQ(copy->GetParent(), &dst);
  EXPECT_EQ(copy->GetFormalCharge(), 1);
  EXPECT_STREQ(copy->GetName(), "N1");
  EXPECT_EQ(CoordsOf(dst, copy), (std::array<float, 3>{4, 5, 6}));
  EXPECT_EQ(dst.IsPerceived(0xffu), false);
}

TEST(MolStoreCreateTests, CellsAreReusedAfterAPurgeAndAClear) {
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> atoms;
  for (int i = 0; i < 70; ++i) atoms.push_back(mol.NewAtom(6u));
  for (int i = 1; i < 70; ++i) mol.NewBond(atoms[i - 1], atoms[i], 1);
  EXPECT_EQ(mol.NumAtoms(), 70u);
  mol.DeleteAtom(atoms[5]);
  mol.PurgeDeleted();
  // The purge returned the cell of atoms[5], and the next atom takes it. The 69 survivors hold
  // indices 0 to 68, so the new one gets 69. The old pointers serve for address comparison only
  // from here on.
  QZAtomBase* reused = mol.NewAtom(8u);
  EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(atoms[5]));
  EXPECT_EQ(reused->GetIdx(), 69u);
  mol.Clear();
  EXPECT_EQ(mol.NumAtoms(), 0u);
  EXPECT_EQ(mol.GetMaxAtomIdx(), 0u);
  // After a Clear the cells go out from the beginning again, so the first new atom gets the
  // address of the first old one.
  EXPECT_EQ(static_cast<void*>(mol.NewAtom(6u)), static_cast<void*>(atoms[0]));
}

// Each block adds half the cells the pool holds (the first 8, then at least 4, at most
// the largest block); no cell ever moves, and a reset keeps the first blocks up to the
// largest block's size, handing their cells out again in the order they first went out.
TEST(MolStoreCreateTests, CellPoolBlocksGrowToTheLimitAndCellsStayPut) {
  struct Cell {
    unsigned char bytes[40];
  };
  QZCellPool<Cell, 32, 8> pool;
  EXPECT_EQ(pool.Capacity(), 0u);
  // Each pair gives the cells taken and the capacity that follows. The blocks are 8, 4, 6, 9, 13,
  // 20, 30, then 32 and 32: half of 27 rounds down to 13, and half of 90 would be 45 but is cut to
  // the limit.
  const std::vector<std::pair<std::size_t, std::size_t>> growth = {
      {1, 8}, {8, 8}, {9, 12}, {13, 18}, {19, 27}, {28, 40}, {41, 60}, {61, 90}, {91, 122}, {123, 154}};
  std::vector<void*> cells;
  for (const auto& [taken, capacity] : growth) {
    while (cells.size() < taken) cells.push_back(pool.Take());
    EXPECT_EQ(pool.Capacity(), capacity) << taken << " cells taken";
  }
  // Sorting brings equal addresses together, so a cell handed out twice would show up as a
  // neighbouring pair.
  std::vector<void*> sorted = cells;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (void* cell : cells) std::memset(cell, 0xab, sizeof(Cell));  // every cell is usable storage

  // A returned cell is the next one handed out.
  pool.Give(cells[50]);
  EXPECT_EQ(pool.Take(), cells[50]);
  // Reset takes back cells that were not given back. The first five blocks, 8 + 4 + 6 + 9 + 13 =
  // 40, stay because the first four hold only 27, short of 32.
  pool.Reset();
  EXPECT_EQ(pool.Capacity(), 40u);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(pool.Take(), cells[i]) << i;
  EXPECT_EQ(pool.Capacity(), 40u);
  // Growth goes on from the kept capacity: cell 41 adds half of 40.
  pool.Take();
  EXPECT_EQ(pool.Capacity(), 60u);

  QZCellPool<Cell, 8, 8> small;
  small.Take();
  small.Reset();
  EXPECT_EQ(small.Capacity(), 8u);
  // The 17 cells need the kept block of 8 and then blocks of 4 and 6, which makes 18.
  for (int i = 0; i < 17; ++i) small.Take();
  EXPECT_EQ(small.Capacity(), 18u);
}

// The cells of atoms and of bonds are made with the first element of each kind.
TEST(MolStoreCreateTests, MoleculesWithoutAtomsOrBondsClearCopyAndFill) {
  QZGraphMolecule empty;
  empty.Clear();
  const QZGraphMolecule copy(empty);
  EXPECT_EQ(copy.NumAtoms(), 0u);
  QZGraphMolecule atomsOnly;
  atomsOnly.NewAtom(6u);
  // This Clear runs when atoms exist but no bond was ever made; the first bond comes afterwards.
  atomsOnly.Clear();
  QZAtomBase* a = atomsOnly.NewAtom(7u);
  QZAtomBase* b = atomsOnly.NewAtom(8u);
  ASSERT_NE(atomsOnly.NewBond(a, b, 2), nullptr);
  const QZGraphMolecule filled(atomsOnly);
  EXPECT_EQ(filled.NumAtoms(), 2u);
  EXPECT_EQ(filled.NumBonds(), 1u);
  empty.Clear();
  EXPECT_EQ(empty.NumBonds(), 0u);
}

TEST(MolCopyTests, CopyWithMapsRenumbersAndKeepsFlags) {
  auto src = BuildMol({6, 7, 8, 9, 17}, {{0, 1}, {1, 2, 2}, {2, 3}, {3, 4}, {0, 4}});
  auto atoms = Atoms(*src);
  auto bonds = Bonds(*src);
  for (unsigned i = 0; i < 5; ++i) {
    const float xyz[3] = {float(i), 0, 0};
    src->SetCoords(atoms[i], xyz);
  }
  src->SetTitle("ring");
  src->SetDimension(3);
  src->SetData<int>("score", 7);
  // Deleting atom 1 removes bonds 0 and 1. It also clears the perceived flags, so the energy and
  // the flags are set after it.
  src->DeleteAtom(atoms[1]);
  src->SetEnergy(2.5);
  src->SetPerceived(1 | 2 | 512, true);
  // Reorder the last atom's bonds so that the copy can be seen to follow them.
  atoms[4]->ReorderBonds({bonds[4]});

  QZGraphMolecule dst;
  dst.NewAtom(6u);
  // The maps are indexed by source index, and the source is not purged, so they need 5 entries
  // each. They start out non-null to prove that Copy writes null for the deleted elements.
  std::vector<QZAtomBase*> amap(src->GetMaxAtomIdx(), atoms[0]);
  std::vector<QZBondBase*> bmap(src->GetMaxBondIdx(), bonds[0]);
  // The atom already in dst is replaced, not added to: four atoms remain after the copy. Source
  // atom 4 becomes index 3, since the deleted atom leaves no gap.
  EXPECT_TRUE(dst.GetStore().Copy(*src, true, true, amap.data(), bmap.data()));
  EXPECT_EQ(dst.NumAtoms(), 4u);
  EXPECT_EQ(dst.NumBonds(), 3u);
  EXPECT_EQ(amap[1], nullptr);
  EXPECT_EQ(bmap[0], nullptr);
  EXPECT_EQ(bmap[1], nullptr);
  EXPECT_EQ(amap[4]->GetIdx(), 3u);
  EXPECT_EQ(amap[4]->GetAtomicNum(), 17u);
  EXPECT_EQ(CoordsOf(dst, amap[4]), (std::array<float, 3>{4, 0, 0}));
  EXPECT_EQ(dst.GetMaxAtomIdx(), 4u);
  EXPECT_STREQ(dst.GetTitle(), "ring");
  EXPECT_EQ(dst.GetEnergy(), 2.5);
  EXPECT_EQ(dst.GetDimension(), 3u);
  EXPECT_EQ(dst.GetData<int>("score"), 7);
  EXPECT_TRUE(dst.IsPerceived(1));
  EXPECT_TRUE(dst.IsPerceived(2));
  // Bit 256 was never set by hand; SetEnergy set it in the source and the copy carries it over.
  EXPECT_TRUE(dst.IsPerceived(256));
  EXPECT_TRUE(dst.IsPerceived(512));
  EXPECT_FALSE(dst.IsPerceived(4));
  EXPECT_EQ(Drain(amap[4]->GetBonds()), (std::vector<QZBondBase*>{bmap[4], bmap[3]}));
  EXPECT_EQ(bmap[3]->GetBeginAtom(), amap[3]);
  EXPECT_EQ(bmap[3]->GetEndAtom(), amap[4]);
  EXPECT_EQ(bmap[4]->GetBeginAtom(), amap[0]);
}

TEST(MolCopyTests, CopiesAreIndependentAndSelfAssignmentKeepsTheMolecule) {
  auto src = BuildMol({6, 8}, {{0, 1, 2}});
  src->SetTitle("CO");
  // Both copy methods return a raw pointer that the caller owns, so it goes straight into a
  // unique_ptr.
  std::unique_ptr<QZMolBase> copy(src->CreateMolCopy());
  std::unique_ptr<QZSystem::QZBase> base(src->CreateCopy());
  EXPECT_EQ(base->GetTypeId(), src->GetTypeId());
  ASSERT_EQ(copy->NumAtoms(), 2u);
  EXPECT_STREQ(copy->GetTitle(), "CO");
  auto copied = Atoms(*copy);
  EXPECT_EQ(copied[0]->GetParent(), copy.get());
  EXPECT_NE(copied[0], Atoms(*src)[0]);
  copy->DeleteAtom(copied[0]);
  EXPECT_EQ(src->NumAtoms(), 2u);

  // Self-assignment must not clear the molecule before reading from it, so its atoms and bond are
  // counted again.
  EXPECT_TRUE(src->Assign(*src));
  EXPECT_EQ(src->NumAtoms(), 2u);
  EXPECT_EQ(src->NumBonds(), 1u);

  QZGraphMolecule other;
  EXPECT_TRUE(other.Assign(*src));
  EXPECT_EQ(other.NumBonds(), 1u);
  other.Clear();
  EXPECT_EQ(other.NumAtoms(), 0u);
  EXPECT_STREQ(other.GetTitle(), "");
  EXPECT_FALSE(other.HasAtoms());
}

TEST(MolFlagTests, EventsAndThePerceivedChain) {
  QZGraphMolecule mol;
  mol.SetPerceived(0xffu, true);
  mol.NewAtom(6u);
  EXPECT_FALSE(mol.IsPerceived(0xffffffffu));
  // Title, dimension and atom order are changed with bit 1 set to show that these calls, unlike
  // NewAtom, leave it in place.
  mol.SetPerceived(1, true);
  mol.SetTitle("x");
  mol.SetDimension(2);
  mol.OrderAtoms(Atoms(mol));
  EXPECT_TRUE(mol.IsPerceived(1));
  mol.SetEnergy(1.0f);
  EXPECT_TRUE(mol.IsPerceived(256));

  mol.ClearPerceived();
  EXPECT_FALSE(mol.IsPerceivedChain(256));
  // Bit 4 counts in the chain only when bits 1 and 2 are set too, so the query is false here and
  // true two lines on. Bit 128 must itself be set, but needs none of 8, 32 or 64.
  mol.SetPerceived(4 | 16 | 256, true);
  EXPECT_FALSE(mol.IsPerceivedChain(4));
  mol.SetPerceived(1 | 2, true);
  EXPECT_TRUE(mol.IsPerceivedChain(4));
  EXPECT_FALSE(mol.IsPerceivedChain(128));
  mol.SetPerceived(128, true);
  EXPECT_TRUE(mol.IsPerceivedChain(128));
  // Clearing bit 1 breaks the chain for bit 2, although bit 2 itself is still set. Bit 256 does
  // not depend on bit 1 and stays true.
  mol.SetPerceived(1, false);
  EXPECT_FALSE(mol.IsPerceivedChain(2));
  EXPECT_TRUE(mol.IsPerceivedChain(256));
}

TEST(MolFlagTests, ReactionFlagAndDataClearing) {
  QZGraphMolecule mol;
  EXPECT_FALSE(mol.IsRxn());
  EXPECT_TRUE(mol.SetRxn(true));
  EXPECT_TRUE(mol.IsRxn());
  mol.NewAtom(6u);
  // The reaction flag goes away with the molecule's data, while the atom stays.
  mol.ClearData();
  EXPECT_FALSE(mol.IsRxn());
  EXPECT_EQ(mol.NumAtoms(), 1u);
  EXPECT_FALSE(mol.Compress());
  EXPECT_FALSE(mol.UnCompress());
  EXPECT_EQ(mol.NumGroups(), 0u);
}

}  // namespace
}  // namespace QZChem

namespace QZChem::Testing {
// Runs the typed suite StoreChecks on QZGraphMolecule, with Graph as the prefix of the test names.
// The macro needs the namespace the suite belongs to, hence the separate block.
INSTANTIATE_TYPED_TEST_SUITE_P(Graph, StoreChecks, QZGraphMolecule);
}  // namespace QZChem::Testing
