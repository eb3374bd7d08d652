#include "platform/numora/Gpc.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/numora/GpcArrangement.h"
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

// Whether rays from one point along a pair of directions and along another pair cross: one ray
// of the second pair lies strictly between those of the first, counter-clockwise, and the other
// strictly outside. Rays along one another tell nothing: false.
bool PairsCross(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
  auto cross = [](const IntPoint& u, const IntPoint& v) {
    const __int128 l = static_cast<__int128>(u.X) * v.Y, r = static_cast<__int128>(u.Y) * v.X;
    return (l > r) - (l < r);
  };
  auto dot = [](const IntPoint& u, const IntPoint& v) {
    return static_cast<__int128>(u.X) * v.X + static_cast<__int128>(u.Y) * v.Y;
  };
  // The turn from a to x counter-clockwise, as a half (0 below a half turn) and a direction.
  auto half = [&](const IntPoint& x) {
    return cross(a, x) > 0 || (cross(a, x) == 0 && dot(a, x) > 0) ? 0 : 1;
  };
  auto before = [&](const IntPoint& x, const IntPoint& y) {
    const int hx = half(x), hy = half(y);
    return hx != hy ? hx < hy : cross(x, y) > 0;
  };
  for (const IntPoint* x : {&b, &c, &d})
    if (cross(a, *x) == 0) return false;
  if (cross(b, c) == 0 || cross(b, d) == 0 || cross(c, d) == 0) return false;
  return before(c, b) != before(d, b);
}

// Clipper may join pieces that touch at a vertex into one contour that visits the vertex
// twice. Such a contour is cut there into simple rings (a linear pass instead of Clipper's
// own strictly-simple mode, which is many times slower on large inputs). Cut at a vertex, the
// contour's two passes through it are joined the other way round; where that makes them cross
// (a spike run back beside another edge through the vertex), the pieces would lie across one
// another, and the contour is not cut there.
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
  // Started at a vertex visited once, every vertex met again has a point before its first visit.
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const IntPoint& p = path[i];
    auto lo = std::lower_bound(sorted.begin(), sorted.end(), p,
                               [](const IntPoint& a, const IntPoint& b) {
                                 return a.X < b.X || (a.X == b.X && a.Y < b.Y);
                               });
    if (lo + 1 == sorted.end() || !(lo[1] == p)) {
      start = i;
      break;
    }
  }
  const size_t n = path.size();
  Path stack;
  stack.reserve(n);
  std::unordered_map<IntPoint, size_t, PointHash> at;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (start + k) % n;
    const IntPoint& p = path[i];
    auto it = at.find(p);
    if (it != at.end() && it->second > 0 && it->second + 1 < stack.size()) {
      const size_t first = it->second;
      auto from = [&p](const IntPoint& q) { return IntPoint(q.X - p.X, q.Y - p.Y); };
      const IntPoint in1 = from(stack[first - 1]), out1 = from(stack[first + 1]);
      const IntPoint in2 = from(stack.back()), out2 = from(path[(i + 1) % n]);
      if (PairsCross(in1, out2, in2, out1) && !PairsCross(in1, out1, in2, out2)) {
        it->second = stack.size();
        stack.push_back(p);
        continue;
      }
    }
    if (it == at.end()) {
      at.emplace(p, stack.size());
      stack.push_back(p);
      continue;
    }
    // The points after the first visit close a ring that starts at p.
    const size_t first = it->second;
    Path ring(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    for (size_t j = first + 1; j < stack.size(); ++j) {
      auto v = at.find(stack[j]);
      if (v != at.end() && v->second == j) at.erase(v);
    }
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

// Fills an empty polygon with rings laid out and flagged already. False (poly left empty) on
// allocation failure.
bool FromRings(const Paths& rings, const std::vector<char>& holes, gpc_polygon& poly) {
  if (rings.empty()) return true;
  if (!gpc_create_polygon(&poly, static_cast<int>(rings.size()))) return false;
  for (size_t c = 0; c < rings.size(); ++c) {
    gpc_vertex_list& vl = poly.contour[c];
    if (!gpc_create_vertex(&vl, static_cast<int>(rings[c].size()))) {
      gpc_free_polygon(&poly);
      return false;
    }
    for (size_t i = 0; i < rings[c].size(); ++i) {
      vl.vertex[i].x = static_cast<double>(rings[c][i].X) / gpc_scale;
      vl.vertex[i].y = static_cast<double>(rings[c][i].Y) / gpc_scale;
    }
    poly.hole[c] = holes[c];
  }
  return true;
}

bool FromTree(const ClipperLib::PolyTree& tree, gpc_polygon& poly) {
  std::vector<const Path*> contours;
  for (const ClipperLib::PolyNode* n = tree.GetFirst(); n != nullptr; n = n->GetNext())
    if (!n->IsOpen()) contours.push_back(&n->Contour);
  return FromContours(contours, poly);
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
      // cross; any others go through the exact arrangement of their edges, which rounds each
      // crossing to the grid once, at the end. (Passes of the clipper's sweep, each rounding
      // the crossings it met and the next cutting the rounded pieces again, grew a fan of 85
      // edges to 152,910 vertices.)
      Paths simple;
      if (gpc_simple::Clip(type, subj, clp, simple)) {
        std::vector<const Path*> contours;
        for (const Path& r : simple) contours.push_back(&r);
        ok = FromContours(contours, out);
      } else {
        Paths rings;
        std::vector<char> holes;
        ok = gpc_arrangement::Clip(type, subj, clp, rings, holes) && FromRings(rings, holes, out);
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
