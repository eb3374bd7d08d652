/*
 * Base of the 3D curves, built around a point-chain cache (Disc()) and a box. The default
 * transforms map the cache points and then refresh the box from the cache. Drawing, picking and
 * the nearest-point search run on the cached points. LeaveDiscToFirstUse clears the cache and
 * records a tolerance, and MakePendingDisc later fills the cache at that tolerance. The default
 * evaluation methods return neutral values for subclasses to override.
 */
#include "geometry/shapes3d/GeCurve3d.h"

#include <cmath>
#include <memory>

#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes2d/SnapAt.h"
#include "geometry/shapes3d/PointMap3d.h"
#include "platform/numora/PlaneMath.h"

namespace {

// Curves stored before this document version carry no shape part.
constexpr int kFirstVersionWithShapePart = 5;

// Distances in plan: Dist reads x and y of points in space.
using planemath::Dist;

// Point at parameter t of segment seg (from 1) of a point chain.
void ChainPoint(const double (*pts)[3], int n, int seg, double t, double out[3]) {
  // Clamps seg to 1..n−1, so n must be at least 2. Example: with n 4, seg 0 reads segment 1 and
  // seg 7 reads segment 3.
  if (seg < 1) seg = 1;
  if (seg > n - 1) seg = n - 1;
  for (int k = 0; k < 3; ++k) out[k] = pts[seg - 1][k] + t * (pts[seg][k] - pts[seg - 1][k]);
}

// The nearer end of the chain when the projection failed: the first point unless the last
// one is nearer.
void NearerChainEnd(const double (*pts)[3], int n, const double p[3], bool xyOnly, double out[3],
                    double& t, unsigned& seg) {
  const double d0 = xyOnly ? Dist(p, pts[0]) : P3D_Dist(p, pts[0]);
  const double d1 = xyOnly ? Dist(p, pts[n - 1]) : P3D_Dist(p, pts[n - 1]);
  // On a tie the last point is taken. The first end reports t 0 on segment 1, and the last end
  // reports t 1 on segment n−1.
  const int i = d1 > d0 ? 0 : n - 1;
  for (int k = 0; k < 3; ++k) out[k] = pts[i][k];
  t = i == 0 ? 0.0 : 1.0;
  seg = i == 0 ? 1u : static_cast<unsigned>(n - 1);
}

}  // namespace

CGeCurve3d::CGeCurve3d() : m_nTag(0) {}

CGeCurve3d::~CGeCurve3d() { m_strDisc.Clear(); }

// The cache is emptied now, and tol is kept for MakePendingDisc.
void CGeCurve3d::LeaveDiscToFirstUse(double tol) {
  m_strDisc.Clear();
  m_bDiscPending = true;
  m_dPendingDiscTol = tol;
}

void CGeCurve3d::MakePendingDisc() {
  m_bDiscPending = false;
  DiscreteMe(m_dPendingDiscTol);
}

void CGeCurve3d::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The stored box is the cache's, as a load that made the cache had it.
    MakeDisc();
    CGeShape3d::Serialize(ar);
    return;
  }
  // Without a settings object the stream is one this library wrote: it has the shape part.
  CKXGlobal* settings = gGetKXGlobal();
  // Loading a document from before version 5 reads nothing at this level.
  if (!settings || settings->GetDocVersion() >= kFirstVersionWithShapePart)
    CGeShape3d::Serialize(ar);
}

// Because the default Copy returns null, DiscreteToElement adds nothing for such a curve, and a
// combined copy leaves it out.
CGeCurve3d* CGeCurve3d::Copy() { return nullptr; }

// Takes the cache's stored box without recomputing it. SyncBoxWithCache recomputes it.
void CGeCurve3d::CalcBox() { Disc().GetBox(&m_box); }

void CGeCurve3d::CalcScreenBox(_tagBox2D* box) {
  if (!box) return;
  BOX2D_Init0(box);
  // An empty cache is filled at the global curve tolerance first.
  if (!Disc().m_pPoints || Disc().m_nCount <= 0) Discrete(gGetCurveDicTol(), Disc());
  CVurode* view = gGetVurode();
  if (!view) return;
  for (int i = 0; i < Disc().m_nCount; ++i) {
    const CPoint s = view->WorldtoScreen3D(Disc().m_pPoints[i]);
    BOX2D_Extend(box, s.x, s.y);
  }
}

