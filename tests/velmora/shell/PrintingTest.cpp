// Printing from the drawing view through a scripted printer: the dialog's scale and position
// controls, the sheet count of a run, what each sheet draws, and the preview's way back to the
// dialog.
#include "ShellFixture.h"

#include "platform/afx/Print.h"
#include "platform/afx/RecordingDC.h"
#include "platform/win/Window.h"
#include "velmora/printing/KxPrintDialog.h"
#include "velmora/printing/KxPreviewView.h"
#include "velmora/printing/SheetDC.h"

#include <functional>

namespace {

// Pages drawn into recording contexts of an A4 device at 254 dpi (0.1 mm per pixel).
class RecordingJob : public CPrintJob {
 public:
  RecordingJob(std::vector<std::unique_ptr<CRecordingDC>>& pages, int& ended, int& aborted)
      : m_pages(pages), m_ended(ended), m_aborted(aborted) {}
  CDC* GetAttribDC() override { return &m_attrib; }
  CDC* StartPage() override {
    m_pages.push_back(std::make_unique<CRecordingDC>(2000, 2870, 254, 254));
    return m_pages.back().get();
  }
  BOOL EndPage() override { return TRUE; }
  BOOL EndDoc() override {
    ++m_ended;
    return TRUE;
  }
  void AbortDoc() override { ++m_aborted; }

 private:
  CRecordingDC m_attrib{2000, 2870, 254, 254};
  std::vector<std::unique_ptr<CRecordingDC>>& m_pages;
  int& m_ended;
  int& m_aborted;
};

class ScriptedPrinter : public CPrintBackend {
 public:
  std::function<void(CKxPrintDialog&)> script;  // acts on the dialog; it is accepted unless ended
  bool cancel = false;
  int dialogs = 0, jobs = 0, previews = 0, previewPages = 0;
  UINT previewButton = 0;  // pressed in the preview, 0 for none
  bool closedByButton = false;
  std::vector<std::unique_ptr<CRecordingDC>> pages;
  int ended = 0, aborted = 0;  // runs finished and abandoned

  INT_PTR RunPrintDialog(CPrintDialog& dlg) override {
    ++dialogs;
    dlg.OnInitDialog();
    if (auto* kx = dynamic_cast<CKxPrintDialog*>(&dlg); kx && script) script(*kx);
    if (!dlg.GetEndResult()) cancel ? dlg.OnCancel() : dlg.OnOK();
    return dlg.GetEndResult();
  }
  std::unique_ptr<CPrintJob> StartJob(const AFX_PRINTDLG&, LPCWSTR) override {
    ++jobs;
    pages.clear();
    return std::make_unique<RecordingJob>(pages, ended, aborted);
  }
  std::function<void()> whilePreviewing;  // looks at the program while the preview shows
  BOOL RunPreview(CPreviewView& preview) override {
    ++previews;
    if (whilePreviewing) whilePreviewing();
    std::vector<std::unique_ptr<CRecordingDC>> shown;
    int ended = 0, aborted = 0;
    RecordingJob job(shown, ended, aborted);
    previewPages = preview.RenderPages(job);
    if (previewButton) preview.OnCmdMsg(previewButton, CN_COMMAND, nullptr, nullptr);
    closedByButton = preview.IsClosed();
    if (!preview.IsClosed()) preview.ClosePreview();
    return TRUE;
  }
};

class PrintingTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AfxSetPrintBackend(&printer);
    CKxPreviewView::SetClosePause(0);
  }
  void TearDown() override {
    AfxSetPrintBackend(nullptr);
    CKxPreviewView::SetClosePause(1000);
    ShellTest::TearDown();
  }
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // The dialog answered with the scale entry, centred.
  static std::function<void(CKxPrintDialog&)> Centred(int scaleMode) {
    return [scaleMode](CKxPrintDialog& dlg) {
      dlg.SetScaleSel(scaleMode);
      dlg.OnSelChangeScale();
      dlg.OnCenter();
    };
  }
  ScriptedPrinter printer;
};

}  // namespace

