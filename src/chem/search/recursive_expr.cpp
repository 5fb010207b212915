/*
 * Tests an atom by handing it to the owned matcher, and copies a node by copying that matcher, so
 * no two nodes share one.
 */
#include "chem/search/recursive_expr.h"

#include "chem/search/sub_search.h"
#include "chem/search/internal/sub_search_impl.h"

namespace QZChem {

QZRecursExpr::QZRecursExpr(QZSubSearch* matcher) noexcept : matcher_(matcher) {}

QZRecursExpr::QZRecursExpr(std::unique_ptr<QZSubSearch> matcher) noexcept : matcher_(std::move(matcher)) {}

// Defined here because deleting the matcher needs the complete QZSubSearch, which the header only
// forward declares.
QZRecursExpr::~QZRecursExpr() = default;

const QZTriState& QZRecursExpr::IsEquivalent(const QZBondBase*) const { return QZTriState::False; }

const QZTriState& QZRecursExpr::IsEquivalent(const QZAtomBase* atom) const {
  // The null tests run first, so a node without a matcher answers False.
  return QZTriOf(matcher_ != nullptr && atom != nullptr && matcher_->AtomMatch(*atom));
}

QZRecursExpr* QZRecursExpr::CreateCopy() const {
  if (matcher_ == nullptr) return new QZRecursExpr(nullptr);
  auto copy = std::make_unique<QZSubSearch>(*matcher_);
  QZSubSearchAccess::Impl(*copy).SetHydrogenWarnings(false);
  return new QZRecursExpr(std::move(copy));
}

const QZQMolBase* QZRecursExpr::GetQueryMol() const {
  return matcher_ != nullptr ? &matcher_->GetQueryMol() : nullptr;
}

}  // namespace QZChem
