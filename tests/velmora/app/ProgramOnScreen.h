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
#include "velmora/app/ShellDialogs.h"
#include "velmora/app/Startup.h"
#include "velmora/commands/ViewCommands.h"
#include "velmora/shell/DraftonApp.h"
#include "velmora/shell/DraftonDoc.h"
#include "velmora/shell/DraftonView.h"
#include "velmora/dialogs/DlgSplash.h"
#include "velmora/shell/MainFrame.h"

#include <QAbstractNativeEventFilter>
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
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace screen_test {

inline int QuietBox(HWND, LPCWSTR, LPCWSTR, UINT) { return IDNO; }

// Counts the property notices of the mark property (real_input::Mark) among the X events the
// program's own connection hands Qt.
class MarkWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !message || atom == 0) return false;
    // A property notice: response type 28 in byte 0, the window in bytes 4 to 7 and the atom
    // in bytes 8 to 11.
    const auto* bytes = static_cast<const unsigned char*>(message);
    std::uint32_t what = 0;
    std::memcpy(&what, bytes + 8, sizeof what);
    if ((bytes[0] & 0x7f) == 28 && what == atom) ++seen;
    return false;
  }
  std::uint32_t atom = 0;
  int seen = 0;
};

// How long a test waits for a state before it gives up: generous, for a display shared with a
// busy machine. A wait that finds its state earlier returns at once.
constexpr std::chrono::seconds kPatience{30};

// The program's own dialogs, as its entry installs them, while this lives.
struct ShellDialogsInstalled {
  ShellDialogsInstalled() { velmora::app::InstallShellDialogs(); }
  ~ShellDialogsInstalled() { velmora::app::RemoveShellDialogs(); }
};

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
    if (real_input::Available()) {
      real_input::FocusFollowsPointer();
      m_marks.atom = static_cast<std::uint32_t>(real_input::MarkAtom());
      qApp->installNativeEventFilter(&m_marks);
    }
    session = std::make_unique<velmora::app::CProgramSession>(GetParam());
  }
  void TearDown() override {
    qApp->removeNativeEventFilter(&m_marks);
    EndProgramTest(app, session, m_prevBox, m_dir);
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
    WaitFor([&] { return !frame->GetSplash() || !frame->GetSplash()->GetSafeHwnd(); });
    return peer != nullptr;
  }
  void Pump() { PumpProgram(app.get()); }

  // The view's pixels as the X server holds them, once the picture has stopped changing.
  QImage Screen() { return Steady([this] { return Grab(); }); }
  // What `grab` reads once it has stopped changing: read again after the program's queues were
  // handed out for 30 ms, until two reads agree (a repaint still on its way, an animation, a
  // frame still being drawn all change it). A repaint the program has queued, or a timer of up
  // to 30 ms has asked for, is on the server before the second read.
  template <class Grab>
  QImage Steady(Grab grab) {
    QImage last = grab();
    const auto until = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      PumpFor(std::chrono::milliseconds(30));
      QImage now = grab();
      if (now == last || std::chrono::steady_clock::now() >= until) return now;
      last = std::move(now);
    }
  }
  // The view's pixels as the X server holds them at once.
  QImage Grab() {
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

  // Hands out the program's queues for the time given (what a grab compares against).
  void PumpFor(std::chrono::milliseconds time) { WaitFor([] { return false; }, time); }
  // Hands out the program's queues until ok() holds or kPatience has passed; whether it holds.
  template <class Ok>
  bool WaitFor(Ok ok, std::chrono::milliseconds patience = kPatience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
      Pump();
      if (ok()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Waits until no animated view change is under way: the view commands' ticks and those of the
  // frame's standard views have stopped. Whether they did.
  bool WaitForStillView() {
    return WaitFor([&] {
      return !view->IsTimerRunning(CViewAnimCmd::kTimer) && frame->GetViewAnimation().GetStep() == 0 &&
             !gIsAnimateView();
    });
  }
  // Waits until the program has had every event the input sent through the X server so far
  // caused (a mark set on its window after that input reaches it after them), hands out its
  // queues and runs the idle pass its message loop runs whenever the queue is empty (the status
  // line and the bars' states are brought up to date there). What the events start (a repaint,
  // an animation, a window shown) is waited for by the test itself, with WaitFor.
  void Settle() {
    if (real_input::Available() && peer && m_marks.atom != 0) {
      const int before = m_marks.seen;
      real_input::Mark(peer->window()->winId());
      EXPECT_TRUE(WaitFor([&] { return m_marks.seen > before; })) << "the program never had the input";
    }
    Pump();
    if (app) {
      for (LONG idle = 0; idle < 8 && app->OnIdle(idle); ++idle) {
      }
      Pump();
    }
  }
  // Input through the X server (the real pointer and keyboard), each followed by Settle. `at` is
  // a point of the view unless a widget is named.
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
  MarkWatch m_marks;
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
