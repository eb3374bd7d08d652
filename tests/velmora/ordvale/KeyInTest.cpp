// Typed values: reading the key-in text as the kinds a command asks for, and the hub's key-in
// window (shown while a command asks, taking the characters typed in the view, handing the
// value to the command's OnKeyIn operation, keeping what it cannot read).
#include "platform/afx/DocView.h"
#include "platform/vurode/Accessors.h"
#include "platform/vurode/KXGlobal.h"
#include "platform/win/Messages.h"
#include "support/VurodeFixture.h"
#include "velmora/ordvale/KeyIn.h"
#include "velmora/ordvale/Ordvale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int P2 = CCommand::kKeyInP2D, P3 = CCommand::kKeyInP3D, I = CCommand::kKeyInInt,
              D = CCommand::kKeyInDouble, B = CCommand::kKeyInBool;

struct ParseCase {
  const wchar_t* text;
  int kinds;
  int kind;  // 0: refused
  double a, b, c;
};

TEST(KeyInParse, ReadsTheKindsAskedForAndRefusesTheRest) {
  const ParseCase cases[] = {
      {L"12,5", P2, P2, 12, 5, 0},
      {L"12 5", P2, P2, 12, 5, 0},
      {L"  -3.5 ,  +2e1 ", P2, P2, -3.5, 20, 0},
      {L"12\t5", P2, P2, 12, 5, 0},
      {L"1,2", 0, P2, 1, 2, 0},  // 0 asks for a 2D point
      {L"1,2,3", P3, P3, 1, 2, 3},
      {L"1 2 3", P2 | P3, P3, 1, 2, 3},
      {L"1,2", P2 | P3, P2, 1, 2, 0},
      {L"7", I, I, 7, 0, 0},
      {L"7", I | D, I, 7, 0, 0},
      {L"7.5", I | D, D, 7.5, 0, 0},
      {L"7", D, D, 7, 0, 0},
      {L".25", D, D, 0.25, 0, 0},
      {L"-0", D, D, 0, 0, 0},
      {L"yes", B, B, 1, 0, 0},
      {L"N", B, B, 0, 0, 0},
      {L"True", B | P2, B, 1, 0, 0},
      // Refused: what was not asked for, what is not a number, what a number cannot be.
      {L"7.5", I, 0, 0, 0, 0},
      {L"1e10", I, 0, 0, 0, 0},
      {L"12", P2, 0, 0, 0, 0},
      {L"1,2,3", P2, 0, 0, 0, 0},
      {L"1,2", D, 0, 0, 0, 0},
      {L"yes", P2 | D, 0, 0, 0, 0},
      {L"12,a", P2, 0, 0, 0, 0},
      {L"12,", P2, 0, 0, 0, 0},
      {L",5", P2, 0, 0, 0, 0},
      {L"1,,2", P2 | P3, 0, 0, 0, 0},
      {L"1,2,3,4", P2 | P3, 0, 0, 0, 0},
      {L"", P2 | D | B, 0, 0, 0, 0},
      {L"   ", P2, 0, 0, 0, 0},
      {L"inf", D, 0, 0, 0, 0},
      {L"nan", D, 0, 0, 0, 0},
      {L"1e999", D, 0, 0, 0, 0},
      {L"0x10", D, 0, 0, 0, 0},
      {L"1.2.3", D, 0, 0, 0, 0},
      {L"12;5", P2, 0, 0, 0, 0},
      {L"maybe", B, 0, 0, 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << CString(c.text).ToUtf8() << "\" kinds " << c.kinds);
    KeyInValue v;
    v.p[0] = 99;
    CString error;
    const BOOL ok = KeyInParse(c.text, c.kinds, v, &error);
    EXPECT_EQ(ok != FALSE, c.kind != 0);
    if (!ok) {
      EXPECT_EQ(v.p[0], 99) << "a refused text leaves the value alone";
      EXPECT_NE(error.Find(L"Not understood"), -1);
      continue;
    }
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(v.kind, c.kind);
    if (c.kind == I) {
      EXPECT_EQ(v.i, int(c.a));
    } else if (c.kind == B) {
      EXPECT_EQ(v.b, c.a != 0);
    } else {
      EXPECT_DOUBLE_EQ(v.p[0], c.a);
      EXPECT_DOUBLE_EQ(v.p[1], c.kind == D ? 0.0 : c.b);
      EXPECT_DOUBLE_EQ(v.p[2], c.kind == P3 ? c.c : 0.0);
    }
  }
  EXPECT_FALSE(KeyInParse(nullptr, P2, *std::make_unique<KeyInValue>(), nullptr));
}

