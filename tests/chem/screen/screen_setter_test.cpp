// Screen setters: the base's bit setting, the recursive split rule, and the bond, charge,
// element and element-count features counted in molecules and in queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/screen/element_count_setters.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/screen_inputs.h"
#include "chem/screen/screen_setter.h"
#include "chem/screen/set_bits.h"
#include "chem/search/expr_atom.h"
#include "chem/search/expr_bond.h"
#include "chem/search/expr_logic.h"
#include "chem/search/expr_shared.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

using Testing::ScreenMolecule;
using Testing::ScreenQuery;
using Testing::SetBits;

using ExprPtr = std::unique_ptr<QZExprBase>;

// Both operands are moved into the new node, so the pointers passed in are empty afterwards and
// the result owns the whole tree.
ExprPtr And(ExprPtr a, ExprPtr b) { return std::make_unique<QZAndExpr>(std::move(a), std::move(b)); }
// An element with a minimum hydrogen count, as MDL queries give them.
ExprPtr MinH(int element, int minimum) {
  // Both tests apply to the same atom, so MinH(6, 2) reads as a carbon with two or more hydrogens.
  return And(std::make_unique<QZElementExpr>(element), std::make_unique<QZMinHCountExpr>(minimum));
}
// Replaces the expression of the query atom (bond) of the index.
void SetAtomExpr(QZQMolBase& query, unsigned atom, const ExprPtr& expr) {
  // An index that no atom has changes nothing and raises no failure, so a wrong index shows up
  // only as a wrong count in the test. The indices follow the order of the atoms in the SMARTS
  // text, from 0.
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (atoms->Target()->GetIdx() == atom) atoms->Target()->SetExpr(*expr);
}
// Works like SetAtomExpr, with the same silence when no bond has the index. The caller keeps its
// expression.
void SetBondExpr(QZQMolBase& query, unsigned bond, const ExprPtr& expr) {
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (bonds->Target()->GetIdx() == bond) bonds->Target()->SetExpr(*expr);
}

// Bit position, minimum count and description. The positions 4, 7 and 9 differ from the minimums
// 1, 2 and 3, so a setter that mixed the two up would fail the test.
std::vector<QZScreenFeatureBit> Bits() { return {{4, 1, "x (1X)"}, {7, 2, "x (2X)"}, {9, 3, "x (3X)"}}; }

// The value returned is the feature count itself, not the number of bits set: four triple bonds
// return 4 but set three bits, as no minimum lies above 3. Two triple bonds reach the minimums 1
// and 2 and leave bit 9 off.
TEST(ScreenSetter, SetsTheBitsWhoseMinimumTheCountReaches) {
  const QZScreenTripleBondSetter setter(Bits());
  const struct {
    const char* smiles;
    std::uint32_t count;
    std::vector<std::uint32_t> bits;
  } cases[] = {{"CC", 0, {}}, {"C#CC#C", 2, {4, 7}}, {"C#CC#CC#CC#C", 4, {4, 7, 9}}};
  for (const auto& c : cases) {
    // A new screen for each case, so that bits of an earlier molecule cannot show in this
    // comparison.
    QZSubSearchScreen screen;
    EXPECT_EQ(setter.ApplyToMolecule(screen, *ScreenMolecule(c.smiles)), c.count) << c.smiles;
    EXPECT_EQ(SetBits(screen), c.bits) << c.smiles;
    // The same text read as a query must give the same count and bits. It can, because "#" fixes
    // the order of each of these bonds; an open bond would have to count less in the query than in
    // the molecule.
    QZSubSearchScreen queryScreen;
    EXPECT_EQ(setter.ApplyToQuery(queryScreen, *ScreenQuery(c.smiles)), c.count) << c.smiles;
    EXPECT_EQ(SetBits(queryScreen), c.bits) << c.smiles;
  }
}

