#include "chem/perceive/rings.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_elements.h"
#include "system/stack_array.h"

namespace QZChem {

namespace {

using BondIterPtr = std::unique_ptr<QZBondIter>;

constexpr unsigned kUnreached = std::numeric_limits<unsigned>::max();
constexpr unsigned kFirstPassBound = 7;

// ---------------------------------------------------------------------------------
// Ring membership: a depth-first search kept on an explicit stack of frames, one per
// atom on the current path. low is the smallest depth that the subtree of the current
// atom reaches through a back edge (depth + 1 while it reaches nothing above itself).

struct RingFrame {
  // Built in place: the range is neither copied nor moved into the stack.
  RingFrame(QZAtomBase* a, unsigned i, QZBondBase* tree)
      : atom(a), idx(i), treeBond(tree), nbrs(*a), next(nbrs.begin()), last(nbrs.end()) {}

  QZAtomBase* atom;
  unsigned idx;
  QZBondBase* treeBond;  // the bond through which the atom was entered; null for a root
  QZAtomNbrs nbrs;
  QZAtomNbrs::iterator next;
  QZAtomNbrs::iterator last;
  unsigned savedLow = 0;  // the atom's low value while a child is searched
};

void PushRingFrame(std::vector<RingFrame>& frames, QZAtomBase* atom, unsigned idx, QZBondBase* treeBond) {
  frames.emplace_back(atom, idx, treeBond);
}

// The ring search's work arrays of the calling thread (see QZAssignRingFlags), reached
// through one call so that the search finds them once per molecule rather than at each
// use of a thread-local variable.
struct RingWork {
  std::vector<unsigned> depth;
  std::vector<RingFrame> frames;
};

[[gnu::noinline]] RingWork& ThreadRingWork() {
  thread_local RingWork work;
  return work;
}

// Atom is QZAtomBase, or the graph atom class whose flag setters need no virtual call.
template <class Atom>
void SearchRingsFrom(Atom* root, unsigned rootIdx, unsigned bound, unsigned* depth, std::vector<RingFrame>& frames) {
  using Bond = QZBondOf<Atom>;
  depth[rootIdx] = 1;
  PushRingFrame(frames, root, rootIdx, nullptr);
  unsigned low = 2;
  while (!frames.empty()) {
    RingFrame& frame = frames.back();
    const unsigned atomDepth = depth[frame.idx];
    if (frame.next != frame.last) {
      const QZNbrLink link = *frame.next;
      ++frame.next;
      // The tree bond is skipped by identity: a second bond to the parent is a back edge.
      if (link.bond == frame.treeBond) continue;
      if (link.nbr == nullptr || link.nbrIdx >= bound) continue;
      const unsigned nbrDepth = depth[link.nbrIdx];
      if (nbrDepth == 0) {
        depth[link.nbrIdx] = atomDepth + 1;
        frame.savedLow = low;
        PushRingFrame(frames, link.nbr, link.nbrIdx, link.bond);  // frame is invalid from here
        low = atomDepth + 2;
      } else if (nbrDepth <= atomDepth) {
        static_cast<Bond*>(link.bond)->SetInRing(true);
        low = std::min(low, nbrDepth);
      }
      continue;
    }
    static_cast<Atom*>(frame.atom)->SetInRing(low <= atomDepth);
    Bond* treeBond = static_cast<Bond*>(frame.treeBond);
    frames.pop_back();
    if (frames.empty()) break;
    RingFrame& parent = frames.back();
    const unsigned childLow = low;
    const unsigned parentDepth = depth[parent.idx];
    low = parent.savedLow;
    if (childLow <= parentDepth) {
      treeBond->SetInRing(true);
      low = std::min(low, childLow);
    } else {
      treeBond->SetInRing(false);
    }
  }
}

// ---------------------------------------------------------------------------------
// Ring systems: flood over ring bonds with an explicit stack.

template <class Number>
unsigned DetermineRingSystems(const QZMolBase& mol, Number* systems) {
  const unsigned bound = mol.GetMaxAtomIdx();
  for (unsigned i = 0; i < bound; ++i) systems[i] = 0;
  unsigned count = 0;
  std::vector<QZAtomBase*> stack;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* start = atoms->Target();
    if (!start->IsInRing() || start->GetIdx() >= bound || systems[start->GetIdx()] != 0) continue;
    ++count;
    systems[start->GetIdx()] = static_cast<Number>(count);
    stack.push_back(start);
    while (!stack.empty()) {
      QZAtomBase* atom = stack.back();
      stack.pop_back();
      for (const QZNbrLink& link : QZAtomNbrs(*atom)) {
        if (link.nbr == nullptr || link.nbrIdx >= bound || systems[link.nbrIdx] != 0 || !link.bond->IsInRing())
          continue;
        systems[link.nbrIdx] = static_cast<Number>(count);
        stack.push_back(link.nbr);
      }
    }
  }
  return count;
}

// ---------------------------------------------------------------------------------
// Smallest ring: the bounded search. Each atom carries a label, the smallest depth at
// which the search has reached it (the query atom 0); an atom is searched again only
// when reached at a smaller depth. Reaching the query atom again at depth 3 or more
// closes a ring of that many atoms. The search is kept on an explicit stack: in the
// second pass the bound is the atom count, so a path may be as long as the molecule.

class BoundedRingSearch {
 public:
  BoundedRingSearch(unsigned* labels, unsigned bound) : labels_(labels), bound_(bound) {}

