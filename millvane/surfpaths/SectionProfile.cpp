#include "millvane/surfpaths/SectionProfile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNodeTol = 0.01;     // ends this close share a node (on a gentle slope)
constexpr double kShift = 0.005;      // the most a shared node may move a segment's end up or down
constexpr double kWall = 0.0001;      // a segment no wider than this stands upright
constexpr double kGap = 0.02;         // a break in the section this narrow is two dropped pieces
constexpr double kUnreached = -1e11;  // anything at or below is kNone

bool Reached(double v) { return v > kUnreached; }

}  // namespace

size_t CSectionProfile::InsertEnd(double u, double slope, bool& created, bool& inside) {
  created = false;
  inside = false;
  // Sharing a node moves the segment's end sideways by up to the tolerance; on a steep segment
  // that would stand the envelope lower by the slope times as much: the tolerance shrinks so that
  // no end moves up or down by more than kShift.
  const double tol = std::min(kNodeTol, kShift / std::max(std::fabs(slope), 1e-12));
  auto it = std::lower_bound(nodes.begin(), nodes.end(), u,
                             [](const ProfileNode& n, double x) { return n.u < x; });
  size_t idx = static_cast<size_t>(it - nodes.begin());
  // The nearer of the two neighbours within tolerance is reused.
  double dl = idx > 0 ? u - nodes[idx - 1].u : 1e300;
  double dr = idx < nodes.size() ? nodes[idx].u - u : 1e300;
  if (dl <= tol || dr <= tol) return dl <= dr ? idx - 1 : idx;
  ProfileNode n{u, kNone, kNone};
  if (idx > 0 && idx < nodes.size()) {
    const ProfileNode& a = nodes[idx - 1];
    const ProfileNode& b = nodes[idx];
    if (Reached(a.right) && Reached(b.left)) {
      double t = (u - a.u) / (b.u - a.u);
      n.left = n.right = a.right + (b.left - a.right) * t;
    }
    inside = true;
  }
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(idx), n);
  created = true;
  return idx;
}

void CSectionProfile::AddSegment(const SectSeg& in) {
  SectSeg s = in;
  if (s.u1 < s.u0) {
    std::swap(s.u0, s.u1);
    std::swap(s.v0, s.v1);
  }
  bool c0, in0, c1, in1;
  const double slope = (s.v1 - s.v0) / std::max(s.u1 - s.u0, 1e-12);
  size_t i0 = InsertEnd(s.u0, slope, c0, in0);
  size_t i1 = InsertEnd(s.u1, slope, c1, in1);
  if (c1 && i1 <= i0) ++i0;  // the second insertion shifted the first
  if (i0 == i1) {
    // Both ends fell on one node: a wall.
    double top = std::max(s.v0, s.v1);
    if (c0) nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i0));
    AddWall(s.u0, top);
    return;
  }
  double span = s.u1 - s.u0;
  bool raised = false;
  for (size_t k = i0 + 1; k < i1; ++k) {
    double v = span < 0.0001 ? std::max(s.v0, s.v1)
                             : s.v0 + (s.v1 - s.v0) * (nodes[k].u - s.u0) / span;
    if (v > nodes[k].left) nodes[k].left = v, raised = true;
    if (v > nodes[k].right) nodes[k].right = v, raised = true;
  }
  if (c0 && in0 && c1 && in1 && !raised && s.v0 <= nodes[i0].right && s.v1 <= nodes[i1].left) {
    // Hidden under the profile: the two new nodes add nothing.
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i1));
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i0));
    return;
  }
  nodes[i0].right = std::max(nodes[i0].right, s.v0);
  nodes[i1].left = std::max(nodes[i1].left, s.v1);
}

void CSectionProfile::AddWall(double u, double top) {
  bool created, inside;
  size_t i = InsertEnd(u, 0.0, created, inside);
  bool used = false;
  if (i == 0 && top >= nodes[0].right) {
    if (!created) {
      nodes.insert(nodes.begin(), ProfileNode{nodes[0].u - kNodeTol, kNone, kNone});
      i = 1;
    }
    nodes[0].right = top;
    if (nodes.size() > 1) nodes[1].left = nodes[1].right;
    used = true;
  }
  size_t last = nodes.size() - 1;
  if (i == last && top >= nodes[last].left) {
    if (!created || used) {
      nodes.push_back(ProfileNode{nodes[last].u + kNodeTol, kNone, kNone});
      ++last;
    }
    nodes[last].left = top;
    if (last > 0) nodes[last - 1].right = nodes[last - 1].left;
    used = true;
  }
  if (!used && created) nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
}

