// What the frame tells the user beside the drawing: the buttons' tips and prompts, the status
// line's prompt, the rulers' scale and the window title.
#include "velmora/shell/MainFrame.h"

#include "db/Action.h"
#include "db/DBase.h"
#include "db/DbAccess.h"
#include "db/Selector.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/Units.h"
#include "platform/vurode/ViewState.h"
#include "platform/win/Resource.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Command.h"
#include "velmora/ordvale/CommandOps.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/KxTabWnd.h"
#include "velmora/shell/Resources.h"

namespace {
// The layer strip's buttons carry their tool ids as command ids.
int StripButton(UINT id) {
  // Maps a command id to its index on the layer strip, or -1 outside the half-open range; with
  // kButtonCount buttons, first + 2 gives 2 and first + kButtonCount gives -1.
  const UINT first = CKxWndTab::kFirstToolId;
  return id >= first && id < first + UINT(CKxWndTab::kButtonCount) ? int(id - first) : -1;
}

// The registered command an item runs: its own, or the one whose variant it is.
CCommand* CommandBehind(UINT id) {
  // Without the command hub no item has a command behind it. The lookups below run in order, so an
  // id registered as a command or main command of its own wins over any family range it also falls
  // in.
  COrdvale* hub = gGetOrdvale();
  if (!hub) return nullptr;
  // While the text tools are the current main command, copy, cut and paste are theirs.
  if (id == ID_EDIT_COPY || id == ID_EDIT_CUT || id == ID_EDIT_PASTE)
    if (CCommand* main = hub->GetCurMainCmd(); main && main->HostType() == CCommand::kHostText)
      return main;
  if (CCommand* cmd = hub->GetCmd(id)) return cmd;
  if (CCommand* cmd = hub->GetMainCmd(id)) return cmd;
  struct Family {
    UINT first, last, owner;
  };
  // Each entry maps the inclusive range first..last to the owner's registered command; single-id
  // entries have first == last, and the first matching entry wins.
  static const Family kFamilies[] = {
      {ID_DRAW_FILLET_RECT, ID_DRAW_CHAMFER_RECT, ID_DRAW_RECT}, {ID_DRAW_RECT_BUTTON, ID_DRAW_RECT_BUTTON, ID_DRAW_RECT},
      {ID_DRAW_ARC_3P, ID_DRAW_ARC_TANGENT, ID_DRAW_ARC},        {ID_DRAW_ARC_BUTTON, ID_DRAW_ARC_BUTTON, ID_DRAW_ARC},
      {ID_XFORM_MIRROR_H, ID_XFORM_MIRROR_V, ID_XFORM_MIRROR},   {ID_ALIGN_LEFT, ID_ALIGN_SAME_SIZE, ID_ALIGN_CMD},
      {ID_IMAGE_BRIGHTNESS, ID_IMAGE_THRESHOLD, ID_IMAGE_EDIT},  {ID_IMAGE_DESPECKLE, ID_IMAGE_DESPECKLE, ID_IMAGE_EDIT},
      {ID_IMAGE_UNDO, ID_IMAGE_UNDO, ID_IMAGE_EDIT},             {ID_SLICE_CIRCULAR, ID_SLICE_RADIAL, ID_SLICE_PARALLEL},
      {ID_SLICE_RECT, ID_SLICE_ELLIPSE, ID_SLICE_LINEAR},        {ID_BOOL_COMMON, ID_BOOL_NOT_COMMON, ID_BOOL_JOIN},
      {ID_XFORM_COPY_CIRCULAR, ID_XFORM_COPY_CIRCULAR, ID_XFORM_COPY_RECT},
      {ID_CURVE_LINE_FIT, ID_CURVE_LINE_FIT, ID_CURVE_ARC_FIT},
  };
  for (const Family& f : kFamilies)
    if (id >= f.first && id <= f.last) return hub->GetCmd(f.owner);
  // The nesting items resolve by the command's registered name, not by an id.
  if (id >= ID_NEST_CONFIRM_STOCK && id <= ID_NEST_Y_MIRROR) return hub->GetCmd(L"Interactive Nesting");
  // The node items act through the node tools, the text symbol through the text tools.
  for (UINT node : {ID_NODE_SMOOTH, ID_NODE_CUSP, ID_NODE_DELETE, ID_NODE_ADD, ID_NODE_ALIGN, ID_NODE_SYMMETRY,
                    ID_NODE_TO_CURVE, ID_NODE_TO_LINE, ID_NODE_START_POINT, ID_NODE_DISCONNECT, ID_NODE_CLOSE,
                    ID_NODE_CONNECT, ID_NODE_AUTO_REMOVE, ID_NODE_FILLET, ID_NODE_VERTICAL})
    if (id == node) return hub->GetMainCmd(ID_MODE_NODE);
  if (id == ID_TEXT_INSERT_SYMBOL) return hub->GetMainCmd(ID_MODE_TEXT);
  // Null when nothing matches; DisplayName then gives an empty name and GetCommandWhyNot skips the
  // command's own reason.
  return nullptr;
}

CString DisplayName(UINT id) {
  const CCommand* cmd = CommandBehind(id);
  return cmd ? cmd->GetCmdName() : CString();
}

bool Is3D() {
  const CVurode* vs = gGetVurode();
  return vs && vs->IsView3D();
}

// A missing selector counts as an empty selection, so the items that need one report "select the
// objects first".
bool NothingSelected() {
  const CSelector* sel = gGetSelector();
  return !sel || sel->IsEmpty();
}

CCommand* Running() {
  const COrdvale* hub = gGetOrdvale();
  return hub ? hub->GetCurCmd() : nullptr;
}

// Why an item that acts on the drawing's state is greyed now; empty when the state allows it.
CString StateWhyNot(UINT nID) {
  switch (nID) {
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO: {
      // A running command blocks undo or redo unless it carries the flag tested for that item; its
      // name goes into the reason.
      if (CCommand* cur = Running(); cur && !cur->HasFlag(nID == ID_EDIT_UNDO ? 0x10 : 0x20))
        return L"not while " + cur->GetCmdName() + L" runs";
      // An absent or unready undo manager gives the same "nothing to undo/redo" reason as an empty
      // history.
      const CActManager* m = gGetActManager();
      if (m && m->IsReady() && (nID == ID_EDIT_UNDO ? m->CanUndo() : m->CanRedo()))
        return CString();
      return nID == ID_EDIT_UNDO ? L"nothing to undo" : L"nothing to redo";
    }
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_INVERSE_SELECTION:
    case ID_EDIT_HIDE_OBJECT:
    case ID_FILE_EXPORT:
    case ID_FILE_EXPORT_SELECTED:
      return NothingSelected() ? CString(L"select the objects first") : CString();
    // These reasons are returned without checking the state; they only make sense for an item
    // already found greyed, which is when GetPromptText asks.
    case ID_EDIT_PASTE:
      return L"the clipboard holds no drawing";
    case ID_EDIT_SHOW_OBJECT:
      return L"no object is hidden";
    case ID_EDIT_REPEAT:
    case ID_EDIT_REPEAT_BEFORE: {
      const COrdvale* hub = gGetOrdvale();
      // Repeat looks at the previous command, repeat-before at the one before it; either missing
      // gives the same reason.
      const CCommand* c = !hub                    ? nullptr
                          : nID == ID_EDIT_REPEAT ? hub->GetPrevCmd()
                                                  : hub->GetPrevPrevCmd();
      return c ? CString() : CString(L"no command has run yet");
    }
    case ID_VIEW_SETTINGS:
      if (CCommand* cur = Running()) return L"not while " + cur->GetCmdName() + L" runs";
      return CString();
    // A running command is reported first; otherwise the fixed reason stands.
    case ID_SCAN_SELECT:
      if (CCommand* cur = Running()) return L"not while " + cur->GetCmdName() + L" runs";
      return L"no scanner support (SANE) could be loaded";
    case ID_SCAN_ACQUIRE:
      if (CCommand* cur = Running()) return L"not while " + cur->GetCmdName() + L" runs";
      return L"no scanner is selected (File > Select Scanner...)";
    case ID_VIEW_3D:
      return L"only in the Selection Tools";
    case ID_VIEW_FILL:
      return L"drawing shapes filled is not part of this version";
    // An empty or missing drawing is reported before the panel's own limitation.
    case ID_EDIT_SELECT_BY_TYPE: {
      const CDBase* db = gGetDBase();
      if (!db || db->IsEmpty()) return L"the drawing is empty";
      return L"the design-centre panel has no selection page in this version";
    }
    default:
      return CString();
  }
}
}  // namespace