  // The smaller of the bound and the size of the smallest ring closed by a path that
  // starts at atom, entered across entry at the given depth.
  unsigned Run(QZAtomBase* atom, QZBondBase* entry, unsigned depth, unsigned bound) {
    unsigned result = 0;
    if (Enter(atom, entry, depth, bound, result)) return result;
    while (true) {
      Frame& frame = frames_.back();
      QZBondBase* next = NextRingBond(frame);
      if (next != nullptr) {
        QZAtomBase* nbr = next->GetNbr(frame.atom);
        if (Enter(nbr, next, frame.depth + 1, frame.bound, result))
          frame.bound = std::min(frame.bound, result);
        continue;
      }
      result = frame.bound;
      frames_.pop_back();
      if (frames_.empty()) return result;
      frames_.back().bound = std::min(frames_.back().bound, result);
    }
  }

 private:
  struct Frame {
    QZAtomBase* atom;
    QZBondBase* entry;
    unsigned depth;
    unsigned bound;
    BondIterPtr bonds;
  };

  // Either answers at once (true, result set) or pushes a frame whose bonds are to be
  // searched (false).
  bool Enter(QZAtomBase* atom, QZBondBase* entry, unsigned depth, unsigned bound, unsigned& result) {
    if (atom == nullptr || atom->GetIdx() >= bound_) {
      result = bound;
      return true;
    }
    unsigned& label = labels_[atom->GetIdx()];
    if (depth < label) {
      label = depth;
      if (depth + 1 < bound) {
        frames_.push_back(Frame{atom, entry, depth, bound, BondIterPtr(atom->GetBonds())});
        return false;
      }
      result = bound;
      return true;
    }
    result = (label == 0 && depth >= 3) ? depth : bound;
    return true;
  }

  static QZBondBase* NextRingBond(Frame& frame) {
    while (frame.bonds->IsValid()) {
      QZBondBase* bond = frame.bonds->Target();
      frame.bonds->Next();
      if (bond != frame.entry && bond->IsInRing()) return bond;
    }
    return nullptr;
  }

  unsigned* labels_;
  unsigned bound_;  // entries of the label array
  std::vector<Frame> frames_;
};

// One pass of the atom query: a search from the neighbour across every ring bond of the
// atom but the last (every ring through the atom uses two of its ring bonds).
unsigned SmallestRingPass(QZAtomBase* atom, unsigned* labels, unsigned entries, unsigned bound) {
  std::fill(labels, labels + entries, kUnreached);
  labels[atom->GetIdx()] = 0;
  BoundedRingSearch search(labels, entries);
  QZBondBase* previous = nullptr;
  BondIterPtr bonds(atom->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZBondBase* bond = bonds->Target();
    if (!bond->IsInRing()) continue;
    if (previous != nullptr) bound = search.Run(previous->GetNbr(atom), previous, 1, bound);
    previous = bond;
  }
  return bound;
}

unsigned SmallestBondRingPass(const QZBondBase& bond, unsigned* labels, unsigned entries, unsigned bound) {
  std::fill(labels, labels + entries, kUnreached);
  labels[bond.GetBeginAtom()->GetIdx()] = 0;
  BoundedRingSearch search(labels, entries);
  return search.Run(bond.GetEndAtom(), const_cast<QZBondBase*>(&bond), 1, bound);
}

// ---------------------------------------------------------------------------------
// Rings of exactly N atoms: a search for a simple path of exactly the asked length back
// to the start atom, over ring bonds, on an explicit stack. Marks: 0 free, 1 on the
// current path, 2 the start atom.
//
// For long rings the search also drops every atom whose ring-bond distance from the
// start exceeds the steps left: no path from it could close in time. This changes no
// answer (and not the ring found first), but keeps large polycyclic molecules from
// exploding the number of paths tried.

constexpr unsigned kPruneAbove = 8;

class ExactRingSearch {
 public:
  ExactRingSearch(QZAtomBase* start, unsigned entries, std::vector<QZAtomBase*>* path,
                  std::uint64_t maxSteps = std::numeric_limits<std::uint64_t>::max())
      : start_(start), entries_(entries), marks_(entries, 0), path_(path), stepsLeft_(maxSteps) {
    marks_[start->GetIdx()] = 2;
  }

