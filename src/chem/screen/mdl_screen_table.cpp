// The features of the MDL screen, registered in their fixed order. The k-th feature
// registered takes entry k of QZMDLScreenBitPermutation, so this order is the bit format
// of every stored MDL screen: a moved, dropped or reworded registration moves bits. The
// texts are the screen's own (spellings and double blanks included) and stay as they are.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chem/screen/adjacent_pairs.h"
#include "chem/screen/element_count_setters.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/internal/screen_table.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/exo_bonds.h"
#include "chem/screen/mdl_screen_creator.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_smarts.h"

namespace QZChem {
namespace {

using namespace ScreenTable;

constexpr NumberedRun kFragmentRuns[] = {
    {0, 4, "carbon fragment ", 2, 8, ""},
    {5, 11, "saturated carbon fragment ", 2, -6, ""},
    {12, 16, "carbon ring fragment ", 2, -18, ""},
    {17, 23, "saturated fragment ", 2, -28, ""},
};
constexpr NeighbourRun kNeighbourRuns[] = {
    {24, 25, 4, 1, -23}, {26, 27, 6, 2, -21}, {28, 33, 7, 2, -27}, {34, 37, 8, 2, -33}, {38, 39, 9, 2, -37},
};
constexpr NumberedRun kRingSystemRuns[] = {
    {40, 42, "min ", 2, -70, " atoms ring system"},
    {43, 45, "fused ring atoms (", 2, -85, "X)"},
};

// The descriptions of slots 46 to 412, in slot order.
constexpr std::int32_t kFirstTextSlot = 46;
constexpr const char* kSlotTexts[] = {
    "bridge head atom",
    "3-membered ring", "3-membered ring min 1 hetero", "3-membered C~C~C", "3-membered O~C~C", "3-membered N~C~C",
    "3-membered uncommon", "4-membered ring", "4-membered ring min 1 hetero", "4-membered C~C~C~C",
    "4-membered O~C~C~C", "4-membered N~C~C~C", "4-membered uncommon", "5-membered ring (1X)", "5-membered ring (2X)",
    "5-membered ring min 1 hetero (1X)", "5-membered ring min 1 hetero (2X)", "5-membered ring min 2 hetero",
    "5-membered ring min 3 hetero", "5-membered ring min 4 carbons", "5-membered ring min 1 N",
    "5-membered ring min 2 N", "5-membered ring min 1 O", "5-membered ring min 1 S", "5-membered aromatic ring",
    "5-membered aromatic ring exactly 1 N", "5-membered aromatic ring min 1 N", "5-membered aromatic ring min 1 O",
    "5-membered aromatic ring min 1 S", "5-membered saturated ring", "5-membered saturated ring min 1 N",
    "5-membered saturated ring min 1 O", "5-membered carbon ring", "5-membered C-C-C-C-C", "5-membered N-C-C-C-C",
    "5-membered N-C=C-C=C", "5-membered C~C~C~C~C", "5-membered N~C~C~C~C", "5-membered N~N~C~C~C",
    "5-membered N~C~N~C~C", "5-membered O~C~C~C~C", "5-membered O~C~O~C~C", "5-membered S~C~C~C~C",
    "5-membered S~C~N~C~C", "5-membered uncommon", "6-membered ring (1X)", "6-membered ring (2X)",
    "6-membered ring (3X)", "6-membered ring min 1 hetero (1X)", "6-membered ring min 1 hetero (2X)",
    "6-membered ring min 2 hetero (1X)", "6-membered ring min 3 hetero (1X)", "6-membered ring min 5 carbons",
    "6-membered ring min 1 N", "6-membered ring min 2 N", "6-membered ring min 1 O", "6-membered ring min 1 S",
    "6-membered aromatic ring (1X)", "6-membered aromatic ring (2X)", "6-membered aromatic ring min 1 N",
    "6-membered aromatic ring min 1 O", "6-membered aromatic ring min 1 S", "6-membered saturated ring",
    "6-membered saturated ring min 1 N", "6-membered saturated ring min 1 O", "6-membered carbon ring (1X)",
    "6-membered carbon ring (2X)", "6-membered C-C-C-C-C-C", "6-membered C=C-C-C-C-C", "6-membered C=C-C=C-C-C",
    "6-membered C=C-C=C-C=C", "6-membered N-C-C-C-C-C", "6-membered C~C~C~C~C~C", "6-membered N~C~C~C~C~C",
    "6-membered N~N~C~C~C~C", "6-membered N~C~N~C~C~C", "6-membered N~C~C~N~C~C", "6-membered O~C~C~C~C~C",
    "6-membered uncommon", "7-membered ring", "7-membered ring min 1 hetero", "7-membered ring min 2 hetero",
    "7-membered aromatic ring", "7-membered saturated ring", "8-membered ring", "8-membered ring min 1 hetero",
    "8-membered ring min 2 hetero", "9-membered ring", "9-membered ring min 1 hetero", "9-membered ring min 2 hetero",
    "10-12-membered ring", "13-15-membered ring", "16-19-membered ring", "20-24-membered ring", "25-30-membered ring",
    "5-membered orto (1X)", "5-membered orto (2X)", "5-membered orto (3X)", "5-membered orto (hetero)",
    "5-membered orto C-C", "5-membered orto C-N", "5-membered orto C-O", "5-membered orto C-S",
    "5-membered meta (1X)", "5-membered meta (2X)", "5-membered meta (3X)", "5-membered meta (hetero)",
    "5-membered meta C-C", "5-membered meta C-N", "5-membered meta C-O", "5-membered meta C-S",
    "6-membered orto (1X)", "6-membered orto (2X)", "6-membered orto (3X)", "6-membered orto (4X)",
    "6-membered orto (hetero)", "6-membered orto C-C", "6-membered orto C-N", "6-membered orto C-O",
    "6-membered orto C-S", "6-membered orto N-N", "6-membered orto O-N", "6-membered orto N-O", "6-membered N orto C",
    "6-membered N orto N", "6-membered N orto O", "6-membered meta (1X)", "6-membered meta (2X)",
    "6-membered meta (3X)", "6-membered meta (4X)", "6-membered meta (hetero)", "6-membered meta C-C",
    "6-membered meta C-N", "6-membered meta C-O", "6-membered meta C-S", "6-membered meta N-N", "6-membered meta O-N",
    "6-membered meta N-O", "6-membered N meta C", "6-membered N meta N", "6-membered N meta O",
    "6-membered para (1X)", "6-membered para (2X)", "6-membered para (3X)", "6-membered para (4X)",
    "6-membered para (hetero)", "6-membered para C-C", "6-membered para C-N", "6-membered para C-O",
    "6-membered para C-S", "6-membered para N-N", "6-membered para O-N", "6-membered para N-O", "6-membered N para C",
    "6-membered N para N", "6-membered N para O", "7-membered orto", "7-membered meta", "7-membered para",
    "C- exo (1X)", "C- exo (2X)", "C- exo (3X)", "C= exo", "C- exo 5-membered", "C= exo 5-membered",
    "C- exo 6-membered", "C= exo 6-membered", "N- exo (1X)", "N- exo (2X)", "N- exo (3X)", "N= exo",
    "N- exo 5-membered", "N= exo 5-membered", "N- exo 6-membered", "N= exo 6-membered", "O- exo (1X)", "O- exo (2X)",
    "O= exo (1X)", "O- exo 5-membered", "O= exo 5-membered", "O- exo 6-membered", "O= exo 6-membered", "S- exo",
    "S= exo", "triple bond", "(+) charge", "(-) charge", "[CH>=1] (1X)", "[CH>=1] (2X)", "[CH>=1] (3X)",
    "[CH>=1] (4X)", "[CH>=2] (1X)", "[CH>=2] (2X)", "[CH>=2] (3X)", "[CH>=3] (1X)", "[CH>=3] (2X)", "[CH>=3] (3X)",
    "=[CH2]", "#[CH]", "nitrogen (1X)", "nitrogen (2X)", "nitrogen (3X)", "nitrogen (4X)", "nitrogen aromatic (1X)",
    "nitrogen aromatic (2X)", "nitrogen aromatic (3X)", "nitrogen aromatic (4X)", "nitrogen aliphatic (1X)",
    "nitrogen aliphatic (2X)", "nitrogen aliphatic (3X)", "nitrogen in ring (1X)", "nitrogen in ring (2X)",
    "nitrogen in ring (3X)", "nitrogen in ring (4X)", "nitrogen min val 2 (1X)", "nitrogen min val 2 (2X)",
    "nitrogen min val 2 (3X)", "nitrogen min val 3 (1X)", "nitrogen min val 3 (2X)", "nitrogen min val 3 (3X)",
    "nitrogen min val 4 (1X)", "N= (1X)", "N= (2X)", "N# (1X)", "[NX1]", "[NX2]", "[NX3]", "[NX4]", "[NH0]", "[NH1]",
    "[NH2]", "[NH>=1] (1X)", "[NH>=1] (2X)", "[NH>=2] (1X)", "[NH>=2] (2X)", "N ring neighs (radius 1) (1X)",
    "N ring neighs (radius 1) (2X)", "N ring neighs (radius 2) (1X)", "N ring neighs (radius 2) (2X)",
    "N ring neighs (radius 3) (1X)", "N ring neighs (radius 3) (2X)", "oxygen (1X)", "oxygen (2X)", "oxygen (3X)",
    "oxygen (4X)", "oxygen aromatic", "oxygen aliphatic (1X)", "oxygen aliphatic (2X)", "oxygen in ring (1X)",
    "oxygen in ring (2X)", "oxygen min val 2 (1X)", "oxygen min val 2 (2X)", "oxygen min val 2 (3X)",
    "oxygen min val 2 (4X)", "oxygen min val 3 (1X)", "oxygen min val 3 (2X)", "O= (1X)", "O= (2X)", "O= (3X)",
    "[OX1]", "[OX2]", "[OX3]", "[OH0]", "[OH1]", "[OH>=1] (1X)", "[OH>=1] (2X)", "O ring neighs (radius 1) (1X)",
    "O ring neighs (radius 1) (2X)", "sulphate (1X)", "sulphate (2X)", "sulphate (3X)", "sulphate aromatic",
    "sulphate aliphatic (1X)", "sulphate aliphatic (2X)", "sulphate min val 2 (1X)", "sulphate min val 2 (2X)",
    "sulphate min val 3 (1X)", "sulphate min val 4 (1X)", "sulphate min val 6 (1X)", "S= (1X)", "S= (2X)", "[SX1]",
    "[SX2]", "[SX4]", "[SH1]", "S ring neighs (radius 1)", "S ring neighs (radius 2)", "S ring neighs (radius 3)",
    "phosphate (1X)", "phosphate (2X)", "phosphate aromatic (1X)", "phosphate aliphatic (1X)",
    "phosphate min val 2 (1X)", "phosphate min val 2 (2X)", "phosphate min val 3 (1X)", "phosphate min val 3 (2X)",
    "phosphate min val 4 (1X)", "phosphate min val 4 (2X)", "[PX4]", "min 2 hetero neighs (radius 1) (1X)",
    "min 2 hetero neighs (radius 1) (2X)", "min 2 hetero neighs (radius 1) (3X)",
    "min 2 hetero neighs (radius 1) (4X)", "min 3 hetero neighs (radius 1) (1X)",
    "min 3 hetero neighs (radius 1) (2X)", "min 3 hetero neighs (radius 1) (3X)",
    "min 3 hetero neighs (radius 1) (4X)", "min 4 hetero neighs (radius 1) (1X)",
    "min 4 hetero neighs (radius 1) (2X)", "min 2 hetero neighs (radius 2) (1X)",
    "min 2 hetero neighs (radius 2) (2X)", "min 2 hetero neighs (radius 2) (3X)",
    "min 2 hetero neighs (radius 2) (4X)", "min 3 hetero neighs (radius 2) (1X)",
    "min 3 hetero neighs (radius 2) (2X)", "min 3 hetero neighs (radius 2) (3X)",
    "min 3 hetero neighs (radius 2) (4X)", "min 4 hetero neighs (radius 2) (1X)",
    "min 4 hetero neighs (radius 2) (2X)", "min 4 hetero neighs (radius 2) (3X)",
    "min 4 hetero neighs (radius 2) (4X)", "C(=C)(-C)-C", "C(~C)(~C)(C)~C (in ring)", "N-C-C", "N-C=C", "N-C-N",
    "N-C=N", "C-N-N", "C-N=N", "C(-C)(-C)-N", "C(=C)(-C)-N", "C(~C)(~C)=N", "N(-C)(-C)-C", "C(~C)(~C)~N (in ring)",
    "C(~C)(~N)~N (in ring)", "N(~C)(~C)~C (in ring)", "O-C-C", "O-C=C", "O-C-O", "O-C=O", "O=C-C=C", "O-C-C-O",
    "O=C-C=O", "O=C~C~C~C=O", "C(-C)(-C)-O", "C(-C)(-C)=O", "C(=C)(-C)-O", "C(-C)(=O)-O", "C(~C)(~C)~O (in ring)",
    "S~C~S", "C(-C)(-C)-S", "N-C-O", "N-C=O", "N=C=O", "O=N-O", "O-N-C", "O=N-C", "C(-N)(=O)-O", "C(-C)(=O)-N",
    "N(-C)(=O)-O", "C(-N)(-N)=O", "tertiary uncommon", "tertiary rare", "quaternary uncommon", "quaternary rare",
    "path uncommon", "path rare",
};

constexpr const char* kFusedRingPatterns[] = {
    "*1~*~*~*2~*~1~*~*~*~2", "*1~*~*~*2~*~1~*~*~*~*~*~2", "*1~*~*~*~*2~*~1~*~*~*~*~*~2",
};

constexpr const char* kFusedRingCounted[] = {
    "*1~*~*~*2~*~1~*~*~*~*~2", "*1~*~*~*~*2~*~1~*~*~*~*~2",
};

constexpr const char* kRingFrameworkPatterns[] = {
    "*1~*~*~*~*~1~*2~*~*~*~*~2", "*1~*~*~*~*~1~*~*2~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*2~*~*~*~*~2",
    "*1~*~*~*~*~1~*~*~*~*2~*~*~*~*~2", "*1~*~*~*~*~1~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~1~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~*~1~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~*~1~*~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2",
};

constexpr const char* kCommonRing3Patterns[] = {
    "[#6]1~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~1",
};

constexpr const char* kCommonRing4Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~1",
};

constexpr const char* kCommonRing5Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#7]~[#6]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#7]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#8]~[#6]~[#6]~1",
    "[#16]1~[#6]~[#8]~[#6]~[#6]~1", "[#16]1~[#6]~[#7]~[#6]~[#6]~1",
};

