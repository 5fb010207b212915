/*
 * Answers questions about query expression trees by inspecting their nodes, without matching them
 * against a molecule. An explicit stack walks the And, Or and Not nodes of one tree. A recursive
 * node holds a whole query, so the searches hand its sub-pattern to a per-query function that
 * loops over its atoms or bonds and calls back into the tree walk. Call depth therefore grows with
 * the nesting of sub-patterns, not with the height of a tree. The yes-or-no searches stop at the
 * first hit, and only the size reset changes a tree.
 */
#include "chem/search/expr_walk.h"

#include <memory>
#include <vector>

#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"

namespace QZChem {

namespace {

// The expressions still to visit. A walk pushes the left child before the right one, so
// the right child comes out first.
class ExprStack {
 public:
  explicit ExprStack(const QZExprBase* root) {
    stack_.reserve(16);
    Push(root);
  }
  bool Pop(const QZExprBase*& node) {
    if (stack_.empty()) return false;
    node = stack_.back();
    stack_.pop_back();
    return true;
  }
  // Null is dropped here, so a null root gives an empty walk, a half-built tree can be walked, and
  // Pop never hands out null.
  void Push(const QZExprBase* node) {
    if (node != nullptr) stack_.push_back(node);
  }
  // The children of an And, Or or Not node; false for any other node.
  bool PushChildren(const QZExprBase& node) {
    switch (node.GetKind()) {
      case QZExprKind::And: {
        const auto& n = static_cast<const QZAndExpr&>(node);
        Push(n.GetLeft());
        Push(n.GetRight());
        return true;
      }
      case QZExprKind::Or: {
        const auto& n = static_cast<const QZOrExpr&>(node);
        Push(n.GetLeft());
        Push(n.GetRight());
        return true;
      }
      case QZExprKind::Not:
        Push(static_cast<const QZNotExpr&>(node).GetOperand());
        return true;
      default:
        // Leaves and recursive nodes both end up here; callers that care about sub-patterns check
        // for Recurs themselves.
        return false;
    }
  }

