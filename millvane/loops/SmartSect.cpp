/*
 * Implements the two section kinds, lines and arcs, behind CSmartSect's virtual calls: evaluation
 * at a parameter t running from 0 at the start to 1 at the end, the parameter of a point, nearest
 * point, offset, sub-pieces and clones. Arc angles run from startAngle to endAngle, and the sign
 * of the sweep gives the direction. Sections are allocated through a per-thread pool of freed
 * blocks sorted by size. Plane intersection routines for segments, lines and circles feed
 * acSectSectInt. Cut points go on a list each section owns and deletes with itself.
 */
#include "millvane/loops/SmartSect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numora/Math.h"
#include "platform/numora/PlaneMath.h"
#include "platform/numora/Point2d.h"

namespace {
using planemath::Atan2;
using planemath::SinCos;

// Maps an angle into [0, 2 pi): -pi/2 becomes 3 pi/2, and 7 becomes 7 - 2 pi, about 0.717.
double Norm2Pi(double a) {
  // fmod is exact and leaves an angle below a turn as it is.
  if (!(std::fabs(a) < 2 * std::numbers::pi)) a = std::fmod(a, 2 * std::numbers::pi);
  if (a < 0.0) a += 2 * std::numbers::pi;
  // Adding 2 pi to a tiny negative angle can round to exactly 2 pi; that case is folded to 0 so
  // the result stays below a turn.
  if (a >= 2 * std::numbers::pi) a = 0.0;
  return a;
}

// The parameter of the angle a (in [0, 2 pi)) on an arc from start sweeping sweep (not 0):
// whichever turn of a lands on the span or just off it, else the nearer end's side.
// Each turn is tried only when the one before falls off the span.
inline double ParamOfAngle(double a, double start, double sweep) {
  const double t0 = (a - start) / sweep;
  if (t0 > -0.001 && t0 < 1.001) return t0;
  // Example: start 3 pi/2, sweep pi, a = pi/4. Then t0 = -1.25 is off the span, and t1 = (pi/4 + 2
  // pi - 3 pi/2) / pi = 0.75 is returned.
  const double t1 = (a + 2 * std::numbers::pi - start) / sweep;
  if (t1 > -0.001 && t1 < 1.001) return t1;
  const double t2 = (a - 2 * std::numbers::pi - start) / sweep;
  if (t2 > -0.001 && t2 < 1.001) return t2;
  // With no turn on the span, a pair of tries on opposite sides of 0 gives t0 when |t1| exceeds
  // |t0 - 1|, else the other one; -1 fails every span test.
  if (t0 * t1 <= 0.0) return std::fabs(t1) > std::fabs(t0 - 1.0) ? t0 : t1;
  if (t0 * t2 <= 0.0) return std::fabs(t2) > std::fabs(t0 - 1.0) ? t0 : t2;
  return -1.0;
}

using planemath::Cross;

void Grow(double box[4], const double p[2]) {
  box[0] = std::min(box[0], p[0]);
  box[1] = std::min(box[1], p[1]);
  box[2] = std::max(box[2], p[0]);
  box[3] = std::max(box[3], p[1]);
}

void BoxOf2(double box[4], const double a[2], const double b[2]) {
  box[0] = std::min(a[0], b[0]);
  box[1] = std::min(a[1], b[1]);
  box[2] = std::max(a[0], b[0]);
  box[3] = std::max(a[1], b[1]);
}

// Keeps q as the nearest point so far when it is nearer than best.
void Nearer(const double p[2], const double q[2], double& best, double out[2]) {
  const double d = P2D_Dist(p, q);
  if (d < best) {
    best = d;
    out[0] = q[0];
    out[1] = q[1];
  }
}

// The nearer end of a section: where every nearest-point search starts.
double NearerEnd(const CSmartSect* s, const double p[2], double out[2]) {
  double a[2], b[2], best = 1e300;
  s->StartPoint(a);
  s->EndPoint(b);
  Nearer(p, a, best, out);
  Nearer(p, b, best, out);
  return best;
}

}  // namespace

// ---- base ----

CSmartSect::~CSmartSect() { delete cutPoints; }

