#pragma once
// QZQueryIndex: the live atoms and bonds of a query molecule, in query order and by
// index. Built once where a query is ordered, compiled or checked, so those walks
// need no iterators of their own.

#include <vector>

namespace QZChem {

class QZQAtomBase;
class QZQBondBase;
class QZQMolBase;

struct QZQueryIndex {
  explicit QZQueryIndex(const QZQMolBase& query);

  std::vector<QZQAtomBase*> atoms;      // live atoms in query order
  std::vector<QZQBondBase*> bonds;      // live bonds in query order
  std::vector<QZQAtomBase*> atomByIdx;  // by atom index; null where no live atom
  std::vector<QZQBondBase*> bondByIdx;  // by bond index; null where no live bond
};

}  // namespace QZChem
