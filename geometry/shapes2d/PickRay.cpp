/*
 * Builds the ray used to pick shapes from a screen position. The origin is set at that position,
 * and the direction is +z unless the current view is 3D, in which case the camera's unit view
 * direction is used. The 2D flag is fixed from the current view at construction, and the radius
 * comes from the global pick radius unless one is given. The best distances start at kNoValue so
 * that any real hit is closer.
 */
#include "geometry/shapes2d/PickRay.h"

#include "platform/numora/PlaneMath.h"

#include <cmath>

namespace {

using planemath::kNoValue;

bool IsCurrentView2D() {
  CVurode* view = gGetVurode();
  return view && view->IsView2D();
}

double WorldPickRadius() {
  CKXGlobal* settings = gGetKXGlobal();
  return settings ? settings->GetWorldPickRad() : 0.0;
}

// Unit viewing direction of the 3D camera; straight down the z axis when there is none.
void ViewDirection(double dir[3]) {
  dir[0] = 0.0;
  dir[1] = 0.0;
  dir[2] = 1.0;
  COpenGLDC* gl = gGetOpenGLDC();
  if (!gl) return;
  double v[3];
  gl->GetCamera().get_viewdirection(v);
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A camera direction of zero length keeps +z, so the ray is never divided by zero.
  if (len < 1e-12) return;
  for (int i = 0; i < 3; ++i) dir[i] = v[i] / len;
}

}  // namespace

CPickRay::CPickRay()
    : m_nScrX(0),
      m_nScrY(0),
      m_ptOrigin{0.0, 0.0, 0.0},
      m_vDir{0.0, 0.0, 1.0},
      m_dRadius(WorldPickRadius()),
      m_dDist3D(kNoValue),
      m_dDist2D(kNoValue),
      m_dParam(0.0),
      m_dReserved(0.0),
      m_nIndex(-1),
      m_b2D(IsCurrentView2D() ? 1 : 0),
      m_nTypeMask(0xfffff) {}

// Delegating first sets the defaults, then the screen position and origin are laid over them.
CPickRay::CPickRay(const Position& pos) : CPickRay() {
  m_nScrX = pos.sx;
  m_nScrY = pos.sy;
  SetPos(pos);
  if (!m_b2D) ViewDirection(m_vDir);
}

CPickRay::CPickRay(const Position& pos, double radius) : CPickRay() {
  m_nScrX = pos.sx;
  m_nScrY = pos.sy;
  m_dRadius = std::fabs(radius);
  SetPos(pos);
  if (!m_b2D) {
    ViewDirection(m_vDir);
    double focal = 0.0;
    if (COpenGLDC* gl = gGetOpenGLDC()) {
      gl->GetCamera().CalculateFocalLength();
      focal = gl->GetCamera().GetFocalLength();
    }
    // Moves the origin back along the view direction by the focal length, so the ray starts in
    // front of the picked point.
    for (int i = 0; i < 3; ++i) m_ptOrigin[i] -= focal * m_vDir[i];
  }
}

CPickRay::~CPickRay() = default;

void CPickRay::SetPos(const Position& pos) {
  m_ptOrigin[0] = pos.x;
  m_ptOrigin[1] = pos.y;
  m_ptOrigin[2] = pos.z;
}

void CGeHitResult::Init() {
  m_pCurve = nullptr;
  m_nData1 = 0;
  m_nData2 = 0;
  // A value of -1 marks that no segment, parameter or data has been recorded yet.
  m_nSeg = -1;
  m_dT = -1.0;
  m_ptHit[0] = 0.0;
  m_ptHit[1] = 0.0;
  m_nData3 = 0;
  m_dData1 = -1.0;
  m_dData2 = -1.0;
}
