/*
 * Implements control bars: a toolbar that keeps a list of buttons, lays them out along its length,
 * paints them and turns clicks into WM_COMMAND, and a status bar of text panes. CreateBar adds
 * each bar to its parent frame's m_bars and the destructor takes it out. CFrameWnd then positions
 * the bars: EnableDocking records the allowed sides and where docking began in m_bars,
 * DockControlBar gives a bar a dock bar, row and order, and RecalcLayout carves bars off the
 * client rectangle before handing the rest to the view pane. SaveBarState and LoadBarState keep
 * each bar's placement, plus a backend layout blob, in the application profile.
 */
#include "platform/afx/ControlBar.h"

#include "platform/afx/CommandImage.h"
#include "platform/afx/CommonCtrl.h"
#include "platform/afx/DocView.h"
#include "platform/afx/PaintDC.h"
#include "platform/afx/WinApp.h"
#include "platform/win/Resource.h"
#include "platform/win/WindowBackend.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
// Function-local static, so the table exists on first use whatever order static objects in other
// files are initialised in. Keyed by resource id.
std::map<UINT, std::vector<UINT>>& ToolBarTables() {
  static std::map<UINT, std::vector<UINT>> tables;
  return tables;
}
// Bits a bar keeps in m_dwStyle; only kWindowStyleBits reach the window itself.
constexpr DWORD kBarStyleBits = 0x0040FFFFu;
constexpr DWORD kWindowStyleBits = WS_CHILD | WS_VISIBLE | WS_DISABLED;

// The four dock bars in the order they are tried and laid out.
constexpr UINT kDockBars[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                               AFX_IDW_DOCKBAR_RIGHT};
// Returns 0 for any id that is not a dock bar, which callers treat as "not allowed".
DWORD AlignOf(UINT dockBar) {
  switch (dockBar) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return 0;
  }
}
// The first dock bar in kDockBars order whose side is set wins, so TOP|LEFT gives the top dock
// bar; 0 when no side is set.
UINT DockBarOf(DWORD align) {
  for (UINT id : kDockBars)
    if (align & AlignOf(id)) return id;
  return 0;
}
}  // namespace

namespace velmora::afx {
// A second registration under the same id replaces the first table.
void RegisterToolBarResource(UINT nId, std::vector<UINT> buttons) { ToolBarTables()[nId] = std::move(buttons); }
void RemoveToolBarResource(UINT nId) { ToolBarTables().erase(nId); }
const std::vector<UINT>* FindToolBarResource(UINT nId) {
  auto it = ToolBarTables().find(nId);
  return it == ToolBarTables().end() ? nullptr : &it->second;
}
}  // namespace velmora::afx

// ---------------------------------------------------------------------------------------------
// CControlBar

CControlBar::CControlBar() = default;

// Leaving the frame's list keeps RecalcLayout and the bar-state functions from reaching a
// destroyed bar.
CControlBar::~CControlBar() {
  if (CFrameWnd* frame = GetDockingFrame()) {
    auto& bars = frame->m_bars;
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  }
}

// Null before CreateBar, when the parent was not a frame, or when the stored handle does not
// resolve to a CFrameWnd.
CFrameWnd* CControlBar::GetDockingFrame() const {
  return m_hFrame ? dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hFrame)) : nullptr;
}

// A bar without a window counts as hidden.
BOOL CControlBar::IsVisible() const { return m_hWnd && ::GetShowCommand(m_hWnd) != SW_HIDE; }

// A bar with no alignment bits counts as horizontal.
bool CControlBar::IsHorz() const { return (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) == 0; }

// Base size: 20 pixels thick and zero long; derived bars override it.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL bHorz) { return bHorz ? CSize(0, 20) : CSize(20, 0); }

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

