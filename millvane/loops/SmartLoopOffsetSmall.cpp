// Small outlines (a glyph, a plate with a few cut-outs) are offset in thousands: the general
// offset's fixed cost per call (region walk, grids over the source, indexes for the crossing
// search and the re-chaining) outweighs the work on a few dozen sections. Here every question
// is asked of every section by brute force with box rejection, in scratch kept per thread; any
// case that is not clear-cut goes back to the general offset.
#include "millvane/loops/SmartLoopOffsetSmall.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "millvane/loops/OffsetStitch.h"
#include "millvane/loops/SmartLoop.h"
#include "platform/numora/Point2d.h"

// Named, not anonymous: the library is built in unity batches, where these helpers would meet
// other files' own.
namespace small_offset {

using offset_stitch::BoxesMeet;
using offset_stitch::Cut;
using offset_stitch::kJoint;
using offset_stitch::Piece;
using offset_stitch::Slice;

// Where the corner rules left two offsets apart (trimmed past each other, crossing further on)
// the gap counts as a crossing of its own, numbered after the true ones: the stretches either
// side of it are kept or dropped together.
enum : char { kNoGap, kNarrowGap, kWideGap };

// A section's ends and the unit tangents there, asked once per call.
struct Ends {
  double s[2], e[2], ts[2], te[2];
};

struct Scratch {
  std::vector<CSmartSect*> src, raw;
  std::vector<Cut> cuts;
  std::vector<Piece> pieces;
  std::vector<Slice> slices;
  std::vector<int> endingAt, startingAt;
  std::vector<char> gapAfter;
  std::vector<Ends> srcEnds, rawEnds;
};

Scratch& Local() {
  thread_local Scratch s;
  return s;
}

// Whether some source section comes nearer p than d - 0.001, the margin the general offset
// judges its stretches and loops by.
bool NearSource(const std::vector<CSmartSect*>& src, const double p[2], double d) {
  const double reach = d - 0.001;
  if (!(reach > 0.0)) return false;
  for (const CSmartSect* s : src) {
    const double dx = std::max(std::max(s->box[0] - p[0], 0.0), p[0] - s->box[2]);
    const double dy = std::max(std::max(s->box[1] - p[1], 0.0), p[1] - s->box[3]);
    if (dx * dx + dy * dy >= reach * reach) continue;
    double q[2];
    if (s->NearestPoint(p, q) < reach) return true;
  }
  return false;
}

bool SameCircle(const CSmartSect* a, const CSmartSect* b, double tol) {
  if (!a->IsArc() || !b->IsArc()) return false;
  const auto* x = static_cast<const CSmartArc*>(a);
  const auto* y = static_cast<const CSmartArc*>(b);
  return std::fabs(x->radius - y->radius) <= tol && P2D_AbsDist(x->centre, y->centre) <= tol;
}

// Whether two arcs of one circle share more than an end: an end or the middle of either lies
// inside the other's span.
bool ArcsOverlap(const CSmartSect* a, const CSmartSect* b, double tol) {
  for (int k = 0; k < 2; ++k) {
    const CSmartSect* x = k ? b : a;
    const CSmartSect* y = k ? a : b;
    for (double t : {0.0, 0.5, 1.0}) {
      double p[2], q[2];
      x->EvPoint(t, p);
      y->StartPoint(q);
      if (P2D_AbsDist(p, q) <= tol) continue;
      y->EndPoint(q);
      if (P2D_AbsDist(p, q) <= tol) continue;
      const double u = y->ParamOf(p);
      if (u > 0.0 && u < 1.0) return true;
    }
  }
  return false;
}

// The loop's shoelace area as the loops' own area is taken (CSmartLoop::Area, term by term),
// for a chain the loop does not own, given its sections' ends g and its first and last point:
// an arc's end directions are its end tangents turned back a quarter, which is exact.
double ChainArea(const std::vector<CSmartSect*>& src, const std::vector<Ends>& g,
                 const double first[2], const double last[2]) {
  if (!(P2D_AbsDist(first, last) <= 0.001)) return 0.0;  // not closed
  double sum = 0.0;
  for (size_t i = 0; i < src.size(); ++i) {
    if (src[i]->IsLine()) {
      const auto* l = static_cast<const CSmartLine*>(src[i]);
      sum += l->start[0] * l->end[1] - l->end[0] * l->start[1];
      continue;
    }
    const auto* a = static_cast<const CSmartArc*>(src[i]);
    const int n = acArcChordCount(a, 0.01, 50);
    if (n == 0) continue;
    const double turn = a->IsCcw() ? 1.0 : -1.0;
    const double r = a->radius, h = a->Sweep() / n;
    const double du[2] = {turn * g[i].te[1] - turn * g[i].ts[1], -turn * g[i].te[0] + turn * g[i].ts[0]};
    sum += r * (a->centre[0] * du[1] - a->centre[1] * du[0]) + n * r * r * std::sin(h);
  }
  sum += last[0] * first[1] - first[0] * last[1];
  return sum;
}

void EndsOf(const CSmartSect* x, Ends& g) {
  if (x->IsLine()) {
    const auto* l = static_cast<const CSmartLine*>(x);
    const double v[2] = {l->end[0] - l->start[0], l->end[1] - l->start[1]};
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    const double k = len > 0.0 ? 1.0 / len : 0.0;
    g = {{l->start[0], l->start[1]}, {l->end[0], l->end[1]}, {v[0] * k, v[1] * k}, {v[0] * k, v[1] * k}};
    return;
  }
  const auto* a = static_cast<const CSmartArc*>(x);
  const double turn = a->IsCcw() ? 1.0 : -1.0;
  const double c0 = std::cos(a->startAngle), s0 = std::sin(a->startAngle);
  const double c1 = std::cos(a->endAngle), s1 = std::sin(a->endAngle);
  g = {{a->centre[0] + a->radius * c0, a->centre[1] + a->radius * s0},
       {a->centre[0] + a->radius * c1, a->centre[1] + a->radius * s1},
       {-turn * s0, turn * c0},
       {-turn * s1, turn * c1}};
}

// Whether a line and an arc that share the joint j meet nowhere else for certain: the line's
// whole line meets the circle at j and once more, which lies off the line (or at j itself).
bool OnlyTheJoint(const CSmartLine* l, const CSmartArc* a, const double j[2], double tol) {
  const bool atEnd = P2D_AbsDist(l->end, j) <= P2D_AbsDist(l->start, j);
  const double* from = atEnd ? l->end : l->start;
  const double* to = atEnd ? l->start : l->end;
  const double v[2] = {to[0] - from[0], to[1] - from[1]};
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (!(len > 0.0)) return false;
  const double along = -2.0 * ((j[0] - a->centre[0]) * v[0] + (j[1] - a->centre[1]) * v[1]) / len;
  return along <= tol || along >= len + tol;
}

// The crossings of a closed ring of sections (g: their ends), neighbours' shared joints
// excepted, each handed
// to cross(i, j, point) with i < j; false where the search is in doubt (sections turning back
// on each other, running along each other or along one circle, a tangent touch) or cross
// returns false.
template <class Cross>
bool RingCrossings(const std::vector<CSmartSect*>& x, const std::vector<Ends>& g, double tol,
                   Cross&& cross) {
  const size_t n = x.size();
  for (size_t i = 0; n > 1 && i < n; ++i) {
    const Ends& b = g[(i + 1) % n];
    if (g[i].te[0] * b.ts[0] + g[i].te[1] * b.ts[1] < -1.0 + 1e-9) return false;  // turns back
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (!BoxesMeet(x[i]->box, x[j]->box, tol)) continue;
      const bool afterI = j == i + 1, beforeI = i == 0 && j == n - 1;
      const double* joint = afterI ? g[i].e : g[j].e;
      if (afterI != beforeI && P2D_AbsDist(joint, afterI ? g[j].s : g[i].s) <= tol) {
        // Neighbours at one joint (not a gap the corner rules left): two lines that do not
        // turn back share only it, and a line and an arc mostly too.
        if (x[i]->IsLine() && x[j]->IsLine()) continue;
        if (x[i]->IsLine() != x[j]->IsLine()) {
          const auto* l = static_cast<const CSmartLine*>(x[i]->IsLine() ? x[i] : x[j]);
          const auto* a = static_cast<const CSmartArc*>(x[i]->IsLine() ? x[j] : x[i]);
          if (OnlyTheJoint(l, a, joint, tol)) continue;
        }
      } else if (!afterI && SameCircle(x[i], x[j], tol) && ArcsOverlap(x[i], x[j], tol)) {
        return false;
      }
      double pts[2][2];
      const int k = acSectSectInt(x[i], x[j], pts);
      if (k == 2 && x[i]->IsLine() && x[j]->IsLine()) return false;  // along each other
      int real = 0;
      double first[2] = {0.0, 0.0};
      for (int q = 0; q < k; ++q) {
        if (afterI && P2D_AbsDist(g[i].e, pts[q]) <= tol) continue;
        if (beforeI && P2D_AbsDist(g[j].e, pts[q]) <= tol) continue;
        if (real == 1 && P2D_AbsDist(first, pts[q]) <= tol) return false;  // a tangent touch
        if (!cross(i, j, pts[q])) return false;
        if (real++ == 0) {
          first[0] = pts[q][0];
          first[1] = pts[q][1];
        }
      }
    }
  }
  return true;
}

