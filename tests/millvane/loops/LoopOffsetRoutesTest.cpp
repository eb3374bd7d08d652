// Every route of the loop offset (acGeLoopListOffsetBy) that takes an outline against the
// general route on the same outline: the same number of loops and the same area, the same
// points inside on a grid away from the boundaries, and boundaries within a hair of each other
// both ways. Outlines: a plate with rounded corners and bites, glyph-sized curves of lines and
// arcs, a plate with runs of small arcs that vanish, random star-shaped outlines, the loops of
// the offset corpus and the outlines the fuzz targets once failed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLoop.h"
#include "millvane/loops/LoopListOffset.h"
#include "tests/millvane/LoopTestUtil.h"
#include "tests/support/FuzzOutlines.h"
#include "tests/support/geometry/SmallOutlines.h"

namespace loop_offset_routes_test {

using looptest::Pts;
using Vertex = looptest::BulgeVertex;
using Outline = std::vector<Vertex>;

constexpr LoopOffsetRoute kFaster[] = {LoopOffsetRoute::kFlat, LoopOffsetRoute::kSmall,
                                       LoopOffsetRoute::kWoundOutward};
constexpr int kKinds[] = {kCornerKindSharpThenRound, kCornerKindChamfer, kCornerKindRound,
                          kCornerKindSharp, kCornerKindRoundTurns};

// One offset to try every route on: the outlines (each a loop of the input list), the
// distance, mode and corner kind.
struct Case {
  std::vector<Outline> outlines;
  double d;
  int mode, kind;
};

// The loops of the offset corpus ("poly x,y ..." or "circle cx,cy r [cw]"), a circle as four
// quarter arcs.
std::vector<Outline> CorpusOutlines() {
  std::vector<Outline> out;
  std::ifstream in(std::string(VELMORA_TEST_DATA_DIR) + "/offset_cases.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string name, loop;
    std::getline(fields, name, '|');
    std::getline(fields, loop, '|');
    std::replace(loop.begin(), loop.end(), ',', ' ');
    std::stringstream words(loop);
    std::string kind;
    words >> kind;
    Outline v;
    if (kind == "poly") {
      for (double x, y; words >> x >> y;) v.push_back({x, y, 0.0});
    } else if (kind == "circle") {
      double cx, cy, r;
      std::string dir;
      words >> cx >> cy >> r >> dir;
      const double b = std::tan(std::numbers::pi / 8) * (dir == "cw" ? -1.0 : 1.0);
      for (int k = 0; k < 4; ++k) {
        const double a = (dir == "cw" ? -1.0 : 1.0) * k * std::numbers::pi / 2;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a), b});
      }
    }
    if (v.size() >= 2) out.push_back(v);
  }
  return out;
}

// The outlines the loop-offset, kernel-offset and region-walk fuzz targets once failed on, each
// input with its name and its own distance.
struct FuzzInput {
  std::string name;
  std::vector<Outline> outlines;
  double d;
};
std::vector<FuzzInput> FuzzOutlines() {
  std::vector<FuzzInput> out;
  for (const char* target : {"loop_offset", "ge_loop_offset", "chain_region"}) {
    const std::filesystem::path dir =
        std::filesystem::path(VELMORA_TEST_DATA_DIR) / ".." / "fuzz" / "regressions" / target;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::ifstream s(f, std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(s), {}};
      fuzzgeo::Input in;
      if (!fuzzgeo::Decode(bytes.data(), bytes.size(), true, in)) continue;
      std::vector<Outline> loops;
      for (const fuzzgeo::Outline& o : in.outlines) {
        Outline v;
        for (const fuzzgeo::Vertex& p : o) v.push_back({p.x, p.y, p.bulge});
        loops.push_back(v);
      }
      out.push_back({f.filename().string(), loops, in.distance});
    }
  }
  return out;
}

// A star-shaped outline of n vertices at radii 3..6, most sections arcs of random bulge (with
// alternate set, every other section a line, as in glyphs).
Outline RandomOutline(std::mt19937& rng, int n, bool alternate = false) {
  std::uniform_real_distribution<double> radius(3.0, 6.0), bulge(-0.4, 0.4), coin(0.0, 1.0);
  Outline v;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n, r = radius(rng);
    const double b = coin(rng) < 0.3 ? 0.0 : bulge(rng);
    v.push_back({r * std::cos(a), r * std::sin(a), alternate ? (i % 2 ? 0.0 : bulge(rng)) : b});
  }
  return v;
}

