/*
 * The main window of the drawing program. OnCreate builds, in order, the tab toolbar and the
 * classic toolbars from static spec tables, the status and snap bars, and the two rulers. It then
 * loads plug-ins, attaches the command hub, reads Command.cfg and starts the timers. Many members
 * register themselves in global accessors; the destructor and OnDestroy clear each one only while
 * it still points at this frame's member. OnDestroy writes the configuration and the bar layout
 * back only when StartRunning marked the frame ready. The remaining handlers toggle the grid,
 * rulers, snapping, units, layers, colour and bars, and build the context menus.
 */
#include "velmora/shell/MainFrame.h"
#include "velmora/commands/CommandIds.h"

#include "db/Action.h"
#include "db/DBase.h"
#include "db/DbAccess.h"
#include "db/DbAidLine.h"
#include "db/Selector.h"
#include "platform/afx/Archive.h"
#include "platform/afx/CmdTarget.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/afx/Menu.h"
#include "platform/afx/SafeFile.h"
#include "platform/afx/WinApp.h"
#include "platform/panlet/BarAccessors.h"
#include "platform/win/FileReplace.h"
#include "platform/win/FileTrust.h"
#include "platform/win/Resource.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/ViewState.h"
#include "platform/vurode/KXGlobal.h"
#include "sockwell/PIView.h"
#include "sockwell/PlugInApp.h"
#include "velmora/bramcourt/DesignCentral.h"
#include "velmora/ordvale/Command.h"
#include "velmora/ordvale/GLView.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/ordvale/QMessage.h"
#include "velmora/shell/BarResources.h"
#include "velmora/shell/CommandConfig.h"
#include "velmora/shell/DraftonDoc.h"
#include "velmora/shell/DraftonView.h"
#include "velmora/shell/Resources.h"
#include "velmora/shell/ViewMenu.h"
#include "velmora/shell/ViewServices.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CMainFrame, CPISMainFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CPISMainFrame)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_VIEW_GRID, OnGrid)
ON_COMMAND(ID_VIEW_TOOLBARS, OnToolBarSettings)
ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, OnUpdateGrid)
ON_COMMAND(ID_VIEW_RULERS, OnRulers)
ON_UPDATE_COMMAND_UI(ID_VIEW_RULERS, OnUpdateRulers)
ON_COMMAND(ID_VIEW_SNAP_SETTINGS, OnSnapSettings)
ON_UPDATE_COMMAND_UI(ID_VIEW_SNAP_SETTINGS, OnUpdateSnapSettings)
ON_COMMAND(ID_VIEW_PATH, OnPathVisible)
ON_UPDATE_COMMAND_UI(ID_VIEW_PATH, OnUpdatePathVisible)
ON_COMMAND(ID_NO_EFFECT, OnNoEffect)
ON_UPDATE_COMMAND_UI(ID_NO_EFFECT, OnUpdateNoEffect)
ON_COMMAND(ID_VIEW_CURVE_BAR, OnCurveBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_CURVE_BAR, OnUpdateCurveBar)
ON_COMMAND(ID_VIEW_LAYER_BAR, OnLayerBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_LAYER_BAR, OnUpdateLayerBar)
ON_COMMAND_RANGE(ID_SNAP_FIRST, ID_SNAP_ALL, OnSnap)
ON_UPDATE_COMMAND_UI_RANGE(ID_SNAP_FIRST, ID_SNAP_NAVIGATE, OnUpdateSnap)
ON_COMMAND_RANGE(ID_LAYER_EDIT, ID_LAYER_SET_CUR, OnLayerItem)
ON_COMMAND_RANGE(ID_TOOLBAR_FIRST, ID_TOOLBAR_LAST, OnToolBarItem)
ON_COMMAND_RANGE(ID_UNIT_NONE, ID_UNIT_FEET, OnUnit)
ON_UPDATE_COMMAND_UI_RANGE(ID_UNIT_NONE, ID_UNIT_FEET, OnUpdateUnit)
ON_COMMAND(ID_PROGRESS_CANCEL, OnProgressCancel)
ON_UPDATE_COMMAND_UI(ID_PROGRESS_CANCEL, OnUpdateProgressCancel)
ON_UPDATE_COMMAND_UI_RANGE(CKxWndTab::kFirstToolId,
                           CKxWndTab::kFirstToolId + CKxWndTab::kButtonCount - 1,
                           OnUpdateStripButton)
ON_MESSAGE(WM_KX_COLOR_CHANGE, OnColorChange)
ON_MESSAGE(WM_KX_HIDE_RULERS, OnHideRulers)
ON_MESSAGE(WM_KX_SHOW_RULERS, OnShowRulers)
END_MESSAGE_MAP()

namespace {
using Spec = CMainFrame::ToolBarSpec;
// kLookPanel and kLookClassic are short names for the manager's looks, used by the spec tables and
// the bar handlers.
constexpr int kLookPanel = CUIToolBarMgr::kLookPanel;
constexpr int kLookClassic = CUIToolBarMgr::kLookClassic;
// These ids are the Standard and Curve entries of the spec table; the table's neighbour field and
// GetToolBar use them.
constexpr UINT kStandardBar = 59396;
constexpr UINT kCurveBar = 59398;

// Adapts hubGetPaperSize, which takes references, to the pointer callback that the rulers take.
BOOL PaperSize(double* width, double* height) { return hubGetPaperSize(*width, *height); }
int MainCmdID() { return int(hubGetMainCmdID()); }
void RunMainCmd(UINT id) { hubRunMainCmd(id); }

// The dock bar a docked neighbour sits in, tried top, bottom, left, right.
UINT DockBarOfStyle(DWORD style) {
  if (style & CBRS_ALIGN_TOP) return AFX_IDW_DOCKBAR_TOP;
  if (style & CBRS_ALIGN_BOTTOM) return AFX_IDW_DOCKBAR_BOTTOM;
  if (style & CBRS_ALIGN_LEFT) return AFX_IDW_DOCKBAR_LEFT;
  if (style & CBRS_ALIGN_RIGHT) return AFX_IDW_DOCKBAR_RIGHT;
  return 0;
}
}  // namespace

