// The snap marker in the 3D view, read back from the X server: with the real pointer a few pixels
// off a line's end under a tilted camera, the square and its upright "End" label show at the end
// as the camera projects it, keep their size on the screen, and go with the command.
#include <cmath>

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/vurode/Camera.h"
#include "platform/vurode/OpenGLDC.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/ordvale/SnapFinder.h"

// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

class SnapMarker3DTest : public ProgramOnScreenTest {
 protected:
  // Marker-coloured pixels in a box of the screen, given relative to a point.
  static int Ink(const QImage& img, QPoint at, int left, int top, int right, int bottom) {
    const COLORREF c = CSnapFinder::kMarkerColor;
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    int n = 0;
    for (int y = at.y() + top; y <= at.y() + bottom; ++y)
      for (int x = at.x() + left; x <= at.x() + right; ++x)
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && (img.pixel(x, y) & 0xFFFFFF) == want) ++n;
    return n;
  }
  // The square's outline (5 px about the point) and the label above right of it.
  static int Square(const QImage& img, QPoint at) { return Ink(img, at, -6, -6, 6, 6); }
  static int Label(const QImage& img, QPoint at) { return Ink(img, at, 8, -25, 60, -7); }
  static int Anywhere(const QImage& img) { return Ink(img, QPoint(0, 0), 0, 0, img.width(), img.height()); }

  // The program with a line from (0, 0) to (100, 0), End snapping on, in the 3D view looking at
  // `ref` from `eye` (the plan's x still to the right), the Line command started from the view.
  void StartTilted(const double ref[3], const double eye[3]) {
    ASSERT_TRUE(Start({}));
    const double a[2] = {0, 0}, b[2] = {100, 0};
    gGetDBase()->AddTail(dbGenLine(a, b));
    gGetKXGlobal()->SetSnapFlag(HUB_SNAP_END);
    gGetKXGlobal()->SetPickRad(6);
    QAction* item = MenuItem(ID_VIEW_3D);
    ASSERT_NE(item, nullptr);
    item->trigger();
    CVurode* vs = gGetVurode();
    // Once the switch's animation has run its course (it moves the camera until then).
    ASSERT_TRUE(WaitFor([&] { return vs->IsView3D() == TRUE; }));
    ASSERT_TRUE(WaitForStillView());
    GCamera& cam = gGetOpenGLDC()->GetCamera();
    double w = 0, h = 0;
    cam.GetViewSize(w, h);
    const double up[3] = {0, 0, 1};
    cam.set_view(eye, ref, up);
    cam.set_view_rect(240.0, 240.0 * h / w);
    view->Invalidate();
    // The view gets the keyboard (a click on empty paper), Line starts from it.
    const double paper[3] = {40, 60, 0};
    const CPoint empty = vs->WorldtoScreen3D(paper);
    RealClick(QPoint(empty.x, empty.y));
    RealKey('l');
    ASSERT_TRUE(WaitFor([&] { return gGetOrdvale()->GetCurCmd() != nullptr; }));
  }
  // Where the line's end (100, 0) shows.
  static QPoint End() {
    const double end3[3] = {100, 0, 0};
    const CPoint e = gGetVurode()->WorldtoScreen3D(end3);
    return QPoint(e.x, e.y);
  }
};

TEST_P(SnapMarker3DTest, TheMarkerShowsAtTheEndUnderATiltedCamera) {
  if (!GetParam()) GTEST_SKIP() << "the 3D view needs OpenGL";
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  // Looking down at the end from the front and above.
  const double ref[3] = {100, 0, 0}, eye[3] = {100, -300, 400};
  StartTilted(ref, eye);
  if (HasFatalFailure()) return;
  CDBase* db = gGetDBase();
  COrdvale* hub = gGetOrdvale();
  const int before = db->GetCount();
  const QPoint end = End();
  ASSERT_TRUE(WaitFor([&] { return Anywhere(Screen()) == 0; })) << "no marker before the pointer comes near";

  RealMove(end + QPoint(3, -3));
  ASSERT_TRUE(WaitFor([&] { return hub->GetSnapMark().found && hub->GetSnapMark().label == CString(L"End"); }));
  EXPECT_EQ(hub->GetSnapMark().pt[0], 100.0);
  EXPECT_EQ(hub->GetSnapMark().pt[1], 0.0);
  // The square about the end as the camera shows it, the label upright beside it.
  EXPECT_TRUE(WaitFor([&] {
    const QImage img = Screen();
    return Square(img, end) >= 30 && Label(img, end) > 20;
  })) << Square(Screen(), end) << " " << Label(Screen(), end);
  EXPECT_EQ(Ink(Screen(), end, -80, -80, 80, 80), Anywhere(Screen())) << "nothing of it elsewhere";

  // The click lands on the end; the marker goes with the command.
  RealButton(1, true);
  RealButton(1, false);
  RealType("50,50\n");
  ASSERT_TRUE(WaitFor([&] { return db->GetCount() == before + 1; }));
  auto* curve = dynamic_cast<CDbCurve*>(db->GetEntityList().GetTail());
  auto* line = curve ? dynamic_cast<CGeLine*>(curve->GetCurve()) : nullptr;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->m_ptStart[0], 100.0);
  EXPECT_EQ(line->m_ptStart[1], 0.0);
  RealKey(XK_Escape);
  ASSERT_TRUE(WaitFor([&] { return hub->GetCurCmd() == nullptr; }));
  EXPECT_TRUE(WaitFor([&] { return Anywhere(Screen()) == 0; }));
}

// The snap search centres where the pointer meets the drawing's plane: looking at a point 60
// above the plane, the world point under the pointer on the plane through that focus lies far
// off the end drawn under it, and the end is found all the same.
TEST_P(SnapMarker3DTest, TheSearchCentresOnThePointersHitWithTheDrawingPlane) {
  if (!GetParam()) GTEST_SKIP() << "the 3D view needs OpenGL";
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  const double ref[3] = {100, 0, 60}, eye[3] = {100, -300, 460};
  StartTilted(ref, eye);
  if (HasFatalFailure()) return;
  COrdvale* hub = gGetOrdvale();
  CVurode* vs = gGetVurode();
  const QPoint end = End();
  // Where the pointer's pixel lies on the plane through the focus: far from the end.
  Position onFocus;
  vs->ScreentoWorld(end.x() + 3, end.y() - 3, onFocus);
  ASSERT_GT(std::hypot(onFocus.x - 100, onFocus.y), 20.0);
  RealMove(end + QPoint(3, -3));
  ASSERT_TRUE(WaitFor(
      [&] { return hub->GetSnapMark().found && hub->GetSnapMark().label == CString(L"End"); }));
  EXPECT_EQ(hub->GetSnapMark().pt[0], 100.0);
  EXPECT_EQ(hub->GetSnapMark().pt[1], 0.0);
  EXPECT_TRUE(WaitFor([&] { return Square(Screen(), end) >= 30; })) << Square(Screen(), end);
  RealKey(XK_Escape);
}

INSTANTIATE_TEST_SUITE_P(View, SnapMarker3DTest, ::testing::Values(true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
