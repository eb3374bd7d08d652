// Planar curves lifted to 3D and 3D curves flattened: the geometry survives the round trip,
// orientation is kept, and lists skip what they cannot convert.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
#include <numbers>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeEllipse.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes3d/GeLoop3d.h"
#include "geometry/shapes2d/GeOffsetCrv.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/shapes3d/GeArc3d.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/shapes3d/GeLine3d.h"
#include "geometry/shapes3d/GeNrbCrv3d.h"
#include "geometry/shapes3d/GePolyline3d.h"
#include "geometry/tools/ConvertEditor.h"
#include "platform/numora/Numora.h"

namespace convert_editor_test {

namespace {

using P3 = std::array<double, 3>;
constexpr int kSamples = 200;

// Owning list of planar curves: on scope exit the destructor hands the list to geDelCurveList, so
// curves added with AddTail need no separate cleanup.
struct List2d : CGeCurveList {
  ~List2d() { geDelCurveList(this); }
};
struct List3d : CGeCurve3dList {
  ~List3d() { geDelCurve3dList(this); }
};

// Dense samples of a 3D curve from its exact evaluation.
void Sample(CGeCurve3d* c, std::vector<P3>& out) {
  // A null curve adds no samples, so a null sub-curve inside a composite is skipped rather than
  // dereferenced.
  if (!c) return;
  P3 p;
  switch (c->GetType()) {
    // Polyline parameters run by segment, starting at 1: k + i/20 walks segment k in 20 steps with
    // flag 0. Because i never reaches 20, the last vertex is appended by hand. Example: 4 vertices
    // give segments 1..3, which is 60 samples plus the end, 61 points.
    case GE_TYPE_POLYLINE3D: {
      auto* poly = static_cast<CGePolyline3d*>(c);
      for (int k = 1; k < poly->m_nCount; ++k)
        for (int i = 0; i < 20; ++i) {
          c->GetPointAt(k + i / 20.0, p.data(), 0);
          out.push_back(p);
        }
      out.push_back({poly->m_pVertex[poly->m_nCount - 1][0],
                     poly->m_pVertex[poly->m_nCount - 1][1],
                     poly->m_pVertex[poly->m_nCount - 1][2]});
      return;
    }
    // Composites and loops are sampled by recursing into their sub-curves in list order, so the
    // samples follow the chain from start to end.
    case GE_TYPE_COMBCURVE3D:
    case GE_TYPE_LOOP3D:
      for (POSITION pos = static_cast<CGeCombCurve3d*>(c)->m_CurveList.GetHeadPosition(); pos;)
        Sample(static_cast<CGeCombCurve3d*>(c)->m_CurveList.GetNext(pos), out);
      return;
    default:
      // Any other curve is evaluated with flag 1 at 201 evenly spaced parameters from 0 to 1,
      // including both ends.
      for (int i = 0; i <= kSamples; ++i) {
        c->GetPointAt(double(i) / kSamples, p.data(), 1);
        out.push_back(p);
      }
  }
}

// Largest xy distance from the 3D curve's samples to the planar curve; every sample must also
// sit at height z.
double Deviation(CGeCurve* planar, CGeCurve3d* lifted, double z) {
  // Each sample of the lifted curve is projected onto the planar curve with GetNearestPoint. Only
  // the xy gap counts toward the result, while the height is checked separately at 1e-12.
  std::vector<P3> pts;
  Sample(lifted, pts);
  // At least two samples are required, so a conversion that yields nothing cannot pass with a
  // deviation of zero.
  EXPECT_GT(pts.size(), 1u);
  double worst = 0.0;
  for (const P3& p : pts) {
    EXPECT_NEAR(p[2], z, 1e-12);
    double near[2], t = 0.0, d = 1e12;
    unsigned seg = 0;
    planar->GetNearestPoint(p.data(), near, t, seg, d);
    worst = std::max(worst, std::hypot(p[0] - near[0], p[1] - near[1]));
  }
  return worst;
}

// Only x and y of the ends are compared; the height of every point is already checked in
// Deviation.
void ExpectSameEnds(CGeCurve* planar, CGeCurve3d* lifted, double tol) {
  double s2[2], e2[2], s3[3], e3[3];
  planar->GetStartPoint(s2);
  planar->GetEndPoint(e2);
  lifted->GetStartPoint(s3);
  lifted->GetEndPoint(e3);
  EXPECT_NEAR(s2[0], s3[0], tol);
  EXPECT_NEAR(s2[1], s3[1], tol);
  EXPECT_NEAR(e2[0], e3[0], tol);
  EXPECT_NEAR(e2[1], e3[1], tol);
}

// Angles are given in degrees and converted to radians. In the cases below an end angle below the
// start, such as 40 to -60, is the clockwise arc.
CGeArc* NewArc(double cx, double cy, double r, double a0Deg, double a1Deg) {
  auto* arc = new CGeArc;
  const double c[2] = {cx, cy};
  EXPECT_TRUE(arc->CreateCSEAngle(c, r, a0Deg * std::numbers::pi / 180, a1Deg * std::numbers::pi / 180));
  return arc;
}

// The initializer list is copied into contiguous storage so its data can be passed to Create as
// rows of two doubles.
CGePolyline* NewPolyline(std::initializer_list<std::array<double, 2>> pts) {
  std::vector<std::array<double, 2>> v(pts);
  auto* poly = new CGePolyline;
  EXPECT_TRUE(poly->Create(int(v.size()), reinterpret_cast<const double(*)[2]>(v.data())));
  return poly;
}

// One table row: a name for SCOPED_TRACE, a factory that builds a fresh planar curve, and the
// GetType value expected after lifting.
struct Case {
  const char* name;
  std::function<CGeCurve*()> make;
  int type3d;
};

// Every planar kind is lifted at two heights and must keep its shape, ends, length and closed
// flag. Circles become 3D arcs, while ellipses and Beziers become NURBS curves.
TEST(ConvertEditor, LiftedCurvesKeepGeometryEndsLengthAndHeight) {
  const double a[2] = {1, 1}, b[2] = {6, -2}, c[2] = {-3, 2};
  const Case cases[] = {
      {"line", [&] { return new CGeLine(a, b); }, GE_TYPE_LINE3D},
      {"ccw arc", [] { return NewArc(2, 3, 4, 30, 250); }, GE_TYPE_ARC3D},
      {"cw arc across zero", [] { return NewArc(2, 3, 4, 40, -60); }, GE_TYPE_ARC3D},
      {"ccw circle", [&] { return new CGeCircle(c, 2.5, 1); }, GE_TYPE_ARC3D},
      {"cw circle", [&] { return new CGeCircle(c, 2.5, 0); }, GE_TYPE_ARC3D},
      {"ellipse", [&] { return new CGeEllipse(c, 4, 1.5, 0.4, 0); }, GE_TYPE_NRBCRV3D},
      {"bezier",
       [] {
         // Seven nodes: the start node plus two cubic pieces of three nodes each.
         const double n[][2] = {{0, 0}, {1, 3}, {4, 3}, {5, 0}, {6, -3}, {8, -1}, {9, 2}};
         auto* bez = new CGeBezier;
         EXPECT_TRUE(bez->CreateEx(7, n));
         return bez;
       },
       GE_TYPE_NRBCRV3D},
      {"polyline", [] { return NewPolyline({{0, 0}, {3, 1}, {3, 5}, {-2, 4}}); },
       GE_TYPE_POLYLINE3D},
      {"composite",
       [] {
         // A line followed by an arc, added in that order so the composite runs from (-4, 3)
         // onward.
         auto* comb = new CGeCombCurve;
         const double p0[2] = {-4, 3}, p1[2] = {2, -1};
         comb->AddTail(new CGeLine(p0, p1), 1);
         comb->AddTail(NewArc(2, 3, 4, -90, 30), 1);
         return comb;
       },
       GE_TYPE_COMBCURVE3D},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<CGeCurve> planar(k.make());
    // A negative height is included so a conversion that ignores z, or only works at 0, is caught.
    for (double z : {0.0, -7.5}) {
      std::unique_ptr<CGeCurve3d> lifted(CConvertEditor::ToCurve3d(planar.get(), z));
      ASSERT_TRUE(lifted);
      EXPECT_EQ(lifted->GetType(), k.type3d);
      // The lifted curve may not stray more than 1e-9 in xy from the planar one anywhere along it.
      EXPECT_LT(Deviation(planar.get(), lifted.get(), z), 1e-9);
      ExpectSameEnds(planar.get(), lifted.get(), 1e-9);
      // Same ends and every point on the curve; equal length rules out a partial cover.
      EXPECT_NEAR(lifted->EvTotalArcLength2D(), planar->EvTotalArcLength(),
                  2e-3 * planar->EvTotalArcLength());
      // The lifted curve's m_nTag must carry the planar curve's m_nClosed value.
      EXPECT_EQ(lifted->m_nTag, planar->m_nClosed);
    }
  }
}

// Orientation moves from the sweep sign into the 3D frame. The arc ending at 150 expects zAxis z =
// +1 and the one ending at -150 expects -1, while the 3D m_dSweep is always the positive
// magnitude. Converting back must restore the signed sweep, the radius 3, the centre (-1, 2) and
// both end points.
TEST(ConvertEditor, ArcOrientationSurvivesTheRoundTrip) {
  for (double end : {150.0, -150.0}) {
    SCOPED_TRACE(end);
    std::unique_ptr<CGeArc> arc(NewArc(-1, 2, 3, 20, end));
    std::unique_ptr<CGeArc3d> a3(CConvertEditor::ArcToArc3d(arc.get(), 4.0));
    ASSERT_TRUE(a3);
    EXPECT_GT(a3->m_dSweep, 0.0);
    EXPECT_NEAR(a3->m_dSweep, std::fabs(arc->m_dSweep), 1e-15);
    EXPECT_EQ(a3->m_frame.zAxis[2], end > 0 ? 1.0 : -1.0);
    // The frame origin carries the height the arc was lifted to.
    EXPECT_EQ(a3->m_frame.origin[2], 4.0);

    std::unique_ptr<CGeArc> back(CConvertEditor::Arc3dToArc(a3.get()));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->m_dSweep, arc->m_dSweep, 1e-15);
    EXPECT_NEAR(back->m_dRadius, 3.0, 1e-15);
    EXPECT_NEAR(back->m_ptCenter[0], -1.0, 1e-15);
    EXPECT_NEAR(back->m_ptCenter[1], 2.0, 1e-15);
    double s0[2], s1[2], e0[2], e1[2];
    arc->GetStartPoint(s0);
    back->GetStartPoint(s1);
    arc->GetEndPoint(e0);
    back->GetEndPoint(e1);
    EXPECT_NEAR(std::hypot(s0[0] - s1[0], s0[1] - s1[1]), 0.0, 1e-12);
    EXPECT_NEAR(std::hypot(e0[0] - e1[0], e0[1] - e1[1]), 0.0, 1e-12);
  }
}

// The planar list holds 5 entries, one of them null, so lifting gives 4 curves. Flattening then
// appends those 4, and skips a trailing null, behind one curve already in the output list, giving
// 5.
TEST(ConvertEditor, FlatteningKeepsLinesArcsAndPolylinesExactly) {
  const double s[2] = {0, 0}, e[2] = {5, 5};
  List2d planar;
  planar.AddTail(new CGeLine(s, e));
  planar.AddTail(static_cast<CGeCurve*>(nullptr));
  planar.AddTail(NewArc(5, 0, 5, 90, -30));
  planar.AddTail(NewPolyline({{1, 1}, {2, 2}}));
  planar.AddTail(new CGeCircle(s, 2, 1));

  List3d lifted;
  CConvertEditor::CurveListToCurveList3D(&planar, 2.0, lifted);
  ASSERT_EQ(lifted.GetCount(), 4);

  List2d back;
  back.AddTail(NewPolyline({{9, 9}, {8, 8}}));  // appended to, never cleared
  // The extra null checks that flattening skips nulls as well: the expected count stays 1 + 4.
  lifted.AddTail(static_cast<CGeCurve3d*>(nullptr));
  CConvertEditor::ListCurve3dToListCurve(&lifted, back);
  ASSERT_EQ(back.GetCount(), 5);
  POSITION pb = back.GetHeadPosition();
  // Step past the curve that was already in the list so pb lines up with the first converted
  // curve.
  back.GetNext(pb);
  for (POSITION pa = planar.GetHeadPosition(); pa;) {
    CGeCurve* orig = planar.GetNext(pa);
    if (!orig) continue;
    CGeCurve* flat = back.GetNext(pb);
    SCOPED_TRACE(orig->GetType());
    // A circle is lifted to a 3D arc, so it comes back as an arc, not a circle.
    const int want = orig->GetType() == GE_TYPE_CIRCLE ? GE_TYPE_ARC : orig->GetType();
    ASSERT_EQ(flat->GetType(), want);
    // Polylines must round-trip vertex for vertex with exact equality. The other curves are
    // compared at four parameters with flag 1.
    if (want == GE_TYPE_POLYLINE) {
      ASSERT_EQ(flat->SWCount(), orig->SWCount());
      for (int i = 0; i < flat->SWCount(); ++i) {
        EXPECT_EQ(flat->SWPoints()[i][0], orig->SWPoints()[i][0]);
        EXPECT_EQ(flat->SWPoints()[i][1], orig->SWPoints()[i][1]);
      }
      continue;
    }
    for (double t : {0.0, 0.3, 0.7, 1.0}) {
      double p0[2], p1[2];
      orig->GetPointAt(t, p0, 1);
      flat->GetPointAt(t, p1, 1);
      EXPECT_NEAR(std::hypot(p0[0] - p1[0], p0[1] - p1[1]), 0.0, 1e-12) << t;
    }
  }
}

// The three points lie on a circle of radius 5 about the origin in a plane tilted out of xy. Its
// xy projection is not a circle, so Arc3dToArc must give null while the list conversion must give
// a polyline.
TEST(ConvertEditor, TiltedArcFlattensToItsOutlineNotToAFalseArc) {
  CGeArc3d arc;
  const double p1[3] = {3, 0, 4}, p2[3] = {0, 5, 0}, p3[3] = {-3, 0, -4};
  ASSERT_TRUE(arc.Create3Pnt(p1, p2, p3));
  arc.DiscreteMe(0.001);
  EXPECT_FALSE(CConvertEditor::Arc3dToArc(&arc));

  List3d in;
  // The list receives a copy, so the stack arc and the list never share the same curve.
  in.AddTail(arc.Copy());
  List2d out;
  CConvertEditor::ListCurve3dToListCurve(&in, out);
  ASSERT_EQ(out.GetCount(), 1);
  CGeCurve* flat = out.GetHead();
  EXPECT_EQ(flat->GetType(), GE_TYPE_POLYLINE);
  // The projection is half an ellipse with semi-axes 3 (x) and 5 (y).
  for (int i = 0; i < flat->SWCount(); ++i) {
    const double* q = flat->SWPoints()[i];
    // Each flattened vertex must satisfy (x/3)^2 + (y/5)^2 = 1 within 0.01. For example the point
    // (0, 5) gives hypot(0, 1) = 1.
    EXPECT_NEAR(std::hypot(q[0] / 3.0, q[1] / 5.0), 1.0, 0.01);
  }
}

TEST(ConvertEditor, DegenerateInputsGiveNull) {
  const double o[2] = {0, 0};
  // A polyline with a single vertex at (1, 1) has no segment, so it cannot be lifted.
  std::unique_ptr<CGePolyline> single(new CGePolyline(1));
  single->SWPoints()[0][0] = single->SWPoints()[0][1] = 1.0;
  EXPECT_FALSE(CConvertEditor::ToCurve3d(single.get(), 0.0));

  CGeLoop loop;
  // A loop whose only member is a full-turn arc must not lift.
  loop.AddTail(NewArc(0, 0, 1, 0, 360), 1);
  EXPECT_FALSE(CConvertEditor::ToCurve3d(&loop, 0.0));
  // An offset of a zero-length line has no shape to lift.
  CGeLine base(o, o);
  CGeOffsetCrv off;
  off.Create(&base, 1.0);
  EXPECT_FALSE(CConvertEditor::ToCurve3d(&off, 0.0));
  EXPECT_FALSE(CConvertEditor::ToCurve3d(nullptr, 0.0));

  // An arc without a start direction has no frame.
  std::unique_ptr<CGeArc> arc(NewArc(0, 0, 1, 0, 90));
  arc->m_vStart[0] = arc->m_vStart[1] = 0.0;
  EXPECT_FALSE(CConvertEditor::ArcToArc3d(arc.get(), 0.0));

  // Composites and loops that convert to nothing give null, not an empty container.
  CGeCombCurve comb;
  // An empty composite must give null rather than an empty 3D composite.
  EXPECT_FALSE(CConvertEditor::CombCurveToCombCurve3d(&comb, 0.0));
  auto* offset = new CGeOffsetCrv;
  // An offset curve with no base is the only member, so nothing in the composite converts.
  offset->Create(nullptr, 1.0);
  comb.m_CurveList.AddTail(offset);
  EXPECT_FALSE(CConvertEditor::CombCurveToCombCurve3d(&comb, 0.0));
  EXPECT_FALSE(CConvertEditor::ToCurve3d(&comb, 0.0));
  CGeLoop only;
  only.m_CurveList.AddTail(new CGeOffsetCrv);
  EXPECT_FALSE(CConvertEditor::LoopToLoop3d(&only, 0.0));
  CGeLoop empty;
  EXPECT_FALSE(CConvertEditor::LoopToLoop3d(&empty, 0.0));

  // Flattening a two-vertex 3D polyline drops z: the vertex (4, 5, 6) becomes (4, 5).
  CGePolyline3d two;
  const double v[2][3] = {{1, 2, 3}, {4, 5, 6}};
  ASSERT_TRUE(two.Create(2, v));
  std::unique_ptr<CGePolyline> flat(CConvertEditor::Polyline3dToPolyline(&two));
  ASSERT_TRUE(flat);
  ASSERT_EQ(flat->SWCount(), 2);
  EXPECT_EQ(flat->SWPoints()[1][0], 4.0);
  EXPECT_EQ(flat->SWPoints()[1][1], 5.0);
  CGePolyline3d none;
  // A polyline with no vertices gives null both when flattened and when passed to ToPolyline3d.
  EXPECT_FALSE(CConvertEditor::Polyline3dToPolyline(&none));
  EXPECT_FALSE(CConvertEditor::ToPolyline3d(&none, 0.01));
}

TEST(ConvertEditor, LoopsLiftToLoopsWithTheSameArea) {
  const double p[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  CGeLoop loop;
  // Line i runs from p[i] to p[(i + 1) % 4], so the fourth line closes the rectangle back at (0,
  // 0).
  for (int i = 0; i < 4; ++i) loop.AddTail(new CGeLine(p[i], p[(i + 1) % 4]), 1);
  std::unique_ptr<CGeLoop3d> l3(CConvertEditor::LoopToLoop3d(&loop, 1.0));
  ASSERT_TRUE(l3);
  EXPECT_EQ(l3->m_CurveList.GetCount(), 4);
  EXPECT_EQ(l3->IsLoop3d(0.01), 1);
  EXPECT_NEAR(l3->EvArea(0.01), loop.EvArea(0.01), 1e-9);
  // The 4 by 3 rectangle has area 12, and lifting must not change it.
  EXPECT_NEAR(l3->EvArea(0.01), 12.0, 1e-9);
}

TEST(ConvertEditor, DiscretisedPolylinesFollowTheCurveAtHeight) {
  const double c[2] = {1, -1};
  // The discretised ellipse must have more than 8 vertices. Each vertex must lie on the ellipse
  // and sit exactly at height 2.5.
  CGeEllipse ell(c, 3, 2, 0.3, 1);
  std::unique_ptr<CGePolyline3d> p(CConvertEditor::EllipseToPolyline3d(&ell, 2.5));
  ASSERT_TRUE(p);
  EXPECT_GT(p->m_nCount, 8);
  for (int i = 0; i < p->m_nCount; ++i) {
    double near[2], t = 0.0, d = 1e12;
    unsigned seg = 0;
    // GetNearestPoint reports the distance to the ellipse in d, which starts at a large value.
    ell.GetNearestPoint(p->m_pVertex[i], near, t, seg, d);
    EXPECT_LT(d, 1e-5);  // the vertices went through single precision
    EXPECT_EQ(p->m_pVertex[i][2], 2.5);
  }
  CGeArc3d arc;
  const double o[3] = {0, 0, 1};
  // The circle of radius 2 lies at height 1 and is flattened with a 0.01 tolerance.
  ASSERT_TRUE(arc.CreateCricleXY(o, 2.0));
  std::unique_ptr<CGePolyline> flat(CConvertEditor::ToPolyline2d(&arc, 0.01));
  ASSERT_TRUE(flat);
  for (int i = 0; i < flat->SWCount(); ++i)
    EXPECT_NEAR(std::hypot(flat->SWPoints()[i][0], flat->SWPoints()[i][1]), 2.0, 1e-9);
  // The vertices lie on the circle, so the polygon's area falls just short of pi times 4, about
  // 12.566; 0.05 allows for that shortfall.
  EXPECT_NEAR(flat->EvArea(), std::numbers::pi * 4.0, 0.05);
}

TEST(ConvertEditor, CurvesDiscretiseToThreeDElements) {
  // The inherited conversion lifts a line to one 3D line at z = 0.
  const double a[2] = {0, 0}, b[2] = {2, 1};
  // The line is not set up with a height, and the expected result is a single 3D line at z = 0.
  CGeLine line(a, b);
  List3d out;
  line.DiscreteToElement(&out);
  ASSERT_EQ(out.GetCount(), 1);
  EXPECT_EQ(out.GetHead()->GetType(), GE_TYPE_LINE3D);

  // Up to 15 vertices: one line per segment.
  std::vector<std::array<double, 2>> v;
  // A zigzag: y alternates 0, 1, 0, ..., so no two neighbouring segments are collinear and each
  // one must stay a separate line.
  for (int i = 0; i < 15; ++i) v.push_back({double(i), (i % 2) * 1.0});
  CGePolyline poly;
  ASSERT_TRUE(poly.Create(15, reinterpret_cast<const double(*)[2]>(v.data())));
  List3d lines;
  poly.DiscreteToElement(&lines);
  ASSERT_EQ(lines.GetCount(), 14);
  int i = 0;
  // GetNext advances pos while ++i steps the vertex index, so line i must run from v[i] to v[i +
  // 1].
  for (POSITION pos = lines.GetHeadPosition(); pos; ++i) {
    auto* l = static_cast<CGeLine3d*>(lines.GetNext(pos));
    ASSERT_EQ(l->GetType(), GE_TYPE_LINE3D);
    EXPECT_EQ(l->m_ptStart[0], v[size_t(i)][0]);
    EXPECT_EQ(l->m_ptEnd[1], v[size_t(i + 1)][1]);
    EXPECT_EQ(l->m_ptEnd[2], 0.0);
  }
  // More vertices: fitted pieces, or the segments when no fit is made; either way the
  // outline is kept (a gentle curve, so the fit may deviate by its 0.2 allowance at most).
  v.clear();
  // Forty points 0.05 rad apart on a circle of radius 10, spanning about 1.95 rad from (10, 0).
  for (int i = 0; i < 40; ++i) v.push_back({10 * std::cos(i * 0.05), 10 * std::sin(i * 0.05)});
  CGePolyline dense;
  ASSERT_TRUE(dense.Create(40, reinterpret_cast<const double(*)[2]>(v.data())));
  List3d pieces;
  dense.DiscreteToElement(&pieces);
  ASSERT_GE(pieces.GetCount(), 1);
  std::vector<P3> pts;
  for (POSITION pos = pieces.GetHeadPosition(); pos;) Sample(pieces.GetNext(pos), pts);
  for (const P3& q : pts) {
    // The 0.2 band covers the fit's allowance, and 1e-9 absorbs rounding.
    EXPECT_NEAR(std::hypot(q[0], q[1]), 10.0, 0.2 + 1e-9);
    EXPECT_EQ(q[2], 0.0);
  }
  // The pieces must start at the first point and end at the last point of the input.
  EXPECT_NEAR(pts.front()[0], 10.0, 1e-9);
  EXPECT_NEAR(pts.back()[0], v.back()[0], 1e-9);
}

}  // namespace

}  // namespace convert_editor_test
