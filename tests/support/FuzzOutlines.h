// Outlines of lines and arcs decoded from fuzz input, for the geometry targets, and the plain
// geometry their oracles need (distances, winding numbers), written here apart from the code
// under test.
//
// Input: a scale byte (coordinates are multiples of 10^(k - 6) / 1024 for k in 0..12, so from
// about 1e-9 to 3e7 across), a distance byte (the offset, 1/8 to 32 of the scale), a flags byte
// for the target, then vertices, each an op byte and its operands:
//   op bit 7: near the vertex before: two signed bytes in steps of 2^-20 of the scale (edges
//             next to coincident, hairline slivers);
//   op bit 6 (bit 7 clear): a spike, back to the vertex two before, moved by one such step;
//   otherwise: a vertex anywhere, two signed 16-bit coordinates;
//   op bit 5: the section leaving the vertex is an arc: a signed byte, its bulge in 64ths
//             (bulge: tan of a quarter of its sweep, positive counter-clockwise);
//   op bits 0-1 both set: the outline is closed after this vertex and another begins.
// At most three outlines and 256 vertices in all; outlines of fewer than three vertices go.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace fuzzgeo {

struct Vertex {
  double x, y, bulge;
};
using Outline = std::vector<Vertex>;

struct Input {
  std::vector<Outline> outlines;
  double scale = 1;
  double distance = 1;
  uint8_t flags = 0;
  // Largest |coordinate| of any vertex.
  double extent = 0;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Left(size_t n) const { return size_t(end_ - p_) >= n; }
  uint8_t U8() { return p_ < end_ ? *p_++ : 0; }
  int S8() { return int(int8_t(U8())); }
  int S16() {
    const int lo = U8();
    return int(int16_t(uint16_t(lo | (U8() << 8))));
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

inline bool Decode(const uint8_t* data, size_t size, bool arcs, Input& in) {
  Reader r(data, size);
  if (!r.Left(3)) return false;
  in.scale = std::pow(10.0, int(r.U8() % 13) - 6);
  in.distance = in.scale * (1 + r.U8()) / 8.0;
  in.flags = r.U8();
  const double unit = in.scale / 1024.0, hair = in.scale / 1048576.0;
  Outline cur;
  size_t total = 0;
  auto close = [&] {
    if (cur.size() >= 3) in.outlines.push_back(cur);
    cur.clear();
  };
  while (r.Left(1) && total < 256 && in.outlines.size() < 3) {
    const uint8_t op = r.U8();
    Vertex v{0, 0, 0};
    if (op & 0x80) {
      const Vertex b = cur.empty() ? Vertex{0, 0, 0} : cur.back();
      v.x = b.x + r.S8() * hair;
      v.y = b.y + r.S8() * hair;
    } else if (op & 0x40) {
      const Vertex b = cur.size() >= 2 ? cur[cur.size() - 2] : Vertex{0, 0, 0};
      v.x = b.x + hair;
      v.y = b.y;
    } else {
      v.x = r.S16() * unit;
      v.y = r.S16() * unit;
    }
    if (arcs && (op & 0x20)) v.bulge = std::clamp(r.S8() / 64.0, -1.5, 1.5);
    in.extent = std::max({in.extent, std::fabs(v.x), std::fabs(v.y)});
    cur.push_back(v);
    ++total;
    if ((op & 3) == 3) close();
  }
  close();
  return !in.outlines.empty();
}

// An arc section from a to b of the given bulge: its centre, radius, start angle and sweep.
struct ArcOf {
  double c[2], r, a0, sweep;
};
inline bool AsArc(const Vertex& a, const Vertex& b, ArcOf& arc) {
  const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
  if (a.bulge == 0.0 || !(chord > 0)) return false;
  arc.sweep = 4 * std::atan(a.bulge);
  arc.r = chord / (2 * std::fabs(std::sin(arc.sweep / 2)));
  // The centre lies off the chord's middle, to the left for a counter-clockwise arc shorter
  // than a half turn.
  const double h = (1 - a.bulge * a.bulge) / (4 * a.bulge);
  arc.c[0] = (a.x + b.x) / 2 - h * dy;
  arc.c[1] = (a.y + b.y) / 2 + h * dx;
  arc.a0 = std::atan2(a.y - arc.c[1], a.x - arc.c[0]);
  return true;
}

// The arc a polygon edge is a chord of: its circle and the way it turns (+1 counter-clockwise,
// -1 clockwise; 0 for an edge that is a line of the outline).
struct ChordOf {
  double c[2] = {0, 0}, r = 0;
  int turn = 0;
};

// The outline as a polygon: lines as they are, arcs in chords of at most 1/256 of a turn; the
// chords stray from their arcs by less than sag. chords, when given, gets for every edge (from
// vertex i to i + 1) the arc it is a chord of.
inline std::vector<std::array<double, 2>> Polygon(const Outline& o, double& sag,
                                                  std::vector<ChordOf>* chords = nullptr) {
  std::vector<std::array<double, 2>> p;
  if (chords) chords->clear();
  for (size_t i = 0; i < o.size(); ++i) {
    const Vertex& a = o[i];
    const Vertex& b = o[(i + 1) % o.size()];
    p.push_back({a.x, a.y});
    ArcOf arc;
    if (!AsArc(a, b, arc)) {
      if (chords) chords->push_back({});
      continue;
    }
    const int n = std::max(2, int(std::ceil(std::fabs(arc.sweep) / (2 * std::numbers::pi / 256))));
    for (int k = 1; k < n; ++k) {
      const double t = arc.a0 + arc.sweep * k / n;
      p.push_back({arc.c[0] + arc.r * std::cos(t), arc.c[1] + arc.r * std::sin(t)});
    }
    if (chords)
      chords->insert(chords->end(), size_t(n),
                     {{arc.c[0], arc.c[1]}, arc.r, arc.sweep > 0 ? 1 : -1});
    sag = std::max(sag, arc.r * (1 - std::cos(arc.sweep / (2 * n))));
  }
  return p;
}

// What the arc adds to the winding number about (x, y) over its chord from a to b: the arc
// and the chord run back bound the sliver between them, counter-clockwise for an arc turning
// counter-clockwise (it bulges to the chord's right). A chord within a sliver of the outline
// thinner than the chords' sag (two arcs crossing at a shallow angle) otherwise turns the
// winding there.
inline int ArcTerm(const ChordOf& k, const std::array<double, 2>& a, const std::array<double, 2>& b,
                   double x, double y) {
  if (k.turn == 0) return 0;
  // Beyond the circle's box the point is beyond the circle: no distance needed.
  const double dx = x - k.c[0], dy = y - k.c[1];
  if (!(std::fabs(dx) < k.r && std::fabs(dy) < k.r) || !(std::hypot(dx, dy) < k.r)) return 0;
  const double side = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
  return side * k.turn < 0 ? k.turn : 0;
}

// Winding number of a closed polygon about p (crossing signs along a ray to the right).
inline int Winding(const std::vector<std::array<double, 2>>& poly, double x, double y) {
  int w = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const auto& a = poly[i];
    const auto& b = poly[(i + 1) % poly.size()];
    const double side = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    if (a[1] <= y && b[1] > y && side > 0) ++w;
    else if (a[1] > y && b[1] <= y && side < 0) --w;
  }
  return w;
}

inline double SegDist(const std::array<double, 2>& a, const std::array<double, 2>& b, double x,
                      double y) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a[0] + t * dx - x, a[1] + t * dy - y);
}

// Distance from p to a closed polygon.
inline double Dist(const std::vector<std::array<double, 2>>& poly, double x, double y) {
  double d = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) d = std::min(d, SegDist(poly[i], poly[(i + 1) % poly.size()], x, y));
  return d;
}

}  // namespace fuzzgeo
