#pragma once
// The per-index form of QZScreenMatchHasUndefinedElement, for counting many matches on
// one query: the element check of each query atom is made once.

#include <vector>

namespace QZChem {

class QZMatchBase;
class QZQMolBase;

// By atom index: whether the query has a query atom with that index whose expression
// fixes its element.
std::vector<bool> QZFixedElementAtoms(const QZQMolBase& query);
// Whether some target atom of the match has no entry set in fixed (a null target or an
// index beyond the table included).
bool QZMatchHasUndefinedElement(const std::vector<bool>& fixed, const QZMatchBase& match);

}  // namespace QZChem
