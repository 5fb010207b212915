#pragma once
// Analyses of query molecules shared by the query twins of screen features and by the
// screen creators' query checks: splitting a one-atom query of recursive SMARTS into its
// sub-queries, whether a query (or a match found on one) leaves elements open, and which
// expression kinds a query uses.

#include <cstdint>
#include <set>
#include <vector>

namespace QZChem {

class QZMatchBase;
class QZQMolBase;

// Sub-queries of a recursive SMARTS split: the query molecules held by the recursive
// expressions' matchers, valid as long as the query they came from.
using QZSubQueryList = std::vector<const QZQMolBase*>;

// A one-atom query whose expression is one recursive SMARTS, or an OR of them however
// nested: the sub-queries in breadth-first order, left before right, and their number.
// Anything else (another atom count, another kind anywhere in the OR tree, a missing
// operand) answers 0 with the list empty.
std::uint32_t QZSplitRecursiveOrQuery(QZSubQueryList& subQueries, const QZQMolBase& query);
// The same for a one-atom query whose expression is an AND of recursive SMARTS, where a
// NOT operand is passed over; a lone recursive SMARTS answers 0.
std::uint32_t QZSplitRecursiveAndQuery(QZSubQueryList& subQueries, const QZQMolBase& query);

// Whether some query atom's expression does not fix its element (an atom without an
// expression included); false for a query without atoms.
bool QZQueryHasUndefinedElement(const QZQMolBase& query);
// For a match found with the query molecule as the target: whether some matched atom
// corresponds (by index) to no query atom of the query, or to one whose expression does
// not fix its element.
bool QZScreenMatchHasUndefinedElement(const QZQMolBase& query, const QZMatchBase& match);

// Whether the query has atoms, its atom expressions use at least one kind, and every
// kind they use (sub-patterns of recursive SMARTS included) is in the allowed set.
bool QZQueryUsesOnlyAtomExprKinds(const QZQMolBase& query, const std::set<int>& allowed);
// Whether every kind the bond expressions use is in the allowed set. A query without
// bonds and bond kinds passes whatever the set; bonds without kinds, or kinds without
// bonds, do not.
bool QZQueryUsesOnlyBondExprKinds(const QZQMolBase& query, const std::set<int>& allowed);

// Whether the query has atoms and every atom and bond carries an expression.
bool QZQueryIsComplete(const QZQMolBase& query);

}  // namespace QZChem
