// Plug-in modules at the program's start on a real display: a damaged, hidden or foreign module
// is named and the program comes up without it; a module that takes a start down is named by
// the next start, which skips it until the file is replaced; a start that waits on a module is
// ended, begins again without it and names it.
#include "ProgramOnScreen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <QScreen>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace screen_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::wstring>& PlugInBoxes() {
  static std::vector<std::wstring> boxes;
  return boxes;
}
int RecordPlugInBox(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  PlugInBoxes().push_back(std::wstring(caption ? caption : L"") + L"|" + (text ? text : L""));
  return IDOK;
}

// The boxes that name the module file.
std::vector<std::wstring> NamingModule(const std::string& file) {
  std::vector<std::wstring> out;
  const std::wstring name = L"/" + std::wstring(file.begin(), file.end());  // ASCII names
  for (const auto& b : PlugInBoxes())
    if (b.find(name + L"\"") != std::wstring::npos || b.find(name + L":") != std::wstring::npos) out.push_back(b);
  return out;
}

class PlugInStartTest : public ProgramOnScreenTest {
 protected:
  void SetUp() override {
    ProgramOnScreenTest::SetUp();
    if (IsSkipped()) return;
    velmora::win::SetMessageBoxHandler(&RecordPlugInBox);
    PlugInBoxes().clear();
  }
  void Module(const char* from, const std::string& name, fs::perms mode = fs::perms(0755)) {
    fs::copy_file(from, m_dir / name, fs::copy_options::overwrite_existing);
    fs::permissions(m_dir / name, mode);
  }
  // The record of the module named; null when the table has none by that name.
  const CDLLWrapper* Record(const std::string& name) {
    for (int i = 0; i < app->m_nDLLCount; ++i) {
      const std::string path = app->m_pDLLs[i].m_strPath.ToUtf8();
      if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
        return &app->m_pDLLs[i];
    }
    return nullptr;
  }
  // Waits for the sample drawing to show in the view.
  bool DrawingShows() {
    return WaitFor([&] { return Ink(Screen()) > 0; });
  }
};

TEST_P(PlugInStartTest, DamagedHiddenAndForeignModulesAreNamedAndTheProgramComesUp) {
  Module(TEST_PLUGIN_FULL, "good.vpf");
  Module(TEST_PLUGIN_FULL, ".hidden.vpf");
  Module(TEST_PLUGIN_FULL, "shared.vpf", fs::perms(0777));
  Module(TEST_PLUGIN_FULL, "cut.vpf");
  fs::resize_file(m_dir / "cut.vpf", fs::file_size(m_dir / "cut.vpf") / 2);
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  EXPECT_TRUE(DrawingShows());
  for (const char* file : {".hidden.vpf", "shared.vpf", "cut.vpf"}) {
    const auto named = NamingModule(file);
    ASSERT_EQ(named.size(), 1u) << file;
    EXPECT_EQ(named[0].rfind(L"Error|", 0), 0u);
  }
  EXPECT_NE(NamingModule("cut.vpf")[0].find(L"truncated"), std::wstring::npos);
  EXPECT_EQ(PlugInBoxes().size(), 3u);
  int loaded = 0;
  for (int i = 0; i < app->m_nDLLCount; ++i) loaded += app->m_pDLLs[i].m_hModule != nullptr;
  EXPECT_EQ(loaded, 1);
  ASSERT_NE(Record("good.vpf"), nullptr);
  EXPECT_NE(Record("good.vpf")->m_Info.pfnFileImport, nullptr);
}

// The program itself, from a copy in the test's folder (its own folder is where it looks for
// modules), run as a process of its own with the display and configuration of the test.
pid_t SpawnProgram(const fs::path& dir) {
  const std::string exe = (dir / "velmora").string();
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  return ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// Waits for the process to end (killing it at the deadline); its wait status, -1 when it had to
// be killed.
int WaitForEnd(pid_t pid, std::chrono::seconds patience) {
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + patience;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

// The whole screen into the folder VELMORA_TEST_SHOTS names, when it names one.
void Shot(const char* name) {
  if (const char* dir = std::getenv("VELMORA_TEST_SHOTS"))
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(dir) + "/" + name + ".png");
}

TEST_P(PlugInStartTest, AModuleThatTookAStartDownIsNamedAndSkippedUntilReplaced) {
  // Modules that crash while the program initialises them, and while it merges their menus.
  const struct {
    const char* from;
    const char* file;
    const wchar_t* where;
  } cases[] = {{TEST_PLUGIN_CRASH, "crash.vpf", L"in its InitialiseDLL"},
               {TEST_PLUGIN_FULL, "crash-MergeMenu.vpf", L"in its MergeMenu"}};
  Module(VELMORA_PROGRAM, "velmora");
  Module(TEST_PLUGIN_FULL, "good.vpf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Module(c.from, c.file);
    const pid_t pid = SpawnProgram(m_dir);
    ASSERT_GT(pid, 0);
    const int status = WaitForEnd(pid, std::chrono::seconds(90));
    ASSERT_NE(status, -1) << "the program with the crashing module did not end";
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << status;

    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      PlugInBoxes().clear();
      ASSERT_TRUE(Start({VELMORA_SAMPLE}));
      EXPECT_TRUE(DrawingShows());
      const auto named = NamingModule(c.file);
      ASSERT_EQ(named.size(), 1u);
      EXPECT_NE(named[0].find(L"stopped the program at an earlier start, " + std::wstring(c.where)), std::wstring::npos)
          << CString(named[0].c_str()).ToUtf8();
      EXPECT_EQ(PlugInBoxes().size(), 1u);
      ASSERT_NE(Record("good.vpf"), nullptr);
      EXPECT_NE(Record("good.vpf")->m_hModule, nullptr);
      int loaded = 0;
      for (int i = 0; i < app->m_nDLLCount; ++i) loaded += app->m_pDLLs[i].m_hModule != nullptr;
      EXPECT_EQ(loaded, 1);
      StopProgram(app);
    }
    fs::remove(m_dir / c.file);
    // A new file under that name is another module (the faulty full module crashes by its name).
    if (c.from != std::string(TEST_PLUGIN_CRASH)) continue;
    Module(TEST_PLUGIN_FULL, c.file);
    PlugInBoxes().clear();
    ASSERT_TRUE(Start({VELMORA_SAMPLE}));
    EXPECT_TRUE(PlugInBoxes().empty());
    ASSERT_NE(Record(c.file), nullptr);
    EXPECT_NE(Record(c.file)->m_hModule, nullptr);
    StopProgram(app);
    fs::remove(m_dir / c.file);
  }
}