constexpr const char* kCommonRing6Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#7]~[#6]~[#6]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#7]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#7]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~[#6]~1",
};

constexpr const char* kCarbonPatterns[] = {
    "[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6](~[#6])~[#6]~[#6]",
    "[#6]~[#6]~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6](~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6]~[#6])~[#6]~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]~[#6]~[#6]",
    "[#6]~[#6]~[#6]~[#6](~[#6])~[#6]~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]~[#6]",
};

constexpr const char* kNitrogenPatterns[] = {
    "[#7]~[#7]~[#7]", "[#6]~[#7]~[#7]", "[#6](~[#7])~[#7]", "[#6]~[#7]~[#6]", "[#6]~[#6]~[#7]",
    "[#6](~[#7])~[#7]~[#7]", "[#6]~[#7]~[#7]~[#6]", "[#6]~[#7](~[#6])~[#6]", "[#6]~[#6]~[#7]~[#7]",
    "[#6]~[#6](~[#7])~[#7]", "[#6](~[#6]~[#7])~[#7]", "[#6]~[#7]~[#6]~[#7]", "[#6]~[#6](~[#6])~[#7]",
    "[#6]~[#6]~[#6]~[#7]", "[#6]~[#7](~[#6])~[#7]", "[#6](~[#7])(~[#7])~[#7]", "[#7]~[#7]~[#7]~[#7]",
    "[#6]~[#7](~[#6])~[#6]~[#7]", "[#6]~[#6](~[#7])~[#7]~[#7]", "[#6]~[#7]~[#7]~[#6]~[#7]",
    "[#6]~[#7]~[#6]~[#7]~[#7]", "[#6](~[#6]~[#7]~[#7])~[#7]", "[#6](~[#7])~[#7]~[#6]~[#7]",
    "[#6]~[#6](~[#6])~[#7]~[#7]", "[#6]~[#6]~[#7]~[#7]~[#6]", "[#6]~[#6]~[#6](~[#7])~[#7]",
    "[#6]~[#6]~[#6]~[#7]~[#7]", "[#6]~[#7]~[#6]~[#7]~[#6]", "[#6]~[#6](~[#7])~[#7]~[#6]",
    "[#6](~[#6]~[#6]~[#7]~[#6])", "[#6]~[#7]~[#6]~[#6]~[#7]", "[#6]~[#6](~[#6]~[#7])~[#7]",
    "[#6](~[#6]~[#7])~[#6]~[#7]", "[#6]~[#6](~[#6])~[#6]~[#7]", "[#6]~[#6](~[#6])~[#7]~[#6]",
    "[#6]~[#6]~[#7]~[#6]~[#6]", "[#6]~[#6]~[#6](~[#6])~[#7]", "[#6]~[#6]~[#6]~[#6]~[#7]",
    "[#6]~[#7](~[#6]~[#7])~[#7]", "[#6]~[#7](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#7]",
    "[#6]~[#7]~[#7](~[#6])~[#6]", "[#6]~[#6]~[#7](~[#6])~[#7]", "[#6](~[#6](~[#7])~[#7])~[#7]",
    "[#6]~[#6]~[#7]~[#7]~[#7]", "[#6]~[#6](~[#6])~[#6](~[#6])~[#7]", "[#6]~[#6]~[#7]~[#6](~[#6])~[#6]",
    "[#6]~[#6](~[#6])~[#6]~[#7]~[#6]", "[#6]~[#6]~[#6](~[#6])~[#6]~[#7]", "[#6]~[#6]~[#6]~[#7]~[#6]~[#6]",
    "[#6]~[#6]~[#6](~[#6])~[#7]~[#6]", "[#6]~[#6]~[#6]~[#6]~[#7]~[#6]", "[#6]~[#6]~[#6](~[#6]~[#6])~[#7]",
    "[#6]~[#6]~[#6]~[#6](~[#6])~[#7]", "[#6]~[#6]~[#6]~[#6]~[#6]~[#7]", "[#6]~[#6]~[#7](~[#6])~[#6]~[#7]",
    "[#6]~[#6](~[#6]~[#6]~[#7])~[#7]", "[#6](~[#6]~[#6]~[#7])~[#6]~[#7]", "[#6]~[#6]~[#6](~[#6]~[#7])~[#7]",
    "[#6]~[#6](~[#6]~[#7])~[#7]~[#6]", "[#6]~[#6]~[#7]~[#6]~[#7]~[#6]", "[#6]~[#6](~[#6]~[#7]~[#6])~[#7]",
    "[#6]~[#7](~[#6])~[#6]~[#6]~[#7]", "[#6]~[#7]~[#6]~[#6]~[#6]~[#7]", "[#6]~[#6]~[#6]~[#7]~[#6]~[#7]",
    "[#6]~[#7]~[#6]~[#6]~[#7]~[#6]", "[#6]~[#6]~[#7]~[#6]~[#6]~[#7]", "[#6]~[#6](~[#6])~[#7](~[#6])~[#6]",
    "[#6]~[#6](~[#6])~[#6]~[#6]~[#7]", "[#6]~[#6]~[#7](~[#6])~[#6]~[#6]", "[#6]~[#6]~[#6]~[#7](~[#6])~[#6]",
    "[#6]~[#7]~[#6]~[#7](~[#6])~[#6]", "[#6](~[#6]~[#7]~[#6]~[#7])~[#7]", "[#6]~[#6](~[#7]~[#6])~[#7]~[#6]",
    "[#6]~[#6]~[#6]~[#6](~[#7])~[#7]", "[#6]~[#6](~[#6]~[#7])~[#6]~[#7]", "[#6]~[#6]~[#6](~[#7])~[#7]~[#6]",
    "[#6]~[#6]~[#7]~[#6](~[#6])~[#7]", "[#6]~[#6](~[#6])~[#7]~[#6]~[#7]",
};

