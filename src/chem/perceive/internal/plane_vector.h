#pragma once
// Vectors in the xy plane of a 2D drawing (internal to perception).

#include <cmath>
#include <numbers>

namespace QZChem::Plane {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }

// The vector at the given length; a zero vector stays zero.
inline Vec2 Scaled(Vec2 v, double length) {
  const double norm = std::hypot(v.x, v.y);
  return norm > 0.0 ? Vec2{v.x * length / norm, v.y * length / norm} : v;
}

// Anticlockwise rotation with the given cosine and sine.
inline Vec2 Rotated(Vec2 v, double c, double s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

// The unsigned angle between two directions, in radians: 0 when either has no length or
// the cosine is 1 or more, pi when it is -1 or less.
inline double UnsignedAngle(const Vec2& a, const Vec2& b) {
  const double la = std::sqrt(a.x * a.x + a.y * a.y);
  const double lb = std::sqrt(b.x * b.x + b.y * b.y);
  if (la == 0.0 || lb == 0.0) return 0.0;
  const double cosine = (a.x * b.x + a.y * b.y) / (la * lb);
  if (cosine >= 1.0) return 0.0;
  if (cosine <= -1.0) return std::numbers::pi;
  return std::acos(cosine);
}

}  // namespace QZChem::Plane