TEST_P(PlugInStartTest, AStartThatWaitsOnAModuleIsEndedComesUpWithoutItAndNamesIt) {
  if (!real_input::Available()) GTEST_SKIP() << "no XTEST on this display";
  Module(VELMORA_PROGRAM, "velmora");
  Module(TEST_PLUGIN_FULL, "good.vpf");
  Module(TEST_PLUGIN_FULL, "hang-InitialiseDLL.vpf");
  const fs::path mark = m_dir / "hanging";
  ::setenv("SOCKWELL_TEST_HANG_MARK", mark.c_str(), 1);
  const pid_t pid = SpawnProgram(m_dir);
  ::unsetenv("SOCKWELL_TEST_HANG_MARK");
  ASSERT_GT(pid, 0);
  struct Reap {
    pid_t pid;
    ~Reap() {
      if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reap{pid};
  // The module stops returning as the program starts.
  const auto found = [](const std::string& title, auto until) {
    for (;;) {
      auto windows = real_input::TopWindows(title);
      if (!windows.empty() || std::chrono::steady_clock::now() > until) return windows;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  auto until = std::chrono::steady_clock::now() + kPatience;
  while (!fs::exists(mark) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(mark)) << "the module was never called";
  const auto hung = std::chrono::steady_clock::now();
  // Within 15 s the start is ended and the same process starts again, naming the module in a
  // box of its own.
  const auto boxes = found("Error", hung + std::chrono::seconds(15));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - hung).count();
  Shot("hang-named");
  ASSERT_EQ(boxes.size(), 1u) << "nothing named the module within 15 s (" << took << " s)";
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the process is gone";
  // Answered, the program comes up without the module.
  real_input::CloseWindow(boxes[0].id);
  // The main window's title names the drawing (the splash window's does not).
  const auto mains = found(" - Velmora V9", std::chrono::steady_clock::now() + kPatience);
  ASSERT_FALSE(mains.empty()) << "the program did not come up";
  // ... and draws itself: its menu bar and tool bars in the window's top rows.
  const auto drawn = [&] {
    const QImage top = QGuiApplication::primaryScreen()->grabWindow(mains[0].id, 0, 0, mains[0].width, 60).toImage();
    for (int y = 0; y < top.height(); ++y)
      for (int x = 0; x < top.width(); ++x)
        if ((top.pixel(x, y) & 0xFFFFFF) != 0) return true;
    return false;
  };
  const auto until2 = std::chrono::steady_clock::now() + kPatience;
  while (!drawn() && std::chrono::steady_clock::now() < until2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(drawn()) << "the program's window stays empty";
  Shot("hang-started-again");
  // Closed as a window manager closes it, it ends in order.
  for (const auto& w : real_input::TopWindows(""))
    if (w.id != mains[0].id) real_input::CloseWindow(w.id);
  real_input::CloseWindow(mains[0].id);
  const int status = WaitForEnd(pid, std::chrono::seconds(60));
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // The next start names the module and skips it.
  PlugInBoxes().clear();
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  EXPECT_TRUE(DrawingShows());
  const auto named = NamingModule("hang-InitialiseDLL.vpf");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_NE(named[0].find(L"did not return in its InitialiseDLL within 6 seconds"), std::wstring::npos)
      << CString(named[0].c_str()).ToUtf8();
  EXPECT_EQ(PlugInBoxes().size(), 1u);  // the exit before released the good module cleanly
  ASSERT_NE(Record("good.vpf"), nullptr);
  EXPECT_NE(Record("good.vpf")->m_hModule, nullptr);
  EXPECT_EQ(Record("hang-InitialiseDLL.vpf"), nullptr);  // its record stays empty
}

INSTANTIATE_TEST_SUITE_P(View, PlugInStartTest, ::testing::Values(true),
                         [](const auto& info) { return info.param ? "OpenGL" : "Plain"; });

}  // namespace
}  // namespace screen_test
