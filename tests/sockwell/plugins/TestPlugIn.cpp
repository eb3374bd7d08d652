// A plug-in module for the host tests. Built three times: the "full" variant exports all eight
// entry points; the "lean" one (TEST_PLUGIN_LEAN) has no InitialiseDLL and only a view map; the
// "crash" one (TEST_PLUGIN_CRASH) is the full one taking the process down in its first
// InitialiseDLL call. Any variant copied under a name "crash-<place>.vpf" or "hang-<place>.vpf"
// crashes or never returns at that place: Load and Unload (its constructors and destructors),
// an export's name, CreateMapObject, Free, InsertToolBarEx, DockToolBar, Handler (the frame's
// command 200) or WindowHandler (the frame's message 0x40A). A hang first creates the file
// named by SOCKWELL_TEST_HANG_MARK, when that is set.
#include "TestLog.h"

#include "platform/afx/Menu.h"
#include "platform/win/Messages.h"
#include "sockwell/DLLWrapper.h"
#include "sockwell/PIMerge.h"
#include "sockwell/PISMainFrame.h"
#include "sockwell/PIView.h"
#include "sockwell/PlugInMap.h"

#include <dlfcn.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
// The module's file name, so that two copies of one module tell themselves apart.
std::string Me() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&Me), &info) || !info.dli_fname) return "?";
  std::string path = info.dli_fname;
  return path.substr(path.find_last_of('/') + 1);
}
void Log(const std::string& what) { TestLogAppend(Me() + ":" + what); }
const char* Pass(const CPlugInMap* m) { return m->IsPreCall() ? "pre" : "post"; }
UINT g_registered = RegisterWindowMessageW(L"SockwellTestMessage");

