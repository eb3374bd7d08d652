// The loop corpora of tests/data run through both loop stacks: the kernel's tool
// (CGeTool2D::LoopOffset) and the smart-loop engine (acGeLoopListOffset) must offset every
// outline of offset_cases.txt to the same loops; the boolean corpus through the smart loops'
// booleans (WeldContours, IntersectLoop, SubtractContours) to the figures the kernel's LoopClip
// and LoopMerge are held to; and the boolean corpus, its circles made polygons, through the
// clipper adapter's direct path (gpc_simple::Clip) and the clipper itself.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/GeTool2D.h"
#include "millvane/loops/LoopListOffset.h"
#include "millvane/loops/SmartCurveLib.h"
#include "millvane/loops/SmartLoop.h"
#include "platform/numora/GpcSimple.h"
#include "platform/numora/PlaneMath.h"
#include "support/VurodeFixture.h"
#include "tests/millvane/LoopTestUtil.h"
#include "tests/support/geometry/LoopCorpus.h"
#include "tests/support/millvane/ChainRegionCheck.h"

namespace {

using corpus::OffsetCase;

std::vector<std::string> gStackErrors;

const std::vector<OffsetCase>& OffsetCases() {
  static const std::vector<OffsetCase> cases = corpus::LoadOffsetCases(gStackErrors);
  return cases;
}

TEST(LoopStacksCorpus, ReadsCleanly) {
  OffsetCases();
  for (const std::string& e : gStackErrors) ADD_FAILURE() << e;
}

class OffsetBothStacks : public VurodeTest,
                         public ::testing::WithParamInterface<OffsetCase> {};

// Rounded corners in both (the kernel's corner type kCornerRound, the smart loops' corner kind
// kCornerKindRound); both are also held to the corpus's figures of its rounded cases. The smart
// loops offset the region a loop bounds (whichever way it runs), so a distance to the left of a
// counter-clockwise loop is an inward offset there.
TEST_P(OffsetBothStacks, SameLoopsAndArea) {
  const OffsetCase& c = GetParam();
  const corpus::P shifts[] = {{0, 0}, {137.5, -42.25}};
  for (const corpus::P& shift : shifts)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << "moved " << shift[0] << "," << shift[1] << (flip ? ", turned" : ""));
      const corpus::LoopSpec spec = c.source[0].Transformed(shift, flip, false);
      auto loop = spec.Make();
      CGeLoopList kernel;
      CGeTool2D().LoopOffset(loop.get(), c.dist, CGeTool2D::kCornerRound, &kernel);
      const corpus::Figures k = corpus::Measure(kernel);
      geDelGeLoopList(&kernel, false);

      const bool ccw = spec.circle ? spec.ccw : offset_test::Shoelace(spec.pts) > 0;
      const bool inward = (c.dist > 0) == ccw;
      CGeLoopList in, smart;
      in.AddTail(spec.Make().release());
      acGeLoopListOffset(&in, std::fabs(c.dist), kCornerKindRound,
                         inward ? kOffsetInward : kOffsetOutward, &smart);
      const corpus::Figures s = corpus::Measure(smart);
      geDelGeLoopList(&in, false);
      geDelGeLoopList(&smart, false);

