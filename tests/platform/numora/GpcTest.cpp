// Polygon clipping checked against Boost.Geometry, area identities and a brute-force
// simplicity test.
#include "platform/numora/Gpc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <numbers>

#include "support/PolygonOracle.h"
#include "support/numora/GpcClipCheck.h"
#include "support/numora/GpcFans.h"
#include "tests/support/FuzzRegressions.h"
#include "support/ShoelaceArea.h"

namespace {

using Ring = std::vector<std::pair<double, double>>;
using Rings = std::vector<Ring>;  // first ring outer, the rest holes of it

// Owns a gpc_polygon for the length of a test.
struct Poly {
  gpc_polygon p;
  Poly() { gpc_init_polygon(&p); }
  explicit Poly(const Rings& rings) {
    gpc_init_polygon(&p);
    EXPECT_EQ(1, gpc_create_polygon(&p, static_cast<int>(rings.size())));
    for (size_t c = 0; c < rings.size(); ++c) {
      EXPECT_EQ(1, gpc_create_vertex(&p.contour[c], static_cast<int>(rings[c].size())));
      for (size_t i = 0; i < rings[c].size(); ++i) {
        p.contour[c].vertex[i] = {rings[c][i].first, rings[c][i].second};
      }
      p.hole[c] = c > 0 ? 1 : 0;
    }
  }
  ~Poly() { gpc_free_polygon(&p); }
  Poly(const Poly&) = delete;
  Poly& operator=(const Poly&) = delete;
};

double RingArea(const gpc_vertex_list& vl) {
  return shoelace::Area(size_t(std::max(vl.num_vertices, 0)), [&](size_t i) {
    return std::pair(vl.vertex[i].x, vl.vertex[i].y);
  });
}

// Area as the hole flags describe it, independent of the orientation the clipper chose.
double FlaggedArea(const gpc_polygon& p) {
  double a = 0.0;
  for (int c = 0; c < p.num_contours; ++c) {
    a += (p.hole[c] ? -1.0 : 1.0) * std::fabs(RingArea(p.contour[c]));
  }
  return a;
}

int CountHoles(const gpc_polygon& p) {
  int n = 0;
  for (int c = 0; c < p.num_contours; ++c) n += p.hole[c];
  return n;
}

polygon_oracle::Region ToOracle(const Rings& rings) {
  polygon_oracle::Region region;
  for (const Ring& r : rings) {
    region.emplace_back();
    for (const auto& v : r) region.back().push_back({v.first, v.second});
  }
  return region;
}

Ring Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Star-shaped, hence simple, polygon with random radii.
Ring RandomStar(std::mt19937& rng, double cx, double cy, int n) {
  std::uniform_real_distribution<double> radius(1.0, 3.0);
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    const double rr = radius(rng);
    r.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  return r;
}

struct ClipCase {
  std::string name;
  Rings a;
  Rings b;
  bool compareTopology;  // contour and hole counts must match Boost's too
};

std::vector<ClipCase> Cases() {
  std::vector<ClipCase> cases = {
      {"overlapping squares", {Rect(0, 0, 2, 2)}, {Rect(1, 1, 3, 3)}, true},
      {"nested", {Rect(0, 0, 10, 10)}, {Rect(2, 2, 4, 4)}, true},
      {"disjoint", {Rect(0, 0, 1, 1)}, {Rect(5, 5, 6, 6)}, true},
      {"shared edge", {Rect(0, 0, 1, 1)}, {Rect(1, 0, 2, 1)}, false},
      {"concave L and triangle",
       {{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}},
       {{{0.5, 0.5}, {3.5, 2.5}, {0.5, 3.5}}},
       true},
      {"holed subject crossed by a bar",
       {Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)},
       {Rect(5, 4, 12, 6)},
       true},
      {"bar filling part of a hole",
       {Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)},
       {Rect(4, 4, 6, 6)},
       true},
  };
  // Contours that cross only the other operand's, cleanly, in any direction and with the loop
  // buffers' closing point repeated.
  std::mt19937 ring(99);
  Ring outer = RandomStar(ring, 0, 0, 40), hole = RandomStar(ring, 0.2, 0.1, 25);
  for (auto& v : hole) v = {v.first * 0.3, v.second * 0.3};
  std::reverse(hole.begin(), hole.end());
  Ring closed = RandomStar(ring, 1.0, -0.5, 30);
  closed.push_back(closed.front());
  Ring clockwise = RandomStar(ring, -0.7, 0.4, 33);
  std::reverse(clockwise.begin(), clockwise.end());
  cases.push_back(
      {"holed star crossed by a star", {outer, hole}, {RandomStar(ring, 0.5, 0, 21)}, true});
  cases.push_back({"closing point repeated", {closed}, {outer}, true});
  cases.push_back({"clockwise star", {clockwise}, {closed}, true});
  std::mt19937 rng(12345);
  for (int k = 0; k < 12; ++k) {
    std::uniform_real_distribution<double> shift(-2.0, 2.0);
    cases.push_back({"random stars " + std::to_string(k),
                     {RandomStar(rng, 0, 0, 7 + k)},
                     {RandomStar(rng, shift(rng), shift(rng), 5 + 2 * k)},
                     true});
  }
  return cases;
}

