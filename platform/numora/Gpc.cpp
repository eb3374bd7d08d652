#include "platform/numora/Gpc.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/numora/GpcSimple.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

bool ToGrid(double v, cInt& out) {
  // NaN fails the comparison too.
  if (!(std::fabs(v) < gpc_max_coord)) return false;
  out = static_cast<cInt>(std::llround(v * gpc_scale));
  return true;
}

// Converts every contour that can enclose area; false on a malformed record or a coordinate
// out of range.
bool ToPaths(const gpc_polygon& poly, Paths& out) {
  if (poly.num_contours < 0 || (poly.num_contours > 0 && poly.contour == nullptr)) return false;
  out.clear();
  out.reserve(static_cast<size_t>(poly.num_contours));
  for (int c = 0; c < poly.num_contours; ++c) {
    const gpc_vertex_list& vl = poly.contour[c];
    if (vl.num_vertices < 0 || (vl.num_vertices > 0 && vl.vertex == nullptr)) return false;
    Path path;
    path.reserve(static_cast<size_t>(vl.num_vertices));
    for (int i = 0; i < vl.num_vertices; ++i) {
      IntPoint p;
      if (!ToGrid(vl.vertex[i].x, p.X) || !ToGrid(vl.vertex[i].y, p.Y)) return false;
      path.push_back(p);
    }
    if (path.size() >= 3) out.push_back(std::move(path));
  }
  return true;
}

struct PointHash {
  size_t operator()(const IntPoint& p) const {
    return std::hash<cInt>()(p.X) * 1000003u ^ std::hash<cInt>()(p.Y);
  }
};

