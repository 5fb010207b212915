// The Molecule screen's features: which description each registration carries and which
// bit it gets. The bits are a stored format (every stored Molecule screen holds its bits
// there), so the descriptions, their order and the table are pinned exactly, the odd
// texts included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/screen_permutations.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// The screen's size in bits. The permutation table is read to this length and the slot vector must
// have it too, so bits, registration numbers and slots all run from 0 to 767 here.
constexpr std::int32_t kBits = 768;

// Built on the first call and kept for the whole run, so the tests that only read share one
// creator. The tests that call RegisterFeature build their own, because that call needs a layout
// that is not const and would otherwise act on state shared between tests.
const QZMoleculeSubSearchScreenCreator& Creator() {
  static const QZMoleculeSubSearchScreenCreator creator;
  return creator;
}

TEST(MoleculeScreenTable, TypeAndLayout) {
  const auto& creator = Creator();
  const QZSubSearchScreenType& type = creator.GetScreenType();
  EXPECT_EQ(type.GetTypeId(), 1);
  EXPECT_EQ(type.GetName(), "Molecule SubSearch Screen");
  EXPECT_EQ(type.GetNumBits(), kBits);
  EXPECT_EQ(type.GetVersion(), 144);
  // Compares addresses, not contents: the creator must hand out the very object that the lookup by
  // type id and version finds. A copy with equal fields would fail here.
  EXPECT_EQ(&type, QZGetSubSearchScreenType(1, 144));  // the stored screens' type
  const QZScreenBitLayout& layout = creator.GetBitLayout();
  // Numbers are given out from 0, so a next number equal to the bit count means 767 was the last
  // one given and no bit is free. NearMissesAreNotRegistered depends on this full layout.
  EXPECT_EQ(layout.GetBitCount(), 768u);
  EXPECT_EQ(layout.GetHashRangeCount(), 0);
  // Every entry of the table taken: 768 distinct descriptions.
  EXPECT_EQ(layout.GetNextNumber(), 768);
}

// Checks the table in two ways. The sorted copy shows that each bit occurs exactly once, so no two
// registrations share one, but it would miss two entries that changed places. The pinned rows
// catch that for the entries they list. The other tests mostly take their expected bits from this
// same table, so a changed entry could pass there unseen.
TEST(MoleculeScreenTable, PermutationTable) {
  const std::vector<std::int32_t> table(QZMoleculeScreenBitPermutation, QZMoleculeScreenBitPermutation + kBits);
  // Sorting works on a second copy because the checks below still need the table in entry order.
  std::vector<std::int32_t> sorted = table;
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t i = 0; i < kBits; ++i) {
    // A duplicate goes with a missing value and shifts the sorted entries between the two, so one
    // wrong entry can break many positions. The assertion stops at the first.
    ASSERT_EQ(sorted[i], i) << "not a permutation of 0..767";
    // With no entry mapping to itself, code that uses a registration number as a bit without going
    // through the table is wrong for every registration, and cannot pass by luck on some.
    EXPECT_NE(table[i], i) << "fixed point at " << i;
  }
  // The first eight and last four entries, then a few from the middle. Entries 523 and 25 hold the
  // lowest and highest bit, 0 and 767. Bits 300, 538 and 666 (entries 0, 348 and 49) are also
  // written as plain numbers in the molecule tests, so they have to agree with these rows.
  const struct {
    std::int32_t entry, bit;
  } rows[] = {{0, 300},   {1, 233},   {2, 118},   {3, 245},   {4, 372}, {5, 318}, {6, 19}, {7, 265},
              {764, 716}, {765, 720}, {766, 726}, {767, 727}, {348, 538}, {523, 0}, {25, 767}, {49, 666}};
  for (const auto& row : rows) EXPECT_EQ(table[row.entry], row.bit) << "entry " << row.entry;
}