CSmartLoop* SmartOf(CGeLoop* g) {
  auto* c = new CSmartCurve;
  for (POSITION pos = g->m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* k = g->m_CurveList.GetNext(pos);
    double s[2], e[2];
    k->GetStartPoint(s);
    k->GetEndPoint(e);
    if (k->GetType() == 1) {
      c->AppendSect(new CSmartLine(s, e));
    } else {
      auto* a = static_cast<CGeArc*>(k);
      const double a0 = a->GetStartAngle();
      c->AppendSect(new CSmartArc(a->m_ptCenter, a->m_dRadius, a0, a0 + a->m_dSweep));
    }
  }
  auto* l = new CSmartLoop;
  l->UpdateSect(c);
  return l;
}

// The loops one route made, as smart loops to measure.
struct Result {
  std::vector<CSmartLoop*> loops;
  Result() = default;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() {
    for (CSmartLoop* l : loops) delete l;
  }
  double Area() const {
    double a = 0.0;
    for (const CSmartLoop* l : loops) a += looptest::Area2(looptest::Sample(l, 400));
    return 0.5 * a;
  }
  // Inside an odd number of loops.
  bool Inside(const std::vector<Pts>& polys, double x, double y) const {
    bool in = false;
    for (const Pts& p : polys) in ^= looptest::Inside(p, x, y);
    return in;
  }
  double Distance(const double p[2]) const {
    double best = 1e300;
    for (const CSmartLoop* l : loops)
      for (const CSmartSect* s = l->curve->head; s; s = s->next) {
        double q[2];
        best = std::min(best, s->NearestPoint(p, q));
      }
    return best;
  }
};

// The offset of the case by one route on a fresh input; false where the route does not take it.
bool Offset(LoopOffsetRoute route, const Case& c, Result& r) {
  CGeLoopList in, out;
  for (const Outline& v : c.outlines) in.AddTail(looptest::KernelLoopOf(v));
  const bool took = acGeLoopListOffsetBy(route, &in, c.d, c.kind, c.mode, &out);
  for (POSITION pos = out.GetHeadPosition(); pos;) r.loops.push_back(SmartOf(out.GetNext(pos)));
  geDelGeLoopList(&in, false);
  geDelGeLoopList(&out, false);
  return took;
}

std::string Describe(const Case& c) {
  std::stringstream s;
  s.precision(17);
  s << "d " << c.d << " mode " << c.mode << " kind " << c.kind << " outlines";
  for (const Outline& v : c.outlines) {
    s << " [";
    for (const Vertex& p : v) s << " " << p.x << "," << p.y << "," << p.bulge;
    s << " ]";
  }
  return s.str();
}

// How far the points of a result lie from the outlines (their polygons straying from the arcs
// by at most sag): the least and the most.
struct Band {
  double lo = 1e300, hi = -1e300;
};
Band DistancesFrom(const Case& c, const Result& r, double& sag) {
  std::vector<Pts> polys;
  sag = 0.0;
  for (const Outline& v : c.outlines) {
    fuzzgeo::Outline o;
    for (const Vertex& p : v) o.push_back({p.x, p.y, p.bulge});
    polys.push_back(fuzzgeo::Polygon(o, sag));
  }
  Band band;
  for (const CSmartLoop* l : r.loops)
    for (const auto& p : looptest::Sample(l, 16)) {
      double dd = 1e300;  // squared
      for (const Pts& poly : polys)
        for (size_t i = 0; i < poly.size(); ++i) {
          const auto& a = poly[i];
          const auto& b = poly[(i + 1) % poly.size()];
          const double e[2] = {b[0] - a[0], b[1] - a[1]}, w[2] = {p[0] - a[0], p[1] - a[1]};
          const double ee = e[0] * e[0] + e[1] * e[1];
          const double t = ee > 0.0 ? std::clamp((w[0] * e[0] + w[1] * e[1]) / ee, 0.0, 1.0) : 0.0;
          const double x = w[0] - t * e[0], y = w[1] - t * e[1];
          dd = std::min(dd, x * x + y * y);
        }
      band.lo = std::min(band.lo, std::sqrt(dd));
      band.hi = std::max(band.hi, std::sqrt(dd));
    }
  return band;
}

