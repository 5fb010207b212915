// The Molecule screen's computation on molecules and queries chosen for one feature each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/screen_creator_inputs.h"
#include "chem/screen/screen_registry.h"
#include "chem/screen/set_bits.h"
#include "chem/search/sub_search.h"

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
  // The three types in registry order.
  const QZScreenCreators& creators = QZGetSubSearchScreenRegistry().GetCreators();
  ASSERT_EQ(creators.size(), 3u);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(creators[static_cast<std::size_t>(i)]->GetScreenType().GetTypeId(), i + 1);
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


// Queries screened beside molecules they match: no query bit may be missing from the
// molecule. The queries fix elements, orders and aromaticity in various measure; the
// patterns may only count what they fix (a query atom "[#6]" is no aliphatic carbon, a
// ring bond ":" has no order).
TEST(MoleculeScreen, QueryBitsAreInMatchedMolecules) {
  const struct {
    const char* query;
    const char* molecule;
  } cases[] = {
      {"[#6]1-[#6]-[#6]-[#6]-[#6]-1", "C1CCCC1"},
      {"[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1-[#6]", "CC1CCCCC1"},
      {"c1:c:c:c:c:c:1-[#6]", "c1ccccc1-c1ccccc1"},
      {"[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1", "Cc1ccccc1"},
      {"[#6]1=[#6]-[#6]=[#6]-[#6]-[#6]-1", "C1=CC=CCC1"},
      {"[#6]1-[#6]-[#6]-1", "C1CC1C(C)(C)CC"},
      {"[#6]-[#6](-[#6])(-[#6])-[#6]", "CC(C)(C)CC1CC1"},
      {"[#7]1:[#6]:[#6]:[#6]:[#6]:1", "c1cc[nH]c1"},
      {"[#8]=[#6]-[#6]=[#6]", "O=CC=CC=O"},
      {"[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-1", "C1CCCCCCCCC1C1CC1"},
  };
  for (const auto& c : cases) {
    const auto query = QueryScreen(Creator(), c.query);
    ASSERT_TRUE(query.has_value()) << c.query;
    const QZSubSearchScreen mol = MoleculeScreen(Creator(), c.molecule);
    ASSERT_TRUE(QZSubSearch(c.query).SingleMatch(*Testing::CreatorMolecule(Creator(), c.molecule))) << c.query;
    for (const std::uint32_t bit : Testing::SetBits(*query))
      EXPECT_TRUE(mol.IsBitOn(bit)) << c.query << " in " << c.molecule << ": bit " << bit << " '"
                                    << Creator().GetBitLayout().GetDescription(static_cast<std::int32_t>(bit)) << "'";
  }
}

// A bond fixed aromatic makes its atoms aromatic ring atoms in every match, though the
// query draws no ring: a carbon of three aromatic bonds is a fusion atom (slot 46), a chain
// of eight aromatic carbons a carbon ring fragment of eight (slot 12). Single bonds fix
// neither.
TEST(MoleculeScreen, AromaticBondsFixAromaticRingAtoms) {
  const struct {
    const char* query;
    std::vector<int> slots;            // among the ring fragment and ring system slots
    std::vector<const char*> matches;  // molecules the query matches
  } cases[] = {
      {"[#6]:[#6](:[#6]):[#6]", {46}, {"c1ccc2ccccc2c1", "c1ccc2[nH]ccc2c1"}},
      {"[#6]:[#6]:[#6]:[#6]:[#6]:[#6]:[#6]:[#6]", {12}, {"c1ccc2ccccc2c1", "c1ccc2ncccc2c1"}},
      {"[#6]-[#6](-[#6])-[#6]", {}, {"CC(C)C", "CC(C)c1ccccc1"}},
  };
  for (const auto& c : cases) {
    const auto query = QueryScreen(Creator(), c.query);
    ASSERT_TRUE(query.has_value()) << c.query;
    std::vector<int> slots = SlotsIn(*query, 12, 16);
    for (const int s : SlotsIn(*query, 42, 49)) slots.push_back(s);
    EXPECT_EQ(slots, c.slots) << c.query;
    for (const char* smiles : c.matches) {
      ASSERT_TRUE(QZSubSearch(c.query).SingleMatch(*Testing::CreatorMolecule(Creator(), smiles))) << c.query;
      const QZSubSearchScreen mol = MoleculeScreen(Creator(), smiles);
      for (const std::uint32_t bit : Testing::SetBits(*query))
        EXPECT_TRUE(mol.IsBitOn(bit)) << c.query << " in " << smiles << ": bit " << bit;
    }
  }
}

TEST(MoleculeScreen, QueriesWithThreeRingsSetNoCentreSplits) {
  const auto query = QueryScreen(Creator(), "[#6]1-[#6]-[#6]-1");
  ASSERT_TRUE(query.has_value());
  EXPECT_EQ(SlotsIn(*query, 132, 139), std::vector<int>{});
  // Norbornane's framework is complex: the query side sets no substitution slot.
  const auto norbornane = QueryScreen(Creator(), "[#6]1-[#6]-[#6]2-[#6]-[#6]-[#6]-1-[#6]-2");
  ASSERT_TRUE(norbornane.has_value());
  EXPECT_EQ(SlotsIn(*norbornane, 89, 98), std::vector<int>{});
}

TEST(MoleculeScreen, ScreensHoldOnlyTheirOwnBits) {
  // A screen handed in longer and full comes back with this type's 768 bits, this call's.
  QZSubSearchScreen screen;
  screen.Resize(1000);
  for (std::uint32_t bit = 0; bit < 1000; ++bit) screen.SetBitOn(bit);
  auto mol = Testing::CreatorMolecule(Creator(), "CCO");
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *mol));
  EXPECT_EQ(screen.GetSize(), 768u);
  EXPECT_EQ(screen, MoleculeScreen(Creator(), "CCO"));
  EXPECT_LT(screen.CountBits(), 40u);
  // Slots 17 to 41 and bit 767 (slot 25) are never set.
  for (const char* smiles : {"CCO", "c1ccc2ccccc2c1N(C)C(=O)OCC(F)(F)F", "C1CC1C2CC2CCCCCCCCCCCCCCC"}) {
    const QZSubSearchScreen s = MoleculeScreen(Creator(), smiles);
    EXPECT_EQ(SlotsIn(s, 17, 41), std::vector<int>{}) << smiles;
    EXPECT_FALSE(s.IsBitOn(767)) << smiles;
  }
}

// A square lattice of 11 x 11 carbons: the ring searches skip it, so it gets every bit a
// screen can have.
TEST(MoleculeScreen, CarbonGridsGetEveryBit) {
  const auto mol = Testing::CarbonGrid(11);
  Creator().PrepareMolecule(*mol);
  QZSubSearchScreen screen;
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *mol));
  EXPECT_EQ(screen.CountBits(), 768u - 25u);
  EXPECT_EQ(SlotsIn(screen, 17, 41), std::vector<int>{});
}

}  // namespace
}  // namespace QZChem
