// Matching of QZSubSearchImpl: the entry points around QZSearchRun.
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "chem/perceive/carbon_grid.h"
#include "chem/search/internal/search_run.h"
#include "system/error_handler.h"
#include "system/vector_iterators.h"

namespace QZChem {

QZSubSearchImpl::PrefilterCounter::PrefilterCounter(const QZSubSearchImpl& matcher)
    : remaining_(matcher.prefilterCount_) {
  if (remaining_ == 0) return;
  std::memcpy(left_.data(), matcher.elementTable_.data(), kElementTableSize);
}

bool QZSubSearchImpl::PassesPrefilter(const QZMolBase& target) const {
  PrefilterCounter counter(*this);
  const std::unique_ptr<QZAtomIter> it(target.GetAtoms());
  for (; !counter.Done() && it->IsValid(); it->Next()) counter.Add(it->Target()->GetAtomicNum());
  return counter.Done();
}

// Whether the search over the target (or the part) may start: a ring query on a carbon
// lattice is skipped with a warning, else the unprepared-target warnings are given.
namespace {

bool StartSearch(const QZSubSearchImpl& matcher, const QZMolBase& target,
                 const std::span<const QZAtomBase* const>* part, const char* caller) {
  if (part == nullptr) {
    if (QZSkipRingSubSearchForGrid(target, matcher.QueryMol())) return false;
    matcher.WarnUnpreparedTarget(target, caller);
  } else {
    if (QZSkipRingSubSearchForGrid(*part, matcher.QueryMol())) return false;
    matcher.WarnUnpreparedPart(target, *part, caller);
  }
  return true;
}

}  // namespace

QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::MatchIn(const QZMolBase& target,
                                                           const std::span<const QZAtomBase* const>* part,
                                                           bool unique) const {
  if (!IsPrepared() || (part != nullptr ? part->empty() : !target.HasAtoms()))
    return new QZSystem::QZEmptyIter<QZMatchBase>;
  QZSearchRun::Kept kept;
  {
    QZSearchRun run(*this, target, unique ? QZSearchRun::Mode::Unique : QZSearchRun::Mode::All, &kept);
    if (part != nullptr) run.Restrict(*part);
    if (!run.PassesPrefilter() || !StartSearch(*this, target, part, "QZSubSearch::Match()"))
      return new QZSystem::QZEmptyIter<QZMatchBase>;
    run.Run(wholeSteps_, wholeElements_, 0);
  }
  if (matchLimit_ == 1024 && kept.size() == 1024)
    QZSystem::QZGlobalErrorHandler.Warning("default number of matches limit reached in substructure search");
  // Most searches find nothing: an empty iterator from the pool then costs no allocation.
  if (kept.empty()) return new QZSystem::QZEmptyIter<QZMatchBase>;
  return new QZSystem::QZVectorOwnedPtrIter<QZMatchBase>(std::move(kept));
}

bool QZSubSearchImpl::SingleMatchIn(const QZMolBase& target, const std::span<const QZAtomBase* const>* part) const {
  if (!IsPrepared() || (part != nullptr ? part->empty() : !target.HasAtoms())) return false;
  QZSearchRun run(*this, target, QZSearchRun::Mode::First, nullptr);
  if (part != nullptr) run.Restrict(*part);
  if (!run.PassesPrefilter() || !StartSearch(*this, target, part, "QZSubSearch::SingleMatch()")) return false;
  return run.Run(wholeSteps_, wholeElements_, 0);
}

QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::Match(const QZMolBase& target, bool unique) const {
  return MatchIn(target, nullptr, unique);
}

bool QZSubSearchImpl::SingleMatch(const QZMolBase& target) const { return SingleMatchIn(target, nullptr); }

QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::Match(const QZMolBase& target,
                                                         std::span<const QZAtomBase* const> part,
                                                         bool unique) const {
  return MatchIn(target, &part, unique);
}

bool QZSubSearchImpl::SingleMatch(const QZMolBase& target, std::span<const QZAtomBase* const> part) const {
  return SingleMatchIn(target, &part);
}

bool QZSubSearchImpl::AtomMatch(const QZAtomBase& atom) const {
  if (!IsPrepared()) return false;
  const QZSearchStep& root = *rootedSteps_.front();
  if (root.atomExpr->IsEquivalent(&atom).IsFalse()) return false;
  if (liveAtoms_.size() == 1) return true;
  const QZMolBase* target = atom.GetParent();
  if (target == nullptr) return false;
  QZSearchRun run(*this, *target, QZSearchRun::Mode::First, nullptr);
  run.Place(root.first, const_cast<QZAtomBase*>(&atom));
  WarnUnpreparedTarget(*target, "QZSubSearch::AtomMatch()");
  return run.Run(rootedSteps_, rootedElements_, 1);
}

}  // namespace QZChem
