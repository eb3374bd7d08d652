// The region a chain winds round: the chain is cut at its self-crossings, the winding number
// on the left of every piece follows from one ray and the crossings passed along the chain, and
// the pieces between the region (winding number not zero) and the rest are chained into loops.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "millvane/loops/BoxGrid.h"
#include "millvane/loops/SmartCurve.h"
#include "millvane/loops/SmartLoop.h"
#include "platform/numora/Gpc.h"
#include "platform/numora/PlaneMath.h"
#include "platform/numora/Point2d.h"

namespace {

// A crossing as seen from one of its two sections: where along it, where in the plane, and
// how the winding number on the section's left changes there (+1 when the other section is
// crossed from its right to its left).
struct RegionCut {
  int sect;
  double t, x, y;
  int step;
  uint64_t place;  // the crossing's number, the same from both its sections
};

using planemath::Cross;

// A growing row kept in blocks that never move: a row of millions grows without copying what
// it holds, and without holding two copies of it at once.
template <class T>
class BlockRow {
 public:
  void push_back(const T& v) {
    // Left unset: every slot is written before it is read.
    if (size_ == blocks_.size() * kBlock)
      blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    blocks_[size_ / kBlock][size_ % kBlock] = v;
    ++size_;
  }
  T& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  size_t size() const { return size_; }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr size_t kBlock = 16384;
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t size_ = 0;
};

bool BoxesMeet(const double a[4], const double b[4], double m) {
  return a[0] <= b[2] + m && b[0] <= a[2] + m && a[1] <= b[3] + m && b[1] <= a[3] + m;
}

// The side of c from the line a -> b: 1 left, -1 right, 0 on it, decided exactly (quadruple
// precision where the double result could have the wrong sign).
int Orient(const double a[2], const double b[2], const double c[2]) {
  const double l = (b[0] - a[0]) * (c[1] - a[1]), r = (b[1] - a[1]) * (c[0] - a[0]);
  const double det = l - r;
  const double bound = 1e-15 * (std::fabs(l) + std::fabs(r));
  if (det > bound) return 1;
  if (det < -bound) return -1;
  // c at either end of the line (as at a joint of the chain) lies on it exactly.
  if ((c[0] == a[0] && c[1] == a[1]) || (c[0] == b[0] && c[1] == b[1])) return 0;
  using Q = __float128;
  const Q e = (Q(b[0]) - Q(a[0])) * (Q(c[1]) - Q(a[1])) - (Q(b[1]) - Q(a[1])) * (Q(c[0]) - Q(a[0]));
  return e > 0 ? 1 : e < 0 ? -1 : 0;
}

// Whether two lines lying on one line share a stretch of some length (not only an end).
// The lines are given by their ends: start x, y, end x, y.
bool SharedStretch(const double* a, const double* b) {
  // Positions along the longer of the two.
  const double u[2] = {a[2] - a[0], a[3] - a[1]}, v[2] = {b[2] - b[0], b[3] - b[1]};
  const bool onB = v[0] * v[0] + v[1] * v[1] > u[0] * u[0] + u[1] * u[1];
  const double* o = onB ? b : a;
  const double* w = onB ? v : u;
  auto along = [&](const double* p) { return (p[0] - o[0]) * w[0] + (p[1] - o[1]) * w[1]; };
  const double a0 = along(a), a1 = along(a + 2), b0 = along(b), b1 = along(b + 2);
  return std::min(std::max(a0, a1), std::max(b0, b1)) >
         std::max(std::min(a0, a1), std::min(b0, b1));
}

// Whether two lines run along each other over some length, forwards or back.
bool LinesRunTogether(const double* a, const double* b) {
  return Orient(a, a + 2, b) == 0 && Orient(a, a + 2, b + 2) == 0 && SharedStretch(a, b);
}

// Whether two arcs run along one circle over some angle, forwards or back.
bool ArcsRunTogether(const CSmartArc* a, const CSmartArc* b) {
  const double tol = 1e-12 * (std::fabs(a->centre[0]) + std::fabs(a->centre[1]) + a->radius);
  if (!(std::fabs(a->centre[0] - b->centre[0]) <= tol &&
        std::fabs(a->centre[1] - b->centre[1]) <= tol && std::fabs(a->radius - b->radius) <= tol))
    return false;
  const double turn = 2.0 * std::numbers::pi, eps = 1e-12;
  const double wa = std::fabs(a->Sweep()), wb = std::fabs(b->Sweep());
  if (!(wa > eps && wb > eps)) return false;
  if (wa >= turn - eps || wb >= turn - eps) return true;
  // a covers [0, wa] from its lower angle on, b [shift, shift + wb].
  double shift =
      std::fmod(std::min(b->startAngle, b->endAngle) - std::min(a->startAngle, a->endAngle), turn);
  if (shift < 0.0) shift += turn;
  return shift < wa - eps || shift + wb > turn + eps;
}

// The crossings of two sections of which at least one is an arc, on both their spans, solved
// with no tolerance of fixed size: a chain a thousandth across has its crossings told apart as
// one a thousand across has (a line passing a small arc closer than a fixed tolerance is not one
// touching point but two crossings or none). A touch within rounding gives one point.
int ArcCrossings(const CSmartSect* a, const CSmartSect* b, double out[2][2]) {
  double pts[2][2];
  int n = 0;
  if (a->IsLine() || b->IsLine()) {
    const auto* l = static_cast<const CSmartLine*>(a->IsLine() ? a : b);
    const auto* c = static_cast<const CSmartArc*>(a->IsLine() ? b : a);
    // start + s (end - start) on the circle: A s^2 + 2 B s + C = 0.
    const double u[2] = {l->end[0] - l->start[0], l->end[1] - l->start[1]};
    const double w[2] = {l->start[0] - c->centre[0], l->start[1] - c->centre[1]};
    const double A = u[0] * u[0] + u[1] * u[1];
    if (!(A > 0.0)) return 0;
    const double B = u[0] * w[0] + u[1] * w[1];
    const double C = (w[0] * w[0] + w[1] * w[1]) - c->radius * c->radius;
    const double D = B * B - A * C;
    const double round = 1e-13 * (B * B + std::fabs(A * C) + A * c->radius * c->radius);
    if (!(D > -round)) return 0;
    if (D <= round) {
      const double s = -B / A;
      pts[n][0] = l->start[0] + s * u[0];
      pts[n][1] = l->start[1] + s * u[1];
      ++n;
    } else {
      const double q = -(B + std::copysign(std::sqrt(D), B));
      for (double s : {q / A, C / q}) {
        if (!std::isfinite(s)) continue;
        pts[n][0] = l->start[0] + s * u[0];
        pts[n][1] = l->start[1] + s * u[1];
        ++n;
      }
    }
  } else {
    const auto* ca = static_cast<const CSmartArc*>(a);
    const auto* cb = static_cast<const CSmartArc*>(b);
    const double dx = cb->centre[0] - ca->centre[0], dy = cb->centre[1] - ca->centre[1];
    const double d2 = dx * dx + dy * dy;
    if (!(d2 > 0.0)) return 0;  // concentric: one circle (ArcsRunTogether) or none
    const double ra = ca->radius, rb = cb->radius;
    // Along the line of centres at m from a's centre, off it by h.
    const double m = (d2 + ra * ra - rb * rb) / (2.0 * d2);  // in units of the distance
    const double h2 = ra * ra / d2 - m * m;
    const double round = 1e-13 * (ra * ra / d2 + m * m + 1.0);
    if (!(h2 > -round)) return 0;
    const double h = h2 > round ? std::sqrt(h2) : 0.0;
    const double f[2] = {ca->centre[0] + m * dx, ca->centre[1] + m * dy};
    for (double k : {h, -h}) {
      pts[n][0] = f[0] - k * dy;
      pts[n][1] = f[1] + k * dx;
      ++n;
      if (h == 0.0) break;
    }
  }
  return acKeepOnSpans(a, b, pts, n, out);
}

// Whether two lines cross, each end taken to lie left of the other line or not (on it counts
// as not): a chain through a point of another line, or two chains touching at a point, then
// count once or not at all, the same from every section. On a crossing, the parameters along
// both and the winding changes on their left sides (+1 where a line runs from the other's right
// to its left). Lines running along each other over some length do not cross: alongside is set.
// The lines are given by their ends: start x, y, end x, y.
bool LinesCross(const double* a, const double* b, double& ta, double& tb, int& stepA, int& stepB,
                bool& alongside) {
  const int o0 = Orient(a, a + 2, b), o1 = Orient(a, a + 2, b + 2);
  if (o0 == 0 && o1 == 0) {
    if (SharedStretch(a, b)) alongside = true;
    return false;
  }
  const bool q0 = o0 > 0, q1 = o1 > 0;
  if (q0 == q1) return false;
  const bool p0 = Orient(b, b + 2, a) > 0, p1 = Orient(b, b + 2, a + 2) > 0;
  if (p0 == p1) return false;
  const double e[2] = {a[2] - a[0], a[3] - a[1]};
  const double f[2] = {b[2] - b[0], b[3] - b[1]};
  const double g[2] = {b[0] - a[0], b[1] - a[1]};
  const double den = Cross(e, f);
  ta = den != 0.0 ? std::clamp(Cross(g, f) / den, 0.0, 1.0) : 0.5;
  tb = den != 0.0 ? std::clamp(Cross(g, e) / den, 0.0, 1.0) : 0.5;
  stepA = p1 ? 1 : -1;
  stepB = q1 ? 1 : -1;
  return true;
}

// The winding number of the chain about the point just off p in direction r: the signed count
// of its crossings with the ray from p along r (+1 where the chain runs from the ray's right to
// its left). A line counts by the sides of its ends, half open, so that a ray through a joint
// counts it once; an arc by its crossings with the ray's line at parameters in [0, 1). The
// section p lies on (own) does not count where the ray leaves it.
template <class Sects>
int RayWinding(const Sects& sects, const CSmartSect* own, const double p[2], const double r[2]) {
  int w = 0;
  for (const CSmartSect* s : sects) {
    if (s->IsLine()) {
      if (s == own) continue;  // a ray leaves a line once, where it starts
      const auto* l = static_cast<const CSmartLine*>(s);
      const double a[2] = {l->start[0] - p[0], l->start[1] - p[1]};
      const double b[2] = {l->end[0] - p[0], l->end[1] - p[1]};
      const bool sa = Cross(r, a) > 0.0, sb = Cross(r, b) > 0.0;
      if (sa == sb) continue;
      // Where the line meets the ray's line, along the ray.
      const double e[2] = {b[0] - a[0], b[1] - a[1]};
      const double den = Cross(r, e);
      if (den == 0.0) continue;
      const double along = Cross(a, e) / den;
      if (!(along > 0.0)) continue;
      w += sb ? 1 : -1;
      continue;
    }
    const auto* c = static_cast<const CSmartArc*>(s);
    // p + u r on the circle: u^2 + 2 u (r.w) + |w|^2 - R^2 = 0, w = p - centre (|r| = 1).
    const double w0[2] = {p[0] - c->centre[0], p[1] - c->centre[1]};
    const double B = r[0] * w0[0] + r[1] * w0[1];
    const double C = w0[0] * w0[0] + w0[1] * w0[1] - c->radius * c->radius;
    const double D = B * B - C;
    if (!(D > 0.0)) continue;
    const double q = std::sqrt(D);
    for (double u : {-B - q, -B + q}) {
      // The ray's own start on its own arc is where it leaves it.
      const double scale = std::fabs(p[0]) + std::fabs(p[1]) + c->radius;
      if (!(u > (s == own ? 1e-9 * scale : 0.0))) continue;
      const double x[2] = {p[0] + u * r[0], p[1] + u * r[1]};
      const double t = c->ParamOf(x);
      if (!(t >= 0.0 && t < 1.0)) continue;
      double tan[2];
      c->EvTangent(t, tan);
      const double side = Cross(r, tan);
      if (side != 0.0) w += side > 0.0 ? 1 : -1;
    }
  }
  return w;
}

// The winding number on the left of section s at parameter t, from two rays leaning left at
// different angles; false when they disagree (a ray grazing the chain).
bool LeftWinding(const std::vector<CSmartSect*>& sects, const CSmartSect* s, double t, int& w) {
  double p[2], n[2];
  s->EvPoint(t, p);
  s->EvTangent(t, n);
  // A line's tangent is its span: the rays must be of unit length for the arcs' crossings.
  const double len = std::hypot(n[0], n[1]);
  if (!(len > 0.0) || !std::isfinite(len)) return false;
  std::swap(n[0], n[1]);
  n[0] = -n[0] / len;  // the left normal
  n[1] /= len;
  int got[2];
  const double turns[2] = {0.5, -0.6};
  for (int k = 0; k < 2; ++k) {
    const double c = std::cos(turns[k]), sn = std::sin(turns[k]);
    const double r[2] = {c * n[0] - sn * n[1], sn * n[0] + c * n[1]};
    got[k] = RayWinding(sects, s, p, r);
  }
  w = got[0];
  return got[0] == got[1];
}

// A point of the polygon clipper's integer grid.
struct GridPt {
  int64_t x, y;
  bool operator==(const GridPt& o) const { return x == o.x && y == o.y; }
  bool operator<(const GridPt& o) const { return x < o.x || (x == o.x && y < o.y); }
};
using GridRing = std::vector<GridPt>;

// Rings whose edges run along each other over some stretch, made into rings that do not: every
// line holding such edges is cut where any of them ends, each stretch between cuts is kept as
// many times as the edges along it count one way more than the other (none where they cancel,
// as on a spike out and back), and the edges are chained again into rings, each arriving edge
// going on with the leaving edge that turns furthest left (parts of the area that touch at a
// point stay apart). The winding numbers off the edges stay as they were. The clipper's union
// misreads stretches that several edges run along (areas off by tenths on a dense outline
// snapped to a grid) and leaves a hole touching its outer boundary along a stretch as two
// contours running there both ways: both are put right this way. Rings without such stretches
// come back as they are.
// An edge of a grid ring, with the line it runs along: the direction (ux, uy) and offset are
// the same for every edge on the line, s0 and s1 its ends' places along it.
struct NetEdge {
  GridPt a, b;
  int64_t ux, uy;  // direction along its line, the same for every edge on the line
  __int128 offset, s0, s1;
  int dir;  // +1 along (ux, uy), -1 against it
};

// The rings' edges (repeated points left out), each with its line.
std::vector<NetEdge> NetEdges(const std::vector<GridRing>& rings) {
  std::vector<NetEdge> edges;
  size_t points = 0;
  for (const GridRing& r : rings) points += r.size();
  edges.reserve(points);
  for (const GridRing& r : rings)
    for (size_t i = 0; i < r.size(); ++i) {
      const GridPt a = r[i], b = r[(i + 1) % r.size()];
      if (a == b) continue;
      const int64_t dx = b.x - a.x, dy = b.y - a.y;
      const int64_t g = int64_t(std::gcd(uint64_t(dx < 0 ? -dx : dx), uint64_t(dy < 0 ? -dy : dy)));
      int64_t ux = dx / g, uy = dy / g;
      int dir = 1;
      if (ux < 0 || (ux == 0 && uy < 0)) {
        ux = -ux;
        uy = -uy;
        dir = -1;
      }
      const __int128 offset = __int128(ux) * a.y - __int128(uy) * a.x;
      const __int128 s0 = __int128(ux) * a.x + __int128(uy) * a.y;
      const __int128 s1 = __int128(ux) * b.x + __int128(uy) * b.y;
      edges.push_back({a, b, ux, uy, offset, s0, s1, dir});
    }
  return edges;
}

// Netting the shared stretches: takes the edges, gives for every line where two edges share a
// stretch the net edges that replace all of the line's edges (each stretch between cuts as many
// times as the edges along it count one way more than the other) in kept, and the replaced
// edges marked in gone. False when no line has such a stretch.
bool NetSharedStretches(const std::vector<NetEdge>& edges, std::vector<NetEdge>& kept,
                        std::vector<char>& gone) {
  std::vector<size_t> order(edges.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto sameLine = [&](size_t i, size_t k) {
    return edges[i].ux == edges[k].ux && edges[i].uy == edges[k].uy &&
           edges[i].offset == edges[k].offset;
  };
  std::sort(order.begin(), order.end(), [&](size_t i, size_t k) {
    const NetEdge& e = edges[i];
    const NetEdge& f = edges[k];
    if (e.ux != f.ux) return e.ux < f.ux;
    if (e.uy != f.uy) return e.uy < f.uy;
    return e.offset < f.offset;
  });
  bool found = false;
  std::vector<std::pair<__int128, GridPt>> stops;
  std::vector<std::pair<__int128, int>> changes;
  auto first = [](const auto& x, const auto& y) { return x.first < y.first; };
  for (size_t g0 = 0; g0 < order.size();) {
    size_t g1 = g0 + 1;
    while (g1 < order.size() && sameLine(order[g0], order[g1])) ++g1;
    if (g1 - g0 < 2) {
      g0 = g1;
      continue;
    }
    // Whether two edges of the line share a stretch: the count of edges over it reaches two.
    changes.clear();
    for (size_t k = g0; k < g1; ++k) {
      const NetEdge& e = edges[order[k]];
      changes.push_back({std::min(e.s0, e.s1), 1});
      changes.push_back({std::max(e.s0, e.s1), -1});
    }
    std::sort(changes.begin(), changes.end(), [](const auto& x, const auto& y) {
      return x.first < y.first || (x.first == y.first && x.second < y.second);
    });
    int over = 0, most = 0;
    for (const auto& c : changes) most = std::max(most, over += c.second);
    if (most < 2) {
      g0 = g1;
      continue;
    }
    found = true;
    stops.clear();
    changes.clear();
    for (size_t k = g0; k < g1; ++k) {
      const NetEdge& e = edges[order[k]];
      stops.push_back({e.s0, e.a});
      stops.push_back({e.s1, e.b});
      changes.push_back({std::min(e.s0, e.s1), e.dir});
      changes.push_back({std::max(e.s0, e.s1), -e.dir});
      gone[order[k]] = 1;
    }
    std::sort(stops.begin(), stops.end(), first);
    stops.erase(std::unique(stops.begin(), stops.end(),
                            [](const auto& x, const auto& y) { return x.first == y.first; }),
                stops.end());
    std::sort(changes.begin(), changes.end(), first);
    int net = 0;
    size_t c = 0;
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
      for (; c < changes.size() && changes[c].first <= stops[k].first; ++c)
        net += changes[c].second;
      const GridPt from = stops[k].second, to = stops[k + 1].second;
      for (int m = 0; m < (net < 0 ? -net : net); ++m)
        kept.push_back(net > 0 ? NetEdge{from, to, 0, 0, 0, 0, 0, 1}
                               : NetEdge{to, from, 0, 0, 0, 0, 0, -1});
    }
    g0 = g1;
  }
  return found;
}

// Chaining the edges again: takes the edges, gives the rings they make, each arriving edge going
// on with the leaving edge that turns furthest left (rings of fewer than three points left out).
std::vector<GridRing> ChainNetEdges(std::vector<NetEdge> kept) {
  // The edges leaving each point.
  auto byStart = [](const NetEdge& e, const NetEdge& f) { return e.a < f.a; };
  std::sort(kept.begin(), kept.end(), byStart);
  std::vector<char> used(kept.size(), 0);
  auto turn = [](const NetEdge& in, const NetEdge& out) {
    const double u[2] = {double(in.b.x - in.a.x), double(in.b.y - in.a.y)};
    const double v[2] = {double(out.b.x - out.a.x), double(out.b.y - out.a.y)};
    return std::atan2(Cross(u, v), u[0] * v[0] + u[1] * v[1]);
  };
  std::vector<GridRing> out;
  for (size_t e0 = 0; e0 < kept.size(); ++e0) {
    if (used[e0]) continue;
    used[e0] = 1;
    GridRing ring{kept[e0].a};
    for (size_t cur = e0;;) {
      const GridPt at = kept[cur].b;
      const auto range =
          std::equal_range(kept.begin(), kept.end(), NetEdge{at, at, 0, 0, 0, 0, 0, 0}, byStart);
      size_t best = kept.size();
      double bestTurn = -10.0;
      for (auto it = range.first; it != range.second; ++it) {
        const size_t k = size_t(it - kept.begin());
        if (used[k] && k != e0) continue;
        const double t = turn(kept[cur], kept[k]);
        if (t > bestTurn) {
          best = k;
          bestTurn = t;
        }
      }
      if (best == kept.size() || best == e0) break;
      used[best] = 1;
      ring.push_back(at);
      cur = best;
    }
    if (ring.size() >= 3) out.push_back(std::move(ring));
  }
  return out;
}

// The stages in order: the edges, the shared stretches netted, the rest kept, chained again.
std::vector<GridRing> NetCover(std::vector<GridRing> rings) {
  const std::vector<NetEdge> edges = NetEdges(rings);
  std::vector<NetEdge> kept;
  std::vector<char> gone(edges.size(), 0);
  if (!NetSharedStretches(edges, kept, gone)) return rings;
  for (size_t i = 0; i < edges.size(); ++i)
    if (!gone[i]) kept.push_back(edges[i]);
  return ChainNetEdges(std::move(kept));
}

// Which arcs of sects run along another arc of the chain (ArcsRunTogether), found among arcs
// sorted by their centres' x, each compared only with those whose centre lies as near as the
// comparison's tolerance allows.
std::vector<bool> ArcsAlongOthers(const std::vector<CSmartSect*>& sects) {
  std::vector<const CSmartArc*> arcs;
  std::vector<size_t> at;
  double scale = 0.0;
  for (size_t i = 0; i < sects.size(); ++i) {
    if (!sects[i]->IsArc()) continue;
    const auto* a = static_cast<const CSmartArc*>(sects[i]);
    arcs.push_back(a);
    at.push_back(i);
    scale = std::max(scale, std::fabs(a->centre[0]) + std::fabs(a->centre[1]) + a->radius);
  }
  std::vector<size_t> order(arcs.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return arcs[a]->centre[0] < arcs[b]->centre[0]; });
  const double reach = 1e-12 * scale;
  std::vector<bool> along(sects.size(), false);
  for (size_t k = 0; k < order.size(); ++k) {
    const CSmartArc* a = arcs[order[k]];
    for (size_t j = k + 1; j < order.size() && arcs[order[j]]->centre[0] - a->centre[0] <= reach;
         ++j) {
      const CSmartArc* b = arcs[order[j]];
      if (ArcsRunTogether(a, b) || ArcsRunTogether(b, a))
        along[at[order[k]]] = along[at[order[j]]] = true;
    }
  }
  return along;
}

