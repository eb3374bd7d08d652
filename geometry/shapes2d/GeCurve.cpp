/*
 * Gives every planar curve default behaviour built on a point buffer (m_pSWPoint, m_nSWPoint) that
 * stands for the curve as a polyline. Bounding boxes, drawing, picking, area, reversal and the
 * base transforms all work on that buffer. The buffer can be deferred with LeavePointsToFirstUse
 * and later built by MakePendingPoints through Discrete(tol). The evaluation methods here are
 * empty or return zero. GetNearestPoint and SolveTangentParam are iterative solvers that run on
 * top of GetPointAt, GetTanVecAt and Ev2Der. Free functions create an empty curve from a type code
 * and measure length up to a position.
 */
#include "geometry/shapes2d/GeCurve.h"

#include <algorithm>
#include <cmath>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeEllipse.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/ConvertEditor.h"
#include "platform/numora/PlaneMath.h"

namespace {

using planemath::kNoValue;

using planemath::Cross;

}  // namespace

// A new curve starts open, with no buffer.
CGeCurve::CGeCurve() : m_nClosed(0), m_pSWPoint(nullptr), m_nSWPoint(0) {}

CGeCurve::CGeCurve(const CGeCurve& other)
    : CGeShape2d(other), m_nClosed(other.m_nClosed), m_pSWPoint(nullptr), m_nSWPoint(0) {
  // CopySWPoint gives the copy an array of its own, and a null or empty source leaves the copy
  // with none. AllocSWMem clears m_bPointsPending, so the pending state must be copied after this
  // call.
  CopySWPoint(other.m_pSWPoint, other.m_nSWPoint);
  // A copy of a curve whose buffer is still to be made makes the same one when it is needed.
  m_bPointsPending = other.m_bPointsPending;
  m_dPendingTol = other.m_dPendingTol;
}

// The self-assignment guard matters because the old buffer is freed before the other's buffer is
// read.
CGeCurve& CGeCurve::operator=(const CGeCurve& other) {
  if (this != &other) {
    CGeShape2d::operator=(other);
    m_nClosed = other.m_nClosed;
    delete[] m_pSWPoint;
    m_pSWPoint = nullptr;
    m_nSWPoint = 0;
    CopySWPoint(other.m_pSWPoint, other.m_nSWPoint);
    m_bPointsPending = other.m_bPointsPending;
    m_dPendingTol = other.m_dPendingTol;
  }
  return *this;
}

CGeCurve::~CGeCurve() {
  delete[] m_pSWPoint;
  m_pSWPoint = nullptr;
  m_nSWPoint = 0;
}

// Only the closed flag is written, as a 32-bit int after the base data; the point buffer is not
// stored.
void CGeCurve::Serialize(CArchive& ar) {
  CGeShape2d::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(m_nClosed);
  } else {
    int32_t closed = 0;
    ar >> closed;
    m_nClosed = closed;
  }
}

int CGeCurve::GetType() const { return 0; }

CGeCurve* CGeCurve::Copy() { return nullptr; }

int CGeCurve::GetSnapPos(CSnapAt*, CSnapResult&) { return 0; }

// With n <= 0 nothing changes, neither the old buffer nor the pending flag. Otherwise the old
// points are dropped, not kept, and the new array is left unfilled. The pending flag is cleared
// because a real buffer replaces the deferred one.
void CGeCurve::AllocSWMem(int n) {
  if (n <= 0) return;
  m_bPointsPending = false;
  delete[] m_pSWPoint;
  m_pSWPoint = nullptr;
  m_nSWPoint = 0;
  m_pSWPoint = new double[n][2];
  m_nSWPoint = n;
}

// Frees the buffer and records tol, so that MakePendingPoints can build the buffer later with the
// same tolerance.
void CGeCurve::LeavePointsToFirstUse(double tol) {
  delete[] m_pSWPoint;
  m_pSWPoint = nullptr;
  m_nSWPoint = 0;
  m_bPointsPending = true;
  m_dPendingTol = tol;
}

