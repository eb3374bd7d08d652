/*
 * Draws the program's device-context lines, shapes, pixels, text and images onto a QPainter, and
 * decodes pictures through Qt. Before each line or shape, Prepare copies the CDC's selected pen,
 * brush and ROP2 mix onto the painter. Before text, PrepareFont applies the selected LOGFONTW
 * through ToQFont, and only when it differs from the last one applied. Fills, pixels, text and
 * images each set the composition mode they need, because an earlier call may have left a
 * different one. A separate function registers a decoder callback that turns any Qt-readable image
 * into packed ARGB rows.
 */
#include "platform/qtwin/QtDC.h"

#include "platform/win/Picture.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QString>

#include <vector>

namespace velmora::qtwin {
namespace {
// Only the red, green and blue bytes are read, so the colour is always opaque.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// PS_SOLID, and any style not listed here, draws solid.
Qt::PenStyle ToPenStyle(int style) {
  switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// Copies n points into a Qt polygon, so p must hold at least n points.
QPolygon ToPolygon(const POINT* p, int n) {
  QPolygon poly(n);
  for (int i = 0; i < n; ++i) poly.setPoint(i, p[i].x, p[i].y);
  return poly;
}
}  // namespace

// Only a reference to the painter is kept. Width and height bound DoSetPixel and feed the size
// capabilities.
CQtPainterDC::CQtPainterDC(QPainter& painter, int width, int height, int dpi)
    : m_painter(painter), m_width(width), m_height(height), m_dpi(dpi) {}

QFont ToQFont(const LOGFONTW& lf) {
  QFont f(QString::fromWCharArray(lf.lfFaceName, int(std::wcslen(lf.lfFaceName))));
  switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: f.setStyleHint(QFont::Serif); break;
    case FF_SWISS: f.setStyleHint(QFont::SansSerif); break;
    case FF_SCRIPT: f.setStyleHint(QFont::Cursive); break;
    case FF_DECORATIVE: f.setStyleHint(QFont::Decorative); break;
    default: break;
  }
  if ((lf.lfPitchAndFamily & 0x0F) == FIXED_PITCH) f.setFixedPitch(true);
  // A zero weight keeps the toolkit default. Other weights are clamped, so 1000 becomes 900.
  if (lf.lfWeight > 0) f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 100, 900)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfHeight < 0) {
    f.setPixelSize(-lf.lfHeight);
  } else if (lf.lfHeight > 0) {
    // The cell: the face's line at the size asked for, scaled to fit it.
    f.setPixelSize(lf.lfHeight);
    // The size is set to the request first so the face's full line height can be measured, then
    // scaled by request/line. A request of 20 whose line measures 23 becomes 20*20/23, which
    // rounds to 17 and is never below 1.
    const double line = QFontMetricsF(f).height();
    if (line > 0) f.setPixelSize(std::max(1, int(std::lround(lf.lfHeight * lf.lfHeight / line))));
  }
  if (lf.lfWidth > 0) {
    const double average = QFontMetricsF(f).averageCharWidth();
    // The stretch is the percentage that brings the measured average width to the requested one. A
    // request of 8 over a measured 6.4 gives 125, clamped to 50..200.
    if (average > 0) f.setStretch(std::clamp(int(std::lround(100.0 * lf.lfWidth / average)), 50, 200));
  }
  return f;
}

// This is const but updates mutable state. With no created font selected, the painter keeps
// whatever font it last had.
void CQtPainterDC::PrepareFont() const {
  const CFont* font = GetCurrentFont();
  if (!font || !font->IsCreated()) return;
  // The whole LOGFONTW is compared byte for byte. A match skips rebuilding the QFont, which would
  // measure metrics again.
  if (m_fontSet && std::memcmp(&m_font, &font->LogFont(), sizeof m_font) == 0) return;
  m_font = font->LogFont();
  m_fontSet = true;
  m_painter.setFont(ToQFont(m_font));
}

