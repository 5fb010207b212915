#pragma once
// QZSearchRun: one search of a prepared matcher over one target (internal to the
// matcher). A depth-first backtracking over the steps of a plan, kept on an explicit
// stack of choice points (one per step), so a large query never deepens the call stack.
//
// The run borrows a scratch of the calling thread, so it only reads the matcher; it
// leaves every map entry null and every used mark 0 when it ends, however it ends.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "chem/search/internal/search_scratch.h"
#include "chem/search/internal/sub_search_impl.h"

namespace QZChem {

class QZSearchRun {
 public:
  enum class Mode { All, Unique, First };
  using Kept = std::vector<std::unique_ptr<QZMatchBase>>;

  // kept: where Match collects its matches (null for SingleMatch and AtomMatch).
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
  // Searches from step start of the plan (elements: the element each step's atom
  // expression implies, or 0). In mode First, whether a complete mapping exists;
  // otherwise every completion is handled and the answer is false.
  bool Run(const std::vector<const QZSearchStep*>& steps, const std::vector<std::uint32_t>& elements,
           std::size_t start);

  // The stereo checks: the expression re-evaluated three-valued with its stereo leaves
  // decided from the current mapping.
  const QZTriState& CheckAtomStereo(const QZSubSearchImpl::StereoAtom& atom, const QZExprBase* expr);
  const QZTriState& CheckBondStereo(const QZSubSearchImpl::StereoBond& bond, const QZExprBase* expr);

 private:
  using Frame = QZSearchScratch::Frame;

  // Lists the target atom's live bonds and neighbours once per call.
  void ListNeighbours(QZAtomBase* atom, std::uint32_t idx);
  void ListTargetAtoms();

  bool OpenExtend(const QZSearchStep& step, Frame& frame);
  bool CloseRing(const QZSearchStep& step);
  bool TryNext(const QZSearchStep& step, std::uint32_t element, Frame& frame);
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
  Mode mode_;
  Kept* kept_;
  bool touched_ = false;  // some map entry or used mark was set
};

}  // namespace QZChem
