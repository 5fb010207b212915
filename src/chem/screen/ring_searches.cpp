#include "chem/screen/ring_searches.h"

#include <algorithm>
#include <set>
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

constexpr unsigned kRingMatchLimit = 4096;

using RingList = std::vector<QZAtomBondSet>;

// "*1" + (n - 1) x "~*" + "~1": n atoms of any kind in a closed chain of any bonds.
std::string RingSmarts(unsigned n) {
  std::string smarts = "*1";
  for (unsigned i = 1; i < n; ++i) smarts += "~*";
  return smarts + "~1";
}

std::unique_ptr<QZRingIter> IterOver(RingList rings) {
  return std::make_unique<QZSystem::QZVectorCacheIter<QZAtomBondSet>>(std::move(rings));
}

unsigned CountRingAtoms(const QZMolBase& mol) { return QZCountAtoms(mol, QZAtomIsInRing()); }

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
QZAtomBondSet RingOf(const QZMatchBase& match) {
  std::vector<QZAtomBase*> atoms;
  const std::unique_ptr<QZAtomIter> a(match.GetTargetAtoms());
  for (; a->IsValid(); a->Next()) atoms.push_back(a->Target());
  std::vector<QZBondBase*> bonds;
  const std::unique_ptr<QZBondIter> b(match.GetTargetBonds());
  for (; b->IsValid(); b->Next()) bonds.push_back(b->Target());
  if (atoms.size() > 1 && !bonds.empty() && bonds.front()->GetNbr(atoms[0]) != atoms[1])
    std::rotate(bonds.begin(), bonds.begin() + 1, bonds.end());
  QZAtomBondSet ring;
  ring.AddAtoms(atoms);
  ring.AddBonds(bonds);
  return ring;
}

RingList RingsOfSize(const QZMolBase& target, unsigned n) {
  RingList rings;
  ForEachRingMatch(target, n, [&](const QZMatchBase& match) { rings.push_back(RingOf(match)); });
  return rings;
}

template <class Keep>
RingList KeepRings(const QZMolBase& target, unsigned n, const Keep& keep) {
  RingList rings = RingsOfSize(target, n);
  std::erase_if(rings, [&](const QZAtomBondSet& ring) { return !keep(ring); });
  return rings;
}

// Bonds of the ring in ring order.
std::vector<const QZBondBase*> RingBonds(const QZAtomBondSet& ring) {
  std::vector<const QZBondBase*> bonds;
  const std::unique_ptr<QZBondIter> it(ring.GetBonds());
  for (; it->IsValid(); it->Next()) bonds.push_back(it->Target());
  return bonds;
}

// Single and double bonds taking turns all around the ring.
bool AlternatesSingleDouble(const std::vector<const QZBondBase*>& bonds) {
  unsigned previous = 0;
  for (const QZBondBase* bond : bonds) {
    const unsigned order = bond->GetOrder();
    if (order != 1 && order != 2) return false;
    if (previous != 0 && previous + order != 3) return false;
    previous = order;
  }
  return true;
}

