// Plug-in modules at the program's start on a real display: a damaged, hidden or foreign module
// is named and the program comes up without it; a module that takes a start down is named by
// the next start, which skips it until the file is replaced.
#include "ProgramOnScreen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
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

TEST_P(PlugInStartTest, AModuleThatTookAStartDownIsNamedAndSkippedUntilReplaced) {
  // The program itself, from a copy in this folder (its own folder is where it looks for
  // modules), with a module that crashes while the program initialises it.
  Module(VELMORA_PROGRAM, "velmora");
  Module(TEST_PLUGIN_FULL, "good.vpf");
  Module(TEST_PLUGIN_CRASH, "crash.vpf");
  const std::string exe = (m_dir / "velmora").string();
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "the program with the crashing module did not end";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << status;

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    PlugInBoxes().clear();
    ASSERT_TRUE(Start({VELMORA_SAMPLE}));
    EXPECT_TRUE(DrawingShows());
    const auto named = NamingModule("crash.vpf");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_NE(named[0].find(L"stopped the program"), std::wstring::npos) << CString(named[0].c_str()).ToUtf8();
    EXPECT_EQ(PlugInBoxes().size(), 1u);
    ASSERT_NE(Record("good.vpf"), nullptr);
    EXPECT_NE(Record("good.vpf")->m_hModule, nullptr);
    int loaded = 0;
    for (int i = 0; i < app->m_nDLLCount; ++i) loaded += app->m_pDLLs[i].m_hModule != nullptr;
    EXPECT_EQ(loaded, 1);
    StopProgram(app);
  }
  // A new file under that name is another module.
  fs::remove(m_dir / "crash.vpf");
  Module(TEST_PLUGIN_FULL, "crash.vpf");
  PlugInBoxes().clear();
  ASSERT_TRUE(Start({VELMORA_SAMPLE}));
  EXPECT_TRUE(PlugInBoxes().empty());
  ASSERT_NE(Record("crash.vpf"), nullptr);
  EXPECT_NE(Record("crash.vpf")->m_hModule, nullptr);
}

INSTANTIATE_TEST_SUITE_P(View, PlugInStartTest, ::testing::Values(true),
                         [](const auto& info) { return info.param ? "OpenGL" : "Plain"; });

}  // namespace
}  // namespace screen_test
