/*
 * Implements the command base against the hub (gGetOrdvale). Each input handler declines with 0
 * unless a derived command overrides it. StartUp resets the sub-command, progress and sleep state
 * and refreshes the shared pointers through Ready. Cancel reports the end with CmdEnded, and the
 * destructor asks the hub to Forget the command. Options go to and from an archive, typed values
 * are requested through the hub, and device contexts borrowed from the view are counted so that
 * releases match gets.
 */
#include "velmora/ordvale/Command.h"

#include "platform/afx/Archive.h"
#include "platform/vurode/Accessors.h"
#include "velmora/ordvale/GLView.h"
#include "velmora/ordvale/Ordvale.h"

CCommand::CCommand(int flag, const wchar_t* name, int) : m_nFlag(flag), m_strName(name ? name : L"") {}

CCommand::~CCommand() {
  // A command deleted while the hub still runs it must not leave the hub pointing at it.
  if (COrdvale* hub = gGetOrdvale()) hub->Forget(this);
}

int CCommand::IsEnable(int) { return 1; }

BOOL CCommand::Ready() {
  // The pointers are fetched again on every call, so a restarted command sees the current database
  // and selection; only the view state decides the result.
  m_pDBase = gGetDBase();
  m_pVurode = gGetVurode();
  const COrdvale* hub = gGetOrdvale();
  m_pSelector = hub ? hub->GetSelector() : nullptr;
  return m_pVurode != nullptr;
}

int CCommand::StartUp(int sub) {
  m_nSubCmd = sub;
  m_nState = 0;
  m_bSleeping = FALSE;
  // StartUp answers 1 whatever Ready found.
  Ready();
  return 1;
}

int CCommand::OnLButtonDown(UINT, Position&) { return 0; }
int CCommand::OnLButtonUp(UINT, Position&) { return 0; }
int CCommand::OnLButtonDblClk(UINT, Position&) { return 0; }
int CCommand::OnMButtonDown(UINT, Position&) { return 0; }
int CCommand::OnMButtonUp(UINT, Position&) { return 0; }
int CCommand::OnMButtonDblClk(UINT, Position&) { return 0; }
int CCommand::OnMouseMove(UINT, Position&) { return 0; }
int CCommand::OnMouseWheel(UINT, short, Position&) { return 0; }
int CCommand::OnRButtonDown(UINT, Position&) { return 0; }
int CCommand::OnRButtonUp(UINT, Position&) { return 0; }
int CCommand::OnRButtonDblClk(UINT, Position&) { return 0; }
int CCommand::OnReturn() { return 0; }
int CCommand::OnKeyDown(UINT, UINT, UINT) { return 0; }
int CCommand::OnKeyUp(UINT, UINT, UINT) { return 0; }
int CCommand::OnChar(UINT, UINT, UINT) { return 0; }
int CCommand::OnSize(UINT, int, int) { return 0; }
int CCommand::OnTimer(UINT_PTR) { return 0; }
BOOL CCommand::OnSetCursor() { return m_hCursor != nullptr; }

int CCommand::Cancel() {
  // The progress word returns to 0 even when there is no hub to tell.
  m_nState = 0;
  if (COrdvale* hub = gGetOrdvale()) hub->CmdEnded(this);
  return 1;
}

int CCommand::OnMessage(QMessage*) { return 0; }
int CCommand::OnUpdateMessage(QMessage*, CCmdUI*) { return 0; }
void CCommand::OnDraw(COpenGLDC*, int) {}
void CCommand::OnDraw(CDC*, int) {}

void CCommand::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nOption << m_strShortCut;
    return;
  }
  // The values are read into locals first, so a rejected record leaves the command's option and
  // shortcut as they were.
  int option = 0;
  CString key;
  ar >> option >> key;
  // Only the two option bits and a one-character key mean anything; anything else is damage.
  if ((option & ~3) != 0 || key.GetLength() > 1) AfxThrowArchiveException(CArchiveException::genericException);
  m_nOption = option;
  m_strShortCut = key;
}

int CCommand::AskForKeyIn(int kinds, const wchar_t* prompt) {
  COrdvale* hub = gGetOrdvale();
  // Without a hub no value can be typed, so no prompt is shown and the answer is 0.
  if (!hub) return 0;
  if (prompt) hub->Prompt(prompt);
  return hub->AskForKeyIn(this, kinds);
}

int CCommand::AskForPick() { return 0; }
int CCommand::OnKeyInP2D(const double*) { return 0; }
int CCommand::OnKeyInP3D(const double*) { return 0; }
int CCommand::OnKeyInInt(int) { return 0; }
int CCommand::OnKeyInDouble(double) { return 0; }
int CCommand::OnKeyInBool(BOOL) { return 0; }

CDC* CCommand::GetDC() {
  COrdvale* hub = gGetOrdvale();
  CDC* dc = hub ? hub->OpenViewDC() : nullptr;
  // Only contexts actually handed out are counted, so a failed open needs no ReleaseDC.
  if (dc) ++m_nDCDepth;
  return dc;
}

void CCommand::ReleaseDC(CDC* dc) {
  // The context belongs to the view, which closes one it opened for this use.
  if (!dc || m_nDCDepth <= 0) return;
  // A null context, or a release with nothing outstanding, is ignored, so the depth never drops
  // below 0.
  --m_nDCDepth;
  if (COrdvale* hub = gGetOrdvale()) hub->CloseViewDC(dc);
}

void CCommand::RedrawOverlay() {
  // Only an OpenGL view takes overlay requests; with any other view, or none, nothing happens.
  if (auto* view = dynamic_cast<CGLView*>(gGetView())) view->RequestOverlay();
}

void CCommand::Prompt(const wchar_t* text) {
  if (COrdvale* hub = gGetOrdvale()) hub->Prompt(text);
}

void CCommand::SetShortCut(const wchar_t* key) {
  CString k(key ? key : L"");
  // Longer text keeps only its first character, so "Ctrl" becomes "C"; null gives an empty
  // shortcut, which Serialize also accepts.
  m_strShortCut = k.GetLength() > 1 ? k.Left(1) : k;
}
