// Bezier-segment intersections against dense subdivision, incidence checks and touching,
// overlap and reversal cases.
#include "platform/numora/Inter.h"

#include "platform/numora/Bezier.h"
#include "platform/numora/Ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include <numbers>

namespace inter_bez_test {

namespace {

using Seg = double[4][2];

struct Pt {
  double x, y;
};

// Samples the segment at the n + 1 parameters t = i/n from 0 to 1 inclusive, so n = 4 gives t = 0,
// 0.25, 0.5, 0.75, 1 and four chords; a larger n brings the brute-force crossings closer to the
// curve.
std::vector<Pt> Polyline(const double seg[4][2], int n) {
  std::vector<Pt> out;
  for (int i = 0; i <= n; ++i) {
    double p[2];
    BEZ_EvPos(seg, static_cast<double>(i) / n, p);
    out.push_back({p[0], p[1]});
  }
  return out;
}

// Twice the signed area of triangle abc: positive when c is left of the directed line a→b,
// negative when right, zero when collinear; a = (0,0), b = (1,0), c = (0,1) gives 1.
double Orient(const Pt& a, const Pt& b, const Pt& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Crossing points of two polylines: the brute-force answer.
std::vector<Pt> PolylineCrossings(const std::vector<Pt>& a, const std::vector<Pt>& b) {
  std::vector<Pt> out;
  // Each chord of a is tested against each chord of b, so the cost is the product of the chord
  // counts.
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    const double ax0 = std::min(a[i].x, a[i + 1].x), ax1 = std::max(a[i].x, a[i + 1].x);
    const double ay0 = std::min(a[i].y, a[i + 1].y), ay1 = std::max(a[i].y, a[i + 1].y);
    for (size_t j = 0; j + 1 < b.size(); ++j) {
      // Bounding boxes that do not overlap cannot cross, so the orientation tests are skipped for
      // them.
      if (std::max(b[j].x, b[j + 1].x) < ax0 || std::min(b[j].x, b[j + 1].x) > ax1 ||
          std::max(b[j].y, b[j + 1].y) < ay0 || std::min(b[j].y, b[j + 1].y) > ay1)
        continue;
      const double d1 = Orient(a[i], a[i + 1], b[j]), d2 = Orient(a[i], a[i + 1], b[j + 1]);
      const double d3 = Orient(b[j], b[j + 1], a[i]), d4 = Orient(b[j], b[j + 1], a[i + 1]);
      // The chords cross only if each one's ends lie on opposite sides of the other's line; an
      // orientation of exactly zero falls on the non-positive side.
      if ((d1 > 0) == (d2 > 0) || (d3 > 0) == (d4 > 0)) continue;
      // d3 and d4 are scaled signed distances of a's chord ends from b's line, so the zero lies at
      // fraction d3 / (d3 − d4) along a's chord; d3 = 2, d4 = −6 gives s = 0.25, and opposite
      // signs keep the divisor nonzero.
      const double s = d3 / (d3 - d4);
      out.push_back({a[i].x + s * (a[i + 1].x - a[i].x), a[i].y + s * (a[i + 1].y - a[i].y)});
    }
  }
  return out;
}

// All four control points get coordinates drawn uniformly from [−spread, spread).
void RandomSeg(std::mt19937& rng, double seg[4][2], double spread = 10.0) {
  std::uniform_real_distribution<double> u(-spread, spread);
  for (int i = 0; i < 4; ++i) seg[i][0] = u(rng), seg[i][1] = u(rng);
}

// Every expected point has a record within tol and the counts agree.
void ExpectSamePoints(const std::vector<Pt>& expect, const _tagInterPnt* recs, int n, double tol) {
  ASSERT_EQ(static_cast<int>(expect.size()), n);
  for (const Pt& e : expect) {
    const bool found = std::any_of(recs, recs + n, [&](const _tagInterPnt& r) {
      return std::hypot(r.x - e.x, r.y - e.y) <= tol;
    });
    EXPECT_TRUE(found) << "(" << e.x << ", " << e.y << ") missing";
  }
}

// Records must be non-decreasing in the Bezier's parameter: t1 when the Bezier is the first curve,
// as in Inter_BezBez, otherwise t2.
void ExpectIncreasing(const _tagInterPnt* recs, int n, bool bezierFirst) {
  for (int i = 1; i < n; ++i) {
    EXPECT_LE(bezierFirst ? recs[i - 1].t1 : recs[i - 1].t2, bezierFirst ? recs[i].t1 : recs[i].t2);
  }
}

TEST(InterBezier, LineAgainstDenseSubdivision) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> u(-10, 10);
  int total = 0;
  for (int k = 0; k < 80; ++k) {
    Seg seg;
    RandomSeg(rng, seg);
    // p0 and p1 set the line's position and direction; the line is treated as unbounded, not as
    // the chord p0–p1.
    const double p0[2] = {u(rng), u(rng)}, p1[2] = {u(rng), u(rng)};
    // The carrier line, long enough to cover the segment.
    const double dx = p1[0] - p0[0], dy = p1[1] - p0[1], l = std::hypot(dx, dy);
    // All points lie in [−10, 10]², at most 20√2 ≈ 28.3 apart, so 100 units each way from p0 along
    // the unit direction covers every point of the segment.
    const std::vector<Pt> line = {{p0[0] - 100 * dx / l, p0[1] - 100 * dy / l},
                                  {p0[0] + 100 * dx / l, p0[1] + 100 * dy / l}};
    const std::vector<Pt> expect = PolylineCrossings(Polyline(seg, 4000), line);
    // Starting at −1 shows whether the call writes n at all.
    int n = -1;
    _tagInterPnt recs[kInterLineBezMax];
    // The call returns 1 when it finds at least one point and 0 otherwise.
    EXPECT_EQ(expect.empty() ? 0 : 1, Inter_LineBez(p0, p1, seg, n, recs, 1e-9));
    ExpectSamePoints(expect, recs, n, 1e-3);
    ExpectIncreasing(recs, n, false);
    total += n;
    for (int i = 0; i < n; ++i) {
      double onBez[2];
      // The record's point must be the Bezier evaluated at t2 almost exactly, so x and y are taken
      // from the curve side.
      BEZ_EvPos(seg, recs[i].t2, onBez);
      EXPECT_NEAR(onBez[0], recs[i].x, 1e-12);
      EXPECT_NEAR(onBez[1], recs[i].y, 1e-12);
      // t1 is measured in units of p1 − p0 from p0 and may lie outside [0, 1].
      EXPECT_NEAR(p0[0] + recs[i].t1 * dx, recs[i].x, 1e-8);
      EXPECT_NEAR(p0[1] + recs[i].t1 * dy, recs[i].y, 1e-8);
      EXPECT_EQ(1, recs[i].seg1);
      EXPECT_EQ(1, recs[i].seg2);
    }
  }
  // Guards against the test passing with too few crossings to mean anything.
  EXPECT_GT(total, 30);
}

TEST(InterBezier, LineTouchingAndLyingOnTheSegment) {
  // At t = 0.5 the cubic gives x = (0 + 3·1 + 3·2 + 3)/8 = 1.5 and y = (0 + 3·2 + 3·2 + 0)/8 =
  // 1.5.
  const Seg arch = {{0, 0}, {1, 2}, {2, 2}, {3, 0}};  // peak (1.5, 1.5) at t = 0.5
  const double a[2] = {-1, 1.5}, b[2] = {4, 1.5};
  int n = 0;
  _tagInterPnt recs[kInterLineBezMax];
  // The horizontal line y = 1.5 is tangent at the peak; t1 = (1.5 − (−1)) / (4 − (−1)) = 0.5.
  ASSERT_EQ(1, Inter_LineBez(a, b, arch, n, recs));
  ASSERT_EQ(1, n);
  EXPECT_NEAR(0.5, recs[0].t2, 1e-6);
  EXPECT_NEAR(0.5, recs[0].t1, 1e-6);
  // Just above the peak by less than the tolerance still touches; by more it misses.
  const double a2[2] = {-1, 1.5 + 5e-7}, b2[2] = {4, 1.5 + 5e-7};
  // These expectations put the default tolerance between 5e-7 and 5e-6.
  EXPECT_EQ(1, Inter_LineBez(a2, b2, arch, n, recs));
  EXPECT_EQ(1, n);
  const double a3[2] = {-1, 1.5 + 5e-6}, b3[2] = {4, 1.5 + 5e-6};
  EXPECT_EQ(0, Inter_LineBez(a3, b3, arch, n, recs));
  EXPECT_EQ(0, n);
  // A straight segment on the line gives its end points.
  const Seg straight = {{1, 1}, {2, 2}, {3, 3}, {5, 5}};
  const double c[2] = {0, 0}, d[2] = {1, 1};
  // The control points lie on y = x, from (1,1) to (5,5); along the direction (1,1) from (0,0),
  // the end (5,5) is at t1 = 5.
  ASSERT_EQ(1, Inter_LineBez(c, d, straight, n, recs));
  ASSERT_EQ(2, n);
  // The shared stretch is reported by its ends, at exactly t2 = 0 and t2 = 1.
  EXPECT_EQ(0.0, recs[0].t2);
  EXPECT_EQ(1.0, recs[1].t2);
  EXPECT_NEAR(5.0, recs[1].t1, 1e-12);
  // Degenerate line.
  EXPECT_EQ(0, Inter_LineBez(c, c, arch, n, recs));
}

TEST(InterBezier, CircleAndEllipseAgainstDenseSubdivision) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-3, 3), rad(1, 6), ang(0, std::numbers::pi);
  int total = 0;
  for (int k = 0; k < 60; ++k) {
    Seg seg;
    RandomSeg(rng, seg, 6.0);
    const double c[2] = {u(rng), u(rng)};
    const double a = rad(rng), b = rad(rng), rot = ang(rng);
    const std::vector<Pt> bez = Polyline(seg, 2000);

    std::vector<Pt> circle, ellipse;
    for (int i = 0; i <= 2000; ++i) {
      double p[2];
      // With equal semi-axes and no rotation, E2D_EvPos samples the circle over its whole
      // parameter range [0, 1].
      E2D_EvPos(c, a, a, 0.0, i / 2000.0, p);
      circle.push_back({p[0], p[1]});
      E2D_EvPos(c, a, b, rot, i / 2000.0, p);
      ellipse.push_back({p[0], p[1]});
    }
    _tagInterPnt recs[kInterEllBezMax];
    // Unlike Inter_LineBez, the circle and ellipse calls return the record count directly.
    const int nc = Inter_CirBez(c, a, seg, recs, 1e-9);
    {
      SCOPED_TRACE("circle");
      ExpectSamePoints(PolylineCrossings(bez, circle), recs, nc, 1e-3);
      ExpectIncreasing(recs, nc, false);
      for (int i = 0; i < nc; ++i) {
        EXPECT_NEAR(a, std::hypot(recs[i].x - c[0], recs[i].y - c[1]), 1e-9);
        double onCircle[2];
        // t1 is the circle's own parameter in the same convention that E2D_EvPos takes.
        E2D_EvPos(c, a, a, 0.0, recs[i].t1, onCircle);
        EXPECT_NEAR(onCircle[0], recs[i].x, 1e-9);
        EXPECT_NEAR(onCircle[1], recs[i].y, 1e-9);
      }
    }
    const int ne = Inter_EllBezEx(c, a, b, rot, seg, recs, 1e-9);
    {
      SCOPED_TRACE("ellipse");
      ExpectSamePoints(PolylineCrossings(bez, ellipse), recs, ne, 1e-3);
      ExpectIncreasing(recs, ne, false);
      for (int i = 0; i < ne; ++i) {
        double foot[2], uu, d;
        // The nearest-point query reports success with 1; a point on the ellipse has distance near
        // zero, and its parameter uu must equal t1.
        ASSERT_EQ(1, E2D_GetNearestPt(c, a, b, rot, &recs[i].x, foot, uu, d));
        EXPECT_LE(d, 1e-9);
        EXPECT_NEAR(uu, recs[i].t1, 1e-9);
      }
      _tagInterPnt first;
      // Inter_EllBez gives only one record, which must match the first record of the Ex call
      // (smallest t2) exactly.
      EXPECT_EQ(ne > 0 ? 1 : 0, Inter_EllBez(c, a, b, rot, seg, first, 1e-9));
      if (ne > 0) {
        EXPECT_EQ(recs[0].t2, first.t2);
      }
    }
    total += nc + ne;
  }
  EXPECT_GT(total, 80);
}

