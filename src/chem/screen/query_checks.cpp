/*
 * Answers structural questions about a query from its expression trees. The two split functions
 * take apart a one-atom query through the shared walk in Split, the element checks ask whether
 * expressions fix an element, and the kind checks compare collected expression kinds with an
 * allowed set. For matches, QZFixedElementAtoms first builds a table by atom index, which
 * QZMatchHasUndefinedElement then reads for each matched target.
 */
#include "chem/screen/query_checks.h"

#include <deque>
#include <memory>

#include "chem/model/match.h"
#include "chem/screen/internal/fixed_elements.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/expr_logic.h"
#include "chem/search/expr_recursive.h"
#include "chem/search/expr_walk.h"
#include "chem/search/query_mol.h"
#include "system/type_id.h"

namespace QZChem {
namespace {

// The expression of a query's only atom; null when the query has another number of
// atoms or the atom has no expression.
const QZExprBase* OnlyAtomExpr(const QZQMolBase& query) {
  if (query.NumAtoms() != 1) return nullptr;
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  return atoms->IsValid() ? atoms->Target()->GetExpr() : nullptr;
}

const QZQMolBase* SubQuery(const QZExprBase& node) {
  return static_cast<const QZRecursExprBase&>(node).GetQueryMol();
}

// The split shared by OR and AND: a breadth-first walk over the nodes of the kind
// (combine), collecting recursive operands, passing over NOT operands when skipNot, and
// failing on anything else. A recursive node without a sub-query fails too: there is
// nothing to hand out for it.
std::uint32_t Split(QZSubQueryList& subQueries, const QZQMolBase& query, int combine, bool skipNot) {
  subQueries.clear();
  const QZExprBase* top = OnlyAtomExpr(query);
  if (top == nullptr) return 0;
  if (top->GetKind() != combine) return 0;
  // Only nodes of kind combine enter the queue, here and below; the casts in the loop depend on
  // it.
  std::deque<const QZExprBase*> queue{top};
  // Drops sub-queries collected before the failure, so that a caller never sees a partial list.
  const auto fail = [&] {
    subQueries.clear();
    return 0u;
  };
  while (!queue.empty()) {
    const QZExprBase* node = queue.front();
    queue.pop_front();
    const QZExprBase* operands[2];
    if (combine == QZExprKind::Or) {
      operands[0] = static_cast<const QZOrExpr*>(node)->GetLeft();
      operands[1] = static_cast<const QZOrExpr*>(node)->GetRight();
    } else {
      operands[0] = static_cast<const QZAndExpr*>(node)->GetLeft();
      operands[1] = static_cast<const QZAndExpr*>(node)->GetRight();
    }
    // Nested nodes wait in the queue while recursive operands are taken at once. For OR(OR(A, B),
    // C) the first round queues the inner OR and stores C, the second stores A and B, giving C, A,
    // B.
    for (const QZExprBase* operand : operands) {
      if (operand == nullptr) return fail();
      const int kind = operand->GetKind();
      if (kind == QZExprKind::Recurs) {
        const QZQMolBase* sub = SubQuery(*operand);
        if (sub == nullptr) return fail();
        subQueries.push_back(sub);
      } else if (kind == combine) {
        queue.push_back(operand);
      } else if (!(skipNot && kind == QZExprKind::Not)) {
        return fail();
      }
    }
  }
  return static_cast<std::uint32_t>(subQueries.size());
}

bool FixesElement(const QZExprBase* expr) {
  int element = 0;
  return QZExprImpliedElement(expr, element).IsTrue();
}

// An empty set of kinds passes; the bond check relies on this for queries without bonds, while the
// atom check rules it out beforehand.
bool AllIn(const std::set<int>& kinds, const std::set<int>& allowed) {
  for (const int kind : kinds)
    if (allowed.count(kind) == 0) return false;
  return true;
}

}  // namespace

std::uint32_t QZSplitRecursiveOrQuery(QZSubQueryList& subQueries, const QZQMolBase& query) {
  // The lone recursive case returns without reaching Split, so the list has to be cleared here
  // too.
  subQueries.clear();
  const QZExprBase* top = OnlyAtomExpr(query);
  if (top != nullptr && top->GetKind() == QZExprKind::Recurs) {
    if (const QZQMolBase* sub = SubQuery(*top); sub != nullptr) subQueries.push_back(sub);
    return static_cast<std::uint32_t>(subQueries.size());
  }
  return Split(subQueries, query, QZExprKind::Or, false);
}

std::uint32_t QZSplitRecursiveAndQuery(QZSubQueryList& subQueries, const QZQMolBase& query) {
  return Split(subQueries, query, QZExprKind::And, true);
}

bool QZQueryHasUndefinedElement(const QZQMolBase& query) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (!FixesElement(atoms->Target()->GetExpr())) return true;
  return false;
}