// ---- storage ----
// Sections are made and dropped by the dozen in every offset; a line or an arc is too large for
// the allocator's fast bins, and past a handful freed at once each costs a bin search. Freed
// blocks of each size are kept per thread (a bounded number) for the next section made: enough
// for an offset of a few thousand sections, whose raw offset, pieces and loops are made and
// dropped several times over (8,192 of a size, some 2 MB a thread for lines and arcs). Under
// the address sanitizer every block goes to the allocator, so that a use after free is caught.
// Named, not anonymous: the library is built in unity batches.
namespace sect_pool {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolSects = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolSects = false;
#else
constexpr bool kPoolSects = true;
#endif
#else
constexpr bool kPoolSects = true;
#endif

constexpr std::size_t kPoolBuckets = 24;  // blocks up to 16 * 23 bytes
constexpr uint32_t kPoolKeep = 8192;  // blocks kept per size

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so that it outlives every other object of its thread; the drain
// empties it at the thread's end and sends later frees straight to the allocator.
struct SectPool {
  FreeBlock* head[kPoolBuckets];
  uint32_t count[kPoolBuckets];
  bool closed;
};
// Zero-initialised per thread, so every bucket starts empty and the pool starts open.
static thread_local SectPool tPool{};

struct SectPoolDrain {
  // Frees every kept block at the thread's end and closes the pool, so a section deleted later in
  // that thread goes to the allocator instead of to a list nobody drains.
  ~SectPoolDrain() {
    for (std::size_t b = 0; b < kPoolBuckets; ++b)
      while (FreeBlock* f = tPool.head[b]) {
        tPool.head[b] = f->next;
        ::operator delete(f);
      }
    tPool.closed = true;
  }
};

// The drain is set up with the first block the thread takes or keeps.
void SetUpDrain() {
  // A function-local thread_local is built on the first call and destroyed when the thread ends,
  // which is what runs the drain.
  static thread_local SectPoolDrain drain;
  (void)drain;
}

// Bucket b holds blocks of b * 16 bytes: a 72-byte section falls in bucket 5 and gets an 80-byte
// block.
std::size_t PoolBucket(std::size_t size) { return (size + 15) / 16; }
}  // namespace sect_pool

// Allocates the whole bucket size, not the size asked for, so any block in a bucket can serve any
// section whose size falls in that bucket.
void* CSmartSect::operator new(std::size_t size) {
  using namespace sect_pool;
  const std::size_t b = PoolBucket(size);
  if (kPoolSects && b < kPoolBuckets) {
    if (FreeBlock* f = tPool.head[b]) {
      tPool.head[b] = f->next;
      --tPool.count[b];
      return f;
    }
    // A block popped from the pool was kept by operator delete, which had already set up the
    // drain, so only this path needs the call.
    SetUpDrain();
    return ::operator new(b * 16);
  }
  return ::operator new(size);
}

// Sized delete gives the object's own size, hence the same bucket operator new used. A full bucket
// (kPoolKeep), a closed pool or a larger size sends the block to the allocator.
void CSmartSect::operator delete(void* p, std::size_t size) {
  using namespace sect_pool;
  if (!p) return;
  const std::size_t b = PoolBucket(size);
  if (kPoolSects && b < kPoolBuckets) {
    if (!tPool.closed && tPool.count[b] < kPoolKeep) {
      SetUpDrain();
      auto* f = static_cast<FreeBlock*>(p);
      f->next = tPool.head[b];
      tPool.head[b] = f;
      ++tPool.count[b];
      return;
    }
  }
  ::operator delete(p);
}

int CSmartSect::IsParamOnSpan(const double p[2]) const {
  const double t = ParamOf(p);
  return (t > -1e-8 && t < 1.00000001) ? 1 : 0;
}

// For a line this gives 1 when Cross of the direction with start-to-p is not negative, so a point
// on the line counts as left; an arc always gives 1.
int CSmartSect::IsLeftSide(const double p[2]) const {
  if (!IsLine()) return 1;  // arcs have no side test
  const auto* line = static_cast<const CSmartLine*>(this);
  const double d[2] = {line->end[0] - line->start[0], line->end[1] - line->start[1]};
  const double w[2] = {p[0] - line->start[0], p[1] - line->start[1]};
  return Cross(d, w) < 0.0 ? 0 : 1;
}

