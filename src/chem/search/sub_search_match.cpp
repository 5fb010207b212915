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

// Runs a prepared query against a whole target or a span of its atoms and answers with a count, an
// iterator of matches or a three-valued result. Most entry points lead to MatchIn, which counts
// and can keep the matches, or to SingleMatchIn, which needs just one; AtomMatch instead starts
// its run from a given atom. Refusals come before the search: unprepared query or no atoms, then
// element needs, then the ring-on-lattice check with its warnings, then class needs.
QZSubSearchImpl::PrefilterCounter::PrefilterCounter(const QZSubSearchImpl& matcher)
    : remaining_(matcher.prefilterCount_) {
  if (remaining_ == 0) return;
  std::memcpy(left_.data(), matcher.elementTable_.data(), kElementTableSize);
}

// Feeds atomic numbers to a fresh counter and leaves the loop once the counter is done, so the
// remaining atoms are not visited. The counter is asked again at the end because the atoms may run
// out first.
bool QZSubSearchImpl::PassesPrefilter(const QZMolBase& target) const {
  PrefilterCounter counter(*this);
  const std::unique_ptr<QZAtomIter> it(target.GetAtoms());
  for (; !counter.Done() && it->IsValid(); it->Next()) counter.Add(it->Target()->GetAtomicNum());
  return counter.Done();
}

// True means the caller can answer "no match" without building a run. False settles nothing: the
// run still makes its own checks.
bool QZSubSearchImpl::ScopeRejects(const QZSearchTargetData& bound, const QZMolBase& target) const {
  // The element prefilter comes before any warning.
  if (!bound.Holds(GetElementNeeds())) return true;
  // The class needs are read after the grid check and the warnings.
  if (mayWarn_ || QZIsCarbonGridMolecule(target)) return false;
  // Reached only when no warning could be lost by refusing early. Otherwise the class needs wait
  // for HoldsNeededClasses, which the callers ask after StartSearch.
  return !bound.Holds(GetClassNeeds()) || (hasRecursiveNeeds_ && !HoldsRecursiveNeeds(bound));
}

