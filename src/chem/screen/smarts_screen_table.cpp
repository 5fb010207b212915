// The features of the SMARTS screen, registered in their fixed order. The k-th feature
// registered takes entry k of QZSMARTSScreenBitPermutation, so this order is the bit
// format of every stored SMARTS screen: a moved, dropped or reworded registration moves
// bits. The texts are the screen's own (typos and blanks included) and stay as they are.

#include <cassert>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chem/screen/adjacent_pairs.h"
#include "chem/screen/element_count_setters.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/exo_bonds.h"
#include "chem/screen/internal/screen_table_data.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_smarts.h"
#include "chem/screen/smarts_screen_creator.h"

namespace QZChem {
namespace {

using namespace ScreenTable;
using Thresholds = std::vector<std::int32_t>;

// 1. Fixed families, slots 0 to 46.

constexpr NumberedRun kFragmentRuns[] = {
    {0, 4, "carbon fragment ", 2, 8, ""},
    {5, 11, "saturated carbon fragment ", 2, -6, ""},
    {12, 16, "carbon ring fragment ", 2, -16, ""},
    {17, 23, "saturated fragment ", 2, -28, ""},
};
// The last number is added to the slot to give its threshold. In the row {28, 33, 7, 2, -27} slots
// 28 to 33 get 1 to 6; in {26, 27, 6, 2, -21} the two slots get 5 and 6. Moving a row to other
// slots therefore means changing this number too, or both its texts and its thresholds shift.
constexpr NeighbourRun kNeighbourRuns[] = {
    {24, 25, 4, 1, -23}, {26, 27, 6, 2, -21}, {28, 33, 7, 2, -27}, {34, 37, 8, 2, -33}, {38, 39, 9, 2, -37},
};
// The threshold is twice the slot plus the last number before the tail: slots 40 to 42 get 10, 12
// and 14 atoms, slots 43 to 45 get 1, 3 and 5 fused ring atoms. Slot 44, for example, reads "fused
// ring atoms (3X)".
constexpr NumberedRun kRingSystemRuns[] = {
    {40, 42, "min ", 2, -70, " atoms ring system"},
    {43, 45, "fused ring atoms (", 2, -85, "X)"},
};

// 3. Rings of three to nine atoms, slots 47 to 127 in order, each size with its common
// rings (counted only, for the size's uncommon feature).

constexpr const char* kRing3Features[] = {
    "3-membered ring", "3-membered ring min 1 hetero", "3-membered C~C~C", "3-membered O~C~C", "3-membered N~C~C",
    "3-membered uncommon",
};
// These are the three element rings of the fixed features above, though listed with N before O.
// The difference does no harm to the bit format, because these patterns are appended without
// descriptions and the order of the feature texts alone decides the bits.
constexpr const char* kCommonRing3Patterns[] = {"[#6]1~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~1"};
// Slots 53 to 58, one per text. The four-membered ring step is told to start at 53 and the
// five-membered one at 59, so a text added or dropped here would shift every later slot away from
// the numbers in Screen.
constexpr const char* kRing4Features[] = {
    "4-membered ring",     "4-membered ring min 1 hetero", "4-membered C~C~C~C", "4-membered O~C~C~C",
    "4-membered N~C~C~C", "4-membered uncommon",
};
constexpr const char* kCommonRing4Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~1",
};
// A row is the first slot, the text and, if the feature is counted, how many slots it takes.
// "5-membered ring" with 2 fills slots 59 and 60, so the next row starts at 61. The rows must
// leave no gap: the whole range is registered in one go, and Register asserts that every slot in
// it has a description.
constexpr SlotRun kRing5Features[] = {
    {59, "5-membered ring", 2}, {61, "5-membered ring min 1 hetero", 2}, {63, "5-membered ring min 2 hetero"},
    {64, "5-membered ring min 3 hetero"}, {65, "5-membered ring min 4 carbons"}, {66, "5-membered ring min 1 N"},
    {67, "5-membered ring min 2 N"}, {68, "5-membered ring min 1 O"}, {69, "5-membered ring min 1 S"},
    {70, "5-membered aromatic ring"}, {71, "5-membered aromatic ring exactly 1 N"},
    {72, "5-membered aromatic ring min 1 N"}, {73, "5-membered aromatic ring min 1 O"},
    {74, "5-membered aromatic ring min 1 S"}, {75, "5-membered saturated ring"},
    {76, "5-membered saturated ring min 1 N"}, {77, "5-membered saturated ring min 1 O"},
    {78, "5-membered carbon ring"}, {79, "5-membered C~C~C~C~C"}, {80, "5-membered N~C~C~C~C"},
    {81, "5-membered N~N~C~C~C"}, {82, "5-membered N~C~N~C~C"}, {83, "5-membered O~C~C~C~C"},
    {84, "5-membered O~C~O~C~C"}, {85, "5-membered S~C~C~C~C"}, {86, "5-membered S~C~N~C~C"},
    {87, "5-membered uncommon"},
};
// The seventh is a sulfur-oxygen ring, not the S~C~C~C~C ring of the fixed features.
constexpr const char* kCommonRing5Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#7]~[#6]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#7]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~1", "[#8]1~[#6]~[#8]~[#6]~[#6]~1",
    "[#16]1~[#6]~[#8]~[#6]~[#6]~1", "[#16]1~[#6]~[#7]~[#6]~[#6]~1",
};
// "min 5 carbons" is the screen's text; the computation counts at least four.
constexpr SlotRun kRing6Features[] = {
    {88, "6-membered ring", 3}, {91, "6-membered ring min 1 hetero", 2}, {93, "6-membered ring min 2 hetero", 1},
    {94, "6-membered ring min 3 hetero", 1}, {95, "6-membered ring min 5 carbons"}, {96, "6-membered ring min 1 N"},
    {97, "6-membered ring min 2 N"}, {98, "6-membered ring min 1 O"}, {99, "6-membered ring min 1 S"},
    {100, "6-membered aromatic ring", 2}, {102, "6-membered aromatic ring min 1 N"},
    {103, "6-membered aromatic ring min 1 O"}, {104, "6-membered aromatic ring min 1 S"},
    {105, "6-membered saturated ring"}, {106, "6-membered saturated ring min 1 N"},
    {107, "6-membered saturated ring min 1 O"}, {108, "6-membered carbon ring", 2}, {110, "6-membered C~C~C~C~C~C"},
    {111, "6-membered N~C~C~C~C~C"}, {112, "6-membered N~N~C~C~C~C"}, {113, "6-membered N~C~N~C~C~C"},
    {114, "6-membered N~C~C~N~C~C"}, {115, "6-membered O~C~C~C~C~C"}, {116, "6-membered uncommon"},
};
// The same six rings, in the same order, as the features in slots 110 to 115. A ring that is none
// of them is what the uncommon feature in slot 116 stands for, so a ring added to one list belongs
// in the other as well.
constexpr const char* kCommonRing6Patterns[] = {
    "[#6]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#6]~[#6]~[#6]~1", "[#7]1~[#7]~[#6]~[#6]~[#6]~[#6]~1",
    "[#7]1~[#6]~[#7]~[#6]~[#6]~[#6]~1", "[#7]1~[#6]~[#6]~[#7]~[#6]~[#6]~1", "[#8]1~[#6]~[#6]~[#6]~[#6]~[#6]~1",
};
// Plain features with threshold 1, slots 117 to 132. ScreenMediumRings walks them by position:
// five for size 7 from 117, three for size 8 from 122 and three for size 9 from 125. The five size
// ranges from 10 to 30 atoms start at 128, where the large ring step is pointed.
constexpr const char* kLargerRingFeatures[] = {
    "7-membered ring",         "7-membered ring min 1 hetero", "7-membered ring min 2 hetero",
    "7-membered aromatic ring", "7-membered saturated ring",    "8-membered ring",
    "8-membered ring min 1 hetero", "8-membered ring min 2 hetero", "9-membered ring",
    "9-membered ring min 1 hetero", "9-membered ring min 2 hetero", "10-12-membered ring",
    "13-15-membered ring",     "16-19-membered ring",          "20-24-membered ring",
    "25-30-membered ring",
};

