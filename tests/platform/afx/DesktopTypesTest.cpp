// The document types the program tells the desktop about: the desktop entry's and MIME
// package's texts, the program's path surviving the entry's quoting, and writing only what is
// missing into the user's data folder.
#include "AppFixture.h"

#include "platform/afx/DesktopTypes.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const AfxDocumentType kDrawing{L"Velmora.Document", L"Velmora Document", L".vlm"};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The value of a key in the group of a desktop entry.
std::string EntryKey(const std::string& text, const std::string& group, const std::string& key) {
  std::istringstream lines(text);
  std::string line, current;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.front() == '[') current = line;
    else if (current == "[" + group + "]" && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<absent>";
}

// The arguments of an Exec value as a desktop reads them: the value's escapes first, then the
// quoting of each argument, then "%%". Field codes stay as they are.
std::vector<std::string> ExecArgs(const std::string& value) {
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char e = value[++i];
      s += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 's' ? ' ' : e;
    } else {
      s += value[i];
    }
  }
  std::vector<std::string> args;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (s[i] == '"') {
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        arg += s[i];
      }
      ++i;
    } else {
      while (i < s.size() && s[i] != ' ') arg += s[i++];
    }
    std::string plain;
    for (size_t k = 0; k < arg.size(); ++k) {
      plain += arg[k];
      if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') ++k;
    }
    args.push_back(plain);
  }
  return args;
}

}  // namespace

TEST(DesktopTypes, TheEntryOpensAndPrintsWithTheProgramsPathIntact) {
  const char* programs[] = {"/usr/bin/velmora", "/opt/my apps/velmora", "/opt/a\"b/velmora", "/opt/100%/velmora",
                            "/opt/$HOME/`x`/velmora", "/opt/back\\slash/velmora", "/opt/tab\there/velmora"};
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    const std::string text = AfxDesktopEntry(L"Velmora", program, {kDrawing}, true);
    EXPECT_EQ(ExecArgs(EntryKey(text, "Desktop Entry", "Exec")), (std::vector<std::string>{program, "%f"}));
    EXPECT_EQ(ExecArgs(EntryKey(text, "Desktop Action Print", "Exec")), (std::vector<std::string>{program, "/p", "%f"}));
  }
  const std::string text = AfxDesktopEntry(L"Velmora", "/usr/bin/velmora", {kDrawing}, true);
  EXPECT_EQ(EntryKey(text, "Desktop Entry", "Type"), "Application");
  EXPECT_EQ(EntryKey(text, "Desktop Entry", "Name"), "Velmora");
  EXPECT_EQ(EntryKey(text, "Desktop Entry", "MimeType"), "application/x-velmora.document;");
  EXPECT_EQ(EntryKey(text, "Desktop Entry", "Actions"), "Print;");
  EXPECT_EQ(EntryKey(text, "Desktop Action Print", "Name"), "Print");
  // Without the print verb there is no action.
  const std::string openOnly = AfxDesktopEntry(L"Velmora", "/usr/bin/velmora", {kDrawing}, false);
  EXPECT_EQ(EntryKey(openOnly, "Desktop Entry", "Actions"), "<absent>");
  EXPECT_THAT(openOnly, testing::Not(HasSubstr("Desktop Action")));
}

TEST(DesktopTypes, TheMimeTypeNamesTheDocumentAndItsExtension) {
  EXPECT_EQ(AfxMimeTypeOf(kDrawing), "application/x-velmora.document");
  EXPECT_EQ(AfxMimeTypeOf({L"Odd Type/1", L"", L".x"}), "application/x-odd-type-1");
  const std::string package = AfxMimePackage({L"Velmora.Document", L"Drawings & <notes>", L".vlm"});
  EXPECT_THAT(package, HasSubstr("<mime-type type=\"application/x-velmora.document\">"));
  EXPECT_THAT(package, HasSubstr("<comment>Drawings &amp; &lt;notes&gt;</comment>"));
  EXPECT_THAT(package, HasSubstr("<glob pattern=\"*.vlm\"/>"));
}

