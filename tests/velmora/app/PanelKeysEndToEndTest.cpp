// Keys typed while a list or a button of the design-centre panel has the keyboard: with a
// command asking for a value the characters reach its key-in field, as they do from every other
// control; without one, and for keys that type nothing, the control keeps them (the arrow keys
// move the list's row, Space presses the button).
#include "db/DBase.h"
#include "db/DbCurve.h"
#include "geometry/shapes2d/GeLine.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/panlet/KxToolBar.h"
#include "platform/vurode/ViewState.h"
#include "velmora/bramcourt/DesignCentral.h"
#include "velmora/commandlib/DrawCmds.h"
#include "velmora/commands/CommandIds.h"
#include "velmora/commands/DlgLayerManager.h"
#include "velmora/commands/LayerManageCmd.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/KxTabWnd.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
// Last: its X11 headers define names that Qt and our own headers use.
#include "KeyInOnScreen.h"

namespace screen_test {
namespace {

class PanelKeysTest : public KeyInOnScreenTest {
 protected:
  CGeLine* LastLine() {
    auto* curve = dynamic_cast<CDbCurve*>(gGetDBase()->GetEntityList().GetTail());
    return curve ? dynamic_cast<CGeLine*>(curve->GetCurve()) : nullptr;
  }
  // The layer page of the panel, opened from the layer strip's first button.
  CDlgLayerManager* OpenLayerPage() {
    CKxWndTab* strip = frame->GetKxTabWnd()->GetTabStrip();
    QWidget* w = strip ? PeerOf(strip) : nullptr;
    if (!w) return nullptr;
    const CPoint c = CKxWndTab::ButtonRect(0).CenterPoint();
    RealClick(QPoint(c.x, c.y), w);
    CDlgLayerManager* page = nullptr;
    WaitFor([&] {
      CCommand* cur = Hub()->GetCurCmd();
      page = cur ? dynamic_cast<CDlgLayerManager*>(cur->GetCmdDlg()) : nullptr;
      return page && PeerOf(&page->GetList()) && PeerOf(&page->GetList())->isVisible();
    });
    return page;
  }
  // Line from the toolbar, waiting for its first point.
  void StartLine() {
    ClickToolButton(ID_DRAW_LINE);
    ASSERT_TRUE(WaitFor([&] { return Hub()->GetCurCmd() == Hub()->GetCmd(ID_DRAW_LINE); }));
  }
  // A list and a button of a page of the panel's own, which stays up while commands run.
  struct StayingControls {
    std::unique_ptr<CListBox> listWnd;
    std::unique_ptr<CButton> buttonWnd;
    QListWidget* list = nullptr;
    QPushButton* button = nullptr;
    std::shared_ptr<int> clicks = std::make_shared<int>(0);  // the button's presses
  };
  StayingControls MakeStayingControls() {
    StayingControls c;
    CDesignCentral* panel = gGetDlgDesignCenter();
    if (!panel || !panel->GetSafeHwnd()) return c;
    const CRect area = panel->GetPageRect();
    c.listWnd = std::make_unique<CListBox>();
    c.buttonWnd = std::make_unique<CButton>();
    const CRect listRect(area.left + 8, area.top + 240, area.right - 8, area.top + 340);
    const CRect buttonRect(area.left + 8, area.top + 350, area.left + 108, area.top + 376);
    if (!c.listWnd->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, listRect, panel, 901) ||
        !c.buttonWnd->Create(L"Apply", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, buttonRect, panel, 902))
      return c;
    for (const wchar_t* s : {L"alpha", L"beta", L"circle"}) c.listWnd->AddString(s);
    c.list = qobject_cast<QListWidget*>(PeerOf(c.listWnd.get()));
    c.button = qobject_cast<QPushButton*>(PeerOf(c.buttonWnd.get()));
    if (c.button) QObject::connect(c.button, &QPushButton::clicked, [n = c.clicks] { ++*n; });
    WaitFor([&] { return c.list && c.list->isVisible() && c.button && c.button->isVisible(); });
    return c;
  }

};

// "0,0" Enter "@50,0" Enter typed while a control of the panel has the keyboard and Line waits
// for its first point: after a click on a row of the layer page's list and then on the Line
// button (the page goes with its command), and after a click on a list or a button of a page
// that stays up (made here, in the panel's page area) once Line runs.
TEST_P(PanelKeysTest, KeysTypedIntoThePanelReachTheKeyInWhileLineWaits) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  CVurode* vs = gGetVurode();
  ASSERT_TRUE(vs->SetScale(140.0 / peer->width()));
  vs->SetOrigin(50.0, 50.0 * peer->height() / peer->width());
  view->Invalidate();
  StayingControls controls = MakeStayingControls();
  ASSERT_TRUE(controls.list && controls.button);
  enum Where { kLayerList, kStayingList, kStayingButton };
  for (const Where where : {kLayerList, kStayingList, kStayingButton}) {
    SCOPED_TRACE(where == kLayerList ? "layer list" : where == kStayingList ? "list" : "button");
    if (where == kLayerList) {
      CDlgLayerManager* page = OpenLayerPage();
      ASSERT_NE(page, nullptr);
      auto* list = qobject_cast<QTreeWidget*>(PeerOf(&page->GetList()));
      ASSERT_NE(list, nullptr);
      RealClick(list->visualRect(list->model()->index(0, 6)).center(), list->viewport());
      ASSERT_TRUE(WaitFor([&] { return list->hasFocus(); }));
      StartLine();
    } else {
      StartLine();
      QWidget* control = where == kStayingList ? static_cast<QWidget*>(controls.list) : controls.button;
      RealClick(where == kStayingList ? QPoint(20, 8) : control->rect().center(), control);
      ASSERT_TRUE(WaitFor([&] { return control->hasFocus(); }));
    }
    auto* line = dynamic_cast<CPointsDrawCmd*>(Hub()->GetCurCmd());
    ASSERT_NE(line, nullptr);
    const size_t before = Count();
    const int pressed = *controls.clicks, row = controls.list->currentRow();
    RealType("0,0\n");
    ASSERT_TRUE(WaitFor([&] { return line->Pending().size() == 1; })) << CString(FieldText().c_str()).ToUtf8();
    EXPECT_EQ(line->Pending()[0][0], 0);
    EXPECT_EQ(line->Pending()[0][1], 0);
    RealType("@50,0\n");
    ASSERT_TRUE(WaitFor([&] { return Count() == before + 1; }));
    CGeLine* made = LastLine();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_ptStart[0], 0);
    EXPECT_EQ(made->m_ptStart[1], 0);
    EXPECT_EQ(made->m_ptEnd[0], 50);
    EXPECT_EQ(made->m_ptEnd[1], 0);
    EXPECT_DOUBLE_EQ(made->EvTotalArcLength(), 50.0);
    EXPECT_EQ(*controls.clicks, pressed) << "no key pressed the button";
    EXPECT_EQ(controls.list->currentRow(), row) << "no key moved the list";
    Hub()->CancelCurCmd();
    ASSERT_EQ(Hub()->GetCurCmd(), nullptr);
  }
}

