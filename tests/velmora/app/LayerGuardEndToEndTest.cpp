// Locked and hidden layers protect their entities against the real pointer and keys: Ctrl+A
// selects only what may be changed and Del deletes only that; a click and a frame pass over a
// locked layer's lines (which stay drawn) and a hidden layer's (which are not drawn); what was
// selected before its layer was locked leaves the selection, so Modify > Move moves the rest.
#include "ProgramOnScreen.h"

#include "db/DBase.h"
#include "db/DbAccess.h"
#include "db/DbCurve.h"
#include "db/Selector.h"
#include "geometry/shapes2d/GeLine.h"
#include "geometry/shapes2d/Layer.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/KxTabWnd.h"

#include <functional>
#include <set>

namespace screen_test {
namespace {

class LayerGuardTest : public ProgramOnScreenTest {
 protected:
  // World x 0..140 across the view, the origin a little in from the lower left; three lines of
  // 40 mm, one on the current layer, one on a locked layer, one on a hidden layer.
  void Draw() {
    CVurode* vs = gGetVurode();
    ASSERT_TRUE(vs->SetScale(140.0 / peer->width()));
    vs->SetOrigin(60.0, 60.0 * peer->height() / peer->width());
    CKxTabWnd* tabs = frame->GetKxTabWnd();
    ASSERT_NE(tabs, nullptr);
    CDBase* db = gGetDBase();
    const int lockedAt = tabs->AddLayer(L""), hiddenAt = tabs->AddLayer(L"");
    ASSERT_GE(lockedAt, 0);
    ASSERT_GE(hiddenAt, 0);
    const int ids[3] = {db->GetLayerIDByIndex(tabs->GetCurLayerIndex()), db->GetLayerIDByIndex(lockedAt),
                        db->GetLayerIDByIndex(hiddenAt)};
    for (int i = 0; i < 3; ++i) {
      const double a[2] = {10, 20.0 + 20 * i}, b[2] = {50, 20.0 + 20 * i};
      CDbEntity* e = dbGenLine(a, b);
      e->SetLayerID(ids[i]);
      db->AddTail(e);
      lines[i] = e;
    }
    m_locked = lockedAt;
    m_hidden = hiddenAt;
    SetLayer(m_locked, true, true);
    SetLayer(m_hidden, false, false);
  }
  // Locks or hides a layer as the layer page does: through the tab window, then a refresh.
  void SetLayer(int index, bool locked, bool visible) {
    CKxTabWnd* tabs = frame->GetKxTabWnd();
    CLayer layer;
    ASSERT_GE(tabs->GetLayerAt(index, layer), 0);
    layer.SetLock(locked ? 1 : 0);
    visible ? layer.SetVisible() : layer.SetInVisible();
    ASSERT_GE(tabs->SetLayerAt(index, layer), 0);
    view->Invalidate();
    Settle();
  }
  QPoint Pixel(double x, double y) {
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    return QPoint(p.x, p.y);
  }
  bool InkAt(const QImage& img, double x, double y) {
    const QPoint p = Pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = p.x() + dx, py = p.y() + dy;
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height() && (img.pixel(px, py) & 0xFFFFFF) == 0)
          return true;
      }
    return false;
  }
  bool Until(const std::function<bool()>& done) { return WaitFor(done); }
  std::set<CDbEntity*> Selected() {
    std::set<CDbEntity*> out;
    for (POSITION p = gGetSelector()->GetList().GetHeadPosition(); p;) out.insert(gGetSelector()->GetList().GetNext(p));
    return out;
  }
  bool Holds(CDbEntity* e) { return gGetDBase()->Contains(e); }
  // The start of a line as the drawing holds it.
  double StartX(CDbEntity* e) {
    auto* c = dynamic_cast<CDbCurve*>(e);
    auto* l = c ? dynamic_cast<CGeLine*>(c->GetCurve()) : nullptr;
    return l ? l->m_ptStart[0] : -1;
  }
  void CtrlKey(unsigned long sym) {
    real_input::KeySym(XK_Control_L, true);
    real_input::Key(sym);
    real_input::KeySym(XK_Control_L, false);
    Settle();
  }

  CDbEntity* lines[3] = {nullptr, nullptr, nullptr};  // open, locked, hidden
  int m_locked = -1, m_hidden = -1;
};