namespace {
// What an update handler leaves for a bar's button.
class CButtonCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    CCmdUI::Enable(bOn);
    m_nState = bOn ? m_nState & ~TBBS_DISABLED : m_nState | TBBS_DISABLED;
  }
  void SetCheck(int nCheck) override {
    CCmdUI::SetCheck(nCheck);
    m_nState = nCheck ? m_nState | TBBS_CHECKED : m_nState & ~TBBS_CHECKED;
  }
  UINT m_nState = 0;
};
}  // namespace

// Runs the usual update-handler routing for nID and returns only the TBBS_DISABLED and
// TBBS_CHECKED bits the handler left.
UINT CControlBar::QueryButtonState(CFrameWnd* pTarget, UINT nID, BOOL bDisableIfNoHndler) {
  CButtonCmdUI ui;
  ui.m_nID = nID;
  ui.DoUpdate(pTarget, bDisableIfNoHndler);
  return ui.m_nState;
}

void CControlBar::DrawButton(CDC& dc, UINT nID, const CRect& rect, UINT nState) {
  const bool checked = (nState & TBBS_CHECKED) != 0;
  CRect r = rect;
  // Insets the button so its edges lie inside it: (10,2)-(34,26) becomes (11,3)-(32,24).
  r.left += 1, r.top += 1, r.right -= 2, r.bottom -= 2;
  CPen light(PS_SOLID, 1, RGB(255, 255, 255)), dark(PS_SOLID, 1, RGB(120, 120, 120));
  if (checked) {
    // Pressed in: a lighter face, the shadow along the top and left.
    dc.FillSolidRect(CRect(r.left, r.top, r.right + 1, r.bottom + 1), RGB(204, 228, 247));
    CPen* old = dc.SelectObject(&dark);
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.SelectObject(&light);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.SelectObject(old);
  }
  const BOOL enabled = (nState & TBBS_DISABLED) ? FALSE : TRUE;
  // A button with a picture is flat, as on a flat toolbar; one without stays a raised box.
  if (velmora::afx::DrawCommandImage(dc, nID, rect, enabled) || checked) return;
  CPen grey(PS_SOLID, 1, RGB(200, 200, 200));
  CPen* old = dc.SelectObject(enabled ? &light : &grey);
  dc.MoveTo(r.left, r.bottom);
  dc.LineTo(r.left, r.top);
  dc.LineTo(r.right, r.top);
  dc.SelectObject(enabled ? &dark : &grey);
  dc.LineTo(r.right, r.bottom);
  dc.LineTo(r.left, r.bottom);
  dc.SelectObject(old);
}

// OnPaint calls this on every paint, so tools are rebuilt only when the list differs. All old
// tools are removed and re-added, skipping buttons whose frame tip is empty. If the tooltip
// control cannot be created, none is kept, so the next call tries again.
void CControlBar::SetButtonTips(const std::vector<ButtonTip>& buttons) {
  CFrameWnd* frame = GetDockingFrame();
  if (!m_hWnd || !frame || buttons == m_tipButtons) return;
  if (!m_pTips) {
    auto tips = std::make_unique<CToolTipCtrl>();
    if (!tips->Create(this)) return;
    tips->Activate(TRUE);
    m_pTips = std::move(tips);
  }
  for (const ButtonTip& b : m_tipButtons) m_pTips->DelTool(this, b.id);
  for (const ButtonTip& b : buttons) {
    const CString tip = frame->GetButtonTip(b.id, b.enabled);
    if (!tip.IsEmpty()) m_pTips->AddTool(this, tip.GetString(), &b.rect, b.id);
  }
  m_tipButtons = buttons;
}

// Tells the frame only on a change, so moves within one button give one notice; 0 means no button.
void CControlBar::HoverCommand(UINT nID) {
  if (nID == m_nHover) return;
  m_nHover = nID;
  if (CFrameWnd* frame = GetDockingFrame()) frame->SetHoverCommand(nID);
}

