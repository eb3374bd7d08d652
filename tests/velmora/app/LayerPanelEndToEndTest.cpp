// The layer page and the layer tabs used with the real pointer and keyboard, on both views, read
// back from the X server: each cell shows what its layer holds and does what it says.

#include "db/DBase.h"
#include "geometry/shapes2d/Layer.h"
#include "velmora/commands/DlgLayerManager.h"
#include "velmora/commands/LayerManageCmd.h"
#include "velmora/ordvale/Ordvale.h"
#include "velmora/shell/KxTabWnd.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <string>
#include <vector>
// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

std::vector<std::wstring> g_boxes;
// The question of the current-layer cell is answered Yes; every box is recorded.
int AnswerYes(HWND, LPCWSTR text, LPCWSTR, UINT) {
  g_boxes.emplace_back(text ? text : L"");
  return IDYES;
}

class LayerPanelTest : public ProgramOnScreenTest {
 protected:
  // What the X server shows of a widget's area, once it has stopped changing.
  QImage Shown(const QWidget* w, QRect r) {
    return Steady([&] {
      const QPoint at = w->mapToGlobal(r.topLeft());
      return QGuiApplication::primaryScreen()
          ->grabWindow(0, at.x(), at.y(), r.width(), r.height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
    });
  }
  QWidget* PeerOf(CWnd* w) { return w ? session->Backend().Peer(w->GetSafeHwnd()) : nullptr; }
  CDlgLayerManager* Page() {
    CCommand* cur = gGetOrdvale() ? gGetOrdvale()->GetCurCmd() : nullptr;
    return cur ? dynamic_cast<CDlgLayerManager*>(cur->GetCmdDlg()) : nullptr;
  }
  // The cell of the list as shown, in its viewport.
  static QRect Cell(QTreeWidget* list, int row, int column) {
    return list->visualRect(list->model()->index(row, column));
  }
  const CLayer* Layer(int i) { return gGetDBase()->GetLayerAt(i); }
  // Pixels near one of the markers' colours: the current mark's green, the closed padlock's
  // gold, the red stroke over a hidden layer's eye.
  static constexpr QRgb kGreen = 0x00A000, kGold = 0xC89600, kRed = 0xC80000;
  static int Count(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        n += std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
             std::abs(qBlue(p) - qBlue(colour)) < 40;
      }
    return n;
  }
  static int Dark(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
  }
};