TEST(KxPrintDialog, ScaleEntriesSetTheRatioAndTheEdits) {
  CKxPrintDialog dlg;
  dlg.OnInitDialog();
  ASSERT_EQ(dlg.GetScaleEntries().size(), 18u);
  EXPECT_EQ(dlg.GetScaleEntries()[9], CString(L"1:30"));
  EXPECT_EQ(dlg.GetScaleSel(), 2);
  EXPECT_FALSE(dlg.IsControlEnabled(IDC_KX_DRAW));
  struct Case { int sel; double draw, model, scale; BOOL editable; } cases[] = {
      {0, 1, 1, 1.0, FALSE}, {3, 1, 2, 0.5, FALSE}, {9, 1, 30, 1.0 / 30, FALSE},
      {13, 1, 0.5, 2.0, FALSE}, {17, 1, 0.01, 100.0, FALSE}, {2, 1, 1, 1.0, FALSE},
  };
  for (const Case& c : cases) {
    dlg.SetScaleSel(c.sel);
    dlg.OnSelChangeScale();
    EXPECT_EQ(dlg.m_nScaleMode, c.sel);
    EXPECT_DOUBLE_EQ(dlg.m_dScale, c.scale) << c.sel;
    EXPECT_DOUBLE_EQ(dlg.GetEditValue(IDC_KX_DRAW), c.draw);
    EXPECT_DOUBLE_EQ(dlg.GetEditValue(IDC_KX_MODEL), c.model);
    EXPECT_EQ(dlg.IsControlEnabled(IDC_KX_MODEL), c.editable);
  }
  // Typing into a disabled ratio edit changes nothing.
  dlg.SetEditValue(IDC_KX_MODEL, 7.0);
  EXPECT_DOUBLE_EQ(dlg.GetEditValue(IDC_KX_MODEL), 1.0);
}

TEST(KxPrintDialog, CustomRatioRecomputesAndRefusesUnusableRatios) {
  CKxPrintDialog dlg;
  dlg.OnInitDialog();
  dlg.SetScaleSel(1);
  dlg.OnSelChangeScale();
  ASSERT_TRUE(dlg.IsControlEnabled(IDC_KX_DRAW));
  dlg.SetEditValue(IDC_KX_DRAW, 3.0);
  dlg.OnChangeRatio();
  dlg.SetEditValue(IDC_KX_MODEL, 4.0);
  dlg.OnChangeRatio();
  EXPECT_DOUBLE_EQ(dlg.m_dScale, 0.75);
  // Model 0 or a negative ratio would make the sheet count unbounded: the scale stays.
  for (double model : {0.0, -2.0}) {
    dlg.SetEditValue(IDC_KX_MODEL, model);
    dlg.OnChangeRatio();
    EXPECT_DOUBLE_EQ(dlg.m_dScale, 0.75) << model;
  }
}

TEST(KxPrintDialog, PositionRadiosAndPreview) {
  CKxPrintDialog dlg;
  dlg.m_dOffsetX = 5;
  dlg.m_dOffsetY = 6;
  dlg.OnInitDialog();
  // Point mode at construction: the offsets are editable and shown.
  EXPECT_TRUE(dlg.IsControlEnabled(IDC_KX_DX));
  EXPECT_DOUBLE_EQ(dlg.GetEditValue(IDC_KX_DY), 6.0);
  dlg.OnCenter();
  EXPECT_FALSE(dlg.IsControlEnabled(IDC_KX_DX));
  EXPECT_EQ(dlg.m_dOffsetX, 0.0);
  EXPECT_EQ(dlg.GetEditValue(IDC_KX_DX), 0.0);
  dlg.OnPoint();
  dlg.SetEditValue(IDC_KX_DX, 12.5);
  dlg.SetEditValue(IDC_KX_DY, -3.0);
  dlg.OnPreview();
  EXPECT_TRUE(dlg.m_bPreview);
  EXPECT_EQ(dlg.GetEndResult(), IDCANCEL);
  EXPECT_DOUBLE_EQ(dlg.m_dOffsetX, 12.5);
  EXPECT_DOUBLE_EQ(dlg.m_dOffsetY, -3.0);
  EXPECT_EQ(dlg.m_nPosition, 1);
}

