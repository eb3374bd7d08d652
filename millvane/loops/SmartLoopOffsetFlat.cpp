// Engraved text offsets thousands of outlines of a few dozen lines and arcs. Held as chain
// sections an arc is a pair of angles, and every end, tangent, box and crossing asked of it
// costs a sine, a cosine or an arc tangent; the chain objects themselves, made from the kernel
// loop and back, cost as much as the offset. Here each section is a plain record (ends, centre,
// radius, turn) kept in scratch per thread, read straight from the kernel loop and written
// straight back; where an arc's end or a point's place along an arc is asked, it is answered by
// points: a point lies within an arc's span when its pseudo-angle from the arc's start (a
// monotone stand-in for the angle, made of a dot and a cross product) is below the end's.
// Only what is clear-cut is settled here; anything else is left to the chain offsets.
#include "millvane/loops/SmartLoopOffsetFlat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "millvane/loops/OffsetStitch.h"
#include "millvane/loops/SmartLoop.h"
#include "millvane/loops/SmartLoopOffsetSmall.h"
#include "millvane/loops/SweepOrder.h"
#include "platform/numora/PlaneMath.h"
#include "platform/vurode/Accessors.h"

// Named, not anonymous: the library is built in unity batches.
namespace flat_offset {

struct Sec {
  double s[2], e[2], c[2];
  double r;    // an arc's radius
  double pe;   // an arc's end as a pseudo-angle from its start, the way it turns: (0, 4)
  double box[4];
  // An arc's start and end angles as the chain offsets would hold them: the corner rules
  // judge a point's place along an arc off its span by them.
  double a0, a1;
  double w;  // an arc's sweep when known (from the kernel arc or asked once), else -1
  bool arc, ccw;
};

using offset_stitch::BoxesMeet;
using offset_stitch::Cut;
using offset_stitch::kJoint;
using offset_stitch::Piece;
using offset_stitch::Slice;

// The source sections filed by the cells of a grid that their boxes, grown by the reach of
// NearSource, cover: a point reads only the sections of its own cell. Made once enough points are asked.
struct SourceCells {
  int asked = 0;                    // points asked so far
  bool made = false, used = false;  // used: filed (else every section is read)
  double lo[2] = {0.0, 0.0}, cell = 1.0;
  int dim[2] = {0, 0};
  std::vector<int> start, fill, items;  // the sections of cell c: items[start[c], start[c + 1])
};

struct Scratch {
  SourceCells near;
  std::vector<Sec> src, off, raw;
  std::vector<char> jointAfter;
  std::vector<std::array<double, 2>> made;  // each offset's way as made (see RawOffset)
  std::vector<std::array<double, 4>> tans;  // the source's unit tangents at start and end
  std::vector<char> vanished;               // a source arc whose offset collapses to nothing
  std::vector<char> gapAfter;               // the raw offset leaves a gap after this section
  std::vector<Sec> joints;
  std::vector<Cut> cuts;
  std::vector<Piece> pieces;
  std::vector<Slice> slices;
  std::vector<int> endingAt, startingAt;
  sweep_order::Sorter order;  // the sections by their boxes' left sides
  // The loops made, the first loopCount of loops (kept for their storage between calls).
  std::vector<std::vector<Sec>> loops;
  size_t loopCount = 0;
  std::vector<size_t> kept;
  std::vector<double> areas;

  std::vector<Sec>& NewLoop() {
    if (loops.size() <= loopCount) loops.emplace_back();
    std::vector<Sec>& l = loops[loopCount++];
    l.clear();
    return l;
  }
};

Scratch& Local() {
  thread_local Scratch s;
  return s;
}

inline double Dot(const double a[2], const double b[2]) { return a[0] * b[0] + a[1] * b[1]; }
using planemath::Atan2;
using planemath::Cross;
using planemath::SinCos;
inline double Len(double x, double y) { return std::sqrt(x * x + y * y); }
// Distances without the call hypot makes: every coordinate here lies far below where the
// squares overflow.
using planemath::FastDist;
inline void Set(double a[2], const double b[2]) {
  a[0] = b[0];
  a[1] = b[1];
}

// The angle of (x, y) from the x axis as a monotone value in [0, 4).
inline double Pseudo(double x, double y) {
  const double m = std::fabs(x) + std::fabs(y);
  if (!(m > 0.0)) return 0.0;
  const double q = y / m;
  if (x < 0.0) return 2.0 - q;
  return y < 0.0 ? 4.0 + q : q;
}

// The pseudo-angle of p about an arc's centre, from its start the way the arc turns.
inline double ArcPseudo(const Sec& a, const double p[2]) {
  const double u[2] = {a.s[0] - a.c[0], a.s[1] - a.c[1]};
  const double q[2] = {p[0] - a.c[0], p[1] - a.c[1]};
  const double y = Cross(u, q);
  return Pseudo(Dot(u, q), a.ccw ? y : -y);
}

// An angle in [0, 2 pi).
double NormTurn(double a) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  if (!(std::fabs(a) < kTurn)) a = std::fmod(a, kTurn);
  if (a < 0.0) a += kTurn;
  if (a >= kTurn) a = 0.0;
  return a;
}

// The place of p along an arc as the chain offsets tell it from the arc's angles: within the
// span (give or take a thousandth) its fraction of the sweep; off it, one of the angles a turn
// apart chosen as they choose it, or -1.
double ChainParam(const Sec& a, const double p[2]) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const double sweep = a.a1 - a.a0;
  if (sweep == 0.0) return 0.0;
  const double at = NormTurn(Atan2(p[1] - a.c[1], p[0] - a.c[0]));
  const double t0 = (at - a.a0) / sweep;
  if (t0 > -0.001 && t0 < 1.001) return t0;
  const double t1 = (at + kTurn - a.a0) / sweep;
  if (t1 > -0.001 && t1 < 1.001) return t1;
  const double t2 = (at - kTurn - a.a0) / sweep;
  if (t2 > -0.001 && t2 < 1.001) return t2;
  if (t0 * t1 <= 0.0) return std::fabs(t1) > std::fabs(t0 - 1.0) ? t0 : t1;
  if (t0 * t2 <= 0.0) return std::fabs(t2) > std::fabs(t0 - 1.0) ? t0 : t2;
  return -1.0;
}

// The angle an arc turns from its start to p about its centre, in [0, 2 pi).
double ArcAngleTo(const Sec& a, const double p[2]) {
  const double u[2] = {a.s[0] - a.c[0], a.s[1] - a.c[1]};
  const double q[2] = {p[0] - a.c[0], p[1] - a.c[1]};
  const double y = a.ccw ? Cross(u, q) : -Cross(u, q);
  double w = std::atan2(y, Dot(u, q));
  if (w < 0.0) w += 2.0 * std::numbers::pi;
  return w;
}

// An arc's sweep, asked once.
double SweepOf(Sec& a) {
  if (a.w < 0.0) a.w = ArcAngleTo(a, a.e);
  return a.w;
}

double Length(const Sec& a) { return a.arc ? a.r * ArcAngleTo(a, a.e) : FastDist(a.s, a.e); }

// Completes a record whose ends (and for an arc centre, radius and turn) are set: the end's
// pseudo-angle and the box.
void Finish(Sec& a) {
  a.w = -1.0;
  a.box[0] = std::min(a.s[0], a.e[0]);
  a.box[1] = std::min(a.s[1], a.e[1]);
  a.box[2] = std::max(a.s[0], a.e[0]);
  a.box[3] = std::max(a.s[1], a.e[1]);
  if (!a.arc) return;
  a.pe = ArcPseudo(a, a.e);
  // The circle's extreme along an axis widens the box where its direction from the centre
  // lies within the span (the pseudo-angle asks no length of it). From the start u, the
  // directions +x, +y, -x, -y lie at the pseudo-angles of (u0, -u1), (u1, u0), (-u0, u1) and
  // (-u1, -u0) (the second turned over for a clockwise arc).
  const double u0 = a.s[0] - a.c[0], u1 = a.s[1] - a.c[1];
  const double turn = a.ccw ? 1.0 : -1.0;
  auto widen = [&a](double x, double y) {
    a.box[0] = std::min(a.box[0], x);
    a.box[1] = std::min(a.box[1], y);
    a.box[2] = std::max(a.box[2], x);
    a.box[3] = std::max(a.box[3], y);
  };
  if (Pseudo(u0, -turn * u1) < a.pe) widen(a.c[0] + a.r, a.c[1]);
  if (Pseudo(u1, turn * u0) < a.pe) widen(a.c[0], a.c[1] + a.r);
  if (Pseudo(-u0, turn * u1) < a.pe) widen(a.c[0] - a.r, a.c[1]);
  if (Pseudo(-u1, -turn * u0) < a.pe) widen(a.c[0], a.c[1] - a.r);
}

