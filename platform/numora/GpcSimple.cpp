#include "platform/numora/GpcSimple.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace gpc_simple {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Wide = __int128;

// Coordinates up to this size keep the exact side tests within 128 bits.
constexpr cInt kMaxCoord = cInt(1) << 60;
// Work beyond this many box tests or point-in-contour steps per edge (plus a constant) is left
// to the clipper, whose sweep does not depend on how the edges are spread.
constexpr size_t kWorkPerEdge = 64;
constexpr size_t kWorkBase = 1 << 16;
// Contours (of the operands, and of the result) are nested by testing each against the others.
constexpr size_t kMaxContours = 256;

// The side of c from the line a -> b: 1 left, -1 right, 0 on it, exactly.
int Side(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  const Wide v = Wide(b.X - a.X) * Wide(c.Y - a.Y) - Wide(b.Y - a.Y) * Wide(c.X - a.X);
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

Wide Cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return Wide(b.X - a.X) * Wide(c.Y - a.Y) - Wide(b.Y - a.Y) * Wide(c.X - a.X);
}

// c, on the line through a and b, lies between them (ends included).
bool Within(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y &&
         c.Y <= std::max(a.Y, b.Y);
}

struct Contour {
  int operand;   // 0 subject, 1 clip
  size_t first;  // its first vertex (and edge) in the shared arrays
  int n;
  cInt box[4];
  long double area;  // twice the signed area
  bool inOther;      // its first vertex lies in the other operand
  bool leftIn;       // its own operand's area lies on its left
};

// Where a contour crosses the other operand's: the edge (by its shared index), how far along it,
// and the crossing.
struct End {
  size_t edge;
  long double t;
  int cross;
};

struct Operands {
  std::vector<IntPoint> pts;
  std::vector<Contour> contours;
  std::vector<int> contourOf;  // by edge
  size_t work = 0, budget = 0;

  const IntPoint& From(size_t e) const { return pts[e]; }
  const IntPoint& To(size_t e) const {
    const Contour& c = contours[size_t(contourOf[e])];
    return e + 1 < c.first + size_t(c.n) ? pts[e + 1] : pts[c.first];
  }
  bool Spent(size_t w) {
    work += w;
    return work > budget;
  }

  int In(const Contour& c, const IntPoint& p) {
    if (p.X < c.box[0] || p.X > c.box[2] || p.Y < c.box[1] || p.Y > c.box[3]) return 0;
    work += size_t(c.n);
    return InRing(pts.data() + c.first, size_t(c.n), p);
  }

  // -1 when p lies on the closed ring of n points, else whether it lies inside (crossing
  // number).
  static int InRing(const IntPoint* r, size_t n, const IntPoint& p) {
    bool in = false;
    for (size_t i = 0; i < n; ++i) {
      const IntPoint& a = r[i];
      const IntPoint& b = r[i + 1 < n ? i + 1 : 0];
      if ((a.Y > p.Y) != (b.Y > p.Y)) {
        const int s = Side(a, b, p);
        if (s == 0) return -1;
        if ((b.Y > a.Y) == (s > 0)) in = !in;
      } else if (Side(a, b, p) == 0 && Within(a, b, p)) {
        return -1;
      }
    }
    return in ? 1 : 0;
  }
};

// Twice the signed area of a closed ring, taken about its first point.
long double RingArea(const IntPoint* r, size_t n) {
  long double a = 0;
  for (size_t i = 1; i + 1 < n; ++i)
    a += (long double)(r[i].X - r[0].X) * (r[i + 1].Y - r[0].Y) -
         (long double)(r[i + 1].X - r[0].X) * (r[i].Y - r[0].Y);
  return a;
}

