// What the bars and the status line tell a user at the real pointer, in the 2D view and in the
// view drawn through OpenGL: a button greyed while its command cannot run and deaf to clicks,
// one drawn pressed while its switch is on, a tip while the pointer rests on a button that goes
// when the pointer leaves, a letter key of a command that cannot run saying so, a running
// command named on the status line, and the status line back at the idle prompt after Esc; at a
// first start, the bars drawn whole under the tip of the day.
#include "OverlayOnScreen.h"

#include "platform/afx/ControlBar.h"
#include "velmora/dialogs/AboutBox.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Command.h"
#include "velmora/ordvale/Ordvale.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <chrono>
#include <functional>
#include <set>

namespace screen_test {
namespace {

constexpr QRgb kPressedFace = 0xCCE4F7;  // the face of a button drawn pressed

class ControlStateOnScreenTest : public OverlayOnScreenTest {
 protected:
  void SetUp() override {
    OverlayOnScreenTest::SetUp();
    if (IsSkipped()) return;
    if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
    tabs = frame->GetTabToolBar();
    ASSERT_NE(tabs, nullptr);
    tabsPeer = PeerOf(tabs);
    ASSERT_NE(tabsPeer, nullptr);
    Idle();
  }
  QWidget* PeerOf(CWnd* w) { return session->Backend().Peer(w->GetSafeHwnd()); }
  // The message loop's idle pass, as the program runs it whenever its queue is empty.
  void Idle() {
    app->OnIdle(0);
    app->OnIdle(1);
    Settle();
  }
  // A rectangle of a widget as the X server shows it.
  QImage Shown(QWidget* w, const CRect& r) {
    Settle();
    return Steady([&] {
      const QPoint at = w->mapTo(w->window(), QPoint(r.left, r.top));
      return QGuiApplication::primaryScreen()
          ->grabWindow(w->window()->winId(), at.x(), at.y(), r.Width(), r.Height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
    });
  }
  // Pixels of the icons' orange accent: a greyed picture has none.
  static int Accent(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c(img.pixel(x, y));
        n += c.red() > 160 && c.red() - c.blue() > 70 && c.green() < c.red() - 30;
      }
    return n;
  }
  // The panel button of a command on the shown page.
  CRect TabButton(UINT id) {
    const CTabToolBar::Page* page = tabs->GetPage(tabs->GetCurPage());
    for (int i = 0; page && i < int(page->buttons.size()); ++i)
      if (page->buttons[size_t(i)] == id) return tabs->GetButtonRect(i);
    ADD_FAILURE() << "no button " << id;
    return CRect();
  }
  UINT TabState(UINT id) {
    const CTabToolBar::Page* page = tabs->GetPage(tabs->GetCurPage());
    for (int i = 0; page && i < int(page->buttons.size()); ++i)
      if (page->buttons[size_t(i)] == id) return tabs->GetButtonState(i);
    return ~0u;
  }
  static QPoint Centre(const CRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // The tip Qt shows, once it shows (empty when none does before the wait gives up).
  QString ShownTip() {
    return WaitFor([] { return QToolTip::isVisible(); }) ? QToolTip::text() : QString();
  }
  bool TipGone() {
    return WaitFor([] { return !QToolTip::isVisible(); });
  }
  COrdvale* Hub() { return gGetOrdvale(); }

  CTabToolBar* tabs = nullptr;
  QWidget* tabsPeer = nullptr;
};

// The panel's Ellipse button (a command this version does not offer) is grey and takes no
// click; Line is in colour, starts the line command and shows pressed while it runs.
TEST_P(ControlStateOnScreenTest, AGreyedButtonTakesNoClickAndARunningOneShowsPressed) {
  ASSERT_EQ(TabState(ID_DRAW_ELLIPSE), TBBS_DISABLED);
  ASSERT_EQ(TabState(ID_DRAW_LINE), 0u);
  const CRect ellipse = TabButton(ID_DRAW_ELLIPSE), line = TabButton(ID_DRAW_LINE);
  EXPECT_EQ(Accent(Shown(tabsPeer, ellipse)), 0) << "drawn grey";
  EXPECT_GT(Accent(Shown(tabsPeer, line)), 3) << "drawn in colour";
  EXPECT_EQ(Count(Shown(tabsPeer, line), kPressedFace), 0);

  RealClick(Centre(ellipse), tabsPeer);
  Idle();
  EXPECT_EQ(Hub()->GetCurCmd(), nullptr) << "the greyed button took no click";

  RealClick(Centre(line), tabsPeer);
  Idle();
  ASSERT_NE(Hub()->GetCurCmd(), nullptr);
  EXPECT_EQ(Hub()->GetCurCmd()->GetID(), ID_DRAW_LINE);
  EXPECT_EQ(TabState(ID_DRAW_LINE), TBBS_CHECKED);
  EXPECT_GT(Count(Shown(tabsPeer, line), kPressedFace), 20) << "drawn pressed";
  RealClick(QPoint(Area().width() / 2, Area().height() / 2));
  RealKey(XK_Escape);
  Idle();
  EXPECT_EQ(Hub()->GetCurCmd(), nullptr);
  EXPECT_EQ(Count(Shown(tabsPeer, line), kPressedFace), 0) << "released when the command ended";
}

// Snap Settings and Grids on the View bar show pressed while on, and come up again when off.
TEST_P(ControlStateOnScreenTest, SnapAndGridButtonsShowPressedWhileOn) {
  CKxToolBar* bar = frame->GetToolBar(59394);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsVisible());
  QWidget* barPeer = PeerOf(bar);
  ASSERT_NE(barPeer, nullptr);
  struct Case {
    UINT id;
    std::function<bool()> on;
  } cases[] = {{ID_VIEW_SNAP_SETTINGS, [this] { return frame->GetSnapBar()->IsVisible() != FALSE; }},
               {ID_VIEW_GRID, [] { return gGetDBase()->GetGridFlag() != 0; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int index = bar->CommandToIndex(c.id);
    ASSERT_GE(index, 0);
    CRect r;
    bar->GetItemRect(index, &r);
    const bool was = c.on();
    EXPECT_EQ((bar->GetButtonStyle(index) & TBBS_CHECKED) != 0, was);
    for (int click = 0; click < 2; ++click) {
      RealClick(Centre(r), barPeer);
      Idle();
      const bool on = c.on();
      EXPECT_NE(on, click == 0 ? was : !was) << "the button switched it";
      EXPECT_EQ((bar->GetButtonStyle(index) & TBBS_CHECKED) != 0, on);
      EXPECT_EQ(Count(Shown(barPeer, r), kPressedFace) > 20, on) << "pressed while on";
    }
  }
}

// Resting the pointer on a button shows its tip within the usual delay (a greyed one's says
// why); the tip goes once the pointer leaves the button.
TEST_P(ControlStateOnScreenTest, TipsShowUnderTheRestingPointerAndGoWhenItLeaves) {
  CKxToolBar* bar = frame->GetToolBar(59394);
  ASSERT_NE(bar, nullptr);
  CRect zoom;
  bar->GetItemRect(bar->CommandToIndex(ID_VIEW_ZOOM_IN_MENU), &zoom);
  struct Case {
    QWidget* w;
    QPoint at;
    const char* starts;
    const char* has;
  } cases[] = {{tabsPeer, Centre(TabButton(ID_DRAW_LINE)), "Line", ""},
               {tabsPeer, Centre(TabButton(ID_DRAW_ELLIPSE)), "Ellipse", "not part of this version"},
               {PeerOf(bar), Centre(zoom), "Zoom In", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starts);
    RealMove(QPoint(Area().width() / 2, Area().height() / 2));
    ASSERT_TRUE(TipGone());
    RealMove(c.at, c.w);
    const QString tip = ShownTip();
    EXPECT_TRUE(tip.startsWith(QString::fromUtf8(c.starts))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromUtf8(c.has))) << tip.toStdString();
    // The tip is on the screen: its window shows, with text in it, read back from the server.
    QWidget* label = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->inherits("QTipLabel")) label = w;
    ASSERT_NE(label, nullptr);
    // The tip's window is drawn a moment after it shows.
    int dark = 0;
    WaitFor([&] {
      const QImage shown = QGuiApplication::primaryScreen()
                               ->grabWindow(0, label->x(), label->y(), label->width(), label->height())
                               .toImage();
      dark = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 100;
      return dark > 10;
    });
    EXPECT_GT(dark, 10);
    // Off the button: the tip goes.
    RealMove(QPoint(Area().width() / 2, Area().height() / 2));
    EXPECT_TRUE(TipGone());
  }
}

// A command's letter key while it cannot run leaves a word on the status line and starts
// nothing; Esc brings the idle prompt back, as it does after a running command's prompt. A
// stand-in mode says there is nothing to do in it.
TEST_P(ControlStateOnScreenTest, StatusLineSaysWhatIsNotAvailableAndEscBringsTheIdlePromptBack) {
  const std::wstring idle = Hub()->GetCurMainCmd()->GetIdlePrompt().GetString();
  ASSERT_FALSE(idle.empty());
  const QPoint empty(Area().width() / 2, Area().height() / 2);
  RealClick(empty);
  EXPECT_EQ(StatusLine(), idle);
  RealKey('e');
  EXPECT_EQ(StatusLine(), L"Ellipse is not available: not part of this version");
  EXPECT_EQ(Hub()->GetCurCmd(), nullptr);
  RealKey(XK_Escape);
  EXPECT_EQ(StatusLine(), idle);

  RealKey('l');
  ASSERT_NE(Hub()->GetCurCmd(), nullptr);
  EXPECT_NE(StatusLine(), idle) << "the line command's prompt";
  RealClick(empty);
  RealKey(XK_Escape);
  if (Hub()->GetCurCmd()) RealKey(XK_Escape);  // a typed value first, then the command
  EXPECT_EQ(Hub()->GetCurCmd(), nullptr);
  EXPECT_EQ(StatusLine(), idle);

  // A command without a prompt of its own (measuring an area by its key) is named while it
  // runs, not left under the idle prompt.
  RealChord(XK_Alt_L, '4');
  ASSERT_NE(Hub()->GetCurCmd(), nullptr);
  EXPECT_EQ(Hub()->GetCurCmd()->GetID(), ID_MEASURE_AREA);
  EXPECT_EQ(StatusLine(), L"Area Measure");
  RealKey(XK_Escape);
  EXPECT_EQ(Hub()->GetCurCmd(), nullptr);
  EXPECT_EQ(StatusLine(), idle);

  Command(ID_MODE_NODE);
  EXPECT_NE(StatusLine().find(L"Node Tools"), std::wstring::npos);
  RealKey(XK_Escape);
  EXPECT_EQ(hubGetMainCmdID(), ID_MODE_SELECTION);
  EXPECT_EQ(StatusLine(), idle);
}

// An open menu's item under the real pointer is named on the status line, a greyed one with why
// it is off, and moving from a live item onto a greyed one does not leave the live one's words.
TEST_P(ControlStateOnScreenTest, MenuItemsUnderThePointerSayWhatTheyAreAndWhyTheyAreOff) {
  auto* main = qobject_cast<QMainWindow*>(peer->window());
  ASSERT_NE(main, nullptr);
  QMenuBar* bar = main->menuBar();
  QAction* edit = nullptr;
  for (QAction* top : bar->actions())
    if (top->menu() && FindItem(ID_EDIT_UNDO, top->menu())) edit = top;
  ASSERT_NE(edit, nullptr);
  RealClick(bar->actionGeometry(edit).center(), bar);
  QMenu* menu = edit->menu();
  ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
  // The status line once the pointer rests on the item and the line reads `expected` (or the
  // wait gives up).
  auto rest = [&](UINT id, const wchar_t* expected) {
    QAction* a = FindItem(id, menu);  // the menu built its items afresh as it opened
    EXPECT_NE(a, nullptr) << id;
    if (!a) return std::wstring();
    RealMove(menu->actionGeometry(a).center(), menu);
    WaitFor([&] { return std::wstring(frame->GetPaneText(0).GetString()).find(expected) != std::wstring::npos; });
    return StatusLine();
  };
  const std::wstring selectAll = rest(ID_EDIT_SELECT_ALL, L"Select All");
  EXPECT_EQ(selectAll.rfind(L"Select All", 0), 0u) << std::string(selectAll.begin(), selectAll.end());
  const std::wstring undo = rest(ID_EDIT_UNDO, L"(not available: nothing to undo)");
  EXPECT_NE(undo.find(L"(not available: nothing to undo)"), std::wstring::npos)
      << std::string(undo.begin(), undo.end());
  RealKey(XK_Escape);
  EXPECT_TRUE(WaitFor([&] { return !menu->isVisible(); }));
}

// The About box shows its picture where the OpenGL context is fully supported (the view drawn
// through OpenGL), its texts alone elsewhere.
TEST_P(ControlStateOnScreenTest, TheAboutBoxShowsItsPictureWhereOpenGLIsFull) {
  const ShellDialogsInstalled dialogs;
  bool seen = false, picture = false;
  int colours = 0;
  std::chrono::steady_clock::time_point shownAt;
  WhileWatching([&] { frame->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0); },
                [&] {
                  auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                  if (!dlg || !dlg->isVisible()) return;
                  if (!seen) shownAt = std::chrono::steady_clock::now();
                  seen = true;
                  if (auto* label = dlg->findChild<QLabel*>(QStringLiteral("aboutPicture")); label && label->isVisible()) {
                    picture = true;
                    const QPoint at = label->mapToGlobal(QPoint(0, 0));
                    const QImage shown = QGuiApplication::primaryScreen()
                                             ->grabWindow(0, at.x(), at.y(), label->width(), label->height())
                                             .toImage();
                    std::set<QRgb> seenColours;
                    for (int y = 0; y < shown.height(); ++y)
                      for (int x = 0; x < shown.width(); ++x) seenColours.insert(shown.pixel(x, y));
                    colours = int(seenColours.size());
                    // The box reaches the screen some time after it is shown: a busy machine may
                    // take a while to map and draw it.
                    if (colours <= 8 && std::chrono::steady_clock::now() - shownAt < kPatience) return;
                  }
                  dlg->accept();
                });
  ASSERT_TRUE(seen);
  EXPECT_EQ(picture, GetParam());
  if (picture) {
    EXPECT_GT(colours, 8) << "a picture on the screen, not a blank";
  }
}

// Started as a new user meets it, with the tip of the day up over the window (closed with its
// Close button): the bars laid out meanwhile are drawn whole, every button of the View bar and
// the panel's drag bar, not left blank where they grew.
class FirstStartOnScreenTest : public ProgramOnScreenTest {};

TEST_P(FirstStartOnScreenTest, BarsAreDrawnWholeAfterTheTipOfTheDay) {
  const ShellDialogsInstalled dialogs;
  gGetKXGlobal()->SetShowTips(TRUE);
  bool tipSeen = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg || !dlg->isVisible()) return;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Close")) {
        tipSeen = true;
        b->click();
      }
  });
  closer.start(300);
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  closer.stop();
  ASSERT_TRUE(tipSeen);
  const auto shown = [this](CWnd* w) {
    QWidget* peer = session->Backend().Peer(w->GetSafeHwnd());
    const QPoint at = peer->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), peer->width(), peer->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  // Blank white where nothing was drawn; a bar's face is grey.
  const auto blank = [](const QImage& img, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (img.rect().contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
  };
  CKxToolBar* bar = frame->GetToolBar(59394);
  ASSERT_TRUE(bar && bar->IsVisible());
  // The bars are drawn a moment after the tip goes.
  WaitFor([&] {
    const QImage img = shown(bar);
    for (int i = 0; i < bar->GetCount(); ++i) {
      CRect r;
      bar->GetItemRect(i, &r);
      if (blank(img, QRect(r.left, r.top, r.Width(), r.Height()))) return false;
    }
    return true;
  });
  const QImage viewBar = shown(bar);
  for (int i = 0; i < bar->GetCount(); ++i) {
    CRect r;
    bar->GetItemRect(i, &r);
    EXPECT_FALSE(blank(viewBar, QRect(r.left, r.top, r.Width(), r.Height()))) << "item " << i;
  }
  if (CKxToolBar* drag = frame->GetTabToolBar()->GetDragBar(); drag && drag->IsVisible()) {
    WaitFor([&] {
      const QImage img = shown(drag);
      return !blank(img, img.rect());
    });
    const QImage img = shown(drag);
    EXPECT_FALSE(blank(img, img.rect())) << "the drag bar";
  }
}

INSTANTIATE_TEST_SUITE_P(View, FirstStartOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

INSTANTIATE_TEST_SUITE_P(View, ControlStateOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
