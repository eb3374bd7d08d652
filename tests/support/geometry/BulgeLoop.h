// Kernel loops from outlines given as vertices and bulges, for the loop tests and benchmarks.
#pragma once

#include <cmath>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"

namespace bulgeloop {

// A vertex of a closed outline and the bulge of the section leaving it (tan of a quarter of its
// signed sweep, 0 for a line).
struct BulgeVertex {
  double x, y, bulge;
};

// The closed outline through the vertices as a kernel loop, each section a line or an arc from its
// ends and sweep; made (if given) tells whether every arc could be made (one that could not stays
// in the loop as it came out).
inline CGeLoop* KernelLoopOf(const std::vector<BulgeVertex>& v, bool* made = nullptr) {
  auto* g = new CGeLoop;
  bool all = true;
  for (size_t i = 0; i < v.size(); ++i) {
    const BulgeVertex& a = v[i];
    const BulgeVertex& b = v[(i + 1) % v.size()];
    const double s[2] = {a.x, a.y}, e[2] = {b.x, b.y};
    if (a.bulge == 0.0) {
      g->m_CurveList.AddTail(new CGeLine(s, e));
      continue;
    }
    auto* arc = new CGeArc;
    all = arc->CreateSEAngle(s, e, 4.0 * std::atan(a.bulge)) && all;
    g->m_CurveList.AddTail(arc);
  }
  if (made) *made = all;
  return g;
}

}  // namespace bulgeloop