// An element of 0 stands for any element, and the two ends may be given in either order: 8, 6 and
// 6, 8 both hold for C=O. The pair 6, 6 fails there, as one carbon cannot serve as both ends.
TEST(ScreenSetter, EndElements) {
  const auto mol = ScreenMolecule("C=O");
  const std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
  const QZBondBase& bond = *bonds->Target();
  const auto query = ScreenQuery("C=[O,N]");
  const std::unique_ptr<QZQBondIter> qbonds(query->GetQBonds());
  const QZQBondBase& qbond = *qbonds->Target();
  const auto open = ScreenQuery("*=[O,N]");
  const std::unique_ptr<QZQBondIter> obonds(open->GetQBonds());
  // In a query an end has an element only if the query fixes it. "C=[O,N]" fixes the carbon but
  // neither oxygen nor nitrogen, so 6, 0 holds while 0, 8 and 7, 0 do not. "*=[O,N]" fixes nothing
  // and passes just 0, 0.
  const struct {
    int a, b;
    bool mol, query, open;
  } cases[] = {
      {0, 0, true, true, true},    {6, 0, true, true, false},  {0, 8, true, false, false},
      {8, 6, true, false, false},  {6, 8, true, false, false}, {6, 6, false, false, false},
      {7, 0, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QZBondConnectsElements(bond, c.a, c.b), c.mol) << c.a << " " << c.b;
    EXPECT_EQ(QZQueryBondConnectsElements(qbond, c.a, c.b), c.query) << c.a << " " << c.b;
    EXPECT_EQ(QZQueryBondConnectsElements(*obonds->Target(), c.a, c.b), c.open) << c.a << " " << c.b;
  }
}

// The setters get an empty bit list because only their counts are read here. An order of 0 takes
// bonds of any order, and an element of 0 any element.
TEST(ScreenSetter, BondCounts) {
  const auto aliphatic = [](int order, int a, int b) { return QZScreenAliphaticBondSetter(order, a, b, {}); };
  const auto chain = [](int order, int a, int b) { return QZScreenChainBondSetter(order, a, b, {}); };
  // In "C1=CCCCC1C(=O)O" the ring C=C and the C=O make two aliphatic double bonds, one of them
  // between C and O. Outside the ring stand the bond to the carboxyl carbon, the C=O and the C-O:
  // two single bonds, three of any order. Benzene gives 0 throughout, as its bonds are aromatic
  // and in a ring.
  const struct {
    const char* smiles;
    std::uint32_t aliphaticDouble, aliphaticDoubleCO, chainSingle, chainAny;
  } cases[] = {
      {"c1ccccc1", 0, 0, 0, 0},
      {"C1=CCCCC1", 1, 0, 0, 0},
      {"C1=CCCCC1C(=O)O", 2, 1, 2, 3},  // ring bonds never count as chain bonds
      {"CC=O", 1, 1, 1, 2},
  };
  for (const auto& c : cases) {
    const auto mol = ScreenMolecule(c.smiles);
    EXPECT_EQ(aliphatic(2, 0, 0).CountInMolecule(*mol), c.aliphaticDouble) << c.smiles;
    EXPECT_EQ(aliphatic(2, 6, 8).CountInMolecule(*mol), c.aliphaticDoubleCO) << c.smiles;
    EXPECT_EQ(chain(1, 0, 0).CountInMolecule(*mol), c.chainSingle) << c.smiles;
    EXPECT_EQ(chain(0, 0, 0).CountInMolecule(*mol), c.chainAny) << c.smiles;
  }
}

