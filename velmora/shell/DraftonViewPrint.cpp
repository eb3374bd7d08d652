// The drawing view's printing: the print dialog with scale and position, the sheet count of a
// run, and the layout of each sheet of the tiled page.
#include "db/DBase.h"
#include "db/DbAccess.h"
#include "platform/afx/DC.h"
#include "platform/afx/WinApp.h"
#include "platform/vurode/ViewState.h"
#include "sockwell/PISMainFrame.h"
#include "velmora/shell/DraftonView.h"
#include "velmora/printing/KxPreviewView.h"
#include "velmora/shell/MainFrame.h"
#include "velmora/printing/PrintLayout.h"
#include "velmora/printing/SheetDC.h"

#include "platform/numora/Box.h"

#include <algorithm>

namespace {
// Lines and curves print at least this wide: a one-pixel pen is a hairline on a printer.
constexpr double kPrintPenMM = 0.25;
// The side in pixels of the probe that tells whether the drawing shows anything at all.
constexpr int kProbeSide = 1000;

// What an adaptive sheet fits, and what the ink probe looks at: the work area's page, grown to
// take in any drawing that lies beyond it, so that no part of the drawing falls off the paper.
_tagBox2D PrintBox(CDBase& db) {
  _tagBox2D box{}, drawing{};
  db.GetWorkArea().GetPageSize(&box);
  db.GetBox(&drawing);
  if (BOX2D_IsValid(&drawing)) {
    if (BOX2D_IsValid(&box))
      BOX2D_Union(&box, &drawing);
    else
      box = drawing;
  }
  return box;
}

// The extent of what prints (the shown entities); guide lines have none. Empty when nothing
// shown has an extent.
_tagBox2D InkBox(CDBase& db) {
  _tagBox2D box;
  BOX2D_Init0(&box);
  const CDbEntityList& list = db.GetEntityList();
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CDbEntity* e = list.GetNext(pos);
    if (!e || !db.IsShown(e)) continue;
    _tagBox2D b;
    e->GetBox(&b);
    if (BOX2D_IsValid(&b)) BOX2D_Union(&box, &b);
  }
  return box;
}

// What the sheets of a fixed scale are laid on: about the page's centre, as the page frame
// puts the drawing, while all of what prints falls on that one sheet; otherwise the extent of
// what prints, so that it takes as many sheets as its own size needs and the cuts fall
// symmetrically about it. A drawing of guide lines alone tiles the page.
_tagBox2D TileBox(CDBase& db, const KxPrintState& st) {
  _tagBox2D page{};
  db.GetWorkArea().GetPageSize(&page);
  return KxFixedLayoutBox(page, InkBox(db), st.scale, st.printableW, st.printableH, st.offsetX,
                          st.offsetY);
}

// The box the sheets of the run lay out: the page fitted in adaptive mode, as placed above
// otherwise.
_tagBox2D LayoutBox(CDBase& db, const KxPrintState& st) {
  return st.scaleMode == kKxScaleAdaptive ? PrintBox(db) : TileBox(db, st);
}

// Draws the database into dc as a view of rect centred on the sheet's origin at its scale;
// the view's own state comes back afterwards.
void DrawView(CDBase& db, CVurode& vs, KxPrintState& st, CDC* dc, const CRect& rect, const KxSheetView& sheet) {
  const CRect savedRect = vs.GetViewRect();
  const tagViewPara saved = vs.GetViewPara();
  const BOOL was3D = vs.IsView3D();
  st.printing = TRUE;
  vs.SetView2D();
  vs.SetViewRect(rect);
  vs.SetViewPara(tagViewPara{1.0 / sheet.pixelsPerUnit, {sheet.origin[0], sheet.origin[1]}});
  db.DrawAll(dc, 0);
  vs.SetViewRect(savedRect);
  vs.SetViewPara(saved);
  if (was3D) vs.SetView3D();
  st.printing = FALSE;
}

// The view of tile `tile` (from 1) of the layout box on a sheet of rect at dpiX; FALSE when
// the layout gives none.
BOOL SheetView(CDBase& db, KxPrintState& st, int dpiX, int tile, KxSheetView& sheet) {
  if (!KxLayoutSheet(st.scaleMode, st.scale, LayoutBox(db, st), st.printableW, st.printableH,
                     st.offsetX, st.offsetY, dpiX, tile, sheet))
    return FALSE;
  if (st.scaleMode == kKxScaleAdaptive) st.scale = sheet.pixelsPerUnit * 25.4 / dpiX;
  return TRUE;
}

// Whether the sheet's area reaches the drawing's box at all (a quick test before probing).
bool SheetNearDrawing(const KxSheetView& sheet, const CRect& rect, const _tagBox2D& drawing) {
  const double hw = (rect.Width() / 2.0 + 1) / sheet.pixelsPerUnit, hh = (rect.Height() / 2.0 + 1) / sheet.pixelsPerUnit;
  return sheet.origin[0] + hw >= drawing.min[0] && sheet.origin[0] - hw <= drawing.max[0] &&
         sheet.origin[1] + hh >= drawing.min[1] && sheet.origin[1] - hh <= drawing.max[1];
}

