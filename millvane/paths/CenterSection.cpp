/*
 * Cuts polygonal faces by a level plane (z) or a y plane into 2D points, turns each cut into
 * segments of a CIntLineSet, keeping those the CProtectNet shows are near enough, and joins and
 * thins the set's segments into polylines. RaiseToFace answers the same cut for one point instead.
 * Small 3D helpers follow: point and segment distances, boxes, per-point directions of a polyline,
 * and ZRangeIndex, which lists the boxes spanning a level as the level falls.
 */
#include "millvane/paths/CenterSection.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "millvane/paths/IntLineSet.h"
#include "millvane/paths/ProtectNet.h"

namespace centre {

namespace {

// The distance is taken only when neither coordinate alone puts the points t apart.
bool Near2(const Pt2& a, const Pt2& b, double t) {
  const double dx = a[0] - b[0], dy = a[1] - b[1];
  // Example with t = 1: dx = 1.2 returns false without calling hypot.
  if (std::fabs(dx) >= t || std::fabs(dy) >= t) return false;
  return std::hypot(dx, dy) < t;
}

// Linear scan, so a cut of n points costs n^2 comparisons; the first of two near points is the one
// kept.
void AddUnique(std::vector<Pt2>& out, const Pt2& p, double t) {
  for (const Pt2& q : out)
    if (Near2(p, q, t)) return;
  out.push_back(p);
}

// Cut of a polygon by the plane where coordinate `axis` equals c; the result holds the other
// two coordinates (x and the remaining one).
std::vector<Pt2> CutFace(const double* const* v, int n, double c, int axis, int other, double dedup) {
  // Each edge is taken with its successor, the last wrapping to the first.
  std::vector<Pt2> out;
  const double tol = 0.0001;
  for (int i = 0; i < n; ++i) {
    const double* a = v[i];
    const double* b = v[(i + 1) % n];
    const bool aOn = std::fabs(a[axis] - c) <= tol, bOn = std::fabs(b[axis] - c) <= tol;
    // An edge lying in the plane is the whole cut: any points gathered so far are dropped.
    if (aOn && bOn) return {Pt2{a[0], a[other]}, Pt2{b[0], b[other]}};
    const double lo = std::min(a[axis], b[axis]), hi = std::max(a[axis], b[axis]);
    // The edge's span along the axis is widened by tol, so an end just off the plane still counts.
    if (c < lo - tol || c > hi + tol) continue;
    Pt2 p;
    // An end within tol is taken as it stands, so two edges sharing that vertex give the same
    // point and AddUnique merges them.
    if (aOn) {
      p = {a[0], a[other]};
    } else if (bOn) {
      p = {b[0], b[other]};
    } else {
      // The divisor is never zero here: equal ends off the plane fail the span test above.
      // Example: a at 0, b at 10, c = 2.5 gives f = 0.25.
      const double f = (c - a[axis]) / (b[axis] - a[axis]);
      p = {a[0] + f * (b[0] - a[0]), a[other] + f * (b[other] - a[other])};
    }
    AddUnique(out, p, dedup);
  }
  return out;
}

// Distance from p to the chord a-b: to the nearer end where p lies beyond it. A point beyond the
// chord's end is no point of the chord's run: a chain that runs out and back along one line (the
// two sides of an edge split at one end only) keeps its far end.
template <class P>
double DistToChord(const P& p, const P& a, const P& b) {
  double dd = 0, dw = 0, ww = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    dd += (b[i] - a[i]) * (b[i] - a[i]);
    dw += (b[i] - a[i]) * (p[i] - a[i]);
    ww += (p[i] - a[i]) * (p[i] - a[i]);
  }
  // A chord of almost no length, or a point behind its start, is measured to a.
  if (dd < 1e-24 || dw <= 0) return std::sqrt(ww);
  if (dw >= dd) {
    double e = 0;
    for (size_t i = 0; i < p.size(); ++i) e += (p[i] - b[i]) * (p[i] - b[i]);
    return std::sqrt(e);
  }
  // The squared perpendicular distance; rounding can make it slightly negative, hence the clamp.
  return std::sqrt(std::max(ww - dw * dw / dd, 0.0));
}

// Greedy run simplification: from each kept point the run grows while every skipped point lies
// within t of the chord.
template <class P, class Dist>
void SimplifyRuns(std::vector<P>& pts, double t, Dist dist) {
  // The first and last points are always kept; fewer than three points are left as they are.
  if (pts.size() < 3) return;
  std::vector<P> out{pts[0]};
  size_t k = 0;
  while (k + 1 < pts.size()) {
    size_t j = k + 1;
    while (j + 1 < pts.size()) {
      bool ok = true;
      // Each extension rechecks every skipped point against the longer chord. Example: (0,0),
      // (1,0.0005), (2,0) with t = 0.001 thins to (0,0), (2,0).
      for (size_t m = k + 1; m <= j && ok; ++m) ok = dist(pts[m], pts[k], pts[j + 1]) <= t;
      if (!ok) break;
      ++j;
    }
    out.push_back(pts[j]);
    k = j;
  }
  pts.swap(out);
}

}  // namespace