// The raw offset's crossings as cuts on both sections; false where one is doubtful (see
// RingCrossings) or lies at a section's end (three sections meet there).
bool FindCuts(const std::vector<CSmartSect*>& raw, const std::vector<Ends>& g, double tol,
              std::vector<Cut>& cuts) {
  cuts.clear();
  int crossings = 0;
  return RingCrossings(raw, g, tol, [&](size_t i, size_t j, const double p[2]) {
    const double ti = raw[i]->ParamOf(p), tj = raw[j]->ParamOf(p);
    const double lo = 1e-9, hi = 1.0 - 1e-9;
    if (!(ti > lo && ti < hi && tj > lo && tj < hi)) return false;
    cuts.push_back({int(i), ti, {p[0], p[1]}, crossings});
    cuts.push_back({int(j), tj, {p[0], p[1]}, crossings});
    ++crossings;
    return true;
  });
}

// The raw offset's pieces in ring order, split at the cuts (sorted); false where two cuts on
// one section lie too close to tell apart.
bool SplitPieces(const std::vector<CSmartSect*>& raw, const std::vector<Cut>& cuts,
                 const std::vector<char>& gapAfter, double tol, std::vector<Piece>& pieces) {
  pieces.clear();
  size_t c = 0;
  const size_t n = raw.size();
  const int gap0 = int(cuts.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    const size_t before = (i + n - 1) % n;
    Piece p{int(i), 0.0, 0.0, {}, {}, gapAfter[before] != kNoGap ? gap0 + int(before) : kJoint,
            kJoint};
    raw[i]->StartPoint(p.p0);
    for (; c < cuts.size() && cuts[c].sect == int(i); ++c) {
      const Cut& k = cuts[c];
      p.t1 = k.t;
      p.p1[0] = k.p[0];
      p.p1[1] = k.p[1];
      p.endCross = k.cross;
      if (!(p.t1 > p.t0 + 1e-9) || P2D_AbsDist(p.p0, p.p1) <= tol) return false;
      pieces.push_back(p);
      p.t0 = k.t;
      p.p0[0] = k.p[0];
      p.p0[1] = k.p[1];
      p.startCross = k.cross;
    }
    p.t1 = 1.0;
    raw[i]->EndPoint(p.p1);
    p.endCross = gapAfter[i] != kNoGap ? gap0 + int(i) : kJoint;
    if (p.startCross >= 0 && P2D_AbsDist(p.p0, p.p1) <= tol) return false;
    pieces.push_back(p);
  }
  return true;
}

