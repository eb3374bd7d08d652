/*
 * Implements the test application's document, view and fixture, with every command handler
 * appending to g_log so tests can check who handled what and in which order. The document stores a
 * magic number, a count, the values and the note, and loading rejects a wrong magic or a negative
 * count. Each fixture registers resource 100, points XDG_CONFIG_HOME at its own temporary folder,
 * then builds the application with a single-document template from the run-time classes. The
 * destructor undoes this in reverse and checks that every scripted backend answer was used.
 */
#include "AppFixture.h"

#include "platform/afx/Print.h"
#include "platform/win/Utf8.h"

#include <cstdlib>
#include <unistd.h>

namespace apptest {
std::vector<std::string> g_log;

IMPLEMENT_DYNCREATE(CAppTestDoc, CDocument)
IMPLEMENT_DYNCREATE(CAppTestView, CView)
IMPLEMENT_DYNCREATE(CAppTestFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CAppTestDoc, CDocument)
ON_COMMAND(kDocCmd, OnDocCmd)
ON_COMMAND(kLockedCmd, OnLockedCmd)
ON_UPDATE_COMMAND_UI(kLockedCmd, OnUpdateLocked)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CAppTestView, CView)
ON_COMMAND(kViewCmd, OnViewCmd)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
ON_COMMAND(kCheckedCmd, OnCheckedCmd)
ON_UPDATE_COMMAND_UI(kCheckedCmd, OnUpdateChecked)
ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CAppTestFrame, CFrameWnd)
ON_COMMAND(kFrameCmd, OnFrameCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CAppTestApp, CWinApp)
ON_COMMAND(kAppCmd, OnAppCmd)
ON_COMMAND(kPluginCmd, OnPluginCmd)
END_MESSAGE_MAP()

namespace {
constexpr int kMagic = 0x564C4D31;
}

void CAppTestDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << kMagic << static_cast<int>(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i) {
      // With m_failStore set, storing stops half-way: for four values, values 0 and 1 are written,
      // then i == 2 throws diskFull before the note.
      if (m_failStore && i == m_values.size() / 2) AfxThrowFileException(CFileException::diskFull);
      ar << m_values[i];
    }
    ar << m_note;
  } else {
    int magic = 0, n = 0;
    ar >> magic >> n;
    // Both checks run before any value is read, so a foreign file fails here rather than while
    // reading values.
    if (magic != kMagic || n < 0) AfxThrowArchiveException(CArchiveException::badSchema);
    for (int i = 0; i < n; ++i) {
      int v;
      ar >> v;  // a count larger than the file ends in the archive's end-of-file exception
      m_values.push_back(v);
    }
    ar >> m_note;
  }
}

void CAppTestDoc::DeleteContents() {
  m_values.clear();
  m_note.Empty();
  // Counted so tests can see when the framework cleared the document.
  ++m_deleteCount;
}

BOOL CAppTestView::OnPreparePrinting(CPrintInfo* pInfo) {
  pInfo->SetMaxPage(1);
  return DoPreparePrinting(pInfo);
}

void CAppTestView::OnDraw(CDC* pDC) {
  ++m_draws;
  auto* doc = static_cast<CAppTestDoc*>(GetDocument());
  // Without a document the line goes to (-1, -1); an empty document draws a line to (0, 0).
  const int n = doc ? static_cast<int>(doc->m_values.size()) : -1;
  pDC->MoveTo(0, 0);
  pDC->LineTo(n, n);
}

void CAppTestView::OnTimer(UINT_PTR id) {
  ++m_timerTicks;
  g_log.push_back("timer" + std::to_string(id));
}

namespace {
HMENU BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, ID_FILE_NEW, L"New");
  AppendMenuW(file, MF_STRING, ID_FILE_OPEN, L"Open");
  AppendMenuW(file, MF_STRING, ID_FILE_SAVE, L"Save");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kLockedCmd, L"Locked");
  AppendMenuW(file, MF_STRING, kOrphanCmd, L"Orphan");
  AppendMenuW(file, MF_STRING, kCheckedCmd, L"Show path");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, ID_FILE_MRU_FILE1, L"Recent File");
  AppendMenuW(file, MF_STRING, ID_APP_EXIT, L"Exit");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar, MF_STRING, kAppCmd, L"App");
  return bar;
}
}  // namespace

