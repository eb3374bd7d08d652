#include "millvane/surfpaths/LayerContour.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "millvane/paths/IntLineSet.h"
#include "millvane/paths/ProtectNet.h"
#include "platform/numora/Gpc.h"

namespace layer {
namespace {

using Seg = std::array<double, 4>;

int Clamp(int v, int hi) { return std::clamp(v, 0, std::max(hi - 1, 0)); }
double X(const CProtectNet& net, int c) { return net.xs[Clamp(c, net.cols)]; }
double Y(const CProtectNet& net, int r) { return net.ys[Clamp(r, net.rows)]; }

struct Box {
  double x0, y0, x1, y1;
};

Box RecordBox(const CProtectNet& net, const CellRecord& c) {
  return {X(net, c.colMin), Y(net, c.rowMin), X(net, c.colMax), Y(net, c.rowMax)};
}

// Parameter range of the segment inside the box (Liang-Barsky); false when it misses.
bool ClipRange(const Seg& s, const Box& b, double& t0, double& t1) {
  t0 = 0, t1 = 1;
  const double d[2] = {s[2] - s[0], s[3] - s[1]};
  const double p[2] = {s[0], s[1]};
  const double lo[2] = {b.x0, b.y0}, hi[2] = {b.x1, b.y1};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(d[k]) < 1e-15) {
      if (p[k] < lo[k] || p[k] > hi[k]) return false;
      continue;
    }
    double a = (lo[k] - p[k]) / d[k], e = (hi[k] - p[k]) / d[k];
    if (a > e) std::swap(a, e);
    t0 = std::max(t0, a);
    t1 = std::min(t1, e);
  }
  return t1 > t0;
}

Seg Part(const Seg& s, double a, double b) {
  const double dx = s[2] - s[0], dy = s[3] - s[1];
  return {s[0] + a * dx, s[1] + a * dy, s[0] + b * dx, s[1] + b * dy};
}

double Len(const Seg& s) { return std::hypot(s[2] - s[0], s[3] - s[1]); }

// Record frame: origin at the first corner, v pointing out of the covered region (across the
// diagonal for a corner record, across the axis for a step), u a quarter turn clockwise from v.
// The envelope in v is then the outermost section, and u runs against the border walk, so each
// record's piece leads into that of the record before it.
struct Frame {
  double ox, oy, ux, uy;
  Pt2 ToLocal(double x, double y) const {
    const double dx = x - ox, dy = y - oy;
    return {dx * ux + dy * uy, -dx * uy + dy * ux};
  }
  Pt2 ToWorld(const Pt2& p) const { return {ox + p[0] * ux - p[1] * uy, oy + p[0] * uy + p[1] * ux}; }
};

Frame RecordFrame(const CProtectNet& net, const CellRecord& c, bool flip) {
  const int dr = c.row1 - c.row0, dc = c.col1 - c.col0;
  double vx = 0, vy = 0;
  if (c.dir >= 4) {
    vx = dc, vy = dr;
  } else if (c.dir <= 1) {
    vy = dr > 0 ? 1 : -1;
  } else {
    vx = dc > 0 ? 1 : -1;
  }
  const double l = std::hypot(vx, vy);
  if (l > 0) vx /= l, vy /= l;
  else vy = 1;
  if (flip) vx = -vx, vy = -vy;
  return {X(net, c.col0), Y(net, c.row0), vy, -vx};
}

std::vector<SectSeg> LocalSegs(const Frame& f, const std::vector<Seg>& segs) {
  std::vector<SectSeg> out;
  out.reserve(segs.size());
  for (const Seg& s : segs) {
    const Pt2 a = f.ToLocal(s[0], s[1]), b = f.ToLocal(s[2], s[3]);
    out.push_back({a[0], a[1], b[0], b[1]});
  }
  return out;
}

std::vector<Seg> WorldSegs(const PtCurve& c) {
  std::vector<Seg> out;
  for (size_t i = 0; i + 1 < c.size(); ++i) out.push_back({c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]});
  return out;
}

double Dist(const Pt2& a, const Pt2& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

double DistToPolyline(const Pt2& p, const PtCurve& c) {
  if (c.size() == 1) return Dist(p, c[0]);
  double best = 1e300;
  for (size_t i = 0; i + 1 < c.size(); ++i) best = std::min(best, PointSegDist(p, c[i], c[i + 1]));
  return best;
}

// Index of the first point of a nearer than 0.01 to b, else of the nearest (first of equals).
size_t NearestTo(const PtCurve& a, const PtCurve& b, double& gap) {
  size_t best = 0;
  gap = 1e300;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = DistToPolyline(a[i], b);
    if (d < 0.01) {
      gap = d;
      return i;
    }
    if (d < gap) gap = d, best = i;
  }
  return best;
}

// The envelope of a record's segments in its frame as a world polyline.
PtCurve RecordContour(const CProtectNet& net, const RecordSegs& r) {
  const Frame f = RecordFrame(net, r.cell, r.flip);
  std::vector<SectSeg> segs = LocalSegs(f, r.segs);
  SplitCrossingSegments(segs);
  CSectionProfile prof;
  prof.Build(segs);
  auto& n = prof.nodes;
  if (r.cell.kind == 2) {
    const Pt2 c1 = f.ToLocal(X(net, r.cell.col1), Y(net, r.cell.row1));
    const double lo = std::min(0.0, c1[0]), hi = std::max(0.0, c1[0]);
    while (n.size() >= 2 && n[0].u < lo - 0.02 && n[1].u < lo + 0.02) n.erase(n.begin());
    while (n.size() >= 2 && n.back().u > hi + 0.02 && n[n.size() - 2].u > hi - 0.02) n.pop_back();
  }
  PtCurve local, out;
  if (!prof.ToPolyline(local)) return out;
  for (const Pt2& p : local) out.push_back(f.ToWorld(p));
  // A turned record's u runs with the walk: its piece is reversed to lead into the one before.
  if (r.flip) std::reverse(out.begin(), out.end());
  return out;
}

bool IsAxis(const RecordSegs& r) { return r.cell.kind == 2; }

