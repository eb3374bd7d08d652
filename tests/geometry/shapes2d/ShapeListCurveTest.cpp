// Curves built from point strings and tracer records, joined and merged curve lists, and the
// sweep boundary of an arc.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "platform/lumbril/TraceSpline.h"
#include "support/VurodeFixture.h"
#include "support/geometry/BufferArea.h"

namespace shape_list_curve_test {

namespace {

using ShapeListCurve = VurodeTest;

// Returns a heap-allocated line that the caller owns, either through unique_ptr or through
// geDelCurveList.
CGeLine* Line(double x0, double y0, double x1, double y1) {
  const double s[2] = {x0, y0}, e[2] = {x1, y1};
  return new CGeLine(s, e);
}

CGePolyline* Poly(const std::vector<std::array<double, 2>>& v) {
  auto* p = new CGePolyline;
  // The vector's storage is read as rows of two doubles. A failed Create is recorded by the
  // expectation, but the polyline is still returned.
  EXPECT_EQ(p->Create(static_cast<int>(v.size()), reinterpret_cast<const double(*)[2]>(v.data())), 1);
  return p;
}

// Builds the arc from its centre, radius, start angle and end angle.
CGeArc* Arc(double cx, double cy, double r, double a0, double a1) {
  auto* arc = new CGeArc;
  const double c[2] = {cx, cy};
  EXPECT_EQ(arc->CreateCSEAngle(c, r, a0, a1), 1);
  return arc;
}

void Push(CPoint2dArray& pts, float x, float y) {
  tagPoint2d p{x, y};
  pts.Add(p);
}

// Copies the curve's discretised buffer into plain arrays of two doubles.
std::vector<std::array<double, 2>> Points(CGeCurve* c) {
  std::vector<std::array<double, 2>> v;
  for (int i = 0; i < c->SWCount(); ++i) v.push_back({c->SWPoints()[i][0], c->SWPoints()[i][1]});
  return v;
}

// A null array or a single point gives null, two points give a line, and three points give a
// polyline that keeps all three.
TEST_F(ShapeListCurve, CurveFromPointString) {
  CPoint2dArray pts;
  EXPECT_EQ(geGenCurve(nullptr), nullptr);
  Push(pts, 0, 0);
  EXPECT_EQ(geGenCurve(&pts), nullptr);
  Push(pts, 1, 0);
  std::unique_ptr<CGeCurve> line(geGenCurve(&pts));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetType(), GE_TYPE_LINE);
  Push(pts, 1, 1);
  std::unique_ptr<CGeCurve> poly(geGenCurve(&pts));
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->GetType(), GE_TYPE_POLYLINE);
  EXPECT_EQ(poly->SWCount(), 3);
}

