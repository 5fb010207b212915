// The MDL screen: its features (which description each registration carries and which bit
// it gets, a stored format pinned exactly, odd texts included) and its computation on
// molecules and queries chosen for one feature each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/mdl_screen_creator.h"
#include "chem/screen/screen_creator_inputs.h"
#include "chem/screen/screen_inputs.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_registry.h"
#include "chem/screen/set_bits.h"
#include "chem/search/sub_search.h"

namespace QZChem {
namespace {

using Testing::MoleculeScreen;
using Testing::QueryScreen;

constexpr std::int32_t kBits = 896;
constexpr int kSlots = 413;

const QZMDLSubSearchScreenCreator& Creator() {
  return static_cast<const QZMDLSubSearchScreenCreator&>(*QZGetSubSearchScreenRegistry().GetCreator(2));
}

std::vector<int> SlotsIn(const QZSubSearchScreen& screen, int first, int last) {
  std::vector<int> slots;
  const std::vector<std::int32_t>& bits = Creator().GetSlotBits();
  for (int s = first; s <= last; ++s)
    if (screen.IsBitOn(static_cast<std::uint32_t>(bits[static_cast<std::size_t>(s)]))) slots.push_back(s);
  return slots;
}

bool HasSlot(const QZSubSearchScreen& screen, int slot) { return !SlotsIn(screen, slot, slot).empty(); }

TEST(MDLScreenTable, TypeAndLayout) {
  const QZSubSearchScreenCreatorBase* creator = QZGetSubSearchScreenRegistry().GetCreator(2);
  ASSERT_NE(creator, nullptr);
  EXPECT_NE(dynamic_cast<const QZMDLSubSearchScreenCreator*>(creator), nullptr);
  const QZSubSearchScreenType& type = creator->GetScreenType();
  EXPECT_EQ(type.GetTypeId(), 2);
  EXPECT_EQ(type.GetName(), "MDL SubSearch Screen");
  EXPECT_EQ(type.GetNumBits(), kBits);
  EXPECT_EQ(type.GetVersion(), 145);  // "0.9.1"
  EXPECT_EQ(&type, QZGetSubSearchScreenType(2, 145));  // the stored screens' type
  // 893 distinct descriptions; the count-only lists register nothing.
  EXPECT_EQ(creator->GetBitLayout().GetNextNumber(), 893);
}

TEST(MDLScreenTable, PermutationAndSlots) {
  const std::vector<std::int32_t> table(QZMDLScreenBitPermutation, QZMDLScreenBitPermutation + kBits);
  std::vector<std::int32_t> sorted = table;
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t i = 0; i < kBits; ++i) ASSERT_EQ(sorted[i], i) << "not a permutation of 0..895";
  const struct {
    std::int32_t entry, bit;
  } rows[] = {{0, 289},  {1, 28},    {2, 221},   {3, 378},   {4, 513},   {5, 352},
              {6, 100},  {7, 397},   {46, 797},  {892, 730}, {893, 889}, {894, 888}, {895, 890}};
  for (const auto& row : rows) EXPECT_EQ(table[row.entry], row.bit) << "entry " << row.entry;

  const std::vector<std::int32_t>& slots = Creator().GetSlotBits();
  ASSERT_EQ(slots.size(), 896u);
  EXPECT_EQ(slots[0], 289);
  EXPECT_EQ(slots[46], 797);
  EXPECT_EQ(slots[412], 730);  // "path rare", registration 892
  const std::set<std::int32_t> distinct(slots.begin(), slots.begin() + kSlots);
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kSlots));
  for (const std::int32_t bit : {888, 889, 890}) EXPECT_EQ(distinct.count(bit), 0u) << bit;
  for (std::size_t s = kSlots; s < slots.size(); ++s) EXPECT_EQ(slots[s], 0) << s;
}

// Registrations by number: the description registered and, for a slot feature, its slot
// (-1 for none). At least one per block, and each block's edges.
struct Registration {
  std::int32_t number;
  std::int32_t slot;
  const char* description;
};