TEST(InterBezier, CircleTouchingASegment) {
  const Seg arch = {{0, 0}, {1, 2}, {2, 2}, {3, 0}};  // peak (1.5, 1.5)
  // The circle's lowest point is (1.5, 1.5), the arch's peak, so they touch there.
  const double c[2] = {1.5, 2.5};
  _tagInterPnt recs[kInterCirBezMax];
  ASSERT_EQ(1, Inter_CirBez(c, 1.0, arch, recs));
  EXPECT_NEAR(0.5, recs[0].t2, 1e-5);
  // Straight below the centre is three quarters of a turn counterclockwise from +x, hence t1 =
  // 0.75.
  EXPECT_NEAR(0.75, recs[0].t1, 1e-9);  // straight below the centre
  // Radius 0.99 stops 0.01 short of the peak, far beyond the tolerance.
  EXPECT_EQ(0, Inter_CirBez(c, 0.99, arch, recs));
}

TEST(InterBezier, BezierPairsAgainstDenseSubdivision) {
  std::mt19937 rng(99);
  int total = 0;
  for (int k = 0; k < 60; ++k) {
    Seg s1, s2;
    RandomSeg(rng, s1);
    RandomSeg(rng, s2);
    _tagInterPnt recs[kInterBezBezMax];
    const int n = Inter_BezBez(s1, s2, recs, 1e-9);
    SCOPED_TRACE(k);
    ExpectSamePoints(PolylineCrossings(Polyline(s1, 3000), Polyline(s2, 3000)), recs, n, 1e-3);
    ExpectIncreasing(recs, n, true);
    total += n;
    for (int i = 0; i < n; ++i) {
      double p[2], q[2];
      BEZ_EvPos(s1, recs[i].t1, p);
      BEZ_EvPos(s2, recs[i].t2, q);
      // Both parameters must map to the same point, and x, y must be the first curve's point.
      EXPECT_LE(std::hypot(p[0] - q[0], p[1] - q[1]), 1e-9);
      EXPECT_LE(std::hypot(p[0] - recs[i].x, p[1] - recs[i].y), 1e-12);
    }
    // Reversed arguments: the same points with the curve fields exchanged.
    _tagInterPnt rev[kInterBezBezMax];
    // Swapping the arguments keeps the count; after SwapIntPnt each reversed record must match
    // some original, since the order is by the other curve's parameter.
    ASSERT_EQ(n, Inter_BezBez(s2, s1, rev, 1e-9));
    for (int i = 0; i < n; ++i) {
      SwapIntPnt(rev[i]);
      const bool found = std::any_of(recs, recs + n, [&](const _tagInterPnt& r) {
        return std::fabs(r.t1 - rev[i].t1) < 1e-8 && std::fabs(r.t2 - rev[i].t2) < 1e-8;
      });
      EXPECT_TRUE(found);
    }
  }
  EXPECT_GT(total, 40);
}

