// COrdvale, the command hub: it owns the registered commands, keeps the current application
// command on top of the current main command (the long-lived editing mode), hands them the
// view's input, and saves their lasting options in the command configuration. One hub per
// program, reached through gGetOrdvale.
//
// The order of the virtual operations is an interface: slot 0 attaches the hub to the main
// frame, slots 1 to 19 take the view's input, timers, command-UI updates and messages.
#pragma once

#include "platform/afx/String.h"
#include "platform/vurode/Position.h"
#include "platform/win/WinTypes.h"
#include "velmora/ordvale/SnapFinder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class CCmdUI;
class CCommand;
class CDC;
class CFrameWnd;
class CKeyInEdit;
class COpenGLDC;
class CSelector;
class CWnd;
struct QMessage;

class COrdvale {
 public:
  COrdvale();
  COrdvale(const COrdvale&) = delete;
  COrdvale& operator=(const COrdvale&) = delete;

  // Slot 0: attaches the hub to the main frame; -1 for a null frame.
  virtual int Attach(CFrameWnd* frame);
  // Slots 1 to 17: input for the current application command, or the current main command
  // when none runs. Results are the command's (0 when nobody takes it).
  virtual int OnLButtonDown(UINT flags, Position& pos);
  virtual int OnLButtonUp(UINT flags, Position& pos);
  virtual int OnLButtonDblClk(UINT flags, Position& pos);
  virtual int OnMButtonDown(UINT flags, Position& pos);
  virtual int OnMButtonUp(UINT flags, Position& pos);
  virtual int OnMButtonDblClk(UINT flags, Position& pos);
  virtual int OnMouseMove(UINT flags, Position& pos);
  virtual int OnMouseWheel(UINT flags, short delta, Position& pos);
  virtual int OnRButtonDown(UINT flags, Position& pos);
  virtual int OnRButtonUp(UINT flags, Position& pos);
  virtual int OnRButtonDblClk(UINT flags, Position& pos);
  virtual int OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual int OnKeyUp(UINT key, UINT repeat, UINT flags);
  // While no application command runs, a character that is a command's shortcut (either
  // case) starts that command, or, when the command is not enabled, says so on the prompt line
  // and starts nothing; otherwise the character goes to the command as any input.
  virtual int OnChar(UINT ch, UINT repeat, UINT flags);
  // The Enter accelerator: reads a value waiting in the key-in window, else the command's
  // Enter. Nothing while the key-in window has the keyboard and no text: an Enter typed there
  // is its own, which it has read already.
  virtual int OnReturn();
  virtual int OnTimer(UINT_PTR id);
  virtual int OnSize(UINT type, int cx, int cy);
  // Slot 18: the state of a command's menu item and button: enabled by the registered
  // command's IsEnable, checked while it is the current command (or, for a main command, the
  // current main command). An id with no command leaves the item as it is (returns 0).
  virtual int OnUpdateCmdUI(CCmdUI* ui);
  // Slot 19: a message for the commands: the current application command first, then the
  // main commands in registration order, until one takes it (nonzero); 0 when nobody did.
  virtual int OnMessage(QMessage* msg);
  // Deletes every registered command.
  virtual ~COrdvale();

  // Registration: the hub takes ownership. Null is refused (FALSE); registering a command
  // twice keeps the one entry.
  BOOL RegAppCmd(CCommand* cmd);
  BOOL RegMainCmd(CCommand* cmd);
  // Lookups among the application commands (by id, or by exact display name) and the main
  // commands; the first registered wins; null when absent.
  CCommand* GetCmd(UINT id) const;
  CCommand* GetCmd(const wchar_t* name) const;
  CCommand* GetMainCmd(UINT id) const;

  // Runs a registered application command: the command becomes current and starts with the
  // sub-command. What ran before is cancelled, except under a view command (host type 16): a
  // command that is not a view command then sleeps and becomes current again, woken, when the
  // view command ends. A registered main command other than the current one may be run this
  // way too, once, with a sub-command. A start-up that fails (0) counts as the command's end. Returns the
  // start-up result, 0 for a command not registered here.
  int RunAppCmd(CCommand* cmd, int sub);
  int RunAppCmd(UINT id, int sub);
  // Switches the main command: the old one is cancelled, the new one becomes current and
  // starts. SetCurMainCmd only makes it current (the program's first mode at start-up).
  int RunMainCmd(CCommand* cmd);
  int RunMainCmd(UINT id);
  BOOL SetCurMainCmd(CCommand* cmd);
  // Ends the running application command through its own Cancel (a command sleeping under it
  // comes back).
  void CancelCurCmd();
  // The command sleeping under a view command, or null.
  CCommand* GetSuspendedCmd() const { return m_pSuspended; }
  CCommand* GetCurCmd() const { return m_pCur; }
  CCommand* GetCurMainCmd() const { return m_pCurMain; }
  // The last two distinct application commands started, newest first (for "repeat").
  CCommand* GetPrevCmd() const { return m_pPrev; }
  CCommand* GetPrevPrevCmd() const { return m_pPrevPrev; }
  // 1 while an application command runs, so a caller starting another one cancels it first.
  int CurCmdFlag() const { return m_pCur ? 1 : 0; }
  // Called by a command's Cancel: the command no longer runs; one sleeping under it wakes.
  void CmdEnded(CCommand* cmd);
  // Called by a command's destructor: no registry or pointer of the hub keeps it.
  void Forget(CCommand* cmd);

