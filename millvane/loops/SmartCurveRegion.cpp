// The region a chain winds round: the chain is cut at its self-crossings, the winding number
// on the left of every piece follows from one ray and the crossings passed along the chain, and
// the pieces between the region (winding number not zero) and the rest are chained into loops.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "millvane/loops/SmartCurve.h"
#include "millvane/loops/SmartLoop.h"
#include "platform/numora/Point2d.h"

namespace {

// A crossing as seen from one of its two sections: where along it, where in the plane, and
// how the winding number on the section's left changes there (+1 when the other section is
// crossed from its right to its left).
struct RegionCut {
  int sect;
  double t, x, y;
  int step;
  int id;  // the crossing's number
};

double CrossOf(const double a[2], const double b[2]) { return a[0] * b[1] - a[1] * b[0]; }

// The side of c from the line a -> b: 1 left, -1 right, 0 on it, decided exactly (quadruple
// precision where the double result could have the wrong sign).
int Orient(const double a[2], const double b[2], const double c[2]) {
  const double l = (b[0] - a[0]) * (c[1] - a[1]), r = (b[1] - a[1]) * (c[0] - a[0]);
  const double det = l - r;
  const double bound = 1e-15 * (std::fabs(l) + std::fabs(r));
  if (det > bound) return 1;
  if (det < -bound) return -1;
  using Q = __float128;
  const Q e = (Q(b[0]) - Q(a[0])) * (Q(c[1]) - Q(a[1])) - (Q(b[1]) - Q(a[1])) * (Q(c[0]) - Q(a[0]));
  return e > 0 ? 1 : e < 0 ? -1 : 0;
}

// Whether two lines cross, each end taken to lie left of the other line or not (on it counts
// as not): a chain through a point of another line, or two chains touching at a point, then
// count once or not at all, the same from every section. On a crossing, the parameters along
// both and the winding changes on their left sides (+1 where a line runs from the other's right
// to its left).
bool LinesCross(const CSmartLine* a, const CSmartLine* b, double& ta, double& tb, int& stepA,
                int& stepB) {
  const bool q0 = Orient(a->start, a->end, b->start) > 0, q1 = Orient(a->start, a->end, b->end) > 0;
  if (q0 == q1) return false;
  const bool p0 = Orient(b->start, b->end, a->start) > 0, p1 = Orient(b->start, b->end, a->end) > 0;
  if (p0 == p1) return false;
  const double e[2] = {a->end[0] - a->start[0], a->end[1] - a->start[1]};
  const double f[2] = {b->end[0] - b->start[0], b->end[1] - b->start[1]};
  const double g[2] = {b->start[0] - a->start[0], b->start[1] - a->start[1]};
  const double den = CrossOf(e, f);
  ta = den != 0.0 ? std::clamp(CrossOf(g, f) / den, 0.0, 1.0) : 0.5;
  tb = den != 0.0 ? std::clamp(CrossOf(g, e) / den, 0.0, 1.0) : 0.5;
  stepA = p1 ? 1 : -1;
  stepB = q1 ? 1 : -1;
  return true;
}

// The winding number of the chain about the point just off p in direction r: the signed count
// of its crossings with the ray from p along r (+1 where the chain runs from the ray's right to
// its left). A line counts by the sides of its ends, half open, so that a ray through a joint
// counts it once; an arc by its crossings with the ray's line at parameters in [0, 1). The
// section p lies on (own) does not count where the ray leaves it.
template <class Sects>
int RayWinding(const Sects& sects, const CSmartSect* own, const double p[2], const double r[2]) {
  int w = 0;
  for (const CSmartSect* s : sects) {
    if (s->IsLine()) {
      if (s == own) continue;  // a ray leaves a line once, where it starts
      const auto* l = static_cast<const CSmartLine*>(s);
      const double a[2] = {l->start[0] - p[0], l->start[1] - p[1]};
      const double b[2] = {l->end[0] - p[0], l->end[1] - p[1]};
      const bool sa = CrossOf(r, a) > 0.0, sb = CrossOf(r, b) > 0.0;
      if (sa == sb) continue;
      // Where the line meets the ray's line, along the ray.
      const double e[2] = {b[0] - a[0], b[1] - a[1]};
      const double den = CrossOf(r, e);
      if (den == 0.0) continue;
      const double along = CrossOf(a, e) / den;
      if (!(along > 0.0)) continue;
      w += sb ? 1 : -1;
      continue;
    }
    const auto* c = static_cast<const CSmartArc*>(s);
    // p + u r on the circle: u^2 + 2 u (r.w) + |w|^2 - R^2 = 0, w = p - centre (|r| = 1).
    const double w0[2] = {p[0] - c->centre[0], p[1] - c->centre[1]};
    const double B = r[0] * w0[0] + r[1] * w0[1];
    const double C = w0[0] * w0[0] + w0[1] * w0[1] - c->radius * c->radius;
    const double D = B * B - C;
    if (!(D > 0.0)) continue;
    const double q = std::sqrt(D);
    for (double u : {-B - q, -B + q}) {
      // The ray's own start on its own arc is where it leaves it.
      const double scale = std::fabs(p[0]) + std::fabs(p[1]) + c->radius;
      if (!(u > (s == own ? 1e-9 * scale : 0.0))) continue;
      const double x[2] = {p[0] + u * r[0], p[1] + u * r[1]};
      const double t = c->ParamOf(x);
      if (!(t >= 0.0 && t < 1.0)) continue;
      double tan[2];
      c->EvTangent(t, tan);
      const double side = CrossOf(r, tan);
      if (side != 0.0) w += side > 0.0 ? 1 : -1;
    }
  }
  return w;
}

// The winding number on the left of section s at parameter t, from two rays leaning left at
// different angles; false when they disagree (a ray grazing the chain).
bool LeftWinding(const std::vector<CSmartSect*>& sects, const CSmartSect* s, double t, int& w) {
  double p[2], n[2];
  s->EvPoint(t, p);
  s->EvTangent(t, n);
  std::swap(n[0], n[1]);
  n[0] = -n[0];  // the left normal
  int got[2];
  const double turns[2] = {0.5, -0.6};
  for (int k = 0; k < 2; ++k) {
    const double c = std::cos(turns[k]), sn = std::sin(turns[k]);
    const double r[2] = {c * n[0] - sn * n[1], sn * n[0] + c * n[1]};
    got[k] = RayWinding(sects, s, p, r);
  }
  w = got[0];
  return got[0] == got[1];
}

}  // namespace

