#include "sockwell/PlugInApp.h"

#include "platform/afx/Wnd.h"
#include "platform/vurode/Accessors.h"
#include "sockwell/FileFinder.h"
#include "sockwell/PISMainFrame.h"
#include "sockwell/PlugInCalls.h"
#include "platform/win/MessageBox.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CPlugInApp, CWinApp)

CPlugInApp::CPlugInApp() = default;

CPlugInApp::~CPlugInApp() {
  if (m_pCalls) m_pCalls->Watch(sockwell::WatchPhase::kExit);
  // Bound maps are objects of the modules' classes: they must go before the modules do.
  DeleteMaps();
  for (int i = 0; i < m_nDLLCount; ++i) m_pDLLs[i].ReleaseDLL();
  delete[] m_pDLLs;
  m_pDLLs = nullptr;
  m_nDLLCount = 0;
  // The record goes last: unloading the modules above was on it.
}

void CPlugInApp::LoadPlugInDLLs() {
  if (m_pDLLs) return;  // the table is filled once
  const CString folder = gGetApplicationPath();
  CFileFinder finder;
  finder.FindFiles(folder, L"*.vpf", FALSE);
  const int count = finder.FindFiles(folder, L"*.mlp", FALSE);
  finder.SortByAsc(0);
  if (!m_pCalls) m_pCalls = std::make_unique<sockwell::CPlugInCallRecord>();
  // Until the program waits for the user, a module call that does not return would leave a
  // start without a window for ever.
  m_pCalls->Watch(sockwell::WatchPhase::kStart);
  if (count > 0) {
    m_pDLLs = new CDLLWrapper[static_cast<size_t>(count)];
    m_nDLLCount = count;
    for (int i = 0; i < count; ++i) {
      const CString path = finder.GetFilePath(i);
      if (const sockwell::SkippedModule* skip = m_pCalls->Skipped(path.ToFileName())) {
        const CString where(sockwell::DescribeEntry(skip->entry).c_str());
        CString text = L"The plug-in module \"" + path + L"\" ";
        if (skip->hungMs > 0) {
          CString limit;
          limit.Format(L"%g", skip->hungMs / 1000.0);
          text += L"did not return" + (where.IsEmpty() ? CString() : L" " + where) + L" within " + limit +
                  L" seconds at an earlier start, and that start was ended.";
        } else {
          text += L"stopped the program at an earlier start" + (where.IsEmpty() ? CString() : L", " + where) + L".";
        }
        text += L" It is not loaded until it is removed or replaced.";
        ::MessageBoxW(nullptr, text, L"Error", MB_OK | MB_ICONINFORMATION);
        continue;  // the record stays, empty
      }
      m_pDLLs[i].LoadDLL(path);
    }
  }
  auto pass = [this](int word) {
    for (int i = 0; i < m_nDLLCount; ++i) {
      CDLLWrapper& dll = m_pDLLs[i];
      dll.m_Info.nPass = word;
      dll.InitialiseDLL(this);
    }
  };
  pass(0);
  if (!gGetKXGlobal()) return;
  pass(1);
  InitialisePlugIns();
}

int CPlugInApp::Run() {
  if (m_pCalls) m_pCalls->Watch(sockwell::WatchPhase::kNone);
  return CWinApp::Run();
}

BOOL CPlugInApp::OnIdle(LONG lCount) {
  // The program waits for the user: the start is over.
  if (lCount == 0 && m_pCalls) m_pCalls->Watch(sockwell::WatchPhase::kNone);
  return CWinApp::OnIdle(lCount);
}

void CPlugInApp::UpdateMenus() {
  // A module is handed the main frame only when there is one of the plug-in aware kind.
  auto* frame = dynamic_cast<CPISMainFrame*>(m_pMainWnd);
  if (!frame) return;
  for (int i = 0; i < m_nDLLCount; ++i) m_pDLLs[i].MergeMenu(frame);
}

void CPlugInApp::UpdateAccelerators() {
  auto* frame = dynamic_cast<CPISMainFrame*>(m_pMainWnd);
  if (!frame) return;
  for (int i = 0; i < m_nDLLCount; ++i) m_pDLLs[i].MergeAccelerator(frame);
}