int CSmartSect::AddCutPoint(double x, double y, double t) {
  if (!cutPoints) cutPoints = new CSmartPointList;
  return cutPoints->Insert(new CSmartPoint(x, y, t));
}

void CSmartSect::ClearCutPoints() {
  delete cutPoints;
  cutPoints = nullptr;
}

// ---- line ----

CSmartLine::CSmartLine(const double s[2], const double e[2]) : CSmartSect(1) {
  start[0] = s[0];
  start[1] = s[1];
  end[0] = e[0];
  end[1] = e[1];
  UpdateBox();
}

void CSmartLine::Reverse() { P2D_Swap(start, end); }

void CSmartLine::UpdateBox() { BoxOf2(box, start, end); }

int CSmartLine::EvPoint(double t, double out[2]) const {
  out[0] = start[0] + (end[0] - start[0]) * t;
  out[1] = start[1] + (end[1] - start[1]) * t;
  return 1;
}

// A line shorter than 1e-6 reports its direction as unsure (0) but still gives it as a unit
// vector: left as it was, a line a micron long would be offset by a micron times the distance.
int CSmartLine::EvNormal(double, double out[2]) const {
  double d[2] = {end[0] - start[0], end[1] - start[1]};
  const int ok = V2D_Unit(d, 1e-6);
  if (!ok) V2D_Unit(d, 0.0);
  // The normal is the direction turned a quarter turn, (-y, x), and Offset moves the line along
  // it.
  out[0] = -d[1];
  out[1] = d[0];
  return ok;
}

int CSmartLine::EvTangent(double, double out[2]) const {
  out[0] = end[0] - start[0];
  out[1] = end[1] - start[1];
  const int ok = V2D_Unit(out, 1e-6);
  if (!ok) V2D_Unit(out, 0.0);
  return ok;
}

double CSmartLine::ParamOf(const double p[2]) const {
  const double dx = end[0] - start[0], dy = end[1] - start[1];
  // Divides by the larger of dx and dy: start (0, 0), end (10, 2) and p (5, 1) give 5 / 10 = 0.5.
  // A point-sized line falls through to dy == 0.
  if (std::fabs(dy) < std::fabs(dx)) return (p[0] - start[0]) / dx;
  if (dy == 0.0) return 0.0;  // a point-sized line has only the parameter 0
  return (p[1] - start[1]) / dy;
}

int CSmartLine::SetEndAt(int which, const double p[2], int updateBox) {
  double* q = which == 1 ? end : start;
  q[0] = p[0];
  q[1] = p[1];
  if (updateBox) UpdateBox();
  return 1;
}

double CSmartLine::NearestPoint(const double p[2], double out[2]) const {
  double best = NearerEnd(this, p, out);
  const double d[2] = {end[0] - start[0], end[1] - start[1]};
  const double len2 = d[0] * d[0] + d[1] * d[1];
  const double fromStart = (p[0] - start[0]) * d[0] + (p[1] - start[1]) * d[1];
  const double fromEnd = (p[0] - end[0]) * d[0] + (p[1] - end[1]) * d[1];
  // The foot of the perpendicular is tried only when p projects strictly between the ends and the
  // line is not tiny. For start (0, 0), end (10, 0) and p (4, 3), the foot (4, 0) at distance 3
  // beats the ends at 5 and about 6.7.
  if (fromStart > 1e-6 && fromEnd < -1e-6 && len2 > 1e-6) {
    const double t = fromStart / len2;
    const double f[2] = {start[0] + d[0] * t, start[1] + d[1] * t};
    Nearer(p, f, best, out);
  }
  return best;
}

void CSmartLine::Rotate(double c, double s) {
  for (double* q : {start, end}) {
    const double x = q[0], y = q[1];
    q[0] = x * c - y * s;
    q[1] = x * s + y * c;
  }
  UpdateBox();
}

CSmartSect* CSmartLine::Offset(double d) const {
  double n[2];
  // A line's normal is the same at every t, so one normal serves both ends; a positive d moves
  // toward the side it points to.
  EvNormal(0.0, n);
  const double s[2] = {start[0] + d * n[0], start[1] + d * n[1]};
  const double e[2] = {end[0] + d * n[0], end[1] + d * n[1]};
  auto* r = new CSmartLine(s, e);
  r->origin = const_cast<CSmartLine*>(this);
  r->tag = tag;
  return r;
}