// Without a docking frame the command goes to the top-level parent, and never back to the bar
// itself.
void CControlBar::SendCommand(UINT nID) {
  CWnd* target = GetDockingFrame();
  if (!target) target = GetTopLevelParent();
  if (target && target != this) target->SendMessage(WM_COMMAND, nID, 0);
}

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCWSTR className) {
  if (!pParentWnd || !pParentWnd->GetSafeHwnd()) return FALSE;
  // Stored before sizing, because CalcFixedLayout and IsHorz read m_dwStyle.
  m_dwStyle = dwStyle & kBarStyleBits;
  const CSize size = CalcFixedLayout(FALSE, IsHorz());
  if (!CWnd::Create(className, L"", (dwStyle & kWindowStyleBits) | WS_CHILD, RECT{0, 0, size.cx, size.cy},
                    pParentWnd, nID))
    return FALSE;
  // Only a CFrameWnd parent makes this a docking frame; any other parent leaves the bar undocked
  // and outside every m_bars.
  if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
    m_hFrame = frame->GetSafeHwnd();
    frame->m_bars.push_back(this);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CToolBar

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // CreateEx ignores the rectangle; the size comes from CalcFixedLayout.
  return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
  m_dwCtrlStyle = dwCtrlStyle;
  return CreateBar(pParentWnd, dwStyle, nID, L"ToolbarWindow32");
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
  const std::vector<UINT>* table = velmora::afx::FindToolBarResource(nIDResource);
  // Fails when no table is registered under this id.
  if (!table) return FALSE;
  return SetButtons(table->data(), int(table->size()));
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
  // Only the id is kept; 0 is refused.
  if (nIDResource == 0) return FALSE;
  m_nBitmap = nIDResource;
  return TRUE;
}

// A negative count fails and leaves the buttons unchanged, and zero empties them. Images count up,
// skipping separators: {A, SEP, B} gives A image 0 and B image 1. A separator's image 0 means the
// default width in ItemLength. With a null array, every item is a separator.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0) return FALSE;
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    const UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
    if (id == ID_SEPARATOR)
      m_buttons.push_back({ID_SEPARATOR, TBBS_SEPARATOR, 0});
    else
      m_buttons.push_back({id, TBBS_BUTTON, image++});
  }
  if (m_hWnd) Invalidate();
  return TRUE;
}

// For a separator, iImage is its width (see ItemLength).
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  m_buttons[size_t(nIndex)] = {nID, nStyle, iImage};
  if (m_hWnd) Invalidate();
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_buttons[size_t(nIndex)].style : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  // An unchanged style returns early, so the update pass does not repaint every button each time
  // it runs.
  if (nIndex < 0 || nIndex >= GetCount() || m_buttons[size_t(nIndex)].style == nStyle) return;
  m_buttons[size_t(nIndex)].style = nStyle;
  if (!m_hWnd) return;
  CRect r;
  GetItemRect(nIndex, &r);
  // Only this item's rectangle, not erased; OnPaint fills the background itself.
  InvalidateRect(&r, FALSE);
}

// Keeps each button's other style bits and replaces only checked and disabled with the handler's
// answer.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  if (!pTarget) return;
  constexpr UINT kStateBits = TBBS_CHECKED | TBBS_DISABLED;
  for (int i = 0; i < GetCount(); ++i) {
    const Button& b = m_buttons[size_t(i)];
    if (b.style & TBBS_SEPARATOR) continue;
    const UINT state = QueryButtonState(pTarget, b.id, bDisableIfNoHndler);
    SetButtonStyle(i, (b.style & ~kStateBits) | state);
  }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  if (nIndex < 0 || nIndex >= GetCount()) {
    nID = 0, nStyle = 0, iImage = 0;
    return;
  }
  const Button& b = m_buttons[size_t(nIndex)];
  nID = b.id, nStyle = b.style, iImage = b.image;
}

UINT CToolBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_buttons[size_t(nIndex)].id : 0;
}

int CToolBar::CommandToIndex(UINT nID) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_buttons[size_t(i)].id == nID) return i;
  return -1;
}

