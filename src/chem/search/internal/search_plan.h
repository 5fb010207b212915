#pragma once
// Compiling an ordered query (QZOrderAtomsForSearch) into a plan of search steps.

namespace QZChem {

class QZQMolBase;
class QZStepPool;
struct QZSearchStep;

// Builds the plan from the order numbers (tag 49; an element without one counts as 0)
// with steps from the pool, and answers its first step (null for a query without
// atoms). Repeatedly takes the unplaced atom s and the unplaced bond t with the smallest
// numbers (the first in query order among equals): s alone or first gives a root step;
// equal numbers give an extension to s over t; t first gives a ring-closure step (a
// loose-bond step when neither end is placed yet).
QZSearchStep* QZBuildSearchPlan(const QZQMolBase& query, QZStepPool& pool);

}  // namespace QZChem