CSmartSect* CSmartLine::SubSect(const SmartParamPt& from, const SmartParamPt& to) const {
  // Null when the span is empty or reversed, or when its ends lie within 2e-7 of each other. The
  // ends come from the given points, not from t. origin is copied from this line's own origin,
  // unlike Offset and Clone, which point at this line. Only kSectBound survives of flags.
  if (from.t >= to.t) return nullptr;
  const double s[2] = {from.x, from.y}, e[2] = {to.x, to.y};
  if (P2D_Dist(s, e) < 2e-7) return nullptr;
  auto* r = new CSmartLine(s, e);
  r->origin = origin;
  r->tag = tag;
  r->flags = flags & kSectBound;
  return r;
}

CSmartSect* CSmartLine::Clone() const {
  auto* r = new CSmartLine(start, end);
  r->origin = const_cast<CSmartLine*>(this);
  r->tag = tag;
  r->flags = flags & kSectBound;
  return r;
}

double CSmartLine::Length() const { return P2D_Dist(start, end); }

// ---- arc ----

CSmartArc::CSmartArc(const double c[2], double r, double a0, double a1, bool boxed)
    : CSmartSect(2), radius(r), startAngle(a0), endAngle(a1) {
  centre[0] = c[0];
  centre[1] = c[1];
  if (boxed) UpdateBox();
}

CSmartArc::CSmartArc(const double s[2], const double c[2], const double e[2]) : CSmartSect(2) {
  centre[0] = c[0];
  centre[1] = c[1];
  radius = P2D_Dist(c, s);
  startAngle = Norm2Pi(std::atan2(s[1] - c[1], s[0] - c[0]));
  endAngle = Norm2Pi(std::atan2(e[1] - c[1], e[0] - c[0]));
  // start is raised above end, so the sweep is negative and the angle falls from s to e. For
  // example, s at angle 0 and e at pi/2 give start 2 pi and end pi/2, a sweep of -3 pi/2; equal
  // angles give a full turn.
  if (endAngle >= startAngle) startAngle += 2 * std::numbers::pi;
  UpdateBox();
}

CSmartArc* CSmartArc::FromTwoPoints(const double p1[2], const double p2[2], double r) {
  double u[2] = {p2[0] - p1[0], p2[1] - p1[1]};
  const double a = 0.5 * std::hypot(u[0], u[1]);
  V2D_Unit(u, 1e-12);
  // When the chord is at least 2r, the centre is its midpoint; otherwise the centre is moved c
  // along (u[1], -u[0]). For p1 (0, 0), p2 (2, 0) and r = sqrt 2: a = 1, c = 1, centre (1, -1).
  const double c = a >= r ? 0.0 : std::sqrt(r * r - a * a);
  const double centre[2] = {0.5 * (p1[0] + p2[0]) + c * u[1], 0.5 * (p1[1] + p2[1]) - c * u[0]};
  return new CSmartArc(p1, centre, p2);
}

CSmartArc* CSmartArc::FromThreePoints(const double s[2], const double m[2], const double e[2]) {
  double u1[2], u2[2];
  if (!V2D_GenUnit(m, s, u1, 1e-12) || !V2D_GenUnit(m, e, u2, 1e-12)) return nullptr;
  // Fails when m coincides with s or with e, when the three points are nearly collinear, or when
  // the radius exceeds 1e6.
  if (std::fabs(Cross(u1, u2)) < 1e-10) return nullptr;
  // Perpendicular bisectors: 2 (m - s)·c = |m|² - |s|², 2 (e - m)·c = |e|² - |m|².
  const double a1 = 2 * (m[0] - s[0]), b1 = 2 * (m[1] - s[1]);
  const double c1 = m[0] * m[0] + m[1] * m[1] - s[0] * s[0] - s[1] * s[1];
  const double a2 = 2 * (e[0] - m[0]), b2 = 2 * (e[1] - m[1]);
  const double c2 = e[0] * e[0] + e[1] * e[1] - m[0] * m[0] - m[1] * m[1];
  const double det = a1 * b2 - a2 * b1;
  if (det == 0.0) return nullptr;
  const double c[2] = {(c1 * b2 - c2 * b1) / det, (a1 * c2 - a2 * c1) / det};
  const double r = P2D_Dist(c, s);
  if (!(r <= 1e6)) return nullptr;
  double as = Norm2Pi(std::atan2(s[1] - c[1], s[0] - c[0]));
  double ae = Norm2Pi(std::atan2(e[1] - c[1], e[0] - c[0]));
  const double ms[2] = {m[0] - s[0], m[1] - s[1]}, es[2] = {e[0] - s[0], e[1] - s[1]};
  // The sign of Cross(m - s, e - s) picks the direction. When it is negative, start is lifted
  // above end; otherwise end is lifted above start.
  if (Cross(ms, es) < 0.0) {
    if (ae >= as) as += 2 * std::numbers::pi;
  } else if (ae <= as) {
    ae += 2 * std::numbers::pi;
  }
  return new CSmartArc(c, r, as, ae);
}