struct OpCheck {
  gpc_op op;
  const char* name;
};

const OpCheck kOps[] = {{GPC_DIFF, "difference"},
                        {GPC_INT, "intersection"},
                        {GPC_XOR, "exclusive or"},
                        {GPC_UNION, "union"}};

polygon_oracle::ClipOp OracleOp(gpc_op op) {
  switch (op) {
    case GPC_DIFF: return polygon_oracle::ClipOp::kDifference;
    case GPC_INT: return polygon_oracle::ClipOp::kIntersection;
    case GPC_XOR: return polygon_oracle::ClipOp::kXor;
    case GPC_UNION: break;
  }
  return polygon_oracle::ClipOp::kUnion;
}

double ClipArea(gpc_op op, const Rings& a, const Rings& b) {
  Poly pa(a), pb(b), out;
  EXPECT_EQ(1, gpc_polygon_clip(op, &pa.p, &pb.p, &out.p));
  return FlaggedArea(out.p);
}

TEST(Gpc, AreasAndHolesAgreeWithBoostGeometry) {
  for (const ClipCase& c : Cases()) {
    const polygon_oracle::Region ra = ToOracle(c.a), rb = ToOracle(c.b);
    for (const OpCheck& op : kOps) {
      SCOPED_TRACE(c.name + " / " + op.name);
      Poly pa(c.a), pb(c.b), out;
      ASSERT_EQ(1, gpc_polygon_clip(op.op, &pa.p, &pb.p, &out.p));
      const polygon_oracle::ClipResult expect = polygon_oracle::Clip(OracleOp(op.op), ra, rb);
      // Boost rescales internally and is the less precise of the two.
      EXPECT_NEAR(expect.area, FlaggedArea(out.p), 1e-6);
      // Exclusive-or pieces touch at points: Boost keeps them apart, while Clipper may
      // describe them as an outer boundary with a hole touching it.
      if (c.compareTopology && op.op != GPC_XOR) {
        EXPECT_EQ(expect.pieces, out.p.num_contours - CountHoles(out.p));
        EXPECT_EQ(expect.holes, CountHoles(out.p));
      }
    }
  }
}

TEST(Gpc, AreaIdentitiesAndTranslationInvariance) {
  for (const ClipCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const double a = ClipArea(GPC_UNION, c.a, {});
    const double b = ClipArea(GPC_UNION, c.b, {});
    const double uni = ClipArea(GPC_UNION, c.a, c.b);
    const double inter = ClipArea(GPC_INT, c.a, c.b);
    EXPECT_NEAR(a + b, uni + inter, 1e-8);
    EXPECT_NEAR(uni - inter, ClipArea(GPC_XOR, c.a, c.b), 1e-8);
    EXPECT_NEAR(a - inter, ClipArea(GPC_DIFF, c.a, c.b), 1e-8);

    Rings ma = c.a, mb = c.b;
    for (Rings* rs : {&ma, &mb})
      for (Ring& r : *rs)
        for (auto& v : r) v = {v.first + 1000.0, v.second - 500.0};
    EXPECT_NEAR(uni, ClipArea(GPC_UNION, ma, mb), 1e-6);
  }
}