TEST_P(LayerPanelTest, EachCellShowsAndDoesWhatItsLayerHolds) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  velmora::win::SetMessageBoxHandler(&AnswerYes);
  g_boxes.clear();
  CKxTabWnd* tabs = frame->GetKxTabWnd();
  ASSERT_NE(tabs, nullptr);
  QWidget* strip = PeerOf(tabs->GetTabStrip());
  ASSERT_NE(strip, nullptr);

  // "Edit Layer", the strip's first button.
  RealClick(QPoint(CKxWndTab::ButtonRect(0).CenterPoint().x, CKxWndTab::ButtonRect(0).CenterPoint().y), strip);
  CDlgLayerManager* page = Page();
  ASSERT_NE(page, nullptr);
  auto* list = qobject_cast<QTreeWidget*>(PeerOf(&page->GetList()));
  QWidget* add = PeerOf(page->GetDlgItem(CDlgLayerManager::kAddID));
  ASSERT_TRUE(list && add);
  QWidget* rows = list->viewport();
  ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->topLevelItemCount() == 1; }));

  // ADD: the new layer is shown (every layer is, while the page is up) and its eye is open,
  // the same picture as the first layer's.
  RealClick(add->rect().center(), add);
  ASSERT_EQ(gGetDBase()->GetLayerCount(), 2);
  EXPECT_TRUE(Layer(1)->IsVisible());
  WaitFor([&] { return list->topLevelItemCount() == 2 && Shown(rows, Cell(list, 1, 4)) == Shown(rows, Cell(list, 0, 4)); });
  EXPECT_EQ(Shown(rows, Cell(list, 1, 4)), Shown(rows, Cell(list, 0, 4)));

  // Names read whole where there is room, and so does the Count header; a header its narrow
  // column cuts ("Current Layer" over the marks) reads whole in its tip.
  const QFontMetrics fm(list->font());
  EXPECT_GE(list->header()->sectionSize(2), fm.horizontalAdvance("Page2") + 8);
  EXPECT_GE(list->header()->sectionSize(6), fm.horizontalAdvance("Count") + 8);
  EXPECT_LE(list->header()->length(), rows->width());
  EXPECT_EQ(list->headerItem()->toolTip(1), "Current Layer");
  EXPECT_EQ(list->headerItem()->toolTip(6), "");

  // The lock cell locks the layer and shows the closed (gold) padlock; a second click unlocks it
  // and the open (grey) one is back.
  EXPECT_EQ(Count(Shown(rows, Cell(list, 1, 3)), kGold), 0);
  RealClick(Cell(list, 1, 3).center(), rows);
  EXPECT_TRUE(Layer(1)->IsLocked());
  WaitFor([&] { return Count(Shown(rows, Cell(list, 1, 3)), kGold) > 20; });
  EXPECT_GT(Count(Shown(rows, Cell(list, 1, 3)), kGold), 20);
  EXPECT_EQ(Count(Shown(rows, Cell(list, 0, 3)), kGold), 0);
  RealClick(Cell(list, 1, 3).center(), rows);
  EXPECT_FALSE(Layer(1)->IsLocked());
  WaitFor([&] { return Count(Shown(rows, Cell(list, 1, 3)), kGold) == 0; });
  EXPECT_EQ(Count(Shown(rows, Cell(list, 1, 3)), kGold), 0);

  // The eye cell hides the layer and crosses the eye out (red), and shows it again.
  EXPECT_EQ(Count(Shown(rows, Cell(list, 1, 4)), kRed), 0);
  RealClick(Cell(list, 1, 4).center(), rows);
  EXPECT_FALSE(Layer(1)->IsVisible());
  WaitFor([&] { return Count(Shown(rows, Cell(list, 1, 4)), kRed) > 5; });
  EXPECT_GT(Count(Shown(rows, Cell(list, 1, 4)), kRed), 5);
  RealClick(Cell(list, 1, 4).center(), rows);
  EXPECT_TRUE(Layer(1)->IsVisible());
  WaitFor([&] { return Count(Shown(rows, Cell(list, 1, 4)), kRed) == 0; });
  EXPECT_EQ(Count(Shown(rows, Cell(list, 1, 4)), kRed), 0);

  // Renamed in place and ended with Enter: the page and its command stay, and the tab shows
  // the new name alone (less ink than "Page2" had, none of it left behind).
  // Tab i's text area: from its start and slant on, its width across.
  const auto tabArea = [&](int i) {
    const std::vector<int>& w = tabs->GetTabStrip()->GetTabWidths();
    const int e = (tabs->GetTabStrip()->GetLayoutHeight() - 1) / 2;
    int x = CKxWndTab::kButtonAreaWidth;
    for (int k = 0; k < i; ++k) x += e + w[size_t(k)];
    return QRect(x + e, 1, w[size_t(i)], tabs->GetTabStrip()->GetLayoutHeight() - 2);
  };
  const QRect tab2 = tabArea(1);
  const int inkBefore = Dark(Shown(strip, tab2));
  RealClick(Cell(list, 1, 2).center(), rows);
  RealType("Cut\n");
  WaitFor([&] {
    const int ink = Dark(Shown(strip, tab2));
    return list->topLevelItem(1)->text(2) == "Cut" && ink > 0 && ink < inkBefore;
  });
  EXPECT_EQ(Layer(1)->GetName(), CString(L"Cut"));
  EXPECT_EQ(Page(), page) << "Enter ended the page";
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(tabs->GetTabNames(), (std::vector<CString>{L"Page1", L"Cut"}));
  EXPECT_EQ(list->topLevelItem(1)->text(2), "Cut");
  const int inkAfter = Dark(Shown(strip, tab2));
  EXPECT_GT(inkAfter, 0);
  EXPECT_LT(inkAfter, inkBefore);

  // The current-layer cell makes the layer current once confirmed: the mark moves, the tab
  // of the layer is the one drawn in the window colour.
  EXPECT_GT(Count(Shown(rows, Cell(list, 0, 1)), kGreen), 20);
  EXPECT_EQ(Count(Shown(rows, Cell(list, 1, 1)), kGreen), 0);
  g_boxes.clear();
  RealClick(Cell(list, 1, 1).center(), rows);
  WaitFor([&] {
    return Count(Shown(rows, Cell(list, 1, 1)), kGreen) > 20 && Count(Shown(rows, Cell(list, 0, 1)), kGreen) == 0;
  });
  EXPECT_EQ(g_boxes, (std::vector<std::wstring>{L"are you sure to modify the current layer? "}));
  EXPECT_EQ(tabs->GetCurLayerIndex(), 1);
  EXPECT_GT(Count(Shown(rows, Cell(list, 1, 1)), kGreen), 20);
  EXPECT_EQ(Count(Shown(rows, Cell(list, 0, 1)), kGreen), 0);
  // Past each tab's name, inside its outline: white for the current tab, the face for the other.
  QImage stripNow;
  const auto besideName = [&](int i) {
    const QRect a = tabArea(i);
    return stripNow.pixel(a.right() - 1, a.center().y()) & 0xFFFFFFu;
  };
  WaitFor([&] {
    stripNow = Shown(strip, strip->rect());
    return besideName(1) == 0xFFFFFFu && besideName(0) != 0xFFFFFFu;
  });
  EXPECT_EQ(besideName(1), 0xFFFFFFu);
  EXPECT_NE(besideName(0), 0xFFFFFFu);

  // OK ends the command and the page.
  RealClick(PeerOf(page->GetDlgItem(CDlgLayerManager::kOkID))->rect().center(),
            PeerOf(page->GetDlgItem(CDlgLayerManager::kOkID)));
  EXPECT_EQ(Page(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(View, LayerPanelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
