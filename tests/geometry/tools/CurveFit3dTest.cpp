/*
 * Fits 3D point sequences with geBiarcsFitCurve3dOnXYZ, geBiarcsFitCurve3d and geFitCurve3d and
 * checks the shapes they return. Each fit is sampled densely, walking composites sub-curve by
 * sub-curve, and compared with the input polyline by a two-sided distance. Inputs include circles
 * in each coordinate plane, runs on the floor and up a wall, off-plane points, a rising half
 * circle and a right-angle corner. Invalid plane codes, single points and null input must give
 * null.
 */
#include "geometry/tools/CurveFit3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/shapes2d/GeShape2d.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/shapes3d/GeNrbCrv3d.h"
#include "tests/support/geometry/PolylineDistance3d.h"

namespace curve_fit_3d_test {

namespace {

using V = std::array<double, 3>;
using testgeo::Dist;
using testgeo::DistToPolyline;

// Dense samples of a curve, walking the sub-curves of a composite in order.
std::vector<V> Sample(CGeCurve3d* c) {
  // Sub-curves are taken by index starting at 1 until GetSubCurve returns null, so the samples
  // follow the composite's order.
  std::vector<V> out;
  std::vector<CGeCurve3d*> parts;
  if (auto* comb = dynamic_cast<CGeCombCurve3d*>(c)) {
    for (int k = 1; CGeCurve3d* sub = comb->GetSubCurve(k); ++k) parts.push_back(sub);
  } else {
    parts.push_back(c);
  }
  for (CGeCurve3d* part : parts) {
    // Parts with several segments are sampled per segment at parameter s + t. t is capped at
    // 0.999999 so a sample never reaches the next segment's index; single-segment parts use t from
    // 0 to 1.
    int segs = std::max(1, part->GetSegmentCount());
    for (int s = 1; s <= segs; ++s)
      for (int i = 0; i <= 200; ++i) {
        V p;
        double t = i / 200.0;
        part->GetPointAt(segs > 1 ? s + std::min(t, 0.999999) : t, p.data(), 0);
        out.push_back(p);
      }
  }
  return out;
}

// The larger of two one-sided gaps: curve samples to the input polyline, and input points to the
// sampled curve. A fit that covers only part of the input therefore fails.
double Hausdorff(CGeCurve3d* c, const std::vector<V>& poly) {
  std::vector<V> s = Sample(c);
  double h = 0;
  for (const V& p : s) h = std::max(h, DistToPolyline(p.data(), poly));
  for (const V& p : poly) h = std::max(h, DistToPolyline(p.data(), s));
  return h;
}

// Passes the contiguous array storage as rows of three doubles.
const double (*Raw(const std::vector<V>& v))[3] {
  return reinterpret_cast<const double(*)[3]>(v.data());
}

// Points of a circle of radius 4 about (1, -2, 1) in the coordinate plane of the code at 3.
std::vector<V> CircleIn(int plane, int n, double sweep) {
  std::vector<V> pts;
  for (int i = 0; i < n; ++i) {
    // The angle a runs from 0 to sweep over n points. The fixed coordinate is 3: z for plane 0, x
    // for plane 1, y for plane 2. Example: plane 1 at a = 0 gives (3, -2, 5).
    double a = sweep * i / (n - 1), u = 4 * std::cos(a), v = 4 * std::sin(a);
    if (plane == 0) pts.push_back({u + 1, v - 2, 3});
    if (plane == 1) pts.push_back({3, v - 2, u + 1});
    if (plane == 2) pts.push_back({u + 1, 3, v + 1});
  }
  return pts;
}

TEST(CurveFit3dBiarc, CirclePointsInEachCoordinatePlane) {
  for (int plane : {0, 1, 2}) {
    SCOPED_TRACE(plane);
    std::vector<V> pts = CircleIn(plane, 60, 1.5 * std::numbers::pi);
    std::unique_ptr<CGeCombCurve3d> fit(geBiarcsFitCurve3dOnXYZ(Raw(pts), 60, 0.01, plane));
    ASSERT_NE(fit, nullptr);
    EXPECT_LT(fit->m_CurveList.GetCount(), 30);  // arcs spanning several points each
    std::vector<V> s = Sample(fit.get());
    // The axis that must stay at 3 for the plane code in use.
    const int axis = plane == 0 ? 2 : (plane == 1 ? 0 : 1);
    double worst = 0;
    for (const V& p : s) {
      EXPECT_NEAR(p[axis], 3.0, 1e-9);
      // The circle's centre with its fixed coordinate set to 3, for example (1, -2, 3) for plane
      // 0.
      double c[3] = {1, -2, 1};
      c[axis] = 3;
      worst = std::max(worst, std::fabs(Dist(p.data(), c) - 4.0));
    }
    // 0.011 is the fitting tolerance 0.01 plus slack for sampling.
    EXPECT_LT(worst, 0.011);
    EXPECT_LT(Hausdorff(fit.get(), pts), 0.011);
    EXPECT_LT(Dist(s.front().data(), pts.front().data()), 1e-9);
    EXPECT_LT(Dist(s.back().data(), pts.back().data()), 1e-9);
  }
  std::vector<V> pts = CircleIn(0, 10, std::numbers::pi);
  // Plane code 3 is rejected, and so is a single point.
  EXPECT_EQ(geBiarcsFitCurve3dOnXYZ(Raw(pts), 10, 0.01, 3), nullptr);
  EXPECT_EQ(geBiarcsFitCurve3dOnXYZ(Raw(pts), 1, 0.01, 0), nullptr);
}

TEST(CurveFit3dBiarc, RunsFollowThePlanesAndStayJoined) {
  // A closed rectangle at z = 5: the fit must pass through the corners and keep every sample at
  // that height.
  std::vector<V> rect = {{0, 0, 5}, {4, 0, 5}, {4, 3, 5}, {0, 3, 5}, {0, 0, 5}};
  std::unique_ptr<CGeCombCurve3d> flat(geBiarcsFitCurve3d(Raw(rect), 5, 0.01));
  ASSERT_NE(flat, nullptr);
  EXPECT_LT(Hausdorff(flat.get(), rect), 1e-9);
  for (const V& p : Sample(flat.get())) EXPECT_NEAR(p[2], 5, 1e-9);

  // Along the floor z = 0, then up the wall x = 4.
  std::vector<V> bent = {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {4, 1, 2}, {4, 3, 3}, {4, 4, 1}};
  std::unique_ptr<CGeCombCurve3d> two(geBiarcsFitCurve3d(Raw(bent), 6, 0.01));
  ASSERT_NE(two, nullptr);
  // Switching from the floor plane to the wall plane must not leave a gap between the pieces.
  EXPECT_TRUE(two->IsLinked(1e-9));
  std::vector<V> along = Sample(two.get());
  for (const V& p : bent) EXPECT_LT(DistToPolyline(p.data(), along), 1e-6);

  // Points that keep to no coordinate plane are kept as they are.
  std::vector<V> skew = {{0, 0, 0}, {1, 2, 3}, {2, 3, 5}, {4, 5, 6}};
  std::unique_ptr<CGeCombCurve3d> poly(geBiarcsFitCurve3d(Raw(skew), 4, 0.01));
  ASSERT_NE(poly, nullptr);
  EXPECT_LT(Hausdorff(poly.get(), skew), 1e-5);  // vertices are stored as floats

  EXPECT_EQ(geBiarcsFitCurve3d(Raw(skew), 1, 0.01), nullptr);
  EXPECT_EQ(geBiarcsFitCurve3d(nullptr, 4, 0.01), nullptr);
}

TEST(CurveFit3dNurbs, OnePieceOrAJoinedComposite) {
  std::vector<V> arc;
  for (int i = 0; i < 80; ++i) {
    double a = std::numbers::pi * i / 79;
    // A half circle of radius 5 rising 0.02 per point, so no coordinate plane holds it; it must
    // still fit as one NURBS piece.
    arc.push_back({5 * std::cos(a), 5 * std::sin(a), 0.02 * i});
  }
  std::unique_ptr<CGeCurve3d> one(geFitCurve3d(Raw(arc), 80, 0.02, 2.5));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->GetType(), GE_TYPE_NRBCRV3D);
  EXPECT_LT(Hausdorff(one.get(), arc), 0.021);

  std::vector<V> corner;
  // Twenty-one points along x, then twenty up z at x = 10. This sharp corner must split the fit
  // into a joined composite of two pieces.
  for (int i = 0; i <= 20; ++i) corner.push_back({0.5 * i, 0, 0});
  for (int i = 1; i <= 20; ++i) corner.push_back({10, 0, 0.5 * i});
  std::unique_ptr<CGeCurve3d> two(geFitCurve3d(Raw(corner), 41, 0.02, 2.5));
  ASSERT_NE(two, nullptr);
  auto* comb = dynamic_cast<CGeCombCurve3d*>(two.get());
  ASSERT_NE(comb, nullptr);
  ASSERT_EQ(comb->m_CurveList.GetCount(), 2);
  EXPECT_EQ(comb->GetSubCurve(1)->GetType(), GE_TYPE_NRBCRV3D);
  EXPECT_TRUE(comb->IsLinked(1e-9));
  EXPECT_LT(Hausdorff(two.get(), corner), 0.021);

  // A single point gives null.
  EXPECT_EQ(geFitCurve3d(Raw(corner), 1, 0.02, 2.5), nullptr);
}

}  // namespace

}  // namespace curve_fit_3d_test
