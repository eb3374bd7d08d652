#include "db/DbAidLine.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "db/DbEntityOps.h"
#include "geometry/shapes2d/PickRay.h"
#include "platform/numora/Box.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/OpenGLDC.h"
#include "platform/vurode/ViewState.h"

IMPLEMENT_SERIAL(CDbAidLine, CDbEntity, DB_SCHEMA)

CDbAidLine::CDbAidLine() : m_dCoord(0.0), m_nOrient(HORIZONTAL) {}

CDbAidLine::CDbAidLine(double coord, int orientation, int visible)
    : m_dCoord(std::isfinite(coord) ? coord : 0.0), m_nOrient(orientation == HORIZONTAL ? HORIZONTAL : VERTICAL) {
  SetVisible(visible);
}

void CDbAidLine::Serialize(CArchive& ar) {
  CDbEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_dCoord << int(m_nOrient);
    return;
  }
  double coord = 0.0;
  int orient = 0;
  ar >> coord >> orient;
  ar.CheckFinite(coord);
  if (orient != HORIZONTAL && orient != VERTICAL) AfxThrowArchiveException(CArchiveException::genericException);
  m_dCoord = coord;
  m_nOrient = orient;
}

CDbAidLine* CDbAidLine::Copy() const {
  auto copy = std::make_unique<CDbAidLine>(m_dCoord, m_nOrient, IsVisible());
  copy->CopyEntityPart(*this);
  return copy.release();
}

BOOL CDbAidLine::SetCoord(double coord) {
  if (!std::isfinite(coord)) return FALSE;
  m_dCoord = coord;
  return TRUE;
}

namespace {
// On-off pattern of the dashes in the OpenGL view: 8 pixels drawn, 4 left, as the device
// context's dashed pen about draws them.
constexpr GLushort kDashPattern = 0x0FFF;

// The line's two ends across the box (FALSE when the box does not reach the line).
bool Across(const _tagBox2D& box, bool horizontal, double coord, double a[2], double b[2]) {
  if (!BOX2D_IsValid(&box)) return false;
  const int k = horizontal ? 1 : 0;
  if (coord < box.min[k] || coord > box.max[k]) return false;
  a[k] = b[k] = coord;
  a[1 - k] = box.min[1 - k];
  b[1 - k] = box.max[1 - k];
  return true;
}

// The part of the drawing's plane that the OpenGL view shows: where the sight lines through
// the view's corners meet z = 0. A plane seen nearly edge on reaches far beyond the view's
// own size, so the box is held to a thousand times that about the view's centre.
bool ShownPlane(const COpenGLDC& dc, _tagBox2D& box) {
  const GCamera& cam = dc.GetCamera();
  int w = 0, h = 0;
  cam.GetScreenSize(w, h);
  if (w <= 0 || h <= 0) return false;
  double vw = 0, vh = 0;
  cam.GetViewSize(vw, vh);
  double centre[3];
  if (!cam.screen_to_world(w / 2.0, h / 2.0, centre)) return false;
  const double reach = 1000.0 * std::max(vw, vh);
  BOX2D_Init0(&box);
  bool all = true;
  for (const double sx : {0.0, double(w)})
    for (const double sy : {0.0, double(h)}) {
      double p[3];
      if (!cam.screen_to_plane(sx, sy, p)) {
        all = false;
        continue;
      }
      const double q[2] = {std::clamp(p[0], centre[0] - reach, centre[0] + reach),
                           std::clamp(p[1], centre[1] - reach, centre[1] + reach)};
      BOX2D_Extend(&box, q);
    }
  if (!all) {
    // A corner looks past the plane's horizon: the plane runs on as far as the view can show.
    const double c[2] = {centre[0], centre[1]};
    BOX2D_Init(&box, c);
    BOX2D_Expand(reach, &box);
  }
  return BOX2D_IsValid(&box);
}
}  // namespace

void CDbAidLine::Draw(CDC* pDC, int nMode) {
  CVurode* view = gGetVurode();
  if (!pDC || !view || !view->IsView2D()) return;
  _tagBox2D box;
  view->GetViewBox(box);
  double a[2], b[2];
  if (!Across(box, m_nOrient == HORIZONTAL, m_dCoord, a, b)) return;
  if (nMode != DB_DRAW_NORMAL) {
    CDbDrawMode mode(pDC, nMode, m_crColor);
    view->DrawLine(a, b, pDC);
    return;
  }
  CPen dash(PS_DASH, 1, m_crColor);
  CPen* old = pDC->SelectObject(&dash);
  const int rop = pDC->SetROP2(R2_COPYPEN);
  view->DrawLine(a, b, pDC);
  pDC->SetROP2(rop);
  pDC->SelectObject(old);
}

void CDbAidLine::DrawGL(COpenGLDC* pDC, int nMode) {
  if (!pDC) return;
  CVurode* view = gGetVurode();
  _tagBox2D box;
  if (view && view->IsView2D()) {
    // The plan view shows the view state's box; a pixel more keeps the ends off the border.
    view->GetViewBox(box);
    BOX2D_Expand(view->ScreentoWorld(1.0), &box);
  } else if (!ShownPlane(*pDC, box)) {
    return;
  }
  double a[2], b[2];
  if (!Across(box, m_nOrient == HORIZONTAL, m_dCoord, a, b)) return;
  CDbDrawModeGL mode(pDC, nMode, m_crColor);
  const bool dashed = nMode == DB_DRAW_NORMAL;
  if (dashed) {
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, kDashPattern);
  }
  const double pts[2][3] = {{a[0], a[1], 0.0}, {b[0], b[1], 0.0}};
  pDC->DrawPolyline(pts, 2);
  if (dashed) glPopAttrib();
}

int CDbAidLine::Pick(CPickRay& ray) {
  double q[2];
  if (!dbRayInPlane(ray, q)) return 0;
  const double across = m_nOrient == HORIZONTAL ? q[1] : q[0];
  // NaN in the ray compares false and misses.
  return std::fabs(across - m_dCoord) <= ray.m_dRadius ? 1 : 0;
}

void CDbAidLine::Translate(const double from[2], const double to[2]) {
  if (!from || !to) return;
  const int k = m_nOrient == HORIZONTAL ? 1 : 0;
  SetCoord(m_dCoord + (to[k] - from[k]));
}

void CDbAidLine::GetBox(_tagBox2D* box) {
  if (box) BOX2D_Init0(box);
}

void CDbAidLine::GetBox3D(_tagBox3D* box) {
  if (box) BOX3D_Init0(box);
}
