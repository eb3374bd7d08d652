// Snapping through the hub: the Line command given points near a small drawing lands each
// snap kind's point exactly, the nearest candidate winning and ties going by kind; hidden
// layers offer nothing, locked ones do; commands that do not snap get the pointer as it is.
#include "CommandHubFixture.h"
#include "db/DbAidLine.h"
#include "geometry/shapes2d/GeCircle.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/Layer.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr UINT kLine = 32774;

class SnapTest : public CommandHubTest {
 protected:
  void SetUp() override {
    CommandHubTest::SetUp();
    db.InitLayer();
    settings.SetPickRad(5);  // 5 world units at one unit a pixel
    settings.SetNavigation(FALSE);
    // Two lines crossing at (60, 0), a circle about (150, 0), guide lines y = 80 and x = -100,
    // a dot at (-150, -150).
    Add(0, 0, 100, 0);
    Add(60, -40, 60, 40);
    const double c[2] = {150, 0};
    db.AddTail(new CDbCurve(new CGeCircle(c, 25, 1)));
    db.AddTail(new CDbAidLine(80, CDbAidLine::HORIZONTAL, 1));
    db.AddTail(new CDbAidLine(-100, CDbAidLine::VERTICAL, 1));
    Add(-150, -150, -150, -150);
    ASSERT_TRUE(db.GetWorkArea().SetPageSize(_tagBox2D{{-200, -200}, {200, 200}}));
    db.GetWorkArea().SetSpaceDx(10);
    db.GetWorkArea().SetSpaceDy(10);
  }
  void TearDown() override {
    settings.SetSnapFlag(0);
    settings.SetNavigation(FALSE);
    CommandHubTest::TearDown();
  }
  CDbCurve* Add(double x0, double y0, double x1, double y1) {
    const double a[2] = {x0, y0}, b[2] = {x1, y1};
    CDbCurve* e = dbGenLine(a, b);
    db.AddTail(e);
    return e;
  }
  // Draws a line from `from` to `to` with clicks; the line added.
  CGeLine* Line(double fx, double fy, double tx, double ty) {
    const int before = db.GetCount();
    EXPECT_EQ(hub.RunAppCmd(kLine, 0), 1);
    Click(fx, fy);
    Click(tx, ty);
    Key(VK_ESCAPE);
    if (db.GetCount() != before + 1) return nullptr;
    auto* c = dynamic_cast<CDbCurve*>(db.GetEntityList().GetTail());
    return c ? dynamic_cast<CGeLine*>(c->GetCurve()) : nullptr;
  }
};

TEST_F(SnapTest, EachKindPutsThePointOnItsPlace) {
  // Tangent points from (150, 100) on the circle of radius 25 about (150, 0).
  const double tanA = std::acos(25.0 / 100.0);
  const double tanX = 150 + 25 * std::cos(std::numbers::pi / 2 + tanA);
  const double tanY = 25 * std::sin(std::numbers::pi / 2 + tanA);
  struct Case {
    const char* kind;
    UINT flags;
    double fx, fy;  // the first click (snapped) ...
    double tx, ty;  // ... and the second
    double wx, wy;  // where the snapped one lands
    bool second;    // the second click is the snapped one (measured from the first)
  } cases[] = {
      // The case: 4 px from the end of a 100 long line, End, Mid, Center and Inter on.
      {"End", 0x1 | 0x8 | 0x10 | 0x20, 102.866, 2.466, 150, 50, 100, 0, false},
      {"Near", 0x2, 30, 3, 30, 50, 30, 0, false},
      {"Point", 0x4, -148, -151, 0, 50, -150, -150, false},
      {"Mid", 0x8, 52, 2, 50, 50, 50, 0, false},
      {"Center", 0x10, 151, 2, 150, 50, 150, 0, false},
      {"Inter", 0x20, 62, -2, 0, 50, 60, 0, false},
      {"Perp", 0x40, 30, 60, 31, 2, 30, 0, true},
      {"Tan", 0x80, 150, 100, tanX - 1, tanY + 2, tanX, tanY, true},
      {"Quad", 0x100, 173, 3, 175, 50, 175, 0, false},
      {"Grid", 0x400, 21, 38, 0, 50, 20, 40, false},
      {"Guidline", 0x800, 33, 82, 0, 50, 33, 80, false},
      {"Guidline crossing", 0x800, -102, 77, 0, 50, -100, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    settings.SetSnapFlag(c.flags);
    CGeLine* l = Line(c.fx, c.fy, c.tx, c.ty);
    ASSERT_NE(l, nullptr);
    const double* snapped = c.second ? l->m_ptEnd : l->m_ptStart;
    const double* other = c.second ? l->m_ptStart : l->m_ptEnd;
    EXPECT_NEAR(snapped[0], c.wx, 1e-9);
    EXPECT_NEAR(snapped[1], c.wy, 1e-9);
    // Far from everything, the other click stays where it was.
    EXPECT_EQ(other[0], c.second ? c.fx : c.tx);
    EXPECT_EQ(other[1], c.second ? c.fy : c.ty);
  }
  // The line is 50 long once it starts at the end.
  settings.SetSnapFlag(0x1 | 0x8 | 0x10 | 0x20);
  CGeLine* l = Line(102.866, 2.466, 150, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_DOUBLE_EQ(l->EvTotalArcLength(), 50.0);
}

TEST_F(SnapTest, NearestWinsAndTiesGoByKind) {
  struct Case {
    const char* what;
    UINT flags;
    double x, y;
    double wx, wy;
    const wchar_t* label;
  } cases[] = {
      {"the mid point is nearer than the end", 0x1 | 0x8, 51, 1, 50, 0, L"Mid"},
      {"a point on the line never wins over another kind", 0x1 | 0x2, 102.866, 2.466, 100, 0, L"End"},
      {"the crossing and a grid node coincide: Inter before Grid", 0x20 | 0x400, 61, 1, 60, 0, L"Inter"},
      {"an end and a grid node coincide: End before Grid", 0x1 | 0x400, 99, 1, 100, 0, L"End"},
      {"nothing within the radius (grid nodes 7 away)", 0xDFF, 35, 35, 35, 35, nullptr},
  };
  ASSERT_EQ(hub.RunAppCmd(kLine, 0), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.SetSnapFlag(c.flags);
    Move(c.x, c.y);
    EXPECT_EQ(hub.GetCursorPos().x, c.wx);
    EXPECT_EQ(hub.GetCursorPos().y, c.wy);
    EXPECT_EQ(hub.GetSnapMark().found, c.label != nullptr);
    if (c.label) {
      EXPECT_EQ(hub.GetSnapMark().label, CString(c.label));
    }
  }
  settings.SetSnapFlag(0x1);
  Move(99, 1);
  ASSERT_TRUE(hub.GetSnapMark().found);
  Key(VK_ESCAPE);
  EXPECT_FALSE(hub.GetSnapMark().found) << "the marker ends with its command";
}

TEST_F(SnapTest, HiddenLayersOfferNothingLockedOnesDo) {
  auto* hidden = new CLayer(CString(L"hidden"));
  auto* locked = new CLayer(CString(L"locked"));
  db.AddLayer(hidden);
  db.AddLayer(locked);
  hidden->SetInVisible();
  locked->SetLock(TRUE);
  Add(0, 100, 40, 100)->SetLayerID(hidden->GetID());
  Add(0, 150, 40, 150)->SetLayerID(locked->GetID());
  settings.SetSnapFlag(0x1);
  CGeLine* l = Line(42, 102, 0, -100);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->m_ptStart[0], 42) << "the hidden line's end is not offered";
  l = Line(42, 152, 0, -100);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->m_ptStart[0], 40) << "the locked line's end is";
  EXPECT_EQ(l->m_ptStart[1], 150);
}

