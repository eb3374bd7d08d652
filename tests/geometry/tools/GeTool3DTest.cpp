/*
 * Tests the stand-alone geometry helpers of CGeTool3D: piecewise interpolation of point runs into
 * BCRV records, coplanarity of curve pairs, offsets of planar curves, fillet arcs, common tangents
 * of two circles, and merging of touching NURBS curves. Each test builds its inputs in place,
 * calls a static tool method and checks the result against an independent measure: a sampled
 * Hausdorff distance to the input polyline, the 2D offset of the same curve, or tangency worked
 * out from an arc's centre and radius. Returned curves are owned by unique_ptr or by Pieces, so a
 * failing ASSERT still frees them.
 */
#include "geometry/tools/GeTool3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeShape2d.h"
#include "geometry/shapes3d/GeArc3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "geometry/shapes3d/GeNrbCrv3d.h"
#include "geometry/shapes3d/GeOffsetCrv3d.h"
#include "platform/numora/Bcrv.h"
#include "tests/support/geometry/PolylineDistance3d.h"

namespace ge_tool_3d_test {

namespace {

using V = std::array<double, 3>;
using testgeo::Dist;
using testgeo::DistToPolyline;

// Evaluates n+1 evenly spaced parameters from 0 to 1 inclusive; the default n of 2000 gives 2001
// points with a step of 0.0005, dense enough for the 1e-3 slack the deviation checks allow.
std::vector<V> SampleBcrv(const BCRV* c, int n = 2000) {
  std::vector<V> out(n + 1);
  for (int i = 0; i <= n; ++i) BCRV_EvPos(c, double(i) / n, out[i].data());
  return out;
}

// Symmetric Hausdorff distance of a fitted record and the polyline through the points.
double Hausdorff(const BCRV* c, const std::vector<V>& poly) {
  std::vector<V> s = SampleBcrv(c);
  double h = 0;
  // Curve samples against the input polyline: catches a fit that wanders away between the given
  // points.
  for (const V& p : s) h = std::max(h, DistToPolyline(p.data(), poly));
  // Input points against the sampled curve: catches a fit that cuts corners or skips points.
  for (const V& p : poly) h = std::max(h, DistToPolyline(p.data(), s));
  return h;
}

// Reads the vector's storage as consecutive rows of three doubles, so each element must take
// exactly three doubles with no padding; the pointer is valid only while the vector is alive and
// not resized.
const double (*Raw(const std::vector<V>& v))[3] {
  return reinterpret_cast<const double(*)[3]>(v.data());
}

// Owns every BCRV that GlobalInterp pushes into v; the destructor frees them even when an ASSERT
// returns early.
struct Pieces {
  std::vector<BCRV*> v;
  ~Pieces() {
    for (BCRV* c : v) BCRV_Free(c);
  }
};

// Tests call this at 0 and 1 to get the two ends of a record.
V Ev(const BCRV* c, double t) {
  V p;
  BCRV_EvPos(c, t, p.data());
  return p;
}

// Points on a circle of radius 10 in a tilted plane.
std::vector<V> TiltedArc(int n, double sweep) {
  std::vector<V> pts;
  for (int i = 0; i < n; ++i) {
    double a = sweep * i / (n - 1);
    double x = 10 * std::cos(a), y = 10 * std::sin(a);
    pts.push_back({x, y * 0.8, y * 0.6 + 3});
  }
  return pts;
}

// A corner-free arc should stay one piece; the Hausdorff bound is the 0.05 passed in plus 1e-3 of
// sampling slack, and both ends must be hit exactly.
TEST(GeTool3DInterp, SmoothPointsGiveOnePieceWithinDeviation) {
  std::vector<V> pts = TiltedArc(120, 1.5 * std::numbers::pi);
  Pieces out;
  CGeTool3D::GlobalInterp(Raw(pts), int(pts.size()), 2, 0.05, 2.5, out.v);
  ASSERT_EQ(out.v.size(), 1u);
  EXPECT_LT(Hausdorff(out.v[0], pts), 0.05 + 1e-3);
  EXPECT_LT(Dist(Ev(out.v[0], 0).data(), pts.front().data()), 1e-9);
  EXPECT_LT(Dist(Ev(out.v[0], 1).data(), pts.back().data()), 1e-9);
}

// An L: 21 points along x at spacing 0.5 up to (10,0,1), then 20 along y. The right angle at index
// 20 must split the run there, and both pieces must meet at that point.
TEST(GeTool3DInterp, CornerSplitsAndMergedFormJoinsThePieces) {
  std::vector<V> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back({i * 0.5, 0, 1});
  for (int i = 1; i <= 20; ++i) pts.push_back({10, i * 0.5, 1});
  Pieces out;
  CGeTool3D::GlobalInterp(Raw(pts), int(pts.size()), 2, 0.01, 2.5, out.v);
  ASSERT_EQ(out.v.size(), 2u);
  const double corner[3] = {10, 0, 1};
  EXPECT_LT(Dist(Ev(out.v[0], 1).data(), corner), 1e-9);
  EXPECT_LT(Dist(Ev(out.v[1], 0).data(), corner), 1e-9);
  // The corner point belongs to both halves: first holds indices 0 to 20, second holds 20 to 40.
  std::vector<V> first(pts.begin(), pts.begin() + 21), second(pts.begin() + 20, pts.end());
  EXPECT_LT(Hausdorff(out.v[0], first), 0.011);
  EXPECT_LT(Hausdorff(out.v[1], second), 0.011);

  // The overload returning one BCRV* must give a single record through the whole L, ends included.
  BCRV* merged = CGeTool3D::GlobalInterp(Raw(pts), int(pts.size()), 2, 0.01, 2.5);
  ASSERT_NE(merged, nullptr);
  EXPECT_LT(Hausdorff(merged, pts), 0.011);
  EXPECT_LT(Dist(Ev(merged, 0).data(), pts.front().data()), 1e-9);
  EXPECT_LT(Dist(Ev(merged, 1).data(), pts.back().data()), 1e-9);
  BCRV_Free(merged);
}

TEST(GeTool3DInterp, DeviationSplitsAndNearPointsAreSkipped) {
  // The fourth point leaves the line by 0.5 at a gentle turn: a new piece from the third.
  std::vector<V> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0.5, 0}};
  Pieces dev;
  // With deviation 0.2, the first piece ends at pts[2] and a second piece runs from there to
  // pts[3].
  CGeTool3D::GlobalInterp(Raw(pts), 4, 2, 0.2, 1.0, dev.v);
  ASSERT_EQ(dev.v.size(), 2u);
  EXPECT_LT(Dist(Ev(dev.v[0], 1).data(), pts[2].data()), 1e-9);
  EXPECT_LT(Dist(Ev(dev.v[1], 1).data(), pts[3].data()), 1e-9);

