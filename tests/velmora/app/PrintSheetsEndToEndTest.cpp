// Printing the sample drawing as a user does, on both views: every sheet that comes out has ink
// and lines wide enough to see, and the preview of a drawing wider than a sheet opens on its
// first sheet, says which page of how many it shows, and pages with the real pointer.
#include "PdfPages.h"

#include "db/DBase.h"
#include "db/DbAccess.h"
#include "db/DbCurve.h"
#include "platform/afx/Print.h"
#include "velmora/printing/KxPreviewView.h"
#include "velmora/printing/KxPrintDialog.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

namespace fs = std::filesystem;

class PrintSheetsTest : public ProgramOnScreenTest {
 protected:
  void SetUp() override {
    ProgramOnScreenTest::SetUp();
    if (IsSkipped()) return;
    CKxPreviewView::SetClosePause(0);
  }
  void TearDown() override {
    CKxPreviewView::SetClosePause(1000);
    ProgramOnScreenTest::TearDown();
  }
  // The print dialog answered without a user: the scale entry, centred; A4 sheets.
  void Unattended(const fs::path& pdf, int scaleMode) {
    velmora::qtwin::CQtPrintBackend::Unattended u;
    u.enabled = !pdf.empty();
    u.pdfPath = pdf.wstring();
    u.pageSizeId = QPageSize::A4;
    u.script = [scaleMode](CPrintDialog& dlg) {
      if (auto* kx = dynamic_cast<CKxPrintDialog*>(&dlg)) {
        kx->SetScaleSel(scaleMode);
        kx->OnSelChangeScale();
        kx->OnCenter();
      }
    };
    session->Printing().SetUnattended(u);
  }
  // A line 300 long under the drawing: at 1:1 it takes two A4 sheets side by side.
  static void WidenPastOneSheet() {
    _tagBox2D box{};
    gGetDBase()->GetBox(&box);
    const double a[2] = {box.min[0], box.min[1] - 5}, b[2] = {box.min[0] + 300, box.min[1] - 5};
    gGetDBase()->AddTail(dbGenLine(a, b));
  }
  // The print preview's window while it shows, null once it is gone.
  static QDialog* PreviewWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == "Print Preview") return d;
    return nullptr;
  }
  static QToolButton* ButtonOf(QDialog* preview, const QString& text) {
    for (QAction* a : preview->findChildren<QAction*>())
      if (a->text() == text)
        for (QToolBar* bar : preview->findChildren<QToolBar*>())
          if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) return b;
    return nullptr;
  }
  // Dark pixels of the preview's page area as the X server shows it.
  static int DarkOnScreen(QWidget* w) {
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
  }
};

// At 1:1 the sample, lying over the page frame's left and bottom edges, fits the printable area
// of an A4 sheet: one sheet, with ink, and its lines and arcs at least 0.25 mm (three pixels at
// 300 dpi) wide rather than hairlines. Made wider than a sheet, it takes two, both with ink.
TEST_P(PrintSheetsTest, EverySheetHasInkAndVisibleLines) {
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  for (size_t sheets : {1u, 2u}) {
    SCOPED_TRACE(sheets);
    if (sheets == 2) WidenPastOneSheet();
    const fs::path pdf = m_dir / ("one-to-one-" + std::to_string(sheets) + ".pdf");
    Unattended(pdf, 2);
    frame->PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    Settle();
    ASSERT_TRUE(fs::exists(pdf));
    const KxPrintState& st = view->GetPrintState();
    EXPECT_EQ(st.sheets.size(), sheets);
    const std::vector<pdf_pages::GreyPage> pages = pdf_pages::Render(pdf, 300);
    ASSERT_EQ(pages.size(), st.sheets.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(pages[i].Ink().isEmpty());
      EXPECT_GT(pages[i].SolidShare(), 0.15);
    }
  }
}

// The preview opens on the first sheet, which has ink, saying "Page 1 of 2"; Next and Prev,
// clicked with the real pointer, page through the sheets and are live only where there is a
// page to go to; Close ends the preview.
TEST_P(PrintSheetsTest, PreviewOpensOnTheFirstSheetAndCountsThePages) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  Unattended({}, 2);
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  WidenPastOneSheet();
  struct Seen {
    QString label;
    int dark = 0;
    bool prev = true, next = false;
  };
  std::vector<Seen> seen;
  bool closed = false;
  std::function<void()> look = [&] {
    QDialog* preview = PreviewWindow();
    if (!preview) {
      QTimer::singleShot(20, look);
      return;
    }
    auto* label = preview->findChild<QLabel*>("previewPage");
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    QToolButton* next = ButtonOf(preview, "Next Page");
    QToolButton* prev = ButtonOf(preview, "Prev Page");
    QToolButton* close = ButtonOf(preview, "Close");
    if (!label || !pages || !next || !prev || !close) {
      preview->reject();
      return;
    }
    // Each look waits until the label reads the page and that page shows on the screen.
    auto record = [&](const QString& page) {
      WaitFor([&] { return label->text() == page && DarkOnScreen(pages) > 20; });
      seen.push_back({label->text(), DarkOnScreen(pages), prev->isEnabled(), next->isEnabled()});
    };
    record("Page 1 of 2");
    RealClick(next->rect().center(), next);
    record("Page 2 of 2");
    RealClick(prev->rect().center(), prev);
    record("Page 1 of 2");
    RealClick(close->rect().center(), close);
    WaitFor([&] { return PreviewWindow() == nullptr; });
    closed = PreviewWindow() == nullptr;
    if (!closed) preview->reject();
  };
  QTimer::singleShot(20, look);
  frame->PostMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  Settle();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].label, "Page 1 of 2");
  EXPECT_GT(seen[0].dark, 20);
  EXPECT_FALSE(seen[0].prev);
  EXPECT_TRUE(seen[0].next);
  EXPECT_EQ(seen[1].label, "Page 2 of 2");
  EXPECT_GT(seen[1].dark, 20);
  EXPECT_TRUE(seen[1].prev);
  EXPECT_FALSE(seen[1].next);
  EXPECT_EQ(seen[2].label, "Page 1 of 2");
  EXPECT_TRUE(closed);
}

INSTANTIATE_TEST_SUITE_P(View, PrintSheetsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
