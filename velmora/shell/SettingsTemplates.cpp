// The settings pages' layouts and the sheet that shows them.
#include "platform/afx/Control.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "velmora/shell/SettingsPages.h"

namespace {
constexpr UINT kLabel = 0xFFFF;  // a static text nobody addresses
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// WS_GROUP on the first radio starts a group that the plain radios after it join. The next
// WS_GROUP item, a check box, a push button or the Grid page's first label, ends the group.
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

// Labels share kLabel unless given an id, as the Grid page's labels are so that EnableKind can
// disable them.
AfxDialogItem Label(const wchar_t* text, RECT r, UINT id = kLabel) { return {kStaticClass, id, text, r, SS_LEFT}; }

// Id 334 is the id RunSettingsSheet gives the General page. The pick edit's place is later taken
// by CDlgSystemSet's slider, and the combo box's tall rectangle includes its drop-down list.
AfxDialogTemplate General() {
  using namespace setid;
  AfxDialogTemplate t;
  t.id = 334;
  t.caption = L"General";
  t.cx = 330;
  t.cy = 250;
  t.items = {
      Label(L"Discrete tolerance:", {10, 12, 130, 30}),
      {kEditClass, kTol, L"", {135, 10, 260, 32}, kEdit},
      Label(L"Discrete angle:", {10, 42, 130, 60}),
      {kEditClass, kAng, L"", {135, 40, 240, 62}, kEdit},
      Label(L"deg", {245, 42, 280, 60}),
      Label(L"Snap:", {10, 72, 130, 90}),
      {kEditClass, kPick, L"", {135, 70, 240, 92}, kEdit},
      Label(L"pixel", {245, 72, 285, 90}),
      // Each unit's box wide enough for its name in the dialog font.
      {kButtonClass, kMM, L"Millimeter", {10, 102, 105, 122}, kRadioFirst},
      {kButtonClass, kCM, L"Centimeter", {108, 102, 208, 122}, kRadio},
      {kButtonClass, kInch, L"Inch", {211, 102, 266, 122}, kRadio},
      {kButtonClass, kFeet, L"Feet", {269, 102, 324, 122}, kRadio},
      {kButtonClass, kAutoSave, L"Auto Save", {10, 132, 100, 152}, kCheck},
      Label(L"Every", {105, 134, 145, 152}),
      {kComboBoxClass, kMinutes, L"", {150, 130, 210, 230}, CBS_DROPDOWN | WS_TABSTOP},
      Label(L"min.", {215, 134, 250, 152}),
      Label(L"Max Angle of Centerline", {10, 162, 175, 180}),
      {kEditClass, kMAxis, L"", {180, 160, 235, 182}, kEdit},
      Label(L"deg", {240, 162, 275, 180}),
      {kButtonClass, kShowUnit, L"Show Unit", {10, 192, 150, 212}, kCheck},
      {kButtonClass, kSmooth, L"View smooth transition", {150, 192, 324, 212}, kCheck},
      {kButtonClass, kDefault, L"Default config.", {10, 220, 120, 244}, kPush},
  };
  return t;
}

// Id 495 matches the id CSystemSetDlg's constructor passes and the id the sheet registers the page
// under.
AfxDialogTemplate GuideLines() {
  using namespace setid;
  AfxDialogTemplate t;
  t.id = 495;
  t.caption = L"GuideLines";
  t.cx = 330;
  t.cy = 250;
  t.items = {
      {kListBoxClass, kList, L"", {10, 10, 160, 170}, LBS_NOTIFY | WS_BORDER | WS_TABSTOP},
      {kEditClass, kValue, L"", {170, 10, 320, 32}, kEdit},
      {kButtonClass, kHor, L"Horizontal ", {170, 40, 320, 60}, kRadioFirst},
      {kButtonClass, kVer, L"Vertical", {170, 62, 320, 82}, kRadio},
      {kButtonClass, kAdd, L"Add", {170, 90, 240, 114}, kPush | WS_GROUP},
      {kButtonClass, kModify, L"Modify", {250, 90, 320, 114}, kPush},
      {kButtonClass, kDelete, L"Delete", {170, 120, 240, 144}, kPush},
      {kButtonClass, kClear, L"Clear", {250, 120, 320, 144}, kPush},
      {kButtonClass, kShowGuide, L"Show Guideline", {170, 152, 320, 172}, kCheck},
      Label(L"Two kinds of guide line: horizontal  guideline and Vertical guideline. When mouse is placed on the "
            L"ruler of workaround and is dragged with left button pressed,a dash guideline show.",
            {10, 176, 320, 246}),
  };
  return t;
}

// Id 247 is the Grid page's. The labels carry their own ids so that switching the grid kind can
// enable or disable them along with their edits.
AfxDialogTemplate Grid() {
  using namespace setid;
  AfxDialogTemplate t;
  t.id = 247;
  t.caption = L"Grid";
  t.cx = 330;
  t.cy = 200;
  t.items = {
      {kButtonClass, kRect, L"Rectangular", {10, 10, 120, 30}, kRadioFirst},
      {kButtonClass, kRadial, L"Radial", {130, 10, 240, 30}, kRadio},
      {kStaticClass, kSpaceXLabel, L"Horizonal Space:", {10, 42, 120, 60}, SS_LEFT | WS_GROUP},
      {kEditClass, kSpaceX, L"", {125, 40, 220, 62}, kEdit},
      Label(L"Vertical Space:", {10, 72, 120, 90}, kSpaceYLabel),
      {kEditClass, kSpaceY, L"", {125, 70, 220, 92}, kEdit},
      Label(L"Angle(deg):", {10, 102, 120, 120}, kAngleLabel),
      {kEditClass, kAngle, L"", {125, 100, 220, 122}, kEdit | ES_NUMBER},
      Label(L"Line Space:", {10, 132, 120, 150}, kLineSpaceLabel),
      {kEditClass, kLineSpace, L"", {125, 130, 220, 152}, kEdit},
      {kButtonClass, kShowGrid, L"Show Grid", {10, 165, 150, 185}, kCheck},
  };
  return t;
}

// Id 111 is the root page's, shown under the name AddRoot gives it.
AfxDialogTemplate Root() {
  AfxDialogTemplate t;
  t.id = 111;
  t.caption = L"Ostrand";
  t.cx = 330;
  t.cy = 120;
  t.items = {
      Label(L"Velmora", {10, 10, 320, 30}),
      Label(L"Settings of the program and of the drawing.", {10, 40, 320, 60}),
      Label(L"Choose a page on the left: guide lines, grid, or general settings.", {10, 70, 320, 110}),
  };
  return t;
}
}  // namespace

// Registers all four layouts; RunSettingsSheet calls this each time it opens the sheet.
void RegisterSettingsTemplates() {
  for (const AfxDialogTemplate& t : {Root(), General(), GuideLines(), Grid()}) AfxRegisterDialogTemplate(t);
}

// Builds the pages on the stack, fills the grid page from the drawing, then runs the sheet
// modally. The guide-line record sets are committed only when it returns IDOK. Returns DoModal's
// result.
INT_PTR RunSettingsSheet(CWnd* parent) {
  RegisterSettingsTemplates();
  // The pages outlive the sheet, which lets go of them as it closes; they go in reverse order.
  CAboutDlgNew root;
  CSystemSetDlg guideLines;
  CGridSetDlg grid;
  CDlgSystemSet general;
  grid.FillFromDrawing();
  CKxPropertySheet sheet(L"System Settings", parent);
  sheet.AddRoot(&root, L"Ostrand", 111);
  sheet.AddPage(&guideLines, L"GuideLines", 495);
  sheet.AddPage(&grid, L"Grid", 247);
  sheet.AddPage(&general, L"General", 334);
  sheet.Light(0);
  const INT_PTR result = sheet.DoModal();
  if (result == IDOK) guideLines.Commit();
  return result;
}