// 5. Exocyclic ring features, all counted, prefix "ring exo ".

constexpr CountedSmarts kRingExoPatterns[] = {
    {"*1~*~*~*~*~1-[#6]", 1},
    {"*1~*~*~*~*~1=[#6]", 1},
    {"*1~*~*~*~*~1~[#6]", 3},
    {"*1~*~*~*~*~*~1-[#6]", 1},
    {"*1~*~*~*~*~*~1=[#6]", 1},
    {"*1~*~*~*~*~*~1~[#6]", 3},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])-[#6]", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])=[#6]", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])~[#6]", 1},
    {"*1~*~*~*~*~1-[#7]", 1},
    {"*1~*~*~*~*~1=[#7]", 1},
    {"*1~*~*~*~*~1~[#7]", 1},
    {"*1~*~*~*~*~*~1-[#7]", 1},
    {"*1~*~*~*~*~*~1=[#7]", 1},
    {"*1~*~*~*~*~*~1~[#7]", 2},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])~[#7]", 1},
    {"*1~*~*~*~*~1-[#8]", 1},
    {"*1~*~*~*~*~1=[#8]", 1},
    {"*1~*~*~*~*~1~[#8]", 2},
    {"*1~*~*~*~*~*~1-[#8]", 1},
    {"*1~*~*~*~*~*~1=[#8]", 1},
    {"*1~*~*~*~*~*~1~[#8]", 2},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])~[#8]", 1},
    {"*1~*~*~*~*~1~[#16]", 1},
    {"*1~*~*~*~*~*~1~[#16]", 1},
    {"[!r0](~[!r0])(~[!r0])~[#16]", 1},
    {"[r3,r4,r7,r8](~[!r0])(~[!r0])~[#16]", 1},
    {"[!r0](~[!r0])(~[!r0])~[#9,#17,#35,#53]", 3},
};

