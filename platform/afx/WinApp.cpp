/*
 * Implements the running application object and its helpers. The constructor records the object in
 * g_app, which AfxGetApp and AfxGetMainWnd read. AfxWinMain hands it the arguments, calls
 * InitInstance, then Run. Run alternates idle work with PumpMessage until WM_QUIT, then
 * ExitInstance writes the recent-file list back. Profile calls resolve to one INI path built from
 * the configuration folder, registry key and application name. CRecentFileList reads and writes
 * its entries through those calls on AfxGetApp, and during a command-line print m_pCmdInfo points
 * at the parsed command line.
 */
#include "platform/afx/WinApp.h"

#include "platform/afx/DesktopTypes.h"
#include "platform/afx/DocView.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/Print.h"
#include "platform/afx/Wnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
// Set by the constructor and cleared only by the destructor of that same object, so a second
// application object replaces the first.
CWinApp* g_app = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Command line

void CCommandLineInfo::ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL) {
  if (!pszParam) return;
  if (bFlag) {
    const CString flag(pszParam);
    // A flag sets the command whatever came before it; a parameter turns only FileNew into
    // FileOpen. So "file -p" ends as FilePrint, and "-p file" stays FilePrint rather than becoming
    // FileOpen.
    if (flag.CompareNoCase(L"nologo") == 0) m_bShowSplash = FALSE;
    else if (flag.CompareNoCase(L"p") == 0) m_nShellCommand = FilePrint;
    else if (flag.CompareNoCase(L"pt") == 0) m_nShellCommand = FilePrintTo;
    return;
  }
  // The first parameter is the file and the second the printer; any further parameters are
  // dropped.
  if (m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  } else if (m_strPrinterName.IsEmpty()) {
    m_strPrinterName = pszParam;
  }
}

// ---------------------------------------------------------------------------------------------
// Recent files

CRecentFileList::CRecentFileList(UINT nStart, LPCWSTR lpszSection, LPCWSTR lpszEntryFormat, int nSize)
    : m_nStart(nStart),
      m_strSectionName(lpszSection ? lpszSection : L""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : L"File%d"),
      m_nSize(std::max(nSize, 0)) {}

CString CRecentFileList::operator[](int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_names[static_cast<size_t>(nIndex)] : CString();
}

void CRecentFileList::Add(LPCWSTR lpszPathName) {
  // A list of size 0 never stores anything, so the menu always shows the greyed placeholder.
  if (!lpszPathName || !*lpszPathName || m_nSize == 0) return;
  // File names are case-sensitive here: only the same spelling is the same file.
  std::erase_if(m_names, [&](const CString& s) { return s.Compare(lpszPathName) == 0; });
  m_names.insert(m_names.begin(), CString(lpszPathName));
  // Example with size 4 holding [a,b,c,d]: Add(c) gives [c,a,b,d]; Add(e) gives [e,c,a,b,d], which
  // is cut back to [e,c,a,b].
  if (GetCount() > m_nSize) m_names.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex >= 0 && nIndex < GetCount()) m_names.erase(m_names.begin() + nIndex);
}

