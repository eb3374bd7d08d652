// Implements the view's OpenGL drawing context on the fixed-function pipeline. InitGL must run
// once while a context is current: it takes the buffer-object entry points when the version string
// reads 1.5 or later, and it sets the depth, light and colour-material state. Ready then starts
// each frame by loading the camera's matrices into GL and into m_modelView and m_projection, which
// the accessors, KeepScene, RestoreScene and EndSelection read back. KeepScene copies the
// framebuffer into a texture tagged with the frame's viewport, matrices and background, and
// RestoreScene paints it back only while all of those still match. BeginSelection and EndSelection
// bracket a GL selection pass, and LerpView blends two cameras.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/vurode/OpenGLDC.h"

#include "platform/numora/Point3d.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstring>

// White on black, with the light along +z. The matrices are filled from the default camera so the
// getters give sensible values before the first Ready. The buffer entry points stay null until
// InitGL.
COpenGLDC::COpenGLDC()
    : m_color(RGB(255, 255, 255)),
      m_bkColor(RGB(0, 0, 0)),
      m_light{0.0f, 0.0f, 1.0f},
      m_viewport{0, 0, 0, 0},
      m_hasBuffers(FALSE),
      m_genBuffers(nullptr),
      m_bindBuffer(nullptr),
      m_bufferData(nullptr),
      m_deleteBuffers(nullptr),
      m_bufferSubData(nullptr) {
  m_camera.GetModelViewMatrix(m_modelView);
  m_camera.GetProjectionMatrix(m_projection);
}

COpenGLDC::~COpenGLDC() = default;

BOOL COpenGLDC::InitGL() {
  // glGetString gives null when no context is current, and InitGL then fails.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) return FALSE;
  int major = 0, minor = 0;
  // Only the major and minor numbers are read. If sscanf reads nothing, both stay 0 and count as
  // below 1.5. For example, "2.1.0" gives 2 and 1 (buffers), while "1.4" gives 1 and 4 (no
  // buffers).
  std::sscanf(version, "%d.%d", &major, &minor);
  if (major > 1 || (major == 1 && minor >= 5)) {
    m_genBuffers = glGenBuffers;
    m_bindBuffer = glBindBuffer;
    // The casts fit the GL functions into the member types, whose sizes are declared as ptrdiff_t.
    m_bufferData = reinterpret_cast<PfnBufferData>(glBufferData);
    m_deleteBuffers = glDeleteBuffers;
    m_bufferSubData = reinterpret_cast<PfnBufferSubData>(glBufferSubData);
  }
  // m_perfect mirrors buffer support, so IsPerfect means the version is 1.5 or later.
  m_hasBuffers = m_genBuffers != nullptr;
  m_perfect = m_hasBuffers;
  // Names of an earlier context mean nothing in this one.
  m_sceneTexture = 0;
  m_sceneTexSize[0] = m_sceneTexSize[1] = 0;
  m_sceneKept = false;

  glEnable(GL_DEPTH_TEST);
  // With GL_LESS, a fragment at exactly the depth already stored is rejected.
  glDepthFunc(GL_LESS);
  glEnable(GL_NORMALIZE);
  // Light 0 and colour material are ready, lighting itself stays off: the 3D view switches it
  // on for shaded drawing, and plain 2D drawing keeps its exact colours.
  glEnable(GL_LIGHT0);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  // Applies the camera's screen size at once, so GL's viewport and m_viewport match it from the
  // start.
  int w = 0, h = 0;
  m_camera.GetScreenSize(w, h);
  SetScreenSize(w, h);
  // Sends the kept colour to the new context, whose current colour is still its own default.
  SetColor(m_color);
  return TRUE;
}

void COpenGLDC::SetScreenSize(int width, int height) {
  // A zero or negative size, such as a minimised window, leaves the viewport and camera as they
  // were, so GL never gets an empty viewport.
  if (width <= 0 || height <= 0) return;
  m_camera.set_screen(width, height);
  m_viewport[0] = 0;
  m_viewport[1] = 0;
  m_viewport[2] = width;
  m_viewport[3] = height;
  glViewport(0, 0, width, height);
}