// A query may count a bond only when whatever the bond matches has the feature. Too low a count
// merely weakens the screen, while one too high would set a bit that a matching molecule lacks and
// lose the hit.
TEST(ScreenSetter, QueryBondCounts) {
  const struct {
    const char* smarts;
    std::uint32_t co, o, any;
  } cases[] = {
      {"[#6]-,=;!:[#8]", 0, 0, 1},  // no order fixed: counts only for any order
      {"[#6]=[#8]", 1, 1, 1},       // SMARTS "=" fixes the order and non-aromatic
      {"[#6]=;!:[#8]", 1, 1, 1},
      {"[#6]=,:[#8]", 0, 0, 0},
  };
  // The columns ask for double bonds between C and O, double bonds with an oxygen at one end, and
  // bonds of any order. "=,:" gives 0 even in the last, since the bond may turn out aromatic and
  // then is no aliphatic bond.
  for (const auto& c : cases) {
    const auto query = ScreenQuery(c.smarts);
    EXPECT_EQ(QZScreenQueryCountAliphaticBonds(*query, 2, 6, 8), c.co) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountAliphaticBonds(*query, 2, 8, 0), c.o) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountAliphaticBonds(*query, 0, 0, 0), c.any) << c.smarts;
  }
  // Order fixed but aromaticity open: a bond made of the order test alone.
  const auto open = ScreenQuery("[#6]=[#8]");
  const std::unique_ptr<QZQBondIter> bonds(open->GetQBonds());
  bonds->Target()->SetExpr(QZBondOrderExpr(2));
  EXPECT_EQ(QZScreenQueryCountAliphaticBonds(*open, 2, 6, 8), 0u);
  EXPECT_EQ(QZScreenQueryCountAliphaticBonds(*open, 2, 8, 0), 0u);
  EXPECT_EQ(QZScreenQueryCountAliphaticBonds(*open, 0, 0, 0), 0u);
  // The count of atoms by bond order needs the order alone, so the same bond that gave 0 three
  // times above still gives its oxygen one double bond.
  EXPECT_EQ(QZScreenQueryCountElementBondOrderAtoms(*open, 8, 2, 1), 1u);
  // Chain bonds: a bond of the query's own ring is not fixed outside rings.
  const auto ring = ScreenQuery("C1CC1C");
  // The bond to the last carbon lies outside the query's ring, but it can still match a ring bond
  // of a molecule, so it is not counted either.
  EXPECT_EQ(QZScreenQueryCountChainBonds(*ring, 1, 0, 0), 0u);
  // Here "!@" rules out a ring bond and "-" fixes the order, which together make the bond
  // countable.
  EXPECT_EQ(QZScreenQueryCountChainBonds(*ScreenQuery("C-!@C"), 1, 0, 0), 1u);
  const auto chainQuery = ScreenQuery("CC");
  // The same two conditions built as expressions: order 1 and not in a ring. The bond then counts
  // for order 1 with a carbon end, and not for order 2.
  SetBondExpr(*chainQuery, 0, And(std::make_unique<QZBondOrderExpr>(1), std::make_unique<QZRingExpr>(false)));
  EXPECT_EQ(QZScreenQueryCountChainBonds(*chainQuery, 1, 6, 0), 1u);
  EXPECT_EQ(QZScreenQueryCountChainBonds(*chainQuery, 2, 0, 0), 0u);
}

// With OR a molecule may match through either alternative, so no more than the smaller count is
// certain. With AND both patterns hold, but they may lie on the same atoms and bonds, so the
// counts cannot be added.
TEST(ScreenSetter, RecursiveSplits) {
  // OR: the smaller sub-count; AND: the larger.
  const struct {
    const char* smarts;
    std::uint32_t triple, nitrogen, oxygen, ringNitrogen, minHOnCarbon;
  } cases[] = {
      {"[$(C#CC#C),$(C#N)]", 1, 0, 0, 0, 0},
      {"[$(C#CC#C);$(C#N)]", 2, 1, 0, 0, 0},
      {"[$(C#C),$(CC#C),$(N#CC#C)]", 1, 0, 0, 0, 0},
      {"[$([NH]1CCCC1)]", 0, 1, 0, 1, 0},
      {"[$([NH]1CCCC1);$(NO)]", 0, 1, 1, 0, 0},  // the ring count takes no AND split
      {"[$([CH3]),$([CH4])]", 0, 0, 0, 0, 0},    // the minimum-H count takes no split

  };
  // For "C#CC#C" against "C#N" the triple bonds are 2 and 1 and the nitrogens 0 and 1. OR
  // therefore gives 1 and 0, AND gives 2 and 1.
  for (const auto& c : cases) {
    const auto query = ScreenQuery(c.smarts);
    EXPECT_EQ(QZScreenQueryCountTripleBonds(*query), c.triple) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountElement(*query, 7), c.nitrogen) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountElement(*query, 8), c.oxygen) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountRingElement(*query, 7), c.ringNitrogen) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountElementMinHCount(*query, 6, 3), c.minHOnCarbon) << c.smarts;
  }
}

