#pragma once
// A periodic grid over the fractional positions of crystal sites, for finding the pairs
// of sites within a minimum-image distance without measuring every pair.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chem/cif/crystal_records.h"

namespace QZChem::Cif {

using GridCell = std::array<std::size_t, 3>;

// The positions are taken into [0, 1) and the cells along each axis are at least as wide
// as the fractional reach of `reach` angstrom across the lattice planes of that axis
// (reach times |b x c| / volume for axis a), so that two sites whose minimum-image
// distance is within reach lie in cells at most one apart along each axis, counted
// around the axis. There are at most about as many cells as sites. A cell matrix whose
// volume the rounding leaves uncertain gives a single cell; sites with huge or
// non-finite fractional coordinates are loose: in no cell, to be measured against every
// site.
class PeriodicSiteGrid {
 public:
  PeriodicSiteGrid(const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix, double reach);

  const GridCell& Cells() const { return cells_; }
  std::size_t NumCells() const { return cells_[0] * cells_[1] * cells_[2]; }
  const std::vector<std::uint32_t>& Gridded() const { return gridded_; }
  const std::vector<std::uint32_t>& Loose() const { return loose_; }
  bool IsLoose(std::uint32_t site) const { return isLoose_[site]; }
  // The cell of a gridded site along each axis, and as one index.
  const GridCell& CellOf(std::uint32_t site) const { return cell_[site]; }
  std::size_t FlatCellOf(std::uint32_t site) const { return Flat(cell_[site]); }
  // The distinct cells next to a gridded site's cell along every axis, its own included,
  // as flat indices; answers how many of out were filled.
  std::size_t NeighbourCells(std::uint32_t site, std::array<std::size_t, 27>& out) const;

 private:
  std::size_t Flat(const GridCell& c) const { return (c[0] * cells_[1] + c[1]) * cells_[2] + c[2]; }

  GridCell cells_{1, 1, 1};
  std::vector<GridCell> cell_;
  std::vector<std::uint32_t> gridded_, loose_;
  std::vector<bool> isLoose_;
};

}  // namespace QZChem::Cif