CPlugInMap** CPlugInApp::GetMessageMaps(CCmdTarget* pTarget, int& nCount) {
  nCount = 0;
  if (!pTarget) return nullptr;
  const char* name = pTarget->GetRuntimeClass()->m_lpszClassName;
  // The prototypes are objects of the modules: naming and copying them are calls into them.
  auto matches = [name](const CPlugInObject& o) {
    if (!o.m_pMap) return false;
    sockwell::CModuleCall call(sockwell::CModuleCall::OwnerOf(o.m_pMap), sockwell::ModuleEntry::kMapObject);
    const char* cls = o.m_pMap->GetClass();
    return cls && std::strcmp(cls, name) == 0;
  };
  std::vector<CPlugInMap*> found;
  for (POSITION pos = CPlugInMap::GetHeadPosition(); pos; CPlugInMap::MoveNext(pos))
    if (matches(CPlugInMap::GetAt(pos))) found.push_back(CPlugInMap::GetAt(pos).m_pMap);
  if (found.empty()) return nullptr;
  const int n = static_cast<int>(found.size());
  auto** maps = new CPlugInMap*[static_cast<size_t>(n)]();
  sockwell::CPlugInCallRecord* record = sockwell::CPlugInCallRecord::Current();
  for (int i = 0; i < n; ++i) {
    const int owner = sockwell::CModuleCall::OwnerOf(found[size_t(i)]);
    CPlugInMap* copy = nullptr;
    {
      sockwell::CModuleCall call(owner, sockwell::ModuleEntry::kMapObject);
      copy = found[size_t(i)]->CreateMapObject();
    }
    if (copy) {
      copy->SetPlugInFor(pTarget);
      if (record) record->Own(copy, owner);  // the copy is the prototype's module's object
    }
    maps[i] = copy;  // a class that makes no copy leaves a null slot
  }
  nCount = n;
  return maps;
}

void CPlugInApp::InitialisePlugIns() {
  DeleteMaps();
  m_pMaps = GetMessageMaps(this, m_nMapCount);
}

namespace {
// Marks each live bound map for the pass and calls it; every map runs even after one handled
// the message.
template <class Call>
BOOL RunPass(bool bPre, CPlugInMap** pMaps, int nCount, Call call) {
  BOOL handled = FALSE;
  for (int i = 0; pMaps && i < nCount; ++i) {
    CPlugInMap* map = pMaps[i];
    if (!map || !map->GetPlugInFor()) continue;
    if (bPre) map->SetPreCall();
    else map->SetPostCall();
    if (call(map)) handled = TRUE;
  }
  return handled;
}
}  // namespace

BOOL CPlugInApp::ProcessCommandMessageMaps(bool bPre, CPlugInMap** pMaps, int nCount, UINT nID, int nCode,
                                           void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return RunPass(bPre, pMaps, nCount,
                 [&](CPlugInMap* map) { return CallCommandMessageMap(map, nID, nCode, pExtra, pHandlerInfo); });
}

BOOL CPlugInApp::ProcessWindowMessageMaps(bool bPre, CPlugInMap** pMaps, int nCount, UINT message, WPARAM wParam,
                                          LPARAM lParam, LRESULT* pResult) {
  return RunPass(bPre, pMaps, nCount,
                 [&](CPlugInMap* map) { return CallWindowMessageMap(map, message, wParam, lParam, pResult); });
}

BOOL CPlugInApp::CallCommandMessageMap(CPlugInMap* pMap, UINT nID, int nCode, void* pExtra,
                                       AFX_CMDHANDLERINFO* pHandlerInfo) {
  sockwell::CModuleCall call(sockwell::CModuleCall::OwnerOf(pMap), sockwell::ModuleEntry::kHandler);
  return AfxCmdMsgThroughMap(pMap, nID, nCode, pExtra, pHandlerInfo);
}

BOOL CPlugInApp::CallWindowMessageMap(CPlugInMap* pMap, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT* pResult) {
  if (!pMap) return FALSE;
  sockwell::CModuleCall call(sockwell::CModuleCall::OwnerOf(pMap), sockwell::ModuleEntry::kHandler);
  return AfxWndMsgThroughMap(pMap, dynamic_cast<CWnd*>(pMap->GetPlugInFor()), message, wParam, lParam, pResult);
}

const AFX_MSGMAP_ENTRY* CPlugInApp::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntries, UINT nMsg, UINT nCode,
                                                     UINT nID) {
  return AfxFindMessageEntry(lpEntries, nMsg, nCode, nID);
}

BOOL CPlugInApp::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                                AFX_CMDHANDLERINFO* pHandlerInfo) {
  return AfxDispatchCmdMsg(pTarget, nID, nCode, pfn, pExtra, nSig, pHandlerInfo);
}

void CPlugInApp::DeleteMaps() {
  for (int i = 0; m_pMaps && i < m_nMapCount; ++i) {
    sockwell::CModuleCall call(sockwell::CModuleCall::OwnerOf(m_pMaps[i]), sockwell::ModuleEntry::kMapObject);
    delete m_pMaps[i];
  }
  delete[] m_pMaps;
  m_pMaps = nullptr;
  m_nMapCount = 0;
}

int CPlugInApp::ExitInstance() {
  // Nothing on screen waits for the program any more: a module that does not return ends it.
  if (m_pCalls) m_pCalls->Watch(sockwell::WatchPhase::kExit);
  DeleteMaps();
  return CWinApp::ExitInstance();
}
