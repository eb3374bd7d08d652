/*
 * Implements the layer strip and the splitter that hosts it. CKxTabWnd puts the drawing view in
 * row 0 and the CKxWndTab strip in row 1. It answers the layer interface by reading the registered
 * database and settings on each call. It keeps m_tabNames in the database's list order and marks
 * the strip dirty after each change. The strip paints from those names: it measures widths lazily
 * in a font two pixels lower than the strip, and lays tabs out from a scroll offset to the right
 * of the 128-pixel button area. A click either runs one of the seven buttons or makes the tab
 * under the pointer current. Hover feedback runs on a short timer that repaints the buttons,
 * updates the tip and status line, and stops once no button is under the pointer.
 */
#include "velmora/shell/KxTabWnd.h"

#include "db/Action.h"
#include "db/DBase.h"
#include "db/DbAccess.h"
#include "platform/afx/Archive.h"
#include "platform/afx/CommandImage.h"
#include "platform/afx/PaintDC.h"
#include "platform/panlet/BarAccessors.h"
#include "platform/panlet/KXStatusBar.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/win/MessageBox.h"
#include "velmora/shell/Resources.h"

#include <algorithm>
#include <memory>
#include <string>

IMPLEMENT_DYNAMIC(CKxWndTab, CWnd)
IMPLEMENT_DYNAMIC(CKxTabWnd, CSplitterWnd)

// ---------------------------------------------------------------------------------------------
// The strip

