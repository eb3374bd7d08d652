/*
 * Tests for CEdTrimBound, a polyline in parameter space whose points carry a third value, plus a
 * list of crossings kept in order. Each crossing stores u, v and a position along the bound, given
 * as a segment index plus a fraction. Make builds a bound and its box. Crossings reads the
 * crossing list from head to tail. BruteCrossings is an all-pairs reference. The tests cover
 * merging and clamping of crossings, bound-bound and self crossings, breaking into pieces,
 * refining, reversing, tangents, and the extension and snapping done together with a CEdTrimSurf.
 */
#include "millvane/surface/EdTrimBound.h"

#include <array>
#include <memory>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "platform/numora/Inter.h"

namespace {

// The array of two doubles per point is contiguous, so the vector's data can be passed as
// double(*)[2]. CalcBox runs after SetPoints and kind are set, so the box describes the final
// points.
std::unique_ptr<CEdTrimBound> Make(std::vector<std::array<double, 2>> pts, int kind = 1) {
  auto b = std::make_unique<CEdTrimBound>();
  b->SetPoints(reinterpret_cast<const double(*)[2]>(pts.data()), int(pts.size()));
  b->m_nKind = kind;
  b->CalcBox();
  return b;
}

std::vector<std::array<double, 3>> Crossings(const CEdTrimBound& b) {
  std::vector<std::array<double, 3>> out;
  // Each entry holds u, v and the position along the bound. For example, a crossing halfway along
  // segment 0 has position 0.5.
  for (EdBndIntPoint* p = b.m_pIntHead; p; p = p->next) out.push_back({p->p[0], p->p[1], p->p[2]});
  return out;
}

// All-pairs reference of the crossing search, without any box pruning.
std::vector<std::array<double, 3>> BruteCrossings(const CEdTrimBound& a, const CEdTrimBound& b) {
  std::vector<std::array<double, 3>> out;
  // Measures p's fraction along the segment using the coordinate with the larger extent, so a
  // near-vertical segment is not divided by a tiny du. For example, p0 (0,0), p1 (1,0.1) and p
  // (0.5,0.05) give 0.5/1 = 0.5.
  auto frac = [](const double* p0, const double* p1, const double* p) {
    const double du = p1[0] - p0[0], dv = p1[1] - p0[1];
    return std::fabs(du) > std::fabs(dv) ? (p[0] - p0[0]) / du : (p[1] - p0[1]) / dv;
  };
  for (int i = 0; i < a.m_nLast; ++i)
    for (int j = 0; j < b.m_nLast; ++j) {
      double p[2];
      if (Inter_LineLineEx(a.m_pPoints[i], a.m_pPoints[i + 1], b.m_pPoints[j], b.m_pPoints[j + 1],
                           1e-12, 1e-8, p) != INTER_POINT)
        continue;
      const double fa = frac(a.m_pPoints[i], a.m_pPoints[i + 1], p);
      const double fb = frac(b.m_pPoints[j], b.m_pPoints[j + 1], p);
      // The 1e-8 slack keeps hits at segment ends. A hit on a shared vertex is then found from
      // both neighbouring segments, and AddIntPoint on the reference merges such duplicates.
      if (fa < -1e-8 || fa > 1.00000001 || fb < -1e-8 || fb > 1.00000001) continue;
      // The position is the segment index plus the fraction; for example, segment 3 at fraction
      // 0.25 gives 3.25.
      out.push_back({p[0], p[1], i + fa});
    }
  return out;
}

TEST(EdTrimBound, CrossingOnAVertexIsRecordedOnce) {
  auto b = Make({{0, 0}, {1, 0}, {2, 0}});
  const double p[3] = {1, 0, 1.0};
  // AddIntPoint returns 1 when it stores a point. q lies 5e-8 from p in u and 5e-7 in position, so
  // it is treated as the same crossing and refused with 0.
  EXPECT_EQ(b->AddIntPoint(p), 1);
  const double q[3] = {1 + 5e-8, 0, 1.0 + 5e-7};
  EXPECT_EQ(b->AddIntPoint(q), 0);
  const double r[3] = {0.5, 0, 0.5};
  // Inserted after position 1.0 but stored ahead of it: the list is ordered by position, not by
  // insertion.
  EXPECT_EQ(b->AddIntPoint(r), 1);
  const double far[3] = {2, 0, 7.0};  // clamped onto the last vertex
  EXPECT_EQ(b->AddIntPoint(far), 1);
  auto c = Crossings(*b);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_DOUBLE_EQ(c[0][2], 0.5);
  EXPECT_DOUBLE_EQ(c[1][2], 1.0);
  EXPECT_DOUBLE_EQ(c[2][2], 2.0);
  // The tail pointer follows sorted insertion, so it ends on the largest position.
  EXPECT_EQ(b->m_pIntTail->p[2], 2.0);
}

// Both bounds report the one crossing, but only the kind-1 cut always keeps it. The kind-0 edge
// receives it only when force is true. Position 0.5 is halfway from v = -0.5 to v = 0.5 on the
// cut.
TEST(EdTrimBound, BoundaryReceivesCrossingsOnlyWhenForced) {
  for (bool force : {false, true}) {
    auto edge = Make({{0, 0}, {1, 0}}, 0);
    auto cut = Make({{0.3, -0.5}, {0.3, 0.5}}, 1);
    EXPECT_EQ(edge->BoundBoundInt(*cut, force), 1);
    EXPECT_EQ(edge->CountIntPoints(), force ? 1 : 0);
    ASSERT_EQ(cut->CountIntPoints(), 1);
    EXPECT_NEAR(cut->m_pIntHead->p[2], 0.5, 1e-12);
    EXPECT_NEAR(cut->m_pIntHead->p[0], 0.3, 1e-12);
  }
}

TEST(EdTrimBound, PrunedCrossingSearchMatchesAllPairs) {
  // The fixed seed makes the 20 random trials repeat exactly between runs.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<std::array<double, 2>> pa, pb;
    for (int i = 0; i < 60; ++i) pa.push_back({d(rng), d(rng)});
    for (int i = 0; i < 45; ++i) pb.push_back({d(rng), d(rng)});
    auto a = Make(pa), b = Make(pb);
    a->BoundBoundInt(*b, false);
    auto expect = BruteCrossings(*a, *b);
    // The bound keeps its crossings sorted and merged; apply the same to the reference.
    auto ref = Make(pa);
    for (auto& e : expect) ref->AddIntPoint(e.data());
    auto got = Crossings(*a), want = Crossings(*ref);
    ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
    for (size_t k = 0; k < got.size(); ++k)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(got[k][size_t(c)], want[k][size_t(c)]);
    // Guards against random data that crosses too little for the comparison to mean anything.
    EXPECT_GT(got.size(), 10u);
  }
}

