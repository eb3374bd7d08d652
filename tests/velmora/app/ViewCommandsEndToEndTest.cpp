// The view commands on a real display, driven by the real pointer and keys: each does in the view
// drawn through OpenGL what it does in the 2D view (zoom window with its frame while dragging,
// zoom steps, pan, fit, previous view, dynamic zoom, centring on a point), and in the 3D view the
// rotate command turns about what was pressed on.
#include "OverlayOnScreen.h"

#include "platform/vurode/OpenGLDC.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/commands/ViewCommands.h"
#include "velmora/ordvale/Ordvale.h"

namespace screen_test {
namespace {

class ViewCommandsOnScreenTest : public OverlayOnScreenTest {
 protected:
  void Prepare() override {
    // A green 40 x 30 rectangle, found on the screen by its colour.
    AddOutline({{0, 0}, {40, 0}, {40, 30}, {0, 30}})->SetColor(kGreen);
    ShowBox(-60, -45, 100, 75);
    RealMove(Centre());
  }
  static constexpr COLORREF kGreen = RGB(0, 160, 0);
  static constexpr QRgb kGreenOnScreen = 0x00A000;

  // The middle of the view the drawing is centred on.
  static QPoint Centre() {
    const CPoint c = gGetVurode()->GetViewRect().CenterPoint();
    return QPoint(c.x, c.y);
  }
  // The rectangle's box on the screen (empty when it does not show).
  QRect Green() {
    const QImage img = Screen().copy(Area());

    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == kGreenOnScreen) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
  }
  // Lets an animated view change run to its end, then the picture settle.
  void Animate() {
    EXPECT_TRUE(WaitForStillView()) << "the animation ends";
    Screen();
  }
  bool In3D() const { return gGetVurode()->IsView3D(); }
  void To3D() {
    Command(ID_VIEW_3D);
    ASSERT_TRUE(In3D());
    Animate();
  }
};

// Width and height of a box as seen, for ratios.
double Size(const QRect& r) { return r.width() + r.height(); }
// How far two points lie apart, in pixels.
double Off(QPoint a, QPoint b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// F6 and a drag: the frame follows the pointer on all four sides, and letting go shows the framed
// part across the view; a drag of a few pixels changes nothing. In the OpenGL view the same again
// in 3D.
TEST_P(ViewCommandsOnScreenTest, ZoomWindowShowsItsFrameWhileDragging) {
  for (bool in3D : {false, true}) {
    if (in3D && !GetParam()) break;
    SCOPED_TRACE(in3D ? "3D" : "plan");
    ShowBox(-60, -45, 100, 75);
    if (in3D) To3D();
    const QRect before = Green();
    ASSERT_FALSE(before.isEmpty());
    // From below left to above right of the rectangle, 20 pixels off it.
    const QPoint a = before.bottomLeft() + QPoint(-20, 20), b = before.topRight() + QPoint(20, -20);
    RealKey(XK_F6);
    auto* zoom = dynamic_cast<CViewRegionCmd*>(gGetOrdvale()->GetCurCmd());
    ASSERT_NE(zoom, nullptr);
    const QImage plain = Screen();
    RealMove(a);
    RealButton(1, true);
    RealMove(a + (b - a) / 2);
    RealMove(b);
    const QImage framed = Screen();
    EXPECT_TRUE(zoom->IsRubberShown());
    EXPECT_GT(ChangedAlong(plain, framed, a, QPoint(b.x(), a.y())), 0.9) << "bottom side";
    EXPECT_GT(ChangedAlong(plain, framed, QPoint(b.x(), a.y()), b), 0.9) << "right side";
    EXPECT_GT(ChangedAlong(plain, framed, b, QPoint(a.x(), b.y())), 0.9) << "top side";
    EXPECT_GT(ChangedAlong(plain, framed, QPoint(a.x(), b.y()), a), 0.9) << "left side";
    RealButton(1, false);
    Animate();
    EXPECT_FALSE(zoom->IsRubberShown());
    // The frame fills the view in its tighter direction, less the fitting margin.
    const QRect after = Green();
    const CRect client = gGetVurode()->GetViewRect();
    const double fill = std::min(client.Width() / double(b.x() - a.x()), client.Height() / double(a.y() - b.y()));
    EXPECT_NEAR(Size(after) / Size(before), fill * (in3D ? 1.0 : 0.9), 0.12 * fill) << "the framed part fills the view";
    EXPECT_LT(Off(after.center(), Centre()), 4);
    // A short drag is a click, the window waits for its second corner.
    RealDrag(Centre(), Centre() + QPoint(8, 8), 2);
    EXPECT_EQ(Green(), after);
    RealKey(XK_Escape);
    EXPECT_EQ(gGetOrdvale()->GetCurCmd(), nullptr);
    EXPECT_EQ(Green(), after) << "nothing of the frame is left";
    if (in3D) Command(ID_VIEW_3D);
  }
}

// Zoom steps, previous view, pan, fit to all and dynamic zoom move the drawing on the screen
// the same way in both views (and in 3D in the OpenGL view).
TEST_P(ViewCommandsOnScreenTest, ViewCommandsMoveTheDrawingAlike) {
  for (bool in3D : {false, true}) {
    if (in3D && !GetParam()) break;
    SCOPED_TRACE(in3D ? "3D" : "plan");
    if (in3D) To3D();
    const QRect start = Green();
    ASSERT_FALSE(start.isEmpty());
    // The zoom steps: by 1.2 either way in the plan view; 1.2 and 0.9 in 3D.
    struct Step {
      UINT id;
      double factor;
    };
    const Step steps[] = {{ID_VIEW_ZOOM_OUT_MENU, 1.2}, {ID_VIEW_ZOOM_IN_MENU, in3D ? 0.9 : 1 / 1.2}};
    double ratios[2];
    for (int i = 0; i < 2; ++i) {
      Command(steps[i].id);
      const QRect zoomed = Green();
      ratios[i] = Size(zoomed) / Size(start);
      EXPECT_NEAR(std::fabs(std::log(ratios[i])), std::fabs(std::log(steps[i].factor)), 0.04) << steps[i].id;
      EXPECT_LT(Off(zoomed.center(), start.center()) , 0.25 * Off(start.center(), Centre()) + 3);
      RealKey(XK_F11);  // previous view
      Animate();
      EXPECT_LT(Off(Green().topLeft(), start.topLeft()), 2.5) << "previous view goes back";
      EXPECT_LT(Off(Green().bottomRight(), start.bottomRight()), 2.5);
    }
    EXPECT_LT((ratios[0] - 1) * (ratios[1] - 1), 0.0) << "the two steps go opposite ways";
    // Dynamic zoom: dragging up or down changes the size about the view's middle.
    RealKey(XK_F7);
    RealDrag(Centre(), Centre() + QPoint(0, 60), 6);
    RealKey(XK_Escape);
    const QRect dyn = Green();
    const double k = Size(dyn) / Size(start);
    EXPECT_GT(std::fabs(k - 1), 0.05);
    EXPECT_LT(Off(dyn.center() - Centre(), (start.center() - Centre()) * k), 4);
    // Pan: the drawing follows the pointer.
    RealKey(XK_F10);
    RealDrag(Centre(), Centre() + QPoint(60, 40));
    RealKey(XK_Escape);
    EXPECT_LT(Off(Green().topLeft(), dyn.topLeft() + QPoint(60, 40)), 2.5);
    // Fit to all: the rectangle across the view, in its middle.
    RealKey(XK_F8);
    Animate();
    const QRect fitted = Green();
    EXPECT_LT(Off(fitted.center(), Centre()), 4);
    EXPECT_GT(fitted.width(), 0.8 * Area().width() / 1.1 - 2) << "fills the view across";
    if (in3D) Command(ID_VIEW_3D);
    ShowBox(-60, -45, 100, 75);
  }
}

// Ctrl and a middle double-click bring the point clicked to the view's middle (in 3D too).
TEST_P(ViewCommandsOnScreenTest, CtrlMiddleDoubleClickCentresThePoint) {
  for (bool in3D : {false, true}) {
    if (in3D && !GetParam()) break;
    SCOPED_TRACE(in3D ? "3D" : "plan");
    if (in3D) To3D();
    const QPoint corner = At(40, 30);
    ASSERT_GT(Off(corner, Centre()), 40);
    RealMove(corner);
    real_input::KeySym(XK_Control_L, true);
    real_input::Clicks(2, 2);
    real_input::KeySym(XK_Control_L, false);
    Settle();
    Animate();
    EXPECT_LT(Off(At(40, 30), Centre()), 3);
    EXPECT_LT(Off(Green().topRight(), Centre()), 4) << "the corner shows there";
    if (in3D) Command(ID_VIEW_3D);
  }
}

// Rotate View in 3D: pressing on the rectangle turns the view about the rectangle's middle, which
// keeps its place on the screen while the rest turns; pressing on nothing turns about the origin.
TEST_P(ViewCommandsOnScreenTest, RotateViewTurnsAboutWhatWasPressedOn) {
  if (!GetParam()) GTEST_SKIP() << "3D needs the OpenGL view";
  To3D();
  struct Case {
    const char* name;
    QPoint press;
    double centre[3];
  };
  const Case cases[] = {{"on the rectangle", At(40, 15) + QPoint(1, 0), {20, 15, 0}},
                        {"on nothing", At(70, 50), {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(ID_VIEW_ROTATE);
    auto* rot = dynamic_cast<CView3DRotCmd*>(gGetOrdvale()->GetCurCmd());
    ASSERT_NE(rot, nullptr);
    const QPoint centreSeen = At(c.centre[0], c.centre[1]);
    const QRect before = Green();
    RealMove(c.press);
    RealButton(1, true);
    double got[3];
    rot->GetCentre(got);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.centre[i], 1e-3) << i;
    for (int i = 1; i <= 4; ++i) RealMove(c.press + QPoint(15 * i, 10 * i));
    RealButton(1, false);
    EXPECT_NE(Green(), before) << "the view turned";
    EXPECT_LT(Off(At(c.centre[0], c.centre[1]), centreSeen), 2.5) << "about the centre";
  }
}

INSTANTIATE_TEST_SUITE_P(View, ViewCommandsOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
