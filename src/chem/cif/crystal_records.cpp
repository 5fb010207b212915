/*
 * Checks the crystal data of a block and converts between fractional and Cartesian coordinates
 * with them. The QZCifFileEntry constructor settles validity once, storing cell and operations
 * together or not at all, and both conversions refuse an invalid record before they touch the
 * cell. They share VolumeFactor and the same limits for flat cells, so a cell that gives a matrix
 * can also be converted back.
 */
#include "chem/cif/crystal_records.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>

#include "chem/model/elements.h"
#include "system/error_handler.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// The squared volume factor of a cell's angles.
double VolumeFactor(double alpha, double beta, double gamma) {
  // The cell volume is a * b * c times the square root of this. Three right angles give 1; 60, 60
  // and 120 degrees give 1 - 0.75 - 0.25 = 0, a flat cell; 120, 120 and 150 degrees give about
  // -0.68, angles that cannot meet in a corner.
  const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
  return 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
}

}  // namespace

CifFileAtomSite::CifFileAtomSite(std::string label, std::uint32_t atomicNum, double x, double y, double z)
    : label(std::move(label)), atomicNum(atomicNum), fracCoords{x, y, z} {}

std::string CifFileAtomSite::GetDescription() const {
  std::ostringstream out;
  out << label << " element: " << QZGetAtomicSymbol(atomicNum) << "; frac coords: (";
  for (std::size_t i = 0; i < fracCoords.size(); ++i) out << (i != 0 ? ", " : "") << fracCoords[i];
  out << ')';
  // Halfway between the marker -1 and the lowest real occupancy, so a given occupancy of 0 is
  // still printed.
  if (occupancy > -0.5) out << " occupancy: " << occupancy;
  return out.str();
}

bool IsValidUnitCell(const std::vector<double>& cell) {
  if (cell.size() != 6) return false;
  // Written as a negation so that NaN fails too; infinity passes the first test and needs the
  // second.
  for (const double value : cell)
    if (!(value > 0.0) || !std::isfinite(value)) return false;
  for (std::size_t i = 3; i < 6; ++i) {
    // Catches angles passed in degrees, such as 90. A value up to pi cannot be told apart and is
    // taken as radians.
    if (cell[i] > std::numbers::pi) {
      QZGlobalErrorHandler.Warning("unit cell angles must be in radians!");
      return false;
    }
  }
  return VolumeFactor(cell[3], cell[4], cell[5]) >= 0.0;
}

std::string GetCrystalSystemFromSpaceGroupNumber(std::uint32_t number) {
  if (number >= 1 && number <= 2) return "Triclinic";
  if (number >= 3 && number <= 15) return "Monoclinic";
  if (number >= 16 && number <= 74) return "Orthorhombic";
  if (number >= 75 && number <= 142) return "Tetragonal";
  if (number >= 143 && number <= 167) return "Trigonal";
  if (number >= 168 && number <= 194) return "Hexagonal";
  if (number >= 195 && number <= 230) return "Cubic";
  return "?";
}

// The text wins over the number, even when the two disagree. "MONOCLINIC" comes back in the
// table's spelling, "Monoclinic". The whole text has to match, so "?" or added blanks fall through
// to the number. "Rhombohedral" can come from the text alone, as numbers 143 to 167 give
// "Trigonal".
std::string GetCrystalSystem(const std::string& cellSetting, std::uint32_t spaceGroupNumber) {
  static constexpr std::array<const char*, 8> kSystems{"Triclinic",  "Monoclinic", "Orthorhombic", "Tetragonal",
                                                       "Trigonal",   "Hexagonal",  "Rhombohedral", "Cubic"};
  std::string lower(cellSetting);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* system : kSystems) {
    std::string name(system);
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (lower == name) return system;
  }
  return GetCrystalSystemFromSpaceGroupNumber(spaceGroupNumber);
}

