// The SMARTS screen's features: which description each registration carries and which
// bit it gets. The bits are a stored format (every stored SMARTS screen holds its bits
// there), so the descriptions, their order and the table are pinned exactly, the odd
// texts included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_smarts.h"
#include "chem/screen/smarts_screen_creator.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "system/error_capture.h"

namespace QZChem {

// The creator's lists, for the counts of setters and patterns.
struct QZSMARTSScreenTableAccess {
  using Creator = QZSMARTSSubSearchScreenCreator;
  // The pointers are borrowed from the creator and stay valid only while it lives. A gate that was
  // never built shows up as a null entry, so callers check each one before reading its bits.
  static std::vector<const QZScreenSetterBase*> Gates(const Creator& c) {
    return {c.nitrogenGate.get(), c.oxygenGate.get(), c.sulphurGate.get(), c.phosphorusGate.get(),
            c.halideGate.get(),   c.noGate.get(),     c.osGate.get(),      c.nosGate.get()};
  }
  // Points at the creator's own lists rather than copying them, so the caller must not outlive the
  // creator. A setter list added to the creator has to be added here too, or its setters drop out
  // of the totals and the bit set compared in SettersAndPatterns.
  static std::vector<const QZScreenSetters*> SetterLists(const Creator& c) {
    return {&c.bondSetters,       &c.chargeSetters,  &c.carbonSetters, &c.nitrogenSetters, &c.oxygenSetters,
            &c.sulphurSetters,    &c.phosphorusSetters, &c.halogenSetters, &c.elementSetters, &c.noSetters,
            &c.osSetters,         &c.nosSetters};
  }
  static const QZScreenPatterns& PoPatterns(const Creator& c) { return c.poPatterns; }
  static const QZScreenPatterns& ButanePatterns(const Creator& c) { return c.butanePatterns; }
};

namespace {

using Access = QZSMARTSScreenTableAccess;
// Length of the permutation table and of the screen: registration numbers and bit numbers both run
// from 0 to 895.
constexpr std::int32_t kBits = 896;
// Registrations in use are 0 to 875, which leaves 896 - 876 = 20 table entries without a feature.
constexpr std::int32_t kRegistered = 876;

// Built on first use and shared by the tests. It is const because registering one more text would
// move the layout's next number for every test that runs later; a test that registers must build a
// creator of its own.
const QZSMARTSSubSearchScreenCreator& Creator() {
  static const QZSMARTSSubSearchScreenCreator creator;
  return creator;
}

// Goes from registration number to bit through the permutation, then asks the layout which text
// owns that bit. Registration 0, for example, maps to bit 441, whose text is "carbon fragment 8".
// The argument indexes the table unchecked, so it must lie in 0 to 895.
std::string Description(std::int32_t registration) {
  return Creator().GetBitLayout().GetDescription(QZSMARTSScreenBitPermutation[registration]);
}

TEST(SmartsScreenTable, TypeAndLayout) {
  const QZSubSearchScreenType& type = Creator().GetScreenType();
  EXPECT_EQ(type.GetTypeId(), 3);
  EXPECT_EQ(type.GetName(), "SMARTS SubSearch Screen");
  EXPECT_EQ(type.GetNumBits(), kBits);
  EXPECT_EQ(type.GetVersion(), 144);
  // Compares addresses, not contents: the creator must hand out the very object that the lookup by
  // id and version returns, so code may tell screen types apart by pointer.
  EXPECT_EQ(&type, QZGetSubSearchScreenType(3, 144));  // the stored screens' type
  EXPECT_EQ(Creator().GetBitLayout().GetHashRangeCount(), 0);
  // 876 distinct descriptions, the last the last four-atom chain.
  EXPECT_EQ(Creator().GetBitLayout().GetNextNumber(), kRegistered);
  // Pins the end of the order as well as the count: a feature inserted earlier would push this
  // text off number 875 even if another one were dropped to keep the total at 876.
  EXPECT_EQ(Description(875), "'butane' [$(C~C~P~C),$(C~C~C~P),$(C~O~P~S)]");
}

// Sorting a copy and comparing it with 0 to 895 shows that each bit occurs exactly once. A
// repeated entry would make two features share a bit and leave another bit unreachable.
TEST(SmartsScreenTable, PermutationTable) {
  const std::vector<std::int32_t> table(QZSMARTSScreenBitPermutation, QZSMARTSScreenBitPermutation + kBits);
  std::vector<std::int32_t> sorted = table;
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t i = 0; i < kBits; ++i) ASSERT_EQ(sorted[i], i) << "not a permutation of 0..895";
  const std::vector<std::int32_t> first(table.begin(), table.begin() + 8);
  // The permutation check accepts any reordering, so the actual values are sampled at the start
  // and the end of the table.
  EXPECT_EQ(first, (std::vector<std::int32_t>{441, 19, 194, 345, 482, 575, 78, 362}));
  // Entries 876 to 895 are never handed out: no feature owns their bits.
  const std::vector<std::int32_t> last(table.begin() + kRegistered, table.end());
  // This run is not a plain countdown: 873 stands where 885 would be expected. It is therefore
  // written out in full instead of being computed.
  EXPECT_EQ(last, (std::vector<std::int32_t>{893, 892, 891, 890, 889, 888, 887, 886, 873, 884, 883, 882, 881, 880,
                                             879, 878, 877, 876, 875, 874}));
  // The layout answers with an empty text for a bit that no registration owns.
  for (const std::int32_t bit : last) EXPECT_EQ(Creator().GetBitLayout().GetDescription(bit), "") << bit;
}

// Slots give the fixed features a dense numbering, independent of the patterns and setters
// registered between them. GetSlotBits maps a slot to its final bit, with the permutation already
// applied, so slot 0 holds 441 and not 0.
TEST(SmartsScreenTable, SlotBits) {
  const std::vector<std::int32_t>& slots = Creator().GetSlotBits();
  ASSERT_EQ(slots.size(), 896u);
  EXPECT_EQ(slots[0], 441);
  // Slots 0 to 46 are registrations 0 to 46; the 21 fused-ring and framework patterns
  // come next, so slots 47 to 132 are registrations 68 to 153.
  for (std::int32_t s = 0; s <= 46; ++s) EXPECT_EQ(slots[s], QZSMARTSScreenBitPermutation[s]) << s;
  for (std::int32_t s = 47; s <= 132; ++s) EXPECT_EQ(slots[s], QZSMARTSScreenBitPermutation[s + 21]) << s;
  // Slots 0 to 182 each hold a bit of their own; the rest stay 0.
  const std::set<std::int32_t> distinct(slots.begin(), slots.begin() + 183);
  // Two slots sharing a bit would shrink the set below 183.
  EXPECT_EQ(distinct.size(), 183u);
  // Zero is filler here, but bit 0 is also a real bit: it is not among the twenty unowned ones, so
  // some registered feature has it. Reading a slot above 182 would therefore silently hit that
  // feature.
  for (std::int32_t s = 183; s < kBits; ++s) EXPECT_EQ(slots[s], 0) << s;
}

// Registrations by number: the description registered and, for a fixed feature, its slot
// (-1 for none). At least one per block of the table, so that a registration that moves
// fails here; the odd texts (blanks, typos) are the screen's own and pinned as they are.
struct Registration {
  // Position in registration order, which is the index into QZSMARTSScreenBitPermutation.
  std::int32_t number;
  // Index into GetSlotBits. It falls behind the number as features without a slot are registered:
  // number 68 has slot 47, 21 behind, and number 160 has slot 133, 27 behind.
  std::int32_t slot;
  // The exact text, compared character by character, blanks included.
  const char* description;
};

// Rows are ordered by number. A feature inserted in the middle of the creator's order shifts every
// later number, so the first row that fails points to the block where the order changed.
constexpr Registration kRegistrations[] = {
    // Fixed families.
    {0, 0, "carbon fragment 8"},
    {11, 11, "saturated carbon fragment 16"},
    {16, 16, "carbon ring fragment 16"},
    {17, 17, "saturated fragment 6"},
    {23, 23, "saturated fragment 18"},
    {24, 24, "4 min neighbors (radius 1) (1X)"},
    {27, 27, "6 min neighbors (radius 2) (6X)"},
    {33, 33, "7 min neighbors (radius 2) (6X)"},
    {39, 39, "9 min neighbors (radius 2) (2X)"},
    {40, 40, "min 10 atoms ring system"},
    {45, 45, "fused ring atoms (5X)"},
    {46, 46, "bridge head atom"},
    // Ring topology.
    {47, -1, "fused ring *1~*~*~*2~*~1~*~*~*~2"},
    {51, -1, "fused ring *1~*~*~*2~*~1~*~*~*~*~2 (2X)"},
    {53, -1, "fused ring *1~*~*~*~*2~*~1~*~*~*~*~2 (2X)"},
    {54, -1, "ring framework *1~*~*~*~*~1~*2~*~*~*~*~2"},
    {67, -1, "ring framework *1~*~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2"},
    // Rings by size.
    {68, 47, "3-membered ring"},
    {73, 52, "3-membered uncommon"},
    {79, 58, "4-membered uncommon"},
    {80, 59, "5-membered ring (1X)"},
    {86, 65, "5-membered ring min 4 carbons"},
    {92, 71, "5-membered aromatic ring exactly 1 N"},
    {93, 72, "5-membered aromatic ring min 1 N"},
    {99, 78, "5-membered carbon ring"},
    {107, 86, "5-membered S~C~N~C~C"},
    {108, 87, "5-membered uncommon"},
    {111, 90, "6-membered ring (3X)"},
    {116, 95, "6-membered ring min 5 carbons"},
    {122, 101, "6-membered aromatic ring (2X)"},
    {130, 109, "6-membered carbon ring (2X)"},
    {135, 114, "6-membered N~C~C~N~C~C"},
    {137, 116, "6-membered uncommon"},
    {141, 120, "7-membered aromatic ring"},
    {148, 127, "9-membered ring min 2 hetero"},
    {149, 128, "10-12-membered ring"},
    {153, 132, "25-30-membered ring"},
    // Ring substitution: "rate" in four families, "rare" in one; "para: " in one list.
    {154, -1, "5-membered orto *1~*~*(~*)~*(~*)~*~1 (1X)"},
    {159, -1, "5-membered orto *1~*~*(~N)~*(~C)~*~1"},
    {160, 133, "5-membered orto uncommon"},
    {161, 134, "5-membered orto rate"},
    {162, -1, "5-membered orto atom *~1*~*~N~*~1~C"},
    {168, -1, "5-membered orto atom *~1*~*~N~*~1~S"},
    {171, -1, "5-membered meta *1~*(~*)~*~*(~*)~*~1 (3X)"},
    {176, 136, "5-membered meta rate"},
    {184, -1, "6-membered orto *1~*~*(~*)~*(~*)~*~*~1 (4X)"},
    {193, 138, "6-membered orto rate"},
    {210, 139, "6-membered meta uncommon"},
    {211, 140, "6-membered meta rare"},
    {221, -1, "6-membered para: *1~*(~C)~*~*~*(~C)~*~1"},
    {228, 142, "6-membered para rate"},
    {233, -1, "6-membered para atom *~1*~O~*~*~*~1~O"},
    // Exocyclic ring features.
    {234, -1, "ring exo *1~*~*~*~*~1-C (1X)"},
    {238, -1, "ring exo *1~*~*~*~*~1~C (3X)"},
    {253, -1, "ring exo *1~*~*~*~*~*~1~N (2X)"},
    {266, -1, "ring exo [!r0](~[!r0])(~[!r0])~S (1X)"},
    {270, -1, "ring exo [!r0](~[!r0])(~[!r0])~[F,Cl,Br,I] (3X)"},
    {271, -1, "ring exo *1~*~*~*~*~1~*~N (1X)"},
    {279, -1, "ring exo *1~*~*~*~*~1~*~O (1X)"},  // the element is the outer loop
    {294, -1, "ring exo *1~*~*~*~*~*~1~*~*~*~*~S (1X)"},
    {295, -1, "ring exo [r3,r4,r7,r8](~[!r0])(~[!r0])~*~N (1X)"},
    {306, -1, "ring exo [r3,r4,r7,r8](~[!r0])(~[!r0])~*~*~*~*~S (1X)"},
    {314, -1, "ring exo [!r0](~[!r0])(~[!r0])~*~*~*~*~[F,Cl,Br,I] (2X)"},
    // Setters: a single threshold of 1 registers the bare description.
    {315, -1, "triple (1X)"},
    {319, -1, "aliphatic double (3X)"},
    {320, -1, "aliphatic N~*"},
    {323, -1, "aliphatic P~*"},
    {327, -1, "aliphatic C=*"},
    {331, -1, "chain single"},
    {336, -1, "chain P~!@*"},
    {342, -1, "chain S=!@*"},
    {345, -1, "bond C= (3X)"},
    {346, -1, "bond =C="},
    {350, -1, "bond N-  (2X)"},
    {356, -1, "bond N# "},
    {369, -1, "bond S=  (2X)"},
    {371, -1, "any charge (2X)"},
    {375, -1, "[O-]"},
    {376, -1, "carbon [CH0]"},
    {386, -1, "carbon [CD3]"},
    {387, -1, "nitrogen  (1X)"},
    {390, -1, "nitrogen  (4X)"},
    {391, -1, "nitrogen aromatic (1X)"},
    {408, -1, "nitrogen min val 4"},
    {412, -1, "nitrogen [NX3] (2X)"},
    {419, -1, "nitrogen [ND3]"},
    {420, -1, "oxygen (1X)"},
    {424, -1, "oxygen aromatic"},
    {438, -1, "oxygen [OD2]"},
    {441, -1, "sulphate  (3X)"},
    {442, -1, "sulphate  aromatic"},
    {450, -1, "sulphate  min val 6"},
    {454, -1, "sulphate  [SH1]"},
    {456, -1, "phosphate (2X)"},
    {457, -1, "phosphate aromatic"},
    {464, -1, "phosphate [PX4]"},
    {467, -1, "halide (3X)"},
    {469, -1, "Cl (2X)"},
    {473, -1, "F  (2X)"},
    {474, -1, "I "},
    {475, -1, "B "},
    {476, -1, "Si"},
    {480, -1, "![H,C,N,O,S] (2X)"},
    {484, -1, "metal and ![Na,Mg,Zn,Fe]"},
    {485, -1, "[N,O]  (1X)"},
    {490, -1, "[N,O] ~ [N,O]  (2X)"},
    {494, -1, "[N,O] - exo (2X)"},
    {499, -1, "[O,S]  (3X)"},
    {506, -1, "[O,S] - exo"},  // the {O, S} group's only "- exo"
    {508, -1, "[O,S] = exo (2X)"},
    {512, -1, "[N,O,S]  (4X)"},
    {522, -1, "[N,O,S] = exo (2X)"},
    // Element environments.
    {523, 143, "N-C-C"},
    {535, 155, "N(~C)(~C)~C (in ring)"},
    {536, -1, "N pattern C~N(~C)~C"},
    {593, -1, "N pattern C~C(~C)~N~C~N"},
    {594, 156, "O-C-C"},
    {606, 168, "C(~C)(~C)~O (in ring)"},
    {607, -1, "O pattern C~C(~O)~O"},
    {651, -1, "O pattern C~C(~C)~C~C~O"},
    {652, 169, "S pattern S~C~S"},
    {653, 170, "S pattern  C(-C)(-C)-S"},  // two blanks
    {665, -1, "S pattern S(~C)~C~C~C~C"},
    {666, 171, "N-C-O"},
    {675, 180, "C(-N)(-N)=O"},
    {676, -1, "NO pattern C~N(~O)~O"},
    {736, -1, "NO pattern C~C(~C(~N)~O)~N"},
    {737, -1, "NS pattern S~C(~N)~N"},
    {757, -1, "OS pattern S(~O)(~O)~O"},
    {766, -1, "PO pattern P(~O)(~O)~O"},
    {767, -1, "NOS pattern S(~N)(~O)~O"},
    {780, -1, "halide pattern C~C(~C)~F"},
    {801, -1, "halide pattern Br~C~C(~C)~N"},
    // Chains.
    {802, -1, "'propane' C~C~C"},
    {827, -1, "'propane' Br~C~C"},
    {828, 181, "'propane' uncommon"},
    {829, 182, "'propane' rare"},
    {830, -1, "'butane' [$(C~C~N~C),$(C~C~C~N)]"},
    {832, -1, "'butane' N~C~C~O"},
    {853, -1, "'butane' [$(C~O~P~O),$(C~C~O~P),$(C~C~P~O),$(O~C~P~O),$(P~C~P~O),$(C~O~P~C)]"},
};

// Rows with slot -1 have only their text checked; nothing here proves that such a feature has no
// slot.
TEST(SmartsScreenTable, Registrations) {
  const std::vector<std::int32_t>& slots = Creator().GetSlotBits();
  for (const Registration& r : kRegistrations) {
    const std::int32_t bit = QZSMARTSScreenBitPermutation[r.number];
    EXPECT_EQ(Description(r.number), r.description) << r.number;
    if (r.slot >= 0) EXPECT_EQ(slots[r.slot], bit) << "slot " << r.slot << " '" << r.description << "'";
  }
}

// Texts next to the registered ones are not registered: each takes a new number.
TEST(SmartsScreenTable, NearMissesAreNotRegistered) {
  // Registers into a creator of its own, because each RegisterFeature call below changes the
  // layout.
  QZSMARTSSubSearchScreenCreator creator;
  QZScreenBitLayout& layout = creator.GetBitLayout();
  // Each text differs slightly from a registered one: "nitrogen (1X)" has one blank where the
  // registered text has two, and "5-membered orto rare" stands beside the registered "rate".
  // Tidying a description in the creator to one of these forms makes the test fail.
  const char* const misses[] = {
      "[O,S] - exo (1X)",      "[O,S] - exo (2X)", "nitrogen (1X)",       "sulphate aromatic",
      "5-membered orto rare",  "6-membered meta rate", "6-membered ring min 4 carbons", "PO pattern [#15](~[#8])(~[#8])~[#8]",
      "S pattern C(-C)(-C)-S", "N pattern N-C-C",  "3-membered ring ",   "I  (1X)",
      "bond =C= (1X)",         "'butane' C~C~P~C",
  };
  // Starts at 876. The 14 texts take table entries 876 to 889, which still fits below 896; a list
  // of more than 20 texts would read past the table.
  std::int32_t next = layout.GetNextNumber();
  for (const char* miss : misses) {
    EXPECT_EQ(layout.RegisterFeature(miss), QZSMARTSScreenBitPermutation[next]) << "'" << miss << "'";
    // The increment inside the macro is fine, since gtest evaluates each argument once; next then
    // names the entry that the following text must get.
    EXPECT_EQ(layout.GetNextNumber(), ++next) << miss;
  }
}

// Counts setters and bits over gates and lists together, then compares the bits themselves with
// the expected block of registrations.
TEST(SmartsScreenTable, SettersAndPatterns) {
  std::size_t setters = 0, bits = 0;
  for (const QZScreenSetterBase* gate : Access::Gates(Creator())) {
    // Stops the test before a missing gate is dereferenced in the next lines.
    ASSERT_NE(gate, nullptr);
    ++setters;
    bits += gate->GetBits().size();
  }
  for (const QZScreenSetters* list : Access::SetterLists(Creator()))
    for (const auto& setter : *list) {
      ++setters;
      bits += setter->GetBits().size();
    }
  EXPECT_EQ(setters, 133u);
  // Registrations 315 to 522 are 522 - 315 + 1 = 208 bits. This total counts repeats while the set
  // below does not, so both checks passing means that no bit belongs to two setters.
  EXPECT_EQ(bits, 208u);
  // The setters' bits are registrations 315 to 522.
  std::set<std::int32_t> expected(QZSMARTSScreenBitPermutation + 315, QZSMARTSScreenBitPermutation + 523);
  std::set<std::int32_t> found;
  for (const QZScreenSetterBase* gate : Access::Gates(Creator()))
    for (const QZScreenFeatureBit& b : gate->GetBits()) found.insert(b.bit);
  for (const QZScreenSetters* list : Access::SetterLists(Creator()))
    for (const auto& setter : *list)
      for (const QZScreenFeatureBit& b : setter->GetBits()) found.insert(b.bit);
  EXPECT_EQ(found, expected);

  // The SMARTS that is matched and the text that is registered differ: the pattern uses atomic
  // numbers, the description element letters. Only the description is the feature's key, which is
  // why the SMARTS form appears among the near misses above.
  const QZScreenPatterns& po = Access::PoPatterns(Creator());
  ASSERT_EQ(po.size(), 1u);
  EXPECT_EQ(po[0]->GetSmarts(), "[#15](~[#8])(~[#8])~[#8]");
  EXPECT_EQ(Creator().GetBitLayout().GetDescription(po[0]->GetBit()), "PO pattern P(~O)(~O)~O");

  const QZScreenPatterns& butanes = Access::ButanePatterns(Creator());
  // The 46 chains are registrations 830 to 875.
  ASSERT_EQ(butanes.size(), 46u);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test. It
  // counts the patterns written as alternatives, 27 of 46; the other 19 are single chains.
  const auto ors = std::count_if(butanes.begin(), butanes.end(),
                                 [](const auto& p) { return p->GetSmarts().rfind("[$(", 0) == 0; });
  EXPECT_EQ(ors, 27);
  // The list keeps registration order, so its last pattern owns the last registered bit.
  EXPECT_EQ(butanes.back()->GetBit(), QZSMARTSScreenBitPermutation[875]);
  // One bit stands for three different chains here, so a set bit says that at least one of them
  // occurs, not which.
  EXPECT_EQ(butanes.back()->GetSmarts(), "[$([#6]~[#6]~[#15]~[#6]),$([#6]~[#6]~[#6]~[#15]),$([#6]~[#8]~[#15]~[#16])]");
}

// The ring-topology SMARTS of the framework test and the ring-substitution atom patterns
// are read as written: bonds left out are the SMARTS default, and "~~" is one any-bond.
// Their texts are also the feature keys, so they may not be tidied.
TEST(SmartsScreenTable, PatternsCompileAsWritten) {
  // In "*1~*2~*~*(~*~2)~*~*1" seven atoms are joined by six written bonds plus two ring closures,
  // eight in all. Ring 1 opens and closes without a bond symbol, so that one bond is the default.
  // In "*~1*~*~[#7]~*~1~[#6]" the "~" belongs to the ring closure, and the default bond is the
  // unwritten one between the first two atoms.
  const struct {
    const char* smarts;
    unsigned atoms, bonds, defaultBonds;
  } cases[] = {
      {"*1~*~*~2~*~*~*~1~*~2", 7, 8, 0},
      {"*1~*2~*~*(~*~2)~*~*1", 7, 8, 1},
      {"*1~*~*~2*~*~1~*~2", 6, 7, 1},
      {"*1~*~*~2~*~*~*~1~*~*~2", 8, 9, 0},
      {"*1~*~*~2~*~*~*(~*~1)~*~2", 8, 9, 0},
      {"*1~*~*~*~~2*~*~*~*(~*~1)~*~2", 10, 11, 1},
      {"*~1*~*~[#7]~*~1~[#6]", 6, 6, 1},
      {"*~1*~[#7]~*~*(~[#6])~1", 6, 6, 1},
      {"*~1*~*~*~[#7]~*~1~[#6]", 7, 7, 1},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so a message from one pattern is not counted against the next.
    QZSystem::QZErrorCapture capture;
    std::unique_ptr<QZQMolBase> query;
    QZQMolBase::New(query);
    // A failed parse ends the whole test, since the counts below would mean nothing on a
    // half-built query.
    ASSERT_TRUE(QZParseSmarts(*query, c.smarts, 0)) << c.smarts;
    // Parsing must also be silent: a pattern that is accepted with a warning, such as one about
    // "~~", fails here.
    EXPECT_EQ(capture.Text(), "") << c.smarts;
    EXPECT_EQ(query->NumAtoms(), c.atoms) << c.smarts;
    EXPECT_EQ(query->NumBonds(), c.bonds) << c.smarts;
    unsigned defaults = 0;
    // The unique_ptr takes ownership of the iterator that GetQBonds returns and frees it at the
    // end of each case.
    const std::unique_ptr<QZQBondIter> bonds(query->GetQBonds());
    for (; bonds->IsValid(); bonds->Next()) defaults += bonds->Target()->GetExpr()->GetKind() == 23 ? 1 : 0;
    EXPECT_EQ(defaults, c.defaultBonds) << c.smarts;
  }
}

}  // namespace
}  // namespace QZChem
