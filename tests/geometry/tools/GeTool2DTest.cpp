// Loop building and regions: drawn curves of known polygons, shuffled and reversed, chain back
// into the same loops; nesting orients by depth; region areas match an independent even-odd
// area; a cancelled call leaves the caller's lists as they were.
#include "geometry/tools/GeTool2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>
#include <numbers>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GeRegion.h"
#include "support/PolygonOracle.h"
#include "support/VurodeFixture.h"
#include "tests/support/geometry/GeTool2DTestNaive.h"

namespace ge_tool_2d_test {

namespace {

using P = std::array<double, 2>;

// A closed figure drawn as separate curves, with a dense outline for the reference area.
struct Figure {
  // The figure owns its curves. The outline is an independent ring of points handed to the polygon
  // oracle, and area is the exact value the built loops are compared against.
  std::vector<std::unique_ptr<CGeCurve>> curves;
  std::vector<P> outline;
  double area = 0;  // unsigned
};

// The shoelace sum adds the cross product of each vertex with the next, wrapping back to the
// first. For the unit square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, so |2|/2 = 1. The
// absolute value makes the result independent of orientation.
double ShoelaceAbs(const std::vector<P>& pts) {
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const P& p = pts[i];
    const P& q = pts[(i + 1) % pts.size()];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return std::fabs(a) / 2;
}

// Each vertex is joined to the next by a line, and the last wraps back to the first, so the figure
// closes exactly. The drawing direction follows the vertex order, which is counter-clockwise for
// every figure made here.
Figure Polygon(const std::vector<P>& pts) {
  Figure f;
  for (size_t i = 0; i < pts.size(); ++i) {
    const P& a = pts[i];
    const P& b = pts[(i + 1) % pts.size()];
    f.curves.push_back(std::make_unique<CGeLine>(a.data(), b.data()));
  }
  f.outline = pts;
  f.area = ShoelaceAbs(pts);
  return f;
}

Figure Square(double x, double y, double s) {
  return Polygon({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
}

// The star has 2·spikes vertices, pi/spikes apart, starting at angle 0. Even indices lie on radius
// r1 and odd ones on r2. For 7 spikes this gives 14 vertices, 2pi/14 apart, traced
// counter-clockwise.
Figure Star(double cx, double cy, double r1, double r2, int spikes) {
  std::vector<P> pts;
  for (int i = 0; i < 2 * spikes; ++i) {
    const double a = std::numbers::pi * i / spikes;
    const double r = i % 2 ? r2 : r1;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return Polygon(pts);
}

// A slot: two straight sides joined by half circles of radius r.
Figure Stadium(double x, double y, double len, double r) {
  Figure f;
  // a to d run counter-clockwise from the bottom left. c1 and c2 are the centres of the right and
  // left half circles.
  const P a{x, y}, b{x + len, y}, c{x + len, y + 2 * r}, d{x, y + 2 * r};
  const P c1{x + len, y + r}, c2{x, y + r};
  f.curves.push_back(std::make_unique<CGeLine>(a.data(), b.data()));
  auto arc1 = std::make_unique<CGeArc>();
  arc1->CreateCSE(c1.data(), b.data(), c.data(), 1);
  f.curves.push_back(std::move(arc1));
  f.curves.push_back(std::make_unique<CGeLine>(c.data(), d.data()));
  auto arc2 = std::make_unique<CGeArc>();
  arc2->CreateCSE(c2.data(), d.data(), a.data(), 1);
  f.curves.push_back(std::move(arc2));
  // The right half circle is sampled from -pi/2 to pi/2 and the left from pi/2 to 3pi/2, with 65
  // points each, following the same counter-clockwise path as the curves.
  for (int i = 0; i <= 64; ++i) {
    const double t = -std::numbers::pi / 2 + std::numbers::pi * i / 64;
    f.outline.push_back({c1[0] + r * std::cos(t), c1[1] + r * std::sin(t)});
  }
  for (int i = 0; i <= 64; ++i) {
    const double t = std::numbers::pi / 2 + std::numbers::pi * i / 64;
    f.outline.push_back({c2[0] + r * std::cos(t), c2[1] + r * std::sin(t)});
  }
  // The area is the 2r by len rectangle plus two half discs. For example, Stadium(54, 6, 10, 3)
  // gives 60 + 9pi ≈ 88.27.
  f.area = 2 * r * len + std::numbers::pi * r * r;
  return f;
}

struct Scene {
  const char* name;
  // A factory is used because a Figure holds unique_ptrs, so each test builds fresh figures rather
  // than copying them.
  std::vector<Figure> (*make)();
};

// All four figures are disjoint, so every loop has depth 0 and forms its own region.
std::vector<Figure> Separate() {
  std::vector<Figure> v;
  v.push_back(Square(0, 0, 4));
  v.push_back(Square(10, 0, 3));
  v.push_back(Polygon({{20, 0}, {26, 0}, {26, 2}, {22, 2}, {22, 6}, {20, 6}}));  // an L
  v.push_back(Polygon({{0, 10}, {5, 10}, {2, 14}}));
  return v;
}

// Depths 0 to 3, and a second outer loop with a rounded hole.
std::vector<Figure> Nested() {
  // By containment: the 40 square has depth 0, the 36 square depth 1, the star (x 5 to 35) depth
  // 2, and the 8 square (corners 5.7 from the centre, inside the star's inner radius 9) depth 3.
  // The 20 square at x 50 has depth 0 and holds the stadium at depth 1. The 5 square at (41, 30)
  // lies outside everything.
  std::vector<Figure> v;
  v.push_back(Square(0, 0, 40));
  v.push_back(Square(2, 2, 36));
  v.push_back(Star(20, 20, 15, 9, 7));
  v.push_back(Square(16, 16, 8));
  v.push_back(Square(50, 0, 20));
  v.push_back(Stadium(54, 6, 10, 3));
  v.push_back(Square(41, 30, 5));
  return v;
}

// Three separate figures, two of them with arcs, so curved segments must chain and measure
// correctly.
std::vector<Figure> Rounded() {
  std::vector<Figure> v;
  v.push_back(Stadium(0, 0, 8, 2));
  v.push_back(Stadium(0, 10, 3, 1));
  v.push_back(Star(30, 5, 4, 1.5, 5));
  return v;
}

// Cells of concentric squares (1 to 4 deep), staggered so boxes interleave along x.
std::vector<Figure> Cells() {
  std::vector<Figure> v;
  std::mt19937 rng(12);
  for (int cell = 0; cell < 30; ++cell) {
    // Cells sit on a 6 by 5 grid with a spacing of 12. x shifts by 0 to 2 in half steps and y by 0
    // to 2, so neighbouring bounding boxes can overlap in x.
    const double x = 12.0 * (cell % 6) + (rng() % 5) * 0.5, y = 12.0 * (cell / 6) + (rng() % 3);
    const int depth = 1 + static_cast<int>(rng() % 4);
    // Each inner square is offset by 1 and shrinks by 2 (sizes 8, 6, 4, 2), leaving a 1-unit
    // margin on every side, so the squares nest without touching.
    for (int d = 0; d < depth; ++d) v.push_back(Square(x + d, y + d, 8 - 2.0 * d));
  }
  return v;
}

const Scene kScenes[] = {
    {"Separate", Separate}, {"Nested", Nested}, {"Rounded", Rounded}, {"Cells", Cells}};

// Copies of all curves, shuffled and about half of them reversed.
void Scramble(const std::vector<Figure>& figs, unsigned seed, CGeCurveList& out) {
  std::vector<CGeCurve*> all;
  for (const Figure& f : figs)
    for (const auto& c : f.curves) all.push_back(c->Copy());
  std::mt19937 rng(seed);
  std::shuffle(all.begin(), all.end(), rng);
  for (CGeCurve* c : all) {
    // Reversal is drawn from the same generator after the shuffle, so each seed fixes both the
    // order and the flips.
    if (rng() % 2) c->Reverse();
    out.AddTail(c);
  }
}

std::vector<CGeLoop*> Items(CGeLoopList& l) {
  std::vector<CGeLoop*> v;
  for (POSITION pos = l.GetHeadPosition(); pos;) v.push_back(l.GetNext(pos));
  return v;
}

// Owned frees whatever each list still holds at scope end. Calls that move curves into loops, or
// loops into regions, leave their sources empty, so each object is freed exactly once.
struct Owned {
  CGeCurveList curves;
  CGeLoopList loops;
  CGeRegionList regions;
  ~Owned() {
    while (!curves.IsEmpty()) delete curves.RemoveHead();
    while (!loops.IsEmpty()) delete loops.RemoveHead();
    while (!regions.IsEmpty()) delete regions.RemoveHead();
  }
};

// Even-odd area of the outlines, by Boost.Geometry's symmetric difference.
double EvenOddArea(const std::vector<Figure>& figs) {
  std::vector<polygon_oracle::Ring> rings;
  for (const Figure& f : figs) rings.push_back(f.outline);
  return polygon_oracle::EvenOddArea(rings);
}

// Sorting both sides lets areas be matched regardless of the order in which loops are built.
std::vector<double> SortedAreas(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class LoopBuildTest : public VurodeTest {};

TEST_F(LoopBuildTest, ScrambledFiguresChainBackIntoTheirLoops) {
  for (const Scene& scene : kScenes) {
    const std::vector<Figure> figs = scene.make();
    std::vector<double> want;
    size_t curves = 0;
    for (const Figure& f : figs) {
      want.push_back(f.area);
      curves += f.curves.size();
    }
    for (unsigned seed : {1u, 7u, 42u}) {
      SCOPED_TRACE(testing::Message() << scene.name << " seed " << seed);
      Owned o;
      Scramble(figs, seed, o.curves);
      // ReCreateLoop is called with closedOnly true and copy false, so the curves move out of the
      // list into the loops.
      CGeTool2D().ReCreateLoop(&o.curves, &o.loops, 0.001, true, false);
      EXPECT_TRUE(o.curves.IsEmpty()) << "curves move into the loops";
      // ASSERT stops the case here because the per-loop checks below assume one loop per figure.
      ASSERT_EQ(o.loops.GetCount(), static_cast<INT_PTR>(figs.size()));
      std::vector<double> got;
      size_t members = 0;
      for (CGeLoop* l : Items(o.loops)) {
        EXPECT_EQ(l->IsLoop(0.001), 1);
        members += static_cast<size_t>(l->GetSegmentCount());
        got.push_back(std::fabs(l->EvArea(0.001)));
      }
      EXPECT_EQ(members, curves);
      want = SortedAreas(want);
      got = SortedAreas(got);
      // The 2% tolerance covers area evaluated at tolerance 0.001 on the arc figures.
      for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.02 * want[i]);
    }
  }
}

TEST_F(LoopBuildTest, IndexedSearchKeepsThePlainScanChoices) {
  // Lines between the nodes of a small lattice meet in busy junctions, where the turning
  // angle and the pool order decide; both ways must build identical loops.
  std::mt19937 rng(5);
  for (int round = 0; round < 20; ++round) {
    Owned o;
    // Endpoints are drawn from the 4 by 4 integer lattice. Zero-length draws are skipped, so
    // duplicates and crossings remain but degenerate lines do not.
    for (int i = 0; i < 60; ++i) {
      const double a[2] = {double(rng() % 4), double(rng() % 4)};
      const double b[2] = {double(rng() % 4), double(rng() % 4)};
      if (a[0] != b[0] || a[1] != b[1]) o.curves.AddTail(new CGeLine(a, b));
    }
    for (int variant = 0; variant < 4; ++variant) {
      // variant bit 0 selects closedOnly and bit 1 selects own-direction chaining, covering all
      // four combinations on the same curves.
      const bool closedOnly = variant % 2, selfDir = variant / 2;
      CGeLoopList fast, slow;
      if (selfDir) {
        CGeTool2D().ReCreateLoopInSelfDir(&o.curves, &fast, 0.001, closedOnly);
        CNaiveLoopChain().ChainInSelfDir(&o.curves, &slow, 0.001, closedOnly);
      } else {
        // The same o.curves list feeds every variant, so only copying calls are used here.
        // ReCreateLoop gets copy true.
        CGeTool2D().ReCreateLoop(&o.curves, &fast, 0.001, closedOnly, true);
        CNaiveLoopChain().Chain(&o.curves, &slow, 0.001, closedOnly);
      }
      std::vector<CGeLoop*> f = Items(fast), s = Items(slow);
      ASSERT_EQ(f.size(), s.size());
      for (size_t i = 0; i < f.size(); ++i) {
        ASSERT_EQ(f[i]->GetSegmentCount(), s[i]->GetSegmentCount());
        // Sub-curves are numbered from 1 to GetSegmentCount. Start points are compared exactly
        // because both builders see the same inputs.
        for (int k = 1; k <= f[i]->GetSegmentCount(); ++k) {
          double p[2], q[2];
          f[i]->GetSubCurve(k)->GetStartPoint(p);
          s[i]->GetSubCurve(k)->GetStartPoint(q);
          EXPECT_EQ(p[0], q[0]);
          EXPECT_EQ(p[1], q[1]);
        }
      }
      // fast and slow are plain local lists, so their loops are deleted here before the next
      // variant.
      for (CGeLoop* l : f) delete l;
      for (CGeLoop* l : s) delete l;
    }
  }
}

TEST_F(LoopBuildTest, JunctionTakesTheLargestTurnOrALaterClosedCurve) {
  // The chain arrives at the origin along +x, so back points along -x.
  const double o[2] = {0, 0}, up[2] = {0, 5}, upLeft[2] = {-1, 5}, ahead[2] = {5, 0};
  const double behind[2] = {-5, 0};
  // back is the point one unit behind the junction along the arrival direction.
  const double back[2] = {-1, 0}, centre[2] = {0, 1};
  struct Case {
    const char* name;
    const double* second;  // end of the line offered after the closed curve
    int pick;              // 0 the first line, 1 the closed curve, 2 the second line
  } cases[] = {
      {"a later line turning further wins", upLeft, 2},
      {"a later line turning less leaves the closed curve", ahead, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Owned own;
    CGeCurve* first = new CGeLine(o, up);  // counter-clockwise turn of 3/2 pi from back
    auto* circle = new CGeArc;
    // The circle of radius 1 about (0, 1), swept from -pi/2 through 3pi/2, starts and ends at the
    // origin, so it touches the junction with both ends.
    ASSERT_TRUE(circle->CreateCSEAngle(centre, 1, -std::numbers::pi / 2, 1.5 * std::numbers::pi));
    CGeCurve* second = new CGeLine(o, k.second);
    CGeCurve* all[3] = {first, circle, second};
    for (CGeCurve* c : all) own.curves.AddTail(c);
    bool forward = false;
    CNaiveLoopChain probe;
    // In the probe, every candidate starts at the origin, so whichever is picked is expected to
    // run forward.
    EXPECT_EQ(probe.SearchNext(&own.curves, o, back, 0.001, false, forward), all[k.pick]);
    EXPECT_TRUE(forward);
    // The indexed chaining makes the same choice: its first loop is the head and the pick.
    own.curves.AddHead(new CGeLine(behind, o));
    CGeTool2D().ReCreateLoop(&own.curves, &own.loops, 0.001, false, true);
    ASSERT_FALSE(own.loops.IsEmpty());
    CGeCurve* taken = own.loops.GetHead()->GetSubCurve(2);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetType(), all[k.pick]->GetType());
    EXPECT_NEAR(taken->EvTotalArcLength(), all[k.pick]->EvTotalArcLength(), 1e-9);
  }
}

TEST_F(LoopBuildTest, OpenChainsAndShortLines) {
  // a to b and c to b share b, forming a two-segment open chain with ends (0,0) and (10,0). c to d
  // is exactly the 0.001 tolerance long.
  const double a[2] = {0, 0}, b[2] = {5, 5}, c[2] = {10, 0}, d[2] = {10.001, 0};
  struct Case {
    bool closedOnly;
    bool copy;
    INT_PTR loops;
  } cases[] = {{true, false, 0}, {false, false, 1}, {false, true, 1}};
  for (const Case& k : cases) {
    Owned o;
    o.curves.AddTail(new CGeLine(a, b));
    o.curves.AddTail(static_cast<CGeCurve*>(nullptr));
    o.curves.AddTail(new CGeLine(c, d));  // 0.001 long: never chained
    o.curves.AddTail(new CGeLine(c, b));
    CGeTool2D().ReCreateLoop(&o.curves, &o.loops, 0.001, k.closedOnly, k.copy);
    ASSERT_EQ(o.loops.GetCount(), k.loops);
    // When moving, the expected count is 1 even in the closedOnly case, where no loop is produced.
    EXPECT_EQ(o.curves.GetCount(), k.copy ? 4 : 1) << "only the null entry stays behind";
    if (k.loops) {
      CGeLoop* l = o.loops.GetHead();
      EXPECT_EQ(l->GetSegmentCount(), 2);
      EXPECT_EQ(l->IsLoop(0.001), 0);
    }
  }
}

TEST_F(LoopBuildTest, ClosedCurveIsALoopByItself) {
  Owned o;
  auto* circle = new CGeArc;
  const double centre[2] = {0, 0};
  // A full circle of radius 2 has area 4pi ≈ 12.57. The 0.05 margin covers the evaluated estimate.
  ASSERT_TRUE(circle->CreateCSEAngle(centre, 2, 0, 2 * std::numbers::pi));
  o.curves.AddTail(circle);
  CGeTool2D().ReCreateLoop(&o.curves, &o.loops, 0.001, true, true);
  ASSERT_EQ(o.loops.GetCount(), 1);
  EXPECT_NEAR(std::fabs(o.loops.GetHead()->EvArea(0.001)), 4 * std::numbers::pi, 0.05);
}

TEST_F(LoopBuildTest, OwnDirectionChainingFollowsTheCurves) {
  const std::vector<Figure> figs = Nested();
  Owned o;
  std::vector<CGeCurve*> all;
  for (const Figure& f : figs)
    for (const auto& c : f.curves) all.push_back(c->Copy());
  // The seed fixes which curve lands at the head and is then turned round.
  std::shuffle(all.begin(), all.end(), std::mt19937(3));
  for (CGeCurve* c : all) o.curves.AddTail(c);
  // One curve turned against its figure breaks that figure's chain.
  o.curves.GetHead()->Reverse();
  // closedOnly is true, so the figure whose chain breaks yields no loop, and the count is one
  // short of the figures.
  CGeTool2D().ReCreateLoopInSelfDir(&o.curves, &o.loops, 0.001, true);
  EXPECT_EQ(o.curves.GetCount(), static_cast<INT_PTR>(all.size())) << "works on copies";
  EXPECT_EQ(o.loops.GetCount(), static_cast<INT_PTR>(figs.size()) - 1);
  for (CGeLoop* l : Items(o.loops)) EXPECT_GT(l->EvArea(0.001), 0) << "figures are drawn CCW";
}

// Ends of every curve of a list, in list order, with the curve itself.
struct CurveEnds {
  // Pointer and endpoints together show whether a list was reordered, swapped for other curves, or
  // had a curve reversed.
  CGeCurve* c;
  double s[2], e[2];
};
std::vector<CurveEnds> EndsOf(CGeCurveList& list) {
  std::vector<CurveEnds> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CGeCurve* c = list.GetNext(pos);
    CurveEnds ce{c, {}, {}};
    c->GetStartPoint(ce.s);
    c->GetEndPoint(ce.e);
    out.push_back(ce);
  }
  return out;
}

// ASSERT on the pointer stops at the first reordered entry; ends must match within 1e-12.
void ExpectSameCurves(CGeCurveList& list, const std::vector<CurveEnds>& before) {
  const std::vector<CurveEnds> now = EndsOf(list);
  ASSERT_EQ(now.size(), before.size());
  for (size_t i = 0; i < now.size(); ++i) {
    ASSERT_EQ(now[i].c, before[i].c) << i;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(now[i].s[k], before[i].s[k], 1e-12) << "not turned round: " << i;
      EXPECT_NEAR(now[i].e[k], before[i].e[k], 1e-12) << i;
    }
  }
}

// A cancel, whenever it strikes, frees only what the call made: the loops the list held before
// stay, and the caller's curves stay in its list as they came, whether the call copies them or
// would move them into its loops.
TEST_F(LoopBuildTest, CancelKeepsWhatTheListHeldBeforeAndTheCallersCurves) {
  const std::vector<Figure> figs = Nested();
  enum Mode { kSelfDir, kCopy, kMove };
  for (Mode mode : {kSelfDir, kCopy, kMove}) {
    Owned o;
    Scramble(figs, 9, o.curves);
    // Some curves come turned against their figure, so the chaining must reverse them.
    int n = 0;
    for (POSITION pos = o.curves.GetHeadPosition(); pos;)
      if (CGeCurve* c = o.curves.GetNext(pos); n++ % 3 == 0) c->Reverse();
    CGeTool2D t;
    // Own-direction chaining takes no copy flag; it ignores the copy argument.
    auto run = [&](CGeLoopList* out, bool copy) {
      if (mode == kSelfDir)
        t.ReCreateLoopInSelfDir(&o.curves, out, 0.001, false);
      else
        t.ReCreateLoop(&o.curves, out, 0.001, false, copy);
    };
    // The caller's list already holds loops from an earlier call.
    run(&o.loops, true);
    const std::vector<CGeLoop*> before = Items(o.loops);
    ASSERT_FALSE(before.empty());
    std::vector<double> areas;
    for (CGeLoop* l : before) areas.push_back(l->EvArea(0.001));
    const std::vector<CurveEnds> input = EndsOf(o.curves);
    // A dry run into scratch counts the progress polls one full call makes, so the loop below can
    // cancel at each of them.
    gResetProgress();
    {
      Owned scratch;
      run(&scratch.loops, true);
    }
    const int polls = gGetProgressPollCount();
    // More than 10 polls means cancellation is tried at many points of the call.
    ASSERT_GT(polls, 10);
    for (int at = 1; at <= polls; ++at) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " cancel at poll " << at);
      gResetProgress();
      gSetProgressCancelAfter(at);
      // kMove is the only mode that asks the call to move the caller's curves, so after a cancel
      // that list must be restored intact.
      run(&o.loops, mode != kMove);
      ASSERT_EQ(Items(o.loops), before);
      // Exact equality of m_dArea shows the earlier loops were neither re-evaluated nor reversed.
      for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->m_dArea, areas[i]);
      ExpectSameCurves(o.curves, input);
    }
    gResetProgress();
    // After all the cancelled runs, an uncancelled move must still consume the list, showing the
    // restored curves remain usable.
    if (mode == kMove) {
      // Uncancelled, the curves move into the new loops.
      const INT_PTR had = o.loops.GetCount();
      run(&o.loops, false);
      EXPECT_TRUE(o.curves.IsEmpty());
      EXPECT_GT(o.loops.GetCount(), had);
    }
  }
}

