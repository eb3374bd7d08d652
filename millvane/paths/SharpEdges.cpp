#include "millvane/paths/SharpEdges.h"

#include "geometry/surfaces/GeMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>

namespace centre {

namespace {

int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

int CornerOf(const std::array<int, 3>& t, int v) { return t[0] == v ? 0 : t[1] == v ? 1 : 2; }

// The vertex of t that is neither a nor b.
int ThirdOf(const std::array<int, 3>& t, int a, int b) {
  for (int v : t)
    if (v != a && v != b) return v;
  return t[0];
}

// True when faces f and g, sharing the edge a-b, lie on opposite sides of it: their third
// vertices stand away from the edge's line in opposing directions.
bool OppositeSides(const std::vector<Pt3>& pos, const std::array<int, 3>& f,
                   const std::array<int, 3>& g, int a, int b) {
  const Pt3 &p = pos[a], &q = pos[b], &cf = pos[ThirdOf(f, a, b)], &cg = pos[ThirdOf(g, a, b)];
  const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  if (ee <= 0) return true;
  double wf[3], wg[3];
  const double sf = ((cf[0] - p[0]) * e[0] + (cf[1] - p[1]) * e[1] + (cf[2] - p[2]) * e[2]) / ee;
  const double sg = ((cg[0] - p[0]) * e[0] + (cg[1] - p[1]) * e[1] + (cg[2] - p[2]) * e[2]) / ee;
  for (int i = 0; i < 3; ++i) {
    wf[i] = cf[i] - p[i] - sf * e[i];
    wg[i] = cg[i] - p[i] - sg * e[i];
  }
  return wf[0] * wg[0] + wf[1] * wg[1] + wf[2] * wg[2] < 0;
}

}  // namespace

namespace {

// What the split needs of each face: its area vector (twice the area along the normal), its
// unit normal, and whether it has one at all (a degenerate face has none).
struct FaceGeometry {
  std::vector<Pt3> area, unit;
  std::vector<char> valid;
  double Dot(int f, int g) const {
    return unit[f][0] * unit[g][0] + unit[f][1] * unit[g][1] + unit[f][2] * unit[g][2];
  }
};

// An edge shared by two faces that may join their fans, with the cosine between their normals
// (2 when one has no normal) and its two vertices.
struct Join {
  double cos;
  int f, g, v0, v1;
};

// Takes the positions and triangles; gives every face's area vector and unit normal, the normal
// only where twice the area exceeds 1e-12.
FaceGeometry MeasureFaces(const std::vector<Pt3>& pos, const std::vector<std::array<int, 3>>& tris) {
  const size_t nf = tris.size();
  FaceGeometry g;
  g.area.resize(nf);
  g.unit.resize(nf);
  g.valid.assign(nf, 0);
  for (size_t f = 0; f < nf; ++f) {
    const Pt3 &a = pos[tris[f][0]], &b = pos[tris[f][1]], &c = pos[tris[f][2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    Pt3& ar = g.area[f];
    ar = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double l = std::sqrt(ar[0] * ar[0] + ar[1] * ar[1] + ar[2] * ar[2]);
    if (l > 1e-12) {
      g.valid[f] = 1;
      g.unit[f] = {ar[0] / l, ar[1] / l, ar[2] / l};
    }
  }
  return g;
}

// Takes the triangles; gives each of their edges with two distinct ends as (vertex pair key,
// face), the lower index in the key's high word, sorted so that the faces of one edge lie
// together.
std::vector<std::pair<uint64_t, int>> SortedEdges(const std::vector<std::array<int, 3>>& tris) {
  std::vector<std::pair<uint64_t, int>> edges;
  edges.reserve(3 * tris.size());
  for (size_t f = 0; f < tris.size(); ++f)
    for (int k = 0; k < 3; ++k) {
      const uint64_t a = static_cast<uint32_t>(std::min(tris[f][k], tris[f][(k + 1) % 3]));
      const uint64_t b = static_cast<uint32_t>(std::max(tris[f][k], tris[f][(k + 1) % 3]));
      if (a != b) edges.push_back({(a << 32) | b, static_cast<int>(f)});
    }
  std::sort(edges.begin(), edges.end());
  return edges;
}

// Takes the sorted edges and the sharp angle; gives the edges used by exactly two faces whose
// fans may join across them (normals within the angle, or a face without a normal), flattest
// first, ties in edge order.
std::vector<Join> SmoothJoins(const std::vector<std::pair<uint64_t, int>>& edges, const std::vector<Pt3>& pos,
                              const std::vector<std::array<int, 3>>& tris, const FaceGeometry& faces,
                              double angle) {
  const double minCos = std::cos(angle);
  std::vector<Join> joins;
  for (size_t i = 0; i < edges.size();) {
    size_t j = i;
    while (j < edges.size() && edges[j].first == edges[i].first) ++j;
    if (j - i == 2) {
      const int f = edges[i].second, g = edges[i + 1].second;
      const int v0 = static_cast<int>(edges[i].first >> 32),
                v1 = static_cast<int>(edges[i].first & 0xffffffffu);
      // A degenerate face has no normal to differ by: it never splits. Two faces on the same side
      // of their edge (tiles overlapping along a seam, a patch folded back onto itself) do not
      // continue each other however alike their normals: the edge is a border of both.
      const double c = faces.valid[f] && faces.valid[g]
                           ? (OppositeSides(pos, tris[f], tris[g], v0, v1) ? faces.Dot(f, g) : -2.0)
                           : 2.0;
      if (c >= minCos) joins.push_back({c, f, g, v0, v1});
    }
    i = j;
  }
  std::stable_sort(joins.begin(), joins.end(), [](const Join& a, const Join& b) { return a.cos > b.cos; });
  return joins;
}

// Takes the joins in their order and the lean; gives the fans as a union-find forest over the
// corners (3 f + k): corners of one vertex joined across smooth edges. Joined edge by edge, a fan
// could still turn by many small folds, and its offset along the averaged normal would fall
// short of its outer faces: an edge joins only while every face of the fans it joins at both of
// its ends stays within `lean` of their area-weighted normal.
std::vector<int> JoinFans(const std::vector<Join>& joins, const std::vector<std::array<int, 3>>& tris,
                          const FaceGeometry& faces, double lean) {
  const size_t nc = 3 * tris.size();
  std::vector<int> parent(nc);
  std::iota(parent.begin(), parent.end(), 0);
  // Per root: the faces with a normal in its fan and the sum of their area vectors. A sum of
  // two is the same whichever side it is taken from, so the smaller fan goes into the larger.
  std::vector<std::vector<int>> members(nc);
  std::vector<Pt3> sum(nc, Pt3{0, 0, 0});
  for (size_t c = 0; c < nc; ++c)
    if (faces.valid[c / 3]) {
      members[c] = {static_cast<int>(c / 3)};
      sum[c] = faces.area[c / 3];
    }
  const double minLean = std::cos(lean);
  const auto& unit = faces.unit;
  for (const Join& e : joins) {
    int roots[2][2];
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      const int v = k ? e.v1 : e.v0;
      roots[k][0] = Find(parent, 3 * e.f + CornerOf(tris[e.f], v));
      roots[k][1] = Find(parent, 3 * e.g + CornerOf(tris[e.g], v));
      if (roots[k][0] == roots[k][1]) continue;
      const Pt3 &sa = sum[roots[k][0]], &sb = sum[roots[k][1]];
      const Pt3 s{sa[0] + sb[0], sa[1] + sb[1], sa[2] + sb[2]};
      const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
      if (l <= 1e-12) continue;
      for (int r : roots[k])
        for (int f : members[r])
          if ((unit[f][0] * s[0] + unit[f][1] * s[1] + unit[f][2] * s[2]) / l < minLean) ok = false;
    }
    if (!ok) continue;
    for (auto& r : roots) {
      if (r[0] == r[1]) continue;
      int from = r[0], to = r[1];
      if (members[from].size() > members[to].size()) std::swap(from, to);
      members[to].insert(members[to].end(), members[from].begin(), members[from].end());
      std::vector<int>().swap(members[from]);
      for (int i = 0; i < 3; ++i) sum[to][i] += sum[from][i];
      parent[from] = to;
    }
  }
  return parent;
}

// Takes the triangles and the vertex count; gives the corners (3 f + k) of every vertex, in face
// order: those of vertex v are corners[start[v]] .. corners[start[v + 1] - 1].
struct VertexCorners {
  std::vector<int> start, corners;
};
VertexCorners CornersByVertex(const std::vector<std::array<int, 3>>& tris, size_t nv) {
  VertexCorners vc;
  vc.start.assign(nv + 1, 0);
  for (const auto& t : tris)
    for (int v : t) ++vc.start[v + 1];
  std::partial_sum(vc.start.begin(), vc.start.end(), vc.start.begin());
  vc.corners.resize(3 * tris.size());
  std::vector<int> fill(vc.start.begin(), vc.start.end() - 1);
  for (size_t f = 0; f < tris.size(); ++f)
    for (int k = 0; k < 3; ++k) vc.corners[fill[tris[f][k]]++] = static_cast<int>(3 * f + k);
  return vc;
}

// Takes one vertex's corners with the fan each belongs to (numbered in order of first corner),
// the fan count, its given normal and the lean; gives whether the vertex stays as it is: one fan
// and a given normal within the lean of every face of it. The fan's faces were joined against
// their area-weighted normal, and a given normal weighted otherwise (as by corner angles or edge
// lengths, which favour a few faces at a mesh's open border) may lean further from some of them.
bool KeepsItsNormal(const int* corners, size_t n, size_t fanCount, const Pt3& given, const FaceGeometry& faces,
                    double minLean) {
  const Pt3 zero{0, 0, 0};
  if (fanCount != 1 || given == zero) return false;
  const double lg = std::sqrt(given[0] * given[0] + given[1] * given[1] + given[2] * given[2]);
  for (size_t i = 0; i < n; ++i) {
    const int f = corners[i] / 3;
    const Pt3& u = faces.unit[f];
    if (faces.valid[f] && (u[0] * given[0] + u[1] * given[1] + u[2] * given[2]) < minLean * lg) return false;
  }
  return true;
}

}  // namespace

void WeldVertices(std::vector<Pt3>& pos, std::vector<Pt3>& nrm, std::vector<std::array<int, 3>>& tris) {
  nrm.resize(pos.size(), Pt3{0, 0, 0});
  for (const Pt3& p : pos)
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return;  // no order to weld by
  std::vector<int> order(pos.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&pos](int a, int b) { return pos[a] != pos[b] ? pos[a] < pos[b] : a < b; });
  std::vector<int> to(pos.size());
  std::iota(to.begin(), to.end(), 0);
  bool any = false;
  for (size_t i = 1; i < order.size(); ++i)
    if (pos[order[i]] == pos[order[i - 1]]) {
      to[order[i]] = to[order[i - 1]];
      nrm[to[order[i]]] = {0, 0, 0};
      any = true;
    }
  if (!any) return;
  // The absorbed vertices go; the others keep their order.
  std::vector<int> index(pos.size(), -1);
  size_t n = 0;
  for (size_t i = 0; i < pos.size(); ++i)
    if (to[i] == static_cast<int>(i)) {
      index[i] = static_cast<int>(n);
      pos[n] = pos[i];
      nrm[n] = nrm[i];
      ++n;
    }
  pos.resize(n);
  nrm.resize(n);
  for (auto& t : tris)
    for (int& v : t) v = index[to[v]];
}

SplitMesh SplitSharpEdges(std::vector<Pt3> pos, std::vector<Pt3> nrm, std::vector<std::array<int, 3>> tris,
                          double angle, double lean) {
  nrm.resize(pos.size(), Pt3{0, 0, 0});
  const FaceGeometry faces = MeasureFaces(pos, tris);
  std::vector<int> parent = JoinFans(SmoothJoins(SortedEdges(tris), pos, tris, faces, angle), tris, faces, lean);
  const VertexCorners vc = CornersByVertex(tris, pos.size());
  const double minLean = std::cos(lean);
  // Per vertex: its corners' fans numbered in order of first corner (through fanOf, indexed by
  // root and cleared again after each vertex, so that a vertex costs what its corners do), then
  // one index per fan, the vertex's own for the first and appended copies for the others, and
  // each fan's area-weighted normal.
  const size_t nv = pos.size();
  std::vector<int> fanOf(parent.size(), -1), fanIndex;
  std::vector<int> cornerFan;
  std::vector<std::array<double, 3>> fanSum;
  for (size_t v = 0; v < nv; ++v) {
    const int* corners = vc.corners.data() + vc.start[v];
    const size_t n = static_cast<size_t>(vc.start[v + 1] - vc.start[v]);
    cornerFan.resize(n);
    fanIndex.clear();
    for (size_t i = 0; i < n; ++i) {
      int& fan = fanOf[Find(parent, corners[i])];
      if (fan < 0) {
        fan = static_cast<int>(fanIndex.size());
        fanIndex.push_back(fanIndex.empty() ? static_cast<int>(v) : static_cast<int>(pos.size() + fanIndex.size() - 1));
      }
      cornerFan[i] = fan;
    }
    for (size_t i = 0; i < n; ++i) fanOf[Find(parent, corners[i])] = -1;
    if (fanIndex.empty() || KeepsItsNormal(corners, n, fanIndex.size(), nrm[v], faces, minLean)) continue;
    const Pt3 p = pos[v], given = nrm[v];
    for (size_t k = 1; k < fanIndex.size(); ++k) {
      pos.push_back(p);
      nrm.push_back(given);
    }
    fanSum.assign(fanIndex.size(), {0, 0, 0});
    for (size_t i = 0; i < n; ++i) {
      const int f = corners[i] / 3;
      tris[f][corners[i] % 3] = fanIndex[cornerFan[i]];
      for (int d = 0; d < 3; ++d) fanSum[cornerFan[i]][d] += faces.area[f][d];
    }
    for (size_t k = 0; k < fanIndex.size(); ++k) {
      const auto& s = fanSum[k];
      const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
      if (l > 1e-12) nrm[fanIndex[k]] = {s[0] / l, s[1] / l, s[2] / l};
    }
  }
  return {std::move(pos), std::move(nrm), std::move(tris)};
}

size_t MarkRealTriangles(const std::vector<Pt3>& pos, const std::vector<std::array<int, 3>>& tris,
                         std::vector<char>& keep) {
  keep.assign(tris.size(), 1);
  // One index per position, so that repeats are found whatever indices they use.
  std::vector<int> order(pos.size()), same(pos.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&pos](int a, int b) { return pos[a] != pos[b] ? pos[a] < pos[b] : a < b; });
  for (size_t i = 0; i < order.size(); ++i)
    same[order[i]] = i > 0 && pos[order[i]] == pos[order[i - 1]] ? same[order[i - 1]] : order[i];
  size_t dropped = 0;
  std::vector<std::pair<std::array<int, 3>, int>> keys;
  keys.reserve(tris.size());
  for (size_t f = 0; f < tris.size(); ++f) {
    const Pt3 &a = pos[tris[f][0]], &b = pos[tris[f][1]], &c = pos[tris[f][2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double twiceArea = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double longest = std::sqrt(std::max({u[0] * u[0] + u[1] * u[1] + u[2] * u[2],
                                               w[0] * w[0] + w[1] * w[1] + w[2] * w[2],
                                               v[0] * v[0] + v[1] * v[1] + v[2] * v[2]}));
    double extent = 1;
    for (const Pt3* p : {&a, &b, &c})
      for (double x : *p) extent = std::max(extent, std::fabs(x));
    // Positions come as floats: a triangle whose height over its longest edge is within a few
    // of their rounding steps is flat as far as the mesh can say.
    if (twiceArea <= 1e-12 || twiceArea <= longest * kFlatHeight * extent) {
      keep[f] = 0;
      ++dropped;
      continue;
    }
    std::array<int, 3> key{same[tris[f][0]], same[tris[f][1]], same[tris[f][2]]};
    std::sort(key.begin(), key.end());
    keys.push_back({key, static_cast<int>(f)});
  }
  // Of the triangles on the same three positions, in either turn, the first stays.
  std::sort(keys.begin(), keys.end());
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys[i].first == keys[i - 1].first) {
      keep[keys[i].second] = 0;
      ++dropped;
    }
  return dropped;
}

std::unique_ptr<CGeMesh> WithoutFlatTriangles(CGeMesh& mesh, int& dropped) {
  const size_t nv = mesh.vertices.size();
  std::vector<Pt3> pos(nv);
  for (size_t i = 0; i < nv; ++i) pos[i] = {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z};
  std::vector<std::array<int, 3>> tris(mesh.faces.size());
  for (size_t f = 0; f < tris.size(); ++f) tris[f] = {mesh.faces[f].v[0], mesh.faces[f].v[1], mesh.faces[f].v[2]};
  std::vector<char> keep;
  const size_t n = MarkRealTriangles(pos, tris, keep);
  if (n == 0) return nullptr;
  dropped += static_cast<int>(std::min<size_t>(n, INT32_MAX - static_cast<size_t>(std::max(dropped, 0))));
  // Vertices that only dropped triangles used go with them (a vertex of no triangle at all
  // stays, as it would have).
  std::vector<char> usedBy(nv, 0);  // bit 1: some triangle, bit 2: a kept one
  for (size_t f = 0; f < tris.size(); ++f)
    for (int v : tris[f]) usedBy[v] |= keep[f] ? 3 : 1;
  std::unique_ptr<CGeMesh> out(mesh.Copy());
  std::vector<int> index(nv, -1);
  const bool uvs = out->uvs.size() == nv, normals = out->normals.size() == nv;
  size_t m = 0;
  for (size_t i = 0; i < nv; ++i) {
    if (usedBy[i] == 1) continue;
    index[i] = static_cast<int>(m);
    out->vertices[m] = out->vertices[i];
    if (uvs) out->uvs[m] = out->uvs[i];
    if (normals) out->normals[m] = out->normals[i];
    ++m;
  }
  out->vertices.resize(m);
  if (uvs) out->uvs.resize(m);
  if (normals) out->normals.resize(m);
  size_t k = 0;
  for (size_t f = 0; f < tris.size(); ++f)
    if (keep[f]) out->faces[k++] = {{index[tris[f][0]], index[tris[f][1]], index[tris[f][2]]}};
  out->faces.resize(k);
  // Tables derived from the faces are made again on demand.
  out->edges.clear();
  out->CalcBox();
  return out;
}

bool IsCorner(const Pt3& a, const Pt3& b, const Pt3& c) {
  const double u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const double w[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (lu <= 1e-12 || lw <= 1e-12) return false;
  const double cosA = std::clamp((u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / (lu * lw), -1.0, 1.0);
  return std::acos(cosA) < 0.8 * 3.14159265358979323846;
}

}  // namespace centre