// An arc's end as a pseudo-angle again, after an end moved.
inline void Respan(Sec& a) {
  if (!a.arc) return;
  a.pe = ArcPseudo(a, a.e);
  a.w = -1.0;
}

// Whether a point on (or near) an arc's circle lies within its span, its ends within tol.
bool OnArc(const Sec& a, const double p[2], double tol) {
  return ArcPseudo(a, p) <= a.pe || FastDist(p, a.s) <= tol || FastDist(p, a.e) <= tol;
}

// The order of a point of a section along it: 0 at its start, 1 at its end.
double Order(const Sec& a, const double p[2]) {
  if (a.arc) return ArcPseudo(a, p) / a.pe;
  const double v[2] = {a.e[0] - a.s[0], a.e[1] - a.s[1]};
  const double q[2] = {p[0] - a.s[0], p[1] - a.s[1]};
  return Dot(q, v) / Dot(v, v);
}

// Unit tangent at an end (at the start unless atEnd).
void Tangent(const Sec& a, bool atEnd, double t[2]) {
  if (!a.arc) {
    const double v[2] = {a.e[0] - a.s[0], a.e[1] - a.s[1]};
    const double len = Len(v[0], v[1]);
    t[0] = v[0] / len;
    t[1] = v[1] / len;
    return;
  }
  const double* p = atEnd ? a.e : a.s;
  const double u[2] = {(p[0] - a.c[0]) / a.r, (p[1] - a.c[1]) / a.r};
  t[0] = a.ccw ? -u[1] : u[1];
  t[1] = a.ccw ? u[0] : -u[0];
}

// A section's way at an end as Tangent gives it, not made unit: a line's run, an arc's radius
// there turned a right angle. False for an arc of no radius (its tangent is not a number).
inline bool Way(const Sec& a, bool atEnd, double t[2]) {
  if (!a.arc) {
    t[0] = a.e[0] - a.s[0];
    t[1] = a.e[1] - a.s[1];
    return true;
  }
  const double* p = atEnd ? a.e : a.s;
  const double u[2] = {p[0] - a.c[0], p[1] - a.c[1]};
  t[0] = a.ccw ? -u[1] : u[1];
  t[1] = a.ccw ? u[0] : -u[0];
  return a.r > 0.0;
}

double DistTo(const Sec& a, const double p[2]) {
  if (a.arc) {
    if (ArcPseudo(a, p) <= a.pe) return std::fabs(Len(p[0] - a.c[0], p[1] - a.c[1]) - a.r);
    return std::min(FastDist(p, a.s), FastDist(p, a.e));
  }
  const double v[2] = {a.e[0] - a.s[0], a.e[1] - a.s[1]};
  const double q[2] = {p[0] - a.s[0], p[1] - a.s[1]};
  const double t = std::clamp(Dot(q, v) / Dot(v, v), 0.0, 1.0);
  const double f[2] = {a.s[0] + t * v[0], a.s[1] + t * v[1]};
  return FastDist(p, f);
}

// Whether source section a comes nearer p than reach: its box first.
inline bool Nearer(const Sec& a, const double p[2], double reach) {
  const double dx = std::max(std::max(a.box[0] - p[0], 0.0), p[0] - a.box[2]);
  const double dy = std::max(std::max(a.box[1] - p[1], 0.0), p[1] - a.box[3]);
  if (dx * dx + dy * dy >= reach * reach) return false;
  return DistTo(a, p) < reach;
}

// Files the source sections in w.near for the reach of NearSource: square cells, sixteen across
// the larger side of the grown boxes' extent or twice the reach wide, whichever is wider (a
// section is filed in a few cells). Where the reach is wide against the outline every section
// would cover most cells, and none is filed.
void FileSource(Scratch& w, double reach) {
  SourceCells& g = w.near;
  g.made = true;
  g.used = false;
  if (w.src.size() < 16) return;
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (const Sec& a : w.src) {
    lo[0] = std::min(lo[0], a.box[0]);
    lo[1] = std::min(lo[1], a.box[1]);
    hi[0] = std::max(hi[0], a.box[2]);
    hi[1] = std::max(hi[1], a.box[3]);
  }
  const double side = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  if (!(reach < 0.25 * side) || !std::isfinite(side)) return;
  // Grown a hair beyond the reach, so that rounding files no section short of a cell whose
  // points it may come nearer than the reach.
  const double grow = reach * (1.0 + 1e-9) + 1e-9 * side;
  g.lo[0] = lo[0] - grow;
  g.lo[1] = lo[1] - grow;
  g.cell = std::max((side + 2.0 * grow) / 16.0, 2.0 * grow);
  for (int k = 0; k < 2; ++k)
    g.dim[k] = std::clamp(int(std::ceil((hi[k] - lo[k] + 2.0 * grow) / g.cell)), 1, 16);
  auto at = [&g](double v, int k) { return std::clamp(int((v - g.lo[k]) / g.cell), 0, g.dim[k] - 1); };
  g.start.assign(size_t(g.dim[0] * g.dim[1]) + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      for (size_t c = 1; c < g.start.size(); ++c) g.start[c] += g.start[c - 1];
      g.items.resize(size_t(g.start.back()));
      g.fill.assign(g.start.begin(), g.start.end() - 1);
    }
    for (size_t i = 0; i < w.src.size(); ++i) {
      const double* b = w.src[i].box;
      const int x0 = at(b[0] - grow, 0), x1 = at(b[2] + grow, 0);
      const int y0 = at(b[1] - grow, 1), y1 = at(b[3] + grow, 1);
      for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
          const size_t c = size_t(x * g.dim[1] + y);
          if (pass == 0) ++g.start[c + 1];
          else g.items[size_t(g.fill[c]++)] = int(i);
        }
    }
  }
  g.used = true;
}

// Whether some source section comes nearer p than d - 0.001, the margin the chain offsets
// judge their stretches and loops by.
bool NearSource(Scratch& w, const double p[2], double d) {
  const double reach = d - 0.001;
  if (!(reach > 0.0)) return false;
  // Filing pays once a few dozen points are asked (an outline whose offset crosses itself
  // many times); most outlines ask a handful.
  if (!w.near.made && ++w.near.asked > 8) FileSource(w, reach);
  const SourceCells& g = w.near;
  if (!g.used) {
    for (const Sec& a : w.src)
      if (Nearer(a, p, reach)) return true;
    return false;
  }
  // A point off the grid lies beyond the reach of every section.
  const double x = (p[0] - g.lo[0]) / g.cell, y = (p[1] - g.lo[1]) / g.cell;
  if (!(x >= 0.0 && x < double(g.dim[0]) && y >= 0.0 && y < double(g.dim[1]))) return false;
  const size_t c = size_t(int(x) * g.dim[1] + int(y));
  for (int k = g.start[c]; k < g.start[c + 1]; ++k)
    if (Nearer(w.src[size_t(g.items[size_t(k)])], p, reach)) return true;
  return false;
}

// The crossings of a line's and an arc's (or two arcs') whole line and circles, without regard
// to their spans; the count.
int WholeLineCircle(const double s[2], const double e[2], const double c[2], double r, double pts[2][2]) {
  const double d[2] = {e[0] - s[0], e[1] - s[1]};
  const double ll = Dot(d, d);
  const double w[2] = {c[0] - s[0], c[1] - s[1]};
  const double t0 = Dot(w, d) / ll;
  const double f[2] = {s[0] + t0 * d[0], s[1] + t0 * d[1]};
  const double h = FastDist(c, f);
  if (h > r) return 0;
  const double k = std::sqrt((r - h) * (r + h) / ll);
  pts[0][0] = f[0] - k * d[0];
  pts[0][1] = f[1] - k * d[1];
  pts[1][0] = f[0] + k * d[0];
  pts[1][1] = f[1] + k * d[1];
  return k > 0.0 ? 2 : 1;
}

