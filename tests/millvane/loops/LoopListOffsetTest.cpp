// Kernel loops in and out of the smart-loop engine: shapes survive the round trip, cleaning
// splits self-crossings, offsets come back islands first.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <string>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/GeRegion.h"
#include "millvane/loops/LoopListOffset.h"
#include "tests/millvane/LoopTestUtil.h"
#include "tests/millvane/loops/ClipperRef.h"
#include "tests/millvane/loops/NoisyOutlines.h"
#include "tests/support/millvane/MitreWedges.h"
#include "tests/support/FuzzRegressions.h"
#include "tests/support/millvane/LoopOffsetCheck.h"

using namespace looptest;

namespace {

CGeLoop* GePolygon(const Pts& p) {
  auto* g = new CGeLoop;
  for (size_t i = 0; i < p.size(); ++i)
    g->m_CurveList.AddTail(new CGeLine(p[i].data(), p[(i + 1) % p.size()].data()));
  return g;
}

// A slot of two lines and two half-circle arcs, counter-clockwise.
CGeLoop* GeSlot() {
  auto* g = new CGeLoop;
  const double a[2] = {0, -1}, b[2] = {4, -1}, d[2] = {4, 1}, e[2] = {0, 1}, cr[2] = {4, 0},
               cl[2] = {0, 0};
  g->m_CurveList.AddTail(new CGeLine(a, b));
  auto* r = new CGeArc;
  r->CreateCSEAngle(cr, 1.0, -std::numbers::pi / 2, std::numbers::pi / 2);
  g->m_CurveList.AddTail(r);
  g->m_CurveList.AddTail(new CGeLine(d, e));
  auto* l = new CGeArc;
  l->CreateCSEAngle(cl, 1.0, std::numbers::pi / 2, 1.5 * std::numbers::pi);
  g->m_CurveList.AddTail(l);
  return g;
}

struct Lists {
  CGeLoopList in, out;
  ~Lists() {
    geDelGeLoopList(&in, false);
    geDelGeLoopList(&out, false);
  }
};

double GeArea(CGeLoop* g) { return g->EvArea(0.0001); }

TEST(LoopListConvert, RoundTripKeepsTheShape) {
  Lists l;
  l.in.AddTail(GeSlot());
  const double c[2] = {20, 0};
  auto* circleLoop = new CGeLoop;
  circleLoop->m_CurveList.AddTail(new CGeCircle(c, 2.0, 1));
  l.in.AddTail(circleLoop);
  const double slotArea = GeArea(l.in.GetHead());
  acRefineGeLoopList(&l.in, &l.out);
  ASSERT_EQ(l.out.GetCount(), 2);
  CGeLoop* slot = l.out.GetHead();
  EXPECT_NEAR(slotArea, 8 + std::numbers::pi, 0.01);  // the kernel measures by chords
  EXPECT_NEAR(GeArea(slot), slotArea, 1e-9);
  EXPECT_EQ(slot->m_CurveList.GetCount(), 4);
  CGeLoop* circ = l.out.GetTail();
  ASSERT_EQ(circ->m_CurveList.GetCount(), 1);
  auto* arc = static_cast<CGeArc*>(circ->m_CurveList.GetHead());
  ASSERT_EQ(arc->GetType(), 2);
  EXPECT_NEAR(arc->m_dSweep, 2 * std::numbers::pi, 1e-12);
  EXPECT_NEAR(arc->m_dRadius, 2.0, 1e-12);
}

TEST(LoopListConvert, RegionBecomesLoopWithIslands) {
  CGeRegion region;
  auto* outer = new CGeLoop;
  double pts[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  auto* pl = new CGePolyline(5);
  pl->Create(5, pts);
  outer->m_CurveList.AddTail(pl);
  region.m_LoopList.AddTail(outer);
  region.m_LoopList.AddTail(new CGeLoop);  // empty loops are skipped
  auto* hole = new CGeLoop;
  const double c[2] = {5, 5};
  hole->m_CurveList.AddTail(new CGeCircle(c, 2.0, 0));  // clockwise
  region.m_LoopList.AddTail(hole);
  std::unique_ptr<CSmartLoop> l(LoopFromRegion(&region));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->curve->count, 4);
  EXPECT_EQ(l->area, 200.0);
  ASSERT_EQ(IslandCount(l.get()), 1);
  EXPECT_LT(l->islands->area, 0);  // the hole keeps its direction
  EXPECT_NEAR(Area2(Sample(l->islands)), -2 * std::numbers::pi * 4, 1e-4);
  EXPECT_EQ(LoopFromRegion(nullptr), nullptr);
  CGeRegion empty;
  EXPECT_EQ(LoopFromRegion(&empty), nullptr);
}

TEST(LoopListConvert, FigureEightCleansIntoTwoLoops) {
  Lists l;
  l.in.AddTail(GePolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}));
  acRefineGeLoopList(&l.in, &l.out);
  ASSERT_EQ(l.out.GetCount(), 2);
  for (POSITION p = l.out.GetHeadPosition(); p;) EXPECT_NEAR(std::fabs(GeArea(l.out.GetNext(p))), 25, 1e-9);
  CGeLoopList none;
  acRefineGeLoopList(nullptr, &l.out);
  acRefineGeLoopList(&none, &l.out);
  EXPECT_EQ(l.out.GetCount(), 2);
}

