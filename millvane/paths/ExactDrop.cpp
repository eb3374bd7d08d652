#include "millvane/paths/ExactDrop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "geometry/surfaces/GeMesh.h"
#include "millvane/paths/NcMesh.h"
#include "platform/vurode/Tool.h"

namespace {

constexpr int kLowSteps = 512;

// As the mill model has it: a tip outside an item's box cannot touch it (the margin keeps a
// contact on a box side).
bool InXY(const _tagBox3D& b, double x, double y) {
  return x >= b.min[0] - 1e-9 && x <= b.max[0] + 1e-9 && y >= b.min[1] - 1e-9 &&
         y <= b.max[1] + 1e-9;
}

double SegDist2XY(const double* a, const double* b, double x, double y) {
  const double ex = b[0] - a[0], ey = b[1] - a[1], l2 = ex * ex + ey * ey;
  const double t = l2 > 0 ? std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / l2, 0.0, 1.0) : 0.0;
  const double dx = a[0] + t * ex - x, dy = a[1] + t * ey - y;
  return dx * dx + dy * dy;
}

// The squared distance between two segments in x and y, 0 where they may cross.
double SegSegDist2XY(const double* a, const double* b, const double* c, const double* d) {
  auto side = [](const double* p, const double* q, const double* r) {
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  };
  // Apart only when one lies wholly on one side of the other's line; then the nearest pair
  // has an end in it.
  if (!(side(a, b, c) * side(a, b, d) > 0) && !(side(c, d, a) * side(c, d, b) > 0)) return 0.0;
  return std::min({SegDist2XY(a, b, c[0], c[1]), SegDist2XY(a, b, d[0], d[1]),
                   SegDist2XY(c, d, a[0], a[1]), SegDist2XY(c, d, b[0], b[1])});
}

// v as a float no smaller than v.
float Up(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

CExactDrop::CExactDrop() = default;

CExactDrop::~CExactDrop() { delete tool_; }

bool CExactDrop::Add(CGeMesh* mesh) {
  if (!mesh || mesh->faces.empty()) return false;
  for (const auto& v : mesh->vertices)
    if (!(std::fabs(v.x) <= kMaxDropCoordinate && std::fabs(v.y) <= kMaxDropCoordinate &&
          std::fabs(v.z) <= kMaxDropCoordinate))
      return false;
  auto m = std::make_unique<CNcMesh>();
  m->Init(mesh);
  if (m->IsRefused() || m->facets.empty()) return false;
  for (size_t i = 2; i < m->vertices.size(); i += 3) top_ = std::max(top_, m->vertices[i]);
  meshes_.push_back(std::move(m));
  grids_.emplace_back();
  stale_ = true;
  return true;
}

void CExactDrop::Rotate(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& m : meshes_) m->RotateZ(c, s);
  // The facets' offsets and boxes turn with them: made again before the next height.
  stale_ = true;
}

bool CExactDrop::SameTool(const CTool* tool) const {
  if (!tool_ || !tool || tool->Type() != tool_->Type() || tool->GetDia() != tool_->GetDia())
    return false;
  // The same kind and diameter may still differ in the corner or the taper: compare the shape.
  const double r = tool->MaxRadius();
  for (double f : {0.25, 0.5, 0.75, 1.0})
    if (tool->HeightAt(f * r) != tool_->HeightAt(f * r)) return false;
  return true;
}

bool CExactDrop::Prepare(const CTool* tool) {
  if (meshes_.empty() || !tool || !std::isfinite(tool->GetDia()) || !(tool->GetDia() > 0))
    return false;
  if (!stale_ && SameTool(tool)) return true;
  delete tool_;
  tool_ = tool->Copy();
  tool_->SetAidParam();
  // From the rim inwards, each step's bound the least height from there out: a true bound
  // however the profile runs between its samples, as long as it does not fall outwards.
  const double reach = tool_->MaxRadius();
  low_.assign(kLowSteps + 1, 0.0);
  lowScale_ = kLowSteps / (reach * reach);
  double least = tool_->HeightAt(reach);
  for (int k = kLowSteps; k >= 0; --k) {
    least = std::min(least, tool_->HeightAt(reach * std::sqrt(static_cast<double>(k) / kLowSteps)));
    low_[k] = least - 1e-9;
  }
  scale_ = reach;
  for (size_t m = 0; m < meshes_.size(); ++m) {
    meshes_[m]->SetTool(tool_);
    if (meshes_[m]->IsRefused()) return false;
    Build(m);
    for (int i = 0; i < 3; ++i)
      scale_ =
          std::max({scale_, std::fabs(meshes_[m]->box.min[i]), std::fabs(meshes_[m]->box.max[i])});
  }
  // Our own cutter kinds only: their contacts are exact maxima over a convex profile.
  const std::type_info& kind = typeid(*tool_);
  chords_ = (kind == typeid(CTool) || kind == typeid(CTBall) || kind == typeid(CTBull) ||
             kind == typeid(CTCylindrical) || kind == typeid(CTConnic)) &&
            scale_ < 1e6;
  // A height near the rim of a round profile moves by about sqrt(2 r e) for a rounding e of the
  // distance: what a height computed at a point may differ from the concave function by.
  noise_ = 1e-6 * std::max(1.0, 0.1 * std::sqrt(reach * scale_));
  fSeen_.clear();
  eSeen_.clear();
  stale_ = false;
  return true;
}

