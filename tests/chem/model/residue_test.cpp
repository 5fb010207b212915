/*
 * Checks residue records and how atoms carry them: default values, the label text, the order and
 * sameness comparisons, and the accessors that keep a record on an atom under the residue tag. The
 * comparison tests use free-standing records built by one helper, while the accessor tests go
 * through a molecule's atoms. An atom without a record reads as one shared default object, so
 * several checks compare addresses as well as values. Writing to such an atom must therefore give
 * it a record of its own.
 */
#include "chem/model/residue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "system/tags.h"

namespace QZChem {
namespace {

// Fields not passed here keep their constructor defaults, so two results differ only in model,
// chain, number or name until a test changes more.
QZResidue Residue(int model, const std::string& chain, int number, const std::string& name = "ALA") {
  QZResidue r;
  r.SetModelNumber(model);
  r.SetChainID(chain);
  r.SetResidueNumber(number);
  r.SetName(name);
  return r;
}

// Takes a reference, so the call on the shared default examines that object itself and not a copy.
// The float values 1 and 20 are exactly representable, so plain equality is enough.
void ExpectDefaults(const QZResidue& r) {
  EXPECT_EQ(r.GetName(), "UNL");
  EXPECT_EQ(r.GetOccupancy(), 1.0f);
  EXPECT_EQ(r.GetBFactor(), 20.0f);
  EXPECT_EQ(r.GetResidueNumber(), 1);
  EXPECT_EQ(r.GetSerialNumber(), 0);
  EXPECT_EQ(r.GetModelNumber(), 0);
  EXPECT_EQ(r.GetFragmentNumber(), 0);
  EXPECT_EQ(r.GetSecondaryStructure(), 0);
  EXPECT_EQ(r.GetAltLoc(), ' ');
  EXPECT_EQ(r.GetInsertCode(), ' ');
  EXPECT_FALSE(r.IsHetero());
  EXPECT_EQ(r.GetSeqIndex(), -1);
  EXPECT_EQ(r.GetSubChainID(), " ");
  EXPECT_EQ(r.GetChainID(), " ");
  EXPECT_EQ(r.GetEntityID(), " ");
}

TEST(ResidueTests, DefaultsAndTheDefaultResidue) {
  ExpectDefaults(QZResidue());
  ExpectDefaults(QZGetDefaultResidue());
  // Both calls must return the same object: later tests recognise an atom without a record by this
  // address.
  EXPECT_EQ(&QZGetDefaultResidue(), &QZGetDefaultResidue());
  EXPECT_EQ(QZSystem::QZTypeId<QZResidue>, 0x804be9a0a9631509ull);
  // The separator stands between six fields. Blank fields are printed as a blank and not dropped,
  // so the label ends in one.
  EXPECT_EQ(QZGetResidueLabel(QZResidue(), ":"), "UNL:1: : :0: ");
  EXPECT_EQ(QZGetResidueLabel(QZResidue(), " / "), "UNL / 1 /   /   / 0 /  ");
}

TEST(ResidueTests, OrderOfChainsModelsAndFragments) {
  // Chain " " orders after every other chain; an empty chain before "A".
  EXPECT_TRUE(QZResidueLess(Residue(0, "A", 50), Residue(0, " ", 1)));
  EXPECT_FALSE(QZResidueLess(Residue(0, " ", 1), Residue(0, "A", 50)));
  EXPECT_TRUE(QZResidueLess(Residue(0, "A", 9), Residue(0, "B", 1)));
  EXPECT_TRUE(QZResidueLess(Residue(0, "", 9), Residue(0, "A", 1)));
  // The model decides before the chain: blank goes last only within its own model, so here model 1
  // still precedes model 2.
  EXPECT_TRUE(QZResidueLess(Residue(1, " ", 9), Residue(2, "A", 1)));
  EXPECT_TRUE(QZResidueLess(Residue(0, "Z", 9), Residue(1, "A", 1)));

  QZResidue a = Residue(0, "A", 5);
  QZResidue b = a;
  b.SetFragmentNumber(3);
  EXPECT_TRUE(QZSameResidue(a, b));  // fragment 0 on one side takes no part
  a.SetFragmentNumber(1);
  b.SetFragmentNumber(2);
  // With both numbers nonzero the fragments do count: 1 against 2 makes two residues, and 1 orders
  // first.
  EXPECT_FALSE(QZSameResidue(a, b));
  EXPECT_TRUE(QZResidueLess(a, b));

  QZResidue c = Residue(0, "A", 5);
  QZResidue d = c;
  d.SetInsertCode('A');
  EXPECT_TRUE(QZResidueLess(c, d));  // ' ' before 'A'
  d = c;
  d.SetName("GLY");
  EXPECT_TRUE(QZResidueLess(c, d));
  // The order is strict: a record is not less than itself, as the standard sorts require of a
  // comparison.
  EXPECT_FALSE(QZResidueLess(c, c));
}

TEST(ResidueTests, PerAtomFieldsDoNotMakeADifferentResidue) {
  const QZResidue base = Residue(1, "A", 10);
  QZResidue other = base;
  other.SetAltLoc('B');
  other.SetSerialNumber(99);
  other.SetOccupancy(0.5f);
  other.SetBFactor(3.0f);
  other.SetHetero(true);
  other.SetSubChainID("C");
  other.SetSeqIndex(4);
  EXPECT_TRUE(QZSameResidue(base, other));
  EXPECT_TRUE(QZResiduesInSameChain(base, other));
  // Chain ids compare as whole strings, so a trailing blank makes another chain.
  other.SetChainID("A ");
  EXPECT_FALSE(QZResiduesInSameChain(base, other));
}

// An example of the cycle: number 59 in fragment 1 precedes 55 in fragment 2 by fragment, 55
// precedes 57 in fragment 0 by number, and 57 precedes 59 by number. No order satisfies all three,
// so the test asks only for the count.
TEST(ResidueTests, SortingToleratesMixedFragmentNumbers) {
  // Fragments 0, 1 and 2 in one chain compare cyclically by residue number.
  std::vector<QZResidue> residues;
  for (int i = 0; i < 60; ++i) {
    QZResidue r = Residue(0, "A", 60 - i);
    r.SetFragmentNumber(i % 3);
    residues.push_back(r);
  }
  std::stable_sort(residues.begin(), residues.end(), QZResidueLess);
  EXPECT_EQ(residues.size(), 60u);
}

TEST(ResidueTests, AtomResidueAccessors) {
  QZGraphMolecule mol;
  EXPECT_FALSE(QZHasResidues(mol));
  QZClearResidues(mol);

  QZAtomBase* a = mol.NewAtom(6u);
  QZAtomBase* b = mol.NewAtom(7u);
  EXPECT_FALSE(QZHasResidue(*a));
  EXPECT_EQ(&QZAtomGetResidue(*a), &QZGetDefaultResidue());
  // Neither atom has a record, so both read as the default residue and count as the same one.
  EXPECT_TRUE(QZAtomsInSameResidue(*a, *b));

  QZResidue r = Residue(0, "A", 7, "SER");
  r.SetAltLoc('A');
  ASSERT_TRUE(QZAtomSetResidue(*b, r));
  EXPECT_TRUE(QZHasResidue(*b));
  EXPECT_TRUE(QZHasResidues(mol));
  EXPECT_EQ(QZAtomGetResidue(*b).GetName(), "SER");
  EXPECT_FALSE(QZAtomsInSameResidue(*a, *b));
  r.SetName("THR");
  ASSERT_TRUE(QZAtomSetResidue(*b, r));  // replaces the first item
  EXPECT_EQ(QZAtomGetResidue(*b).GetName(), "THR");

  // 'A' against ' ': compatible only with the flag.
  EXPECT_FALSE(QZAtomsAltLocCompatible(*a, *b, false));
  EXPECT_TRUE(QZAtomsAltLocCompatible(*a, *b, true));
  r.SetAltLoc('B');
  QZAtomSetResidue(*a, r);
  // Both locations are set and differ, 'B' against 'A', so the flag does not help. It only lets an
  // unset location match.
  EXPECT_FALSE(QZAtomsAltLocCompatible(*a, *b, true));
  r.SetAltLoc('\t');
  QZAtomSetResidue(*a, r);
  // A tab counts as unset, like a blank, and so matches the 'A' on the other atom.
  EXPECT_TRUE(QZAtomsAltLocCompatible(*a, *b, true));
  EXPECT_TRUE(QZAtomsAltLocCompatible(*a, *a, false));

  QZClearResidues(mol);
  EXPECT_FALSE(QZHasResidues(mol));
}

// The value lands in the atom's own record, other fields kept; an atom without a record
// gets the default residue with the value, and the shared default stays as it was.
TEST(ResidueTests, SecondaryStructureSetInPlace) {
  QZGraphMolecule mol;
  QZAtomBase* with = mol.NewAtom(6u);
  QZAtomBase* without = mol.NewAtom(6u);
  QZResidue r = Residue(2, "B", 9, "GLY");
  r.SetBFactor(3.5f);
  ASSERT_TRUE(QZAtomSetResidue(*with, r));
  // Taken before the write: finding the same address afterwards shows that the record was changed
  // in place, not replaced.
  const QZResidue* record = &QZAtomGetResidue(*with);
  // The value needs more than 16 bits; a two-byte field would return 0x203.
  ASSERT_TRUE(QZAtomSetSecondaryStructure(*with, 0x10203));
  EXPECT_EQ(&QZAtomGetResidue(*with), record);
  EXPECT_EQ(record->GetSecondaryStructure(), 0x10203);
  EXPECT_EQ(record->GetName(), "GLY");
  EXPECT_EQ(record->GetBFactor(), 3.5f);
  EXPECT_TRUE(QZSameResidue(*record, r));

  ASSERT_TRUE(QZAtomSetSecondaryStructure(*without, 8));
  ASSERT_TRUE(QZHasResidue(*without));
  EXPECT_EQ(QZAtomGetResidue(*without).GetSecondaryStructure(), 8);
  EXPECT_EQ(QZAtomGetResidue(*without).GetName(), "UNL");
  ExpectDefaults(QZGetDefaultResidue());
}

TEST(ResidueTests, ItemOfAnotherTypeUnderTheResidueTag) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6u);
  atom->SetData<std::string>(QZSystem::QZTagResidue, "ALA");
  // Only the presence of an item is tested, not its type, so true here does not promise a readable
  // residue.
  EXPECT_TRUE(QZHasResidue(*atom));
  testing::internal::CaptureStderr();
  EXPECT_EQ(&QZAtomGetResidue(*atom), &QZGetDefaultResidue());
  EXPECT_FALSE(QZAtomSetResidue(*atom, QZResidue()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: data type mismatch found when using generic data\n"
            "Warning: data type mismatch found when using generic data\n");
  EXPECT_EQ(atom->GetData<std::string>(QZSystem::QZTagResidue), "ALA");
  testing::internal::CaptureStderr();
  // This single call prints the warning twice, as many times as the read and the set above do
  // together.
  EXPECT_FALSE(QZAtomSetSecondaryStructure(*atom, 8));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: data type mismatch found when using generic data\n"
            "Warning: data type mismatch found when using generic data\n");
  EXPECT_EQ(atom->GetData<std::string>(QZSystem::QZTagResidue), "ALA");
}

}  // namespace
}  // namespace QZChem
