/*
 * Checks a plug-in module's file, loads it, binds its exports by name, and wraps each export in a
 * method that does nothing when the export is absent. LoadDLL fills the record with the path, the
 * module handle and the function pointers, two of which live in the information block. FreeDLL and
 * TakeOver empty the record again, and the destructor frees. Every call into the module, its
 * loading and unloading included, runs inside a CModuleCall scope tagged with the module's id and
 * the entry being called. Copy construction and assignment move the module, so only one record
 * ever frees a given handle.
 */
#include "sockwell/DLLWrapper.h"

#include "platform/vurode/Accessors.h"
#include "platform/win/Error.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Module.h"
#include "platform/win/Utf8.h"
#include "sockwell/PlugInCalls.h"
#include "sockwell/PlugInCheck.h"

#include <cstring>

using sockwell::CModuleCall;
using sockwell::ModuleEntry;

namespace {
// GetProcAddress gives null for a missing export, so an absent export leaves its pointer null and
// the wrapper for it returns early.
template <class Fn>
Fn Bind(HMODULE h, const char* name) {
  return reinterpret_cast<Fn>(::GetProcAddress(h, name));
}
}  // namespace

// Zeroes the block's numeric fields, reserved bytes and file pointers; its CString members are
// left to their own constructors.
CDLLWrapper::CDLLWrapper() {
  m_Info.nPass = 0;
  m_Info.nKind = 0;
  std::memset(m_Info.reserved1, 0, sizeof m_Info.reserved1);
  m_Info.pfnFileImport = nullptr;
  m_Info.pfnFileExport = nullptr;
  m_Info.nCleared = 0;
  std::memset(m_Info.reserved2, 0, sizeof m_Info.reserved2);
}

// Delegating first initialises m_Info, since TakeOver copies only the two file pointers from the
// source's block.
CDLLWrapper::CDLLWrapper(CDLLWrapper& src) : CDLLWrapper() { TakeOver(src); }

// Without the self-check, FreeDLL would unload the module and TakeOver would then copy back an
// already emptied record.
CDLLWrapper& CDLLWrapper::operator=(CDLLWrapper& src) {
  if (this != &src) {
    FreeDLL();
    TakeOver(src);
  }
  return *this;
}

CDLLWrapper::~CDLLWrapper() { FreeDLL(); }

// The source is emptied so that its destructor's FreeDLL finds no handle and cannot unload the
// module this record now owns.
void CDLLWrapper::TakeOver(CDLLWrapper& src) {
  m_strPath = src.m_strPath;
  m_hModule = src.m_hModule;
  m_pfnInitialiseDLL = src.m_pfnInitialiseDLL;
  m_pfnReleaseDLL = src.m_pfnReleaseDLL;
  m_pfnMergeMenu = src.m_pfnMergeMenu;
  m_pfnMergeAccelerator = src.m_pfnMergeAccelerator;
  m_pfnGetPreMessageMap = src.m_pfnGetPreMessageMap;
  m_pfnGetPostMessageMap = src.m_pfnGetPostMessageMap;
  m_Info.pfnFileImport = src.m_Info.pfnFileImport;
  m_Info.pfnFileExport = src.m_Info.pfnFileExport;
  src.m_strPath.Empty();
  src.m_hModule = nullptr;
  src.InitFunNull();
}