TEST(ScreenSetter, BondOrderAtoms) {
  const auto mol = ScreenMolecule("OC(=O)CC(=O)C=C");
  // The minimum is the number of bonds of that order an atom must have. Four carbons have a double
  // bond, none has two. Three carbons have two single bonds; the CH of the vinyl group is not
  // among them, as its bond to hydrogen is not counted. A minimum of 0 takes all three oxygens,
  // with or without a double bond.
  const struct {
    int element, order, minimum;
    std::uint32_t count;
  } cases[] = {{6, 2, 1, 4}, {6, 2, 2, 0}, {6, 1, 2, 3}, {8, 2, 0, 3}, {8, 2, 1, 2}, {7, 1, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(QZScreenCountElementBondOrderAtoms(*mol, c.element, c.order, c.minimum), c.count)
        << c.element << " " << c.order << " " << c.minimum;
  const auto no = QZMakeNOElementSet();
  EXPECT_EQ(QZScreenCountElementSetBondOrderAtoms(*mol, no, 2, 1), 2u);
  // The hydroxyl oxygen is the one match, through its bond to carbon.
  EXPECT_EQ(QZScreenBondOrderElementSetSetter(no, 1, 1, {}).CountInMolecule(*mol), 1u);
  EXPECT_EQ(QZScreenCountElementHBondOrderAtoms(*mol, 6, 2, 1), 2u);  // =CH- and =CH2: the carbonyls have none
  // Two hydrogens leave just the end =CH2. The CH2 between the carbonyls has enough hydrogens but
  // no double bond.
  EXPECT_EQ(QZScreenCountElementHBondOrderAtoms(*mol, 6, 2, 2), 1u);

  const auto query = ScreenQuery("[OH]-C(=O)-[CH2]-C(=O)[#6,#7]");
  // The minimum hydrogen counts are not SMARTS: the hydroxyl O at least 1, the CH2 at least 2.
  SetAtomExpr(*query, 0, MinH(8, 1));
  // Index 3 is the CH2: the atoms before it are the hydroxyl O, the carbon and its =O.
  SetAtomExpr(*query, 3, MinH(6, 2));
  EXPECT_EQ(QZScreenQueryCountElementBondOrderAtoms(*query, 6, 2, 1), 2u);
  EXPECT_EQ(QZScreenQueryCountElementBondOrderAtoms(*query, 8, 2, 0), 3u);
  EXPECT_EQ(QZScreenQueryCountElementSetBondOrderAtoms(*query, no, 2, 1), 2u);
  // Only the hydroxyl oxygen counts. The last atom, "[#6,#7]", also has a single bond but may be a
  // carbon, which is outside the set.
  EXPECT_EQ(QZScreenQueryCountElementSetBondOrderAtoms(*query, QZMakeNonHCElementSet(), 1, 1), 1u);
  EXPECT_EQ(QZScreenQueryCountElementSetBondOrderAtoms(*query, QZMakeNonHCElementSet(), 1, 2), 0u);
  EXPECT_EQ(QZScreenQueryCountElementHBondOrderAtoms(*query, 8, 1, 1), 1u);
  EXPECT_EQ(QZScreenQueryCountElementHBondOrderAtoms(*query, 6, 1, 2), 1u);
  // The two carbons with a double bond state no hydrogen count, so nothing is certain about their
  // hydrogens.
  EXPECT_EQ(QZScreenQueryCountElementHBondOrderAtoms(*query, 6, 2, 1), 0u);
}

// The charge comes first and the element second, with 0 for any element. A negative charge on
// nitrogen gives 0 although the molecule has both a negative charge and a nitrogen: the two must
// sit on one atom.
TEST(ScreenSetter, ChargesAndElements) {
  const auto zwitterion = ScreenMolecule("C[N+](C)(C)CC(=O)[O-]");
  EXPECT_EQ(QZScreenAnyChargeSetter({}).CountInMolecule(*zwitterion), 2u);
  EXPECT_EQ(QZScreenChargeSetter(1, 7, {}).CountInMolecule(*zwitterion), 1u);
  EXPECT_EQ(QZScreenChargeSetter(-1, 8, {}).CountInMolecule(*zwitterion), 1u);
  EXPECT_EQ(QZScreenChargeSetter(1, 0, {}).CountInMolecule(*zwitterion), 1u);
  EXPECT_EQ(QZScreenChargeSetter(-1, 7, {}).CountInMolecule(*zwitterion), 0u);
  const auto queryZwitterion = ScreenQuery("C[N+](C)(C)CC(=O)[O-]");
  EXPECT_EQ(QZScreenQueryCountChargedAtoms(*queryZwitterion), 2u);
  EXPECT_EQ(QZScreenQueryCountChargeAtoms(*queryZwitterion, 1, 7), 1u);
  EXPECT_EQ(QZScreenQueryCountChargeAtoms(*queryZwitterion, -1, 0), 1u);

  // The split takes the smaller count of the alternatives. A positive nitrogen counts 0 in "C+"
  // and 1 in "N+", so 0; a positive atom of any element counts 1 in both, so 1.
  const auto either = ScreenQuery("[$([C+]),$([N+])]");
  EXPECT_EQ(QZScreenQueryCountChargeAtoms(*either, 1, 7), 0u);
  EXPECT_EQ(QZScreenQueryCountChargeAtoms(*either, 1, 0), 1u);
  // Both alternatives carry a charge, but no single charge is fixed, and the atom is left
  // uncounted.
  EXPECT_EQ(QZScreenQueryCountChargedAtoms(*ScreenQuery("[N+,N-]")), 0u);

  // Aliphatic means not aromatic, whether in a ring or not: the nitrogen of "C1CCNCC1" counts both
  // as aliphatic and as a ring atom.
  const struct {
    const char* smiles;
    std::uint32_t aromatic, aliphatic, ring;
  } rings[] = {{"c1ccncc1", 1, 0, 1}, {"C1CCNCC1", 0, 1, 1}, {"CCN", 0, 1, 0}};
  for (const auto& c : rings) {
    const auto mol = ScreenMolecule(c.smiles);
    EXPECT_EQ(QZScreenCountAromaticElement(*mol, 7), c.aromatic) << c.smiles;
    EXPECT_EQ(QZScreenCountAliphaticElement(*mol, 7), c.aliphatic) << c.smiles;
    EXPECT_EQ(QZScreenCountRingElement(*mol, 7), c.ring) << c.smiles;
    EXPECT_EQ(QZScreenCountElement(*mol, 7), 1u) << c.smiles;
  }
  // "[#7]" leaves aromaticity open and counts in neither column. "[#7;R]" asks for a ring atom but
  // still gives a ring count of 0; the queries with a count of 1 have the nitrogen in a ring of
  // their own.
  const struct {
    const char* smarts;
    std::uint32_t aromatic, aliphatic, ring;
  } queryRings[] = {
      {"c1ccncc1", 1, 0, 1}, {"C1CCNCC1", 0, 1, 1}, {"CCN", 0, 1, 0}, {"[#7]", 0, 0, 0}, {"[#7;R]", 0, 0, 0},
  };
  for (const auto& c : queryRings) {
    const auto query = ScreenQuery(c.smarts);
    EXPECT_EQ(QZScreenQueryCountAromaticElement(*query, 7), c.aromatic) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountAliphaticElement(*query, 7), c.aliphatic) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountRingElement(*query, 7), c.ring) << c.smarts;
  }

  const auto no = QZMakeNOElementSet();
  EXPECT_EQ(QZScreenElementSetSetter(no, {}).CountInMolecule(*zwitterion), 3u);
  // "[N,O]" lies in the set whichever alternative matches, while "[N,S]" may be a sulfur, so one
  // atom counts.
  EXPECT_EQ(QZScreenQueryCountElementSet(*ScreenQuery("[N,O]C[N,S]"), no), 1u);
  EXPECT_EQ(QZScreenQueryCountElementSet(*ScreenQuery("[$([N,O]C),$(OCC)]"), no), 1u);
  // A recursive SMARTS stands for its first atom only: "[$(C#N)]" is a carbon, whatever
  // the nitrogen of its pattern (found on CC(=O)C=C by the NIBR set and "not H C").
  const auto nonHC = QZMakeNonHCElementSet();
  EXPECT_EQ(QZScreenQueryCountElementSet(*ScreenQuery("C-[$(C#N)]"), nonHC), 0u);
  EXPECT_EQ(QZScreenQueryCountElementSetBondOrderAtoms(*ScreenQuery("C-[$([#6]=O)]"), nonHC, 1, 1), 0u);
  EXPECT_EQ(QZScreenQueryCountElementSetMinHvyValence(*ScreenQuery("C-[$([#6]=O)]"), nonHC, 1), 0u);
  // Here the nitrogen is named beside the recursive part, so the atom itself is fixed as N and
  // counts.
  EXPECT_EQ(QZScreenQueryCountElementSet(*ScreenQuery("C-[N;$(N#C)]"), nonHC), 1u);
}

