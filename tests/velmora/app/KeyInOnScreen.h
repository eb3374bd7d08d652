// What the key-in tests share: the command hub and its key-in field, the status line as the
// frame's idle pass leaves it, a view showing world x 0..120, and the drawing's curves.
#pragma once

#include "ProgramOnScreen.h"

#include "db/DBase.h"
#include "db/DbCurve.h"
#include "platform/panlet/KxToolBar.h"
#include "platform/vurode/ViewState.h"
#include "velmora/ordvale/Ordvale.h"

#include <functional>
#include <string>

namespace screen_test {

class KeyInOnScreenTest : public ProgramOnScreenTest {
 protected:
  COrdvale* Hub() { return gGetOrdvale(); }
  QWidget* PeerOf(CWnd* w) { return w ? session->Backend().Peer(w->GetSafeHwnd()) : nullptr; }
  QWidget* Field() { return Hub() ? PeerOf(Hub()->GetKeyInWnd()) : nullptr; }
  std::wstring FieldText() {
    CString t;
    if (CWnd* w = Hub()->GetKeyInWnd()) w->GetWindowText(t);
    return t.GetString();
  }
  // The status line's prompt pane after the frame's idle pass (which the message loop runs).
  std::wstring StatusLine() {
    frame->OnIdleUpdateCmdUI();
    return frame->GetPaneText(0).GetString();
  }
  // Shows world x 0..120 across the view, the origin a little in from the lower left.
  void ShowWorld() {
    CVurode* vs = gGetVurode();
    ASSERT_TRUE(vs->SetScale(140.0 / peer->width()));
    vs->SetOrigin(50.0, 50.0 * peer->height() / peer->width());
    view->Invalidate();
    Settle();
  }
  // Hands out input until the condition holds: on a loaded machine what the typed keys start
  // may take a while to show.
  bool Until(const std::function<bool()>& done) { return WaitFor(done); }
  bool Running() { return Hub()->GetCurCmd() != nullptr; }
  // Clicks the panel toolbar's button of a command with the real pointer (its page first).
  void ClickToolButton(UINT id) {
    CTabToolBar* bar = frame->GetTabToolBar();
    ASSERT_NE(bar, nullptr);
    QWidget* w = PeerOf(bar);
    ASSERT_NE(w, nullptr);
    for (int p = 0; p < bar->GetPageCount(); ++p) {
      const auto& buttons = bar->GetPage(p)->buttons;
      for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] != id) continue;
        bar->SelectPage(p);
        Settle();
        const CRect r = bar->GetButtonRect(int(i));
        ASSERT_GT(r.Width(), 0);
        RealClick(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), w);
        return;
      }
    }
    FAIL() << "no button " << id;
  }
  size_t Count() { return size_t(gGetDBase()->GetCount()); }
  // The drawing's i-th curve, and its last one (null where there is none).
  CGeCurve* Curve(size_t i) {
    const CDbEntityList& list = gGetDBase()->GetEntityList();
    POSITION p = list.GetHeadPosition();
    for (size_t k = 0; k < i && p; ++k) list.GetNext(p);
    auto* c = p ? dynamic_cast<CDbCurve*>(list.GetAt(p)) : nullptr;
    return c ? c->GetCurve() : nullptr;
  }
  CGeCurve* LastCurve() {
    CDBase* db = gGetDBase();
    auto* c = db->IsEmpty() ? nullptr : dynamic_cast<CDbCurve*>(db->GetEntityList().GetTail());
    return c ? c->GetCurve() : nullptr;
  }
};

}  // namespace screen_test
