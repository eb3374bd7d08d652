/*
 * Checks for a display and installs the Qt-based services the platform layer calls for the life of
 * a CProgramSession. These are the window backend, the drawing view's OpenGL surface hooks, the
 * progress display, the print backend, the picture decoder, the tip pictures and the command
 * icons. The destructor removes them in reverse order and restores the window backend that was in
 * place before. The session must therefore outlive everything that uses these services.
 */
#include "velmora/app/Startup.h"

#include "platform/afx/CommandImage.h"
#include "platform/qtwin/QtDC.h"
#include "platform/win/Picture.h"
#include "velmora/app/CommandIcons.h"
#include "velmora/app/PrintOptionsPage.h"
#include "velmora/dialogs/AboutboxHelpPrompt.h"
#include "velmora/shell/DraftonView.h"
#include "velmora/shell/FrameProgress.h"

#include <cstdlib>

namespace velmora::app {

// DISPLAY or WAYLAND_DISPLAY counts when set at all, even empty. QT_QPA_PLATFORM counts only when
// it is non-empty, for example offscreen.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || (platform && *platform);
}

CProgramSession::CProgramSession(bool openGLView) {
  // The previous backend is kept so the destructor can put it back.
  m_previous = velmora::win::SetWindowBackend(&m_backend);
  // The hooks capture this, so the destructor clears them with SetGLSurface({}) before m_backend
  // goes.
  if (openGLView)
    CDraftonView::SetGLSurface(
        {velmora::qtwin::kOpenGLViewClass,
         [this](HWND h, COpenGLDC* dc) { return m_backend.AttachOpenGLDC(h, dc); },
         [this](HWND h) { return m_backend.IsOpenGLCurrent(h); },
         [this](HWND h) { return m_backend.RequestOpenGLFrame(h); }});
  CFrameProgress::SetDisplay(&m_progress);
  m_print.SetOptionsPage(&MakePrintOptionsPage);
  AfxSetPrintBackend(&m_print);
  velmora::qtwin::InstallQtPictureDecoder();
  KxRegisterTipPictures();
  RegisterCommandIcons();
}

CProgramSession::~CProgramSession() {
  velmora::afx::ClearCommandImages();
  velmora::win::SetPictureDecoder(nullptr);
  AfxSetPrintBackend(nullptr);
  CFrameProgress::SetDisplay(nullptr);
  CDraftonView::SetGLSurface({});
  velmora::win::SetWindowBackend(m_previous);
}

}  // namespace velmora::app
