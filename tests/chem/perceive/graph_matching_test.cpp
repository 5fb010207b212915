#include "chem/perceive/graph_matching.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace QZChem {
namespace {

using Edges = std::vector<std::pair<unsigned, unsigned>>;

unsigned Matched(const std::vector<int>& mate, const Edges& edges) {
  unsigned n = 0;
  for (std::size_t v = 0; v < mate.size(); ++v) {
    if (mate[v] < 0) continue;
    ++n;
    EXPECT_EQ(mate[static_cast<std::size_t>(mate[v])], static_cast<int>(v));
    bool isEdge = false;
    for (const auto& [a, b] : edges)
      isEdge = isEdge || (a == v && b == static_cast<unsigned>(mate[v])) || (b == v && a == static_cast<unsigned>(mate[v]));
    EXPECT_TRUE(isEdge) << v;
  }
  return n;
}

TEST(MaximumMatchingTests, PathsCyclesAndBlossoms) {
  struct Case {
    unsigned vertices;
    Edges edges;
    unsigned matched;
  };
  const Case cases[] = {
      {0, {}, 0},
      {3, {}, 0},
      // A path whose middle edge comes first: the greedy start must be repaired.
      {4, {{1, 2}, {0, 1}, {2, 3}}, 4},
      {5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, 4},
      // A triangle with a tail on each corner needs a blossom to be shrunk.
      {6, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}}, 6},
      {6, {{3, 0}, {0, 1}, {1, 2}, {2, 0}, {2, 4}, {4, 5}}, 6},
      // Petersen graph: perfect matchings exist.
      {10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9},
            {5, 7}, {7, 9}, {9, 6}, {6, 8}, {8, 5}}, 10},
      // A star has one edge in any matching; loops and bad vertices are ignored.
      {4, {{0, 1}, {0, 2}, {0, 3}, {2, 2}, {1, 7}}, 2},
  };
  for (const Case& c : cases) {
    const std::vector<int> mate = QZMaximumMatching(c.vertices, c.edges);
    ASSERT_EQ(mate.size(), c.vertices);
    EXPECT_EQ(Matched(mate, c.edges), c.matched) << c.vertices;
  }
}

TEST(MaximumMatchingTests, EarlierEdgesArePreferredWhenFree) {
  const Edges hexagon{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}};
  const std::vector<int> mate = QZMaximumMatching(6, hexagon);
  EXPECT_EQ(mate, (std::vector<int>{1, 0, 3, 2, 5, 4}));
}

TEST(MaximumMatchingTests, LongOddChainOfBlossoms) {
  // Triangles chained corner to corner: 2k + 1 vertices, k matched pairs.
  Edges edges;
  const unsigned k = 400;
  for (unsigned i = 0; i < k; ++i) {
    const unsigned a = 2 * i, b = 2 * i + 1, c = 2 * i + 2;
    edges.push_back({b, c});
    edges.push_back({a, b});
    edges.push_back({a, c});
  }
  const std::vector<int> mate = QZMaximumMatching(2 * k + 1, edges);
  EXPECT_EQ(Matched(mate, edges), 2 * k);
}

}  // namespace
}  // namespace QZChem
