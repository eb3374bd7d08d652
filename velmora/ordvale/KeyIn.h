// Typed values for the commands: reading what the user typed into the key-in window as a point,
// a number or a yes/no answer, and the edit the hub puts over that window so that Enter and Esc
// typed there reach the hub.
#pragma once

#include "platform/afx/Edit.h"
#include "platform/afx/String.h"
#include "velmora/ordvale/Command.h"

// A value read from typed text: exactly one of the kinds CCommand::kKeyIn* in `kind`.
struct KeyInValue {
  int kind = 0;
  double p[3] = {0.0, 0.0, 0.0};  // the point; a number in p[0]
  int i = 0;                      // a whole number (kKeyInInt)
  BOOL b = FALSE;                 // yes or no (kKeyInBool)
  // A 2D point typed as an offset from the last point ("@dx,dy", or "@distance<angle" with the
  // angle in degrees counter-clockwise from +x): p holds the offset, not the point.
  bool relative = false;
};

// Reads the text as one of the kinds asked for (a mask of CCommand::kKeyIn*; 0 asks for a 2D
// point): "x,y" or "x y" a 2D point, "x,y,z" a 3D point, one number (a whole number is an
// integer where integers are asked for, else a double), "yes"/"no" (also "y"/"n", "true"/
// "false", any case). Where a 2D point is asked for, "@dx,dy" and "@distance<angle" give it
// from the last point (KeyInValue::relative). Spaces around the parts do not matter. Anything
// else, and numbers that are not finite, are refused (FALSE) with the reason in *error, the
// value untouched.
BOOL KeyInParse(const wchar_t* text, int kinds, KeyInValue& value, CString* error = nullptr);
// What the kinds ask for, as the messages say it: "a point x,y or a number".
CString KeyInWhat(int kinds);

// The edit that takes typed values: Enter hands its text to the hub, Esc tells the hub too. It
// takes both keys before the frame's accelerators (which give them to the view) do.
class CKeyInEdit : public CEdit {
  DECLARE_DYNAMIC(CKeyInEdit)

 public:
  // The most characters a typed value may have.
  static constexpr UINT kMaxChars = 64;

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  // Enter or Esc to the hub; FALSE for any other key.
  BOOL TakeKey(UINT key);
};
