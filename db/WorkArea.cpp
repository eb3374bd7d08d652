/*
 * Keeps a drawing's page box and grid settings, snaps points to grid nodes and turns the page and
 * grid into world-space pieces for drawing. SetPageSize and the spacing setters guard every stored
 * value, and Serialize loads through them into a temporary copy, so the members stay finite, the
 * spacings positive and the page of positive area. BuildPicture makes all the geometry: it clips
 * the outline and grid to the visible box and thins the grid by on-screen spacing and a mark cap.
 * Draw and DrawGL only send its result to GDI or OpenGL. SetScrollInfo maps the page and the
 * view's centre onto the window's scroll bars.
 */
#include "db/WorkArea.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObject.h"
#include "platform/afx/Wnd.h"
#include "platform/vurode/OpenGLDC.h"
#include "platform/vurode/ViewState.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// NaN and infinities fail the isfinite test and zero and negatives fail the comparison, so every
// spacing that gets stored is a positive finite number.
bool Positive(double d) { return std::isfinite(d) && d > 0.0; }

bool FiniteBox(const _tagBox2D& b) {
  return std::isfinite(b.min[0]) && std::isfinite(b.min[1]) && std::isfinite(b.max[0]) &&
         std::isfinite(b.max[1]);
}

// The common part of two boxes; false when they do not meet.
bool MeetBoxes(const _tagBox2D& a, const _tagBox2D& b, _tagBox2D& out) {
  // Per axis this takes the larger minimum and the smaller maximum: x ranges 0..10 and 5..20 give
  // 5..10. Boxes that only touch still meet, with zero width.
  for (int i = 0; i < 2; ++i) {
    out.min[i] = std::max(a.min[i], b.min[i]);
    out.max[i] = std::min(a.max[i], b.max[i]);
    if (out.min[i] > out.max[i]) return false;
  }
  return true;
}

// The part of the segment a-b inside the box, when there is one.
void AddCut(std::vector<std::array<double, 4>>& out, double ax, double ay, double bx, double by,
            const _tagBox2D& box) {
  double t0, t1;
  // The two parameters from ClipSegmentToBox are scaled along a-b below to give the end points of
  // the kept piece; nothing is added when it reports no overlap.
  if (!ClipSegmentToBox(ax, ay, bx, by, box.min[0], box.min[1], box.max[0], box.max[1], t0, t1))
    return;
  const double dx = bx - ax, dy = by - ay;
  out.push_back({ax + dx * t0, ay + dy * t0, ax + dx * t1, ay + dy * t1});
}

// Rays of the radial grid: one every `angle` degrees from +x; none for an angle outside
// (0, 360).
int RayCount(double angle) {
  // The negated comparisons make a NaN angle give no rays as well.
  if (!(angle > 0.0) || !(angle < 360.0)) return 0;
  // Angle 10 gives 36 rays; angle 7 gives 360 / 7 = 51.4, so 52 rays, the last at 357 degrees. The
  // small subtraction keeps a quotient that rounding leaves just above a whole number from gaining
  // a ray.
  return static_cast<int>(std::ceil(360.0 / angle - 1e-9));
}

// Every `stride`-th grid line so that lines lie at least the least spacing apart on screen.
double Stride(double spacing, double pixelsPerUnit) {
  const double shown = spacing * pixelsPerUnit;
  return shown >= CWorkArea::kMinGridPixels ? 1.0 : std::ceil(CWorkArea::kMinGridPixels / shown);
}

}  // namespace

CWorkArea::CWorkArea() : m_dx(10.0), m_dy(10.0), m_angle(10.0), m_radSpace(10.0) {
  m_page.min[0] = m_page.min[1] = 0.0;
  m_page.max[0] = 210.0;
  m_page.max[1] = 297.0;
}

void CWorkArea::GetPageSize(_tagBox2D* box) const {
  if (box) *box = m_page;
}

// Equal ends are refused too, so the page keeps a positive width and height.
BOOL CWorkArea::SetPageSize(const _tagBox2D& box) {
  for (int i = 0; i < 2; ++i)
    if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i]) || !(box.max[i] > box.min[i]))
      return FALSE;
  m_page = box;
  return TRUE;
}