// Junction of two corner records in different directions: of the profile pieces of each, the
// pair that meets best is kept and the other pieces are dropped.
void ChooseJunction(const CProtectNet& net, std::vector<RecordSegs>& recs, size_t ia, size_t ib) {
  const size_t n = recs.size();
  RecordSegs& A = recs[ia];
  RecordSegs& B = recs[ib];
  const size_t before = (ia + n - 1) % n, after = (ib + 1) % n;
  if (before != ib && before != ia && recs[before].cell.dir == A.cell.dir) {
    A.segs.insert(A.segs.end(), recs[before].segs.begin(), recs[before].segs.end());
    recs[before].segs.clear();
  }
  if (after != ia && after != ib && recs[after].cell.dir == B.cell.dir) {
    B.segs.insert(B.segs.end(), recs[after].segs.begin(), recs[after].segs.end());
    recs[after].segs.clear();
  }
  // Curves in world coordinates, each running the way the contour is joined.
  auto curves = [&](const RecordSegs& r, const Frame& f) {
    std::vector<SectSeg> segs = LocalSegs(f, r.segs);
    SplitCrossingSegments(segs);
    CSectionProfile prof;
    prof.Build(segs);
    std::vector<PtCurve> cs;
    prof.ToCurves(-net.cell, 0.01, 0.05, cs);
    for (PtCurve& c : cs) {
      for (Pt2& p : c) p = f.ToWorld(p);
      if (r.flip) std::reverse(c.begin(), c.end());
    }
    return cs;
  };
  const Frame fa = RecordFrame(net, A.cell, A.flip), fb = RecordFrame(net, B.cell, B.flip);
  const std::vector<PtCurve> ca = curves(A, fa), cb = curves(B, fb);
  if (ca.empty() || cb.empty()) return;
  // The pieces run against the walk, so B's piece leads into A's: the pair is judged at the
  // ends that meet, B's last point and A's first. (Judging A's last against B's first compares
  // the far ends of the two cells, and can pick a section inside the region over the outline.)
  size_t ba = 0, bb = 0;
  double best = 1e300;
  for (size_t i = 0; i < ca.size(); ++i)
    for (size_t j = 0; j < cb.size(); ++j) {
      if (ca[i].empty() || cb[j].empty()) continue;
      const double d = Dist(cb[j].back(), ca[i].front());
      if (d < best) best = d, ba = i, bb = j;
    }
  if (best >= 1e300) return;
  // The choice is between the pieces that meet at the junction. The pieces beyond the chosen
  // one, on the side away from the junction, are the rest of the run's contour (a record joined
  // by its neighbour covers two cells, and a step in its envelope splits it into several
  // pieces): they stay, or the contour would cut straight across the material between the
  // junction and the next record. The list runs in increasing u, against the walk: away from
  // the junction in A, towards it in B (the other way round in a turned record).
  auto kept = [](const std::vector<PtCurve>& cs, size_t chosen, bool farFollow) {
    std::vector<Seg> out;
    for (size_t i = 0; i < cs.size(); ++i)
      if (i == chosen || (farFollow ? i > chosen : i < chosen)) {
        const std::vector<Seg> w = WorldSegs(cs[i]);
        out.insert(out.end(), w.begin(), w.end());
      }
    return out;
  };
  A.segs = kept(ca, ba, !A.flip);
  B.segs = kept(cb, bb, B.flip);
}

}  // namespace

void MarkSaddleRecords(const std::vector<Saddle>& saddles, std::vector<RecordSegs>& recs) {
  static constexpr uint8_t kOpposite[8] = {1, 0, 3, 2, 7, 6, 5, 4};
  for (RecordSegs& r : recs) {
    bool at = false;
    for (const Saddle& s : saddles) {
      // The record spans the saddle's 2 x 2 block: it faces the region on the other side.
      const int r0 = std::min(s.row[0], s.row[1]), r1 = std::max(s.row[0], s.row[1]);
      const int c0 = std::min(s.col[0], s.col[1]), c1 = std::max(s.col[0], s.col[1]);
      if (r.cell.rowMin == r0 && r.cell.rowMax == r1 && r.cell.colMin == c0 && r.cell.colMax == c1) at = true;
    }
    if (!at) continue;
    r.flip = true;
    if (r.cell.dir < 8) r.cell.dir = kOpposite[r.cell.dir];
  }
}

void AssignSections(const CProtectNet& net, const CIntLineSet& sections, std::vector<RecordSegs>& recs) {
  if (recs.empty() || net.rows <= 0 || net.cols <= 0 || !(net.cell > 0)) return;
  // Records by the net cells their boxes cover, so that each segment meets only its neighbours.
  std::unordered_map<long long, std::vector<int>> byCell;
  auto key = [&](int r, int c) { return static_cast<long long>(r) * net.cols + c; };
  // Corner records take their segments before the axis steps.
  std::vector<int> order;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < recs.size(); ++i)
      if (IsAxis(recs[i]) == (pass == 1)) order.push_back(static_cast<int>(i));
  std::vector<int> rank(recs.size());
  for (size_t k = 0; k < order.size(); ++k) rank[order[k]] = static_cast<int>(k);
  for (int i : order) {
    const CellRecord& c = recs[i].cell;
    for (int r = c.rowMin; r <= std::max(c.rowMin, c.rowMax - 1); ++r)
      for (int col = c.colMin; col <= std::max(c.colMin, c.colMax - 1); ++col) byCell[key(r, col)].push_back(i);
  }
  const double slack = 0.05 * net.cell;
  // The records' boxes together: a segment beyond it by more than the slack misses every
  // record, and the level's sections are mostly such for a small border.
  Box all{1e300, 1e300, -1e300, -1e300};
  for (const RecordSegs& r : recs) {
    const Box b = RecordBox(net, r.cell);
    all = {std::min({all.x0, b.x0, b.x1}), std::min({all.y0, b.y0, b.y1}),
           std::max({all.x1, b.x0, b.x1}), std::max({all.y1, b.y0, b.y1})};
  }
  std::vector<int> cand;
  std::vector<Seg> pieces, rest;
  for (const IntLineSeg* s = sections.head; s; s = s->next) {
    const Seg seg{s->s[0], s->s[1], s->e[0], s->e[1]};
    const double bx0 = std::min(seg[0], seg[2]) - slack, bx1 = std::max(seg[0], seg[2]) + slack;
    const double by0 = std::min(seg[1], seg[3]) - slack, by1 = std::max(seg[1], seg[3]) + slack;
    if (bx1 < all.x0 || bx0 > all.x1 || by1 < all.y0 || by0 > all.y1) continue;
    const int c0 = static_cast<int>(std::floor((bx0 - net.xs[0]) / net.cell)) - 1;
    const int c1 = static_cast<int>(std::floor((bx1 - net.xs[0]) / net.cell)) + 1;
    const int r0 = static_cast<int>(std::floor((by0 - net.ys[0]) / net.cell)) - 1;
    const int r1 = static_cast<int>(std::floor((by1 - net.ys[0]) / net.cell)) + 1;
    if (c1 < 0 || r1 < 0 || c0 >= net.cols || r0 >= net.rows) continue;
    cand.clear();
    const int rl = std::max(r0, 0), rh = std::min(r1, net.rows - 1), cl = std::max(c0, 0), ch = std::min(c1, net.cols - 1);
    // A segment spanning more cells than there are records tests every record instead.
    if (static_cast<double>(rh - rl + 1) * (ch - cl + 1) > static_cast<double>(recs.size())) {
      cand = order;
    } else {
      for (int r = rl; r <= rh; ++r)
        for (int c = cl; c <= ch; ++c) {
          auto it = byCell.find(key(r, c));
          if (it != byCell.end()) cand.insert(cand.end(), it->second.begin(), it->second.end());
        }
    }
    if (cand.empty()) continue;
    std::sort(cand.begin(), cand.end(), [&](int a, int b) { return rank[a] < rank[b]; });
    cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
    pieces.assign(1, seg);
    for (int i : cand) {
      const Box b = RecordBox(net, recs[i].cell);
      rest.clear();
      for (const Seg& p : pieces) {
        const double px0 = std::min(p[0], p[2]), px1 = std::max(p[0], p[2]);
        const double py0 = std::min(p[1], p[3]), py1 = std::max(p[1], p[3]);
        if (px1 < b.x0 - slack || px0 > b.x1 + slack || py1 < b.y0 - slack || py0 > b.y1 + slack) {
          rest.push_back(p);
          continue;
        }
        // A piece that only touches the cell's outskirts lies in the neighbouring cell: left
        // over there by a record of the same cell, it is a section inside the covered area,
        // and taken as this record's whole envelope it would pull the contour in.
        double t0, t1;
        const Box grown{b.x0 - 0.005, b.y0 - 0.005, b.x1 + 0.005, b.y1 + 0.005};
        if (!ClipRange(p, grown, t0, t1) || (t1 - t0) * Len(p) <= 1e-9) {
          rest.push_back(p);
          continue;
        }
        if (px0 >= b.x0 - 0.05 && px1 <= b.x1 + 0.05 && py0 >= b.y0 - 0.05 && py1 <= b.y1 + 0.05) {
          recs[i].segs.push_back(p);
          continue;
        }
        const Seg in = Part(p, t0, t1);
        if (Len(in) > 1e-9) recs[i].segs.push_back(in);
        if (t0 > 0) {
          const Seg a = Part(p, 0, t0);
          if (Len(a) > 1e-9) rest.push_back(a);
        }
        if (t1 < 1) {
          const Seg a = Part(p, t1, 1);
          if (Len(a) > 1e-9) rest.push_back(a);
        }
      }
      pieces.swap(rest);
      if (pieces.empty()) break;
    }
  }
}

