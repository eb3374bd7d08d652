/*
 * Implements a flat program toolbar and a tabbed panel of toolbar pages drawn and hit-tested by
 * hand. CTabToolBar keeps its pages in a vector, each with the button list copied from a toolbar
 * resource and a parallel vector of state bits. m_nCurPage chooses the one page whose buttons are
 * updated, painted, given tooltips and clicked. Command UI updates write those state bits and
 * repaint only the buttons that changed; painting reads them. A tab click selects its page and
 * runs the page's main command through the runner, and an enabled button click sends its command.
 * The small drag bar is a CKxToolBar made on the frame the first time it is docked.
 */
#include "platform/panlet/KxToolBar.h"

#include "platform/afx/DocView.h"
#include "platform/afx/PaintDC.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CKxToolBar, CToolBar)
IMPLEMENT_DYNAMIC(CTabToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CTabToolBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

BOOL CKxToolBar::CreateKx(CWnd* pParentWnd, UINT nID, DWORD dwAlign) {
  return CreateEx(pParentWnd, kCtrlStyle,
                  WS_CHILD | WS_VISIBLE | (dwAlign & CBRS_ALIGN_ANY) | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER,
                  CRect(0, 0, 0, 0), nID);
}

// The look and size are stored only after both loads succeed, so a failure keeps the previous
// values.
BOOL CKxToolBar::LoadToolBar(UINT nIDResource, UINT nIDBitmap, int nLook, int nLarge) {
  if (!CToolBar::LoadToolBar(nIDResource) || !LoadBitmap(nIDBitmap)) return FALSE;
  m_nLook = nLook;
  m_nLarge = nLarge;
  return TRUE;
}

CTabToolBar::~CTabToolBar() = default;

BOOL CTabToolBar::Create(CWnd* pParentWnd, int bTextBottom, UINT nID) {
  m_bTextBottom = bTextBottom ? 1 : 0;
  // The flag is stored as 0 or 1, whatever nonzero value the caller passes.
  return CreateBar(pParentWnd, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, nID, L"VelmoraTabToolBar");
}

int CTabToolBar::AddPage(LPCWSTR title, UINT nToolBar, UINT nBitmap, UINT nCommand, int nFlag) {
  const std::vector<UINT>* buttons = velmora::afx::FindToolBarResource(nToolBar);
  if (!buttons) return -1;
  m_pages.push_back(
      {CString(title ? title : L""), nToolBar, nBitmap, nCommand, nFlag, *buttons, std::vector<UINT>(buttons->size(), 0)});
  if (m_hWnd) Invalidate();
  return int(m_pages.size()) - 1;
}

const CTabToolBar::Page* CTabToolBar::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? &m_pages[size_t(index)] : nullptr;
}

BOOL CTabToolBar::SelectPage(int index) {
  if (!GetPage(index)) return FALSE;
  m_nCurPage = index;
  if (m_hWnd) Invalidate();
  return TRUE;
}

BOOL CTabToolBar::ClickPage(int index) {
  if (!SelectPage(index)) return FALSE;
  // A page command of 0 or a missing runner means the click only selects the page.
  if (m_runner && m_pages[size_t(index)].command) m_runner(m_pages[size_t(index)].command);
  return TRUE;
}

BOOL CTabToolBar::DockDragBar(CFrameWnd* pFrame) {
  if (!pFrame || GetDockingFrame() != pFrame) return FALSE;
  // The bar is made once; later calls only dock it again.
  if (!m_dragBar.GetSafeHwnd()) {
    if (!m_dragBar.CreateKx(pFrame, 0, CBRS_ALIGN_TOP)) return FALSE;
    // One grip-sized slot: the bar is only something to hold the panel by.
    const UINT grip = ID_SEPARATOR;
    m_dragBar.SetButtons(&grip, 1);
    m_dragBar.SetWindowText(L"TabPanel");
    m_dragBar.EnableDocking(CBRS_ALIGN_ANY);
  }
  return pFrame->DockControlBar(&m_dragBar, AFX_IDW_DOCKBAR_TOP);
}

void CTabToolBar::HideDragTBar() {
  // Does nothing when the bar was never made or is already hidden.
  if (!m_dragBar.GetSafeHwnd() || !m_dragBar.IsVisible()) return;
  // The frame's layout waits for its next pass: the bar goes as the view is clicked, and the
  // view must not move under the pointer in the middle of that click.
  if (CFrameWnd* frame = m_dragBar.GetDockingFrame())
    frame->ShowControlBar(&m_dragBar, FALSE, TRUE);
  else
    m_dragBar.ShowWindow(SW_HIDE);
}

CSize CTabToolBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  // A row of page tabs over a row of the current page's buttons.
  size_t most = 0;
  for (const Page& p : m_pages) most = std::max(most, p.buttons.size());
  // The length comes from the page with the most buttons, so switching pages never resizes the
  // bar. Eight buttons give 8 * kButtonWidth + 2 * kBorder.
  const int length = int(most) * CToolBar::kButtonWidth + 2 * CToolBar::kBorder;
  const int thick = kTabHeight + CToolBar::kButtonHeight + 2 * CToolBar::kBorder;
  return bHorz ? CSize(length, thick) : CSize(thick, length);
}

CRect CTabToolBar::GetTabRect(int index) const {
  if (!GetPage(index)) return CRect();
  // Tabs sit side by side from the left border: tab 2 spans kBorder+180 to kBorder+270.
  return CRect(CToolBar::kBorder + index * kTabWidth, 0, CToolBar::kBorder + (index + 1) * kTabWidth, kTabHeight);
}

