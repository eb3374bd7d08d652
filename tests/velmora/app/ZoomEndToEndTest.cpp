// Zoom In, by every road a user takes to it (the menu item, PageUp, the toolbar button), shows
// the drawing larger on the screen, and Zoom Out smaller: in the OpenGL view users get, in its
// plan and its 3D view, and on the 2D path. The wheel turned towards the user shows the drawing
// larger, away from the user smaller, and Previous View takes a wheel step back.
#include "ProgramOnScreen.h"

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "platform/panlet/KxToolBar.h"
#include "platform/vurode/OpenGLDC.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace screen_test {
namespace {

class ZoomTest : public ProgramOnScreenTest {
 protected:
  // The width on the screen of what is drawn in black (the square) in the middle of the view,
  // away from the scroll bars and the 3D view's tip; 0 when nothing is.
  int SquareWidth() {
    const QImage img = Screen();
    int lo = img.width(), hi = -1;
    for (int y = img.height() / 5; y < img.height() * 4 / 5; ++y)
      for (int x = img.width() / 5; x < img.width() * 4 / 5; ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return hi < lo ? 0 : hi - lo + 1;
  }
  // The view bar's button of a command: its centre on the screen.
  bool ToolButton(UINT id, QPoint& at, QWidget*& bar) {
    CKxToolBar* tb = frame->GetToolBar(59394);  // the panel look's "View Bar"
    if (!tb || !tb->IsWindowVisible()) return false;
    const int index = tb->CommandToIndex(id);
    if (index < 0) return false;
    RECT r;
    tb->GetItemRect(index, &r);
    bar = session->Backend().Peer(tb->GetSafeHwnd());
    at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return bar != nullptr;
  }
};

TEST_P(ZoomTest, ZoomInEnlargesAndZoomOutShrinksOnEveryRoad) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  // A black square of 40 round the origin, a fifth of the view wide.
  const double a[2] = {-20, -20}, b[2] = {20, 20};
  gGetDBase()->AddTail(dbGenRect(a, b));
  CVurode* vs = gGetVurode();
  vs->SetOrigin(0, 0);
  ASSERT_TRUE(vs->SetScale(40.0 / (peer->width() / 5.0)));
  view->Invalidate();

  struct Road {
    const char* name;
    std::function<void()> act;
    bool larger;
    bool saved;  // the view before is saved for Previous View (the page keys save nothing)
  };
  QPoint inAt, outAt;
  QWidget *inBar = nullptr, *outBar = nullptr;
  ASSERT_TRUE(ToolButton(ID_VIEW_ZOOM_IN_MENU, inAt, inBar));
  ASSERT_TRUE(ToolButton(ID_VIEW_ZOOM_OUT_MENU, outAt, outBar));
  auto choose = [&](UINT id) {
    QAction* a = MenuItem(id);
    ASSERT_NE(a, nullptr) << id;
    a->trigger();
  };
  ASSERT_NE(MenuItem(ID_VIEW_ZOOM_IN_MENU), nullptr);
  EXPECT_EQ(MenuItem(ID_VIEW_ZOOM_IN_MENU)->text().toStdString().rfind("Zoom In", 0), 0u);
  const QPoint middle(peer->width() / 2, peer->height() / 2);
  auto wheel = [&](unsigned button) {
    RealMove(middle);
    real_input::Click(button);
    Settle();
  };
  // The keys first: a click on a toolbar may take the keyboard from the view.
  const Road roads[] = {
      {"PageUp", [&] { RealKey(XK_Page_Up); }, true, false},
      {"PageDown", [&] { RealKey(XK_Page_Down); }, false, false},
      {"menu Zoom In", [&] { choose(ID_VIEW_ZOOM_IN_MENU); }, true, true},
      {"menu Zoom Out", [&] { choose(ID_VIEW_ZOOM_OUT_MENU); }, false, true},
      {"toolbar Zoom In", [&] { RealClick(inAt, inBar); }, true, true},
      {"toolbar Zoom Out", [&] { RealClick(outAt, outBar); }, false, true},
      // X buttons 5 and 4: the wheel turned towards the user and away from the user.
      {"wheel towards the user", [&] { wheel(5); }, true, true},
      {"wheel away from the user", [&] { wheel(4); }, false, true},
  };
  const int views = GetParam() ? 2 : 1;  // the 3D view needs OpenGL
  for (int v = 0; v < views; ++v) {
    if (v == 1) {
      // The 3D view from the menu, looking down on the square with room round it.
      choose(ID_VIEW_3D);
      ASSERT_TRUE(WaitForStillView());
      ASSERT_TRUE(vs->IsView3D());
      GCamera& cam = gGetOpenGLDC()->GetCamera();
      double w = 0, h = 0;
      cam.GetViewSize(w, h);
      const double ref[3] = {0, 0, 0}, eye[3] = {0, 0, 500}, up[3] = {0, 1, 0};
      cam.set_view(eye, ref, up);
      cam.set_view_rect(200.0, 200.0 * h / w);
      view->Invalidate();
    }
    SCOPED_TRACE(v ? "3D" : "plan");
    // Keys go where the pointer and the focus are: the view.
    RealClick(QPoint(peer->width() - 60, 60));
    ASSERT_TRUE(WaitFor([&] { return peer->hasFocus(); }));
    for (const Road& r : roads) {
      SCOPED_TRACE(r.name);
      const int before = SquareWidth();
      ASSERT_GT(before, 20);
      ASSERT_LT(before, peer->width() / 2);
      r.act();
      // The picture starts to change once the input arrived, and is read when the view stands
      // still.
      WaitFor([&] { return std::abs(SquareWidth() - before) > 2; });
      WaitForStillView();
      const int after = SquareWidth();
      if (r.larger) EXPECT_GT(after, before * 1.05);
      else EXPECT_LT(after, before / 1.05);
      if (!r.saved) continue;
      // Previous View takes the step back, in eight ticks of its animation.
      choose(ID_VIEW_PREV);
      int back = SquareWidth();
      WaitFor([&] { return std::abs((back = SquareWidth()) - before) <= 2 && !gGetOrdvale()->GetCurCmd(); });
      EXPECT_NEAR(back, before, 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(View, ZoomTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
