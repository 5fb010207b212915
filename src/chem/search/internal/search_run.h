#pragma once
// QZSearchRun: one search of a prepared matcher over one target (internal to the
// matcher). A depth-first backtracking over the steps of a plan, kept on an explicit
// stack of choice points (one per step), so a large query never deepens the call stack.
//
// The run borrows a scratch of the calling thread, so it only reads the matcher; it
// leaves every map entry null and every used mark 0 when it ends, however it ends. Under a
// QZSearchTargetScope of the target it reads the scope's lists of atoms and neighbours
// instead of listing them itself.
//
// Steps: each free target atom taken up as a candidate for a query atom (of the element the
// step's atom expression implies, if any) and each ring closure looked up counts one. A run
// with a step budget stops when it would take one step more than the budget, and then
// reports itself exhausted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "chem/search/internal/search_scratch.h"
#include "chem/search/internal/search_target.h"
#include "chem/search/internal/sub_search_impl.h"

namespace QZChem {

class QZSearchRun {
 public:
  enum class Mode { All, Unique, First };
  using Kept = std::vector<std::unique_ptr<QZMatchBase>>;

  // kept: where Match collects its matches; null for SingleMatch and AtomMatch (mode
  // First), and for a count (modes All and Unique: the matches are counted, not kept).
  QZSearchRun(const QZSubSearchImpl& matcher, const QZMolBase& target, Mode mode, Kept* kept);
  QZSearchRun(const QZSearchRun&) = delete;
  QZSearchRun& operator=(const QZSearchRun&) = delete;
  ~QZSearchRun();

  // Confines the run to a part of the target: its root steps take only the listed atoms
  // (whole components of the target, so that extending from them stays in the part),
  // in list order.
  void Restrict(std::span<const QZAtomBase* const> part);
  // Places a query atom before the run (AtomMatch's first atom).
  void Place(std::uint32_t queryIdx, QZAtomBase* atom);
  // Whether the target holds the elements the query requires; lists its atoms on the
  // way when there is something to count.
  bool PassesPrefilter();
  // Whether the target, under a scope, holds the atom classes the query's atoms require
  // (true without a scope: nothing is counted then).
  bool HoldsNeededClasses() const noexcept { return bound_ == nullptr || bound_->Holds(m_.GetClassNeeds()); }
  // At most this many steps; a run without a budget never stops early.
  void SetStepBudget(std::uint64_t steps) noexcept { budget_ = steps; }
  // Whether the run stopped because its budget ran out.
  bool Exhausted() const noexcept { return exhausted_; }
  // The matches found (kept, or counted), duplicates left out in mode Unique.
  std::uint32_t Found() const noexcept { return found_; }
  // Searches from step start of the plan (filters: what is checked of each step's
  // candidates before their expressions). In mode First, whether a complete mapping
  // exists; otherwise every completion is handled and the answer is false.
  bool Run(const std::vector<const QZSearchStep*>& steps, const std::vector<QZStepFilter>& filters,
           std::size_t start);

  // The stereo checks: the expression re-evaluated three-valued with its stereo leaves
  // decided from the current mapping.
  const QZTriState& CheckAtomStereo(const QZSubSearchImpl::StereoAtom& atom, const QZExprBase* expr);
  const QZTriState& CheckBondStereo(const QZSubSearchImpl::StereoBond& bond, const QZExprBase* expr);

 private:
  using Frame = QZSearchScratch::Frame;

  using TargetAtom = QZSearchScratch::TargetAtom;
  using Neighbour = QZSearchScratch::Neighbour;

  // The neighbours of a placed target atom: entries [first, first + count) of Neighbours().
  // Without a scope they are listed once per call, on the first visit (ListNeighbours).
  void NeighbourRange(QZAtomBase* atom, std::uint32_t idx, std::uint32_t& first, std::uint32_t& count) {
    if (bound_ != nullptr) {
      first = bound_->first[idx];
      count = bound_->count[idx];
      return;
    }
    ListNeighbours(atom, idx, first, count);
  }
  void ListNeighbours(QZAtomBase* atom, std::uint32_t idx, std::uint32_t& first, std::uint32_t& count);
  const Neighbour* Neighbours() const noexcept {
    return bound_ != nullptr ? bound_->neighbours.data() : s_.neighbours.data();
  }
  // The candidates of a root step of the element (0 for any), in target order.
  std::span<const TargetAtom> Roots(std::uint32_t element);
  void ListTargetAtoms();
  // Counts a step; false (and the run exhausted) when the budget has run out.
  bool Step() noexcept {
    if (++steps_ <= budget_) return true;
    exhausted_ = true;
    return false;
  }

  // Under a scope: whether the listed flags and degree of the atom, or the flags of the
  // bond, meet the filter.
  template <class Record>
  static bool ListedAtomPasses(const Record& atom, const QZStepFilter& filter) noexcept {
    return (atom.atomFlags & filter.atomMask) == filter.atomWant && atom.degree >= filter.minDegree;
  }
  static bool ListedBondPasses(const Neighbour& nb, const QZStepFilter& filter) noexcept {
    return (nb.bondFlags & filter.bondMask) == filter.bondWant;
  }
  bool OpenExtend(const QZSearchStep& step, Frame& frame);
  bool CloseRing(const QZSearchStep& step, const QZStepFilter& filter);
  bool TryNext(const QZSearchStep& step, const QZStepFilter& filter, Frame& frame);
  void Unplace(const QZSearchStep& step, const Frame& frame);
  bool ComponentsAdmit(std::uint32_t queryIdx, std::uint32_t targetIdx);
  bool RolesAdmit(std::uint32_t queryIdx, const QZAtomBase& atom) const;
  bool StereoAtomsHold();
  bool Finish();
  bool IsDuplicate();

  const QZTriState& AtomStereoLeaf(const QZSubSearchImpl::StereoAtom& atom, int value);
  const QZTriState& BondStereoLeaf(const QZSubSearchImpl::StereoBond& bond, int value);
  // Cis (3), trans (4) or undecided (0) for a ring double bond without stereo or
  // coordinates, from the shortest ring path between its ends.
  unsigned RingRelation(QZBondBase& bond, const QZAtomBase* p, const QZAtomBase* q);

  QZScratchLease lease_;  // first: given back after the destructor has cleaned up
  const QZSubSearchImpl& m_;
  QZSearchScratch& s_;
  const QZMolBase& target_;
  const QZSearchTargetData* bound_;  // the scope's lists of the target, or null
  Mode mode_;
  Kept* kept_;
  bool restricted_ = false;  // Restrict gave the root candidates
  bool touched_ = false;     // some map entry or used mark was set
  bool exhausted_ = false;
  bool maskKeys_ = false;  // mode Unique keys atom sets by mask: the target's indices fit a word
  std::uint32_t found_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t budget_ = UINT64_MAX;
};

}  // namespace QZChem
