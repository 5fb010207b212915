#include "chem/screen/ring_searches.h"

#include <algorithm>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/carbon_grid.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/rings.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"
#include "system/vector_iterators.h"

namespace QZChem {

using ScreenDetail::AsQueryAtom;
using ScreenDetail::CountWithSplit;
using ScreenDetail::FixesFlag;
using ScreenDetail::Split;

namespace {

// "*1" + (n - 1) x "~*" + "~1": n atoms of any kind in a closed chain of any bonds.
std::string RingSmarts(unsigned n) {
  std::string smarts = "*1";
  for (unsigned i = 1; i < n; ++i) smarts += "~*";
  return smarts + "~1";
}

unsigned CountRingAtoms(const QZMolBase& target) { return QZCountAtoms(target, QZAtomIsInRing()); }

// Calls visit(match) for each unique match of the search for n (none without a search).
template <class Visit>
void ForEachRingMatch(const QZMolBase& target, unsigned n, const Visit& visit) {
  const QZSubSearch* search = QZGetRingSizePattern(n);
  if (search == nullptr) return;
  const std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> matches(search->Match(target, true));
  for (; matches->IsValid(); matches->Next()) visit(*matches->Target());
}

// The matched ring with its bonds in ring order, the closing bond last (the pattern
// holds the closure bond first).
QZScreenRingPath RingOf(const QZMatchBase& match) {
  QZScreenRingPath ring;
  const std::unique_ptr<QZAtomIter> a(match.GetTargetAtoms());
  for (; a->IsValid(); a->Next()) ring.atoms.push_back(a->Target());
  const std::unique_ptr<QZBondIter> b(match.GetTargetBonds());
  for (; b->IsValid(); b->Next()) ring.bonds.push_back(b->Target());
  if (ring.atoms.size() > 1 && !ring.bonds.empty() && ring.bonds.front()->GetNbr(ring.atoms[0]) != ring.atoms[1])
    std::rotate(ring.bonds.begin(), ring.bonds.begin() + 1, ring.bonds.end());
  return ring;
}

QZAtomBondSet AsSet(const QZScreenRingPath& ring) {
  QZAtomBondSet set;
  set.AddAtoms(ring.atoms);
  set.AddBonds(ring.bonds);
  return set;
}

// Single and double bonds taking turns all around the ring.
bool AlternatesSingleDouble(std::span<QZBondBase* const> bonds) {
  unsigned previous = 0;
  for (const QZBondBase* bond : bonds) {
    const unsigned order = bond->GetOrder();
    if (order != 1 && order != 2) return false;
    if (previous != 0 && previous + order != 3) return false;
    previous = order;
  }
  return true;
}

bool IsAromaticRing(const QZScreenRingPath& ring, unsigned n, int mode) {
  if (std::all_of(ring.atoms.begin(), ring.atoms.end(), [](const QZAtomBase* a) { return a->IsAromatic(); }))
    return true;
  if (n != 6 || mode != 2) return false;
  if (AlternatesSingleDouble(ring.bonds)) return true;
  unsigned aromatic = 0;
  unsigned aromaticOrSingle = 0;
  unsigned aromaticOrDouble = 0;
  for (const QZBondBase* bond : ring.bonds) {
    const bool isAromatic = bond->IsAromatic();
    aromatic += isAromatic ? 1 : 0;
    aromaticOrSingle += isAromatic || bond->GetOrder() == 1 ? 1 : 0;
    aromaticOrDouble += isAromatic || bond->GetOrder() == 2 ? 1 : 0;
  }
  return aromatic != 0 && aromaticOrSingle >= 3 && aromaticOrDouble >= 1;
}

const QZQBondBase* AsQueryBond(const QZBondBase* bond) {
  return bond != nullptr && bond->IsOfType(QZSystem::QZTypeId<QZQBondBase>) ? static_cast<const QZQBondBase*>(bond)
                                                                             : nullptr;
}

// Every ring atom fixed aromatic.
bool QueryAtomsAromatic(const QZScreenRingPath& ring) {
  for (const QZAtomBase* a : ring.atoms) {
    const QZQAtomBase* atom = AsQueryAtom(a);
    if (atom == nullptr || !FixesFlag(&QZExprImpliedAromaticity, atom->GetExpr(), true)) return false;
  }
  return true;
}

// At least one bond fixed aromatic, and every other bond but one fixed aromatic or (on a
// six-ring) single-or-aromatic: rings a matching molecule keeps in mode 2. A ring of
// single-or-aromatic bonds alone is left out, as cyclohexane matches it.
bool QueryBondsAromatic(const QZScreenRingPath& ring, unsigned n) {
  unsigned fixed = 0;
  unsigned open = 0;
  for (const QZBondBase* b : ring.bonds) {
    const QZQBondBase* bond = AsQueryBond(b);
    if (bond == nullptr) continue;
    bool aromatic = false;
    const QZTriState& state = QZExprImpliedAromaticity(bond->GetExpr(), aromatic);
    if (state.IsTrue() && aromatic) ++fixed;
    if (state.IsMaybe() && aromatic && n == 6) ++open;
  }
  const std::size_t all = ring.bonds.size();
  return fixed >= 1 && (all == fixed + open || all == fixed + 1);
}

bool IsQueryAromaticRing(const QZScreenRingPath& ring, unsigned n, int mode) {
  return mode == 2 ? QueryBondsAromatic(ring, n) : QueryAtomsAromatic(ring);
}

// The ring atoms of a target ranked in atom order, and per rank its neighbours over ring
// bonds (ranks and bonds from first[rank] to first[rank + 1]).
struct RingGraph {
  std::vector<QZAtomBase*> atoms;
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> next;
  std::vector<QZBondBase*> bonds;

