#include "velmora/ordvale/Ordvale.h"

#include "platform/afx/Archive.h"
#include "platform/afx/CmdTarget.h"
#include "platform/afx/Exception.h"
#include "platform/afx/MemFile.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/vurode/Units.h"
#include "platform/vurode/ViewState.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "velmora/ordvale/Command.h"
#include "velmora/ordvale/CommandOps.h"
#include "velmora/ordvale/KeyIn.h"
#include "velmora/ordvale/QMessage.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>
#include <utility>

namespace {

// Marks the hub's part of the configuration, and its layout.
constexpr int kConfigMagic = 0x4C56524F;
constexpr int kConfigVersion = 1;

std::vector<BYTE> StoreCommand(CCommand* cmd) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    cmd->Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(mem.GetLength()));
  mem.Seek(0, CFile::begin);
  if (!bytes.empty()) mem.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void LoadCommand(CCommand* cmd, std::vector<BYTE>& bytes) {
  CMemFile mem(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&mem, CArchive::load);
  cmd->Serialize(ar);
  ar.Close();
}

}  // namespace

COrdvale::COrdvale() = default;

COrdvale::~COrdvale() {
  // Commands deleted below must not call back into a hub being destroyed.
  if (gGetOrdvale() == this) gSetOrdvale(nullptr);
  // The key-in window goes back to whoever made it.
  if (m_pKeyIn && m_pKeyIn->GetSafeHwnd()) m_pKeyIn->UnsubclassWindow();
  m_pKeyInCmd = nullptr;
  m_pCur = m_pCurMain = m_pPrev = m_pPrevPrev = m_pSuspended = nullptr;
  std::vector<CCommand*> all;
  all.swap(m_appCmds);
  all.insert(all.end(), m_mainCmds.begin(), m_mainCmds.end());
  m_mainCmds.clear();
  for (CCommand* cmd : all) delete cmd;
}

int COrdvale::Attach(CFrameWnd* frame) {
  if (!frame) return -1;
  m_pFrame = frame;
  return 0;
}

CCommand* COrdvale::Target() const { return m_pCur ? m_pCur : m_pCurMain; }

template <class... Params, class... Args>
int COrdvale::Send(int (CCommand::*op)(Params...), Args&&... args) const {
  CCommand* c = Target();
  return c ? (c->*op)(std::forward<Args>(args)...) : 0;
}

int COrdvale::OnLButtonDown(UINT flags, Position& pos) {
  Snap(pos);
  if (Target() && Target()->IsSnapEnabled()) {
    const double p[2] = {pos.x, pos.y};
    NoteLastPoint(p);
    m_snap.Remember(m_hit);
  }
  return Send(&CCommand::OnLButtonDown, flags, pos);
}
int COrdvale::OnLButtonUp(UINT flags, Position& pos) {
  Snap(pos);
  return Send(&CCommand::OnLButtonUp, flags, pos);
}
int COrdvale::OnLButtonDblClk(UINT flags, Position& pos) {
  Snap(pos);
  return Send(&CCommand::OnLButtonDblClk, flags, pos);
}
int COrdvale::OnMButtonDown(UINT flags, Position& pos) { return Send(&CCommand::OnMButtonDown, flags, pos); }
int COrdvale::OnMButtonUp(UINT flags, Position& pos) { return Send(&CCommand::OnMButtonUp, flags, pos); }
int COrdvale::OnMButtonDblClk(UINT flags, Position& pos) { return Send(&CCommand::OnMButtonDblClk, flags, pos); }
int COrdvale::OnMouseMove(UINT flags, Position& pos) {
  Snap(pos);
  UpdateMark(m_hit);
  m_cursor = pos;
  return Send(&CCommand::OnMouseMove, flags, pos);
}
int COrdvale::OnMouseWheel(UINT flags, short delta, Position& pos) { return Send(&CCommand::OnMouseWheel, flags, delta, pos); }
int COrdvale::OnRButtonDown(UINT flags, Position& pos) { return Send(&CCommand::OnRButtonDown, flags, pos); }
int COrdvale::OnRButtonUp(UINT flags, Position& pos) { return Send(&CCommand::OnRButtonUp, flags, pos); }
int COrdvale::OnRButtonDblClk(UINT flags, Position& pos) { return Send(&CCommand::OnRButtonDblClk, flags, pos); }
int COrdvale::OnKeyDown(UINT key, UINT repeat, UINT flags) { return Send(&CCommand::OnKeyDown, key, repeat, flags); }
int COrdvale::OnKeyUp(UINT key, UINT repeat, UINT flags) { return Send(&CCommand::OnKeyUp, key, repeat, flags); }