// The point halfway along a slice (by length; a section's length runs evenly with its
// parameter).
void SliceMid(const std::vector<CSmartSect*>& raw, const std::vector<Piece>& pieces,
              const Slice& sl, double out[2]) {
  const size_t n = pieces.size();
  double total = 0.0;
  for (int k = 0; k < sl.count; ++k) {
    const Piece& p = pieces[(size_t(sl.first) + size_t(k)) % n];
    total += raw[size_t(p.sect)]->Length() * (p.t1 - p.t0);
  }
  double left = 0.5 * total;
  for (int k = 0; k < sl.count; ++k) {
    const Piece& p = pieces[(size_t(sl.first) + size_t(k)) % n];
    const CSmartSect* s = raw[size_t(p.sect)];
    const double len = s->Length() * (p.t1 - p.t0);
    if (left <= len || k + 1 == sl.count) {
      const double f = len > 0.0 ? std::clamp(left / len, 0.0, 1.0) : 0.5;
      s->EvPoint(p.t0 + f * (p.t1 - p.t0), out);
      return;
    }
    left -= len;
  }
}

// The raw offset's slices (from crossing or gap to the next) that keep the distance from the
// source, stitched end to start into loops; false where a kept slice finds no partner or more
// than one. Takes sections out of rawCurve.
bool Stitch(CSmartCurve& rawCurve, Scratch& w, const double d, CLoopListEnd& loops) {
  std::vector<CSmartSect*>& raw = w.raw;
  std::vector<Piece>& pieces = w.pieces;
  std::vector<Slice>& slices = w.slices;
  const size_t n = pieces.size();
  offset_stitch::SlicesOf(pieces, slices);
  const size_t crossings = w.cuts.size() / 2 + raw.size();
  w.endingAt.assign(crossings, -1);
  w.startingAt.assign(crossings, -1);
  for (size_t k = 0; k < slices.size(); ++k) {
    Slice& sl = slices[k];
    double ends[3][2];
    const Piece& a = pieces[size_t(sl.first)];
    const Piece& b = pieces[(size_t(sl.first) + size_t(sl.count) - 1) % n];
    std::copy(a.p0, a.p0 + 2, ends[0]);
    std::copy(b.p1, b.p1 + 2, ends[2]);
    SliceMid(raw, pieces, sl, ends[1]);
    sl.kept = !(NearSource(w.src, ends[0], d) || NearSource(w.src, ends[1], d) ||
                NearSource(w.src, ends[2], d));
    // A stretch that runs into a wide gap (or out of one) leads nowhere: re-chaining drops
    // such a stub and takes the other way at its crossing.
    const int gap0 = int(w.cuts.size() / 2);
    for (int c : {sl.startCross, sl.endCross})
      if (c >= gap0 && w.gapAfter[size_t(c - gap0)] == kWideGap) sl.kept = false;
    if (!sl.kept) continue;
    if (w.endingAt[size_t(sl.endCross)] >= 0 || w.startingAt[size_t(sl.startCross)] >= 0) return false;
    w.endingAt[size_t(sl.endCross)] = int(k);
    w.startingAt[size_t(sl.startCross)] = int(k);
  }
  for (size_t c = 0; c < crossings; ++c)
    if ((w.endingAt[c] < 0) != (w.startingAt[c] < 0)) return false;
  // Pieces that are whole sections move over; the others are made anew.
  auto take = [&](const Piece& p, CSmartCurve* into) {
    CSmartSect* s = raw[size_t(p.sect)];
    if (p.t0 == 0.0 && p.t1 == 1.0) {
      rawCurve.DetachSect(s);
      into->AppendSect(s);
      return;
    }
    into->AppendSect(s->SubSect({p.p0[0], p.p0[1], p.t0}, {p.p1[0], p.p1[1], p.t1}));
  };
  for (size_t k = 0; k < slices.size(); ++k) {
    if (!slices[k].kept || slices[k].used) continue;
    auto* c = new CSmartCurve;
    for (int at = int(k); !slices[size_t(at)].used;) {
      Slice& sl = slices[size_t(at)];
      sl.used = true;
      for (int q = 0; q < sl.count; ++q) take(pieces[(size_t(sl.first) + size_t(q)) % n], c);
      at = w.startingAt[size_t(sl.endCross)];
    }
    auto* l = new CSmartLoop;
    l->UpdateSect(c);
    loops.Append(l);
  }
  return true;
}

