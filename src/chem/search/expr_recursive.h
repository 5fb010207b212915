#pragma once
// QZRecursExprBase: the interface of the recursive SMARTS node (kind 21, "$(...)"), which
// owns a matcher over a whole sub-pattern and accepts an atom when the sub-pattern
// matches with its first atom placed there. The class that owns the matcher builds on
// this interface; the tree helpers and the analyses look into the sub-pattern through
// GetQueryMol and need nothing else of the matcher.

#include "chem/search/expr.h"

namespace QZChem {

class QZQMolBase;

class QZRecursExprBase : public QZExprBase {
 public:
  int GetKind() const final { return QZExprKind::Recurs; }
  // The sub-pattern's query molecule; null when the node holds no matcher.
  virtual const QZQMolBase* GetQueryMol() const = 0;

 protected:
  QZRecursExprBase() = default;
  QZRecursExprBase(const QZRecursExprBase&) = default;
  QZRecursExprBase& operator=(const QZRecursExprBase&) = default;
};

}  // namespace QZChem
