// Opening things outside the program: the HTML help folder, the calculator, text editor and
// paint program, and web pages. Everything goes through one replaceable launcher; the default
// starts a tool by program name and hands pages to xdg-open, without a shell, so names are
// never interpreted; it fails (FALSE) when the program, or a browser for a page, is not there.
#pragma once

#include "platform/afx/String.h"
#include "velmora/commands/CommandIds.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

// What the launcher is asked to open: a file or folder, a URL, or a tool program by name.
struct KxLaunchRequest {
  enum Kind { Document, Url, Program } kind = Document;
  std::wstring target;
};
using KxLauncher = std::function<BOOL(const KxLaunchRequest&)>;

// Replaces the launcher; an empty one restores the default.
void KxSetLauncher(KxLauncher launcher);
// FALSE when nothing could be started.
BOOL KxLaunch(const KxLaunchRequest& request);

// The help folder beside the program ("help" in the application folder).
CString KxHelpFolder();
// Opens the help folder's start page (index.html), or the folder when it has none.
BOOL KxOpenHelp();
// The tool of a menu id (calculator, text editor, paint program): the first of the desktop's
// usual programs for it found on the PATH; FALSE for other ids or when none could start.
BOOL KxOpenTool(UINT id);
// What to tell the user when the tool of a menu id, or the help (any other id), cannot open.
CString KxToolMissingText(UINT id);
// The training pages on the web.
BOOL KxOpenWebHelp();
// The first of the programs that is an executable file in a folder of the PATH; empty when none.
std::string KxFindProgram(std::span<const char* const> names);
std::string KxFindProgram(std::initializer_list<const char*> names);
