/*
 * Keeps a closed chain of member curves in m_CurveList, owned and freed by the loop. Area,
 * orientation, point and loop containment and simplicity are answered from the discretised point
 * buffer, which is filled with Discrete whenever it is empty. Other methods rearrange the chain:
 * they reverse it; move its start to a node, a nearest point or a parameter by splitting one
 * member and rotating the list; flatten composites and polylines; replace arcs by chords or
 * tangent pairs; and close small gaps. geLoopExactArea sums closed-form shares per member instead
 * of using the buffer. Nearly every member function calls MakePoints before touching the list or
 * buffer.
 */
#include "geometry/shapes2d/GeLoop.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "geometry/shapes2d/ExactArea.h"
#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "geometry/tools/BezierToArc.h"
#include "platform/numora/PlaneMath.h"

IMPLEMENT_SERIAL(CGeLoop, CGeCombCurve, GE_SCHEMA_2D)

namespace {

using planemath::kNoValue;
// The angle in radians between a node's start tangent and its reversed end tangent above which
// AdjustStartPointToOuterNode takes the node as nearly straight.
constexpr double kSmoothNode = 2.8797932657906933;  // 165 degrees
// ReplaceSmallArcs leaves arcs whose sweep reaches this limit alone; at a sweep of pi the tangent
// apex would lie at r / cos(pi/2), which is unbounded.
constexpr double kArcLimit = 3.141492653589793;     // pi - 0.0001

using planemath::Dist;

using planemath::Cross;

// The curve's share of a loop's signed area: half the integral of x dy - y dx along it, so that
// the shares of a closed chain add up to the area it encloses. Lines, arcs and polylines give
// it in closed form (an arc adds its sector to the centre's triangle), circles and ellipses are
// closed themselves and give their own area; other curves go by their chords at tol.
double ExactAreaShare(CGeCurve* c, double tol) {
  double s[2] = {0.0, 0.0}, e[2] = {0.0, 0.0};
  switch (c->GetType()) {
    case GE_TYPE_LINE:
      c->GetStartPoint(s);
      c->GetEndPoint(e);
      // This is the signed area of the triangle formed by the origin, s and e.
      return 0.5 * Cross(s, e);
    case GE_TYPE_ARC: {
      auto* arc = static_cast<CGeArc*>(c);
      c->GetStartPoint(s);
      c->GetEndPoint(e);
      const double d[2] = {e[0] - s[0], e[1] - s[1]};
      // Example: centre (0,0), radius 1, from (1,0) to (0,1) with sweep pi/2. The cross term is 0
      // and the share is 0.5 * pi/2 = pi/4, the quarter disc.
      return 0.5 * (Cross(arc->m_ptCenter, d) + arc->m_dRadius * arc->m_dRadius * arc->m_dSweep);
    }
    case GE_TYPE_CIRCLE:
    case GE_TYPE_ELLIPSE:
      return c->EvArea();
    case GE_TYPE_COMBCURVE:
    case GE_TYPE_LOOP: {
      double sum = 0.0;
      auto* comb = static_cast<CGeCombCurve*>(c);
      for (POSITION pos = comb->m_CurveList.GetHeadPosition(); pos;)
        if (CGeCurve* sub = comb->m_CurveList.GetNext(pos)) sum += ExactAreaShare(sub, tol);
      return sum;
    }
    case GE_TYPE_POLYLINE:
      break;  // its points are its vertices
    default:
      c->Discrete(tol);
      break;
  }
  double sum = 0.0;
  // Half the sum of cross products of consecutive buffer points: the shoelace terms of the open
  // chain of chords.
  for (int i = 0; i + 1 < c->SWCount(); ++i) sum += Cross(c->SWPoints()[i], c->SWPoints()[i + 1]);
  return 0.5 * sum;
}

}  // namespace

CGeLoop::CGeLoop() : m_dArea(0.0), m_dValue2(0.0), m_bReversed(false), m_nFlags(kInitial) {}

// The loop owns its members, and Clear deletes every one of them.
CGeLoop::~CGeLoop() { Clear(); }