int COrdvale::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (KeyInTakesChar(ch)) return 1;
  if (!m_pCur && ch > 0x20 && ch < 0x110000) {
    const wchar_t key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    for (CCommand* cmd : m_appCmds) {
      const CString sc = cmd->GetShortCut();
      if (sc.GetLength() == 1 && static_cast<wchar_t>(std::towupper(static_cast<wint_t>(sc[0]))) == key) {
        if (cmd->IsEnable(0))
          RunAppCmd(cmd, 0);
        else
          Prompt(hubNotAvailable(cmd).GetString());
        return 1;
      }
    }
  }
  return Send(&CCommand::OnChar, ch, repeat, flags);
}

int COrdvale::OnReturn() {
  // An Enter typed into the key-in window is the window's own, which reads its text itself and
  // empties; the toolkit may hand the same key to the frame's accelerator too, which then finds
  // the window empty with the keyboard. Taken again as the command's Enter it would overwrite a
  // refusal's reason or finish a polyline after its last typed point.
  if (KeyInHasFocus() && KeyInText().IsEmpty()) return 0;
  // Enter in the view while a typed value waits in the key-in window reads it.
  if (m_pKeyInCmd && m_pKeyInCmd == Target() && !KeyInText().IsEmpty()) return KeyIn(KeyInText());
  return Send(&CCommand::OnReturn);
}
int COrdvale::OnTimer(UINT_PTR id) { return Send(&CCommand::OnTimer, id); }
int COrdvale::OnSize(UINT type, int cx, int cy) { return Send(&CCommand::OnSize, type, cx, cy); }

int COrdvale::OnUpdateCmdUI(CCmdUI* ui) {
  if (!ui) return 0;
  if (CCommand* cmd = GetCmd(ui->m_nID)) {
    ui->Enable(cmd->IsEnable(0) != 0);
    ui->SetCheck(cmd == m_pCur ? 1 : 0);
    return 1;
  }
  if (CCommand* cmd = GetMainCmd(ui->m_nID)) {
    ui->Enable(cmd->IsEnable(0) != 0);
    ui->SetCheck(cmd == m_pCurMain ? 1 : 0);
    return 1;
  }
  return 0;
}

int COrdvale::OnMessage(QMessage* msg) {
  if (!msg) return 0;
  if (m_pCur) {
    if (int r = m_pCur->OnMessage(msg)) return r;
  }
  // A copy: a handler may register or switch commands.
  const std::vector<CCommand*> mains = m_mainCmds;
  for (CCommand* cmd : mains) {
    if (!Owns(cmd)) continue;
    if (int r = cmd->OnMessage(msg)) return r;
  }
  return 0;
}

BOOL COrdvale::Owns(CCommand* cmd) const {
  return cmd && (std::find(m_appCmds.begin(), m_appCmds.end(), cmd) != m_appCmds.end() ||
                 std::find(m_mainCmds.begin(), m_mainCmds.end(), cmd) != m_mainCmds.end());
}

BOOL COrdvale::RegAppCmd(CCommand* cmd) {
  if (!cmd) return FALSE;
  if (!Owns(cmd)) m_appCmds.push_back(cmd);
  return TRUE;
}

BOOL COrdvale::RegMainCmd(CCommand* cmd) {
  if (!cmd) return FALSE;
  if (!Owns(cmd)) m_mainCmds.push_back(cmd);
  return TRUE;
}

CCommand* COrdvale::GetCmd(UINT id) const {
  for (CCommand* cmd : m_appCmds)
    if (cmd->GetID() == id) return cmd;
  return nullptr;
}

CCommand* COrdvale::GetCmd(const wchar_t* name) const {
  if (!name) return nullptr;
  for (CCommand* cmd : m_appCmds)
    if (cmd->GetCmdName() == name) return cmd;
  return nullptr;
}

CCommand* COrdvale::GetMainCmd(UINT id) const {
  for (CCommand* cmd : m_mainCmds)
    if (cmd->GetID() == id) return cmd;
  return nullptr;
}