constexpr const char* kOxygenPatterns[] = {
    "[#6]~[#8]~[#6]", "[#6](~[#8])~[#8]", "[#6]~[#6]~[#8]", "[#6](~[#6]~[#8])~[#8]", "[#6]~[#8]~[#6]~[#8]",
    "[#6]~[#6](~[#8])~[#8]", "[#6]~[#6]~[#8]~[#6]", "[#6]~[#6](~[#6])~[#8]", "[#6]~[#6]~[#6]~[#8]",
    "[#6]~[#6](~[#6]~[#8])~[#8]", "[#6]~[#6]~[#8]~[#6]~[#8]", "[#6]~[#6](~[#8])~[#8]~[#6]",
    "[#6]~[#6]~[#8]~[#6]~[#6]", "[#6](~[#6]~[#8])~[#6]~[#8]", "[#6]~[#6](~[#6])~[#8]~[#6]",
    "[#6]~[#6]~[#6]~[#8]~[#6]", "[#6]~[#6]~[#6](~[#8])~[#8]", "[#6]~[#6]~[#6](~[#6])~[#8]",
    "[#6]~[#6](~[#6])~[#6]~[#8]", "[#6]~[#6]~[#6]~[#6]~[#8]", "[#6]~[#8]~[#6]~[#8]~[#6]", "[#6]~[#8]~[#6]~[#6]~[#8]",
    "[#8]~[#6]~[#6]~[#8]~[#6]~[#8]", "[#6](~[#6](~[#8])~[#8])~[#8]", "[#6]~[#6](~[#6])(~[#6])~[#8]",
    "[#6]~[#6](~[#6])(~[#8])~[#8]", "[#6]~[#6]~[#6]~[#6](~[#8])~[#8]", "[#6]~[#6]~[#6](~[#6]~[#6])~[#8]",
    "[#6]~[#6]~[#6]~[#6](~[#6])~[#8]", "[#6]~[#6]~[#6](~[#6])~[#6]~[#8]", "[#6]~[#6]~[#6]~[#6]~[#6]~[#8]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#8]", "[#6](~[#6](~[#6]~[#8])~[#8])~[#8]", "[#6]~[#6](~[#6])(~[#6])~[#6]~[#8]",
    "[#6]~[#6](~[#6]~[#8])~[#6]~[#8]", "[#6]~[#6](~[#6])~[#8]~[#6]~[#8]", "[#6]~[#6](~[#6])~[#6](~[#8])~[#8]",
    "[#6]~[#6](~[#6]~[#8])~[#8]~[#6]", "[#6]~[#8]~[#6]~[#6]~[#6]~[#8]", "[#6]~[#6](~[#6]~[#8]~[#6])~[#8]",
    "[#6]~[#6](~[#6](~[#6])~[#8])~[#8]", "[#6]~[#6]~[#8]~[#6]~[#6]~[#8]", "[#6]~[#6]~[#6](~[#8])~[#8]~[#6]",
    "[#6]~[#6]~[#6]~[#8]~[#6]~[#8]", "[#6]~[#6]~[#8]~[#6](~[#6])~[#8]", "[#6](~[#6]~[#6]~[#8])~[#6]~[#8]",
    "[#6]~[#6]~[#6](~[#6]~[#8])~[#8]", "[#6]~[#6](~[#6]~[#6]~[#8])~[#8]", "[#6]~[#6](~[#6])~[#6]~[#8]~[#6]",
    "[#6]~[#6]~[#8]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#8]~[#6]~[#6]", "[#6]~[#6]~[#6](~[#6])~[#8]~[#6]",
    "[#6]~[#6](~[#6])~[#6](~[#6])~[#8]", "[#6]~[#6]~[#6]~[#6]~[#8]~[#6]", "[#6]~[#6](~[#6])~[#6]~[#6]~[#8]",
};

