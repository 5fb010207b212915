#include "chem/perceive/canon_rank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/canon_test_util.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Positions;
using Testing::Ranks;
using Testing::ReadMol;
using Testing::StateFor;

int SignOf(int v) { return (v > 0) - (v < 0); }

// One fixture per key of the atom comparator: the two atoms differ in that key only
// (and in what follows from it). expected: -1 the first ranks first, 1 the second, 0 tie.
TEST(CanonCompareAtomsTest, EachKeyDecides) {
  const struct {
    const char* smiles;
    unsigned a, b;
    std::uint32_t flavor;
    int expected;
    const char* key;
  } cases[] = {
      {"C.N", 0, 1, 0, -1, "lower atomic number first"},
      {"C.CC", 0, 1, 0, -1, "fewer ranked bonds first"},
      {"C1CC1.CCC", 0, 4, 0, -1, "ring before chain"},
      {"CCC.C1CC1", 1, 3, 0, 1, "ring before chain, either way round"},
      {"c1ccccc1.C1=CCCCC1", 0, 6, 0, -1, "aromatic before not"},
      {"C.[CH2]", 0, 1, 0, -1, "more implicit hydrogens first"},
      {"[CH2].C", 0, 1, 0, 1, "more implicit hydrogens first, either way round"},
      {"[CH3-].[CH3+]", 0, 1, 0, -1, "lower charge first"},
      {"[NH4+].[NH4+2]", 1, 0, 0, 1, "lower charge first, either way round"},
      {"F[C@](Cl)(Br)I.FC(Cl)(Br)I", 1, 6, 0x8, -1, "stored stereo first with the stereo bit"},
      {"F[C@](Cl)(Br)I.FC(Cl)(Br)I", 1, 6, 0, 0, "stereo ignored without the stereo bit"},
      {"[*:2].[*:1]", 0, 1, 0, 1, "dummy atoms by map index with flavor 0"},
      {"[*:2].[*:1]", 0, 1, 0x4, 1, "dummy atoms by map index with the R-group bit"},
      {"[*:2].[*:1]", 0, 1, 0x8, 0, "dummy atoms tie on map index with another flavor"},
      {"[*:2].[*:1]", 0, 1, 0x2000, 1, "bits from 0x2000 do not make the flavor non-zero"},
      {"[C:2].[C:1]", 0, 1, 0, 0, "map index of other atoms never counts"},
      {"[13CH4].C", 0, 1, 0, 0, "isotopes tie in the plain comparator"},
  };
  for (const auto& c : cases) {
    auto mol = ReadMol(c.smiles);
    auto state = StateFor(*mol, c.flavor);
    QZCanonRankAtoms(*state);
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    EXPECT_EQ(SignOf(QZCanonCompareAtoms(*state, *atoms[c.a], *atoms[c.b])), c.expected) << c.key;
    EXPECT_EQ(SignOf(QZCanonCompareAtoms(*state, *atoms[c.b], *atoms[c.a])), -c.expected) << c.key;
    // The ranking puts the atom that compares first at the lower class position.
    const int pa = state->AtomRecord(*atoms[c.a]).classPosition;
    const int pb = state->AtomRecord(*atoms[c.b]).classPosition;
    EXPECT_EQ(SignOf(pa - pb), c.expected) << c.key;
  }
}

TEST(CanonCompareAtomsTest, IsotopesSplitOnlyInTheIsotopeVariant) {
  auto mol = ReadMol("[13CH4].C.[12CH4]");
  EXPECT_EQ(Ranks(*mol, QZCanonRankAtoms), (std::vector<int>{0, 0, 0}));
  // No isotope (0) first, then 12, then 13.
  EXPECT_EQ(Ranks(*mol, QZCanonRankAtomsWithIsotopes), (std::vector<int>{2, 0, 1}));
  // Without tie-breaking the plain ranking keeps them together; breaking ties takes the
  // last of the class first.
  auto state = StateFor(*mol);
  QZCanonRankAtoms(*state);
  QZCanonBreakTies(*state, QZCanonCompareNeighbours);
  EXPECT_EQ(Positions(*state), (std::vector<int>{0, 1, 2}));
}