// Points come out as (x, y), merged within 0.01.
std::vector<Pt2> CutFaceZ(const double* const* v, int n, double h) { return CutFace(v, n, h, 2, 1, 0.01); }

// Points come out as (x, z), merged within 0.0001.
std::vector<Pt2> CutFaceY(const double* const* v, int n, double c) { return CutFace(v, n, c, 1, 2, 0.0001); }

bool KeepZSegment(const CProtectNet& net, double h, const Pt2& a, const Pt2& b) {
  const double low = net.LowestInBox(std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                                     std::max(a[1], b[1]));
  // Example: at h = 10 the segment is kept when the net's lowest point in its XY box is under
  // 15.1.
  return low < h + 5 + 0.1;
}

bool KeepYSegment(const CProtectNet& net, double y, const Pt2& a, const Pt2& b) {
  const double low = net.LowestInBox(std::min(a[0], b[0]), y, std::max(a[0], b[0]), y);
  // Kept when the segment's higher end, plus 5.1, exceeds the net's lowest point along its x span
  // at y.
  return std::max(a[1], b[1]) + 5 + 0.1 > low;
}

int AddFaceCut(CIntLineSet& set, const CProtectNet& net, const std::vector<Pt2>& cut, bool zSection) {
  // Every pair of cut points is joined, so a cut of n points offers n(n-1)/2 segments; set.level
  // is the h or y the cut was made at.
  int added = 0;
  for (size_t i = 0; i < cut.size(); ++i)
    for (size_t j = i + 1; j < cut.size(); ++j) {
      const bool keep = zSection ? KeepZSegment(net, set.level, cut[i], cut[j])
                                 : KeepYSegment(net, set.level, cut[i], cut[j]);
      if (keep) added += set.AddLine(cut[i].data(), cut[j].data());
    }
  return added;
}

bool RaiseToFace(const double* const* v, int n, double x, double y, double& z) {
  // Asked for every part over a point: the cut (x, z) is kept on the stack, and three distinct
  // points already decide that it is no chord.
  Pt2 cut[3];
  int m = 0;
  auto add = [&](const Pt2& p) {
    for (int k = 0; k < m; ++k)
      if (Near2(p, cut[k], 1e-9)) return true;
    if (m == 3) return false;
    cut[m++] = p;
    return true;
  };
  for (int i = 0; i < n; ++i) {
    const double* a = v[i];
    const double* b = v[(i + 1) % n];
    const double dy = b[1] - a[1];
    // An edge that keeps one y adds both its ends only when it lies on the plane y.
    if (std::fabs(dy) < 1e-6) {
      if (std::fabs(a[1] - y) < 1e-6) {
        if (!add({a[0], a[2]}) || !add({b[0], b[2]})) return false;
      }
      continue;
    }
    if (y < std::min(a[1], b[1]) || y > std::max(a[1], b[1])) continue;
    const double f = (y - a[1]) / dy;
    if (!add({a[0] + f * (b[0] - a[0]), a[2] + f * (b[2] - a[2])})) return false;
  }
  // A cut of one point (a vertex touched) or none raises nothing.
  if (m != 2) return false;
  const Pt2& p = cut[0];
  const Pt2& q = cut[1];
  double h = -std::numeric_limits<double>::infinity();
  const double lo = std::min(p[0], q[0]), hi = std::max(p[0], q[0]);
  // Strictly inside the chord z is interpolated; within 0.01 of an end it takes that end's height.
  // Example: p = (0, 0), q = (10, 5), x = 4 gives h = 2. A chord with equal x never reaches the
  // division.
  if (x > lo && x < hi) {
    h = p[1] + (x - p[0]) / (q[0] - p[0]) * (q[1] - p[1]);
  } else if (std::fabs(x - p[0]) <= 0.01) {
    h = p[1];
  } else if (std::fabs(x - q[0]) <= 0.01) {
    h = q[1];
  }
  // True only when z was raised; z stays as given otherwise.
  if (h > z) {
    z = h;
    return true;
  }
  return false;
}

