// The search for a stereo-stable canonical order (QZSmilesWriter::ChooseStereoTraversal).
//
// Each traversal is a depth-first walk that places atoms one by one into a candidate
// order. At every atom the unplaced neighbours are grouped (one class, one bond order)
// and the groups sorted (QZCompareBranchGroups); a group of equivalent atoms is taken in
// the order its stereo asks for where a rule can tell (a stereo double bond's two
// substituents, two aromatic neighbours, a stereocentre's two equivalent substituents,
// terminal atoms), and otherwise in every order of its members, keeping the preferred
// result. The walk keeps its own stack, so long chains cost memory, not call depth.

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_helpers.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/components.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/smiles/smiles_bond_directions.h"
#include "chem/smiles/smiles_stereo_rank.h"
#include "chem/smiles/smiles_traversal.h"
#include "chem/smiles/smiles_writer_state.h"

namespace QZChem {

namespace {

// Atoms placed per component before no further start atom or member order is tried,
// for a molecule of one component or a component with stereo.
constexpr std::uint32_t kStereoStepLimit = 200000;

bool ByIndex(const QZAtomBase* a, const QZAtomBase* b) { return a->GetIdx() < b->GetIdx(); }

class StereoSearch {
 public:
  explicit StereoSearch(QZSmilesWriter& writer)
      : writer_(writer), state_(writer.ranking), mol_(state_.Mol()), compare_(writer) {}

  bool Run();

 private:
  // One atom of the walk and the groups of its neighbours still to take.
  struct Frame {
    QZAtomBase* atom;
    std::vector<QZNeighbourGroup> groups;
    std::size_t nextGroup = 0;
    QZAtomBase* parent;
    // The members of the current group in the order being walked.
    std::vector<QZAtomBase*> sequence;
    std::size_t nextMember = 0;
    // Trying every order of a group's members: the order being walked, where the
    // candidate stood when the group began, and whether orders may be skipped for the
    // atom's stereo.
    bool permuting = false;
    bool skipByStereo = false;
    bool allPlaced = false;
    std::vector<QZAtomBase*> permutation;
    std::uint32_t savedCount = 0;
    std::vector<QZAtomBase*> savedTail;
    // What the preferred order so far placed from savedCount on; empty before the first.
    std::vector<QZAtomBase*> bestPlaced;
  };

  void Traverse(QZAtomBase* start);
  void Enter(QZAtomBase* atom, QZAtomBase* parent);
  std::vector<QZNeighbourGroup> GroupNeighbours(const QZAtomBase& atom);
  void StartGroup(Frame& frame);
  void NextPermutation(Frame& frame);
  bool SkipPermutation(const Frame& frame) const;
  void Restore(const Frame& frame);
  void KeepIfPreferred(Frame& frame);
  void TakePreferred(Frame& frame);

  bool CisTransRule(const Frame& frame, const std::vector<QZAtomBase*>& members, std::vector<QZAtomBase*>& out) const;
  bool AromaticPairRule(const QZAtomBase& atom, const std::vector<QZAtomBase*>& members) const;
  bool StereoCentreRule(const QZAtomBase& atom, const std::vector<QZAtomBase*>& members,
                        std::vector<QZAtomBase*>& out) const;
  bool TerminalRule(const QZAtomBase& atom, const std::vector<QZAtomBase*>& members) const;

  bool Placed(const QZAtomBase* atom) const { return placed_[atom->GetIdx()] != 0; }
  std::int32_t ClassOf(const QZAtomBase* atom) const { return state_.AtomRecord(*atom).classPosition; }
  bool InCandidate(const QZAtomBase* atom) const {
    const std::int32_t p = candidatePos_[atom->GetIdx()];
    return p >= 0 && static_cast<std::uint32_t>(p) < placedCount_ && candidate_[p] == atom;
  }

