/*
 * Frame window whose command and window messages pass through plug-in message maps before and
 * after its own handling. InitialisePlugIns fetches the maps from CPlugInApp, releasing any
 * earlier set, and the toolbar methods call into each map inside a CModuleCall tagged with its
 * owner. FreeMap and the destructor release the maps at most once, tracked by the guard's bFreed
 * flag. m_MapCount is static, so every frame shares one count.
 */
#include "sockwell/PISMainFrame.h"

#include "sockwell/PlugInApp.h"
#include "sockwell/PlugInCalls.h"

IMPLEMENT_DYNAMIC(CPISMainFrame, CFrameWnd)

int CPISMainFrame::m_MapCount = 0;

BEGIN_MESSAGE_MAP(CPISMainFrame, CFrameWnd)
END_MESSAGE_MAP()

CPISMainFrame::CPISMainFrame() : m_pGuard(new CPlugInGuard) {}

// The guard goes to Release rather than being deleted here, so a hold taken in OnCmdMsg or
// OnWndMsg further up the stack can still read bGone.
CPISMainFrame::~CPISMainFrame() {
  if (!m_pGuard->bFreed) CPlugInGuard::ReleaseMaps(m_pGuard, m_pMaps, m_MapCount, false);
  m_pGuard->bFreed = 1;
  m_pGuard->bGone = 1;
  CPlugInGuard::Release(m_pGuard);
}

// A failing base creation stays -1; any other result becomes 1.
int CPISMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  return CFrameWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 1;
}

// GetMessageMaps sets the shared count through its reference argument.
void CPISMainFrame::InitialisePlugIns() {
  if (m_pMaps) CPlugInGuard::ReleaseMaps(m_pGuard, m_pMaps, m_MapCount, true);
  m_pMaps = CPlugInApp::GetMessageMaps(this, m_MapCount);
}

// Each call rebuilds the maps first; null map entries are skipped.
void CPISMainFrame::CreatePlugToolBar() {
  InitialisePlugIns();
  for (int i = 0; i < m_MapCount; ++i) {
    if (!m_pMaps[i]) continue;
    sockwell::CModuleCall call(sockwell::CModuleCall::OwnerOf(m_pMaps[i]), sockwell::ModuleEntry::kToolBar);
    m_pMaps[i]->InsertToolBarEx();
  }
  m_bPlugToolBarsCreated = 1;
}

// Does nothing before the maps are fetched or after FreeMap has cleared them.
void CPISMainFrame::DockPlugToolBar() {
  for (int i = 0; m_pMaps && i < m_MapCount; ++i) {
    if (!m_pMaps[i]) continue;
    sockwell::CModuleCall call(sockwell::CModuleCall::OwnerOf(m_pMaps[i]), sockwell::ModuleEntry::kToolBar);
    m_pMaps[i]->DockToolBar();
  }
}

// Setting bFreed keeps the destructor from releasing the maps a second time.
void CPISMainFrame::FreeMap() {
  if (!m_pGuard->bFreed) CPlugInGuard::ReleaseMaps(m_pGuard, m_pMaps, m_MapCount, true);
  m_pMaps = nullptr;
  m_MapCount = 0;
  m_pGuard->bFreed = 1;
}

// m_bSuppress is reset for each command, and only the pre maps run before it is tested, so a pre
// handler can skip the frame's own handling. The post maps run even when an earlier stage handled
// the command.
BOOL CPISMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CPlugInGuardHold hold(m_pGuard);
  m_bSuppress = 0;
  const BOOL pre = CPlugInApp::ProcessCommandMessageMaps(true, m_pMaps, m_MapCount, nID, nCode, pExtra, pHandlerInfo);
  // A pre handler may have destroyed the frame: then nothing of it is touched any more.
  BOOL own = FALSE;
  if (hold.Alive() && !m_bSuppress) own = CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  BOOL post = FALSE;
  if (hold.Bound())
    post = CPlugInApp::ProcessCommandMessageMaps(false, m_pMaps, m_MapCount, nID, nCode, pExtra, pHandlerInfo);
  return pre || own || post;
}

BOOL CPISMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CPlugInGuardHold hold(m_pGuard);
  // Commands reach the plug-in maps through OnCmdMsg; notifications go the class library's way.
  if (message == WM_COMMAND || message == WM_NOTIFY) return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
  m_bSuppress = 0;
  BOOL remaining = CPlugInApp::ProcessWindowMessageMaps(true, m_pMaps, m_MapCount, message, wParam, lParam, pResult);
  BOOL own = FALSE;
  if (hold.Alive() && !m_bSuppress) own = CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
  // When the post maps run, their result replaces the pre maps' result in remaining.
  if (hold.Bound())
    remaining = CPlugInApp::ProcessWindowMessageMaps(false, m_pMaps, m_MapCount, message, wParam, lParam, pResult);
  return own || remaining;
}