// A slot leads to a bit through a registration number: slot, then registration, then table entry.
// The two numberings agree up to 49 and part after that, since slot 50 belongs to registration 71
// ("3-membered ring ") and holds table[71].
TEST(MoleculeScreenTable, SlotBits) {
  const std::vector<std::int32_t>& slots = Creator().GetSlotBits();
  // Stops the test on a wrong size, since the lines below index up to slot 767.
  ASSERT_EQ(slots.size(), 768u);
  EXPECT_EQ(slots[0], 300);   // "carbon fragment 8"
  EXPECT_EQ(slots[49], 666);  // "bridge head atom"
  // Slots 0 to 49 are registrations 0 to 49.
  for (std::int32_t s = 0; s < 50; ++s) EXPECT_EQ(slots[s], QZMoleculeScreenBitPermutation[s]) << s;
  // Slots 0 to 139 each hold a bit of their own; the rest stay 0.
  std::set<std::int32_t> distinct(slots.begin(), slots.begin() + 140);
  EXPECT_EQ(distinct.size(), 140u);
  // The 0 here is filler, yet 0 is also a real bit, the one table entry 523 maps to. An unused
  // slot therefore cannot be told by its value, and code that walks the slots has to stop at 139.
  for (std::int32_t s = 140; s < kBits; ++s) EXPECT_EQ(slots[s], 0) << s;
}

// Registrations by number: the description registered and, for a fixed feature, its slot
// (-1 for none). At least one per block of the table, so that a registration that moves
// fails here; the odd texts (blanks, typos) are the screen's own and pinned as they are.
struct Registration {
  // Position in the order of registration, and the index into the permutation table.
  std::int32_t number;
  // Cannot be worked out from the number: registrations 87, 90 and 106 have slots 55, 62 and 57.
  std::int32_t slot;
  const char* description;
};