TEST_F(ShapeListCurve, StraightBezierAndTracerBezier) {
  const double a[2] = {1, 2}, b[2] = {7, -1};
  // Nodes step by one third of the offset (6, −3), that is by (2, −1), so at t = 0.5 the curve is
  // at the midpoint (4, 0.5).
  std::unique_ptr<CGeBezier> bez(geGenBezierFrmLine(a, b));
  ASSERT_TRUE(bez);
  ASSERT_EQ(bez->m_nNode, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(bez->m_pNode[i].x, 1 + 2.0 * i);
    EXPECT_DOUBLE_EQ(bez->m_pNode[i].y, 2 - 1.0 * i);
  }
  double mid[2];
  bez->GetPointAt(0.5, mid, 1);
  EXPECT_NEAR(mid[0], 4.0, 1e-12);
  EXPECT_NEAR(mid[1], 0.5, 1e-12);

  EXPECT_EQ(geGenBezier(nullptr), nullptr);
  // Only the first two components of each tracer vertex reach the Bezier nodes, as node 1 x and
  // node 2 y show.
  _at_spline_type s{};
  const float xy[4][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  for (int i = 0; i < 4; ++i) s.v[i] = {xy[i][0], xy[i][1], 9.0f};
  s.degree = 3;
  std::unique_ptr<CGeBezier> traced(geGenBezier(&s));
  ASSERT_TRUE(traced);
  ASSERT_EQ(traced->m_nNode, 4);
  EXPECT_EQ(traced->m_pNode[1].x, 1.0);
  EXPECT_EQ(traced->m_pNode[2].y, 2.0);
}

TEST_F(ShapeListCurve, CurveToPolylineFollowsTheCurve) {
  std::unique_ptr<CGeArc> arc(Arc(0, 0, 5, 0, std::numbers::pi));
  // A null curve or a negative tolerance gives no polyline.
  EXPECT_EQ(geCurveToPolyline(nullptr, 0.01), nullptr);
  EXPECT_EQ(geCurveToPolyline(arc.get(), -1.0), nullptr);
  std::unique_ptr<CGePolyline> poly(geCurveToPolyline(arc.get(), 0.01));
  ASSERT_TRUE(poly);
  ASSERT_GE(poly->SWCount(), 10);
  for (const auto& p : Points(poly.get())) EXPECT_NEAR(std::hypot(p[0], p[1]), 5.0, 1e-6);  // float-rounded
  // Every chord stays within the tolerance of the arc.
  for (int i = 1; i < poly->SWCount(); ++i) {
    const double mx = (poly->SWPoints()[i][0] + poly->SWPoints()[i - 1][0]) / 2;
    const double my = (poly->SWPoints()[i][1] + poly->SWPoints()[i - 1][1]) / 2;
    // The chord midpoint sags inside radius 5 by less than the 0.01 tolerance, with a small margin
    // for float rounding.
    EXPECT_LT(5.0 - std::hypot(mx, my), 0.0101);
  }
  // The arc ends at angle π, which is the point (−5, 0).
  EXPECT_NEAR(poly->SWPoints()[poly->SWCount() - 1][0], -5.0, 1e-6);
}

TEST_F(ShapeListCurve, LinkedListJoinsIntoOnePolyline) {
  CGeCurveList list;
  // The four curves close a loop: the bottom edge, the right side going up, the upper half circle
  // from (5, 0) to (−5, 0), and the left side going down.
  list.AddTail(Line(-5, -3, 5, -3));
  list.AddTail(Line(5, -3, 5, 0));
  list.AddTail(Arc(0, 0, 5, 0, std::numbers::pi));
  list.AddTail(Line(-5, 0, -5, -3));
  size_t expected = 0;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CPoint2dArray pts;
    list.GetNext(pos)->Discrete(0.01, &pts, 2.9670597283898, false);
    expected += static_cast<size_t>(pts.GetSize());
  }
  expected -= 3;  // each joint point once
  std::unique_ptr<CGePolyline> poly(geCurveListToPolyLine(&list, 0.01, 2.9670597283898));
  ASSERT_TRUE(poly);
  EXPECT_EQ(static_cast<size_t>(poly->SWCount()), expected);
  EXPECT_EQ(poly->SWPoints()[0][0], -5.0);
  EXPECT_EQ(poly->SWPoints()[poly->SWCount() - 1][1], -3.0);
  // Shoelace area of the closed joined string: rectangle plus half disc.
  EXPECT_NEAR(BufferArea(*poly), 30.0 + std::numbers::pi * 25 / 2, 0.2);
  list.AddTail(Line(0, 0, 1, 1));  // breaks the chain
  EXPECT_EQ(geCurveListToPolyLine(&list, 0.01, 0.1), nullptr);
  EXPECT_EQ(geCurveListToPolyLine(nullptr, 0.01, 0.1), nullptr);
  // Empties the list so that it can be reused.
  geDelCurveList(&list);
}

TEST_F(ShapeListCurve, MergeLinesAndPolylines) {
  CGeCurveList list;
  list.AddTail(Line(0, 0, 1, 0));
  list.AddTail(Poly({{1, 0}, {2, 1}, {3, 0}}));
  list.AddTail(Arc(4, 0, 1, std::numbers::pi, 0));  // skipped, yet part of the chain
  list.AddTail(Line(5, 0, 6, 0));
  list.AddTail(Line(6, 0.05, 7, 0));  // a gap of exactly 0.05 still links
  // Each piece after the first adds only the points past its start. So after the skipped arc, the
  // line adds (6, 0) but not (5, 0), and the gapped line adds only (7, 0).
  std::unique_ptr<CGePolyline> merged(geMergeLine(&list));
  ASSERT_TRUE(merged);
  const std::vector<std::array<double, 2>> want = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {6, 0}, {7, 0}};
  ASSERT_EQ(merged->SWCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(merged->SWPoints()[i][0], want[i][0]);
    EXPECT_EQ(merged->SWPoints()[i][1], want[i][1]);
  }
  // A gap of 0.06 exceeds 0.05, which breaks the chain, and the whole merge returns null.
  list.AddTail(Line(7.06, 0, 8, 0));
  EXPECT_EQ(geMergeLine(&list), nullptr);
  geDelCurveList(&list);
  // On an empty list the merge also returns null.
  EXPECT_EQ(geMergeLine(&list), nullptr);
}

