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

// These runs, the SMARTS lists, the templates and the element counts below are data for the
// constructor, which first describes the slots and then registers slot ranges, patterns and
// setters in turn. A run here covers an inclusive range of slots, and the number in its text is
// the factor times the slot plus the offset: slot 0 gives 2*0+8 = 8, slot 4 gives 16 and slot 5
// gives 2*5-6 = 4. The offset is tied to the absolute slot number, so a run that starts at another
// slot needs another offset.
constexpr NumberedRun kFragmentRuns[] = {
    {0, 4, "carbon fragment ", 2, 8, ""},
    {5, 11, "saturated carbon fragment ", 2, -6, ""},
    {12, 16, "carbon ring fragment ", 2, -18, ""},
    {17, 23, "saturated fragment ", 2, -28, ""},
};
// The last number is added to the slot to give the count, with no factor: slots 24 and 25 stand
// for counts 1 and 2, slots 26 and 27 for 5 and 6, and slot 28 starts again at 1. The number
// before it is the radius, 1 for the first run and 2 for the rest.
constexpr NeighbourRun kNeighbourRuns[] = {
    {24, 25, 4, 1, -23}, {26, 27, 6, 2, -21}, {28, 33, 7, 2, -27}, {34, 37, 8, 2, -33}, {38, 39, 9, 2, -37},
};
// Same arithmetic as the fragment runs, with a suffix closing the text: slots 40 to 42 read 10, 12
// and 14 atoms (2*40-70 = 10), slots 43 to 45 read 1X, 3X and 5X (2*43-85 = 1). The fused counts
// therefore step by two.
constexpr NumberedRun kRingSystemRuns[] = {
    {40, 42, "min ", 2, -70, " atoms ring system"},
    {43, 45, "fused ring atoms (", 2, -85, "X)"},
};