void CGeCurve3d::SyncBoxWithCache() {
  Disc().CalcBox();
  Disc().GetBox(&m_box);
}

// ---- transforms of the cache ----

void CGeCurve3d::Translate(const double v[2]) {
  // Only the cache points move here. A subclass that keeps its own geometry overrides each
  // transform.
  ge3d::MapTranslate(Disc().m_pPoints, Disc().m_nCount, v);
  SyncBoxWithCache();
}

void CGeCurve3d::Translate3D(const double v[3]) {
  ge3d::MapTranslate3D(Disc().m_pPoints, Disc().m_nCount, v);
  SyncBoxWithCache();
}

void CGeCurve3d::Rotate(const double centre[2], double angle) {
  ge3d::MapRotate(Disc().m_pPoints, Disc().m_nCount, centre, angle);
  SyncBoxWithCache();
}

void CGeCurve3d::Rotate3D(const double point[3], const double axis[3], double angle) {
  ge3d::MapRotate3D(Disc().m_pPoints, Disc().m_nCount, point, axis, angle);
  SyncBoxWithCache();
}

void CGeCurve3d::Mirror(const double p[2], const double q[2]) {
  ge3d::MapMirror(Disc().m_pPoints, Disc().m_nCount, p, q);
  SyncBoxWithCache();
}

CGeShape3d* CGeCurve3d::Shift(const double p[2], const double q[2]) {
  ge3d::MapShift(Disc().m_pPoints, Disc().m_nCount, p, q);
  SyncBoxWithCache();
  return this;
}

CGeShape3d* CGeCurve3d::Scale(const double base[2], const double f[2]) {
  ge3d::MapScale(Disc().m_pPoints, Disc().m_nCount, base, f);
  SyncBoxWithCache();
  return this;
}

CGeShape3d* CGeCurve3d::Scale3D(const double base[3], const double f[3]) {
  ge3d::MapScale3D(Disc().m_pPoints, Disc().m_nCount, base, f);
  SyncBoxWithCache();
  return this;
}

void CGeCurve3d::Mirror3D(const double p[3], const double q[3]) {
  ge3d::MapMirror3D(Disc().m_pPoints, Disc().m_nCount, p, q);
  SyncBoxWithCache();
}

void CGeCurve3d::Transform(const _rect_fm3d* frame) {
  ge3d::MapToFrame(Disc().m_pPoints, Disc().m_nCount, frame);
  SyncBoxWithCache();
}

void CGeCurve3d::Transform(const double m[4][4]) {
  ge3d::MapMatrix(Disc().m_pPoints, Disc().m_nCount, m);
  SyncBoxWithCache();
}

void CGeCurve3d::TransformLocal(const _rect_fm3d* frame) {
  ge3d::MapFromFrame(Disc().m_pPoints, Disc().m_nCount, frame);
  SyncBoxWithCache();
}

// ---- drawing ----

bool CGeCurve3d::UsesExtColor() const {
  // The ext colour applies when the word is nonzero and the plain bit is clear.
  return m_nExtData != 0 && (m_nExtData & GE_EXTDATA_PLAIN) == 0;
}

void CGeCurve3d::DrawPoints(CDC* pDC, int nMode, const double (*pts)[3], int n) {
  if (!pDC || !pts || n <= 0) return;
  CVurode* view = gGetVurode();
  if (!view) return;
  if (view->IsView2D()) {
    _tagBox2D viewBox, box;
    view->GetViewBox(viewBox);
    GetBox2d(&box);
    // In a 2D view the curve is skipped when its plan box misses the view box by more than 0.01.
    if (!BOX2D_IsInt(&viewBox, &box, 0.01)) return;
  }
  // Heights are dropped, and the chain is drawn by x and y.
  std::unique_ptr<double[][2]> xy(new double[n][2]);
  for (int i = 0; i < n; ++i) {
    xy[i][0] = pts[i][0];
    xy[i][1] = pts[i][1];
  }
  // nMode 1 always draws with the pen already selected.
  if (nMode != 1 && UsesExtColor()) {
    CPen pen(PS_SOLID, 1, GE_EXTDATA_COLOR);
    CPen* old = pDC->SelectObject(&pen);
    view->ClipDrawPolyLine(xy.get(), n, pDC);
    pDC->SelectObject(old);
  } else {
    view->ClipDrawPolyLine(xy.get(), n, pDC);
  }
}

