#include "millvane/paths/CenterHeights.h"

#include <algorithm>
#include <cmath>

#include "millvane/paths/MillCenter.h"
#include "platform/numora/PlaneMath.h"
#include "platform/vurode/Tool.h"

namespace {

// More buckets than this cost more to lay out than they save.
constexpr double kMaxBuckets = 1 << 22;
// Entries allowed whatever the number of parts.
constexpr double kMaxEntries = 1 << 22;

// Takes the model's steep steps; gives for each sharp point the end of the run it starts (its
// points standing evenly on one line), -1 where it starts none.
std::vector<int> EvenRunEnds(const CMillCenter& model) {
  const auto& pts = model.sharp.pts;
  std::vector<int> runEnd(pts.size(), -1);
  for (size_t k = 0; k < model.SteepRuns(); ++k) {
    const auto [a, b] = model.SteepRun(k);
    if (b - a < 3) continue;
    bool even = true;
    for (size_t i = a; i < b && even; ++i) {
      const double f = static_cast<double>(i - a) / static_cast<double>(b - 1 - a);
      for (int c = 0; c < 3; ++c) {
        const double at = pts[a][c] + f * (pts[b - 1][c] - pts[a][c]);
        even = even && std::fabs(pts[i][c] - at) <= 1e-9 * (1 + std::fabs(at));
      }
    }
    if (even) runEnd[a] = static_cast<int>(b);
  }
  return runEnd;
}

}  // namespace

bool CCenterHeights::Finite(const Entry& e) {
  return std::isfinite(e.x0) && std::isfinite(e.y0) && std::isfinite(e.x1) && std::isfinite(e.y1);
}

void CCenterHeights::Build(const CMillCenter* model, double bucket) {
  Clear();
  if (!model || !(bucket > 0) || !std::isfinite(bucket)) return;
  AddMeshParts(*model);
  AddSharpParts(*model);
  model_ = model;
  double box[4];
  if (!PartsBox(box)) return;
  LayOutBuckets(box, bucket);
  FillBuckets();
  SortByTop();
  BuildFloors();
}

// Takes nothing; gives an empty index (no model, no parts, no buckets).
void CCenterHeights::Clear() {
  model_ = nullptr;
  start_.clear();
  parts_.clear();
  entries_.clear();
  byTop_.clear();
  floor_.clear();
  nx_ = ny_ = 0;
}

// Takes the model's face tables and strips; gives their triangles and quads as parts, each with
// its XY box and top (room is made for the sharp points too).
void CCenterHeights::AddMeshParts(const CMillCenter& model) {
  size_t parts = model.sharp.count();
  for (const auto& f : model.faces) parts += f->triBox.size() + f->quadBox.size();
  for (const auto& st : model.strips)
    parts += static_cast<size_t>(std::max(st->ChainPoints() - 1, 0)) * CMillCenter::Strip::kQuads;
  parts_.reserve(parts);
  for (size_t f = 0; f < model.faces.size(); ++f) {
    const auto& t = *model.faces[f];
    for (size_t k = 0; k < t.triBox.size(); ++k) {
      const _tagBox3D& b = t.triBox[k];
      parts_.push_back(Entry{kTri, static_cast<int>(f), static_cast<int>(k), 0, b.min[0], b.min[1],
                             b.max[0], b.max[1], b.max[2]});
    }
    for (size_t k = 0; k < t.quadBox.size(); ++k) {
      const _tagBox3D& b = t.quadBox[k];
      parts_.push_back(Entry{kQuad, static_cast<int>(f), static_cast<int>(k), 0, b.min[0], b.min[1],
                             b.max[0], b.max[1], b.max[2]});
    }
  }
  for (size_t s = 0; s < model.strips.size(); ++s) {
    const auto& st = *model.strips[s];
    const int n = st.ChainPoints();
    for (int i = 0; i + 1 < n; ++i)
      for (int j = 0; j < CMillCenter::Strip::kQuads; ++j) {
        const auto q = st.Corners(i, j);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, top = -1e300;
        for (int c : q) {
          x0 = std::min(x0, st.pts[c][0]), x1 = std::max(x1, st.pts[c][0]);
          y0 = std::min(y0, st.pts[c][1]), y1 = std::max(y1, st.pts[c][1]);
          top = std::max(top, st.pts[c][2]);
        }
        // A quad still raises points within 0.01 beside its cut (see RaiseToFace).
        parts_.push_back(Entry{kStrip, static_cast<int>(s), i, j, x0 - 0.01, y0 - 0.01, x1 + 0.01,
                               y1 + 0.01, top});
      }
  }
}

