#include "chem/perceive/aromaticity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/perceived.h"
#include "chem/perceive/aromatic_classes.h"
#include "chem/perceive/carbon_grid.h"
#include "chem/perceive/kekule.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/test_mol.h"
#include "common/honeycomb.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Mol;

// The aromatic flags of atoms and bonds as strings of '1' and '0' in molecule order.
std::string AtomFlags(const QZMolBase& mol) {
  std::string out;
  for (const QZAtomBase* a : Atoms(mol)) out += a->IsAromatic() ? '1' : '0';
  return out;
}

std::string BondFlags(const QZMolBase& mol) {
  std::string out;
  for (const QZBondBase* b : Bonds(mol)) out += b->IsAromatic() ? '1' : '0';
  return out;
}

unsigned StoredModel(const QZMolBase& mol) { return mol.GetData<unsigned>(QZSystem::QZTagAromaticModel); }

// Under which of the models 1 to 5 the given atom comes out aromatic, as "12345" with
// '-' for the others; each model runs on a fresh molecule.
std::string Models(const char* smiles, unsigned atom = 0) {
  std::string out;
  for (unsigned model = 1; model <= 5; ++model) {
    auto mol = Mol(smiles);
    QZAssignAromaticFlags(*mol, model);
    out += Atoms(*mol)[atom]->IsAromatic() ? static_cast<char>('0' + model) : '-';
  }
  return out;
}

TEST(AromaticClassTests, ClassesByElementChargeAndBonds) {
  struct Case {
    const char* smiles;
    unsigned atom;
    unsigned cls;
  };
  const Case cases[] = {
      {"C1=CC=CC=C1", 0, 1},        {"C=C1C=CC=C1", 1, 2},       {"O=C1C=CC=CC=C1", 1, 3},
      {"[CH-]1C=CC=C1", 0, 5},      {"[C-]1=CC=C1", 0, 4},       {"[CH+]1C=C1", 0, 7},
      {"N1=CC=CC=C1", 0, 8},        {"N1C=CC=C1", 0, 9},         {"O=N1=CC=CC=C1", 1, 10},
      {"O=[N+]1C=CC=C1", 1, 11},    {"[N-]1C=CC=C1", 0, 12},     {"[O-][N+]1=CC=CC=C1", 1, 13},
      {"O1C=CC=C1", 0, 14},         {"[O+]1=CC=CC=C1", 0, 15},   {"S1C=CC=C1", 0, 16},
      {"[S+]1=CC=CC=C1", 0, 17},    {"O=S1C=CC=C1", 1, 18},      {"P1=CC=CC=C1", 0, 19},
      {"CP1C=CC=C1", 1, 20},        {"[Se]1C=CC=C1", 0, 26},     {"[Te]1C=CC=C1", 0, 28},
      {"C[As]1C=CC=C1", 1, 30},     {"C1CCCCC1", 0, 0},          {"CC=C", 1, 0},
      {"C1CC[N+](C)(C)CC1", 3, 0},  {"O=P1=CC=CC=C1", 1, 21},
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    QZAssignRingFlags(*mol);
    EXPECT_EQ(QZAromaticAtomClass(*Atoms(*mol)[c.atom]), c.cls) << c.smiles;
  }
  EXPECT_EQ(QZAromaticElectrons(0, 1), kAromaticExcluded);
  EXPECT_EQ(QZAromaticElectrons(6, 1), kAromaticExcluded);
  EXPECT_EQ(QZAromaticElectrons(2, 31), kAromaticExcluded);
  EXPECT_EQ(QZAromaticElectrons(2, 28), 2u);
  EXPECT_EQ(QZAromaticElectrons(1, 28), kAromaticExcluded);
}

