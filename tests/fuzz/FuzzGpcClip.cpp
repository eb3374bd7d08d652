// The polygon clipper's interface (gpc_polygon_clip) on two decoded polygons of up to three
// contours each (FuzzOutlines.h: contours that cross themselves and each other, spikes,
// near-coincident edges, scales from 1e-9 to 3e7), and its direct path for simple contours
// (gpc_simple::Clip) against the clipper it stands in front of. Oracles: the four operations'
// areas keep the identities |A u B| + |A n B| = |A| + |B|, |A - B| = |A| - |A n B| and
// |A xor B| = |A u B| - |A n B|, with |A| the even-odd area of A alone, measured by a plain
// shoelace over the clipper's union of A with nothing; and wherever the direct path answers, its
// rings have the clipper's area.
//
// Flags byte: the first two bits pick which outline begins the clip operand (1 to 3).
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "platform/numora/Gpc.h"
#include "platform/numora/GpcSimple.h"
#include "tests/support/FuzzOutlines.h"

namespace {

void Fill(gpc_polygon& p, const std::vector<fuzzgeo::Outline>& outlines, size_t from, size_t to) {
  gpc_init_polygon(&p);
  gpc_create_polygon(&p, int(to - from));
  for (size_t k = from; k < to; ++k) {
    gpc_vertex_list& c = p.contour[k - from];
    gpc_create_vertex(&c, int(outlines[k].size()));
    for (size_t i = 0; i < outlines[k].size(); ++i) c.vertex[i] = {outlines[k][i].x, outlines[k][i].y};
  }
}

// Area of a result: outer boundaries add, holes take away.
double Area(const gpc_polygon& p) {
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

double Clip(gpc_op op, gpc_polygon& a, gpc_polygon& b) {
  gpc_polygon r;
  gpc_init_polygon(&r);
  if (!gpc_polygon_clip(op, &a, &b, &r)) {
    fprintf(stderr, "geometry fuzz: a clip of finite input within range failed\n");
    abort();
  }
  const double area = Area(r);
  gpc_free_polygon(&r);
  return area;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgeo::Input in;
  if (!fuzzgeo::Decode(data, size, false, in)) return 0;
  const size_t split = std::min<size_t>(std::max(1, in.flags & 3), in.outlines.size());
  gpc_polygon a, b, none;
  Fill(a, in.outlines, 0, split);
  Fill(b, in.outlines, split, in.outlines.size());
  gpc_init_polygon(&none);
  const double A = Clip(GPC_UNION, a, none), B = Clip(GPC_UNION, b, none);
  const double u = Clip(GPC_UNION, a, b), n = Clip(GPC_INT, a, b);
  const double d = Clip(GPC_DIFF, a, b), x = Clip(GPC_XOR, a, b);
  // Vertices lie on a grid of 2^-32 and crossings are rounded to it: each moves an area by
  // about a grid step times the extent; allow that for every pair of edges.
  const double edges = 256.0;
  const double tol = edges * edges * 4 * (in.extent + 1) / 4294967296.0 + 1e-9 * (A + B);
  auto check = [&](const char* what, double lhs, double rhs) {
    if (!(std::fabs(lhs - rhs) <= tol)) {
      fprintf(stderr, "geometry fuzz: %s: %.17g against %.17g\n", what, lhs, rhs);
      abort();
    }
  };
  check("union and intersection", u + n, A + B);
  check("difference", d, A - n);
  check("exclusive or", x, u - n);
  if (n > std::min(A, B) + tol || u + tol < std::max(A, B)) {
    fprintf(stderr, "geometry fuzz: intersection %.17g or union %.17g out of bounds\n", n, u);
    abort();
  }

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
      fprintf(stderr, "geometry fuzz: direct clip area %.17g, clipper %.17g\n", ad, ar);
      abort();
    }
  }
  gpc_free_polygon(&a);
  gpc_free_polygon(&b);
  return 0;
}