TEST(LoopListConvert, OffsetReturnsIslandsFirst) {
  Lists l;
  l.in.AddTail(GePolygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}));
  l.in.AddTail(GePolygon({{8, 8}, {12, 8}, {12, 12}, {8, 12}}));
  acGeLoopListOffset(&l.in, 1.0, kCornerKindRound, kOffsetInward, &l.out);
  ASSERT_EQ(l.out.GetCount(), 2);
  EXPECT_NEAR(GeArea(l.out.GetHead()), -(32 + std::numbers::pi), 0.01);  // the grown hole, rounded
  EXPECT_NEAR(GeArea(l.out.GetTail()), 324, 1e-9);
}

// A nine-lobed star, r = 50 + 18 cos 9a, whose vertices are moved radially by up to +-0.6
// (fixed seed): dense, spiky outlines whose raw offsets tangle along their whole length.
Pts NoisyStar(int n) { return NoisyOutline(n, 18.0); }

// Corner points of a kernel loop of lines and polylines, as the offset left it after
// simplifying it in place.
Pts Corners(CGeLoop* g) {
  Pts p;
  for (POSITION pos = g->m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = g->m_CurveList.GetNext(pos);
    double s[2];
    if (c->GetType() == 32) {
      auto* pl = static_cast<CGePolyline*>(c);
      for (int i = 0; i + 1 < pl->GetCount(); ++i) {
        pl->GetPoint(i, s);
        p.push_back({s[0], s[1]});
      }
    } else {
      c->GetStartPoint(s);
      p.push_back({s[0], s[1]});
    }
  }
  return p;
}

// Exact doubled signed area of a kernel loop of lines and arcs.
double ExactArea2(CGeLoop* g) {
  double sum = 0;
  for (POSITION pos = g->m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = g->m_CurveList.GetNext(pos);
    double s[2], e[2];
    c->GetStartPoint(s);
    c->GetEndPoint(e);
    sum += s[0] * e[1] - e[0] * s[1];
    if (c->GetType() == 2) {
      // The segment between the arc and its chord.
      auto* a = static_cast<CGeArc*>(c);
      const double r = a->m_dRadius, w = a->m_dSweep;
      sum += r * r * (w - std::sin(w));
    }
  }
  return sum;
}

// An offset's area against Clipper's round-joined offsets of its source by d (inner) and by
// d + tol (outer): outwards between inner and outer, inwards between outer and inner, widened
// by what the sharp corners add or take and by Clipper's integer grid.
void ExpectAreaBetween(int mode, double area, double inner, double outer, double wedges) {
  const double grid = 0.05;  // Clipper's integer grid, 1e-5, along an outline under 5,000 long
  if (mode == kOffsetOutward) {
    EXPECT_GE(area, inner - grid);
    EXPECT_LE(area, outer + wedges + grid);
  } else {
    EXPECT_GE(area, outer - wedges - grid);
    EXPECT_LE(area, inner + grid);
  }
}

// Offsets of noisy stars of 2,000 to 12,000 vertices, inward and outward.
// - Every result point lies at the offset distance from the outline, farther only at the
//   mitred corners of turns below 15 degrees (by at most 1/cos 7.5 degrees).
// - The area lies between exact bounds. Clipper's round-joined offset by r is the union of
//   polygons inscribed in the circles of radius r (sides at least r - tol from the centre)
//   and of the edges' strips, so it lies inside the true offset by r and holds the true offset
//   by r - tol. Ours adds to the true offset (outward) or takes from it (inward) only the
//   wedges between the mitres and the arcs of those corners, d^2 (tan(f/2) - f/2) each.
TEST(LoopListOffset, NoisyStarsBothWays) {
  struct Case {
    int n;
    double d;
    bool area;  // Clipper needs seconds for the 12,000-vertex star at 6
  };
  const Case cases[] = {{2000, 2, true},  {4000, 6, true},  {8000, 1, true},  {8000, 2, true},
                        {12000, 1, true}, {12000, 2, true}, {12000, 6, false}};
  const double tol = 0.02, sharp = 15 * std::numbers::pi / 180;
  for (const Case& c : cases)
    for (int mode : {kOffsetInward, kOffsetOutward}) {
      SCOPED_TRACE(testing::Message() << c.n << " vertices, d " << c.d << ", mode " << mode);
      Lists l;
      l.in.AddTail(GePolygon(NoisyStar(c.n)));
      acGeLoopListOffset(&l.in, c.d, kCornerKindRound, mode, &l.out);
      EXPECT_EQ(l.out.GetCount(), 1);
      if (l.out.GetCount() != 1) continue;
      CGeLoop* r = l.out.GetHead();
      const Pts src = Corners(l.in.GetHead());

      const double far = c.d / std::cos(sharp / 2) + 1e-6;
      const EdgeGrid edges(src, far);
      double lo = INFINITY, hi = 0;
      for (POSITION pos = r->m_CurveList.GetHeadPosition(); pos;) {
        CGeCurve* g = r->m_CurveList.GetNext(pos);
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
          double p[2];
          g->EvPos(t, p, 0);
          const double dist = edges.Dist(p);
          lo = std::min(lo, dist);
          hi = std::max(hi, dist);
        }
      }
      EXPECT_GE(lo, c.d - 1e-3);
      EXPECT_LE(hi, far);
      if (!c.area) continue;

      const double s = mode == kOffsetOutward ? 1 : -1;
      ExpectAreaBetween(mode, std::fabs(ExactArea2(r)) / 2,
                        ClipperOffsetArea2({src}, s * c.d, tol) / 2,
                        ClipperOffsetArea2({src}, s * (c.d + tol), tol) / 2, MitreWedges(src, c.d));
    }
}

}  // namespace

