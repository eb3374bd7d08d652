/*
 * Tests CEdInterCurve, a uv polyline placed on one or two trim editors. Each test wraps a plane or
 * cylinder with a kernel record through KernelSurf and initialises a CEdTrimSurf from it. It then
 * runs the curve steps in order: Create, the InterWith calls that mark places, AddEndPoint, then
 * one of the Get calls that turn the kept stretches into kernel records, trim bounds or segments.
 * Places are kept as a linked list of parameter and kind, and nearby places merge by ORing their
 * kinds. The last test pushes NaN and huge values through the same steps and through the editor's
 * own AddCurve, AutoIntersect and TrimSurface.
 */
#include "millvane/surface/EdInterCurve.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "millvane/kernel/KernelRecords.h"
#include "tests/support/millvane/EditorFixture.h"

namespace {

// A trimmed surface with its kernel record, as the trim job gives every surface.
struct KernelSurf {
  // Owns the trimmed surface; the destructor body frees only the kernel record, and this member
  // then deletes the surface after it.
  std::unique_ptr<CGeTrimSurf> ts;
  explicit KernelSurf(_nurbs_surface* srf) : ts(edt::Untrimmed(srf)) {
    // The record is built from BSRF_Clone's result, not from srf itself, which the trimmed surface
    // holds.
    ts->m_pKernelSurf = SRF_NewBspline(BSRF_Clone(srf));
  }
  ~KernelSurf() { ENT_Free(static_cast<ENT_Record*>(ts->m_pKernelSurf)); }
};

using Pts = std::vector<std::array<double, 2>>;

// Pts is taken by value so its storage outlives Create; the cast relies on std::array<double, 2>
// laying out as two packed doubles. A failed Create is reported, but the curve is still returned.
std::unique_ptr<CEdInterCurve> UvCurve(Pts pts, CEdTrimSurf& ed) {
  auto c = std::make_unique<CEdInterCurve>();
  EXPECT_EQ(c->Create(reinterpret_cast<double(*)[2]>(pts.data()), int(pts.size()), &ed), 1);
  return c;
}

// Parameters count segments from the first vertex: a curve of four vertices runs from 0.0 to 3.0.
std::vector<std::pair<double, int>> Places(const CEdInterCurve& c) {
  std::vector<std::pair<double, int>> out;
  for (CEdInterPoint* p = c.m_pFirstPt; p; p = p->m_pNext) out.push_back({p->m_dParam, p->m_nKind});
  return out;
}

struct KeptCase {
  const char* name;
  Pts uv;
  Pts kept;  // the stretch inside the unit domain: crossing, vertices, crossing
};

class EdInterCurveKept : public ::testing::TestWithParam<KeptCase> {};

// The plane maps (u, v) to (2u, 3v, 0). The loop crossings must be found before AddEndPoint, and
// only then can the valid stretch be read back as a one-sided record.
TEST_P(EdInterCurveKept, ValidRecordReproducesKeptStretch) {
  KernelSurf ks(edt::Plane(2.0, 3.0));
  CEdTrimSurf ed;
  ASSERT_EQ(ed.InitSurfBound(ks.ts.get()), 1);
  auto c = UvCurve(GetParam().uv, ed);
  ASSERT_EQ(c->InterWithLoop(ed.m_pFirstLoop, 1), 1);
  c->AddEndPoint();
  CTypedPtrList<CPtrList, _intcur*> list;
  c->GetValidIntCur(&list);
  ASSERT_EQ(list.GetCount(), 1);
  _intcur* rec = list.GetHead();
  ASSERT_NE(rec->surfaceA, nullptr);
  EXPECT_EQ(rec->surfaceB, nullptr);
  const auto& kept = GetParam().kept;
  ASSERT_EQ(rec->points->count, int(kept.size()));
  CEdInterCurve back;
  // Rebuilding from the record against editor A alone must give back the same uv points (columns 3
  // and 4) and space points (columns 0 and 1).
  ASSERT_EQ(back.Create(rec, &ed, nullptr), 1);
  ASSERT_EQ(back.m_nLast + 1, int(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_NEAR(back.m_pPoints[i][3], kept[i][0], 1e-12) << i;
    EXPECT_NEAR(back.m_pPoints[i][4], kept[i][1], 1e-12) << i;
    // the plane maps (u, v) to (2u, 3v, 0)
    EXPECT_NEAR(back.m_pPoints[i][0], 2 * kept[i][0], 1e-9) << i;
    EXPECT_NEAR(back.m_pPoints[i][1], 3 * kept[i][1], 1e-9) << i;
  }
  // Each record from GetValidIntCur is released through FreeValidIntCur.
  for (POSITION pos = list.GetHeadPosition(); pos;) CEdInterCurve::FreeValidIntCur(list.GetNext(pos));
}

// In the vertex case, the crossing at u = 0 falls on a vertex, so it is not doubled. In the first
// case, the segment from 0.7 to 1.3 crosses u = 1 at v = 0.55.
INSTANTIATE_TEST_SUITE_P(
    Stretches, EdInterCurveKept,
    ::testing::Values(
        KeptCase{"crossing_inside_segments",
                 {{-0.2, 0.5}, {0.1, 0.5}, {0.4, 0.45}, {0.7, 0.55}, {1.3, 0.55}},
                 {{0, 0.5}, {0.1, 0.5}, {0.4, 0.45}, {0.7, 0.55}, {1, 0.55}}},
        KeptCase{"starting_on_a_vertex",
                 {{-0.2, 0.5}, {0.0, 0.5}, {0.5, 0.6}, {1.0, 0.5}, {1.2, 0.5}},
                 {{0, 0.5}, {0.5, 0.6}, {1.0, 0.5}}},
        KeptCase{"inside_from_end_to_end", {{0.2, 0.2}, {0.5, 0.3}, {0.8, 0.2}},
                 {{0.2, 0.2}, {0.5, 0.3}, {0.8, 0.2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens the protected point operations for the merge test.
struct ProbeCurve : CEdInterCurve {
  // GetPoint fills the place's position at t; AddNewPoint returns 1 for a new place and 0 when it
  // merges into an existing one.
  int Add(double t, int kind) {
    auto* q = new CEdInterPoint;
    q->m_dParam = t;
    q->m_nKind = kind;
    GetPoint(t, q->m_pt);
    return AddNewPoint(q);
  }
};

TEST(EdInterCurve, NearbyPlacesMergeWithUnionOfKinds) {
  KernelSurf ks(edt::Plane());
  CEdTrimSurf ed;
  ed.InitSurfBound(ks.ts.get());
  Pts pts{{0.1, 0.1}, {0.2, 0.1}, {0.21, 0.1}, {0.5, 0.1}};
  ProbeCurve c;
  ASSERT_EQ(c.Create(reinterpret_cast<double(*)[2]>(pts.data()), 4, &ed), 1);
  c.AddEndPoint();
  ASSERT_EQ(Places(c).size(), 2u);
  // Parameter 1.5 lies at u = 0.205. Parameter 2.0 is the vertex u = 0.21, only 0.005 away in
  // space, so it merges and ORs in kind 4. Parameter 2.5 lies at u = 0.355, 0.15 away, so it stays
  // separate.
  EXPECT_EQ(c.Add(1.5, 2), 1);
  EXPECT_EQ(c.Add(2.0, 4), 0) << "0.005 away in space, 0.5 in parameter";
  EXPECT_EQ(c.Add(1.5 + 5e-6, 2), 0);
  EXPECT_EQ(c.Add(2.5, 8), 1) << "0.15 away in space";
  const auto after = Places(c);
  const std::vector<std::pair<double, int>> want{{0.0, 1}, {1.5, 2 | 4}, {2.5, 8}, {3.0, 1}};
  EXPECT_EQ(after, want);
  // Reset clears every place.
  c.Reset();
  EXPECT_EQ(c.CountPoints(), 0);
}

TEST(EdInterCurve, ClosedRingTouchesItselfOnce) {
  KernelSurf ks(edt::Plane());
  CEdTrimSurf ed;
  ed.InitSurfBound(ks.ts.get());
  auto ring = edt::Circle(0.5, 0.5, 0.2, 24);
  auto c = UvCurve(ring, ed);
  // A closed ring of 24 segments reports its closure as one touching, with kind 32 at both ends, 0
  // and 24.
  ASSERT_EQ(c->InterWithSelf(), 1);
  EXPECT_EQ(c->m_bClosed, 1);
  auto pl = Places(*c);
  ASSERT_EQ(pl.size(), 2u);
  EXPECT_EQ(pl[0], std::make_pair(0.0, 32));
  EXPECT_EQ(pl[1], std::make_pair(24.0, 32));
  auto open = UvCurve({{0.1, 0.1}, {0.3, 0.2}, {0.5, 0.1}, {0.7, 0.2}}, ed);
  EXPECT_EQ(open->InterWithSelf(), 0);
}

TEST(EdInterCurve, CurvesOnOneEditorCrossAndCutTheDomain) {
  KernelSurf ks(edt::Plane());
  CEdTrimSurf ed;
  ed.InitSurfBound(ks.ts.get());
  // The horizontal curve at v = 0.4 and the vertical one at u = 0.6 both overrun the unit domain,
  // so each is cut by the loop as well as by the other.
  auto h = UvCurve({{-0.5, 0.4}, {1.5, 0.4}}, ed);
  auto v = UvCurve({{0.6, -0.5}, {0.6, 1.5}}, ed);
  EXPECT_EQ(h->InterWithIntCurve(*v), 1);
  ASSERT_EQ(h->CountPoints(), 1);
  EXPECT_EQ(h->m_pFirstPt->m_nKind, 8);  // one shared editor (neither has a second)
  EXPECT_NEAR(h->m_pFirstPt->m_pt[3], 0.6, 1e-12);
  EXPECT_NEAR(v->m_pFirstPt->m_pt[4], 0.4, 1e-12);
  for (auto* c : {h.get(), v.get()}) {
    c->InterWithLoop(ed.m_pFirstLoop, 1);
    c->AddEndPoint();
  }
  for (auto* c : {h.get(), v.get()}) ed.AddIntBounds(c->GetValidBound(&ed, 0));
  int pieces = 0;
  for (CEdTrimBound* b = ed.m_pFirstCurve; b; b = b->m_pNext) ++pieces;
  EXPECT_EQ(pieces, 4);  // each curve is kept on both sides of the other
  ed.TrimSurface(0);
  std::vector<double> areas;
  for (CEdTrimLoop* l = ed.m_pResult; l; l = l->m_pNext) areas.push_back(l->CalcLoopArea());
  // The unit square cut at u = 0.6 and v = 0.4 gives these four areas, in the order the result
  // lists its loops.
  const std::vector<double> want{0.6 * 0.6, 0.4 * 0.6, 0.6 * 0.4, 0.4 * 0.4};
  ASSERT_EQ(areas.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(areas[i], want[i], 1e-9);
}

TEST(EdInterCurve, HoleSplitsTheCurveAndItsInsideIsNotKept) {
  auto srf = edt::Plane();
  const _tagBox2D box{{0, 0}, {1, 1}};
  // Built by hand because a hole loop is added, so the kernel record is freed explicitly at the
  // end.
  auto ts = std::make_unique<CGeTrimSurf>(srf, box);
  ts->AddLoop(ts->GenRectTrimLoop(0, 1, 0, 1));
  ts->m_pKernelSurf = SRF_NewBspline(BSRF_Clone(srf));
  {
    // The hole's loop is removed from its own surface before being added, so only ts holds it.
    auto hole = edt::PolygonTrimmed(edt::Plane(), {{0.4, 0.3}, {0.6, 0.3}, {0.6, 0.7}, {0.4, 0.7}});
    CGeTrimLoop* h = hole->m_LoopList.RemoveHead();
    ts->AddLoop(h);  // added loops after the first become holes
  }
  CEdTrimSurf ed;
  ASSERT_EQ(ed.InitSurfBound(ts.get()), 1);
  auto c = UvCurve({{0.1, 0.5}, {0.9, 0.5}}, ed);
  c->InterWithLoop(ed.m_pFirstLoop, 1);
  c->AddEndPoint();
  // The line at v = 0.5 runs from u = 0.1 to 0.9. The hole spans u from 0.4 to 0.6, leaving two
  // spans.
  CEdInterLine* lines = c->GetValidSegment(0);
  std::vector<std::pair<double, double>> spans;
  for (CEdInterLine* l = lines; l; l = l->m_pNext) spans.push_back({l->m_uvAStart[0], l->m_uvAEnd[0]});
  // The delete call takes the list head by reference and nulls it.
  GeoEdit_DeleteLines(lines);
  EXPECT_EQ(lines, nullptr);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].first, 0.1, 1e-12);
  EXPECT_NEAR(spans[0].second, 0.4, 1e-12);
  EXPECT_NEAR(spans[1].first, 0.6, 1e-12);
  EXPECT_NEAR(spans[1].second, 0.9, 1e-12);
  ENT_Free(static_cast<ENT_Record*>(ts->m_pKernelSurf));
}

TEST(EdInterCurve, OneSidedRecordRecomputesSpacePointsAndBadInputIsRefused) {
  KernelSurf ks(edt::Plane(4.0, 1.0));
  CEdTrimSurf ed;
  ed.InitSurfBound(ks.ts.get());
  SSI_PointList* pl = SSI_NewPointList(2, nullptr);
  pl->points[0].uvB[0] = 0.25;
  pl->points[0].uvB[1] = 0.5;
  pl->points[1].uvB[0] = 0.75;
  pl->points[1].uvB[1] = 0.5;
  // The record carries only B coordinates. flagB = 1 becomes the curve's B side, and the curve is
  // created against the editor as B.
  _intcur* rec = SSI_NewCurve(nullptr, nullptr, pl);
  rec->flagB = 1;
  CEdInterCurve c;
  ASSERT_EQ(c.Create(rec, nullptr, &ed), 1);
  // On the plane (4u, v), u = 0.25 and 0.75 give x = 1 and 3, while A's uv columns stay zero.
  EXPECT_NEAR(c.m_pPoints[0][0], 1.0, 1e-12);
  EXPECT_NEAR(c.m_pPoints[1][0], 3.0, 1e-12);
  EXPECT_EQ(c.m_pPoints[1][3], 0.0);
  EXPECT_EQ(c.m_nSideB, 1);
  CEdInterCurve d;
  // Refused: no B editor for a B-only record, an uninitialised editor as A, a one-point record, a
  // null record, and a single uv point.
  EXPECT_EQ(d.Create(rec, nullptr, nullptr), 0);
  CEdTrimSurf empty;
  EXPECT_EQ(d.Create(rec, &empty, &ed), 0);
  pl->count = 1;
  EXPECT_EQ(d.Create(rec, nullptr, &ed), 0);
  EXPECT_EQ(d.Create(nullptr, &ed, nullptr), 0);
  double one[1][2] = {{0.5, 0.5}};
  EXPECT_EQ(d.Create(one, 1, &ed), 0);
  // The count is put back to the two points allocated before the record is freed.
  pl->count = 2;
  SSI_FreeCurve(rec);
}

TEST(EdInterCurve, SeamCrossingCurveIsMovedIntoOnePeriod) {
  KernelSurf ks(edt::Cylinder());
  CEdTrimSurf ed;
  ed.InitSurfBound(ks.ts.get());
  ASSERT_EQ(ed.m_bUPeriodic, 1);
  // The cylinder is periodic in u with period 1: u = 2.2 and 2.4 move to 0.2 and 0.4, within one
  // period. From u = -0.3, the start moves to 0.7 and the curve then spans the seam.
  auto c = UvCurve({{2.2, 0.3}, {2.4, 0.4}}, ed);
  EXPECT_NEAR(c->m_pPoints[0][3], 0.2, 1e-12);
  EXPECT_NEAR(c->m_pPoints[1][3], 0.4, 1e-12);
  EXPECT_EQ(c->m_bPeriodic[0], 0) << "fits into one period";
  auto w = UvCurve({{-0.3, 0.3}, {0.2, 0.4}}, ed);
  EXPECT_NEAR(w->m_pPoints[0][3], 0.7, 1e-12);
  EXPECT_EQ(w->m_bPeriodic[0], 1);
}

}  // namespace

namespace {

// Plane B stands on the line x = 0.5 of plane A: B(u, v) = (0.5, u, v - 0.5). They meet along
// x = 0.5, z = 0: on A at (0.5, y), on B at (y, 0.5).
_nurbs_surface* StandingPlane() {
  // The u parameter runs along y and v along z, from -0.5 to 0.5, all at x = 0.5.
  _nurbs_surface* s = BSRF_Create(2, 2, 2, 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      s->net[j][i][0] = 0.5;
      s->net[j][i][1] = i;
      s->net[j][i][2] = j - 0.5;
      s->net[j][i][3] = 1.0;
    }
  return s;
}

// Eight points with y from -0.2 to 1.2 overrun both domains. bOffset shifts only B's v, so the
// test can check that B's coordinates at crossings are taken from the surface.
_intcur* MeetingLine(double bOffset) {
  const int n = 8;
  SSI_PointList* pl = SSI_NewPointList(n, nullptr);
  for (int i = 0; i < n; ++i) {
    const double y = -0.2 + 1.4 * i / (n - 1);
    SSI_TracedPoint& p = pl->points[i];
    p.point[0] = 0.5;
    p.point[1] = y;
    p.uvA[0] = 0.5;
    p.uvA[1] = y;
    p.uvB[0] = y;
    p.uvB[1] = 0.5 + bOffset;
  }
  _intcur* rec = SSI_NewCurve(nullptr, nullptr, pl);
  rec->flagA = 1;
  rec->flagB = 0;
  return rec;
}

TEST(EdInterCurve, TwoSurfaceCurveIsCutByBothDomains) {
  for (double off : {0.0, 0.1}) {
    KernelSurf ka(edt::Plane()), kb(StandingPlane());
    CEdTrimSurf ea, eb;
    ea.InitSurfBound(ka.ts.get());
    eb.InitSurfBound(kb.ts.get());
    _intcur* rec = MeetingLine(off);
    CEdInterCurve c;
    ASSERT_EQ(c.Create(rec, &ea, &eb), 1);
    // The record is freed at once; the curve keeps what it needs.
    SSI_FreeCurve(rec);
    EXPECT_EQ(c.m_nSideA, 1);
    EXPECT_EQ(c.m_nSideB, 0);
    EXPECT_EQ(c.InterWithLoop(ea.m_pFirstLoop, 1), 1);
    EXPECT_EQ(c.InterWithLoop(eb.m_pFirstLoop, 1), 1);
    c.AddEndPoint();
    // The domains end at y = 0 and y = 1 on both surfaces: the crossings merge.
    std::vector<int> kinds;
    for (CEdInterPoint* p = c.m_pFirstPt; p; p = p->m_pNext) kinds.push_back(p->m_nKind);
    // Ends have kind 1. Both domains end at y = 0 and y = 1, so A's edge crossing (kind 2) and B's
    // (kind 4) merge into one place at each end.
    ASSERT_EQ(kinds, (std::vector<int>{1, 2 | 4, 2 | 4, 1})) << off;
    // B's coordinates at the crossing with A's edge come from the surface, not the record.
    const CEdInterPoint* x = c.m_pFirstPt->m_pNext;
    EXPECT_NEAR(x->m_pt[5], 0.0, 1e-6);
    EXPECT_NEAR(x->m_pt[6], 0.5, 1e-4) << off;
    // Each bound's keep side follows the record's flags: 1 on A, 0 on B.
    std::unique_ptr<CEdTrimBound> ba(c.GetValidBound(&ea, 0)), bb(c.GetValidBound(&eb, 0));
    ASSERT_TRUE(ba && bb);
    EXPECT_EQ(ba->m_pNext, nullptr);
    EXPECT_EQ(ba->m_nKeep, 1);
    EXPECT_EQ(bb->m_nKeep, 0);
    EXPECT_NEAR(ba->m_pPoints[0][1], 0.0, 1e-12);
    EXPECT_NEAR(ba->m_pPoints[ba->m_nLast][1], 1.0, 1e-12);
    EXPECT_NEAR(bb->m_pPoints[bb->m_nLast][0], 1.0, 1e-12);
    // World points of a bound lie on its surface.
    ASSERT_TRUE(ba->m_pWorld);
    EXPECT_NEAR(ba->m_pWorld[0][0], 0.5, 1e-12);
  }
}

TEST(EdInterCurve, NearPlacesWithCurvesBoundsAndItself) {
  KernelSurf ks(edt::Plane());
  CEdTrimSurf ed;
  ed.InitSurfBound(ks.ts.get());
  // Two curves 0.005 apart that never cross: one near pair.
  auto a = UvCurve({{0.2, 0.5}, {0.4, 0.5}, {0.6, 0.5}, {0.8, 0.5}}, ed);
  auto b = UvCurve({{0.3, 0.505}, {0.5, 0.505}, {0.7, 0.505}}, ed);
  EXPECT_EQ(a->InterWithIntCurve(*b), 0);
  // No crossing is found, but the two curves 0.005 apart give one near place (kind 64) on each,
  // both moved to the midpoint v = 0.5025.
  ASSERT_EQ(a->CreateNearPoint(b.get(), 0.0), 1);
  ASSERT_EQ(a->CountPoints(), 1);
  ASSERT_EQ(b->CountPoints(), 1);
  EXPECT_EQ(a->m_pFirstPt->m_nKind, 64);
  EXPECT_EQ(a->m_pFirstPt->m_pEditor, &ed);
  EXPECT_NEAR(a->m_pFirstPt->m_pt[1], 0.5025, 1e-12) << "both take the midpoint";
  EXPECT_NEAR(b->m_pFirstPt->m_pt[1], 0.5025, 1e-12);
  // A curve 0.005 above the bottom edge gets a near point there, and the edge a crossing.
  auto low = UvCurve({{0.3, 0.005}, {0.6, 0.005}}, ed);
  CEdTrimBound* bottom = ed.m_pFirstLoop->m_pFirst;
  EXPECT_EQ(low->InterWithLoop(ed.m_pFirstLoop, 1), 1);
  ASSERT_EQ(low->CountPoints(), 1);
  // A curve running near a loop edge gets kind 128, and the edge records a crossing on itself.
  EXPECT_EQ(low->m_pFirstPt->m_nKind, 128);
  ASSERT_EQ(bottom->CountIntPoints(), 1);
  EXPECT_NEAR(bottom->m_pIntHead->p[1], 0.0, 1e-12);
  // A hairpin passes 0.005 from itself: two places of kind 32, on opposite legs.
  auto pin = UvCurve({{0.2, 0.3}, {0.4, 0.3}, {0.6, 0.3}, {0.6, 0.305}, {0.4, 0.305}, {0.2, 0.305}},
                     ed);
  EXPECT_EQ(pin->InterWithSelf(), 0);
  // One near place lies on the outgoing leg (parameter below 2) and one on the return leg (above
  // 3).
  ASSERT_EQ(pin->CreateNearPoint(), 1);
  auto pl = Places(*pin);
  ASSERT_EQ(pl.size(), 2u);
  EXPECT_EQ(pl[0].second, 32);
  EXPECT_LT(pl[0].first, 2.0);
  EXPECT_GT(pl[1].first, 3.0);
}

}  // namespace

namespace {

TEST(EdInterCurve, HostileValuesStayBounded) {
  KernelSurf ks(edt::Cylinder());
  CEdTrimSurf ed;
  ed.InitSurfBound(ks.ts.get());
  // A far u is brought into the period in one step; NaN points give no crossing.
  auto far = UvCurve({{1e15 + 0.25, 0.2}, {1e15 + 0.35, 0.3}}, ed);
  EXPECT_GE(far->m_pPoints[0][3], 0.0);
  EXPECT_LE(far->m_pPoints[0][3], 1.0);
  const double nan = std::nan("");
  auto bad = UvCurve({{nan, 0.2}, {0.5, nan}, {0.7, 0.8}}, ed);
  bad->InterWithLoop(ed.m_pFirstLoop, 1);
  bad->InterWithSelf();
  bad->CreateNearPoint();
  bad->AddEndPoint();
  CTypedPtrList<CPtrList, _intcur*> list;
  bad->GetValidIntCur(&list);
  for (POSITION pos = list.GetHeadPosition(); pos;) CEdInterCurve::FreeValidIntCur(list.GetNext(pos));
  std::unique_ptr<CEdTrimBound> b(bad->GetValidBound(&ed, 1));
  // Ownership moves down the chain, so each bound is deleted alone.
  while (b && b->m_pNext) {
    std::unique_ptr<CEdTrimBound> next(b->m_pNext);
    b->m_pNext = nullptr;
    b = std::move(next);
  }
  // The editor takes the same string and still trims.
  double pts[3][2] = {{nan, 0.2}, {0.5, nan}, {0.7, 0.8}};
  // The editor, fed the same NaN points directly, must still trim and give a result.
  ed.AddCurve(pts, 3);
  ed.AutoIntersect(true);
  EXPECT_EQ(ed.TrimSurface(1), 1);
  EXPECT_NE(ed.m_pResult, nullptr);
}

}  // namespace