// The pairs of edges whose boxes meet, from a grid of cells about twice as wide as a typical
// edge; false when the edges are spread so that this would not pay.
template <class F>
bool ForEachNearPair(Operands& ops, F&& pair) {
  const size_t E = ops.pts.size();
  cInt lo[2] = {ops.pts[0].X, ops.pts[0].Y}, hi[2] = {lo[0], lo[1]};
  long double extent = 0;
  for (size_t e = 0; e < E; ++e) {
    const IntPoint& a = ops.From(e);
    const IntPoint& b = ops.To(e);
    lo[0] = std::min(lo[0], a.X);
    lo[1] = std::min(lo[1], a.Y);
    hi[0] = std::max(hi[0], a.X);
    hi[1] = std::max(hi[1], a.Y);
    extent += std::max(std::llabs(b.X - a.X), std::llabs(b.Y - a.Y));
  }
  const long double w = (long double)(hi[0] - lo[0]) + 1, h = (long double)(hi[1] - lo[1]) + 1;
  long double cell = std::max(2 * extent / E, std::sqrt(w * h / (4.0L * E)));
  cell = std::max(cell, std::max(w, h) / 4096);
  const int dim[2] = {int(std::min<long double>(w / cell + 1, 4096)),
                      int(std::min<long double>(h / cell + 1, 4096))};
  auto coord = [&](cInt v, int axis) {
    const int c = int((long double)(v - lo[axis]) / cell);
    return std::clamp(c, 0, dim[axis] - 1);
  };
  std::vector<uint32_t> start(size_t(dim[0]) * size_t(dim[1]) + 1, 0);
  std::vector<std::array<int, 4>> span(E);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint32_t> fill;
    std::vector<uint32_t> items;
    if (pass == 1) {
      for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
      fill.assign(start.begin(), start.end() - 1);
      items.resize(start.back());
    }
    for (size_t e = 0; e < E; ++e) {
      std::array<int, 4>& s = span[e];
      if (pass == 0) {
        const IntPoint& a = ops.From(e);
        const IntPoint& b = ops.To(e);
        s = {coord(std::min(a.X, b.X), 0), coord(std::min(a.Y, b.Y), 1),
             coord(std::max(a.X, b.X), 0), coord(std::max(a.Y, b.Y), 1)};
        if ((s[2] - s[0] + 1) * (s[3] - s[1] + 1) > 64) return false;
      }
      for (int x = s[0]; x <= s[2]; ++x)
        for (int y = s[1]; y <= s[3]; ++y) {
          const size_t c = size_t(x) * size_t(dim[1]) + size_t(y);
          if (pass == 0) ++start[c + 1];
          else items[fill[c]++] = uint32_t(e);
        }
    }
    if (pass == 0) continue;
    std::vector<uint32_t> seen(E, 0);
    for (size_t e = 0; e < E; ++e) {
      const std::array<int, 4>& s = span[e];
      for (int x = s[0]; x <= s[2]; ++x)
        for (int y = s[1]; y <= s[3]; ++y) {
          const size_t c = size_t(x) * size_t(dim[1]) + size_t(y);
          if (ops.Spent(start[c + 1] - start[c])) return false;
          for (uint32_t k = start[c]; k < start[c + 1]; ++k) {
            const size_t f = items[k];
            if (f <= e || seen[f] == e + 1) continue;
            seen[f] = uint32_t(e + 1);
            if (!pair(e, f)) return false;
          }
        }
    }
  }
  return true;
}

// A proper crossing between the operands: the edge on the subject's contour and on the
// clip's, how far along each, and the crossing on the grid.
struct Crossing {
  size_t edge[2];
  long double t[2];
  IntPoint at;
};

