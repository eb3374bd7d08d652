// Guide lines with the real pointer: one added on the GuideLines settings page and one dragged
// out of each ruler show dashed across the view (read back from the screen), the dragged one
// following the pointer before it is let go; the Line command snaps to them and to where two
// cross; View > Guidelines Show/Hide and the page's "Show Guideline" take them off the screen
// and back; the page lists the lines dropped from the rulers. A drag while a command runs drops
// nothing and says why.
#include "db/DBase.h"
#include "db/DbAidLine.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/afx/Control.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/ListBox.h"
#include "platform/panlet/RuleBar.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/ViewState.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/ordvale/SnapFinder.h"
#include "velmora/shell/SettingsPages.h"

#include <functional>
#include <string>
#include <vector>

// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

class GuideLinesOnScreenTest : public ProgramOnScreenTest {
 protected:
  QPoint Pixel(double x, double y) {
    const CPoint p = gGetVurode()->WorldtoScreen(x, y);
    return QPoint(p.x, p.y);
  }
  double WorldX(QPoint at) {
    Position pos;
    gGetVurode()->ScreentoWorld(at.x(), at.y(), pos);
    return pos.x;
  }
  double WorldY(QPoint at) {
    Position pos;
    gGetVurode()->ScreentoWorld(at.x(), at.y(), pos);
    return pos.y;
  }
  // Share of the view's width (height) whose pixel on row y (column x), or one beside it, is the
  // guide lines' black: about two thirds for a dashed line across the view, nothing without.
  static double Row(const QImage& img, int y) {
    int n = 0, w = img.width() - 24;  // not under the scroll bar
    for (int x = 0; x < w; ++x) {
      bool dark = false;
      for (int dy = -1; dy <= 1 && !dark; ++dy)
        dark = y + dy >= 0 && y + dy < img.height() && (img.pixel(x, y + dy) & 0xFFFFFF) == 0;
      n += dark;
    }
    return double(n) / w;
  }
  static double Column(const QImage& img, int x) {
    int n = 0, h = img.height() - 24;
    for (int y = 0; y < h; ++y) {
      bool dark = false;
      for (int dx = -1; dx <= 1 && !dark; ++dx)
        dark = x + dx >= 0 && x + dx < img.width() && (img.pixel(x + dx, y) & 0xFFFFFF) == 0;
      n += dark;
    }
    return double(n) / h;
  }
  static bool Dashed(double share) { return share > 0.45 && share < 0.9; }
  // The drawing's guide lines: (orientation, coordinate).
  static std::vector<std::pair<int, double>> Guides() {
    std::vector<std::pair<int, double>> out;
    const CDbEntityList& list = gGetDBase()->GetEntityList();
    for (POSITION p = list.GetHeadPosition(); p;)
      if (auto* g = dynamic_cast<CDbAidLine*>(list.GetNext(p)))
        out.emplace_back(g->GetOrientation(), g->GetCoord());
    return out;
  }
  // Runs the settings sheet from its menu item with `act` on its GuideLines page, then OK.
  void OnGuidePage(const std::function<void(CSystemSetDlg&)>& act) {
    bool ran = false;
    auto prev = CDialog::SetModalDriver([&](CDialog& d) {
      struct EndUnlessClosed {
        CDialog& dialog;
        bool closed = false;
        ~EndUnlessClosed() {
          if (!closed) dialog.EndDialog(IDCANCEL);
        }
      } guard{d};
      auto* sheet = dynamic_cast<CKxPropertySheet*>(&d);
      ASSERT_NE(sheet, nullptr);
      auto* page = dynamic_cast<CSystemSetDlg*>(sheet->GetPage(1));
      ASSERT_NE(page, nullptr);
      sheet->Light(1);
      ran = true;
      act(*page);
      guard.closed = AfxUserClick(d.GetDlgItem(IDOK)->m_hWnd);
    });
    frame->PostMessage(WM_COMMAND, ID_VIEW_SETTINGS, 0);
    WaitFor([&] { return ran; });
    CDialog::SetModalDriver(prev);
    ASSERT_TRUE(ran);
    Settle();
  }
  static HWND Item(CWnd& page, UINT id) { return page.GetDlgItem(int(id))->m_hWnd; }
  static std::vector<std::wstring> Listed(CSystemSetDlg& page) {
    std::vector<std::wstring> out;
    auto* list = dynamic_cast<CListBox*>(page.GetDlgItem(setid::kList));
    if (!list) return out;
    for (int i = 0; i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      out.emplace_back(s.GetString());
    }
    return out;
  }
  static std::wstring Format(double v) {
    CString s;
    s.Format(L"%.3f", v);
    return s.GetString();
  }
  // Presses on the ruler, drags into the view to `to` (view pixels) and, unless `release` is
  // false, lets go there.
  void DragFromRuler(bool horizontal, QPoint to, bool release = true) {
    CKxRuleBar* ruler = frame->GetRuler(horizontal);
    ASSERT_NE(ruler, nullptr);
    QWidget* w = session->Backend().Peer(ruler->GetSafeHwnd());
    ASSERT_NE(w, nullptr);
    const QPoint on = horizontal ? QPoint(to.x() + ruler->GetOffset(), w->height() / 2)
                                 : QPoint(w->width() / 2, to.y());
    RealMove(on, w);
    RealButton(1, true);
    const QPoint from = peer->mapFromGlobal(w->mapToGlobal(on));
    for (int i = 1; i <= 6; ++i) RealMove(from + (to - from) * i / 6);
    if (release) RealButton(1, false);
  }
  void ShowWorld() {
    CVurode* vs = gGetVurode();
    ASSERT_TRUE(vs->SetScale(320.0 / peer->width()));
    vs->SetOrigin(80, 50);
    view->Invalidate();
    Settle();
  }
  // Where the lines dragged out of the rulers were let go: view pixels, and world coordinates.
  QPoint hTo, vTo;
  double hY = 0, vX = 0;

