// Message maps: command, notification and update dispatch, window-message unpacking, and the
// frame -> view -> document -> application routing.
#include "platform/afx/DocView.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace message_map_test {

using ::testing::ElementsAre;

namespace {
// Each handler below appends a tag here, and each test clears the log first and then compares the
// whole sequence, so the checks cover which handler ran, its arguments and the order of dispatch.
std::vector<std::string> g_log;

// Its map handles ids 1 and 2. CTarget maps id 2 again, so the tests can show that a lookup falls
// back to this base map for id 1 and that the derived entry for id 2 is found first.
class CBaseTarget : public CCmdTarget {
 public:
  void OnBase() { g_log.push_back("base"); }
  void OnShadowed() { g_log.push_back("base-shadowed"); }
  DECLARE_MESSAGE_MAP()
};

// m_answer is what every BOOL-returning handler returns. Changing it lets a test show that a
// handler which runs can still leave the command reported as not handled.
class CTarget : public CBaseTarget {
 public:
  BOOL m_answer = TRUE;
  void OnPlain() { g_log.push_back("plain"); }
  BOOL OnBool() { g_log.push_back("bool"); return m_answer; }
  void OnRange(UINT id) { g_log.push_back("range" + std::to_string(id)); }
  BOOL OnEx(UINT id) { g_log.push_back("ex" + std::to_string(id)); return m_answer; }
  void OnNotifyPlain(NMHDR* h, LRESULT* r) { g_log.push_back("notify" + std::to_string(h->code)); *r = 5; }
  BOOL OnNotifyEx(UINT id, NMHDR*, LRESULT*) { g_log.push_back("notifyex" + std::to_string(id)); return m_answer; }
  void OnUpdate(CCmdUI* ui) { ui->Enable(FALSE); ui->SetText(L"Hide path"); }
  // The check state is id minus 60, so id 63 gives 3. ContinueRouting makes OnCmdMsg return FALSE
  // even though this handler ran.
  void OnUpdateRange(CCmdUI* ui, UINT id) { ui->SetCheck(static_cast<int>(id - 60)); ui->ContinueRouting(); }
  void OnShadowed() { g_log.push_back("derived-shadowed"); }
  DECLARE_MESSAGE_MAP()
};

// In the CTarget map, id 11 is written as a raw entry with AfxSigCmd_b, and the tests show that it
// passes on the handler's BOOL. ON_COMMAND_EX at id 30 also uses the return value. ON_NOTIFY(-12,
// 42) registers a negative notification code.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
ON_COMMAND(1, OnBase)
ON_COMMAND(2, OnShadowed)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTarget, CBaseTarget)
ON_COMMAND(2, OnShadowed)
ON_COMMAND(10, OnPlain)
{WM_COMMAND, CN_COMMAND, 11, 11, AfxSigCmd_b, AfxMsgCast<BOOL()>(&CTarget::OnBool)},
ON_COMMAND_RANGE(20, 29, OnRange)
ON_COMMAND_EX(30, OnEx)
ON_NOTIFY(7, 40, OnNotifyPlain)
ON_NOTIFY_EX(8, 41, OnNotifyEx)
ON_NOTIFY(-12, 42, OnNotifyPlain)
ON_UPDATE_COMMAND_UI(50, OnUpdate)
ON_UPDATE_COMMAND_UI_RANGE(60, 69, OnUpdateRange)
END_MESSAGE_MAP()
}  // namespace

