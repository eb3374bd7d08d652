/*
 * Keeps an ordered list of owned sub-curves (entries may be null) and hands most work on to each
 * member in turn. Insert flattens a nested combined curve into this list. Evaluation picks a
 * member by its number k from 1 and splits t into a fraction and a segment through Locate.
 * Discrete joins the members' caches, dropping each repeated joint point. Each transform runs
 * MakeDisc first, applies the operation to every member, then to this curve's own cache through
 * the base class, and finally rebuilds the box from the members.
 */
#include "geometry/shapes3d/GeCombCurve3d.h"

#include <cmath>
#include <vector>

#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes2d/SnapAt.h"
#include "geometry/shapes3d/GePolyline3d.h"

IMPLEMENT_SERIAL(CGeCombCurve3d, CObject, GE_SCHEMA_3D)

namespace {

// Visits the non-null entries in order; f(curve, number from 1).
template <class F>
void ForEachCurve(CGeCurve3dList& list, F f) {
  // k counts only non-null entries, so a null entry takes no number, and every numbered lookup in
  // this file counts the same way.
  int k = 0;
  for (POSITION pos = list.GetHeadPosition(); pos;)
    if (CGeCurve3d* c = list.GetNext(pos)) f(c, ++k);
}

// The result is the distance to the plane only when normal has unit length; otherwise it is scaled
// by that length.
double DistToPlane(const double p[3], const double origin[3], const double normal[3]) {
  const double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
  return std::fabs(V3D_Dot(d, normal));
}

}  // namespace

CGeCombCurve3d::CGeCombCurve3d() : m_CurveList(10) {}

// The curve owns its members. Null entries pass through delete harmlessly.
CGeCombCurve3d::~CGeCombCurve3d() {
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) delete m_CurveList.GetNext(pos);
  m_CurveList.RemoveAll();
}

int CGeCombCurve3d::GetType() const { return GE_TYPE_COMBCURVE3D; }

void CGeCombCurve3d::Serialize(CArchive& ar) {
  // The curve part comes first. On storing, the base part makes the cache and writes its box.
  CGeCurve3d::Serialize(ar);
  if (ar.IsStoring()) {
    m_CurveList.Serialize(ar);
    return;
  }
  // A null entry breaks the chain; a run of them says no more than one does, so a run is kept
  // as one and costs nothing beyond it.
  AfxReadOwnedObjects<CGeCurve3d>(ar, m_CurveList, AfxNullEntry::collapse);
  // The joined cache is made at its first use, as every member's is; the box is the one stored.
  LeaveDiscToFirstUse(gGetCurveDicTol());
}

// Each non-null member is deep-copied, and a member whose Copy returns null is left out. Tag, box
// and ext data are copied as they are.
CGeCombCurve3d* CGeCombCurve3d::Copy() {
  auto* copy = new CGeCombCurve3d;
  copy->m_nTag = m_nTag;
  copy->m_box = m_box;
  copy->m_nExtData = m_nExtData;
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    if (CGeCurve3d* cc = c->Copy()) copy->m_CurveList.AddTail(cc);
  });
  return copy;
}

// ---- list maintenance ----

void CGeCombCurve3d::AddTail(CGeCurve3d* curve) {
  MakeDisc();
  // Insert calls MakeDisc again before it changes the list.
  Insert(curve, false);
}

void CGeCombCurve3d::AddHead(CGeCurve3d* curve) {
  MakeDisc();
  Insert(curve, true);
}

// A null curve is ignored. Any other curve becomes owned by this list. A combined curve is emptied
// into the list and then deleted, so the caller's pointer must not be used afterwards. An empty
// combined curve returns early and stays with the caller.
void CGeCombCurve3d::Insert(CGeCurve3d* curve, bool atHead) {
  MakeDisc();
  if (!curve) return;
  if (curve->GetType() != GE_TYPE_COMBCURVE3D) {
    atHead ? m_CurveList.AddHead(curve) : m_CurveList.AddTail(curve);
  } else {
    auto* comb = static_cast<CGeCombCurve3d*>(curve);
    if (comb->m_CurveList.IsEmpty()) return;
    // The members keep their order at either end.
    while (!comb->m_CurveList.IsEmpty()) {
      // Example: the members A, B, C go in at the head of X as C, then B, then A, which gives A,
      // B, C, X. At the tail they go as A, B, C, which gives X, A, B, C.
      if (atHead)
        m_CurveList.AddHead(comb->m_CurveList.RemoveTail());
      else
        m_CurveList.AddTail(comb->m_CurveList.RemoveHead());
    }
    delete comb;
  }
  // The box is rebuilt as the union of all members' boxes.
  CalcBox();
}