// 6. Setters. Each counted feature: its description and its thresholds.

// Bonds of an order between the elements "[#Z]" + tail in a ring-free position ("chain ").
constexpr AliphaticBonds kChainBonds[] = {
    {0, "~!@", {7, 8, 16, 15}},
    {1, "-!@", {7, 8, 16, 0}},
    {2, "=!@", {7, 8, 16, 0}},
};
struct BondOrderFeature {
  // The minimum is the number of bonds of this order that one atom must have to be counted: 1 for
  // "N- ", 2 for "-N- ".
  std::int32_t element, order, minimum;
  const char* text;  // after "bond "
  // The argument to UpTo, which makes the thresholds for the number of such atoms.
  std::int32_t counts;
};
// The row {6, 2, 2, "=C=", 1} counts carbons with at least two double bonds, as in an allene, and
// is described as "bond =C=". Rows are registered from top to bottom, so a new row in the middle
// would move the bits of all that follow.
constexpr BondOrderFeature kBondOrderFeatures[] = {
    {6, 2, 1, "C=", 3},   {6, 2, 2, "=C=", 1},  {6, 3, 1, "C#", 2},   {7, 1, 1, "N- ", 2},  {7, 1, 2, "-N- ", 2},
    {7, 2, 1, "N= ", 2},  {7, 2, 2, "=N= ", 1}, {7, 3, 1, "N# ", 1},  {8, 1, 1, "O- ", 2},  {8, 1, 2, "-O- ", 2},
    {8, 2, 1, "O= ", 3},  {16, 1, 1, "S- ", 2}, {16, 1, 2, "-S- ", 2}, {16, 2, 1, "S= ", 2},
};

// The atoms of one element by a number of each atom, or by where the atom is.
enum class AtomKind { Aromatic, Aliphatic, Ring, MinValence, Connections, Hydrogens, Degree };
struct AtomFeature {
  AtomKind kind;
  std::int32_t n;     // the number the kind takes (none for the first three)
  const char* text;   // after the element's prefix
  // The thresholds are listed outright here: {1, 2, 3} asks for bits at one, two and three such
  // atoms.
  Thresholds counts;
};
// One element with the setters that look at its atoms more closely. A feature's description is the
// prefix followed directly by the feature's text, with no blank put in between, so one of the two
// has to bring it.
struct ElementGroup {
  std::int32_t element;
  const char* prefix;  // also the gate's description
  // Empty for carbon, which has no gate and whose setters run for every target.
  Thresholds gateCounts;
  std::vector<AtomFeature> features;
};

// A function with a local static, because the vectors inside cannot be compile-time constants; the
// group is built at the first call. It stands apart from the gated groups because the constructor
// makes no gate for it.
const ElementGroup& CarbonGroup() {
  static const ElementGroup group{6, "carbon", {}, {
      {AtomKind::Hydrogens, 0, " [CH0]", {1}},   {AtomKind::Hydrogens, 1, " [CH1]", {1}},
      {AtomKind::Hydrogens, 2, " [CH2]", {1}},   {AtomKind::Hydrogens, 3, " [CH3]", {1}},
      {AtomKind::Connections, 1, " [CX1]", {1}}, {AtomKind::Connections, 2, " [CX2]", {1}},
      {AtomKind::Connections, 3, " [CX3]", {1}}, {AtomKind::Connections, 4, " [CX4]", {1}},
      {AtomKind::Degree, 1, " [CD1]", {1}},      {AtomKind::Degree, 2, " [CD2]", {1}},
      {AtomKind::Degree, 3, " [CD3]", {1}},
  }};
  return group;
}

