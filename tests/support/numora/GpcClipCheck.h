// The polygon clipper's interface (gpc_polygon_clip) on two polygons decoded from fuzz input
// (FuzzOutlines.h), and its direct path for simple contours (gpc_simple::Clip), checked by an
// oracle shared by the fuzz target and the test that replays its regressions. The oracle: the
// areas of A and B alone (each united with nothing) and of the four operations, by a plain
// shoelace over the result's rings, against the even-odd areas a sweep of the operands' edges in
// slabs finds (it shares nothing with the clipper); the identities |A u B| + |A n B| = |A| + |B|,
// |A - B| = |A| - |A n B| and |A xor B| = |A u B| - |A n B| among the clipper's own results; no
// result with more vertices than the operands' edges are cut into pieces where they cross or
// touch (a result made by rounding crossings and clipping the rounded pieces again grows past
// that); and wherever the direct path answers, its rings have the clipper's area.
//
// Flags byte: the first two bits pick which outline begins the clip operand (1 to 3).
#pragma once

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/numora/Gpc.h"
#include "platform/numora/GpcSimple.h"
#include "tests/support/FuzzOutlines.h"

namespace fuzzgeo {
namespace gpcclip {

inline void Fill(gpc_polygon& p, const std::vector<fuzzgeo::Outline>& outlines, size_t from, size_t to) {
  gpc_init_polygon(&p);
  gpc_create_polygon(&p, int(to - from));
  for (size_t k = from; k < to; ++k) {
    gpc_vertex_list& c = p.contour[k - from];
    gpc_create_vertex(&c, int(outlines[k].size()));
    for (size_t i = 0; i < outlines[k].size(); ++i) c.vertex[i] = {outlines[k][i].x, outlines[k][i].y};
  }
}

// Area of a result: outer boundaries add, holes take away.
inline double Area(const gpc_polygon& p) {
  double a = 0;
  for (int k = 0; k < p.num_contours; ++k) {
    const gpc_vertex_list& c = p.contour[k];
    double s = 0;
    for (int i = 0; i < c.num_vertices; ++i) {
      const gpc_vertex& u = c.vertex[i];
      const gpc_vertex& v = c.vertex[(i + 1) % c.num_vertices];
      s += (u.x - c.vertex[0].x) * (v.y - c.vertex[0].y) - (v.x - c.vertex[0].x) * (u.y - c.vertex[0].y);
    }
    a += (p.hole[k] ? -1 : 1) * std::fabs(s) / 2;
  }
  return a;
}

// Even-odd areas of A, B, A u B, A n B and A - B, by slabs: between two heights where an edge
// ends or two edges cross, the edges spanning the slab keep their order across it, and each
// stretch between neighbours is a trapezoid inside or outside each operand by the parity of the
// edges of that operand to its left. Coordinates are taken on the clipper's grid.
struct Exact {
  double a = 0, b = 0, uni = 0, inter = 0, diff = 0;
};
inline Exact SweepAreas(const std::vector<fuzzgeo::Outline>& outlines, size_t split) {
  struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    bool inB;
    double X(double y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
  };
  auto grid = [](double v) { return double(std::llround(v * gpc_scale)) / gpc_scale; };
  std::vector<Edge> edges;
  std::vector<double> ys;
  for (size_t k = 0; k < outlines.size(); ++k)
    for (size_t i = 0; i < outlines[k].size(); ++i) {
      const auto& u = outlines[k][i];
      const auto& v = outlines[k][(i + 1) % outlines[k].size()];
      double ux = grid(u.x), uy = grid(u.y), vx = grid(v.x), vy = grid(v.y);
      if (uy == vy) continue;  // a level edge bounds no slab
      if (uy > vy) std::swap(ux, vx), std::swap(uy, vy);
      edges.push_back({ux, uy, vx, vy, k >= split});
      ys.push_back(uy);
      ys.push_back(vy);
    }
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const Edge& p = edges[i];
      const Edge& q = edges[j];
      const double lo = std::max(p.y0, q.y0), hi = std::min(p.y1, q.y1);
      if (!(lo < hi)) continue;
      // The gap between them along their common span changes sign where they cross.
      const double d0 = p.X(lo) - q.X(lo), d1 = p.X(hi) - q.X(hi);
      if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) ys.push_back(lo + (hi - lo) * d0 / (d0 - d1));
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Exact e;
  struct Cut {
    double mid, mean;  // x at the slab's middle height, and the mean of x at its two ends
    bool inB;
  };
  std::vector<Cut> cuts;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y0 = ys[k], y1 = ys[k + 1], h = y1 - y0;
    cuts.clear();
    for (const Edge& g : edges)
      if (g.y0 <= y0 && g.y1 >= y1) cuts.push_back({g.X((y0 + y1) / 2), (g.X(y0) + g.X(y1)) / 2, g.inB});
    std::sort(cuts.begin(), cuts.end(), [](const Cut& l, const Cut& r) { return l.mid < r.mid; });
    bool inA = false, inB = false;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      (cuts[i].inB ? inB : inA) ^= true;
      const double w = (cuts[i + 1].mean - cuts[i].mean) * h;
      if (inA) e.a += w;
      if (inB) e.b += w;
      if (inA || inB) e.uni += w;
      if (inA && inB) e.inter += w;
      if (inA && !inB) e.diff += w;
    }
  }
  return e;
}

