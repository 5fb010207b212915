/*
 * Runs the atom and bond predicates on small hand-built molecules and compares what they accept
 * with expected indices or pointers. Some are called directly, others filter the molecule's own
 * iterators, and copies from CreateCopy must answer like their originals. The part predicates look
 * up an atom's or bond's index in an array of part numbers, where 0 means unnumbered.
 */
#include "chem/model/predicates.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/components.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Drain;

TEST(ChemPredicateTests, HeavyAtoms) {
  auto mol = BuildMol({0, 1, 2, 6, 92}, {});
  // Atomic number 0 is not heavy, and 2 is the lowest number here that is.
  const QZIsHeavy heavy;
  std::vector<bool> answers;
  for (QZAtomBase* a : Atoms(*mol)) answers.push_back(heavy(*a));
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true, true, true}));
  std::unique_ptr<QZAtomPred> copy(heavy.CreateCopy());
  EXPECT_TRUE((*copy)(*Atoms(*mol)[3]));
}

TEST(ChemPredicateTests, PartPredicateSelectsOneComponentAndPartZeroTheUnnumbered) {
  // Two components and a deleted atom (index 2) that stays unnumbered.
  auto mol = BuildMol({6, 6, 8, 7, 7}, {{0, 1}, {3, 4}});
  // Taken before the deletion, because the part 0 check below still hands the deleted atom to the
  // predicate.
  auto atoms = Atoms(*mol);
  mol->DeleteAtom(atoms[2]);
  // Sized by the index limit, not the atom count: after the deletion four atoms remain, but the
  // last still has index 4 and needs a fifth entry.
  std::vector<int> parts(mol->GetMaxAtomIdx(), -1);
  ASSERT_EQ(QZDetermineComponents(*mol, parts.data()), 2u);

  auto pred = std::make_unique<QZPartPredT<QZAtomBase>>(parts.data(), unsigned(parts.size()), 1);
  parts.assign(parts.size(), 99);  // the predicate holds its own copy
  EXPECT_EQ(Drain(mol->GetAtoms(*pred)), (std::vector<QZAtomBase*>{atoms[0], atoms[1]}));
  pred->SetPart(2);
  EXPECT_EQ(Drain(mol->GetAtoms(*pred)), (std::vector<QZAtomBase*>{atoms[3], atoms[4]}));

  // Part number 0 accepts exactly the unnumbered entries (here the deleted atom).
  pred->SetPart(0);
  std::vector<QZAtomBase*> unnumbered;
  for (QZAtomBase* a : atoms)
    if ((*pred)(*a)) unnumbered.push_back(a);
  EXPECT_EQ(unnumbered, std::vector<QZAtomBase*>{atoms[2]});

  // A copy outlives the original and its array.
  pred->SetPart(2);
  std::unique_ptr<QZAtomPred> copy(pred->CreateCopy());
  pred.reset();
  EXPECT_TRUE((*copy)(*atoms[4]));
  EXPECT_FALSE((*copy)(*atoms[0]));

  // An index beyond the array is rejected.
  QZPartPredT<QZAtomBase> shortPred(parts.data(), 1, 99);
  // The array has held 99 throughout since it was overwritten above. Atom 0 therefore matches,
  // while atom 3 fails only because its index is past the given length of 1.
  EXPECT_TRUE(shortPred(*atoms[0]));
  EXPECT_FALSE(shortPred(*atoms[3]));
}

TEST(ChemPredicateTests, PartPredicateOverBonds) {
  auto mol = BuildMol({6, 6, 6}, {{0, 1}, {1, 2}});
  const int parts[] = {5, 6};
  std::unique_ptr<QZBondPred> pred;
  {
    // This array is gone before the predicate is used, so the predicate must own its numbers. Part
    // 6 belongs to bond 1.
    std::vector<int> temporary(parts, parts + 2);
    pred.reset(new QZPartPredT<QZBondBase>(temporary.data(), 2, 6));
  }
  EXPECT_EQ(Drain(mol->GetBonds(*pred)), std::vector<QZBondBase*>{Testing::Bonds(*mol)[1]});
}

TEST(ChemPredicateTests, InSamePart) {
  auto mol = BuildMol({6, 6, 6, 6}, {});
  auto atoms = Atoms(*mol);
  const int parts[] = {0, 0, 3, 3};
  // The last argument picks the question: true asks for the same part, false for its exact
  // opposite. Two atoms numbered 0 are not in the same part, so the second form accepts them.
  const QZInSamePart same(parts, 4, true);
  const QZInSamePart different(parts, 4, false);
  EXPECT_FALSE(same(*atoms[0], *atoms[1]));  // unnumbered atoms are in no part
  EXPECT_TRUE(different(*atoms[0], *atoms[1]));
  EXPECT_TRUE(same(*atoms[2], *atoms[3]));
  EXPECT_FALSE(same(*atoms[1], *atoms[2]));
  std::unique_ptr<QZSystem::QZBinaryPredicate<QZAtomBase, QZAtomBase>> copy(same.CreateCopy());
  EXPECT_TRUE((*copy)(*atoms[3], *atoms[2]));
  // Atoms added after the array was numbered lie beyond it: in no part.
  QZAtomBase* late = mol->NewAtom(6);
  QZAtomBase* later = mol->NewAtom(6);
  EXPECT_FALSE(same(*late, *later));
  EXPECT_FALSE(same(*atoms[2], *late));
  EXPECT_TRUE(different(*late, *atoms[3]));
  // Even an atom paired with itself is refused when its index, here 5, is beyond the four entries.
  EXPECT_FALSE((*copy)(*later, *later));
}

