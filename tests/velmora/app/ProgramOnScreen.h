// The whole program on a real display with its view read back from the X server (what the user
// sees, never a fresh render of the widget), and Qt input sent to the view's peer. The parameter
// chooses the OpenGL view (skipped where the display has no OpenGL) or the 2D view.
#pragma once

#include "PumpProgram.h"
#include "RealInput.h"

#include "db/WorkArea.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/win/MessageBox.h"
#include "velmora/app/Startup.h"
#include "velmora/shell/DraftonApp.h"
#include "velmora/shell/DraftonDoc.h"
#include "velmora/shell/DraftonView.h"
#include "velmora/dialogs/DlgSplash.h"
#include "velmora/shell/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace screen_test {

inline int QuietBox(HWND, LPCWSTR, LPCWSTR, UINT) { return IDNO; }

class ProgramOnScreenTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char arg0[] = "test_velmora_app";
    static char* argv[] = {arg0, nullptr};
    if (!qApp) new QApplication(argc, argv);
    if (GetParam() && !velmora::qtwin::CQtWindowBackend::OpenGLAvailable()) GTEST_SKIP() << "no OpenGL on this display";
    m_dir = std::filesystem::temp_directory_path() / ("velmora-screen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "config");
    ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    gNewKXGlobal();
    gGetKXGlobal()->SetShowTips(FALSE);
    gSetApplicationPath(CString::FromUtf8(m_dir.string()));
    m_prevBox = velmora::win::SetMessageBoxHandler(&QuietBox);
    // Without a window manager the keyboard focus goes nowhere when an earlier program's window
    // closes: keys follow the pointer again, as on a fresh display.
    if (real_input::Available()) real_input::FocusFollowsPointer();
    session = std::make_unique<velmora::app::CProgramSession>(GetParam());
  }
  void TearDown() override {
    StopProgram(app);
    session.reset();
    if (m_prevBox) velmora::win::SetMessageBoxHandler(m_prevBox);
    gRestoreVurodeDefaults();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // The menu bar's item of a command as its menu shows it now (a menu builds its items afresh
  // each time it opens, so an item is looked up again after that).
  QAction* MenuItem(UINT id) {
    auto* main = qobject_cast<QMainWindow*>(peer->window());
    if (!main) return nullptr;
    for (QAction* top : main->menuBar()->actions())
      if (QMenu* menu = top->menu()) {
        Q_EMIT menu->aboutToShow();
        if (QAction* found = FindItem(id, menu)) return found;
      }
    return nullptr;
  }
  static QAction* FindItem(UINT id, QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (QMenu* sub = a->menu()) {
        if (QAction* found = FindItem(id, sub)) return found;
      } else if (!a->isSeparator() && a->data().toUInt() == id) {
        return a;
      }
    }
    return nullptr;
  }

  // Starts the program with the arguments on its command line.
  bool Start(const std::vector<std::string>& args) {
    if (!StartProgram(args, app, frame, view, doc)) return false;
    peer = session->Backend().Peer(view->GetSafeHwnd());
    // The splash window lies over the view until its timer closes it: screens are read after.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frame->GetSplash() && frame->GetSplash()->GetSafeHwnd() &&
           std::chrono::steady_clock::now() < until) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return peer != nullptr;
  }
  void Pump() { PumpProgram(app.get()); }

  // The view's pixels as the X server holds them.
  QImage Screen() {
    Pump();
    const QPoint at = peer->mapTo(peer->window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(peer->window()->winId(), at.x(), at.y(), peer->width(), peer->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of the drawing: neither the white paper nor the page's outline and the grid under
  // the drawing.
  static int Ink(const QImage& img) {
    auto rgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; };
    const QRgb page = rgb(CWorkArea::kPageColor), grid = rgb(CWorkArea::kGridColor);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y) & 0xFFFFFF;
        if (p != 0xFFFFFF && p != page && p != grid) ++n;
      }
    return n;
  }
  static bool Differs(const QImage& a, const QImage& b) { return a.size() != b.size() || a != b; }

  void Key(int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(peer, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(peer, &release);
    Pump();
  }
  void Wheel(QPoint at, int delta) {
    QWheelEvent e(QPointF(at), QPointF(peer->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(peer, &e);
    Pump();
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(peer->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(peer, &e);
    Pump();
  }
  void Click(QPoint at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }

  // Input through the X server (the real pointer and keyboard), then the program's queues handed
  // out until they stay quiet for a moment. `at` is a point of the view unless a widget is named.
  void Settle(int ms = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    Pump();
  }
  QPoint Global(QPoint at, const QWidget* w = nullptr) { return (w ? w : peer)->mapToGlobal(at); }
  void RealMove(QPoint at, const QWidget* w = nullptr) {
    const QPoint g = Global(at, w);
    real_input::MoveTo(g.x(), g.y());
    Settle();
  }
  void RealButton(unsigned button, bool down) {
    real_input::Button(button, down);
    Settle();
  }
  void RealClick(QPoint at, const QWidget* w = nullptr, unsigned button = 1) {
    RealMove(at, w);
    RealButton(button, true);
    RealButton(button, false);
  }
  void RealDrag(QPoint from, QPoint to, int steps = 8) {
    RealMove(from);
    RealButton(1, true);
    for (int i = 1; i <= steps; ++i) RealMove(from + (to - from) * i / steps);
    RealButton(1, false);
  }
  void RealKey(unsigned long keysym) {
    real_input::Key(keysym);
    Settle();
  }
  void RealType(const std::string& text) {
    real_input::Type(text);
    Settle();
  }

  std::unique_ptr<velmora::app::CProgramSession> session;
  std::unique_ptr<CDraftonApp> app;
  CMainFrame* frame = nullptr;
  CDraftonView* view = nullptr;
  CDraftonDoc* doc = nullptr;
  QWidget* peer = nullptr;
  std::filesystem::path m_dir;

 private:
  MessageBoxHandler m_prevBox = nullptr;
};

// Runs `act` while `watch` looks at Qt's windows every few milliseconds (a modal window runs
// Qt's event loop, so the watch sees it while it is up and may answer it).
template <class Act, class Watch>
void WhileWatching(Act act, Watch watch) {
  QTimer timer;
  timer.setInterval(2);
  QObject::connect(&timer, &QTimer::timeout, watch);
  timer.start();
  act();
  timer.stop();
}

}  // namespace screen_test