int WholeCircles(const double c1[2], double r1, const double c2[2], double r2, double pts[2][2]) {
  const double v[2] = {c2[0] - c1[0], c2[1] - c1[1]};
  const double dd = Len(v[0], v[1]);
  if (!(dd > 0.0) || dd > r1 + r2 || dd < std::fabs(r1 - r2)) return 0;
  const double a = (r1 * r1 - r2 * r2 + dd * dd) / (2.0 * dd);
  const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
  const double u[2] = {v[0] / dd, v[1] / dd};
  pts[0][0] = c1[0] + a * u[0] - h * u[1];
  pts[0][1] = c1[1] + a * u[1] + h * u[0];
  pts[1][0] = c1[0] + a * u[0] + h * u[1];
  pts[1][1] = c1[1] + a * u[1] - h * u[0];
  return h > 0.0 ? 2 : 1;
}

// Where two sections meet: up to two points, or one point where they touch (touch set); -1
// where they run along each other (or along one circle). Neighbours pass their shared joint
// (else null): a crossing within jtol of it is left out unasked, as the caller would drop it,
// unless the other lies within 1e-6 of it (the two then count as a touch).
int Meet(const Sec& a, const Sec& b, double tol, const double* joint, double jtol, double pts[2][2],
         bool& touch) {
  touch = false;
  if (!a.arc && !b.arc) {
    const double d1[2] = {a.e[0] - a.s[0], a.e[1] - a.s[1]};
    const double d2[2] = {b.e[0] - b.s[0], b.e[1] - b.s[1]};
    const double l1 = Len(d1[0], d1[1]), l2 = Len(d2[0], d2[1]);
    const double w[2] = {b.s[0] - a.s[0], b.s[1] - a.s[1]};
    const double den = Cross(d1, d2);
    if (std::fabs(den) <= 1e-9 * l1 * l2) {
      if (std::fabs(Cross(w, d1)) / l1 > tol) return 0;
      const double we[2] = {b.e[0] - a.s[0], b.e[1] - a.s[1]};
      const double t0 = Dot(w, d1) / (l1 * l1), t1 = Dot(we, d1) / (l1 * l1);
      if (std::max(t0, t1) < -tol / l1 || std::min(t0, t1) > 1.0 + tol / l1) return 0;
      return -1;
    }
    const double t = Cross(w, d2) / den, u = Cross(w, d1) / den;
    if (t < -tol / l1 || t > 1.0 + tol / l1 || u < -tol / l2 || u > 1.0 + tol / l2) return 0;
    pts[0][0] = a.s[0] + t * d1[0];
    pts[0][1] = a.s[1] + t * d1[1];
    return 1;
  }
  double w[2][2];
  int k;
  const Sec* arcs[2];
  const Sec* line = nullptr;
  double d[2] = {0.0, 0.0}, ll = 0.0, len = 0.0;  // the line's run, its square and length
  if (a.arc && b.arc) {
    arcs[0] = &a;
    arcs[1] = &b;
    if (FastDist(a.c, b.c) <= tol) return std::fabs(a.r - b.r) <= tol ? -1 : 0;
    const double dd = FastDist(a.c, b.c);
    if (dd > a.r + b.r + tol || dd < std::fabs(a.r - b.r) - tol) return 0;
    const double gap = std::min(std::fabs(dd - a.r - b.r), std::fabs(dd - std::fabs(a.r - b.r)));
    if (gap <= tol) {
      // Touching circles: the point on the line of centres.
      const double sgn = dd < std::max(a.r, b.r) && b.r > a.r ? -1.0 : 1.0;
      const double u[2] = {(b.c[0] - a.c[0]) / dd, (b.c[1] - a.c[1]) / dd};
      w[0][0] = a.c[0] + sgn * a.r * u[0];
      w[0][1] = a.c[1] + sgn * a.r * u[1];
      if (!OnArc(a, w[0], tol) || !OnArc(b, w[0], tol)) return 0;
      Set(pts[0], w[0]);
      touch = true;
      return 1;
    }
    k = WholeCircles(a.c, a.r, b.c, b.r, w);
  } else {
    line = a.arc ? &b : &a;
    arcs[0] = arcs[1] = a.arc ? &a : &b;
    const Sec& l = *line;
    const Sec& c = *arcs[0];
    d[0] = l.e[0] - l.s[0];
    d[1] = l.e[1] - l.s[1];
    ll = Dot(d, d);
    len = std::sqrt(ll);
    const double q[2] = {c.c[0] - l.s[0], c.c[1] - l.s[1]};
    const double t0 = Dot(q, d) / ll;
    const double f[2] = {l.s[0] + t0 * d[0], l.s[1] + t0 * d[1]};
    const double h = FastDist(c.c, f);
    if (h > c.r + tol) return 0;
    if (c.r - h <= tol) {
      if (t0 < -tol / len || t0 > 1.0 + tol / len || !OnArc(c, f, tol)) return 0;
      Set(pts[0], f);
      touch = true;
      return 1;
    }
    // The whole line's crossings, either side of the foot f (as WholeLineCircle finds them).
    const double kk = std::sqrt((c.r - h) * (c.r + h) / ll);
    w[0][0] = f[0] - kk * d[0];
    w[0][1] = f[1] - kk * d[1];
    w[1][0] = f[0] + kk * d[0];
    w[1][1] = f[1] + kk * d[1];
    k = kk > 0.0 ? 2 : 1;
  }
  int m = 0;
  const bool pair = k == 2 && FastDist(w[0], w[1]) <= 1e-6;
  for (int i = 0; i < k; ++i) {
    if (joint && !pair && FastDist(w[i], joint) <= jtol) continue;
    if (line) {
      const double q[2] = {w[i][0] - line->s[0], w[i][1] - line->s[1]};
      const double t = Dot(q, d) / ll;  // its order along the line
      if (t < -tol / len || t > 1.0 + tol / len || !OnArc(*arcs[0], w[i], tol)) continue;
    } else if (!OnArc(*arcs[0], w[i], tol) || !OnArc(*arcs[1], w[i], tol)) {
      continue;
    }
    Set(pts[m++], w[i]);
  }
  // Two crossings a hair apart: a touch in all but name.
  if (m == 2 && FastDist(pts[0], pts[1]) <= 1e-6) return -1;
  return m;
}

// Whether Meet would find nothing but the joint of a line l and an arc c that meet there, told
// without a square root. The line's end j at the joint lies within jtol / 4 of it and on the
// circle (so nearly that the crossing there lies within jtol / 10 of j), and the line's whole
// line meets the circle once more at tau along the line from j (as a fraction of the line,
// towards its far end). Either that point lies clearly off the line and clearly apart from j (no
// touch, no pair), or it lies so near j that the line only grazes the circle there (a touch
// within jtol of the joint). Anything between is left to Meet.
bool OnlyJoint(const Sec& l, const Sec& c, const double joint[2], double tol, double jtol) {
  const double ge[2] = {l.e[0] - joint[0], l.e[1] - joint[1]};
  const double gs[2] = {l.s[0] - joint[0], l.s[1] - joint[1]};
  const bool atEnd = Dot(ge, ge) <= Dot(gs, gs);
  if (!((atEnd ? Dot(ge, ge) : Dot(gs, gs)) <= 0.0625 * jtol * jtol)) return false;
  const double* j = atEnd ? l.e : l.s;
  const double* far = atEnd ? l.s : l.e;
  const double v[2] = {far[0] - j[0], far[1] - j[1]};
  const double q[2] = {j[0] - c.c[0], j[1] - c.c[1]};
  const double ll = Dot(v, v), r = c.r;
  // res / 2r is how far j lies off the circle, and moves the crossing there along the line by
  // res * length / (2 |sv|).
  const double res = Dot(q, q) - r * r;
  const double sv = Dot(q, v);     // tau = -2 sv / ll
  const double s2 = sv * sv / ll;  // (tau * length / 2)^2
  // Grazing: the foot of the centre within jtol / 2 of j and the circle within tol of the line.
  if (std::fabs(res) <= 1e-3 * r * tol && s2 <= 0.25 * jtol * jtol && s2 <= 0.4 * r * tol) return true;
  if (!(std::fabs(res) <= 0.2 * r * tol) || !(res * res * ll <= 0.04 * jtol * jtol * sv * sv)) return false;
  // Clear: the other point at least 1e3 jtol from j, the circle 8 tol deep there, and its
  // place known to a ten-thousandth of the radius; and at least 1e3 jtol beyond an end of the
  // line, or on the line and as far round (by its pseudo-angle, which turns no faster than the
  // angle) off the arc's span.
  const double tau = -2.0 * sv / ll;
  const double gap2 = tau * tau * ll;
  if (!(gap2 >= 1e6 * jtol * jtol && gap2 >= 64.0 * r * tol && gap2 >= 1e-8 * r * r)) return false;
  const double off = tau <= 0.0 ? -tau : tau - 1.0;
  if (off > 0.0) return off * off * ll >= 1e6 * jtol * jtol;
  const double p[2] = {j[0] + tau * v[0], j[1] + tau * v[1]};
  const double margin = 1e3 * jtol / r, at = ArcPseudo(c, p);
  return at > c.pe + margin && at < 4.0 - margin;
}

