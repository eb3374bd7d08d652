#include "millvane/paths/ExactDrop.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  for (size_t m = 0; m < meshes_.size(); ++m) {
    meshes_[m]->SetTool(tool_);
    if (meshes_[m]->IsRefused()) return false;
    Build(m);
  }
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
  if (stale_ || !tool_ || !std::isfinite(x) || !std::isfinite(y)) return z;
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