  unsigned Size() const { return static_cast<unsigned>(atoms.size()); }
  std::span<const std::uint32_t> Neighbours(unsigned u) const {
    return std::span<const std::uint32_t>(next).subspan(first[u], first[u + 1] - first[u]);
  }
};

RingGraph MakeRingGraph(const QZMolBase& target) {
  constexpr std::uint32_t kNone = ~0u;
  RingGraph graph;
  std::vector<std::uint32_t> rank(target.GetMaxAtomIdx(), kNone);
  const std::unique_ptr<QZAtomIter> it(target.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    QZAtomBase* atom = it->Target();
    if (!atom->IsInRing() || atom->GetIdx() >= rank.size()) continue;
    rank[atom->GetIdx()] = graph.Size();
    graph.atoms.push_back(atom);
  }
  graph.first.reserve(graph.atoms.size() + 1);
  graph.first.push_back(0);
  for (QZAtomBase* atom : graph.atoms) {
    const std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      QZBondBase* bond = bonds->Target();
      const QZAtomBase* neighbour = bond->GetNbr(atom);
      if (!bond->IsInRing() || neighbour == nullptr || neighbour->GetIdx() >= rank.size()) continue;
      if (rank[neighbour->GetIdx()] == kNone) continue;
      graph.next.push_back(rank[neighbour->GetIdx()]);
      graph.bonds.push_back(bond);
    }
    graph.first.push_back(static_cast<std::uint32_t>(graph.next.size()));
  }
  return graph;
}

// Per ring atom, whether its ring system (the atoms joined to it over ring bonds) can hold
// a cycle of n atoms: it has n atoms or more, and for odd n its bonds are not bipartite
// (a honeycomb's cycles are all even).
std::vector<char> SystemsThatFit(const RingGraph& graph, unsigned n) {
  const unsigned m = graph.Size();
  std::vector<signed char> side(m, -1);
  std::vector<char> fits(m, 0);
  std::vector<unsigned> members;
  for (unsigned start = 0; start < m; ++start) {
    if (side[start] != -1) continue;
    side[start] = 0;
    members.assign(1, start);
    bool bipartite = true;
    for (std::size_t head = 0; head < members.size(); ++head) {
      const unsigned u = members[head];
      for (const unsigned v : graph.Neighbours(u)) {
        if (side[v] == side[u]) bipartite = false;
        if (side[v] != -1) continue;
        side[v] = static_cast<signed char>(1 - side[u]);
        members.push_back(v);
      }
    }
    const bool fit = members.size() >= n && (n % 2 == 0 || !bipartite);
    for (const unsigned u : members) fits[u] = fit ? 1 : 0;
  }
  return fits;
}

// The simple cycles of n ring atoms over ring bonds, each atom set once, up to the limit
// or until the budget is spent; found(path, entries) gets each one's atoms by rank in ring
// order and the graph entries of its bonds, the closing bond last. Each cycle is walked
// once, from its lowest-ranked atom s through atoms ranked above s, towards the lower of
// s's two cycle neighbours; a walk is cut where it can no longer get back to s in time.
// Only a cycle with a chord can share its atom set with another one. Every bond the walk
// tries is a step.
template <class Found>
QZRingSearchOutcome WalkCycles(const RingGraph& graph, unsigned n, std::uint32_t limit, std::uint64_t budget,
                               const Found& found) {
  QZRingSearchOutcome outcome;
  const std::vector<char> fits = SystemsThatFit(graph, n);
  const unsigned m = graph.Size();
  constexpr unsigned kFar = ~0u;
  std::set<std::vector<std::uint32_t>> chorded;
  std::vector<unsigned> distance(m);
  std::vector<char> onPath(m, 0);
  std::vector<std::uint32_t> path;
  std::vector<std::uint32_t> cursor;
  std::vector<std::uint32_t> entries;
  std::vector<unsigned> queue;
  // Whether the cycle on the path has a bond between two atoms not next on it.
  const auto hasChord = [&] {
    std::size_t inside = 0;
    for (const std::uint32_t u : path)
      for (const std::uint32_t v : graph.Neighbours(u)) inside += onPath[v] != 0 ? 1 : 0;
    return inside != 2 * path.size();
  };
  for (unsigned s = 0; s + n <= m; ++s) {
    if (fits[s] == 0) continue;
    // Bonds from s over the atoms a walk from s may use; no atom of a cycle of n atoms
    // through s lies more than n / 2 bonds from it, so the others stay far.
    std::fill(distance.begin() + s, distance.end(), kFar);
    distance[s] = 0;
    queue.assign(1, s);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      if (distance[queue[head]] >= n / 2) continue;
      for (const unsigned v : graph.Neighbours(queue[head]))
        if (v > s && distance[v] == kFar) {
          distance[v] = distance[queue[head]] + 1;
          queue.push_back(v);
        }
    }
    path.assign(1, s);
    cursor.assign(1, graph.first[s]);
    onPath[s] = 1;
    while (!path.empty()) {
      const unsigned u = path.back();
      if (cursor.back() == graph.first[u + 1]) {
        onPath[u] = 0;
        path.pop_back();
        cursor.pop_back();
        continue;
      }
      if (outcome.steps == budget) {
        outcome.budgetSpent = true;
        return outcome;
      }
      ++outcome.steps;
      const unsigned v = graph.next[cursor.back()++];
      const unsigned length = static_cast<unsigned>(path.size());
      if (v == s) {
        if (length == n && path[1] < u) {
          if (hasChord()) {
            std::vector<std::uint32_t> atoms = path;
            std::sort(atoms.begin(), atoms.end());
            if (!chorded.insert(std::move(atoms)).second) continue;
          }
          entries.clear();
          for (const std::uint32_t c : cursor) entries.push_back(c - 1);
          found(std::span<const std::uint32_t>(path), std::span<const std::uint32_t>(entries));
          if (++outcome.rings >= limit) return outcome;
        }
        continue;
      }
      // v would be atom length + 1 of n, with n - length bonds left to close the cycle.
      if (v < s || onPath[v] != 0 || length == n || distance[v] > n - length) continue;
      path.push_back(v);
      cursor.push_back(graph.first[v]);
      onPath[v] = 1;
    }
  }
  return outcome;
}

