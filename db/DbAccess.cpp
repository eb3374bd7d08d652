/*
 * Holds the selection set, the undo manager and the change handler as file-level globals, and
 * routes edits through them. An action goes to the manager when there is one. Every edit ends in
 * dbNotifyChange, which first trims the selection against the registered database and then calls
 * the handler.
 */
#include "db/DbAccess.h"

#include <cmath>
#include <memory>

#include "db/Action.h"
#include "db/DBase.h"
#include "db/Selector.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/ViewState.h"

namespace {

CSelector* g_selector = nullptr;
std::unique_ptr<CActManager> g_manager;
const void* g_changeOwner = nullptr;
std::function<void()> g_changeHandler;

}  // namespace

CSelector* gGetSelector() { return g_selector; }
void gSetSelector(CSelector* selector) { g_selector = selector; }

CActManager* gGetActManager() { return g_manager.get(); }

void kxCreateAllManager() {
  if (!g_manager) g_manager = std::make_unique<CActManager>();
}

void kxClearAllManager() { g_manager.reset(); }

int kxInsertActionIntoManager(CAction* action) {
  if (!action) return 0;
  CDBase* db = gGetDBase();
  if (g_manager && db) {
    g_manager->Insert(action, db);
    dbNotifyChange();
    return 1;
  }
  // No history to keep it in: the edit still happens, it just cannot be undone.
  std::unique_ptr<CAction> owned(action);
  if (!db) return -1;
  owned->Do(db);
  dbNotifyChange();
  return 0;
}

void dbSetChangeHandler(const void* owner, std::function<void()> handler) {
  g_changeOwner = owner;
  g_changeHandler = std::move(handler);
}

void dbClearChangeHandler(const void* owner) {
  // A clear from a stale owner is ignored, so it cannot remove a handler set since.
  if (g_changeOwner != owner) return;
  g_changeOwner = nullptr;
  g_changeHandler = nullptr;
}

void dbNotifyChange() {
  // The selection is trimmed first, so the handler already sees it trimmed.
  if (CDBase* db = gGetDBase(); db && g_selector) g_selector->DropProtected(*db);
  if (g_changeHandler) g_changeHandler();
}

BOOL dbIsEditable(const CDbEntity* entity) {
  if (!entity) return FALSE;
  if (const CDBase* db = gGetDBase()) return db->IsEditable(entity) ? TRUE : FALSE;
  return entity->IsVisible() && !entity->IsLocked();
}

void kxClearSelSet(CDC* pDC) {
  if (g_selector) g_selector->ClearAll(pDC);
}

void dbSetViewRange(const _tagBox2D& box) {
  CVurode* view = gGetVurode();
  if (!view || !BOX2D_IsValid(&box)) return;
  for (int i = 0; i < 2; ++i)
    if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i])) return;
  const CRect rect = view->GetViewRect();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const double w = box.max[0] - box.min[0], h = box.max[1] - box.min[1];
  constexpr double kFill = 0.9;  // 5% margin each side
  // World units per pixel: the box's tighter direction fills the view.
  const double scale = std::max(w / (rect.Width() * kFill), h / (rect.Height() * kFill));
  if (scale > 0.0 && std::isfinite(scale)) view->SetScale(scale);
  view->SetOrigin((box.min[0] + box.max[0]) / 2, (box.min[1] + box.max[1]) / 2);
}