void CGeCurve3d::Draw(CDC* pDC, int nMode) {
  DrawPoints(pDC, nMode, Disc().m_pPoints, Disc().m_nCount);
}

void CGeCurve3d::DrawGL(COpenGLDC* pDC, int) {
  if (!pDC || !Disc().m_pPoints || Disc().m_nCount < 2) return;
  if (!UsesExtColor()) {
    pDC->DrawPolyline(Disc());
    return;
  }
  const COLORREF saved = pDC->GetColor();
  pDC->SetColor(GE_EXTDATA_COLOR);
  pDC->DrawPolyline(Disc());
  pDC->SetColor(saved);
}

void CGeCurve3d::DrawNode(CDC*, int, int) {}

// A first node gets a circle whose pen depends on the view type. Any other node gets a 6-pixel
// square drawn with the current pen.
void CGeCurve3d::DrawNodeMarker(CDC* pDC, CVurode* view, const double p[3], bool first) {
  // Projected in space: a 3D view must show the marker where the point really is.
  const CPoint s = view->WorldtoScreen3D(p);
  if (!first) {
    pDC->Rectangle(s.x - 3, s.y - 3, s.x + 3, s.y + 3);
    return;
  }
  const bool is2D = view->IsView2D() != 0;
  CPen pen(PS_SOLID, is2D ? 1 : 2, is2D ? RGB(195, 0, 170) : RGB(60, 255, 85));
  CPen* old = pDC->SelectObject(&pen);
  pDC->Ellipse(s.x - 3, s.y - 3, s.x + 3, s.y + 3);
  pDC->SelectObject(old);
}

// Always returns 1, copying the stored box when one is asked for.
int CGeCurve3d::GetNodeBox(_tagBox3D* box) {
  if (box) *box = m_box;
  return 1;
}

// ---- nearest point, tangent point, picking ----

int CGeCurve3d::GetNearestPoint2D(const double p[3], double out[3], double& t, unsigned& seg,
                                  double& dist) {
  const int n = Disc().m_nCount;
  const double(*pts)[3] = Disc().m_pPoints;
  if (!p || !out || !pts || n < 2) return 0;
  // Takes 16 bytes per point from the pool, enough for two doubles. The pool is freed right after
  // the projection.
  auto* xy = static_cast<double(*)[2]>(gAlcMemPool(static_cast<size_t>(n) * 16));
  if (!xy) return 0;
  for (int i = 0; i < n; ++i) {
    xy[i][0] = pts[i][0];
    xy[i][1] = pts[i][1];
  }
  double foot[2];
  double u = 0.0;
  int s = 0;
  const int ok = SP2D_PrjPnt(xy, n, p, foot, u, s);
  gFreMemPool();
  if (ok) {
    ChainPoint(pts, n, s, u, out);  // the xy foot, with its height on the chain
    t = u;
    seg = static_cast<unsigned>(s);
  } else {
    NearerChainEnd(pts, n, p, true, out, t, seg);
  }
  // The distance is measured in plan, even though out carries a height.
  dist = Dist(p, out);
  return 1;
}

int CGeCurve3d::GetNearestPoint3D(const double p[3], double out[3], double& t, unsigned& seg,
                                  double& dist) {
  const int n = Disc().m_nCount;
  if (!p || !out || !Disc().m_pPoints || n < 2) return 0;
  double u = 0.0;
  int s = 0;
  if (SP3D_PrjPnt(&Disc(), p, out, u, s)) {
    t = u;
    seg = static_cast<unsigned>(s);
  } else {
    NearerChainEnd(Disc().m_pPoints, n, p, false, out, t, seg);
  }
  dist = P3D_Dist(p, out);
  return 1;
}