BEGIN_MESSAGE_MAP(CKxWndTab, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CKxWndTab::CKxWndTab()
    : m_crHighlight(RGB(255, 255, 255)),
      m_crShadow(RGB(128, 128, 128)),
      m_crFace(RGB(240, 240, 240)),
      m_crWindow(RGB(255, 255, 255)) {}

BOOL CKxWndTab::Create(CKxTabWnd* owner, UINT nID, const RECT& rect) {
  m_pOwner = owner;
  // A window class of its own, since the strip paints everything itself.
  return CWnd::Create(L"VelmoraLayerTabs", L"", WS_CHILD | WS_VISIBLE, rect, owner, nID);
}

const wchar_t* CKxWndTab::ButtonTip(int i) {
  static const wchar_t* const kTips[kButtonCount] = {L"Edit Layer",   L"All Layer On", L"Current Layer On",
                                                     L"Move Left",    L"Delete Layer", L"New Layer",
                                                     L"Move Right"};
  // An index out of range gives an empty tip.
  return i >= 0 && i < kButtonCount ? kTips[i] : L"";
}

void CKxWndTab::EnableButtons(BOOL bEnable) {
  bool changed = false;
  for (NavButton& b : m_buttons) {
    // The strip repaints only if some button's flag actually changes. FALSE skips erasing because
    // Draw fills the background itself.
    changed = changed || (b.enabled != 0) != (bEnable != 0);
    b.enabled = bEnable ? TRUE : FALSE;
  }
  if (changed && m_hWnd) Invalidate(FALSE);
}

CFont* CKxWndTab::GetNameFont() {
  // A 17-pixel strip gets a 15-pixel font. A strip 2 pixels high or lower gets null, and names are
  // then written in the context's current font.
  const int height = m_nHeight - 2;
  if (height <= 0) return nullptr;
  // The font is remade only when the height changes.
  if (height != m_nNameFontHeight) {
    m_nameFont.DeleteObject();
    m_nNameFontHeight = height;
    m_nameFont.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  }
  return m_nameFont.IsCreated() ? &m_nameFont : nullptr;
}

void CKxWndTab::MeasureTabs(CDC* pDC) {
  // If the owner or the context is missing, the widths stay dirty, so the next call measures.
  if (!m_bDirty || !m_pOwner || !pDC) return;
  const std::vector<CString>& names = m_pOwner->GetTabNames();
  CFont* font = GetNameFont();
  CFont* oldFont = font ? pDC->SelectObject(font) : nullptr;
  m_widths.clear();
  // Text width plus a 3-pixel margin on each side: 40-pixel text gives a 46-pixel tab.
  for (const CString& name : names) m_widths.push_back(int(pDC->GetTextExtent(name.GetString()).cx) + 2 * kTextMargin);
  if (oldFont) pDC->SelectObject(oldFont);
  m_bDirty = FALSE;
}

BOOL CKxWndTab::CanScrollLeft() const {
  if (!m_hWnd) return FALSE;
  RECT rc;
  GetClientRect(&rc);
  // Each tab with half a strip height after it (between tabs and at the end).
  int total = 0;
  // With a 17-pixel strip the slant is 8, so tabs 46 and 50 wide total 46 + 8 + 50 + 8 = 112.
  // Scrolling left is allowed while that total, less the offset, is wider than the space right of
  // the buttons.
  for (int w : m_widths) total += w + Slant();
  return total - m_nOffset > rc.right - kButtonAreaWidth;
}

int CKxWndTab::TabStart(int i) const {
  // With offset 0, slant 8 and widths 46 and 50, tab 0 starts at 128 and tab 1 at 128 + 8 + 46 =
  // 182.
  int x = kButtonAreaWidth - m_nOffset;
  for (int k = 0; k < i && k < int(m_widths.size()); ++k) x += Slant() + m_widths[size_t(k)];
  return x;
}

int CKxWndTab::ButtonAt(CPoint pt) const {
  for (int i = 0; i < kButtonCount; ++i) {
    const CRect r = ButtonRect(i);
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return i;
  }
  return -1;
}

int CKxWndTab::TabAt(CPoint pt) const {
  // A point over the buttons or outside the strip's height never hits a tab.
  if (pt.x < kButtonAreaWidth || pt.y < 0 || pt.y > m_nHeight) return -1;
  const int e = Slant();
  for (int i = 0; i < int(m_widths.size()); ++i) {
    const int x = TabStart(i);
    // A tab owns the span up to where the next one starts; its trailing slant is the next
    // tab's leading one.
    if (pt.x >= x && pt.x < x + e + m_widths[size_t(i)]) return i;
  }
  return -1;
}

void CKxWndTab::Draw(CDC* pDC) {
  if (!pDC || !m_pOwner) return;
  MeasureTabs(pDC);
  RECT rc;
  GetClientRect(&rc);
  // The strip's own face first: what an earlier paint left (a tab's former name) goes, and the
  // current tab stands out in the window colour.
  pDC->FillSolidRect(rc, m_crFace);
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = pDC->SelectObject(&black);
  pDC->MoveTo(0, 0);
  pDC->LineTo(rc.right, 0);

  const std::vector<CString>& names = m_pOwner->GetTabNames();
  // e equals Slant(), so the drawing matches TabStart and TabAt.
  const int h = m_nHeight - 1, e = h / 2;
  const int current = m_pOwner->GetCurLayerIndex();
  const int count = std::min(int(names.size()), int(m_widths.size()));
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CFont* font = GetNameFont();
  CFont* oldFont = font ? pDC->SelectObject(font) : nullptr;
  int x = kButtonAreaWidth - m_nOffset;
  for (int i = 0; i < count; ++i) {
    const int w = m_widths[size_t(i)];
    // Tabs lying wholly left of the button area after scrolling are skipped. Any part that reaches
    // into the area is covered later by the DrawButtons fill.
    if (x + e + w + e / 2 > kButtonAreaWidth) {
      const bool last = i + 1 == count;
      // The outline slants down from the tab start, runs along the bottom, and then rises. A
      // non-last tab stops halfway up at (x + e + w + e / 2, e), which is where the next tab's
      // leading slant passes. Only the last tab climbs back to the top line.
      const POINT pts[4] = {{x, 0}, {x + e, h}, {x + e + w, h}, last ? POINT{x + 2 * e + w, 0} : POINT{x + e + w + e / 2, e}};
      // The current tab is filled in the window colour between its slants, below the top line.
      if (i == current) pDC->FillSolidRect(x + e, 1, w, std::max(0, h - 1), m_crWindow);
      pDC->Polyline(pts, 4);
      pDC->TextOut(x + e + kTextMargin, 1, names[size_t(i)].GetString());
    }
    // This advances by e + w, the same step TabStart uses.
    x += e + w;
  }
  if (oldFont) pDC->SelectObject(oldFont);
  pDC->SetBkMode(oldMode);
  pDC->SelectObject(oldPen);
  DrawButtons(pDC);
}

void CKxWndTab::DrawButtons(CDC* pDC) {
  if (!pDC) return;
  // The fill starts at y 1, so the black top line stays.
  pDC->FillSolidRect(0, 1, kButtonAreaWidth, std::max(0, m_nHeight - 1), m_crFace);
  for (int i = 0; i < kButtonCount; ++i) {
    const CRect r = ButtonRect(i);
    const NavButton& b = m_buttons[size_t(i)];
    // Raised while hovered, sunken while pressed, flat otherwise; a disabled button is greyed.
    const COLORREF topLeft = b.state == kPressed ? m_crShadow : m_crHighlight;
    const COLORREF bottomRight = b.state == kPressed ? m_crHighlight : m_crShadow;
    if (b.state != kNormal && b.enabled) {
      CPen tl(PS_SOLID, 1, topLeft), br(PS_SOLID, 1, bottomRight);
      CPen* old = pDC->SelectObject(&tl);
      pDC->MoveTo(r.left, r.bottom - 1);
      pDC->LineTo(r.left, r.top);
      pDC->LineTo(r.right - 1, r.top);
      pDC->SelectObject(&br);
      pDC->LineTo(r.right - 1, r.bottom - 1);
      pDC->LineTo(r.left, r.bottom - 1);
      pDC->SelectObject(old);
    }
    // The button's picture (registered under its tool id), else a plain glyph: an arrow for
    // the scroll buttons, a mark for the others.
    if (velmora::afx::DrawCommandImage(*pDC, kFirstToolId + UINT(i), r, b.enabled)) continue;
    CPen glyph(PS_SOLID, 1, b.enabled ? RGB(0, 0, 0) : m_crShadow);
    CPen* old = pDC->SelectObject(&glyph);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (i == kMoveLeft || i == kMoveRight) {
      const int dir = i == kMoveLeft ? -1 : 1;
      // dir -1 puts the point at cx - 2, so the arrow points left; dir 1 points it right.
      const POINT arrow[3] = {{cx - 2 * dir, cy - 4}, {cx + 2 * dir, cy}, {cx - 2 * dir, cy + 4}};
      pDC->Polyline(arrow, 3);
    } else {
      pDC->Rectangle(cx - 3, cy - 3, cx + 4, cy + 4);
    }
    pDC->SelectObject(old);
  }
}

void CKxWndTab::OnPaint() {
  CPaintDC dc(this);
  Draw(&dc);
}

void CKxWndTab::SendLayerItem(int subCode) {
  // Subcodes 0 to 2 select edit, all on and current on; PressButton passes only these. Nothing is
  // sent without a main frame.
  static const UINT kItems[3] = {ID_LAYER_EDIT, ID_LAYER_ALL_ON, ID_LAYER_ONE_ON};
  if (CFrameWnd* frame = gGetMainFrame()) frame->SendMessage(WM_COMMAND, kItems[subCode], 0);
}

void CKxWndTab::PressButton(int i) {
  if (i < 0 || i >= kButtonCount || !m_buttons[size_t(i)].enabled || !m_pOwner) return;
  switch (i) {
    case kEditLayer:
      // The layer page may run a modal loop: the button must not stay pressed behind it.
      m_buttons[size_t(i)].state = kNormal;
      m_nPressed = -1;
      if (m_hWnd) KillTimer(kHoverTimer);
      SendLayerItem(0);
      return;
    case kAllLayerOn: SendLayerItem(1); return;
    case kCurrentLayerOn: SendLayerItem(2); return;
    case kMoveLeft:
      // Raising the offset shifts the tabs left. Since it changes only in steps of 30 from 0, and
      // "Move Right" requires it to be above 0, it stays a non-negative multiple of 30.
      if (CanScrollLeft()) m_nOffset += kScrollStep;
      break;
    case kDeleteLayer:
      // The last layer stays, and the button says so rather than doing nothing.
      if (m_pOwner->DeleteLayer(m_pOwner->GetCurLayerIndex()) < 0 &&
          m_pOwner->GetErrorCode() == CKxTabWnd::kLastLayer)
        ::MessageBoxW(nullptr, L"Can't remove last layer!", L"Layer", MB_OK);
      // The current index is applied again whether or not the delete went through, which reapplies
      // its visibility and lock and the status-bar colour.
      m_pOwner->SetCurLayer(m_pOwner->GetCurLayerIndex());
      // The visible layers changed: the view shows them at once.
      if (CWnd* view = m_pOwner->GetView()) view->Invalidate();
      break;
    case kNewLayer:
      // A new layer is appended, so count - 1 is its index.
      if (m_pOwner->AddLayer(L"") >= 0) m_pOwner->SetCurLayer(m_pOwner->GetLayerCount() - 1);
      if (CWnd* view = m_pOwner->GetView()) view->Invalidate();
      break;
    case kMoveRight:
      if (CanScrollRight()) m_nOffset -= kScrollStep;
      break;
    default: break;
  }
  // The whole strip repaints after a scroll, delete or new layer.
  if (m_hWnd) Invalidate();
}

void CKxWndTab::OnLButtonDown(UINT, CPoint point) {
  const int button = ButtonAt(point);
  if (button >= 0) {
    if (m_buttons[size_t(button)].enabled) {
      // The button is marked pressed before its action runs; the release or the next hover tick
      // restores it.
      m_nPressed = button;
      m_buttons[size_t(button)].state = kPressed;
      Invalidate(FALSE);
      PressButton(button);
    }
  } else if (m_pOwner) {
    // Tabs are hit-tested on their measured widths.
    if (m_bDirty) {
      // If no paint has measured since the last change, a client context measures now so TabAt
      // sees current widths.
      CClientDC dc(this);
      MeasureTabs(&dc);
    }
    const int tab = TabAt(point);
    if (tab >= 0) {
      m_pOwner->SetCurLayer(tab);
      // Switching tabs clears the selection and repaints the view.
      m_pOwner->RefreshView(TRUE);
    }
  }
  Default();
}

void CKxWndTab::OnLButtonUp(UINT, CPoint point) {
  if (m_nPressed >= 0) {
    // A release over the same button leaves it hovered; anywhere else leaves it flat.
    m_buttons[size_t(m_nPressed)].state = ButtonAt(point) == m_nPressed ? kHovered : kNormal;
    m_nPressed = -1;
    Invalidate(FALSE);
  }
  Default();
}

void CKxWndTab::OnMouseMove(UINT, CPoint point) {
  m_ptMouse = point;
  // Each move restarts the same timer id; the tick does the hover work.
  SetTimer(kHoverTimer, kHoverElapse);
  Default();
}

// The pointer left the strip: no button is hovered any more; the next tick says so (it redraws
// the buttons, hides the tip and stops the timer).
LRESULT CKxWndTab::OnMouseLeave(WPARAM, LPARAM) {
  // (-1, -1) lies in no button, so the tick clears every hover.
  m_ptMouse = CPoint(-1, -1);
  // The tick runs at once rather than waiting for the timer.
  OnTimer(kHoverTimer);
  return 0;
}

BOOL CKxWndTab::OnSetCursor(CWnd*, UINT, UINT message) {
  // FALSE leaves the cursor to default handling.
  if (message == WM_MOUSEMOVE) SetTimer(kHoverTimer, kHoverElapse);
  return FALSE;
}

void CKxWndTab::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kHoverTimer) return;
  const int hovered = ButtonAt(m_ptMouse);
  for (int i = 0; i < kButtonCount; ++i) {
    NavButton& b = m_buttons[size_t(i)];
    // The pressed button stays pressed wherever the pointer is, and a disabled button is never
    // shown hovered.
    b.state = i == m_nPressed ? kPressed : (i == hovered && b.enabled ? kHovered : kNormal);
  }
  {
    CClientDC dc(this);
    DrawButtons(&dc);
  }
  ShowTip(hovered);
  // The timer stops once the pointer is off every button; the next move starts it again.
  if (hovered < 0) KillTimer(kHoverTimer);
}