TEST(Gpc, ContourRunningBackOverItsOwnEdgeKeepsTheAreaIdentities) {
  // The first contour runs up, down and up again along x = 0 round a sliver 1e-5 wide; the
  // clipper's exclusive or once cut a ring off there turned the wrong way, taking 5,539 away as
  // a hole instead of counting it (22,613 instead of 33,691).
  const Rings a = {{{80, 24.00390625},
                    {-160, 255},
                    {0, -254.6875},
                    {0, 1.875},
                    {9.5367431640625e-06, -254.6875},
                    {0, -254.6875},
                    {0, 1.875},
                    {-0.0003719329833984375, 1.8749904632568359},
                    {-0.0006866455078125, 1.8754673004150391}}};
  const Rings b = {{{0, 0},
                    {0, 80.029296875},
                    {-127.03125, 67.7734375},
                    {112.001953125, 0},
                    {1.875, 65.99609375},
                    {80, 84.00390625},
                    {-160, -255},
                    {35.99609375, 80},
                    {35.99609375, 79.999027252197266},
                    {80, -159.6875},
                    {80, -254.912109375},
                    {7.998046875, 80},
                    {0, -127.5}}};
  const double ua = ClipArea(GPC_UNION, a, {}), ub = ClipArea(GPC_UNION, b, {});
  const double uni = ClipArea(GPC_UNION, a, b), inter = ClipArea(GPC_INT, a, b);
  EXPECT_NEAR(ua + ub, uni + inter, 1e-6);
  EXPECT_NEAR(uni - inter, ClipArea(GPC_XOR, a, b), 1e-6);
  EXPECT_NEAR(ua - inter, ClipArea(GPC_DIFF, a, b), 1e-6);
  // The exclusive or by a scan of even-odd crossings along 100,000 rows.
  EXPECT_NEAR(ClipArea(GPC_XOR, a, b), 33691.1977, 1e-3);
}

// Operands with edges lying on or beside each other along x = 0: the second operand's two
// contours share a run of edges, or overlap along that line next to a sliver 0.03 wide. The
// clipper's sweep once traced the union round such a sliver the wrong way, so that cut off it
// passed for a hole (a union 1.5 and 1.04 short). Areas by a sweep of even-odd crossings in
// slabs between the heights where edges end or cross.
TEST(Gpc, EdgesOnEachOtherAlongOneLineKeepTheirArea) {
  const Rings triangle = {{{0, 7.5}, {120, 72.001953125}, {-127.5, 0.4296875}}};
  struct Case {
    const char* name;
    Rings b;
    double uni, inter, diff;
  };
  const Case cases[] = {
      {"contours sharing a run of edges",
       {{{-160, 255}, {0, -254.6875}, {0, 1.875}, {1.875, 24.00390625}, {0.3125, -127.03125}},
        {{0, -254.6875}, {0, 1.875}, {1.875, 24.00390625}, {80.3125, 1.875}, {0.029296875, 67.8125}}},
       14763.9695, 1097.1478, 2590.6330},
      {"contours overlapping along a line",
       {{{-160, 255}, {0, -254.6875}, {0, 1.875}, {0.3125, -127.03125}},
        {{0.263671875, 112.001953125},
         {0, -159.00390625},
         {0, 80.25390625},
         {24.00390625, 80},
         {0, 0},
         {0, 0.390625}}},
       14390.5317, 540.6940, 3147.0868},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.uni, ClipArea(GPC_UNION, triangle, c.b), 1e-3);
    EXPECT_NEAR(c.inter, ClipArea(GPC_INT, triangle, c.b), 1e-3);
    EXPECT_NEAR(c.diff, ClipArea(GPC_DIFF, triangle, c.b), 1e-3);
    EXPECT_NEAR(c.uni - c.inter, ClipArea(GPC_XOR, triangle, c.b), 1e-3);
  }
}

// A zig-zag run back and forth between two lines a hundredth apart: traced alone, its pieces
// touch along their edges, and the clipper, turning each contour of the pass over them by the
// edges to its left, once gave the largest ring the wrong turn (-0.0010959 for 0.0010960, the
// even-odd area by a sweep in slabs). Alone, or united with a square far off, it keeps its area,
// but for the crossings rounded to the grid: each moves it by up to half a step (2^-33) times
// the edges beside it, some 20 long.
TEST(Gpc, ZigZagWhosePiecesTouchAlongEdgesKeepsItsArea) {
  const Rings zigzag = {{{20.329215049743652, 20.329209327697754},
                         {0, 20.33984375},
                         {20.329216003417969, 20.329209327697754},
                         {9.5367431640625e-07, 20.33984375},
                         {20.329216957092285, 20.329209327697754},
                         {3.814697265625e-06, 20.33984375},
                         {20.3291015625, 20.3291015625},
                         {5.7220458984375e-06, 20.33984375},
                         {20.329102516174316, 20.3291015625},
                         {6.67572021484375e-06, 20.33984375},
                         {20.329103469848633, 20.3291015625}}};
  const double area = 0.001095984028, rounding = 1e-8;
  EXPECT_NEAR(area, ClipArea(GPC_UNION, zigzag, {}), rounding);
  EXPECT_NEAR(area + 1, ClipArea(GPC_UNION, zigzag, {Rect(50, 50, 51, 51)}), rounding);
  EXPECT_NEAR(area, ClipArea(GPC_INT, zigzag, {Rect(-1, 0, 30, 30)}), rounding);
}

