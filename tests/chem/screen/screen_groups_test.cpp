// The group steps shared by the MDL and SMARTS screens, run with bit k on slot k so that a
// screen's bits read as the slots the step set, and with the thresholds of the creators'
// tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chem/screen/bit_layout.h"
#include "chem/screen/screen_groups.h"
#include "chem/screen/screen_inputs.h"
#include "chem/screen/set_bits.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

using Testing::SetBits;

// n slots, bit k on slot k: the runs listed (first slot, thresholds), every other slot
// a run of its own set at 1.
using Runs = std::vector<std::pair<std::size_t, std::vector<std::uint32_t>>>;
QZScreenSlots Slots(std::size_t n, const Runs& runs = {}) {
  QZScreenSlots slots(n);
  std::set<std::size_t> described;
  for (const auto& [first, thresholds] : runs) {
    std::vector<QZScreenSlots::Feature> features;
    for (const std::uint32_t t : thresholds) {
      described.insert(first + features.size());
      features.push_back({"slot " + std::to_string(first + features.size()), t});
    }
    slots.DescribeRun(first, std::move(features));
  }
  for (std::size_t s = 0; s < n; ++s)
    if (described.count(s) == 0) slots.DescribeRun(s, {{"slot " + std::to_string(s), 1}});
  QZScreenBitLayout layout(static_cast<std::uint32_t>(n), 0, 0, {});
  slots.Register(layout, 0, n - 1);
  return slots;
}

using Step = std::function<void(QZSubSearchScreen&, const QZScreenTarget&)>;

std::vector<std::uint32_t> OnMolecule(const Step& step, const std::string& smiles) {
  QZSubSearchScreen screen;
  step(screen, QZScreenTarget(*Testing::ScreenMolecule(smiles)));
  return SetBits(screen);
}

std::vector<std::uint32_t> OnQuery(const Step& step, const std::string& smarts) {
  QZSubSearchScreen screen;
  step(screen, QZScreenTarget(*Testing::ScreenQuery(smarts)));
  return SetBits(screen);
}

struct Case {
  const char* input;
  bool query;
  std::vector<std::uint32_t> slots;
};

void Check(const Step& step, const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(c.query ? OnQuery(step, c.input) : OnMolecule(step, c.input), c.slots) << c.input;
}

TEST(ScreenGroups, SaturatedFragments) {
  // The runs of the MDL and SMARTS tables: the fragment at 6 to 18 atoms, the two radius-1
  // counts, then atoms with at least 6 atoms within two bonds 5 and 6 times, with 7 1 to 6
  // times, with 8 1 to 4 times, with 9 once and twice.
  const QZScreenSlots slots = Slots(23, {{0, {6, 8, 10, 12, 14, 16, 18}},
                                         {7, {1, 2}},
                                         {9, {5, 6}},
                                         {11, {1, 2, 3, 4, 5, 6}},
                                         {17, {1, 2, 3, 4}},
                                         {21, {1, 2}}});
  const Step step = [&](QZSubSearchScreen& s, const QZScreenTarget& t) { QZScreenSaturatedFragments(s, t, slots, 0); };
  Check(step, {
                  {"CCCCC", false, {}},
                  {"CCCCCC", false, {0}},
                  // Two centres with seven atoms within two bonds; eight single-bonded atoms.
                  {"CC(C)(C)C(C)(C)C", false, {0, 1, 11, 12}},
                  {"[#6]-[#6](-[#6])(-[#6])-[#6](-[#6])(-[#6])-[#6]", true, {0, 1, 11, 12}},
                  // An open bond order breaks the single-bond fragment, not the neighbourhoods.
                  {"[#6]-[#6](-[#6])(-[#6])~[#6](-[#6])(-[#6])-[#6]", true, {11, 12}},
              });
  // The radius-1 slots 7 and 8 are never set, even for crowded atoms.
  for (const std::uint32_t slot : OnMolecule(step, "CC(C)(C)C(C)(C)C(C)(C)C(C)(C)C(C)(C)C")) {
    EXPECT_NE(slot, 7u);
    EXPECT_NE(slot, 8u);
  }
}