TEST_F(LoopBuildTest, LinkedAndLoopTests) {
  // The gap from b to b2 is 0.5. c to b2 ends at b2, which lies sqrt(1 + 0.25) ≈ 1.118 from a. So
  // tol 0.5 links but does not close, 0.49 does neither, and 1.5 does both.
  const double a[2] = {0, 0}, b[2] = {1, 0}, b2[2] = {1, 0.5}, c[2] = {1, 1};
  CGeTool2D t;
  struct Case {
    const char* name;
    double tol;
    int linked;
    int loop;
  } cases[] = {
      {"gap of exactly tol links but does not close", 0.5, 1, 0},
      {"gap above tol", 0.49, 0, 0},
      {"wide tol closes", 1.5, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Owned o;
    o.curves.AddTail(new CGeLine(a, b));
    o.curves.AddTail(new CGeLine(b2, c));  // 0.5 gap
    o.curves.AddTail(new CGeLine(c, b2));  // ends 1.118 from the start
    EXPECT_EQ(t.IsLinked(&o.curves, k.tol), k.linked);
    EXPECT_EQ(t.IsLoop(&o.curves, k.tol), k.loop);
  }
  Owned o;
  EXPECT_EQ(t.IsLinked(&o.curves, 1), 0) << "empty";
  // An empty list and a null list both count as not linked.
  EXPECT_EQ(t.IsLinked(nullptr, 1), 0);
  o.curves.AddTail(new CGeLine(a, b));
  o.curves.AddTail(static_cast<CGeCurve*>(nullptr));
  EXPECT_EQ(t.IsLinked(&o.curves, 1), 0) << "null entry";
  // The null entry is removed and freed before the composite is added.
  delete o.curves.RemoveTail();
  auto* comb = new CGeCombCurve;
  comb->m_CurveList.AddTail(new CGeLine(b, c));
  comb->m_CurveList.AddTail(new CGeLine(a, b));  // not linked inside
  o.curves.AddTail(comb);
  // tol 10 spans every gap here, yet the expected result is still 0.
  EXPECT_EQ(t.IsLinked(&o.curves, 10), 0) << "composite must be linked itself";
}

// --- nesting and regions ------------------------------------------------------------------

CGeLoop* LoopOf(const Figure& f) {
  auto* l = new CGeLoop;
  // Each curve is copied, so the loop owns its curves and the figure stays usable.
  for (const auto& c : f.curves) l->AddTail(c->Copy(), 1);
  return l;
}

// Nesting depth of each figure, from Boost.Geometry's point-in-polygon on the outlines.
std::vector<int> Depths(const std::vector<Figure>& figs) {
  std::vector<int> depth(figs.size(), 0);
  for (size_t i = 0; i < figs.size(); ++i)
    for (size_t j = 0; j < figs.size(); ++j)
      if (i != j && polygon_oracle::Within(figs[i].outline[0], figs[j].outline)) ++depth[i];
  return depth;
}

class RegionTest : public VurodeTest {};

TEST_F(RegionTest, NestingDepthAlternatesOrientation) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    const std::vector<Figure> figs = scene.make();
    const std::vector<int> depth = Depths(figs);
    Owned o;
    std::vector<CGeLoop*> made;
    for (size_t i = 0; i < figs.size(); ++i) {
      made.push_back(LoopOf(figs[i]));
      // Odd figures are reversed so the sort cannot rely on the input orientation.
      if (i % 2) made.back()->Reverse(true);  // start from mixed orientations
    }
    // The loops are added in reverse order. The i-- > 0 form counts down to 0 without the unsigned
    // index wrapping.
    for (size_t i = figs.size(); i-- > 0;) o.loops.AddTail(made[i]);
    CGeTool2D().ReSortLoop(&o.loops);
    const std::vector<CGeLoop*> sorted = Items(o.loops);
    ASSERT_EQ(sorted.size(), figs.size());
    for (size_t i = 0; i < figs.size(); ++i) {
      const bool even = depth[i] % 2 == 0;
      EXPECT_EQ(made[i]->m_dArea > 0, even) << "figure " << i;
      EXPECT_EQ(made[i]->IsOuterLoop(), even ? 1 : 0);
    }
    // Each hole directly follows its outer loop or a sibling hole.
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (sorted[i]->m_dArea > 0) continue;
      ASSERT_GT(i, 0u);
      size_t k = i;
      while (k > 0 && sorted[k - 1]->m_dArea < 0) --k;
      ASSERT_GT(k, 0u);
      EXPECT_TRUE(sorted[k - 1]->IsContainLoop(sorted[i], 1e-12));
    }
  }
}