TEST_P(LayerGuardTest, SelectAllDeleteClickAndFramePassOverLockedAndHiddenLayers) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  Draw();
  CDbEntity* open = lines[0];
  CDbEntity* locked = lines[1];
  CDbEntity* hidden = lines[2];
  QImage img = Screen();
  EXPECT_TRUE(InkAt(img, 30, 20)) << "the open layer's line";
  EXPECT_TRUE(InkAt(img, 30, 40)) << "a locked layer is drawn";
  EXPECT_FALSE(InkAt(img, 30, 60)) << "a hidden layer is not";

  // A click on the locked line selects nothing; one on the open line selects it.
  RealClick(Pixel(30, 40));
  EXPECT_TRUE(Until([&] { return peer->hasFocus(); }));
  EXPECT_TRUE(Selected().empty());
  RealClick(Pixel(30, 60));
  EXPECT_TRUE(Selected().empty()) << "where the hidden line lies";
  RealClick(Pixel(30, 20));
  EXPECT_TRUE(Until([&] { return Selected() == std::set<CDbEntity*>{open}; }));
  RealClick(Pixel(120, 5));  // empty space clears
  EXPECT_TRUE(Until([&] { return Selected().empty(); }));

  // A frame around all three takes the open line only.
  RealDrag(Pixel(0, 70), Pixel(60, 10));
  EXPECT_TRUE(Until([&] { return !Selected().empty(); }));
  EXPECT_EQ(Selected(), std::set<CDbEntity*>{open});
  RealClick(Pixel(120, 5));
  EXPECT_TRUE(Until([&] { return Selected().empty(); }));

  // Ctrl+A, then Del: the locked and the hidden line stay.
  CtrlKey('a');
  EXPECT_TRUE(Until([&] { return !Selected().empty(); }));
  EXPECT_EQ(Selected(), std::set<CDbEntity*>{open});
  RealKey(XK_Delete);
  EXPECT_TRUE(Until([&] { return !Holds(open); }));
  EXPECT_TRUE(Holds(locked));
  EXPECT_TRUE(Holds(hidden));
  EXPECT_EQ(gGetDBase()->GetCount(), 2);
  img = Screen();
  EXPECT_FALSE(InkAt(img, 30, 20)) << "the deleted line is gone from the screen";
  EXPECT_TRUE(InkAt(img, 30, 40));
  // Nothing left that may be selected: Ctrl+A and Del change nothing.
  CtrlKey('a');
  RealKey(XK_Delete);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(gGetDBase()->GetCount(), 2);
}

TEST_P(LayerGuardTest, LockingALayerTakesItsLinesOutOfTheSelectionSoMoveLeavesThem) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  Draw();
  CDbEntity* open = lines[0];
  CDbEntity* locked = lines[1];
  // Both selected while their layers are open; then the second layer is locked.
  SetLayer(m_locked, false, true);
  RealDrag(Pixel(0, 50), Pixel(60, 10));
  ASSERT_TRUE(Until([&] { return Selected() == std::set<CDbEntity*>{open, locked}; }));
  SetLayer(m_locked, true, true);
  EXPECT_EQ(Selected(), std::set<CDbEntity*>{open});
  EXPECT_EQ(locked->IsSelected(), 0);

  // Modify > Move by 30 mm, typed.
  QAction* move = MenuItem(ID_XFORM_MOVE);
  ASSERT_NE(move, nullptr);
  ASSERT_TRUE(move->isEnabled());
  move->trigger();
  ASSERT_TRUE(Until([&] { return gGetOrdvale()->GetCurCmd() != nullptr; }));
  RealMove(Pixel(100, 5));
  RealType("0,0\n30,0\n");
  ASSERT_TRUE(Until([&] { return gGetOrdvale()->GetCurCmd() == nullptr; }));
  EXPECT_FALSE(Holds(open)) << "moved: replaced by its moved copy";
  ASSERT_TRUE(Holds(locked));
  EXPECT_EQ(StartX(locked), 10) << "the locked line stays";
  ASSERT_EQ(gGetSelector()->GetCount(), 1);
  EXPECT_EQ(StartX(gGetSelector()->GetList().GetHead()), 40);
  // Plain colours again (a selected line is drawn dotted), then the screen.
  RealClick(Pixel(120, 5));
  ASSERT_TRUE(Until([&] { return Selected().empty(); }));
  const QImage img = Screen();
  EXPECT_TRUE(InkAt(img, 30, 40));
  EXPECT_TRUE(InkAt(img, 75, 20)) << "the moved line";
  EXPECT_FALSE(InkAt(img, 25, 20)) << "nothing left where it was";
}

INSTANTIATE_TEST_SUITE_P(View, LayerGuardTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