TEST(AromaticityTests, ModelsDifferOnHeteroRings) {
  EXPECT_EQ(Models("C1=CC=CC=C1"), "12345");
  EXPECT_EQ(Models("N1=CC=CC=C1"), "12345");       // pyridine
  EXPECT_EQ(Models("N1C=CC=C1"), "12-4-");         // pyrrole
  EXPECT_EQ(Models("O1C=CC=C1"), "12-4-");         // furan
  EXPECT_EQ(Models("S1C=CC=C1"), "12-4-");         // thiophene
  EXPECT_EQ(Models("O=N1=CC=CC=C1", 1), "12--5");  // pyridine N-oxide, pentavalent nitrogen
  EXPECT_EQ(Models("[O-][N+]1=CC=CC=C1", 1), "12345");
  EXPECT_EQ(Models("[CH-]1C=CC=C1"), "12---");     // cyclopentadienide
  EXPECT_EQ(Models("O=C1C=CC=CC=C1", 1), "12---"); // tropone
  EXPECT_EQ(Models("C1=CC=CC=CC=C1"), "-----");    // cyclooctatetraene: 8 electrons
  EXPECT_EQ(Models("[Te]1C=CC=C1"), "-2---");
  // An exocyclic N+=O gives one electron under model 1 and none under model 2: with a
  // ring carbanion (two electrons) the ring sums to 7 or 6.
  EXPECT_EQ(Models("CCC1=C[N+](=O)[C-](C)C=C1", 2), "-2---");
  // A ring oxygen bound to a metal has three connections and is never aromatic.
  EXPECT_EQ(Models("C1=CC=C[O+]1[Cu]", 0), "-----");
}

TEST(AromaticityTests, FusedRings) {
  auto naphthalene = Mol("C1=CC=C2C=CC=CC2=C1");
  QZAssignAromaticFlags(*naphthalene);
  EXPECT_EQ(AtomFlags(*naphthalene), "1111111111");
  EXPECT_EQ(BondFlags(*naphthalene), "11111111111");

  // Azulene: the five-ring sums to 5 and the seven-ring to 7; the ten-atom periphery
  // sums to 10. Bond 9 (atoms 4-8) is the shared bond.
  auto azulene = Mol("C1=CC2=CC=CC=CC2=C1");
  QZAssignAromaticFlags(*azulene);
  EXPECT_EQ(AtomFlags(*azulene), "1111111111");
  std::vector<QZBondBase*> bonds = Bonds(*azulene);
  for (QZBondBase* b : bonds) {
    const bool shared = (b->GetBeginIdx() == 2 && b->GetEndIdx() == 8) || (b->GetBeginIdx() == 8 && b->GetEndIdx() == 2);
    EXPECT_EQ(b->IsAromatic(), !shared) << b->GetBeginIdx() << "-" << b->GetEndIdx();
  }
  // Limited to rings of 6 atoms, azulene has none.
  auto limited = Mol("C1=CC2=CC=CC=CC2=C1");
  QZAssignAromaticFlags(*limited, 2, true, 6);
  EXPECT_EQ(AtomFlags(*limited), "0000000000");

  // Biphenyl: the bond between the rings is not aromatic.
  auto biphenyl = Mol("C1=CC=C(C=C1)C1=CC=CC=C1");
  QZAssignAromaticFlags(*biphenyl);
  EXPECT_EQ(AtomFlags(*biphenyl), "111111111111");
  EXPECT_FALSE(Bonds(*biphenyl)[6]->IsAromatic());
}

TEST(AromaticityTests, LargeRings) {
  // [18]annulene (18 electrons) is aromatic, [16]annulene is not.
  std::string ring18 = "C1=C";
  for (int i = 0; i < 8; ++i) ring18 += "C=C";
  ring18 += "1";
  auto a18 = Mol(ring18);
  QZAssignAromaticFlags(*a18);
  EXPECT_EQ(AtomFlags(*a18), std::string(18, '1'));
  std::string ring16 = "C1=C";
  for (int i = 0; i < 7; ++i) ring16 += "C=C";
  ring16 += "1";
  auto a16 = Mol(ring16);
  QZAssignAromaticFlags(*a16);
  EXPECT_EQ(AtomFlags(*a16), std::string(16, '0'));

  // [62]annulene alone is found; beside fifteen more rings (cyclomatic number 16) the
  // ring size is limited to 50 and it is not.
  std::string ring62 = "C1=C";
  for (int i = 0; i < 30; ++i) ring62 += "C=C";
  ring62 += "1";
  auto alone = Mol(ring62);
  QZAssignAromaticFlags(*alone);
  EXPECT_EQ(AtomFlags(*alone), std::string(62, '1'));
  std::string crowded = ring62;
  for (int i = 0; i < 15; ++i) crowded += ".C1CC1";
  auto many = Mol(crowded);
  QZAssignAromaticFlags(*many);
  EXPECT_EQ(AtomFlags(*many), std::string(62 + 45, '0'));
}