// Lookup is by a 1-based number over the non-null entries. The walk visits the whole list, and the
// last match wins, which is the only one.
CGeCurve3d* CGeCombCurve3d::GetSubCurve(int k) {
  if (k <= 0 || k > m_CurveList.GetCount()) return nullptr;
  CGeCurve3d* found = nullptr;
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int i) {
    if (i == k) found = c;
  });
  return found;
}

// Each start must lie strictly within tol of the previous end. Null entries are skipped, so the
// check runs across them. An empty list or a single member gives 1.
int CGeCombCurve3d::IsLinked(double tol) {
  bool first = true, linked = true;
  double end[3];
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    double s[3];
    c->GetStartPoint(s);
    if (!first && !(P3D_Dist(s, end) < tol)) linked = false;
    c->GetEndPoint(end);
    first = false;
  });
  return linked ? 1 : 0;
}

// The word reaches the members and the direct members of a nested combined curve, one level deep.
// This curve's own word is left unchanged.
void CGeCombCurve3d::SetExtData(int32_t word) {
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    c->m_nExtData = word;
    if (c->GetType() == GE_TYPE_COMBCURVE3D)
      ForEachCurve(static_cast<CGeCombCurve3d*>(c)->m_CurveList,
                   [&](CGeCurve3d* s, int) { s->m_nExtData = word; });
  });
}

// Returns a new polyline owned by the caller. It returns null when the joined chain has fewer than
// 2 points.
CGePolyline3d* CGeCombCurve3d::Convert(double tol) {
  MakeDisc();
  CStrP3D str;
  Discrete(tol, str);
  if (str.m_nCount < 2) return nullptr;
  auto* poly = new CGePolyline3d(str.m_nCount);
  for (int i = 0; i < str.m_nCount; ++i)
    for (int j = 0; j < 3; ++j) poly->m_pVertex[i][j] = str.m_pPoints[i][j];
  poly->CalcBox();
  return poly;
}

// ---- boxes, drawing, picking, snapping ----

void CGeCombCurve3d::CalcBox() {
  _tagBox3D box;
  BOX3D_Init0(&box);
  bool any = false;
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    c->CalcBox();
    BOX3D_Union(&box, &c->m_box);
    any = true;
  });
  if (any) m_box = box;
}

void CGeCombCurve3d::CalcScreenBox(_tagBox2D* box) {
  if (!box) return;
  BOX2D_Init0(box);
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    _tagBox2D b;
    BOX2D_Init0(&b);
    c->CalcScreenBox(&b);
    BOX2D_Union(box, &b);
  });
}

// Returns 0 when there is no member. A member whose GetNodeBox returns 0 adds nothing to the box.
int CGeCombCurve3d::GetNodeBox(_tagBox3D* box) {
  if (!box || !GetSubCurve(1)) return 0;
  BOX3D_Init0(box);
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    _tagBox3D b;
    BOX3D_Init0(&b);
    if (c->GetNodeBox(&b)) BOX3D_Union(box, &b);
  });
  return 1;
}

// Returns 1 exactly when some member appended a snap result.
int CGeCombCurve3d::GetSnapPos(CSnapAt* snap, CSnapResult& result) {
  const int before = result.GetSize();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->GetSnapPos(snap, result); });
  return result.GetSize() != before ? 1 : 0;
}

void CGeCombCurve3d::Draw(CDC* pDC, int nMode) {
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Draw(pDC, nMode); });
}

void CGeCombCurve3d::DrawGL(COpenGLDC* pDC, int) {
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->DrawGL(pDC, 0); });
}

