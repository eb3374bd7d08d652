// What the program's menus ask of particular commands beyond the command base: the text main
// command (fill, insert a symbol, its editing state, copy, cut and paste), the interactive
// nesting command (stock, parts, mirroring) and why a command is not available. A command
// class offers these by deriving from the interface as well; the menus find them with a cast
// and do nothing for a command that does not offer them.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CTextMainOps {
 public:
  virtual ~CTextMainOps() = default;
  // Toggles the fill of the text being edited (Filled Display).
  virtual void OnFill() = 0;
  // Starts inserting a symbol into the text.
  virtual void StartInsSign() = 0;
  // Whether an editing-state object exists and has its state word set: a symbol can go in.
  virtual int IsEditStateSet() const = 0;
  // A character typed into the text (the view passes printable characters only); 0: not taken.
  virtual int InputChar(UINT) { return 0; }
  // The edit menu's copy, cut and paste act on the text being edited: whether each can be
  // done now (the items are greyed otherwise), and doing it (0: nothing done).
  virtual BOOL CanCopy() const { return FALSE; }
  virtual BOOL CanCut() const { return FALSE; }
  virtual BOOL CanPaste() const { return FALSE; }
  virtual int EditCopy() { return 0; }
  virtual int EditCut() { return 0; }
  virtual int EditPaste() { return 0; }
};

class CNestingOps {
 public:
  virtual ~CNestingOps() = default;
  virtual void AddStock() = 0;
  virtual void AddPart() = 0;
  virtual void RemovePart() = 0;
  // axis: 1 mirrors in x, 2 in y.
  virtual void MirrorPart(int axis) = 0;
  virtual void SetDownPart(int down) = 0;
};

// A command that is disabled for a reason the user should hear says it here: its buttons' tips
// and the status line show it when the command cannot run.
class CCommandWhyNot {
 public:
  virtual ~CCommandWhyNot() = default;
  // A short reason ("not part of this version"); empty when the command may run.
  virtual CString WhyNot() const = 0;
};
