// Offsets of hostile input: non-finite or absurdly large distances and vertices give the
// operations' failure result (nothing appended, null, the curves left alone), never loops of
// non-finite points, while large offsets still inside the usable range keep working.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeEllipse.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/GeTool2D.h"
#include "support/VurodeFixture.h"
#include "tests/support/geometry/GeOffsetTestUtil.h"

namespace ge_offset_input_test {

using namespace offset_test;

namespace {

// Each constant poisons a single field of an otherwise valid loop or argument, so every check
// below can tell the operation noticed one bad number rather than a wholly broken shape.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class OffsetInputTest : public VurodeTest {};

// Owns whatever an operation appends and frees it with geDelGeLoopList when the test scope ends,
// so a failing assertion still releases the loops.
struct LoopOut {
  CGeLoopList list;
  ~LoopOut() { geDelGeLoopList(&list, false); }
};

// A 10 x 10 square with one corner moved to (x, y).
std::unique_ptr<CGeLoop> SquareWithCorner(double x, double y) {
  // Replacing one vertex puts the bad number into both edges that meet there, so the corner
  // between them is built from it too.
  std::vector<P> pts = Square(10);
  pts[2] = {x, y};
  return PolygonLoop(pts);
}

// Loops with one bad number somewhere in a sub-curve of each kind.
struct BadLoop {
  const char* name;
  std::function<std::unique_ptr<CGeLoop>()> make;
};

// Each entry builds a fresh loop on every call, so each case gets its own owned copy, and the set
// covers line, circle, arc, ellipse, polyline and Bezier sub-curves.
const BadLoop kBadLoops[] = {
    {"line_nan", [] { return SquareWithCorner(kNaN, 10); }},
    {"line_inf", [] { return SquareWithCorner(10, -kInf); }},
    {"line_huge", [] { return SquareWithCorner(1e300, 10); }},
    {"circle_nan_radius",
     [] {
       const double c[2] = {0, 0};
       auto loop = std::make_unique<CGeLoop>();
       auto* circle = new CGeCircle(c, 5, 1);
       // The radius is overwritten after construction, so the NaN reaches the loop through the
       // field and not through the constructor's arguments.
       circle->m_dRadius = kNaN;
       loop->AddTail(circle, 1);
       return loop;
     }},
    {"circle_huge_radius",
     [] {
       const double c[2] = {0, 0};
       auto loop = std::make_unique<CGeLoop>();
       loop->AddTail(new CGeCircle(c, 1e300, 1), 1);
       return loop;
     }},
    {"arc_inf_sweep",
     [] {
       const double c[2] = {0, 0};
       auto loop = std::make_unique<CGeLoop>();
       auto* circle = new CGeCircle(c, 5, 1);
       loop->AddTail(circle, 1);
       auto* arc = new CGeArc;
       const double a[2] = {5, 0}, m[2] = {0, 5}, b[2] = {-5, 0};
       // The three points lie on the radius-5 circle, so centre and radius stay finite and only
       // the sweep, set next, is non-finite.
       arc->Create3Pnt(a, m, b);
       arc->m_dSweep = kInf;
       loop->AddTail(arc, 0);
       return loop;
     }},
    {"ellipse_nan_rotation",
     [] {
       const double c[2] = {0, 0};
       auto loop = std::make_unique<CGeLoop>();
       loop->AddTail(new CGeEllipse(c, 5, 3, kNaN, 1), 1);
       return loop;
     }},
    {"polyline_nan_vertex",
     [] {
       auto* poly = new CGePolyline(5);
       // The polyline closes on its first vertex; only the third vertex has a NaN coordinate.
       const double v[5][2] = {{0, 0}, {10, 0}, {10, kNaN}, {0, 10}, {0, 0}};
       for (int i = 0; i < 5; ++i) {
         poly->SWPoints()[i][0] = v[i][0];
         poly->SWPoints()[i][1] = v[i][1];
       }
       auto loop = std::make_unique<CGeLoop>();
       loop->AddTail(poly, 1);
       return loop;
     }},
    {"bezier_inf_node",
     [] {
       // First and last nodes coincide, closing the curve; only the second node is infinite.
       const double nodes[4][2] = {{0, 0}, {5, kInf}, {10, 5}, {0, 0}};
       auto* bez = new CGeBezier;
       bez->CreateEx(4, nodes);
       auto loop = std::make_unique<CGeLoop>();
       loop->AddTail(bez, 1);
       return loop;
     }},
};

// For each bad loop and each corner style, a list that already holds one loop must come back
// holding exactly that loop: failure appends nothing and drops no earlier entry.
TEST_F(OffsetInputTest, LoopWithANonFiniteOrHugeNumberOffsetsToNothing) {
  for (const BadLoop& b : kBadLoops) {
    SCOPED_TRACE(b.name);
    auto loop = b.make();
    for (int type : {CGeTool2D::kCornerExtend, CGeTool2D::kCornerRound, CGeTool2D::kCornerCut}) {
      LoopOut out;
      auto* earlier = PolygonLoop(Square(1)).release();
      out.list.AddTail(earlier);
      CGeTool2D().LoopOffset(loop.get(), -1, type, &out.list);
      ASSERT_EQ(out.list.GetCount(), 1) << "type " << type;
      EXPECT_EQ(out.list.GetHead(), earlier);
    }
  }
}

TEST_F(OffsetInputTest, NonFiniteOrHugeDistanceOffsetsToNothing) {
  // Both signs, both infinities, NaN and very large finite values; all three entry points must
  // reject every one of them.
  const double dists[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1073741824.0, -2e9};
  for (double d : dists)
    for (int type : {CGeTool2D::kCornerExtend, CGeTool2D::kCornerRound, CGeTool2D::kCornerCut}) {
      SCOPED_TRACE("d " + std::to_string(d) + " type " + std::to_string(type));
      auto loop = PolygonLoop(Square(10));
      LoopOut out;
      CGeTool2D().LoopOffset(loop.get(), d, type, &out.list);
      EXPECT_TRUE(out.list.IsEmpty());

      // The list only borrows the square, which stays owned by loop; the list does not delete what
      // it holds.
      CGeLoopList in;
      in.AddTail(loop.get());
      // out is reused, so it must still be empty after the closed offset, the open offset and the
      // raw offset have each refused the distance.
      CGeTool2D().OpenCurveOffset(&in, d, type, &out.list);
      EXPECT_TRUE(out.list.IsEmpty());

      CGeCurveList pieces;
      CGeTool2D().GenRawOffsetCurve(&loop->m_CurveList, d, &pieces);
      EXPECT_TRUE(pieces.IsEmpty());
      geDelCurveList(&pieces);
    }
}

TEST_F(OffsetInputTest, LargeOffsetInsideTheRangeStillWorks) {
  // Grows a counter-clockwise square by 1e8 with extended corners: a square of 2e8 + 10.
  const double d = 1e8;
  auto loop = PolygonLoop(Square(10));
  LoopOut out;
  CGeTool2D().LoopOffset(loop.get(), -d, CGeTool2D::kCornerExtend, &out.list);
  ASSERT_EQ(out.list.GetCount(), 1);
  const std::vector<P> pts = SampleLoop(out.list.GetHead(), 4);
  for (const P& p : pts) ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
  // With d = 1e8 the expected side is 10 + 2e8 = 200000010, and the shoelace area over side
  // squared must be 1 to within one part in a million.
  const double side = 10 + 2 * d;
  EXPECT_NEAR(Shoelace(pts) / (side * side), 1.0, 1e-6);  // simplified runs hold floats
}

// The middle chain has a NaN corner between two good chains; two results mean the good chains are
// still offset around the bad one.
TEST_F(OffsetInputTest, OpenChainOffsetSkipsOnlyTheBadChain) {
  auto good1 = PolygonLoop({{0, 0}, {10, 0}, {10, 10}});
  auto bad = SquareWithCorner(kNaN, 10);
  auto good2 = PolygonLoop({{0, 20}, {10, 20}, {10, 30}});
  CGeLoopList in;
  for (CGeLoop* l : {good1.get(), bad.get(), good2.get()}) in.AddTail(l);
  LoopOut out;
  CGeTool2D().OpenCurveOffset(&in, 1, CGeTool2D::kCornerRound, &out.list);
  ASSERT_EQ(out.list.GetCount(), 2);
  for (POSITION pos = out.list.GetHeadPosition(); pos;)
    for (const P& p : SampleLoop(out.list.GetNext(pos), 8))
      EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
}

TEST_F(OffsetInputTest, RawOffsetSkipsBadCurvesAndKeepsTheRest) {
  const double a[2] = {0, 0}, b[2] = {10, 0}, huge[2] = {1e300, 0}, nan[2] = {kNaN, 0};
  CGeLine ok(a, b), far(a, huge), broken(nan, b);
  CGeCurveList src, out;
  for (CGeCurve* c : {static_cast<CGeCurve*>(&far), static_cast<CGeCurve*>(&ok),
                      static_cast<CGeCurve*>(&broken)})
    src.AddTail(c);
  // Only ok yields a piece, and its m_nAttrib holds the address of the source curve, which
  // identifies which input survived.
  CGeTool2D().GenRawOffsetCurve(&src, 1, &out);
  ASSERT_EQ(out.GetCount(), 1);
  EXPECT_EQ(reinterpret_cast<CGeCurve*>(out.GetHead()->m_nAttrib), &ok);
  geDelCurveList(&out);

  CGeTool2D tool;
  // GenOffsetLine rejects a non-finite or far-out endpoint, and a non-finite distance, by
  // returning null.
  EXPECT_EQ(tool.GenOffsetLine(a, nan, 1), nullptr);
  EXPECT_EQ(tool.GenOffsetLine(a, huge, 1), nullptr);
  EXPECT_EQ(tool.GenOffsetLine(a, b, kInf), nullptr);
  EXPECT_EQ(tool.GenOffsetLine(a, b, kNaN), nullptr);
}

TEST_F(OffsetInputTest, EditingStepsLeaveCurvesAloneForNonFiniteArguments) {
  CGeTool2D tool;
  const double a[2] = {0, 0}, b[2] = {10, 0}, nan[2] = {kNaN, 0};
  CGeLine line(a, b);
  // A non-finite parameter at either end of the range gives no piece.
  EXPECT_EQ(tool.Split(&line, kNaN, 0.5), nullptr);
  EXPECT_EQ(tool.Split(&line, 0.25, kInf), nullptr);

  // Trimming the end (last argument 1) at a NaN point must leave the end exactly at (10, 0).
  tool.TrimCurveEnd(&line, 0.5, nan, 1);
  EXPECT_EQ(line.m_ptEnd[0], 10);
  EXPECT_EQ(line.m_ptEnd[1], 0);

  CGeArc arc;
  const double p[2] = {5, 0}, m[2] = {0, 5}, q[2] = {-5, 0};
  ASSERT_TRUE(arc.Create3Pnt(p, m, q));
  const double sweep = arc.m_dSweep;
  // The sweep is compared exactly: a NaN parameter must not disturb it even by rounding.
  tool.TrimCurveEnd(&arc, kNaN, m, 1);
  EXPECT_EQ(arc.m_dSweep, sweep);

  // A NaN tolerance finds no continuation anywhere; the chain must not be deleted for it.
  CGeCurveList chain;
  // Two connected lines, (0,0) to (10,0) to (0,5), owned by chain and freed at the end of the
  // test.
  chain.AddTail(new CGeLine(a, b));
  chain.AddTail(new CGeLine(b, m));
  tool.DelBrokenCurve(&chain, kNaN);
  EXPECT_EQ(chain.GetCount(), 2);

  // An infinite distance would find every curve too close.
  LoopOut loops;
  loops.list.AddTail(PolygonLoop(Square(1)).release());
  tool.DelCollisonCurve(&loops.list, &chain, kInf);
  EXPECT_EQ(chain.GetCount(), 2);
  geDelCurveList(&chain);
}

}  // namespace

}  // namespace ge_offset_input_test