TEST_F(ShapeListCurve, MergeBeziersJoinsTheirNodes) {
  const double a[2] = {0, 0}, b[2] = {3, 0}, c[2] = {3, 3};
  CGeCurveList list;
  list.AddTail(geGenBezierFrmLine(a, b));
  list.AddTail(geGenBezierFrmLine(b, c));
  std::unique_ptr<CGeBezier> merged(geMergeBezier(&list));
  ASSERT_TRUE(merged);
  // The two 4-node Beziers share the node (3, 0), so the merged curve has 4 + 4 − 1 = 7 nodes.
  ASSERT_EQ(merged->m_nNode, 7);
  EXPECT_EQ(merged->m_pNode[3].x, 3.0);
  EXPECT_EQ(merged->m_pNode[6].y, 3.0);
  geDelCurveList(&list);
  list.AddTail(Line(0, 0, 1, 0));
  EXPECT_EQ(geMergeBezier(&list), nullptr);  // no Bezier contributes any node
  geDelCurveList(&list);
}

TEST_F(ShapeListCurve, SweepBoundRunsRadiusLinearlyAlongTheArc) {
  // Sets the discretisation tolerance that geCreateSweepBound uses for its point counts.
  ASSERT_TRUE(gSetCurveDicTol(0.01));
  struct Case {
    double a0, a1, r0, r1;
    int points;
  };
  // Counts: floor(S / acos((r - tol) / r)) per end radius, averaged, at least 5.
  for (const Case& c : {Case{0, std::numbers::pi / 2, 1, 1, 12},
                        Case{0, std::numbers::pi / 2, 1, 3, 16},
                        Case{1.0, 1.1, 1, 1, 6},
                        Case{2.0, 0.5, 4, 2, 0}}) {
    std::unique_ptr<CGeArc> arc(Arc(1, -2, 3, c.a0, c.a1));
    const double r[2] = {c.r0, c.r1};
    std::unique_ptr<CGePolyline> poly(geCreateSweepBound(arc.get(), r));
    ASSERT_TRUE(poly);
    // A count of zero leaves the total unchecked; the arc from angle 2.0 to 0.5 is then tested
    // only for its shape.
    if (c.points) {
      EXPECT_EQ(poly->SWCount(), c.points);
    }
    const int n = poly->SWCount();
    ASSERT_GE(n, 6);
    // The arc's own radius of 3 plays no part. The centre (1, −2), the start angle and the sweep
    // place each point, and its radius runs from r0 to r1; in the 1-to-3 case, f = 0.5 would mean
    // radius 2.
    const double sweep = arc->m_dSweep;
    for (int k = 0; k < n; ++k) {
      const double x = poly->SWPoints()[k][0] - 1, y = poly->SWPoints()[k][1] + 2;
      const double f = static_cast<double>(k) / (n - 1);
      EXPECT_NEAR(std::hypot(x, y), c.r0 + f * (c.r1 - c.r0), 1e-5) << k;
      // std::remainder wraps the angle difference into (−π, π], so a crossing of ±π does not count
      // as an error.
      const double a = std::remainder(std::atan2(y, x) - (arc->GetStartAngle() + f * sweep),
                                      2 * std::numbers::pi);
      EXPECT_NEAR(a, 0.0, 1e-5) << k;
    }
  }
}

TEST_F(ShapeListCurve, SweepBoundRefusesDegenerateInput) {
  const double r[2] = {1, 2};
  EXPECT_EQ(geCreateSweepBound(nullptr, r), nullptr);
  // A default arc with zero sweep has nothing to sweep along, so the result is null.
  CGeArc flat;  // sweep 0
  flat.m_dRadius = 1;
  flat.m_vStart[0] = 1;
  EXPECT_EQ(geCreateSweepBound(&flat, r), nullptr);
  // A radius of zero at one end still gives a finite boundary.
  std::unique_ptr<CGeArc> arc(Arc(0, 0, 1, 0, 1));
  const double r0[2] = {0, 2};
  std::unique_ptr<CGePolyline> poly(geCreateSweepBound(arc.get(), r0));
  ASSERT_TRUE(poly);
  // With a start radius of zero, the first boundary point sits on the centre (0, 0).
  EXPECT_EQ(poly->SWPoints()[0][0], 0.0);
  for (int k = 0; k < poly->SWCount(); ++k) EXPECT_TRUE(std::isfinite(poly->SWPoints()[k][0]));
}

}  // namespace

}  // namespace shape_list_curve_test