// Strip buttons take their tip from the strip itself; otherwise the base frame's tip (the menu
// item's) is used, falling back to the command's display name when that is empty.
CString CMainFrame::GetCommandTip(UINT nID) const {
  if (const int b = StripButton(nID); b >= 0) return CKxWndTab::ButtonTip(b);
  CString tip = CPISMainFrame::GetCommandTip(nID);
  return tip.IsEmpty() ? DisplayName(nID) : tip;
}

CString CMainFrame::GetCommandPrompt(UINT nID) const {
  if (const int b = StripButton(nID); b >= 0) return CKxWndTab::ButtonTip(b);
  CString prompt = CPISMainFrame::GetCommandPrompt(nID);
  return prompt.IsEmpty() ? DisplayName(nID) : prompt;
}

// Reasons are tried in order: strip buttons, the command's own WhyNot when it implements
// CCommandWhyNot and gives a non-empty one, the view-dependent items, the nesting range, then
// StateWhyNot.
CString CMainFrame::GetCommandWhyNot(UINT nID) const {
  // The layer strip's buttons work only between commands.
  if (StripButton(nID) >= 0) {
    if (CCommand* cur = Running()) return L"not while " + cur->GetCmdName() + L" runs";
    return CString();
  }
  CCommand* cmd = CommandBehind(nID);
  if (const auto* why = dynamic_cast<const CCommandWhyNot*>(cmd); why && !why->WhyNot().IsEmpty())
    return why->WhyNot();
  switch (nID) {
    case ID_VIEW_ROTATE:
    case ID_VIEW_FRONT:
    case ID_VIEW_BACK:
    case ID_VIEW_TOP:
    case ID_VIEW_BOTTOM:
    case ID_VIEW_LEFT:
    case ID_VIEW_RIGHT:
    case ID_VIEW_ISO: return Is3D() ? CString() : CString(L"only in the 3D view");
    case ID_MEASURE_DISTANCE:
    case ID_MEASURE_ANGLE:
    case ID_MEASURE_PERIMETER:
    case ID_MEASURE_AREA:
    // Reversed from the view items above: measuring gets a reason only in 3D.
    case ID_MEASURE_RADIUS: return Is3D() ? CString(L"measuring works in the 2D view") : CString();
    case ID_VIEW_PREV: return L"no earlier view to go back to";
    case ID_VIEW_PATH: {
      const CDBase* db = gGetDBase();
      // Without a database the reason stays empty.
      return db && db->GetCountOfBaseType(16) == 0 ? CString(L"the drawing holds no toolpaths") : CString();
    }
    default: break;
  }
  if (nID >= ID_NEST_CONFIRM_STOCK && nID <= ID_NEST_Y_MIRROR) return L"only while interactive nesting runs";
  return StateWhyNot(nID);
}