void CGeLoop::Serialize(CArchive& ar) {
  CGeCombCurve::Serialize(ar);
  if (ar.IsStoring()) {
    // Only the flags are stored beyond the composite data; area and reversal state are not.
    ar << static_cast<int>(m_nFlags);
  } else {
    int flags = 0;
    ar >> flags;
    m_nFlags = flags;
  }
}

int CGeLoop::GetType() const { return GE_TYPE_LOOP; }

CGeLoop* CGeLoop::Copy() {
  MakePoints();
  auto* copy = new CGeLoop;
  copy->m_nFlags = m_nFlags;
  copy->m_dArea = m_dArea;
  copy->m_dValue2 = m_dValue2;
  copy->m_nClosed = m_nClosed;
  // The copy takes this loop's point buffer as it stands; members that are null or fail to copy
  // are left out.
  copy->CopySWPoint(m_pSWPoint, m_nSWPoint);
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = m_CurveList.GetNext(pos);
    if (!c) continue;
    if (CGeCurve* cc = c->Copy()) copy->m_CurveList.AddTail(cc);
  }
  copy->CalcBox2d();
  // CalcBox2d runs first and then the source box replaces its result, so the copy's box matches
  // exactly.
  copy->m_box = m_box;
  return copy;
}

void CGeLoop::Clear() {
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) delete m_CurveList.GetNext(pos);
  m_CurveList.RemoveAll();
}

// ---- orientation and area ----

void CGeLoop::Reverse() {
  MakePoints();
  Reverse(true);
}

void CGeLoop::Reverse(bool reverseBuffer) {
  MakePoints();
  CGeCurveList reversed(10);
  // Taking from the tail and appending to a second list reverses the order. Each member is
  // reversed as well, so every end still meets the next start.
  while (!m_CurveList.IsEmpty()) {
    CGeCurve* c = m_CurveList.RemoveTail();
    if (!c) continue;
    c->Reverse();
    reversed.AddTail(c);
  }
  while (!reversed.IsEmpty()) m_CurveList.AddTail(reversed.RemoveHead());
  // With reverseBuffer false, only the members are reversed and the base curve's Reverse is not
  // run.
  if (reverseBuffer) CGeCurve::Reverse();
  // The cached area changes sign and m_bReversed toggles on every call, so two calls restore both.
  m_dArea = -m_dArea;
  m_bReversed = !m_bReversed;
}

int CGeLoop::IsLoop(double tol) {
  if (m_CurveList.IsEmpty()) return 0;
  return geIsLoopCurve2d(&m_CurveList, tol);
}

double CGeLoop::EvArea(double tol) {
  MakePoints();
  if (m_CurveList.IsEmpty()) return kNoValue;
  // The cached area is reset first, so an open chain leaves kNoValue both returned and cached.
  m_dArea = kNoValue;
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(tol);
  if (IsLoop(tol)) m_dArea = SP2D_EvArea(m_pSWPoint, m_nSWPoint);
  return m_dArea;
}

double CGeLoop::Orient(double tol) {
  MakePoints();
  if (m_CurveList.IsEmpty()) return 0.0;
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(tol);
  // Returns 0 for an empty loop; otherwise the result comes from SP2D_Orient over the buffer.
  return SP2D_Orient(m_pSWPoint, m_nSWPoint);
}

void CGeLoop::GetMidPoint(double out[2]) {
  MakePoints();
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(gGetCurveDicTol());
  if (!m_pSWPoint || m_nSWPoint <= 0) return;  // nothing to discretise
  // This is the middle buffer point (index 4 of 9, for example), not the midpoint by length.
  const int i = m_nSWPoint / 2;
  out[0] = m_pSWPoint[i][0];
  out[1] = m_pSWPoint[i][1];
}

// ---- containment ----