// Newton steps on g = |d1 × d|², whose slope is 2(d1 × d)·(d2 × d), look for the curve point whose
// tangent line passes through p. The search stops on the point itself, on a step below 1e-6, or
// after 32 steps. After 32 steps, the nearest evaluated point counts as a result only if it lies
// within 0.001 of p.
int CGeCurve3d::GetTanPt(const double p[3], double& t, double out[3], double& dist) {
  if (!p || !out) return 0;
  const bool closed = IsClosed(0.01) != 0;
  t = std::fmin(std::fmax(t, 0.0), 1.0);  // a NaN guess becomes 0
  double best = 1e20, bestT = t, bestPt[3] = {0.0, 0.0, 0.0};
  for (int iter = 0; iter < 32; ++iter) {
    double c[3], d1[3], d2[3];
    // Always evaluates segment 1.
    Ev2Der(t, c, d1, d2, 1);
    const double d[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
    for (int k = 0; k < 3; ++k) out[k] = c[k];
    dist = V3D_Length(d);
    if (dist < 1e-6) return 1;
    if (dist < best) {
      best = dist;
      bestT = t;
      for (int k = 0; k < 3; ++k) bestPt[k] = c[k];
    }
    double v[3], w[3];
    V3D_VProduct(d1, d, v);
    V3D_VProduct(d2, d, w);
    const double den = 2.0 * V3D_Dot(v, w);
    // A slope that is zero, tiny or NaN ends the search with 0.
    if (!(std::fabs(den) >= 1e-12)) return 0;
    double next = t - V3D_Dot(v, v) / den;
    if (std::fabs(next - t) < 1e-6) return 1;
    if (closed) {
      // On a closed curve a step past either end wraps round instead of stopping at the end.
      if (next > 1.0) next -= 1.0;
      if (next < 0.0) next += 1.0;
    }
    t = std::fmin(std::fmax(next, 0.0), 1.0);
  }
  if (best < 0.001) {
    t = bestT;
    for (int k = 0; k < 3; ++k) out[k] = bestPt[k];
    dist = best;
    return 1;
  }
  return 0;
}

int CGeCurve3d::Pick(CPickRay& ray, int filter) {
  if (filter && !(GetType() & ray.m_nTypeMask)) return 0;
  // A ray that passes the cache's box farther than its half diagonal plus the radius meets no
  // cached segment: crowded views reject most curves here without walking their points.
  const _tagBox3D& box = Disc().m_box;
  if (Disc().m_nCount > 2 && BOX3D_IsValid(&box)) {
    const double centre[3] = {(box.min[0] + box.max[0]) / 2, (box.min[1] + box.max[1]) / 2,
                              (box.min[2] + box.max[2]) / 2};
    if (L3D_DistToPnt(ray.m_ptOrigin, ray.m_vDir, centre) >
        P3D_Dist(box.min, box.max) / 2 + ray.m_dRadius)
      return 0;
  }
  double depth = 0.0, t = 0.0;
  int seg = 0;
  if (!Disc().Pick3d(ray.m_ptOrigin, ray.m_vDir, ray.m_dRadius, depth, t, seg)) return 0;
  // In 3D only a hit nearer than the one the ray already holds is recorded. The ray carries that
  // best hit from curve to curve. In plan any hit is accepted.
  if (!ray.m_b2D && !(depth < ray.m_dDist3D)) return 0;
  ray.m_dDist3D = depth;
  ray.m_dParam = t;
  ray.m_nIndex = seg;
  return 1;
}

// ---- defaults of the curve operations ----

int CGeCurve3d::IsPlanar(double, double*, double*) { return GE_PLANAR_NONE; }

// Refills the cache from the subclass's Discrete.
void CGeCurve3d::DiscreteMe(double tol) { Discrete(tol, Disc()); }

void CGeCurve3d::DiscreteToElement(CGeCurve3dList* list) {
  if (!list) return;
  if (CGeCurve3d* copy = Copy()) list->AddTail(copy);
}

int CGeCurve3d::GetDiscStep(double, double& step) {
  // The tolerance is ignored here.
  step = 0.1;
  return 1;
}

int CGeCurve3d::GetSegmentCount() { return 1; }

void CGeCurve3d::Reverse() { Disc().Reverse(); }

int CGeCurve3d::IsClosed(double tol) {
  // Ends that a curve without geometry leaves unset stay infinitely apart: not closed.
  double s[3] = {0.0, 0.0, 0.0}, e[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  GetStartPoint(s);
  GetEndPoint(e);
  return P3D_Dist(s, e) < tol ? 1 : 0;
}

double CGeCurve3d::EvTotalArcLength() {
  // An empty cache is filled at 0.01 before it is measured.
  if (Disc().m_nCount <= 0) Discrete(0.01, Disc());
  return Disc().EvLength();
}

double CGeCurve3d::EvTotalArcLength2D() {
  if (Disc().m_nCount <= 0) Discrete(0.01, Disc());
  return Disc().EvLength2D();
}

int CGeCurve3d::GetSplitParam(double*& params) {
  // One span from 0 to 1, in a new[] array that the caller frees.
  params = new double[2]{0.0, 1.0};
  return 2;
}
