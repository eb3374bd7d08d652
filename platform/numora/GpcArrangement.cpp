#include "platform/numora/GpcArrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gpc_arrangement {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Wide = __int128;
using UWide = unsigned __int128;

// Differences of coordinates below this stay within 63 bits, and their products within 127.
constexpr cInt kMaxCoord = (cInt(1) << 62) - 1;

// Signed 256-bit integers, two's complement in little-endian words: enough for the product of
// two values under 2^127 and sums of a few such.
struct I256 {
  uint64_t w[4];
};

I256 FromWide(Wide v) {
  const UWide u = static_cast<UWide>(v);
  const uint64_t fill = v < 0 ? ~uint64_t(0) : 0;
  return {{uint64_t(u), uint64_t(u >> 64), fill, fill}};
}

I256 Add(const I256& a, const I256& b) {
  I256 r;
  uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const UWide s = UWide(a.w[i]) + b.w[i] + carry;
    r.w[i] = uint64_t(s);
    carry = uint64_t(s >> 64);
  }
  return r;
}

I256 Negate(const I256& a) {
  I256 r;
  for (int i = 0; i < 4; ++i) r.w[i] = ~a.w[i];
  return Add(r, FromWide(1));
}

I256 Sub(const I256& a, const I256& b) { return Add(a, Negate(b)); }

int Sign(const I256& a) {
  if (a.w[3] >> 63) return -1;
  return (a.w[0] | a.w[1] | a.w[2] | a.w[3]) != 0 ? 1 : 0;
}

// a * b, for |a| and |b| below 2^127.
I256 Mul(Wide a, Wide b) {
  const bool negative = (a < 0) != (b < 0);
  const UWide ua = a < 0 ? -static_cast<UWide>(a) : static_cast<UWide>(a);
  const UWide ub = b < 0 ? -static_cast<UWide>(b) : static_cast<UWide>(b);
  const uint64_t x[2] = {uint64_t(ua), uint64_t(ua >> 64)};
  const uint64_t y[2] = {uint64_t(ub), uint64_t(ub >> 64)};
  I256 r{{0, 0, 0, 0}};
  for (int i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      const UWide p = UWide(x[i]) * y[j] + r.w[i + j] + carry;
      r.w[i + j] = uint64_t(p);
      carry = uint64_t(p >> 64);
    }
    r.w[i + 2] = carry;
  }
  return negative ? Negate(r) : r;
}

Wide Cross(Wide ux, Wide uy, Wide vx, Wide vy) { return ux * vy - uy * vx; }

// The side of c from the line a -> b: 1 left, -1 right, 0 on it.
int Side(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  const Wide v = Cross(Wide(b.X) - a.X, Wide(b.Y) - a.Y, Wide(c.X) - a.X, Wide(c.Y) - a.Y);
  return (v > 0) - (v < 0);
}

// c, on the line through a and b, lies strictly between them.
bool StrictlyWithin(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y &&
         c.Y <= std::max(a.Y, b.Y) && !(c == a) && !(c == b);
}

bool Before(const IntPoint& p, const IntPoint& q) { return p.X < q.X || (p.X == q.X && p.Y < q.Y); }

// round(m * num / den) for 0 < num < den, exactly (halves rounded up).
cInt RoundedProduct(cInt m, Wide num, Wide den) {
  const long double estimate = static_cast<long double>(m) * (static_cast<long double>(num) /
                                                              static_cast<long double>(den));
  cInt q = std::llroundl(estimate);
  // The estimate is within |m| 2^-61 of the exact product: only near a half is it checked.
  const long double off = std::fabs(estimate - std::floor(estimate) - 0.5L);
  if (off > std::fabs(static_cast<long double>(m)) * 0x1p-58L + 0x1p-58L) return q;
  // r = m * num - q * den; the rounding is right when -den <= 2r < den.
  const I256 d = FromWide(den), twoD = Add(d, d);
  const I256 r = Sub(Mul(m, num), Mul(q, den));
  I256 twoR = Add(r, r);
  while (Sign(Sub(twoR, d)) >= 0) {
    ++q;
    twoR = Sub(twoR, twoD);
  }
  while (Sign(Add(twoR, d)) < 0) {
    --q;
    twoR = Add(twoR, twoD);
  }
  return q;
}

struct Segment {
  IntPoint a, b;
  int operand;   // 0 subject, 1 clip
  int from, to;  // ids of its ends (while reading, to is the first segment of its contour)
};

