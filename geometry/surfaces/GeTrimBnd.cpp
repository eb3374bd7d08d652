/*
 * Models one edge of a trim loop as a pair of curves: a 2D curve in the surface's (u, v) parameter
 * space and its 3D image. Both curves are owned and deleted with the edge, while the loop pointer
 * is only referred to and is shared by copies. Transforms act on the 3D curve alone and then
 * re-read the box from it. Sampling runs from GetParaPoint (t to u, v) through GetPoint (onto the
 * trimmed surface) to DiscreteBound, which records points adaptively. UpdateEucCrv rebuilds the 3D
 * curve from a NURBS surface, preferring an exact iso curve and falling back to a refined
 * polyline.
 */
#include "geometry/surfaces/GeTrimBnd.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes3d/GeNrbCrv3d.h"
#include "geometry/shapes3d/GePolyline3d.h"
#include "geometry/surfaces/GeTrimSurf.h"
#include "geometry/tools/GeTool3D.h"
#include "platform/numora/Numora.h"

IMPLEMENT_SERIAL(CGeTrimBnd, CObject, GE_SCHEMA_3D)

namespace {
constexpr int kTypeLine2d = 0x1;
constexpr int kTypePolyline2d = 0x20;
constexpr int kTypePolyline3d = 0x1000;
}  // namespace

CGeTrimBnd::CGeTrimBnd() : m_pParaCrv(nullptr), m_pEucCrv(nullptr), m_pOwner(nullptr) {}

CGeTrimBnd::CGeTrimBnd(CGeCurve* paraCurve, CGeCurve3d* spaceCurve, CGeTrimLoop* owner)
    : m_pParaCrv(paraCurve), m_pEucCrv(spaceCurve), m_pOwner(owner) {}

CGeTrimBnd::~CGeTrimBnd() {
  delete m_pParaCrv;
  delete m_pEucCrv;
}

void CGeTrimBnd::Serialize(CArchive&) {}

int CGeTrimBnd::GetType() const { return 0x200000; }

// Both curves are duplicated so the copy owns its own; the owner loop is shared, not copied.
CGeTrimBnd* CGeTrimBnd::Copy() {
  return new CGeTrimBnd(m_pParaCrv ? m_pParaCrv->Copy() : nullptr,
                        m_pEucCrv ? static_cast<CGeCurve3d*>(m_pEucCrv->Copy()) : nullptr,
                        m_pOwner);
}

void CGeTrimBnd::CalcBox() {
  if (!m_pEucCrv) return;
  m_pEucCrv->CalcBox();
  m_pEucCrv->GetBox(&m_box);
}

// The parameter curve never moves: only the space image follows the surface.
void CGeTrimBnd::Translate(const double v[2]) {
  if (m_pEucCrv) m_pEucCrv->Translate(v);
  CalcBox();
}
void CGeTrimBnd::Translate3D(const double v[3]) {
  if (m_pEucCrv) m_pEucCrv->Translate3D(v);
  CalcBox();
}
void CGeTrimBnd::Rotate(const double c[2], double angle) {
  if (m_pEucCrv) m_pEucCrv->Rotate(c, angle);
  CalcBox();
}
void CGeTrimBnd::Rotate3D(const double p[3], const double axis[3], double angle) {
  if (m_pEucCrv) m_pEucCrv->Rotate3D(p, axis, angle);
  CalcBox();
}
void CGeTrimBnd::Mirror(const double p[2], const double q[2]) {
  if (m_pEucCrv) m_pEucCrv->Mirror(p, q);
  CalcBox();
}
void CGeTrimBnd::Mirror3D(const double p[3], const double q[3]) {
  if (m_pEucCrv) m_pEucCrv->Mirror3D(p, q);
  CalcBox();
}
void CGeTrimBnd::Transform(const _rect_fm3d* frame) {
  if (m_pEucCrv) m_pEucCrv->Transform(frame);
  CalcBox();
}
void CGeTrimBnd::Transform(const double m[4][4]) {
  if (m_pEucCrv) m_pEucCrv->Transform(m);
  CalcBox();
}
void CGeTrimBnd::TransformLocal(const _rect_fm3d* frame) {
  if (m_pEucCrv) m_pEucCrv->TransformLocal(frame);
  CalcBox();
}

namespace {
// Shift and the scales may hand back a curve of another class; that one replaces the old.
void Replace(CGeCurve3d*& curve, CGeShape3d* result) {
  // The old curve is deleted before the result is adopted; a null result or the same pointer
  // leaves the curve as it is.
  if (result && result != curve) {
    delete curve;
    curve = static_cast<CGeCurve3d*>(result);
  }
}
}  // namespace