TEST(CanonCompareAtomsTest, ReactionRolesRankNoneReactantAgentThenRoleFourBeforeProduct) {
  auto mol = ReadMol("C.C.C.C.C.C");
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  const unsigned roles[] = {3, 4, 2, 1, 0, 7};
  for (std::size_t i = 0; i < atoms.size(); ++i) atoms[i]->SetRxnRole(roles[i]);
  // Not a reaction: roles do not count.
  EXPECT_EQ(Ranks(*mol, QZCanonRankAtoms), (std::vector<int>(6, 0)));
  mol->SetRxn(true);
  // Ranks 4, 3, 2, 1, 0 and 4 for role 7: product and role 7 tie at the end.
  EXPECT_EQ(Ranks(*mol, QZCanonRankAtoms), (std::vector<int>{4, 3, 2, 1, 0, 4}));
  const unsigned rank[] = {0, 1, 2, 4, 3, 4, 4, 4, 4};
  for (unsigned role = 0; role < 9; ++role) EXPECT_EQ(QZReactionRoleRank(role), rank[role]) << role;
}

TEST(CanonCompareAtomsTest, DummyAtomNamesGreaterFirstWithTheNameBit) {
  auto mol = ReadMol("*.*");
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  atoms[0]->SetName("a");
  atoms[1]->SetName("b");
  EXPECT_EQ(Ranks(*mol, QZCanonRankAtoms, 0x8), (std::vector<int>{0, 0}));
  EXPECT_EQ(Ranks(*mol, QZCanonRankAtoms, 0x100), (std::vector<int>{1, 0}));
}

TEST(CanonCompareAtomTopologyTest, GraphInvariantsOnly) {
  // Charges, hydrogens and isotopes do not count; heavy degree does.
  auto mol = ReadMol("[CH3-].[13CH4].CC.c1ccccc1");
  const std::vector<int> ranks = Ranks(*mol, QZCanonRankAtomsTopological);
  EXPECT_EQ(ranks[0], ranks[1]);
  EXPECT_LT(ranks[0], ranks[2]);  // heavy degree 0 before 1
  EXPECT_EQ(ranks[2], ranks[3]);
  for (int i = 4; i < 10; ++i) EXPECT_EQ(ranks[i], ranks[4]);
  EXPECT_GT(ranks[4], ranks[2]);  // heavy degree 2 after 1
}

TEST(CanonRefineTest, NeighbourSignaturesSplitClasses) {
  // Bond codes: the carbonyl carbon's double bond outranks the ether oxygen's single.
  auto mol = ReadMol("CC(=O)OC");
  const std::vector<int> ranks = Ranks(*mol, QZCanonRankAtoms);
  std::vector<int> sorted = ranks;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));  // no ties left
  // Two methyls: the one on the ether oxygen (higher class) ranks after the other.
  EXPECT_LT(ranks[0], ranks[4]);
  // Symmetric atoms stay tied.
  auto propane = ReadMol("CCC");
  EXPECT_EQ(Ranks(*propane, QZCanonRankAtoms), (std::vector<int>{0, 2, 0}));
}

