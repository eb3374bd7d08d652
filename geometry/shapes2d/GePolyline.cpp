/*
 * Keeps a polyline as a chain of 2D vertices in m_pSWPoint and m_nSWPoint, where segment seg runs
 * from vertex seg-1 to vertex seg and segments are numbered from 1. Each Create overload replaces
 * the vertex buffer and brings the bounding box up to date. Most editing routines build a new
 * vertex list first and then pass it to Create. Evaluation takes a segment number and a parameter
 * t local to that segment. Global positions and arc lengths are found by walking the segments in
 * order. Serialize and the editors finish all reading and copying before they replace the buffer.
 */
#include "geometry/shapes2d/GePolyline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/shapes2d/GeBezier.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/shapes2d/SnapAt.h"
#include "platform/numora/PlaneMath.h"

IMPLEMENT_SERIAL(CGePolyline, CObject, GE_SCHEMA_2D)

namespace {

using planemath::kNoValue;
// Slack of the arc-length search: lengths within it count as reached.
constexpr double kLengthSlack = 0.1;
// Angle under which Lean keeps a vertex: 170 degrees.
constexpr double kLeanAngle = 2.9670597283898;

using planemath::Dist;

using Points = std::vector<std::array<double, 2>>;

// Presents the vector's storage as the rows of double[2] that the buffer routines take. This
// depends on std::array<double,2> being laid out as two doubles side by side.
const double (*Data(const Points& v))[2] { return reinterpret_cast<const double(*)[2]>(v.data()); }

}  // namespace

CGePolyline::CGePolyline() = default;

CGePolyline::CGePolyline(int n) { AllocSWMem(n); }

CGePolyline::~CGePolyline() = default;

void CGePolyline::Serialize(CArchive& ar) {
  CGeCurve::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(m_nSWPoint);
    for (int i = 0; i < m_nSWPoint; ++i) ar << m_pSWPoint[i][0] << m_pSWPoint[i][1];
    return;
  }
  int32_t n = 0;
  // On file, each vertex takes 16 bytes (two doubles). A count of 1000 therefore needs at least
  // 16000 bytes left in the archive.
  ar >> n;
  // A count the remaining bytes cannot hold is a damaged or hostile file.
  if (n < 0 || static_cast<ULONGLONG>(n) * 16u > ar.GetBytesRemaining())
    AfxThrowArchiveException(CArchiveException::endOfFile);
  // All vertices are read into this temporary. A read that throws partway therefore leaves the
  // current vertices as they were.
  Points pts(static_cast<size_t>(n));
  for (auto& p : pts) {
    ar >> p[0] >> p[1];
    ar.CheckFinite(p[0], p[1]);
  }
  // The old buffer is released only after every pair has been read.
  delete[] m_pSWPoint;
  m_pSWPoint = nullptr;
  m_nSWPoint = 0;
  CopySWPoint(Data(pts), n);
  CalcBox2d();
}

int CGePolyline::GetType() const { return GE_TYPE_POLYLINE; }

CGePolyline* CGePolyline::Copy() {
  // A chain with fewer than two vertices has no copy.
  if (!m_pSWPoint || m_nSWPoint < 2) return nullptr;
  auto* copy = new CGePolyline;
  copy->Create(m_nSWPoint, m_pSWPoint);
  // Create sets the closed flag only when the ends coincide, so the source's flag is copied across
  // here.
  copy->m_nClosed = m_nClosed;
  return copy;
}

// ---- construction and vertices ----

int CGePolyline::Create(int n, const double pts[][2]) {
  // At least two points are needed. When there are fewer, the buffer stays unchanged, but the box
  // is still recomputed.
  const bool ok = pts && n >= 2;
  if (ok) {
    // The points may lie in the buffer about to be replaced.
    const Points copy(reinterpret_cast<const std::array<double, 2>*>(pts),
                      reinterpret_cast<const std::array<double, 2>*>(pts) + n);
    CopySWPoint(Data(copy), n);
    // Ends within 0.0001 mark the chain closed. If the ends are apart, the flag keeps whatever
    // value it had.
    if (Dist(copy[0].data(), copy[n - 1].data()) < 0.0001) m_nClosed = 1;
  }
  CalcBox2d();
  return ok ? 1 : 0;
}

