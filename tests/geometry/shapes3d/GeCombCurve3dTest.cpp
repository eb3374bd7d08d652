// 3D composite curve and 3D group: ownership when adding, linking, positions by sub-curve and
// segment, lengths, splitting, reversal, planarity, transforms, copies and the archive record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "Curve3dTestUtil.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes2d/SnapAt.h"
#include "platform/afx/RecordingDC.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/shapes3d/GeGroup3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "geometry/shapes3d/GePolyline3d.h"

using namespace c3t;

namespace {

using CombCurve3dTest = Curve3dTest;
using Group3dTest = Curve3dTest;

// The line is allocated on the heap because a composite that takes it deletes it. It is
// discretised at the global tolerance so that it has a cache before it is added.
CGeLine3d* Line(double x0, double y0, double z0, double x1, double y1, double z1) {
  const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
  auto* l = new CGeLine3d(a, b);
  l->DiscreteMe(gGetCurveDicTol());
  return l;
}

// Three linked lines (0,0,0) -> (1,0,0) -> (1,2,0) -> (1,2,3): lengths 1, 2, 3.
std::unique_ptr<CGeCombCurve3d> Staircase() {
  auto c = std::make_unique<CGeCombCurve3d>();
  c->AddTail(Line(0, 0, 0, 1, 0, 0));
  c->AddTail(Line(1, 0, 0, 1, 2, 0));
  c->AddTail(Line(1, 2, 0, 1, 2, 3));
  return c;
}

// Closed square of side 2 in z = 0, counter-clockwise from the origin.
std::unique_ptr<CGeCombCurve3d> Square() {
  auto c = std::make_unique<CGeCombCurve3d>();
  c->AddTail(Line(0, 0, 0, 2, 0, 0));
  c->AddTail(Line(2, 0, 0, 2, 2, 0));
  c->AddTail(Line(2, 2, 0, 0, 2, 0));
  c->AddTail(Line(0, 2, 0, 0, 0, 0));
  return c;
}

// Compares the three coordinates one by one, each within tol.
void Expect3(const double p[3], double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(p[0], x, tol);
  EXPECT_NEAR(p[1], y, tol);
  EXPECT_NEAR(p[2], z, tol);
}

// A composite added at either end is flattened into its line members, in their own order. Its
// shell is deleted here, so the list ends up holding only lines.
TEST_F(CombCurve3dTest, AddingACompositeFlattensItAndTakesItsMembers) {
  auto c = std::make_unique<CGeCombCurve3d>();
  c->AddTail(Line(1, 0, 0, 2, 0, 0));
  auto* inner = new CGeCombCurve3d;
  inner->AddTail(Line(2, 0, 0, 3, 0, 0));
  inner->AddTail(Line(3, 0, 0, 4, 0, 0));
  c->AddTail(inner);  // deleted by the composite: the sanitizer build checks it
  auto* head = new CGeCombCurve3d;
  head->AddTail(Line(-1, 0, 0, 0, 0, 0));
  head->AddTail(Line(0, 0, 0, 1, 0, 0));
  // AddHead puts head's two lines before the first, keeping their order, so the start x values run
  // -1, 0, 1, 2, 3.
  c->AddHead(head);
  // One line, then 2 from inner and 2 from head, gives 5.
  ASSERT_EQ(c->GetSegmentCount(), 5);
  for (int k = 1; k <= 5; ++k) {
    double s[3];
    c->GetSubCurve(k)->GetStartPoint(s);
    // Sub-curve k starts at x = k - 2: k = 1 gives -1 and k = 5 gives 3.
    EXPECT_EQ(s[0], k - 2.0) << k;
  }
  CGeCombCurve3d empty;
  c->AddTail(&empty);  // nothing to take: neither added nor deleted
  c->AddTail(nullptr);
  EXPECT_EQ(c->GetSegmentCount(), 5);
  _tagBox3D box;
  // The box covers every member, from the head's -1 to inner's 4.
  c->GetBox(&box);
  EXPECT_EQ(box.min[0], -1.0);
  EXPECT_EQ(box.max[0], 4.0);
}

// Each case puts a gap of y between the end of the first line and the start of the second. The
// gaps 0.005 and 0 are within the tolerance 0.01, but 0.02 is not.
TEST_F(CombCurve3dTest, IsLinkedComparesGapsWithTheTolerance) {
  struct Case {
    double y;
    int linked;
  } cases[] = {{0.005, 1}, {0.02, 0}, {0.0, 1}};
  for (const Case& k : cases) {
    CGeCombCurve3d c;
    c.AddTail(Line(0, 0, 0, 1, 0, 0));
    c.AddTail(Line(1, k.y, 0, 2, 0, 0));
    EXPECT_EQ(c.IsLinked(0.01), k.linked) << k.y;
  }
  CGeCombCurve3d empty;
  // An empty composite counts as linked.
  EXPECT_EQ(empty.IsLinked(0.01), 1);
}

TEST_F(CombCurve3dTest, GetSubCurveCountsNonNullEntries) {
  CGeCombCurve3d c;
  CGeLine3d* a = Line(0, 0, 0, 1, 0, 0);
  CGeLine3d* b = Line(1, 0, 0, 2, 0, 0);
  // Adding straight to m_CurveList bypasses AddTail, so a null entry can be stored.
  c.m_CurveList.AddTail(a);
  c.m_CurveList.AddTail(static_cast<CGeCurve3d*>(nullptr));
  c.m_CurveList.AddTail(b);
  // GetSubCurve is 1-based and skips null entries, so index 2 is b.
  EXPECT_EQ(c.GetSubCurve(1), a);
  EXPECT_EQ(c.GetSubCurve(2), b);
  EXPECT_EQ(c.GetSubCurve(3), nullptr);  // three entries, but only two curves
  EXPECT_EQ(c.GetSubCurve(0), nullptr);
  // GetSegmentCount counts list entries, the null one included.
  EXPECT_EQ(c.GetSegmentCount(), 3);
  double s[3];
  c.GetStartPoint(s);
  Expect3(s, 0, 0, 0);
  c.DiscreteMe(0.01);
  // The two lines have two points each and share one, so the cache holds 3 points.
  EXPECT_EQ(c.Disc().m_nCount, 3);
}

TEST_F(CombCurve3dTest, DiscretisationJoinsTheSubCurvesWithoutRepeats) {
  CGeCombCurve3d two;
  two.AddTail(Line(0, 0, 0, 1, 0, 0));
  two.AddTail(Line(1, 0, 0, 2, 0, 0));
  two.DiscreteMe(0.01);
  // The joint point is stored once: 2 + 2 - 1 = 3. The composite cache keeps no parameters.
  EXPECT_EQ(two.Disc().m_nCount, 3);
  EXPECT_EQ(two.Disc().m_pParams, nullptr);

  CGeCombCurve3d mixed;
  mixed.AddTail(Line(0, 0, 0, 5, 0, 0));
  mixed.AddTail(Circle(5.0));
  mixed.DiscreteMe(0.01);
  const CGeCurve3d* circle = mixed.GetSubCurve(2);
  // The line's two points plus the circle's cache, less the shared joint.
  EXPECT_EQ(mixed.Disc().m_nCount, 2 + circle->Disc().m_nCount - 1);
  // A line of 5 plus a circle of radius 5 (10 pi). The cache's chords fall a little short, hence
  // the tolerance 0.03.
  EXPECT_NEAR(mixed.EvTotalArcLength(), 5.0 + 10.0 * std::numbers::pi, 0.03);
  // Convert returns a new polyline that the caller owns, with the composite's cached points as its
  // vertices. An empty composite returns null.
  std::unique_ptr<CGePolyline3d> poly(mixed.Convert(0.01));
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->m_nCount, mixed.Disc().m_nCount);
  EXPECT_EQ(poly->Disc().m_nCount, 0);  // the polyline's own cache stays empty
  CGeCombCurve3d empty;
  EXPECT_EQ(empty.Convert(0.01), nullptr);
}