// How many pieces the operands' edges on the clipper's grid cut one another into: each edge,
// one more for each crossing on it and for each vertex lying inside it. No ring of a result
// passes a piece twice, so a result has at most as many vertices. By brute force.
inline size_t ArrangementPieces(const std::vector<fuzzgeo::Outline>& outlines) {
  using P = std::array<int64_t, 2>;
  auto grid = [](double v) { return int64_t(std::llround(v * gpc_scale)); };
  std::vector<std::array<P, 2>> edges;
  for (const auto& o : outlines)
    for (size_t i = 0; i < o.size(); ++i) {
      const P a = {grid(o[i].x), grid(o[i].y)}, b = {grid(o[(i + 1) % o.size()].x), grid(o[(i + 1) % o.size()].y)};
      if (a != b) edges.push_back({a, b});
    }
  auto side = [](const P& a, const P& b, const P& c) {
    const __int128 v = __int128(b[0] - a[0]) * (c[1] - a[1]) - __int128(b[1] - a[1]) * (c[0] - a[0]);
    return (v > 0) - (v < 0);
  };
  auto inside = [&](const P& a, const P& b, const P& c) {
    return side(a, b, c) == 0 && c != a && c != b && std::min(a[0], b[0]) <= c[0] &&
           c[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= c[1] && c[1] <= std::max(a[1], b[1]);
  };
  size_t pieces = edges.size();
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const auto& [a, b] = edges[i];
      const auto& [c, d] = edges[j];
      if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) pieces += 2;
      pieces += inside(a, b, c) + inside(a, b, d) + inside(c, d, a) + inside(c, d, b);
    }
  return pieces;
}

// The area of a op b, or NaN when the clip fails; vertices gets the result's vertex count.
inline double Clip(gpc_op op, gpc_polygon& a, gpc_polygon& b, size_t& vertices) {
  gpc_polygon r;
  gpc_init_polygon(&r);
  if (!gpc_polygon_clip(op, &a, &b, &r)) return std::nan("");
  const double area = Area(r);
  vertices = 0;
  for (int k = 0; k < r.num_contours; ++k) vertices += size_t(r.contour[k].num_vertices);
  gpc_free_polygon(&r);
  return area;
}

}  // namespace gpcclip

