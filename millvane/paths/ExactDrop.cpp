#include "millvane/paths/ExactDrop.h"

#include <algorithm>
#include <cmath>

#include "geometry/surfaces/GeMesh.h"
#include "millvane/paths/NcMesh.h"
#include "platform/vurode/Tool.h"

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
  auto file = [&](size_t n, auto boxOf, std::vector<int>& start, std::vector<int>& items) {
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
  };
  file(
      m.facets.size(), [&](size_t k) -> const _tagBox3D& { return m.facets[k].box; }, g.fStart,
      g.fItems);
  file(
      m.edges.size(), [&](size_t k) -> const _tagBox3D& { return m.edges[k].box; }, g.eStart,
      g.eItems);
}

double CExactDrop::Above(double x, double y, double z) const {
  double p[3] = {x, y, z};
  if (stale_ || !tool_ || !std::isfinite(x) || !std::isfinite(y)) return z;
  for (size_t k = 0; k < meshes_.size(); ++k) {
    const Grid& g = grids_[k];
    const int i = static_cast<int>(std::floor((x - g.x0) / g.cell));
    const int j = static_cast<int>(std::floor((y - g.y0) / g.cell));
    // Beyond the grid every box lies away from the point (the grid spans them all).
    if (i < 0 || j < 0 || i >= g.nx || j >= g.ny) continue;
    const size_t c = static_cast<size_t>(j) * g.nx + i;
    meshes_[k]->RaiseOver(tool_, g.fItems.data() + g.fStart[c], g.fStart[c + 1] - g.fStart[c],
                          g.eItems.data() + g.eStart[c], g.eStart[c + 1] - g.eStart[c], p);
  }
  return p[2];
}
