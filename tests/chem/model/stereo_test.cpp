// Atom and bond stereo relative to the caller's neighbour order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Bonds;

// The kind argument of the stereo calls: atoms store and read values under kTetra, bonds under
// kCisTrans. HasStereoSpecified also accepts kEither, for atoms and bonds alike.
constexpr unsigned kTetra = 57;
constexpr unsigned kCisTrans = 64;
constexpr unsigned kEither = 65;

// These two read the stored int, which is relative to the object's own reference neighbours.
// GetStereo instead translates it to the order the caller gives, so the two can differ.
int StoredAtomStereo(const QZAtomBase& atom) { return atom.GetData<int>(QZSystem::QZTagAtomStereo); }
int StoredBondStereo(const QZBondBase& bond) { return bond.GetData<int>(QZSystem::QZTagBondStereo); }

TEST(AtomStereoTests, ValueFollowsThePermutationOfTheGivenNeighbours) {
  // Centre 0 with heavy neighbours A=1, B=2, C=3.
  auto mol = BuildMol({6, 9, 17, 35}, {{0, 1}, {0, 2}, {0, 3}});
  auto a = Atoms(*mol);
  QZAtomBase* centre = a[0];
  ASSERT_TRUE(centre->SetStereo({a[1], a[2], a[3]}, kTetra, 2));
  // Values 2 and 3 are the two opposite arrangements. Going from 1, 2, 3 to 2, 3, 1 takes two
  // swaps, an even number, so the 2 stays.
  EXPECT_EQ(centre->GetStereo({a[2], a[3], a[1]}, kTetra), 2u);
  // One swap of neighbours turns 2 into 3. The next line also needs just one, exchanging the first
  // and the last.
  EXPECT_EQ(centre->GetStereo({a[2], a[1], a[3]}, kTetra), 3u);
  EXPECT_EQ(centre->GetStereo({a[3], a[2], a[1]}, kTetra), 3u);
  EXPECT_EQ(centre->GetStereo({a[1], a[2], a[3]}, kCisTrans), 0u);
  EXPECT_TRUE(centre->HasStereoSpecified(kEither));
  EXPECT_TRUE(centre->HasStereoSpecified(kTetra));
}