constexpr const char* kSulphurPatterns[] = {
    "[#16](~[#6])~[#6]", "[#16]~[#6]~[#6]", "[#16]~[#6](~[#6])~[#6]", "[#16]~[#6]~[#6]~[#6]",
    "[#16](~[#6])~[#6]~[#6]", "[#16](~[#6])~[#6](~[#6])~[#6]", "[#16]~[#6](~[#6])~[#6]~[#6]",
    "[#16](~[#6])~[#6]~[#6]~[#6]", "[#16]~[#6]~[#6]~[#6]~[#6]", "[#16]~[#6]~[#6](~[#6])~[#6]",
    "[#16](~[#6]~[#6])~[#6]~[#6]", "[#16]~[#6]~[#6]~[#6]~[#6]~[#6]", "[#16]~[#6]~[#6](~[#6])~[#6]~[#6]",
    "[#16](~[#6])~[#6](~[#6])~[#6]~[#6]", "[#16](~[#6]~[#6])~[#6]~[#6]~[#6]", "[#16]~[#6](~[#6]~[#6])~[#6]~[#6]",
    "[#16]~[#6](~[#6])~[#6]~[#6]~[#6]", "[#16](~[#6])~[#6]~[#6]~[#6]~[#6]",
};

constexpr const char* kNoPatterns[] = {
    "[#8]~[#7]", "[#7](~[#8])~[#8]", "[#6]~[#7]~[#8]", "[#6](~[#7])~[#8]", "[#6]~[#8]~[#7]", "[#6](~[#7]~[#7])~[#8]",
    "[#6]~[#7](~[#8])~[#8]", "[#6](~[#7])(~[#8])~[#8]", "[#6]~[#6]~[#7]~[#8]", "[#6]~[#8]~[#6]~[#7]",
    "[#6](~[#6]~[#8])~[#7]", "[#6]~[#7]~[#6]~[#8]", "[#6]~[#6](~[#7])~[#8]", "[#6]~[#7]~[#8]~[#6]",
    "[#6]~[#6]~[#8]~[#7]", "[#6](~[#7])(~[#7])~[#8]", "[#7]~[#6]~[#6]~[#8]~[#6]~[#8]",
    "[#8]~[#6]~[#6]~[#7]~[#6]~[#7]", "[#6]~[#6]~[#8]~[#6]~[#7]", "[#6]~[#6](~[#7]~[#7])~[#8]",
    "[#6]~[#7]~[#6]~[#8]~[#6]", "[#6]~[#7](~[#6])~[#6]~[#8]", "[#6]~[#7]~[#6](~[#8])~[#8]",
    "[#6]~[#7]~[#7]~[#6]~[#8]", "[#6]~[#6]~[#7](~[#8])~[#8]", "[#6]~[#6]~[#6]~[#7]~[#8]",
    "[#6]~[#6](~[#6])~[#7]~[#8]", "[#6]~[#6](~[#6]~[#7])~[#8]", "[#6]~[#6](~[#6]~[#8])~[#7]",
    "[#6]~[#6](~[#7]~[#6])~[#8]", "[#6]~[#7]~[#6]~[#6]~[#8]", "[#6]~[#6]~[#7]~[#6]~[#8]",
    "[#6]~[#6]~[#6](~[#7])~[#8]", "[#6](~[#6]~[#7])~[#6]~[#8]", "[#6]~[#8]~[#6](~[#7])~[#8]",
    "[#6](~[#6](~[#7])~[#8])~[#8]", "[#6]~[#6](~[#7])~[#8]~[#6]", "[#6](~[#7]~[#6]~[#8])~[#8]",
    "[#6]~[#7]~[#6](~[#7])~[#8]", "[#6](~[#7])~[#7]~[#6]~[#8]", "[#6](~[#6](~[#7])~[#8])~[#7]",
    "[#6]~[#8]~[#6]~[#6]~[#7]", "[#6](~[#6]~[#8])~[#7]~[#8]", "[#6](~[#6]~[#8])~[#7]~[#7]",
    "[#6](~[#6]~[#7]~[#8])~[#7]", "[#6]~[#6]~[#8]~[#7]~[#6]", "[#6]~[#6]~[#7]~[#8]~[#6]",
    "[#6]~[#7]~[#6]~[#6]~[#6]~[#8]", "[#6](~[#6]~[#6]~[#8])~[#6]~[#7]", "[#6]~[#6](~[#6](~[#6])~[#8])~[#7]",
    "[#6]~[#7]~[#6]~[#6](~[#7])~[#8]", "[#6]~[#7]~[#6](~[#6]~[#7])~[#8]", "[#6](~[#6]~[#7]~[#6]~[#8])~[#7]",
    "[#6]~[#6]~[#8]~[#6]~[#6]~[#7]", "[#6](~[#6]~[#8])~[#7]~[#6]~[#8]", "[#6]~[#6](~[#7](~[#6])~[#6])~[#8]",
    "[#6]~[#6](~[#6])~[#6](~[#7])~[#8]", "[#6]~[#7]~[#6]~[#6]~[#8]~[#6]", "[#6]~[#8]~[#6]~[#6]~[#6]~[#7]",
    "[#6]~[#6]~[#6](~[#6]~[#7])~[#8]", "[#6]~[#6](~[#6]~[#7])~[#6]~[#8]", "[#6]~[#6](~[#6]~[#6]~[#8])~[#7]",
    "[#6]~[#6](~[#6]~[#6]~[#7])~[#8]", "[#6]~[#6](~[#6]~[#7]~[#6])~[#8]", "[#6]~[#6]~[#7](~[#6])~[#6]~[#8]",
    "[#6]~[#6]~[#6](~[#6]~[#8])~[#7]", "[#6]~[#6](~[#6]~[#8])~[#7]~[#6]", "[#6]~[#7](~[#6])~[#6]~[#6]~[#8]",
    "[#6]~[#6](~[#6])~[#7]~[#6]~[#8]", "[#6]~[#6]~[#6]~[#6](~[#7])~[#8]", "[#6]~[#6]~[#6](~[#7]~[#6])~[#8]",
    "[#6]~[#6]~[#7]~[#6](~[#6])~[#8]", "[#6]~[#6]~[#6]~[#7]~[#6]~[#8]", "[#6]~[#6]~[#7]~[#6]~[#6]~[#8]",
    "[#6]~[#6](~[#6]~[#8]~[#6])~[#7]", "[#6]~[#6](~[#6](~[#8])~[#8])~[#7]", "[#6](~[#6]~[#7])~[#6](~[#7])~[#8]",
    "[#6]~[#7]~[#6]~[#6](~[#8])~[#8]", "[#6]~[#6](~[#6](~[#7])~[#8])~[#7]",
};

