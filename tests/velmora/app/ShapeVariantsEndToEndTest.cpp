// The arc and rectangle variants as a user reaches them, in both views: from the Draw menu
// opened with the real pointer, from the panel's Arc and Rectangle buttons and by the items'
// commands, the points clicked in the view and the corner size or radius typed on the real
// keyboard. Each builds the shape its name says, checked on the curve that lands in the
// drawing (through the very world points the clicked pixels stand for).
#include "OverlayOnScreen.h"

#include "geometry/shapes2d/GeArc.h"
#include "geometry/shapes2d/GeCombCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/afx/ControlBar.h"
#include "platform/numora/PlaneMath.h"
#include "platform/panlet/KxToolBar.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Command.h"
#include "velmora/ordvale/Ordvale.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace screen_test {
namespace {

using P2 = std::array<double, 2>;
constexpr double kPi = std::numbers::pi;

double Dist(const P2& a, const P2& b) { return planemath::Dist(a.data(), b.data()); }

class ShapeVariantsOnScreenTest : public OverlayOnScreenTest {
 protected:
  void Prepare() override {
    // Points land where they are clicked: no snap moves them.
    gGetKXGlobal()->SetSnapFlag(0);
    ShowBox(0, 0, 100, 60);
  }
  COrdvale* Hub() { return gGetOrdvale(); }
  bool Until(const std::function<bool()>& done) { return WaitFor(done); }
  // A real click at the pixel of the world point; the world point that pixel stands for.
  P2 ClickAt(const P2& w) {
    const QPoint p = At(w[0], w[1]);
    double at[2];
    gGetVurode()->ScreentoWorld2D(p.x(), p.y(), at);
    RealClick(p);
    return {at[0], at[1]};
  }
  int Count() { return gGetDBase()->GetCount(); }
  CGeCurve* Last() {
    CDBase* db = gGetDBase();
    auto* c = db->IsEmpty() ? nullptr : dynamic_cast<CDbCurve*>(db->GetEntityList().GetTail());
    return c ? c->GetCurve() : nullptr;
  }
  // Ends what runs and empties the drawing for the next shape.
  void Clear() {
    while (Hub()->GetCurCmd()) {
      RealKey(XK_Escape);
      if (Hub()->GetCurCmd()) Hub()->CancelCurCmd();
    }
    gGetDBase()->DeleteAllEntity();
    view->Invalidate();
    Settle();
  }

