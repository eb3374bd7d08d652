// Finding, loading, initialising, releasing and unloading plug-in modules.
#include "HostClasses.h"

#include "platform/vurode/Accessors.h"
#include "platform/win/Module.h"
#include "sockwell/PlugInCalls.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using ::testing::ElementsAre;

namespace {
// Keeps what follows the last slash or backslash. With neither, find_last_of gives npos, and npos
// + 1 wraps to 0, so the whole string is kept.
std::string FileName(const CString& path) {
  const std::string s = path.ToUtf8();
  return s.substr(s.find_last_of("/\\") + 1);
}

// Entries of the log that start with the module's name.
std::vector<std::string> Of(const std::vector<std::string>& log, const std::string& module) {
  // Matching entries lose their "module:" prefix, e.g. "a.vpf:init:0" for module "a.vpf" becomes
  // "init:0".
  std::vector<std::string> out;
  for (const auto& e : log)
    if (e.rfind(module + ":", 0) == 0) out.push_back(e.substr(module.size() + 1));
  return out;
}
}  // namespace

// The table holds the three top-level modules of either extension in any letter case, ordered by
// name without regard to case: A.mlp, b.vpf, c.VPF. The copy in the subfolder and the text file
// get no record.
TEST(PlugInLoad, TableOrderIgnoresCaseAndMixesBothKinds) {
  PlugInFolder folder;
  folder.AddFull("b.vpf");
  folder.AddLean("A.mlp");
  folder.AddFull("c.VPF");
  folder.AddFull("sub/d.vpf");  // subfolders are not searched
  folder.AddFile("notes.txt", "not a module");
  {
    CDraftonApp app;
    app.LoadPlugInDLLs();
    ASSERT_EQ(app.m_nDLLCount, 3);
    EXPECT_EQ(FileName(app.m_pDLLs[0].m_strPath), "A.mlp");
    EXPECT_EQ(FileName(app.m_pDLLs[1].m_strPath), "b.vpf");
    EXPECT_EQ(FileName(app.m_pDLLs[2].m_strPath), "c.VPF");
    for (int i = 0; i < 3; ++i) EXPECT_NE(app.m_pDLLs[i].m_hModule, nullptr) << i;
  }
}

// Initialisation walks the whole table twice, one call per module per pass, and the log shows pass
// 0 for every module before pass 1 for any.
TEST(PlugInLoad, EveryModuleIsInitialisedTwiceFirstPassBeforeSecond) {
  PlugInFolder folder;
  folder.AddFull("a.vpf");
  folder.AddFull("b.mlp");
  std::vector<std::string> log;
  {
    CDraftonApp app;
    app.LoadPlugInDLLs();
    log = TestLogTake();
    EXPECT_THAT(log, ElementsAre("a.vpf:init:0", "b.mlp:init:0", "a.vpf:init:1", "b.mlp:init:1"));
    // The modules filled their blocks; the host put the file entries there.
    for (int i = 0; i < 2; ++i) {
      const PIInfoBlock& info = app.m_pDLLs[i].m_Info;
      // The block keeps the number of the last pass it was filled in, 1.
      EXPECT_EQ(info.nPass, 1);
      EXPECT_EQ(info.nKind, 0);
      EXPECT_EQ(info.strExtension, L"TST");
      EXPECT_EQ(info.strDescription, L"Test format");
      EXPECT_TRUE(info.strReserved.IsEmpty());
      ASSERT_NE(info.pfnFileImport, nullptr);
      ASSERT_NE(info.pfnFileExport, nullptr);
    }
    // Calling the export pointer directly shows that the entry the host filled in reaches the
    // module, which logs the path it was given.
    app.m_pDLLs[0].m_Info.pfnFileExport(CString(L"/tmp/out.tst"));
    EXPECT_THAT(TestLogTake(), ElementsAre("a.vpf:export:/tmp/out.tst"));
  }
  // Destruction releases every module in table order, then unloads them.
  EXPECT_THAT(TestLogTake(), ElementsAre("a.vpf:release", "b.mlp:release"));
}

TEST(PlugInLoad, WithoutSettingsObjectNoModuleIsCalledAndNothingIsBound) {
  PlugInFolder folder;
  folder.AddFull("a.vpf");
  // Removing the settings object leaves the module loaded, but InitialiseDLL then fails without
  // calling it and no map is made; the folder's destructor calls gRestoreVurodeDefaults
  // afterwards.
  gSetKXGlobal(nullptr);
  CDraftonApp app;
  app.LoadPlugInDLLs();
  ASSERT_EQ(app.m_nDLLCount, 1);
  EXPECT_NE(app.m_pDLLs[0].m_hModule, nullptr);
  EXPECT_FALSE(app.m_pDLLs[0].InitialiseDLL(&app));
  EXPECT_TRUE(TestLogTake().empty());
  EXPECT_EQ(app.m_nMapCount, 0);
}

