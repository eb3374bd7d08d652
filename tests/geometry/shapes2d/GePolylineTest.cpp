// Polyline: construction and the closed flag, archive layout and hostile counts, lengths and
// the length-to-parameter search, nearest points against brute force, splitting, vertex
// editing, picking and snapping, and transform invariants.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/shapes2d/SnapAt.h"
#include "platform/numora/PlaneMath.h"
#include "support/VurodeFixture.h"
#include "tests/geometry/shapes2d/GeBezierPolylineTestUtil.h"

namespace ge_polyline_test {

namespace {

using Pt = std::array<double, 2>;

using bezpoly_test::Fields;
using bezpoly_test::Get;
using bezpoly_test::LoadFrom;

// Builds the polyline through Create and checks that it returns 1. The cast reads each Pt of the
// vector as one double[2] vertex.
std::unique_ptr<CGePolyline> Make(std::initializer_list<Pt> pts) {
  std::vector<Pt> v(pts);
  auto pl = std::make_unique<CGePolyline>();
  EXPECT_EQ(pl->Create(static_cast<int>(v.size()), reinterpret_cast<const double(*)[2]>(v.data())),
            1);
  return pl;
}

// A counter-clockwise square of side 4, closed by repeating its first vertex.
std::unique_ptr<CGePolyline> Square() { return Make({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}); }
// An open zigzag.
std::unique_ptr<CGePolyline> Zigzag() {
  // The duplicated (6, 0) makes segment 3 zero-length, so the segment lengths are 5, 5, 0, 5 and
  // hypot(3, 3.5). The chain is open because (12, 0.5) differs from (0, 0).
  return Make({{0, 0}, {3, 4}, {6, 0}, {6, 0}, {9, 4}, {12, 0.5}});
}

// Copies the vertex buffer into a vector, so whole chains can be compared with one EXPECT_EQ.
std::vector<Pt> Vertices(CGePolyline& pl) {
  std::vector<Pt> v;
  for (int i = 0; i < pl.SWCount(); ++i) v.push_back({pl.SWPoints()[i][0], pl.SWPoints()[i][1]});
  return v;
}

double Dist(const Pt& a, const Pt& b) { return planemath::Dist(a.data(), b.data()); }

class PolylineTest : public VurodeTest {};

// Five vertices with equal ends give the flag 1 and four segments, one fewer than the vertex
// count.
TEST_F(PolylineTest, CreateSetsTheClosedFlagOnlyWhenTheEndsMeet) {
  auto sq = Square();
  EXPECT_EQ(sq->m_nClosed, 1);
  EXPECT_EQ(sq->GetSegmentCount(), 4);
  EXPECT_EQ(sq->IsClosed(0.01), 1);
  auto open = Make({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  EXPECT_EQ(open->m_nClosed, 0);
  EXPECT_EQ(open->m_box.max[0], 4.0);
  // Refusals keep the vertices; an already set flag is never cleared by Create.
  const double one[1][2] = {{1, 1}};
  // A single point and a null array are both refused, and the five square vertices remain.
  EXPECT_EQ(sq->Create(1, one), 0);
  EXPECT_EQ(sq->Create(3, nullptr), 0);
  EXPECT_EQ(sq->SWCount(), 5);
  const double line[2][2] = {{0, 0}, {1, 0}};
  // Two distinct points are accepted, but m_nClosed keeps its old 1 while the geometric IsClosed
  // check answers 0. The stored flag and the geometry can therefore disagree.
  ASSERT_EQ(sq->Create(2, line), 1);
  EXPECT_EQ(sq->m_nClosed, 1);
  EXPECT_EQ(sq->IsClosed(0.01), 0);
  // Points taken from the chain's own vertices survive the replacement of the buffer.
  auto zig = Zigzag();
  // The source is vertices 2..4 of the same buffer that Create replaces. The expected result shows
  // that those three points arrive intact.
  ASSERT_EQ(zig->Create(3, zig->SWPoints() + 2), 1);
  EXPECT_EQ(Vertices(*zig), (std::vector<Pt>{{6, 0}, {6, 0}, {9, 4}}));
}

TEST_F(PolylineTest, CreateFromAPointStringNeverLeavesACountWithoutBuffer) {
  CGePolyline pl;
  CPoint2dArray pts;
  for (int k = 0; k < 2; ++k) {
    // On pass 0 the array is empty, and on pass 1 it holds a single point. Each pass must fail and
    // leave the count 0 with a null buffer, not a count without storage.
    ASSERT_EQ(pl.Create(&pts), 0) << k;
    EXPECT_EQ(pl.SWCount(), 0) << k;
    EXPECT_EQ(pl.SWPoints(), nullptr) << k;
    EXPECT_EQ(pl.GetSegmentCount(), 0);
    EXPECT_EQ(pl.EvTotalArcLength(), 0.0);
    tagPoint2d p{1.5f, 2.0f};
    pts.Add(p);
  }
  // After two passes the array holds {p, p}, so adding q makes three points. 3.25 and -1 are exact
  // in float, so the double comparisons below hold exactly.
  tagPoint2d q{3.25f, -1.0f};
  pts.Add(q);
  ASSERT_EQ(pl.Create(&pts), 1);
  ASSERT_EQ(pl.SWCount(), 3);
  EXPECT_EQ(pl.SWPoints()[2][0], 3.25);
  EXPECT_EQ(pl.m_box.min[1], -1.0);
  EXPECT_EQ(pl.m_box.max[1], 2.0);

  // The curve-from-points helper now makes a polyline for more than two points.
  std::unique_ptr<CGeCurve> c(geGenCurve(&pts));
  // With three points, geGenCurve yields a polyline.
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetType(), GE_TYPE_POLYLINE);
  EXPECT_EQ(c->SWCount(), 3);
  std::unique_ptr<CGeCurve> made(CreateCurve(GE_TYPE_POLYLINE));
  ASSERT_NE(dynamic_cast<CGePolyline*>(made.get()), nullptr);
}

// The record is an int32 closed flag, an int32 vertex count, then x and y doubles for each vertex.
TEST_F(PolylineTest, ArchiveRecordIsClosedFlagCountThenVertices) {
  auto sq = Square();
  const auto b = Fields(*sq);
  // 4 + 4 + 5 × 16 = 88 bytes for the square. Vertex i has its x at offset 8 + 16i and its y at 16
  // + 16i.
  ASSERT_EQ(b.size(), 4u + 4u + 5u * 16u);
  EXPECT_EQ(Get<int32_t>(b, 0), 1);
  EXPECT_EQ(Get<int32_t>(b, 4), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Get<double>(b, 8 + 16 * i), sq->SWPoints()[i][0]);
    EXPECT_EQ(Get<double>(b, 16 + 16 * i), sq->SWPoints()[i][1]);
  }
  // Loading the open zigzag into a fresh object restores its vertices, a zero flag and the
  // recomputed box.
  auto zig = Zigzag();
  CGePolyline back;
  LoadFrom(back, Fields(*zig));
  EXPECT_EQ(Vertices(back), Vertices(*zig));
  EXPECT_EQ(back.m_nClosed, 0);
  EXPECT_EQ(back.m_box.max[0], 12.0);

  // Through the persistent-object format.
  std::unique_ptr<CObject> owned(bezpoly_test::RoundTrip(sq.get()));
  CObject* ob = owned.get();
  auto* loaded = dynamic_cast<CGePolyline*>(ob);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Vertices(*loaded), Vertices(*sq));
}

// Each value is written over the count field at offset 4 of the six-vertex zigzag record.
TEST_F(PolylineTest, HostileVertexCountsThrowAndKeepTheCurve) {
  const auto good = Fields(*Zigzag());
  // -3 is negative, 7 is more than the six vertices present, and the last two are huge or sign-bit
  // counts. Each must throw and leave the target square's five vertices untouched.
  for (int32_t count : {-3, 7, 0x10000000, static_cast<int32_t>(0x80000000)}) {
    auto bytes = good;
    std::memcpy(bytes.data() + 4, &count, 4);
    auto pl = Square();
    EXPECT_THROW(LoadFrom(*pl, bytes), CArchiveException) << count;
    EXPECT_EQ(pl->SWCount(), 5) << count;
  }
}

// Lengths are measured between (t, segment) pairs, with segments numbered from 1.
TEST_F(PolylineTest, LengthsAndEvParam) {
  auto zig = Zigzag();
  // Total = 15 + hypot(3, 3.5) ≈ 19.61.
  const double total = 5 + 5 + 0 + 5 + std::hypot(3.0, 3.5);
  EXPECT_NEAR(zig->EvTotalArcLength(), total, 1e-12);
  // Half of segment 1 plus half of segment 2 is 2.5 + 2.5 = 5. From t 0.2 to 0.6 on segment 2 is
  // 0.4 × 5 = 2. A start after the end, or segment 6 which does not exist, gives 0.
  EXPECT_NEAR(zig->EvArcLength(0.5, 1, 0.5, 2), 5.0, 1e-12);
  EXPECT_NEAR(zig->EvArcLength(0.2, 2, 0.6, 2), 2.0, 1e-12);
  EXPECT_EQ(zig->EvArcLength(0.5, 3, 0.5, 2), 0.0);
  EXPECT_EQ(zig->EvArcLength(0.0, 1, 0.5, 6), 0.0);
  // From the start to t 0.5 on segment 2 is 5 + 2.5 = 7.5.
  EXPECT_DOUBLE_EQ(geCurveLength(zig.get(), 0.5, 2), 7.5);
  EXPECT_EQ(zig->IsLongerThan(total - 0.01), 1);
  EXPECT_EQ(zig->IsLongerThan(total + 0.01), 0);

  // The guard owns only the released square; the zigzag stays owned by zig.
  for (auto* pl : {zig.get(), Square().release()}) {
    std::unique_ptr<CGePolyline> guard(pl == zig.get() ? nullptr : pl);
    const double len = pl->EvTotalArcLength();
    // About thirty lengths in steps of len / 29. Each found (t, segment) must measure back to its
    // length within 0.1.
    for (double l = 0.0; l <= len; l += len / 29.0) {
      double t = -1;
      unsigned seg = 0;
      ASSERT_EQ(pl->EvParam(l, t, seg), 1);
      EXPECT_NEAR(pl->EvArcLength(0.0, 1, t, seg), l, 0.1 + 1e-9) << l;
    }
  }
  double t = -1;
  unsigned seg = 0;
  // Length 0 maps to the start of segment 1. A length past the total clamps to the end of segment
  // 5.
  ASSERT_EQ(zig->EvParam(0.0, t, seg), 1);
  EXPECT_EQ(seg, 1u);
  EXPECT_EQ(t, 0.0);
  ASSERT_EQ(zig->EvParam(total + 100.0, t, seg), 1);
  EXPECT_EQ(seg, 5u);
  EXPECT_EQ(t, 1.0);
  // The closed square wraps lengths around, also very large ones.
  auto sq = Square();
  // The square's perimeter is 16, so 6 + 16e6 wraps to 6. That lies on segment 2, which spans
  // lengths 4..8, at t = (6 - 4) / 4 = 0.5. The loose 1e-6 allows for rounding at that magnitude.
  ASSERT_EQ(sq->EvParam(6.0 + 16.0 * 1e6, t, seg), 1);
  EXPECT_EQ(seg, 2u);
  EXPECT_NEAR(t, 0.5, 1e-6);
}

// A closed chain of coincident points has no length to wrap around, so the search reports 0. An
// empty chain and a NaN length fail too, and a negative length clamps to t 0 on segment 1.
TEST_F(PolylineTest, EvParamOfAClosedChainWithoutLengthFails) {
  auto dot = Make({{2, 2}, {2, 2}, {2, 2}});
  ASSERT_EQ(dot->IsClosed(0.01), 1);
  double t = -1;
  unsigned seg = 0;
  EXPECT_EQ(dot->EvParam(3.0, t, seg), 0);
  // No segment, or no usable length, is a failure too; a length before the start is the start.
  CGePolyline empty;
  EXPECT_EQ(empty.EvParam(1.0, t, seg), 0);
  auto zig = Zigzag();
  EXPECT_EQ(zig->EvParam(std::nan(""), t, seg), 0);
  ASSERT_EQ(zig->EvParam(-5.0, t, seg), 1);
  EXPECT_EQ(seg, 1u);
  EXPECT_EQ(t, 0.0);
}

TEST_F(PolylineTest, EvaluationAndNearestPointAgainstBruteForce) {
  auto zig = Zigzag();
  double p[2], v[2];
  // Segment 2 runs from (3, 4) to (6, 0). A quarter along it is (3 + 0.75, 4 - 1) = (3.75, 3).
  zig->GetPointAt(0.25, p, 2);
  EXPECT_DOUBLE_EQ(p[0], 3.75);
  EXPECT_DOUBLE_EQ(p[1], 3.0);
  // The expected (3, 4) equals (9, 4) minus (6, 0), the direction of segment 4.
  zig->GetTanVecAt(0.5, v, 3);  // zero-length segment: next minus previous vertex
  EXPECT_EQ(v[0], 3.0);
  EXPECT_EQ(v[1], 4.0);
  // Five segments times 0.5 is 2.5 segments along, which is the middle of segment 3. That segment
  // is the zero-length one at (6, 0).
  ASSERT_EQ(zig->GetPointEx(0.5, p), 1);  // 2.5 segments along: middle of segment 3
  EXPECT_EQ(p[0], 6.0);
  ASSERT_EQ(zig->GetPointEx(1.0, p), 1);
  EXPECT_EQ(p[1], 0.5);

  // 1001 samples per segment give steps of at most 0.005 along any segment. The sampled minimum is
  // therefore an upper bound, within 0.01 of the true distance.
  std::vector<Pt> samples;
  for (unsigned s = 1; s <= 5; ++s)
    for (int k = 0; k <= 1000; ++k) {
      zig->GetPointAt(k / 1000.0, p, s);
      samples.push_back({p[0], p[1]});
    }
  // The queries sit near a vertex, near the zero-length corner, before the start, past the end and
  // beside segment 4.
  for (const Pt q : {Pt{1, 3}, Pt{6, 5}, Pt{-2, -2}, Pt{13, 0}, Pt{7.5, 1.5}}) {
    double foot[2], t = 0, d = 0;
    unsigned seg = 0;
    ASSERT_EQ(zig->GetNearestPoint(q.data(), foot, t, seg, d), 1);
    double best = 1e300;
    for (const auto& s : samples) best = std::min(best, Dist(q, s));
    // The reported distance must be within 0.01 of the sampled minimum and never above it.
    // Re-evaluating (t, seg) must reproduce the foot.
    EXPECT_NEAR(d, best, 0.01) << q[0] << "," << q[1];
    EXPECT_LE(d, best + 1e-12);
    zig->GetPointAt(t, p, seg);
    EXPECT_NEAR(p[0], foot[0], 1e-12);
  }
  CGePolyline empty;
  double foot[2], t = 0, d = 0;
  unsigned seg = 0;
  const double q[2] = {0, 0};
  EXPECT_EQ(empty.GetNearestPoint(q, foot, t, seg, d), 0);
}

// Cutting segment 2, from (2, 0) to (2, 2), at t 0.5 gives (2, 1). That point ends the first piece
// and starts the second.
TEST_F(PolylineTest, SplitGivesPiecesSharingTheCut) {
  auto pl = Make({{0, 0}, {2, 0}, {2, 2}, {4, 2}});
  CGeCurve* out[2];
  // The third argument is the segment number, counted from 1.
  pl->Split(0.5, out, 2, 0);
  std::unique_ptr<CGeCurve> a(out[0]), b(out[1]);
  ASSERT_TRUE(a && b);
  auto* pa = static_cast<CGePolyline*>(a.get());
  auto* pb = static_cast<CGePolyline*>(b.get());
  EXPECT_EQ(Vertices(*pa), (std::vector<Pt>{{0, 0}, {2, 0}, {2, 1}}));
  EXPECT_EQ(Vertices(*pb), (std::vector<Pt>{{2, 1}, {2, 2}, {4, 2}}));
  EXPECT_NEAR(pa->EvTotalArcLength() + pb->EvTotalArcLength(), pl->EvTotalArcLength(), 1e-6);

  struct Case {
    double t;
    int seg;
    int first, second;  // vertex counts, 0 for none
  };
  // A cut at either end of the chain, segment 0 or 4 (out of range) and t 1.5 all give no pieces.
  // Cuts at t 0 or t 1 of segment 2 split at a vertex, so the pieces have 2 and 3, or 3 and 2,
  // vertices.
  for (const Case c : {Case{0.0, 1, 0, 0}, Case{1.0, 3, 0, 0}, Case{0.5, 0, 0, 0},
                       Case{0.5, 4, 0, 0}, Case{1.5, 2, 0, 0}, Case{0.0, 2, 2, 3},
                       Case{1.0, 2, 3, 2}}) {
    CGeCurve* o[2] = {nullptr, nullptr};
    pl->Split(c.t, o, c.seg, 0);
    std::unique_ptr<CGeCurve> o0(o[0]), o1(o[1]);
    EXPECT_EQ(o0 ? o0->SWCount() : 0, c.first) << c.t << " " << c.seg;
    EXPECT_EQ(o1 ? o1->SWCount() : 0, c.second) << c.t << " " << c.seg;
  }

  // The indices include the end vertices, a duplicate and an out-of-range 9. The piece sizes 2 and
  // 3 match a single cut at vertex 1.
  CGeCurveList list;
  const int idx[] = {0, 1, 1, 3, 9};
  pl->SplitInNode(idx, 5, &list);
  ASSERT_EQ(list.GetCount(), 2);
  std::unique_ptr<CGeCurve> first(list.RemoveHead()), second(list.RemoveHead());
  EXPECT_EQ(first->SWCount(), 2);
  EXPECT_EQ(second->SWCount(), 3);
}

TEST_F(PolylineTest, FilterLeanAndToPolyline) {
  auto pl = Make({{0, 0}, {0.005, 0}, {1, 0}});
  // (0, 0) and (0.005, 0) are 0.005 apart, under the 0.01 tolerance, so one of them goes. The
  // survivor is (0.005, 0).
  pl->FilterRepeatPoint(0.01);
  EXPECT_EQ(Vertices(*pl), (std::vector<Pt>{{0.005, 0}, {1, 0}}));

  auto fine = Make({{0.1, 0.2}, {1.3, 0.7}});
  // Coordinates are rounded to float values, so 0.1 becomes the float nearest 0.1.
  fine->Lean(0.001);
  EXPECT_EQ(fine->SWPoints()[0][0], static_cast<double>(0.1f));
  EXPECT_EQ(fine->SWPoints()[1][1], static_cast<double>(0.7f));
  // A single vertex is left as it was: 0.4 keeps its double value, unrounded.
  CGePolyline single(1);
  const double at[2] = {0.3, 0.4};
  single.SetPoint(0, at);
  single.Lean(0.001);
  ASSERT_EQ(single.SWCount(), 1);
  EXPECT_EQ(single.SWPoints()[0][1], 0.4);

  auto zig = Zigzag();
  // Vertices 1 through 3, counted from 0. An empty range (3, 3) and an end index past the last
  // vertex, 5, both give null.
  std::unique_ptr<CGePolyline> part(zig->ToPolyline(1, 3));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(Vertices(*part), (std::vector<Pt>{{3, 4}, {6, 0}, {6, 0}}));
  EXPECT_EQ(zig->ToPolyline(3, 3), nullptr);
  EXPECT_EQ(zig->ToPolyline(2, 6), nullptr);
  std::unique_ptr<CGePolyline> copy(zig->Copy());
  EXPECT_EQ(Vertices(*copy), Vertices(*zig));
  CGePolyline empty;
  EXPECT_EQ(empty.Copy(), nullptr);
}

// The result is a combined curve: a polyline before the chosen segment, a cubic Bézier for it, and
// a polyline after. The first or last segment has no piece on its outer side.
TEST_F(PolylineTest, ToBezierTurnsOneSegmentIntoAStraightBezier) {
  auto zig = Zigzag();
  struct Case {
    unsigned seg;
    std::vector<int> types;
  };
  const int P = GE_TYPE_POLYLINE, B = GE_TYPE_BEZIER;
  // Each split must keep the zigzag's total length.
  for (const Case& c : {Case{1, {B, P}}, Case{2, {P, B, P}}, Case{5, {P, B}}}) {
    std::unique_ptr<CGeCombCurve> comb(zig->ToBezier(c.seg));
    ASSERT_NE(comb, nullptr) << c.seg;
    std::vector<int> types;
    for (POSITION pos = comb->m_CurveList.GetHeadPosition(); pos;)
      types.push_back(comb->m_CurveList.GetNext(pos)->GetType());
    EXPECT_EQ(types, c.types) << c.seg;
    EXPECT_NEAR(comb->EvTotalArcLength(), zig->EvTotalArcLength(), 1e-9) << c.seg;
  }
  std::unique_ptr<CGeCombCurve> mid(zig->ToBezier(2));
  auto* bez = static_cast<CGeBezier*>(mid->GetSubCurve(2));
  ASSERT_EQ(bez->m_nNode, 4);
  EXPECT_DOUBLE_EQ(bez->m_pNode[1].x, 4.0);
  // Segment 2 runs from (3, 4) to (6, 0). The straight cubic's second node lies a third of the way
  // along: (3 + 1, 4 - 4/3).
  EXPECT_DOUBLE_EQ(bez->m_pNode[1].y, 4.0 - 4.0 / 3.0);
  EXPECT_EQ(zig->ToBezier(0), nullptr);
  EXPECT_EQ(zig->ToBezier(6), nullptr);
  auto sq = Square();
  std::unique_ptr<CGeCombCurve> closed(sq->ToBezier(3));
  EXPECT_EQ(closed->m_nClosed, 1);
}

// The arcs must start at x 0 and end at x 12, the chain's end vertices, and keep its length within
// 0.05.
TEST_F(PolylineTest, BiarcApproximationKeepsTheCorners) {
  auto zig = Zigzag();
  CGeCurveList list;
  zig->BiArcAppx(0.01, &list);
  ASSERT_GT(list.GetCount(), 0);
  double len = 0.0;
  for (POSITION pos = list.GetHeadPosition(); pos;) len += list.GetNext(pos)->EvTotalArcLength();
  EXPECT_NEAR(len, zig->EvTotalArcLength(), 0.05);
  double s[2], e[2];
  list.GetHead()->GetStartPoint(s);
  list.GetTail()->GetEndPoint(e);
  EXPECT_NEAR(s[0], 0.0, 1e-9);
  EXPECT_NEAR(e[0], 12.0, 1e-9);
  geDelCurveList(&list);
  CGePolyline empty;
  empty.BiArcAppx(0.01, &list);
  EXPECT_TRUE(list.IsEmpty());
}

// Vertex indices count from 0.
TEST_F(PolylineTest, DeletingVertices) {
  // Open chain: any vertex goes.
  auto open = Make({{0, 0}, {1, 0}, {2, 1}, {3, 0}});
  open->DelMainNode(0u);
  EXPECT_EQ(Vertices(*open), (std::vector<Pt>{{1, 0}, {2, 1}, {3, 0}}));
  // Index 7 is past the end and changes nothing.
  open->DelMainNode(7u);
  EXPECT_EQ(open->SWCount(), 3);

  // Closed chain: the ends stay; a closed triangle becomes one edge.
  auto sq = Square();
  // The shared end vertices 0 and 4 of a closed chain are refused one at a time. Deleting vertex 2
  // removes (4, 4), and the chain stays closed.
  sq->DelMainNode(0u);
  sq->DelMainNode(4u);
  EXPECT_EQ(sq->SWCount(), 5);
  sq->DelMainNode(2u);
  EXPECT_EQ(Vertices(*sq), (std::vector<Pt>{{0, 0}, {4, 0}, {0, 4}, {0, 0}}));
  EXPECT_EQ(sq->IsClosed(0.01), 1);
  // A closed triangle has only two vertices left after a deletion. The flag is cleared, and the
  // closing vertex is dropped with the chosen one.
  auto tri = Make({{0, 0}, {4, 0}, {0, 4}, {0, 0}});
  tri->DelMainNode(1u);
  EXPECT_EQ(Vertices(*tri), (std::vector<Pt>{{0, 0}, {0, 4}}));
  EXPECT_EQ(tri->m_nClosed, 0);
  auto tri2 = Make({{0, 0}, {4, 0}, {0, 4}, {0, 0}});
  tri2->DelMainNode(2u);
  EXPECT_EQ(Vertices(*tri2), (std::vector<Pt>{{0, 0}, {4, 0}}));

  // Several at once; both ends of a closed chain listed: it closes on the first survivor.
  auto sq2 = Square();
  // Listing both ends removes (0, 0) and its repeat, then closes the chain on (4, 0), the first
  // remaining vertex.
  const unsigned ends[] = {0, 4};
  sq2->DelMainNode(ends, 2);
  EXPECT_EQ(Vertices(*sq2), (std::vector<Pt>{{4, 0}, {4, 4}, {0, 4}, {4, 0}}));
  EXPECT_EQ(sq2->IsClosed(0.01), 1);
  auto sq3 = Square();
  const unsigned inner[] = {1, 3};
  sq3->DelMainNode(inner, 2);
  EXPECT_EQ(Vertices(*sq3), (std::vector<Pt>{{0, 0}, {4, 4}, {0, 0}}));
  // Deleting four of five vertices is refused as a whole.
  const unsigned tooMany[] = {0, 1, 2, 3};
  auto sq4 = Square();
  sq4->DelMainNode(tooMany, 4);
  EXPECT_EQ(sq4->SWCount(), 5);
}

// Each transform is paired with its inverse, and vertex positions must return within 1e-12.
TEST_F(PolylineTest, TransformInvariants) {
  const double c[2] = {1, -3};
  auto zig = Zigzag();
  const auto orig = Vertices(*zig);
  const auto near = [&](CGePolyline& pl, double tol) {
    const auto v = Vertices(pl);
    ASSERT_EQ(v.size(), orig.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_LT(Dist(v[i], orig[i]), tol) << i;
  };
  // Rotation by 2π about c is a full turn.
  zig->Rotate(c, 2.0 * std::numbers::pi);
  near(*zig, 1e-12);
  const double d[2] = {2, -1};
  zig->Mirror(c, d);
  zig->Mirror(c, d);
  near(*zig, 1e-12);
  const auto before = Vertices(*zig);
  zig->Reverse();
  EXPECT_EQ(Vertices(*zig).front(), before.back());
  zig->Reverse();
  EXPECT_EQ(Vertices(*zig), before);

  auto sq = Square();
  const double area = sq->EvArea();
  EXPECT_DOUBLE_EQ(area, 16.0);
  // The signed area scales by fx × fy. For example, (2, 3) gives 16 × 6 = 96, and (-1, 0.5) gives
  // -8, where the sign flip reverses orientation. Scale returns its own object.
  for (const Pt f : {Pt{2, 3}, Pt{-1, 0.5}, Pt{0.25, -4}}) {
    auto s = Square();
    EXPECT_EQ(s->Scale(c, f.data()), s.get());
    EXPECT_NEAR(s->EvArea(), area * f[0] * f[1], 1e-12);
  }
  // A mirror turns the counter-clockwise square clockwise and negates the signed area; Reverse
  // restores it.
  sq->Mirror(c, d);
  EXPECT_NEAR(sq->EvArea(), -area, 1e-12);
  sq->Reverse();
  EXPECT_NEAR(sq->EvArea(), area, 1e-12);
}

// The pick centre lies about 0.32 from vertex (3, 4), inside radius 0.5.
TEST_F(PolylineTest, PickAndHit) {
  auto zig = Zigzag();
  CPickRay ray;
  ray.m_b2D = 1;
  ray.m_dRadius = 0.5;
  ray.m_ptOrigin[0] = 3.1;
  ray.m_ptOrigin[1] = 3.7;
  EXPECT_EQ(zig->Pick(ray, 1), 1);
  EXPECT_LT(ray.m_dDist2D, 0.5);
  // With the line-only mask, Pick with argument 1 and Hit reject the polyline; Pick with 0 still
  // picks it.
  ray.m_nTypeMask = GE_TYPE_LINE;
  EXPECT_EQ(zig->Pick(ray, 1), 0);
  EXPECT_EQ(zig->Pick(ray, 0), 1);
  CGeHitResult hit;
  EXPECT_EQ(zig->Hit(ray, hit), 0);
  ray.m_nTypeMask = GE_TYPE_ALL;
  ASSERT_EQ(zig->Hit(ray, hit), 1);
  EXPECT_EQ(hit.m_pCurve, zig.get());
  EXPECT_TRUE(hit.m_nSeg == 1 || hit.m_nSeg == 2);
  // At x 20 the centre is far from every segment.
  ray.m_ptOrigin[0] = 20;
  EXPECT_EQ(zig->Pick(ray, 1), 0);

  // A 3D ray looking down at the middle of segment 4.
  CPickRay down;
  // The ray starts 10 above (7.5, 2), which is the midpoint of segment 4 from (6, 0) to (9, 4).
  down.m_b2D = 0;
  down.m_dRadius = 0.2;
  down.m_ptOrigin[0] = 7.5;
  down.m_ptOrigin[1] = 2.0;
  down.m_ptOrigin[2] = 10.0;
  down.m_vDir[0] = 0;
  down.m_vDir[1] = 0;
  down.m_vDir[2] = -1;
  ASSERT_EQ(zig->Hit(down, hit), 1);
  EXPECT_EQ(hit.m_nSeg, 4);
  EXPECT_NEAR(hit.m_ptHit[0], 7.5, 1e-9);
  EXPECT_NEAR(hit.m_ptHit[1], 2.0, 1e-9);
  // A 3D pick must beat the best distance so far: the same ray again does not.
  CPickRay again = down;
  // The first pick records distance 10. Repeating it is not closer, so it returns 0.
  again.m_dDist3D = 1e12;
  EXPECT_EQ(zig->Pick(again, 1), 1);
  EXPECT_NEAR(again.m_dDist3D, 10.0, 1e-9);
  EXPECT_EQ(zig->Pick(again, 1), 0);
}

// Each query lies within 0.3 of one candidate, and the result holds a single offer.
TEST_F(PolylineTest, SnapsStopAtTheFirstOfferByDistance) {
  auto zig = Zigzag();
  CVurode view;
  CKXGlobal settings;
  CSnapAt snap;
  snap.m_pVurode = &view;
  snap.m_pKXGlobal = &settings;
  snap.m_dSnapDist = 0.3;
  snap.m_nMask = SNAP_END | SNAP_MID | SNAP_NEAR;
  // (3.1, 3.9) is about 0.14 from vertex (3, 4), which gives an End offer.
  snap.m_pos.Set2(3.1, 3.9);
  CSnapResult r;
  ASSERT_EQ(zig->GetSnapPos(&snap, r), 1);
  ASSERT_EQ(r.GetSize(), 1);
  EXPECT_EQ(r.GetLabel(0), CString(L"End"));
  EXPECT_EQ(r.GetPos(0).x, 3.0);
  // Near the middle of segment 2: its mid point.
  CSnapResult mid;
  // The middle of segment 2 is (4.5, 2), about 0.14 away.
  snap.m_pos.Set2(4.6, 1.9);
  ASSERT_EQ(zig->GetSnapPos(&snap, mid), 1);
  EXPECT_EQ(mid.GetLabel(0), CString(L"Mid"));
  // Along segment 4 only the nearest point.
  CSnapResult nearr;
  // (8, 2.6) is 0.04 from segment 4 but far from its ends and its midpoint (7.5, 2), so only Near
  // applies.
  snap.m_pos.Set2(8.0, 2.6);
  ASSERT_EQ(zig->GetSnapPos(&snap, nearr), 1);
  ASSERT_EQ(nearr.GetSize(), 1);
  EXPECT_EQ(nearr.GetLabel(0), CString(L"Near"));
  // Without a settings object nothing is offered.
  snap.m_pKXGlobal = nullptr;
  // With no settings object, GetSnapPos returns 0.
  CSnapResult none;
  EXPECT_EQ(zig->GetSnapPos(&snap, none), 0);
}

// Discretising at either tolerance leaves every vertex unchanged.
TEST_F(PolylineTest, DiscretisationIsTheIdentity) {
  auto zig = Zigzag();
  const auto v = Vertices(*zig);
  zig->Discrete(0.0001);
  zig->Discrete(0.0001, 0.1);
  EXPECT_EQ(Vertices(*zig), v);
  CPoint2dArray pts;
  // The point output holds the six vertices as floats; 0.5 is float-exact.
  zig->Discrete(0.01, &pts, 0.1, false);
  ASSERT_EQ(pts.GetSize(), 6);
  EXPECT_EQ(pts[5].y, 0.5f);
  double step = 0;
  // This six-vertex chain reports a step of 1/6.
  EXPECT_EQ(zig->GetDiscStep(0.01, step), 1);
  EXPECT_DOUBLE_EQ(step, 1.0 / 6.0);
}

}  // namespace

}  // namespace ge_polyline_test
