// Meshes as machinists bring them, built in code: a terrain scan whose tiles overlap along their
// seams (three and four faces on an edge), holes and a ragged outline, triangles wound the wrong
// way, duplicates and slivers, and an open model with vertical and near-vertical walls. All are
// seeded and deterministic. With them the depth measure for toolpaths over such meshes: every
// move sampled along its length against an exact drop-cutter over the triangles, a sample's depth
// being the smaller of how far it lies under the drop height and how far sideways the cutter
// clears at its height, so that a sliver at a cliff or an open edge does not count its height.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "db/DbPathGroup.h"
#include "geometry/shapes3d/GeCombCurve3d.h"
#include "geometry/surfaces/GeMesh.h"
#include "platform/numora/StrP3D.h"
#include "platform/vurode/Tool.h"
#include "support/MeshOracle.h"

namespace defect {

using oracle::P3;

// Uniform in [-1, 1], the same for the same (seed, i, j) on every machine.
inline double Noise(unsigned seed, long i, long j) {
  uint64_t z = (uint64_t(seed) + 1) * 0x9E3779B97F4A7C15ull ^ uint64_t(i) * 0xBF58476D1CE4E5B9ull ^
               uint64_t(j) * 0x94D049BB133111EBull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return double(z >> 11) / 4503599627370496.0 - 1.0;
}

// A grid of nodes (i, j) at (xs[i], ys[j]) with a height per node; cells (i, j) between nodes i,
// i + 1 and j, j + 1.
struct Grid {
  std::vector<double> xs, ys;
  std::function<double(int i, int j)> z;
};

// Mesh of the grid's cells for which keep(i, j) holds, two triangles per cell split along the
// diagonal (i, j)-(i+1, j+1), or the other one where other(i, j) holds; counter-clockwise seen
// from above. Only the nodes of kept cells become vertices.
inline std::unique_ptr<CGeMesh> GridMesh(const Grid& g, const std::function<bool(int, int)>& keep,
                                         const std::function<bool(int, int)>& other = nullptr) {
  auto m = std::make_unique<CGeMesh>();
  const int nx = int(g.xs.size()) - 1, ny = int(g.ys.size()) - 1;
  std::vector<int> index((nx + 1) * (ny + 1), -1);
  auto node = [&](int i, int j) {
    int& k = index[j * (nx + 1) + i];
    if (k < 0) {
      k = int(m->vertices.size());
      m->vertices.emplace_back(float(g.xs[i]), float(g.ys[j]), float(g.z(i, j)));
    }
    return k;
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (!keep(i, j)) continue;
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if (other && other(i, j)) {
        m->faces.push_back({{a, b, d}});
        m->faces.push_back({{b, c, d}});
      } else {
        m->faces.push_back({{a, b, c}});
        m->faces.push_back({{a, c, d}});
      }
    }
  m->CalcBox();
  return m;
}

// Node coordinates from lo to hi in n equal steps.
inline std::vector<double> Even(double lo, double hi, int n) {
  std::vector<double> v(n + 1);
  for (int i = 0; i <= n; ++i) v[i] = lo + (hi - lo) * i / n;
  return v;
}

// A scanned terrain over [-half, half]^2 in n x n cells: two overlapping hills on a wave, a steep
// flank, and every node jittered by up to `jitter` (steep noisy slopes at the cell size).
inline Grid Terrain(unsigned seed, double half, int n, double jitter) {
  Grid g;
  g.xs = g.ys = Even(-half, half, n);
  const std::vector<double> xs = g.xs, ys = g.ys;
  g.z = [=](int i, int j) {
    const double x = xs[i], y = ys[j];
    return 2.5 * std::sin(x / 4.0) * std::cos(y / 5.5) +
           4.0 * std::exp(-((x - 4) * (x - 4) + y * y) / 25.0) +
           3.0 / (1.0 + std::exp(-(x + y + 6) * 2.5)) + jitter * Noise(seed, i, j);
  };
  return g;
}

// Variations of a terrain as real files bring it; each may be combined with the others.
struct Defects {
  int tiles = 0;          // tiles per side overlapping by one cell along their seams (0: one piece)
  double ragged = 0;      // cells cut from the outline: up to this many, varying along it
  int holes = 0;          // blobs of missing cells inside
  double flipped = 0;     // share of triangles wound the wrong way
  double duplicated = 0;  // share of triangles repeated (half of them reversed)
  double slivers = 0;     // share of cells whose diagonal carries a sliver and a T-junction
};

// The terrain with the defects asked for, as one mesh (as read from one file). Tiles keep
// vertices of their own, so that their seams meet only by position; every other tile runs its
// diagonals the other way, so that the overlapping cells hold crossing triangles too.
inline std::unique_ptr<CGeMesh> Scan(const Grid& g, unsigned seed, const Defects& d) {
  const int nx = int(g.xs.size()) - 1, ny = int(g.ys.size()) - 1;
  // Cells cut from the outline: a depth that wanders along each side, and notches.
  auto depthAt = [&](int side, int k) {
    if (d.ragged <= 0) return 0;
    const double w = 0.5 + 0.5 * std::sin(k * 0.7 + side) * std::cos(k * 0.23 + 2 * side);
    const double notch = Noise(seed + 11, side, k) > 0.8 ? 2 : 0;
    return int(std::lround(d.ragged * w + notch));
  };
  std::vector<std::array<double, 3>> holes;  // centre (cell units) and radius
  for (int h = 0; h < d.holes; ++h)
    holes.push_back({nx * (0.5 + 0.35 * Noise(seed + 21, h, 0)),
                     ny * (0.5 + 0.35 * Noise(seed + 22, h, 0)),
                     1.2 + 1.3 * (1 + Noise(seed + 23, h, 0))});
  auto keep = [&](int i, int j) {
    if (i < depthAt(0, j) || nx - 1 - i < depthAt(1, j) || j < depthAt(2, i) ||
        ny - 1 - j < depthAt(3, i))
      return false;
    for (const auto& h : holes) {
      const double wob = 1 + 0.3 * Noise(seed + 31, i, j);
      if (std::hypot(i + 0.5 - h[0], j + 0.5 - h[1]) < h[2] * wob) return false;
    }
    return true;
  };
  auto m = std::make_unique<CGeMesh>();
  const int T = std::max(d.tiles, 1);
  const int span = (nx + T - 1) / T;
  for (int ti = 0; ti < T; ++ti)
    for (int tj = 0; tj < T; ++tj) {
      // The tile's cells, one more across each inner seam: the overlap.
      const int i0 = ti * span, i1 = std::min(nx, (ti + 1) * span + (ti + 1 < T ? 1 : 0));
      const int j0 = tj * span, j1 = std::min(ny, (tj + 1) * span + (tj + 1 < T ? 1 : 0));
      const bool swap = d.tiles > 1 && (ti + tj) % 2 == 1;
      auto part = GridMesh(
          g, [&](int i, int j) { return i >= i0 && i < i1 && j >= j0 && j < j1 && keep(i, j); },
          [&](int, int) { return swap; });
      const int base = int(m->vertices.size());
      m->vertices.insert(m->vertices.end(), part->vertices.begin(), part->vertices.end());
      for (auto f : part->faces) {
        for (int& v : f.v) v += base;
        m->faces.push_back(f);
      }
    }
  // Slivers: a cell's first triangle split at a point on the diagonal, raised a hair, with the
  // thin triangle along the diagonal left standing up in the gap.
  if (d.slivers > 0) {
    std::vector<CGeMesh::Face> out;
    for (size_t f = 0; f < m->faces.size(); ++f) {
      const CGeMesh::Face t = m->faces[f];
      if (f % 2 == 0 && Noise(seed + 41, long(f), 0) < 2 * d.slivers - 1) {
        const auto& a = m->vertices[t.v[0]];
        const auto& c = m->vertices[t.v[2]];
        const int mid = int(m->vertices.size());
        m->vertices.emplace_back(0.5f * (a.x + c.x), 0.5f * (a.y + c.y),
                                 0.5f * (a.z + c.z) + 2e-4f);
        out.push_back({{t.v[0], t.v[1], mid}});
        out.push_back({{mid, t.v[1], t.v[2]}});
        out.push_back({{t.v[0], mid, t.v[2]}});
      } else {
        out.push_back(t);
      }
    }
    m->faces.swap(out);
  }
  const size_t made = m->faces.size();
  for (size_t f = 0; f < made; ++f)
    if (Noise(seed + 51, long(f), 1) < 2 * d.duplicated - 1) {
      CGeMesh::Face t = m->faces[f];
      if (f % 2) std::swap(t.v[1], t.v[2]);
      m->faces.push_back(t);
    }
  for (size_t f = 0; f < m->faces.size(); ++f)
    if (Noise(seed + 61, long(f), 2) < 2 * d.flipped - 1)
      std::swap(m->faces[f].v[1], m->faces[f].v[2]);
  m->CalcBox();
  return m;
}

// Node coordinates from lo to hi in n equal steps with wall lines among them: a wall (position,
// gap) gives two node lines gap apart (0: the same position twice, for a vertical wall), side -1
// before it and +1 after; the even nodes within 0.1 of a wall are left out (side 0 for them). A
// height read a hair towards its node's side tells which way a wall line's nodes fall.
inline void WallAxis(double lo, double hi, int n, const std::vector<std::pair<double, double>>& walls,
                     std::vector<double>& at, std::vector<int>& side) {
  std::vector<std::pair<double, int>> v;
  for (double x : Even(lo, hi, n)) {
    bool nearWall = false;
    for (const auto& w : walls) nearWall = nearWall || std::fabs(x - w.first) < 0.1;
    if (!nearWall) v.push_back({x, 0});
  }
  for (const auto& w : walls) {
    v.push_back({w.first - w.second / 2, -1});
    v.push_back({w.first + w.second / 2, +1});
  }
  std::sort(v.begin(), v.end());
  for (const auto& [x, s] : v) at.push_back(x), side.push_back(s);
}

// An open model with walls: a gently waved plate on 0.3 cells over [-6, 6]^2 with terraces
// 1.0 to 1.5 high. The walls run along grid lines: vertical ones where a node line is repeated,
// near-vertical ones where two lines stand 0.02 or 0.03 apart; a terrace that ends along a wall
// leaves that wall of no height there. Every edge inside has two faces, the outline's one.
inline std::unique_ptr<CGeMesh> WalledPlate(unsigned seed) {
  // Wall lines: position and gap (0 for a vertical wall).
  const std::vector<std::pair<double, double>> wx = {{-3.0, 0.0}, {1.0, 0.0}, {4.0, 0.02}};
  const std::vector<std::pair<double, double>> wy = {{-1.5, 0.03}, {2.5, 0.0}};
  Grid g;
  std::vector<int> sx, sy;
  WallAxis(-6, 6, 40, wx, g.xs, sx);
  WallAxis(-6, 6, 40, wy, g.ys, sy);
  const std::vector<double> xs = g.xs, ys = g.ys;
  g.z = [=](int i, int j) {
    // The side decides which way a wall line's nodes fall.
    const double x = xs[i] + 1e-6 * sx[i], y = ys[j] + 1e-6 * sy[j];
    double z = 0.3 * std::sin(x * 0.8) * std::cos(y * 0.6) + 0.04 * Noise(seed, i, j);
    if (x > 1.0) z += 1.5;
    if (y > -1.5 && x < 4.0) z += 1.0;
    if (x > -3.0 && y < 2.5) z += 1.2;
    return z;
  };
  return GridMesh(g, [](int, int) { return true; });
}

// The test meshes: a scanned terrain 40 x 40 on 36 x 36 cells (cell 1.1, every node jittered by
// up to 0.5), one defect at a time and all together; and the walled plate.
inline Grid TestTerrain() { return Terrain(7, 20, 36, 0.5); }
inline std::unique_ptr<CGeMesh> NonManifoldTerrain() {
  Defects d;
  d.tiles = 3;
  return Scan(TestTerrain(), 7, d);
}
inline std::unique_ptr<CGeMesh> HoleyRaggedTerrain() {
  Defects d;
  d.ragged = 3;
  d.holes = 4;
  return Scan(TestTerrain(), 7, d);
}
inline std::unique_ptr<CGeMesh> MixedWindingTerrain() {
  Defects d;
  d.flipped = 0.2;
  return Scan(TestTerrain(), 7, d);
}
inline std::unique_ptr<CGeMesh> DuplicatesAndSlivers() {
  Defects d;
  d.duplicated = 0.05;
  d.slivers = 0.08;
  return Scan(TestTerrain(), 7, d);
}
inline std::unique_ptr<CGeMesh> TerrainScan() {
  Defects d;
  d.tiles = 3;
  d.ragged = 3;
  d.holes = 4;
  d.flipped = 0.2;
  d.duplicated = 0.03;
  return Scan(TestTerrain(), 7, d);
}
// The benchmarks' scanned terrain: 80 x 80 on 86 x 86 cells, with every defect of the kit.
inline std::unique_ptr<CGeMesh> LargeTerrainScan() {
  Defects d;
  d.tiles = 3;
  d.ragged = 3;
  d.holes = 6;
  d.flipped = 0.2;
  d.duplicated = 0.03;
  return Scan(Terrain(7, 40, 86, 0.5), 7, d);
}

// What a mesh carries, counted over its triangles with vertices welded by position.
struct Census {
  size_t triangles = 0;
  size_t nonManifoldEdges = 0;  // three faces or more
  size_t openEdges = 0;         // one face
  size_t woundDown = 0;         // normal pointing below the horizontal
  size_t duplicates = 0;        // a triangle on the same three points as an earlier one
  size_t vertical = 0;          // XY area below 1e-4 of the triangle's area
};

inline Census Count(const CGeMesh& m) {
  Census c;
  c.triangles = m.faces.size();
  std::map<std::array<float, 3>, int> at;
  std::vector<int> id(m.vertices.size());
  for (size_t v = 0; v < m.vertices.size(); ++v)
    id[v] = at.emplace(std::array<float, 3>{m.vertices[v].x, m.vertices[v].y, m.vertices[v].z},
                       int(at.size()))
                .first->second;
  std::map<std::pair<int, int>, int> edges;
  std::map<std::array<int, 3>, int> seen;
  for (const auto& f : m.faces) {
    std::array<int, 3> k = {id[f.v[0]], id[f.v[1]], id[f.v[2]]};
    for (int e = 0; e < 3; ++e) ++edges[std::minmax(k[e], k[(e + 1) % 3])];
    std::sort(k.begin(), k.end());
    if (seen[k]++) ++c.duplicates;
    const P3 a = oracle::Vtx(m, f.v[0]), b = oracle::Vtx(m, f.v[1]), d = oracle::Vtx(m, f.v[2]);
    const double nx = (b.y - a.y) * (d.z - a.z) - (b.z - a.z) * (d.y - a.y);
    const double ny = (b.z - a.z) * (d.x - a.x) - (b.x - a.x) * (d.z - a.z);
    const double nz = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    if (nz < 0) ++c.woundDown;
    if (std::fabs(nz) < 1e-4 * std::sqrt(nx * nx + ny * ny + nz * nz)) ++c.vertical;
  }
  for (const auto& [e, n] : edges) {
    if (n == 1) ++c.openEdges;
    if (n >= 3) ++c.nonManifoldEdges;
  }
  return c;
}

// The exact drop-cutter over every triangle of the meshes (the oracle kit's contact per
// triangle: face, edges and corners), with the triangles filed in a grid by their XY boxes so
// that a query visits the few within the cutter's reach.
class DropOracle {
 public:
  DropOracle(const std::vector<const CGeMesh*>& meshes, CTool* tool)
      : tool_(tool), r_(tool->GetDia() / 2) {
    for (const CGeMesh* m : meshes)
      for (const auto& f : m->faces) {
        Tri t{oracle::Vtx(*m, f.v[0]),
              oracle::Vtx(*m, f.v[1]),
              oracle::Vtx(*m, f.v[2]),
              0,
              0,
              0,
              0,
              0};
        t.x0 = std::min({t.a.x, t.b.x, t.c.x}), t.x1 = std::max({t.a.x, t.b.x, t.c.x});
        t.y0 = std::min({t.a.y, t.b.y, t.c.y}), t.y1 = std::max({t.a.y, t.b.y, t.c.y});
        t.z1 = std::max({t.a.z, t.b.z, t.c.z});
        tris_.push_back(t);
      }
    box_ = {1e300, 1e300, -1e300, -1e300};
    for (const Tri& t : tris_)
      box_ = {std::min(box_[0], t.x0), std::min(box_[1], t.y0), std::max(box_[2], t.x1),
              std::max(box_[3], t.y1)};
    cell_ = std::max({(box_[2] - box_[0]) / 96, (box_[3] - box_[1]) / 96, r_ / 2, 1e-6});
    nx_ = int((box_[2] - box_[0]) / cell_) + 1;
    ny_ = int((box_[3] - box_[1]) / cell_) + 1;
    grid_.resize(size_t(nx_) * ny_);
    for (size_t k = 0; k < tris_.size(); ++k) {
      const Tri& t = tris_[k];
      for (int i = Row(t.y0 - r_); i <= Row(t.y1 + r_); ++i)
        for (int j = Col(t.x0 - r_); j <= Col(t.x1 + r_); ++j)
          grid_[size_t(i) * nx_ + j].push_back(int(k));
    }
  }