PtCurve ChainContour(const CProtectNet& net, std::vector<RecordSegs>& recs, double tol) {
  PtCurve out;
  recs.erase(std::remove_if(recs.begin(), recs.end(), [](const RecordSegs& r) { return r.segs.empty(); }),
             recs.end());
  const size_t n = recs.size();
  if (n == 0) return out;
  // Junctions between corner records of different directions.
  for (size_t i = 0; n > 1 && i < n; ++i) {
    const size_t j = (i + 1) % n;
    if (recs[i].cell.dir != recs[j].cell.dir && !IsAxis(recs[i]) && !IsAxis(recs[j]) && !recs[i].segs.empty() &&
        !recs[j].segs.empty())
      ChooseJunction(net, recs, i, j);
  }
  recs.erase(std::remove_if(recs.begin(), recs.end(), [](const RecordSegs& r) { return r.segs.empty(); }),
             recs.end());
  // Consecutive corner records of one direction become one.
  std::vector<RecordSegs> merged;
  for (RecordSegs& r : recs) {
    if (!merged.empty() && !IsAxis(r) && !IsAxis(merged.back()) && merged.back().cell.dir == r.cell.dir) {
      RecordSegs& m = merged.back();
      m.segs.insert(m.segs.end(), r.segs.begin(), r.segs.end());
      m.cell.rowMin = std::min(m.cell.rowMin, r.cell.rowMin);
      m.cell.rowMax = std::max(m.cell.rowMax, r.cell.rowMax);
      m.cell.colMin = std::min(m.cell.colMin, r.cell.colMin);
      m.cell.colMax = std::max(m.cell.colMax, r.cell.colMax);
    } else {
      merged.push_back(std::move(r));
    }
  }
  if (merged.size() > 1 && !IsAxis(merged.back()) && !IsAxis(merged.front()) &&
      merged.back().cell.dir == merged.front().cell.dir) {
    RecordSegs& m = merged.back();
    m.segs.insert(m.segs.end(), merged.front().segs.begin(), merged.front().segs.end());
    merged.erase(merged.begin());
  }
  std::vector<PtCurve> polys;
  for (const RecordSegs& r : merged) {
    PtCurve c = RecordContour(net, r);
    if (c.size() >= 2) polys.push_back(std::move(c));
  }
  const size_t m = polys.size();
  if (m == 0) return out;

  // Joints: the first piece leads into the last, then each piece into the one before it.
  std::vector<char> dropped(m, 0);
  std::vector<double> gapIn(m, 0.0);
  auto joint = [&](PtCurve& A, PtCurve& B, double& a, double& b) {
    const size_t ia = NearestTo(A, B, a);
    A.resize(ia + 1);
    const size_t ib = NearestTo(B, A, b);
    B.erase(B.begin(), B.begin() + static_cast<std::ptrdiff_t>(ib));
    if (b > a + 0.1) B.front() = A.back();
    else if (a > b + 0.1) A.back() = B.front();
  };
  if (m > 1) {
    double a, b;
    joint(polys[0], polys[m - 1], a, b);
    gapIn[m - 1] = b;
    Pt2 E = polys[0].back();
    for (size_t s = m - 1; s >= 1; --s) {
      const size_t p = s - 1;
      joint(polys[s], polys[p], a, b);
      gapIn[p] = b;
      const double g = gapIn[s] + a;
      if (g > 0.05 && Dist(E, polys[p].front()) < g) dropped[s] = 1;
      else E = polys[s].back();
    }
  }
  for (size_t k = m; k-- > 0;) {
    if (dropped[k]) continue;
    for (const Pt2& p : polys[k])
      if (out.empty() || Dist(out.back(), p) >= 0.01) out.push_back(p);
  }
  if (out.size() < 3) return {};
  // The covered region lies to the right of the traced contour: the simplifications drop only
  // points whose chord keeps out of it.
  SimplifyKeepOut(out, tol, true);
  CloseCurve(out);
  RemoveSmallDefects(out);
  SimplifyKeepOut(out, tol, true);
  if (out.size() < 3) return {};
  CloseCurve(out);
  return out;
}

