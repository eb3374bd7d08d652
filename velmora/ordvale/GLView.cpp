/*
 * Carries out the drawing view's camera operations on the GCamera of the shared OpenGL context,
 * and decides frame by frame whether to draw the whole scene or only the overlays. RequestRedraw,
 * RequestOverlay and MarkSceneStale set flags that RenderFrame reads; OnDraw renders and then
 * clears both pending flags. The view creates the shared context only when none exists. When it
 * owns the context, it unregisters it on destroy and in the destructor. Timers, the tip, the
 * cursor and the rubber-box count are kept as plain state for the window layer to act on.
 */
#include "velmora/ordvale/GLView.h"

#include "platform/numora/Point3d.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/OpenGLDC.h"
#include "platform/vurode/ViewState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_DYNAMIC(CGLView, CPIView)

BEGIN_MESSAGE_MAP(CGLView, CPIView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

bool Finite3(const double p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// World size of one screen pixel across and down.
void PixelSize(const GCamera& cam, double& px, double& py) {
  double w, h;
  int sw, sh;
  cam.GetViewSize(w, h);
  cam.GetScreenSize(sw, sh);
  // For example, a view 200 world units wide on 800 pixels gives px = 0.25.
  px = w / sw;
  py = h / sh;
}

}  // namespace

CGLView::CGLView() = default;

CGLView::~CGLView() {
  // The global is cleared only by the view that made the context, and only while it still points
  // at that context.
  if (m_ownDC && gGetOpenGLDC() == m_ownDC.get()) gSetOpenGLDC(nullptr);
}

COpenGLDC* CGLView::Context() const { return gGetOpenGLDC(); }

int CGLView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CPIView::OnCreate(lpCreateStruct) == -1) return -1;
  // An existing context is shared, not replaced; m_ownDC then stays empty, so this view leaves the
  // global alone when it closes.
  if (!gGetOpenGLDC()) {
    m_ownDC = std::make_unique<COpenGLDC>();
    gSetOpenGLDC(m_ownDC.get());
  }
  InitialisePlugIns();
  return 0;
}

void CGLView::OnSize(UINT, int cx, int cy) {
  // Minimised or empty sizes are ignored, so the last real size stays in the view state and the
  // camera.
  if (cx <= 0 || cy <= 0) return;
  if (CVurode* v = gGetVurode()) v->SetViewRect(CRect(0, 0, cx, cy));
  // Only the camera: the viewport follows at the next frame, when a GL context is current.
  if (COpenGLDC* dc = Context()) dc->GetCamera().set_screen(cx, cy);
}

void CGLView::OnDestroy() {
  if (m_ownDC && gGetOpenGLDC() == m_ownDC.get()) gSetOpenGLDC(nullptr);
  m_ownDC.reset();
  CPIView::OnDestroy();
}

BOOL CGLView::OnEraseBkgnd(CDC*) {
  // A 3D frame clears its whole area itself; erasing first would only flicker.
  const CVurode* v = gGetVurode();
  // In 2D, or without a view state, FALSE lets the background be erased as usual.
  return v && v->IsView3D();
}

void CGLView::OnDraw(CDC*) {
  // While a view change animates its frames are drawn in the quick mode 3.
  RenderFrame(gIsAnimateView() ? 3 : 0);
  // Both pending flags are cleared after the paint, since this frame met them; RenderFrame itself
  // clears only the overlay and stale flags.
  m_bRedrawPending = m_bOverlayPending = FALSE;
}

void CGLView::DrawOverlayGL(COpenGLDC*, int) {}

void CGLView::RequestOverlay() { m_bOverlayPending = TRUE; }