// The number of chords within 1e-5 of each arc of sects (1 for a line), at most 4096 each; where
// they come to more than kWoundChords in all, each arc's share of them, fewer chords a little
// farther from their arcs. A chain that runs many times round near one circle (near-coincident
// arcs, each crossing all the others) otherwise gives the clipper a ring of some hundred
// thousand points crossing itself a million times. Arcs that run along other arcs of the chain
// come to at most kAlongChords between them first: their chords lie on one another, and the
// clipper joins each such pair of edges in a pass over the whole ring, so that its time grows
// with their number times the ring's (an arc ten million in radius run twice among two more:
// 3,072 chords on one another in a ring of 12,297 took 0.15 to 0.26 s, 1,024 in a ring of
// 10,249 take 0.08 to 0.11 s).
constexpr double kWoundChords = 12288.0;
constexpr double kAlongChords = 2048.0;
std::vector<int> ChordCounts(const std::vector<CSmartSect*>& sects) {
  std::vector<int> counts(sects.size(), 1);
  for (size_t i = 0; i < sects.size(); ++i) {
    if (!sects[i]->IsArc()) continue;
    const auto* a = static_cast<const CSmartArc*>(sects[i]);
    const double tol = 1e-5;
    const double step = a->radius > tol ? 2.0 * std::acos(1.0 - tol / a->radius) : 0.5;
    const double steps = std::ceil(std::fabs(a->Sweep()) / step);
    counts[i] = std::isfinite(steps) ? int(std::clamp(steps, 1.0, 4096.0)) : 1;
  }
  const std::vector<bool> along = ArcsAlongOthers(sects);
  double alongTotal = 0.0;
  for (size_t i = 0; i < sects.size(); ++i)
    if (along[i]) alongTotal += counts[i];
  if (alongTotal > kAlongChords)
    for (size_t i = 0; i < sects.size(); ++i)
      if (along[i]) counts[i] = std::max(1, int(counts[i] * (kAlongChords / alongTotal)));
  double total = 0.0;
  for (size_t i = 0; i < sects.size(); ++i)
    if (sects[i]->IsArc()) total += counts[i];
  if (total > kWoundChords)
    for (int& m : counts) m = std::max(1, int(m * (kWoundChords / total)));
  return counts;
}

