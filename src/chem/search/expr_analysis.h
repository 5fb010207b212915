#pragma once
// Three-valued analysis of query expressions: what an expression guarantees about every
// atom or bond it accepts, without any target molecule.
//
// Each function answers
//   True   the expression fixes the property; the out value holds it (callers rely
//          only on True answers),
//   False  the expression cannot be used for it (a negation, a contradiction, an empty
//          set, an "any" test, or a shape the function does not combine),
//   Maybe  the expression says nothing definite about it.
// Out values are written only by nodes that fix the property, so callers initialise
// them. A null expression answers False everywhere. A negation never fixes a value;
// for the two flags Not(False) is True with whatever flag its operand left.

#include "chem/search/expr.h"

namespace QZSystem {
class QZBitVector;
}

namespace QZChem {

class QZQMolBase;

using QZImpliedValueFn = const QZTriState& (*)(const QZExprBase* expr, int& value);
using QZImpliedFlagFn = const QZTriState& (*)(const QZExprBase* expr, bool& flag);
using QZExprPropertyFn = const QZTriState& (*)(const QZExprBase* expr);

// Atomic number (element leaves: kinds 5, 6, 40 to 45). Or must agree on both sides.
const QZTriState& QZExprImpliedElement(const QZExprBase* expr, int& atomicNum);
// Bond order (kinds 24, 50, 51, 54; kind 52 answers Maybe but writes its order). An Or
// with one side fixed and the other Maybe answers Maybe with the fixed side's value.
const QZTriState& QZExprImpliedBondOrder(const QZExprBase* expr, int& order);
// Aromatic flag (kinds 6, 7, 41, 45, 51, 54; kind 52 answers Maybe but writes its flag).
const QZTriState& QZExprImpliedAromaticity(const QZExprBase* expr, bool& aromatic);
// Formal charge (kinds 11, 43).
const QZTriState& QZExprImpliedCharge(const QZExprBase* expr, int& charge);
// Minimum hydrogen count (kinds 10, 42); Or as for the bond order.
const QZTriState& QZExprImpliedMinHCount(const QZExprBase* expr, int& minimum);
// Hydrogen count (kind 9: its minimum, or 1 for the bare "H" with both bounds -1, which
// sets bareH when asked for).
const QZTriState& QZExprImpliedHCount(const QZExprBase* expr, int& count, bool* bareH = nullptr);
// Ring membership (kinds 16, 40, 41, 50, 53, 54).
const QZTriState& QZExprImpliedRingMembership(const QZExprBase* expr, bool& inRing);
// Ring size (kind 17, whatever its smallest-ring flag).
const QZTriState& QZExprImpliedRingSize(const QZExprBase* expr, int& size);
// Degree with implicit hydrogens (kind 12).
const QZTriState& QZExprImpliedConnectivity(const QZExprBase* expr, int& count);
// Explicit degree (QZDegreeExpr; a QZHvyDegreeExpr, which shares its kind, gives False).
const QZTriState& QZExprImpliedDegree(const QZExprBase* expr, int& degree);

// Whether every element the expression accepts lies in the set of atomic numbers (bit
// Z set). Recursive SMARTS are looked into only when asked.
const QZTriState& QZExprElementsWithin(const QZExprBase* expr, const QZSystem::QZBitVector& elements,
                                       bool lookIntoRecursive);
const QZTriState& QZExprElementsWithinWrap(const QZExprBase* expr, const QZSystem::QZBitVector& elements,
                                           bool lookIntoRecursive);
// Sets in `named` the bit of every atomic number that an element leaf or an allowed-
// element set of the expression names, under And, Or and Not alike (numbers beyond the
// vector's size are left out). Only a candidate set: QZExprElementsWithin says whether
// every atom the expression accepts lies among them.
void QZExprNamedElements(const QZExprBase* expr, QZSystem::QZBitVector& named);
// Whether every atom the expression accepts is F, Cl, Br or I.
const QZTriState& QZExprImpliesHalogen(const QZExprBase* expr);
// The default bond of SMARTS (kinds 23 and 53).
bool QZExprIsDefaultBond(const QZExprBase* expr);
// The atomic number of an element leaf (kinds 5, 6, 40 to 45); False for every other
// node, composites included.
const QZTriState& QZExprLeafElement(const QZExprBase* expr, int& atomicNum);
// True when the function answers True for some atom expression of the query.
const QZTriState& QZQueryAnyAtom(const QZQMolBase& query, QZExprPropertyFn fn);

// The combinators the functions above are made of; each applies fn to the children of
// the node and answers False for a node of another kind.
//
// And: fn on the right child, then the left, each with its own out value. False when
// both answer False or both answer True with different values; otherwise True when
// either answers True (the left child's value when it answered True, else the right
// child's); else Maybe.
const QZTriState& QZImpliedValueAnd(const QZExprBase* expr, QZImpliedValueFn fn, int& value);
const QZTriState& QZImpliedFlagAnd(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag);
// Or, strict: True with the common value when both answer True with equal values; Maybe
// when both answer Maybe; otherwise False.
const QZTriState& QZImpliedValueOr(const QZExprBase* expr, QZImpliedValueFn fn, int& value);
const QZTriState& QZImpliedValueOr(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag);
// Or, lenient: as strict, except that one True and one Maybe give Maybe with the True
// child's value.
const QZTriState& QZImpliedValueOrLenient(const QZExprBase* expr, QZImpliedValueFn fn, int& value);
const QZTriState& QZImpliedValueOrLenient(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag);
// Not: QZTriNot of the operand's answer; the flag is what the operand wrote.
const QZTriState& QZImpliedFlagNot(const QZExprBase* expr, QZImpliedFlagFn fn, bool& flag);

}  // namespace QZChem
