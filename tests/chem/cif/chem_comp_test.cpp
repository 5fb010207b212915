/*
 * Checks how the bond list of a chemical component is read, applied to atoms already in a
 * molecule, and turned into a molecule of its own. Small builders make the inputs: a residue's
 * atoms go into a molecule first, then the component bonds are applied to them, and the tests look
 * at the bonds, the marks left on atoms and bonds, and the captured messages. Molecules are local
 * to each test, so no bond or mark carries over.
 */
#include "chem/cif/internal/chem_comp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chem/cif/mmcif_names.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

TEST(ChemCompTest, BondTypeTexts) {
  using T = QZChemCompBondType;
  // "?", ".", "" and "covale" are known texts that give Unspecified, while "QUAD" is unknown and
  // gives Unspecified as well, so only the returned bool tells the two apart. Cut-off words such
  // as "si" and "sin" do not count as "sing".
  const struct {
    const char* text;
    bool known;
    T type;
  } cases[] = {
      {"SING", true, T::Single},   {"sing", true, T::Single},       {"single", true, T::Single},
      {"DOUB", true, T::Double},   {"TRIP", true, T::Triple},       {"AROM", true, T::Aromatic},
      {"DELO", true, T::Delocalized}, {"1.5", true, T::Delocalized}, {"metalc", true, T::Metal},
      {"META", true, T::Metal},    {"covale", true, T::Unspecified}, {"?", true, T::Unspecified},
      {".", true, T::Unspecified}, {"", true, T::Unspecified},      {"QUAD", false, T::Unspecified},
      {"pi", false, T::Unspecified}, {"si", false, T::Unspecified}, {"sin", false, T::Unspecified},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from Triple shows that the parser writes the result for unknown text too; a type
    // left untouched would fail the "QUAD" row.
    T type = T::Triple;
    EXPECT_EQ(QZParseChemCompBondType(c.text, type), c.known);
    EXPECT_EQ(type, c.type);
  }
  EXPECT_STREQ(QZChemCompBondTypeText(T::Metal), "metal");
  EXPECT_STREQ(QZChemCompBondTypeText(T::Unspecified), ".");
}

// One residue's atoms with padded names.
struct Residue {
  // members keeps the order of the given list, so the tests can pick an atom by its place there:
  // with N, CA, C, O, H, members[3] is the oxygen.
  Residue(QZMolBase& mol, const std::string& name, const std::vector<std::pair<unsigned, std::string>>& atoms,
          char altLoc = ' ') {
    QZResidue residue;
    residue.SetName(name);
    residue.SetAltLoc(altLoc);
    record = residue;
    for (const auto& [atomicNum, atomName] : atoms) {
      QZAtomBase* atom = mol.NewAtom(atomicNum);
      QZSetPaddedAtomName(*atom, atomName);
      QZAtomSetResidue(*atom, residue);
      members.push_back(atom);
    }
  }
  QZResidue record;
  std::vector<QZAtomBase*> members;
};

QZChemComp Comp(const std::string& name, std::vector<QZChemCompBond> bonds) {
  QZChemComp comp;
  comp.name = name;
  comp.bonds = std::move(bonds);
  return comp;
}

bool Flag(const QZSystem::QZBase& object, const char* name) {
  return object.GetData<bool>(name);
}