// The loops bounding the area the chain of sects winds round, from the polygon clipper's union
// by non-zero winding numbers on its grid (arcs as chords, ChordCounts): for a chain whose
// crossings and windings the walk along it cannot settle, as where it runs back along itself.
// Null when the clipper cannot take the chain (coordinates beyond its range or not numbers).
CSmartLoop* WoundRegion(const std::vector<CSmartSect*>& sects, uint8_t flags) {
  GridRing chain;
  auto add = [&](const double p[2]) {
    if (!(std::fabs(p[0]) < gpc_max_coord && std::fabs(p[1]) < gpc_max_coord)) return false;
    chain.push_back({std::llround(p[0] * gpc_scale), std::llround(p[1] * gpc_scale)});
    return true;
  };
  const std::vector<int> chords = ChordCounts(sects);
  for (size_t i = 0; i < sects.size(); ++i) {
    const CSmartSect* s = sects[i];
    double p[2];
    s->StartPoint(p);
    if (!add(p)) return nullptr;
    if (!s->IsArc()) continue;
    const auto* a = static_cast<const CSmartArc*>(s);
    const int m = chords[i];
    for (int k = 1; k < m; ++k) {
      a->EvPoint(double(k) / m, p);
      if (!add(p)) return nullptr;
    }
  }
  std::vector<GridRing> rings = NetCover({std::move(chain)});
  std::vector<std::vector<gpc_vertex>> pts(rings.size());
  std::vector<gpc_vertex_list> contours(rings.size());
  for (size_t c = 0; c < rings.size(); ++c) {
    for (const GridPt& q : rings[c])
      pts[c].push_back({double(q.x) / gpc_scale, double(q.y) / gpc_scale});
    contours[c] = {int(pts[c].size()), pts[c].data()};
  }
  std::vector<int> holes(rings.size(), 0);
  gpc_polygon in{int(rings.size()), holes.data(), contours.data()};
  gpc_polygon area;
  gpc_init_polygon(&area);
  if (!gpc_union_nonzero(&in, &area)) return nullptr;
  // The result lies on the clipper's grid: back to it, exactly.
  rings.assign(size_t(area.num_contours), {});
  for (int c = 0; c < area.num_contours; ++c) {
    const gpc_vertex_list& vl = area.contour[c];
    for (int k = 0; k < vl.num_vertices; ++k)
      rings[size_t(c)].push_back(
          {std::llround(vl.vertex[k].x * gpc_scale), std::llround(vl.vertex[k].y * gpc_scale)});
  }
  gpc_free_polygon(&area);
  // The clipper's outer boundaries run counter-clockwise and its holes clockwise: each has the
  // area on its left, as the walk's loops do.
  CLoopListEnd loops;
  for (const GridRing& r : NetCover(std::move(rings))) {
    auto* ring = new CSmartCurve;
    ring->flags = flags;
    for (size_t k = 0; k < r.size(); ++k) {
      const GridPt& a = r[k];
      const GridPt& b = r[(k + 1) % r.size()];
      if (a == b) continue;
      const double from[2] = {double(a.x) / gpc_scale, double(a.y) / gpc_scale};
      const double to[2] = {double(b.x) / gpc_scale, double(b.y) / gpc_scale};
      ring->AppendSect(new CSmartLine(from, to));
    }
    auto* loop = new CSmartLoop;
    loop->UpdateSect(ring);
    if (std::fabs(loop->area) < 1e-8) delete loop;
    else loops.Append(loop);
  }
  return loops.head;
}

}  // namespace

