#pragma once
// QZQBase: the expression holder, the second base of query atoms and query bonds.
//
// A holder owns at most one expression. SetExpr never adopts the caller's object: the
// holder keeps a clone, taken before the expression it held is deleted, so setting an
// expression the holder already holds is safe. AdoptExpr hands a new tree over whole.

#include <memory>

#include "chem/search/expr.h"

namespace QZChem {

class QZQBase {
 public:
  virtual ~QZQBase() = default;
  // Holds a clone of expr; true.
  virtual bool SetExpr(const QZExprBase& expr) = 0;
  // Holds a clone of expr, or nothing for null; true when an expression is now held.
  virtual bool SetExpr(const QZExprBase* expr) = 0;
  // Holds expr itself, or nothing for null; true when an expression is now held.
  virtual bool AdoptExpr(std::unique_ptr<QZExprBase> expr) = 0;
  // The held expression or null; it stays owned by the holder.
  virtual const QZExprBase* GetExpr() const = 0;
  virtual QZExprBase* GetExpr() = 0;

 protected:
  QZQBase() = default;
  QZQBase(const QZQBase&) = default;
  QZQBase& operator=(const QZQBase&) = default;
};

}  // namespace QZChem