TEST(ChemCompTest, ApplyMakesMarkedBondsAndSetsOrdersOfExistingOnes) {
  QZGraphMol mol;
  Residue gly(*mol, "GLY", {{7, "N"}, {6, "CA"}, {6, "C"}, {8, "O"}, {1, "H"}});
  QZBondBase* existing = mol->NewBond(gly.members[0], gly.members[1], 1);
  const std::vector<QZChemComp> comps = {Comp("GLY", {{"N", "CA", QZChemCompBondType::Single, false},
                                                      {"C", "O", QZChemCompBondType::Double, true},
                                                      {"CA", "C", QZChemCompBondType::Aromatic, false},
                                                      {"C", "OXT", QZChemCompBondType::Single, false}})};
  // Order 2 differs from the component's Single, so the later check for order 1 proves that the
  // order was overwritten and not merely left alone.
  existing->SetOrder(2);
  QZErrorCapture capture;
  QZApplyChemCompBonds(*mol, gly.members, comps, gly.record);
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].text, "Incorrect bond type from input file.");

  // Two bonds come from four entries: N-CA was there already and C-O is new. The Aromatic CA-C
  // entry and the one naming OXT, which no atom carries, add none.
  EXPECT_EQ(mol->NumBonds(), 2u);
  EXPECT_EQ(existing->GetOrder(), 1u);
  EXPECT_FALSE(Flag(*existing, "__MMCIF_SPEC_BOND_FLAG__"));
  const QZBondBase* carbonyl = mol->GetBond(gly.members[2], gly.members[3]);
  ASSERT_NE(carbonyl, nullptr);
  EXPECT_EQ(carbonyl->GetOrder(), 2u);
  EXPECT_TRUE(carbonyl->IsAromatic());
  EXPECT_TRUE(Flag(*carbonyl, "__MMCIF_SPEC_BOND_FLAG__"));
  EXPECT_EQ(mol->GetBond(gly.members[1], gly.members[2]), nullptr);
  // N, CA, C and O are named in the component's bonds and get marked; H is in none of them and
  // stays unmarked.
  for (int i : {0, 1, 2, 3}) EXPECT_TRUE(Flag(*gly.members[i], "__ChemComp_FLAG__")) << i;
  EXPECT_FALSE(Flag(*gly.members[4], "__ChemComp_FLAG__"));
}

TEST(ChemCompTest, ApplyMatchesTheStoredNameExactlyAndEveryComponentOfIt) {
  QZGraphMol mol;
  // The leading blank is the point: " DA" does not match the component "DA", so no bond is made
  // although both atom names fit.
  Residue da(*mol, " DA", {{8, "O5'"}, {6, "C5'"}});
  Residue cys(*mol, "CYS", {{7, "N"}, {6, "CA"}, {16, "SG"}, {6, "CB"}});
  // CYS comes twice with one bond each; a search that stopped at the first match would make one
  // bond instead of two.
  const std::vector<QZChemComp> comps = {Comp("DA", {{"O5'", "C5'", QZChemCompBondType::Single, false}}),
                                         Comp("CYS", {{"N", "CA", QZChemCompBondType::Single, false}}),
                                         Comp("CYS", {{"CB", "SG", QZChemCompBondType::Single, false}})};
  QZApplyChemCompBonds(*mol, da.members, comps, da.record);
  EXPECT_EQ(mol->NumBonds(), 0u);
  QZApplyChemCompBonds(*mol, cys.members, comps, cys.record);
  EXPECT_EQ(mol->NumBonds(), 2u);
  EXPECT_NE(mol->GetBond(cys.members[2], cys.members[3]), nullptr);
  QZApplyChemCompBonds(*mol, {}, comps, cys.record);
  EXPECT_EQ(mol->NumBonds(), 2u);
}

TEST(ChemCompTest, ApplyJoinsCompatibleAlternateLocationsOnly) {
  QZGraphMol mol;
  Residue blank(*mol, "SER", {{6, "CA"}});
  Residue a(*mol, "SER", {{6, "CB"}}, 'A');
  Residue b(*mol, "SER", {{6, "CB"}}, 'B');
  const std::vector<QZAtomBase*> all = {blank.members[0], a.members[0], b.members[0]};
  const std::vector<QZChemComp> comps = {Comp("SER", {{"CA", "CB", QZChemCompBondType::Single, false}})};
  QZApplyChemCompBonds(*mol, all, comps, blank.record);
  EXPECT_EQ(mol->NumBonds(), 2u);
  EXPECT_EQ(mol->GetBond(a.members[0], b.members[0]), nullptr);
}

QZChemComp Ligand() {
  QZChemComp comp;
  comp.name = "LIG";
  // The third value is the atomic number, the fourth the charge, and the last three are the
  // coordinates. N1 has NaN for z, which has to arrive in the molecule as 0.
  comp.atoms = {{"C1", "", 6, 0.0, "", 1.0, 2.0, 3.0},
                {"N1", "", 7, 1.0, "", 0.0, 0.0, std::nan("")},
                {"O1", "", 8, -1.0, "", 0.0, 0.0, 0.0},
                {"O2", "", 8, -0.5, "", 0.0, 0.0, 0.0}};
  comp.bonds = {{"C1", "N1", QZChemCompBondType::Single, false},
                {"C1", "O1", QZChemCompBondType::Double, true},
                {"C1", "O2", QZChemCompBondType::Metal, false}};
  comp.hasCoordinates = true;
  return comp;
}

