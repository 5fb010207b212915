#pragma once
// The query-molecule factory: code that needs a query molecule asks for one by kind
// number and never names an implementation class. The caller owns the result.
//
// Query kinds: only 1, the query molecule; any other number is reported as the warning
// "nonexistent QZQMolBase type requested" and gives kind 1.

namespace QZChem {

class QZMolBase;
class QZQMolBase;

// A new empty query molecule.
QZQMolBase* QZNewQueryMol(unsigned kind);
// A new query molecule copied from the source (generic data, live atoms and bonds,
// coordinates, groups), whose atoms and bonds hold no expressions yet.
QZQMolBase* QZNewQueryMolCopy(const QZMolBase& source, unsigned kind);

}  // namespace QZChem
