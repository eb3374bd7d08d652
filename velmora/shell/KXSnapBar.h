// CKXSnapBar: the snap toolbar. Each snap kind is a check box over a toolbar slot, with an
// "All" button and a "Navigate" check box; clicking one sends its command to the main frame,
// whose handlers switch the settings' snap bits and set the boxes.
#pragma once

#include "platform/afx/ControlBar.h"
#include "platform/afx/GdiObject.h"
#include "velmora/commands/CommandIds.h"

#include <array>

class CDC;
class CFrameWnd;

// A plain (not automatic) check box or push button of the snap bar: a click sends its command
// to the frame and the frame decides its state.
class CSnapButton : public CWnd {
  DECLARE_DYNAMIC(CSnapButton)

 public:
  BOOL Create(LPCWSTR label, const RECT& rect, CWnd* parent, UINT nID, bool checkBox);
  void SetCheck(int check);
  int GetCheck() const { return m_nCheck; }
  bool IsCheckBox() const { return m_bCheckBox; }
  // The click: its command to the frame.
  void Click();
  // Where a check box's label starts (its box lies before it), and the width a control needs
  // to show its label whole in the font of dc.
  static constexpr int kLabelLeft = 18;
  static int NeededWidth(CDC& dc, LPCWSTR label, bool checkBox);

 protected:
  void OnLButtonUp(UINT nFlags, CPoint point);
  // A check box: a small box, ticked when checked, and the label; a push button: a raised box
  // around the label; the label in the control's font.
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  int m_nCheck = 0;
  bool m_bCheckBox = true;
};

class CKXSnapBar : public CToolBar {
  DECLARE_DYNAMIC(CKXSnapBar)

 public:
  static constexpr UINT kBarID = 239;
  static constexpr UINT kBitmapID = 239;
  static constexpr int kSlotCount = 14;
  static constexpr int kControlCount = 13;
  struct Slot {
    UINT id;
    const wchar_t* label;
    int width;
    UINT bit;  // snap bit of a snap kind, 0 for "All" and "Navigate"
  };
  // The controls in toolbar order (slot i holds control i).
  static const std::array<Slot, kControlCount>& Slots();
  // The snap bit of a snap command (0 for any other id).
  static UINT SnapBit(UINT id);

  // On the frame, hidden, with its slots, check boxes and "All" button; the boxes start from the
  // settings' snap bits and navigation word; the bar and every control take the bar's font
  // ("MS Sans Serif" 10 x 6, or the toolkit's nearest; a font that cannot be made leaves the
  // toolkit's own). A slot is as wide as the table says, or wider where its control's label
  // needs more in that font, so that no label runs under the next control. FALSE without a frame or settings, or when the bar
  // or a control cannot be made.
  BOOL Create(CFrameWnd* pFrame);
  CSnapButton* GetControl(UINT id);
  void SetCheck(UINT id, int check);
  int GetCheck(UINT id) const;
  // The font of the bar and its controls (not created when it could not be made).
  const CFont& GetBarFont() const { return m_font; }

 private:
  std::array<CSnapButton, kControlCount> m_controls;
  CFont m_font;
};