CGeShape3d* CGeTrimBnd::Shift(const double p[2], const double q[2]) {
  if (m_pEucCrv) Replace(m_pEucCrv, m_pEucCrv->Shift(p, q));
  CalcBox();
  return this;
}
CGeShape3d* CGeTrimBnd::Scale(const double base[2], const double f[2]) {
  if (m_pEucCrv) Replace(m_pEucCrv, m_pEucCrv->Scale(base, f));
  CalcBox();
  return this;
}
CGeShape3d* CGeTrimBnd::Scale3D(const double base[3], const double f[3]) {
  if (m_pEucCrv) Replace(m_pEucCrv, m_pEucCrv->Scale3D(base, f));
  CalcBox();
  return this;
}

int CGeTrimBnd::GetStartPoint(double* xyz, double* uv) {
  // uv starts at (-1, -1), so it is defined even with no parameter curve, while xyz is left
  // untouched when there is no 3D curve. The result is 1 when either curve exists.
  uv[0] = uv[1] = -1.0;
  if (m_pEucCrv) m_pEucCrv->GetStartPoint(xyz);
  if (m_pParaCrv) m_pParaCrv->GetStartPoint(uv);
  return (m_pParaCrv || m_pEucCrv) ? 1 : 0;
}

int CGeTrimBnd::GetEndPoint(double* xyz, double* uv) {
  if (m_pEucCrv) m_pEucCrv->GetEndPoint(xyz);
  if (m_pParaCrv) m_pParaCrv->GetEndPoint(uv);
  return (m_pParaCrv || m_pEucCrv) ? 1 : 0;
}

void CGeTrimBnd::Discrete(double tol) {
  if (m_pEucCrv) m_pEucCrv->DiscreteMe(tol);
}

void CGeTrimBnd::Draw(CDC* pDC) {
  if (m_pEucCrv) m_pEucCrv->Draw(pDC, 0);
}

int CGeTrimBnd::DrawGL(COpenGLDC* pDC, int nMode) {
  if (!m_pEucCrv) return 0;
  m_pEucCrv->DrawGL(pDC, nMode);
  return 1;
}

int CGeTrimBnd::Pick(CPickRay& ray, int filter) {
  return m_pEucCrv && m_pEucCrv->Pick(ray, filter) ? 1 : 0;
}

void CGeTrimBnd::Reverse() {
  if (m_pParaCrv) m_pParaCrv->Reverse();
  if (m_pEucCrv) m_pEucCrv->Reverse();
}

int CGeTrimBnd::GetParaPoint(double t, double uv[2]) {
  if (!m_pParaCrv) return 0;
  // A 2D polyline is read by vertex index, each segment taking an equal share of t whatever its
  // length. With 5 vertices n is 4, and t = 0.6 gives t·n = 2.4, so k = 2 and f = 0.4: 40% of the
  // way from vertex 2 to vertex 3.
  if (m_pParaCrv->GetType() == kTypePolyline2d) {
    auto* pl = static_cast<CGePolyline*>(m_pParaCrv);
    const int n = pl->GetCount() - 1;
    if (n < 0) return 0;
    const int k = n > 0 ? static_cast<int>(t * n) : 0;
    if (k >= 0 && k < n) {
      double a[2], b[2];
      pl->GetPoint(k, a);
      pl->GetPoint(k + 1, b);
      const double f = t * n - k;
      uv[0] = a[0] + f * (b[0] - a[0]);
      uv[1] = a[1] + f * (b[1] - a[1]);
    } else {
      // t at or past 1 makes k reach n, so the last vertex is returned; a single vertex (n = 0)
      // also lands here.
      pl->GetPoint(std::max(n, 0), uv);
    }
  } else {
    // Curves of several segments read t within their first one.
    m_pParaCrv->GetStartPoint(uv);
    m_pParaCrv->GetPointAt(t, uv, 1);
  }
  return 1;
}

int CGeTrimBnd::GetPoint(double t, CGeTrimSurf* surface, double* record) {
  if (!m_pParaCrv || !surface) return 0;
  double uv[2];
  GetParaPoint(t, uv);
  // record holds five values, the surface point x, y, z followed by its u and v; x, y, z are
  // zeroed before the surface writes them.
  record[0] = record[1] = record[2] = 0.0;
  surface->GetPoint(uv[0], uv[1], record);
  record[3] = uv[0];
  record[4] = uv[1];
  return 1;
}