int COrdvale::RunAppCmd(CCommand* cmd, int sub) {
  // A registered main command may also be run once with a sub-command (the layer menu's items
  // run the layer command that way).
  if (!cmd || (std::find(m_appCmds.begin(), m_appCmds.end(), cmd) == m_appCmds.end() &&
               (cmd == m_pCurMain || std::find(m_mainCmds.begin(), m_mainCmds.end(), cmd) == m_mainCmds.end())))
    return 0;
  // A view command runs on top of another command, which sleeps until the view command ends
  // (panning in the middle of a polyline keeps the polyline). Anything else ends what runs.
  const bool overlay = cmd->HostType() == CCommand::kHostView;
  while (m_pCur) {
    if (overlay && m_pCur != cmd && m_pCur->HostType() != CCommand::kHostView && !m_pSuspended) {
      m_pSuspended = m_pCur;
      m_strSuspendedPrompt = m_strPrompt;
      m_pCur = nullptr;
      m_pSuspended->Sleep();
      break;
    }
    CancelCurCmd();  // may bring a sleeping command back, which the next round handles
  }
  m_pCur = cmd;
  // A command starts with no last point of its own ("@" entry needs a first point); one
  // sleeping under a view command keeps its own.
  if (!overlay) m_pLastFor = nullptr, m_bHasLast = FALSE;
  if (cmd != m_pPrev) {
    m_pPrevPrev = m_pPrev;
    m_pPrev = cmd;
  }
  CCommand* const outer = m_pStarting;
  m_pStarting = cmd;
  const unsigned prompts = m_nPrompts;
  const int r = cmd->StartUp(sub);
  m_pStarting = outer;
  if (m_pCur == cmd && m_nPrompts == prompts) m_strPrompt = cmd->GetCmdName();
  // A command may also end inside its start-up (the one-shot zooms do); that is not a failure.
  if (!r && m_pCur == cmd) CmdEnded(cmd);
  return r;
}

int COrdvale::RunAppCmd(UINT id, int sub) {
  CCommand* cmd = GetCmd(id);
  return RunAppCmd(cmd ? cmd : GetMainCmd(id), sub);
}

int COrdvale::RunMainCmd(CCommand* cmd) {
  if (!cmd || std::find(m_mainCmds.begin(), m_mainCmds.end(), cmd) == m_mainCmds.end()) return 0;
  if (m_pCurMain && m_pCurMain != cmd) m_pCurMain->Cancel();
  m_pCurMain = cmd;
  if (!m_pCur) ShowIdlePrompt();
  return cmd->StartUp(0);
}

int COrdvale::RunMainCmd(UINT id) { return RunMainCmd(GetMainCmd(id)); }

BOOL COrdvale::SetCurMainCmd(CCommand* cmd) {
  if (!cmd || std::find(m_mainCmds.begin(), m_mainCmds.end(), cmd) == m_mainCmds.end()) return FALSE;
  m_pCurMain = cmd;
  if (!m_pCur) ShowIdlePrompt();
  return TRUE;
}

void COrdvale::CancelCurCmd() {
  CCommand* cmd = m_pCur;
  if (!cmd) return;
  cmd->Cancel();
  // A command whose Cancel does not reach the base still stops running.
  if (m_pCur == cmd) CmdEnded(cmd);
}

void COrdvale::CmdEnded(CCommand* cmd) {
  if (!cmd) return;
  if (cmd == m_pKeyInCmd) EndKeyIn();
  if (cmd == m_pMarkFor) {
    // Its marker goes with it, from the screen too.
    m_mark = CSnapHit{};
    m_pMarkFor = nullptr;
    CCommand::RedrawOverlay();
  }
  if (m_pSuspended == cmd) m_pSuspended = nullptr;
  if (m_pCur != cmd) return;
  m_pCur = nullptr;
  if (CCommand* back = m_pSuspended) {
    m_pSuspended = nullptr;
    m_pCur = back;
    m_strPrompt = m_strSuspendedPrompt;
    back->WakeUp();
    return;
  }
  // A command that ends inside its start-up leaves its last word (why it could not start).
  if (cmd != m_pStarting) ShowIdlePrompt();
}