// Trace: 10 runs OnPlain; 11 runs OnBool twice, TRUE and then FALSE; 30 runs OnEx, whose FALSE
// reports unhandled; 25 lies in the range 20–29, so OnRange gets 25; 19 matches no entry and logs
// nothing; 1 comes from the base map.
TEST(MessageMap, CommandSignaturesAndTheBaseChain) {
  CTarget t;
  g_log.clear();
  EXPECT_TRUE(t.OnCmdMsg(10, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(t.OnCmdMsg(11, CN_COMMAND, nullptr, nullptr));
  t.m_answer = FALSE;
  EXPECT_FALSE(t.OnCmdMsg(11, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(t.OnCmdMsg(30, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(t.OnCmdMsg(25, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(t.OnCmdMsg(19, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(t.OnCmdMsg(1, CN_COMMAND, nullptr, nullptr));  // from the base map
  EXPECT_TRUE(t.OnCmdMsg(2, CN_COMMAND, nullptr, nullptr));  // the derived entry wins
  EXPECT_THAT(g_log, ElementsAre("plain", "bool", "bool", "ex30", "range25", "base", "derived-shadowed"));
}

// When an AFX_CMDHANDLERINFO is passed, OnCmdMsg only fills in the target and member pointer of
// the matching entry. No handler runs, so the log stays empty.
TEST(MessageMap, HandlerInfoCallsNothing) {
  CTarget t;
  g_log.clear();
  AFX_CMDHANDLERINFO info{};
  EXPECT_TRUE(t.OnCmdMsg(10, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &t);
  EXPECT_TRUE(info.pmf == AfxMsgCast<void()>(&CTarget::OnPlain));
  EXPECT_TRUE(g_log.empty());
}

TEST(MessageMap, NotificationsCarryCodeAndMessage) {
  CTarget t;
  g_log.clear();
  // The header carries id 40 and code 7, which match ON_NOTIFY(7, 40), so the handler both finds
  // the entry and logs code 7.
  NMHDR hdr{reinterpret_cast<HWND>(static_cast<uintptr_t>(1)), 40, 7};
  LRESULT result = 0;
  AFX_NOTIFY notify{&result, &hdr};
  // nCode packs the notification code into the low word and WM_NOTIFY into the high word.
  // OnNotifyPlain writes 5 through the result pointer carried in AFX_NOTIFY.
  EXPECT_TRUE(t.OnCmdMsg(40, static_cast<int>(MAKELONG(7, WM_NOTIFY)), &notify, nullptr));
  EXPECT_EQ(result, 5);
  EXPECT_FALSE(t.OnCmdMsg(40, 7, &notify, nullptr));  // without the message it is a WM_COMMAND code
  t.m_answer = FALSE;
  // The ON_NOTIFY_EX handler receives id 41. Its FALSE return makes the dispatch report the
  // notification as not handled.
  EXPECT_FALSE(t.OnCmdMsg(41, static_cast<int>(MAKELONG(8, WM_NOTIFY)), &notify, nullptr));
  // A negative code (custom draw is -12) arrives in the low word as a window sends it.
  hdr.code = static_cast<UINT>(-12);
  // As a WORD, -12 becomes 0xFFF4. The entry registered with -12 must still match it. The log
  // records hdr.code as UINT 4294967284.
  EXPECT_TRUE(t.OnCmdMsg(42, static_cast<int>(MAKELONG(static_cast<WORD>(-12), WM_NOTIFY)), &notify, nullptr));
  EXPECT_THAT(g_log, ElementsAre("notify7", "notifyex41", "notify" + std::to_string(static_cast<UINT>(-12))));
}

// DoUpdate finds OnUpdate for id 50, which disables the item and replaces its text. It returns
// TRUE because a handler was found.
TEST(MessageMap, UpdateHandlersAndContinueRouting) {
  CTarget t;
  CCmdUI ui;
  ui.m_nID = 50;
  EXPECT_TRUE(ui.DoUpdate(&t, TRUE));
  EXPECT_FALSE(ui.m_bEnabled);
  EXPECT_EQ(ui.m_strText, L"Hide path");
  CCmdUI range;
  range.m_nID = 63;
  // ContinueRouting turns a handled update into a FALSE result, so routing moves on to further
  // targets.
  EXPECT_FALSE(t.OnCmdMsg(63, CN_UPDATE_COMMAND_UI, &range, nullptr));  // asked to keep routing
  EXPECT_EQ(range.m_nCheck, 3);
  EXPECT_FALSE(range.m_bContinueRouting);  // reset after dispatch
  // No update handler and no command handler: disabled when asked to.
  CCmdUI orphan;
  orphan.m_nID = 999;
  // Id 999 has neither an update nor a command handler. With the second argument TRUE, DoUpdate
  // disables the item and returns FALSE.
  EXPECT_FALSE(orphan.DoUpdate(&t, TRUE));
  EXPECT_FALSE(orphan.m_bEnabled);
  CCmdUI commandOnly;
  commandOnly.m_nID = 10;
  // Id 10 has a command handler but no update handler, so the item stays enabled.
  commandOnly.DoUpdate(&t, TRUE);
  EXPECT_TRUE(commandOnly.m_bEnabled);
}

namespace {
// Each handler logs the arguments it gets after the message is unpacked. failCreate makes OnCreate
// return -1.
class CTestWnd : public CWnd {
 public:
  bool failCreate = false;
  int OnCreate(LPCREATESTRUCT cs) {
    g_log.push_back("create " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
    return failCreate ? -1 : 0;
  }
  void OnDestroy() { g_log.push_back("destroy"); }
  void OnSize(UINT type, int cx, int cy) { g_log.push_back("size" + std::to_string(type) + ":" + std::to_string(cx) + "," + std::to_string(cy)); }
  void OnLButtonDown(UINT flags, CPoint p) { g_log.push_back("lbutton" + std::to_string(flags) + "@" + std::to_string(p.x) + "," + std::to_string(p.y)); }
  BOOL OnMouseWheel(UINT, short delta, CPoint) { g_log.push_back("wheel" + std::to_string(delta)); return delta > 0; }
  void OnChar(UINT ch, UINT rep, UINT flags) { g_log.push_back("char" + std::to_string(ch) + "/" + std::to_string(rep) + "/" + std::to_string(flags)); }
  // This handler forwards to CWnd::OnKeyDown, and the test expects the default procedure's result,
  // 0.
  void OnKeyDown(UINT ch, UINT rep, UINT flags) { CWnd::OnKeyDown(ch, rep, flags); }
  LRESULT OnUser(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w) + l; }
  LRESULT OnRegistered(WPARAM w, LPARAM) { return static_cast<LRESULT>(w) * 10; }
  void OnMDIActivate(BOOL mine, CWnd* on, CWnd* off) {
    g_log.push_back(std::string("activate") + (mine ? "-mine" : "-other") + (on ? "+on" : "") + (off ? "+off" : ""));
  }
  void OnCmd() { g_log.push_back("cmd"); }
  DECLARE_MESSAGE_MAP()
};
// The id is obtained during static initialization. ON_REGISTERED_MESSAGE matches incoming messages
// against whatever value this variable holds.
UINT g_msg = RegisterWindowMessageW(L"AfxTestRegistered");

BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_MDIACTIVATE()
ON_MESSAGE(WM_USER + 4, OnUser)
ON_REGISTERED_MESSAGE(g_msg, OnRegistered)
ON_COMMAND(77, OnCmd)
END_MESSAGE_MAP()
}  // namespace

TEST(WindowMessages, CreationUnpackingAndDestruction) {
  g_log.clear();
  CTestWnd w;
  // The RECT {10,20,110,70} reaches OnCreate as cx 100 and cy 50.
  ASSERT_TRUE(w.Create(nullptr, L"w", 0, RECT{10, 20, 110, 70}, nullptr, 5));
  EXPECT_EQ(CWnd::FromHandle(w.m_hWnd), &w);
  w.SendMessage(WM_SIZE, 0, MAKELONG(300, 200));
  // The low word 0xFFFD is read as a signed x coordinate, -3.
  w.SendMessage(WM_LBUTTONDOWN, 8, MAKELONG(static_cast<WORD>(-3), 40));
  // The wheel delta comes from the high word of wParam. The handler returns delta > 0, so +120
  // gives 1 and -120 gives 0.
  EXPECT_EQ(w.SendMessage(WM_MOUSEWHEEL, MAKELONG(0, 120), 0), 1);
  EXPECT_EQ(w.SendMessage(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-120)), 0), 0);
  // OnChar gets the repeat count 2 from the low word of lParam and the flags 0x1E, that is 30,
  // from the high word.
  w.SendMessage(WM_CHAR, 'a', MAKELONG(2, 0x1E));
  EXPECT_EQ(w.SendMessage(WM_KEYDOWN, 0x21, 0), 0);  // handed on to the default procedure
  EXPECT_EQ(w.SendMessage(WM_USER + 4, 3, 4), 7);
  // OnUser returns 3+4=7 and OnRegistered returns 6*10=60. For WM_COMMAND, the mapped id 77 yields
  // 1 and the unmapped id 78 yields 0.
  EXPECT_EQ(w.SendMessage(g_msg, 6, 0), 60);
  EXPECT_EQ(w.SendMessage(WM_COMMAND, 77, 0), 1);
  EXPECT_EQ(w.SendMessage(WM_COMMAND, 78, 0), 0);
  // lParam names this window as the one being activated and wParam is 0, so the log shows "mine"
  // and "+on" with no "+off".
  w.SendMessage(WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(w.m_hWnd));
  EXPECT_TRUE(w.DestroyWindow());
  EXPECT_EQ(w.m_hWnd, nullptr);
  EXPECT_EQ(w.SendMessage(WM_USER + 4, 3, 4), 0);  // no window: nothing is delivered
  EXPECT_FALSE(w.DestroyWindow());
  EXPECT_THAT(g_log, ElementsAre("create 100x50", "size0:300,200", "lbutton8@-3,40", "wheel120", "wheel-120",
                                 "char97/2/30", "cmd", "activate-mine+on", "destroy"));
}

// A -1 from OnCreate makes Create fail with no handle left. WM_CLOSE has no handler here, and its
// default handling destroys the window.
TEST(WindowMessages, FailedCreationLeavesNoWindowAndCloseDestroys) {
  CTestWnd w;
  w.failCreate = true;
  EXPECT_FALSE(w.Create(nullptr, L"w", 0, RECT{}, nullptr, 0));
  EXPECT_EQ(w.m_hWnd, nullptr);
  CTestWnd v;
  ASSERT_TRUE(v.Create(nullptr, L"v", 0, RECT{}, nullptr, 0));
  v.SendMessage(WM_CLOSE);
  EXPECT_EQ(v.m_hWnd, nullptr);
}

namespace {
class CTestApp : public CWinApp {
 public:
  void OnAppCmd(UINT) { g_log.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};
class CTestDoc : public CDocument {
 public:
  void OnDocCmd(UINT) { g_log.push_back("doc"); }
  DECLARE_MESSAGE_MAP()
};
class CTestView : public CView {
 public:
  void OnDraw(CDC*) override {}
  void OnViewCmd() { g_log.push_back("view"); }
  DECLARE_MESSAGE_MAP()
};
class CTestFrame : public CFrameWnd {
 public:
  void OnFrameCmd(UINT) { g_log.push_back("frame"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND_RANGE(1, 6, OnAppCmd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND_RANGE(1, 3, OnDocCmd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(1, OnViewCmd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND_RANGE(4, 5, OnFrameCmd)
END_MESSAGE_MAP()
}  // namespace

// Trace: view has 1; document has 1–3; frame has 4–5; app has 1–6. Because the view is offered
// each command first, id 1 goes to the view, 2 and 3 to the document, 4 and 5 to the frame and
// only 6 to the app. No target maps 7.
TEST(Routing, FrameOffersViewThenDocumentThenItselfThenTheApplication) {
  g_log.clear();
  CTestApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  // Frame and view are created with new, not on the stack, because destroying the view's window
  // deletes the view.
  auto* frame = new CTestFrame;
  ASSERT_TRUE(frame->Create(nullptr, L"f", 0, RECT{}, nullptr, 0));
  auto* view = new CTestView;
  ASSERT_TRUE(view->Create(nullptr, L"v", 0, RECT{}, frame, 1));
  CTestDoc doc;
  doc.AddView(view);
  frame->SetActiveView(view);
  for (UINT id = 1; id <= 6; ++id) EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(frame->OnCmdMsg(7, CN_COMMAND, nullptr, nullptr));
  EXPECT_THAT(g_log, ElementsAre("view", "doc", "doc", "frame", "frame", "app"));
  view->DestroyWindow();  // deletes the view, which leaves the document
  EXPECT_TRUE(doc.GetViews().empty());
  // The active view is cleared before the frame is destroyed, because the view object no longer
  // exists.
  frame->SetActiveView(nullptr);
  frame->DestroyWindow();
}

}  // namespace message_map_test
