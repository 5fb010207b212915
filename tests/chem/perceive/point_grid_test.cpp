#include "chem/perceive/internal/point_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace QZChem::Perceive {
namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Pairs PairsByPoint(const PointGrid& grid, const std::vector<std::array<double, 3>>& points) {
  Pairs out;
  for (std::uint32_t i = 0; i < points.size(); ++i)
    grid.ForEachNear(points[i].data(), [&](std::uint32_t j) { out.emplace_back(j, i); }, i);
  std::sort(out.begin(), out.end());
  return out;
}

Pairs PairsByCell(const PointGrid& grid) {
  Pairs out;
  grid.ForEachPair([&](std::uint32_t a, std::uint32_t b) { out.emplace_back(std::min(a, b), std::max(a, b)); });
  std::sort(out.begin(), out.end());
  return out;
}

// Every pair of neighbouring cells searched once meets exactly the pairs the search
// around each point meets: dense and sparse clouds (many points sharing buckets), points
// on cell borders, points far out where indexes are held, and points that take no part.
// Without the far points the cells of the cloud's box are searched by index, with them
// by bucket.
TEST(PointGridTest, PairsAreThoseFoundAroundEachPoint) {
  std::mt19937 random(7);
  for (const bool far : {true, false})
    for (const double spread : {3.0, 12.0, 60.0}) {
      std::uniform_real_distribution<double> coordinate(-spread, spread);
      std::vector<std::array<double, 3>> points;
      for (int i = 0; i < 600; ++i) points.push_back({coordinate(random), coordinate(random), coordinate(random)});
      points.push_back({2.0, 2.0, 2.0});
      points.push_back({2.0, 4.0, 2.0});
      points.push_back({-spread, -spread, -spread});
      points.push_back({spread, spread, spread});
      if (far) {
        points.push_back({1e300, 1e300, 1e300});
        points.push_back({1e300, 1e300, -1e300});
      }
      points.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
      PointGrid grid(2.0, points.size());
      for (std::uint32_t i = 0; i < points.size(); ++i) grid.Add(i, points[i].data());
      grid.Seal();
      const Pairs expected = PairsByPoint(grid, points);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(PairsByCell(grid), expected) << "spread " << spread << (far ? ", far points" : "");
    }
}

TEST(PointGridTest, UnsealedOrEmptyGridHasNoPairs) {
  PointGrid unsealed(2.0, 1);
  const double xyz[3] = {0.0, 0.0, 0.0};
  unsealed.Add(0, xyz);
  EXPECT_TRUE(PairsByCell(unsealed).empty());
  PointGrid empty(2.0, 0);
  empty.Seal();
  EXPECT_TRUE(PairsByCell(empty).empty());
}

}  // namespace
}  // namespace QZChem::Perceive
