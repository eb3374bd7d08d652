#include "millvane/surfpaths/LevelSettle.h"

#include <algorithm>
#include <cmath>

namespace layer {

namespace {

// Samples along the guide at least this close.
constexpr double kStep = 0.05;
// A sample this near the level (vertically), or whose crossing lies this near, stays.
constexpr double kBand = 0.004;
// Crossings are found to within this: a wall is placed that closely.
constexpr double kWall = 0.001;
// The search along a normal starts with this step and doubles it up to kReach, from a point on
// open ground; from one in the material up to kReachOut (the first way out of the material lies
// ahead, whereas a search over open ground could meet other cover).
constexpr double kFirst = 0.004;
constexpr double kReach = 0.5;
constexpr double kReachOut = 2.0;
// Where the guide runs across the slope (its normal finds no crossing), the slope's own
// direction is searched this far.
constexpr double kReachSlope = 0.1;
// Cover of less area than this at the level is no more than a speck the model rounded up.
constexpr double kSpeck = 0.01;

// A point and the unit normal of the guide there, pointing out of the cover.
struct Probe {
  Pt2 p, n;
};

Pt2 LeftNormal(const Pt2& a, const Pt2& b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
  if (!(l > 1e-12)) return {0, 0};
  return {-dy / l, dx / l};
}

// Whether segments ab and cd cross properly; x then is where.
bool Cross(const Pt2& a, const Pt2& b, const Pt2& c, const Pt2& d, Pt2& x) {
  const double rx = b[0] - a[0], ry = b[1] - a[1], sx = d[0] - c[0], sy = d[1] - c[1];
  const double den = rx * sy - ry * sx;
  if (std::fabs(den) < 1e-18) return false;
  const double t = ((c[0] - a[0]) * sy - (c[1] - a[1]) * sx) / den;
  const double u = ((c[0] - a[0]) * ry - (c[1] - a[1]) * rx) / den;
  if (!(t > 1e-12 && t < 1 - 1e-12 && u > 1e-12 && u < 1 - 1e-12)) return false;
  x = {a[0] + t * rx, a[1] + t * ry};
  return true;
}

// Points settled side by side along different normals can pass each other where the guide
// turns or the level runs across it, twisting a small loop the other way round than the
// contour runs: a segment that crosses one of the next few so as to close such a loop is joined
// to it at the crossing and the points between are dropped. A loop that runs the contour's way
// is a lobe of it and stays. `clockwise` is the contour's way round.
void UntanglePass(PtCurve& c, bool clockwise) {
  constexpr size_t kLoop = 12;
  constexpr double kLobe = 0.005;
  for (size_t i = 0; i + 3 < c.size(); ++i)
    for (size_t j = i + 2; j + 1 < c.size() && j <= i + kLoop; ++j) {
      Pt2 x;
      if (!Cross(c[i], c[i + 1], c[j], c[j + 1], x)) continue;
      PtCurve loop{x};
      loop.insert(loop.end(), c.begin() + static_cast<std::ptrdiff_t>(i + 1), c.begin() + static_cast<std::ptrdiff_t>(j + 1));
      loop.push_back(x);
      const double area = SignedArea(loop);
      if ((area < 0) == clockwise && std::fabs(area) > kLobe) continue;
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i + 1), c.begin() + static_cast<std::ptrdiff_t>(j + 1));
      c.insert(c.begin() + static_cast<std::ptrdiff_t>(i + 1), x);
      j = i + 1;
    }
}

// The closed curve is looked at from its start, and again from its middle so that a loop over
// the seam goes too; it keeps its first point where that stays.
void Untangle(PtCurve& c, bool clockwise) {
  if (c.size() < 5) return;
  UntanglePass(c, clockwise);
  const Pt2 first = c.front();
  const size_t half = c.size() / 2;
  PtCurve r(c.begin() + static_cast<std::ptrdiff_t>(half), c.end() - 1);
  r.insert(r.end(), c.begin(), c.begin() + static_cast<std::ptrdiff_t>(half));
  r.push_back(r.front());
  UntanglePass(r, clockwise);
  r.pop_back();
  const auto at = std::find(r.begin(), r.end(), first);
  if (at != r.end()) std::rotate(r.begin(), at, r.end());
  r.push_back(r.front());
  c.swap(r);
}

class Settler {
 public:
  Settler(double z, double tol, const DropAbove& drop, std::vector<Pt2>& open)
      : z_(z), tol_(tol), drop_(drop), open_(open) {}