bool CDLLWrapper::LoadDLL(const CString& strPath) {
  FreeDLL();  // a record holds one module
  m_strPath = strPath;
  // A module runs inside the program with the user's rights: one that someone else could have
  // put there or changed is not loaded. A link loads the file it names, as judged.
  std::string file;
  // An empty reason means the file may be loaded; file receives the name that is then passed to
  // LoadLibraryW.
  const std::wstring why = sockwell::WhyNotPlugIn(strPath.ToFileName(), &file);
  if (!why.empty()) {
    const CString text = L"The plug-in module \"" + strPath + L"\" was not loaded: " + CString(why.c_str()) + L".";
    ::MessageBoxW(nullptr, text, L"Error", MB_OK | MB_ICONINFORMATION);
    m_strPath.Empty();
    return false;
  }
  // The module's constructors run as it is loaded: they are a call into it like any other.
  sockwell::CPlugInCallRecord* record = sockwell::CPlugInCallRecord::Current();
  // Without a current record the id is -1; the load still runs inside a call scope, but no binding
  // is made afterwards.
  const int id = record ? record->Enlist(file) : -1;
  {
    // The scope closes right after LoadLibraryW, so only the load itself is counted as the kLoad
    // call.
    CModuleCall call(id, ModuleEntry::kLoad);
    m_hModule = ::LoadLibraryW(CString::FromFileName(file));
  }
  // If FormatMessageW allocates no text, the box shows an empty message.
  if (!m_hModule) {
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, ::GetLastError(), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ::MessageBoxW(nullptr, text ? text : L"", L"Error", MB_OK | MB_ICONINFORMATION);
    ::LocalFree(text);
    m_strPath.Empty();  // the record stays, empty
    return false;
  }
  // Ties the enlisted id to the loaded handle; later calls name the module only by
  // CModuleCall::IdOf(m_hModule).
  if (record) record->Bind(id, m_hModule);
  // Every export is optional: the load succeeds even when none of these names is found.
  m_pfnInitialiseDLL = Bind<PFN_InitialiseDLL>(m_hModule, "InitialiseDLL");
  m_pfnReleaseDLL = Bind<PFN_ReleaseDLL>(m_hModule, "ReleaseDLL");
  m_pfnGetPreMessageMap = Bind<PFN_GetMessageMap>(m_hModule, "GetPreMessageMap");
  m_pfnGetPostMessageMap = Bind<PFN_GetMessageMap>(m_hModule, "GetPostMessageMap");
  m_pfnMergeMenu = Bind<PFN_MergeFrame>(m_hModule, "MergeMenu");
  m_pfnMergeAccelerator = Bind<PFN_MergeFrame>(m_hModule, "MergeAccelerator");
  m_Info.pfnFileImport = Bind<PFN_FileImport>(m_hModule, "FileImport");
  m_Info.pfnFileExport = Bind<PFN_FileExport>(m_hModule, "FileExport");
  return true;
}

// Clears all eight entry points, the two in the information block included; the handle and path
// are left as they are.
void CDLLWrapper::InitFunNull() {
  m_pfnInitialiseDLL = nullptr;
  m_pfnReleaseDLL = nullptr;
  m_pfnMergeMenu = nullptr;
  m_pfnMergeAccelerator = nullptr;
  m_pfnGetPreMessageMap = nullptr;
  m_pfnGetPostMessageMap = nullptr;
  m_Info.pfnFileImport = nullptr;
  m_Info.pfnFileExport = nullptr;
}

// Unloading runs in a kUnload scope because the module's destructors run then; the pointers are
// cleared afterwards so none points into the unloaded image.
bool CDLLWrapper::FreeDLL() {
  if (m_hModule) {
    {
      // Its destructors run as it is unloaded.
      CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kUnload);
      ::FreeLibrary(m_hModule);
    }
    m_hModule = nullptr;
    m_strPath.Empty();
    InitFunNull();
  }
  return true;
}

// The module receives the record's own block, which it may fill; nPass is not set here.
bool CDLLWrapper::InitialiseDLL(CWinApp* pApp) {
  if (!gGetKXGlobal()) return false;
  if (m_pfnInitialiseDLL) {
    CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kInitialise);
    m_pfnInitialiseDLL(pApp, &m_Info);
  }
  return true;
}

void CDLLWrapper::ReleaseDLL() {
  if (!m_pfnReleaseDLL) return;
  CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kRelease);
  m_pfnReleaseDLL();
}

const AFX_MSGMAP* CDLLWrapper::GetPreMessageMap(LPCWSTR lpszHostClass) {
  if (!m_pfnGetPreMessageMap) return nullptr;
  CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kPreMessageMap);
  return m_pfnGetPreMessageMap(lpszHostClass);
}

const AFX_MSGMAP* CDLLWrapper::GetPostMessageMap(LPCWSTR lpszHostClass) {
  if (!m_pfnGetPostMessageMap) return nullptr;
  CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kPostMessageMap);
  return m_pfnGetPostMessageMap(lpszHostClass);
}

// The same pattern holds for each wrapper below: skip when the export is absent, otherwise call
// inside a scope tagged with that entry.
void CDLLWrapper::MergeMenu(CPISMainFrame* pFrame) {
  if (!m_pfnMergeMenu) return;
  CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kMergeMenu);
  m_pfnMergeMenu(pFrame);
}

void CDLLWrapper::MergeAccelerator(CPISMainFrame* pFrame) {
  if (!m_pfnMergeAccelerator) return;
  CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kMergeAccelerator);
  m_pfnMergeAccelerator(pFrame);
}

// The path goes by value because PFN_FileImport takes a CString.
void CDLLWrapper::FileImport(const CString& strPath, CPtrList* pEntities) {
  if (!m_Info.pfnFileImport) return;
  CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kImport);
  m_Info.pfnFileImport(strPath, pEntities);
}

void CDLLWrapper::FileExport(const CString& strPath) {
  if (!m_Info.pfnFileExport) return;
  CModuleCall call(CModuleCall::IdOf(m_hModule), ModuleEntry::kExport);
  m_Info.pfnFileExport(strPath);
}
