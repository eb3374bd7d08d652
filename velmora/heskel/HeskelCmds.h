// The Heskel library's other editing modes and rapid text input. This build registers them
// under their names and ids without a working body: each takes no input and answers every
// question about text editing with "nothing to do". The modes can still be entered (their
// buttons show which is current); their idle prompt says there is nothing to do in them.
#pragma once

#include "velmora/commandlib/EditCmd.h"
#include "velmora/ordvale/CommandOps.h"

// Node editing (host type 2): the program's node items reach it as messages, which it does
// not take (0); asked for their state it greys them, since it can do none of them.
class CToolNodeCmd : public CEditCmd, public CCommandWhyNot {
 public:
  CToolNodeCmd(int flag, const wchar_t* name) : CEditCmd(flag, name, 0) {
    SetIdlePrompt(L"Node Tools: not part of this version; Esc returns to the Selection Tools");
  }
  int HostType() const override { return 2; }
  int OnUpdateMessage(QMessage* msg, CCmdUI* ui) override;
  CString WhyNot() const override { return L"editing nodes is not part of this version"; }
};

// Text editing (host type 4): the view hands it typed characters; the edit menu asks it about
// copy, cut, paste, filling and symbols.
class CTextMainCmd : public CEditCmd, public CTextMainOps, public CCommandWhyNot {
 public:
  // The state of the text being edited; the text command has none while nothing is edited.
  struct EditState {
    int m_nState = 0;
  };

  CTextMainCmd(int flag, const wchar_t* name) : CEditCmd(flag, name, 0) {
    SetIdlePrompt(L"Text Tools: not part of this version; Esc returns to the Selection Tools");
  }
  int HostType() const override { return kHostText; }
  EditState* GetEditState() const { return nullptr; }
  void OnFill() override {}
  void StartInsSign() override {}
  int IsEditStateSet() const override {
    const EditState* state = GetEditState();
    return state && state->m_nState ? 1 : 0;
  }
  void InitFontCombo() {}
  // A typed character for the text; 0: not taken.
  int InputChar(UINT) override { return 0; }
  // Nothing is edited: the edit menu's copy, cut and paste are greyed, for the reason below.
  int EditCopy() override { return 0; }
  int EditCut() override { return 0; }
  int EditPaste() override { return 0; }
  BOOL CanCopy() const override { return FALSE; }
  BOOL CanCut() const override { return FALSE; }
  BOOL CanPaste() const override { return FALSE; }
  CString WhyNot() const override { return L"editing text is not part of this version"; }
};

// The symbol library mode.
class CGraphLibCmd : public CEditCmd {
 public:
  CGraphLibCmd(int flag, const wchar_t* name) : CEditCmd(flag, name, 0) {
    SetIdlePrompt(L"Symbol Library: not part of this version; Esc returns to the Selection Tools");
  }
};

// Rapid text input (an application command of host type 4): disabled; started anyway it says
// so and ends at once.
class CTextInputCmd : public CEditCmd, public CCommandWhyNot {
 public:
  CTextInputCmd(int flag, const wchar_t* name) : CEditCmd(flag, name, 0) {}
  int HostType() const override { return kHostText; }
  int StartUp(int sub) override;
  int IsEnable(int) override { return 0; }
  CString WhyNot() const override { return L"not part of this version"; }
};

// A new Heskel command of the named class constructed with (flag, display name), owned by the
// caller; null for a class this library does not have.
CCommand* hskCreateCommand(const char* className, int flag, const wchar_t* name);
