/*
 * Implements the loop's own bookkeeping: next/prev lists of loops, copies, curve replacement with
 * area and box refreshed, ownership of islands and children, and containment tests. Area gives a
 * doubled signed shoelace sum, with arcs summed in closed form. IsPointIn counts crossings of a
 * horizontal ray through the point and falls back to a winding angle over chords when that count
 * is doubtful. InsertNewLoop builds the child tree from those tests. The contour walks visit the
 * loop first and then its islands.
 */
#include "millvane/loops/SmartLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numora/Math.h"
#include "platform/numora/Point2d.h"

namespace {

// Unlinks loop from the list whose head is *head.
void Unlink(CSmartLoop** head, CSmartLoop* loop) {
  if (loop->prev) loop->prev->next = loop->next;
  else if (*head == loop) *head = loop->next;
  if (loop->next) loop->next->prev = loop->prev;
  // Clears the loop's own links, so it carries no stale links into the next list it joins.
  loop->next = loop->prev = nullptr;
}

// Walks to the tail, so each append costs the length of the list.
void Append(CSmartLoop** head, CSmartLoop* loop) {
  loop->next = nullptr;
  if (!*head) {
    loop->prev = nullptr;
    *head = loop;
    return;
  }
  CSmartLoop* t = *head;
  while (t->next) t = t->next;
  t->next = loop;
  loop->prev = t;
}

// Chord points of every section, for the shoelace sum and the winding fallback.
template <class F>
void ForEachChord(const CSmartCurve* c, F f) {
  // Holds 51 rows: up to 50 chords of an arc and the point that ends the last one.
  double pts[51][2];
  for (const CSmartSect* s = c->head; s; s = s->next) {
    if (s->IsLine()) {
      const auto* l = static_cast<const CSmartLine*>(s);
      f(l->start, l->end);
    } else {
      const int n = acArcToPoints(static_cast<const CSmartArc*>(s), 0.01, 50, pts);
      for (int i = 0; i < n; ++i) f(pts[i], pts[i + 1]);
    }
  }
}

}  // namespace

// Each destructor also frees that loop's curve, islands and children.
void acDeleteLoopList(CSmartLoop* list) {
  while (list) {
    CSmartLoop* n = list->next;
    delete list;
    list = n;
  }
}

CSmartLoop* acJoinLoopLists(CSmartLoop* a, CSmartLoop* b) {
  if (!a) return b;
  if (!b) return a;
  CSmartLoop* t = a;
  while (t->next) t = t->next;
  t->next = b;
  b->prev = t;
  return a;
}

void CLoopListEnd::Append(CSmartLoop* list) {
  if (!list) return;
  if (tail_) {
    tail_->next = list;
    list->prev = tail_;
  } else {
    head = list;
  }
  // Leaves tail_ on the end of the appended list, so the next append starts there.
  for (tail_ = list; tail_->next;) tail_ = tail_->next;
}

CSmartLoop::CSmartLoop() = default;

CSmartLoop::~CSmartLoop() {
  delete curve;
  acDeleteLoopList(children);
  acDeleteLoopList(islands);
}

// Copies only the geometry. Islands, children, links, kind, level and connect points keep their
// defaults.
CSmartLoop* CSmartLoop::CopyLoop() const {
  auto* l = new CSmartLoop;
  l->height = height;
  std::copy(box, box + 6, l->box);
  l->area = area;
  l->curve = curve ? curve->CloneCurve() : nullptr;
  return l;
}

// Islands are copied with CopyLoop, so neither islands of islands nor children are copied.
CSmartLoop* CSmartLoop::CopyContour() const {
  CSmartLoop* l = CopyLoop();
  for (CSmartLoop* i = islands; i; i = i->next) l->AddIsland(i->CopyLoop());
  return l;
}

// Builds the rectangle c1, (c2x, c1y), c2, (c1x, c2y). With c1 = (0,0) and c2 = (2,1) it runs
// counter-clockwise and its doubled area is 4.
int CSmartLoop::CreateLoop(const double c1[2], const double c2[2]) {
  const double p[4][2] = {{c1[0], c1[1]}, {c2[0], c1[1]}, {c2[0], c2[1]}, {c1[0], c2[1]}};
  auto* c = new CSmartCurve;
  for (int i = 0; i < 4; ++i) c->AppendSect(new CSmartLine(p[i], p[(i + 1) % 4]));
  delete UpdateSect(c);
  return 1;
}