CRect CTabToolBar::GetButtonRect(int index) const {
  const Page* page = GetPage(m_nCurPage);
  // A separator gets an empty rectangle, so it is neither painted nor clicked, yet the left edge
  // uses the raw index, so it still takes a button's width.
  if (!page || index < 0 || index >= int(page->buttons.size()) || page->buttons[size_t(index)] == ID_SEPARATOR)
    return CRect();
  const int left = CToolBar::kBorder + index * CToolBar::kButtonWidth;
  return CRect(left, kTabHeight + CToolBar::kBorder, left + CToolBar::kButtonWidth,
               kTabHeight + CToolBar::kBorder + CToolBar::kButtonHeight);
}

void CTabToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // Only the shown page is queried; the other pages keep their last states until they are shown
  // and updated again.
  if (!pTarget || m_nCurPage < 0 || m_nCurPage >= GetPageCount()) return;
  Page& page = m_pages[size_t(m_nCurPage)];
  for (size_t i = 0; i < page.buttons.size(); ++i) {
    if (page.buttons[i] == ID_SEPARATOR) continue;
    const UINT state = QueryButtonState(pTarget, page.buttons[i], bDisableIfNoHndler);
    // Unchanged buttons are skipped, so only changed ones are redrawn, and without erasing.
    if (state == page.states[i]) continue;
    page.states[i] = state;
    // Without a window the new state is still recorded, ready for the first paint.
    if (!m_hWnd) continue;
    const CRect r = GetButtonRect(int(i));
    InvalidateRect(&r, FALSE);
  }
}

UINT CTabToolBar::GetButtonState(int index) const {
  const Page* page = GetPage(m_nCurPage);
  return page && index >= 0 && index < int(page->states.size()) ? page->states[size_t(index)] : 0;
}

void CTabToolBar::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, RGB(240, 240, 240));
  dc.SetBkMode(TRANSPARENT);
  // The current page's tab is white, open towards its buttons and marked along its top; the
  // others are grey and closed.
  CPen edge(PS_SOLID, 1, RGB(150, 150, 150)), mark(PS_SOLID, 2, RGB(217, 105, 44));
  CPen* old = dc.SelectObject(&edge);
  for (int i = 0; i < GetPageCount(); ++i) {
    const CRect r = GetTabRect(i);
    const bool current = i == m_nCurPage;
    // The current tab is filled one pixel further down, and its bottom edge is left undrawn, so it
    // joins the button row.
    dc.FillSolidRect(CRect(r.left, r.top, r.right, r.bottom + (current ? 1 : 0)),
                     current ? RGB(255, 255, 255) : RGB(225, 225, 225));
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    if (!current) dc.LineTo(r.left, r.bottom);
    dc.SetTextColor(current ? RGB(0, 0, 0) : RGB(90, 90, 90));
    // "&&" shows as one ampersand.
    CString title = m_pages[size_t(i)].title;
    title.Replace(L"&&", L"&");
    dc.TextOut(r.left + 6, r.top + 4, title.GetString());
    if (current) {
      dc.SelectObject(&mark);
      dc.MoveTo(r.left + 1, r.top + 1);
      dc.LineTo(r.right - 1, r.top + 1);
      dc.SelectObject(&edge);
    }
  }
  dc.SelectObject(old);
  // Tooltips are rebuilt on every paint from the painted buttons, so they always match the shown
  // page; a disabled button's tip is flagged as such.
  std::vector<ButtonTip> tips;
  if (const Page* page = GetPage(m_nCurPage))
    for (int i = 0; i < int(page->buttons.size()); ++i) {
      const CRect r = GetButtonRect(i);
      // Separators have empty rectangles and get neither a tip nor a drawing.
      if (r.Width() <= 0) continue;
      const UINT state = page->states[size_t(i)];
      tips.push_back({page->buttons[size_t(i)], r, (state & TBBS_DISABLED) == 0});
      DrawButton(dc, page->buttons[size_t(i)], r, state);
    }
  SetButtonTips(tips);
}

UINT CTabToolBar::ButtonAt(CPoint point) const {
  // Returns the command at the point; with no current page, or over a separator, the result is 0.
  if (const Page* page = GetPage(m_nCurPage))
    for (int i = 0; i < int(page->buttons.size()); ++i)
      if (GetButtonRect(i).PtInRect(point)) return page->buttons[size_t(i)];
  return 0;
}

void CTabToolBar::OnMouseMove(UINT, CPoint point) {
  HoverCommand(ButtonAt(point));
  // Hover tracking is updated first; the base handling still runs afterwards.
  Default();
}

LRESULT CTabToolBar::OnMouseLeave(WPARAM, LPARAM) {
  HoverCommand(0);
  return 0;
}

void CTabToolBar::OnLButtonUp(UINT, CPoint point) {
  auto inside = [&point](const CRect& r) {
    // The right and bottom edges are excluded, so the shared edge of two adjacent tabs belongs to
    // only one of them.
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
  };
  // Tabs are tested before buttons, and a hit on either ends the search.
  for (int i = 0; i < GetPageCount(); ++i)
    if (inside(GetTabRect(i))) {
      ClickPage(i);
      return;
    }
  if (const Page* page = GetPage(m_nCurPage))
    for (int i = 0; i < int(page->buttons.size()); ++i)
      if (inside(GetButtonRect(i))) {
        // A greyed button takes no click.
        if (!(page->states[size_t(i)] & TBBS_DISABLED)) SendCommand(page->buttons[size_t(i)]);
        return;
      }
  // A click on neither a tab nor a button goes to the default handling.
  Default();
}
