// Loop offsets: section offsets joined by the corner rules, cut at self-crossings and
// re-chained, then filtered; contour offsets combine them with the loop booleans.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "millvane/loops/BoxGrid.h"
#include "millvane/loops/LoopPointIndex.h"
#include "millvane/loops/SmartLoop.h"
#include "millvane/loops/SmartLoopOffsetSmall.h"
#include "platform/numora/Math.h"
#include "platform/numora/PlaneMath.h"
#include "platform/numora/Point2d.h"

namespace {

// Whole line or circle of a section crossed with another's.
int WholeInt(const CSmartSect* a, const CSmartSect* b, double out[2][2]) {
  if (a->IsLine() && b->IsLine()) {
    const auto* la = static_cast<const CSmartLine*>(a);
    const auto* lb = static_cast<const CSmartLine*>(b);
    return acLineLineInt(la->start, la->end, lb->start, lb->end, out[0]);
  }
  if (a->IsLine() || b->IsLine()) {
    const auto* l = static_cast<const CSmartLine*>(a->IsLine() ? a : b);
    const auto* c = static_cast<const CSmartArc*>(a->IsLine() ? b : a);
    return acLineCircleInt(c->radius, c->centre, l->start, l->end, out);
  }
  const auto* ca = static_cast<const CSmartArc*>(a);
  const auto* cb = static_cast<const CSmartArc*>(b);
  return acCircleCircleInt(ca->radius, cb->radius, ca->centre, cb->centre, out);
}

// The stages of Corner, on the offsets S and N of a section s and its successor n.

// Beside a section whose offset vanished: takes the joint's normals na (of s) and nb (of n),
// gives the arc of radius d between the points d along them from s's end, or null where those
// all but meet.
CSmartSect* JointBesideVanished(const CSmartSect* s, const double na[2], const double nb[2], double d) {
  double p[2];
  s->EvPoint(1.0, p);
  const double g0[2] = {p[0] + d * na[0], p[1] + d * na[1]};
  const double g1[2] = {p[0] + d * nb[0], p[1] + d * nb[1]};
  if (P2D_AbsDist(g0, g1) < 1e-6) return nullptr;
  return CSmartArc::FromTwoPoints(g0, g1, d);
}

// Nearly tangent joints: takes the turn f (unsigned), gives true where it is below 0.01 at an arc
// and the offsets' ends lie within 0.01 of each other (some d f apart), which are then moved
// together. Farther apart, moved ends would turn a short offset right round or set an arc's end
// where nearly concentric circles meet, far off: the joint is made as any other.
bool CloseTangentJoint(const CSmartSect* s, const CSmartSect* n, CSmartSect* S, CSmartSect* N, double f) {
  if (!(f < 0.01 && s != n && (s->IsArc() || n->IsArc()))) return false;
  double se[2], ns[2];
  S->EndPoint(se);
  N->StartPoint(ns);
  if (!(P2D_AbsDist(se, ns) <= 0.01)) return false;
  if (N->IsLine()) {
    N->SetEndAt(0, se, 0);
  } else if (S->IsLine()) {
    S->SetEndAt(1, ns, 0);
  } else {
    double pts[2][2];
    const int m = WholeInt(S, N, pts);
    if (m == 2) {
      const int k = P2D_Dist(pts[0], se) <= P2D_Dist(pts[1], se) ? 0 : 1;
      S->SetEndAt(1, pts[k], 0);
    } else if (m == 1) {
      S->SetEndAt(1, pts[0], 0);
    }
    S->EndPoint(se);
    N->SetEndAt(0, se, 0);
  }
  return true;
}

// The turn's way: takes the turn f (unsigned) and the joint's normals, gives it positive for a
// turn to the right (the offsets leave a gap), negative to the left (they overlap); two arcs all
// but tangent are told by their normals a little way off the joint.
double SignedTurn(const CSmartSect* s, const CSmartSect* n, const double na[2], const double nb[2], double f) {
  double e = na[1] * nb[0] - na[0] * nb[1];
  if (std::fabs(e) < 0.00001 && s->IsArc() && n->IsArc()) {
    double ma[2], mb[2];
    s->EvNormal(0.9, ma);
    n->EvNormal(0.1, mb);
    e = ma[1] * mb[0] - ma[0] * mb[1];
  }
  return e < 0.0 ? -f : f;
}

// Sharp corners: takes the signed turn f, gives true where S and N cross (as whole lines or
// circles) where the rules take it (beyond both ends over a gap, within both over an overlap)
// and were trimmed or extended to it.
bool TrimToSharpPoint(const CSmartSect* s, CSmartSect* S, CSmartSect* N, double f, double d) {
  double pts[2][2];
  const int m = WholeInt(S, N, pts);
  int best = -1;
  double bestU = 0.0, bestV = 0.0;
  for (int i = 0; i < m; ++i) {
    const double u = S->ParamOf(pts[i]), v = N->ParamOf(pts[i]);
    const bool ok = f > 0.0 ? (u > 1.0 && v < 0.0) : (u > 0.01 && u < 1.0 && v > 0.0 && v < 0.99);
    if (!ok) continue;
    if (best < 0 || (f > 0.0 ? u < bestU : u > bestU)) {
      best = i;
      bestU = u;
      bestV = v;
    }
  }
  // Where the offsets leave a gap, the sharp point lies about d / cos(f/2) from the corner;
  // an offset arc of small radius meets the other offset's line only far round its circle,
  // cutting the offset deeper than any mitre would: that corner is rounded instead.
  if (best >= 0 && f > 0.0) {
    double p[2];
    s->EvPoint(1.0, p);
    const double over = d / std::cos(0.5 * f) - d;
    if (!(P2D_Dist(pts[best], p) <= d + 2.0 * over + 1e-9 * (1.0 + d))) best = -1;
  }
  if (best < 0) return false;
  // An arc's end goes to the parameter just taken, as SetEndAt would find it again (an offset
  // that is its own successor has moved by then and is asked anew).
  if (S->IsArc() && S != N) static_cast<CSmartArc*>(S)->endAngle = static_cast<CSmartArc*>(S)->AngleAt(bestU);
  else S->SetEndAt(1, pts[best], 0);
  if (N->IsArc() && S != N) static_cast<CSmartArc*>(N)->startAngle = static_cast<CSmartArc*>(N)->AngleAt(bestV);
  else N->SetEndAt(0, pts[best], 0);
  return true;
}

// A chamfer between two lines' offsets: takes the turn f, gives the line joining S's end moved
// on and N's start moved back by d tan(f / 4).
CSmartSect* Chamfer(CSmartSect* S, CSmartSect* N, double f, double d) {
  const double c = d * std::tan(f / 4.0);
  double se[2], ns[2], ts[2], tn[2];
  S->EndPoint(se);
  N->StartPoint(ns);
  S->EvTangent(1.0, ts);
  N->EvTangent(0.0, tn);
  const double p[2] = {se[0] + c * ts[0], se[1] + c * ts[1]};
  const double q[2] = {ns[0] - c * tn[0], ns[1] - c * tn[1]};
  S->SetEndAt(1, p, 0);
  N->SetEndAt(0, q, 0);
  return new CSmartLine(p, q);
}

// Turns below 0.001: takes the signed turn f, gives true where the joint is settled here, in
// joint the bridge over offsets that were trimmed past each other and neither meet nor cross (the
// gap would lose the whole loop), else null (overlaps are cut away with the self-crossings, a gap
// of a hair left); false where the gap is rounded as any other (an arc's offset ends lie d f
// apart, beyond the reach of moving them once d passes some 10 / f, and offset circles that
// pass each other by a hair have no sharp point to meet at).
bool SmallTurnJoint(CSmartSect* S, CSmartSect* N, double f, CSmartSect*& joint) {
  double se[2], ns[2], x[2][2];
  S->EndPoint(se);
  N->StartPoint(ns);
  const double gap = P2D_AbsDist(se, ns);
  joint = nullptr;
  if (f < 0.0 && gap > 1e-6 && acSectSectInt(S, N, x) == 0) {
    joint = new CSmartLine(se, ns);
    return true;
  }
  return f < 0.0 || gap <= 1e-6;
}

// Joint between the offsets of s and its successor n, given s's normal at its end (sn) and n's
// at its start (nn). May move the offsets' ends; returns a new joint section or null. bridge
// tells whether the joint is a bridge: a line between offsets that overlap but neither meet nor
// cross, a chord of the circle of radius d about the corner, so nearer the source than d all
// along.
CSmartSect* Corner(CSmartSect* s, CSmartSect* n, const double sn[2], const double nn[2],
                   const QNC_CornerType& corner, double d, bool& bridge) {
  bridge = false;
  CSmartSect* S = s->offsetCopy;
  CSmartSect* N = n->offsetCopy;
  if (!S || !N) return JointBesideVanished(s, sn, nn, d);
  double f = CMath::ACos(sn[0] * nn[0] + sn[1] * nn[1]);
  if (f == 0.0 || CloseTangentJoint(s, n, S, N, f)) return nullptr;
  f = SignedTurn(s, n, sn, nn, f);
  if (!(corner.kind == kCornerKindRoundTurns && f > 0.05)) {
    const double a1 = corner.angle1 * 0.01745329251994;
    const double a2 = corner.angle2 * 0.01745329251994;
    const bool sharp = f < a2 || (f < a1 && corner.kind == kCornerKindSharpThenRound) ||
                       corner.kind == kCornerKindSharp;
    if (sharp) {
      if (TrimToSharpPoint(s, S, N, f, d)) return nullptr;
    } else if (s->IsLine() && n->IsLine() && corner.kind == kCornerKindChamfer) {
      return Chamfer(S, N, f, d);
    }
    CSmartSect* joint = nullptr;
    if (f < 0.001 && SmallTurnJoint(S, N, f, joint)) {
      bridge = joint != nullptr;
      return joint;
    }
  }
  double se[2], ns[2];
  S->EndPoint(se);
  N->StartPoint(ns);
  return CSmartArc::FromTwoPoints(se, ns, d);
}

// The parameters u at which lo < a + b u < hi, narrowed into (u0, u1); false when none.
bool LinearSpan(double a, double b, double lo, double hi, double& u0, double& u1) {
  if (b == 0.0) return a > lo && a < hi;
  double x = (lo - a) / b, y = (hi - a) / b;
  if (b < 0.0) std::swap(x, y);
  u0 = std::max(u0, x);
  u1 = std::min(u1, y);
  return u0 < u1;
}

// The parameters u at which p0 + u (p1 - p0) lies nearer than r to the segment ab, added to
// spans as open intervals (lo, hi) that meet (0, 1): the strip beside the segment and the discs
// at its ends. Their union is one interval (the capsule is convex), and pieces may overlap.
// L = b - a, LL = L.L and len its square root, as the segment's own.
void CapsuleSpans(const double p0[2], const double p1[2], const double a[2], const double b[2],
                  const double L[2], double LL, double len, double r,
                  std::vector<std::array<double, 2>>& spans) {
  const double e[2] = {p1[0] - p0[0], p1[1] - p0[1]};
  const double ee = e[0] * e[0] + e[1] * e[1];
  auto disc = [&](const double c[2]) {
    const double w[2] = {p0[0] - c[0], p0[1] - c[1]};
    const double C = w[0] * w[0] + w[1] * w[1] - r * r;
    if (ee < 1e-300) {
      if (C < 0.0) spans.push_back({-1.0, 2.0});
      return;
    }
    const double B = e[0] * w[0] + e[1] * w[1];  // half the linear term
    const double D = B * B - ee * C;
    if (D <= 0.0) return;
    const double q = std::sqrt(D);
    const double u0 = (-B - q) / ee, u1 = (-B + q) / ee;
    if (u0 < 1.0 && u1 > 0.0) spans.push_back({u0, u1});
  };
  disc(a);
  disc(b);
  if (LL < 1e-300) return;
  const double w[2] = {p0[0] - a[0], p0[1] - a[1]};
  double u0 = -1.0, u1 = 2.0;
  if (LinearSpan(L[0] * w[1] - L[1] * w[0], L[0] * e[1] - L[1] * e[0], -r * len, r * len, u0, u1) &&
      LinearSpan(L[0] * w[0] + L[1] * w[1], L[0] * e[0] + L[1] * e[1], 0.0, LL, u0, u1))
    if (u0 < 1.0 && u1 > 0.0) spans.push_back({u0, u1});
}

void CapsuleSpans(const double p0[2], const double p1[2], const double a[2], const double b[2],
                  double r, std::vector<std::array<double, 2>>& spans) {
  const double L[2] = {b[0] - a[0], b[1] - a[1]};
  const double LL = L[0] * L[0] + L[1] * L[1];
  CapsuleSpans(p0, p1, a, b, L, LL, std::sqrt(LL), r, spans);
}

// Squared distance from p to the segment from a along e (ee = e.e).
inline double SegDist2(const double p[2], const double a[2], const double e[2], double ee) {
  const double w[2] = {p[0] - a[0], p[1] - a[1]};
  // std::clamp to [0, 1], written as the selects the processor makes without a branch (a
  // point-sized segment's quotient is not a number, and is replaced).
  double t = (e[0] * w[0] + e[1] * w[1]) / ee;
  t = 0.0 > t ? 0.0 : t;
  t = 1.0 < t ? 1.0 : t;
  if (!(ee > 0.0)) t = 0.0;
  const double x = w[0] - t * e[0], y = w[1] - t * e[1];
  return x * x + y * y;
}

// The squared distance from p to the segment from a along e (ee = e.e) times ee squared,
// without a division or a branch: for bounds that leave room for rounding.
inline double ScaledSegDist2(const double p[2], const double a[2], const double e[2], double ee) {
  const double w[2] = {p[0] - a[0], p[1] - a[1]};
  double t = e[0] * w[0] + e[1] * w[1];
  t = 0.0 > t ? 0.0 : t;
  t = ee < t ? ee : t;
  const double x = w[0] * ee - t * e[0], y = w[1] * ee - t * e[1];
  return x * x + y * y;
}

// Joins the open interval sp into the sorted, disjoint open intervals of a union; true when
// the union then covers [0, 1].
bool JoinSpan(std::vector<std::array<double, 2>>& joined, std::array<double, 2> sp) {
  auto it = std::lower_bound(joined.begin(), joined.end(), sp,
                             [](const auto& a, const auto& b) { return a[1] <= b[0]; });
  // it: the first interval that does not end before sp starts; merge while they overlap.
  auto last = it;
  while (last != joined.end() && (*last)[0] < sp[1]) {
    sp[0] = std::min(sp[0], (*last)[0]);
    sp[1] = std::max(sp[1], (*last)[1]);
    ++last;
  }
  it = joined.erase(it, last);
  joined.insert(it, sp);
  return joined.size() == 1 && joined[0][0] < 0.0 && joined[0][1] > 1.0;
}

// How many chords an arc takes (a power of two up to 64) for the most any point of it lies off
// its chord (sag) to stay below limit; false when it would take more.
bool ArcChordCount(const CSmartArc* a, double limit, int& m, double& sag) {
  sag = 0.0;
  const double r = std::fabs(a->radius), sweep = std::fabs(a->Sweep());
  if (!(limit > 0.0) || !std::isfinite(r) || !std::isfinite(sweep)) return false;
  m = 1;
  for (; m <= 64; m *= 2) {
    sag = r * (1.0 - std::cos(0.5 * sweep / m));
    if (sag < limit) break;
  }
  return m <= 64;
}

// The m chords of an arc, between points equally spaced by parameter.
void ArcChords(const CSmartArc* a, int m, std::vector<std::array<double, 4>>& chords) {
  chords.clear();
  double p[2], q[2];
  a->EvPoint(0.0, p);
  for (int i = 1; i <= m; ++i) {
    a->EvPoint(double(i) / m, q);
    chords.push_back({p[0], p[1], q[0], q[1]});
    p[0] = q[0];
    p[1] = q[1];
  }
}

// Chords of a section with the most any point of the section lies off its chord: one for a
// line, for an arc enough that this bound stays below limit; false when it would take too many.
bool ChordsOf(const CSmartSect* s, double limit, std::vector<std::array<double, 4>>& chords,
              double& sag) {
  chords.clear();
  sag = 0.0;
  if (s->IsLine()) {
    const auto* l = static_cast<const CSmartLine*>(s);
    chords.push_back({l->start[0], l->start[1], l->end[0], l->end[1]});
    return true;
  }
  const auto* a = static_cast<const CSmartArc*>(s);
  int m = 0;
  if (!ArcChordCount(a, limit, m, sag)) return false;
  ArcChords(a, m, chords);
  return true;
}

// Points of the source spread over a coarse grid, each cell holding one of them (its site) and
// the most any point of the cell lies from it: a bound from above on the distance from any point
// of the cell to the source. Cells that hold no site take the nearer site of their neighbours,
// sweeping the grid forwards and back, so that the bound reaches across empty cells too; a site
// that is not the nearest still gives a bound. A section whose box lies in cells all bounded
// below the reach lies wholly within it, which on a dense outline settles most sections at the
// cost of reading a cell or two.
class NearField {
 public:
  // Cells of a quarter of the reach (coarser for a sparse source), over the sources' box grown
  // by the reach; none when the cells would be too coarse to tell anything or too many.
  NearField(const std::vector<const CSmartSect*>& sects, const double lo[2], const double hi[2],
            double reach) {
    if (!(reach > 0.0) || !std::isfinite(lo[0] + lo[1] + hi[0] + hi[1] + reach)) return;
    origin_[0] = lo[0] - reach;
    origin_[1] = lo[1] - reach;
    const double w = hi[0] - lo[0] + 2.0 * reach, h = hi[1] - lo[1] + 2.0 * reach;
    // No more cells than about two per section: a sparse source gains little from the bounds,
    // and filling the grid would cost more than it saves.
    cell_ = std::max(reach / 4.0, std::sqrt(w * h / (2.0 * double(sects.size()) + 16.0)));
    if (!(cell_ < 0.5 * reach) || !(w / cell_ < 4096.0 && h / cell_ < 4096.0)) return;
    dim_[0] = std::max(1, static_cast<int>(std::ceil(w / cell_)));
    dim_[1] = std::max(1, static_cast<int>(std::ceil(h / cell_)));
    const size_t cells = size_t(dim_[0]) * size_t(dim_[1]);
    site_.assign(cells, {INFINITY, INFINITY});
    auto place = [&](const double q[2]) {
      const int x = Coord(q[0], 0), y = Coord(q[1], 1);
      if (x < 0 || y < 0) return;
      auto& st = site_[size_t(y) * size_t(dim_[0]) + size_t(x)];
      st = {q[0], q[1]};
    };
    // Points along every section no farther apart than a cell, so that each cell a section
    // runs through far enough gets a point of it.
    for (const CSmartSect* sc : sects) {
      const double len = sc->Length();
      if (!std::isfinite(len)) continue;
      const int m = static_cast<int>(std::min(1024.0, std::ceil(len / cell_)));
      for (int i = 0; i <= m; ++i) {
        double q[2];
        sc->EvPoint(m > 0 ? double(i) / m : 0.0, q);
        if (std::isfinite(q[0] + q[1])) place(q);
      }
    }
    auto centre = [&](int x, int y, double c[2]) {
      c[0] = origin_[0] + (x + 0.5) * cell_;
      c[1] = origin_[1] + (y + 0.5) * cell_;
    };
    auto offer = [&](size_t to, size_t from, const double c[2]) {
      const auto& f = site_[from];
      if (!std::isfinite(f[0])) return;
      auto& t = site_[to];
      const double df = (f[0] - c[0]) * (f[0] - c[0]) + (f[1] - c[1]) * (f[1] - c[1]);
      const double dt = (t[0] - c[0]) * (t[0] - c[0]) + (t[1] - c[1]) * (t[1] - c[1]);
      if (!(dt <= df)) t = f;
    };
    const size_t W = size_t(dim_[0]);
    for (int y = 0; y < dim_[1]; ++y)
      for (int x = 0; x < dim_[0]; ++x) {
        double c[2];
        centre(x, y, c);
        const size_t at = size_t(y) * W + size_t(x);
        if (x > 0) offer(at, at - 1, c);
        if (y > 0) {
          offer(at, at - W, c);
          if (x > 0) offer(at, at - W - 1, c);
          if (x + 1 < dim_[0]) offer(at, at - W + 1, c);
        }
      }
    for (int y = dim_[1]; y-- > 0;)
      for (int x = dim_[0]; x-- > 0;) {
        double c[2];
        centre(x, y, c);
        const size_t at = size_t(y) * W + size_t(x);
        if (x + 1 < dim_[0]) offer(at, at + 1, c);
        if (y + 1 < dim_[1]) {
          offer(at, at + W, c);
          if (x + 1 < dim_[0]) offer(at, at + W + 1, c);
          if (x > 0) offer(at, at + W - 1, c);
        }
      }
    // The bound of a cell: its corner farthest from its site.
    bound_.assign(cells, INFINITY);
    for (int y = 0; y < dim_[1]; ++y)
      for (int x = 0; x < dim_[0]; ++x) {
        const size_t at = size_t(y) * W + size_t(x);
        const auto& st = site_[at];
        if (!std::isfinite(st[0])) continue;
        const double x0 = origin_[0] + x * cell_, y0 = origin_[1] + y * cell_;
        const double dx = std::max(std::fabs(st[0] - x0), std::fabs(st[0] - x0 - cell_));
        const double dy = std::max(std::fabs(st[1] - y0), std::fabs(st[1] - y0 - cell_));
        bound_[at] = std::sqrt(dx * dx + dy * dy);
      }
  }