  // Chooses the item from the menu bar with the real pointer: a click on the top menu, the
  // pointer resting on each sub-menu on the way, a click on the item. The menus are built afresh
  // as they open, so each level is looked up once it shows.
  bool ChooseFromMenu(const QString& top, const std::vector<QString>& subs, UINT id) {
    auto* main = qobject_cast<QMainWindow*>(session->Backend().Peer(frame->GetSafeHwnd()));
    if (!main) return false;
    QMenuBar* bar = main->menuBar();
    auto plain = [](QString s) { return s.remove('&'); };
    QAction* opened = nullptr;
    for (QAction* a : bar->actions())
      if (plain(a->text()).startsWith(top)) opened = a;
    if (!opened || !opened->menu()) return false;
    RealClick(bar->actionGeometry(opened).center(), bar);
    QMenu* menu = opened->menu();
    if (!Until([&] { return menu->isVisible(); })) return false;
    for (const QString& sub : subs) {
      QAction* next = nullptr;
      for (QAction* a : menu->actions())
        if (a->menu() && plain(a->text()) == sub) next = a;
      if (!next) return false;
      RealMove(menu->actionGeometry(next).center(), menu);
      menu = next->menu();
      if (!Until([&] { return menu->isVisible(); })) return false;
    }
    for (QAction* a : menu->actions())
      if (!a->menu() && !a->isSeparator() && a->data().toUInt() == id) {
        if (!a->isEnabled()) return false;
        RealClick(menu->actionGeometry(a).center(), menu);
        return true;
      }
    return false;
  }
  // A click on the button of the panel's Draw & Text page.
  bool ClickPanelButton(UINT id) {
    CTabToolBar* tabs = frame->GetTabToolBar();
    if (!tabs) return false;
    for (int p = 0; p < tabs->GetPageCount(); ++p)
      if (tabs->GetPage(p)->title == CString(L"Draw && Text")) tabs->SelectPage(p);
    const CTabToolBar::Page* page = tabs->GetPage(tabs->GetCurPage());
    for (int i = 0; page && i < int(page->buttons.size()); ++i)
      if (page->buttons[size_t(i)] == id) {
        const CRect r = tabs->GetButtonRect(i);
        RealClick(QPoint(r.CenterPoint().x, r.CenterPoint().y),
                  session->Backend().Peer(tabs->GetSafeHwnd()));
        return true;
      }
    return false;
  }
};

void ExpectOnCircle(const CGeArc& arc, const P2& p, const char* what) {
  EXPECT_NEAR(Dist({arc.m_ptCenter[0], arc.m_ptCenter[1]}, p), arc.m_dRadius, 1e-6) << what;
}
void ExpectPoint(const double got[2], const P2& want, const char* what) {
  EXPECT_NEAR(got[0], want[0], 1e-6) << what;
  EXPECT_NEAR(got[1], want[1], 1e-6) << what;
}

struct Variant {
  const char* name;
  // How the user starts it: the menu (with the path to the item), a panel button or the item's
  // command as the menus send it.
  enum Road { Menu, Button, Item } road;
  std::vector<QString> subs;
  UINT id;
  std::vector<P2> clicks;
  const char* typed;  // with Enter; null for none
  std::function<void(CGeCurve*, const std::vector<P2>&)> check;
};

TEST_P(ShapeVariantsOnScreenTest, EachArcAndRectangleBuildsItsNamedShape) {
  const Variant variants[] = {
      {"the panel's Arc button: through three points",
       Variant::Button,
       {},
       ID_DRAW_ARC_BUTTON,
       {{10, 10}, {30, 30}, {50, 10}},
       nullptr,
       [](CGeCurve* c, const std::vector<P2>& w) {
         auto* arc = dynamic_cast<CGeArc*>(c);
         ASSERT_NE(arc, nullptr);
         for (const P2& p : w) ExpectOnCircle(*arc, p, "through each click");
         double s[2], e[2];
         arc->GetStartPoint(s);
         arc->GetEndPoint(e);
         ExpectPoint(s, w[0], "from the first");
         ExpectPoint(e, w[2], "to the third");
       }},
      {"Draw > Arc > Center/Start/End",
       Variant::Menu,
       {"Arc"},
       ID_DRAW_ARC_CSE,
       {{30, 20}, {50, 20}, {30, 45}},
       nullptr,
       [](CGeCurve* c, const std::vector<P2>& w) {
         auto* arc = dynamic_cast<CGeArc*>(c);
         ASSERT_NE(arc, nullptr);
         EXPECT_NEAR(arc->m_ptCenter[0], w[0][0], 1e-9) << "centred on the first click";
         EXPECT_NEAR(arc->m_ptCenter[1], w[0][1], 1e-9);
         EXPECT_NEAR(arc->m_dRadius, Dist(w[0], w[1]), 1e-9) << "through the start";
         // The end click gives the direction only: a quarter turn, counter-clockwise.
         const double turn = std::atan2(w[2][1] - w[0][1], w[2][0] - w[0][0]) -
                             std::atan2(w[1][1] - w[0][1], w[1][0] - w[0][0]);
         EXPECT_NEAR(arc->m_dSweep, turn, 1e-9);
         EXPECT_NEAR(arc->m_dSweep, kPi / 2, 0.05);
       }},
      {"Start/End/Radius with the radius typed",
       Variant::Item,
       {},
       ID_DRAW_ARC_SER,
       {{10, 20}, {50, 20}},
       "25\n",
       [](CGeCurve* c, const std::vector<P2>& w) {
         auto* arc = dynamic_cast<CGeArc*>(c);
         ASSERT_NE(arc, nullptr);
         EXPECT_NEAR(arc->m_dRadius, 25, 1e-9);
         for (const P2& p : w) ExpectOnCircle(*arc, p, "through start and end");
         EXPECT_LT(arc->m_dSweep, kPi) << "the smaller arc";
       }},
      {"Start/End/Direction",
       Variant::Item,
       {},
       ID_DRAW_ARC_SED,
       {{10, 40}, {50, 40}, {10, 55}},
       nullptr,
       [](CGeCurve* c, const std::vector<P2>& w) {
         auto* arc = dynamic_cast<CGeArc*>(c);
         ASSERT_NE(arc, nullptr);
         double s[2], e[2];
         arc->GetStartPoint(s);
         arc->GetEndPoint(e);
         ExpectPoint(s, w[0], "from the start");
         ExpectPoint(e, w[1], "to the end");
         // It leaves the start towards the third click: the radius there is square to it.
         const P2 r = {s[0] - arc->m_ptCenter[0], s[1] - arc->m_ptCenter[1]};
         const P2 d = {w[2][0] - w[0][0], w[2][1] - w[0][1]};
         EXPECT_NEAR((r[0] * d[0] + r[1] * d[1]) / (arc->m_dRadius * std::hypot(d[0], d[1])), 0,
                     1e-9);
       }},
      {"Draw > Fillet Rectangle with the corner radius typed",
       Variant::Menu,
       {},
       ID_DRAW_FILLET_RECT,
       {{10, 10}, {60, 40}},
       "5\n",
       [](CGeCurve* c, const std::vector<P2>& w) {
         auto* comb = dynamic_cast<CGeCombCurve*>(c);
         ASSERT_NE(comb, nullptr) << "rounded corners";
         EXPECT_EQ(comb->GetSegmentCount(), 8);
         const double width = std::fabs(w[1][0] - w[0][0]), height = std::fabs(w[1][1] - w[0][1]);
         EXPECT_NEAR(c->EvTotalArcLength(), 2 * (width + height) - 40 + 10 * kPi, 1e-6);
       }},
      {"Chamfer Rectangle with the cut typed",
       Variant::Item,
       {},
       ID_DRAW_CHAMFER_RECT,
       {{10, 10}, {60, 40}},
       "4\n",
       [](CGeCurve* c, const std::vector<P2>& w) {
         auto* pl = dynamic_cast<CGePolyline*>(c);
         ASSERT_NE(pl, nullptr);
         EXPECT_EQ(pl->GetCount(), 9) << "eight corners and back";
         const double width = std::fabs(w[1][0] - w[0][0]), height = std::fabs(w[1][1] - w[0][1]);
         EXPECT_NEAR(c->EvTotalArcLength(), 2 * (width + height) - 32 + 16 * std::sqrt(2.0), 1e-6);
       }},
      {"the panel's Rectangle button: a plain rectangle",
       Variant::Button,
       {},
       ID_DRAW_RECT_BUTTON,
       {{10, 10}, {60, 40}},
       nullptr,
       [](CGeCurve* c, const std::vector<P2>& w) {
         auto* pl = dynamic_cast<CGePolyline*>(c);
         ASSERT_NE(pl, nullptr);
         EXPECT_EQ(pl->GetCount(), 5);
         _tagBox2D box;
         c->CalcBox2d();
         c->GetBox2d(&box);
         EXPECT_NEAR(box.min[0], w[0][0], 1e-9);
         EXPECT_NEAR(box.max[1], w[1][1], 1e-9);
       }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    Clear();
    switch (v.road) {
      case Variant::Menu:
        ASSERT_TRUE(ChooseFromMenu(QStringLiteral("Draw"), v.subs, v.id));
        break;
      case Variant::Button:
        ASSERT_TRUE(ClickPanelButton(v.id));
        break;
      case Variant::Item:
        Command(v.id);
        break;
    }
    ASSERT_TRUE(Until([&] { return Hub()->GetCurCmd() != nullptr; }));
    std::vector<P2> world;
    for (const P2& p : v.clicks) world.push_back(ClickAt(p));
    if (v.typed) {
      EXPECT_NE(StatusLine().find(L"Type"), std::wstring::npos) << "asks for the value";
      RealType(v.typed);
    }
    ASSERT_TRUE(Until([&] { return Count() == 1; })) << "one shape";
    v.check(Last(), world);
  }
  Clear();
}

// Fillet Rectangle with both corners typed (the pointer never moves to draw a band): the
// rectangle shows while the radius is asked for; Enter with nothing typed and a radius too large
// are refused with the reason on the status line, the rectangle still shown; the radius typed
// then draws the rounded one.
TEST_P(ShapeVariantsOnScreenTest, FilletRectangleShowsWhileItsRadiusIsAsked) {
  const QImage empty = Screen();
  Command(ID_DRAW_FILLET_RECT);
  ASSERT_NE(Hub()->GetCurCmd(), nullptr);
  ASSERT_NE(Hub()->GetKeyInWnd(), nullptr);
  RealClick(At(50, 55));  // the view gets the keyboard; a click on the paper is the first corner
  Hub()->CancelCurCmd();
  Command(ID_DRAW_FILLET_RECT);
  RealType("10,10\n80,50\n");
  ASSERT_TRUE(Until([&] { return StatusLine().find(L"corner radius") != std::wstring::npos; }))
      << CString(StatusLine().c_str()).ToUtf8();
  const auto shown = [&](const QImage& img) {
    return ChangedAlong(empty, img, At(12, 10), At(78, 10)) > 0.9 &&
           ChangedAlong(empty, img, At(80, 12), At(80, 48)) > 0.9 &&
           ChangedAlong(empty, img, At(12, 50), At(78, 50)) > 0.9 &&
           ChangedAlong(empty, img, At(10, 12), At(10, 48)) > 0.9;
  };
  EXPECT_TRUE(Until([&] { return shown(Screen()); }))
      << "the rectangle shows while the radius is asked";
  RealKey(XK_Return);
  EXPECT_TRUE(Until([&] { return StatusLine().find(L"Nothing typed") != std::wstring::npos; }))
      << CString(StatusLine().c_str()).ToUtf8();
  EXPECT_NE(StatusLine().find(L"at most 20.000 mm"), std::wstring::npos)
      << CString(StatusLine().c_str()).ToUtf8();
  RealType("25\n");
  EXPECT_TRUE(Until([&] {
    return StatusLine().find(L"must be over 0, at most 20.000 mm") != std::wstring::npos;
  })) << CString(StatusLine().c_str()).ToUtf8();
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(shown(Screen())) << "still shown";
  RealType("5\n");
  ASSERT_TRUE(Until([&] { return Count() == 1; }));
  auto* outline = dynamic_cast<CGeCombCurve*>(Last());
  ASSERT_NE(outline, nullptr);
  RealKey(XK_Escape);
}

// The tangential arc goes on from the end of the line it is clicked near, leaving it the way
// the line runs.
TEST_P(ShapeVariantsOnScreenTest, TangentialArcContinuesALine) {
  Command(ID_DRAW_LINE);
  ASSERT_TRUE(Until([&] { return Hub()->GetCurCmd() != nullptr; }));
  const P2 a = ClickAt({10, 10}), b = ClickAt({40, 10});
  ASSERT_TRUE(Until([&] { return Count() == 1; }));
  RealKey(XK_Escape);
  if (Hub()->GetCurCmd()) RealKey(XK_Escape);
  ASSERT_TRUE(Until([&] { return Hub()->GetCurCmd() == nullptr; }));

  Command(ID_DRAW_ARC_TANGENT);
  ASSERT_TRUE(Until([&] { return Hub()->GetCurCmd() != nullptr; }));
  ClickAt({38, 10});
  const P2 end = ClickAt({60, 30});
  ASSERT_TRUE(Until([&] { return Count() == 2; }));
  auto* arc = dynamic_cast<CGeArc*>(Last());
  ASSERT_NE(arc, nullptr);
  double s[2], e[2];
  arc->GetStartPoint(s);
  arc->GetEndPoint(e);
  ExpectPoint(s, b, "from the line's end");
  ExpectPoint(e, end, "to the click");
  // Square to the line where it starts, and turning towards the end (counter-clockwise here).
  const P2 d = {b[0] - a[0], b[1] - a[1]};
  EXPECT_NEAR((s[0] - arc->m_ptCenter[0]) * d[0] + (s[1] - arc->m_ptCenter[1]) * d[1], 0, 1e-6);
  EXPECT_GT(arc->m_dSweep, 0);
  Clear();
}

INSTANTIATE_TEST_SUITE_P(View, ShapeVariantsOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