// Contours run between far points and points a micron apart, in steps of h = 2^-20: a fan from
// about (12.0068, 0.001) to the origin and back, and a zig-zag between two lines near y = 20.33
// fanned out to the origin. Their rings touch and run along one another, where the clipper's own
// turns tell no holes, and a contour that runs twice round a hole, traced again by the non-zero
// rule, fills it: the fan came out -0.000641 for 0.000641 and the zig-zag 2.001 for 15.029.
// Each, alone and clipped with nothing, keeps the even-odd area a sweep in slabs finds.
TEST(Gpc, FansToPointsAMicronApartKeepTheirArea) {
  using Steps = std::vector<std::pair<int, int>>;
  Steps fan;
  for (int k = 0; k <= 18; ++k) fan.insert(fan.end(), {{12590080 + k, 1024}, {k % 17, 0}});
  fan.push_back({-110, -111});
  for (int k = 0; k < 4; ++k) fan.insert(fan.end(), {{-9 + k, -222}, {-120 + k, -112}});
  const int top = 21327872, line = 21316608, low = 21316721;
  Steps zigzag = {{top, 26821632}, {1, 0}};
  for (int k = 0; k < 4; ++k) zigzag.insert(zigzag.end(), {{line + k, line}, {k + 2, 0}});
  zigzag.back() = {799744, 8260608};
  zigzag.insert(zigzag.end(), {{line + 4, line}, {line + 117, low}});
  for (int k = 0; k < 8; ++k)
    zigzag.insert(zigzag.end(), {{k, top}, k < 4 ? std::pair(line + 118 + k, low)
                                                 : std::pair(line + k - 4, line)});
  zigzag.push_back({799744, 0});
  for (const Steps& steps : {fan, zigzag}) {
    fuzzgeo::Input in;
    in.outlines.emplace_back();
    for (const auto& [x, y] : steps) {
      in.outlines.back().push_back({std::ldexp(x, -20), std::ldexp(y, -20), 0});
      in.extent = std::max({in.extent, std::ldexp(std::abs(x), -20), std::ldexp(std::abs(y), -20)});
    }
    in.flags = 1;
    EXPECT_EQ("", fuzzgeo::CheckGpcClip(in)) << steps.size() << " vertices";
  }
}

// Fans and zig-zags whose passes run within a fraction of a grid step of one another, of growing
// counts, alone and with a square across their middle: the oracle's even-odd areas and
// identities, and no result with more vertices than the edges are cut into where they cross. A
// sweep that rounded each crossing and clipped the rounded pieces again gave 152,910 vertices,
// in 1.8 s a clip, for a fan of 85 whose edges cut one another into 1,833 pieces.
TEST(Gpc, FansAndZigZagsOfAnyCountStayWithinTheirPieces) {
  for (const gpcfans::Kind& kind : gpcfans::kKinds)
    for (const int n : {16, 64, 256}) {
      fuzzgeo::Input in = gpcfans::Passes(kind, n);
      EXPECT_EQ("", fuzzgeo::CheckGpcClip(in)) << kind.name << ", " << n << " vertices";
      in.outlines.push_back({{6, -1, 0}, {7, -1, 0}, {7, 30, 0}, {6, 30, 0}});
      EXPECT_EQ("", fuzzgeo::CheckGpcClip(in)) << kind.name << ", " << n << " vertices, square";
    }
}