// A honeycomb sheet of trivalent nitrogens. Every ring has an even number of atoms
// contributing two electrons each, so no ring sums to 2 mod 4 and the large-ring search
// must rule out every path.
TEST(AromaticityTests, LargeSystemsWithoutAromaticRingsAnswerAtOnce) {
  auto sheet = Testing::Honeycomb(30, 31, 7);
  QZAssignAromaticFlags(*sheet);
  EXPECT_EQ(AtomFlags(*sheet), std::string(31 * 30, '0'));
  // Without a ring size limit a single large ring is searched to its full size.
  std::string ring = "C1=C";
  for (int i = 0; i < 500; ++i) ring += "C=C";
  auto annulene = Mol(ring + "1");
  QZAssignAromaticFlags(*annulene);
  EXPECT_EQ(AtomFlags(*annulene), std::string(1002, '1'));
}

TEST(AromaticityTests, StateAndEarlyReturn) {
  auto mol = Mol("C1=CC2=CC=CC=CC2=C1");
  QZAssignAromaticFlags(*mol);
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Rings));
  EXPECT_EQ(StoredModel(*mol), 2u);
  // Same model again: nothing is recomputed, even with another ring size.
  for (QZAtomBase* a : Atoms(*mol)) a->SetAromatic(false);
  QZAssignAromaticFlags(*mol, 2, true, 6);
  EXPECT_EQ(AtomFlags(*mol), "0000000000");
  // Another model recomputes and clears the chirality and hybridisation flags.
  mol->SetPerceived(PerceivedFlag::Chirality | PerceivedFlag::Hybridization, true);
  QZAssignAromaticFlags(*mol, 1);
  EXPECT_EQ(AtomFlags(*mol), "1111111111");
  EXPECT_EQ(StoredModel(*mol), 1u);
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Chirality));
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Hybridization));

  // Clearing keeps the perceived flag and stores model 0; model 0 then does nothing,
  // another model recomputes.
  QZClearAromaticFlags(*mol);
  EXPECT_EQ(AtomFlags(*mol), "0000000000");
  EXPECT_EQ(StoredModel(*mol), 0u);
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  QZAssignAromaticFlags(*mol, 2);
  EXPECT_EQ(AtomFlags(*mol), "1111111111");
  // Model 0 clears the flags; aromaticity stays perceived.
  QZAssignAromaticFlags(*mol, 0);
  EXPECT_EQ(AtomFlags(*mol), "0000000000");
  EXPECT_EQ(BondFlags(*mol), std::string(11, '0'));
  EXPECT_EQ(StoredModel(*mol), 0u);
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
}

TEST(AromaticityTests, WithoutEligibleRings) {
  auto cyclohexane = Mol("C1CCCCC1");
  for (QZAtomBase* a : Atoms(*cyclohexane)) a->SetAromatic(true);
  QZAssignAromaticFlags(*cyclohexane, 2, false);
  EXPECT_EQ(AtomFlags(*cyclohexane), "111111");  // not overwritten
  auto again = Mol("C1CCCCC1");
  for (QZAtomBase* a : Atoms(*again)) a->SetAromatic(true);
  QZAssignAromaticFlags(*again);
  EXPECT_EQ(AtomFlags(*again), "000000");
  EXPECT_TRUE(again->IsPerceived(PerceivedFlag::Aromaticity));

  // No ring atom at all: flags are cleared even without overwrite.
  auto chain = Mol("CC=CC");
  for (QZAtomBase* a : Atoms(*chain)) a->SetAromatic(true);
  QZAssignAromaticFlags(*chain, 2, false);
  EXPECT_EQ(AtomFlags(*chain), "0000");

  QZGraphMolecule empty;
  QZAssignAromaticFlags(empty);
  EXPECT_TRUE(empty.IsPerceived(PerceivedFlag::Aromaticity));
}

TEST(AromaticityTests, OverwriteFalseKeepsOldFlags) {
  // Benzene beside a cyclohexane whose first atom was flagged before.
  auto mol = Mol("C1=CC=CC=C1C1CCCCC1");
  Atoms(*mol)[7]->SetAromatic(true);
  QZAssignAromaticFlags(*mol, 2, false);
  EXPECT_EQ(AtomFlags(*mol), "111111" "0" "10000");
}