void CSectionProfile::Build(const std::vector<SectSeg>& segs) {
  std::vector<SectSeg> walls, spans;
  for (const SectSeg& s : segs) {
    if (!(std::isfinite(s.u0) && std::isfinite(s.v0) && std::isfinite(s.u1) &&
          std::isfinite(s.v1)))
      continue;
    if (std::fabs(s.u1 - s.u0) <= kWall) {
      if (std::fabs(s.v1 - s.v0) > 0.05) walls.push_back(s);
      continue;
    }
    spans.push_back(s);
  }
  // Taken from the left: new nodes then mostly go at the end of the list, not into its middle.
  std::stable_sort(spans.begin(), spans.end(), [](const SectSeg& a, const SectSeg& b) {
    return std::min(a.u0, a.u1) < std::min(b.u0, b.u1);
  });
  for (const SectSeg& s : spans) AddSegment(s);
  for (const SectSeg& w : walls) AddWall(0.5 * (w.u0 + w.u1), std::max(w.v0, w.v1));
}

int CSectionProfile::ToPolyline(PtCurve& out) {
  out.clear();
  if (nodes.size() < 2 || nodes.back().u - nodes.front().u < 0.01) return 0;
  nodes.front().left = nodes.front().right;
  nodes.back().right = nodes.back().left;
  for (const ProfileNode& n : nodes) {
    double v = std::max(n.left, n.right);
    if (v > -100) out.push_back({n.u, v});
  }
  return out.size() >= 2 ? 1 : 0;
}

void CSectionProfile::BridgeSlots() {
  // A slot narrower than 0.1 cannot take the cutter's centre down: level it.
  for (size_t i = 0; i < nodes.size(); ++i) {
    ProfileNode& a = nodes[i];
    if (!Reached(a.left) || !Reached(a.right) || a.left - a.right <= 0.1) continue;
    for (size_t j = i + 1; j < nodes.size() && nodes[j].u - a.u <= 0.1; ++j) {
      ProfileNode& b = nodes[j];
      if (!Reached(b.left) || !Reached(b.right) || b.right - b.left < 0.1) continue;
      double span = b.u - a.u;
      for (size_t k = i; k <= j; ++k) {
        double t = span > 0 ? (nodes[k].u - a.u) / span : 0.0;
        double v = a.left + (b.right - a.left) * t;
        if (k > i) nodes[k].left = std::max(nodes[k].left, v);
        if (k < j) nodes[k].right = std::max(nodes[k].right, v);
      }
      a.right = std::max(a.right, a.left);
      b.left = std::max(b.left, b.right);
      i = j;
      break;
    }
  }
}

void CSectionProfile::BridgeGaps() {
  // Sections drop pieces shorter than 0.01, so a profile may break for a hair, or fall for a hair
  // to whatever lies under the dropped pieces, between two sides that stand higher: the notch is
  // filled to the higher of the two, as the dropped pieces joined them.
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    ProfileNode& a = nodes[i];
    if (!Reached(a.left) || (Reached(a.right) && a.right >= a.left - kShift)) continue;
    for (size_t j = i + 1; j < nodes.size() && nodes[j].u - a.u <= kGap; ++j) {
      ProfileNode& b = nodes[j];
      const double low = std::min(a.left, b.right);
      if (!Reached(b.right) || (Reached(b.left) && b.left >= low - kShift)) continue;
      bool notch = true;
      for (size_t k = i + 1; k < j && notch; ++k)
        notch = std::max(nodes[k].left, nodes[k].right) < low;
      if (!notch) break;
      const double top = std::max(a.left, b.right);
      a.right = std::max(a.right, top);
      b.left = std::max(b.left, top);
      for (size_t k = i + 1; k < j; ++k) nodes[k].left = nodes[k].right = top;
      i = j - 1;
      break;
    }
  }
}

void CSectionProfile::ToCurves(double floor, double splitStep, double minExtent,
                               std::vector<PtCurve>& out) {
  BridgeGaps();
  BridgeSlots();
  const double below = floor - 0.0001;
  const double stepPoint = splitStep > 0 ? splitStep : 0.1;
  const double extent = splitStep > 0 ? minExtent : 0.1;
  PtCurve cur;
  auto finish = [&]() {
    if (cur.size() >= 2 && cur.back()[0] - cur.front()[0] > extent) {
      SimplifyKeepOut(cur, 0.01, false);
      out.push_back(std::move(cur));
    }
    cur.clear();
  };
  for (const ProfileNode& n : nodes) {
    if (n.left < below) {
      finish();
      if (n.right >= below) cur.push_back({n.u, n.right});
      continue;
    }
    double step = std::fabs(n.left - n.right);
    if (step > stepPoint) {
      cur.push_back({n.u, n.left});
      if (n.right < below) {
        finish();
      } else if (splitStep > 0) {
        finish();
        cur.push_back({n.u, n.right});
      } else {
        cur.push_back({n.u, n.right});
      }
    } else {
      // A small step: the higher side keeps the cutter clear of both.
      cur.push_back({n.u, std::max(n.left, n.right)});
      if (n.right < below) finish();
    }
  }
  finish();
}