TEST(KeyInParse, MessagesSayWhatIsAskedFor) {
  EXPECT_EQ(KeyInWhat(0), CString(L"a point x,y"));
  EXPECT_EQ(KeyInWhat(P2 | D), CString(L"a point x,y or a number"));
  EXPECT_EQ(KeyInWhat(I), CString(L"a whole number"));
  EXPECT_EQ(KeyInWhat(P2 | P3 | B), CString(L"a point x,y, a point x,y,z or yes or no"));
  KeyInValue v;
  CString error;
  EXPECT_FALSE(KeyInParse(L"12,a", P2 | D, v, &error));
  EXPECT_EQ(error, CString(L"Not understood: \"12,a\". Type a point x,y or a number"));
  // A longer text is not repeated, so that the message fits beside the window.
  EXPECT_FALSE(KeyInParse(L"twelve and a half", D, v, &error));
  EXPECT_EQ(error, CString(L"Not understood. Type a number"));
}

// "@dx,dy" and "@distance<angle" are offsets from the last point, read only where a 2D point is
// asked for; the quarter turns come out exact.
TEST(KeyInParse, RelativeAndPolarOffsets) {
  struct Case {
    const wchar_t* text;
    int kinds;
    bool ok;
    double dx, dy;
  };
  const double r = std::sqrt(0.5) * 10;
  const Case cases[] = {
      {L"@10,-5", P2, true, 10, -5},
      {L" @ 3 4 ", P2 | D, true, 3, 4},
      {L"@50<90", P2, true, 0, 50},
      {L"@50<180", P2, true, -50, 0},
      {L"@50<-90", P2, true, 0, -50},
      {L"@50<450", P2, true, 0, 50},
      {L"@10 < 45", P2 | D, true, r, r},
      {L"@-10<0", P2, true, -10, 0},
      {L"@", P2, false, 0, 0},
      {L"@10", P2, false, 0, 0},
      {L"@10<", P2, false, 0, 0},
      {L"@<30", P2, false, 0, 0},
      {L"@1,2,3", P2 | P3, false, 0, 0},
      {L"@1<2<3", P2, false, 0, 0},
      {L"@inf<0", P2, false, 0, 0},
      {L"@1e308<45", P2, true, 1e308 * std::sqrt(0.5), 1e308 * std::sqrt(0.5)},
      {L"@10,5", D, false, 0, 0},  // no point asked for
      {L"1@2", P2, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    KeyInValue v;
    CString error;
    ASSERT_EQ(KeyInParse(c.text, c.kinds, v, &error) != FALSE, c.ok) << error.ToUtf8();
    if (!c.ok) {
      EXPECT_NE(error.Find(L"Not understood"), -1);
      continue;
    }
    EXPECT_EQ(v.kind, P2);
    EXPECT_TRUE(v.relative);
    EXPECT_NEAR(v.p[0], c.dx, std::fabs(c.dx) * 1e-15);
    EXPECT_NEAR(v.p[1], c.dy, std::fabs(c.dy) * 1e-15);
  }
  KeyInValue plain;
  ASSERT_TRUE(KeyInParse(L"1,2", P2, plain));
  EXPECT_FALSE(plain.relative);
}

// A command that asks for the kinds it is told and records every typed value it gets.
class AskingCmd : public CCommand {
 public:
  AskingCmd(const wchar_t* name, UINT id, int host = kHostDraw)
      : CCommand(1, name, 0), m_host(host) {
    SetID(id);
  }
  int HostType() const override { return m_host; }
  int StartUp(int sub) override {
    CCommand::StartUp(sub);
    // Takes points as the drawing commands do (its clicks are its last points); a view
    // command's are not.
    if (m_host != kHostView) EnableSnap();
    if (m_kinds >= 0) AskForKeyIn(m_kinds, L"Type it");
    return 1;
  }
  int OnKeyInP2D(const double p[2]) override { return Got("P2D " + Num(p[0]) + "," + Num(p[1])); }
  int OnKeyInP3D(const double p[3]) override {
    return Got("P3D " + Num(p[0]) + "," + Num(p[1]) + "," + Num(p[2]));
  }
  int OnKeyInInt(int v) override { return Got("Int " + std::to_string(v)); }
  int OnKeyInDouble(double v) override { return Got("Double " + Num(v)); }
  int OnKeyInBool(BOOL v) override { return Got(v ? "Bool yes" : "Bool no"); }
  int OnReturn() override { return Got("Return"); }
  int OnLButtonDown(UINT, Position& pos) override {
    got.push_back("Click " + Num(pos.x) + "," + Num(pos.y));
    return 1;
  }
  int OnChar(UINT ch, UINT, UINT) override {
    got.push_back("Char " + std::string(1, char(ch)));
    return 1;
  }
  int Cancel() override {
    got.push_back("Cancel");
    return CCommand::Cancel();
  }

  int m_kinds = P2;    // what StartUp asks for (-1: nothing)
  int m_take = 1;      // what the OnKeyIn operations answer
  int m_askAgain = 1;  // ask again after a value is taken
  std::wstring m_why;  // what a refusal says on the prompt line
  std::vector<std::string> got;

 private:
  static std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  int Got(const std::string& what) {
    got.push_back(what);
    if (!m_take && !m_why.empty()) Prompt(m_why.c_str());
    if (m_take && m_askAgain) AskForKeyIn(m_kinds);
    if (m_take && !m_askAgain) Cancel();
    return m_take;
  }
  int m_host;
};

class HubKeyInTest : public VurodeTest {
 protected:
  void SetUp() override {
    VurodeTest::SetUp();
    hub = std::make_unique<COrdvale>();
    gSetOrdvale(hub.get());
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Key-in", 0, RECT{0, 0, 600, 400}, nullptr, 0));
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(view.Create(L"Static", L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 360}, frame, 1));
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, RECT{0, 370, 200, 390}, frame, 2));
    gSetView(&view);
    ask = new AskingCmd(L"Ask", 32774);
    pan = new AskingCmd(L"Pan", 32805, CCommand::kHostView);
    pan->m_kinds = -1;
    ASSERT_TRUE(hub->RegAppCmd(ask));
    ASSERT_TRUE(hub->RegAppCmd(pan));
    hub->SetKeyInWnd(&field);
    keyIn = hub->GetKeyInWnd();
    ASSERT_NE(keyIn, nullptr);
    view.SetFocus();
  }
  void TearDown() override {
    hub.reset();  // gives the window back
    gSetView(nullptr);
    frame->DestroyWindow();
    VurodeTest::TearDown();
  }
  CString Text() const {
    CString t;
    keyIn->GetWindowText(t);
    return t;
  }
  // Characters typed while the view has the keyboard, then into the window once it has it.
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
      if (CWnd::GetFocus() == keyIn) {
        CString t = Text();
        t += wchar_t(*c);
        keyIn->SetWindowText(t);
      } else {
        hub->OnChar(UINT(*c), 1, 0);
      }
    }
  }
  void Enter() { keyIn->SendMessage(WM_KEYDOWN, VK_RETURN, 1); }
  void Esc() { keyIn->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1); }

  std::unique_ptr<COrdvale> hub;
  CFrameWnd* frame = nullptr;
  CWnd view;
  CEdit field;
  CWnd* keyIn = nullptr;
  AskingCmd *ask = nullptr, *pan = nullptr;
};