BOOL CWorkArea::SetSpaceDx(double d) { return Positive(d) ? (m_dx = d, TRUE) : FALSE; }
BOOL CWorkArea::SetSpaceDy(double d) { return Positive(d) ? (m_dy = d, TRUE) : FALSE; }
// Any finite angle is kept; one outside (0, 360) makes RayCount zero, so the radial grid has rings
// only and snapping finds only the centre.
BOOL CWorkArea::SetSpaceAngle(double a) { return std::isfinite(a) ? (m_angle = a, TRUE) : FALSE; }
BOOL CWorkArea::SetRadSpace(double d) { return Positive(d) ? (m_radSpace = d, TRUE) : FALSE; }

BOOL CWorkArea::SetScrollInfo(CWnd* view, const _tagBox2D& viewBox) const {
  if (!view || !view->GetSafeHwnd()) return FALSE;
  for (int i = 0; i < 2; ++i)
    if (!std::isfinite(viewBox.min[i]) || !std::isfinite(viewBox.max[i])) return FALSE;
  // Bar units are world units; a drawing beyond the int range is clamped to its ends.
  constexpr double kLimit = 1.0e9;
  // Clamping before the cast keeps the conversion inside the int range.
  auto unit = [&](double v) { return static_cast<int>(std::clamp(v, -kLimit, kLimit)); };
  const double centre[2] = {(viewBox.min[0] + viewBox.max[0]) * 0.5, (viewBox.min[1] + viewBox.max[1]) * 0.5};
  // Horizontal: x as it is; vertical: -y, the page's top at the bar's minimum.
  const double lo[2] = {m_page.min[0], -m_page.max[1]}, hi[2] = {m_page.max[0], -m_page.min[1]};
  const double at[2] = {centre[0], -centre[1]};
  // SB_HORZ and SB_VERT are 0 and 1, so each bar indexes lo, hi and at directly.
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    // The range is widened to hold the centre too: page x 0..210 with the view centred at x 300
    // gives 0..300, so the position never falls outside the range.
    si.nMin = unit(std::floor(std::min(lo[bar], at[bar])));
    si.nMax = unit(std::ceil(std::max(hi[bar], at[bar])));
    si.nPos = unit(std::round(at[bar]));
    view->ShowScrollBar(bar, TRUE);
    view->SetScrollInfo(bar, &si, TRUE);
  }
  return TRUE;
}

void CWorkArea::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_page.min[0] << m_page.min[1] << m_page.max[0] << m_page.max[1] << m_dx << m_dy << m_angle
       << m_radSpace;
    return;
  }
  _tagBox2D page;
  double dx, dy, angle, rad;
  ar >> page.min[0] >> page.min[1] >> page.max[0] >> page.max[1] >> dx >> dy >> angle >> rad;
  // Values are loaded into a fresh object through the setters: a refused value throws before any
  // assignment, so this work area stays unchanged.
  CWorkArea loaded;
  if (!loaded.SetPageSize(page) || !loaded.SetSpaceDx(dx) || !loaded.SetSpaceDy(dy) ||
      !loaded.SetSpaceAngle(angle) || !loaded.SetRadSpace(rad))
    AfxThrowArchiveException(CArchiveException::genericException);
  *this = loaded;
}

// ---- the grid ----

void CWorkArea::GetRadialCentre(double c[2]) const {
  c[0] = (m_page.min[0] + m_page.max[0]) / 2;
  c[1] = (m_page.min[1] + m_page.max[1]) / 2;
}

BOOL CWorkArea::GetNearestNode(int kind, const double p[2], double node[2]) const {
  if (!p || !node || !std::isfinite(p[0]) || !std::isfinite(p[1])) return FALSE;
  if (kind != WA_GRID_RADIAL) {
    // Rounding snaps to the nearest lattice line counted from the page's lower left corner: with
    // dx 10 and page min x 0, x = 23 gives round(2.3) = 2, so 20.
    node[0] = m_page.min[0] + std::round((p[0] - m_page.min[0]) / m_dx) * m_dx;
    node[1] = m_page.min[1] + std::round((p[1] - m_page.min[1]) / m_dy) * m_dy;
    return TRUE;
  }
  double c[2];
  GetRadialCentre(c);
  // The centre is a node itself and is the first candidate, at its own distance.
  double best[2] = {c[0], c[1]};
  double bestDist = std::hypot(p[0] - c[0], p[1] - c[1]);
  const int rays = RayCount(m_angle);
  if (rays > 0) {
    double theta = std::atan2(p[1] - c[1], p[0] - c[0]) * 180.0 / std::numbers::pi;
    if (theta < 0.0) theta += 360.0;
    const double ring = std::round(bestDist / m_radSpace);
    // Example: angle 10, a point at 37 degrees and 26 units out, radial spacing 10, gives ray 3
    // and ring 3. Rings 2 to 4 on rays 3 and 4 (30 and 40 degrees) are tried, six candidates; ring
    // 0 is the centre and is skipped.
    const int ray = static_cast<int>(std::floor(theta / m_angle));
    // The rings and rays on either side of the point; the last ray's neighbour is ray 0.
    for (double k = std::max(1.0, ring - 1); k <= ring + 1; ++k)
      for (int m : {ray, ray + 1}) {
        // With 36 rays, the neighbour 36 of ray 35 becomes ray 0 at 0 degrees.
        const double t = (m >= rays ? 0 : m) * m_angle * std::numbers::pi / 180.0;
        const double q[2] = {c[0] + k * m_radSpace * std::cos(t),
                             c[1] + k * m_radSpace * std::sin(t)};
        const double d = std::hypot(p[0] - q[0], p[1] - q[1]);
        if (d < bestDist) {
          bestDist = d;
          best[0] = q[0];
          best[1] = q[1];
        }
      }
  }
  node[0] = best[0];
  node[1] = best[1];
  return TRUE;
}