TEST(ScreenSetter, Halides) {
  const QZScreenHalideSetter halide({});
  EXPECT_EQ(halide.CountInMolecule(*ScreenMolecule("ClC(Br)CI.F")), 4u);
  // "[Cl,Br]" is a halogen either way but not surely a chlorine, hence 2 halides and 0 chlorines.
  // In "Cl[$(CBr)]" the bromine of the inner pattern is not added to the chlorine outside, so the
  // halide count is 1.
  const struct {
    const char* smarts;
    std::uint32_t halides, chlorine;
  } cases[] = {
      {"[#17]", 1, 1},  {"[Cl,Br]C[F,I]", 2, 0}, {"[Cl,C]", 0, 0}, {"ClCCl", 2, 2},
      // An atom that is one recursive SMARTS answers its sub-query's count at once.
      {"Cl[$(CBr)]", 1, 1}, {"[$(ClCCl)]", 2, 2},
  };
  for (const auto& c : cases) {
    const auto query = ScreenQuery(c.smarts);
    EXPECT_EQ(halide.CountInQuery(*query), c.halides) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountElement(*query, 17), c.chlorine) << c.smarts;
  }
}

TEST(ScreenSetter, ElementCounts) {
  const auto acetic = ScreenMolecule("CC(=O)O");
  // Connections include hydrogens: the hydroxyl O has two, carbon and hydrogen, and the carbonyl O
  // one.
  EXPECT_EQ(QZScreenCountElementConnections(*acetic, 8, 2), 1u);
  EXPECT_EQ(QZScreenCountElementConnections(*acetic, 8, 1), 1u);
  EXPECT_EQ(QZScreenCountElementHCount(*acetic, 8, 1), 1u);
  // The heavy valence sums the bond orders to atoms other than hydrogen: 1 + 2 + 1 = 4 at the
  // carboxyl carbon and 1 at the methyl.
  EXPECT_EQ(QZScreenCountElementMinHvyValence(*acetic, 6, 4), 1u);
  EXPECT_EQ(QZScreenCountElementMinHvyValence(*acetic, 6, 1), 2u);
  EXPECT_EQ(QZScreenDegreeElementSetter(6, 3, {}).CountInMolecule(*acetic), 1u);
  EXPECT_EQ(QZScreenMinHvyValenceElementSetSetter(QZMakeNOElementSet(), 2, {}).CountInMolecule(*acetic), 1u);
  const auto methanol = ScreenMolecule("CO");
  EXPECT_EQ(QZScreenCountElementMinHCount(*methanol, 6, 3), 1u);
  EXPECT_EQ(QZScreenCountElementMinHCount(*methanol, 6, 4), 0u);
  // Two ring carbons have two hydrogens. The third has one, and the methyl has three but is not in
  // the ring.
  EXPECT_EQ(QZScreenCountRingElementMinHCount(*ScreenMolecule("C1CC1C"), 6, 2), 2u);

  // The X, D and H tests feed separate counts: "[CX4]" says nothing certain about degree or
  // hydrogens. In the valence case "~" adds 1, the least order a bond can have, and without that
  // bond the sum of 3 misses the minimum of 4.
  const struct {
    const char* smarts;
    std::uint32_t connections, degree, hCount, valence;
  } cases[] = {
      {"[CX4]", 1, 0, 0, 0},
      {"[CD2]", 0, 1, 0, 0},
      {"[CH2]", 0, 0, 1, 0},
      {"[CH]", 0, 0, 0, 0},        // the bare H fixes a count of 1
      {"C1C[CH2]C1", 0, 0, 1, 0},
      {"C(=O)(C)~C", 0, 0, 0, 1},  // bond sum 2 + 1 + 1
      {"C(=O)C", 0, 0, 0, 0},
      {"[$([CX4]),$([CX4]C)]", 1, 0, 0, 0},
      {"[$([CX4]);$([CD2])]", 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const auto query = ScreenQuery(c.smarts);
    EXPECT_EQ(QZScreenQueryCountElementConnections(*query, 6, 4), c.connections) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountElementDegree(*query, 6, 2), c.degree) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountElementHCount(*query, 6, 2), c.hCount) << c.smarts;
    EXPECT_EQ(QZScreenQueryCountElementMinHvyValence(*query, 6, 4), c.valence) << c.smarts;
  }
  EXPECT_EQ(QZScreenQueryCountElementHCount(*ScreenQuery("[CH]"), 6, 1), 1u);
  // Minimum hydrogen counts: ring atoms of the query, and no split.
  const auto ring = ScreenQuery("C1CCC1C");
  // Atom 0 is in the query's ring and atom 4 is the carbon outside it. A minimum of 3 also
  // satisfies a request for 2, so both atoms count for 2, but the ring count sees atom 0 alone.
  SetAtomExpr(*ring, 0, MinH(6, 2));
  SetAtomExpr(*ring, 4, MinH(6, 3));
  EXPECT_EQ(QZScreenQueryCountElementMinHCount(*ring, 6, 2), 2u);
  EXPECT_EQ(QZScreenQueryCountElementMinHCount(*ring, 6, 3), 1u);
  EXPECT_EQ(QZScreenQueryCountRingElementMinHCount(*ring, 6, 2), 1u);
  EXPECT_EQ(QZScreenQueryCountRingElementMinHCount(*ring, 6, 3), 0u);
  EXPECT_EQ(QZScreenQueryCountElementMinHCount(*ScreenQuery("[CH3]"), 6, 1), 0u);  // an exact count is no minimum
  // Both alternatives are in the set, and the double bond alone brings the valence to 2.
  EXPECT_EQ(QZScreenQueryCountElementSetMinHvyValence(*ScreenQuery("[N,O]=C"), QZMakeNOElementSet(), 2), 1u);
}

}  // namespace
}  // namespace QZChem