// A sample in number order, not the full list. A shift shows up in every later row: if one more
// description were registered at 60, the one now at 70 would become 71 and answer table[71], while
// its row still expects table[70].
constexpr Registration kRegistrations[] = {
    // Fixed families.
    {0, 0, "carbon fragment 8"},
    {4, 4, "carbon fragment 16"},
    {5, 5, "saturated carbon fragment 4"},
    {16, 16, "carbon ring fragment 16"},
    {23, 23, "saturated fragment 20"},
    {24, 24, "4 min neighbors (radius 1) (1X)"},
    {26, 26, "6 min neighbors (radius 2) (5X)"},
    {35, 35, "7 min neighbors (radius 2) (6X)"},
    {41, 41, "9 min neighbors (radius 2) (2X)"},
    {45, 45, "min 16 atoms ring system"},
    {47, 47, "fused ring atoms (3X)"},
    {49, 49, "bridge head atom"},
    // Ring topology.
    {50, -1, "fused ring *1~*~*~*2~*~1~*~*~*~2"},
    {54, -1, "fused ring *1~*~*~*2~*~1~*~*~*~*~2 (2X)"},
    {56, -1, "fused ring *1~*~*~*~*2~*~1~*~*~*~*~2 (2X)"},
    {57, -1, "ring framework *1~*~*~*~*~1~*2~*~*~*~*~2"},
    {70, -1, "ring framework *1~*~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2"},
    // Small rings: two texts end in a blank.
    {71, 50, "3-membered ring "},
    {72, 51, "3-membered ring min 1 hetero"},
    {73, 52, "4-membered ring "},
    {74, 53, "4-membered ring min 1 hetero"},
    // Five-membered rings.
    {75, -1, "5-membered ring *1~*~*~*~*~1 (1X)"},
    {78, -1, "5-membered ring N1~C~C~C~C~1"},
    {85, -1, "5-membered ring S1~C~C~C~C~1"},
    {86, 54, "5-membered ring uncommon"},
    {87, 55, "5-membered ring rare"},
    {90, 62, "5-membered ring min 2 hetero"},
    {95, 67, "5-membered ring min 1 S"},
    {97, -1, "5-membered aromatic ring a1:a:a:a:a:1 (2X)"},
    {104, -1, "5-membered aromatic ring s1:c:n:c:c:1"},
    {106, 57, "5-membered aromatic ring rare"},
    {107, -1, "5-membered saturated ring *1-*-*-*-*-1 (1X)"},
    {111, -1, "5-membered saturated ring O1-C-C-C-C-1"},
    {113, 59, "5-membered saturated ring rare"},
    // Six-membered and larger rings.
    {117, -1, "6-membered ring *1~*~*~*~*~*~1 (4X)"},
    {123, -1, "6-membered ring O1~C~C~N~C~C~1"},
    {124, 68, "6-membered ring uncommon"},
    {128, 76, "6-membered ring min 2 hetero (1X)"},
    {133, 81, "6-membered ring min 1 S"},
    {136, -1, "6-membered aromatic ring a1:a:a:a:a:a:1 (3X)"},
    {137, -1, "6-membered aromatic ring c1:c:c:c:c:c:1 (1X)"},
    {142, -1, "6-membered aromatic ring n1:c:c:n:c:c:1"},
    {144, 71, "6-membered aromatic ring rare"},
    {146, -1, "6-membered saturated ring *1-*-*-*-*-*-1 (2X)"},
    {151, -1, "6-membered saturated ring O1-C-C-N-C-C-1"},
    {153, 73, "6-membered saturated ring rare"},
    {154, -1, "6-membered aliphatic A1=A-A-A-A-A-1"},
    {156, -1, "6-membered aliphatic A1=A-A-A=A-A-1"},
    {157, 82, "7-membered ring"},
    {163, 88, "20-30-membered ring"},
    // Ring substitution: "rate" in four families, "rare" in one; "para: " in one list.
    {164, -1, "5-membered orto *1~*~*(~*)~*(~*)~*~1 (1X)"},
    {169, -1, "5-membered orto *1~*~*(~N)~*(~C)~*~1"},
    {170, 89, "5-membered orto uncommon"},
    {171, 90, "5-membered orto rate"},
    {172, -1, "5-membered orto atom *~1*~*~N~*~1~C"},
    {178, -1, "5-membered orto atom *~1*~*~N~*~1~S"},
    {181, -1, "5-membered meta *1~*(~*)~*~*(~*)~*~1 (3X)"},
    {186, 92, "5-membered meta rate"},
    {190, -1, "5-membered meta atom *~1*~N~*~*(~N)~1"},
    {194, -1, "6-membered orto *1~*~*(~*)~*(~*)~*~*~1 (4X)"},
    {201, -1, "6-membered orto *1~*~*(~C)~*(~S)~*~*~1"},
    {203, 94, "6-membered orto rate"},
    {208, -1, "6-membered orto atom *~1*~*~*~N~*~1~O"},
    {213, -1, "6-membered meta *1~*~*(~C)~*~*(~C)~*~1"},
    {221, 96, "6-membered meta rare"},
    {226, -1, "6-membered meta atom *~1*~*~O~*~*~1~O"},
    {230, -1, "6-membered para *1~*(~*)~*~*~*(~*)~*~1 (4X)"},
    {231, -1, "6-membered para: *1~*(~C)~*~*~*(~C)~*~1"},
    {236, -1, "6-membered para: *1~*(~C)~*~*~*(~S)~*~1"},
    {237, 97, "6-membered para uncommon"},
    {238, 98, "6-membered para rate"},
    {239, -1, "6-membered para atom *~1*~N~*~*~*~1~C"},
    {243, -1, "6-membered para atom *~1*~O~*~*~*~1~O"},
    // Exocyclic ring features.
    {244, -1, "ring exo *1~*~*~*~*~1-C (1X)"},
    {247, -1, "ring exo *1~*~*~*~*~1=C (1X)"},
    {272, -1, "ring exo [r5,r6](~[!r0])(~[!r0])=N (1X)"},
    {294, -1, "ring exo [r3,r4,r7,r8](~[!r0])(~[!r0])~S (1X)"},
    {297, -1, "ring exo [!r0](~[!r0])(~[!r0])~[F,Cl,Br,I] (3X)"},
    {299, -1, "ring exo [!r0](~[!r0])(~[!r0])~[!#6;!#7;!#8;!F;!#16;!Cl;!Br;!I] (2X)"},
    {300, -1, "ring exo *1~*~*~*~*~1~*~N (1X)"},
    {307, -1, "ring exo *1~*~*~*~*~*~1~*~*~*~*~N (1X)"},
    {308, -1, "ring exo *1~*~*~*~*~1~*~O (1X)"},  // the element is the outer loop
    {323, -1, "ring exo *1~*~*~*~*~*~1~*~*~*~*~S (1X)"},
    {324, -1, "ring exo [r3,r4,r7,r8](~[!r0])(~[!r0])~*~N (1X)"},
    {335, -1, "ring exo [r3,r4,r7,r8](~[!r0])(~[!r0])~*~*~*~*~S (1X)"},
    {336, -1, "ring exo [!r0](~[!r0])(~[!r0])~*~[F,Cl,Br,I] (1X)"},
    {343, -1, "ring exo [!r0](~[!r0])(~[!r0])~*~*~*~*~[F,Cl,Br,I] (2X)"},
    {347, -1, "ring exo [!r0](~[!r0])(~[!r0])~*~*~*~*~[!#6;!#7;!#8;!F;!#16;!Cl;!Br;!I] (1X)"},
    // Setters: a single threshold of 1 registers the bare description.
    {348, -1, "triple (1X)"},
    {352, -1, "aliphatic double (3X)"},
    {353, -1, "aliphatic N~*"},
    {356, -1, "aliphatic P~*"},
    {357, -1, "aliphatic N-*"},
    {360, -1, "aliphatic C=*"},
    {363, -1, "aliphatic S=*"},
    {364, -1, "charge (+)"},
    {366, -1, "[N+]"},
    {367, -1, "[O-]"},
    {370, -1, "halide (3X)"},
    {371, -1, "Cl"},
    {373, -1, "F "},
    {374, -1, "I "},
    {375, -1, "B "},
    {376, -1, "Si"},
    {377, -1, "![H,B,C,N,O,F,P,S,Cl,Br,I] (1X)"},
    {378, -1, "![H,B,C,N,O,F,P,S,Cl,Br,I] (2X)"},
    {382, -1, "metal and ![Na,Mg,Zn,Fe]"},
    // Element environments.
    {383, 99, "C pattern C(=C)(-C)-C"},
    {384, 100, "C pattern C(~C)(~C)(C)~C (in ring)"},
    {397, -1, "C pattern C~C~C(~C)(~C)~C~C"},
    {398, 101, "N pattern N-C=C"},
    {408, 111, "N pattern N(~C)(~C)~C (in ring)"},
    {409, -1, "N pattern C~N(~C)~C"},
    {466, -1, "N pattern C~C(~C)~N~C~N"},
    {467, 112, "O pattern O-C-C"},
    {479, 124, "O pattern C(~C)(~C)~O (in ring)"},
    {480, -1, "O pattern C~C(~O)~O"},
    {524, -1, "O pattern C~C(~C)~C~C~O"},
    {525, 125, "S pattern S~C~S"},
    {526, 126, "S pattern  C(-C)(-C)-S"},  // two blanks
    {538, -1, "S pattern S(~C)~C~C~C~C"},
    {539, 127, "NO pattern N-C-O"},
    {543, 131, "NO pattern C(-N)(-N)=O"},
    {544, -1, "NO pattern C~N(~O)~O"},
    {604, -1, "NO pattern C~C(~C(~N)~O)~N"},
    {605, -1, "NS pattern S~C(~N)~N"},
    {624, -1, "NS pattern S~N~C~C~C"},
    {625, -1, "OS pattern S(~O)(~O)~O"},
    {633, -1, "OS pattern S~C(~C~N)~N"},
    {634, -1, "PO pattern P(~O)(~O)~O"},
    {635, -1, "NOS pattern S(~N)(~O)~O"},
    {647, -1, "NOS pattern N~C~S~C~C~N"},
    {648, -1, "halide pattern C~C(~C)~F"},
    {658, -1, "halide pattern Cl~C(~C)(~N)"},
    {669, -1, "halide pattern Br~C~C(~C)~N"},
    // Branch centres: the first element is the outer loop.
    {670, -1, "tertiary pattern: C(~*)(~*)~*~N"},
    {673, -1, "tertiary pattern: C(~*)(~*)~*~O"},
    {676, -1, "tertiary pattern: N(~*)(~*)~*~N"},
    {681, -1, "tertiary pattern: N(~*)(~*)~*~*~*~O"},
    {682, 132, "tertiary uncommon"},
    {683, 133, "tertiary rare"},
    {684, -1, "quertenary_patterns: *(~*)(~*)(~*)~*~N"},
    {689, -1, "quertenary_patterns: *(~*)(~*)(~*)~*~*~*~O"},
    {690, 134, "quaternary uncommon"},
    {691, 135, "quaternary rare"},
    // Chains.
    {692, 136, "'ethane' uncommon"},
    {693, 137, "'ethane' rare"},
    {694, -1, "'propane' C~C~C"},
    {719, -1, "'propane' Br~C~C"},
    {720, 138, "'propane' uncommon"},
    {721, 139, "'propane' rare"},
    {722, -1, "'butane' [$(C~C~N~C),$(C~C~C~N)]"},
    {724, -1, "'butane' N~C~C~O"},
    {745, -1, "'butane' [$(C~O~P~O),$(C~C~O~P),$(C~C~P~O),$(O~C~P~O),$(P~C~P~O),$(C~O~P~C)]"},
    {766, -1, "'butane' [$(N~C~S~N),$(S~C~S~N)]"},
    {767, -1, "'butane' [$(C~C~P~C),$(C~C~C~P),$(C~O~P~S)]"},
};