void RemoveDuplicateSegments(CIntLineSet& set, double t) {
  std::vector<IntLineSeg*> segs;
  for (IntLineSeg* s = set.head; s; s = s->next) segs.push_back(s);
  auto lowX = [](const IntLineSeg* s) { return std::min(s->s[0], s->e[0]); };
  // Sorting by the lower x lets each segment be compared only with those starting within t after
  // it.
  std::sort(segs.begin(), segs.end(), [&](const IntLineSeg* a, const IntLineSeg* b) { return lowX(a) < lowX(b); });
  auto same = [t](const double* a, const double* b) {
    return std::fabs(a[0] - b[0]) <= t && std::fabs(a[1] - b[1]) <= t;
  };
  std::vector<char> dup(segs.size(), 0);
  for (size_t i = 0; i < segs.size(); ++i) {
    if (dup[i]) continue;
    const IntLineSeg* a = segs[i];
    for (size_t j = i + 1; j < segs.size() && lowX(segs[j]) <= lowX(a) + t; ++j) {
      const IntLineSeg* b = segs[j];
      // Ends match in either direction, each coordinate within t; the earlier segment stays.
      if ((same(a->s, b->s) && same(a->e, b->e)) || (same(a->s, b->e) && same(a->e, b->s))) dup[j] = 1;
    }
  }
  // Removal waits until all marks are made, so no pointer in segs goes stale during the scan.
  for (size_t i = 0; i < segs.size(); ++i)
    if (dup[i]) set.Remove(segs[i]);
}

void JoinSegments(CIntLineSet& set, double t) {
  RemoveDuplicateSegments(set, t);
  std::vector<std::vector<Pt2>> lines;
  auto near = [t](const double* a, const Pt2& b) {
    return std::fabs(a[0] - b[0]) <= t && std::fabs(a[1] - b[1]) <= t;
  };
  while (set.head) {
    IntLineSeg* first = set.head;
    std::vector<Pt2> pl{Pt2{first->s[0], first->s[1]}, Pt2{first->e[0], first->e[1]}};
    set.Remove(first);
    // Each pass grows the back end, then reverses; after two passes the line has grown at both
    // ends and runs in its first direction.
    for (int side = 0; side < 2; ++side) {
      for (bool grew = true; grew;) {
        grew = false;
        for (IntLineSeg* s = set.head; s; s = s->next) {
          if (near(s->s, pl.back())) {
            pl.push_back({s->e[0], s->e[1]});
          } else if (near(s->e, pl.back())) {
            pl.push_back({s->s[0], s->s[1]});
          } else {
            continue;
          }
          set.Remove(s);
          grew = true;
          break;
        }
      }
      std::reverse(pl.begin(), pl.end());
    }
    // A segment that joins nothing is still a piece of the section (a strip two chain points
    // long crossed once, say): dropping it would let the cutter into the model there.
    Simplify2D(pl, 0.001);
    lines.push_back(std::move(pl));
  }
  // Lines go back into the set only now: added inside the loop, the loop would take them up again
  // and never end.
  for (const auto& pl : lines)
    for (size_t i = 0; i + 1 < pl.size(); ++i) set.AddLine(pl[i].data(), pl[i + 1].data());
}

Poly3D::Poly3D(std::vector<Pt3> p) : pts(std::move(p)), box(BoxOfPoints(pts.data(), pts.size())) {}

bool IsVertical(const std::vector<Pt3>& pts) {
  for (const Pt3& p : pts)
    if (std::fabs(p[0] - pts[0][0]) > 0.01 || std::fabs(p[1] - pts[0][1]) > 0.01) return false;
  return true;
}