TEST_F(RegionTest, ThreeNestedSquaresKeepOrder) {
  Owned o;
  // The inner square is added first. Sorting must bring the outermost first and alternate the sign
  // by depth: a positive, b negative, c positive.
  CGeLoop* c = LoopOf(Square(2, 2, 2));
  CGeLoop* a = LoopOf(Square(0, 0, 6));
  CGeLoop* b = LoopOf(Square(1, 1, 4));
  o.loops.AddTail(c);
  o.loops.AddTail(a);
  o.loops.AddTail(b);
  CGeTool2D().ReSortLoop(&o.loops);
  EXPECT_EQ(Items(o.loops), (std::vector<CGeLoop*>{a, b, c}));
  EXPECT_GT(a->m_dArea, 0);
  EXPECT_LT(b->m_dArea, 0);
  EXPECT_GT(c->m_dArea, 0);
}

TEST_F(RegionTest, LoopsWithoutPointsStayAtTheTail) {
  Owned o;
  auto* empty = new CGeLoop;
  CGeLoop* a = LoopOf(Square(0, 0, 6));
  CGeLoop* b = LoopOf(Square(10, 0, 2));
  o.loops.AddTail(empty);
  o.loops.AddTail(b);
  o.loops.AddTail(a);
  CGeTool2D().ReSortLoop(&o.loops);
  // The loop with no curves goes last, and the 36-area square comes before the 4-area one.
  EXPECT_EQ(Items(o.loops), (std::vector<CGeLoop*>{a, b, empty}));
}