  // Whether every cell the box meets is bounded below r; false when it reaches beyond the grid.
  bool BoxHolds(const double box[4], double r) const {
    if (bound_.empty()) return false;
    const int x0 = Coord(box[0], 0), x1 = Coord(box[2], 0);
    const int y0 = Coord(box[1], 1), y1 = Coord(box[3], 1);
    if (x0 < 0 || x1 < 0 || y0 < 0 || y1 < 0) return false;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (!(bound_[size_t(y) * size_t(dim_[0]) + size_t(x)] < r)) return false;
    return true;
  }

  // The same for the segment pq, read in stretches no longer than a cell.
  bool LineHolds(const double p[2], const double q[2], double r) const {
    if (bound_.empty()) return false;
    const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
    if (!(len < 64.0 * cell_)) return false;
    const int m = std::max(1, static_cast<int>(std::ceil(len / cell_)));
    double a[2] = {p[0], p[1]};
    for (int i = 1; i <= m; ++i) {
      const double t = double(i) / m;
      const double b[2] = {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t};
      const double box[4] = {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                             std::max(a[1], b[1])};
      if (!BoxHolds(box, r)) return false;
      a[0] = b[0];
      a[1] = b[1];
    }
    return true;
  }

  // Whether every point of the section lies nearer than r to the source, as the cells it runs
  // through tell: it is read in stretches no longer than a cell, each by the cells its box meets
  // (an arc's stretches by their chords, with the box grown by how far the arc strays from
  // them). False when the cells cannot tell, or the section leaves the grid.
  bool Holds(const CSmartSect* s, double r) const {
    if (bound_.empty()) return false;
    if (s->IsLine()) {
      const auto* l = static_cast<const CSmartLine*>(s);
      return LineHolds(l->start, l->end, r);
    }
    const double len = s->Length();
    if (!(len < 64.0 * cell_)) return false;
    const int m = std::max(1, static_cast<int>(std::ceil(len / cell_)));
    double sag = 0.0;
    if (s->IsArc()) {
      const auto* a = static_cast<const CSmartArc*>(s);
      sag = std::fabs(a->radius) * (1.0 - std::cos(0.5 * std::fabs(a->Sweep()) / m));
      if (!std::isfinite(sag)) return false;
    }
    double p[2], q[2];
    s->EvPoint(0.0, p);
    for (int i = 1; i <= m; ++i) {
      s->EvPoint(double(i) / m, q);
      const double box[4] = {std::min(p[0], q[0]) - sag, std::min(p[1], q[1]) - sag,
                             std::max(p[0], q[0]) + sag, std::max(p[1], q[1]) + sag};
      if (!BoxHolds(box, r)) return false;
      p[0] = q[0];
      p[1] = q[1];
    }
    return true;
  }

