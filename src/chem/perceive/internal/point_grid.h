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

  // Calls visit(a, b) once for every two points filed in the same or neighbouring cells
  // (cell indexes at most 1 apart on each axis): the pairs that ForEachNear would report,
  // each once, in no defined order and with a and b in no defined order. Each cell meets
  // only the 13 neighbours on one side of it, so every pair of cells is searched once.
  template <class Visit>
  void ForEachPair(Visit visit) const {
    if (starts_.empty() || entries_.empty()) return;
    if (!ForEachPairDense(visit)) ForEachPairHashed(visit);
  }

 private:
  using Cell = std::array<std::int32_t, 3>;

  // At most this many cells per point, and a few more, make a dense box worth its scan.
  static constexpr std::uint64_t kDenseCellsPerPoint = 32;
  static constexpr std::uint64_t kDenseCellsExtra = 4096;

  // The pairs through a dense array of all cells of the points' bounding box, when that
  // box is small enough: cells are found by index, without hashing. False, and nothing
  // visited, when the box is too large.
  template <class Visit>
  bool ForEachPairDense(Visit& visit) const {
    Cell lo = entries_.front().cell;
    Cell hi = lo;
    for (const Entry& e : entries_)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], e.cell[k]);
        hi[k] = std::max(hi[k], e.cell[k]);
      }
    std::uint64_t size[3];
    for (int k = 0; k < 3; ++k) size[k] = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi[k]) - lo[k]) + 1;
    const std::uint64_t limit = kDenseCellsPerPoint * entries_.size() + kDenseCellsExtra;
    if (size[0] > limit || size[1] > limit || size[2] > limit || size[0] * size[1] > limit ||
        size[0] * size[1] * size[2] > limit)
      return false;
    const std::size_t nx = size[0];
    const std::size_t ny = size[1];
    const std::size_t nz = size[2];
    const auto index = [&](const Cell& c) {
      return (static_cast<std::size_t>(c[2] - lo[2]) * ny + static_cast<std::size_t>(c[1] - lo[1])) * nx +
             static_cast<std::size_t>(c[0] - lo[0]);
    };
    // Points by cell, in filed order within a cell: the ends of the cells are counted,
    // then the points filed from the last, each end moving back to its cell's start.
    std::vector<std::uint32_t> first(nx * ny * nz + 1, 0);
    std::vector<std::uint32_t> cellOf(entries_.size());
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      cellOf[k] = static_cast<std::uint32_t>(index(entries_[k].cell));
      ++first[cellOf[k]];
    }
    for (std::size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
    std::vector<std::uint32_t> ids(entries_.size());
    for (std::size_t k = entries_.size(); k-- > 0;) ids[--first[cellOf[k]]] = entries_[k].id;
    for (std::size_t z = 0; z < nz; ++z)
      for (std::size_t y = 0; y < ny; ++y)
        for (std::size_t x = 0; x < nx; ++x) {
          const std::size_t c = (z * ny + y) * nx + x;
          const std::uint32_t s = first[c];
          const std::uint32_t e = first[c + 1];
          if (s == e) continue;
          for (std::uint32_t i = s; i < e; ++i)
            for (std::uint32_t j = i + 1; j < e; ++j) visit(ids[i], ids[j]);
          for (const Cell& offset : kHalfShell) {
            const std::size_t ox = x + static_cast<std::size_t>(offset[0]);
            const std::size_t oy = y + static_cast<std::size_t>(offset[1]);
            const std::size_t oz = z + static_cast<std::size_t>(offset[2]);
            // An offset of -1 from 0 wraps to a value beyond the box.
            if (ox >= nx || oy >= ny || oz >= nz) continue;
            const std::size_t o = (oz * ny + oy) * nx + ox;
            for (std::uint32_t k = first[o]; k < first[o + 1]; ++k)
              for (std::uint32_t i = s; i < e; ++i) visit(ids[i], ids[k]);
          }
        }
    return true;
  }

  // The pairs through the buckets, for points spread over a box too large to hold densely.
  template <class Visit>
  void ForEachPairHashed(Visit& visit) const {
    // Each bucket's points grouped by cell, in added order within a cell.
    std::vector<Entry> grouped(entries_);
    for (std::uint32_t b = 0; b <= mask_; ++b)
      for (std::uint32_t k = starts_[b] + 1; k < starts_[b + 1]; ++k)
        for (std::uint32_t j = k; j > starts_[b] && CellLess(grouped[j].cell, grouped[j - 1].cell); --j)
          std::swap(grouped[j], grouped[j - 1]);
    for (std::uint32_t b = 0; b <= mask_; ++b)
      for (std::uint32_t s = starts_[b], e = s; s < starts_[b + 1]; s = e) {
        const Cell& cell = grouped[s].cell;
        for (e = s + 1; e < starts_[b + 1] && SameCell(grouped[e].cell, cell); ++e) {
        }
        for (std::uint32_t x = s; x < e; ++x)
          for (std::uint32_t y = x + 1; y < e; ++y) visit(grouped[x].id, grouped[y].id);
        for (const Cell& offset : kHalfShell) {
          const Cell other{cell[0] + offset[0], cell[1] + offset[1], cell[2] + offset[2]};
          const std::uint32_t nb = Bucket(other);
          std::uint32_t k = starts_[nb];
          while (k < starts_[nb + 1] && !SameCell(grouped[k].cell, other)) ++k;
          for (; k < starts_[nb + 1] && SameCell(grouped[k].cell, other); ++k)
            for (std::uint32_t x = s; x < e; ++x) visit(grouped[x].id, grouped[k].id);
        }
      }
  }

  struct Entry {
    Cell cell;
    std::uint32_t id;
  };

  static constexpr std::size_t kMaxBuckets = std::size_t{1} << 22;

  // The neighbouring cells after a cell in (x, y, z) order.
  static constexpr std::array<Cell, 13> kHalfShell{{{0, 0, 1},  {0, 1, -1},  {0, 1, 0},  {0, 1, 1},  {1, -1, -1},
                                                    {1, -1, 0}, {1, -1, 1},  {1, 0, -1}, {1, 0, 0},  {1, 0, 1},
                                                    {1, 1, -1}, {1, 1, 0},   {1, 1, 1}}};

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

  static bool SameCell(const Cell& a, const Cell& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
  static bool CellLess(const Cell& a, const Cell& b) {
    if (a[0] != b[0]) return a[0] < b[0];
    return a[1] != b[1] ? a[1] < b[1] : a[2] < b[2];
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
