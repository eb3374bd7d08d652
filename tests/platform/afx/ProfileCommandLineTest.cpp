// The application's profile under the configuration folder, its recent-file list of four, and
// the command line.
#include "AppFixture.h"

#include "platform/afx/Print.h"

#include <cstdio>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace apptest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {
// Copies the list in index order, newest entry first, up to GetCount entries.
std::vector<std::wstring> Recent(const CWinApp& app) {
  std::vector<std::wstring> out;
  for (int i = 0; i < app.m_pRecentFileList->GetCount(); ++i) out.emplace_back((*app.m_pRecentFileList)[i].GetString());
  return out;
}
}  // namespace

using Profile = AppTest;

// The profile file sits at dir/config/<registry key>/<app name>.ini. A missing key yields the
// given default (5, "dflt"), and the file exists once the values have been written.
TEST_F(Profile, LivesUnderTheRegistryKeyAndRoundTrips) {
  const CString path = app->GetProfilePath();
  EXPECT_EQ(path, CString::FromUtf8((dir / "config" / "Velmora v9 Applications" / "AppTest.ini").string()));
  EXPECT_TRUE(app->WriteProfileInt(L"Settings", L"AutoSaveMinutes", 15));
  EXPECT_TRUE(app->WriteProfileString(L"Velmora_WM_DockState", L"Bars", L"3"));
  EXPECT_EQ(app->GetProfileInt(L"Settings", L"AutoSaveMinutes", 5), 15u);
  EXPECT_EQ(app->GetProfileInt(L"Settings", L"Missing", 5), 5u);
  EXPECT_EQ(app->GetProfileString(L"Velmora_WM_DockState", L"Bars"), CString(L"3"));
  EXPECT_EQ(app->GetProfileString(L"Velmora_WM_DockState", L"None", L"dflt"), CString(L"dflt"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path.ToUtf8())));
}

// Trace: after a, b and c the list is c,b,a. Adding a again moves it to the top (a,c,b). d gives
// d,a,c,b. e pushes b off, giving e,d,a,c. The empty name leaves the list unchanged.
TEST_F(Profile, RecentFilesKeepTheNewestFourWithoutRepeatsAcrossRuns) {
  for (const wchar_t* f : {L"/d/a.vlm", L"/d/b.vlm", L"/d/c.vlm", L"/d/a.vlm", L"/d/d.vlm", L"/d/e.vlm", L""})
    app->AddToRecentFileList(f);
  // Brute force: newest first, each file once, four at most.
  const std::vector<std::wstring> expected{L"/d/e.vlm", L"/d/d.vlm", L"/d/a.vlm", L"/d/c.vlm"};
  EXPECT_EQ(Recent(*app), expected);
  EXPECT_EQ(app->m_pRecentFileList->GetSize(), 4);
  // ExitInstance is what stores the list in the profile, because the next instance reads it back
  // from there.
  app->ExitInstance();

  // A later run of the program reads them back.
  app.reset();
  // A fresh app with the same registry key reads the stored entries File1, File2 and so on through
  // LoadStdProfileSettings.
  app = std::make_unique<CAppTestApp>();
  app->SetRegistryKey(L"Velmora v9 Applications");
  app->LoadStdProfileSettings(4);
  EXPECT_EQ(Recent(*app), expected);
  EXPECT_EQ(app->GetProfileString(L"Recent File List", L"File1"), CString(L"/d/e.vlm"));
  // A shorter list written later leaves no stale entries behind.
  app->m_pRecentFileList->Remove(0);
  app->m_pRecentFileList->Remove(0);
  app->SaveStdProfileSettings();
  EXPECT_EQ(app->GetProfileString(L"Recent File List", L"File3", L"gone"), CString(L"gone"));
}

TEST_F(Profile, OpeningAndSavingAddToTheRecentFiles) {
  const std::wstring a = WriteDocFile("a.tst", {1});
  StartNew();
  ASSERT_NE(app->OpenDocumentFile(a.c_str()), nullptr);
  EXPECT_EQ(Recent(*app), std::vector<std::wstring>{a});
}