TEST_F(SnapTest, CommandsThatDoNotSnapGetThePointer) {
  settings.SetSnapFlag(0xDFF);
  // The selection tool (the main command) does not snap: a move shows no marker.
  ASSERT_EQ(hub.GetCurCmd(), nullptr);
  ASSERT_NE(hub.GetCurMainCmd(), nullptr);
  ASSERT_FALSE(hub.GetCurMainCmd()->IsSnapEnabled());
  Move(99, 1);
  EXPECT_FALSE(hub.GetSnapMark().found);
  EXPECT_EQ(hub.GetCursorPos().x, 99);
  // A command that snaps, switched off.
  ASSERT_EQ(hub.RunAppCmd(kLine, 0), 1);
  hub.GetCurCmd()->DisableSnap();
  Click(99, 1);
  Click(0, 100);
  Key(VK_ESCAPE);
  auto* c = dynamic_cast<CDbCurve*>(db.GetEntityList().GetTail());
  auto* l = c ? dynamic_cast<CGeLine*>(c->GetCurve()) : nullptr;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->m_ptStart[0], 99);
}

TEST_F(SnapTest, EditsReachTheIndex) {
  settings.SetSnapFlag(0x1);
  ASSERT_EQ(hub.RunAppCmd(kLine, 0), 1);
  // A line added after the drawing was built is offered; once taken out, it is not.
  CDbCurve* late = Add(-50, -50, -20, -50);
  Move(-21, -49);
  EXPECT_EQ(hub.GetCursorPos().x, -20);
  ASSERT_TRUE(db.Remove(late));
  Move(-21, -49);
  EXPECT_EQ(hub.GetCursorPos().x, -21);
  delete late;
  Key(VK_ESCAPE);
}

TEST_F(SnapTest, NavigateTracksFromTheLastPointSnappedTo) {
  settings.SetSnapFlag(0x1);
  settings.SetNavigation(TRUE);
  ASSERT_EQ(hub.RunAppCmd(kLine, 0), 1);
  Click(99, 1);  // the end (100, 0) becomes a tracking point
  Move(102, 70);
  EXPECT_EQ(hub.GetCursorPos().x, 100) << "straight up from the end";
  EXPECT_EQ(hub.GetCursorPos().y, 70);
  EXPECT_EQ(hub.GetSnapMark().label, CString(L"Track"));
  EXPECT_EQ(hub.GetSnapMark().nTrack, 1);
  Move(130, 70);
  EXPECT_FALSE(hub.GetSnapMark().found) << "away from every tracking line";
  settings.SetNavigation(FALSE);
  Move(102, 70);
  EXPECT_EQ(hub.GetCursorPos().x, 102) << "tracking needs Navigate";
  Key(VK_ESCAPE);
}

}  // namespace