 private:
  // Cell index along one axis, or -1 beyond the grid.
  int Coord(double v, int axis) const {
    const double c = std::floor((v - origin_[axis]) / cell_);
    return c >= 0.0 && c < double(dim_[axis]) ? static_cast<int>(c) : -1;
  }

  std::vector<std::array<double, 2>> site_;
  std::vector<double> bound_;
  int dim_[2] = {0, 0};
  double origin_[2] = {0, 0};
  double cell_ = 1.0;
};

// The source loops' sections filed in a tree of the boxes of their own points (a line's ends, an
// arc's sweep), so that the question "is some section nearer than d - 0.001 to p" reads only the
// sections whose boxes lie within the reach of p, and the question which sections may cover a
// chord only those whose boxes meet the chord's grown box. Filed in a grid, the questions read
// every section of the cells in reach: with the cells sized by the sections' boxes (an arc's
// whole circle) the long arcs of a region crossing one another put most of its sections in each
// of a few cells, and a question read about a thousand of them, 40 for every one in reach;
// sized by the sweeps, the grid came out too fine and a question read about a thousand cells
// instead. The grid's extent still bounds the near field.
class SourceGrid {
  // A section with its box and the box of its own points (own: an arc's sweep, a hair wider
  // than rounding moves its points; a line's box); a line with its ends, its vector, that vector
  // squared and its length, as the distance questions compute them; an arc with its ends.
  struct Boxed {
    const CSmartSect* sect;
    double box[4];
    double a[2], b[2], e[2];
    double ee, len;
    bool line;
    double own[4];
  };

  // The box of the arc's own points: its ends and the points where it runs level or upright
  // (every quarter turn about its centre) within its sweep, which hold every point NearestPoint
  // returns for it and every chord of it; the whole circle's box where the sweep is a turn or
  // more, or its angles are not numbers or too large to step through in quarter turns.
  static void ArcOwnBox(const CSmartArc* a, const double circle[4], double own[4]) {
    const double lo = std::min(a->startAngle, a->endAngle);
    const double hi = std::max(a->startAngle, a->endAngle);
    for (int k = 0; k < 4; ++k) own[k] = circle[k];
    if (!(hi - lo < 2.0 * std::numbers::pi - 1e-6) ||
        !(std::fabs(lo) < 1e6 && std::fabs(hi) < 1e6) ||
        !std::isfinite(circle[0] + circle[1] + circle[2] + circle[3]))
      return;
    double p[2];
    a->EvPoint(0.0, p);
    own[0] = own[2] = p[0];
    own[1] = own[3] = p[1];
    auto grow = [&](const double q[2]) {
      own[0] = std::min(own[0], q[0]);
      own[1] = std::min(own[1], q[1]);
      own[2] = std::max(own[2], q[0]);
      own[3] = std::max(own[3], q[1]);
    };
    a->EvPoint(1.0, p);
    grow(p);
    const double quarter = 0.5 * std::numbers::pi;
    for (double k = std::ceil((lo - 1e-6) / quarter); k * quarter <= hi + 1e-6; k += 1.0) {
      const double q[2] = {a->centre[0] + a->radius * std::cos(k * quarter),
                           a->centre[1] + a->radius * std::sin(k * quarter)};
      grow(q);
    }
    const double hair =
        1e-12 * (std::fabs(a->centre[0]) + std::fabs(a->centre[1]) + std::fabs(a->radius));
    own[0] -= hair;
    own[1] -= hair;
    own[2] += hair;
    own[3] += hair;
  }

 public:
  explicit SourceGrid(const std::vector<CSmartCurve*>& rings) {
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const CSmartCurve* c : rings)
    for (const CSmartSect* s = c->head; s; s = s->next) {
      Boxed b{s, {}, {}, {}, {}, 0.0, 0.0, s->IsLine(), {}};
      if (b.line) {
        const auto* l = static_cast<const CSmartLine*>(s);
        b.a[0] = l->start[0];
        b.a[1] = l->start[1];
        b.b[0] = l->end[0];
        b.b[1] = l->end[1];
        b.e[0] = b.b[0] - b.a[0];
        b.e[1] = b.b[1] - b.a[1];
        b.ee = b.e[0] * b.e[0] + b.e[1] * b.e[1];
        b.len = std::sqrt(b.ee);
        b.box[0] = std::min(l->start[0], l->end[0]);
        b.box[1] = std::min(l->start[1], l->end[1]);
        b.box[2] = std::max(l->start[0], l->end[0]);
        b.box[3] = std::max(l->start[1], l->end[1]);
      } else {
        const auto* a = static_cast<const CSmartArc*>(s);
        a->EvPoint(0.0, b.a);
        a->EvPoint(1.0, b.b);
        const double r = std::fabs(a->radius);
        b.box[0] = a->centre[0] - r;
        b.box[1] = a->centre[1] - r;
        b.box[2] = a->centre[0] + r;
        b.box[3] = a->centre[1] + r;
      }
      if (b.line) std::copy(b.box, b.box + 4, b.own);
      else ArcOwnBox(static_cast<const CSmartArc*>(s), b.box, b.own);
      // A box that is not finite cannot be filed; it is read by every question.
      if (!std::isfinite(b.box[0] + b.box[1] + b.box[2] + b.box[3])) {
        aside_.push_back(static_cast<int>(sects_.size()));
      } else {
        mag_ = std::max({mag_, std::fabs(b.box[0]), std::fabs(b.box[1]), std::fabs(b.box[2]),
                         std::fabs(b.box[3])});
        lo[0] = std::min(lo[0], b.box[0]);
        lo[1] = std::min(lo[1], b.box[1]);
        hi[0] = std::max(hi[0], b.box[2]);
        hi[1] = std::max(hi[1], b.box[3]);
      }
      sects_.push_back(b);
    }
    seen_.assign(sects_.size(), 0);
    const size_t filed = sects_.size() - aside_.size();
    if (filed == 0) return;
    // Cells about twice as wide as a typical section, so that a question near the chain reads
    // a few sections, but no more cells than a few per section; a section spanning many cells
    // is filed in each of them, up to a limit past which it is read by every question too.
    double extent = 0.0;
    for (const Boxed& b : sects_)
      if (std::isfinite(b.box[0] + b.box[1] + b.box[2] + b.box[3]))
        extent += std::max(b.box[2] - b.box[0], b.box[3] - b.box[1]);
    const double span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    const double fine = span / std::max(2.0 * extent / double(filed), 1e-300);
    dim_ = static_cast<int>(std::clamp(std::min(fine, 2.0 * std::sqrt(double(filed)) + 8.0), 1.0, 1024.0));
    origin_[0] = lo[0];
    origin_[1] = lo[1];
    cell_ = std::max({(hi[0] - lo[0]) / dim_, (hi[1] - lo[1]) / dim_, 1e-9});
    BuildTree();
  }

