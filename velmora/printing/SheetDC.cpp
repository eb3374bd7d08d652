/*
 * CInkProbeDC draws nothing: each primitive is tested against the pixel rectangle 0..width-1 by
 * 0..height-1, and any hit in a non-paper colour sets a flag that stays set until Reset.
 * CPrintPenDC draws nothing itself either: it forwards each primitive to the target context.
 * Before every stroking call it copies this context's pen (raised to the minimum width), brush and
 * modes into the target. It remembers the target's first pen and brush and its modes, and puts
 * them back when destroyed.
 */
#include "velmora/printing/SheetDC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

IMPLEMENT_DYNAMIC(CInkProbeDC, CDC)
IMPLEMENT_DYNAMIC(CPrintPenDC, CDC)

namespace {
// Drawing in exactly this colour is treated as leaving the sheet blank.
constexpr COLORREF kPaper = RGB(255, 255, 255);
// Points per cubic segment when a Bezier is flattened for the probe.
constexpr int kBezierSteps = 16;
constexpr int kEllipseSteps = 64;

// Reports the probe's sheet as a device would: for example width 4960 at 600 dpi gives HORZSIZE
// 4960*25.4/600 = 209.97, rounded to 210 mm; unknown indices give 0.
int DeviceCaps(int index, int width, int height, int dpi) {
  switch (index) {
    case HORZRES: return width;
    case VERTRES: return height;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case HORZSIZE: return dpi > 0 ? int(std::lround(width * 25.4 / dpi)) : 0;
    case VERTSIZE: return dpi > 0 ? int(std::lround(height * 25.4 / dpi)) : 0;
    case BITSPIXEL: return 24;
    default: return 0;
  }
}
}  // namespace

// ---- CInkProbeDC ----

CInkProbeDC::CInkProbeDC(int width, int height, int dpi) : m_nWidth(width), m_nHeight(height), m_nDpi(dpi) {}

// R2_NOP leaves the paper as it is and R2_WHITE paints paper colour, so neither inks; other mix
// modes count as ink even with a white pen, since only R2_COPYPEN is checked against the paper
// colour.
bool CInkProbeDC::PenInks() const {
  const CPen* pen = GetCurrentPen();
  const int rop = GetROP2();
  if (rop == R2_NOP || rop == R2_WHITE) return false;
  if (!pen || pen->GetStyle() == PS_NULL) return false;
  return !(rop == R2_COPYPEN && pen->GetColor() == kPaper);
}

// Corners may come in either order; the test is inclusive on both ends, so a box from -5 to 0
// still touches pixel 0.
bool CInkProbeDC::BoxMeets(double x0, double y0, double x1, double y1) const {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  return x1 >= 0 && y1 >= 0 && x0 < m_nWidth && y0 < m_nHeight;
}

// Example on a 100-pixel-wide sheet: (-10,50) to (10,50) gives t0 = -10/-20 = 0.5 and t1 stays 1,
// so half the segment lies on the sheet. A zero p means the segment is parallel to that edge and
// is rejected only when it lies wholly outside it.
bool CInkProbeDC::SegmentMeets(double x0, double y0, double x1, double y1) const {
  // Clips the segment to the sheet's pixels (Liang-Barsky); whatever is left is ink.
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, (m_nWidth - 1) - x0, y0, (m_nHeight - 1) - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// Returns at once once ink is found, so later primitives cost nothing; an empty list inks nothing.
void CInkProbeDC::Outline(const Points& pts) {
  if (m_bInk || !PenInks()) return;
  const size_t count = pts.size();
  for (size_t i = 0; i + 1 < count && !m_bInk; ++i)
    if (SegmentMeets(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1])) m_bInk = TRUE;
  if (count == 1 && BoxMeets(pts[0][0], pts[0][1], pts[0][0], pts[0][1])) m_bInk = TRUE;
}

BOOL CInkProbeDC::DoLineTo(CPoint from, CPoint to) {
  Outline({{double(from.x), double(from.y)}, {double(to.x), double(to.y)}});
  return TRUE;
}

// A non-positive count gives an empty list, which Outline ignores.
BOOL CInkProbeDC::DoPolyline(const POINT* lpPoints, int nCount) {
  Points pts;
  for (int i = 0; i < nCount; ++i) pts.push_back({double(lpPoints[i].x), double(lpPoints[i].y)});
  Outline(pts);
  return TRUE;
}

