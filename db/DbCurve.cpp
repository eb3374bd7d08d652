/*
 * Implements three database entities that each own geometry (one 2D curve, a list of 2D curves,
 * one 3D curve), plus helpers shared by entities built on a 3D curve and builders of rubber-band
 * entities. Each entity deletes its geometry when destroyed. Drawing wraps the geometry's own draw
 * in a CDbDrawMode or CDbDrawModeGL scope, which sets the pen or colour and restores it when the
 * scope ends. The 2D entities keep the DB_KIND_CLOSED bit in step with their curves. The 3D box of
 * a 2D entity is its 2D box laid flat at z = 0.
 */
#include "db/DbCurve.h"

#include <cmath>
#include <memory>

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/GePolyline.h"
#include "geometry/shapes2d/PickRay.h"
#include "geometry/shapes2d/ShapeListUtil.h"
#include "db/DbEntityOps.h"
#include "geometry/shapes3d/GeCurve3d.h"

IMPLEMENT_SERIAL(CDbCurve, CDbEntity, DB_SCHEMA)
IMPLEMENT_SERIAL(CDbCurveList, CDbEntity, DB_SCHEMA)
IMPLEMENT_SERIAL(CDbCurve3d, CDbEntity, DB_SCHEMA)

namespace {

// A null curve counts as open; closure is judged within DB_CLOSED_TOL.
bool IsClosedCurve(CGeCurve* curve) { return curve && curve->IsClosed(DB_CLOSED_TOL); }

// An invalid 2D box gives an empty 3D box; otherwise the box is flat, e.g. (1,2)-(5,7) becomes
// (1,2,0)-(5,7,0).
void Box3dOf2d(const _tagBox2D& b, _tagBox3D* box) {
  BOX3D_Init0(box);
  if (!BOX2D_IsValid(&b)) return;
  const double lo[3] = {b.min[0], b.min[1], 0.0}, hi[3] = {b.max[0], b.max[1], 0.0};
  BOX3D_Init(box, lo);
  BOX3D_Extend(box, hi);
}

// Moves by to - from, e.g. from (1,1) to (4,3) moves by (3,2).
void Shift2d(CGeShape2d* shape, const double from[2], const double to[2]) {
  const double v[2] = {to[0] - from[0], to[1] - from[1]};
  shape->Translate(v);
}

// A null pointer counts as not finite, so the builders below refuse it.
bool Finite2(const double p[2]) { return p && std::isfinite(p[0]) && std::isfinite(p[1]); }

}  // namespace

// ---- one 2D curve ----

CDbCurve::CDbCurve() : m_pCurve(nullptr) {}

// Going through SetCurve sets the closed bit from the start.
CDbCurve::CDbCurve(CGeCurve* curve) : m_pCurve(nullptr) { SetCurve(curve); }

CDbCurve::~CDbCurve() { delete m_pCurve; }

void CDbCurve::SetCurve(CGeCurve* curve) {
  // The guard keeps a second set of the same curve from deleting the curve it then stores; any
  // other old curve is freed, and the new one is owned from here on.
  if (curve != m_pCurve) delete m_pCurve;
  m_pCurve = curve;
  // Only the closed bit changes; the other kind bits stay. A null curve clears it.
  SetKind(IsClosedCurve(curve) ? (GetKind() | DB_KIND_CLOSED) : (GetKind() & ~DB_KIND_CLOSED));
}

void CDbCurve::Serialize(CArchive& ar) {
  CDbEntity::Serialize(ar);
  // The common part is handled before the curve, so reading follows the same order as writing.
  dbSerializeOwned(ar, m_pCurve);
}

CDbCurve* CDbCurve::Copy() const { return dbCopyWithShape(*this, &CDbCurve::m_pCurve); }

void CDbCurve::Draw(CDC* pDC, int nMode) {
  if (!pDC || !m_pCurve) return;
  // The scope must outlive the curve's draw: its destructor puts the previous pen and mix mode
  // back.
  CDbDrawMode mode(pDC, nMode, m_crColor);
  m_pCurve->Draw(pDC, 0);
}

void CDbCurve::DrawGL(COpenGLDC* pDC, int nMode) {
  if (!pDC || !m_pCurve) return;
  CDbDrawModeGL mode(pDC, nMode, m_crColor);
  m_pCurve->DrawGL(pDC, nMode);
}

// Without a curve nothing is hit.
int CDbCurve::Pick(CPickRay& ray) { return m_pCurve ? m_pCurve->Pick(ray, 0) : 0; }