int CGeLoop::IsPtInLoop(const double pt[2], double tol) {
  MakePoints();
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(tol);
  // Returns 1 outside, 0 inside and 2 on the boundary. A point beyond the box (with tol) is
  // outside without any edge test.
  if (!BOX2D_IsPtIn(&m_box, pt, tol)) return 1;
  const int n = m_nSWPoint;
  const double px = pt[0], py = pt[1];
  int count = 0;
  // Casts a ray toward +x and counts crossings; each edge pairs a point with the next, and the
  // last with the first.
  for (int i = 0; i < n; ++i) {
    const double* a = m_pSWPoint[i];
    const double* b = m_pSWPoint[i + 1 < n ? i + 1 : 0];
    const double dy0 = a[1] - py;
    const double dy1 = b[1] - py;
    // An edge that straddles the ray's row by more than tol counts when it crosses right of the
    // point. Example: square (0,0), (10,0), (10,10), (0,10) and point (5,5). The right edge
    // crosses at x 10 and counts, the left at x 0 doesn't, so count 1 gives 0 (inside).
    if ((dy0 > tol && -dy1 > tol) || (dy1 > tol && -dy0 > tol)) {
      const double xint = a[0] + (b[0] - a[0]) * (py - a[1]) / (b[1] - a[1]);
      if (xint - px > tol)
        ++count;
      else if (std::fabs(xint - px) < tol)
        return 2;
    } else if (std::fabs(dy1) < tol) {
      // A vertex on the ray counts only through the edge whose other end lies above it.
      if (std::fabs(dy0) < tol &&
          ((b[0] - px > -tol && px - a[0] > -tol) || (a[0] - px > -tol && px - b[0] > -tol)))
        return 2;
      if (std::fabs(b[0] - px) < tol) return 2;
      if (b[0] - px > tol && dy0 > tol) ++count;
    } else if (std::fabs(dy0) < tol) {
      if (std::fabs(a[0] - px) < tol) return 2;
      if (a[0] - px > tol && dy1 > tol) ++count;
    }
  }
  // An odd count means inside.
  return (count % 2) ? 0 : 1;
}

bool CGeLoop::IsContainLoop(CGeLoop* other, double tol) {
  MakePoints();
  if (!other) return false;
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(tol);
  if (!other->SWPoints() || other->SWCount() <= 0) other->Discrete(tol);
  // Loops without points contain nothing and lie nowhere.
  if (m_nSWPoint <= 0 || other->SWCount() <= 0) return false;
  // The other loop's box must lie inside this box (within tol) before any point is probed.
  if (!BOX2D_IsContain(&m_box, &other->m_box, tol)) return false;
  const int n = other->SWCount();
  // The probes are the other loop's buffer points at 0, 2n/3 and n/3: 0, 6 and 3 for n 9. For n 1
  // all collapse to 0, and only two equal probes run.
  int probes[3] = {0, (2 * n) / 3, n / 3};
  const int count = probes[2] != probes[1] ? 3 : 2;
  for (int k = 0; k < count; ++k)
    if (IsPtInLoop(other->SWPoints()[probes[k]], tol) == 1) return false;
  return true;
}

namespace {

double Orient2(const double a[2], const double b[2], const double c[2]) {
  // Twice the signed area of abc: positive when c lies left of the line from a to b, zero when the
  // three are collinear.
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

// c lies on the segment ab, given that the three are collinear.
bool OnSegment(const double a[2], const double b[2], const double c[2]) {
  return std::min(a[0], b[0]) <= c[0] && c[0] <= std::max(a[0], b[0]) &&
         std::min(a[1], b[1]) <= c[1] && c[1] <= std::max(a[1], b[1]);
}

// Closed segments ab and cd share at least one point.
bool SegmentsMeet(const double a[2], const double b[2], const double c[2], const double d[2]) {
  const int o1 = Sign(Orient2(a, b, c)), o2 = Sign(Orient2(a, b, d));
  const int o3 = Sign(Orient2(c, d, a)), o4 = Sign(Orient2(c, d, b));
  // The general case is when each segment's ends lie on different sides of the other's line; the
  // rest covers touching and collinear overlap.
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) ||
         (o3 == 0 && OnSegment(c, d, a)) || (o4 == 0 && OnSegment(c, d, b));
}

}  // namespace

