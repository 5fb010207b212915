/*
 * Checks the nodes that query expressions are built from: their kind codes, their copies, and the
 * three-valued answer each gives when asked about an atom or a bond. A table with a factory for
 * each class drives the kind and copy tests, so a new class is covered by both once it has a row
 * there. The other tests put single nodes or small trees to molecules built on the spot or to a
 * shared sample. Atoms and bonds are picked out by index, so the expected values hold only while
 * the order in which they were added stays the same. Nodes that merge several conditions are
 * compared with the And tree they stand for.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "chem/search/expressions.h"
#include "search_fixtures.h"

namespace QZChem {
namespace {

using namespace Testing;

// Bound as references because IsEquivalent returns its answer by reference; the Probe class below
// stores such a reference as well.
const QZTriState& F = QZTriState::False;
const QZTriState& T = QZTriState::True;
const QZTriState& M = QZTriState::Maybe;

// The set has 128 bits, one per atomic number, so Elements({7, 8}) leaves bits 7 and 8 on and the
// rest off.
QZSystem::QZBitVector Elements(std::initializer_list<unsigned> numbers) {
  QZSystem::QZBitVector set(128);
  for (unsigned z : numbers) set.SetBitOn(z);
  return set;
}

// The kind is written as a bare number, so renumbering a constant in QZExprKind makes the test
// fail instead of changing both sides at once. Holding a factory rather than a node lets each test
// own fresh instances.
struct Family {
  const char* name;
  int kind;
  std::function<ExprPtr()> make;
};

// One instance of every class of the family.
std::vector<Family> EveryClass() {
  // The arguments matter: ExprCopy needs every row to give at least one answer other than False
  // somewhere in the sample. Mass uses -18, for example, because a negative mass also accepts
  // atoms with no isotope set. A new row needs arguments chosen the same way.
  return {
      {"And", 1, [] { return And(Elem(6), Ring()); }},
      {"Or", 2, [] { return Or(Elem(6), Elem(7)); }},
      {"Not", 3, [] { return Not(Elem(6)); }},
      {"Const", 4, [] { return Make<QZConstExpr>(); }},
      {"Element", 5, [] { return Elem(8); }},
      {"AromElem", 6, [] { return Aromatic(6); }},
      {"Aromatic", 7, [] { return Make<QZAromaticExpr>(true); }},
      {"Mass", 8, [] { return Make<QZMassExpr>(-18); }},
      {"HCount", 9, [] { return Make<QZHCountExpr>(1, 2); }},
      {"MinHCount", 10, [] { return Make<QZMinHCountExpr>(2); }},
      {"Charge", 11, [] { return Make<QZChargeExpr>(1); }},
      {"Connect", 12, [] { return Make<QZConnectExpr>(4); }},
      {"Degree", 13, [] { return Make<QZDegreeExpr>(3); }},
      {"HvyDegree", 13, [] { return Make<QZHvyDegreeExpr>(2); }},
      {"MinDegree", 14, [] { return Make<QZMinDegreeExpr>(2); }},
      {"Implicit", 15, [] { return Make<QZImplicitExpr>(1); }},
      {"Ring", 16, [] { return Make<QZRingExpr>(false); }},
      {"Size", 17, [] { return Make<QZSizeExpr>(6, true); }},
      {"RingBondCount", 18, [] { return Make<QZRingBondCountExpr>(2); }},
      {"Valence", 19, [] { return Make<QZValenceExpr>(4); }},
      {"Hyb", 20, [] { return Make<QZHybExpr>(3); }},
      {"Stereo", 22, [] { return Make<QZStereoExpr>(3); }},
      {"DefaultEdge", 23, [] { return Make<QZDefaultEdgeExpr>(); }},
      {"BondOrder", 24, [] { return Order(2); }},
      {"Metal", 25, [] { return Make<QZMetalExpr>(); }},
      {"Halogen", 26, [] { return Make<QZHalogenExpr>(); }},
      {"IntType", 27, [] { return Make<QZIntTypeExpr>(17); }},
      {"StringType", 28, [] { return Make<QZStringTypeExpr>("Cl"); }},
      {"SymClass", 29, [] { return Make<QZSymClassExpr>(5); }},
      {"AllowedElements", 31, [] { return Make<QZAllowedElementsExpr>(Elements({7, 8})); }},
      {"RingElem", 40, [] { return Make<QZRingElemExpr>(6, true); }},
      {"AromRingElem", 41, [] { return Make<QZAromRingElemExpr>(6, true, true); }},
      {"ElemMinHCount", 42, [] { return Make<QZElemMinHCountExpr>(6, 1); }},
      {"ElemCharge", 43, [] { return Make<QZElemChargeExpr>(7, 1); }},
      {"ElemMinDegree", 44, [] { return Make<QZElemMinDegreeExpr>(6, 3); }},
      {"AromElemMinDegree", 45, [] { return Make<QZAromElemMinDegreeExpr>(6, true, 3); }},
      {"RingBondOrder", 50, [] { return Make<QZRingBondOrderExpr>(2, true); }},
      {"AromBondOrder", 51, [] { return Make<QZAromBondOrderExpr>(1, false); }},
      {"AromOrBondOrder", 52, [] { return Make<QZAromOrBondOrderExpr>(2, true); }},
      {"RingDefaultEdge", 53, [] { return Make<QZRingDefaultEdgeExpr>(false); }},
      {"AromRingBondOrder", 54, [] { return Make<QZAromRingBondOrderExpr>(1, true, true); }},
      {"HCountChange", 55, [] { return Make<QZHCountChangeExpr>(1, 1); }},
      {"FormalChargeChange", 56, [] { return Make<QZFormalChargeChangeExpr>(-1); }},
      {"AtomParityChange", 57, [] { return Make<QZAtomParityChangeExpr>(3); }},
  };
}

TEST(ExprKinds, CodesAreStableAndReservedOnesUnused) {
  // Maps each kind code to the number of classes that answer it.
  std::map<int, int> seen;
  for (const Family& f : EveryClass()) {
    const ExprPtr e = f.make();
    EXPECT_EQ(e->GetKind(), f.kind) << f.name;
    ++seen[e->GetKind()];
  }
  // Because two classes share 13, code that switches on the kind cannot tell from it alone which
  // class to cast to.
  EXPECT_EQ(seen[13], 2);  // QZDegreeExpr and QZHvyDegreeExpr
  for (const auto& [kind, count] : seen)
    if (kind != 13) {
      EXPECT_EQ(count, 1) << kind;
    }
  // Looks the codes up with count(), since seen[kind] would insert an entry of zero for each
  // missing code.
  for (int kind : {30, 32, 33, 34, 35, 36, 37, 38, 39, 46, 47, 48, 49}) EXPECT_EQ(seen.count(kind), 0u) << kind;
}

TEST(ExprCopy, CopiesKeepClassFieldsAndAnswers) {
  const Sample s = MakeSample();
  for (const Family& f : EveryClass()) {
    const ExprPtr e = f.make();
    // CreateCopy returns a raw pointer that the caller owns, so it goes straight into an owning
    // pointer.
    const ExprPtr copy(e->CreateCopy());
    ASSERT_NE(copy, nullptr) << f.name;
    // typeid needs the object and not the pointer: applied to a reference to a polymorphic class
    // it reports the class the object really has.
    const auto& copied = *copy;
    const auto& original = *e;
    // Comparing kinds would not be enough, as a QZDegreeExpr copied into a QZHvyDegreeExpr would
    // still answer 13.
    EXPECT_EQ(typeid(copied), typeid(original)) << f.name;
    EXPECT_EQ(copy->GetKind(), e->GetKind()) << f.name;
    for (const QZAtomBase* a : s.atoms)
      EXPECT_EQ(copy->IsEquivalent(a), e->IsEquivalent(a)) << f.name << " atom " << a->GetIdx();
    if (f.kind == QZExprKind::SymClass) continue;  // warns on bonds
    for (const QZBondBase* b : s.bonds)
      EXPECT_EQ(copy->IsEquivalent(b), e->IsEquivalent(b)) << f.name << " bond " << b->GetIdx();
  }
  // Every class answers something true somewhere in the sample, so equal answers are
  // not just all False.
  for (const Family& f : EveryClass()) {
    const ExprPtr e = f.make();
    bool any = false;
    // Maybe counts as an answer here, which the Stereo row relies on, since a stereo node leaves
    // its answer open.
    for (const QZAtomBase* a : s.atoms) any = any || !e->IsEquivalent(a).IsFalse();
    if (f.kind != QZExprKind::SymClass)
      for (const QZBondBase* b : s.bonds) any = any || !e->IsEquivalent(b).IsFalse();
    EXPECT_TRUE(any) << f.name;
  }
}

TEST(ExprCopy, NullChildrenCopyAsNull) {
  // The cast gives the null pointer the type QZExprBase*, which settles the constructor to call.
  // Copying such a node has to pass the null on, as there is no child whose CreateCopy could be
  // called.
  const QZAndExpr empty(static_cast<QZExprBase*>(nullptr), nullptr);
  const std::unique_ptr<QZAndExpr> copy(empty.CreateCopy());
  EXPECT_EQ(copy->GetLeft(), nullptr);
  EXPECT_EQ(copy->GetRight(), nullptr);
  const QZNotExpr nothing(static_cast<QZExprBase*>(nullptr));
  EXPECT_EQ(std::unique_ptr<QZNotExpr>(nothing.CreateCopy())->GetOperand(), nullptr);
  const QZStringTypeExpr text("sp3");
  const ExprPtr textCopy(text.CreateCopy());
  EXPECT_EQ(static_cast<const QZStringTypeExpr&>(*textCopy).GetType(), "sp3");
}

// Counts how often it is asked, answering a fixed value.
class Probe final : public QZExprBase {
 public:
  // Both arguments are kept by reference, so the caller's counter has to outlive the node. A copy
  // made by CreateCopy adds to the same counter as its source.
  Probe(const QZTriState& answer, int& calls) : answer_(answer), calls_(calls) {}
  const QZTriState& IsEquivalent(const QZBondBase*) const override { return Ask(); }
  const QZTriState& IsEquivalent(const QZAtomBase*) const override { return Ask(); }
  QZExprBase* CreateCopy() const override { return new Probe(answer_, calls_); }
  int GetKind() const override { return 4; }

 private:
  const QZTriState& Ask() const {
    // A const method may raise the counter because the member is a reference and the int behind it
    // is not const.
    ++calls_;
    return answer_;
  }
  const QZTriState& answer_;
  int& calls_;
};

TEST(ExprLogic, ThreeValuedRulesAndShortCircuit) {
  const Sample s = MakeSample();
  const QZAtomBase* atom = s.atoms[0];
  // An array cannot hold references, hence the pointers. The two loops run through all nine pairs
  // of answers.
  const QZTriState* answers[] = {&F, &T, &M};
  for (const QZTriState* a : answers) {
    for (const QZTriState* b : answers) {
      int leftCalls = 0, rightCalls = 0;
      // The counters are declared before the node, so they are destroyed after the probes that
      // refer to them.
      const QZAndExpr both(new Probe(*a, leftCalls), new Probe(*b, rightCalls));
      EXPECT_EQ(both.IsEquivalent(atom), a->IsFalse() ? F : QZTriAnd(*a, *b));
      // Only a False on the left settles an And early. A Maybe does not, because Maybe and False
      // make False, so the right side must still be asked.
      EXPECT_EQ(rightCalls, a->IsFalse() ? 0 : 1);
      int orLeft = 0, orRight = 0;
      const QZOrExpr either(new Probe(*a, orLeft), new Probe(*b, orRight));
      // The Or is asked about a bond where the And was asked about an atom, so both overloads of
      // the logic nodes get used.
      EXPECT_EQ(either.IsEquivalent(s.bonds[0]), QZTriOr(*a, *b));
      // Mirrors the And: a True on the left ends the Or, while a Maybe on the left can still
      // become True and so needs the right side.
      EXPECT_EQ(orRight, a->IsTrue() ? 0 : 1);
    }
    int calls = 0;
    EXPECT_EQ(QZNotExpr(new Probe(*a, calls)).IsEquivalent(atom), QZTriNot(*a));
  }
}

TEST(ExprLogic, StereoLeavesTheAnswerOpen) {
  const Sample s = MakeSample();
  const QZAtomBase* carbon = s.atoms[0];
  const QZAtomBase* nitrogen = s.atoms[7];
  // The stereo node comes first and answers Maybe, which does not end the And. Nitrogen then fails
  // Elem(6), making the whole False; carbon passes it, and the Maybe remains.
  const ExprPtr both = And(Make<QZStereoExpr>(3), Elem(6));
  EXPECT_EQ(both->IsEquivalent(nitrogen), F);
  EXPECT_EQ(both->IsEquivalent(carbon), M);
  // In an Or the roles swap: a True from Elem(6) outweighs the Maybe, and a False leaves it
  // standing.
  const ExprPtr either = Or(Make<QZStereoExpr>(3), Elem(6));
  EXPECT_EQ(either->IsEquivalent(carbon), T);
  EXPECT_EQ(either->IsEquivalent(nitrogen), M);
  // The negation of Maybe is Maybe, so a stereo node under a Not cannot reject an atom either.
  const ExprPtr negated = Not(Make<QZStereoExpr>(2));
  for (const QZAtomBase* a : s.atoms) EXPECT_EQ(negated->IsEquivalent(a), M);
  EXPECT_EQ(Make<QZStereoExpr>(4)->IsEquivalent(s.bonds[0]), M);
}

TEST(ExprLeaves, ConstantAndDefaultEdge) {
  const Sample s = MakeSample();
  const QZConstExpr any;
  const QZDefaultEdgeExpr edge;
  for (const QZAtomBase* a : s.atoms) {
    EXPECT_EQ(any.IsEquivalent(a), T);
    EXPECT_EQ(edge.IsEquivalent(a), F);
  }
  for (const QZBondBase* b : s.bonds) {
    EXPECT_EQ(any.IsEquivalent(b), T);
    // An aromatic bond passes whatever order it is stored with; a test of the order alone would
    // lose bond 0, which is aromatic with order 2.
    EXPECT_EQ(edge.IsEquivalent(b), QZTriOf(b->GetOrder() == 1 || b->IsAromatic())) << b->GetIdx();
  }
  EXPECT_EQ(edge.IsEquivalent(s.bonds[11]), F);  // the C=O
  EXPECT_EQ(edge.IsEquivalent(s.bonds[0]), T);   // aromatic, order 2
}

TEST(ExprLeaves, HydrogenCounts) {
  // Three carbons without bonds, given 0, 1 and 2 implicit hydrogens, so that the index of an atom
  // is also its hydrogen count.
  auto mol = BuildMol({6, 6, 6}, {});
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  a[1]->SetImplicitHCount(1);
  a[2]->SetImplicitHCount(2);
  // Two limits of -1 do not mean "any number" but exactly one hydrogen, so 0 and 2 both fail.
  const QZHCountExpr bare(-1, -1);
  EXPECT_EQ(bare.IsEquivalent(a[0]), F);
  EXPECT_EQ(bare.IsEquivalent(a[1]), T);
  EXPECT_EQ(bare.IsEquivalent(a[2]), F);
  struct Case {
    int min, max;
    bool h0, h1, h2;
  };
  // A single -1 leaves that side open, and given limits are inclusive: {2, -1} takes two or more,
  // {-1, 1} takes zero or one, and {0, 0} takes none at all.
  for (const Case c : {Case{1, 2, false, true, true}, Case{2, -1, false, false, true}, Case{-1, 1, true, true, false},
                       Case{0, 0, true, false, false}}) {
    const QZHCountExpr e(c.min, c.max);
    EXPECT_EQ(e.IsEquivalent(a[0]), QZTriOf(c.h0)) << c.min << ".." << c.max;
    EXPECT_EQ(e.IsEquivalent(a[1]), QZTriOf(c.h1)) << c.min << ".." << c.max;
    EXPECT_EQ(e.IsEquivalent(a[2]), QZTriOf(c.h2)) << c.min << ".." << c.max;
  }
  // Explicit hydrogen neighbours count too.
  const Sample s = MakeSample();
  EXPECT_EQ(bare.IsEquivalent(s.atoms[5]), T);
  // The one hydrogen of atom 5 is an atom of its own, so the total is 1 while the implicit count
  // stays at 0.
  EXPECT_EQ(QZImplicitExpr(0).IsEquivalent(s.atoms[5]), T);
  EXPECT_EQ(QZHCountChangeExpr(-1, 5).IsEquivalent(s.atoms[0]), T);
  EXPECT_EQ(QZHCountChangeExpr(1, 1).IsEquivalent(a[2]), T);
  EXPECT_EQ(QZHCountChangeExpr(1, 1).IsEquivalent(a[1]), F);
}

TEST(ExprLeaves, Isotopes) {
  auto mol = BuildMol({6, 6, 6}, {});
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  a[1]->SetIsotope(13);
  a[2]->SetIsotope(12);
  // A negative mass accepts its absolute value or an atom with no isotope set. Isotope 12 on a
  // carbon is not the same as no isotope, so atom 2 fails here.
  const QZMassExpr either(-13);
  EXPECT_EQ(either.IsEquivalent(a[0]), T);
  EXPECT_EQ(either.IsEquivalent(a[1]), T);
  EXPECT_EQ(either.IsEquivalent(a[2]), F);
  // Zero asks for atoms without an isotope, and a positive mass, as in the last two checks, needs
  // that very isotope to be set.
  const QZMassExpr unset(0);
  EXPECT_EQ(unset.IsEquivalent(a[0]), T);
  EXPECT_EQ(unset.IsEquivalent(a[1]), F);
  EXPECT_EQ(QZMassExpr(13).IsEquivalent(a[1]), T);
  EXPECT_EQ(QZMassExpr(13).IsEquivalent(a[0]), F);
}

// Indane-like skeleton: a five-ring 0-4 fused with a six-ring 0,4,5,6,7,8; a methyl 9 on 7.
std::unique_ptr<QZGraphMolecule> FusedRings() {
  // Later tests address the bonds by their place in this list: bond 4 is the fusion bond 4-0, and
  // bond 10, to the methyl, is the only one outside a ring.
  auto mol = BuildMol({6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 0}, {7, 9}});
  // Runs after the last bond is in, since whether an atom or bond lies in a ring depends on the
  // whole graph.
  QZAssignRingFlags(*mol);
  return mol;
}

TEST(ExprLeaves, RingSizes) {
  auto mol = FusedRings();
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  // A ring needs at least three atoms, so sizes 1 and 2 are False for every atom with either
  // setting of the flag.
  for (int size : {1, 2}) {
    for (const QZAtomBase* atom : a) {
      EXPECT_EQ(QZSizeExpr(size, true).IsEquivalent(atom), F);
      EXPECT_EQ(QZSizeExpr(size, false).IsEquivalent(atom), F);
    }
  }
  for (const QZAtomBase* atom : a) {
    const bool ring = atom->GetIdx() != 9;
    // Two sizes are special: -1 asks for a ring of any size, and 0 for an atom in no ring, which
    // here is just the methyl, atom 9.
    EXPECT_EQ(QZSizeExpr(-1, true).IsEquivalent(atom), QZTriOf(ring));
    EXPECT_EQ(QZSizeExpr(0, true).IsEquivalent(atom), QZTriOf(!ring));
  }
  // The fusion atom 0 is in a five-ring (its smallest), a six-ring and the nine-ring
  // around both.
  EXPECT_EQ(QZSizeExpr(5, true).IsEquivalent(a[0]), T);
  // With the flag set, only the smallest ring through the atom counts, so 6 fails on atom 0.
  // Without it any ring through the atom will do, including the outer one of 5 + 6 - 2 = 9 atoms;
  // no ring has 7.
  EXPECT_EQ(QZSizeExpr(6, true).IsEquivalent(a[0]), F);
  EXPECT_EQ(QZSizeExpr(6, false).IsEquivalent(a[0]), T);
  EXPECT_EQ(QZSizeExpr(9, false).IsEquivalent(a[0]), T);
  EXPECT_EQ(QZSizeExpr(7, false).IsEquivalent(a[0]), F);
  // Atom 6 is not in the five-ring, so 6 is its smallest size, and 5 fails even with the flag off.
  EXPECT_EQ(QZSizeExpr(6, true).IsEquivalent(a[6]), T);
  EXPECT_EQ(QZSizeExpr(5, false).IsEquivalent(a[6]), F);
  QZSizeExpr clearable(6, true);
  // Clearing the flag on an existing node changes its answer for atom 0 from the False seen above
  // to True.
  clearable.SetSmallestRing(false);
  EXPECT_EQ(clearable.IsEquivalent(a[0]), T);
}

TEST(ExprLeaves, RingBondCounts) {
  auto mol = FusedRings();
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  for (const QZAtomBase* atom : a) EXPECT_EQ(QZRingBondCountExpr(0).IsEquivalent(atom), QZTriOf(atom->GetIdx() == 9));
  // Atom 0 is bonded to atoms 1, 4 and 8, all by ring bonds. The count has to match exactly, so 2
  // is not enough even though three are present.
  EXPECT_EQ(QZRingBondCountExpr(3).IsEquivalent(a[0]), T);
  EXPECT_EQ(QZRingBondCountExpr(2).IsEquivalent(a[0]), F);
  EXPECT_EQ(QZRingBondCountExpr(2).IsEquivalent(a[7]), T);  // the methyl bond is a chain bond
  EXPECT_EQ(QZRingBondCountExpr(3).IsEquivalent(a[7]), F);
}

TEST(ExprLeaves, MetalsAndHalogens) {
  auto mol = std::make_unique<QZGraphMolecule>();
  const QZMetalExpr metal;
  const QZHalogenExpr halogen;
  // Everything not listed is expected to be a metal. That includes 32, 51, 84, 117 and 118, while
  // 33 is not one; atomic number 0 is listed too and so is no metal.
  const std::set<unsigned> nonMetals = {0,  1,  2,  5,  6,  7,  8,  9,  10, 14, 15, 16,
                                        17, 18, 33, 34, 35, 36, 52, 53, 54, 85, 86};
  // Runs past 118, the last named element, to pin the answers there as well: 119 and 120 count as
  // metals. Element 117 is not taken as a halogen.
  for (unsigned z = 0; z <= 120; ++z) {
    const QZAtomBase* atom = mol->NewAtom(z);
    EXPECT_EQ(metal.IsEquivalent(atom), QZTriOf(nonMetals.count(z) == 0)) << z;
    EXPECT_EQ(halogen.IsEquivalent(atom), QZTriOf(z == 9 || z == 17 || z == 35 || z == 53 || z == 85)) << z;
  }
}

TEST(ExprLeaves, PropertiesOfTheSample) {
  const Sample s = MakeSample();
  const auto& a = s.atoms;
  EXPECT_EQ(QZChargeExpr(1).IsEquivalent(a[7]), T);
  EXPECT_EQ(QZChargeExpr(0).IsEquivalent(a[7]), F);
  EXPECT_EQ(QZConnectExpr(4).IsEquivalent(a[7]), T);   // one bond, three implicit H
  EXPECT_EQ(QZDegreeExpr(1).IsEquivalent(a[7]), T);
  EXPECT_EQ(QZDegreeExpr(3).IsEquivalent(a[5]), T);    // the explicit H counts
  EXPECT_EQ(QZHvyDegreeExpr(2).IsEquivalent(a[5]), T);
  EXPECT_EQ(QZMinDegreeExpr(3).IsEquivalent(a[5]), T);
  EXPECT_EQ(QZMinDegreeExpr(4).IsEquivalent(a[5]), F);
  EXPECT_EQ(QZValenceExpr(4).IsEquivalent(a[7]), T);
  EXPECT_EQ(QZHybExpr(3).IsEquivalent(a[7]), T);
  EXPECT_EQ(QZHybExpr(0).IsEquivalent(a[6]), T);
  EXPECT_EQ(QZIntTypeExpr(17).IsEquivalent(a[9]), T);
  // The integer and string type nodes each serve atoms and bonds alike, reading the type of
  // whichever they are asked about.
  EXPECT_EQ(QZIntTypeExpr(4).IsEquivalent(s.bonds[9]), T);
  EXPECT_EQ(QZStringTypeExpr("Cl").IsEquivalent(a[9]), T);
  EXPECT_EQ(QZStringTypeExpr("C").IsEquivalent(a[9]), F);
  EXPECT_EQ(QZStringTypeExpr("single").IsEquivalent(s.bonds[9]), T);
  EXPECT_EQ(QZStringTypeExpr("").IsEquivalent(a[0]), T);
  EXPECT_EQ(QZSymClassExpr(5).IsEquivalent(a[10]), T);
  // The aromatic flag comes before the element here, whereas QZAromElemMinDegreeExpr and
  // QZAromRingElemExpr take the element first. Swapped arguments would still compile, since bool
  // and int convert to each other.
  EXPECT_EQ(QZAromElemExpr(true, 6).IsEquivalent(a[0]), T);
  EXPECT_EQ(QZAromElemExpr(false, 6).IsEquivalent(a[0]), F);
  EXPECT_EQ(QZAromElemExpr(false, 6).IsEquivalent(a[6]), T);
  EXPECT_EQ(QZAllowedElementsExpr(Elements({7, 8})).IsEquivalent(a[8]), T);
  EXPECT_EQ(QZAllowedElementsExpr(Elements({7, 8})).IsEquivalent(a[9]), F);
  EXPECT_EQ(QZAllowedElementsExpr(QZSystem::QZBitVector(8)).IsEquivalent(a[9]), F);  // 17 beyond the set
  // A minus sign has no special meaning for an element, unlike for a mass: -6 does not match
  // carbon.
  EXPECT_EQ(QZElementExpr(-6).IsEquivalent(a[0]), F);
}

// Ethanol with the CH2 and OH hydrogens explicit and the methyl's implicit: the CH2
// carbon has two heavy neighbours (C, O), the methyl carbon one; hydrogens, explicit or
// implicit, are never counted.
TEST(ExprLeaves, HeavyDegreeCountsHeavyNeighboursOnly) {
  // Atom 1 has four neighbours, 0, 2, 3 and 4, of which two are heavy. Atom 0 has one neighbour
  // and, with the next line, three implicit hydrogens, so both atoms reach 4 if hydrogens are
  // counted.
  auto ethanol = BuildMol({6, 6, 8, 1, 1, 1}, {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}});
  const auto a = Atoms(*ethanol);
  a[0]->SetImplicitHCount(3);
  // Held by a pointer so that it can be destroyed before its clone is asked again.
  auto two = std::make_unique<QZHvyDegreeExpr>(2);
  EXPECT_EQ(two->IsEquivalent(a[1]), T);
  EXPECT_EQ(two->IsEquivalent(a[0]), F);
  EXPECT_EQ(QZHvyDegreeExpr(1).IsEquivalent(a[0]), T);
  EXPECT_EQ(QZHvyDegreeExpr(4).IsEquivalent(a[0]), F);  // degrees with the hydrogens
  EXPECT_EQ(QZHvyDegreeExpr(4).IsEquivalent(a[1]), F);
  // Degree is a property of atoms, so the bond overload answers False throughout.
  for (const QZBondBase* bond : Bonds(*ethanol)) EXPECT_EQ(two->IsEquivalent(bond), F);

  // A clone keeps the kind and the value, and outlives the expression it came from.
  const ExprPtr clone(two->CreateCopy());
  EXPECT_NE(clone.get(), two.get());
  two.reset();
  EXPECT_EQ(clone->GetKind(), 13);
  const auto& cloned = *clone;
  // An ASSERT, because the cast that follows would be undefined on a QZDegreeExpr, which the kind
  // check just above cannot rule out.
  ASSERT_EQ(typeid(cloned), typeid(QZHvyDegreeExpr));
  EXPECT_EQ(static_cast<const QZHvyDegreeExpr&>(*clone).GetCount(), 2);
  EXPECT_EQ(clone->IsEquivalent(a[1]), T);
}

TEST(ExprLeaves, SymmetryClassOnABondWarns) {
  const Sample s = MakeSample();
  // Capturing has to start before the call, and GetCapturedStderr ends it. The whole text is
  // compared, so a second warning from the same call would fail the test.
  testing::internal::CaptureStderr();
  EXPECT_EQ(QZSymClassExpr(5).IsEquivalent(s.bonds[0]), F);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: QZSymClassExpr::IsEquivalent(const QZBondBase*) called\n");
}

// The fused kinds answer what the And they replace answers.
TEST(ExprFused, AnswerAsTheirAnd) {
  const Sample s = MakeSample();
  auto fused = FusedRings();
  // The sample and the fused rings are pooled as raw pointers, so both molecules must stay alive
  // until the last comparison.
  std::vector<const QZAtomBase*> atoms(s.atoms.begin(), s.atoms.end());
  std::vector<const QZBondBase*> bonds(s.bonds.begin(), s.bonds.end());
  for (const QZAtomBase* a : Atoms(*fused)) atoms.push_back(a);
  for (const QZBondBase* b : Bonds(*fused)) bonds.push_back(b);

  struct Pair {
    ExprPtr fused;
    ExprPtr plain;
  };
  std::vector<Pair> pairs;
  for (bool flag : {false, true}) {
    // In this pair the flag is the ring condition; in the next two it is the aromatic one.
    pairs.push_back({Make<QZRingElemExpr>(6, flag), And(Elem(6), Make<QZRingExpr>(flag))});
    // The second argument is the aromatic flag and the third the ring flag, as the And shows. The
    // ring flag is true in both passes.
    pairs.push_back({Make<QZAromRingElemExpr>(6, flag, true),
                     And(Make<QZAromElemExpr>(flag, 6), Make<QZRingExpr>(true))});
    pairs.push_back({Make<QZAromElemMinDegreeExpr>(6, flag, 3),
                     And(Make<QZAromElemExpr>(flag, 6), Make<QZMinDegreeExpr>(3))});
    // Each order meets each flag. With the pairs added before and after this loop that makes 2 *
    // (3 + 2 * 3) + 3 = 21.
    for (int order : {1, 2}) {
      pairs.push_back({Make<QZRingBondOrderExpr>(order, flag), And(Order(order), Make<QZRingExpr>(flag))});
      pairs.push_back({Make<QZAromBondOrderExpr>(order, flag), And(Order(order), Make<QZAromaticExpr>(flag))});
      pairs.push_back({Make<QZAromRingBondOrderExpr>(order, flag, true),
                       And(And(Order(order), Make<QZAromaticExpr>(flag)), Make<QZRingExpr>(true))});
    }
  }
  pairs.push_back({Make<QZElemMinHCountExpr>(6, 1), And(Elem(6), Make<QZMinHCountExpr>(1))});
  pairs.push_back({Make<QZElemChargeExpr>(7, 1), And(Elem(7), Make<QZChargeExpr>(1))});
  pairs.push_back({Make<QZElemMinDegreeExpr>(6, 3), And(Elem(6), Make<QZMinDegreeExpr>(3))});

  for (const Pair& p : pairs) {
    const int kind = p.fused->GetKind();
    for (const QZAtomBase* a : atoms) EXPECT_EQ(p.fused->IsEquivalent(a), p.plain->IsEquivalent(a)) << kind;
    // Atom kinds are put to bonds and bond kinds to atoms as well, so a fused node has to agree
    // with its And on things it can never match.
    for (const QZBondBase* b : bonds) EXPECT_EQ(p.fused->IsEquivalent(b), p.plain->IsEquivalent(b)) << kind;
  }
}

TEST(ExprFused, RingDefaultEdgeTakesEveryAromaticBond) {
  const Sample s = MakeSample();
  for (bool flag : {false, true}) {
    const QZRingDefaultEdgeExpr edge(flag);
    for (const QZBondBase* b : s.bonds) {
      // The ring flag restricts only the plain single bonds; being aromatic is enough by itself.
      const bool expected = b->IsAromatic() || (b->GetOrder() == 1 && b->IsInRing() == flag);
      EXPECT_EQ(edge.IsEquivalent(b), QZTriOf(expected)) << b->GetIdx();
    }
  }
  // A chain-only edge still takes an aromatic ring bond.
  EXPECT_EQ(QZRingDefaultEdgeExpr(false).IsEquivalent(s.bonds[0]), T);
}

TEST(ExprFused, AromaticRingSingleBondOnly) {
  auto mol = FusedRings();
  const std::vector<QZBondBase*> b = Bonds(*mol);
  b[5]->SetOrder(2);      // a ring double bond
  b[6]->SetAromatic(true);  // an aromatic ring bond
  // Asks for order 1, not aromatic, in a ring.
  const QZAromRingBondOrderExpr e(1, false, true);
  for (const QZBondBase* bond : b) {
    // Each excluded bond breaks one condition: 5 has order 2, 6 is aromatic and 10 is outside the
    // rings. The other eight pass.
    const bool expected = bond->GetIdx() != 5 && bond->GetIdx() != 6 && bond->GetIdx() != 10;
    EXPECT_EQ(e.IsEquivalent(bond), QZTriOf(expected)) << bond->GetIdx();
  }
}

TEST(ExprFused, AromaticOrOrder) {
  const Sample s = MakeSample();
  // Either condition is enough here, while QZAromBondOrderExpr with the same arguments needs both.
  const QZAromOrBondOrderExpr e(2, true);
  for (const QZBondBase* b : s.bonds) EXPECT_EQ(e.IsEquivalent(b), QZTriOf(b->GetOrder() == 2 || b->IsAromatic()));
}

}  // namespace
}  // namespace QZChem
