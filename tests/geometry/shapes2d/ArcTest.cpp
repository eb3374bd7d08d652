// Arc constructions, evaluation, discretisation and editing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/numora/PlaneMath.h"
#include "support/VurodeFixture.h"

namespace arc_test {

namespace {
// Every construction test must land back on this centre and radius; because the centre is off the
// origin, a construction that lost it would fail the centre checks.
const double kC[2] = {1.0, 2.0};
constexpr double kR = 5.0;

// Point of the reference circle (centre kC, radius kR) at an angle.
std::array<double, 2> P(double a) { return {kC[0] + kR * std::cos(a), kC[1] + kR * std::sin(a)}; }
// This is the unit direction of counter-clockwise travel at angle a, which is P's derivative
// divided by kR; negating it gives the clockwise direction used by the cw cases below.
std::array<double, 2> CcwTan(double a) { return {-std::sin(a), std::cos(a)}; }

// The create call is checked with EXPECT, not ASSERT, because gtest's ASSERT macros need a void
// function; a failure is recorded and the arc is still returned.
CGeArc MakeArc(const double c[2], double r, double a0, double a1) {
  CGeArc arc;
  EXPECT_EQ(arc.CreateCSEAngle(c, r, a0, a1), 1);
  return arc;
}

using planemath::Dist;

using ArcTest = VurodeTest;

// Each entry is one way of building the arc; make returns the create call's 1 or 0, and sweep is
// signed, with positive meaning counter-clockwise.
struct Construction {
  const char* name;
  std::function<int(CGeArc&)> make;
  double sweep;  // expected; the start is always P(0.3) on the reference circle
};

// Going from 0.3 to 2.0 counter-clockwise sweeps 1.7. Going the other way sweeps -(2pi - 1.7),
// about -4.583. Each case must reproduce kC, kR and its own signed sweep.
TEST_F(ArcTest, EveryConstructionRecoversTheReferenceCircle) {
  // Since m lies between s and e, the three-point arc runs counter-clockwise. diaEnd is opposite
  // s, so both halves share the chord and only the direction flag can pick one.
  const auto s = P(0.3), m = P(1.0), e = P(2.0), diaEnd = P(0.3 + std::numbers::pi);
  // Both values have magnitude 2pi - 1.7, about 4.583, the long way round between the two angles.
  const double longCw = -(2 * std::numbers::pi - 1.7), longCcw = 2 * std::numbers::pi - 1.7;
  // As the expected sweeps show, CreateCSE's trailing int picks the direction (1 ccw, 0 cw), while
  // its leading int picks minor (0) or major (1). The tangent forms pick the side from the
  // tangent's direction.
  const Construction cases[] = {
      {"3 points ccw", [&](CGeArc& a) { return a.Create3Pnt(s.data(), m.data(), e.data()); }, 1.7},
      {"CSE ccw", [&](CGeArc& a) { return a.CreateCSE(kC, s.data(), e.data(), 1); }, 1.7},
      {"CSE cw", [&](CGeArc& a) { return a.CreateCSE(kC, s.data(), e.data(), 0); }, longCw},
      {"CSE diameter ccw", [&](CGeArc& a) { return a.CreateCSE(kC, s.data(), diaEnd.data(), 1); }, std::numbers::pi},
      {"CSE diameter cw", [&](CGeArc& a) { return a.CreateCSE(kC, s.data(), diaEnd.data(), 0); }, -std::numbers::pi},
      {"CSE minor", [&](CGeArc& a) { return a.CreateCSE(0, kC, s.data(), e.data()); }, 1.7},
      {"CSE major", [&](CGeArc& a) { return a.CreateCSE(1, kC, s.data(), e.data()); }, longCw},
      {"CSE angles", [&](CGeArc& a) { return a.CreateCSEAngle(kC, kR, 0.3, 2.0); }, 1.7},
      {"SE start tangent ccw",
       [&](CGeArc& a) { return a.CreateSESTan(s.data(), e.data(), CcwTan(0.3).data()); }, 1.7},
      {"SE start tangent cw",
       [&](CGeArc& a) {
         // Reversing the counter-clockwise tangent makes the arc leave s clockwise, which from 0.3
         // to 2.0 is the long way.
         const auto t = CcwTan(0.3);
         const double cw[2] = {-t[0], -t[1]};
         return a.CreateSESTan(s.data(), e.data(), cw);
       },
       longCw},
      {"SE end tangent ccw",
       [&](CGeArc& a) { return a.CreateSEETan(s.data(), e.data(), CcwTan(2.0).data()); }, 1.7},
      {"SE end tangent cw",
       [&](CGeArc& a) {
         // The arc now arrives at e moving clockwise, so it must be the long clockwise arc.
         const auto t = CcwTan(2.0);
         const double cw[2] = {-t[0], -t[1]};
         return a.CreateSEETan(s.data(), e.data(), cw);
       },
       longCw},
      {"SE radius", [&](CGeArc& a) { return a.CreateSERad(s.data(), e.data(), kR, 0); }, longCw},
      {"SE sweep short", [&](CGeArc& a) { return a.CreateSEAngle(s.data(), e.data(), 1.7); }, 1.7},
      {"SE sweep long", [&](CGeArc& a) { return a.CreateSEAngle(s.data(), e.data(), longCw); }, longCw},
      {"SE sweep long ccw",
       [&](CGeArc& a) {
         // Start and end swapped: the long counter-clockwise way from e to s.
         return a.CreateSEAngle(e.data(), s.data(), longCcw);
       },
       longCcw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CGeArc arc;
    // ASSERT stops the whole test at the first construction that fails, so later cases are not run
    // after that.
    ASSERT_EQ(c.make(arc), 1);
    EXPECT_NEAR(arc.m_ptCenter[0], kC[0], 1e-9);
    EXPECT_NEAR(arc.m_ptCenter[1], kC[1], 1e-9);
    EXPECT_NEAR(arc.m_dRadius, kR, 1e-9);
    EXPECT_NEAR(arc.m_dSweep, c.sweep, 1e-9);
    double start[2], end[2];
    arc.GetStartPoint(start);
    arc.GetEndPoint(end);
    // Only the swapped case starts at e; every other case starts at s.
    const auto& expStart = std::string(c.name) == "SE sweep long ccw" ? e : s;
    EXPECT_NEAR(Dist(start, expStart.data()), 0.0, 1e-9);
  }
}

TEST_F(ArcTest, DegenerateConstructionsFail) {
  // a, b and c all lie on the line y = x, and far lies off it.
  const double a[2] = {0, 0}, b[2] = {1, 1}, c[2] = {2, 2}, far[2] = {5, 0};
  const double along[2] = {1, 1};
  CGeArc arc;
  EXPECT_EQ(arc.Create3Pnt(a, b, c), 0);                       // collinear
  EXPECT_EQ(arc.CreateCSE(a, far, far, 1), 0);                 // start = end
  // A radius of 1e-7 counts as no radius, so the create call refuses it.
  EXPECT_EQ(arc.CreateCSEAngle(a, 1e-7, 0.0, 1.0), 0);         // no radius
  // along is parallel to the chord from a to c, which is (2, 2), so no circle through both points
  // can have that tangent.
  EXPECT_EQ(arc.CreateSESTan(a, c, along), 0);                 // tangent along the chord
  EXPECT_EQ(arc.CreateSEETan(a, c, along), 0);
  EXPECT_EQ(arc.CreateSERad(a, c, 0.0, 1), 0);
  EXPECT_EQ(arc.CreateSERad(a, a, 3.0, 1), 0);                 // no chord
  EXPECT_EQ(arc.CreateSEAngle(a, a, 0.0), 0);
  // A zero sweep would need an infinite radius, a zero chord a zero one: both refused.
  EXPECT_EQ(arc.CreateSEAngle(a, far, 0.0), 0);
  EXPECT_EQ(arc.CreateSEAngle(a, a, 1.0), 0);
  // A full 2pi turn must end where it starts, so it cannot join two distinct points.
  EXPECT_EQ(arc.CreateSEAngle(a, far, 2 * std::numbers::pi), 0);
  // The angle form keeps its data even when the sweep is too small.
  EXPECT_EQ(arc.CreateCSEAngle(kC, 2.0, 0.5, 0.5), 0);
  // The value 2.0 can only come from this failed call, which shows that a refused create still
  // overwrites the members.
  EXPECT_DOUBLE_EQ(arc.m_dRadius, 2.0);
}

// A radius of 1 is below half the chord (4 / 2 = 2). Instead of failing, the radius is raised to
// 2, which gives a half circle with |sweep| = pi.
TEST_F(ArcTest, RadiusBelowHalfChordGivesHalfCircle) {
  const double s[2] = {0, 0}, e[2] = {4, 0};
  CGeArc arc;
  ASSERT_EQ(arc.CreateSERad(s, e, 1.0, 1), 1);
  EXPECT_NEAR(arc.m_dRadius, 2.0, 1e-12);
  EXPECT_NEAR(std::fabs(arc.m_dSweep), std::numbers::pi, 1e-9);
}

TEST_F(ArcTest, DefaultArcIsZeroed) {
  CGeArc arc;
  EXPECT_EQ(arc.m_ptCenter[0], 0.0);
  EXPECT_EQ(arc.m_ptCenter[1], 0.0);
  EXPECT_EQ(arc.m_dRadius, 0.0);
  EXPECT_EQ(arc.m_vStart[0], 0.0);
  EXPECT_EQ(arc.m_vStart[1], 0.0);
  EXPECT_EQ(arc.m_dSweep, 0.0);
  // An arc that was never discretised has no point buffer.
  EXPECT_EQ(arc.SWPoints(), nullptr);
  EXPECT_EQ(arc.EvTotalArcLength(), 0.0);
}

// The step is a fraction of the parameter, one over the segment count. Take r = 10 and tol = 0.01:
// acos(1 - 0.001) is about 0.0447, so (pi/2) / 0.0894 is about 17.6, which truncates to 17, plus
// one gives 18.
TEST_F(ArcTest, DiscreteStepFollowsTheChordRule) {
  const double o[2] = {0, 0};
  struct Case {
    double r, sweep, tol, step;
  } cases[] = {
      {10, std::numbers::pi / 2, 0.01, 1.0 / 18},  // trunc((pi/2)/(2 acos 0.999)) + 1
      {10, std::numbers::pi / 2, 20, 0.1},         // tolerance above the radius
      {10, 0.01, 0.01, 1.0 / 8},      // raised to eight segments
      {0, 1.0, 0.01, 0.1},            // degenerate radius
  };
  for (const auto& c : cases) {
    CGeArc arc;
    // The arc is built with radius 1 and then the radius is overwritten, so that the zero radius,
    // which the create call would refuse, can still reach GetDiscStep.
    arc.CreateCSEAngle(o, 1.0, 0.0, c.sweep);
    arc.m_dRadius = c.r;
    // Starting at -1 means a step that is never written fails the comparison.
    double step = -1;
    EXPECT_EQ(arc.GetDiscStep(c.tol, step), 1);
    EXPECT_NEAR(step, c.step, 1e-12) << c.r << " " << c.tol;
  }
  // A zero tolerance asks for infinitely many segments; the count stays bounded.
  CGeArc arc = MakeArc(o, 10, 0, std::numbers::pi);
  double step = 0;
  arc.GetDiscStep(0.0, step);
  EXPECT_GT(step, 0.0);
  EXPECT_TRUE(std::isfinite(step));
}

// The point count follows trunc(sweep / acos(1 - tol / r)) + 1. For pi/2 that is 1.5708 / 0.0447,
// about 35.1, so 36 points. The negative quarter turn gives the same count.
TEST_F(ArcTest, DiscretePointCountsAndChordError) {
  struct Case {
    double r, a0, sweep, tol;
    int points;  // -1: only check the chord error
  } cases[] = {
      {10, 0, 2 * std::numbers::pi, 0.01, 141},     // trunc(2pi / acos(0.999)) + 1
      {10, 0, std::numbers::pi / 2, 0.01, 36},
      {10, 1, -std::numbers::pi / 2, 0.01, 36},
      {10, 0, 0.1, 0.01, 6},           // raised to five segments
      {10, 0, std::numbers::pi, 0.001, -1},         // tolerance below the 0.005 floor
      {0.001, 0, 2 * std::numbers::pi, 0.01, 6},    // radius far below the tolerance
      {250, 0.4, 3.0, 0.05, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "r=" << c.r << " sweep=" << c.sweep);
    // The arc is built from a start angle and its sweep, so negative sweeps produce clockwise
    // arcs.
    CGeArc arc = MakeArc(kC, c.r, c.a0, c.a0 + c.sweep);
    arc.Discrete(c.tol);
    ASSERT_NE(arc.SWPoints(), nullptr);
    if (c.points > 0) {
      EXPECT_EQ(arc.SWCount(), c.points);
    }
    // Tolerances below 0.005 are held to 0.005. This is why the 0.001 case is judged against
    // 0.005.
    const double m = std::max(c.tol, 0.005);
    double s[2], e[2];
    arc.GetStartPoint(s);
    arc.GetEndPoint(e);
    // The first and last buffer points must sit on the arc's computed end points.
    EXPECT_NEAR(Dist(arc.SWPoints()[0], s), 0.0, 1e-4);
    EXPECT_NEAR(Dist(arc.SWPoints()[arc.SWCount() - 1], e), 0.0, 1e-4);
    for (int i = 0; i + 1 < arc.SWCount(); ++i) {
      const double* p = arc.SWPoints()[i];
      const double* q = arc.SWPoints()[i + 1];
      ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
      const double mid[2] = {0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1])};
      // The sagitta is r minus the distance from the centre to the chord midpoint, and it is the
      // widest gap between a segment and the arc.
      EXPECT_LE(c.r - Dist(mid, kC), m + 1e-4) << i;
    }
  }
}

// A radius of 1e12 with zero tolerance would need an enormous count; it must stay between 6 and
// 100001 points.
TEST_F(ArcTest, HugeRadiusStaysBounded) {
  CGeArc arc = MakeArc(kC, 1e12, 0, 2 * std::numbers::pi);
  arc.Discrete(0.0);
  ASSERT_NE(arc.SWPoints(), nullptr);
  EXPECT_LE(arc.SWCount(), 100001);
  EXPECT_GE(arc.SWCount(), 6);
}

TEST_F(ArcTest, LengthsAndParameters) {
  // Radius 3 with a sweep of -2 (clockwise) gives a length of 3 * 2 = 6.
  CGeArc arc = MakeArc(kC, 3.0, 0.5, 0.5 - 2.0);
  EXPECT_NEAR(arc.EvTotalArcLength(), 6.0, 1e-12);
  // The section from parameter 0.75 back to 0.25 is half of the arc, 3, even though the bounds are
  // given in descending order.
  EXPECT_NEAR(arc.EvArcLength(0.75, 0.25, 1), 3.0, 1e-12);
  EXPECT_NEAR(geCurveLength(&arc, 0.5, 1), 3.0, 1e-12);
  double t = -1;
  unsigned seg = 0;
  // 1.5 / 6 = 0.25 of the arc, on the only segment, 1.
  ASSERT_EQ(arc.EvParam(1.5, t, seg), 1);
  EXPECT_NEAR(t, 0.25, 1e-12);
  EXPECT_EQ(seg, 1u);
  // A length beyond the arc's total of 6 is clamped to the end, t = 1.
  ASSERT_EQ(arc.EvParam(100.0, t, seg), 1);
  EXPECT_NEAR(t, 1.0, 1e-12);
  // A zero-length arc has no parameter for a length.
  CGeArc flat;
  // With a zero sweep the arc has zero length, although its centre and radius are still stored.
  flat.CreateCSEAngle(kC, 3.0, 0.5, 0.5);
  t = -7;
  EXPECT_EQ(flat.EvParam(1.0, t, seg), 0);
  // On failure t is left as it was.
  EXPECT_EQ(t, -7);
}

TEST_F(ArcTest, DerivativesMatchFiniteDifferences) {
  // The sweep is -2.1, so |d1| = r * |sweep| = 4.2 per unit of t.
  CGeArc arc = MakeArc(kC, 2.0, 0.2, -1.9);
  const double t = 0.37, h = 1e-6;
  double p[2], d1[2], d2[2], pa[2], pb[2], da[2], db[2], tmp[2];
  // Central differences with h = 1e-6 check the first derivative against positions and the second
  // derivative against first derivatives; the second check gets the looser bound.
  arc.Ev2Der(t, p, d1, d2, 1);
  arc.EvPos(t - h, pa, 1);
  arc.EvPos(t + h, pb, 1);
  // tmp only receives the discarded positions.
  arc.Ev1Der(t - h, tmp, da, 1);
  arc.Ev1Der(t + h, tmp, db, 1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(d1[k], (pb[k] - pa[k]) / (2 * h), 1e-5);
    EXPECT_NEAR(d2[k], (db[k] - da[k]) / (2 * h), 1e-4);
  }
  // The tangent vector has the radius' length and points along the travel.
  double v[2];
  arc.GetTanVecAt(t, v, 1);
  // The tangent vector's length is the radius, 2, not |d1| = 4.2, so it is not the parameter
  // derivative.
  EXPECT_NEAR(std::hypot(v[0], v[1]), 2.0, 1e-12);
  EXPECT_GT(v[0] * d1[0] + v[1] * d1[1], 0.0);
}

TEST_F(ArcTest, IsPointOnAndPreciseBox) {
  CGeArc arc = MakeArc(kC, kR, 0.3, 2.0);
  double t = -1;
  // Angle 1.15 is halfway between 0.3 and 2.0, so it must map to t = 0.5.
  const auto mid = P(1.15);
  ASSERT_EQ(arc.IsPointOn(mid.data(), t), 1);
  EXPECT_NEAR(t, 0.5, 1e-9);
  EXPECT_EQ(arc.IsPointOn(P(3.0).data(), t), 0);  // on the circle, off the arc
  // This point is 0.02 beyond the circle at angle 0, which also lies outside the arc's angle
  // range.
  const double off[2] = {kC[0] + kR + 0.02, kC[1]};
  EXPECT_EQ(arc.IsPointOn(off, t), 0);
  // The box holds the top of the circle (angle pi/2 lies on the arc) and both ends only.
  arc.CalcPreciseBox2d();
  // The top is reached because pi/2 lies in [0.3, 2.0].
  EXPECT_NEAR(arc.m_box.max[1], kC[1] + kR, 1e-12);
  // cos 0.3 is larger than cos 2.0, so the start gives the largest x.
  EXPECT_NEAR(arc.m_box.max[0], P(0.3)[0], 1e-12);
  EXPECT_NEAR(arc.m_box.min[0], P(2.0)[0], 1e-12);
  // sin 0.3 (about 0.296) is below sin 2.0 (about 0.909), so the start also gives the lowest y.
  EXPECT_NEAR(arc.m_box.min[1], P(0.3)[1], 1e-12);
}

TEST_F(ArcTest, NearestPointAgreesWithSampling) {
  // The sweep is 3.3 and the length about 16.5, so the 20001 samples below are about 0.0008 apart,
  // well inside the 1e-3 bound.
  CGeArc arc = MakeArc(kC, kR, -0.7, 2.6);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-12.0, 12.0);
  for (int k = 0; k < 200; ++k) {
    const double q[2] = {kC[0] + u(rng), kC[1] + u(rng)};
    // At the centre every point of the circle is equally near, so the nearest point is not unique.
    if (Dist(q, kC) < 0.01) continue;
    double best = 1e12;
    for (int i = 0; i <= 20000; ++i) {
      double p[2];
      arc.EvPos(i / 20000.0, p, 1);
      best = std::min(best, Dist(p, q));
    }
    double nearPt[2], t = 0, dist = 1e12;
    unsigned seg = 0;
    ASSERT_EQ(arc.GetNearestPoint(q, nearPt, t, seg, dist), 1);
    EXPECT_NEAR(dist, best, 1e-3);
    double at[2];
    arc.EvPos(t, at, 1);
    // The returned parameter must evaluate back to the returned point.
    EXPECT_NEAR(Dist(at, nearPt), 0.0, 1e-6);
  }
}

