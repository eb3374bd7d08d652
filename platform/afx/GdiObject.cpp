/*
 * Records the attributes of pens, brushes and fonts after checking their ranges. Nothing is
 * allocated here; m_bCreated alone marks an object as usable until DeleteObject clears it.
 */
#include "platform/afx/GdiObject.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)

BOOL CGdiObject::DeleteObject() {
  // Returns whether the object had been created, so a second DeleteObject returns FALSE.
  const BOOL was = m_bCreated;
  m_bCreated = FALSE;
  return was;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  // On failure the earlier attributes and the created state are left unchanged.
  if (nPenStyle < PS_SOLID || nPenStyle > PS_NULL || nWidth < 0) return FALSE;
  m_nStyle = nPenStyle;
  m_nWidth = nWidth;
  m_crColor = crColor;
  m_bCreated = TRUE;
  return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
  m_nStyle = BS_SOLID;
  m_crColor = crColor;
  m_bCreated = TRUE;
  return TRUE;
}

BOOL CBrush::CreateHollowBrush() {
  // The colour is left as it was.
  m_nStyle = BS_NULL;
  m_bCreated = TRUE;
  return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename) {
  // Zero-filled, so the face name copied below stays terminated, as at most LF_FACESIZE - 1
  // characters are copied. A null face name leaves it empty.
  LOGFONTW lf{};
  lf.lfHeight = nHeight;
  lf.lfWidth = nWidth;
  lf.lfEscapement = nEscapement;
  lf.lfOrientation = nOrientation;
  lf.lfWeight = nWeight;
  lf.lfItalic = bItalic;
  lf.lfUnderline = bUnderline;
  lf.lfStrikeOut = cStrikeOut;
  lf.lfCharSet = nCharSet;
  lf.lfOutPrecision = nOutPrecision;
  lf.lfClipPrecision = nClipPrecision;
  lf.lfQuality = nQuality;
  lf.lfPitchAndFamily = nPitchAndFamily;
  const size_t n = lpszFacename ? std::wcslen(lpszFacename) : 0;
  if (n >= size_t(LF_FACESIZE)) return FALSE;
  if (n) std::wmemcpy(lf.lfFaceName, lpszFacename, n);
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont) {
  constexpr int kMaxPixels = 16384;
  if (!lpLogFont || lpLogFont->lfHeight < -kMaxPixels || lpLogFont->lfHeight > kMaxPixels ||
      lpLogFont->lfWidth < 0 || lpLogFont->lfWidth > kMaxPixels || lpLogFont->lfWeight < 0 ||
      lpLogFont->lfWeight > 1000)
    return FALSE;
  bool ended = false;
  // A face name array with no terminator anywhere is refused, so reading it as a string stays
  // inside the array.
  for (wchar_t c : lpLogFont->lfFaceName) ended = ended || c == L'\0';
  if (!ended) return FALSE;
  m_font = *lpLogFont;
  m_bCreated = TRUE;
  return TRUE;
}

BOOL CFont::GetLogFont(LOGFONTW* pLogFont) const {
  if (!m_bCreated || !pLogFont) return FALSE;
  *pLogFont = m_font;
  return TRUE;
}