TEST(ChemPredicateTests, ElementAndPropertyTests) {
  // The expected values below are positions in this list. The bonds form the chain 1-2=3, which
  // makes atom 2 the only one with two heavy neighbours.
  auto mol = BuildMol({1, 6, 7, 8, 17, 26, 0}, {{1, 2}, {2, 3, 2}});
  auto atoms = Atoms(*mol);
  auto bonds = Testing::Bonds(*mol);
  // Besides collecting the accepted indices, this checks on each atom that a copy gives the same
  // answer.
  auto accepted = [&](const QZAtomPred& pred) {
    std::vector<unsigned> out;
    for (QZAtomBase* a : atoms)
      if (pred(*a)) out.push_back(a->GetIdx());
    std::unique_ptr<QZAtomPred> copy(pred.CreateCopy());
    for (QZAtomBase* a : atoms) EXPECT_EQ((*copy)(*a), pred(*a));
    return out;
  };
  using V = std::vector<unsigned>;
  EXPECT_EQ(accepted(QZIsHydrogen()), V{0});
  EXPECT_EQ(accepted(QZIsCarbon()), V{1});
  EXPECT_EQ(accepted(QZIsNitrogen()), V{2});
  EXPECT_EQ(accepted(QZIsOxygen()), V{3});
  EXPECT_EQ(accepted(QZIsHalide()), V{4});
  EXPECT_EQ(accepted(QZIsMetal()), V{5});
  // Everything but hydrogen and carbon counts, including the metal and the atom with atomic number
  // 0.
  EXPECT_EQ(accepted(QZIsHetero()), (V{2, 3, 4, 5, 6}));
  EXPECT_EQ(accepted(QZHasAtomicNum(8)), V{3});
  EXPECT_EQ(accepted(QZHasIdx<QZAtomBase>(4)), V{4});
  EXPECT_EQ(accepted(QZHasHvyDegree(2)), V{2});
  atoms[3]->SetFormalCharge(-1);
  EXPECT_EQ(accepted(QZHasFormalCharge(-1)), V{3});
  // The molecule has no ring, so the flags are set by hand and the predicates report what is
  // stored.
  atoms[1]->SetAromatic(true);
  atoms[2]->SetInRing(true);
  EXPECT_EQ(accepted(QZIsAromaticAtom()), V{1});
  EXPECT_EQ(accepted(QZAtomIsInRing()), V{2});
  // Atom 2 is flagged as a ring atom but has only two bonds.
  EXPECT_TRUE(accepted(QZHighDegreeRingAtom()).empty());
  const int anisou[6] = {1, 2, 3, 4, 5, 6};
  atoms[5]->SetData<int>(QZSystem::QZTagAnisou, anisou, 6);
  EXPECT_EQ(accepted(QZHasAnisou()), V{5});
  // The result follows the order of the atoms, not that of the member list.
  EXPECT_EQ(accepted(QZIsMemberPtr<QZAtomBase>({atoms[6], atoms[0]})), (V{0, 6}));
  EXPECT_TRUE(accepted(QZHasAtomStereoSpecified(65)).empty());
  EXPECT_TRUE(accepted(NotDeleted<QZAtomBase>()).size() == 7);
  mol->DeleteAtom(atoms[0]);
  // The list still holds seven pointers, and the deleted atom's is the one now refused.
  EXPECT_EQ(accepted(QZNotDeleted<QZAtomBase>()).size(), 6u);

  bonds[1]->SetInRing(true);
  bonds[1]->SetAromatic(true);
  auto acceptedBonds = [&](const QZBondPred& pred) {
    std::vector<unsigned> out;
    for (QZBondBase* b : bonds)
      if (pred(*b)) out.push_back(b->GetIdx());
    return out;
  };
  EXPECT_EQ(acceptedBonds(QZHasOrder(2)), V{1});
  EXPECT_EQ(acceptedBonds(QZBondIsInRing()), V{1});
  // Bond 0 was never flagged as in a ring, which is enough to count as chain.
  EXPECT_EQ(acceptedBonds(QZBondIsInChain()), V{0});
  EXPECT_EQ(acceptedBonds(QZIsAromaticBond()), V{1});
  EXPECT_EQ(acceptedBonds(QZHasIdx<QZBondBase>(0)), V{0});
  EXPECT_TRUE(acceptedBonds(QZHasBondStereoSpecified(64)).empty());
  // Only bond 0 receives stereo data, so bond 1 must stay out of the result.
  bonds[0]->SetData<int>(QZSystem::QZTagBondStereo, 3);
  EXPECT_EQ(acceptedBonds(QZHasBondStereoSpecified(65)), V{0});
}

}  // namespace
}  // namespace QZChem
