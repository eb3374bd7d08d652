#include "millvane/loops/LoopListOffset.h"
#include "millvane/loops/SmartLoopOffsetFlat.h"
#include "millvane/loops/SmartLoopOffsetSmall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GeLoop.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/GeRegion.h"
#include "millvane/loops/BoxGrid.h"
#include "platform/numora/Point2d.h"
#include "platform/vurode/Accessors.h"

namespace {
// Whether Lean would change the loop: it joins runs of two or more lines and polylines, thins
// a polyline, merges an arc into an arc before it on (nearly) the same circle and drops empty
// entries. The outlines of glyphs and plates mostly alternate lines and arcs or run arcs of
// different circles in a row, and the lists Lean rebuilds cost more than the offset of a small
// one.
bool LeanChanges(CGeLoop* loop) {
  const double merge = acLeanArcMergeReach();
  const CGeCurve* prev = nullptr;
  for (POSITION pos = loop->m_CurveList.GetHeadPosition(); pos;) {
    const CGeCurve* g = loop->m_CurveList.GetNext(pos);
    if (!g) return true;
    const int type = g->GetType();
    if (type == GE_TYPE_POLYLINE) return true;
    if (prev && type == prev->GetType()) {
      if (type == GE_TYPE_LINE) return true;
      if (type == GE_TYPE_ARC) {
        const auto* a = static_cast<const CGeArc*>(prev);
        const auto* b = static_cast<const CGeArc*>(g);
        if (!(std::max(P2D_Dist(a->m_ptCenter, b->m_ptCenter), std::fabs(a->m_dRadius - b->m_dRadius)) > merge))
          return true;
      }
    }
    prev = g;
  }
  return false;
}

// A line, arc, circle or polyline of a kernel loop appended to a chain as its sections.
void AppendSections(CSmartCurve* c, CGeCurve* g) {
  switch (g->GetType()) {
    case 1: {
      double s[2], e[2];
      g->GetStartPoint(s);
      g->GetEndPoint(e);
      c->AppendSect(new CSmartLine(s, e));
      break;
    }
    case 2: {
      // The end angle is the start's plus the sweep, as the arc gives it: one angle taken.
      auto* a = static_cast<CGeArc*>(g);
      const double start = a->GetStartAngle();
      c->AppendSect(new CSmartArc(a->m_ptCenter, a->m_dRadius, start, start + a->m_dSweep));
      break;
    }
    case 4: {
      // A clockwise circle stays clockwise, so holes keep their sign.
      auto* k = static_cast<CGeCircle*>(g);
      const bool ccw = k->m_nDir == 1;
      c->AppendSect(new CSmartArc(k->m_ptCenter, k->m_dRadius, ccw ? 0.0 : 2 * std::numbers::pi, ccw ? 2 * std::numbers::pi : 0.0));
      break;
    }
    case 32: {
      auto* p = static_cast<CGePolyline*>(g);
      for (int i = 0; i + 1 < p->GetCount(); ++i) {
        double a[2], b[2];
        p->GetPoint(i, a);
        p->GetPoint(i + 1, b);
        c->AppendSect(new CSmartLine(a, b));
      }
      break;
    }
    default:
      break;
  }
}

// A chain of the sections the curves make; null when nothing converts.
CSmartCurve* ChainOfSections(CSmartCurve* c) {
  if (!c->head) {
    delete c;
    return nullptr;
  }
  return c;
}

// Lines, arcs, circles and polylines of a kernel loop as a chain; null when nothing converts.
CSmartCurve* SectionsOf(CGeLoop* loop) {
  if (!loop || loop->m_CurveList.IsEmpty()) return nullptr;
  auto* c = new CSmartCurve;
  for (POSITION pos = loop->m_CurveList.GetHeadPosition(); pos;)
    if (CGeCurve* g = loop->m_CurveList.GetNext(pos)) AppendSections(c, g);
  return ChainOfSections(c);
}

// The float key of a line's ends: Lean rounds every vertex it keeps to single precision, so a
// line it kept as it was has the key of the line it came from.
using LineKey = std::array<float, 4>;
LineKey KeyOf(const double a[2], const double b[2]) {
  return {float(a[0]), float(a[1]), float(b[0]), float(b[1])};
}
LineKey KeyOf(const CSmartSect* s) {
  double a[2], b[2];
  s->StartPoint(a);
  s->EndPoint(b);
  return KeyOf(a, b);
}

// The keys of a loop's lines as SectionsOf makes them (lines, and the lines between a
// polyline's points), in a table that tells whether a key is among them: open addressing over a
// hash of the floats (zeros of either sign alike, as they compare).
class CLineKeys {
 public:
  // converts tells whether SectionsOf makes any section of the loop.
  CLineKeys(CGeLoop* loop, bool& converts) {
    converts = false;
    for (POSITION pos = loop->m_CurveList.GetHeadPosition(); pos;) {
      CGeCurve* g = loop->m_CurveList.GetNext(pos);
      if (!g) continue;
      const int type = g->GetType();
      if (type == GE_TYPE_ARC || type == GE_TYPE_CIRCLE) converts = true;
      if (type == GE_TYPE_LINE) {
        double a[2], b[2];
        g->GetStartPoint(a);
        g->GetEndPoint(b);
        keys_.push_back(KeyOf(a, b));
      } else if (type == GE_TYPE_POLYLINE) {
        auto* p = static_cast<CGePolyline*>(g);
        for (int i = 0; i + 1 < p->GetCount(); ++i) {
          double a[2], b[2];
          p->GetPoint(i, a);
          p->GetPoint(i + 1, b);
          keys_.push_back(KeyOf(a, b));
        }
      }
    }
    converts = converts || !keys_.empty();
    size_t size = 16;
    while (size < 2 * keys_.size()) size *= 2;
    slots_.assign(size, -1);
    for (size_t i = 0; i < keys_.size(); ++i) {
      size_t at = Hash(keys_[i]) & (size - 1);
      while (slots_[at] >= 0) at = (at + 1) & (size - 1);
      slots_[at] = int(i);
    }
  }
  bool Holds(const LineKey& k) const {
    for (size_t at = Hash(k) & (slots_.size() - 1); slots_[at] >= 0; at = (at + 1) & (slots_.size() - 1))
      if (keys_[size_t(slots_[at])] == k) return true;
    return false;
  }