// Segments share end points: the first takes points 0 to 3 and each next one takes three more.
// After the first segment, k starts at 1 so that a shared point is not repeated; 7 points give 2
// segments and 33 samples. Trailing points short of a full segment are dropped.
BOOL CInkProbeDC::DoPolyBezier(const POINT* lpPoints, int nCount) {
  // Each cubic segment as a short polyline.
  Points pts;
  for (int s = 0; s + 3 < nCount; s += 3) {
    const POINT* c = lpPoints + s;
    for (int k = s == 0 ? 0 : 1; k <= kBezierSteps; ++k) {
      const double t = double(k) / kBezierSteps, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
      pts.push_back({a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y});
    }
  }
  Outline(pts);
  return TRUE;
}

// Right and bottom are exclusive in a CRect, hence the -1 before the inclusive box test.
void CInkProbeDC::Fill(const CRect& rect) {
  const CBrush* brush = GetCurrentBrush();
  if (brush && brush->GetStyle() != BS_NULL && brush->GetColor() != kPaper &&
      BoxMeets(rect.left, rect.top, rect.right - 1, rect.bottom - 1))
    m_bInk = TRUE;
}

// The 65 samples end where they begin, which closes the outline.
BOOL CInkProbeDC::DoEllipse(const CRect& rect) {
  Fill(rect);
  Points pts(kEllipseSteps + 1);
  const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
  const double rx = (rect.right - rect.left) / 2.0, ry = (rect.bottom - rect.top) / 2.0;
  for (int k = 0; k <= kEllipseSteps; ++k) {
    const double a = 2 * M_PI * k / kEllipseSteps;
    pts[size_t(k)][0] = cx + rx * std::cos(a), pts[size_t(k)][1] = cy + ry * std::sin(a);
  }
  Outline(pts);
  return TRUE;
}

// The outline runs on the last pixels inside the rect, which matches the inclusive box used for
// the fill.
BOOL CInkProbeDC::DoRectangle(const CRect& rect) {
  Fill(rect);
  const double l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
  Outline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
  return TRUE;
}

COLORREF CInkProbeDC::DoSetPixel(CPoint p, COLORREF crColor) {
  if (crColor != kPaper && BoxMeets(p.x, p.y, p.x, p.y)) m_bInk = TRUE;
  return crColor;
}

int CInkProbeDC::DoGetDeviceCaps(int nIndex) const { return DeviceCaps(nIndex, m_nWidth, m_nHeight, m_nDpi); }

// Only the text colour is checked; the extent box of the string stands in for its glyphs.
BOOL CInkProbeDC::DoTextOut(CPoint p, const wchar_t* text, int nCount) {
  const CSize size = GetTextExtent(text, nCount);
  if (nCount > 0 && GetTextColor() != kPaper && BoxMeets(p.x, p.y, p.x + size.cx - 1, p.y + size.cy - 1))
    m_bInk = TRUE;
  return TRUE;
}

BOOL CInkProbeDC::DoFillSolidRect(const CRect& rect, COLORREF crColor) {
  if (crColor != kPaper && !rect.IsRectEmpty() && BoxMeets(rect.left, rect.top, rect.right - 1, rect.bottom - 1))
    m_bInk = TRUE;
  return TRUE;
}

// The clip ranges index the picture itself. For example x = -3, cx = 10 on a 5-pixel sheet gives
// columns 3 to 7, which land on sheet pixels 0 to 4. Rows are cx pixels apart, and a pixel inks
// when its top byte is non-zero and its colour bytes are not all set.
BOOL CInkProbeDC::DoDrawImage(int x, int y, int cx, int cy, const uint32_t* argb) {
  if (m_bInk || !argb || cx <= 0 || cy <= 0 || !BoxMeets(x, y, x + cx - 1, y + cy - 1)) return TRUE;
  // Only the picture's pixels on the sheet that are neither transparent nor white.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(cx, m_nWidth - x), y1 = std::min(cy, m_nHeight - y);
  // The break leaves only the column loop; the row loop stops through its m_bInk test.
  for (int r = y0; r < y1 && !m_bInk; ++r)
    for (int c = x0; c < x1; ++c) {
      const uint32_t px = argb[size_t(r) * size_t(cx) + size_t(c)];
      if ((px >> 24) != 0 && (px & 0xFFFFFFu) != 0xFFFFFFu) {
        m_bInk = TRUE;
        break;
      }
    }
  return TRUE;
}

// ---- CPrintPenDC ----