TEST(DesktopTypes, OnlyWhatIsMissingIsWrittenAndTheDesktopTakesItUp) {
  const fs::path data = fs::temp_directory_path() / ("velmora-xdg-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const std::string home = data.string();
  EXPECT_EQ(AfxRegisterDesktopTypes(L"Velmora", "/usr/bin/velmora", {kDrawing}, true, home), 2);
  const fs::path entry = AfxDesktopEntryPath(home, L"Velmora");
  const fs::path package = AfxMimePackagePath(home, kDrawing);
  EXPECT_EQ(entry, data / "applications" / "velmora.desktop");
  EXPECT_EQ(package, data / "mime" / "packages" / "velmora.document.xml");
  EXPECT_EQ(Read(entry), AfxDesktopEntry(L"Velmora", "/usr/bin/velmora", {kDrawing}, true));
  EXPECT_EQ(Read(package), AfxMimePackage(kDrawing));
  // The shared MIME database knows the extension when its tool is installed.
  if (std::system("command -v update-mime-database >/dev/null 2>&1") == 0) {
    EXPECT_THAT(Read(data / "mime" / "globs2"), HasSubstr("application/x-velmora.document:*.vlm"));
  }
  // Whatever stands there stays: a second start, or the user's own entry.
  std::ofstream(entry, std::ios::trunc) << "[Desktop Entry]\nName=Mine\n";
  EXPECT_EQ(AfxRegisterDesktopTypes(L"Velmora", "/elsewhere/velmora", {kDrawing}, true, home), 0);
  EXPECT_EQ(Read(entry), "[Desktop Entry]\nName=Mine\n");
  EXPECT_EQ(Read(package), AfxMimePackage(kDrawing));
  // A folder that cannot be written is a failure, not a crash.
  fs::remove_all(data);
  std::ofstream(data) << "a file where the folder should be";
  EXPECT_EQ(AfxRegisterDesktopTypes(L"Velmora", "/usr/bin/velmora", {kDrawing}, true, home), -1);
  fs::remove_all(data);
}

// The entry written here follows the program: written again when it names a copy that is gone
// or another copy, and never pointing where others could put a program of their own.
TEST(DesktopTypes, TheEntryFollowsTheProgramAndNeverPointsWhereOthersWrite) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  if (!AfxProgramSafeFromOthers(self)) GTEST_SKIP() << "this test program lies where others can write";
  const std::string gone = fs::path(self).parent_path().string() + "/velmora-copy-that-is-gone";
  EXPECT_TRUE(AfxProgramSafeFromOthers("/usr/bin/env"));
  EXPECT_TRUE(AfxProgramSafeFromOthers(gone));  // missing, but only the user could put it there
  EXPECT_FALSE(AfxProgramSafeFromOthers("/tmp/velmora-build/velmora"));
  EXPECT_FALSE(AfxProgramSafeFromOthers("relative/velmora"));
  {
    // A private folder in /tmp keeps its program; a name straight in /tmp, or in a folder of
    // /tmp anyone may write, does not.
    char own[] = "/tmp/velmora-safe-XXXXXX";
    ASSERT_NE(::mkdtemp(own), nullptr);
    const std::string ownDir = own;
    std::ofstream(ownDir + "/velmora") << "#!/bin/sh\n";
    EXPECT_TRUE(AfxProgramSafeFromOthers(ownDir + "/velmora"));
    EXPECT_TRUE(AfxProgramSafeFromOthers(ownDir + "/gone/velmora"));
    ::chmod(own, 0777);
    EXPECT_FALSE(AfxProgramSafeFromOthers(ownDir + "/velmora"));
    fs::remove_all(ownDir);
  }

  const fs::path data = fs::temp_directory_path() / ("velmora-xdg-follow-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const std::string home = data.string();
  const fs::path entry = AfxDesktopEntryPath(home, L"Velmora");
  auto start = [&](const std::string& program) {
    return AfxRegisterDesktopTypes(L"Velmora", program, {kDrawing}, true, home);
  };
  auto entryFor = [](const std::string& program) { return AfxDesktopEntry(L"Velmora", program, {kDrawing}, true); };
  EXPECT_EQ(start("/tmp/velmora-build/velmora"), 1);  // the MIME package only
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(start(gone), 1);
  EXPECT_EQ(Read(entry), entryFor(gone));
  EXPECT_EQ(start(self), 1);  // the copy it named is gone
  EXPECT_EQ(Read(entry), entryFor(self));
  EXPECT_EQ(start(self), 0);
  EXPECT_EQ(start("/usr/bin/env"), 1);  // another copy started last
  EXPECT_EQ(Read(entry), entryFor("/usr/bin/env"));
  // An entry pointing under /tmp, as earlier versions wrote: a start from there removes it, a
  // start from a safe copy points it there; the user's own entry is never touched.
  std::ofstream(entry, std::ios::trunc) << entryFor("/tmp/velmora-build/velmora");
  EXPECT_EQ(start("/tmp/velmora-build/velmora"), 1);
  EXPECT_FALSE(fs::exists(entry));
  std::ofstream(entry, std::ios::trunc) << entryFor("/tmp/velmora-build/velmora");
  EXPECT_EQ(start(self), 1);
  EXPECT_EQ(Read(entry), entryFor(self));
  const std::string mine = entryFor(gone) + "NoDisplay=true\n";
  std::ofstream(entry, std::ios::trunc) << mine;
  EXPECT_EQ(start(self), 0);
  EXPECT_EQ(Read(entry), mine);
  fs::remove_all(data);
}

using ShellTypes = apptest::AppTest;

TEST_F(ShellTypes, RegisteringThemDescribesTheTemplatesDocuments) {
  const fs::path data = dir / "data";
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  app->RegisterShellFileTypes(TRUE);
  if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  const AfxDocumentType type{L"Test.Document", L"Test Document", L".tst"};
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(Read(data / "applications" / "apptest.desktop"), AfxDesktopEntry(L"AppTest", program, {type}, true));
  EXPECT_EQ(Read(data / "mime" / "packages" / "test.document.xml"), AfxMimePackage(type));
}