void CGLView::RenderFrame(int mode) {
  COpenGLDC* dc = Context();
  if (!dc) return;
  // Only overlays changed, and nothing else asked for the scene since it was kept.
  const bool overlayOnly = m_bOverlayPending && !m_bRedrawPending && !m_bSceneStale && mode == 0;
  // These flags are cleared before drawing, so a request made inside DrawGL or DrawOverlayGL waits
  // for the next frame.
  m_bOverlayPending = m_bSceneStale = FALSE;
  dc->Ready();
  // When the context has no kept scene to put back, the frame falls through and draws the whole
  // scene.
  if (overlayOnly && dc->RestoreScene()) {
    m_bLastFrameScene = FALSE;
    DrawOverlayGL(dc, mode);
  } else {
    m_bLastFrameScene = TRUE;
    // The old kept scene is dropped first, so DrawGL can keep a fresh one through KeepScene.
    dc->ForgetScene();
    DrawGL(dc, mode);
  }
  dc->Finish();
}

void CGLView::StartTimer(UINT_PTR id, UINT elapse) {
  for (auto& t : m_timers)
    if (t.first == id) {
      t.second = elapse;
      return;
    }
  m_timers.emplace_back(id, elapse);
}

void CGLView::StopTimer(UINT_PTR id) {
  std::erase_if(m_timers, [id](const auto& t) { return t.first == id; });
}

// A timer started with interval 0 reads as not running.
BOOL CGLView::IsTimerRunning(UINT_PTR id) const { return GetTimerElapse(id) != 0; }

UINT CGLView::GetTimerElapse(UINT_PTR id) const {
  for (const auto& t : m_timers)
    if (t.first == id) return t.second;
  return 0;
}

BOOL CGLView::GetFitBox2D(int, _tagBox2D&) { return FALSE; }

BOOL CGLView::SetViewRange2D(const _tagBox2D& box) {
  CVurode* v = gGetVurode();
  if (!v) return FALSE;
  for (int i = 0; i < 2; ++i)
    if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i]) || box.max[i] < box.min[i]) return FALSE;
  const CRect r = v->GetViewRect();
  const double bw = box.max[0] - box.min[0], bh = box.max[1] - box.min[1];
  v->SetOrigin((box.min[0] + box.max[0]) / 2, (box.min[1] + box.max[1]) / 2);
  // A box without extent (a point) only centres.
  if ((bw > 0 || bh > 0) && r.Width() > 0 && r.Height() > 0)
    v->SetScale(std::max(bw / r.Width(), bh / r.Height()) * kFitMargin);
  return TRUE;
}

void CGLView::DrawRubberBox(const _tagBox2D&) { ++m_nRubberDraws; }

BOOL CGLView::PickCentre(CPoint, double*) { return FALSE; }

BOOL CGLView::Zoom(double factor) {
  COpenGLDC* dc = Context();
  // Zero, negative and non-finite factors are refused before the camera is read.
  if (!dc || !m_bZoomEnable || !std::isfinite(factor) || !(factor > 0.0)) return FALSE;
  GCamera& cam = dc->GetCamera();
  double w, h;
  cam.GetViewSize(w, h);
  const double nw = w * factor, nh = h * factor;
  // The products are checked as well, so a factor that overflows the size, or rounds it to 0,
  // leaves the camera alone.
  if (!std::isfinite(nw) || !std::isfinite(nh) || !(nw > 0.0) || !(nh > 0.0)) return FALSE;
  cam.set_view_rect(nw, nh);
  RequestRedraw();
  return TRUE;
}