  // The drop-cutter height at (x, y) when it lies above z, else z (nothing there reaches higher).
  double Above(double x, double y, double z) const {
    double best = z;
    if (x < box_[0] - r_ || x > box_[2] + r_ || y < box_[1] - r_ || y > box_[3] + r_) return best;
    for (int k : grid_[size_t(Row(y)) * nx_ + Col(x)]) {
      const Tri& t = tris_[k];
      // The tip never stands above a triangle's highest corner when it rests on it.
      if (t.z1 <= best || x < t.x0 - r_ || x > t.x1 + r_ || y < t.y0 - r_ || y > t.y1 + r_)
        continue;
      best = std::max(best, oracle::DropTriangle(t.a, t.b, t.c, tool_, x, y));
    }
    return best;
  }
  // The drop-cutter height, -1e300 where nothing is under the cutter.
  double Height(double x, double y) const { return Above(x, y, -1e300); }
  // The triangles' XY box: min x, min y, max x, max y.
  const std::array<double, 4>& Box() const { return box_; }
  double Radius() const { return r_; }

 private:
  struct Tri {
    P3 a, b, c;
    double x0, y0, x1, y1, z1;
  };
  int Col(double x) const { return std::clamp(int(std::floor((x - box_[0]) / cell_)), 0, nx_ - 1); }
  int Row(double y) const { return std::clamp(int(std::floor((y - box_[1]) / cell_)), 0, ny_ - 1); }
  CTool* tool_;
  double r_;
  std::vector<Tri> tris_;
  std::array<double, 4> box_;
  double cell_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<int>> grid_;
};

// Depth of a tip at p in the material: 0 when the drop height at its (x, y) is not above it;
// otherwise the smallest displacement found that takes the cutter out: straight up by the
// vertical depth, or sideways by rho (rings of 0.0025, 0.005, 0.01, ..., 16 directions each)
// and then up by what is left of the drop height there. Sideways alone is the clearance at p's
// height; the rise after it counts a sample at the foot of a cliff on a slope that climbs away
// from the cliff by what it is in, not by the cliff's height (no point at its own height clears
// there). Every displacement counted takes the cutter clear, so the depth is never less than
// the cutter's true penetration.
inline double Depth(const DropOracle& drop, const P3& p) {
  double depth = drop.Above(p.x, p.y, p.z) - p.z;
  if (depth <= 0) return 0;
  for (double rho = 0.0025; rho < depth; rho *= 2)
    for (int k = 0; k < 16 && rho < depth; ++k) {
      const double a = k * oracle::kPi / 8;
      depth = std::min(
          depth, rho + drop.Above(p.x + rho * std::cos(a), p.y + rho * std::sin(a), p.z) - p.z);
    }
  return depth;
}

struct DepthReport {
  double worst = 0;    // deepest sample
  P3 at{0, 0, 0};      // where
  size_t samples = 0;  // samples measured
  size_t moves = 0;    // path segments walked
};

// Every segment of every path sampled every `step` or closer (both ends included); samples
// within `margin` of the meshes' XY box edge are left out.
inline DepthReport PathDepth(const std::vector<std::vector<P3>>& paths, const DropOracle& drop,
                             double margin, double step = 0.05) {
  DepthReport r;
  const auto& b = drop.Box();
  auto visit = [&](const P3& q) {
    if (q.x < b[0] + margin || q.x > b[2] - margin || q.y < b[1] + margin || q.y > b[3] - margin)
      return;
    ++r.samples;
    const double d = Depth(drop, q);
    if (d > r.worst) r.worst = d, r.at = q;
  };
  for (const auto& p : paths) {
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      const P3 &u = p[i], &v = p[i + 1];
      const int n = std::max(1, int(std::ceil(std::hypot(v.x - u.x, v.y - u.y, v.z - u.z) / step)));
      for (int k = 0; k < n; ++k) {
        const double t = double(k) / n;
        visit({u.x + t * (v.x - u.x), u.y + t * (v.y - u.y), u.z + t * (v.z - u.z)});
      }
      ++r.moves;
    }
    if (!p.empty()) visit(p.back());
  }
  return r;
}

