/*
 * Runs the selection commands as a two-step exchange: StartUp ends at once unless there are
 * selected entities the user may change, then the first click or typed point sets m_base and
 * m_nState 1. From then on each mouse move shows a band of the line from the base plus each
 * target's changed copy. The second click or typed value calls Apply, which gathers every derived
 * command's Changed copy into one CAction, commits it, selects the copies and ends the command.
 * Move translates copies, rotate turns them by the direction from the base, and delete runs at
 * once.
 */
#include "velmora/commandlib/EditSelCmds.h"

#include "db/Action.h"
#include "db/DbAccess.h"
#include "db/DbCurve.h"
#include "db/Selector.h"
#include "platform/win/Messages.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {
// Entities shown moving with the pointer; a larger selection shows only the line from the base.
constexpr size_t kMaxPreview = 64;
}  // namespace

// Read again from the selector on each call, so each preview and Apply works on the current
// selection filtered by dbIsEditable.
std::vector<CDbEntity*> CSelectionEditCmd::Targets() const {
  std::vector<CDbEntity*> out;
  CSelector* sel = gGetSelector();
  if (!sel) return out;
  for (POSITION p = sel->GetList().GetHeadPosition(); p;) {
    CDbEntity* e = sel->GetList().GetNext(p);
    if (dbIsEditable(e)) out.push_back(e);
  }
  return out;
}

int CSelectionEditCmd::StartUp(int sub) {
  EnableSnap();
  CEditCmd::StartUp(sub);
  if (Targets().empty() || !gGetDBase()) {
    Prompt(L"Select the objects first");
    Cancel();
    return 0;
  }
  AskForKeyIn(kKeyInP2D, L"Base point: click, or type x,y and Enter");
  return 1;
}

void CSelectionEditCmd::TakeBase(const double p[2]) {
  m_base[0] = p[0];
  m_base[1] = p[1];
  m_nState = 1;
  AskForKeyIn(SecondKinds(), SecondPrompt());
}

int CSelectionEditCmd::OnKeyInP2D(const double p[2]) {
  // Non-finite typed coordinates return 0 and never reach m_base or a changed copy.
  if (!p || !std::isfinite(p[0]) || !std::isfinite(p[1])) return 0;
  if (m_nState == 0) {
    TakeBase(p);
    return 1;
  }
  // In state 1 the typed point stands for the second click; only option bit 0 chooses copying.
  Apply(p, m_nOption & kOptCopy);
  return 1;
}

int CSelectionEditCmd::OnLButtonDown(UINT flags, Position& pos) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return 0;
  if (m_nState == 0) {
    const double p[2] = {pos.x, pos.y};
    TakeBase(p);
    return 1;
  }
  double to[2];
  Pt(pos, to);
  // Ctrl on this click copies even when option bit 0 is clear.
  Apply(to, (flags & CMD_MK_CONTROL) || (m_nOption & kOptCopy));
  return 1;
}

int CSelectionEditCmd::OnMouseMove(UINT, Position& pos) {
  if (m_nState != 1 || !std::isfinite(pos.x) || !std::isfinite(pos.y)) return 0;
  double to[2];
  Pt(pos, to);
  std::vector<std::unique_ptr<CDbEntity>> band;
  // The base line goes in first, so with more than kMaxPreview targets (say 65) the band still
  // shows it alone.
  band.emplace_back(dbGenLine(m_base, to));
  const std::vector<CDbEntity*> targets = Targets();
  if (targets.size() <= kMaxPreview)
    for (CDbEntity* e : targets) band.emplace_back(Changed(e, to));
  m_band.Show(*this, std::move(band));
  return 1;
}

int CSelectionEditCmd::OnRButtonDown(UINT, Position&) { return Cancel(); }

int CSelectionEditCmd::OnKeyDown(UINT key, UINT, UINT) { return key == VK_ESCAPE ? Cancel() : 0; }

BOOL CSelectionEditCmd::Apply(const double to[2], BOOL copying) {
  m_band.Erase(*this);
  // Held by the unique_ptr until Commit takes it; when no copy is made it is freed on return.
  auto action = std::make_unique<CAction>(1, CString(ActionName(copying)));
  CDbEntityList made;
  for (CDbEntity* e : Targets()) {
    CDbEntity* changed = Changed(e, to);
    if (!changed) continue;
    // Moving deletes the original in the same action, so one undo brings it back.
    if (!copying) action->AddDelEnt(e);
    action->AddNewEnt(changed);
    made.AddTail(changed);
  }
  BOOL ok = FALSE;
  if (!made.IsEmpty()) {
    CSelector* sel = gGetSelector();
    // The selection is emptied first and set to the copies only when the commit succeeds.
    if (sel) sel->RemoveAll(1);
    ok = Commit(action.release());
    if (ok && sel) sel->SetSelection(made);
  } else {
    Prompt(L"The selected objects cannot be changed this way");
  }
  Cancel();
  return ok;
}

CDbEntity* CMoveCmd::Changed(CDbEntity* entity, const double to[2]) const {
  // Base (0,0) and to (10,5) shift each copy by 10 along x and 5 along y.
  CDbEntity* copy = entity ? entity->Copy() : nullptr;
  if (copy) copy->Translate(m_base, to);
  return copy;
}

CDbEntity* CRotateCmd::Changed(CDbEntity* entity, const double to[2]) const {
  const double dx = to[0] - m_base[0], dy = to[1] - m_base[1];
  if (!entity || (dx == 0.0 && dy == 0.0)) return nullptr;
  std::unique_ptr<CDbEntity> copy(entity->Copy());
  // To straight above the base gives atan2 = pi/2, a quarter turn counter-clockwise; an entity
  // cmdRotateEntity refuses is freed with its copy and left out.
  if (!copy || !cmdRotateEntity(copy.get(), m_base, std::atan2(dy, dx))) return nullptr;
  return copy.release();
}

int CRotateCmd::OnKeyInDouble(double degrees) {
  if (m_nState != 1 || !std::isfinite(degrees)) return 0;
  const double a = degrees * std::numbers::pi / 180.0;
  // A point one unit from the base in the typed direction, so Changed's atan2 recovers the angle:
  // 90 degrees gives base + (0,1).
  const double to[2] = {m_base[0] + std::cos(a), m_base[1] + std::sin(a)};
  Apply(to, m_nOption & kOptCopy);
  return 1;
}

int CRotateCmd::OnKeyInP2D(const double p[2]) {
  // Only exact equality is refused; any other point gives an angle.
  if (p && m_nState == 1 && p[0] == m_base[0] && p[1] == m_base[1]) {
    Prompt(L"Not accepted: the base point gives no angle; type another point or degrees");
    return 0;
  }
  return CSelectionEditCmd::OnKeyInP2D(p);
}

int CDelCmd::StartUp(int sub) {
  CEditCmd::StartUp(sub);
  const BOOL done = cmdDeleteSelection();
  if (!done) Prompt(L"Select the objects first");
  Cancel();
  return done ? 1 : 0;
}