bool IsAromaticRing(const QZAtomBondSet& ring, unsigned n, int mode) {
  if (ring.CountAtoms(QZIsAromaticAtom()) == n) return true;
  if (n != 6 || mode != 2) return false;
  const std::vector<const QZBondBase*> bonds = RingBonds(ring);
  if (AlternatesSingleDouble(bonds)) return true;
  unsigned aromatic = 0;
  unsigned aromaticOrSingle = 0;
  unsigned aromaticOrDouble = 0;
  for (const QZBondBase* bond : bonds) {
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
bool QueryAtomsAromatic(const QZAtomBondSet& ring) {
  const std::unique_ptr<QZAtomIter> atoms(ring.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZQAtomBase* atom = AsQueryAtom(atoms->Target());
    if (atom == nullptr || !FixesFlag(&QZExprImpliedAromaticity, atom->GetExpr(), true)) return false;
  }
  return true;
}

// At least one bond fixed aromatic, and every other bond but one fixed aromatic or (on a
// six-ring) single-or-aromatic: rings a matching molecule keeps in mode 2. A ring of
// single-or-aromatic bonds alone is left out, as cyclohexane matches it.
bool QueryBondsAromatic(const QZAtomBondSet& ring, unsigned n) {
  unsigned all = 0;
  unsigned fixed = 0;
  unsigned open = 0;
  const std::unique_ptr<QZBondIter> bonds(ring.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    ++all;
    const QZQBondBase* bond = AsQueryBond(bonds->Target());
    if (bond == nullptr) continue;
    bool aromatic = false;
    const QZTriState& state = QZExprImpliedAromaticity(bond->GetExpr(), aromatic);
    if (state.IsTrue() && aromatic) ++fixed;
    if (state.IsMaybe() && aromatic && n == 6) ++open;
  }
  return fixed >= 1 && (all == fixed + open || all == fixed + 1);
}

bool IsQueryAromaticRing(const QZAtomBondSet& ring, unsigned n, int mode) {
  return mode == 2 ? QueryBondsAromatic(ring, n) : QueryAtomsAromatic(ring);
}

// Per ring atom of a target, by rank (its place among the ring atoms in atom order), the
// ranks of its neighbours over ring bonds.
using RingGraph = std::vector<std::vector<unsigned>>;

RingGraph MakeRingGraph(const QZMolBase& target) {
  constexpr unsigned kNone = ~0u;
  std::vector<unsigned> rank(target.GetMaxAtomIdx(), kNone);
  std::vector<const QZAtomBase*> atoms;
  const std::unique_ptr<QZAtomIter> it(target.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    const QZAtomBase* atom = it->Target();
    if (!atom->IsInRing() || atom->GetIdx() >= rank.size()) continue;
    rank[atom->GetIdx()] = static_cast<unsigned>(atoms.size());
    atoms.push_back(atom);
  }
  RingGraph graph(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const std::unique_ptr<QZBondIter> bonds(atoms[i]->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase* bond = bonds->Target();
      const QZAtomBase* neighbour = bond->GetNbr(atoms[i]);
      if (!bond->IsInRing() || neighbour == nullptr || neighbour->GetIdx() >= rank.size()) continue;
      if (rank[neighbour->GetIdx()] != kNone) graph[i].push_back(rank[neighbour->GetIdx()]);
    }
  }
  return graph;
}

// Per ring atom, whether its ring system (the atoms joined to it over ring bonds) can hold
// a cycle of n atoms: it has n atoms or more, and for odd n its bonds are not bipartite
// (a honeycomb's cycles are all even).
std::vector<char> SystemsThatFit(const RingGraph& graph, unsigned n) {
  const std::size_t m = graph.size();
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
      for (const unsigned v : graph[u]) {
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
// or until the budget is spent. Each cycle is walked once, from its lowest-ranked atom s
// through atoms ranked above s, towards the lower of s's two cycle neighbours; a walk is
// cut where it can no longer get back to s in time. Every bond the walk tries is a step.
QZRingSearchOutcome WalkCycles(const QZMolBase& target, unsigned n, std::uint32_t limit, std::uint64_t budget) {
  QZRingSearchOutcome outcome;
  const RingGraph graph = MakeRingGraph(target);
  const std::vector<char> fits = SystemsThatFit(graph, n);
  const unsigned m = static_cast<unsigned>(graph.size());
  constexpr unsigned kFar = ~0u;
  std::set<std::vector<unsigned>> found;
  std::vector<unsigned> distance(m);
  std::vector<char> onPath(m, 0);
  std::vector<unsigned> path;
  std::vector<std::size_t> cursor;
  std::vector<unsigned> queue;
  for (unsigned s = 0; s + n <= m; ++s) {
    if (fits[s] == 0) continue;
    // Bonds from s over the atoms a walk from s may use; no atom of a cycle of n atoms
    // through s lies more than n / 2 bonds from it, so the others stay far.
    std::fill(distance.begin() + s, distance.end(), kFar);
    distance[s] = 0;
    queue.assign(1, s);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      if (distance[queue[head]] >= n / 2) continue;
      for (const unsigned v : graph[queue[head]])
        if (v > s && distance[v] == kFar) {
          distance[v] = distance[queue[head]] + 1;
          queue.push_back(v);
        }
    }
    path.assign(1, s);
    cursor.assign(1, 0);
    onPath[s] = 1;
    while (!path.empty()) {
      const unsigned u = path.back();
      if (cursor.back() == graph[u].size()) {
        onPath[u] = 0;
        path.pop_back();
        cursor.pop_back();
        continue;
      }
      if (outcome.steps == budget) {
        outcome.budgetSpent = true;
        outcome.rings = static_cast<std::uint32_t>(found.size());
        return outcome;
      }
      ++outcome.steps;
      const unsigned v = graph[u][cursor.back()++];
      const unsigned length = static_cast<unsigned>(path.size());
      if (v == s) {
        if (length == n && path[1] < u) {
          std::vector<unsigned> atoms = path;
          std::sort(atoms.begin(), atoms.end());
          found.insert(std::move(atoms));
          if (found.size() >= limit) {
            outcome.rings = static_cast<std::uint32_t>(found.size());
            return outcome;
          }
        }
        continue;
      }
      // v would be atom length + 1 of n, with n - length bonds left to close the cycle.
      if (v < s || onPath[v] != 0 || length == n || distance[v] > n - length) continue;
      path.push_back(v);
      cursor.push_back(0);
      onPath[v] = 1;
    }
  }
  outcome.rings = static_cast<std::uint32_t>(found.size());
  return outcome;
}

// The bounded count of rings of n atoms on one side: a search that spends its budget
// counts as the limit on the molecule side (present at every threshold) and as none on
// the query side.
std::uint32_t CountRingMatches(const QZMolBase& target, unsigned n, bool moleculeSide, std::uint64_t budget) {
  const QZRingSearchOutcome outcome = QZScreenSearchRingsOfSize(target, n, kRingMatchLimit, budget);
  if (!outcome.budgetSpent) return outcome.rings;
  return moleculeSide ? kRingMatchLimit : 0;
}

}  // namespace

QZRingSizePatterns QZMakeRingSizePatterns() {
  QZRingSizePatterns patterns;
  for (unsigned n = kQZMinScreenRingSize; n <= kQZMaxScreenRingSize; ++n) {
    auto search = std::make_unique<QZSubSearch>(RingSmarts(n).c_str());
    search->SetMatchLimit(kRingMatchLimit);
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
  if (QZGetRingSizePattern(n) == nullptr) return std::make_unique<QZSystem::QZEmptyIter<QZAtomBondSet>>();
  return IterOver(RingsOfSize(target, n));
}

std::unique_ptr<QZRingIter> QZScreenAromaticRingsOfSize(const QZMolBase& mol, unsigned n, int mode) {
  return IterOver(KeepRings(mol, n, [&](const QZAtomBondSet& ring) { return IsAromaticRing(ring, n, mode); }));
}

std::unique_ptr<QZRingIter> QZScreenQueryAromaticRingsOfSize(const QZQMolBase& query, unsigned n, int mode) {
  return IterOver(
      KeepRings(query, n, [&](const QZAtomBondSet& ring) { return IsQueryAromaticRing(ring, n, mode); }));
}

QZRingSearchOutcome QZScreenSearchRingsOfSize(const QZMolBase& target, unsigned n, std::uint32_t limit,
                                              std::uint64_t budget) {
  if (QZGetRingSizePattern(n) == nullptr || limit == 0 || CountRingAtoms(target) < n) return {};
  if (!QZIsCarbonGridMolecule(target)) return WalkCycles(target, n, limit, budget);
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

std::uint32_t QZScreenCountAromaticRingsOfSize(const QZMolBase& mol, unsigned n, int mode) {
  if (QZGetRingSizePattern(n) == nullptr || CountRingAtoms(mol) < n) return 0;
  const RingList rings = KeepRings(mol, n, [&](const QZAtomBondSet& ring) { return IsAromaticRing(ring, n, mode); });
  return static_cast<std::uint32_t>(rings.size());
}

std::uint32_t QZScreenQueryCountAromaticRingsOfSize(const QZQMolBase& query, unsigned n, int mode) {
  return CountWithSplit(query, mode == 3 ? Split::OrOnly : Split::None, [&](const QZQMolBase& q) -> std::uint32_t {
    if (QZGetRingSizePattern(n) == nullptr || CountRingAtoms(q) < n) return 0;
    const RingList rings =
        KeepRings(q, n, [&](const QZAtomBondSet& ring) { return IsQueryAromaticRing(ring, n, mode); });
    return static_cast<std::uint32_t>(rings.size());
  });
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
  if (CountRingAtoms(mol) < smallest) return false;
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
