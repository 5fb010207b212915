#include "chem/smiles/smiles_stereo_rank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_hydrogens.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/components.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/smiles_writer_state.h"
#include "chem/smiles/write_smiles_test_util.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

using Testing::Atoms;
using Testing::Bonds;

// A writer set up as the canonical writer sets it up before ranking: hydrogens folded,
// the atoms to write in the order, the stereo flags by the flavor. `atoms` are the heavy
// atoms in the order the SMILES writes them (the reader makes the hydrogens of a
// bracket stereocentre atoms).
struct Ranked {
  std::unique_ptr<QZGraphMolecule> mol;
  std::unique_ptr<QZSmilesWriter> writer;
  std::vector<QZAtomBase*> atoms;

  explicit Ranked(const std::string& smiles, std::uint32_t flavor = SMI::Default, bool rank = true)
      : mol(Testing::ReadQuiet(smiles)) {
    EXPECT_NE(mol, nullptr) << smiles;
    writer = std::make_unique<QZSmilesWriter>(*mol, flavor);
    for (QZAtomBase* atom : Atoms(*mol))
      if (atom->GetAtomicNum() != 1) atoms.push_back(atom);
    for (const QZAtomBase* atom : Atoms(*mol))
      writer->hasAtomStereo |= (flavor & SMI::AtomStereo) != 0 && atom->HasStereoSpecified(StereoKind::Atom);
    for (const QZBondBase* bond : Bonds(*mol))
      writer->hasBondStereo |= (flavor & SMI::BondStereo) != 0 && bond->HasStereoSpecified(StereoKind::Bond);
    QZCanonFoldExplicitHydrogens(writer->ranking, true, true, true);
    if (rank) writer->ranking.AddAtomsInState();
  }
  QZCanonAtomRecord& Rec(unsigned i) { return writer->ranking.AtomRecord(*atoms[i]); }
  int Class(unsigned i) { return Rec(i).classPosition; }
};

// The atom's tetrahedral value for its neighbours sorted by rank.
unsigned RankedValue(const QZCanonRanking& state, const QZAtomBase& atom) {
  std::vector<QZAtomBase*> list = Testing::HeavyNeighbours(atom);
  std::stable_sort(list.begin(), list.end(),
                   [&](const QZAtomBase* a, const QZAtomBase* b) { return QZCanonCompareNeighbourRank(state, a, b); });
  return atom.GetStereo(list, StereoKind::Atom);
}

TEST(CanonRankForSmilesTest, NothingDependsOnTiesWithoutStereo) {
  for (const char* smiles : {"CC(C)C", "c1ccccc1", "OCCO"}) {
    Ranked r(smiles);
    EXPECT_TRUE(QZCanonRankForSmiles(*r.writer, SMI::Default)) << smiles;
  }
  // Stereo the flavor does not ask for.
  Ranked r("C[C@H](F)C", SMI::Default & ~(SMI::AtomStereo | SMI::BondStereo));
  EXPECT_TRUE(QZCanonRankForSmiles(*r.writer, SMI::Default & ~(SMI::AtomStereo | SMI::BondStereo)));
  EXPECT_EQ(r.Rec(1).writerMark, 0);
}

TEST(CanonRankForSmilesTest, AmbiguousStereoAtoms) {
  const struct {
    const char* smiles;
    unsigned centre;
    bool ambiguous;
  } cases[] = {
      {"C[C@H](F)C", 1, true},           // two equivalent methyls
      {"CC[C@@H](O)CC", 2, true},        // two equivalent ethyls
      {"[H][C@]([H])(F)C(C)C", 0, true},  // two hydrogens written implicitly
      {"C[C@H](F)CC", 1, false},
      {"F[C@](Cl)(Br)I", 1, false},
  };
  for (const auto& c : cases) {
    Ranked r(c.smiles);
    ASSERT_TRUE(r.atoms[c.centre]->HasStereoSpecified(StereoKind::Atom)) << c.smiles;
    EXPECT_EQ(QZCanonRankForSmiles(*r.writer, SMI::Default), !c.ambiguous) << c.smiles;
    EXPECT_EQ(r.Rec(c.centre).writerMark, c.ambiguous ? 8 : 0) << c.smiles;
  }
}

