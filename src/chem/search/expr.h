#pragma once
// QZExprBase: a node of a query expression, the small tree that decides whether a
// target atom or bond may stand in for a query atom or query bond.
//
// A node answers True, False or Maybe for an atom and for a bond; the matcher accepts a
// candidate whose answer is not False. Nodes own their children; an expression is owned
// by exactly one holder (a query atom or bond, a parent node, or the caller of
// CreateCopy). The node classes and their constructors are listed in expressions.h.

#include "chem/search/tri_state.h"
#include "system/type_id.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;

// Kind codes. They are the tags under which the binary format stores expressions, so
// they never change. Degree and heavy degree share 13; no class answers 30, 32 to 39
// or 46 to 49 (32 is still looked for by QZExprHasKind32).
namespace QZExprKind {
inline constexpr int And = 1;
inline constexpr int Or = 2;
inline constexpr int Not = 3;
inline constexpr int Const = 4;
inline constexpr int Element = 5;
inline constexpr int AromElem = 6;
inline constexpr int Aromatic = 7;
inline constexpr int Mass = 8;
inline constexpr int HCount = 9;
inline constexpr int MinHCount = 10;
inline constexpr int Charge = 11;
inline constexpr int Connect = 12;
inline constexpr int Degree = 13;
inline constexpr int HvyDegree = 13;
inline constexpr int MinDegree = 14;
inline constexpr int Implicit = 15;
inline constexpr int Ring = 16;
inline constexpr int Size = 17;
inline constexpr int RingBondCount = 18;
inline constexpr int Valence = 19;
inline constexpr int Hyb = 20;
inline constexpr int Recurs = 21;
inline constexpr int Stereo = 22;
inline constexpr int DefaultEdge = 23;
inline constexpr int BondOrder = 24;
inline constexpr int Metal = 25;
inline constexpr int Halogen = 26;
inline constexpr int IntType = 27;
inline constexpr int StringType = 28;
inline constexpr int SymClass = 29;
inline constexpr int AllowedElements = 31;
inline constexpr int Kind32 = 32;
inline constexpr int RingElem = 40;
inline constexpr int AromRingElem = 41;
inline constexpr int ElemMinHCount = 42;
inline constexpr int ElemCharge = 43;
inline constexpr int ElemMinDegree = 44;
inline constexpr int AromElemMinDegree = 45;
inline constexpr int RingBondOrder = 50;
inline constexpr int AromBondOrder = 51;
inline constexpr int AromOrBondOrder = 52;
inline constexpr int RingDefaultEdge = 53;
inline constexpr int AromRingBondOrder = 54;
inline constexpr int HCountChange = 55;
inline constexpr int FormalChargeChange = 56;
inline constexpr int AtomParityChange = 57;
}  // namespace QZExprKind

class QZExprBase {
 public:
  // Destroys the children the node owns.
  virtual ~QZExprBase() = default;
  // The node's test on a bond and on an atom (never null).
  virtual const QZTriState& IsEquivalent(const QZBondBase* bond) const = 0;
  virtual const QZTriState& IsEquivalent(const QZAtomBase* atom) const = 0;
  // A deep copy, owned by the caller.
  virtual QZExprBase* CreateCopy() const = 0;
  // The kind code of the node's class (QZExprKind).
  virtual int GetKind() const = 0;

 protected:
  QZExprBase() = default;
  QZExprBase(const QZExprBase&) = default;
  QZExprBase& operator=(const QZExprBase&) = default;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZExprBase, "class QZChem::QZExprBase");