TEST(EdTrimBound, BreakBoundCutsAtCrossingsAndEnds) {
  auto b = Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  const double c1[3] = {0.5, 0, 0.5}, c2[3] = {2.25, 0, 2.25};
  b->AddIntPoint(c1);
  b->AddIntPoint(c2);
  b->m_nKeep = 1;
  // The returned pieces are a list linked by m_pNext, and the caller deletes them, as done below.
  CEdTrimBound* pieces = b->BreakBound(false);
  std::vector<std::vector<double>> us;
  for (CEdTrimBound* p = pieces; p; p = p->m_pNext) {
    std::vector<double> u;
    for (int i = 0; i <= p->m_nLast; ++i) {
      u.push_back(p->m_pPoints[i][0]);
      // The third coordinate of each piece's points is renumbered from zero by point index.
      EXPECT_EQ(p->m_pPoints[i][2], double(i));
    }
    EXPECT_EQ(p->m_nKeep, 1);
    us.push_back(u);
  }
  // A crossing on a vertex stands in for the vertex: no piece starts with a zero-length
  // segment.
  const std::vector<std::vector<double>> want{{0, 0.5}, {0.5, 1, 2, 2.25}, {2.25, 3}};
  EXPECT_EQ(us, want);
  while (pieces) {
    CEdTrimBound* n = pieces->m_pNext;
    delete pieces;
    pieces = n;
  }
  // A piece whose crossings lie within one segment has two points.
  const double a[3] = {1.2, 0, 1.2}, e[3] = {1.7, 0, 1.7};
  // Both ends lie on segment 1 (positions 1.2 and 1.7), so no vertex falls between them.
  std::unique_ptr<CEdTrimBound> sub(b->GetSubBound(a, e, false));
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->m_nLast, 1);
}