TEST_F(HubKeyInTest, WindowShowsWhileACommandAsksAndHidesWhenItEnds) {
  EXPECT_FALSE(keyIn->IsWindowVisible()) << "handed over hidden";
  EXPECT_FALSE(keyIn->IsWindowEnabled()) << "and disabled";
  hub->RunAppCmd(ask, 0);
  EXPECT_TRUE(hub->IsKeyInActive());
  EXPECT_EQ(hub->GetKeyInCmd(), ask);
  EXPECT_EQ(hub->GetKeyInKinds(), P2);
  EXPECT_TRUE(keyIn->IsWindowVisible());
  EXPECT_TRUE(keyIn->IsWindowEnabled());
  EXPECT_EQ(hub->GetPrompt(), CString(L"Type it"));
  EXPECT_EQ(CWnd::GetFocus(), &view) << "asking alone leaves the keyboard with the view";
  hub->CancelCurCmd();
  EXPECT_FALSE(hub->IsKeyInActive());
  EXPECT_FALSE(keyIn->IsWindowVisible());
  EXPECT_FALSE(keyIn->IsWindowEnabled());
}

TEST_F(HubKeyInTest, TypingInTheViewFillsTheWindowAndEnterHandsTheValueOver) {
  hub->RunAppCmd(ask, 0);
  Type("12,5");
  EXPECT_EQ(CWnd::GetFocus(), keyIn) << "the first character gives the window the keyboard";
  EXPECT_EQ(Text(), CString(L"12,5"));
  EXPECT_TRUE(ask->got.empty()) << "characters do not reach the command";
  Enter();
  ASSERT_EQ(ask->got, std::vector<std::string>{"P2D 12,5"});
  EXPECT_EQ(Text(), CString(L"")) << "a value taken empties the window";
  EXPECT_EQ(CWnd::GetFocus(), keyIn) << "the command asks again: the window keeps the keyboard";
  // The next value, and one more through the view's Enter while the text waits.
  Type("-1 2.5");
  hub->OnReturn();
  EXPECT_EQ(ask->got.back(), "P2D -1,2.5");
  // A command that ends on its value gives the keyboard back to the view.
  ask->m_askAgain = 0;
  Type("3,4");
  Enter();
  EXPECT_EQ(ask->got[ask->got.size() - 2], "P2D 3,4");
  EXPECT_EQ(ask->got.back(), "Cancel");
  EXPECT_EQ(hub->GetCurCmd(), nullptr);
  EXPECT_FALSE(keyIn->IsWindowVisible());
  EXPECT_EQ(CWnd::GetFocus(), &view);
}