int CToolBar::ItemLength(const Button& b) const {
  // A separator is as long as its image field when that is positive, else kSeparatorWidth; every
  // button is kButtonWidth.
  if (b.style & TBBS_SEPARATOR) return b.image > 0 ? b.image : kSeparatorWidth;
  return kButtonWidth;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!lpRect) return;
  if (nIndex < 0 || nIndex >= GetCount()) {
    *lpRect = RECT{0, 0, 0, 0};
    return;
  }
  // An item starts at kBorder plus the lengths of all items before it. After a button and a
  // default separator, index 2 starts at kBorder + kButtonWidth + kSeparatorWidth.
  int at = kBorder;
  for (int i = 0; i < nIndex; ++i) at += ItemLength(m_buttons[size_t(i)]);
  const int len = ItemLength(m_buttons[size_t(nIndex)]);
  if (IsHorz())
    *lpRect = RECT{at, kBorder, at + len, kBorder + kButtonHeight};
  else
    *lpRect = RECT{kBorder, at, kBorder + kButtonWidth, at + len};
}

int CToolBar::HitTest(CPoint point) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_buttons[size_t(i)].style & TBBS_SEPARATOR) continue;
    CRect r;
    GetItemRect(i, &r);
    // Half-open test, so a shared edge belongs to the right or lower button; separators are never
    // hit.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return i;
  }
  return -1;
}

void CToolBar::OnPaint() {
  CPaintDC dc(this);
  // Only what the paint covers is drawn: a button whose state changed asks for its own
  // rectangle alone.
  const CRect area(dc.m_ps.rcPaint);
  // Fills only the invalid area, and only buttons that overlap it are redrawn.
  dc.FillSolidRect(area, RGB(240, 240, 240));
  // Holds every button, painted or not, so a partial repaint still passes SetButtonTips the full
  // set.
  std::vector<ButtonTip> tips;
  for (int i = 0; i < GetCount(); ++i) {
    const Button& b = m_buttons[size_t(i)];
    if (b.style & TBBS_SEPARATOR) continue;
    CRect r;
    GetItemRect(i, &r);
    tips.push_back({b.id, r, (b.style & TBBS_DISABLED) == 0});
    if (r.left < area.right && area.left < r.right && r.top < area.bottom && area.top < r.bottom)
      DrawButton(dc, b.id, r, b.style);
  }
  if (m_dwCtrlStyle & TBSTYLE_TOOLTIPS) SetButtonTips(tips);
}

void CToolBar::OnLButtonUp(UINT, CPoint point) {
  const int i = HitTest(point);
  // A greyed button takes no click.
  if (i >= 0 && IsWindowEnabled() && !(m_buttons[size_t(i)].style & TBBS_DISABLED))
    SendCommand(m_buttons[size_t(i)].id);
  Default();
}

void CToolBar::OnMouseMove(UINT, CPoint point) {
  const int i = HitTest(point);
  // 0 when the pointer is between buttons or over a separator.
  HoverCommand(i >= 0 ? m_buttons[size_t(i)].id : 0);
  Default();
}

LRESULT CToolBar::OnMouseLeave(WPARAM, LPARAM) {
  // Leaving the bar clears the hover so the frame drops it.
  HoverCommand(0);
  return 0;
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  int len = 0;
  // Length is the sum of all items plus a border at each end; thickness is one button plus two
  // borders.
  for (const Button& b : m_buttons) len += ItemLength(b);
  return bHorz ? CSize(len + 2 * kBorder, kButtonHeight + 2 * kBorder)
               : CSize(kButtonWidth + 2 * kBorder, len + 2 * kBorder);
}

