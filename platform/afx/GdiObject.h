// Drawing tools that a device context selects: pens, brushes and fonts. They carry their attributes
// only; a device context reads them when it draws.
#pragma once

#include "platform/afx/Object.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinTypes.h"

class CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)

 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  ~CGdiObject() override = default;

  // Created: a Create call (or the constructor with attributes) succeeded and no DeleteObject since.
  BOOL IsCreated() const { return m_bCreated; }
  BOOL DeleteObject();

 protected:
  BOOL m_bCreated = FALSE;
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)

 public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  // Styles PS_SOLID..PS_NULL; a negative width or an unknown style fails.
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);

  int GetStyle() const { return m_nStyle; }
  int GetWidth() const { return m_nWidth; }
  COLORREF GetColor() const { return m_crColor; }

 private:
  int m_nStyle = PS_SOLID;
  int m_nWidth = 1;
  COLORREF m_crColor = 0;
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)

 public:
  CBrush() = default;
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  BOOL CreateSolidBrush(COLORREF crColor);
  // A brush that fills nothing (outline-only ellipses and rectangles).
  BOOL CreateHollowBrush();

  UINT GetStyle() const { return m_nStyle; }
  COLORREF GetColor() const { return m_crColor; }

 private:
  UINT m_nStyle = BS_SOLID;
  COLORREF m_crColor = RGB(255, 255, 255);
};

// A font: what it asks for (LOGFONTW); the device that draws text with it finds the nearest
// font it has (a face it does not have gives way to the nearest of its kind).
class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)

 public:
  CFont() = default;
  // Fails for a face name that does not fit LF_FACESIZE - 1 characters, a height or width
  // beyond 16384 pixels or a weight outside 0..1000.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename);
  BOOL CreateFontIndirect(const LOGFONTW* lpLogFont);
  // What the font asks for; FALSE before it was created.
  BOOL GetLogFont(LOGFONTW* pLogFont) const;
  const LOGFONTW& LogFont() const { return m_font; }

 private:
  LOGFONTW m_font{};
};