 private:
  static uint64_t Hash(const LineKey& k) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (float f : k) {
      const float g = f == 0.0f ? 0.0f : f;
      uint32_t bits;
      std::memcpy(&bits, &g, sizeof bits);
      h = (h ^ bits) * 0xBF58476D1CE4E5B9ull;
    }
    return h ^ (h >> 31);
  }
  std::vector<LineKey> keys_;
  std::vector<int> slots_;
};

// The distance from c to the segment ab.
double PointSegmentDistance(const double a[2], const double b[2], const double c[2]) {
  const double e[2] = {b[0] - a[0], b[1] - a[1]}, ee = e[0] * e[0] + e[1] * e[1];
  const double along = (c[0] - a[0]) * e[0] + (c[1] - a[1]) * e[1];
  const double t = ee > 0.0 ? std::clamp(along / ee, 0.0, 1.0) : 0.0;
  return std::hypot(a[0] + t * e[0] - c[0], a[1] + t * e[1] - c[1]);
}

// The distance between the segments pq and uv (none where they cross).
double SegmentDistance(const double p[2], const double q[2], const double u[2], const double v[2]) {
  auto side = [](const double a[2], const double b[2], const double c[2]) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  };
  const double s1 = side(p, q, u), s2 = side(p, q, v), s3 = side(u, v, p), s4 = side(u, v, q);
  auto apart = [](double x, double y) { return (x < 0.0 && y > 0.0) || (x > 0.0 && y < 0.0); };
  if (apart(s1, s2) && apart(s3, s4)) return 0.0;
  return std::min({PointSegmentDistance(p, q, u), PointSegmentDistance(p, q, v),
                   PointSegmentDistance(u, v, p), PointSegmentDistance(u, v, q)});
}

