/*
 * Draws a ruler bar that shows either a numbered scale set through SetScale or, without a usable
 * one, plain pixel ticks, plus a red mark at the cursor. The setters repaint only when a value
 * changes and only while the bar is visible. MajorStep picks the spacing of the numbers and Label
 * formats them. A left-button drag is passed to the handler as begin, moves, and then a drop or a
 * cancel, with the mouse captured in between.
 */
#include "platform/panlet/RuleBar.h"

#include "platform/afx/PaintDC.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_DYNAMIC(CKxRuleBar, CControlBar)

BEGIN_MESSAGE_MAP(CKxRuleBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CKxRuleBar::Create(CWnd* pParentWnd, BOOL bHorizontal, UINT nID, PaperSizeGetter getter) {
  m_bHorizontal = bHorizontal ? TRUE : FALSE;
  m_getter = getter;
  return CreateBar(pParentWnd, WS_CHILD | WS_VISIBLE | (bHorizontal ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT), nID,
                   L"VelmoraRuler");
}

void CKxRuleBar::DrawMouse(int pos) {
  // An unchanged position costs no repaint; OnPaint fills the whole bar, so no erase is asked for.
  if (pos == m_nMouse) return;
  m_nMouse = pos;
  if (IsEnabled()) Invalidate(FALSE);
}

void CKxRuleBar::SetOffset(int offset) {
  if (offset == m_nOffset) return;
  m_nOffset = offset;
  if (IsEnabled()) Invalidate();
}

BOOL CKxRuleBar::GetPaperSize(double* width, double* height) const {
  // Without a getter, or with a null out pointer, the result is FALSE and the getter is not
  // called.
  return m_getter && width && height ? m_getter(width, height) : FALSE;
}

void CKxRuleBar::SetScale(double valueAtOrigin, double valuePerPixel) {
  if (valueAtOrigin == m_atOrigin && valuePerPixel == m_perPixel) return;
  m_atOrigin = valueAtOrigin;
  m_perPixel = valuePerPixel;
  if (IsEnabled()) Invalidate();
}

double CKxRuleBar::MajorStep(double valuePerPixel) {
  // Example: 0.03 per pixel wants 1.8 between numbers, the decade is 1, and the result is 2. A
  // negative scale is measured by its size.
  const double want = std::fabs(valuePerPixel) * kMinLabelGap;
  // Zero, NaN, infinite and extreme scales give 0, which DrawScale treats as no scale.
  if (!std::isfinite(want) || want <= 0.0 || want > 1e30 || want < 1e-30) return 0.0;
  const double decade = std::pow(10.0, std::floor(std::log10(want)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * decade >= want * (1 - 1e-9)) return m * decade;
  return 10.0 * decade;
}

CString CKxRuleBar::Label(double value, double step) {
  // As many decimals as the step needs, none for whole steps.
  const int decimals = step >= 1.0 ? 0 : std::min(9, int(std::ceil(-std::log10(step) - 1e-9)));
  // A residue such as -1e-17 is snapped to zero, so it prints "0.0" rather than "-0.0".
  if (std::fabs(value) < step * 1e-6) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return CString::FromUtf8(text);
}

CSize CKxRuleBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  // Only the thickness is fixed; the length is 0 and left to the frame.
  return bHorz ? CSize(0, kThickness) : CSize(kThickness, 0);
}

void CKxRuleBar::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, RGB(240, 240, 240));
  const int length = m_bHorizontal ? rc.right : rc.bottom;
  if (DrawScale(dc, length)) {
    DrawMouseMark(dc);
    return;
  }
  // Without a scale: ticks every 10 pixels from the view's origin, long ones every 50.
  const int start = ((m_nOffset % 10) + 10) % 10;
  for (int at = start; at < length; at += 10) {
    // Multiples of 50 from the origin get the long tick; a negative multiple also leaves remainder
    // 0.
    const int tick = ((at - m_nOffset) % 50 == 0) ? kThickness / 2 : kThickness / 4;
    if (m_bHorizontal) {
      dc.MoveTo(at, kThickness - tick);
      dc.LineTo(at, kThickness);
    } else {
      dc.MoveTo(kThickness - tick, at);
      dc.LineTo(kThickness, at);
    }
  }
  DrawMouseMark(dc);
}