namespace {

// Distance from q to the nearest edge of closed polygons, edge by edge.
double BruteDist(const std::vector<Pts>& polys, const double q[2]) {
  double best = INFINITY;
  for (const Pts& p : polys)
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      const double ux = b[0] - a[0], uy = b[1] - a[1], vx = q[0] - a[0], vy = q[1] - a[1];
      const double len2 = ux * ux + uy * uy;
      const double t = len2 > 0 ? std::clamp((ux * vx + uy * vy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(vx - t * ux, vy - t * uy));
    }
  return best;
}

// Winding number of a closed polygon about q, edge by edge.
int BruteWinding(const Pts& p, const double q[2]) {
  int w = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    const double side = (b[0] - a[0]) * (q[1] - a[1]) - (q[0] - a[0]) * (b[1] - a[1]);
    if (a[1] <= q[1]) {
      if (b[1] > q[1] && side > 0) ++w;
    } else if (b[1] <= q[1] && side < 0) {
      --w;
    }
  }
  return w;
}

// The area an outline winds round (non-zero rule), from Clipper: its contours.
std::vector<Pts> WoundArea(const Pts& src) {
  ClipperLib::Clipper c;
  c.AddPath(ToPath(src), ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  std::vector<Pts> polys;
  for (const auto& path : out) {
    Pts p;
    for (const auto& q : path) p.push_back({double(q.X) / kScale, double(q.Y) / kScale});
    polys.push_back(p);
  }
  return polys;
}

// Every section end and middle of an offset's loops: the least and greatest brute-force distance
// to polys, how many lie on the wrong side of the area src winds round (in it outwards, out of
// it inwards), and the loops' total area.
struct OffsetPoints {
  double lo = INFINITY, hi = 0, area = 0;
  int wrongSide = 0;
};

OffsetPoints Measure(CGeLoopList& out, const std::vector<Pts>& polys, const Pts& src, int mode) {
  OffsetPoints m;
  for (POSITION pos = out.GetHeadPosition(); pos;) {
    CGeLoop* r = out.GetNext(pos);
    m.area += ExactArea2(r) / 2;
    for (POSITION at = r->m_CurveList.GetHeadPosition(); at;) {
      CGeCurve* g = r->m_CurveList.GetNext(at);
      for (double t : {0.0, 0.5}) {
        double p[2];
        g->EvPos(t, p, 0);
        const double dist = BruteDist(polys, p);
        m.lo = std::min(m.lo, dist);
        m.hi = std::max(m.hi, dist);
        if ((BruteWinding(src, p) == 0) != (mode == kOffsetOutward)) ++m.wrongSide;
      }
    }
  }
  return m;
}

// Outlines traced from noisy images cross themselves all along: circles whose vertices are
// jittered far more than their spacing. Offsets are of the area the outline winds round.
// - Outwards, every section end and middle of the result lies between d - 0.001 and d / cos 7.5
//   degrees (the sharp corners of turns below 15 degrees) from the outline, by a brute-force
//   distance: outside that area the distance to the outline is the distance to the area.
// - Inwards, every such point lies in the area, at least d - 0.001 from its boundary.
// - The area lies between Clipper's offsets of the wound area by d and by d + 0.02, widened by
//   what the sharp corners add or take.
// The small circle crowds as many vertices five times as densely, so that most of its offset is
// settled by the coarse bounds on the distance to the outline rather than section by section.
TEST(LoopListOffset, SelfCrossingOutlinesOffsetTheAreaTheyWindRound) {
  const double d = 1.0, far = d / std::cos(7.5 * std::numbers::pi / 180) + 1e-6, tol = 0.02;
  const struct {
    int n;
    double r;
  } cases[] = {{1000, 50}, {4000, 50}, {1000, 10}};
  for (const auto& c : cases)
    for (int mode : {kOffsetInward, kOffsetOutward}) {
      SCOPED_TRACE(testing::Message() << c.n << " vertices, radius " << c.r << ", mode " << mode);
      Lists l;
      l.in.AddTail(GePolygon(JitteredCircle(c.n, c.r)));
      acGeLoopListOffset(&l.in, d, kCornerKindRound, mode, &l.out);
      ASSERT_GE(l.out.GetCount(), 1);
      const Pts src = Corners(l.in.GetHead());  // as the offset simplified it
      const std::vector<Pts> area = WoundArea(src);
      const OffsetPoints m = Measure(l.out, mode == kOffsetOutward ? std::vector<Pts>{src} : area, src, mode);
      EXPECT_GE(m.lo, d - 1e-3);
      if (mode == kOffsetOutward) {
        EXPECT_LE(m.hi, far);
      }
      EXPECT_EQ(m.wrongSide, 0);

      // Areas: the result's loops run clockwise outwards (stored the other way), holes the
      // other way round; the sharp corners are those of the wound area's boundary.
      double wedges = 0;
      for (const Pts& p : area) wedges += MitreWedges(p, d);
      const double s = mode == kOffsetOutward ? 1 : -1;
      ExpectAreaBetween(mode, std::fabs(m.area),
                        std::fabs(ClipperOffsetArea2(area, s * d, tol)) / 2,
                        std::fabs(ClipperOffsetArea2(area, s * (d + tol), tol)) / 2, wedges);
    }
}

// Area of the wound area grown by r united with the outline's strip of half-width r, from
// Clipper's round-joined offsets (chords straying at most arcTol inside the arcs).
double GrownWithStripArea2(const std::vector<Pts>& area, const Pts& src, double r, double arcTol) {
  ClipperLib::ClipperOffset co;
  co.ArcTolerance = arcTol * kScale;
  for (const Pts& p : area) co.AddPath(ToPath(p), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  co.AddPath(ToPath(src), ClipperLib::jtRound, ClipperLib::etClosedLine);
  ClipperLib::Paths out;
  co.Execute(out, r * kScale);
  return std::fabs(PathsArea2(out));
}

// Outlines running back along themselves over some length, as a traced bitmap's does once
// snapped to its pixels: spikes out and back, a hairline sliver, a cut traced in to a hole and
// out again, an outline run round twice or round and back, jittered circles snapped to a grid. Inwards the
// offset is of the area the outline winds round, checked as above (a spike or a cut bounds
// nothing, so nothing keeps its distance from it). Outwards every point keeps the distance from
// the whole outline, spikes and cuts outside the area included: the area lies between Clipper's
// offsets of the area united with the outline's strips, by d and by d + 0.02. Clipper's union is
// the exact wound area on these snapped circles.
TEST(LoopListOffset, OutlinesRunningBackAlongThemselves) {
  const double d = 1.0, far = d / std::cos(7.5 * std::numbers::pi / 180) + 1e-6, tol = 0.02;
  auto snapped = [](int n, double step) {
    Pts p = JitteredCircle(n);
    for (auto& q : p)
      for (double& v : q) v = std::round(v / step) * step;
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
  };
  const auto [twice, keyhole, corridor, roundAndBack] = RetracedOutlines{};
  const struct {
    std::string name;
    Pts p;
  } cases[] = {
      {"spike out and back", {{0, 0}, {10, 0}, {10, 5}, {14, 5}, {10, 5}, {10, 10}, {0, 10}}},
      {"spike in and back", {{0, 0}, {10, 0}, {10, 5}, {6, 5}, {10, 5}, {10, 10}, {0, 10}}},
      // The outline comes back a hair beside its first edge to the corner it left, a turn of
      // just under a half turn whose offsets neither meet nor cross.
      {"hairline sliver back to a spike",
       {{0, 0}, {10.25, 0}, {6.5, -19.75}, {-5.878, -8.09}, {9.5107, 0.0029}, {0.039, 0}}},
      {"hole reached by a cut", keyhole},
      {"two squares joined by a corridor", corridor},
      {"run round twice", twice},
      {"run round and back", roundAndBack},
      {"600 vertices snapped to units", snapped(600, 1.0)},
      {"1000 vertices snapped to quarters", snapped(1000, 0.25)},
      {"2000 vertices snapped to units", snapped(2000, 1.0)},
  };
  for (const auto& c : cases)
    for (int mode : {kOffsetInward, kOffsetOutward}) {
      SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
      Lists l;
      l.in.AddTail(GePolygon(c.p));
      acGeLoopListOffset(&l.in, d, kCornerKindRound, mode, &l.out);
      const Pts src = Corners(l.in.GetHead());
      const std::vector<Pts> area = WoundArea(src);
      if (area.empty() && mode == kOffsetInward) {
        EXPECT_EQ(l.out.GetCount(), 0);
        continue;
      }
      ASSERT_GE(l.out.GetCount(), 1);
      const OffsetPoints m = Measure(l.out, mode == 2 ? std::vector<Pts>{src} : area, src, mode);
      EXPECT_GE(m.lo, d - 1e-3);
      if (mode == 2) {
        EXPECT_LE(m.hi, far);
      }
      EXPECT_EQ(m.wrongSide, 0);
      double wedges = MitreWedges(src, d);
      for (const Pts& p : area) wedges += MitreWedges(p, d);
      if (mode == 2)
        ExpectAreaBetween(mode, std::fabs(m.area), GrownWithStripArea2(area, src, d, tol) / 2,
                          GrownWithStripArea2(area, src, d + tol, tol) / 2, wedges);
      else
        ExpectAreaBetween(mode, std::fabs(m.area), std::fabs(ClipperOffsetArea2(area, -d, tol)) / 2,
                          std::fabs(ClipperOffsetArea2(area, -(d + tol), tol)) / 2, wedges);
    }
}

// An outline run back and forth between two points and on to a third, each pass a thousandth
// of a unit from the last: a triangle some 30,000 long whose inscribed circle is 3,700 in
// radius, with hairline triangles along one side. Offset inwards by 5,750, nothing is left.
// The offset ran across itself a hair beyond the tip of a hairline triangle and closed a loop
// there of a line and an arc, each 6e-5 long, every point of it the distance from the tip but
// outside the area: it enclosed nothing, but its area rounded far from the origin came to
// 1.6e-8, enough to keep it.
TEST(LoopListOffset, HairlineTrianglesLeaveNoSliverBehind) {
  const Pts zigzag = {{21250.9765625, 21333.0078125},      {0.00095367431640625, 0},
                      {21250.977516174316, 21333.0078125}, {0.0019073486328125, 0},
                      {21250.978469848633, 21333.0078125}, {11255.859375, 0}};
  Lists l;
  l.in.AddTail(GePolygon(zigzag));
  acGeLoopListOffset(&l.in, 5750, kCornerKindRound, kOffsetInward, &l.out);
  EXPECT_EQ(l.out.GetCount(), 0);
}

}  // namespace

namespace {

using BulgeVertexOfOutline = looptest::BulgeVertex;

// The kernel loop through the vertices, each section a line or an arc by its bulge, appended to
// `in`, and the same outline as a polygon with every arc in `chords` chords. False if an arc
// cannot be made.
bool KernelLoopAndChords(const std::vector<BulgeVertexOfOutline>& v, int chords, CGeLoopList& in,
                         Pts& poly) {
  bool made = false;
  CGeLoop* g = looptest::KernelLoopOf(v, &made);
  in.AddTail(g);
  if (!made) return false;
  POSITION pos = g->m_CurveList.GetHeadPosition();
  for (const BulgeVertexOfOutline& a : v) {
    CGeCurve* c = g->m_CurveList.GetNext(pos);
    poly.push_back({a.x, a.y});
    if (a.bulge == 0) continue;
    for (int k = 1; k < chords; ++k) {
      double p[2];
      c->EvPos(double(k) / chords, p, 0);
      poly.push_back({p[0], p[1]});
    }
  }
  return true;
}

// Outlines whose region the walk along them cannot settle, so that it comes back from the polygon
// clipper with the arcs as chords, offset inwards (fuzz finds). The chords went through the offset
// one by one (thousands of sections); runs of chords are put back as arcs first. Every section end
// and middle keeps the distance from the area the outline winds round, less tol.
// - run back along itself with bulging arcs of radius about 250, chords within 1e-5;
// - some 25 million across, run back and forth along arcs a unit apart, of radius above ten
//   million: no arc takes more than 4096 chords, which then stray from it by over a unit.
TEST(LoopListOffset, RegionOfChordsIsOffsetAsArcs) {
  using V = BulgeVertexOfOutline;
  struct Case {
    const char* name;
    std::vector<V> v;
    double d, tol;
  };
  const Case cases[] = {
      {"back along itself",
       {{127.5, 0.029296875, 0},       {-254.6875, 0.087890625, 0},
        {-254.688110352, 0.087890625, 1.5}, {0, -254.6875, 0},
        {0, 1.875, 0},                 {0, -254.6875, 0},
        {0, 1.875, 1.5},               {0, -127.1875, 0.6875},
        {67.5, 0, 0},                  {7.998046875, 0.3125, 0.75},
        {7.998313904, 0.312757492, 0}, {112.001953125, 80, 0},
        {95.99609375, 80, -1},         {84.00390625, 80, 0},
        {65.99609375, 80, -1},         {54.00390625, 80, 0},
        {35.99609375, 80, -1},         {24.00390625, 80, 0},
        {7.998046875, 80, 0.421875},   {0, 72.001953125, 0},
        {0, 7.998046875, 0.421875}},
       2.5, 2e-3},
      {"arcs millions across",
       {{0, 0, 0},
        {34179.6875, 39062.5, 0},
        {0, 0, 0},
        {8.58306884765625, 0, 0},
        {12781250, 2929.6875, 0.5},
        {24595703.125, 24595703.125, 0},
        {12781250.953674316, 2929.6875, 1.5},
        {24595704.078674316, 24595703.125, 1.5},
        {12781251.907348633, 2929.6875, 1.5},
        {24595705.032348633, 24595703.125, 1.5},
        {12781252.86102295, 2929.6875, 1.5},
        {24595705.98602295, 24595703.125, 1.5},
        {12781253.814697266, 2929.6875, 1.5},
        {10000000, 1539062.5, 0}},
       5125000, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lists l;
    Pts poly;  // the outline with its arcs in 2048 chords each
    ASSERT_TRUE(KernelLoopAndChords(c.v, 2048, l.in, poly));
    acGeLoopListOffset(&l.in, c.d, kCornerKindRound, kOffsetInward, &l.out);
    ASSERT_GE(l.out.GetCount(), 1);
    int sections = 0;
    for (POSITION pos = l.out.GetHeadPosition(); pos;) sections += int(l.out.GetNext(pos)->m_CurveList.GetCount());
    EXPECT_LT(sections, 500);
    const std::vector<Pts> area = WoundArea(poly);
    const OffsetPoints m = Measure(l.out, area, poly, kOffsetInward);
    EXPECT_GE(m.lo, c.d - c.tol);
    EXPECT_EQ(m.wrongSide, 0);
  }
}

}  // namespace

namespace {

// A glyph-sized outline of 40 sections on the three-lobed curve r = 5 + 1.5 cos 3a, every other
// section an arc bowing alternately out (sweep 77 degrees) and in. Offset inwards by 0.8, the
// outward arcs shrink to radii of 0.02 to 0.07; where such an arc meets a line at a turn below
// 15 degrees the corner is sharp, and taken as the meeting of the line with the arc's whole
// circle it ran up to 239 degrees round the circle, 0.02 deeper than the distance. Every
// section end and middle lies on the right side of the outline, at least d - 0.001 from it and
// at most twice a mitre's overshoot d (1 / cos 7.5 degrees - 1) beyond d: an arc carried on
// round its circle to a sharp corner bends away from the line's side, a little farther than
// two lines' mitre.
TEST(LoopListOffset, GlyphCornersAtSmallOffsetArcsStayWithinTheMitre) {
  const int n = 40;
  Pts poly;  // the outline with its arcs in 2048 chords each
  auto outline = [&] {
    auto* g = new CGeLoop;
    poly.clear();
    auto at = [&](int i) {
      const double a = 2 * std::numbers::pi * (i % n) / n, r = 5.0 + 1.5 * std::cos(3 * a);
      return std::array<double, 2>{r * std::cos(a), r * std::sin(a)};
    };
    for (int i = 0; i < n; ++i) {
      const auto s = at(i), e = at(i + 1);
      poly.push_back(s);
      const double bulge = i % 2 ? 0.0 : (i % 4 ? -0.25 : 0.35);
      if (bulge == 0.0) {
        g->m_CurveList.AddTail(new CGeLine(s.data(), e.data()));
        continue;
      }
      auto* arc = new CGeArc;
      arc->CreateSEAngle(s.data(), e.data(), 4 * std::atan(bulge));
      g->m_CurveList.AddTail(arc);
      for (int k = 1; k < 2048; ++k) {
        double p[2];
        arc->EvPos(k / 2048.0, p, 0);
        poly.push_back({p[0], p[1]});
      }
    }
    return g;
  };
  const struct {
    double d;
    int mode;
  } cases[] = {{0.8, kOffsetInward}, {0.3, kOffsetInward}, {0.3, kOffsetOutward}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "d " << c.d << " mode " << c.mode);
    Lists l;
    l.in.AddTail(outline());
    acGeLoopListOffset(&l.in, c.d, kCornerKindRound, c.mode, &l.out);
    ASSERT_EQ(l.out.GetCount(), 1);
    const OffsetPoints m = Measure(l.out, {poly}, poly, c.mode);
    EXPECT_GE(m.lo, c.d - 1e-3);
    EXPECT_LE(m.hi, c.d + 2 * c.d * (1 / std::cos(7.5 * std::numbers::pi / 180) - 1) + 1e-5);
    EXPECT_EQ(m.wrongSide, 0);
  }
}

}  // namespace

namespace {

// Outlines offset outwards that cross themselves and come back a hair beside where they went,
// so that their offsets to the two sides run along each other (fuzz finds). A stretch from one
// crossing of the offsets to the next kept the offset of a shallow arc, or of a line, where the
// offset of a deeper arc beside it lies farther out: the stretch's ends and middle lay at the
// distance, points between them up to 87 nearer.
// - an arc of bulge 1/64 from A to a thousandth from the origin, one of bulge 1.5 round to a
//   thousandth beside A, one of bulge 3/32 back to the origin over nearly the first one's chord
//   (bulging 104 where the first bulges 17), and a line home; offset by 32,000;
// - a line up the y axis and back down a hair beside it, an arc of bulge 1/2 on to (-254.69, 0)
//   that leaves the axis heading right and strays 2.26 beyond it, and a line home; offset by 65.
// - a zig-zag of 50 passes, each a thousandth beside the last, between points 23,250 apart, an
//   arc of bulge 1.44 from its first tip back to its start and a line home along it; offset by
//   32,000. Re-chaining healed joints a hair apart among the tips' offsets by turning short
//   arcs into whole circles, points of which lay 14,385 nearer than the distance, in 79 loops
//   beside the outline's, and 45 more loops closed round nothing.
// The offset is one loop; every section end and middle lies outside the area the outline winds
// round, between d - tol and d / cos 7.5 degrees (the sharp corners) from the outline.
TEST(LoopListOffset, OffsetsOfAnOutlineComingBackBesideItselfKeepTheDistance) {
  using V = BulgeVertexOfOutline;
  std::vector<V> zigzag;
  const double hair = 1000.0 / 1048576;
  for (int k = 0; k < 50; ++k) {
    zigzag.push_back({-23250.9765625 + k * hair, 28.3203125, 0});
    zigzag.push_back({(k + 1) * hair, 0, k == 0 ? 1.4375 : 0});
  }
  zigzag.push_back({23500, 0, 0});
  const struct {
    const char* name;
    std::vector<V> v;
    double d;
  } cases[] = {
      {"arcs there and back",
       {{1539.0625, 1595.703125, 1.0 / 64},
        {0.00095367431640625, 0, 1.5},
        {1539.0634536743164, 1595.703125, 3.0 / 32},
        {0, 0, 0}},
       32000},
      {"spike beside an arc",
       {{0, -254.6875, 0}, {0, -0.009765625, 0}, {9.5367431640625e-06, -254.6875, 0.5},
        {-254.6875, 0, 0}},
       65},
      {"zig-zag", zigzag, 32000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists l;
    Pts poly;  // the outline with its arcs in 4096 chords each
    ASSERT_TRUE(KernelLoopAndChords(c.v, 4096, l.in, poly));
    double extent = 0;
    for (const auto& a : c.v) extent = std::max({extent, std::fabs(a.x), std::fabs(a.y)});
    acGeLoopListOffset(&l.in, c.d, kCornerKindRound, kOffsetOutward, &l.out);
    // The offset's own tolerance, and the cleaning of the input rounding it to single precision.
    const double tol = 1e-3 + 3e-7 * extent;
    EXPECT_EQ(l.out.GetCount(), 1);
    const OffsetPoints m = Measure(l.out, {poly}, poly, kOffsetOutward);
    EXPECT_GE(m.lo, c.d - tol);
    EXPECT_LE(m.hi, c.d / std::cos(7.5 * std::numbers::pi / 180));
    EXPECT_EQ(m.wrongSide, 0);
  }
}

}  // namespace

namespace {

// Outlines that come back beside themselves a hundredth off, closing round a sliver hole some
// hundreds long: the hole's one side is a line through a vertex that lies within the cleaning's
// thinning tolerance (twice the curve tolerance, 0.02) of the line through its neighbours, whose
// other neighbour lies on the hole's other side. Thinned away, that vertex folded the hole's
// sides onto each other: they then ran along each other both ways and bounded nothing, and the
// inward offset ran over the hole, 0.003 from its sides. The outline is now offset unthinned.
// - a square with the hole reaching in from a vertex of its bottom side, passed twice;
// - a fuzz find: a line down from the hole's top, a spike up and down beside it, an arc of bulge
//   1/2 out to (-158.39, 255), a line back to the hole's foot and the hole's other side.
// Every section end and middle lies in the area the outline winds round, the distance from it.
TEST(LoopListOffset, InwardOffsetKeepsTheDistanceFromASliverHole) {
  using V = BulgeVertexOfOutline;
  const struct {
    const char* name;
    std::vector<V> v;
  } cases[] = {
      {"square with a sliver hole",
       {{-100, -100, 0}, {0, -100, 0}, {-0.009, 150, 0}, {0.009, 160, 0}, {0, -100, 0},
        {100, -100, 0}, {100, 200, 0}, {-100, 200, 0}}},
      {"spikes along a line",
       {{0.009765625, 7.998046875, 0}, {0, -254.6875, 0}, {0, 1.875, 0},
        {9.5367431640625e-06, -254.6875, 0.5}, {-158.388671875, 255, 0}, {0, -254.6875, 0},
        {-0.009765625, -2.12890625, 0}, {-0.0098133087158203125, -2.1285152435302734, 0}}},
  };
  const double d = 2.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists l;
    Pts poly;  // the outline with its arcs in 2048 chords each
    ASSERT_TRUE(KernelLoopAndChords(c.v, 2048, l.in, poly));
    acGeLoopListOffset(&l.in, d, kCornerKindRound, kOffsetInward, &l.out);
    ASSERT_GE(l.out.GetCount(), 1);
    const OffsetPoints m = Measure(l.out, WoundArea(poly), poly, kOffsetInward);
    EXPECT_GE(m.lo, d - 1e-3);
    EXPECT_EQ(m.wrongSide, 0);
  }
}

}  // namespace

namespace {

// An outline that crosses itself where a line passes a flat arc a hair inside it closes a
// sliver between the two whose area in chords is next to none, of either sign. Offset beside
// another outline (the loops of both offset together), such a sliver was taken for a hole and
// the offset cut across it, into the band: every section end and middle lies the distance from
// both outlines, outwards outside the first one's area.
TEST(LoopListOffset, ASliverBetweenAFlatArcAndALineIsNoHole) {
  for (double cy : {0.19, 0.21, 0.25})
    for (int mode : {kOffsetInward, kOffsetOutward}) {
      SCOPED_TRACE(testing::Message() << "line to (2, " << cy << "), mode " << mode);
      const double d = mode == kOffsetOutward ? 1.5 : 0.3;
      Lists l;
      Pts sliver, square;
      ASSERT_TRUE(KernelLoopAndChords({{0, 0, -1.0 / 30}, {6, 0, 0}, {2, cy, 0}, {2, 4, 0}, {0, 4, 0}},
                                      2048, l.in, sliver));
      ASSERT_TRUE(KernelLoopAndChords({{20, 0, 0}, {24, 0, 0}, {24, 4, 0}, {20, 4, 0}}, 2048, l.in, square));
      acGeLoopListOffset(&l.in, d, kCornerKindRound, mode, &l.out);
      ASSERT_GE(l.out.GetCount(), 2);
      const OffsetPoints m = Measure(l.out, {sliver, square}, sliver, mode);
      EXPECT_GE(m.lo, d - 1e-3);
      if (mode == kOffsetOutward) {
        EXPECT_EQ(m.wrongSide, 0);
      }
    }
}

// The outlines the loop offset's fuzz target once failed on or ran too long on, offset and
// checked by its oracle (every point of the result keeps a disc of the distance inside the area
// offset inwards, or outside it outwards), so that they run in every test run, not only where
// the fuzz targets are built. Among them inward offsets by 5,125 of arcs run back and forth a
// thousandth apart, whose offsets asked what the source covers thousands of times and read
// about a thousand sections each time where some 15 lay within reach.
// Outlines crossing themselves at every scale from a thousandth to ten million, offset both
// ways by the general route, which offsets the area's loops together and first parts the
// corners where those loops touch (a crossing of the outline): parted, the corners must not
// carry the area's boundary off the outline by more than the offset keeps to. Where two sides
// cross at a shallow angle the loops touching there have corners of nearly half a turn, whose
// sides a corner moved into its loop carries off by nearly as far as the corner moved; shallow
// crossings, and thin wedges, are made on purpose: every other outline has two vertices a hair
// off one line through a third.
TEST(LoopListOffset, PartedTouchingCornersKeepTheDistanceAtEveryScale) {
  const LoopOffsetRoute general = LoopOffsetRoute::kGeneral;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    fuzzgeo::Input in;
    in.scale = std::pow(10.0, int(rng() % 11) - 3);
    in.distance = in.scale * (0.01 + 0.3 * std::fabs(u(rng)));
    in.flags = uint8_t(rng() & 1);
    fuzzgeo::Outline o;
    const int n = 5 + int(rng() % 8);
    for (int i = 0; i < n; ++i) o.push_back({in.scale * u(rng), in.scale * u(rng), 0.0});
    if (seed % 2 == 0) {
      // A wedge: vertex k + 1 a hair off the line from k to k + 2, far beyond it.
      const size_t k = rng() % (o.size() - 2);
      const double t = 2.0 + 3.0 * std::fabs(u(rng)), hair = std::pow(10.0, -1.0 - 5.0 * std::fabs(u(rng)));
      const double dx = o[k + 2].x - o[k].x, dy = o[k + 2].y - o[k].y;
      o[k + 1] = {o[k].x + t * dx - hair * dy, o[k].y + t * dy + hair * dx, 0.0};
    }
    for (const auto& v : o) in.extent = std::max({in.extent, std::fabs(v.x), std::fabs(v.y)});
    in.outlines.push_back(o);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    EXPECT_EQ(fuzzgeo::CheckLoopOffsetBy(in, &general), "");
  }
}

TEST(LoopListOffset, FuzzRegressions) {
  ReplayFuzzRegressions("loop_offset", true, fuzzgeo::CheckLoopOffset);
}

}  // namespace
