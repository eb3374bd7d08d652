// The record of the program's calls into plug-in modules. Every call the host makes into a
// module (loading it, its exports, its message maps' handlers and toolbars, releasing and
// unloading it) names the module and the entry while it runs, in a file of this run that the
// run keeps locked. A later start that can take the lock of such a file knows its run is over;
// when the file still names a module, that module took the run down (or did not return and was
// ended), and it is skipped until its file is removed or changed. While the program starts and
// ends, a call that does not return within the hang limit ends the process: a start begins
// again in the same process when the program asked for that, and that start names the module.
// The host calls modules from one thread.
#pragma once

#include "sockwell/PlugInCheck.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sockwell {

// Where in a module the program was.
enum class ModuleEntry : int32_t {
  kNone = 0,
  kLoad,  // its constructors, while the loader maps it
  kInitialise,
  kRelease,
  kMergeMenu,
  kMergeAccelerator,
  kPreMessageMap,
  kPostMessageMap,
  kImport,
  kExport,
  kHandler,    // a message handler of one of its maps
  kToolBar,    // making or docking its toolbars
  kMapObject,  // naming, copying or releasing one of its maps
  kUnload,     // its destructors, while the loader unmaps it
};
// The place in words ("in its MergeMenu", "while it was being loaded"); empty for kNone.
std::wstring DescribeEntry(ModuleEntry entry);

// A module an earlier run's record blamed, and how.
struct SkippedModule {
  ModuleFile file;
  ModuleEntry entry = ModuleEntry::kNone;  // kNone when the record did not say
  int32_t hungMs = 0;  // the limit it did not return within (the run was ended); 0: it crashed
};

// When calls are watched for a hang: at start and at exit nothing else can end a call that does
// not return (the program shows no window that could be closed).
enum class WatchPhase { kNone, kStart, kExit };

// How long a watched call may take: 6 s by default, so that a start waiting on a module is
// ended and started again within 15 s on a busy machine.
std::chrono::milliseconds PlugInHangLimit();
void SetPlugInHangLimit(std::chrono::milliseconds limit);
// Whether a start that was ended for a hang begins again in the same process (the program's
// choice: a host inside a test ends instead).
void SetRestartAfterHungStart(bool restart);

class CPlugInCallRecord {
 public:
  // Reads what ended runs left in the record folder (the user's configuration folder): their
  // blamed modules join the skip list, which keeps a module until its file changes. The record
  // of this run is made when the first module is enlisted. Calls go to the newest record alive.
  CPlugInCallRecord();
  // Ends the watch and removes this run's record.
  ~CPlugInCallRecord();
  CPlugInCallRecord(const CPlugInCallRecord&) = delete;
  CPlugInCallRecord& operator=(const CPlugInCallRecord&) = delete;

  static CPlugInCallRecord* Current();
  static std::string Folder();

  // The skip-list entry of the module file at path, or null when it may be loaded.
  const SkippedModule* Skipped(const std::string& path) const;
  // The run's number for the module file at path (the same file always gets the same number);
  // -1 when the file cannot be examined.
  int Enlist(const std::string& path);
  // The module loaded from enlisted file id has that handle.
  void Bind(int id, const void* handle);
  // The number of the module with that handle, or -1.
  int IdOf(const void* handle) const;
  // Objects of a module (its message maps): owner numbers by object address.
  void Own(const void* object, int id);
  int OwnerOf(const void* object) const;
  void Disown(const void* object);
  // The module in hand now, or -1.
  int InHand() const;

  // Starts (or ends, with kNone) watching calls for a hang.
  void Watch(WatchPhase phase);

  // Used by CModuleCall: the module and entry in hand from now on; Leave puts back the ones
  // Enter replaced.
  struct Saved {
    int32_t id, entry;
  };
  Saved Enter(int id, ModuleEntry entry);
  void Leave(const Saved& saved);

 private:
  // The first page of the record file, shared with the file: plain stores reach the file
  // without a call and outlive the process.
  struct Head {
    char magic[8];
    std::atomic<int32_t> inHand;
    std::atomic<int32_t> entry;
    std::atomic<int32_t> hungMs;
  };
  struct Module {
    ModuleFile file;
    bool onRecord = false;  // its line is in the record file
  };
  bool MakeFile();
  void ReadEndedRuns(bool& changed);
  void StopWatch();
  void WatchLoop();
  void Ended();

  std::string m_dir;
  std::string m_file;  // this run's record
  int m_fd = -1;
  Head* m_head = nullptr;
  Head m_memHead{};  // where the record lives without a file
  int64_t m_end = 0;  // where the next module line goes
  std::vector<SkippedModule> m_skip;
  std::vector<Module> m_modules;
  std::vector<std::pair<const void*, int>> m_handles;
  std::unordered_map<const void*, int> m_owners;
  CPlugInCallRecord* m_previous = nullptr;

  // The outermost call in progress, for the watch.
  int m_depth = 0;
  std::atomic<int64_t> m_outerSince{0};  // monotonic nanoseconds; 0 with no call in progress
  std::atomic<int32_t> m_outerId{-1}, m_outerEntry{0};

  std::thread m_watch;
  std::mutex m_watchMutex;
  std::condition_variable m_watchWake;
  WatchPhase m_phase = WatchPhase::kNone;
  bool m_stopWatch = false;
  std::vector<std::string> m_argv;  // this process's command line, for a start begun again
};

// The module (by its number in the current record) and entry in hand while this lives; nothing
// for -1 or without a record.
class CModuleCall {
 public:
  CModuleCall(int id, ModuleEntry entry);
  ~CModuleCall();
  CModuleCall(const CModuleCall&) = delete;
  CModuleCall& operator=(const CModuleCall&) = delete;

  // Numbers in the current record, -1 without one.
  static int IdOf(const void* handle);
  static int OwnerOf(const void* object);

 private:
  CPlugInCallRecord* m_record;
  CPlugInCallRecord::Saved m_saved{-1, 0};
};

}  // namespace sockwell