TEST(PlugInLoad, ModuleWithoutInitialiseKeepsItsOtherEntries) {
  PlugInFolder folder;
  folder.AddLean("lean.vpf");
  CDraftonApp app;
  app.LoadPlugInDLLs();
  ASSERT_EQ(app.m_nDLLCount, 1);
  const CDLLWrapper& rec = app.m_pDLLs[0];
  // The lean module has no initialiser and no file entries, yet its release, menu and map entries
  // are bound. InitialiseDLL then reports success without calling anything.
  EXPECT_EQ(rec.m_pfnInitialiseDLL, nullptr);
  EXPECT_NE(rec.m_pfnReleaseDLL, nullptr);
  EXPECT_NE(rec.m_pfnMergeMenu, nullptr);
  EXPECT_NE(rec.m_pfnGetPreMessageMap, nullptr);
  EXPECT_EQ(rec.m_Info.pfnFileImport, nullptr);
  EXPECT_TRUE(app.m_pDLLs[0].InitialiseDLL(&app));  // counts as done
  EXPECT_TRUE(TestLogTake().empty());
}

// A file that is not a library gives exactly one box, captioned "Error", and a record with no
// handle, path or entries. The good module is still initialised in both passes.
TEST(PlugInLoad, UnloadableModuleShowsOneErrorAndLeavesAnEmptyRecord) {
  PlugInFolder folder;
  MessageBoxRecorder boxes;
  folder.AddFile("broken.vpf", "this is not a shared library");
  folder.AddFull("good.vpf");
  CDraftonApp app;
  app.LoadPlugInDLLs();
  ASSERT_EQ(app.m_nDLLCount, 2);
  ASSERT_EQ(MessageBoxRecorder::Boxes().size(), 1u);
  EXPECT_EQ(MessageBoxRecorder::Boxes()[0].rfind("Error|", 0), 0u);
  // "Error|" is six characters long, so anything longer carries the system's text after it.
  EXPECT_GT(MessageBoxRecorder::Boxes()[0].size(), 6u);  // carries the system's text
  const CDLLWrapper& broken = app.m_pDLLs[0];
  EXPECT_EQ(broken.m_hModule, nullptr);
  EXPECT_TRUE(broken.m_strPath.IsEmpty());
  EXPECT_EQ(broken.m_pfnReleaseDLL, nullptr);
  EXPECT_EQ(broken.m_Info.pfnFileImport, nullptr);
  EXPECT_EQ(broken.m_Info.pfnFileExport, nullptr);
  EXPECT_THAT(Of(TestLogTake(), "good.vpf"), ElementsAre("init:0", "init:1"));
}

TEST(PlugInLoad, EmptyFolderGivesNoTable) {
  PlugInFolder folder;
  CDraftonApp app;
  app.LoadPlugInDLLs();
  EXPECT_EQ(app.m_nDLLCount, 0);
  // With no modules the table pointer stays null; the menu and accelerator updates that follow
  // must accept that.
  EXPECT_EQ(app.m_pDLLs, nullptr);
  app.UpdateMenus();
  app.UpdateAccelerators();
}