  // Same answer as d > MinDistPoint(p) + 0.001 on the source. The box distance bounds a
  // section's distance from below; the slack keeps rounding from skipping a section that
  // decides.
  // Whether section t is nearer than d - 0.001 to p, as NearestPoint tells (a line's compared
  // squared).
  static bool SectCloser(const Boxed& b, const double p[2], double d) {
    const double reach = d - 0.001;
    if (b.line) {
      if (!(reach > 0.0)) return false;
      auto dist2 = [&](const double q[2]) {
        return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]);
      };
      double best = std::min(dist2(b.a), dist2(b.b));
      const double* e = b.e;
      const double len2 = b.ee;
      const double fromStart = (p[0] - b.a[0]) * e[0] + (p[1] - b.a[1]) * e[1];
      const double fromEnd = (p[0] - b.b[0]) * e[0] + (p[1] - b.b[1]) * e[1];
      if (fromStart > 1e-6 && fromEnd < -1e-6 && len2 > 1e-6) {
        const double u = fromStart / len2;
        const double f[2] = {b.a[0] + e[0] * u, b.a[1] + e[1] * u};
        best = std::min(best, dist2(f));
      }
      return reach * reach > best;
    }
    double q[2];
    return d > b.sect->NearestPoint(p, q) + 0.001;
  }

  bool CloserThan(const double p[2], double d) {
    if (d > 1e12 + 0.001) return true;  // MinDistPoint's starting value
    const double reach = d - 0.001;
    const double slack = 1e-6 + 1e-9 * (std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(reach));
    NewVisit();
    auto test = [&](int i) {
      if (!FirstVisit(i)) return false;
      const Boxed& b = sects_[i];
      // std::max of three as pairs (the same pick), which needs no branch.
      const double dx = std::max(std::max(b.own[0] - p[0], 0.0), p[0] - b.own[2]);
      const double dy = std::max(std::max(b.own[1] - p[1], 0.0), p[1] - b.own[3]);
      if (dx * dx + dy * dy > (reach + slack) * (reach + slack)) return false;
      return SectCloser(b, p, d);
    };
    for (int i : aside_)
      if (test(i)) return true;
    if (nodes_.empty()) return false;
    const double r = reach + slack;
    if (!std::isfinite(p[0] + p[1] + r)) {
      for (int i = 0; i < static_cast<int>(sects_.size()); ++i)
        if (test(i)) return true;
      return false;
    }
    if (r < 0.0) return false;  // no box is nearer than a negative reach
    // The sections whose own boxes lie within the reach.
    const double near[4] = {p[0] - r, p[1] - r, p[0] + r, p[1] + r};
    return ForFiled(near, [&](const double b[4]) {
      const double dx = std::max(std::max(b[0] - p[0], 0.0), p[0] - b[2]);
      const double dy = std::max(std::max(b[1] - p[1], 0.0), p[1] - b[3]);
      return dx * dx + dy * dy <= r * r;
    }, test);
  }

  // Which stretches of s lie wholly nearer than d - 0.001 to the source, so that no point of
  // them can belong to the offset: s is cut into `parts` equal stretches by parameter (one for
  // a line, for an arc as many as its chords need) and covered[k] tells of stretch k. Lines
  // are tested by the spans of s inside the capsules about the source's sections; arcs (of s
  // and of the source) by chords, with the capsules narrowed by how far an arc strays from its
  // chord. A cover that rounding could fake is not claimed. Returns the number of parts
  // covered.
  int Covered(const CSmartSect* s, double d, std::vector<char>& covered) {
    covered.assign(1, 0);
    const double scale = std::fabs(s->box[0]) + std::fabs(s->box[1]) + std::fabs(s->box[2]) +
                         std::fabs(s->box[3]) + std::fabs(d);
    const double reach = d - 0.001 - 1e-9 * scale - 1e-12;
    if (!(reach > 0.0) || nodes_.empty() || !std::isfinite(scale)) return 0;
    if (Near(d).Holds(s, reach)) {
      covered.assign(1, 1);
      return 1;
    }
    double sag;
    if (!ChordsOf(s, 0.05 * reach, probes_, sag)) return 0;
    const double r = reach - sag;
    const int m = static_cast<int>(probes_.size());
    covered.assign(size_t(m), 0);
    int count = 0;
    for (int k = 0; k < m; ++k) {
      const auto& c = probes_[size_t(k)];
      const double box[4] = {std::min(c[0], c[2]) - r, std::min(c[1], c[3]) - r,
                             std::max(c[0], c[2]) + r, std::max(c[1], c[3]) + r};
      if (NeighbourHolds(s->origin, c.data(), c.data() + 2, r) ||
          ChordCovered(c.data(), c.data() + 2, box, r)) {
        covered[size_t(k)] = 1;
        ++count;
      }
    }
    return count;
  }

  // Whether the offset of the closed chain ring by d, as ChainedOffset builds it (each line
  // shifted, the joints rounded, or made sharp below the corner record's limit), lies wholly
  // nearer than d - 0.001 to the source: then none of it can bound the result, and the ring is
  // a source only. Told for chains of lines and the rounding corner kinds (kCornerKindRound and
  // kCornerKindRoundTurns), whose joints stay within the distance of the joint (or a hair
  // beyond it, sharp below 15 degrees); false for anything else.
  bool RingOffsetHeld(const CSmartCurve* ring, double d, const QNC_CornerType& corner) {
    if (!ring || !ring->head || !(d > 0.0) ||
        (corner.kind != kCornerKindRound && corner.kind != kCornerKindRoundTurns) ||
        corner.angle2 > 15.0 || nodes_.empty())
      return false;
    const double scale =
        std::fabs(ring->head->box[0]) + std::fabs(ring->head->box[1]) + std::fabs(d);
    const double reach = d - 0.001 - 1e-9 * scale - 1e-12;
    if (!(reach > 0.0) || !std::isfinite(scale)) return false;
    NearField& near = Near(d);
    double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const CSmartSect* s = ring->head; s; s = s->next) {
      if (!s->IsLine() || !(s->Length() >= 1e-6)) return false;
      for (int k = 0; k < 2; ++k) {
        box[k] = std::min(box[k], s->box[k] - d / std::cos(8.0 * 0.01745329251994));
        box[k + 2] = std::max(box[k + 2], s->box[k + 2] + d / std::cos(8.0 * 0.01745329251994));
      }
    }
    // Everything of the offset lies within the box grown by the distance (the sharp corners a
    // hair beyond): cells all near the source there hold it whole.
    if (near.BoxHolds(box, reach)) return true;
    for (const CSmartSect* s = ring->head; s; s = s->next) {
      const CSmartSect* n = s->next ? s->next : ring->head;
      const auto* ls = static_cast<const CSmartLine*>(s);
      const auto* ln = static_cast<const CSmartLine*>(n);
      double na[2], nb[2];
      ls->EvNormal(1.0, na);
      ln->EvNormal(0.0, nb);
      const double a0[2] = {ls->start[0] + d * na[0], ls->start[1] + d * na[1]};
      const double a1[2] = {ls->end[0] + d * na[0], ls->end[1] + d * na[1]};
      if (!near.LineHolds(a0, a1, reach)) return false;
      // The joint at the end of s: the arc about it from one offset's end to the next one's
      // start, the sharp corner where the offsets' lines meet, and the bridge between the ends.
      const double* p = ls->end;
      const double b0[2] = {p[0] + d * nb[0], p[1] + d * nb[1]};
      const double turn = std::atan2(na[1] * nb[0] - na[0] * nb[1], na[0] * nb[0] + na[1] * nb[1]);
      if (turn == 0.0) continue;
      if (!near.LineHolds(a1, b0, reach)) return false;
      if (turn < 0.0) continue;  // the offsets overlap: trimmed, or bridged
      const double from = std::atan2(na[1], na[0]);
      const CSmartArc arc(p, d, from, from - turn);
      if (!near.Holds(&arc, reach)) return false;
      const double c = 1.0 + na[0] * nb[0] + na[1] * nb[1];
      if (turn < 16.0 * 0.01745329251994 && c > 1e-9) {
        const double x[2] = {p[0] + d * (na[0] + nb[0]) / c, p[1] + d * (na[1] + nb[1]) / c};
        if (!near.LineHolds(a1, x, reach) || !near.LineHolds(x, b0, reach)) return false;
      }
    }
    return true;
  }

 private:
  NearField& Near(double d) {
    if (!near_ || nearFor_ != d) {
      std::vector<const CSmartSect*> all;
      all.reserve(sects_.size());
      for (const Boxed& b : sects_) all.push_back(b.sect);
      const double hi[2] = {origin_[0] + dim_ * cell_, origin_[1] + dim_ * cell_};
      near_ = std::make_unique<NearField>(all, origin_, hi, d - 0.001);
      nearFor_ = d;
    }
    return *near_;
  }
  // The distance from q to the arc of bx, or a little less (where q lies about as far round the
  // centre as an end, the nearer of the end and the whole circle); -1 where its points or
  // angles are not numbers.
  static double ArcDistance(const Boxed& bx, const double q[2]) {
    const auto* a = static_cast<const CSmartArc*>(bx.sect);
    const double* s = bx.a;
    const double* e = bx.b;
    const double u[2] = {q[0] - a->centre[0], q[1] - a->centre[1]};
    const double circle = std::fabs(planemath::Dist(q, a->centre) - std::fabs(a->radius));
    const double ends = std::min(planemath::FastDist(q, s), planemath::FastDist(q, e));
    const double sweep = std::fabs(a->Sweep());
    if (!std::isfinite(circle + ends + sweep)) return -1.0;
    if (sweep >= 2.0 * std::numbers::pi - 1e-9) return circle;
    // The arc runs counter-clockwise from first to last about the centre.
    const double* first = a->Sweep() >= 0.0 ? s : e;
    const double* last = a->Sweep() >= 0.0 ? e : s;
    const double f[2] = {first[0] - a->centre[0], first[1] - a->centre[1]};
    const double l[2] = {last[0] - a->centre[0], last[1] - a->centre[1]};
    // Sides scaled to the lengths, so that a direction within 1e-9 of an end's counts as both.
    const double uf = planemath::Cross(f, u) / (std::hypot(f[0], f[1]) * std::hypot(u[0], u[1]));
    const double ul = planemath::Cross(u, l) / (std::hypot(l[0], l[1]) * std::hypot(u[0], u[1]));
    const bool outside = sweep <= std::numbers::pi ? (uf < -1e-9 || ul < -1e-9) : (uf < -1e-9 && ul < -1e-9);
    return outside ? ends : std::min(circle, ends);
  }

  // Whether a line a few sections along the chain from o (the section an offset piece was made
  // from) holds the chord p0 p1 in its capsule of radius r: on a noisy outline the offset of a
  // section mostly runs within the distance of its neighbours, which settles it without a
  // search.
  static bool NeighbourHolds(const CSmartSect* o, const double p0[2], const double p1[2],
                             double r) {
    if (!o) return false;
    auto holds = [&](const CSmartSect* t) {
      if (!t || !t->IsLine()) return false;
      const auto* l = static_cast<const CSmartLine*>(t);
      const double e[2] = {l->end[0] - l->start[0], l->end[1] - l->start[1]};
      const double ee = e[0] * e[0] + e[1] * e[1];
      return SegDist2(p0, l->start, e, ee) < r * r && SegDist2(p1, l->start, e, ee) < r * r;
    };
    const CSmartSect* back = o->prev;
    const CSmartSect* ahead = o->next;
    for (int k = 0; k < 3; ++k) {
      if (holds(back) || holds(ahead)) return true;
      back = back ? back->prev : nullptr;
      ahead = ahead ? ahead->next : nullptr;
    }
    return false;
  }

  // Whether the chord p0 p1 lies within r of the source: one section's capsule holding it all
  // ends the search; otherwise the spans of all sections near it must join up.
  bool ChordCovered(const double p0[2], const double p1[2], const double box[4], double r) {
    // Mostly a chord that is not covered has an end or its middle clear of every capsule about
    // the sections that may cover it: farther from each than r by a margin (1e-10 of the
    // squared magnitudes) far beyond what rounding moves a distance or a span's ends by. Such a
    // point lies in no span, so the spans cannot join up, and no capsule holds both ends (it
    // would hold the point too): one distance per section and point tells it. An arc's spans
    // come from its chords within r less their sag, which lie no nearer than the arc less the
    // sag: a point farther than r from the arc is clear of them. The sections read are those
    // the spans below read. Only when no point stays clear (or an arc's angles are of no use)
    // are the spans worked out.
    const double mid[2] = {0.5 * (p0[0] + p1[0]), 0.5 * (p0[1] + p1[1])};
    const double scale = r + std::fabs(p0[0]) + std::fabs(p0[1]) + std::fabs(p1[0]) +
                         std::fabs(p1[1]) + 4.0 * mag_;
    const double clear2 = r * r + 1e-10 * scale * scale;
    bool open[3] = {true, true, true};
    int opened = 3;
    const double* q[3] = {p0, mid, p1};
    ForChordCandidates(p0, p1, box, r, true, [&](int i) {
      const Boxed& bx = sects_[size_t(i)];
      const double* b = bx.own;
      if (b[0] > box[2] || b[2] < box[0] || b[1] > box[3] || b[3] < box[1]) return false;
      if (!bx.line) {
        for (int k = 0; k < 3; ++k) {
          if (!open[k]) continue;
          const double dist = ArcDistance(bx, q[k]);
          if (!(dist >= 0.0 && dist * dist > clear2)) {
            open[k] = false;
            --opened;
          }
        }
        return opened == 0;
      }
      // A point beyond clear2 (the distances scaled by ee squared, for lines neither so short
      // nor so long that the scaling could underflow or overflow) is clear.
      const bool scaled = bx.ee > 1e-100 && bx.ee < 1e100;
      const double lim = clear2 * bx.ee * bx.ee;
      for (int k = 0; k < 3; ++k)
        if (open[k] && !(scaled && ScaledSegDist2(q[k], bx.a, bx.e, bx.ee) > lim)) {
          open[k] = false;
          --opened;
        }
      return opened == 0;
    });
    if (opened > 0) return false;
    spans_.clear();
    joined_.clear();
    return ForChordCandidates(p0, p1, box, r, true, [&](int i) {
      const Boxed& bx = sects_[size_t(i)];
      const double* b = bx.own;
      if (b[0] > box[2] || b[2] < box[0] || b[1] > box[3] || b[3] < box[1]) return false;
      const size_t from = spans_.size();
      if (bx.line) {
        // The capsule is convex: holding both ends it holds the chord.
        if (SegDist2(p0, bx.a, bx.e, bx.ee) < r * r && SegDist2(p1, bx.a, bx.e, bx.ee) < r * r)
          return true;
        CapsuleSpans(p0, p1, bx.a, bx.b, bx.e, bx.ee, bx.len, r, spans_);
      } else {
        double sagT;
        const std::vector<std::array<double, 4>>* chords = SourceChords(i, 0.05 * r, sagT);
        if (!chords) return false;
        if (!(r - sagT > 0.0)) return false;
        for (const auto& c : *chords)
          CapsuleSpans(p0, p1, c.data(), c.data() + 2, r - sagT, spans_);
      }
      for (size_t k = from; k < spans_.size(); ++k)
        if (JoinSpan(joined_, spans_[k])) return true;
      spans_.resize(from);
      return false;
    });
  }

  // The chords of source arc i for the bound limit, as ChordsOf makes them (sag its bound);
  // null when it would take too many. Kept per arc for the last count of chords asked: every
  // chord of the offset near an arc asks for the same chords again.
  const std::vector<std::array<double, 4>>* SourceChords(int i, double limit, double& sag) {
    const auto* a = static_cast<const CSmartArc*>(sects_[size_t(i)].sect);
    int m = 0;
    if (!ArcChordCount(a, limit, m, sag)) return nullptr;
    if (arcChords_.size() != sects_.size()) arcChords_.resize(sects_.size());
    CachedChords& c = arcChords_[size_t(i)];
    if (c.m != m) {
      ArcChords(a, m, c.chords);
      c.m = m;
    }
    return &c.chords;
  }

  // The sections that may cover part of the chord p0 p1 within r (those set aside, then those
  // whose own boxes meet box, the chord's grown by r; with prune, only boxes that may hold a
  // point within r of the chord: the middle within r and half the diagonal), each once, until
  // test says stop; whether it did.
  template <class Test>
  bool ForChordCandidates(const double p0[2], const double p1[2], const double box[4], double r,
                          bool prune, Test&& test) {
    NewVisit();
    auto once = [&](int i) { return FirstVisit(i) && test(i); };
    for (int i : aside_)
      if (once(i)) return true;
    if (!std::isfinite(box[0] + box[1] + box[2] + box[3])) return false;
    const double e[2] = {p1[0] - p0[0], p1[1] - p0[1]};
    const double ee = e[0] * e[0] + e[1] * e[1];
    return ForFiled(box, [&](const double b[4]) {
      if (b[0] > box[2] || b[2] < box[0] || b[1] > box[3] || b[3] < box[1]) return false;
      if (!prune) return true;
      const double m[2] = {0.5 * (b[0] + b[2]), 0.5 * (b[1] + b[3])};
      const double w = b[2] - b[0], h = b[3] - b[1];
      const double reach = r + 0.5001 * std::sqrt(w * w + h * h);
      return !(SegDist2(m, p0, e, ee) > reach * reach);
    }, once);
  }

  // The tree of the sections' own boxes (those of finite boxes; the others are set aside): each
  // node's box holds those of the sections below it; a leaf lists up to four sections
  // (filed_[first, first + count)), an inner node has count 0 and its children at first and
  // first + 1.
  struct Node {
    double box[4];
    int first, count;
  };
  void BuildTree() {
    for (int i = 0; i < static_cast<int>(sects_.size()); ++i) {
      const double* b = sects_[size_t(i)].box;
      if (std::isfinite(b[0] + b[1] + b[2] + b[3])) filed_.push_back(i);
    }
    if (filed_.empty()) return;
    nodes_.reserve(filed_.size() + 2);
    nodes_.push_back({});
    FillTree(0, 0, static_cast<int>(filed_.size()));
  }
  void FillTree(int node, int lo, int hi) {
    double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int k = lo; k < hi; ++k) {
      const double* b = sects_[size_t(filed_[size_t(k)])].own;
      box[0] = std::min(box[0], b[0]);
      box[1] = std::min(box[1], b[1]);
      box[2] = std::max(box[2], b[2]);
      box[3] = std::max(box[3], b[3]);
    }
    std::copy(box, box + 4, nodes_[size_t(node)].box);
    if (hi - lo <= 4) {
      nodes_[size_t(node)].first = lo;
      nodes_[size_t(node)].count = hi - lo;
      return;
    }
    // Halves by the middles of the boxes along the node's longer side.
    const int axis = box[2] - box[0] >= box[3] - box[1] ? 0 : 1;
    const int mid = lo + (hi - lo) / 2;
    auto centre = [&](int i) {
      return sects_[size_t(i)].own[axis] + sects_[size_t(i)].own[axis + 2];
    };
    std::nth_element(filed_.begin() + lo, filed_.begin() + mid, filed_.begin() + hi,
                     [&](int a, int b) { return centre(a) < centre(b); });
    const int left = static_cast<int>(nodes_.size());
    nodes_[size_t(node)].first = left;
    nodes_[size_t(node)].count = 0;
    nodes_.push_back({});
    nodes_.push_back({});
    FillTree(left, lo, mid);
    FillTree(left + 1, mid, hi);
  }
  // The sections down the nodes whose boxes meet says may hold one that test takes (a node's box
  // holds its sections' own boxes, so that meets says so of every node above a section it says
  // so of), until test says stop; whether it did. Every such section is met, in no particular
  // order.
  template <class Meets, class Test>
  bool ForFiled(const double box[4], Meets&& meets, Test&& test) {
    if (nodes_.empty() || !std::isfinite(box[0] + box[1] + box[2] + box[3])) return false;
    stack_.clear();
    stack_.push_back(0);
    while (!stack_.empty()) {
      const Node& n = nodes_[size_t(stack_.back())];
      stack_.pop_back();
      if (!meets(n.box)) continue;
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k)
          if (test(filed_[size_t(k)])) return true;
        continue;
      }
      stack_.push_back(n.first);
      stack_.push_back(n.first + 1);
    }
    return false;
  }

  // Sections are read once per question: a new stamp per question, each section marked with it
  // when first read (all marks cleared when the stamps wrap round).
  void NewVisit() {
    if (++stamp_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0);
      stamp_ = 1;
    }
  }
  bool FirstVisit(int i) {
    if (seen_[i] == stamp_) return false;
    seen_[i] = stamp_;
    return true;
  }

  std::vector<Boxed> sects_;
  std::vector<int> aside_;
  std::vector<int> filed_, stack_;
  std::vector<Node> nodes_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
  int dim_ = 0;
  double origin_[2] = {0, 0};
  double cell_ = 1.0;
  std::vector<std::array<double, 4>> probes_;
  struct CachedChords {
    int m = 0;
    std::vector<std::array<double, 4>> chords;
  };
  std::vector<CachedChords> arcChords_;
  std::unique_ptr<NearField> near_;
  double nearFor_ = 0.0;
  std::vector<std::array<double, 2>> spans_, joined_;
  double mag_ = 0.0;  // the largest coordinate of a finite box
};