  void PrepareDistances(unsigned size) {
    if (size <= kPruneAbove) return;
    // Breadth-first over ring bonds, as far as size - 1 steps.
    distances_.assign(entries_, kUnreached);
    distances_[start_->GetIdx()] = 0;
    std::vector<QZAtomBase*> layer{start_}, next;
    for (unsigned d = 1; d < size && !layer.empty(); ++d) {
      next.clear();
      for (QZAtomBase* atom : layer) {
        BondIterPtr bonds(atom->GetBonds());
        for (; bonds->IsValid(); bonds->Next()) {
          QZBondBase* bond = bonds->Target();
          if (!bond->IsInRing()) continue;
          QZAtomBase* nbr = bond->GetNbr(atom);
          if (nbr == nullptr || nbr->GetIdx() >= entries_ || distances_[nbr->GetIdx()] != kUnreached) continue;
          distances_[nbr->GetIdx()] = d;
          next.push_back(nbr);
        }
      }
      layer.swap(next);
    }
  }

  // Whether a path of exactly steps bonds leads from atom, entered across entry, back to
  // the start atom. On success with a path vector, the atom at depth k (counted from the
  // start) stands at position k.
  bool Run(QZAtomBase* atom, QZBondBase* entry, unsigned steps, unsigned startDepth) {
    frames_.clear();
    int immediate = Enter(atom, entry, steps, startDepth);
    if (immediate >= 0) return immediate == 1;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      QZBondBase* next = nullptr;
      while (frame.bonds->IsValid()) {
        QZBondBase* bond = frame.bonds->Target();
        frame.bonds->Next();
        if (bond != frame.entry && bond->IsInRing()) {
          next = bond;
          break;
        }
      }
      if (next != nullptr) {
        const int answer = Enter(next->GetNbr(frame.atom), next, frame.steps - 1, frame.depth + 1);
        if (answer == 1) return true;
        if (exhausted_) return false;
        continue;
      }
      marks_[frame.atom->GetIdx()] = 0;
      frames_.pop_back();
    }
    return false;
  }

  // Whether a search stopped because its steps ran out.
  bool Exhausted() const { return exhausted_; }

 private:
  struct Frame {
    QZAtomBase* atom;
    QZBondBase* entry;
    unsigned steps;
    unsigned depth;
    BondIterPtr bonds;
  };

  // 1 success, 0 failure, -1 a frame was pushed.
  int Enter(QZAtomBase* atom, QZBondBase* entry, unsigned steps, unsigned depth) {
    if (atom == nullptr || atom->GetIdx() >= entries_) return 0;
    if (steps == 0) return atom == start_ ? 1 : 0;
    const unsigned idx = atom->GetIdx();
    if (marks_[idx] != 0) return 0;
    if (!distances_.empty() && distances_[idx] > steps) return 0;
    if (stepsLeft_ == 0) {
      exhausted_ = true;
      return 0;
    }
    --stepsLeft_;
    marks_[idx] = 1;
    if (path_ != nullptr) (*path_)[depth] = atom;
    frames_.push_back(Frame{atom, entry, steps, depth, BondIterPtr(atom->GetBonds())});
    return -1;
  }

  QZAtomBase* start_;
  unsigned entries_;
  std::vector<unsigned char> marks_;
  std::vector<unsigned> distances_;
  std::vector<QZAtomBase*>* path_;
  std::vector<Frame> frames_;
  std::uint64_t stepsLeft_;
  bool exhausted_ = false;
};

// Atom query shared by QZAtomIsInRingOfSize and QZAtomFindRingOfSize.
bool AtomRingOfSize(QZAtomBase* atom, unsigned size, std::vector<QZAtomBase*>* path,
                    std::uint64_t maxSteps = std::numeric_limits<std::uint64_t>::max(), bool* exhausted = nullptr) {
  const QZMolBase* mol = atom->GetParent();
  if (mol == nullptr) return false;
  const unsigned entries = mol->GetMaxAtomIdx();
  if (atom->GetIdx() >= entries) return false;
  ExactRingSearch search(atom, entries, path, maxSteps);
  if (exhausted != nullptr) *exhausted = false;
  search.PrepareDistances(size);
  // Every ring bond but the last serves as an entry, as in the smallest-ring query.
  QZBondBase* previous = nullptr;
  BondIterPtr bonds(atom->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZBondBase* bond = bonds->Target();
    if (!bond->IsInRing()) continue;
    if (previous != nullptr && search.Run(previous->GetNbr(atom), previous, size - 1, 1)) return true;
    if (search.Exhausted()) {
      if (exhausted != nullptr) *exhausted = true;
      return false;
    }
    previous = bond;
  }
  return false;
}

}  // namespace