TEST_F(CombCurve3dTest, PositionsBySubCurveAndSegment) {
  auto c = Staircase();
  double p[3], v[3];
  // The last argument picks the 1-based sub-curve, and t is that sub-curve's own parameter:
  // halfway along (1,0,0)-(1,2,0) is (1,1,0).
  c->GetPointAt(0.5, p, 2);
  Expect3(p, 1, 1, 0);
  c->GetPointAt(1.0, p, 2);  // the end of the second sub-curve, not its start
  Expect3(p, 1, 2, 0);
  // A quarter of the way up the third line of length 3 gives z = 0.75, and the tangent there is
  // the unit vector along z.
  c->GetTanVecAt(0.25, p, v, 3);
  Expect3(p, 1, 2, 0.75);
  Expect3(v, 0, 0, 1);
  double q[3] = {9, 9, 9};
  c->GetPointAt(0.5, q, 4);  // no such sub-curve
  // An unknown sub-curve or a negative t leaves q unwritten.
  c->GetPointAt(-0.5, q, 1);
  EXPECT_EQ(q[0], 9);

  // A polyline sub-curve reads its segment from the integer part of the parameter.
  CGeCombCurve3d withPoly;
  withPoly.AddTail(Line(-1, 0, 0, 0, 0, 0));
  const double verts[3][3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}};
  auto* poly = new CGePolyline3d;
  poly->Create(3, verts);
  withPoly.AddTail(poly);
  double d1[3], d2[3];
  // 2.25 lies a quarter of the way along the second segment, (2,0,0)-(2,4,0), which gives (2,1,0).
  // The first derivative is that segment's whole vector, (0,4,0).
  withPoly.Ev2Der(2.25, p, d1, d2, 2);
  Expect3(p, 2, 1, 0);
  Expect3(d1, 0, 4, 0);
  // Point and tangent agree with Ev2Der on every segment, ends included; past the last segment
  // nothing is written.
  const struct {
    double t, x, y;
  } onPoly[] = {{0.0, 0, 0}, {0.5, 1, 0}, {1.0, 2, 0}, {2.0, 2, 0}, {2.25, 2, 1}, {2.999, 2, 3.996}};
  for (const auto& c : onPoly) {
    double r[3] = {9, 9, 9}, q[3] = {9, 9, 9}, v[3] = {9, 9, 9};
    withPoly.GetPointAt(c.t, r, 2);
    withPoly.GetTanVecAt(c.t, q, v, 2);
    withPoly.Ev2Der(c.t, p, d1, d2, 2);
    SCOPED_TRACE(c.t);
    Expect3(r, c.x, c.y, 0);
    Expect3(q, c.x, c.y, 0);
    Expect3(p, c.x, c.y, 0);
    const double len = std::hypot(d1[0], d1[1], d1[2]);
    // GetTanVecAt returns the unit first derivative that Ev2Der gives.
    Expect3(v, d1[0] / len, d1[1] / len, d1[2] / len);
  }
  double r[3] = {9, 9, 9};
  withPoly.GetPointAt(3.5, r, 2);  // the polyline has two segments
  EXPECT_EQ(r[0], 9);
}