void RemoveSmallDefects(PtCurve& c) {
  // Every removal below closes a notch of open ground into the cover; a notch over ground
  // deeper than the contour's tolerance is cut out again by OpenMissedPockets.
  constexpr double far = 0.2, near = 0.02, mid = 0.05;
  auto angle = [](const Pt2& at, const Pt2& a, const Pt2& b) {
    const double ux = a[0] - at[0], uy = a[1] - at[1], vx = b[0] - at[0], vy = b[1] - at[1];
    const double l = std::hypot(ux, uy) * std::hypot(vx, vy);
    if (l < 1e-18) return 0.0;
    return std::acos(std::clamp((ux * vx + uy * vy) / l, -1.0, 1.0));
  };
  // The covered region lies to the right: a point goes only when the chord that replaces it
  // passes on its left, out of the material (a notch into the cover is filled, a spike of cover
  // stays).
  auto rightOf = [](const Pt2& p, const Pt2& a, const Pt2& b) {
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) <= 1e-12;
  };
  constexpr double kRight = 1.5707963267948966, k135 = 2.356194490192345;
  for (size_t i = 0; c.size() >= 4 && i + 3 < c.size();) {
    const Pt2 &A = c[i], &B = c[i + 1], &C = c[i + 2], &D = c[i + 3];
    if (angle(C, B, D) <= kRight && PointSegDist(C, B, D) <= far && angle(B, A, D) > k135 &&
        rightOf(C, B, D)) {
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i + 2));
      continue;
    }
    const double bc = Dist(B, C);
    if (bc < 0.1 && Dist(A, D) > 5 * bc) {
      const double dB = PointSegDist(B, A, D), dC = PointSegDist(C, A, D);
      if (dB <= near && dC <= near && rightOf(B, A, D) && rightOf(C, A, D)) {
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(i + 1), c.begin() + static_cast<std::ptrdiff_t>(i + 3));
        continue;
      }
      const Pt2 M{0.5 * (B[0] + C[0]), 0.5 * (B[1] + C[1])};
      if (dB <= mid && dC <= mid && rightOf(B, A, M) && rightOf(C, M, D)) {
        c[i + 1] = M;
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(i + 2));
        continue;
      }
    }
    ++i;
  }
}

namespace {

// The parts of a section that are not covered on both sides, added to out. A face's section can
// run on under a neighbouring face's cover without crossing that face's section (their offsets
// part at a fold), and the envelope would end the contour inside the cover: it is sampled every
// 0.05 and each run of open samples kept, its ends found to 0.001 between an open and a covered
// sample.
template <class Buried>
void Unburied(const Seg& s, const Buried& buriedAt, std::vector<Seg>& out) {
  const double l = std::hypot(s[2] - s[0], s[3] - s[1]);
  if (!(l > 1e-6)) return;
  const int n = std::max(2, static_cast<int>(std::ceil(l / 0.05)));
  std::vector<char> cov(n + 1);
  for (int i = 0; i <= n; ++i) cov[i] = buriedAt(s, double(i) / n) ? 1 : 0;
  auto edge = [&](double open, double covered) {
    while (std::fabs(open - covered) * l > 0.001) {
      const double m = 0.5 * (open + covered);
      (buriedAt(s, m) ? covered : open) = m;
    }
    return open;
  };
  auto at = [&](double t) { return Pt2{s[0] + t * (s[2] - s[0]), s[1] + t * (s[3] - s[1])}; };
  for (int i = 0; i <= n;) {
    if (cov[i]) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && !cov[j + 1]) ++j;
    const double t0 = i == 0 ? 0.0 : edge(double(i) / n, double(i - 1) / n);
    const double t1 = j == n ? 1.0 : edge(double(j) / n, double(j + 1) / n);
    if ((t1 - t0) * l > 1e-9) {
      const Pt2 a = at(t0), b = at(t1);
      out.push_back({a[0], a[1], b[0], b[1]});
    }
    i = j + 1;
  }
}

}  // namespace

void DropBuriedSegments(std::vector<RecordSegs>& recs, const AboveLevel& above) {
  if (!above) return;
  // Beyond the 0.01 by which a vertical face still raises a point beside it.
  constexpr double kOff = 0.02;
  auto buried = [&](const Seg& s) {
    const double dx = s[2] - s[0], dy = s[3] - s[1], l = std::hypot(dx, dy);
    if (!(l > 0)) return false;
    const double nx = -dy / l * kOff, ny = dx / l * kOff;
    for (double t : {0.5, 0.1, 0.9}) {
      const double x = s[0] + t * dx, y = s[1] + t * dy;
      if (!above(x + nx, y + ny) || !above(x - nx, y - ny)) return false;
    }
    return true;
  };
  // Covered on both sides just off the segment at t.
  auto buriedAt = [&](const Seg& s, double t) {
    const double dx = s[2] - s[0], dy = s[3] - s[1], l = std::hypot(dx, dy);
    const double nx = -dy / l * kOff, ny = dx / l * kOff;
    const double x = s[0] + t * dx, y = s[1] + t * dy;
    return above(x + nx, y + ny) && above(x - nx, y - ny);
  };
  for (RecordSegs& r : recs) {
    // A section that crosses another is cut there first: the part beyond the crossing may run
    // under the other part's cover while the rest is contour, and judged whole it would stay.
    std::vector<SectSeg> parts;
    parts.reserve(r.segs.size());
    for (const Seg& s : r.segs) parts.push_back({s[0], s[1], s[2], s[3]});
    SplitCrossingSegments(parts);
    r.segs.clear();
    for (const SectSeg& p : parts) {
      const Seg s{p.u0, p.v0, p.u1, p.v1};
      if (!buried(s)) Unburied(s, buriedAt, r.segs);
    }
  }
}

void KeepOutOfCover(PtCurve& c, const AboveLevel& above) {
  constexpr double kStep = 0.05, kReach = 0.16, kPi = 3.14159265358979323846;
  // Where a sample covered by the model goes: the nearest open point found left of its chord
  // (the fan of directions from the chord's left normal up to 80 degrees either way, on rings
  // doubling from 0.0025 up to 0.16), then halved to within 0.0005 of the covered side. A
  // sample with no open point that near stays: the cover there is no hair across a joint.
  auto carryOut = [&](Pt2 q, const Pt2& along) -> std::optional<Pt2> {
    const double l = std::hypot(along[0], along[1]);
    if (l < 1e-12) return std::nullopt;
    const double base = std::atan2(along[1], along[0]) + kPi / 2;
    for (double rho = 0.0025; rho <= kReach; rho *= 2)
      for (int k = 0; k <= 8; ++k) {
        const double a = base + (k % 2 ? 1 : -1) * ((k + 1) / 2) * (kPi * 4 / 9) / 4;
        Pt2 out{q[0] + rho * std::cos(a), q[1] + rho * std::sin(a)};
        if (above(out[0], out[1])) continue;
        for (int i = 0; i < 30 && Dist(q, out) > 0.0005; ++i) {
          const Pt2 m{0.5 * (q[0] + out[0]), 0.5 * (q[1] + out[1])};
          (above(m[0], m[1]) ? q : out) = m;
        }
        return out;
      }
    return std::nullopt;
  };
  if (c.size() < 3) return;
  // The points first (a joint's end can stand in the cover itself), each along the mean of its
  // two chords; then the samples of the chords between them.
  const size_t n = c.size() - 1;  // closed: the last point repeats the first
  PtCurve pts(c.begin(), c.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    if (!above(c[i][0], c[i][1])) continue;
    const Pt2& prev = c[(i + n - 1) % n];
    const Pt2& next = c[(i + 1) % n];
    if (auto o = carryOut(c[i], {next[0] - prev[0], next[1] - prev[1]})) pts[i] = *o;
  }
  pts.push_back(pts.front());
  PtCurve out{pts[0]};
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Pt2 a = pts[i], b = pts[i + 1];
    const Pt2 along{b[0] - a[0], b[1] - a[1]};
    const int m = static_cast<int>(std::ceil(std::hypot(along[0], along[1]) / kStep));
    for (int k = 1; k < m; ++k) {
      const double t = static_cast<double>(k) / m;
      const Pt2 q{a[0] + t * along[0], a[1] + t * along[1]};
      if (!above(q[0], q[1])) continue;
      if (auto o = carryOut(q, along)) out.push_back(*o);
    }
    out.push_back(b);
  }
  c.swap(out);
}