  QZSmilesWriter& writer_;
  QZCanonRanking& state_;
  const QZMolBase& mol_;
  QZSmilesOrderComparison compare_;
  std::vector<std::int32_t> orderIndex_;    // per atom index: position in the ranked order, -1
  std::vector<std::uint8_t> placed_;        // per atom index: 1 placed or not in play
  std::vector<std::int32_t> candidatePos_;  // per atom index: its position while placed
  std::vector<QZAtomBase*> candidate_;
  std::vector<QZAtomBase*> scratch_;
  std::uint32_t componentSize_ = 0;
  std::uint32_t placedCount_ = 0;
  std::uint32_t steps_ = 0;
  std::uint32_t stepLimit_ = 0;
  std::vector<Frame> stack_;
};

bool StereoSearch::Run() {
  const std::uint32_t bound = state_.NumAtomRecords();
  const std::uint32_t count = state_.NumOrdered();
  QZAtomBase** order = state_.Order();
  std::vector<unsigned> parts(bound, 0);
  const unsigned components = QZDetermineComponents(mol_, parts.data());
  writer_.BuildAdjacency();
  placed_.assign(bound, 1);
  candidatePos_.assign(bound, -1);
  orderIndex_.assign(bound, -1);
  // The ranked atoms of each component, in ranked order.
  std::vector<std::vector<QZAtomBase*>> members(components + 1);
  for (std::uint32_t i = 0; i < count; ++i) {
    orderIndex_[order[i]->GetIdx()] = static_cast<std::int32_t>(i);
    const unsigned k = parts[order[i]->GetIdx()];
    if (k <= components) members[k].push_back(order[i]);
  }

  std::vector<std::vector<QZAtomBase*>> rows(components + 1);
  for (unsigned k = 1; k <= components; ++k) {
    const std::vector<QZAtomBase*>& atoms = members[k];
    if (atoms.empty()) continue;
    const std::int32_t lowest = ClassOf(atoms.front());
    steps_ = 0;
    stepLimit_ = components == 1 || QZComponentHasStereo(mol_, k, parts.data()) ? kStereoStepLimit
                                                                                  : mol_.GetMaxAtomIdx();
    componentSize_ = static_cast<std::uint32_t>(atoms.size());
    bool found = false;
    for (std::uint32_t i = static_cast<std::uint32_t>(orderIndex_[atoms.front()->GetIdx()]);
         i < count && ClassOf(order[i]) == lowest && steps_ < stepLimit_; ++i) {
      QZAtomBase* start = order[i];
      if (parts[start->GetIdx()] != k) continue;
      for (const QZAtomBase* atom : atoms) placed_[atom->GetIdx()] = 0;
      candidate_.assign(componentSize_, nullptr);
      placedCount_ = 0;
      Traverse(start);
      // The first complete order is kept; a later one only when preferred.
      if (placedCount_ == componentSize_ && (!found || compare_(rows[k], candidate_))) {
        rows[k] = candidate_;
        found = true;
      }
    }
    for (const QZAtomBase* atom : atoms) placed_[atom->GetIdx()] = 1;
  }

  // Components in the preferred order: passes over neighbouring rows until a pass swaps
  // none. Past the last swap of the pass before, a pair compares what it compared then
  // unless the pair before it just swapped, so the pass can stop there.
  std::size_t lastSwap = components;
  for (;;) {
    std::size_t swappedAt = 0;
    bool previousSwapped = false;
    for (std::size_t k = 1; k < components; ++k) {
      if (k > lastSwap && !previousSwapped) break;
      previousSwapped = compare_(rows[k], rows[k + 1]);
      if (previousSwapped) {
        std::swap(rows[k], rows[k + 1]);
        swappedAt = k;
      }
    }
    if (swappedAt == 0) break;
    lastSwap = swappedAt;
  }

  std::vector<QZAtomBase*> all;
  all.reserve(count);
  for (unsigned k = 1; k <= components; ++k)
    for (QZAtomBase* atom : rows[k])
      if (atom != nullptr) all.push_back(atom);
  if (all.size() != count) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    order[i] = all[i];
    QZCanonAtomRecord& rec = state_.AtomRecord(*all[i]);
    rec.classSize = 1;
    if (rec.writerMark == 8) rec.writerMark = 0;
    rec.classPosition = static_cast<std::int32_t>(i);
  }
  return true;
}

void StereoSearch::Traverse(QZAtomBase* start) {
  stack_.clear();
  Enter(start, nullptr);
  while (!stack_.empty()) {
    Frame& frame = stack_.back();
    if (frame.nextMember < frame.sequence.size()) {
      QZAtomBase* member = frame.sequence[frame.nextMember++];
      QZAtomBase* from = frame.atom;
      // Nothing is left to do at this atom after its last member: its frame goes first.
      if (frame.nextMember == frame.sequence.size() && !frame.permuting && frame.nextGroup == frame.groups.size())
        stack_.pop_back();
      Enter(member, from);
      continue;
    }
    if (frame.permuting) {
      NextPermutation(frame);
      continue;
    }
    if (frame.nextGroup == frame.groups.size()) {
      stack_.pop_back();
      continue;
    }
    StartGroup(frame);
  }
}

void StereoSearch::Enter(QZAtomBase* atom, QZAtomBase* parent) {
  if (Placed(atom)) return;
  candidate_[placedCount_] = atom;
  candidatePos_[atom->GetIdx()] = static_cast<std::int32_t>(placedCount_);
  ++placedCount_;
  ++steps_;
  placed_[atom->GetIdx()] = 1;
  if (placedCount_ == componentSize_) return;
  std::vector<QZNeighbourGroup> groups = GroupNeighbours(*atom);
  if (groups.empty()) return;
  if (groups.size() > 1) {
    const std::span<QZAtomBase* const> candidate(candidate_);
    std::stable_sort(groups.begin(), groups.end(), [&](const QZNeighbourGroup& g1, const QZNeighbourGroup& g2) {
      return QZCompareBranchGroups(writer_, *atom, candidate, g1, g2);
    });
  }
  Frame frame;
  frame.atom = atom;
  frame.parent = parent;
  frame.groups = std::move(groups);
  stack_.push_back(std::move(frame));
}

std::vector<QZNeighbourGroup> StereoSearch::GroupNeighbours(const QZAtomBase& atom) {
  std::vector<QZNeighbourGroup> groups;
  const bool aromatic = atom.IsAromatic();
  for (QZAtomBase* nbr : writer_.adjacency.Of(atom.GetIdx())) {
    if (Placed(nbr)) continue;
    const auto cls = static_cast<std::uint32_t>(ClassOf(nbr));
    const QZBondBase* bond = atom.GetBond(nbr);
    const unsigned bondOrder = bond != nullptr ? bond->GetOrder() : 0;
    auto joins = [&](const QZNeighbourGroup& g) {
      if (g.classPosition != cls) return false;
      if (aromatic) return true;
      const QZBondBase* first = atom.GetBond(g.atoms.front());
      return (first != nullptr ? first->GetOrder() : 0) == bondOrder;
    };
    auto group = std::find_if(groups.begin(), groups.end(), joins);
    if (group != groups.end())
      group->atoms.push_back(nbr);
    else
      groups.push_back(QZNeighbourGroup{cls, {nbr}});
  }
  return groups;
}

void StereoSearch::StartGroup(Frame& frame) {
  const std::vector<QZAtomBase*> members = frame.groups[frame.nextGroup++].atoms;
  const QZAtomBase& atom = *frame.atom;
  frame.nextMember = 0;
  if (members.size() == 1) {
    frame.sequence = members;
    return;
  }
  // The first rule that applies decides.
  std::vector<QZAtomBase*> ordered;
  if (members.size() == 2) {
    if (CisTransRule(frame, members, ordered)) {
      frame.sequence = std::move(ordered);
      return;
    }
    if (AromaticPairRule(atom, members)) {
      frame.sequence = members;
      return;
    }
    if (StereoCentreRule(atom, members, ordered)) {
      frame.sequence = std::move(ordered);
      return;
    }
  }
  if (TerminalRule(atom, members)) {
    frame.sequence = members;
    return;
  }
  // Every order of the members, from the one by atom index up.
  frame.permutation = members;
  std::sort(frame.permutation.begin(), frame.permutation.end(), ByIndex);
  frame.savedCount = placedCount_;
  frame.savedTail.assign(candidate_.begin() + placedCount_, candidate_.end());
  frame.allPlaced = std::all_of(members.begin(), members.end(), [this](const QZAtomBase* m) { return Placed(m); });
  frame.skipByStereo = state_.AtomRecord(atom).writerMark == 8 && members.size() + 1 == atom.GetHvyDegree();
  frame.sequence.clear();
  frame.bestPlaced.clear();
  do {
    if (!SkipPermutation(frame)) {
      frame.permuting = true;
      frame.sequence = frame.permutation;
      return;
    }
  } while (std::next_permutation(frame.permutation.begin(), frame.permutation.end(), ByIndex));
  // Every order skipped: the members are not walked from here.
  frame.permutation.clear();
  frame.savedTail.clear();
}

void StereoSearch::NextPermutation(Frame& frame) {
  KeepIfPreferred(frame);
  // With every member placed before the group began each order walks nothing and
  // compares the same candidate again: the first order says all.
  if (!frame.allPlaced && steps_ < stepLimit_) {
    while (std::next_permutation(frame.permutation.begin(), frame.permutation.end(), ByIndex)) {
      if (SkipPermutation(frame)) continue;
      Restore(frame);
      frame.sequence = frame.permutation;
      frame.nextMember = 0;
      return;
    }
  }
  // The walk goes on from the preferred order, whatever order the members were tried in.
  TakePreferred(frame);
  frame.permuting = false;
  frame.sequence.clear();
  frame.nextMember = 0;
  frame.permutation.clear();
  frame.savedTail.clear();
}

bool StereoSearch::SkipPermutation(const Frame& frame) const {
  if (!frame.skipByStereo) return false;
  const unsigned value = frame.atom->GetStereo(frame.permutation, StereoKind::Atom);
  return value != StereoValue::None && value != StereoValue::Clockwise;
}

void StereoSearch::Restore(const Frame& frame) {
  // The atoms placed since the group began are the candidate's entries from there on.
  for (std::uint32_t p = frame.savedCount; p < placedCount_; ++p) placed_[candidate_[p]->GetIdx()] = 0;
  std::copy(frame.savedTail.begin(), frame.savedTail.end(), candidate_.begin() + frame.savedCount);
  placedCount_ = frame.savedCount;
}

void StereoSearch::KeepIfPreferred(Frame& frame) {
  // Every order of the group places the same atoms: the rest of the component that its
  // members reach. The candidates compare over what is placed.
  const std::span<QZAtomBase* const> placed(candidate_.data(), placedCount_);
  if (!frame.bestPlaced.empty()) {
    scratch_.assign(candidate_.begin(), candidate_.begin() + frame.savedCount);
    scratch_.insert(scratch_.end(), frame.bestPlaced.begin(), frame.bestPlaced.end());
    if (!compare_(scratch_, placed)) return;
  }
  frame.bestPlaced.assign(candidate_.begin() + frame.savedCount, candidate_.begin() + placedCount_);
}

void StereoSearch::TakePreferred(Frame& frame) {
  if (frame.bestPlaced.empty()) return;
  for (std::uint32_t p = frame.savedCount; p < placedCount_; ++p) {
    placed_[candidate_[p]->GetIdx()] = 0;
    candidatePos_[candidate_[p]->GetIdx()] = -1;
  }
  placedCount_ = frame.savedCount;
  for (QZAtomBase* atom : frame.bestPlaced) {
    candidate_[placedCount_] = atom;
    candidatePos_[atom->GetIdx()] = static_cast<std::int32_t>(placedCount_);
    placed_[atom->GetIdx()] = 1;
    ++placedCount_;
  }
  frame.bestPlaced.clear();
}

bool StereoSearch::CisTransRule(const Frame& frame, const std::vector<QZAtomBase*>& members,
                                std::vector<QZAtomBase*>& out) const {
  const QZAtomBase* parent = frame.parent;
  if (parent == nullptr) return false;
  const QZBondBase* bond = frame.atom->GetBond(parent);
  if (bond == nullptr || !QZSmilesWritesBondStereo(state_, *bond) || parent->GetExplicitDegree() != 2) return false;
  const bool keepH = QZIsIsotopicHydrogenStereoBondAtom(*parent);
  QZAtomBase* across = nullptr;
  for (QZAtomBase* nbr : writer_.adjacency.Of(parent->GetIdx())) {
    if (nbr == frame.atom || (nbr->GetAtomicNum() == 1 && !keepH)) continue;
    across = nbr;
    break;
  }
  const unsigned s1 = bond->GetStereo({across, members[0]}, StereoKind::Bond);
  const unsigned s2 = bond->GetStereo({across, members[1]}, StereoKind::Bond);
  if (s1 == StereoValue::Cis && s2 == StereoValue::Trans)
    out = {members[0], members[1]};
  else
    out = {members[1], members[0]};
  return true;
}

bool StereoSearch::AromaticPairRule(const QZAtomBase& atom, const std::vector<QZAtomBase*>& members) const {
  if (!atom.IsAromatic() || state_.AtomRecord(atom).stereo) return false;
  if (!members[0]->IsAromatic() || !members[1]->IsAromatic()) return false;
  unsigned ringBonds = 0;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) ringBonds += bonds->Target()->IsInRing() ? 1 : 0;
  return ringBonds < 3;
}