void CDbCurve::Translate(const double from[2], const double to[2]) {
  if (m_pCurve) Shift2d(m_pCurve, from, to);
}

void CDbCurve::GetBox(_tagBox2D* box) {
  if (!box) return;
  // Starting empty means an entity without a curve reports an empty box.
  BOX2D_Init0(box);
  if (m_pCurve) m_pCurve->GetBox2d(box);
}

void CDbCurve::GetBox3D(_tagBox3D* box) {
  if (!box) return;
  _tagBox2D b;
  GetBox(&b);
  Box3dOf2d(b, box);
}

// ---- a list of 2D curves ----

CDbCurveList::CDbCurveList() = default;

CDbCurveList::~CDbCurveList() { geDelCurveList(&m_CurveList); }

// A null curve is ignored and the list owns the rest. The closed bit is only ever set here, never
// cleared, so one closed curve marks the whole list closed.
void CDbCurveList::AddCurve(CGeCurve* curve) {
  if (!curve) return;
  m_CurveList.AddTail(curve);
  if (IsClosedCurve(curve)) SetKind(GetKind() | DB_KIND_CLOSED);
}

void CDbCurveList::Serialize(CArchive& ar) {
  CDbEntity::Serialize(ar);
  if (ar.IsStoring()) {
    m_CurveList.Serialize(ar);
  } else {
    // Old curves are freed first, so loading replaces the list instead of appending to it.
    geDelCurveList(&m_CurveList);
    // The list holds curves only: null entries a file may carry are left out.
    AfxReadOwnedObjects<CGeCurve>(ar, m_CurveList, AfxNullEntry::skip);
  }
}

// All or nothing: if any curve fails to copy, null is returned and the unique_ptr deletes the
// partial copy, whose destructor frees the curves already copied.
CDbCurveList* CDbCurveList::Copy() const {
  auto copy = std::make_unique<CDbCurveList>();
  copy->CopyEntityPart(*this);
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    CGeCurve* c = m_CurveList.GetNext(pos)->Copy();
    if (!c) return nullptr;
    copy->m_CurveList.AddTail(c);
  }
  return copy.release();
}

void CDbCurveList::Draw(CDC* pDC, int nMode) {
  if (!pDC) return;
  // One scope serves the whole list, so every curve draws with the same pen.
  CDbDrawMode mode(pDC, nMode, m_crColor);
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) m_CurveList.GetNext(pos)->Draw(pDC, 0);
}

void CDbCurveList::DrawGL(COpenGLDC* pDC, int nMode) {
  if (!pDC) return;
  CDbDrawModeGL mode(pDC, nMode, m_crColor);
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) m_CurveList.GetNext(pos)->DrawGL(pDC, nMode);
}

// The loop does not stop at the first hit: every curve is asked, and the result is 1 if any of
// them hit.
int CDbCurveList::Pick(CPickRay& ray) {
  int hit = 0;
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;)
    if (m_CurveList.GetNext(pos)->Pick(ray, 0)) hit = 1;
  return hit;
}

void CDbCurveList::Translate(const double from[2], const double to[2]) {
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) Shift2d(m_CurveList.GetNext(pos), from, to);
}

// The union of the curves' valid boxes. An empty list, or one whose curves are all without a box,
// gives an empty box.
void CDbCurveList::GetBox(_tagBox2D* box) {
  if (!box) return;
  BOX2D_Init0(box);
  for (POSITION pos = m_CurveList.GetHeadPosition(); pos;) {
    _tagBox2D b;
    m_CurveList.GetNext(pos)->GetBox2d(&b);
    if (BOX2D_IsValid(&b)) BOX2D_Union(box, &b);
  }
}

void CDbCurveList::GetBox3D(_tagBox3D* box) {
  if (!box) return;
  _tagBox2D b;
  GetBox(&b);
  Box3dOf2d(b, box);
}

// ---- one 3D curve ----

CDbCurve3d::CDbCurve3d() : m_pCurve(nullptr) {}

// Takes ownership directly; unlike CDbCurve, no kind bit is set.
CDbCurve3d::CDbCurve3d(CGeCurve3d* curve) : m_pCurve(curve) {}

CDbCurve3d::~CDbCurve3d() { delete m_pCurve; }

void CDbCurve3d::Serialize(CArchive& ar) {
  CDbEntity::Serialize(ar);
  dbSerializeOwned(ar, m_pCurve);
}