namespace {

// The contours' segments in square buckets, for the nearness and the inside tests of many
// points.
class ContourIndex {
 public:
  ContourIndex(const std::vector<PtCurve>& cs, double bucket) : size_(bucket) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const PtCurve& c : cs)
      for (const Pt2& p : c) x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
    if (x0 > x1) return;
    x0_ = x0 - bucket, y0_ = y0 - bucket;
    nx_ = static_cast<int>((x1 - x0_) / bucket) + 2, ny_ = static_cast<int>((y1 - y0_) / bucket) + 2;
    // Keep the table in bounds for an absurdly wide level: buckets grow instead.
    while (static_cast<double>(nx_) * ny_ > 4e6) {
      size_ *= 2;
      nx_ = static_cast<int>((x1 - x0_) / size_) + 2, ny_ = static_cast<int>((y1 - y0_) / size_) + 2;
    }
    cells_.resize(static_cast<size_t>(nx_) * ny_);
    rows_.resize(ny_);
    rowSegs_.resize(ny_);
    for (const PtCurve& c : cs)
      for (size_t i = 0; i + 1 < c.size(); ++i) {
        const Seg s{c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]};
        const int k = static_cast<int>(segs_.size());
        segs_.push_back(s);
        const int ia = Col(std::min(s[0], s[2]) - kClear), ib = Col(std::max(s[0], s[2]) + kClear);
        const int ja = Row(std::min(s[1], s[3]) - kClear), jb = Row(std::max(s[1], s[3]) + kClear);
        for (int j = ja; j <= jb; ++j) {
          rows_[j].push_back(k);
          for (int i = ia; i <= ib; ++i) cells_[static_cast<size_t>(j) * nx_ + i].push_back(k);
        }
      }
    // Each row's segments side by side, the farthest reaching in x first: a ray to the right
    // from p meets none of those that end left of p.
    for (int j = 0; j < ny_; ++j) {
      std::vector<RowSeg>& r = rowSegs_[j];
      for (int k : rows_[j]) {
        const Seg& t = segs_[k];
        r.push_back({std::max(t[0], t[2]), t});
      }
      std::stable_sort(r.begin(), r.end(), [](const RowSeg& a, const RowSeg& b) { return a.xMax > b.xMax; });
    }
  }
  static constexpr double kClear = 0.02;
  // Whether a contour comes within kClear of p.
  bool Near(const Pt2& p) const {
    if (cells_.empty()) return false;
    const int i = Col(p[0]), j = Row(p[1]);
    for (int k : cells_[static_cast<size_t>(j) * nx_ + i]) {
      const Seg& s = segs_[k];
      if (PointSegDist(p, {s[0], s[1]}, {s[2], s[3]}) < kClear) return true;
    }
    return false;
  }
  // Whether the contours wind round p (their winding numbers add up to anything but zero), as
  // the contours cut open ground out of are redrawn: ground that two overlapping contours both
  // wind round is cover there, and open ground under it is looked for like any other.
  bool Inside(const Pt2& p) const {
    if (rows_.empty()) return false;
    if (p[1] < y0_ || p[1] > y0_ + ny_ * size_) return false;
    int winding = 0;
    // The crossing's x is no more than a rounding beyond the segment's end.
    const double stop = p[0] - 1e-9 * (1 + std::fabs(p[0]));
    for (const RowSeg& r : rowSegs_[Row(p[1])]) {
      if (r.xMax < stop) break;
      const Seg& s = r.s;
      if ((s[1] > p[1]) != (s[3] > p[1]) && p[0] < s[0] + (p[1] - s[1]) * (s[2] - s[0]) / (s[3] - s[1]))
        winding += s[3] > s[1] ? 1 : -1;
    }
    return winding != 0;
  }

 private:
  int Col(double x) const { return std::clamp(static_cast<int>(std::floor((x - x0_) / size_)), 0, nx_ - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>(std::floor((y - y0_) / size_)), 0, ny_ - 1); }
  double size_, x0_ = 0, y0_ = 0;
  int nx_ = 0, ny_ = 0;
  std::vector<Seg> segs_;
  std::vector<std::vector<int>> cells_, rows_;
  struct RowSeg {
    double xMax;
    Seg s;
  };
  std::vector<std::vector<RowSeg>> rowSegs_;
};


// A gpc polygon of closed curves (the repeated last point left out).
bool ToGpc(const std::vector<const PtCurve*>& cs, gpc_polygon& g) {
  gpc_init_polygon(&g);
  if (!gpc_create_polygon(&g, static_cast<int>(cs.size()))) return false;
  for (size_t k = 0; k < cs.size(); ++k) {
    const PtCurve& c = *cs[k];
    const size_t n = c.size() > 1 && c.front() == c.back() ? c.size() - 1 : c.size();
    if (!gpc_create_vertex(&g.contour[k], static_cast<int>(n))) {
      gpc_free_polygon(&g);
      return false;
    }
    for (size_t i = 0; i < n; ++i) g.contour[k].vertex[i] = {c[i][0], c[i][1]};
  }
  return true;
}

