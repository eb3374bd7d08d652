// Input through the X server itself (the XTEST extension), as a user's pointer and keyboard give
// it: the server moves the real pointer, so hover, enter/leave, focus and tool tips happen as they
// do for a user, which events sent straight to a widget never show. Positions are screen
// coordinates (QWidget::mapToGlobal).
#pragma once

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Xlib's macros meet names in Qt and our own headers.
#undef None
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef CursorShape
#undef Expose
#undef Unsorted
#undef Always
#undef Success
#undef GrayScale

#include <cstdlib>
#include <string>

namespace real_input {

// One connection of our own to the display the program runs on (null without one or without
// XTEST: callers skip their test then).
inline Display* Connection() {
  static Display* dpy = [] {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return static_cast<Display*>(nullptr);
    Display* d = XOpenDisplay(name);
    if (!d) return d;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
      XCloseDisplay(d);
      return static_cast<Display*>(nullptr);
    }
    return d;
  }();
  return dpy;
}

inline bool Available() { return Connection() != nullptr; }

inline void Sync() {
  if (Display* d = Connection()) XSync(d, 0);
}

// Moves the pointer to the screen point.
inline void MoveTo(int x, int y) {
  if (Display* d = Connection()) {
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XSync(d, 0);
  }
}

// Presses or releases a mouse button (1 left, 2 middle, 3 right, 4/5 wheel up/down).
inline void Button(unsigned button, bool down) {
  if (Display* d = Connection()) {
    XTestFakeButtonEvent(d, button, down ? 1 : 0, 0);
    XSync(d, 0);
  }
}

inline void Click(unsigned button = 1) {
  Button(button, true);
  Button(button, false);
}

// Presses or releases the key of an X key symbol (XK_Page_Up, XK_Escape, 'a' ...).
inline void KeySym(unsigned long sym, bool down) {
  if (Display* d = Connection()) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return;
    XTestFakeKeyEvent(d, code, down ? 1 : 0, 0);
    XSync(d, 0);
  }
}

// A key pressed and released, with Shift held for the symbols that need it on the server's map.
inline void Key(unsigned long sym) {
  Display* d = Connection();
  if (!d) return;
  const KeyCode code = XKeysymToKeycode(d, sym);
  if (code == 0) return;
  const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym &&
                       XkbKeycodeToKeysym(d, code, 0, 1) == sym;
  if (shifted) KeySym(XK_Shift_L, true);
  KeySym(sym, true);
  KeySym(sym, false);
  if (shifted) KeySym(XK_Shift_L, false);
}

// Types printable ASCII text key by key (a space, comma, period, minus and digits included).
inline void Type(const std::string& text) {
  for (const char c : text) {
    unsigned long sym = static_cast<unsigned char>(c);
    switch (c) {
      case ' ': sym = XK_space; break;
      case ',': sym = XK_comma; break;
      case '.': sym = XK_period; break;
      case '-': sym = XK_minus; break;
      case '\n': sym = XK_Return; break;
      default: break;
    }
    Key(sym);
  }
}

// Where the pointer is on the screen now.
inline bool PointerAt(int& x, int& y) {
  Display* d = Connection();
  if (!d) return false;
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
}

}  // namespace real_input
