// Ring perception checked against plain brute force on many small random graphs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/components.h"
#include "chem/perceive/rings.h"

namespace QZChem {
namespace {

// Edge e of the graph becomes bond e of the molecule and vertex i becomes atom i, so the same
// index serves on both sides of every comparison.
struct Graph {
  unsigned n = 0;
  std::vector<std::pair<unsigned, unsigned>> edges;
};

Graph RandomGraph(std::mt19937& rng) {
  Graph g;
  // This gives 3 to 11 atoms and 0 to 2n draws. Draws with equal ends are dropped, so there may be
  // fewer edges than draws.
  g.n = 3 + rng() % 9;
  const unsigned m = rng() % (2 * g.n + 1);
  for (unsigned i = 0; i < m; ++i) {
    unsigned a = rng() % g.n, b = rng() % g.n;
    if (a != b) g.edges.emplace_back(a, b);  // repeated pairs are allowed
  }
  return g;
}

// Whether the graph without edge `skip` still connects a and b.
bool Connected(const Graph& g, unsigned a, unsigned b, std::size_t skip) {
  // An edge lies in a ring exactly when its ends stay connected without it. Skipping by index
  // rather than by end atoms leaves a parallel edge in place, so a doubled bond counts as a ring.
  std::vector<bool> seen(g.n, false);
  std::vector<unsigned> stack{a};
  seen[a] = true;
  while (!stack.empty()) {
    unsigned v = stack.back();
    stack.pop_back();
    if (v == b) return true;
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
      if (e == skip) continue;
      auto [x, y] = g.edges[e];
      // The value g.n, one past the last vertex, marks an edge that does not touch v.
      unsigned w = x == v ? y : y == v ? x : g.n;
      if (w < g.n && !seen[w]) seen[w] = true, stack.push_back(w);
    }
  }
  return false;
}

// Whether a simple cycle of exactly len atoms (and as many distinct edges) uses the
// given first edge from start (or any edge when firstEdge is npos).
bool CycleThrough(const Graph& g, unsigned start, unsigned len, std::size_t firstEdge) {
  std::vector<bool> onPath(g.n, false);
  // Here steps is the number of edges walked to reach v, and via is the last of them, which must
  // not be walked straight back. For a triangle the first edge gives steps 1, the second 2, and
  // the closing edge matches at 2 + 1 == 3.
  std::function<bool(unsigned, std::size_t, unsigned)> walk = [&](unsigned v, std::size_t via, unsigned steps) {
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
      if (e == via) continue;
      auto [x, y] = g.edges[e];
      unsigned w = x == v ? y : y == v ? x : g.n;
      if (w >= g.n) continue;
      if (w == start && steps + 1 == len && len >= 3) return true;
      // Stepping to a new atom when steps + 1 has reached len would leave no edge to close the
      // cycle with.
      if (w == start || onPath[w] || steps + 1 >= len) continue;
      onPath[w] = true;
      if (walk(w, e, steps + 1)) return true;
      // Unmarked on the way back, since another path may still pass through this atom.
      onPath[w] = false;
    }
    return false;
  };
  onPath[start] = true;
  for (std::size_t e = 0; e < g.edges.size(); ++e) {
    // A cycle can be walked in either direction, so trying a given edge from one of its ends finds
    // every cycle that uses it.
    if (firstEdge != std::size_t(-1) && e != firstEdge) continue;
    auto [x, y] = g.edges[e];
    unsigned w = x == start ? y : y == start ? x : g.n;
    if (w >= g.n || len < 3) continue;
    onPath[w] = true;
    if (walk(w, e, 1)) return true;
    onPath[w] = false;
  }
  return false;
}

