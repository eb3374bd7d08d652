// A pointer move in the OpenGL view draws what lies over the drawing, never the drawing: with
// the Line command running and snapping on, the real pointer moving about a drawing of many
// entities shows the snap marker and the rubber band (read back from the screen) while not one
// entity is drawn again; a change of the drawing draws them all.
#include "db/DBase.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/ViewState.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/ordvale/SnapFinder.h"

// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

// A line that counts how often the OpenGL view draws it.
class CountedLine : public CDbCurve {
 public:
  CountedLine(const double a[2], const double b[2]) : CDbCurve(new CGeLine(a, b)) {}
  void DrawGL(COpenGLDC* dc, int mode) override {
    ++drawn;
    CDbCurve::DrawGL(dc, mode);
  }
  static inline int drawn = 0;
};

class OverlayFramesTest : public ProgramOnScreenTest {
 protected:
  QPoint Pixel(double x, double y) {
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    return QPoint(p.x, p.y);
  }
  static int Marker(const QImage& img) {
    const COLORREF c = CSnapFinder::kMarkerColor;
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
    return n;
  }
};

TEST_P(OverlayFramesTest, APointerMoveWithSnappingDrawsNoEntity) {
  if (!GetParam()) GTEST_SKIP() << "the 2D view paints through its device context";
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  CDBase* db = gGetDBase();
  COrdvale* hub = gGetOrdvale();
  // 60 x 40 short lines on a 4 mm pitch.
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 40; ++j) {
      const double a[2] = {4.0 * i, 4.0 * j}, b[2] = {4.0 * i + 2.5, 4.0 * j + 1.5};
      db->AddTail(new CountedLine(a, b));
    }
  const int entities = db->GetCount();
  CVurode* vs = gGetVurode();
  ASSERT_TRUE(vs->SetScale(300.0 / peer->width()));
  vs->SetOrigin(120, 80);
  view->Invalidate();
  gGetKXGlobal()->SetSnapFlag(HUB_SNAP_END | HUB_SNAP_MID);
  gGetKXGlobal()->SetPickRad(5);
  Settle();
  RealClick(Pixel(-20, -20));
  RealKey('l');
  ASSERT_TRUE(WaitFor([&] { return hub->GetCurCmd() != nullptr; }));
  RealClick(Pixel(-10, -10));  // the line's first point: a band follows the pointer from here
  Screen();
  const int before = CountedLine::drawn;
  ASSERT_GE(before, entities) << "the drawing was drawn";

  // Moves from end to end: each snaps, shows its marker and moves the band.
  const QImage start = Screen();
  for (int k = 0; k < 6; ++k) {
    const double x = 4.0 * (10 + 7 * k) + 2.5, y = 4.0 * (5 + 4 * k) + 1.5;
    RealMove(Pixel(x, y) + QPoint(2, -2));
    ASSERT_TRUE(WaitFor([&] {
      return hub->GetSnapMark().found && hub->GetSnapMark().pt[0] == x &&
             hub->GetSnapMark().pt[1] == y;
    })) << k;
    const QImage img = Screen();
    EXPECT_GT(Marker(img), 20) << k;
    EXPECT_TRUE(Differs(img, start)) << k;
  }
  EXPECT_EQ(CountedLine::drawn, before) << "a move draws no entity";

  // A change to the drawing draws it whole.
  view->Invalidate();
  EXPECT_TRUE(WaitFor([&] { return CountedLine::drawn >= before + entities; }));
  RealKey(XK_Escape);
}

INSTANTIATE_TEST_SUITE_P(View, OverlayFramesTest, ::testing::Values(true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