  // Points 0.004 and then 0.003 apart: one piece ending at near[1], so the last near point is not
  // its end.
  std::vector<V> near = {{0, 0, 0}, {0.004, 0, 0}, {0.007, 0, 0}};
  Pieces one;
  CGeTool3D::GlobalInterp(Raw(near), 3, 2, 0.2, 2.5, one.v);
  ASSERT_EQ(one.v.size(), 1u);
  EXPECT_LT(Dist(Ev(one.v[0], 1).data(), near[1].data()), 1e-9);

  // A doubled first vertex makes no extra piece.
  for (V second : {V{0, 0, 0}, V{0.001, 0.002, 0}}) {
    std::vector<V> doubled = {{0, 0, 0}, second, {1, 0, 0}, {2, 0.1, 0}, {3, 0, 0}};
    Pieces start;
    CGeTool3D::GlobalInterp(Raw(doubled), 5, 2, 0.2, 2.5, start.v);
    ASSERT_EQ(start.v.size(), 1u);
    EXPECT_LT(Dist(Ev(start.v[0], 0).data(), doubled[0].data()), 1e-9);
    EXPECT_LT(Dist(Ev(start.v[0], 1).data(), doubled[4].data()), 1e-9);
  }

  // A single point, a zero third argument and a null point array each add nothing; the returning
  // overload gives nullptr for one point.
  Pieces none;
  CGeTool3D::GlobalInterp(Raw(pts), 1, 2, 0.2, 2.5, none.v);
  CGeTool3D::GlobalInterp(Raw(pts), 4, 0, 0.2, 2.5, none.v);
  CGeTool3D::GlobalInterp(nullptr, 4, 2, 0.2, 2.5, none.v);
  EXPECT_TRUE(none.v.empty());
  EXPECT_EQ(CGeTool3D::GlobalInterp(Raw(pts), 1, 2, 0.2, 2.5), nullptr);
}