// A point met inside a segment, t = num / den of the way along it (den > 0): where another
// segment crosses it, or an input point lies on it.
struct Stop {
  int segment;
  int vertex;
  double t;
  Wide num, den;
};

// num1 / den1 against num2 / den2 (dens > 0, fractions in [0, 1]), given t1 and t2 for them:
// -1, 0 or 1.
int CompareFractions(double t1, Wide num1, Wide den1, double t2, Wide num2, Wide den2) {
  // Each t is within a few parts in 2^53 of its exact fraction.
  if (std::fabs(t1 - t2) > 1e-15) return t1 < t2 ? -1 : 1;
  return Sign(Sub(Mul(num1, den2), Mul(num2, den1)));
}

bool StopBefore(const Stop& x, const Stop& y) {
  if (x.segment != y.segment) return x.segment < y.segment;
  return CompareFractions(x.t, x.num, x.den, y.t, y.num, y.den) < 0;
}

struct DisjointSets {
  std::vector<int> parent;
  explicit DisjointSets(size_t n) : parent(n) {
    for (size_t i = 0; i < n; ++i) parent[i] = int(i);
  }
  int Find(int i) {
    while (parent[size_t(i)] != i) {
      parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
      i = parent[size_t(i)];
    }
    return i;
  }
  // The smaller id stands for both.
  void Join(int i, int j) {
    i = Find(i);
    j = Find(j);
    if (i != j) parent[size_t(std::max(i, j))] = std::min(i, j);
  }
};

// A piece of the arrangement between two of its vertices (lo < hi), the direction from lo to hi,
// and the parity of the subject's (bit 0) and the clip's (bit 1) segments lying along it.
struct Piece {
  int lo, hi;
  cInt dx, dy;
  int parity;
};

// Directions in counter-clockwise order from the positive x axis.
bool TurnsBefore(cInt ax, cInt ay, cInt bx, cInt by) {
  const bool ha = ay < 0 || (ay == 0 && ax < 0), hb = by < 0 || (by == 0 && bx < 0);
  if (ha != hb) return hb;
  return Cross(ax, ay, bx, by) > 0;
}

