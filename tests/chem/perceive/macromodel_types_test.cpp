// MacroModel atom types: the decision table of each element, on molecules read from
// SMILES (implicit hydrogens, Kekulé orders, aromatic flags).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/macromodel_types.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem {
namespace {

// The types of the atoms in order, and the result of the assignment.
std::vector<int> Types(const std::string& smiles, bool* allTyped = nullptr) {
  QZGraphMolecule mol;
  // ASSERT macros need a void function, so a SMILES that cannot be read is recorded as a failure
  // and the function still returns what it has.
  EXPECT_TRUE(QZReadSmiles(mol, smiles)) << smiles;
  const bool result = QZAssignMacroModelTypes(mol);
  if (allTyped != nullptr) *allTyped = result;
  std::vector<int> out;
  for (const QZAtomBase* atom : Testing::Atoms(mol)) {
    // The type stored by the whole-molecule call must equal the one computed for the single atom,
    // including 0 for an atom without a type.
    EXPECT_EQ(atom->GetIntType(), QZGetMacroModelAtomType(*atom)) << smiles;
    out.push_back(atom->GetIntType());
  }
  return out;
}

// For neutral carbon with single bonds only, the type is 3 plus the hydrogen count up to three
// hydrogens: 3, 4, 5 and 6 for the centres of neopentane, isobutane and propane and for a methyl.
// With one double bond the types are 2, 7 and 8 for zero, one and two hydrogens.
TEST(MacroModelTypesTests, CarbonByChargeDegreeAndHydrogens) {
  EXPECT_EQ(Types("C"), std::vector<int>{14});  // four implicit hydrogens: beyond the typed counts
  EXPECT_EQ(Types("CC"), (std::vector<int>{6, 6}));
  EXPECT_EQ(Types("CC(C)(C)C"), (std::vector<int>{6, 3, 6, 6, 6}));
  EXPECT_EQ(Types("CC(C)C"), (std::vector<int>{6, 4, 6, 6}));
  EXPECT_EQ(Types("CCC"), (std::vector<int>{6, 5, 6}));
  EXPECT_EQ(Types("C=C"), (std::vector<int>{8, 8}));
  EXPECT_EQ(Types("CC=O"), (std::vector<int>{6, 7, 15}));
  EXPECT_EQ(Types("CC(C)=O"), (std::vector<int>{6, 2, 6, 15}));
  EXPECT_EQ(Types("C#C"), (std::vector<int>{9, 9}));
  EXPECT_EQ(Types("C=C=C"), (std::vector<int>{8, 1, 8}));
  EXPECT_EQ(Types("[CH3+]"), std::vector<int>{11});
  EXPECT_EQ(Types("[CH3-]"), std::vector<int>{10});
  EXPECT_EQ(Types("[C]"), std::vector<int>{14});  // degree 0
}

// One number can be reached by different routes, so a type alone does not tell the case: 29 is
// both ammonia and an unsaturated nitrogen with one hydrogen, and 40 is both a saturated anion and
// ammonium. Neutral saturated nitrogen runs from 26 to 29 as its hydrogens go from none to three.
TEST(MacroModelTypesTests, NitrogenSaturationAndCharge) {
  struct Case {
    const char* smiles;
    unsigned atom;
    int type;
  };
  const Case cases[] = {
      {"CC#N", 2, 24},           // triple bond
      {"N=[N+]=[N-]", 1, 26},    // two double bonds
      {"CC(=O)N(C)C", 3, 25},    // amide: next to a double bond, unsaturated
      {"CC(=O)NC", 3, 29},
      {"CC(=O)N", 3, 30},
      {"c1ccncc1", 3, 25},       // a double bond of the Kekulé form
      {"c1cc[nH]c1", 3, 29},     // aromatic, no double bond
      {"Nc1ccccc1", 0, 30},      // next to an aromatic atom
      {"C[N+](=O)[O-]", 1, 31},
      {"C=[NH2+]", 1, 37},
      {"CC(=O)[N-]C", 3, 39},
      {"CN(C)C", 1, 26},         // amines: saturated
      {"CNC", 1, 27},
      {"CCN", 2, 28},
      {"N", 0, 29},
      {"C[N+](C)(C)C", 1, 32},
      {"C[NH+](C)C", 1, 33},
      {"C[NH2+]C", 1, 34},
      {"CC[NH3+]", 2, 35},
      {"C[N-]C", 1, 40},
      {"[NH4+]", 0, 40},
  };
  // The index counts atoms in SMILES order from 0. A hydrogen inside brackets is no atom of its
  // own, so in c1cc[nH]c1 the nitrogen is atom 3.
  for (const Case& c : cases) EXPECT_EQ(Types(c.smiles).at(c.atom), c.type) << c.smiles;
}

// Acetate is listed twice to show that its two oxygens keep separate types, 18 for the charged one
// and 15 for the carbonyl. Sulfur is 49 in both the sulfide and the sulfone, so the double bonds
// to oxygen do not change it there.
TEST(MacroModelTypesTests, OxygenSulfurHalogensAndOthers) {
  struct Case {
    const char* smiles;
    unsigned atom;
    int type;
  };
  const Case cases[] = {
      {"CC(=O)[O-]", 3, 18}, {"CC(=O)[O-]", 2, 15}, {"COC", 1, 16}, {"CO", 1, 17},
      {"O", 0, 19},          {"[O]", 0, 23},        {"C[O+]=C", 1, 20}, {"[OH3+]", 0, 21},
      {"[O+]", 0, 23},       {"[O-2]", 0, 23},      {"C[S-]", 1, 51}, {"C[SH+](C)C", 1, 100},
      {"[S-2]", 0, 52},      {"C=S", 1, 101},       {"CSC", 1, 49},   {"CS(=O)(=O)C", 1, 49},
      {"CS", 1, 50},         {"S", 0, 52},          {"CCl", 1, 57},   {"[Cl-]", 0, 102},
      {"CBr", 1, 58},        {"CI", 1, 59},         {"CF", 1, 56},    {"C[Si](C)(C)C", 1, 60},
      {"CP(C)C", 1, 53},     {"CB(C)C", 1, 54},     {"[BH4-]", 0, 55},
  };
  // The atom index is part of the message because the SMILES alone does not identify a case.
  for (const Case& c : cases) EXPECT_EQ(Types(c.smiles).at(c.atom), c.type) << c.smiles << " atom " << c.atom;
}

// A positive neighbour gives 44 whether it is nitrogen, oxygen or carbon, so charge outranks
// element there. Without a neighbour the type is 48, and a hydrogen bound to hydrogen shares 41
// with one on carbon.
TEST(MacroModelTypesTests, HydrogenByItsFirstNeighbour) {
  struct Case {
    const char* smiles;
    int type;
  };
  const Case cases[] = {
      {"[H]C", 41}, {"[H]O", 42}, {"[H]N", 43}, {"[H][N+](C)(C)C", 44}, {"[H][O+](C)C", 44},
      {"[H][C+](C)C", 44}, {"[H][C-](C)C", 45}, {"[H]", 48}, {"[H][H]", 41},
  };
  // Each SMILES begins with the hydrogen under test, hence atom 0.
  for (const Case& c : cases) EXPECT_EQ(Types(c.smiles).at(0), c.type) << c.smiles;
}

TEST(MacroModelTypesTests, AnAtomWithoutTypeMakesTheResultFalse) {
  // Starts as true so that the first check passes only if the call really writes false.
  bool allTyped = true;
  // Sodium alone stays at 0; the four atoms before it still get their types, so a false result
  // does not mean the assignment stopped.
  EXPECT_EQ(Types("CC(=O)[O-].[Na+]", &allTyped), (std::vector<int>{6, 2, 15, 18, 0}));
  EXPECT_FALSE(allTyped);
  // Chlorine has types when neutral or as chloride, but not at this charge.
  EXPECT_EQ(Types("[Cl+2]", &allTyped), std::vector<int>{0});
  EXPECT_FALSE(allTyped);
  EXPECT_EQ(Types("[Fe]", &allTyped), std::vector<int>{0});
  EXPECT_FALSE(allTyped);
  EXPECT_EQ(Types("CCO", &allTyped), (std::vector<int>{6, 5, 17}));
  EXPECT_TRUE(allTyped);
  QZGraphMolecule empty;
  // With no atoms, none lacks a type, so the result is true.
  EXPECT_TRUE(QZAssignMacroModelTypes(empty));
}

}  // namespace
}  // namespace QZChem
