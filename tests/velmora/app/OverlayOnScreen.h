// What the end-to-end tests of the commands' overlays share: a drawing of known curves fitted
// into the view, world points as view pixels, and readings of the screen along a segment (ink,
// change, a colour).
#pragma once

#include "ProgramOnScreen.h"

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GePolyline.h"
#include "platform/vurode/ViewState.h"

#include <QFileDialog>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace screen_test {

class OverlayOnScreenTest : public ProgramOnScreenTest {
 protected:
  // The program with an empty drawing, which Prepare then fills; skipped without XTEST.
  void SetUp() override {
    ProgramOnScreenTest::SetUp();
    if (IsSkipped()) return;
    if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
    // Keys go where the pointer is, as on a fresh display: a window of an earlier program that
    // had the focus took it along when it went.
    real_input::FocusFollowsPointer();
    ASSERT_TRUE(Start({}));
    // And to the focus widget: the display activates the window when it gets to it.
    peer->window()->activateWindow();
    WaitFor([] { return QApplication::focusWidget() != nullptr; });
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    Prepare();
  }
  virtual void Prepare() {}

  // The drawing area without the scroll bars.
  QRect Area() const { return QRect(0, 0, peer->width() - 24, peer->height() - 24); }

  // A closed polyline through the points, added to the drawing as it stands (no undo step).
  CDbEntity* AddOutline(const std::vector<std::array<double, 2>>& pts) {
    auto* poly = new CGePolyline;
    std::vector<std::array<double, 2>> closed = pts;
    closed.push_back(pts.front());
    poly->Create(int(closed.size()), reinterpret_cast<const double(*)[2]>(closed.data()));
    poly->CalcBox2d();
    return Add(new CDbCurve(poly));
  }
  CDbEntity* AddCircle(double x, double y, double r) {
    const double c[2] = {x, y};
    return Add(new CDbCurve(new CGeCircle(c, r, 1)));
  }
  CDbEntity* Add(CDbEntity* e) {
    gGetDBase()->AddTail(e);
    return e;
  }
  // Shows the world box across the view (with the view's own margin) and waits for the frame.
  void ShowBox(double x0, double y0, double x1, double y1) {
    const _tagBox2D box{{x0, y0}, {x1, y1}};
    ASSERT_TRUE(view->SetViewRange2D(box));
    Settle();
  }

  // Where a world point of the plan view lies in the view.
  static QPoint At(double x, double y) {
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    return QPoint(p.x, p.y);
  }
  static bool IsInk(QRgb c) { return (c & 0xFFFFFF) != 0xFFFFFF; }

  // Share of the points every 4 pixels along a-b (ends left out) where `hit` holds for a pixel
  // within `tol` pixels across.
  template <class Hit>
  static double Along(const QImage& img, QPoint a, QPoint b, Hit hit, int tol = 2) {
    const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
    const int n = int(len / 4);
    if (n < 3) return 0.0;
    int found = 0, tried = 0;
    for (int i = 1; i < n; ++i) {
      const double t = double(i) / n;
      const int x = int(std::lround(a.x() + (b.x() - a.x()) * t)), y = int(std::lround(a.y() + (b.y() - a.y()) * t));
      ++tried;
      bool any = false;
      for (int dy = -tol; dy <= tol && !any; ++dy)
        for (int dx = -tol; dx <= tol && !any; ++dx)
          if (img.rect().contains(x + dx, y + dy)) any = hit(x + dx, y + dy);
      found += any;
    }
    return double(found) / tried;
  }
  static double InkAlong(const QImage& img, QPoint a, QPoint b) {
    return Along(img, a, b, [&](int x, int y) { return IsInk(img.pixel(x, y)); });
  }
  static double ChangedAlong(const QImage& before, const QImage& after, QPoint a, QPoint b) {
    return Along(after, a, b, [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); });
  }
  // Whether any pixel within `tol` of p differs between the two pictures.
  static bool ChangedNear(const QImage& before, const QImage& after, QPoint p, int tol = 3) {
    for (int dy = -tol; dy <= tol; ++dy)
      for (int dx = -tol; dx <= tol; ++dx)
        if (after.rect().contains(p.x() + dx, p.y() + dy) &&
            before.pixel(p.x() + dx, p.y() + dy) != after.pixel(p.x() + dx, p.y() + dy))
          return true;
    return false;
  }
  // Pixels of one colour (0xRRGGBB) in the image.
  static int Count(const QImage& img, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == rgb;
    return n;
  }

  // A key with a modifier held (XK_Alt_L, XK_Control_L), through the X server.
  void RealChord(unsigned long modifier, unsigned long keysym) {
    real_input::KeySym(modifier, true);
    real_input::Key(keysym);
    real_input::KeySym(modifier, false);
    Settle();
  }
  // Imports the file through Ctrl+R and its file dialog (answered with the file); the import then
  // waits for the click that places it. Whether the dialog came and was answered.
  bool Import(const std::filesystem::path& file) {
    bool answered = false;
    // The key may take a while to come through the server: the watch stays until the dialog is
    // answered or the wait gives up.
    WhileWatching(
        [&] {
          RealChord(XK_Control_L, 'r');
          WaitFor([&] { return answered; });
        },
        [&] {
          auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          if (!dlg || answered) return;
          answered = true;
          dlg->selectFile(QString::fromStdString(file.string()));
          static_cast<QDialog*>(dlg)->accept();
        });
    return answered;
  }
  // The status line's prompt pane.
  std::wstring StatusLine() {
    Settle();
    return frame->GetPaneText(0).GetString();
  }
  // Runs a command by its id as its menu item does.
  void Command(UINT id) {
    frame->PostMessage(WM_COMMAND, id, 0);
    Settle();
  }
};

}  // namespace screen_test