// How far a tip at p stands above the surface along a raster line running in x: 0 where the
// drop height at its (x, y) (never below `bottom`, the run's floor) reaches it; otherwise the
// smallest displacement found that puts the cutter on the material: straight down by the gap, or
// along the line by rho either way (0.0025, 0.005, 0.01, ...) and then down by what is left of
// the gap there. Along the line alone is the distance to a wall beside a valley, so that a pass
// standing over the foot of a cliff counts how far it is from the cliff, not the cliff's height.
inline double Above(const DropOracle& drop, const P3& p, double bottom) {
  auto height = [&](double x) { return std::max(bottom, drop.Above(x, p.y, bottom)); };
  double gap = p.z - height(p.x);
  if (gap <= 0) return 0;
  for (double rho = 0.0025; rho < gap; rho *= 2)
    for (double s : {-1.0, 1.0}) gap = std::min(gap, rho + std::max(0.0, p.z - height(p.x + s * rho)));
  return gap;
}

// The raster passes' stand above the surface: every sample (every `step` or closer) of every
// segment running along x (links and cross passes left out), and every vertex's distance from the
// drop height where that height is continuous about it (within 0.01 over 0.002 either way).
// Samples within `margin` of the meshes' XY box edge, or where nothing lies under the cutter, are
// left out.
struct AboveReport {
  std::vector<double> above;  // one per sample, sorted
  double worstVertex = 0;     // largest |z - drop height| at a vertex where that is continuous
  P3 vertexAt{0, 0, 0};
  double Quantile(double q) const {
    if (above.empty()) return 0;
    return above[std::min(above.size() - 1, static_cast<size_t>(q * (above.size() - 1) + 0.5))];
  }
};

