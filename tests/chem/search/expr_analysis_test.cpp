/*
 * Checks the functions that work out, from an expression tree alone, which element, bond order,
 * flag or count a match must have. True comes with the value in an out argument, Maybe means the
 * expression leaves the property open, and False means no single value can be given. Helpers
 * preset the out argument and return it with the answer, so a case can also see whether anything
 * was written. Later tests cover membership in an element set, the halogen question and, last, the
 * combinators for And, Or and Not called directly.
 */
#include "chem/search/expr_analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recursive_probe.h"
#include "search_fixtures.h"
#include "system/bit_vector.h"

namespace QZChem {
namespace {

using namespace Testing;

// References rather than copies: binding one reads no value, so the order in which static objects
// are initialised does not matter.
const QZTriState& F = QZTriState::False;
const QZTriState& T = QZTriState::True;
const QZTriState& M = QZTriState::Maybe;

// The set starts with 40 bits, for the numbers 0 to 39. Element 99 in the ElementsWithin test lies
// beyond them on purpose.
QZSystem::QZBitVector Elements(std::initializer_list<unsigned> numbers) {
  QZSystem::QZBitVector set(40);
  for (unsigned z : numbers) set.SetBitOn(z);
  return set;
}

ExprPtr Allowed(std::initializer_list<unsigned> numbers) { return Make<QZAllowedElementsExpr>(Elements(numbers)); }

// Moves its one pointer in with push_back, because a braced list could only copy its elements.
std::vector<ExprPtr> List(ExprPtr a) {
  std::vector<ExprPtr> out;
  out.push_back(std::move(a));
  return out;
}

// A recursive node over a one-atom sub-pattern.
ExprPtr Recursive(ExprPtr atom) { return Make<RecursProbe>(ChainQuery(List(std::move(atom)), nullptr)); }

// Answer and out value of one analysis.
struct Value {
  QZTriState::Value answer;
  // Holds flags as well, widened to 0 or 1, and kUnset where a numeric analysis wrote nothing.
  int value;
};
// Outside every value the tests expect, including the charge of -1, so it can only mean that
// nothing was written.
constexpr int kUnset = -99;

Value ElementOf(const ExprPtr& e) {
  int z = kUnset;
  const QZTriState& answer = QZExprImpliedElement(e.get(), z);
  return {answer.GetValue(), z};
}
Value OrderOf(const ExprPtr& e) {
  int order = kUnset;
  const QZTriState& answer = QZExprImpliedBondOrder(e.get(), order);
  return {answer.GetValue(), order};
}
// Start the flag at the opposite of the expected value to prove that the analysis wrote it, as the
// aliphatic case does with true and an expected 0.
Value AromaticityOf(const ExprPtr& e, bool start = false) {
  bool flag = start;
  const QZTriState& answer = QZExprImpliedAromaticity(e.get(), flag);
  return {answer.GetValue(), flag};
}
Value RingOf(const ExprPtr& e) {
  bool flag = false;
  const QZTriState& answer = QZExprImpliedRingMembership(e.get(), flag);
  return {answer.GetValue(), flag};
}

// The value is compared only when True is expected; the 0 passed along with F or M is ignored.
// Cases that expect a value together with Maybe check both fields by hand.
void ExpectValue(const Value& got, const QZTriState& answer, int value, const char* what) {
  EXPECT_EQ(got.answer, answer.GetValue()) << what;
  if (answer.IsTrue()) {
    EXPECT_EQ(got.value, value) << what;
  }
}

// An Or is fixed only if both sides are fixed and agree: [C,C] gives 6, [C,N] gives False. An And
// needs just one fixed side, but two different values, as in [C;N], cancel to False.
TEST(ImpliedElement, SmartsCases) {
  ExpectValue(ElementOf(Elem(6)), T, 6, "[#6]");
  ExpectValue(ElementOf(Or(Aliphatic(6), Aliphatic(7))), F, 0, "[C,N]");
  ExpectValue(ElementOf(Or(Aliphatic(6), Aliphatic(6))), T, 6, "[C,C]");
  ExpectValue(ElementOf(Not(Aliphatic(6))), F, 0, "[!C]");
  ExpectValue(ElementOf(Ring()), M, 0, "[R]");
  ExpectValue(ElementOf(And(Aliphatic(6), Ring())), T, 6, "[C;R]");
  ExpectValue(ElementOf(And(Aliphatic(6), Aliphatic(7))), F, 0, "[C;N]");
  // A False side does not veto an And here. [!C] alone is False, yet N beside it still fixes 7,
  // and in the next case R beside it leaves Maybe.
  ExpectValue(ElementOf(And(Not(Aliphatic(6)), Aliphatic(7))), T, 7, "[!C;N]");
  ExpectValue(ElementOf(And(Not(Aliphatic(6)), Ring())), M, 0, "[!C;R]");
  ExpectValue(ElementOf(Make<QZElemChargeExpr>(8, -1)), T, 8, "fused");
  ExpectValue(ElementOf(Make<QZAromElemMinDegreeExpr>(7, true, 2)), T, 7, "fused");
  ExpectValue(ElementOf(Allowed({6, 7})), F, 0, "set");
  ExpectValue(ElementOf(nullptr), F, 0, "null");
  EXPECT_EQ(ElementOf(Ring()).value, kUnset);  // nothing written without a fixed value
}

// Unlike the implied element, this one does not descend: And(Elem(6), Ring()) is False although
// the element is fixed at 6. Nodes that combine an element with another test count as leaves,
// while the halogen class has no single number to give.
TEST(ImpliedElement, LeafElementOnlyReadsLeaves) {
  int z = 0;
  EXPECT_EQ(QZExprLeafElement(And(Elem(6), Ring()).get(), z), F);
  EXPECT_EQ(QZExprLeafElement(Make<QZRingElemExpr>(16, true).get(), z), T);
  EXPECT_EQ(z, 16);
  EXPECT_EQ(QZExprLeafElement(Make<QZElemMinHCountExpr>(7, 1).get(), z), T);
  EXPECT_EQ(z, 7);
  EXPECT_EQ(QZExprLeafElement(Make<QZHalogenExpr>().get(), z), F);
}

TEST(ImpliedBondOrder, SmartsCases) {
  ExpectValue(OrderOf(DoubleBond()), T, 2, "=");
  ExpectValue(OrderOf(Or(SingleBond(), DoubleBond())), F, 0, "-,=");
  ExpectValue(OrderOf(Make<QZConstExpr>()), F, 0, "~");
  ExpectValue(OrderOf(Ring()), M, 0, "@");
  ExpectValue(OrderOf(Not(Order(1))), F, 0, "!-");
  // For bond orders an Or with one fixed and one open side answers Maybe but still hands over the
  // fixed order, here 1. A caller must therefore look at the answer before using the value.
  const Value lenient = OrderOf(Or(Order(1), Ring()));
  EXPECT_EQ(lenient.answer, QZTriState::kMaybe);
  EXPECT_EQ(lenient.value, 1);
  // The aromatic alternative leaves the order open, so the answer is Maybe with 2 as the
  // candidate; the node in the next case requires the order and gives True.
  const Value either = OrderOf(Make<QZAromOrBondOrderExpr>(2, true));
  EXPECT_EQ(either.answer, QZTriState::kMaybe);
  EXPECT_EQ(either.value, 2);
  ExpectValue(OrderOf(Make<QZAromBondOrderExpr>(2, false)), T, 2, "fused");
  ExpectValue(OrderOf(Make<QZRingBondOrderExpr>(3, true)), T, 3, "fused");
  ExpectValue(OrderOf(Make<QZAromRingBondOrderExpr>(1, true, true)), T, 1, "fused");
  ExpectValue(OrderOf(Or(Order(2), Order(2))), T, 2, "=,=");
}

TEST(ImpliedAromaticity, SmartsCasesAndNegation) {
  ExpectValue(AromaticityOf(Aromatic(6)), T, 1, "c");
  ExpectValue(AromaticityOf(Aliphatic(6), true), T, 0, "C");
  // Negating a fixed flag gives False, not the opposite flag, so [!a] is not reported as
  // aliphatic. Negating an open question leaves it open, as with [!R] below.
  ExpectValue(AromaticityOf(Not(Make<QZAromaticExpr>(true))), F, 0, "[!a]");
  ExpectValue(AromaticityOf(Make<QZConstExpr>()), F, 0, "*");
  ExpectValue(AromaticityOf(Elem(6)), M, 0, "[#6]");
  ExpectValue(AromaticityOf(Not(Ring())), M, 0, "[!R]");
  // Not(False) is True with whatever flag the operand left: here, untouched.
  ExpectValue(AromaticityOf(Not(Make<QZConstExpr>()), true), T, 1, "[!*]");
  ExpectValue(AromaticityOf(And(Elem(6), Make<QZAromaticExpr>(true))), T, 1, "[#6;a]");
  ExpectValue(AromaticityOf(Make<QZAromRingBondOrderExpr>(1, true, true)), T, 1, "fused");
  const Value lenient = AromaticityOf(Or(Aromatic(6), Elem(7)));
  EXPECT_EQ(lenient.answer, QZTriState::kMaybe);
  EXPECT_EQ(lenient.value, 1);
  ExpectValue(AromaticityOf(Or(Aromatic(6), Aliphatic(7))), F, 0, "[c,N]");
}

TEST(ImpliedRingMembership, Cases) {
  ExpectValue(RingOf(Ring()), T, 1, "[R]");
  // A ring bond count of 0 and a ring size of 0 are left open, while the explicit ring flag false
  // fixes the answer at 0.
  ExpectValue(RingOf(Make<QZRingBondCountExpr>(0)), M, 0, "ring bond count 0");
  ExpectValue(RingOf(Make<QZRingExpr>(false)), T, 0, "chain");
  ExpectValue(RingOf(Make<QZSizeExpr>(0, true)), M, 0, "size 0");
  ExpectValue(RingOf(Not(Ring())), F, 0, "[!R]");
  ExpectValue(RingOf(Or(Ring(), Make<QZRingElemExpr>(6, true))), T, 1, "or, same flag");
  // One fixed side and one open side give False here, where the aromaticity analysis answers Maybe
  // for the same shape.
  ExpectValue(RingOf(Or(Ring(), Elem(6))), F, 0, "strict or");
  ExpectValue(RingOf(Make<QZRingDefaultEdgeExpr>(false)), T, 0, "fused edge");
}

TEST(ImpliedValues, ChargeCountsSizesAndDegrees) {
  int v = kUnset;
  EXPECT_EQ(QZExprImpliedCharge(And(Elem(7), Make<QZChargeExpr>(1)).get(), v), T);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(QZExprImpliedCharge(Or(Make<QZChargeExpr>(1), Make<QZChargeExpr>(-1)).get(), v), F);
  EXPECT_EQ(QZExprImpliedCharge(Make<QZElemChargeExpr>(8, -1).get(), v), T);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(QZExprImpliedCharge(Not(Make<QZChargeExpr>(0)).get(), v), F);

  EXPECT_EQ(QZExprImpliedMinHCount(Or(Make<QZMinHCountExpr>(2), Make<QZMinHCountExpr>(2)).get(), v), T);
  EXPECT_EQ(v, 2);
  // Differing minimums give False; the lower one, 2, is not reported although both sides satisfy
  // it.
  EXPECT_EQ(QZExprImpliedMinHCount(Or(Make<QZMinHCountExpr>(2), Make<QZMinHCountExpr>(3)).get(), v), F);
  v = kUnset;
  // The minimum hydrogen count uses the lenient Or: the ring side is open, so the answer is Maybe
  // and the 1 from the other side is still written.
  EXPECT_EQ(QZExprImpliedMinHCount(Or(Make<QZElemMinHCountExpr>(6, 1), Ring()).get(), v), M);
  EXPECT_EQ(v, 1);

  v = kUnset;
  EXPECT_EQ(QZExprImpliedRingSize(Make<QZSizeExpr>(6, false).get(), v), T);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(QZExprImpliedRingSize(Or(Make<QZSizeExpr>(5, true), Make<QZSizeExpr>(6, true)).get(), v), F);
  EXPECT_EQ(QZExprImpliedConnectivity(And(Elem(6), Make<QZConnectExpr>(4)).get(), v), T);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(QZExprImpliedDegree(And(Elem(6), Make<QZDegreeExpr>(3)).get(), v), T);
  EXPECT_EQ(v, 3);
  v = kUnset;
  // The heavy degree shares its kind with the plain degree but is a different count. It must
  // answer False and write nothing, even next to a plain degree of the same number, so v is reset
  // first and checked after both calls.
  EXPECT_EQ(QZExprImpliedDegree(Make<QZHvyDegreeExpr>(3).get(), v), F);
  EXPECT_EQ(QZExprImpliedDegree(Or(Make<QZDegreeExpr>(2), Make<QZHvyDegreeExpr>(2)).get(), v), F);
  EXPECT_EQ(v, kUnset);
  EXPECT_EQ(QZExprImpliedConnectivity(Make<QZDegreeExpr>(2).get(), v), M);
}

TEST(ImpliedValues, HydrogenCount) {
  int count = kUnset;
  // Starts true so that the first case shows it being cleared by a count given as a number.
  bool bare = true;
  EXPECT_EQ(QZExprImpliedHCount(And(Aliphatic(6), Make<QZHCountExpr>(2, 2)).get(), count, &bare), T);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(bare);
  // A range of -1 to -1 stands for a hydrogen test without a number: it counts as 1 and sets the
  // flag. The flag argument may be left out, as in the cases after this one.
  EXPECT_EQ(QZExprImpliedHCount(Make<QZHCountExpr>(-1, -1).get(), count, &bare), T);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(bare);
  const ExprPtr ch2OrCh3 = Or(And(Aliphatic(6), Make<QZHCountExpr>(2, 2)), And(Aliphatic(6), Make<QZHCountExpr>(3, 3)));
  EXPECT_EQ(QZExprImpliedHCount(ch2OrCh3.get(), count), F);
  EXPECT_EQ(QZExprImpliedHCount(Or(Make<QZHCountExpr>(1, 1), Make<QZHCountExpr>(1, 1)).get(), count), T);
  EXPECT_EQ(QZExprImpliedHCount(Ring().get(), count), M);
  EXPECT_EQ(QZExprImpliedHCount(Not(Make<QZHCountExpr>(1, 1)).get(), count), F);
  EXPECT_EQ(QZExprImpliedHCount(And(Ring(), Not(Ring())).get(), count), M);
  // Here a False side does spoil the And: the fixed count 1 is lost beside the negated one. The
  // element analysis behaves differently and keeps the 7 of [!C;N].
  EXPECT_EQ(QZExprImpliedHCount(And(Make<QZHCountExpr>(1, 1), Not(Make<QZHCountExpr>(2, 2))).get(), count), F);
}

// True means that each element the expression admits lies in the set, here fluorine and chlorine.
// One possible element outside it, such as 35 in the allowed list, is enough for False, and so is
// an allowed list that is empty or has no bit set.
TEST(ElementsWithin, Cases) {
  const QZSystem::QZBitVector fcl = Elements({9, 17});
  const auto within = [&](const ExprPtr& e, bool look = false) {
    return QZExprElementsWithin(e.get(), fcl, look).GetValue();
  };
  EXPECT_EQ(within(Or(Aliphatic(9), Aliphatic(17))), QZTriState::kTrue);  // [F,Cl]
  EXPECT_EQ(within(Or(Aliphatic(9), Aliphatic(8))), QZTriState::kFalse);  // [F,O]
  EXPECT_EQ(within(And(Aliphatic(9), Ring())), QZTriState::kTrue);        // [F;R]
  EXPECT_EQ(within(Make<QZConstExpr>()), QZTriState::kFalse);             // *
  EXPECT_EQ(within(Ring()), QZTriState::kMaybe);                          // [R]
  EXPECT_EQ(within(Not(Ring())), QZTriState::kMaybe);
  EXPECT_EQ(within(Not(Aliphatic(9))), QZTriState::kFalse);
  EXPECT_EQ(within(Elem(0)), QZTriState::kMaybe);
  EXPECT_EQ(within(Elem(99)), QZTriState::kFalse);  // beyond the set
  EXPECT_EQ(within(Allowed({9, 17})), QZTriState::kTrue);
  EXPECT_EQ(within(Allowed({9, 35})), QZTriState::kFalse);
  EXPECT_EQ(within(Allowed({})), QZTriState::kFalse);
  EXPECT_EQ(within(Make<QZAllowedElementsExpr>(QZSystem::QZBitVector(200))), QZTriState::kFalse);
  // An element test followed by a recursive SMARTS: the element decides.
  EXPECT_EQ(within(And(Elem(17), Recursive(Elem(6)))), QZTriState::kTrue);
  // The last argument decides whether recursive patterns are opened. Without it they answer False
  // whatever they contain; with it the element inside decides, so 9 gives True and 6 False. A
  // recursive node without a pattern is False either way it can be asked here.
  EXPECT_EQ(within(Recursive(Elem(9))), QZTriState::kFalse);
  EXPECT_EQ(within(Recursive(Elem(9)), true), QZTriState::kTrue);
  EXPECT_EQ(within(Recursive(Elem(6)), true), QZTriState::kFalse);
  EXPECT_EQ(within(Make<RecursProbe>(nullptr), true), QZTriState::kFalse);
  EXPECT_EQ(QZExprElementsWithinWrap(Aliphatic(17).get(), fcl, false), T);
  EXPECT_EQ(QZExprElementsWithin(nullptr, fcl, false), F);
}

// Takes no set and no switch: recursive patterns are opened without asking, so Recursive(Elem(53))
// is True. Beside a fixed element that element decides, as bromine with a recursive carbon shows.
TEST(ImpliesHalogen, Cases) {
  const auto halogen = [](const ExprPtr& e) { return QZExprImpliesHalogen(e.get()).GetValue(); };
  EXPECT_EQ(halogen(Or(Or(Or(Aliphatic(9), Aliphatic(17)), Aliphatic(35)), Aliphatic(53))), QZTriState::kTrue);
  EXPECT_EQ(halogen(Elem(85)), QZTriState::kFalse);  // astatine is not counted here
  EXPECT_EQ(halogen(Make<QZConnectExpr>(1)), QZTriState::kMaybe);  // [X1]
  EXPECT_EQ(halogen(Make<QZHalogenExpr>()), QZTriState::kTrue);
  EXPECT_EQ(halogen(And(Make<QZHalogenExpr>(), Make<QZConnectExpr>(1))), QZTriState::kTrue);
  // The two sides exclude each other: carbon answers False and outweighs the halogen test.
  EXPECT_EQ(halogen(And(Elem(6), Make<QZHalogenExpr>())), QZTriState::kFalse);
  EXPECT_EQ(halogen(Not(Elem(6))), QZTriState::kFalse);
  EXPECT_EQ(halogen(Make<QZConstExpr>()), QZTriState::kFalse);
  EXPECT_EQ(halogen(Allowed({9, 17, 35, 53})), QZTriState::kTrue);
  EXPECT_EQ(halogen(Allowed({9, 6})), QZTriState::kFalse);
  EXPECT_EQ(halogen(Allowed({})), QZTriState::kFalse);
  EXPECT_EQ(halogen(And(Elem(35), Recursive(Elem(6)))), QZTriState::kTrue);
  EXPECT_EQ(halogen(Recursive(Elem(53))), QZTriState::kTrue);
  EXPECT_EQ(halogen(Recursive(Elem(8))), QZTriState::kFalse);
  EXPECT_EQ(halogen(Make<RecursProbe>(nullptr)), QZTriState::kFalse);
  EXPECT_EQ(halogen(nullptr), QZTriState::kFalse);
}

TEST(DefaultBondsAndQueries, Cases) {
  EXPECT_TRUE(QZExprIsDefaultBond(Make<QZDefaultEdgeExpr>().get()));
  EXPECT_TRUE(QZExprIsDefaultBond(Make<QZRingDefaultEdgeExpr>(true).get()));
  EXPECT_FALSE(QZExprIsDefaultBond(SingleBond().get()));
  EXPECT_FALSE(QZExprIsDefaultBond(nullptr));

  std::vector<ExprPtr> atoms;
  atoms.push_back(Elem(6));
  atoms.push_back(Make<QZHalogenExpr>());
  auto q = ChainQuery(std::move(atoms), Order(1).get());
  // One atom that answers True is enough, here the second of the chain. The query with only a
  // carbon and the one without atoms both give False.
  EXPECT_EQ(QZQueryAnyAtom(*q, QZExprImpliesHalogen), T);
  auto carbons = ChainQuery(List(Elem(6)), nullptr);
  EXPECT_EQ(QZQueryAnyAtom(*carbons, QZExprImpliesHalogen), F);
  EXPECT_EQ(QZQueryAnyAtom(QZQueryMolecule(), QZExprImpliesHalogen), F);
}

TEST(Combinators, PickValuesAndRejectOtherNodes) {
  int v = kUnset;
  // Each combinator accepts only its own node type. Any other node gives False and leaves the out
  // value alone, which the check of v against kUnset confirms.
  EXPECT_EQ(QZImpliedValueAnd(Elem(6).get(), QZExprImpliedElement, v), F);
  EXPECT_EQ(QZImpliedValueOr(Elem(6).get(), QZExprImpliedElement, v), F);
  EXPECT_EQ(QZImpliedValueOrLenient(Elem(6).get(), QZExprImpliedElement, v), F);
  bool flag = false;
  EXPECT_EQ(QZImpliedFlagNot(Ring().get(), QZExprImpliedRingMembership, flag), F);
  EXPECT_EQ(QZImpliedFlagAnd(Ring().get(), QZExprImpliedRingMembership, flag), F);
  EXPECT_EQ(v, kUnset);
  // And answers with the left child's value when both agree or only the left is fixed,
  // with the right child's when only it is.
  EXPECT_EQ(QZImpliedValueAnd(And(Ring(), Elem(8)).get(), QZExprImpliedElement, v), T);
  EXPECT_EQ(v, 8);
  EXPECT_EQ(QZImpliedValueAnd(And(Elem(7), Ring()).get(), QZExprImpliedElement, v), T);
  EXPECT_EQ(v, 7);
  // Not keeps what its operand wrote.
  flag = false;
  EXPECT_EQ(QZImpliedFlagNot(Not(Ring()).get(), QZExprImpliedRingMembership, flag), F);
  EXPECT_TRUE(flag);
  // The same combinators serve flags and numbers: here the out argument is a bool. The strict Or
  // needs both sides fixed, while the lenient one in the next case settles for Maybe when the
  // second side is open.
  EXPECT_EQ(QZImpliedValueOr(Or(Ring(), Ring()).get(), QZExprImpliedRingMembership, flag), T);
  EXPECT_EQ(QZImpliedValueOrLenient(Or(Ring(), Elem(6)).get(), QZExprImpliedRingMembership, flag), M);
}

}  // namespace
}  // namespace QZChem