// Copying a record moves the module: the source loses its handle, path and bound entries and the
// target gains them. nKind is not carried, so the 7 set on the source shows up as 0 on the target.
TEST(PlugInLoad, RecordCopyTakesTheModuleOver) {
  PlugInFolder folder;
  folder.AddFull("a.vpf");
  CDLLWrapper source;
  ASSERT_TRUE(source.LoadDLL(CString::FromUtf8(folder.Path("a.vpf"))));
  source.m_Info.nKind = 7;
  CDLLWrapper target(source);
  EXPECT_EQ(source.m_hModule, nullptr);
  EXPECT_TRUE(source.m_strPath.IsEmpty());
  EXPECT_EQ(source.m_pfnReleaseDLL, nullptr);
  EXPECT_EQ(source.m_Info.pfnFileImport, nullptr);
  EXPECT_NE(target.m_hModule, nullptr);
  EXPECT_NE(target.m_Info.pfnFileImport, nullptr);
  EXPECT_EQ(target.m_Info.nKind, 0);  // the block's integers stay with the source
  CDLLWrapper& same = target;         // through a reference, so compilers let it be
  target = same;                      // self-assignment keeps the module
  EXPECT_NE(target.m_hModule, nullptr);
  CDLLWrapper other;
  // Assigning from target moves the module again and leaves target empty.
  other = target;
  EXPECT_EQ(target.m_hModule, nullptr);
  ASSERT_NE(other.m_hModule, nullptr);
  // Ordinal 1 of the module resolves to the same code as the export pointer in the block, and
  // ordinal 2 resolves to nothing.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(other.m_hModule, MAKEINTRESOURCEA(1))),
            reinterpret_cast<void*>(other.m_Info.pfnFileExport));
  EXPECT_EQ(GetProcAddress(other.m_hModule, MAKEINTRESOURCEA(2)), nullptr);
  // ReleaseDLL calls the module's release entry once. FreeDLL then unloads it and clears the
  // handle and entries.
  other.ReleaseDLL();
  EXPECT_THAT(TestLogTake(), ElementsAre("a.vpf:release"));
  EXPECT_TRUE(other.FreeDLL());
  EXPECT_EQ(other.m_hModule, nullptr);
  EXPECT_EQ(other.m_pfnReleaseDLL, nullptr);
}

TEST(PlugInLoad, UnloadingRemovesTheModulesPrototypes) {
  // Counts the prototypes registered in CPlugInMap's global list by walking it from its head.
  auto registered = [] {
    int n = 0;
    for (POSITION pos = CPlugInMap::GetHeadPosition(); pos; CPlugInMap::MoveNext(pos)) ++n;
    return n;
  };
  const int before = registered();
  PlugInFolder folder;
  folder.AddFull("a.vpf");
  {
    CDraftonApp app;
    app.LoadPlugInDLLs();
    // a.vpf registers five prototypes. Destroying the app unloads it and removes them, so the
    // count returns to its starting value whatever other tests left registered.
    EXPECT_EQ(registered(), before + 5);
    EXPECT_EQ(app.m_nMapCount, 1);  // the application's own map
  }
  EXPECT_EQ(registered(), before);
}

TEST(PlugInLoad, ExitInstanceDeletesTheApplicationsMaps) {
  PlugInFolder folder;
  folder.AddFull("a.vpf");
  CDraftonApp app;
  app.LoadPlugInDLLs();
  ASSERT_EQ(app.m_nMapCount, 1);
  // The application's map refers back to the application itself.
  EXPECT_EQ(app.m_pMaps[0]->GetPlugInFor(), &app);
  app.SuppressThisMessage(true);
  EXPECT_EQ(app.m_bSuppress, 1);
  // ExitInstance returns 0 and deletes the maps, leaving a count of zero and a null pointer.
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(app.m_nMapCount, 0);
  EXPECT_EQ(app.m_pMaps, nullptr);
}

// Boxes that name the module file.
static std::vector<std::string> BoxesNaming(const std::string& file) {
  std::vector<std::string> out;
  for (const auto& b : MessageBoxRecorder::Boxes())
    if (b.find("/" + file + "\"") != std::string::npos || b.find("/" + file + ":") != std::string::npos)
      out.push_back(b);
  return out;
}