void CWorkArea::BuildPicture(int kind, BOOL grid, const _tagBox2D& visible, double pixelsPerUnit,
                             WorkAreaPicture& out) const {
  // The reset comes first, so an early return leaves an empty picture and never a stale one.
  out = WorkAreaPicture{};
  if (!FiniteBox(visible) || !Positive(pixelsPerUnit)) return;
  const double x0 = m_page.min[0], y0 = m_page.min[1], x1 = m_page.max[0], y1 = m_page.max[1];
  AddCut(out.page, x0, y0, x1, y0, visible);
  AddCut(out.page, x1, y0, x1, y1, visible);
  AddCut(out.page, x1, y1, x0, y1, visible);
  AddCut(out.page, x0, y1, x0, y0, visible);
  _tagBox2D area;
  // The grid is built only over the part of the page that is in view.
  if (!grid || !MeetBoxes(m_page, visible, area)) return;

  if (kind != WA_GRID_RADIAL) {
    double sx = Stride(m_dx, pixelsPerUnit), sy = Stride(m_dy, pixelsPerUnit);
    double i0, i1, j0, j1;
    for (;;) {
      i0 = std::ceil((area.min[0] - x0) / (m_dx * sx));
      i1 = std::floor((area.max[0] - x0) / (m_dx * sx));
      j0 = std::ceil((area.min[1] - y0) / (m_dy * sy));
      j1 = std::floor((area.max[1] - y0) / (m_dy * sy));
      // A stride wider than the area can leave no node inside it; the picture then holds only the
      // outline.
      if (i1 < i0 || j1 < j0) return;
      // Too many dots doubles both strides and counts again: 400 by 300 nodes (120000) becomes
      // about 200 by 150 (30000) after one pass. Doubled strides still land on grid nodes.
      if ((i1 - i0 + 1) * (j1 - j0 + 1) <= double(kMaxGridMarks)) break;
      sx *= 2;
      sy *= 2;
    }
    out.dots.reserve(size_t((i1 - i0 + 1) * (j1 - j0 + 1)));
    for (double i = i0; i <= i1; ++i)
      for (double j = j0; j <= j1; ++j)
        out.dots.push_back({x0 + i * sx * m_dx, y0 + j * sy * m_dy});
    return;
  }

  double c[2];
  GetRadialCentre(c);
  // The farthest page corner from the centre, so each ray crosses the whole page before clipping.
  double reach = 0.0;
  for (double x : {x0, x1})
    for (double y : {y0, y1}) reach = std::max(reach, std::hypot(x - c[0], y - c[1]));
  const int rays = RayCount(m_angle);
  for (int m = 0; m < rays; ++m) {
    const double t = m * m_angle * std::numbers::pi / 180.0;
    AddCut(out.lines, c[0], c[1], c[0] + reach * std::cos(t), c[1] + reach * std::sin(t), area);
  }
  // Only the rings that pass through the area shown.
  double nearest = 0.0, farthest = 0.0;
  {
    // Per axis, the distance from the centre to the area, which is zero when the centre lies
    // within that span.
    const double dx = std::max({area.min[0] - c[0], 0.0, c[0] - area.max[0]});
    const double dy = std::max({area.min[1] - c[1], 0.0, c[1] - area.max[1]});
    nearest = std::hypot(dx, dy);
    for (double x : {area.min[0], area.max[0]})
      for (double y : {area.min[1], area.max[1]})
        farthest = std::max(farthest, std::hypot(x - c[0], y - c[1]));
  }
  const double stride = Stride(m_radSpace, pixelsPerUnit);
  // The first ring at or past the nearest distance that falls on the stride, never ring 0.
  // Example: nearest 35, radial spacing 10, stride 2 gives ceil(35 / 20) * 2 = 4, a ring of radius
  // 40.
  const double first = std::max(stride, std::ceil(nearest / (m_radSpace * stride)) * stride);
  for (double k = first, rings = 0;
       k * m_radSpace <= farthest && out.lines.size() < kMaxGridMarks && rings < kMaxGridMarks;
       k += stride, ++rings) {
    const double r = k * m_radSpace;
    const _tagBox2D ring{{c[0] - r, c[1] - r}, {c[0] + r, c[1] + r}};
    _tagBox2D seen;
    // A ring whose bounding square misses the area cannot cross it, so it is skipped before any
    // pieces are made.
    if (!MeetBoxes(ring, area, seen)) continue;
    // Pieces about six pixels long: the circle looks round at any zoom.
    const int n = std::clamp(
        static_cast<int>(std::ceil(2 * std::numbers::pi * r * pixelsPerUnit / 6.0)), 24, 720);
    for (int s = 0; s < n; ++s) {
      const double a = 2 * std::numbers::pi * s / n, b = 2 * std::numbers::pi * (s + 1) / n;
      AddCut(out.lines, c[0] + r * std::cos(a), c[1] + r * std::sin(a), c[0] + r * std::cos(b),
             c[1] + r * std::sin(b), area);
    }
  }
}

