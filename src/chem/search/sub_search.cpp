/*
 * Each call is a thin forward to the QZSubSearchImpl that the object owns, so search state and
 * logic live there and this layer adds none. The constructors first create an empty implementation
 * and then fill it from a query or from another matcher. The matching calls pass their arguments
 * through unchanged, along with the implementation's answer, and can be made on an empty matcher
 * since impl_ is set by the constructors.
 */
#include "chem/search/sub_search.h"

#include "chem/search/internal/sub_search_impl.h"

namespace QZChem {

QZSubSearch::QZSubSearch() : impl_(std::make_unique<QZSubSearchImpl>()) {}

QZSubSearch::QZSubSearch(const QZQMolBase& query) : QZSubSearch() {
  // Returning here leaves the empty implementation made by the delegated constructor, so the
  // object stays usable and IsValid reports false.
  if (!QZCheckQueryExpressions(query, "QZSubSearch")) return;
  impl_->QueryMol().Assign(query);
  // The result is not needed: IsValid asks the implementation whether it is prepared.
  impl_->Prepare();
}

QZSubSearch::QZSubSearch(const QZSubSearch& other) : QZSubSearch() { impl_->CopyFrom(*other.impl_); }

// Defaulted here rather than in the header because unique_ptr needs the complete QZSubSearchImpl
// to delete it.
QZSubSearch::~QZSubSearch() = default;

bool QZSubSearch::SetMatchLimit(unsigned limit) {
  // No limit is refused, so the caller gets true whatever the value.
  impl_->SetMatchLimit(limit);
  return true;
}

unsigned QZSubSearch::GetMatchLimit() const { return impl_->GetMatchLimit(); }

const QZQMolBase& QZSubSearch::GetQueryMol() const { return impl_->QueryMol(); }

bool QZSubSearch::IsValid() const { return impl_->IsPrepared(); }

QZSystem::QZIterBase<QZMatchBase>* QZSubSearch::Match(const QZMolBase& target, bool unique) const {
  return impl_->Match(target, unique);
}

bool QZSubSearch::SingleMatch(const QZMolBase& target) const { return impl_->SingleMatch(target); }

QZSystem::QZIterBase<QZMatchBase>* QZSubSearch::Match(const QZMolBase& target,
                                                     std::span<const QZAtomBase* const> part, bool unique) const {
  return impl_->Match(target, part, unique);
}

bool QZSubSearch::SingleMatch(const QZMolBase& target, std::span<const QZAtomBase* const> part) const {
  return impl_->SingleMatch(target, part);
}

bool QZSubSearch::AtomMatch(const QZAtomBase& atom) const { return impl_->AtomMatch(atom); }

QZMatchCount QZSubSearch::CountMatches(const QZMolBase& target, bool unique, std::uint64_t stepBudget) const {
  return impl_->CountMatches(target, unique, stepBudget);
}

const QZTriState& QZSubSearch::SingleMatchWithin(const QZMolBase& target, std::uint64_t stepBudget) const {
  return impl_->SingleMatchWithin(target, stepBudget);
}

QZSystem::QZIterBase<QZMatchBase>* QZSubSearch::MatchWithin(const QZMolBase& target, bool unique,
                                                            std::uint64_t stepBudget, bool& exhausted) const {
  return impl_->MatchWithin(target, unique, stepBudget, exhausted);
}

}  // namespace QZChem