// The caller owns the returned old curve. Joints are healed before Area and DefineBox read the
// sections.
CSmartCurve* CSmartLoop::UpdateSect(CSmartCurve* c) {
  CSmartCurve* old = curve;
  curve = c;
  if (curve) curve->HealJoints();
  area = Area();
  DefineBox();
  return old;
}

void CSmartLoop::SetContourInfo(double z, int fromOrigin) {
  // The loop gets group 2 and its islands 3, 4 and so on. An island with no curve still uses up
  // its number, because continue still runs the increment.
  int ordinal = 2;
  for (CSmartLoop* l = this; l; l = (l == this ? islands : l->next), ++ordinal) {
    l->height = z;
    l->box[2] = l->box[5] = z;
    if (!l->curve) continue;
    for (CSmartSect* s = l->curve->head; s; s = s->next) {
      if (fromOrigin) {
        if (s->origin) s->group = s->origin->group;
      } else {
        s->group = ordinal;
      }
    }
  }
}

// Replaces each section's whole flags value, not just one bit.
void CSmartLoop::SetBoundInfo(int bound) {
  for (CSmartLoop* l = this; l; l = (l == this ? islands : l->next))
    if (l->curve)
      for (CSmartSect* s = l->curve->head; s; s = s->next) s->flags = bound ? kSectBound : kSectNotBound;
}

// Returns 0 if any loop lacks a curve, but still clears the cut points of the others.
int CSmartLoop::InitBuffer() {
  int ok = 1;
  for (CSmartLoop* l = this; l; l = (l == this ? islands : l->next)) {
    if (!l->curve) {
      ok = 0;
      continue;
    }
    for (CSmartSect* s = l->curve->head; s; s = s->next) s->ClearCutPoints();
  }
  return ok;
}

void CSmartLoop::DefineBox() {
  if (curve && curve->head) curve->CurveBox(box, box + 3);
  else box[0] = box[1] = box[3] = box[4] = 0.0;
  // The curve box fills x, y at [0..1] and [3..4]; z is the height.
  box[2] = box[5] = height;
}

// Children are not rotated. A rotation leaves the area unchanged, so only the boxes are redone.
void CSmartLoop::RotateContour(double angle) {
  for (CSmartLoop* l = this; l; l = (l == this ? islands : l->next)) {
    if (l->curve) l->curve->RotateCurve(angle);
    l->DefineBox();
  }
}

// With negate 0 the chain runs the other way but area keeps its sign.
void CSmartLoop::ReverseLoop(int negate) {
  if (curve) curve->ReverseCurve();
  if (negate) area = -area;
}

void CSmartLoop::ReverseContour(int negate) {
  ReverseLoop(negate);
  for (CSmartLoop* i = islands; i; i = i->next) i->ReverseContour(negate);
  for (CSmartLoop* c = children; c; c = c->next) c->ReverseContour(negate);
}

// With two or more sections, steps count/2 - 1 times from the head: 6 sections give the third, 5
// give the second.
CSmartSect* CSmartLoop::GetSectMid() const {
  if (!curve) return nullptr;
  if (curve->count < 2) return curve->head;
  CSmartSect* s = curve->head;
  for (int k = 1; k < curve->count / 2 && s->next; ++k) s = s->next;
  return s;
}

int CSmartLoop::AddIsland(CSmartLoop* loop) {
  if (!loop) return 0;
  Append(&islands, loop);
  loop->parent = this;
  return 1;
}

// Detaches without freeing; the caller owns the loop again.
void CSmartLoop::RemoveIsland(CSmartLoop* loop) {
  if (loop) Unlink(&islands, loop);
}

int CSmartLoop::AddChild(CSmartLoop* loop) {
  if (!loop) return 0;
  Append(&children, loop);
  loop->parent = this;
  return 1;
}

void CSmartLoop::RemoveChild(CSmartLoop* loop) {
  if (loop) Unlink(&children, loop);
}

void CSmartLoop::DeleteChild(CSmartLoop* loop) {
  if (!loop) return;
  Unlink(&children, loop);
  delete loop;
}