// The gated groups in order; the nitrogen and sulphur prefixes end in a blank.
const std::vector<ElementGroup>& GatedGroups() {
  // The position of a group selects its gate and setter list in the constructor: nitrogen, oxygen,
  // sulphur, phosphorus. The blanks count as part of the descriptions: "sulphate " and " aromatic"
  // join with two blanks between them, "nitrogen " and "aromatic" with one.
  static const std::vector<ElementGroup> groups{
      {7, "nitrogen ", {1, 2, 3, 4}, {
          {AtomKind::Aromatic, 0, "aromatic", {1, 2, 3, 4}},     {AtomKind::Aliphatic, 0, "aliphatic", {1, 2, 3}},
          {AtomKind::Ring, 0, "ring", {1, 2, 3, 4}},             {AtomKind::MinValence, 2, "min val 2", {1, 2, 3}},
          {AtomKind::MinValence, 3, "min val 3", {1, 2, 3}},     {AtomKind::MinValence, 4, "min val 4", {1}},
          {AtomKind::Connections, 1, "[NX1]", {1}},              {AtomKind::Connections, 2, "[NX2]", {1}},
          {AtomKind::Connections, 3, "[NX3]", {1, 2}},           {AtomKind::Connections, 4, "[NX4]", {1}},
          {AtomKind::Hydrogens, 0, "[NH0]", {1}},                {AtomKind::Hydrogens, 1, "[NH1]", {1}},
          {AtomKind::Hydrogens, 2, "[NH2]", {1}},                {AtomKind::Degree, 1, "[ND1]", {1}},
          {AtomKind::Degree, 2, "[ND2]", {1}},                   {AtomKind::Degree, 3, "[ND3]", {1}},
      }},
      {8, "oxygen", {1, 2, 3, 4}, {
          {AtomKind::Aromatic, 0, " aromatic", {1}},            {AtomKind::Aliphatic, 0, " aliphatic", {1, 2}},
          {AtomKind::Ring, 0, " ring", {1, 2}},                 {AtomKind::Connections, 1, " [OX1]", {1, 2}},
          {AtomKind::Connections, 2, " [OX2]", {1, 2}},         {AtomKind::Hydrogens, 0, " [OH0]", {1, 2}},
          {AtomKind::Hydrogens, 1, " [OH1]", {1, 2}},           {AtomKind::Degree, 1, " [OD1]", {1}},
          {AtomKind::Degree, 2, " [OD2]", {1}},
      }},
      {16, "sulphate ", {1, 2, 3}, {
          {AtomKind::Aromatic, 0, " aromatic", {1}},            {AtomKind::Aliphatic, 0, " aliphatic", {1, 2}},
          {AtomKind::Ring, 0, " ring", {1}},                    {AtomKind::MinValence, 2, " min val 2", {1, 2}},
          {AtomKind::MinValence, 3, " min val 3", {1}},         {AtomKind::MinValence, 4, " min val 4", {1}},
          {AtomKind::MinValence, 6, " min val 6", {1}},         {AtomKind::Connections, 1, " [SX1]", {1}},
          {AtomKind::Connections, 2, " [SX2]", {1}},            {AtomKind::Connections, 4, " [SX4]", {1}},
          {AtomKind::Hydrogens, 1, " [SH1]", {1}},
      }},
      {15, "phosphate", {1, 2}, {
          {AtomKind::Aromatic, 0, " aromatic", {1}},            {AtomKind::Aliphatic, 0, " aliphatic", {1}},
          {AtomKind::Ring, 0, " ring", {1}},                    {AtomKind::MinValence, 2, " min val 2", {1}},
          {AtomKind::MinValence, 3, " min val 3", {1}},         {AtomKind::MinValence, 4, " min val 4", {1}},
          {AtomKind::Connections, 3, " [PX3]", {1}},            {AtomKind::Connections, 4, " [PX4]", {1}},
      }},
  };
  return groups;
}

// Makes the setter for one row, taking ownership of its bits. The number n goes to the last four
// kinds; the first three ask where an atom is, not how many of something it has, and ignore it.
std::unique_ptr<QZScreenSetterBase> AtomSetter(std::int32_t element, const AtomFeature& f,
                                               std::vector<QZScreenFeatureBit> bits) {
  switch (f.kind) {
    case AtomKind::Aromatic: return std::make_unique<QZScreenAromaticElementSetter>(element, std::move(bits));
    case AtomKind::Aliphatic: return std::make_unique<QZScreenAliphaticElementSetter>(element, std::move(bits));
    case AtomKind::Ring: return std::make_unique<QZScreenRingElementSetter>(element, std::move(bits));
    case AtomKind::MinValence:
      return std::make_unique<QZScreenMinHvyValenceElementSetter>(element, f.n, std::move(bits));
    case AtomKind::Connections:
      return std::make_unique<QZScreenConnectionElementSetter>(element, f.n, std::move(bits));
    case AtomKind::Hydrogens: return std::make_unique<QZScreenHCountElementSetter>(element, f.n, std::move(bits));
    case AtomKind::Degree: return std::make_unique<QZScreenDegreeElementSetter>(element, f.n, std::move(bits));
  }
  // Reached only for a value outside the enumeration. The switch has no default, so a compiler
  // that warns about unhandled enumerators can point out a newly added kind.
  return nullptr;
}

// The halogens' thresholds, beside kHalogens (Cl, Br, F, I).
constexpr std::int32_t kHalogenCounts[] = {2, 2, 2, 1};