// The flag is cleared before Discrete(tol) runs, so each deferral is built once. The base
// Discrete(double) does nothing, so only overrides actually fill the buffer.
void CGeCurve::MakePendingPoints() {
  m_bPointsPending = false;
  Discrete(m_dPendingTol);
}

void CGeCurve::CopySWPoint(const double (*pts)[2], int n) {
  if (!pts || n <= 0) return;
  AllocSWMem(n);
  std::copy(&pts[0][0], &pts[0][0] + 2 * n, &m_pSWPoint[0][0]);
}

// Clamps a 1-based segment number into [1, count], treating a count below 1 as 1. For example,
// with 3 segments, 0 gives 1, 5 gives 3 and 2 stays 2.
unsigned CGeCurve::ValidSegment(unsigned seg) {
  const int count = GetSegmentCount();
  const unsigned last = count < 1 ? 1u : static_cast<unsigned>(count);
  if (seg == 0) return 1;
  return seg > last ? last : seg;
}

// ---- boxes ----

void CGeCurve::CalcBox2d() {
  // The box is the min/max of the buffer points, and the first point seeds both corners. If the
  // buffer is still empty after discretising, the box stays as BOX2D_Init0 left it.
  MakePoints();
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(gGetCurveDicTol());
  BOX2D_Init0(&m_box);
  for (int i = 0; i < m_nSWPoint; ++i) {
    const double x = m_pSWPoint[i][0];
    const double y = m_pSWPoint[i][1];
    if (i == 0) {
      m_box.min[0] = m_box.max[0] = x;
      m_box.min[1] = m_box.max[1] = y;
      continue;
    }
    if (x > m_box.max[0]) m_box.max[0] = x;
    if (x < m_box.min[0]) m_box.min[0] = x;
    if (y > m_box.max[1]) m_box.max[1] = y;
    if (y < m_box.min[1]) m_box.min[1] = y;
  }
}

void CGeCurve::GetBox2d(_tagBox2D* box) {
  if (!box) return;
  // The box is rebuilt when there is no buffer or when it is marked invalid; otherwise the cached
  // box is returned.
  if (!m_pSWPoint || !IsBoxValid()) CalcBox2d();
  *box = m_box;
}

// Projects each buffer point through the view at z = 0 to get pixel bounds. Without a view the box
// stays initialised.
void CGeCurve::CalcScreenBox(_tagBox2D* box) {
  MakePoints();
  if (!box) return;
  BOX2D_Init0(box);
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(gGetCurveDicTol());
  CVurode* view = gGetVurode();
  if (!view) return;
  for (int i = 0; i < m_nSWPoint; ++i) {
    int sx = 0;
    int sy = 0;
    view->WorldtoScreen3D(m_pSWPoint[i][0], m_pSWPoint[i][1], 0.0, sx, sy);
    const double sp[2] = {static_cast<double>(sx), static_cast<double>(sy)};
    BOX2D_Extend(box, sp);
  }
}

// Returns the stored box without checking whether it is valid.
void CGeCurve::GetNodeBox(_tagBox2D* box) {
  if (box) *box = m_box;
}

// ---- base transforms: they act on the buffer only ----

// The transforms move the buffer with the data; a curve that overrides them makes a pending
// buffer first, before it moves its data.
void CGeCurve::Translate(const double v[2]) {
  // A translation moves the box unchanged, so it is shifted directly rather than recomputed. With
  // an empty buffer only the box moves.
  m_box.min[0] += v[0];
  m_box.min[1] += v[1];
  m_box.max[0] += v[0];
  m_box.max[1] += v[1];
  for (int i = 0; i < m_nSWPoint; ++i) {
    m_pSWPoint[i][0] += v[0];
    m_pSWPoint[i][1] += v[1];
  }
}

// Rotation, mirroring, scaling, shifting and matrix transforms recompute the box from the moved
// points, because the old box does not map onto the new one. With an empty buffer they do nothing.
void CGeCurve::Rotate(const double c[2], double angle) {
  if (!m_pSWPoint || m_nSWPoint <= 0) return;
  for (int i = 0; i < m_nSWPoint; ++i) P2D_Rot(c, angle, m_pSWPoint[i], m_pSWPoint[i]);
  CalcBox2d();
}