void QZAssignRingFlags(QZMolBase& mol) {
  if (mol.IsPerceived(PerceivedFlag::Rings)) return;
  mol.SetPerceived(PerceivedFlag::Rings, true);
  const unsigned bound = mol.GetMaxAtomIdx();
  // The work arrays of the calling thread, kept from one call to the next: a molecule
  // of many atoms needs a path as long as itself, and making that afresh for each
  // molecule (then giving it back) cost more than the search. They hold nothing between
  // calls but their capacity.
  RingWork& work = ThreadRingWork();
  std::vector<unsigned>& depth = work.depth;
  std::vector<RingFrame>& frames = work.frames;
  depth.assign(bound, 0);
  frames.clear();
  QZForEachAtom(mol, [&](auto* root) {
    const unsigned idx = root->GetIdx();
    if (idx < bound && depth[idx] == 0) SearchRingsFrom(root, idx, bound, depth.data(), frames);
    return true;
  });
}

unsigned QZDetermineRingSystems(const QZMolBase& mol, int* systems) {
  return DetermineRingSystems(mol, systems);
}

unsigned QZDetermineRingSystems(const QZMolBase& mol, unsigned* systems) {
  return DetermineRingSystems(mol, systems);
}

unsigned QZAtomSmallestRingSize(const QZAtomBase& atom) {
  if (!atom.IsInRing()) return 0;
  const QZMolBase* mol = atom.GetParent();
  if (mol == nullptr) return 0;
  const unsigned entries = mol->GetMaxAtomIdx();
  if (atom.GetIdx() >= entries) return 0;
  QZSystem::QZStackArray<unsigned> labels(entries);
  QZAtomBase* self = const_cast<QZAtomBase*>(&atom);
  const unsigned first = SmallestRingPass(self, labels.data(), entries, kFirstPassBound);
  if (first < kFirstPassBound) return first;
  return SmallestRingPass(self, labels.data(), entries, mol->NumAtoms());
}

unsigned QZBondSmallestRingSize(const QZBondBase& bond) {
  if (!bond.IsInRing()) return 0;
  const QZMolBase* mol = bond.GetParent();
  const QZAtomBase* begin = bond.GetBeginAtom();
  if (mol == nullptr || begin == nullptr || bond.GetEndAtom() == nullptr) return 0;
  const unsigned entries = mol->GetMaxAtomIdx();
  if (begin->GetIdx() >= entries) return 0;
  QZSystem::QZStackArray<unsigned> labels(entries);
  const unsigned first = SmallestBondRingPass(bond, labels.data(), entries, kFirstPassBound);
  if (first < kFirstPassBound) return first;
  return SmallestBondRingPass(bond, labels.data(), entries, mol->NumAtoms());
}

bool QZAtomIsInRingOfSize(const QZAtomBase& atom, unsigned size) {
  if (size < 3 || !atom.IsInRing()) return false;
  return AtomRingOfSize(const_cast<QZAtomBase*>(&atom), size, nullptr);
}

bool QZBondIsInRingOfSize(const QZBondBase& bond, unsigned size) {
  if (size < 3 || !bond.IsInRing()) return false;
  const QZMolBase* mol = bond.GetParent();
  QZAtomBase* begin = bond.GetBeginAtom();
  QZAtomBase* end = bond.GetEndAtom();
  if (mol == nullptr || begin == nullptr || end == nullptr) return false;
  const unsigned entries = mol->GetMaxAtomIdx();
  if (begin->GetIdx() >= entries) return false;
  ExactRingSearch search(begin, entries, nullptr);
  search.PrepareDistances(size);
  return search.Run(end, const_cast<QZBondBase*>(&bond), size - 1, 1);
}

bool QZAtomFindRingOfSize(const QZAtomBase* atom, unsigned size, std::vector<QZAtomBase*>& ring) {
  bool exhausted = false;
  return QZAtomFindRingOfSize(atom, size, ring, std::numeric_limits<std::uint64_t>::max(), exhausted);
}

bool QZAtomFindRingOfSize(const QZAtomBase* atom, unsigned size, std::vector<QZAtomBase*>& ring,
                          std::uint64_t maxSteps, bool& exhausted) {
  ring.clear();
  exhausted = false;
  if (atom == nullptr || size < 3 || !atom->IsInRing()) return false;
  const QZMolBase* mol = atom->GetParent();
  if (mol == nullptr || mol->NumAtoms() < size) return false;
  ring.assign(size, nullptr);
  QZAtomBase* self = const_cast<QZAtomBase*>(atom);
  ring[0] = self;
  if (AtomRingOfSize(self, size, &ring, maxSteps, &exhausted)) return true;
  ring.clear();
  return false;
}

}  // namespace QZChem