// Takes the model's sharp points (none without a cutter); gives them as parts, boxed by the
// cutter's radius: a run along a steep step as one part, any other point as a part of its own.
void CCenterHeights::AddSharpParts(const CMillCenter& model) {
  if (!model.tool) return;
  const double r = model.tool->GetDia() / 2.0;
  const auto& pts = model.sharp.pts;
  const std::vector<int> runEnd = EvenRunEnds(model);
  for (int i = 0; i < model.sharp.count();) {
    const auto& p = pts[i];
    if (runEnd[i] < 0) {
      parts_.push_back(Entry{kSharp, 0, i, 0, p[0] - r, p[1] - r, p[0] + r, p[1] + r, p[2]});
      ++i;
      continue;
    }
    const auto& q = pts[runEnd[i] - 1];
    parts_.push_back(Entry{kRun, 0, i, runEnd[i], std::min(p[0], q[0]) - r,
                           std::min(p[1], q[1]) - r, std::max(p[0], q[0]) + r,
                           std::max(p[1], q[1]) + r, std::max(p[2], q[2])});
    i = runEnd[i];
  }
}

// Takes the parts; gives the XY box {x0, y0, x1, y1} of those with finite boxes, false when
// there are none.
bool CCenterHeights::PartsBox(double box[4]) const {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Entry& it : parts_) {
    if (!Finite(it)) continue;
    x0 = std::min(x0, it.x0), y0 = std::min(y0, it.y0), x1 = std::max(x1, it.x1), y1 = std::max(y1, it.y1);
  }
  box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
  return !(x0 > x1 || y0 > y1);
}

// Takes the parts' box and the bucket size asked for; gives the grid (origin, size, nx_ by
// ny_), the size doubled until the buckets and the parts' entries in them stay bounded.
void CCenterHeights::LayOutBuckets(const double box[4], double bucket) {
  const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  // Large parts (a wide cutter's sharp points and tubes) in small buckets would be entered many
  // times over: the buckets grow until the entries stay within a few per part.
  auto entriesAt = [&](double size) {
    double n = 0;
    for (const Entry& it : parts_)
      if (Finite(it))
        n += (std::floor((it.x1 - x0) / size) - std::floor((it.x0 - x0) / size) + 1) *
             (std::floor((it.y1 - y0) / size) - std::floor((it.y0 - y0) / size) + 1);
    return n;
  };
  const double maxEntries = std::max(kMaxEntries, 16.0 * static_cast<double>(parts_.size()));
  double size = bucket;
  while ((std::floor((x1 - x0) / size) + 1) * (std::floor((y1 - y0) / size) + 1) > kMaxBuckets ||
         entriesAt(size) > maxEntries)
    size *= 2;
  x0_ = x0, y0_ = y0, size_ = size;
  nx_ = static_cast<int>(std::floor((x1 - x0) / size)) + 1;
  ny_ = static_cast<int>(std::floor((y1 - y0) / size)) + 1;
}

// Takes a part with a finite box; gives the columns [c0, c1] and rows [r0, r1] of the buckets
// it reaches.
void CCenterHeights::Cells(const Entry& it, int& c0, int& c1, int& r0, int& r1) const {
  c0 = std::clamp(static_cast<int>(std::floor((it.x0 - x0_) / size_)), 0, nx_ - 1);
  c1 = std::clamp(static_cast<int>(std::floor((it.x1 - x0_) / size_)), 0, nx_ - 1);
  r0 = std::clamp(static_cast<int>(std::floor((it.y0 - y0_) / size_)), 0, ny_ - 1);
  r1 = std::clamp(static_cast<int>(std::floor((it.y1 - y0_) / size_)), 0, ny_ - 1);
}

