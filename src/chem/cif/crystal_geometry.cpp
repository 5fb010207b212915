/*
 * Finds bonded pairs of crystal sites from fractional coordinates and a cell matrix, and offers
 * distance functions built on the same arithmetic. The largest covalent radius fixes a search
 * width, the sites go into a grid whose cells are meant to be at least that wide, and pairs from
 * neighbouring cells are measured. Direct distances use a Cartesian grid with closed edges,
 * minimum-image distances a fractional grid that wraps around. The grids only propose pairs and
 * the exact distance test decides, so a grid may offer too many pairs but must not miss a close
 * one.
 */
#include "chem/cif/crystal_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "chem/cif/internal/crystal_site_grid.h"
#include "chem/model/elements.h"

namespace QZChem {

namespace {

using Vec3 = std::array<double, 3>;

Vec3 Multiply(const std::vector<double>& m, double x, double y, double z) {
  return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z, m[6] * x + m[7] * y + m[8] * z};
}

double Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A missing coordinate reads as NaN, which carries through the distance and fails its "less than"
// test, so a site with fewer than three coordinates gets no bond.
double Coordinate(const CifFileAtomSite& site, std::size_t axis) {
  return axis < site.fracCoords.size() ? site.fracCoords[axis] : std::numeric_limits<double>::quiet_NaN();
}

// Takes off the nearest integer: 0.7 becomes 0.7 - 1 = -0.3, and -0.7 becomes 0.3.
double MinimumImage(double d) { return d - std::floor(d + 0.5); }

// The distance of two sites as the bond rule measures it.
double SiteDistance(const CifFileAtomSite& s1, const CifFileAtomSite& s2, bool minimumImage,
                    const std::vector<double>& m) {
  Vec3 d{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    d[axis] = Coordinate(s1, axis) - Coordinate(s2, axis);
    // An exact half goes to -0.5 whichever site comes first, so in a skewed cell swapping the
    // sites can change the length. Callers therefore pass the site with the lower index first.
    if (minimumImage) d[axis] = MinimumImage(d[axis]);
  }
  return Length(Multiply(m, d[0], d[1], d[2]));
}

constexpr double kBondMargin = 0.45;
constexpr double kHydrogenMargin = 0.9;

using Cif::GridCell;
using CellList = std::array<std::size_t, 27>;

// Calls visit(j, k) once for every pair j < k of gridded sites whose cells are
// neighbours: flatCell(i) is the cell of site i among numCells, neighbours(i, out) fills
// out with the distinct cells next to site i's cell (its own included) and answers how
// many.
template <class FlatCell, class Neighbours, class Visit>
void ForEachPairInNeighbourCells(const std::vector<std::uint32_t>& gridded, std::size_t numCells,
                                 FlatCell flatCell, Neighbours neighbours, Visit visit) {
  // A counting sort by cell. Counts go in one slot late, so the running sum turns them into first
  // positions: cells holding 2, 0 and 1 sites give start = 0, 2, 2, 3, and cell c owns members
  // from start[c] up to, but not including, start[c + 1].
  std::vector<std::size_t> start(numCells + 1, 0);
  for (const std::uint32_t i : gridded) ++start[flatCell(i) + 1];
  for (std::size_t c = 0; c < numCells; ++c) start[c + 1] += start[c];
  std::vector<std::uint32_t> members(gridded.size());
  {
    // Filling moves the positions forward, so it works on a copy; start is still needed below for
    // the cell limits.
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (const std::uint32_t i : gridded) members[fill[flatCell(i)]++] = i;
  }
  CellList near{};
  for (const std::uint32_t j : gridded) {
    const std::size_t numNear = neighbours(j, near);
    // Both sites of a pair see each other's cell, and the index test keeps the visit from the
    // lower one. A cell listed twice in near would repeat its pairs.
    for (std::size_t x = 0; x < numNear; ++x)
      for (std::size_t p = start[near[x]]; p < start[near[x] + 1]; ++p)
        if (members[p] > j) visit(j, members[p]);
  }
}

// Cells per axis of a grid over the given number of sites: about the cube root of it.
double MostCellsPerAxis(std::size_t numSites) { return std::ceil(std::cbrt(static_cast<double>(numSites))) + 1.0; }

// Candidate pairs (j < k) whose Cartesian positions may lie closer than the width: a grid
// of cells at least that wide over the finite positions, at most about one cell per site.
// Sites whose positions overflow are paired among themselves only (against a finite
// position their difference overflows too); sites without finite fractional coordinates
// have no candidate.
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
  // Keeps the grid small however far apart the sites lie: 100 sites allow ceil(4.64) + 1 = 6 cells
  // per axis.
  const double perAxis = MostCellsPerAxis(gridded.size());
  GridCell cells{};
  Vec3 cellWidth{};
  for (std::size_t a = 0; a < 3; ++a) {
    const double extent = hi[a] - lo[a];
    // An extent of 10 with width 3 gives 3 + 1 = 4 cells of width 3. If the cap allows only 3,
    // they stretch to 10 / 3 and still cover the extent. An extent that overflows leaves one cell
    // on that axis.
    const double wanted = std::isfinite(extent) ? std::floor(extent / width) + 1.0 : 1.0;
    const double count = std::clamp(wanted, 1.0, perAxis);
    cells[a] = static_cast<std::size_t>(count);
    cellWidth[a] = std::max(width, extent / count);
  }
  auto cellOf = [&](std::size_t a, double coordinate) -> std::size_t {
    const double q = (coordinate - lo[a]) / cellWidth[a];
    if (!(q > 0.0)) return 0;  // also a NaN from an infinite width
    // The farthest site can reach the upper edge, so the last cell takes what lies beyond it.
    // Comparing before the cast also keeps huge values out of the integer conversion.
    return q >= static_cast<double>(cells[a] - 1) ? cells[a] - 1 : static_cast<std::size_t>(q);
  };
  std::vector<GridCell> cell(n);
  for (const std::uint32_t i : gridded)
    for (std::size_t a = 0; a < 3; ++a) cell[i][a] = cellOf(a, xyz[i][a]);
  auto flat = [&](const GridCell& c) { return (c[0] * cells[1] + c[1]) * cells[2] + c[2]; };
  auto neighbours = [&](std::uint32_t i, CellList& out) {
    std::size_t used = 0;
    const GridCell& c = cell[i];
    // This grid does not wrap; the test for 0 comes before the subtraction because the indices are
    // unsigned.
    for (std::size_t x = c[0] == 0 ? 0 : c[0] - 1; x <= std::min(c[0] + 1, cells[0] - 1); ++x)
      for (std::size_t y = c[1] == 0 ? 0 : c[1] - 1; y <= std::min(c[1] + 1, cells[1] - 1); ++y)
        for (std::size_t z = c[2] == 0 ? 0 : c[2] - 1; z <= std::min(c[2] + 1, cells[2] - 1); ++z)
          out[used++] = flat({x, y, z});
    return used;
  };
  ForEachPairInNeighbourCells(
      gridded, cells[0] * cells[1] * cells[2], [&](std::uint32_t i) { return flat(cell[i]); }, neighbours, visit);
}

