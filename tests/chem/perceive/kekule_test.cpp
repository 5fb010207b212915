#include "chem/perceive/kekule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/test_mol.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Mol;

std::vector<unsigned> Orders(const QZMolBase& mol) {
  std::vector<unsigned> out;
  for (const QZBondBase* b : Bonds(mol)) out.push_back(b->GetOrder());
  return out;
}

unsigned DoubleBonds(const QZAtomBase& atom) {
  unsigned n = 0;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) n += bonds->Target()->GetOrder() == 2 ? 1 : 0;
  return n;
}

// A Kekulé structure: every atom on an aromatic bond that can take a double bond has
// exactly one (here: every such atom whose valence reaches its normal value).
void ExpectKekule(const QZMolBase& mol) {
  for (const QZAtomBase* a : Atoms(mol)) {
    bool aromatic = false;
    std::unique_ptr<QZBondIter> bonds(a->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) aromatic = aromatic || bonds->Target()->GetIntType() == 5;
    if (!aromatic) continue;
    EXPECT_LE(DoubleBonds(*a), 1u) << a->GetIdx();
    if (a->GetAtomicNum() == 6 && a->GetFormalCharge() == 0) {
      EXPECT_EQ(a->GetValence(), 4u) << a->GetIdx();
    }
  }
}

TEST(KekulizeTests, BenzeneAlternates) {
  auto mol = Mol("c1ccccc1");
  EXPECT_TRUE(QZKekulize(*mol));
  // The ring closure is the last bond: 0-1, 1-2, ... 4-5, 5-0.
  EXPECT_EQ(Orders(*mol), (std::vector<unsigned>{2, 1, 2, 1, 2, 1}));
  for (const QZBondBase* b : Bonds(*mol)) EXPECT_EQ(b->GetIntType(), 5);  // types stay
  for (const QZAtomBase* a : Atoms(*mol)) EXPECT_FALSE(a->IsAromatic());  // flags untouched
}

TEST(KekulizeTests, RingsWithHeteroAtoms) {
  struct Case {
    const char* smiles;
    bool solvable;
  };
  const Case cases[] = {
      {"[nH]1cccc1", true},          // pyrrole: N-H closed, two C=C
      {"n1ccccc1", true},            // pyridine: N takes a double bond
      {"o1cccc1", true},             // furan
      {"s1cccc1", true},             // thiophene
      {"O=c1cccc[nH]1", true},       // 2-pyridone: the carbonyl carbon is full
      {"C[n+]1ccccc1", true},        // N-methylpyridinium
      {"[cH-]1cccc1", true},         // cyclopentadienide
      {"c1ccc2ccccc2c1", true},      // naphthalene
      {"c1ccc2cccccc2cc1", true},    // azulene
      {"c1cc2cccc3cccc(c1)c23", false},  // phenalenyl: thirteen carbons
      {"n1cccc1", false},            // pyrrole without its hydrogen
      {"c1cccc1", false},            // five aromatic CH
      {"C[b-]1ccccc1", true},        // boratabenzene: B- takes a double bond like carbon
      {"c1cc[n+](-[b-]2ccc3ccccc3c2)cc1", true},
      {"Cb1ccccc1", false},          // neutral boron with three bonds takes none
      // The rest of the boron group's anions are isoelectronic with carbon as B- is.
      {"C[al-]1ccccc1", true},
      {"C[ga-]1ccccc1", true},
      {"C[in-]1ccccc1", true},
      {"C[tl-]1ccccc1", true},
      {"c1cc[n+](-[ga-]2ccc3ccccc3c2)cc1", true},
      {"C[al]1ccccc1", false},       // neutral, like boron, takes none
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    const bool ok = QZKekulize(*mol);
    EXPECT_EQ(ok, c.solvable) << c.smiles;
    if (c.solvable) ExpectKekule(*mol);
    for (const QZAtomBase* a : Atoms(*mol)) EXPECT_LE(DoubleBonds(*a), 1u) << c.smiles;
  }
}

TEST(KekulizeTests, PyrroleNitrogenKeepsSingleBonds) {
  auto mol = Mol("[nH]1cccc1");
  ASSERT_TRUE(QZKekulize(*mol));
  EXPECT_EQ(DoubleBonds(*Atoms(*mol)[0]), 0u);
  EXPECT_EQ(Orders(*mol), (std::vector<unsigned>{1, 2, 1, 2, 1}));
}