void CGeCurve::Mirror(const double p[2], const double d[2]) {
  if (!m_pSWPoint || m_nSWPoint <= 0) return;
  for (int i = 0; i < m_nSWPoint; ++i) P2D_Mirr(p, d, m_pSWPoint[i], m_pSWPoint[i]);
  CalcBox2d();
}

CGeShape2d* CGeCurve::Scale(const double base[2], const double f[2]) {
  // Returns null with no buffer. ReplaceEachCurve treats a null answer as keeping the entry.
  if (!m_pSWPoint || m_nSWPoint <= 0) return nullptr;
  for (int i = 0; i < m_nSWPoint; ++i) {
    m_pSWPoint[i][0] = base[0] + f[0] * (m_pSWPoint[i][0] - base[0]);
    m_pSWPoint[i][1] = base[1] + f[1] * (m_pSWPoint[i][1] - base[1]);
  }
  CalcBox2d();
  return this;
}

CGeShape2d* CGeCurve::Shift(const double p[2], const double q[2]) {
  if (!m_pSWPoint || m_nSWPoint <= 0) return nullptr;
  for (int i = 0; i < m_nSWPoint; ++i) P2D_Shift(p, m_pSWPoint[i], q, m_pSWPoint[i]);
  CalcBox2d();
  return this;
}

void CGeCurve::Transform(const double m[3][3]) {
  if (!m_pSWPoint || m_nSWPoint <= 0) return;
  for (int i = 0; i < m_nSWPoint; ++i) MAT33_MultPt(m, m_pSWPoint[i], m_pSWPoint[i]);
  CalcBox2d();
}

// ---- drawing ----

void CGeCurve::Draw(CDC* pDC, int bWhole) {
  // Draws the whole polyline when bWhole is set or the box lies inside the view, draws it clipped
  // otherwise, and skips it when the box misses the view.
  MakePoints();
  if (!pDC) return;
  if (!m_pSWPoint) Discrete(gGetCurveDicTol());
  CVurode* view = gGetVurode();
  if (!view) return;
  bool contained = false;
  if (IsOutsideView(view, contained)) return;
  if (!m_pSWPoint || m_nSWPoint <= 0) return;
  if (bWhole || contained)
    view->DrawPolyline(m_pSWPoint, m_nSWPoint, pDC);
  else
    view->ClipDrawPolyLine(m_pSWPoint, m_nSWPoint, pDC);
}

bool CGeCurve::IsOutsideView(CVurode* view, bool& contained) {
  contained = false;
  // Culling happens only in a 2D view with the box check on. Otherwise contained stays false, so
  // Draw clips unless bWhole is set.
  if (!view->IsView2D() || !view->GetCheckBoxFlag()) return false;
  _tagBox2D viewBox;
  view->GetViewBox(&viewBox);
  _tagBox2D box;
  GetBox2d(&box);
  if (!BOX2D_IsInt(&viewBox, &box, 1.0)) return true;
  contained = BOX2D_IsContain(&viewBox, &box, 1.0) != 0;
  return false;
}

void CGeCurve::DrawGL(COpenGLDC*, int) {
  MakePoints();
  if (!m_pSWPoint) Discrete(gGetCurveDicTol());
  // A line strip needs at least two points.
  if (!m_pSWPoint || m_nSWPoint < 2) return;
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < m_nSWPoint; ++i)
    glVertex2f(static_cast<float>(m_pSWPoint[i][0]), static_cast<float>(m_pSWPoint[i][1]));
  glEnd();
}

void CGeCurve::DrawNode(CDC*, int, int) {}