void COrdvale::Forget(CCommand* cmd) {
  if (!cmd) return;
  if (cmd == m_pKeyInCmd) EndKeyIn();
  std::erase(m_appCmds, cmd);
  std::erase(m_mainCmds, cmd);
  for (CCommand** p : {&m_pCur, &m_pCurMain, &m_pPrev, &m_pPrevPrev, &m_pSuspended, &m_pStarting})
    if (*p == cmd) *p = nullptr;
  if (m_pMarkFor == cmd) m_pMarkFor = nullptr, m_mark = CSnapHit{};
  if (m_pLastFor == cmd) m_pLastFor = nullptr, m_bHasLast = FALSE;
}

void COrdvale::OnDraw(CDC* dc, int mode) {
  if (!dc) return;
  if (m_pCurMain) m_pCurMain->OnDraw(dc, mode);
  if (m_pCur) m_pCur->OnDraw(dc, mode);
  if (m_mark.found && m_pMarkFor == Target()) CSnapFinder::DrawMarker(dc, gGetVurode(), m_mark);
}

void COrdvale::OnDraw(COpenGLDC* dc, int mode) {
  if (!dc) return;
  if (m_pCurMain) m_pCurMain->OnDraw(dc, mode);
  if (m_pCur) m_pCur->OnDraw(dc, mode);
  if (m_mark.found && m_pMarkFor == Target()) CSnapFinder::DrawMarker(dc, gGetVurode(), m_mark);
}

// ---- snapping ----

BOOL COrdvale::Snap(Position& pos) {
  m_hit = CSnapHit{};
  CCommand* cmd = Target();
  if (cmd != m_pLastFor && !(cmd && cmd->HostType() == CCommand::kHostView)) {
    // A command starts without a last point; one sleeping under a view command (a pan in the
    // middle of a line) keeps its own for when it wakes.
    m_pLastFor = cmd;
    m_bHasLast = FALSE;
  }
  if (!cmd || !cmd->IsSnapEnabled()) return FALSE;
  const double* ref = m_bHasLast ? m_last : nullptr;
  // The search centres where the pointer meets the drawing's plane: in a tilted 3D view the
  // world point under the pointer lies on the plane through the camera's focus instead.
  CVurode* view = gGetVurode();
  Position centre = pos;
  if (view && view->IsView3D()) view->ScreentoPlane(pos.sx, pos.sy, centre);
  if (!m_snap.Find(gGetDBase(), view, gGetKXGlobal(), centre, ref, m_hit)) return FALSE;
  pos.x = m_hit.pt[0];
  pos.y = m_hit.pt[1];
  pos.z = 0.0;
  return TRUE;
}

void COrdvale::UpdateMark(const CSnapHit& hit) {
  CCommand* cmd = hit.found ? Target() : nullptr;
  const bool same = m_mark.found == hit.found && m_pMarkFor == cmd &&
                    (!hit.found || (m_mark.pt[0] == hit.pt[0] && m_mark.pt[1] == hit.pt[1] &&
                                    m_mark.label == hit.label && m_mark.nTrack == hit.nTrack));
  m_mark = hit;
  m_pMarkFor = cmd;
  if (!same) CCommand::RedrawOverlay();
}

void COrdvale::NoteLastPoint(const double p[2]) {
  m_pLastFor = Target();
  m_bHasLast = TRUE;
  m_last[0] = p[0];
  m_last[1] = p[1];
}

BOOL COrdvale::GetLastPoint(double p[2]) const {
  if (!m_bHasLast || m_pLastFor != Target()) return FALSE;
  p[0] = m_last[0];
  p[1] = m_last[1];
  return TRUE;
}

void COrdvale::SetViewDCSource(std::function<CDC*()> open, std::function<void(CDC*)> close) {
  m_openDC = std::move(open);
  m_closeDC = std::move(close);
}

CDC* COrdvale::OpenViewDC() { return m_openDC ? m_openDC() : m_pViewDC; }

void COrdvale::CloseViewDC(CDC* dc) {
  if (dc && m_openDC && m_closeDC) m_closeDC(dc);
}

void COrdvale::Prompt(const wchar_t* text) {
  m_strPrompt = text ? text : L"";
  ++m_nPrompts;
}

void COrdvale::ShowIdlePrompt() { m_strPrompt = m_pCurMain ? m_pCurMain->GetIdlePrompt() : CString(); }