int CGeTrimBnd::DiscreteBound(CGeTrimSurf* surface, double tol, double (*records)[5], int& count,
                              int maximum) {
  // Returns 0 without touching count when the parameter curve or surface is missing or there is
  // room for fewer than two records. Otherwise the records begin at t = 0 and end at t = 1.
  if (!m_pParaCrv || !surface || maximum < 2) return 0;
  double step = 0.01;
  // The coarse step is asked of the parameter curve at a fixed 0.01, not at tol, and floored at
  // 1e-6. A step of 0.25 gives n = 4 intervals of t.
  m_pParaCrv->GetDiscStep(0.01, step);
  const int n = std::max(1, static_cast<int>(std::ceil(1.0 / std::max(step, 1e-6))));
  count = 0;
  GetPoint(0.0, surface, records[count++]);
  double p0[5], p1[5], m[5];
  // count stays below maximum - 1, so one slot always remains for the closing point at t = 1.
  for (int c = 1; c <= n && count < maximum - 1; ++c) {
    double t0 = static_cast<double>(c - 1) / n;
    const double e = static_cast<double>(c) / n;
    double t1 = e;
    GetPoint(t0, surface, p0);
    GetPoint(t1, surface, p1);
    int j = 1;
    while (std::fabs(t1 - t0) >= 1e-5) {
      bool far = false;
      double tm = t1;
      // The quarter points of [t0, t1] are tested in turn. The first one farther than tol from the
      // chord p0–p1, as L3D_DistToPntEx measures it, becomes the new t1, shrinking the chord
      // towards t0.
      for (int i = 1; i <= 3 && !far; ++i) {
        tm = t0 + (t1 - t0) * i / 4.0;
        GetPoint(tm, surface, m);
        far = L3D_DistToPntEx(p0, p1, m) > tol;
      }
      // j counts shrinks since the last accepted point; at 200 the chord is taken as it stands,
      // which bounds the work where it never flattens.
      if (far && j != 200) {
        std::copy(m, m + 5, p1);
        t1 = tm;
        ++j;
        continue;
      }
      j = 0;
      // A chord reaching the interval end e is not recorded here; e is added after the loop, or as
      // the final t = 1 point.
      if (e - t1 < 1e-6) break;
      std::copy(p1, p1 + 5, records[count++]);
      if (count >= maximum - 1) break;
      std::copy(p1, p1 + 5, p0);
      t0 = t1;
      t1 = e;
      GetPoint(t1, surface, p1);
      ++j;
    }
    if (c < n && count < maximum - 1) GetPoint(e, surface, records[count++]);
  }
  GetPoint(1.0, surface, records[count++]);
  return count;
}

// A 3D polyline is replaced by a NURBS curve interpolated through its vertices, keeping them as
// discrete points and keeping the polyline's box. Other curves, or a failed interpolation, come
// back unchanged. The polyline is deleted, so a pointer to the old curve taken before the call
// must not be used after it.
CGeCurve3d* CGeTrimBnd::GetNurbEucCrv() {
  if (!m_pEucCrv) return nullptr;
  if (m_pEucCrv->GetType() != kTypePolyline3d) return m_pEucCrv;
  auto* pl = static_cast<CGePolyline3d*>(m_pEucCrv);
  BCRV* crv = CGeTool3D::GlobalInterp(pl->m_pVertex, pl->m_nCount, 2, 0.1, 2.4434609527916);
  if (!crv) return m_pEucCrv;
  auto* nrb = new CGeNrbCrv3d();
  nrb->SetCurve(crv);
  nrb->Disc().Create(pl->m_nCount, false, false);
  for (int i = 0; i < pl->m_nCount; ++i)
    std::copy(pl->m_pVertex[i], pl->m_pVertex[i] + 3, nrb->Disc().m_pPoints[i]);
  nrb->Disc().CalcBox();
  pl->GetBox(&nrb->m_box);
  delete m_pEucCrv;
  m_pEucCrv = nrb;
  return m_pEucCrv;
}