// Only member 1 gets a nonzero first flag. The last flag is 1 for every member except the last one
// of a closed chain, which gets 0.
void CGeCombCurve3d::DrawNode(CDC* pDC, int, int) {
  const bool closed = IsClosed(0.01) != 0;
  int count = 0;
  ForEachCurve(m_CurveList, [&](CGeCurve3d*, int) { ++count; });
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int k) {
    c->DrawNode(pDC, k == 1 ? 1 : 0, closed && k == count ? 0 : 1);
  });
}

// In plan the ray origin must fall inside the 2D box grown by the ray radius. Members are tried in
// order, and the first hit ends the search.
int CGeCombCurve3d::Pick(CPickRay& ray, int filter) {
  if (filter && !(GetType() & ray.m_nTypeMask)) return 0;
  if (ray.m_b2D) {
    _tagBox2D box;
    GetBox2d(&box);
    const Position origin(ray.m_ptOrigin[0], ray.m_ptOrigin[1], ray.m_ptOrigin[2]);
    if (!origin.IsInBox(box, ray.m_dRadius)) return 0;
  }
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve3d* c = m_CurveList.GetNext(pos);
    if (c && c->Pick(ray, filter)) return 1;
  }
  return 0;
}

// Each sub-curve must lie in the plane (or on the line) found so far; straight pieces that
// are not parallel, or parallel but apart, fix the plane.
int CGeCombCurve3d::IsPlanar(double tol, double point[3], double vector[3]) {
  int r = 0;
  bool ok = true;
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    if (!ok) return;
    double p[3] = {0.0, 0.0, 0.0}, v[3] = {0.0, 0.0, 0.0};
    const int b = c->IsPlanar(tol, p, v);
    if (b == GE_PLANAR_NONE) {
      ok = false;
      return;
    }
    if (r == 0 || r == GE_PLANAR_POINT) {  // nothing with a direction yet
      // A point after a point keeps the first point.
      if (r == GE_PLANAR_POINT && b == GE_PLANAR_POINT) return;
      std::copy(p, p + 3, point);
      std::copy(v, v + 3, vector);
      r = b;
      return;
    }
    if (b == GE_PLANAR_POINT) {
      ok = r == GE_PLANAR_PLANE ? DistToPlane(p, point, vector) <= tol
                                : L3D_DistToPnt(point, vector, p) <= tol;
      return;
    }
    if (r == GE_PLANAR_LINE && b == GE_PLANAR_LINE) {
      double n[3];
      const double d[3] = {p[0] - point[0], p[1] - point[1], p[2] - point[2]};
      // Parallel pieces on one line stay straight; otherwise they span the plane.
      const bool parallel = V3D_IsParallel(vector, v, 0.001) != 0;
      if (parallel && L3D_DistToPnt(point, vector, p) <= tol) return;
      // Example: lines along x through the origin and through (0,1,0) are parallel and apart, so
      // the normal is x × d = z. When the cross product cannot be made unit, nothing changes.
      if (!V3D_VProductUnit(vector, parallel ? d : v, n)) return;
      std::copy(n, n + 3, vector);
      r = GE_PLANAR_PLANE;
      ok = DistToPlane(p, point, vector) <= tol;
    } else if (r == GE_PLANAR_LINE && b == GE_PLANAR_PLANE) {
      // The line must be perpendicular to the plane's normal and lie within tol of the plane. The
      // plane's normal then becomes the vector, while point stays the line's point.
      ok = std::fabs(V3D_Dot(vector, v)) <= 1e-6 && DistToPlane(point, p, v) <= tol;
      std::copy(v, v + 3, vector);
      r = GE_PLANAR_PLANE;
    } else if (r == GE_PLANAR_PLANE && b == GE_PLANAR_LINE) {
      ok = std::fabs(V3D_Dot(vector, v)) <= 1e-6 && DistToPlane(p, point, vector) <= tol;
    } else {
      // Two planes must have parallel normals, and the new plane's point must lie within tol of
      // the plane found so far.
      ok = V3D_IsParallel(vector, v, 0.001) && DistToPlane(p, point, vector) <= tol;
    }
  });
  return ok ? r : 0;
}

// ---- discretisation ----