// Whether Meet would find nothing but the joint of two arcs a and b that touch there (as the
// arc about a corner meets the offsets either side of it): the joint lies on both circles
// (within a thousandth of tol) and so near their line of centres that the circles come within
// tol / 4 of touching, their point of touch within jtol / 2 of the joint. Meet then answers a
// touch at the joint, which the caller drops, or nothing.
bool TouchJoint(const Sec& a, const Sec& b, const double j[2], double tol, double jtol) {
  const double q[2] = {j[0] - a.c[0], j[1] - a.c[1]}, qb[2] = {j[0] - b.c[0], j[1] - b.c[1]};
  if (!(std::fabs(Dot(q, q) - a.r * a.r) <= 1e-3 * a.r * tol) ||
      !(std::fabs(Dot(qb, qb) - b.r * b.r) <= 1e-3 * b.r * tol))
    return false;
  const double w[2] = {b.c[0] - a.c[0], b.c[1] - a.c[1]};
  const double dd2 = Dot(w, w);
  if (!(dd2 > 4.0 * tol * tol)) return false;
  const double cr = Cross(q, w);
  const double h2 = cr * cr / dd2;  // the joint's distance from the line of centres, squared
  return h2 <= 0.25 * jtol * jtol && h2 <= 0.25 * tol * std::min(a.r, b.r);
}

// The crossings of a closed ring of sections, neighbours' shared joints (within jtol) excepted,
// each handed to cross(i, j, point) with i < j; false where the search is in doubt (sections
// turning back on each other, running along each other, touching away from their joint) or cross
// returns false. sweep is the sweep's scratch. Neighbours with gapAfter set (null: none) lie apart:
// every point they share counts.
template <class F>
bool Crossings(const std::vector<Sec>& x, double tol, double jtol,
               sweep_order::Sorter& sweep, const std::vector<char>* gapAfter,
               const std::vector<std::array<double, 4>>* tans, F&& cross) {
  const size_t n = x.size();
  for (size_t i = 0; i < n; ++i) {
    double a[2], b[2];
    if (tans) {
      a[0] = (*tans)[i][2];
      a[1] = (*tans)[i][3];
      b[0] = (*tans)[(i + 1) % n][0];
      b[1] = (*tans)[(i + 1) % n][1];
    } else {
      // Only a joint whose ways part by more than a right angle can turn back: the unit
      // tangents are asked only there.
      if (Way(x[i], true, a) && Way(x[(i + 1) % n], false, b) && Dot(a, b) >= 0.0) continue;
      Tangent(x[i], true, a);
      Tangent(x[(i + 1) % n], false, b);
    }
    if (Dot(a, b) < -1.0 + 1e-9) return false;
  }
  // Pairs whose boxes meet, found by a sweep along x over the sections ordered by their
  // boxes' left sides.
  std::vector<sweep_order::Key>& order = sweep.keys;
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = {x[i].box[0], uint32_t(i)};
  sweep.Sort();
  for (size_t oi = 0; oi < n; ++oi) {
    const double reach = x[order[oi].second].box[2] + jtol;
    for (size_t oj = oi + 1; oj < n && order[oj].first <= reach; ++oj) {
      const size_t i = std::min(order[oi].second, order[oj].second),
                   j = std::max(order[oi].second, order[oj].second);
      if (!BoxesMeet(x[i].box, x[j].box, jtol)) continue;
      bool afterI = j == i + 1, beforeI = i == 0 && j == n - 1;
      if (gapAfter && ((afterI && (*gapAfter)[i]) || (beforeI && (*gapAfter)[j])))
        afterI = beforeI = false;
      if ((afterI || beforeI) && !x[i].arc && !x[j].arc) continue;
      double pts[2][2];
      bool touch;
      const double* joint = afterI != beforeI ? (afterI ? x[i].e : x[i].s) : nullptr;
      if (joint && x[i].arc != x[j].arc &&
          OnlyJoint(x[i].arc ? x[j] : x[i], x[i].arc ? x[i] : x[j], joint, tol, jtol))
        continue;
      if (joint && x[i].arc && x[j].arc && TouchJoint(x[i], x[j], joint, tol, jtol)) continue;
      const int k = Meet(x[i], x[j], tol, joint, jtol, pts, touch);
      if (k < 0) return false;
      for (int q = 0; q < k; ++q) {
        if (afterI && FastDist(pts[q], x[i].e) <= jtol) continue;
        if (beforeI && FastDist(pts[q], x[i].s) <= jtol) continue;
        if (touch || !cross(i, j, pts[q])) return false;
      }
    }
  }
  return true;
}

// Twice the signed area of a closed ring: the polygon of its ends and each arc's segment.
double Area2(std::vector<Sec>& x) {
  double sum = 0.0;
  const double* o = x.front().s;
  for (Sec& a : x) {
    const double p[2] = {a.s[0] - o[0], a.s[1] - o[1]}, q[2] = {a.e[0] - o[0], a.e[1] - o[1]};
    sum += Cross(p, q);
    if (a.arc) {
      // r^2 sin w is the cross product of the arc's end radii, signed the way it turns.
      const double u[2] = {a.s[0] - a.c[0], a.s[1] - a.c[1]}, v[2] = {a.e[0] - a.c[0], a.e[1] - a.c[1]};
      const double turn = a.ccw ? 1.0 : -1.0;
      sum += turn * a.r * a.r * SweepOf(a) - Cross(u, v);
    }
  }
  return sum;
}

void Reverse(std::vector<Sec>& x) {
  std::reverse(x.begin(), x.end());
  for (Sec& a : x) {
    double t[2];
    Set(t, a.s);
    Set(a.s, a.e);
    Set(a.e, t);
    if (a.arc) {
      a.ccw = !a.ccw;
      std::swap(a.a0, a.a1);
      const double w = a.w;
      Respan(a);  // the box and the sweep stay
      a.w = w;
    }
  }
}

// The point halfway along a section.
void MidPoint(const Sec& a, double m[2]) {
  if (!a.arc) {
    m[0] = 0.5 * (a.s[0] + a.e[0]);
    m[1] = 0.5 * (a.s[1] + a.e[1]);
    return;
  }
  const double w = 0.5 * ArcAngleTo(a, a.e) * (a.ccw ? 1.0 : -1.0);
  double c, s;
  SinCos(w, s, c);
  const double u[2] = {a.s[0] - a.c[0], a.s[1] - a.c[1]};
  m[0] = a.c[0] + c * u[0] - s * u[1];
  m[1] = a.c[1] + s * u[0] + c * u[1];
}

// A piece of a section between two of its points.
// (Boxed as the whole.)
Sec Part(const Sec& a, const double p0[2], const double p1[2]) {
  Sec b = a;
  Set(b.s, p0);
  Set(b.e, p1);
  Respan(b);
  return b;
}

// The point halfway along a slice, by length.
void SliceMid(const Scratch& w, const Slice& sl, double out[2]) {
  const size_t n = w.pieces.size();
  double lens[8];
  double total = 0.0;
  for (int k = 0; k < sl.count; ++k) {
    const Piece& p = w.pieces[(size_t(sl.first) + size_t(k)) % n];
    const double len = Length(Part(w.raw[size_t(p.sect)], p.p0, p.p1));
    if (k < 8) lens[k] = len;
    total += len;
  }
  double left = 0.5 * total;
  for (int k = 0; k < sl.count; ++k) {
    const Piece& p = w.pieces[(size_t(sl.first) + size_t(k)) % n];
    const Sec part = Part(w.raw[size_t(p.sect)], p.p0, p.p1);
    const double len = k < 8 ? lens[k] : Length(part);
    if (left <= len || k + 1 == sl.count) {
      const double f = len > 0.0 ? std::clamp(left / len, 0.0, 1.0) : 0.5;
      if (!part.arc) {
        out[0] = part.s[0] + f * (part.e[0] - part.s[0]);
        out[1] = part.s[1] + f * (part.e[1] - part.s[1]);
        return;
      }
      const double ang = f * len / part.r * (part.ccw ? 1.0 : -1.0);
      double c, s;
      SinCos(ang, s, c);
      const double u[2] = {part.s[0] - part.c[0], part.s[1] - part.c[1]};
      out[0] = part.c[0] + c * u[0] - s * u[1];
      out[1] = part.c[1] + s * u[0] + c * u[1];
      return;
    }
    left -= len;
  }
}