// Reading the operands: takes the two operands' paths, gives their contours (a point repeated
// at once taken once, contours of fewer than three points left out) with boxes and areas, and
// the work budget. False when they are not of the kind this path clips: a coordinate beyond
// the exact range, a spike, too many contours or a contour of no area.
bool ReadOperands(const Paths& subject, const Paths& clip, Operands& ops) {
  Path p;
  for (int operand = 0; operand < 2; ++operand)
    for (const Path& given : operand == 0 ? subject : clip) {
      // A point repeated at once (a loop's closing point, say) is one point, as the clipper
      // takes it.
      p.clear();
      for (const IntPoint& q : given)
        if (p.empty() || !(p.back() == q)) p.push_back(q);
      while (p.size() > 1 && p.back() == p.front()) p.pop_back();
      Contour c{operand, ops.pts.size(), int(p.size()), {}, 0, false, false};
      if (c.n < 3) continue;
      c.box[0] = c.box[2] = p[0].X;
      c.box[1] = c.box[3] = p[0].Y;
      for (size_t i = 0; i < p.size(); ++i) {
        const IntPoint& a = p[i];
        const IntPoint& b = p[(i + 1) % p.size()];
        const IntPoint& z = p[(i + 2) % p.size()];
        if (std::llabs(a.X) > kMaxCoord || std::llabs(a.Y) > kMaxCoord) return false;
        // A spike: an edge running back along the one before.
        const Wide dot = Wide(b.X - a.X) * Wide(z.X - b.X) + Wide(b.Y - a.Y) * Wide(z.Y - b.Y);
        if (Side(a, b, z) == 0 && dot <= 0) return false;
        c.box[0] = std::min(c.box[0], a.X);
        c.box[1] = std::min(c.box[1], a.Y);
        c.box[2] = std::max(c.box[2], a.X);
        c.box[3] = std::max(c.box[3], a.Y);
        ops.pts.push_back(a);
        ops.contourOf.push_back(int(ops.contours.size()));
      }
      c.area = RingArea(ops.pts.data() + c.first, size_t(c.n));
      ops.contours.push_back(c);
    }
  if (ops.pts.empty()) return true;
  // Contours are placed against each other one by one: many are left to the sweep.
  if (ops.contours.size() > kMaxContours) return false;
  ops.budget = kWorkPerEdge * ops.pts.size() + kWorkBase;
  for (Contour& c : ops.contours) {
    // A contour of no area (all in a line) has no inside to tell.
    const long double span = (long double)(c.box[2] - c.box[0]) + (c.box[3] - c.box[1]);
    if (!(std::fabs(c.area) > 1e-12L * span * span)) return false;
  }
  return true;
}

// Finding the crossings: takes the contours, gives every proper crossing between the operands.
// False when any two edges touch, overlap, or cross within one operand.
bool FindCrossings(Operands& ops, std::vector<Crossing>& crossings) {
  return ForEachNearPair(ops, [&](size_t e, size_t f) {
    const IntPoint &a = ops.From(e), &b = ops.To(e), &c = ops.From(f), &d = ops.To(f);
    if (std::max(a.X, b.X) < std::min(c.X, d.X) || std::max(c.X, d.X) < std::min(a.X, b.X) ||
        std::max(a.Y, b.Y) < std::min(c.Y, d.Y) || std::max(c.Y, d.Y) < std::min(a.Y, b.Y))
      return true;
    const int ce = ops.contourOf[e], cf = ops.contourOf[f];
    if (ce == cf) {
      // Neighbours meet at their shared vertex only (spikes were refused above).
      const Contour& k = ops.contours[size_t(ce)];
      if (f == e + 1 || (e == k.first && f == k.first + size_t(k.n) - 1)) return true;
    }
    const int s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
    if ((s1 == 0 && Within(a, b, c)) || (s2 == 0 && Within(a, b, d)) ||
        (s3 == 0 && Within(c, d, a)) || (s4 == 0 && Within(c, d, b)))
      return false;  // touching, or overlapping in a line
    if (s1 == s2 || s3 == s4) return true;
    if (ops.contours[size_t(ce)].operand == ops.contours[size_t(cf)].operand) return false;
    // A proper crossing between the operands.
    const bool eFirst = ops.contours[size_t(ce)].operand == 0;
    const Wide d1 = Cross(c, d, a), d2 = Cross(c, d, b);
    const Wide d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    const long double te = (long double)d1 / ((long double)d1 - (long double)d2);
    const long double tf = (long double)d3 / ((long double)d3 - (long double)d4);
    const IntPoint at(std::llroundl(a.X + te * (long double)(b.X - a.X)),
                      std::llroundl(a.Y + te * (long double)(b.Y - a.Y)));
    Crossing x;
    x.edge[0] = eFirst ? e : f;
    x.edge[1] = eFirst ? f : e;
    x.t[0] = eFirst ? te : tf;
    x.t[1] = eFirst ? tf : te;
    x.at = at;
    crossings.push_back(x);
    return true;
  });
}