int CSmartLoop::InsertNewLoop(CSmartLoop* loop) {
  if (!loop || !loop->curve) return 0;
  // The deepest containing child is tried first, by recursion. The test against this loop comes
  // only when no child accepts the loop.
  for (CSmartLoop* c = children; c; c = c->next)
    if (c->InsertNewLoop(loop)) return 1;
  double mid[2];
  loop->curve->PointAtFraction(0.5, mid);
  // Containment rests on one point, the curve's midpoint. A boundary result counts as inside
  // because kPointOnBoundary is non-zero.
  if (!IsPointIn(mid)) return 0;
  // Children lying in the new loop move beneath it. n is saved first because Unlink clears
  // c->next.
  for (CSmartLoop* c = children; c;) {
    CSmartLoop* n = c->next;
    double cm[2];
    if (c->curve && c->curve->PointAtFraction(0.5, cm) && loop->IsPointIn(cm)) {
      Unlink(&children, c);
      loop->AddChild(c);
    }
    c = n;
  }
  AddChild(loop);
  return 1;
}

double CSmartLoop::Area() const {
  if (!curve || !curve->IsClosed()) return 0.0;
  double sum = 0.0;
  // The shoelace sum over the chords ForEachChord gives, an arc's in closed form: with its n
  // chord points c + r u_i a step h apart, the sum of p_i x p_i+1 is r c x (u_n - u_0)
  // + n r^2 sin h.
  for (const CSmartSect* s = curve->head; s; s = s->next) {
    if (s->IsLine()) {
      const auto* l = static_cast<const CSmartLine*>(s);
      sum += l->start[0] * l->end[1] - l->end[0] * l->start[1];
      continue;
    }
    const auto* a = static_cast<const CSmartArc*>(s);
    // Uses the same tolerance and cap as ForEachChord. An arc with no chords adds nothing.
    const int n = acArcChordCount(a, 0.01, 50);
    if (n == 0) continue;
    const double r = a->radius, h = a->Sweep() / n;
    const double du[2] = {std::cos(a->endAngle) - std::cos(a->startAngle),
                          std::sin(a->endAngle) - std::sin(a->startAngle)};
    sum += r * (a->centre[0] * du[1] - a->centre[1] * du[0]) + n * r * r * std::sin(h);
  }
  // Adds the closing term from the tail's end to the head's start, which is near zero when the
  // chain closes exactly.
  double e[2], s[2];
  curve->tail->EndPoint(e);
  curve->head->StartPoint(s);
  sum += e[0] * s[1] - s[0] * e[1];
  return sum;
}