TEST(CanonRankForSmilesTest, MirrorRelatedCentresAreSeparatedByParity) {
  for (const char* smiles : {"C[C@@H](O)[C@H](C)O", "C[C@H](O)[C@@H](C)O"}) {
    Ranked r(smiles);
    EXPECT_TRUE(QZCanonRankForSmiles(*r.writer, SMI::Default)) << smiles;
    const QZCanonRanking& state = r.writer->ranking;
    ASSERT_NE(r.Class(1), r.Class(3)) << smiles;
    const unsigned first = r.Class(1) < r.Class(3) ? 1 : 3;
    EXPECT_EQ(RankedValue(state, *r.atoms[first]), StereoValue::Clockwise) << smiles;
    EXPECT_EQ(RankedValue(state, *r.atoms[4 - first]), StereoValue::Anticlockwise) << smiles;
  }
  // The chiral form has no mirror relation: its centres stay tied.
  Ranked chiral("C[C@@H](O)[C@@H](C)O");
  EXPECT_TRUE(QZCanonRankForSmiles(*chiral.writer, SMI::Default));
  EXPECT_EQ(chiral.Class(1), chiral.Class(3));
}

TEST(CanonRankForSmilesTest, AmbiguousStereoDoubleBonds) {
  const struct {
    const char* smiles;
    bool settled;
  } cases[] = {
      {"C/C(C)=C/F", false},        // an end with two equivalent methyls
      {"C/C=C/CC/C=C/C", false},    // two stereo double bonds between the same two classes
      {"C/C=C/C.C/C=C/C", false},
      {"[H]/C(F)=C/F", true},       // a hydrogen never counts as a substituent
      {"C/C=C/CC/C=C/CC", true},
      {"F/C=C/Cl", true},
  };
  for (const auto& c : cases) {
    Ranked r(c.smiles);
    ASSERT_TRUE(r.writer->hasBondStereo) << c.smiles;
    EXPECT_EQ(QZCanonRankForSmiles(*r.writer, SMI::Default), c.settled) << c.smiles;
    EXPECT_EQ(QZCanonHasAmbiguousBondStereo(*r.writer), !c.settled) << c.smiles;
  }
}

TEST(CanonRankForSmilesTest, PickAndCollectNeighbours) {
  Ranked r("CC(C)=C(F)Cl");
  QZCanonRankForSmiles(*r.writer, SMI::Default);
  const QZBondBase* bond = r.mol->GetBond(r.atoms[1], r.atoms[3]);
  std::vector<QZAtomBase*> picked;
  EXPECT_FALSE(QZCanonPickBondStereoNeighbours(*bond, r.writer->ranking, picked));  // two methyls
  Ranked s("CC(F)=C(F)Cl");
  QZCanonRankForSmiles(*s.writer, SMI::Default);
  ASSERT_TRUE(QZCanonPickBondStereoNeighbours(*s.mol->GetBond(s.atoms[1], s.atoms[3]), s.writer->ranking, picked));
  EXPECT_EQ(picked, (std::vector<QZAtomBase*>{s.atoms[2], s.atoms[5]}));  // the higher-ranked substituents

  std::vector<std::uint8_t> scratch(r.writer->ranking.NumAtomRecords(), 0);
  std::vector<QZAtomBase*> collected;
  EXPECT_FALSE(QZCanonCollectStereoNeighbours(r.writer->ranking, *r.atoms[1], collected, scratch.data()));
  EXPECT_TRUE(std::all_of(scratch.begin(), scratch.end(), [](std::uint8_t b) { return b == 0; }));
  collected.clear();
  EXPECT_TRUE(QZCanonCollectStereoNeighbours(s.writer->ranking, *s.atoms[3], collected, scratch.data()));
  EXPECT_EQ(collected.size(), 3u);
}

