/*
 * Implements the document, view, frame and template machinery. Documents and views, and templates
 * and documents, point at each other, and paired Add/Remove calls keep both sides in step.
 * Commands travel from the frame to its active view, then to the view's document, then to the
 * frame itself, and finally to the application. A load or save goes through GetFile, a CArchive
 * and ReleaseFile. Failures are turned into a message box by DescribeFailure and
 * ReportSaveLoadFailure. CSingleDocTemplate creates or reuses its one document and frame, and on a
 * failed open it undoes only what the same call created.
 */
#include "platform/afx/DocView.h"

#include "platform/afx/ControlBar.h"

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/PaintDC.h"
#include "platform/afx/SafeFile.h"
#include "platform/afx/WinApp.h"
#include "platform/win/DropFiles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

// ---------------------------------------------------------------------------------------------
// Prompts

CString AfxLoadString(UINT nID) {
  // The registered resource table wins; the built-in English texts are used only when the lookup
  // gives an empty string, and an unknown id gives an empty CString.
  const std::wstring registered = velmora::win::LoadStringResource(nID);
  if (!registered.empty()) return CString(registered.c_str());
  switch (nID) {
    case AFX_IDP_FAILED_TO_OPEN_DOC: return L"Failed to open document.";
    case AFX_IDP_FAILED_TO_SAVE_DOC: return L"Failed to save document.";
    case AFX_IDP_FAILED_TO_CREATE_DOC: return L"Failed to create empty document.";
    case AFX_IDP_COMMAND_FAILURE: return L"Command failed.";
    // The "%1" is filled with the document's name by Substitute in SaveModified.
    case AFX_IDP_ASK_TO_SAVE: return L"Save changes to %1?";
    default: return CString();
  }
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT) {
  CWinApp* app = AfxGetApp();
  CWnd* owner = AfxGetMainWnd();
  // Without an application object the caption falls back to a fixed name.
  const CString caption = app ? app->m_strAppName : CString(L"Velmora");
  // Without a main window the box has no owner.
  return ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  return AfxMessageBox(AfxLoadString(nIDPrompt), nType, nIDHelp);
}