// Ordering the ends: takes the crossings, gives each contour's crossings in order along it
// (ends) and the range of ends of each contour (endsFrom). False when two crossings on one
// edge lie too close to be told apart on the grid.
bool OrderEnds(const Operands& ops, const std::vector<Crossing>& crossings, std::vector<End>& ends,
               std::vector<size_t>& endsFrom) {
  ends.reserve(2 * crossings.size());
  for (size_t k = 0; k < crossings.size(); ++k)
    for (int s = 0; s < 2; ++s) ends.push_back({crossings[k].edge[s], crossings[k].t[s], int(k)});
  std::sort(ends.begin(), ends.end(), [](const End& x, const End& y) {
    return x.edge < y.edge || (x.edge == y.edge && x.t < y.t);
  });
  for (size_t k = 1; k < ends.size(); ++k)
    if (ends[k].edge == ends[k - 1].edge) {
      const IntPoint &a = ops.From(ends[k].edge), &b = ops.To(ends[k].edge);
      const long double len = std::hypot((long double)(b.X - a.X), (long double)(b.Y - a.Y));
      if ((ends[k].t - ends[k - 1].t) * len < 4) return false;
    }
  endsFrom.assign(ops.contours.size() + 1, ends.size());
  for (size_t k = ends.size(); k-- > 0;) endsFrom[size_t(ops.contourOf[ends[k].edge])] = k;
  for (size_t c = ops.contours.size(); c-- > 0;)
    endsFrom[c] = std::min(endsFrom[c], endsFrom[c + 1]);
  return true;
}

// Placing the contours: takes the contours, gives each whether it starts in the other operand
// and which way its own operand's area lies (contours inside an odd number of their operand's
// others bound holes). False when a first vertex lies on another contour or the work budget
// is spent.
bool PlaceContours(Operands& ops) {
  for (Contour& c : ops.contours) {
    const IntPoint& p = ops.pts[c.first];
    int parity = 0;
    bool in = false;
    for (const Contour& o : ops.contours) {
      if (&o == &c) continue;
      const int at = ops.In(o, p);
      if (at < 0) return false;
      if (o.operand == c.operand) parity ^= at;
      else in = in != (at == 1);
    }
    if (ops.Spent(0)) return false;
    c.inOther = in;
    c.leftIn = (c.area > 0) == (parity == 0);
  }
  return true;
}

// The rules of an operation: the kept pieces run with the result on their left: rule(operand,
// inside) is 1 to keep a piece along its operand's area, -1 against it, 0 to drop it.
// Exclusive-or is the two differences.
using Rule = std::function<int(int, bool)>;
std::vector<Rule> RulesOf(ClipperLib::ClipType op) {
  auto difference = [](int keepOperand) {
    return [keepOperand](int operand, bool inside) {
      if (operand == keepOperand) return inside ? 0 : 1;
      return inside ? -1 : 0;
    };
  };
  std::vector<Rule> rules;
  switch (op) {
    case ClipperLib::ctIntersection:
      rules.push_back([](int, bool in) { return in ? 1 : 0; });
      break;
    case ClipperLib::ctUnion:
      rules.push_back([](int, bool in) { return in ? 0 : 1; });
      break;
    case ClipperLib::ctDifference:
      rules.push_back(difference(0));
      break;
    case ClipperLib::ctXor:
      rules.push_back(difference(0));
      rules.push_back(difference(1));
      break;
  }
  return rules;
}