CSmartLoop* CSmartCurve::ChainRegion(bool* crossed) {
  if (!head) return nullptr;
  std::vector<CSmartSect*> sects;
  for (CSmartSect* s = head; s; s = s->next) sects.push_back(s);
  const int n = static_cast<int>(sects.size());

  // Every crossing, once from each of its sections, with the change of winding it brings; the
  // two records of a crossing share its number.
  std::vector<RegionCut> cuts;
  cuts.reserve(4 * size_t(n));
  int crossings = 0;
  ForEachMeetingPair(nullptr, nullptr, [&](int i, int k, const double* joint) {
    CSmartSect* a = sects[size_t(i)];
    CSmartSect* b = sects[size_t(k)];
    if (a->IsLine() && b->IsLine()) {
      double ta, tb;
      int sa, sb;
      if (LinesCross(static_cast<CSmartLine*>(a), static_cast<CSmartLine*>(b), ta, tb, sa, sb)) {
        double x[2];
        a->EvPoint(ta, x);
        cuts.push_back({i, ta, x[0], x[1], sa, crossings});
        cuts.push_back({k, tb, x[0], x[1], sb, crossings++});
      }
      return false;
    }
    double pts[2][2];
    const int m = acSectSectInt(a, b, pts);
    bool skipped = false;
    for (int j = 0; j < m; ++j) {
      if (acSkipJointCrossing(pts[j], joint, skipped)) continue;
      const double ta = std::clamp(a->ParamOf(pts[j]), 0.0, 1.0);
      const double tb = std::clamp(b->ParamOf(pts[j]), 0.0, 1.0);
      double ua[2], ub[2];
      a->EvTangent(ta, ua);
      b->EvTangent(tb, ub);
      const double side = CrossOf(ub, ua);  // > 0: a runs to b's left
      const int step = side > 0.0 ? 1 : side < 0.0 ? -1 : 0;
      cuts.push_back({i, ta, pts[j][0], pts[j][1], step, crossings});
      cuts.push_back({k, tb, pts[j][0], pts[j][1], -step, crossings++});
    }
    return false;
  });
  if (crossed) *crossed = crossings > 0;
  std::sort(cuts.begin(), cuts.end(), [](const RegionCut& a, const RegionCut& b) {
    return a.sect < b.sect || (a.sect == b.sect && a.t < b.t);
  });
  std::vector<size_t> first(size_t(n) + 1, cuts.size());
  for (size_t c = cuts.size(); c-- > 0;) first[size_t(cuts[c].sect)] = c;
  for (int i = n; i-- > 0;) first[size_t(i)] = std::min(first[size_t(i)], first[size_t(i) + 1]);

  // The winding on the left of the first piece of a section, as a ray tells it; the first
  // section whose rays agree sets the count, a second one checks it.
  auto firstPiece = [&](int i) {
    const double t1 = first[size_t(i)] < first[size_t(i) + 1] ? cuts[first[size_t(i)]].t : 1.0;
    return 0.5 * t1;
  };
  int start = -1, w0 = 0;
  for (int i = 0; i < n && start < 0; ++i)
    if (sects[size_t(i)]->Length() > 1e-9 && LeftWinding(sects, sects[size_t(i)], firstPiece(i), w0))
      start = i;
  if (crossings == 0 && (w0 == 0 || w0 == 1) && start >= 0) {
    // A chain that does not cross itself bounds its region as it runs (counter-clockwise) or
    // reversed.
    if (w0 == 0) ReverseCurve();
    auto* c = new CSmartCurve;
    c->flags = flags;
    while (head) {
      CSmartSect* s = head;
      DetachSect(s);
      c->AppendSect(s);
    }
    auto* loop = new CSmartLoop;
    loop->UpdateSect(c);
    if (std::fabs(loop->area) >= 1e-8) return loop;
    delete loop;
    return nullptr;
  }

  // Crossings at one point (records within 1e-10 along a section) are one place where pieces
  // meet: their numbers are joined.
  std::vector<int> joinedTo(static_cast<size_t>(crossings));
  for (int c = 0; c < crossings; ++c) joinedTo[size_t(c)] = c;
  auto find = [&](int c) {
    while (joinedTo[size_t(c)] != c) c = joinedTo[size_t(c)] = joinedTo[size_t(joinedTo[size_t(c)])];
    return c;
  };
  for (size_t c = 1; c < cuts.size(); ++c)
    if (cuts[c].sect == cuts[c - 1].sect && cuts[c].t - cuts[c - 1].t < 1e-10)
      joinedTo[size_t(find(cuts[c].id))] = find(cuts[c - 1].id);

  // Walk the chain from there, piece by piece, keeping the pieces with the region on exactly
  // one side: winding 1 on the left and 0 on the right as they run, 0 on the left reversed.
  // A piece's ends are places: a crossing (its number, from 0) or a joint of the chain (-1 - the
  // number of the section after it).
  struct Kept {
    int sect;
    SmartParamPt from, to;
    int fromAt, toAt;
    bool reverse;
  };
  std::vector<Kept> kept;
  std::vector<int> leftAt(size_t(n), 0);
  bool sound = start >= 0;
  if (sound) {
    int w = w0;
    for (int step = 0; step < n; ++step) {
      const int i = (start + step) % n;
      const CSmartSect* s = sects[size_t(i)];
      leftAt[size_t(i)] = w;
      double p[2];
      s->StartPoint(p);
      SmartParamPt from{p[0], p[1], 0.0};
      int fromAt = -1 - i;
      auto piece = [&](const SmartParamPt& to, int toAt) {
        if ((w == 1 || w == 0) && to.t > from.t) kept.push_back({i, from, to, fromAt, toAt, w == 0});
      };
      for (size_t c = first[size_t(i)]; c < first[size_t(i) + 1];) {
        // Crossings at one parameter make one cut.
        const SmartParamPt at{cuts[c].x, cuts[c].y, cuts[c].t};
        const int place = find(cuts[c].id);
        int change = 0;
        for (; c < first[size_t(i) + 1] && cuts[c].t - at.t < 1e-10; ++c) change += cuts[c].step;
        piece(at, place);
        w += change;
        from = at;
        fromAt = place;
      }
      s->EndPoint(p);
      piece({p[0], p[1], 1.0}, -1 - (i + 1) % n);
    }
    // A second section's rays must tell what the walk found there.
    if (w != w0) sound = false;
    const int check = (start + n / 2) % n;
    int wc = 0;
    if (sound && check != start && sects[size_t(check)]->Length() > 1e-9 &&
        LeftWinding(sects, sects[size_t(check)], firstPiece(check), wc) && wc != leftAt[size_t(check)])
      sound = false;
  }

  // Each kept piece runs from its tail place to its head place (reversed pieces the other
  // way). At every place as many pieces must arrive as leave; a piece arriving goes on with the
  // leaving piece that turns furthest left, which keeps apart parts of the region that only
  // touch there.
  std::vector<int> nextOf(kept.size(), -1);
  if (sound) {
    auto tail = [&](const Kept& k) { return k.reverse ? k.toAt : k.fromAt; };
    auto headAt = [&](const Kept& k) { return k.reverse ? k.fromAt : k.toAt; };
    auto direction = [&](const Kept& k, bool atHead, double out[2]) {
      const double t = (atHead != k.reverse) ? k.to.t : k.from.t;
      sects[size_t(k.sect)]->EvTangent(t, out);
      if (k.reverse) {
        out[0] = -out[0];
        out[1] = -out[1];
      }
    };
    // Places in one sorted list: (place, leaving?, piece).
    std::vector<std::array<int, 3>> ends;
    ends.reserve(2 * kept.size());
    for (size_t k = 0; k < kept.size(); ++k) {
      ends.push_back({headAt(kept[k]), 0, int(k)});
      ends.push_back({tail(kept[k]), 1, int(k)});
    }
    std::sort(ends.begin(), ends.end());
    std::vector<int> arriving, leaving;
    for (size_t a = 0; a < ends.size() && sound;) {
      size_t b = a;
      arriving.clear();
      leaving.clear();
      for (; b < ends.size() && ends[b][0] == ends[a][0]; ++b)
        (ends[b][1] ? leaving : arriving).push_back(ends[b][2]);
      if (arriving.size() != leaving.size()) sound = false;
      for (int in : arriving) {
        double u[2];
        direction(kept[size_t(in)], true, u);
        int best = -1;
        double bestTurn = -10.0;
        for (int& out : leaving) {
          if (out < 0) continue;
          double v[2];
          direction(kept[size_t(out)], false, v);
          const double turn = std::atan2(CrossOf(u, v), u[0] * v[0] + u[1] * v[1]);
          if (best < 0 || turn > bestTurn) {
            best = int(&out - leaving.data());
            bestTurn = turn;
          }
        }
        if (best < 0) break;
        nextOf[size_t(in)] = leaving[size_t(best)];
        leaving[size_t(best)] = -1;
      }
      a = b;
    }
  }
  if (!sound) {
    MarkSelfCrossings();
    SplitAtCuts();
    return ChainLoops();
  }

  // The rings, each from its first unused piece round to it again.
  CLoopListEnd loops;
  std::vector<char> used(kept.size(), 0);
  for (size_t k0 = 0; k0 < kept.size(); ++k0) {
    if (used[k0]) continue;
    auto* ring = new CSmartCurve;
    ring->flags = flags;
    for (int k = int(k0); k >= 0 && !used[size_t(k)]; k = nextOf[size_t(k)]) {
      used[size_t(k)] = 1;
      const Kept& kp = kept[size_t(k)];
      CSmartSect* p = sects[size_t(kp.sect)]->SubSect(kp.from, kp.to);
      if (!p) continue;  // too short to keep: its neighbours meet across it
      if (kp.fromAt >= 0) p->flags |= kSectSplitStart;
      if (kp.toAt >= 0) p->flags |= kSectSplitEnd;
      if (kp.reverse) {
        p->Reverse();
        const uint8_t f = p->flags;
        p->flags = uint8_t((f & ~(kSectSplitStart | kSectSplitEnd)) |
                           ((f & kSectSplitStart) ? kSectSplitEnd : 0) |
                           ((f & kSectSplitEnd) ? kSectSplitStart : 0));
      }
      p->UpdateBox();
      ring->AppendSect(p);
    }
    if (!ring->head) {
      delete ring;
      continue;
    }
    auto* loop = new CSmartLoop;
    loop->UpdateSect(ring);
    if (std::fabs(loop->area) < 1e-8) delete loop;
    else loops.Append(loop);
  }
  while (head) {
    CSmartSect* s = head;
    DetachSect(s);
    delete s;
  }
  return loops.head;
}

