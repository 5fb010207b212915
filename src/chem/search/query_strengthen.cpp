#include "chem/search/query_strengthen.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "chem/perceive/rings.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/expr_walk.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"

namespace QZChem {

namespace {

using ExprPtr = std::unique_ptr<QZExprBase>;
using SimplifyFn = ExprPtr (*)(QZExprBase* expr);
// A fold of the two leaves of an And; null when it does not apply to them.
using FoldFn = ExprPtr (*)(const QZExprBase& left, const QZExprBase& right);

template <class T>
const T* As(const QZExprBase* expr) {
  return dynamic_cast<const T*>(expr);
}

unsigned Nodes(const QZExprBase* expr) { return expr != nullptr ? QZCountExprNodes(expr) : 0; }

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

constexpr std::initializer_list<FoldFn> kAtomFolds = {ElementAndRing,      ElementAndOpenHCount, ElementAndMinHCount,
                                                      ElementAndCharge,    ElementAndMinDegree,  AromElementAndMinDegree,
                                                      AromElementAndRing};
constexpr std::initializer_list<FoldFn> kBondFolds = {DefaultBondAndRing, BondOrderAndRing, BondOrderAndAromatic};
constexpr std::initializer_list<FoldFn> kScreenAtomFolds = {ElementAndAromatic, ElementAndMinDegree, ElementAndCharge,
                                                            AromElementAndRing, AromElementAndMinDegree};
constexpr std::initializer_list<FoldFn> kScreenBondFolds = {BondOrderAndAromatic, BondOrderAndRing,
                                                            RingAndAromBondOrder};

// Replaces each child of more than one node by its simplification when that is smaller.
void SimplifyChildren(QZAndExpr& node, SimplifyFn simplify) {
  if (Nodes(node.GetLeft()) > 1) {
    ExprPtr left = simplify(node.GetLeft());
    if (left && Nodes(left.get()) < Nodes(node.GetLeft())) node.SetLeft(left.release());
  }
  if (Nodes(node.GetRight()) > 1) {
    ExprPtr right = simplify(node.GetRight());
    if (right && Nodes(right.get()) < Nodes(node.GetRight())) node.SetRight(right.release());
  }
}

// The first fold that applies to an And of two leaves; otherwise a copy of the And.
ExprPtr FoldOrCopy(const QZAndExpr& node, std::initializer_list<FoldFn> folds) {
  if (Nodes(&node) == 3 && node.GetLeft() != nullptr && node.GetRight() != nullptr) {
    for (FoldFn fold : folds) {
      if (ExprPtr folded = fold(*node.GetLeft(), *node.GetRight())) return folded;
    }
  }
  return std::make_unique<QZAndExpr>(Copy(node.GetLeft()), Copy(node.GetRight()));
}

ExprPtr AndTree(ExprPtr left, ExprPtr right) { return std::make_unique<QZAndExpr>(std::move(left), std::move(right)); }

// Gives the holder (a query atom or bond) the simplification of its expression when it
// is smaller.
template <class Holder>
void SimplifyHeld(Holder& holder, SimplifyFn simplify) {
  const QZExprBase* expr = holder.GetExpr();
  if (expr == nullptr) return;
  ExprPtr work = Copy(expr);
  ExprPtr simpler = simplify(work.get());
  if (simpler && Nodes(simpler.get()) < Nodes(expr)) holder.SetExpr(*simpler);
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

void SimplifyAll(QZQMolBase& query, SimplifyFn atomFn, SimplifyFn bondFn) {
  std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) SimplifyHeld(*atoms->Target(), atomFn);
  std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) SimplifyHeld(*bonds->Target(), bondFn);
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
  SimplifyAll(query, QZSimplifyAtomExpr, QZSimplifyBondExpr);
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
  SimplifyAll(query, QZSimplifyAtomExprForScreen, QZSimplifyBondExprForScreen);
  return true;
}

ExprPtr QZSimplifyAtomExpr(QZExprBase* expr) {
  if (Nodes(expr) <= 1) return nullptr;
  if (auto* conj = dynamic_cast<QZAndExpr*>(expr)) {
    SimplifyChildren(*conj, QZSimplifyAtomExpr);
    return FoldOrCopy(*conj, kAtomFolds);
  }
  if (const auto* neg = As<QZNotExpr>(expr); neg != nullptr && Nodes(expr) == 2) {
    if (const auto* ring = As<QZRingExpr>(neg->GetOperand())) return std::make_unique<QZRingExpr>(!ring->IsInRing());
  }
  return nullptr;
}

ExprPtr QZSimplifyBondExpr(QZExprBase* expr) {
  if (Nodes(expr) <= 1) return nullptr;
  if (auto* conj = dynamic_cast<QZAndExpr*>(expr)) {
    SimplifyChildren(*conj, QZSimplifyBondExpr);
    if (Nodes(conj) == 3) {
      // "~" adds nothing to the other test.
      if (As<QZConstExpr>(conj->GetRight()) != nullptr) return Copy(conj->GetLeft());
      if (As<QZConstExpr>(conj->GetLeft()) != nullptr) return Copy(conj->GetRight());
    }
    return FoldOrCopy(*conj, kBondFolds);
  }
  if (auto* neg = dynamic_cast<QZNotExpr*>(expr)) {
    QZExprBase* operand = neg->GetOperand();
    if (Nodes(expr) == 2) {
      if (const auto* ring = As<QZRingExpr>(operand)) return std::make_unique<QZRingExpr>(!ring->IsInRing());
      if (const auto* arom = As<QZAromaticExpr>(operand)) return std::make_unique<QZAromaticExpr>(!arom->IsAromatic());
      return nullptr;
    }
    ExprPtr simpler = QZSimplifyBondExpr(operand);
    if (simpler && Nodes(simpler.get()) < Nodes(operand)) return std::make_unique<QZNotExpr>(std::move(simpler));
  }
  return nullptr;
}

ExprPtr QZSimplifyAtomExprForScreen(QZExprBase* expr) {
  auto* conj = dynamic_cast<QZAndExpr*>(expr);
  if (conj == nullptr) return nullptr;
  SimplifyChildren(*conj, QZSimplifyAtomExprForScreen);
  return FoldOrCopy(*conj, kScreenAtomFolds);
}

ExprPtr QZSimplifyBondExprForScreen(QZExprBase* expr) {
  auto* conj = dynamic_cast<QZAndExpr*>(expr);
  if (conj == nullptr) return nullptr;
  SimplifyChildren(*conj, QZSimplifyBondExprForScreen);
  return FoldOrCopy(*conj, kScreenBondFolds);
}

}  // namespace QZChem
