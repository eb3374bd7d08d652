/*
 * Sets up the host side of the plug-in tests: application, frame, document and view classes with
 * their command maps, a temporary plug-in folder for each test, and a recorder for message boxes.
 * A PlugInFolder points XDG_CONFIG_HOME and the application path at its own directory and makes a
 * fresh settings object. Its destructor restores the defaults and the variable and deletes the
 * directory, so folders should not overlap in ways that depend on which one set those last. A
 * MessageBoxRecorder routes every box through Record into one shared list until it is destroyed.
 */
#include "HostClasses.h"

#include "platform/vurode/Accessors.h"
#include "platform/win/MessageBox.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

IMPLEMENT_DYNAMIC(CDraftonApp, CPlugInApp)
IMPLEMENT_DYNAMIC(CMainFrame, CPISMainFrame)
IMPLEMENT_DYNAMIC(CDraftonDoc, CPIDoc)
IMPLEMENT_DYNAMIC(CDraftonView, CPIView)

BEGIN_MESSAGE_MAP(CMainFrame, CPISMainFrame)
ON_COMMAND(200, OnOwn200)
ON_COMMAND(202, OnOwn202)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDraftonDoc, CPIDoc)
ON_COMMAND(300, OnOwn300)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDraftonView, CPIView)
ON_COMMAND(100, OnOwn100)
ON_COMMAND(101, OnOwn101)
END_MESSAGE_MAP()

PlugInFolder::PlugInFolder() {
  // The static counter keeps folders in one process apart, e.g. "sockwell-<pid>-0" and then
  // "sockwell-<pid>-1".
  static std::atomic<int> counter{0};
  m_dir = std::filesystem::temp_directory_path() /
          ("sockwell-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(m_dir / "config");
  // The plug-in load record lives in the user's configuration folder: one per test folder.
  if (const char* prev = std::getenv("XDG_CONFIG_HOME")) m_prevConfig = prev;
  ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
  gNewKXGlobal();
  gSetApplicationPath(CString::FromUtf8(m_dir.string()));
  // Discards log entries left by earlier work so that each test sees only its own.
  TestLogTake();
}

PlugInFolder::~PlugInFolder() {
  gRestoreVurodeDefaults();
  // An empty saved value is treated as unset, so the variable is removed instead of being set
  // empty.
  if (m_prevConfig.empty()) ::unsetenv("XDG_CONFIG_HOME");
  else ::setenv("XDG_CONFIG_HOME", m_prevConfig.c_str(), 1);
  // The error_code overload keeps a failed removal from throwing inside a destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

void PlugInFolder::Copy(const char* from, const std::string& name) {
  std::filesystem::create_directories((m_dir / name).parent_path());
  // Without copy options, copy_file fails when the name already exists in the folder.
  std::filesystem::copy_file(from, m_dir / name);
  // The user's own module, whatever the build's umask: others may not write to it.
  std::filesystem::permissions(m_dir / name, std::filesystem::perms(0755));
}

void PlugInFolder::AddFile(const std::string& name, const std::string& content) {
  std::filesystem::create_directories((m_dir / name).parent_path());
  std::ofstream(m_dir / name, std::ios::binary) << content;
}

namespace {
int Record(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  // Each box is stored as "caption|text" in UTF-8, and IDOK is returned as if the user had pressed
  // OK.
  MessageBoxRecorder::Boxes().push_back(CString(caption).ToUtf8() + "|" + CString(text).ToUtf8());
  return IDOK;
}
}  // namespace

MessageBoxRecorder::MessageBoxRecorder() {
  Boxes().clear();
  // Boxes() is cleared first so it holds only boxes shown while this recorder lives; the
  // destructor sets the handler back to null.
  velmora::win::SetMessageBoxHandler(&Record);
}
MessageBoxRecorder::~MessageBoxRecorder() { velmora::win::SetMessageBoxHandler(nullptr); }
std::vector<std::string>& MessageBoxRecorder::Boxes() {
  // A function-local static shared by Record and by the tests that read it.
  static std::vector<std::string> boxes;
  return boxes;
}
