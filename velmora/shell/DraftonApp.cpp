/*
 * Runs the application object's lifetime. Start-up creates the command hub, view state and
 * selector only when no global one exists yet, and owns what it creates. It then registers the
 * document type and processes the command line, which may make the frame or end start-up. Once the
 * main window is up it merges menus and accelerators, trims the menu bar and adds the
 * design-centre panel. PreTranslateMessage gives the hub first claim on keys. The panel is torn
 * down in both ExitInstance and the destructor, and the second call does nothing.
 */
#include "velmora/shell/DraftonApp.h"
#include "velmora/commands/CommandIds.h"

#include "db/DbAccess.h"
#include "db/Selector.h"
#include "platform/vurode/Accessors.h"
#include "platform/afx/Menu.h"
#include "platform/vurode/ViewState.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "sockwell/MySingleDocTemplate.h"
#include "velmora/bramcourt/DesignCentral.h"
#include "velmora/ordvale/Ordvale.h"
#include "platform/vurode/KXGlobal.h"
#include "velmora/dialogs/AboutBox.h"
#include "velmora/dialogs/AboutboxHelpPrompt.h"
#include "velmora/shell/DraftonDoc.h"
#include "velmora/shell/DraftonView.h"
#include "velmora/shell/MainFrame.h"
#include "velmora/shell/Resources.h"

IMPLEMENT_DYNAMIC(CDraftonApp, CPlugInApp)

BEGIN_MESSAGE_MAP(CDraftonApp, CPlugInApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CDraftonApp::CDraftonApp() { m_strAppName = L"Velmora"; }

// Each global is cleared only while it still points at this instance's own object; one created
// elsewhere is left in place.
CDraftonApp::~CDraftonApp() {
  DestroyDesignCentral();
  if (m_hub && gGetOrdvale() == m_hub.get()) gSetOrdvale(nullptr);
  if (m_vurode && gGetVurode() == m_vurode.get()) gSetVurode(nullptr);
  if (m_selector && gGetSelector() == m_selector.get()) gSetSelector(nullptr);
}

BOOL CDraftonApp::PreTranslateMessage(MSG* pMsg) {
  COrdvale* hub = gGetOrdvale();
  // A key the hub routes to the key-in window is consumed: returning TRUE keeps it from base
  // translation and accelerators.
  if (pMsg && hub && hub->RouteKeyToKeyIn(pMsg->hwnd, pMsg->message, pMsg->wParam)) return TRUE;
  return CPlugInApp::PreTranslateMessage(pMsg);
}

BOOL CDraftonApp::InitInstance() {
  RegisterShellResources();
  if (!gGetKXGlobal()) gNewKXGlobal();
  // Objects created here are owned by these members; globals that already exist are used as they
  // are.
  if (!gGetOrdvale()) {
    m_hub = std::make_unique<COrdvale>();
    gSetOrdvale(m_hub.get());
  }
  if (!gGetVurode()) {
    m_vurode = std::make_unique<CVurode>();
    gSetVurode(m_vurode.get());
  }
  if (!gGetSelector()) {
    m_selector = std::make_unique<CSelector>();
    gSetSelector(m_selector.get());
  }
  SetRegistryKey(L"Velmora v9 Applications");
  LoadStdProfileSettings(4);
  ReplaceDocManager();
  AddDocTemplate(new CMySingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CDraftonDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CDraftonView)));
  // The desktop learns the drawing type, with Open and Print, where it does not know it yet.
  RegisterShellFileTypes(TRUE);
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // FALSE ends start-up before any window work, as when the command line prints a drawing.
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  UpdateMenus();
  UpdateAccelerators();
  if (m_pMainWnd) {
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles();
    if (auto* frame = dynamic_cast<CMainFrame*>(gGetMainFrame()))
      if (CDlgSplash* splash = frame->GetSplash()) splash->ArmClose();
    // Two items other libraries put on the merged menu bar that this program does not offer.
    if (CMenu* bar = m_pMainWnd->GetMenu()) {
      // Submenus are found by position (index 6 is the seventh, 3 the fourth); a bar with fewer
      // menus skips the removal.
      if (CMenu* seventh = bar->GetSubMenu(6)) seventh->RemoveMenu(ID_NEST_INTERACTIVE, MF_BYCOMMAND);
      if (CMenu* fourth = bar->GetSubMenu(3)) fourth->RemoveMenu(ID_DRAW_EQUATION, MF_BYCOMMAND);
    }
    // A panel that cannot be made stays unregistered; the program runs without it.
    auto panel = std::make_unique<CDesignCentral>();
    // On failure the panel is destroyed when it leaves scope, and the global stays unset.
    if (panel->CreateMe(m_pMainWnd)) {
      m_pDesignCentral = std::move(panel);
      gSetDlgDesignCenter(m_pDesignCentral.get());
      // The view gives up the panel's width.
      if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->RecalcLayout();
    }
    m_pMainWnd->SetFocus();
  }
  // The tip of the day, when the settings ask for it at start.
  if (CKXGlobal* global = gGetKXGlobal(); global && global->IsShowTips()) {
    CAboutboxHelpPrompt prompt;
    prompt.DoModal();
  }
  return TRUE;
}

void CDraftonApp::OnAppAbout() {
  CKxAboutBox about;
  about.DoModal();
}

// Returns early once the panel is gone. The global is cleared before the window is destroyed, so
// nothing reaches the panel through it afterwards.
void CDraftonApp::DestroyDesignCentral() {
  if (!m_pDesignCentral) return;
  if (gGetDlgDesignCenter() == m_pDesignCentral.get()) gSetDlgDesignCenter(nullptr);
  m_pDesignCentral->DestroyWindow();
  m_pDesignCentral.reset();
}

int CDraftonApp::ExitInstance() {
  DestroyDesignCentral();
  return CPlugInApp::ExitInstance();
}