constexpr const char* kNsPatterns[] = {
    "[#7]~[#16]", "[#16]~[#6]~[#7]", "[#16]~[#7]~[#6]", "[#16](~[#6])~[#7]", "[#16]~[#6](~[#7])~[#7]",
    "[#16]~[#6]~[#6]~[#7]", "[#16](~[#6])~[#6]~[#7]", "[#16]~[#6]~[#7]~[#6]", "[#16]~[#7]~[#6]~[#6]",
    "[#16](~[#6])~[#7]~[#6]", "[#16]~[#6](~[#6])~[#7]", "[#16](~[#6]~[#6])~[#7]", "[#16]~[#7](~[#6])~[#6]",
    "[#16](~[#6])~[#6](~[#7])~[#7]", "[#16]~[#6](~[#7])~[#7]~[#6]", "[#16]~[#6]~[#6](~[#6])~[#7]",
    "[#16](~[#6]~[#6])~[#6]~[#7]", "[#16](~[#6]~[#6]~[#7]~[#6])", "[#16]~[#6]~[#7]~[#6]~[#6]",
    "[#16](~[#6]~[#6])~[#7]~[#6]", "[#16](~[#6])~[#6](~[#6])~[#7]", "[#16]~[#6]~[#7](~[#6])~[#6]",
    "[#16]~[#6](~[#6])~[#7]~[#6]", "[#16](~[#6](~[#6])~[#6])~[#7]", "[#16](~[#6]~[#6]~[#6])~[#7]",
    "[#16](~[#6])~[#6]~[#7]~[#6]", "[#16]~[#6](~[#6])~[#6]~[#7]", "[#16]~[#6]~[#6]~[#6]~[#7]",
    "[#16](~[#6])~[#6]~[#6]~[#7]", "[#16]~[#7]~[#6](~[#6])~[#6]", "[#16]~[#6](~[#6]~[#6])~[#7]",
    "[#16]~[#7]~[#6]~[#6]~[#6]", "[#16](~[#6])~[#7]~[#6]~[#6]",
};