// The point halfway along a run of sections (by length).
void RunMidPoint(const std::vector<CSmartSect*>& run, double out[2]) {
  // The lengths of a short run are kept for the second walk.
  constexpr size_t kKept = 16;
  double lens[kKept];
  double total = 0.0;
  for (size_t k = 0; k < run.size(); ++k) {
    const double len = run[k]->Length();
    if (k < kKept) lens[k] = len;
    total += len;
  }
  double left = 0.5 * total;
  for (size_t k = 0; k < run.size(); ++k) {
    const CSmartSect* s = run[k];
    const double len = k < kKept ? lens[k] : s->Length();
    if (left <= len || s == run.back()) {
      s->EvPoint(len > 0.0 ? std::clamp(left / len, 0.0, 1.0) : 0.5, out);
      return;
    }
    left -= len;
  }
}

// Drops the stretches of a raw offset, between its crossings, that come nearer the source
// than the distance: such points lie inside the offset's area, so they can bound no loop of
// the result, and left in place they make the re-chaining close faces of the inner tangle
// instead of the outline (a noisy outline offset outwards otherwise loses its whole result).
// Sections in covered (sorted) were left out of the crossing search because they lie wholly
// that near: a stretch holding one goes.
// A stretch whose middle `inside` (when given) tells to lie in the area goes too.
// With everySection, the start and middle of each of its sections are asked as well: where
// offsets run along each other a hair apart (an outline that comes back a hair beside where it
// went), the crossings that should bound a stretch may be missed or fall a hair off, and a
// stretch whose ends and middle lie at the distance may hold sections well within it, which a
// deeper offset beside it should have cut away.
// ringCovered lists the chain's covered sections in chain order, which tells them along the
// chain without a search.
void DropStretchesNearSource(CSmartCurve& chain, SourceGrid& source, double d,
                             const std::vector<const CSmartSect*>& covered,
                             const std::vector<const CSmartSect*>& ringCovered,
                             const std::function<bool(const double*)>* inside,
                             bool everySection) {
  std::vector<CSmartSect*> all;
  for (CSmartSect* s = chain.head; s; s = s->next) all.push_back(s);
  std::vector<char> flag(all.size(), 0);
  size_t met = 0;
  for (size_t k = 0; k < all.size() && met < ringCovered.size(); ++k)
    if (all[k] == ringCovered[met]) flag[k] = 1, ++met;
  if (met < ringCovered.size())
    for (size_t k = 0; k < all.size(); ++k)
      flag[k] = std::binary_search(covered.begin(), covered.end(), all[k]) ? 1 : 0;
  // A stretch begins at a piece cut at its start, or after one cut at its end (a crossing at
  // a section's end leaves the next section unmarked).
  const size_t n = all.size();
  auto begins = [&](size_t k) {
    return (all[k]->flags & kSectSplitStart) || (all[(k + n - 1) % n]->flags & kSectSplitEnd);
  };
  size_t first = 0;
  while (first < n && !begins(first)) ++first;
  std::vector<CSmartSect*> run, drop;
  if (first == n) {
    // No crossing: the whole loop is judged after chaining, unless part of it is covered.
    if (std::find(flag.begin(), flag.end(), 1) != flag.end()) drop = all;
  } else {
    bool runCovered = false;
    auto judge = [&]() {
      if (run.empty()) return;
      // A run holding a covered section goes without its points asked.
      bool goes = runCovered;
      if (!goes) {
        double p[3][2];
        run.front()->StartPoint(p[0]);
        RunMidPoint(run, p[1]);
        run.back()->EndPoint(p[2]);
        goes = source.CloserThan(p[0], d) || source.CloserThan(p[1], d) ||
               source.CloserThan(p[2], d) || (inside && (*inside)(p[1]));
        for (size_t k = 0; everySection && !goes && k < run.size(); ++k) {
          if (k > 0) run[k]->StartPoint(p[0]);
          run[k]->EvPoint(0.5, p[1]);
          goes = (k > 0 && source.CloserThan(p[0], d)) || source.CloserThan(p[1], d);
        }
      }
      if (goes) drop.insert(drop.end(), run.begin(), run.end());
      run.clear();
      runCovered = false;
    };
    for (size_t k = 0; k < n; ++k) {
      const size_t at = (first + k) % n;
      if (begins(at)) judge();
      run.push_back(all[at]);
      runCovered = runCovered || flag[at];
    }
    judge();
  }
  for (CSmartSect* s : drop) {
    chain.DetachSect(s);
    delete s;
  }
}

}  // namespace