TEST(AromaticityTests, IterationExcludesQuinoidRings) {
  // A benzene ring fused to a seven-membered ring whose two fusion carbons carry their
  // double bonds in the seven-membered ring.
  const char* quinoid = "C12C=CC=CC1=CC=CCC=2";
  auto iterated = Mol(quinoid);
  QZAssignAromaticFlags(*iterated, 4, true, 6, true);
  EXPECT_EQ(AtomFlags(*iterated), std::string(11, '0'));
  auto once = Mol(quinoid);
  QZAssignAromaticFlags(*once, 4, true, 6, false);
  EXPECT_EQ(AtomFlags(*once), "111111" "00000");
  // An ordinary benzene ring survives the iteration.
  auto toluene = Mol("CC1=CC=CC=C1");
  QZAssignAromaticFlags(*toluene, 4, true, 6, true);
  EXPECT_EQ(AtomFlags(*toluene), "0111111");
}

TEST(AromaticityTests, InvalidModelIsAnError) {
  auto mol = Mol("C1=CC=CC=C1");
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  testing::internal::CaptureStderr();
  QZAssignAromaticFlags(*mol, 6);
  const std::string out = testing::internal::GetCapturedStderr();
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(true);
  EXPECT_EQ(out, "Warning: QZAssignAromaticFlags() called with an invalid aromaticity model value: 6\n");
  EXPECT_EQ(AtomFlags(*mol), "000000");
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_FALSE(mol->HasData(QZSystem::QZTagAromaticModel));
}

TEST(AromaticityDeathTest, InvalidModelIsFatalByDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto mol = Mol("C1=CC=CC=C1");
  EXPECT_EXIT(QZAssignAromaticFlags(*mol, 9), testing::ExitedWithCode(1),
              "Fatal: QZAssignAromaticFlags\\(\\) called with an invalid aromaticity model value: 9\n");
}

// Aromatic input kekulized first, then perceived: the usual path of a reader.
TEST(AromaticityTests, AfterKekulization) {
  struct Case {
    const char* smiles;
    const char* flags;
  };
  const Case cases[] = {
      {"c1ccncc1", "111111"},
      {"Cc1ccccc1", "0111111"},
      {"c1ccc2[nH]ccc2c1", "111111111"},  // indole
      {"O=c1cccc[nH]1", "0111111"},       // 2-pyridone: C=O carbon is class 3
      {"c1ccc2c(c1)ccc1ccccc12", "11111111111111"},  // phenanthrene
      {"C1CCc2ccccc2C1", "0001111110"},  // tetralin
      {"n1c[nH]cc1", "11111"},  // imidazole
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    ASSERT_TRUE(QZKekulize(*mol)) << c.smiles;
    QZAssignAromaticFlags(*mol);
    EXPECT_EQ(AtomFlags(*mol), c.flags) << c.smiles;
  }
}

// A square lattice of n x n carbons, with hydrogens on corner and edge atoms when asked.
std::unique_ptr<QZGraphMolecule> Lattice(unsigned n) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < n * n; ++i) atoms.push_back(mol->NewAtom(6u));
  for (unsigned r = 0; r < n; ++r)
    for (unsigned c = 0; c < n; ++c) {
      if (c + 1 < n) mol->NewBond(atoms[r * n + c], atoms[r * n + c + 1], 1);
      if (r + 1 < n) mol->NewBond(atoms[r * n + c], atoms[(r + 1) * n + c], 1);
    }
  return mol;
}

TEST(CarbonGridTests, SquareLattices) {
  auto big = Lattice(11);
  EXPECT_TRUE(QZIsCarbonGridMolecule(*big));
  auto small = Lattice(10);
  EXPECT_FALSE(QZIsCarbonGridMolecule(*small));
  auto hetero = Lattice(11);
  Atoms(*hetero)[60]->SetAtomicNum(7);
  EXPECT_FALSE(QZIsCarbonGridMolecule(*hetero));
  // A chain of 130 carbons has two atoms of degree 1.
  auto chain = Mol(std::string(130, 'C'));
  EXPECT_FALSE(QZIsCarbonGridMolecule(*chain));

  auto ringQuery = Mol("C1CCCCC1");
  QZAssignRingFlags(*ringQuery);
  auto chainQuery = Mol("CCC");
  QZAssignRingFlags(*chainQuery);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QZSkipRingSubSearchForGrid(*big, *chainQuery));
  EXPECT_FALSE(QZSkipRingSubSearchForGrid(*small, *ringQuery));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(QZSkipRingSubSearchForGrid(*big, *ringQuery));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Skipping subsearch for ring in 2D grid shaped molecule\n");
}

}  // namespace
}  // namespace QZChem