void CSmartArc::Reverse() { std::swap(startAngle, endAngle); }

void CSmartArc::UpdateBox() {
  double s[2], e[2];
  EvPoint(0.0, s);
  EvPoint(1.0, e);
  BoxOf2(box, s, e);
  // Beyond the ends, the box grows by each of the four points where the circle meets the axes
  // through the centre, but only when that point lies on the span.
  const double ext[4][2] = {{centre[0] + radius, centre[1]},
                            {centre[0], centre[1] + radius},
                            {centre[0] - radius, centre[1]},
                            {centre[0], centre[1] - radius}};
  // As IsParamOnSpan, without the call through the table.
  const double sweep = endAngle - startAngle;
  for (const auto& p : ext) {
    const double t = sweep == 0.0 ? 0.0
                                  : ParamOfAngle(Norm2Pi(Atan2(p[1] - centre[1], p[0] - centre[0])),
                                                 startAngle, sweep);
    if (t > -1e-8 && t < 1.00000001) Grow(box, p);
  }
}

int CSmartArc::EvPoint(double t, double out[2]) const {
  const double a = AngleAt(t);
  double s, c;
  SinCos(a, s, c);
  out[0] = centre[0] + radius * c;
  out[1] = centre[1] + radius * s;
  return 1;
}

int CSmartArc::EvNormal(double t, double out[2]) const {
  const double a = AngleAt(t);
  // For either direction the normal is the tangent turned a quarter turn, (-y, x), as on a line,
  // so a positive offset goes to the same side on both kinds.
  const double k = IsCcw() ? -1.0 : 1.0;
  double s, c;
  SinCos(a, s, c);
  out[0] = k * c;
  out[1] = k * s;
  return 1;
}

int CSmartArc::EvTangent(double t, double out[2]) const {
  const double a = AngleAt(t);
  const double k = IsCcw() ? 1.0 : -1.0;
  double s, c;
  SinCos(a, s, c);
  out[0] = -k * s;
  out[1] = k * c;
  return 1;
}

double CSmartArc::ParamOf(const double p[2]) const {
  const double sweep = endAngle - startAngle;
  if (sweep == 0.0) return 0.0;  // a zero-sweep arc has only the parameter 0
  return ParamOfAngle(Norm2Pi(Atan2(p[1] - centre[1], p[0] - centre[0])), startAngle, sweep);
}

int CSmartArc::SetEndAt(int which, const double p[2], int updateBox) {
  // Only the angle moves. An end set to a point off the circle keeps the radius, so the end lands
  // where the circle meets the ray from the centre to p.
  const double a = AngleAt(ParamOf(p));
  if (which == 1) endAngle = a;
  else startAngle = a;
  if (updateBox) UpdateBox();
  return 1;
}

double CSmartArc::NearestPoint(const double p[2], double out[2]) const {
  double best = NearerEnd(this, p, out);
  const double t = ParamOf(p);
  // The radial point is used only inside (0.001, 0.999); near the ends, the ends stand. Centre (0,
  // 0), radius 5 and p (0, 10) on the span give (0, 5) at distance 5.
  if (t > 0.001 && t < 0.999) {
    double q[2];
    EvPoint(t, q);
    Nearer(p, q, best, out);
  }
  return best;
}