TEST(KekulizeTests, PyridoneCarbonylCarbonTakesNoRingDoubleBond) {
  auto mol = Mol("O=c1cccc[nH]1");
  ASSERT_TRUE(QZKekulize(*mol));
  const QZAtomBase* carbonyl = Atoms(*mol)[1];
  EXPECT_EQ(DoubleBonds(*carbonyl), 1u);
  EXPECT_EQ(Bonds(*mol)[0]->GetOrder(), 2u);  // the C=O
}

TEST(KekulizeTests, WithoutAromaticBondsOrdersBecomeTheTypes) {
  auto mol = Mol("C=CC#N");
  for (QZBondBase* b : Bonds(*mol)) b->SetOrder(1);
  EXPECT_TRUE(QZKekulize(*mol));
  EXPECT_EQ(Orders(*mol), (std::vector<unsigned>{2, 1, 3}));
}

TEST(KekulizeTests, InvalidIntegerTypeWarnsAndStops) {
  auto mol = Mol("C=Cc1ccccc1");
  std::vector<QZBondBase*> bonds = Bonds(*mol);
  bonds[0]->SetOrder(1);  // set again from its type before the bad bond is met
  bonds[3]->SetIntType(0);
  bonds[4]->SetOrder(3);  // after the bad bond: left alone
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QZKekulize(*mol));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: QZKekulize invalid integer bond type!\n");
  EXPECT_EQ(bonds[0]->GetOrder(), 2u);
  EXPECT_EQ(bonds[2]->GetOrder(), 1u);  // aromatic, met before: order 1
  EXPECT_EQ(bonds[4]->GetOrder(), 3u);

  auto high = Mol("CC");
  Bonds(*high)[0]->SetIntType(6);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QZKekulize(*high));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: QZKekulize invalid integer bond type!\n");
}

// An aromatic carbon between two ring oxygens has no bond on which to take its double
// bond. No search ever meets it, but the molecule has no Kekulé structure.
TEST(KekulizeTests, AtomWithoutAnyFreeBondFails) {
  auto mol = Mol("o1cocc1");
  EXPECT_FALSE(QZKekulize(*mol));
  EXPECT_EQ(DoubleBonds(*Atoms(*mol)[1]), 0u);
  EXPECT_EQ(Bonds(*mol)[3]->GetOrder(), 2u);  // c4=c5 is still assigned
}

// Systems are solved one at a time: a system that cannot be assigned does not stop the
// others, in a small molecule and in one of more than 255 atom indices.
TEST(KekulizeTests, UnsolvableSystemLeavesOthersAssigned) {
  for (const unsigned padding : {0u, 300u}) {
    auto mol = Mol("c1ccccc1CCc1cccn1");
    for (unsigned i = 0; i < padding; ++i) mol->NewAtom(6u);
    EXPECT_FALSE(QZKekulize(*mol));
    std::vector<QZAtomBase*> atoms = Atoms(*mol);
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(DoubleBonds(*atoms[i]), 1u) << padding;
  }
}

// Thirty independent benzene rings before an unsolvable five-ring: each system is
// searched on its own, so the failure costs no backtracking through the rings.
TEST(KekulizeTests, ManyRingsBeforeAnUnsolvableRingAnswerAtOnce) {
  std::string smiles;
  for (int i = 0; i < 30; ++i) smiles += "c1ccccc1C";
  smiles += "c1cccn1";
  auto mol = Mol(smiles);
  EXPECT_FALSE(QZKekulize(*mol));
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  for (int ring = 0; ring < 30; ++ring)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(DoubleBonds(*atoms[ring * 7 + i]), 1u);
}

// The same rings joined by aromatic bonds form one system, whose search alone would
// backtrack through every ring; it still answers at once, and a solvable variant still
// gets a Kekulé structure.
TEST(KekulizeTests, OneLargeSystemAnswersAtOnce) {
  std::string body;
  for (int i = 0; i < 40; ++i) body += "c1ccc(cc1)";
  {
    auto mol = Mol(body + "c1cccn1");
    EXPECT_FALSE(QZKekulize(*mol));
    for (const QZAtomBase* a : Atoms(*mol)) EXPECT_LE(DoubleBonds(*a), 1u);
  }
  {
    auto mol = Mol(body + "c1ccc[nH]1");
    EXPECT_TRUE(QZKekulize(*mol));
    ExpectKekule(*mol);
  }
}