  // Overlays of the main command and then the running command, then the snap marker.
  void OnDraw(CDC* dc, int mode);
  void OnDraw(COpenGLDC* dc, int mode);

  // Snapping. Before the command that takes input receives a point from the pointer (press,
  // release, double click, move), the point is moved to the snap point the settings' switches
  // find near it, when that command snaps (CCommand::EnableSnap). Snap moves pos and returns
  // TRUE when it did; the pointer's screen point stays.
  BOOL Snap(Position& pos);
  // The cursor as the command was given it at the last pointer move (snapped or not), for the
  // coordinate readout.
  const Position& GetCursorPos() const { return m_cursor; }
  // The marker shown at the snapped point while the pointer moves (found FALSE: none).
  const CSnapHit& GetSnapMark() const { return m_mark; }
  CSnapFinder& GetSnapFinder() { return m_snap; }
  // The last point the running command was given (a click or a typed point): where
  // perpendicular and tangent snaps are measured from. FALSE before the first one.
  BOOL GetLastPoint(double p[2]) const;

  // The prompt line: the text is kept (GetPrompt) for the frame's status line to show. When
  // a command ends (unless it ends during its own start-up, whose last word explains why) and
  // when the main command changes, the line returns to the current main command's idle
  // prompt; a command sleeping under a view command gets its prompt back when it wakes. A
  // command that starts without a word of its own (the measuring picks, the view commands)
  // has its name on the line while it runs, not the idle prompt of the mode.
  void Prompt(const wchar_t* text);
  CString GetPrompt() const { return m_strPrompt; }
  void ShowIdlePrompt();
  // Nonzero while a command draws its own cursor, so the view leaves the cursor alone.
  int GetDynCursor() const { return m_nDynCursor; }
  void SetDynCursor(int on) { m_nDynCursor = on ? 1 : 0; }

  // Typed values. The frame hands the hub an edit window (the key-in window); the hub takes it
  // over, disabled and hidden, until it is handed back (null). GetKeyInWnd is the window while
  // the hub has it.
  void SetKeyInWnd(CWnd* wnd);
  CWnd* GetKeyInWnd() const;
  // A command asks for a typed value (CCommand::AskForKeyIn): the key-in window shows, enabled
  // and empty; what the user types in the view goes into it from the first character on, and
  // Enter there reads it. A control of the frame that takes no text gives the view the keyboard. It stays for that command until the command ends or another one asks.
  // 1 when the hub took the request (0 for a command it does not run).
  int AskForKeyIn(CCommand* cmd, int kinds);
  // Reads typed text as what the asking command wants and hands it to the command's OnKeyIn
  // operation of its kind (a point converted from the unit the cursor is shown in to the
  // drawing's millimetres; numbers as typed): 1 when the command took it (the window empties; it
  // keeps the keyboard when the command asks again, else the view gets it back). Text that is not
  // such a value, or a value the command refuses, says so on the prompt line, and the window
  // empties for the next try (0). Empty text is the command's Enter.
  int KeyIn(const wchar_t* text);
  // A typed "@dx,dy" or "@distance<angle" is the point that far from the running command's last
  // point (GetLastPoint; none when it starts). A command that refuses a value may say why on
  // the prompt line; the hub then keeps that word.
  // A key the window layer addressed to another control of the main frame (a toolbar button
  // just clicked, the layer strip, the panel) while a command asks for a typed value: a
  // character goes to the key-in window, which takes the keyboard, and Enter hands over what was
  // typed there, so that the first keys after a command starts reach it wherever the keyboard
  // was. Text fields, the view and the key-in window keep their own keys, and nothing is taken
  // while a modal window holds the frame. TRUE when the key was taken.
  BOOL RouteKeyToKeyIn(HWND to, UINT message, WPARAM wParam);
  // Esc in the key-in window: typed text is dropped and the view gets the keyboard back; with
  // nothing typed, Esc ends the running command as the view's Esc does.
  void KeyInEscape();
  // Stops taking typed values: the window empties and hides; the view gets the keyboard back.
  void EndKeyIn();
  BOOL IsKeyInActive() const { return m_pKeyInCmd != nullptr; }
  CCommand* GetKeyInCmd() const { return m_pKeyInCmd; }
  int GetKeyInKinds() const { return m_nKeyInKinds; }
  CFrameWnd* GetFrame() const { return m_pFrame; }
  // The view's drawing context that commands use for rubber bands (not owned; null while the
  // view has none), and the selection set they work on.
  void SetViewDC(CDC* dc) { m_pViewDC = dc; }
  CDC* GetViewDC() const { return m_pViewDC; }
  // Where a command's GetDC gets its context when the view opens one per use (a window's
  // context must not outlive the drawing): open gives a context or null, close takes it back.
  // Without a source the fixed context above serves.
  void SetViewDCSource(std::function<CDC*()> open, std::function<void(CDC*)> close);
  CDC* OpenViewDC();
  void CloseViewDC(CDC* dc);
  void SetSelector(CSelector* sel) { m_pSelector = sel; }
  CSelector* GetSelector() const { return m_pSelector; }
  // Size of the drawing's paper in millimetres, for the rulers; FALSE until the program set one.
  void SetPaperSize(double width, double height);
  BOOL GetPaperSize(double& width, double& height) const;