TEST_F(ArcTest, TangentPointsFromOutsideMatchTheClosedForm) {
  const double o[2] = {0, 0};
  // The arc runs from -3 to 3 radians, a sweep of 6, so angle a has parameter (a + 3) / 6.
  CGeArc arc = MakeArc(o, 5.0, -3.0, 3.0);
  const double from[2] = {13.0, 0.0};
  // In the 5-12-13 right triangle the touching points are (25/13, ±60/13), about (1.923, ±4.615).
  const double phi = std::acos(5.0 / 13.0);  // touching points at +-phi
  for (double sign : {1.0, -1.0}) {
    // phi is about 1.176, which gives t of about 0.696 and 0.304; the 0.01 nudge starts the search
    // off the answer.
    double t = (sign * phi + 3.0) / 6.0 + 0.01 * sign;  // guess near the wanted one
    int seg = 0;
    double touch[2];
    ASSERT_EQ(arc.GetTanPt(from, t, seg, touch), 1);
    // An arc has a single segment, numbered 1.
    EXPECT_EQ(seg, 1);
    EXPECT_NEAR(touch[0], 5.0 * std::cos(phi), 1e-9);
    EXPECT_NEAR(touch[1], sign * 5.0 * std::sin(phi), 1e-9);
    // The radius at the touching point is perpendicular to the line from `from`.
    EXPECT_NEAR(touch[0] * (touch[0] - from[0]) + touch[1] * (touch[1] - from[1]), 0.0, 1e-8);
  }
  // From inside there is no tangent; from a point on the arc it is that point.
  const double inside[2] = {1, 1};
  double t = 0;
  int seg = 0;
  double touch[2];
  EXPECT_EQ(arc.GetTanPt(inside, t, seg, touch), 0);
  const double on[2] = {5.0, 0.0};
  ASSERT_EQ(arc.GetTanPt(on, t, seg, touch), 1);
  // (5, 0) is at angle 0, whose parameter is (0 + 3) / 6 = 0.5.
  EXPECT_NEAR(t, 0.5, 1e-9);
}