// Order matters here: the viewport is set before the clear, and the matrices are read from the
// camera before they are loaded.
void COpenGLDC::Ready() {
  int w = 0, h = 0;
  m_camera.GetScreenSize(w, h);
  SetScreenSize(w, h);
  glClearColor(GetRValue(m_bkColor) / 255.0f, GetGValue(m_bkColor) / 255.0f,
               GetBValue(m_bkColor) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m_camera.GetProjectionMatrix(m_projection);
  m_camera.GetModelViewMatrix(m_modelView);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(m_projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(m_modelView);
  // The light is sent again only after the model-view is loaded, because GL transforms a light
  // position by the model-view in force at that moment; this keeps the light fixed in world
  // coordinates.
  SetLightDirection(m_light[0], m_light[1], m_light[2]);
  SetColor(m_color);
}

void COpenGLDC::Finish() { glFinish(); }

void COpenGLDC::KeepScene() {
  // Cleared first, so an early return or a failed copy never leaves an old picture marked as
  // valid.
  m_sceneKept = false;
  const int w = m_viewport[2], h = m_viewport[3];
  if (w <= 0 || h <= 0) return;
  // An error left by earlier drawing must not count against the copy (a context reports each
  // kind of error once, so this ends).
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // The caller's 2D texture binding is saved and put back after the copy, so keeping the scene
  // does not disturb later texture drawing.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  // A new name is made when there is none yet or the context does not know it. A size of 0 forces
  // storage to be allocated below.
  if (!m_sceneTexture || !glIsTexture(m_sceneTexture)) {
    glGenTextures(1, &m_sceneTexture);
    m_sceneTexSize[0] = m_sceneTexSize[1] = 0;
  }
  glBindTexture(GL_TEXTURE_2D, m_sceneTexture);
  // Storage is allocated again only when the viewport size changed; otherwise the copy overwrites
  // the existing texels.
  if (m_sceneTexSize[0] != w || m_sceneTexSize[1] != h) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Texel for pixel: no filtering, no wrapping, no levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_sceneTexSize[0] = w;
    m_sceneTexSize[1] = h;
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_viewport[0], m_viewport[1], w, h);
  // The error queue was drained above, so any error now belongs to the copy. On failure no tags
  // are recorded and the scene stays unkept.
  const bool ok = glGetError() == GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  if (!ok) return;
  // These tags are what RestoreScene compares against the current frame.
  std::memcpy(m_sceneViewport, m_viewport, sizeof m_viewport);
  std::memcpy(m_sceneModelView, m_modelView, sizeof m_modelView);
  std::memcpy(m_sceneProjection, m_projection, sizeof m_projection);
  m_sceneBk = m_bkColor;
  m_sceneKept = true;
}

BOOL COpenGLDC::RestoreScene() {
  // The tags are compared byte for byte, so any camera move, resize or background change since
  // KeepScene refuses the picture.
  if (!m_sceneKept || !m_sceneTexture ||
      std::memcmp(m_sceneViewport, m_viewport, sizeof m_viewport) != 0 ||
      std::memcmp(m_sceneModelView, m_modelView, sizeof m_modelView) != 0 ||
      std::memcmp(m_sceneProjection, m_projection, sizeof m_projection) != 0 ||
      m_sceneBk != m_bkColor)
    return FALSE;
  // Every state changed below is saved here and restored by glPopAttrib. Depth writes are off, so
  // the quad leaves the depth buffer as Ready cleared it. Lighting, blending and logic ops are
  // off, and GL_REPLACE puts the texels down unchanged.
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT |
               GL_CURRENT_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_COLOR_LOGIC_OP);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_sceneTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // Resets both matrices, so the quad's corners at -1 and 1 fall on the viewport's edges.
  const CGLFlatScope flat;
  // The whole viewport, texel centres on pixel centres.
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-1.0f, -1.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  glPopAttrib();
  SetColor(m_color);
  return TRUE;
}

void COpenGLDC::SetColor(COLORREF color) {
  m_color = color;
  glColor3ub(GetRValue(color), GetGValue(color), GetBValue(color));
}

void COpenGLDC::SetLightDirection(float x, float y, float z) {
  m_light[0] = x;
  m_light[1] = y;
  m_light[2] = z;
  // w = 0 makes the light directional; GL transforms it by the model-view now in force.
  const GLfloat pos[4] = {x, y, z, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, pos);
}

void COpenGLDC::GetLightDirection(float dir[3]) const { std::memcpy(dir, m_light, sizeof m_light); }

namespace {

// Lines carry no normals, so they are drawn unlit in the current colour.
class UnlitScope {
 public:
  // Remembers whether lighting was on and turns it back on only in that case, so the state is left
  // as it was found.
  UnlitScope() : m_lit(glIsEnabled(GL_LIGHTING)) {
    if (m_lit) glDisable(GL_LIGHTING);
  }
  ~UnlitScope() {
    if (m_lit) glEnable(GL_LIGHTING);
  }

 private:
  GLboolean m_lit;
};

}  // namespace

void COpenGLDC::DrawPolyline(const double (*pts)[3], int count) {
  // Fewer than two points draw nothing. The vertices go in immediate mode in the current colour.
  if (!pts || count < 2) return;
  UnlitScope unlit;
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < count; ++i) glVertex3dv(pts[i]);
  glEnd();
}