// The free function needs its QZChem:: prefix here, because the getter of the same name hides it
// inside the class.
QZCifFileEntry::QZCifFileEntry(std::string title, const std::string& cellSetting, std::string spaceGroupNameHM,
                               std::string spaceGroupNameHall, std::uint32_t spaceGroupNumber,
                               const std::vector<double>& cell, const VecOfSymmopStrings& symmetryOperations,
                               ExtraCifFields extraFields)
    : title_(std::move(title)),
      crystalSystem_(QZChem::GetCrystalSystem(cellSetting, spaceGroupNumber)),
      spaceGroupNameHM_(std::move(spaceGroupNameHM)),
      spaceGroupNameHall_(std::move(spaceGroupNameHall)),
      spaceGroupNumber_(spaceGroupNumber >= 1 && spaceGroupNumber <= 230 ? spaceGroupNumber : 0),
      extraFields_(std::move(extraFields)) {
  if (IsValidUnitCell(cell) && !symmetryOperations.empty()) {
    cell_ = cell;
    symmetryOperations_ = symmetryOperations;
    valid_ = true;
  }
}

bool QZCifFileEntry::GetFractionalToCartesianMatrix(std::vector<double>& matrix) const {
  matrix.clear();
  if (!valid_) return false;
  const double a = cell_[0], b = cell_[1], c = cell_[2];
  const double ca = std::cos(cell_[3]), cb = std::cos(cell_[4]), cg = std::cos(cell_[5]);
  const double d = VolumeFactor(cell_[3], cell_[4], cell_[5]);
  if (!(d > 0.0)) return false;
  const double sg = std::sin(cell_[5]);
  // Both b's y component and the divisions below depend on sin gamma. The limit refuses a gamma
  // within about 0.57 degrees of 0 or 180.
  if (std::fabs(sg) < 0.01) return false;
  // Row by row, with the axes as columns. For a = b = 10 and gamma = 120 degrees the b axis is
  // (-5, 8.66, 0).
  matrix = {a, b * cg, c * cb, 0.0, b * sg, c * (ca - cb * cg) / sg, 0.0, 0.0, c * std::sqrt(d) / sg};
  return true;
}

bool QZCifFileEntry::CartesianToFractional(std::vector<double>& fractional, const std::vector<double>& cartesian) const {
  // The two arguments must be different vectors: clearing the output would empty a shared input,
  // and the call would fail.
  fractional.clear();
  if (!valid_ || cartesian.empty() || cartesian.size() % 3 != 0) return false;
  const double a = cell_[0], b = cell_[1], c = cell_[2];
  const double ca = std::cos(cell_[3]), cb = std::cos(cell_[4]), cg = std::cos(cell_[5]);
  const double sg = std::sin(cell_[5]);
  const double d = VolumeFactor(cell_[3], cell_[4], cell_[5]);
  if (!(d > 0.0) || std::fabs(sg) < 0.01) return false;
  const double root = std::sqrt(d);
  // The inverse of the cell matrix in closed form, upper triangular like the matrix itself. With a
  // = b = 10 and gamma = 120 degrees, (-5, 8.66, 0) gives -0.5 + 0.5 = 0 along a and 1 along b.
  const double f[9] = {1.0 / a, -cg / (a * sg), (cg * ca - cb) / (a * sg * root),
                       0.0,     1.0 / (b * sg), -(ca - cg * cb) / (b * sg * root),
                       0.0,     0.0,            sg / (c * root)};
  fractional.resize(cartesian.size());
  for (std::size_t i = 0; i < cartesian.size(); i += 3) {
    const double x = cartesian[i], y = cartesian[i + 1], z = cartesian[i + 2];
    for (std::size_t row = 0; row < 3; ++row)
      fractional[i + row] = f[row * 3] * x + f[row * 3 + 1] * y + f[row * 3 + 2] * z;
  }
  return true;
}

}  // namespace QZChem