// A direct test of the contract: no two non-adjacent edges meet, and no two adjacent edges
// fold back over each other. Edges are swept in order of their left end so that only
// edges whose x ranges overlap are compared.
int CGeLoop::IsSimplePolygon() {
  MakePoints();
  // A chain that is open at 0.01 is never simple.
  if (!IsLoop(0.01)) return 0;
  if (!m_pSWPoint || m_nSWPoint <= 0) Discrete(0.01);
  std::vector<const double*> v;
  v.reserve(static_cast<size_t>(std::max(m_nSWPoint, 0)));
  for (int i = 0; i < m_nSWPoint; ++i) {
    const double* p = m_pSWPoint[i];
    // Repeated consecutive points, and copies of the first point at the end, are dropped so the
    // closing point doesn't form a zero-length edge.
    if (!v.empty() && p[0] == v.back()[0] && p[1] == v.back()[1]) continue;
    v.push_back(p);
  }
  while (v.size() > 1 && v.front()[0] == v.back()[0] && v.front()[1] == v.back()[1]) v.pop_back();
  const size_t m = v.size();
  // Fewer than three distinct points cannot bound an area.
  if (m < 3) return 0;
  auto from = [&](size_t e) { return v[e]; };
  auto to = [&](size_t e) { return v[e + 1 < m ? e + 1 : 0]; };
  // Adjacent edges meet at their shared vertex; they fold back when the far end of the
  // second lies on the line of the first and points back along it.
  for (size_t e = 0; e < m; ++e) {
    const double* a = from(e);
    const double* b = to(e);
    const double* c = to((e + 1) % m);
    if (Orient2(a, b, c) == 0.0 &&
        (a[0] - b[0]) * (c[0] - b[0]) + (a[1] - b[1]) * (c[1] - b[1]) > 0.0)
      return 0;
  }
  std::vector<size_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  auto xmin = [&](size_t e) { return std::min(from(e)[0], to(e)[0]); };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return xmin(a) < xmin(b); });
  for (size_t k = 0; k < m; ++k) {
    const size_t e = order[k];
    const double* a = from(e);
    const double* b = to(e);
    const double xmax = std::max(a[0], b[0]);
    const double ylo = std::min(a[1], b[1]), yhi = std::max(a[1], b[1]);
    // Since edges are sorted by xmin, the first one starting right of this edge's xmax ends the
    // scan.
    for (size_t j = k + 1; j < m && xmin(order[j]) <= xmax; ++j) {
      const size_t f = order[j];
      const size_t gap = e > f ? e - f : f - e;
      // A gap of m - 1 pairs the last edge with the first.
      if (gap == 1 || gap == m - 1) continue;  // adjacent: checked above
      const double* c = from(f);
      const double* d = to(f);
      // Edges whose y ranges don't overlap cannot meet.
      if (std::max(c[1], d[1]) < ylo || std::min(c[1], d[1]) > yhi) continue;
      if (SegmentsMeet(a, b, c, d)) return 0;
    }
  }
  return 1;
}

// ---- start point ----