TEST(ScreenGroups, SmallRings) {
  const std::vector<std::string> common3{"[#6]1~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~1"};
  QZScreenPatterns commonRing3;
  QZAppendScreenPatterns(commonRing3, common3);
  const QZScreenSlots slots = Slots(6);
  const Step three = [&](QZSubSearchScreen& s, const QZScreenTarget& t) {
    QZScreenThreeMemberedRings(s, t, slots, 0, commonRing3);
  };
  Check(three, {
                   {"CCC", false, {}},
                   {"C1CC1", false, {0, 2}},
                   {"C1CO1", false, {0, 1, 3}},
                   {"C1CN1", false, {0, 1, 4}},
                   // A ring none of the common patterns describes.
                   {"C1CS1", false, {0, 1, 5}},
                   {"[#6]1-[#6]-[#8]-1", true, {0, 1, 3}},
                   {"[#6]1-[#6]-[#16]-1", true, {0, 1, 5}},
                   // An open element: no element ring, and no uncommon bit either.
                   {"[#6]1-[#6]-[*]-1", true, {0}},
               });
  QZScreenPatterns commonRing4;
  QZAppendScreenPatterns(commonRing4, {"[#6]1~[#6]~[#6]~[#6]~1"});
  const Step four = [&](QZSubSearchScreen& s, const QZScreenTarget& t) {
    QZScreenFourMemberedRings(s, t, slots, 0, commonRing4);
  };
  Check(four, {
                  {"C1CCC1", false, {0, 2}},
                  {"C1CNC1", false, {0, 1, 4, 5}},
                  {"C1COC1", false, {0, 1, 3, 5}},
                  {"C1CC2CCC12", false, {0, 2}},
              });
}

TEST(ScreenGroups, UncommonRingBit) {
  QZScreenPatterns common;
  QZAppendScreenPatterns(common, {"[#6]1~[#6]~[#6]~1"});
  QZSubSearchScreen screen;
  QZScreenSetUncommonRingBit(screen, *Testing::ScreenMolecule("C1CC1"), 3, 1, common);
  EXPECT_EQ(SetBits(screen), std::vector<std::uint32_t>{});
  QZScreenSetUncommonRingBit(screen, *Testing::ScreenMolecule("C1CC1"), 3, 2, common);
  EXPECT_EQ(SetBits(screen), std::vector<std::uint32_t>{3});
  QZSubSearchScreen queryScreen;
  QZScreenSetQueryUncommonRingBit(queryScreen, *Testing::ScreenQuery("[#6]1-[#6]-[#6]-1.[#6,#7]"), 3, 2, common);
  EXPECT_EQ(SetBits(queryScreen), std::vector<std::uint32_t>{});
  QZScreenSetQueryUncommonRingBit(queryScreen, *Testing::ScreenQuery("[#6]1-[#6]-[#6]-1"), 3, 2, common);
  EXPECT_EQ(SetBits(queryScreen), std::vector<std::uint32_t>{3});
}

