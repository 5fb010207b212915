/*
 * Enumerates the ways a query maps onto a target by backtracking over planned steps without
 * recursion. A run borrows scratch storage whose arrays outlive it, and keeps the current mapping
 * there: query index to target atom, target index, bond, and a used mark per target atom. Run
 * moves forward through the steps, TryNext places the next fitting candidate, and Unplace takes it
 * back when a later step fails. Finish judges a complete mapping and counts or stores it. The
 * destructor removes what is still placed, because the next borrower relies on null maps and zero
 * marks.
 */
#include "chem/search/internal/search_run.h"

#include <algorithm>
#include <bit>

#include "chem/model/match.h"
#include "chem/perceive/components.h"

namespace QZChem {

namespace {

// The SplitMix64 mixing step. It spreads an index over all 64 bits, so that sums of mixed indices
// seldom collide and the low bits can pick a table slot.
std::uint64_t Mix(std::uint64_t x) noexcept {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

// s_ is taken from lease_, so lease_ has to be declared before it in the class. The arrays are
// only enlarged here, not cleared, which holds up because each run undoes its own marks.
QZSearchRun::QZSearchRun(const QZSubSearchImpl& matcher, const QZMolBase& target, Mode mode, Kept* kept)
    : m_(matcher), s_(lease_.Get()), target_(target), bound_(QZFindSearchTarget(target)), mode_(mode), kept_(kept) {
  // Entries past the query's bounds stay null too: the maps only ever grow.
  if (s_.atomMap.size() < m_.atomIdxBound_) {
    s_.atomMap.resize(m_.atomIdxBound_, nullptr);
    s_.atomMapIdx.resize(m_.atomIdxBound_, 0);
  }
  if (s_.bondMap.size() < m_.bondIdxBound_) s_.bondMap.resize(m_.bondIdxBound_, nullptr);
  const std::size_t bound = target.GetMaxAtomIdx();
  // With a bound of 64 the highest index is 63, the last one that a 64-bit mask can hold.
  maskKeys_ = bound <= 64;
  if (s_.used.size() < bound) s_.used.resize(bound, 0);
  if (bound_ == nullptr) {
    if (s_.listed.size() < bound) {
      s_.listed.resize(bound, 0);
      s_.first.resize(bound);
      s_.count.resize(bound);
    }
    // Raising the generation drops all earlier neighbour lists without touching the marks. When
    // the counter wraps to 0, old marks could match again, so they are zeroed and counting
    // restarts at 1; 0 therefore means not listed.
    if (++s_.generation == 0) {
      std::fill(s_.listed.begin(), s_.listed.end(), 0u);
      s_.generation = 1;
    }
    s_.neighbours.clear();
  }
  s_.haveTargetAtoms = false;
  s_.haveComponents = false;
  s_.keptHashes.clear();
  s_.keptAtoms.clear();
  s_.keptTable.clear();
}

// A run that ended on a match or a limit can leave atoms placed. Used marks are found through
// atomMapIdx, which is valid only where atomMap is not null.
QZSearchRun::~QZSearchRun() {
  if (!touched_) return;  // most runs end at the first step with nothing placed
  for (const std::uint32_t q : m_.liveAtomIdx_) {
    if (s_.atomMap[q] == nullptr) continue;
    s_.used[s_.atomMapIdx[q]] = 0;
    s_.atomMap[q] = nullptr;
  }
  // Unplace leaves bond entries behind, so all live ones are reset here.
  for (const std::uint32_t b : m_.liveBondIdx_) s_.bondMap[b] = nullptr;
}

// Records a pair without testing that the query atom is open or the target atom free; the caller
// must see to both. Setting touched_ makes the destructor undo it.
void QZSearchRun::Place(std::uint32_t queryIdx, QZAtomBase* atom) {
  const std::uint32_t idx = atom->GetIdx();
  s_.atomMap[queryIdx] = atom;
  s_.atomMapIdx[queryIdx] = idx;
  s_.used[idx] = 1;
  touched_ = true;
}

// Builds the list of an atom on its first request in a run and answers later ones from the stored
// range. All lists share one array: if it holds 5 entries and the atom has 3 neighbours, first is
// 5 and count is 3. Callers get offsets, not pointers, since a later append may move the array.
void QZSearchRun::ListNeighbours(QZAtomBase* atom, std::uint32_t idx, std::uint32_t& first, std::uint32_t& count) {
  if (s_.listed[idx] != s_.generation) {
    s_.listed[idx] = s_.generation;
    const auto begin = static_cast<std::uint32_t>(s_.neighbours.size());
    s_.first[idx] = begin;
    const std::unique_ptr<QZBondIter> it(atom->GetBonds());
    for (; it->IsValid(); it->Next()) {
      QZBondBase* bond = it->Target();
      QZAtomBase* nbr = bond->GetNbr(atom);
      if (nbr != nullptr) s_.neighbours.push_back({bond, nbr, nbr->GetIdx(), nbr->GetAtomicNum()});
    }
    s_.count[idx] = static_cast<std::uint32_t>(s_.neighbours.size()) - begin;
  }
  first = s_.first[idx];
  count = s_.count[idx];
}

// Makes the given atoms the only root candidates, and has to come before Roots is asked for them.
// Extend steps do not consult this list. An empty part leaves no roots, as haveTargetAtoms stops a
// full listing from replacing it.
void QZSearchRun::Restrict(std::span<const QZAtomBase* const> part) {
  s_.targetAtoms.clear();
  for (const QZAtomBase* atom : part) {
    TargetAtom ta{const_cast<QZAtomBase*>(atom), atom->GetIdx(), atom->GetAtomicNum()};
    // Under a scope the filters read the flags the scope listed.
    if (const TargetAtom* listed = bound_ != nullptr ? bound_->Listed(ta.idx) : nullptr) {
      ta.atomFlags = listed->atomFlags;
      ta.degree = listed->degree;
    }
    s_.targetAtoms.push_back(ta);
  }
  s_.haveTargetAtoms = true;
  restricted_ = true;
}

void QZSearchRun::ListTargetAtoms() {
  s_.targetAtoms.clear();
  const std::unique_ptr<QZAtomIter> it(target_.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    QZAtomBase* atom = it->Target();
    s_.targetAtoms.push_back({atom, atom->GetIdx(), atom->GetAtomicNum()});
  }
  s_.haveTargetAtoms = true;
}

// Element 0 stands for no fixed element. The span may hold atoms of other elements too, so TryNext
// still compares the element of each candidate. It points into shared storage and must not be used
// after the target atoms are listed anew.
std::span<const QZSearchRun::TargetAtom> QZSearchRun::Roots(std::uint32_t element) {
  if (bound_ != nullptr && !restricted_) {
    if (element != 0 && element < QZTargetClass::kElements) return bound_->AtomsOf(element);
    return bound_->atoms;
  }
  if (!s_.haveTargetAtoms) ListTargetAtoms();
  return s_.targetAtoms;
}

// Without a usable bound listing, the atoms are counted one by one and the loop stops as soon as
// the counter is satisfied. The list made here is reused by Roots.
bool QZSearchRun::PassesPrefilter() {
  if (m_.prefilterCount_ == 0) return true;
  if (bound_ != nullptr && !restricted_) return bound_->Holds(m_.GetElementNeeds());
  // The search needs the atoms anyway: list them while counting.
  if (!s_.haveTargetAtoms) ListTargetAtoms();
  QZSubSearchImpl::PrefilterCounter counter(m_);
  for (const QZSearchScratch::TargetAtom& ta : s_.targetAtoms)
    if (counter.Add(ta.element)) return true;
  return false;
}

// Sets the frame to the neighbours of the target atom that the step grows from. Fails if that
// query atom is out of range or not placed, and Run then backtracks.
inline bool QZSearchRun::OpenExtend(const QZSearchStep& step, Frame& frame) {
  if (step.first >= s_.atomMap.size() || s_.atomMap[step.first] == nullptr) return false;
  NeighbourRange(s_.atomMap[step.first], s_.atomMapIdx[step.first], frame.begin, frame.count);
  frame.cursor = 0;
  return true;
}

// Checks a bond between two atoms that are both placed already, by looking for the second among
// the neighbours of the first. It places no atom, so backtracking has nothing to undo for it. Run
// tells a refused Step() from a mismatch by exhausted_.
bool QZSearchRun::CloseRing(const QZSearchStep& step, const QZStepFilter& filter) {
  if (step.first >= s_.atomMap.size() || step.second >= s_.atomMap.size()) return false;
  QZAtomBase* a = s_.atomMap[step.first];
  if (a == nullptr || s_.atomMap[step.second] == nullptr) return false;
  if (!Step()) return false;
  const std::uint32_t cIdx = s_.atomMapIdx[step.second];
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  NeighbourRange(a, s_.atomMapIdx[step.first], first, count);
  const Neighbour* nb = Neighbours() + first;
  const Neighbour* end = nb + count;
  for (; nb != end; ++nb) {
    if (nb->idx != cIdx) continue;
    // The first bond between the two atoms decides.
    bool bondKnown = false;
    if (bound_ != nullptr) {
      if (!ListedBondPasses(*nb, filter)) return false;
      bondKnown = filter.bondByFlags;
    }
    // Only a definite false rejects the bond; an undecided result passes.
    if (!bondKnown && step.bondExpr->IsEquivalent(nb->bond).IsFalse()) return false;
    s_.bondMap[step.bond] = nb->bond;
    touched_ = true;
    return true;
  }
  return false;
}

// Resumes at frame.cursor, so a call after Unplace goes on with the candidate behind the one just
// removed. False means either that the candidates ran out or that Step() refused; exhausted_
// separates the two for Run.
bool QZSearchRun::TryNext(const QZSearchStep& step, const QZStepFilter& filter, Frame& frame) {
  // The loops keep the cursor and the arrays they read in locals (the cursor is stored back
  // on every return), and test the candidate's element, read with it, before its used mark.
  const std::uint32_t element = filter.element;
  std::uint8_t* const used = s_.used.data();
  const std::uint32_t count = frame.count;
  std::uint32_t cursor = frame.cursor;
  if (step.kind == QZSearchStep::kExtend) {
    const Neighbour* const neighbours = Neighbours() + frame.begin;
    while (cursor < count) {
      const std::uint32_t at = cursor++;
      const Neighbour& nb = neighbours[at];
      // These cheap tests come before Step(), so candidates they reject do not call it.
      if ((element != 0 && nb.element != element) || used[nb.idx] != 0) continue;
      if (!Step()) {
        frame.cursor = cursor;
        return false;
      }
      // The expressions are evaluated only for what the filter has not settled, either on its own
      // or through the listed flags.
      bool atomKnown = filter.atomDecided;
      bool bondKnown = filter.anyBond;
      if (bound_ != nullptr) {
        if (!ListedAtomPasses(nb, filter) || !ListedBondPasses(nb, filter)) continue;
        atomKnown = atomKnown || filter.atomByFlags;
        bondKnown = bondKnown || filter.bondByFlags;
      }
      if (!atomKnown && step.atomExpr->IsEquivalent(nb.atom).IsFalse()) continue;
      if (!bondKnown && step.bondExpr->IsEquivalent(nb.bond).IsFalse()) continue;
      s_.atomMap[step.second] = nb.atom;
      s_.atomMapIdx[step.second] = nb.idx;
      used[nb.idx] = 1;
      s_.bondMap[step.bond] = nb.bond;
      // Unplace needs this index to free the target atom again.
      frame.placedIdx = nb.idx;
      frame.cursor = cursor;
      touched_ = true;
      return true;
    }
    frame.cursor = cursor;
    return false;
  }
  // A component root: every free target atom in target order.
  const TargetAtom* const roots = frame.roots;
  while (cursor < count) {
    const TargetAtom& ta = roots[cursor++];
    if ((element != 0 && ta.element != element) || used[ta.idx] != 0) continue;
    if (!Step()) {
      frame.cursor = cursor;
      return false;
    }
    bool atomKnown = filter.atomDecided;
    if (bound_ != nullptr) {
      if (!ListedAtomPasses(ta, filter)) continue;
      atomKnown = atomKnown || filter.atomByFlags;
    }
    if (!atomKnown && step.atomExpr->IsEquivalent(ta.atom).IsFalse()) continue;
    // Tested for roots only: an extend step follows a bond and so stays in the component of the
    // atom it grows from.
    if (!m_.componentGroups_.empty() && !ComponentsAdmit(step.first, ta.idx)) continue;
    if (!m_.reactionRoles_.empty() && !RolesAdmit(step.first, *ta.atom)) continue;
    s_.atomMap[step.first] = ta.atom;
    s_.atomMapIdx[step.first] = ta.idx;
    used[ta.idx] = 1;
    frame.placedIdx = ta.idx;
    frame.cursor = cursor;
    touched_ = true;
    return true;
  }
  frame.cursor = cursor;
  return false;
}

// Clears only the used mark and the atom entry. The index and bond entries keep old values, which
// the next placement overwrites; a null in atomMap is what marks a query atom as open.
inline void QZSearchRun::Unplace(const QZSearchStep& step, const Frame& frame) {
  const std::uint32_t q = step.kind == QZSearchStep::kExtend ? step.second : step.first;
  s_.used[frame.placedIdx] = 0;
  s_.atomMap[q] = nullptr;
}

// Atoms of one component group lie in one target component, atoms of different groups
// in different components.
bool QZSearchRun::ComponentsAdmit(std::uint32_t queryIdx, std::uint32_t targetIdx) {
  const auto& groups = m_.componentGroups_;
  // A query atom in no group may go anywhere.
  const auto mine = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == queryIdx; });
  if (mine == groups.end()) return true;
  // Components are computed at most once per run, when a grouped root first needs them.
  if (!s_.haveComponents) {
    s_.components.assign(target_.GetMaxAtomIdx(), 0);
    QZDetermineComponents(target_, s_.components.data());
    s_.haveComponents = true;
  }
  const int component = s_.components[targetIdx];
  for (const auto& [other, group] : groups) {
    if (s_.atomMap[other] == nullptr) continue;
    const std::uint32_t w = s_.atomMapIdx[other];
    const bool same = w == targetIdx || s_.components[w] == component;
    // If query atom 0 of group 1 sits in component 3, an atom of group 2 is refused in component 3
    // and admitted in 4, while another atom of group 1 is admitted only in 3.
    if ((group == mine->second) != same) return false;
  }
  return true;
}

// A target atom with a reaction role takes only query atoms of that role.
bool QZSearchRun::RolesAdmit(std::uint32_t queryIdx, const QZAtomBase& atom) const {
  const unsigned role = atom.GetRxnRole();
  // Role 0 on either side admits the pair. A target atom of role 2 refuses a query atom listed
  // with role 1, but takes one listed with 0 or not listed.
  if (role == 0) return true;
  for (const auto& [q, r] : m_.reactionRoles_)
    if (q == queryIdx && r != 0 && static_cast<unsigned>(r) != role) return false;
  return true;
}

// Run calls this on entering each depth, so a wrong centre cuts the branch early. Open atoms are
// skipped, and for placed ones anything short of a definite true fails.
bool QZSearchRun::StereoAtomsHold() {
  for (const QZSubSearchImpl::StereoAtom& sa : m_.stereoAtomData_) {
    if (s_.atomMap[sa.idx] == nullptr) continue;
    if (!CheckAtomStereo(sa, sa.atom->GetExpr()).IsTrue()) return false;
  }
  return true;
}

// Returns true if the set of target atoms was kept before, else records it and returns false. All
// live query atoms must be placed, since their indices are read without a null check. Small
// collections are scanned in order, larger ones probed through an open-addressing table.
bool QZSearchRun::IsDuplicate() {
  // From this many kept sets on, they are found through the table.
  constexpr std::size_t kTableFrom = 32;
  const std::size_t n = m_.liveAtomIdx_.size();
  // The key of the current set: on a target whose atom indices fit a word, the set itself
  // as a mask (equal keys, equal sets); else a hash, sets of equal hash compared sorted.
  std::uint64_t key = 0;
  // Target atoms 1 and 4 give the key 18 whichever query atom holds which. The hash in the other
  // branch is a sum for the same reason: order must not matter.
  if (maskKeys_)
    for (const std::uint32_t q : m_.liveAtomIdx_) key |= std::uint64_t{1} << s_.atomMapIdx[q];
  else
    for (const std::uint32_t q : m_.liveAtomIdx_) key += Mix(s_.atomMapIdx[q]);
  // Masks are mixed first because their low bits alone would crowd sets into few slots; hash keys
  // are mixed already.
  const auto home = [this](std::uint64_t k) { return maskKeys_ ? Mix(k) : k; };
  bool sorted = false;
  // Sorting is put off until a hash matches or the set is stored, and done once per call.
  const auto sortCurrent = [&] {
    if (sorted) return;
    s_.sorted.clear();
    for (const std::uint32_t q : m_.liveAtomIdx_) s_.sorted.push_back(s_.atomMapIdx[q]);
    std::sort(s_.sorted.begin(), s_.sorted.end());
    sorted = true;
  };
  const auto sameAs = [&](std::size_t i) {
    if (s_.keptHashes[i] != key) return false;
    if (maskKeys_) return true;
    sortCurrent();
    // Kept sets lie end to end, n indices each: with n = 3, set 2 takes entries 6 to 8.
    return std::equal(s_.sorted.begin(), s_.sorted.end(), s_.keptAtoms.begin() + static_cast<std::ptrdiff_t>(i * n));
  };
  std::vector<std::uint32_t>& table = s_.keptTable;
  std::size_t slot = 0;
  if (table.empty()) {
    for (std::size_t i = 0; i < s_.keptHashes.size(); ++i)
      if (sameAs(i)) return true;
  } else {
    // Every set of this key lies in the run of taken slots from its home slot on.
    const std::size_t mask = table.size() - 1;
    // A slot holds the set number plus one, so 0 can mean free. The probe ends because the table
    // is never more than half full, and it leaves slot at the free place where a new set goes.
    for (slot = home(key) & mask; table[slot] != 0; slot = (slot + 1) & mask)
      if (sameAs(table[slot] - 1)) return true;
  }
  s_.keptHashes.push_back(key);
  if (!maskKeys_) {
    sortCurrent();
    s_.keptAtoms.insert(s_.keptAtoms.end(), s_.sorted.begin(), s_.sorted.end());
  }
  const std::size_t kept = s_.keptHashes.size();
  if (kept < kTableFrom) return false;
  // The first table is built at 32 sets with 128 slots. It takes sets directly up to 64; the 65th
  // forces a rebuild with 512.
  if (!table.empty() && 2 * kept <= table.size()) {
    table[slot] = static_cast<std::uint32_t>(kept);
    return false;
  }
  // (Re)build at a quarter full at most.
  table.assign(std::bit_ceil(4 * kept), 0);
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = 0; i < kept; ++i) {
    std::size_t at = home(s_.keptHashes[i]) & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = static_cast<std::uint32_t>(i + 1);
  }
  return false;
}

