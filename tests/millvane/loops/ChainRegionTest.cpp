// The area a chain winds round, as loops: outer boundaries counter-clockwise with the area on
// their left, holes clockwise, whichever way and however often the chain runs round.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "millvane/loops/SmartLoop.h"
#include "tests/millvane/LoopTestUtil.h"
#include "tests/support/millvane/ChainRegionCheck.h"
#include "tests/support/FuzzRegressions.h"
#include "tests/millvane/loops/ClipperRef.h"
#include "tests/millvane/loops/NoisyOutlines.h"

using namespace looptest;

namespace {

// The loops ChainRegion makes of a polygon's chain, and whether it crossed itself.
struct Region {
  std::vector<std::unique_ptr<CSmartLoop>> loops;
  bool crossed = false;
  explicit Region(const Pts& p) {
    std::unique_ptr<CSmartLoop> l(Polygon(p));
    std::unique_ptr<CSmartCurve> c(l->curve);
    l->curve = nullptr;
    for (CSmartLoop* r = c->ChainRegion(&crossed); r;) {
      CSmartLoop* next = r->next;
      r->next = r->prev = nullptr;
      loops.emplace_back(r);
      r = next;
    }
  }
  double Area() const {
    double a = 0;
    for (const auto& l : loops) a += l->area / 2;
    return a;
  }
};

// Winding number of a closed polygon about q, edge by edge.
int Winding(const Pts& p, double x, double y) {
  int w = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    const double side = (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]);
    if (a[1] <= y) {
      if (b[1] > y && side > 0) ++w;
    } else if (b[1] <= y && side < 0) {
      --w;
    }
  }
  return w;
}

