// Contours settled onto their level over drop heights given in closed form: a cone, whose level
// crossing is a circle of slope one; a block with walls, where the height jumps; a fin of cover
// that the guide has and the surface has not; guides farther off than the search reaches.
#include "millvane/surfpaths/LevelSettle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace level_settle_test {
namespace {

// The drop height of a cone of slope one, its tip 1 over the origin: covered inside radius 1 at
// level 0.
double Cone(double x, double y, double floor) { return std::max(floor, 1 - std::hypot(x, y)); }

// A block [-2, 0] x [-1, 1] of height 1 with walls all round, the ground at -1 about it.
double Block(double x, double y, double floor) {
  return std::max(floor, x > -2 && x < 0 && std::fabs(y) < 1 ? 1.0 : -1.0);
}

// n points clockwise on the circle of radius r, from angle a0 (the cover inside, on the right),
// closed.
PtCurve Circle(double r, int n, double a0 = 0) {
  PtCurve c;
  for (int i = 0; i < n; ++i) {
    const double a = a0 - 2 * std::numbers::pi * i / n;
    c.push_back({r * std::cos(a), r * std::sin(a)});
  }
  c.push_back(c.front());
  return c;
}

double Area(const PtCurve& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += c[i][0] * c[i + 1][1] - c[i + 1][0] * c[i][1];
  return 0.5 * a;
}

// Whether two closed curves run through the same points in the same order, whatever their start.
bool SameLoop(const PtCurve& a, const PtCurve& b) {
  if (a.size() != b.size() || a.size() < 2) return false;
  const PtCurve u(a.begin(), a.end() - 1);
  PtCurve v(b.begin(), b.end() - 1);
  const auto at = std::find(v.begin(), v.end(), u.front());
  if (at == v.end()) return false;
  std::rotate(v.begin(), at, v.end());
  return u == v;
}

// The worst of f over the curve's points and samples every 0.005 along its segments.
template <class F>
double Worst(const PtCurve& c, F&& f) {
  double worst = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(c[i + 1][0] - c[i][0], c[i + 1][1] - c[i][1]) / 0.005)));
    for (int k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      worst = std::max(worst, f(c[i][0] + t * (c[i + 1][0] - c[i][0]), c[i][1] + t * (c[i + 1][1] - c[i][1])));
    }
  }
  return worst;
}

// Guides inside and outside the crossing, near and as far as the search reaches, coarse and
// fine: every point and every stretch between points ends within the band of the circle.
TEST(SettleOnLevel, PutsAGuideFromEitherSideOntoTheCrossing) {
  for (const double r : {0.6, 0.93, 0.998, 1.0, 1.04, 1.45})
    for (const int n : {9, 40}) {
      SCOPED_TRACE(testing::Message() << "radius " << r << ", " << n << " points");
      std::vector<PtCurve> cs{Circle(r, n, 0.3)};
      const std::vector<Pt2> open = layer::SettleOnLevel(cs, 0.0, 0.01, Cone);
      ASSERT_EQ(cs.size(), 1u);
      EXPECT_TRUE(open.empty());
      const PtCurve& c = cs[0];
      EXPECT_EQ(c.front(), c.back());
      EXPECT_NEAR(Area(c), -std::numbers::pi, 0.03);  // still round the whole cover
      EXPECT_LT(Worst(c, [](double x, double y) { return std::fabs(std::hypot(x, y) - 1); }), 0.006);
    }
}