Vec3 Cross(const Vec3& u, const Vec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Fractional coordinates up to this magnitude differ by less than 1e-9 of their rounding.
constexpr double kLargestGriddedFraction = 1e6;

// Candidate pairs (j < k) whose minimum-image distance may lie within the width.
template <class Visit>
void ForEachMinimumImageCandidatePair(const VecOfCifFileAtomSites& sites, const std::vector<double>& m,
                                      double width, Visit visit) {
  const Cif::PeriodicSiteGrid grid(sites, m, width);
  const std::uint32_t n = static_cast<std::uint32_t>(sites.size());
  // Loose sites have no cell, so they are tried against the whole list. Two loose sites would meet
  // from both ends, and k > i keeps one of those visits.
  for (const std::uint32_t i : grid.Loose())
    for (std::uint32_t k = 0; k < n; ++k)
      if (k != i && (!grid.IsLoose(k) || k > i)) visit(std::min(i, k), std::max(i, k));
  ForEachPairInNeighbourCells(
      grid.Gridded(), grid.NumCells(), [&](std::uint32_t i) { return grid.FlatCellOf(i); },
      [&](std::uint32_t i, CellList& out) { return grid.NeighbourCells(i, out); }, visit);
}

}  // namespace

// Splits the sites into gridded and loose, derives how many cells fit along each axis, then places
// the gridded sites, which needs the finished cell counts. Without nine matrix values the split is
// still made, but no site is placed.
Cif::PeriodicSiteGrid::PeriodicSiteGrid(const VecOfCifFileAtomSites& sites, const std::vector<double>& m,
                                        double reach)
    : cell_(sites.size()), isLoose_(sites.size(), false) {
  for (std::size_t i = 0; i < sites.size(); ++i) {
    bool inGrid = true;
    // A NaN coordinate fails this comparison, so its site becomes loose.
    for (std::size_t a = 0; a < 3; ++a) inGrid = inGrid && std::fabs(Coordinate(sites[i], a)) <= kLargestGriddedFraction;
    (inGrid ? gridded_ : loose_).push_back(static_cast<std::uint32_t>(i));
    isLoose_[i] = !inGrid;
  }
  if (m.size() != 9) return;
  const Vec3 axes[3] = {{m[0], m[3], m[6]}, {m[1], m[4], m[7]}, {m[2], m[5], m[8]}};
  // The length of across[a] over the volume is one over the distance between the two cell faces
  // that axis a joins. In a skewed cell that distance is shorter than the axis, so axis lengths
  // would give cells that are too thin.
  const Vec3 across[3] = {Cross(axes[1], axes[2]), Cross(axes[2], axes[0]), Cross(axes[0], axes[1])};
  const double volume = std::fabs(axes[0][0] * across[0][0] + axes[0][1] * across[0][1] + axes[0][2] * across[0][2]);
  // A volume far below the product of the axis lengths has lost its digits to rounding.
  const bool sound = std::isfinite(volume) && std::isfinite(reach) && volume > 0.0 &&
                     volume >= 1e-6 * Length(axes[0]) * Length(axes[1]) * Length(axes[2]);
  const double perAxis = MostCellsPerAxis(gridded_.size());
  for (std::size_t a = 0; a < 3 && sound; ++a) {
    // Widened for the rounding of the positions and of the distances measured.
    const double fraction = reach * Length(across[a]) / volume * (1.0 + 1e-6) + 1e-9;
    // Here fraction is the reach as a share of the face distance. Faces 10 apart and a reach of
    // 2.5 give just over 0.25, so 1 / fraction falls just under 4 and 3 cells are made, each wider
    // than the reach.
    const double wanted = std::isfinite(fraction) && fraction > 0.0 ? std::floor(1.0 / fraction) : 1.0;
    cells_[a] = static_cast<std::size_t>(std::clamp(wanted, 1.0, perAxis));
  }
  for (const std::uint32_t i : gridded_)
    for (std::size_t a = 0; a < 3; ++a) {
      const double x = Coordinate(sites[i], a);
      // Folds the site into the unit cell: -0.25 becomes 0.75, which with 3 cells gives 2.25, cell
      // 2. A tiny negative such as -1e-20 rounds to exactly 1.0, hence the limit to the last cell.
      const double q = (x - std::floor(x)) * static_cast<double>(cells_[a]);
      cell_[i][a] = std::min(static_cast<std::size_t>(q), cells_[a] - 1);
    }
}