// The count of rings of n atoms on one side: a search that spends its budget counts as the
// limit on the molecule side (present at every threshold) and as none on the query side.
std::uint32_t SideCount(const QZRingSearchOutcome& outcome, std::uint32_t kept, bool moleculeSide) {
  if (!outcome.budgetSpent) return kept;
  return moleculeSide ? kQZRingMatchLimit : 0;
}

std::uint32_t CountRingMatches(const QZMolBase& target, unsigned n, bool moleculeSide, std::uint64_t budget) {
  const QZRingSearchOutcome outcome = QZScreenSearchRingsOfSize(target, n, kQZRingMatchLimit, budget);
  return SideCount(outcome, outcome.rings, moleculeSide);
}

// The rings of n atoms passing keep, as a list.
template <class Keep>
std::unique_ptr<QZRingIter> KeptRings(const QZMolBase& target, unsigned n, const Keep& keep) {
  std::vector<QZAtomBondSet> rings;
  QZScreenVisitRingsOfSize(target, n, kQZRingMatchLimit, [&](const QZScreenRingPath& ring) {
    if (keep(ring)) rings.push_back(AsSet(ring));
  });
  return std::make_unique<QZSystem::QZVectorCacheIter<QZAtomBondSet>>(std::move(rings));
}

// The rings of n atoms passing keep on one side.
template <class Keep>
std::uint32_t CountKeptRings(const QZMolBase& target, unsigned n, bool moleculeSide, const Keep& keep,
                             std::uint64_t budget = kQZRingSearchBudget) {
  std::uint32_t kept = 0;
  const QZRingSearchOutcome outcome = QZScreenVisitRingsOfSize(
      target, n, kQZRingMatchLimit, [&](const QZScreenRingPath& ring) { kept += keep(ring) ? 1 : 0; }, budget);
  return SideCount(outcome, kept, moleculeSide);
}

}  // namespace