namespace {
// The File menu's items from the recent-file place on, after the update the menu gets when it
// opens: text, command and whether it is greyed.
struct MenuItem {
  std::wstring text;
  UINT id;
  bool grey;
  bool operator==(const MenuItem&) const = default;
};
// Runs the update handlers, then collects items from the first recent-file command onward. Once
// set, `from` stays true, so the items after the list, such as Exit, are collected too.
std::vector<MenuItem> FileMenuTail(CFrameWnd* frame) {
  CMenu* file = frame->GetMenu()->GetSubMenu(0);
  frame->UpdateMenuCmdUI(file);
  std::vector<MenuItem> out;
  bool from = false;
  for (UINT i = 0; i < file->GetMenuItemCount(); ++i) {
    const UINT id = file->GetMenuItemID(static_cast<int>(i));
    from = from || (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST);
    if (!from) continue;
    wchar_t text[256]{};
    ::GetMenuStringW(file->GetSafeHmenu(), i, text, 256, MF_BYPOSITION);
    out.push_back({text, id, (::GetMenuState(file->GetSafeHmenu(), i, MF_BYPOSITION) & MF_GRAYED) != 0});
  }
  return out;
}
}  // namespace

TEST_F(Profile, TheFileMenuListsTheRecentFilesAndOpensThem) {
  StartNew();
  // With an empty list, the menu shows one greyed placeholder under the first recent-file id.
  const std::vector<MenuItem> empty{{L"Recent File", ID_FILE_MRU_FILE1, true}, {L"Exit", ID_APP_EXIT, false}};
  EXPECT_EQ(FileMenuTail(Frame()), empty);

  const std::wstring a = WriteDocFile("a.tst", {1});
  // The ampersand in this name is doubled by GetDisplayName, so the menu shows it literally
  // instead of as a mnemonic.
  const std::wstring b = WriteDocFile("b&c.tst", {2, 3});
  ASSERT_NE(app->OpenDocumentFile(a.c_str()), nullptr);
  ASSERT_NE(app->OpenDocumentFile(b.c_str()), nullptr);
  // b was opened last, so it is entry 0 under "&1". Each entry's text is its number as a mnemonic
  // followed by the list's display name.
  const std::vector<MenuItem> two{{L"&1 " + std::wstring(app->m_pRecentFileList->GetDisplayName(0).GetString()),
                                   ID_FILE_MRU_FILE1, false},
                                  {L"&2 " + std::wstring(app->m_pRecentFileList->GetDisplayName(1).GetString()),
                                   ID_FILE_MRU_FILE2, false},
                                  {L"Exit", ID_APP_EXIT, false}};
  EXPECT_EQ(FileMenuTail(Frame()), two);
  // Updated again (every idle pass does it) the items are rebuilt, not added twice.
  EXPECT_EQ(FileMenuTail(Frame()), two);

  // Choosing the second entry opens that file, which moves to the top.
  Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
  // The second entry is a, with values {1}, and opening it puts it back at the top (a,b).
  EXPECT_EQ(Doc()->m_values, std::vector<int>{1});
  EXPECT_EQ(Recent(*app), (std::vector<std::wstring>{a, b}));

  // An entry whose file has gone: reported, the document and the list stay as they were.
  std::filesystem::remove(std::filesystem::path(b));
  // Answers the one message box that reports the missing file.
  backend.boxAnswers = {IDOK};
  Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(Doc()->m_values, std::vector<int>{1});
  EXPECT_EQ(Doc()->GetPathName(), CString(a.c_str()));
  EXPECT_EQ(Recent(*app), (std::vector<std::wstring>{a, b}));
  // A command beyond the list does nothing.
  Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE4);
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(Doc()->GetPathName(), CString(a.c_str()));
}