// Each refused module gets exactly one "Error" box naming it with its reason and keeps an empty
// record in the table. Only good.vpf and the link same.vpf are loaded.
TEST(PlugInLoad, ModulesFailingTheChecksAreNamedAndNeverLoaded) {
  PlugInFolder outside;
  outside.AddFull("elsewhere.vpf");
  // This folder is made after outside, so its path is the application path and outside's module
  // lies beyond the program's folder.
  PlugInFolder folder;
  MessageBoxRecorder boxes;
  folder.AddFull("good.vpf");
  folder.AddFull(".hidden.vpf");
  std::filesystem::create_symlink(outside.Path("elsewhere.vpf"), folder.Path("away.vpf"));
  std::filesystem::create_symlink("good.vpf", folder.Path("same.vpf"));  // a link inside the folder is fine
  // A link is judged by the file it names.
  std::filesystem::create_symlink(".hidden.vpf", folder.Path("nice.vpf"));
  // notes.txt holds a real module under a name that is not a module's, so the link notes.vpf must
  // still be refused.
  folder.AddFull("notes.txt");
  std::filesystem::create_symlink("notes.txt", folder.Path("notes.vpf"));
  folder.AddFull("shared.vpf");
  // Modes 0777 and 0775 let others or the group write to the file, which is refused; Copy's 0755
  // is accepted.
  std::filesystem::permissions(folder.Path("shared.vpf"), std::filesystem::perms(0777));
  folder.AddFull("group.mlp");
  std::filesystem::permissions(folder.Path("group.mlp"), std::filesystem::perms(0775));
  // A copy cut short: the loader would map its segments past the end of the file.
  folder.AddFull("cut.vpf");
  std::filesystem::resize_file(folder.Path("cut.vpf"), std::filesystem::file_size(TEST_PLUGIN_FULL) / 2);
  folder.AddFull("head.vpf");
  // Keeps only the first 40 bytes of the copy.
  std::filesystem::resize_file(folder.Path("head.vpf"), 40);
  // The right header for another machine.
  folder.AddFull("arm.vpf");
  {
    std::fstream f(folder.Path("arm.vpf"), std::ios::in | std::ios::out | std::ios::binary);
    // Offset 18 is the ELF header's machine field, and the two bytes written replace it.
    f.seekp(18);
    const char aarch64[2] = {static_cast<char>(183), 0};
    f.write(aarch64, 2);
  }
  struct Case {
    const char* file;
    const char* reason;
  };
  std::vector<Case> refused = {
      {".hidden.vpf", "hidden"},         {"away.vpf", "outside the program's folder"},
      {"nice.vpf", "a symbolic link to a hidden file"},
      {"notes.vpf", "a symbolic link to a file that is not a plug-in module"},
      {"shared.vpf", "other users"},     {"group.mlp", "other users"},
      {"cut.vpf", "truncated"},          {"head.vpf", "truncated"},
      {"arm.vpf", "another kind of machine"},
  };
  // Another user's module: only root can make one here.
  if (::geteuid() == 0) {
    folder.AddFull("theirs.vpf");
    ASSERT_EQ(::chown(folder.Path("theirs.vpf").c_str(), 65534, 65534), 0);
    refused.push_back({"theirs.vpf", "belongs to another user"});
  }
  CDraftonApp app;
  app.LoadPlugInDLLs();
  // Every candidate gets a record: the two loaded modules plus one for each refused file.
  ASSERT_EQ(app.m_nDLLCount, static_cast<int>(2 + refused.size()));
  for (const Case& c : refused) {
    const auto named = BoxesNaming(c.file);
    ASSERT_EQ(named.size(), 1u) << c.file;
    EXPECT_EQ(named[0].rfind("Error|", 0), 0u) << named[0];
    EXPECT_NE(named[0].find(c.reason), std::string::npos) << named[0];
  }
  // No box is shown beyond the refusals, so good.vpf and same.vpf load silently.
  EXPECT_EQ(MessageBoxRecorder::Boxes().size(), refused.size());
  int loaded = 0;
  for (int i = 0; i < app.m_nDLLCount; ++i) {
    const CDLLWrapper& rec = app.m_pDLLs[i];
    if (!rec.m_hModule) {
      EXPECT_TRUE(rec.m_strPath.IsEmpty());
      EXPECT_EQ(rec.m_Info.pfnFileImport, nullptr);
      continue;
    }
    ++loaded;
    const std::string name = FileName(rec.m_strPath);
    EXPECT_TRUE(name == "good.vpf" || name == "same.vpf") << name;
  }
  EXPECT_EQ(loaded, 2);
  // elsewhere.vpf is never initialised through the link, so no log entry starts with its name.
  EXPECT_THAT(Of(TestLogTake(), "elsewhere.vpf"), ElementsAre());
}

namespace {
// Loads the folder's modules in a child process, as a start of the program would; how it ended.
int LoadInChild() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A core limit of zero keeps a crashing module from writing a core file; _exit skips every
    // destructor, as a crash would.
    struct rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    CDraftonApp app;
    app.LoadPlugInDLLs();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}
}  // namespace

