#include "chem/perceive/hybridization.h"

#include <gtest/gtest.h>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/perceived.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/test_mol.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Mol;

TEST(HybridizationTests, FromGraph) {
  struct Case {
    const char* smiles;
    unsigned atom;
    unsigned code;
  };
  const Case cases[] = {
      {"C", 0, 3},                       // methane
      {"C=C", 0, 2},                     // ethylene
      {"C#C", 0, 1},                     // acetylene
      {"C[CH2-]", 1, 3},                 // carbanion: valence 3, degree 3
      {"C=[CH-]", 1, 2},
      {"C[CH2+]", 1, 2},                 // carbocation
      {"CC(=O)N", 3, 2},                 // acetamide nitrogen
      {"NC1=CC=CC=C1", 0, 3},            // aniline nitrogen: one unsaturated neighbour
      {"C1=CC=CC=C1NC1=CC=CC=C1", 6, 2}, // diphenylamine nitrogen
      {"CN(C)C", 1, 3},                  // trimethylamine
      {"C=NC", 1, 2},                    // imine nitrogen
      {"CC#N", 2, 1},                    // nitrile nitrogen
      {"C[N+](=O)[O-]", 1, 2},           // nitro nitrogen
      {"CC=O", 2, 2},                    // carbonyl oxygen
      {"COC", 1, 3},                     // ether oxygen
      {"CO", 1, 3},                      // hydroxyl oxygen
      {"C[O+]=C", 1, 2},
      {"CSC", 1, 3},                     // thioether
      {"CS(=O)(=O)C", 1, 3},             // sulfone: degree 4
      {"CC(=S)C", 2, 2},                 // thioketone sulfur
      {"[Cl-]", 0, 0},                   // chloride: valence 0
      {"FCl(F)F", 1, 4},                 // ClF3
      {"FCl(F)(F)(F)F", 1, 4},           // ClF5
      {"FI(F)(F)(F)(F)(F)F", 1, 5},      // IF7
      {"C[Na](C)(C)C", 1, 3},            // four bonds: the degree rule
      {"C[Mg](C)(C)C", 1, 3},
      {"C[Fe]C", 1, 0},                  // transition metal
      {"[H][H]", 0, 0},                  // valence 1
      {"B(C)(C)C", 0, 2},
      {"[BH4-]", 0, 3},
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    EXPECT_EQ(QZAtomHybridizationFromGraph(*Atoms(*mol)[c.atom]), c.code) << c.smiles;
  }
}

TEST(HybridizationTests, ConjugatedNitrogen) {
  struct Case {
    const char* smiles;
    unsigned atom;
    bool conjugated;
  };
  const Case cases[] = {
      {"CC(=O)N", 3, true},     // amide
      {"NC(=S)C", 0, true},     // thioamide
      {"NC=CC=C", 0, false},    // enamine with one unsaturated neighbour
      {"C=CNC=C", 2, true},     // two unsaturated neighbours
      {"C[CH+]N", 2, true},     // next to a carbocation
      {"CN(C)C", 1, false},
      {"ClN(C)C=C", 1, false},  // chlorine is skipped
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    EXPECT_EQ(QZNitrogenIsConjugated(*Atoms(*mol)[c.atom]), c.conjugated) << c.smiles;
  }
  // Next to an aromatic carbon with a positive aromatic nitrogen.
  auto pyridinium = Mol("NC1=CC=CC=[N+]1C");
  QZAssignAromaticFlags(*pyridinium);
  EXPECT_TRUE(QZNitrogenIsConjugated(*Atoms(*pyridinium)[0]));
  auto aniline = Mol("NC1=CC=CC=C1");
  QZAssignAromaticFlags(*aniline);
  EXPECT_FALSE(QZNitrogenIsConjugated(*Atoms(*aniline)[0]));
}

TEST(HybridizationTests, AssignPerceivesAromaticityOnce) {
  auto mol = Mol("NC1=CC=CC=C1");
  EXPECT_TRUE(QZAssignHybridization(*mol));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Hybridization));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_EQ(Atoms(*mol)[0]->GetHyb(), 3u);
  EXPECT_EQ(Atoms(*mol)[1]->GetHyb(), 2u);
  // While the flag is set nothing is recomputed.
  Atoms(*mol)[0]->SetHyb(0);
  EXPECT_TRUE(QZAssignHybridization(*mol));
  EXPECT_EQ(Atoms(*mol)[0]->GetHyb(), 0u);

  // A model already in force stays in force.
  auto other = Mol("C1=CNC=C1");
  QZAssignAromaticFlags(*other, 3);
  EXPECT_TRUE(QZAssignHybridization(*other));
  EXPECT_EQ(other->GetData<unsigned>(QZSystem::QZTagAromaticModel), 3u);
  EXPECT_FALSE(Atoms(*other)[0]->IsAromatic());
  EXPECT_EQ(Atoms(*other)[2]->GetHyb(), 2u);  // not aromatic here, but between two C=C
}

TEST(HybridizationTests, NoAromaticityModelStaysInForce) {
  // Asked before hybridisation, and after it (which makes it perceive again).
  for (const bool hybridizedFirst : {false, true}) {
    auto mol = Mol("C1=CC=CC=C1");
    if (hybridizedFirst) QZAssignHybridization(*mol);
    QZAssignAromaticFlags(*mol, 0);
    EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
    EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Hybridization));
    EXPECT_TRUE(QZAssignHybridization(*mol));
    EXPECT_EQ(mol->GetData<unsigned>(QZSystem::QZTagAromaticModel), 0u);
    for (const QZAtomBase* atom : Atoms(*mol)) {
      EXPECT_FALSE(atom->IsAromatic());
      EXPECT_EQ(atom->GetHyb(), 2u);
    }
  }
}

}  // namespace
}  // namespace QZChem