int acWindingNumber(const std::vector<const CSmartCurve*>& chains, const double p[2]) {
  std::vector<const CSmartSect*> sects;
  for (const CSmartCurve* c : chains)
    for (const CSmartSect* s = c->head; s; s = s->next) sects.push_back(s);
  const double r[2] = {std::cos(0.37), std::sin(0.37)};
  return RayWinding(sects, nullptr, p, r);
}

CWindingIndex::CWindingIndex(const std::vector<const CSmartCurve*>& chains) {
  double lo = INFINITY, hi = -INFINITY;
  size_t n = 0;
  for (const CSmartCurve* c : chains)
    for (const CSmartSect* s = c->head; s; s = s->next) {
      all_.push_back(s);
      if (std::isfinite(s->box[1]) && std::isfinite(s->box[3])) {
        lo = std::min(lo, s->box[1]);
        hi = std::max(hi, s->box[3]);
      }
      ++n;
    }
  if (!(lo <= hi)) return;
  rows_ = static_cast<int>(std::clamp(std::sqrt(double(n)) * 4.0, 1.0, 65536.0));
  y0_ = lo;
  pitch_ = std::max((hi - lo) / rows_, 1e-12);
  filed_.assign(size_t(rows_), {});
  for (const CSmartSect* s : all_) {
    if (!std::isfinite(s->box[1]) || !std::isfinite(s->box[3])) {
      wide_.push_back(s);
      continue;
    }
    const int r0 = Row(s->box[1]), r1 = Row(s->box[3]);
    if (r1 - r0 > 64) {
      wide_.push_back(s);
      continue;
    }
    for (int r = r0; r <= r1; ++r) filed_[size_t(r)].push_back(s);
  }
}

int CWindingIndex::Row(double y) const {
  return static_cast<int>(std::clamp(std::floor((y - y0_) / pitch_), 0.0, double(rows_ - 1)));
}

int CWindingIndex::At(const double p[2]) const {
  const double r[2] = {1.0, 0.0};
  if (rows_ == 0 || !std::isfinite(p[1])) return RayWinding(all_, nullptr, p, r);
  // Sections in the row of p, and those too tall to file: no other one reaches the ray.
  int w = RayWinding(wide_, nullptr, p, r);
  if (p[1] < y0_ || p[1] > y0_ + pitch_ * rows_) return w;
  return w + RayWinding(filed_[size_t(Row(p[1]))], nullptr, p, r);
}