// After b.vpf takes down a start, every later start shows one box naming it and leaves its record
// empty while a and c are initialised in both passes. Running twice shows the skip persists.
TEST(PlugInLoad, AModuleThatTookAStartDownIsSkippedUntilItChanges) {
  PlugInFolder folder;
  folder.AddFull("a.vpf");
  folder.AddCrashing("b.vpf");
  folder.AddFull("c.vpf");
  const int status = LoadInChild();
  // The crashing module ends the child by a signal, not by an exit.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  for (int start = 0; start < 2; ++start) {
    TestLogTake();  // the child's and the last start's calls
    MessageBoxRecorder boxes;
    CDraftonApp app;
    app.LoadPlugInDLLs();
    ASSERT_EQ(MessageBoxRecorder::Boxes().size(), 1u);
    const std::string& box = MessageBoxRecorder::Boxes()[0];
    EXPECT_NE(box.find("/b.vpf\""), std::string::npos) << box;
    EXPECT_NE(box.find("stopped the program"), std::string::npos) << box;
    ASSERT_EQ(app.m_nDLLCount, 3);
    EXPECT_EQ(app.m_pDLLs[1].m_hModule, nullptr);
    EXPECT_THAT(TestLogTake(), ElementsAre("a.vpf:init:0", "c.vpf:init:0", "a.vpf:init:1", "c.vpf:init:1"));
  }
  // A new file under that name is another module: loaded again.
  std::filesystem::remove(folder.Path("b.vpf"));
  folder.AddFull("b.vpf");
  TestLogTake();
  MessageBoxRecorder boxes;
  CDraftonApp app;
  app.LoadPlugInDLLs();
  // No box is shown and b.vpf is initialised again in both passes.
  EXPECT_TRUE(MessageBoxRecorder::Boxes().empty());
  EXPECT_NE(app.m_pDLLs[1].m_hModule, nullptr);
  EXPECT_THAT(Of(TestLogTake(), "b.vpf"), ElementsAre("init:0", "init:1"));
}

TEST(PlugInLoad, ARunIsOverWhenItsLockIsFreeWhateverBecameOfItsProcess) {
  PlugInFolder folder;
  folder.AddFull("a.vpf");
  folder.AddFull("b.vpf");
  const std::string a = folder.Path("a.vpf"), b = folder.Path("b.vpf");
  using sockwell::CModuleCall;
  using sockwell::CPlugInCallRecord;
  using sockwell::ModuleEntry;
  // A run that is still going is not blamed, however its calls stand; one that ends in order
  // leaves nothing behind.
  {
    CPlugInCallRecord running;
    // While a call on a lives, the record keeps a non-empty folder. Another record sees that run
    // still holding its lock and blames nothing, and leaving the block empties the folder.
    CModuleCall call(running.Enlist(a), ModuleEntry::kMergeMenu);
    ASSERT_FALSE(std::filesystem::is_empty(CPlugInCallRecord::Folder()));
    CPlugInCallRecord other;
    EXPECT_EQ(other.Skipped(a), nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_empty(CPlugInCallRecord::Folder()));
  // Runs that end inside a call: the innermost call is blamed; a run that ended outside any
  // call blames nothing. The first child is reaped; the second is still a zombie when the next
  // start looks (it holds no lock, though its process number is still taken).
  auto run = [&](bool inside) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      CPlugInCallRecord record;
      CModuleCall outer(record.Enlist(a), ModuleEntry::kInitialise);
      if (!inside) {
        CModuleCall inner(record.Enlist(b), ModuleEntry::kHandler);
      } else {
        CModuleCall inner(record.Enlist(b), ModuleEntry::kHandler);
        ::kill(::getpid(), SIGKILL);
      }
      ::_exit(0);  // as after a crash: nothing is cleaned up
    }
    return pid;
  };
  // The first child left only its kInitialise call on a open, so a is blamed with that entry and b
  // is not.
  const pid_t first = run(false);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  {
    CPlugInCallRecord next;
    EXPECT_EQ(next.Skipped(b), nullptr);
    const sockwell::SkippedModule* skip = next.Skipped(a);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->entry, ModuleEntry::kInitialise);
  }
  const pid_t second = run(true);
  siginfo_t info{};
  // WNOWAIT observes the exit but leaves the child unreaped, so kill(second, 0) still succeeds on
  // its process number.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(second), &info, WEXITED | WNOWAIT), 0);
  ASSERT_EQ(::kill(second, 0), 0);  // a zombie
  {
    CPlugInCallRecord next;
    const sockwell::SkippedModule* skip = next.Skipped(b);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->entry, ModuleEntry::kHandler);
    // A run that died inside the call, not one that hung past a limit, records hungMs as 0.
    EXPECT_EQ(skip->hungMs, 0);
    EXPECT_NE(next.Skipped(a), nullptr);  // still on the list from the first run
    EXPECT_EQ(next.Skipped(folder.Path("other.vpf")), nullptr);
  }
  // The child is reaped only after the checks, showing that the record judges a run by its free
  // lock and not by whether the process is gone.
  ASSERT_EQ(::waitpid(second, &status, 0), second);
}
