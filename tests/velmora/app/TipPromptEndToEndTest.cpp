// The tip of the day opened from the Help menu, on a real display: over a tip's picture the
// pointer is the hand while a click would play it, the plain arrow while it plays, and the hand
// again once the pass has ended.
#include "velmora/commands/CommandIds.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

class TipPromptOnScreenTest : public ProgramOnScreenTest {};

TEST_P(TipPromptOnScreenTest, PictureShowsTheHandUnlessItPlays) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  const ShellDialogsInstalled dialogs;
  ASSERT_TRUE(Start({}));
  enum Step { kFindPicture, kClickIt, kPlaying, kPlayed, kDone } step = kFindPicture;
  int nexts = 0;
  bool handFirst = false, arrowWhilePlaying = false, handAfter = false;
  QElapsedTimer waited;
  waited.start();
  WhileWatching(
      [&] {
        frame->PostMessage(WM_COMMAND, ID_HELP_TIPS, 0);
        WaitFor([&] { return step == kDone; });
      },
      [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || dlg->windowTitle() != QStringLiteral("Tip of the Day") ||
            step == kDone)
          return;
        auto button = [dlg](const char* text) {
          for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QString::fromLatin1(text)) return b;
          return static_cast<QPushButton*>(nullptr);
        };
        auto* picture = dlg->findChild<QLabel*>(QStringLiteral("tipPicture"));
        const Qt::CursorShape shape = picture ? picture->cursor().shape() : Qt::ArrowCursor;
        const bool late = waited.elapsed() > std::chrono::milliseconds(kPatience).count();
        switch (step) {
          case kFindPicture:
            // Next until a tip with a picture shows.
            if (!picture || !picture->isVisible() || picture->pixmap().isNull()) {
              if (nexts++ < 90) button("Next")->click();
              break;
            }
            if (shape != Qt::PointingHandCursor) break;  // its first frame is still being drawn
            handFirst = true;
            step = kClickIt;
            break;
          case kClickIt: {
            const QPoint at = picture->mapToGlobal(picture->rect().center());
            real_input::MoveTo(at.x(), at.y());
            real_input::Click(1);
            waited.restart();
            step = kPlaying;
            break;
          }
          case kPlaying:
            if (shape == Qt::ArrowCursor) {
              arrowWhilePlaying = true;
              step = kPlayed;
            }
            break;
          case kPlayed:
            if (shape == Qt::PointingHandCursor) {
              handAfter = true;
              step = kDone;
            }
            break;
          case kDone:
            break;
        }
        if (step == kDone || late) {
          step = kDone;
          if (QPushButton* close = button("Close")) close->click();
        }
      });
  EXPECT_TRUE(handFirst) << "the hand over a picture that is not playing";
  EXPECT_TRUE(arrowWhilePlaying) << "the plain arrow while the click plays it";
  EXPECT_TRUE(handAfter) << "the hand again once the pass has ended";
}

INSTANTIATE_TEST_SUITE_P(View, TipPromptOnScreenTest, ::testing::Values(true),
                         [](const auto&) { return "OpenGL"; });

}  // namespace
}  // namespace screen_test