// EvParam returns the 1-based sub-curve at an arc length from the start and that sub-curve's
// parameter in t. Length 4.5 lies 1.5 into the third line (lengths 1 + 2 + 3), so t = 0.5 and the
// point is (1,2,1.5).
TEST_F(CombCurve3dTest, EvParamFindsTheSubCurveAtALength) {
  auto c = Staircase();  // total 6
  struct Case {
    double length;
    int k;
    double x, y, z;
  } cases[] = {{0.5, 1, 0.5, 0, 0}, {2.0, 2, 1, 1, 0}, {4.5, 3, 1, 2, 1.5}};
  for (const Case& e : cases) {
    double t = -1;
    unsigned seg = 0;
    ASSERT_EQ(c->EvParam(e.length, t, seg), e.k) << e.length;
    double p[3];
    c->GetPointAt(t, p, e.k);
    Expect3(p, e.x, e.y, e.z);
  }
  double t = -1;
  unsigned seg = 0;
  EXPECT_EQ(c->EvParam(6.0, t, seg), 0);   // clamped to the total: no sub-curve reaches past it
  EXPECT_EQ(c->EvParam(60.0, t, seg), 0);

  auto sq = Square();  // closed, total 8: lengths wrap
  // On the closed square, 8e6 + 3 wraps to 3: that is 1 past the first side of 2, which puts it
  // halfway up the second side at (2,1,0). The looser tolerance allows for rounding at this
  // magnitude.
  ASSERT_EQ(sq->EvParam(8.0 * 1e6 + 3.0, t, seg), 2);
  double p[3];
  sq->GetPointAt(t, p, 2);
  Expect3(p, 2, 1, 0, 1e-6);
  EXPECT_EQ(sq->EvParam(16.0, t, seg), 0);  // an exact multiple wraps to the total

  // GetSplitParam allocates the array, which the caller frees with delete[]. It returns one entry
  // per sub-curve boundary, as cumulative length over total length: 0, 1/6, 3/6, 6/6.
  double* params = nullptr;
  ASSERT_EQ(c->GetSplitParam(params), 4);
  std::unique_ptr<double[]> own(params);
  EXPECT_EQ(params[0], 0.0);
  EXPECT_NEAR(params[1], 1.0 / 6.0, 1e-9);
  EXPECT_NEAR(params[2], 0.5, 1e-9);
  EXPECT_EQ(params[3], 1.0);
}