// A current pen and brush must be selected. With fill false (lines and curves) the brush is always
// cleared, so a path is never filled with a previous shape's brush.
void CQtPainterDC::Prepare(bool fill) {
  const CPen* pen = GetCurrentPen();
  // Width 0 or 1 is the one-pixel cosmetic pen, as on the other devices; a wider pen is as wide
  // in the device's own pixels wherever they end up (a printer's sheet shown scaled in a preview
  // keeps its lines in proportion).
  QPen qpen(ToQColor(pen->GetColor()), pen->GetWidth(), ToPenStyle(pen->GetStyle()));
  qpen.setCosmetic(pen->GetWidth() <= 1);
  m_painter.setPen(qpen);
  const CBrush* brush = GetCurrentBrush();
  if (fill && brush->GetStyle() != BS_NULL)
    m_painter.setBrush(ToQColor(brush->GetColor()));
  else
    m_painter.setBrush(Qt::NoBrush);
  // The mode is reset on every call because fills, pixels and text leave their own modes on the
  // painter. ROP2 codes not listed draw normally.
  switch (GetROP2()) {
    case R2_XORPEN: m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case R2_NOTXORPEN: m_painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case R2_NOT: m_painter.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    default: m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
  }
}

BOOL CQtPainterDC::DoLineTo(CPoint from, CPoint to) {
  Prepare(false);
  m_painter.drawLine(from.x, from.y, to.x, to.y);
  return TRUE;
}

BOOL CQtPainterDC::DoPolyline(const POINT* lpPoints, int nCount) {
  Prepare(false);
  m_painter.drawPolyline(ToPolygon(lpPoints, nCount));
  return TRUE;
}

BOOL CQtPainterDC::DoPolyBezier(const POINT* p, int nCount) {
  Prepare(false);
  // The first point starts the path, and each following group of three adds a cubic segment (two
  // control points, then an end point). 7 points give two segments; with 5 points the last one is
  // ignored.
  QPainterPath path(QPointF(p[0].x, p[0].y));
  for (int i = 1; i + 2 < nCount; i += 3)
    path.cubicTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
  m_painter.drawPath(path);
  return TRUE;
}

// The bounding rectangle excludes its right and bottom edges.
BOOL CQtPainterDC::DoEllipse(const CRect& r) {
  Prepare(true);
  // Qt strokes a rectangle one pen width larger than its size. A CRect from 10 to 20 has width 10,
  // becomes width 9, and covers pixels 10 through 19.
  m_painter.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  return TRUE;
}

BOOL CQtPainterDC::DoRectangle(const CRect& r) {
  Prepare(true);
  // Uses the same one-pixel shrink as DoEllipse.
  m_painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  return TRUE;
}

COLORREF CQtPainterDC::DoSetPixel(CPoint p, COLORREF crColor) {
  // A point outside the device draws nothing and returns CLR_INVALID.
  if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height) return CLR_INVALID;
  // Source composition writes the colour as given, ignoring the ROP2 mix and whatever was beneath.
  m_painter.setCompositionMode(QPainter::CompositionMode_Source);
  m_painter.fillRect(p.x, p.y, 1, 1, ToQColor(crColor));
  return crColor;
}

int CQtPainterDC::DoGetDeviceCaps(int nIndex) const {
  switch (nIndex) {
    case HORZRES: return m_width;
    case VERTRES: return m_height;
    case LOGPIXELSX:
    case LOGPIXELSY: return m_dpi;
    case BITSPIXEL: return 32;
    // Converts pixels to millimetres as pixels/dpi*25.4 in integer arithmetic: 960 pixels at 96
    // dpi give 254. A zero dpi reports 0 rather than dividing by zero.
    case HORZSIZE: return m_dpi > 0 ? m_width * 254 / (m_dpi * 10) : 0;
    case VERTSIZE: return m_dpi > 0 ? m_height * 254 / (m_dpi * 10) : 0;
    default: return 0;
  }
}

