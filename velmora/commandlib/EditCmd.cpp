/*
 * Provides what editing commands share. CRubberBand holds temporary entities drawn in XOR mode
 * while the pointer moves. CEditCmd keeps that band in step with sleep, cancel and repaint,
 * commits actions and makes curve entities. Free functions pick, box-select, delete and rotate
 * entities. Picking and box selection walk the database's entity list in order, filtered by
 * cmdIsSelectable.
 */
#include "velmora/commandlib/EditCmd.h"

#include "db/Action.h"
#include "db/DBase.h"
#include "db/DbAccess.h"
#include "db/DbCurve.h"
#include "db/Selector.h"
#include "geometry/shapes2d/GeCurve.h"
#include "geometry/shapes2d/PickRay.h"
#include "platform/numora/Box.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/ViewState.h"
#include "velmora/ordvale/GLView.h"

#include <algorithm>
#include <cmath>

// ---- rubber band ----

void CRubberBand::Draw(CCommand& cmd) {
  // XOR drawing undoes itself, so drawing the same entities twice removes them, and Erase relies
  // on that. Without a device context, an overlay redraw is requested instead, and OnDraw then
  // paints the band.
  CDC* dc = cmd.GetDC();
  if (!dc) {
    CCommand::RedrawOverlay();
    return;
  }
  for (auto& e : m_entities) e->Draw(dc, DB_DRAW_XOR);
  cmd.ReleaseDC(dc);
}

// The old shape is erased first, so only the current one shows. Null entries are skipped, and the
// band owns what it keeps.
void CRubberBand::Show(CCommand& cmd, std::vector<std::unique_ptr<CDbEntity>> entities) {
  Erase(cmd);
  for (auto& e : entities)
    if (e) m_entities.push_back(std::move(e));
  Draw(cmd);
}

void CRubberBand::Show(CCommand& cmd, CDbEntity* entity) {
  std::vector<std::unique_ptr<CDbEntity>> list;
  // The raw pointer passes into a unique_ptr here. A null one is dropped by the other Show.
  list.emplace_back(entity);
  Show(cmd, std::move(list));
}

void CRubberBand::Erase(CCommand& cmd) {
  // With an empty band nothing is drawn, so no stray XOR pass happens.
  if (m_entities.empty()) return;
  Draw(cmd);
  m_entities.clear();
}

// Redraw repaints the band during a view repaint without changing what it holds.
void CRubberBand::Redraw(CDC* dc) {
  if (!dc) return;
  for (auto& e : m_entities) e->Draw(dc, DB_DRAW_XOR);
}

void CRubberBand::RedrawGL(COpenGLDC* dc) {
  if (!dc) return;
  // Inverting, as on the device context: the band shows over the paper and over entities alike.
  for (auto& e : m_entities) e->DrawGL(dc, DB_DRAW_XOR);
}

// ---- command base ----

void CEditCmd::Sleep() {
  // The band is erased before sleeping, so no XOR traces stay on screen while the command waits.
  m_band.Erase(*this);
  CCommand::Sleep();
}

void CEditCmd::OnDraw(CDC* dc, int) { m_band.Redraw(dc); }

void CEditCmd::OnDraw(COpenGLDC* dc, int) { m_band.RedrawGL(dc); }

int CEditCmd::Cancel() {
  m_band.Erase(*this);
  return CCommand::Cancel();
}

// Only a CGLView is asked to redraw. Any other view is left alone.
void CEditCmd::Repaint() {
  if (auto* view = dynamic_cast<CGLView*>(gGetView())) view->RequestRedraw();
}

// Commit takes ownership. A null or empty action, or one with no database, is deleted here and
// FALSE is returned.
BOOL CEditCmd::Commit(CAction* action) {
  std::unique_ptr<CAction> owned(action);
  if (!owned || owned->IsEmpty() || !gGetDBase()) return FALSE;
  if (kxInsertActionIntoManager(owned.release()) < 0) return FALSE;
  Repaint();
  return TRUE;
}

// The entity goes on the current layer when the global settings exist.
CDbEntity* CEditCmd::NewCurveEntity(CGeCurve* curve) {
  if (!curve) return nullptr;
  auto* entity = new CDbCurve(curve);
  if (const CKXGlobal* global = gGetKXGlobal()) entity->SetLayerID(global->GetCurrentLayerID());
  return entity;
}

// ---- selection helpers ----

BOOL cmdIsSelectable(CDBase* db, CDbEntity* entity) {
  // System entities and aid lines are never selectable. With a database, its IsEditable decides;
  // without one, the entity must be visible and unlocked.
  if (!entity || entity->IsSystem() || entity->GetType() == DB_ENT_AIDLINE) return FALSE;
  // An entity on a layer the database does not know stays pickable (it is drawn too).
  if (db) return db->IsEditable(entity) ? TRUE : FALSE;
  return entity->IsVisible() && !entity->IsLocked();
}