// Clipper may join pieces that touch at a vertex into one contour that visits the vertex
// twice. Such a contour is cut there into simple rings (a linear pass instead of Clipper's
// own strictly-simple mode, which is many times slower on large inputs).
void SplitAtRepeats(const Path& path, Paths& rings) {
  // Most contours visit no vertex twice: a sorted copy shows it without a map.
  Path sorted(path);
  std::sort(sorted.begin(), sorted.end(), [](const IntPoint& a, const IntPoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
    if (path.size() >= 3) rings.push_back(path);
    return;
  }
  Path stack;
  stack.reserve(path.size());
  std::unordered_map<IntPoint, size_t, PointHash> at;
  for (const IntPoint& p : path) {
    auto it = at.find(p);
    if (it == at.end()) {
      at.emplace(p, stack.size());
      stack.push_back(p);
      continue;
    }
    // The points after the first visit close a ring that starts at p.
    const size_t first = it->second;
    Path ring(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    for (size_t i = first + 1; i < stack.size(); ++i) at.erase(stack[i]);
    stack.resize(first + 1);
    if (ring.size() >= 3) rings.push_back(std::move(ring));
  }
  if (stack.size() >= 3) rings.push_back(std::move(stack));
}

// Fills an empty polygon from contours laid out as the clipper's tree lists them: each outer
// boundary, then its holes, then islands, in depth-first order. Outer rings run
// counter-clockwise, holes clockwise, which is how pieces of a split contour are told apart.
// False (poly left empty) on allocation failure.
bool FromContours(const std::vector<const Path*>& contours, gpc_polygon& poly) {
  Paths rings;
  for (const Path* contour : contours) {
    const size_t begin = rings.size();
    SplitAtRepeats(*contour, rings);
    // Pieces of the node's own kind first, the others (enclosed by them) after.
    std::stable_partition(rings.begin() + static_cast<std::ptrdiff_t>(begin), rings.end(),
                          [](const Path& r) { return ClipperLib::Orientation(r); });
  }
  if (rings.empty()) return true;
  if (!gpc_create_polygon(&poly, static_cast<int>(rings.size()))) return false;
  for (size_t c = 0; c < rings.size(); ++c) {
    const Path& path = rings[c];
    gpc_vertex_list& vl = poly.contour[c];
    if (!gpc_create_vertex(&vl, static_cast<int>(path.size()))) {
      gpc_free_polygon(&poly);
      return false;
    }
    for (size_t i = 0; i < path.size(); ++i) {
      vl.vertex[i].x = static_cast<double>(path[i].X) / gpc_scale;
      vl.vertex[i].y = static_cast<double>(path[i].Y) / gpc_scale;
    }
    poly.hole[c] = ClipperLib::Orientation(path) ? 0 : 1;
  }
  return true;
}

bool FromTree(const ClipperLib::PolyTree& tree, gpc_polygon& poly) {
  std::vector<const Path*> contours;
  for (const ClipperLib::PolyNode* n = tree.GetFirst(); n != nullptr; n = n->GetNext())
    if (!n->IsOpen()) contours.push_back(&n->Contour);
  return FromContours(contours, poly);
}

// One pass of the clipper, keeping collinear vertices (callers count the vertices of simple
// contours), into plain contours. Operands whose contours all bound nothing (of zero width)
// give nothing, which the clipper would report as a failure.
bool RawPass(ClipperLib::ClipType type, const Paths& subject, const Paths& clip,
             ClipperLib::PolyFillType fill, Paths& result) {
  ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
  const bool subjectEdges = clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  const bool clipEdges = clipper.AddPaths(clip, ClipperLib::ptClip, true);
  result.clear();
  return !(subjectEdges || clipEdges) || clipper.Execute(type, result, fill, fill);
}

bool VisitsAVertexTwice(const Path& path) {
  Path sorted(path);
  std::sort(sorted.begin(), sorted.end(), [](const IntPoint& a, const IntPoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// One pass of the clipper, even-odd, into plain contours. Where pieces of the result touch,
// the sweep joins them into a contour that visits the touching vertex twice; but where a run of
// edges is met from both sides (edges of the operands on or beside each other, a sliver between
// two edges of one operand), such a contour may also go round a sliver beside the run the wrong
// way. Read alone by the non-zero rule it bounds the right area (the sliver winds -1 against the
// contour's +1); cut at its repeated vertices and told apart by how the pieces turn, the sliver
// would pass for a hole and its area be taken away twice. So each contour that visits a vertex
// twice is traced again alone, by the non-zero rule, a hole turned round first and its rings
// turned back after. A hole is told by the contour's own turn, not by the clipper's nesting:
// the signed areas of the contours add up to the result's, but the sweep may flag a contour
// that turns clockwise, cut from a larger one, as an outer boundary (a hole 7e-4 across
// inside a zig-zag's ring came back as an island). The pass builds no tree: nesting contours
// that touch along edges re-reads every contour beside each one split off, time growing with
// the square of the pieces (0.6 s for a union of 144 pieces of a zig-zag, 5 ms without);
// Nest orders the result. (The clipper's strictly simple mode mistakes other inputs.)
bool ClipPass(ClipperLib::ClipType type, const Paths& subject, const Paths& clip, Paths& out) {
  Paths raw;
  if (!RawPass(type, subject, clip, ClipperLib::pftEvenOdd, raw)) return false;
  out.clear();
  for (Path& contour : raw) {
    if (!VisitsAVertexTwice(contour)) {
      out.push_back(std::move(contour));
      continue;
    }
    Paths alone = {std::move(contour)};
    const bool hole = !ClipperLib::Orientation(alone[0]);
    if (hole) ClipperLib::ReversePath(alone[0]);
    Paths again;
    if (!RawPass(ClipperLib::ctUnion, alone, {}, ClipperLib::pftNonZero, again)) return false;
    for (Path& ring : again) {
      if (hole) ClipperLib::ReversePath(ring);
      out.push_back(std::move(ring));
    }
  }
  return true;
}

// Whether ring r lies inside ring p, which it neither crosses nor overlaps: by the first of its
// vertices off p's boundary, else (every vertex on it) by the middle of the first edge whose
// middle is off it.
bool InsideRing(const Path& r, const Path& p) {
  for (const IntPoint& v : r) {
    const int in = ClipperLib::PointInPolygon(v, p);
    if (in >= 0) return in == 1;
  }
  for (size_t i = 0; i < r.size(); ++i) {
    const IntPoint& a = r[i];
    const IntPoint& b = r[(i + 1) % r.size()];
    const long double x = (static_cast<long double>(a.X) + b.X) / 2;
    const long double y = (static_cast<long double>(a.Y) + b.Y) / 2;
    bool in = false, on = false;
    for (size_t k = 0; k < p.size() && !on; ++k) {
      const IntPoint& u = p[k];
      const IntPoint& w = p[(k + 1) % p.size()];
      const long double side = (static_cast<long double>(w.X) - u.X) * (y - u.Y) -
                               (static_cast<long double>(w.Y) - u.Y) * (x - u.X);
      if (side == 0 && x >= std::min(u.X, w.X) && x <= std::max(u.X, w.X) &&
          y >= std::min(u.Y, w.Y) && y <= std::max(u.Y, w.Y))
        on = true;
      else if ((u.Y > y) != (w.Y > y) && (side > 0) == (w.Y > u.Y))
        in = !in;
    }
    if (!on) return in;
  }
  return false;
}

// The sign of cross(a, b) for components each under 2^64 in size, one of each pair under 2^63,
// so that either product fits in 128 bits.
int CrossSign(__int128 ax, __int128 ay, __int128 bx, __int128 by) {
  const __int128 l = ax * by, r = ay * bx;
  return (l > r) - (l < r);
}

// The edges of a set of rings listed by the bands (along y, or along x) their span meets, so
// that a ray along the other axis is tested only against the edges of its own band. An edge
// meeting more than a few bands is kept in a list of its own, read for every band.
class EdgeBands {
 public:
  struct Edge {
    const IntPoint* u;
    const IntPoint* w;
  };
  EdgeBands(const Paths& rings, bool alongY) : alongY_(alongY) {
    size_t n = 0;
    for (const Path& r : rings) n += r.size();
    if (n == 0) return;
    lo_ = hi_ = At(rings.front().front());
    for (const Path& r : rings)
      for (const IntPoint& v : r) lo_ = std::min(lo_, At(v)), hi_ = std::max(hi_, At(v));
    bands_ = std::max<size_t>(1, n / 8);
    width_ = (hi_ - lo_) / static_cast<cInt>(bands_) + 1;
    // Each band's edges lie together in one array: counted first, then placed.
    start_.assign(bands_ + 1, 0);
    auto span = [&](const Path& r, size_t i, size_t& b0, size_t& b1) {
      const cInt p = At(r[i]), q = At(r[(i + 1) % r.size()]);
      b0 = Band(std::min(p, q));
      b1 = Band(std::max(p, q));
      return b1 - b0 < kMaxBands;
    };
    size_t b0, b1;
    for (const Path& r : rings)
      for (size_t i = 0; i < r.size(); ++i)
        if (span(r, i, b0, b1))
          for (size_t b = b0; b <= b1; ++b) ++start_[b + 1];
    for (size_t b = 0; b < bands_; ++b) start_[b + 1] += start_[b];
    edges_.resize(start_[bands_]);
    std::vector<size_t> next(start_.begin(), start_.end() - 1);
    for (const Path& r : rings)
      for (size_t i = 0; i < r.size(); ++i) {
        const Edge e{&r[i], &r[(i + 1) % r.size()]};
        if (!span(r, i, b0, b1)) {
          wide_.push_back(e);
          continue;
        }
        for (size_t b = b0; b <= b1; ++b) edges_[next[b]++] = e;
      }
  }
  // Calls f on every edge whose span meets [v0, v1] (some more than once, and some others).
  template <class F>
  void ForEachNear(cInt v0, cInt v1, F f) const {
    if (bands_ > 0 && v1 >= lo_ && v0 <= hi_) {
      const size_t b0 = Band(std::max(v0, lo_)), b1 = Band(std::min(v1, hi_));
      for (size_t k = start_[b0]; k < start_[b1 + 1]; ++k) f(edges_[k]);
    }
    for (const Edge& e : wide_) f(e);
  }
  // Calls f on every edge whose span holds v (and on some others).
  template <class F>
  void ForEach(cInt v, F f) const {
    if (bands_ > 0 && v >= lo_ && v <= hi_) {
      const size_t b = Band(v);
      for (size_t k = start_[b]; k < start_[b + 1]; ++k) f(edges_[k]);
    }
    for (const Edge& e : wide_) f(e);
  }

 private:
  static constexpr size_t kMaxBands = 16;
  cInt At(const IntPoint& p) const { return alongY_ ? p.Y : p.X; }
  size_t Band(cInt v) const { return std::min(bands_ - 1, static_cast<size_t>((v - lo_) / width_)); }
  bool alongY_;
  cInt lo_ = 0, hi_ = 0, width_ = 1;  // coordinates span under 2^63, so hi_ - lo_ fits
  size_t bands_ = 0;
  std::vector<size_t> start_;  // band b's edges: edges_[start_[b]] up to edges_[start_[b + 1]]
  std::vector<Edge> edges_;
  std::vector<Edge> wide_;
};

// Whether the area just left of edge (a, b), at its middle, lies inside the even-odd area of
// the rings listed in rows (by y) and columns (by x): by the parity of the edges a ray from
// there crosses. The ray runs along an axis to the edge's left; a vertex on it counts on the
// side the ray turns to (each edge is taken half-open), so a ray through vertices still counts
// each crossing once. -1 where the edge's middle lies on another edge (the edge runs along
// another, or another ends or passes there): there the sides of the edge may differ by no
// crossing or by two, and tell nothing; -1 too where another edge passes within kClearance of
// the middle.
constexpr cInt kClearance = 8;  // grid steps
int LeftInside(const IntPoint& a, const IntPoint& b, const EdgeBands& rows,
               const std::function<const EdgeBands&()>& columns, size_t& visits) {
  // Coordinates doubled, so the middle lies on the grid.
  const __int128 mx = static_cast<__int128>(a.X) + b.X, my = static_cast<__int128>(a.Y) + b.Y;
  const __int128 dx = static_cast<__int128>(b.X) - a.X, dy = static_cast<__int128>(b.Y) - a.Y;
  // An axis direction r with cross(d, r) > 0: along x unless the edge runs along x.
  __int128 rx = 0, ry = 0;
  if (dy < 0) rx = 1;
  else if (dy > 0) rx = -1;
  else ry = dx > 0 ? 1 : -1;
  bool inside = false, self = false, on = false;
  auto visit = [&](const EdgeBands::Edge& e) {
    ++visits;
    if (on) return;
    const IntPoint& u = *e.u;
    const IntPoint& w = *e.w;
    // An edge wholly to one side of the ray's line, or wholly behind its start, neither holds
    // the middle nor crosses the ray.
    const __int128 uy2 = 2 * static_cast<__int128>(u.Y), wy2 = 2 * static_cast<__int128>(w.Y);
    const __int128 ux2 = 2 * static_cast<__int128>(u.X), wx2 = 2 * static_cast<__int128>(w.X);
    if (rx != 0 ? (uy2 < my && wy2 < my) || (uy2 > my && wy2 > my) ||
                      (rx > 0 ? ux2 < mx && wx2 < mx : ux2 > mx && wx2 > mx)
                : (ux2 < mx && wx2 < mx) || (ux2 > mx && wx2 > mx) ||
                      (ry > 0 ? uy2 < my && wy2 < my : uy2 > my && wy2 > my))
      return;
    const __int128 ux = 2 * static_cast<__int128>(u.X) - mx, uy = 2 * static_cast<__int128>(u.Y) - my;
    const __int128 wx = 2 * static_cast<__int128>(w.X) - mx, wy = 2 * static_cast<__int128>(w.Y) - my;
    const __int128 ex = static_cast<__int128>(w.X) - u.X, ey = static_cast<__int128>(w.Y) - u.Y;
    const int side = CrossSign(ux, uy, ex, ey);
    // Does the edge (u, w) hold the middle? The edge itself is met once.
    if (side == 0 && std::min(ux, wx) <= 0 && std::max(ux, wx) >= 0 && std::min(uy, wy) <= 0 &&
        std::max(uy, wy) >= 0) {
      if (!self && u == a && w == b) self = true;
      else on = true;
      return;
    }
    // Sides of the ray's line, a vertex on it counting with the side the ray turns to.
    const bool su = rx * uy - ry * ux >= 0, sw = rx * wy - ry * wx >= 0;
    // Where the edge meets the line: ahead of the middle or behind it.
    if (su != sw && side * CrossSign(rx, ry, ex, ey) > 0) inside = !inside;
  };
  // Halved back, rounded down: a band holding the middle's coordinate rounded down holds every
  // edge whose span holds the middle.
  auto half = [](__int128 v) { return static_cast<cInt>(v >= 0 ? v / 2 : -((-v + 1) / 2)); };
  if (rx != 0) rows.ForEach(half(my), visit);
  else columns().ForEach(half(mx), visit);
  if (on) return -1;
  // Crossings rounded to the grid leave slivers a few steps wide crossing the rings beside them;
  // one holding the point beside the middle would change the answer, and its edges pass within
  // its width of the middle. Only an edge with no other that near tells.
  const long double px = static_cast<long double>(mx) / 2, py = static_cast<long double>(my) / 2;
  bool near = false;
  rows.ForEachNear(half(my) - kClearance - 1, half(my) + kClearance + 1, [&](const EdgeBands::Edge& e) {
    ++visits;
    if (near || (e.u == &a && e.w == &b)) return;
    const long double ux = e.u->X, uy = e.u->Y, vx = e.w->X - ux, vy = e.w->Y - uy;
    const long double len = vx * vx + vy * vy;
    long double t = len > 0 ? ((px - ux) * vx + (py - uy) * vy) / len : 0;
    t = std::clamp<long double>(t, 0, 1);
    const long double qx = ux + t * vx - px, qy = uy + t * vy - py;
    near = qx * qx + qy * qy < static_cast<long double>(kClearance) * kClearance;
  });
  if (near) return -1;
  return inside ? 1 : 0;
}

// The clipper turns each contour of its output by whether it starts as a hole, told from the
// edges to its left in the sweep; where contours of the output run along one another, their
// order there is arbitrary and a contour may come out turned the wrong way, though the rings
// still bound the right area by the even-odd rule (a zig-zag traced alone, then united with
// nothing, came out -0.0011564 where it bounds 0.0012106: its largest ring turned). Each ring is
// therefore turned so that the even-odd area of all the rings lies on its left, told beside its
// longest edges along which no other runs (LeftInside says which edges tell). A ring is turned
// only where none of its longest edges that tell (five, or all it has) says otherwise.
void TurnByParity(Paths& rings) {
  constexpr int kVotes = 5;
  // Contours run along one another only where rings meet at a vertex; rings that share none
  // keep the clipper's turn, and most results (separate pieces and holes) are let through here.
  {
    std::vector<std::pair<IntPoint, size_t>> at;
    for (size_t k = 0; k < rings.size(); ++k)
      for (const IntPoint& v : rings[k]) at.push_back({v, k});
    std::sort(at.begin(), at.end(), [](const auto& l, const auto& r) {
      return l.first.X < r.first.X || (l.first.X == r.first.X && l.first.Y < r.first.Y);
    });
    bool shared = false;
    for (size_t i = 1; i < at.size() && !shared; ++i) shared = at[i].first == at[i - 1].first;
    if (!shared) return;
  }
  // Rays run along x from all but edges along x: the columns are listed only when needed.
  const EdgeBands rows(rings, true);
  std::optional<EdgeBands> listed;
  const std::function<const EdgeBands&()> columns = [&]() -> const EdgeBands& {
    if (!listed) listed.emplace(rings, false);
    return *listed;
  };
  // Each edge told reads the edges of its band and those spanning many bands; where that comes
  // to more than a few dozen readings an edge (a fan of long edges meeting at one vertex), the
  // rings left keep the clipper's turn, so the time stays bounded.
  size_t edgeCount = 0;
  for (const Path& r : rings) edgeCount += r.size();
  const size_t budget = 64 * edgeCount + 65536;
  size_t visits = 0;
  // Whether each ring is to be turned, all told before any is.
  std::vector<char> turn(rings.size());
  std::vector<std::pair<double, size_t>> edges;
  for (size_t k = 0; k < rings.size(); ++k) {
    const Path& r = rings[k];
    // Edges longest first (in the order of the ring among equals).
    edges.resize(r.size());
    for (size_t i = 0; i < r.size(); ++i) {
      const IntPoint& a = r[i];
      const IntPoint& b = r[(i + 1) % r.size()];
      edges[i] = {-std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y)), i};
    }
    std::stable_sort(edges.begin(), edges.end());
    // Told edge by edge until one keeps the clipper's turn or kVotes say it is wrong.
    int wrong = 0;
    bool keep = false;
    for (size_t e = 0; e < edges.size() && wrong < kVotes && !keep && visits <= budget; ++e) {
      const size_t i = edges[e].second;
      const int v = LeftInside(r[i], r[(i + 1) % r.size()], rows, columns, visits);
      if (v == 0) ++wrong;
      keep = v == 1;
    }
    // Turned right, every ring has the area on its left: an outer boundary runs
    // counter-clockwise round it, a hole clockwise inside it.
    turn[k] = !keep && wrong > 0 && visits <= budget;
  }
  for (size_t k = 0; k < rings.size(); ++k)
    if (turn[k]) ClipperLib::ReversePath(rings[k]);
}

// The contours of one pass (none crossing or running inside another's area) cut at their
// repeated vertices, turned by parity (outer boundaries counter-clockwise, holes clockwise) and
// laid out as the
// clipper's tree lists them: each outer boundary, then each of its holes followed by the
// islands in it, depth first. A ring's parent is the smallest ring round it. (A further pass of
// the clipper would build the tree, but where the rings touch along edges its upkeep grows with
// the square of the rings: 0.35 s for 46 rings of 2,851 vertices round the pieces of a zig-zag.)
void Nest(const Paths& contours, Paths& out) {
  Paths rings;
  for (const Path& c : contours) SplitAtRepeats(c, rings);
  TurnByParity(rings);
  struct Box {
    cInt x0, y0, x1, y1;
    bool Holds(const Box& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
  };
  const size_t n = rings.size();
  std::vector<Box> box(n);
  std::vector<double> size(n);
  for (size_t i = 0; i < n; ++i) {
    Box& b = box[i];
    b = {rings[i][0].X, rings[i][0].Y, rings[i][0].X, rings[i][0].Y};
    for (const IntPoint& v : rings[i])
      b = {std::min(b.x0, v.X), std::min(b.y0, v.Y), std::max(b.x1, v.X), std::max(b.y1, v.Y)};
    size[i] = std::fabs(ClipperLib::Area(rings[i]));
  }
  // Larger rings first: the nearest ring before one that holds it is its parent. The rings
  // already placed are kept in a grid of about n cells, each ring in the cells its box meets (in
  // a list of its own when that is more than a few), so that a ring is tested only against
  // those whose cells hold its first vertex, not against all.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return size[a] > size[b]; });
  Box all = box.empty() ? Box{0, 0, 0, 0} : box[0];
  for (const Box& b : box)
    all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
  const size_t cells = std::max<size_t>(1, static_cast<size_t>(std::sqrt(static_cast<double>(n))));
  auto cell = [&](cInt v, cInt lo, cInt hi) {
    const long double t = (static_cast<long double>(v) - lo) / (static_cast<long double>(hi) - lo + 1);
    return std::min(cells - 1, static_cast<size_t>(t * cells));
  };
  constexpr size_t kMaxCells = 16;
  std::vector<std::vector<size_t>> grid(cells * cells);
  std::vector<size_t> wide;  // order indices of rings meeting more than kMaxCells cells
  constexpr size_t kRoot = SIZE_MAX;
  std::vector<size_t> parent(n, kRoot);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order[k];
    // The latest (smallest) ring of a list, placed before ring i, that holds it.
    size_t best = kRoot;  // an order index
    auto search = [&](const std::vector<size_t>& list) {
      for (size_t m = list.size(); m-- > 0;) {
        const size_t o = list[m];
        if (best != kRoot && o <= best) return;
        const size_t j = order[o];
        if (box[j].Holds(box[i]) && InsideRing(rings[i], rings[j])) {
          best = o;
          return;
        }
      }
    };
    const IntPoint& v = rings[i][0];
    search(grid[cell(v.Y, all.y0, all.y1) * cells + cell(v.X, all.x0, all.x1)]);
    search(wide);
    if (best != kRoot) parent[i] = order[best];
    const size_t cx0 = cell(box[i].x0, all.x0, all.x1), cx1 = cell(box[i].x1, all.x0, all.x1);
    const size_t cy0 = cell(box[i].y0, all.y0, all.y1), cy1 = cell(box[i].y1, all.y0, all.y1);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCells) {
      wide.push_back(k);
      continue;
    }
    for (size_t cy = cy0; cy <= cy1; ++cy)
      for (size_t cx = cx0; cx <= cx1; ++cx) grid[cy * cells + cx].push_back(k);
  }
  // Children in the order of the pass; each ring, then its children, depth first.
  std::vector<std::vector<size_t>> children(n);
  std::vector<size_t> stack;
  for (size_t i = 0; i < n; ++i) (parent[i] == kRoot ? stack : children[parent[i]]).push_back(i);
  std::reverse(stack.begin(), stack.end());
  out.clear();
  out.reserve(n);
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    out.push_back(std::move(rings[i]));
    stack.insert(stack.end(), children[i].rbegin(), children[i].rend());
  }
}

std::vector<const Path*> Pointers(const Paths& paths) {
  std::vector<const Path*> out;
  for (const Path& p : paths) out.push_back(&p);
  return out;
}

// The contours of one pass, nested, into an empty polygon.
bool FromPass(const Paths& contours, gpc_polygon& poly) {
  Paths nested;
  Nest(contours, nested);
  return FromContours(Pointers(nested), poly);
}

// The sweep also loses area where edges of one operand lie on each other (contours sharing a
// run of edges, one going back over its own): it can keep such a run as boundary of a union.
// Each operand is therefore first traced alone into the area it bounds, even-odd, and the
// operation runs on the traced contours, which neither cross nor lie on each other. Every
// operand is traced, not only those with edges on one another: a zig-zag run back and forth
// between two lines, none of its edges on another, came out of a single pass of the union
// turned the wrong way.
bool Resolve(const Paths& operand, Paths& out) {
  return ClipPass(ClipperLib::ctUnion, operand, {}, out);
}

// The clipper's own exclusive or miscounts where an operand's edges run over each other along
// one line (a contour that goes back and forth over an edge): it turns a piece of the result the
// wrong way round and takes its area away instead of counting it. The exclusive or is taken as
// the two differences side by side instead: they overlap nowhere, so their contours together
// bound it. (Merging them in a further pass, or taking the intersection from the union, feeds
// the clipper its own output, whose edges run along one another, and it leaves slivers there.)
bool ExclusiveOr(const Paths& subject, const Paths& clip, gpc_polygon& out) {
  Paths aNotB, bNotA, both, other;
  if (!ClipPass(ClipperLib::ctDifference, subject, clip, aNotB) ||
      !ClipPass(ClipperLib::ctDifference, clip, subject, bNotA))
    return false;
  Nest(aNotB, both);
  Nest(bNotA, other);
  both.insert(both.end(), other.begin(), other.end());
  return FromContours(Pointers(both), out);
}

bool ToClipType(gpc_op op, ClipperLib::ClipType& out) {
  switch (op) {
    case GPC_DIFF: out = ClipperLib::ctDifference; return true;
    case GPC_INT: out = ClipperLib::ctIntersection; return true;
    case GPC_XOR: out = ClipperLib::ctXor; return true;
    case GPC_UNION: out = ClipperLib::ctUnion; return true;
  }
  return false;
}

}  // namespace