namespace {

// Whether a chain of lines is clear of itself beyond doubt, so that the walk would find no
// crossing and nothing alongside: every section joined to the next (within the walk's 1e-6), no
// two neighbours near parallel (turning back onto each other or running on where their joint
// could let them share a stretch), and every two other sections whose boxes come near apart
// by more than 1e-9 of the chain's size, not crossing. Pairs are read by a sweep over the
// sections sorted by their boxes' left sides. A chain with an arc, or of fewer than eight
// sections, is left to the walk.
bool ClearOfItself(const std::vector<CSmartSect*>& sects) {
  const size_t n = sects.size();
  if (n < 8) return false;
  std::vector<std::array<double, 4>> e(n);
  double scale = 0.0;
  for (size_t i = 0; i < n; ++i) {
    if (!sects[i]->IsLine()) return false;
    const auto* l = static_cast<const CSmartLine*>(sects[i]);
    e[i] = {l->start[0], l->start[1], l->end[0], l->end[1]};
    for (double v : e[i]) scale = std::max(scale, std::fabs(v));
  }
  if (!std::isfinite(scale)) return false;
  const double margin = 1e-9 * (1.0 + scale);
  // The distance from c to the segment ab.
  auto toSegment = [](const double* a, const double* b, const double* c) {
    const double u[2] = {b[0] - a[0], b[1] - a[1]}, w[2] = {c[0] - a[0], c[1] - a[1]};
    const double uu = u[0] * u[0] + u[1] * u[1];
    const double t = uu > 0.0 ? std::clamp((w[0] * u[0] + w[1] * u[1]) / uu, 0.0, 1.0) : 0.0;
    return std::hypot(w[0] - t * u[0], w[1] - t * u[1]);
  };
  auto apart = [&](const double* a, const double* b) {
    if (!(std::min({toSegment(a, a + 2, b), toSegment(a, a + 2, b + 2), toSegment(b, b + 2, a),
                    toSegment(b, b + 2, a + 2)}) > margin))
      return false;
    // With every end that far from the other segment, the signs below are sure.
    auto side = [](const double* p, const double* q, const double* c) {
      return (q[0] - p[0]) * (c[1] - p[1]) - (q[1] - p[1]) * (c[0] - p[0]);
    };
    const bool bStraddles = (side(a, a + 2, b) > 0.0) != (side(a, a + 2, b + 2) > 0.0);
    const bool aStraddles = (side(b, b + 2, a) > 0.0) != (side(b, b + 2, a + 2) > 0.0);
    return !(aStraddles && bStraddles);
  };
  for (size_t i = 0; i < n; ++i) {
    const double* a = e[i].data();
    const double* b = e[(i + 1) % n].data();
    if (!(std::max(std::fabs(b[0] - a[2]), std::fabs(b[1] - a[3])) < 1e-6)) return false;
    const double u[2] = {a[2] - a[0], a[3] - a[1]}, v[2] = {b[2] - b[0], b[3] - b[1]};
    const double uv = std::hypot(u[0], u[1]) * std::hypot(v[0], v[1]);
    if (!(std::fabs(u[0] * v[1] - u[1] * v[0]) > 1e-9 * uv)) return false;
  }
  std::vector<std::pair<double, uint32_t>> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = {std::min(e[i][0], e[i][2]), uint32_t(i)};
  std::sort(order.begin(), order.end());
  for (size_t oi = 0; oi < n; ++oi) {
    const size_t i = order[oi].second;
    const double* a = e[i].data();
    const double right = std::max(a[0], a[2]) + margin;
    const double lo = std::min(a[1], a[3]) - margin, hi = std::max(a[1], a[3]) + margin;
    for (size_t oj = oi + 1; oj < n && order[oj].first <= right; ++oj) {
      const size_t j = order[oj].second;
      const double* b = e[j].data();
      if (std::max(b[1], b[3]) < lo || std::min(b[1], b[3]) > hi) continue;
      const size_t gap = i > j ? i - j : j - i;
      if (gap == 1 || gap == n - 1) continue;  // neighbours, read above
      if (!apart(a, b)) return false;
    }
  }
  return true;
}

// The walk of ChainRegion over one chain's sections, in named stages. The constructor files the
// sections; FindStart finds where the winding on the left is known; Walk cuts the sections at
// their crossings and keeps the pieces between the region and the rest; LinkPieces tells each
// kept piece the one it goes on with; Rings chains them into loops.
class CRegionWalk {
 public:
  // Filing the sections: takes the chain's sections, gives their boxes and the ends of lines
  // side by side (most pairs read are told apart by these alone) and a grid of the boxes.
  explicit CRegionWalk(const std::vector<CSmartSect*>& sects)
      : sects_(sects),
        n_(static_cast<int>(sects.size())),
        boxes_(static_cast<size_t>(n_)),
        ends4_(static_cast<size_t>(n_)),
        isLine_(static_cast<size_t>(n_)),
        grid_(FillBoxes()),
        pendingAt_(static_cast<size_t>(n_), -1) {
    jointPts_.resize(size_t(n_));
    for (int i = 0; i < n_; ++i) JointPoint(i, true, jointPts_[size_t(i)].data());
  }