TEST(CompareSmilesOrdersTest, SameOrderAndParityAtMarkedAtoms) {
  Ranked r("C[C@H](F)C");
  ASSERT_FALSE(QZCanonRankForSmiles(*r.writer, SMI::Default));
  r.writer->BuildAdjacency();
  const std::vector<QZAtomBase*> p = {r.atoms[0], r.atoms[1], r.atoms[2], r.atoms[3]};
  const std::vector<QZAtomBase*> q = {r.atoms[3], r.atoms[1], r.atoms[2], r.atoms[0]};
  EXPECT_FALSE(QZCompareSmilesOrders(*r.writer, p, p));
  // The two orders differ only in the parity they give the marked centre: the order in
  // which its neighbours read 2 is preferred.
  const unsigned valueP = r.atoms[1]->GetStereo({r.atoms[0], r.atoms[2], r.atoms[3]}, StereoKind::Atom);
  ASSERT_NE(valueP, 0u);
  EXPECT_EQ(QZCompareSmilesOrders(*r.writer, p, q), valueP == StereoValue::Anticlockwise);
  EXPECT_EQ(QZCompareSmilesOrders(*r.writer, q, p), valueP == StereoValue::Clockwise);
  // A lower class first decides before anything else; null ends an order.
  const std::vector<QZAtomBase*> late = {r.atoms[1], r.atoms[0], r.atoms[2], r.atoms[3]};
  EXPECT_TRUE(QZCompareSmilesOrders(*r.writer, late, p));
  EXPECT_FALSE(QZCompareSmilesOrders(*r.writer, p, late));
  const std::vector<QZAtomBase*> cut = {r.atoms[0], r.atoms[1], nullptr, r.atoms[3]};
  const std::vector<QZAtomBase*> two = {r.atoms[0], r.atoms[1]};
  EXPECT_FALSE(QZCompareSmilesOrders(*r.writer, cut, two));
}

TEST(CompareSmilesOrdersTest, EarlierNeighbours) {
  // With equal classes everywhere, the order whose atoms have more, then earlier,
  // neighbours placed before them is preferred: the walk round a ring over one that
  // jumps across it.
  Ranked r("C1CCC1");
  QZCanonRankForSmiles(*r.writer, SMI::Default);
  r.writer->BuildAdjacency();
  const std::vector<QZAtomBase*> walk = {r.atoms[0], r.atoms[1], r.atoms[2], r.atoms[3]};
  const std::vector<QZAtomBase*> jump = {r.atoms[0], r.atoms[2], r.atoms[1], r.atoms[3]};
  EXPECT_FALSE(QZCompareSmilesOrders(*r.writer, walk, jump));
  EXPECT_TRUE(QZCompareSmilesOrders(*r.writer, jump, walk));
  // A triangle looks alike from every side.
  Ranked t("C1CC1");
  QZCanonRankForSmiles(*t.writer, SMI::Default);
  t.writer->BuildAdjacency();
  const std::vector<QZAtomBase*> p = {t.atoms[0], t.atoms[1], t.atoms[2]};
  const std::vector<QZAtomBase*> q = {t.atoms[0], t.atoms[2], t.atoms[1]};
  EXPECT_FALSE(QZCompareSmilesOrders(*t.writer, p, q));
  EXPECT_FALSE(QZCompareSmilesOrders(*t.writer, q, p));
}