// Judges a mapping after the last step. In First mode it returns at once, without counting or
// storing. Duplicates are turned away before found_ rises, so they do not use up the match limit.
// A null kept_ means matches are only counted.
bool QZSearchRun::Finish() {
  for (const QZSubSearchImpl::StereoBond& sb : m_.stereoBondData_)
    if (CheckBondStereo(sb, sb.bond->GetExpr()).IsFalse()) return false;
  if (mode_ == Mode::First) return true;
  // Mappings of one set of target atoms: the first one found stands for them all.
  if (mode_ == Mode::Unique && IsDuplicate()) return false;
  ++found_;
  if (kept_ == nullptr) return true;

  auto atoms = std::make_unique<QZMatch::AtomPairs>();
  atoms->reserve(m_.liveAtoms_.size());
  // liveAtoms_ and liveAtomIdx_ run in parallel: entry i of both belongs to the same query atom.
  for (std::size_t i = 0; i < m_.liveAtoms_.size(); ++i)
    atoms->push_back({m_.liveAtoms_[i], s_.atomMap[m_.liveAtomIdx_[i]]});
  auto bonds = std::make_unique<QZMatch::BondPairs>();
  bonds->reserve(m_.liveBonds_.size());
  for (std::size_t i = 0; i < m_.liveBonds_.size(); ++i)
    bonds->push_back({m_.liveBonds_[i], s_.bondMap[m_.liveBondIdx_[i]]});
  kept_->push_back(std::make_unique<QZMatch>(std::move(atoms), std::move(bonds)));
  return true;
}