// Whether thinning folded the outline onto itself: a line of the leaned outline that is not one
// of the outline's own (vertices within tol of it were dropped), longer than 4 tol, touches or
// crosses, more than 2 tol from its ends, another stretch of the leaned outline running back
// against it (within 30 degrees). Thinning moves no point farther than tol, but where the
// outline comes back that near beside itself it can close the hole between the two passes (a
// sliver a hundredth wide and hundreds long, whose one side is thinned onto the other): the
// passes then run along each other both ways and bound nothing, and an inward offset runs
// across the hole as if it were not there. A hole the thinning only narrows stays a hole.
bool ThinningFolds(const CLineKeys& own, const CSmartCurve& leaned, double tol) {
  std::vector<const CSmartSect*> made;
  for (const CSmartSect* s = leaned.head; s; s = s->next)
    if (s->IsLine() && s->Length() > 4.0 * tol && !own.Holds(KeyOf(s))) made.push_back(s);
  if (made.empty()) return false;
  // The leaned outline as segments: lines as they are, arcs in chords straying at most sag.
  struct Piece {
    std::array<double, 4> seg;
    const CSmartSect* of;
    double sag;
  };
  std::vector<Piece> pieces;
  std::vector<std::array<double, 4>> boxes;
  for (const CSmartSect* s = leaned.head; s; s = s->next) {
    int m = 1;
    double sag = 0.0;
    if (s->IsArc()) {
      const auto* a = static_cast<const CSmartArc*>(s);
      const double step = a->radius > tol ? 2.0 * std::acos(1.0 - 0.25 * tol / a->radius) : 0.5;
      const double steps = std::ceil(std::fabs(a->Sweep()) / step);
      m = std::isfinite(steps) ? int(std::clamp(steps, 1.0, 256.0)) : 1;
      sag = a->radius * (1.0 - std::cos(0.5 * std::fabs(a->Sweep()) / m));
      if (!std::isfinite(sag)) return true;
    }
    for (int k = 0; k < m; ++k) {
      double p[2], q[2];
      s->EvPoint(double(k) / m, p);
      s->EvPoint(double(k + 1) / m, q);
      pieces.push_back({{p[0], p[1], q[0], q[1]}, s, sag});
      boxes.push_back({std::min(p[0], q[0]) - sag, std::min(p[1], q[1]) - sag,
                       std::max(p[0], q[0]) + sag, std::max(p[1], q[1]) + sag});
    }
  }
  // Each made line as the test reads it: its ends drawn in by 2 tol, its direction, and how
  // near counts as touching (to some sixteen places of single precision, Lean's rounding).
  struct Made {
    const CSmartSect* s;
    double p[2], q[2], u[2], touch;
    std::array<double, 4> box;  // grown by touch
  };
  std::vector<Made> lines;
  for (const CSmartSect* s : made) {
    double a[2], b[2];
    s->StartPoint(a);
    s->EndPoint(b);
    const double len = P2D_Dist(a, b);
    Made m{s, {}, {}, {(b[0] - a[0]) / len, (b[1] - a[1]) / len}, 0.0, {}};
    m.p[0] = a[0] + 2.0 * tol * m.u[0];
    m.p[1] = a[1] + 2.0 * tol * m.u[1];
    m.q[0] = b[0] - 2.0 * tol * m.u[0];
    m.q[1] = b[1] - 2.0 * tol * m.u[1];
    const double size =
        std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1])});
    m.touch = 1e-6 * (1.0 + size);
    m.box = {std::min(m.p[0], m.q[0]) - m.touch, std::min(m.p[1], m.q[1]) - m.touch,
             std::max(m.p[0], m.q[0]) + m.touch, std::max(m.p[1], m.q[1]) + m.touch};
    lines.push_back(m);
  }
  const double against = -std::cos(std::numbers::pi / 6);  // within 30 degrees of running back
  // A made line touching or crossing a piece running back against it.
  auto folds = [&](const Made& m, const Piece& t) {
    if (t.of == m.s) return false;
    const double e[2] = {t.seg[2] - t.seg[0], t.seg[3] - t.seg[1]};
    const double el = std::hypot(e[0], e[1]);
    if (!(el > 0.0) || (m.u[0] * e[0] + m.u[1] * e[1]) > against * el) return false;
    return SegmentDistance(m.p, m.q, &t.seg[0], &t.seg[2]) <= m.touch + t.sag;
  };
  // Most thinnings make a line or two: those are read against every piece. Many are filed, and
  // each piece reads the made lines near it.
  if (lines.size() <= 8) {
    for (const Made& m : lines)
      for (const Piece& t : pieces)
        if (folds(m, t)) return true;
    return false;
  }
  std::vector<std::array<double, 4>> madeBoxes;
  for (const Made& m : lines) madeBoxes.push_back(m.box);
  CBoxGrid grid(madeBoxes);
  std::vector<int> near;
  for (size_t i = 0; i < pieces.size(); ++i) {
    grid.Query(boxes[i].data(), 0.0, near, false);
    for (int k : near)
      if (folds(lines[size_t(k)], pieces[i])) return true;
  }
  return false;
}

// The step Lean discretises the curves of a run with (an angle, 170 degrees).
constexpr double kLeanAngle = 2.9670597283898;

// The loop as a chain, thinned first when lean is set (Lean within twice the curve tolerance;
// the loop is changed in place) unless the thinning would fold it onto itself (ThinningFolds):
// the loop is then left as it was.
CSmartCurve* ChainOf(CGeLoop* loop, bool lean) {
  if (!loop || loop->m_CurveList.IsEmpty()) return nullptr;
  if (lean && LeanChanges(loop)) {
    const double tol = 2.0 * gGetCurveDicTol();
    // An outline of lines alone (read from points) is joined into one polyline and thinned
    // beside the loop: a thinning that folds it is dropped and the loop kept as it was,
    // without a copy of it.
    bool converts = false;
    if (std::unique_ptr<CGePolyline> run{loop->LeanedLinearRun(tol, kLeanAngle)}) {
      const CLineKeys own(loop, converts);
      auto* c = new CSmartCurve;
      AppendSections(c, run.get());
      std::unique_ptr<CSmartCurve> now(ChainOfSections(c));
      if (converts && now && ThinningFolds(own, *now, tol)) return SectionsOf(loop);
      geDelCurveList(&loop->m_CurveList);
      loop->m_CurveList.AddTail(run.release());
      return now.release();
    }
    std::unique_ptr<CGeLoop> before(loop->Copy());
    const CLineKeys own(before.get(), converts);
    loop->Lean(tol, kLeanAngle);
    std::unique_ptr<CSmartCurve> now(SectionsOf(loop));
    if (converts && now && ThinningFolds(own, *now, tol)) {
      geDelCurveList(&loop->m_CurveList);
      while (!before->m_CurveList.IsEmpty())
        loop->m_CurveList.AddTail(before->m_CurveList.RemoveHead());
      return SectionsOf(loop);
    }
    return now.release();
  }
  return SectionsOf(loop);
}

