// CQtPainterDC: a device context over a QPainter. Pens, brushes and the mix mode are taken from
// the CDC state before each primitive; R2_NOTXORPEN and R2_XORPEN map to the painter's XOR raster
// operation so rubber bands drawn twice leave the picture as it was.
#pragma once

#include "platform/afx/DC.h"

#include <QFont>

class QPainter;

namespace velmora::qtwin {

class CQtPainterDC : public CDC {
 public:
  // The painter must outlive this context and be active; dpi is what LOGPIXELSX/Y report.
  CQtPainterDC(QPainter& painter, int width, int height, int dpi = 96);

 protected:
  BOOL DoLineTo(CPoint from, CPoint to) override;
  BOOL DoPolyline(const POINT* lpPoints, int nCount) override;
  BOOL DoPolyBezier(const POINT* lpPoints, int nCount) override;
  BOOL DoEllipse(const CRect& rect) override;
  BOOL DoRectangle(const CRect& rect) override;
  COLORREF DoSetPixel(CPoint p, COLORREF crColor) override;
  int DoGetDeviceCaps(int nIndex) const override;
  BOOL DoTextOut(CPoint p, const wchar_t* text, int nCount) override;
  BOOL DoTextOutUp(CPoint p, const wchar_t* text, int nCount) override;
  BOOL DoFillSolidRect(const CRect& rect, COLORREF crColor) override;
  CSize DoGetTextExtent(const wchar_t* text, int nCount) const override;
  BOOL DoDrawImage(int x, int y, int cx, int cy, const uint32_t* argb) override;

 private:
  // Pen, brush and composition for the next primitive.
  void Prepare(bool fill);
  // The selected font for the next text (the painter's own while none is selected).
  void PrepareFont() const;

  QPainter& m_painter;
  int m_width, m_height, m_dpi;
  mutable bool m_fontSet = false;  // a selected font was given to the painter
  mutable LOGFONTW m_font{};       // the one it was given
};

// The toolkit's nearest font to what a font asks for: the face (the toolkit picks the nearest
// of its kind for a face it does not have), the character cell's height (or the characters'
// alone for a negative height) and average width in pixels, weight, italic, underline and
// strike-out. The family bits only hint at a kind for an unknown face ("modern", a stroke
// width, has no toolkit hint and leaves the face to decide).
QFont ToQFont(const LOGFONTW& lf);

// Pictures decode through Qt's image readers (its GIF reader among them).
void InstallQtPictureDecoder();

}  // namespace velmora::qtwin
