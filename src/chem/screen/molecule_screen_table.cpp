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
#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_smarts.h"

namespace QZChem {
namespace {

using namespace ScreenTable;

// A feature the computation sets by slot: registered as prefix + text.
struct FixedFeature {
  std::int32_t slot;
  const char* text;
};

// A SMARTS counted up to a number of matches.
struct CountedSmarts {
  const char* smarts;
  std::int32_t counts;
};

// A ring family: a counted general pattern, the common patterns (registered) and the
// uncommon ones (counted only) of its split, the split's two fixed features.
struct RingFamily {
  const char* prefix;
  const char* smarts;
  std::int32_t counts;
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
constexpr NeighbourRun kNeighbourRuns[] = {
    {24, 25, 4, 1, -23}, {26, 29, 6, 2, -21}, {30, 35, 7, 2, -29}, {36, 39, 8, 2, -35}, {40, 41, 9, 2, -39},
};
constexpr NumberedRun kRingSystemRuns[] = {
    {42, 45, "min ", 2, -74, " atoms ring system"},
    {46, 48, "fused ring atoms (", 2, -91, "X)"},
};
constexpr FixedFeature kBridgeHead[] = {{49, "bridge head atom"}};

// 2. Ring topology.

constexpr const char* kFusedRingPatterns[] = {
    "*1~*~*~*2~*~1~*~*~*~2", "*1~*~*~*2~*~1~*~*~*~*~*~2", "*1~*~*~*~*2~*~1~*~*~*~*~*~2",
};
constexpr CountedSmarts kFusedRingCounted[] = {
    {"*1~*~*~*2~*~1~*~*~*~*~2", 2},
    {"*1~*~*~*~*2~*~1~*~*~*~*~2", 2},
};
constexpr const char* kRingFrameworkPatterns[] = {
    "*1~*~*~*~*~1~*2~*~*~*~*~2", "*1~*~*~*~*~1~*~*2~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*2~*~*~*~*~2",
    "*1~*~*~*~*~1~*~*~*~*2~*~*~*~*~2", "*1~*~*~*~*~1~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~1~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~*~1~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~*~1~*~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2",
};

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
constexpr const char* kRing5UncommonPatterns[] = {
    "[#7]1~[#6]~[#8]~[#6]~[#6]~1", "[#7]1~[#7]~[#7]~[#7]~[#6]~1", "[#7]1~[#7]~[#7]~[#6]~[#6]~1",
    "[#8]1~[#6]~[#8]~[#6]~[#6]~1", "[#8]1~[#7]~[#6]~[#6]~[#6]~1", "[#16]1~[#6]~[#7]~[#7]~[#6]~1",
};
constexpr FixedFeature kRing5Hetero[] = {
    {60, "5-membered ring min 1 hetero (1X)"}, {61, "5-membered ring min 1 hetero (2X)"},
    {62, "5-membered ring min 2 hetero"},      {63, "5-membered ring min 3 hetero"},
    {64, "5-membered ring min 1 N"},           {65, "5-membered ring min 2 N"},
    {66, "5-membered ring min 1 O"},           {67, "5-membered ring min 1 S"},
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

constexpr RingFamily kRing5 = {"5-membered ring ", "*1~*~*~*~*~1", 3, "5-membered ring ", kRing5CommonPatterns,
                               kRing5UncommonPatterns, 54, "rare"};
constexpr RingFamily kAromatic5 = {"5-membered aromatic ring ", "a1:a:a:a:a:1", 2, "5-membered aromatic ring ",
                                   kAromatic5CommonPatterns, kAromatic5UncommonPatterns, 56, "rare"};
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
constexpr FixedFeature kRing6Hetero[] = {
    {74, "6-membered ring min 1 hetero (1X)"}, {75, "6-membered ring min 1 hetero (2X)"},
    {76, "6-membered ring min 2 hetero (1X)"}, {77, "6-membered ring min 3 hetero (1X)"},
    {78, "6-membered ring min 1 N"},           {79, "6-membered ring min 2 N"},
    {80, "6-membered ring min 1 O"},           {81, "6-membered ring min 1 S"},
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
constexpr const char* kAliphatic6Patterns[] = {"A1=A-A-A-A-A-1", "A1=A-A=A-A-A-1", "A1=A-A-A=A-A-1"};
constexpr FixedFeature kLargeRings[] = {
    {82, "7-membered ring"},       {83, "8-membered ring"},       {84, "9-membered ring"},
    {85, "10-12-membered ring"},   {86, "13-15-membered ring"},   {87, "16-19-membered ring"},
    {88, "20-30-membered ring"},
};

constexpr RingFamily kRing6 = {"6-membered ring ", "*1~*~*~*~*~*~1", 4, "6-membered ring ", kRing6CommonPatterns,
                               kRing6UncommonPatterns, 68, "rare"};
constexpr RingFamily kSaturated6 = {"6-membered saturated ring ", "*1-*-*-*-*-*-1", 2, "6-membered saturated ring ",
                                    kSaturated6CommonPatterns, kSaturated6UncommonPatterns, 72, "rare"};

// 6. Ring substitution.

constexpr const char* kOrto5CommonPatterns[] = {
    "*1~*~*(~[#6])~*(~[#6])~*~1", "*1~*~*(~[#8])~*(~[#6])~*~1", "*1~*~*(~[#7])~*(~[#6])~*~1",
};
constexpr const char* kOrto5UncommonPatterns[] = {
    "*1~*~*(~[#8])~*(~[#8])~*~1", "*1~*~*(~[#8])~*(~[#7])~*~1", "*1~*~*(~[#6])~*(~[#16])~*~1",
};
constexpr const char* kOrto5AtomPatterns[] = {
    "*~1*~*~[#7]~*~1~[#6]", "*~1*~*~[#8]~*~1~[#6]", "*~1*~*~[#7]~*~1~[#7]", "*~1*~*~[#7]~*~1~[#8]",
    "*~1*~*~[#16]~*~1~[#6]", "*~1*~*~[#16]~*~1~[#7]", "*~1*~*~[#7]~*~1~[#16]",
};
constexpr const char* kMeta5CommonPatterns[] = {
    "*1~*(~[#6])~*~*(~[#6])~*~1", "*1~*(~[#8])~*~*(~[#6])~*~1", "*1~*(~[#7])~*~*(~[#6])~*~1",
};
constexpr const char* kMeta5UncommonPatterns[] = {
    "*1~*(~[#8])~*~*(~[#8])~*~1", "*1~*(~[#8])~*~*(~[#7])~*~1", "*1~*(~[#6])~*~*(~[#16])~*~1",
};
constexpr const char* kMeta5AtomPatterns[] = {
    "*~1*~[#7]~*~*(~[#6])~1", "*~1*~[#8]~*~*(~[#6])~1", "*~1*~[#16]~*~*(~[#6])~1", "*~1*~[#7]~*~*(~[#7])~1",
};
constexpr const char* kOrto6CommonPatterns[] = {
    "*1~*~*(~[#6])~*(~[#6])~*~*~1", "*1~*~*(~[#8])~*(~[#6])~*~*~1", "*1~*~*(~[#7])~*(~[#6])~*~*~1",
    "*1~*~*(~[#8])~*(~[#8])~*~*~1", "*1~*~*(~[#8])~*(~[#7])~*~*~1", "*1~*~*(~[#7])~*(~[#7])~*~*~1",
    "*1~*~*(~[#6])~*(~[#16])~*~*~1",
};
constexpr const char* kOrto6UncommonPatterns[] = {
    "*1~*~*(~[#6])~*(~[#17])~*~*~1", "*1~*~*(~[#9])~*(~[#6])~*~*~1", "*1~*~*(~[#7])~*(~[#16])~*~*~1",
};
constexpr const char* kOrto6AtomPatterns[] = {
    "*~1*~*~*~[#7]~*~1~[#6]", "*~1*~*~*~[#8]~*~1~[#6]", "*~1*~*~*~[#7]~*~1~[#7]", "*~1*~*~*~[#8]~*~1~[#8]",
    "*~1*~*~*~[#7]~*~1~[#8]",
};
constexpr const char* kMeta6CommonPatterns[] = {
    "*1~*~*(~[#6])~*~*(~[#6])~*~1", "*1~*~*(~[#8])~*~*(~[#6])~*~1", "*1~*~*(~[#7])~*~*(~[#6])~*~1",
    "*1~*~*(~[#8])~*~*(~[#8])~*~1", "*1~*~*(~[#8])~*~*(~[#7])~*~1", "*1~*~*(~[#7])~*~*(~[#7])~*~1",
    "*1~*~*(~[#6])~*~*(~[#16])~*~1",
};
constexpr const char* kMeta6UncommonPatterns[] = {
    "*1~*~*(~[#6])~*~*(~[#17])~*~1", "*1~*~*(~[#9])~*~*(~[#6])~*~1", "*1~*~*(~[#8])~*~*(~[#16])~*~1",
    "*1~*~*(~[#7])~*~*(~[#17])~*~1", "*1~*~*(~[#7])~*~*(~[#16])~*~1", "*1~*~*(~[#6])~*~*(~[#35])~*~1",
    "*1~*~*(~[#9])~*~*(~[#7])~*~1",
};
constexpr const char* kMeta6AtomPatterns[] = {
    "*~1*~*~[#7]~*~*~1~[#6]", "*~1*~*~[#7]~*~*~1~[#7]", "*~1*~*~[#8]~*~*~1~[#6]", "*~1*~*~[#7]~*~*~1~[#8]",
    "*~1*~*~[#8]~*~*~1~[#8]",
};
constexpr const char* kPara6CommonPatterns[] = {
    "*1~*(~[#6])~*~*~*(~[#6])~*~1", "*1~*(~[#8])~*~*~*(~[#6])~*~1", "*1~*(~[#7])~*~*~*(~[#6])~*~1",
    "*1~*(~[#8])~*~*~*(~[#8])~*~1", "*1~*(~[#8])~*~*~*(~[#7])~*~1", "*1~*(~[#6])~*~*~*(~[#16])~*~1",
};
constexpr const char* kPara6UncommonPatterns[] = {
    "*1~*(~[#6])~*~*~*(~[#17])~*~1", "*1~*(~[#9])~*~*~*(~[#6])~*~1", "*1~*(~[#7])~*~*~*(~[#7])~*~1",
    "*1~*(~[#9])~*~*~*(~[#7])~*~1", "*1~*(~[#7])~*~*~*(~[#16])~*~1",
};
constexpr const char* kPara6AtomPatterns[] = {
    "*~1*~[#7]~*~*~*~1~[#6]", "*~1*~[#7]~*~*~*~1~[#8]", "*~1*~[#7]~*~*~*~1~[#7]", "*~1*~[#8]~*~*~*~1~[#6]",
    "*~1*~[#8]~*~*~*~1~[#8]",
};

constexpr RingFamily kOrto5 = {"5-membered orto ", "*1~*~*(~*)~*(~*)~*~1", 3, "5-membered orto ", kOrto5CommonPatterns,
                               kOrto5UncommonPatterns, 89, "rate"};
constexpr RingFamily kMeta5 = {"5-membered meta ", "*1~*(~*)~*~*(~*)~*~1", 3, "5-membered meta ", kMeta5CommonPatterns,
                               kMeta5UncommonPatterns, 91, "rate"};
constexpr RingFamily kOrto6 = {"6-membered orto ", "*1~*~*(~*)~*(~*)~*~*~1", 4, "6-membered orto ",
                               kOrto6CommonPatterns, kOrto6UncommonPatterns, 93, "rate"};
constexpr RingFamily kMeta6 = {"6-membered meta ", "*1~*~*(~*)~*~*(~*)~*~1", 4, "6-membered meta ",
                               kMeta6CommonPatterns, kMeta6UncommonPatterns, 95, "rare"};
constexpr RingFamily kPara6 = {"6-membered para ", "*1~*(~*)~*~*~*(~*)~*~1", 4, "6-membered para: ",
                               kPara6CommonPatterns, kPara6UncommonPatterns, 97, "rate"};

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
// Ring-chain-heteroatom patterns: every template with each element (the outer loop).
constexpr const char* kExoElements[] = {"[#7]", "[#8]", "[#16]"};
constexpr const char* kRingChainTemplates[] = {
    "*1~*~*~*~*~1~*~[?]",   "*1~*~*~*~*~1~*~*~[?]",   "*1~*~*~*~*~1~*~*~*~[?]",   "*1~*~*~*~*~1~*~*~*~*~[?]",
    "*1~*~*~*~*~*~1~*~[?]", "*1~*~*~*~*~*~1~*~*~[?]", "*1~*~*~*~*~*~1~*~*~*~[?]", "*1~*~*~*~*~*~1~*~*~*~*~[?]",
};
constexpr const char* kSmallRingChainTemplates[] = {
    "[r3,r4,r7,r8](~[!r0])(~[!r0])~*~[?]",
    "[r3,r4,r7,r8](~[!r0])(~[!r0])~*~*~[?]",
    "[r3,r4,r7,r8](~[!r0])(~[!r0])~*~*~*~[?]",
    "[r3,r4,r7,r8](~[!r0])(~[!r0])~*~*~*~*~[?]",
};
constexpr CountedSmarts kRingChainHalogenPatterns[] = {
    {"[!r0](~[!r0])(~[!r0])~*~[#9,#17,#35,#53]", 2},
    {"[!r0](~[!r0])(~[!r0])~*~*~[#9,#17,#35,#53]", 2},
    {"[!r0](~[!r0])(~[!r0])~*~*~*~[#9,#17,#35,#53]", 2},
    {"[!r0](~[!r0])(~[!r0])~*~*~*~*~[#9,#17,#35,#53]", 2},
    {"[!r0](~[!r0])(~[!r0])~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
    {"[!r0](~[!r0])(~[!r0])~*~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
    {"[!r0](~[!r0])(~[!r0])~*~*~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
    {"[!r0](~[!r0])(~[!r0])~*~*~*~*~[!#6;!#7;!#8;!#9;!#16;!#17;!#35;!#53]", 1},
};

// 8. Setters (built in the constructor).

// The one-element aliphatic bonds: "[#Z]" + bond + "*" for each element, by bond order.
struct AliphaticBonds {
  std::int32_t order;
  const char* bond;
  std::int32_t elements[4];  // 0 ends the list
};
constexpr AliphaticBonds kAliphaticBonds[] = {
    {0, "~", {7, 8, 16, 15}},
    {1, "-", {7, 8, 16, 0}},
    {2, "=", {6, 7, 8, 16}},
};
struct ChargeFeature {
  std::int32_t charge, element;
  const char* description;
};
constexpr ChargeFeature kCharges[] = {
    {1, 0, "charge (+)"}, {-1, 0, "charge (-)"}, {1, 7, "[N+]"}, {-1, 8, "[O-]"},
};
struct ElementFeature {
  std::int32_t element;
  const char* description;
};
constexpr ElementFeature kHalogens[] = {{17, "Cl"}, {35, "Br"}, {9, "F "}, {53, "I "}};
constexpr ElementFeature kOtherElements[] = {{5, "B "}, {14, "Si"}};

// 9 to 13. Element environments: fixed features set by paths and branches, then patterns.

constexpr FixedFeature kCarbonFixed[] = {{99, "C(=C)(-C)-C"}, {100, "C(~C)(~C)(C)~C (in ring)"}};
constexpr const char* kCarbonPatterns[] = {
    "[#6]~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6](~[#6])~[#6]~[#6]",
    "[#6]~[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6](~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6]~[#6])~[#6]~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]~[#6]",
};
constexpr FixedFeature kNitrogenFixed[] = {
    {101, "N-C=C"},          {102, "N-C-N"},       {103, "N-C=N"},
    {104, "C-N-N"},          {105, "C-N=N"},       {106, "C(-C)(-C)-N"},
    {107, "C(=C)(-C)-N"},    {108, "C(~C)(~C)=N"}, {109, "C(~C)(~C)~N (in ring)"},
    {110, "C(~C)(~N)~N (in ring)"}, {111, "N(~C)(~C)~C (in ring)"},
};
constexpr const char* kNitrogenPatterns[] = {
    "[#6]~[#7](~[#6])~[#6]", "[#6]~[#6](~[#7])~[#7]", "[#6]~[#6](~[#6])~[#7]", "[#6]~[#7](~[#6])~[#7]",
    "[#6](~[#7])(~[#7])~[#7]", "[#6]~[#7](~[#6])~[#6]~[#7]", "[#6]~[#6](~[#7])~[#7]~[#7]", "[#6]~[#7]~[#7]~[#6]~[#7]",
    "[#6]~[#7]~[#6]~[#7]~[#7]", "[#6](~[#6]~[#7]~[#7])~[#7]", "[#6](~[#7])~[#7]~[#6]~[#7]",
    "[#6]~[#6](~[#6])~[#7]~[#7]", "[#6]~[#6]~[#7]~[#7]~[#6]", "[#6]~[#6]~[#6](~[#7])~[#7]",
    "[#6]~[#6]~[#6]~[#7]~[#7]", "[#6]~[#7]~[#6]~[#7]~[#6]", "[#6]~[#6](~[#7])~[#7]~[#6]",
    "[#6](~[#6]~[#6]~[#7]~[#6])", "[#6]~[#6](~[#6]~[#7])~[#7]", "[#6](~[#6]~[#7])~[#6]~[#7]",
    "[#6]~[#6](~[#6])~[#6]~[#7]", "[#6]~[#6](~[#6])~[#7]~[#6]", "[#6]~[#6]~[#7]~[#6]~[#6]",
    "[#6]~[#6]~[#6](~[#6])~[#7]", "[#6]~[#7](~[#6]~[#7])~[#7]", "[#6]~[#7](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])(~[#6])~[#7]", "[#6]~[#7]~[#7](~[#6])~[#6]", "[#6]~[#6]~[#7](~[#6])~[#7]",
    "[#6](~[#6](~[#7])~[#7])~[#7]", "[#6]~[#6]~[#7]~[#7]~[#7]", "[#6]~[#6](~[#6])~[#6](~[#6])~[#7]",
    "[#6]~[#6]~[#7]~[#6](~[#6])~[#6]", "[#6]~[#6](~[#6])~[#6]~[#7]~[#6]", "[#6]~[#6]~[#6](~[#6])~[#7]~[#6]",
    "[#6]~[#6]~[#6](~[#6]~[#6])~[#7]", "[#6]~[#6]~[#6]~[#6](~[#6])~[#7]", "[#6]~[#6](~[#6]~[#6]~[#7])~[#7]",
    "[#6](~[#6]~[#6]~[#7])~[#6]~[#7]", "[#6]~[#6]~[#6](~[#6]~[#7])~[#7]", "[#6]~[#6](~[#6]~[#7])~[#7]~[#6]",
    "[#6]~[#6](~[#6]~[#7]~[#6])~[#7]", "[#6]~[#7](~[#6])~[#6]~[#6]~[#7]", "[#6]~[#6]~[#6]~[#7]~[#6]~[#7]",
    "[#6]~[#7]~[#6]~[#6]~[#7]~[#6]", "[#6]~[#6]~[#7]~[#6]~[#6]~[#7]", "[#6]~[#6](~[#6])~[#7](~[#6])~[#6]",
    "[#6]~[#6](~[#6])~[#6]~[#6]~[#7]", "[#6]~[#6]~[#7](~[#6])~[#6]~[#6]", "[#6]~[#6]~[#6]~[#7](~[#6])~[#6]",
    "[#6]~[#7]~[#6]~[#7](~[#6])~[#6]", "[#6](~[#6]~[#7]~[#6]~[#7])~[#7]", "[#6]~[#6](~[#7]~[#6])~[#7]~[#6]",
    "[#6]~[#6]~[#6]~[#6](~[#7])~[#7]", "[#6]~[#6](~[#6]~[#7])~[#6]~[#7]", "[#6]~[#6]~[#6](~[#7])~[#7]~[#6]",
    "[#6]~[#6]~[#7]~[#6](~[#6])~[#7]", "[#6]~[#6](~[#6])~[#7]~[#6]~[#7]",
};
constexpr FixedFeature kOxygenFixed[] = {
    {112, "O-C-C"},       {113, "O-C=C"},       {114, "O-C-O"},       {115, "O-C=O"},
    {116, "O=C-C=C"},     {117, "O-C-C-O"},     {118, "O=C-C=O"},     {119, "O=C~C~C~C=O"},
    {120, "C(-C)(-C)-O"}, {121, "C(-C)(-C)=O"}, {122, "C(=C)(-C)-O"}, {123, "C(-C)(=O)-O"},
    {124, "C(~C)(~C)~O (in ring)"},
};
constexpr const char* kOxygenPatterns[] = {
    "[#6]~[#6](~[#8])~[#8]", "[#6]~[#6](~[#6])~[#8]", "[#6]~[#6](~[#6]~[#8])~[#8]", "[#6]~[#6]~[#8]~[#6]~[#8]",
    "[#6]~[#6](~[#8])~[#8]~[#6]", "[#6]~[#6]~[#8]~[#6]~[#6]", "[#6](~[#6]~[#8])~[#6]~[#8]",
    "[#6]~[#6](~[#6])~[#8]~[#6]", "[#6]~[#6]~[#6]~[#8]~[#6]", "[#6]~[#6]~[#6](~[#8])~[#8]",
    "[#6]~[#6]~[#6](~[#6])~[#8]", "[#6]~[#6](~[#6])~[#6]~[#8]", "[#6]~[#6]~[#6]~[#6]~[#8]",
    "[#6]~[#8]~[#6]~[#8]~[#6]", "[#6]~[#8]~[#6]~[#6]~[#8]", "[#8]~[#6]~[#6]~[#8]~[#6]~[#8]",
    "[#6](~[#6](~[#8])~[#8])~[#8]", "[#6]~[#6](~[#6])(~[#6])~[#8]", "[#6]~[#6](~[#6])(~[#8])~[#8]",
    "[#6]~[#6]~[#6]~[#6](~[#8])~[#8]", "[#6]~[#6]~[#6](~[#6]~[#6])~[#8]", "[#6]~[#6]~[#6]~[#6]~[#6]~[#8]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#8]", "[#6](~[#6](~[#6]~[#8])~[#8])~[#8]", "[#6]~[#6](~[#6])(~[#6])~[#6]~[#8]",
    "[#6]~[#6](~[#6]~[#8])~[#6]~[#8]", "[#6]~[#6](~[#6])~[#8]~[#6]~[#8]", "[#6]~[#6](~[#6])~[#6](~[#8])~[#8]",
    "[#6]~[#6](~[#6]~[#8])~[#8]~[#6]", "[#6]~[#8]~[#6]~[#6]~[#6]~[#8]", "[#6]~[#6](~[#6]~[#8]~[#6])~[#8]",
    "[#6]~[#6](~[#6](~[#6])~[#8])~[#8]", "[#6]~[#6]~[#8]~[#6]~[#6]~[#8]", "[#6]~[#6]~[#6](~[#8])~[#8]~[#6]",
    "[#6]~[#6]~[#6]~[#8]~[#6]~[#8]", "[#6]~[#6]~[#8]~[#6](~[#6])~[#8]", "[#6](~[#6]~[#6]~[#8])~[#6]~[#8]",
    "[#6]~[#6]~[#6](~[#6]~[#8])~[#8]", "[#6]~[#6](~[#6]~[#6]~[#8])~[#8]", "[#6]~[#6](~[#6])~[#6]~[#8]~[#6]",
    "[#6]~[#6]~[#8]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#8]~[#6]~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])~[#8]",
    "[#6]~[#6]~[#6]~[#6]~[#8]~[#6]", "[#6]~[#6](~[#6])~[#6]~[#6]~[#8]",
};
// The second text starts with a blank: its description has two after "pattern".
constexpr FixedFeature kSulphurFixed[] = {{125, "S~C~S"}, {126, " C(-C)(-C)-S"}};
constexpr const char* kSulphurPatterns[] = {
    "[#16]~[#6](~[#6])~[#6]", "[#16](~[#6])~[#6](~[#6])~[#6]", "[#16](~[#6])~[#6]~[#6]~[#6]",
    "[#16]~[#6]~[#6]~[#6]~[#6]", "[#16]~[#6]~[#6](~[#6])~[#6]", "[#16](~[#6]~[#6])~[#6]~[#6]",
    "[#16]~[#6]~[#6]~[#6]~[#6]~[#6]", "[#16](~[#6])~[#6](~[#6])~[#6]~[#6]", "[#16](~[#6]~[#6])~[#6]~[#6]~[#6]",
    "[#16]~[#6](~[#6]~[#6])~[#6]~[#6]", "[#16]~[#6](~[#6])~[#6]~[#6]~[#6]", "[#16](~[#6])~[#6]~[#6]~[#6]~[#6]",
};
constexpr FixedFeature kNitrogenOxygenFixed[] = {
    {127, "N-C-O"}, {128, "N-C=O"}, {129, "O-N-C"}, {130, "C(-C)(=O)-N"}, {131, "C(-N)(-N)=O"},
};
constexpr const char* kNoPatterns[] = {
    "[#6]~[#7](~[#8])~[#8]", "[#6](~[#7])(~[#8])~[#8]", "[#6]~[#6](~[#7])~[#8]", "[#6](~[#7])(~[#7])~[#8]",
    "[#7]~[#6]~[#6]~[#8]~[#6]~[#8]", "[#8]~[#6]~[#6]~[#7]~[#6]~[#7]", "[#6]~[#6]~[#8]~[#6]~[#7]",
    "[#6]~[#6](~[#7]~[#7])~[#8]", "[#6]~[#7]~[#6]~[#8]~[#6]", "[#6]~[#7](~[#6])~[#6]~[#8]",
    "[#6]~[#7]~[#6](~[#8])~[#8]", "[#6]~[#7]~[#7]~[#6]~[#8]", "[#6]~[#6]~[#6]~[#7]~[#8]",
    "[#6]~[#6](~[#6])~[#7]~[#8]", "[#6]~[#6](~[#6]~[#7])~[#8]", "[#6]~[#6](~[#6]~[#8])~[#7]",
    "[#6]~[#6](~[#7]~[#6])~[#8]", "[#6]~[#7]~[#6]~[#6]~[#8]", "[#6]~[#6]~[#7]~[#6]~[#8]",
    "[#6]~[#6]~[#6](~[#7])~[#8]", "[#6](~[#6]~[#7])~[#6]~[#8]", "[#6](~[#6](~[#7])~[#8])~[#8]",
    "[#6]~[#6](~[#7])~[#8]~[#6]", "[#6](~[#7]~[#6]~[#8])~[#8]", "[#6](~[#7])~[#7]~[#6]~[#8]",
    "[#6](~[#6](~[#7])~[#8])~[#7]", "[#6]~[#8]~[#6]~[#6]~[#7]", "[#6](~[#6]~[#8])~[#7]~[#8]",
    "[#6](~[#6]~[#8])~[#7]~[#7]", "[#6](~[#6]~[#7]~[#8])~[#7]", "[#6]~[#7]~[#6]~[#6]~[#6]~[#8]",
    "[#6](~[#6]~[#6]~[#8])~[#6]~[#7]", "[#6]~[#6](~[#6](~[#6])~[#8])~[#7]", "[#6]~[#7]~[#6]~[#6](~[#7])~[#8]",
    "[#6]~[#7]~[#6](~[#6]~[#7])~[#8]", "[#6](~[#6]~[#7]~[#6]~[#8])~[#7]", "[#6]~[#6]~[#8]~[#6]~[#6]~[#7]",
    "[#6](~[#6]~[#8])~[#7]~[#6]~[#8]", "[#6]~[#6](~[#7](~[#6])~[#6])~[#8]", "[#6]~[#6](~[#6])~[#6](~[#7])~[#8]",
    "[#6]~[#7]~[#6]~[#6]~[#8]~[#6]", "[#6]~[#8]~[#6]~[#6]~[#6]~[#7]", "[#6]~[#6]~[#6](~[#6]~[#7])~[#8]",
    "[#6]~[#6](~[#6]~[#7])~[#6]~[#8]", "[#6]~[#6](~[#6]~[#6]~[#8])~[#7]", "[#6]~[#6](~[#6]~[#6]~[#7])~[#8]",
    "[#6]~[#6](~[#6]~[#7]~[#6])~[#8]", "[#6]~[#6]~[#6](~[#6]~[#8])~[#7]", "[#6]~[#6](~[#6]~[#8])~[#7]~[#6]",
    "[#6]~[#7](~[#6])~[#6]~[#6]~[#8]", "[#6]~[#6](~[#6])~[#7]~[#6]~[#8]", "[#6]~[#6]~[#6]~[#6](~[#7])~[#8]",
    "[#6]~[#6]~[#6](~[#7]~[#6])~[#8]", "[#6]~[#6]~[#7]~[#6](~[#6])~[#8]", "[#6]~[#6]~[#6]~[#7]~[#6]~[#8]",
    "[#6]~[#6]~[#7]~[#6]~[#6]~[#8]", "[#6]~[#6](~[#6]~[#8]~[#6])~[#7]", "[#6]~[#6](~[#6](~[#8])~[#8])~[#7]",
    "[#6](~[#6]~[#7])~[#6](~[#7])~[#8]", "[#6]~[#7]~[#6]~[#6](~[#8])~[#8]", "[#6]~[#6](~[#6](~[#7])~[#8])~[#7]",
};

// 14. Mixed-element and halide environments.

constexpr const char* kNsPatterns[] = {
    "[#16]~[#6](~[#7])~[#7]", "[#16](~[#6])~[#6]~[#7]", "[#16]~[#6](~[#6])~[#7]", "[#16]~[#7](~[#6])~[#6]",
    "[#16](~[#6])~[#6](~[#7])~[#7]", "[#16]~[#6]~[#6](~[#6])~[#7]", "[#16](~[#6]~[#6]~[#7]~[#6])",
    "[#16]~[#6]~[#7]~[#6]~[#6]", "[#16](~[#6]~[#6])~[#7]~[#6]", "[#16](~[#6])~[#6](~[#6])~[#7]",
    "[#16]~[#6]~[#7](~[#6])~[#6]", "[#16]~[#6](~[#6])~[#7]~[#6]", "[#16](~[#6](~[#6])~[#6])~[#7]",
    "[#16](~[#6])~[#6]~[#7]~[#6]", "[#16]~[#6](~[#6])~[#6]~[#7]", "[#16]~[#6]~[#6]~[#6]~[#7]",
    "[#16](~[#6])~[#6]~[#6]~[#7]", "[#16]~[#7]~[#6](~[#6])~[#6]", "[#16]~[#6](~[#6]~[#6])~[#7]",
    "[#16]~[#7]~[#6]~[#6]~[#6]",
};
constexpr const char* kOsPatterns[] = {
    "[#16](~[#8])(~[#8])~[#8]", "[#16](~[#6])(~[#8])~[#8]", "[#16](~[#6])~[#6]~[#6]~[#8]",
    "[#16](~[#6](~[#6])~[#6])~[#8]", "[#16]~[#6]~[#6]~[#6]~[#8]", "[#16]~[#6]~[#6](~[#6])~[#8]",
    "[#16](~[#6])(~[#6])~[#8]", "[#16]~[#6](~[#6])~[#6]~[#8]", "[#16]~[#6](~[#6]~[#7])~[#7]",
};
constexpr const char* kPoPatterns[] = {
    "[#15](~[#8])(~[#8])~[#8]",
};
constexpr const char* kNosPatterns[] = {
    "[#16](~[#7])(~[#8])~[#8]", "[#16](~[#6])(~[#7])~[#8]", "[#7](~[#8])(~[#8])~[#16]", "[#16]~[#6]~[#7]~[#6]~[#8]",
    "[#16](~[#7]~[#6]~[#6])~[#8]", "[#16](~[#6]~[#6])(~[#7])~[#8]", "[#16]~[#7]~[#6]~[#6]~[#8]",
    "[#16]~[#6]~[#6](~[#7])~[#8]", "[#16](~[#7](~[#6])~[#6])~[#8]", "[#16]~[#6]~[#6]~[#7]~[#6]~[#8]",
    "[#16]~[#6]~[#6]~[#7]~[#6]~[#7]", "[#16]~[#6]~[#7]~[#6]~[#6]~[#8]", "[#7]~[#6]~[#16]~[#6]~[#6]~[#7]",
};
constexpr const char* kHalidePatterns[] = {
    "[#6]~[#6](~[#6])~[#9]", "[#6]~[#6](~[#9])~[#9]", "[#6](~[#9])(~[#9])~[#9]", "[#6]~[#6]~[#6]~[#6]~[#9]",
    "[#6]~[#6](~[#6])~[#6]~[#9]", "[#6]~[#6]~[#6](~[#6])~[#9]", "[#6]~[#6](~[#9])(~[#9])~[#9]",
    "[#6]~[#6]~[#6](~[#9])~[#9]", "[#6]~[#7]~[#6]~[#6]~[#9]", "[#17]~[#6](~[#6])~[#6]", "[#17]~[#6](~[#6])(~[#7])",
    "[#17]~[#6]~[#7]~[#6]~[#6]", "[#17]~[#6]~[#6]~[#6]~[#6]", "[#17]~[#6]~[#6]~[#6]~[#7]",
    "[#17]~[#6]~[#6](~[#6])~[#6]", "[#17]~[#6]~[#6]~[#7]~[#6]", "[#17]~[#6](~[#6]~[#6])~[#6]~[#6]",
    "[#35]~[#6](~[#6])~[#6]", "[#35]~[#6]~[#6]~[#6]~[#6]", "[#35]~[#6](~[#6])~[#6]~[#6]",
    "[#35]~[#6](~[#6])~[#6]~[#7]", "[#35]~[#6]~[#6](~[#6])~[#7]",
};

// 15, 16. Branch centres: templates filled by element (the first element the outer loop).

constexpr const char* kTertiaryFirst[] = {"[#6]", "[#7]"};
constexpr const char* kTertiarySecond[] = {"[#7]", "[#8]"};
constexpr const char* kTertiaryTemplates[] = {
    "[?1](~*)(~*)~*~[?2]", "[?1](~*)(~*)~*~*~[?2]", "[?1](~*)(~*)~*~*~*~[?2]",
};
constexpr FixedFeature kTertiarySplit[] = {{132, "tertiary uncommon"}, {133, "tertiary rare"}};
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
constexpr const char* kEthaneUncommonPatterns[] = {
    "[#6]~[#5]", "[#6]~[#14]", "[#7]~[#15]", "[#8]~[#8]", "[#15]~[#16]", "[#16]~[#16]",
};
constexpr FixedFeature kEthaneSplit[] = {{136, "uncommon"}, {137, "rare"}};
constexpr const char* kPropanePatterns[] = {
    "[#6]~[#6]~[#6]", "[#6]~[#6]~[#8]", "[#6]~[#6]~[#7]", "[#6]~[#7]~[#6]", "[#6]~[#8]~[#6]", "[#6](~[#8])~[#8]",
    "[#6](~[#7])~[#8]", "[#6](~[#7])~[#7]", "[#16]~[#6]~[#6]", "[#17]~[#6]~[#6]", "[#16](~[#6])~[#6]",
    "[#6]~[#6]~[#9]", "[#6]~[#7]~[#7]", "[#16](~[#8])~[#8]", "[#16](~[#6])~[#8]", "[#16]~[#6]~[#7]", "[#6]~[#7]~[#8]",
    "[#16](~[#7])~[#8]", "[#16](~[#6])~[#7]", "[#16]~[#7]~[#6]", "[#7](~[#8])~[#8]", "[#6](~[#9])~[#9]",
    "[#15](~[#8])~[#8]", "[#6]~[#8]~[#7]", "[#7]~[#7]~[#7]", "[#35]~[#6]~[#6]",
};
constexpr const char* kPropaneUncommonPatterns[] = {
    "[#15](~[#6])~[#8]", "[#16]~[#6]~[#8]", "[#15]~[#8]~[#6]", "[#16]~[#6]~[#16]", "[#15]~[#6]~[#6]",
    "[#17]~[#6]~[#7]", "[#16]~[#8]~[#6]", "[#16](~[#7])~[#7]", "[#53]~[#6]~[#6]", "[#16]~[#16]~[#6]",
    "[#6](~[#8])~[#9]", "[#15]~[#6]~[#7]", "[#15]~[#6]~[#15]", "[#15]~[#6]~[#8]", "[#15](~[#6])~[#6]",
    "[#6]~[#8]~[#78]", "[#78](~[#8])~[#8]", "[#15]~[#7]~[#6]", "[#14](~[#6])~[#6]", "[#15](~[#7])~[#8]",
    "[#16]~[#6]~[#9]", "[#14]~[#6]~[#6]", "[#7]~[#7]~[#8]", "[#16]~[#6]~[#17]", "[#16]~[#7]~[#7]", "[#17]~[#6]~[#17]",
    "[#15](~[#7])~[#7]", "[#15](~[#16])~[#8]", "[#6]~[#6]~[#80]", "[#20]~[#8]~[#6]", "[#20](~[#8])~[#8]",
    "[#33]~[#6]~[#6]", "[#13](~[#8])~[#8]", "[#6]~[#80]~[#8]", "[#15]~[#8]~[#15]", "[#26](~[#8])~[#8]",
};
constexpr FixedFeature kPropaneSplit[] = {{138, "uncommon"}, {139, "rare"}};
// One pattern each; an entry of several SMARTS is the recursive OR of them.
struct ButaneEntry {
  const char* smarts[6];  // null ends the list
};
constexpr ButaneEntry kButanePatterns[] = {
    {"[#6]~[#6]~[#7]~[#6]", "[#6]~[#6]~[#6]~[#7]"},
    {"[#6]~[#6]~[#8]~[#6]", "[#6]~[#6]~[#6]~[#8]"},
    {"[#7]~[#6]~[#6]~[#8]"},
    {"[#6]~[#7]~[#6]~[#8]", "[#6]~[#8]~[#6]~[#7]"},
    {"[#7]~[#6]~[#6]~[#7]"},
    {"[#8]~[#6]~[#6]~[#8]"},
    {"[#8]~[#6]~[#8]~[#6]"},
    {"[#7]~[#6]~[#7]~[#6]"},
    {"[#6]~[#6]~[#6]~[#17]"},
    {"[#6]~[#6]~[#16]~[#6]", "[#6]~[#6]~[#6]~[#16]"},
    {"[#16]~[#6]~[#6]~[#7]"},
    {"[#6]~[#6]~[#6]~[#9]"},
    {"[#6]~[#7]~[#7]~[#6]", "[#6]~[#6]~[#7]~[#7]"},
    {"[#6]~[#8]~[#16]~[#8]", "[#6]~[#6]~[#16]~[#8]", "[#16]~[#6]~[#16]~[#8]"},
    {"[#6]~[#16]~[#6]~[#7]", "[#6]~[#7]~[#6]~[#16]"},
    {"[#6]~[#8]~[#7]~[#6]", "[#6]~[#6]~[#7]~[#8]", "[#6]~[#6]~[#8]~[#7]"},
    {"[#7]~[#7]~[#6]~[#7]"},
    {"[#6]~[#6]~[#7]~[#16]", "[#6]~[#7]~[#16]~[#6]", "[#6]~[#6]~[#16]~[#7]"},
    {"[#6]~[#7]~[#16]~[#8]"},
    {"[#7]~[#7]~[#6]~[#8]"},
    {"[#16]~[#6]~[#6]~[#8]"},
    {"[#17]~[#6]~[#6]~[#7]", "[#6]~[#7]~[#6]~[#17]"},
    {"[#17]~[#6]~[#6]~[#8]", "[#6]~[#8]~[#6]~[#17]"},
    {"[#6]~[#8]~[#15]~[#8]", "[#6]~[#6]~[#8]~[#15]", "[#6]~[#6]~[#15]~[#8]", "[#8]~[#6]~[#15]~[#8]",
     "[#15]~[#6]~[#15]~[#8]", "[#6]~[#8]~[#15]~[#6]"},
    {"[#7]~[#6]~[#7]~[#16]"},
    {"[#6]~[#6]~[#6]~[#35]", "[#35]~[#6]~[#6]~[#8]", "[#35]~[#6]~[#6]~[#7]"},
    {"[#6]~[#6]~[#6]~[#53]", "[#53]~[#6]~[#6]~[#8]", "[#53]~[#7]~[#6]~[#8]"},
    {"[#9]~[#6]~[#6]~[#7]", "[#9]~[#6]~[#7]~[#6]"},
    {"[#9]~[#6]~[#6]~[#8]", "[#9]~[#6]~[#8]~[#6]"},
    {"[#8]~[#7]~[#6]~[#8]"},
    {"[#17]~[#6]~[#6]~[#17]"},
    {"[#6]~[#16]~[#6]~[#8]", "[#6]~[#8]~[#6]~[#16]", "[#6]~[#6]~[#8]~[#16]"},
    {"[#16]~[#7]~[#6]~[#8]"},
    {"[#7]~[#7]~[#7]~[#6]", "[#7]~[#7]~[#7]~[#7]"},
    {"[#7]~[#6]~[#7]~[#8]"},
    {"[#7]~[#7]~[#8]~[#16]", "[#6]~[#7]~[#16]~[#7]"},
    {"[#6]~[#6]~[#16]~[#16]", "[#6]~[#16]~[#16]~[#6]"},
    {"[#7]~[#6]~[#16]~[#8]"},
    {"[#17]~[#6]~[#6]~[#16]"},
    {"[#6]~[#16]~[#6]~[#16]", "[#16]~[#6]~[#6]~[#16]"},
    {"[#9]~[#6]~[#6]~[#9]", "[#17]~[#6]~[#6]~[#9]"},
    {"[#6]~[#7]~[#15]~[#8]", "[#7]~[#6]~[#15]~[#8]"},
    {"[#6]~[#7]~[#15]~[#7]", "[#6]~[#7]~[#6]~[#15]", "[#6]~[#6]~[#7]~[#15]"},
    {"[#6]~[#7]~[#7]~[#8]", "[#7]~[#6]~[#8]~[#7]", "[#8]~[#6]~[#8]~[#7]"},
    {"[#7]~[#6]~[#16]~[#7]", "[#16]~[#6]~[#16]~[#7]"},
    {"[#6]~[#6]~[#15]~[#6]", "[#6]~[#6]~[#6]~[#15]", "[#6]~[#8]~[#15]~[#16]"},
};

std::string ButaneSmarts(const ButaneEntry& entry) {
  std::vector<std::string> parts;
  for (const char* smarts : entry.smarts)
    if (smarts != nullptr) parts.emplace_back(smarts);
  return parts.size() == 1 ? parts.front() : QZMakeRecursiveSmartsOr(parts);
}

}  // namespace

QZMoleculeSubSearchScreenCreator::QZMoleculeSubSearchScreenCreator()
    : QZSubSearchScreenCreatorBase(1, 768, 0, 0, QZMoleculeScreenBitPermutation, "Molecule SubSearch Screen", "0.9.0"),
      slotBits(768, 0) {
  QZScreenBitLayout& layout = GetBitLayout();
  const auto fixed = [&](const std::string& prefix, std::span<const FixedFeature> features) {
    for (const FixedFeature& feature : features) slotBits[feature.slot] = layout.RegisterFeature(prefix + feature.text);
  };
  const auto numbered = [&](std::span<const NumberedRun> runs) {
    for (const NumberedRun& run : runs)
      for (std::int32_t s = run.first; s <= run.last; ++s)
        slotBits[s] = layout.RegisterFeature(run.head + std::to_string(run.times * s + run.plus) + run.tail);
  };
  // The counted general pattern, the split's patterns and its fixed features.
  const auto family = [&](const RingFamily& f, std::unique_ptr<QZMultiScreenPattern>& general, auto& common,
                          QZScreenPatterns& uncommon) {
    MakeMultiScreenPattern(general, f.smarts, f.prefix, UpTo(f.counts));
    AddScreenPatterns(common, f.commonPrefix, Strings(f.common));
    QZAppendScreenPatterns(uncommon, Strings(f.uncommon));
    const FixedFeature split[] = {{f.uncommonSlot, "uncommon"}, {f.uncommonSlot + 1, f.rare}};
    fixed(f.prefix, split);
  };
  const auto substitution = [&](const RingFamily& f, std::unique_ptr<QZMultiScreenPattern>& general,
                                QZScreenPatterns& common, QZScreenPatterns& uncommon, QZScreenPatterns& atoms,
                                Texts atomSmarts) {
    family(f, general, common, uncommon);
    AddScreenPatterns(atoms, std::string(f.prefix) + "atom ", Strings(atomSmarts));
  };
  const auto counted = [&](QZMultiScreenPatterns& patterns, const std::string& prefix,
                           std::span<const CountedSmarts> list) {
    for (const CountedSmarts& entry : list) AddMultiScreenPattern(patterns, entry.smarts, prefix, UpTo(entry.counts));
  };

  // 1. Fixed families.
  numbered(kFragmentRuns);
  for (const NeighbourRun& run : kNeighbourRuns)
    for (std::int32_t s = run.first; s <= run.last; ++s)
      slotBits[s] = layout.RegisterFeature(
          QZScreenNeighbourDescription(run.atoms, run.radius, static_cast<std::uint32_t>(s + run.plus)));
  numbered(kRingSystemRuns);
  fixed("", kBridgeHead);

  // 2. Ring topology.
  AddScreenPatterns(fusedRingPatterns, "fused ring ", Strings(kFusedRingPatterns));
  for (const CountedSmarts& entry : kFusedRingCounted)
    AddMultiScreenPattern(fusedRingPatterns, entry.smarts, "fused ring ", UpTo(entry.counts));
  AddScreenPatterns(ringFrameworkPatterns, "ring framework ", Strings(kRingFrameworkPatterns));

  // 3. Small rings.
  fixed("", kSmallRings);

  // 4. Five-membered rings.
  family(kRing5, ring5Pattern, ring5CommonPatterns, ring5UncommonPatterns);
  fixed("", kRing5Hetero);
  family(kAromatic5, aromatic5Pattern, aromatic5CommonPatterns, aromatic5UncommonPatterns);
  family(kSaturated5, saturated5Pattern, saturated5CommonPatterns, saturated5UncommonPatterns);

  // 5. Six-membered and larger rings.
  family(kRing6, ring6Pattern, ring6CommonPatterns, ring6UncommonPatterns);
  fixed("", kRing6Hetero);
  {
    const std::string prefix = "6-membered aromatic ring ";
    MakeMultiScreenPattern(aromatic6Pattern, "a1:a:a:a:a:a:1", prefix, UpTo(3));
    AddMultiScreenPattern(aromatic6CommonPatterns, "c1:c:c:c:c:c:1", prefix, UpTo(3));
    AddScreenPatterns(aromatic6CommonPatterns, prefix, Strings(kAromatic6CommonPatterns));
    QZAppendScreenPatterns(aromatic6UncommonPatterns, Strings(kAromatic6UncommonPatterns));
    const FixedFeature split[] = {{70, "uncommon"}, {71, "rare"}};
    fixed(prefix, split);
  }
  family(kSaturated6, saturated6Pattern, saturated6CommonPatterns, saturated6UncommonPatterns);
  AddScreenPatterns(aliphatic6Patterns, "6-membered aliphatic ", Strings(kAliphatic6Patterns));
  fixed("", kLargeRings);

  // 6. Ring substitution.
  substitution(kOrto5, orto5Pattern, orto5CommonPatterns, orto5UncommonPatterns, orto5AtomPatterns,
               kOrto5AtomPatterns);
  substitution(kMeta5, meta5Pattern, meta5CommonPatterns, meta5UncommonPatterns, meta5AtomPatterns,
               kMeta5AtomPatterns);
  substitution(kOrto6, orto6Pattern, orto6CommonPatterns, orto6UncommonPatterns, orto6AtomPatterns,
               kOrto6AtomPatterns);
  substitution(kMeta6, meta6Pattern, meta6CommonPatterns, meta6UncommonPatterns, meta6AtomPatterns,
               kMeta6AtomPatterns);
  substitution(kPara6, para6Pattern, para6CommonPatterns, para6UncommonPatterns, para6AtomPatterns,
               kPara6AtomPatterns);

  // 7. Exocyclic ring features.
  counted(ringExoPatterns, "ring exo ", kRingExoPatterns);
  for (const std::string& smarts : Filled(kExoElements, kRingChainTemplates))
    AddMultiScreenPattern(ringExoPatterns, smarts, "ring exo ", UpTo(1));
  for (const std::string& smarts : Filled(kExoElements, kSmallRingChainTemplates))
    AddMultiScreenPattern(ringExoPatterns, smarts, "ring exo ", UpTo(1));
  counted(ringExoPatterns, "ring exo ", kRingChainHalogenPatterns);

  // 8. Setters.
  bondSetters.push_back(std::make_unique<QZScreenTripleBondSetter>(MakeCountBits("triple", UpTo(2))));
  bondSetters.push_back(
      std::make_unique<QZScreenAliphaticBondSetter>(2, 0, 0, MakeCountBits("aliphatic double", UpTo(3))));
  for (const AliphaticBonds& bonds : kAliphaticBonds)
    for (const std::int32_t element : bonds.elements) {
      if (element == 0) break;
      const std::string smarts = "[#" + std::to_string(element) + "]" + bonds.bond + "*";
      bondSetters.push_back(std::make_unique<QZScreenAliphaticBondSetter>(
          bonds.order, element, 0, MakeCountBits("aliphatic " + QZSimplifyScreenSmarts(smarts), UpTo(1))));
    }
  for (const ChargeFeature& charge : kCharges)
    chargeSetters.push_back(std::make_unique<QZScreenChargeSetter>(charge.charge, charge.element,
                                                                    MakeCountBits(charge.description, UpTo(1))));
  halideGate = std::make_unique<QZScreenHalideSetter>(MakeCountBits("halide", UpTo(3)));
  for (const ElementFeature& halogen : kHalogens)
    halogenSetters.push_back(
        std::make_unique<QZScreenElementSetter>(halogen.element, MakeCountBits(halogen.description, UpTo(1))));
  for (const ElementFeature& element : kOtherElements)
    elementSetters.push_back(
        std::make_unique<QZScreenElementSetter>(element.element, MakeCountBits(element.description, UpTo(1))));
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeNonOrganicElementSet(), MakeCountBits("![H,B,C,N,O,F,P,S,Cl,Br,I]", UpTo(2))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOSElementSet(), MakeCountBits("![H,C,N,O,S]", UpTo(1))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOElementSet(), MakeCountBits("![H,C,N,O]", UpTo(1))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeCommonMetalSet(), MakeCountBits("[Na,Mg,Zn,Fe]", UpTo(1))));
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeUncommonMetalSet(), MakeCountBits("metal and ![Na,Mg,Zn,Fe]", UpTo(1))));

  // 9 to 13. Element environments.
  fixed("C pattern ", kCarbonFixed);
  AddScreenPatterns(carbonPatterns, "C pattern ", Strings(kCarbonPatterns));
  fixed("N pattern ", kNitrogenFixed);
  AddScreenPatterns(nitrogenPatterns, "N pattern ", Strings(kNitrogenPatterns));
  fixed("O pattern ", kOxygenFixed);
  AddScreenPatterns(oxygenPatterns, "O pattern ", Strings(kOxygenPatterns));
  fixed("S pattern ", kSulphurFixed);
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
        const std::string smarts = QZFillScreenTemplate(QZFillScreenTemplate(text, "[?1]", first), "[?2]", second);
        AddScreenPatterns(tertiaryPatterns, "tertiary pattern: ", {smarts});
      }
  fixed("", kTertiarySplit);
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
  fixed("'ethane' ", kEthaneSplit);

  // 18. Three-atom chains.
  AddScreenPatterns(propanePatterns, "'propane' ", Strings(kPropanePatterns));
  QZAppendScreenPatterns(propaneUncommonPatterns, Strings(kPropaneUncommonPatterns));
  fixed("'propane' ", kPropaneSplit);

  // 19. Four-atom chains.
  std::vector<std::string> butanes;
  for (const ButaneEntry& entry : kButanePatterns) butanes.push_back(ButaneSmarts(entry));
  AddScreenPatterns(butanePatterns, "'butane' ", butanes);
}

}  // namespace QZChem