// At a wall the height jumps across the level: a guide standing off the block on open ground
// or inside it ends on the walls, on the open side, corners included.
TEST(SettleOnLevel, FindsWallsToAThousandthOnTheOpenSide) {
  const PtCurve outside = {{-2.1, -1.04}, {-2.1, 1.03}, {0.07, 1.03}, {0.07, -1.04}, {-2.1, -1.04}};
  const PtCurve inside = {{-1.8, -0.9}, {-1.8, 0.95}, {-0.2, 0.95}, {-0.2, -0.9}, {-1.8, -0.9}};
  for (const PtCurve& guide : {outside, inside}) {
    std::vector<PtCurve> cs{guide};
    layer::SettleOnLevel(cs, 0.0, 0.01, Block);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_NEAR(Area(cs[0]), -4.0, 0.02);
    // How far (x, y) lies from the block's outline.
    auto fromWalls = [](double x, double y) {
      const double dx = std::max({-2 - x, x, 0.0}), dy = std::max(std::fabs(y) - 1, 0.0);
      if (dx > 0 || dy > 0) return std::hypot(dx, dy);
      return std::min({x + 2, -x, 1 - std::fabs(y)});
    };
    for (const Pt2& p : cs[0]) {
      EXPECT_LT(fromWalls(p[0], p[1]), 0.0011) << p[0] << ", " << p[1];
      EXPECT_LT(Block(p[0], p[1], -1e9), 0) << p[0] << ", " << p[1];
    }
    EXPECT_LT(Worst(cs[0], fromWalls), 0.005);
  }
}

// The guide holds a fin of cover 0.5 out onto the cone's flank, ground as much as 0.5 under the
// level: the fin goes, the rest lies on the circle, and the fin's ground is handed back for the
// pocket search.
TEST(SettleOnLevel, DropsAFinOfCoverTheSurfaceHasNot) {
  PtCurve c = Circle(1.0, 60);
  c.insert(c.begin() + 1, {1.5, -0.02});
  c.insert(c.begin() + 1, {1.5, 0.02});
  std::vector<PtCurve> cs{c};
  const std::vector<Pt2> open = layer::SettleOnLevel(cs, 0.0, 0.01, Cone);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_NEAR(Area(cs[0]), -std::numbers::pi, 0.03);
  EXPECT_LT(Worst(cs[0], [](double x, double y) { return std::fabs(std::hypot(x, y) - 1); }), 0.006);
  EXPECT_FALSE(open.empty());
  for (const Pt2& p : open) EXPECT_GT(std::hypot(p[0], p[1]), 1.01);
}

// A small outline standing on open ground with no crossing within reach is cover the guide alone
// had: it goes. A wide one stays as drawn (what it holds is not known), and so does a hole.
TEST(SettleOnLevel, DropsSmallFalseCoverAndLeavesWhatItCannotPlace) {
  const auto flat = [](double, double, double floor) { return std::max(floor, -1.0); };
  std::vector<PtCurve> cs{Circle(0.1, 12), Circle(3.0, 60)};
  PtCurve hole = Circle(0.2, 12);
  std::reverse(hole.begin(), hole.end());
  cs.push_back(hole);
  const std::vector<PtCurve> before = cs;
  const std::vector<Pt2> open = layer::SettleOnLevel(cs, 0.0, 0.01, flat);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_TRUE(SameLoop(cs[0], before[1]));
  EXPECT_TRUE(SameLoop(cs[1], before[2]));
  EXPECT_FALSE(open.empty());
}

// Holes round open ground: one inside the outline's cover stays, and so does one inside an island
// that stands in a hole; one beside the outline, on open ground, goes.
TEST(DropStrayHoles, KeepsHolesInTheCoverAndDropsTheOthers) {
  const auto hole = [](double r, double cx, double cy) {
    PtCurve c = Circle(r, 24);
    std::reverse(c.begin(), c.end());
    for (Pt2& p : c) p = {p[0] + cx, p[1] + cy};
    return c;
  };
  const auto island = [](double r, double cx, double cy) {
    PtCurve c = Circle(r, 24);
    for (Pt2& p : c) p = {p[0] + cx, p[1] + cy};
    return c;
  };
  // The outline: radius 3 about the origin. A hole of radius 2 holds an island of radius 1
  // holding a hole of its own.
  std::vector<PtCurve> cs{island(3, 0, 0), hole(2, 0, 0), island(1, 0, 0), hole(0.5, 0, 0),
                          hole(0.5, 5, 0)};
  const std::vector<PtCurve> before = cs;
  layer::DropStrayHoles(cs);
  ASSERT_EQ(cs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameLoop(cs[i], before[i])) << i;
}

}  // namespace
}  // namespace level_settle_test
