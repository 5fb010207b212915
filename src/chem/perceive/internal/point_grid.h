#pragma once
// Points filed by cubic cell for searches within a fixed reach (internal to perception).
//
// A query reports the points of the 27 cells around the query's own, so every point
// that lies within one cell edge of it on each axis, and some farther ones: callers
// make the edge a little longer than their reach, for rounding, and test the distance
// themselves. Points and queries with a coordinate that is not finite
// take no part. Within one cell the points come latest first; callers that need an
// order sort what they collect.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QZChem::Perceive {

class PointGrid {
 public:
  // Room for about `expected` points; edge must be positive.
  PointGrid(double edge, std::size_t expected)
      : inverse_(1.0 / edge),
        mask_(std::bit_ceil(static_cast<std::uint32_t>(std::clamp<std::size_t>(2 * expected, 16, kMaxBuckets))) - 1),
        heads_(std::size_t{mask_} + 1, -1) {}

  // Files point number id (ids need not be consecutive); false, and nothing filed, for
  // a point that is not finite.
  template <class Real>
  bool Insert(std::uint32_t id, const Real xyz[3]) {
    Cell cell;
    if (!CellOf(xyz, cell)) return false;
    std::int32_t& head = heads_[Hash(cell) & mask_];
    entries_.push_back({cell, head, id});
    head = static_cast<std::int32_t>(entries_.size() - 1);
    return true;
  }

  // Calls visit(id) for every point filed in the cells around xyz.
  template <class Real, class Visit>
  void ForEachNear(const Real xyz[3], Visit visit) const {
    Cell centre;
    if (!CellOf(xyz, centre)) return;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const Cell probe{centre[0] + dx, centre[1] + dy, centre[2] + dz};
          for (std::int32_t e = heads_[Hash(probe) & mask_]; e >= 0; e = entries_[e].next)
            if (Same(entries_[e].cell, probe)) visit(entries_[e].id);
        }
  }

 private:
  using Cell = std::array<std::int64_t, 3>;

  struct Entry {
    Cell cell;
    std::int32_t next;
    std::uint32_t id;
  };

  static constexpr std::size_t kMaxBuckets = std::size_t{1} << 22;

  // Cell indexes rounded down and held within +-2^52: points far enough out to share
  // the limit are never one edge apart but for an equal coordinate.
  template <class Real>
  bool CellOf(const Real xyz[3], Cell& cell) const {
    constexpr double kLimit = 4503599627370496.0;
    for (int k = 0; k < 3; ++k) {
      const double scaled = static_cast<double>(xyz[k]) * inverse_;
      if (!std::isfinite(scaled)) return false;
      cell[k] = static_cast<std::int64_t>(std::floor(std::clamp(scaled, -kLimit, kLimit)));
    }
    return true;
  }

  // Spelled out: the array's own comparison calls memcmp.
  static bool Same(const Cell& a, const Cell& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

  static std::uint32_t Hash(const Cell& cell) {
    std::uint64_t h = 0;
    for (std::int64_t c : cell) h = (h ^ static_cast<std::uint64_t>(c)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint32_t>(h >> 32);
  }

  double inverse_;
  std::uint32_t mask_;
  std::vector<std::int32_t> heads_;
  std::vector<Entry> entries_;
};

}  // namespace QZChem::Perceive