void CKxWndTab::ShowTip(int button) {
  // Tip and status-line work happens only when the hovered button changes.
  if (button == m_nTipButton) return;
  m_nTipButton = button;
  CWnd* view = m_pOwner ? m_pOwner->GetView() : nullptr;
  if (!view) return;
  // The tip window is created on the view the first time it is needed.
  if (!m_tip.GetSafeHwnd() && !m_tip.CreateTipWnd(view)) return;
  // The status line says what the button does while the pointer is on it.
  if (CFrameWnd* frame = gGetMainFrame()) frame->SetHoverCommand(button < 0 ? 0 : kFirstToolId + UINT(button));
  if (button < 0) {
    m_tip.Hide();
    return;
  }
  RECT rc;
  view->GetClientRect(&rc);
  // A greyed button says why, as the toolbars' buttons do.
  CFrameWnd* frame = gGetMainFrame();
  const CString tip =
      frame ? frame->GetButtonTip(kFirstToolId + UINT(button), IsButtonEnabled(button)) : CString();
  // The frame's tip, which also says why a greyed button is off, wins over the fixed table.
  m_tip.SetTipText(tip.IsEmpty() ? CString(ButtonTip(button)) : tip);
  m_tip.SetOffsetToShow(0, -2);
  // The tip is placed at the button's left x, at the view's bottom, lifted 2 pixels.
  m_tip.Show(CPoint(ButtonRect(button).left, rc.bottom));
}

