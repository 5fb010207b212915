#include "chem/search/query_strengthen.h"

#include <memory>
#include <span>
#include <utility>

#include "chem/perceive/rings.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/expr_walk.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"

namespace QZChem {

namespace {

using ExprPtr = std::unique_ptr<QZExprBase>;
// A fold of the two leaves of an And; null when it does not apply to them.
using FoldFn = ExprPtr (*)(const QZExprBase& left, const QZExprBase& right);

template <class T>
const T* As(const QZExprBase* expr) {
  return dynamic_cast<const T*>(expr);
}

ExprPtr Copy(const QZExprBase* expr) { return ExprPtr(expr != nullptr ? expr->CreateCopy() : nullptr); }

// Applies make to the pair when one leaf is an A and the other a B, in either order.
template <class A, class B, class Make>
ExprPtr FoldPair(const QZExprBase& left, const QZExprBase& right, Make make) {
  if (const A* a = As<A>(&left)) {
    if (const B* b = As<B>(&right)) return make(*a, *b);
  }
  if (const A* a = As<A>(&right)) {
    if (const B* b = As<B>(&left)) return make(*a, *b);
  }
  return nullptr;
}

ExprPtr ElementAndRing(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZElementExpr, QZRingExpr>(l, r, [](const QZElementExpr& e, const QZRingExpr& g) -> ExprPtr {
    return std::make_unique<QZRingElemExpr>(e.GetAtomicNum(), g.IsInRing());
  });
}

// Only an open count ("H{n,}") is fused: a bounded range would lose its upper bound.
ExprPtr ElementAndOpenHCount(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZElementExpr, QZHCountExpr>(l, r, [](const QZElementExpr& e, const QZHCountExpr& h) -> ExprPtr {
    if (h.GetMin() < 0 || h.GetMax() >= 0) return nullptr;
    return std::make_unique<QZElemMinHCountExpr>(e.GetAtomicNum(), h.GetMin());
  });
}

ExprPtr ElementAndMinHCount(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZElementExpr, QZMinHCountExpr>(l, r, [](const QZElementExpr& e, const QZMinHCountExpr& h) -> ExprPtr {
    return std::make_unique<QZElemMinHCountExpr>(e.GetAtomicNum(), h.GetMin());
  });
}

ExprPtr ElementAndCharge(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZElementExpr, QZChargeExpr>(l, r, [](const QZElementExpr& e, const QZChargeExpr& c) -> ExprPtr {
    return std::make_unique<QZElemChargeExpr>(e.GetAtomicNum(), c.GetCharge());
  });
}

ExprPtr ElementAndMinDegree(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZElementExpr, QZMinDegreeExpr>(l, r, [](const QZElementExpr& e, const QZMinDegreeExpr& d) -> ExprPtr {
    return std::make_unique<QZElemMinDegreeExpr>(e.GetAtomicNum(), d.GetMin());
  });
}

ExprPtr ElementAndAromatic(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZElementExpr, QZAromaticExpr>(l, r, [](const QZElementExpr& e, const QZAromaticExpr& a) -> ExprPtr {
    return std::make_unique<QZAromElemExpr>(a.IsAromatic(), e.GetAtomicNum());
  });
}

ExprPtr AromElementAndMinDegree(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZAromElemExpr, QZMinDegreeExpr>(l, r, [](const QZAromElemExpr& e, const QZMinDegreeExpr& d) -> ExprPtr {
    return std::make_unique<QZAromElemMinDegreeExpr>(e.GetAtomicNum(), e.IsAromatic(), d.GetMin());
  });
}

ExprPtr AromElementAndRing(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZAromElemExpr, QZRingExpr>(l, r, [](const QZAromElemExpr& e, const QZRingExpr& g) -> ExprPtr {
    return std::make_unique<QZAromRingElemExpr>(e.GetAtomicNum(), e.IsAromatic(), g.IsInRing());
  });
}

ExprPtr DefaultBondAndRing(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZDefaultEdgeExpr, QZRingExpr>(l, r, [](const QZDefaultEdgeExpr&, const QZRingExpr& g) -> ExprPtr {
    return std::make_unique<QZRingDefaultEdgeExpr>(g.IsInRing());
  });
}

ExprPtr BondOrderAndRing(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZBondOrderExpr, QZRingExpr>(l, r, [](const QZBondOrderExpr& o, const QZRingExpr& g) -> ExprPtr {
    return std::make_unique<QZRingBondOrderExpr>(o.GetOrder(), g.IsInRing());
  });
}

ExprPtr BondOrderAndAromatic(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZBondOrderExpr, QZAromaticExpr>(l, r, [](const QZBondOrderExpr& o, const QZAromaticExpr& a) -> ExprPtr {
    return std::make_unique<QZAromBondOrderExpr>(o.GetOrder(), a.IsAromatic());
  });
}

ExprPtr RingAndAromBondOrder(const QZExprBase& l, const QZExprBase& r) {
  return FoldPair<QZRingExpr, QZAromBondOrderExpr>(l, r, [](const QZRingExpr& g, const QZAromBondOrderExpr& o) -> ExprPtr {
    return std::make_unique<QZAromRingBondOrderExpr>(o.GetOrder(), o.IsAromatic(), g.IsInRing());
  });
}

constexpr FoldFn kAtomFolds[] = {ElementAndRing,      ElementAndOpenHCount,    ElementAndMinHCount, ElementAndCharge,
                                 ElementAndMinDegree, AromElementAndMinDegree, AromElementAndRing};
constexpr FoldFn kBondFolds[] = {DefaultBondAndRing, BondOrderAndRing, BondOrderAndAromatic};
constexpr FoldFn kScreenAtomFolds[] = {ElementAndAromatic, ElementAndMinDegree, ElementAndCharge, AromElementAndRing,
                                       AromElementAndMinDegree};
constexpr FoldFn kScreenBondFolds[] = {BondOrderAndAromatic, BondOrderAndRing, RingAndAromBondOrder};

// What one kind of simplification may do: the folds of an And of two single nodes, in
// the order they are tried, and the rules besides.
struct Rules {
  std::span<const FoldFn> folds;
  bool andOnly;  // the screen variants look at And nodes only
  bool bond;     // bond rules: "~" drops out of an And, Not(aromatic) folds, Not looks inside
};

constexpr Rules kAtomRules{kAtomFolds, false, false};
constexpr Rules kBondRules{kBondFolds, false, true};
constexpr Rules kScreenAtomRules{kScreenAtomFolds, true, false};
constexpr Rules kScreenBondRules{kScreenBondFolds, true, false};

// One node: a leaf, or a recursive SMARTS whose sub-pattern adds nothing.
bool IsSingleNode(const QZExprBase* expr) {
  if (expr == nullptr) return false;
  switch (expr->GetKind()) {
    case QZExprKind::And:
    case QZExprKind::Or:
    case QZExprKind::Not:
      return false;
    case QZExprKind::Recurs:
      return QZCountExprNodes(expr) == 1;
    default:
      return true;
  }
}

// Simplifies the tree under the node in place, bottom up. Answers the node's smaller
// replacement, or null when the node itself stays; changed is set when anything in the
// tree was replaced. Every replacement has fewer nodes than what it replaces, so working
// in place gives what replacing each child by its simplification "when smaller" gives,
// without copying subtrees at every level.
ExprPtr Reduce(QZExprBase& node, const Rules& rules, bool& changed) {
  if (auto* conj = dynamic_cast<QZAndExpr*>(&node)) {
    if (QZExprBase* left = conj->GetLeft()) {
      if (ExprPtr simpler = Reduce(*left, rules, changed)) conj->SetLeft(simpler.release());
    }
    if (QZExprBase* right = conj->GetRight()) {
      if (ExprPtr simpler = Reduce(*right, rules, changed)) conj->SetRight(simpler.release());
    }
    const QZExprBase* left = conj->GetLeft();
    const QZExprBase* right = conj->GetRight();
    if (!IsSingleNode(left) || !IsSingleNode(right)) return nullptr;
    if (rules.bond) {
      // "~" adds nothing to the other test.
      if (As<QZConstExpr>(right) != nullptr) {
        changed = true;
        return ExprPtr(conj->ReleaseLeft());
      }
      if (As<QZConstExpr>(left) != nullptr) {
        changed = true;
        return ExprPtr(conj->ReleaseRight());
      }
    }
    for (FoldFn fold : rules.folds) {
      if (ExprPtr folded = fold(*left, *right)) {
        changed = true;
        return folded;
      }
    }
    return nullptr;
  }
  if (rules.andOnly) return nullptr;
  if (auto* neg = dynamic_cast<QZNotExpr*>(&node)) {
    QZExprBase* operand = neg->GetOperand();
    if (IsSingleNode(operand)) {
      if (const auto* ring = As<QZRingExpr>(operand)) {
        changed = true;
        return std::make_unique<QZRingExpr>(!ring->IsInRing());
      }
      if (const auto* arom = As<QZAromaticExpr>(operand); arom != nullptr && rules.bond) {
        changed = true;
        return std::make_unique<QZAromaticExpr>(!arom->IsAromatic());
      }
      return nullptr;
    }
    if (!rules.bond || operand == nullptr) return nullptr;
    if (ExprPtr simpler = Reduce(*operand, rules, changed)) return std::make_unique<QZNotExpr>(std::move(simpler));
  }
  return nullptr;
}

// The public form: a new expression, or null when there is nothing smaller to offer
// (an And comes back as a copy of itself with its children simplified).
ExprPtr Simplify(QZExprBase* expr, const Rules& rules) {
  if (expr == nullptr || IsSingleNode(expr)) return nullptr;
  const bool isAnd = expr->GetKind() == QZExprKind::And;
  if (rules.andOnly && !isAnd) return nullptr;
  bool changed = false;
  if (ExprPtr simpler = Reduce(*expr, rules, changed)) return simpler;
  return isAnd || changed ? Copy(expr) : nullptr;
}

ExprPtr AndTree(ExprPtr left, ExprPtr right) { return std::make_unique<QZAndExpr>(std::move(left), std::move(right)); }

// Gives the holder (a query atom or bond) the simplification of its expression when it
// is smaller.
template <class Holder>
void SimplifyHeld(Holder& holder, const Rules& rules) {
  const QZExprBase* expr = holder.GetExpr();
  if (expr == nullptr) return;
  ExprPtr work = Copy(expr);
  bool changed = false;
  if (ExprPtr simpler = Reduce(*work, rules, changed)) {
    holder.SetExpr(*simpler);
  } else if (changed) {
    holder.SetExpr(*work);
  }
}

bool CertainlyAromatic(const QZExprBase* expr, bool aromatic) {
  bool flag = false;
  return QZExprImpliedAromaticity(expr, flag).IsTrue() && flag == aromatic;
}

// Ring test first, as the ring constraints write it.
void AddRingTest(QZQBase& holder) {
  const QZExprBase* expr = holder.GetExpr();
  if (expr == nullptr || As<QZRingExpr>(expr) != nullptr || CertainlyAromatic(expr, true)) return;
  if (As<QZConstExpr>(expr) != nullptr) {
    holder.SetExpr(QZRingExpr(true));
    return;
  }
  holder.SetExpr(*AndTree(std::make_unique<QZRingExpr>(true), Copy(expr)));
}

// An atom with more than two neighbours can only map to an atom with at least as many
// bonds.
void AddMinimumDegrees(QZQMolBase& query) {
  std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZQAtomBase* atom = atoms->Target();
    const QZExprBase* expr = atom->GetExpr();
    if (expr == nullptr) continue;
    int neighbours = 0;
    std::unique_ptr<QZQAtomIter> nbrs(atom->GetQAtoms());
    for (; nbrs->IsValid(); nbrs->Next()) ++neighbours;
    if (neighbours > 2 && !QZExprHasKind(expr, QZExprKind::MinDegree))
      atom->SetExpr(*AndTree(Copy(expr), std::make_unique<QZMinDegreeExpr>(neighbours)));
  }
}

void SimplifyAll(QZQMolBase& query, const Rules& atomRules, const Rules& bondRules) {
  std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) SimplifyHeld(*atoms->Target(), atomRules);
  std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) SimplifyHeld(*bonds->Target(), bondRules);
}

}  // namespace