constexpr Registration kRegistrations[] = {
    {0, 0, "carbon fragment 8"},
    {4, 4, "carbon fragment 16"},
    {16, 16, "carbon ring fragment 14"},
    {23, 23, "saturated fragment 18"},
    {24, 24, "4 min neighbors (radius 1) (1X)"},
    {26, 26, "6 min neighbors (radius 2) (5X)"},
    {39, 39, "9 min neighbors (radius 2) (2X)"},
    {40, 40, "min 10 atoms ring system"},
    {45, 45, "fused ring atoms (5X)"},
    {46, 46, "bridge head atom"},
    {47, -1, "fused ring *1~*~*~*2~*~1~*~*~*~2"},
    {50, -1, "fused ring *1~*~*~*2~*~1~*~*~*~*~2 (1X)"},
    {53, -1, "fused ring *1~*~*~*~*2~*~1~*~*~*~*~2 (2X)"},
    {54, -1, "ring framework *1~*~*~*~*~1~*2~*~*~*~*~2"},
    {67, -1, "ring framework *1~*~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2"},
    {68, 47, "3-membered ring"},
    {73, 52, "3-membered uncommon"},
    {74, 53, "4-membered ring"},
    {80, 59, "5-membered ring (1X)"},
    {111, 90, "5-membered uncommon"},
    {112, 91, "6-membered ring (1X)"},
    {119, 98, "6-membered ring min 5 carbons"},
    {145, 124, "6-membered uncommon"},
    {146, 125, "7-membered ring"},
    {191, 170, "6-membered N orto N"},
    {225, 204, "7-membered para"},
    {226, -1, "ring pattern: [R](~[R])(~[R])~[*]~N"},
    {249, -1, "ring pattern: [R](~[R])(~[R])~[*]~[*]~[*]~[*](~[*])~S"},
    {250, -1, "ring pattern: [R](~[R])(~[R])~N(~[*])~[*]"},
    {252, -1, "ring pattern: [R](~[R])(~[R])~[*]~[*]~N(~[*])~[*]"},
    {253, 205, "C- exo (1X)"},
    {392, 344, "[PX4]"},
    {393, -1, "halide (1X)"},
    {395, -1, "halide (3X)"},
    {396, -1, "Cl (1X)"},
    {400, -1, "F  (1X)"},
    {401, -1, "F  (2X)"},
    {402, -1, "I "},
    {403, -1, "B "},
    {404, -1, "Si"},
    {405, -1, "![H,B,C,N,O,F,P,S,Cl,Br,I] (1X)"},
    {410, -1, "![H,C,N,O] (2X)"},
    {411, -1, "[Na,Mg,Zn,Fe]"},
    {412, -1, "metal and ![Na,Mg,Zn,Fe]"},
    {413, -1, "[N,O]  (1X)"},
    {415, -1, "[N,O] min val 2 (1X)"},
    {417, -1, "[N,O] ~ [N,O]  (1X)"},
    {419, -1, "[N,O] double (1X)"},
    {421, -1, "[N,O] - exo"},
    {422, -1, "[N,O] = exo"},
    {425, -1, "[O,S]  (3X)"},
    {437, -1, "[N,O,S]  (4X)"},
    {445, -1, "[N,O,S] = exo"},
    {446, 345, "min 2 hetero neighs (radius 1) (1X)"},
    {469, 368, "C(~C)(~C)(C)~C (in ring)"},
    {470, -1, "carbon pattern: C~C(~C)~C"},
    {487, 369, "N-C-C"},
    {500, -1, "nitrogen pattern: N~N~N"},
    {579, 382, "O-C-C"},
    {592, -1, "oxygen pattern: C~O~C"},
    {647, 395, "S~C~S"},
    {649, -1, "sulphate pattern: S(~C)~C"},
    {667, 397, "N-C-O"},
    {677, -1, "nitrogen - oxygen pattern: O~N"},
    {756, -1, "nitrogen - sulphate pattern: N~S"},
    {789, -1, "oxygen - sulphate pattern: O~S"},
    {806, -1, "phosphate - oxygen pattern: O~P"},
    {809, -1, "nitrogen - oxygen - sulphate pattern: S(~N)~O"},
    {825, -1, "halide pattern: C(~F)~F"},
    {868, -1, "halide pattern: Br~C~C(~C)~N"},
    {869, -1, "tertiary pattern: C(~*)(~*)~*~N"},
    {880, -1, "tertiary pattern: N(~*)(~*)~*~*~*~O"},
    {881, 407, "tertiary uncommon"},
    {883, -1, "quertenary_patterns: *(~*)(~*)(~*)~*~N"},
    {888, -1, "quertenary_patterns: *(~*)(~*)(~*)~*~*~*~O"},
    {889, 409, "quaternary uncommon"},
    {891, 411, "path uncommon"},
    {892, 412, "path rare"},
};