void CGeCurve::DrawEndNodes(CDC* pDC, const double start[2], const double end[2], int bStart,
                            int bEnd) {
  CVurode* view = gGetVurode();
  if (!pDC || !view) return;
  if (bStart) {
    const bool is2D = view->IsView2D() != 0;
    // The start marker is a circle of radius 4 pixels whose pen width and colour depend on whether
    // the view is 2D. The end marker is a 6-pixel square drawn with whatever pen is current.
    CPen pen(PS_SOLID, is2D ? 1 : 2, is2D ? RGB(0, 125, 0) : RGB(195, 0, 170));
    CPen* old = pDC->SelectObject(&pen);
    const CPoint s = view->WorldtoScreen(start);
    pDC->Ellipse(s.x - 4, s.y - 4, s.x + 4, s.y + 4);
    pDC->SelectObject(old);
  }
  if (bEnd) {
    const CPoint e = view->WorldtoScreen(end);
    pDC->Rectangle(e.x - 3, e.y - 3, e.x + 3, e.y + 3);
  }
}

void CGeCurve::ModifyStartPoint(const double*) {}

void CGeCurve::ModifyEndPoint(const double*) {}

// ---- picking ----

int CGeCurve::Pick(CPickRay& ray, int filter) {
  // The type mask is applied only when filter is set.
  if (filter && !(GetType() & ray.m_nTypeMask)) return 0;
  if (ray.m_b2D) {
    const double q[2] = {ray.m_ptOrigin[0], ray.m_ptOrigin[1]};
    _tagBox2D box;
    GetBox2d(&box);
    // The box test widens the box by the pick radius before the more costly nearest-point search.
    if (!BOX2D_IsPtIn(&box, q, ray.m_dRadius)) return 0;
    double nearPt[2];
    double t = 0.0;
    double dist = kNoValue;
    unsigned seg = 0;
    // The search starts at t = 0 on segment 1 (seg 0 is clamped), with dist at kNoValue as the
    // bound to beat. Only a distance strictly below the radius counts.
    if (!GetNearestPoint(q, nearPt, t, seg, dist) || !(dist < ray.m_dRadius)) return 0;
    // Keeps the smallest 2D distance seen across successive picks with the same ray.
    ray.m_dDist2D = std::min(ray.m_dDist2D, dist);
    return 1;
  }
  MakePoints();
  if (!m_pSWPoint || m_nSWPoint <= 0) return 0;
  double dist = 0.0;
  double param = 0.0;
  int index = 0;
  if (!SP2D_Pick3d(m_pSWPoint, m_nSWPoint, ray.m_ptOrigin, ray.m_vDir, ray.m_dRadius, dist,
                   param, index))
    return 0;
  // In 3D the result overwrites the ray's distance and parameter rather than keeping a minimum.
  ray.m_dDist3D = dist;
  ray.m_dParam = param;
  return 1;
}

int CGeCurve::Hit(CPickRay& ray, CGeHitResult& result) {
  // Unlike Pick, Hit always applies the type mask.
  if (!(GetType() & ray.m_nTypeMask)) return 0;
  double q[2];
  if (ray.m_b2D) {
    q[0] = ray.m_ptOrigin[0];
    q[1] = ray.m_ptOrigin[1];
    _tagBox2D box;
    GetBox2d(&box);
    if (!BOX2D_IsPtIn(&box, q, ray.m_dRadius)) return 0;
  } else {
    MakePoints();
    if (!m_pSWPoint || m_nSWPoint < 2) return 0;
    double dist = 0.0;
    double s = 0.0;
    int i = 0;
    if (!SP2D_Pick3d(m_pSWPoint, m_nSWPoint, ray.m_ptOrigin, ray.m_vDir, ray.m_dRadius, dist, s,
                     i))
      return 0;
    // The segment runs from point i-1 to point i; never read outside the buffer.
    if (i < 1 || i >= m_nSWPoint) return 0;
    // Turns the 3D pick into a plane point on buffer segment i-1..i at fraction s. For example, s
    // = 0.25 between (0,0) and (4,0) gives q = (1,0).
    q[0] = m_pSWPoint[i - 1][0] + s * (m_pSWPoint[i][0] - m_pSWPoint[i - 1][0]);
    q[1] = m_pSWPoint[i - 1][1] + s * (m_pSWPoint[i][1] - m_pSWPoint[i - 1][1]);
  }
  double nearPt[2];
  double t = 0.0;
  double dist = kNoValue;
  unsigned seg = 0;
  // The curve parameter, segment and hit point come from the same nearest-point search in both
  // modes.
  if (!GetNearestPoint(q, nearPt, t, seg, dist) || !(ray.m_dRadius > dist)) return 0;
  result.m_pCurve = this;
  result.m_nSeg = static_cast<int>(seg);
  result.m_dT = t;
  result.m_ptHit[0] = nearPt[0];
  result.m_ptHit[1] = nearPt[1];
  return 1;
}

