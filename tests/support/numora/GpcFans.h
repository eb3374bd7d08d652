// Fans and zig-zags of any count for the polygon clipper: one contour run back and forth between
// two clusters of points a hair (2^-20) apart, the k-th pass from a + (k h, 0) to
// b + ((k mod period) h, 0) and on to the next. Passes whose near ends start again at b every
// period vertices cross the earlier ones at shallow angles, and where the clusters lie far apart
// and nearly level the passes run within a fraction of the clipper's grid step (2^-32) of one
// another over most of their length: the kind of contour a sweep that rounds each crossing as
// it meets it cuts into ever more pieces.
#pragma once

#include <algorithm>
#include <cmath>

#include "tests/support/FuzzOutlines.h"

namespace gpcfans {

struct Kind {
  const char* name;
  double a[2], b[2];
  int period;
};

// The shapes the clipper's fuzz target met: a fan from about (12.0068, 0.001) to points a hair
// apart at the origin, and a zig-zag between two lines near y = 20.33 a hundredth apart; each
// with passes that start again every 17 or every 5 vertices, and a fan whose passes never do
// (no two cross).
inline const Kind kKinds[] = {
    {"fan", {12.0068359375, 0.0009765625}, {0, 0}, 17},
    {"fan starting again every 5", {12.0068359375, 0.0009765625}, {0, 0}, 5},
    {"zig-zag", {20.3291015625, 20.3291015625}, {0, 20.33984375}, 17},
    {"fan of passes side by side", {12.0068359375, 0.0009765625}, {0, 0}, 1 << 30},
};

// A contour of the given number of vertices of that kind, as one outline of the fuzz targets'
// input.
inline fuzzgeo::Input Passes(const Kind& kind, int vertices) {
  const double h = std::ldexp(1.0, -20);
  fuzzgeo::Input in;
  in.outlines.emplace_back();
  for (int k = 0; 2 * k < vertices; ++k) {
    in.outlines[0].push_back({kind.a[0] + k * h, kind.a[1], 0});
    if (2 * k + 1 < vertices) in.outlines[0].push_back({kind.b[0] + (k % kind.period) * h, kind.b[1], 0});
  }
  for (const fuzzgeo::Vertex& v : in.outlines[0])
    in.extent = std::max({in.extent, std::fabs(v.x), std::fabs(v.y)});
  in.flags = 1;
  return in;
}

}  // namespace gpcfans
