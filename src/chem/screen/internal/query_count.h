#pragma once
// The frame every query twin of a counted screen feature shares: the recursive split
// (a one-atom query of recursive SMARTS counts the minimum over an OR of its sub-queries
// and the maximum over an AND, split again in turn) around a direct count, and the walks
// over query atoms and bonds with the values their expressions fix.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "chem/screen/query_checks.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/query_mol.h"
#include "system/type_id.h"

namespace QZChem::ScreenDetail {

// Which splits a count takes before it counts directly.
enum class Split { OrAnd, OrOnly, None };

// The count of the query under the split rule, with direct(query) for a query that does
// not split. Sub-queries nest only as deep as the SMARTS that made them, but the walk
// keeps its own stack all the same.
template <class Direct>
std::uint32_t CountWithSplit(const QZQMolBase& query, Split rule, const Direct& direct) {
  struct Frame {
    bool minimum;
    std::uint32_t value;
    QZSubQueryList subQueries;
    std::size_t next = 0;
  };
  // A frame for a query that splits; false (and the direct count in value) otherwise.
  const auto expand = [&](const QZQMolBase& q, Frame& frame, std::uint32_t& value) {
    if (rule != Split::None && QZSplitRecursiveOrQuery(frame.subQueries, q) != 0) {
      frame.minimum = true;
      frame.value = std::numeric_limits<std::uint32_t>::max();
      return true;
    }
    if (rule == Split::OrAnd && QZSplitRecursiveAndQuery(frame.subQueries, q) != 0) {
      frame.minimum = false;
      frame.value = 0;
      return true;
    }
    value = direct(q);
    return false;
  };
  const auto fold = [](Frame& frame, std::uint32_t value) {
    frame.value = frame.minimum ? std::min(frame.value, value) : std::max(frame.value, value);
  };
  std::vector<Frame> stack(1);
  std::uint32_t value = 0;
  if (!expand(query, stack.back(), value)) return value;
  for (;;) {
    Frame& top = stack.back();
    if (top.next == top.subQueries.size()) {
      value = top.value;
      stack.pop_back();
      if (stack.empty()) return value;
      fold(stack.back(), value);
      continue;
    }
    const QZQMolBase& sub = *top.subQueries[top.next++];
    Frame frame;
    if (expand(sub, frame, value))
      stack.push_back(std::move(frame));
    else
      fold(top, value);
  }
}

// The number of query atoms (bonds) for which the test holds.
template <class Test>
std::uint32_t CountQueryAtoms(const QZQMolBase& query, const Test& test) {
  std::uint32_t n = 0;
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (test(*atoms->Target())) ++n;
  return n;
}
template <class Test>
std::uint32_t CountQueryBonds(const QZQMolBase& query, const Test& test) {
  std::uint32_t n = 0;
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (test(*bonds->Target())) ++n;
  return n;
}

// Whether the expression fixes the value (the analysis answers True) to the given one.
inline bool FixesValue(QZImpliedValueFn fn, const QZExprBase* expr, int value) {
  int fixed = 0;
  return fn(expr, fixed).IsTrue() && fixed == value;
}
inline bool FixesFlag(QZImpliedFlagFn fn, const QZExprBase* expr, bool flag) {
  bool fixed = false;
  return fn(expr, fixed).IsTrue() && fixed == flag;
}
// The element the expression fixes; 0 when it fixes none.
inline int FixedElement(const QZExprBase* expr) {
  int element = 0;
  return QZExprImpliedElement(expr, element).IsTrue() ? element : 0;
}
inline bool FixesElement(const QZExprBase* expr, int element) {
  return FixesValue(&QZExprImpliedElement, expr, element);
}
// Whether every element the expression accepts is in the set. Recursive SMARTS are not
// looked into: the analysis would accept one when any atom of its pattern lies in the set,
// while only the pattern's first atom stands for the query atom ("[$(C#N)]" is a carbon).
// An element test beside a recursive SMARTS still answers for itself.
inline bool ElementsWithin(const QZExprBase* expr, const QZSystem::QZBitVector& set) {
  return QZExprElementsWithinWrap(expr, set, false).IsTrue();
}

// The query atom an atom of a query molecule is; null for any other atom.
inline const QZQAtomBase* AsQueryAtom(const QZAtomBase* atom) {
  return atom != nullptr && atom->IsOfType(QZSystem::QZTypeId<QZQAtomBase>) ? static_cast<const QZQAtomBase*>(atom)
                                                                             : nullptr;
}

}  // namespace QZChem::ScreenDetail
