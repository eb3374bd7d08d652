// The direct offset of small outlines against the general one (region, contours, offset) on
// the same outlines: the same area, the same points inside on a grid, boundaries within a hair
// of each other both ways. Outlines: a plate with rounded corners and bites, glyph-sized
// curves of lines and arcs, random star-shaped outlines and the loops of the offset corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "millvane/loops/SmartLoop.h"
#include "millvane/loops/SmartLoopOffsetFlat.h"
#include "millvane/loops/SmartLoopOffsetSmall.h"
#include "tests/millvane/LoopTestUtil.h"

namespace small_offset_test {

using looptest::Pts;

using Vertex = looptest::BulgeVertex;
using Outline = std::vector<Vertex>;

// kernelAngles: each arc's start angle in [0, 2 pi), as a kernel arc gives it (the corner
// rules judge a point's place off an arc's span by its angles).
CSmartCurve* ChainOf(const Outline& v, bool kernelAngles = false) {
  auto* c = new CSmartCurve;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vertex& a = v[i];
    const Vertex& b = v[(i + 1) % v.size()];
    const double s[2] = {a.x, a.y}, e[2] = {b.x, b.y};
    if (a.bulge == 0.0) {
      c->AppendSect(new CSmartLine(s, e));
      continue;
    }
    const double w = 4.0 * std::atan(a.bulge), chord = std::hypot(e[0] - s[0], e[1] - s[1]);
    const double r = chord / (2.0 * std::sin(std::fabs(w) / 2.0));
    // The centre lies left of the chord for a counter-clockwise arc of less than half a turn,
    // right of it beyond.
    const double m[2] = {(s[0] + e[0]) / 2, (s[1] + e[1]) / 2};
    const double u[2] = {-(e[1] - s[1]) / chord, (e[0] - s[0]) / chord};
    const double h = r * std::cos(w / 2.0) * (w > 0 ? 1.0 : -1.0);
    const double k[2] = {m[0] + h * u[0], m[1] + h * u[1]};
    double a0 = std::atan2(s[1] - k[1], s[0] - k[0]);
    if (kernelAngles && a0 < 0.0) a0 += 2.0 * std::numbers::pi;
    c->AppendSect(new CSmartArc(k, r, a0, a0 + w));
  }
  return c;
}

// The same outline as a kernel loop.
CGeLoop* KernelOf(const Outline& v) { return looptest::KernelLoopOf(v); }

// 120 x 80 with corners rounded by 8 and three semicircular bites of radius 6 in each long side.
Outline BittenBox() {
  const double q = std::tan(std::numbers::pi / 8);
  Outline v{{8, 0, 0}};
  for (double x : {30.0, 60.0, 90.0}) {
    v.push_back({x - 6, 0, -1});
    v.push_back({x + 6, 0, 0});
  }
  v.insert(v.end(), {{112, 0, q}, {120, 8, 0}, {120, 72, q}, {112, 80, 0}});
  for (double x : {90.0, 60.0, 30.0}) {
    v.push_back({x + 6, 80, -1});
    v.push_back({x - 6, 80, 0});
  }
  v.insert(v.end(), {{8, 80, q}, {0, 72, 0}, {0, 8, q}});
  return v;
}

// n points on r = 5 + 1.5 cos 3a, every other section an arc bowing out or in.
Outline Glyph(int n) {
  Outline v;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n, r = 5.0 + 1.5 * std::cos(3 * a);
    v.push_back({r * std::cos(a), r * std::sin(a), i % 2 ? 0.0 : (i % 4 ? -0.25 : 0.35)});
  }
  return v;
}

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