// The depth d is the step being worked on, and frames[d] remembers its candidates and position.
// Steps before start are taken as settled by the caller and are not undone. True is returned only
// for a match in First mode, whose mapping stays in place; other modes end with false, and found_
// holds the count.
bool QZSearchRun::Run(const std::vector<const QZSearchStep*>& steps, const std::vector<QZStepFilter>& filters,
                      std::size_t start) {
  const std::size_t n = steps.size();
  const unsigned limit = m_.matchLimit_;
  if (s_.frames.size() < n + 1) s_.frames.resize(n + 1);
  std::size_t d = start;
  enum class Act { Enter, Next, Back } act = Act::Enter;
  for (;;) {
    switch (act) {
      // A limit of 0 means no limit.
      case Act::Enter: {
        // Enough matches: the whole enumeration ends.
        if (limit != 0 && found_ == limit) return false;
        if (!m_.stereoAtomData_.empty() && !StereoAtomsHold()) {
          act = Act::Back;
          break;
        }
        if (d == n) {
          if (Finish() && mode_ == Mode::First) return true;
          // A complete mapping, accepted or not, is followed by a step back to look for the next
          // one.
          act = Act::Back;
          break;
        }
        const QZSearchStep& step = *steps[d];
        switch (step.kind) {
          case QZSearchStep::kRingClosure:
            // No choice to come back to: advance within this frame.
            if (CloseRing(step, filters[d])) ++d;
            else if (exhausted_) return false;
            else act = Act::Back;
            break;
          case QZSearchStep::kExtend:
            act = OpenExtend(step, s_.frames[d]) ? Act::Next : Act::Back;
            break;
          case QZSearchStep::kRoot: {
            const std::span<const TargetAtom> roots = Roots(filters[d].element);
            Frame& frame = s_.frames[d];
            frame.roots = roots.data();
            frame.count = static_cast<std::uint32_t>(roots.size());
            frame.cursor = 0;
            act = Act::Next;
            break;
          }
          default:  // a bond with no placed end never matches
            act = Act::Back;
            break;
        }
        break;
      }
      case Act::Next:
        if (TryNext(*steps[d], filters[d], s_.frames[d])) {
          ++d;
          act = Act::Enter;
        } else if (exhausted_) {
          return false;
        } else {
          act = Act::Back;
        }
        break;
      case Act::Back:
        // Nothing is placed at depth d: return to the latest choice point before it.
        for (;;) {
          // Ring closures are passed over since they offer no alternative. With root, extend,
          // extend, ring, a failed ring at depth 3 frees the atom of depth 2 and tries its next
          // candidate. Reaching start means that all choices are used up.
          if (d == start) return false;
          --d;
          const int kind = steps[d]->kind;
          if (kind == QZSearchStep::kRoot || kind == QZSearchStep::kExtend) {
            Unplace(*steps[d], s_.frames[d]);
            act = Act::Next;
            break;
          }
        }
        break;
    }
  }
}

}  // namespace QZChem