 private:
  std::vector<const QZExprBase*> stack_;
};

// The sub-pattern of a recursive node; null when it has none.
const QZQMolBase* SubQuery(const QZExprBase& node) {
  // The cast yields null for a node of another class, so such a node simply has no sub-pattern.
  const auto* recursive = dynamic_cast<const QZRecursExprBase*>(&node);
  return recursive != nullptr ? recursive->GetQueryMol() : nullptr;
}

// Calls visit(expr) for each atom (bond) expression of the query until visit answers true.
template <class Visit>
bool AnyAtomExpr(const QZQMolBase& query, Visit visit) {
  // The iterator is owned here and freed on the early return too. Atoms without an expression are
  // skipped, so visit never receives null.
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (const QZExprBase* expr = atoms->Target()->GetExpr(); expr != nullptr && visit(expr)) return true;
  return false;
}

template <class Visit>
bool AnyBondExpr(const QZQMolBase& query, Visit visit) {
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (const QZExprBase* expr = bonds->Target()->GetExpr(); expr != nullptr && visit(expr)) return true;
  return false;
}

bool IsElementTest(const QZExprBase* node) { return node != nullptr && node->GetKind() == QZExprKind::Element; }

}  // namespace

// Searches the tree and the sub-patterns below it for a node of the given kind that also passes
// test; a null test accepts any node of that kind.
bool QZExprHasKind(const QZExprBase* expr, int kind, QZExprNodeTest test) {
  ExprStack stack(expr);
  for (const QZExprBase* node; stack.Pop(node);) {
    if (node->GetKind() == kind) {
      if (test == nullptr || test(*node)) return true;
      // A node of the wanted kind that fails the test is not searched further, so its children are
      // not pushed.
      continue;
    }
    if (stack.PushChildren(*node)) continue;
    if (node->GetKind() == QZExprKind::Recurs) {
      const QZQMolBase* sub = SubQuery(*node);
      // Both flags are true, so the atoms and the bonds of the sub-pattern are searched whichever
      // side the outer expression belongs to.
      if (sub != nullptr && QZQueryHasExprKind(*sub, kind, true, true, test)) return true;
    }
  }
  return false;
}

// Calls SetSmallestRing(false) on each Size node of this tree. Recursive nodes are not entered, so
// sub-patterns keep their settings.
void QZResetSizeExprsInTree(QZExprBase* expr) {
  // The walk hands out const nodes of a tree the caller passed as mutable.
  ExprStack stack(expr);
  for (const QZExprBase* node; stack.Pop(node);)
    if (node->GetKind() == QZExprKind::Size)
      const_cast<QZSizeExpr*>(static_cast<const QZSizeExpr*>(node))->SetSmallestRing(false);
    else
      stack.PushChildren(*node);
}

// Atoms are searched before bonds, and the bonds are left alone once an atom has matched. With
// both flags false the answer is false.
bool QZQueryHasExprKind(const QZQMolBase& query, int kind, bool atoms, bool bonds, QZExprNodeTest test) {
  const auto has = [&](const QZExprBase* expr) { return QZExprHasKind(expr, kind, test); };
  return (atoms && AnyAtomExpr(query, has)) || (bonds && AnyBondExpr(query, has));
}

bool QZExprHasAtomStereo(const QZExprBase* expr) {
  return QZExprHasKind(expr, QZExprKind::Stereo, [](const QZExprBase& node) {
    // A stereo node holding 0 does not count, and the walk goes on to the other nodes.
    return static_cast<const QZStereoExpr&>(node).GetStereo() != 0;
  });
}

bool QZExprHasBondStereo(const QZExprBase* expr) {
  return QZExprHasKind(expr, QZExprKind::Stereo, [](const QZExprBase& node) {
    const int value = static_cast<const QZStereoExpr&>(node).GetStereo();
    // Only the cis and trans marks of double bonds count. A value of 1, 2, 5 or 6, the marks of
    // single bonds, leaves the answer false.
    return value == 3 || value == 4 || value == 7 || value == 8;
  });
}

bool QZExprUsesHybridization(const QZExprBase* expr) { return QZExprHasKind(expr, QZExprKind::Hyb); }

bool QZExprHasKind32(const QZExprBase* expr) { return QZExprHasKind(expr, QZExprKind::Kind32); }

// Not is walked like And and Or, so a hydrogen test counts whether or not it is negated.
bool QZExprUsesHydrogenCount(const QZExprBase* expr) {
  ExprStack stack(expr);
  for (const QZExprBase* node; stack.Pop(node);) {
    if (stack.PushChildren(*node)) continue;
    switch (node->GetKind()) {
      case QZExprKind::HCount: {
        const auto& count = static_cast<const QZHCountExpr&>(*node);
        // Counts only when there is a lower bound and a negative maximum: minimum 1 with maximum
        // -1 answers true, minimum 1 with maximum 1 does not.
        if (count.GetMin() >= 0 && count.GetMax() < 0) return true;
        break;
      }
      case QZExprKind::MinHCount:
      case QZExprKind::ElemMinHCount:
        return true;
      case QZExprKind::Implicit:
        if (static_cast<const QZImplicitExpr&>(*node).GetCount() != 0) return true;
        break;
      case QZExprKind::Recurs:
        if (const QZQMolBase* sub = SubQuery(*node); sub != nullptr && QZQueryUsesHydrogenCount(*sub)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

bool QZQueryUsesHydrogenCount(const QZQMolBase& query) { return AnyAtomExpr(query, QZExprUsesHydrogenCount); }

// Unlike the other walks, this one treats Not specially, because excluding an element is not the
// same as naming it.
bool QZExprNamesHydrogen(const QZExprBase* expr) {
  ExprStack stack(expr);
  for (const QZExprBase* node; stack.Pop(node);) {
    switch (node->GetKind()) {
      case QZExprKind::And:
      case QZExprKind::Or:
        stack.PushChildren(*node);
        break;
      case QZExprKind::Not: {
        const QZExprBase* operand = static_cast<const QZNotExpr&>(*node).GetOperand();
        // A negated single element is skipped whatever its number, so Not of element 1 does not
        // name hydrogen.
        if (IsElementTest(operand)) break;
        if (operand != nullptr && operand->GetKind() == QZExprKind::Or) {
          const auto& either = static_cast<const QZOrExpr&>(*operand);
          // The same holds for Not over an Or of exactly two element tests, such as elements 1 and
          // 6. Any other operand is walked as if it were not negated.
          if (IsElementTest(either.GetLeft()) && IsElementTest(either.GetRight())) break;
        }
        stack.Push(operand);
        break;
      }
      case QZExprKind::Element:
        if (static_cast<const QZElementExpr&>(*node).GetAtomicNum() == 1) return true;
        break;
      case QZExprKind::AllowedElements: {
        const QZSystem::QZBitVector& allowed = static_cast<const QZAllowedElementsExpr&>(*node).GetAllowed();
        // Bit 1 counts only beside at least one other bit: a set of 1 and 6 answers true, a set of
        // 1 alone does not.
        if (allowed.CountBits() > 1 && allowed.IsBitOn(1)) return true;
        break;
      }
      case QZExprKind::Recurs:
        if (const QZQMolBase* sub = SubQuery(*node); sub != nullptr && QZQueryNamesHydrogen(*sub)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

bool QZQueryNamesHydrogen(const QZQMolBase& query) { return AnyAtomExpr(query, QZExprNamesHydrogen); }

// Adds the kind of every node in this tree, composites included. The collector decides what is
// gathered from a sub-pattern; when it is null, only the Recurs kind itself is recorded.
void QZCollectExprKinds(const QZExprBase* expr, std::set<int>& kinds, QZExprKindCollector collector) {
  ExprStack stack(expr);
  for (const QZExprBase* node; stack.Pop(node);) {
    kinds.insert(node->GetKind());
    if (stack.PushChildren(*node)) continue;
    if (node->GetKind() == QZExprKind::Recurs && collector != nullptr) {
      if (const QZQMolBase* sub = SubQuery(*node); sub != nullptr) collector(*sub, kinds);
    }
  }
}

// Passes itself as the collector, so sub-patterns at any depth add their atom kinds to the same
// set.
unsigned QZCollectQueryAtomExprKinds(const QZQMolBase& query, std::set<int>& kinds) {
  AnyAtomExpr(query, [&](const QZExprBase* expr) {
    QZCollectExprKinds(expr, kinds, QZCollectQueryAtomExprKinds);
    // Answering false keeps the loop going through all the atoms.
    return false;
  });
  // This is the size of the whole set, including kinds the caller had already put in it.
  return static_cast<unsigned>(kinds.size());
}

// The counterpart for bonds: from a sub-pattern it gathers bond expressions only.
unsigned QZCollectQueryBondExprKinds(const QZQMolBase& query, std::set<int>& kinds) {
  AnyBondExpr(query, [&](const QZExprBase* expr) {
    QZCollectExprKinds(expr, kinds, QZCollectQueryBondExprKinds);
    return false;
  });
  return static_cast<unsigned>(kinds.size());
}

// Counts composites, leaves and recursive nodes, plus the nodes in the atom and bond expressions
// of sub-patterns. An And of a leaf and a recursive node whose sub-pattern has two one-leaf atoms
// and a one-leaf bond gives 3 + 2 + 1 = 6. Null gives 0.
unsigned QZCountExprNodes(const QZExprBase* expr) {
  unsigned count = 0;
  ExprStack stack(expr);
  for (const QZExprBase* node; stack.Pop(node);) {
    ++count;
    if (stack.PushChildren(*node)) continue;
    if (node->GetKind() != QZExprKind::Recurs) continue;
    const QZQMolBase* sub = SubQuery(*node);
    if (sub == nullptr) continue;
    const auto add = [&](const QZExprBase* part) {
      count += QZCountExprNodes(part);
      return false;
    };
    AnyAtomExpr(*sub, add);
    AnyBondExpr(*sub, add);
  }
  return count;
}

// The text is a string literal, so the pointer stays valid for the whole run and must not be
// freed.
const char* QZGetQuerySourceTagName() { return "__query_source"; }

}  // namespace QZChem
