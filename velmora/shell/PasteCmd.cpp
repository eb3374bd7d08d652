/*
 * Runs the paste command. StartUp loads the clipboard's entities into m_pasted and takes their
 * centre as the base point. Each mouse move rebuilds m_preview as translated copies, and a click
 * or typed point moves the loaded entities themselves and hands them to the undo manager as one
 * action. m_pasted owns what it holds until Commit empties it into that action. m_preview holds
 * only copies, which are deleted before each rebuild and on Sleep, Cancel and destruction. With a
 * device context, previews are drawn at once; without one, OnDraw draws them after RedrawOverlay.
 */
#include "velmora/shell/PasteCmd.h"

#include "db/Action.h"
#include "db/DBase.h"
#include "db/DbAccess.h"
#include "platform/afx/WinApp.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Window.h"
#include "velmora/ordvale/GLView.h"
#include "velmora/shell/DraftonDoc.h"

#include <atomic>
#include <cwchar>

namespace {
// Shared by every paste command in the process; atomic, so a tab strip can install or swap its
// query while TargetLayerID reads it.
std::atomic<CPasteCmd::TabIndexSource> g_tabSource{nullptr};
// GetClassNameW writes at most 20 characters plus the terminator here, so only that much of each
// class name takes part in the comparison.
constexpr int kClassNameChars = 21;
}  // namespace

// The state stays -1 until StartUp or Cancel sets it to 0.
CPasteCmd::CPasteCmd(int flag, const wchar_t* name) : CCommand(flag, name, 0) {
  m_base.Init();
  m_last.Init();
  m_nState = -1;
  m_nOption |= 1;
}

// Anything still loaded or previewed is deleted with the command, since both lists own their
// entities.
CPasteCmd::~CPasteCmd() {
  dbDelEntList(&m_preview);
  DropPasted();
}

// Returns the source it replaced, so a caller can put the earlier one back.
CPasteCmd::TabIndexSource CPasteCmd::SetTabIndexSource(TabIndexSource source) { return g_tabSource.exchange(source); }

// The base class's verdict comes first; only then is the clipboard's owner compared with the main
// window.
int CPasteCmd::IsEnable(int arg) {
  if (!CCommand::IsEnable(arg)) return 0;
  CWnd* main = AfxGetMainWnd();
  const HWND owner = GetClipboardOwner();
  // An empty clipboard has no owner: nothing to paste, whatever the class names would say.
  if (!main || !main->GetSafeHwnd() || !owner) return 0;
  wchar_t ours[kClassNameChars] = {}, theirs[kClassNameChars] = {};
  GetClassNameW(main->GetSafeHwnd(), ours, kClassNameChars);
  GetClassNameW(owner, theirs, kClassNameChars);
  return std::wcscmp(ours, theirs) == 0 ? 1 : 0;
}

BOOL CPasteCmd::OnSetCursor() {
  auto* view = dynamic_cast<CGLView*>(gGetView());
  if (!view) return FALSE;
  view->SetViewCursor(kCursor);
  return TRUE;
}

void CPasteCmd::DropPasted() {
  dbDelEntList(&m_pasted);
}

// Each old copy is drawn once more in preview mode before it is deleted, which takes it off a
// device context that showed it.
void CPasteCmd::DropPreview(CDC* dc) {
  for (POSITION p = m_preview.GetHeadPosition(); p;) {
    CDbEntity* e = m_preview.GetNext(p);
    if (e && dc) e->Draw(dc, DB_DRAW_PREVIEW);
  }
  dbDelEntList(&m_preview);
}

// Leftover previews and loaded entities are cleared before reading, so a repeated start does not
// stack two loads; m_base changes only when ReadClipboard succeeds.
int CPasteCmd::StartUp(int sub) {
  EnableSnap();
  CCommand::StartUp(sub);
  m_nState = 0;
  dbDelEntList(&m_preview);
  Prompt(L"Please input base point:");
  AskForKeyIn(0);
  if (!AfxGetMainWnd()) {
    Cancel();
    return 1;
  }
  DropPasted();
  double centre[2] = {0.0, 0.0};
  if (CDraftonDoc::ReadClipboard(centre, m_pasted)) m_base.Set2(centre);
  return 1;
}

// With no device context the drawn copies cannot be erased by redrawing them, so the overlay is
// redrawn instead, and only if there was something to remove.
void CPasteCmd::Sleep() {
  CDC* dc = GetDC();
  const bool shown = !m_preview.IsEmpty();
  DropPreview(dc);
  ReleaseDC(dc);
  if (!dc && shown) RedrawOverlay();
  CCommand::Sleep();
}