void COpenGLDC::DrawPolyline(const tagPoint3d* pts, int count) {
  if (!pts || count < 2) return;
  UnlitScope unlit;
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < count; ++i) glVertex3f(pts[i].x, pts[i].y, pts[i].z);
  glEnd();
}

void COpenGLDC::GetModelViewMatrix(double m[16]) const { std::memcpy(m, m_modelView, sizeof m_modelView); }

void COpenGLDC::GetProjectionMatrix(double m[16]) const {
  std::memcpy(m, m_projection, sizeof m_projection);
}

void COpenGLDC::GetViewport(int vp[4]) const { std::memcpy(vp, m_viewport, sizeof m_viewport); }

// Each wrapper does nothing while its entry point is null, that is, before InitGL or on a context
// older than 1.5. GenBuffers and DeleteBuffers also ignore null ids and counts of zero or less.
void COpenGLDC::GenBuffers(GLsizei n, GLuint* ids) {
  if (m_genBuffers && ids && n > 0) m_genBuffers(n, ids);
}

void COpenGLDC::BindBuffer(GLenum target, GLuint id) {
  if (m_bindBuffer) m_bindBuffer(target, id);
}

void COpenGLDC::BufferData(GLenum target, size_t bytes, const void* data, GLenum usage) {
  if (m_bufferData) m_bufferData(target, static_cast<ptrdiff_t>(bytes), data, usage);
}

void COpenGLDC::BufferSubData(GLenum target, size_t offset, size_t bytes, const void* data) {
  // An update with no data or no bytes is skipped.
  if (m_bufferSubData && data && bytes)
    m_bufferSubData(target, static_cast<ptrdiff_t>(offset), static_cast<ptrdiff_t>(bytes), data);
}

void COpenGLDC::DeleteBuffers(GLsizei n, const GLuint* ids) {
  if (m_deleteBuffers && ids && n > 0) m_deleteBuffers(n, ids);
}

void COpenGLDC::PushViewPara() {
  // At kMaxViewStack the oldest camera is erased from the front, so the stack holds the latest
  // ones.
  if (static_cast<int>(m_viewStack.size()) >= kMaxViewStack) m_viewStack.erase(m_viewStack.begin());
  m_viewStack.push_back(m_camera);
}

// Restores only the camera; GL and m_modelView take it up at the next Ready.
BOOL COpenGLDC::PopViewPara() {
  if (m_viewStack.empty()) return FALSE;
  m_camera = m_viewStack.back();
  m_viewStack.pop_back();
  return TRUE;
}

namespace {

// Signed angle from a to b about the unit axis n (a and b perpendicular to n).
double SignedAngle(const double a[3], const double b[3], const double n[3]) {
  double axb[3];
  V3D_VProduct(a, b, axb);
  return std::atan2(V3D_Dot(axb, n), V3D_Dot(a, b));
}

}  // namespace

// A t outside (0,1) returns an endpoint whole. Otherwise the result starts as a copy of end, and
// only its view and view size are overwritten.
GCamera COpenGLDC::LerpView(const GCamera& start, const GCamera& end, float tf) {
  const double t = tf;
  if (!(t > 0.0)) return start;  // also NaN
  if (t >= 1.0) return end;
  GCamera out = end;
  double d0[3], d1[3], x0[3], y0[3], z0[3], x1[3], y1[3], z1[3];
  start.get_viewdirection(d0);
  end.get_viewdirection(d1);
  start.GetViewAxis(x0, y0, z0);
  end.GetViewAxis(x1, y1, z1);

  // Turn of the line of sight: about d0 x d1, or about the start's up axis when the two look
  // in opposite directions.
  double k[3];
  V3D_VProduct(d0, d1, k);
  // theta is the angle between the two sight lines. It comes from atan2 of |d0×d1| and d0·d1,
  // which stays accurate near 0 and near π.
  const double theta = std::atan2(std::sqrt(V3D_Dot(k, k)), V3D_Dot(d0, d1));
  if (!V3D_Unit(k, 1e-300)) std::memcpy(k, y0, sizeof k);
  double d[3], up[3], upEnd[3];
  std::memcpy(d, d0, sizeof d);
  std::memcpy(up, y0, sizeof up);
  std::memcpy(upEnd, y0, sizeof upEnd);
  // The sight line and the up axis turn by the fraction t of theta. upEnd takes the whole turn, to
  // show where the start's up axis would end.
  V3D_Rotate(d, k, theta * t);
  V3D_Rotate(up, k, theta * t);
  V3D_Rotate(upEnd, k, theta);
  // What is left at the end is a roll about the final line of sight; share it out evenly.
  const double roll = SignedAngle(upEnd, y1, d1);
  V3D_Rotate(up, d, roll * t);

  double r0[3], r1[3], e0[3], e1[3];
  start.GetRefPoint(r0);
  end.GetRefPoint(r1);
  start.GetEye(e0);
  end.GetEye(e1);
  // s0 and s1 run from each eye to its reference point, so their lengths are the viewing
  // distances.
  const double s0[3] = {r0[0] - e0[0], r0[1] - e0[1], r0[2] - e0[2]};
  const double s1[3] = {r1[0] - e1[0], r1[1] - e1[1], r1[2] - e1[2]};
  const double dist0 = V3D_Length(s0), dist1 = V3D_Length(s1);
  const double dist = dist0 + (dist1 - dist0) * t;
  double ref[3], eye[3];
  for (int i = 0; i < 3; ++i) {
    ref[i] = r0[i] + (r1[i] - r0[i]) * t;
    // The eye sits dist back from the blended reference point along the turned sight line. For
    // example, distances 10 and 30 at t = 0.5 put it 20 units behind ref.
    eye[i] = ref[i] - d[i] * dist;
  }
  out.set_view(eye, ref, up);
  double w0, h0, w1, h1;
  start.GetViewSize(w0, h0);
  end.GetViewSize(w1, h1);
  // The view size blends geometrically, so a zoom looks even. For example, widths 100 and 400 at t
  // = 0.5 give 100 × 4^0.5 = 200.
  out.set_view_rect(w0 * std::pow(w1 / w0, t), h0 * std::pow(h1 / h0, t));
  return out;
}