// Takes the parts and the grid; gives each bucket's parts in the parts' order (start_ and
// entries_): a counting pass, then the entries in place.
void CCenterHeights::FillBuckets() {
  start_.assign(static_cast<size_t>(nx_) * ny_ + 1, 0);
  int c0, c1, r0, r1;
  for (const Entry& it : parts_) {
    if (!Finite(it)) continue;
    Cells(it, c0, c1, r0, r1);
    for (int rr = r0; rr <= r1; ++rr)
      for (int cc = c0; cc <= c1; ++cc) ++start_[static_cast<size_t>(rr) * nx_ + cc + 1];
  }
  for (size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
  entries_.resize(static_cast<size_t>(start_.back()));
  std::vector<int> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < parts_.size(); ++i) {
    const Entry& it = parts_[i];
    if (!Finite(it)) continue;
    Cells(it, c0, c1, r0, r1);
    for (int rr = r0; rr <= r1; ++rr)
      for (int cc = c0; cc <= c1; ++cc) entries_[fill[static_cast<size_t>(rr) * nx_ + cc]++] = static_cast<int>(i);
  }
}

// Takes the buckets' entries; gives byTop_, each bucket's parts by falling top for Above, which
// may take them in any order.
void CCenterHeights::SortByTop() {
  byTop_ = entries_;
  // A top that is not a number (never above any point) goes last.
  auto top = [&](int i) { return std::isnan(parts_[i].top) ? -HUGE_VAL : parts_[i].top; };
  for (size_t k = 0; k + 1 < start_.size(); ++k)
    std::sort(byTop_.begin() + start_[k], byTop_.begin() + start_[k + 1], [&](int u, int v) { return top(u) > top(v); });
}

// Takes the buckets and the model's cutter; gives each bucket's floor (-inf everywhere for a
// cutter without a usable radius).
//
// A sharp point raises every point of its circle (less a margin over rounding) to the cutter's
// tip over it, and the tip falls as the distance grows (a cutter's profile does not fall
// outwards): when a bucket's farthest corner lies within that circle, the tip there is
// below every height the point gives in the bucket. The bucket is taken a little wider than
// its floor() cells, and the floor a little lower, so that rounding cannot put a point of the
// bucket outside the certificate.
void CCenterHeights::BuildFloors() {
  floor_.assign(static_cast<size_t>(nx_) * ny_, -HUGE_VAL);
  const CTool* tool = model_->tool;
  const double r = tool ? tool->GetDia() / 2.0 : 0.0;
  const double inner = r - 0.0001;
  if (!tool || !(inner > 0) || !(inner <= tool->MaxRadius())) return;
  const double limit = inner * inner * (1 - 1e-9) * (1 - 1e-9);
  for (int rr = 0; rr < ny_; ++rr)
    for (int cc = 0; cc < nx_; ++cc)
      floor_[static_cast<size_t>(rr) * nx_ + cc] = BucketFloor(cc, rr, limit);
}

// Takes a bucket and the squared reach within which a sharp point covers a point; gives the
// highest floor its sharp points and runs give the whole bucket, -inf where none covers it.
double CCenterHeights::BucketFloor(int cc, int rr, double limit) const {
  const CTool* tool = model_->tool;
  const auto& pts = model_->sharp.pts;
  const size_t k = static_cast<size_t>(rr) * nx_ + cc;
  const double eps = 1e-9 * (1 + std::fabs(x0_) + std::fabs(y0_) + size_ * (nx_ + ny_));
  const double bx0 = x0_ + cc * size_ - eps, bx1 = x0_ + (cc + 1) * size_ + eps;
  const double by0 = y0_ + rr * size_ - eps, by1 = y0_ + (rr + 1) * size_ + eps;
  double best = -HUGE_VAL;
  auto point = [&](int i) {
    const auto& q = pts[i];
    if (!(q[2] > best)) return;
    const double dx = std::max(std::fabs(q[0] - bx0), std::fabs(q[0] - bx1));
    const double dy = std::max(std::fabs(q[1] - by0), std::fabs(q[1] - by1));
    const double d2 = dx * dx + dy * dy;
    if (!(d2 < limit)) return;
    const double h = q[2] - tool->HeightAt(std::sqrt(d2));
    best = std::max(best, h - 1e-7 * (1 + std::fabs(h)));
  };
  for (int i = start_[k]; i < start_[k + 1]; ++i) {
    const Entry& e = parts_[entries_[i]];
    if (e.kind == kSharp) point(e.a);
    if (e.kind == kRun) {
      // From the run's top down, while a point stands higher than the floor found so far.
      const bool falls = pts[e.a][2] >= pts[e.b - 1][2];
      for (int q = 0; q < e.b - e.a; ++q) {
        const int j = falls ? e.a + q : e.b - 1 - q;
        if (!(pts[j][2] > best)) break;
        point(j);
      }
    }
  }
  return best;
}