// Whether the search over the target (or the part) may start: a ring query on a carbon
// lattice is skipped with a warning, else the unprepared-target warnings are given.
namespace {

// A null part means the whole target. The call may emit warnings, so make it once per search and
// only after the silent prefilter has passed.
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

// Returns the number of matches found; a null kept asks for the number alone. A stepBudget of 0
// sets no budget.
unsigned QZSubSearchImpl::MatchIn(const QZMolBase& target, const std::span<const QZAtomBase* const>* part, bool unique,
                                  std::uint64_t stepBudget, QZSearchRun::Kept* kept, bool* exhausted) const {
  // Cleared ahead of the early returns, so a refused search reports false and not what the
  // caller's variable held before.
  if (exhausted != nullptr) *exhausted = false;
  // An empty part gives no matches; it is not taken as the whole target, which only a null part
  // stands for.
  if (!IsPrepared() || (part != nullptr ? part->empty() : !target.HasAtoms())) return 0;
  if (part == nullptr)
    if (const QZSearchTargetData* bound = QZFindSearchTarget(target); bound != nullptr && ScopeRejects(*bound, target))
      return 0;
  unsigned found = 0;
  {
    QZSearchRun run(*this, target, unique ? QZSearchRun::Mode::Unique : QZSearchRun::Mode::All, kept);
    if (part != nullptr) run.Restrict(*part);
    // The order of the three tests matters: a target that fails the prefilter is dropped without a
    // warning, while one that fails the class needs has already had its warnings.
    if (!run.PassesPrefilter() || !StartSearch(*this, target, part, "QZSubSearch::Match()") ||
        !run.HoldsNeededClasses())
      return 0;
    if (stepBudget != 0) run.SetStepBudget(stepBudget);
    run.Run(wholeSteps_, wholeFilters_, 0);
    found = run.Found();
    if (exhausted != nullptr) *exhausted = run.Exhausted();
  }
  // Only the limit of 1024 is reported: a search limited to 500 that finds 500 stays silent, and a
  // target with exactly 1024 matches warns too.
  if (matchLimit_ == 1024 && found == 1024)
    QZSystem::QZGlobalErrorHandler.Warning("default number of matches limit reached in substructure search");
  return found;
}

// The result is never null, and the caller has to delete it. The search is complete before the
// iterator exists, so exhausted is already final on return.
QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::MatchIterIn(const QZMolBase& target,
                                                               const std::span<const QZAtomBase* const>* part,
                                                               bool unique, std::uint64_t stepBudget,
                                                               bool* exhausted) const {
  QZSearchRun::Kept kept;
  MatchIn(target, part, unique, stepBudget, &kept, exhausted);
  // Most searches find nothing: an empty iterator from the pool then costs no allocation.
  if (kept.empty()) return new QZSystem::QZEmptyIter<QZMatchBase>;
  return new QZSystem::QZVectorOwnedPtrIter<QZMatchBase>(std::move(kept));
}

// Makes the same checks in the same order as MatchIn, but keeps no matches and separates "no
// match" from "not decided within the budget".
const QZTriState& QZSubSearchImpl::SingleMatchIn(const QZMolBase& target,
                                                 const std::span<const QZAtomBase* const>* part,
                                                 std::uint64_t stepBudget) const {
  if (!IsPrepared() || (part != nullptr ? part->empty() : !target.HasAtoms())) return QZTriState::False;
  if (part == nullptr)
    if (const QZSearchTargetData* bound = QZFindSearchTarget(target); bound != nullptr && ScopeRejects(*bound, target))
      return QZTriState::False;
  QZSearchRun run(*this, target, QZSearchRun::Mode::First, nullptr);
  if (part != nullptr) run.Restrict(*part);
  if (!run.PassesPrefilter() || !StartSearch(*this, target, part, "QZSubSearch::SingleMatch()") ||
      !run.HoldsNeededClasses())
    return QZTriState::False;
  if (stepBudget != 0) run.SetStepBudget(stepBudget);
  if (run.Run(wholeSteps_, wholeFilters_, 0)) return QZTriState::True;
  // Exhaustion matters only after a run without a match: a match found within the budget is True,
  // whatever was left unexplored.
  return run.Exhausted() ? QZTriState::Maybe : QZTriState::False;
}

QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::Match(const QZMolBase& target, bool unique) const {
  return MatchIterIn(target, nullptr, unique, 0, nullptr);
}

bool QZSubSearchImpl::SingleMatch(const QZMolBase& target) const {
  return SingleMatchIn(target, nullptr, 0).IsTrue();
}

QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::Match(const QZMolBase& target,
                                                         std::span<const QZAtomBase* const> part,
                                                         bool unique) const {
  // Passing the address of the by-value span is fine because it is used only until the search
  // ends, before this call returns.
  return MatchIterIn(target, &part, unique, 0, nullptr);
}

bool QZSubSearchImpl::SingleMatch(const QZMolBase& target, std::span<const QZAtomBase* const> part) const {
  return SingleMatchIn(target, &part, 0).IsTrue();
}

// With exhausted set, the count covers just the matches found before the budget ran out.
QZMatchCount QZSubSearchImpl::CountMatches(const QZMolBase& target, bool unique, std::uint64_t stepBudget) const {
  QZMatchCount result;
  result.count = MatchIn(target, nullptr, unique, stepBudget, nullptr, &result.exhausted);
  return result;
}

const QZTriState& QZSubSearchImpl::SingleMatchWithin(const QZMolBase& target, std::uint64_t stepBudget) const {
  return SingleMatchIn(target, nullptr, stepBudget);
}

QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::MatchWithin(const QZMolBase& target, bool unique,
                                                               std::uint64_t stepBudget, bool& exhausted) const {
  return MatchIterIn(target, nullptr, unique, stepBudget, &exhausted);
}

// Tests whether the query matches with its root step's atom placed on the given atom. The root
// expression is tried first, since it needs neither the parent molecule nor a run.
bool QZSubSearchImpl::AtomMatch(const QZAtomBase& atom) const {
  if (!IsPrepared()) return false;
  const QZSearchStep& root = *rootedSteps_.front();
  // Only a definite False refuses here; Maybe goes on, as the neighbours may still decide it.
  if (root.atomExpr->IsEquivalent(&atom).IsFalse()) return false;
  if (liveAtoms_.size() == 1) return true;
  const QZMolBase* target = atom.GetParent();
  if (target == nullptr) return false;
  // The early class check is skipped when the query may warn, so that the warning below is still
  // given.
  if (!MayWarn())
    if (const QZSearchTargetData* bound = QZFindSearchTarget(*target); bound != nullptr && !bound->Holds(GetClassNeeds()))
      return false;
  QZSearchRun run(*this, *target, QZSearchRun::Mode::First, nullptr);
  run.Place(root.first, const_cast<QZAtomBase*>(&atom));
  WarnUnpreparedTarget(*target, "QZSubSearch::AtomMatch()");
  if (!run.HoldsNeededClasses()) return false;
  // Starts at step 1 because step 0, the root, was placed by hand above.
  return run.Run(rootedSteps_, rootedFilters_, 1);
}

}  // namespace QZChem