// The fixed features of slots 46 to 412, in slot order: a run of counts "text (1X)",
// "text (2X)", .. set at 1, 2, .., or one slot set at 1 and described by its text.
constexpr SlotRun kSlotRuns[] = {
    {46, "bridge head atom"}, {47, "3-membered ring"}, {48, "3-membered ring min 1 hetero"}, {49, "3-membered C~C~C"},
    {50, "3-membered O~C~C"}, {51, "3-membered N~C~C"}, {52, "3-membered uncommon"}, {53, "4-membered ring"},
    {54, "4-membered ring min 1 hetero"}, {55, "4-membered C~C~C~C"}, {56, "4-membered O~C~C~C"},
    {57, "4-membered N~C~C~C"}, {58, "4-membered uncommon"}, {59, "5-membered ring", 2},
    {61, "5-membered ring min 1 hetero", 2}, {63, "5-membered ring min 2 hetero"}, {64, "5-membered ring min 3 hetero"},
    {65, "5-membered ring min 4 carbons"}, {66, "5-membered ring min 1 N"}, {67, "5-membered ring min 2 N"},
    {68, "5-membered ring min 1 O"}, {69, "5-membered ring min 1 S"}, {70, "5-membered aromatic ring"},
    {71, "5-membered aromatic ring exactly 1 N"}, {72, "5-membered aromatic ring min 1 N"},
    {73, "5-membered aromatic ring min 1 O"}, {74, "5-membered aromatic ring min 1 S"},
    {75, "5-membered saturated ring"}, {76, "5-membered saturated ring min 1 N"},
    {77, "5-membered saturated ring min 1 O"}, {78, "5-membered carbon ring"}, {79, "5-membered C-C-C-C-C"},
    {80, "5-membered N-C-C-C-C"}, {81, "5-membered N-C=C-C=C"}, {82, "5-membered C~C~C~C~C"},
    {83, "5-membered N~C~C~C~C"}, {84, "5-membered N~N~C~C~C"}, {85, "5-membered N~C~N~C~C"},
    {86, "5-membered O~C~C~C~C"}, {87, "5-membered O~C~O~C~C"}, {88, "5-membered S~C~C~C~C"},
    {89, "5-membered S~C~N~C~C"}, {90, "5-membered uncommon"}, {91, "6-membered ring", 3},
    {94, "6-membered ring min 1 hetero", 2}, {96, "6-membered ring min 2 hetero", 1},
    {97, "6-membered ring min 3 hetero", 1}, {98, "6-membered ring min 5 carbons"}, {99, "6-membered ring min 1 N"},
    {100, "6-membered ring min 2 N"}, {101, "6-membered ring min 1 O"}, {102, "6-membered ring min 1 S"},
    {103, "6-membered aromatic ring", 2}, {105, "6-membered aromatic ring min 1 N"},
    {106, "6-membered aromatic ring min 1 O"}, {107, "6-membered aromatic ring min 1 S"},
    {108, "6-membered saturated ring"}, {109, "6-membered saturated ring min 1 N"},
    {110, "6-membered saturated ring min 1 O"}, {111, "6-membered carbon ring", 2}, {113, "6-membered C-C-C-C-C-C"},
    {114, "6-membered C=C-C-C-C-C"}, {115, "6-membered C=C-C=C-C-C"}, {116, "6-membered C=C-C=C-C=C"},
    {117, "6-membered N-C-C-C-C-C"}, {118, "6-membered C~C~C~C~C~C"}, {119, "6-membered N~C~C~C~C~C"},
    {120, "6-membered N~N~C~C~C~C"}, {121, "6-membered N~C~N~C~C~C"}, {122, "6-membered N~C~C~N~C~C"},
    {123, "6-membered O~C~C~C~C~C"}, {124, "6-membered uncommon"}, {125, "7-membered ring"},
    {126, "7-membered ring min 1 hetero"}, {127, "7-membered ring min 2 hetero"}, {128, "7-membered aromatic ring"},
    {129, "7-membered saturated ring"}, {130, "8-membered ring"}, {131, "8-membered ring min 1 hetero"},
    {132, "8-membered ring min 2 hetero"}, {133, "9-membered ring"}, {134, "9-membered ring min 1 hetero"},
    {135, "9-membered ring min 2 hetero"}, {136, "10-12-membered ring"}, {137, "13-15-membered ring"},
    {138, "16-19-membered ring"}, {139, "20-24-membered ring"}, {140, "25-30-membered ring"},
    {141, "5-membered orto", 3}, {144, "5-membered orto (hetero)"}, {145, "5-membered orto C-C"},
    {146, "5-membered orto C-N"}, {147, "5-membered orto C-O"}, {148, "5-membered orto C-S"},
    {149, "5-membered meta", 3}, {152, "5-membered meta (hetero)"}, {153, "5-membered meta C-C"},
    {154, "5-membered meta C-N"}, {155, "5-membered meta C-O"}, {156, "5-membered meta C-S"},
    {157, "6-membered orto", 4}, {161, "6-membered orto (hetero)"}, {162, "6-membered orto C-C"},
    {163, "6-membered orto C-N"}, {164, "6-membered orto C-O"}, {165, "6-membered orto C-S"},
    {166, "6-membered orto N-N"}, {167, "6-membered orto O-N"}, {168, "6-membered orto N-O"},
    {169, "6-membered N orto C"}, {170, "6-membered N orto N"}, {171, "6-membered N orto O"},
    {172, "6-membered meta", 4}, {176, "6-membered meta (hetero)"}, {177, "6-membered meta C-C"},
    {178, "6-membered meta C-N"}, {179, "6-membered meta C-O"}, {180, "6-membered meta C-S"},
    {181, "6-membered meta N-N"}, {182, "6-membered meta O-N"}, {183, "6-membered meta N-O"},
    {184, "6-membered N meta C"}, {185, "6-membered N meta N"}, {186, "6-membered N meta O"},
    {187, "6-membered para", 4}, {191, "6-membered para (hetero)"}, {192, "6-membered para C-C"},
    {193, "6-membered para C-N"}, {194, "6-membered para C-O"}, {195, "6-membered para C-S"},
    {196, "6-membered para N-N"}, {197, "6-membered para O-N"}, {198, "6-membered para N-O"},
    {199, "6-membered N para C"}, {200, "6-membered N para N"}, {201, "6-membered N para O"}, {202, "7-membered orto"},
    {203, "7-membered meta"}, {204, "7-membered para"}, {205, "C- exo", 3}, {208, "C= exo"}, {209, "C- exo 5-membered"},
    {210, "C= exo 5-membered"}, {211, "C- exo 6-membered"}, {212, "C= exo 6-membered"}, {213, "N- exo", 3},
    {216, "N= exo"}, {217, "N- exo 5-membered"}, {218, "N= exo 5-membered"}, {219, "N- exo 6-membered"},
    {220, "N= exo 6-membered"}, {221, "O- exo", 2}, {223, "O= exo", 1}, {224, "O- exo 5-membered"},
    {225, "O= exo 5-membered"}, {226, "O- exo 6-membered"}, {227, "O= exo 6-membered"}, {228, "S- exo"},
    {229, "S= exo"}, {230, "triple bond"}, {231, "(+) charge"}, {232, "(-) charge"}, {233, "[CH>=1]", 4},
    {237, "[CH>=2]", 3}, {240, "[CH>=3]", 3}, {243, "=[CH2]"}, {244, "#[CH]"}, {245, "nitrogen", 4},
    {249, "nitrogen aromatic", 4}, {253, "nitrogen aliphatic", 3}, {256, "nitrogen in ring", 4},
    {260, "nitrogen min val 2", 3}, {263, "nitrogen min val 3", 3}, {266, "nitrogen min val 4", 1}, {267, "N=", 2},
    {269, "N#", 1}, {270, "[NX1]"}, {271, "[NX2]"}, {272, "[NX3]"}, {273, "[NX4]"}, {274, "[NH0]"}, {275, "[NH1]"},
    {276, "[NH2]"}, {277, "[NH>=1]", 2}, {279, "[NH>=2]", 2}, {281, "N ring neighs (radius 1)", 2},
    {283, "N ring neighs (radius 2)", 2}, {285, "N ring neighs (radius 3)", 2}, {287, "oxygen", 4},
    {291, "oxygen aromatic"}, {292, "oxygen aliphatic", 2}, {294, "oxygen in ring", 2}, {296, "oxygen min val 2", 4},
    {300, "oxygen min val 3", 2}, {302, "O=", 3}, {305, "[OX1]"}, {306, "[OX2]"}, {307, "[OX3]"}, {308, "[OH0]"},
    {309, "[OH1]"}, {310, "[OH>=1]", 2}, {312, "O ring neighs (radius 1)", 2}, {314, "sulphate", 3},
    {317, "sulphate aromatic"}, {318, "sulphate aliphatic", 2}, {320, "sulphate min val 2", 2},
    {322, "sulphate min val 3", 1}, {323, "sulphate min val 4", 1}, {324, "sulphate min val 6", 1}, {325, "S=", 2},
    {327, "[SX1]"}, {328, "[SX2]"}, {329, "[SX4]"}, {330, "[SH1]"}, {331, "S ring neighs (radius 1)"},
    {332, "S ring neighs (radius 2)"}, {333, "S ring neighs (radius 3)"}, {334, "phosphate", 2},
    {336, "phosphate aromatic", 1}, {337, "phosphate aliphatic", 1}, {338, "phosphate min val 2", 2},
    {340, "phosphate min val 3", 2}, {342, "phosphate min val 4", 2}, {344, "[PX4]"},
    {345, "min 2 hetero neighs (radius 1)", 4}, {349, "min 3 hetero neighs (radius 1)", 4},
    {353, "min 4 hetero neighs (radius 1)", 2}, {355, "min 2 hetero neighs (radius 2)", 4},
    {359, "min 3 hetero neighs (radius 2)", 4}, {363, "min 4 hetero neighs (radius 2)", 4}, {367, "C(=C)(-C)-C"},
    {368, "C(~C)(~C)(C)~C (in ring)"}, {369, "N-C-C"}, {370, "N-C=C"}, {371, "N-C-N"}, {372, "N-C=N"}, {373, "C-N-N"},
    {374, "C-N=N"}, {375, "C(-C)(-C)-N"}, {376, "C(=C)(-C)-N"}, {377, "C(~C)(~C)=N"}, {378, "N(-C)(-C)-C"},
    {379, "C(~C)(~C)~N (in ring)"}, {380, "C(~C)(~N)~N (in ring)"}, {381, "N(~C)(~C)~C (in ring)"}, {382, "O-C-C"},
    {383, "O-C=C"}, {384, "O-C-O"}, {385, "O-C=O"}, {386, "O=C-C=C"}, {387, "O-C-C-O"}, {388, "O=C-C=O"},
    {389, "O=C~C~C~C=O"}, {390, "C(-C)(-C)-O"}, {391, "C(-C)(-C)=O"}, {392, "C(=C)(-C)-O"}, {393, "C(-C)(=O)-O"},
    {394, "C(~C)(~C)~O (in ring)"}, {395, "S~C~S"}, {396, "C(-C)(-C)-S"}, {397, "N-C-O"}, {398, "N-C=O"},
    {399, "N=C=O"}, {400, "O=N-O"}, {401, "O-N-C"}, {402, "O=N-C"}, {403, "C(-N)(=O)-O"}, {404, "C(-C)(=O)-N"},
    {405, "N(-C)(=O)-O"}, {406, "C(-N)(-N)=O"}, {407, "tertiary uncommon"}, {408, "tertiary rare"},
    {409, "quaternary uncommon"}, {410, "quaternary rare"}, {411, "path uncommon"}, {412, "path rare"},
};