void CWorkArea::Draw(CDC* dc, const CVurode* view, int kind, BOOL grid) const {
  if (!dc || !view) return;
  _tagBox2D visible;
  view->GetViewBox(visible);
  WorkAreaPicture pic;
  // WorldtoScreen(1.0) is the pixel scale BuildPicture thins the grid by.
  BuildPicture(kind, grid, visible, view->WorldtoScreen(1.0), pic);
  auto segments = [&](const std::vector<std::array<double, 4>>& lines) {
    for (const auto& l : lines) {
      dc->MoveTo(view->WorldtoScreen(l[0], l[1]));
      dc->LineTo(view->WorldtoScreen(l[2], l[3]));
    }
  };
  // The grid is drawn first and the page outline after it, so the outline lies over the grid.
  CPen gridPen(PS_SOLID, 1, kGridColor), pagePen(PS_SOLID, 1, kPageColor);
  CPen* old = dc->SelectObject(&gridPen);
  segments(pic.lines);
  for (const auto& d : pic.dots) {
    const CPoint s = view->WorldtoScreen(d[0], d[1]);
    dc->FillSolidRect(s.x - 1, s.y - 1, 2, 2, kGridColor);
  }
  dc->SelectObject(&pagePen);
  segments(pic.page);
  // The original pen goes back before the local pens are destroyed at scope end, because a pen
  // selected into a device context must not be deleted.
  dc->SelectObject(old);
}

void CWorkArea::DrawGL(COpenGLDC* dc, const CVurode* view, int kind, BOOL grid) const {
  if (!dc || !view) return;
  // A turned 3D view shows the page's plane at a slant: the whole page is drawn.
  _tagBox2D visible = m_page;
  // Only a 2D view narrows the picture to its visible box.
  if (view->IsView2D()) view->GetViewBox(visible);
  WorkAreaPicture pic;
  BuildPicture(kind, grid, visible, view->WorldtoScreen(1.0), pic);
  const COLORREF oldColor = dc->GetColor();
  GLboolean depthWrites = GL_TRUE;
  // The caller's depth write mask is read here and restored at the end.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  // Under the drawing: what is drawn later at the same depth still shows.
  glDepthMask(GL_FALSE);
  auto segments = [](const std::vector<std::array<double, 4>>& lines) {
    if (lines.empty()) return;
    glBegin(GL_LINES);
    for (const auto& l : lines) {
      glVertex3d(l[0], l[1], 0.0);
      glVertex3d(l[2], l[3], 0.0);
    }
    glEnd();
  };
  dc->SetColor(kGridColor);
  segments(pic.lines);
  if (!pic.dots.empty()) {
    glPointSize(2.0f);
    glBegin(GL_POINTS);
    for (const auto& d : pic.dots) glVertex3d(d[0], d[1], 0.0);
    glEnd();
    glPointSize(1.0f);
  }
  dc->SetColor(kPageColor);
  segments(pic.page);
  glDepthMask(depthWrites);
  dc->SetColor(oldColor);
}