// Gives a table by atom index in which a slot stays false when no atom has that index, when the
// atom is not a query atom, or when its element is open. Callers testing many matches on one query
// can build it once and pass it to QZMatchHasUndefinedElement.
std::vector<bool> QZFixedElementAtoms(const QZQMolBase& query) {
  std::vector<bool> fixed(query.GetMaxAtomIdx(), false);
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZQAtomBase* atom = atoms->Target();
    if (!atom->IsOfType(QZSystem::QZTypeId<QZQAtomBase>)) continue;
    const unsigned idx = atom->GetIdx();
    if (idx < fixed.size()) fixed[idx] = FixesElement(atom->GetExpr());
  }
  return fixed;
}

bool QZMatchHasUndefinedElement(const std::vector<bool>& fixed, const QZMatchBase& match) {
  const std::unique_ptr<QZSystem::QZIterBase<QZAtomMatchPair>> pairs(match.GetAtoms());
  for (; pairs->IsValid(); pairs->Next()) {
    const QZAtomBase* target = pairs->Target()->target;
    // A pair without a target counts as undefined, as does an index beyond the table, so doubt
    // always answers true.
    if (target == nullptr) return true;
    const unsigned idx = target->GetIdx();
    if (idx >= fixed.size() || !fixed[idx]) return true;
  }
  return false;
}

// Rebuilds the table on every call, which suits a single match.
bool QZScreenMatchHasUndefinedElement(const QZQMolBase& query, const QZMatchBase& match) {
  return QZMatchHasUndefinedElement(QZFixedElementAtoms(query), match);
}

bool QZQueryUsesOnlyAtomExprKinds(const QZQMolBase& query, const std::set<int>& allowed) {
  if (query.NumAtoms() == 0) return false;
  std::set<int> kinds;
  // Without this test a query yielding no kinds would pass AllIn for any allowed set.
  if (QZCollectQueryAtomExprKinds(query, kinds) == 0) return false;
  return AllIn(kinds, allowed);
}

bool QZQueryUsesOnlyBondExprKinds(const QZQMolBase& query, const std::set<int>& allowed) {
  std::set<int> kinds;
  const bool collected = QZCollectQueryBondExprKinds(query, kinds) != 0;
  const bool bonds = query.NumBonds() != 0;
  // Bonds and collected kinds must be both present or both absent. Three bonds with no kinds fail
  // here; no bonds and no kinds go on to AllIn, which accepts the empty set.
  if (bonds != collected) return false;
  return AllIn(kinds, allowed);
}

// A single atom with an expression and no bonds is complete, since the bond loop then has nothing
// to refuse.
bool QZQueryIsComplete(const QZQMolBase& query) {
  if (query.NumAtoms() == 0) return false;
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (atoms->Target()->GetExpr() == nullptr) return false;
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (bonds->Target()->GetExpr() == nullptr) return false;
  return true;
}

}  // namespace QZChem