bool CCenterHeights::AboveAll(double x0, double y0, double x1, double y1, double z) const {
  if (!model_ || nx_ <= 0 || floor_.empty() || !(x0 <= x1) || !(y0 <= y1)) return false;
  const double c0 = std::floor((x0 - x0_) / size_), c1 = std::floor((x1 - x0_) / size_);
  const double r0 = std::floor((y0 - y0_) / size_), r1 = std::floor((y1 - y0_) / size_);
  if (c0 < 0 || r0 < 0 || c1 >= nx_ || r1 >= ny_) return false;
  for (int rr = static_cast<int>(r0); rr <= static_cast<int>(r1); ++rr)
    for (int cc = static_cast<int>(c0); cc <= static_cast<int>(c1); ++cc)
      if (!(z < floor_[static_cast<size_t>(rr) * nx_ + cc])) return false;
  return true;
}

void CCenterHeights::Raise(double p[3]) const {
  if (!model_ || nx_ <= 0 || !std::isfinite(p[0]) || !std::isfinite(p[1])) return;
  const double fx = std::floor((p[0] - x0_) / size_), fy = std::floor((p[1] - y0_) / size_);
  if (fx < 0 || fy < 0 || fx >= nx_ || fy >= ny_) return;
  const size_t k = static_cast<size_t>(fy) * nx_ + static_cast<size_t>(fx);
  for (int i = start_[k]; i < start_[k + 1]; ++i) {
    const Entry& e = parts_[entries_[i]];
    // Every part raises a point only inside its XY box and only to below its top.
    if (p[0] < e.x0 || p[0] > e.x1 || p[1] < e.y0 || p[1] > e.y1 || !(e.top > p[2])) continue;
    switch (e.kind) {
      case kTri: model_->RaiseOnTri(*model_->faces[e.rec], e.a, p); break;
      case kQuad: model_->RaiseOnQuad(*model_->faces[e.rec], e.a, p); break;
      case kStrip: model_->RaiseOnStrip(*model_->strips[e.rec], e.a, e.b, p); break;
      case kSharp: model_->RaiseOnSharp(e.a, p); break;
      case kRun: {
        // A point lower than the height reached so far cannot raise it: the tip never stands
        // above the point it touches.
        int first, last;
        if (!RunPoints(e, p[0], p[1], p[2], first, last)) break;
        const int step = first <= last ? 1 : -1;
        for (int j = first;; j += step) {
          if (!(model_->sharp.pts[j][2] > p[2])) break;
          model_->RaiseOnSharp(j, p);
          if (j == last) break;
        }
        break;
      }
    }
  }
}