// ---------------------------------------------------------------------------------------------
// CStatusBar

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateBar(pParentWnd, dwStyle, nID, L"msctls_statusbar32");
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  // A null array with a positive count fails; zero clears the panes.
  if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray)) return FALSE;
  m_panes.clear();
  for (int i = 0; i < nIDCount; ++i) {
    const UINT id = lpIDArray[i];
    // Each pane starts with the string resource of its id; separators start empty.
    m_panes.push_back({id, id == ID_SEPARATOR ? CString() : CString(velmora::win::LoadStringResource(id).c_str())});
  }
  if (m_hWnd) Invalidate();
  return TRUE;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].id : 0;
}

int CStatusBar::CommandToIndex(UINT nID) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_panes[size_t(i)].id == nID) return i;
  return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCWSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  // Null text clears the pane. With bUpdate FALSE the repaint waits for the next invalidation.
  m_panes[size_t(nIndex)].text = lpszNewText ? lpszNewText : L"";
  if (bUpdate && m_hWnd) Invalidate();
  return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].text : CString();
}

// Zero length: RecalcLayout stretches a loose bar across the frame.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(0, kHeight); }

CRect CStatusBar::GetPaneRect(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount() || !m_hWnd) return CRect();
  RECT rc;
  GetClientRect(&rc);
  // Every pane after the first has kPaneWidth, so with three panes pane 0 spans 0 to
  // width−2·kPaneWidth. When the client area is narrower, pane 0 is empty and the others run past
  // the right edge.
  const int fixed = (GetCount() - 1) * kPaneWidth;
  const int firstRight = std::max(0, int(rc.right) - fixed);
  if (nIndex == 0) return CRect(0, 0, firstRight, rc.bottom);
  const int left = firstRight + (nIndex - 1) * kPaneWidth;
  return CRect(left, 0, left + kPaneWidth, rc.bottom);
}

CRect CStatusBar::GetPaneTextRect(int nIndex) const {
  CRect r = GetPaneRect(nIndex);
  if (r.IsRectEmpty()) return r;
  r.left += 4;
  // A 4-pixel margin on each side; right never falls below left, so a tiny pane gets zero width.
  r.right = std::max(r.left, r.right - 4);
  return r;
}

CString CStatusBar::FitText(const CDC& dc, const CString& text, int width) {
  const std::wstring full = text.GetString();
  if (dc.GetTextExtent(full.c_str(), int(full.size())).cx <= width) return text;
  // The longest start that fits with the ellipsis after it.
  size_t lo = 0, hi = full.size();
  // Binary search on prefix length: lo always fits and hi is the upper bound. mid rounds up, so lo
  // = mid always advances: lo 0, hi 10 tries mid 5.
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    const std::wstring cut = full.substr(0, mid) + L"\u2026";
    if (dc.GetTextExtent(cut.c_str(), int(cut.size())).cx <= width) lo = mid;
    else hi = mid - 1;
  }
  // When not even one character fits with the ellipsis, the pane shows nothing rather than a bare
  // ellipsis.
  return lo == 0 ? CString() : CString((full.substr(0, lo) + L"\u2026").c_str());
}

void CStatusBar::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, RGB(240, 240, 240));
  dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < GetCount(); ++i) {
    const CRect r = GetPaneRect(i);
    // A divider at the left edge of each pane after the first.
    if (i > 0) {
      dc.MoveTo(r.left, 2);
      dc.LineTo(r.left, r.bottom - 2);
    }
    const CRect room = GetPaneTextRect(i);
    const CString text = FitText(dc, m_panes[size_t(i)].text, room.Width());
    if (!text.IsEmpty()) dc.TextOut(room.left, 3, text.GetString());
  }
}

// ---------------------------------------------------------------------------------------------
// Docking and layout on the frame

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
  m_dwDockSides |= dwDockStyle & CBRS_ALIGN_ANY;
  // Bars created before the dock bars lie outside them, bars created after inside.
  if (m_nDockSeq < 0) m_nDockSeq = int(m_bars.size());
}

