/*
 * Builds a four-pane status bar whose first pane holds an edit box for typed values and whose
 * right end holds a colour button, and keeps both children placed as the bar resizes. Create makes
 * the base bar, the panes, the edit and then the button, and stops at the first failure. OnSize
 * places the two children. GetPaneTextRect trims the text of the panes they cover so that it stops
 * 4 pixels short of them.
 */
#include "platform/panlet/KXStatusBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CKXStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(CKXStatusBar, CStatusBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
constexpr int kColorWidth = 40;
}

BOOL CKXStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!CStatusBar::Create(pParentWnd, dwStyle, nID)) return FALSE;
  const UINT panes[kPanes] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
  if (!SetIndicators(panes, kPanes)) return FALSE;
  if (!m_keyIn.Create(WS_CHILD | WS_BORDER, RECT{0, 2, kKeyInWidth, kHeight - 2}, this, kKeyInID))
    return FALSE;
  // GetKeyInWnd looks the window up from this handle rather than from m_keyIn, so it reaches
  // whichever object has subclassed the edit.
  m_hKeyIn = m_keyIn.GetSafeHwnd();
  if (!m_color.Create(this, kColorButtonID, RECT{0, 2, kColorWidth, kHeight - 2})) return FALSE;
  return TRUE;
}

void CKXStatusBar::OnSize(UINT, int cx, int) {
  // The colour button keeps to the right end.
  if (m_color.GetSafeHwnd()) m_color.MoveWindow(std::max(0, cx - kColorWidth - 2), 2, kColorWidth, kHeight - 4);
  // The key-in window ends where the prompt pane does, the prompt's text before it.
  if (CWnd* keyIn = GetKeyInWnd()) {
    const CRect prompt = GetPaneRect(0);
    // The edit's right edge sits 4 pixels inside pane 0's right edge: with a right edge of 500 it
    // starts at 296, and at 0 when the pane is narrower than 204.
    keyIn->MoveWindow(std::max(0, int(prompt.right) - kKeyInWidth - 4), 2, kKeyInWidth,
                      kHeight - 4);
  }
}

CRect CKXStatusBar::GetPaneTextRect(int nIndex) const {
  CRect r = CStatusBar::GetPaneTextRect(nIndex);
  const HWND cover = nIndex == 0                ? m_hKeyIn
                     : nIndex == GetCount() - 1 ? m_color.GetSafeHwnd()
                                                : nullptr;
  // Without a covering child, with the child hidden or with an empty pane, the base rectangle is
  // returned as it is.
  if (!cover || !::IsWindowVisible(cover) || r.IsRectEmpty()) return r;
  CRect at;
  ::GetWindowRect(cover, &at);
  ScreenToClient(&at);
  // With a pane of 10..300 and a cover starting at 250, the text ends at 246; a cover at or left
  // of the pane's left edge gives zero width, never negative.
  r.right = std::max(r.left, std::min(int(r.right), int(at.left) - 4));
  return r;
}
