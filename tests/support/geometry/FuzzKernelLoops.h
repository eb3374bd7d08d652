// Kernel loops made from decoded outlines, and points read back from kernel loops, for the
// geometry fuzz targets.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/ShapeListUtil.h"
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

// What the oracle found, as a fault's text.
inline std::string FaultText(const char* what, double x, double y, double value) {
  char text[256];
  snprintf(text, sizeof text, "%s at (%.17g, %.17g): %.17g", what, x, y, value);
  return text;
}

// A fault the oracle found: printed, then the run stops so libFuzzer keeps the input.
[[noreturn]] inline void Fault(const std::string& text) {
  fprintf(stderr, "geometry fuzz: %s\n", text.c_str());
  abort();
}

// The first count outlines of a decoded input as kernel loops, for the offset under test, and as
// polygons, for the oracle; sag is the most the polygons' chords stray from the arcs, chords
// the arc each polygon edge is a chord of.
struct KernelOutlines {
  CGeLoopList loops;
  std::vector<std::vector<std::array<double, 2>>> polys;
  std::vector<std::vector<ChordOf>> chords;
  double sag = 0;

  KernelOutlines(const Input& in, size_t count) {
    for (size_t i = 0; i < in.outlines.size() && i < count; ++i) {
      loops.AddTail(KernelLoop(in.outlines[i]));
      chords.emplace_back();
      polys.push_back(Polygon(in.outlines[i], sag, &chords.back()));
    }
  }
  ~KernelOutlines() { geDelGeLoopList(&loops, false); }
  KernelOutlines(const KernelOutlines&) = delete;
  KernelOutlines& operator=(const KernelOutlines&) = delete;
};

// Every point LoopPoints reads from the loops of an offset's result, each found finite (and no
// more than a million in all) before check(x, y) judges it (a fault's text, empty when it
// holds); the result is freed after. The first fault found, or empty.
template <class Check>
std::string ResultPointsFault(CGeLoopList& out, Check&& check) {
  std::string fault;
  size_t points = 0;
  for (POSITION pos = out.GetHeadPosition(); pos && fault.empty();) {
    CGeLoop* l = out.GetNext(pos);
    for (const auto& p : LoopPoints(l)) {
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) fault = FaultText("not finite", p[0], p[1], 0);
      else if (++points > 1000000) fault = FaultText("too many points", p[0], p[1], double(points));
      else fault = check(p[0], p[1]);
      if (!fault.empty()) break;
    }
  }
  geDelGeLoopList(&out, false);
  return fault;
}

}  // namespace fuzzgeo
