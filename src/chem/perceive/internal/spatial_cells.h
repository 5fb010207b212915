#pragma once
// Cubic cells for the neighbour and connectivity searches (internal to perception).
//
// A point's cell index on an axis is its coordinate times the inverse cell edge,
// truncated toward zero (so the two cells around zero merge into one of double width)
// and saturated at the 32-bit limits. The cell key 239 i + 137 j + 13 k is summed with
// wrap-around; the 27 offsets of the neighbouring cells are all different, so a probe
// for one of them never matches a point of another.

#include <cmath>
#include <cstdint>
#include <limits>

namespace QZChem::SpatialCells {

inline constexpr std::int32_t kXFactor = 239;
inline constexpr std::int32_t kYFactor = 137;
inline constexpr std::int32_t kZFactor = 13;

// Truncation toward zero, saturated; 0 for a value that is not a number.
inline std::int32_t CellIndex(double scaled) {
  if (!(scaled > -2147483648.0)) return std::isnan(scaled) ? 0 : std::numeric_limits<std::int32_t>::min();
  if (scaled >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(scaled);
}

inline std::int32_t Combine(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return static_cast<std::int32_t>(a + b + c);
}

inline std::int32_t CellKey(const float xyz[3], double inverseEdge) {
  return Combine(static_cast<std::uint32_t>(kXFactor) * static_cast<std::uint32_t>(CellIndex(xyz[0] * inverseEdge)),
                 static_cast<std::uint32_t>(kYFactor) * static_cast<std::uint32_t>(CellIndex(xyz[1] * inverseEdge)),
                 static_cast<std::uint32_t>(kZFactor) * static_cast<std::uint32_t>(CellIndex(xyz[2] * inverseEdge)));
}

// The key of the cell dx, dy, dz (each -1, 0 or +1) away from the cell of key.
inline std::int32_t OffsetKey(std::int32_t key, int dx, int dy, int dz) {
  return Combine(static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(kXFactor * dx),
                 static_cast<std::uint32_t>(kYFactor * dy + kZFactor * dz));
}

inline bool IsFinitePoint(const float xyz[3]) {
  return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

// The squared distance of two float points, each difference formed in double; false as
// soon as a partial sum (x, then x and y, then all three) exceeds limit2.
inline bool Dist2Within(const float a[3], const float b[3], double limit2, double& dist2) {
  const double dx = static_cast<double>(a[0]) - static_cast<double>(b[0]);
  double sum = dx * dx;
  if (sum > limit2) return false;
  const double dy = static_cast<double>(a[1]) - static_cast<double>(b[1]);
  sum += dy * dy;
  if (sum > limit2) return false;
  const double dz = static_cast<double>(a[2]) - static_cast<double>(b[2]);
  sum += dz * dz;
  if (sum > limit2) return false;
  dist2 = sum;
  return true;
}

}  // namespace QZChem::SpatialCells