// The star polygon {n/m} of tip radius r: n points, each joined to the m-th next.
Pts Star(int n, int m, double r, bool ccw) {
  Pts p;
  for (int i = 0; i < n; ++i) {
    const double a = std::numbers::pi / 2 + (ccw ? 1 : -1) * 2 * std::numbers::pi * m * i / n;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// Area of the star {n/m} as one outline: n kites between a tip, the middle and the two inner
// corners beside the tip.
double StarArea(int n, int m, double r) {
  const double inner = r * std::cos(std::numbers::pi * m / n) / std::cos(std::numbers::pi * (m - 1) / n);
  return n * r * inner * std::sin(std::numbers::pi / n);
}

TEST(ChainRegion, ShapesOfKnownArea) {
  // A pentagram winds twice round its middle: the whole star, no hole (the faces the chain
  // closes one by one would make the middle a hole); a heptagram {7/3} three times.
  const struct {
    const char* name;
    Pts p;
    bool crossed;
    size_t loops;
    double area;
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, 1, 100},
      {"square clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false, 1, 100},
      {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, 2, 50},
      {"pentagram", Star(5, 2, 10, true), true, 1, StarArea(5, 2, 10)},
      {"pentagram clockwise", Star(5, 2, 10, false), true, 1, StarArea(5, 2, 10)},
      {"heptagram {7/2}", Star(7, 2, 10, true), true, 1, StarArea(7, 2, 10)},
      {"heptagram {7/3}", Star(7, 3, 10, false), true, 1, StarArea(7, 3, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Region g(c.p);
    EXPECT_EQ(g.crossed, c.crossed);
    ASSERT_EQ(g.loops.size(), c.loops);
    for (const auto& l : g.loops) EXPECT_GT(l->area, 0.0);
    EXPECT_NEAR(g.Area(), c.area, 1e-9 * c.area);
  }
}

// The loops of g that do not have the area on their left only, by brute-force winding numbers
// of src just off their longest section, a third of the way along (off the grid of a snapped
// outline, where a loop may touch itself).
int WrongSides(const Region& g, const Pts& src) {
  int wrong = 0;
  for (const auto& l : g.loops) {
    const CSmartSect* s = l->curve->head;
    for (const CSmartSect* t = s; t; t = t->next)
      if (t->Length() > s->Length()) s = t;
    double p[2], u[2];
    s->EvPoint(1 / std::numbers::pi, p);
    s->EvTangent(1 / std::numbers::pi, u);
    const double e = std::min(1e-6, 1e-3 * s->Length());
    if (Winding(src, p[0] - e * u[1], p[1] + e * u[0]) == 0 ||
        Winding(src, p[0] + e * u[1], p[1] - e * u[0]) != 0)
      ++wrong;
  }
  return wrong;
}

// Outlines crossing themselves all along (a circle's vertices jittered far beyond their
// spacing): the loops hold exactly Clipper's non-zero union, and each has the area on its left
// only, checked by brute-force winding numbers just off its longest section.
TEST(ChainRegion, JitteredCirclesBoundWhereTheWindingNumberIsNotZero) {
  for (int n : {1000, 4000, 16000}) {
    SCOPED_TRACE(n);
    const Pts src = JitteredCircle(n);
    const Region g(src);
    EXPECT_TRUE(g.crossed);
    // Clipper on a fine grid (2^-30), where rounding moves the area by far less than 1e-4.
    const double scale = 1073741824.0;
    ClipperLib::Path path;
    for (const auto& q : src)
      path.push_back({ClipperLib::cInt(std::llround(q[0] * scale)), ClipperLib::cInt(std::llround(q[1] * scale))});
    ClipperLib::Clipper c;
    c.AddPath(path, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double ref = 0;
    for (const auto& o : out) ref += ClipperLib::Area(o) / (scale * scale);
    EXPECT_NEAR(g.Area(), ref, 1e-4);
    EXPECT_EQ(WrongSides(g, src), 0);
  }
}

// Area of the region a polygon winds round, from Clipper's non-zero union on a fine grid.
double NonZeroArea(const Pts& src) {
  const double scale = 1073741824.0;
  ClipperLib::Path path;
  for (const auto& q : src)
    path.push_back({ClipperLib::cInt(std::llround(q[0] * scale)),
                    ClipperLib::cInt(std::llround(q[1] * scale))});
  ClipperLib::Clipper c;
  c.AddPath(path, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double a = 0;
  for (const auto& o : out) a += ClipperLib::Area(o) / (scale * scale);
  return a;
}

// Several crossings at one point, a vertex on another section, and an outline snapped to a
// coarse grid (as a traced bitmap's is, with joints lying on other sections): the pieces
// meeting at one point are joined there once, and the region is Clipper's.
TEST(ChainRegion, CrossingsThatMeetAtOnePoint) {
  Pts snapped = JitteredCircle(150, 10);
  for (auto& q : snapped)
    for (double& v : q) v = std::round(v * 4) / 4;
  snapped.erase(std::unique(snapped.begin(), snapped.end()), snapped.end());
  const struct {
    const char* name;
    Pts p;
  } cases[] = {
      {"three lines through the middle",
       {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {0, -1.5}, {0, 1.5}, {-1.5, 0.5}}},
      {"a vertex on another section", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}},
      {"snapped to a quarter", snapped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Region g(c.p);
    ASSERT_FALSE(g.loops.empty());
    EXPECT_NEAR(g.Area(), NonZeroArea(c.p), 1e-6);
  }
}

// A jittered circle snapped to a grid (at most +-half a step off its vertices): a traced
// bitmap's outline, whose sections often turn back along each other or run along another.
Pts Snapped(int n, double step) {
  Pts p = JitteredCircle(n);
  for (auto& q : p)
    for (double& v : q) v = std::round(v / step) * step;
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}

// The area a polygon winds round, exactly: along a level line the length where the winding
// number is not zero changes linearly between the heights of the vertices and of the edges'
// crossings, so each slab between two such heights holds that length at its middle times its
// height.
double SlabArea(const Pts& p) {
  const size_t n = p.size();
  std::vector<double> ys;
  for (const auto& q : p) ys.push_back(q[1]);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = i + 1; k < n; ++k) {
      const auto &a = p[i], &b = p[(i + 1) % n], &c = p[k], &d = p[(k + 1) % n];
      const double ux = b[0] - a[0], uy = b[1] - a[1], vx = d[0] - c[0], vy = d[1] - c[1];
      const double den = ux * vy - uy * vx;
      if (den == 0) continue;
      const double t = ((c[0] - a[0]) * vy - (c[1] - a[1]) * vx) / den;
      const double s = ((c[0] - a[0]) * uy - (c[1] - a[1]) * ux) / den;
      if (t >= 0 && t <= 1 && s >= 0 && s <= 1) ys.push_back(a[1] + t * uy);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  double area = 0;
  std::vector<std::pair<double, int>> xs;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    const double y = 0.5 * (ys[j] + ys[j + 1]);
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      const auto &a = p[i], &b = p[(i + 1) % n];
      if ((a[1] <= y) != (b[1] <= y))
        xs.push_back({a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]), b[1] > a[1] ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end());
    int w = 0;
    for (size_t q = 0; q < xs.size(); ++q) {
      if (w != 0) area += (xs[q].first - xs[q - 1].first) * (ys[j + 1] - ys[j]);
      w += xs[q].second;
    }
  }
  return area;
}

// Pairs of sections of the loops that run along each other over some length, either way: a
// boundary has none, a stretch of zero width left on it (a spike, a cut traced in and out, a
// stretch bounded twice) has.
int SharedStretches(const Region& g) {
  std::vector<std::array<double, 4>> lines;
  for (const auto& l : g.loops)
    for (const CSmartSect* s = l->curve->head; s; s = s->next) {
      if (!s->IsLine()) continue;
      const auto* ln = static_cast<const CSmartLine*>(s);
      lines.push_back({ln->start[0], ln->start[1], ln->end[0], ln->end[1]});
    }
  int shared = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t k = i + 1; k < lines.size(); ++k) {
      const auto &a = lines[i], &b = lines[k];
      const double ux = a[2] - a[0], uy = a[3] - a[1], len = std::hypot(ux, uy);
      auto off = [&](double x, double y) {
        return std::fabs(ux * (y - a[1]) - uy * (x - a[0])) / len;
      };
      if (len == 0 || off(b[0], b[1]) > 1e-9 || off(b[2], b[3]) > 1e-9) continue;
      auto along = [&](double x, double y) { return (ux * (x - a[0]) + uy * (y - a[1])) / len; };
      const double b0 = along(b[0], b[1]), b1 = along(b[2], b[3]);
      if (std::min(len, std::max(b0, b1)) - std::max(0.0, std::min(b0, b1)) > 1e-9) ++shared;
    }
  return shared;
}

// Outlines whose sections run along each other over some length: the windings either side of
// such a stretch are not what the crossings passed along the chain tell. The region holds the
// exact area the outline winds round, with nothing of zero width on its boundary (a spike out
// and back, a cut traced in and out bound nothing). Clipper's own non-zero union is off by a
// tenth or more on the larger snapped outlines (2,000 vertices at halves, 4,000 at quarters),
// so the area is integrated slab by slab instead.
TEST(ChainRegion, StretchesRunningAlongEachOther) {
  const auto [twice, keyhole, corridor, roundAndBack] = RetracedOutlines{};
  // And a square with part of a side run again the other way round.
  const Pts shared = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},  {-5, 0},
                      {-5, 4}, {0, 4},  {0, 2},   {-3, 2}, {-3, 1}, {0, 1}};
  const struct {
    std::string name;
    Pts p;
    int loops;  // -1: any number
  } cases[] = {
      {"spike out and back", {{0, 0}, {10, 0}, {10, 5}, {14, 5}, {10, 5}, {10, 10}, {0, 10}}, 1},
      {"spike in and part way back",
       {{0, 0}, {10, 0}, {10, 5}, {6, 5}, {8, 5}, {10, 5}, {10, 10}, {0, 10}},
       1},
      {"side running back over itself", {{0, 0}, {10, 0}, {10, 7}, {10, 3}, {10, 10}, {0, 10}}, 1},
      {"hole reached by a cut", keyhole, 2},
      {"two squares joined by a corridor", corridor, 2},
      {"run round twice", twice, 1},
      {"run round and back", roundAndBack, 0},
      {"a side shared in part, the other way round", shared, -1},
      {"600 vertices snapped to units", Snapped(600, 1.0), -1},
      {"1000 vertices snapped to quarters", Snapped(1000, 0.25), -1},
      {"2000 vertices snapped to halves", Snapped(2000, 0.5), -1},
      {"4000 vertices snapped to quarters", Snapped(4000, 0.25), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Region g(c.p);
    EXPECT_TRUE(g.crossed);
    if (c.loops >= 0) {
      EXPECT_EQ(int(g.loops.size()), c.loops);
    }
    EXPECT_NEAR(g.Area(), SlabArea(c.p), 1e-6);
    EXPECT_EQ(SharedStretches(g), 0);
    EXPECT_EQ(WrongSides(g, c.p), 0);
  }
}

// Arcs running round one circle twice, or out along it and back: the circle's area once (its
// arcs as chords within 1e-5 of them), and nothing.
TEST(ChainRegion, ArcsRunningAlongOneCircle) {
  const double centre[2] = {1, 2}, r = 5, pi = std::numbers::pi;
  const struct {
    const char* name;
    double spans[2][2];  // start and end angles of the two arcs
    size_t loops;
    double area;
  } cases[] = {
      {"round twice", {{0, 2 * pi}, {0, 2 * pi}}, 1, pi * r * r},
      {"half way round and back", {{0, pi}, {pi, 0}}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chain = std::make_unique<CSmartCurve>();
    for (const auto& span : c.spans) chain->AppendSect(new CSmartArc(centre, r, span[0], span[1]));
    bool crossed = false;
    std::vector<std::unique_ptr<CSmartLoop>> loops;
    for (CSmartLoop* l = chain->ChainRegion(&crossed); l;) {
      CSmartLoop* next = l->next;
      l->next = l->prev = nullptr;
      loops.emplace_back(l);
      l = next;
    }
    EXPECT_TRUE(crossed);
    ASSERT_EQ(loops.size(), c.loops);
    double area = 0;
    for (const auto& l : loops) area += l->area / 2;
    EXPECT_NEAR(area, c.area, 1e-3);
  }
}

// The outlines the region walk's fuzz target once failed on, replayed with its oracle: here they
// run in every test run, not only when the fuzz targets are built.
TEST(ChainRegion, FuzzRegressions) {
  ReplayFuzzRegressions("chain_region", true, fuzzgeo::CheckChainRegion);
}

}  // namespace