TEST(MDLScreenTable, Registrations) {
  const QZScreenBitLayout& layout = Creator().GetBitLayout();
  const std::vector<std::int32_t>& slots = Creator().GetSlotBits();
  for (const Registration& r : kRegistrations) {
    const std::int32_t bit = QZMDLScreenBitPermutation[r.number];
    EXPECT_EQ(layout.GetDescription(bit), r.description) << "registration " << r.number;
    if (r.slot >= 0) EXPECT_EQ(slots[static_cast<std::size_t>(r.slot)], bit) << "slot " << r.slot;
  }
  for (const std::int32_t bit : {888, 889, 890}) EXPECT_EQ(layout.GetDescription(bit), "") << bit;
}

// The slot blocks: slots first .. last are registrations from `number` on.
TEST(MDLScreenTable, SlotBlocks) {
  const struct {
    std::int32_t first, last, number;
  } blocks[] = {{0, 46, 0},     {47, 52, 68},   {53, 58, 74},   {59, 90, 80},   {91, 124, 112},
                {125, 204, 146}, {205, 344, 253}, {345, 368, 446}, {369, 381, 487}, {382, 394, 579},
                {395, 396, 647}, {397, 406, 667}, {407, 408, 881}, {409, 410, 889}, {411, 412, 891}};
  const std::vector<std::int32_t>& slots = Creator().GetSlotBits();
  std::int32_t covered = 0;
  for (const auto& block : blocks)
    for (std::int32_t s = block.first; s <= block.last; ++s, ++covered)
      EXPECT_EQ(slots[static_cast<std::size_t>(s)], QZMDLScreenBitPermutation[block.number + s - block.first]) << s;
  EXPECT_EQ(covered, kSlots);
}

// Molecules (SMILES) and queries (SMARTS) with the slots they must and must not set.
struct Case {
  const char* input;
  bool query;
  std::vector<int> set;
  std::vector<int> clear;
};

TEST(MDLScreen, Computation) {
  const Case cases[] = {
      // "min 5 carbons" counts rings of 4 carbons or more.
      {"C1CCCCC1", false, {91, 98, 108, 111}, {94}},
      {"C1CNCCN1", false, {98, 96}, {111}},
      {"C1CCCCCCCC1", false, {133}, {136, 137, 138, 139, 140}},
      {"C1CCCCCCCCCCC1", false, {136}, {133, 137}},
      // A five-membered ring with N and O; one of carbons only.
      {"C1CNOC1", false, {61, 63, 66, 68}, {62, 64, 67}},
      {"C1CCCC1", false, {59, 65, 78}, {61, 62, 63, 64, 66, 67, 68, 69}},
      // Exocyclic bonds: the ring's own carbons do not count.
      {"Cc1ccccc1", false, {205, 211}, {206, 208}},
      {"C=C1CCCCC1", false, {208, 212}, {205}},
      // Ammonium: one nitrogen with four hydrogens.
      {"[NH4+]", false, {245, 253, 273, 277, 279}, {278, 280, 246}},
      {"CCO", false, {}, {245, 250, 260, 270, 280, 286}},
      // Sulfur with a ring atom within one, two and three bonds (331, 332, 333); each
      // nearer ring atom is also within the farther radii.
      {"CSC1CCCCC1", false, {331, 332, 333}, {}},
      {"CSCC1CCCCC1", false, {332, 333}, {331}},
      {"CSCCC1CCCCC1", false, {333}, {331, 332}},
      {"CSCCCC1CCCCC1", false, {}, {331, 332, 333}},
      {"[#6]-[#16]-[#6]-[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1", true, {332, 333}, {331}},
      {"[#16]-[#6]-[#6]-[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1", true, {333}, {331, 332}},
      {"CP(C)(C)=O", false, {334, 344}, {}},
      {"CP(C)C", false, {334}, {344}},
      // A three-membered ring: the molecule gets the path bits outright, a query neither.
      {"C1CC1", false, {47, 411, 412}, {}},
      {"[#6]1-[#6]-[#6]-1", true, {47}, {411, 412}},
      // No ring of 5, 6 or 7 atoms: no substitution slot.
      {"NCC1CCC1", false, {53}, {141, 157, 169, 202}},
      {"Cc1ccccc1C", false, {157}, {170, 171}},
      {"Cc1ncccc1O", false, {157, 169}, {170, 171}},
  };
  for (const Case& c : cases) {
    const std::optional<QZSubSearchScreen> screen =
        c.query ? QueryScreen(Creator(), c.input) : std::optional(MoleculeScreen(Creator(), c.input));
    ASSERT_TRUE(screen.has_value()) << c.input;
    for (const int s : c.set) EXPECT_TRUE(HasSlot(*screen, s)) << c.input << " slot " << s;
    for (const int s : c.clear) EXPECT_FALSE(HasSlot(*screen, s)) << c.input << " slot " << s;
  }
}