BOOL CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  // Refuses bars that belong to another frame.
  if (!pBar || pBar->GetDockingFrame() != this) return FALSE;
  const DWORD allowed = pBar->m_dwDockStyle & m_dwDockSides;
  UINT dockBar = 0;
  if (nDockBarID != 0) {
    // An explicit dock bar is used only if both the bar and the frame allow its side.
    if (allowed & AlignOf(nDockBarID)) dockBar = nDockBarID;
  } else {
    // Otherwise the bar's current alignment is preferred, then the first allowed side in kDockBars
    // order.
    const DWORD own = pBar->m_dwStyle & CBRS_ALIGN_ANY;
    dockBar = DockBarOf(own & allowed);
    if (!dockBar) dockBar = DockBarOf(allowed);
  }
  if (!dockBar) return FALSE;
  const bool horz = dockBar == AFX_IDW_DOCKBAR_TOP || dockBar == AFX_IDW_DOCKBAR_BOTTOM;

  int lastRow = -1;
  for (CControlBar* b : m_bars)
    if (b != pBar && b->m_nDockBar == dockBar) lastRow = std::max(lastRow, b->m_nRow);
  // With no rectangle the bar opens a new row after the last used row on that dock bar.
  int row = lastRow + 1;
  int order = 0;
  // The rectangle is in screen coordinates. Its leading edge in client coordinates becomes the
  // order. The bar joins the row of the first visible bar on the same dock bar whose span across
  // contains the rectangle's top or left edge.
  if (lpRect) {
    CRect r(lpRect);
    ScreenToClient(&r);
    order = horz ? r.left : r.top;
    const int across = horz ? r.top : r.left;
    for (CControlBar* b : m_bars) {
      if (b == pBar || b->m_nDockBar != dockBar || !b->IsVisible()) continue;
      CRect br;
      b->GetWindowRect(&br);
      ScreenToClient(&br);
      const int lo = horz ? br.top : br.left, hi = horz ? br.bottom : br.right;
      if (across >= lo && across < hi) {
        row = b->m_nRow;
        break;
      }
    }
  }
  pBar->m_nDockBar = dockBar;
  pBar->m_nRow = row;
  pBar->m_nOrder = order;
  // The alignment follows the dock side, so IsHorz and CalcFixedLayout match where the bar now
  // sits.
  pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | AlignOf(dockBar);
  return TRUE;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (!pBar || !pBar->GetSafeHwnd()) return;
  pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  // bDelay lets a caller show or hide several bars and lay out once.
  if (!bDelay) RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const {
  for (CControlBar* b : m_bars)
    if (b->GetDlgCtrlID() == nID) return b;
  return nullptr;
}

namespace {
// Moves a bar; one that changes size is drawn afresh, all of it: what it drew at its old size
// does not cover the new one (a bar turned from lying to standing, say).
void PlaceBar(CControlBar* b, int x, int y, int cx, int cy) {
  CRect old;
  b->GetClientRect(&old);
  b->MoveWindow(x, y, cx, cy, old.Width() != cx || old.Height() != cy);
}
}  // namespace