TEST(Gpc, FillIsEvenOddAndInputHoleFlagsAreIgnored) {
  // Two overlapping squares in one polygon: the overlap is outside.
  Poly p({Rect(0, 0, 2, 2), Rect(1, 1, 3, 3)});
  Poly empty, out;
  ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &p.p, &empty.p, &out.p));
  EXPECT_NEAR(6.0, FlaggedArea(out.p), 1e-9);
  p.p.hole[1] = 0;  // same geometry flagged as outer boundary
  Poly out2;
  ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &p.p, &empty.p, &out2.p));
  EXPECT_NEAR(6.0, FlaggedArea(out2.p), 1e-9);
}

TEST(Gpc, IslandInHoleComesBackAsOuterBoundaryAfterItsHole) {
  Poly a({Rect(0, 0, 10, 10), Rect(2, 2, 8, 8)});
  Poly b({Rect(4, 4, 6, 6)});
  Poly out;
  ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &a.p, &b.p, &out.p));
  ASSERT_EQ(3, out.p.num_contours);
  EXPECT_EQ(0, out.p.hole[0]);
  EXPECT_EQ(1, out.p.hole[1]);
  EXPECT_EQ(0, out.p.hole[2]);
  EXPECT_NEAR(100.0 - 36.0 + 4.0, FlaggedArea(out.p), 1e-9);
}

// The hole-counting simplicity test: the box grown by 10 minus the loop (closing point
// repeated) must give back exactly the box and one hole holding every distinct vertex.
bool SimpleByVertexCount(const Ring& loop) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto& v : loop) {
    x0 = std::min(x0, v.first), y0 = std::min(y0, v.second);
    x1 = std::max(x1, v.first), y1 = std::max(y1, v.second);
  }
  Ring box = Rect(x0 - 10, y0 - 10, x1 + 10, y1 + 10);
  box.push_back(box.front());
  Ring buffer = loop;
  buffer.push_back(loop.front());
  Poly a({box}), b({buffer}), c;
  b.p.hole[0] = 1;
  EXPECT_EQ(1, gpc_polygon_clip(GPC_DIFF, &a.p, &b.p, &c.p));
  if (c.p.num_contours != 2) return false;
  int k = c.p.contour[0].num_vertices;
  if (k == 4) k = c.p.contour[1].num_vertices;
  return k + 1 == static_cast<int>(buffer.size());
}

double Cross(const std::pair<double, double>& o, const std::pair<double, double>& a,
             const std::pair<double, double>& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Brute force: no two non-adjacent edges meet (inputs are in general position).
bool SimpleByBruteForce(const Ring& r) {
  const size_t n = r.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const auto &a = r[i], &b = r[(i + 1) % n], &c = r[j], &d = r[(j + 1) % n];
      if (Cross(a, b, c) * Cross(a, b, d) < 0 && Cross(c, d, a) * Cross(c, d, b) < 0) return false;
    }
  }
  return true;
}

// Through the sweep (a crossing contour keeps the direct path out), many squares each with a
// hole and an island in it, and one square with two holes, come back nested depth first: each
// contour follows the contour round it, a hole flag for every odd depth.
TEST(Gpc, NestedRingsFromTheSweepComeBackDepthFirst) {
  Rings rings = {{{-50, -50}, {-40, -40}, {-50, -40}, {-40, -50}}};  // a bow tie
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      const double x = 30.0 * i, y = 30.0 * j;
      rings.push_back(Rect(x, y, x + 20, y + 20));
      rings.push_back(Rect(x + 2, y + 2, x + 18, y + 18));
      rings.push_back(Rect(x + 4, y + 4, x + 16, y + 16));
    }
  rings.push_back(Rect(-100, 0, -60, 20));
  rings.push_back(Rect(-98, 2, -82, 18));
  rings.push_back(Rect(-78, 2, -62, 18));
  Poly a(rings), none, out;
  for (size_t c = 0; c < rings.size(); ++c) a.p.hole[c] = 0;
  ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &a.p, &none.p, &out.p));
  ASSERT_EQ(2 + 144 * 3 + 3, out.p.num_contours);
  struct Box {
    double x0, y0, x1, y1;
  };
  auto boxOf = [](const gpc_vertex_list& vl) {
    Box b{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < vl.num_vertices; ++i)
      b = {std::min(b.x0, vl.vertex[i].x), std::min(b.y0, vl.vertex[i].y),
           std::max(b.x1, vl.vertex[i].x), std::max(b.y1, vl.vertex[i].y)};
    return b;
  };
  std::vector<Box> around;  // the contours round the current one, outermost first
  for (int c = 0; c < out.p.num_contours; ++c) {
    const Box b = boxOf(out.p.contour[c]);
    while (!around.empty() && !(around.back().x0 < b.x0 && around.back().y0 < b.y0 &&
                                around.back().x1 > b.x1 && around.back().y1 > b.y1))
      around.pop_back();
    EXPECT_EQ(int(around.size() % 2), out.p.hole[c]) << "contour " << c;
    around.push_back(b);
  }
  EXPECT_NEAR(2 * 25.0 + 144 * (400.0 - 256.0 + 144.0) + 800.0 - 2 * 256.0, FlaggedArea(out.p), 1e-6);
}