// Full circle of radius r centred at (cx, cy, z); a failed create marks the test failed but still
// returns the arc.
std::unique_ptr<CGeArc3d> CircleXY(double cx, double cy, double r, double z = 0) {
  auto arc = std::make_unique<CGeArc3d>();
  const double c[3] = {cx, cy, z};
  EXPECT_TRUE(arc->CreateCricleXY(c, r));
  arc->DiscreteMe(0.001);
  return arc;
}

TEST(GeTool3DCoplanar, LinesArcsAndSkewPairs) {
  const double a0[3] = {0, 0, 2}, a1[3] = {5, 1, 2}, b0[3] = {1, 3, 2}, b1[3] = {-2, 7, 2};
  const double c0[3] = {0, 0, 5}, c1[3] = {0, 1, 6};
  CGeLine3d la(a0, a1), lb(b0, b1), lc(c0, c1);
  double pt[3], n[3];
  // la and lb both lie at z=2, so the plane normal must be ±z (the sign is not checked) and pt
  // must lie on z=2.
  ASSERT_EQ(CGeTool3D::IsCoplanar(&la, &lb, pt, n, 1e-6, 1e-4), 1);
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-9);
  EXPECT_NEAR(pt[2], 2.0, 1e-9);
  // lc runs in the plane x=0 from z=5 to z=6; it is neither parallel to la nor meets it, so the
  // pair is skew.
  EXPECT_EQ(CGeTool3D::IsCoplanar(&la, &lc, pt, n, 1e-6, 1e-4), 0);
  auto arc = CircleXY(0, 0, 3, 2);
  EXPECT_EQ(CGeTool3D::IsCoplanar(arc.get(), &la, pt, n, 1e-6, 1e-4), 1);
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-9);
  auto low = CircleXY(0, 0, 3, 1);
  EXPECT_EQ(CGeTool3D::IsCoplanar(low.get(), &la, pt, n, 1e-6, 1e-4), 0);
  // A null curve gives 0 rather than a plane.
  EXPECT_EQ(CGeTool3D::IsCoplanar(nullptr, &la, pt, n, 1e-6, 1e-4), 0);
}

// Planar 3D offsets agree with the 2D offsets of the same curves lifted to their plane.
TEST(GeTool3DOffset, PlanarOffsetsMatchTheLifted2DOffsets) {
  const double up[3] = {0, 0, 1};
  const double z = 4;
  const double s2[2] = {1, 2}, e2[2] = {7, -3};
  const double c2[2] = {2, 1}, as2[2] = {7, 1}, ae2[2] = {2, 6};
  CGeLine line2(s2, e2);
  CGeArc arc2;
  ASSERT_TRUE(arc2.CreateCSE(c2, as2, ae2, 1));
  const double s3[3] = {1, 2, z}, e3[3] = {7, -3, z};
  CGeLine3d line3(s3, e3);
  CGeArc3d arc3;
  const double c3[3] = {2, 1, z}, as3[3] = {7, 1, z}, ae3[3] = {2, 6, z};
  // The 3D arc copies the 2D arc's centre, start and end, lifted to z=4.
  ASSERT_TRUE(arc3.CreateCSE(0, c3, as3, ae3));
  arc3.DiscreteMe(0.001);
  struct Case {
    CGeCurve* c2;
    CGeCurve3d* c3;
    double d;
  } cases[] = {{&line2, &line3, 1.5}, {&line2, &line3, -2}, {&arc2, &arc3, 1.5}, {&arc2, &arc3, -2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    std::unique_ptr<CGeCurve> off2(k.c2->Offset(k.d));
    ASSERT_NE(off2, nullptr);
    CGeCurve3d* raw = nullptr;
    ASSERT_EQ(CGeTool3D::CurveOffset(k.c3, up, k.d, raw), 1);
    std::unique_ptr<CGeCurve3d> off3(raw);
    EXPECT_EQ(off3->GetType(), k.c3->GetType());
    // Equal points at equal parameters require both offsets to share one parameterisation, not
    // just the same shape.
    for (int i = 0; i <= 20; ++i) {
      double p2[2], p3[3];
      off2->GetPointAt(i / 20.0, p2, 0);
      off3->GetPointAt(i / 20.0, p3, 0);
      EXPECT_NEAR(p3[0], p2[0], 1e-9);
      EXPECT_NEAR(p3[1], p2[1], 1e-9);
      EXPECT_NEAR(p3[2], z, 1e-9);
    }
  }
}

TEST(GeTool3DOffset, RefusedOffsets) {
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  auto unit = CircleXY(0, 0, 1);
  // A non-null marker, so the refused call below must be seen resetting out to nullptr.
  CGeCurve3d* out = reinterpret_cast<CGeCurve3d*>(1);
  // Radius 1 minus offset 1 leaves radius 0, which the tool refuses.
  EXPECT_EQ(CGeTool3D::CurveOffset(unit.get(), up, 1.0, out), 0);  // radius 0
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CGeTool3D::CurveOffset(unit.get(), up, 0.005, out), 0);
  // Seen from below the same offset grows the circle.
  ASSERT_EQ(CGeTool3D::CurveOffset(unit.get(), down, 1.0, out), 1);
  // With the normal flipped, the offset of 1 gives radius 1 + 1 = 2.
  EXPECT_NEAR(static_cast<CGeArc3d*>(out)->m_dRadius, 2.0, 1e-12);
  delete out;
  const double dir[3] = {0, 0, 1};
  // An offset curve lying 9999.5 from the unit circle along +z.
  CGeOffsetCrv3d far(unit->Copy(), 9999.5, dir);
  EXPECT_EQ(CGeTool3D::CurveOffset(&far, up, 1.0, out), 0);
  ASSERT_EQ(CGeTool3D::CurveOffset(&far, down, 1.0, out), 1);
  // Seen from below, the extra offset of 1 yields one offset curve at 9999.5 − 1 = 9998.5 rather
  // than a nested one.
  EXPECT_NEAR(static_cast<CGeOffsetCrv3d*>(out)->m_dDist, 9998.5, 1e-12);
  delete out;
}