// A spec's position in this table is also its index in m_toolBars and m_toolBarTitles, and
// ID_TOOLBAR_FIRST plus that index is its menu command. Reordering the entries therefore changes
// which bar each menu item toggles. The two entries that name kStandardBar are docked beside the
// Standard bar in DockBars.
const std::array<CMainFrame::ToolBarSpec, CMainFrame::kToolBarCount>& CMainFrame::ToolBarSpecs() {
  static const std::array<Spec, kToolBarCount> specs = {{
      {59394, IDR_TB_VIEW_PANEL, 441, 464, L"View Bar", Spec::kUnlessClassic, kLookPanel, 1, 1, -1, -1, CBRS_ALIGN_RIGHT, 0, true},
      {59395, IDR_TB_EDIT_MODE, 596, 597, L"Editing Mode Bar", Spec::kOnlyClassic, kLookClassic, 1, 0, 18, -1, CBRS_ALIGN_RIGHT, 0, true},
      {59396, IDR_TB_STANDARD, 594, 595, L"Standard Bar", Spec::kOnlyClassic, kLookClassic, 1, 1, 18, -1, CBRS_ALIGN_TOP, 0, false},
      {59397, IDR_TB_VIEW, 600, 592, L"View Bar", Spec::kOnlyClassic, kLookClassic, 1, 1, 18, -1, CBRS_ALIGN_TOP, kStandardBar, false},
      {59398, IDR_TB_CURVE, 601, 593, L"Curve Bar", Spec::kOnlyClassic, kLookClassic, 1, 0, ID_MODE_SELECTION, 1, CBRS_ALIGN_LEFT, 0, false},
      {59399, IDR_TB_TEXT, 598, 599, L"Text Editing Bar", Spec::kOnlyClassic, kLookClassic, 1, 0, 18, -1, CBRS_ALIGN_TOP, kStandardBar, false},
      {59400, IDR_TB_NODE, 434, 590, L"Node Editing Bar", Spec::kNo, kLookClassic, 1, 1, ID_MODE_NODE, 5, CBRS_ALIGN_LEFT, 0, false},
      {59401, IDR_TB_MODIFY, 609, 610, L"Modification Bar", Spec::kNo, kLookClassic, 0, 0, ID_MODE_SELECTION, -1, CBRS_ALIGN_TOP, 0, false},
      {59402, IDR_TB_TRANSFORM, 611, 612, L"Transform Bar", Spec::kNo, kLookClassic, 0, 0, ID_MODE_SELECTION, -1, CBRS_ALIGN_TOP, 0, false},
      {59403, IDR_TB_ALIGN, 440, 591, L"Aligning Bar", Spec::kYes, kLookClassic, 0, 0, ID_MODE_SELECTION, -1, CBRS_ALIGN_BOTTOM, 0, false},
  }};
  return specs;
}

// Tab pages are added in this order, so SelectPage(1) in CreateToolBars selects "Draw && Text".
// The doubled ampersand shows a single literal ampersand in the title.
const std::array<CMainFrame::PageSpec, 6>& CMainFrame::PageSpecs() {
  static const std::array<PageSpec, 6> pages = {{
      {L"File", IDR_TB_FILE_PAGE, 118, ID_MODE_SELECTION, 1},
      {L"Draw && Text", IDR_TB_DRAW_PAGE, 439, ID_MODE_SELECTION, 1},
      {L"Modify", IDR_TB_MODIFY, 609, ID_MODE_SELECTION, 0},
      {L"Transform", IDR_TB_TRANSFORM, 611, ID_MODE_SELECTION, 0},
      {L"Align", IDR_TB_ALIGN, 440, ID_MODE_SELECTION, 0},
      {L"Node", IDR_TB_NODE, 434, ID_MODE_NODE, 1},
  }};
  return pages;
}

// The frame registers itself as the main frame as soon as it is constructed. The splash object
// exists from here on, but its window is only made in OnCreate.
CMainFrame::CMainFrame() : m_pSplash(std::make_unique<CDlgSplash>(this)) { gSetMainFrame(this); }

CMainFrame::~CMainFrame() {
  // Each global is cleared only while it still names this frame or one of its bars, so a
  // registration made by another frame stays in place.
  if (gGetMainFrame() == this) gSetMainFrame(nullptr);
  // Nothing registered may outlive the frame that owns it.
  if (gGetUIToolBarMgr() == m_pToolBarMgr.get()) gSetUIToolBarMgr(nullptr);
  if (gGetStatusBar() == &m_wndStatusBar) gSetStatusBar(nullptr);
  if (gGetHorRuleBar() == &m_wndHorRuler) gSetHorRuleBar(nullptr);
  if (gGetVerRuleBar() == &m_wndVerRuler) gSetVerRuleBar(nullptr);
  if (gGetKXTabToolBar() == &m_wndTabBar) gSetKXTabToolBar(nullptr);
  if (m_pSplash && m_pSplash->GetSafeHwnd()) m_pSplash->DestroyWindow();
}

CString CMainFrame::CommandConfigPath() { return gGetApplicationPath() + L"/Command.cfg"; }

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, void* pContext) {
  auto* ctx = static_cast<CCreateContext*>(pContext);
  // Without a view class, no splitter or layer tabs are made. Later code checks
  // m_wndSplitter.GetSafeHwnd before using them.
  if (!ctx || !ctx->m_pNewViewClass) return TRUE;
  if (!m_wndSplitter.Create(this, ctx)) return FALSE;
  gSetLayerTabs(&m_wndSplitter);
  if (auto* view = dynamic_cast<CView*>(m_wndSplitter.GetView())) SetActiveView(view);
  return TRUE;
}

// A linear search by spec index; null when the bar with that id has no window.
CKxToolBar* CMainFrame::GetToolBar(UINT id) {
  for (size_t i = 0; i < m_toolBars.size(); ++i)
    if (ToolBarSpecs()[i].id == id && m_toolBars[i].GetSafeHwnd()) return &m_toolBars[i];
  return nullptr;
}

CKxRuleBar* CMainFrame::GetRuler(bool horizontal) {
  CKxRuleBar& r = horizontal ? m_wndHorRuler : m_wndVerRuler;
  return r.GetSafeHwnd() ? &r : nullptr;
}

