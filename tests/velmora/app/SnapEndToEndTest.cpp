// Snapping with the real pointer and keys: the Line command started from the keyboard, the
// pointer moved a few pixels off each kind's point on a small drawing, the marker with the
// kind's label drawn there and the status bar reading the snapped point, and the click putting
// the line's end exactly on it in the database.
#include "ProgramOnScreen.h"

#include "db/DBase.h"
#include "db/DbAidLine.h"
#include "db/DbCurve.h"
#include "db/WorkArea.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/ordvale/SnapFinder.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace screen_test {
namespace {

class SnapOnScreenTest : public ProgramOnScreenTest {
 protected:
  bool Until(const std::function<bool()>& done) { return WaitFor(done); }
  QPoint Pixel(double x, double y) {
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    return QPoint(p.x, p.y);
  }
  // Marker-coloured pixels in the box from 8 px left and below of the point to 60 px right and
  // 25 px above it (the square and the label).
  int MarkerInk(const QImage& img, QPoint at) {
    const COLORREF c = CSnapFinder::kMarkerColor;
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    int n = 0;
    for (int y = at.y() - 25; y <= at.y() + 8; ++y)
      for (int x = at.x() - 8; x <= at.x() + 60; ++x)
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && (img.pixel(x, y) & 0xFFFFFF) == want) ++n;
    return n;
  }
};

TEST_P(SnapOnScreenTest, EachKindLandsTheClickOnItsPointWithItsMarker) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  CDBase* db = gGetDBase();
  CKXGlobal* settings = gGetKXGlobal();
  COrdvale* hub = gGetOrdvale();
  // Two lines crossing at (60, 0), a circle about (150, 0), a guide line at y = 80, a dot.
  const double a[2] = {0, 0}, b[2] = {100, 0}, c[2] = {60, -40}, d[2] = {60, 40}, o[2] = {150, 0};
  db->AddTail(dbGenLine(a, b));
  db->AddTail(dbGenLine(c, d));
  db->AddTail(new CDbCurve(new CGeCircle(o, 25, 1)));
  db->AddTail(new CDbAidLine(80, CDbAidLine::HORIZONTAL, 1));
  const double dot[2] = {-30, 30};
  db->AddTail(dbGenLine(dot, dot));
  ASSERT_TRUE(db->GetWorkArea().SetSpaceDx(10));
  ASSERT_TRUE(db->GetWorkArea().SetSpaceDy(10));
  CVurode* vs = gGetVurode();
  ASSERT_TRUE(vs->SetScale(320.0 / peer->width()));
  vs->SetOrigin(80, 20);
  view->Invalidate();
  Settle();
  settings->SetPickRad(6);

  const double tanA = std::acos(25.0 / 100.0);
  const double tanX = 150 + 25 * std::cos(std::numbers::pi / 2 + tanA), tanY = 25 * std::sin(std::numbers::pi / 2 + tanA);
  struct Case {
    const char* label;
    UINT flags;
    const char* first;  // a typed first point, or null: the snapped click is the first
    double x, y;        // the kind's point
    double mx, my;      // where on the drawing the pointer goes near it
  } cases[] = {
      {"End", 0x1 | 0x8 | 0x10 | 0x20, nullptr, 100, 0, 100, 0},
      {"Near", 0x2, nullptr, 30, 0, 30, 0},
      {"Point", 0x4, nullptr, -30, 30, -30, 30},
      {"Mid", 0x8, nullptr, 50, 0, 50, 0},
      {"Center", 0x10, nullptr, 150, 0, 150, 0},
      {"Inter", 0x20, nullptr, 60, 0, 60, 0},
      {"Perp", 0x40, "30,60\n", 30, 0, 30, 0},
      {"Tan", 0x80, "150,100\n", tanX, tanY, tanX, tanY},
      {"Quad", 0x100, nullptr, 175, 0, 175, 0},
      {"Grid", 0x400, nullptr, 20, 40, 20, 40},
      {"Guidline", 0x800, nullptr, 0, 80, 0, 80},  // Near and Guidline: x is the pointer's own
  };
  // The view gets the keyboard: a click on empty paper in the selection tool.
  RealClick(Pixel(-60, 60));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    settings->SetSnapFlag(k.flags);
    const int before = db->GetCount();
    RealKey('l');
    ASSERT_TRUE(Until([&] { return hub->GetCurCmd() != nullptr; }));
    if (k.first) {
      RealType(k.first);
      ASSERT_TRUE(Until([&] {
        double p[2];
        return hub->GetLastPoint(p) == TRUE;
      }));
    }
    // Four pixels off the point (a grid node is met straight, the guide line from the side).
    const QPoint near = Pixel(k.mx, k.my) + (k.flags == 0x400 ? QPoint(2, 1) : QPoint(3, -3));
    RealMove(near);
    ASSERT_TRUE(Until([&] { return hub->GetSnapMark().found && hub->GetSnapMark().label == CString::FromUtf8(k.label); }))
        << "marker " << (hub->GetSnapMark().found ? "found" : "none");
    const double sx = hub->GetSnapMark().pt[0], sy = hub->GetSnapMark().pt[1];
    if (k.flags == 0x2 || k.flags == 0x800) {
      EXPECT_EQ(sy, k.y) << "on the line, under the pointer";
    } else {
      EXPECT_NEAR(sx, k.x, 1e-9);
      EXPECT_NEAR(sy, k.y, 1e-9);
    }
    // The marker shows at the snapped point, and the readout reads it.
    EXPECT_TRUE(Until([&] { return MarkerInk(Screen(), Pixel(sx, sy)) > 20; })) << MarkerInk(Screen(), Pixel(sx, sy));
    EXPECT_EQ(frame->GetPaneText(1), CDraftonView::FormatCursor(sx, sy));
    RealButton(1, true);
    RealButton(1, false);
    if (!k.first) RealType("-50,-50\n");
    ASSERT_TRUE(Until([&] { return db->GetCount() == before + 1; }));
    RealKey(XK_Escape);
    ASSERT_TRUE(Until([&] { return hub->GetCurCmd() == nullptr; }));
    EXPECT_TRUE(Until([&] { return MarkerInk(Screen(), Pixel(sx, sy)) == 0; })) << "the marker goes with the command";
    auto* curve = dynamic_cast<CDbCurve*>(db->GetEntityList().GetTail());
    auto* line = curve ? dynamic_cast<CGeLine*>(curve->GetCurve()) : nullptr;
    ASSERT_NE(line, nullptr);
    const double* snapped = k.first ? line->m_ptEnd : line->m_ptStart;
    EXPECT_EQ(snapped[0], sx);
    EXPECT_EQ(snapped[1], sy);
    if (std::string(k.label) == "End") {
      // The line: from the end of the 100 long line.
      EXPECT_EQ(snapped[0], 100.0);
      EXPECT_EQ(snapped[1], 0.0);
    }
  }
  // With nothing switched on, the click stays where the pointer is and no marker shows.
  settings->SetSnapFlag(0);
  RealKey('l');
  ASSERT_TRUE(Until([&] { return hub->GetCurCmd() != nullptr; }));
  RealMove(Pixel(100, 0) + QPoint(3, -3));
  EXPECT_FALSE(hub->GetSnapMark().found);
  EXPECT_NE(hub->GetCursorPos().x, 100.0);
  EXPECT_EQ(MarkerInk(Screen(), Pixel(100, 0)), 0);
  RealKey(XK_Escape);
}