// A hetero-atom set: its gate's description and thresholds, then its four setters'.
struct HeteroSet {
  // A function instead of a finished set, so that the table can be a compile-time constant. The
  // constructor calls it anew for every setter, seven times per row, since the adjacency setter
  // takes two sets.
  QZSystem::QZBitVector (*make)();
  const char* text;  // ends in a blank
  // In the order in which the constructor uses them, each as the argument to UpTo: gate, minimum
  // valence, adjacent pairs, double bonds, then single and double exocyclic bonds.
  std::int32_t gateCounts, valenceCounts, adjacentCounts, doubleCounts, singleExoCounts, doubleExoCounts;
};
// The rows pair by position with noGate, osGate and nosGate and the setter lists behind them. The
// blank at the end of a text shows up inside the longer descriptions: the adjacent feature of the
// first row reads "[N,O] ~ [N,O] ".
constexpr HeteroSet kHeteroSets[] = {
    {&QZMakeNOElementSet, "[N,O] ", 2, 2, 2, 2, 2, 2},
    {&QZMakeOSElementSet, "[O,S] ", 3, 2, 2, 2, 1, 2},
    {&QZMakeNOSElementSet, "[N,O,S] ", 4, 2, 2, 2, 2, 2},
};

// 7. Element environments: fixed features set by paths and branches, then patterns.

constexpr const char* kNitrogenFixed[] = {
    "N-C-C",       "N-C=C",       "N-C-N",       "N-C=N",       "C-N-N", "C-N=N", "C(-C)(-C)-N",
    "C(=C)(-C)-N", "C(~C)(~C)=N", "N(-C)(-C)-C", "C(~C)(~C)~N (in ring)", "C(~C)(~N)~N (in ring)",
    "N(~C)(~C)~C (in ring)",
};
// Ten texts for slots 171 to 180. The nitrogen-oxygen step gets 171 as its start, so a text's
// position in this list is its address.
constexpr const char* kNitrogenOxygenFixed[] = {
    "N-C-O", "N-C=O", "N=C=O", "O=N-O", "O-N-C", "O=N-C", "C(-N)(=O)-O", "C(-C)(=O)-N", "N(-C)(=O)-O", "C(-N)(-N)=O",
};
// Slots 181 and 182 in this order, as ScreenThreeAtomPaths passes them on.
constexpr const char* kPropaneSplit[] = {"uncommon", "rare"};

}  // namespace