void CExactDrop::Build(size_t index) {
  const CNcMesh& m = *meshes_[index];
  Grid& g = grids_[index];
  const double r = tool_->MaxRadius();
  // Cells of half the cutter's reach: a point's cell holds the few facets and edges that may
  // touch a cutter there, and no item is filed in more than a handful of cells.
  const double w = m.box.max[0] - m.box.min[0], h = m.box.max[1] - m.box.min[1];
  g.cell = std::max({0.5 * r, w / 512, h / 512, 1e-6});
  g.x0 = m.box.min[0];
  g.y0 = m.box.min[1];
  g.nx = static_cast<int>(w / g.cell) + 1;
  g.ny = static_cast<int>(h / g.cell) + 1;
  const size_t cells = static_cast<size_t>(g.nx) * g.ny;
  auto range = [&](const double* lo, const double* hi, int& i0, int& i1, int& j0, int& j1) {
    i0 = std::clamp(static_cast<int>(std::floor((lo[0] - g.x0) / g.cell)), 0, g.nx - 1);
    i1 = std::clamp(static_cast<int>(std::floor((hi[0] - g.x0) / g.cell)), 0, g.nx - 1);
    j0 = std::clamp(static_cast<int>(std::floor((lo[1] - g.y0) / g.cell)), 0, g.ny - 1);
    j1 = std::clamp(static_cast<int>(std::floor((hi[1] - g.y0) / g.cell)), 0, g.ny - 1);
  };
  // Counted, then placed: two flat arrays.
  auto file = [&](size_t n, auto boxOf, std::vector<int>& start, std::vector<int>& items,
                  std::vector<float>& tops) {
    start.assign(cells + 1, 0);
    int i0, i1, j0, j1;
    for (size_t k = 0; k < n; ++k) {
      const _tagBox3D& b = boxOf(k);
      range(b.min, b.max, i0, i1, j0, j1);
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) ++start[static_cast<size_t>(j) * g.nx + i + 1];
    }
    for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    items.assign(start[cells], 0);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < n; ++k) {
      const _tagBox3D& b = boxOf(k);
      range(b.min, b.max, i0, i1, j0, j1);
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
          items[fill[static_cast<size_t>(j) * g.nx + i]++] = static_cast<int>(k);
    }
    // Highest first in every cell.
    for (size_t c = 0; c < cells; ++c)
      std::sort(items.begin() + start[c], items.begin() + start[c + 1], [&](int a, int b) {
        return boxOf(a).max[2] > boxOf(b).max[2] || (boxOf(a).max[2] == boxOf(b).max[2] && a < b);
      });
    tops.resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) tops[k] = Up(boxOf(items[k]).max[2]);
  };
  file(
      m.facets.size(), [&](size_t k) -> const _tagBox3D& { return m.facets[k].box; }, g.fStart,
      g.fItems, g.fTop);
  file(
      m.edges.size(), [&](size_t k) -> const _tagBox3D& { return m.edges[k].box; }, g.eStart,
      g.eItems, g.eTop);
}