inline AboveReport PathAbove(const std::vector<std::vector<P3>>& paths, const DropOracle& drop,
                             double margin, double bottom, double step = 0.05) {
  AboveReport r;
  const auto& b = drop.Box();
  auto inside = [&](const P3& q) {
    return q.x >= b[0] + margin && q.x <= b[2] - margin && q.y >= b[1] + margin &&
           q.y <= b[3] - margin && drop.Above(q.x, q.y, -1e300) > -1e299;
  };
  auto vertex = [&](const P3& q) {
    if (!inside(q)) return;
    auto h = [&](double x) { return std::max(bottom, drop.Above(x, q.y, bottom)); };
    const double h0 = h(q.x);
    if (std::fabs(h(q.x - 0.002) - h0) > 0.01 || std::fabs(h(q.x + 0.002) - h0) > 0.01) return;
    if (std::fabs(q.z - h0) > r.worstVertex) r.worstVertex = std::fabs(q.z - h0), r.vertexAt = q;
  };
  for (const auto& p : paths)
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      const P3 &u = p[i], &v = p[i + 1];
      if (std::fabs(v.y - u.y) > 1e-9 || std::fabs(v.x - u.x) < 1e-12) continue;
      vertex(u);
      vertex(v);
      const int n = std::max(1, int(std::ceil(std::hypot(v.x - u.x, v.z - u.z) / step)));
      for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        const P3 q{u.x + t * (v.x - u.x), u.y, u.z + t * (v.z - u.z)};
        if (inside(q)) r.above.push_back(Above(drop, q, bottom));
      }
    }
  std::sort(r.above.begin(), r.above.end());
  return r;
}