// The misbehaviour the module's file name asks for at this place.
void Fault(const std::string& place) {
  const std::string me = Me();
  auto asks = [&](const char* how) {
    const std::string head = std::string(how) + "-" + place;
    return me.rfind(head, 0) == 0 && (me[head.size()] == '.' || me[head.size()] == '-');
  };
  if (asks("crash")) std::raise(SIGSEGV);
  if (!asks("hang")) return;
  if (const char* mark = std::getenv("SOCKWELL_TEST_HANG_MARK")) {
    const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
}  // namespace

// Extends the view: commands 100 and 32809 (the program's "Zoom In" menu item; logged), 101 (suppresses the view's own handler), 103 (an
// extended handler that handles only in the pre pass), the mouse wheel (declines in the post
// pass) and a registered message.
class CViewPlugMap : public CPlugInMap {
  DECLARE_DYNCREATE(CViewPlugMap)

 public:
  void Register() { AddObject(); }
  const char* GetClass() override { return "CDraftonView"; }
  CPlugInMap* CreateMapObject() override { return new CViewPlugMap; }

  void OnCmd100() { Log(std::string("view100:") + Pass(this)); }
  void OnZoomInMenu() { Log(std::string("view32809:") + Pass(this)); }
  void OnCmd101() {
    Log(std::string("view101:") + Pass(this));
    if (IsPreCall()) static_cast<CPIView*>(GetPlugInFor())->SuppressThisMessage(true);
  }
  BOOL OnCmd103(UINT) { return IsPreCall(); }
  BOOL OnMouseWheel(UINT, short delta, CPoint) {
    Log(std::string("wheel:") + Pass(this) + ":" + std::to_string(delta));
    return IsPreCall();
  }
  LRESULT OnRegistered(WPARAM w, LPARAM) {
    Log(std::string("registered:") + Pass(this));
    return static_cast<LRESULT>(w) * 2;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CViewPlugMap, CPlugInMap)
BEGIN_MESSAGE_MAP(CViewPlugMap, CPlugInMap)
ON_COMMAND(100, OnCmd100)
ON_COMMAND(32809, OnZoomInMenu)
ON_COMMAND(101, OnCmd101)
ON_COMMAND_EX(103, OnCmd103)
ON_WM_MOUSEWHEEL()
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
END_MESSAGE_MAP()

// Names the view class in other letter case: never bound.
class CWrongCaseMap : public CViewPlugMap {
 public:
  const char* GetClass() override { return "cdraftonview"; }
  CPlugInMap* CreateMapObject() override { return new CWrongCaseMap; }
};

#ifndef TEST_PLUGIN_LEAN
// Extends the frame: commands 200 and 32809 (logged), 201 (destroys the frame in the pre pass), toolbars.
class CFramePlugMap : public CPlugInMap {
  DECLARE_DYNCREATE(CFramePlugMap)

 public:
  void Register() { AddObject(); }
  const char* GetClass() override { return "CMainFrame"; }
  CPlugInMap* CreateMapObject() override {
    Fault("CreateMapObject");
    return new CFramePlugMap;
  }
  void Free() override {
    Fault("Free");
    delete this;
  }
  void InsertToolBarEx() override {
    Fault("InsertToolBarEx");
    Log("toolbar-insert");
  }
  void DockToolBar() override {
    Fault("DockToolBar");
    Log("toolbar-dock");
  }

  void OnCmd200() {
    Fault("Handler");
    Log(std::string("frame200:") + Pass(this));
  }
  void OnZoomInMenu() { Log(std::string("frame32809:") + Pass(this)); }
  void OnCmd201() {
    Log(std::string("frame201:") + Pass(this));
    if (IsPreCall()) static_cast<CWnd*>(GetPlugInFor())->DestroyWindow();
  }
  LRESULT OnUser40A(WPARAM, LPARAM) {
    Fault("WindowHandler");
    Log(std::string("frame40A:") + Pass(this));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CFramePlugMap, CPlugInMap)
BEGIN_MESSAGE_MAP(CFramePlugMap, CPlugInMap)
ON_COMMAND(200, OnCmd200)
ON_COMMAND(32809, OnZoomInMenu)
ON_COMMAND(201, OnCmd201)
ON_MESSAGE(0x40A, OnUser40A)
END_MESSAGE_MAP()

// Extends the document: command 300 (logged), 301 (deletes the document in the pre pass).
class CDocPlugMap : public CPlugInMap {
 public:
  void Register() { AddObject(); }
  const char* GetClass() override { return "CDraftonDoc"; }
  CPlugInMap* CreateMapObject() override { return new CDocPlugMap; }
  void OnCmd300() { Log(std::string("doc300:") + Pass(this)); }
  void OnCmd301() {
    Log(std::string("doc301:") + Pass(this));
    if (IsPreCall()) delete GetPlugInFor();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDocPlugMap, CPlugInMap)
ON_COMMAND(300, OnCmd300)
ON_COMMAND(301, OnCmd301)
END_MESSAGE_MAP()

class CAppPlugMap : public CPlugInMap {
 public:
  void Register() { AddObject(); }
  const char* GetClass() override { return "CDraftonApp"; }
  CPlugInMap* CreateMapObject() override { return new CAppPlugMap; }
};
#endif

namespace {
struct Prototypes {
  CViewPlugMap view;
  CWrongCaseMap wrongCase;
#ifndef TEST_PLUGIN_LEAN
  CFramePlugMap frame;
  CDocPlugMap doc;
  CAppPlugMap app;
#endif
  Prototypes() {
    Fault("Load");
    view.Register();
    wrongCase.Register();
#ifndef TEST_PLUGIN_LEAN
    frame.Register();
    doc.Register();
    app.Register();
#endif
  }
  ~Prototypes() { Fault("Unload"); }
} g_prototypes;
}  // namespace

extern "C" {
#ifndef TEST_PLUGIN_LEAN
void InitialiseDLL(CWinApp*, PIInfoBlock* info) {
  Log("init:" + std::to_string(info->nPass));
  Fault("InitialiseDLL");
#ifdef TEST_PLUGIN_CRASH
  std::raise(SIGSEGV);
#endif
  if (info->nPass == 0) {
    info->nKind = 0;
    info->strExtension = L"TST";
    info->strDescription = L"Test format";
  }
}
#endif

void ReleaseDLL() {
  Fault("ReleaseDLL");
  Log("release");
}

const AFX_MSGMAP* GetPreMessageMap(LPCWSTR) {
  Fault("GetPreMessageMap");
  return nullptr;
}
const AFX_MSGMAP* GetPostMessageMap(LPCWSTR) {
  Fault("GetPostMessageMap");
  return nullptr;
}

void MergeMenu(CPISMainFrame* frame) {
  Fault("MergeMenu");
  CMenu bar;
  bar.CreateMenu();
  CMenu file;
  file.CreatePopupMenu();
  file.AppendMenu(MF_STRING, 40001, L"Test &Import");
  CMenu tools;
  tools.CreatePopupMenu();
  tools.AppendMenu(MF_STRING, 40002, L"Test Tool");
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), L"&File");
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(tools.Detach()), L"Tools");
  Log(PIMergeMenu(frame->GetMenu(), &bar, true) ? "menu-merged" : "menu-failed");
}

void MergeAccelerator(CPISMainFrame* frame) {
  Fault("MergeAccelerator");
  ACCEL mine[3] = {{FVIRTKEY | FCONTROL, 'T', 40001}, {FVIRTKEY, 0x70, 40002}, {0, '.', 40003}};
  HACCEL table = CreateAcceleratorTableW(mine, 3);
  Log(PIMergeAccelerator(frame->m_hAccelTable, table) ? "accel-merged" : "accel-failed");
  DestroyAcceleratorTable(table);
}

#ifndef TEST_PLUGIN_LEAN
// Ordinal 1 names FileExport.
extern const char* const ExportOrdinals[] = {"FileExport", nullptr};

void FileImport(CString path, CPtrList*) {
  Fault("FileImport");
  Log("import:" + path.ToUtf8());
}
void FileExport(CString path) {
  Fault("FileExport");
  Log("export:" + path.ToUtf8());
}
#endif
}