double CExactDrop::Above(double x, double y, double z) const {
  // No answer for no point: "nothing above" would read as a clear height.
  if (!std::isfinite(x) || !std::isfinite(y) || std::isnan(z)) return std::numeric_limits<double>::quiet_NaN();
  if (stale_ || !tool_) return z;
  const double reach = tool_->MaxRadius(), reach2 = reach * reach;
  double h = z;
  for (size_t k = 0; k < meshes_.size(); ++k) {
    const CNcMesh& m = *meshes_[k];
    const Grid& g = grids_[k];
    if (h > m.box.max[2]) continue;
    const int i = static_cast<int>(std::floor((x - g.x0) / g.cell));
    const int j = static_cast<int>(std::floor((y - g.y0) / g.cell));
    // Beyond the grid every box lies away from the point (the grid spans them all).
    if (i < 0 || j < 0 || i >= g.nx || j >= g.ny) continue;
    const size_t c = static_cast<size_t>(j) * g.nx + i;
    // The items are sorted by their tops: the first one below the height ends the cell. A
    // contact that is not a number makes the height NaN, for the caller to see.
    for (int n = g.fStart[c]; n < g.fStart[c + 1] && !(g.fTop[n] < h); ++n) {
      const CNcMesh::Facet& f = m.facets[g.fItems[n]];
      if (!InXY(f.box, x, y)) continue;
      const double v = m.FacetHeight(g.fItems[n], x - f.off[0], y - f.off[1]) + f.off[2];
      if (v > h || std::isnan(v)) h = v;
    }
    for (int n = g.eStart[c]; n < g.eStart[c + 1] && !(g.eTop[n] < h); ++n) {
      const CNcMesh::Edge& e = m.edges[g.eItems[n]];
      if (!InXY(e.box, x, y)) continue;
      const double* a = &m.vertices[3 * static_cast<size_t>(e.v[0])];
      const double* b = &m.vertices[3 * static_cast<size_t>(e.v[1])];
      const double d2 = SegDist2XY(a, b, x, y);
      if (d2 > reach2) continue;
      // No point of the edge stands higher than its top nor nearer than its nearest point.
      if (e.box.max[2] - low_[std::min(kLowSteps, static_cast<int>(d2 * lowScale_))] <= h) continue;
      const double v = std::max({tool_->Zval_EdgeCC(a, b, x, y), tool_->Zval_VertCC(a, x, y),
                                 tool_->Zval_VertCC(b, x, y)});
      if (v > h || std::isnan(v)) h = v;
    }
  }
  return h;
}

void CExactDrop::ClearAlong(const double (*p)[3], int n, double tol, char* clear) {
  std::fill(clear, clear + std::max(n, 0), 0);
  if (stale_ || !tool_ || !chords_ || n < 2) return;
  const double dx = p[n - 1][0] - p[0][0], dy = p[n - 1][1] - p[0][1], dz = p[n - 1][2] - p[0][2];
  const double len2 = dx * dx + dy * dy + dz * dz;
  if (!(len2 > 0) || !std::isfinite(len2)) return;
  level_.resize(n);
  along_.resize(n);
  notClear_.assign(n, 0);
  double far = 0;
  for (int k = 0; k < n; ++k) {
    // The level exactly as the caller puts it to Above.
    level_[k] = p[k][2] + tol;
    along_[k] =
        ((p[k][0] - p[0][0]) * dx + (p[k][1] - p[0][1]) * dy + (p[k][2] - p[0][2]) * dz) / len2;
    far = std::max({far, std::fabs(p[k][0]), std::fabs(p[k][1]), std::fabs(level_[k])});
    if (!std::isfinite(far)) return;
  }
  if (far >= 1e6) return;
  for (size_t m = 0; m < meshes_.size(); ++m) ClearOver(m, p, n);
  for (int k = 0; k < n; ++k) clear[k] = !notClear_[k];
}