// Walking one rule's rings: takes the placed contours and their ordered crossings, appends the
// rings of the pieces the rule keeps (a piece is the stretch of a contour from one of its ends
// to the next, or a whole contour that crosses nothing). False when the kept pieces do not
// meet one to one at the crossings.
bool WalkRings(const Operands& ops, const std::vector<Crossing>& crossings,
               const std::vector<End>& ends, const std::vector<size_t>& endsFrom,
               const Rule& rule, Paths& rings) {
  std::vector<int> dir(ends.size(), 0);
  std::vector<int> arriving(crossings.size(), -1), leaving(crossings.size(), -1);
  for (size_t ci = 0; ci < ops.contours.size(); ++ci) {
    const Contour& c = ops.contours[ci];
    const size_t b = endsFrom[ci], e = endsFrom[ci + 1];
    if (b == e) {
      const int r = rule(c.operand, c.inOther);
      if (r == 0) continue;
      Path ring(ops.pts.begin() + std::ptrdiff_t(c.first),
                ops.pts.begin() + std::ptrdiff_t(c.first + size_t(c.n)));
      if ((r > 0) != c.leftIn) std::reverse(ring.begin(), ring.end());
      rings.push_back(std::move(ring));
      continue;
    }
    for (size_t k = b; k < e; ++k) {
      // Past k + 1 - b crossings from the contour's first vertex.
      const bool inside = c.inOther != (((k + 1 - b) & 1) != 0);
      const int r = rule(c.operand, inside);
      if (r == 0) continue;
      const size_t next = k + 1 < e ? k + 1 : b;
      const bool forward = (r > 0) == c.leftIn;
      dir[k] = forward ? 1 : -1;
      const int from = ends[forward ? k : next].cross, to = ends[forward ? next : k].cross;
      if (leaving[size_t(from)] >= 0 || arriving[size_t(to)] >= 0) return false;
      leaving[size_t(from)] = int(k);
      arriving[size_t(to)] = int(k);
    }
  }
  for (size_t x = 0; x < crossings.size(); ++x)
    if ((arriving[x] < 0) != (leaving[x] < 0)) return false;
  // The rings, piece after piece.
  auto nextOf = [&](size_t ci, size_t k) {
    return k + 1 < endsFrom[ci + 1] ? k + 1 : endsFrom[ci];
  };
  std::vector<char> used(ends.size(), 0);
  for (size_t k0 = 0; k0 < ends.size(); ++k0) {
    if (!dir[k0] || used[k0]) continue;
    Path ring;
    for (size_t k = k0; !used[k];) {
      used[k] = 1;
      const size_t ci = size_t(ops.contourOf[ends[k].edge]);
      const Contour& c = ops.contours[ci];
      const size_t next = nextOf(ci, k);
      const End& s = ends[k];
      const End& f = ends[next];
      // The contour's vertices passed between the two ends, in the contour's order.
      const size_t is = s.edge - c.first, fs = f.edge - c.first, n = size_t(c.n);
      size_t count = (fs + n - is) % n;
      if (is == fs && next <= k) count = n;  // round the whole contour back to its edge
      if (dir[k] > 0) {
        ring.push_back(crossings[size_t(s.cross)].at);
        for (size_t j = 1; j <= count; ++j) ring.push_back(ops.pts[c.first + (is + j) % n]);
      } else {
        ring.push_back(crossings[size_t(f.cross)].at);
        for (size_t j = count; j >= 1; --j) ring.push_back(ops.pts[c.first + (is + j) % n]);
      }
      const int at = dir[k] > 0 ? f.cross : s.cross;
      const int go = leaving[size_t(at)];
      if (go < 0) return false;
      k = size_t(go);
    }
    rings.push_back(std::move(ring));
  }
  return true;
}

