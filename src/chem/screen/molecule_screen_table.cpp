// The features of the Molecule screen, registered in their fixed order. The k-th feature
// registered takes entry k of QZMoleculeScreenBitPermutation, so this order is the bit
// format of every stored Molecule screen: a moved, dropped or reworded registration moves
// bits. The texts are the screen's own (typos included) and stay as they are.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chem/screen/element_sets.h"
#include "chem/screen/internal/screen_table.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/internal/screen_table_data.h"
#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_smarts.h"

namespace QZChem {
namespace {

using namespace ScreenTable;

// A feature the computation sets by slot: registered as prefix + text.
struct FixedFeature {
  // The slot is the number the computation uses to hand in its count. It does not decide the bit,
  // which follows from when the feature is registered.
  std::int32_t slot;
  // Joined to the prefix without a separator, so the space between them is part of one of the two
  // strings: "C pattern " and "C(=C)(-C)-C" give "C pattern C(=C)(-C)-C".
  const char* text;
};

// A ring family: a counted general pattern, the common patterns (registered) and the
// uncommon ones (counted only) of its split, the split's two fixed features.
struct RingFamily {
  const char* prefix;
  const char* smarts;
  // The highest count of the general pattern that is registered, passed through UpTo. A larger
  // value takes more bits and so shifts each feature registered later.
  std::int32_t counts;
  // Equal to prefix in the five ring families of this table. It is a separate field because the
  // substitution families are passed through the same struct with a common prefix of their own.
  const char* commonPrefix;
  Texts common;
  Texts uncommon;
  std::int32_t uncommonSlot;  // the rare slot follows
  const char* rare;           // "rare", or "rate" for most substitution families
};

// ---------------------------------------------------------------------------------------
// 1. Fixed families, slots 0 to 49.

constexpr NumberedRun kFragmentRuns[] = {
    {0, 4, "carbon fragment ", 2, 8, ""},
    {5, 11, "saturated carbon fragment ", 2, -6, ""},
    {12, 16, "carbon ring fragment ", 2, -16, ""},
    {17, 23, "saturated fragment ", 2, -26, ""},
};
// These runs continue at slot 24, right after the fragment runs, and reach slot 41 without a gap.
// That lets the constructor register slots 0 to 48 as one block.
constexpr NeighbourRun kNeighbourRuns[] = {
    {24, 25, 4, 1, -23}, {26, 29, 6, 2, -21}, {30, 35, 7, 2, -29}, {36, 39, 8, 2, -35}, {40, 41, 9, 2, -39},
};
constexpr NumberedRun kRingSystemRuns[] = {
    {42, 45, "min ", 2, -74, " atoms ring system"},
    {46, 48, "fused ring atoms (", 2, -91, "X)"},
};
// A table of one entry, so that the slot can go through the same helper as the longer lists.
constexpr FixedFeature kBridgeHead[] = {{49, "bridge head atom"}};

// 2. Ring topology.


// 3. Small rings.

constexpr FixedFeature kSmallRings[] = {
    {50, "3-membered ring "},
    {51, "3-membered ring min 1 hetero"},
    {52, "4-membered ring "},
    {53, "4-membered ring min 1 hetero"},
};

// 4. Five-membered rings.

constexpr const char* kRing5CommonPatterns[] = {
    "[#7]1~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#7]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#7]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#7]~[#7]~[#6]~1", "[#6]1~[#6]~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~1",
    "[#16]1~[#6]~[#7]~[#6]~[#6]~1", "[#16]1~[#6]~[#6]~[#6]~[#6]~1",
};
// These texts take no bits, so a change here moves none. It would still change which rings count
// towards the split at slots 54 and 55, and with that the meaning of those bits in stored screens.
constexpr const char* kRing5UncommonPatterns[] = {
    "[#7]1~[#6]~[#8]~[#6]~[#6]~1", "[#7]1~[#7]~[#7]~[#7]~[#6]~1", "[#7]1~[#7]~[#7]~[#6]~[#6]~1",
    "[#8]1~[#6]~[#8]~[#6]~[#6]~1", "[#8]1~[#7]~[#6]~[#6]~[#6]~1", "[#16]1~[#6]~[#7]~[#7]~[#6]~1",
};
// A third value gives the number of slots an entry takes: the first entry covers 60 and 61, so the
// next starts at 62. The entries must ascend without gaps, because they are registered as one
// range.
constexpr SlotRun kRing5Hetero[] = {
    {60, "5-membered ring min 1 hetero", 2}, {62, "5-membered ring min 2 hetero"}, {63, "5-membered ring min 3 hetero"},
    {64, "5-membered ring min 1 N"},         {65, "5-membered ring min 2 N"},      {66, "5-membered ring min 1 O"},
    {67, "5-membered ring min 1 S"},
};
constexpr const char* kAromatic5CommonPatterns[] = {
    "n1:c:c:c:c:1", "n1:n:c:c:c:1", "n1:c:n:c:c:1", "n1:c:n:n:c:1", "o1:c:c:c:c:1", "s1:c:c:c:c:1", "s1:c:n:c:c:1",
};
constexpr const char* kAromatic5UncommonPatterns[] = {
    "n1:c:o:c:c:1", "n1:o:c:n:c:1", "n1:n:n:n:c:1", "n1:n:n:c:c:1", "o1:n:c:c:c:1", "s1:c:n:n:c:1",
};
constexpr const char* kSaturated5CommonPatterns[] = {
    "[#7]1-[#6]-[#6]-[#6]-[#6]-1", "[#6]1-[#6]-[#6]-[#6]-[#6]-1", "[#8]1-[#6]-[#6]-[#6]-[#6]-1",
};
constexpr const char* kSaturated5UncommonPatterns[] = {
    "[#7]1-[#6]-[#7]-[#6]-[#6]-1", "[#8]1-[#6]-[#8]-[#6]-[#6]-1", "[#16]1-[#6]-[#7]-[#6]-[#6]-1",
    "[#16]1-[#6]-[#6]-[#6]-[#6]-1",
};

// The general pattern names no element, so it also counts rings that neither list describes. Slot
// 54 is the uncommon feature and 55 the rare one.
constexpr RingFamily kRing5 = {"5-membered ring ", "*1~*~*~*~*~1", 3, "5-membered ring ", kRing5CommonPatterns,
                               kRing5UncommonPatterns, 54, "rare"};
constexpr RingFamily kAromatic5 = {"5-membered aromatic ring ", "a1:a:a:a:a:1", 2, "5-membered aromatic ring ",
                                   kAromatic5CommonPatterns, kAromatic5UncommonPatterns, 56, "rare"};
// Saturated here means that the five ring bonds are single. Nothing is asked of bonds leaving the
// ring, so a cyclopentanone ring matches the general pattern too. The split takes slots 58 and 59.
constexpr RingFamily kSaturated5 = {"5-membered saturated ring ", "*1-*-*-*-*-1", 2, "5-membered saturated ring ",
                                    kSaturated5CommonPatterns, kSaturated5UncommonPatterns, 58, "rare"};

// 5. Six-membered and larger rings.

constexpr const char* kRing6CommonPatterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#7]~[#6]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#6]~[#7]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#7]~[#6]~[#6]~1",
};
constexpr const char* kRing6UncommonPatterns[] = {
    "[#7]1~[#7]~[#6]~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#8]~[#6]~[#6]~1", "[#16]1~[#6]~[#6]~[#7]~[#6]~[#6]~1",
    "[#16]1~[#6]~[#7]~[#6]~[#6]~[#6]~1",
};
// Slots 74 to 81 without a gap: the first entry takes 74 and 75, the others one slot each.
constexpr SlotRun kRing6Hetero[] = {
    {74, "6-membered ring min 1 hetero", 2}, {76, "6-membered ring min 2 hetero", 1},
    {77, "6-membered ring min 3 hetero", 1}, {78, "6-membered ring min 1 N"},
    {79, "6-membered ring min 2 N"},         {80, "6-membered ring min 1 O"},
    {81, "6-membered ring min 1 S"},
};
// The counted benzene pattern opens the common patterns, ahead of these.
constexpr const char* kAromatic6CommonPatterns[] = {
    "n1:c:c:c:c:c:1", "n1:c:n:c:c:c:1", "n1:c:c:n:c:c:1",
};
constexpr const char* kAromatic6UncommonPatterns[] = {
    "o1:c:c:c:c:c:1", "n1:c:c:o:c:c:1", "n1:n:c:c:c:c:1", "o1:c:c:o:c:c:1", "s1:c:c:n:c:c:1", "s1:c:n:c:c:c:1",
};
constexpr const char* kSaturated6CommonPatterns[] = {
    "[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1", "[#7]1-[#6]-[#6]-[#6]-[#6]-[#6]-1", "[#8]1-[#6]-[#6]-[#6]-[#6]-[#6]-1",
    "[#7]1-[#6]-[#6]-[#7]-[#6]-[#6]-1", "[#8]1-[#6]-[#6]-[#7]-[#6]-[#6]-1",
};
constexpr const char* kSaturated6UncommonPatterns[] = {
    "[#7]1-[#6]-[#7]-[#6]-[#6]-[#6]-1", "[#7]1-[#7]-[#6]-[#6]-[#6]-[#6]-1", "[#8]1-[#6]-[#6]-[#8]-[#6]-[#6]-1",
    "[#16]1-[#6]-[#6]-[#7]-[#6]-[#6]-1", "[#16]1-[#6]-[#7]-[#6]-[#6]-[#6]-1",
};
// One double bond, then two in the 1,3 and in the 1,4 arrangement. The capital A matches aliphatic
// atoms only, so an aromatic ring does not match whichever way its double bonds could be drawn.
constexpr const char* kAliphatic6Patterns[] = {"A1=A-A-A-A-A-1", "A1=A-A=A-A-A-1", "A1=A-A-A=A-A-1"};
// By their texts the size classes follow each other from 7 to 30 without a gap or overlap: a ring
// of 11 atoms belongs to slot 85, one of 13 to slot 86. No slot is described for rings of more
// than 30 atoms.
constexpr FixedFeature kLargeRings[] = {
    {82, "7-membered ring"},       {83, "8-membered ring"},       {84, "9-membered ring"},
    {85, "10-12-membered ring"},   {86, "13-15-membered ring"},   {87, "16-19-membered ring"},
    {88, "20-30-membered ring"},
};

// Takes slots 68 and 69 for its split. The aromatic six-membered family has 70 and 71, but no
// entry of this kind, since its common patterns open with a counted one and the constructor spells
// it out.
constexpr RingFamily kRing6 = {"6-membered ring ", "*1~*~*~*~*~*~1", 4, "6-membered ring ", kRing6CommonPatterns,
                               kRing6UncommonPatterns, 68, "rare"};
constexpr RingFamily kSaturated6 = {"6-membered saturated ring ", "*1-*-*-*-*-*-1", 2, "6-membered saturated ring ",
                                    kSaturated6CommonPatterns, kSaturated6UncommonPatterns, 72, "rare"};

// 7. Exocyclic ring features, all counted, prefix "ring exo ".

constexpr CountedSmarts kRingExoPatterns[] = {
    {"*1~*~*~*~*~1-C", 3},
    {"*1~*~*~*~*~1=C", 1},
    {"*1~*~*~*~*~1:c", 3},
    {"*1~*~*~*~*~*~1-C", 3},
    {"*1~*~*~*~*~*~1=C", 1},
    {"*1~*~*~*~*~*~1:c", 3},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])-C", 3},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])=C", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0]):c", 1},
    {"*1~*~*~*~*~1-N", 2},
    {"*1~*~*~*~*~1:n", 1},
    {"*1~*~*~*~*~*~1-N", 3},
    {"*1~*~*~*~*~*~1:n", 3},
    {"[r5,r6](~[!r0])(~[!r0])=N", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])-N", 2},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])=N", 1},
    {"*1~*~*~*~*~1-O", 2},
    {"*1~*~*~*~*~1=O", 2},
    {"*1~*~*~*~*~*~1-O", 3},
    {"*1~*~*~*~*~*~1=O", 2},
    {"[!r0](~[!r0])(~[!r0]):o", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])-O", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])=O", 1},
    {"*1~*~*~*~*~1-S", 1},
    {"*1~*~*~*~*~*~1-S", 1},
    {"[!r0](~[!r0])(~[!r0])-S", 2},
    {"[!r0](~[!r0])(~[!r0])=S", 1},
    {"[!r0](~[!r0])(~[!r0]):s", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])~[#16]", 1},
    {"[!r0](~[!r0])(~[!r0])~[#9,#17,#35,#53]", 3},
    {"[!r0](~[!r0])(~[!r0])~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 2},
};

// Counted from the Molecule screen only: ring chains to elements other than C, N, O, F, S, Cl,
// Br and I.
constexpr CountedSmarts kRingChainOtherElementPatterns[] = {
    {"[!r0](~[!r0])(~[!r0])~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
    {"[!r0](~[!r0])(~[!r0])~*~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
    {"[!r0](~[!r0])(~[!r0])~*~*~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
    {"[!r0](~[!r0])(~[!r0])~*~*~*~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
};

// 8. Setters (built in the constructor).


// 9 to 13. Element environments: fixed features set by paths and branches, then patterns.

constexpr FixedFeature kCarbonFixed[] = {{99, "C(=C)(-C)-C"}, {100, "C(~C)(~C)(C)~C (in ring)"}};
// Carbon skeletons of five atoms (the first three), six (the next four) and seven (the last six).
// The bonds are of any kind and no ring condition is set, so the plain five-atom chain also
// matches inside a cyclopentane ring.
constexpr const char* kCarbonPatterns[] = {
    "[#6]~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6](~[#6])~[#6]~[#6]",
    "[#6]~[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6](~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6]~[#6])~[#6]~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]~[#6]",
};
// Slots 101 to 111. Slots 112 to 126 lie between this list and the nitrogen-oxygen one and belong
// to the oxygen and sulphur runs, which the constructor places by their first slot.
constexpr FixedFeature kNitrogenFixed[] = {
    {101, "N-C=C"},          {102, "N-C-N"},       {103, "N-C=N"},
    {104, "C-N-N"},          {105, "C-N=N"},       {106, "C(-C)(-C)-N"},
    {107, "C(=C)(-C)-N"},    {108, "C(~C)(~C)=N"}, {109, "C(~C)(~C)~N (in ring)"},
    {110, "C(~C)(~N)~N (in ring)"}, {111, "N(~C)(~C)~C (in ring)"},
};
constexpr FixedFeature kNitrogenOxygenFixed[] = {
    {127, "N-C-O"}, {128, "N-C=O"}, {129, "O-N-C"}, {130, "C(-C)(=O)-N"}, {131, "C(-N)(-N)=O"},
};

// 14. Mixed-element and halide environments.


// 15, 16. Branch centres: templates filled by element (the first element the outer loop).

constexpr const char* kTertiaryFirst[] = {"[#6]", "[#7]"};
constexpr const char* kTertiarySecond[] = {"[#7]", "[#8]"};
// [?1] is the branch centre, with two free neighbours and a chain that ends in [?2] two, three or
// four bonds away. Two first elements, two second elements and three templates give twelve
// patterns.
constexpr const char* kTertiaryTemplates[] = {
    "[?1](~*)(~*)~*~[?2]", "[?1](~*)(~*)~*~*~[?2]", "[?1](~*)(~*)~*~*~*~[?2]",
};
constexpr FixedFeature kTertiarySplit[] = {{132, "tertiary uncommon"}, {133, "tertiary rare"}};
// Centres with three named neighbours; the centre is the atom that carries the parentheses, not
// always the first one written. The patterns do not limit the number of neighbours, so a carbon
// bonded to four carbons matches the first of them as well.
constexpr const char* kTertiaryCommonPatterns[] = {
    "[#6]~[#6](~[#6])~[#6]", "[#6]~[#6](~[#6])~[#8]", "[#6]~[#6](~[#6])~[#7]", "[#6]~[#7](~[#6])~[#6]",
    "[#6]~[#6](~[#8])~[#8]", "[#6]~[#6](~[#7])~[#8]", "[#16]~[#6](~[#6])~[#6]", "[#17]~[#6](~[#6])~[#6]",
    "[#6]~[#6](~[#7])~[#7]", "[#6](~[#7])(~[#7])~[#8]", "[#16](~[#6])(~[#8])~[#8]", "[#6]~[#6](~[#6])~[#9]",
    "[#6](~[#7])(~[#7])~[#7]", "[#16](~[#7])(~[#8])~[#8]", "[#16](~[#6])(~[#7])~[#8]", "[#16]~[#6](~[#6])~[#7]",
    "[#6]~[#7](~[#6])~[#7]", "[#6](~[#7])(~[#8])~[#8]", "[#16]~[#6](~[#7])~[#7]", "[#16]~[#7](~[#6])~[#6]",
    "[#35]~[#6](~[#6])~[#6]", "[#6]~[#7](~[#8])~[#8]",
};
constexpr const char* kTertiaryUncommonPatterns[] = {
    "[#6]~[#6](~[#9])~[#9]", "[#6](~[#9])(~[#9])~[#9]", "[#16](~[#8])(~[#8])~[#8]", "[#15](~[#8])(~[#8])~[#8]",
    "[#16](~[#6])(~[#6])~[#8]", "[#53]~[#6](~[#6])~[#6]", "[#15](~[#6])(~[#8])~[#8]", "[#6]~[#7](~[#6])~[#8]",
    "[#16]~[#6](~[#16])~[#7]",
};
constexpr const char* kQuaternaryElements[] = {"[#7]", "[#8]"};
// The centre may be any element and only the end of the chain is filled in, so two elements and
// three templates give six patterns.
constexpr const char* kQuaternaryTemplates[] = {
    "*(~*)(~*)(~*)~*~[?]", "*(~*)(~*)(~*)~*~*~[?]", "*(~*)(~*)(~*)~*~*~*~[?]",
};
constexpr FixedFeature kQuaternarySplit[] = {{134, "quaternary uncommon"}, {135, "quaternary rare"}};
constexpr const char* kQuaternaryCommonPatterns[] = {
    "[#6]~[#6](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#8]", "[#16](~[#6])(~[#7])(~[#8])~[#8]",
    "[#6]~[#6](~[#9])(~[#9])~[#9]",
};
constexpr const char* kQuaternaryUncommonPatterns[] = {
    "[#6]~[#6](~[#6])(~[#6])~[#7]", "[#6]~[#7](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])(~[#8])~[#8]",
    "[#16](~[#6])(~[#8])(~[#8])~[#8]", "[#15](~[#8])(~[#8])(~[#8])~[#8]", "[#16]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])(~[#6])~[#9]", "[#16](~[#6])(~[#6])(~[#8])~[#8]", "[#15](~[#6])(~[#8])(~[#8])~[#8]",
};

// 17 to 19. Chains of two, three and four atoms.

constexpr const char* kEthaneCommonPatterns[] = {
    "[#6]~[#6]", "[#6]~[#7]", "[#6]~[#8]", "[#6]~[#9]", "[#6]~[#15]", "[#6]~[#16]", "[#6]~[#17]", "[#6]~[#35]",
    "[#6]~[#53]", "[#7]~[#7]", "[#7]~[#8]", "[#7]~[#16]", "[#8]~[#15]", "[#8]~[#16]",
};
// Each pair is written in one direction only. That is enough, because a bond of any kind matches
// from either end: "[#8]~[#15]" in the common list also stands for phosphorus bonded to oxygen.
constexpr const char* kEthaneUncommonPatterns[] = {
    "[#6]~[#5]", "[#6]~[#14]", "[#7]~[#15]", "[#8]~[#8]", "[#15]~[#16]", "[#16]~[#16]",
};
constexpr FixedFeature kEthaneSplit[] = {{136, "uncommon"}, {137, "rare"}};
// Slot 139 is the last slot of the screen; the features registered after it are patterns, which
// have no slot.
constexpr FixedFeature kPropaneSplit[] = {{138, "uncommon"}, {139, "rare"}};

}  // namespace

// Registration is a side effect of the statements below, so their order matters even where they
// fill unrelated members. Slot numbers do not run in that order: slots 54 and 55 are registered
// first, then 60 to 67, then 56 and 57. Sorting the calls by slot would therefore change the bit
// format.
QZMoleculeSubSearchScreenCreator::QZMoleculeSubSearchScreenCreator()
    // The fragment and neighbourhood counts of slots 17 to 41 are never set.
    : QZSlotScreenCreator(1, 768, QZMoleculeScreenBitPermutation, "Molecule SubSearch Screen", QZMoleculeScreenVersion,
                          SlotList(17, 41)) {
  QZScreenBitLayout& layout = GetBitLayout();
  // Plain slots, registered at once.
  const auto fixed = [&](const std::string& prefix, std::span<const FixedFeature> features) {
    for (const FixedFeature& feature : features) {
      const auto slot = static_cast<std::size_t>(feature.slot);
      slots.DescribeRun(slot, {{prefix + feature.text, 1}});
      // Both bounds are inclusive, so this registers a single slot. Going one by one makes the
      // order of the list, not the slot numbers, decide the bits.
      slots.Register(layout, slot, slot);
    }
  };
  // Runs of slots in slot order, registered at once.
  const auto runs = [&](std::span<const SlotRun> list) {
    Describe(slots, list);
    // Registers everything from the first entry's slot to the last slot of the last entry. For
    // kRing5Hetero that is 60 to Next(67) - 1 = 67, eight slots. A list with a gap would register
    // slots that nothing here describes.
    slots.Register(layout, static_cast<std::size_t>(list.front().first),
                   slots.Next(static_cast<std::size_t>(list.back().first)) - 1);
  };
  // The counted general pattern, the split's patterns and its fixed features.
  const auto family = [&](const RingFamily& f, std::unique_ptr<QZMultiScreenPattern>& general, auto& common,
                          QZScreenPatterns& uncommon) {
    // The general pattern has to come first, then the common patterns, then the two split
    // features; each of these three steps takes bits.
    MakeMultiScreenPattern(general, f.smarts, f.prefix, UpTo(f.counts));
    AddScreenPatterns(common, f.commonPrefix, Strings(f.common));
    // Appended without a prefix, since these patterns are counted but get no description and no
    // bit.
    QZAppendScreenPatterns(uncommon, Strings(f.uncommon));
    // The second text comes from the table because it differs between families, and the differing
    // spelling is part of the registered description.
    const FixedFeature split[] = {{f.uncommonSlot, "uncommon"}, {f.uncommonSlot + 1, f.rare}};
    fixed(f.prefix, split);
  };
  // A substitution family is a ring family followed by atom patterns. It is copied into a
  // RingFamily so that both kinds share one registration order; the slot of its split is passed by
  // the caller.
  const auto substitution = [&](const SubstitutionFamily& f, std::int32_t uncommonSlot,
                                std::unique_ptr<QZMultiScreenPattern>& general, QZScreenPatterns& common,
                                QZScreenPatterns& uncommon, QZScreenPatterns& atoms) {
    family(RingFamily{f.prefix, f.smarts, f.counts, f.commonPrefix, f.common, f.uncommon, uncommonSlot, f.rare},
           general, common, uncommon);
    // The atom patterns follow the split features, so they come last within each family.
    AddScreenPatterns(atoms, std::string(f.prefix) + "atom ", Strings(f.atoms));
  };
  const auto counted = [&](QZMultiScreenPatterns& patterns, const std::string& prefix,
                           std::span<const CountedSmarts> list) {
    for (const CountedSmarts& entry : list) AddMultiScreenPattern(patterns, entry.smarts, prefix, UpTo(entry.counts));
  };
  // Plain slots of consecutive texts.
  const auto fixedRun = [&](const std::string& prefix, std::int32_t first, Texts texts) {
    // Text k gets slot first + k. The list must not be empty, because the last slot is computed as
    // first + size - 1.
    DescribePlain(slots, first, prefix, texts);
    slots.Register(layout, static_cast<std::size_t>(first), static_cast<std::size_t>(first) + texts.size() - 1);
  };

  // 1. Fixed families.
  Describe(slots, kFragmentRuns);
  Describe(slots, kNeighbourRuns);
  Describe(slots, kRingSystemRuns);
  // One block of 49 slots. It includes 17 to 41 although they are never set: leaving them out
  // would move each bit registered after them.
  slots.Register(layout, 0, 48);
  fixed("", kBridgeHead);

  // 2. Ring topology.
  AddScreenPatterns(fusedRingPatterns, "fused ring ", Strings(kFusedRingPatterns));
  // The counted patterns go into the same list as the plain ones and behind them, which is why
  // that member is a QZScreenPatternList.
  for (const CountedSmarts& entry : kFusedRingCounted)
    AddMultiScreenPattern(fusedRingPatterns, entry.smarts, "fused ring ", UpTo(entry.counts));
  AddScreenPatterns(ringFrameworkPatterns, "ring framework ", Strings(kRingFrameworkPatterns));

  // 3. Small rings.
  fixed("", kSmallRings);

  // 4. Five-membered rings.
  family(kRing5, ring5Pattern, ring5CommonPatterns, ring5UncommonPatterns);
  // Slots 60 to 67 are registered here, ahead of the aromatic and saturated splits at 56 to 59.
  runs(kRing5Hetero);
  family(kAromatic5, aromatic5Pattern, aromatic5CommonPatterns, aromatic5UncommonPatterns);
  family(kSaturated5, saturated5Pattern, saturated5CommonPatterns, saturated5UncommonPatterns);

  // 5. Six-membered and larger rings.
  family(kRing6, ring6Pattern, ring6CommonPatterns, ring6UncommonPatterns);
  runs(kRing6Hetero);
  {
    // The same steps as in the family helper, written out because a counted pattern has to stand
    // between the general pattern and the plain common ones.
    const std::string prefix = "6-membered aromatic ring ";
    MakeMultiScreenPattern(aromatic6Pattern, "a1:a:a:a:a:a:1", prefix, UpTo(3));
    // Benzene is the one common pattern here with a count of its own. Being first in the list is
    // part of the bit order.
    AddMultiScreenPattern(aromatic6CommonPatterns, "c1:c:c:c:c:c:1", prefix, UpTo(3));
    AddScreenPatterns(aromatic6CommonPatterns, prefix, Strings(kAromatic6CommonPatterns));
    QZAppendScreenPatterns(aromatic6UncommonPatterns, Strings(kAromatic6UncommonPatterns));
    // Slots 70 and 71, registered after 74 to 81 and before 72 and 73.
    const FixedFeature split[] = {{70, "uncommon"}, {71, "rare"}};
    fixed(prefix, split);
  }
  family(kSaturated6, saturated6Pattern, saturated6CommonPatterns, saturated6UncommonPatterns);
  AddScreenPatterns(aliphatic6Patterns, "6-membered aliphatic ", Strings(kAliphatic6Patterns));
  fixed("", kLargeRings);

  // 6. Ring substitution.
  substitution(kOrto5, 89, orto5Pattern, orto5CommonPatterns, orto5UncommonPatterns, orto5AtomPatterns);
  // Each substitution split takes two slots, so the first slots go up by two: 89, 91, 93, 95 and
  // 97. The last family ends at slot 98, just below the carbon features.
  substitution(kMeta5, 91, meta5Pattern, meta5CommonPatterns, meta5UncommonPatterns, meta5AtomPatterns);
  substitution(kOrto6, 93, orto6Pattern, orto6CommonPatterns, orto6UncommonPatterns, orto6AtomPatterns);
  substitution(kMeta6, 95, meta6Pattern, meta6CommonPatterns, meta6UncommonPatterns, meta6AtomPatterns);
  substitution(kPara6, 97, para6Pattern, para6CommonPatterns, para6UncommonPatterns, para6AtomPatterns);

  // 7. Exocyclic ring features.
  counted(ringExoPatterns, "ring exo ", kRingExoPatterns);
  // Filled combines the elements with the templates, and its output order becomes bit order. These
  // patterns have no slots; they join the other exocyclic patterns in one list.
  for (const std::string& smarts : Filled(kExoElements, kRingChainTemplates))
    AddMultiScreenPattern(ringExoPatterns, smarts, "ring exo ", UpTo(1));
  for (const std::string& smarts : Filled(kExoElements, kSmallRingChainTemplates))
    AddMultiScreenPattern(ringExoPatterns, smarts, "ring exo ", UpTo(1));
  counted(ringExoPatterns, "ring exo ", kRingChainHalogenPatterns);
  // Registered last of the exocyclic patterns, so this table stays apart from kRingExoPatterns
  // although both share the prefix and the target list.
  counted(ringExoPatterns, "ring exo ", kRingChainOtherElementPatterns);

  // 8. Setters.
  bondSetters.push_back(std::make_unique<QZScreenTripleBondSetter>(MakeCountBits("triple", UpTo(2))));
  // Counts aliphatic double bonds without naming an element: both arguments after the bond order
  // are 0. The element-specific setters follow in the same list.
  bondSetters.push_back(
      std::make_unique<QZScreenAliphaticBondSetter>(2, 0, 0, MakeCountBits("aliphatic double", UpTo(3))));
  for (const AliphaticBonds& bonds : kAliphaticBonds)
    for (const std::int32_t element : bonds.elements) {
      // A zero ends an element list that is shorter than its array. Without the break the padding
      // would register features for element 0 and shift the later bits.
      if (element == 0) break;
      // The SMARTS is built for the description only; the setter works from the bond order and the
      // element. With element 7 and the bond text "=" it reads "[#7]=*" before it is simplified.
      const std::string smarts = "[#" + std::to_string(element) + "]" + bonds.bond + "*";
      bondSetters.push_back(std::make_unique<QZScreenAliphaticBondSetter>(
          bonds.order, element, 0, MakeCountBits("aliphatic " + QZSimplifyScreenSmarts(smarts), UpTo(1))));
    }
  for (const ChargeFeature& charge : kCharges)
    chargeSetters.push_back(std::make_unique<QZScreenChargeSetter>(charge.charge, charge.element,
                                                                    MakeCountBits(charge.description, UpTo(1))));
  // The gate has bits of its own, for up to three halides, and takes them before the single
  // halogens. The halogen setters are kept in a separate list so that they can be skipped as a
  // group when the gate counts nothing.
  halideGate = std::make_unique<QZScreenHalideSetter>(MakeCountBits("halide", UpTo(3)));
  for (const ElementFeature& halogen : kHalogens)
    halogenSetters.push_back(
        std::make_unique<QZScreenElementSetter>(halogen.element, MakeCountBits(halogen.description, UpTo(1))));
  for (const ElementFeature& element : kOtherElements)
    elementSetters.push_back(
        std::make_unique<QZScreenElementSetter>(element.element, MakeCountBits(element.description, UpTo(1))));
  // The element sets overlap on purpose of their descriptions: phosphorus lies outside both
  // [H,C,N,O,S] and [H,C,N,O], sulphur outside the second only. One atom can therefore count for
  // several of these features.
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeNonOrganicElementSet(), MakeCountBits("![H,B,C,N,O,F,P,S,Cl,Br,I]", UpTo(2))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOSElementSet(), MakeCountBits("![H,C,N,O,S]", UpTo(1))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOElementSet(), MakeCountBits("![H,C,N,O]", UpTo(1))));
  // This feature and the next divide the metals between them, by their descriptions: iron counts
  // here, copper in the next one.
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeCommonMetalSet(), MakeCountBits("[Na,Mg,Zn,Fe]", UpTo(1))));
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeUncommonMetalSet(), MakeCountBits("metal and ![Na,Mg,Zn,Fe]", UpTo(1))));

  // 9 to 13. Element environments.
  fixed("C pattern ", kCarbonFixed);
  AddScreenPatterns(carbonPatterns, "C pattern ", Strings(kCarbonPatterns));
  fixed("N pattern ", kNitrogenFixed);
  AddScreenPatterns(nitrogenPatterns, "N pattern ", Strings(kNitrogenPatterns));
  // The oxygen run starts at slot 112 and the sulphur run at 125, so kOxygenFixed has room for at
  // most 13 texts before the two would collide.
  fixedRun("O pattern ", 112, kOxygenFixed);
  AddScreenPatterns(oxygenPatterns, "O pattern ", Strings(kOxygenPatterns));
  // Starts at slot 125, and slot 127 already belongs to the nitrogen-oxygen features, which leaves
  // room for two texts.
  fixedRun("S pattern ", 125, kSulphurFixed);
  AddScreenPatterns(sulphurPatterns, "S pattern ", Strings(kSulphurPatterns));
  fixed("NO pattern ", kNitrogenOxygenFixed);
  AddScreenPatterns(noPatterns, "NO pattern ", Strings(kNoPatterns));

  // 14. Mixed-element and halide environments.
  AddScreenPatterns(nsPatterns, "NS pattern ", Strings(kNsPatterns));
  AddScreenPatterns(osPatterns, "OS pattern ", Strings(kOsPatterns));
  AddScreenPatterns(poPatterns, "PO pattern ", Strings(kPoPatterns));
  AddScreenPatterns(nosPatterns, "NOS pattern ", Strings(kNosPatterns));
  AddScreenPatterns(halidePatterns, "halide pattern ", Strings(kHalidePatterns));

  // 15. Tertiary centres.
  for (const char* first : kTertiaryFirst)
    for (const char* second : kTertiarySecond)
      for (const char* text : kTertiaryTemplates) {
        // The inner call fills the centre, the outer one the end of the chain:
        // "[?1](~*)(~*)~*~[?2]" with "[#6]" and "[#7]" becomes "[#6](~*)(~*)~*~[#7]".
        const std::string smarts = QZFillScreenTemplate(QZFillScreenTemplate(text, "[?1]", first), "[?2]", second);
        // Added one at a time inside the loops, so the nesting fixes the bit order: the three
        // chain lengths for carbon and nitrogen, then for carbon and oxygen, then the same two
        // groups with nitrogen as the centre.
        AddScreenPatterns(tertiaryPatterns, "tertiary pattern: ", {smarts});
      }
  fixed("", kTertiarySplit);
  // Both lists serve the split at slots 132 and 133 and take no bits, so their place after the
  // registration of the split has no effect on the format.
  QZAppendScreenPatterns(tertiaryCommonPatterns, Strings(kTertiaryCommonPatterns));
  QZAppendScreenPatterns(tertiaryUncommonPatterns, Strings(kTertiaryUncommonPatterns));

  // 16. Quaternary centres.
  AddScreenPatterns(quaternaryPatterns, "quertenary_patterns: ", Filled(kQuaternaryElements, kQuaternaryTemplates));
  fixed("", kQuaternarySplit);
  QZAppendScreenPatterns(quaternaryCommonPatterns, Strings(kQuaternaryCommonPatterns));
  QZAppendScreenPatterns(quaternaryUncommonPatterns, Strings(kQuaternaryUncommonPatterns));

  // 17. Two-atom chains.
  QZAppendScreenPatterns(ethaneCommonPatterns, Strings(kEthaneCommonPatterns));
  QZAppendScreenPatterns(ethaneUncommonPatterns, Strings(kEthaneUncommonPatterns));
  // The two-atom chains get just these two features. Their common patterns are counted but not
  // registered, unlike the three-atom ones, which have bits of their own.
  fixed("'ethane' ", kEthaneSplit);

  // 18. Three-atom chains.
  AddScreenPatterns(propanePatterns, "'propane' ", Strings(kPropanePatterns));
  // Only the uncommon list is appended here, because the registered propanePatterns also serve as
  // the common patterns of this split.
  QZAppendScreenPatterns(propaneUncommonPatterns, Strings(kPropaneUncommonPatterns));
  fixed("'propane' ", kPropaneSplit);

  // 19. Four-atom chains.
  std::vector<std::string> butanes;
  // The texts are built first and added in one call, in table order. They take the last places of
  // the 768, so a change in their number breaks the match with the permutation.
  for (const ButaneEntry& entry : kButanePatterns) butanes.push_back(ButaneSmarts(entry));
  AddScreenPatterns(butanePatterns, "'butane' ", butanes);
}

}  // namespace QZChem
