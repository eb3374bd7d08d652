// Small outlines of lines and arcs, as engraved text and cut plates give them, for the loop
// offset's tests and benchmark.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/support/geometry/BulgeLoop.h"

namespace smalloutlines {

using bulgeloop::BulgeVertex;

// A 120 x 80 box with corners rounded by 8 and three semicircular bites of radius 6 in each
// long side.
inline std::vector<BulgeVertex> BittenBox() {
  const double q = std::tan(std::numbers::pi / 8);  // a quarter turn
  std::vector<BulgeVertex> v{{8, 0, 0}};
  for (double x : {30.0, 60.0, 90.0}) {
    v.push_back({x - 6, 0, -1});
    v.push_back({x + 6, 0, 0});
  }
  v.insert(v.end(), {{112, 0, q}, {120, 8, 0}, {120, 72, q}, {112, 80, 0}});
  for (double x : {90.0, 60.0, 30.0}) {
    v.push_back({x + 6, 80, -1});
    v.push_back({x - 6, 80, 0});
  }
  v.insert(v.end(), {{8, 80, q}, {0, 72, 0}, {0, 8, q}});
  return v;
}

// A glyph-sized outline of n sections (about 13 units across): n points on the three-lobed
// curve r = 5 + 1.5 cos 3a, every other section an arc bowing alternately out and in.
inline std::vector<BulgeVertex> Glyph(int n) {
  std::vector<BulgeVertex> v;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n, r = 5.0 + 1.5 * std::cos(3 * a);
    v.push_back({r * std::cos(a), r * std::sin(a), i % 2 ? 0.0 : (i % 4 ? -0.25 : 0.35)});
  }
  return v;
}

// A 60 x 40 plate with corners rounded by 4 whose every side carries two runs of five small
// arcs (chords 0.8, bulges alternately 0.6 and -0.6, radius 0.45, each run a wave whose arcs
// meet tangent), the long sides' runs starting with a bump, the short sides' with a bite.
// Offset by more than 0.45 the bumps' offsets vanish inwards and the bites' outwards.
inline std::vector<BulgeVertex> WavyPlate() {
  const double w = 60, h = 40, r = 4, chord = 0.8, bulge = 0.6;
  const double q = std::tan(std::numbers::pi / 8);  // a quarter turn
  std::vector<BulgeVertex> v;
  // One side from (x, y) along (ux, uy): a line, a run, a line, a run, a line, the corner.
  auto side = [&](double x, double y, double ux, double uy, double len, double b) {
    const double gap = (len - 10 * chord) / 3;
    for (int run = 0; run < 2; ++run) {
      v.push_back({x, y, 0});
      x += ux * gap;
      y += uy * gap;
      for (int k = 0; k < 5; ++k) {
        v.push_back({x, y, k % 2 ? -b : b});
        x += ux * chord;
        y += uy * chord;
      }
    }
    v.push_back({x, y, 0});
    v.push_back({x + ux * gap, y + uy * gap, q});
  };
  side(r, 0, 1, 0, w - 2 * r, bulge);
  side(w, r, 0, 1, h - 2 * r, -bulge);
  side(w - r, h, -1, 0, w - 2 * r, bulge);
  side(0, h - r, 0, -1, h - 2 * r, -bulge);
  return v;
}

}  // namespace smalloutlines