// The open ground of a level on a grid of h about the first contour point, as the pocket search
// reads it: each node's height, openness and place in the cover asked once.
class OpenGroundGrid {
 public:
  using Key = std::pair<long, long>;
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<long>()(k.first * 1000003L ^ k.second); }
  };
  // Ground standing this little above the level counts as covered where `covered` is not given.
  static constexpr double kOpenAbove = 0.0001;

  OpenGroundGrid(const std::vector<PtCurve>& contours, double z, const Ground& ground, double h)
      : index(contours, 0.25), z_(z), h_(h), ground_(ground),
        gx_(contours.front().front()[0]), gy_(contours.front().front()[1]) {}

  Pt2 At(const Key& k) const { return {gx_ + k.first * h_, gy_ + k.second * h_}; }
  // The grid cell holding p, by its lower-left node.
  Key CellOf(const Pt2& p) const {
    return {static_cast<long>(std::floor((p[0] - gx_) / h_)), static_cast<long>(std::floor((p[1] - gy_) / h_))};
  }
  double Height(const Key& k) {
    auto it = heights_.find(k);
    if (it != heights_.end()) return it->second;
    const Pt2 p = At(k);
    const double v = ground_.height(p[0], p[1]);
    heights_.emplace(k, v);
    return v;
  }
  // Open or covered is asked of `covered` when given: it answers at the first part that stands
  // above the level, where a height has to meet every part over the point.
  bool Open(const Key& k) {
    if (!ground_.covered) return !(Height(k) > z_ + kOpenAbove);
    auto it = openOf_.find(k);
    if (it != openOf_.end()) return it->second != 0;
    const Pt2 p = At(k);
    const bool v = !ground_.covered(p[0], p[1]);
    openOf_.emplace(k, v ? 1 : 0);
    return v;
  }
  bool Inside(const Key& k) {
    auto it = insideOf_.find(k);
    if (it != insideOf_.end()) return it->second != 0;
    const bool v = index.Inside(At(k));
    insideOf_.emplace(k, v ? 1 : 0);
    return v;
  }
  bool OpenAt(const Pt2& p) const {
    return ground_.covered ? !ground_.covered(p[0], p[1]) : !(ground_.height(p[0], p[1]) > z_ + kOpenAbove);
  }
  bool EdgeOpen(const Pt2& p) const { return ground_.edge ? !ground_.edge(p[0], p[1]) : OpenAt(p); }
  double Z() const { return z_; }
  const Ground& ground() const { return ground_; }

  const ContourIndex index;
  std::unordered_set<Key, KeyHash> filled;  // nodes of the open ground already filled

 private:
  double z_, h_;
  const Ground& ground_;
  double gx_, gy_;
  std::unordered_map<Key, double, KeyHash> heights_;
  std::unordered_map<Key, char, KeyHash> openOf_, insideOf_;
};

using GridKey = OpenGroundGrid::Key;

// Takes a seed node of open ground; gives the open nodes connected to it inside the cover and
// one node beyond it (marked filled), or nothing when the fill stopped at 60,000 nodes or the
// ground lies no deeper than the tolerance.
std::vector<GridKey> FillOpenGround(OpenGroundGrid& grid, const GridKey& seed) {
  constexpr size_t kMaxNodes = 60000;
  const double z = grid.Z();
  const bool byCover = static_cast<bool>(grid.ground().covered);
  std::vector<GridKey> region{seed}, stack{seed};
  grid.filled.insert(seed);
  GridKey low = seed;
  double lowest = 1e300;
  // A node `covered` finds open though its height stands above the level: the height there
  // is the model's, which stands outside the true surface, and the lowest height need not lie
  // where the ground is deepest. Its depth is asked too.
  std::optional<GridKey> hidden;
  while (!stack.empty() && region.size() < kMaxNodes) {
    const GridKey k = stack.back();
    stack.pop_back();
    if (grid.Inside(k) && grid.Height(k) < lowest) lowest = grid.Height(k), low = k;
    if (byCover && !hidden && grid.Inside(k) && grid.Height(k) > z + OpenGroundGrid::kOpenAbove) hidden = k;
    // Only the open ground the contours put in the cover matters: the fill goes one node
    // beyond it, so that the region's outline there lies outside the cover.
    if (!grid.Inside(k)) continue;
    for (const GridKey& d : {GridKey{1, 0}, GridKey{-1, 0}, GridKey{0, 1}, GridKey{0, -1}}) {
      const GridKey n{k.first + d.first, k.second + d.second};
      if (grid.filled.count(n) || !grid.Open(n)) continue;
      grid.filled.insert(n);
      region.push_back(n);
      stack.push_back(n);
    }
  }
  // Ground met only in part is left: its outline would cross open ground where the fill
  // stopped, and the cover redrawn along it would stand there, off the level.
  if (!stack.empty()) return {};
  // Material left over ground no deeper than the tolerance stays.
  if (!(lowest < 1e300)) return {};
  const AboveLevel& sunk = grid.ground().sunk;
  const Pt2 lp = grid.At(low);
  if (!sunk(lp[0], lp[1])) {
    if (!hidden) return {};
    const Pt2 hp = grid.At(*hidden);
    if (!sunk(hp[0], hp[1])) return {};
  }
  return region;
}

// A crossing of the region's outline, named by its cell side: (node, 0 along x / 1 along y).
using CellSide = std::tuple<long, long, int>;
struct CellSideHash {
  size_t operator()(const CellSide& s) const {
    return std::hash<long>()(std::get<0>(s) * 1000003L ^ std::get<1>(s) * 31 ^ std::get<2>(s));
  }
};
struct OutlinePieces {
  std::unordered_map<CellSide, CellSide, CellSideHash> nextOf;  // each crossing's successor
  std::unordered_map<CellSide, Pt2, CellSideHash> point;        // where each crossing lies
};

// Takes a filled region (its first node the seed); gives the marching-squares pieces of its
// outline over the region's cells, each crossing on a cell side found to 1/64 of a cell on the
// open side. A piece runs from the side where the corners leave the region (walking the cell
// counter-clockwise) to the side where they enter it before, so that the region lies on its
// left and diagonal neighbours stay apart.
OutlinePieces RegionOutlinePieces(OpenGroundGrid& grid, const std::vector<GridKey>& region) {
  const std::unordered_set<GridKey, OpenGroundGrid::KeyHash> in(region.begin(), region.end());
  long i0 = region.front().first, i1 = i0, j0 = region.front().second, j1 = j0;
  for (const GridKey& k : region)
    i0 = std::min(i0, k.first), i1 = std::max(i1, k.first), j0 = std::min(j0, k.second), j1 = std::max(j1, k.second);
  auto crossing = [&](const GridKey& a, const GridKey& b) {
    // a in the region, b not: the open side's end of the bisection.
    Pt2 pa = grid.At(a), pb = grid.At(b);
    if (!grid.Open(b)) {
      for (int it = 0; it < 6; ++it) {
        const Pt2 m{0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1])};
        (grid.EdgeOpen(m) ? pa : pb) = m;
      }
      return pa;
    }
    return Pt2{0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1])};
  };
  OutlinePieces out;
  for (long j = j0 - 1; j <= j1; ++j)
    for (long i = i0 - 1; i <= i1; ++i) {
      const GridKey c[4] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
      const CellSide sides[4] = {{i, j, 0}, {i + 1, j, 1}, {i, j + 1, 0}, {i, j, 1}};
      bool inC[4];
      int count = 0;
      for (int q = 0; q < 4; ++q) count += (inC[q] = in.count(c[q]) > 0);
      if (count == 0 || count == 4) continue;
      int exits[2], entries[2], ne = 0, nn = 0;
      for (int q = 0; q < 4; ++q) {
        const int r = (q + 1) % 4;
        if (inC[q] && !inC[r]) {
          exits[ne++] = q;
          if (!out.point.count(sides[q])) out.point[sides[q]] = crossing(c[q], c[r]);
        } else if (!inC[q] && inC[r]) {
          entries[nn++] = q;
          if (!out.point.count(sides[q])) out.point[sides[q]] = crossing(c[r], c[q]);
        }
      }
      for (int e = 0; e < ne; ++e) {
        // The entry side met last before this exit, walking the cell counter-clockwise.
        int best = -1, bestBack = 5;
        for (int f = 0; f < nn; ++f) {
          const int back = (exits[e] - entries[f] + 4) % 4;
          if (back < bestBack) bestBack = back, best = entries[f];
        }
        if (best >= 0) out.nextOf[sides[exits[e]]] = sides[best];
      }
    }
  return out;
}