QZRingSizePatterns QZMakeRingSizePatterns() {
  QZRingSizePatterns patterns;
  for (unsigned n = kQZMinScreenRingSize; n <= kQZMaxScreenRingSize; ++n) {
    auto search = std::make_unique<QZSubSearch>(RingSmarts(n).c_str());
    search->SetMatchLimit(kQZRingMatchLimit);
    patterns.push_back(std::move(search));
  }
  return patterns;
}

const QZSubSearch* QZGetRingSizePattern(unsigned n) {
  static const QZRingSizePatterns patterns = QZMakeRingSizePatterns();
  if (n < kQZMinScreenRingSize || n > kQZMaxScreenRingSize) return nullptr;
  return patterns[n - kQZMinScreenRingSize].get();
}

std::unique_ptr<QZRingIter> QZScreenRingsOfSize(const QZMolBase& target, unsigned n) {
  return KeptRings(target, n, [](const QZScreenRingPath&) { return true; });
}

std::unique_ptr<QZRingIter> QZScreenAromaticRingsOfSize(const QZMolBase& mol, unsigned n, int mode) {
  return KeptRings(mol, n, [&](const QZScreenRingPath& ring) { return IsAromaticRing(ring, n, mode); });
}

std::unique_ptr<QZRingIter> QZScreenQueryAromaticRingsOfSize(const QZQMolBase& query, unsigned n, int mode) {
  return KeptRings(query, n, [&](const QZScreenRingPath& ring) { return IsQueryAromaticRing(ring, n, mode); });
}

QZRingSearchOutcome QZScreenVisitRingsOfSize(const QZMolBase& target, unsigned n, std::uint32_t limit,
                                             const QZScreenRingVisit& visit, std::uint64_t budget) {
  if (QZGetRingSizePattern(n) == nullptr || limit == 0 || CountRingAtoms(target) < n) return {};
  const RingGraph graph = MakeRingGraph(target);
  QZScreenRingPath ring;
  if (QZIsCarbonGridMolecule(target)) {
    // The search skips a carbon grid with its warning.
    QZRingSearchOutcome outcome;
    ForEachRingMatch(target, n, [&](const QZMatchBase& match) {
      if (outcome.rings == limit) return;
      ++outcome.rings;
      ring = RingOf(match);
      visit(ring);
    });
    return outcome;
  }
  return WalkCycles(graph, n, limit, budget,
                    [&](std::span<const std::uint32_t> path, std::span<const std::uint32_t> entries) {
                      ring.atoms.clear();
                      ring.bonds.clear();
                      for (const std::uint32_t u : path) ring.atoms.push_back(graph.atoms[u]);
                      for (const std::uint32_t e : entries) ring.bonds.push_back(graph.bonds[e]);
                      visit(ring);
                    });
}

QZRingSearchOutcome QZScreenSearchRingsOfSize(const QZMolBase& target, unsigned n, std::uint32_t limit,
                                              std::uint64_t budget) {
  if (QZGetRingSizePattern(n) == nullptr || limit == 0 || CountRingAtoms(target) < n) return {};
  const RingGraph graph = MakeRingGraph(target);
  if (!QZIsCarbonGridMolecule(target)) return WalkCycles(graph, n, limit, budget, [](auto, auto) {});
  // The search skips a carbon grid with its warning.
  QZRingSearchOutcome outcome;
  ForEachRingMatch(target, n, [&](const QZMatchBase&) { ++outcome.rings; });
  return outcome;
}

