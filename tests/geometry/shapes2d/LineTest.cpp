// Straight segments: evaluation, nearest points, picking, editing and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/PickRay.h"
#include "platform/numora/PlaneMath.h"
#include "support/VurodeFixture.h"

namespace line_test {

namespace {

using planemath::Dist;

using LineTest = VurodeTest;

// From kS to kE the offset is (4, 3), so the length is 5, the unit direction is (0.8, 0.6) and the
// left normal is (-0.6, 0.8); the expected values below are built from these numbers.
const double kS[2] = {1.0, 1.0};
const double kE[2] = {5.0, 4.0};  // length 5

TEST_F(LineTest, ConstructionFillsTheBuffer) {
  CGeLine line(kS, kE);
  ASSERT_EQ(line.SWCount(), 2);
  EXPECT_EQ(line.SWPoints()[1][0], 5.0);
  EXPECT_EQ(line.m_box.min[0], 1.0);
  EXPECT_EQ(line.m_box.max[1], 4.0);
  EXPECT_EQ(line.IsClosed(1e9), 0);
  EXPECT_DOUBLE_EQ(line.EvTotalArcLength(), 5.0);
  // The parameters 0.8 and 0.2 span 0.6 of the segment, and 0.6 × 5 = 3. The result is positive
  // even though the larger parameter comes first.
  EXPECT_DOUBLE_EQ(line.EvArcLength(0.8, 0.2, 1), 3.0);
  double t;
  unsigned seg = 0;
  // EvParam turns an arc length into a parameter by dividing by the length, so 2.5 / 5 gives t =
  // 0.5 on segment 1.
  ASSERT_EQ(line.EvParam(2.5, t, seg), 1);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_EQ(seg, 1u);
  ASSERT_EQ(line.EvParam(7.5, t, seg), 1);
  EXPECT_DOUBLE_EQ(t, 1.5);  // not clamped
  CGeLine point(kS, kS);
  // A zero-length line cannot map any length to a parameter, so EvParam returns 0.
  EXPECT_EQ(point.EvParam(1.0, t, seg), 0);
}

TEST_F(LineTest, NearestPoint) {
  CGeLine line(kS, kE);
  struct Case {
    double q[2];
    double t, dist;
  } cases[] = {
      {{3.0 - 0.6, 2.5 + 0.8}, 0.5, 1.0},  // above the middle, along the left normal
      {{9.0, 7.0}, 1.0, 5.0},              // beyond the end
      {{-2.0, -3.0}, 0.0, 5.0},            // before the start
  };
  // Case one is the midpoint (3, 2.5) moved along the left normal, at distance 1. Case two is (9,
  // 7) − (5, 4) = (4, 3), which is 5 from the end. Case three is (−2, −3) − (1, 1) = (−3, −4),
  // which is 5 from the start.
  for (const auto& c : cases) {
    double nearPt[2], t = -1, dist = -1;
    unsigned seg = 0;
    ASSERT_EQ(line.GetNearestPoint(c.q, nearPt, t, seg, dist), 1);
    EXPECT_NEAR(t, c.t, 1e-12);
    EXPECT_NEAR(dist, c.dist, 1e-12);
    EXPECT_EQ(seg, 1u);
    double at[2];
    // Evaluating at the returned t must give nearPt again, so the parameter and the point agree.
    line.EvPos(t, at, 1);
    EXPECT_NEAR(Dist(at, nearPt), 0.0, 1e-12);
  }
}

TEST_F(LineTest, PickAcceptsExactlyTheRadius) {
  const double a[2] = {0.0, 0.0}, b[2] = {4.0, 0.0};
  CGeLine flat(a, b);
  CPickRay ray;
  ray.m_b2D = 1;
  ray.m_dRadius = 0.5;
  ray.m_ptOrigin[0] = 2.0;
  ray.m_ptOrigin[1] = 0.5;  // exactly the radius above the middle
  EXPECT_EQ(flat.Pick(ray, 0), 1);
  // All probe coordinates here are binary fractions, so exact comparisons at the boundary radius
  // are not disturbed by rounding.
  EXPECT_EQ(ray.m_dDist2D, 0.5);
  ray.m_ptOrigin[1] = 0.625;
  EXPECT_EQ(flat.Pick(ray, 0), 0);
  // Beyond the end the end point's distance counts.
  ray.m_ptOrigin[0] = 4.25;
  ray.m_ptOrigin[1] = 0.25;
  EXPECT_EQ(flat.Pick(ray, 0), 1);
  EXPECT_NEAR(ray.m_dDist2D, std::hypot(0.25, 0.25), 1e-15);
  CGeLine line(kS, kE);
  // With a type mask of arcs only, the line is filtered out even though the ray lies close to it.
  ray.m_nTypeMask = GE_TYPE_ARC;
  EXPECT_EQ(line.Pick(ray, 1), 0);
  // 3D: a vertical ray through a point of the line.
  CPickRay down;
  down.m_b2D = 0;
  down.m_dRadius = 0.1;
  down.m_ptOrigin[0] = 3.0;
  down.m_ptOrigin[1] = 2.5;
  down.m_ptOrigin[2] = 10.0;
  down.m_vDir[2] = -1.0;
  // The ray falls from height 10 onto (3, 2.5), the line's midpoint, so the parameter is 0.5 and
  // the distance along the ray is 10.
  ASSERT_EQ(line.Pick(down, 0), 1);
  EXPECT_NEAR(down.m_dParam, 0.5, 1e-9);
  EXPECT_NEAR(down.m_dDist3D, 10.0, 1e-9);
}

TEST_F(LineTest, SplitThresholds) {
  CGeLine line(kS, kE);
  CGeCurve* out[2] = {nullptr, nullptr};
  // A negative split parameter writes null to both outputs.
  line.Split(-0.1, out, 0, 0);
  EXPECT_EQ(out[0], nullptr);
  EXPECT_EQ(out[1], nullptr);
  struct Case {
    double t;
    bool head, tail;
  } cases[] = {{0.00005, false, true}, {0.99995, true, false}, {0.3, true, true}};
  for (const auto& c : cases) {
    // Presetting a non-null sentinel means a null result proves that Split itself wrote null.
    out[0] = out[1] = reinterpret_cast<CGeCurve*>(1);
    line.Split(c.t, out, 0, 0);
    std::unique_ptr<CGeCurve> a(out[0]), b(out[1]);
    EXPECT_EQ(a != nullptr, c.head) << c.t;
    EXPECT_EQ(b != nullptr, c.tail) << c.t;
    const double total = (a ? a->EvTotalArcLength() : 0) + (b ? b->EvTotalArcLength() : 0);
    EXPECT_NEAR(total, 5.0, 1e-12);
    if (a && b) {
      EXPECT_NEAR(a->EvTotalArcLength(), 1.5, 1e-12);
    }
  }
}

TEST_F(LineTest, OffsetGoesLeftAndReverseSwaps) {
  CGeLine line(kS, kE);
  // Offset moves the line by distance 1 along its left normal, so the start becomes (1 − 0.6, 1 +
  // 0.8).
  std::unique_ptr<CGeCurve> left(line.Offset(1.0));
  ASSERT_TRUE(left);
  double s[2];
  left->GetStartPoint(s);
  EXPECT_NEAR(s[0], 1.0 - 0.6, 1e-12);
  EXPECT_NEAR(s[1], 1.0 + 0.8, 1e-12);
  CGeLine dot(kS, kS);
  // A zero-length line has no direction to offset along, so Offset returns null.
  EXPECT_EQ(dot.Offset(1.0), nullptr);

  line.Reverse();
  EXPECT_EQ(line.m_ptStart[0], 5.0);
  EXPECT_EQ(line.SWPoints()[0][0], 5.0);
  double v[2];
  // After Reverse the tangent is start minus end, (−4, −3), at full length rather than unit
  // length.
  line.GetTanVecAt(0.3, v, 1);
  EXPECT_EQ(v[0], -4.0);
}

TEST_F(LineTest, TransformsMoveEndsBufferAndBox) {
  CGeLine line(kS, kE);
  const double o[2] = {0, 0}, axis[2] = {1, 0}, v[2] = {2, -1}, f[2] = {2, 0.5};
  // After every transform the discretised buffer and the bounding box must follow the moved end
  // points.
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(line.SWPoints()[0][0], line.m_ptStart[0], 1e-12);
    EXPECT_NEAR(line.SWPoints()[1][1], line.m_ptEnd[1], 1e-12);
    EXPECT_NEAR(line.m_box.min[0], std::min(line.m_ptStart[0], line.m_ptEnd[0]), 1e-12);
    EXPECT_NEAR(line.m_box.max[1], std::max(line.m_ptStart[1], line.m_ptEnd[1]), 1e-12);
  };
  line.Translate(v);
  check("translate");
  line.Rotate(o, 1.0);
  check("rotate");
  EXPECT_NEAR(line.EvTotalArcLength(), 5.0, 1e-12);
  line.Mirror(o, axis);
  check("mirror");
  // Scale and Shift return the same curve, which allows calls to be chained.
  EXPECT_EQ(line.Scale(o, f), &line);
  check("scale");
  const double shear[2] = {0.5, 0};
  EXPECT_EQ(line.Shift(o, shear), &line);
  check("shift");
  // A homogeneous 3 × 3 matrix combining a quarter turn with an offset.
  const double m[3][3] = {{0, -1, 1}, {1, 0, 2}, {0, 0, 1}};
  line.Transform(m);
  check("transform");
}

// Controls at the thirds make the cubic run along the line at the line's own speed, so its
// points match the line's parameter for parameter.
TEST_F(LineTest, BezierFormIsTheLineAtItsOwnParameters) {
  CGeLine line(kS, kE);
  std::unique_ptr<CGeBezier> bez(line.ToBezier());
  ASSERT_TRUE(bez);
  ASSERT_EQ(bez->GetSegmentCount(), 1);
  // Nodes 0 and 3 are the line's own end points, and nodes 1 and 2 lie at its thirds.
  EXPECT_EQ(bez->m_pNode[0].x, kS[0]);
  EXPECT_EQ(bez->m_pNode[3].y, kE[1]);
  for (double t : {0.0, 0.1, 1.0 / 3.0, 0.5, 0.8, 1.0}) {
    double b[2], p[2];
    bez->GetPointAt(t, b, 1);
    line.GetPointAt(t, p, 1);
    EXPECT_NEAR(Dist(b, p), 0.0, 1e-12) << t;
  }
  EXPECT_NEAR(bez->EvTotalArcLength(), 5.0, 1e-9);
  EXPECT_GT(bez->SWCount(), 1);
}

TEST_F(LineTest, DiscreteVariants) {
  CGeLine line(kS, kE);
  CPoint2dArray pts;
  line.Discrete(0.01, &pts, 0.1, true);
  line.Discrete(0.01, &pts, 0.1, false);
  // Two calls into the same array leave four points, so each call appends the two end points
  // instead of clearing the array.
  ASSERT_EQ(pts.GetSize(), 4);
  EXPECT_EQ(pts[3].x, 5.0f);
  double step = 0;
  // For this 5-long line and tolerance 0.01, GetDiscStep reports success and a step of 0.25.
  EXPECT_EQ(line.GetDiscStep(0.01, step), 1);
  EXPECT_EQ(step, 0.25);
  line.ModifyEndPoint(kS);  // the buffer waits for the next discretisation
  EXPECT_EQ(line.SWPoints()[1][0], 5.0);
  // Only the two-argument Discrete rebuilds the buffer, so both stored points now lie at the start
  // (1, 1).
  line.Discrete(0.01, 0.1);
  EXPECT_EQ(line.SWPoints()[1][0], 1.0);
}

}  // namespace

}  // namespace line_test