  // Takes the program on screen with no guide line; gives a horizontal line at 80 and a
  // vertical one at 90 added on the GuideLines page, drawn dashed.
  void AddOnThePage() {
    OnGuidePage([&](CSystemSetDlg& page) {
      ASSERT_TRUE(AfxUserEditText(Item(page, setid::kValue), L"80"));
      ASSERT_TRUE(AfxUserClick(Item(page, setid::kAdd)));
      ASSERT_TRUE(AfxUserClick(Item(page, setid::kVer)));
      ASSERT_TRUE(AfxUserEditText(Item(page, setid::kValue), L"90"));
      ASSERT_TRUE(AfxUserClick(Item(page, setid::kAdd)));
    });
    ASSERT_EQ(Guides(), (std::vector<std::pair<int, double>>{{0, 80.0}, {1, 90.0}}));
    EXPECT_TRUE(WaitFor([&] {
      const QImage img = Screen();
      return Dashed(Row(img, Pixel(0, 80).y())) && Dashed(Column(img, Pixel(90, 0).x()));
    })) << Row(Screen(), Pixel(0, 80).y())
        << " " << Column(Screen(), Pixel(90, 0).x());
  }

  // Takes the page's two lines; gives a line dragged out of each ruler (hTo, vTo; hY, vX),
  // drawn dashed, the horizontal one following the pointer before it is let go.
  void DropFromTheRulers() {
    // Dragged down out of the ruler along the top: a dashed line follows the pointer and stays
    // where the button is let go.
    hTo = Pixel(40, 20) + QPoint(0, 1);
    DragFromRuler(true, hTo, false);
    EXPECT_TRUE(WaitFor([&] { return Dashed(Row(Screen(), hTo.y())); })) << "follows the pointer";
    EXPECT_EQ(Guides().size(), 2u) << "nothing added before the drop";
    RealButton(1, false);
    ASSERT_TRUE(WaitFor([&] { return Guides().size() == 3; }));
    hY = WorldY(hTo);
    EXPECT_EQ(Guides()[2], std::make_pair(0, hY));
    // Out of the ruler down the side: a vertical line.
    vTo = Pixel(30, 40) + QPoint(1, 0);
    DragFromRuler(false, vTo);
    ASSERT_TRUE(WaitFor([&] { return Guides().size() == 4; }));
    vX = WorldX(vTo);
    EXPECT_EQ(Guides()[3], std::make_pair(1, vX));
    EXPECT_TRUE(WaitFor([&] {
      const QImage img = Screen();
      return Dashed(Row(img, hTo.y())) && Dashed(Column(img, vTo.x())) &&
             Dashed(Row(img, Pixel(0, 80).y()));
    })) << Row(Screen(), hTo.y())
        << " " << Column(Screen(), vTo.x());
  }