CPrintPenDC::CPrintPenDC(CDC& target, int minWidth)
    : m_target(target),
      m_nMinWidth(std::max(minWidth, 1)),
      m_nOldROP2(target.GetROP2()),
      m_nOldBkMode(target.GetBkMode()),
      m_crOldBk(target.GetBkColor()),
      m_crOldText(target.GetTextColor()) {}

// The pens and brush are selected out here, before m_pen is destroyed as a member, so the target
// is never left holding it.
CPrintPenDC::~CPrintPenDC() {
  // The target gets its own tools and modes back.
  if (m_pOldPen) m_target.SelectObject(m_pOldPen);
  if (m_pOldBrush) m_target.SelectObject(m_pOldBrush);
  m_target.SetROP2(m_nOldROP2);
  m_target.SetBkMode(m_nOldBkMode);
  m_target.SetBkColor(m_crOldBk);
  m_target.SetTextColor(m_crOldText);
}

// For example 0.25 mm at 600 dpi is 0.25*600/25.4 = 5.9, which rounds to 6 pixels; a zero,
// negative or NaN width, or no dpi, gives 1.
int CPrintPenDC::PenPixels(double millimetres, int dpi) {
  if (!(millimetres > 0) || dpi <= 0) return 1;
  return std::max(1, int(std::lround(millimetres * dpi / 25.4)));
}

// The pen is read anew on every call, so pen changes between primitives reach the target. Only the
// first displaced pen and brush are kept, and those are the target's own, which the destructor
// restores.
void CPrintPenDC::Sync() {
  const CPen* pen = GetCurrentPen();
  m_pen.CreatePen(pen->GetStyle(), std::max(pen->GetWidth(), m_nMinWidth), pen->GetColor());
  CPen* oldPen = m_target.SelectObject(&m_pen);
  if (!m_pOldPen) m_pOldPen = oldPen;
  CBrush* oldBrush = m_target.SelectObject(GetCurrentBrush());
  if (!m_pOldBrush) m_pOldBrush = oldBrush;
  m_target.SetROP2(GetROP2());
  m_target.SetBkMode(GetBkMode());
  m_target.SetBkColor(GetBkColor());
  m_target.SetTextColor(GetTextColor());
}

BOOL CPrintPenDC::DoMoveTo(CPoint p) {
  m_target.MoveTo(p);
  return TRUE;
}

// Moving the target first makes the line start at this context's point, whatever earlier calls
// left the target's position at.
BOOL CPrintPenDC::DoLineTo(CPoint from, CPoint to) {
  Sync();
  m_target.MoveTo(from);
  return m_target.LineTo(to);
}

BOOL CPrintPenDC::DoPolyline(const POINT* lpPoints, int nCount) {
  Sync();
  return m_target.Polyline(lpPoints, nCount);
}

BOOL CPrintPenDC::DoPolyBezier(const POINT* lpPoints, int nCount) {
  Sync();
  return m_target.PolyBezier(lpPoints, nCount);
}

BOOL CPrintPenDC::DoEllipse(const CRect& rect) {
  Sync();
  return m_target.Ellipse(&rect);
}

BOOL CPrintPenDC::DoRectangle(const CRect& rect) {
  Sync();
  return m_target.Rectangle(&rect);
}

// Pixels, solid fills and images carry their colour in the call and use no pen, so no Sync is
// needed.
COLORREF CPrintPenDC::DoSetPixel(CPoint p, COLORREF crColor) { return m_target.SetPixel(p, crColor); }

// Drawing code sizes itself to the printer's real resolution, not to this wrapper's.
int CPrintPenDC::DoGetDeviceCaps(int nIndex) const { return m_target.GetDeviceCaps(nIndex); }

BOOL CPrintPenDC::DoTextOut(CPoint p, const wchar_t* text, int nCount) {
  Sync();
  return m_target.TextOut(p.x, p.y, text, nCount);
}

BOOL CPrintPenDC::DoFillSolidRect(const CRect& rect, COLORREF crColor) { return m_target.FillSolidRect(rect, crColor); }

// Measured on the target so text is laid out at the size it prints.
CSize CPrintPenDC::DoGetTextExtent(const wchar_t* text, int nCount) const { return m_target.GetTextExtent(text, nCount); }

BOOL CPrintPenDC::DoDrawImage(int x, int y, int cx, int cy, const uint32_t* argb) {
  return m_target.DrawImage(x, y, cx, cy, argb);
}