  void Settle(PtCurve& c) {
    const size_t n = c.size() - 1;  // closed: the last point repeats the first
    if (c.size() < 4) return;
    BuildProbes(c, n);
    dense_.clear();
    placed_.clear();
    on_ = false;
    // An outline runs clockwise round its cover; a hole, the other way round open ground. A
    // point left deeper than the tolerance on open ground stands where the model alone puts
    // cover (a fin of it, or a chord over a channel), and one left in the material with no way
    // out in reach stands where the model alone leaves the ground open (a level that grazes a
    // near-flat slope): either goes, and the points beside it are joined, the chord between
    // them settled in turn. The open ground is handed on for the pocket search.
    const bool outline = SignedArea(c) < 0;
    for (const Probe& pr : probes_) {
      const Pt2 q = Place(pr.p, pr.n);
      if (!lost_ && !deep_) placed_.push_back(q);
    }
    // A small outline none of whose points reaches the level is cover the model alone sees (a
    // corner it rounds up at the level): it goes, and so does a small one left with fewer than
    // three points. A larger one, or a hole, with so few stays as the model drew it.
    if (outline && (placed_.size() < 3 || !on_) && Small(c)) {
      c.clear();
      return;
    }
    if (placed_.size() < 3) return;
    for (size_t i = 0; i < placed_.size(); ++i) {
      dense_.push_back(placed_[i]);
      Halve(placed_[i], placed_[(i + 1) % placed_.size()], 0);
    }
    dense_.push_back(dense_.front());
    Untangle(dense_, outline);
    SimplifyCurve(dense_, kBand, false);
    CloseCurve(dense_);
    Untangle(dense_, outline);
    // An outline left holding less than kSpeck, or turned round, is a sliver of cover the model
    // alone had (its sides settled onto one wall or onto each other's place): it goes.
    if (outline && !(SignedArea(dense_) < -kSpeck)) {
      c.clear();
      return;
    }
    c.swap(dense_);
  }

 private:
  // Which side of the level the drop height at p lies: 1 above it by more than the band, -1
  // under it by more, 0 within.
  int Side(const Pt2& p) const {
    const double v = drop_(p[0], p[1], z_ - kBand);
    return v > z_ + kBand ? 1 : v > z_ - kBand ? 0 : -1;
  }
  bool Covered(const Pt2& p) const { return drop_(p[0], p[1], z_) > z_; }

  // The guide's points and samples at least every kStep between them, with the guide's normal:
  // at a point the mean of its two segments' normals, between points the segment's.
  void BuildProbes(const PtCurve& c, size_t n) {
    probes_.clear();
    for (size_t i = 0; i < n; ++i) {
      const Pt2 &a = c[i], &b = c[i + 1];
      const Pt2 prev = LeftNormal(c[i == 0 ? n - 1 : i - 1], a), next = LeftNormal(a, b);
      Pt2 m{prev[0] + next[0], prev[1] + next[1]};
      const double l = std::hypot(m[0], m[1]);
      m = l > 1e-6 ? Pt2{m[0] / l, m[1] / l} : next;
      probes_.push_back({a, m});
      const int k = static_cast<int>(std::ceil(std::hypot(b[0] - a[0], b[1] - a[1]) / kStep));
      for (int j = 1; j < k; ++j) {
        const double t = static_cast<double>(j) / k;
        probes_.push_back({{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])}, next});
      }
    }
  }

  // The nearest crossing found from p along the unit direction d (p covered or not): its
  // distance along d, on the open side within kWall; -1 when none lies within reach.
  double Along(const Pt2& p, const Pt2& d, bool covered, double reach) const {
    auto at = [&](double t) { return Pt2{p[0] + t * d[0], p[1] + t * d[1]}; };
    double same = 0, other = -1;
    for (double t = kFirst; same < reach; t = std::min(2 * t, reach)) {
      if (Covered(at(t)) != covered) {
        other = t;
        break;
      }
      same = t;
    }
    if (other < 0) return -1;
    while (other - same > kWall) {
      const double m = 0.5 * (same + other);
      (Covered(at(m)) == covered ? same : other) = m;
    }
    return covered ? other : same;
  }

  // The direction in which the drop height rises fastest at p (unit; zero where it is flat).
  Pt2 Rise(const Pt2& p) const {
    constexpr double h = 0.005;
    const double floor = z_ - 1;
    const double gx = drop_(p[0] + h, p[1], floor) - drop_(p[0] - h, p[1], floor);
    const double gy = drop_(p[0], p[1] + h, floor) - drop_(p[0], p[1] - h, floor);
    const double l = std::hypot(gx, gy);
    return l > 1e-12 ? Pt2{gx / l, gy / l} : Pt2{0, 0};
  }

  // p moved to the nearest crossing of the level found along n (either way), on its open side
  // within kWall, or where n finds none, along the slope; p itself when it lies within the
  // band, and when no crossing lies within reach (on_ is left unset then; a point on open ground
  // is handed on, deep_ set when it lies deeper than tol).
  Pt2 Place(const Pt2& p, const Pt2& n) {
    deep_ = lost_ = false;
    const int side = Side(p);
    if (side == 0) {
      on_ = true;
      return p;
    }
    // Covered: the open side lies ahead along n (down the slope); open: behind (up it).
    const bool covered = side > 0;
    const double s = covered ? 1.0 : -1.0;
    Pt2 d{s * n[0], s * n[1]};
    double t = d[0] == 0 && d[1] == 0 ? -1 : Along(p, d, covered, covered ? kReachOut : kReach);
    if (t < 0) {
      const Pt2 g = Rise(p);
      d = {-s * g[0], -s * g[1]};
      if (d[0] != 0 || d[1] != 0) t = Along(p, d, covered, kReachSlope);
      // Not past the next probe along the guide: the points keep their order.
      if (t > 0 && std::fabs(t * (d[0] * n[1] - d[1] * n[0])) > 0.5 * kStep) t = -1;
    }
    if (t < 0) {
      if (!covered) {
        open_.push_back(p);
        deep_ = !(drop_(p[0], p[1], z_ - tol_) > z_ - tol_);
      } else {
        lost_ = true;
      }
      return p;
    }
    on_ = true;
    return {p[0] + t * d[0], p[1] + t * d[1]};
  }

  // Between two settled points: samples at least every kStep along the chord (its middle at
  // least); where one leaves the level, the one that moves farthest is settled along the chord's
  // normal and both halves are looked at again, down to kWall.
  void Halve(const Pt2& a, const Pt2& b, int depth) {
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (depth > 24 || len <= 2 * kWall) return;
    const Pt2 n = LeftNormal(a, b);
    const int k = std::max(2, static_cast<int>(std::ceil(len / kStep)));
    Pt2 q{0, 0};
    double moved = kBand;
    for (int j = 1; j < k; ++j) {
      const double t = static_cast<double>(j) / k;
      const Pt2 m{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
      if (Side(m) == 0) continue;
      const Pt2 r = Place(m, n);
      const double d = std::hypot(r[0] - m[0], r[1] - m[1]);
      if (d > moved) moved = d, q = r;
    }
    if (moved <= kBand) return;
    Halve(a, q, depth + 1);
    dense_.push_back(q);
    Halve(q, b, depth + 1);
  }

  // Whether the closed curve fits in a box whose diagonal is shorter than kReach, so that
  // every point of it lies within reach of every other.
  static bool Small(const PtCurve& c) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Pt2& p : c) x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
    return std::hypot(x1 - x0, y1 - y0) < kReach;
  }

  double z_, tol_;
  const DropAbove& drop_;
  std::vector<Pt2>& open_;
  bool on_ = false;    // some point of the contour reached the level
  bool deep_ = false;  // the last point placed was left deeper than tol on open ground
  bool lost_ = false;  // the last point placed was left in the material, no crossing in reach
  std::vector<Probe> probes_;
  PtCurve placed_, dense_;
};

}  // namespace