TEST_F(PrintingTest, SheetCountFollowsTheChosenScale) {
  Start();
  ASSERT_TRUE(view);
  gGetDBase()->GetWorkArea().SetPageSize(_tagBox2D{{0, 0}, {594, 841}});  // A1 on A4 sheets
  // Lines across the whole width every 50 units: every tile of the page has ink at these scales.
  for (double y = 25; y < 841; y += 50) Draw({{0, y, 594, y}});
  struct Case { int sel; size_t sheets; } cases[] = {{2, 9}, {3, 4}, {4, 1}, {0, 1}, {13, 36}};
  for (const Case& c : cases) {
    printer.script = [&](CKxPrintDialog& dlg) {
      dlg.SetScaleSel(c.sel);
      dlg.OnSelChangeScale();
    };
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(printer.pages.size(), c.sheets) << c.sel;
    EXPECT_EQ(printer.ended, printer.jobs);
    EXPECT_EQ(printer.aborted, 0);
    // The chosen settings stay with the view for the next run.
    EXPECT_EQ(view->GetPrintState().scaleMode, c.sel);
  }
  // The device is 200 x 287 mm.
  EXPECT_EQ(view->GetPrintState().printableW, 200);
  EXPECT_EQ(view->GetPrintState().printableH, 287);
}

TEST_F(PrintingTest, EachSheetDrawsItsTileAndTheViewIsRestored) {
  Start();
  ASSERT_TRUE(view);
  gGetDBase()->GetWorkArea().SetPageSize(_tagBox2D{{0, 0}, {400, 100}});
  // A line 300 long: two sheets, centred on it, with the seam at its middle.
  Draw({{50, 50, 350, 50}});
  CVurode* vs = gGetVurode();
  const tagViewPara before = vs->GetViewPara();
  const CRect rectBefore = vs->GetViewRect();
  printer.script = Centred(2);
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  ASSERT_EQ(printer.pages.size(), 2u);
  // At 1:1 and 0.1 mm per pixel the left sheet shows x 0..200 around its centre pixel 1000, the
  // right one x 200..400; each draws its half of the line, clipped at the sheet's edge.
  for (size_t i = 0; i < 2; ++i) {
    const auto& calls = printer.pages[i]->GetCalls();
    ASSERT_FALSE(calls.empty()) << i;
    int minX = 1 << 30, maxX = -(1 << 30);
    for (const auto& call : calls)
      for (const CPoint& p : call.points) {
        minX = std::min(minX, int(p.x));
        maxX = std::max(maxX, int(p.x));
        EXPECT_NEAR(p.y, 1435, 1) << "mid height of the sheet";
      }
    // The left sheet ends the line at its right edge; the right sheet starts it at its left.
    if (i == 0) {
      EXPECT_NEAR(minX, 500, 2);
      EXPECT_NEAR(maxX, 2000, 2);
    } else {
      EXPECT_NEAR(minX, 0, 2);
      EXPECT_NEAR(maxX, 1500, 2);
    }
  }
  EXPECT_EQ(vs->GetViewPara().scale, before.scale);
  EXPECT_EQ(vs->GetViewPara().origin[0], before.origin[0]);
  EXPECT_EQ(vs->GetViewRect(), rectBefore);
  EXPECT_FALSE(view->GetPrintState().printing);
}