CString CRecentFileList::EntryName(int i) const {
  CString s;
  // The stored entries are numbered from 1, so index 0 is written as "File1" with the default
  // format.
  s.Format(m_strEntryFormat, i + 1);
  return s;
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  m_names.clear();
  if (!app) return;
  for (int i = 0; i < m_nSize; ++i) {
    const CString name = app->GetProfileString(m_strSectionName, EntryName(i));
    // Missing or empty entries are skipped, so gaps in the file close up and the list is
    // renumbered on the next WriteList.
    if (!name.IsEmpty()) m_names.push_back(name);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Rewritten whole, so entries of a longer earlier list do not linger.
  app->WriteProfileString(m_strSectionName, nullptr, nullptr);
  for (int i = 0; i < GetCount(); ++i) app->WriteProfileString(m_strSectionName, EntryName(i), m_names[static_cast<size_t>(i)]);
}

CString CRecentFileList::GetDisplayName(int nIndex, int nMaxLength) const {
  CString path = (*this)[nIndex];
  const int slash = path.ReverseFind(L'/');
  // "/first/.../name" when too long: the start says where, the name says what.
  if (slash > 0 && path.GetLength() > nMaxLength) {
    // Searching from 1 skips a leading '/'. For "/home/u/a/b/report.txt" longer than the limit,
    // firstEnd is 5 and the result is "/home/.../report.txt". When the first '/' after the start
    // is the last one, head is empty and the result begins "/...".
    const int firstEnd = path.Find(L'/', 1);
    const CString head = firstEnd > 0 && firstEnd < slash ? path.Left(firstEnd) : CString();
    path = head + L"/..." + path.Mid(slash);
  }
  // In menu text '&' marks a mnemonic, so a literal ampersand in a path must be doubled to show as
  // itself.
  path.Replace(L"&", L"&&");
  return path;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  if (!pCmdUI) return;
  CMenu* menu = pCmdUI->m_pMenu;
  if (!menu) {
    // Without a menu, as for a toolbar button, only the enabled state can be set.
    pCmdUI->Enable(GetCount() > 0);
    return;
  }
  const HMENU h = menu->GetSafeHmenu();
  // The resource's text, shown while the list is empty, is kept before entries replace it.
  if (m_strOriginal.IsEmpty()) {
    wchar_t buf[256]{};
    ::GetMenuStringW(h, pCmdUI->m_nIndex, buf, 256, MF_BYPOSITION);
    // The item's text is read only once, before any entries replace it; later updates reuse it.
    m_strOriginal = *buf ? buf : L"Recent File";
  }
  const UINT first = ID_FILE_MRU_FILE1 + m_nStart;
  // Removing every ID the list can use clears the items from the previous update and the resource
  // item at that ID. Inserting afterwards then rebuilds the menu from nothing each time.
  for (int i = 0; i < m_nSize; ++i) ::DeleteMenu(h, first + static_cast<UINT>(i), MF_BYCOMMAND);
  if (GetCount() == 0) {
    ::InsertMenuW(h, pCmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, first, m_strOriginal);
  } else {
    for (int i = 0; i < GetCount(); ++i) {
      CString text;
      text.Format(L"&%d %s", i + 1, GetDisplayName(i).GetString());
      ::InsertMenuW(h, pCmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, first + static_cast<UINT>(i), text);
    }
    // Advances the caller's position past the inserted items, so the menu walk does not visit them
    // again as new items.
    pCmdUI->m_nIndex += static_cast<UINT>(GetCount()) - 1;
  }
  // The item count has changed, so the walk's upper bound is refreshed.
  pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
  pCmdUI->m_bEnableChanged = TRUE;
}

// ---------------------------------------------------------------------------------------------
// CWinApp

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_strAppName(lpszAppName ? lpszAppName : L"Velmora") { g_app = this; }

CWinApp::~CWinApp() {
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  // Only the registered object clears g_app, so destroying some other instance leaves the running
  // application reachable.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  // WM_QUIT carries the exit code in wParam. When the loop ended through a GetMessage error
  // instead, the code is 0.
  return static_cast<int>(m_msgCur.message == WM_QUIT ? m_msgCur.wParam : 0);
}

BOOL CWinApp::PumpMessage() {
  const BOOL r = ::GetMessageW(&m_msgCur, nullptr, 0, 0);
  // 0 means WM_QUIT was retrieved and -1 means failure; both end the loop.
  if (r == 0 || r == -1) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) ::DispatchMessageW(&m_msgCur);
  return TRUE;
}

int CWinApp::Run() {
  for (;;) {
    MSG peek;
    // The idle count restarts after every message, so each quiet spell runs the idle steps from
    // step 0.
    LONG idle = 0;
    // The inner loop runs while the queue is empty and OnIdle asks for more. Since OnIdle returns
    // FALSE at count 1, at most steps 0 and 1 run before GetMessage blocks.
    while (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
    }
    if (!PumpMessage()) return ExitInstance();
  }
}

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount == 0) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->OnIdleUpdateCmdUI();
    return TRUE;
  }
  if (lCount == 1) CMenu::DeleteTempMap();
  return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  // Messages without a window are not pre-translated and go straight to dispatch.
  if (!pMsg || !pMsg->hwnd) return FALSE;
  return CWnd::WalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, pMsg);
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) { m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : L""; }