// The stages of Run.

// The source: takes the chain, drops its sections of no length (they bound nothing; the region
// of the chain drops them too), gives its sections in w.src and the tolerance of its size in
// tol; false where a box is not finite or the outline lies beyond a thousand million.
static bool ReadSource(CSmartCurve* chain, double d, Scratch& w, double& tol) {
  chain->DropEmptySects();
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  w.src.clear();
  for (CSmartSect* s = chain->head; s; s = s->next) {
    if (!std::isfinite(s->box[0] + s->box[1] + s->box[2] + s->box[3])) return false;
    w.src.push_back(s);
    lo[0] = std::min(lo[0], s->box[0]);
    lo[1] = std::min(lo[1], s->box[1]);
    hi[0] = std::max(hi[0], s->box[2]);
    hi[1] = std::max(hi[1], s->box[3]);
  }
  const double span = std::max({std::fabs(lo[0]), std::fabs(lo[1]), std::fabs(hi[0]), std::fabs(hi[1]), d});
  if (!std::isfinite(span) || span > 1e9) return false;
  tol = 1e-9 * (1.0 + span);
  return true;
}

// The source's way round: takes the chain (closed, first its start), gives it run counter-
// clockwise, or clockwise outwards (the offset is taken to its left and re-chained reversed),
// and its area in srcArea, negative outwards; false where it crosses or touches itself, does not
// close or bounds next to nothing.
static bool OrientSource(CSmartCurve* chain, Scratch& w, double tol, const double first[2], bool outward,
                  double& srcArea) {
  double last[2];
  chain->tail->EndPoint(last);
  w.srcEnds.resize(w.src.size());
  for (size_t i = 0; i < w.src.size(); ++i) EndsOf(w.src[i], w.srcEnds[i]);
  if (P2D_AbsDist(first, last) > 1e2 * tol ||
      !RingCrossings(w.src, w.srcEnds, 1e2 * tol, [](size_t, size_t, const double*) { return false; }))
    return false;
  double area = ChainArea(w.src, w.srcEnds, first, last);
  if (!(std::fabs(area) >= 1e-6)) return false;
  if (area < 0.0) chain->ReverseCurve();
  area = std::fabs(area);
  if (outward) chain->ReverseCurve();
  srcArea = outward ? -area : area;
  return true;
}

