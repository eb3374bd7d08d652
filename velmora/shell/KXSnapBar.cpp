/*
 * Builds the snap toolbar from a fixed slot table. Create reserves each toolbar slot as a
 * separator, widens it to fit its label in the bar's font, and lays a self-painted CSnapButton
 * over the slot's rectangle. A button keeps its own check value and repaints only when that value
 * changes. A left-button release sends the button's id as WM_COMMAND to the top-level parent,
 * which decides the new state and sets it back through CKXSnapBar::SetCheck. Initial checks come
 * from the settings' snap flag word, one bit per snap kind, and from the navigation flag.
 */
#include "velmora/shell/KXSnapBar.h"
#include "velmora/commands/CommandIds.h"

#include "platform/afx/DocView.h"
#include "platform/afx/PaintDC.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSnapButton, CWnd)
IMPLEMENT_DYNAMIC(CKXSnapBar, CToolBar)

BEGIN_MESSAGE_MAP(CSnapButton, CWnd)
ON_WM_LBUTTONUP()
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CSnapButton::Create(LPCWSTR label, const RECT& rect, CWnd* parent, UINT nID, bool checkBox) {
  m_bCheckBox = checkBox;
  // A window class of its own: the button paints its box, tick and label itself (a toolkit
  // push button in its place would show neither the label's check state nor, sized as a bar
  // slot, the label).
  return CWnd::Create(L"VelmoraSnapButton", label, WS_CHILD | WS_VISIBLE, rect, parent, nID);
}

void CSnapButton::SetCheck(int check) {
  // An unchanged value returns early, so repeated sets from the frame cause no repaint.
  if (check == m_nCheck) return;
  m_nCheck = check;
  // The value is stored even before the window exists; only an existing window is invalidated.
  if (m_hWnd) Invalidate();
}

void CSnapButton::Click() {
  // A button whose window is not created, or which is disabled, sends nothing.
  if (!m_hWnd || !IsWindowEnabled()) return;
  // The command goes to the top-level window, not to the toolbar; the comparison keeps a button
  // that is its own top-level window from sending to itself.
  if (CWnd* top = GetTopLevelParent(); top && top != this) top->SendMessage(WM_COMMAND, GetDlgCtrlID(), 0);
}

void CSnapButton::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, RGB(240, 240, 240));
  dc.SetBkMode(TRANSPARENT);
  if (CFont* font = GetFont()) dc.SelectObject(font);
  CString label;
  GetWindowText(label);
  // A client rect starts at 0, so mid is half the height: for a 22-pixel control, mid is 11, the
  // box spans y 5 to 17, and the text top is at 5.
  const int mid = rc.bottom / 2;
  if (!m_bCheckBox) {
    dc.Rectangle(rc.left, rc.top, rc.right, rc.bottom);
    const int w = int(dc.GetTextExtent(label.GetString()).cx);
    // The label is centred but never starts left of x 2: a 66-pixel control with 30-pixel text
    // puts the text at x 18.
    dc.TextOut(std::max(2, (int(rc.right) - w) / 2), mid - 6, label.GetString());
    return;
  }
  // The 12-pixel box spans x 2 to 14, leaving room before the label at kLabelLeft (18).
  dc.Rectangle(2, mid - 6, 14, mid + 6);
  if (m_nCheck) {
    const POINT tick[3] = {{4, mid}, {7, mid + 3}, {12, mid - 4}};
    dc.Polyline(tick, 3);
  }
  dc.TextOut(kLabelLeft, mid - 6, label.GetString());
}

int CSnapButton::NeededWidth(CDC& dc, LPCWSTR label, bool checkBox) {
  // A few pixels to spare after a check box's label; a button's frame and room on both sides.
  const int text = int(dc.GetTextExtent(label).cx);
  // A 30-pixel label needs 18 + 30 + 4 = 52 pixels as a check box and 30 + 12 = 42 pixels as a
  // push button.
  return checkBox ? kLabelLeft + text + 4 : text + 12;
}

void CSnapButton::OnLButtonUp(UINT, CPoint) {
  Click();
  // After the command is sent, the default window procedure still sees the release.
  Default();
}

const std::array<CKXSnapBar::Slot, CKXSnapBar::kControlCount>& CKXSnapBar::Slots() {
  // Entry i is toolbar slot i. The width is the slot's minimum, and the bit is the mask tested
  // against the settings' snap flag word.
  static const std::array<Slot, kControlCount> slots = {{
      {ID_SNAP_END, L"End", 56, 0x1},
      {ID_SNAP_NEAR, L"Near", 66, 0x2},
      {ID_SNAP_POINT, L"Point", 46, 0x4},
      {ID_SNAP_MID, L"Mid", 66, 0x8},
      {ID_SNAP_CENTER, L"Center", 66, 0x10},
      {ID_SNAP_INTER, L"Inter", 66, 0x20},
      {ID_SNAP_PERP, L"Perp", 66, 0x40},
      {ID_SNAP_TAN, L"Tan", 66, 0x80},
      {ID_SNAP_QUAD, L"Quad", 76, 0x100},
      {ID_SNAP_GRID, L"Grid", 66, 0x400},
      {ID_SNAP_GUIDELINE, L"Guidline", 66, 0x800},
      {ID_SNAP_ALL, L"All", 56, 0},
      {ID_SNAP_NAVIGATE, L"Navigate", 86, 0},
  }};
  return slots;
}