TEST_F(ArcTest, SplitOffsetAndReverse) {
  CGeArc arc = MakeArc(kC, kR, 0.3, 2.0);
  CGeCurve* out[2] = {nullptr, nullptr};
  // A parameter outside [0, 1] produces no pieces.
  arc.Split(1.5, out, 0, 0);
  EXPECT_EQ(out[0], nullptr);
  EXPECT_EQ(out[1], nullptr);
  arc.Split(0.25, out, 0, 0);
  std::unique_ptr<CGeCurve> a(out[0]), b(out[1]);
  ASSERT_TRUE(a && b);
  double p[2], q[2];
  a->GetEndPoint(p);
  b->GetStartPoint(q);
  EXPECT_NEAR(Dist(p, q), 0.0, 1e-9);
  EXPECT_NEAR(Dist(p, P(0.3 + 0.25 * 1.7).data()), 0.0, 1e-9);
  EXPECT_NEAR(a->EvTotalArcLength() + b->EvTotalArcLength(), arc.EvTotalArcLength(), 1e-9);
  // A split this close to the start gives no first piece, only a second piece covering the whole
  // arc.
  arc.Split(0.00005, out, 0, 0);
  EXPECT_EQ(out[0], nullptr);
  std::unique_ptr<CGeCurve> whole(out[1]);
  ASSERT_TRUE(whole);
  EXPECT_NEAR(whole->EvTotalArcLength(), arc.EvTotalArcLength(), 1e-12);

  // Positive distances go to the left of the travel: inwards for a counter-clockwise arc.
  std::unique_ptr<CGeCurve> in(arc.Offset(1.0));
  ASSERT_TRUE(in);
  EXPECT_NEAR(static_cast<CGeArc*>(in.get())->m_dRadius, 4.0, 1e-12);
  // Offsetting a radius-5 counter-clockwise arc inwards by 5 would leave radius 0, so nullptr is
  // returned.
  EXPECT_EQ(arc.Offset(kR), nullptr);
  // From 2.0 to 0.3 the sweep is -1.7, clockwise, so the positive offset goes outwards to radius
  // 6.
  CGeArc cw = MakeArc(kC, kR, 2.0, 0.3);
  std::unique_ptr<CGeCurve> out2(cw.Offset(1.0));
  EXPECT_NEAR(static_cast<CGeArc*>(out2.get())->m_dRadius, 6.0, 1e-12);

  double s0[2], e0[2], s1[2], e1[2];
  arc.GetStartPoint(s0);
  arc.GetEndPoint(e0);
  arc.Reverse();
  arc.GetStartPoint(s1);
  arc.GetEndPoint(e1);
  EXPECT_NEAR(Dist(s1, e0), 0.0, 1e-9);
  EXPECT_NEAR(Dist(e1, s0), 0.0, 1e-9);
  EXPECT_NEAR(arc.m_dSweep, -1.7, 1e-12);
  ASSERT_NE(arc.SWPoints(), nullptr);
  // Reversing also reverses the buffer, whose first point is now the new start.
  EXPECT_NEAR(Dist(arc.SWPoints()[0], s1), 0.0, 1e-5);
}