void QZAddRingConstraintsFromQueryRings(QZQMolBase& query, bool skipBonds) {
  QZAssignRingFlags(query);
  std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    if (atoms->Target()->IsInRing()) AddRingTest(*atoms->Target());
  }
  if (skipBonds) return;
  std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZQBondBase* bond = bonds->Target();
    // "~" is not special for bonds: And(ring, "~") folds back to the ring test.
    const QZExprBase* expr = bond->GetExpr();
    if (!bond->IsInRing() || expr == nullptr || As<QZRingExpr>(expr) != nullptr || CertainlyAromatic(expr, true))
      continue;
    bond->SetExpr(*AndTree(std::make_unique<QZRingExpr>(true), Copy(expr)));
  }
}

bool QZStrengthenSmartsQuery(QZQMolBase& query) {
  AddMinimumDegrees(query);
  SimplifyAll(query, kAtomRules, kBondRules);
  return true;
}

bool QZStrengthenQueryForScreen(QZQMolBase& query) {
  AddMinimumDegrees(query);
  QZAssignRingFlags(query);
  std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZQAtomBase* atom = atoms->Target();
    const QZExprBase* expr = atom->GetExpr();
    if (atom->IsInRing() && expr != nullptr && CertainlyAromatic(expr, false))
      atom->SetExpr(*AndTree(Copy(expr), std::make_unique<QZRingExpr>(true)));
  }
  std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZQBondBase* bond = bonds->Target();
    const QZExprBase* expr = bond->GetExpr();
    if (!bond->IsInRing() || expr == nullptr) continue;
    if (!QZExprHasKind(expr, QZExprKind::Aromatic) || CertainlyAromatic(expr, false))
      bond->SetExpr(*AndTree(Copy(expr), std::make_unique<QZRingExpr>(true)));
  }
  SimplifyAll(query, kScreenAtomRules, kScreenBondRules);
  return true;
}

ExprPtr QZSimplifyAtomExpr(QZExprBase* expr) { return Simplify(expr, kAtomRules); }
ExprPtr QZSimplifyBondExpr(QZExprBase* expr) { return Simplify(expr, kBondRules); }
ExprPtr QZSimplifyAtomExprForScreen(QZExprBase* expr) { return Simplify(expr, kScreenAtomRules); }
ExprPtr QZSimplifyBondExprForScreen(QZExprBase* expr) { return Simplify(expr, kScreenBondRules); }

}  // namespace QZChem