CGeLoop* GeLoopOf(const CSmartLoop* l) { return l->curve ? acGeLoopOfChain(l->curve) : nullptr; }

void Emit(const CSmartLoop* l, CGeLoopList* out) {
  if (CGeLoop* g = GeLoopOf(l)) out->AddTail(g);
}

// Kernel loops cleaned of self-crossings into closed smart loops, for refining: the loops
// ChainLoops closes after cutting each at its crossings.
CSmartLoop* Refined(CGeLoopList* in) {
  CLoopListEnd all;
  for (POSITION pos = in->GetHeadPosition(); pos;) {
    CSmartCurve* c = ChainOf(in->GetNext(pos), true);
    if (!c) continue;
    c->HealJoints();
    if (c->MarkSelfCrossings()) {
      c->SplitAtCuts();
      all.Append(c->ChainLoops());
      delete c;
    } else {
      // Nothing to cut: the chain closes on itself as it is.
      auto* l = new CSmartLoop;
      l->UpdateSect(c);
      if (std::fabs(l->area) < 1e-8) delete l;
      else all.Append(l);
    }
  }
  return all.head;
}

// Kernel loops cleaned for offsetting: each loop becomes the loops bounding the region it
// winds round (the area it encloses, whatever way it runs round it), so that an outline that
// crosses itself is offset as that area and not face by face; a face inside the area closed
// on its own would come back as a hole. One list per chain (the chains are consumed); crossed
// tells whether any chain crossed itself; counts gets the number of sections of each region's
// chain.
std::vector<CSmartLoop*> Regions(std::vector<std::unique_ptr<CSmartCurve>>& chains,
                                 bool& crossed, std::vector<int>& counts) {
  std::vector<CSmartLoop*> regions;
  for (auto& c : chains) {
    bool self = false;
    const int count = c->count;
    if (CSmartLoop* r = c->ChainRegion(&self)) {
      regions.push_back(r);
      counts.push_back(count);
    }
    crossed = crossed || self;
    c.reset();
  }
  return regions;
}

// The arc through three points that FromThreePoints makes, found on the points moved to s and
// scaled to a chord of one: FromThreePoints takes no radius above a million, which the chords of
// an outline some millions across have. Null for points (nearly) on one line.
CSmartArc* ArcThrough(const double s[2], const double m[2], const double e[2]) {
  const double k = P2D_Dist(s, e);
  if (!(k > 0.0) || !std::isfinite(k)) return nullptr;
  const double s1[2] = {0.0, 0.0};
  const double m1[2] = {(m[0] - s[0]) / k, (m[1] - s[1]) / k};
  const double e1[2] = {(e[0] - s[0]) / k, (e[1] - s[1]) / k};
  std::unique_ptr<CSmartArc> unit(CSmartArc::FromThreePoints(s1, m1, e1));
  if (!unit) return nullptr;
  const double c[2] = {s[0] + k * unit->centre[0], s[1] + k * unit->centre[1]};
  return new CSmartArc(c, k * unit->radius, unit->startAngle, unit->endAngle);
}