void CSmartArc::Rotate(double c, double s) {
  double sp[2], ep[2];
  EvPoint(0.0, sp);
  EvPoint(1.0, ep);
  const double x = centre[0], y = centre[1];
  centre[0] = x * c - y * s;
  centre[1] = x * s + y * c;
  // A full circle keeps its angles and only its centre turns. Recomputing angles from its
  // coinciding end points would collapse the sweep to zero.
  if (std::fabs(2 * std::numbers::pi - std::fabs(endAngle - startAngle)) <= 0.0001) {
    UpdateBox();
    return;
  }
  const bool ccw = IsCcw();
  for (double* q : {sp, ep}) {
    const double qx = q[0], qy = q[1];
    q[0] = qx * c - qy * s;
    q[1] = qx * s + qy * c;
  }
  startAngle = Norm2Pi(std::atan2(sp[1] - centre[1], sp[0] - centre[0]));
  endAngle = Norm2Pi(std::atan2(ep[1] - centre[1], ep[0] - centre[0]));
  if (ccw && endAngle < startAngle) endAngle += 2 * std::numbers::pi;
  if (!ccw && endAngle > startAngle) startAngle += 2 * std::numbers::pi;
  UpdateBox();
}

CSmartSect* CSmartArc::Offset(double d) const { return OffsetArc(d, true); }

CSmartArc* CSmartArc::OffsetArc(double d, bool boxed) const {
  const double sweep = endAngle - startAngle;
  // Positive d shrinks an arc for which IsCcw holds and grows the other kind, the same side
  // EvNormal points to. Radius 3 with IsCcw and d = 3 gives 0, so the result is null.
  const double r = IsCcw() ? radius - d : radius + d;
  // A radius that collapses (or turns negative) has no offset, whichever way the arc runs.
  if (r * std::fabs(sweep) < 1e-7) return nullptr;
  auto* a = new CSmartArc(centre, r, startAngle, endAngle, boxed);
  a->origin = const_cast<CSmartArc*>(this);
  a->tag = tag;
  return a;
}

CSmartSect* CSmartArc::SubSect(const SmartParamPt& from, const SmartParamPt& to) const {
  if (from.t >= to.t) return nullptr;
  // Unlike a line piece, an arc piece is rebuilt from the angles at from.t and to.t, not from the
  // given points.
  const double a0 = AngleAt(from.t), a1 = AngleAt(to.t);
  if (std::fabs(a1 - a0) * radius < 2e-7) return nullptr;
  auto* a = new CSmartArc(centre, radius, a0, a1);
  a->origin = origin;
  a->tag = tag;
  a->flags = flags & kSectBound;
  return a;
}

CSmartSect* CSmartArc::Clone() const {
  auto* a = new CSmartArc(centre, radius, startAngle, endAngle);
  a->origin = const_cast<CSmartArc*>(this);
  a->tag = tag;
  a->flags = flags & kSectBound;
  return a;
}

double CSmartArc::Length() const { return std::fabs(endAngle - startAngle) * radius; }

// ---- planar routines ----

int acSegSegInt(const double a0[2], const double a1[2], const double b0[2], const double b1[2],
                double out[2][2]) {
  const double d1[2] = {a1[0] - a0[0], a1[1] - a0[1]};
  const double d2[2] = {b1[0] - b0[0], b1[1] - b0[1]};
  const double l1 = d1[0] * d1[0] + d1[1] * d1[1], l2 = d2[0] * d2[0] + d2[1] * d2[1];
  if (l1 < 1e-12 || l2 < 1e-12) return 0;
  const double w[2] = {b0[0] - a0[0], b0[1] - a0[1]};
  const double cr = Cross(d1, d2);
  // Parallel when the sine of the angle between the segments is below 1e-6; they then share points
  // only if b0 lies within 1e-9 of a's line.
  if (std::fabs(cr) / std::sqrt(l1 * l2) < 1e-6) {
    if (std::fabs(Cross(d1, w)) / std::sqrt(l1) >= 1e-9) return 0;
    // Collinear: the shared stretch in a's parameter.
    const double tb0 = (w[0] * d1[0] + w[1] * d1[1]) / l1;
    const double tb1 = ((b1[0] - a0[0]) * d1[0] + (b1[1] - a0[1]) * d1[1]) / l1;
    // The overlap, in a's parameter, is clipped to [0, 1]. Both its ends are returned, or only one
    // when it is shorter than 1e-9.
    const double lo = std::max(0.0, std::min(tb0, tb1)), hi = std::min(1.0, std::max(tb0, tb1));
    if (hi < lo) return 0;
    out[0][0] = a0[0] + d1[0] * lo;
    out[0][1] = a0[1] + d1[1] * lo;
    if ((hi - lo) * std::sqrt(l1) < 1e-9) return 1;  // they only touch
    out[1][0] = a0[0] + d1[0] * hi;
    out[1][1] = a0[1] + d1[1] * hi;
    return 2;
  }
  const double t = Cross(w, d2) / cr, u = Cross(w, d1) / cr;
  if (t > -1e-6 && t < 1 + 1e-6 && u > -1e-6 && u < 1 + 1e-6) {
    out[0][0] = a0[0] + d1[0] * t;
    out[0][1] = a0[1] + d1[1] * t;
    return 1;
  }
  return 0;
}