      EXPECT_EQ(s.loops, k.loops);
      EXPECT_NEAR(std::fabs(s.area), std::fabs(k.area), c.tol);
      EXPECT_NEAR(s.length, k.length, c.tol);
      // The corpus's own figures, worked out by hand, where it asks for rounded corners too.
      if (c.type == CGeTool2D::kCornerRound) {
        EXPECT_EQ(s.loops, c.loops);
        EXPECT_NEAR(std::fabs(s.area), std::fabs(c.area), c.tol);
        EXPECT_NEAR(s.length, c.length, c.tol);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, OffsetBothStacks, ::testing::ValuesIn(OffsetCases()),
                         [](const ::testing::TestParamInfo<OffsetCase>& i) { return i.param.name; });

// ---- the boolean corpus through the smart loops' booleans ----

using corpus::BooleanCase;

const std::vector<BooleanCase>& BoolCases() {
  static const std::vector<BooleanCase> cases = corpus::LoadBooleanCases(gStackErrors);
  return cases;
}

// One loop of the corpus as smart loops, counter-clockwise (outer) or clockwise (islands): a
// polygon goes through the region walk first (ChainRegion), which is how the smart loops take
// an outline that may cross itself (a bowtie becomes its two lobes).
std::vector<CSmartLoop*> SmartOf(const corpus::LoopSpec& l, bool ccw) {
  if (l.circle) return {looptest::Circle(l.pts[0][0], l.pts[0][1], l.radius, ccw)};
  std::unique_ptr<CSmartLoop> poly(looptest::Polygon(looptest::Pts(l.pts.begin(), l.pts.end())));
  std::unique_ptr<CSmartCurve> chain(poly->curve);
  poly->curve = nullptr;
  std::vector<CSmartLoop*> out;
  for (CSmartLoop* r = chain->ChainRegion(); r;) {
    CSmartLoop* next = r->next;
    r->next = r->prev = nullptr;
    if (!ccw) r->ReverseContour(1);
    out.push_back(r);
    r = next;
  }
  return out;
}

// Whether loop b lies inside loop a (the corpus's loops do not cross their own side's).
bool Inside(const corpus::LoopSpec& b, const corpus::LoopSpec& a) {
  const corpus::P q = b.pts[0];
  if (a.circle) return std::hypot(q[0] - a.pts[0][0], q[1] - a.pts[0][1]) < a.radius;
  std::vector<std::array<double, 2>> ring;
  for (const corpus::P& v : a.pts) ring.push_back({v[0], v[1]});
  int w = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& u = ring[i];
    const auto& v = ring[(i + 1) % ring.size()];
    const double side = (v[0] - u[0]) * (q[1] - u[1]) - (v[1] - u[1]) * (q[0] - u[0]);
    if (u[1] <= q[1] && v[1] > q[1] && side > 0) ++w;
    else if (u[1] > q[1] && v[1] <= q[1] && side < 0) --w;
  }
  return w != 0;
}

// One side of a case, filled even-odd, as contours of the given kind: a loop inside another of
// its side is that loop's island.
CSmartLoop* Side(const corpus::Loops& loops, int kind) {
  CSmartLoop* head = nullptr;
  std::vector<CSmartLoop*> outer(loops.size(), nullptr);
  for (size_t i = 0; i < loops.size(); ++i) {
    bool hole = false;
    for (size_t k = 0; k < loops.size() && !hole; ++k)
      if (k != i && outer[k] && Inside(loops[i], loops[k])) {
        for (CSmartLoop* h : SmartOf(loops[i], false)) outer[k]->AddIsland(h);
        hole = true;
      }
    if (hole) continue;
    for (CSmartLoop* o : SmartOf(loops[i], true)) {
      if (!outer[i]) outer[i] = o;
      o->kind = kind;
      head = acJoinLoopLists(head, o);
    }
  }
  return head;
}

int LoopCount(const CSmartLoop* l) {
  int n = 0;
  for (; l; l = l->next) {
    ++n;
    for (const CSmartLoop* i = l->islands; i; i = i->next) ++n;
  }
  return n;
}

class BooleanSmartStack : public ::testing::TestWithParam<BooleanCase> {};