void RegisterResources() {
  static const ACCEL accels[] = {
      {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN}, {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
      {FVIRTKEY, VK_F1 + 4, kViewCmd},         {FVIRTKEY | FCONTROL, 'L', kLockedCmd},
      {FVIRTKEY | FCONTROL, 'D', kDocCmd},      {FVIRTKEY | FCONTROL, 'F', kFrameCmd},
      {FVIRTKEY | FCONTROL, 'A', kAppCmd},
  };
  // Newline-separated document-template fields: window title, document name, new-file name, filter
  // name, extension, file type id and file type name.
  velmora::win::RegisterStringResource(
      100, L"Test App\nuntitled\nTest\nTest Files (*.tst)\n.tst\nTest.Document\nTest Document");
  velmora::win::RegisterMenuResource(100, &BuildMenu);
  velmora::win::RegisterAcceleratorResource(100, accels, static_cast<int>(std::size(accels)));
}

AppTest::AppTest() {
  g_log.clear();
  RegisterResources();
  // The process id and test name keep concurrent runs and separate tests apart; remove_all clears
  // any leftover folder of the same name.
  dir = std::filesystem::temp_directory_path() /
        ("velmora-app-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Saved so the destructor can restore the caller's setting, or unset it if there was none.
  if (const char* x = std::getenv("XDG_CONFIG_HOME")) {
    hadXdg = true;
    savedXdg = x;
  }
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  app = std::make_unique<CAppTestApp>();
  app->SetRegistryKey(L"Velmora v9 Applications");
  app->LoadStdProfileSettings(4);
  app->AddDocTemplate(new CSingleDocTemplate(100, RUNTIME_CLASS(CAppTestDoc), RUNTIME_CLASS(CAppTestFrame),
                                             RUNTIME_CLASS(CAppTestView)));
}

AppTest::~AppTest() {
  // The main window is destroyed while the application still exists; pending backend work is
  // drained only after both are gone.
  if (app && app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
  app.reset();
  FakeWindowBackend::Drain();
  if (hadXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dir);
  // A leftover answer means a test scripted a box or dialog that never appeared.
  EXPECT_TRUE(backend.boxAnswers.empty()) << "scripted message-box answers left over";
  EXPECT_TRUE(backend.dialogAnswers.empty()) << "scripted file-dialog answers left over";
}

CAppTestDoc* AppTest::Doc() const {
  const auto& docs = Template()->GetDocuments();
  // Null until a document exists.
  return docs.empty() ? nullptr : static_cast<CAppTestDoc*>(docs.front());
}

CAppTestView* AppTest::View() const { return Frame() ? static_cast<CAppTestView*>(Frame()->GetActiveView()) : nullptr; }

CAppTestDoc* AppTest::StartNew() {
  CCommandLineInfo info;
  app->ParseCommandLine(info);
  // An empty command line makes a new untitled document with its frame and view.
  EXPECT_TRUE(app->ProcessShellCommand(info));
  return Doc();
}

std::wstring AppTest::PathOf(const char* name) const { return velmora::win::FromUtf8((dir / name).c_str()); }

std::wstring AppTest::WriteDocFile(const char* name, const std::vector<int>& values, const wchar_t* note) {
  // A document outside the template, so saving it leaves the application's own document untouched.
  CAppTestDoc* scratch = static_cast<CAppTestDoc*>(RUNTIME_CLASS(CAppTestDoc)->CreateObject());
  scratch->m_values = values;
  scratch->m_note = note;
  const std::wstring path = PathOf(name);
  EXPECT_TRUE(scratch->OnSaveDocument(path.c_str()));
  delete scratch;
  return path;
}

std::vector<std::wstring> AppTest::BoxTexts() const {
  std::vector<std::wstring> out;
  for (const auto& b : backend.boxes) out.push_back(b.text);
  return out;
}
}  // namespace apptest