// ---- typed values ----

void COrdvale::SetKeyInWnd(CWnd* wnd) {
  EndKeyIn();
  if (m_pKeyIn && m_pKeyIn->GetSafeHwnd()) m_pKeyIn->UnsubclassWindow();
  m_pKeyIn.reset();
  if (!wnd || !wnd->GetSafeHwnd()) return;
  auto edit = std::make_unique<CKeyInEdit>();
  if (!edit->SubclassWindow(wnd->GetSafeHwnd())) return;
  m_pKeyIn = std::move(edit);
  m_pKeyIn->SetLimitText(CKeyInEdit::kMaxChars);
  m_pKeyIn->SetWindowText(L"");
  m_pKeyIn->EnableWindow(FALSE);
  m_pKeyIn->ShowWindow(SW_HIDE);
}

CWnd* COrdvale::GetKeyInWnd() const {
  return m_pKeyIn && m_pKeyIn->GetSafeHwnd() ? m_pKeyIn.get() : nullptr;
}

CString COrdvale::KeyInText() const {
  CString text;
  if (CWnd* w = GetKeyInWnd()) w->GetWindowText(text);
  return text;
}

void COrdvale::SetKeyInText(const wchar_t* text) {
  if (!GetKeyInWnd()) return;
  // The caret first to where any text has room, then after the new text.
  m_pKeyIn->SetSel(0, 0);
  m_pKeyIn->SetWindowText(text ? text : L"");
  const int end = m_pKeyIn->GetWindowTextLength();
  m_pKeyIn->SetSel(end, end);
}

void COrdvale::KeyInRefused() {
  // The field starts afresh for the next try, keeping the keyboard: text typed next is not
  // added to what was refused. The prompt line says why.
  if (CWnd* w = GetKeyInWnd()) {
    SetKeyInText(L"");
    if (!KeyInHasFocus()) w->SetFocus();
  }
}

BOOL COrdvale::KeyInHasFocus() const {
  const CWnd* w = GetKeyInWnd();
  return w && CWnd::GetFocus() == w;
}

void COrdvale::FocusView() {
  if (CWnd* view = gGetView(); view && view->GetSafeHwnd()) view->SetFocus();
}

int COrdvale::AskForKeyIn(CCommand* cmd, int kinds) {
  if (!cmd || !Owns(cmd)) return 0;
  m_pKeyInCmd = cmd;
  m_nKeyInKinds = kinds ? kinds : CCommand::kKeyInP2D;
  if (CWnd* w = GetKeyInWnd()) {
    SetKeyInText(L"");
    w->EnableWindow(TRUE);
    w->ShowWindow(SW_SHOW);
    // A control that takes no text (the button that started the command, a list on the
    // panel) hands the keyboard to the view, whose keys reach the window.
    if (CWnd* focus = CWnd::GetFocus(); focus && KeyInTakesKeysOf(focus->GetSafeHwnd())) FocusView();
  }
  return 1;
}

void COrdvale::EndKeyIn() {
  const BOOL focused = KeyInHasFocus();
  m_pKeyInCmd = nullptr;
  m_nKeyInKinds = 0;
  if (CWnd* w = GetKeyInWnd()) {
    SetKeyInText(L"");
    w->EnableWindow(FALSE);
    w->ShowWindow(SW_HIDE);
  }
  if (focused) FocusView();
}

BOOL COrdvale::KeyInTakesChar(UINT ch) {
  CWnd* w = GetKeyInWnd();
  if (!w || !m_pKeyInCmd || m_pKeyInCmd != Target() || ch < 0x20 || ch == 0x7F || ch > 0x10FFFF)
    return FALSE;
  // The character starts (or, typed before the window had the keyboard, goes on with) the
  // value; from here on the window takes the keys itself.
  const CString text = KeyInText() + CString(std::wstring(1, static_cast<wchar_t>(ch)).c_str());
  if (static_cast<UINT>(text.GetLength()) > CKeyInEdit::kMaxChars) return TRUE;
  SetKeyInText(text);
  if (!KeyInHasFocus()) w->SetFocus();
  return TRUE;
}