// Each copy moves by the cursor's offset from the base point: base (10, 5) and cursor (30, 25)
// shift every copy by (20, 20). The loaded entities themselves stay where they are.
int CPasteCmd::OnMouseMove(UINT, Position& pos) {
  // Without a device context (a view drawn through OpenGL) the copies are drawn with the
  // scene.
  CDC* dc = GetDC();
  DropPreview(dc);
  const double from[2] = {m_base.x, m_base.y}, to[2] = {pos.x, pos.y};
  for (POSITION p = m_pasted.GetHeadPosition(); p;) {
    CDbEntity* e = m_pasted.GetNext(p);
    CDbEntity* copy = e ? e->Copy() : nullptr;
    if (!copy) continue;
    copy->Translate(from, to);
    if (dc) copy->Draw(dc, DB_DRAW_PREVIEW);
    m_preview.AddTail(copy);
  }
  ReleaseDC(dc);
  if (!dc) RedrawOverlay();
  m_last = pos;
  return 0;
}

void CPasteCmd::OnDraw(COpenGLDC* dc, int) {
  if (!dc) return;
  for (POSITION p = m_preview.GetHeadPosition(); p;)
    if (CDbEntity* e = m_preview.GetNext(p)) e->DrawGL(dc, DB_DRAW_PREVIEW);
}

void CPasteCmd::OnDraw(CDC* dc, int) {
  if (!dc) return;
  for (POSITION p = m_preview.GetHeadPosition(); p;)
    if (CDbEntity* e = m_preview.GetNext(p)) e->Draw(dc, DB_DRAW_PREVIEW);
}

int CPasteCmd::OnLButtonDown(UINT, Position& pos) {
  Commit(pos.x, pos.y);
  return 1;
}

// A null point is ignored and reported as not handled.
int CPasteCmd::OnKeyInP2D(const double p[2]) {
  if (!p) return 0;
  Commit(p[0], p[1]);
  return 1;
}

int CPasteCmd::OnRButtonDown(UINT, Position&) { return Cancel(); }

// Falls back to the settings object's current layer, or 0 without one, when there is no database,
// no installed source, or the index gives a negative id.
int CPasteCmd::TargetLayerID() {
  const CKXGlobal* settings = gGetKXGlobal();
  const int current = settings ? settings->GetCurrentLayerID() : 0;
  const CDBase* db = gGetDBase();
  const TabIndexSource source = g_tabSource.load();
  if (!db || !source) return current;
  // The strip knows its tabs by position; entities need the layer's id.
  const int id = db->GetLayerIDByIndex(source());
  return id >= 0 ? id : current;
}

// Unlike a mouse move, this translates the loaded entities themselves, not copies. Without a main
// window they stay in m_pasted and the closing Cancel deletes them.
void CPasteCmd::Commit(double x, double y) {
  const double from[2] = {m_base.x, m_base.y}, to[2] = {x, y};
  CDC* dc = GetDC();
  // The entities move whether or not there is a view to show them on.
  for (POSITION p = m_pasted.GetHeadPosition(); p;) {
    CDbEntity* e = m_pasted.GetNext(p);
    if (!e) continue;
    e->Translate(from, to);
    if (dc) e->Draw(dc, DB_DRAW_PREVIEW);
  }
  ReleaseDC(dc);
  if (AfxGetMainWnd() && !m_pasted.IsEmpty()) {
    const int layer = TargetLayerID();
    auto* action = new CAction(1, L"Paste");
    for (POSITION p = m_pasted.GetHeadPosition(); p;) {
      CDbEntity* e = m_pasted.GetNext(p);
      if (!e) continue;
      e->SetSelected(0);
      e->SetLayerID(layer);
      action->AddNewEnt(e);
    }
    // From here the undo manager (and through it the database) owns the entities.
    m_pasted.RemoveAll();
    kxInsertActionIntoManager(action);
  }
  if (CWnd* view = gGetView()) view->Invalidate(TRUE);
  Cancel();
}

// Clears both lists and repaints the view, then returns whatever the base class's Cancel returns.
int CPasteCmd::Cancel() {
  m_nState = 0;
  DropPasted();
  dbDelEntList(&m_preview);
  if (CWnd* view = gGetView()) view->Invalidate(TRUE);
  return CCommand::Cancel();
}