// Two rings sharing one bond, with 5 and 5, 5 and 7, and 6 and 7 atoms. In the first, ring 1
// closes over five atoms; ring 2 reuses its fourth and fifth and adds three, which gives five
// again. Atoms and bonds are wildcards, so heteroatoms and aromatic rings match too.
constexpr const char* kFusedRingPatterns[] = {
    "*1~*~*~*2~*~1~*~*~*~2", "*1~*~*~*2~*~1~*~*~*~*~*~2", "*1~*~*~*~*2~*~1~*~*~*~*~*~2",
};

// Fusions of 5 and 6 and of 6 and 6 atoms stay apart from the list above because each is
// registered with two counts, one bit for one occurrence and one for two. Moving one into the
// other list would change how many features it takes and shift all later ones.
constexpr const char* kFusedRingCounted[] = {
    "*1~*~*~*2~*~1~*~*~*~*~2", "*1~*~*~*~*2~*~1~*~*~*~*~2",
};

// Two rings joined by a chain, ordered by ring sizes and then by chain length: 5 and 5 with 0 to 3
// atoms between them, 5 and 6 with 0 to 4, 6 and 6 with 0 to 4, so 4+5+5 = 14 features. The chain
// atoms are plain wildcards, so nothing in the pattern keeps them out of a ring.
constexpr const char* kRingFrameworkPatterns[] = {
    "*1~*~*~*~*~1~*2~*~*~*~*~2", "*1~*~*~*~*~1~*~*2~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*2~*~*~*~*~2",
    "*1~*~*~*~*~1~*~*~*~*2~*~*~*~*~2", "*1~*~*~*~*~1~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~1~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~*~1~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*~*2~*~*~*~*~*~2",
    "*1~*~*~*~*~*~1~*~*~*~*2~*~*~*~*~*~2", "*1~*~*~*~*~*~1~*~*~*~*~*2~*~*~*~*~*~2",
};

// These lists of common rings are appended without a description and take no feature, so their
// order is not part of the bit format. Their content still matters: adding or removing a ring
// changes which molecules count as uncommon and so makes new screens disagree with stored ones.
// Thiirane, for example, matches none of these three.
constexpr const char* kCommonRing3Patterns[] = {
    "[#6]1~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~1",
};

// The same three rings as slots 55 to 57, counted here for the uncommon bit of slot 58. Azetidine
// matches the second pattern; thietane matches none.
constexpr const char* kCommonRing4Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~1",
};

// Positions of the heteroatoms matter, not just their number: two nitrogens side by side
// (pyrazole) and two with a carbon between them (imidazole) are separate patterns. Bonds are
// wildcards, so pyrrole and pyrrolidine both match the second one.
constexpr const char* kCommonRing5Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#7]~[#6]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#7]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#8]~[#6]~[#6]~1",
    "[#16]1~[#6]~[#8]~[#6]~[#6]~1", "[#16]1~[#6]~[#7]~[#6]~[#6]~1",
};

// The same six rings as slots 118 to 123, counted for the uncommon bit of slot 124. Piperazine
// matches the fifth pattern, while morpholine, with N and O in one ring, matches none of the six.
constexpr const char* kCommonRing6Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#7]~[#6]~[#6]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#7]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#7]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~[#6]~1",
};