// Uses RegisterFeature as a lookup, which ties each text to its registration number through the
// bit it answers.
TEST(MoleculeScreenTable, Registrations) {
  // Registering a known description answers its bit and takes no new number.
  QZMoleculeSubSearchScreenCreator creator;
  QZScreenBitLayout& layout = creator.GetBitLayout();
  const std::vector<std::int32_t>& slots = creator.GetSlotBits();
  // Set up before the loop so that it covers every lookup. The check for empty text at the end
  // then shows that none of them reported an error.
  QZSystem::QZErrorCapture capture;
  for (const Registration& r : kRegistrations) {
    const std::int32_t bit = QZMoleculeScreenBitPermutation[r.number];
    EXPECT_EQ(layout.RegisterFeature(r.description), bit) << r.number << " '" << r.description << "'";
    // The guard keeps -1 from being used as an index. For {90, 62} the check is that slots[62]
    // equals table[90], so a feature wired to the wrong slot fails even when its description has
    // the right bit.
    if (r.slot >= 0) EXPECT_EQ(slots[r.slot], bit) << "slot " << r.slot << " '" << r.description << "'";
  }
  // The last registration again, this time against a literal bit, so this check does not lean on
  // the table.
  EXPECT_EQ(layout.RegisterFeature("'butane' [$(C~C~P~C),$(C~C~C~P),$(C~O~P~S)]"), 727);
  EXPECT_EQ(layout.GetNextNumber(), 768);
  EXPECT_EQ(capture.Text(), "");
}