void CGeCombCurve3d::Discrete(double tol, CStrP3D& str) {
  // Each member's cache is refilled at tol. A member with an empty cache is skipped.
  std::vector<const CStrP3D*> parts;
  int total = 0;
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) {
    c->DiscreteMe(tol);
    const int n = c->Disc().m_nCount;
    if (n <= 0 || !c->Disc().m_pPoints) return;
    // Example: caches of 5, 4 and 3 points give 5 + 3 + 2 = 10 points in all.
    total += parts.empty() ? n : n - 1;  // each later piece repeats the previous end
    parts.push_back(&c->Disc());
  });
  str.Clear();
  // When Create fails, str stays cleared, but it still gets a box.
  if (total > 0 && str.Create(total, false, false)) {
    int at = 0;
    for (size_t i = 0; i < parts.size(); ++i)
      for (int j = i == 0 ? 0 : 1; j < parts[i]->m_nCount; ++j)
        std::copy(parts[i]->m_pPoints[j], parts[i]->m_pPoints[j] + 3, str.m_pPoints[at++]);
  }
  str.CalcBox();
}

// Nested combined curves pass the call on to their own members. Other members use their own
// DiscreteToElement.
void CGeCombCurve3d::DiscreteToElement(CGeCurve3dList* list) {
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->DiscreteToElement(list); });
}

// ---- evaluation ----

int CGeCombCurve3d::GetSegmentCount() { return static_cast<int>(m_CurveList.GetCount()); }

void CGeCombCurve3d::GetStartPoint(double p[3]) {
  // When the list has no member, p is left unwritten.
  if (CGeCurve3d* c = GetSubCurve(1)) c->GetStartPoint(p);
}

void CGeCombCurve3d::GetEndPoint(double p[3]) {
  // When the tail entry is null, p is left unwritten, even if earlier members exist.
  if (!m_CurveList.IsEmpty())
    if (CGeCurve3d* c = m_CurveList.GetTail()) c->GetEndPoint(p);
}

void CGeCombCurve3d::GetStartTanVec(double v[3]) {
  if (!m_CurveList.IsEmpty())
    if (CGeCurve3d* c = m_CurveList.GetHead()) c->GetStartTanVec(v);
}

void CGeCombCurve3d::GetEndTanVec(double v[3]) {
  if (!m_CurveList.IsEmpty())
    if (CGeCurve3d* c = m_CurveList.GetTail()) c->GetEndTanVec(v);
}

// Examples: t 0.4 gives u 0.4 on segment 1; t 1 gives u 1 on segment 1; t 2.25 gives u 0.25 on
// segment 2; t 3 gives u 0 on segment 3. A negative or NaN t returns null.
CGeCurve3d* CGeCombCurve3d::Locate(double t, int k, double& u, int& seg) {
  CGeCurve3d* c = GetSubCurve(k);
  if (!c || !(t >= 0.0)) return nullptr;
  // Up to 1 the sub-curve's own parameter, so that 1 is its end rather than the start of a
  // segment 1.
  if (t <= 1.0) {
    u = t;
    seg = 1;
  } else {
    const double whole = std::floor(t);
    u = t - whole;
    seg = static_cast<int>(whole);
  }
  return c;
}

// A polyline reads its segment from the integer part of its own parameter, which the fraction
// handed on here never has: it is asked on the segment directly, as Ev2Der asks it.
void CGeCombCurve3d::GetPointAt(double t, double p[3], int k) {
  double u;
  int seg;
  CGeCurve3d* c = Locate(t, k, u, seg);
  if (!c) return;
  if (c->GetType() == GE_TYPE_POLYLINE3D)
    static_cast<CGePolyline3d*>(c)->PointOnSegment(seg, u, p);
  else
    c->GetPointAt(u, p, seg);
}

void CGeCombCurve3d::GetTanVecAt(double t, double p[3], double v[3], int k) {
  double u;
  int seg;
  CGeCurve3d* c = Locate(t, k, u, seg);
  if (!c) return;
  if (c->GetType() == GE_TYPE_POLYLINE3D)
    static_cast<CGePolyline3d*>(c)->TanVecOnSegment(seg, u, p, v);
  else
    c->GetTanVecAt(u, p, v, seg);
}

void CGeCombCurve3d::Ev2Der(double t, double p[3], double d1[3], double d2[3], unsigned k) {
  double u;
  int seg;
  if (CGeCurve3d* c = Locate(t, static_cast<int>(k), u, seg))
    c->Ev2Der(u, p, d1, d2, static_cast<unsigned>(seg));
}