TEST(ChemCompTest, MoleculeFromComponent) {
  QZGraphMol mol;
  // This atom must be gone afterwards: four atoms, not five, show that the molecule is emptied
  // before it is filled.
  mol->NewAtom(6);
  ASSERT_TRUE(QZChemCompToMolecule(*mol, Ligand()));
  EXPECT_STREQ(mol->GetTitle(), "LIG");
  ASSERT_EQ(mol->NumAtoms(), 4u);
  ASSERT_EQ(mol->NumBonds(), 3u);
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  EXPECT_STREQ(atoms[0]->GetName(), " C1 ");
  EXPECT_EQ(QZAtomGetResidue(*atoms[0]).GetName(), "LIG");
  double xyz[3];
  mol->GetCoords(atoms[0], xyz);
  EXPECT_DOUBLE_EQ(xyz[2], 3.0);
  mol->GetCoords(atoms[1], xyz);
  EXPECT_DOUBLE_EQ(xyz[2], 0.0);
  // A whole charge becomes both the formal and the partial charge, while -0.5 goes to the partial
  // charge alone and leaves the formal one at 0.
  const struct {
    int formal;
    double partial;
  } charges[] = {{0, 0.0}, {1, 1.0}, {-1, -1.0}, {0, -0.5}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(atoms[i]->GetFormalCharge(), charges[i].formal) << i;
    EXPECT_DOUBLE_EQ(atoms[i]->GetPartialCharge(), charges[i].partial) << i;
  }
  EXPECT_EQ(mol->GetBond(atoms[0], atoms[1])->GetOrder(), 1u);
  EXPECT_TRUE(mol->GetBond(atoms[0], atoms[2])->IsAromatic());
  EXPECT_EQ(mol->GetBond(atoms[0], atoms[3])->GetOrder(), 0u);
}

TEST(ChemCompTest, MoleculeFromComponentFailures) {
  {  // an unknown atom: a Warning per bond, the other bonds made
    QZChemComp comp = Ligand();
    comp.bonds.insert(comp.bonds.begin(), {"C1", "XX", QZChemCompBondType::Single, false});
    comp.bonds.push_back({"C1", "C1", QZChemCompBondType::Single, false});
    QZGraphMol mol;
    QZErrorCapture capture;
    EXPECT_FALSE(QZChemCompToMolecule(*mol, comp));
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].text, "Bond between C1 and XX is incorrect.");
    EXPECT_EQ(mol->NumBonds(), 3u);
  }
  {  // aromatic and delocalised bonds stop silently; a bond listed twice is made once
    QZChemComp comp = Ligand();
    comp.bonds.insert(comp.bonds.begin(), comp.bonds.front());
    // The list is now C1-N1, C1-N1, N1-O1 aromatic, C1-O1, C1-O2. The repeat is passed over, the
    // aromatic entry ends the work, and the last two are not reached, which leaves one bond and
    // all four atoms.
    comp.bonds.insert(comp.bonds.begin() + 2, {"N1", "O1", QZChemCompBondType::Aromatic, false});
    QZGraphMol mol;
    QZErrorCapture capture;
    EXPECT_FALSE(QZChemCompToMolecule(*mol, comp));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(mol->NumAtoms(), 4u);
    EXPECT_EQ(mol->NumBonds(), 1u);
  }
  {  // without coordinates the atoms keep the defaults
    QZChemComp comp = Ligand();
    comp.hasCoordinates = false;
    QZGraphMol mol;
    ASSERT_TRUE(QZChemCompToMolecule(*mol, comp));
    std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
    // The nines make sure that the zeros come from GetCoords. Ligand puts C1 at 1, 2, 3, so zeros
    // also show that those values were ignored.
    double xyz[3] = {9, 9, 9};
    mol->GetCoords(it->Target(), xyz);
    EXPECT_EQ(xyz[0], 0.0);
    EXPECT_EQ(xyz[2], 0.0);
  }
}

}  // namespace
}  // namespace QZChem