  // Takes the four lines; gives a line drawn with the Line command from where the dropped lines
  // cross to the page's horizontal line, both ends snapped to the guides.
  void DrawSnappedToThem() {
    CDBase* db = gGetDBase();
    COrdvale* hub = gGetOrdvale();
    gGetKXGlobal()->SetSnapFlag(HUB_SNAP_GUIDE);
    gGetKXGlobal()->SetPickRad(6);
    RealClick(Pixel(-40, 0));
    const int before = db->GetCount();
    RealKey('l');
    ASSERT_TRUE(WaitFor([&] { return hub->GetCurCmd() != nullptr; }));
    RealMove(Pixel(vX, hY) + QPoint(3, -3));
    ASSERT_TRUE(WaitFor([&] {
      return hub->GetSnapMark().found && hub->GetSnapMark().label == CString(L"Guidline");
    }));
    EXPECT_EQ(hub->GetSnapMark().pt[0], vX);
    EXPECT_EQ(hub->GetSnapMark().pt[1], hY);
    RealButton(1, true);
    RealButton(1, false);
    RealMove(Pixel(120, 80) + QPoint(0, -3));
    ASSERT_TRUE(
        WaitFor([&] { return hub->GetSnapMark().found && hub->GetSnapMark().pt[1] == 80.0; }));
    RealButton(1, true);
    RealButton(1, false);
    ASSERT_TRUE(WaitFor([&] { return db->GetCount() == before + 1; }));
    auto* curve = dynamic_cast<CDbCurve*>(db->GetEntityList().GetTail());
    auto* line = curve ? dynamic_cast<CGeLine*>(curve->GetCurve()) : nullptr;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ptStart[0], vX);
    EXPECT_EQ(line->m_ptStart[1], hY);
    EXPECT_EQ(line->m_ptEnd[1], 80.0);
    RealKey(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return hub->GetCurCmd() == nullptr; }));
  }

  // Takes the lines on screen; gives them taken off the screen by View > Guidelines Show/Hide,
  // and back.
  void HideAndShowFromTheMenu() {
    QAction* item = MenuItem(ID_VIEW_GUIDELINES);
    ASSERT_NE(item, nullptr);
    item->trigger();
    Settle();
    EXPECT_TRUE(WaitFor([&] {
      const QImage img = Screen();
      return Row(img, Pixel(0, 80).y()) < 0.05 && Column(img, Pixel(90, 0).x()) < 0.05 &&
             Row(img, hTo.y()) < 0.05 && Column(img, vTo.x()) < 0.05;
    })) << Row(Screen(), Pixel(0, 80).y());
    MenuItem(ID_VIEW_GUIDELINES)->trigger();
    Settle();
    EXPECT_TRUE(WaitFor([&] { return Dashed(Row(Screen(), hTo.y())); }));
  }

  // Takes the lines on screen; gives the page listing the dropped lines with its own, and its
  // "Show Guideline" taking them off the screen.
  void ListAndHideOnThePage() {
    OnGuidePage([&](CSystemSetDlg& page) {
      EXPECT_EQ(Listed(page), (std::vector<std::wstring>{L"80.000", Format(hY)}));
      ASSERT_TRUE(AfxUserClick(Item(page, setid::kVer)));
      EXPECT_EQ(Listed(page), (std::vector<std::wstring>{L"90.000", Format(vX)}));
      ASSERT_TRUE(AfxUserClick(Item(page, setid::kShowGuide)));
    });
    EXPECT_TRUE(
        WaitFor([&] { return Row(Screen(), hTo.y()) < 0.05 && Column(Screen(), vTo.x()) < 0.05; }));
  }
};

TEST_P(GuideLinesOnScreenTest, DrawnDroppedFromTheRulersSnappedToAndHidden) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  ASSERT_TRUE(WaitFor([&] { return Row(Screen(), Pixel(0, 80).y()) < 0.05; })) << "no line yet";
  ASSERT_NO_FATAL_FAILURE(AddOnThePage());
  ASSERT_NO_FATAL_FAILURE(DropFromTheRulers());
  ASSERT_NO_FATAL_FAILURE(DrawSnappedToThem());
  ASSERT_NO_FATAL_FAILURE(HideAndShowFromTheMenu());
  ASSERT_NO_FATAL_FAILURE(ListAndHideOnThePage());
}

// While a command runs a guide line dropped from a ruler would be ignored: the drag does not
// start, no line follows the pointer, and the status line says why.
TEST_P(GuideLinesOnScreenTest, ARulerDragWhileACommandRunsDropsNothingAndSaysWhy) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  ShowWorld();
  COrdvale* hub = gGetOrdvale();
  RealClick(Pixel(-40, 0));
  RealKey('l');
  ASSERT_TRUE(WaitFor([&] { return hub->GetCurCmd() != nullptr; }));
  const QPoint to = Pixel(40, 20);
  DragFromRuler(true, to, false);
  EXPECT_LT(Row(Screen(), to.y()), 0.05) << "no line follows";
  RealButton(1, false);
  Settle();
  EXPECT_TRUE(Guides().empty());
  EXPECT_NE(hub->GetPrompt().Find(L"while no command runs"), -1) << hub->GetPrompt().ToUtf8();
  EXPECT_TRUE(WaitFor([&] { return frame->GetPaneText(0).Find(L"while no command runs") != -1; }));
  EXPECT_NE(hub->GetCurCmd(), nullptr) << "the command goes on";
  RealKey(XK_Escape);
}

INSTANTIATE_TEST_SUITE_P(View, GuideLinesOnScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