  // Finding the start: the winding on the left of the first piece of a section, as a ray tells
  // it; the first section whose rays agree sets the count (w0), others check it after the
  // walk. False when no section's rays agree.
  bool FindStart() {
    for (int i = 0; i < n_ && start_ < 0; ++i)
      if (sects_[size_t(i)]->Length() > 1e-9 && LeftWinding(sects_, sects_[size_t(i)], FirstPiece(i), w0_))
        start_ = i;
    return start_ >= 0;
  }

  // Walking: takes the start, cuts every section at its crossings as the walk reaches it and
  // keeps the pieces with the region on exactly one side: winding 1 on the left and 0 on the
  // right as they run, 0 on the left reversed. A piece's ends are places: a crossing, or a
  // joint of the chain (the section after it). Gives the kept pieces, whether the walk is sound
  // (it came back to the winding it started with, no two sections ran along each other, and
  // the rays of some 32 sections along the chain tell what the walk found there) and the number
  // of crossings.
  void Walk() {
    sound_ = start_ >= 0;
    if (!sound_) return;
    // The winding the walk finds on the left of each section's first piece.
    std::vector<int> leftAt(size_t(n_), 0);
    int w = w0_;
    for (int step = 0; step < n_; ++step) {
      const int i = (start_ + step) % n_;
      CrossingsOf(i, &start_);
      if (alongside_) break;
      crossings_ += cuts_.size();
      leftAt[size_t(i)] = w;
      KeepPieces(i, w);
    }
    if (w != w0_ || alongside_) sound_ = false;
    // Checks: the rays of some 32 sections spread along the chain (each section of a short
    // one) must tell what the walk found there. A walk can come back to the winding it started
    // with and still have taken a crossing the wrong way between two of them (arcs next to
    // coincident, crossing at angles rounding cannot tell).
    const int stride = std::max(1, n_ / 32);
    for (int step = stride; step < n_ && sound_; step += stride) {
      const int i = (start_ + step) % n_;
      if (!(sects_[size_t(i)]->Length() > 1e-9)) continue;
      const double t = FirstPiece(i);
      int wc = 0;
      if (t > 1e-6 && LeftWinding(sects_, sects_[size_t(i)], t, wc) && wc != leftAt[size_t(i)])
        sound_ = false;
    }
  }

  // Without a start the crossings are only counted, up to the first.
  void CountCrossings() {
    for (int i = 0; i < n_ && crossings_ == 0; ++i) {
      CrossingsOf(i, nullptr);
      crossings_ += cuts_.size();
    }
  }

  // Linking: takes the kept pieces, each running from its tail place to its head place
  // (reversed pieces the other way), gives each the piece it goes on with. At every place as
  // many pieces must arrive as leave (else the walk is not sound); a piece arriving goes on
  // with the leaving piece that turns furthest left, which keeps apart parts of the region
  // that only touch there.
  void LinkPieces() {
    // Places joined after a piece was kept take their final number now.
    if (!joinedTo_.empty())
      for (size_t k = 0; k < kept_.size(); ++k) {
        kept_[k].fromAt = Find(kept_[k].fromAt);
        kept_[k].toAt = Find(kept_[k].toAt);
      }
    nextOf_.assign(kept_.size(), -1);
    if (!sound_) return;
    // The ends grouped by place (crossings by number, then joints by section), each group in
    // the order of the pieces.
    const size_t places = size_t(nextPlace_) + size_t(n_);
    auto bucket = [&](uint64_t place) {
      return (place & kJointBit) ? size_t(nextPlace_) + size_t(place & ~kJointBit) : size_t(place);
    };
    std::vector<uint32_t> startOf(places + 1, 0);
    for (size_t k = 0; k < kept_.size(); ++k) {
      ++startOf[bucket(HeadAt(kept_[k])) + 1];
      ++startOf[bucket(TailAt(kept_[k])) + 1];
    }
    for (size_t b = 1; b <= places; ++b) startOf[b] += startOf[b - 1];
    // Each end as piece * 2 + 1 when the piece leaves the place.
    std::vector<int64_t> ends(2 * kept_.size());
    {
      std::vector<uint32_t> fill(startOf.begin(), startOf.end() - 1);
      for (size_t k = 0; k < kept_.size(); ++k) {
        ends[fill[bucket(HeadAt(kept_[k]))]++] = int64_t(2 * k);
        ends[fill[bucket(TailAt(kept_[k]))]++] = int64_t(2 * k + 1);
      }
    }
    std::vector<int> arriving, leaving;
    for (size_t place = 0; place < places && sound_; ++place) {
      const size_t a = startOf[place], b = startOf[place + 1];
      if (a == b) continue;
      arriving.clear();
      leaving.clear();
      for (size_t e = a; e < b; ++e)
        (ends[e] & 1 ? leaving : arriving).push_back(int(ends[e] >> 1));
      if (arriving.size() != leaving.size()) sound_ = false;
      if (sound_ && arriving.size() == 1) {
        nextOf_[size_t(arriving[0])] = leaving[0];
        continue;
      }
      TurnLeftmost(arriving, leaving);
    }
  }

  // The rings: takes the linked pieces, gives the loops, each from its first unused piece
  // round to it again (pieces too short to keep left out: their neighbours meet across them).
  CSmartLoop* Rings(uint8_t flags) {
    CLoopListEnd loops;
    std::vector<char> used(kept_.size(), 0);
    for (size_t k0 = 0; k0 < kept_.size(); ++k0) {
      if (used[k0]) continue;
      auto* ring = new CSmartCurve;
      ring->flags = flags;
      for (int k = int(k0); k >= 0 && !used[size_t(k)]; k = nextOf_[size_t(k)]) {
        used[size_t(k)] = 1;
        if (CSmartSect* p = PieceSect(kept_[size_t(k)])) ring->AppendSect(p);
      }
      if (!ring->head) {
        delete ring;
        continue;
      }
      const double area = acTwiceArea(ring);
      auto* loop = new CSmartLoop;
      loop->UpdateSect(ring);
      if (std::fabs(area) < 1e-8) delete loop;
      else loops.Append(loop);
    }
    return loops.head;
  }

  void DropPieces() { kept_.clear(); }
  bool Sound() const { return sound_; }
  bool Alongside() const { return alongside_; }
  size_t Crossings() const { return crossings_; }
  int Start() const { return start_; }
  int W0() const { return w0_; }

 private:
  // A piece kept by the walk: a stretch of one section between two places, and whether it runs
  // against the section.
  struct Kept {
    int sect;
    SmartParamPt from, to;
    uint64_t fromAt, toAt;
    bool reverse;
  };
  // A crossing left for the other of its sections, in a free list of cuts pending per section.
  struct Pending {
    RegionCut cut;
    int next;
  };
  static constexpr uint64_t kJointBit = uint64_t(1) << 63;
  static uint64_t JointAt(int i) { return kJointBit | uint64_t(i); }

  CBoxGrid FillBoxes() {
    for (int i = 0; i < n_; ++i) {
      const CSmartSect* sc = sects_[size_t(i)];
      const double* b = sc->box;
      boxes_[size_t(i)] = {b[0], b[1], b[2], b[3]};
      isLine_[size_t(i)] = sc->IsLine() ? 1 : 0;
      if (sc->IsLine()) {
        const auto* l = static_cast<const CSmartLine*>(sc);
        ends4_[size_t(i)] = {l->start[0], l->start[1], l->end[0], l->end[1]};
      }
    }
    return CBoxGrid(boxes_);
  }

  // 1 when b starts where a ends (within 1e-6); the joint point in j.
  static bool Joined(const CSmartSect* a, const CSmartSect* b, double j[2]) {
    double e[2], st[2];
    a->EndPoint(e);
    b->StartPoint(st);
    j[0] = e[0];
    j[1] = e[1];
    return P2D_AbsDist(e, st) < 1e-6;
  }

  void Pend(const RegionCut& c) {
    int r = freeAt_;
    if (r >= 0) {
      freeAt_ = pool_[size_t(r)].next;
      pool_[size_t(r)].cut = c;
    } else {
      r = static_cast<int>(pool_.size());
      pool_.push_back({c, -1});
    }
    pool_[size_t(r)].next = pendingAt_[size_t(c.sect)];
    pendingAt_[size_t(c.sect)] = r;
  }