// ---- discretisation ----

void CGeCurve::Discrete(double tol, CPoint2dArray* pts, double ang, bool refine) {
  // Points are appended as floats, so precision drops to single. Refinement with tol and ang runs
  // only when refine is set.
  MakePoints();
  if (!pts) return;
  for (int i = 0; i < m_nSWPoint; ++i) {
    tagPoint2d p;
    p.x = static_cast<float>(m_pSWPoint[i][0]);
    p.y = static_cast<float>(m_pSWPoint[i][1]);
    pts->Add(p);
  }
  if (refine) RefinePointStr(tol, ang, *pts);
}

void CGeCurve::Discrete(double tol, double ang) {
  CPoint2dArray pts;
  Discrete(tol, &pts, ang, true);
  const int n = static_cast<int>(pts.GetSize());
  // With fewer than two points the old buffer is kept untouched.
  if (n <= 1) return;
  AllocSWMem(n);
  for (int i = 0; i < n; ++i) {
    m_pSWPoint[i][0] = pts[i].x;
    m_pSWPoint[i][1] = pts[i].y;
  }
  CalcBox2d();
}

void CGeCurve::Discrete(double) {}

CGeCurve* CGeCurve::DiscreteToPLine(double tol, double ang) {
  CPoint2dArray pts;
  Discrete(tol, &pts, ang, true);
  // The caller owns the returned curve, which is null when geGenCurve makes none.
  CGeCurve* curve = geGenCurve(&pts);
  if (curve) curve->CalcBox2d();
  return curve;
}

void CGeCurve::DiscreteToElement(CGeCurve3dList* list) {
  if (!list) return;
  CGeCurveList self;
  self.AddTail(this);
  // Converts this curve alone through the list converter, with tolerance 0.
  CConvertEditor::CurveListToCurveList3D(&self, 0.0, *list);
}

int CGeCurve::GetDiscStep(double, double& step) {
  // A fixed step of 0.1, always reported as success.
  step = 0.1;
  return 1;
}

// ---- evaluation ----

int CGeCurve::GetSegmentCount() { return 1; }

void CGeCurve::GetStartPoint(double p[2]) {
  MakePoints();
  // p is left untouched when the buffer is empty.
  if (!m_pSWPoint || m_nSWPoint < 1) return;
  p[0] = m_pSWPoint[0][0];
  p[1] = m_pSWPoint[0][1];
}

void CGeCurve::GetEndPoint(double p[2]) {
  MakePoints();
  // Needs two points, so a one-point buffer leaves p untouched.
  if (!m_pSWPoint || m_nSWPoint < 2) return;
  p[0] = m_pSWPoint[m_nSWPoint - 1][0];
  p[1] = m_pSWPoint[m_nSWPoint - 1][1];
}

int CGeCurve::GetStartTan(double v[2]) {
  GetTanVecAt(0.0, v, 1);
  return 1;
}

int CGeCurve::GetEndTan(double v[2]) {
  // The tangent at t = 1 on the last segment; max keeps the segment at least 1.
  GetTanVecAt(1.0, v, ValidSegment(static_cast<unsigned>(std::max(GetSegmentCount(), 1))));
  return 1;
}

void CGeCurve::GetPointAt(double, double*, unsigned) {}

int CGeCurve::GetPointEx(double t, double p[2]) {
  GetPointAt(t, p, 1);
  return 1;
}

void CGeCurve::GetTanVecAt(double, double*, unsigned) {}

void CGeCurve::EvPos(double, double*, unsigned) {}

