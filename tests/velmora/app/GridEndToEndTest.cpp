// The work area on the screen: the page's outline under the drawing, the grid shown and hidden at
// once by View > Grids (dots of the rectangular grid, rings and rays of the radial one), and the
// Grid snap putting a click of the real pointer on the nearest node.
#include "ProgramOnScreen.h"

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "db/WorkArea.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"


#include <cmath>
#include <functional>
#include <numbers>

namespace screen_test {
namespace {

class GridTest : public ProgramOnScreenTest {
 protected:
  // Shows the world box of the given width centred on (x, y).
  void Show(double x, double y, double width) {
    CVurode* vs = gGetVurode();
    ASSERT_TRUE(vs->SetScale(width / peer->width()));
    vs->SetOrigin(x, y);
    view->Invalidate();
    Settle();
  }
  // Whether the colour shows at the world point or a pixel beside it.
  bool ColourAt(const QImage& img, double x, double y, COLORREF c) {
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = p.x + dx, py = p.y + dy;
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height() &&
            (img.pixel(px, py) & 0xFFFFFF) == want)
          return true;
      }
    return false;
  }
  static int Count(const QImage& img, COLORREF c) {
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
    return n;
  }
};

TEST_P(GridTest, GridsShowsAndHidesTheGridAtOnce) {
  ASSERT_TRUE(Start({}));
  CDBase* db = gGetDBase();
  CWorkArea& wa = db->GetWorkArea();
  ASSERT_TRUE(wa.SetPageSize(_tagBox2D{{0, 0}, {210, 297}}));
  ASSERT_TRUE(wa.SetSpaceDx(10));
  ASSERT_TRUE(wa.SetSpaceDy(10));
  Show(50, 40, 140);
  QImage img = Screen();
  // The page's lower left corner: its outline along both edges, under an empty drawing.
  for (double t : {10.0, 35.0, 60.0}) {
    EXPECT_TRUE(ColourAt(img, t, 0, CWorkArea::kPageColor)) << "bottom edge at " << t;
    EXPECT_TRUE(ColourAt(img, 0, t, CWorkArea::kPageColor)) << "left edge at " << t;
  }
  ASSERT_FALSE(db->GetGridFlag());
  EXPECT_EQ(Count(img, CWorkArea::kGridColor), 0);

  auto grids = [&] {
    QAction* a = MenuItem(ID_VIEW_GRID);
    EXPECT_NE(a, nullptr);
    return a;
  };
  ASSERT_NE(grids(), nullptr);
  EXPECT_FALSE(grids()->isChecked());
  grids()->trigger();
  Settle();
  img = Screen();
  for (double x : {20.0, 50.0, 90.0})
    for (double y : {10.0, 30.0, 60.0})
      EXPECT_TRUE(ColourAt(img, x, y, CWorkArea::kGridColor)) << x << "," << y;
  EXPECT_FALSE(ColourAt(img, 25, 35, CWorkArea::kGridColor)) << "paper between the nodes";
  EXPECT_FALSE(ColourAt(img, -5, 30, CWorkArea::kGridColor)) << "none off the page";
  EXPECT_TRUE(grids()->isChecked());
  // A line drawn over the grid shows over it.
  const double a[2] = {0, 30}, b[2] = {100, 30};
  db->AddTail(dbGenLine(a, b));
  view->Invalidate();
  Settle();
  img = Screen();
  EXPECT_TRUE(ColourAt(img, 50, 30, 0));

  grids()->trigger();
  Settle();
  img = Screen();
  EXPECT_EQ(Count(img, CWorkArea::kGridColor), 0) << "hidden at once";
  EXPECT_TRUE(ColourAt(img, 35, 0, CWorkArea::kPageColor)) << "the page stays";

  // The radial grid about the page's centre: rings every 10, rays every 45 degrees.
  db->SetGridKind(WA_GRID_RADIAL);
  ASSERT_TRUE(wa.SetRadSpace(10));
  ASSERT_TRUE(wa.SetSpaceAngle(45));
  grids()->trigger();
  Show(105, 148.5, 100);
  img = Screen();
  const double pi = std::numbers::pi;
  for (double r : {20.0, 30.0})
    for (double t : {0.3, 2.0, 4.0})
      EXPECT_TRUE(
          ColourAt(img, 105 + r * std::cos(t), 148.5 + r * std::sin(t), CWorkArea::kGridColor))
          << r << " at " << t;
  for (double r : {5.0, 15.0, 35.0})
    EXPECT_TRUE(ColourAt(img, 105 + r * std::cos(pi / 4), 148.5 + r * std::sin(pi / 4),
                         CWorkArea::kGridColor))
        << "the 45 degree ray at " << r;
  EXPECT_FALSE(
      ColourAt(img, 105 + 15 * std::cos(0.4), 148.5 + 15 * std::sin(0.4), CWorkArea::kGridColor))
      << "between rings and rays";
}

TEST_P(GridTest, GridSnapPutsTheClickOnTheNode) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  CDBase* db = gGetDBase();
  ASSERT_TRUE(db->GetWorkArea().SetSpaceDx(10));
  ASSERT_TRUE(db->GetWorkArea().SetSpaceDy(10));
  Show(50, 40, 140);
  auto pixel = [&](double x, double y) {
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    return QPoint(p.x, p.y);
  };
  // A line from a click two pixels off the node (20, 30) to a typed end point.
  // Input hands out until the condition holds: typed keys may take a while on a loaded machine.
  auto until = [&](const std::function<bool()>& done) { return WaitFor(done); };
  auto draw = [&] {
    const int before = db->GetCount();
    RealClick(QPoint(peer->width() - 60, 30));
    RealKey('l');
    until([&] { return gGetOrdvale()->GetCurCmd() != nullptr; });
    RealClick(pixel(20, 30) + QPoint(2, -2));
    RealType("60,60\n");
    until([&] { return db->GetCount() == before + 1; });
    RealKey(XK_Escape);
    until([&] { return gGetOrdvale()->GetCurCmd() == nullptr; });
    auto* c = db->IsEmpty() ? nullptr : dynamic_cast<CDbCurve*>(db->GetEntityList().GetTail());
    return c ? dynamic_cast<CGeLine*>(c->GetCurve()) : nullptr;
  };
  CGeLine* loose = draw();
  ASSERT_NE(loose, nullptr);
  EXPECT_NE(loose->m_ptStart[0], 20.0) << "no snap: the click stays where it was";
  EXPECT_NEAR(loose->m_ptStart[0], 20, 1.0);

  // The snap bar's "Grid" switch, from the menu.
  QAction* snap = MenuItem(ID_SNAP_GRID);
  ASSERT_NE(snap, nullptr);
  snap->trigger();
  Settle();
  ASSERT_TRUE(gGetKXGlobal()->GetSnapFlag() & 0x400);
  CGeLine* snapped = draw();
  ASSERT_NE(snapped, nullptr);
  ASSERT_NE(snapped, loose);
  EXPECT_EQ(snapped->m_ptStart[0], 20.0);
  EXPECT_EQ(snapped->m_ptStart[1], 30.0);
  EXPECT_EQ(snapped->m_ptEnd[0], 60.0);
}

INSTANTIATE_TEST_SUITE_P(View, GridTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