TEST_F(CombCurve3dTest, SplitKeepsTheShapeOnBothSides) {
  auto c = Staircase();
  CGeCurve3d* out[2] = {nullptr, nullptr};
  // Splitting sub-curve 2 at 0.5 gives the first line plus the lower half of the second, and the
  // upper half plus the third line. Both sides end or start at (1,1,0).
  c->Split(0.5, out, 2);
  std::unique_ptr<CGeCurve3d> a(out[0]), b(out[1]);
  ASSERT_TRUE(a && b);
  auto* first = static_cast<CGeCombCurve3d*>(a.get());
  auto* second = static_cast<CGeCombCurve3d*>(b.get());
  ASSERT_EQ(first->GetSegmentCount(), 2);
  ASSERT_EQ(second->GetSegmentCount(), 2);
  double p[3];
  first->GetEndPoint(p);
  Expect3(p, 1, 1, 0);
  second->GetStartPoint(p);
  Expect3(p, 1, 1, 0);
  second->GetEndPoint(p);
  Expect3(p, 1, 2, 3);
  // The pieces hold copies of the sub-curves, so either can be deleted on its own.
  EXPECT_NE(first->GetSubCurve(1), c->GetSubCurve(1));  // copies
  EXPECT_EQ(first->IsLinked(1e-9), 1);
  EXPECT_EQ(second->IsLinked(1e-9), 1);

  // At the first sub-curve's start nothing is left in front.
  CGeCurve3d* edge[2] = {nullptr, nullptr};
  c->Split(0.0, edge, 1);
  std::unique_ptr<CGeCurve3d> e0(edge[0]), e1(edge[1]);
  // Splitting at the first sub-curve's start leaves nothing in front: out[0] stays null and out[1]
  // gets all three members.
  EXPECT_FALSE(e0);
  ASSERT_TRUE(e1);
  EXPECT_EQ(static_cast<CGeCombCurve3d*>(e1.get())->GetSegmentCount(), 3);

  // A polyline sub-curve splits by segment.
  CGeCombCurve3d withPoly;
  const double verts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  auto* poly = new CGePolyline3d;
  poly->Create(4, verts);
  withPoly.AddTail(poly);
  CGeCurve3d* pp[2] = {nullptr, nullptr};
  // 2.5 is halfway along the second segment, (1,0,0)-(1,1,0), which gives (1,0.5,0).
  withPoly.Split(2.5, pp, 1);
  std::unique_ptr<CGeCurve3d> p0(pp[0]), p1(pp[1]);
  ASSERT_TRUE(p0 && p1);
  p0->GetEndPoint(p);
  Expect3(p, 1, 0.5, 0);
  p1->GetStartPoint(p);
  Expect3(p, 1, 0.5, 0);

  CGeCurve3d* none[2] = {nullptr, nullptr};
  // With no fourth sub-curve, or a negative parameter, no piece is produced.
  c->Split(0.5, none, 4);
  c->Split(-0.5, none, 1);
  EXPECT_FALSE(none[0] || none[1]);
}

