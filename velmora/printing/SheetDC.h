// Device contexts that stand between the drawing and a printed sheet.
//
// CInkProbeDC draws nothing: it tells whether anything drawn into it would leave ink on a sheet
// of its size, so that a print run can leave out the sheets that would come out blank.
//
// CPrintPenDC passes every primitive on to the printer's context with each pen at least a given
// width: a pen of one device pixel is a hairline on a printer (a few hundredths of a millimetre)
// and prints pale or not at all.
#pragma once

#include "platform/afx/DC.h"

#include <array>
#include <vector>

class CInkProbeDC : public CDC {
  DECLARE_DYNAMIC(CInkProbeDC)

 public:
  // A sheet of width x height device pixels at dpi dots per inch.
  CInkProbeDC(int width, int height, int dpi);

  // Whether anything drawn so far reaches into the sheet in a colour other than the paper's.
  BOOL HasInk() const { return m_bInk; }
  void Reset() { m_bInk = FALSE; }

 protected:
  BOOL DoLineTo(CPoint from, CPoint to) override;
  BOOL DoPolyline(const POINT* lpPoints, int nCount) override;
  BOOL DoPolyBezier(const POINT* lpPoints, int nCount) override;
  BOOL DoEllipse(const CRect& rect) override;
  BOOL DoRectangle(const CRect& rect) override;
  COLORREF DoSetPixel(CPoint p, COLORREF crColor) override;
  int DoGetDeviceCaps(int nIndex) const override;
  BOOL DoTextOut(CPoint p, const wchar_t* text, int nCount) override;
  BOOL DoFillSolidRect(const CRect& rect, COLORREF crColor) override;
  BOOL DoDrawImage(int x, int y, int cx, int cy, const uint32_t* argb) override;

 private:
  // Whether the current pen leaves ink (not a null pen, not the paper's colour, a mix mode
  // that paints).
  bool PenInks() const;
  bool SegmentMeets(double x0, double y0, double x1, double y1) const;
  bool BoxMeets(double x0, double y0, double x1, double y1) const;
  // The inside of an ellipse or rectangle with the current brush (its box, near enough).
  void Fill(const CRect& rect);
  using Points = std::vector<std::array<double, 2>>;
  // A run of segments in the current pen (one point: a dot).
  void Outline(const Points& pts);

  int m_nWidth, m_nHeight, m_nDpi;
  BOOL m_bInk = FALSE;
};

class CPrintPenDC : public CDC {
  DECLARE_DYNAMIC(CPrintPenDC)

 public:
  // target must outlive this context; minWidth in the target's device pixels.
  CPrintPenDC(CDC& target, int minWidth);
  ~CPrintPenDC() override;

  // The pen width of millimetres on a device of dpi dots per inch (at least one pixel).
  static int PenPixels(double millimetres, int dpi);

 protected:
  BOOL DoMoveTo(CPoint p) override;
  BOOL DoLineTo(CPoint from, CPoint to) override;
  BOOL DoPolyline(const POINT* lpPoints, int nCount) override;
  BOOL DoPolyBezier(const POINT* lpPoints, int nCount) override;
  BOOL DoEllipse(const CRect& rect) override;
  BOOL DoRectangle(const CRect& rect) override;
  COLORREF DoSetPixel(CPoint p, COLORREF crColor) override;
  int DoGetDeviceCaps(int nIndex) const override;
  BOOL DoTextOut(CPoint p, const wchar_t* text, int nCount) override;
  BOOL DoFillSolidRect(const CRect& rect, COLORREF crColor) override;
  CSize DoGetTextExtent(const wchar_t* text, int nCount) const override;
  BOOL DoDrawImage(int x, int y, int cx, int cy, const uint32_t* argb) override;

 private:
  // Puts this context's pen (widened), brush and modes into the target.
  void Sync();

  CDC& m_target;
  int m_nMinWidth;
  CPen m_pen;
  CPen* m_pOldPen = nullptr;
  CBrush* m_pOldBrush = nullptr;
  int m_nOldROP2, m_nOldBkMode;
  COLORREF m_crOldBk, m_crOldText;
};