// The result of one route against the general route's on the same case: as many loops, the
// same area, the same points inside on a grid away from the boundaries, and its points as far
// from the outline as the general route's are (the least and the most distance alike). The
// direct routes keep their boundaries within the corners' latitude of the general route's: the
// corner rules leave a corner turning less than angle2 sharp and round one turning more, and
// where the routes tell a turn of a hair either side of it apart their boundaries part by up to
// d (1 / cos 7.5° - 1), under a hundredth of the distance. The wound outward route offsets the
// outline as it runs, not the boundary of the area it winds round: where the outline runs back
// along itself a hair apart, its boundary can take another stretch of the offset (at the same
// distance) than the general route's.
void ExpectSame(LoopOffsetRoute route, const Case& c, const Result& direct, const Result& general) {
  SCOPED_TRACE(std::string("route ") + acLoopOffsetRouteName(route));
  ASSERT_EQ(direct.loops.size(), general.loops.size());
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300}, extent = 0.0;
  for (const Outline& v : c.outlines)
    for (const Vertex& p : v) {
      lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
      hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
      extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    }
  const double scale = std::max(extent, 10.0 * (hi[0] - lo[0] + hi[1] - lo[1])) + std::fabs(c.d);
  EXPECT_NEAR(direct.Area(), general.Area(), 1e-6 * scale * scale);
  double sag = 0.0;
  const Band gb = DistancesFrom(c, general, sag), db = DistancesFrom(c, direct, sag);
  // Each measure strays from the true distance by up to the polygons' sag; the routes keep a
  // stretch that comes no nearer the outline than the distance less a thousandth.
  const double slack = 2.0 * sag + 1e-7 * scale + 1e-4 * std::fabs(c.d);
  EXPECT_GE(db.lo, gb.lo - slack) << "nearer the outline than the general route's";
  EXPECT_LE(db.hi, gb.hi + slack) << "farther from the outline than the general route's";
  const double latitude = 0.01 * std::fabs(c.d) + 1e-7 * scale;
  if (route != LoopOffsetRoute::kWoundOutward)
    for (const Result* r : {&direct, &general}) {
      const Result& other = r == &direct ? general : direct;
      for (const CSmartLoop* l : r->loops)
        for (const auto& p : looptest::Sample(l, 16)) {
          const double q[2] = {p[0], p[1]};
          ASSERT_LT(other.Distance(q), latitude) << "at " << q[0] << "," << q[1];
        }
    }
  // The same points inside, on a grid, away from the boundaries.
  std::vector<Pts> dp, gp;
  for (const CSmartLoop* l : direct.loops) dp.push_back(looptest::Sample(l, 64));
  for (const CSmartLoop* l : general.loops) gp.push_back(looptest::Sample(l, 64));
  const double grow = std::fabs(c.d) + 1e-3 * scale;
  const double away = 0.1 * std::fabs(c.d) + 1e-3 * (hi[0] - lo[0] + hi[1] - lo[1]);
  for (int i = 0; i <= 30; ++i)
    for (int j = 0; j <= 30; ++j) {
      const double q[2] = {lo[0] - grow + (hi[0] - lo[0] + 2 * grow) * i / 30.0,
                           lo[1] - grow + (hi[1] - lo[1] + 2 * grow) * j / 30.0};
      if (general.Distance(q) < away || direct.Distance(q) < away) continue;
      ASSERT_EQ(direct.Inside(dp, q[0], q[1]), general.Inside(gp, q[0], q[1]))
          << "at " << q[0] << "," << q[1];
    }
}

// How often each faster route took a case.
struct Taken {
  std::array<int, 3> by{};
  int cases = 0;
};

// Every faster route that takes the case against the general route; the route the dispatcher
// takes must be one that takes it alone. must: routes that have to take the case.
void CompareRoutes(const Case& c, Taken& taken, std::initializer_list<LoopOffsetRoute> must = {}) {
  SCOPED_TRACE(Describe(c));
  ++taken.cases;
  Result general;
  ASSERT_TRUE(Offset(LoopOffsetRoute::kGeneral, c, general));
  std::array<bool, 4> took{};
  took[size_t(LoopOffsetRoute::kGeneral)] = true;
  for (size_t k = 0; k < std::size(kFaster); ++k) {
    const LoopOffsetRoute route = kFaster[k];
    Result direct;
    took[size_t(route)] = Offset(route, c, direct);
    if (std::find(must.begin(), must.end(), route) != must.end())
      EXPECT_TRUE(took[size_t(route)]) << "route " << acLoopOffsetRouteName(route);
    if (!took[size_t(route)]) {
      EXPECT_TRUE(direct.loops.empty()) << "a route that declines writes nothing";
      continue;
    }
    ++taken.by[k];
    ExpectSame(route, c, direct, general);
  }
  CGeLoopList in, out;
  for (const Outline& v : c.outlines) in.AddTail(looptest::KernelLoopOf(v));
  LoopOffsetRoute route = LoopOffsetRoute::kGeneral;
  acGeLoopListOffset(&in, c.d, c.kind, c.mode, &out, &route);
  EXPECT_TRUE(took[size_t(route)]) << "the dispatcher took " << acLoopOffsetRouteName(route);
  geDelGeLoopList(&in, false);
  geDelGeLoopList(&out, false);
}