// A bond fixed aromatic makes its atoms aromatic ring atoms in every match, though the
// query draws no ring: the nitrogen of "[#7]:[#6]:[#6]" is an aromatic ring nitrogen next
// to ring atoms, and the middle carbon of "[#6]:[#6](:[#6])-[#6]-[#7]" a ring branch. A
// single bond leaves the nitrogen open (next to a ring atom), an open one ("-,:") all.
// Slots: 205-208 C- exo (1X to 3X) and C= exo, 249 nitrogen aromatic, 253 nitrogen
// aliphatic, 256 nitrogen in ring, 281 N ring neighbours within one bond.
TEST(MDLScreen, AromaticBondsFixAromaticRingAtoms) {
  const int ringBranchN = 226;  // registration of "ring pattern: [R](~[R])(~[R])~[*]~N"
  const struct {
    const char* query;
    std::vector<int> set;
    std::vector<int> clear;
    bool ringBranch;
    std::vector<const char*> matches;  // molecules the query matches
  } cases[] = {
      {"[#7]:[#6]:[#6]", {249, 256, 281}, {253}, false, {"c1ccncc1", "c1cc[nH]c1", "c1ccc2[nH]ccc2c1"}},
      {"[#7]-[#6]:[#6]", {281}, {249, 253, 256}, false, {"Nc1ccccc1", "Nc1cccs1"}},
      {"[#7]-,:[#6]-,:[#6]", {}, {249, 253, 256, 281}, false, {"NCC", "c1ccncc1"}},
      {"[#6]:[#6](:[#6])-[#6]-[#7]", {}, {249, 256}, true, {"NCc1ccccc1", "NCc1ccsc1"}},
      {"[#6]:[#6]-[#6](-[#6])-[#7]", {}, {}, false, {"NC(C)c1ccccc1"}},
      // An aromatic atom has two aromatic ring bonds besides one fixed not aromatic: the
      // methyl is exocyclic ("C- exo"), though the query has one ring bond there.
      {"[#6]:[#6]:[#6]-[#6]", {205}, {206, 208}, false, {"Cc1ccccc1", "Cc1cccs1", "Cc1cccc2ccccc12"}},
      {"[#6]:[#6]:[#6]-,:[#6]", {}, {205}, false, {"Cc1ccccc1", "c1ccc2ccccc2c1"}},
  };
  for (const auto& c : cases) {
    const std::optional<QZSubSearchScreen> screen = QueryScreen(Creator(), c.query);
    ASSERT_TRUE(screen.has_value()) << c.query;
    for (const int s : c.set) EXPECT_TRUE(HasSlot(*screen, s)) << c.query << " slot " << s;
    for (const int s : c.clear) EXPECT_FALSE(HasSlot(*screen, s)) << c.query << " slot " << s;
    EXPECT_EQ(screen->IsBitOn(static_cast<std::uint32_t>(QZMDLScreenBitPermutation[ringBranchN])), c.ringBranch)
        << c.query;
    for (const char* smiles : c.matches) {
      const auto mol = Testing::CreatorMolecule(Creator(), smiles);
      ASSERT_TRUE(QZSubSearch(c.query).SingleMatch(*mol)) << c.query << " in " << smiles;
      QZSubSearchScreen molecule;
      Creator().ScreenMolecule(molecule, *mol);
      for (const std::uint32_t bit : Testing::SetBits(*screen))
        EXPECT_TRUE(molecule.IsBitOn(bit)) << c.query << " in " << smiles << " bit " << bit;
    }
  }
}