constexpr const char* kOsPatterns[] = {
    "[#8]~[#16]", "[#16](~[#8])~[#8]", "[#16](~[#6])~[#8]", "[#16]~[#6]~[#6]~[#8]", "[#16](~[#6]~[#6])~[#8]",
    "[#16](~[#8])(~[#8])~[#8]", "[#16](~[#6])(~[#8])~[#8]", "[#16](~[#6])~[#6]~[#6]~[#8]",
    "[#16](~[#6](~[#6])~[#6])~[#8]", "[#16](~[#6]~[#6])(~[#8])~[#8]", "[#16](~[#6]~[#6]~[#6])~[#8]",
    "[#16]~[#6]~[#6]~[#6]~[#8]", "[#16]~[#6]~[#6](~[#6])~[#8]", "[#16](~[#6])(~[#6]~[#6])~[#8]",
    "[#16](~[#6])(~[#6])~[#8]", "[#16]~[#6](~[#6])~[#6]~[#8]", "[#16]~[#6](~[#6]~[#7])~[#7]",
};

constexpr const char* kPoPatterns[] = {
    "[#8]~[#15]", "[#15](~[#8])~[#8]", "[#15](~[#8])(~[#8])~[#8]",
};

constexpr const char* kNosPatterns[] = {
    "[#16](~[#7])~[#8]", "[#16](~[#7])(~[#8])~[#8]", "[#16](~[#7]~[#6])~[#8]", "[#16](~[#6])(~[#7])~[#8]",
    "[#7](~[#8])(~[#8])~[#16]", "[#16]~[#6]~[#7]~[#6]~[#8]", "[#16](~[#7]~[#6]~[#6])~[#8]",
    "[#16](~[#6])(~[#7]~[#6])~[#8]", "[#16](~[#6]~[#6])(~[#7])~[#8]", "[#16]~[#7]~[#6]~[#6]~[#8]",
    "[#16]~[#6]~[#6](~[#7])~[#8]", "[#16](~[#7](~[#6])~[#6])~[#8]", "[#16]~[#6]~[#6]~[#7]~[#6]~[#8]",
    "[#16]~[#6]~[#6]~[#7]~[#6]~[#7]", "[#16]~[#6]~[#7]~[#6]~[#6]~[#8]", "[#7]~[#6]~[#16]~[#6]~[#6]~[#7]",
};

constexpr const char* kHalidePatterns[] = {
    "[#6](~[#9])~[#9]", "[#6]~[#6](~[#6])~[#9]", "[#6]~[#6]~[#6]~[#9]", "[#6](~[#6])(~[#7])~[#9]",
    "[#6]~[#6](~[#9])~[#9]", "[#6](~[#9])(~[#9])~[#9]", "[#6](~[#6]~[#9])~[#7]", "[#6](~[#6]~[#9])~[#8]",
    "[#6]~[#6]~[#6]~[#6]~[#9]", "[#6]~[#6](~[#6])~[#6]~[#9]", "[#6]~[#6]~[#6](~[#6])~[#9]",
    "[#6]~[#6](~[#9])(~[#9])~[#9]", "[#6]~[#6]~[#6](~[#9])~[#9]", "[#6]~[#7]~[#6]~[#6]~[#9]",
    "[#6]~[#6]~[#6]~[#6]~[#6]~[#9]", "[#17]~[#6]~[#6]", "[#17]~[#6]~[#7]", "[#17]~[#6]~[#8]", "[#17]~[#6]~[#6]~[#6]",
    "[#17]~[#6](~[#6])~[#6]", "[#17]~[#6]~[#6]~[#8]", "[#17]~[#16](~[#8])(~[#8])", "[#17]~[#16](~[#8])(~[#6])",
    "[#17]~[#6]~[#6]~[#7]", "[#17]~[#6](~[#6])(~[#7])", "[#17]~[#6](~[#6])~[#8]", "[#17]~[#6]~[#7]~[#6]~[#6]",
    "[#17]~[#6]~[#6]~[#6]~[#6]", "[#17]~[#6](~[#6]~[#6])~[#8]", "[#17]~[#6]~[#6]~[#6]~[#7]",
    "[#17]~[#6]~[#6](~[#6])~[#6]", "[#17]~[#6]~[#6]~[#7]~[#6]", "[#17]~[#6](~[#6]~[#6])~[#6]~[#6]", "[#35]~[#6]~[#6]",
    "[#53]~[#6]~[#6]", "[#35]~[#6](~[#6])~[#6]", "[#35]~[#6]~[#6]~[#6]", "[#35]~[#6]~[#6]~[#7]",
    "[#35]~[#6](~[#6])(~[#7])", "[#35]~[#6]~[#6]~[#6]~[#6]", "[#35]~[#6](~[#6])~[#6]~[#6]",
    "[#35]~[#6](~[#6])~[#6]~[#7]", "[#35]~[#6]~[#6]~[#7]~[#6]", "[#35]~[#6]~[#6](~[#6])~[#7]",
};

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

constexpr const char* kQuaternaryCommonPatterns[] = {
    "[#6]~[#6](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#8]", "[#16](~[#6])(~[#7])(~[#8])~[#8]",
    "[#6]~[#6](~[#9])(~[#9])~[#9]",
};

constexpr const char* kQuaternaryUncommonPatterns[] = {
    "[#6]~[#6](~[#6])(~[#6])~[#7]", "[#6]~[#7](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])(~[#8])~[#8]",
    "[#16](~[#6])(~[#8])(~[#8])~[#8]", "[#15](~[#8])(~[#8])(~[#8])~[#8]", "[#16]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])(~[#6])~[#9]", "[#16](~[#6])(~[#6])(~[#8])~[#8]", "[#15](~[#6])(~[#8])(~[#8])~[#8]",
};