TEST(AtomStereoTests, ReferenceOrderPutsHydrogensLast) {
  // Neighbours bonded in the order H1, A, H2, B: the reference order is A, B, H1, H2.
  auto mol = BuildMol({6, 1, 9, 1, 17}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  auto x = Atoms(*mol);
  QZAtomBase* centre = x[0];
  QZAtomBase* h1 = x[1];
  QZAtomBase* a = x[2];
  QZAtomBase* h2 = x[3];
  QZAtomBase* b = x[4];
  // The list already follows the reference order, so 3 is stored unchanged. With H1 and B
  // exchanged below, the same 3 is stored as 2.
  ASSERT_TRUE(centre->SetStereo({a, b, h1}, kTetra, 3));
  EXPECT_EQ(StoredAtomStereo(*centre), 3);
  ASSERT_TRUE(centre->SetStereo({a, h1, b}, kTetra, 3));
  EXPECT_EQ(StoredAtomStereo(*centre), 2);
  // Three of four neighbours are completed with the missing one; a fourth given entry
  // is not compared.
  EXPECT_EQ(centre->GetStereo({a, b, h1}, kTetra), 2u);
  EXPECT_EQ(centre->GetStereo({a, b, h1, h2}, kTetra), 2u);
  EXPECT_EQ(centre->GetStereo({a, b, h1, a}, kTetra), 2u);
  // The missing neighbour is H1, which completes the list to B, A, H2, H1. That is two swaps away
  // from A, B, H1, H2, so the stored 2 is returned.
  EXPECT_EQ(centre->GetStereo({b, a, h2}, kTetra), 2u);
}

TEST(AtomStereoTests, RefusedListsKindsAndValues) {
  // Atom 5 is bonded to atom 1 and not to the centre. It serves as the stranger in the refused
  // lists and gives atom 1 its second neighbour for the last check.
  auto mol = BuildMol({6, 9, 17, 35, 53, 8}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {5, 1}});
  auto a = Atoms(*mol);
  QZAtomBase* centre = a[0];
  ASSERT_TRUE(centre->SetStereo({a[1], a[2], a[3]}, kTetra, 3));
  struct Case {
    std::vector<QZAtomBase*> list;
    const char* why;
  };
  const Case refused[] = {
      {{a[1], a[1], a[2]}, "repeated atom"},
      {{a[1], a[2], a[5]}, "not a neighbour"},
      {{a[1], a[2], nullptr}, "null entry"},
      {{a[1], a[2]}, "too short"},
      {{a[1], a[2], a[3], a[4], a[1]}, "too long"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(centre->SetStereo(c.list, kTetra, 2)) << c.why;
    EXPECT_EQ(centre->GetStereo(c.list, kTetra), 0u) << c.why;
  }
  // None of the refused calls touched the value stored before the loop.
  EXPECT_EQ(StoredAtomStereo(*centre), 3);
  // 1 is not a value an atom accepts, and the line below shows that an atom refuses the cis/trans
  // kind even with a good value.
  EXPECT_FALSE(centre->SetStereo({a[1], a[2], a[3]}, kTetra, 1));
  EXPECT_FALSE(centre->SetStereo({a[1], a[2], a[3]}, kCisTrans, 2));

  // Value 0 removes the item.
  EXPECT_TRUE(centre->SetStereo({}, kTetra, 0));
  EXPECT_FALSE(centre->HasData(QZSystem::QZTagAtomStereo));
  EXPECT_FALSE(centre->HasStereoSpecified(kEither));
  EXPECT_EQ(centre->GetStereo({a[1], a[2], a[3]}, kTetra), 0u);

  // An atom with two neighbours has no tetrahedral reference.
  QZAtomBase* two = a[1];
  EXPECT_FALSE(two->SetStereo({a[0], a[5], a[0]}, kTetra, 2));
  EXPECT_EQ(two->GetStereo({a[0], a[5], a[0]}, kTetra), 0u);
}

TEST(AtomStereoTests, MoreThanFourNeighboursNeverMatch) {
  auto mol = BuildMol({16, 9, 9, 9, 9, 9}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
  auto a = Atoms(*mol);
  // The three atoms are real neighbours and the value is valid; the call fails because the centre
  // has five neighbours.
  EXPECT_FALSE(a[0]->SetStereo({a[1], a[2], a[3]}, kTetra, 2));
}

TEST(AtomStereoTests, ItemOfAnotherTypeReadsAsUndefined) {
  auto mol = BuildMol({6, 9, 17, 35}, {{0, 1}, {0, 2}, {0, 3}});
  auto a = Atoms(*mol);
  a[0]->SetData<std::string>(QZSystem::QZTagAtomStereo, "Right");
  testing::internal::CaptureStderr();
  EXPECT_EQ(a[0]->GetStereo({a[1], a[2], a[3]}, kTetra), 0u);
  // The set is refused as well as the read. Only the presence of the warning is checked here, not
  // how often it appears.
  EXPECT_FALSE(a[0]->SetStereo({a[1], a[2], a[3]}, kTetra, 2));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("data type mismatch found when using generic data"), std::string::npos);
}

// HasStereoSpecified reads the stored int: absent and 0 are unspecified without a word,
// an item of another type is unspecified after one type-mismatch warning.
TEST(AtomStereoTests, HasStereoSpecifiedReadsTheStoredInt) {
  auto mol = BuildMol({6, 9}, {{0, 1}});
  QZAtomBase* atom = Atoms(*mol)[0];
  const std::string mismatch = "data type mismatch found when using generic data";
  struct Case {
    const char* why;
    void (*store)(QZAtomBase&);
    bool specified;
    bool warns;
  };
  const Case cases[] = {
      {"absent", [](QZAtomBase&) {}, false, false},
      {"zero", [](QZAtomBase& a) { a.SetData<int>(QZSystem::QZTagAtomStereo, 0); }, false, false},
      {"set", [](QZAtomBase& a) { a.SetData<int>(QZSystem::QZTagAtomStereo, 3); }, true, false},
      {"double", [](QZAtomBase& a) { a.SetData<double>(QZSystem::QZTagAtomStereo, 3.0); }, false, true},
  };
  for (const Case& c : cases) {
    // Removes the item left by the previous case, so that each case starts without one and no
    // earlier type carries over.
    atom->DeleteData(QZSystem::QZTagAtomStereo);
    c.store(*atom);
    for (unsigned kind : {kEither, kTetra}) {
      // Captured anew for each kind, so the warning count below applies to a single call.
      testing::internal::CaptureStderr();
      EXPECT_EQ(atom->HasStereoSpecified(kind), c.specified) << c.why;
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.find(mismatch) != std::string::npos, c.warns) << c.why << ": " << err;
      // If the first and the last match are at the same position, the warning was printed exactly
      // once.
      if (c.warns) EXPECT_EQ(err.find(mismatch), err.rfind(mismatch)) << c.why << ": one warning";
    }
  }
}

class BondStereoTest : public ::testing::Test {
 protected:
  // C1(A)(H)=C2(B)(H): atoms C1 0, C2 1, A 2, H 3 (on C1), B 4, H 5 (on C2).
  BondStereoTest() : mol_(BuildMol({6, 6, 9, 1, 17, 1}, {{0, 1, 2}, {0, 2}, {0, 3}, {1, 4}, {1, 5}})) {
    a_ = Atoms(*mol_);
    // The double bond comes first in the builder's bond list, so it is bond 0.
    bond_ = Bonds(*mol_)[0];
  }
  // Must live as long as a_ and bond_ are used, since both point into this molecule.
  std::unique_ptr<QZGraphMolecule> mol_;
  std::vector<QZAtomBase*> a_;
  QZBondBase* bond_;
};