bool StereoSearch::StereoCentreRule(const QZAtomBase& atom, const std::vector<QZAtomBase*>& members,
                                    std::vector<QZAtomBase*>& out) const {
  if (!state_.AtomRecord(atom).stereo) return false;
  std::vector<QZAtomBase*> before, after;
  for (QZAtomBase* nbr : writer_.adjacency.Of(atom.GetIdx())) {
    if (InCandidate(nbr))
      before.push_back(nbr);
    else if (!Placed(nbr) && nbr != members[0] && nbr != members[1])
      after.push_back(nbr);
  }
  if (before.empty() && after.empty()) return false;
  if (after.size() > 2 || (after.size() == 2 && ClassOf(after[0]) == ClassOf(after[1]))) return false;
  std::sort(before.begin(), before.end(), [this](const QZAtomBase* a, const QZAtomBase* b) {
    return candidatePos_[a->GetIdx()] < candidatePos_[b->GetIdx()];
  });
  std::sort(after.begin(), after.end(), [this](const QZAtomBase* a, const QZAtomBase* b) {
    return orderIndex_[a->GetIdx()] < orderIndex_[b->GetIdx()];
  });
  auto value = [&](QZAtomBase* first, QZAtomBase* second) {
    std::vector<QZAtomBase*> list = before;
    list.push_back(first);
    list.push_back(second);
    list.insert(list.end(), after.begin(), after.end());
    return atom.GetStereo(list, StereoKind::Atom);
  };
  const unsigned s1 = value(members[0], members[1]);
  const unsigned s2 = value(members[1], members[0]);
  if (s1 == StereoValue::Clockwise && s2 == StereoValue::Anticlockwise) {
    out = {members[0], members[1]};
    return true;
  }
  if (s1 == StereoValue::Anticlockwise && s2 == StereoValue::Clockwise) {
    out = {members[1], members[0]};
    return true;
  }
  return false;
}

bool StereoSearch::TerminalRule(const QZAtomBase& atom, const std::vector<QZAtomBase*>& members) const {
  if (state_.AtomRecord(atom).writerMark != 0 || QZAtomHasDoubleBond(atom)) return false;
  return std::all_of(members.begin(), members.end(), [](const QZAtomBase* m) { return m->GetHvyDegree() == 1; });
}

}  // namespace

bool QZSmilesWriter::ChooseStereoTraversal() {
  StereoSearch search(*this);
  return search.Run();
}

}  // namespace QZChem