void CGeCurve::Ev1Der(double, double*, double*, unsigned) {}

void CGeCurve::Ev2Der(double, double*, double*, double*, unsigned) {}

int CGeCurve::GetNearestPoint(const double pt[2], double nearPt[2], double& t, unsigned& seg,
                              double& dist) {
  // Searches only the given segment, starting at the given t. t and dist change only when a nearer
  // point is found, so the caller must seed dist high. nearPt ends as the last evaluated point,
  // not necessarily the best one.
  seg = ValidSegment(seg);
  const bool closed = IsClosed(0.01) != 0;
  double cur = t;
  for (int round = 0; round < 32; ++round) {
    double v[2] = {0.0, 0.0};
    GetPointAt(cur, nearPt, seg);
    GetTanVecAt(cur, v, seg);
    const double w[2] = {pt[0] - nearPt[0], pt[1] - nearPt[1]};
    const double d = std::hypot(w[0], w[1]);
    // Worked example: for a segment evaluated as (10t, 0) with tangent (10, 0) and pt (3, 1) from
    // cur 0, w = (3, 1), h = 3 and next = 0.3. The next round gives w = (0, 1) and h = 0, so it
    // returns 1 with t = 0.3 and dist = 1.
    if (d < dist) {
      t = cur;
      dist = d;
    }
    if (d < 0.01) return 1;
    const double e = std::hypot(v[0], v[1]);
    // A tangent of near-zero length gives no direction to step in, so the search fails.
    if (e < 1e-6) return 0;
    v[0] /= e;
    v[1] /= e;
    const double h = v[0] * w[0] + v[1] * w[1];
    if (std::fabs(h) < 0.01) return 1;
    double next = cur + h / e;
    // Closed curves wrap once into [0, 1]; open curves are clamped to the ends.
    if (closed) {
      if (next < 0.0)
        next += 1.0;
      else if (next > 1.0)
        next -= 1.0;
    } else {
      next = std::clamp(next, 0.0, 1.0);
    }
    const double dx = (next - cur) * v[0];
    const double dy = (next - cur) * v[1];
    // Stops when the step moves less than 0.01 along the tangent.
    if (dx * dx + dy * dy < 0.0001) return 1;
    cur = next;
  }
  return 0;
}

void CGeCurve::NearerEnd(const double pt[2], const double start[2], const double end[2],
                         double nearPt[2], double& t, double& dist) {
  const double toStart = std::hypot(pt[0] - start[0], pt[1] - start[1]);
  const double toEnd = std::hypot(pt[0] - end[0], pt[1] - end[1]);
  // With pt at (1,0), start (0,0) and end (2,0), both distances are 1 and the end wins, with t =
  // 1.
  const double* best = end;  // ties go to the end
  t = 1.0;
  dist = toEnd;
  if (toEnd > toStart) {
    best = start;
    t = 0.0;
    dist = toStart;
  }
  nearPt[0] = best[0];
  nearPt[1] = best[1];
}

// Seeks a t where the vector from `from` to the curve is parallel to the first derivative, that
// is, where Cross(w, d1) = 0. It does so by Newton steps on c squared, whose derivative is
// 2c·Cross(w, d2). On success it returns 1 and writes t, seg and the touch point.
int CGeCurve::SolveTangentParam(double& t, int& seg, const double from[2], double touch[2]) {
  const unsigned s = ValidSegment(seg > 0 ? static_cast<unsigned>(seg) : 0u);
  double cur = t;
  for (int round = 0; round < 32; ++round) {
    double p[2], d1[2], d2[2];
    Ev2Der(cur, p, d1, d2, s);
    const double w[2] = {p[0] - from[0], p[1] - from[1]};
    const double c = Cross(w, d1);
    const double fd = 2.0 * c * Cross(w, d2);
    if (std::fabs(fd) < 0.0001) return 0;
    double next = cur - c * c / fd;
    // A step past an end is replaced by bisection toward the other side. For example, cur 0.4 with
    // next > 1 becomes 0.2.
    if (next > 1.0)
      next = cur / 2.0;
    else if (next < 0.0)
      next = (cur + 1.0) / 2.0;
    if (std::fabs(next - cur) < 1e-6 || c * c < 1e-6) {
      const bool atEnd = std::fabs(next) < 1e-6 || std::fabs(next - 1.0) < 1e-6;
      // Converging onto an end while c is still non-zero means there is no real tangency, so it
      // fails.
      if (atEnd && c * c > 1e-6) return 0;
      t = next;
      seg = static_cast<int>(s);
      Ev2Der(next, touch, d1, d2, s);
      return 1;
    }
    cur = next;
  }
  return 0;
}