bool CCenterHeights::RunPoints(const Entry& e, double x, double y, double z, int& first, int& last) const {
  const auto& pts = model_->sharp.pts;
  const int a = e.a, b = e.b - 1;
  // z runs one way along the run: the points above z are those from the high end on.
  const bool falls = pts[a][2] >= pts[b][2];
  const int hi = falls ? a : b, lo = falls ? b : a;
  if (!(pts[hi][2] > z)) return false;
  int in = hi, out = lo;  // above z at in; at out when that holds there too
  if (pts[lo][2] > z) {
    in = lo;
  } else {
    while (std::abs(out - in) > 1) {
      const int mid = in + (out - in) / 2;
      (pts[mid][2] > z ? in : out) = mid;
    }
  }
  // Those the cutter may reach: the run's points lie evenly along its line, so the reach cuts
  // an interval of it, taken two points wider against rounding.
  const double r = model_->tool ? model_->tool->GetDia() / 2.0 : 0.0;
  const double reach = r + 0.0001 + 1e-6 * (1 + std::fabs(x) + std::fabs(y) + r);
  const double ex = pts[b][0] - pts[a][0], ey = pts[b][1] - pts[a][1], l2 = ex * ex + ey * ey;
  const double xy[2] = {x, y}, pa[2] = {x - pts[a][0], y - pts[a][1]}, ev[2] = {ex, ey};
  int i0 = a, i1 = b;
  if (l2 > 1e-18) {
    const double l = std::sqrt(l2), t = (pa[0] * ex + pa[1] * ey) / l2,
                 off = std::fabs(planemath::Cross(pa, ev)) / l;
    if (!(off <= reach)) return false;
    const double w = std::sqrt(reach * reach - off * off) / l, n = b - a;
    const double f0 = std::floor((t - w) * n) - 2, f1 = std::ceil((t + w) * n) + 2;
    if (f1 < 0 || f0 > n) return false;
    i0 = a + static_cast<int>(std::max(f0, 0.0)), i1 = a + static_cast<int>(std::min(f1, n));
  } else if (!(planemath::Dist(xy, pts[a].data()) <= reach)) {
    return false;
  }
  // The two intervals together, the high end first.
  const int z0 = std::min(hi, in), z1 = std::max(hi, in);
  const int j0 = std::max(i0, z0), j1 = std::min(i1, z1);
  if (j0 > j1) return false;
  first = falls ? j0 : j1;
  last = falls ? j1 : j0;
  return true;
}

bool CCenterHeights::Lifts(const Entry& e, double x, double y, double z) const {
  if (!(e.top > z) || x < e.x0 || x > e.x1 || y < e.y0 || y > e.y1) return false;
  double p[3] = {x, y, z};
  switch (e.kind) {
    case kTri: model_->RaiseOnTri(*model_->faces[e.rec], e.a, p); break;
    case kQuad: model_->RaiseOnQuad(*model_->faces[e.rec], e.a, p); break;
    case kStrip: model_->RaiseOnStrip(*model_->strips[e.rec], e.a, e.b, p); break;
    case kSharp: model_->RaiseOnSharp(e.a, p); break;
    case kRun: {
      int first, last;
      if (!RunPoints(e, x, y, z, first, last)) return false;
      const int step = first <= last ? 1 : -1;
      for (int j = first;; j += step) {
        model_->RaiseOnSharp(j, p);
        if (p[2] > z || j == last) break;
      }
      break;
    }
  }
  return p[2] > z;
}

bool CCenterHeights::Above(double x, double y, double z) const {
  int hint = -1;
  return Above(x, y, z, hint);
}

bool CCenterHeights::Above(double x, double y, double z, int& hint) const {
  // Until a part lifts the point every part is asked at z, so the order of the parts does not
  // change the answer: the part that lifted the last point is asked first (neighbouring points
  // mostly stand under the same part), then the highest, and the first whose top is not above z
  // ends it.
  if (!model_ || nx_ <= 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
  const double fx = std::floor((x - x0_) / size_), fy = std::floor((y - y0_) / size_);
  if (fx < 0 || fy < 0 || fx >= nx_ || fy >= ny_) return false;
  const size_t k = static_cast<size_t>(fy) * nx_ + static_cast<size_t>(fx);
  if (z < floor_[k]) return true;
  if (hint >= 0 && static_cast<size_t>(hint) < parts_.size() && Lifts(parts_[hint], x, y, z)) return true;
  for (int i = start_[k]; i < start_[k + 1]; ++i) {
    const Entry& e = parts_[byTop_[i]];
    if (!(e.top > z)) break;
    if (Lifts(e, x, y, z)) {
      hint = byTop_[i];
      return true;
    }
  }
  return false;
}
