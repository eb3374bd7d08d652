// The area a chain winds round, as loops: outer boundaries counter-clockwise with the area on
// their left, holes clockwise, whichever way and however often the chain runs round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "millvane/loops/SmartLoop.h"
#include "tests/millvane/LoopTestUtil.h"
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
    int wrong = 0;
    for (const auto& l : g.loops) {
      const CSmartSect* s = l->curve->head;
      for (const CSmartSect* t = s; t; t = t->next)
        if (t->Length() > s->Length()) s = t;
      double p[2], u[2];
      s->EvPoint(0.5, p);
      s->EvTangent(0.5, u);
      const double e = std::min(1e-6, 1e-3 * s->Length());
      if (Winding(src, p[0] - e * u[1], p[1] + e * u[0]) == 0 ||
          Winding(src, p[0] + e * u[1], p[1] - e * u[0]) != 0)
        ++wrong;
    }
    EXPECT_EQ(wrong, 0);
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

}  // namespace