BOOL CKxRuleBar::DrawScale(CDC& dc, int length) {
  const double step = MajorStep(m_perPixel);
  if (step <= 0.0) return FALSE;
  // Pixel p shows the value m_atOrigin + (p - offset) * perPixel; ticks at tenths of a step.
  const double minor = step / 10.0;
  // These are the values at pixel 0 and at the far end; they are sorted next because a negative
  // scale reverses them.
  const double first = m_atOrigin - m_nOffset * m_perPixel, last = first + length * m_perPixel;
  const double lo = std::min(first, last), hi = std::max(first, last);
  // Ticks are indexed by k so that each tick value is an exact multiple k * minor; every tenth one
  // falls on a step and is numbered.
  const long long k0 = (long long)std::floor(lo / minor), k1 = (long long)std::ceil(hi / minor);
  // More than about four ticks per pixel falls back to plain ticks, which also bounds the loop.
  if (k1 - k0 > 4 * length + 10) return FALSE;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(40, 40, 40));
  for (long long k = k0; k <= k1; ++k) {
    const double value = double(k) * minor;
    const int at = int(std::lround((value - m_atOrigin) / m_perPixel)) + m_nOffset;
    if (at < 0 || at >= length) continue;
    // C++ remainders of negative k are negative but still zero on multiples, so ticks left of zero
    // are classed correctly.
    const bool major = k % 10 == 0, half = k % 5 == 0;
    const int tick = major ? kThickness - 2 : half ? kThickness / 3 : kThickness / 5;
    if (m_bHorizontal) {
      dc.MoveTo(at, kThickness - tick);
      dc.LineTo(at, kThickness);
    } else {
      dc.MoveTo(kThickness - tick, at);
      dc.LineTo(kThickness, at);
    }
    if (!major) continue;
    const CString text = Label(value, step);
    if (m_bHorizontal) {
      dc.TextOut(at + 2, 0, text.GetString());
    } else {
      // Turned on its side, reading upwards from just above the tick, as the horizontal
      // ruler's numbers read rightwards from theirs.
      const int width = int(dc.GetTextExtent(text.GetString(), text.GetLength()).cx);
      dc.TextOutUp(1, at - 2 - width, text.GetString());
    }
  }
  return TRUE;
}

void CKxRuleBar::DrawMouseMark(CDC& dc) {
  // A negative position means no mark; -1 is the value that DrawMouse sets for this.
  if (m_nMouse >= 0) {
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&red);
    if (m_bHorizontal) {
      dc.MoveTo(m_nMouse, 0);
      dc.LineTo(m_nMouse, kThickness);
    } else {
      dc.MoveTo(0, m_nMouse);
      dc.LineTo(kThickness, m_nMouse);
    }
    dc.SelectObject(old);
  }
}

POINT CKxRuleBar::ToScreen(CPoint point) const {
  POINT p{point.x, point.y};
  ClientToScreen(&p);
  return p;
}

void CKxRuleBar::OnLButtonDown(UINT, CPoint point) {
  if (!m_onDrag || m_bDragging) return;
  // When the handler refuses, there is no capture and no dragging state, so later moves and the
  // release are ignored.
  if (!m_onDrag(kDragBegin, ToScreen(point))) return;
  m_bDragging = TRUE;
  // The moves and the release come here wherever the pointer goes until the button is let go.
  ::SetCapture(m_hWnd);
}

void CKxRuleBar::OnMouseMove(UINT, CPoint point) {
  if (!m_bDragging) return;
  // When the capture has moved to another window, the drag is cancelled once and the flag is
  // cleared, so further moves are ignored.
  if (::GetCapture() != m_hWnd) {
    m_bDragging = FALSE;
    if (m_onDrag) m_onDrag(kDragCancel, ToScreen(point));
    return;
  }
  if (m_onDrag) m_onDrag(kDragMove, ToScreen(point));
}

void CKxRuleBar::OnLButtonUp(UINT, CPoint point) {
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  // It is a drop only if the capture lasted to the release; otherwise the handler hears a cancel.
  const bool captured = ::GetCapture() == m_hWnd;
  if (captured) ::ReleaseCapture();
  if (m_onDrag) m_onDrag(captured ? kDragDrop : kDragCancel, ToScreen(point));
}