// Each interior point gets the unit sum of its two segments' directions; the ends take their
// segments' own. Zero-length segments and a full reversal give a zero vector; fewer than two
// points give all zeros.
std::vector<Pt3> UnitDirections(const std::vector<Pt3>& pts) {
  const size_t n = pts.size();
  std::vector<Pt3> seg(n, Pt3{0, 0, 0});
  auto unit = [](Pt3 d) {
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (l < 1e-12) return Pt3{0, 0, 0};
    return Pt3{d[0] / l, d[1] / l, d[2] / l};
  };
  if (n < 2) return seg;
  for (size_t i = 0; i + 1 < n; ++i)
    seg[i] = unit({pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1], pts[i + 1][2] - pts[i][2]});
  seg[n - 1] = seg[n - 2];
  std::vector<Pt3> out = seg;
  for (size_t i = 1; i + 1 < n; ++i)
    out[i] = unit({seg[i - 1][0] + seg[i][0], seg[i - 1][1] + seg[i][1], seg[i - 1][2] + seg[i][2]});
  return out;
}

void Simplify3D(std::vector<Pt3>& pts, double t) { SimplifyRuns(pts, t, DistToChord<Pt3>); }

void Simplify2D(std::vector<Pt2>& pts, double t) { SimplifyRuns(pts, t, DistToChord<Pt2>); }

double PointSegDist(const double* p, const double* a, const double* b) {
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  auto dist = [p](const double* q) { return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2])); };
  // A segment shorter than 1e-6 is measured as its first end.
  if (std::sqrt(l2) < 1e-6) return dist(a);
  const double f = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / l2;
  // The projection is clamped to the segment, so beyond an end the distance is to that end.
  if (f <= 0) return dist(a);
  if (f >= 1) return dist(b);
  const double q[3] = {a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]};
  return dist(q);
}

bool BoxInBox(const _tagBox3D& a, const _tagBox3D& b, double tol) {
  for (int i = 0; i < 3; ++i)
    if (a.min[i] < b.min[i] - tol || a.max[i] > b.max[i] + tol) return false;
  return true;
}

_tagBox3D EmptyBox() {
  _tagBox3D b;
  for (int i = 0; i < 3; ++i) {
    // Inverted so the first point or box folded in sets both bounds; BoxOfPoints with no points
    // returns it unchanged.
    b.min[i] = 1e300;
    b.max[i] = -1e300;
  }
  return b;
}

_tagBox3D BoxOfPoints(const Pt3* pts, size_t n) {
  _tagBox3D b = EmptyBox();
  for (size_t k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) {
      b.min[i] = std::min(b.min[i], pts[k][i]);
      b.max[i] = std::max(b.max[i], pts[k][i]);
    }
  return b;
}

_tagBox3D BoxUnion(const _tagBox3D& a, const _tagBox3D& b) {
  _tagBox3D u;
  for (int i = 0; i < 3; ++i) {
    u.min[i] = std::min(a.min[i], b.min[i]);
    u.max[i] = std::max(a.max[i], b.max[i]);
  }
  return u;
}

void ZRangeIndex::Build(const std::vector<_tagBox3D>& boxes, double tol) {
  lo_.resize(boxes.size());
  hi_.resize(boxes.size());
  byTop_.resize(boxes.size());
  for (size_t k = 0; k < boxes.size(); ++k) {
    lo_[k] = boxes[k].min[2] - tol;
    hi_[k] = boxes[k].max[2] + tol;
    byTop_[k] = static_cast<int>(k);
  }
  // Stable, so boxes with equal tops keep index order.
  std::stable_sort(byTop_.begin(), byTop_.end(), [this](int a, int b) { return hi_[a] > hi_[b]; });
  tol_ = tol;
  next_ = 0;
  started_ = false;
  active_.clear();
}

const std::vector<int>& ZRangeIndex::At(double h) {
  // Walking from next_ only works while levels do not rise; otherwise everything is reset.
  if (!started_ || !(h <= last_)) {  // rising (or NaN): start over from the top
    next_ = 0;
    active_.clear();
  }
  started_ = true;
  last_ = h;
  std::vector<int> entering;
  while (next_ < byTop_.size() && hi_[byTop_[next_]] >= h) entering.push_back(byTop_[next_++]);
  // A face that entered and is already below the level never comes back as the level falls.
  std::erase_if(entering, [&](int k) { return lo_[k] > h; });
  std::erase_if(active_, [&](int k) { return lo_[k] > h; });
  // active_ is already in index order (an earlier merge, thinned in order), so merging keeps
  // result_ ascending by index.
  std::sort(entering.begin(), entering.end());
  result_.clear();
  std::merge(active_.begin(), active_.end(), entering.begin(), entering.end(), std::back_inserter(result_));
  active_ = result_;
  // The reference is to result_, which the next call overwrites.
  return result_;
}

}  // namespace centre