// The raw offset: takes the oriented chain, gives the offsets and their joints as a ring
// (reversed outwards) in w.raw, their ends in w.rawEnds and the gaps after them in w.gapAfter
// (gaps set where there is any); false where nothing is made or an end is not finite.
// Sections whose offset vanishes (an arc of radius below the distance) leave an arc about their
// corner, and bridges are judged as any stretch: the general offset of an outline this small
// does the same. The corner rules may leave offsets apart (trimmed past each other, crossing
// further on); re-chaining steps across a gap of up to 0.001 as across a joint, a wider one
// ends a stub.
static bool RawRing(CSmartCurve* chain, double d, const QNC_CornerType& corner, bool outward, Scratch& w,
             double tol, std::unique_ptr<CSmartCurve>& rawCurve, bool& gaps) {
  int bridges = 0;
  rawCurve = acRawLoopOffset(chain, d, corner, outward, bridges);
  for (CSmartSect* s : w.src) s->offsetCopy = nullptr;
  if (!rawCurve || !rawCurve->head) return false;
  w.raw.clear();
  for (CSmartSect* s = rawCurve->head; s; s = s->next) w.raw.push_back(s);
  w.gapAfter.assign(w.raw.size(), kNoGap);
  gaps = false;
  w.rawEnds.resize(w.raw.size());
  for (size_t i = 0; i < w.raw.size(); ++i) EndsOf(w.raw[i], w.rawEnds[i]);
  for (size_t i = 0; i < w.raw.size(); ++i) {
    const double gap = P2D_AbsDist(w.rawEnds[i].e, w.rawEnds[(i + 1) % w.raw.size()].s);
    if (!std::isfinite(gap)) return false;
    w.gapAfter[i] = gap <= 1e2 * tol ? kNoGap : gap <= 0.001 ? kNarrowGap : kWideGap;
    gaps = gaps || w.gapAfter[i] != kNoGap;
  }
  return true;
}

// Cutting and stitching: takes the raw ring, gives the loops its slices that keep the distance
// stitch into (the ring itself where it neither crosses itself nor leaves a gap) in made; false
// where a crossing is in doubt or a slice finds no partner.
static bool CutIntoLoops(std::unique_ptr<CSmartCurve>& rawCurve, Scratch& w, double d, double tol,
                  bool gaps, CLoopListEnd& made) {
  if (!FindCuts(w.raw, w.rawEnds, tol, w.cuts)) return false;
  std::sort(w.cuts.begin(), w.cuts.end(),
            [](const Cut& a, const Cut& b) { return a.sect < b.sect || (a.sect == b.sect && a.t < b.t); });
  if (w.cuts.empty() && !gaps) {
    auto* l = new CSmartLoop;
    l->UpdateSect(rawCurve.release());
    made.Append(l);
    return true;
  }
  if (!SplitPieces(w.raw, w.cuts, w.gapAfter, std::max(1e2 * tol, 1e-6), w.pieces) ||
      !Stitch(*rawCurve, w, d, made)) {
    acDeleteLoopList(made.head);
    made.head = nullptr;
    return false;
  }
  return true;
}