TEST(EdTrimBound, RefineDropsCollinearVerticesAndReverseFlipsKeep) {
  auto b = Make({{0, 0}, {0.25, 0}, {0.5, 1e-9}, {1, 0}, {1, 1}});
  // With tolerance 1e-6, (0.25,0) and (0.5,1e-9) lie on the line from (0,0) to (1,0) and are
  // dropped, leaving 3 points.
  b->Refine(1e-6);
  ASSERT_EQ(b->m_nLast, 2);
  EXPECT_EQ(b->m_pPoints[1][0], 1.0);
  EXPECT_EQ(b->m_pPoints[2][1], 1.0);
  b->m_nKeep = 0;
  // Reversal flips m_nKeep from 0 to 1 and renumbers the third coordinate, so the new first point
  // has 0.
  b->ReverseDirect();
  EXPECT_EQ(b->m_nKeep, 1);
  EXPECT_EQ(b->m_pPoints[0][1], 1.0);
  EXPECT_EQ(b->m_pPoints[0][2], 0.0);
  std::unique_ptr<CEdTrimBound> c(b->CopyMyself());
  c->m_pPoints[0][0] = 99;  // an independent copy
  EXPECT_EQ(b->m_pPoints[0][0], 1.0);
}

TEST(EdTrimBound, SelfCrossingIsRecordedAtBothPlaces) {
  // The segments (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5,0.5). BoundSelfInt counts 1 crossing
  // but records it at positions 0.5 and 2.5.
  auto b = Make({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  EXPECT_EQ(b->BoundSelfInt(), 1);
  auto c = Crossings(*b);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NEAR(c[0][2], 0.5, 1e-12);
  EXPECT_NEAR(c[1][2], 2.5, 1e-12);
}

TEST(EdTrimBound, TangentsEndsAndLength) {
  // The segments have lengths 5 and 4, which gives a total of 9. The start tangent is (3,4)/5,
  // with x 0.6; the end tangent is (0,-1), taken at the end point (3,0).
  auto b = Make({{0, 0}, {3, 4}, {3, 0}});
  double pt[2], dir[2], s[2], e[2];
  ASSERT_EQ(b->GetTangent(0, pt, dir), 1);
  EXPECT_NEAR(dir[0], 0.6, 1e-12);
  ASSERT_EQ(b->GetTangent(1, pt, dir), 1);
  EXPECT_NEAR(dir[1], -1.0, 1e-12);
  EXPECT_EQ(pt[0], 3.0);
  ASSERT_EQ(b->GetEndPoint(s, e), 1);
  EXPECT_DOUBLE_EQ(b->GetLength(), 9.0);
  // A default bound with no points yields 0 from each query rather than a value.
  CEdTrimBound empty;
  EXPECT_EQ(empty.GetTangent(0, pt, dir), 0);
  EXPECT_EQ(empty.GetLength(), 0.0);
  EXPECT_EQ(empty.GetEndPoint(s, e), 0);
}

}  // namespace

#include "millvane/surface/EdTrimSurf.h"
#include "tests/support/millvane/EditorFixture.h"

namespace {

TEST(EdTrimBound, ExtensionOfDanglingEnds) {
  auto ts = edt::Untrimmed(edt::Plane());
  CEdTrimSurf ed;
  ed.InitSurfBound(ts.get());
  // Ends inside the domain are extended; an end on the boundary or outside is not.
  auto b = Make({{0.4, 0.2}, {0.4, 0.5}, {0.4, 1.3}});
  bool s = false, e = false;
  b->GetExTendFlag(s, e, &ed);
  EXPECT_TRUE(s);
  EXPECT_FALSE(e);
  // Extension prepends one point, marks the bound kind 2 and sets mask bit 1 for the start. It
  // records the old start, now at position 1.0, as a crossing.
  ASSERT_EQ(b->ExtendBoundBegin(&ed), 1);
  EXPECT_EQ(b->m_nLast, 3);
  EXPECT_EQ(b->m_nKind, 2);
  EXPECT_EQ(b->m_nExtMask, 1);
  EXPECT_NEAR(b->m_pPoints[0][1], 0.5 - std::sqrt(2.0), 1e-12);
  ASSERT_EQ(b->CountIntPoints(), 1);
  EXPECT_EQ(b->m_pIntHead->p[2], 1.0);
  // Crossings on the extension: only the one nearest the old end survives.
  const double far[3] = {0.4, -0.5, 0.5}, edge[3] = {0.4, 0.0, 0.8}, top[3] = {0.4, 1.0, 2.5};
  b->AddIntPoint(far);
  b->AddIntPoint(edge);
  b->AddIntPoint(top);
  // far (0.5) lies on the extension beyond edge (0.8) and is dropped. edge, the old start (1.0)
  // and top (2.5) remain.
  b->TrimIntBound();
  auto c = Crossings(*b);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0][2], 0.8);
  EXPECT_EQ(c[1][2], 1.0);
  // A closed curve is not extended: its start is put onto its end.
  auto ring = Make({{0.2, 0.2}, {0.6, 0.2}, {0.4, 0.6}, {0.205, 0.2}});
  // The ring's ends are 0.005 apart, so ExtendBoundEnd returns 0 and copies the end's u, 0.205,
  // onto the start.
  EXPECT_EQ(ring->ExtendBoundEnd(&ed), 0);
  EXPECT_EQ(ring->m_nLast, 3);
  EXPECT_EQ(ring->m_pPoints[0][0], 0.205);
  // Without an editor there is no domain to extend to, so 0 is returned.
  EXPECT_EQ(b->ExtendBoundEnd(nullptr), 0);
}

