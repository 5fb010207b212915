// The SMARTS screen's computation on molecules and queries chosen for one feature each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/screen_creator_inputs.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_registry.h"
#include "chem/screen/set_bits.h"
#include "chem/screen/smarts_screen_creator.h"
#include "chem/search/sub_search.h"

namespace QZChem {
namespace {

using Testing::MoleculeScreen;
using Testing::QueryScreen;

const QZSMARTSSubSearchScreenCreator& Creator() {
  return static_cast<const QZSMARTSSubSearchScreenCreator&>(*QZGetSubSearchScreenRegistry().GetCreator(3));
}

// The slots first .. last whose bits the screen holds.
std::vector<int> SlotsIn(const QZSubSearchScreen& screen, int first, int last) {
  std::vector<int> slots;
  const std::vector<std::int32_t>& bits = Creator().GetSlotBits();
  for (int s = first; s <= last; ++s)
    if (screen.IsBitOn(static_cast<std::uint32_t>(bits[static_cast<std::size_t>(s)]))) slots.push_back(s);
  return slots;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> slots;
  for (int s = first; s <= last; ++s) slots.push_back(s);
  return slots;
}

TEST(SmartsScreen, RegistryBindsTypeThree) {
  const QZSubSearchScreenCreatorBase* creator = QZGetSubSearchScreenRegistry().GetCreator(3);
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->GetScreenType().GetName(), "SMARTS SubSearch Screen");
  EXPECT_EQ(&creator->GetScreenType(), QZFindSubSearchScreenType(3));
  EXPECT_NE(dynamic_cast<const QZSMARTSSubSearchScreenCreator*>(creator), nullptr);
  EXPECT_EQ(QZGetSubSearchScreenRegistry().GetCreators().back().get(), creator);  // made last
}

// Molecules, each with the slots it sets in a range.
TEST(SmartsScreen, MoleculeSlots) {
  const struct {
    const char* what;
    const char* smiles;
    int first, last;
    std::vector<int> slots;
  } cases[] = {
      {"carbon fragment of 7", "CCCCCCC", 0, 4, {}},
      {"carbon fragment of 8", "CCCCCCCC", 0, 4, {0}},
      {"carbon fragment of 16", "CCCCCCCCCCCCCCCC", 0, 4, {0, 1, 2, 3, 4}},
      {"ring system of 10 atoms", "C1CCC2CCCCC2C1", 40, 42, {40}},
      {"ring system of 14 atoms", "C1CCC2CC3CCCCC3CC2C1", 40, 42, {40, 41, 42}},
      {"1 fusion atom", "C1CCC2(C1)CCCC2", 43, 45, {43}},
      {"3 fusion atoms", "C1CCC2(CC1)CCC1CCCCC1C2", 43, 45, {43, 44}},
      {"5 fusion atoms", "C1CC2CCCC3CCC4(CC4)C(C1)C23", 43, 45, {43, 44, 45}},
      // Imidazole's aromatic five-ring holds two N: at least one, not exactly one.
      {"aromatic 5-ring with 2 N", "c1cnc[nH]1", 71, 72, {72}},
      {"aromatic 5-ring with 1 N", "c1cc[nH]c1", 71, 72, {71, 72}},
      // Four carbons and two hetero atoms: "min 5 carbons" counts four.
      {"morpholine", "C1COCCN1", 95, 95, {95}},
      {"cyclohexane", "C1CCCCC1", 88, 116, {88, 95, 105, 108, 110}},
      {"pyridine", "c1ccncc1", 88, 116, {88, 91, 95, 96, 100, 102, 111}},
      {"cycloheptane", "C1CCCCCC1", 117, 127, {117, 121}},
      {"an uncommon 5-ring", "C1OOCC1", 59, 87, {59, 61, 63, 68, 75, 77, 87}},
      // A ring atom with five heavy neighbours makes the framework complex; four do not.
      {"five heavy neighbours", "CC1(C)(C)(C)CCC1", 133, 142, Range(133, 142)},
      {"four heavy neighbours", "CC1(C)CCCC1", 133, 142, {}},
      // Norbornane: the first bridged topology.
      {"norbornane", "C1CC2CCC1C2", 133, 142, Range(133, 142)},
      // Without rings: nothing of the ring block.
      {"acyclic", "CCC(C)C(=O)NCCOCC(F)(F)Cl", 40, 132, {}},
      // A three-membered ring makes the path counts untrustworthy.
      {"cyclopropane", "C1CC1", 181, 182, {181, 182}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SlotsIn(MoleculeScreen(Creator(), c.smiles), c.first, c.last), c.slots) << c.what << " " << c.smiles;
}

TEST(SmartsScreen, AcyclicMoleculesRunNoFrameworkPatterns) {
  // The bits of the fused-ring and framework patterns are registrations 47 to 67.
  const QZSubSearchScreen screen = MoleculeScreen(Creator(), "CC(C)CCCCCC(=O)OCC(N)CCSC");
  for (std::int32_t r = 47; r <= 67; ++r)
    EXPECT_FALSE(screen.IsBitOn(static_cast<std::uint32_t>(QZSMARTSScreenBitPermutation[r]))) << r;
}

// Queries, each with the slots it sets in a range: the query side sets only what every
// match has.
TEST(SmartsScreen, QuerySlots) {
  const struct {
    const char* what;
    const char* smarts;
    int first, last;
    std::vector<int> slots;
  } cases[] = {
      // A ring atom with five heavy neighbours: the molecule side sets all ten, a query none.
      {"five heavy neighbours", "[#6]-[#6]1(-[#6])(-[#6])(-[#6])-[#6]-[#6]-[#6]-1", 133, 142, {}},
      {"norbornane", "[#6]1-[#6]-[#6]2-[#6]-[#6]-[#6]-1-[#6]-2", 133, 142, {}},
      // Uncommon rings of three to six atoms, all elements fixed; then with an open atom.
      {"uncommon rings", "[#7]1-[#7]-[#7]-1.[#8]1-[#8]-[#6]-[#6]-1.[#8]1-[#8]-[#8]-[#6]-[#6]-1.[#8]1-[#8]-[#8]-[#6]-[#6]-[#6]-1",
       52, 116, {52, 53, 54, 58, 59, 61, 63, 64, 68, 75, 77, 87, 88, 91, 93, 94, 98, 105, 107, 116}},
      {"uncommon rings and an open atom",
       "[#7]1-[#7]-[#7]-1.[#8]1-[#8]-[#6]-[#6]-1.[#8]1-[#8]-[#8]-[#6]-[#6]-1.[#8]1-[#8]-[#8]-[#6]-[#6]-[#6]-1.*", 52,
       116, {53, 54, 59, 61, 63, 64, 68, 75, 77, 88, 91, 93, 94, 98, 105, 107}},
      // A query's three-membered ring sets neither path split bit.
      {"cyclopropane", "[#6]1-[#6]-[#6]-1", 181, 182, {}},
      // One fixed N among open aromatic atoms: not exactly one N in every match.
      {"n1aaaa1", "n1aaaa1", 70, 72, {70, 72}},
  };
  for (const auto& c : cases) {
    const auto screen = QueryScreen(Creator(), c.smarts);
    ASSERT_TRUE(screen.has_value()) << c.smarts;
    EXPECT_EQ(SlotsIn(*screen, c.first, c.last), c.slots) << c.what << " " << c.smarts;
  }
}

// Queries screened beside molecules they match: no query bit may be missing from the
// molecule. Among them the alternatives of recursive SMARTS that differ in their rings
// and elements, where only what every alternative has may count.
TEST(SmartsScreen, QueryBitsAreInMatchedMolecules) {
  const struct {
    const char* query;
    const char* molecule;
  } cases[] = {
      {"n1aaaa1", "c1cnc[nH]1"},
      {"[$(c1ccncc1),$(C1CCCCC1)]", "C1CCCCC1"},
      {"[$(c1ccncc1),$(C1CCCCC1)]", "c1ccncc1"},
      {"[$(C1CC1),$(CCO)]", "CCO"},
      {"[$(C1CC1),$(CCO)]", "C1CC1"},
      {"[$([#7]1~[#6]~[#6]~[#6]~1),$(c1ccsc1)]", "c1ccsc1"},
      {"[$(C=O),$(C#N)]", "CC#N"},
      {"[$(C(=O)O),$(S(=O)(=O)O)]~*", "CS(=O)(=O)O"},
      {"[#6]-[#6]1(-[#6])(-[#6])(-[#6])-[#6]-[#6]-[#6]-1", "CC1(C)(C)(C)CCC1"},
      {"[#6]1-[#6]-[#6]2-[#6]-[#6]-[#6]-1-[#6]-2", "C1CC2CCC1C2"},
      {"[R]1@[R]@[R]@[R]@[R]1", "c1ccc2[nH]ccc2c1"},
      {"[#8]1-[#8]-[#6]-[#6]-[#6]-1", "C1OOCC1C"},
      {"c1ccccc1[N+](=O)[O-]", "Cc1ccc(cc1)[N+](=O)[O-]"},
      {"[CX3](=O)[OX2H1]", "OC(=O)CCc1ccccc1"},
      {"[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1-[#17]", "Clc1ccc(Br)cc1"},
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

TEST(SmartsScreen, ScreensHoldOnlyTheirOwnBits) {
  // A screen handed in longer and full comes back with this type's 896 bits, this call's;
  // screening again into it gives the same bits.
  QZSubSearchScreen screen;
  screen.Resize(1000);
  for (std::uint32_t bit = 0; bit < 1000; ++bit) screen.SetBitOn(bit);
  const auto mol = Testing::CreatorMolecule(Creator(), "c1ccc2ccccc2c1N(C)C(=O)OCC(F)(F)F");
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *mol));
  EXPECT_EQ(screen.GetSize(), 896u);
  const QZSubSearchScreen first = screen;
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *mol));
  EXPECT_EQ(screen, first);
  // Slots 24 and 25 and the 20 unreached table entries are never set.
  for (const char* smiles : {"CCO", "c1ccc2ccccc2c1N(C)C(=O)OCC(F)(F)F", "C1CC1C2CC2CCCCCCCCCCCCCCC",
                             "CC(C)(C)C(C)(C)C(C)(C)C(C)(C)N(C)(C)"}) {
    const QZSubSearchScreen s = MoleculeScreen(Creator(), smiles);
    EXPECT_EQ(SlotsIn(s, 24, 25), std::vector<int>{}) << smiles;
    for (std::int32_t r = 876; r < 896; ++r)
      EXPECT_FALSE(s.IsBitOn(static_cast<std::uint32_t>(QZSMARTSScreenBitPermutation[r]))) << smiles << " " << r;
  }
}

// A square lattice of 11 x 11 carbons: the ring searches skip it, so it gets the bit of
// every feature but slots 24 and 25.
TEST(SmartsScreen, CarbonGridsGetEveryFeatureBit) {
  const auto mol = Testing::CarbonGrid(11);
  Creator().PrepareMolecule(*mol);
  QZSubSearchScreen screen;
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *mol));
  EXPECT_EQ(screen.CountBits(), 876u - 2u);
  EXPECT_EQ(SlotsIn(screen, 24, 25), std::vector<int>{});
}

}  // namespace
}  // namespace QZChem