// Loose bars registered before EnableDocking go first, then the top, bottom, left and right dock
// bars, then loose bars registered after. Each takes its band off rc, so later bars sit further
// in, and the view pane gets what is left.
void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // A bar outside the dock bars sits at the edge of its alignment, full length.
  auto placeLoose = [&rc](CControlBar* b) {
    const DWORD align = b->m_dwStyle & CBRS_ALIGN_ANY;
    if (!align || !b->IsVisible()) return;
    const bool horz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const CSize s = b->CalcFixedLayout(TRUE, horz);
    if (align & CBRS_ALIGN_TOP) {
      PlaceBar(b, rc.left, rc.top, rc.Width(), s.cy);
      rc.top += s.cy;
    } else if (align & CBRS_ALIGN_BOTTOM) {
      PlaceBar(b, rc.left, rc.bottom - s.cy, rc.Width(), s.cy);
      rc.bottom -= s.cy;
    } else if (align & CBRS_ALIGN_LEFT) {
      PlaceBar(b, rc.left, rc.top, s.cx, rc.Height());
      rc.left += s.cx;
    } else {
      PlaceBar(b, rc.right - s.cx, rc.top, s.cx, rc.Height());
      rc.right -= s.cx;
    }
  };
  // If EnableDocking was never called, every loose bar counts as placed before the dock bars.
  const int dockSeq = m_nDockSeq < 0 ? int(m_bars.size()) : m_nDockSeq;
  for (int i = 0; i < dockSeq && i < int(m_bars.size()); ++i)
    if (m_bars[size_t(i)]->m_nDockBar == 0) placeLoose(m_bars[size_t(i)]);

  for (UINT dockBar : kDockBars) {
    const bool horz = dockBar == AFX_IDW_DOCKBAR_TOP || dockBar == AFX_IDW_DOCKBAR_BOTTOM;
    // The map orders rows by number, so row 0 is outermost.
    std::map<int, std::vector<CControlBar*>> rows;
    for (CControlBar* b : m_bars)
      if (b->m_nDockBar == dockBar && b->IsVisible()) rows[b->m_nRow].push_back(b);
    for (auto& [row, bars] : rows) {
      std::stable_sort(bars.begin(), bars.end(),
                       [](const CControlBar* a, const CControlBar* b) { return a->m_nOrder < b->m_nOrder; });
      // A row is as thick as its thickest bar; bottom and right rows align to it.
      int thick = 0;
      for (CControlBar* b : bars) {
        const CSize s = b->CalcFixedLayout(FALSE, horz);
        thick = std::max(thick, int(horz ? s.cy : s.cx));
      }
      int along = horz ? rc.left : rc.top;
      for (CControlBar* b : bars) {
        const CSize s = b->CalcFixedLayout(FALSE, horz);
        // m_nOrder is the earliest position, in client coordinates. A bar starts there or right
        // after the previous bar, whichever is later: orders 0 and 50, with the first bar 80 long,
        // put the second at 80.
        along = std::max(along, int(b->m_nOrder));
        switch (dockBar) {
          case AFX_IDW_DOCKBAR_TOP:
            PlaceBar(b, along, rc.top, s.cx, s.cy);
            break;
          case AFX_IDW_DOCKBAR_BOTTOM:
            PlaceBar(b, along, rc.bottom - thick, s.cx, s.cy);
            break;
          case AFX_IDW_DOCKBAR_LEFT:
            PlaceBar(b, rc.left, along, s.cx, s.cy);
            break;
          default:
            PlaceBar(b, rc.right - thick, along, s.cx, s.cy);
            break;
        }
        along += horz ? s.cx : s.cy;
      }
      switch (dockBar) {
        case AFX_IDW_DOCKBAR_TOP: rc.top += thick; break;
        case AFX_IDW_DOCKBAR_BOTTOM: rc.bottom -= thick; break;
        case AFX_IDW_DOCKBAR_LEFT: rc.left += thick; break;
        default: rc.right -= thick; break;
      }
    }
  }
  for (int i = dockSeq; i < int(m_bars.size()); ++i)
    if (m_bars[size_t(i)]->m_nDockBar == 0) placeLoose(m_bars[size_t(i)]);

  // Bars that need more than the frame has leave the pane at zero size, not a negative one.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  if (CWnd* pane = CWnd::FromHandle(m_hPane)) pane->MoveWindow(&rc, TRUE);
}

namespace {
std::wstring BarKey(UINT id) { return L"Bar" + std::to_wstring(id); }
constexpr size_t kMaxLayoutBytes = 1 << 20;
}  // namespace

