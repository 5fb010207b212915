#pragma once
// Fractional-coordinate geometry of crystal sites and their bonds. A cell matrix is nine
// doubles, row-major, whose columns are the cell axes (see crystal_records.h).

#include <cstdint>
#include <utility>
#include <vector>

#include "chem/cif/crystal_records.h"

namespace QZChem {

// M times (x, y, z), each sum taken left to right.
std::vector<double> FractionalToCartesian(const std::vector<double>& cellMatrix, double x, double y, double z);

// Position 1 minus position 2 with the nearest integer taken off each component, so that
// each lies in [-0.5, 0.5) (an exact half goes to -0.5).
std::vector<double> GetMinimumImageFractionalDifference(const std::vector<double>& position1,
                                                        const std::vector<double>& position2);

// The length of M times (position 1 - position 2).
double GetDistanceBetweenFractionalCoords(const std::vector<double>& position1, const std::vector<double>& position2,
                                          const std::vector<double>& cellMatrix);
// The length of M times the minimum-image difference.
double GetMinimumImageDistanceBetweenFractionalCoords(const std::vector<double>& position1,
                                                      const std::vector<double>& position2,
                                                      const std::vector<double>& cellMatrix);

// A bonded pair of sites by their positions in the site list, first < second.
using CifSiteBond = std::pair<std::uint32_t, std::uint32_t>;

// The bonded pairs of the sites, sorted: two sites are bonded when their distance (direct,
// or minimum-image when asked) is strictly below the sum of their covalent radii plus
// 0.45. With the hydrogen rule, a hydrogen site with no neighbour or more than one loses
// its bonds and is bonded to the nearest non-hydrogen site (the first in site order among
// equally near ones): always when it had several neighbours, when nearer than the radii
// plus 0.9 when it had none. Neighbours are found through a cell grid, so work and memory
// follow the sites and their close pairs; the cell matrix must hold nine values.
std::vector<CifSiteBond> GetBondMatrixForCifFileAtomSites(const VecOfCifFileAtomSites& sites, bool hydrogenRule,
                                                          bool minimumImage, const std::vector<double>& cellMatrix);

}  // namespace QZChem