class Arrangement {
 public:
  // Reading the operands: takes the paths, gives the segments of positive length and the ids of
  // their ends (the distinct input points, in order). False for a coordinate out of range.
  bool Read(const Paths& subject, const Paths& clip) {
    size_t total = 0;
    for (const Paths* paths : {&subject, &clip})
      for (const Path& path : *paths) total += path.size();
    segs_.reserve(total);
    for (int operand = 0; operand < 2; ++operand)
      for (const Path& path : operand == 0 ? subject : clip) {
        if (path.size() < 3) continue;
        const size_t first = segs_.size();
        for (size_t i = 0; i < path.size(); ++i) {
          const IntPoint& a = path[i];
          const IntPoint& b = path[(i + 1) % path.size()];
          if (std::llabs(a.X) > kMaxCoord || std::llabs(a.Y) > kMaxCoord) return false;
          if (!(a == b)) segs_.push_back({a, b, operand, 0, int(first)});
        }
      }
    // Each segment ends where the next of its contour starts.
    std::vector<int> order(segs_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int i, int j) { return Before(segs_[size_t(i)].a, segs_[size_t(j)].a); });
    points_.reserve(order.size());
    for (const int i : order) {
      if (points_.empty() || !(points_.back() == segs_[size_t(i)].a)) points_.push_back(segs_[size_t(i)].a);
      segs_[size_t(i)].from = int(points_.size()) - 1;
    }
    vertices_ = int(points_.size());
    for (size_t i = 0; i < segs_.size(); ++i) {
      const size_t next = i + 1 < segs_.size() && segs_[i + 1].to == segs_[i].to ? i + 1 : size_t(segs_[i].to);
      segs_[i].to = segs_[next].from;
    }
    return true;
  }

  // Finding the stops: takes the segments, gives every crossing (a new vertex, a stop on each of
  // its two segments) and every input point lying inside a segment (a stop on it), from a sweep
  // in x over the segments' boxes.
  void FindStops() {
    const size_t n = segs_.size();
    stops_.reserve(4 * n);
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = int(i);
    auto lowX = [&](int i) { return std::min(segs_[size_t(i)].a.X, segs_[size_t(i)].b.X); };
    auto highX = [&](int i) { return std::max(segs_[size_t(i)].a.X, segs_[size_t(i)].b.X); };
    std::sort(order.begin(), order.end(), [&](int i, int j) { return lowX(i) < lowX(j); });
    std::vector<int> active;
    for (const int i : order) {
      const cInt x = lowX(i);
      size_t kept = 0;
      for (const int j : active)
        if (highX(j) >= x) active[kept++] = j;
      active.resize(kept);
      const Segment& s = segs_[size_t(i)];
      const cInt y0 = std::min(s.a.Y, s.b.Y), y1 = std::max(s.a.Y, s.b.Y);
      for (const int j : active) {
        const Segment& o = segs_[size_t(j)];
        if (std::max(o.a.Y, o.b.Y) < y0 || std::min(o.a.Y, o.b.Y) > y1) continue;
        Meet(i, j);
      }
      active.push_back(i);
    }
  }

  // Making the pieces: takes the stops, gives them in order along each segment, stops at one
  // place taken as one vertex (the input point's where there is one), and the pieces between
  // consecutive vertices along every segment, those lying on one another taken once with the
  // parities of their segments; for each segment, its chain of vertices and the piece leaving
  // each.
  void MakePieces() {
    std::sort(stops_.begin(), stops_.end(), StopBefore);
    DisjointSets same(static_cast<size_t>(vertices_));
    for (size_t k = 1; k < stops_.size(); ++k) {
      const Stop &x = stops_[k - 1], &y = stops_[k];
      if (x.segment == y.segment && CompareFractions(x.t, x.num, x.den, y.t, y.num, y.den) == 0)
        same.Join(x.vertex, y.vertex);
    }
    struct Raw {
      Piece piece;
      size_t link;  // its place in chain_
    };
    std::vector<Raw> raws;
    raws.reserve(segs_.size() + stops_.size());
    chain_.reserve(2 * segs_.size() + stops_.size());
    chainFrom_.assign(segs_.size() + 1, 0);
    size_t k = 0;
    for (size_t i = 0; i < segs_.size(); ++i) {
      const Segment& s = segs_[i];
      chainFrom_[i] = chain_.size();
      chain_.push_back({-1, -1});
      int last = s.from;
      auto add = [&](int v, int stop) {
        if (v == last) return;
        const cInt dx = s.b.X - s.a.X, dy = s.b.Y - s.a.Y;
        const bool up = last < v;
        raws.push_back({{std::min(last, v), std::max(last, v), up ? dx : -dx, up ? dy : -dy,
                         1 << s.operand},
                        chain_.size() - 1});
        chain_.push_back({stop, -1});
        last = v;
      };
      for (; k < stops_.size() && stops_[k].segment == int(i); ++k)
        add(same.Find(stops_[k].vertex), int(k));
      add(s.to, -1);
    }
    chainFrom_[segs_.size()] = chain_.size();
    std::vector<std::pair<uint64_t, size_t>> byEnds(raws.size());
    for (size_t j = 0; j < raws.size(); ++j)
      byEnds[j] = {uint64_t(raws[j].piece.lo) << 32 | uint64_t(raws[j].piece.hi), j};
    std::sort(byEnds.begin(), byEnds.end());
    pieces_.reserve(raws.size());
    for (const auto& [ends, j] : byEnds) {
      const Raw& r = raws[j];
      const Piece& p = r.piece;
      if (!pieces_.empty() && pieces_.back().lo == p.lo && pieces_.back().hi == p.hi)
        pieces_.back().parity ^= p.parity;
      else
        pieces_.push_back(p);
      chain_[r.link].piece = int(pieces_.size()) - 1;
    }
    // Where each crossing vertex lies: a stop of the vertex standing for it.
    where_.assign(size_t(vertices_) - points_.size(), -1);
    for (size_t j = 0; j < stops_.size(); ++j) {
      const int v = same.Find(stops_[j].vertex);
      if (v >= int(points_.size()) && where_[size_t(v) - points_.size()] < 0)
        where_[size_t(v) - points_.size()] = int(j);
    }
  }

  // Tracing the faces: takes the pieces, gives each vertex's outgoing half pieces in
  // counter-clockwise order and each half piece's face: the cycle of half pieces that runs round
  // it with the face on the left, each half piece followed by the one leaving its end next
  // clockwise from its own reverse.
  void TraceFaces() {
    const size_t halves = 2 * pieces_.size();
    start_.assign(size_t(vertices_) + 1, 0);
    for (const Piece& p : pieces_) {
      ++start_[size_t(p.lo) + 1];
      ++start_[size_t(p.hi) + 1];
    }
    for (size_t v = 1; v < start_.size(); ++v) start_[v] += start_[v - 1];
    out_.resize(halves);
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (size_t h = 0; h < halves; ++h) out_[size_t(fill[size_t(Origin(int(h)))]++)] = int(h);
    for (size_t v = 0; v + 1 < start_.size(); ++v)
      std::sort(out_.begin() + start_[v], out_.begin() + start_[v + 1], [&](int g, int h) {
        cInt gx, gy, hx, hy;
        Direction(g, gx, gy);
        Direction(h, hx, hy);
        return TurnsBefore(gx, gy, hx, hy);
      });
    at_.resize(halves);
    for (size_t v = 0; v + 1 < start_.size(); ++v)
      for (int k = start_[v]; k < start_[v + 1]; ++k) at_[size_t(out_[size_t(k)])] = k;
    face_.assign(halves, -1);
    faces_ = 0;
    for (size_t h0 = 0; h0 < halves; ++h0) {
      if (face_[h0] >= 0) continue;
      for (int h = int(h0); face_[size_t(h)] < 0; h = Next(h, false)) face_[size_t(h)] = faces_;
      ++faces_;
    }
  }

  // Placing the parts: takes the faces, gives each the parities of the subject and the clip
  // about it, and for each connected part of the arrangement its outer face (the one round it)
  // and the face of another part it lies in, if any. Faces across a piece differ by its
  // parity; each part is placed by a ray west from its leftmost (then lowest) input point,
  // which crosses only other parts.
  void PlaceParts() {
    DisjointSets parts(static_cast<size_t>(vertices_));
    for (const Piece& p : pieces_) parts.Join(p.lo, p.hi);
    std::vector<int> west(size_t(vertices_), -1);  // by part: its leftmost, lowest input point
    for (int v = 0; v < int(points_.size()); ++v) {
      if (start_[size_t(v)] == start_[size_t(v) + 1]) continue;
      int& w = west[size_t(parts.Find(v))];
      if (w < 0 || Before(points_[size_t(v)], points_[size_t(w)])) w = v;
    }
    std::vector<int> queries;
    for (const int w : west)
      if (w >= 0) queries.push_back(w);
    std::vector<int> parity, within;
    CastRays(queries, parity, within);
    label_.assign(size_t(faces_), -1);
    std::vector<int> faceHalf(size_t(faces_), -1);
    for (size_t h = 0; h < face_.size(); ++h)
      if (faceHalf[size_t(face_[h])] < 0) faceHalf[size_t(face_[h])] = int(h);
    std::vector<int> queue;
    for (size_t q = 0; q < queries.size(); ++q) {
      // Every piece leaves the leftmost point eastwards or straight up; the face west of it is
      // left of the last of them counter-clockwise from straight down.
      const int v = queries[q];
      int best = out_[size_t(start_[size_t(v)])];
      for (int k = start_[size_t(v)] + 1; k < start_[size_t(v) + 1]; ++k) {
        cInt bx, by, hx, hy;
        Direction(best, bx, by);
        Direction(out_[size_t(k)], hx, hy);
        if (Cross(bx, by, hx, hy) > 0) best = out_[size_t(k)];
      }
      const int f = face_[size_t(best)];
      label_[size_t(f)] = parity[q];
      queue.push_back(f);
      outerFaces_.push_back({f, within[q]});
    }
    while (!queue.empty()) {
      const int f = queue.back();
      queue.pop_back();
      const int h0 = faceHalf[size_t(f)];
      int h = h0;
      do {
        const int g = face_[size_t(h ^ 1)];
        if (label_[size_t(g)] < 0) {
          label_[size_t(g)] = label_[size_t(f)] ^ pieces_[size_t(h / 2)].parity;
          queue.push_back(g);
        }
        h = Next(h, false);
      } while (h != h0);
    }
  }

  // Tracing the result: takes the placed faces, gives the rings of the half pieces with the
  // result on their left and something else on their right, each followed by the first such
  // half piece leaving its end clockwise from its reverse, a ring that comes back to a vertex
  // cut there into rings that touch without crossing; each ring's turn (counter-clockwise
  // round the result, or clockwise round a hole), its parent (the ring round the area beyond
  // it: areas of faces joined across every piece no ring runs along, and each part's outer face
  // joined with the face it lies in), laid out depth first with their vertices on the grid. A
  // crossing the boundary runs straight through along one line is left out; a ring that the
  // grid takes to no area, or turns the other way, is dropped with the rings inside it.
  void TraceResult(ClipperLib::ClipType op, Paths& rings, std::vector<char>& holes) {
    MarkBoundary(op);
    const std::vector<std::vector<int>> loops = BoundaryRings();
    std::vector<char> ccw;
    std::vector<std::vector<int>> children;
    std::vector<int> roots;
    NestRings(loops, ccw, children, roots);
    LayOutRings(loops, ccw, children, roots, rings, holes);
  }

  // Takes the faces' labels and the operation; gives bound_, the half pieces with the result on
  // their left and something else on their right.
  void MarkBoundary(ClipperLib::ClipType op) {
    std::vector<char> in(static_cast<size_t>(faces_));
    for (int f = 0; f < faces_; ++f) {
      const int l = std::max(label_[size_t(f)], 0);
      const bool a = (l & 1) != 0, b = (l & 2) != 0;
      switch (op) {
        case ClipperLib::ctIntersection: in[size_t(f)] = a && b; break;
        case ClipperLib::ctUnion: in[size_t(f)] = a || b; break;
        case ClipperLib::ctDifference: in[size_t(f)] = a && !b; break;
        case ClipperLib::ctXor: in[size_t(f)] = a != b; break;
      }
    }
    bound_.assign(face_.size(), 0);
    for (size_t h = 0; h < face_.size(); ++h)
      bound_[h] = in[size_t(face_[h])] && !in[size_t(face_[h ^ 1])];
  }

  // Takes bound_; gives the rings as half pieces, each cycle of the boundary cut where it comes
  // back to a vertex.
  std::vector<std::vector<int>> BoundaryRings() const {
    std::vector<std::vector<int>> loops;
    std::vector<char> used(face_.size(), 0);
    std::vector<int> cycle, stack, seen(size_t(vertices_), -1);
    for (size_t h0 = 0; h0 < face_.size(); ++h0) {
      if (!bound_[h0] || used[h0]) continue;
      cycle.clear();
      for (int h = int(h0); !used[size_t(h)]; h = Next(h, true)) {
        used[size_t(h)] = 1;
        cycle.push_back(h);
      }
      // Cut where it comes back to a vertex: the half pieces since it left it close a ring.
      stack.clear();
      for (const int h : cycle) {
        const int v = Origin(h);
        if (seen[size_t(v)] >= 0) {
          const size_t from = size_t(seen[size_t(v)]);
          loops.emplace_back(stack.begin() + std::ptrdiff_t(from), stack.end());
          for (size_t j = from; j < stack.size(); ++j) seen[size_t(Origin(stack[j]))] = -1;
          stack.resize(from);
        }
        seen[size_t(v)] = int(stack.size());
        stack.push_back(h);
      }
      for (const int h : stack) seen[size_t(Origin(h))] = -1;
      if (!stack.empty()) loops.push_back(stack);
    }
    return loops;
  }

  // Takes the rings; gives each ring's turn (ccw), and the rings inside each ring (children)
  // and inside none (roots), by the areas of faces beyond the rings.
  void NestRings(const std::vector<std::vector<int>>& loops, std::vector<char>& ccw,
                 std::vector<std::vector<int>>& children, std::vector<int>& roots) const {
    DisjointSets areas(static_cast<size_t>(faces_) + 1);
    const int unbounded = faces_;
    for (size_t p = 0; p < pieces_.size(); ++p)
      if (!bound_[2 * p] && !bound_[2 * p + 1]) areas.Join(face_[2 * p], face_[2 * p + 1]);
    for (const auto& [outer, within] : outerFaces_) areas.Join(outer, within >= 0 ? within : unbounded);
    const size_t n = loops.size();
    ccw.assign(n, 0);
    std::vector<int> ringOf(static_cast<size_t>(faces_) + 1, -1), parent(n, -1);
    for (size_t r = 0; r < n; ++r) {
      ccw[r] = Turns(loops[r]) > 0;
      const int h = loops[r][0];
      // Inside a ring counter-clockwise round the result lies its left.
      const int inside = areas.Find(face_[size_t(ccw[r] ? h : h ^ 1)]);
      if (ringOf[size_t(inside)] < 0) ringOf[size_t(inside)] = int(r);
    }
    children.assign(n, {});
    for (size_t r = 0; r < n; ++r) {
      const int h = loops[r][0];
      const int beyond = areas.Find(face_[size_t(ccw[r] ? h ^ 1 : h)]);
      parent[r] = beyond == areas.Find(unbounded) ? -1 : ringOf[size_t(beyond)];
      (parent[r] < 0 ? roots : children[size_t(parent[r])]).push_back(int(r));
    }
  }

  // Takes the rings and their nesting; gives them placed on the grid, depth first, each ring
  // before the rings inside it, with holes saying which turn clockwise; a ring with no area or
  // the wrong turn on the grid is dropped with the rings inside it.
  void LayOutRings(const std::vector<std::vector<int>>& loops, const std::vector<char>& ccw,
                   const std::vector<std::vector<int>>& children, std::vector<int> roots,
                   Paths& rings, std::vector<char>& holes) {
    std::reverse(roots.begin(), roots.end());
    std::vector<int> stack = std::move(roots);
    Path ring;
    while (!stack.empty()) {
      const size_t r = size_t(stack.back());
      stack.pop_back();
      Place(loops[r], ring);
      const double area = ring.size() >= 3 ? ClipperLib::Area(ring) : 0;
      if (area == 0 || (area > 0) != (ccw[r] != 0)) continue;
      rings.push_back(ring);
      holes.push_back(ccw[r] ? 0 : 1);
      stack.insert(stack.end(), children[r].rbegin(), children[r].rend());
    }
  }

 private:
  struct Link {
    int stop;   // the stop at this vertex of the chain (-1 at the segment's ends)
    int piece;  // the piece leaving it along the segment (-1 at the last)
  };

  // Where segments i and j meet other than at a shared end.
  void Meet(int i, int j) {
    const Segment& s = segs_[size_t(i)];
    const Segment& o = segs_[size_t(j)];
    const IntPoint &a = s.a, &b = s.b, &c = o.a, &e = o.b;
    const int o1 = Side(a, b, c), o2 = Side(a, b, e);
    if (o1 * o2 > 0) return;
    const int o3 = Side(c, e, a), o4 = Side(c, e, b);
    if (o3 * o4 > 0) return;
    if (o1 * o2 < 0 && o3 * o4 < 0) {
      // a + t (b - a) = c + u (e - c), with t = ((c - a) x (e - c)) / D and
      // u = ((c - a) x (b - a)) / D for D = (b - a) x (e - c).
      const Wide bax = Wide(b.X) - a.X, bay = Wide(b.Y) - a.Y;
      const Wide ecx = Wide(e.X) - c.X, ecy = Wide(e.Y) - c.Y;
      const Wide cax = Wide(c.X) - a.X, cay = Wide(c.Y) - a.Y;
      Wide d = Cross(bax, bay, ecx, ecy), t = Cross(cax, cay, ecx, ecy);
      Wide u = Cross(cax, cay, bax, bay);
      if (d < 0) d = -d, t = -t, u = -u;
      const int v = vertices_++;
      AddStop(i, v, t, d);
      AddStop(j, v, u, d);
      return;
    }
    // Touching or overlapping along a line: an end of one inside the other.
    if (o1 == 0 && StrictlyWithin(a, b, c)) AddPointStop(i, o.from, c);
    if (o2 == 0 && StrictlyWithin(a, b, e)) AddPointStop(i, o.to, e);
    if (o3 == 0 && StrictlyWithin(c, e, a)) AddPointStop(j, s.from, a);
    if (o4 == 0 && StrictlyWithin(c, e, b)) AddPointStop(j, s.to, b);
  }

  void AddStop(int segment, int vertex, Wide num, Wide den) {
    const double t = static_cast<double>(num) / static_cast<double>(den);
    stops_.push_back({segment, vertex, t, num, den});
  }

  void AddPointStop(int segment, int vertex, const IntPoint& p) {
    const Segment& s = segs_[size_t(segment)];
    const Wide dx = Wide(s.b.X) - s.a.X, dy = Wide(s.b.Y) - s.a.Y;
    AddStop(segment, vertex, (Wide(p.X) - s.a.X) * dx + (Wide(p.Y) - s.a.Y) * dy, dx * dx + dy * dy);
  }

  // Half piece 2p runs from lo to hi, 2p + 1 back.
  int Origin(int h) const {
    const Piece& p = pieces_[size_t(h / 2)];
    return h % 2 == 0 ? p.lo : p.hi;
  }
  void Direction(int h, cInt& x, cInt& y) const {
    const Piece& p = pieces_[size_t(h / 2)];
    x = h % 2 == 0 ? p.dx : -p.dx;
    y = h % 2 == 0 ? p.dy : -p.dy;
  }

  // The half piece after h round its face (or, boundary, round the result), leaving h's end.
  // Round the result one is met before h's reverse comes round again; should none be, the
  // reverse is taken, so that a trace still ends.
  int Next(int h, bool boundary) const {
    const int v = Origin(h ^ 1);
    const int back = at_[size_t(h ^ 1)];
    int k = back;
    do {
      k = k == start_[size_t(v)] ? start_[size_t(v) + 1] - 1 : k - 1;
    } while (boundary && k != back && !bound_[size_t(out_[size_t(k)])]);
    return out_[size_t(k)];
  }

  // How many times the directions of a closed run of half pieces turn round: 1 for a ring that
  // neither crosses nor touches itself run counter-clockwise, -1 clockwise. No half piece runs
  // straight back along the one before (the two would be one piece, its halves not both on a
  // boundary), so each turn is under a half turn, and is counted where it passes the x axis.
  int Turns(const std::vector<int>& loop) const {
    int turns = 0;
    for (size_t k = 0; k < loop.size(); ++k) {
      cInt ax, ay, bx, by;
      Direction(loop[k], ax, ay);
      Direction(loop[(k + 1) % loop.size()], bx, by);
      const Wide c = Cross(ax, ay, bx, by);
      if (c > 0 && TurnsBefore(bx, by, ax, ay)) ++turns;
      if (c < 0 && TurnsBefore(ax, ay, bx, by)) --turns;
    }
    return turns;
  }

  // For each query point (an input point), a ray west from it at a height above it by less than
  // anything else: the parities of the subject's and the clip's segments it crosses (bits 0 and
  // 1), and the face the nearest of them bounds on its east (-1 when it crosses none). Segments
  // through the point are not crossed. A sweep upwards over the segments' spans in y.
  void CastRays(const std::vector<int>& queries, std::vector<int>& parity,
                std::vector<int>& within) const {
    std::vector<int> byY(queries.size()), segs(segs_.size());
    for (size_t q = 0; q < queries.size(); ++q) byY[q] = int(q);
    std::sort(byY.begin(), byY.end(), [&](int p, int q) {
      return points_[size_t(queries[size_t(p)])].Y < points_[size_t(queries[size_t(q)])].Y;
    });
    for (size_t i = 0; i < segs_.size(); ++i) segs[i] = int(i);
    auto lowY = [&](int i) { return std::min(segs_[size_t(i)].a.Y, segs_[size_t(i)].b.Y); };
    auto highY = [&](int i) { return std::max(segs_[size_t(i)].a.Y, segs_[size_t(i)].b.Y); };
    std::sort(segs.begin(), segs.end(), [&](int i, int j) { return lowY(i) < lowY(j); });
    parity.assign(queries.size(), 0);
    within.assign(queries.size(), -1);
    std::vector<int> active;
    size_t next = 0;
    for (const int q : byY) {
      const IntPoint& p = points_[size_t(queries[size_t(q)])];
      while (next < segs.size() && lowY(segs[next]) <= p.Y) active.push_back(segs[next++]);
      size_t kept = 0;
      int nearest = -1;
      for (const int i : active) {
        if (highY(i) <= p.Y) continue;
        active[kept++] = i;
        const Segment& s = segs_[size_t(i)];
        // Spanning p's height half open; p lies right of the segment run upwards.
        const bool up = s.a.Y < s.b.Y;
        if (Side(up ? s.a : s.b, up ? s.b : s.a, p) >= 0) continue;
        parity[size_t(q)] ^= 1 << s.operand;
        if (nearest < 0 || EastOf(i, nearest, p.Y)) nearest = i;
      }
      active.resize(kept);
      if (nearest >= 0) within[size_t(q)] = FaceEastOf(nearest, p.Y);
    }
  }

  // Segment i lies east of segment j just above height y, both spanning it.
  bool EastOf(int i, int j, cInt y) const {
    // x(y) = (a.X dy + dx (y - a.Y)) / dy with dy > 0, each numerator under 2^127.
    auto at = [&](int k, Wide& num, Wide& den, Wide& dx) {
      const Segment& s = segs_[size_t(k)];
      const bool up = s.a.Y < s.b.Y;
      const IntPoint& a = up ? s.a : s.b;
      const IntPoint& b = up ? s.b : s.a;
      den = Wide(b.Y) - a.Y;
      dx = Wide(b.X) - a.X;
      num = Wide(a.X) * den + dx * (Wide(y) - a.Y);
    };
    Wide ni, di, xi, nj, dj, xj;
    at(i, ni, di, xi);
    at(j, nj, dj, xj);
    const int c = Sign(Sub(Mul(ni, dj), Mul(nj, di)));
    if (c != 0) return c > 0;
    // Through one point at y: the one leaning further east above it.
    return xi * dj > xj * di;
  }

  // The face just east of segment i just above height y, which it spans.
  int FaceEastOf(int i, cInt y) const {
    const Segment& s = segs_[size_t(i)];
    const bool up = s.a.Y < s.b.Y;
    // How far along: (y - a.Y) / (b.Y - a.Y), positive denominator.
    const Wide num = up ? Wide(y) - s.a.Y : Wide(s.a.Y) - y;
    const Wide den = up ? Wide(s.b.Y) - s.a.Y : Wide(s.a.Y) - s.b.Y;
    const double t = static_cast<double>(num) / static_cast<double>(den);
    // The chain's inner vertices before that point: at or before it when the segment runs up
    // (the piece just above the height leaves there), strictly before when it runs down.
    const size_t first = chainFrom_[size_t(i)], last = chainFrom_[size_t(i) + 1] - 1;
    size_t lo = first + 1, hi = last;  // inner vertices: [first + 1, last)
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      const Stop& st = stops_[size_t(chain_[mid].stop)];
      const int c = CompareFractions(st.t, st.num, st.den, t, num, den);
      if (c < 0 || (c == 0 && up)) lo = mid + 1;
      else hi = mid;
    }
    const int p = chain_[lo - 1].piece;
    // Of its two halves, the one running down has the east on its left.
    return face_[size_t(2 * p + (pieces_[size_t(p)].dy < 0 ? 0 : 1))];
  }

  // A ring's vertices on the grid, a crossing passed straight through left out, each point once.
  void Place(const std::vector<int>& loop, Path& ring) const {
    ring.clear();
    for (size_t k = 0; k < loop.size(); ++k) {
      const int h = loop[k], before = loop[(k + loop.size() - 1) % loop.size()];
      const int v = Origin(h);
      if (v >= int(points_.size())) {
        cInt ax, ay, bx, by;
        Direction(before, ax, ay);
        Direction(h, bx, by);
        if (Cross(ax, ay, bx, by) == 0 && Wide(ax) * bx + Wide(ay) * by > 0) continue;
      }
      const IntPoint p = PointOf(v);
      if (ring.empty() || !(ring.back() == p)) ring.push_back(p);
    }
    while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  }

  IntPoint PointOf(int v) const {
    if (v < int(points_.size())) return points_[size_t(v)];
    const Stop& s = stops_[size_t(where_[size_t(v) - points_.size()])];
    const Segment& g = segs_[size_t(s.segment)];
    return IntPoint(g.a.X + RoundedProduct(g.b.X - g.a.X, s.num, s.den),
                    g.a.Y + RoundedProduct(g.b.Y - g.a.Y, s.num, s.den));
  }

  std::vector<Segment> segs_;
  std::vector<IntPoint> points_;  // the input points, sorted: ids 0 to size - 1
  int vertices_ = 0;              // input points, then crossings
  std::vector<Stop> stops_;
  std::vector<int> where_;  // by crossing vertex (less the input points): a stop there
  std::vector<Link> chain_;  // each segment's vertices in order, from chainFrom_[segment]
  std::vector<size_t> chainFrom_;
  std::vector<Piece> pieces_;
  std::vector<int> start_, out_, at_;  // outgoing half pieces by vertex; each one's place there
  std::vector<int> face_;              // by half piece
  int faces_ = 0;
  std::vector<int> label_;  // by face: parities of subject and clip
  std::vector<std::pair<int, int>> outerFaces_;  // by part: its outer face, the face it lies in
  std::vector<char> bound_;  // by half piece: the result on its left only
};

}  // namespace

bool Clip(ClipperLib::ClipType op, const Paths& subject, const Paths& clip, Paths& rings,
          std::vector<char>& holes) {
  rings.clear();
  holes.clear();
  Arrangement arrangement;
  if (!arrangement.Read(subject, clip)) return false;
  arrangement.FindStops();
  arrangement.MakePieces();
  arrangement.TraceFaces();
  arrangement.PlaceParts();
  arrangement.TraceResult(op, rings, holes);
  return true;
}

}  // namespace gpc_arrangement