BOOL CGLView::ZoomBox(const _tagBox3D& box) {
  COpenGLDC* dc = Context();
  if (!dc || !Finite3(box.min) || !Finite3(box.max)) return FALSE;
  for (int i = 0; i < 3; ++i)
    if (box.max[i] < box.min[i]) return FALSE;
  GCamera& cam = dc->GetCamera();
  double ref[3], centre[3], move[3];
  cam.GetRefPoint(ref);
  for (int i = 0; i < 3; ++i) {
    centre[i] = (box.min[i] + box.max[i]) / 2;
    move[i] = centre[i] - ref[i];
  }
  // The reference point moves onto the box centre first, so the extents below are measured from
  // the middle of the screen.
  cam.translate(move);

  // Half extents of the box's outline along the screen axes.
  double ax[3], ay[3], az[3];
  cam.GetViewAxis(ax, ay, az);
  double hu = 0, hv = 0;
  // The three bits of c pick each corner: bit 0 chooses x, bit 1 y and bit 2 z, taking max when
  // the bit is set and min otherwise.
  for (int c = 0; c < 8; ++c) {
    const double d[3] = {(c & 1 ? box.max[0] : box.min[0]) - centre[0], (c & 2 ? box.max[1] : box.min[1]) - centre[1],
                         (c & 4 ? box.max[2] : box.min[2]) - centre[2]};
    hu = std::max(hu, std::fabs(V3D_Dot(d, ax)));
    hv = std::max(hv, std::fabs(V3D_Dot(d, ay)));
  }
  double w, h;
  cam.GetViewSize(w, h);
  const double aspect = w / h;
  // The width is chosen so that both extents fit at the current aspect; for example, hu = 10, hv =
  // 10 and aspect 2 give max(20, 40) × 1.1 = 44 wide and 22 high.
  const double width = std::max(2 * hu, 2 * hv * aspect) * kFitMargin;
  // A point box gives width 0, so the size stays and the view is only centred; TRUE is still
  // returned.
  if (width > 0.0 && std::isfinite(width)) cam.set_view_rect(width, width / aspect);
  return TRUE;
}

BOOL CGLView::Fit(BOOL found, const _tagBox3D& box, int redraw) {
  // Nothing moves when no box was found, and a redraw is asked for only after a fit succeeded.
  if (!found || !ZoomBox(box)) return FALSE;
  Redraw(redraw);
  return TRUE;
}

BOOL CGLView::ZoomAll(int redraw) {
  _tagBox3D box{};
  const BOOL found = GetSceneBox(box);
  return Fit(found, box, redraw);
}

BOOL CGLView::ZoomSelect(int redraw) {
  _tagBox3D box{};
  const BOOL found = GetSelectionBox(box);
  return Fit(found, box, redraw);
}

BOOL CGLView::ZoomPage(int redraw) {
  _tagBox3D box{};
  const BOOL found = GetPageBox(box);
  return Fit(found, box, redraw);
}

BOOL CGLView::GetSceneBox(_tagBox3D&) { return FALSE; }
BOOL CGLView::GetSelectionBox(_tagBox3D&) { return FALSE; }
BOOL CGLView::GetPageBox(_tagBox3D&) { return FALSE; }