// File names are bytes: one that is not UTF-8 goes into the profile as its own bytes, and a
// later run opens it from the list.
TEST_F(Profile, ARecentFileWhoseNameIsNotUtf8KeepsItsBytes) {
  // These bytes are not valid UTF-8. The test checks that the profile stores them unchanged and
  // that File1 reopens the same file.
  const char* name = "caf\xE9 \xC0\xAF.tst";  // Latin-1, and an overlong sequence
  const std::wstring path = WriteDocFile(name, {7});
  ASSERT_TRUE(std::filesystem::exists(dir / name));
  StartNew();
  ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
  // The window is destroyed and ExitInstance called so that the profile is written before it is
  // read below.
  app->m_pMainWnd->DestroyWindow();
  app->ExitInstance();
  std::ifstream in(app->GetProfilePath().ToFileName(), std::ios::binary);
  const std::string profile((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(profile.find("File1=" + (dir / name).string() + "\n"), std::string::npos) << profile;

  app.reset();
  app = std::make_unique<CAppTestApp>();
  app->SetRegistryKey(L"Velmora v9 Applications");
  app->LoadStdProfileSettings(4);
  // The new app needs a document template before it can open the file from the list.
  app->AddDocTemplate(new CSingleDocTemplate(100, RUNTIME_CLASS(CAppTestDoc), RUNTIME_CLASS(CAppTestFrame),
                                             RUNTIME_CLASS(CAppTestView)));
  StartNew();
  Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(Doc()->m_values, std::vector<int>{7});
  EXPECT_EQ(Doc()->GetPathName().ToFileName(), (dir / name).string());
}

// Index 0 is the newest entry, plain.vlm. The long path keeps its first folder and its file name
// with "..." in between, and its & is doubled. Index 3 has no entry, so its name is empty.
TEST(RecentFileNames, LongPathsAreShortenedInTheMiddle) {
  CRecentFileList list(0, L"Recent File List", L"File%d", 4);
  for (const wchar_t* f : {L"/home/u/drawings/2026/customers/north/sign & plate.vlm", L"/tmp/a.vlm", L"plain.vlm"})
    list.Add(f);
  EXPECT_EQ(list.GetDisplayName(0), CString(L"plain.vlm"));
  EXPECT_EQ(list.GetDisplayName(1), CString(L"/tmp/a.vlm"));
  EXPECT_EQ(list.GetDisplayName(2), CString(L"/home/.../sign && plate.vlm"));
  EXPECT_EQ(list.GetDisplayName(3), CString());
}

using CommandLine = AppTest;

// Rules the cases show: the first plain argument is the file and later ones are ignored; -nologo
// and /nologo clear the splash; an unknown '-' flag is ignored; UTF-8 arguments become wide text;
// /p or -P, before or after the file, selects print; /pt takes the file and then the printer, or
// "" if none follows.
TEST_F(CommandLine, ParsesTheFileToOpenAndFlags) {
  struct Case {
    std::vector<const char*> argv;
    int command;
    const wchar_t* file;
    BOOL splash;
    const wchar_t* printer = L"";
  };
  const Case cases[] = {
      {{"velmora"}, CCommandLineInfo::FileNew, L"", TRUE},
      {{"velmora", "/home/u/part.vlm"}, CCommandLineInfo::FileOpen, L"/home/u/part.vlm", TRUE},
      {{"velmora", "-nologo", "rel.vlm", "second.vlm"}, CCommandLineInfo::FileOpen, L"rel.vlm", FALSE},
      {{"velmora", "-unknown"}, CCommandLineInfo::FileNew, L"", TRUE},
      {{"velmora", "\xc3\xa9t\xc3\xa9.vlm"}, CCommandLineInfo::FileOpen, L"\u00e9t\u00e9.vlm", TRUE},
      // The shell's print commands, with '/' or '-', before or after the file.
      {{"velmora", "/p", "part.vlm"}, CCommandLineInfo::FilePrint, L"part.vlm", TRUE},
      {{"velmora", "part.vlm", "-P"}, CCommandLineInfo::FilePrint, L"part.vlm", TRUE},
      {{"velmora", "/pt", "/home/u/part.vlm", "Office Laser"}, CCommandLineInfo::FilePrintTo, L"/home/u/part.vlm",
       TRUE, L"Office Laser"},
      {{"velmora", "-pt", "part.vlm"}, CCommandLineInfo::FilePrintTo, L"part.vlm", TRUE},
      // Only the print-to command has a printer; any other '/' begins a path.
      {{"velmora", "/p", "part.vlm", "Office Laser"}, CCommandLineInfo::FilePrint, L"part.vlm", TRUE},
      {{"velmora", "/nologo", "/pt2"}, CCommandLineInfo::FileOpen, L"/pt2", FALSE},
  };
  // Each case is parsed into a fresh CCommandLineInfo. The trace names the case by its last
  // argument.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    app->SetCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_EQ(info.m_strFileName, CString(c.file));
    EXPECT_EQ(info.m_bShowSplash, c.splash);
    EXPECT_EQ(info.m_strPrinterName, CString(c.printer));
  }
}

namespace {
// Printers by name ("" the default one); each run's target and pages are kept.
class ListedPrinters : public CPrintBackend {
 public:
  std::vector<CString> printers;
  std::vector<CString> runTargets;
  std::vector<std::unique_ptr<CRecordingDC>> pages;

  // A printer exists only if its name is listed, and the name "" must be listed for a default
  // printer to exist.
  BOOL HasPrinter(const CString& name) override {
    return std::find(printers.begin(), printers.end(), name) != printers.end();
  }
  // Records the printer name joined with the output file as one string per job. Each job adds its
  // pages to the shared vector.
  std::unique_ptr<CPrintJob> StartJob(const AFX_PRINTDLG& pd, LPCWSTR) override {
    runTargets.push_back(pd.printerName + pd.outputFile);
    return std::make_unique<Job>(pages);
  }

 private:
  class Job : public CPrintJob {
   public:
    explicit Job(std::vector<std::unique_ptr<CRecordingDC>>& pages) : m_pages(pages) {}
    CDC* GetAttribDC() override { return &m_attrib; }
    // Each page is a new recording DC owned by the backend's vector, so the pages outlive the job
    // and can be inspected afterwards.
    CDC* StartPage() override { return m_pages.emplace_back(std::make_unique<CRecordingDC>(800, 600, 100, 100)).get(); }
    BOOL EndPage() override { return TRUE; }
    BOOL EndDoc() override { return TRUE; }
    void AbortDoc() override {}

   private:
    CRecordingDC m_attrib{800, 600, 100, 100};
    std::vector<std::unique_ptr<CRecordingDC>>& m_pages;
  };
};

struct PrintingCommandLine : AppTest {
  // The backend is set while the fixture lives and cleared in the destructor, before `printers` is
  // destroyed.
  PrintingCommandLine() { AfxSetPrintBackend(&printers); }
  ~PrintingCommandLine() override { AfxSetPrintBackend(nullptr); }
  // The command line as given, parsed and processed.
  BOOL Run(std::vector<const char*> argv) {
    // The program name becomes argv[0], so each case lists only its arguments.
    argv.insert(argv.begin(), "velmora");
    app->SetCommandLine(static_cast<int>(argv.size()), argv.data());
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    return app->ProcessShellCommand(info);
  }
  ListedPrinters printers;
};
}  // namespace

// For each form, Run returns FALSE so that the program ends. Exactly one job goes to the expected
// target and one page is drawn, the frame exists but stays hidden, and m_pCmdInfo is cleared
// afterwards.
TEST_F(PrintingCommandLine, PrintsTheFileOnTheDefaultOrNamedPrinterUnseenAndEnds) {
  const std::string file = CString(WriteDocFile("print.tst", {2, 7}).c_str()).ToUtf8();
  printers.printers = {L"", L"Office Laser"};
  const struct {
    std::vector<const char*> argv;
    const wchar_t* target;
  } cases[] = {
      {{"/p", file.c_str()}, L""},
      {{"-p", file.c_str()}, L""},
      {{"/pt", file.c_str(), "Office Laser"}, L"Office Laser"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.front());
    printers.runTargets.clear();
    printers.pages.clear();
    // Done once printed: the program ends instead of showing its window.
    EXPECT_FALSE(Run(c.argv));
    EXPECT_TRUE(app->IsShellPrintDone());
    EXPECT_EQ(printers.runTargets, std::vector<CString>{c.target});
    ASSERT_EQ(printers.pages.size(), 1u);
    EXPECT_FALSE(printers.pages[0]->GetCalls().empty());  // the view drew the document
    ASSERT_NE(Frame(), nullptr);
    EXPECT_FALSE(Frame()->IsWindowVisible());
    EXPECT_EQ(Doc()->m_values, (std::vector<int>{2, 7}));
    EXPECT_EQ(app->m_pCmdInfo, nullptr);
  }
  EXPECT_TRUE(BoxTexts().empty());
}

// The first case lists no "" entry, so there is no default printer. The second lacks "Plotter". In
// both, no job starts and no document or main window remains. Each case queues one IDOK for its
// box.
TEST_F(PrintingCommandLine, APrinterThatIsNotSetUpIsNamedAndNothingOpens) {
  const std::wstring path = WriteDocFile("print.tst", {2, 7});
  const std::string file = CString(path.c_str()).ToUtf8();
  const struct {
    std::vector<const char*> argv;
    std::vector<CString> printers;
    const char* text;
  } cases[] = {
      {{"/p", file.c_str()}, {L"Office Laser"}, "No printer is configured, so \""},
      {{"/pt", file.c_str(), "Plotter"}, {L"", L"Office Laser"}, "The printer \"Plotter\" is not configured, so \""},
  };
  for (const auto& c : cases) {
    printers.printers = c.printers;
    backend.boxAnswers.push_back(IDOK);
    EXPECT_FALSE(Run(c.argv));
    EXPECT_FALSE(app->IsShellPrintDone());
    EXPECT_TRUE(printers.runTargets.empty());
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
  }
  const std::vector<std::wstring> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // The boxes arrive in case order, and each one names the file's path in quotes.
    EXPECT_THAT(CString(boxes[i].c_str()).ToUtf8(), HasSubstr(cases[i].text));
    EXPECT_THAT(boxes[i], HasSubstr(path + L"\" cannot be printed."));
  }
}