// The sheets tile the drawing, not the page: a drawing that fits the printable area comes out
// whole on one sheet wherever it lies on the page, even over its edges, and a wider one on as
// many sheets as its own size needs, cut in its middle.
TEST_F(PrintingTest, SheetsFollowTheDrawingWhereverItLies) {
  Start();
  ASSERT_TRUE(view);
  gGetDBase()->GetWorkArea().SetPageSize(_tagBox2D{{0, 0}, {210, 297}});
  auto outline = [this](double x0, double y0, double w, double h) {
    Draw({{x0, y0, x0 + w, y0}, {x0 + w, y0, x0 + w, y0 + h}, {x0 + w, y0 + h, x0, y0 + h}, {x0, y0 + h, x0, y0}});
  };
  struct Case {
    const char* name;
    double x0, y0, w, h;
    size_t sheets;
  } cases[] = {
      {"150 x 100 over the page's left and bottom edges", -36, -12, 150, 100, 1},
      {"150 x 100 far from the page", 900, 700, 150, 100, 1},
      {"215 x 150 on the page", 0, 0, 215, 150, 2},
      {"200 x 287 fills the sheet", 5, 5, 200, 287, 1},
  };
  printer.script = Centred(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGetDBase()->DeleteAllEntity();
    outline(c.x0, c.y0, c.w, c.h);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    ASSERT_EQ(printer.pages.size(), c.sheets);
    // Side by side in one row: the outline's ink spans its width at 10 pixels a millimetre,
    // centred across the sheets and, down each sheet, on its middle.
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (size_t i = 0; i < c.sheets; ++i) {
      const int shift = int(i) * 2000;
      for (const auto& call : printer.pages[i]->GetCalls())
        for (const CPoint& p : call.points) {
          EXPECT_TRUE(p.x >= -2 && p.x <= 2002 && p.y >= -2 && p.y <= 2872) << p.x << "," << p.y;
          minX = std::min(minX, int(p.x) + shift), maxX = std::max(maxX, int(p.x) + shift);
          minY = std::min(minY, int(p.y)), maxY = std::max(maxY, int(p.y));
        }
    }
    EXPECT_NEAR(maxX - minX, c.w * 10, 3);
    EXPECT_NEAR(minX + maxX, 2000 * int(c.sheets), 3);
    EXPECT_NEAR(maxY - minY, c.h * 10, 3);
    EXPECT_NEAR(minY + maxY, 2870, 3);
  }
}

// Only the tiles with ink become sheets, in the tiles' order, each drawing its own tile; the
// preview shows the same sheets.
TEST_F(PrintingTest, TilesWithoutInkAreNeitherPrintedNorPreviewed) {
  Start();
  ASSERT_TRUE(view);
  // Three tiles across, two down at 1:1 on the 200 x 287 mm device: ink only in the top row's
  // third tile and the bottom row's first.
  gGetDBase()->GetWorkArea().SetPageSize(_tagBox2D{{0, 0}, {600, 500}});
  Draw({{450, 450, 550, 450}, {10, 20, 60, 30}});
  printer.script = Centred(2);
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  ASSERT_EQ(printer.pages.size(), 2u);
  EXPECT_EQ(view->GetPrintState().sheets, (std::vector<int>{3, 4}));
  EXPECT_EQ(printer.ended, 1);
  for (size_t i = 0; i < 2; ++i) {
    size_t points = 0;
    for (const auto& call : printer.pages[i]->GetCalls())
      for (const CPoint& p : call.points) {
        ++points;
        EXPECT_TRUE(p.x >= 0 && p.x <= 2000 && p.y >= 0 && p.y <= 2870) << i << ": " << p.x << "," << p.y;
      }
    EXPECT_GT(points, 0u) << i;
  }
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_EQ(printer.previewPages, 2);
}