TEST(EdTrimBound, SnappingJoinsNearEndsOnly) {
  auto ts = edt::Untrimmed(edt::Plane());
  CEdTrimSurf ed;
  ed.InitSurfBound(ts.get());
  // The pieces are released to raw pointers because PretreatBnd walks them through m_pNext. The
  // test deletes them itself.
  CEdTrimBound* pool[3] = {Make({{0.1, 0.1}, {0.5, 0.5}}).release(),
                           Make({{0.51, 0.5}, {0.9, 0.1}}).release(),
                           Make({{0.1, 0.9}, {0.3, 0.9}}).release()};
  for (int i = 0; i < 3; ++i) {
    pool[i]->m_nId = i + 1;
    pool[i]->m_pNext = i < 2 ? pool[i + 1] : nullptr;
  }
  // With tolerance 0.08 the first piece's end (0.5,0.5) and the second's start (0.51,0.5), 0.01
  // apart, are joined. The third piece's ends are far from both and stay put.
  ed.PretreatBnd(pool[0], 0.08);
  EXPECT_EQ(pool[1]->m_pPoints[0][0], 0.5) << "start moved onto the first piece's end";
  EXPECT_EQ(pool[1]->m_bStartMoved, 1);
  EXPECT_EQ(pool[0]->m_bEndMoved, 1);
  EXPECT_EQ(pool[2]->m_pPoints[0][0], 0.1);
  EXPECT_EQ(pool[2]->m_bStartMoved + pool[2]->m_bEndMoved, 0);
  int ia = 0, ib = 0;
  ed.IsLink(pool[0]->m_pPoints[0], pool[0]->m_pPoints[1], pool[2]->m_pPoints[0],
            pool[2]->m_pPoints[1], 0.9, 0.9, ia, ib);
  EXPECT_EQ(ia, 1);
  EXPECT_EQ(ib, 1) << "(0.5, 0.5)-(0.3, 0.9) is the nearest pair";
  for (auto* p : pool) delete p;
  const double p[3] = {0.3, 0.7, 2.0};
  // u and v start at 1e12, so a SnapPoint that did not write them would fail the checks below.
  double q[3], u = 1e12, v = 1e12;
  ASSERT_EQ(ed.SnapPoint(p, q, u, v), 1);
  EXPECT_NEAR(u, 0.3, 1e-6);
  EXPECT_NEAR(v, 0.7, 1e-6);
}

}  // namespace