// A linear acene of n rings as aromatic bonds: a top and a bottom row of 2n + 1 carbons
// with rungs at every even position. With a pendant aromatic carbon on a corner the
// system has an odd number of atoms and no Kekulé structure.
std::unique_ptr<QZGraphMolecule> Acene(unsigned n, bool pendant) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> top, bottom;
  for (unsigned i = 0; i <= 2 * n; ++i) {
    top.push_back(mol->NewAtom(6u));
    bottom.push_back(mol->NewAtom(6u));
  }
  auto aromatic = [&](QZAtomBase* a, QZAtomBase* b) { mol->NewBond(a, b, 1)->SetIntType(5); };
  for (unsigned i = 0; i < 2 * n; ++i) {
    aromatic(top[i], top[i + 1]);
    aromatic(bottom[i], bottom[i + 1]);
  }
  for (unsigned i = 0; i <= 2 * n; i += 2) aromatic(top[i], bottom[i]);
  if (pendant) aromatic(top[0], mol->NewAtom(6u));
  for (QZAtomBase* a : Atoms(*mol)) a->SetImplicitHCount(a->GetExplicitDegree() == 3 ? 0 : 4 - a->GetExplicitDegree() - 1);
  return mol;
}

TEST(KekulizeTests, LargeFusedSystems) {
  auto acene = Acene(60, false);
  EXPECT_TRUE(QZKekulize(*acene));
  ExpectKekule(*acene);
  auto odd = Acene(60, true);
  EXPECT_FALSE(QZKekulize(*odd));
  for (const QZAtomBase* a : Atoms(*odd)) EXPECT_LE(DoubleBonds(*a), 1u);
}

TEST(KekuleSearchBySystemTests, FixedBondsAndIndependentSystems) {
  // Two four-rings of free bonds (atoms 0-3, 4-7) and a three-ring (8-10) that cannot be
  // assigned; bond 12 is fixed double and its ends are blocked.
  auto mol = Testing::BuildMol({6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                               {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4},
                                {8, 9}, {9, 10}, {10, 8}, {3, 4}, {11, 12, 2}});
  std::vector<QZBondBase*> bonds = Bonds(*mol);
  std::vector<QZBondBase*> free(bonds.size(), nullptr);
  std::vector<std::int32_t> levels(bonds.size(), 1);
  std::vector<std::uint8_t> orders(bonds.size(), 1);
  for (unsigned i = 0; i < 11; ++i) {
    free[i] = bonds[i];
    levels[i] = 0;
  }
  orders[12] = 2;
  std::vector<std::int32_t> states(13, 0);
  states[11] = states[12] = 1;
  EXPECT_FALSE(QZKekuleSearchBySystem(free.data(), states.data(), 13, levels.data(), 13, orders.data()));
  EXPECT_EQ(std::vector<std::uint8_t>(orders.begin(), orders.begin() + 8),
            (std::vector<std::uint8_t>{2, 1, 2, 1, 2, 1, 2, 1}));
  EXPECT_EQ(orders[11], 1);  // fixed single between the systems
  EXPECT_EQ(orders[12], 2);  // fixed double untouched
  EXPECT_EQ(levels[12], 1);
  for (unsigned i = 0; i < 8; ++i) EXPECT_GE(levels[i], 2) << i;

  std::vector<std::int32_t> solvableStates(13, 0);
  std::vector<std::int32_t> solvableLevels(13, 1);
  std::vector<std::uint8_t> solvableOrders(13, 1);
  std::vector<QZBondBase*> onlyRings(13, nullptr);
  for (unsigned i = 0; i < 8; ++i) {
    onlyRings[i] = bonds[i];
    solvableLevels[i] = 0;
  }
  EXPECT_TRUE(QZKekuleSearchBySystem(onlyRings.data(), solvableStates.data(), 13, solvableLevels.data(), 13,
                                     solvableOrders.data()));
}

}  // namespace
}  // namespace QZChem