// Carbon skeletons of four to seven atoms, straight and branched. No pattern limits hydrogens,
// degree or bond order, so one found in a query is still there when the molecule adds substituents
// around it. Tightening an atom, say by a degree, would break that and could screen out true hits.
constexpr const char* kCarbonPatterns[] = {
    "[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6](~[#6])~[#6]~[#6]",
    "[#6]~[#6]~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]~[#6]", "[#6]~[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])~[#6]~[#6](~[#6])~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6](~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6]~[#6])~[#6]~[#6]", "[#6]~[#6]~[#6]~[#6]~[#6]~[#6]~[#6]",
    "[#6]~[#6]~[#6]~[#6](~[#6])~[#6]~[#6]", "[#6]~[#6](~[#6])~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6]~[#6](~[#6])(~[#6])~[#6]~[#6]",
};

// Skeletons of carbon and nitrogen alone, at any bond order: C~C~N is found in ethylamine and in
// acetonitrile. Larger patterns contain smaller ones, so a molecule usually sets several bits
// together. One straight chain is written with its tail in parentheses; it matches the same as the
// plain spelling but must keep its form, as the texts are fixed.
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

// Skeletons of carbon and oxygen alone. Acetic acid sets C(~O)~O, C~C~O and C~C(~O)~O at once,
// since the wildcard bonds do not tell the carbonyl from the hydroxyl oxygen; the slots of 382 to
// 394 make that distinction.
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

// Each pattern has one sulfur, written first, and otherwise only carbon. The registered texts say
// \"sulphate\", but the atom is plain [#16], so thiols and thioethers match as well: dimethyl
// sulfide sets S(~C)~C.
constexpr const char* kSulphurPatterns[] = {
    "[#16](~[#6])~[#6]", "[#16]~[#6]~[#6]", "[#16]~[#6](~[#6])~[#6]", "[#16]~[#6]~[#6]~[#6]",
    "[#16](~[#6])~[#6]~[#6]", "[#16](~[#6])~[#6](~[#6])~[#6]", "[#16]~[#6](~[#6])~[#6]~[#6]",
    "[#16](~[#6])~[#6]~[#6]~[#6]", "[#16]~[#6]~[#6]~[#6]~[#6]", "[#16]~[#6]~[#6](~[#6])~[#6]",
    "[#16](~[#6]~[#6])~[#6]~[#6]", "[#16]~[#6]~[#6]~[#6]~[#6]~[#6]", "[#16]~[#6]~[#6](~[#6])~[#6]~[#6]",
    "[#16](~[#6])~[#6](~[#6])~[#6]~[#6]", "[#16](~[#6]~[#6])~[#6]~[#6]~[#6]", "[#16]~[#6](~[#6]~[#6])~[#6]~[#6]",
    "[#16]~[#6](~[#6])~[#6]~[#6]~[#6]", "[#16](~[#6])~[#6]~[#6]~[#6]~[#6]",
};

// Skeletons holding at least one nitrogen and one oxygen, with carbon as the only other element.
// Acetamide sets C(~N)~O and C~C(~N)~O, and an aminal-like carbon with the same neighbours but
// single bonds sets the same two.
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

// Skeletons holding sulfur and nitrogen, with carbon as the only other element. Whether the sulfur
// sits at the end or in the middle is kept apart: thiourea sets S~C~N and S~C(~N)~N, while S(~C)~N
// needs carbon and nitrogen both bonded to the sulfur.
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

// Bond orders are open, so sulfoxides, sulfones and sulfonic acids differ here only by how many
// oxygens sit on the sulfur. Dimethyl sulfone sets S(~O)~O, S(~C)~O, S(~C)(~O)~O and S(~C)(~C)~O.
constexpr const char* kOsPatterns[] = {
    "[#8]~[#16]", "[#16](~[#8])~[#8]", "[#16](~[#6])~[#8]", "[#16]~[#6]~[#6]~[#8]", "[#16](~[#6]~[#6])~[#8]",
    "[#16](~[#8])(~[#8])~[#8]", "[#16](~[#6])(~[#8])~[#8]", "[#16](~[#6])~[#6]~[#6]~[#8]",
    "[#16](~[#6](~[#6])~[#6])~[#8]", "[#16](~[#6]~[#6])(~[#8])~[#8]", "[#16](~[#6]~[#6]~[#6])~[#8]",
    "[#16]~[#6]~[#6]~[#6]~[#8]", "[#16]~[#6]~[#6](~[#6])~[#8]", "[#16](~[#6])(~[#6]~[#6])~[#8]",
    "[#16](~[#6])(~[#6])~[#8]", "[#16]~[#6](~[#6])~[#6]~[#8]", "[#16]~[#6](~[#6]~[#7])~[#7]",
};

// One, two and three oxygens on the same phosphorus. The patterns are nested, so a phosphate ester
// sets all three bits, and a query with two such oxygens is kept for molecules with three or four.
constexpr const char* kPoPatterns[] = {
    "[#8]~[#15]", "[#15](~[#8])~[#8]", "[#15](~[#8])(~[#8])~[#8]",
};

