#pragma once
// QZRecursExpr: the recursive SMARTS node (kind 21, "$(...)"). It owns a matcher over
// the sub-pattern and accepts an atom when the sub-pattern matches with its first atom
// placed there. It never accepts a bond.

#include <memory>

#include "chem/search/expr_recursive.h"

namespace QZChem {

class QZSubSearch;

class QZRecursExpr final : public QZRecursExprBase {
 public:
  // Takes ownership of the matcher (null allowed: the node then accepts nothing).
  explicit QZRecursExpr(QZSubSearch* matcher) noexcept;
  explicit QZRecursExpr(std::unique_ptr<QZSubSearch> matcher) noexcept;
  QZRecursExpr(const QZRecursExpr&) = delete;
  QZRecursExpr& operator=(const QZRecursExpr&) = delete;
  ~QZRecursExpr() override;

  const QZTriState& IsEquivalent(const QZBondBase* bond) const override;
  const QZTriState& IsEquivalent(const QZAtomBase* atom) const override;
  // A node over a copy of the matcher whose hydrogen warnings are off, so a copied
  // pattern does not repeat them.
  QZRecursExpr* CreateCopy() const override;
  const QZQMolBase* GetQueryMol() const override;

  const QZSubSearch* GetMatcher() const noexcept { return matcher_.get(); }

 private:
  std::unique_ptr<QZSubSearch> matcher_;
};

}  // namespace QZChem