std::uint32_t QZScreenCountRingsOfSize(const QZMolBase& mol, unsigned n, std::uint64_t budget) {
  return CountRingMatches(mol, n, true, budget);
}

std::uint32_t QZScreenQueryCountRingsOfSize(const QZQMolBase& query, unsigned n, std::uint64_t budget) {
  return CountWithSplit(query, Split::OrOnly,
                        [&](const QZQMolBase& q) { return CountRingMatches(q, n, false, budget); });
}

std::uint32_t QZScreenCountKeptRings(const QZMolBase& target, unsigned n, bool moleculeSide,
                                     const std::function<bool(const QZScreenRingPath&)>& keep, std::uint64_t budget) {
  return CountKeptRings(target, n, moleculeSide, keep, budget);
}

std::uint32_t QZScreenCountAromaticRingsOfSize(const QZMolBase& mol, unsigned n, int mode) {
  return CountKeptRings(mol, n, true, [&](const QZScreenRingPath& ring) { return IsAromaticRing(ring, n, mode); });
}

std::uint32_t QZScreenQueryCountAromaticRingsOfSize(const QZQMolBase& query, unsigned n, int mode) {
  return CountWithSplit(query, mode == 3 ? Split::OrOnly : Split::None, [&](const QZQMolBase& q) {
    return CountKeptRings(q, n, false,
                          [&](const QZScreenRingPath& ring) { return IsQueryAromaticRing(ring, n, mode); });
  });
}

bool QZScreenIsAromaticRing(const QZScreenRingPath& ring, int mode) {
  return IsAromaticRing(ring, static_cast<unsigned>(ring.atoms.size()), mode);
}

bool QZScreenIsQueryAromaticRing(const QZScreenRingPath& ring, int mode) {
  return IsQueryAromaticRing(ring, static_cast<unsigned>(ring.atoms.size()), mode);
}

bool QZScreenFindRingsOfSize(const QZMolBase& target, unsigned n, QZSystem::QZBitVector& atomBits,
                             QZSystem::QZBitVector& bondBits) {
  atomBits.Resize(target.GetMaxAtomIdx());
  atomBits.ClearBits();
  bondBits.Resize(target.GetMaxBondIdx());
  bondBits.ClearBits();
  bool marked = false;
  std::vector<QZAtomBase*> ring;
  const std::unique_ptr<QZAtomIter> atoms(target.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    if (!atom->IsInRing() || atomBits.IsBitOn(atom->GetIdx())) continue;
    if (!QZAtomFindRingOfSize(atom, n, ring)) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      atomBits.SetBitOn(ring[i]->GetIdx());
      const QZBondBase* bond = target.GetBond(ring[i], ring[(i + 1) % ring.size()]);
      if (bond != nullptr) bondBits.SetBitOn(bond->GetIdx());
    }
    marked = true;
  }
  return marked;
}

bool QZScreenHasRingOfSize(const QZMolBase& target, unsigned n, QZSystem::QZBitVector& atomBits) {
  QZSystem::QZBitVector bondBits;
  return QZScreenFindRingsOfSize(target, n, atomBits, bondBits);
}

bool QZScreenHasRingOfSizes(const QZMolBase& mol, unsigned partCount, std::span<const unsigned> atomParts,
                            std::span<const unsigned> sizes, bool moleculeSide, std::uint64_t budget) {
  if (partCount == 0 || sizes.empty()) return false;
  const unsigned smallest = *std::min_element(sizes.begin(), sizes.end());
  std::vector<unsigned> partSizes(partCount + 1, 0);
  for (const unsigned part : atomParts)
    if (part != 0 && part <= partCount) ++partSizes[part];
  const unsigned largest = *std::max_element(partSizes.begin() + 1, partSizes.end());
  if (largest < smallest) return false;
  for (const unsigned size : sizes) {
    if (size > largest) continue;
    // A search that spends its budget finds the ring on the molecule side only.
    const QZRingSearchOutcome outcome = QZScreenSearchRingsOfSize(mol, size, 1, budget);
    if (outcome.budgetSpent ? moleculeSide : outcome.rings != 0) return true;
  }
  return false;
}

}  // namespace QZChem