void gpc_init_polygon(gpc_polygon* poly) {
  if (poly == nullptr) return;
  poly->num_contours = 0;
  poly->hole = nullptr;
  poly->contour = nullptr;
}

int gpc_create_polygon(gpc_polygon* poly, int num_contours) {
  if (poly == nullptr) return 0;
  gpc_init_polygon(poly);
  if (num_contours < 0) return 0;
  if (num_contours == 0) return 1;
  const size_t n = static_cast<size_t>(num_contours);
  int* hole = static_cast<int*>(std::calloc(n, sizeof(int)));
  auto* contour = static_cast<gpc_vertex_list*>(std::calloc(n, sizeof(gpc_vertex_list)));
  if (hole == nullptr || contour == nullptr) {
    std::free(hole);
    std::free(contour);
    return 0;
  }
  poly->num_contours = num_contours;
  poly->hole = hole;
  poly->contour = contour;
  return 1;
}

int gpc_create_vertex(gpc_vertex_list* contour, int num_vertices) {
  if (contour == nullptr) return 0;
  contour->num_vertices = 0;
  contour->vertex = nullptr;
  if (num_vertices < 0) return 0;
  if (num_vertices == 0) return 1;
  auto* v = static_cast<gpc_vertex*>(std::calloc(static_cast<size_t>(num_vertices), sizeof(gpc_vertex)));
  if (v == nullptr) return 0;
  contour->num_vertices = num_vertices;
  contour->vertex = v;
  return 1;
}