int CGePolyline::Create(CPoint2dArray* pts) {
  if (!pts) return 0;
  delete[] m_pSWPoint;
  m_pSWPoint = nullptr;
  m_nSWPoint = 0;
  // This overload clears the chain before checking the count, unlike the array overload. The box
  // is then grown vertex by vertex as they are copied.
  BOX2D_Init0(&m_box);
  const int n = static_cast<int>(pts->GetSize());
  // One point or none make no chain: no vertices at all, never a count without a buffer.
  if (n < 2) return 0;
  AllocSWMem(n);
  for (int i = 0; i < n; ++i) {
    m_pSWPoint[i][0] = (*pts)[i].x;
    m_pSWPoint[i][1] = (*pts)[i].y;
    BOX2D_Extend(&m_box, m_pSWPoint[i]);
  }
  return 1;
}

// Indices out of range are ignored. The box is not updated here, which is why ModifyStartPoint and
// ModifyEndPoint call CalcBox2d afterwards.
void CGePolyline::SetPoint(int i, const double p[2]) {
  if (!m_pSWPoint || i < 0 || i >= m_nSWPoint) return;
  m_pSWPoint[i][0] = p[0];
  m_pSWPoint[i][1] = p[1];
}

void CGePolyline::GetPoint(int i, double p[2]) {
  if (!m_pSWPoint || i < 0 || i >= m_nSWPoint) return;
  p[0] = m_pSWPoint[i][0];
  p[1] = m_pSWPoint[i][1];
}

void CGePolyline::GetPoint(int i, Position& p) {
  if (!m_pSWPoint || i < 0 || i >= m_nSWPoint) return;
  p.Set2(m_pSWPoint[i]);
}

void CGePolyline::GetStartPoint(double p[2]) { GetPoint(0, p); }

// With no vertices the index is -1, so GetPoint leaves p unchanged.
void CGePolyline::GetEndPoint(double p[2]) { GetPoint(m_nSWPoint - 1, p); }

void CGePolyline::ModifyStartPoint(const double p[2]) {
  if (!m_pSWPoint || m_nSWPoint < 1) return;
  SetPoint(0, p);
  CalcBox2d();
}

void CGePolyline::ModifyEndPoint(const double p[2]) {
  if (!m_pSWPoint || m_nSWPoint < 1) return;
  SetPoint(m_nSWPoint - 1, p);
  CalcBox2d();
}

// Copies vertices first through last, both included. Because first < last is required, the piece
// has at least two vertices. For example, first=1 and last=3 gives three vertices.
CGePolyline* CGePolyline::ToPolyline(unsigned first, unsigned last) {
  if (!m_pSWPoint || !(first < last) || last >= static_cast<unsigned>(m_nSWPoint)) return nullptr;
  auto* piece = new CGePolyline;
  piece->Create(static_cast<int>(last - first + 1), m_pSWPoint + first);
  return piece;
}

// Swaps segment seg for a cubic Bezier and keeps the vertices on either side as polylines. With 5
// vertices and seg=2, the parts are vertices 0–1, then a Bezier from vertex 1 to vertex 2, then
// vertices 2–4. When seg is 1 there is no leading piece, and when seg is the last segment there is
// no trailing piece. These guards prevent ToPolyline from being asked for a single vertex.
CGeCombCurve* CGePolyline::ToBezier(unsigned seg) {
  if (!HasSegment(seg)) return nullptr;
  auto* comb = new CGeCombCurve;
  comb->m_nClosed = m_nClosed;
  if (seg >= 2) comb->AddTail(ToPolyline(0, seg - 1), 0);
  comb->AddTail(geGenBezierFrmLine(m_pSWPoint[seg - 1], m_pSWPoint[seg]), 0);
  if (static_cast<int>(seg) < m_nSWPoint - 1)
    comb->AddTail(ToPolyline(seg, static_cast<unsigned>(m_nSWPoint - 1)), 0);
  return comb;
}

