// Small helpers of plane geometry the shapes and tools share, inline for their inner loops: the
// distance between points (numora's P2D_Dist without the call into the numeric library; hypot
// is even in each argument, so the bits are the same), the cross product of vectors, and the
// value a distance or area takes while none has been worked out.
#pragma once

#include <cmath>

namespace planemath {

inline double Dist(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }
// z of a x b: positive when b turns left of a.
inline double Cross(const double a[2], const double b[2]) { return a[0] * b[1] - a[1] * b[0]; }
// No distance or area yet.
inline constexpr double kNoValue = 1e12;

}  // namespace planemath
