/*
 * Searches the bond graph breadth-first, in one walk that gathers atoms and one that finds a path.
 * Both keep their state in arrays indexed by atom index and sized from the parent molecule's
 * GetMaxAtomIdx, so atoms beyond that bound are passed over. The side collection marks its two
 * atoms before it hands over to the general walk, which relies on those marks.
 */
#include "chem/model/atom_walk.h"

#include <deque>
#include <memory>
#include <utility>

#include "chem/model/atom_nbrs.h"
#include "chem/model/mol.h"
#include "system/deque_iterators.h"
#include "system/iterator.h"
#include "system/predicate.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

// Room for the atoms of a small molecule without regrowth.
constexpr std::size_t kInitialRoom = 35;

// An atom without a parent gives 0, which the walks below treat as nothing to search.
unsigned MaxAtomIdx(const QZAtomBase& atom) {
  const QZMolBase* mol = atom.GetParent();
  return mol != nullptr ? mol->GetMaxAtomIdx() : 0;
}

}  // namespace

bool QZWalkBreadthFirst(QZAtomBase* start, std::vector<std::uint8_t>& visited, std::vector<QZAtomBase*>& out,
                        const QZAtomPred& forbidden, unsigned maxDepth, bool stop) {
  if (start == nullptr) return true;
  const std::size_t n = MaxAtomIdx(*start);
  // Here even the start atom is left out of `out`, although the answer is true.
  if (n == 0) return true;
  out.reserve(kInitialRoom);
  // Depths are kept only when they limit the walk.
  std::vector<unsigned> depth;
  if (maxDepth != 0) {
    depth.reserve(kInitialRoom);
    depth.push_back(0);
  }
  out.push_back(start);
  bool result = true;
  // `out` is the queue: head walks it while the walk appends.
  for (std::size_t head = 0; head < out.size() && head < n; ++head) {
    // Depths in the queue never decrease, so the first atom at the limit ends the walk. With
    // maxDepth 1 the start (depth 0) is expanded, and its neighbours (depth 1) are collected but
    // not expanded.
    if (maxDepth != 0 && depth[head] >= maxDepth) break;
    const QZAtomBase* atom = out[head];
    for (const QZNbrLink& link : QZAtomNbrs(*atom)) {
      QZAtomBase* nbr = link.nbr;
      if (nbr == nullptr) continue;
      const unsigned idx = nbr->GetIdx();
      // An index beyond the array belongs to no atom of the walked molecule.
      if (idx >= visited.size() || visited[idx] != 0) continue;
      if (forbidden(*nbr)) {
        if (stop) {
          // Marks already set in `visited` stay set.
          out.clear();
          return false;
        }
        result = false;
        continue;
      }
      visited[idx] = 1;
      out.push_back(nbr);
      if (maxDepth != 0) depth.push_back(depth[head] + 1);
    }
  }
  return result;
}

QZAtomIter* QZCollectAtomsBreadthFirst(QZAtomBase* a, QZAtomBase* b, unsigned maxDepth) {
  if (b == nullptr) return new QZSystem::QZEmptyIter<QZAtomBase>;
  // Marking a blocks the way through it; marking b keeps a ring from collecting it twice.
  std::vector<std::uint8_t> visited(MaxAtomIdx(a != nullptr ? *a : *b), 0);
  for (const QZAtomBase* atom : {a, b})
    if (atom != nullptr && atom->GetIdx() < visited.size()) visited[atom->GetIdx()] = 1;
  std::vector<QZAtomBase*> side;
  QZWalkBreadthFirst(b, visited, side, QZSystem::QZIsFalse<QZAtomBase>(), maxDepth, true);
  return new QZSystem::QZVectorPtrCacheIter<QZAtomBase>(std::move(side));
}

QZAtomIter* QZShortestAtomPath(QZAtomBase* a, QZAtomBase* b, const QZBondPred& forbidden) {
  if (a == nullptr || b == nullptr) return new QZSystem::QZEmptyIter<QZAtomBase>;
  std::vector<QZAtomBase*> predecessor(MaxAtomIdx(*a), nullptr);
  if (a->GetIdx() >= predecessor.size()) return new QZSystem::QZEmptyIter<QZAtomBase>;
  // The start is its own predecessor, which marks it as reached and ends the trace back.
  predecessor[a->GetIdx()] = a;
  std::deque<QZAtomBase*> queue{a};
  while (!queue.empty()) {
    QZAtomBase* s = queue.front();
    queue.pop_front();
    if (s == b) {
      auto path = std::make_unique<std::deque<QZAtomBase*>>();
      path->push_back(b);
      // For a-x-b the trace puts x, then a, in front of b. When a equals b the path is that one
      // atom.
      for (QZAtomBase* at = b; predecessor[at->GetIdx()] != at;) {
        at = predecessor[at->GetIdx()];
        path->push_front(at);
      }
      return new QZSystem::QZDequePtrCacheIter<QZAtomBase>(std::move(path));
    }
    std::unique_ptr<QZBondIter> bonds(s->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase* bond = bonds->Target();
      QZAtomBase* t = bond->GetNbr(s);
      if (t == nullptr || t->GetIdx() >= predecessor.size()) continue;
      // The first predecessor stays, which keeps the path shortest. A forbidden bond leaves its
      // atom unmarked, so another bond may still reach it.
      if (forbidden(*bond) || predecessor[t->GetIdx()] != nullptr) continue;
      predecessor[t->GetIdx()] = s;
      queue.push_back(t);
    }
  }
  return new QZSystem::QZEmptyIter<QZAtomBase>;
}

}  // namespace QZChem