// A region the walk along its chain could not settle comes back from the polygon clipper with
// its arcs as chords (ChainRegion), thousands of lines where the outline had a few arcs, every
// one of which the offset would then work through. Runs of at least four chords of one arc
// (lengths within a factor of 1.5, turns the same way, within that factor and below 0.2 rad,
// less than a whole turn in all) are put back as that arc, through the run's ends and its middle
// vertex, when every vertex of the run lies within 4e-5 of it and every chord's middle within
// 4e-5 of where a chord of that length of its circle has its middle. The chords' ends lie on
// their arc, but the chords stray from it by more than the 1e-5 asked where the arcs would take
// too many (more than 4096 each, or together more than the clipper is given): an arc ten million
// across, or dozens of arcs run back and forth. A run that fits no arc is tried in halves.
void RefitChordRuns(CSmartLoop* loop) {
  CSmartCurve* c = loop->curve;
  if (!c || c->count < 8) return;
  std::vector<CSmartSect*> sects;
  for (CSmartSect* t = c->head; t; t = t->next) sects.push_back(t);
  const size_t n = sects.size();
  auto line = [&](size_t i) { return static_cast<const CSmartLine*>(sects[i]); };
  auto length = [&](size_t i) { return P2D_Dist(line(i)->start, line(i)->end); };
  // The sine of the turn from line i to line i + 1.
  auto turn = [&](size_t i) {
    const double* a0 = line(i)->start;
    const double* a1 = line(i)->end;
    const double* b1 = line(i + 1)->end;
    const double u[2] = {a1[0] - a0[0], a1[1] - a0[1]}, v[2] = {b1[0] - a1[0], b1[1] - a1[1]};
    const double uv = std::hypot(u[0], u[1]) * std::hypot(v[0], v[1]);
    return uv > 0.0 ? (u[0] * v[1] - u[1] * v[0]) / uv : 0.0;
  };
  auto similar = [](double a, double b) { return a < 1.5 * b && b < 1.5 * a; };
  bool changed = false;
  // Lines first..last (at least four) as one arc, or in halves; true when any was replaced.
  auto fit = [&](auto&& self, size_t first, size_t last) -> void {
    if (last - first + 1 < 4) return;
    const size_t mid = first + (last - first + 1) / 2;
    std::unique_ptr<CSmartArc> arc(ArcThrough(line(first)->start, line(mid)->start, line(last)->end));
    bool fits = arc != nullptr;
    for (size_t k = first; fits && k <= last; ++k) {
      const double* q = line(k)->end;
      fits = std::fabs(P2D_Dist(q, arc->centre) - arc->radius) <= 4e-5;
      double m[2];
      if (fits) {
        line(k)->EvPoint(0.5, m);
        const double half = 0.5 * length(k);
        const double inner = std::sqrt(std::max(0.0, arc->radius * arc->radius - half * half));
        fits = std::fabs(P2D_Dist(m, arc->centre) - inner) <= 4e-5;
      }
    }
    if (!fits) {
      const size_t half = first + (last - first) / 2;
      self(self, first, half);
      self(self, half + 1, last);
      return;
    }
    arc->tag = sects[first]->tag;
    arc->origin = sects[first]->origin;
    CSmartArc* made = arc.release();
    c->InsertSectAfter(made, sects[last]);
    for (size_t k = first; k <= last; ++k) {
      c->DetachSect(sects[k]);
      delete sects[k];
      sects[k] = made;
    }
    changed = true;
  };
  for (size_t i = 0; i < n;) {
    if (!sects[i]->IsLine() || i + 1 >= n || !sects[i + 1]->IsLine()) {
      ++i;
      continue;
    }
    const double len = length(i), t0 = turn(i);
    double swept = std::asin(std::clamp(t0, -1.0, 1.0));
    size_t j = i + 1;
    if (std::fabs(t0) < 0.2 && t0 != 0.0 && similar(length(j), len)) {
      while (j + 1 < n && sects[j + 1]->IsLine() && similar(length(j + 1), len)) {
        const double t = turn(j);
        swept += std::asin(std::clamp(t, -1.0, 1.0));
        if (!(t * t0 > 0.0 && similar(std::fabs(t), std::fabs(t0)) && std::fabs(swept) < 6.0)) break;
        ++j;
      }
    }
    if (j - i + 1 >= 4) fit(fit, i, j);
    i = j + 1;
  }
  if (changed) loop->UpdateSect(c);
}

// The regions' loops as one list of contours (islands none) bounding the area inside an odd
// number of the regions, as nesting the loops makes it for loops that do not cross: each loop
// keeps the area of its own region on its left unless it lies in an odd number of the others.
CSmartLoop* OddRegionLoops(const std::vector<CSmartLoop*>& regions) {
  std::vector<std::vector<const CSmartCurve*>> chains(regions.size());
  for (size_t k = 0; k < regions.size(); ++k)
    for (CSmartLoop* l = regions[k]; l; l = l->next) chains[k].push_back(l->curve);
  CLoopListEnd all;
  for (size_t k = 0; k < regions.size(); ++k) {
    for (CSmartLoop* l = regions[k]; l;) {
      CSmartLoop* next = l->next;
      l->next = l->prev = nullptr;
      if (regions.size() > 1) {
        double p[2];
        l->curve->head->EvPoint(0.5, p);
        int inside = 0;
        for (size_t j = 0; j < regions.size(); ++j)
          if (j != k && acWindingNumber(chains[j], p) != 0) ++inside;
        if (inside % 2) l->ReverseLoop(1);
      }
      all.Append(l);
      l = next;
    }
  }
  return all.head;
}

