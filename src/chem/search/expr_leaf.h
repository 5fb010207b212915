#pragma once
// Bases that give leaf expressions their kind, their copy and the side they do not
// test. A leaf class derives from one of them with itself as Derived and defines
//   bool Matches(const QZAtomBase& atom) const   (atom and either-side leaves)
//   bool Matches(const QZBondBase& bond) const   (bond and either-side leaves)
// which the final virtual tests call directly, so a test is one virtual call.

#include "chem/search/expr.h"

namespace QZChem {

template <class Derived, int Kind>
class QZLeafExprT : public QZExprBase {
 public:
  static constexpr int kKind = Kind;

  QZExprBase* CreateCopy() const final { return new Derived(static_cast<const Derived&>(*this)); }
  int GetKind() const final { return Kind; }
};

// Tests atoms; False on every bond.
template <class Derived, int Kind>
class QZAtomExprT : public QZLeafExprT<Derived, Kind> {
 public:
  const QZTriState& IsEquivalent(const QZBondBase*) const final { return QZTriState::False; }
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const final {
    return QZTriOf(static_cast<const Derived*>(this)->Matches(*atom));
  }
};

// Tests bonds; False on every atom.
template <class Derived, int Kind>
class QZBondExprT : public QZLeafExprT<Derived, Kind> {
 public:
  const QZTriState& IsEquivalent(const QZBondBase* bond) const final {
    return QZTriOf(static_cast<const Derived*>(this)->Matches(*bond));
  }
  const QZTriState& IsEquivalent(const QZAtomBase*) const final { return QZTriState::False; }
};

// Tests atoms and bonds alike.
template <class Derived, int Kind>
class QZEitherExprT : public QZLeafExprT<Derived, Kind> {
 public:
  const QZTriState& IsEquivalent(const QZBondBase* bond) const final {
    return QZTriOf(static_cast<const Derived*>(this)->Matches(*bond));
  }
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const final {
    return QZTriOf(static_cast<const Derived*>(this)->Matches(*atom));
  }
};

}  // namespace QZChem
