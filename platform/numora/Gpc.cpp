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
// way, or run twice along one edge and round a hole the same way as round the ring holding it,
// so that the hole winds twice (a zig-zag's ring of 91.1 round a hole of 9.4). By the even-odd
// rule the contour still bounds the right area, but cut at its repeated vertices its pieces may
// lie across one another (one held the hole and a sliver outside the ring, joined across the
// ring's edge), so that no nesting of them tells the holes. So each contour that visits a vertex
// twice is traced again alone, by the even-odd rule (by the non-zero rule, the first way tried,
// the hole wound twice was filled). The pass builds no tree: nesting contours that touch along
// edges re-reads every contour beside each one split off, time growing with the square of the
// pieces (0.6 s for a union of 144 pieces of a zig-zag, 5 ms without); Nest orders and turns
// the result. (The clipper's strictly simple mode mistakes other inputs.)
bool ClipPass(ClipperLib::ClipType type, const Paths& subject, const Paths& clip, Paths& out) {
  Paths raw;
  if (!RawPass(type, subject, clip, ClipperLib::pftEvenOdd, raw)) return false;
  out.clear();
  for (Path& contour : raw) {
    if (!VisitsAVertexTwice(contour)) {
      out.push_back(std::move(contour));
      continue;
    }
    const Paths alone = {std::move(contour)};
    Paths again;
    if (!RawPass(ClipperLib::ctUnion, alone, {}, ClipperLib::pftEvenOdd, again)) return false;
    for (Path& ring : again) out.push_back(std::move(ring));
  }
  return true;
}

// Whether ring r lies inside ring p, which it neither crosses nor overlaps: 1 inside, 0 outside,
// told by the first of some of its vertices, else of the middles of some of its edges, that
// lies more than kClearance from p's boundary. -1 where none does: crossings rounded to the grid
// leave slivers a few steps wide along the rings beside them, lying a step or two across their
// edges, and which side of an edge such a sliver lies on is not told by its points. At most
// kTries vertices and as many middles are tried, spread round the ring, so that a sliver along a
// long ring costs a few readings of it, not one for each of its own vertices.
constexpr long double kClearance = 8;  // grid steps
constexpr size_t kTries = 8;
int InsideRing(const Path& r, const Path& p) {
  auto inside = [&p](long double x, long double y) {
    bool in = false;
    for (size_t k = 0; k < p.size(); ++k) {
      const IntPoint& u = p[k];
      const IntPoint& w = p[(k + 1) % p.size()];
      const long double ux = u.X, uy = u.Y, ex = w.X - ux, ey = w.Y - uy;
      const long double len = ex * ex + ey * ey;
      const long double along = len > 0 ? ((x - ux) * ex + (y - uy) * ey) / len : 0;
      const long double t = std::clamp(along, 0.0L, 1.0L);
      const long double qx = ux + t * ex - x, qy = uy + t * ey - y;
      if (qx * qx + qy * qy <= kClearance * kClearance) return -1;
      const long double side = ex * (y - uy) - ey * (x - ux);
      if ((uy > y) != (w.Y > y) && (side > 0) == (w.Y > u.Y)) in = !in;
    }
    return in ? 1 : 0;
  };
  const size_t n = r.size(), tries = std::min(n, kTries);
  for (size_t t = 0; t < tries; ++t) {
    const IntPoint& v = r[t * n / tries];
    const int in = inside(v.X, v.Y);
    if (in >= 0) return in;
  }
  for (size_t t = 0; t < tries; ++t) {
    const size_t i = t * n / tries;
    const IntPoint& a = r[i];
    const IntPoint& b = r[(i + 1) % n];
    const int in = inside((static_cast<long double>(a.X) + b.X) / 2,
                          (static_cast<long double>(a.Y) + b.Y) / 2);
    if (in >= 0) return in;
  }
  return -1;
}

// The contours of one pass cut at their repeated vertices into rings (none crossing another or
// running inside another's area), turned and laid out as the clipper's tree lists them: each
// outer boundary, then each of its holes followed by the islands in it, depth first. A ring's
// parent is the smallest ring round it, and a ring within an odd number of others is a hole:
// outer boundaries run counter-clockwise, holes clockwise. The clipper's own turns are not
// kept: it turns each contour by whether it starts as a hole, told from the edges to its left
// in the sweep, an order that is arbitrary where contours run along one another (a fan of 59
// vertices run to points a micron apart and back came out with its rings turned, -0.0014943
// for 0.0014943). (A further pass of the clipper would build the tree, but where the rings
// touch along edges its upkeep grows with the square of the rings: 0.35 s for 46 rings of 2,851
// vertices round the pieces of a zig-zag.)
void Nest(const Paths& contours, Paths& out) {
  Paths rings;
  for (const Path& c : contours) SplitAtRepeats(c, rings);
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
  // Parents are placed before their children, so each ring's turn is told as it is placed.
  std::vector<char> hole(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order[k];
    // The latest (smallest) ring of a list, placed before ring i, that holds it or that it lies
    // along (sure false).
    size_t best = kRoot;  // an order index
    bool sure = true;
    auto search = [&](const std::vector<size_t>& list) {
      for (size_t m = list.size(); m-- > 0;) {
        const size_t o = list[m];
        if (best != kRoot && o <= best) return;
        const size_t j = order[o];
        if (!box[j].Holds(box[i])) continue;
        const int in = InsideRing(rings[i], rings[j]);
        if (in != 0) {
          best = o;
          sure = in == 1;
          return;
        }
      }
    };
    const IntPoint& v = rings[i][0];
    search(grid[cell(v.Y, all.y0, all.y1) * cells + cell(v.X, all.x0, all.x1)]);
    search(wide);
    const bool ccw = ClipperLib::Orientation(rings[i]);
    if (best != kRoot) {
      const size_t j = order[best];
      if (sure) {
        parent[i] = j;
        hole[i] = !hole[j];
      } else {
        // A ring lying along j keeps the clipper's turn, and lies in j where that makes it a
        // hole of j or an island in it, else beside it.
        hole[i] = !ccw;
        parent[i] = hole[i] != hole[j] ? j : parent[j];
      }
    }
    if (ccw == (hole[i] != 0)) ClipperLib::ReversePath(rings[i]);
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