void gpc_free_polygon(gpc_polygon* poly) {
  if (poly == nullptr) return;
  if (poly->contour != nullptr) {
    for (int c = 0; c < poly->num_contours; ++c) std::free(poly->contour[c].vertex);
  }
  std::free(poly->contour);
  std::free(poly->hole);
  gpc_init_polygon(poly);
}

int gpc_polygon_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_polygon* result) {
  if (result == nullptr) return 0;
  const bool aliased = result == subject || result == clip;
  gpc_polygon out;
  gpc_init_polygon(&out);
  bool ok = false;
  ClipperLib::ClipType type;
  Paths subj, clp;
  if (subject != nullptr && clip != nullptr && ToClipType(op, type) && ToPaths(*subject, subj) &&
      ToPaths(*clip, clp)) {
    try {
      // Operands whose contours are simple and cross each other cleanly are cut where they
      // cross, without the clipper's sweep.
      Paths simple;
      if (gpc_simple::Clip(type, subj, clp, simple)) {
        std::vector<const Path*> contours;
        for (const Path& r : simple) contours.push_back(&r);
        ok = FromContours(contours, out);
      } else {
        Paths s, c, r;
        ok = Resolve(subj, s) && Resolve(clp, c) &&
             (type == ClipperLib::ctXor ? ExclusiveOr(s, c, out)
                                        : ClipPass(type, s, c, r) && FromPass(r, out));
      }
    } catch (const std::exception&) {
      ok = false;
    }
  }
  if (!ok) gpc_free_polygon(&out);
  // An aliased input is released only now that both inputs have been read.
  if (aliased) gpc_free_polygon(result);
  *result = out;
  return ok ? 1 : 0;
}

