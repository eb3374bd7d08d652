// XTEST input for the end-to-end tests (see RealInput.h).
#include "RealInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>

namespace real_input {
namespace {

// One connection of our own to the display the program runs on (null without one or without
// XTEST).
Display* Connection() {
  // The lambda runs only on the first call. Its result is kept for the whole process, including
  // null, and the connection is never closed. Every function below does nothing, or returns false,
  // 0 or an empty list, when this is null.
  static Display* dpy = [] {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return static_cast<Display*>(nullptr);
    Display* d = XOpenDisplay(name);
    if (!d) return d;
    int event = 0, error = 0, major = 0, minor = 0;
    // XTEST is required: without it the connection is closed and null is kept, so Available
    // reports false.
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
      XCloseDisplay(d);
      return static_cast<Display*>(nullptr);
    }
    return d;
  }();
  return dpy;
}

}  // namespace

bool Available() { return Connection() != nullptr; }

void Sync() {
  if (Display* d = Connection()) XSync(d, False);
}

void MoveTo(int x, int y) {
  if (Display* d = Connection()) {
    // Screen -1 means the current screen. The coordinates are absolute on its root window.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    // XSync makes the server take the fake event before this returns, so a mark set afterwards
    // arrives after it.
    XSync(d, False);
  }
}

void Button(unsigned button, bool down) {
  if (Display* d = Connection()) {
    XTestFakeButtonEvent(d, button, down ? True : False, CurrentTime);
    XSync(d, False);
  }
}

void Click(unsigned button) {
  Button(button, true);
  Button(button, false);
}

// All presses go out before a single sync, so they reach the program close together. For example,
// times 2 gives a double click.
void Clicks(unsigned button, int times) {
  if (Display* d = Connection()) {
    for (int i = 0; i < times; ++i) {
      XTestFakeButtonEvent(d, button, True, CurrentTime);
      XTestFakeButtonEvent(d, button, False, CurrentTime);
    }
    XSync(d, False);
  }
}

void KeySym(unsigned long sym, bool down) {
  if (Display* d = Connection()) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    // A keysym with no key in the current keyboard map sends nothing.
    if (code == 0) return;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
  }
}

void Key(unsigned long sym) {
  Display* d = Connection();
  if (!d) return;
  const KeyCode code = XKeysymToKeycode(d, sym);
  if (code == 0) return;
  // Shift is held only when the key's unshifted symbol differs and its shifted one matches. For
  // example, 'A' sits on the 'a' key at level 1, so it is typed as Shift plus 'a'.
  const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym &&
                       XkbKeycodeToKeysym(d, code, 0, 1) == sym;
  if (shifted) KeySym(XK_Shift_L, true);
  KeySym(sym, true);
  KeySym(sym, false);
  if (shifted) KeySym(XK_Shift_L, false);
}

void Type(const std::string& text) {
  for (const char c : text) {
    // Each byte is used as the keysym value, which for printable Latin-1 characters equals their
    // keysym. A newline becomes Return.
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

bool PointerAt(int& x, int& y) {
  Display* d = Connection();
  if (!d) return false;
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  // x and y receive root coordinates. The result is false when the pointer is not on this
  // display's default screen.
  return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
}

unsigned long MarkAtom() {
  Display* d = Connection();
  // The atom is created if it does not exist yet, and every call returns the same one that
  // MarkWatch compares against.
  return d ? XInternAtom(d, "VELMORA_TEST_MARK", False) : 0;
}

void Mark(unsigned long window) {
  if (Display* d = Connection()) {
    // The value grows with each call, so each mark is a new property change with its own notice.
    static long count = 0;
    ++count;
    XChangeProperty(d, window, MarkAtom(), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&count), 1);
    XSync(d, False);
  }
}

void FocusFollowsPointer() {
  if (Display* d = Connection()) {
    // With focus at PointerRoot, key events go to whichever window is under the pointer.
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
  }
}

namespace {
// Windows may go while they are being asked about: such errors are no reason to stop.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Prefers the UTF-8 _NET_WM_NAME, reading up to 1024 32-bit units. It falls back to WM_NAME when
// that is empty or missing.
std::string Title(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  std::string out;
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &items, &left, &data) == Success &&
      data && format == 8)
    out.assign(reinterpret_cast<const char*>(data), items);
  if (data) XFree(data);
  if (out.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) out = name;
    if (name) XFree(name);
  }
  return out;
}
}  // namespace

// Only direct children of the root that are viewable and whose title contains titlePart are
// listed. An empty titlePart matches each of them. The first XSync lets earlier errors reach the
// old handler; the last one lets errors from these requests reach IgnoreErrors before the old
// handler is restored.
std::vector<TopWindow> TopWindows(const std::string& titlePart) {
  std::vector<TopWindow> out;
  Display* d = Connection();
  if (!d) return out;
  XSync(d, False);
  auto* previous = XSetErrorHandler(&IgnoreErrors);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      const std::string title = Title(d, children[i]);
      if (title.find(titlePart) == std::string::npos) continue;
      int x = 0, y = 0;
      Window child = 0;
      XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
      out.push_back({children[i], title, x, y, a.width, a.height});
    }
    if (children) XFree(children);
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  return out;
}

// Sends the WM_DELETE_WINDOW request a window manager sends for a close button. The window's owner
// decides what happens, and a window already gone raises no error.
void CloseWindow(unsigned long window) {
  Display* d = Connection();
  if (!d) return;
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  auto* previous = XSetErrorHandler(&IgnoreErrors);
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  XSetErrorHandler(previous);
}

}  // namespace real_input