int CGeLoop::AdjustStartPointToOuterNode(int turn) {
  MakePoints();
  // Works only on loops closed within 0.01.
  if (!IsClosed(0.01)) return 0;
  double s0[2] = {0.0, 0.0};
  GetStartPoint(s0);
  int limit = 1;
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;)
    if (CGeCurve* c = m_CurveList.GetNext(pos)) limit += c->GetSegmentCount();
  for (int i = 0; i <= limit; ++i) {
    if (m_CurveList.IsEmpty()) return 0;
    double s[2] = {0.0, 0.0};
    GetStartPoint(s);
    // After at least one rotation the start is back at the original point, so every node has been
    // passed.
    if (i >= 1 && Dist(s, s0) < 0.01) {
      // Full circle without a suitable node: start in the middle of the head instead. The
      // head's second half leads and its first half closes the chain.
      CGeCurve* head = m_CurveList.GetHead();
      if (!head) return 0;
      CGeCurve* pieces[2] = {nullptr, nullptr};
      // Example: a list A B C with head A split into A1 A2 becomes A2 B C A1.
      head->Split(0.5, pieces, head->GetSegmentCount(), 1);
      if (pieces[0] && pieces[1]) {
        m_CurveList.RemoveHead();
        pieces[0]->CalcBox2d();
        pieces[1]->CalcBox2d();
        m_CurveList.AddHead(pieces[1]);
        m_CurveList.AddTail(pieces[0]);
        delete head;
        return 1;
      }
      delete pieces[0];
      delete pieces[1];
    }
    double ts[2] = {0.0, 0.0}, te[2] = {0.0, 0.0};
    GetStartTan(ts);
    GetEndTan(te);
    V2D_Unit(ts, 1e-6);
    V2D_Unit(te, 1e-6);
    const double nv[2] = {-te[0], -te[1]};
    // A node within 15 degrees of straight ends the search with the current start.
    if (V2D_GetAngleUnit(ts, nv) > kSmoothNode) return 1;
    // c is the cross product of the start tangent and the reversed end tangent. turn 1 keeps
    // rotating only while it is negative, turn 0 only while it is positive, and any other turn
    // value stops at once.
    const double c = ts[0] * nv[1] - ts[1] * nv[0];
    if (turn == 1) {
      if (!(c < 0.0)) return 1;
    } else if (turn == 0) {
      if (!(c > 0.0)) return 1;
    } else {
      return 1;
    }
    CGeCurve* head = m_CurveList.GetHead();
    if (!head) return 0;
    const int type = head->GetType();
    if (type == GE_TYPE_LINE || type == GE_TYPE_ARC ||
        (type == GE_TYPE_POLYLINE && head->SWCount() == 2)) {
      // Lines, arcs and two-point polylines move whole from head to tail, so the next member's
      // start becomes the loop start.
      m_CurveList.AddTail(m_CurveList.RemoveHead());
    } else if (type == GE_TYPE_POLYLINE && head->SWCount() > 2) {
      // The polyline gives up its first segment to the tail and stays at the head.
      auto* poly = static_cast<CGePolyline*>(head);
      m_CurveList.AddTail(new CGeLine(poly->SWPoints()[0], poly->SWPoints()[1]));
      // The polyline is recreated from its second point on, with one point fewer.
      poly->Create(poly->SWCount() - 1, poly->SWPoints() + 1);
    }
  }
  return 1;
}

void CGeLoop::Reorder(POSITION chosen, CGeCurve* head, CGeCurve* tail) {
  MakePoints();
  CGeCurveList order(10);
  POSITION pos = chosen;
  m_CurveList.GetNext(pos);
  while (pos) order.AddTail(m_CurveList.GetNext(pos));
  for (pos = m_CurveList.GetHeadPosition(); pos && pos != chosen;)
    order.AddTail(m_CurveList.GetNext(pos));
  CGeCurve* old = m_CurveList.GetAt(chosen);
  m_CurveList.RemoveAll();
  if (head) m_CurveList.AddTail(head);
  while (!order.IsEmpty()) m_CurveList.AddTail(order.RemoveHead());
  if (tail) m_CurveList.AddTail(tail);
  // chosen is freed unless it was reused whole as head or tail; split pieces are new objects.
  if (old != head && old != tail) delete old;
  SeperateComCurve();
}

int CGeLoop::AdjustStartPoint(const double pt[2]) {
  MakePoints();
  if (m_CurveList.IsEmpty()) return 0;
  POSITION chosen = nullptr;
  double best = kNoValue, bestT = 0.0, bestFoot[2] = {0.0, 0.0};
  unsigned bestSeg = 0;
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    const POSITION at = pos;
    CGeCurve* c = m_CurveList.GetNext(pos);
    if (!c) continue;
    double foot[2], t = 0.0, d = kNoValue;
    unsigned seg = 0;
    c->GetNearestPoint(pt, foot, t, seg, d);
    // The strict comparison keeps the first member on ties.
    if (d < best) {
      best = d;
      bestT = t;
      bestSeg = seg;
      bestFoot[0] = foot[0];
      bestFoot[1] = foot[1];
      chosen = at;
    }
  }
  if (!chosen) return 0;
  CGeCurve* c = m_CurveList.GetAt(chosen);
  double s[2] = {0.0, 0.0}, e[2] = {0.0, 0.0};
  c->GetStartPoint(s);
  c->GetEndPoint(e);
  CGeCurve* head = nullptr;
  CGeCurve* tail = nullptr;
  // A foot within 0.01 of an end uses the member whole. At its start it becomes the head; at its
  // end it becomes the tail, so the loop starts where that member ends.
  if (Dist(bestFoot, s) < 0.01) {
    head = c;
  } else if (Dist(bestFoot, e) < 0.01) {
    tail = c;
  } else {
    CGeCurve* pieces[2] = {nullptr, nullptr};
    // Otherwise the member is split at the foot: its first piece ends the chain and its second
    // starts it.
    c->Split(bestT, pieces, static_cast<int>(bestSeg), 1);
    tail = pieces[0];
    head = pieces[1];
  }
  // When the split yields nothing, the list stays as it was and 0 is returned.
  if (!head && !tail) return 0;
  Reorder(chosen, head, tail);
  return 1;
}