TEST(ComponentHasStereoTest, AtomsAndBonds) {
  const struct {
    const char* smiles;
    std::vector<bool> expected;
  } cases[] = {
      {"C[C@H](F)Cl.CC", {true, false}},
      {"CC.F/C=C/F", {false, true}},
      {"CC.O", {false, false}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QZGraphMolecule> mol = Testing::ReadQuiet(c.smiles);
    std::vector<unsigned> parts(mol->GetMaxAtomIdx());
    const unsigned n = QZDetermineComponents(*mol, parts.data());
    ASSERT_EQ(n, c.expected.size());
    for (unsigned k = 1; k <= n; ++k)
      EXPECT_EQ(QZComponentHasStereo(*mol, k, parts.data()), c.expected[k - 1]) << c.smiles << " " << k;
  }
}

TEST(ChooseStereoTraversalTest, StereocentreWithTwoEquivalentNeighbours) {
  // From the methyl the centre's two hydroxyls come in the order that reads 2.
  for (const char* smiles : {"C[C@@H](O)O", "C[C@H](O)O", "O[C@H](C)O"}) {
    Ranked r(smiles);
    ASSERT_FALSE(QZCanonRankForSmiles(*r.writer, SMI::Default)) << smiles;
    r.writer->ranking.ReleaseRingProfiles();
    ASSERT_TRUE(r.writer->ChooseStereoTraversal()) << smiles;
    const QZCanonRanking& state = r.writer->ranking;
    ASSERT_EQ(state.NumOrdered(), 4u);
    QZAtomBase* const* order = state.Order();
    EXPECT_EQ(order[0]->GetAtomicNum(), 6u);
    EXPECT_EQ(order[1]->GetAtomicNum(), 6u);
    EXPECT_EQ(order[1]->GetStereo({order[0], order[2], order[3]}, StereoKind::Atom), StereoValue::Clockwise);
    for (std::uint32_t i = 0; i < 4; ++i) {
      const QZCanonAtomRecord& rec = state.AtomRecord(*order[i]);
      EXPECT_EQ(rec.classPosition, static_cast<std::int32_t>(i));
      EXPECT_EQ(rec.classSize, 1u);
      EXPECT_EQ(rec.writerMark, 0);
    }
  }
}

TEST(ChooseStereoTraversalTest, FailureLeavesTheRankingAlone) {
  // The centre is left out of the order: the traversals from either end stop there, so
  // no complete order exists.
  Ranked r("CC[C@@H](F)CC", SMI::Default, false);
  for (QZAtomBase* atom : Atoms(*r.mol))
    if (atom != r.atoms[2] && atom->GetAtomicNum() != 1) r.writer->ranking.AddToOrder(atom);
  ASSERT_FALSE(QZCanonRankForSmiles(*r.writer, SMI::Default));
  ASSERT_EQ(r.Rec(2).writerMark, 8);
  const QZCanonRanking& state = r.writer->ranking;
  const std::vector<QZAtomBase*> before(state.Order(), state.Order() + state.NumOrdered());
  std::vector<int> classes;
  for (unsigned i = 0; i < r.atoms.size(); ++i) classes.push_back(r.Class(i));
  EXPECT_FALSE(r.writer->ChooseStereoTraversal());
  EXPECT_EQ(std::vector<QZAtomBase*>(state.Order(), state.Order() + state.NumOrdered()), before);
  for (unsigned i = 0; i < r.atoms.size(); ++i) EXPECT_EQ(r.Class(i), classes[i]) << i;
  EXPECT_EQ(r.Rec(2).writerMark, 8);
}

TEST(ChooseStereoTraversalTest, LongChainsOnAnExplicitStack) {
  // A stereocentre carrying two equal chains of 100,000 carbons, ranked here by distance
  // from the chain ends (the classes ranking gives them), searched without deep calls.
  constexpr unsigned kChain = 100000;
  const std::string chain(kChain, 'C');
  Ranked r("F[C@H](" + chain + ")" + chain, SMI::Default, false);
  QZCanonRanking& state = r.writer->ranking;
  // Atoms: F 0, centre 1, first chain 2 .. kChain + 1, second chain kChain + 2 ...
  // The order: the two chain ends, then pairs inwards, then the centre, then F.
  for (unsigned k = 0; k < kChain; ++k) {
    state.AddToOrder(r.atoms[1 + kChain - k]);
    state.AddToOrder(r.atoms[1 + 2 * kChain - k]);
  }
  state.AddToOrder(r.atoms[1]);
  state.AddToOrder(r.atoms[0]);
  for (std::uint32_t p = 0; p < state.NumOrdered(); ++p) {
    QZCanonAtomRecord& rec = state.AtomRecord(*state.Order()[p]);
    const bool pairHead = p < 2 * kChain && p % 2 == 0;
    rec.classPosition = static_cast<std::int32_t>(p < 2 * kChain ? p - p % 2 : p);
    rec.classSize = p >= 2 * kChain ? 1 : (pairHead ? 2 : 0);
  }
  r.Rec(1).writerMark = 8;
  ASSERT_TRUE(r.writer->ChooseStereoTraversal());
  ASSERT_EQ(state.NumOrdered(), 2 * kChain + 2);
  // From a chain end along its chain to the centre, F, then the other chain.
  QZAtomBase* const* order = state.Order();
  EXPECT_EQ(order[kChain], r.atoms[1]);
  EXPECT_EQ(order[kChain + 1], r.atoms[0]);
  EXPECT_EQ(r.Rec(1).writerMark, 0);
}

}  // namespace
}  // namespace QZChem