constexpr Sec kBlank{};

// Reads the kernel loop into src as the chain offsets would see it: joints a hair apart closed
// by moving a line's end. False for anything but alternating lines and arcs that meet.
bool Read(CGeLoop* loop, std::vector<Sec>& src) {
  src.clear();
  int prev = 0;
  const double merge = acLeanArcMergeReach();
  for (POSITION pos = loop->m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* g = loop->m_CurveList.GetNext(pos);
    if (!g || src.size() >= size_t(kSmallOffsetSections)) return false;
    const int type = g->GetType();
    // The chain offsets lean runs of lines first, and merge an arc into one before it whose
    // centre and radius lie within 20 curve tolerances of its own: such loops go their way.
    // Arcs in a row on circles farther apart are kept.
    if (type == prev && type != GE_TYPE_ARC) return false;
    prev = type;
    // Copied from a blank: a value-initialised record is zeroed by a string store, which
    // costs more than the copy on a record this size.
    src.push_back(kBlank);
    Sec& a = src.back();
    if (type == GE_TYPE_LINE) {
      const auto* l = static_cast<const CGeLine*>(g);
      Set(a.s, l->m_ptStart);
      Set(a.e, l->m_ptEnd);
      a.arc = false;
    } else if (type == GE_TYPE_ARC) {
      const auto* k = static_cast<const CGeArc*>(g);
      const double w = k->m_dSweep, r = k->m_dRadius;
      const double len = Len(k->m_vStart[0], k->m_vStart[1]);
      if (!(r > 0.0) || !(len > 0.0) || !(std::fabs(w) > 1e-6) ||
          !(std::fabs(w) < 2.0 * std::numbers::pi - 1e-6))
        return false;
      const double u[2] = {k->m_vStart[0] / len, k->m_vStart[1] / len};
      double c, s;
      SinCos(w, s, c);
      Set(a.c, k->m_ptCenter);
      a.r = r;
      a.s[0] = a.c[0] + r * u[0];
      a.s[1] = a.c[1] + r * u[1];
      a.e[0] = a.c[0] + r * (c * u[0] - s * u[1]);
      a.e[1] = a.c[1] + r * (s * u[0] + c * u[1]);
      a.arc = true;
      a.ccw = w > 0.0;
      a.a0 = NormTurn(Atan2(u[1], u[0]));
      a.a1 = a.a0 + w;
    } else {
      return false;
    }
    const Sec* before = src.size() >= 2 ? &src[src.size() - 2] : nullptr;
    if (a.arc && before && before->arc &&
        !(std::max(FastDist(a.c, before->c), std::fabs(a.r - before->r)) > merge))
      return false;
  }
  const size_t n = src.size();
  if (n < 2) return false;
  for (size_t i = 0; i < n; ++i) {
    Sec& a = src[i];
    Sec& b = src[(i + 1) % n];
    if (FastDist(a.e, b.s) <= 1e-9) continue;
    if (!a.arc) Set(a.e, b.s);
    else if (!b.arc) Set(b.s, a.e);
    else return false;
  }
  for (Sec& a : src) {
    if (!std::isfinite(a.s[0] + a.s[1] + a.e[0] + a.e[1] + a.c[0] + a.c[1] + a.r)) return false;
    if (!a.arc && !(FastDist(a.s, a.e) > 0.0)) return false;
    Finish(a);
    if (a.arc) a.w = std::fabs(a.a1 - a.a0);  // the kernel arc's own sweep
  }
  return true;
}

// The left normal of a unit tangent.
inline void LeftOf(const double t[2], double n[2]) {
  n[0] = -t[1];
  n[1] = t[0];
}

// A section's unit tangents at its start and end.
std::array<double, 4> TangentsOf(const Sec& a) {
  std::array<double, 4> t;
  Tangent(a, false, t.data());
  if (a.arc) {
    Tangent(a, true, t.data() + 2);
  } else {  // a line's is the same at both ends
    t[2] = t[0];
    t[3] = t[1];
  }
  return t;
}

// Whether the angle acos(x) (x in [-1, 1]) lies below a, whose cosine is ca, as the arc cosine
// tells it: by the cosine where x lies clearly off ca (the angle then lies at least some 1e-12 /
// sin a off a, far beyond the arc cosine's rounding), by the arc cosine itself a hair from it.
inline bool AngleBelow(double x, double a, double ca) {
  if (x > ca + 1e-12) return true;
  if (x < ca - 1e-12) return false;
  return std::acos(x) < a;
}

// The stages of Join, on the offsets S (of s) and N (of the next section n).

// Snapping: takes the gap between S's end and N's start, gives true with N's start moved to
// S's end where it is no wider than jtol, false otherwise.
static bool SnapOffsets(Sec& S, Sec& N, double gap, double jtol) {
  if (gap > jtol) return false;
  Set(N.s, S.e);
  Respan(N);
  return true;
}

// A nearly tangent joint at an arc: takes the offsets, gives them meeting where a line's end
// moved to the arc's (two arcs only snapped); false where two arcs lie apart.
static bool CloseTangentJoint(Sec& S, Sec& N, double gap, double jtol) {
  if (!N.arc) Set(N.s, S.e);
  else if (!S.arc) Set(S.e, N.s);
  else return SnapOffsets(S, N, gap, jtol);
  Respan(S);
  Respan(N);
  return true;
}

// Where the offsets' whole lines or circles cross: takes S and N, gives the points in pts and
// their number.
static int WholeCrossings(const Sec& S, const Sec& N, double pts[2][2]) {
  if (!S.arc && !N.arc) {
    const double d1[2] = {S.e[0] - S.s[0], S.e[1] - S.s[1]};
    const double d2[2] = {N.e[0] - N.s[0], N.e[1] - N.s[1]};
    const double den = Cross(d1, d2);
    if (den == 0.0) return 0;
    const double w[2] = {N.s[0] - S.s[0], N.s[1] - S.s[1]};
    const double t = Cross(w, d2) / den;
    pts[0][0] = S.s[0] + t * d1[0];
    pts[0][1] = S.s[1] + t * d1[1];
    return 1;
  }
  if (S.arc && N.arc) return FastDist(S.c, N.c) > 0.0 ? WholeCircles(S.c, S.r, N.c, N.r, pts) : 0;
  const Sec& l = S.arc ? N : S;
  const Sec& c = S.arc ? S : N;
  return WholeLineCircle(l.s, l.e, c.c, c.r, pts);
}

// The sharp point: takes the crossings of the whole lines or circles, whether the turn leaves a
// gap (right) and its cosine x, gives the index of the crossing the rule takes (overlaps trimmed
// only at a point within both spans, gaps closed only at one beyond the end of S and before the
// start of N, no farther from the corner than a mitre would reach) with its places along S and
// N in u and v; -1 where none.
static int SharpPoint(const Sec& s, const Sec& S, const Sec& N, bool right, double x, double d,
               const double pts[2][2], int m, double& u, double& v) {
  auto along = [](const Sec& a, const double p[2]) { return a.arc ? ChainParam(a, p) : Order(a, p); };
  auto uOk = [right](double t) { return right ? t > 1.0 : t > 0.01 && t < 1.0; };
  auto vOk = [right](double t) { return right ? t < 0.0 : t > 0.0 && t < 0.99; };
  int best = -1;
  for (int i = 0; i < m; ++i) {
    if (!right && ((S.arc && ArcPseudo(S, pts[i]) > S.pe * (1.0 + 1e-9)) ||
                   (N.arc && ArcPseudo(N, pts[i]) > N.pe * (1.0 + 1e-9))))
      continue;
    if (right && ((S.arc && ArcPseudo(S, pts[i]) < S.pe * (1.0 - 1e-9)) ||
                  (N.arc && ArcPseudo(N, pts[i]) < N.pe * (1.0 - 1e-9))))
      continue;
    // The place along a line is cheap, along an arc it takes an arc tangent: the line's is
    // judged first and the arc's only asked where that passes.
    double ui, vi;
    if (S.arc && !N.arc) {
      vi = along(N, pts[i]);
      if (!vOk(vi)) continue;
      ui = along(S, pts[i]);
      if (!uOk(ui)) continue;
    } else {
      ui = along(S, pts[i]);
      if (!uOk(ui)) continue;
      vi = along(N, pts[i]);
      if (!vOk(vi)) continue;
    }
    if (best < 0 || (right ? ui < u : ui > u)) {
      best = i;
      u = ui;
      v = vi;
    }
  }
  if (best >= 0 && right) {
    // cos(f / 2) = sqrt((1 + x) / 2), some 0.99 or more here: the bound is taken from it
    // unless the distance lies a hair from it, where it is taken as the angle tells it.
    const double dist = FastDist(pts[best], s.e);
    double bound = d + 2.0 * (d / std::sqrt(0.5 * (1.0 + x)) - d) + 1e-9 * (1.0 + d);
    if (std::fabs(dist - bound) <= 1e-12 * (1.0 + bound))
      bound = d + 2.0 * (d / std::cos(0.5 * std::acos(x)) - d) + 1e-9 * (1.0 + d);
    if (!(dist <= bound)) best = -1;
  }
  return best;
}

