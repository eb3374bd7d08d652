// Plain distances in space for the tests' oracles: between two points, and from a point to a
// polyline of sampled points (the nearest of its segments, ends included).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace testgeo {

using V3 = std::array<double, 3>;

inline double Dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

inline double DistToPolyline(const double* p, const std::vector<V3>& poly) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < poly.size(); ++i) {
    const double* a = poly[i].data();
    const double* b = poly[i + 1].data();
    double d[3], w[3];
    for (int k = 0; k < 3; ++k) d[k] = b[k] - a[k], w[k] = p[k] - a[k];
    const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = l2 > 0 ? std::clamp((w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / l2, 0.0, 1.0) : 0.0;
    const double q[3] = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
    best = std::min(best, Dist(p, q));
  }
  return best;
}

}  // namespace testgeo