TEST_F(HubKeyInTest, EachKindReachesItsOperation) {
  ask->m_kinds = P2 | P3 | I | D | B;
  hub->RunAppCmd(ask, 0);
  for (const char* text : {"1,2", "1,2,3", "4", "4.5", "no"}) {
    Type(text);
    Enter();
  }
  EXPECT_EQ(ask->got,
            (std::vector<std::string>{"P2D 1,2", "P3D 1,2,3", "Int 4", "Double 4.5", "Bool no"}));
}

// Points are typed in the unit the cursor is shown in and reach the command in millimetres;
// numbers reach it as typed (the command knows whether they are lengths).
TEST_F(HubKeyInTest, TypedPointsAreInTheShownUnit) {
  CKXGlobal settings;
  ASSERT_TRUE(settings.SetUnit(2));  // inches
  gSetKXGlobal(&settings);
  ask->m_kinds = P2 | P3 | D;
  hub->RunAppCmd(ask, 0);
  for (const wchar_t* text : {L"1,2", L"0.5 1 -2", L"3"}) EXPECT_EQ(hub->KeyIn(text), 1);
  EXPECT_EQ(ask->got, (std::vector<std::string>{"P2D 25.4,50.8", "P3D 12.7,25.4,-50.8", "Double 3"}));
  hub->CancelCurCmd();
  gSetKXGlobal(nullptr);
}