void COpenGLDC::BeginSelection(int x, int y, int w, int h, int bufSize) {
  // A selection still running is closed first, and its hits are dropped.
  if (m_selecting) glRenderMode(GL_RENDER);
  // The buffer is kept between 4 and 1<<20 entries. It is handed to GL before GL_SELECT and is not
  // resized until EndSelection.
  bufSize = std::clamp(bufSize, 4, 1 << 20);
  m_selectBuffer.assign(static_cast<size_t>(bufSize), 0u);
  glSelectBuffer(bufSize, m_selectBuffer.data());
  glRenderMode(GL_SELECT);
  m_selecting = true;
  glInitNames();
  // A placeholder name on the stack lets the caller's glLoadName replace the top entry.
  glPushName(0);
  int vp[4] = {0, 0, 0, 0};
  int sw = 0, sh = 0;
  m_camera.GetScreenSize(sw, sh);
  vp[2] = sw;
  vp[3] = sh;
  // The projection becomes the pick window times the camera's projection. m_projection itself is
  // left alone, so EndSelection can load it again.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Client y runs downwards, GL window y upwards.
  gluPickMatrix(x, sh - y, std::max(w, 1), std::max(h, 1), vp);
  double proj[16];
  m_camera.GetProjectionMatrix(proj);
  glMultMatrixd(proj);
  glMatrixMode(GL_MODELVIEW);
  // The model-view is taken afresh from the camera, which may have changed since Ready.
  m_camera.GetModelViewMatrix(m_modelView);
  glLoadMatrixd(m_modelView);
}

int COpenGLDC::EndSelection(std::vector<GLuint>* names) {
  if (names) names->clear();
  if (!m_selecting) return 0;
  m_selecting = false;
  glFlush();
  // glRenderMode returns the hit count, or a negative value when the buffer overflowed; the check
  // below turns that into 0.
  const GLint hits = glRenderMode(GL_RENDER);
  // Back to the plain projection for whatever draws next.
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(m_projection);
  glMatrixMode(GL_MODELVIEW);
  if (hits <= 0) return 0;
  // Each record: name count, min depth, max depth, names. Never read past the buffer.
  const size_t size = m_selectBuffer.size();
  size_t at = 0;
  int found = 0;
  // at is the index of each record's name count. A record whose names would run past the buffer
  // ends the walk. For example, records {1,d,d,7} and {2,d,d,3,9} give names 7 and 9 and found 2.
  for (GLint i = 0; i < hits && at + 3 <= size; ++i) {
    const size_t count = m_selectBuffer[at];
    if (count > size - at - 3) break;
    if (names && count > 0) names->push_back(m_selectBuffer[at + 3 + count - 1]);
    at += 3 + count;
    ++found;
  }
  return found;
}

CGLFlatScope::CGLFlatScope() : CGLFlatScope(-1.0, 1.0, -1.0, 1.0) {}

// Both matrices are pushed before they are loaded, so the destructor's two pops restore them.
// glOrtho is applied only for a box other than the default.
CGLFlatScope::CGLFlatScope(double left, double right, double bottom, double top) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // The identity already is the default frame.
  if (left != -1.0 || right != 1.0 || bottom != -1.0 || top != 1.0)
    glOrtho(left, right, bottom, top, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

CGLFlatScope::~CGLFlatScope() {
  // Pops the model-view first (current since the constructor), then the projection, and leaves the
  // model-view current.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