int Mode(double d) { return d > 0 ? kOffsetOutward : kOffsetInward; }

TEST(LoopOffsetRoutes, PlateGlyphsAndWavesMatchTheGeneralRoute) {
  using R = LoopOffsetRoute;
  Taken taken;
  for (double d : {2.0, -2.0, -5.0})
    CompareRoutes({{smalloutlines::BittenBox()}, std::fabs(d), Mode(d), kCornerKindRound}, taken,
                  {R::kFlat, R::kSmall});
  // Inwards by 0.8, arcs of the 40-section glyph vanish: both direct routes take it, rounding
  // about the ends of each such arc.
  for (int n : {4, 12, 40})
    for (double d : {0.3, -0.3, -0.8})
      CompareRoutes({{smalloutlines::Glyph(n)}, std::fabs(d), Mode(d), kCornerKindRound}, taken,
                    {R::kFlat, R::kSmall});
  // Arcs meeting tangent whose offsets vanish either way: no joint beside them, a gap.
  for (double d : {1.0, -1.0, 2.0, -2.0})
    CompareRoutes({{smalloutlines::WavyPlate()}, std::fabs(d), Mode(d), kCornerKindRound}, taken,
                  {R::kFlat, R::kSmall});
  // The other corner kinds go to the chain routes.
  for (int kind : {kCornerKindSharpThenRound, kCornerKindChamfer, kCornerKindSharp,
                   kCornerKindRoundTurns})
    CompareRoutes({{smalloutlines::Glyph(12)}, 0.3, kOffsetInward, kind}, taken, {R::kSmall});
}

TEST(LoopOffsetRoutes, RandomOutlinesMatchTheGeneralRoute) {
  std::mt19937 rng(46);
  Taken taken;
  for (int k = 0; k < 120; ++k) {
    // Glyph-like (every other section a line, rounded corners) for the flat route, any other
    // mix of lines and arcs and any corner kind for the chain routes.
    const bool glyph = k % 2 == 0;
    const Outline v = glyph ? RandomOutline(rng, 2 * (2 + k % 19), true) : RandomOutline(rng, 4 + k % 37);
    for (double d : {0.3, 1.5, 4.0})
      for (int mode : {kOffsetInward, kOffsetOutward})
        CompareRoutes({{v}, d, mode, glyph ? kCornerKindRound : kKinds[k % std::size(kKinds)]},
                      taken);
  }
  // Most of these are clear-cut: the comparison must not come down to a handful.
  EXPECT_GT(taken.by[0], taken.cases / 6) << "flat";
  EXPECT_GT(taken.by[1], taken.cases / 2) << "small";
}

TEST(LoopOffsetRoutes, CorpusAndFuzzOutlinesMatchTheGeneralRoute) {
  Taken taken;
  for (const Outline& v : CorpusOutlines())
    for (double d : {0.5, 2.0})
      for (int mode : {kOffsetInward, kOffsetOutward})
        for (int kind : {kCornerKindSharpThenRound, kCornerKindChamfer, kCornerKindRound})
          CompareRoutes({{v}, d, mode, kind}, taken);
  // The general route loses the whole outward offset of these (a fault noted, not mended here):
  // an arc a hundred-thousandth across sweeping past half a turn at a corner, or arcs run back
  // and forth a hair apart, part the joints about them by about twice the distance, a gap the
  // re-chaining cannot close. The wound outward route offsets them.
  const std::string generalLosesOutwards[] = {"micro-arc-on-a-large-triangle",
                                              "inward-offset-outside-arcs-run-back-and-forth"};
  for (const FuzzInput& f : FuzzOutlines())
    for (int mode : {kOffsetInward, kOffsetOutward}) {
      const Case c{f.outlines, f.d, mode, kCornerKindRound};
      if (mode == kOffsetOutward && std::find(std::begin(generalLosesOutwards),
                                              std::end(generalLosesOutwards), f.name) !=
                                        std::end(generalLosesOutwards)) {
        Result general, wound;
        EXPECT_TRUE(Offset(LoopOffsetRoute::kGeneral, c, general) && general.loops.empty()) << f.name;
        EXPECT_TRUE(Offset(LoopOffsetRoute::kWoundOutward, c, wound) && !wound.loops.empty()) << f.name;
        continue;
      }
      SCOPED_TRACE(f.name);
      CompareRoutes(c, taken);
    }
  // The chain routes meet many of them (the flat one none: the corpus is polygons and circles,
  // the fuzz outlines run lines in a row).
  EXPECT_GT(taken.by[1], 0) << "small";
  EXPECT_GT(taken.by[2], 0) << "wound outward";
}

}  // namespace loop_offset_routes_test
