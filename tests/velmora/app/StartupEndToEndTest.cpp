// Started with a drawing named on its command line, with the tip of the day on: the drawing is
// open and drawn in the view, on both views, and the design-centre panel made, while the tip is
// still up.
#include "db/DBase.h"
#include "velmora/bramcourt/DesignCentral.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

class StartupOnScreenTest : public ProgramOnScreenTest {};

TEST_P(StartupOnScreenTest, DrawingOnTheCommandLineShowsUnderTheTipOfTheDay) {
  const ShellDialogsInstalled dialogs;
  gGetKXGlobal()->SetShowTips(TRUE);
  bool tipSeen = false;
  int entities = -1, ink = 0;
  bool painted = false, panelMade = false;
  QElapsedTimer waited;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg || !dlg->isVisible() || dlg->windowTitle() != QStringLiteral("Tip of the Day")) return;
    if (!tipSeen) waited.start();
    tipSeen = true;
    CDBase* db = gGetDBase();
    entities = db ? db->GetCount() : -1;
    panelMade = gGetDlgDesignCenter() != nullptr;
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CView* v = main ? main->GetActiveView() : nullptr;
    QWidget* w = v ? session->Backend().Peer(v->GetSafeHwnd()) : nullptr;
    if (w) {
      // The view as the X server shows it, the tip's own area left out.
      QImage img = QGuiApplication::primaryScreen()
                       ->grabWindow(0, w->mapToGlobal(QPoint(0, 0)).x(), w->mapToGlobal(QPoint(0, 0)).y(), w->width(),
                                    w->height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
      const QRect tip(dlg->mapToGlobal(QPoint(0, 0)) - w->mapToGlobal(QPoint(0, 0)), dlg->frameSize());
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (tip.adjusted(-8, -40, 8, 8).contains(x, y)) img.setPixel(x, y, 0xFFFFFFFF);
      // Until the view has painted its paper, the window shows no drawing at all yet.
      int white = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) white += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
      painted = white > img.width() * img.height() / 2;
      ink = painted ? Ink(img) : 0;
    }
    // Looked at until the drawing shows, or until the wait gives up; then closed.
    if (ink > 0 || waited.elapsed() > std::chrono::milliseconds(kPatience).count())
      for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Close")) b->click();
  });
  look.start(100);
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  look.stop();
  ASSERT_TRUE(tipSeen);
  EXPECT_GT(entities, 0) << "the drawing is open";
  EXPECT_TRUE(painted);
  EXPECT_GT(ink, 0) << "and drawn in the view";
  EXPECT_TRUE(panelMade) << "the design-centre panel is made before the tip (it steps aside while the tip is up)";
}

INSTANTIATE_TEST_SUITE_P(View, StartupOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