TEST_F(CombCurve3dTest, ReverseRunsTheChainBackwards) {
  auto c = Staircase();
  c->DiscreteMe(0.01);
  // Reverse turns the chain around member by member and keeps the cache in step: the first cached
  // point becomes the old end.
  c->Reverse();
  double s[3], e[3];
  c->GetStartPoint(s);
  c->GetEndPoint(e);
  Expect3(s, 1, 2, 3);
  Expect3(e, 0, 0, 0);
  EXPECT_EQ(c->IsLinked(1e-9), 1);
  Expect3(c->Disc().m_pPoints[0], 1, 2, 3);
}

// IsPlanar reports a plane, a line or neither over all members together. When it reports a plane,
// p and v hold a point on it and its normal.
TEST_F(CombCurve3dTest, PlanarityOverTheSubCurves) {
  struct Case {
    const char* name;
    std::function<void(CGeCombCurve3d&)> build;
    int result;
  } cases[] = {
      {"two lines in z = 0", [](CGeCombCurve3d& c) {
         c.AddTail(Line(0, 0, 0, 1, 0, 0));
         c.AddTail(Line(1, 0, 0, 1, 1, 0));
       }, GE_PLANAR_PLANE},
      {"collinear lines", [](CGeCombCurve3d& c) {
         c.AddTail(Line(0, 0, 0, 1, 1, 1));
         c.AddTail(Line(1, 1, 1, 3, 3, 3));
       }, GE_PLANAR_LINE},
      {"a corner in space", [](CGeCombCurve3d& c) {
         c.AddTail(Line(0, 0, 0, 1, 0, 0));
         c.AddTail(Line(1, 0, 0, 1, 1, 0));
         c.AddTail(Line(1, 1, 0, 1, 1, 1));
       }, GE_PLANAR_NONE},
      {"circle and a line in its plane", [](CGeCombCurve3d& c) {
         c.AddTail(Circle(2.0));
         c.AddTail(Line(2, 0, 0, 5, 1, 0));
       }, GE_PLANAR_PLANE},
      {"circle and a line leaving its plane", [](CGeCombCurve3d& c) {
         c.AddTail(Circle(2.0));
         c.AddTail(Line(2, 0, 0, 2, 0, 1));
       }, GE_PLANAR_NONE},
      {"circle and a parallel circle above", [](CGeCombCurve3d& c) {
         const double up[3] = {0, 0, 1};
         c.AddTail(Circle(2.0));
         c.AddTail(Circle(2.0, up));
       }, GE_PLANAR_NONE},
      {"a point then a line", [](CGeCombCurve3d& c) {
         // A zero-length line adds no direction, so the two lines together still only define a
         // line.
         c.AddTail(Line(0, 0, 0, 0, 0, 0));
         c.AddTail(Line(0, 0, 0, 0, 2, 0));
       }, GE_PLANAR_LINE},
  };
  for (const Case& k : cases) {
    CGeCombCurve3d c;
    k.build(c);
    double p[3], v[3];
    EXPECT_EQ(c.IsPlanar(1e-6, p, v), k.result) << k.name;
    if (k.result == GE_PLANAR_PLANE) {
      EXPECT_NEAR(std::fabs(v[2]), 1.0, 1e-9) << k.name;  // all planes here are z = 0
      EXPECT_NEAR(p[2], 0.0, 1e-9);
    }
  }
}

