// The region walk (CSmartCurve::ChainRegion) of one decoded outline (FuzzOutlines.h) and its
// oracle, shared by the fuzz target and the test that replays its regressions. The oracle is
// plain geometry written apart from the walk: at points of a grid over the outline that lie off
// it, the loops returned wind once round the points the outline winds round (winding number not
// zero) and not at all round the others.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "millvane/loops/SmartCurve.h"
#include "millvane/loops/SmartLoop.h"
#include "millvane/loops/SmartSect.h"
#include "tests/support/FuzzOutlines.h"

namespace fuzzgeo {

// The chain of the outline's sections (an arc that is no arc as a line), joints healed.
inline CSmartCurve* RegionChain(const Outline& o) {
  auto* chain = new CSmartCurve;
  for (size_t i = 0; i < o.size(); ++i) {
    const Vertex& a = o[i];
    const Vertex& b = o[(i + 1) % o.size()];
    ArcOf arc;
    if (AsArc(a, b, arc) && std::isfinite(arc.r)) {
      chain->AppendSect(new CSmartArc(arc.c, arc.r, arc.a0, arc.a0 + arc.sweep));
    } else {
      const double s[2] = {a.x, a.y}, e[2] = {b.x, b.y};
      chain->AppendSect(new CSmartLine(s, e));
    }
  }
  chain->HealJoints();
  return chain;
}

// The region of the first outline checked: empty when the oracle holds, else what it found.
inline std::string CheckChainRegion(const Input& in) {
  const Outline& o = in.outlines[0];
  CSmartCurve* chain = RegionChain(o);
  bool crossed = false;
  CSmartLoop* loops = chain->ChainRegion(&crossed);
  delete chain;

  char what[160] = "";
  double sag = 0;
  const auto source = Polygon(o, sag);
  std::vector<std::vector<std::array<double, 2>>> rings;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const auto& p : source) {
    lo[0] = std::min(lo[0], p[0]);
    lo[1] = std::min(lo[1], p[1]);
    hi[0] = std::max(hi[0], p[0]);
    hi[1] = std::max(hi[1], p[1]);
  }
  for (CSmartLoop* l = loops; l && !what[0]; l = l->next) {
    std::vector<std::array<double, 2>> ring;
    for (CSmartSect* s = l->curve ? l->curve->head : nullptr; s; s = s->next) {
      const int n = s->IsLine() ? 1 : 256;
      for (int k = 0; k < n; ++k) {
        double p[2];
        s->EvPoint(double(k) / n, p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
          snprintf(what, sizeof what, "a point of the region not finite");
        ring.push_back({p[0], p[1]});
      }
    }
    rings.push_back(std::move(ring));
  }
  // Points nearer the outline than this may fall either side of it in the walk's arithmetic.
  // Loops of area below 1e-8 are dropped on purpose: no point farther than 1e-4 from the
  // outline lies in one.
  const double tol = 1e-4 * std::max(in.extent, 1.0) + 4 * sag;
  const int grid = 24;
  for (int i = 0; i <= grid && !what[0]; ++i)
    for (int j = 0; j <= grid && !what[0]; ++j) {
      // Off the grid's lines a little, so that points do not sit on axis-parallel edges.
      const double x = lo[0] + (hi[0] - lo[0]) * (i + 0.37) / (grid + 1);
      const double y = lo[1] + (hi[1] - lo[1]) * (j + 0.41) / (grid + 1);
      int w = 0;
      for (const auto& r : rings) w += Winding(r, x, y);
      const bool inside = Winding(source, x, y) != 0;
      // The distance (the costly part) only where the windings disagree.
      if (w != (inside ? 1 : 0) && Dist(source, x, y) > tol)
        snprintf(what, sizeof what, "the region's loops wind %d times round (%.17g, %.17g), the outline %s", w,
                 x, y, inside ? "once or more" : "not");
    }
  acDeleteLoopList(loops);
  return what;
}

}  // namespace fuzzgeo