namespace {

// Whether an offset loop encloses no more than a sliver narrower than the 0.001 its points are
// judged by (twice its area at most that times its length): where the raw offset cuts across
// itself a hair from a corner it may close a lens or a line run there and back, every point
// of it as far from the source as the distance, on whichever side of the source it lies. Its
// area is summed from its first point, so that rounding the products of coordinates far from
// the origin (whose last place there is 1e-7 for coordinates of 20,000) makes no area of it.
bool Sliver(const CSmartLoop* l) {
  const CSmartCurve* c = l->curve;
  if (!c || !c->head) return true;
  double o[2];
  c->head->StartPoint(o);
  double twice = 0.0, length = 0.0;
  for (const CSmartSect* s = c->head; s; s = s->next) {
    double a[2], b[2];
    s->StartPoint(a);
    s->EndPoint(b);
    twice += (a[0] - o[0]) * (b[1] - o[1]) - (b[0] - o[0]) * (a[1] - o[1]);
    if (!s->IsLine()) {
      // The segment between the arc and its chord, signed by the way the arc turns.
      const auto* arc = static_cast<const CSmartArc*>(s);
      const double t = arc->Sweep();
      twice += arc->radius * arc->radius * (t - std::sin(t));
    }
    length += s->Length();
  }
  return !(std::fabs(twice) > 0.001 * length);
}

// The raw offset of closed source chains (rings) to their left by d, cut at its crossings and
// re-chained into closed loops, with or without the stretches that come nearer the sources than
// the distance. Each ring is offset on its own (sections by Offset, joints by the corner rules);
// the rings' offsets are then cut against each other as one. Re-chaining at crossings keeps the
// faces on the left of the chain: with reverse set (the area wanted lies on the right of the
// raw offset) it is re-chained reversed and the loops turned back.
// Rings whose entry in quiet is set are sources only: the caller knows their offsets hold no
// point of the result.
// The raw offset of a ring: takes the ring's sections, gives a new chain of their offsets by d
// (each source section pointing at its offset through offsetCopy) with the joints the corner
// record makes placed directly after the offset of their first section, reversed when asked.
// The bridges among the joints (see Corner) are appended to bridges.
std::unique_ptr<CSmartCurve> RawOffset(CSmartCurve* curve, double d, const QNC_CornerType& corner,
                                       bool reverse, std::vector<std::array<double, 4>>& normals,
                                       std::vector<const CSmartSect*>& bridges) {
  auto scratch = std::make_unique<CSmartCurve>();
  // The normals at the sections' ends, each asked once (a line's is the same at both); a
  // line is offset along its normal as Offset does it.
  normals.clear();
  for (CSmartSect* s = curve->head; s; s = s->next) {
    std::array<double, 4> nm;
    s->EvNormal(0.0, nm.data());
    if (s->IsLine()) {
      nm[2] = nm[0];
      nm[3] = nm[1];
      const auto* l = static_cast<const CSmartLine*>(s);
      const double a[2] = {l->start[0] + d * nm[0], l->start[1] + d * nm[1]};
      const double b[2] = {l->end[0] + d * nm[0], l->end[1] + d * nm[1]};
      auto* o = new CSmartLine(a, b);
      o->origin = s;
      o->tag = s->tag;
      s->offsetCopy = o;
    } else {
      s->EvNormal(1.0, nm.data() + 2);
      s->offsetCopy = static_cast<const CSmartArc*>(s)->OffsetArc(d, false);
    }
    normals.push_back(nm);
    scratch->AppendSect(s->offsetCopy);
  }
  // Joints go directly after the offset of their first section, keeping the chain in order.
  CSmartSect* lastMade = nullptr;
  size_t at = 0;
  for (CSmartSect* s = curve->head; s; s = s->next, ++at) {
    CSmartSect* n = s->next ? s->next : curve->head;
    if (s->offsetCopy) lastMade = s->offsetCopy;
    const double* nn = normals[s->next ? at + 1 : 0].data();
    bool bridge = false;
    CSmartSect* j = Corner(s, n, normals[at].data() + 2, nn, corner, d, bridge);
    if (!j) continue;
    if (bridge) bridges.push_back(j);
    j->tag = n->tag;
    j->origin = n;
    scratch->InsertSectAfter(j, lastMade);
    lastMade = j;
  }
  // The offsets are made without boxes and the corners move their ends without boxing them;
  // each is boxed here, once (the joints are made with theirs and left as they are).
  for (CSmartSect* s = curve->head; s; s = s->next)
    if (s->offsetCopy) s->offsetCopy->UpdateBox();
  if (reverse) scratch->ReverseCurve();
  return scratch;
}

// Marking what the source covers: takes the raw offsets, gives for every section (in ring
// order) whether it lies wholly nearer the source than the distance (pass). Such sections hold
// no point of the result: they take no part in the crossing search, which on a dense outline is
// most of its work. An arc covered only at its ends keeps the stretch between as a section of
// its own (the arc replaced by its three pieces). Bridges (sorted) are covered whatever the
// cells tell: they lie within the distance of their corner all along, but come so close to the
// distance at their ends that no margin would let the cover be claimed, and a stretch holding
// one, judged by its ends and middle alone, could keep it and cut across the source.
void MarkCovered(std::vector<std::unique_ptr<CSmartCurve>>& raw, SourceGrid& source, double d,
                 const std::vector<const CSmartSect*>& bridges, std::vector<char>& pass) {
  std::vector<char> parts;
  for (auto& scratch : raw)
    for (CSmartSect* s = scratch->head; s;) {
      CSmartSect* next = s->next;
      if (!bridges.empty() && std::binary_search(bridges.begin(), bridges.end(), s)) {
        pass.push_back(1);
        s = next;
        continue;
      }
      const int m = source.Covered(s, d, parts);
      const int n = static_cast<int>(parts.size());
      if (m == n || m == 0 || !s->IsArc()) {
        pass.push_back(m == n ? 1 : 0);
        s = next;
        continue;
      }
      int a = 0, b = n - 1;
      while (parts[size_t(a)]) ++a;
      while (parts[size_t(b)]) --b;
      const double cut[4] = {0.0, double(a) / n, double(b + 1) / n, 1.0};
      CSmartSect* after = s->prev;
      for (int k = 0; k < 3; ++k) {
        if (!(cut[k] < cut[k + 1])) continue;
        SmartParamPt from{0, 0, cut[k]}, to{0, 0, cut[k + 1]};
        double p[2];
        s->EvPoint(from.t, p);
        from.x = p[0];
        from.y = p[1];
        s->EvPoint(to.t, p);
        to.x = p[0];
        to.y = p[1];
        CSmartSect* piece = s->SubSect(from, to);
        if (!piece) continue;
        scratch->InsertSectAfter(piece, after);
        after = piece;
        pass.push_back(k == 1 ? 0 : 1);
      }
      scratch->DetachSect(s);
      delete s;
      s = next;
    }
}

// Thinning covered runs: takes the raw offsets and their pass marks, drops every covered
// section that follows a covered one in its ring (a run of them is judged as its first one
// alone would be, and a stretch holding one goes whole), gives the marks of the sections left
// and the covered ones kept, all sorted (covered) and by ring (ringCovered). Covered sections
// are never cut.
void ThinCoveredRuns(std::vector<std::unique_ptr<CSmartCurve>>& raw, std::vector<char>& pass,
                     std::vector<const CSmartSect*>& covered,
                     std::vector<std::vector<const CSmartSect*>>& ringCovered) {
  size_t at = 0, kept = 0;
  for (size_t k = 0; k < raw.size(); ++k) {
    auto& scratch = raw[k];
    bool after = false;  // the last section kept in this ring is covered
    for (CSmartSect* s = scratch->head; s; ++at) {
      CSmartSect* next = s->next;
      if (pass[at] && after) {
        scratch->DetachSect(s);
        delete s;
      } else {
        after = pass[at] != 0;
        pass[kept++] = pass[at];
        if (after) {
          covered.push_back(s);
          ringCovered[k].push_back(s);
        }
      }
      s = next;
    }
  }
  pass.resize(kept);
}

// Cutting: takes the raw offsets, finds the crossings of all of them in one search (sections
// marked in pass taking no part) and gives each ring split at its crossings. Every ring is split
// before any is thinned: covered sections are known by address, and the pieces of a split must
// not come to live where a dropped one was.
void CutAtCrossings(std::vector<std::unique_ptr<CSmartCurve>>& raw, const std::vector<char>* pass) {
  CSmartCurve all;
  std::vector<int> ringEnd, counts;
  for (auto& scratch : raw) {
    counts.push_back(scratch->count);
    const int end = int(ringEnd.size()) + scratch->count - 1;
    ringEnd.insert(ringEnd.end(), size_t(scratch->count), end);
    while (CSmartSect* s = scratch->head) {
      scratch->DetachSect(s);
      all.AppendSect(s);
    }
  }
  all.MarkSelfCrossings(pass, raw.size() > 1 ? &ringEnd : nullptr);
  for (size_t k = 0; k < raw.size(); ++k) {
    for (int i = 0; i < counts[k]; ++i) {
      CSmartSect* s = all.head;
      all.DetachSect(s);
      raw[k]->AppendSect(s);
    }
    raw[k]->SplitAtCuts();
  }
}

// The offset of closed rings by d as loops: the raw offsets (RawOffset), with dropNear those
// lying wholly within the distance of the source marked and thinned (MarkCovered,
// ThinCoveredRuns), cut at their crossings (CutAtCrossings), the stretches nearer the source
// than the distance dropped (DropStretchesNearSource) and the rest re-chained into loops.
// Rings whose quiet entry is set are sources only. With reverse, the raw offsets run the other
// way and the loops are turned back. inside and everySection go to DropStretchesNearSource.
// A single loop that does not cross itself, offset on its own, is marked for cover from this
// many raw sections (see ChainedOffset); the loops of an outline that crosses itself always are.
constexpr size_t kMarkCoveredFrom = 256;

CSmartLoop* ChainedOffset(const std::vector<CSmartCurve*>& rings, SourceGrid& source, double d,
                          const QNC_CornerType& corner, bool dropNear, bool reverse,
                          const std::vector<char>* quiet = nullptr,
                          const std::function<bool(const double*)>* inside = nullptr,
                          size_t markFrom = 0, bool everySection = false) {
  std::vector<std::unique_ptr<CSmartCurve>> raw;
  std::vector<std::array<double, 4>> normals;
  std::vector<const CSmartSect*> bridges;
  for (size_t k = 0; k < rings.size(); ++k)
    if (!(quiet && (*quiet)[k]))
      raw.push_back(RawOffset(rings[k], d, corner, reverse, normals, bridges));
  std::sort(bridges.begin(), bridges.end());
  std::vector<char> pass;
  std::vector<const CSmartSect*> covered;
  std::vector<std::vector<const CSmartSect*>> ringCovered(raw.size());
  // Marking what the source covers pays on a dense outline, where it spares the crossing search
  // most of its sections; below markFrom raw sections the search takes them all, faster than
  // they are marked, and the stretches near the source are dropped all the same.
  size_t made = 0;
  for (const auto& r : raw) made += size_t(std::max(r->count, 0));
  const bool mark = dropNear && made >= markFrom;
  if (mark) {
    MarkCovered(raw, source, d, bridges, pass);
    ThinCoveredRuns(raw, pass, covered, ringCovered);
  }
  std::sort(covered.begin(), covered.end());
  CutAtCrossings(raw, mark ? &pass : nullptr);
  CSmartCurve chain;
  for (size_t k = 0; k < raw.size(); ++k) {
    if (dropNear) DropStretchesNearSource(*raw[k], source, d, covered, ringCovered[k], inside,
                                          everySection);
    CSmartCurve::MoveSects(raw[k].release(), &chain);
  }
  chain.flags = rings.front()->flags;
  CSmartLoop* loops = chain.ChainLoops();
  if (reverse)
    for (CSmartLoop* l = loops; l; l = l->next) l->ReverseLoop(1);
  // The offset sections are gone (split and re-chained); forget them.
  for (CSmartCurve* curve : rings)
    for (CSmartSect* s = curve->head; s; s = s->next) s->offsetCopy = nullptr;
  return loops;
}

}  // namespace