TEST(MDLScreen, RingPatternsRunWithoutRingsOfFiveToSeven) {
  const QZSubSearchScreen screen = MoleculeScreen(Creator(), "NCC1CCC1");
  EXPECT_EQ(SlotsIn(screen, 141, 204), std::vector<int>{});
  EXPECT_TRUE(screen.IsBitOn(static_cast<std::uint32_t>(QZMDLScreenBitPermutation[226])));  // [R](~[R])(~[R])~[*]~N
}

TEST(MDLScreen, KekuleSixRingsAreAromatic) {
  // Benzene as written, with no aromatic flags: mode 2 reads its alternating bonds.
  const auto mol = Testing::KekuleMolecule("C1=CC=CC=C1");
  QZSubSearchScreen screen;
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *mol));
  EXPECT_TRUE(HasSlot(screen, 103));
  EXPECT_TRUE(HasSlot(screen, 116));  // C=C-C=C-C=C
}

TEST(MDLScreen, ScreensHoldOnlyTheirOwnBits) {
  // A screen handed in with another type and every bit set comes back with this type's
  // 896 bits, this call's only.
  QZSubSearchScreen screen;
  screen.SetScreenType(QZGetSubSearchScreenType(1, 144));
  screen.Resize(1000);
  for (std::uint32_t bit = 0; bit < 1000; ++bit) screen.SetBitOn(bit);
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *Testing::CreatorMolecule(Creator(), "CCO")));
  EXPECT_EQ(screen.GetSize(), 896u);
  EXPECT_EQ(screen.GetScreenType(), &Creator().GetScreenType());
  EXPECT_EQ(screen, MoleculeScreen(Creator(), "CCO"));
  // Slots 24, 25, 170, 171 and the bits of no feature are never set, on either side.
  const std::vector<std::int32_t>& slots = Creator().GetSlotBits();
  const std::vector<std::uint32_t> never = {static_cast<std::uint32_t>(slots[24]), static_cast<std::uint32_t>(slots[25]),
                                            static_cast<std::uint32_t>(slots[170]),
                                            static_cast<std::uint32_t>(slots[171]), 888, 889, 890};
  for (const char* smiles : {"CCO", "Cc1ncccc1O", "Oc1ncccc1N", "CC(C)(C)C(C)(C)C(C)(C)C", "C1CC1C2CC2CCCCCCCCCCCC"}) {
    const QZSubSearchScreen s = MoleculeScreen(Creator(), smiles);
    for (const std::uint32_t bit : never) EXPECT_FALSE(s.IsBitOn(bit)) << smiles << " bit " << bit;
  }
  for (const char* smarts : {"[#6]-[#8]", "[#7]1:[#6]:[#6]:[#6]:[#6]:[#6]:1-[#7]", "[#6]1-[#6]-[#6]-1"}) {
    const std::optional<QZSubSearchScreen> s = QueryScreen(Creator(), smarts);
    ASSERT_TRUE(s.has_value()) << smarts;
    for (const std::uint32_t bit : never) EXPECT_FALSE(s->IsBitOn(bit)) << smarts << " bit " << bit;
  }
}

// A square lattice of 11 x 11 carbons: the ring searches skip it, so it gets every bit a
// screen can have.
TEST(MDLScreen, CarbonGridsGetEveryBit) {
  const auto mol = Testing::CarbonGrid(11);
  Creator().PrepareMolecule(*mol);
  QZSubSearchScreen screen;
  ASSERT_TRUE(Creator().ScreenMolecule(screen, *mol));
  EXPECT_EQ(screen.CountBits(), 896u - 7u);
  EXPECT_EQ(SlotsIn(screen, 24, 25), std::vector<int>{});
  EXPECT_EQ(SlotsIn(screen, 170, 171), std::vector<int>{});
}

}  // namespace
}  // namespace QZChem