// Linear search: "All", "Navigate" and unknown ids all give 0.
UINT CKXSnapBar::SnapBit(UINT id) {
  for (const Slot& s : Slots())
    if (s.id == id) return s.bit;
  return 0;
}

BOOL CKXSnapBar::Create(CFrameWnd* pFrame) {
  CKXGlobal* global = gGetKXGlobal();
  if (!pFrame || !global) return FALSE;
  // The style lacks WS_VISIBLE, so the bar starts hidden, and its zero rect is left for the
  // frame's layout to size.
  if (!CreateEx(pFrame, TBSTYLE_FLAT, WS_CHILD | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0), kBarID))
    return FALSE;
  // The slots are created without ids; SetButtonInfo below gives each one its id and width.
  if (!LoadBitmap(kBitmapID) || !SetButtons(nullptr, kSlotCount)) return FALSE;
  const auto& slots = Slots();
  // Height 10 and width 6. If creation fails, the IsCreated checks below skip selecting the font.
  m_font.CreateFont(10, 6, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | DEFAULT_PITCH, L"MS Sans Serif");
  {
    // Measured in the font the controls paint with.
    CClientDC dc(this);
    if (m_font.IsCreated()) dc.SelectObject(&m_font);
    for (int i = 0; i < kControlCount; ++i) {
      const Slot& s = slots[size_t(i)];
      // "All" and "Navigate" reach 10 pixels past their slots (below).
      const int extra = s.id == ID_SNAP_ALL || s.id == ID_SNAP_NAVIGATE ? 10 : 0;
      // "All" is measured as a push button and every other control as a check box. The 10 pixels
      // by which "All" and "Navigate" overhang their slots are subtracted, so the slot grows only
      // by what the control itself cannot cover.
      const int need = CSnapButton::NeededWidth(dc, s.label, s.id != ID_SNAP_ALL) - extra;
      // A separator slot draws nothing itself and takes the given width, which is the table width
      // or the measured need, whichever is larger.
      SetButtonInfo(i, s.id, TBBS_SEPARATOR, std::max(s.width, need));
    }
  }
  const UINT flags = global->GetSnapFlag();
  for (int i = 0; i < kControlCount; ++i) {
    const Slot& s = slots[size_t(i)];
    CRect r;
    // This reads the slot rectangles only after every width has been set, so it must stay after
    // the measuring loop.
    GetItemRect(i, &r);
    const bool checkBox = s.id != ID_SNAP_ALL;
    if (s.id == ID_SNAP_ALL) r.right += 10;
    // "Navigate" moves 30 pixels right and grows by 10 pixels.
    if (s.id == ID_SNAP_NAVIGATE) r.left += 30, r.right += 40;
    if (!m_controls[size_t(i)].Create(s.label, r, this, s.id, checkBox)) return FALSE;
    // Only snap kinds, which have a nonzero bit, start from the flag word; "All" stays unchecked.
    if (s.bit) m_controls[size_t(i)].SetCheck((flags & s.bit) ? 1 : 0);
    if (s.id == ID_SNAP_NAVIGATE) m_controls[size_t(i)].SetCheck(global->IsNavigation() ? 1 : 0);
  }
  if (m_font.IsCreated()) {
    // This passes FALSE, so no redraw happens here; the buttons read their font on each paint
    // through GetFont.
    SetFont(&m_font, FALSE);
    for (CSnapButton& control : m_controls) control.SetFont(&m_font, FALSE);
  }
  return TRUE;
}

CSnapButton* CKXSnapBar::GetControl(UINT id) {
  for (int i = 0; i < kControlCount; ++i)
    if (Slots()[size_t(i)].id == id && m_controls[size_t(i)].GetSafeHwnd()) return &m_controls[size_t(i)];
  return nullptr;
}

void CKXSnapBar::SetCheck(UINT id, int check) {
  if (CSnapButton* b = GetControl(id)) b->SetCheck(check);
}

int CKXSnapBar::GetCheck(UINT id) const {
  for (int i = 0; i < kControlCount; ++i)
    if (Slots()[size_t(i)].id == id) return m_controls[size_t(i)].GetCheck();
  return 0;
}