  // The hub's lasting state in the command configuration: its display words and every
  // registered command's options, each in a sized record so one command's record cannot
  // disturb another's. Loading is all or nothing for the hub: a damaged configuration throws
  // the archive exception and leaves the hub and every command as they were; a command whose
  // own record does not load keeps its previous options. Records of commands not registered
  // are skipped.
  void Serialize(CArchive& ar);

  // The three words the program reads directly, each acting while nonzero:
  int32_t m_nStopAnimate = 0;  // animated view changes jump to their end
  int32_t m_nShowCoord = 1;    // the view shows the cursor's coordinates
  int32_t m_nLock = 0;         // the document's file commands are disabled

 private:
  // The command that takes input now: the running one, else the main command.
  CCommand* Target() const;
  // Calls an input operation on the target; 0 when there is none.
  template <class... Params, class... Args>
  int Send(int (CCommand::*op)(Params...), Args&&... args) const;
  BOOL Owns(CCommand* cmd) const;
  // A character typed in the view while a value is asked for: it starts the typed value (the
  // key-in window takes the keyboard). FALSE when it is the command's input as usual.
  BOOL KeyInTakesChar(UINT ch);
  // The typed text in the key-in window ("" without one).
  CString KeyInText() const;
  void SetKeyInText(const wchar_t* text);
  // A refused value: the window empties and keeps the keyboard (the prompt line says why).
  void KeyInRefused();
  BOOL KeyInHasFocus() const;
  static void FocusView();
  // Whether keys addressed to the window belong in the key-in window while a value is asked
  // for: a control of the enabled frame that takes no text, other than the view and the field.
  BOOL KeyInTakesKeysOf(HWND to) const;

  std::vector<CCommand*> m_appCmds;
  std::vector<CCommand*> m_mainCmds;
  CCommand* m_pCur = nullptr;
  CCommand* m_pCurMain = nullptr;
  CCommand* m_pPrev = nullptr;
  CCommand* m_pPrevPrev = nullptr;
  CCommand* m_pSuspended = nullptr;
  CFrameWnd* m_pFrame = nullptr;
  std::unique_ptr<CKeyInEdit> m_pKeyIn;  // over the window the frame handed over
  CCommand* m_pKeyInCmd = nullptr;       // the command a typed value goes to
  int m_nKeyInKinds = 0;
  CDC* m_pViewDC = nullptr;
  std::function<CDC*()> m_openDC;
  std::function<void(CDC*)> m_closeDC;
  CSelector* m_pSelector = nullptr;
  CString m_strPrompt;
  unsigned m_nPrompts = 0;             // counts Prompt calls: did a starting command say a word?
  CString m_strSuspendedPrompt;        // the prompt of the command sleeping under a view command
  CCommand* m_pStarting = nullptr;     // the command inside its StartUp
  int m_nDynCursor = 0;
  double m_paper[2] = {0.0, 0.0};
  // Snapping: the finder, the marker and the command it was found for, the cursor of the last
  // move, and the command's last point.
  void NoteLastPoint(const double p[2]);
  void UpdateMark(const CSnapHit& hit);
  CSnapFinder m_snap;
  CSnapHit m_mark;
  CSnapHit m_hit;  // what the last Snap found
  CCommand* m_pMarkFor = nullptr;
  Position m_cursor;
  CCommand* m_pLastFor = nullptr;
  BOOL m_bHasLast = FALSE;
  double m_last[2] = {0.0, 0.0};
};

// Sends a message to the commands through the hub (gGetOrdvale): with ui, as an update
// request that the current command, or else the current main command, answers through
// OnUpdateMessage; without, as the hub's message slot. 0 without a hub or when nobody took it.
int kxSendMessage(QMessage* msg, CCmdUI* ui = nullptr);
// "<name> is not available: <why>" with the command's own reason (CCommandWhyNot), else
// "<name> is not available now"; the name is the command's display name unless one is given.
CString hubNotAvailable(CCommand* cmd, const wchar_t* name = nullptr);
// The current main command's id (0 without a hub or main command), and switching to the main
// command of an id (0 when there is none).
UINT hubGetMainCmdID();
int hubRunMainCmd(UINT id);
// The paper size the rulers measure, in millimetres; FALSE (and zeros) without one.
BOOL hubGetPaperSize(double& width, double& height);