// ---------------------------------------------------------------------------------------------
// The splitter and the layer access

BEGIN_MESSAGE_MAP(CKxTabWnd, CSplitterWnd)
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CDBase* CKxTabWnd::Db() { return gGetDBase(); }
CKXGlobal* CKxTabWnd::Global() { return gGetKXGlobal(); }

BOOL CKxTabWnd::Create(CWnd* pParentWnd, CCreateContext* pContext) {
  // The view class is required; the strip is created here.
  if (!pParentWnd || !pContext || !pContext->m_pNewViewClass) return FALSE;
  if (!CreateStatic(pParentWnd, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  RECT rc;
  pParentWnd->GetClientRect(&rc);
  // The view gets the parent's height less the 20-pixel strip, never below 0.
  if (!CreateView(0, 0, pContext->m_pNewViewClass, CSize(rc.right, std::max(0, int(rc.bottom) - kStripHeight)),
                  pContext))
    return FALSE;
  // The strip takes pane (1, 0)'s id so the splitter treats it as that pane.
  if (!m_tab.Create(this, UINT(IdFromRowCol(1, 0)), RECT{0, 0, rc.right, kStripHeight})) return FALSE;
  SetPane(1, 0, &m_tab);
  ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

void CKxTabWnd::RecalcLayout() {
  CWnd* view = GetPane(0, 0);
  if (!m_hWnd || !view || !m_tab.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  // The client rect is inset by the splitter borders.
  rc.left += m_cxBorder, rc.top += m_cyBorder, rc.right -= m_cxBorder, rc.bottom -= m_cyBorder;
  const int h = m_tab.GetLayoutHeight();
  // A height of 0 (hidden strip) leaves the strip alone; UpdateLayerBar has already shrunk it to
  // nothing.
  if (h > 0) m_tab.MoveWindow(rc.left, rc.bottom - h, std::max(0, int(rc.right) - 2), h, TRUE);
  view->MoveWindow(rc.left, rc.top, std::max(0, int(rc.right) - 2), std::max(0, int(rc.bottom) - h - 2), TRUE);
}

void CKxTabWnd::UpdateLayerBar() {
  if (m_bHidden) {
    // Shown, the strip's layout height is 15, not the 20 it was created with.
    m_tab.SetLayoutHeight(kShownHeight);
    m_bHidden = 0;
  } else {
    m_tab.SetLayoutHeight(0);
    // Hidden, the strip is sized to nothing and the view first gets the whole client area.
    if (m_tab.GetSafeHwnd()) m_tab.MoveWindow(0, 0, 0, 0, TRUE);
    if (CWnd* view = GetPane(0, 0)) {
      RECT rc;
      GetClientRect(&rc);
      view->MoveWindow(&rc, TRUE);
    }
    m_bHidden = 1;
  }
  if (m_tab.GetSafeHwnd()) m_tab.Invalidate();
  RecalcLayout();
}

void CKxTabWnd::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The load reads in the same order: stored word, then hidden flag.
    ar << m_nStored << m_bHidden;
  } else {
    int32_t stored = 0, hidden = 0;
    ar >> stored >> hidden;
    m_nStored = stored;
    // Any nonzero hidden value loads as 1.
    m_bHidden = hidden ? 1 : 0;
  }
}

// Null without a database or for an index the list does not hold.
CLayer* CKxTabWnd::LayerAt(int index) const { return Db() ? Db()->GetLayerAt(index) : nullptr; }

int CKxTabWnd::GetLayerCount() const { return Db() ? Db()->GetLayerCount() : 0; }

int CKxTabWnd::GetCurLayerIndex() const {
  if (!Db()) return 0;
  const int id = Global() ? Global()->GetCurrentLayerID() : -1;
  const int index = Db()->GetLayerIndexByID(id);
  // If the current id matches no layer, this returns the count, one past the last index: with 3
  // layers, 3. LayerAt then gives null for it.
  return index < 0 ? Db()->GetLayerCount() : index;
}

// Copies the lock, visibility, colour and name into the caller's layer; -1 for an index with no
// layer.
int CKxTabWnd::GetLayerAt(int index, CLayer& layer) const {
  const CLayer* src = LayerAt(index);
  if (!src) return -1;
  layer.SetLock(src->IsLocked());
  if (src->IsVisible())
    layer.SetVisible();
  else
    layer.SetInVisible();
  layer.SetColor(src->GetColor());
  layer.SetName(src->GetName());
  return index;
}

int CKxTabWnd::SetLayerAt(int index, const CLayer& layer) {
  CLayer* dst = LayerAt(index);
  if (!dst) return -1;
  // A layer's name, lock, visibility and colour are kept in the drawing: a change is an edit.
  const bool changed = bool(dst->IsLocked()) != bool(layer.IsLocked()) ||
                       bool(dst->IsVisible()) != bool(layer.IsVisible()) ||
                       dst->GetColor() != layer.GetColor() || dst->GetName() != layer.GetName();
  dst->SetLock(layer.IsLocked());
  if (layer.IsVisible())
    dst->SetVisible();
  else
    dst->SetInVisible();
  dst->SetColor(layer.GetColor());
  dst->SetName(layer.GetName());
  // The tab name follows, and the strip measures again before the next paint.
  if (index < int(m_tabNames.size())) m_tabNames[size_t(index)] = layer.GetName();
  m_tab.SetDirty();
  if (changed) dbNotifyChange();
  return index;
}

int CKxTabWnd::SetCurLayer(int index) {
  CLayer* layer = LayerAt(index);
  if (!layer) return -1;
  // Every change of the current layer clears the selection.
  kxClearSelSet(nullptr);
  if (m_bCurLayerOnly)
    for (POSITION pos = Db()->GetLayerList().GetHeadPosition(); pos;) Db()->GetLayerList().GetNext(pos)->SetInVisible();
  // The current layer is always unlocked and visible.
  layer->SetLock(0);
  layer->SetVisible();
  if (Global()) Global()->SetCurrentLayerID(layer->GetID());
  if (CKXStatusBar* bar = gGetStatusBar())
    if (CKxColorButton* button = bar->GetColorButton()) button->SetColor(layer->GetColor());
  m_nCurIndex = index;
  return index;
}

int CKxTabWnd::AddLayer(const CString&) {
  if (!Db()) return -1;
  // The smallest "Page<n>" that no layer is called.
  CString name;
  // With "Page1" and "Page3" taken, the new layer is "Page2".
  for (int n = 1;; ++n) {
    name = CString((L"Page" + std::to_wstring(n)).c_str());
    bool taken = false;
    for (POSITION pos = Db()->GetLayerList().GetHeadPosition(); pos && !taken;)
      taken = Db()->GetLayerList().GetNext(pos)->GetName() == name;
    if (!taken) break;
  }
  auto* layer = new CLayer(name);
  layer->SetColor(0);
  layer->SetLock(0);
  // Hidden like every layer but the current one while only the current layer is shown; shown
  // while all layers are (what is moved onto it must not vanish).
  if (m_bCurLayerOnly)
    layer->SetInVisible();
  else
    layer->SetVisible();
  Db()->AddLayer(layer);
  m_tabNames.push_back(name);
  m_tab.SetDirty();
  // The layer is appended, so its index is count - 1, matching the name just pushed.
  return Db()->GetLayerCount() - 1;
}

int CKxTabWnd::RenameLayer(int index, const CString& name) {
  if (!Db()) return -1;
  // Any layer already holding the name gives -2, including the layer being renamed itself; no
  // database or a bad index gives -1.
  for (POSITION pos = Db()->GetLayerList().GetHeadPosition(); pos;)
    if (Db()->GetLayerList().GetNext(pos)->GetName() == name) return -2;
  CLayer* layer = LayerAt(index);
  if (!layer) return -1;
  layer->SetName(name);
  if (index < int(m_tabNames.size())) m_tabNames[size_t(index)] = name;
  m_tab.SetDirty();
  dbNotifyChange();
  return index;
}

int CKxTabWnd::DeleteLayer(int index) {
  const int count = GetLayerCount();
  // The count is checked first, so with one layer even a valid index gives kLastLayer.
  if (count == 1) {
    m_nErrorCode = kLastLayer;
    return -1;
  }
  CLayer* layer = LayerAt(index);
  if (!layer) {
    m_nErrorCode = kBadIndex;
    return -1;
  }
  // Computed before deleting, because afterwards the deleted layer's id no longer resolves.
  const bool wasCurrent = index == GetCurLayerIndex();
  auto action = std::make_unique<CAction>(1, L"Delete Layer");
  // One action collects every entity on the layer and then the layer itself.
  for (POSITION pos = Db()->GetEntityList().GetHeadPosition(); pos;) {
    CDbEntity* entity = Db()->GetEntityList().GetNext(pos);
    if (entity->GetLayerID() == layer->GetID()) action->AddDelEnt(entity);
  }
  action->AddDelLayer(layer);
  // The manager does the action on the database; without a database nothing was deleted.
  if (kxInsertActionIntoManager(action.release()) < 0) {
    m_nErrorCode = kDeleteFailed;
    return -1;
  }
  if (wasCurrent) {
    // The layer before it becomes current; when the first one went, the one that followed it
    // (now first) does, so the current index never points past the list.
    const int next = index > 0 ? index - 1 : 0;
    m_nCurIndex = next;
    if (Global()) Global()->SetCurrentLayerID(Db()->GetLayerIDByIndex(next));
  } else {
    // Otherwise the index is read again from the current id, because layers after the removed one
    // move down by one.
    m_nCurIndex = GetCurLayerIndex();
  }
  // The tab name at the same index is removed, keeping names in list order.
  if (index < int(m_tabNames.size())) m_tabNames.erase(m_tabNames.begin() + index);
  m_tab.SetDirty();
  return index;
}

void CKxTabWnd::ResetLayers() {
  m_tabNames.clear();
  int usable = -1, i = 0;
  if (Db())
    for (POSITION pos = Db()->GetLayerList().GetHeadPosition(); pos; ++i) {
      const CLayer* layer = Db()->GetLayerList().GetNext(pos);
      m_tabNames.push_back(layer->GetName());
      // usable is the first visible, unlocked layer, or -1 if there is none.
      if (usable < 0 && layer->IsVisible() && !layer->IsLocked()) usable = i;
    }
  m_tab.SetDirty();
  // The layers stay exactly as the drawing holds them: the first visible, unlocked layer
  // becomes current without hiding the others, and the mode follows what is shown, as the
  // layer list sets it. Only a drawing without such a layer has its first one made usable.
  m_bCurLayerOnly = 0;
  SetCurLayer(usable >= 0 ? usable : 0);
  int visible = 0;
  if (Db())
    for (POSITION pos = Db()->GetLayerList().GetHeadPosition(); pos;)
      if (Db()->GetLayerList().GetNext(pos)->IsVisible()) ++visible;
  // With 3 layers, 2 of them visible, the mode is 0; with one or none visible, it is 1.
  m_bCurLayerOnly = visible < 2 ? 1 : 0;
  // SetCurLayer already cleared the selection, so only the strip repaints.
  RefreshView(FALSE);
}

void CKxTabWnd::RefreshView(BOOL bClearSelection) {
  if (bClearSelection) {
    kxClearSelSet(nullptr);
    // The view repaints only when the selection is cleared.
    if (CWnd* view = GetPane(0, 0)) view->Invalidate();
  }
  if (m_tab.GetSafeHwnd()) m_tab.Invalidate();
}

// The base handler is not called, so a click on the splitter itself does nothing.
void CKxTabWnd::OnLButtonDown(UINT, CPoint) {}

// The base handler is not called, so the splitter never sets its own cursor.
BOOL CKxTabWnd::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