CDbEntity* cmdPickEntity(CDBase* db, const Position& pos) {
  if (!db) return nullptr;
  CDbEntity* best = nullptr;
  double bestDist = 0.0;
  const CDbEntityList& list = db->GetEntityList();
  for (POSITION p = list.GetHeadPosition(); p;) {
    CDbEntity* e = list.GetNext(p);
    if (!cmdIsSelectable(db, e)) continue;
    // Each entity gets a fresh ray, because Pick writes the distances into it.
    CPickRay ray(pos);
    if (!e->Pick(ray)) continue;
    const double d = ray.m_b2D ? ray.m_dDist2D : ray.m_dDist3D;
    // Later entities lie on top: they win ties.
    if (!best || d <= bestDist) {
      best = e;
      bestDist = d;
    }
  }
  return best;
}

namespace {

// Whether the segment a-b meets the box.
bool SegmentMeetsBox(const double a[2], const double b[2], const _tagBox2D& box) {
  // Only whether the clip succeeds matters; the parameters t0 and t1 are not used.
  double t0, t1;
  return ClipSegmentToBox(a[0], a[1], b[0], b[1], box.min[0], box.min[1], box.max[0], box.max[1],
                          t0, t1) != FALSE;
}

bool CurveMeetsBox(CGeCurve* curve, const _tagBox2D& box) {
  if (!curve || !curve->SWPoints()) return false;
  const int n = curve->SWCount();
  // A single-point curve is tested as a point. n points otherwise give n - 1 segments.
  if (n == 1) return BOX2D_IsPtIn(&box, curve->SWPoints()[0], 0.0) != 0;
  for (int i = 0; i + 1 < n; ++i)
    if (SegmentMeetsBox(curve->SWPoints()[i], curve->SWPoints()[i + 1], box)) return true;
  return false;
}

// Whether the entity's drawn outline meets the box; entities that are not plain curves count
// by their boxes.
bool EntityMeetsBox(CDbEntity* e, const _tagBox2D& box) {
  if (auto* c = dynamic_cast<CDbCurve*>(e)) return CurveMeetsBox(c->GetCurve(), box);
  if (auto* l = dynamic_cast<CDbCurveList*>(e)) {
    CGeCurveList& curves = l->GetCurveList();
    for (POSITION p = curves.GetHeadPosition(); p;)
      if (CurveMeetsBox(curves.GetNext(p), box)) return true;
    return false;
  }
  _tagBox2D eb;
  e->GetBox(&eb);
  return BOX2D_IsValid(&eb) && BOX2D_IsInt(&eb, &box, 0.0);
}

}  // namespace

// An entity whose box lies inside the selection box is always taken. With crossing, an entity
// whose outline meets the box is taken too. Trace: box (0,0)-(10,10) and line (5,5)-(20,5) give a
// box that is not contained, but its segment clips, so it is found.
std::vector<CDbEntity*> cmdEntitiesInBox(CDBase* db, const _tagBox2D& box, BOOL crossing) {
  std::vector<CDbEntity*> found;
  if (!db || !BOX2D_IsValid(&box)) return found;
  const CDbEntityList& list = db->GetEntityList();
  for (POSITION p = list.GetHeadPosition(); p;) {
    CDbEntity* e = list.GetNext(p);
    if (!cmdIsSelectable(db, e)) continue;
    _tagBox2D eb;
    e->GetBox(&eb);
    if (!BOX2D_IsValid(&eb)) continue;
    const bool inside = BOX2D_IsContain(&box, &eb, 0.0) != 0;
    if (inside || (crossing && EntityMeetsBox(e, box))) found.push_back(e);
  }
  return found;
}

// Only editable entities are deleted. If none are editable, FALSE is returned and the selection
// stays.
BOOL cmdDeleteSelection() {
  CSelector* sel = gGetSelector();
  if (!sel || sel->IsEmpty() || !gGetDBase()) return FALSE;
  auto action = std::make_unique<CAction>(1, CString(L"Delete"));
  const CDbEntityList& list = sel->GetList();
  for (POSITION p = list.GetHeadPosition(); p;) {
    CDbEntity* e = list.GetNext(p);
    if (dbIsEditable(e)) action->AddDelEnt(e);
  }
  if (action->IsEmpty()) return FALSE;
  // The selection is cleared before the action is handed over, so it no longer lists the entities
  // being deleted.
  sel->RemoveAll(1);
  if (kxInsertActionIntoManager(action.release()) < 0) return FALSE;
  if (auto* view = dynamic_cast<CGLView*>(gGetView())) view->RequestRedraw();
  return TRUE;
}

// A curve list reports TRUE only when it has curves. Any other entity type is left unrotated and
// gives FALSE.
BOOL cmdRotateEntity(CDbEntity* entity, const double centre[2], double angle) {
  if (auto* c = dynamic_cast<CDbCurve*>(entity)) {
    if (!c->GetCurve()) return FALSE;
    c->GetCurve()->Rotate(centre, angle);
    return TRUE;
  }
  if (auto* l = dynamic_cast<CDbCurveList*>(entity)) {
    CGeCurveList& curves = l->GetCurveList();
    for (POSITION p = curves.GetHeadPosition(); p;) curves.GetNext(p)->Rotate(centre, angle);
    return !curves.IsEmpty();
  }
  return FALSE;
}