// Takes the outline pieces of a region; gives its closed loops (the cover on their right),
// simplified within a quarter of the grid step `h` keeping out of the cover, onto `holes`.
void ChainOutline(OutlinePieces& pieces, double h, std::vector<PtCurve>& holes) {
  while (!pieces.nextOf.empty()) {
    const CellSide start = pieces.nextOf.begin()->first;
    PtCurve loop;
    CellSide s = start;
    for (;;) {
      auto it = pieces.nextOf.find(s);
      if (it == pieces.nextOf.end()) break;
      loop.push_back(pieces.point[s]);
      s = it->second;
      pieces.nextOf.erase(it);
      if (s == start) break;
    }
    if (loop.size() < 3 || s != start) continue;
    loop.push_back(loop.front());
    SimplifyKeepOut(loop, 0.25 * h, true);
    CloseCurve(loop);
    if (loop.size() >= 4) holes.push_back(std::move(loop));
  }
}

// Takes a point on open ground; fills from the open nodes of its grid cell inside the cover,
// nearest first, and gives the outline of the ground found onto `holes`; nothing when one of
// those nodes is filled already.
void FillFrom(OpenGroundGrid& grid, const Pt2& o, double h, std::vector<PtCurve>& holes) {
  const GridKey cell = grid.CellOf(o);
  GridKey cand[4] = {cell, {cell.first + 1, cell.second}, {cell.first, cell.second + 1}, {cell.first + 1, cell.second + 1}};
  std::sort(cand, cand + 4, [&](const GridKey& a, const GridKey& b) {
    const Pt2 pa = grid.At(a), pb = grid.At(b);
    return std::hypot(pa[0] - o[0], pa[1] - o[1]) < std::hypot(pb[0] - o[0], pb[1] - o[1]);
  });
  for (const GridKey& c : cand)
    if (grid.filled.count(c)) return;
  for (const GridKey& c : cand)
    if (grid.Open(c) && grid.Inside(c)) {
      const std::vector<GridKey> region = FillOpenGround(grid, c);
      if (region.empty()) return;
      OutlinePieces pieces = RegionOutlinePieces(grid, region);
      ChainOutline(pieces, h, holes);
      return;
    }
}

// Samples along the sections and along the contours at least every this far apart.
constexpr double kPocketSample = 0.03;

// Takes the level's sections; gives to `visit` the points on open ground just beside them (a
// pocket between the net's nodes is bounded by them) that lie inside the cover and away from
// every contour, in order along each section.
void SeedsBesideSections(const OpenGroundGrid& grid, const CIntLineSet& sections,
                         const std::function<void(const Pt2&)>& visit) {
  constexpr double kSide = 0.005;
  const Ground& ground = grid.ground();
  for (const IntLineSeg* s = sections.head; s; s = s->next) {
    const double dx = s->e[0] - s->s[0], dy = s->e[1] - s->s[1], l = std::hypot(dx, dy);
    if (!(l > 1e-9)) continue;
    // Every sample beside a section inside a box the model covers throughout is covered: such
    // a section (most are buried under other parts) seeds nothing.
    if (ground.covered && ground.coveredBox) {
      const double m = kSide * (1 + 1e-6) + 1e-9 * (1 + std::fabs(s->s[0]) + std::fabs(s->s[1]) + l);
      if (ground.coveredBox(std::min(s->s[0], s->e[0]) - m, std::min(s->s[1], s->e[1]) - m,
                            std::max(s->s[0], s->e[0]) + m, std::max(s->s[1], s->e[1]) + m))
        continue;
    }
    const double nx = -dy / l * kSide, ny = dx / l * kSide;
    const int n = std::max(1, static_cast<int>(std::ceil(l / kPocketSample)));
    for (int k = 0; k < n; ++k) {
      const double t = (k + 0.5) / n;
      const Pt2 q{s->s[0] + t * dx, s->s[1] + t * dy};
      if (grid.index.Near(q) || !grid.index.Inside(q)) continue;
      for (const double side : {1.0, -1.0}) {
        const Pt2 o{q[0] + side * nx, q[1] + side * ny};
        // Beside a section only where the model leaves the ground open: what it hides is met
        // beside the contours.
        if (ground.modelCovered && ground.modelCovered(o[0], o[1])) continue;
        if (grid.OpenAt(o)) visit(o);
      }
    }
  }
}

// Takes the contours; gives to `visit` the points on open ground just inside their cover (an
// inlet a chord passes over; corner circles bound some with no section), in order along each.
void SeedsInsideContours(const OpenGroundGrid& grid, const std::vector<PtCurve>& contours,
                         const std::function<void(const Pt2&)>& visit) {
  constexpr double kProbe = 0.03;
  const AboveLevel& modelCovered = grid.ground().modelCovered;
  for (const PtCurve& c : contours)
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const double dx = c[i + 1][0] - c[i][0], dy = c[i + 1][1] - c[i][1], l = std::hypot(dx, dy);
      if (!(l > 1e-9)) continue;
      const int n = std::max(1, static_cast<int>(std::ceil(l / kPocketSample)));
      for (int k = 0; k < n; ++k) {
        const double t = (k + 0.5) / n;
        // The cover on the right, a little farther in than a contour's nearness.
        const Pt2 o{c[i][0] + t * dx + dy / l * kProbe, c[i][1] + t * dy - dx / l * kProbe};
        if (grid.index.Near(o) || !grid.index.Inside(o)) continue;
        // Ground the model covers is asked of `covered` at every third probe only: open ground
        // it hides lies in strips along the contour, met by such probes long before their area
        // counts.
        if (modelCovered && k % 3 != 1 && modelCovered(o[0], o[1])) continue;
        if (grid.OpenAt(o)) visit(o);
      }
    }
}

// Takes a gpc polygon; gives its closed curves onto `out`, outlines clockwise round their cover
// and holes counter-clockwise round open ground.
void AppendContours(const gpc_polygon& g, std::vector<PtCurve>& out) {
  for (int k = 0; k < g.num_contours; ++k) {
    const gpc_vertex_list& v = g.contour[k];
    PtCurve c;
    for (int i = 0; i < v.num_vertices; ++i) c.push_back({v.vertex[i].x, v.vertex[i].y});
    if (c.size() < 3) continue;
    c.push_back(c.front());
    const bool clockwise = SignedArea(c) < 0;
    if (clockwise == (g.hole[k] != 0)) std::reverse(c.begin(), c.end());
    out.push_back(std::move(c));
  }
}

