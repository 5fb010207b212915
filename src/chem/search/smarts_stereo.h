#pragma once
// Stereo marks of SMARTS expressions. Atom marks are "@" (3) and "@@" (2); bond marks
// on single bonds are "\" (1), "/" (2), "\?" (5) and "/?" (6); the parser turns the
// latter into cis (3, or 7 from marks with "?") and trans (4, or 8) tests on double
// bonds (QZSmartsParser::ApplyDoubleBondStereo). Only And trees are looked into: a mark
// under Or or Not is not a stereo requirement of the atom or bond.

#include <memory>

namespace QZChem {

class QZExprBase;

// Whether the expression is a stereo node or an And tree holding one.
bool QZExprHasStereo(const QZExprBase* expr);
// Whether the expression is, or an And tree holds, a hydrogen count of exactly one (the
// bare "H" or "H1").
bool QZExprHasUnitHCount(const QZExprBase* expr);
// Every stereo node of the And tree gets 3 when it had 2 and 2 otherwise. The root is
// replaced when it is itself a stereo node.
void QZFlipStereoExpr(std::unique_ptr<QZExprBase>& expr);
// The value of the first stereo node of the And tree, right children before left; 0
// when there is none.
int QZGetStereoExprValue(const QZExprBase* expr);

}  // namespace QZChem