int CGeCurve::GetTanPt(const double*, double&, int&, double*) { return 0; }

int CGeCurve::EvParam(double, double&, unsigned&) { return 0; }

double CGeCurve::EvArcLength(double, double, unsigned) { return 0.0; }

double CGeCurve::EvTotalArcLength() { return 0.0; }

// The base total length is 0, so the base answers 0 for any non-negative length.
int CGeCurve::IsLongerThan(double length) { return EvTotalArcLength() > length ? 1 : 0; }

// Applies the shoelace formula, treating the buffer as closed; counter-clockwise order is
// positive. For the square (0,0), (1,0), (1,1), (0,1) the sum is 2, so the area is 1.
double CGeCurve::EvArea() {
  MakePoints();
  if (!m_pSWPoint || m_nSWPoint < 2) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < m_nSWPoint; ++i) {
    const double* a = m_pSWPoint[i];
    const double* b = m_pSWPoint[(i + 1) % m_nSWPoint];
    sum += a[0] * b[1] - b[0] * a[1];
  }
  return 0.5 * sum;
}

// The base ignores tol and returns the stored flag.
int CGeCurve::IsClosed(double) { return m_nClosed; }

void CGeCurve::Reverse() {
  MakePoints();
  // Reverses only the buffer points.
  if (m_pSWPoint && m_nSWPoint > 1) SP2D_Reverse(m_pSWPoint, m_nSWPoint);
}

CGeCurve* CGeCurve::Offset(double) { return nullptr; }

void CGeCurve::Split(double, CGeCurve**, int, int) {}

void CGeCurve::BiArcAppx(double, CGeCurveList* list) {
  if (!list) return;
  // The base Copy returns null, so nothing is appended unless Copy is overridden.
  if (CGeCurve* copy = Copy()) list->AddTail(copy);
}

// ---- free functions ----

CGeCurve* CreateCurve(int type) {
  // Returns a new, empty curve of the given type, owned by the caller, or null for an unknown
  // code.
  switch (type) {
    case GE_TYPE_LINE:
      return new CGeLine;
    case GE_TYPE_ARC:
      return new CGeArc;
    case GE_TYPE_CIRCLE:
      return new CGeCircle;
    case GE_TYPE_ELLIPSE:
      return new CGeEllipse;
    case GE_TYPE_BEZIER:
      return new CGeBezier;
    case GE_TYPE_POLYLINE:
      return new CGePolyline;
    case GE_TYPE_COMBCURVE:
      return new CGeCombCurve;
    default:
      return nullptr;
  }
}

// Gives the length from the start to t. Single-segment types use EvArcLength(0, t, 1). Bezier and
// polyline measure from (0, segment 1) to (t, seg). Any other type, including the composite, gives
// 0.
double geCurveLength(CGeCurve* curve, double t, unsigned seg) {
  if (!curve) return 0.0;
  switch (curve->GetType()) {
    case GE_TYPE_LINE:
    case GE_TYPE_ARC:
    case GE_TYPE_CIRCLE:
    case GE_TYPE_ELLIPSE:
      return curve->EvArcLength(0.0, t, 1);
    case GE_TYPE_BEZIER:
      return static_cast<CGeBezier*>(curve)->EvArcLength(0.0, 1, t, seg);
    case GE_TYPE_POLYLINE:
      return static_cast<CGePolyline*>(curve)->EvArcLength(0.0, 1, t, seg);
    default:
      return 0.0;
  }
}