std::size_t Cif::PeriodicSiteGrid::NeighbourCells(std::uint32_t site, std::array<std::size_t, 27>& out) const {
  std::array<std::array<std::size_t, 3>, 3> near{};
  std::array<std::size_t, 3> numNear{};
  for (std::size_t a = 0; a < 3; ++a) {
    const std::size_t i = cell_[site][a], count = cells_[a];
    // Up to three cells, the whole axis is near, and wrapping would list a cell twice when there
    // are one or two. With 5 cells, cell 0 has the neighbours 4, 0 and 1. The pair walk relies on
    // the cells being distinct.
    if (count <= 3) {
      for (std::size_t x = 0; x < count; ++x) near[a][numNear[a]++] = x;
    } else {
      near[a] = {(i + count - 1) % count, i, (i + 1) % count};
      numNear[a] = 3;
    }
  }
  std::size_t used = 0;
  for (std::size_t x = 0; x < numNear[0]; ++x)
    for (std::size_t y = 0; y < numNear[1]; ++y)
      for (std::size_t z = 0; z < numNear[2]; ++z) out[used++] = Flat({near[0][x], near[1][y], near[2][z]});
  return used;
}

std::vector<double> FractionalToCartesian(const std::vector<double>& cellMatrix, double x, double y, double z) {
  const Vec3 v = Multiply(cellMatrix, x, y, z);
  return {v[0], v[1], v[2]};
}

// Both positions must hold at least three values.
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
  return Length(Multiply(cellMatrix, MinimumImage(position1[0] - position2[0]), MinimumImage(position1[1] - position2[1]),
                         MinimumImage(position1[2] - position2[2])));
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
    // Radii of 0.7 and 0.3 give a limit of 1.45. The counts feed the hydrogen rule below.
    if (d < radius[k] + radius[j] + kBondMargin) {
      bonds.emplace_back(j, k);
      ++neighbours[j];
      ++neighbours[k];
    }
  };
  // No pair can bond beyond twice the largest radius plus the margin, so this width covers the
  // longest possible bond.
  const double width = 2.0 * largestRadius + kBondMargin;
  if (minimumImage)
    ForEachMinimumImageCandidatePair(sites, cellMatrix, width, tryPair);
  else
    ForEachCandidatePair(sites, cellMatrix, width, tryPair);
  if (hydrogenRule) {
    // The counts stay as the distance search left them while bonds are removed and added, so the
    // removal and the loop below agree on which hydrogens are ruled. Two hydrogens bonded just to
    // each other have one neighbour each and keep their bond.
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
        // The strict comparison keeps the first of equally near sites, and a NaN distance fails
        // it.
        if (d < best) {
          best = d;
          nearest = h;
          found = true;
        }
      }
      // With radii of 0.7 and 0.3, a hydrogen without neighbours is bonded below 1.9. The partner
      // is no hydrogen and the old bonds of f are gone, so no pair is added twice.
      if (found && (neighbours[f] > 1 || best < radius[nearest] + radius[f] + kHydrogenMargin))
        bonds.emplace_back(std::min(f, nearest), std::max(f, nearest));
    }
  }
  // Pairs arrive in grid order with the hydrogen replacements last, so the sorted result is made
  // here.
  std::sort(bonds.begin(), bonds.end());
  return bonds;
}

}  // namespace QZChem
