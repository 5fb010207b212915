// Matching of QZSubSearchImpl: the entry points around QZSearchRun.
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "chem/perceive/carbon_grid.h"
#include "chem/search/search_run.h"
#include "system/error_handler.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

// Marks the matcher busy for one search and hands out its scratch; a search started
// while another runs on the same matcher gets a scratch of its own.
class ScratchLease {
 public:
  ScratchLease(bool& busy, QZSearchScratch& own, std::uint32_t atomBound, std::uint32_t bondBound)
      : busy_(busy), wasBusy_(busy), scratch_(wasBusy_ ? spare_ : own) {
    if (wasBusy_) {
      spare_.atomMap.assign(atomBound, nullptr);
      spare_.atomMapIdx.assign(atomBound, 0);
      spare_.bondMap.assign(bondBound, nullptr);
    }
    busy_ = true;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  ~ScratchLease() { busy_ = wasBusy_; }

  QZSearchScratch& Get() noexcept { return scratch_; }

 private:
  bool& busy_;
  bool wasBusy_;
  QZSearchScratch spare_;
  QZSearchScratch& scratch_;
};

}  // namespace

bool QZSubSearchImpl::PassesPrefilter(const QZMolBase& target) const {
  if (prefilterCount_ == 0) return true;
  std::array<std::uint8_t, kElementTableSize> left;
  std::memcpy(left.data(), elementTable_.data(), kElementTableSize);
  unsigned remaining = prefilterCount_;
  const std::unique_ptr<QZAtomIter> it(target.GetAtoms());
  for (; remaining > 0 && it->IsValid(); it->Next()) {
    const unsigned element = it->Target()->GetAtomicNum();
    if (element < kElementTableSize && left[element] > 0) {
      --left[element];
      --remaining;
    }
  }
  return remaining == 0;
}

QZSystem::QZIterBase<QZMatchBase>* QZSubSearchImpl::Match(const QZMolBase& target, bool unique) const {
  if (!IsPrepared() || !target.HasAtoms() || !PassesPrefilter(target) ||
      QZSkipRingSubSearchForGrid(target, query_))
    return new QZSystem::QZEmptyIter<QZMatchBase>;
  WarnUnpreparedTarget(target, "QZSubSearch::Match()");
  QZSearchRun::Kept kept;
  {
    ScratchLease lease(searching_, scratch_, atomIdxBound_, bondIdxBound_);
    QZSearchRun run(*this, lease.Get(), target, unique ? QZSearchRun::Mode::Unique : QZSearchRun::Mode::All, &kept);
    run.Run(wholeSteps_, 0);
  }
  if (matchLimit_ == 1024 && kept.size() == 1024)
    QZSystem::QZGlobalErrorHandler.Warning("default number of matches limit reached in substructure search");
  return new QZSystem::QZVectorOwnedPtrIter<QZMatchBase>(std::move(kept));
}

bool QZSubSearchImpl::SingleMatch(const QZMolBase& target) const {
  if (!IsPrepared() || !target.HasAtoms() || !PassesPrefilter(target) ||
      QZSkipRingSubSearchForGrid(target, query_))
    return false;
  WarnUnpreparedTarget(target, "QZSubSearch::SingleMatch()");
  ScratchLease lease(searching_, scratch_, atomIdxBound_, bondIdxBound_);
  QZSearchRun run(*this, lease.Get(), target, QZSearchRun::Mode::First, nullptr);
  return run.Run(wholeSteps_, 0);
}

bool QZSubSearchImpl::AtomMatch(const QZAtomBase& atom) const {
  if (!IsPrepared()) return false;
  const QZSearchStep& root = *rootedSteps_.front();
  if (root.atomExpr->IsEquivalent(&atom).IsFalse()) return false;
  if (liveAtoms_.size() == 1) return true;
  const QZMolBase* target = atom.GetParent();
  if (target == nullptr) return false;
  ScratchLease lease(searching_, scratch_, atomIdxBound_, bondIdxBound_);
  QZSearchRun run(*this, lease.Get(), *target, QZSearchRun::Mode::First, nullptr);
  run.Place(root.first, const_cast<QZAtomBase*>(&atom));
  WarnUnpreparedTarget(*target, "QZSubSearch::AtomMatch()");
  return run.Run(rootedSteps_, 1);
}

}  // namespace QZChem