void SplitCrossingSegments(std::vector<SectSeg>& segs) {
  const size_t n = segs.size();
  // Each segment's u range and v range, in sweep order: the sweep reads them in sequence.
  struct Span {
    double uLo, uHi, vLo, vHi;
    size_t i;
  };
  std::vector<Span> spans(n);
  for (size_t i = 0; i < n; ++i) {
    const SectSeg& s = segs[i];
    spans[i] = {std::min(s.u0, s.u1), std::max(s.u0, s.u1), std::min(s.v0, s.v1),
                std::max(s.v0, s.v1), i};
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.uLo < b.uLo; });
  // Crossings as (segment, parameter along it).
  std::vector<std::pair<size_t, double>> cuts;
  // Sweep along u: only segments whose u ranges overlap (within 0.01) are compared.
  for (size_t oi = 0; oi < n; ++oi) {
    const Span& sa = spans[oi];
    const SectSeg& a = segs[sa.i];
    const double dxa = a.u1 - a.u0, dya = a.v1 - a.v0;
    for (size_t oj = oi + 1; oj < n; ++oj) {
      const Span& sb = spans[oj];
      if (sb.uLo > sa.uHi + 0.01) break;
      if (sb.vLo > sa.vHi + 0.01 || sb.vHi < sa.vLo - 0.01) continue;
      const SectSeg& b = segs[sb.i];
      double dxb = b.u1 - b.u0, dyb = b.v1 - b.v0;
      double det = dxa * dyb - dya * dxb;
      if (std::fabs(det) < 1e-12) continue;
      double ex = b.u0 - a.u0, ey = b.v0 - a.v0;
      double s = (ex * dyb - ey * dxb) / det;
      double t = (ex * dya - ey * dxa) / det;
      if (s < 0.0001 || s > 0.9999 || t < 0.0001 || t > 0.9999) continue;
      cuts.push_back({sa.i, s});
      cuts.push_back({sb.i, t});
    }
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<SectSeg> out;
  out.reserve(n + cuts.size());
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    const SectSeg& a = segs[i];
    double pu = a.u0, pv = a.v0;
    auto piece = [&](double qu, double qv) {
      // A piece too short to keep leaves a gap rather than stretching its neighbour across
      // the next crossing.
      const double du = qu - pu, dv = qv - pv;
      if (du * du + dv * dv >= 0.0001) out.push_back({pu, pv, qu, qv});
      pu = qu, pv = qv;
    };
    for (; k < cuts.size() && cuts[k].first == i; ++k) {
      const double t = cuts[k].second;
      piece(a.u0 + (a.u1 - a.u0) * t, a.v0 + (a.v1 - a.v0) * t);
    }
    piece(a.u1, a.v1);
  }
  segs.swap(out);
}

