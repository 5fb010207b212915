#pragma once
// A three-component double vector for the 3D geometry code.

#include <cmath>

namespace QZChem::Geometry {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

inline Vec3 Load(const double p[3]) { return {p[0], p[1], p[2]}; }
inline Vec3 Load(const float p[3]) { return {p[0], p[1], p[2]}; }
inline void Store(double out[3], const Vec3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// The unit vector along a; a zero vector stays as it is.
inline Vec3 Unit(const Vec3& a) {
  const double length = Length(a);
  return length > 0.0 ? (1.0 / length) * a : a;
}

}  // namespace QZChem::Geometry