BOOL CQtPainterDC::DoTextOut(CPoint p, const wchar_t* text, int nCount) {
  PrepareFont();
  const QString s = QString::fromWCharArray(text, nCount);
  // The metrics are read after PrepareFont, so they match the font the text is drawn in.
  const QFontMetrics fm = m_painter.fontMetrics();
  // Resets any composition an earlier fill or pixel left, so the text blends normally.
  m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (GetBkMode() == OPAQUE)
    m_painter.fillRect(QRect(p.x, p.y, fm.horizontalAdvance(s), fm.height()), ToQColor(GetBkColor()));
  // The pen now carries the text colour. The next shape's Prepare restores the selected pen.
  m_painter.setPen(ToQColor(GetTextColor()));
  // The position is the top-left corner of the text cell, the painter's is the baseline.
  m_painter.drawText(QPoint(p.x, p.y + fm.ascent()), s);
  return TRUE;
}

BOOL CQtPainterDC::DoTextOutUp(CPoint p, const wchar_t* text, int nCount) {
  PrepareFont();
  const QString s = QString::fromWCharArray(text, nCount);
  const QFontMetrics fm = m_painter.fontMetrics();
  // Once rotated, the advance becomes the text's vertical extent.
  const int width = fm.horizontalAdvance(s);
  m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // save and restore keep the translation and rotation from reaching later primitives.
  m_painter.save();
  // The text's baseline runs up from the cell's bottom-left, its top towards the left.
  m_painter.translate(p.x, p.y + width);
  m_painter.rotate(-90.0);
  if (GetBkMode() == OPAQUE) m_painter.fillRect(QRect(0, 0, width, fm.height()), ToQColor(GetBkColor()));
  m_painter.setPen(ToQColor(GetTextColor()));
  m_painter.drawText(QPoint(0, fm.ascent()), s);
  m_painter.restore();
  return TRUE;
}

CSize CQtPainterDC::DoGetTextExtent(const wchar_t* text, int nCount) const {
  // Applying the selected font to the painter here makes the measurement use that font.
  PrepareFont();
  const QFontMetrics fm = m_painter.fontMetrics();
  return CSize(fm.horizontalAdvance(QString::fromWCharArray(text, nCount)), fm.height());
}

BOOL CQtPainterDC::DoFillSolidRect(const CRect& r, COLORREF crColor) {
  // Source composition replaces the pixels regardless of ROP2. Unlike the outlined shapes, the
  // full Width by Height is filled, which already leaves out the right and bottom edges.
  m_painter.setCompositionMode(QPainter::CompositionMode_Source);
  m_painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(crColor));
  return TRUE;
}

BOOL CQtPainterDC::DoDrawImage(int x, int y, int cx, int cy, const uint32_t* argb) {
  // The QImage wraps the caller's pixels without copying them. Rows are packed at cx*4 bytes, so
  // argb must hold cx*cy values, and the image is used only within this call.
  const QImage image(reinterpret_cast<const uchar*>(argb), cx, cy, cx * 4, QImage::Format_ARGB32);
  // The non-premultiplied alpha is blended over what is already drawn.
  m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  m_painter.drawImage(QPoint(x, y), image);
  return TRUE;
}

void InstallQtPictureDecoder() {
  win::SetPictureDecoder([](const BYTE* data, size_t size, win::DecodedPicture& out) {
    // loadFromData takes an int length, so a larger buffer is refused rather than truncated.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    QImage image;
    // On failure the callback returns false before writing anything to out.
    if (!image.loadFromData(data, static_cast<int>(size))) return false;
    // Converting first gives 32-bit ARGB rows whatever the source format was.
    image = image.convertToFormat(QImage::Format_ARGB32);
    out.width = image.width();
    out.height = image.height();
    // The output is packed as width*height values. Copying row by row does not depend on the
    // image's own line stride.
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    for (int r = 0; r < out.height; ++r)
      std::memcpy(out.argb.data() + static_cast<size_t>(r) * out.width, image.constScanLine(r),
                  static_cast<size_t>(out.width) * 4);
    return true;
  });
}

}  // namespace velmora::qtwin