// ---- evaluation ----

int CGePolyline::GetSegmentCount() { return m_nSWPoint > 0 ? m_nSWPoint - 1 : 0; }

bool CGePolyline::HasSegment(unsigned seg) const {
  // Valid segment numbers are 1 to m_nSWPoint-1, so a chain of n vertices has n-1 segments.
  return m_pSWPoint && seg >= 1 && static_cast<int>(seg) < m_nSWPoint;
}

void CGePolyline::GetPointAt(double t, double p[2], unsigned seg) {
  if (HasSegment(seg)) L2D_GetPnt(m_pSWPoint[seg - 1], m_pSWPoint[seg], t, p);
}

void CGePolyline::EvPos(double t, double p[2], unsigned seg) { GetPointAt(t, p, seg); }

// The result is the segment vector without normalising, so its length is the segment's length. For
// vertices (0,0),(1,0),(1,0),(2,0), segment 2 has zero length and gets q[3]-q[1]=(1,0). A zero
// last segment instead takes the segment before it. On a two-vertex chain whose vertices coincide,
// the result stays zero.
void CGePolyline::GetTanVecAt(double, double v[2], unsigned seg) {
  if (!HasSegment(seg)) return;
  const int i = static_cast<int>(seg);
  const double(*q)[2] = m_pSWPoint;
  v[0] = q[i][0] - q[i - 1][0];
  v[1] = q[i][1] - q[i - 1][1];
  if (std::hypot(v[0], v[1]) >= 1e-6) return;
  // A zero-length segment borrows the direction of its neighbourhood.
  if (i + 1 < m_nSWPoint) {
    v[0] = q[i + 1][0] - q[i - 1][0];
    v[1] = q[i + 1][1] - q[i - 1][1];
  } else if (i >= 2) {
    v[0] = q[i - 1][0] - q[i - 2][0];
    v[1] = q[i - 1][1] - q[i - 2][1];
  }
}

void CGePolyline::Ev1Der(double t, double p[2], double d1[2], unsigned seg) {
  if (!HasSegment(seg)) return;
  GetTanVecAt(t, d1, seg);
  // For a segment of nonzero length, start + t·d1 reaches the segment's end vertex at t=1.
  p[0] = m_pSWPoint[seg - 1][0] + t * d1[0];
  p[1] = m_pSWPoint[seg - 1][1] + t * d1[1];
}

void CGePolyline::Ev2Der(double t, double p[2], double d1[2], double d2[2], unsigned seg) {
  if (!HasSegment(seg)) return;
  Ev1Der(t, p, d1, seg);
  // Straight segments have no curvature.
  d2[0] = 0.0;
  d2[1] = 0.0;
}

int CGePolyline::GetPointEx(double t, double p[2]) {
  if (!m_pSWPoint || m_nSWPoint < 2) return 0;
  // The t from 0 to 1 spans the whole chain, and every segment gets an equal share whatever its
  // length. With 5 vertices and t=0.6, c=2.4 and k=2, giving segment 3 at local parameter 0.4.
  // When t=1, c=4 reaches the last index, so the end point is returned.
  const double c = (m_nSWPoint - 1) * t;
  const double k = std::trunc(c);
  if (k >= m_nSWPoint - 1)
    GetEndPoint(p);
  else if (k >= 0.0)
    GetPointAt(c - k, p, static_cast<unsigned>(k) + 1);
  return 1;
}

int CGePolyline::GetNearestPoint(const double pt[2], double nearPt[2], double& t, unsigned& seg,
                                 double& dist) {
  if (!m_pSWPoint || m_nSWPoint < 2) return 0;
  int s = 0;
  // If no projection is found, the nearer end is used instead. The segment is 1 when the start
  // wins and the last segment otherwise.
  if (SP2D_PrjPnt(m_pSWPoint, m_nSWPoint, pt, nearPt, t, s)) {
    seg = static_cast<unsigned>(s);
  } else {
    NearerEnd(pt, m_pSWPoint[0], m_pSWPoint[m_nSWPoint - 1], nearPt, t, dist);
    seg = t == 0.0 ? 1u : static_cast<unsigned>(m_nSWPoint - 1);
  }
  // The plain distance to the chosen point replaces any value NearerEnd wrote.
  dist = Dist(pt, nearPt);
  return 1;
}

