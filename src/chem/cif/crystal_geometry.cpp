#include "chem/cif/crystal_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "chem/model/elements.h"

namespace QZChem {

namespace {

using Vec3 = std::array<double, 3>;

Vec3 Multiply(const std::vector<double>& m, double x, double y, double z) {
  return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z, m[6] * x + m[7] * y + m[8] * z};
}

double Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double Coordinate(const CifFileAtomSite& site, std::size_t axis) {
  return axis < site.fracCoords.size() ? site.fracCoords[axis] : std::numeric_limits<double>::quiet_NaN();
}

double MinimumImage(double d) { return d - std::floor(d + 0.5); }

// The distance of two sites as the bond rule measures it.
double SiteDistance(const CifFileAtomSite& s1, const CifFileAtomSite& s2, bool minimumImage,
                    const std::vector<double>& m) {
  Vec3 d{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    d[axis] = Coordinate(s1, axis) - Coordinate(s2, axis);
    if (minimumImage) d[axis] = MinimumImage(d[axis]);
  }
  return Length(Multiply(m, d[0], d[1], d[2]));
}

constexpr double kBondMargin = 0.45;
constexpr double kHydrogenMargin = 0.9;

// Candidate pairs (j < k) whose Cartesian positions may lie closer than the cell width:
// a grid of cells at least that wide over the finite positions, at most about one cell
// per site. Sites whose positions overflow are paired among themselves only (against a
// finite position their difference overflows too); sites without finite fractional
// coordinates have no candidate.
template <class Visit>
void ForEachCandidatePair(const VecOfCifFileAtomSites& sites, const std::vector<double>& m, double width,
                          Visit visit) {
  const std::size_t n = sites.size();
  std::vector<Vec3> xyz(n);
  std::vector<std::uint32_t> gridded, overflowed;
  Vec3 lo{}, hi{};
  lo.fill(std::numeric_limits<double>::max());
  hi.fill(-std::numeric_limits<double>::max());
  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const CifFileAtomSite& site = sites[i];
    const double fx = Coordinate(site, 0), fy = Coordinate(site, 1), fz = Coordinate(site, 2);
    if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fz)) continue;
    xyz[i] = Multiply(m, fx, fy, fz);
    if (!std::isfinite(xyz[i][0]) || !std::isfinite(xyz[i][1]) || !std::isfinite(xyz[i][2])) {
      overflowed.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    gridded.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], xyz[i][a]);
      hi[a] = std::max(hi[a], xyz[i][a]);
      largest = std::max(largest, std::fabs(xyz[i][a]));
    }
  }
  for (std::size_t x = 0; x < overflowed.size(); ++x)
    for (std::size_t y = x + 1; y < overflowed.size(); ++y) visit(overflowed[x], overflowed[y]);
  if (gridded.empty()) return;

  // The positions are rounded products: widen the cells a little so that no pair within
  // the width by the exact rule falls two cells apart.
  width = width * (1.0 + 1e-9) + 1e-9 * (1.0 + largest);
  const double perAxis = std::ceil(std::cbrt(static_cast<double>(gridded.size()))) + 1.0;
  std::array<std::size_t, 3> cells{};
  Vec3 cellWidth{};
  for (std::size_t a = 0; a < 3; ++a) {
    const double extent = hi[a] - lo[a];
    const double wanted = std::isfinite(extent) ? std::floor(extent / width) + 1.0 : 1.0;
    const double count = std::clamp(wanted, 1.0, perAxis);
    cells[a] = static_cast<std::size_t>(count);
    cellWidth[a] = std::max(width, extent / count);
  }
  auto cellOf = [&](std::size_t a, double coordinate) -> std::size_t {
    const double q = (coordinate - lo[a]) / cellWidth[a];
    if (!(q > 0.0)) return 0;  // also a NaN from an infinite width
    return q >= static_cast<double>(cells[a] - 1) ? cells[a] - 1 : static_cast<std::size_t>(q);
  };
  const std::size_t numCells = cells[0] * cells[1] * cells[2];
  std::vector<std::array<std::size_t, 3>> cellIndex(n);
  std::vector<std::size_t> start(numCells + 1, 0);
  for (const std::uint32_t i : gridded) {
    for (std::size_t a = 0; a < 3; ++a) cellIndex[i][a] = cellOf(a, xyz[i][a]);
    ++start[(cellIndex[i][0] * cells[1] + cellIndex[i][1]) * cells[2] + cellIndex[i][2] + 1];
  }
  for (std::size_t c = 0; c < numCells; ++c) start[c + 1] += start[c];
  std::vector<std::uint32_t> members(gridded.size());
  {
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (const std::uint32_t i : gridded)
      members[fill[(cellIndex[i][0] * cells[1] + cellIndex[i][1]) * cells[2] + cellIndex[i][2]]++] = i;
  }
  for (const std::uint32_t j : gridded) {
    const auto& c = cellIndex[j];
    for (std::size_t x = c[0] == 0 ? 0 : c[0] - 1; x <= std::min(c[0] + 1, cells[0] - 1); ++x)
      for (std::size_t y = c[1] == 0 ? 0 : c[1] - 1; y <= std::min(c[1] + 1, cells[1] - 1); ++y)
        for (std::size_t z = c[2] == 0 ? 0 : c[2] - 1; z <= std::min(c[2] + 1, cells[2] - 1); ++z) {
          const std::size_t cell = (x * cells[1] + y) * cells[2] + z;
          for (std::size_t p = start[cell]; p < start[cell + 1]; ++p)
            if (members[p] > j) visit(j, members[p]);
        }
  }
}

}  // namespace

