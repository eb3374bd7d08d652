// Kernel loops made from decoded outlines, and points read back from kernel loops, for the
// geometry fuzz targets.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "tests/support/FuzzOutlines.h"

namespace fuzzgeo {

// Arcs that their constructor refuses (a vanishing chord) become lines.
inline CGeLoop* KernelLoop(const Outline& o) {
  auto* g = new CGeLoop;
  for (size_t i = 0; i < o.size(); ++i) {
    const Vertex& a = o[i];
    const Vertex& b = o[(i + 1) % o.size()];
    const double s[2] = {a.x, a.y}, e[2] = {b.x, b.y};
    if (a.bulge != 0.0) {
      auto* arc = new CGeArc;
      if (arc->CreateSEAngle(s, e, 4 * std::atan(a.bulge))) {
        g->m_CurveList.AddTail(arc);
        continue;
      }
      delete arc;
    }
    g->m_CurveList.AddTail(new CGeLine(s, e));
  }
  return g;
}

// The ends and middles of a loop's curves (every vertex of a polyline).
inline std::vector<std::array<double, 2>> LoopPoints(CGeLoop* l) {
  std::vector<std::array<double, 2>> pts;
  for (POSITION pos = l->m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = l->m_CurveList.GetNext(pos);
    if (!c) continue;
    double p[2];
    if (c->GetType() == 32) {
      auto* pl = static_cast<CGePolyline*>(c);
      for (int i = 0; i < pl->GetCount(); ++i) {
        pl->GetPoint(i, p);
        pts.push_back({p[0], p[1]});
      }
      continue;
    }
    c->GetStartPoint(p);
    pts.push_back({p[0], p[1]});
    c->GetPointAt(0.5, p, 1);
    pts.push_back({p[0], p[1]});
    c->GetEndPoint(p);
    pts.push_back({p[0], p[1]});
  }
  return pts;
}

// A fault the oracle found: printed, then the run stops so libFuzzer keeps the input.
[[noreturn]] inline void Fault(const char* what, double x, double y, double value) {
  fprintf(stderr, "geometry fuzz: %s at (%.17g, %.17g): %.17g\n", what, x, y, value);
  abort();
}

}  // namespace fuzzgeo