CDbCurve3d* CDbCurve3d::Copy() const { return dbCopyWithShape(*this, &CDbCurve3d::m_pCurve); }

void CDbCurve3d::Draw(CDC* pDC, int nMode) { dbDrawCurve3d(m_pCurve, pDC, nMode, m_crColor); }

void CDbCurve3d::DrawGL(COpenGLDC* pDC, int nMode) { dbDrawCurve3dGL(m_pCurve, pDC, nMode, m_crColor); }

int CDbCurve3d::Pick(CPickRay& ray) { return m_pCurve ? m_pCurve->Pick(ray, 0) : 0; }

void CDbCurve3d::Translate(const double from[2], const double to[2]) { dbMoveCurve3d(m_pCurve, from, to); }

void CDbCurve3d::GetBox(_tagBox2D* box) { dbCurve3dBox(m_pCurve, box); }

void CDbCurve3d::GetBox3D(_tagBox3D* box) { dbCurve3dBox3D(m_pCurve, box); }

// ---- helpers of the 3D-curve entities ----

void dbDrawCurve3d(CGeCurve3d* curve, CDC* pDC, int nMode, uint32_t color) {
  if (!pDC || !curve) return;
  CDbDrawMode mode(pDC, nMode, color);
  // Mode 1 of the curve keeps the pen selected here.
  curve->Draw(pDC, 1);
}

void dbDrawCurve3dGL(CGeCurve3d* curve, COpenGLDC* pDC, int nMode, uint32_t color) {
  if (!pDC || !curve) return;
  CDbDrawModeGL mode(pDC, nMode, color);
  curve->DrawGL(pDC, nMode);
}

void dbMoveCurve3d(CGeCurve3d* curve, const double from[2], const double to[2]) {
  if (!curve) return;
  // The z part of the move is 0, so only x and y change.
  const double v[3] = {to[0] - from[0], to[1] - from[1], 0.0};
  curve->Translate3D(v);
}

// Lays the 3D box onto the xy plane, e.g. (0,0,-5)-(10,4,2) gives (0,0)-(10,4). A null curve or an
// invalid 3D box leaves it empty.
void dbCurve3dBox(CGeCurve3d* curve, _tagBox2D* box) {
  if (!box) return;
  BOX2D_Init0(box);
  if (!curve) return;
  _tagBox3D b;
  curve->GetBox(&b);
  if (BOX3D_IsValid(&b)) BOX2D_Init(box, b.min, b.max);
}

void dbCurve3dBox3D(CGeCurve3d* curve, _tagBox3D* box) {
  if (!box) return;
  BOX3D_Init0(box);
  // Starts empty, so a null curve gives an empty box.
  if (curve) curve->GetBox(box);
}

// ---- rubber bands ----

CDbCurve* dbGenLine(const double p1[2], const double p2[2]) {
  // Null for a null or non-finite point; otherwise the caller owns the new entity.
  if (!Finite2(p1) || !Finite2(p2)) return nullptr;
  return new CDbCurve(new CGeLine(p1, p2));
}

CDbCurve* dbGenArcCSE(const double centre[2], const double p1[2], const double p2[2], int ccw) {
  if (!Finite2(centre) || !Finite2(p1) || !Finite2(p2)) return nullptr;
  auto arc = std::make_unique<CGeArc>();
  // If the arc cannot be built from these points, the unique_ptr frees it and null is returned.
  if (!arc->CreateCSE(centre, p1, p2, ccw ? 1 : 0)) return nullptr;
  return new CDbCurve(arc.release());
}

CDbCurve* dbGenRect(const double p1[2], const double p2[2]) {
  if (!Finite2(p1) || !Finite2(p2)) return nullptr;
  // Five points, the last repeating the first so the outline closes, e.g. p1 (0,0) and p2 (4,3)
  // give (0,0),(4,0),(4,3),(0,3),(0,0). The corners are right whichever way the two points lie.
  auto* rect = new CGePolyline(5);
  const double corners[5][2] = {
      {p1[0], p1[1]}, {p2[0], p1[1]}, {p2[0], p2[1]}, {p1[0], p2[1]}, {p1[0], p1[1]}};
  for (int i = 0; i < 5; ++i) {
    rect->SWPoints()[i][0] = corners[i][0];
    rect->SWPoints()[i][1] = corners[i][1];
  }
  // The points were written straight into the polyline's array, so its box is computed only now,
  // before the entity is built.
  rect->CalcBox2d();
  return new CDbCurve(rect);
}