TEST(Gpc, SimpleContoursKeepEveryVertex) {
  // Collinear points on the edges must survive.
  const Ring withMidpoints = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  EXPECT_TRUE(SimpleByVertexCount(withMidpoints));
  const Ring bowTie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  EXPECT_FALSE(SimpleByVertexCount(bowTie));

  std::mt19937 rng(777);
  std::uniform_real_distribution<double> u(0.0, 10.0);
  int simple = 0, nonSimple = 0;
  for (int k = 0; k < 300; ++k) {
    Ring r;
    const int n = 4 + k % 6;
    for (int i = 0; i < n; ++i) r.push_back({u(rng), u(rng)});
    const bool expect = SimpleByBruteForce(r);
    (expect ? simple : nonSimple)++;
    EXPECT_EQ(expect, SimpleByVertexCount(r)) << "case " << k;
  }
  EXPECT_GT(simple, 20);
  EXPECT_GT(nonSimple, 20);
}

// Where contours cross cleanly, a result's vertices are the operands' vertices that bound it
// (those inside the other operand for an intersection, outside it for a union) and the
// crossings, each once: counted by brute force over every pair of edges.
TEST(Gpc, CrossingContoursKeepTheirVerticesAndGainTheCrossings) {
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> shift(-1.5, 1.5);
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    const Ring a = RandomStar(rng, 0, 0, 20 + k),
               b = RandomStar(rng, shift(rng), shift(rng), 11 + 2 * k);
    polygon_oracle::Ring ra, rb;
    for (const auto& v : a) ra.push_back({v.first, v.second});
    for (const auto& v : b) rb.push_back({v.first, v.second});
    int aInB = 0, bInA = 0, crossings = 0;
    for (const auto& v : ra) aInB += polygon_oracle::Within(v, rb);
    for (const auto& v : rb) bInA += polygon_oracle::Within(v, ra);
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = 0; j < b.size(); ++j) {
        const auto &p = a[i], &q = a[(i + 1) % a.size()], &r = b[j], &s = b[(j + 1) % b.size()];
        crossings += Cross(p, q, r) * Cross(p, q, s) < 0 && Cross(r, s, p) * Cross(r, s, q) < 0;
      }
    const struct {
      gpc_op op;
      int vertices;
    } expect[] = {{GPC_INT, aInB + bInA + crossings},
                  {GPC_UNION, int(a.size()) - aInB + int(b.size()) - bInA + crossings}};
    for (const auto& e : expect) {
      Poly pa({a}), pb({b}), out;
      ASSERT_EQ(1, gpc_polygon_clip(e.op, &pa.p, &pb.p, &out.p));
      int got = 0;
      for (int c = 0; c < out.p.num_contours; ++c) got += out.p.contour[c].num_vertices;
      EXPECT_EQ(e.vertices, got) << (e.op == GPC_INT ? "intersection" : "union");
    }
  }
}

TEST(Gpc, ResultMayBeAnInput) {
  Poly a({Rect(0, 0, 2, 2)}), b({Rect(1, 0, 3, 2)});
  ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &a.p, &b.p, &a.p));
  EXPECT_NEAR(6.0, FlaggedArea(a.p), 1e-9);
  ASSERT_EQ(1, gpc_polygon_clip(GPC_INT, &b.p, &b.p, &b.p));
  EXPECT_NEAR(4.0, FlaggedArea(b.p), 1e-9);
}