TEST(GeTool3DOffset, NurbsOffsetKeepsItsDistance) {
  const double pts[5][3] = {{0, 0, 1}, {2, 1, 1}, {4, 0, 1}, {6, 2, 1}, {8, 1, 1}};
  CGeNrbCrv3d crv;
  ASSERT_TRUE(crv.CreateInterp(pts, 5, 3, 0.001));
  const double up[3] = {0, 0, 1};
  CGeCurve3d* raw = nullptr;
  // The NURBS base is interpolated through five points at z=1, so the plane normal up applies.
  ASSERT_EQ(CGeTool3D::CurveOffset(&crv, up, 0.3, raw), 1);
  std::unique_ptr<CGeCurve3d> off(raw);
  ASSERT_EQ(off->GetType(), GE_TYPE_OFFSETCRV3D);
  std::vector<V> base(4001);
  for (int i = 0; i <= 4000; ++i) crv.GetPointAt(i / 4000.0, base[i].data(), 0);
  for (int i = 0; i <= 50; ++i) {
    double p[3], q[3], tan[3];
    off->GetPointAt(i / 50.0, p, 0);
    // Distance to a 4001-point polyline of the base curve, within 2e-3 of the 0.3 asked.
    EXPECT_NEAR(DistToPolyline(p, base), 0.3, 2e-3);
    // Left of travel, seen from +z.
    crv.GetTanVecAt(i / 50.0, q, tan, 0);
    // z component of tangent × (p − q) is positive, so p lies to the left of travel at the same
    // parameter.
    EXPECT_GT(tan[0] * (p[1] - q[1]) - tan[1] * (p[0] - q[0]), 0);
  }
}

// The arc touches each curve at its end: radius as asked, centre at that radius from both.
void ExpectFillet(CGeArc3d* arc, CGeCurve3d* a, double ta, CGeCurve3d* b, double tb, double r) {
  ASSERT_NE(arc, nullptr);
  // ta and tb are the parameters on a and b where the arc touches; the arc starts on a and ends on
  // b.
  EXPECT_NEAR(arc->m_dRadius, r, 1e-6);
  double s[3], e[3], pa[3], pb[3], va[3], vb[3], q[3];
  arc->GetStartPoint(s);
  arc->GetEndPoint(e);
  a->GetTanVecAt(ta, pa, va, 0);
  b->GetTanVecAt(tb, pb, vb, 0);
  EXPECT_LT(Dist(s, pa), 1e-6);
  EXPECT_LT(Dist(e, pb), 1e-6);
  // Radius to each touching point is normal to that curve there.
  const double* c = arc->m_frame.origin;
  for (auto [p, v] : {std::pair{pa, va}, std::pair{pb, vb}}) {
    for (int k = 0; k < 3; ++k) q[k] = p[k] - c[k];
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Dividing by the tangent length makes this the radius component along the unit tangent, which
    // must vanish at a touching point.
    EXPECT_NEAR((q[0] * v[0] + q[1] * v[1] + q[2] * v[2]) / len, 0, 1e-6);
  }
}