// Transforms move every sub-curve; the composite's own cache and box follow.
TEST_F(CombCurve3dTest, TransformsMoveSubCurvesCacheAndBox) {
  // The maps are a scale about (1,1) by (2,3), a turn of pi/2 about the y axis through the origin,
  // and a 2D shift.
  const double c2[2] = {1, 1}, f2[2] = {2, 3}, at[3] = {0, 0, 0}, axis[3] = {0, 1, 0};
  struct Case {
    const char* name;
    std::function<void(CGeCombCurve3d&)> apply;
    std::function<void(double p[3])> map;
  } cases[] = {
      {"Scale", [&](CGeCombCurve3d& c) { EXPECT_EQ(c.Scale(c2, f2), &c); },
       [&](double p[3]) { p[0] = 1 + (p[0] - 1) * 2, p[1] = 1 + (p[1] - 1) * 3; }},
      {"Rotate3D", [&](CGeCombCurve3d& c) { c.Rotate3D(at, axis, std::numbers::pi / 2); },
       [&](double p[3]) { P3D_RotatePnt(axis, at, std::numbers::pi / 2, p, p); }},
      {"Shift", [&](CGeCombCurve3d& c) { EXPECT_EQ(c.Shift(c2, f2), &c); },
       [&](double p[3]) { P2D_Shift(c2, p, f2); }},
  };
  for (const Case& k : cases) {
    auto orig = Staircase();
    // A circle as the fourth member makes each transform apply to a NURBS member too.
    orig->AddTail(Circle(1.0, nullptr));
    orig->DiscreteMe(0.01);
    std::unique_ptr<CGeCombCurve3d> c(orig->Copy());
    // The copy gets its own cache before the transform, so the test can check that the cache is
    // moved with the curve.
    c->DiscreteMe(0.01);
    k.apply(*c);
    for (int s = 1; s <= 4; ++s)
      for (double t : {0.0, 0.3, 1.0}) {
        double a[3], b[3];
        orig->GetPointAt(t, a, s);
        k.map(a);
        c->GetPointAt(t, b, s);
        EXPECT_LT(Dist(a, b), 1e-9) << k.name << " " << s << " " << t;
      }
    double a[3];
    // The three lines leave four cached points, indices 0 to 3, so index 5 is a point on the
    // circle.
    std::copy(orig->Disc().m_pPoints[5], orig->Disc().m_pPoints[5] + 3, a);
    k.map(a);
    EXPECT_LT(Dist(a, c->Disc().m_pPoints[5]), 1e-9) << k.name;
    _tagBox3D box, cache;
    c->GetBox(&box);
    c->Disc().GetBox(&cache);
    // The box and the cache's extremes may differ by the chords' shortfall, hence 0.02.
    EXPECT_NEAR(box.max[0], cache.max[0], 0.02) << k.name;
    EXPECT_NEAR(box.min[1], cache.min[1], 0.02) << k.name;
  }
}

