/*
 * A chain of 3D curves held in m_CurveList, which the loop deletes with itself. Lengths are summed
 * over the members. Area, point-in-loop and containment work on the loop's cache: its x and y are
 * copied into a plane loop and tested there. SeperateComCurve splices combined curves one level
 * into the loop's own list.
 */
#include "geometry/shapes3d/GeLoop3d.h"

#include <memory>

#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "platform/numora/Numora.h"

namespace {

// Area returned for an empty loop, and held while the area is being recomputed.
constexpr double kNoArea = 1e12;

// length points to a virtual member, so each curve answers with its own override. Null entries are
// skipped.
double SumOver(CGeCurve3dList& list, double (CGeCurve3d::*length)()) {
  double sum = 0.0;
  for (POSITION pos = list.GetHeadPosition(); pos;)
    if (CGeCurve3d* c = list.GetNext(pos)) sum += (c->*length)();
  return sum;
}

}  // namespace

CGeLoop3d::CGeLoop3d() : m_dArea(0.0) {}

CGeLoop3d::~CGeLoop3d() { geDelCurve3dList(&m_CurveList); }

int CGeLoop3d::GetType() const { return GE_TYPE_LOOP3D; }

// Only the member curves are copied, skipping null entries and failed copies. The copy's area
// starts at 0.
CGeLoop3d* CGeLoop3d::Copy() {
  auto out = std::make_unique<CGeLoop3d>();
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve3d* c = m_CurveList.GetNext(pos);
    if (!c) continue;
    if (CGeCurve3d* copy = c->Copy()) out->m_CurveList.AddTail(copy);
  }
  return out.release();
}

void CGeLoop3d::Reverse() {
  // Reversing the direction flips the sign of the stored area.
  m_dArea = -m_dArea;
  CGeCombCurve3d::Reverse();
}

double CGeLoop3d::EvTotalArcLength() { return SumOver(m_CurveList, &CGeCurve3d::EvTotalArcLength); }

double CGeLoop3d::EvTotalArcLength2D() {
  return SumOver(m_CurveList, &CGeCurve3d::EvTotalArcLength2D);
}

void CGeLoop3d::AddTail(CGeCurve3d* curve) {
  if (curve) m_CurveList.AddTail(curve);
}

void CGeLoop3d::AddHead(CGeCurve3d* curve) {
  if (curve) m_CurveList.AddHead(curve);
}

int CGeLoop3d::IsLoop3d(double tol) {
  return !m_CurveList.IsEmpty() && geIsLoopCurve3d(&m_CurveList, tol) ? 1 : 0;
}

double CGeLoop3d::EvArea(double tol) {
  if (m_CurveList.IsEmpty()) return kNoArea;
  m_dArea = kNoArea;
  // The cache is made here only when it is empty.
  if (Disc().m_nCount <= 0) Discrete(tol, Disc());
  m_dArea = Disc().EvArea();
  return m_dArea;
}

bool CGeLoop3d::Flatten(double tol, CGeLoop& flat) {
  // Only x and y of the cache are copied; z is dropped.
  if (!Disc().m_pPoints || Disc().m_nCount <= 0) Discrete(tol, Disc());
  const int n = Disc().m_nCount;
  if (!Disc().m_pPoints || n <= 0) return false;
  flat.AllocSWMem(n);
  for (int i = 0; i < n; ++i) {
    flat.SWPoints()[i][0] = Disc().m_pPoints[i][0];
    flat.SWPoints()[i][1] = Disc().m_pPoints[i][1];
  }
  BOX2D_ofPntStr(flat.SWPoints(), n, &flat.m_box);
  return true;
}

int CGeLoop3d::IsPtInLoop(const double pt[2], double tol) {
  CGeLoop flat;
  // Without a point or cache points the answer is 1, the result IsContainLoop treats as a probe
  // failing.
  if (!pt || !Flatten(tol, flat)) return 1;
  return flat.IsPtInLoop(pt, tol);
}

bool CGeLoop3d::IsContainLoop(CGeLoop3d* other, double tol) {
  if (!other) return false;
  CGeLoop outer, inner;
  // Loops without points contain nothing and lie nowhere.
  if (!Flatten(tol, outer) || !other->Flatten(tol, inner)) return false;
  if (!BOX2D_IsContain(&outer.m_box, &inner.m_box, tol)) return false;
  const int n = inner.SWCount();
  // Two probes of the inner loop, at point 0 and at point 2n/3 (0 and 4 for six points). A result
  // of 1 for either rejects containment.
  for (int probe : {0, (2 * n) / 3})
    if (outer.IsPtInLoop(inner.SWPoints()[probe], tol) == 1) return false;
  return true;
}

void CGeLoop3d::SeperateComCurve() {
  CGeCurve3dList taken;
  // All curves move to a scratch list first so the loop's list can be rebuilt in order.
  taken.AddTail(&m_CurveList);
  m_CurveList.RemoveAll();
  while (!taken.IsEmpty()) {
    CGeCurve3d* c = taken.RemoveHead();
    if (c && c->GetType() == GE_TYPE_COMBCURVE3D) {
      auto* comb = static_cast<CGeCombCurve3d*>(c);
      while (!comb->m_CurveList.IsEmpty()) AddTail(comb->m_CurveList.RemoveHead());
      delete comb;
      continue;
    }
    AddTail(c);
  }
}