TEST(InterBezier, NineCrossings) {
  // The graphs y = 3(x³ − x) and x = 3(y³ − y) over [−1.2, 1.2] cross nine times, the most
  // two cubics can.
  const Seg a = {{-1.2, -1.584}, {-0.4, 6.384}, {0.4, -6.384}, {1.2, 1.584}};
  // The same curve with x and y exchanged, i.e. mirrored in y = x.
  const Seg b = {{-1.584, -1.2}, {6.384, -0.4}, {-6.384, 0.4}, {1.584, 1.2}};
  _tagInterPnt recs[kInterBezBezMax];
  const int n = Inter_BezBez(a, b, recs, 1e-9);
  // Nine points fill the buffer exactly.
  EXPECT_EQ(kInterBezBezMax, n);
  ExpectSamePoints(PolylineCrossings(Polyline(a, 5000), Polyline(b, 5000)), recs, n, 1e-3);
}

TEST(InterBezier, TouchingAndSharedStretches) {
  const Seg arch = {{0, 0}, {1, 2}, {2, 2}, {3, 0}};  // peak (1.5, 1.5)
  // At t = 0.5 the valley gives y = (3 + 3·1 + 3·1 + 3)/8 = 1.5, meeting the arch's peak.
  const Seg valley = {{0, 3}, {1, 1}, {2, 1}, {3, 3}};  // bottom (1.5, 1.5)
  _tagInterPnt recs[kInterBezBezMax];
  ASSERT_EQ(1, Inter_BezBez(arch, valley, recs));
  EXPECT_NEAR(1.5, recs[0].x, 1e-6);
  EXPECT_NEAR(1.5, recs[0].y, 1e-9);
  EXPECT_NEAR(0.5, recs[0].t1, 1e-5);

  // A segment against its own first half: the shared stretch's ends.
  Seg left, right;
  // left covers the arch from t = 0 to 0.5, reparameterised to [0, 1].
  BEZ_Split(arch, 0.5, left, right);
  // The stretch ends match arch t1 = 0 with left t2 = 0, and arch t1 = 0.5 with left t2 = 1.
  ASSERT_EQ(2, Inter_BezBez(arch, left, recs));
  EXPECT_NEAR(0.0, recs[0].t1, 1e-9);
  EXPECT_NEAR(0.0, recs[0].t2, 1e-9);
  EXPECT_NEAR(0.5, recs[1].t1, 1e-7);
  EXPECT_NEAR(1.0, recs[1].t2, 1e-9);
  // A curve against itself gives its own ends, exactly at 0 and 1.
  ASSERT_EQ(2, Inter_BezBez(arch, arch, recs));
  EXPECT_EQ(0.0, recs[0].t1);
  EXPECT_EQ(1.0, recs[1].t1);

  const Seg reversed = {{3, 0}, {2, 2}, {1, 2}, {0, 0}};
  // Records are ordered by t1, so the reversed curve's t2 runs from 1 down to 0.
  ASSERT_EQ(2, Inter_BezBez(arch, reversed, recs));
  EXPECT_NEAR(1.0, recs[0].t2, 1e-9);
  EXPECT_NEAR(0.0, recs[1].t2, 1e-9);
  // A copy moved by less than the tolerance shares the whole stretch; by more, nothing.
  Seg shifted;
  // A shift of 1e-7 is within the default tolerance; a shift of 1e-5 is not.
  for (int i = 0; i < 4; ++i) shifted[i][0] = arch[i][0], shifted[i][1] = arch[i][1] + 1e-7;
  ASSERT_EQ(2, Inter_BezBez(arch, shifted, recs));
  EXPECT_NEAR(0.0, recs[0].t1, 1e-9);
  EXPECT_NEAR(1.0, recs[1].t1, 1e-9);
  for (int i = 0; i < 4; ++i) shifted[i][1] = arch[i][1] + 1e-5;
  EXPECT_EQ(0, Inter_BezBez(arch, shifted, recs));

  // Far apart.
  const Seg away = {{10, 10}, {11, 12}, {12, 12}, {13, 10}};
  EXPECT_EQ(0, Inter_BezBez(arch, away, recs));
}