std::unique_ptr<CSmartCurve> acRawLoopOffset(CSmartCurve* curve, double d,
                                             const QNC_CornerType& corner, bool reverse,
                                             int& bridges) {
  thread_local std::vector<std::array<double, 4>> normals;
  thread_local std::vector<const CSmartSect*> made;
  made.clear();
  auto raw = RawOffset(curve, d, corner, reverse, normals, made);
  bridges = int(made.size());
  return raw;
}

CSmartLoop* CSmartLoop::OffsetLoop(double d, const QNC_CornerType& corner) {
  if (!curve) return nullptr;
  if (d < 1e-6) return CopyLoop();
  const std::vector<CSmartCurve*> rings{curve};
  SourceGrid source(rings);
  // Re-chaining keeps the faces on the left: the inside only of a counter-clockwise chain.
  const bool cw = area <= 0.0;
  auto chained = [&](bool dropNear) {
    return ChainedOffset(rings, source, d, corner, dropNear, cw, nullptr, nullptr, kMarkCoveredFrom);
  };

  double srcStart[2];
  curve->head->StartPoint(srcStart);
  auto filtered = [&](CSmartLoop* loops) {
    CLoopListEnd result;
    while (loops) {
      CSmartLoop* l = loops;
      loops = loops->next;
      l->next = l->prev = nullptr;
      bool keep;
      if (area > 0.0) keep = !(l->area < 1e-8 || l->area > area);
      else keep = !(l->area < 0.0 && l->area > area);
      if (keep) {
        double mid[2];
        l->curve->PointAtFraction(0.5, mid);
        keep = !source.CloserThan(mid, d);
      }
      if (!keep) {
        delete l;
        continue;
      }
      double dist, at[2];
      l->curve->StartAt(l->curve->NearestStart(srcStart, dist, at));
      l->curve->flags = curve->flags;
      l->height = height;
      l->DefineBox();
      result.Append(l);
    }
    return result.head;
  };
  // Dropping the inner stretches can leave the outline without a way on: where the source
  // crosses itself, stretches of the true outline are offsets to the other side of sections
  // that run backwards, which the raw offset does not hold. When no loop closes then, the
  // loops are closed from the whole raw offset instead; the inner tangle may then be chained
  // into a loop that cuts into the band the offset must keep clear, so every loop of that
  // second pass is checked along its length and dropped when it comes nearer the source than
  // the distance: no offset is better than one that cuts into the band.
  CSmartLoop* result = filtered(chained(true));
  if (result) return result;
  CLoopListEnd clear;
  for (CSmartLoop* loops = filtered(chained(false)); loops;) {
    CSmartLoop* l = loops;
    loops = loops->next;
    l->next = l->prev = nullptr;
    bool near = false;
    for (const CSmartSect* s = l->curve->head; s && !near; s = s->next)
      for (double t : {0.0, 0.25, 0.5, 0.75}) {
        double p[2];
        s->EvPoint(t, p);
        if ((near = source.CloserThan(p, d))) break;
      }
    if (near) delete l;
    else clear.Append(l);
  }
  return clear.head;
}

namespace {

// Whether two loops run along the same sections, the same way round (ends within tol).
bool SameLoop(const CSmartLoop* a, const CSmartLoop* b, double tol) {
  if (a->curve->count != b->curve->count) return false;
  double p[2], q[2];
  a->curve->head->StartPoint(p);
  const CSmartSect* t = b->curve->head;
  for (; t; t = t->next) {
    t->StartPoint(q);
    if (P2D_AbsDist(p, q) <= tol) break;
  }
  if (!t) return false;
  for (const CSmartSect* s = a->curve->head; s; s = s->next) {
    if (s->kind != t->kind) return false;
    s->EndPoint(p);
    t->EndPoint(q);
    if (P2D_AbsDist(p, q) > tol) return false;
    s->EvPoint(0.5, p);
    t->EvPoint(0.5, q);
    if (P2D_AbsDist(p, q) > tol) return false;
    t = t->next ? t->next : b->curve->head;
  }
  return true;
}

// An outline that runs round the same path more than once (forwards or back) has coinciding
// raw offsets there, which close into the same loop more than once: a boundary bounds the
// area once, so every repeat goes.
CSmartLoop* DropRepeatedLoops(CSmartLoop* list) {
  std::vector<CSmartLoop*> loops;
  for (CSmartLoop* l = list; l; l = l->next) loops.push_back(l);
  std::sort(loops.begin(), loops.end(), [](const CSmartLoop* a, const CSmartLoop* b) {
    return a->curve->count < b->curve->count ||
           (a->curve->count == b->curve->count && a->area < b->area);
  });
  CLoopListEnd kept;
  std::vector<char> gone(loops.size(), 0);
  for (size_t i = 0; i < loops.size(); ++i) {
    CSmartLoop* l = loops[i];
    const double tol = 1e-9 * (1.0 + std::fabs(l->box[0]) + std::fabs(l->box[1]) +
                               std::fabs(l->box[3]) + std::fabs(l->box[4]));
    for (size_t k = i + 1; k < loops.size() && !gone[i]; ++k) {
      const CSmartLoop* m = loops[k];
      if (m->curve->count != l->curve->count ||
          m->area - l->area > tol * (1.0 + std::fabs(l->area)))
        break;
      if (!gone[k] && SameLoop(l, m, tol)) gone[i] = 1;
    }
    l->next = l->prev = nullptr;
    if (gone[i]) delete l;
    else kept.Append(l);
  }
  return kept.head;
}

}  // namespace