// A family run at once sets the bits of its steps run one by one, on both sides, with and
// without the split; it answers whether the general pattern occurs.
TEST(ScreenGroups, RunFamilyIsRunSplitAndRunAll) {
  const QZMultiScreenPattern general("*1~*~*(~*)~*(~*)~*~*~1", {{0, 1}, {1, 2}});
  QZScreenPatterns common, uncommon;
  common.push_back(std::make_unique<QZScreenPattern>("*1~*~*(~[#6])~*(~[#6])~*~*~1", 2));
  common.push_back(std::make_unique<QZScreenPattern>("*1~*~*(~[#8])~*(~[#6])~*~*~1", 3));
  uncommon.push_back(std::make_unique<QZScreenPattern>("*1~*~*(~[#7])~*(~[#6])~*~*~1", 4));
  for (const bool split : {true, false}) {
    const Step family = [&](QZSubSearchScreen& s, const QZScreenTarget& t) {
      const bool occurs = t.RunFamily(s, general, split, 10, common, 11, uncommon);
      EXPECT_EQ(occurs, s.CountBits() > 0);
    };
    const Step oneByOne = [&](QZSubSearchScreen& s, const QZScreenTarget& t) {
      if (!t.Run(s, general)) return;
      t.RunAll(s, common);
      if (split) t.Split(s, general, 10, common, 11, uncommon);
    };
    for (const char* smiles : {"CCCC", "Cc1ccccc1C", "Cc1ccccc1O", "Cc1ccccc1N", "Oc1c(C)cccc1N", "Cc1c(C)c(C)c(C)cc1"}) {
      EXPECT_EQ(OnMolecule(family, smiles), OnMolecule(oneByOne, smiles)) << smiles << " " << split;
      EXPECT_EQ(OnQuery(family, smiles), OnQuery(oneByOne, smiles)) << smiles << " " << split << " (query)";
    }
    // One orto pair, neither common kind, explained by the uncommon pattern.
    const std::vector<std::uint32_t> expected = split ? std::vector<std::uint32_t>{0, 10} : std::vector<std::uint32_t>{0};
    EXPECT_EQ(OnMolecule(family, "Cc1ccccc1N"), expected) << split;
  }
}

TEST(ScreenGroups, LargeRings) {
  const QZScreenSlots slots = Slots(5);
  const Step step = [&](QZSubSearchScreen& s, const QZScreenTarget& t) { QZScreenLargeRings(s, t, slots, 0); };
  Check(step, {
                  {"C1CCCCCCCC1", false, {}},
                  {"C1CCCCCCCCCCC1", false, {0}},
                  {"C1CCCCCCCCCCCCCCC1", false, {2}},
                  // Ten ring atoms in two rings of five: no large ring.
                  {"C1CCCC1C1CCCC1", false, {}},
                  {"[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-[#6]-1", true, {1}},
              });
}

TEST(ScreenGroups, NitrogenGroups) {
  const QZScreenPatterns none;
  const QZScreenSlots slots = Slots(13);
  const Step step = [&](QZSubSearchScreen& s, const QZScreenTarget& t) {
    QZScreenNitrogenGroups(s, t, slots, 0, none);
  };
  Check(step, {
                  {"NCC", false, {0}},
                  {"NC=C", false, {1}},
                  {"NC=N", false, {3}},
                  {"CN(C)C", false, {9}},
                  {"CC(C)N", false, {0, 6}},
                  // Aromatic bonds stand for the single and the double bond of N-C=C.
                  {"c1ccncc1", false, {1}},
                  {"C1CCNCC1", false, {0}},
                  {"CN1CCCC1", false, {0, 9}},
                  {"C1CN2CCC1CC2", false, {0, 9, 12}},
                  {"[#7]-[#6]-[#6]", true, {0}},
                  {"[#7]~[#6]-[#6]", true, {}},
              });
}

TEST(ScreenGroups, NitrogenOxygenGroups) {
  const QZScreenPatterns none;
  const QZScreenSlots slots = Slots(10);
  const Step step = [&](QZSubSearchScreen& s, const QZScreenTarget& t) {
    QZScreenNitrogenOxygenGroups(s, t, slots, 0, none);
  };
  Check(step, {
                  {"NC(=O)C", false, {1, 7}},
                  {"C[N+](=O)[O-]", false, {3, 4, 5, 8}},
                  {"N=C=O", false, {2}},
                  {"NC(=O)O", false, {0, 1, 6}},
                  {"[#7]-[#6](=[#8])-[#6]", true, {1, 7}},
              });
}

}  // namespace
}  // namespace QZChem