// Null entries keep their mirrored place in the list.
void CGeCombCurve3d::Reverse() {
  MakeDisc();
  // Each piece turns round and the order turns round with it, so the chain stays linked.
  CGeCurve3dList reversed(10);
  while (!m_CurveList.IsEmpty()) {
    CGeCurve3d* c = m_CurveList.RemoveHead();
    if (c) c->Reverse();
    reversed.AddHead(c);
  }
  // The list is empty at this point, so the reversed entries become the whole list.
  m_CurveList.AddTail(&reversed);
  // The base class then reverses this curve's own cache.
  CGeCurve3d::Reverse();
}

// Returns the number of the member that holds the length, with t and seg as that member's EvParam
// sets them. It returns 0 when no member holds it, and then t and seg are left unchanged.
int CGeCombCurve3d::EvParam(double length, double& t, unsigned& seg) {
  const double total = EvTotalArcLength();
  if (IsClosed(0.01) && total > 0.0) {
    if (length > total) {
      // The same as taking the length off while it exceeds the total, without the loop.
      const double r = std::fmod(length, total);
      // Example: with a total of 10, a length of 25 becomes 5, and a length of 20 becomes 10
      // rather than 0.
      length = r > 0.0 ? r : total;
    }
  } else if (length > total) {
    length = total;
  }
  double before = 0.0;
  int found = 0;
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int k) {
    if (found) return;
    const double own = c->EvTotalArcLength();
    // The test is strict. A length equal to the total, which the clamp can give, fits no member.
    if (length < before + own) {
      c->EvParam(length - before, t, seg);
      found = k;
    }
    before += own;
  });
  return found;
}

// Fills a new[] array of count + 1 cumulative length fractions, and the caller frees it. Null
// entries count here with length 0.
int CGeCombCurve3d::GetSplitParam(double*& params) {
  const int count = static_cast<int>(m_CurveList.GetCount());
  params = new double[size_t(count) + 1];
  std::vector<double> lengths;
  double total = 0.0;
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve3d* c = m_CurveList.GetNext(pos);
    lengths.push_back(c ? c->EvTotalArcLength() : 0.0);
    total += lengths.back();
  }
  params[0] = 0.0;
  double acc = 0.0;
  for (int i = 0; i < count; ++i) {
    acc += lengths[size_t(i)];
    // Example: member lengths 2, 3 and 5 give 0, 0.2, 0.5 and 1. With a zero total, every inner
    // entry is 0.
    params[i + 1] = total > 0.0 ? acc / total : 0.0;
  }
  // Forced to 1 so that the last entry is 1 even when the total is zero.
  params[count] = 1.0;
  return count + 1;
}

// pieces[0] gets the members before k plus the front part of member k. pieces[1] gets the back
// part plus the members after k. Each piece is new and owned by the caller, or null when it is
// empty. Invalid input returns early and leaves pieces unwritten.
void CGeCombCurve3d::Split(double t, CGeCurve3d* pieces[2], int k) {
  MakeDisc();
  if (!pieces || k <= 0 || k > m_CurveList.GetCount() || !(t >= 0.0)) return;
  CGeCurve3d* sub = GetSubCurve(k);
  if (!sub) return;
  CGeCurve3d* parts[2] = {nullptr, nullptr};
  if (sub->GetType() == GE_TYPE_POLYLINE3D) {
    const int n = static_cast<CGePolyline3d*>(sub)->m_nCount;
    // For a polyline, t runs from 1 to its count. Example: with 5 vertices, t 2.5 splits segment 2
    // at 0.5, t ≥ 5 − 1e-6 sends the whole polyline to the first piece, and t below 1.000001 sends
    // it to the second.
    if (t >= n - 1e-6) {
      parts[0] = sub->Copy();
    } else if (t < 1.000001) {
      parts[1] = sub->Copy();
    } else {
      const double s = std::floor(t);
      sub->Split(t - s, parts, static_cast<int>(s));
    }
  } else {
    double u;
    int seg;
    Locate(t, k, u, seg);
    sub->Split(u, parts, seg);
  }
  auto* first = new CGeCombCurve3d;
  auto* second = new CGeCombCurve3d;
  bool after = false;
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int i) {
    if (i == k) {
      after = true;
      return;
    }
    if (CGeCurve3d* cc = c->Copy()) (after ? second : first)->m_CurveList.AddTail(cc);
  });
  if (parts[0]) first->m_CurveList.AddTail(parts[0]);
  if (parts[1]) second->m_CurveList.AddHead(parts[1]);
  // An empty piece is deleted and reported as null, so a split at either end yields one piece.
  for (CGeCombCurve3d** piece : {&first, &second}) {
    if ((*piece)->m_CurveList.IsEmpty()) {
      delete *piece;
      *piece = nullptr;
    } else {
      (*piece)->CalcBox();
    }
  }
  pieces[0] = first;
  pieces[1] = second;
}

