// Modules that crash or never return wherever the host calls them: the next start names the
// module and the place and skips the module until its file changes; a start or an exit that
// waits on a module is ended.
#include "HostClasses.h"

#include "sockwell/PlugInCalls.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace plugin_fault_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's life over the folder's modules, as the program goes through it: the start
// (loading, both passes, the frame's maps and toolbars, the merges), the run (a command and a
// window message through the frame's maps, every export) and the exit (the maps released, the
// modules released and unloaded).
void Live() {
  MessageBoxRecorder boxes;  // nobody answers boxes here
  auto app = std::make_unique<CDraftonApp>();
  app->LoadPlugInDLLs();
  auto* frame = new CMainFrame;
  if (!frame->Create(nullptr, L"Main", 0, RECT{0, 0, 800, 600}, nullptr, 0)) ::_exit(70);
  app->m_pMainWnd = frame;
  frame->CreatePlugToolBar();
  frame->DockPlugToolBar();
  app->UpdateMenus();
  app->UpdateAccelerators();
  app->OnIdle(0);  // the program waits for the user: the start is over
  frame->OnCmdMsg(200, CN_COMMAND, nullptr, nullptr);
  LRESULT result = 0;
  frame->Route(0x40A, 0, 0, &result);
  CPtrList entities;
  for (int i = 0; i < app->m_nDLLCount; ++i) {
    CDLLWrapper& dll = app->m_pDLLs[i];
    dll.GetPreMessageMap(L"CMainFrame");
    dll.GetPostMessageMap(L"CMainFrame");
    dll.FileImport(CString(L"/nowhere/in.tst"), &entities);
    dll.FileExport(CString(L"/nowhere/out.tst"));
  }
  app->ExitInstance();
  frame->DestroyWindow();
  app.reset();
}

// Lives in a child process with the hang limit given; the child's wait status, or -1 when it
// is still running at the deadline (then it is killed).
int LiveInChild(std::chrono::milliseconds hangLimit, std::chrono::seconds deadline = 120s) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    sockwell::SetPlugInHangLimit(hangLimit);
    Live();
    ::_exit(0);
  }
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
  return status;
}

// Starts again in this process: the boxes that name the file, and whether good.vpf was loaded
// and the file not.
struct NextStart {
  std::vector<std::string> naming;
  bool goodLoaded = false, faultLoaded = false;
};
NextStart StartAgain(const std::string& file) {
  NextStart out;
  MessageBoxRecorder boxes;
  CDraftonApp app;
  app.LoadPlugInDLLs();
  for (const auto& b : MessageBoxRecorder::Boxes())
    if (b.find("/" + file + "\"") != std::string::npos) out.naming.push_back(b);
  for (int i = 0; i < app.m_nDLLCount; ++i) {
    const std::string path = app.m_pDLLs[i].m_strPath.ToUtf8();
    if (path.ends_with("/good.vpf")) out.goodLoaded = app.m_pDLLs[i].m_hModule != nullptr;
    if (path.ends_with("/" + file)) out.faultLoaded = app.m_pDLLs[i].m_hModule != nullptr;
  }
  return out;
}

struct Place {
  const char* name;   // where the module misbehaves
  const char* words;  // how the next start says where
  bool watched;       // at start or exit, where a hang ends the process
};
const Place kPlaces[] = {
    {"Load", "while it was being loaded", true},
    {"InitialiseDLL", "in its InitialiseDLL", true},
    {"CreateMapObject", "while one of its message maps was made or released", true},
    {"InsertToolBarEx", "while making or docking its toolbars", true},
    {"DockToolBar", "while making or docking its toolbars", true},
    {"MergeMenu", "in its MergeMenu", true},
    {"MergeAccelerator", "in its MergeAccelerator", true},
    {"Handler", "in a message handler of its maps", false},
    {"WindowHandler", "in a message handler of its maps", false},
    {"GetPreMessageMap", "in its GetPreMessageMap", false},
    {"GetPostMessageMap", "in its GetPostMessageMap", false},
    {"FileImport", "in its FileImport", false},
    {"FileExport", "in its FileExport", false},
    {"Free", "while one of its message maps was made or released", true},
    {"ReleaseDLL", "in its ReleaseDLL", true},
    {"Unload", "while it was being unloaded", true},
};

