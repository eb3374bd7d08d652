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

#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/GeTool2D.h"
#include "millvane/loops/LoopListOffset.h"
#include "millvane/loops/SmartLoop.h"
#include "platform/numora/GpcSimple.h"
#include "support/VurodeFixture.h"
#include "tests/millvane/LoopTestUtil.h"
#include "tests/support/geometry/LoopCorpus.h"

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

// Rounded corners in both: the kernel's corner type 1, the smart loops' kind 2. The smart loops
// offset the region a loop bounds (whichever way it runs), so a distance to the left of a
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
      CGeTool2D().LoopOffset(loop.get(), c.dist, 1, &kernel);
      const corpus::Figures k = corpus::Measure(kernel);
      geDelGeLoopList(&kernel, false);

      const bool ccw = spec.circle ? spec.ccw : offset_test::Shoelace(spec.pts) > 0;
      const bool inward = (c.dist > 0) == ccw;
      CGeLoopList in, smart;
      in.AddTail(spec.Make().release());
      acGeLoopListOffset(&in, std::fabs(c.dist), 2, inward ? kOffsetInward : kOffsetOutward, &smart);
      const corpus::Figures s = corpus::Measure(smart);
      geDelGeLoopList(&in, false);
      geDelGeLoopList(&smart, false);

      EXPECT_EQ(s.loops, k.loops);
      EXPECT_NEAR(std::fabs(s.area), std::fabs(k.area), c.tol);
      EXPECT_NEAR(s.length, k.length, c.tol);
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

double TotalArea(const Paths& p) {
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
  EXPECT_NEAR(TotalArea(direct), TotalArea(clipper), slack);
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