BOOL CGLView::ZoomRect(CPoint a, CPoint b, int redraw) {
  COpenGLDC* dc = Context();
  if (!dc || !m_bZoomEnable) return FALSE;
  const double rw = std::fabs(double(b.x) - a.x), rh = std::fabs(double(b.y) - a.y);
  // Only a rectangle with no size at all is refused; a horizontal line still zooms by its width.
  if (rw == 0.0 && rh == 0.0) return FALSE;
  GCamera& cam = dc->GetCamera();
  double centre[3], ref[3];
  // The midpoint is mapped to the world before the camera moves, because the translation changes
  // where screen points land.
  if (!cam.screen_to_world((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, centre)) return FALSE;
  cam.GetRefPoint(ref);
  const double move[3] = {centre[0] - ref[0], centre[1] - ref[1], centre[2] - ref[2]};
  double px, py, w, h;
  PixelSize(cam, px, py);
  cam.GetViewSize(w, h);
  const double aspect = w / h;
  // The pixel size is measured before the view shrinks; for example, 100 by 50 pixels at px = py =
  // 0.25 with aspect 2 gives max(25, 25) = 25 wide and 12.5 high.
  const double width = std::max(rw * px, rh * py * aspect);
  cam.translate(move);
  cam.set_view_rect(width, width / aspect);
  Redraw(redraw);
  return TRUE;
}

BOOL CGLView::MoveView(double dx, double dy) {
  COpenGLDC* dc = Context();
  if (!dc || !std::isfinite(dx) || !std::isfinite(dy)) return FALSE;
  GCamera& cam = dc->GetCamera();
  double px, py, ax[3], ay[3], az[3];
  PixelSize(cam, px, py);
  cam.GetViewAxis(ax, ay, az);
  // The picture moves one way, so the camera moves the other.
  double d[3];
  // For example, dx = 10 pixels at px = 0.25 moves the camera 2.5 units along -ax.
  for (int i = 0; i < 3; ++i) d[i] = -(dx * px) * ax[i] - (dy * py) * ay[i];
  cam.translate(d);
  RequestRedraw();
  return TRUE;
}

BOOL CGLView::RotView(const double prev[3], const double cur[3], const double centre[3]) {
  COpenGLDC* dc = Context();
  if (!dc || !prev || !cur || !centre || !Finite3(prev) || !Finite3(cur) || !Finite3(centre)) return FALSE;
  GCamera& cam = dc->GetCamera();
  double ax[3], ay[3], az[3], w, h;
  cam.GetViewAxis(ax, ay, az);
  cam.GetViewSize(w, h);
  const double d[3] = {cur[0] - prev[0], cur[1] - prev[1], cur[2] - prev[2]};
  // Only the part of the drag in the screen plane counts; motion along the line of sight is
  // dropped.
  const double du = V3D_Dot(d, ax), dv = V3D_Dot(d, ay);
  const double len = std::hypot(du, dv);
  // A drag with no movement on the screen, or a camera without width, changes nothing.
  if (!(len > 0.0) || !(w > 0.0)) return FALSE;
  // Dragging right turns the front of the scene to the right: the scene turns about the screen
  // axis square to the drag, and the camera the opposite way.
  double k[3];
  // k lies in the screen plane at right angles to the drag direction (du, dv).
  for (int i = 0; i < 3; ++i) k[i] = du * ay[i] - dv * ax[i];
  // For example, dragging half the view width gives pi/2, a quarter turn.
  const double angle = std::numbers::pi * len / w;
  cam.rotate_about(centre, k, -angle);
  RequestRedraw();
  return TRUE;
}

BOOL CGLView::OnViewType(int type) {
  COpenGLDC* dc = Context();
  if (!dc) return FALSE;
  struct Standard {
    double toEye[3];
    double up[3];
  };
  const double s = 1 / std::sqrt(3.0);
  static const Standard kViews[] = {
      {{0, -1, 0}, {0, 0, 1}},  // front: from -y
      {{0, 1, 0}, {0, 0, 1}},   // back: from +y
      {{0, 0, 1}, {0, 1, 0}},   // top: from +z
      {{0, 0, -1}, {0, 1, 0}},  // bottom: from -z
      {{1, 0, 0}, {0, 0, 1}},   // right: from +x
      {{-1, 0, 0}, {0, 0, 1}},  // left: from -x
      {{0, 0, 0}, {0, 0, 1}},   // iso: filled below
  };
  // Types outside kFront..kIso are refused before the table is indexed with type - 1.
  if (type < kFront || type > kIso) return FALSE;
  Standard v = kViews[type - 1];
  if (type == kIso) {
    // The iso direction has unit length like the table's entries, so the eye keeps its distance
    // from the reference point.
    v.toEye[0] = s;
    v.toEye[1] = -s;
    v.toEye[2] = s;
  }
  GCamera& cam = dc->GetCamera();
  double eye[3], ref[3];
  cam.GetEye(eye);
  cam.GetRefPoint(ref);
  const double sight[3] = {eye[0] - ref[0], eye[1] - ref[1], eye[2] - ref[2]};
  double dist = V3D_Length(sight);
  // An eye on the reference point has no distance to keep, so 1 is used.
  if (!(dist > 0.0)) dist = 1.0;
  double ne[3];
  for (int i = 0; i < 3; ++i) ne[i] = ref[i] + v.toEye[i] * dist;
  cam.set_view(ne, ref, v.up);
  RequestRedraw();
  return TRUE;
}

void CGLView::ShowTip(CPoint at) {
  m_tipPoint = at;
  m_bTipShown = TRUE;
}