TEST_F(BondStereoTest, ValueIsRelativeToTheReferenceNeighbours) {
  QZAtomBase* A = a_[2];
  QZAtomBase* hOfC1 = a_[3];
  QZAtomBase* B = a_[4];
  QZAtomBase* hOfC2 = a_[5];
  // Each end has one reference neighbour, heavy atoms before hydrogens: here A and B. Both are
  // given, so 3 is stored as it is.
  ASSERT_TRUE(bond_->SetStereo({A, B}, kCisTrans, 3));
  EXPECT_EQ(StoredBondStereo(*bond_), 3);
  // One given atom is not its end's reference, which flips 3 to 4. With both hydrogens, as below,
  // two flips cancel and 3 returns.
  EXPECT_EQ(bond_->GetStereo({A, hOfC2}, kCisTrans), 4u);
  EXPECT_EQ(bond_->GetStereo({hOfC1, hOfC2}, kCisTrans), 3u);
  // Either order of the two neighbours.
  EXPECT_EQ(bond_->GetStereo({B, A}, kCisTrans), 3u);
  // The ends are matched whichever atom comes first. Only the hydrogen of C2 is not a reference,
  // so the 3 is stored as 4.
  ASSERT_TRUE(bond_->SetStereo({hOfC2, A}, kCisTrans, 3));
  EXPECT_EQ(StoredBondStereo(*bond_), 4);
  EXPECT_TRUE(bond_->HasStereoSpecified(kEither));
  EXPECT_EQ(bond_->GetStereo({A, B}, kTetra), 0u);
  EXPECT_EQ(bond_->GetStereo({A}, kCisTrans), 0u);
}

TEST_F(BondStereoTest, NeighboursOfNeitherEndStoreNothing) {
  QZAtomBase* A = a_[2];
  QZAtomBase* hOfC1 = a_[3];
  // Both atoms sit on C1, so nothing describes the C2 end. The call still returns true, so true
  // alone does not mean that a value was stored.
  EXPECT_TRUE(bond_->SetStereo({A, hOfC1}, kCisTrans, 4));
  EXPECT_FALSE(bond_->HasData(QZSystem::QZTagBondStereo));
  EXPECT_TRUE(bond_->SetStereo({A, nullptr}, kCisTrans, 4));
  EXPECT_FALSE(bond_->HasData(QZSystem::QZTagBondStereo));
  // Stores a real value first, so that the 0 read next comes from the unsuitable pair and not from
  // a missing item.
  bond_->SetStereo({A, a_[4]}, kCisTrans, 4);
  EXPECT_EQ(bond_->GetStereo({A, hOfC1}, kCisTrans), 0u);
}

TEST_F(BondStereoTest, RefusedValuesAndClearing) {
  QZAtomBase* A = a_[2];
  QZAtomBase* B = a_[4];
  // Bonds take 3 and 4, with 0 to clear; the 2 that atoms accept is refused. The list must hold
  // exactly two neighbours unless the value is 0.
  EXPECT_FALSE(bond_->SetStereo({A, B}, kCisTrans, 2));
  EXPECT_FALSE(bond_->SetStereo({A, B}, kTetra, 3));
  EXPECT_FALSE(bond_->SetStereo({A}, kCisTrans, 3));
  EXPECT_FALSE(bond_->SetStereo({A, B, A}, kCisTrans, 3));
  ASSERT_TRUE(bond_->SetStereo({A, B}, kCisTrans, 4));
  EXPECT_TRUE(bond_->SetStereo({}, kCisTrans, 0));
  EXPECT_FALSE(bond_->HasStereoSpecified(kEither));
}

TEST(BondStereoTests, HydrogenIsTheReferenceWhenItIsTheOnlyOtherNeighbour) {
  // F/C(H)=C/H: C1 0, C2 1, F 2 and H 3 on C1, H 4 on C2.
  auto mol = BuildMol({6, 6, 9, 1, 1}, {{0, 1, 2}, {0, 3}, {0, 2}, {1, 4}});
  auto a = Atoms(*mol);
  QZBondBase* bond = Bonds(*mol)[0];
  // F is C1's reference (heavy first, though bonded after the hydrogen), the hydrogen
  // is C2's: both given atoms are references, so the value is stored as given.
  ASSERT_TRUE(bond->SetStereo({a[2], a[4]}, kCisTrans, 3));
  EXPECT_EQ(StoredBondStereo(*bond), 3);
  // The hydrogen on C1 is not the reference there, because F is, while the one on C2 is. That is
  // one flip, so 3 is stored as 4.
  ASSERT_TRUE(bond->SetStereo({a[3], a[4]}, kCisTrans, 3));
  EXPECT_EQ(StoredBondStereo(*bond), 4);
}

}  // namespace
}  // namespace QZChem