std::vector<double> FractionalToCartesian(const std::vector<double>& cellMatrix, double x, double y, double z) {
  const Vec3 v = Multiply(cellMatrix, x, y, z);
  return {v[0], v[1], v[2]};
}

std::vector<double> GetMinimumImageFractionalDifference(const std::vector<double>& position1,
                                                        const std::vector<double>& position2) {
  std::vector<double> d(3);
  for (std::size_t axis = 0; axis < 3; ++axis) d[axis] = MinimumImage(position1[axis] - position2[axis]);
  return d;
}

double GetDistanceBetweenFractionalCoords(const std::vector<double>& position1, const std::vector<double>& position2,
                                          const std::vector<double>& cellMatrix) {
  return Length(Multiply(cellMatrix, position1[0] - position2[0], position1[1] - position2[1],
                         position1[2] - position2[2]));
}

double GetMinimumImageDistanceBetweenFractionalCoords(const std::vector<double>& position1,
                                                      const std::vector<double>& position2,
                                                      const std::vector<double>& cellMatrix) {
  const std::vector<double> d = GetMinimumImageFractionalDifference(position1, position2);
  return Length(Multiply(cellMatrix, d[0], d[1], d[2]));
}

std::vector<CifSiteBond> GetBondMatrixForCifFileAtomSites(const VecOfCifFileAtomSites& sites, bool hydrogenRule,
                                                          bool minimumImage, const std::vector<double>& cellMatrix) {
  std::vector<CifSiteBond> bonds;
  if (cellMatrix.size() != 9) return bonds;
  const std::size_t n = sites.size();
  std::vector<double> radius(n);
  double largestRadius = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    radius[i] = QZGetCovalentRadius(sites[i].atomicNum);
    largestRadius = std::max(largestRadius, radius[i]);
  }
  std::vector<std::uint64_t> neighbours(n, 0);
  auto tryPair = [&](std::uint32_t j, std::uint32_t k) {
    const double d = SiteDistance(sites[j], sites[k], minimumImage, cellMatrix);
    if (d < radius[k] + radius[j] + kBondMargin) {
      bonds.emplace_back(j, k);
      ++neighbours[j];
      ++neighbours[k];
    }
  };
  if (minimumImage) {
    // Minimum-image distances do not follow Cartesian positions: every pair is measured.
    for (std::uint32_t j = 0; j < n; ++j)
      for (std::uint32_t k = j + 1; k < n; ++k) tryPair(j, k);
  } else {
    ForEachCandidatePair(sites, cellMatrix, 2.0 * largestRadius + kBondMargin, tryPair);
  }
  if (hydrogenRule) {
    auto isRuled = [&](std::uint32_t i) { return sites[i].atomicNum == 1 && neighbours[i] != 1; };
    std::erase_if(bonds, [&](const CifSiteBond& b) { return isRuled(b.first) || isRuled(b.second); });
    for (std::uint32_t f = 0; f < n; ++f) {
      if (!isRuled(f)) continue;
      std::uint32_t nearest = 0;
      double best = std::numeric_limits<double>::max();
      bool found = false;
      for (std::uint32_t h = 0; h < n; ++h) {
        if (h == f || sites[h].atomicNum == 1) continue;
        const double d = h > f ? SiteDistance(sites[f], sites[h], minimumImage, cellMatrix)
                               : SiteDistance(sites[h], sites[f], minimumImage, cellMatrix);
        if (d < best) {
          best = d;
          nearest = h;
          found = true;
        }
      }
      if (found && (neighbours[f] > 1 || best < radius[nearest] + radius[f] + kHydrogenMargin))
        bonds.emplace_back(std::min(f, nearest), std::max(f, nearest));
    }
  }
  std::sort(bonds.begin(), bonds.end());
  return bonds;
}

}  // namespace QZChem