int CGePolyline::IsClosed(double tol) {
  // This test is purely geometric and does not look at m_nClosed.
  if (!m_pSWPoint || m_nSWPoint < 2) return 0;
  return Dist(m_pSWPoint[0], m_pSWPoint[m_nSWPoint - 1]) < tol ? 1 : 0;
}

// ---- lengths ----

double CGePolyline::EvArcLength(double t1, unsigned i1, double t2, unsigned i2) {
  // Measures from t1 on segment i1 to t2 on segment i2. It adds the rest of i1 from a to vertex
  // i1, every full segment in between, and the part of i2 from its start to b. For vertices
  // (0,0),(1,0),(1,1),(0,1) with t1=0.5 on segment 1 and t2=0.5 on segment 3, this is 0.5+1+0.5=2.
  if (!HasSegment(i1) || !HasSegment(i2) || i2 < i1) return 0.0;
  double a[2], b[2];
  GetPointAt(t1, a, i1);
  GetPointAt(t2, b, i2);
  if (i1 == i2) return Dist(a, b);
  double len = Dist(a, m_pSWPoint[i1]);
  for (unsigned i = i1 + 1; i < i2; ++i) len += Dist(m_pSWPoint[i - 1], m_pSWPoint[i]);
  return len + Dist(m_pSWPoint[i2 - 1], b);
}

double CGePolyline::EvArcLength(double t1, double t2, unsigned seg) {
  // Always measures from segment 1, so t1 is a position on the first segment.
  return EvArcLength(t1, 1, t2, seg);
}

double CGePolyline::EvTotalArcLength() {
  // With fewer than two vertices, segment 0 fails HasSegment and the length is 0.
  return EvArcLength(0.0, 1, 1.0, static_cast<unsigned>(std::max(m_nSWPoint - 1, 0)));
}

int CGePolyline::IsLongerThan(double length) {
  double len = 0.0;
  // Stops at the first prefix that exceeds length, so a long chain is not summed in full.
  for (int i = 1; i < m_nSWPoint; ++i) {
    len += Dist(m_pSWPoint[i - 1], m_pSWPoint[i]);
    if (len > length) return 1;
  }
  return length < len ? 1 : 0;
}

int CGePolyline::EvParam(double length, double& t, unsigned& seg) {
  double len = length;
  if (!geWrapArcLength(len, EvTotalArcLength(), IsClosed(0.01) != 0)) return 0;
  // A length before the start means the start, as on every other curve.
  if (len < 0.0) len = 0.0;
  // A segment is accepted when len lies between run and just under run+d+slack. For segments of
  // lengths 3 and 4, len=5 gives t=(5-3)/4=0.5 on segment 2, and len=3.05 gives t=1 on segment 1.
  // A zero-length segment is chosen only within the slack of its start, where t is set to 1. This
  // means d is never used as a divisor when it is zero.
  double run = 0.0;
  for (int i = 1; i < m_nSWPoint; ++i) {
    const double d = Dist(m_pSWPoint[i - 1], m_pSWPoint[i]);
    if (len >= run && run + d > len - kLengthSlack) {
      t = std::fabs(run + d - len) <= kLengthSlack ? 1.0 : (len - run) / d;
      seg = static_cast<unsigned>(i);
      return 1;
    }
    run += d;
  }
  // No segment (or no usable length): nothing was found, so say so.
  return 0;
}

// ---- discretisation: the vertices are the buffer ----

void CGePolyline::Discrete(double tol, CPoint2dArray* pts, double ang, bool refine) {
  // The vertices are appended as floats to whatever pts already holds, and nothing is cleared
  // first.
  if (!pts || !m_pSWPoint || m_nSWPoint < 2) return;
  for (int i = 0; i < m_nSWPoint; ++i) {
    tagPoint2d p;
    p.x = static_cast<float>(m_pSWPoint[i][0]);
    p.y = static_cast<float>(m_pSWPoint[i][1]);
    pts->Add(p);
  }
  if (refine) RefinePointStr(tol, ang, *pts);
}