// A refusal says why on the prompt line and empties the window, which keeps the keyboard: what
// is typed next is a value of its own, not added to the refused text.
TEST_F(HubKeyInTest, ARefusedEntryLeavesTheWindowEmptyWithAMessage) {
  ask->m_kinds = P2 | D;
  hub->RunAppCmd(ask, 0);
  Type("12,a");
  Enter();
  EXPECT_TRUE(ask->got.empty());
  EXPECT_EQ(Text(), CString(L"")) << "the window empties";
  EXPECT_EQ(hub->GetPrompt(), CString(L"Not understood: \"12,a\". Type a point x,y or a number"));
  EXPECT_TRUE(keyIn->IsWindowVisible());
  EXPECT_EQ(CWnd::GetFocus(), keyIn) << "and keeps the keyboard";
  // "@" with no point to start from, then a value the command refuses: each says why.
  Type("@10,10");
  Enter();
  EXPECT_EQ(Text(), CString(L""));
  EXPECT_NE(hub->GetPrompt().Find(L"no point given yet"), -1) << hub->GetPrompt().ToUtf8();
  ask->m_take = 0;
  Type("0");
  Enter();
  EXPECT_EQ(ask->got, std::vector<std::string>{"Double 0"});
  EXPECT_EQ(Text(), CString(L""));
  EXPECT_NE(hub->GetPrompt().Find(L"Not accepted here"), -1);
  // The same Enter handed to the frame's accelerator as well is the window's: it neither reads
  // the empty window as the command's Enter nor overwrites the reason.
  EXPECT_EQ(CWnd::GetFocus(), keyIn);
  EXPECT_EQ(hub->OnReturn(), 0);
  EXPECT_EQ(ask->got, std::vector<std::string>{"Double 0"});
  EXPECT_NE(hub->GetPrompt().Find(L"Not accepted here"), -1);
  // The next entry stands alone and is taken.
  ask->m_take = 1;
  Type("12,13");
  Enter();
  EXPECT_EQ(ask->got.back(), "P2D 12,13");
  EXPECT_EQ(hub->GetCurCmd(), ask);
}

TEST_F(HubKeyInTest, RelativeEntryStartsFromTheCommandsLastPoint) {
  hub->RunAppCmd(ask, 0);
  // Nothing given yet: "@" has nowhere to start from.
  EXPECT_EQ(hub->KeyIn(L"@5,5"), 0);
  EXPECT_TRUE(ask->got.empty());
  EXPECT_NE(hub->GetPrompt().Find(L"no point given yet"), -1) << hub->GetPrompt().ToUtf8();
  EXPECT_EQ(hub->KeyIn(L"10,20"), 1);
  EXPECT_EQ(hub->KeyIn(L"@30,-5"), 1);
  EXPECT_EQ(hub->KeyIn(L"@50<90"), 1);
  // A click is a last point too (as the command took it).
  Position at;
  at.x = -7;
  at.y = 3;
  EXPECT_EQ(hub->OnLButtonDown(0, at), 1);
  EXPECT_EQ(hub->KeyIn(L"@2<180"), 1);
  EXPECT_EQ(ask->got, (std::vector<std::string>{"P2D 10,20", "P2D 40,15", "P2D 40,65", "Click -7,3",
                                                "P2D -9,3"}));
  // A refused point moves nothing; a view command's clicks are not the command's points.
  ask->m_take = 0;
  EXPECT_EQ(hub->KeyIn(L"100,100"), 0);
  ask->m_take = 1;
  hub->RunAppCmd(pan, 0);
  at.x = 500;
  hub->OnLButtonDown(0, at);
  hub->CancelCurCmd();
  EXPECT_EQ(hub->KeyIn(L"@1,1"), 1);
  EXPECT_EQ(ask->got.back(), "P2D -8,4");
  // Offsets are typed in the unit shown, as points are.
  CKXGlobal settings;
  ASSERT_TRUE(settings.SetUnit(2));  // inches
  gSetKXGlobal(&settings);
  EXPECT_EQ(hub->KeyIn(L"@1,0"), 1);
  EXPECT_EQ(ask->got.back(), "P2D 17.4,4");
  gSetKXGlobal(nullptr);
  // The next command starts afresh.
  hub->CancelCurCmd();
  hub->RunAppCmd(ask, 0);
  EXPECT_EQ(hub->KeyIn(L"@1,1"), 0);
}

