#include "millvane/loops/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaxCellsPerBox = 64;

bool Finite(const double* b) {
  return std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
}
}  // namespace

CBoxGrid::CBoxGrid(const std::vector<std::array<double, 4>>& boxes) {
  if (boxes.size() < kDirectBelow) {
    // So few boxes are read faster one by one than filed.
    few_ = boxes;
    return;
  }
  seen_.assign(boxes.size(), 0);
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  size_t filed = 0;
  for (const auto& b : boxes) {
    if (!Finite(b.data())) continue;
    lo[0] = std::min(lo[0], b[0]);
    lo[1] = std::min(lo[1], b[1]);
    hi[0] = std::max(hi[0], b[2]);
    hi[1] = std::max(hi[1], b[3]);
    ++filed;
  }
  if (filed == 0) {
    for (size_t i = 0; i < boxes.size(); ++i) aside_.push_back(static_cast<int>(i));
    return;
  }
  // Square cells, about one box per cell over the boxes' extent, at most 4 cells per box; for
  // boxes crowded along chains, down to about twice a typical box (a query then reads a few
  // boxes, not the crowd of a coarse cell), with at most 4 cells per box overall.
  const double w = std::max(hi[0] - lo[0], 0.0), h = std::max(hi[1] - lo[1], 0.0);
  double extent = 0.0;
  for (const auto& b : boxes)
    if (Finite(b.data())) extent += std::max(b[2] - b[0], b[3] - b[1]);
  cell_ = std::sqrt(std::max(w * h, 0.0) / double(filed));
  cell_ = std::max(std::min(cell_, 2.0 * extent / double(filed)),
                   std::sqrt(std::max(w * h, 0.0) / (4.0 * double(filed))));
  cell_ = std::max({cell_, std::max(w, h) / (2.0 * double(filed)), 1e-9});
  if (!std::isfinite(cell_)) cell_ = std::max(w, h);
  for (int a = 0; a < 2; ++a) {
    const double span = (a == 0 ? w : h) / cell_;
    dim_[a] = static_cast<int>(std::clamp(std::ceil(span), 1.0, 4.0 * double(filed)));
    origin_[a] = lo[a];
  }
  cells_.Reset(size_t(dim_[0]) * size_t(dim_[1]));
  // The cells each box covers, worked out once for counting and kept for placing; x0 is -1
  // for a box set aside.
  std::vector<std::array<int, 4>> span(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    const double* b = boxes[i].data();
    std::array<int, 4>& r = span[i];
    r[0] = -1;
    if (!Finite(b)) {
      aside_.push_back(static_cast<int>(i));
      continue;
    }
    const int x0 = Coord(b[0], 0), x1 = Coord(b[2], 0), y0 = Coord(b[1], 1), y1 = Coord(b[3], 1);
    if (int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1) > kMaxCellsPerBox) {
      aside_.push_back(static_cast<int>(i));
      continue;
    }
    r = {x0, x1, y0, y1};
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) cells_.Count(size_t(x) * dim_[1] + y);
  }
  cells_.Finish();
  for (size_t i = 0; i < boxes.size(); ++i) {
    const std::array<int, 4>& r = span[i];
    if (r[0] < 0) continue;
    for (int x = r[0]; x <= r[1]; ++x)
      for (int y = r[2]; y <= r[3]; ++y) cells_.Place(size_t(x) * dim_[1] + y, static_cast<int>(i));
  }
}

int CBoxGrid::Coord(double v, int axis) const {
  const double x = (v - origin_[axis]) / cell_;
  if (x >= 0.0 && x < double(dim_[axis] - 1)) return static_cast<int>(x);  // its floor
  const double c = std::floor(x);
  return static_cast<int>(std::clamp(c, 0.0, double(dim_[axis] - 1)));
}

void CBoxGrid::Query(const double box[4], double margin, std::vector<int>& out, bool sorted) {
  out.clear();
  if (!few_.empty()) {
    // Every box that meets the query (all of them when it cannot be placed), ascending, and
    // those that are not finite, as the cells would give them.
    const double q[4] = {box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin};
    const bool placed = Finite(q) && q[0] <= q[2] && q[1] <= q[3];
    for (size_t i = 0; i < few_.size(); ++i) {
      const double* b = few_[i].data();
      if (!placed || !Finite(b) || (b[0] <= q[2] && q[0] <= b[2] && b[1] <= q[3] && q[1] <= b[3]))
        out.push_back(static_cast<int>(i));
    }
    return;
  }
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  auto take = [&](int i) {
    if (seen_[i] == stamp_) return;
    seen_[i] = stamp_;
    out.push_back(i);
  };
  for (int i : aside_) take(i);
  if (!cells_.Empty()) {
    const double q[4] = {box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin};
    if (!Finite(q) || !(q[0] <= q[2]) || !(q[1] <= q[3])) {
      // A query that cannot be placed reads every cell.
      for (size_t c = 0; c < cells_.Cells(); ++c)
        for (const int* i = cells_.begin(c); i != cells_.end(c); ++i) take(*i);
    } else {
      const int x0 = Coord(q[0], 0), x1 = Coord(q[2], 0), y0 = Coord(q[1], 1), y1 = Coord(q[3], 1);
      for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
          for (const int* i = cells_.begin(size_t(x) * dim_[1] + y); i != cells_.end(size_t(x) * dim_[1] + y); ++i)
            take(*i);
    }
  }
  if (sorted) std::sort(out.begin(), out.end());
}