// Corners where the area's loops touch (the area meets itself at a point where the outline
// crossed itself) are moved apart by a hair, each into its own loop's area: offset as they are,
// the loops would make arcs on one circle about the shared corner, which no crossing search can
// cut against each other. Only corners between two lines move. Each side turns about its far
// end, so the area's boundary leaves the outline by the part of the move across the sides: next
// to none at a sharp tip, all of it at a corner of nearly half a turn (the loops touching where
// the outline crosses itself at a shallow angle, as beside a thin wedge). The move is a
// millionth of the corner's coordinates, shortened where that part would exceed the drift below.
// Drift: 1e-7 of the corner's coordinates, about what rounding the outline to single precision
// moves it (a millionth was 9 units beside a wedge 15 million long, and its outward offset came
// that much nearer), but never under 0.002, twice the thousandth by which the offset judges its
// points: corners parted by less leave stretches of one arc that no question tells nearer the
// other corner than the distance, and the wrong stretches are chained.
constexpr double kTouchingCornerDrift = 1e-7, kTouchingCornerDriftFloor = 0.002;
void SeparateTouchingCorners(CSmartLoop* loops) {
  struct Corner {
    double x, y;
    CSmartSect* in;
    CSmartSect* out;
  };
  // Corners are first counted by a hash of their point: only those sharing a hash with another
  // can touch, so that the rest are neither gathered nor sorted.
  auto hashOf = [](const double p[2]) {
    const double x = p[0] + 0.0, y = p[1] + 0.0;  // -0 and +0 alike
    uint64_t a, b;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
  };
  size_t count = 0;
  for (CSmartLoop* l = loops; l; l = l->next) count += size_t(std::max(l->curve->count, 0));
  size_t size = 64;
  while (size < 2 * count) size *= 2;
  std::vector<uint8_t> seen(size, 0);
  std::vector<uint32_t> slots;
  slots.reserve(count);
  for (CSmartLoop* l = loops; l; l = l->next)
    for (CSmartSect* s = l->curve->head; s; s = s->next) {
      double p[2];
      s->StartPoint(p);
      const auto slot = uint32_t(hashOf(p) & (size - 1));
      slots.push_back(slot);
      if (seen[slot] < 2) ++seen[slot];
    }
  std::vector<Corner> corners;
  size_t at = 0;
  for (CSmartLoop* l = loops; l; l = l->next)
    for (CSmartSect* s = l->curve->head; s; s = s->next) {
      if (seen[slots[at++]] < 2) continue;
      CSmartSect* in = s->prev ? s->prev : l->curve->tail;
      double p[2];
      s->StartPoint(p);
      if (std::isnan(p[0]) || std::isnan(p[1])) continue;  // meets nothing
      corners.push_back({p[0], p[1], in, s});
    }
  std::sort(corners.begin(), corners.end(),
            [](const Corner& a, const Corner& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  for (size_t i = 0; i < corners.size();) {
    size_t j = i + 1;
    while (j < corners.size() && corners[j].x == corners[i].x && corners[j].y == corners[i].y) ++j;
    for (size_t k = i; j - i > 1 && k < j; ++k) {
      const Corner& c = corners[k];
      if (!c.in->IsLine() || !c.out->IsLine() || c.in == c.out) continue;
      double a[2], b[2];
      c.in->EvTangent(1.0, a);
      c.out->EvTangent(0.0, b);
      // Into the area on the loop's left: along the bisector of the corner's left side.
      double m[2] = {b[0] - a[0], b[1] - a[1]};
      if (!V2D_Unit(m, 1e-9)) {
        m[0] = -b[1];
        m[1] = b[0];
      } else if (a[0] * b[1] - a[1] * b[0] < 0.0) {
        m[0] = -m[0];
        m[1] = -m[1];
      }
      // The sides' unit directions: the part of the move across each is a cross product.
      const double size = 1.0 + std::fabs(c.x) + std::fabs(c.y);
      const double across =
          std::max(std::fabs(m[0] * a[1] - m[1] * a[0]), std::fabs(m[0] * b[1] - m[1] * b[0]));
      const double drift = std::max(kTouchingCornerDrift * size, kTouchingCornerDriftFloor);
      double h = 1e-5 * size * 1e-1;
      if (h * across > drift) h = drift / across;
      const double q[2] = {c.x + h * m[0], c.y + h * m[1]};
      c.in->SetEndAt(1, q, 1);
      c.out->SetEndAt(0, q, 1);
    }
    i = j;
  }
}

}  // namespace

void acRefineGeLoopList(CGeLoopList* in, CGeLoopList* out) {
  if (!in || !out || in->IsEmpty()) return;
  CSmartLoop* loops = Refined(in);
  for (CSmartLoop* l = loops; l; l = l->next) {
    Emit(l, out);
    for (CSmartLoop* i = l->islands; i; i = i->next) Emit(i, out);
  }
  acDeleteLoopList(loops);
}

namespace {

// Each result contour's islands, then its own loop, as kernel loops into out.
void EmitContours(const CSmartLoop* result, CGeLoopList* out) {
  for (const CSmartLoop* r = result; r; r = r->next) {
    for (const CSmartLoop* i = r->islands; i; i = i->next) Emit(i, out);
    Emit(r, out);
  }
}

// One call of the loop offset as its routes see it: the request, and the input loops as
// chains (each thinned in place and healed), made when a route first reads them.
class COffsetCall {
 public:
  COffsetCall(CGeLoopList* in, double distance, int cornerKind, int mode, CGeLoopList* out)
      : in(in), out(out), distance(distance), cornerKind(cornerKind), mode(mode),
        corner{cornerKind, 165.0, 15.0} {}

  // Sections of no length (a vertex repeated) bound nothing: every route drops them, before
  // any route reads the chain.
  std::vector<std::unique_ptr<CSmartCurve>>& Chains() {
    if (!chained_) {
      chained_ = true;
      for (POSITION pos = in->GetHeadPosition(); pos;)
        if (CSmartCurve* c = ChainOf(in->GetNext(pos), true)) {
          c->HealJoints();
          c->DropEmptySects();
          chains_.emplace_back(c);
        }
    }
    return chains_;
  }
  bool Offsets() const {
    return distance >= 1e-6 && std::isfinite(distance) &&
           (mode == kOffsetInward || mode == kOffsetOutward);
  }

  CGeLoopList* const in;
  CGeLoopList* const out;
  const double distance;
  const int cornerKind, mode;
  const QNC_CornerType corner;

 private:
  bool chained_ = false;
  std::vector<std::unique_ptr<CSmartCurve>> chains_;
};

// The routes. Each has a test of which inputs it is for (Takes) and a run that may still
// decline what it cannot settle without doubt (false, nothing written); the table below says
// which takes what, and why.
bool FlatTakes(COffsetCall& c) {
  return c.in->GetCount() == 1 && c.cornerKind == kCornerKindRound && c.Offsets();
}
bool FlatRuns(COffsetCall& c) {
  return acFlatLoopOffset(c.in->GetHead(), c.distance, c.cornerKind, c.mode, c.out);
}

bool SmallTakes(COffsetCall& c) {
  const auto& chains = c.Chains();
  return chains.size() == 1 && chains[0]->count <= kSmallOffsetSections && c.Offsets();
}
bool SmallRuns(COffsetCall& c) {
  return acSmallLoopOffset(c.Chains()[0].get(), c.distance, c.corner, c.mode, c.out);
}

bool WoundOutwardTakes(COffsetCall& c) {
  const auto& chains = c.Chains();
  return c.mode == kOffsetOutward && c.distance >= 1e-6 && chains.size() == 1 &&
         chains[0]->CrossesItself();
}
// Whether two outer loops of an offset's result overlap: a point of one (the middle of its first
// section) on or inside the other.
bool OuterLoopsOverlap(const CSmartLoop* result) {
  for (const CSmartLoop* a = result; a; a = a->next)
    for (const CSmartLoop* b = result; b; b = b->next) {
      if (a == b || !a->curve || !a->curve->head || !b->curve) continue;
      if (a->box[0] > b->box[3] || b->box[0] > a->box[3] || a->box[1] > b->box[4] ||
          b->box[1] > a->box[4])
        continue;
      double p[2];
      a->curve->head->EvPoint(0.5, p);
      const double size = std::fabs(b->box[0]) + std::fabs(b->box[1]) + std::fabs(b->box[3]) +
                          std::fabs(b->box[4]);
      if (b->MinDistPoint(p) <= 1e-9 * (1.0 + size) || acWindingNumber({b->curve}, p) != 0)
        return true;
    }
  return false;
}

bool WoundOutwardRuns(COffsetCall& c) {
  CSmartLoop* result = CSmartLoop::OffsetWoundOutwards(c.Chains()[0].get(), c.distance, c.corner);
  // An outline that runs round near itself many times, or passes a point twice, can close the
  // same stretch of offset into more than one loop, or into none where its joints part: the
  // general route takes such an outline.
  if (!result || OuterLoopsOverlap(result)) {
    acDeleteLoopList(result);
    return false;
  }
  EmitContours(result, c.out);
  acDeleteLoopList(result);
  return true;
}

bool GeneralTakes(COffsetCall&) { return true; }
bool GeneralRuns(COffsetCall& c) {
  bool crossed = false;
  std::vector<int> counts;
  const std::vector<CSmartLoop*> regions = Regions(c.Chains(), crossed, counts);
  if (regions.empty()) return true;
  // Far more sections than the chain had: the region came back as chords.
  for (size_t k = 0; k < regions.size(); ++k) {
    int total = 0;
    for (CSmartLoop* l = regions[k]; l; l = l->next) total += l->curve ? l->curve->count : 0;
    if (total > 4 * counts[k] + 64)
      for (CSmartLoop* l = regions[k]; l; l = l->next) RefitChordRuns(l);
  }
  CSmartLoop* contours = nullptr;
  CSmartLoop* result = nullptr;
  if (crossed && c.distance >= 1e-6 && (c.mode == kOffsetInward || c.mode == kOffsetOutward)) {
    // The area of an outline that crosses itself often holds many small holes (where the
    // outline winds round nothing), whose offsets overlap: the area's loops are offset in one
    // pass rather than nested into contours and offset each on its own, then united.
    contours = OddRegionLoops(regions);
    SeparateTouchingCorners(contours);
    result = CSmartLoop::OffsetContoursTogether(contours, c.mode, c.distance, c.corner);
  } else {
    CLoopListEnd all;
    for (CSmartLoop* r : regions) all.Append(r);
    contours = CSmartLoop::BuildContour(all.head);
    const double d[2] = {c.distance, c.distance};
    result = CSmartLoop::OffsetContourList(contours, c.mode, d, c.corner);
  }
  EmitContours(result, c.out);
  acDeleteLoopList(result);
  acDeleteLoopList(contours);
  return true;
}

struct OffsetRoute {
  LoopOffsetRoute route;
  bool (*takes)(COffsetCall&);
  bool (*runs)(COffsetCall&);
};

// The routes of the loop offset, in the order tried: the first that takes the input and does
// not decline it makes the result. Every route keeps the general route's results (its areas
// and its distances from the outline); the faster ones take only what they settle beyond doubt.
// - flat: one kernel loop, rounded corners (kCornerKindRound), inward or outward by at least
//   1e-6. Read straight from the kernel loop into plain records and written straight back, no
//   chain objects between: engraved text offsets thousands of outlines of a few dozen lines and
//   arcs, where those objects cost as much as the offset. It declines loops the thinning would change
//   (two lines in a row, arcs on one circle in a row), more than 128 sections, outlines that
//   cross or touch themselves, and any joint or crossing of the offset not clear-cut.
// - small: one chain (the loop thinned and healed) of at most 128 sections, inward or outward
//   by at least 1e-6, any corner kind. Every question asked of every section by brute force:
//   the general route's set-up per call (region walk, grids, indexes) outweighs the work on a
//   few dozen sections. It declines outlines that cross or touch themselves and offsets whose
//   crossings are tangent, coincident or meet at a joint.
// - wound outward: one chain that crosses itself, outward by at least 1e-6. Outside the area
//   the outline winds round, the distance to the outline is the distance to the area: the
//   outline is offset as it is to both sides, and its crossings need not be found.
// - general: everything else. Each outline's region (the area it winds round) is found, the
//   regions are nested into contours and offset with their islands; the loops of outlines that
//   cross themselves are offset together in one pass.
// The kernel's own CGeTool2D::LoopOffset is not a route: the geometry kernel sits below
// Millvane and keeps its per-curve offset, which does not cut away where an offset runs into
// itself across the outline.
constexpr OffsetRoute kRoutes[] = {
    {LoopOffsetRoute::kFlat, FlatTakes, FlatRuns},
    {LoopOffsetRoute::kSmall, SmallTakes, SmallRuns},
    {LoopOffsetRoute::kWoundOutward, WoundOutwardTakes, WoundOutwardRuns},
    {LoopOffsetRoute::kGeneral, GeneralTakes, GeneralRuns},
};

}  // namespace

const char* acLoopOffsetRouteName(LoopOffsetRoute route) {
  switch (route) {
    case LoopOffsetRoute::kFlat: return "flat";
    case LoopOffsetRoute::kSmall: return "small";
    case LoopOffsetRoute::kWoundOutward: return "wound outward";
    case LoopOffsetRoute::kGeneral: return "general";
  }
  return "?";
}

void acGeLoopListOffset(CGeLoopList* in, double distance, int cornerKind, int mode,
                        CGeLoopList* out, LoopOffsetRoute* taken) {
  if (taken) *taken = LoopOffsetRoute::kGeneral;
  if (!in || !out || in->IsEmpty()) return;
  COffsetCall call(in, distance, cornerKind, mode, out);
  for (const OffsetRoute& r : kRoutes)
    if (r.takes(call) && r.runs(call)) {
      if (taken) *taken = r.route;
      return;
    }
}

void acGeLoopListOffset(CGeLoopList* in, double distance, int cornerKind, int mode,
                        CGeLoopList* out) {
  acGeLoopListOffset(in, distance, cornerKind, mode, out, nullptr);
}

bool acGeLoopListOffsetBy(LoopOffsetRoute route, CGeLoopList* in, double distance,
                          int cornerKind, int mode, CGeLoopList* out) {
  if (!in || !out || in->IsEmpty()) return false;
  COffsetCall call(in, distance, cornerKind, mode, out);
  for (const OffsetRoute& r : kRoutes)
    if (r.route == route) return r.takes(call) && r.runs(call);
  return false;
}

CSmartLoop* LoopFromRegion(CGeRegion* region) {
  if (!region) return nullptr;
  CSmartLoop* first = nullptr;
  for (POSITION pos = region->m_LoopList.GetHeadPosition(); pos;) {
    CSmartCurve* c = ChainOf(region->m_LoopList.GetNext(pos), false);
    if (!c) continue;
    auto* l = new CSmartLoop;
    l->UpdateSect(c);
    if (!first) first = l;
    else first->AddIsland(l);
  }
  return first;
}
