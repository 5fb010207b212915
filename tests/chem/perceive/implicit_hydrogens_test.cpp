#include "chem/perceive/implicit_hydrogens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/test_mol.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Mol;

TEST(DefaultImplicitHCountTests, Model) {
  struct Case {
    const char* smiles;
    unsigned atom;
    unsigned count;
  };
  const Case cases[] = {
      {"N", 0, 4},               // isolated nitrogen: ammonium
      {"CN", 1, 3},              // methylamine: protonated
      {"NC1=CC=CC=C1", 0, 2},    // aniline: the neighbour has a double bond
      {"CC(=O)N", 3, 2},         // acetamide
      {"CC(=O)O", 3, 0},         // carboxylic acid: deprotonated
      {"CS(=O)(=O)O", 4, 0},     // sulfonic acid
      {"CO", 1, 1},              // methanol
      {"CC=O", 2, 0},
      {"NC(N)=N", 3, 2},         // guanidine's terminal =N
      {"CC=N", 2, 1},            // imine of an aldehyde: the carbon has two neighbours
      {"C[N+]#[C-]", 2, 0},      // isocyanide carbon
      {"CC#N", 2, 0},
      {"C[N+]#N", 0, 3},         // methyl diazonium: the triple bond is not the carbon's
      {"CN=[N+]=[N-]", 3, 0},    // terminal azide nitrogen
      {"CP(C)C", 1, 0},          // phosphine
      {"CP(=O)(C)C", 1, 0},
      {"CS", 1, 1},
      {"C[Se]C", 1, 0},
      {"CCl", 1, 0},             // halogens: no rule
      {"C", 0, 4},
      {"C=C", 0, 2},
      {"CC(C)(C)(C)C", 1, 0},    // never negative
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    EXPECT_EQ(QZAtomDefaultImplicitHCount(*Atoms(*mol)[c.atom]), c.count) << c.smiles;
  }
  // An explicit hydrogen neighbour means the atom's hydrogens are all explicit.
  auto water = Mol("[H]O");
  EXPECT_EQ(QZAtomDefaultImplicitHCount(*Atoms(*water)[1]), 0u);
}

TEST(DefaultImplicitHCountTests, AssignReportsChanges) {
  auto mol = Mol("[H]C([H])([H])[N]");
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  EXPECT_TRUE(QZAssignImplicitHydrogenCounts(*mol));
  EXPECT_EQ(atoms[1]->GetImplicitHCount(), 0u);  // carbon with explicit hydrogens
  EXPECT_EQ(atoms[4]->GetImplicitHCount(), 3u);  // CH3-NH3
  EXPECT_FALSE(QZAssignImplicitHydrogenCounts(*mol));
  atoms[1]->SetImplicitHCount(2);
  EXPECT_TRUE(QZAssignImplicitHydrogenCounts(*mol));
  EXPECT_EQ(atoms[1]->GetImplicitHCount(), 0u);
}

// An atom whose charge a file gave gets the hydrogens that charge leaves; the others, and
// elements without a rule, follow the model.
TEST(DefaultImplicitHCountTests, AtomsOfGivenChargeKeepIt) {
  struct Case {
    const char* smiles;
    unsigned atom;
    unsigned count;
  };
  const Case cases[] = {
      {"CC(=O)O", 3, 1},      // a neutral acid oxygen keeps its hydrogen
      {"CC(=O)[O-]", 3, 0},   // the anion has none
      {"CN", 1, 2},           // a neutral amine is not protonated
      {"C[NH3+]", 1, 3},      // the cation is
      {"CP(=O)(C)C", 1, 0},   // pentavalent at its own valence
      {"C[Fe]", 1, 0},        // no rule for metals
      {"[H]OC", 1, 0},        // an explicit hydrogen stays the only one
  };
  for (const Case& c : cases) {
    auto mol = Mol(c.smiles);
    std::vector<std::uint8_t> kept(mol->GetMaxAtomIdx(), 0);
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    kept[atoms[c.atom]->GetIdx()] = 1;
    QZAssignImplicitHydrogenCounts(*mol, kept);
    EXPECT_EQ(atoms[c.atom]->GetImplicitHCount(), c.count) << c.smiles;
  }
}

TEST(DefaultImplicitHCountTests, HydrogenPresence) {
  auto explicitH = Mol("[H]O[H]");
  EXPECT_TRUE(QZHasExplicitHydrogens(*explicitH));
  EXPECT_FALSE(QZHasImplicitHydrogens(*explicitH));
  auto implicitH = Mol("O");
  EXPECT_FALSE(QZHasExplicitHydrogens(*implicitH));
  EXPECT_TRUE(QZHasImplicitHydrogens(*implicitH));
  QZGraphMolecule empty;
  EXPECT_FALSE(QZHasExplicitHydrogens(empty));
  EXPECT_FALSE(QZHasImplicitHydrogens(empty));
}

}  // namespace
}  // namespace QZChem
