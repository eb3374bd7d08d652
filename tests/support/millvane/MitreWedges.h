// What the sharp corners of an offset add to or take from the round one: an offset by d with
// corner kind 2 is sharp at turns below 15 degrees, and each such corner of a polygon puts the
// wedge between mitre and arc, d^2 (tan(f/2) - f/2), on the offset's area.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

inline double MitreWedges(const std::vector<std::array<double, 2>>& src, double d) {
  double sum = 0;
  for (size_t i = 0; i < src.size(); ++i) {
    const auto& a = src[(i + src.size() - 1) % src.size()];
    const auto& b = src[i];
    const auto& e = src[(i + 1) % src.size()];
    const double ux = b[0] - a[0], uy = b[1] - a[1], vx = e[0] - b[0], vy = e[1] - b[1];
    const double f = std::acos(std::clamp((ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy), -1.0, 1.0));
    if (f < 15 * std::numbers::pi / 180) sum += d * d * (std::tan(f / 2) - f / 2);
  }
  return sum;
}