CString CWinApp::GetProfilePath() const {
  const std::wstring home = velmora::win::ConfigHome();
  // Without a configuration folder or an application name there is no profile: reads return their
  // defaults and writes return FALSE.
  if (home.empty() || m_strAppName.IsEmpty()) return CString();
  // Example: folder "/home/u/.config", key "K", name "App" gives "/home/u/.config/K/App.ini"; with
  // no key, "/home/u/.config/App.ini".
  CString path = home.c_str();
  if (!m_strRegistryKey.IsEmpty()) path += CString(L"/") + m_strRegistryKey;
  return path + L"/" + m_strAppName + L".ini";
}

UINT CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault) {
  const CString path = GetProfilePath();
  return path.IsEmpty() ? static_cast<UINT>(nDefault) : ::GetPrivateProfileIntW(lpszSection, lpszEntry, nDefault, path);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue) {
  return WriteProfileString(lpszSection, lpszEntry, std::to_wstring(nValue).c_str());
}

CString CWinApp::GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault) {
  const CString path = GetProfilePath();
  if (path.IsEmpty()) return lpszDefault ? lpszDefault : L"";
  // Values are read into a 4096-character buffer.
  std::vector<wchar_t> buf(4096);
  ::GetPrivateProfileStringW(lpszSection, lpszEntry, lpszDefault, buf.data(), static_cast<DWORD>(buf.size()), path);
  return CString(buf.data());
}

BOOL CWinApp::WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue) {
  const CString path = GetProfilePath();
  return path.IsEmpty() ? FALSE : ::WritePrivateProfileStringW(lpszSection, lpszEntry, lpszValue, path);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // Reset first, so a call with 0 leaves no list. The menu item is then disabled and
  // AddToRecentFileList does nothing.
  m_pRecentFileList.reset();
  if (nMaxMRU == 0) return;
  m_pRecentFileList = std::make_unique<CRecentFileList>(0, L"Recent File List", L"File%d", static_cast<int>(nMaxMRU));
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCWSTR lpszPathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::SetCommandLine(int argc, const char* const* argv) {
  m_args.clear();
  // Index 0, the program name, is skipped.
  for (int i = 1; argv && i < argc; ++i)
    if (argv[i]) m_args.push_back(CString::FromFileName(argv[i]));  // names pass through as bytes
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  for (size_t i = 0; i < m_args.size(); ++i) {
    const CString& a = m_args[i];
    // A lone "-" or "/" is one character long and therefore counts as a parameter.
    BOOL flag = a.GetLength() > 1 && a[0] == L'-';
    if (!flag && a.GetLength() > 1 && a[0] == L'/')
      for (const wchar_t* name : {L"p", L"pt", L"nologo"}) flag = flag || a.Mid(1).CompareNoCase(name) == 0;
    // Passes the argument without its prefix, so "-P" and "/p" both reach ParseParam as a flag.
    rCmdInfo.ParseParam(flag ? a.Mid(1).GetString() : a.GetString(), flag, i + 1 == m_args.size());
  }
  // Only the printing run reads the printer.
  if (rCmdInfo.m_nShellCommand != CCommandLineInfo::FilePrintTo) rCmdInfo.m_strPrinterName.Empty();
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // OnCmdMsg lets a handler in the message maps take ID_FILE_NEW first; the default OnFileNew
      // runs only when none does.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(rCmdInfo.m_strFileName) ? TRUE : FALSE;
    case CCommandLineInfo::FilePrint:
    // Returns FALSE even after printing succeeds; AfxWinMain then reads IsShellPrintDone to decide
    // the exit code.
    case CCommandLineInfo::FilePrintTo: PrintFromShell(rCmdInfo); return FALSE;
    case CCommandLineInfo::FileNothing: return TRUE;
  }
  return FALSE;
}