// Builds the creator in registration order. Fixed features go through the slots, while patterns
// and setters take their bits as they are added, and the two kinds alternate: the fused ring
// patterns, for instance, come between slot 46 and slot 47. Slot numbers therefore run without
// gaps, but the registration numbers behind them do not. Moving a statement that registers
// something changes the bits of everything between its old and new place.
QZSMARTSSubSearchScreenCreator::QZSMARTSSubSearchScreenCreator()
    // Slots 24 and 25, the radius-1 neighbourhood counts, are never set.
    : QZSlotScreenCreator(3, 896, QZSMARTSScreenBitPermutation, "SMARTS SubSearch Screen", QZSMARTSScreenVersion,
                          {24, 25}) {
  QZScreenBitLayout& layout = GetBitLayout();
  std::size_t slot = 0;  // the next fixed feature's slot: they are registered in slot order
  // Plain slots, one per text.
  const auto fixed = [&](const std::string& prefix, Texts texts) {
    DescribePlain(slots, static_cast<std::int32_t>(slot), prefix, texts);
    // Register includes its last slot, hence the -1, and needs the descriptions made on the line
    // before.
    slots.Register(layout, slot, slot + texts.size() - 1);
    slot += texts.size();
  };
  // Runs of slots from the next one on.
  const auto runs = [&](std::span<const SlotRun> list) {
    // The rows carry their own slot numbers; this ties them to the running position, so that a
    // list added or dropped earlier shows up here in a build with assertions.
    assert(static_cast<std::size_t>(list.front().first) == slot);
    Describe(slots, list);
    // The end follows from the length of the last run: the five-membered ring table ends with a
    // single slot at 87, so end is 88 and slots 59 to 87 are registered.
    const std::size_t end = slots.Next(static_cast<std::size_t>(list.back().first));
    slots.Register(layout, slot, end - 1);
    slot = end;
  };
  const auto counted = [&](QZMultiScreenPatterns& patterns, std::span<const CountedSmarts> list) {
    for (const CountedSmarts& entry : list) AddMultiScreenPattern(patterns, entry.smarts, "ring exo ", UpTo(entry.counts));
  };
  const auto add = [](QZScreenSetters& setters, std::unique_ptr<QZScreenSetterBase> setter) {
    setters.push_back(std::move(setter));
  };

  // 1. Fixed families, slots 0 to 46.
  Describe(slots, kFragmentRuns);
  Describe(slots, kNeighbourRuns);
  Describe(slots, kRingSystemRuns);
  // The three tables above cover slots 0 to 45 without a gap. Slots 24 and 25 are registered too,
  // although no computation sets them: they hold their place in the order, and GridClearBits needs
  // their bits.
  slots.Register(layout, 0, 45);
  // The Describe calls above bypass the running position, so it is set by hand before the first
  // use of the helpers.
  slot = 46;
  fixed("", std::vector<const char*>{"bridge head atom"});

  // 2. Ring topology.
  AddScreenPatterns(fusedRingPatterns, "fused ring ", Strings(kFusedRingPatterns));
  // Counted patterns join the same list as the plain ones, so one RunAll in Screen covers both.
  for (const CountedSmarts& entry : kFusedRingCounted)
    AddMultiScreenPattern(fusedRingPatterns, entry.smarts, "fused ring ", UpTo(entry.counts));
  AddScreenPatterns(ringFrameworkPatterns, "ring framework ", Strings(kRingFrameworkPatterns));

  // 3. Rings of three to nine atoms and larger ones, slots 47 to 132.
  fixed("", kRing3Features);
  // Appended without a prefix or description: these patterns are there to be counted and take no
  // place in the registration order.
  QZAppendScreenPatterns(commonRing3Patterns, Strings(kCommonRing3Patterns));
  fixed("", kRing4Features);
  QZAppendScreenPatterns(commonRing4Patterns, Strings(kCommonRing4Patterns));
  runs(kRing5Features);
  QZAppendScreenPatterns(commonRing5Patterns, Strings(kCommonRing5Patterns));
  runs(kRing6Features);
  QZAppendScreenPatterns(commonRing6Patterns, Strings(kCommonRing6Patterns));
  fixed("", kLargerRingFeatures);

  // 4. Ring substitution, slots 133 to 142 among the families' patterns.
  struct SubstitutionMembers {
    // References, so that the loop below fills the creator's own members; this one is to the
    // pointer itself, since the pattern is created in the loop.
    std::unique_ptr<QZMultiScreenPattern>& general;
    QZScreenPatterns& common;
    QZScreenPatterns& uncommon;
    QZScreenPatterns& atoms;
  };
  // Entry i is filled from kSubstitutionFamilies[i], and ScreenRingSubstitution lists the families
  // in this same order.
  const SubstitutionMembers members[] = {
      {orto5Pattern, orto5CommonPatterns, orto5UncommonPatterns, orto5AtomPatterns},
      {meta5Pattern, meta5CommonPatterns, meta5UncommonPatterns, meta5AtomPatterns},
      {orto6Pattern, orto6CommonPatterns, orto6UncommonPatterns, orto6AtomPatterns},
      {meta6Pattern, meta6CommonPatterns, meta6UncommonPatterns, meta6AtomPatterns},
      {para6Pattern, para6CommonPatterns, para6UncommonPatterns, para6AtomPatterns},
  };
  for (std::size_t i = 0; i < std::size(members); ++i) {
    const SubstitutionFamily& f = *kSubstitutionFamilies[i];
    MakeMultiScreenPattern(members[i].general, f.smarts, f.prefix, UpTo(f.counts));
    AddScreenPatterns(members[i].common, f.commonPrefix, Strings(f.common));
    QZAppendScreenPatterns(members[i].uncommon, Strings(f.uncommon));
    // Two slots per family, "uncommon" first and the family's rare text second, placed between its
    // common and its atom patterns. The first family takes 133 and 134, the fifth 141 and 142,
    // which leaves 143 for the nitrogen features.
    fixed(f.prefix, std::vector<const char*>{"uncommon", f.rare});
    AddScreenPatterns(members[i].atoms, std::string(f.prefix) + "atom ", Strings(f.atoms));
  }

  // 5. Exocyclic ring features.
  counted(ringExoPatterns, kRingExoPatterns);
  // This block and the two after it extend the list begun by kRingExoPatterns, so all exocyclic
  // ring features run together.
  for (const std::string& smarts : Filled(kExoElements, kRingChainTemplates))
    AddMultiScreenPattern(ringExoPatterns, smarts, "ring exo ", UpTo(1));
  for (const std::string& smarts : Filled(kExoElements, kSmallRingChainTemplates))
    AddMultiScreenPattern(ringExoPatterns, smarts, "ring exo ", UpTo(1));
  counted(ringExoPatterns, kRingChainHalogenPatterns);

  // 6. Setters: bonds, charges, carbons, the gated element groups, other elements and the
  // hetero-atom sets.
  add(bondSetters, std::make_unique<QZScreenTripleBondSetter>(MakeCountBits("triple", UpTo(2))));
  // The arguments are bond order and element; 0 in the element's place goes with a description
  // that names no element.
  add(bondSetters, std::make_unique<QZScreenAliphaticBondSetter>(2, 0, 0, MakeCountBits("aliphatic double", UpTo(3))));
  for (const AliphaticBonds& bonds : kAliphaticBonds)
    for (const std::int32_t element : bonds.elements) {
      // A 0 ends a list shorter than the array; a full list simply runs to the end of the array.
      if (element == 0) break;
      const std::string smarts = "[#" + std::to_string(element) + "]" + bonds.bond + "*";
      add(bondSetters, std::make_unique<QZScreenAliphaticBondSetter>(
                           bonds.order, element, 0, MakeCountBits("aliphatic " + QZSimplifyScreenSmarts(smarts), UpTo(1))));
    }
  add(bondSetters, std::make_unique<QZScreenChainBondSetter>(1, 0, 0, MakeCountBits("chain single", UpTo(1))));
  add(bondSetters, std::make_unique<QZScreenChainBondSetter>(2, 0, 0, MakeCountBits("chain double", UpTo(1))));
  for (const AliphaticBonds& bonds : kChainBonds)
    for (const std::int32_t element : bonds.elements) {
      if (element == 0) break;
      // Element 8 with "=!@" gives "[#8]=!@*", which is shortened to "O=!@*" and described as
      // "chain O=!@*". The SMARTS serves as text only: the setter itself works from the order and
      // the element number.
      const std::string smarts = "[#" + std::to_string(element) + "]" + bonds.bond + "*";
      add(bondSetters, std::make_unique<QZScreenChainBondSetter>(
                           bonds.order, element, 0, MakeCountBits("chain " + QZSimplifyScreenSmarts(smarts), UpTo(1))));
    }
  for (const BondOrderFeature& f : kBondOrderFeatures)
    add(bondSetters, std::make_unique<QZScreenBondOrderElementSetter>(
                         f.element, f.order, f.minimum, MakeCountBits(std::string("bond ") + f.text, UpTo(f.counts))));

  add(chargeSetters, std::make_unique<QZScreenAnyChargeSetter>(MakeCountBits("any charge", UpTo(2))));
  for (const ChargeFeature& charge : kCharges)
    add(chargeSetters, std::make_unique<QZScreenChargeSetter>(charge.charge, charge.element,
                                                              MakeCountBits(charge.description, UpTo(1))));

  // Shared by carbon and the gated elements. The prefix and the text are joined as they stand:
  // "carbon" and " [CH3]" give "carbon [CH3]".
  const auto atomSetters = [&](const ElementGroup& group, QZScreenSetters& setters) {
    for (const AtomFeature& f : group.features)
      add(setters, AtomSetter(group.element, f, MakeCountBits(group.prefix + std::string(f.text), f.counts)));
  };
  atomSetters(CarbonGroup(), carbonSetters);
  // These two arrays pair by index with GatedGroups, whose size bounds the loop. A fifth group
  // needs a fifth entry in both, or the loop reads past their ends.
  std::unique_ptr<QZScreenSetterBase>* const gates[] = {&nitrogenGate, &oxygenGate, &sulphurGate, &phosphorusGate};
  QZScreenSetters* const gated[] = {&nitrogenSetters, &oxygenSetters, &sulphurSetters, &phosphorusSetters};
  for (std::size_t i = 0; i < GatedGroups().size(); ++i) {
    const ElementGroup& group = GatedGroups()[i];
    *gates[i] = std::make_unique<QZScreenElementSetter>(group.element, MakeCountBits(group.prefix, group.gateCounts));
    // After the gate, so the element's own counts are registered ahead of its finer features.
    atomSetters(group, *gated[i]);
  }

  halideGate = std::make_unique<QZScreenHalideSetter>(MakeCountBits("halide", UpTo(3)));
  for (std::size_t i = 0; i < std::size(kHalogens); ++i)
    add(halogenSetters, std::make_unique<QZScreenElementSetter>(
                            kHalogens[i].element, MakeCountBits(kHalogens[i].description, UpTo(kHalogenCounts[i]))));
  for (const ElementFeature& element : kOtherElements)
    add(elementSetters,
        std::make_unique<QZScreenElementSetter>(element.element, MakeCountBits(element.description, UpTo(1))));
  const struct {
    QZSystem::QZBitVector (*make)();
    const char* description;
    std::int32_t counts;
  } elementSets[] = {
      {&QZMakeNonOrganicElementSet, "![H,B,C,N,O,F,P,S,Cl,Br,I]", 2},
      {&QZMakeNonHCNOSElementSet, "![H,C,N,O,S]", 2},
      {&QZMakeNonHCNOElementSet, "![H,C,N,O]", 2},
      {&QZMakeCommonMetalSet, "[Na,Mg,Zn,Fe]", 1},
      {&QZMakeUncommonMetalSet, "metal and ![Na,Mg,Zn,Fe]", 1},
  };
  // Added to the same list as the single elements above; Screen applies all of them without a
  // gate.
  for (const auto& set : elementSets)
    add(elementSetters,
        std::make_unique<QZScreenElementSetSetter>(set.make(), MakeCountBits(set.description, UpTo(set.counts))));

  std::unique_ptr<QZScreenSetterBase>* const heteroGates[] = {&noGate, &osGate, &nosGate};
  QZScreenSetters* const heteroSetters[] = {&noSetters, &osSetters, &nosSetters};
  // Six setters per set, registered in a fixed order: the gate, then minimum valence, adjacent
  // pairs, double bonds, single and double exocyclic bonds. The gate is kept apart because its
  // result decides whether Screen applies the other five.
  for (std::size_t i = 0; i < std::size(kHeteroSets); ++i) {
    const HeteroSet& set = kHeteroSets[i];
    const std::string text = set.text;
    *heteroGates[i] = std::make_unique<QZScreenElementSetSetter>(set.make(), MakeCountBits(text, UpTo(set.gateCounts)));
    QZScreenSetters& setters = *heteroSetters[i];
    add(setters, std::make_unique<QZScreenMinHvyValenceElementSetSetter>(
                     set.make(), 2, MakeCountBits(text + "min val 2", UpTo(set.valenceCounts))));
    // The same set goes in twice: a pair counts when both neighbours belong to it.
    add(setters, std::make_unique<QZScreenAdjacentElementSetter>(
                     set.make(), set.make(), MakeCountBits(text + "~ " + text, UpTo(set.adjacentCounts))));
    add(setters, std::make_unique<QZScreenBondOrderElementSetSetter>(
                     set.make(), 2, 1, MakeCountBits(text + "double", UpTo(set.doubleCounts))));
    add(setters, std::make_unique<QZScreenExoElementSetSetter>(set.make(), 1,
                                                               MakeCountBits(text + "- exo", UpTo(set.singleExoCounts))));
    // Differs from the setter before it in the bond order, 2 instead of 1, and the matching "=" in
    // the text.
    add(setters, std::make_unique<QZScreenExoElementSetSetter>(set.make(), 2,
                                                               MakeCountBits(text + "= exo", UpTo(set.doubleExoCounts))));
  }

  // 7. Element environments, slots 143 to 182 among the patterns.
  fixed("", kNitrogenFixed);
  AddScreenPatterns(nitrogenPatterns, "N pattern ", Strings(kNitrogenPatterns));
  fixed("", kOxygenFixed);
  AddScreenPatterns(oxygenPatterns, "O pattern ", Strings(kOxygenPatterns));
  // Unlike the nitrogen and oxygen ones, the fixed sulphur features share the prefix of the
  // patterns that follow them. They take slots 169 and 170.
  fixed("S pattern ", kSulphurFixed);
  AddScreenPatterns(sulphurPatterns, "S pattern ", Strings(kSulphurPatterns));
  fixed("", kNitrogenOxygenFixed);
  // This list is run by the nitrogen-oxygen step together with slots 171 to 180; the five lists
  // after it are run directly by Screen.
  AddScreenPatterns(noPatterns, "NO pattern ", Strings(kNoPatterns));
  AddScreenPatterns(nsPatterns, "NS pattern ", Strings(kNsPatterns));
  AddScreenPatterns(osPatterns, "OS pattern ", Strings(kOsPatterns));
  AddScreenPatterns(poPatterns, "PO pattern ", Strings(kPoPatterns));
  AddScreenPatterns(nosPatterns, "NOS pattern ", Strings(kNosPatterns));
  AddScreenPatterns(halidePatterns, "halide pattern ", Strings(kHalidePatterns));

  // 8. Chains of three and four atoms.
  AddScreenPatterns(propanePatterns, "'propane' ", Strings(kPropanePatterns));
  // Patterns for the split of the three-atom chains, without features of their own; what they find
  // is reported through the two slots registered next.
  QZAppendScreenPatterns(propaneUncommonPatterns, Strings(kPropaneUncommonPatterns));
  // The last fixed features: the running position ends at 183, so slots from there on keep bit 0
  // and have no description.
  fixed("'propane' ", kPropaneSplit);
  std::vector<std::string> butanes;
  // The table holds entries rather than texts, so the SMARTS are put together first and then
  // registered in table order, as the last features of the screen.
  for (const ButaneEntry& entry : kButanePatterns) butanes.push_back(ButaneSmarts(entry));
  AddScreenPatterns(butanePatterns, "'butane' ", butanes);
}

}  // namespace QZChem