int CGeLoop::AdjustStartPoint(double t, unsigned seg, unsigned index) {
  MakePoints();
  POSITION chosen = nullptr;
  unsigned k = 0;
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    const POSITION at = pos;
    // index counts non-null members from 1, so index 0 never matches.
    if (m_CurveList.GetNext(pos) && ++k == index) {
      chosen = at;
      break;
    }
  }
  if (!chosen) return 0;
  CGeCurve* pieces[2] = {nullptr, nullptr};
  // pieces[1] starts the loop and pieces[0] ends it; a split that yields only one piece still
  // reorders around it.
  m_CurveList.GetAt(chosen)->Split(t, pieces, static_cast<int>(seg), 1);
  if (!pieces[0] && !pieces[1]) return 0;
  Reorder(chosen, pieces[1], pieces[0]);
  return 1;
}

// ---- member splitting and simplification ----

void CGeLoop::SeperateComCurve() {
  MakePoints();
  CGeCurveList all(10);
  while (!m_CurveList.IsEmpty()) all.AddTail(m_CurveList.RemoveHead());
  while (!all.IsEmpty()) {
    CGeCurve* c = all.RemoveHead();
    if (!c) continue;
    // An empty composite is neither taken nor freed by AddTail.
    if (c->GetType() == GE_TYPE_COMBCURVE && static_cast<CGeCombCurve*>(c)->m_CurveList.IsEmpty())
      delete c;
    else
      CGeCombCurve::AddTail(c, 0);
  }
  CalcBox2d();
}

void CGeLoop::SeperatePolyline() {
  MakePoints();
  CGeCurveList all(10);
  while (!m_CurveList.IsEmpty()) all.AddTail(m_CurveList.RemoveHead());
  while (!all.IsEmpty()) {
    CGeCurve* c = all.RemoveHead();
    if (!c) continue;
    if (c->GetType() != GE_TYPE_POLYLINE) {
      CGeCombCurve::AddTail(c, 1);
      continue;
    }
    // Each polyline segment becomes its own line, segments shorter than 1e-6 are dropped, and then
    // the polyline is deleted.
    for (int i = 0; i + 1 < c->SWCount(); ++i) {
      const double* a = c->SWPoints()[i];
      const double* b = c->SWPoints()[i + 1];
      if (Dist(a, b) >= 1e-6) m_CurveList.AddTail(new CGeLine(a, b));
    }
    delete c;
  }
  CalcBox2d();
}

void CGeLoop::ReplaceSmallArcs(bool viaApex) {
  MakePoints();
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    const POSITION at = pos;
    CGeCurve* c = m_CurveList.GetNext(pos);
    if (!c || c->GetType() != GE_TYPE_ARC) continue;
    auto* arc = static_cast<CGeArc*>(c);
    // Arcs whose sweep is about pi or more stay as they are.
    if (!(std::fabs(arc->m_dSweep) < kArcLimit)) continue;
    double s[2], e[2];
    arc->GetStartPoint(s);
    arc->GetEndPoint(e);
    if (!viaApex) {
      // The arc is replaced by its chord.
      m_CurveList.SetAt(at, new CGeLine(s, e));
    } else {
      // The end tangents meet on the bisector at r / |cos(sweep / 2)| from the centre.
      const double* o = arc->m_ptCenter;
      // The sum of the two radius vectors points along the bisector. Example: centre (0,0), radius
      // 1, from (1,0) to (0,1) with sweep pi/2. The reach is 1 / cos(pi/4), about 1.414, and the
      // apex is (1,1).
      double u[2] = {(s[0] - o[0]) + (e[0] - o[0]), (s[1] - o[1]) + (e[1] - o[1])};
      V2D_Unit(u, 1e-6);
      const double reach = arc->m_dRadius / std::fabs(std::cos(arc->m_dSweep / 2.0));
      const double apex[2] = {o[0] + u[0] * reach, o[1] + u[1] * reach};
      m_CurveList.SetAt(at, new CGeLine(s, apex));
      // The second line goes between at and pos, which was taken before the insert, so the loop
      // does not visit it.
      m_CurveList.InsertAfter(at, new CGeLine(apex, e));
    }
    // The replaced arc is freed here; the list now owns the new lines.
    delete arc;
  }
}