TEST_F(RegionTest, RegionAreaIsTheEvenOddArea) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    const std::vector<Figure> figs = scene.make();
    const std::vector<int> depth = Depths(figs);
    Owned o;
    Scramble(figs, 11, o.curves);
    // Curves become loops, which then become regions. An empty loop list afterwards shows every
    // loop was taken by some region.
    CGeTool2D().ReCreateLoop(&o.curves, &o.loops, 0.001, true, false);
    CGeTool2D().CreateRegion(&o.loops, &o.regions);
    EXPECT_TRUE(o.loops.IsEmpty()) << "every loop finds its region";
    // Each even-depth figure is an outer loop and starts a region, so the region count equals the
    // number of even depths.
    const auto outers = std::count_if(depth.begin(), depth.end(), [](int d) { return d % 2 == 0; });
    EXPECT_EQ(o.regions.GetCount(), outers);
    double total = 0;
    for (POSITION pos = o.regions.GetHeadPosition(); pos;) {
      CGeRegion* r = o.regions.GetNext(pos);
      ASSERT_GE(r->m_LoopList.GetCount(), 1);
      EXPECT_GT(r->m_LoopList.GetHead()->m_dArea, 0);
      total += r->EvArea(0.001);
    }
    const double want = EvenOddArea(figs);
    // The 0.1% tolerance covers arcs evaluated at 0.001 against the oracle's sampled outlines.
    EXPECT_NEAR(total, want, 1e-3 * want);
  }
}