// Nothing is said without a hub or for an id with no tip. For example, a greyed Cut gives "Cut is
// not available: select the objects first". Pane 0 is refreshed only while no progress occupies
// it.
void CMainFrame::OnDisabledCommand(UINT nID) {
  COrdvale* hub = gGetOrdvale();
  if (!hub) return;
  CString name = GetCommandTip(nID);
  if (name.IsEmpty()) return;
  const CString why = GetCommandWhyNot(nID);
  hub->Prompt((why.IsEmpty() ? name + L" is not available now" : name + L" is not available: " + why).GetString());
  if (!m_progressShown) SetPaneText(kProgressPane, GetPromptText());
}

void CMainFrame::SetHoverCommand(UINT nID) {
  // Repeated hover reports for the same id return at once, so the pane is not rebuilt on every
  // pointer move.
  if (nID == m_nHover) return;
  m_nHover = nID;
  if (!m_progressShown) SetPaneText(kProgressPane, GetPromptText());
}

CString CMainFrame::GetPromptText() {
  if (m_nHover) {
    CString prompt = GetCommandPrompt(m_nHover);
    // What the pointer rests on may be greyed: the line says why.
    CCmdUI state;
    // The update handlers are routed through OnCmdMsg with a local CCmdUI so that the item's
    // enabled state can be read back from it.
    state.m_nID = m_nHover;
    OnCmdMsg(m_nHover, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // The reason is appended only to a non-empty prompt of a greyed item.
    if (!prompt.IsEmpty() && !state.m_bEnabled) {
      const CString why = GetCommandWhyNot(m_nHover);
      prompt += why.IsEmpty() ? CString(L" (not available now)") : L" (not available: " + why + L")";
    }
    return prompt;
  }
  // With nothing under the pointer, the hub's prompt line is shown, or nothing without a hub.
  const COrdvale* hub = gGetOrdvale();
  return hub ? hub->GetPrompt() : CString();
}

CString CMainFrame::GetFrameTitle() const {
  // The window title is the document type string's first part.
  std::wstring app = velmora::win::LoadStringResource(IDR_MAINFRAME);
  // Only the text before the first newline is kept; a string without one is kept whole.
  app = app.substr(0, app.find(L'\n'));
  const CDocument* doc = GetActiveDocument();
  if (!doc || doc->GetTitle().IsEmpty()) return CString(app.c_str());
  std::wstring name = doc->GetTitle().GetString();
  const size_t slash = name.find_last_of(L"/\\");
  // Only the file name after the last slash or backslash is kept. For example, "C:\work\part.dxf"
  // becomes "part.dxf - Velmora V9"; a title ending in a separator is kept whole.
  if (slash != std::wstring::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
  return CString((name + L" - " + app).c_str());
}

void CMainFrame::UpdateRulerScales() {
  const CVurode* vs = gGetVurode();
  for (CKxRuleBar* ruler : {&m_wndHorRuler, &m_wndVerRuler}) {
    if (!ruler->GetSafeHwnd()) continue;
    // Outside the 2D view, or without a view state, a ruler gets scale (0, 0).
    if (!vs || !vs->IsView2D()) {
      ruler->SetScale(0.0, 0.0);
      continue;
    }
    // The world under the view's pixels 0 and 1000, in the unit shown.
    double p0[2], p1[2];
    // Sampling 1000 pixels apart gives the per-pixel step; for example, 250 mm between the two
    // points with millimetres shown gives an origin of p0 and a step of 0.25.
    vs->ScreentoWorld2D(0, 0, p0);
    vs->ScreentoWorld2D(1000, 1000, p1);
    // The horizontal ruler reads world x (index 0), the vertical one world y.
    const int axis = ruler == &m_wndHorRuler ? 0 : 1;
    ruler->SetScale(MM2CUR(p0[axis]), (MM2CUR(p1[axis]) - MM2CUR(p0[axis])) / 1000.0);
  }
}