TEST(GeTool3DFillet, CornerOfTwoLinesEitherOrder) {
  // Two lines meeting at a right angle at (0,0,2): a along y=0, b along x=0.
  const double p0[3] = {-10, 0, 2}, corner[3] = {0, 0, 2}, p2[3] = {0, 10, 2};
  CGeLine3d a(p0, corner), b(corner, p2);
  for (bool swap : {false, true}) {
    CGeCurve3d* x = swap ? static_cast<CGeCurve3d*>(&b) : &a;
    CGeCurve3d* y = swap ? static_cast<CGeCurve3d*>(&a) : &b;
    double ta, tb;
    unsigned sa, sb;
    std::unique_ptr<CGeArc3d> arc(CGeTool3D::GetFilletArc3d(x, y, 2.0, ta, sa, tb, sb));
    ExpectFillet(arc.get(), x, ta, y, tb, 2.0);
    // Radius 2 inside the corner puts the centre 2 from both lines, at (−2, 2, 2), and the arc
    // turns through π/2, whichever curve is given first.
    EXPECT_NEAR(arc->m_frame.origin[0], -2, 1e-9);
    EXPECT_NEAR(arc->m_frame.origin[1], 2, 1e-9);
    EXPECT_NEAR(arc->m_frame.origin[2], 2, 1e-9);
    EXPECT_NEAR(arc->m_dSweep, std::numbers::pi / 2, 1e-9);
  }
}

TEST(GeTool3DFillet, LineWithCircleAndTwoCircles) {
  const double l0[3] = {-10, 0, 0}, l1[3] = {10, 0, 0};
  CGeLine3d line(l0, l1);
  auto circle = CircleXY(0, 3.5, 2);
  double ta, tb;
  unsigned sa, sb;
  std::unique_ptr<CGeArc3d> arc(
      CGeTool3D::GetFilletArc3d(&line, circle.get(), 1.0, ta, sa, tb, sb));
  ExpectFillet(arc.get(), &line, ta, circle.get(), tb, 1.0);
  // Line y=0 and circle of radius 2 at (0, 3.5): a radius-1 fillet has its centre at y=1 and 2+1=3
  // from the circle's centre, touching it from outside.
  EXPECT_NEAR(arc->m_frame.origin[1], 1.0, 1e-9);
  EXPECT_NEAR(Dist(arc->m_frame.origin, circle->m_frame.origin), 3.0, 1e-9);

  // Centres 5 apart with radii 2; a radius-1 fillet centre lies 2+1=3 from each.
  auto left = CircleXY(0, 0, 2), right = CircleXY(5, 0, 2);
  std::unique_ptr<CGeArc3d> arc2(
      CGeTool3D::GetFilletArc3d(left.get(), right.get(), 1.0, ta, sa, tb, sb));
  ExpectFillet(arc2.get(), left.get(), ta, right.get(), tb, 1.0);
  EXPECT_NEAR(Dist(arc2->m_frame.origin, left->m_frame.origin), 3.0, 1e-6);
  EXPECT_NEAR(Dist(arc2->m_frame.origin, right->m_frame.origin), 3.0, 1e-6);

  // Not coplanar: no fillet.
  const double s0[3] = {0, 5, 1}, s1[3] = {0, 6, 3};
  // The segment climbs from z=1 to z=3, so it leaves the plane z=0 of the line.
  CGeLine3d skew(s0, s1);
  EXPECT_EQ(CGeTool3D::GetFilletArc3d(&line, &skew, 1.0, ta, sa, tb, sb), nullptr);
}

// p on the circle (centre c, radius r) and the line p-q normal to the radius there.
void ExpectTouch(const double* p, const double* q, const CGeArc3d& c) {
  const double* o = c.m_frame.origin;
  EXPECT_NEAR(Dist(p, o), c.m_dRadius, 1e-9);
  double dot = 0;
  // Radius vector dotted with the direction toward the other touching point; zero means p–q is
  // tangent at p.
  for (int k = 0; k < 3; ++k) dot += (p[k] - o[k]) * (q[k] - p[k]);
  EXPECT_NEAR(dot, 0, 1e-7);
}