// Lines print 0.25 mm wide (three pixels at 254 dpi) however thin the entity's pen; the pen
// the printer had is its own again afterwards.
TEST_F(PrintingTest, CurvesPrintAtAVisibleWidth) {
  Start();
  ASSERT_TRUE(view);
  gGetDBase()->GetWorkArea().SetPageSize(_tagBox2D{{0, 0}, {100, 100}});
  Draw({{0, 0, 100, 100}});
  const double c[2] = {50, 50}, p1[2] = {70, 50}, p2[2] = {30, 50};
  gGetDBase()->AddTail(dbGenArcCSE(c, p1, p2, 1));
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  ASSERT_EQ(printer.pages.size(), 1u);
  size_t drawn = 0;
  for (const auto& call : printer.pages[0]->GetCalls()) {
    if (call.kind == CRecordingDC::Kind::MoveTo) continue;
    ++drawn;
    EXPECT_EQ(call.penWidth, 3);
  }
  EXPECT_GE(drawn, 2u);
  EXPECT_EQ(printer.pages[0]->GetCurrentPen()->GetWidth(), 1);
  EXPECT_EQ(CPrintPenDC::PenPixels(0.25, 1200), 12);
  EXPECT_EQ(CPrintPenDC::PenPixels(0.25, 72), 1);
}

TEST_F(PrintingTest, CancelPrintsNothingAndADrawingWithoutInkIsNotSent) {
  Start();
  ASSERT_TRUE(view);
  gGetDBase()->GetWorkArea().SetPageSize(_tagBox2D{{0, 0}, {100, 100}});
  Draw({{10, 10, 90, 90}});
  printer.cancel = true;
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_EQ(printer.dialogs, 1);
  EXPECT_EQ(printer.jobs, 0);
  printer.cancel = false;
  // Print without the dialog takes the last settings.
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  EXPECT_EQ(printer.dialogs, 1);
  EXPECT_EQ(printer.jobs, 1);
  EXPECT_EQ(printer.pages.size(), 1u);

  // An empty drawing, or one whose only entity lies on a hidden layer: said at once, with
  // neither dialog nor sheet nor preview.
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"empty", [] { gGetDBase()->DeleteAllEntity(); }},
      {"hidden layer",
       [] {
         gGetDBase()->GetEntityList().GetTail()->SetLayerID(gGetDBase()->GetLayerIDByIndex(0));
         gGetDBase()->GetLayerAt(0)->SetInVisible();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draw({{10, 10, 90, 90}});
    c.make();
    backend.boxes.clear();
    const int dialogs = printer.dialogs, jobs = printer.jobs, previews = printer.previews;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    EXPECT_EQ(printer.dialogs, dialogs);
    EXPECT_EQ(printer.jobs, jobs);
    EXPECT_EQ(printer.previews, previews);
    EXPECT_EQ(backend.boxes, (std::vector<std::wstring>(2, L"The drawing shows nothing to print.")));
  }
  gGetDBase()->GetLayerAt(0)->SetVisible();

  // Shifted off every sheet by the position's offsets: the run is abandoned and says why.
  printer.script = [](CKxPrintDialog& dlg) {
    dlg.OnPoint();
    dlg.SetEditValue(IDC_KX_DX, 5000.0);
    dlg.SetEditValue(IDC_KX_DY, 0.0);
  };
  backend.boxes.clear();
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_EQ(printer.aborted, 1);
  EXPECT_TRUE(printer.pages.empty());
  EXPECT_EQ(backend.boxes, (std::vector<std::wstring>{L"The drawing shows nothing to print."}));
}

TEST_F(PrintingTest, PreviewFromTheDialogAndPrintFromThePreview) {
  Start(true);
  ASSERT_TRUE(view);
  gGetDBase()->GetWorkArea().SetPageSize(_tagBox2D{{0, 0}, {400, 100}});
  Draw({{0, 50, 400, 50}});
  TestLogTake();
  printer.previewButton = AFX_ID_PREVIEW_CLOSE;  // the preview is closed with its Close button
  printer.script = [](CKxPrintDialog& dlg) {
    dlg.SetScaleSel(3);
    dlg.OnSelChangeScale();
    dlg.OnPreview();
  };
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  // The dialog closed into the preview with the chosen scale, and nothing was printed.
  EXPECT_EQ(printer.jobs, 0);
  EXPECT_EQ(printer.previews, 1);
  EXPECT_EQ(view->GetPrintState().scaleMode, 3);
  EXPECT_EQ(printer.previewPages, 1);
  EXPECT_TRUE(printer.closedByButton);
  // Closing the preview docks the plug-ins' toolbars again.
  const auto log = TestLogTake();
  EXPECT_NE(std::find(log.begin(), log.end(), std::string("test.vpf:toolbar-dock")), log.end()) << ::testing::PrintToString(log);
  // The preview's Print button closes it and opens the print dialog again.
  printer.script = nullptr;
  printer.previewButton = AFX_ID_PREVIEW_PRINT;
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_EQ(printer.previews, 2);
  EXPECT_TRUE(printer.closedByButton);
  const int dialogsBefore = printer.dialogs;
  Pump();
  EXPECT_EQ(printer.dialogs, dialogsBefore + 1);
  EXPECT_EQ(printer.jobs, 1);
  EXPECT_EQ(printer.pages.size(), 1u);
}