// The input's operands clipped and checked: empty when the oracle holds, else what it found.
inline std::string CheckGpcClip(const Input& in) {
  using namespace gpcclip;
  const size_t split = std::min<size_t>(std::max(1, in.flags & 3), in.outlines.size());
  gpc_polygon a, b, none;
  Fill(a, in.outlines, 0, split);
  Fill(b, in.outlines, split, in.outlines.size());
  gpc_init_polygon(&none);
  char what[200] = "";
  // Both operands are freed on every way out.
  struct Owned {
    gpc_polygon &a, &b;
    ~Owned() {
      gpc_free_polygon(&a);
      gpc_free_polygon(&b);
    }
  } owned{a, b};
  size_t vertices[6];
  const double A = Clip(GPC_UNION, a, none, vertices[0]), B = Clip(GPC_UNION, b, none, vertices[1]);
  const double u = Clip(GPC_UNION, a, b, vertices[2]), n = Clip(GPC_INT, a, b, vertices[3]);
  const double d = Clip(GPC_DIFF, a, b, vertices[4]), x = Clip(GPC_XOR, a, b, vertices[5]);
  if (std::isnan(A) || std::isnan(B) || std::isnan(u) || std::isnan(n) || std::isnan(d) || std::isnan(x))
    return "a clip of finite input within range failed";
  const size_t pieces = ArrangementPieces(in.outlines);
  for (const size_t v : vertices)
    if (v > pieces) {
      snprintf(what, sizeof what, "a result of %zu vertices from edges cut into %zu pieces", v, pieces);
      return what;
    }
  // Vertices lie on a grid of 2^-32 and crossings are rounded to it: each moves an area by
  // about a grid step times the extent; allow that for every pair of edges.
  const double edges = 256.0;
  const double tol = edges * edges * 4 * (in.extent + 1) / 4294967296.0 + 1e-9 * (A + B);
  auto check = [&](const char* name, double lhs, double rhs) {
    if (!what[0] && !(std::fabs(lhs - rhs) <= tol))
      snprintf(what, sizeof what, "%s: %.17g against %.17g", name, lhs, rhs);
  };
  const Exact exact = SweepAreas(in.outlines, split);
  check("first operand against the sweep", A, exact.a);
  check("second operand against the sweep", B, exact.b);
  check("union against the sweep", u, exact.uni);
  check("intersection against the sweep", n, exact.inter);
  check("difference against the sweep", d, exact.diff);
  check("exclusive or against the sweep", x, exact.uni - exact.inter);
  check("union and intersection", u + n, A + B);
  check("difference", d, A - n);
  check("exclusive or", x, u - n);
  if (!what[0] && (n > std::min(A, B) + tol || u + tol < std::max(A, B)))
    snprintf(what, sizeof what, "intersection %.17g or union %.17g out of bounds", n, u);
  if (what[0]) return what;

  // The direct path against the clipper, on a grid of the same kind.
  const double s = 1e9 / std::max(1.0, in.extent);
  ClipperLib::Paths pa, pb;
  for (size_t k = 0; k < in.outlines.size(); ++k) {
    ClipperLib::Path p;
    for (const auto& v : in.outlines[k])
      p.push_back({ClipperLib::cInt(std::llround(v.x * s)), ClipperLib::cInt(std::llround(v.y * s))});
    (k < split ? pa : pb).push_back(p);
  }
  for (auto op : {ClipperLib::ctUnion, ClipperLib::ctIntersection, ClipperLib::ctDifference, ClipperLib::ctXor}) {
    ClipperLib::Paths direct;
    if (!gpc_simple::Clip(op, pa, pb, direct)) continue;
    ClipperLib::Clipper c;
    c.AddPaths(pa, ClipperLib::ptSubject, true);
    c.AddPaths(pb, ClipperLib::ptClip, true);
    ClipperLib::Paths ref;
    c.Execute(op, ref, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double ad = 0, ar = 0;
    for (const auto& r : direct) ad += ClipperLib::Area(r);
    for (const auto& r : ref) ar += ClipperLib::Area(r);
    // Crossings rounded to the grid, each by half a step along edges under 2e9 steps long.
    if (!(std::fabs(ad - ar) <= 256.0 * 2e9 + 1e-12 * std::fabs(ar))) {
      snprintf(what, sizeof what, "direct clip area %.17g, clipper %.17g", ad, ar);
      return what;
    }
  }
  return "";
}

}  // namespace fuzzgeo