int COrdvale::KeyIn(const wchar_t* text) {
  CCommand* cmd = m_pKeyInCmd;
  if (!cmd) return 0;
  if (cmd != Target()) {
    Prompt(L"Finish the view command first, then type the value");
    return 0;
  }
  const CString typed(text ? text : L"");
  if (CString(typed).Trim().IsEmpty()) {
    // Nothing typed: Enter is the command's own (it finishes a polyline).
    SetKeyInText(L"");
    const int r = cmd->OnReturn();
    if (!m_pKeyInCmd && KeyInHasFocus()) FocusView();
    return r;
  }
  KeyInValue value;
  CString error;
  if (!KeyInParse(typed, m_nKeyInKinds, value, &error)) {
    Prompt(error);
    KeyInRefused();
    return 0;
  }
  // Points are typed in the unit the status bar shows the cursor in; the drawing is kept in
  // millimetres.
  if (value.kind == CCommand::kKeyInP2D || value.kind == CCommand::kKeyInP3D)
    for (double& c : value.p) c = CUR2MM(c);
  if (value.relative) {
    double last[2];
    if (!GetLastPoint(last)) {
      Prompt(L"Not accepted: no point given yet for @ to start from; type x,y or click");
      KeyInRefused();
      return 0;
    }
    value.p[0] += last[0];
    value.p[1] += last[1];
    if (!std::isfinite(value.p[0]) || !std::isfinite(value.p[1])) {
      Prompt(L"Not accepted: the point lies too far away");
      KeyInRefused();
      return 0;
    }
  }
  const unsigned prompts = m_nPrompts;
  int taken = 0;
  switch (value.kind) {
    case CCommand::kKeyInP2D:
      taken = cmd->OnKeyInP2D(value.p);
      if (taken) NoteLastPoint(value.p);
      break;
    case CCommand::kKeyInP3D:
      taken = cmd->OnKeyInP3D(value.p);
      break;
    case CCommand::kKeyInInt:
      taken = cmd->OnKeyInInt(value.i);
      break;
    case CCommand::kKeyInDouble:
      taken = cmd->OnKeyInDouble(value.p[0]);
      break;
    case CCommand::kKeyInBool:
      taken = cmd->OnKeyInBool(value.b);
      break;
    default:
      break;
  }
  if (!taken) {
    // A command that said why it refused the value keeps its word.
    if (m_nPrompts == prompts)
      Prompt((CString(L"Not accepted here: type ") + KeyInWhat(m_nKeyInKinds)).GetString());
    KeyInRefused();
    return 0;
  }
  // Taken: the window keeps the keyboard for the next value the command asks for.
  if (m_pKeyInCmd) {
    SetKeyInText(L"");
  } else if (KeyInHasFocus()) {
    FocusView();
  }
  return taken;
}

BOOL COrdvale::KeyInTakesKeysOf(HWND to) const {
  CWnd* field = GetKeyInWnd();
  if (!field || !to || !m_pKeyInCmd || m_pKeyInCmd != Target()) return FALSE;
  const HWND frame = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
  // A modal window disables the frame: its keys are its own.
  if (!frame || !::IsWindowEnabled(frame)) return FALSE;
  if (to == field->GetSafeHwnd()) return FALSE;
  if (CWnd* view = gGetView(); view && to == view->GetSafeHwnd()) return FALSE;
  bool inside = false;
  for (HWND h = to; h && !inside; h = ::GetParent(h)) inside = h == frame;
  if (!inside) return FALSE;
  // Text fields (a layer's name, a number on the panel) take the keys typed into them.
  wchar_t cls[32] = {0};
  ::GetClassNameW(to, cls, 32);
  const std::wstring kind = cls;
  return kind != L"Edit" && kind != L"RichEdit20W" && kind != L"ComboBox";
}

BOOL COrdvale::RouteKeyToKeyIn(HWND to, UINT message, WPARAM wParam) {
  if (message != WM_CHAR && !(message == WM_KEYDOWN && wParam == VK_RETURN)) return FALSE;
  if (!KeyInTakesKeysOf(to)) return FALSE;
  if (message == WM_CHAR) return KeyInTakesChar(UINT(wParam));
  // Enter after keys that went to the field before it had the keyboard reads them; with
  // nothing typed, Enter stays the control's.
  if (KeyInText().IsEmpty()) return FALSE;
  KeyIn(KeyInText());
  return TRUE;
}

