#pragma once
// Questions about the shape of expression trees and the expressions of whole queries.
//
// A walk visits an And or Or node's right child before its left child and a Not node's
// operand; a recursive SMARTS node is looked into through its sub-pattern's query. A
// query's atoms and bonds are visited in molecule order; those without an expression
// are skipped. Null expressions are allowed everywhere and contain nothing.

#include <set>

#include "chem/search/expr.h"

namespace QZChem {

class QZQMolBase;

// A test on one node, for QZExprHasKind.
using QZExprNodeTest = bool (*)(const QZExprBase& node);
// Collects the kinds of a query's expressions into a set (QZCollectQueryAtomExprKinds
// or QZCollectQueryBondExprKinds); answers the set's size.
using QZExprKindCollector = unsigned (*)(const QZQMolBase& query, std::set<int>& kinds);

// Whether the walk reaches a node of the kind for which the test holds (no test: any
// such node). A node of the kind ends its branch whatever the test says. Inside a
// recursive node the whole sub-pattern is searched, atoms and bonds.
bool QZExprHasKind(const QZExprBase* expr, int kind, QZExprNodeTest test = nullptr);
// QZExprHasKind over the atom expressions (atoms set) and bond expressions (bonds set).
bool QZQueryHasExprKind(const QZQMolBase& query, int kind, bool atoms, bool bonds,
                        QZExprNodeTest test = nullptr);

// A stereo node with a value other than 0.
bool QZExprHasAtomStereo(const QZExprBase* expr);
// A stereo node with a cis or trans value (3, 4, 7 or 8).
bool QZExprHasBondStereo(const QZExprBase* expr);
// A hybridisation node.
bool QZExprUsesHybridization(const QZExprBase* expr);
// A node of kind 32 (which no class answers, but stored queries are checked for it).
bool QZExprHasKind32(const QZExprBase* expr);

// Whether the expression asks for hydrogen counts that need explicit hydrogens counted:
// an open "at least" hydrogen count, a minimum hydrogen count, an implicit hydrogen
// count other than 0.
bool QZExprUsesHydrogenCount(const QZExprBase* expr);
bool QZQueryUsesHydrogenCount(const QZQMolBase& query);
// Whether the expression can ask for a hydrogen atom: element 1, or an element set of
// more than one element holding 1. A negated element test (or a negated Or of two)
// names nothing.
bool QZExprNamesHydrogen(const QZExprBase* expr);
bool QZQueryNamesHydrogen(const QZQMolBase& query);

// Inserts the kind of every node into the set; for a recursive node the collector is
// called with its sub-pattern (none: the walk stops there).
void QZCollectExprKinds(const QZExprBase* expr, std::set<int>& kinds, QZExprKindCollector collector);
// The kinds of every atom (bond) expression, sub-patterns included; the set's size.
unsigned QZCollectQueryAtomExprKinds(const QZQMolBase& query, std::set<int>& kinds);
unsigned QZCollectQueryBondExprKinds(const QZQMolBase& query, std::set<int>& kinds);

// Every node counts one, composites included; a recursive node adds the nodes of every
// atom and bond expression of its sub-pattern.
unsigned QZCountExprNodes(const QZExprBase* expr);

// Clears the smallest-ring-only flag of every ring-size node the walk reaches (a
// recursive node's sub-pattern is not looked into): a screen built from the pattern
// must not depend on which ring is the smallest.
void QZResetSizeExprsInTree(QZExprBase* expr);

// "__query_source": the name of the unsigned generic data that records how a query
// molecule was made (1 from a molecule by BuildExpressions, 3 from SMARTS).
const char* QZGetQuerySourceTagName();

}  // namespace QZChem