TEST(PlugInFault, AModuleThatCrashesAnywhereIsNamedWithThePlaceAndSkipped) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    PlugInFolder folder;
    const std::string file = std::string("crash-") + place.name + ".vpf";
    folder.AddFull(file);
    folder.AddFull("good.vpf");
    const int status = LiveInChild(60s);
    // Killed by the signal (or, under the sanitizers, ended by their report of it).
    ASSERT_TRUE(status != -1 && (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0))) << status;
    for (int start = 0; start < 2; ++start) {
      const NextStart next = StartAgain(file);
      ASSERT_EQ(next.naming.size(), 1u);
      EXPECT_NE(next.naming[0].find(std::string("stopped the program at an earlier start, ") + place.words), std::string::npos)
          << next.naming[0];
      EXPECT_FALSE(next.faultLoaded);
      EXPECT_TRUE(next.goodLoaded);
    }
    // Without it, the program's whole life goes through.
    const int clean = LiveInChild(60s);
    EXPECT_TRUE(WIFEXITED(clean) && WEXITSTATUS(clean) == 0) << clean;
  }
}

TEST(PlugInFault, AStartOrExitThatWaitsOnAModuleIsEndedAndTheModuleNamed) {
  for (const Place& place : kPlaces) {
    if (!place.watched) continue;
    SCOPED_TRACE(place.name);
    PlugInFolder folder;
    const std::string file = std::string("hang-") + place.name + ".vpf";
    folder.AddFull(file);
    folder.AddFull("good.vpf");
    const int status = LiveInChild(300ms);
    ASSERT_NE(status, -1) << "the start or exit was never ended";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    const NextStart next = StartAgain(file);
    ASSERT_EQ(next.naming.size(), 1u);
    EXPECT_NE(next.naming[0].find(std::string("did not return ") + place.words + " within 0.3 seconds"), std::string::npos)
        << next.naming[0];
    EXPECT_FALSE(next.faultLoaded);
    EXPECT_TRUE(next.goodLoaded);
  }
}

// While the program runs, a handler may take as long as its work takes: nothing ends it. A user
// who kills the program then has the module named by the next start, also while the killed
// process has not been reaped.
TEST(PlugInFault, AModuleThatHangsWhileTheProgramRunsIsNamedAfterTheUserKillsIt) {
  PlugInFolder folder;
  folder.AddFull("hang-Handler.vpf");
  folder.AddFull("good.vpf");
  const std::string mark = (folder.Dir() / "hanging").string();
  ::setenv("SOCKWELL_TEST_HANG_MARK", mark.c_str(), 1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    sockwell::SetPlugInHangLimit(100ms);
    Live();
    ::_exit(0);
  }
  ::unsetenv("SOCKWELL_TEST_HANG_MARK");
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(mark) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  const bool hanging = fs::exists(mark);
  // Ten times the limit: a watch would have ended it by now.
  if (hanging) std::this_thread::sleep_for(1s);
  int status = 0;
  const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
  ::kill(pid, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  ASSERT_TRUE(hanging);
  EXPECT_TRUE(running);
  const NextStart next = StartAgain("hang-Handler.vpf");
  ::waitpid(pid, &status, 0);
  ASSERT_EQ(next.naming.size(), 1u);
  EXPECT_NE(next.naming[0].find("stopped the program at an earlier start, in a message handler of its maps"),
            std::string::npos)
      << next.naming[0];
  EXPECT_FALSE(next.faultLoaded);
  EXPECT_TRUE(next.goodLoaded);
}

}  // namespace plugin_fault_test