// Mostly environments around one sulfur, starting from the bare S(~N)~O. Methanesulfonamide sets
// that pattern, S(~N)(~O)~O and S(~C)(~N)~O, but not S(~N~C)~O, as its nitrogen carries no carbon.
constexpr const char* kNosPatterns[] = {
    "[#16](~[#7])~[#8]", "[#16](~[#7])(~[#8])~[#8]", "[#16](~[#7]~[#6])~[#8]", "[#16](~[#6])(~[#7])~[#8]",
    "[#7](~[#8])(~[#8])~[#16]", "[#16]~[#6]~[#7]~[#6]~[#8]", "[#16](~[#7]~[#6]~[#6])~[#8]",
    "[#16](~[#6])(~[#7]~[#6])~[#8]", "[#16](~[#6]~[#6])(~[#7])~[#8]", "[#16]~[#7]~[#6]~[#6]~[#8]",
    "[#16]~[#6]~[#6](~[#7])~[#8]", "[#16](~[#7](~[#6])~[#6])~[#8]", "[#16]~[#6]~[#6]~[#7]~[#6]~[#8]",
    "[#16]~[#6]~[#6]~[#7]~[#6]~[#7]", "[#16]~[#6]~[#7]~[#6]~[#6]~[#8]", "[#7]~[#6]~[#16]~[#6]~[#6]~[#7]",
};

// Fluorine comes first, then chlorine, then bromine with a single iodine pattern among them; the
// position of that iodine pattern is part of the order too. A trifluoromethyl group on carbon sets
// C~C(~F)(~F)~F and also the smaller patterns with two and three fluorines on one carbon.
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

// Count-only shapes of a centre with three neighbours; they own no bits. They say at least three
// neighbours, not exactly three, so a carbon with four carbon neighbours matches the first one as
// well. That same pattern opens the carbon list, where it does own a bit; here it only feeds the
// split of tertiary centres.
constexpr const char* kTertiaryCommonPatterns[] = {
    "[#6]~[#6](~[#6])~[#6]", "[#6]~[#6](~[#6])~[#8]", "[#6]~[#6](~[#6])~[#7]", "[#6]~[#7](~[#6])~[#6]",
    "[#6]~[#6](~[#8])~[#8]", "[#6]~[#6](~[#7])~[#8]", "[#16]~[#6](~[#6])~[#6]", "[#17]~[#6](~[#6])~[#6]",
    "[#6]~[#6](~[#7])~[#7]", "[#6](~[#7])(~[#7])~[#8]", "[#16](~[#6])(~[#8])~[#8]", "[#6]~[#6](~[#6])~[#9]",
    "[#6](~[#7])(~[#7])~[#7]", "[#16](~[#7])(~[#8])~[#8]", "[#16](~[#6])(~[#7])~[#8]", "[#16]~[#6](~[#6])~[#7]",
    "[#6]~[#7](~[#6])~[#7]", "[#6](~[#7])(~[#8])~[#8]", "[#16]~[#6](~[#7])~[#7]", "[#16]~[#7](~[#6])~[#6]",
    "[#35]~[#6](~[#6])~[#6]", "[#6]~[#7](~[#8])~[#8]",
};

// No shape here is also in the common list, and that must stay so: the two lists divide the
// centres for slots 407 and 408, and a shape in both would belong to two groups. Moving a shape
// across leaves every bit position as it is but changes what stored bits mean.
constexpr const char* kTertiaryUncommonPatterns[] = {
    "[#6]~[#6](~[#9])~[#9]", "[#6](~[#9])(~[#9])~[#9]", "[#16](~[#8])(~[#8])~[#8]", "[#15](~[#8])(~[#8])~[#8]",
    "[#16](~[#6])(~[#6])~[#8]", "[#53]~[#6](~[#6])~[#6]", "[#15](~[#6])(~[#8])~[#8]", "[#6]~[#7](~[#6])~[#8]",
    "[#16]~[#6](~[#16])~[#7]",
};

// Centres with four neighbours, counted for slots 409 and 410. The centre need not be carbon: the
// third shape is a sulfonamide sulfur bonded to C, N and two O.
constexpr const char* kQuaternaryCommonPatterns[] = {
    "[#6]~[#6](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])(~[#6])~[#8]", "[#16](~[#6])(~[#7])(~[#8])~[#8]",
    "[#6]~[#6](~[#9])(~[#9])~[#9]",
};

// Kept disjoint from the common list for the same reason as the tertiary shapes. It includes
// charged nitrogen with four carbons and a phosphorus with four oxygens.
constexpr const char* kQuaternaryUncommonPatterns[] = {
    "[#6]~[#6](~[#6])(~[#6])~[#7]", "[#6]~[#7](~[#6])(~[#6])~[#6]", "[#6]~[#6](~[#6])(~[#8])~[#8]",
    "[#16](~[#6])(~[#8])(~[#8])~[#8]", "[#15](~[#8])(~[#8])(~[#8])~[#8]", "[#16]~[#6](~[#6])(~[#6])~[#6]",
    "[#6]~[#6](~[#6])(~[#6])~[#9]", "[#16](~[#6])(~[#6])(~[#8])~[#8]", "[#15](~[#6])(~[#8])(~[#8])~[#8]",
};

// Paths are told apart by their middle atom: C~C~O and C~O~C are separate entries. The two ends
// have no order, because SMARTS finds a path from either side, so each path needs only one
// direction; adding its reverse would make a duplicate.
constexpr const char* kPathCommonPatterns[] = {
    "[#6]~[#6]~[#6]", "[#6]~[#6]~[#8]", "[#6]~[#6]~[#7]", "[#6]~[#7]~[#6]", "[#6]~[#8]~[#6]", "[#6](~[#8])~[#8]",
    "[#6](~[#7])~[#8]", "[#6](~[#7])~[#7]", "[#16]~[#6]~[#6]", "[#17]~[#6]~[#6]", "[#16](~[#6])~[#6]",
    "[#6]~[#6]~[#9]", "[#6]~[#7]~[#7]", "[#16](~[#8])~[#8]", "[#16](~[#6])~[#8]", "[#16]~[#6]~[#7]", "[#6]~[#7]~[#8]",
    "[#16](~[#7])~[#8]", "[#16](~[#6])~[#7]", "[#16]~[#7]~[#6]", "[#7](~[#8])~[#8]", "[#6](~[#9])~[#9]",
    "[#15](~[#8])~[#8]", "[#6]~[#8]~[#7]", "[#7]~[#7]~[#7]", "[#35]~[#6]~[#6]",
};