// The keys a control needs stay with it: the arrow keys move the list's row while Line waits,
// and with nothing waiting for a value the list keeps its letters and the button its Space.
TEST_P(PanelKeysTest, TheControlsKeepTheirOwnKeys) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({}));
  StayingControls controls = MakeStayingControls();
  ASSERT_TRUE(controls.list && controls.button);
  QListWidget* list = controls.list;
  StartLine();
  RealClick(QPoint(20, 8), list);
  ASSERT_TRUE(WaitFor([&] { return list->hasFocus(); }));
  list->setCurrentRow(0);
  RealKey(XK_Down);
  ASSERT_TRUE(WaitFor([&] { return list->currentRow() == 1; })) << list->currentRow();
  EXPECT_TRUE(list->hasFocus());
  EXPECT_EQ(FieldText(), L"");
  Hub()->CancelCurCmd();
  ASSERT_EQ(Hub()->GetCurCmd(), nullptr);

  // No command: "c" finds the list's entry starting with it, and starts no circle.
  RealClick(QPoint(20, 8), list);
  ASSERT_TRUE(WaitFor([&] { return list->hasFocus(); }));
  list->setCurrentRow(0);
  RealType("c");
  ASSERT_TRUE(WaitFor([&] { return list->currentRow() == 2; }));
  EXPECT_EQ(Hub()->GetCurCmd(), nullptr);
  EXPECT_TRUE(list->hasFocus());

  QPushButton* button = controls.button;
  RealClick(button->rect().center(), button);
  ASSERT_TRUE(WaitFor([&] { return *controls.clicks == 1 && button->hasFocus(); }));
  RealKey(' ');
  ASSERT_TRUE(WaitFor([&] { return *controls.clicks == 2; }));
}

INSTANTIATE_TEST_SUITE_P(View, PanelKeysTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