TEST(GeTool3DTangent, CommonTangentsOfTwoArcs) {
  auto small = CircleXY(0, 0, 1), big = CircleXY(5, 0, 2);
  double pa[3], pb[3];
  // Both points above the centre line: the outer tangent on top.
  double ta = 0.25, tb = 0.25;
  ASSERT_EQ(CGeTool3D::GetTanPtAt2Arc(small.get(), big.get(), &ta, &tb, pa, pb), 1);
  ExpectTouch(pa, pb, *small);
  ExpectTouch(pb, pa, *big);
  EXPECT_GT(pa[1], 0);
  EXPECT_GT(pb[1], 0);
  // One above, one below: the crossing tangent.
  ta = 0.25, tb = 0.75;
  ASSERT_EQ(CGeTool3D::GetTanPtAt2Arc(small.get(), big.get(), &ta, &tb, pa, pb), 1);
  ExpectTouch(pa, pb, *small);
  ExpectTouch(pb, pa, *big);
  EXPECT_LT(pa[1] * pb[1], 0);
  // Larger radius first: pa still lies on the smaller arc.
  ta = 0.25, tb = 0.25;
  // Even with the larger circle first, pa must land on the smaller circle, as the two ExpectTouch
  // calls check.
  ASSERT_EQ(CGeTool3D::GetTanPtAt2Arc(big.get(), small.get(), &ta, &tb, pa, pb), 1);
  ExpectTouch(pa, pb, *small);
  ExpectTouch(pb, pa, *big);
  // Nested circles have none.
  auto inner = CircleXY(5.5, 0, 0.5);
  EXPECT_EQ(CGeTool3D::GetTanPtAt2Arc(inner.get(), big.get(), &ta, &tb, pa, pb), 0);
}

TEST(GeTool3DTangent, NewtonFindsTheTouchingLine) {
  auto small = CircleXY(0, 0, 1), big = CircleXY(5, 0, 2);
  double ta = 0.2, tb = 0.3, pa[3], pb[3];
  // Starts from ta=0.2, tb=0.3 and refines both parameters until the chord touches both circles.
  ASSERT_EQ(CGeTool3D::GetTanPtAt2Curve(small.get(), big.get(), &ta, &tb, pa, pb), 1);
  // Converged within the Newton thresholds: the chord is nearly tangent at both ends.
  for (auto [p, q, c] : {std::tuple{pa, pb, small.get()}, std::tuple{pb, pa, big.get()}}) {
    const double* o = c->m_frame.origin;
    double dot = 0, len = Dist(p, q);
    for (int k = 0; k < 3; ++k) dot += (p[k] - o[k]) * (q[k] - p[k]);
    EXPECT_NEAR(Dist(p, o), c->m_dRadius, 1e-9);
    // The cosine of the angle between radius and chord must be below 0.01, looser than the exact
    // test used for GetTanPtAt2Arc.
    EXPECT_LT(std::fabs(dot) / (len * c->m_dRadius), 0.01);
  }
}

TEST(GeTool3DMerge, JoinsTouchingCurvesAndRefusesGaps) {
  const double a[2][3] = {{0, 0, 0}, {1, 0, 0}}, b[2][3] = {{1, 0, 0}, {1, 2, 0}},
               c[2][3] = {{3, 0, 0}, {4, 0, 0}};
  CGeNrbCrv3d ca, cb, cc;
  // Two control points with the fourth argument 1: straight NURBS from a[0] to a[1].
  ASSERT_TRUE(ca.CreateCtrlPt(a, 2, 1, 0.001));
  ASSERT_TRUE(cb.CreateCtrlPt(b, 2, 1, 0.001));
  ASSERT_TRUE(cc.CreateCtrlPt(c, 2, 1, 0.001));
  std::unique_ptr<CGeNrbCrv3d> m(CGeTool3D::Merge(&ca, &cb));
  ASSERT_NE(m, nullptr);
  double s[3], e[3];
  m->GetStartPoint(s);
  m->GetEndPoint(e);
  EXPECT_LT(Dist(s, a[0]), 1e-12);
  EXPECT_LT(Dist(e, b[1]), 1e-12);
  // c starts at x=3, 2 away from a's end at x=1, so there is no shared point and no merge.
  EXPECT_EQ(CGeTool3D::Merge(&ca, &cc), nullptr);
  EXPECT_EQ(CGeTool3D::Merge(&ca, nullptr), nullptr);
}

}  // namespace

}  // namespace ge_tool_3d_test