// ---- transforms ----

template <class Op>
void CGeCombCurve3d::ReplaceEach(Op op) {
  MakeDisc();
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    const POSITION at = pos;
    CGeCurve3d* c = m_CurveList.GetNext(pos);
    if (!c) continue;
    CGeShape3d* r = op(c);
    if (!r || r == c) continue;
    auto* curve = dynamic_cast<CGeCurve3d*>(r);
    if (!curve) {
      delete r;
      continue;
    }
    m_CurveList.SetAt(at, curve);
    delete c;
  }
}

// The base operation maps this curve's own cache and sets m_box from it. CalcBox then runs after
// it, so the member union is the box that remains.
template <class Op>
void CGeCombCurve3d::Finish(Op cacheOp) {
  cacheOp();
  CalcBox();
}

void CGeCombCurve3d::Translate(const double v[2]) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Translate(v); });
  Finish([&] { CGeCurve3d::Translate(v); });
}

void CGeCombCurve3d::Translate3D(const double v[3]) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Translate3D(v); });
  Finish([&] { CGeCurve3d::Translate3D(v); });
}

void CGeCombCurve3d::Rotate(const double c[2], double angle) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* s, int) { s->Rotate(c, angle); });
  Finish([&] { CGeCurve3d::Rotate(c, angle); });
}

void CGeCombCurve3d::Rotate3D(const double p[3], const double axis[3], double angle) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Rotate3D(p, axis, angle); });
  Finish([&] { CGeCurve3d::Rotate3D(p, axis, angle); });
}

void CGeCombCurve3d::Mirror(const double p[2], const double q[2]) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Mirror(p, q); });
  Finish([&] { CGeCurve3d::Mirror(p, q); });
}

CGeShape3d* CGeCombCurve3d::Shift(const double p[2], const double q[2]) {
  MakeDisc();
  ReplaceEach([&](CGeCurve3d* c) { return c->Shift(p, q); });
  Finish([&] { CGeCurve3d::Shift(p, q); });
  // This curve is always changed in place, so it returns itself.
  return this;
}

CGeShape3d* CGeCombCurve3d::Scale(const double base[2], const double f[2]) {
  MakeDisc();
  ReplaceEach([&](CGeCurve3d* c) { return c->Scale(base, f); });
  Finish([&] { CGeCurve3d::Scale(base, f); });
  return this;
}

CGeShape3d* CGeCombCurve3d::Scale3D(const double base[3], const double f[3]) {
  MakeDisc();
  ReplaceEach([&](CGeCurve3d* c) { return c->Scale3D(base, f); });
  Finish([&] { CGeCurve3d::Scale3D(base, f); });
  return this;
}

void CGeCombCurve3d::Mirror3D(const double p[3], const double q[3]) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Mirror3D(p, q); });
  Finish([&] { CGeCurve3d::Mirror3D(p, q); });
}

void CGeCombCurve3d::Transform(const _rect_fm3d* frame) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Transform(frame); });
  Finish([&] { CGeCurve3d::Transform(frame); });
}

void CGeCombCurve3d::Transform(const double m[4][4]) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->Transform(m); });
  Finish([&] { CGeCurve3d::Transform(m); });
}

void CGeCombCurve3d::TransformLocal(const _rect_fm3d* frame) {
  MakeDisc();
  ForEachCurve(m_CurveList, [&](CGeCurve3d* c, int) { c->TransformLocal(frame); });
  Finish([&] { CGeCurve3d::TransformLocal(frame); });
}