void DropHiddenSegments(std::vector<SectSeg>& segs) {
  const size_t n = segs.size();
  if (n < 8) return;
  auto finite = [](const SectSeg& s) {
    return std::isfinite(s.u0) && std::isfinite(s.v0) && std::isfinite(s.u1) && std::isfinite(s.v1);
  };
  double lo = 1e300, hi = -1e300;
  std::vector<double> widths;
  widths.reserve(n);
  for (const SectSeg& s : segs) {
    if (!finite(s)) continue;
    lo = std::min({lo, s.u0, s.u1});
    hi = std::max({hi, s.u0, s.u1});
    widths.push_back(std::fabs(s.u1 - s.u0));
  }
  if (!(hi > lo) || widths.empty()) return;
  // Bins a quarter of the median width: most spans cross a few whole, and the work stays about
  // linear in the segments (a long span visits many bins, but there are few of those).
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  const double range = hi - lo;
  const double w =
      std::max({0.25 * widths[widths.size() / 2], range / static_cast<double>(size_t{1} << 16),
                range / static_cast<double>(4 * n)});
  if (!(w > 0) || !std::isfinite(w)) return;
  const size_t bins = static_cast<size_t>(std::ceil(range / w)) + 1;
  auto binOf = [&](double u) {
    return std::min(bins - 1, static_cast<size_t>(std::max(0.0, (u - lo) / w)));
  };
  auto at = [](const SectSeg& s, double u) {
    return s.v0 + (u - s.u0) / (s.u1 - s.u0) * (s.v1 - s.v0);
  };
  // The least height, within each bin, of the spans that cross it whole.
  std::vector<double> floorOf(bins, -1e300);
  for (const SectSeg& s : segs) {
    const double ua = std::min(s.u0, s.u1), ub = std::max(s.u0, s.u1);
    if (!finite(s) || ub - ua <= kWall) continue;
    for (size_t b = static_cast<size_t>(std::ceil((ua - lo) / w)); b < bins; ++b) {
      const double b0 = lo + static_cast<double>(b) * w, b1 = b0 + w;
      if (b1 > ub) break;
      const double least = std::min(at(s, b0), at(s, b1));
      if (least > floorOf[b]) floorOf[b] = least;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const SectSeg& s = segs[i];
    const double ua = std::min(s.u0, s.u1), ub = std::max(s.u0, s.u1);
    // Walls (upright segments) are kept: the envelope takes them apart from the spans.
    bool hidden = finite(s) && ub - ua > kWall;
    for (size_t b = hidden ? binOf(ua) : 1, e = hidden ? binOf(ub) : 0; hidden && b <= e; ++b) {
      // The segment's highest point within the bin.
      const double b0 = lo + static_cast<double>(b) * w;
      const double top = std::max(at(s, std::max(ua, b0)), at(s, std::min(ub, b0 + w)));
      hidden = top < floorOf[b] - 1e-9;
    }
    if (!hidden) segs[kept++] = s;
  }
  segs.resize(kept);
}

double SignedArea(const PtCurve& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += c[i][0] * c[i + 1][1] - c[i + 1][0] * c[i][1];
  return 0.5 * a;
}

double PointSegDist(const Pt2& p, const Pt2& a, const Pt2& b) {
  double dx = b[0] - a[0], dy = b[1] - a[1];
  double len2 = dx * dx + dy * dy;
  if (len2 < 1e-12) return std::hypot(p[0] - a[0], p[1] - a[1]);
  double t = ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

namespace {

// Greedy thinning: from each kept point the run goes on to the farthest point whose chord
// holds (holds(k, cand): every point between them may be left out for the chord k-cand).
template <class Holds>
void ThinPass(PtCurve& c, Holds&& holds) {
  if (c.size() < 3) return;
  PtCurve out;
  out.reserve(c.size());
  size_t k = 0;
  out.push_back(c[0]);
  while (k + 1 < c.size()) {
    size_t end = k + 1;
    while (end + 1 < c.size() && holds(k, end + 1)) ++end;
    out.push_back(c[end]);
    k = end;
  }
  c.swap(out);
}

// One pass; on a seam, a closed curve's seam point itself may be redundant: start two points
// on and pass again.
template <class Pass>
void ThinWithSeam(PtCurve& c, bool seam, Pass&& pass) {
  pass(c);
  if (seam && c.size() >= 5) {
    const bool closed = std::hypot(c.front()[0] - c.back()[0], c.front()[1] - c.back()[1]) < 1e-9;
    PtCurve r;
    const size_t n = closed ? c.size() - 1 : c.size();
    for (size_t i = 0; i < n; ++i) r.push_back(c[(i + 2) % n]);
    if (closed) r.push_back(r.front());
    c.swap(r);
    pass(c);
  }
}

// Every skipped point within tol of the chord.
void SimplifyPass(PtCurve& c, double tol) {
  ThinPass(c, [&](size_t k, size_t cand) {
    for (size_t m = k + 1; m < cand; ++m)
      if (PointSegDist(c[m], c[k], c[cand]) > tol) return false;
    return true;
  });
}

// The one-sided pass (see SimplifyKeepOut): every skipped point within tol of the chord and
// not to its left.
void KeepOutPass(PtCurve& c, double tol) {
  ThinPass(c, [&](size_t k, size_t cand) {
    const Pt2 &a = c[k], &b = c[cand];
    const double dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
    bool ok = l > 1e-12;
    for (size_t m = k + 1; m < cand && ok; ++m) {
      const double left = (dx * (c[m][1] - a[1]) - dy * (c[m][0] - a[0])) / l;
      ok = left <= 1e-9 && PointSegDist(c[m], a, b) <= tol;
    }
    return ok;
  });
}

}  // namespace

void SimplifyKeepOut(PtCurve& c, double tol, bool seam) {
  ThinWithSeam(c, seam, [tol](PtCurve& x) { KeepOutPass(x, tol); });
}

void SimplifyCurve(PtCurve& c, double tol, bool seam) {
  ThinWithSeam(c, seam, [tol](PtCurve& x) { SimplifyPass(x, tol); });
}

void CloseCurve(PtCurve& c) {
  if (c.empty()) return;
  if (std::hypot(c.front()[0] - c.back()[0], c.front()[1] - c.back()[1]) > 0.02)
    c.push_back(c.front());
  else
    c.back() = c.front();
}
