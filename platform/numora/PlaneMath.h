// Small helpers of point geometry the numeric kernel, the shapes, the tools and the toolpath
// library share, inline for their inner loops: the distance between points (numora's P2D_Dist
// and P3D_Dist without the call; hypot is even in each argument, and a difference squared is
// the same either way round, so the bits are the same), the cross product of vectors, the arc
// tangent on the axes, sine and cosine together, and the
// value a distance or area takes while none has been worked out.
#pragma once

#include <cmath>
#include <numbers>

namespace planemath {

inline double Dist(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }
// The same distance by the root of the summed squares: a few instructions where hypot is a
// call, for inner loops over coordinates far below 1e150 (the squares overflow beyond); it may
// differ from Dist in the last bit.
inline double FastDist(const double a[2], const double b[2]) {
  const double x = a[0] - b[0], y = a[1] - b[1];
  return std::sqrt(x * x + y * y);
}
// The distance between points in space.
inline double Dist3(const double a[3], const double b[3]) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}
// z of a x b: positive when b turns left of a.
inline double Cross(const double a[2], const double b[2]) { return a[0] * b[1] - a[1] * b[0]; }
// atan2 as the library gives it, answered without the call along the axes (where boxes take an
// arc's extreme points and rounded corners start their arcs), where it is exact: +0 or pi for
// y = +0, +-pi / 2 for x = 0.
inline double Atan2(double y, double x) {
  if (y == 0.0 && x != 0.0 && !std::signbit(y)) return x > 0.0 ? 0.0 : std::numbers::pi;
  if (x == 0.0 && y != 0.0) return y > 0.0 ? 0.5 * std::numbers::pi : -0.5 * std::numbers::pi;
  return std::atan2(y, x);
}
// Sine and cosine of one angle in one call (glibc's sincos): the bits std::sin and std::cos give.
inline void SinCos(double a, double& s, double& c) { ::sincos(a, &s, &c); }
// No distance or area yet.
inline constexpr double kNoValue = 1e12;

}  // namespace planemath