namespace {

// The union of poly's contours in one pass of the clipper, by the fill rule given; turned, each
// contour is first made to run counter-clockwise.
int UnionContours(gpc_polygon* poly, gpc_polygon* result, bool turned,
                  ClipperLib::PolyFillType fill) {
  if (result == nullptr || result == poly) return 0;
  gpc_polygon out;
  gpc_init_polygon(&out);
  bool ok = false;
  Paths paths;
  if (poly != nullptr && ToPaths(*poly, paths)) {
    try {
      if (turned)
        for (Path& path : paths)
          if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
      ClipperLib::Clipper clipper(ClipperLib::ioPreserveCollinear);
      // Contours that bound nothing (none, or all of zero width) give nothing, which the
      // clipper would report as a failure.
      if (!clipper.AddPaths(paths, ClipperLib::ptSubject, true)) {
        ok = true;
      } else if (fill == ClipperLib::pftNonZero) {
        // As plain contours, not a tree: the holes are told by their turn all the same, and
        // the clipper nesting a tree checks every split of its output against every contour
        // (13 s for a ring of 5,000 chords of arcs run twice, 0.18 s as plain contours).
        Paths solved;
        ok = clipper.Execute(ClipperLib::ctUnion, solved, fill, fill);
        std::vector<const Path*> contours;
        for (const Path& path : solved) contours.push_back(&path);
        ok = ok && FromContours(contours, out);
      } else {
        ClipperLib::PolyTree tree;
        if (fill == ClipperLib::pftNonZero) {
          // Contours run over their own edges (a chain gone round one stretch twice) give the
          // clipper many coincident edges to join, and each join that splits a ring makes the
          // tree re-read every ring beside it: seconds for a few thousand edges. Joined into
          // plain rings first, the union has no coincident edges left; a second pass over those
          // (outer rings counter-clockwise, holes clockwise, so the same area by the same rule)
          // builds the tree.
          Paths united;
          ok = clipper.Execute(ClipperLib::ctUnion, united, fill, fill);
          ClipperLib::Clipper nest(ClipperLib::ioPreserveCollinear);
          ok = ok && (!nest.AddPaths(united, ClipperLib::ptSubject, true) ||
                      nest.Execute(ClipperLib::ctUnion, tree, fill, fill));
        } else {
          ok = clipper.Execute(ClipperLib::ctUnion, tree, fill, fill);
        }
        ok = ok && FromTree(tree, out);
      }
    } catch (const std::exception&) {
      ok = false;
    }
  }
  if (!ok) gpc_free_polygon(&out);
  *result = out;
  return ok ? 1 : 0;
}

}  // namespace

int gpc_union_contours(gpc_polygon* poly, gpc_polygon* result) {
  return UnionContours(poly, result, true, ClipperLib::pftPositive);
}

int gpc_union_nonzero(gpc_polygon* poly, gpc_polygon* result) {
  return UnionContours(poly, result, false, ClipperLib::pftNonZero);
}