// Takes the contours and the outlines of the open ground found; gives the contours whose box
// meets that ground redrawn as their cover less it, at the end of the list, and returns the
// index of the first of them (all kept as they were when the clipping fails).
size_t CutOutOfCover(std::vector<PtCurve>& contours, const std::vector<PtCurve>& holes) {
  double hx0 = 1e300, hy0 = 1e300, hx1 = -1e300, hy1 = -1e300;
  for (const PtCurve& c : holes)
    for (const Pt2& p : c) hx0 = std::min(hx0, p[0]), hy0 = std::min(hy0, p[1]), hx1 = std::max(hx1, p[0]), hy1 = std::max(hy1, p[1]);
  std::vector<const PtCurve*> touched, holePtrs;
  std::vector<PtCurve> kept;
  for (PtCurve& c : contours) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Pt2& p : c) x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
    if (x1 < hx0 || x0 > hx1 || y1 < hy0 || y0 > hy1) kept.push_back(std::move(c));
    else touched.push_back(&c);
  }
  for (const PtCurve& c : holes) holePtrs.push_back(&c);
  gpc_polygon cover, sunkGround, cut, left;
  gpc_init_polygon(&cut);
  gpc_init_polygon(&left);
  gpc_init_polygon(&cover);
  gpc_init_polygon(&sunkGround);
  bool ok = ToGpc(touched, cut) && gpc_union_nonzero(&cut, &cover) && ToGpc(holePtrs, left) &&
            gpc_union_nonzero(&left, &sunkGround);
  gpc_free_polygon(&cut);
  gpc_free_polygon(&left);
  ok = ok && gpc_polygon_clip(GPC_DIFF, &cover, &sunkGround, &cut);
  const size_t redrawnFrom = kept.size();
  if (ok) {
    AppendContours(cut, kept);
  } else {
    for (const PtCurve* c : touched) kept.push_back(*c);
  }
  gpc_free_polygon(&cover);
  gpc_free_polygon(&sunkGround);
  gpc_free_polygon(&cut);
  contours.swap(kept);
  return redrawnFrom;
}

}  // namespace

size_t OpenMissedPockets(std::vector<PtCurve>& contours, const CIntLineSet& sections, double z, const Ground& ground,
                         double h, const std::vector<Pt2>& seeds, bool seedsOnly) {
  if (!ground.height || !ground.sunk || contours.empty() || !(h > 0)) return contours.size();
  OpenGroundGrid grid(contours, z, ground, h);
  std::vector<PtCurve> holes;  // the open ground found, as contours round it
  const auto fill = [&](const Pt2& o) { FillFrom(grid, o, h, holes); };
  if (!seedsOnly) {
    SeedsBesideSections(grid, sections, fill);
    SeedsInsideContours(grid, contours, fill);
  }
  for (const Pt2& o : seeds)
    if (grid.OpenAt(o)) fill(o);
  if (holes.empty()) return contours.size();
  return CutOutOfCover(contours, holes);
}

bool MergeOverlappingOutlines(std::vector<PtCurve>& contours) {
  auto inside = [](const PtCurve& o, const Pt2& p) {
    bool in = false;
    for (size_t i = 0; i + 1 < o.size(); ++i) {
      const Pt2 &a = o[i], &b = o[i + 1];
      if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])) in = !in;
    }
    return in;
  };
  std::vector<size_t> outlines;
  std::vector<std::array<double, 4>> boxes;
  for (size_t a = 0; a < contours.size(); ++a) {
    if (!(SignedArea(contours[a]) < 0)) continue;
    std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
    for (const Pt2& p : contours[a])
      b = {std::min(b[0], p[0]), std::min(b[1], p[1]), std::max(b[2], p[0]), std::max(b[3], p[1])};
    outlines.push_back(a);
    boxes.push_back(b);
  }
  bool overlap = false;
  for (size_t i = 0; i < outlines.size() && !overlap; ++i)
    for (size_t j = 0; j < outlines.size() && !overlap; ++j) {
      const auto &bi = boxes[i], &bj = boxes[j];
      if (i == j || bi[2] < bj[0] || bi[0] > bj[2] || bi[3] < bj[1] || bi[1] > bj[3]) continue;
      for (const Pt2& p : contours[outlines[i]])
        if (p[0] > bj[0] && p[0] < bj[2] && p[1] > bj[1] && p[1] < bj[3] && inside(contours[outlines[j]], p)) {
          overlap = true;
          break;
        }
    }
  if (!overlap) return false;
  std::vector<const PtCurve*> all;
  for (const PtCurve& c : contours) all.push_back(&c);
  gpc_polygon in, out;
  gpc_init_polygon(&out);
  bool ok = ToGpc(all, in) && gpc_union_nonzero(&in, &out);
  gpc_free_polygon(&in);
  if (ok) {
    std::vector<PtCurve> merged;
    AppendContours(out, merged);
    contours.swap(merged);
  }
  gpc_free_polygon(&out);
  return ok;
}

std::vector<PtCurve> LevelContours(CProtectNet& net, const CIntLineSet& sections, double z,
                                   double tol, bool exclude, const AboveLevel& above,
                                   const AboveLevel& deep) {
  std::vector<PtCurve> out;
  std::vector<Saddle> saddles;
  std::vector<BorderChain> chains = LayerBorders(net, z, exclude, &saddles);
  for (const BorderChain& ch : chains) {
    if (ch.nodes.size() < 2) continue;
    std::vector<RecordSegs> recs;
    for (const CellRecord& c : CellRecords(ch)) recs.push_back({c, {}, false});
    MarkSaddleRecords(saddles, recs);
    AssignSections(net, sections, recs);
    DropBuriedSegments(recs, above);
    PtCurve c = ChainContour(net, recs, tol);
    if (c.size() >= 3) out.push_back(std::move(c));
  }
  // A joint or a record's envelope can bridge a stretch of the border with a chord across the
  // covered region (two regions closer than a cell share the cells between them): such a
  // stretch goes back out along the cover's edge.
  if (deep)
    for (PtCurve& c : out) KeepOutOfCover(c, deep);
  out.erase(std::remove_if(out.begin(), out.end(), [](const PtCurve& c) { return c.size() < 3; }), out.end());
  return out;
}

std::vector<PtCurve> LevelBorderPolygons(CProtectNet& net, double z) {
  std::vector<PtCurve> out;
  for (const BorderChain& ch : LayerBorders(net, z, false)) {
    if (ch.nodes.size() < 3) continue;
    PtCurve c;
    for (const BorderNode& n : ch.nodes) {
      const Pt2 p{X(net, n.col), Y(net, n.row)};
      if (c.empty() || c.back() != p) c.push_back(p);
    }
    CloseCurve(c);
    if (c.size() >= 4) out.push_back(std::move(c));
  }
  return out;
}

}  // namespace layer