TEST_F(CombCurve3dTest, PickSnapAndNodesGoThroughTheSubCurves) {
  CVurode view;
  view.SetViewRect(CRect(0, 0, 400, 400));
  view.SetScale(0.05);
  view.SetOrigin(1.0, 1.0);
  gSetVurode(&view);
  auto sq = Square();
  sq->DiscreteMe(0.01);

  // The view is set up so the pick works in 2D: a radius of 0.1 around (2.05,1), which is 0.05
  // from the side at x = 2.
  CPickRay ray;
  ray.m_b2D = 1;
  ray.m_dRadius = 0.1;
  ray.m_ptOrigin[0] = 2.05, ray.m_ptOrigin[1] = 1.0;  // next to the right side
  EXPECT_EQ(sq->Pick(ray, 1), 1);
  ray.m_nTypeMask = GE_TYPE_LINE3D;  // the composite's own bit is filtered out first
  EXPECT_EQ(sq->Pick(ray, 1), 0);
  ray.m_nTypeMask = GE_TYPE_ALL;
  ray.m_ptOrigin[0] = 1.0;  // inside the square, far from every side
  EXPECT_EQ(sq->Pick(ray, 1), 0);
  ray.m_ptOrigin[0] = 5.0;  // outside the grown box
  EXPECT_EQ(sq->Pick(ray, 1), 0);

  CSnapAt snap;
  snap.m_pVurode = &view;
  snap.m_pKXGlobal = gGetKXGlobal();
  snap.m_dSnapDist = 0.2;
  snap.m_nMask = SNAP_END;
  // Sides 2 and 3 both end at (2,2), so at least two end snaps come back, and all of them are at
  // that corner.
  snap.m_pos = Position(2.05, 1.95, 0.0);  // at the corner where sides 2 and 3 meet
  CSnapResult result;
  EXPECT_EQ(sq->GetSnapPos(&snap, result), 1);
  ASSERT_GE(result.GetSize(), 2);
  for (int i = 0; i < result.GetSize(); ++i) {
    EXPECT_EQ(result.GetPos(i).x, 2.0);
    EXPECT_EQ(result.GetPos(i).y, 2.0);
  }

  // First marker once; a closed chain skips the last end, which is the first point again.
  CRecordingDC closed, open;
  sq->DrawNode(&closed, 0, 0);
  EXPECT_EQ(closed.Count(CRecordingDC::Kind::Ellipse), 1u);
  // The square's four side ends give rectangles for sides 1 to 3; side 4 ends at the start, which
  // already has the ellipse. The staircase's three ends all get rectangles.
  EXPECT_EQ(closed.Count(CRecordingDC::Kind::Rectangle), 3u);
  Staircase()->DrawNode(&open, 0, 0);
  EXPECT_EQ(open.Count(CRecordingDC::Kind::Ellipse), 1u);
  EXPECT_EQ(open.Count(CRecordingDC::Kind::Rectangle), 3u);
}