// Laying out the result: takes the rings, gives them as the clipper lays them out: repeated
// points once, nested by containment, each outer boundary (counter-clockwise) before its holes
// (clockwise) and the islands in them. False when the rings do not nest cleanly (a ring of no
// area, one touching another, or running the wrong way for its depth) or the budget is spent.
bool LayOutRings(Operands& ops, Paths& rings, Paths& result) {
  struct Node {
    long double area;
    cInt box[4];
    int parent = -1;
    int depth = 0;
  };
  std::vector<Path> kept;
  for (Path& r : rings) {
    Path q;
    q.reserve(r.size());
    for (const IntPoint& p : r)
      if (q.empty() || !(q.back() == p)) q.push_back(p);
    while (q.size() > 1 && q.back() == q.front()) q.pop_back();
    if (q.size() >= 3) kept.push_back(std::move(q));
  }
  if (kept.size() > kMaxContours) return false;
  std::vector<Node> nodes(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const Path& r = kept[i];
    Node& n = nodes[i];
    n.area = RingArea(r.data(), r.size());
    n.box[0] = n.box[2] = r[0].X;
    n.box[1] = n.box[3] = r[0].Y;
    for (const IntPoint& a : r) {
      n.box[0] = std::min(n.box[0], a.X);
      n.box[1] = std::min(n.box[1], a.Y);
      n.box[2] = std::max(n.box[2], a.X);
      n.box[3] = std::max(n.box[3], a.Y);
    }
    if (n.area == 0) return false;
  }
  for (size_t i = 0; i < kept.size(); ++i)
    for (size_t j = 0; j < kept.size(); ++j) {
      if (i == j || std::fabs(nodes[j].area) <= std::fabs(nodes[i].area)) continue;
      const Node &a = nodes[i], &b = nodes[j];
      if (a.box[0] < b.box[0] || a.box[2] > b.box[2] || a.box[1] < b.box[1] || a.box[3] > b.box[3])
        continue;
      // A vertex of ring i off ring j tells.
      if (ops.Spent(kept[j].size())) return false;
      int at = -1;
      for (size_t v = 0; v < kept[i].size() && at < 0; ++v)
        at = Operands::InRing(kept[j].data(), kept[j].size(), kept[i][v]);
      if (at < 0) return false;
      if (at == 1) {
        ++nodes[i].depth;
        const int p = nodes[i].parent;
        if (p < 0 || std::fabs(nodes[j].area) < std::fabs(nodes[size_t(p)].area))
          nodes[i].parent = int(j);
      }
    }
  std::vector<std::vector<int>> children(kept.size());
  std::vector<int> roots;
  for (size_t i = 0; i < kept.size(); ++i) {
    // Outer boundaries at even depths run counter-clockwise, holes clockwise.
    if ((nodes[i].depth % 2 == 0) != (nodes[i].area > 0)) return false;
    if (nodes[i].parent < 0) roots.push_back(int(i));
    else children[size_t(nodes[i].parent)].push_back(int(i));
  }
  std::vector<int> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    result.push_back(std::move(kept[size_t(i)]));
    for (auto it = children[size_t(i)].rbegin(); it != children[size_t(i)].rend(); ++it)
      stack.push_back(*it);
  }
  return true;
}

}  // namespace

// The stages in order; each declines (false) what only the clipper's sweep clips correctly.
bool Clip(ClipperLib::ClipType op, const Paths& subject, const Paths& clip, Paths& result) {
  result.clear();
  Operands ops;
  if (!ReadOperands(subject, clip, ops)) return false;
  if (ops.pts.empty()) return true;
  std::vector<Crossing> crossings;
  if (!FindCrossings(ops, crossings)) return false;
  std::vector<End> ends;
  std::vector<size_t> endsFrom;
  if (!OrderEnds(ops, crossings, ends, endsFrom)) return false;
  if (!PlaceContours(ops)) return false;
  Paths rings;
  for (const Rule& rule : RulesOf(op))
    if (!WalkRings(ops, crossings, ends, endsFrom, rule, rings)) return false;
  if (!LayOutRings(ops, rings, result)) {
    result.clear();
    return false;
  }
  return true;
}

}  // namespace gpc_simple