TEST_F(HubKeyInTest, ARefusingCommandKeepsItsOwnReason) {
  ask->m_kinds = P2 | D;
  ask->m_take = 0;
  ask->m_why = L"Not accepted: the radius must be greater than 0";
  hub->RunAppCmd(ask, 0);
  keyIn->SetWindowText(L"0");
  Enter();
  EXPECT_EQ(hub->GetPrompt(), CString(L"Not accepted: the radius must be greater than 0"));
  EXPECT_EQ(Text(), CString(L""));
}

// The first keys after a command starts reach its key-in window from whichever control of the
// frame had the keyboard; text fields, the view and modal windows keep theirs.
TEST_F(HubKeyInTest, KeysAddressedToOtherControlsOfTheFrameReachTheWindow) {
  ASSERT_EQ(hub->Attach(frame), 0);
  CWnd button, other;
  CEdit name;
  ASSERT_TRUE(button.Create(L"Button", L"Line", WS_CHILD | WS_VISIBLE, RECT{300, 370, 360, 390}, frame, 3));
  ASSERT_TRUE(name.Create(WS_CHILD | WS_VISIBLE, RECT{400, 370, 500, 390}, frame, 4));
  CFrameWnd* alone = new CFrameWnd;
  ASSERT_TRUE(alone->Create(nullptr, L"Other", 0, RECT{0, 0, 100, 100}, nullptr, 0));
  ASSERT_TRUE(other.Create(L"Button", L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, alone, 5));

  // Nothing asked for yet: keys stay where they were sent.
  EXPECT_FALSE(hub->RouteKeyToKeyIn(button.m_hWnd, WM_CHAR, '1'));
  // A command started from a button: the view takes the keyboard; from a text field, it stays.
  name.SetFocus();
  hub->RunAppCmd(ask, 0);
  EXPECT_EQ(CWnd::GetFocus(), &name);
  hub->CancelCurCmd();
  button.SetFocus();
  hub->RunAppCmd(ask, 0);
  EXPECT_EQ(CWnd::GetFocus(), &view);
  // The keyboard back on the button (a click on it while the command runs).
  button.SetFocus();
  EXPECT_FALSE(hub->RouteKeyToKeyIn(button.m_hWnd, WM_KEYDOWN, VK_RETURN)) << "nothing typed yet";
  for (HWND to : {name.m_hWnd, view.m_hWnd, keyIn->m_hWnd, other.m_hWnd})
    EXPECT_FALSE(hub->RouteKeyToKeyIn(to, WM_CHAR, '1'));
  frame->EnableWindow(FALSE);
  EXPECT_FALSE(hub->RouteKeyToKeyIn(button.m_hWnd, WM_CHAR, '1')) << "a modal window holds the frame";
  frame->EnableWindow(TRUE);
  EXPECT_EQ(Text(), CString(L""));

  // Keys queued to the button before the window took the keyboard arrive there in order.
  for (char c : std::string("0,@"))
    EXPECT_TRUE(hub->RouteKeyToKeyIn(button.m_hWnd, WM_CHAR, WPARAM(c)));
  EXPECT_FALSE(hub->RouteKeyToKeyIn(button.m_hWnd, WM_CHAR, WPARAM(0x8))) << "no control character";
  EXPECT_EQ(CWnd::GetFocus(), keyIn);
  EXPECT_EQ(Text(), CString(L"0,@"));
  keyIn->SetWindowText(L"0,0");
  EXPECT_TRUE(hub->RouteKeyToKeyIn(button.m_hWnd, WM_KEYDOWN, VK_RETURN));
  EXPECT_EQ(ask->got.back(), "P2D 0,0");
  EXPECT_FALSE(hub->RouteKeyToKeyIn(button.m_hWnd, WM_KEYUP, VK_RETURN));
  alone->DestroyWindow();
}