TEST_F(RegionTest, HoleStartingOnTheOuterBoundaryStaysAHole) {
  Owned o;
  CGeLoop* outer = LoopOf(Square(0, 0, 10));
  // A triangle hole whose first vertex touches the outer square's bottom edge.
  CGeLoop* hole = LoopOf(Polygon({{5, 0}, {7, 4}, {3, 4}}));
  o.loops.AddTail(hole);
  o.loops.AddTail(outer);
  CGeTool2D().CreateRegion(&o.loops, &o.regions);
  ASSERT_EQ(o.regions.GetCount(), 1);
  EXPECT_EQ(o.regions.GetHead()->m_LoopList.GetCount(), 2);
  EXPECT_TRUE(o.loops.IsEmpty());
}

TEST_F(RegionTest, RegionBuildersOnSquares) {
  auto squares = [] {
    // The 10 square holds the 2 squares at (1, 1) and (5, 5) as holes. The square at x 20 stands
    // apart, giving one region of 3 loops and one of 1.
    std::vector<CGeLoop*> v{LoopOf(Square(0, 0, 10)), LoopOf(Square(1, 1, 2)),
                            LoopOf(Square(5, 5, 2)), LoopOf(Square(20, 0, 3))};
    v[1]->Reverse(true);  // holes drawn clockwise
    v[2]->Reverse(true);
    return v;
  };
  using Build = void (CGeTool2D::*)(CGeLoopList*, CGeRegionList*);
  struct Case {
    const char* name;
    Build build;
  } cases[] = {{"CreateRegion", &CGeTool2D::CreateRegion},
               {"CreateRegionAtFast", &CGeTool2D::CreateRegionAtFast},
               {"MakeRegion", &CGeTool2D::MakeRegion}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Owned o;
    for (CGeLoop* l : squares()) o.loops.AddTail(l);
    CGeTool2D t;
    (t.*k.build)(&o.loops, &o.regions);
    ASSERT_EQ(o.regions.GetCount(), 2);
    std::vector<INT_PTR> counts;
    for (POSITION pos = o.regions.GetHeadPosition(); pos;)
      counts.push_back(o.regions.GetNext(pos)->m_LoopList.GetCount());
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<INT_PTR>{1, 3}));
    EXPECT_TRUE(o.loops.IsEmpty());
  }
  // Keeping each loop's own direction: a clockwise square cannot be an outer loop.
  Owned o;
  std::vector<CGeLoop*> v = squares();
  // The separate square is now clockwise. It is expected in no region, and the loop list must
  // still end empty.
  v[3]->Reverse(true);
  for (CGeLoop* l : v) o.loops.AddTail(l);
  CGeTool2D().CreateRegionInSelfDir(&o.loops, &o.regions);
  ASSERT_EQ(o.regions.GetCount(), 1);
  EXPECT_EQ(o.regions.GetHead()->m_LoopList.GetCount(), 3);
  EXPECT_TRUE(o.loops.IsEmpty());
}