void CWinApp::PrintFromShell(CCommandLineInfo& rCmdInfo) {
  // Cleared first, so every early return below reports that nothing was printed.
  m_bShellPrintDone = FALSE;
  const CString& file = rCmdInfo.m_strFileName;
  const CString& printer = rCmdInfo.m_strPrinterName;
  if (file.IsEmpty() || m_templates.empty()) return;
  if (!AfxGetPrintBackend().HasPrinter(printer)) {
    const CString who = printer.IsEmpty() ? CString(L"No printer is configured") : L"The printer \"" + printer + L"\" is not configured";
    AfxMessageBox(who + L", so \"" + file + L"\" cannot be printed.", MB_OK | MB_ICONSTOP);
    return;
  }
  // The window stays hidden: the program only prints.
  if (!m_templates.front()->OpenDocumentFile(file, FALSE) || !m_pMainWnd) return;
  // Set only for the duration of SendMessage, so the print command can read the printer from
  // m_pCmdInfo while it runs.
  m_pCmdInfo = &rCmdInfo;
  m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  m_pCmdInfo = nullptr;
  m_bShellPrintDone = TRUE;
}

void CWinApp::RegisterShellFileTypes(BOOL bCompat) {
  std::vector<AfxDocumentType> types;
  for (CDocTemplate* t : m_templates) {
    AfxDocumentType type;
    // Templates without a type id or a filter extension are left out.
    if (!t->GetDocString(type.id, CDocTemplate::regFileTypeId) || !t->GetDocString(type.extension, CDocTemplate::filterExt))
      continue;
    // Example: an extension "txt" becomes ".txt".
    if (type.extension[0] != L'.') type.extension = L"." + type.extension;
    t->GetDocString(type.name, CDocTemplate::regFileTypeName);
    types.push_back(type);
  }
  std::error_code ec;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  // Nothing is registered when no template qualifies or the program's own path cannot be read.
  if (types.empty() || ec) return;
  AfxRegisterDesktopTypes(m_strAppName, program, types, bCompat != FALSE, CString(velmora::win::DataHome().c_str()).ToUtf8());
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  // Duplicate pointers are ignored, so the destructor deletes each template once.
  if (pTemplate && std::find(m_templates.begin(), m_templates.end(), pTemplate) == m_templates.end())
    m_templates.push_back(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR lpszFileName) {
  if (m_templates.empty() || !lpszFileName || !*lpszFileName) return nullptr;
  // Only the first template opens files, both here and in OnFileOpen.
  return m_templates.front()->OpenDocumentFile(lpszFileName);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString filter, ext;
  if (!m_templates.empty()) m_templates.front()->GetFileFilter(filter, ext);
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.IsEmpty() ? nullptr : filter.GetString(),
                  m_pMainWnd);
  if (dlg.DoModal() != IDOK) return;
  OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList)
    m_pRecentFileList->UpdateMenu(pCmdUI);
  else if (pCmdUI)
    pCmdUI->Enable(FALSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  // Example: with m_nStart 0, the third recent item has ID ID_FILE_MRU_FILE1 + 2 and opens entry
  // 2. An index out of range yields an empty path, and nothing is opened.
  const CString path = (*m_pRecentFileList)[static_cast<int>(nID - ID_FILE_MRU_FILE1 - m_pRecentFileList->m_nStart)];
  if (!path.IsEmpty()) OpenDocumentFile(path);
  // Returns TRUE even when nothing was opened.
  return TRUE;
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* t : m_templates)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (CDocTemplate* t : m_templates) t->CloseAllDocuments(bEndSession);
}

// Saves the previous cursor on a stack, so nested begin/end pairs restore cursors in reverse
// order.
void CWinApp::BeginWaitCursor() { m_waitRestore.push_back(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT_ID))); }

void CWinApp::EndWaitCursor() {
  // An end with no matching begin is ignored.
  if (m_waitRestore.empty()) return;
  ::SetCursor(m_waitRestore.back());
  m_waitRestore.pop_back();
}

CWaitCursor::CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
}
CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->SetCommandLine(argc, argv);
  if (!app->InitInstance()) {
    // Initialisation failed: whatever window it made goes, and the exit code says so.
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    app->ExitInstance();
    // A run whose InitInstance returned FALSE after printing from the command line exits with 0.
    return app->IsShellPrintDone() ? 0 : -1;
  }
  return app->Run();
}