TEST(InterBezier, HostileInputFailsCleanly) {
  const double nan = std::nan("");
  const Seg arch = {{0, 0}, {1, 2}, {2, 2}, {3, 0}};
  const Seg bad = {{0, 0}, {nan, 2}, {2, 2}, {3, 0}};
  const Seg huge = {{-1e300, 0}, {1e300, 1e300}, {-1e300, -1e300}, {1e300, 0}};
  const Seg point = {{1.5, 1.5}, {1.5, 1.5}, {1.5, 1.5}, {1.5, 1.5}};
  _tagInterPnt recs[kInterBezBezMax];
  // A NaN control point yields no records.
  EXPECT_EQ(0, Inter_BezBez(arch, bad, recs));
  // A NaN tolerance yields none, even for coincident curves.
  EXPECT_EQ(0, Inter_BezBez(arch, arch, recs, nan));
  // Extreme coordinates may give any count, but never more than the buffer holds.
  EXPECT_LE(Inter_BezBez(arch, huge, recs), kInterBezBezMax);
  // A segment shrunk to a point on the other curve touches it there.
  ASSERT_EQ(1, Inter_BezBez(arch, point, recs));
  EXPECT_NEAR(0.5, recs[0].t1, 1e-6);
  int n = -1;
  const double a[2] = {0, 0}, b[2] = {1, nan};
  // A NaN line end yields 0 and n is set to 0.
  EXPECT_EQ(0, Inter_LineBez(a, b, arch, n, recs));
  EXPECT_EQ(0, n);
  const double c[2] = {1, 1};
  // A NaN or negative radius, or a zero semi-axis, yields no records.
  EXPECT_EQ(0, Inter_CirBez(c, nan, arch, recs));
  EXPECT_EQ(0, Inter_CirBez(c, -1, arch, recs));
  EXPECT_EQ(0, Inter_EllBezEx(c, 1, 0, 0, arch, recs));
  EXPECT_LE(Inter_CirBez(c, 1, huge, recs), kInterCirBezMax);
}

TEST(InterBezier, SwapExchangesTheCurveFields) {
  // Brace order, as the expectations below show: x, y, seg1, seg2, t1, t2, sub1, sub2.
  _tagInterPnt r{1.5, -2.5, 3, 7, 0.25, 0.75, 2, 9};
  // x and y stay; each 1/2 pair is exchanged.
  SwapIntPnt(r);
  EXPECT_EQ(1.5, r.x);
  EXPECT_EQ(-2.5, r.y);
  EXPECT_EQ(7, r.seg1);
  EXPECT_EQ(3, r.seg2);
  EXPECT_EQ(0.75, r.t1);
  EXPECT_EQ(0.25, r.t2);
  EXPECT_EQ(9, r.sub1);
  EXPECT_EQ(2, r.sub2);
}

}  // namespace

}  // namespace inter_bez_test