constexpr const char* kPathCommonPatterns[] = {
    "[#6]~[#6]~[#6]", "[#6]~[#6]~[#8]", "[#6]~[#6]~[#7]", "[#6]~[#7]~[#6]", "[#6]~[#8]~[#6]", "[#6](~[#8])~[#8]",
    "[#6](~[#7])~[#8]", "[#6](~[#7])~[#7]", "[#16]~[#6]~[#6]", "[#17]~[#6]~[#6]", "[#16](~[#6])~[#6]",
    "[#6]~[#6]~[#9]", "[#6]~[#7]~[#7]", "[#16](~[#8])~[#8]", "[#16](~[#6])~[#8]", "[#16]~[#6]~[#7]", "[#6]~[#7]~[#8]",
    "[#16](~[#7])~[#8]", "[#16](~[#6])~[#7]", "[#16]~[#7]~[#6]", "[#7](~[#8])~[#8]", "[#6](~[#9])~[#9]",
    "[#15](~[#8])~[#8]", "[#6]~[#8]~[#7]", "[#7]~[#7]~[#7]", "[#35]~[#6]~[#6]",
};

constexpr const char* kPathUncommonPatterns[] = {
    "[#15](~[#6])~[#8]", "[#16]~[#6]~[#8]", "[#15]~[#8]~[#6]", "[#16]~[#6]~[#16]", "[#15]~[#6]~[#6]",
    "[#17]~[#6]~[#7]", "[#16]~[#8]~[#6]", "[#16](~[#7])~[#7]", "[#53]~[#6]~[#6]", "[#16]~[#16]~[#6]",
    "[#6](~[#8])~[#9]", "[#15]~[#6]~[#7]", "[#15]~[#6]~[#15]", "[#15]~[#6]~[#8]", "[#15](~[#6])~[#6]",
    "[#6]~[#8]~[#78]", "[#78](~[#8])~[#8]", "[#15]~[#7]~[#6]", "[#14](~[#6])~[#6]", "[#15](~[#7])~[#8]",
    "[#16]~[#6]~[#9]", "[#14]~[#6]~[#6]", "[#7]~[#7]~[#8]", "[#16]~[#6]~[#17]", "[#16]~[#7]~[#7]", "[#17]~[#6]~[#17]",
    "[#15](~[#7])~[#7]", "[#15](~[#16])~[#8]", "[#6]~[#6]~[#80]", "[#20]~[#8]~[#6]", "[#20](~[#8])~[#8]",
    "[#33]~[#6]~[#6]", "[#13](~[#8])~[#8]", "[#6]~[#80]~[#8]", "[#15]~[#8]~[#15]", "[#26](~[#8])~[#8]",
};

// Ring patterns: each template with each element, the element the outer loop; then the
// branched templates with nitrogen.
constexpr const char* kRingTemplates[] = {
    "[R](~[R])(~[R])~[*]~[?]",        "[R](~[R])(~[R])~[*]~[*]~[?]",        "[R](~[R])(~[R])~[*]~[*]~[*]~[?]",
    "[R](~[R])(~[R])~[*]~[*]~[*]~[*]~[?]", "[R](~[R])(~[R])~[*](~[*])~[?]", "[R](~[R])(~[R])~[*]~[*](~[*])~[?]",
    "[R](~[R])(~[R])~[*]~[*]~[*](~[*])~[?]", "[R](~[R])(~[R])~[*]~[*]~[*]~[*](~[*])~[?]",
};
constexpr const char* kRingElements[] = {"[#7]", "[#8]", "[#16]"};
constexpr const char* kBranchedRingTemplates[] = {
    "[R](~[R])(~[R])~[?](~[*])~[*]", "[R](~[R])(~[R])~[*]~[?](~[*])~[*]", "[R](~[R])(~[R])~[*]~[*]~[?](~[*])~[*]",
};
constexpr const char* kBranchedRingElements[] = {"[#7]"};

// Tertiary centres: [?1] from the first list (outer loop), [?2] from the second, then
// the templates.
constexpr const char* kTertiaryFirst[] = {"[#6]", "[#7]"};
constexpr const char* kTertiarySecond[] = {"[#7]", "[#8]"};
constexpr const char* kTertiaryTemplates[] = {
    "[?1](~*)(~*)~*~[?2]", "[?1](~*)(~*)~*~*~[?2]", "[?1](~*)(~*)~*~*~*~[?2]",
};
constexpr const char* kQuaternaryElements[] = {"[#7]", "[#8]"};
constexpr const char* kQuaternaryTemplates[] = {
    "*(~*)(~*)(~*)~*~[?]", "*(~*)(~*)(~*)~*~*~[?]", "*(~*)(~*)(~*)~*~*~*~[?]",
};

// Setters of one element.
struct ElementFeature {
  int element;
  const char* description;
  std::int32_t counts;
};
constexpr ElementFeature kHalogens[] = {{17, "Cl", 2}, {35, "Br", 2}, {9, "F ", 2}, {53, "I ", 1}};
constexpr ElementFeature kOtherElements[] = {{5, "B ", 1}, {14, "Si", 1}};

}  // namespace