void CGePolyline::Discrete(double, double) {}

void CGePolyline::Discrete(double) {}

// The step is one part per vertex; for example, 4 vertices give 0.25.
int CGePolyline::GetDiscStep(double, double& step) {
  step = m_nSWPoint <= 0 ? 1.0 : 1.0 / m_nSWPoint;
  return 1;
}

// ---- editing ----

void CGePolyline::FilterRepeatPoint(double tol) {
  if (!m_pSWPoint || m_nSWPoint <= 2) return;
  Points kept;
  for (int i = 0; i < m_nSWPoint; ++i) {
    // Of a run of near-coincident vertices only the last stays.
    if (i + 1 < m_nSWPoint && Dist(m_pSWPoint[i], m_pSWPoint[i + 1]) <= tol) continue;
    kept.push_back({m_pSWPoint[i][0], m_pSWPoint[i][1]});
  }
  Create(static_cast<int>(kept.size()), Data(kept));
}

void CGePolyline::Lean(double tol) {
  // A single vertex would not survive the round trip through the point-string form.
  if (!m_pSWPoint || m_nSWPoint < 2) return;
  CPoint2dArray pts;
  for (int i = 0; i < m_nSWPoint; ++i) {
    tagPoint2d p;
    p.x = static_cast<float>(m_pSWPoint[i][0]);
    p.y = static_cast<float>(m_pSWPoint[i][1]);
    pts.Add(p);
  }
  // Vertices meeting at an angle under 170 degrees are kept. The round trip through floats leaves
  // the remaining vertices in single precision.
  RefinePointStr(tol, kLeanAngle, pts);
  Create(&pts);
}

void CGePolyline::DelMainNode(unsigned i) {
  const int n = m_nSWPoint;
  if (!m_pSWPoint || n < 3 || static_cast<int>(i) >= n) return;
  // In a closed chain the first and last vertex are the same point, so neither can be deleted on
  // its own.
  if (IsClosed(0.01)) {
    if (i == 0 || static_cast<int>(i) == n - 1) return;
    if (n == 4) {
      // A closed triangle loses a corner: what stays is the edge between the other two.
      const double pts[2][2] = {{m_pSWPoint[0][0], m_pSWPoint[0][1]},
                                {m_pSWPoint[i == 1 ? 2 : 1][0], m_pSWPoint[i == 1 ? 2 : 1][1]}};
      Create(2, pts);
      m_nClosed = 0;
      return;
    }
  }
  // Requiring n ≥ 3 ensures that at least two vertices remain.
  Points kept;
  for (int k = 0; k < n; ++k)
    if (k != static_cast<int>(i)) kept.push_back({m_pSWPoint[k][0], m_pSWPoint[k][1]});
  Create(static_cast<int>(kept.size()), Data(kept));
}

void CGePolyline::DelMainNode(const unsigned* list, int m) {
  const int n = m_nSWPoint;
  // Allowing m < n-1 entries leaves at least two vertices even when every entry is distinct.
  if (!m_pSWPoint || n < 3 || !list || m < 0 || m >= n - 1) return;
  const auto listed = [&](int idx) {
    return std::find(list, list + m, static_cast<unsigned>(idx)) != list + m;
  };
  const bool closeAgain = IsClosed(0.01) && listed(0) && listed(n - 1);
  Points kept;
  for (int k = 0; k < n; ++k)
    if (!listed(k)) kept.push_back({m_pSWPoint[k][0], m_pSWPoint[k][1]});
  // When both ends of a closed chain were removed, the first kept vertex is appended again to
  // close it. This is skipped when only two remain, since closing would retrace the one edge.
  if (closeAgain && !kept.empty() && kept.size() != 2) kept.push_back(kept.front());
  Create(static_cast<int>(kept.size()), Data(kept));
}