TEST_F(RegionTest, MakeRegionDropsTinyOpenLoopsAndIslands) {
  Owned o;
  CGeLoop* hole = LoopOf(Square(1, 1, 6));
  hole->Reverse(true);
  // The island lies inside the hole (1..7), which lies inside the 10 square.
  o.loops.AddTail(LoopOf(Square(2, 2, 2)));  // island inside the hole: dropped
  o.loops.AddTail(hole);
  o.loops.AddTail(LoopOf(Square(0, 0, 10)));
  // The tiny square has sides of 0.005.
  o.loops.AddTail(LoopOf(Square(30, 0, 0.005)));  // tiny: deleted
  CGeLoop* open = LoopOf(Square(40, 0, 5));
  // The square's last edge, (40,5) to (40,0), is replaced by one ending at (40, 0.01), leaving a
  // 0.01 gap at the start.
  delete open->m_CurveList.RemoveTail();
  const double s[2] = {40, 5}, e[2] = {40, 0.01};
  open->AddTail(new CGeLine(s, e), 1);  // ends 0.01 apart: deleted
  o.loops.AddTail(open);
  CGeTool2D().MakeRegion(&o.loops, &o.regions);
  ASSERT_EQ(o.regions.GetCount(), 1);
  CGeRegion* r = o.regions.GetHead();
  ASSERT_EQ(r->m_LoopList.GetCount(), 2);
  // Only the outer square and its hole remain, with the hole last.
  EXPECT_EQ(r->m_LoopList.GetTail(), hole);
  EXPECT_TRUE(o.loops.IsEmpty());
}