TEST(Gpc, BadInputFailsWithAnEmptyResult) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Bad {
    const char* name;
    Rings a;
  };
  const Bad bad[] = {
      {"beyond the scaling range", {Rect(0, 0, 2e9, 1)}},
      {"negative beyond the range", {Rect(-gpc_max_coord, 0, 1, 1)}},
      {"infinite", {Rect(0, 0, inf, 1)}},
      {"not a number", {Rect(0, 0, 1, nan)}},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.name);
    Poly a(c.a), b({Rect(0, 0, 1, 1)}), out;
    EXPECT_EQ(0, gpc_polygon_clip(GPC_UNION, &a.p, &b.p, &out.p));
    EXPECT_EQ(0, out.p.num_contours);
    EXPECT_EQ(nullptr, out.p.contour);
    EXPECT_EQ(0, gpc_polygon_clip(GPC_UNION, &b.p, &a.p, &out.p));
  }
  // Just inside the range still works.
  const double big = 1e9;
  Poly a({Rect(big, big, big + 2, big + 2)}), b({Rect(big + 1, big, big + 3, big + 2)}), out;
  ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &a.p, &b.p, &out.p));
  EXPECT_NEAR(6.0, FlaggedArea(out.p), 1e-6);

  Poly sq({Rect(0, 0, 1, 1)}), res;
  EXPECT_EQ(0, gpc_polygon_clip(static_cast<gpc_op>(9), &sq.p, &sq.p, &res.p));
  EXPECT_EQ(0, gpc_polygon_clip(GPC_INT, nullptr, &sq.p, &res.p));
  EXPECT_EQ(0, gpc_polygon_clip(GPC_INT, &sq.p, &sq.p, nullptr));
  gpc_polygon broken = {1, nullptr, nullptr};
  EXPECT_EQ(0, gpc_polygon_clip(GPC_INT, &broken, &sq.p, &res.p));
  sq.p.contour[0].num_vertices = -3;
  EXPECT_EQ(0, gpc_polygon_clip(GPC_INT, &sq.p, &sq.p, &res.p));
  sq.p.contour[0].num_vertices = 4;
  EXPECT_EQ(0, gpc_create_polygon(&res.p, -1));
  EXPECT_EQ(0, res.p.num_contours);
}

// The union of contours in one pass: overlaps count once whichever way each contour runs, and
// the result is the one that uniting them pair by pair gives (each contour alone is simple).
TEST(Gpc, UnionOfContoursIsThePairwiseUnion) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n : {1, 2, 7, 40}) {
    SCOPED_TRACE(n);
    Rings rings;
    for (int i = 0; i < n; ++i) {
      const double x = 10 * u(rng), y = 10 * u(rng);
      Ring r = Rect(x, y, x + 1 + 3 * u(rng), y + 1 + 3 * u(rng));
      if (i % 2) std::reverse(r.begin(), r.end());
      rings.push_back(r);
    }
    Poly all(rings), once;
    ASSERT_EQ(1, gpc_union_contours(&all.p, &once.p));
    Poly acc({rings[0]});
    for (size_t i = 1; i < rings.size(); ++i) {
      Poly next({rings[i]});
      ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &acc.p, &next.p, &acc.p));
    }
    EXPECT_NEAR(FlaggedArea(once.p), FlaggedArea(acc.p), 1e-8);
    EXPECT_EQ(once.p.num_contours, acc.p.num_contours);
    EXPECT_EQ(CountHoles(once.p), CountHoles(acc.p));
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Poly bad({Rect(0, 0, 1, 1), Rect(0, 0, nan, 1)}), out;
  EXPECT_EQ(0, gpc_union_contours(&bad.p, &out.p));
  EXPECT_EQ(0, out.p.num_contours);
  EXPECT_EQ(0, gpc_union_contours(nullptr, &out.p));
  EXPECT_EQ(0, gpc_union_contours(&bad.p, &bad.p));
}

double Perimeter(const gpc_polygon& p) {
  double sum = 0.0;
  for (int c = 0; c < p.num_contours; ++c) {
    const gpc_vertex_list& vl = p.contour[c];
    for (int i = 0; i < vl.num_vertices; ++i) {
      const gpc_vertex& a = vl.vertex[i];
      const gpc_vertex& b = vl.vertex[(i + 1) % vl.num_vertices];
      sum += std::hypot(b.x - a.x, b.y - a.y);
    }
  }
  return sum;
}