// Adjacent pieces share their cut vertex. With 6 vertices and idx {2,4}, the pieces are 0–2, 2–4
// and 4–5. With idx {4,2}, the second cut is skipped, giving 0–4 and 4–5.
void CGePolyline::SplitInNode(const int* idx, int m, CGeCurveList* list) {
  if (!list || !m_pSWPoint || m_nSWPoint <= 0) return;
  const auto emit = [&](int from, int to) {
    if (to - from + 1 <= 1) return;
    auto* piece = new CGePolyline;
    piece->Create(to - from + 1, m_pSWPoint + from);
    list->AddTail(piece);
  };
  int prev = 0;
  for (int k = 0; idx && k < m; ++k) {
    const int cut = idx[k];
    // Zeros, repeats and indices past the end cut nothing.
    if (cut <= prev || cut >= m_nSWPoint) continue;
    emit(prev, cut);
    prev = cut;
  }
  emit(prev, m_nSWPoint - 1);
}

void CGePolyline::Split(double t, CGeCurve* out[2], int seg, int) {
  out[0] = nullptr;
  out[1] = nullptr;
  const int n = m_nSWPoint;
  if (!m_pSWPoint || seg < 1 || seg > n - 1 || !(t >= -1e-6 && t <= 1.000001)) return;
  // A cut at the very start or the very end would leave one side empty, so in that case no pieces
  // are made.
  if ((t < 1e-6 && seg == 1) || (t > 0.999999 && seg == n - 1)) return;
  double cut[2];
  L2D_GetPnt(m_pSWPoint[seg - 1], m_pSWPoint[seg], t, cut);
  Points first, second;
  for (int k = 0; k < seg; ++k) first.push_back({m_pSWPoint[k][0], m_pSWPoint[k][1]});
  // The cut point is added only where it differs from the neighbouring vertex. At t≈0 it would
  // repeat vertex seg-1, and at t≈1 it would repeat vertex seg.
  if (t > 1e-6) first.push_back({cut[0], cut[1]});
  if (t < 0.999999) second.push_back({cut[0], cut[1]});
  for (int k = seg; k < n; ++k) second.push_back({m_pSWPoint[k][0], m_pSWPoint[k][1]});
  const auto make = [](const Points& pts) -> CGeCurve* {
    if (pts.size() < 2) return nullptr;
    auto* piece = new CGePolyline;
    if (!piece->Create(static_cast<int>(pts.size()), Data(pts))) {
      delete piece;
      return nullptr;
    }
    // Each piece passes through Lean, which also changes its coordinates to single precision.
    piece->Lean(1e-6);
    return piece;
  };
  out[0] = make(first);
  out[1] = make(second);
}

void CGePolyline::BiArcAppx(double tol, CGeCurveList* list) {
  if (m_pSWPoint) geBiarcsToList(m_pSWPoint, m_nSWPoint, tol, list);
}

// ---- drawing, picking and snapping ----

void CGePolyline::DrawNode(CDC* pDC, int bStart, int bEnd) {
  if (!gGetVurode() || !pDC || !m_pSWPoint) return;
  // The last vertex is not drawn when it lies on the start of a closed chain, or when the caller
  // asks for no end marker.
  const bool skipLast = IsClosed(0.01) || !bEnd;
  for (int i = 0; i < m_nSWPoint; ++i) {
    if (i == m_nSWPoint - 1 && skipLast) break;
    // The start marker is the base's circle; every other vertex gets its square.
    if (i == 0)
      DrawEndNodes(pDC, m_pSWPoint[0], m_pSWPoint[0], bStart, 0);
    else
      DrawEndNodes(pDC, m_pSWPoint[i], m_pSWPoint[i], 0, 1);
  }
}