// Whether the drawing shows anything that would print: every shown entity drawn once, whole,
// into a probe.
bool DrawingHasInk(KxPrintState& st) {
  CDBase* db = gGetDBase();
  CVurode* vs = gGetVurode();
  if (!db || !vs || db->IsEmpty()) return false;
  const _tagBox2D box = PrintBox(*db);
  if (!BOX2D_IsValid(&box)) return false;
  const double size = std::max({box.max[0] - box.min[0], box.max[1] - box.min[1], 1e-9});
  KxSheetView whole;
  whole.origin[0] = (box.min[0] + box.max[0]) / 2;
  whole.origin[1] = (box.min[1] + box.max[1]) / 2;
  whole.pixelsPerUnit = (kProbeSide - 20) / size;
  CInkProbeDC probe(kProbeSide, kProbeSide, 96);
  DrawView(*db, *vs, st, &probe, CRect(0, 0, kProbeSide, kProbeSide), whole);
  return probe.HasInk() != FALSE;
}

void SayNothingToPrint() { AfxMessageBox(L"The drawing shows nothing to print."); }
}  // namespace

BOOL CDraftonView::OnPreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo) return FALSE;
  if (pInfo->m_bPreview) {
    // The toolbars, the floating drag bar and the tab toolbar make way for the preview.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->HideBarsForPreview();
    return DoPreparePrinting(pInfo);
  }
  // No sheet without ink is printed: a drawing that shows nothing is not sent at all.
  if (!DrawingHasInk(m_print)) {
    SayNothingToPrint();
    return FALSE;
  }
  auto* dlg = new CKxPrintDialog(FALSE, PD_RETURNDC | PD_USEDEVMODECOPIES | PD_ENABLEPRINTTEMPLATE);
  delete pInfo->m_pPD;
  pInfo->m_pPD = dlg;
  dlg->LoadFrom(m_print);
  if (DoPreparePrinting(pInfo)) {
    dlg->StoreTo(m_print);
    return TRUE;
  }
  if (dlg->m_bPreview) {
    // Preview from the dialog: keep its choices and show them in the preview instead.
    dlg->StoreTo(m_print);
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  }
  return FALSE;
}

void CDraftonView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC || !pInfo) return;
  m_print.printableW = KxPrintableMM(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(LOGPIXELSX));
  m_print.printableH = KxPrintableMM(pDC->GetDeviceCaps(VERTRES), pDC->GetDeviceCaps(LOGPIXELSY));
  // The run prints only the tiles of the drawing that carry ink, each probed with the very
  // drawing its sheet gets. Without a database, or with a device or scale that gives no usable
  // sheet grid, the run has no page and is abandoned.
  m_print.sheets.clear();
  CDBase* db = gGetDBase();
  CVurode* vs = vurode ? vurode : gGetVurode();
  const int dpi = pDC->GetDeviceCaps(LOGPIXELSX);
  const CRect rect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  if (db && vs && !db->IsEmpty() && dpi > 0 && !rect.IsRectEmpty()) {
    const int tiles = m_print.scaleMode == kKxScaleAdaptive
                          ? 1
                          : KxPageCount(m_print.scaleMode, m_print.scale, TileBox(*db, m_print),
                                        m_print.printableW, m_print.printableH);
    _tagBox2D drawing{};
    db->GetBox(&drawing);
    CInkProbeDC probe(rect.Width(), rect.Height(), dpi);
    for (int tile = 1; tile <= tiles && BOX2D_IsValid(&drawing); ++tile) {
      KxSheetView sheet;
      if (!SheetView(*db, m_print, dpi, tile, sheet) || !SheetNearDrawing(sheet, rect, drawing)) continue;
      probe.Reset();
      DrawView(*db, *vs, m_print, &probe, rect, sheet);
      if (probe.HasInk()) m_print.sheets.push_back(tile);
    }
  }
  pInfo->SetMinPage(1);
  pInfo->SetMaxPage(static_cast<UINT>(m_print.sheets.size()));
  // Shifted off every sheet by the position's offsets: say why nothing comes out.
  if (m_print.sheets.empty() && !pInfo->m_bPreview) SayNothingToPrint();
}

void CDraftonView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  CDBase* db = gGetDBase();
  CVurode* vs = vurode ? vurode : gGetVurode();
  if (!pDC || !pInfo || !db || !vs || db->IsEmpty()) return;
  const UINT n = pInfo->m_nCurPage;
  if (n < 1 || n > m_print.sheets.size()) return;
  const int dpi = pDC->GetDeviceCaps(LOGPIXELSX);
  KxSheetView sheet;
  if (!SheetView(*db, m_print, dpi, m_print.sheets[n - 1], sheet)) return;
  CPrintPenDC pen(*pDC, CPrintPenDC::PenPixels(kPrintPenMM, dpi));
  DrawView(*db, *vs, m_print, &pen, pInfo->m_rectDraw, sheet);
}

void CDraftonView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CDraftonView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) {
  // The bars of the current look, and the plug-ins' toolbars in their docks, come back before
  // the drawing shows again.
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->RestoreBarsAfterPreview();
  if (auto* frame = dynamic_cast<CPISMainFrame*>(AfxGetMainWnd())) frame->DockPlugToolBar();
  CGLView::OnEndPrintPreview(pDC, pInfo, point, pView);
}

void CDraftonView::OnKxFilePrintPreview() {
  if (!DrawingHasInk(m_print)) {
    SayNothingToPrint();
    return;
  }
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CKxPreviewView), new CPrintPreviewState))
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
}