int CMainFrame::GetRulerOffset() const {
  // The vertical ruler, when shown, pushes the view to the right of the horizontal one's start.
  return m_wndVerRuler.IsVisible() ? CKxRuleBar::kThickness : 0;
}

BOOL CMainFrame::CreateToolBars() {
  // The tab toolbar and its pages.
  if (!m_wndTabBar.Create(this, m_pToolBarMgr->IsCurLook(CUIToolBarMgr::kLookTextBottom) ? 0 : 1, kTabToolBarID))
    return FALSE;
  m_wndTabBar.SetBackground(457);
  m_wndTabBar.SetMainCmdRunner(&RunMainCmd);
  for (const PageSpec& p : PageSpecs())
    if (m_wndTabBar.AddPage(p.title, p.resource, p.bitmap, p.command, p.flag) < 0) return FALSE;
  m_wndTabBar.SelectPage(1);
  m_wndTabBar.SetWindowText(L"TabPanel Bar");
  // The tab bar is registered with the manager before any classic bar.
  m_pToolBarMgr->Append({kTabToolBarID, 0, 0, &m_wndTabBar, kLookPanel, 1, 0, 0, -1});
  gSetKXTabToolBar(&m_wndTabBar);
  // The tab bar shows only in the panel look; the classic look hides it.
  m_wndTabBar.ShowWindow(m_bClassic ? SW_HIDE : SW_SHOW);

  for (size_t i = 0; i < m_toolBars.size(); ++i) {
    const Spec& s = ToolBarSpecs()[i];
    CKxToolBar& bar = m_toolBars[i];
    if (!bar.CreateKx(this, s.id, s.align)) return FALSE;
    // m_nLookSel chooses each bar's icon bitmap (bitmap1) or its other bitmap (bitmap0).
    if (!bar.LoadToolBar(s.resource, m_nLookSel ? s.bitmap1 : s.bitmap0, m_nLookSel, s.flag2)) return FALSE;
    bar.SetWindowText(s.title);
    m_pToolBarMgr->Append({s.resource, s.bitmap0, s.bitmap1, &bar, s.look, s.flag1, s.flag2, s.mainCmd, s.page});
    bool shown = false;
    switch (s.shown) {
      case Spec::kUnlessClassic: shown = !m_bClassic; break;
      case Spec::kOnlyClassic: shown = m_bClassic; break;
      case Spec::kNo: shown = false; break;
      case Spec::kYes: shown = true; break;
    }
    bar.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
  return TRUE;
}

BOOL CMainFrame::DockBars() {
  // The frame must allow docking before any DockControlBar call below.
  EnableDocking(CBRS_ALIGN_ANY);
  for (size_t i = 0; i < m_toolBars.size(); ++i)
    m_toolBars[i].EnableDocking(ToolBarSpecs()[i].rightOnly ? CBRS_ALIGN_RIGHT : CBRS_ALIGN_ANY);
  m_wndTabBar.DockDragBar(this);
  if (m_bClassic) m_wndTabBar.HideDragTBar();
  // Standard, first View, second View and Text Editing (next to Standard), Editing Mode,
  // Modification, Transform, Curve, Node Editing, Aligning.
  static const UINT order[kToolBarCount] = {59396, 59394, 59397, 59399, 59395, 59401, 59402, 59398, 59400, 59403};
  for (UINT id : order) {
    size_t i = 0;
    while (ToolBarSpecs()[i].id != id) ++i;
    const Spec& s = ToolBarSpecs()[i];
    // A neighbour counts only when its bar was created; otherwise the bar is docked in its default
    // place.
    CKxToolBar* neighbour = s.neighbour ? GetToolBar(s.neighbour) : nullptr;
    if (!neighbour) {
      DockControlBar(&m_toolBars[i]);
      continue;
    }
    // Recomputing the layout first makes the neighbour's window rectangle reflect where it is
    // docked now.
    RecalcLayout();
    CRect rect;
    neighbour->GetWindowRect(&rect);
    // The rectangle is the neighbour's, moved 3 pixels right, and is passed together with the
    // neighbour's own dock bar, so the new bar is docked in the same dock bar at that rectangle.
    rect.left += 3, rect.right += 3;
    DockControlBar(&m_toolBars[i], DockBarOfStyle(neighbour->GetBarStyle()), &rect);
  }
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  // The base frame is created first; a -1 anywhere in OnCreate stops the creation of the window.
  if (CPISMainFrame::OnCreate(lpcs) == -1) return -1;
  COrdvale* hub = gGetOrdvale();
  CKXGlobal* global = gGetKXGlobal();
  if (!hub || !global) return -1;
  // A splash window that cannot be shown is no reason to stop.
  m_pSplash->Create();
  m_pSplash->SetText(L"Initialize the system's  parameter ...");
  m_pSplash->SetText(L"Create the toolbar ...");
  SetWindowText(L"Velmora V9");
  // Bars and rulers must exist before the plug-ins load, because LoadPlugIns adds the plug-in
  // toolbar to this frame.
  if (!CreateFrameBars() || !CreateRulers(global)) return -1;
  m_pSplash->SetText(L"Loading plugins ...");
  LoadPlugIns();
  // The hub is attached only after the plug-ins are loaded.
  if (hub->Attach(this) == -1) return -1;
  m_pSplash->SetText(L"Initialize the parameter of command ...");
  // The result is not checked: a damaged or refused file has already been reported, and the
  // defaults stay in use.
  ReadCommandConfig();
  ConnectBars(hub);
  // StartRunning comes last because it sets the ready flag that lets OnDestroy write the settings
  // back.
  StartRunning(global);
  return 0;
}

// Takes the frame just made; gives it the toolbars (with their manager and titles), the status
// bar and the snap bar, docked. FALSE when a bar cannot be made.
BOOL CMainFrame::CreateFrameBars() {
  // The manager is given MainCmdID as its callback and is made global before the bars are created,
  // because CreateToolBars appends to it.
  m_pToolBarMgr = std::make_unique<CUIToolBarMgr>(&MainCmdID);
  gSetUIToolBarMgr(m_pToolBarMgr.get());
  m_nLookSel = m_pToolBarMgr->IsCurLook(CUIToolBarMgr::kLookIcons) ? 1 : 0;
  // Any look other than the panel look counts as classic.
  m_bClassic = m_pToolBarMgr->IsCurLook(kLookPanel) ? FALSE : TRUE;
  if (!CreateToolBars()) return FALSE;
  // The titles follow the spec order; OnToolBarItem and the context menu index them by position.
  m_toolBarTitles.clear();
  for (const Spec& s : ToolBarSpecs()) m_toolBarTitles.push_back(s.title);

  if (!m_wndStatusBar.Create(this)) return FALSE;
  gSetStatusBar(&m_wndStatusBar);
  if (!m_wndSnapBar.Create(this)) return FALSE;
  m_bSnapBarShown = FALSE;
  m_wndSnapBar.SetBarStyle(m_wndSnapBar.GetBarStyle() | CBRS_ALIGN_TOP);
  return DockBars();
}

// Takes the settings; gives the frame its two rulers, each handing a guide line dragged out of
// it to the view, shown as the settings say. FALSE when a ruler cannot be made.
BOOL CMainFrame::CreateRulers(CKXGlobal* global) {
  // Both rulers read the paper size through the PaperSize callback; if either cannot be made, the
  // frame is not created.
  if (!m_wndHorRuler.Create(this, TRUE, CKxRuleBar::kHorizontalID, &PaperSize) ||
      !m_wndVerRuler.Create(this, FALSE, CKxRuleBar::kVerticalID, &PaperSize))
    return FALSE;
  gSetHorRuleBar(&m_wndHorRuler);
  gSetVerRuleBar(&m_wndVerRuler);
  // A guide line is dragged out of a ruler into the view: horizontal from the ruler along the
  // top, vertical from the one down the side.
  for (CKxRuleBar* ruler : {&m_wndHorRuler, &m_wndVerRuler}) {
    const int orientation = ruler == &m_wndHorRuler ? CDbAidLine::HORIZONTAL : CDbAidLine::VERTICAL;
    ruler->SetDragHandler([this, orientation](CKxRuleBar::DragPhase phase, POINT at) -> BOOL {
      // When the active view is not a CDraftonView, the drag is refused with FALSE.
      auto* view = dynamic_cast<CDraftonView*>(GetActiveView());
      return view ? view->DragGuide(orientation, phase, at) : FALSE;
    });
  }
  // The rulers start in the shown or hidden state kept in the settings.
  ShowRulers(global->IsRulersShown());
  return TRUE;
}

// Takes the frame with its bars; gives the plug-ins loaded, their toolbar, and the document and
// view made before them bound to the plug-ins' maps.
void CMainFrame::LoadPlugIns() {
  // Plug-in DLLs load only when the application is a CPlugInApp.
  if (auto* app = dynamic_cast<CPlugInApp*>(AfxGetApp())) app->LoadPlugInDLLs();
  CreatePlugToolBar();
  // The document and its view were made before the plug-ins registered their maps: bind them
  // again, or their plug-in handlers would never run.
  if (auto* view = dynamic_cast<CPIView*>(GetActiveView())) {
    view->InitialisePlugIns();
    if (auto* doc = dynamic_cast<CPIDoc*>(view->GetDocument())) doc->InitialisePlugIns();
  }
}

// Takes the command hub the frame is attached to; gives the layer strip its saved state and the
// hub the status bar's key-in field (hidden and disabled until a command asks for it).
void CMainFrame::ConnectBars(COrdvale* hub) {
  if (m_wndSplitter.GetSafeHwnd()) {
    // The saved flag says how the strip was left; the toggle applies it.
    m_wndSplitter.SetStripHidden(!m_wndSplitter.IsStripHidden());
    m_wndSplitter.UpdateLayerBar();
  }
  if (CWnd* keyIn = m_wndStatusBar.GetKeyInWnd()) {
    // The key-in field stays hidden and disabled until a command asks for it; only the hub is
    // given it.
    keyIn->EnableWindow(FALSE);
    keyIn->ShowWindow(SW_HIDE);
    hub->SetKeyInWnd(keyIn);
  }
}

// Takes the settings; gives the running frame: ready flag, auto-save and progress timers, the
// saved bar layout, the plug-in toolbar docked and the view's services installed.
void CMainFrame::StartRunning(CKXGlobal* global) {
  // The ready flag is set first; OnDestroy writes the configuration only while it is set.
  global->SetFrameReady(TRUE);
  if (global->IsAutoSave()) {
    m_nAutoSaveElapse = global->GetAutoSaveElapse();
    SetTimer(kAutoSaveTimer, m_nAutoSaveElapse);
  }
  // Long operations report their progress to the frame from here on.
  gStartThreadProg(&m_progress);
  // Records that gStartThreadProg ran, so OnDestroy calls gEndThreadProg exactly once, and only
  // after that.
  m_progressStarted = true;
  SetTimer(kProgressTimer, kProgressTick);
  // The saved layout is loaded after every bar exists with its id, so the layout can be applied to
  // those bars.
  LoadBarState(kBarStateSection);
  DockPlugToolBar();
  // 1 when the tab bar shows its text at the bottom, otherwise 0.
  m_nTextPos = m_wndTabBar.GetTabTXTBottomMode() ? 1 : 0;
  InstallViewServices();
  RecalcLayout();
}

BOOL CMainFrame::ReadCommandConfig() {
  const CString path = CommandConfigPath();
  // A damaged file must not keep the program from starting: it is reported, the defaults
  // stay, and the file is written anew at exit.
  auto damaged = [this, &path](const CString& why) {
    CString text = L"The command configuration \"Command.cfg\" is damaged; the default settings are used.";
    if (!why.IsEmpty()) text += L"\n" + why;
    // The exit writes the defaults over it: the damaged file is kept beside, or not written over.
    struct stat st{};
    // lstat does not follow links, so only a regular file is moved aside. For a link or a missing
    // file nothing is moved, and the note stays without that line.
    if (::lstat(path.ToFileName().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      const std::string aside = velmora::win::MoveAside(path.ToFileName(), ".bad");
      if (!aside.empty()) {
        // Only the part after the last '/' is shown. With no '/', npos + 1 wraps to 0 and the
        // whole string is kept.
        text += L"\nThe damaged file is kept as \"" + CString::FromFileName(aside.substr(aside.find_last_of('/') + 1)) + L"\".";
      } else {
        // This flag makes WriteCommandConfig refuse to write over the damaged file at exit.
        m_keepCommandConfig = true;
        text += L"\nIt could not be kept aside, so the settings of this session are not saved over it.";
      }
    }
    AfxMessageBox(text);
    // Returning FALSE lets each failure point write `return damaged(...)`.
    return FALSE;
  };
  // Settings another user could have written (or a link to a file elsewhere) are not taken.
  if (const std::wstring why = velmora::win::WhyNotOwnFile(path.ToFileName()); !why.empty()) {
    AfxMessageBox(L"The command configuration \"Command.cfg\" is not read: " + CString(why.c_str()) +
                  L". The default settings are used.");
    return FALSE;
  }
  CFile file;
  CFileException fe;
  if (!file.Open(path, CFile::modeRead | CFile::shareExclusive, &fe))
    return fe.m_cause == CFileException::fileNotFound ? TRUE : damaged(CDocument::DescribeFailure(&fe));
  std::vector<BYTE> bytes;
  try {
    const ULONGLONG length = file.GetLength();
    // The size is checked before any allocation, so an oversized file never reaches resize.
    if (length > kMaxCommandConfigBytes) return damaged(L"The file is too large.");
    bytes.resize(static_cast<size_t>(length));
    // A short read counts as truncation; an empty file skips the read and goes on to the loader.
    if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
      return damaged(L"The file is truncated.");
  } catch (const CException& e) {
    return damaged(CDocument::DescribeFailure(&e));
  }
  CString why;
  // The loader fills the layer splitter and the hub, and explains any refusal through why.
  if (!KxLoadCommandConfig(bytes.data(), bytes.size(), m_wndSplitter, gGetOrdvale(), why)) return damaged(why);
  return TRUE;
}

BOOL CMainFrame::WriteCommandConfig() {
  const CString path = CommandConfigPath();
  // Written beside the old file and renamed over it: a failed write keeps the old settings. Never
  // through a link, nor over a file that is not the user's own (the start said why).
  if (m_keepCommandConfig || !velmora::win::WhyNotOwnFile(path.ToFileName()).empty()) return FALSE;
  CSafeFile file;
  if (!file.Open(path)) return FALSE;
  try {
    const std::vector<BYTE> bytes = KxStoreCommandConfig(m_wndSplitter, gGetOrdvale());
    // The size is narrowed to UINT for the write; any CException aborts the file, and the old
    // settings stay.
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
  } catch (const CException&) {
    file.Abort();
    return FALSE;
  }
  return TRUE;
}

void CMainFrame::OnDestroy() {
  // The layer tabs are unregistered only while they still point at this splitter.
  if (gGetLayerTabs() == &m_wndSplitter) gSetLayerTabs(nullptr);
  if (m_progressStarted) {
    // The timer is killed before gEndThreadProg, so no later tick reads progress after it has
    // ended.
    KillTimer(kProgressTimer);
    gEndThreadProg();
    m_progressStarted = false;
  }
  gSetDlgDesignCenter(nullptr);
  // The services name this frame; none may outlive it.
  gViewServices() = ViewServices{};
  if (COrdvale* hub = gGetOrdvale()) {
    // The hub's key-in window is dropped only while it is still this status bar's field; the
    // running command is then cancelled before the managers are cleared.
    if (hub->GetKeyInWnd() == m_wndStatusBar.GetKeyInWnd()) hub->SetKeyInWnd(nullptr);
    hub->CancelCurCmd();
  }
  // Only a frame that came up completely writes the configuration and the bar layout back.
  bool ready = false;
  // The configuration is written before kxClearAllManager and FreeMap run. The flag is cleared
  // afterwards, so a second destroy would not write again.
  if (CKXGlobal* global = gGetKXGlobal(); global && global->IsFrameReady()) {
    ready = true;
    WriteCommandConfig();
    global->SetFrameReady(FALSE);
  }
  kxClearAllManager();
  FreeMap();
  // The bar layout is saved only for a frame that was ready, after the managers are cleared and
  // before the base destroy.
  if (ready) SaveBarState(kBarStateSection);
  CPISMainFrame::OnDestroy();
}

void CMainFrame::OnTimer(UINT_PTR id) {
  CKXGlobal* global = gGetKXGlobal();
  if (!global) return;
  if (id == kAutoSaveTimer) {
    // When auto-save has been turned off in the settings, the timer stops itself at its next tick.
    if (!global->IsAutoSave()) {
      KillTimer(kAutoSaveTimer);
      m_nAutoSaveElapse = 0;
      return;
    }
    auto* doc = dynamic_cast<CDraftonDoc*>(GetActiveDocument());
    // Saves only when the document asks for it; the prompt shows during the save and is cleared
    // afterwards.
    if (doc && doc->NeedsAutoSave()) {
      COrdvale* hub = gGetOrdvale();
      if (hub) hub->Prompt(L"In saving file...");
      doc->AutoSave();
      if (hub) hub->Prompt(L"");
    }
    return;
  }
  if (id == kProgressTimer) {
    ShowProgress();
    return;
  }
  if (id == CStdViewAnimation::kTimer) {
    // Only with a document and the 3D view; without them the animation stops rather than keep
    // the view waiting for a tick that would never draw.
    const CVurode* vurode = gGetVurode();
    if (!GetActiveDocument() || !vurode || !vurode->IsView3D()) {
      m_viewAnim.Abandon();
      KillTimer(id);
      return;
    }
    // Tick returning false means the animation has finished, so its timer is killed.
    if (!m_viewAnim.Tick(dynamic_cast<CGLView*>(GetActiveView()), gGetOpenGLDC())) KillTimer(id);
    return;
  }
  // Any other timer id belongs to the hub.
  if (COrdvale* hub = gGetOrdvale()) hub->OnTimer(id);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CPISMainFrame::OnSize(type, cx, cy);
  // The status bar is sent its own client size again so that its panes lay out anew. The low word
  // holds the width and the high word the height: with right 800 and bottom 22, LPARAM is (22 <<
  // 16) | 800.
  if (cx > 0 && cy > 0 && m_wndStatusBar.GetSafeHwnd()) {
    RECT rc;
    m_wndStatusBar.GetClientRect(&rc);
    m_wndStatusBar.SendMessage(WM_SIZE, 0, LPARAM((rc.bottom & 0xFFFF) << 16 | (rc.right & 0xFFFF)));
  }
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  CRect paneBefore;
  // The pane's rectangle is captured before the base layout, so KeepDrawingStill can compare it
  // with where the pane ends up.
  if (CWnd* pane = GetPaneWindow(); pane && pane->GetSafeHwnd()) pane->GetWindowRect(&paneBefore);
  CPISMainFrame::RecalcLayout(bNotify);
  LayoutDesignCentre();
  KeepDrawingStill(paneBefore);
  // The view's ruler scale starts where the view starts.
  if (m_wndHorRuler.GetSafeHwnd()) m_wndHorRuler.SetOffset(GetRulerOffset());
}

// The timer is always stopped. It is restarted only when auto-save is on, the minutes are positive
// and the window exists; an elapse of 0 marks it as off.
void CMainFrame::RearmAutoSave() {
  if (m_hWnd) KillTimer(kAutoSaveTimer);
  m_nAutoSaveElapse = 0;
  CKXGlobal* global = gGetKXGlobal();
  if (!global || !global->IsAutoSave() || global->GetAutoSaveMinutes() <= 0 || !m_hWnd) return;
  m_nAutoSaveElapse = global->GetAutoSaveElapse();
  SetTimer(kAutoSaveTimer, m_nAutoSaveElapse);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  // A message that viewIsTypedLetter accepts skips the base frame's translation, accelerators
  // included, and is dispatched normally.
  if (viewIsTypedLetter(pMsg)) return FALSE;
  return CPISMainFrame::PreTranslateMessage(pMsg);
}

void CMainFrame::ShowProgress() {
  const CFrameProgress::State state = m_progress.Show();
  // These copies serve the cancel command's update and the idle pass, which skips the prompt while
  // progress shows.
  m_progressShown = state.shown;
  m_progressPos = state.pos;
  if (!state.shown) {
    // With no progress shown, the pane shows the current prompt.
    SetPaneText(kProgressPane, GetPromptText());
    return;
  }
  CString text = state.caption.c_str();
  if (!text.IsEmpty()) text += L" ";
  // The percentage is rounded: a position of 0.456 gives 45.6 + 0.5 = 46.1, which becomes "46%". A
  // caption "Saving" then yields "Saving 46%".
  text += CString::FromUtf8(std::to_string(int(state.pos * 100.0 + 0.5)) + "%");
  SetPaneText(kProgressPane, text);
}

void CMainFrame::OnProgressCancel() {
  // Cancelling is asked of the progress only while it is actually shown.
  if (m_progress.Get().shown) gCancelProgress();
}

void CMainFrame::OnUpdateProgressCancel(CCmdUI* ui) { ui->Enable(m_progressShown); }

void CMainFrame::SetPaneText(int pane, const CString& text) {
  // Unchanged text is not drawn again: the panes are refreshed at every tick and idle pass.
  if (m_wndStatusBar.GetSafeHwnd() && m_wndStatusBar.GetPaneText(pane) != text)
    m_wndStatusBar.SetPaneText(pane, text, TRUE);
}

CString CMainFrame::GetPaneText(int pane) const { return m_wndStatusBar.GetPaneText(pane); }

// ---- grid, rulers, snap bar, toolpaths, bars ----

void CMainFrame::OnGrid() {
  CDBase* db = gGetDBase();
  if (!db) return;
  // Toggles the grid flag stored in the database; the update handler reads the same flag back.
  db->SetGridFlag(!db->GetGridFlag());
  if (CView* view = GetActiveView()) {
    // Focus returns to the view after a bar or menu click, and the view is redrawn with the new
    // grid.
    view->SetFocus();
    view->Invalidate();
  }
}

void CMainFrame::OnUpdateGrid(CCmdUI* ui) {
  CDBase* db = gGetDBase();
  ui->SetCheck(db && db->GetGridFlag() ? 1 : 0);
}

void CMainFrame::ShowRulers(BOOL show) {
  // With the delay flag set, showing or hiding is only queued; the RecalcLayout below lays
  // everything out once.
  if (m_wndHorRuler.GetSafeHwnd()) ShowControlBar(&m_wndHorRuler, show, TRUE);
  if (m_wndVerRuler.GetSafeHwnd()) ShowControlBar(&m_wndVerRuler, show, TRUE);
  RecalcLayout();
}

void CMainFrame::OnRulers() {
  CKXGlobal* global = gGetKXGlobal();
  if (!global) return;
  // The stored setting is toggled first, and then the rulers follow it.
  global->SetRulersShown(!global->IsRulersShown());
  ShowRulers(global->IsRulersShown());
}

void CMainFrame::OnUpdateRulers(CCmdUI* ui) {
  CKXGlobal* global = gGetKXGlobal();
  ui->SetCheck(global && global->IsRulersShown() ? 1 : 0);
}

// The handlers ignore both parameters and return 1 to the sender.
LRESULT CMainFrame::OnHideRulers(WPARAM, LPARAM) {
  ShowRulers(FALSE);
  return 1;
}

LRESULT CMainFrame::OnShowRulers(WPARAM, LPARAM) {
  ShowRulers(TRUE);
  return 1;
}

void CMainFrame::OnSnapSettings() {
  if (!m_wndSnapBar.GetSafeHwnd()) return;
  // The new state comes from the bar's actual visibility, not from m_bSnapBarShown, so the two
  // cannot drift apart.
  m_bSnapBarShown = m_wndSnapBar.IsVisible() ? FALSE : TRUE;
  ShowControlBar(&m_wndSnapBar, m_bSnapBarShown, FALSE);
  if (CView* view = GetActiveView()) view->SetFocus();
}

// Checked while the snap bar shows, so its button on the View bar shows whether snapping is set.
void CMainFrame::OnUpdateSnapSettings(CCmdUI* ui) { ui->SetCheck(m_wndSnapBar.IsVisible() ? 1 : 0); }

void CMainFrame::OnPathVisible() {
  CDBase* db = gGetDBase();
  if (!db || !gGetSelector()) return;
  // The selection is cleared before the toolpaths are shown or hidden.
  kxClearSelSet(nullptr);
  m_bPathVisible = m_bPathVisible ? FALSE : TRUE;
  db->SetPathVisible(m_bPathVisible);
  if (CView* view = GetActiveView()) {
    view->Invalidate();
    view->SetFocus();
  }
}

void CMainFrame::OnUpdatePathVisible(CCmdUI* ui) {
  COrdvale* hub = gGetOrdvale();
  // While a main command of the draw host runs, the toggle is disabled and the layer buttons are
  // left as they are.
  if (hub && hub->GetCurMainCmd() && hub->GetCurMainCmd()->HostType() == CCommand::kHostDraw) {
    ui->Enable(FALSE);
    return;
  }
  // The layer buttons work only between commands.
  if (CKxWndTab* strip = m_wndSplitter.GetTabStrip()) strip->EnableButtons(!(hub && hub->GetCurCmd()));
  CDBase* db = gGetDBase();
  // The command is enabled only when the database holds entities of base type 16, and its label
  // follows the current state.
  const bool paths = db && db->GetCountOfBaseType(16) > 0;
  ui->Enable(paths);
  if (paths) ui->SetText(m_bPathVisible ? L"Hide path" : L"Show path");
}

// The layer strip's buttons are greyed as the strip shows them, so the status line can say why.
void CMainFrame::OnUpdateStripButton(CCmdUI* ui, UINT id) {
  CKxWndTab* strip = m_wndSplitter.GetTabStrip();
  // The command id minus kFirstToolId is the button's index: kFirstToolId + 2 asks about button 2.
  ui->Enable(strip && strip->IsButtonEnabled(int(id - CKxWndTab::kFirstToolId)));
}

// Both handlers are empty: the command is handled with no action, and its update leaves the item's
// state unchanged.
void CMainFrame::OnNoEffect() {}

void CMainFrame::OnUpdateNoEffect(CCmdUI*) {}

void CMainFrame::OnCurveBar() {
  // Toggles the Curve bar only when it was created.
  if (CKxToolBar* bar = GetToolBar(kCurveBar)) ShowControlBar(bar, !bar->IsVisible(), FALSE);
}

void CMainFrame::OnUpdateCurveBar(CCmdUI* ui) {
  CKxToolBar* bar = GetToolBar(kCurveBar);
  ui->SetCheck(bar && bar->IsVisible() ? 1 : 0);
}

void CMainFrame::OnLayerBar() {
  if (m_wndSplitter.GetSafeHwnd()) m_wndSplitter.UpdateLayerBar();
}

void CMainFrame::OnUpdateLayerBar(CCmdUI* ui) {
  ui->SetCheck(m_wndSplitter.GetSafeHwnd() && !m_wndSplitter.IsStripHidden() ? 1 : 0);
}

void CMainFrame::OnToolBarItem(UINT id) {
  // Only the classic look has these bars; the panel look ignores the command.
  if (!m_bClassic || !m_pToolBarMgr) return;
  // The same offset that built the context menu: ID_TOOLBAR_FIRST + 4 means m_toolBarTitles[4].
  const size_t index = id - ID_TOOLBAR_FIRST;
  if (index >= m_toolBarTitles.size()) return;
  // Bars are matched by title among the classic bars, and only the first match is toggled.
  for (const Bar& bar : GetBars(kLookClassic))
    if (bar.title == m_toolBarTitles[index]) {
      ShowBar(kLookClassic, bar.title, !bar.visible);
      break;
    }
}

// ---- snap switches ----

void CMainFrame::UpdateSnapChecks() {
  if (!m_wndSnapBar.GetSafeHwnd()) return;
  for (const CKXSnapBar::Slot& s : CKXSnapBar::Slots()) {
    // ID_SNAP_ALL is an action and holds no state, so it keeps the unchecked state that OnSnap
    // gives it.
    if (s.id == ID_SNAP_ALL) continue;
    CCmdUI ui;
    ui.m_nID = s.id;
    // The command's update handler is run through the normal routing to read its check state; the
    // bar is updated only when some handler answered.
    if (OnCmdMsg(s.id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) m_wndSnapBar.SetCheck(s.id, ui.m_nCheck);
  }
}

void CMainFrame::OnIdleUpdateCmdUI() {
  CPISMainFrame::OnIdleUpdateCmdUI();
  UpdateSnapChecks();
  UpdateRulerScales();
  // The prompt pane is refreshed only while no progress owns it.
  if (!m_progressShown) SetPaneText(kProgressPane, GetPromptText());
  const CString title = GetFrameTitle();
  CString shown;
  GetWindowText(shown);
  // The title is set only when it differs from the one shown, because this runs on every idle
  // pass.
  if (shown != title) SetWindowText(title.GetString());
}

void CMainFrame::OnSnap(UINT id) {
  CKXGlobal* global = gGetKXGlobal();
  if (!global) return;
  constexpr UINT kAllBits = 0xDFF;
  if (id == ID_SNAP_NAVIGATE) {
    global->SetNavigation(global->IsNavigation() ? FALSE : TRUE);
    return;
  }
  if (id == ID_SNAP_ALL) {
    const UINT flags = global->GetSnapFlag();
    // When every bit of kAllBits is set they are all cleared; otherwise they are all set. Bits
    // outside the mask are kept either way, and each slot's check is then synced with the new
    // flags.
    global->SetSnapFlag((flags & kAllBits) == kAllBits ? flags & ~kAllBits : flags | kAllBits);
    for (const CKXSnapBar::Slot& s : CKXSnapBar::Slots())
      if (s.bit) m_wndSnapBar.SetCheck(s.id, (global->GetSnapFlag() & s.bit) ? 1 : 0);
    m_wndSnapBar.SetCheck(ID_SNAP_ALL, 0);
    return;
  }
  // Ids that have no snap bit give 0 and are ignored.
  const UINT bit = CKXSnapBar::SnapBit(id);
  if (!bit) return;
  // XOR toggles just this one bit in the shared flags.
  global->SetSnapFlag(global->GetSnapFlag() ^ bit);
  m_wndSnapBar.SetCheck(id, (global->GetSnapFlag() & bit) ? 1 : 0);
}

void CMainFrame::OnUpdateSnap(CCmdUI* ui, UINT id) {
  CKXGlobal* global = gGetKXGlobal();
  if (!global) return;
  if (id == ID_SNAP_NAVIGATE)
    ui->SetCheck(global->IsNavigation() ? 1 : 0);
  else
    ui->SetCheck((global->GetSnapFlag() & CKXSnapBar::SnapBit(id)) ? 1 : 0);
}

// ---- layers and units ----

void CMainFrame::OnLayerItem(UINT id) {
  // Maps each layer command to its sub-index, 0 to 6, of ID_LAYER_CMD; any other id does nothing.
  int sub = -1;
  switch (id) {
    case ID_LAYER_EDIT: sub = 0; break;
    case ID_LAYER_ALL_ON: sub = 1; break;
    case ID_LAYER_ONE_ON: sub = 2; break;
    case ID_LAYER_ONE_OFF: sub = 3; break;
    case ID_LAYER_CHANGE_OBJ: sub = 4; break;
    case ID_LAYER_OBJ_TO_CUR: sub = 5; break;
    case ID_LAYER_SET_CUR: sub = 6; break;
    default: return;
  }
  COrdvale* hub = gGetOrdvale();
  if (!hub) return;
  // The running command is cancelled first, so the layer command starts with no other command in
  // progress.
  hub->CancelCurCmd();
  hub->RunAppCmd(ID_LAYER_CMD, sub);
}

void CMainFrame::OnUnit(UINT id) {
  CKXGlobal* global = gGetKXGlobal();
  if (!global || id == ID_UNIT_NONE) return;
  // The unit index is the id minus ID_UNIT_MM; ID_UNIT_NONE is rejected above. The update handler
  // and the ruler menu use the same mapping.
  const int unit = int(id - ID_UNIT_MM);
  if (unit == global->GetUnit()) return;
  // The old unit is recorded before the switch, and the view is then told that the unit changed.
  global->SetUnitBefore(global->GetUnit());
  global->SetUnit(unit);
  if (CView* view = GetActiveView()) view->SendMessage(WM_KX_UNIT_CHANGED);
}

void CMainFrame::OnUpdateUnit(CCmdUI* ui, UINT id) {
  CKXGlobal* global = gGetKXGlobal();
  ui->SetCheck(global && id != ID_UNIT_NONE && global->GetUnit() == int(id - ID_UNIT_MM) ? 1 : 0);
}

LRESULT CMainFrame::OnColorChange(WPARAM, LPARAM) {
  const COLORREF color = gGetCurColor();
  // The status bar's colour button always takes the new current colour.
  if (CKxColorButton* button = m_wndStatusBar.GetColorButton()) button->SetColor(color);
  CSelector* sel = gGetSelector();
  if (sel && !sel->IsEmpty()) {
    // A locked selection changes nothing: 0 is returned and the view is not redrawn.
    if (sel->IsLocked()) return 0;
    // Entities on a locked or hidden layer keep their colour.
    auto action = std::make_unique<CAction>(1, L"Change Color");
    for (POSITION pos = sel->GetList().GetHeadPosition(); pos;)
      if (CDbEntity* e = sel->GetList().GetNext(pos); dbIsEditable(e)) action->AddColorEnt(e, color);
    // When nothing in the selection is editable, no empty undo step is recorded.
    if (action->IsEmpty()) return 0;
    // release() hands ownership of the action to the manager.
    kxInsertActionIntoManager(action.release());
    QMessage msg(0, 2);
    kxSendMessage(&msg);
  } else if (m_wndSplitter.GetSafeHwnd()) {
    const int index = m_wndSplitter.GetCurLayerIndex();
    CLayer layer;
    if (index >= 0 && m_wndSplitter.GetLayerAt(index, layer) >= 0) {
      layer.SetColor(color);
      m_wndSplitter.SetLayerAt(index, layer);
    }
  }
  if (CView* view = GetActiveView()) view->Invalidate();
  return 1;
}

// ---- context menus ----

void CMainFrame::OnContextMenu(CWnd*, CPoint point) {
  CMenu menu;
  // A menu resource that cannot be loaded means no menu is shown.
  if (!menu.Attach(::LoadMenuW(nullptr, IDR_CONTEXT_MENUS))) return;
  auto inside = [&point](CKxRuleBar& ruler) {
    if (!ruler.IsVisible()) return false;
    RECT r;
    ruler.GetWindowRect(&r);
    // A half-open test in screen coordinates, which are the same coordinates as point and
    // GetWindowRect.
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
  };
  if (inside(m_wndHorRuler) || inside(m_wndVerRuler)) {
    if (CMenu* units = menu.GetSubMenu(kUnitMenuPopup)) {
      CKXGlobal* global = gGetKXGlobal();
      const int unit = global ? global->GetUnit() : -1;
      for (UINT id = ID_UNIT_MM; id <= ID_UNIT_FEET; ++id)
        units->CheckMenuItem(id, MF_BYCOMMAND | (int(id - ID_UNIT_MM) == unit ? MF_CHECKED : MF_UNCHECKED));
      units->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    }
  } else if (m_bClassic) {
    if (CMenu* bars = menu.GetSubMenu(kToolBarMenuPopup)) {
      while (bars->GetMenuItemCount() > 0 && bars->GetMenuItemCount() != UINT(-1)) bars->RemoveMenu(0, MF_BYPOSITION);
      // Stops at ID_TOOLBAR_LAST, so every item's id stays inside OnToolBarItem's range.
      for (size_t i = 0; i < m_toolBarTitles.size() && ID_TOOLBAR_FIRST + i <= ID_TOOLBAR_LAST; ++i) {
        const UINT id = UINT(ID_TOOLBAR_FIRST + i);
        const CKxToolBar& bar = m_toolBars[i];
        bars->AppendMenu(MF_STRING | (bar.IsVisible() ? MF_CHECKED : 0), id,
                         m_toolBarTitles[i]);
      }
      bars->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    }
  }
  // The attached menu handle is destroyed before the CMenu goes out of scope.
  menu.DestroyMenu();
}