// Texts next to the registered ones are not registered: each takes no bit (the layout is
// full) and says so.
TEST(MoleculeScreenTable, NearMissesAreNotRegistered) {
  QZMoleculeSubSearchScreenCreator creator;
  QZScreenBitLayout& layout = creator.GetBitLayout();
  // Each text is close to a registered one. Some drop or add a blank or a count such as "(1X)",
  // some correct a typo ("rare" for "rate"), and the last is a single alternative out of a
  // combined 'butane' pattern. A lookup that trimmed, corrected or split its text would find some
  // of them.
  const char* const misses[] = {
      "3-membered ring",
      "4-membered ring",
      "5-membered orto rare",
      "6-membered meta rate",
      "6-membered para: uncommon",
      "6-membered para C~C",
      "F",
      "I",
      "B",
      "Cl ",
      "S pattern C(-C)(-C)-S",
      "quaternary_patterns: *(~*)(~*)(~*)~*~N",
      "quertenary uncommon",
      "halide",
      "triple",
      "[N+] (1X)",
      "5-membered ring min 2 hetero (1X)",
      "6-membered ring min 2 hetero",
      "carbon fragment 18",
      "ring exo *1~*~*~*~*~1~*~[#7] (1X)",  // descriptions are simplified
      "'butane' C~C~P~C",
  };

  for (const char* miss : misses) {
    // A fresh capture for each text. With one capture around the loop, the first message would
    // satisfy the check for all the later texts.
    QZSystem::QZErrorCapture capture;
    // The answer is -1 and not 0, because 0 is a valid bit.
    EXPECT_EQ(layout.RegisterFeature(miss), -1) << "'" << miss << "'";
    EXPECT_NE(capture.Text(), "") << miss;
  }
}

}  // namespace
}  // namespace QZChem