QZMDLSubSearchScreenCreator::QZMDLSubSearchScreenCreator()
    : QZSubSearchScreenCreatorBase(2, 896, 0, 0, QZMDLScreenBitPermutation, "MDL SubSearch Screen",
                                   QZMDLScreenVersion),
      slotBits(896, 0) {
  QZScreenBitLayout& layout = GetBitLayout();
  const auto texts = [&](std::int32_t first, std::int32_t last) {
    for (std::int32_t s = first; s <= last; ++s) slotBits[s] = layout.RegisterFeature(kSlotTexts[s - kFirstTextSlot]);
  };
  const auto numbered = [&](std::span<const NumberedRun> runs) {
    for (const NumberedRun& run : runs)
      for (std::int32_t s = run.first; s <= run.last; ++s)
        slotBits[s] = layout.RegisterFeature(run.head + std::to_string(run.times * s + run.plus) + run.tail);
  };
  // A block of setters over one element set: the gate, then its list.
  const auto setBlock = [&](QZSystem::QZBitVector (*make)(), const std::string& name, std::int32_t gateCounts,
                            std::unique_ptr<QZScreenSetterBase>& gate, QZScreenSetters& setters) {
    const QZSystem::QZBitVector set = make();
    gate = std::make_unique<QZScreenElementSetSetter>(set, MakeCountBits(name, UpTo(gateCounts)));
    setters.push_back(
        std::make_unique<QZScreenMinHvyValenceElementSetSetter>(set, 2, MakeCountBits(name + "min val 2", UpTo(2))));
    setters.push_back(
        std::make_unique<QZScreenAdjacentElementSetter>(set, set, MakeCountBits(name + "~ " + name, UpTo(2))));
    setters.push_back(
        std::make_unique<QZScreenBondOrderElementSetSetter>(set, 2, 1, MakeCountBits(name + "double", UpTo(2))));
    setters.push_back(std::make_unique<QZScreenExoElementSetSetter>(set, 1, MakeCountBits(name + "- exo", UpTo(1))));
    setters.push_back(std::make_unique<QZScreenExoElementSetSetter>(set, 2, MakeCountBits(name + "= exo", UpTo(1))));
  };

  // 1. Fragments, neighbourhoods, ring systems (slots 0 to 46).
  numbered(kFragmentRuns);
  for (const NeighbourRun& run : kNeighbourRuns)
    for (std::int32_t s = run.first; s <= run.last; ++s)
      slotBits[s] = layout.RegisterFeature(
          QZScreenNeighbourDescription(run.atoms, run.radius, static_cast<std::uint32_t>(s + run.plus)));
  numbered(kRingSystemRuns);
  texts(46, 46);

  // 2, 3. Ring topology.
  AddScreenPatterns(fusedRingPatterns, "fused ring ", Strings(kFusedRingPatterns));
  for (const char* smarts : kFusedRingCounted) AddMultiScreenPattern(fusedRingPatterns, smarts, "fused ring ", UpTo(2));
  AddScreenPatterns(ringFrameworkPatterns, "ring framework ", Strings(kRingFrameworkPatterns));

  // 4 to 8. Rings of 3 to 30 atoms and their substitution (slots 47 to 204).
  texts(47, 52);
  QZAppendScreenPatterns(commonRing3Patterns, Strings(kCommonRing3Patterns));
  texts(53, 58);
  QZAppendScreenPatterns(commonRing4Patterns, Strings(kCommonRing4Patterns));
  texts(59, 90);
  QZAppendScreenPatterns(commonRing5Patterns, Strings(kCommonRing5Patterns));
  texts(91, 124);
  QZAppendScreenPatterns(commonRing6Patterns, Strings(kCommonRing6Patterns));
  texts(125, 204);

  // 9. Ring patterns.
  AddScreenPatterns(ringPatterns, "ring pattern: ", Filled(kRingElements, kRingTemplates));
  AddScreenPatterns(ringPatterns, "ring pattern: ", Filled(kBranchedRingElements, kBranchedRingTemplates));

  // 10. Exocyclic bonds, charges, hydrogens, element atoms (slots 205 to 344).
  texts(205, 344);

  // 11 to 19. Setters.
  halideGate = std::make_unique<QZScreenHalideSetter>(MakeCountBits("halide", UpTo(3)));
  for (const ElementFeature& halogen : kHalogens)
    halogenSetters.push_back(std::make_unique<QZScreenElementSetter>(
        halogen.element, MakeCountBits(halogen.description, UpTo(halogen.counts))));
  for (const ElementFeature& element : kOtherElements)
    elementSetters.push_back(std::make_unique<QZScreenElementSetter>(
        element.element, MakeCountBits(element.description, UpTo(element.counts))));
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeNonOrganicElementSet(), MakeCountBits("![H,B,C,N,O,F,P,S,Cl,Br,I]", UpTo(2))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOSElementSet(), MakeCountBits("![H,C,N,O,S]", UpTo(2))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOElementSet(), MakeCountBits("![H,C,N,O]", UpTo(2))));
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeCommonMetalSet(), MakeCountBits("[Na,Mg,Zn,Fe]", UpTo(1))));
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeUncommonMetalSet(), MakeCountBits("metal and ![Na,Mg,Zn,Fe]", UpTo(1))));
  setBlock(&QZMakeNOElementSet, "[N,O] ", 2, noGate, noSetters);
  setBlock(&QZMakeOSElementSet, "[O,S] ", 3, osGate, osSetters);
  setBlock(&QZMakeNOSElementSet, "[N,O,S] ", 4, nosGate, nosSetters);

  // 20 to 29. Neighbourhoods and element environments.
  texts(345, 368);
  AddScreenPatterns(carbonPatterns, "carbon pattern: ", Strings(kCarbonPatterns));
  texts(369, 381);
  AddScreenPatterns(nitrogenPatterns, "nitrogen pattern: ", Strings(kNitrogenPatterns));
  texts(382, 394);
  AddScreenPatterns(oxygenPatterns, "oxygen pattern: ", Strings(kOxygenPatterns));
  texts(395, 396);
  AddScreenPatterns(sulphurPatterns, "sulphate pattern: ", Strings(kSulphurPatterns));
  texts(397, 406);
  AddScreenPatterns(noPatterns, "nitrogen - oxygen pattern: ", Strings(kNoPatterns));

  // 30 to 34. Mixed-element and halide environments.
  AddScreenPatterns(nsPatterns, "nitrogen - sulphate pattern: ", Strings(kNsPatterns));
  AddScreenPatterns(osPatterns, "oxygen - sulphate pattern: ", Strings(kOsPatterns));
  AddScreenPatterns(poPatterns, "phosphate - oxygen pattern: ", Strings(kPoPatterns));
  AddScreenPatterns(nosPatterns, "nitrogen - oxygen - sulphate pattern: ", Strings(kNosPatterns));
  AddScreenPatterns(halidePatterns, "halide pattern: ", Strings(kHalidePatterns));

  // 35, 36. Tertiary centres.
  for (const char* first : kTertiaryFirst)
    for (const char* second : kTertiarySecond)
      for (const char* text : kTertiaryTemplates) {
        const std::string smarts = QZFillScreenTemplate(QZFillScreenTemplate(text, "[?1]", first), "[?2]", second);
        AddScreenPatterns(tertiaryPatterns, "tertiary pattern: ", {smarts});
      }
  texts(407, 408);
  QZAppendScreenPatterns(tertiaryCommonPatterns, Strings(kTertiaryCommonPatterns));
  QZAppendScreenPatterns(tertiaryUncommonPatterns, Strings(kTertiaryUncommonPatterns));

  // 37, 38. Quaternary centres.
  AddScreenPatterns(quaternaryPatterns, "quertenary_patterns: ", Filled(kQuaternaryElements, kQuaternaryTemplates));
  texts(409, 410);
  QZAppendScreenPatterns(quaternaryCommonPatterns, Strings(kQuaternaryCommonPatterns));
  QZAppendScreenPatterns(quaternaryUncommonPatterns, Strings(kQuaternaryUncommonPatterns));

  // 39. Three-atom paths.
  texts(411, 412);
  QZAppendScreenPatterns(pathCommonPatterns, Strings(kPathCommonPatterns));
  QZAppendScreenPatterns(pathUncommonPatterns, Strings(kPathUncommonPatterns));
}

}  // namespace QZChem