std::vector<Pt2> SettleOnLevel(std::vector<PtCurve>& contours, double z, double tol, const DropAbove& drop,
                               size_t from) {
  std::vector<Pt2> open;
  if (!drop || from >= contours.size()) return open;
  Settler s(z, tol, drop, open);
  for (size_t i = from; i < contours.size(); ++i) s.Settle(contours[i]);
  contours.erase(std::remove_if(contours.begin() + static_cast<std::ptrdiff_t>(from), contours.end(),
                                [](const PtCurve& c) { return c.size() < 3; }),
                 contours.end());
  return open;
}

void DropStrayHoles(std::vector<PtCurve>& contours) {
  std::vector<char> stray(contours.size(), 0);
  for (size_t h = 0; h < contours.size(); ++h) {
    const PtCurve& c = contours[h];
    if (c.size() < 4 || !(SignedArea(c) > 0)) continue;
    size_t longest = 0;
    double len = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const double l = std::hypot(c[i + 1][0] - c[i][0], c[i + 1][1] - c[i][1]);
      if (l > len) len = l, longest = i;
    }
    if (!(len > 0)) continue;
    // Just left of the segment's middle: inside the hole, on its open ground.
    const Pt2 n = LeftNormal(c[longest], c[longest + 1]);
    const double off = std::min(1e-3, 0.1 * len);
    const Pt2 p{0.5 * (c[longest][0] + c[longest + 1][0]) + off * n[0],
                0.5 * (c[longest][1] + c[longest + 1][1]) + off * n[1]};
    bool inside = false;
    for (size_t k = 0; k < contours.size(); ++k) {
      if (k == h) continue;
      const PtCurve& o = contours[k];
      for (size_t i = 0; i + 1 < o.size(); ++i) {
        const Pt2 &a = o[i], &b = o[i + 1];
        if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
          inside = !inside;
      }
    }
    stray[h] = !inside;
  }
  size_t k = 0;
  for (size_t i = 0; i < contours.size(); ++i)
    if (!stray[i]) {
      if (k != i) contours[k] = std::move(contours[i]);
      ++k;
    }
  contours.resize(k);
}

}  // namespace layer
