#pragma once
// Maximum matching in a general (not necessarily bipartite) graph, by Edmonds'
// blossom algorithm. Kekulé assignment falls back on it when its backtracking search
// would take too long: a Kekulé structure of an aromatic system is a perfect matching
// of the atoms that need a double bond.

#include <cstdint>
#include <utility>
#include <vector>

namespace QZChem {

// Vertices 0 .. vertexCount-1; edges as pairs of vertices (loops and repeats are
// allowed and ignored). Answers each vertex's partner, or -1 for an unmatched vertex.
// An edge listed earlier is preferred where the choice is free. Cost: O(V^3) at worst.
std::vector<int> QZMaximumMatching(unsigned vertexCount, const std::vector<std::pair<unsigned, unsigned>>& edges);

}  // namespace QZChem