void CGeLoop::ArctoLine() {
  MakePoints();
  ReplaceSmallArcs(false);
}

void CGeLoop::ArctoExtendLine() {
  MakePoints();
  ReplaceSmallArcs(true);
}

void CGeLoop::Stitch(double tol) {
  MakePoints();
  if (m_CurveList.IsEmpty()) return;
  CGeCurve* first = nullptr;
  CGeCurve* prev = nullptr;
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = m_CurveList.GetNext(pos);
    if (!c) continue;
    if (!first) {
      first = prev = c;
      continue;
    }
    double pe[2] = {0.0, 0.0}, s[2] = {0.0, 0.0};
    prev->GetEndPoint(pe);
    c->GetStartPoint(s);
    // A gap larger than tol is closed by stretching a line predecessor to the successor's start;
    // otherwise the successor's start moves to the predecessor's end.
    if (Dist(pe, s) > tol) {
      if (prev->GetType() == GE_TYPE_LINE)
        prev->ModifyEndPoint(s);
      else
        c->ModifyStartPoint(pe);
    }
    prev = c;
  }
  // A loop with a single member has no joint to stitch.
  if (!first || prev == first) return;
  double e[2] = {0.0, 0.0}, f[2] = {0.0, 0.0};
  prev->GetEndPoint(e);
  first->GetStartPoint(f);
  const double d = Dist(e, f);
  // The closing gap is changed only when it lies between tol and 0.01, and only at a line end. The
  // first member's start is preferred, then the last member's end; other pairs stay open.
  if (!(tol < d && d < 0.01)) return;
  if (first->GetType() == GE_TYPE_LINE)
    first->ModifyStartPoint(e);
  else if (prev->GetType() == GE_TYPE_LINE)
    prev->ModifyEndPoint(f);
}

void CGeLoop::Lean(double tol, double tol2) {
  MakePoints();
  // Runs are leaned first, and then concentric arcs are merged with ten times tol: 0.01 for tol
  // 0.001.
  LeanRuns(tol, tol2, true);
  // The arc merge takes its tolerance in single precision.
  MergeConcentricArc(&m_CurveList, static_cast<float>(10.0f * static_cast<float>(tol)));
}

// ---- exact area ----

double geLoopExactArea(CGeLoop* loop, double tol) {
  // Returns kNoValue for a null or empty loop, or one not closed within tol.
  if (!loop || loop->m_CurveList.IsEmpty() || !loop->IsLoop(tol)) return kNoValue;
  double sum = 0.0;
  CGeCurve* first = nullptr;
  CGeCurve* last = nullptr;
  for (POSITION pos = loop->m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = loop->m_CurveList.GetNext(pos);
    if (!c) continue;
    // first and last skip null members, so the closing chord joins real curves.
    if (!first) first = c;
    last = c;
    sum += ExactAreaShare(c, tol);
  }
  if (!first) return kNoValue;
  // The chain closes within tol: the chord across its gap closes the integral.
  double end[2], start[2];
  last->GetEndPoint(end);
  first->GetStartPoint(start);
  // Example: lines (0,0) to (1,0), (1,0) to (0,1) and (0,1) to (0,0) give shares 0, 0.5 and 0 and
  // a zero chord, so the area is 0.5. Counter-clockwise chains come out positive.
  return sum + 0.5 * Cross(end, start);
}