TEST_F(RegionTest, SortClassifyAndRefine) {
  Owned o;
  CGeTool2D t;
  CGeLoop* big = LoopOf(Square(0, 0, 10));
  CGeLoop* s1 = LoopOf(Square(1, 1, 2));
  CGeLoop* s2 = LoopOf(Square(5, 5, 2));
  CGeLoop* inner = LoopOf(Square(5.5, 5.5, 1));
  for (CGeLoop* l : {s1, big, s2, inner}) {
    // EvArea is run before reversing s2, so each loop already holds its area when sorted.
    l->EvArea(0.001);
    o.loops.AddTail(l);
  }
  s2->Reverse(true);
  o.loops.AddTail(static_cast<CGeLoop*>(nullptr));
  // big has area 100, s1 and s2 size 4, and inner 1. With true, s2 keeps its place next to s1. The
  // null entry is absent from both results.
  t.SortLoopWithArea(&o.loops, true);
  EXPECT_EQ(Items(o.loops), (std::vector<CGeLoop*>{big, s1, s2, inner})) << "equal keys stay";
  t.SortLoopWithArea(&o.loops, false);
  // With false, s2 drops below inner's 1, to the end.
  EXPECT_EQ(Items(o.loops), (std::vector<CGeLoop*>{big, s1, inner, s2}));

  CGeLoopList open, closed;
  t.ClassifyLoop(&o.loops, &open, &closed, 0.001);
  EXPECT_EQ(closed.GetCount(), 4);
  EXPECT_TRUE(open.IsEmpty());
  // RemoveAll only drops the pointers; it frees nothing.
  closed.RemoveAll();

  CGeLoopList group, kept;
  for (CGeLoop* l : {big, s1, s2, inner}) group.AddTail(l);
  t.RefineRegionInLoop(&group, &kept);
  EXPECT_EQ(Items(kept), (std::vector<CGeLoop*>{big, s1, s2})) << "a hole inside a hole goes";
}

// Even-odd area of loops, from their point buffers by Boost.Geometry.
double LoopsEvenOddArea(CGeLoopList& loops) {
  std::vector<polygon_oracle::Ring> rings;
  // EvArea fills each loop's point buffer, and those points become the oracle's rings.
  for (CGeLoop* l : Items(loops)) {
    l->EvArea(0.001);
    rings.emplace_back();
    for (int i = 0; i < l->SWCount(); ++i)
      rings.back().push_back({l->SWPoints()[i][0], l->SWPoints()[i][1]});
  }
  return polygon_oracle::EvenOddArea(rings);
}