// Trimming at the sharp point: takes the point p and its places u along S and v along N, gives
// S ending and N starting there, a trimmed arc's sweep the span of its angles as the chain
// offsets give it.
static void TrimAt(Sec& S, Sec& N, const double p[2], double u, double v) {
  Set(S.e, p);
  Set(N.s, p);
  S.a1 = S.a0 + u * (S.a1 - S.a0);
  N.a0 = N.a0 + v * (N.a1 - N.a0);
  Respan(S);
  Respan(N);
  if (S.arc) S.w = std::fabs(S.a1 - S.a0);
  if (N.arc) N.w = std::fabs(N.a1 - N.a0);
}

// The joint between the offsets S (of s) and N (of the next section n) by the rounded-corner
// rule: nearly tangent joints closed by moving a line's end, overlapping offsets trimmed at
// their crossing, gaps rounded about the corner (an arc into joint, has set), gaps left by a
// narrow turn closed by extending two lines to meet. False where the rule would do anything
// else.
// te and ts are the unit tangents of s at its end and of n at its start.
bool Join(const Sec& s, const Sec& n, const double te[2], const double ts[2], Sec& S, Sec& N,
          double d, double jtol, Sec& joint, bool& has) {
  has = false;
  // The turn between the normals f = acos(x), positive to the right (where the offsets leave a
  // gap), is only ever compared with a few angles: those are judged by their cosines.
  constexpr double kSharp = 15.0 * 0.01745329251994;
  static const double cosSharp = std::cos(kSharp), cos001 = std::cos(0.01),
                      cos0001 = std::cos(0.001);
  double na[2], nb[2];
  LeftOf(te, na);
  LeftOf(ts, nb);
  const double x = std::clamp(Dot(na, nb), -1.0, 1.0);
  const double gap = FastDist(S.e, N.s);
  if (x == 1.0) return SnapOffsets(S, N, gap, jtol);  // the arc cosine is 0 there alone
  if (AngleBelow(x, 0.01, cos001) && (s.arc || n.arc) && gap <= 0.01)
    return CloseTangentJoint(S, N, gap, jtol);
  const double e = na[1] * nb[0] - na[0] * nb[1];
  if (std::fabs(e) < 0.00001 && s.arc && n.arc) return false;
  const bool right = !(e < 0.0);
  if (!right || AngleBelow(x, kSharp, cosSharp)) {
    double pts[2][2], u = 0.0, v = 0.0;
    const int m = WholeCrossings(S, N, pts);
    const int best = SharpPoint(s, S, N, right, x, d, pts, m, u, v);
    if (best >= 0) {
      TrimAt(S, N, pts[best], u, v);
      return true;
    }
  }
  // Offsets that overlap without a crossing to trim at, or a gap of a hair: the chain offsets
  // bridge the one and leave the other to the crossing search.
  if ((!right || AngleBelow(x, 0.001, cos0001)) && (!right || gap <= 1e-6))
    return SnapOffsets(S, N, gap, jtol);
  joint.arc = true;
  joint.ccw = false;
  Set(joint.c, s.e);
  joint.r = d;
  Set(joint.s, S.e);
  Set(joint.e, N.s);
  has = true;
  return true;
}

// The joint beside a section whose offset vanished, as the chain offsets make it: the short
// clockwise arc of radius d from g0 to g1, the corner's points d along the normals of the
// section ending there and of the next one. False where the two points all but meet (the chain
// offsets make no joint there).
bool VanishedJoint(const Sec& s, const double te[2], const double ts[2], double d, Sec& joint) {
  double na[2], nb[2];
  LeftOf(te, na);
  LeftOf(ts, nb);
  const double* p = s.e;
  const double g0[2] = {p[0] + d * na[0], p[1] + d * na[1]};
  const double g1[2] = {p[0] + d * nb[0], p[1] + d * nb[1]};
  double u[2] = {g1[0] - g0[0], g1[1] - g0[1]};
  const double len = Len(u[0], u[1]);
  if (!(len >= 1e-6)) return false;
  u[0] /= len;
  u[1] /= len;
  const double a = 0.5 * len;
  const double h = a >= d ? 0.0 : std::sqrt(d * d - a * a);
  joint.arc = true;
  joint.ccw = false;
  joint.c[0] = 0.5 * (g0[0] + g1[0]) + h * u[1];
  joint.c[1] = 0.5 * (g0[1] + g1[1]) - h * u[0];
  joint.r = FastDist(joint.c, g0);
  Set(joint.s, g0);
  Set(joint.e, g1);
  return true;
}

// The raw offset of src to its left by d as a ring in w.raw, the joints after the offsets of
// their first sections; false where a section's offset all but collapses or a joint is not
// clear-cut. An arc whose offset vanishes leaves no section, and a joint about each of its
// ends (VanishedJoint; none where the section beside runs on tangent) with a gap between them
// in w.gapAfter.
bool RawOffset(Scratch& w, double d, double jtol) {
  const size_t n = w.src.size();
  w.off.assign(w.src.begin(), w.src.end());  // each offset starts as its source
  w.vanished.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const Sec& a = w.src[i];
    Sec& o = w.off[i];
    if (!a.arc) {
      double nm[2];
      LeftOf(w.tans[i].data(), nm);
      o.s[0] = a.s[0] + d * nm[0];
      o.s[1] = a.s[1] + d * nm[1];
      o.e[0] = a.e[0] + d * nm[0];
      o.e[1] = a.e[1] + d * nm[1];
      continue;
    }
    const double r = a.ccw ? a.r - d : a.r + d;
    const double k = r / a.r;
    if (r * std::fabs(a.a1 - a.a0) < 1e-7) {
      w.vanished[i] = 1;
      continue;
    }
    if (!(r >= 1e-6) || k * FastDist(a.s, a.e) < 1e-7) return false;
    o.r = r;
    o.s[0] = a.c[0] + k * (a.s[0] - a.c[0]);
    o.s[1] = a.c[1] + k * (a.s[1] - a.c[1]);
    o.e[0] = a.c[0] + k * (a.e[0] - a.c[0]);
    o.e[1] = a.c[1] + k * (a.e[1] - a.c[1]);
  }
  // Each offset's way as made (a line's run, an arc's sweep), to tell a trim that runs past
  // the other end.
  w.made.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Sec& o = w.off[i];
    if (o.arc) w.made[i] = {o.a1 - o.a0, 0.0};
    else w.made[i] = {o.e[0] - o.s[0], o.e[1] - o.s[1]};
  }
  w.joints.resize(n);
  w.jointAfter.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    bool has = false;
    const size_t k = (i + 1) % n;
    if (w.vanished[i] || w.vanished[k]) {
      // Where the section beside runs on tangent, the two points meet: no joint, and the gap
      // beside the vanished arc is all there is.
      has = VanishedJoint(w.src[i], w.tans[i].data() + 2, w.tans[k].data(), d, w.joints[i]);
    } else if (!Join(w.src[i], w.src[k], w.tans[i].data() + 2, w.tans[k].data(), w.off[i], w.off[k],
                     d, jtol, w.joints[i], has)) {
      return false;
    }
    w.jointAfter[i] = has ? 1 : 0;
  }
  for (size_t i = 0; i < n; ++i) {
    if (w.vanished[i]) continue;
    Sec& o = w.off[i];
    const double* made = w.made[i].data();
    if (!(FastDist(o.s, o.e) > jtol)) return false;
    if (!o.arc) {
      const double u[2] = {o.e[0] - o.s[0], o.e[1] - o.s[1]};
      if (!(Dot(u, made) > 0.0)) return false;
    } else {
      // Trimmed or extended, an arc keeps its way round and stays short of a whole turn.
      const double was = made[0], now = o.a1 - o.a0;
      if (!(was * now > 0.0) || !(std::fabs(now) < 2.0 * std::numbers::pi - 1e-6)) return false;
    }
    const double w = o.w;  // ends stay where they are
    Finish(o);
    o.w = w;
  }
  w.raw.clear();
  if (std::find(w.jointAfter.begin(), w.jointAfter.end(), 1) == w.jointAfter.end() &&
      std::find(w.vanished.begin(), w.vanished.end(), 1) == w.vanished.end()) {
    w.raw.swap(w.off);  // the offsets alone, in order
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!w.vanished[i]) w.raw.push_back(w.off[i]);
    if (w.jointAfter[i]) {
      Finish(w.joints[i]);
      w.raw.push_back(w.joints[i]);
    }
  }
  return true;
}