namespace {
// The string with its first "%1" replaced.
CString Substitute(const CString& format, const CString& value) {
  // Only the first "%1" is replaced: "Save changes to %1?" with "a.txt" finds it at 16 and gives
  // "Save changes to a.txt?".
  const int at = format.Find(L"%1");
  if (at < 0) return format;
  return format.Left(at) + value + format.Mid(at + 2);
}

CString FileNameOf(const CString& path) {
  // ReverseFind gives -1 when a separator is absent, so a path with neither gives Mid(0), the
  // whole string; "C:\docs/a.txt" has '/' at 7 and '\' at 2, so Mid(8) gives "a.txt".
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return path.Mid(slash + 1);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CDocument

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views can outlive their document; nulling their back pointers stops their destructors from
  // calling RemoveView on this deleted object.
  for (CView* v : m_views) v->m_pDocument = nullptr;
  // The template's destructor nulls m_pDocTemplate before deleting, so this is skipped there and
  // m_docs is not edited mid-loop.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::AddView(CView* pView) {
  // Adding a view already here is a no-op, so m_views holds no duplicates.
  if (!pView || pView->m_pDocument == this) return;
  // A view belongs to one document at a time; it leaves the old one first.
  if (pView->m_pDocument) pView->m_pDocument->RemoveView(pView);
  m_views.push_back(pView);
  pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
  auto it = std::find(m_views.begin(), m_views.end(), pView);
  if (it == m_views.end()) return;
  m_views.erase(it);
  pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // A snapshot, because an OnUpdate handler may add or remove views while the loop runs.
  const std::vector<CView*> views = m_views;
  for (CView* v : views)
    if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
}

void CDocument::SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU) {
  CString path = lpszPathName ? lpszPathName : L"";
  if (!path.IsEmpty()) {
    std::error_code ec;
    // The error_code overload does not throw; on error the path is kept as given, otherwise "."
    // and ".." are folded, e.g. "/a/b/../c.txt" becomes "/a/c.txt".
    const auto full = std::filesystem::absolute(std::filesystem::path(path.ToFileName()), ec);
    if (!ec) path = CString::FromFileName(full.lexically_normal().string());
  }
  m_strPathName = path;
  // The title follows the path, so an empty path gives an empty title.
  SetTitle(FileNameOf(path));
  if (bAddToMRU && !path.IsEmpty())
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

void CDocument::SetTitle(LPCWSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : L""; }

BOOL CDocument::OnNewDocument() {
  // Subclasses free their data in DeleteContents; the base version does nothing.
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

CFile* CDocument::GetFile(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // A file made anew is written beside its target and takes its place only when released
  // complete: a save that fails on the way keeps the previous file.
  const bool replace = (nOpenFlags & CFile::modeCreate) && !(nOpenFlags & CFile::modeNoTruncate);
  std::unique_ptr<CFile> file = replace ? std::make_unique<CSafeFile>() : std::make_unique<CFile>();
  // On an open failure the unique_ptr deletes the object and pError holds the cause; the caller
  // just sees null.
  if (!file->Open(lpszFileName, nOpenFlags, pError)) return nullptr;
  // Ownership passes to the caller, who must give it back through ReleaseFile.
  return file.release();
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (!pFile) return;
  if (bAbort) pFile->Abort();
  else pFile->Close();
  // The object is deleted after either Abort or Close.
  delete pFile;
}

CString CDocument::DescribeFailure(const CException* e) {
  if (const auto* fe = dynamic_cast<const CFileException*>(e)) {
    // Known OS error numbers map to fixed sentences; EACCES and EPERM share one, as do ENOSPC and
    // EDQUOT.
    switch (fe->m_lOsError) {
      case EISDIR: return L"It is a folder, not a file.";
      case EACCES:
      case EPERM: return L"Permission denied.";
      case EROFS: return L"The disk is read-only.";
      case ENOENT: return L"The file or its folder does not exist.";
      case ENOSPC:
      case EDQUOT: return L"The disk is full.";
      case EFBIG: return L"The file is too large.";
      default: break;
    }
    // Any other positive OS error uses the C library's strerror text followed by a period.
    if (fe->m_lOsError > 0) return CString::FromUtf8(std::strerror(int(fe->m_lOsError))) + L".";
    // Without an OS error, the exception's cause field picks the sentence.
    if (fe->m_cause == CFileException::invalidFile) return L"It is not a regular file (a pipe, a device or a socket).";
    return fe->m_cause == CFileException::diskFull ? CString(L"The disk is full.") : CString(L"The file could not be read or written.");
  }
  // End-of-file means the data stopped early; every other archive cause is reported as damage.
  if (const auto* ae = dynamic_cast<const CArchiveException*>(e))
    return ae->m_cause == CArchiveException::endOfFile ? CString(L"The file is truncated.")
                                                       : CString(L"The file is damaged.");
  if (dynamic_cast<const CMemoryException*>(e)) return L"Out of memory.";
  // An unknown exception type gives an empty cause, so the box shows only the prompt and the path.
  return CString();
}

void CDocument::ReportSaveLoadFailure(LPCWSTR lpszPathName, UINT nIDPDefault, const CString& cause) {
  CString text = AfxLoadString(nIDPDefault);
  // Each part goes on its own line, e.g. "Failed to open document.\n/home/a.txt\nPermission
  // denied.".
  if (lpszPathName && *lpszPathName) text += CString(L"\n") + lpszPathName;
  if (!cause.IsEmpty()) text += L"\n" + cause;
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

void CDocument::ReportSaveLoadException(LPCWSTR lpszPathName, const CException* e, BOOL, UINT nIDPDefault) {
  ReportSaveLoadFailure(lpszPathName, nIDPDefault, DescribeFailure(e));
}

BOOL CDocument::LoadFrom(CFile* pFile, LPCWSTR lpszPathName) {
  try {
    // A zero-length file skips the archive entirely and loads as an empty document, but is still
    // released.
    if (pFile->GetLength() != 0) {
      CArchive ar(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
      ar.m_pDocument = this;
      Serialize(ar);
      // The archive is closed before the file is released, so it has finished with the file before
      // the file is deleted.
      ar.Close();
    }
    // If Close throws inside ReleaseFile, the throw comes before the delete, so the catch still
    // owns the file and releases it with abort.
    ReleaseFile(pFile, FALSE);
  } catch (const CException& e) {
    ReleaseFile(pFile, TRUE);
    ReportSaveLoadException(lpszPathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCWSTR lpszPathName) {
  // The file first: a file that does not open leaves the document exactly as it was.
  CFileException fe;
  // Opening before DeleteContents is what lets a missing or locked file leave the document's
  // contents intact.
  CFile* file = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  if (!file) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while loading: a failed load leaves a changed document
  if (!LoadFrom(file, lpszPathName)) {
    // Partly loaded data is dropped again, but the modified flag stays TRUE; OpenDocumentFile uses
    // that to tell a begun load from a file that never opened.
    DeleteContents();
    return FALSE;
  }
  // The flag is cleared only after the whole load succeeded.
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCWSTR lpszPathName) {
  CFileException fe;
  // modeCreate without modeNoTruncate makes GetFile return a CSafeFile, so the target file is
  // replaced only on release.
  CFile* file = GetFile(lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
  if (!file) {
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  try {
    CArchive ar(file, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    Serialize(ar);
    // Closing the archive flushes its buffered data into the file before the release moves it into
    // place.
    ar.Close();
    // Releasing puts the new file in the old one's place; until then the old one is whole.
    ReleaseFile(file, FALSE);
  } catch (const CException& e) {
    // Abort discards the partly written file; the old file at the path is untouched.
    ReleaseFile(file, TRUE);
    ReportSaveLoadException(lpszPathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  // Reached only once the release has put the new file in place.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Closing the frames must not delete the document under our feet.
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  // Handles rather than pointers are collected, because destroying a frame deletes its object and
  // views; FromHandle re-looks up each one. Several views in one frame give a single entry.
  std::vector<HWND> frames;
  for (CView* v : m_views)
    if (CFrameWnd* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f->m_hWnd) == frames.end())
      frames.push_back(f->m_hWnd);
  for (HWND h : frames)
    if (CWnd* f = CWnd::FromHandle(h)) f->DestroyWindow();
  // The flag is restored before it decides whether the document deletes itself.
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Deletion comes last and nothing after it touches members; the destructor takes the document
  // out of its template.
  if (m_bAutoDelete) delete this;
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  // The name shown is the file name of the path, else the title, else "untitled".
  CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
  if (name.IsEmpty()) name = L"untitled";
  // Only IDCANCEL and IDYES are handled specially; IDNO and any other answer fall to the default.
  switch (AfxMessageBox(Substitute(AfxLoadString(AFX_IDP_ASK_TO_SAVE), name), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL: return FALSE;
    case IDYES:
      // Going on after a save that was cancelled or failed would throw the changes away.
      if (!DoFileSave()) return FALSE;
      // Checked again so that a save reporting success while the document is still modified also
      // stops the caller.
      return IsModified() ? FALSE : TRUE;
    // No lets the caller go on and drop the changes.
    default: return TRUE;
  }
}

BOOL CDocument::DoSave(LPCWSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName ? lpszPathName : L"";
  // A null or empty path opens the save dialog.
  if (newName.IsEmpty()) {
    CString filter, ext;
    if (m_pDocTemplate) m_pDocTemplate->GetFileFilter(filter, ext);
    // The dialog suggests the current path, or the title for a document never saved.
    const CString suggest = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    // An empty extension or filter is passed as null rather than as an empty string.
    CFileDialog dlg(FALSE, ext.IsEmpty() ? nullptr : ext.GetString(), suggest,
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.IsEmpty() ? nullptr : filter.GetString(),
                    AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return FALSE;
    newName = dlg.GetPathName();
    if (newName.IsEmpty()) return FALSE;
  }
  // The path changes only once the file is written: a failed save leaves the old one in place.
  if (!OnSaveDocument(newName)) return FALSE;
  // With bReplace FALSE the document keeps its old path; otherwise SetPathName also retitles it
  // and adds it to the recent files.
  if (bReplace) SetPathName(newName);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  // An empty path is passed on as null, so DoSave asks for a name.
  if (m_strPathName.IsEmpty()) return DoSave(nullptr);
  return DoSave(m_strPathName);
}

// ---------------------------------------------------------------------------------------------
// CView

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  // Unregistering keeps the document's list free of a pointer to this destroyed view.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
  // Walks up through any intermediate windows, such as a splitter, to the nearest frame.
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (auto* f = dynamic_cast<CFrameWnd*>(w)) return f;
  return nullptr;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The document sees only the commands the view's own map leaves unhandled; with no document the
  // result is FALSE.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  // A failed base creation aborts the window, and the view does not join a document.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // A view made through a creation context joins that context's document.
  if (lpcs && lpcs->lpCreateParams)
    if (CDocument* doc = static_cast<CCreateContext*>(lpcs->lpCreateParams)->m_pCurrentDoc) doc->AddView(this);
  return 0;
}

void CView::OnPaint() {
  // The paint DC lives until the function returns, so OnPrepareDC sets it up and OnDraw paints
  // inside the same paint cycle.
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

// A null sender means no view is excluded; the default OnUpdate just invalidates.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

// TRUE asks for the background to be erased as well.
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  // Sending this message is how InitialUpdateFrame reaches each view's OnInitialUpdate.
  OnInitialUpdate();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// CFrameWnd

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_DROPFILES, OnDropFilesMessage)
END_MESSAGE_MAP()

void CFrameWnd::OnSetFocus(CWnd*) {
  // Focus is passed on only while the active view still has a window.
  if (m_pViewActive && m_pViewActive->GetSafeHwnd()) m_pViewActive->SetFocus();
}

LRESULT CFrameWnd::OnDropFilesMessage(WPARAM wParam, LPARAM) {
  // The drop handle arrives in wParam.
  OnDropFiles(reinterpret_cast<HDROP>(wParam));
  return 0;
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo) {
  // The list is read whole first: opening a document runs the message loop's work.
  std::vector<CString> names;
  // Index 0xFFFFFFFF asks DragQueryFileW for the number of files rather than for a name.
  const UINT count = ::DragQueryFileW(hDropInfo, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // With a null buffer the call gives the length without the terminator; the string's own
    // terminator slot lets the second call pass size + 1.
    std::wstring name(::DragQueryFileW(hDropInfo, i, nullptr, 0), L'\0');
    if (name.empty()) continue;
    ::DragQueryFileW(hDropInfo, i, name.data(), static_cast<UINT>(name.size() + 1));
    names.emplace_back(name.c_str());
  }
  ::DragFinish(hDropInfo);
  // With no application object the names are read and the handle finished, but nothing opens.
  CWinApp* app = AfxGetApp();
  for (const CString& name : names)
    if (app) app->OpenDocumentFile(name);
}

CFrameWnd::~CFrameWnd() {
  // The frame owns both handles: the accelerator table and the menu LoadFrame loaded.
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
  if (m_hMenuOwned) ::DestroyMenu(m_hMenuOwned);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // An active view that handles the command also covers its document, through CView::OnCmdMsg.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // Without an accelerator table every message passes on untranslated.
  if (!pMsg || !m_hAccelTable) return FALSE;
  switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    // Only keyboard messages are offered; a nonzero TranslateAcceleratorW result means the key
    // became a command and is consumed.
    case WM_SYSCHAR: return ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg) ? TRUE : FALSE;
    default: return FALSE;
  }
}

void CFrameWnd::UpdateMenuCmdUI(CMenu* pMenu) {
  if (!pMenu) return;
  UINT n = pMenu->GetMenuItemCount();
  // A count of -1 signals an invalid menu.
  if (n == static_cast<UINT>(-1)) return;
  for (UINT i = 0; i < n; ++i) {
    // A popup item has no command of its own; its items are updated by the recursion instead.
    if (CMenu* sub = pMenu->GetSubMenu(static_cast<int>(i))) {
      UpdateMenuCmdUI(sub);
      continue;
    }
    const UINT id = pMenu->GetMenuItemID(static_cast<int>(i));
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators
    CCmdUI state;
    state.m_nID = id;
    state.m_nIndex = i;
    state.m_nIndexMax = n;
    state.m_pMenu = pMenu;
    // The handler receives the item's position and may insert or remove items, adjusting m_nIndex
    // and m_nIndexMax.
    state.DoUpdate(this, TRUE);
    // The handler may have put items in or taken them out (the recent files).
    n = std::min(state.m_nIndexMax, pMenu->GetMenuItemCount());
    // The loop resumes after whatever index the handler left; an untouched index simply moves on
    // to i + 1.
    i = state.m_nIndex;
  }
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  // A frame without a menu passes null, which UpdateMenuCmdUI ignores.
  UpdateMenuCmdUI(GetMenu());
  // A copy: an update handler may show or hide bars.
  const std::vector<CControlBar*> bars = m_bars;
  // Each bar is checked against the live list before use, since a handler may have removed it.
  for (CControlBar* bar : bars)
    if (std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end() && bar->IsVisible()) bar->OnUpdateCmdUI(this, TRUE);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  // The title is the resource string's first '\n' field: "Editor\nDoc" gives "Editor", and a
  // string with no '\n' is used whole.
  const CString strings = AfxLoadString(nIDResource);
  const int nl = strings.Find(L'\n');
  const CString title = nl < 0 ? strings : strings.Left(nl);
  if (HMENU menu = ::LoadMenuW(nullptr, nIDResource)) {
    // The frame keeps the handle so its destructor can destroy the menu.
    m_hMenuOwned = menu;
    SetMenu(CMenu::FromHandle(menu));
  }
  // An accelerator table set before LoadFrame is kept.
  if (!m_hAccelTable) m_hAccelTable = ::LoadAcceleratorsW(nullptr, nIDResource);
  // On failure the window's destruction has deleted this frame: touch nothing after it.
  return Create(nullptr, title, dwDefaultStyle, RECT{0, 0, 1024, 768}, pParentWnd, 0, pContext);
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  // Without a context or view class, no view is made.
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* obj = pContext->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CView*>(obj);
  // An object of the wrong class is deleted.
  if (!view) {
    delete obj;
    return nullptr;
  }
  RECT rc;
  // The new view starts out filling the whole client area.
  GetClientRect(&rc);
  // A view whose creation fails has deleted itself with its window.
  if (!view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rc, this, nID, pContext)) return nullptr;
  // The handle is recorded so that OnDestroy takes this view down with the frame.
  m_createdViews.push_back(view->m_hWnd);
  // The first pane becomes the window that layout gives the leftover space.
  if (nID == AFX_IDW_PANE_FIRST) m_hPane = view->m_hWnd;
  return view;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, void* pContext) {
  auto* ctx = static_cast<CCreateContext*>(pContext);
  // A context without a view class still lets the frame be created, with no view.
  if (!ctx || !ctx->m_pNewViewClass) return TRUE;
  // The static_cast holds because CreateView returns only CView objects.
  auto* view = static_cast<CView*>(CreateView(ctx));
  if (!view) return FALSE;
  // An active view chosen earlier is kept.
  if (!m_pViewActive) SetActiveView(view);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // lpCreateParams carries the CCreateContext given to Create; FALSE becomes -1, which aborts the
  // window's creation.
  return OnCreateClient(lpcs, lpcs ? lpcs->lpCreateParams : nullptr) ? 0 : -1;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  // The first of the document's views in this frame becomes active if none is.
  if (pDoc && !m_pViewActive)
    for (CView* v : pDoc->GetViews())
      if (v->GetParentFrame() == this) {
        SetActiveView(v);
        break;
      }
  if (pDoc) {
    // A copy, because initial-update handlers may change the view list; SendMessage is
    // synchronous, so every view is updated before the frame is shown.
    const std::vector<CView*> views = pDoc->GetViews();
    for (CView* v : views)
      if (v->GetParentFrame() == this) v->SendMessage(WM_INITIALUPDATE);
  }
  if (bMakeVisible && !IsWindowVisible()) ShowWindow(SW_SHOW);
}

void CFrameWnd::OnDestroy() {
  // Bars outlive nothing of the frame: they forget it, and it forgets them.
  for (CControlBar* bar : m_bars) bar->m_hFrame = nullptr;
  m_bars.clear();
  // The views this frame made go with it; the active view pointer must not outlive them.
  m_pViewActive = nullptr;
  // Moved out so that m_createdViews is already empty while the views are destroyed.
  const std::vector<HWND> views = std::move(m_createdViews);
  for (HWND h : views)
    if (CWnd* v = CWnd::FromHandle(h)) v->DestroyWindow();
  // A pane window of the frame's own (a splitter) takes its panes down with it.
  if (CWnd* pane = CWnd::FromHandle(m_hPane)) pane->DestroyWindow();
  // The handle is cleared so GetPaneWindow stops finding the destroyed pane.
  m_hPane = nullptr;
  CWinApp* app = AfxGetApp();
  // Only the main frame ends the application.
  if (app && app->m_pMainWnd == this) {
    // The main window going ends the message loop.
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // The base handler runs last, after the frame's own cleanup.
  CWnd::OnDestroy();
}

void CFrameWnd::OnClose() {
  // The document is found through the active view; with no active view there is no prompt.
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->SaveModified()) return;
  // OnCloseDocument destroys the frames showing the document, possibly this one; comparing the
  // handle's object with this afterwards only compares pointers and tells whether the frame still
  // exists.
  const HWND self = m_hWnd;
  if (doc && doc->GetDocTemplate()) doc->OnCloseDocument();
  if (CWnd::FromHandle(self) == this) DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Document templates

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
  // Each document is popped and unlinked before deletion, so its destructor's RemoveDocument finds
  // nothing to erase.
  while (!m_docs.empty()) {
    CDocument* d = m_docs.back();
    m_docs.pop_back();
    d->m_pDocTemplate = nullptr;
    delete d;
  }
}

BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
  CString all = AfxLoadString(m_nIDResource);
  // Skips index fields: "Editor\nDoc\nDocument\nText files\n.txt" with filterExt (4) skips four
  // fields and gives ".txt"; too few fields gives FALSE and an empty string.
  for (int i = 0; i < static_cast<int>(index); ++i) {
    const int nl = all.Find(L'\n');
    if (nl < 0) {
      rString.Empty();
      return FALSE;
    }
    all = all.Mid(nl + 1);
  }
  const int nl = all.Find(L'\n');
  rString = nl < 0 ? all : all.Left(nl);
  // A field that exists but is empty also gives FALSE.
  return rString.IsEmpty() ? FALSE : TRUE;
}

void CDocTemplate::GetFileFilter(CString& rFilter, CString& rExt) const {
  CString name;
  GetDocString(name, filterName);
  GetDocString(rExt, filterExt);
  // ".txt" becomes "txt", and the filter becomes "Text files|*.txt||".
  if (!rExt.IsEmpty() && rExt[0] == L'.') rExt = rExt.Mid(1);
  rFilter = rExt.IsEmpty() ? CString() : name + L"|*." + rExt + L"||";
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
  // Follows the same one-owner rule as AddView.
  if (!pDoc || pDoc->m_pDocTemplate == this) return;
  if (pDoc->m_pDocTemplate) pDoc->m_pDocTemplate->RemoveDocument(pDoc);
  m_docs.push_back(pDoc);
  pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  auto it = std::find(m_docs.begin(), m_docs.end(), pDoc);
  if (it == m_docs.end()) return;
  m_docs.erase(it);
  pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  // A null class gives a null object, and deleting null does nothing.
  CObject* obj = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  auto* doc = dynamic_cast<CDocument*>(obj);
  if (!doc) {
    delete obj;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  CObject* obj = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    return nullptr;
  }
  // The context travels through LoadFrame, Create, OnCreate, OnCreateClient and CreateView, so the
  // new view joins pDoc.
  CCreateContext ctx;
  ctx.m_pCurrentFrame = pOther;
  ctx.m_pCurrentDoc = pDoc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  // On failure the frame object is already gone with its window, so it is not deleted here.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  if (!pDocument) return;
  CString title;
  // Uses the docName field, or "untitled" when it is missing or empty.
  if (!GetDocString(title, docName)) title = L"untitled";
  pDocument->SetTitle(title);
}

BOOL CDocTemplate::SaveAllModified() {
  const std::vector<CDocument*> docs = m_docs;
  // Stops at the first refusal; later documents are not asked.
  for (CDocument* d : docs)
    if (!d->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  const std::vector<CDocument*> docs = m_docs;
  // A snapshot, because each OnCloseDocument may delete its document, which then removes itself
  // from m_docs.
  for (CDocument* d : docs) d->OnCloseDocument();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible) {
  // Only the first document is ever used.
  CDocument* doc = m_docs.empty() ? nullptr : m_docs.front();
  CFrameWnd* frame = nullptr;
  bool createdDoc = false;
  if (doc) {
    // A refusal returns before anything is changed.
    if (!doc->SaveModified()) return nullptr;
    // The frame of the first view that has one is reused.
    for (CView* v : doc->GetViews())
      if ((frame = v->GetParentFrame())) break;
  } else {
    doc = CreateNewDocument();
    if (!doc) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
      return nullptr;
    }
    createdDoc = true;
  }
  bool createdFrame = false;
  if (!frame) {
    frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
      // Its destructor also takes it out of m_docs.
      if (createdDoc) delete doc;
      return nullptr;
    }
    createdFrame = true;
  }
  // Undo reverses only what this call made; destroying the frame also deletes it and its views.
  auto undo = [&] {
    if (createdFrame)
      if (CWnd* f = CWnd::FromHandle(frame->m_hWnd)) f->DestroyWindow();
    if (createdDoc) delete doc;
  };
  // A null path starts a new, untitled document.
  if (!lpszPathName) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      undo();
      return nullptr;
    }
  } else {
    const BOOL wasModified = doc->IsModified();
    doc->SetModifiedFlag(FALSE);  // a load marks it again; an untouched document stays clean
    if (!doc->OnOpenDocument(lpszPathName)) {
      if (createdFrame) {
        undo();
        return nullptr;
      }
      // OnOpenDocument sets the flag only after the file has opened, so a still-clean document
      // means the contents were never touched.
      if (!doc->IsModified()) {
        doc->SetModifiedFlag(wasModified);  // the file never opened: the document is as it was
      } else {
        // The load had begun and the contents are gone: start a clean untitled document.
        SetDefaultTitle(doc);
        // Its result is not checked; failure is already being reported through the null return.
        doc->OnNewDocument();
      }
      return nullptr;
    }
    // The path is set only after a successful load, which also adds it to the recent files.
    doc->SetPathName(lpszPathName);
  }
  if (createdFrame) {
    CWinApp* app = AfxGetApp();
    // The first frame created becomes the main window, whose destruction posts the quit message.
    if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  }
  // A reused frame's views show the new contents too: every new or opened document gets them.
  InitialUpdateFrame(frame, doc, bMakeVisible);
  // The document is returned whether it is new, reused or freshly loaded.
  return doc;
}