int CSmartLoop::IsPointIn(const double p[2]) const {
  if (!curve || !curve->head) return kPointOutside;
  if (p[0] < box[0] - 0.01 || p[0] > box[3] + 0.01 || p[1] < box[1] - 0.01 ||
      p[1] > box[4] + 0.01)
    return kPointOutside;
  // The ray reaches one unit past the box on each side, so every crossing at p's height is on it.
  const double a[2] = {box[0] - 1.0, p[1]}, b[2] = {box[3] + 1.0, p[1]};
  struct Hit {
    double x, y;
    const CSmartSect* s;
    int idx;
  };
  Hit hits[30];
  int nh = 0;
  bool decided = true;
  const CSmartSect* first = curve->head;
  const CSmartSect* last = curve->tail;
  int idx = 0;
  for (const CSmartSect* s = first; s && decided; s = s->next, ++idx) {
    if (p[1] < s->box[1] - 0.001 || p[1] > s->box[3] + 0.001) continue;
    // A nearly flat section in the ray's band makes crossings unreliable. A point on it is on the
    // boundary; otherwise the winding angle decides.
    if (s->box[3] - s->box[1] < 0.002) {
      double q[2];
      if (s->NearestPoint(p, q) < 1e-10) return kPointOnBoundary;
      decided = false;
      break;
    }
    double pts[2][2];
    int n = 0;
    if (s->IsLine()) {
      const auto* l = static_cast<const CSmartLine*>(s);
      n = acSegSegInt(l->start, l->end, a, b, pts);
    } else {
      const auto* c = static_cast<const CSmartArc*>(s);
      double raw[2][2];
      const int m = acLineCircleInt(c->radius, c->centre, a, b, raw);
      for (int i = 0; i < m; ++i)
        if (c->IsParamOnSpan(raw[i])) {
          pts[n][0] = raw[i][0];
          pts[n][1] = raw[i][1];
          ++n;
        }
    }
    for (int i = 0; i < n; ++i) {
      // A crossing shared with the neighbouring section is a vertex.
      int dup = -1;
      for (int k = 0; k < nh; ++k) {
        // This also covers the wrap-around pair, where the tail's crossing repeats one already
        // recorded for the head.
        const bool neighbour = hits[k].s == s->prev || (s == last && hits[k].s == first);
        if (neighbour && std::fabs(hits[k].x - pts[i][0]) < 0.0001 &&
            std::fabs(hits[k].y - pts[i][1]) < 0.0001) {
          dup = k;
          break;
        }
      }
      if (dup >= 0) {
        double t1[2], t2[2];
        hits[dup].s->EvTangent(hits[dup].s->ParamOf(pts[i]), t1);
        s->EvTangent(s->ParamOf(pts[i]), t2);
        // The dropped hit's slot is filled by the last hit. When the vertical directions agree,
        // the ray passes through and one hit stays.
        if (t1[1] * t2[1] < 0.0) hits[dup] = hits[--nh];  // a turning point: no crossing
        continue;
      }
      if (nh == 30) {
        decided = false;
        break;
      }
      hits[nh++] = {pts[i][0], pts[i][1], s, idx};
    }
  }
  if (decided) {
    int r = 0, l = 0;
    for (int k = 0; k < nh; ++k) {
      if (std::fabs(hits[k].x - p[0]) < 1e-10) return kPointOnBoundary;
      if (hits[k].x > p[0]) ++r;
      else ++l;
    }
    // For a closed chain the two sides have equal parity. Hits at x = 1 and 5 with p at x = 3 give
    // r = 1 and l = 1, so p is inside. A parity mismatch falls through to the winding angle.
    if ((r & 1) == (l & 1)) return r % 2 ? kPointInside : kPointOutside;
  }
  // Winding angle: robust where the crossing count is not.
  double total = 0.0;
  auto add = [&](const double* u, const double* v) {
    if (P2D_AbsDist(u, v) <= 0.001) return;
    double a1[2] = {u[0] - p[0], u[1] - p[1]}, a2[2] = {v[0] - p[0], v[1] - p[1]};
    if (!V2D_Unit(a1, 1e-12) || !V2D_Unit(a2, 1e-12)) return;
    const double ang = CMath::ACos(a1[0] * a2[0] + a1[1] * a2[1]);
    total += (a1[0] * a2[1] - a1[1] * a2[0]) > 0.0 ? ang : -ang;
  };
  ForEachChord(curve, add);
  // The winding is about 0 outside and about ±2π (6.28) inside; 5.0 separates the two.
  return std::fabs(total) < 5.0 ? kPointOutside : kPointInside;
}

int CSmartLoop::IsPtOnContour(const double p[2]) const {
  // A point on the outer boundary passes. A point inside an island, or on an island's boundary,
  // fails.
  if (!IsPointIn(p)) return 0;
  for (CSmartLoop* i = islands; i; i = i->next)
    if (i->IsPointIn(p)) return 0;
  return 1;
}

int CSmartLoop::IsLoopOn(const CSmartLoop* loop) const {
  if (!loop || !loop->curve || !loop->curve->head || !curve) return 0;
  double p1[2], p2[2];
  // Two points are tested: the middle of the head section and of the GetSectMid section. Only the
  // second is checked against the islands.
  loop->curve->head->EvPoint(0.5, p1);
  loop->GetSectMid()->EvPoint(0.5, p2);
  if (!IsPointIn(p1) || !IsPointIn(p2)) return 0;
  for (CSmartLoop* i = islands; i; i = i->next)
    if (i->IsPointIn(p2)) return 0;
  return 1;
}

double CSmartLoop::MinDistPoint(const double p[2]) const {
  // 1e12 stands for no distance when there is no curve.
  if (!curve) return 1e12;
  double best = 1e12, q[2];
  for (CSmartSect* s = curve->head; s; s = s->next) best = std::min(best, s->NearestPoint(p, q));
  return best;
}
