#pragma once
// Points filed by cubic cell for searches within a fixed reach (internal to perception).
//
// Points are added, then the grid is sealed, then queried. A query reports the points
// of the 27 cells around the query's own, so every point that lies within one cell edge
// of it on each axis, and some farther ones: callers make the edge a little longer than
// their reach, for rounding, and test the distance themselves. Points and queries with
// a coordinate that is not finite take no part. The order of the reported points is not
// defined; callers that need one sort what they collect.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace QZChem::Perceive {

class PointGrid {
 public:
  // edge must be positive; room for `expected` points.
  PointGrid(double edge, std::size_t expected) : inverse_(1.0 / edge) { entries_.reserve(expected); }

  // Adds point number id (ids need not be consecutive); false, and nothing added, for a
  // point that is not finite. Only before Seal.
  template <class Real>
  bool Add(std::uint32_t id, const Real xyz[3]) {
    Cell cell;
    if (!CellOf(xyz, cell)) return false;
    entries_.push_back({cell, id});
    return true;
  }

  // Files the added points by bucket, about two buckets per point.
  void Seal() {
    mask_ = std::bit_ceil(static_cast<std::uint32_t>(std::clamp<std::size_t>(2 * entries_.size(), 16, kMaxBuckets))) - 1;
    starts_.assign(std::size_t{mask_} + 2, 0);
    for (const Entry& e : entries_) ++starts_[Bucket(e.cell) + 1];
    for (std::size_t b = 1; b < starts_.size(); ++b) starts_[b] += starts_[b - 1];
    std::vector<Entry> filed(entries_.size());
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (const Entry& e : entries_) filed[next[Bucket(e.cell)]++] = e;
    entries_.swap(filed);
  }

  // Calls visit(id) for every point filed in the cells around xyz. Only for points
  // added in increasing id order, `below` limits the search to the ids below it (the
  // points stay in the order they were added, so the search of a bucket stops at the
  // first id that is not below).
  template <class Real, class Visit>
  void ForEachNear(const Real xyz[3], Visit visit, std::uint32_t below = std::numeric_limits<std::uint32_t>::max()) const {
    Cell centre;
    if (starts_.empty() || !CellOf(xyz, centre)) return;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        // The three cells of a row along x lie in consecutive buckets.
        const std::int32_t y = centre[1] + dy;
        const std::int32_t z = centre[2] + dz;
        const std::uint32_t row = RowBucket(y, z);
        for (int dx = -1; dx <= 1; ++dx) {
          const std::uint32_t b = (row + static_cast<std::uint32_t>(centre[0] + dx)) & mask_;
          for (std::uint32_t k = starts_[b]; k < starts_[b + 1] && entries_[k].id < below; ++k) {
            const Cell& cell = entries_[k].cell;
            if (cell[1] == y && cell[2] == z && cell[0] == centre[0] + dx) visit(entries_[k].id);
          }
        }
      }
  }

 private:
  using Cell = std::array<std::int32_t, 3>;

  struct Entry {
    Cell cell;
    std::uint32_t id;
  };

  static constexpr std::size_t kMaxBuckets = std::size_t{1} << 22;

  // Cell indexes rounded down and held within +-2^30 (so a neighbour's index does not
  // overflow): two points no more than an edge apart on an axis still get indexes at
  // most 1 apart there.
  template <class Real>
  bool CellOf(const Real xyz[3], Cell& cell) const {
    constexpr double kLimit = 1073741824.0;
    for (int k = 0; k < 3; ++k) {
      const double scaled = static_cast<double>(xyz[k]) * inverse_;
      if (!std::isfinite(scaled)) return false;
      cell[k] = static_cast<std::int32_t>(std::clamp(std::floor(scaled), -kLimit, kLimit));
    }
    return true;
  }

  static std::uint32_t RowBucket(std::int32_t y, std::int32_t z) {
    const std::uint32_t h = static_cast<std::uint32_t>(y) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
    return h ^ (h >> 16);
  }

  std::uint32_t Bucket(const Cell& cell) const {
    return (RowBucket(cell[1], cell[2]) + static_cast<std::uint32_t>(cell[0])) & mask_;
  }

  double inverse_;
  std::uint32_t mask_ = 0;
  std::vector<std::uint32_t> starts_;  // per bucket, its first entry; one more at the end
  std::vector<Entry> entries_;
};

}  // namespace QZChem::Perceive
