// The Molecule screen's computation on molecules and queries chosen for one feature each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/screen_creator_inputs.h"
#include "chem/screen/screen_registry.h"
#include "chem/screen/set_bits.h"

namespace QZChem {
namespace {

using Testing::MoleculeScreen;
using Testing::QueryScreen;

const QZMoleculeSubSearchScreenCreator& Creator() {
  return static_cast<const QZMoleculeSubSearchScreenCreator&>(*QZGetSubSearchScreenRegistry().GetCreator(1));
}

// The slots whose bits the screen holds, among the fixed families' slots 0 to 139.
std::vector<int> Slots(const QZSubSearchScreen& screen) {
  std::vector<int> slots;
  const std::vector<std::int32_t>& bits = Creator().GetSlotBits();
  for (int s = 0; s < 140; ++s)
    if (screen.IsBitOn(static_cast<std::uint32_t>(bits[static_cast<std::size_t>(s)]))) slots.push_back(s);
  return slots;
}

bool HasSlot(const QZSubSearchScreen& screen, int slot) {
  return screen.IsBitOn(static_cast<std::uint32_t>(Creator().GetSlotBits()[static_cast<std::size_t>(slot)]));
}

std::vector<int> SlotsIn(const QZSubSearchScreen& screen, int first, int last) {
  std::vector<int> slots;
  for (const int s : Slots(screen))
    if (s >= first && s <= last) slots.push_back(s);
  return slots;
}

TEST(MoleculeScreen, RegistryBindsTypeOne) {
  const QZSubSearchScreenCreatorBase* creator = QZGetSubSearchScreenRegistry().GetCreator(1);
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->GetScreenType().GetName(), "Molecule SubSearch Screen");
  EXPECT_EQ(&creator->GetScreenType(), QZFindSubSearchScreenType(1));
  EXPECT_NE(dynamic_cast<const QZMoleculeSubSearchScreenCreator*>(creator), nullptr);
  // The MDL and SMARTS screens are not computed yet: the registry does not offer them.
  EXPECT_EQ(QZGetSubSearchScreenRegistry().GetCreator(2), nullptr);
  EXPECT_EQ(QZGetSubSearchScreenRegistry().GetCreator(3), nullptr);
}

TEST(MoleculeScreen, FixedFamilies) {
  // Carbon fragments: eight carbons reach the first threshold, seven do not.
  EXPECT_TRUE(MoleculeScreen(Creator(), "CCCCCCCC").IsBitOn(300));
  EXPECT_FALSE(MoleculeScreen(Creator(), "CCCCCCC").IsBitOn(300));
  EXPECT_EQ(SlotsIn(MoleculeScreen(Creator(), "CCCCCCCCC"), 0, 4), (std::vector<int>{0}));
  EXPECT_EQ(SlotsIn(MoleculeScreen(Creator(), "CCCCCCCCCCCCCCCC"), 0, 4), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(SlotsIn(MoleculeScreen(Creator(), "CCCC"), 5, 11), (std::vector<int>{5}));
  // Acetonitrile's triple bond.
  EXPECT_TRUE(MoleculeScreen(Creator(), "CC#N").IsBitOn(538));
  // A bridge head in spiro[4.5]decane, none in norbornane... as the ring bond counts say.
  EXPECT_TRUE(MoleculeScreen(Creator(), "C1CCC2(C1)CCCCC2").IsBitOn(666));
  EXPECT_FALSE(MoleculeScreen(Creator(), "C1CC2CCC1C2").IsBitOn(666));
  // A ring system of ten atoms, with two fusion atoms (naphthalene's).
  const QZSubSearchScreen decalin = MoleculeScreen(Creator(), "C1CCC2CCCCC2C1");
  EXPECT_EQ(SlotsIn(decalin, 42, 49), (std::vector<int>{42, 46}));
}

TEST(MoleculeScreen, RingFeatures) {
  const struct {
    const char* smiles;
    int first, last;
    std::vector<int> slots;
  } cases[] = {
      // A five-ring with two nitrogens; one with an oxygen and no nitrogen.
      {"C1CNCN1", 60, 67, {60, 62, 64, 65}},
      {"C1CCOC1", 60, 67, {60, 66}},
      // A lone 22-ring sets the largest size class only.
      {"C1CCCCCCCCCCCCCCCCCCCCC1", 82, 88, {88}},
      // Acyclic: nothing of the ring block.
      {"CCC(C)C(=O)NCCOCC(F)(F)Cl", 42, 98, {}},
      // Three-membered rings make the centre and path counts untrustworthy.
      {"C1CC1", 132, 139, {132, 133, 134, 135, 138, 139}},
      // Norbornane's framework is complex: every ring substitution slot.
      {"C1CC2CCC1C2", 89, 98, {89, 90, 91, 92, 93, 94, 95, 96, 97, 98}},
  };
  for (const auto& c : cases) EXPECT_EQ(SlotsIn(MoleculeScreen(Creator(), c.smiles), c.first, c.last), c.slots) << c.smiles;
}

}  // namespace
}  // namespace QZChem
