/*
 * Steps a 3D camera from its current pose to a standard view over a fixed number of timer ticks.
 * Begin applies the view type, records both camera ends and marks the step as negative. Each Tick
 * then sets the camera between the two ends and asks the view to redraw. Abandon stops the
 * animation where it is.
 */
#include "velmora/shell/ViewAnimation.h"

#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/OpenGLDC.h"
#include "velmora/ordvale/GLView.h"
#include "velmora/ordvale/Ordvale.h"

BOOL CStdViewAnimation::Begin(CGLView* view, COpenGLDC* dc, int viewType) {
  if (!view || !dc) return FALSE;
  const GCamera before = dc->GetCamera();
  dc->PushViewPara();
  // On refusal, both the view stack and the camera go back to their earlier state, so a failed
  // Begin leaves no trace.
  if (!view->OnViewType(viewType)) {
    dc->PopViewPara();
    dc->SetCamera(before);
    return FALSE;
  }
  // The end camera is the one that OnViewType has just set; Tick starts from the saved one.
  m_end = dc->GetCamera();
  m_start = before;
  m_nStep = -1;
  return TRUE;
}

BOOL CStdViewAnimation::Tick(CGLView* view, COpenGLDC* dc) {
  if (!dc) {
    m_nStep = 0;
    return FALSE;
  }
  const CKXGlobal* settings = gGetKXGlobal();
  const COrdvale* hub = gGetOrdvale();
  // For example, -1 becomes 1 and 7 becomes 8; animation off or a stop request jumps straight to
  // kSteps.
  m_nStep = m_nStep < 0 ? 1 : m_nStep + 1;
  if (!settings || !settings->IsAnimateView() || (hub && hub->m_nStopAnimate) || m_nStep >= kSteps) m_nStep = kSteps;
  // Frames on the way are drawn in the animation's quick mode, the last one in full.
  gSetAnimateView(m_nStep < kSteps ? 1 : 0);
  // The lerp fraction is step/kSteps; step 3 gives 0.375 and step 8 gives 1.0, which is exactly
  // the end camera.
  dc->SetCamera(COpenGLDC::LerpView(m_start, m_end, static_cast<float>(double(m_nStep) / kSteps)));
  if (view) view->RequestRedraw(TRUE);
  if (m_nStep < kSteps) return TRUE;
  m_nStep = 0;
  return FALSE;
}

void CStdViewAnimation::Abandon() {
  if (m_nStep == 0) return;
  m_nStep = 0;
  gSetAnimateView(0);
}
