#pragma once
// Rewrites of a freshly parsed or prepared query that make matching reject wrong
// candidates earlier without changing which molecules match:
//
// - ring constraints: an atom or bond in a ring of the query itself can only map to a
//   ring atom or bond, so it gets a ring test;
// - strengthening: an atom with more than two query neighbours gets a minimum-degree
//   test, and an And of two simple tests becomes one fused test (kinds 40 to 54);
// - screen preparation: the variant of both that the screen creators use.
//
// An expression is replaced only by one with strictly fewer nodes.

#include <memory>

namespace QZChem {

class QZExprBase;
class QZQMolBase;

// Perceives the query's rings and adds a ring test to ring atoms and, unless skipBonds,
// ring bonds (a bare ring test, a "*" atom and a certainly aromatic expression need none;
// "*" becomes the ring test).
void QZAddRingConstraintsFromQueryRings(QZQMolBase& query, bool skipBonds);
// Minimum degrees, then simplification of every atom and bond expression. True.
bool QZStrengthenSmartsQuery(QZQMolBase& query);
// Minimum degrees, ring tests for certainly aliphatic ring atoms and for ring bonds that
// say nothing about aromaticity, then the screen simplifications. True.
bool QZStrengthenQueryForScreen(QZQMolBase& query);

// Smaller equivalents of an expression, or null when there is none to offer. They may
// replace children of the tree they are given (callers pass a copy); the result belongs
// to the caller.
std::unique_ptr<QZExprBase> QZSimplifyAtomExpr(QZExprBase* expr);
std::unique_ptr<QZExprBase> QZSimplifyBondExpr(QZExprBase* expr);
std::unique_ptr<QZExprBase> QZSimplifyAtomExprForScreen(QZExprBase* expr);
std::unique_ptr<QZExprBase> QZSimplifyBondExprForScreen(QZExprBase* expr);

}  // namespace QZChem