TEST(RingRandomTests, AgreeWithBruteForce) {
  // A fixed seed gives the same graphs on each run, so the round number in a failure is enough to
  // find the graph again.
  std::mt19937 rng(20261216);
  for (int round = 0; round < 400; ++round) {
    const Graph g = RandomGraph(rng);
    QZGraphMolecule mol;
    std::vector<QZAtomBase*> atoms;
    for (unsigned i = 0; i < g.n; ++i) atoms.push_back(mol.NewAtom(6u));
    std::vector<QZBondBase*> bonds;
    for (auto [a, b] : g.edges) bonds.push_back(mol.NewBond(atoms[a], atoms[b], 1));
    QZAssignRingFlags(mol);
    SCOPED_TRACE(round);

    std::vector<bool> ringAtom(g.n, false);
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
      auto [a, b] = g.edges[e];
      const bool ring = Connected(g, a, b, e);
      ASSERT_EQ(bonds[e]->IsInRing(), ring) << "bond " << e;
      // An atom is in a ring as soon as one of its bonds is; a later chain bond must not clear the
      // mark.
      if (ring) ringAtom[a] = ringAtom[b] = true;
      unsigned smallest = 0;
      // No simple cycle can have more atoms than the graph, so g.n is the last length worth asking
      // for.
      for (unsigned len = 3; len <= g.n; ++len) {
        const bool has = CycleThrough(g, a, len, e);
        ASSERT_EQ(QZBondIsInRingOfSize(*bonds[e], len), has) << "bond " << e << " size " << len;
        if (has && smallest == 0) smallest = len;
      }
      // Two bonds between one pair close a "ring" of two atoms, which no size query
      // reports; such a bond's smallest ring of three or more atoms is what counts.
      if (smallest != 0) {
        ASSERT_EQ(QZBondSmallestRingSize(*bonds[e]), smallest) << "bond " << e;
      }
    }
    for (unsigned v = 0; v < g.n; ++v) {
      ASSERT_EQ(atoms[v]->IsInRing(), ringAtom[v]) << "atom " << v;
      unsigned smallest = 0;
      for (unsigned len = 3; len <= g.n; ++len) {
        const bool has = CycleThrough(g, v, len, std::size_t(-1));
        ASSERT_EQ(QZAtomIsInRingOfSize(*atoms[v], len), has) << "atom " << v << " size " << len;
        std::vector<QZAtomBase*> ring;
        ASSERT_EQ(QZAtomFindRingOfSize(atoms[v], len, ring), has);
        if (has) {
          ASSERT_EQ(ring.size(), len);
          ASSERT_EQ(ring[0], atoms[v]);
          ASSERT_EQ(std::set<QZAtomBase*>(ring.begin(), ring.end()).size(), len);
          // The remainder pairs the last atom with the first, so the closing bond is checked too.
          for (unsigned i = 0; i < len; ++i) ASSERT_NE(mol.GetBond(ring[i], ring[(i + 1) % len]), nullptr);
          if (smallest == 0) smallest = len;
        }
      }
      if (smallest != 0) {
        ASSERT_EQ(QZAtomSmallestRingSize(*atoms[v]), smallest) << "atom " << v;
      }
    }

    // Ring systems: components of the ring atoms over ring bonds.
    std::vector<int> systems(g.n);
    const unsigned count = QZDetermineRingSystems(mol, systems.data());
    std::vector<int> parts(g.n);
    QZGraphMolecule ringOnly;
    std::vector<QZAtomBase*> images;
    for (unsigned i = 0; i < g.n; ++i) images.push_back(ringOnly.NewAtom(6u));
    // With only the ring bonds copied over, the connected components of this second molecule are
    // the expected ring systems.
    for (std::size_t e = 0; e < g.edges.size(); ++e)
      if (bonds[e]->IsInRing()) ringOnly.NewBond(images[g.edges[e].first], images[g.edges[e].second], 1);
    QZDetermineComponents(ringOnly, parts.data());
    std::set<int> ringParts;
    for (unsigned v = 0; v < g.n; ++v) {
      ASSERT_EQ(systems[v] != 0, bool(ringAtom[v]));
      if (ringAtom[v]) ringParts.insert(parts[v]);
      for (unsigned w = 0; w < g.n; ++w) {
        if (ringAtom[v] && ringAtom[w]) {
          // The two numberings need not agree, so what is compared is whether each pair of atoms
          // falls together in both.
          ASSERT_EQ(systems[v] == systems[w], parts[v] == parts[w]);
        }
      }
    }
    // Chain atoms are components of their own in ringOnly, so only the parts that hold a ring atom
    // are counted.
    ASSERT_EQ(count, ringParts.size());
  }
}

}  // namespace
}  // namespace QZChem
