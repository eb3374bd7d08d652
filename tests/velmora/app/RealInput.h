// Input through the X server itself (the XTEST extension), as a user's pointer and keyboard give
// it: the server moves the real pointer, so hover, enter/leave, focus and tool tips happen as they
// do for a user, which events sent straight to a widget never show. Positions are screen
// coordinates (QWidget::mapToGlobal). Xlib stays in RealInput.cpp: its macros meet names of Qt and
// of our own headers; only the key symbols (XK_...) come in here.
#pragma once

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace real_input {

// True where the display has XTEST (callers skip their test otherwise).
bool Available();
// Waits until the server has handled every request sent so far.
void Sync();
// Moves the pointer to the screen point.
void MoveTo(int x, int y);
// Presses or releases a mouse button (1 left, 2 middle, 3 right, 4/5 wheel up/down).
void Button(unsigned button, bool down);
void Click(unsigned button = 1);
// Clicks the button `times` times in one go: the server takes the presses and releases together,
// so a busy machine never stretches them past the double-click time.
void Clicks(unsigned button, int times);
// Presses or releases the key of an X key symbol (XK_Page_Up, XK_Escape, 'a' ...).
void KeySym(unsigned long sym, bool down);
// A key pressed and released, with Shift held for the symbols that need it on the server's map.
void Key(unsigned long sym);
// Types printable ASCII text key by key ("\n" is Return).
void Type(const std::string& text);
// Where the pointer is on the screen now.
bool PointerAt(int& x, int& y);
// The atom of the mark property (the same number on every connection to the display).
unsigned long MarkAtom();
// Changes the mark property of the window. The server sends the window's owner the property
// notice after every event that the input sent before caused, so the notice's arrival tells that
// the owner has had all of them.
void Mark(unsigned long window);
// Keys go to the window under the pointer, as on a fresh display (a window that had the keys
// takes them along when it goes, and a later program's keys would go nowhere).
void FocusFollowsPointer();

// A window shown at the top of the display (any program's), with its title and where it lies
// on the screen.
struct TopWindow {
  unsigned long id;
  std::string title;
  int x, y, width, height;
};
// The shown top-level windows whose title holds the text given.
std::vector<TopWindow> TopWindows(const std::string& titlePart);
// Asks the window's program to close it, as a window manager's close button does.
void CloseWindow(unsigned long window);

}  // namespace real_input