CSmartLoop* CSmartLoop::OffsetWoundOutwards(CSmartCurve* chain, double d,
                                            const QNC_CornerType& corner) {
  if (!chain || !chain->head || !(d >= 1e-6)) return nullptr;
  // The chain and a reversed copy: their offsets to the left are the chain's offsets to both
  // sides. The area may lie on either side of a stretch of the chain.
  std::unique_ptr<CSmartCurve> back(chain->CloneCurve());
  back->ReverseCurve();
  const std::vector<CSmartCurve*> rings{chain, back.get()};
  SourceGrid source({chain});
  const CWindingIndex winding({chain});
  const std::function<bool(const double*)> inside = [&](const double* p) {
    return winding.At(p) != 0;
  };
  // Every stretch kept runs with the chain on its right, the offset area on its left once the
  // loops are turned: outer loops counter-clockwise, holes clockwise. Where the chain comes back
  // a hair beside itself, its offsets to the two sides run along each other: each stretch is
  // judged section by section.
  CLoopListEnd kept;
  for (CSmartLoop* loops =
           ChainedOffset(rings, source, d, corner, true, true, nullptr, &inside, 0, true);
       loops;) {
    CSmartLoop* l = loops;
    loops = loops->next;
    l->next = l->prev = nullptr;
    l->ReverseLoop(1);
    // A loop closed round no more than a sliver (where offsets about tips a hair apart cross
    // one another) bounds nothing.
    double mid[2];
    l->curve->PointAtFraction(0.5, mid);
    if (source.CloserThan(mid, d) || inside(mid) || Sliver(l)) {
      delete l;
      continue;
    }
    l->curve->flags = chain->flags;
    l->DefineBox();
    kept.Append(l);
  }
  CSmartLoop* result = acNestLoops(DropRepeatedLoops(kept.head));
  for (CSmartLoop* l = result; l; l = l->next) l->ReverseContour(0);
  return result;
}

CSmartLoop* CSmartLoop::OffsetContoursTogether(CSmartLoop* list, int mode, double d,
                                               const QNC_CornerType& corner) {
  std::vector<CSmartCurve*> rings;
  // A loop that shrinks (an outer loop inwards, an island outwards) and is narrower than twice
  // the distance holds no point that far from it: it is a source only. Which way a loop runs is
  // told by its exact area: a sliver between an arc and a line (where an outline crosses itself
  // at a flat arc) has next to none in chords, of either sign.
  std::vector<char> quiet;
  auto take = [&](const CSmartLoop* l) {
    if (!l->curve || !l->curve->head) return;
    rings.push_back(l->curve);
    const double area = acTwiceArea(l->curve);
    const bool shrinks = mode == kOffsetInward ? area > 0.0 : area < 0.0;
    const double w = std::min(l->box[3] - l->box[0], l->box[4] - l->box[1]);
    quiet.push_back(shrinks && w < 2.0 * (d - 0.001) ? 1 : 0);
  };
  for (CSmartLoop* c = list; c; c = c->next) {
    take(c);
    for (CSmartLoop* i = c->islands; i; i = i->next) take(i);
  }
  if (rings.empty() || !(d >= 1e-6) || (mode != kOffsetInward && mode != kOffsetOutward)) return nullptr;
  // Outwards, the rings are offset reversed (the area beyond them on their left), as a contour
  // offset outwards is.
  if (mode == kOffsetOutward)
    for (CSmartCurve* r : rings) r->ReverseCurve();
  SourceGrid source(rings);
  // A ring whose whole offset lies within the distance of the others adds nothing either.
  for (size_t k = 0; k < rings.size(); ++k)
    if (!quiet[k] && source.RingOffsetHeld(rings[k], d, corner)) quiet[k] = 1;
  CLoopListEnd kept;
  for (CSmartLoop* loops = ChainedOffset(rings, source, d, corner, true, mode == kOffsetOutward, &quiet); loops;) {
    CSmartLoop* l = loops;
    loops = loops->next;
    l->next = l->prev = nullptr;
    // The offset area on the left: outer loops counter-clockwise, holes clockwise.
    if (mode == kOffsetOutward) l->ReverseLoop(1);
    double mid[2];
    l->curve->PointAtFraction(0.5, mid);
    if (source.CloserThan(mid, d) || Sliver(l)) {
      delete l;
      continue;
    }
    l->curve->flags = rings.front()->flags;
    l->height = list->height;
    l->DefineBox();
    kept.Append(l);
  }
  if (mode == kOffsetOutward)
    for (CSmartCurve* r : rings) r->ReverseCurve();
  CSmartLoop* result = acNestLoops(kept.head);
  if (mode == kOffsetOutward)
    for (CSmartLoop* l = result; l; l = l->next) l->ReverseContour(0);
  return result;
}

CSmartLoop* CSmartLoop::OffsetIsland(double d, const QNC_CornerType& corner, int firstKind) {
  CLoopListEnd accepted;
  int k = 0;
  for (CSmartLoop* isl = islands; isl; isl = isl->next) {
    CSmartLoop* res = isl->OffsetLoop(d, corner);
    CSmartLoop* outer = nullptr;
    int positives = 0;
    for (CSmartLoop* r = res; r; r = r->next) {
      r->ReverseLoop(1);
      if (r->area > 0.0) {
        ++positives;
        outer = r;
      }
    }
    if (positives != 1) {
      acDeleteLoopList(res);
      continue;
    }
    while (res) {
      CSmartLoop* r = res;
      res = res->next;
      r->next = r->prev = nullptr;
      if (r != outer) outer->AddIsland(r);
    }
    outer->kind = firstKind + (++k);
    accepted.Append(outer);
  }
  return WeldContours(accepted.head);
}

CSmartLoop* CSmartLoop::OffsetContour(int mode, double d, double dIsland,
                                      const QNC_CornerType& corner) {
  if (dIsland < 0.0) dIsland = d;
  if (mode == kOffsetInward) {
    CSmartLoop* outer = OffsetLoop(d, corner);
    for (CSmartLoop* l = outer; l; l = l->next) l->kind = 0;
    CSmartLoop* grown = OffsetIsland(dIsland, corner, 1);
    return SubtractContours(outer, grown);
  }
  if (mode != kOffsetOutward) return CopyContour();

  ReverseContour(1);
  CSmartLoop* outer = OffsetLoop(d, corner);
  if (!outer) {
    ReverseContour(1);
    return nullptr;
  }
  for (CSmartLoop* l = outer; l; l = l->next) {
    l->ReverseLoop(1);
    l->kind = 0;
  }
  CSmartLoop* result = BuildContour(outer);
  CLoopListEnd shrunk;
  for (CSmartLoop* isl = islands; isl; isl = isl->next) {
    CSmartLoop* r = isl->OffsetLoop(dIsland, corner);
    for (CSmartLoop* l = r; l; l = l->next) l->kind = 1;
    shrunk.Append(r);
  }
  CSmartLoop* welded = WeldContours(shrunk.head);
  result = SubtractContours(result, welded);
  ReverseContour(1);
  return result;
}

CSmartLoop* CSmartLoop::OffsetContourList(CSmartLoop* list, int mode, const double dist[2],
                                          const QNC_CornerType& corner) {
  CLoopListEnd joined;
  int pos = 1;
  for (CSmartLoop* c = list; c; c = c->next, ++pos) {
    CSmartLoop* r = c->OffsetContour(mode, dist[0], dist[1], corner);
    for (CSmartLoop* l = r; l; l = l->next) l->kind = pos;
    joined.Append(r);
  }
  CSmartLoop* result = joined.head;
  if (mode == kOffsetOutward) {
    result = WeldContours(result);
    for (CSmartLoop* l = result; l; l = l->next) l->ReverseContour(0);
  }
  return result;
}

CSmartLoop* CSmartLoop::BuildContour(CSmartLoop* list) {
  std::vector<CSmartLoop*> arr;
  while (list) {
    CSmartLoop* l = list;
    list = list->next;
    l->next = l->prev = nullptr;
    if (l->area < 0.0) l->ReverseLoop(1);
    if (l->area < 1e-8) delete l;
    else arr.push_back(l);
  }
  std::stable_sort(arr.begin(), arr.end(),
                   [](const CSmartLoop* a, const CSmartLoop* b) { return a->area < b->area; });
  auto overlap = [](const CSmartLoop* a, const CSmartLoop* b) {
    return a->box[0] <= b->box[3] + 0.001 && b->box[0] <= a->box[3] + 0.001 &&
           a->box[1] <= b->box[4] + 0.001 && b->box[1] <= a->box[4] + 0.001;
  };
  // The host of each loop is the first larger one that holds it; only loops whose boxes meet
  // are read, in ascending order as before. Islands are appended at the hosts' known ends.
  std::vector<std::array<double, 4>> boxes(arr.size());
  for (size_t i = 0; i < arr.size(); ++i)
    boxes[i] = {arr[i]->box[0], arr[i]->box[1], arr[i]->box[3], arr[i]->box[4]};
  CBoxGrid grid(boxes);
  std::vector<CSmartLoop*> islandEnd(arr.size(), nullptr);
  std::vector<CSmartLoop*> top;
  std::vector<int> near;
  // A large host answers its containment tests through an index, made when first asked.
  std::vector<std::unique_ptr<CLoopPointIndex>> index(arr.size());
  auto holds = [&](size_t h, const CSmartLoop* l) {
    CSmartLoop* o = arr[h];
    if (o->curve && o->curve->count >= 256) {
      if (!index[h]) index[h] = std::make_unique<CLoopPointIndex>(o);
      if (index[h]->Usable()) return index[h]->IsLoopOn(l) != 0;
    }
    return o->IsLoopOn(l) != 0;
  };
  for (size_t i = 0; i < arr.size(); ++i) {
    CSmartLoop* l = arr[i];
    grid.Query(boxes[i].data(), 0.001, near);
    size_t host = arr.size();
    for (auto it = std::upper_bound(near.begin(), near.end(), int(i)); it != near.end(); ++it)
      if (overlap(l, arr[*it]) && holds(size_t(*it), l)) {
        host = size_t(*it);
        break;
      }
    if (host == arr.size()) {
      top.push_back(l);
      continue;
    }
    l->ReverseContour(1);
    CSmartLoop* h = arr[host];
    CSmartLoop*& end = islandEnd[host];
    if (!end)
      for (end = h->islands; end && end->next;) end = end->next;
    l->next = nullptr;
    l->prev = end;
    if (end) end->next = l;
    else h->islands = l;
    l->parent = h;
    end = l;
    if (index[host] && index[host]->Usable()) index[host]->NoteIsland(l);
  }
  CSmartLoop root;
  root.area = -1.0;
  for (size_t i = 0; i < top.size(); ++i) {
    top[i]->prev = i ? top[i - 1] : nullptr;
    top[i]->next = i + 1 < top.size() ? top[i + 1] : nullptr;
    top[i]->parent = &root;
  }
  root.islands = top.empty() ? nullptr : top[0];
  for (CSmartLoop* l : top) l->ResortIsland(nullptr);
  if (top.size() > 1) {
    root.islands = SortByDist(root.islands);
    for (CSmartLoop* l = root.islands; l; l = l->next) l->parent = &root;
  }
  return root.ExtractContour(0);
}