TEST_F(RegionTest, LoopClipByOperation) {
  struct Case {
    const char* name;
    gpc_op op;
    std::vector<Figure> (*clip)();
    double area;
    INT_PTR loops;
  } cases[] = {
      {"difference", GPC_DIFF, [] { std::vector<Figure> v; v.push_back(Square(2, 2, 4)); return v; }, 12, 1},
      {"intersection", GPC_INT, [] { std::vector<Figure> v; v.push_back(Square(2, 2, 4)); return v; }, 4, 1},
      {"exclusive or", GPC_XOR, [] { std::vector<Figure> v; v.push_back(Square(2, 2, 4)); return v; }, 24, 2},
      {"union", GPC_UNION, [] { std::vector<Figure> v; v.push_back(Square(2, 2, 4)); return v; }, 28, 1},
      {"hole cut out", GPC_DIFF, [] { std::vector<Figure> v; v.push_back(Square(1, 1, 1)); return v; }, 15, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Owned o;
    CGeLoopList subject, clip;
    subject.AddTail(LoopOf(Square(0, 0, 4)));
    for (const Figure& f : k.clip()) clip.AddTail(LoopOf(f));
    CGeLoop* earlier = LoopOf(Square(50, 50, 1));
    o.loops.AddTail(earlier);
    CGeTool2D().LoopClip(&subject, &clip, k.op, &o.loops);
    EXPECT_EQ(o.loops.GetHead(), earlier) << "the result is appended";
    // The earlier loop is removed before counting, so only the clip result remains.
    delete o.loops.RemoveHead();
    EXPECT_EQ(o.loops.GetCount(), k.loops);
    EXPECT_NEAR(LoopsEvenOddArea(o.loops), k.area, 1e-6);
    while (!subject.IsEmpty()) delete subject.RemoveHead();
    while (!clip.IsEmpty()) delete clip.RemoveHead();
  }
}

TEST_F(RegionTest, LoopMergeIsTheUnion) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> u(0, 20);
  Owned o;
  std::vector<polygon_oracle::Ring> squares;
  for (int i = 0; i < 25; ++i) {
    // There are 25 squares with sides 1 to 6 and corners in 0..20, so many overlap.
    const double x = u(rng), y = u(rng), size = 1 + u(rng) / 4;
    o.loops.AddTail(LoopOf(Square(x, y, size)));
    squares.push_back(Square(x, y, size).outline);
  }
  for (CGeLoop* l : Items(o.loops)) l->EvArea(0.001);
  CGeLoopList merged;
  CGeTool2D().LoopMerge(&o.loops, &merged);
  ASSERT_FALSE(merged.IsEmpty());
  EXPECT_NEAR(LoopsEvenOddArea(merged), polygon_oracle::UnionArea(squares), 1e-4);  // vertices pass through floats
  while (!merged.IsEmpty()) delete merged.RemoveHead();

  // Only one loop with points: nothing to merge.
  Owned one;
  one.loops.AddTail(LoopOf(Square(0, 0, 1)));
  one.loops.GetHead()->EvArea(0.001);
  // A loop with no curves has no points and does not count as a second loop.
  one.loops.AddTail(new CGeLoop);
  CGeTool2D().LoopMerge(&one.loops, &merged);
  EXPECT_TRUE(merged.IsEmpty());
}

TEST_F(RegionTest, ListUtilities) {
  CGeTool2D t;
  Owned o;
  // The lines a2 to b and b2 to c meet their neighbours within 0.0005, under the 0.001 stitch
  // tolerance.
  const double a[2] = {0, 0}, b[2] = {1, 0}, b2[2] = {1.0005, 0}, c[2] = {1, 1}, a2[2] = {0.0005, 0};
  o.curves.AddTail(new CGeLine(a2, b));
  o.curves.AddTail(static_cast<CGeCurve*>(nullptr));
  o.curves.AddTail(new CGeLine(b2, c));
  o.curves.AddTail(new CGeLine(c, a));
  t.StitchCurveList(&o.curves, 0.001);
  EXPECT_EQ(t.IsLoop(&o.curves, 1e-9) + t.IsLinked(&o.curves, 1e-9), 0) << "null entry";
  o.curves.RemoveAt(o.curves.FindIndex(1));
  // Closing at 1e-9 shows the stitch moved the ends so that they meet.
  EXPECT_EQ(t.IsLoop(&o.curves, 1e-9), 1) << "gaps closed";

  _tagBox2D box;
  // The box starts as the single point a = (0,0).
  BOX2D_Init(&box, a);
  CGeCurveList none;
  t.GetBox(&none, box);
  EXPECT_EQ(box.max[0], 0) << "empty list leaves the box";
  // Each curve's box is computed first; GetBox then gathers them. An x maximum of exactly 1 shows
  // the stitched ends meet at x = 1.
  for (POSITION pos = o.curves.GetHeadPosition(); pos;) o.curves.GetNext(pos)->CalcBox2d();
  t.GetBox(&o.curves, box);
  EXPECT_EQ(box.max[0], 1);
  EXPECT_EQ(box.max[1], 1);

  auto* comb = new CGeCombCurve;
  t.AddTailToCombCurve(comb, o.curves.RemoveHead());
  auto* donor = new CGeCombCurve;
  donor->m_CurveList.AddTail(o.curves.RemoveHead());
  donor->m_CurveList.AddTail(o.curves.RemoveHead());
  // Adding a composite moves its two curves into comb and leaves the donor empty, giving 3 in all.
  t.AddTailToCombCurve(comb, donor);
  EXPECT_EQ(comb->m_CurveList.GetCount(), 3);
  EXPECT_TRUE(donor->m_CurveList.IsEmpty());
  delete donor;
  o.curves.AddTail(comb);
  // DeleteCurve frees each entry, the composite included, and empties the list.
  t.DeleteCurve(&o.curves);
  EXPECT_TRUE(o.curves.IsEmpty());

  CGeLoop* l1 = LoopOf(Square(0, 0, 1));
  CGeLoop* l2 = LoopOf(Square(5, 5, 1));
  o.loops.AddTail(l1);
  o.loops.AddTail(l2);
  // (4, 4) is nearer l2, which spans 5..6.
  const double p[2] = {4, 4};
  EXPECT_EQ(t.SearchNearestLoop(&o.loops, p, false), l2);
  EXPECT_EQ(o.loops.GetCount(), 2);
  // With true, the nearest loop is also taken out of the list, so the test deletes l2 itself.
  EXPECT_EQ(t.SearchNearestLoop(&o.loops, p, true), l2);
  EXPECT_EQ(Items(o.loops), (std::vector<CGeLoop*>{l1}));
  delete l2;
}

}  // namespace

}  // namespace ge_tool_2d_test