void COrdvale::KeyInEscape() {
  const CString typed = KeyInText();
  SetKeyInText(L"");
  FocusView();
  // Nothing typed: Esc ends the command, as it does in the view.
  if (typed.IsEmpty() && m_pKeyInCmd && m_pKeyInCmd == m_pCur) CancelCurCmd();
}

void COrdvale::SetPaperSize(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
  m_paper[0] = width;
  m_paper[1] = height;
}

BOOL COrdvale::GetPaperSize(double& width, double& height) const {
  width = m_paper[0];
  height = m_paper[1];
  return width > 0 && height > 0;
}

void COrdvale::Serialize(CArchive& ar) {
  std::vector<CCommand*> all = m_appCmds;
  all.insert(all.end(), m_mainCmds.begin(), m_mainCmds.end());
  if (ar.IsStoring()) {
    ar << kConfigMagic << kConfigVersion << m_nShowCoord << m_nStopAnimate;
    std::vector<CCommand*> saved;
    for (CCommand* cmd : all)
      if (cmd->GetID() != 0) saved.push_back(cmd);
    ar << static_cast<unsigned>(saved.size());
    for (CCommand* cmd : saved) {
      const std::vector<BYTE> bytes = StoreCommand(cmd);
      ar << static_cast<unsigned>(cmd->GetID()) << static_cast<unsigned>(bytes.size());
      if (!bytes.empty()) ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    return;
  }

  // Read everything before changing anything.
  int magic = 0, version = 0, showCoord = 0, stopAnimate = 0;
  ar >> magic >> version;
  if (magic != kConfigMagic || version != kConfigVersion) AfxThrowArchiveException(CArchiveException::badSchema);
  ar >> showCoord >> stopAnimate;
  unsigned count = 0;
  ar >> count;
  ar.CheckCount(count, 8);
  struct Record {
    UINT id;
    std::vector<BYTE> bytes;
  };
  std::vector<Record> records;
  records.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned id = 0, size = 0;
    ar >> id >> size;
    ar.CheckCount(size);
    Record rec{id, std::vector<BYTE>(size)};
    if (size && ar.Read(rec.bytes.data(), size) != size) AfxThrowArchiveException(CArchiveException::endOfFile);
    records.push_back(std::move(rec));
  }

  m_nShowCoord = showCoord ? 1 : 0;
  m_nStopAnimate = stopAnimate ? 1 : 0;
  for (Record& rec : records) {
    CCommand* cmd = GetCmd(rec.id);
    if (!cmd) cmd = GetMainCmd(rec.id);
    if (!cmd) continue;
    std::vector<BYTE> before = StoreCommand(cmd);
    try {
      LoadCommand(cmd, rec.bytes);
    } catch (const CException&) {
      // The command goes back to what it had; its own store-then-load cannot fail.
      LoadCommand(cmd, before);
    }
  }
}

int kxSendMessage(QMessage* msg, CCmdUI* ui) {
  COrdvale* hub = gGetOrdvale();
  if (!hub || !msg) return 0;
  if (!ui) return hub->OnMessage(msg);
  if (CCommand* cur = hub->GetCurCmd()) {
    if (int r = cur->OnUpdateMessage(msg, ui)) return r;
  }
  if (CCommand* main = hub->GetCurMainCmd()) return main->OnUpdateMessage(msg, ui);
  return 0;
}

CString hubNotAvailable(CCommand* cmd, const wchar_t* name) {
  CString text = name ? CString(name) : cmd ? cmd->GetCmdName() : CString();
  const auto* why = dynamic_cast<const CCommandWhyNot*>(cmd);
  const CString reason = why ? why->WhyNot() : CString();
  if (reason.IsEmpty()) return text + L" is not available now";
  return text + L" is not available: " + reason;
}

UINT hubGetMainCmdID() {
  const COrdvale* hub = gGetOrdvale();
  const CCommand* main = hub ? hub->GetCurMainCmd() : nullptr;
  return main ? main->GetID() : 0;
}

int hubRunMainCmd(UINT id) {
  COrdvale* hub = gGetOrdvale();
  return hub ? hub->RunMainCmd(id) : 0;
}

BOOL hubGetPaperSize(double& width, double& height) {
  width = height = 0.0;
  const COrdvale* hub = gGetOrdvale();
  return hub ? hub->GetPaperSize(width, height) : FALSE;
}