// Where one level's contours put material that is not there: points where the contours (closed
// curves in x, y, the covered region inside an odd number of them) say covered, the exact drop
// height lies more than `tol` below the level z, and no contour comes within `clear`. The
// level's box (min x, min y, max x, max y) is searched on a grid of `h`; each region found is
// then measured on a grid of h / 4 from its points (flood fill), and returned with its area and
// one of its points.
struct MissedRegion {
  double area = 0;
  double x = 0, y = 0;
};

inline std::vector<MissedRegion> MissedPockets(const std::vector<std::vector<std::array<double, 2>>>& contours,
                                               const DropOracle& drop, double z, double tol,
                                               const std::array<double, 4>& box, double h,
                                               double clear = 0.02) {
  using Pt = std::array<double, 2>;
  auto inside = [&](double x, double y) {
    bool in = false;
    for (const auto& c : contours)
      for (size_t i = 0; i + 1 < c.size(); ++i) {
        const Pt &a = c[i], &b = c[i + 1];
        if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
          in = !in;
      }
    return in;
  };
  auto nearContour = [&](double x, double y) {
    for (const auto& c : contours)
      for (size_t i = 0; i + 1 < c.size(); ++i) {
        const Pt &a = c[i], &b = c[i + 1];
        const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / l2, 0.0, 1.0) : 0.0;
        if (std::hypot(a[0] + t * dx - x, a[1] + t * dy - y) < clear) return true;
      }
    return false;
  };
  auto missed = [&](double x, double y) {
    return drop.Above(x, y, z - tol) <= z - tol && inside(x, y) && !nearContour(x, y);
  };
  std::vector<MissedRegion> out;
  std::vector<std::pair<double, double>> seeds;
  std::vector<double> xs;
  for (double y = box[1] + h / 2; y < box[3]; y += h) {
    // The row's crossings with the contours, for the even-odd count along it.
    xs.clear();
    for (const auto& c : contours)
      for (size_t i = 0; i + 1 < c.size(); ++i) {
        const Pt &a = c[i], &b = c[i + 1];
        if ((a[1] > y) != (b[1] > y)) xs.push_back(a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]));
      }
    std::sort(xs.begin(), xs.end());
    size_t k = 0;
    for (double x = box[0] + h / 2; x < box[2]; x += h) {
      while (k < xs.size() && xs[k] <= x) ++k;
      if (k % 2 == 1 && drop.Above(x, y, z - tol) <= z - tol && !nearContour(x, y))
        seeds.push_back({x, y});
    }
  }
  // The fine grid's points already counted, by their indices about the box's corner.
  const double f = h / 4;
  std::map<std::pair<long, long>, char> seen;
  for (const auto& [sx, sy] : seeds) {
    const long i0 = std::lround((sx - box[0]) / f), j0 = std::lround((sy - box[1]) / f);
    if (seen.count({i0, j0})) continue;
    MissedRegion r{0, sx, sy};
    std::vector<std::pair<long, long>> stack{{i0, j0}};
    seen[{i0, j0}] = 1;
    while (!stack.empty() && seen.size() < 4000000) {
      const auto [i, j] = stack.back();
      stack.pop_back();
      r.area += f * f;
      for (const auto& [di, dj] : {std::pair<long, long>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const std::pair<long, long> n{i + di, j + dj};
        if (seen.count(n)) continue;
        const double x = box[0] + n.first * f, y = box[1] + n.second * f;
        const bool m = x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3] && missed(x, y);
        seen[n] = m ? 1 : 0;
        if (m) stack.push_back(n);
      }
    }
    out.push_back(r);
  }
  return out;
}

// Every unit of a db path group as one point row, links included; arcs and other curves as their
// discretisation within 0.001.
inline std::vector<std::vector<P3>> Paths(const CDbPathGroup& db) {
  std::vector<std::vector<P3>> out;
  for (POSITION pos = db.m_UnitList.GetHeadPosition(); pos;) {
    const CDbPathUnit* u = db.m_UnitList.GetNext(pos);
    std::vector<P3> p;
    for (POSITION cp = u->m_pCurve->m_CurveList.GetHeadPosition(); cp;) {
      CGeCurve3d* c = u->m_pCurve->m_CurveList.GetNext(cp);
      CStrP3D str;
      c->Discrete(0.001, str);
      for (int i = 0; i < str.m_nCount; ++i)
        p.push_back({str.m_pPoints[i][0], str.m_pPoints[i][1], str.m_pPoints[i][2]});
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace defect