  // The cuts other sections left for section i, moved into cuts_ and their slots freed.
  void TakePending(int i) {
    for (int r = pendingAt_[size_t(i)]; r >= 0;) {
      cuts_.push_back(pool_[size_t(r)].cut);
      const int next = pool_[size_t(r)].next;
      pool_[size_t(r)].next = freeAt_;
      freeAt_ = r;
      r = next;
    }
    pendingAt_[size_t(i)] = -1;
  }

  // The crossings on section i, sorted along it, into cuts_. The crossings are found section
  // by section as the walk reaches it: a dense outline crosses itself far more often than it
  // has sections, and nothing is kept of a crossing once the walk has passed both its sections
  // but the pieces it bounds. While walking (from the chain position *walkFrom on) each pair is
  // cut once, by the section walked first, which leaves the crossing for the other one among
  // its pending cuts; a pair is always cut in the order of its chain positions, so that it
  // crosses or not whichever section asks. Crossings are numbered as the walk finds them (each
  // once); the number is the place where the pieces on either side of it meet.
  void CrossingsOf(int i, const int* walkFrom) {
    cuts_.clear();
    // Position along the walk that starts at *walkFrom.
    auto walkAt = [&](int k) { return k >= *walkFrom ? k - *walkFrom : k + n_ - *walkFrom; };
    if (walkFrom) TakePending(i);
    const int at = walkFrom ? walkAt(i) : 0;
    grid_.Query(boxes_[size_t(i)].data(), 0.0001, near_, false);
    for (int k : near_) {
      if (k == i || (walkFrom && walkAt(k) < at)) continue;
      CutPair(i, k, walkFrom != nullptr);
    }
    std::sort(cuts_.begin(), cuts_.end(), [](const RegionCut& x, const RegionCut& y) {
      return x.t < y.t || (x.t == y.t && x.place < y.place);
    });
  }

  // A pair of sections being cut: i the one asking, k the other, lo and hi the two in chain
  // order, walking whether the walk numbers the crossings (and leaves k its cut).
  struct PairAt {
    int i, k, lo, hi;
    bool walking;
  };

  // The stages of CutPair.

  // A crossing of the pair: takes its places along lo (ta) and hi (tb), its point and the
  // winding steps on their left sides, gives the cut on i into cuts_ (and k's among its
  // pending cuts while walking).
  void AddCut(const PairAt& p, double ta, double tb, double x, double y, int sa, int sb) {
    const bool onLo = p.i == p.lo;
    const uint64_t place = p.walking ? nextPlace_++ : 0;
    cuts_.push_back({p.i, onLo ? ta : tb, x, y, onLo ? sa : sb, place});
    if (p.walking) Pend({p.k, onLo ? tb : ta, x, y, onLo ? sb : sa, place});
  }

  // Lines far from being neighbours: takes their ends alone, gives their crossing, if any.
  void CutFarLines(const PairAt& p) {
    double ta, tb;
    int sa, sb;
    if (LinesCross(ends4_[size_t(p.lo)].data(), ends4_[size_t(p.hi)].data(), ta, tb, sa, sb,
                   alongside_)) {
      const double* e = ends4_[size_t(p.lo)].data();
      AddCut(p, ta, tb, e[0] + (e[2] - e[0]) * ta, e[1] + (e[3] - e[1]) * ta, sa, sb);
    }
  }

  // Neighbours: takes the pair, gives how many joints they share (consecutive, or the first and
  // the last; two for a closed chain of two sections) and the last one's point in joint.
  int SharedJoints(const PairAt& p, double joint[2]) const {
    const CSmartSect* a = sects_[size_t(p.lo)];
    const CSmartSect* b = sects_[size_t(p.hi)];
    int joints = 0;
    double j[2];
    if (p.hi == p.lo + 1 && Joined(a, b, j)) {
      ++joints;
      joint[0] = j[0];
      joint[1] = j[1];
    }
    if (p.lo == 0 && p.hi == n_ - 1 && Joined(b, a, j)) {
      ++joints;
      joint[0] = j[0];
      joint[1] = j[1];
    }
    return joints;
  }

  // Two lines near or at a joint: takes the pair and their shared joints, gives their crossing
  // away from a joint; neighbours cross only at their joint, but one may turn back along the
  // other (alongside_ set).
  void CutLines(const PairAt& p, int joints) {
    if (joints == 1) {
      if (LinesRunTogether(ends4_[size_t(p.lo)].data(), ends4_[size_t(p.hi)].data()))
        alongside_ = true;
      return;
    }
    double ta, tb;
    int sa, sb;
    if (LinesCross(ends4_[size_t(p.lo)].data(), ends4_[size_t(p.hi)].data(), ta, tb, sa, sb,
                   alongside_)) {
      double x[2];
      sects_[size_t(p.lo)]->EvPoint(ta, x);
      AddCut(p, ta, tb, x[0], x[1], sa, sb);
    }
  }

  // A pair with an arc: takes the pair and their shared joint (if joints is 1), gives their
  // crossings on both spans, a crossing at a joint of the chain counted once or not at all (as
  // LinesCross counts it) and cut where the joint lies; arcs running round one circle set
  // alongside_ instead.
  void CutArcs(const PairAt& p, int joints, const double joint[2]) {
    CSmartSect* a = sects_[size_t(p.lo)];
    CSmartSect* b = sects_[size_t(p.hi)];
    if (a->IsArc() && b->IsArc() &&
        ArcsRunTogether(static_cast<const CSmartArc*>(a), static_cast<const CSmartArc*>(b))) {
      alongside_ = true;
      return;
    }
    double pts[2][2];
    const int m = ArcCrossings(a, b, pts);
    // The joint of neighbours is no crossing; a touch there may come as two points within
    // rounding of it.
    const double nearJoint = 1e-6 * (a->Length() + b->Length());
    for (int c = 0; c < m; ++c) {
      if (joints == 1 && P2D_AbsDist(pts[c], joint) <= nearJoint) continue;
      const double ta = std::clamp(a->ParamOf(pts[c]), 0.0, 1.0);
      const double tb = std::clamp(b->ParamOf(pts[c]), 0.0, 1.0);
      double ua[2], ub[2];
      a->EvTangent(ta, ua);
      b->EvTangent(tb, ub);
      int step = 0;
      const bool endA = AtEnd(ta), endB = AtEnd(tb);
      if (endA || endB) {
        bool leftA = false, leftB = false;
        if (endA && !EndCrosses(p.lo, ta, ua, b, ub, leftA)) continue;
        if (endB && !EndCrosses(p.hi, tb, ub, a, ua, leftB)) continue;
        // Where a runs onto b's left, b runs onto a's right.
        step = endA ? (leftA ? 1 : -1) : (leftB ? -1 : 1);
        // The crossing is the joint itself, not the point solved for (which may stray from it
        // by more than cuts at one place are told apart, on arcs a micron across): the other
        // section is cut where the joint lies on it, as from the section on the joint's other
        // side, so that the two cuts fall together.
        double j[2];
        JointPoint(endA ? p.lo : p.hi, (endA ? ta : tb) < 0.5, j);
        const double sa = endA ? (ta < 0.5 ? 0.0 : 1.0) : std::clamp(a->ParamOf(j), 0.0, 1.0);
        const double sb = endB ? (tb < 0.5 ? 0.0 : 1.0) : std::clamp(b->ParamOf(j), 0.0, 1.0);
        AddCut(p, sa, sb, j[0], j[1], step, -step);
        continue;
      }
      const double side = Cross(ub, ua);  // > 0: a runs to b's left
      step = side > 0.0 ? 1 : side < 0.0 ? -1 : 0;
      AddCut(p, ta, tb, pts[c][0], pts[c][1], step, -step);
    }
  }