void CExactDrop::ClearOver(size_t index, const double (*p)[3], int n) {
  const CNcMesh& m = *meshes_[index];
  const Grid& g = grids_[index];
  double least = level_[0], x0 = p[0][0], x1 = x0, y0 = p[0][1], y1 = y0;
  for (int k = 1; k < n; ++k) {
    least = std::min(least, level_[k]);
    x0 = std::min(x0, p[k][0]);
    x1 = std::max(x1, p[k][0]);
    y0 = std::min(y0, p[k][1]);
    y1 = std::max(y1, p[k][1]);
  }
  // Above leaves a mesh whose top stands below the level, and a point off the grid, alone.
  if (least > m.box.max[2]) return;
  const int i0 = std::max(0, static_cast<int>(std::floor((x0 - g.x0) / g.cell)));
  const int i1 = std::min(g.nx - 1, static_cast<int>(std::floor((x1 - g.x0) / g.cell)));
  const int j0 = std::max(0, static_cast<int>(std::floor((y0 - g.y0) / g.cell)));
  const int j1 = std::min(g.ny - 1, static_cast<int>(std::floor((y1 - g.y0) / g.cell)));
  if (i0 > i1 || j0 > j1) return;
  // The items of every cell the points lie in, once each: more than any one point's cell holds,
  // which can only leave a point to Above that it would have cleared.
  fSeen_.resize(m.facets.size(), 0);
  eSeen_.resize(m.edges.size(), 0);
  if (++seen_ == 0) {
    std::fill(fSeen_.begin(), fSeen_.end(), 0);
    std::fill(eSeen_.begin(), eSeen_.end(), 0);
    seen_ = 1;
  }
  fTake_.clear();
  eTake_.clear();
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const size_t c = static_cast<size_t>(j) * g.nx + i;
      for (int q = g.fStart[c]; q < g.fStart[c + 1] && !(g.fTop[q] < least); ++q)
        if (fSeen_[g.fItems[q]] != seen_) {
          fSeen_[g.fItems[q]] = seen_;
          fTake_.push_back(q);
        }
      for (int q = g.eStart[c]; q < g.eStart[c + 1] && !(g.eTop[q] < least); ++q)
        if (eSeen_[g.eItems[q]] != seen_) {
          eSeen_[g.eItems[q]] = seen_;
          eTake_.push_back(q);
        }
    }
  // Boxes the points' box misses fail every point's box test.
  auto misses = [&](const _tagBox3D& b) {
    return b.max[0] + 1e-9 < x0 || b.min[0] - 1e-9 > x1 || b.max[1] + 1e-9 < y0 ||
           b.min[1] - 1e-9 > y1;
  };
  // Facets: at every point, as Above asks them.
  for (int q : fTake_) {
    const int id = g.fItems[q];
    const CNcMesh::Facet& f = m.facets[id];
    if (misses(f.box)) continue;
    for (int k = 0; k < n; ++k) {
      if (notClear_[k] || g.fTop[q] < level_[k] || !InXY(f.box, p[k][0], p[k][1])) continue;
      const double v = m.FacetHeight(id, p[k][0] - f.off[0], p[k][1] - f.off[1]) + f.off[2];
      if (v > level_[k] || std::isnan(v)) notClear_[k] = 1;
    }
  }
  const double reach = tool_->MaxRadius(), reach2 = reach * reach;
  // The points stray from the line through the ends by their rounding only.
  const double stray = 1e-9 + 1e-13 * scale_;
  for (int q : eTake_) {
    const int id = g.eItems[q];
    const CNcMesh::Edge& e = m.edges[id];
    const double* a = &m.vertices[3 * static_cast<size_t>(e.v[0])];
    const double* b = &m.vertices[3 * static_cast<size_t>(e.v[1])];
    if (misses(e.box)) continue;
    // An edge that no point reaches, or whose quick bound from its nearest approach stays under
    // every level, is passed over at every point by Above too: the gap between the boxes first,
    // then between the segments.
    auto under = [&](double gap2) {
      if (gap2 > (reach + stray) * (reach + stray)) return true;
      // (gap - stray)^2 at least, for a gap within reach + stray.
      const double near2 = std::max(0.0, gap2 - 2 * stray * (reach + stray));
      return e.box.max[2] - low_[std::min(kLowSteps, static_cast<int>(near2 * lowScale_))] <= least;
    };
    const double gx = std::max({0.0, std::min(a[0], b[0]) - x1, x0 - std::max(a[0], b[0])});
    const double gy = std::max({0.0, std::min(a[1], b[1]) - y1, y0 - std::max(a[1], b[1])});
    if (under(gx * gx + gy * gy) || under(SegSegDist2XY(p[0], p[n - 1], a, b))) continue;
    // The last two heights asked (place along the line, height less level): the chord through
    // them bounds the heights further on, up to what each may be off by; from s1 up to `shown`
    // that bound stays under the levels.
    int asked = 0;
    double s0 = 0, g0 = 0, s1 = 0, g1 = 0, shown = -1;
    for (int k = 0; k < n; ++k) {
      if (asked >= 2 && along_[k] >= s1 && along_[k] <= shown) continue;
      if (notClear_[k] || g.eTop[q] < level_[k] || !InXY(e.box, p[k][0], p[k][1])) continue;
      const double d2 = SegDist2XY(a, b, p[k][0], p[k][1]);
      if (d2 > reach2) continue;
      if (e.box.max[2] - low_[std::min(kLowSteps, static_cast<int>(d2 * lowScale_))] <= level_[k])
        continue;
      const double s = along_[k];
      if (asked >= 2) {
        // The bound less the level at s, with the heights' noise carried along the chord, is
        // c + r (s - s1): linear in s.
        const double r = (g1 - g0) / (s1 - s0) + 2 * noise_ / (s1 - s0), c = g1 + 2 * noise_;
        if (c + r * (s - s1) <= 0) {
          shown = r <= 0 ? std::numeric_limits<double>::infinity() : s1 - c / r;
          continue;
        }
      }
      const double v = std::max({tool_->Zval_EdgeCC(a, b, p[k][0], p[k][1]),
                                 tool_->Zval_VertCC(a, p[k][0], p[k][1]),
                                 tool_->Zval_VertCC(b, p[k][0], p[k][1])});
      if (v > level_[k] || std::isnan(v)) notClear_[k] = 1;
      // No contact where one was due, or no headway along the line: start again.
      if (!(v > 0.1 * kToolNoContact)) {
        asked = 0;
        continue;
      }
      if (asked > 0 && !(s > s1)) asked = 0;
      s0 = s1;
      g0 = g1;
      s1 = s;
      g1 = v - level_[k];
      ++asked;
    }
  }
}