CGeCurve3d* CGeTrimBnd::MakeIsoEucCrv(const _nurbs_surface* surface) const {
  // Only a 2D parameter line parallel to an axis (within 0.0001) maps onto an iso curve; anything
  // else gives null.
  if (!surface || !m_pParaCrv || m_pParaCrv->GetType() != kTypeLine2d) return nullptr;
  double a[2], b[2];
  m_pParaCrv->GetStartPoint(a);
  m_pParaCrv->GetEndPoint(b);
  int code, axis;
  // Constant u passes 1301 with a[0] and trims along v; constant v passes 1302 with a[1] and trims
  // along u. For a = (0.3, 0.1) and b = (0.3, 0.8), the curve at 0.3 is cut to [0.1, 0.8].
  if (std::fabs(a[0] - b[0]) < 0.0001) {
    code = 1301;
    axis = 1;
  } else if (std::fabs(a[1] - b[1]) < 0.0001) {
    code = 1302;
    axis = 0;
  } else {
    return nullptr;
  }
  BCRV* iso = CNurbsEditor::MakeIsoCurve(surface, code, axis == 1 ? a[0] : a[1]);
  if (!iso) return nullptr;
  BCRV* piece = BCRV_Trim(iso, std::min(a[axis], b[axis]), std::max(a[axis], b[axis]), 0.1);
  BCRV_Free(iso);
  if (!piece) return nullptr;
  // The trim runs low to high, so a line running downwards gets a reversed piece, keeping the
  // parameter curve's direction.
  if (b[axis] < a[axis]) piece->Reverse();
  return new CGeNrbCrv3d(piece);
}

void CGeTrimBnd::UpdateEucCrv(_nurbs_surface* surface, double tol) {
  // The old curve goes first, so returning for a missing surface or an undiscretised parameter
  // curve leaves m_pEucCrv null.
  delete m_pEucCrv;
  m_pEucCrv = nullptr;
  if (!m_pParaCrv || !surface || m_pParaCrv->SWCount() < 2) return;
  if ((m_pEucCrv = MakeIsoEucCrv(surface))) return;
  struct Sample {
    double u, v, p[3];
  };
  auto eval = [surface](double u, double v) {
    Sample s{u, v, {0, 0, 0}};
    BSRF_EvPos(surface, u, v, s.p);
    return s;
  };
  const double(*pts)[2] = m_pParaCrv->SWPoints();
  const int n = m_pParaCrv->SWCount();
  std::vector<Sample> samples;
  samples.push_back(eval(pts[0][0], pts[0][1]));
  for (int i = 1; i < n; ++i) {
    const double du = pts[i][0] - pts[i - 1][0], dv = pts[i][1] - pts[i - 1][1];
    // Each discrete segment is cut into pieces of at most 0.1 in (u, v), at most 100 of them. A
    // length of 0.35 gives ceil(3.5) = 4 pieces: 3 interior samples, then its end.
    const int m = std::min(100, static_cast<int>(std::ceil(std::hypot(du, dv) / 0.1)));
    for (int k = 1; k < m; ++k)
      samples.push_back(eval(pts[i - 1][0] + du * k / m, pts[i - 1][1] + dv * k / m));
    samples.push_back(eval(pts[i][0], pts[i][1]));
  }
  // Midpoint refinement; the depth bound keeps a surface that folds onto itself from looping.
  std::vector<Sample> out{samples.front()};
  // Each coarse sample is approached from the last output sample. While the surface point at their
  // (u, v) midpoint lies farther than tol from their chord, the midpoint is pushed and reached
  // first, so out gains points only where chords fit.
  for (size_t i = 1; i < samples.size(); ++i) {
    std::vector<Sample> stack{samples[i]};
    while (!stack.empty()) {
      const Sample& a = out.back();
      const Sample b = stack.back();
      const Sample mid = eval((a.u + b.u) / 2, (a.v + b.v) / 2);
      if (stack.size() < 64 && L3D_DistToPntEx(a.p, b.p, mid.p) > tol) {
        stack.push_back(mid);
      } else {
        out.push_back(b);
        stack.pop_back();
      }
    }
  }
  auto xyz = std::make_unique<double[][3]>(out.size());
  for (size_t i = 0; i < out.size(); ++i) std::copy(out[i].p, out[i].p + 3, xyz[i]);
  auto* pl = new CGePolyline3d();
  pl->Create(static_cast<int>(out.size()), xyz.get());
  pl->DiscreteMe(tol);
  pl->CalcBox();
  m_pEucCrv = pl;
}

// The parameter curve is discretised only when it has no points yet, so tol matters on that first
// call alone. The returned points belong to the curve; with no parameter curve the result is null
// and n is 0.
const double (*CGeTrimBnd::ParaPoints(double tol, int& n))[2] {
  n = 0;
  if (!m_pParaCrv) return nullptr;
  if (m_pParaCrv->SWCount() <= 0) m_pParaCrv->Discrete(tol);
  n = m_pParaCrv->SWCount();
  return m_pParaCrv->SWPoints();
}