  // The crossings of sections i and k, seen from i into cuts_ (and from k among its pending
  // cuts while walking); two sections found running along each other set alongside_ instead.
  void CutPair(int i, int k, bool walking) {
    const PairAt p{i, k, std::min(i, k), std::max(i, k), walking};
    if (!BoxesMeet(boxes_[size_t(p.lo)].data(), boxes_[size_t(p.hi)].data(), 0.0001)) return;
    // A point the chain passes twice (a joint lying on another joint): four sections or more
    // meet there, and no rule taken pair by pair tells the same crossings from every one of
    // them (counted half open, a crossing there can come out as a touch, or a touch as a
    // crossing, each consistent in itself), so the windings beside it are no more certain than
    // beside a stretch run twice: the region is taken from the winding numbers instead.
    if (PassedTwice(p.lo, p.hi)) {
      alongside_ = true;
      return;
    }
    const bool lines = isLine_[size_t(p.lo)] && isLine_[size_t(p.hi)];
    if (lines && p.hi > p.lo + 1 && !(p.lo == 0 && p.hi == n_ - 1)) {
      CutFarLines(p);
      return;
    }
    double joint[2] = {0, 0};
    const int joints = SharedJoints(p, joint);
    if (joints == 2) {
      // A closed chain of two sections: they meet at their joints only, unless one runs back
      // along the other, or both run round one circle.
      const CSmartSect* a = sects_[size_t(p.lo)];
      const CSmartSect* b = sects_[size_t(p.hi)];
      if (lines ? LinesRunTogether(ends4_[size_t(p.lo)].data(), ends4_[size_t(p.hi)].data())
                : a->IsArc() && b->IsArc() &&
                      ArcsRunTogether(static_cast<const CSmartArc*>(a),
                                      static_cast<const CSmartArc*>(b)))
        alongside_ = true;
      return;
    }
    if (lines) CutLines(p, joints);
    else CutArcs(p, joints, joint);
  }

  // Whether an end of section lo and one of section hi lie on one point of the chain at two
  // different joints. Joints at the two ends of one section are left out: that section is all
  // but a point, and its neighbours meet as at a joint they share.
  bool PassedTwice(int lo, int hi) const {
    for (int ea = 0; ea < 2; ++ea)
      for (int eb = 0; eb < 2; ++eb) {
        const int ja = (lo + ea) % n_, jb = (hi + eb) % n_;
        if (ja == jb || (ja + 1) % n_ == jb || (jb + 1) % n_ == ja) continue;
        const double* p = jointPts_[size_t(ja)].data();
        const double* q = jointPts_[size_t(jb)].data();
        const double scale = std::fabs(p[0]) + std::fabs(p[1]) + sects_[size_t(lo)]->Length() +
                             sects_[size_t(hi)]->Length();
        if (P2D_AbsDist(p, q) <= 1e-12 * scale) return true;
      }
    return false;
  }

  // Whether a crossing lies at an end of its section, where the chain goes on to the next: within
  // the parameters the crossing's rounding may move it by.
  static bool AtEnd(double t) { return t < 1e-6 || t > 1.0 - 1e-6; }

  // The joint of the chain at the start (atStart) or end of section i: one point for both
  // sections meeting there, and where one of them is a line its end, so that a line tried against
  // another line (LinesCross) and its neighbour tried here see the same point.
  void JointPoint(int i, bool atStart, double j[2]) const {
    const int before = atStart ? (i + n_ - 1) % n_ : i, after = atStart ? i : (i + 1) % n_;
    const CSmartSect* s = sects_[size_t(before)];
    const CSmartSect* t = sects_[size_t(after)];
    double e[2], st[2];
    s->EndPoint(e);
    t->StartPoint(st);
    if (P2D_AbsDist(e, st) >= 1e-6) {  // no joint: the section's own end
      j[0] = atStart ? st[0] : e[0];
      j[1] = atStart ? st[1] : e[1];
      return;
    }
    const bool useEnd = s->IsLine() && !t->IsLine();
    j[0] = useEnd ? e[0] : st[0];
    j[1] = useEnd ? e[1] : st[1];
  }

  // Whether q lies on the left of section o (on it counts as not): exactly for a line, by the
  // square of the distance from the centre for an arc.
  static bool LeftOf(const CSmartSect* o, const double q[2]) {
    if (o->IsLine()) {
      const auto* l = static_cast<const CSmartLine*>(o);
      return Orient(l->start, l->end, q) > 0;
    }
    // Within rounding of the circle (as a joint lying on it is) counts as on it.
    const auto* c = static_cast<const CSmartArc*>(o);
    const double dx = q[0] - c->centre[0], dy = q[1] - c->centre[1];
    const double off = std::sqrt(dx * dx + dy * dy) - c->radius;
    const double tol = 1e-12 * (c->radius + std::fabs(c->centre[0]) + std::fabs(c->centre[1]));
    if (!(std::fabs(off) > tol)) return false;
    return c->IsCcw() ? off < 0.0 : off > 0.0;
  }

  // A crossing of section i (at parameter t near one of its ends, tangent u) with section o
  // (tangent v there), taken half open as LinesCross takes lines: the joint counts as lying on
  // o's left or not by its own side, so the two sections meeting there count one crossing where
  // the chain passes o, none or two that cancel where it turns back. The crossing is i's where
  // i near the joint lies on the other side of o than the joint; runsLeft tells whether i runs
  // onto o's left there.
  bool EndCrosses(int i, double t, const double u[2], const CSmartSect* o, const double v[2],
                  bool& runsLeft) const {
    const bool atStart = t < 0.5;
    double j[2];
    JointPoint(i, atStart, j);
    const bool jointLeft = LeftOf(o, j);
    // Along i away from the joint.
    const double d[2] = {atStart ? u[0] : -u[0], atStart ? u[1] : -u[1]};
    const bool bodyLeft = Cross(v, d) > 0.0;
    runsLeft = atStart ? bodyLeft : jointLeft;
    return bodyLeft != jointLeft;
  }

  // The middle of the first piece of section i (before its first crossing).
  double FirstPiece(int i) {
    CrossingsOf(i, nullptr);
    return 0.5 * (cuts_.empty() ? 1.0 : cuts_.front().t);
  }

  // Crossings at one point (cuts within 1e-10 along a section) are one place where pieces
  // meet; they are rare, so their joining is kept by exception.
  uint64_t Find(uint64_t c) const {
    for (auto it = joinedTo_.find(c); it != joinedTo_.end(); it = joinedTo_.find(c)) c = it->second;
    return c;
  }
  void Join(uint64_t a, uint64_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) joinedTo_[std::max(a, b)] = std::min(a, b);
  }

  // The pieces of section i between its cuts (in cuts_), those with winding w (updated as the
  // cuts are passed) 1 or 0 on their left kept. A piece shorter than the parameters tell apart
  // lies where its ends meet: none.
  void KeepPieces(int i, int& w) {
    const CSmartSect* s = sects_[size_t(i)];
    double p[2];
    s->StartPoint(p);
    SmartParamPt from{p[0], p[1], 0.0};
    uint64_t fromAt = JointAt(i);
    auto piece = [&](const SmartParamPt& to, uint64_t toAt) {
      if ((w == 1 || w == 0) && to.t - from.t >= 1e-10)
        kept_.push_back({i, from, to, fromAt, toAt, w == 0});
    };
    for (size_t c = 0; c < cuts_.size();) {
      // Crossings at one parameter make one cut.
      const SmartParamPt at{cuts_[c].x, cuts_[c].y, cuts_[c].t};
      const uint64_t place = Find(cuts_[c].place);
      int change = 0;
      for (; c < cuts_.size() && cuts_[c].t - at.t < 1e-10; ++c) {
        change += cuts_[c].step;
        Join(cuts_[c].place, place);
      }
      // A crossing at an end of the section (a joint of the chain lying on another section)
      // is the joint's place too.
      if (at.t < 1e-10) Join(JointAt(i), place);
      if (at.t > 1.0 - 1e-10) Join(JointAt((i + 1) % n_), place);
      piece(at, place);
      w += change;
      from = at;
      fromAt = place;
    }
    s->EndPoint(p);
    piece({p[0], p[1], 1.0}, JointAt((i + 1) % n_));
  }

  static uint64_t TailAt(const Kept& k) { return k.reverse ? k.toAt : k.fromAt; }
  static uint64_t HeadAt(const Kept& k) { return k.reverse ? k.fromAt : k.toAt; }
  void Direction(const Kept& k, bool atHead, double out[2]) const {
    const double t = (atHead != k.reverse) ? k.to.t : k.from.t;
    sects_[size_t(k.sect)]->EvTangent(t, out);
    if (k.reverse) {
      out[0] = -out[0];
      out[1] = -out[1];
    }
  }

