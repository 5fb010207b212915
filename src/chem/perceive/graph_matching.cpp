/*
 * Builds a matching greedily and then enlarges it until no further pair can be gained. The
 * constructor fills the adjacency lists and pairs free neighbours in edge order. Run searches from
 * each vertex still free and flips the matching along the path found. FindPath grows an
 * alternating tree breadth first; when two outer vertices meet, Lca and MarkPath shrink the odd
 * cycle by rewriting base_. The path comes back to Run through parent_, so Run must use it before
 * the next search resets it.
 */
#include "chem/perceive/graph_matching.h"

#include <algorithm>
#include <deque>

namespace QZChem {

namespace {

// Edmonds' algorithm with blossoms shrunk in place: base[v] is the base of the
// blossom holding v, parent[] the alternating tree. Each search from an unmatched root
// either finds an augmenting path or proves that the root stays unmatched for good.
class BlossomMatcher {
 public:
  BlossomMatcher(unsigned n, const std::vector<std::pair<unsigned, unsigned>>& edges)
      : n_(static_cast<int>(n)), adj_(n), match_(n, -1), parent_(n), base_(n), used_(n), blossom_(n),
        seen_(n) {
    for (const auto& [a, b] : edges) {
      if (a >= n || b >= n || a == b) continue;
      adj_[a].push_back(static_cast<int>(b));
      adj_[b].push_back(static_cast<int>(a));
    }
    // A greedy start in edge order leaves few vertices for the searches.
    for (const auto& [a, b] : edges) {
      if (a >= n || b >= n || a == b) continue;
      if (match_[a] == -1 && match_[b] == -1) {
        match_[a] = static_cast<int>(b);
        match_[b] = static_cast<int>(a);
      }
    }
  }

  std::vector<int> Run() {
    for (int root = 0; root < n_; ++root) {
      if (match_[root] != -1 || adj_[root].empty()) continue;
      // The search returns the free far end, and the loop walks back to the root two vertices at a
      // time. With edges 0-1, 1-2, 2-3 and 1 matched to 2, root 0 gets 3 back: 3 pairs with 2,
      // then 1 with 0, whose old partner of -1 ends the loop.
      int v = FindPath(root);
      while (v != -1) {
        const int pv = parent_[v];
        const int next = match_[pv];
        match_[v] = pv;
        match_[pv] = v;
        v = next;
      }
    }
    return match_;
  }

 private:
  int Lca(int a, int b) {
    std::fill(seen_.begin(), seen_.end(), false);
    for (;;) {
      a = base_[a];
      seen_[a] = true;
      if (match_[a] == -1) break;
      a = parent_[match_[a]];
    }
    for (;;) {
      b = base_[b];
      if (seen_[b]) return b;
      b = parent_[match_[b]];
    }
  }

  // Climbs from v to the blossom's base b, marking the bases it passes. Redirecting parent_ to
  // child lets a later path leave the cycle in either direction.
  void MarkPath(int v, int b, int child) {
    while (base_[v] != b) {
      blossom_[base_[v]] = true;
      blossom_[base_[match_[v]]] = true;
      parent_[v] = child;
      child = match_[v];
      v = parent_[match_[v]];
    }
  }

  int FindPath(int root) {
    std::fill(used_.begin(), used_.end(), false);
    std::fill(parent_.begin(), parent_.end(), -1);
    for (int i = 0; i < n_; ++i) base_[i] = i;
    used_[root] = true;
    std::deque<int> queue{root};
    while (!queue.empty()) {
      const int v = queue.front();
      queue.pop_front();
      for (const int to : adj_[v]) {
        if (base_[v] == base_[to] || match_[v] == to) continue;
        // Here the other end is already an outer vertex, so the edge closes an odd cycle;
        // otherwise the tree grows or the path ends.
        if (to == root || (match_[to] != -1 && parent_[match_[to]] != -1)) {
          const int current = Lca(v, to);
          std::fill(blossom_.begin(), blossom_.end(), false);
          MarkPath(v, current, to);
          MarkPath(to, current, v);
          for (int i = 0; i < n_; ++i) {
            if (!blossom_[base_[i]]) continue;
            base_[i] = current;
            // Vertices that were inner become outer by the shrinking, so their edges need
            // searching too.
            if (!used_[i]) {
              used_[i] = true;
              queue.push_back(i);
            }
          }
        } else if (parent_[to] == -1) {
          parent_[to] = v;
          if (match_[to] == -1) return to;
          const int next = match_[to];
          used_[next] = true;
          queue.push_back(next);
        }
      }
    }
    return -1;
  }

  int n_;
  std::vector<std::vector<int>> adj_;
  std::vector<int> match_;
  std::vector<int> parent_;
  std::vector<int> base_;
  std::vector<bool> used_;
  std::vector<bool> blossom_;
  std::vector<bool> seen_;
};

}  // namespace

std::vector<int> QZMaximumMatching(unsigned vertexCount, const std::vector<std::pair<unsigned, unsigned>>& edges) {
  return BlossomMatcher(vertexCount, edges).Run();
}

}  // namespace QZChem
