// The whole program started as main() starts it, with the sample drawing on its command line,
// on the display the test runs under (start-up tips off, message boxes answered OK).
#pragma once

#include "PumpProgram.h"

#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/win/MessageBox.h"
#include "velmora/app/Startup.h"
#include "velmora/shell/DraftonApp.h"
#include "velmora/shell/DraftonView.h"
#include "velmora/shell/MainFrame.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

class ProgramFixture : public ::testing::Test {
 protected:
  explicit ProgramFixture(bool openGLView = false) : m_gl(openGLView) {}
  void SetUp() override {
    // Kept static because QApplication holds on to argc and argv for its whole life. The
    // application is made once per process, and later tests reuse it.
    static int argc = 1;
    static char arg0[] = "test_velmora_app";
    static char* argv[] = {arg0, nullptr};
    if (!qApp) new QApplication(argc, argv);
    // Each test process gets its own folder, named by its process id, so parallel runs never share
    // configuration. TearDown removes the folder.
    m_dir = std::filesystem::temp_directory_path() / ("velmora-user-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "config");
    ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);  // where start-up registers the drawing type
    gNewKXGlobal();
    gGetKXGlobal()->SetShowTips(FALSE);
    gSetApplicationPath(CString::FromUtf8(m_dir.string()));
    // Every message box is answered OK at once, so none waits for a user. The handler it replaces
    // is kept and restored in TearDown.
    m_prevBox = velmora::win::SetMessageBoxHandler([](HWND, LPCWSTR, LPCWSTR, UINT) { return int(IDOK); });
    // The session is built last, once settings and boxes are in place. m_gl picks the OpenGL view
    // or the 2D view.
    session = std::make_unique<velmora::app::CProgramSession>(m_gl);
  }
  void TearDown() override { EndProgramTest(app, session, m_prevBox, m_dir); }
  bool Start() {
    app = std::make_unique<CDraftonApp>();
    const char* argv[] = {"velmora", VELMORA_SAMPLE};
    app->SetCommandLine(2, argv);
    // When start-up fails, Start returns false with frame and view still null.
    if (!app->InitInstance()) return false;
    frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    view = frame ? dynamic_cast<CDraftonView*>(frame->GetActiveView()) : nullptr;
    // Hands out what start-up queued, such as the first paint, before the test looks at the view.
    Pump();
    return view != nullptr;
  }
  void Pump() { PumpProgram(app.get()); }
  // A null window gives a null peer rather than a lookup.
  QWidget* Peer(CWnd* wnd) { return wnd ? session->Backend().Peer(wnd->GetSafeHwnd()) : nullptr; }

  std::unique_ptr<velmora::app::CProgramSession> session;
  std::unique_ptr<CDraftonApp> app;
  CMainFrame* frame = nullptr;
  CDraftonView* view = nullptr;
  std::filesystem::path m_dir;

 private:
  bool m_gl;
  MessageBoxHandler m_prevBox = nullptr;
};
