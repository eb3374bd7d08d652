// Point strings: signed area, projection, picking, and the 3D string's bookkeeping.
#include "platform/numora/Numora.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <random>
#include <vector>

namespace point_string_test {

namespace {

using Pts = std::vector<std::array<double, 2>>;
// Views the vector of two-double arrays as the C point array that the SP2D functions take.
const double (*Raw(const Pts& p))[2] { return reinterpret_cast<const double(*)[2]>(p.data()); }

TEST(SP2D, SignedAreaFollowsOrientationAndSurvivesTranslation) {
  // Expected areas: the clockwise triangle with legs 3 and 4 gives −6, and the L is a 3 by 1 strip
  // plus a 1 by 2 strip, 5; the repeated first point adds a zero-length edge and leaves 4.
  struct { const char* name; Pts pts; double area; } cases[] = {
      {"ccw_square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 4},
      {"closed_repeat", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 4},
      {"cw_triangle", {{0, 0}, {0, 3}, {4, 0}}, -6},
      {"concave_L", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 5},
      {"degenerate", {{0, 0}, {1, 1}}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = int(c.pts.size());
    EXPECT_NEAR(SP2D_EvArea(Raw(c.pts), n), c.area, 1e-12);
    if (c.area != 0) {
      // The orientation's sign must match the area's; this is checked only for nonzero areas.
      EXPECT_EQ(std::signbit(SP2D_Orient(Raw(c.pts), n)), c.area < 0);
    }
    // Far away: same area (no cancellation from the absolute coordinates).
    Pts far = c.pts;
    // Shifts every point by (1e7, −3e7); the tolerance 1e-6 allows for rounding of coordinates
    // that large.
    for (auto& p : far) p = {p[0] + 1e7, p[1] - 3e7};
    EXPECT_NEAR(SP2D_EvArea(Raw(far), n), c.area, 1e-6);
    Pts rev = c.pts;
    // Reversing in place negates the area.
    SP2D_Reverse(reinterpret_cast<double(*)[2]>(rev.data()), n);
    EXPECT_NEAR(SP2D_EvArea(Raw(rev), n), -c.area, 1e-12);
  }
}

TEST(SP2D, ProjectionIsTheNearestPointOfAnyPolyline) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> d(-5, 5);
  Pts pl;
  // 12 random vertices in [−5, 5]² from a fixed seed, so every run sees the same polyline.
  for (int i = 0; i < 12; ++i) pl.push_back({d(rng), d(rng)});
  for (int k = 0; k < 50; ++k) {
    const double p[2] = {d(rng), d(rng)};
    double brute = 1e300;
    // Brute force over 2001 points per segment; every sample lies on the polyline, so brute is
    // never below the true distance.
    for (size_t i = 1; i < pl.size(); ++i)
      for (int s = 0; s <= 2000; ++s) {
        const double u = s / 2000.0;
        const double x = pl[i - 1][0] + u * (pl[i][0] - pl[i - 1][0]);
        const double y = pl[i - 1][1] + u * (pl[i][1] - pl[i - 1][1]);
        brute = std::min(brute, std::hypot(x - p[0], y - p[1]));
      }
    double foot[2], t;
    int seg;
    ASSERT_EQ(SP2D_PrjPnt(Raw(pl), int(pl.size()), p, foot, t, seg), 1);
    ASSERT_GE(seg, 1);
    ASSERT_LT(seg, int(pl.size()));
    // The projection may beat the sampled distance but never lose to it, and it must stay within
    // the 1e-2 that the sampling step allows.
    EXPECT_LE(std::hypot(foot[0] - p[0], foot[1] - p[1]), brute + 1e-12);
    EXPECT_NEAR(std::hypot(foot[0] - p[0], foot[1] - p[1]), brute, 1e-2);
    // seg names the segment ending at vertex seg, so the foot is pl[seg−1] + t·(pl[seg] −
    // pl[seg−1]).
    const double x = pl[seg - 1][0] + t * (pl[seg][0] - pl[seg - 1][0]);
    EXPECT_NEAR(x, foot[0], 1e-12);
  }
  double foot[2], t;
  int seg;
  const double p[2] = {0, 0};
  // A single point has no segment, so projection returns 0.
  EXPECT_EQ(SP2D_PrjPnt(Raw(pl), 1, p, foot, t, seg), 0);
}

TEST(SP2D, PickFindsTheNearestSegmentWithinTheRadius) {
  const Pts pl = {{0, 0}, {10, 0}, {10, 10}};
  const double down[3] = {0, 0, -2};
  double depth, t;
  int seg;
  // A ray from above at (4, 0.3): segment 1, t 0.4, depth 5 (origin at z = 5).
  const double o1[3] = {4, 0.3, 5};
  ASSERT_EQ(SP2D_Pick3d(Raw(pl), 3, o1, down, 0.5, depth, t, seg), 1);
  EXPECT_EQ(seg, 1);
  EXPECT_NEAR(t, 0.4, 1e-12);
  // The depth is 5 although the direction has length 2, so it is a distance and not a multiple of
  // the direction.
  EXPECT_NEAR(depth, 5, 1e-12);
  // The radius 0.2 is below the point's 0.3 offset from segment 1, so nothing is picked.
  EXPECT_EQ(SP2D_Pick3d(Raw(pl), 3, o1, down, 0.2, depth, t, seg), 0);
  // Near the corner but closer to the second segment.
  const double o2[3] = {9.8, 0.5, 1};
  // The point is 0.5 from segment 1 but 0.2 from segment 2 (x = 10), so segment 2 wins, at t = 0.5
  // / 10 = 0.05.
  ASSERT_EQ(SP2D_Pick3d(Raw(pl), 3, o2, down, 1, depth, t, seg), 1);
  EXPECT_EQ(seg, 2);
  EXPECT_NEAR(t, 0.05, 1e-12);
  // An oblique ray meeting the plane at (5, 0).
  const double o3[3] = {5, -3, 4}, dir3[3] = {0, 3, -4};
  // The direction (0, 3, −4) has length 5 and reaches z = 0 after one step, at (5, 0): depth 5 and
  // t = 0.5 on segment 1, within a radius of 1e-9.
  ASSERT_EQ(SP2D_Pick3d(Raw(pl), 3, o3, dir3, 1e-9, depth, t, seg), 1);
  EXPECT_NEAR(depth, 5, 1e-12);
  EXPECT_NEAR(t, 0.5, 1e-12);
  const double zero[3] = {0, 0, 0};
  // A zero direction picks nothing.
  EXPECT_EQ(SP2D_Pick3d(Raw(pl), 3, o1, zero, 1, depth, t, seg), 0);
}

TEST(CStrP3D, CopiesReversalMeasuresAndPick) {
  CStrP3D s;
  // The second flag allocates the parameter array; bare below passes false and gets none.
  ASSERT_EQ(s.Create(4, true, false), 1);
  const double pts[4][3] = {{0, 0, 0}, {3, 0, 4}, {3, 4, 4}, {0, 4, 0}};
  for (int i = 0; i < 4; ++i) {
    std::copy(pts[i], pts[i] + 3, s.m_pPoints[i]);
    s.m_pParams[i] = 0.1 * i;
  }
  s.CalcBox();
  EXPECT_DOUBLE_EQ(s.m_box.max[2], 4);
  // The edges are 5, 4 and 5 long in space and 3, 4 and 3 in xy; the area of 12 is that of the
  // closed xy rectangle.
  EXPECT_DOUBLE_EQ(s.EvLength(), 5 + 4 + 5);
  EXPECT_DOUBLE_EQ(s.EvLength2D(), 3 + 4 + 3);
  EXPECT_DOUBLE_EQ(s.EvArea(), 12);

  CStrP3D c;
  ASSERT_EQ(s.CopyTo(c), 1);
  s.m_pPoints[0][0] = 99;  // deep copy
  EXPECT_EQ(c.m_pPoints[0][0], 0);
  // Reversal puts (0, 4, 0) first and negates the area.
  c.Reverse();
  EXPECT_DOUBLE_EQ(c.m_pPoints[0][1], 4);
  EXPECT_DOUBLE_EQ(c.EvArea(), -12);
  EXPECT_NEAR(c.m_pParams[0], 0.0, 1e-15);
  EXPECT_NEAR(c.m_pParams[1], 0.1, 1e-15);  // still increasing from the first to the last
  EXPECT_NEAR(c.m_pParams[3], 0.3, 1e-15);

  const double o[3] = {1.5, 2, 10}, down[3] = {0, 0, -1};
  double depth, t;
  int seg;
  // After reversal, (1.5, 2) is at least 1.5 from every edge in xy, so nothing lies within 0.1.
  ASSERT_EQ(c.Pick3d(o, down, 0.1, depth, t, seg), 0);  // nothing straight below within 0.1
  const double o2[3] = {3.05, 2, 10};
  // (3.05, 2) is 0.05 from the edge x = 3 between the second and third points, which lies at z =
  // 4, so the depth is 10 − 4 = 6.
  ASSERT_EQ(c.Pick3d(o2, down, 0.1, depth, t, seg), 1);
  EXPECT_EQ(seg, 2);
  EXPECT_NEAR(depth, 6, 1e-12);

  const double p[3] = {3, 1, 5};
  double foot[3];
  // Projecting (3, 1, 5) lands on that same edge, at (3, 1, 4).
  ASSERT_EQ(SP3D_PrjPnt(&c, p, foot, t, seg), 1);
  EXPECT_EQ(seg, 2);
  EXPECT_NEAR(foot[2], 4, 1e-12);

  CStrP3D bare;
  ASSERT_EQ(bare.Create(3, false, false), 1);
  EXPECT_EQ(bare.m_pParams, nullptr);
  // Reversing without parameters and then clearing must not fail; Clear leaves no points and an
  // invalid box.
  bare.Reverse();
  bare.Clear();
  EXPECT_EQ(bare.m_nCount, 0);
  EXPECT_EQ(BOX3D_IsValid(&bare.m_box), 0);
}

TEST(CStrP2D, AppendGrowsAndKeepsTheBox) {
  CStrP2D s;
  for (int i = 0; i < 100; ++i) {
    const double p[2] = {double(i), double(-i)};
    // Appends 100 points to an empty string, and each call must return 1.
    ASSERT_EQ(s.Append(p, i * 0.01), 1);
  }
  EXPECT_EQ(s.m_nCount, 100);
  EXPECT_DOUBLE_EQ(s.m_pParams[99], 0.99);
  _tagBox2D b;
  // The box follows every append: x reaches 99 and y falls to −99.
  s.GetBox(&b);
  EXPECT_DOUBLE_EQ(b.max[0], 99);
  EXPECT_DOUBLE_EQ(b.min[1], -99);
  // The copy owns its own points, so clearing the source leaves them intact.
  CStrP2D copy = s;
  s.Clear();
  EXPECT_EQ(copy.m_pPoints[42][0], 42);
}

}  // namespace

}  // namespace point_string_test