int acLineLineInt(const double a0[2], const double a1[2], const double b0[2], const double b1[2],
                  double out[2]) {
  double u1[2], u2[2];
  if (!V2D_GenUnit(a0, a1, u1, 1e-6) || !V2D_GenUnit(b0, b1, u2, 1e-6)) return 0;
  const double cr = Cross(u1, u2);
  // The lines are infinite, so no range is checked; near-parallel lines (sine below 1e-6) give 0.
  if (std::fabs(cr) < 1e-6) return 0;
  const double w[2] = {b0[0] - a0[0], b0[1] - a0[1]};
  const double t = Cross(w, u2) / cr;
  out[0] = a0[0] + u1[0] * t;
  out[1] = a0[1] + u1[1] * t;
  return 1;
}

int acLineCircleInt(double r, const double c[2], const double p[2], const double q[2],
                    double out[2][2]) {
  double u[2];
  if (!V2D_GenUnit(p, q, u, 1e-6)) return 0;
  const double w[2] = {c[0] - p[0], c[1] - p[1]};
  const double proj = w[0] * u[0] + w[1] * u[1];
  const double f[2] = {p[0] + u[0] * proj, p[1] + u[1] * proj};
  // f is the foot of the centre on the infinite line through p and q, and disc = r^2 - h^2 decides
  // the count. With r = 5, centre (0, 0), p (-10, 3), q (10, 3): f = (0, 3), disc = 16, giving
  // (-4, 3) then (4, 3), in the order from p to q.
  const double h2 = (f[0] - c[0]) * (f[0] - c[0]) + (f[1] - c[1]) * (f[1] - c[1]);
  const double disc = r * r - h2;
  if (disc < -1e-6) return 0;
  if (disc < 1e-10) {
    out[0][0] = f[0];
    out[0][1] = f[1];
    return 1;
  }
  const double s = std::sqrt(disc);
  out[0][0] = f[0] - u[0] * s;
  out[0][1] = f[1] - u[1] * s;
  out[1][0] = f[0] + u[0] * s;
  out[1][1] = f[1] + u[1] * s;
  return 2;
}

int acCircleCircleInt(double r1, double r2, const double c1[2], const double c2[2],
                      double out[2][2]) {
  const double dx = c2[0] - c1[0], dy = c2[1] - c1[1];
  const double dist = std::hypot(dx, dy);
  if (dist < 1e-9) return 0;
  // Concentric circles give nothing, and so do circles too far apart or one inside the other, with
  // 1e-5 slack.
  if (r1 + r2 + 1e-5 < dist || dist < std::fabs(r1 - r2) - 1e-5) return 0;
  // Radical line 2 d·p = k, sampled at 0 and 10 along the axis of the larger offset.
  const double k = r1 * r1 - r2 * r2 + c2[0] * c2[0] + c2[1] * c2[1] - c1[0] * c1[0] -
                   c1[1] * c1[1];
  double p[2], q[2];
  // Two points of the radical line are found by fixing the coordinate along the smaller centre
  // offset and dividing by the larger one. Centres (0, 0) and (8, 0) with radii 5 give k = 64, p
  // (4, 0) and q (4, 10); the line x = 4 meets the first circle at (4, -3) and (4, 3).
  if (std::fabs(dx) >= std::fabs(dy)) {
    p[1] = 0.0;
    p[0] = k / (2 * dx);
    q[1] = 10.0;
    q[0] = (k - 2 * dy * 10.0) / (2 * dx);
  } else {
    p[0] = 0.0;
    p[1] = k / (2 * dy);
    q[0] = 10.0;
    q[1] = (k - 2 * dx * 10.0) / (2 * dy);
  }
  return acLineCircleInt(r1, c1, p, q, out);
}