// Navigate from the menu: after a click snapped to a line's end, the pointer a few pixels
// beside the vertical through that end is drawn onto it, with the dotted tracking line shown.
TEST_P(SnapOnScreenTest, NavigateTracksStraightUpFromTheEndClicked) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  CDBase* db = gGetDBase();
  COrdvale* hub = gGetOrdvale();
  const double a[2] = {0, 0}, b[2] = {100, 0};
  db->AddTail(dbGenLine(a, b));
  CVurode* vs = gGetVurode();
  ASSERT_TRUE(vs->SetScale(200.0 / peer->width()));
  vs->SetOrigin(60, 30);
  view->Invalidate();
  Settle();
  gGetKXGlobal()->SetSnapFlag(0);
  for (UINT id : {ID_SNAP_END, ID_SNAP_NAVIGATE}) {
    QAction* item = MenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    item->trigger();
  }
  Settle();
  ASSERT_EQ(gGetKXGlobal()->GetSnapFlag(), 0x1u);
  ASSERT_TRUE(gGetKXGlobal()->IsNavigation());
  RealClick(Pixel(-30, 60));
  const int before = db->GetCount();
  RealKey('l');
  ASSERT_TRUE(Until([&] { return hub->GetCurCmd() != nullptr; }));
  RealClick(Pixel(100, 0) + QPoint(3, -3));  // the first point, on the end
  RealMove(Pixel(100, 40) + QPoint(4, 0));
  ASSERT_TRUE(Until([&] { return hub->GetSnapMark().found && hub->GetSnapMark().label == CString(L"Track"); }));
  EXPECT_EQ(hub->GetSnapMark().pt[0], 100.0);
  // The dotted line runs down the column of x = 100 between the end and the pointer.
  EXPECT_TRUE(Until([&] {
    const QImage img = Screen();
    const COLORREF c = CSnapFinder::kMarkerColor;
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    const QPoint top = Pixel(100, 30), bottom = Pixel(100, 10);
    int n = 0;
    for (int y = top.y(); y <= bottom.y(); ++y)
      for (int x = top.x() - 1; x <= top.x() + 1; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
    return n > (bottom.y() - top.y()) / 4;
  }));
  RealButton(1, true);
  RealButton(1, false);
  ASSERT_TRUE(Until([&] { return db->GetCount() == before + 1; }));
  RealKey(XK_Escape);
  auto* curve = dynamic_cast<CDbCurve*>(db->GetEntityList().GetTail());
  auto* line = curve ? dynamic_cast<CGeLine*>(curve->GetCurve()) : nullptr;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->m_ptStart[0], 100.0);
  EXPECT_EQ(line->m_ptStart[1], 0.0);
  EXPECT_EQ(line->m_ptEnd[0], 100.0) << "straight up from the end";
}

INSTANTIATE_TEST_SUITE_P(View, SnapOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