// The area contours wind round as they run, by the non-zero rule: a contour crossing itself
// keeps both lobes whichever way they turn, one run round twice counts once, one run round and
// back bounds nothing, and stretches of zero width (a spike, a cut traced in and out) are gone
// from the boundary.
TEST(Gpc, UnionByNonZeroWindingAsTheContoursRun) {
  const Ring square = Rect(0, 0, 10, 10);
  Ring back = square;
  std::reverse(back.begin(), back.end());
  Ring twice = square, roundAndBack = square;
  twice.insert(twice.end(), square.begin(), square.end());
  roundAndBack.push_back(square.front());
  roundAndBack.insert(roundAndBack.end(), back.begin(), back.end() - 1);
  Ring hole = Rect(3, 3, 7, 7);
  const Ring holeBack(hole.rbegin(), hole.rend());
  const Ring spikeOut = {{0, 0}, {10, 0}, {10, 5}, {14, 5}, {10, 5}, {10, 10}, {0, 10}};
  const Ring spikeIn = {{0, 0}, {10, 0}, {10, 5}, {6, 5}, {10, 5}, {10, 10}, {0, 10}};
  const Ring keyhole = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {3, 5},
                        {3, 7}, {7, 7}, {7, 3}, {3, 3}, {3, 5}, {0, 5}};
  const struct {
    const char* name;
    Rings rings;
    double area, perimeter;
    int contours, holes;
  } cases[] = {
      {"figure eight", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 50, 20 + 20 * std::sqrt(2.0), 2, 0},
      {"run round twice", {twice}, 100, 40, 1, 0},
      {"run round and back", {roundAndBack}, 0, 0, 0, 0},
      {"spike out and back", {spikeOut}, 100, 40, 1, 0},
      {"spike in and back", {spikeIn}, 100, 40, 1, 0},
      {"hole reached by a cut", {keyhole}, 84, 56, 2, 1},
      {"hole running the other way", {square, holeBack}, 84, 56, 2, 1},
      {"inner contour running the same way", {square, hole}, 100, 40, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Poly in(c.rings), out;
    ASSERT_EQ(1, gpc_union_nonzero(&in.p, &out.p));
    EXPECT_NEAR(FlaggedArea(out.p), c.area, 1e-9);
    EXPECT_NEAR(Perimeter(out.p), c.perimeter, 1e-9);
    EXPECT_EQ(out.p.num_contours, c.contours);
    EXPECT_EQ(CountHoles(out.p), c.holes);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Poly bad({square, Rect(0, 0, nan, 1)}), out;
  EXPECT_EQ(0, gpc_union_nonzero(&bad.p, &out.p));
  EXPECT_EQ(0, out.p.num_contours);
  EXPECT_EQ(0, gpc_union_nonzero(nullptr, &out.p));
  EXPECT_EQ(0, gpc_union_nonzero(&bad.p, &bad.p));
}

TEST(Gpc, DegenerateContoursAreSkipped) {
  // Empty contours (from skipped loops) and two-point contours enclose nothing.
  Poly a({Rect(0, 0, 1, 1), {}, {{5, 5}, {6, 6}}});
  Poly empty, out;
  ASSERT_EQ(1, gpc_polygon_clip(GPC_UNION, &a.p, &empty.p, &out.p));
  ASSERT_EQ(1, out.p.num_contours);
  EXPECT_NEAR(1.0, FlaggedArea(out.p), 1e-12);
  // Operands of zero width only (a spike out and back, points in a line) bound nothing: every
  // operation succeeds with nothing.
  Poly spike({{{-18, 0}, {10, 0}, {-17.999999, 0}}}), line({{{0, 0}, {1, 1}, {2, 2}, {3, 3}}});
  for (gpc_op op : {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION})
    for (Poly* other : {&empty, &line}) {
      Poly r;
      EXPECT_EQ(1, gpc_polygon_clip(op, &spike.p, &other->p, &r.p)) << op;
      EXPECT_EQ(0, r.p.num_contours);
    }
}

// The operands the clipper's fuzz target once failed on, replayed with its oracle (even-odd
// areas by a sweep in slabs, the area identities, the direct path against the clipper): among
// them a zig-zag whose union alone took a hole of 7e-4 for an island (195.59896 instead of
// 195.59747, the slab sweep's figure, which exact rational arithmetic on the same vertices
// confirms), and zig-zags whose traced pieces touch along their edges.
TEST(Gpc, FuzzRegressions) {
  ReplayFuzzRegressions("gpc_clip", false, fuzzgeo::CheckGpcClip);
}

}  // namespace