struct Result {
  std::vector<CSmartLoop*> loops;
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

// Which direct path answers: the one on chain sections or the one on plain records.
enum class Path { kChain, kFlat };

void Compare(const Outline& v, double d, int mode, int cornerKind, bool mustTake, int& taken,
             Path path = Path::kChain) {
  const QNC_CornerType corner{cornerKind, 165.0, 15.0};
  std::stringstream trace;
  trace.precision(17);
  trace << (path == Path::kFlat ? "flat " : "chain ") << "kind " << cornerKind << " outline";
  for (const Vertex& p : v) trace << " " << p.x << "," << p.y << "," << p.bulge;
  SCOPED_TRACE(trace.str());
  CGeLoopList out;
  bool took;
  if (path == Path::kFlat) {
    CGeLoop* loop = KernelOf(v);
    took = acFlatLoopOffset(loop, d, cornerKind, mode, &out);
    delete loop;
  } else {
    CSmartCurve* chain = ChainOf(v);
    took = acSmallLoopOffset(chain, d, corner, mode, &out);
    delete chain;
  }
  if (mustTake) {
    EXPECT_TRUE(took) << "d " << d << " mode " << mode;
  }
  Result direct, general;
  for (POSITION pos = out.GetHeadPosition(); pos;) direct.loops.push_back(SmartOf(out.GetNext(pos)));
  geDelGeLoopList(&out, false);
  if (!took) return;
  ++taken;
  CSmartCurve* whole = ChainOf(v, path == Path::kFlat);
  whole->HealJoints();
  CSmartLoop* contours = CSmartLoop::BuildContour(whole->ChainRegion());
  delete whole;
  const double dd[2] = {d, d};
  CSmartLoop* res = CSmartLoop::OffsetContourList(contours, mode, dd, corner);
  acDeleteLoopList(contours);
  for (CSmartLoop* r = res; r;) {
    CSmartLoop* next = r->next;
    for (CSmartLoop* i = r->islands; i;) {
      CSmartLoop* n = i->next;
      i->next = i->prev = nullptr;
      general.loops.push_back(i);
      i = n;
    }
    r->islands = nullptr;
    r->next = r->prev = nullptr;
    general.loops.push_back(r);
    r = next;
  }
  ASSERT_EQ(direct.loops.size(), general.loops.size()) << "d " << d << " mode " << mode;
  const double scale = 10.0 + std::fabs(d);
  EXPECT_NEAR(direct.Area(), general.Area(), 1e-6 * scale * scale) << "d " << d << " mode " << mode;
  // Each boundary within a hair of the other.
  for (const Result* r : {&direct, &general}) {
    const Result& other = r == &direct ? general : direct;
    for (const CSmartLoop* l : r->loops)
      for (const auto& p : looptest::Sample(l, 16)) {
        const double q[2] = {p[0], p[1]};
        ASSERT_LT(other.Distance(q), 1e-7 * scale) << "d " << d << " mode " << mode;
      }
  }
  // The same points inside, on a grid, away from the boundaries.
  std::vector<Pts> dp, gp;
  for (const CSmartLoop* l : direct.loops) dp.push_back(looptest::Sample(l, 200));
  for (const CSmartLoop* l : general.loops) gp.push_back(looptest::Sample(l, 200));
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const Vertex& p : v) {
    lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
  }
  const double grow = std::fabs(d) + 1.0;
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j) {
      const double q[2] = {lo[0] - grow + (hi[0] - lo[0] + 2 * grow) * i / 40.0,
                           lo[1] - grow + (hi[1] - lo[1] + 2 * grow) * j / 40.0};
      if (general.Distance(q) < 1e-3 * scale) continue;
      ASSERT_EQ(direct.Inside(dp, q[0], q[1]), general.Inside(gp, q[0], q[1]))
          << "d " << d << " mode " << mode << " at " << q[0] << "," << q[1];
    }
}

TEST(SmallLoopOffset, PlateAndGlyphsMatchTheGeneralOffset) {
  int taken = 0;
  for (Path path : {Path::kChain, Path::kFlat}) {
    for (double d : {2.0, -2.0, -5.0})
      Compare(BittenBox(), std::fabs(d), d > 0 ? kOffsetOutward : kOffsetInward, 2, true, taken, path);
    // Inwards by 0.8, arcs of the 40-section glyph vanish: both paths take it, rounding about
    // the ends of each such arc.
    for (int n : {4, 12, 40})
      for (double d : {0.3, -0.3, -0.8})
        Compare(Glyph(n), std::fabs(d), d > 0 ? kOffsetOutward : kOffsetInward, 2, true, taken, path);
  }
}

TEST(SmallLoopOffset, RandomAndCorpusOutlinesMatchTheGeneralOffset) {
  std::mt19937 rng(46);
  int taken = 0, tried = 0;
  for (int k = 0; k < 120; ++k) {
    const Outline v = RandomOutline(rng, 4 + k % 37);
    for (double d : {0.3, 1.5, 4.0})
      for (int mode : {kOffsetInward, kOffsetOutward}) {
        ++tried;
        Compare(v, d, mode, k % 3, false, taken);
      }
  }
  for (const Outline& v : CorpusOutlines())
    for (double d : {0.5, 2.0})
      for (int mode : {kOffsetInward, kOffsetOutward})
        for (int kind : {0, 1, 2}) {
          ++tried;
          Compare(v, d, mode, kind, false, taken);
        }
  // Most of these are clear-cut: the comparison must not come down to a handful.
  EXPECT_GT(taken, tried / 2);
}

// The path on plain records takes rounded corners only, and outlines that alternate lines and
// arcs as glyphs do (or run arcs on circles well apart): most of the random ones here.
TEST(SmallLoopOffset, FlatPathMatchesTheGeneralOffset) {
  std::mt19937 rng(46);
  int taken = 0, tried = 0;
  for (int k = 0; k < 120; ++k) {
    const Outline v = RandomOutline(rng, 2 * (2 + k % 19), true);
    for (double d : {0.3, 1.5, 4.0})
      for (int mode : {kOffsetInward, kOffsetOutward}) {
        ++tried;
        Compare(v, d, mode, 2, false, taken, Path::kFlat);
      }
  }
  // Some of the rest have arcs whose offsets all but vanish, or leave gaps too narrow to tell.
  EXPECT_GT(taken, tried / 3);
  // The corpus is mostly polygons, left to the chain offsets; what is taken must agree.
  int corpus = 0;
  for (const Outline& v : CorpusOutlines())
    for (double d : {0.5, 2.0})
      for (int mode : {kOffsetInward, kOffsetOutward}) Compare(v, d, mode, 2, false, corpus, Path::kFlat);
}

}  // namespace small_offset_test