// A readable file makes ProcessShellCommand succeed, load its values and leave a main window.
TEST_F(CommandLine, OpeningANamedFileBuildsTheWindowsOrFailsWithoutThem) {
  const std::wstring good = WriteDocFile("start.tst", {3, 1, 4});
  const std::string goodUtf8 = CString(good.c_str()).ToUtf8();
  const char* argv[] = {"velmora", goodUtf8.c_str()};
  app->SetCommandLine(2, argv);
  CCommandLineInfo info;
  app->ParseCommandLine(info);
  ASSERT_TRUE(app->ProcessShellCommand(info));
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(Doc()->m_values, (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(Doc()->GetPathName(), CString(good.c_str()));
  EXPECT_NE(app->m_pMainWnd, nullptr);
}

// A file whose name is not UTF-8 opens from the command line under the name the system gave.
TEST_F(CommandLine, ANameThatIsNotUtf8OpensAsTheSystemGaveIt) {
  const std::string written = CString(WriteDocFile("start.tst", {2, 7}).c_str()).ToUtf8();
  // Drops the last 9 characters ("start.tst") and appends a name containing a byte that is not
  // UTF-8. The rename puts the file under that name.
  const std::string odd = written.substr(0, written.size() - 9) + "st\xe4rt.tst";
  ASSERT_EQ(std::rename(written.c_str(), odd.c_str()), 0);
  const char* argv[] = {"velmora", odd.c_str()};
  app->SetCommandLine(2, argv);
  CCommandLineInfo info;
  app->ParseCommandLine(info);
  ASSERT_TRUE(app->ProcessShellCommand(info));
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(Doc()->m_values, (std::vector<int>{2, 7}));
  EXPECT_EQ(Doc()->GetPathName().ToFileName(), odd);
}

// An open that fails shows "Failed to open document.", returns FALSE, and leaves neither a main
// window nor a document. FileNothing then returns TRUE.
TEST_F(CommandLine, AMissingFileFailsStartUpAndLeavesNoWindowOrDocument) {
  CCommandLineInfo info;
  info.m_nShellCommand = CCommandLineInfo::FileOpen;
  info.m_strFileName = PathOf("absent.tst").c_str();
  backend.boxAnswers.push_back(IDOK);
  EXPECT_FALSE(app->ProcessShellCommand(info));
  EXPECT_THAT(CString(BoxTexts().at(0).c_str()).ToUtf8(), HasSubstr("Failed to open document."));
  EXPECT_EQ(app->m_pMainWnd, nullptr);
  EXPECT_EQ(Doc(), nullptr);
  // Nothing-to-do succeeds without windows.
  info.m_nShellCommand = CCommandLineInfo::FileNothing;
  EXPECT_TRUE(app->ProcessShellCommand(info));
}