// Whether every section of a ring ends within jtol of where the next starts.
bool Closed(const std::vector<Sec>& x, double jtol) {
  for (size_t i = 0; i < x.size(); ++i)
    if (!(FastDist(x[i].e, x[(i + 1) % x.size()].s) <= jtol)) return false;
  return true;
}

// Cuts the raw offset at its crossings, keeps the slices (crossing to crossing) that keep the
// distance from the source and stitches them end to start into w.loops; false where a crossing
// is in doubt, two lie too close on one section, or a kept slice finds no partner or more than
// one. A gap the raw offset leaves (beside an arc whose offset vanished) ends the stretches
// either side of it as a crossing would, and the re-chaining drops them as stubs; a gap of no
// more than 0.001, which the chain offsets step across, is left to them.
// The stages of CutAndStitch, on the raw offset w.raw.

// Gaps: takes the raw ring, gives in w.gapAfter the joints that leave a gap wider than jtol
// (gaps set where there is any); false where one is no wider than 0.001, which the chain
// offsets step across.
static bool MarkGaps(Scratch& w, double jtol, bool& gaps) {
  const std::vector<Sec>& raw = w.raw;
  const size_t ringSize = raw.size();
  w.gapAfter.assign(ringSize, 0);
  gaps = false;
  for (size_t i = 0; i < ringSize; ++i) {
    const double gap = FastDist(raw[i].e, raw[(i + 1) % ringSize].s);
    if (!(gap <= jtol)) {
      if (!(gap > 0.001)) return false;
      w.gapAfter[i] = 1;
      gaps = true;
    }
  }
  return true;
}

// Crossings: takes the raw ring and its gaps, gives its crossings as cuts on both sections in
// w.cuts, sorted along the ring, and their number; false where one is in doubt or lies within
// jtol of a section's end.
static bool FindCuts(Scratch& w, double tol, double jtol, bool gaps, int& crossings) {
  const std::vector<Sec>& raw = w.raw;
  w.cuts.clear();
  crossings = 0;
  const bool clear =
      Crossings(raw, tol, jtol, w.order, gaps ? &w.gapAfter : nullptr, nullptr,
                [&](size_t i, size_t j, const double p[2]) {
                  for (const Sec* a : {&raw[i], &raw[j]})
                    if (FastDist(p, a->s) <= jtol || FastDist(p, a->e) <= jtol) return false;
                  w.cuts.push_back({int(i), Order(raw[i], p), {p[0], p[1]}, crossings});
                  w.cuts.push_back({int(j), Order(raw[j], p), {p[0], p[1]}, crossings});
                  ++crossings;
                  return true;
                });
  if (!clear) return false;
  std::sort(w.cuts.begin(), w.cuts.end(),
            [](const Cut& a, const Cut& b) { return a.sect < b.sect || (a.sect == b.sect && a.t < b.t); });
  return true;
}

// Pieces: takes the sorted cuts, gives the raw ring's pieces in ring order in w.pieces, a gap
// after section i counting as crossing number crossings + i; false where two cuts on one section
// lie too close to tell apart.
static bool SplitPieces(Scratch& w, int crossings, double jtol) {
  const std::vector<Sec>& raw = w.raw;
  const size_t ringSize = raw.size();
  const double apart = std::max(jtol, 1e-6);
  w.pieces.clear();
  size_t c = 0;
  for (size_t i = 0; i < ringSize; ++i) {
    const size_t before = (i + ringSize - 1) % ringSize;
    Piece p{int(i), 0.0,
            0.0,    {raw[i].s[0], raw[i].s[1]},
            {},     w.gapAfter[before] ? crossings + int(before) : kJoint,
            kJoint};
    for (; c < w.cuts.size() && w.cuts[c].sect == int(i); ++c) {
      const Cut& k = w.cuts[c];
      p.t1 = k.t;
      Set(p.p1, k.p);
      p.endCross = k.cross;
      if (!(p.t1 > p.t0) || FastDist(p.p0, p.p1) <= apart) return false;
      w.pieces.push_back(p);
      p.t0 = k.t;
      Set(p.p0, k.p);
      p.startCross = k.cross;
    }
    p.t1 = 1.0;
    Set(p.p1, raw[i].e);
    p.endCross = w.gapAfter[i] ? crossings + int(i) : kJoint;
    if (p.startCross >= 0 && FastDist(p.p0, p.p1) <= apart) return false;
    w.pieces.push_back(p);
  }
  return true;
}

// Keeping: takes the slices, marks kept those whose ends and middle keep the distance from the
// source (a stretch that runs into a gap or out of one leads nowhere) and files them by the
// crossings they end and start at; false where a kept slice finds no partner or more than one.
static bool KeepSlices(Scratch& w, double d, int crossings) {
  const size_t n = w.pieces.size();
  const size_t ends = size_t(crossings) + w.raw.size();
  w.endingAt.assign(ends, -1);
  w.startingAt.assign(ends, -1);
  for (size_t k = 0; k < w.slices.size(); ++k) {
    Slice& sl = w.slices[k];
    double mid[2];
    const Piece& a = w.pieces[size_t(sl.first)];
    const Piece& b = w.pieces[(size_t(sl.first) + size_t(sl.count) - 1) % n];
    SliceMid(w, sl, mid);
    sl.kept = !(NearSource(w, a.p0, d) || NearSource(w, mid, d) || NearSource(w, b.p1, d));
    if (sl.startCross >= crossings || sl.endCross >= crossings) sl.kept = false;
    if (!sl.kept) continue;
    if (w.endingAt[size_t(sl.endCross)] >= 0 || w.startingAt[size_t(sl.startCross)] >= 0) return false;
    w.endingAt[size_t(sl.endCross)] = int(k);
    w.startingAt[size_t(sl.startCross)] = int(k);
  }
  for (size_t k = 0; k < ends; ++k)
    if ((w.endingAt[k] < 0) != (w.startingAt[k] < 0)) return false;
  return true;
}

// Stitching: takes the kept slices, gives the loops they close, each slice followed by the one
// starting at its end crossing, into w.loops.
static void StitchSlices(Scratch& w) {
  const size_t n = w.pieces.size();
  for (size_t k = 0; k < w.slices.size(); ++k) {
    if (!w.slices[k].kept || w.slices[k].used) continue;
    std::vector<Sec>& loop = w.NewLoop();
    for (int at = int(k); !w.slices[size_t(at)].used;) {
      Slice& sl = w.slices[size_t(at)];
      sl.used = true;
      for (int q = 0; q < sl.count; ++q) {
        const Piece& p = w.pieces[(size_t(sl.first) + size_t(q)) % n];
        const Sec& x = w.raw[size_t(p.sect)];
        loop.push_back(p.t0 == 0.0 && p.t1 == 1.0 ? x : Part(x, p.p0, p.p1));
      }
      at = w.startingAt[size_t(sl.endCross)];
    }
  }
}