// Each bar with a nonzero id writes "visible,dockBar,row,order" under its own key. A bar with id 0
// has no key and is skipped. Bars is written last, and LoadBarState checks it to tell whether a
// save happened.
void CFrameWnd::SaveBarState(LPCWSTR lpszProfileName) const {
  CWinApp* app = AfxGetApp();
  if (!app || !lpszProfileName) return;
  int count = 0;
  for (CControlBar* b : m_bars) {
    if (b->GetDlgCtrlID() == 0) continue;
    wchar_t text[64];
    std::swprintf(text, 64, L"%d,%u,%d,%d", b->IsVisible() ? 1 : 0, b->m_nDockBar, b->m_nRow, b->m_nOrder);
    app->WriteProfileString(lpszProfileName, BarKey(b->GetDlgCtrlID()).c_str(), text);
    ++count;
  }
  std::wstring hex;
  const std::vector<BYTE> bytes = velmora::win::Backend().SaveBarLayout(m_hWnd);
  // A blob over the limit is saved as an empty Layout, so no oversized value is written.
  if (bytes.size() <= kMaxLayoutBytes) {
    // Upper-case hex, high nibble first; the loader accepts only these digits.
    static const wchar_t digits[] = L"0123456789ABCDEF";
    for (BYTE v : bytes) {
      hex += digits[v >> 4];
      hex += digits[v & 15];
    }
  }
  app->WriteProfileString(lpszProfileName, L"Layout", hex.c_str());
  app->WriteProfileInt(lpszProfileName, L"Bars", count);
}

BOOL CFrameWnd::LoadBarState(LPCWSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!app || !lpszProfileName) return FALSE;
  // FALSE only when no save exists. A missing or malformed bar entry is skipped, and that bar
  // keeps its current placement.
  if (int(app->GetProfileInt(lpszProfileName, L"Bars", -1)) < 0) return FALSE;
  for (CControlBar* b : m_bars) {
    if (b->GetDlgCtrlID() == 0) continue;
    const CString text = app->GetProfileString(lpszProfileName, BarKey(b->GetDlgCtrlID()).c_str(), L"");
    int visible = 0, row = 0, order = 0;
    unsigned dockBar = 0;
    if (std::swscanf(text.GetString(), L"%d,%u,%d,%d", &visible, &dockBar, &row, &order) != 4) continue;
    // A hand-edited profile must not place a bar where it may not go or far off the frame.
    if (dockBar != 0 && !(AlignOf(dockBar) & b->m_dwDockStyle & m_dwDockSides)) dockBar = b->m_nDockBar;
    b->m_nDockBar = dockBar;
    if (dockBar) b->m_dwStyle = (b->m_dwStyle & ~CBRS_ALIGN_ANY) | AlignOf(dockBar);
    // Clamped so a bad profile cannot push a bar into a far-off row or position.
    b->m_nRow = std::clamp(row, 0, 64);
    b->m_nOrder = std::clamp(order, 0, 1 << 15);
    b->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  }
  // The bars are positioned before the backend layout is restored.
  RecalcLayout();
  const CString hex = app->GetProfileString(lpszProfileName, L"Layout", L"");
  const std::wstring h = hex.GetString();
  // An odd length, a lower-case or other digit, or an oversized blob rejects the whole value;
  // nothing is restored in part.
  if (!h.empty() && h.size() % 2 == 0 && h.size() / 2 <= kMaxLayoutBytes) {
    std::vector<BYTE> bytes;
    bytes.reserve(h.size() / 2);
    auto nibble = [](wchar_t c) -> int {
      if (c >= L'0' && c <= L'9') return c - L'0';
      if (c >= L'A' && c <= L'F') return c - L'A' + 10;
      return -1;
    };
    bool ok = true;
    for (size_t i = 0; i < h.size() && ok; i += 2) {
      const int a = nibble(h[i]), c = nibble(h[i + 1]);
      ok = a >= 0 && c >= 0;
      bytes.push_back(BYTE(a << 4 | c));
    }
    if (ok) velmora::win::Backend().RestoreBarLayout(m_hWnd, bytes);
  }
  return TRUE;
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  // A minimised frame is not laid out.
  if (nType != 1 /* minimised */) RecalcLayout();
}