TEST_F(ArcTest, TransformsKeepDataAndBufferTogether) {
  const double pivot[2] = {-1.0, 0.5};
  const double axis[2] = {1.0, 1.0};
  const double shift[2] = {3.0, -2.0};
  auto check = [](CGeArc& arc) {
    ASSERT_NE(arc.SWPoints(), nullptr);
    double s[2], e[2];
    arc.GetStartPoint(s);
    arc.GetEndPoint(e);
    EXPECT_NEAR(Dist(arc.SWPoints()[0], s), 0.0, 1e-4);
    EXPECT_NEAR(Dist(arc.SWPoints()[arc.SWCount() - 1], e), 0.0, 1e-4);
  };
  CGeArc arc = MakeArc(kC, kR, 0.3, 2.0);
  arc.Discrete(0.01);
  arc.Translate(shift);
  check(arc);
  arc.Rotate(pivot, 0.8);
  check(arc);
  // Rotation keeps the length at 5 * 1.7 = 8.5.
  EXPECT_NEAR(arc.EvTotalArcLength(), kR * 1.7, 1e-9);
  arc.Mirror(pivot, axis);
  check(arc);
  EXPECT_LT(arc.m_dSweep, 0.0);  // a mirror image turns the other way
  EXPECT_NEAR(arc.EvTotalArcLength(), kR * 1.7, 1e-9);
  const double f[2] = {2.0, 2.0};
  EXPECT_EQ(arc.Scale(pivot, f), &arc);
  check(arc);
  EXPECT_NEAR(arc.m_dRadius, 2 * kR, 1e-9);
  const double zero[2] = {0.0, 1.0};
  // Factors {0, 1} are refused with nullptr.
  EXPECT_EQ(arc.Scale(pivot, zero), nullptr);
  // The rows give x' = -y + 4 and y' = x - 1.
  const double rot[3][3] = {{0, -1, 4}, {1, 0, -1}, {0, 0, 1}};  // quarter turn and a move
  const double lenBefore = arc.EvTotalArcLength();
  arc.Transform(rot);
  check(arc);
  EXPECT_NEAR(arc.EvTotalArcLength(), lenBefore, 1e-9);
}