bool CutAndStitch(Scratch& w, double d, double tol) {
  const double jtol = 1e2 * tol;
  bool gaps = false;
  int crossings = 0;
  if (!MarkGaps(w, jtol, gaps) || !FindCuts(w, tol, jtol, gaps, crossings)) return false;
  w.loopCount = 0;
  if (w.cuts.empty() && !gaps) {
    w.NewLoop().swap(w.raw);  // the raw offset is not asked again
    return true;
  }
  if (!SplitPieces(w, crossings, jtol)) return false;
  offset_stitch::SlicesOf(w.pieces, w.slices);
  if (!KeepSlices(w, d, crossings)) return false;
  StitchSlices(w);
  return true;
}

CGeLoop* KernelLoop(std::vector<Sec>& x) {
  auto* g = new CGeLoop;
  for (Sec& a : x) {
    if (!a.arc) {
      // Its ends and box, as the arcs below: the point buffer the two-point constructor
      // fills (an allocation per line) is made when first asked for.
      auto* line = new CGeLine;
      Set(line->m_ptStart, a.s);
      Set(line->m_ptEnd, a.e);
      line->CalcBox2d();
      g->m_CurveList.AddTail(line);
      continue;
    }
    // Centre, radius, start vector and signed sweep, as the arc holds them.
    const double w = SweepOf(a);
    if (!(a.r >= 1e-6) || !(w >= 1e-6)) {
      if (a.r * w > 1e-5) {  // more than a hair lost
        delete g;
        return nullptr;
      }
      continue;
    }
    auto* arc = new CGeArc;
    Set(arc->m_ptCenter, a.c);
    arc->m_dRadius = a.r;
    arc->m_vStart[0] = a.s[0] - a.c[0];
    arc->m_vStart[1] = a.s[1] - a.c[1];
    arc->m_dSweep = a.ccw ? w : -w;
    g->m_CurveList.AddTail(arc);
  }
  if (g->m_CurveList.IsEmpty()) {
    delete g;
    return nullptr;
  }
  return g;
}

// The stages of Run.

// The source: takes the kernel loop, gives its records in w.src, their tangents in w.tans and
// the tolerances of its size; false where it is not alternating lines and arcs that meet, lies
// beyond a thousand million, or crosses or touches itself.
static bool ReadSource(CGeLoop* loop, double d, Scratch& w, double& tol, double& jtol) {
  if (!Read(loop, w.src)) return false;
  double span = d;
  for (const Sec& a : w.src) {
    const double lo = std::max(std::fabs(a.box[0]), std::fabs(a.box[1]));
    const double hi = std::max(std::fabs(a.box[2]), std::fabs(a.box[3]));
    span = std::max(span, std::max(lo, hi));
  }
  if (!(span <= 1e9)) return false;
  tol = 1e-9 * (1.0 + span);
  jtol = 1e2 * tol;
  // The source's tangents, asked once: by the crossing search and the joints.
  w.tans.clear();
  for (const Sec& a : w.src) w.tans.push_back(TangentsOf(a));
  return Crossings(w.src, jtol, jtol, w.order, nullptr, &w.tans,
                   [](size_t, size_t, const double*) { return false; });
}

// The source's way round: takes it as read, gives it run counter-clockwise inwards, clockwise
// outwards (the offset is taken to its left), and its area in srcArea, negative outwards; false
// where it bounds next to nothing.
static bool OrientSource(Scratch& w, bool outward, double& srcArea) {
  double area = 0.5 * Area2(w.src);
  if (!(std::fabs(area) >= 1e-6)) return false;
  if ((area < 0.0) != outward) {
    Reverse(w.src);
    // Run the other way, a section's tangents turn round and change ends.
    std::reverse(w.tans.begin(), w.tans.end());
    for (auto& t : w.tans) t = {-t[2], -t[3], -t[0], -t[1]};
  }
  area = std::fabs(area);
  srcArea = outward ? -area : area;
  return true;
}

// The loops: takes the raw offset, gives its loops in w.loops and whether they were made
// reversed (turned); false where cutting and stitching is in doubt. Outwards, a raw offset that
// closes without a gap and crosses nothing (most do) is the one loop: re-chained reversed and
// turned back it would come out as it is.
static bool LoopsOfRaw(Scratch& w, double d, double tol, double jtol, bool outward, bool& turned) {
  turned = false;
  if (outward && Closed(w.raw, jtol) &&
      Crossings(w.raw, tol, jtol, w.order, nullptr, nullptr,
                [](size_t, size_t, const double*) { return false; })) {
    w.loopCount = 0;
    w.NewLoop().swap(w.raw);
    return true;
  }
  if (outward) Reverse(w.raw);
  if (!CutAndStitch(w, d, tol)) return false;
  turned = outward;
  return true;
}

// The loops the chain offsets keep: takes the loops made, gives in w.kept and w.areas those of
// an area the source allows and half way round no nearer the source than the distance, each
// started nearest the source's first point; false where none is kept or, outwards, not exactly
// one bounds the rest.
static bool KeepLoops(Scratch& w, double d, const double first[2], bool outward, bool turned,
               double srcArea) {
  w.kept.clear();
  w.areas.clear();
  int outers = 0;
  for (size_t at = 0; at < w.loopCount; ++at) {
    std::vector<Sec>& l = w.loops[at];
    if (turned) Reverse(l);
    const double a = 0.5 * Area2(l);
    bool keep = std::fabs(a) >= 1e-8;
    if (srcArea > 0.0) keep = keep && !(a < 1e-8 || a > srcArea);
    else keep = keep && !(a < 0.0 && a > srcArea);
    if (keep) {
      double mid[2];
      MidPoint(l[std::clamp(size_t(double(l.size()) * 0.5), size_t(0), l.size() - 1)], mid);
      keep = !NearSource(w, mid, d);
    }
    if (!keep) continue;
    size_t best = 0;
    double bestDist = 1e300;
    for (size_t k = 0; k < l.size(); ++k) {
      const double dist = FastDist(first, l[k].s);
      if (dist < bestDist) {
        bestDist = dist;
        best = k;
      }
    }
    std::rotate(l.begin(), l.begin() + std::ptrdiff_t(best), l.end());
    if (!outward || a < 0.0) ++outers;
    w.kept.push_back(at);
    w.areas.push_back(a);
  }
  return !w.kept.empty() && !(outward && outers != 1);
}

// The result: takes the kept loops, gives them to out as kernel loops (outwards the bounding
// one first); false, out untouched, where one cannot be written without losing more than a
// hair.
static bool EmitLoops(Scratch& w, bool outward, CGeLoopList* out) {
  CGeLoop* made[kSmallOffsetSections * 2];
  size_t count = 0;
  for (int pass = 0; pass < (outward ? 2 : 1); ++pass)
    for (size_t k = 0; k < w.kept.size(); ++k) {
      if (outward && (pass == 0) != (w.areas[k] > 0.0)) continue;
      CGeLoop* g = count < std::size(made) ? KernelLoop(w.loops[w.kept[k]]) : nullptr;
      if (!g) {
        for (size_t m = 0; m < count; ++m) delete made[m];
        return false;
      }
      made[count++] = g;
    }
  for (size_t m = 0; m < count; ++m) out->AddTail(made[m]);
  return true;
}

bool Run(CGeLoop* loop, double d, int cornerKind, int mode, CGeLoopList* out) {
  if (!loop || cornerKind != kCornerKindRound || !(d >= 1e-6) || !std::isfinite(d) ||
      (mode != kOffsetInward && mode != kOffsetOutward))
    return false;
  Scratch& w = Local();
  w.near.made = false;
  w.near.used = false;
  w.near.asked = 0;
  double tol = 0.0, jtol = 0.0;
  if (!ReadSource(loop, d, w, tol, jtol)) return false;
  double first[2];
  Set(first, w.src.front().s);
  const bool outward = mode == kOffsetOutward;
  double srcArea = 0.0;
  bool turned = false;
  return OrientSource(w, outward, srcArea) && RawOffset(w, d, jtol) &&
         LoopsOfRaw(w, d, tol, jtol, outward, turned) &&
         KeepLoops(w, d, first, outward, turned, srcArea) && EmitLoops(w, outward, out);
}

}  // namespace flat_offset

double acLeanArcMergeReach() { return 20.0 * gGetCurveDicTol() * 1.01; }

bool acFlatLoopOffset(CGeLoop* loop, double d, int cornerKind, int mode, CGeLoopList* out) {
  return flat_offset::Run(loop, d, cornerKind, mode, out);
}