TEST_F(HubKeyInTest, EscDropsTheTextThenEndsTheCommandAndEmptyEnterIsTheCommands) {
  hub->RunAppCmd(ask, 0);
  // Enter with nothing typed is the command's own Enter.
  Enter();
  EXPECT_EQ(ask->got, std::vector<std::string>{"Return"});
  Type("12,");
  Esc();
  EXPECT_EQ(Text(), CString(L""));
  EXPECT_EQ(CWnd::GetFocus(), &view);
  EXPECT_EQ(hub->GetCurCmd(), ask) << "the first Esc only drops the typed text";
  Esc();
  EXPECT_EQ(ask->got.back(), "Cancel");
  EXPECT_EQ(hub->GetCurCmd(), nullptr);
  EXPECT_FALSE(keyIn->IsWindowVisible());
}

TEST_F(HubKeyInTest, CharactersGoToTheCommandWhenNothingIsAskedOrAViewCommandRuns) {
  ask->m_kinds = -1;
  hub->RunAppCmd(ask, 0);
  hub->OnChar('5', 1, 0);
  EXPECT_EQ(ask->got, std::vector<std::string>{"Char 5"});
  EXPECT_EQ(Text(), CString(L""));
  // A view command on top: its keys are its own; the typed value waits for the command asking.
  ask->AskForKeyIn(P2);
  hub->RunAppCmd(pan, 0);
  EXPECT_EQ(hub->GetSuspendedCmd(), ask);
  hub->OnChar('7', 1, 0);
  EXPECT_EQ(pan->got, std::vector<std::string>{"Char 7"});
  EXPECT_TRUE(keyIn->IsWindowVisible()) << "the asking command only sleeps";
  keyIn->SetWindowText(L"1,1");
  Enter();
  EXPECT_EQ(ask->got, std::vector<std::string>{"Char 5"}) << "no value for a sleeping command";
  hub->CancelCurCmd();
  Enter();
  EXPECT_EQ(ask->got.back(), "P2D 1,1");
}

TEST_F(HubKeyInTest, WindowGoesBackWhenHandedBackOrTheHubGoes) {
  hub->RunAppCmd(ask, 0);
  hub->SetKeyInWnd(nullptr);
  EXPECT_EQ(hub->GetKeyInWnd(), nullptr);
  EXPECT_FALSE(hub->IsKeyInActive());
  EXPECT_EQ(CWnd::FromHandle(field.m_hWnd), &field) << "the window is its maker's again";
  // Without a window characters stay the command's.
  ask->AskForKeyIn(P2);
  hub->OnChar('5', 1, 0);
  EXPECT_EQ(ask->got, std::vector<std::string>{"Char 5"});
  EXPECT_EQ(hub->KeyIn(L"3,4"), 1) << "a value handed in directly still reaches it";
  EXPECT_EQ(ask->got.back(), "P2D 3,4");
  hub->SetKeyInWnd(&field);
  ASSERT_NE(hub->GetKeyInWnd(), nullptr);
  hub.reset();
  EXPECT_EQ(CWnd::FromHandle(field.m_hWnd), &field);
}

}  // namespace