TEST_F(ArcTest, MirroredFullTurnMovesItsCentre) {
  CGeArc arc = MakeArc(kC, 2.0, 0.0, 2 * std::numbers::pi);
  arc.Discrete(0.01);
  const double o[2] = {0, 0}, axis[2] = {0, 1};
  arc.Mirror(o, axis);
  // Mirroring in the y axis through the origin sends the centre (1, 2) to (-1, 2).
  EXPECT_NEAR(arc.m_ptCenter[0], -kC[0], 1e-12);
  EXPECT_NEAR(arc.m_ptCenter[1], kC[1], 1e-12);
  EXPECT_NEAR(arc.m_dSweep, -2 * std::numbers::pi, 1e-12);
  double s[2];
  arc.GetStartPoint(s);
  EXPECT_NEAR(Dist(arc.SWPoints()[0], s), 0.0, 1e-5);
}

// Both directions are checked, and only the start or only the end is moved, by small offsets.
TEST_F(ArcTest, MovingAnEndKeepsTheOtherEndAndItsTangent) {
  for (double sweep : {1.7, -1.7}) {
    CGeArc arc = MakeArc(kC, kR, 0.3, 0.3 + sweep);
    double e0[2], te0[2], s0[2], ts0[2];
    arc.GetEndPoint(e0);
    arc.GetTanVecAt(1.0, te0, 1);
    arc.GetStartPoint(s0);
    arc.GetTanVecAt(0.0, ts0, 1);
    const double newStart[2] = {s0[0] + 0.2, s0[1] - 0.1};
    arc.ModifyStartPoint(newStart);
    double e1[2], te1[2], s1[2];
    arc.GetEndPoint(e1);
    arc.GetTanVecAt(1.0, te1, 1);
    arc.GetStartPoint(s1);
    EXPECT_NEAR(Dist(s1, newStart), 0.0, 1e-9);
    EXPECT_NEAR(Dist(e1, e0), 0.0, 1e-9);
    // A cosine above 0.999 keeps the end tangent's direction within about 2.6 degrees.
    EXPECT_GT((te0[0] * te1[0] + te0[1] * te1[1]) / (std::hypot(te0[0], te0[1]) * std::hypot(te1[0], te1[1])), 0.999);
    EXPECT_LT(std::fabs(arc.m_dSweep), std::numbers::pi);  // still the short arc, not its complement

    CGeArc arc2 = MakeArc(kC, kR, 0.3, 0.3 + sweep);
    const double newEnd[2] = {e0[0] - 0.1, e0[1] + 0.2};
    arc2.ModifyEndPoint(newEnd);
    double s2[2], ts2[2], e2[2];
    arc2.GetStartPoint(s2);
    arc2.GetTanVecAt(0.0, ts2, 1);
    arc2.GetEndPoint(e2);
    EXPECT_NEAR(Dist(s2, s0), 0.0, 1e-9);
    EXPECT_NEAR(Dist(e2, newEnd), 0.0, 1e-9);
    EXPECT_GT((ts0[0] * ts2[0] + ts0[1] * ts2[1]) / (std::hypot(ts0[0], ts0[1]) * std::hypot(ts2[0], ts2[1])), 0.999);
  }
}

}  // namespace

}  // namespace arc_test