// Disjoint from the common paths as well, and wider in elements: besides P, S and halogens it
// reaches Si, Al, Ca, Fe, As, Pt and Hg. A new path must be checked in both directions against
// both lists, since Cl~C~N and N~C~Cl are the same path.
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
// Outer loop of the first filling: eight templates for nitrogen, then eight for oxygen, then eight
// for sulfur, 24 features. The brackets belong to the element because they replace the whole
// placeholder [?], brackets included.
constexpr const char* kRingElements[] = {"[#7]", "[#8]", "[#16]"};
// Here the element itself is the branch point, one, two or three bonds from the ring atom, unlike
// the templates above, where it ends a chain. It needs three neighbours in all.
constexpr const char* kBranchedRingTemplates[] = {
    "[R](~[R])(~[R])~[?](~[*])~[*]", "[R](~[R])(~[R])~[*]~[?](~[*])~[*]", "[R](~[R])(~[R])~[*]~[*]~[?](~[*])~[*]",
};
// Nitrogen alone, giving three features after the 24. Adding an element here would insert three
// more and shift each later feature by three.
constexpr const char* kBranchedRingElements[] = {"[#7]"};

// Tertiary centres: [?1] from the first list (outer loop), [?2] from the second, then
// the templates.
constexpr const char* kTertiaryFirst[] = {"[#6]", "[#7]"};
// With two first elements, two second ones and three templates the loops give 2*2*3 = 12 features,
// in the order C then N, C then O, N then N, N then O. This inner list runs through completely
// before the first element changes.
constexpr const char* kTertiarySecond[] = {"[#7]", "[#8]"};
// The centre [?1] has two free neighbours and a chain that ends in [?2], two, three or four bonds
// away. Two numbered placeholders are needed because the two elements are filled in separately.
constexpr const char* kTertiaryTemplates[] = {
    "[?1](~*)(~*)~*~[?2]", "[?1](~*)(~*)~*~*~[?2]", "[?1](~*)(~*)~*~*~*~[?2]",
};
// Outer loop again: three templates with nitrogen, then three with oxygen, six features.
constexpr const char* kQuaternaryElements[] = {"[#7]", "[#8]"};
// The centre is a wildcard with three free neighbours and a fourth leading to the element, two,
// three or four bonds away. Because the centre is not fixed, sulfonyl sulfur and ammonium nitrogen
// match as well as carbon.
constexpr const char* kQuaternaryTemplates[] = {
    "*(~*)(~*)(~*)~*~[?]", "*(~*)(~*)(~*)~*~*~[?]", "*(~*)(~*)(~*)~*~*~*~[?]",
};

// Setters of one element.
struct ElementFeature {
  // Atomic number, such as 17 for chlorine.
  int element;
  // Text of the registered feature. The blank after one-letter symbols is part of it and must not
  // be trimmed.
  const char* description;
  // Highest count with its own bit: 2 registers one bit for at least one atom and another for at
  // least two.
  std::int32_t counts;
};
// Bit order is Cl, Br, F, I, not the order of atomic numbers, so sorting this table would move
// bits. It takes 2+2+2+1 = 7 features, right after the three of the halide gate.
constexpr ElementFeature kHalogens[] = {{17, "Cl", 2}, {35, "Br", 2}, {9, "F ", 2}, {53, "I ", 1}};
// One bit each. These setters go into the ungated list, so they do not depend on a halogen being
// present.
constexpr ElementFeature kOtherElements[] = {{5, "B ", 1}, {14, "Si", 1}};

}  // namespace