// The preview puts the toolbars away, all but the Aligning Bar, and the tab toolbar with its
// floating drag bar too. Afterwards the current look shows again, with what showed before.
TEST_F(PrintingTest, PreviewPutsTheToolBarsAwayAndBringsTheCurrentLookBack) {
  Start();
  ASSERT_TRUE(view);
  Draw({{0, 0, 10, 10}});
  CTabToolBar* tabs = frame->GetTabToolBar();
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(tabs->IsVisible());
  // A bar of the panel look the user had hidden comes back with the look.
  CKxToolBar* viewBar = frame->GetToolBar(59394);
  ASSERT_NE(viewBar, nullptr);
  frame->ShowControlBar(viewBar, FALSE, FALSE);
  CKxToolBar* align = frame->GetToolBar(59403);
  CKxToolBar* transform = frame->GetToolBar(59402);
  frame->ShowControlBar(transform, TRUE, FALSE);
  bool tabsDuring = false, dragDuring = false, alignDuring = false, transformDuring = true;
  printer.whilePreviewing = [&] {
    tabsDuring = tabs->IsVisible() != FALSE;
    CKxToolBar* drag = tabs->GetDragBar();
    dragDuring = drag && drag->IsVisible();
    alignDuring = align->IsVisible() != FALSE;
    transformDuring = transform->IsVisible() != FALSE;
  };
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  ASSERT_EQ(printer.previews, 1);
  EXPECT_FALSE(tabsDuring);
  EXPECT_FALSE(dragDuring);
  EXPECT_TRUE(alignDuring);
  EXPECT_FALSE(transformDuring);
  EXPECT_TRUE(tabs->IsVisible());
  ASSERT_NE(tabs->GetDragBar(), nullptr);
  EXPECT_TRUE(tabs->GetDragBar()->IsVisible());
  EXPECT_TRUE(viewBar->IsVisible());
  EXPECT_TRUE(align->IsVisible()) << "shown from the start, so shown again";
  EXPECT_TRUE(transform->IsVisible());
  // The standard bars stay hidden in the panel look.
  EXPECT_FALSE(frame->GetToolBar(59396)->IsVisible());

  // In the standard look the panel and its drag bar stay away after the preview.
  frame->SetStyleWord(1);
  frame->ShowCurrentUI(CUIToolBarMgr::kLookClassic);
  frame->HideDragTBar();
  frame->RecalcLayout();
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  ASSERT_EQ(printer.previews, 2);
  EXPECT_FALSE(tabs->IsVisible());
  EXPECT_FALSE(tabs->GetDragBar()->IsVisible());
  EXPECT_TRUE(frame->GetToolBar(59396)->IsVisible());
  EXPECT_FALSE(viewBar->IsVisible());
}

TEST_F(PrintingTest, WithoutAPrinterBackendThePreviewReportsFailure) {
  Start();
  ASSERT_TRUE(view);
  Draw({{0, 0, 10, 10}});
  AfxSetPrintBackend(nullptr);
  backend.boxes.clear();
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  ASSERT_EQ(backend.boxes.size(), 1u);
  // Printing asks the (absent) platform dialog, which counts as cancel: no box, no run.
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_EQ(backend.boxes.size(), 1u);
}