// 2D picks and hits are the base's; in 3D a pick must beat the ray's best distance, and a
// hit records where it met the chain.
int CGePolyline::Pick(CPickRay& ray, int filter) {
  if (ray.m_b2D) return CGeCurve::Pick(ray, filter);
  // The type mask is checked only when filter is set.
  if (filter && !(GetType() & ray.m_nTypeMask)) return 0;
  if (!m_pSWPoint || m_nSWPoint < 2) return 0;
  double d = 0.0, t = 0.0;
  int index = 0;
  if (!SP2D_Pick3d(m_pSWPoint, m_nSWPoint, ray.m_ptOrigin, ray.m_vDir, ray.m_dRadius, d, t, index))
    return 0;
  if (!(d < ray.m_dDist3D)) return 0;
  ray.m_dDist3D = d;
  ray.m_dParam = t;
  return 1;
}

int CGePolyline::Hit(CPickRay& ray, CGeHitResult& result) {
  if (ray.m_b2D) return CGeCurve::Hit(ray, result);
  if (!(GetType() & ray.m_nTypeMask)) return 0;
  if (!m_pSWPoint || m_nSWPoint < 2) return 0;
  double d = 0.0, t = 0.0;
  int index = 0;
  if (!SP2D_Pick3d(m_pSWPoint, m_nSWPoint, ray.m_ptOrigin, ray.m_vDir, ray.m_dRadius, d, t, index))
    return 0;
  // The index SP2D_Pick3d returns is used as a segment number, so it must name a real segment.
  if (!HasSegment(static_cast<unsigned>(index))) return 0;
  result.m_pCurve = this;
  result.m_nSeg = index;
  result.m_dT = t;
  GetPointAt(t, result.m_ptHit, static_cast<unsigned>(index));
  ray.m_dDist3D = d;
  ray.m_dParam = t;
  return 1;
}

// Each segment is tried in this order: ends, midpoint, perpendicular foot from the reference
// point, then the nearest point to the cursor. The first candidate within the snap distance ends
// the search. Only the first segment also offers its start, so each vertex is offered once.
int CGePolyline::GetSnapPos(CSnapAt* snap, CSnapResult& result) {
  if (!snap || !snap->m_pKXGlobal || !snap->m_pVurode || !m_pSWPoint) return 0;
  const int before = result.GetSize();
  const int mask = snap->m_nMask;
  const double c[2] = {snap->m_pos.x, snap->m_pos.y};
  double ref[2];
  const bool hasRef = snap->GetRefPoint(ref);
  // Offers a point within the snap distance (true: the search ends) or, with the alignment
  // flag, one aligned with the cursor.
  const auto offer = [&](const double q[2], void (CSnapResult::*push)(const double*, DBIUnknown*)) {
    if (snap->IsWithin(q)) {
      (result.*push)(q, nullptr);
      return true;
    }
    if (snap->m_bAlign && snap->IsAligned(q)) (result.*push)(q, nullptr);
    return false;
  };
  for (int i = 1; i < m_nSWPoint; ++i) {
    const double* a = m_pSWPoint[i - 1];
    const double* b = m_pSWPoint[i];
    if (mask & SNAP_END) {
      if (i == 1 && offer(a, &CSnapResult::PushBackEnd)) break;
      if (offer(b, &CSnapResult::PushBackEnd)) break;
    }
    if (mask & SNAP_MID) {
      const double mid[2] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])};
      if (offer(mid, &CSnapResult::PushBackMid)) break;
    }
    double foot[2];
    if ((mask & SNAP_PERP) && hasRef && L2D_PrjPntEx(a, b, ref, foot)) {
      const double u = L2D_GetParam(a, b, foot);
      // A foot is accepted only when it lies on the segment itself, with u in [0,1], and not on
      // the line extended beyond it.
      if (u >= 0.0 && u <= 1.0 && snap->IsWithin(foot)) {
        result.PushBackPerp(foot);
        break;
      }
    }
    if ((mask & SNAP_NEAR) && L2D_PrjPntEx(a, b, c, foot)) {
      const double u = L2D_GetParam(a, b, foot);
      if (u >= 0.0 && u <= 1.0 && snap->IsWithin(foot)) {
        result.PushBackNear(foot);
        break;
      }
    }
  }
  // Success means at least one entry was added, including candidates that are only aligned with
  // the cursor.
  return result.GetSize() > before ? 1 : 0;
}
