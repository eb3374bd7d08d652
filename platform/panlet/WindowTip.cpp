/*
 * Shows a child tip window that sizes itself to its text, one line per '\n'. The text, offset,
 * shown flag and placed point live in members whether or not a window exists, so SetTipText and
 * Show work before CreateTipWnd and simply skip the window calls. Show measures the lines and
 * OnPaint draws them with the same Lines split and line heights, so the size and the drawing
 * agree.
 */
#include "platform/panlet/WindowTip.h"

#include "platform/afx/PaintDC.h"

#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CWindowTip, CWnd)

BEGIN_MESSAGE_MAP(CWindowTip, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
constexpr int kPadding = 3;

// The text's lines: a tip may say why on a line of its own.
std::vector<std::wstring> Lines(const CString& text) {
  std::vector<std::wstring> lines;
  const std::wstring s = text.GetString();
  size_t start = 0;
  // A trailing newline yields an empty last line: "a\nb\n" gives "a", "b" and "" and so adds one
  // line height in Show.
  for (size_t nl; (nl = s.find(L'\n', start)) != std::wstring::npos; start = nl + 1)
    lines.push_back(s.substr(start, nl - start));
  lines.push_back(s.substr(start));
  return lines;
}
}

CWindowTip::~CWindowTip() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CWindowTip::CreateTipWnd(CWnd* pParentWnd) {
  // A second creation is refused while a window exists.
  if (!pParentWnd || !pParentWnd->GetSafeHwnd() || m_hWnd) return FALSE;
  return Create(L"VelmoraTip", L"", WS_CHILD, RECT{0, 0, 0, 0}, pParentWnd, 0);
}

void CWindowTip::SetOffsetToShow(int dx, int dy) { m_offset = CPoint(dx, dy); }

void CWindowTip::SetTipText(const CString& text) {
  m_text = text;
  if (!m_hWnd) return;
  if (m_bShown)
    Show(CPoint(m_at.x - m_offset.x, m_at.y - m_offset.y));  // resized to the new text
  else
    Invalidate();
}

void CWindowTip::Show(CPoint point) {
  m_at = CPoint(point.x + m_offset.x, point.y + m_offset.y);
  m_bShown = TRUE;
  if (!m_hWnd) return;
  CClientDC dc(this);
  int w = 0, h = 0;
  for (const std::wstring& line : Lines(m_text)) {
    const CSize extent = dc.GetTextExtent(line.c_str());
    w = std::max(w, int(extent.cx));
    h += int(extent.cy);
  }
  w += 2 * kPadding, h += 2 * kPadding;
  // A negative vertical offset lifts the tip above the point.
  const int x = m_at.x;
  // Example: at y 100 with a height of 38, the top goes to 62, so the tip's bottom touches the
  // point.
  const int y = m_offset.y < 0 ? m_at.y - h : m_at.y;
  MoveWindow(x, y, w, h, TRUE);
  ShowWindow(SW_SHOW);
  Invalidate();
}

void CWindowTip::Hide() {
  m_bShown = FALSE;
  // The flag is cleared even without a window, so IsShown agrees with what a later window would
  // do.
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CWindowTip::OnPaint() {
  CPaintDC dc(this);
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, RGB(255, 255, 225));
  dc.SetBkMode(TRANSPARENT);
  int y = kPadding;
  for (const std::wstring& line : Lines(m_text)) {
    dc.TextOut(kPadding, y, line.c_str());
    y += int(dc.GetTextExtent(line.c_str()).cy);
  }
}
