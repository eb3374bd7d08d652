// Printing to a PDF file from the running program, on both views: at 1:1 a drawing takes the
// sheets its own size needs wherever it lies on the page, and comes out whole and to size.
#include "PdfPages.h"

#include "db/DBase.h"
#include "db/DbAccess.h"
#include "db/DbCurve.h"
#include "platform/afx/Print.h"
#include "velmora/printing/KxPrintDialog.h"

#include <QPageSize>

// Last: its X11 headers define names that Qt and our own headers use.
#include "ProgramOnScreen.h"

namespace screen_test {
namespace {

namespace fs = std::filesystem;

class PrintFewestSheetsTest : public ProgramOnScreenTest {
 protected:
  // The print dialog answered without a user: "1:1", centred, A4 sheets into `pdf`.
  void OneToOneInto(const fs::path& pdf) {
    velmora::qtwin::CQtPrintBackend::Unattended u;
    u.enabled = true;
    u.pdfPath = pdf.wstring();
    u.pageSizeId = QPageSize::A4;
    u.script = [](CPrintDialog& dlg) {
      if (auto* kx = dynamic_cast<CKxPrintDialog*>(&dlg)) {
        kx->SetScaleSel(2);
        kx->OnSelChangeScale();
        kx->OnCenter();
      }
    };
    session->Printing().SetUnattended(u);
  }
  // A w x h outline with its lower left corner at (x, y), in place of the whole drawing.
  static void Outline(double x, double y, double w, double h) {
    CDBase* db = gGetDBase();
    db->DeleteAllEntity();
    const double p[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int i = 0; i < 4; ++i) db->AddTail(dbGenLine(p[i], p[(i + 1) % 4]));
  }
};

// A 150 x 100 outline lying over the left and bottom edges of the page frame prints whole on
// one sheet, as one far from the page does; a 215 x 150 one on two sheets side by side, cut in
// its middle. On paper the ink spans the outline's size in millimetres.
TEST_P(PrintFewestSheetsTest, OneToOneTakesTheSheetsTheDrawingNeeds) {
  constexpr int kDpi = 100;
  constexpr double kPxPerMM = kDpi / 25.4;
  ASSERT_TRUE(Start({}));
  _tagBox2D page{};
  gGetDBase()->GetWorkArea().GetPageSize(&page);
  struct Case {
    const char* name;
    double x, y, w, h;
    size_t sheets;
  } cases[] = {
      {"150 x 100 over the frame's left and bottom edges", page.min[0] - 36, page.min[1] - 12, 150, 100, 1},
      {"150 x 100 far off the page", page.max[0] + 400, page.max[1] + 300, 150, 100, 1},
      {"215 x 150 on the page", page.min[0] + 5, page.min[1] + 5, 215, 150, 2},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outline(c.x, c.y, c.w, c.h);
    const fs::path pdf = m_dir / ("fewest-" + std::to_string(++run) + ".pdf");
    OneToOneInto(pdf);
    frame->PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    Pump();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(view->GetPrintState().sheets.size(), c.sheets);
    const std::vector<pdf_pages::GreyPage> pages = pdf_pages::Render(pdf, kDpi);
    ASSERT_EQ(pages.size(), c.sheets);
    int width = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(i);
      const QRect ink = pages[i].Ink();
      ASSERT_FALSE(ink.isEmpty());
      width += ink.width();
      // Down the sheet the outline is whole on every sheet, and its middle is the sheet's.
      EXPECT_NEAR(ink.height() / kPxPerMM, c.h, 1.0);
      EXPECT_NEAR(ink.center().y(), pages[i].height / 2.0, 0.05 * pages[i].height);
    }
    // The seam of two sheets falls in the middle of the outline: each holds half of it.
    if (pages.size() == 2) {
      EXPECT_NEAR(pages[0].Ink().width(), pages[1].Ink().width(), 2 * kPxPerMM);
    }
    EXPECT_NEAR(width / kPxPerMM, c.w, 2.0);
  }
}

// The page frame places the drawing on the sheet: a 120 x 80 plate drawn at (20, 20) on the A4
// frame prints at 1:1 on one A4 sheet 20 mm from the sheet's left and bottom edges, as it lies on
// the frame (the frame's centre on the sheet's centre), not centred on the sheet.
TEST_P(PrintFewestSheetsTest, ADrawingOnThePagePrintsWhereThePageFramePutsIt) {
  constexpr int kDpi = 200;
  constexpr double kPxPerMM = kDpi / 25.4;
  ASSERT_TRUE(Start({}));
  _tagBox2D page{};
  gGetDBase()->GetWorkArea().GetPageSize(&page);
  ASSERT_EQ(page.max[0] - page.min[0], 210.0);
  ASSERT_EQ(page.max[1] - page.min[1], 297.0);
  Outline(page.min[0] + 20, page.min[1] + 20, 120, 80);
  const fs::path pdf = m_dir / "placed.pdf";
  OneToOneInto(pdf);
  frame->PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  Pump();
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<pdf_pages::GreyPage> pages = pdf_pages::Render(pdf, kDpi);
  ASSERT_EQ(pages.size(), 1u);
  const pdf_pages::GreyPage& sheet = pages[0];
  EXPECT_NEAR(sheet.width / kPxPerMM, 210.0, 0.5);
  EXPECT_NEAR(sheet.height / kPxPerMM, 297.0, 0.5);
  const QRect ink = sheet.Ink();
  ASSERT_FALSE(ink.isEmpty());
  // The outline's lines are 0.25 mm wide: their outer edges lie 0.125 mm outside it.
  const double left = ink.left() / kPxPerMM, bottom = (sheet.height - 1 - ink.bottom()) / kPxPerMM;
  EXPECT_NEAR(left, 20.0 - 0.125, 0.3) << "from the sheet's left edge";
  EXPECT_NEAR(bottom, 20.0 - 0.125, 0.3) << "from the sheet's bottom edge";
  EXPECT_NEAR(ink.width() / kPxPerMM, 120.25, 0.3);
  EXPECT_NEAR(ink.height() / kPxPerMM, 80.25, 0.3);
}

INSTANTIATE_TEST_SUITE_P(View, PrintFewestSheetsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "TwoD"; });

}  // namespace
}  // namespace screen_test
