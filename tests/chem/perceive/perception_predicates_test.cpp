/*
 * Checks atom and bond predicates on small molecules whose answers can be worked out by hand. The
 * molecules come from SMILES through Mol, and a predicate is then applied to one atom or bond or
 * handed to a counting function. Atoms and bonds are picked by position in the lists from Atoms
 * and Bonds, so the expected values depend on the order in which each SMILES string writes them.
 * RotorTests and InvertibleNitrogenTests assign ring flags before asking, since some of their
 * answers turn on ring membership. Copies from CreateCopy are held in unique_ptr and must answer
 * as their source does.
 */
#include "chem/perceive/perception_predicates.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/predicates.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/test_mol.h"
#include "system/mapping_iterators.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Mol;

TEST(CountTests, HeavyAtoms) {
  auto proton = Mol("[H+]");
  EXPECT_EQ(QZCountAtoms(*proton, QZIsHeavy()), 0u);
  auto water = Mol("[H]O[H]");
  EXPECT_EQ(QZCountAtoms(*water, QZIsHeavy()), 1u);
  EXPECT_EQ(QZCountAtoms(*water, QZIsHydrogen()), 2u);
  // Deleted atoms are not counted.
  auto salt = Mol("CC(=O)[O-].[Na+]");
  // Index 4 is the sodium, written after C, C, O and O, so four of the five heavy atoms remain.
  salt->DeleteAtom(Atoms(*salt)[4]);
  EXPECT_EQ(QZCountAtoms(*salt, QZIsHeavy()), 4u);
  QZGraphMolecule empty;
  EXPECT_EQ(QZCountAtoms(empty, QZIsHeavy()), 0u);
}

TEST(CountTests, BondsAndGroups) {
  auto butane = Mol("CCCC");
  // Only the middle bond C1-C2 has a further carbon at both ends. With true, the methyl hydrogens
  // serve as neighbours as well, and all three bonds pass.
  EXPECT_EQ(QZCountBonds(*butane, QZIsRotor()), 1u);
  EXPECT_EQ(QZCountBonds(*butane, QZIsRotor(true)), 3u);
  EXPECT_EQ(QZCountBonds(*butane, QZHasOrder(1)), 3u);
  // The predicate accepts anything, so the zero comes from the molecule having no groups.
  EXPECT_EQ(QZCountGroups(*butane, QZSystem::QZIsTrue<QZGroupBase>()), 0u);
}

TEST(PartPredicateTests, BondPartsSurviveTheCallersArray) {
  auto mol = Mol("CC.CC");
  std::unique_ptr<QZBondPred> second;
  {
    // Entry i is the part of bond i, so part 2 holds bond 1 alone.
    std::vector<int> parts{1, 2};
    second = std::make_unique<QZPartPredT<QZBondBase>>(parts.data(), 2, 2);
    // Overwritten first and destroyed at the brace: a predicate that kept the caller's pointer
    // would no longer find part 2.
    parts.assign(2, 0);
  }
  std::unique_ptr<QZBondPred> copy(second->CreateCopy());
  EXPECT_FALSE((*copy)(*Bonds(*mol)[0]));
  EXPECT_TRUE((*copy)(*Bonds(*mol)[1]));
  EXPECT_EQ(QZCountBonds(*mol, *second), 1u);
}

TEST(RotorTests, ChainSingleBondsBetweenNonTerminalAtoms) {
  auto mol = Mol("CC(C)C#CC=CC1CC1");
  // Bonds: 0 C0-C1, 1 C1-C2, 2 C1-C3, 3 C3#C4, 4 C4-C5, 5 C5=C6, 6 C6-C7, 7.. ring.
  QZAssignRingFlags(*mol);
  std::vector<QZBondBase*> bonds = Bonds(*mol);
  const QZIsRotor heavy;
  // The bonds next to the triple bond, the double bond and the ring bond are tested with this
  // wider setting, so their rejection cannot be put down to missing heavy neighbours.
  const QZIsRotor withH(true);
  EXPECT_FALSE(heavy(*bonds[0]));   // terminal methyl
  EXPECT_TRUE(withH(*bonds[0]));    // ... counting its hydrogens
  EXPECT_FALSE(withH(*bonds[2]));   // next to the triple bond
  EXPECT_FALSE(withH(*bonds[4]));
  EXPECT_FALSE(withH(*bonds[5]));   // double bond
  EXPECT_TRUE(heavy(*bonds[6]));    // vinyl to cyclopropyl
  EXPECT_FALSE(withH(*bonds[7]));   // ring bond
  // Bond 0 is where the two settings differ, so this shows that the copy carries the flag.
  std::unique_ptr<QZBondPred> copy(withH.CreateCopy());
  EXPECT_TRUE((*copy)(*bonds[0]));
}