int acSectSectInt(const CSmartSect* a, const CSmartSect* b, double out[2][2]) {
  double pts[2][2];
  int n = 0;
  // Two lines are intersected as segments, but an arc enters as its full circle, so the points
  // found here may lie off either span before the filter below.
  if (a->IsLine() && b->IsLine()) {
    const auto* la = static_cast<const CSmartLine*>(a);
    const auto* lb = static_cast<const CSmartLine*>(b);
    n = acSegSegInt(la->start, la->end, lb->start, lb->end, pts);
  } else if (a->IsLine() || b->IsLine()) {
    const auto* l = static_cast<const CSmartLine*>(a->IsLine() ? a : b);
    const auto* c = static_cast<const CSmartArc*>(a->IsLine() ? b : a);
    n = acLineCircleInt(c->radius, c->centre, l->start, l->end, pts);
  } else {
    const auto* ca = static_cast<const CSmartArc*>(a);
    const auto* cb = static_cast<const CSmartArc*>(b);
    n = acCircleCircleInt(ca->radius, cb->radius, ca->centre, cb->centre, pts);
  }
  return acKeepOnSpans(a, b, pts, n, out);
}

int acKeepOnSpans(const CSmartSect* a, const CSmartSect* b, const double pts[][2], int n,
                  double out[2][2]) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (!a->IsParamOnSpan(pts[i]) || !b->IsParamOnSpan(pts[i])) continue;
    out[k][0] = pts[i][0];
    out[k][1] = pts[i][1];
    ++k;
  }
  return k;
}

int acSkipJointCrossing(const double p[2], const double* skip, bool& skipped) {
  // Returns 1 when p is the crossing to drop: the first one within 1e-6 of skip. After that,
  // skipped is true and every later crossing is kept; a null skip drops nothing.
  if (!skip || skipped || P2D_AbsDist(p, skip) >= 1e-6) return 0;
  skipped = true;
  return 1;
}

int acCutSects(CSmartSect* a, CSmartSect* b, const double* skip) {
  return acCutSectsWith(a, b, skip, [&](bool onA, double x, double y, double t) {
    (onA ? a : b)->AddCutPoint(x, y, t);
  });
}

int acPtInBox(double margin, const double box[4], const double p[2]) {
  return (p[0] >= box[0] - margin && p[0] <= box[2] + margin && p[1] >= box[1] - margin &&
          p[1] <= box[3] + margin)
             ? 1
             : 0;
}

double acDistN(int n, const double* a, const double* b) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

int acArcChordCount(const CSmartArc* arc, double tol, int maxCount) {
  const double r = arc->radius;
  if (r < 1e-6 || maxCount < 2) return 0;
  // A tol below 0.001 is raised to 0.001, and the angle per chord is kept at 0.005 or more, which
  // bounds the count.
  if (tol < 0.001) tol = 0.001;
  // This is the angle a chord may span while straying at most tol from the arc. With r = 10 and
  // tol = 0.1, 2 acos(0.99) is about 0.283, so a quarter arc gives 1.5708 / 0.283 = 5.55, hence 6
  // chords.
  double step = 2.0 * CMath::ACos((r - std::min(tol, r)) / r);
  if (step < 0.005) step = 0.005;
  const int steps = static_cast<int>(std::fabs(arc->Sweep()) / step) + 1;
  // Capped at maxCount - 1 so that the steps + 1 points fit in maxCount; never below 1.
  return std::max(1, std::min(steps, maxCount - 1));
}

int acArcToPoints(const CSmartArc* arc, double tol, int maxCount, double (*out)[2]) {
  const int steps = acArcChordCount(arc, tol, maxCount);
  // Writes steps + 1 points at equal parameter steps, both ends included; a count of 0 writes
  // nothing.
  for (int i = 0; steps > 0 && i <= steps; ++i) arc->EvPoint(static_cast<double>(i) / steps, out[i]);
  return steps;
}