TEST(CanonRankTest, BenzeneIsOneClassUntilTiesAreBroken) {
  auto mol = ReadMol("c1ccccc1");
  auto state = StateFor(*mol);
  QZCanonRankAtoms(*state);
  EXPECT_EQ(Positions(*state), (std::vector<int>(6, 0)));
  EXPECT_EQ(state->AtomRecord(*state->Order()[0]).classSize, 6u);
  state->ReleaseRingProfiles();
  QZCanonBreakTies(*state, QZCanonCompareNeighbours);
  // The last atom of the class is split off first and takes the class's highest rank;
  // its two neighbours follow it.
  const std::vector<int> positions = Positions(*state);
  EXPECT_EQ(positions[5], 5);
  EXPECT_GE(positions[0], 3);
  EXPECT_GE(positions[4], 3);
  std::vector<int> sorted = positions;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(CanonRankTest, BreakingTiesLeavesPositionsZeroToNMinusOne) {
  for (const char* smiles : {"C", "CC", "C1CC2CCC1C2", "c1ccc2ccccc2c1", "C12C3C4C1C5C2C3C45", "OC(=O)CC(O)(CC(=O)O)C(=O)O",
                             "[Na+].[Cl-].[Na+].[Cl-]", "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC1", "*.*.*"}) {
    auto mol = ReadMol(smiles);
    auto state = StateFor(*mol);
    QZCanonRankAtoms(*state);
    state->ReleaseRingProfiles();
    QZCanonBreakTies(*state, QZCanonCompareNeighbours);
    for (std::uint32_t p = 0; p < state->NumOrdered(); ++p) {
      const QZCanonAtomRecord& rec = state->AtomRecord(*state->Order()[p]);
      EXPECT_EQ(rec.classPosition, static_cast<int>(p)) << smiles;
      EXPECT_EQ(rec.classSize, 1u) << smiles;
    }
  }
}

TEST(CanonRingProfileTest, LayerCountsAndSmallestRing) {
  const struct {
    const char* smiles;
    unsigned atom;
    std::vector<std::uint32_t> profile;  // entry 0 the smallest ring
  } cases[] = {
      {"C1CCCCC1", 0, {6, 2, 2, 1}},
      {"C1CCCC1", 0, {5, 2, 2}},
      {"C1CC1", 0, {3, 2}},
      {"c1ccc2ccccc2c1", 3, {6, 3, 4, 2}},   // a fusion atom
      {"C1CCC1c1ccccc1", 0, {4, 2, 2, 2, 2, 1}},  // across a chain bond to the next ring ...
      {"C1CCC1Cc1ccccc1", 0, {4, 2, 1}},    // ... but never through a chain atom
  };
  for (const auto& c : cases) {
    auto mol = ReadMol(c.smiles);
    auto state = StateFor(*mol);
    std::vector<std::uint32_t> profile(mol->GetMaxAtomIdx());
    const QZAtomBase& atom = *Atoms(*mol)[c.atom];
    const std::uint32_t n = QZCanonRingProfile(*state, atom, profile.data(), 1000);
    profile.resize(n);
    EXPECT_EQ(profile, c.profile) << c.smiles;
  }
  // No ring closed: the start value stays.
  auto chain = ReadMol("CC");
  auto state = StateFor(*chain);
  std::vector<std::uint32_t> profile(2);
  EXPECT_EQ(QZCanonRingProfile(*state, *Atoms(*chain)[0], profile.data(), 77), 1u);
  EXPECT_EQ(profile[0], 77u);
}

TEST(CanonRingProfileTest, SmallestRingIsTheLastCriterion) {
  // X (atom 0) sits in a four-ring, Y (atom 7) in a five-ring; both have two ring
  // neighbours and the same layer counts 2, 2, 2 (profiles 4,2,2,2 and 5,2,2,2).
  auto mol = ReadMol("C1C(C2CC2)CC1.C1CC2C(CC2)C1");
  auto state = StateFor(*mol);
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZCanonResetPartition(*state);  // every class position 0: the signatures tie
  for (QZAtomBase* atom : atoms) state->AtomRecord(*atom).rankedBondCount = QZCanonCountRankedBonds(*state, *atom);
  EXPECT_EQ(QZCanonCompareNeighbours(*state, *atoms[0], *atoms[7]), 0);
  EXPECT_EQ(QZCanonCompareNeighboursAndRings(*state, *atoms[0], *atoms[7]), -1);
  EXPECT_EQ(QZCanonCompareNeighboursAndRings(*state, *atoms[7], *atoms[0]), 1);
  EXPECT_EQ(QZCanonCompareNeighboursAromaticAndRings(*state, *atoms[0], *atoms[7]), -1);
  const QZCanonAtomRecord& x = state->AtomRecord(*atoms[0]);
  ASSERT_EQ(x.ringProfileLength, 4u);
  EXPECT_EQ(x.ringProfile[0], 4u);
  EXPECT_EQ(state->AtomRecord(*atoms[7]).ringProfile[0], 5u);
  state->ReleaseRingProfiles();
  EXPECT_EQ(x.ringProfileLength, 0u);
  EXPECT_EQ(x.ringProfile, nullptr);
}

TEST(CanonRingProfileTest, ChainAtomsNeverGetAProfile) {
  // The two methyls tie all the way; ring atoms that tie get profiles.
  auto mol = ReadMol("CC(C)c1ccccc1");
  auto state = StateFor(*mol);
  QZCanonRankAtoms(*state);
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  EXPECT_EQ(state->AtomRecord(*atoms[0]).classPosition, state->AtomRecord(*atoms[2]).classPosition);
  for (int i : {0, 1, 2}) EXPECT_EQ(state->AtomRecord(*atoms[i]).ringProfileLength, 0u) << i;
  EXPECT_GT(state->AtomRecord(*atoms[4]).ringProfileLength, 0u);
}

// The ranking keeps a profile per tied ring atom (shared by every atom of a ring system
// that is one simple cycle): each must be what the search from that atom gives.
TEST(CanonRingProfileTest, ProfilesKeptByTheRankingMatchTheSearch) {
  for (const char* smiles : {"C1CC1", "C1CCC1", "C1CCCCC1", "C1CCCCCCC1", "c1ccccc1", "CC1CCC(C)CC1",
                             "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCC1", "O=C1CCC(=O)CCC(=O)CCC(=O)CC1",
                             "N1C(C)C(=O)NC(C)C(=O)NC(C)C(=O)NC(C)C1=O", "C1CC1CCC1CC1", "C1CCC1C1CCC1",
                             "c1ccc2ccccc2c1", "C12C3C4C1C5C2C3C45", "C1CC2CCC1CC2"}) {
    auto mol = ReadMol(smiles);
    auto state = StateFor(*mol);
    QZCanonRankAtoms(*state);
    unsigned kept = 0;
    for (QZAtomBase* atom : Atoms(*mol)) {
      const QZCanonAtomRecord& rec = state->AtomRecord(*atom);
      if (rec.ringProfileLength == 0) continue;
      ++kept;
      std::vector<std::uint32_t> expected(mol->GetMaxAtomIdx());
      expected.resize(QZCanonRingProfile(*state, *atom, expected.data(), mol->GetMaxAtomIdx()));
      ASSERT_EQ(rec.ringProfileLength, expected.size()) << smiles << " atom " << atom->GetIdx();
      if (expected.size() < 3) continue;
      EXPECT_EQ(std::vector<std::uint32_t>(rec.ringProfile, rec.ringProfile + expected.size()), expected)
          << smiles << " atom " << atom->GetIdx();
    }
    EXPECT_GT(kept, 0u) << smiles;
  }
}

TEST(CanonRankTest, FoldedHydrogenBondsDoNotCountAsRankedBonds) {
  auto mol = ReadMol("[H]C");
  QZCanonRanking state(*mol);
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  EXPECT_EQ(QZCanonCountRankedBonds(state, *atoms[1]), 1u);
  QZCanonRanking folded(*mol);
  std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
  folded.BondRecord(*bonds->Target()).kind = CanonBondKind::FoldedHydrogen;
  EXPECT_EQ(QZCanonCountRankedBonds(folded, *atoms[1]), 0u);
  folded.BondRecord(*bonds->Target()).kind = CanonBondKind::AttachmentPoint;
  EXPECT_EQ(QZCanonCountRankedBonds(folded, *atoms[1]), 1u);
}

TEST(CanonRankTest, AStateStartsZeroedWithBondRecordsAllOnes) {
  auto mol = ReadMol("CCO");
  QZCanonRanking state(*mol, 0x7D);
  EXPECT_EQ(state.flavor, 0x7Du);
  EXPECT_EQ(state.NumOrdered(), 0u);
  EXPECT_EQ(state.NumAtomRecords(), 3u);
  for (std::uint32_t i = 0; i < state.NumBondRecords(); ++i) {
    EXPECT_EQ(state.BondRecords()[i].visitNumber, -1);
    EXPECT_EQ(state.BondRecords()[i].kind, CanonBondKind::Ordinary);
    EXPECT_EQ(state.BondRecords()[i].direction, QZCanonNoDirection);
  }
  const QZCanonAtomRecord& rec = state.AtomRecords()[1];
  EXPECT_EQ(rec.classSize + rec.ringProfileLength + rec.implicitHCount + rec.writerState, 0u);
  EXPECT_EQ(rec.ringProfile, nullptr);
  // The order takes each atom once and no more than the molecule has.
  state.AddAtomsInState();
  EXPECT_EQ(state.NumOrdered(), 3u);
  EXPECT_FALSE(state.AddToOrder(state.Order()[0]));
  EXPECT_FALSE(state.AddToOrder(nullptr));
}

TEST(CanonicalizeAtomOrderTest, AnyInputOrderGivesOneLabelledGraph) {
  std::mt19937 random(14);
  for (const char* smiles : {"CC(=O)Oc1ccccc1C(=O)O", "OC(=O)CC(O)(CC(=O)O)C(=O)O", "C12C3C4C1C5C2C3C45",
                             "c1ccc2c(c1)ccc1ccccc12", "CN1C=NC2=C1C(=O)N(C(=O)N2C)C", "[NH4+].[Cl-].O.O",
                             "C1CC2CCC1CC2", "FC(F)(F)C(Cl)Br"}) {
    auto mol = ReadMol(smiles);
    QZCanonicalizeAtomOrder(*mol);
    const std::string expected = Testing::LabelledGraph(*mol);
    for (int copy = 0; copy < 20; ++copy) {
      auto shuffled = Testing::Shuffled(*mol, random);
      QZCanonicalizeAtomOrder(*shuffled);
      EXPECT_EQ(Testing::LabelledGraph(*shuffled), expected) << smiles << " copy " << copy;
    }
  }
}

TEST(CanonicalizeAtomOrderTest, SmallMoleculesStayAsTheyAre) {
  QZGraphMolecule empty;
  QZCanonicalizeAtomOrder(empty);
  EXPECT_EQ(empty.NumAtoms(), 0u);
  auto one = ReadMol("[Na+]");
  QZCanonicalizeAtomOrder(*one);
  EXPECT_EQ(one->NumAtoms(), 1u);
  // Two atoms are ordered: the lower atomic number first.
  auto two = ReadMol("O.C");
  QZCanonicalizeAtomOrder(*two);
  EXPECT_EQ(Atoms(*two)[0]->GetAtomicNum(), 6u);
}

TEST(CanonicalizeAtomOrderTest, LongChainsAndRings) {
  // A long symmetric chain and a large ring rank and break ties without deep recursion.
  for (const std::string& smiles : {std::string(3000, 'C'), "C1" + std::string(998, 'C') + "C1"}) {
    auto mol = ReadMol(smiles);
    QZCanonicalizeAtomOrder(*mol);
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    ASSERT_EQ(atoms.size(), smiles.size() - (smiles[1] == '1' ? 2 : 0));
    // A chain starts at one of its ends.
    if (smiles[1] != '1') {
      EXPECT_EQ(atoms.front()->GetImplicitHCount(), 3u);
    }
  }
}

}  // namespace
}  // namespace QZChem
