#include "velmora/quillan/Quillan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeRegion.h"
#include "velmora/quillan/InscribedCircle.h"

namespace {

// The widest gap between a loop's pieces that still counts as joined: loops are chained at
// 0.03.
constexpr double kJoinGap = 0.04;
// Points of one circle or arc at most: bounds the outline of an absurd radius.
constexpr double kMaxRoundPoints = 1 << 20;

struct Session {
  std::vector<std::unique_ptr<CGeLoop>> loops;
  bool together = true;
};

std::unique_ptr<Session>& Current() {
  static std::unique_ptr<Session> session;
  return session;
}

bool AddLoop(Session& s, CGeLoop* loop) {
  if (!loop || loop->m_CurveList.IsEmpty()) return false;
  std::unique_ptr<CGeLoop> copy(loop->Copy());
  if (!copy) return false;
  s.loops.push_back(std::move(copy));
  return true;
}

// Points along a circle or an arc whose chords stay within tol of it, in double precision: the
// curves' own point buffers stop at a coarser tolerance and round to single precision, which
// shows in the third decimal of a radius. False for a piece of no radius.
bool RoundPiece(CGeCurve* c, double tol, QlRing& ring) {
  double r = 0.0, sweep = 2 * std::numbers::pi;
  if (c->GetType() == GE_TYPE_CIRCLE) {
    r = static_cast<CGeCircle*>(c)->m_dRadius;
  } else {
    r = static_cast<CGeArc*>(c)->m_dRadius;
    sweep = static_cast<CGeArc*>(c)->m_dSweep;
  }
  r = std::fabs(r);
  if (!std::isfinite(r) || !std::isfinite(sweep) || !(r > 0.0)) return false;
  const double step = tol < r ? 2 * std::acos(1 - tol / r) : std::numbers::pi / 2;
  const double n = std::clamp(std::ceil(std::fabs(sweep) / step), 4.0, kMaxRoundPoints);
  for (int i = ring.empty() ? 0 : 1; i <= int(n); ++i) {
    double p[2];
    c->EvPos(i / n, p, 1);
    ring.push_back({p[0], p[1]});
  }
  return true;
}

// The loop's outline at chord tolerance tol; false when a piece gives no points.
bool Outline(CGeLoop& loop, double tol, QlRing& ring) {
  ring.clear();
  for (POSITION pos = loop.m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = loop.m_CurveList.GetNext(pos);
    if (!c) return false;
    if (c->GetType() == GE_TYPE_CIRCLE || c->GetType() == GE_TYPE_ARC) {
      if (!RoundPiece(c, tol, ring)) return false;
      continue;
    }
    c->Discrete(tol);
    if (c->SWCount() < 1) return false;
    // Each piece starts where the previous one ended.
    for (int i = ring.empty() ? 0 : 1; i < c->SWCount(); ++i)
      ring.push_back({c->SWPoints()[i][0], c->SWPoints()[i][1]});
  }
  if (ring.size() > 1) ring.pop_back();  // the closing point repeats the first
  return true;
}

}  // namespace

int vnStart(CGeLoopList* loops, CGeRegionList* regions, bool bTogether) {
  vnEnd();
  auto s = std::make_unique<Session>();
  s->together = bTogether;
  if (loops)
    for (POSITION pos = loops->GetHeadPosition(); pos;)
      if (!AddLoop(*s, loops->GetNext(pos))) return FALSE;
  if (regions)
    for (POSITION pos = regions->GetHeadPosition(); pos;) {
      CGeRegion* region = regions->GetNext(pos);
      if (!region) return FALSE;
      for (POSITION lp = region->m_LoopList.GetHeadPosition(); lp;)
        if (!AddLoop(*s, region->m_LoopList.GetNext(lp))) return FALSE;
    }
  if (s->loops.empty()) return FALSE;
  Current() = std::move(s);
  return TRUE;
}

double vnGetMaxRadius(double tol) {
  Session* s = Current().get();
  if (!s || !std::isfinite(tol) || !(tol > 0.0)) return 0.0;
  // The outline lies inside a curved boundary by at most its chord tolerance, and the search
  // stops within its precision: a quarter and a half of tol keep the sum under tol.
  const double chord = tol / 4, precision = tol / 2;
  // Loops are chained with gaps of up to a few hundredths whatever precision the radius is asked
  // to; wider gaps mean an open outline.
  const double gap = std::max(4 * tol, kJoinGap);
  std::vector<QlRing> rings(s->loops.size());
  for (size_t i = 0; i < s->loops.size(); ++i) {
    CGeLoop& loop = *s->loops[i];
    if (!loop.IsClosed(gap) || !Outline(loop, chord, rings[i])) return 0.0;
    for (const QlPoint& p : rings[i])
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return 0.0;
  }
  QlCircle circle;
  if (s->together) return qlLargestInscribedCircle(rings, precision, circle) ? circle.radius : 0.0;
  double best = 0.0;
  for (QlRing& ring : rings) {
    const std::vector<QlRing> alone{std::move(ring)};
    if (qlLargestInscribedCircle(alone, precision, circle)) best = std::max(best, circle.radius);
  }
  return best;
}

void vnEnd() { Current().reset(); }
