/*
 * Opens things outside the program through one replaceable launcher, held under a mutex. When no
 * launcher is set, the default starts a program directly by name, or hands a document or URL to
 * xdg-open, but only when xdg-open and some browser are found. The help, the tools and the web
 * pages each build a KxLaunchRequest and pass it to KxLaunch, so a replacement launcher sees every
 * request. KxFindProgram picks the first name, in the caller's order, that is an executable file
 * in a PATH folder. A static table maps tool menu ids to their candidate programs and to the text
 * shown when they are missing.
 */
#include "velmora/shell/Launcher.h"

#include "platform/vurode/Accessors.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Guards only g_launcher. KxLaunch copies the launcher under the lock and calls the copy after the
// lock is released, so a launcher may itself call KxSetLauncher without deadlocking.
std::mutex g_mutex;
KxLauncher g_launcher;

// Starts the program with its arguments, not waiting for it; its exit is collected aside so it
// leaves no zombie.
BOOL Spawn(const std::vector<std::string>& args) {
  // The argv pointers point into the strings of args, which outlive the posix_spawnp call made
  // below.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp requires argv to end with a null pointer.
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for argv[0]; a nonzero result means nothing was started.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return FALSE;
  // One detached thread per child blocks in waitpid until that child exits. The pid is captured by
  // value, so the thread does not depend on this frame.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return TRUE;
}

// Web browsers a desktop may have; the help and the learning pages need one.
constexpr const char* kBrowsers[] = {"x-www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium",
                                     "chromium-browser", "google-chrome", "epiphany-browser", "epiphany",
                                     "konqueror", "falkon", "qutebrowser"};

bool HasBrowser() {
  // A non-empty BROWSER variable counts as a browser without checking that its program exists.
  const char* chosen = std::getenv("BROWSER");
  return (chosen && *chosen) || !KxFindProgram(kBrowsers).empty();
}

BOOL DefaultLaunch(const KxLaunchRequest& r) {
  if (r.target.empty()) return FALSE;
  // The wide target is converted to UTF-8 because argv takes narrow strings.
  const std::string target = CString(r.target.c_str()).ToUtf8();
  // A Program request is the bare program name, spawned with no arguments.
  if (r.kind == KxLaunchRequest::Program) return Spawn({target});
  // The desktop opens pages in its browser: without one there is nothing to show them.
  if (KxFindProgram({"xdg-open"}).empty() || !HasBrowser()) return FALSE;
  return Spawn({"xdg-open", target});
}
}  // namespace

void KxSetLauncher(KxLauncher launcher) {
  std::lock_guard lock(g_mutex);
  g_launcher = std::move(launcher);
}

BOOL KxLaunch(const KxLaunchRequest& request) {
  KxLauncher launcher;
  {
    std::lock_guard lock(g_mutex);
    launcher = g_launcher;
  }
  // An empty std::function tests false, which is why setting an empty launcher brings back
  // DefaultLaunch.
  return launcher ? launcher(request) : DefaultLaunch(request);
}

CString KxHelpFolder() {
  std::filesystem::path p(gGetApplicationPath().ToUtf8());
  return CString::FromUtf8((p / "help").string());
}

BOOL KxOpenHelp() {
  const std::filesystem::path folder(KxHelpFolder().ToUtf8());
  const std::filesystem::path index = folder / "index.html";
  std::error_code ec;
  // The error_code overload turns a missing or unreadable index.html into false instead of an
  // exception, and the folder itself is opened instead.
  const bool hasIndex = std::filesystem::is_regular_file(index, ec);
  return KxLaunch({KxLaunchRequest::Document, CString::FromUtf8((hasIndex ? index : folder).string()).GetString()});
}

std::string KxFindProgram(std::span<const char* const> names) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  // Names form the outer loop, so they are ranked by the caller's order, not by the PATH order.
  // For {"a","b"}, with b in the first folder and a in the second, the result is "a".
  for (const char* name : names) {
    if (!name || !*name) continue;
    for (std::string_view rest = path; !rest.empty();) {
      const size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      // With no colon left, this segment is the last one and rest becomes empty, which ends the
      // loop.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      // Empty segments, as in "x::y" or a trailing colon, are skipped, so the current directory is
      // never searched.
      if (dir.empty()) continue;
      const std::string file = std::string(dir) + "/" + name;
      // Only the bare name is returned; posix_spawnp later searches PATH for it again.
      if (::access(file.c_str(), X_OK) == 0 && !std::filesystem::is_directory(file)) return name;
    }
  }
  return {};
}

std::string KxFindProgram(std::initializer_list<const char*> names) {
  return KxFindProgram(std::span<const char* const>(names.begin(), names.size()));
}

namespace {
struct Tool {
  UINT id;
  std::vector<const char*> programs;  // the desktop's usual ones, most likely first
  const wchar_t* missing;
};
// Built once, on the first call; the pointers that ToolOf hands out stay valid for the whole run.
const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {ID_TOOL_CALCULATOR,
       {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"},
       L"No calculator is installed to open."},
      {ID_TOOL_NOTEPAD,
       {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad", "leafpad", "geany"},
       L"No text editor is installed to open."},
      {ID_TOOL_PAINT, {"kolourpaint", "pinta", "mtpaint", "drawing", "gimp"}, L"No paint program is installed to open."},
  };
  return tools;
}
const Tool* ToolOf(UINT id) {
  for (const Tool& t : Tools())
    if (t.id == id) return &t;
  return nullptr;
}
}  // namespace

BOOL KxOpenTool(UINT id) {
  const Tool* tool = ToolOf(id);
  if (!tool) return FALSE;
  // The first one installed; without any, the usual name, which then does not start.
  std::string program = KxFindProgram(tool->programs);
  // Every table entry has at least one program, so front() is valid. Spawning that name then
  // fails, and KxLaunch returns FALSE.
  if (program.empty()) program = tool->programs.front();
  return KxLaunch({KxLaunchRequest::Program, CString::FromUtf8(program).GetString()});
}

CString KxToolMissingText(UINT id) {
  // Ids without a tool fall through to the browser texts: ID_HELP_WEB gets the learning-pages
  // message, and every other id gets the help message.
  if (const Tool* tool = ToolOf(id)) return tool->missing;
  if (id == ID_HELP_WEB) return L"No web browser is installed to open the learning pages.";
  return L"No web browser is installed to show the help.";
}

// A Url request takes the xdg-open path in DefaultLaunch, so it needs a browser just as a document
// does.
BOOL KxOpenWebHelp() { return KxLaunch({KxLaunchRequest::Url, L"https://velmora.example.com/learning"}); }