// Describes all slots first, then registers features by walking through slot ranges and pattern
// lists in turn. Slot numbers and feature numbers therefore drift apart. Counting features from 0,
// slots 0 to 46 are features 0 to 46, the fused rings take 47 to 53 and the frameworks 54 to 67,
// so slot 47 is feature 68; the last slot, 412, is feature 892. Each call that registers bits must
// keep its place and its number of features; only the appended count-only lists are free of this.
QZMDLSubSearchScreenCreator::QZMDLSubSearchScreenCreator()
    // Slots that no computation sets: two radius-1 neighbourhood counts and the ring
    // nitrogen next to a substituent of nitrogen or oxygen.
    : QZSlotScreenCreator(2, 896, QZMDLScreenBitPermutation, "MDL SubSearch Screen", QZMDLScreenVersion,
                          {24, 25, 170, 171}) {
  // A reference, so the slot ranges go into the same layout as the patterns and setters and the
  // order of the calls alone decides the positions.
  QZScreenBitLayout& layout = GetBitLayout();
  // Registers an inclusive range of slots. The calls below must cover 0 to 412 without gap or
  // overlap, in rising order: a slot left out would lose its bit, and one named twice would take
  // two.
  const auto texts = [&](std::int32_t first, std::int32_t last) {
    slots.Register(layout, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
  };
  // Describing takes no feature, so these four calls can run before anything is registered, and
  // every slot has its text and threshold by the time its range is reached.
  Describe(slots, kFragmentRuns);
  // Slots 24 and 25 are described and registered like the others although nothing computes them;
  // they hold their places so that the features after them keep their positions.
  Describe(slots, kNeighbourRuns);
  Describe(slots, kRingSystemRuns);
  // Covers slots 46 to 412 in one go, though they are registered later in pieces with pattern
  // lists between them.
  Describe(slots, kSlotRuns);
  // A block of setters over one element set: the gate, then its list.
  const auto setBlock = [&](QZSystem::QZBitVector (*make)(), const std::string& name, std::int32_t gateCounts,
                            std::unique_ptr<QZScreenSetterBase>& gate, QZScreenSetters& setters) {
    // Built once and shared by the gate and the five setters, so the gate counts exactly the atoms
    // the others look at. If the gate used a narrower set, the list could be skipped while one of
    // its bits was due.
    const QZSystem::QZBitVector set = make();
    // The gate is a feature in its own right as well as a switch, so its bits come before those of
    // the list. A block takes the gate's counts plus 2+2+2+1+1 = 8. Each statement makes the bits
    // of one setter; two MakeCountBits calls as arguments of one call would run in an order C++
    // does not fix.
    gate = std::make_unique<QZScreenElementSetSetter>(set, MakeCountBits(name, UpTo(gateCounts)));
    // The name ends in a blank, so the joined text reads \"[N,O] min val 2\". Dropping the blank
    // from the name would change the texts of the whole block.
    setters.push_back(
        std::make_unique<QZScreenMinHvyValenceElementSetSetter>(set, 2, MakeCountBits(name + "min val 2", UpTo(2))));
    // The set is given for both ends of the bond, so in the [N,O] block N~N, N~O and O~O pairs
    // count alike, while a single heteroatom among carbons adds nothing.
    setters.push_back(
        std::make_unique<QZScreenAdjacentElementSetter>(set, set, MakeCountBits(name + "~ " + name, UpTo(2))));
    // The 2 is the bond order, as the text says; the counts of the bits are set separately by
    // UpTo(2).
    setters.push_back(
        std::make_unique<QZScreenBondOrderElementSetSetter>(set, 2, 1, MakeCountBits(name + "double", UpTo(2))));
    // Single and double exocyclic bonds are two setters with one bit each, single first. They
    // differ only in the order passed, 1 here and 2 next.
    setters.push_back(std::make_unique<QZScreenExoElementSetSetter>(set, 1, MakeCountBits(name + "- exo", UpTo(1))));
    setters.push_back(std::make_unique<QZScreenExoElementSetSetter>(set, 2, MakeCountBits(name + "= exo", UpTo(1))));
  };

  // 1. Fragments, neighbourhoods, ring systems (slots 0 to 46).
  texts(0, 46);

  // 2, 3. Ring topology.
  AddScreenPatterns(fusedRingPatterns, "fused ring ", Strings(kFusedRingPatterns));
  // Two features per pattern, 2*2 = 4, after the three plain ones. They join the same list, so all
  // fused rings are screened together, but only these tell one occurrence from two.
  for (const char* smarts : kFusedRingCounted) AddMultiScreenPattern(fusedRingPatterns, smarts, "fused ring ", UpTo(2));
  // The 14 frameworks end the ring topology at feature 67, and the slots continue at 68.
  AddScreenPatterns(ringFrameworkPatterns, "ring framework ", Strings(kRingFrameworkPatterns));

  // 4 to 8. Rings of 3 to 30 atoms and their substitution (slots 47 to 204).
  texts(47, 52);
  // Appending registers nothing, unlike AddScreenPatterns, which takes a text prefix. This line
  // sits here to stay near the slots it serves; moving it would not move a bit.
  QZAppendScreenPatterns(commonRing3Patterns, Strings(kCommonRing3Patterns));
  // The ranges end with the uncommon bit of each ring size: 52, 58, 90 and 124.
  texts(53, 58);
  QZAppendScreenPatterns(commonRing4Patterns, Strings(kCommonRing4Patterns));
  texts(59, 90);
  QZAppendScreenPatterns(commonRing5Patterns, Strings(kCommonRing5Patterns));
  texts(91, 124);
  QZAppendScreenPatterns(commonRing6Patterns, Strings(kCommonRing6Patterns));
  // Includes slots 170 and 171, which no computation sets; they are registered to keep the places
  // of those after them. The range ends at feature 225, and the ring patterns start at 226.
  texts(125, 204);

  // 9. Ring patterns.
  AddScreenPatterns(ringPatterns, "ring pattern: ", Filled(kRingElements, kRingTemplates));
  // Must follow the chain templates: the nitrogen branches take features 250 to 252, directly
  // before slot 205 at 253.
  AddScreenPatterns(ringPatterns, "ring pattern: ", Filled(kBranchedRingElements, kBranchedRingTemplates));

  // 10. Exocyclic bonds, charges, hydrogens, element atoms (slots 205 to 344).
  texts(205, 344);

  // 11 to 19. Setters.
  halideGate = std::make_unique<QZScreenHalideSetter>(MakeCountBits("halide", UpTo(3)));
  // Each halogen gets its own setter, placed in the list behind the halide gate, so a molecule
  // without halogens skips all four at once.
  for (const ElementFeature& halogen : kHalogens)
    halogenSetters.push_back(std::make_unique<QZScreenElementSetter>(
        halogen.element, MakeCountBits(halogen.description, UpTo(halogen.counts))));
  // Boron and silicon go first into a list that also takes the five set counters below; that list
  // has no gate.
  for (const ElementFeature& element : kOtherElements)
    elementSetters.push_back(std::make_unique<QZScreenElementSetter>(
        element.element, MakeCountBits(element.description, UpTo(element.counts))));
  // Going by the texts, the five sets overlap on purpose, so one atom can count in several: zinc
  // falls in this set, in the two after it and among the named metals.
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeNonOrganicElementSet(), MakeCountBits("![H,B,C,N,O,F,P,S,Cl,Br,I]", UpTo(2))));
  // Bromine counts here and in the next set but not in the one above, which leaves out the
  // halogens.
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOSElementSet(), MakeCountBits("![H,C,N,O,S]", UpTo(2))));
  // One element wider than the set before: a sulfur atom counts here and not there.
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeNonHCNOElementSet(), MakeCountBits("![H,C,N,O]", UpTo(2))));
  // One bit, as with the set below: these two separate metals by kind, while amounts are left to
  // the three counts above.
  elementSetters.push_back(
      std::make_unique<QZScreenElementSetSetter>(QZMakeCommonMetalSet(), MakeCountBits("[Na,Mg,Zn,Fe]", UpTo(1))));
  elementSetters.push_back(std::make_unique<QZScreenElementSetSetter>(
      QZMakeUncommonMetalSet(), MakeCountBits("metal and ![Na,Mg,Zn,Fe]", UpTo(1))));
  // Gate counts of 2, 3 and 4 make blocks of 10, 11 and 12 features, 33 in all. A molecule with
  // one oxygen and nothing else from these sets still opens all three gates, since oxygen is in
  // each set.
  setBlock(&QZMakeNOElementSet, "[N,O] ", 2, noGate, noSetters);
  setBlock(&QZMakeOSElementSet, "[O,S] ", 3, osGate, osSetters);
  setBlock(&QZMakeNOSElementSet, "[N,O,S] ", 4, nosGate, nosSetters);

  // 20 to 29. Neighbourhoods and element environments.
  texts(345, 368);
  // From here on slot ranges and pattern lists alternate by element: the slots with fixed bond
  // orders come first, then the wildcard skeletons. The 17 carbon patterns take features 470 to
  // 486, and slot 369 follows as 487.
  AddScreenPatterns(carbonPatterns, "carbon pattern: ", Strings(kCarbonPatterns));
  texts(369, 381);
  AddScreenPatterns(nitrogenPatterns, "nitrogen pattern: ", Strings(kNitrogenPatterns));
  texts(382, 394);
  // The 55 patterns take features 592 to 646, so slots 395 and 396 become 647 and 648.
  AddScreenPatterns(oxygenPatterns, "oxygen pattern: ", Strings(kOxygenPatterns));
  texts(395, 396);
  AddScreenPatterns(sulphurPatterns, "sulphate pattern: ", Strings(kSulphurPatterns));
  texts(397, 406);
  // The last list that is preceded by slots; the next five follow one another directly, so the
  // order of these calls alone sets their places.
  AddScreenPatterns(noPatterns, "nitrogen - oxygen pattern: ", Strings(kNoPatterns));

  // 30 to 34. Mixed-element and halide environments.
  AddScreenPatterns(nsPatterns, "nitrogen - sulphate pattern: ", Strings(kNsPatterns));
  AddScreenPatterns(osPatterns, "oxygen - sulphate pattern: ", Strings(kOsPatterns));
  AddScreenPatterns(poPatterns, "phosphate - oxygen pattern: ", Strings(kPoPatterns));
  AddScreenPatterns(nosPatterns, "nitrogen - oxygen - sulphate pattern: ", Strings(kNosPatterns));
  // Ends at feature 868. Halogens are covered twice, as atom counts by the setters and as
  // environments here, and both sets of bits are needed.
  AddScreenPatterns(halidePatterns, "halide pattern: ", Strings(kHalidePatterns));

  // 35, 36. Tertiary centres.
  for (const char* first : kTertiaryFirst)
    for (const char* second : kTertiarySecond)
      for (const char* text : kTertiaryTemplates) {
        // Fills [?1] first and then [?2]; the inserted element contains no placeholder, so the
        // second pass touches only its own. With [#6] and [#7] the first template becomes
        // [#6](~*)(~*)~*~[#7].
        const std::string smarts = QZFillScreenTemplate(QZFillScreenTemplate(text, "[?1]", first), "[?2]", second);
        // One pattern per call, so the loops themselves set the order of the twelve features, 869
        // to 880.
        AddScreenPatterns(tertiaryPatterns, "tertiary pattern: ", {smarts});
      }
  // The uncommon and rare bits come after the bits of their patterns, here and for the quaternary
  // centres.
  texts(407, 408);
  // Two separate lists, because the screen must tell a centre of the common list from one of the
  // uncommon list and from one in neither.
  QZAppendScreenPatterns(tertiaryCommonPatterns, Strings(kTertiaryCommonPatterns));
  QZAppendScreenPatterns(tertiaryUncommonPatterns, Strings(kTertiaryUncommonPatterns));

  // 37, 38. Quaternary centres.
  AddScreenPatterns(quaternaryPatterns, "quertenary_patterns: ", Filled(kQuaternaryElements, kQuaternaryTemplates));
  texts(409, 410);
  QZAppendScreenPatterns(quaternaryCommonPatterns, Strings(kQuaternaryCommonPatterns));
  QZAppendScreenPatterns(quaternaryUncommonPatterns, Strings(kQuaternaryUncommonPatterns));

  // 39. Three-atom paths.
  texts(411, 412);
  // Follows the last registration, so these two lists cannot move any bit; the path bits 411 and
  // 412 still depend on their content.
  QZAppendScreenPatterns(pathCommonPatterns, Strings(kPathCommonPatterns));
  QZAppendScreenPatterns(pathUncommonPatterns, Strings(kPathUncommonPatterns));
}

}  // namespace QZChem