TEST_F(CombCurve3dTest, CopyIsDeepAndExtDataReachesNestedMembers) {
  auto c = Staircase();
  c->m_nTag = 3;
  // The copy takes the tag and new copies of every member.
  std::unique_ptr<CGeCombCurve3d> copy(c->Copy());
  ASSERT_EQ(copy->GetSegmentCount(), 3);
  EXPECT_EQ(copy->m_nTag, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_NE(copy->GetSubCurve(k), c->GetSubCurve(k));
  // The original is freed before the copy is read, which shows the copy holds no members of it.
  c.reset();
  double e[3];
  copy->GetEndPoint(e);
  Expect3(e, 1, 2, 3);

  // A composite member kept whole (put into the list directly) gets the word too.
  auto* inner = new CGeCombCurve3d;
  inner->AddTail(Line(0, 0, 0, 1, 0, 0));
  copy->m_CurveList.AddTail(inner);
  // Each member, and each member of a nested composite, gets the word 1; the composite's own word
  // is checked to be 2.
  copy->SetExtData(1);
  EXPECT_EQ(copy->GetSubCurve(2)->m_nExtData, 1);
  EXPECT_EQ(inner->GetSubCurve(1)->m_nExtData, 1);
  EXPECT_EQ(copy->m_nExtData, 2);
}

TEST_F(CombCurve3dTest, ArchiveRoundTripAndHostileMembers) {
  auto c = Staircase();
  c->AddTail(Circle(1.0));
  // The circle comes back as a NURBS member, and the loaded composite has a cache of its own.
  std::unique_ptr<CGeCombCurve3d> back(RoundTrip<CGeCombCurve3d>(c.get()));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetSegmentCount(), 4);
  EXPECT_EQ(back->GetSubCurve(4)->GetType(), GE_TYPE_NRBCRV3D);
  EXPECT_GT(back->Disc().m_nCount, 4);  // discretised on loading
  double a[3], b[3];
  back->GetPointAt(0.3, a, 4);
  c->GetPointAt(0.3, b, 4);
  EXPECT_LT(Dist(a, b), 1e-12);

  // Fields gives the stored bytes. The curve part takes 6 * 8 + 4 bytes, and the list count
  // follows it.
  auto bytes = Fields(*c);
  EXPECT_EQ(bytes[6 * 8 + 4], 4);  // the list count follows the curve part
  // A count beyond what the file holds fails before anything is allocated.
  std::vector<BYTE> huge(bytes.begin(), bytes.begin() + 6 * 8 + 4);
  for (BYTE x : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) huge.push_back(x);
  EXPECT_THROW(delete LoadNew<CGeCombCurve3d>(huge), CArchiveException);
  bytes.resize(bytes.size() - 10);  // the last member cut short
  EXPECT_THROW(delete LoadNew<CGeCombCurve3d>(bytes), CArchiveException);

  // The same curve twice would have two owners; a 2D curve is no member.
  CGeLine3d* shared = Line(0, 0, 0, 1, 0, 0);
  const double s2[2] = {0, 0}, e2[2] = {1, 0};
  CGeLine flat(s2, e2);
  struct Case {
    const char* name;
    std::vector<CObject*> members;
    int cause;
  } cases[] = {{"shared member", {shared, shared}, CArchiveException::badIndex},
               {"member of another class", {&flat}, CArchiveException::badClass}};
  for (const Case& k : cases) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      // Only the base curve part is written through the qualified call; the member list after it
      // is built by hand for each case.
      c->CGeCurve3d::Serialize(ar);
      ar.WriteCount(k.members.size());
      // Writing the same object twice stores the second as a reference to the first, which the
      // loader rejects with badIndex.
      for (CObject* m : k.members) ar << m;
      ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // The composite is on the heap and deleted after the exception, so anything read before the
    // throw is freed with it.
    auto* victim = new CGeCombCurve3d;
    try {
      victim->Serialize(ar);
      ADD_FAILURE() << k.name;
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, k.cause) << k.name;
    }
    delete victim;
  }
  // shared was never handed to a composite, so the test frees it.
  delete shared;
}

TEST_F(Group3dTest, BoxMovesAndEnds) {
  CGeGroup3d g;
  _tagBox3D box;
  // An empty group keeps a box whose max is below its min, even after CalcBox and ZMove.
  g.CalcBox();
  g.ZMove(5.0);
  g.GetBox(&box);
  EXPECT_LT(box.max[0], box.min[0]);  // empty group: still no box
  g.m_CurveList.AddTail(Line(0, 0, 0, 1, 2, 0));
  // A null entry contributes nothing to the box or to the end points.
  g.m_CurveList.AddTail(static_cast<CGeCurve3d*>(nullptr));
  g.m_CurveList.AddTail(Line(3, -1, 1, 4, 0, 2));
  g.GetBox(&box);
  Expect3(box.min, 0, -1, 0);
  Expect3(box.max, 4, 2, 2);
  // ZMove shifts the members and the stored box by 1.5 in z.
  g.ZMove(1.5);
  Expect3(g.m_box.min, 0, -1, 1.5);
  Expect3(g.m_box.max, 4, 2, 3.5);
  double s[3], e[3];
  g.GetStartPoint(s);
  g.GetEndPoint(e);
  // The start is the first member's start and the end is the last member's end.
  Expect3(s, 0, 0, 1.5);
  Expect3(e, 4, 0, 3.5);
  g.Reverse();
  g.GetStartPoint(s);
  Expect3(s, 1, 2, 1.5);  // each curve turned round, the order kept
  const double c[2] = {0, 0};
  // A half turn about the origin takes the start (1,2) to (-1,-2); z is unchanged.
  g.Rotate(c, std::numbers::pi);
  g.GetStartPoint(s);
  Expect3(s, -1, -2, 1.5);
  Expect3(g.m_box.max, 4, 2, 3.5);  // rotating leaves the box as it was
}

}  // namespace