  // At a place where several pieces meet: each arriving piece goes on with the leaving piece
  // that turns furthest left of those not yet taken.
  void TurnLeftmost(const std::vector<int>& arriving, std::vector<int>& leaving) {
    for (int in : arriving) {
      double u[2];
      Direction(kept_[size_t(in)], true, u);
      int best = -1;
      double bestTurn = -10.0;
      for (int& out : leaving) {
        if (out < 0) continue;
        double v[2];
        Direction(kept_[size_t(out)], false, v);
        const double turn = std::atan2(Cross(u, v), u[0] * v[0] + u[1] * v[1]);
        if (best < 0 || turn > bestTurn) {
          best = int(&out - leaving.data());
          bestTurn = turn;
        }
      }
      if (best < 0) break;
      nextOf_[size_t(in)] = leaving[size_t(best)];
      leaving[size_t(best)] = -1;
    }
  }

  // A kept piece as a section of its own, running the way the region needs, with its ends
  // marked where the chain was cut; null when it is too short to keep.
  CSmartSect* PieceSect(const Kept& kp) const {
    CSmartSect* p = sects_[size_t(kp.sect)]->SubSect(kp.from, kp.to);
    if (!p) return nullptr;
    if (!(kp.fromAt & kJointBit)) p->flags |= kSectSplitStart;
    if (!(kp.toAt & kJointBit)) p->flags |= kSectSplitEnd;
    if (kp.reverse) {
      p->Reverse();
      const uint8_t f = p->flags;
      p->flags = uint8_t((f & ~(kSectSplitStart | kSectSplitEnd)) |
                         ((f & kSectSplitStart) ? kSectSplitEnd : 0) |
                         ((f & kSectSplitEnd) ? kSectSplitStart : 0));
    }
    p->UpdateBox();
    return p;
  }

  const std::vector<CSmartSect*>& sects_;
  const int n_;
  std::vector<std::array<double, 4>> boxes_, ends4_;
  // The joint at the start of each section (JointPoint).
  std::vector<std::array<double, 2>> jointPts_;
  std::vector<char> isLine_;
  CBoxGrid grid_;
  std::vector<int> near_;
  std::vector<RegionCut> cuts_;
  // Set once two sections are found to run along each other over some length: on either side
  // of such a stretch the winding number is not what the pieces' crossings tell.
  bool alongside_ = false;
  uint64_t nextPlace_ = 0;
  std::vector<Pending> pool_;
  std::vector<int> pendingAt_;
  int freeAt_ = -1;
  int start_ = -1, w0_ = 0;
  BlockRow<Kept> kept_;
  std::unordered_map<uint64_t, uint64_t> joinedTo_;
  size_t crossings_ = 0;  // twice the number, each seen from both sections
  bool sound_ = false;
  std::vector<int> nextOf_;
};

}  // namespace

CSmartLoop* CSmartCurve::ChainRegion(bool* crossed) {
  if (!head) return nullptr;
  // Sections of no length (a vertex repeated) bound nothing; left in, they part the sections
  // either side of them, whose joint then looks like a crossing.
  DropEmptySects();
  std::vector<CSmartSect*> sects;
  sects.reserve(size_t(std::max(count, 0)));
  for (CSmartSect* s = head; s; s = s->next) sects.push_back(s);
  // A chain plainly clear of itself needs no walk: it would find nothing to cut.
  const bool clear = ClearOfItself(sects);
  std::unique_ptr<CRegionWalk> walk;
  if (!clear) {
    walk = std::make_unique<CRegionWalk>(sects);
    const bool started = walk->FindStart();
    walk->Walk();
    if (!started) walk->CountCrossings();
  }
  if (crossed) *crossed = !clear && (walk->Crossings() > 0 || walk->Alongside());
  if (clear || (walk->Crossings() == 0 && !walk->Alongside())) {
    // A chain that does not cross itself bounds its region as it runs (counter-clockwise) or
    // reversed, as the sign of its area tells (a ray from a section far shorter than the chain
    // can be misread where it starts).
    if (walk) walk->DropPieces();
    const double area = acTwiceArea(this);
    if (area < 0.0) ReverseCurve();
    auto* c = new CSmartCurve;
    c->flags = flags;
    while (head) {
      CSmartSect* s = head;
      DetachSect(s);
      c->AppendSect(s);
    }
    auto* loop = new CSmartLoop;
    loop->UpdateSect(c);
    if (std::fabs(area) >= 1e-8) return loop;
    delete loop;
    return nullptr;
  }
  walk->LinkPieces();
  CSmartLoop* loops = nullptr;
  if (!walk->Sound()) {
    // The walk could not tell the pieces apart: the region is worked out from the winding
    // numbers instead.
    walk->DropPieces();
    loops = WoundRegion(sects, flags);
  } else {
    loops = walk->Rings(flags);
    // The region's outer boundaries run counter-clockwise and its holes clockwise, inside
    // them: together they bound a positive area. Less is a walk that took a crossing the wrong
    // way where no check looked (a line beside an arc next to coincident with it).
    double area = 0.0;
    for (const CSmartLoop* l = loops; l; l = l->next) area += l->curve ? acTwiceArea(l->curve) : 0.0;
    if (area < 0.0) {
      acDeleteLoopList(loops);
      loops = WoundRegion(sects, flags);
    }
  }
  while (head) {
    CSmartSect* s = head;
    DetachSect(s);
    delete s;
  }
  return loops;
}

double acTwiceArea(const CSmartCurve* c) {
  double sum = 0.0;
  for (const CSmartSect* s = c->head; s; s = s->next) {
    double a[2], b[2];
    s->StartPoint(a);
    s->EndPoint(b);
    sum += a[0] * b[1] - b[0] * a[1];
    if (!s->IsArc()) continue;
    // The arc beyond its chord: r^2 (w - sin w) for a sweep w, signed by the sweep.
    const auto* arc = static_cast<const CSmartArc*>(s);
    const double w = arc->endAngle - arc->startAngle;
    sum += arc->radius * arc->radius * (w - std::sin(w));
  }
  return sum;
}

int acWindingNumber(const std::vector<const CSmartCurve*>& chains, const double p[2]) {
  std::vector<const CSmartSect*> sects;
  for (const CSmartCurve* c : chains)
    for (const CSmartSect* s = c->head; s; s = s->next) sects.push_back(s);
  const double r[2] = {std::cos(0.37), std::sin(0.37)};
  return RayWinding(sects, nullptr, p, r);
}

CWindingIndex::CWindingIndex(const std::vector<const CSmartCurve*>& chains) {
  double lo = INFINITY, hi = -INFINITY;
  size_t n = 0;
  for (const CSmartCurve* c : chains)
    for (const CSmartSect* s = c->head; s; s = s->next) {
      all_.push_back(s);
      if (std::isfinite(s->box[1]) && std::isfinite(s->box[3])) {
        lo = std::min(lo, s->box[1]);
        hi = std::max(hi, s->box[3]);
      }
      ++n;
    }
  if (!(lo <= hi)) return;
  rows_ = static_cast<int>(std::clamp(std::sqrt(double(n)) * 4.0, 1.0, 65536.0));
  y0_ = lo;
  pitch_ = std::max((hi - lo) / rows_, 1e-12);
  filed_.assign(size_t(rows_), {});
  for (const CSmartSect* s : all_) {
    if (!std::isfinite(s->box[1]) || !std::isfinite(s->box[3])) {
      wide_.push_back(s);
      continue;
    }
    const int r0 = Row(s->box[1]), r1 = Row(s->box[3]);
    if (r1 - r0 > 64) {
      wide_.push_back(s);
      continue;
    }
    for (int r = r0; r <= r1; ++r) filed_[size_t(r)].push_back(s);
  }
}

int CWindingIndex::Row(double y) const {
  return static_cast<int>(std::clamp(std::floor((y - y0_) / pitch_), 0.0, double(rows_ - 1)));
}

int CWindingIndex::At(const double p[2]) const {
  const double r[2] = {1.0, 0.0};
  if (rows_ == 0 || !std::isfinite(p[1])) return RayWinding(all_, nullptr, p, r);
  // Sections in the row of p, and those too tall to file: no other one reaches the ray.
  int w = RayWinding(wide_, nullptr, p, r);
  if (p[1] < y0_ || p[1] > y0_ + pitch_ * rows_) return w;
  return w + RayWinding(filed_[size_t(Row(p[1]))], nullptr, p, r);
}