// The loops the general offset keeps: takes the stitched loops, gives in kept those turned back
// when re-chained reversed, of an area the source allows (re-chaining makes none of next to no
// area) and half way round no nearer the source than the distance, each started nearest the
// source's first point; false where none is kept or, outwards, not exactly one bounds the rest.
static bool KeepLoops(CSmartLoop* made, Scratch& w, double d, const double first[2], bool outward,
               double srcArea, CLoopListEnd& kept) {
  int outers = 0;
  for (CSmartLoop* loops = made; loops;) {
    CSmartLoop* l = loops;
    loops = loops->next;
    l->next = l->prev = nullptr;
    if (outward) l->ReverseLoop(1);
    bool keep = std::fabs(l->area) >= 1e-8;
    if (srcArea > 0.0) keep = keep && !(l->area < 1e-8 || l->area > srcArea);
    else keep = keep && !(l->area < 0.0 && l->area > srcArea);
    if (keep) {
      double mid[2];
      l->curve->PointAtFraction(0.5, mid);
      keep = !NearSource(w.src, mid, d);
    }
    if (!keep) {
      delete l;
      continue;
    }
    double dist, at[2];
    l->curve->StartAt(l->curve->NearestStart(first, dist, at));
    if (!outward || l->area < 0.0) ++outers;
    kept.Append(l);
  }
  return kept.head && !(outward && outers != 1);
}

// The result: takes the kept loops, gives them to out as kernel loops, outwards the bounding
// loop before its holes.
static void EmitLoops(const CSmartLoop* kept, bool outward, CGeLoopList* out) {
  if (outward) {
    for (const CSmartLoop* l = kept; l; l = l->next)
      if (l->area > 0.0)
        if (CGeLoop* g = acGeLoopOfChain(l->curve)) out->AddTail(g);
    for (const CSmartLoop* l = kept; l; l = l->next)
      if (l->area < 0.0)
        if (CGeLoop* g = acGeLoopOfChain(l->curve)) out->AddTail(g);
  } else {
    for (const CSmartLoop* l = kept; l; l = l->next)
      if (CGeLoop* g = acGeLoopOfChain(l->curve)) out->AddTail(g);
  }
}

bool Run(CSmartCurve* chain, double d, const QNC_CornerType& corner, int mode, CGeLoopList* out) {
  if (!chain || !chain->head || !(d >= 1e-6) || !std::isfinite(d) ||
      (mode != kOffsetInward && mode != kOffsetOutward) || chain->count > kSmallOffsetSections)
    return false;
  Scratch& w = Local();
  double tol = 0.0;
  if (!ReadSource(chain, d, w, tol)) return false;
  double first[2];
  chain->head->StartPoint(first);
  const bool outward = mode == kOffsetOutward;
  double srcArea = 0.0;
  if (!OrientSource(chain, w, tol, first, outward, srcArea)) return false;
  std::unique_ptr<CSmartCurve> rawCurve;
  bool gaps = false;
  if (!RawRing(chain, d, corner, outward, w, tol, rawCurve, gaps)) return false;
  CLoopListEnd made, kept;
  if (!CutIntoLoops(rawCurve, w, d, tol, gaps, made)) return false;
  const bool whole = KeepLoops(made.head, w, d, first, outward, srcArea, kept);
  if (whole) EmitLoops(kept.head, outward, out);
  acDeleteLoopList(kept.head);
  return whole;
}

}  // namespace small_offset

bool acSmallLoopOffset(CSmartCurve* chain, double d, const QNC_CornerType& corner, int mode,
                       CGeLoopList* out) {
  return small_offset::Run(chain, d, corner, mode, out);
}

CGeLoop* acGeLoopOfChain(const CSmartCurve* c) {
  auto* g = new CGeLoop;
  for (const CSmartSect* s = c->head; s; s = s->next) {
    if (s->IsLine()) {
      const auto* ln = static_cast<const CSmartLine*>(s);
      g->m_CurveList.AddTail(new CGeLine(ln->start, ln->end));
    } else {
      const auto* a = static_cast<const CSmartArc*>(s);
      auto* arc = new CGeArc;
      if (arc->CreateCSEAngle(a->centre, a->radius, a->startAngle, a->endAngle)) g->m_CurveList.AddTail(arc);
      else delete arc;
    }
  }
  if (g->m_CurveList.IsEmpty()) {
    delete g;
    return nullptr;
  }
  return g;
}