TEST(InvertibleNitrogenTests, Cases) {
  struct Case {
    const char* smiles;
    unsigned atom;
    bool invertible;
  };
  // The rows separate the conditions: the element, three connections with implicit hydrogens
  // counted, and not all three of them ring bonds. Ammonia passes on hydrogens alone, while four
  // connections or two fail.
  const Case cases[] = {
      {"CN(C)C", 1, true},                // trimethylamine
      {"CC(=O)NC", 3, true},              // N-methylacetamide: three connections
      {"N", 0, true},                     // ammonia (implicit hydrogens)
      {"C[N+](C)(C)C", 1, false},         // quaternary ammonium
      {"C=NC", 1, false},                 // imine: two connections
      {"C1CN2CCC1CC2", 2, false},         // quinuclidine: bridgehead with three ring bonds
      {"C1CCN(C)CC1", 3, true},           // N-methylpiperidine: two ring bonds
      {"O", 0, false},
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    QZAssignRingFlags(*mol);
    EXPECT_EQ(QZIsInvertibleNitrogen()(*Atoms(*mol)[c.atom]), c.invertible) << c.smiles;
  }
  // Written with alternating double bonds, the nitrogen has two carbons and a hydrogen and no
  // aromatic flag. Setting that flag is the only change between the two answers.
  auto pyrrole = Mol("C1=CNC=C1");
  QZAssignRingFlags(*pyrrole);
  QZAtomBase* n = Atoms(*pyrrole)[2];
  EXPECT_TRUE(QZIsInvertibleNitrogen()(*n));
  n->SetAromatic(true);
  EXPECT_FALSE(QZIsInvertibleNitrogen()(*n));
}

TEST(AlphaBetaUnsatTests, Cases) {
  struct Case {
    const char* smiles;
    unsigned atom;
    bool withoutPS;
    bool withPS;
  };
  // An atom passes when a neighbour has an unsaturated bond to a third atom. The bond leading back
  // does not count: in C=CC atom 0 sees only the single bond C1-C2 beyond its neighbour, and
  // fails.
  const Case cases[] = {
      {"CC=C", 0, true, true},            // methyl of propene
      {"CC", 0, false, false},            // ethane
      {"CC(=O)C", 2, false, false},       // carbonyl oxygen: its only bond is double
      {"CC(=O)C", 0, true, true},         // methyl of acetone
      {"CC(=S)C", 0, false, true},        // thioacetone: C=S counts only when built with true
      {"CS(=O)(=O)C", 0, true, true},     // next to a sulfonyl: the beta atoms are oxygens
      {"CP(C)C", 0, false, false},       // phosphine: nothing unsaturated
      {"CC#N", 0, true, true},
      {"C=CC", 0, false, false},          // the vinyl carbon itself is not alpha to anything
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    const QZAtomBase& atom = *Atoms(*mol)[c.atom];
    EXPECT_EQ(QZHasAlphaBetaUnsat(false)(atom), c.withoutPS) << c.smiles;
    EXPECT_EQ(QZHasAlphaBetaUnsat(true)(atom), c.withPS) << c.smiles;
  }
  // An aromatic-flagged single bond counts; the atom's own flag does not.
  auto ethane = Mol("CCC");
  Atoms(*ethane)[0]->SetAromatic(true);
  EXPECT_FALSE(QZHasAlphaBetaUnsat()(*Atoms(*ethane)[0]));
  Bonds(*ethane)[1]->SetAromatic(true);
  EXPECT_TRUE(QZHasAlphaBetaUnsat()(*Atoms(*ethane)[0]));
  // The source is a temporary that dies with this statement, so the copy must hold the flag
  // itself; thioacetone answers true only when it is set.
  std::unique_ptr<QZAtomPred> copy(QZHasAlphaBetaUnsat(true).CreateCopy());
  auto thio = Mol("CC(=S)C");
  EXPECT_TRUE((*copy)(*Atoms(*thio)[0]));
}

TEST(NbrAtomTests, MapsBondsToTheOtherEnd) {
  // Sixteen bytes are two pointers on a 64-bit platform; a further member would stop the build
  // here.
  static_assert(sizeof(QZGetNbrAtom) == 16);
  auto mol = Mol("CC(O)N");
  QZAtomBase* centre = Atoms(*mol)[1];
  QZSystem::QZDerefPtrIter<QZGetNbrAtom> nbrs(QZGetNbrAtom(centre), centre->GetBonds());
  std::vector<unsigned> seen;
  for (; nbrs.IsValid(); nbrs.Next()) seen.push_back(nbrs.Target()->GetIdx());
  EXPECT_EQ(seen, (std::vector<unsigned>{0, 2, 3}));
  // This one is centred on atom 0, so bond 0 leads to atom 1, and a null bond gives a null atom.
  std::unique_ptr<QZGetNbrAtom> copy(QZGetNbrAtom(Atoms(*mol)[0]).CreateCopy());
  QZBondBase* first = Bonds(*mol)[0];
  EXPECT_EQ((*copy)(first), centre);
  EXPECT_EQ((*copy)(nullptr), nullptr);
}

TEST(ConstIterTests, WalkAndConcatenate) {
  auto mol = Mol("CCO");
  using ConstAtomIter = QZSystem::QZIterBase<const QZAtomBase>;
  std::unique_ptr<ConstAtomIter> empty(new QZSystem::QZEmptyIter<const QZAtomBase>);
  ConstAtomIter* atoms = new QZSystem::QZConstIter<QZAtomBase>(mol->GetAtoms());
  // Neither input is freed by the test: release gives up the empty iterator, and the other is a
  // raw pointer.
  std::unique_ptr<ConstAtomIter> both(empty.release()->Concat(atoms));
  // The first part has nothing to offer, so the joined iterator must already stand on the first
  // atom of the second part, before any Next.
  ASSERT_TRUE(both->IsValid());
  EXPECT_EQ(both->Target(), Atoms(*mol)[0]);
  std::unique_ptr<ConstAtomIter> copy(both->CreateCopy());
  unsigned n = 0;
  for (; copy->IsValid(); copy->Next()) ++n;
  EXPECT_EQ(n, 3u);
  // Walking the copy to its end must not move the iterator it was made from.
  EXPECT_EQ(both->Target(), Atoms(*mol)[0]);
}

}  // namespace
}  // namespace QZChem