// The smart loops' booleans of both sides: the loops (outer boundaries and islands) and the
// area LoopClip and LoopMerge give, as written and moved. Exclusive or is the union less the
// intersection there (the smart loops have no such operation); merge welds every loop, each
// its own kind, as loops of one kind are not cut against each other.
TEST_P(BooleanSmartStack, SameFiguresAsTheKernel) {
  const BooleanCase& c = GetParam();
  for (const corpus::P shift : {corpus::P{0, 0}, corpus::P{137.5, -42.25}}) {
    SCOPED_TRACE(testing::Message() << "moved " << shift[0] << "," << shift[1]);
    const corpus::Loops a = corpus::Transformed(c.subject, shift, false, false);
    const corpus::Loops b = corpus::Transformed(c.clip, shift, false, false);
    if (c.op == "merge") {
      CSmartLoop* all = nullptr;
      int kind = 1;
      for (const corpus::Loops* side : {&a, &b})
        for (const corpus::LoopSpec& l : *side)
          for (CSmartLoop* one : SmartOf(l, true)) {
            one->kind = kind++;
            all = acJoinLoopLists(all, one);
          }
      looptest::Owned r(CSmartLoop::WeldContours(all));
      // A lone loop is handed back as it is: the kernel's merge gives nothing for it.
      if (a.size() + b.size() > 1) {
        EXPECT_EQ(LoopCount(r.l), c.loops);
        EXPECT_NEAR(looptest::DenseArea(r.l) / 2, c.area, c.tol);
      }
      continue;
    }
    auto op = [&](const std::string& name) {
      if (name == "union") return CSmartLoop::WeldContours(acJoinLoopLists(Side(a, 1), Side(b, 2)));
      if (name == "intersection")
        return CSmartLoop::IntersectLoop(acJoinLoopLists(Side(a, 1), Side(b, 2)));
      return CSmartLoop::SubtractContours(Side(a, 1), Side(b, 2));
    };
    if (c.op == "xor") {
      looptest::Owned u(op("union")), i(op("intersection"));
      EXPECT_NEAR((looptest::DenseArea(u.l) - looptest::DenseArea(i.l)) / 2, c.area, c.tol);
      continue;
    }
    looptest::Owned r(op(c.op));
    EXPECT_EQ(LoopCount(r.l), c.loops);
    EXPECT_NEAR(looptest::DenseArea(r.l) / 2, c.area, c.tol);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BooleanSmartStack, ::testing::ValuesIn(BoolCases()),
                         [](const ::testing::TestParamInfo<BooleanCase>& i) { return i.param.name; });

// ---- the chain corpus through the smart loops' chaining and region walk ----

using corpus::ChainCase;
using Seg = ChainCase::Seg;

const std::vector<ChainCase>& ChainCases() {
  static const std::vector<ChainCase> cases = corpus::LoadChainCases(gStackErrors);
  return cases;
}

double Gap(const corpus::P& a, const corpus::P& b) { return planemath::Dist(a.data(), b.data()); }

// Whether the segments, each taken the way it runs, close up: at every segment's end as many
// segments start (within d) as end there. All of them then lie on closed loops, whichever way
// the chaining pairs them, so the corpus's figures hold for a chaining that keeps directions.
bool RunHeadToTail(const std::vector<Seg>& segs, double d) {
  for (const Seg& s : segs) {
    int in = 0, out = 0;
    for (const Seg& t : segs) {
      in += Gap(t.End(), s.End()) < d;
      out += Gap(t.Start(), s.End()) < d;
    }
    if (in != out) return false;
  }
  return true;
}

// Whether some segment ends near another's start but not on it (within d, not within 1e-6).
bool HasNearMissJoint(const std::vector<Seg>& segs, double d) {
  for (const Seg& s : segs)
    for (const Seg& t : segs) {
      const double g = Gap(s.End(), t.Start());
      if (g >= 1e-6 && g < d) return true;
    }
  return false;
}

// The segments in their order as one closed outline for the region walk's oracle, when each
// starts where the one before ends (within d) and the last ends at the first's start.
bool AsOutline(const std::vector<Seg>& segs, double d, fuzzgeo::Input& in) {
  if (segs.size() < 2) return false;
  fuzzgeo::Outline o;
  for (size_t i = 0; i < segs.size(); ++i) {
    const Seg& s = segs[i];
    if (Gap(segs[(i + segs.size() - 1) % segs.size()].End(), s.Start()) >= d) return false;
    double bulge = 0;
    if (s.arc) {
      // An arc through its middle point m sweeps 2 pi less twice the angle its ends make at m,
      // counter-clockwise when start, m and end turn left.
      const double ux = s.p[0] - s.p[2], uy = s.p[1] - s.p[3], vx = s.p[4] - s.p[2], vy = s.p[5] - s.p[3];
      const double cross = ux * vy - uy * vx, atM = std::atan2(std::fabs(cross), ux * vx + uy * vy);
      bulge = std::tan((std::numbers::pi - atM) / 2) * (cross < 0 ? 1 : -1);
    }
    o.push_back({s.p[0], s.p[1], bulge});
    for (int k = 0; k < (s.arc ? 6 : 4); ++k) in.extent = std::max(in.extent, std::fabs(s.p[k]));
  }
  in.outlines = {o};
  return true;
}

struct ClosedFigures {
  int loops = 0;
  double area = 0;    // unsigned, summed
  double length = 0;
};

// A segment as a kernel curve; null for an arc through collinear points.
CGeCurve* KernelCurve(const Seg& s) {
  if (!s.arc) return new CGeLine(&s.p[0], &s.p[2]);
  auto arc = std::make_unique<CGeArc>();
  return arc->Create3Pnt(&s.p[0], &s.p[2], &s.p[4]) == 1 ? arc.release() : nullptr;
}

// The figures of kernel loops, areas from dense samples; the loops are deleted.
ClosedFigures TakeKernelFigures(CGeLoopList& loops) {
  ClosedFigures f;
  for (POSITION pos = loops.GetHeadPosition(); pos;) {
    CGeLoop* l = loops.GetNext(pos);
    std::vector<corpus::P> pts;
    for (POSITION sp = l->m_CurveList.GetHeadPosition(); sp;)
      offset_test::Sample(l->m_CurveList.GetNext(sp), 2048, pts);
    ++f.loops;
    f.area += std::fabs(offset_test::Shoelace(pts));
    f.length += l->EvTotalArcLength();
  }
  geDelGeLoopList(&loops, false);
  return f;
}

class ChainBothStacks : public VurodeTest, public ::testing::WithParamInterface<ChainCase> {};

// The kernel's chaining in the curves' own direction (ReCreateLoopInSelfDir, closed loops only)
// against the smart loops' curve library (ChainLibLoops), which chains the open curves of the
// surface paths the same way: the same closed loops, of the corpus's figures where the segments
// run head to tail. Every loop chained then goes through the region walk (ChainRegion) as the
// smart loops take any outline, and keeps its area; a case whose segments follow one another
// round a closed outline is also walked whole, checked by winding numbers, and cut and chained
// again whole (acRefineGeLoopList).
//
// One difference is the library's by design: it starts a chain only at a curve that another
// ends on exactly (within 1e-6), as the curves the surface paths hand it are cut at shared
// points. A joint left open by less than the chaining distance is the kernel's to bridge: the
// library closes such a loop or drops it as its curves happen to be ordered (it drops it when
// the curve after the open joint comes first), so a case with such a joint is not compared.
TEST_P(ChainBothStacks, SameClosedLoops) {
  const ChainCase& c = GetParam();
  for (const corpus::Variant& v : corpus::kVariants) {
    SCOPED_TRACE(v.name);
    const std::vector<Seg> segs = c.Transformed(v.shift, v.flip, v.reverse);

    CGeCurveList curves;
    CSmartCurveLib lib;
    for (const Seg& s : segs) {
      CGeCurve* kc = KernelCurve(s);
      ASSERT_NE(kc, nullptr) << "arc through collinear points";
      curves.AddTail(kc);
      auto* one = new CSmartCurve;
      if (s.arc) one->AppendSect(CSmartArc::FromThreePoints(&s.p[0], &s.p[2], &s.p[4]));
      else one->AppendSect(new CSmartLine(&s.p[0], &s.p[2]));
      lib.AddCurves(one);
    }
    CGeLoopList kloops;
    CGeTool2D().ReCreateLoopInSelfDir(&curves, &kloops, c.tol, true);
    const ClosedFigures k = TakeKernelFigures(kloops);
    while (!curves.IsEmpty()) delete curves.RemoveHead();

    looptest::Owned chained(lib.ChainLibLoops());
    ClosedFigures sm;
    double regionArea = 0;
    int regions = 0;
    for (const CSmartLoop* l = chained.l; l; l = l->next) {
      ++sm.loops;
      sm.area += std::fabs(looptest::Area2(looptest::Sample(l))) / 2;
      sm.length += looptest::Perimeter(l);
      std::unique_ptr<CSmartCurve> copy(l->curve->CloneCurve());
      looptest::Owned walked(copy->ChainRegion());
      regions += looptest::Count(walked.l);
      regionArea += looptest::DenseArea(walked.l) / 2;
    }

    const double slack = 1e-4 + 1e-4 * c.area;
    if (!HasNearMissJoint(segs, c.tol)) {
      EXPECT_EQ(sm.loops, k.loops);
      EXPECT_NEAR(sm.area, k.area, slack);
      EXPECT_NEAR(sm.length, k.length, 1e-4 + 1e-4 * c.length);
    }
    // The chained loops are simple: each is its own region, counter-clockwise.
    EXPECT_EQ(regions, sm.loops);
    EXPECT_NEAR(regionArea, sm.area, slack);
    if (RunHeadToTail(segs, c.tol)) {
      EXPECT_EQ(k.loops, c.closed);
      EXPECT_NEAR(k.area, c.area, 1e-4 + 2e-3 * c.area);
      EXPECT_NEAR(k.length, c.length, 1e-4 + 1e-4 * c.length);
    }
    fuzzgeo::Input whole;
    if (!AsOutline(segs, c.tol, whole)) continue;
    EXPECT_EQ(fuzzgeo::CheckChainRegion(whole), "");
    // The same outline as a kernel loop through the smart loops' refining entry, which cuts it
    // at its crossings and chains the pieces again (ChainLoops): the corpus's closed loops.
    CGeLoopList in, refined;
    auto* loop = new CGeLoop;
    for (const Seg& s : segs) loop->AddTail(KernelCurve(s), 0);
    loop->CalcBox2d();
    in.AddTail(loop);
    acRefineGeLoopList(&in, &refined);
    geDelGeLoopList(&in, false);
    const ClosedFigures r = TakeKernelFigures(refined);
    EXPECT_EQ(r.loops, c.closed);
    EXPECT_NEAR(r.area, c.area, 1e-4 + 2e-3 * c.area);
    EXPECT_NEAR(r.length, c.length, 1e-4 + 1e-4 * c.length);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ChainBothStacks, ::testing::ValuesIn(ChainCases()),
                         [](const ::testing::TestParamInfo<ChainCase>& i) { return i.param.name; });

// ---- the clipper adapter's direct path against the clipper ----

using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kGrid = 1e6;  // grid steps per unit

Path GridPath(const corpus::LoopSpec& l) {
  Path p;
  std::vector<corpus::P> pts = l.pts;
  if (l.circle) {
    pts.clear();
    const int n = 96;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * (l.ccw ? i : n - i) / n;
      pts.push_back({l.pts[0][0] + l.radius * std::cos(a), l.pts[0][1] + l.radius * std::sin(a)});
    }
  }
  for (const corpus::P& q : pts)
    p.push_back({ClipperLib::cInt(std::llround(q[0] * kGrid)), ClipperLib::cInt(std::llround(q[1] * kGrid))});
  return p;
}

Paths GridPaths(const corpus::Loops& loops) {
  Paths out;
  for (const corpus::LoopSpec& l : loops) out.push_back(GridPath(l));
  return out;
}

Paths ByClipper(ClipperLib::ClipType op, const Paths& a, const Paths& b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(op, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return out;
}

double PathsArea(const Paths& p) {
  double a = 0;
  for (const Path& r : p) a += ClipperLib::Area(r);
  return a;
}

// The direct path answers or declines; where it answers, the same rings as the clipper (the
// same count, the same area to the rounding of the crossings, each ring's area matched). For
// exclusive-or it gives the two differences' rings, which touch at the crossings where the
// clipper joins touching rings into one: there the areas are compared.
void ExpectSameAsClipper(ClipperLib::ClipType op, const Paths& a, const Paths& b, int& answered) {
  Paths direct;
  if (!gpc_simple::Clip(op, a, b, direct)) {
    EXPECT_TRUE(direct.empty());
    return;
  }
  ++answered;
  const Paths clipper = ByClipper(op, a, b);
  SCOPED_TRACE(testing::Message() << "operation " << int(op));
  if (op != ClipperLib::ctXor) {
    ASSERT_EQ(direct.size(), clipper.size());
  }
  // Crossings are rounded to the grid: each moves a ring's area by at most half a step times
  // the edges it joins (here under 20 units); a wrong piece moves it by far more.
  const double slack = 0.01 * kGrid * kGrid;
  EXPECT_NEAR(PathsArea(direct), PathsArea(clipper), slack);
  for (const Path& r : direct) {
    if (op == ClipperLib::ctXor) break;
    const double area = ClipperLib::Area(r);
    bool found = false;
    for (const Path& q : clipper) found = found || std::fabs(ClipperLib::Area(q) - area) <= slack;
    EXPECT_TRUE(found) << "a ring of area " << area / kGrid / kGrid << " the clipper does not make";
  }
}

TEST(GpcSimpleAgainstClipper, BooleanCorpus) {
  std::vector<std::string> errors;
  const std::vector<corpus::BooleanCase> cases = corpus::LoadBooleanCases(errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  int answered = 0;
  for (const corpus::BooleanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case with all four operations, whichever its own, and the operands swapped.
    for (auto t : {ClipperLib::ctUnion, ClipperLib::ctIntersection, ClipperLib::ctDifference, ClipperLib::ctXor}) {
      ExpectSameAsClipper(t, GridPaths(c.subject), GridPaths(c.clip), answered);
      ExpectSameAsClipper(t, GridPaths(c.clip), GridPaths(c.subject), answered);
    }
  }
  EXPECT_GT(cases.size(), 10u);
  // The corpus is mostly simple crossing contours: the direct path must take a good share.
  EXPECT_GT(answered, int(cases.size()));
}

// Random polygons (star-shaped, so simple) crossing each other, of a few to some hundred
// vertices, on a coarse and on a fine grid.
TEST(GpcSimpleAgainstClipper, RandomStars) {
  uint64_t state = 12345;
  auto uniform = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(uint64_t(1) << 53);
  };
  auto star = [&](int n, double cx, double cy, double r, bool ccw) {
    Path p;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * (ccw ? i : n - i) / n;
      const double rr = r * (0.5 + 0.5 * uniform());
      p.push_back({ClipperLib::cInt(std::llround((cx + rr * std::cos(a)) * kGrid)),
                   ClipperLib::cInt(std::llround((cy + rr * std::sin(a)) * kGrid))});
    }
    return p;
  };
  int answered = 0;
  for (int k = 0; k < 60; ++k) {
    SCOPED_TRACE(k);
    const int n = 3 + k * 5;
    Paths a = {star(n, 0, 0, 10, true)}, b = {star(n + 2, 3 * uniform(), 3 * uniform(), 9, k % 2)};
    if (k % 3 == 0) a.push_back(star(5, 0, 0, 1, false));  // a hole
    for (auto t : {ClipperLib::ctUnion, ClipperLib::ctIntersection, ClipperLib::ctDifference, ClipperLib::ctXor})
      ExpectSameAsClipper(t, a, b, answered);
  }
  EXPECT_GT(answered, 60);
}

}  // namespace
