/*
 * Keeps, in a small file per run in the user's configuration folder, which plug-in module and
 * which entry the host is in now, so that a later start can tell which module an ended run was
 * inside and skip it. The constructor reads and removes the files of runs whose lock it can take,
 * adds the modules they blame to the skip list and drops entries whose file has changed. Enlist
 * makes this run's file on first use and appends one numbered line per module. CModuleCall
 * brackets each call with Enter and Leave, which store module and entry in the file's mapped head
 * page. The thread started by Watch ends the process, or executes it again, when the outermost
 * call outlasts the hang limit.
 */
#include "sockwell/PlugInCalls.h"

#include "platform/win/FileReplace.h"
#include "platform/win/FileTrust.h"
#include "platform/win/Profile.h"
#include "platform/win/Utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

namespace sockwell {

namespace {

// The record file: a page whose start holds the module and entry in hand, then a line per
// enlisted module. Skip-list lines carry the module, then how it was blamed.
constexpr char kMagic[8] = {'V', 'L', 'M', 'C', 'A', 'L', 'L', '1'};
// Size of the head page: module lines start at this offset, and Blamed ignores any file shorter
// than this.
constexpr int64_t kHeadBytes = 4096;
// Largest record or skip list ReadAll accepts; also the cap on the command line gathered by
// CommandLine.
constexpr size_t kMaxRecordBytes = size_t(1) << 20;
constexpr char kRecordPrefix[] = "calls-";
// A record is made under this prefix and renamed to the calls- prefix only once it is locked and
// filled in; ReadEndedRuns removes unlocked files of both kinds but reads only calls- files.
constexpr char kNewPrefix[] = ".new-";
constexpr char kSkipList[] = "skipped";

// Head lives in a shared mapping that another process reads after this one is gone, so each
// counter must be a plain lock-free 4-byte word.
static_assert(sizeof(std::atomic<int32_t>) == 4 && std::atomic<int32_t>::is_always_lock_free);

// Newest live record; older ones are reached through each record's m_previous.
CPlugInCallRecord* g_current = nullptr;
std::atomic<int64_t> g_hangLimitMs{6000};
std::atomic<bool> g_restart{false};

int64_t Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  // Monotonic nanoseconds, so a change of the wall clock neither shortens nor lengthens a watched
  // call.
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Paths as hexadecimal, so that any byte of a file name survives a line.
std::string Hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
bool Unhex(const std::string& h, std::string& out) {
  // Odd lengths and any character outside 0-9 and a-f, upper case included, fail; the caller then
  // passes over the whole line.
  if (h.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < h.size(); i += 2) {
    auto val = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    const int a = val(h[i]), b = val(h[i + 1]);
    if (a < 0 || b < 0) return false;
    out += static_cast<char>(a * 16 + b);
  }
  return true;
}

std::string Line(const ModuleFile& m) {
  std::ostringstream s;
  // Fields are separated by spaces with the path last; ReadLine reads them back in the same order.
  s << m.dev << ' ' << m.ino << ' ' << m.size << ' ' << m.mtimeNs << ' ' << Hex(m.path);
  return s.str();
}
bool ReadLine(std::istringstream& ls, ModuleFile& m) {
  std::string hex;
  return ls >> m.dev >> m.ino >> m.size >> m.mtimeNs >> hex && Unhex(hex, m.path);
}

ModuleEntry EntryFrom(int32_t v) {
  // Values outside 1..kUnload, as from a damaged file, read as kNone, which DescribeEntry turns
  // into an empty place.
  return v > 0 && v <= static_cast<int32_t>(ModuleEntry::kUnload) ? static_cast<ModuleEntry>(v) : ModuleEntry::kNone;
}

// The skip list; lines that do not read are passed over (lines of earlier versions end after
// the path).
std::vector<SkippedModule> ParseSkipList(const std::string& text) {
  std::vector<SkippedModule> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    SkippedModule s;
    if (!ReadLine(ls, s.file)) continue;
    int32_t entry = 0, hungMs = 0;
    // A line with only the five file fields keeps entry kNone and hungMs 0; a negative hungMs is
    // raised to 0, which reads as a crash.
    if (ls >> entry >> hungMs) {
      s.entry = EntryFrom(entry);
      s.hungMs = std::max(hungMs, 0);
    }
    out.push_back(s);
  }
  return out;
}

bool ReadAll(int fd, std::string& out) {
  struct stat st{};
  // Only regular files up to kMaxRecordBytes are read; a short read ends the loop and the string
  // is cut to what arrived, which still counts as success.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(kMaxRecordBytes)) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return true;
}

bool ReadSmall(const std::string& path, std::string& out) {
  // O_NOFOLLOW refuses a symbolic link in place of the file; O_NONBLOCK keeps the open from
  // waiting on a FIFO, which ReadAll then rejects as not regular.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  const bool ok = ReadAll(fd, out);
  ::close(fd);
  return ok;
}

// The module an ended run's record names as in hand, if any.
bool Blamed(const std::string& bytes, SkippedModule& out) {
  if (bytes.size() < size_t(kHeadBytes) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  // After the magic come three 32-bit words: the module id in hand, the entry, and the hang limit
  // (0 for a crash).
  int32_t head[3];
  std::memcpy(head, bytes.data() + sizeof kMagic, sizeof head);
  // A negative id means the run was outside every module when it ended, so nothing is blamed.
  if (head[0] < 0) return false;
  std::istringstream in(bytes.substr(size_t(kHeadBytes)));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    int32_t id = -1;
    ModuleFile m;
    // Only the line with the head's id counts; if that line never reached the file, no module is
    // blamed.
    if (!(ls >> id) || id != head[0] || !ReadLine(ls, m)) continue;
    out.file = m;
    out.entry = EntryFrom(head[1]);
    out.hungMs = std::max(head[2], 0);
    return true;
  }
  return false;
}

// What a start begun again needs, made before any hang: the command line it was started with.
std::vector<std::string> CommandLine() {
  std::string bytes;
  std::vector<std::string> out;
  // /proc files report no size: read by pieces.
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  // Reading stops at end of file, on an error, or once kMaxRecordBytes or more are gathered.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && bytes.size() < kMaxRecordBytes;) bytes.append(buf, size_t(n));
  ::close(fd);
  // Arguments are split at each NUL; a last one without a closing NUL is kept as well.
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find('\0', at);
    out.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Nothing but the standard streams goes over into the program started again: windows and
// connections of the ended start go with it.
void CloseOnExecAbove2() {
#ifdef SYS_close_range
  constexpr unsigned kCloseRangeCloexec = 1u << 2;
  // close_range with its close-on-exec flag marks every descriptor from 3 up in one call; when the
  // call fails, each entry of /proc/self/fd is marked instead, except the listing's own
  // descriptor.
  if (::syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec) == 0) return;
#endif
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d)) {
      const int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != ::dirfd(d)) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::closedir(d);
  }
}

}  // namespace

std::wstring DescribeEntry(ModuleEntry entry) {
  switch (entry) {
    // Callers leave an empty place out of their messages.
    case ModuleEntry::kNone: return {};
    case ModuleEntry::kLoad: return L"while it was being loaded";
    case ModuleEntry::kInitialise: return L"in its InitialiseDLL";
    case ModuleEntry::kRelease: return L"in its ReleaseDLL";
    case ModuleEntry::kMergeMenu: return L"in its MergeMenu";
    case ModuleEntry::kMergeAccelerator: return L"in its MergeAccelerator";
    case ModuleEntry::kPreMessageMap: return L"in its GetPreMessageMap";
    case ModuleEntry::kPostMessageMap: return L"in its GetPostMessageMap";
    case ModuleEntry::kImport: return L"in its FileImport";
    case ModuleEntry::kExport: return L"in its FileExport";
    case ModuleEntry::kHandler: return L"in a message handler of its maps";
    case ModuleEntry::kToolBar: return L"while making or docking its toolbars";
    case ModuleEntry::kMapObject: return L"while one of its message maps was made or released";
    case ModuleEntry::kUnload: return L"while it was being unloaded";
  }
  return {};
}

std::chrono::milliseconds PlugInHangLimit() { return std::chrono::milliseconds(g_hangLimitMs.load()); }
void SetPlugInHangLimit(std::chrono::milliseconds limit) { g_hangLimitMs.store(limit.count()); }
void SetRestartAfterHungStart(bool restart) { g_restart.store(restart); }

std::string CPlugInCallRecord::Folder() {
  const std::wstring home = velmora::win::ConfigHome();
  // Empty when the configuration home is unknown; the record then works in memory only and reads
  // and writes no files.
  return home.empty() ? std::string() : velmora::win::ToUtf8(home, true) + "/velmora-plugins";
}

CPlugInCallRecord* CPlugInCallRecord::Current() { return g_current; }

CPlugInCallRecord::CPlugInCallRecord() {
  std::memcpy(m_memHead.magic, kMagic, sizeof kMagic);
  m_memHead.inHand.store(-1);
  // Until MakeFile maps a page, Enter and Leave write into m_memHead, so CModuleCall behaves the
  // same with or without a file.
  m_head = &m_memHead;
  m_previous = g_current;
  g_current = this;
  m_dir = Folder();
  if (m_dir.empty()) return;
  const size_t slash = m_dir.find_last_of('/');
  // The parent is made first because mkdir makes one level only; failures, such as a folder that
  // already exists, are ignored here and caught by the lstat check.
  if (slash != std::string::npos && slash > 0) ::mkdir(m_dir.substr(0, slash).c_str(), 0700);
  ::mkdir(m_dir.c_str(), 0700);
  // Only a folder of the user's own is trusted to say which module to skip.
  struct stat st{};
  // lstat does not follow a link, so a link in place of the folder also leaves the record without
  // files.
  if (::lstat(m_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !velmora::win::UntrustedOwnership(st).empty()) {
    m_dir.clear();
    return;
  }
  std::string text;
  if (ReadSmall(m_dir + "/" + kSkipList, text)) m_skip = ParseSkipList(text);
  bool changed = false;
  // Ended runs are read before the pruning below, so a module blamed just now is also checked
  // against its file.
  ReadEndedRuns(changed);
  // A module removed or changed since leaves the list.
  std::vector<SkippedModule> kept;
  for (const SkippedModule& s : m_skip) {
    ModuleFile now;
    bool dup = false;
    for (const SkippedModule& k : kept) dup = dup || k.file.SameFile(s.file);
    // The first entry for a file is kept and later duplicates go, so two runs blaming one module
    // leave one line; an entry whose file is gone or no longer the same file is dropped.
    if (!dup && IdentifyModule(s.file.path, now) && now.SameFile(s.file)) kept.push_back(s);
    else changed = true;
  }
  m_skip.swap(kept);
  // The list is written again only when an entry was added or dropped.
  if (changed) {
    std::string out;
    for (const SkippedModule& s : m_skip)
      out += Line(s.file) + ' ' + std::to_string(static_cast<int32_t>(s.entry)) + ' ' + std::to_string(s.hungMs) + '\n';
    velmora::win::WriteFileReplacing(m_dir + "/" + kSkipList, out.data(), out.size());
  }
}

void CPlugInCallRecord::ReadEndedRuns(bool& changed) {
  DIR* d = ::opendir(m_dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const bool record = StartsWith(name, kRecordPrefix);
    if (!record && !StartsWith(name, kNewPrefix)) continue;
    const int fd = ::openat(::dirfd(d), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // The run holds its record's lock while it lives, and the system lets it go with the
    // process, whatever becomes of the process after (a zombie holds none) and whatever number
    // another process gets later. Without locks on this file system no run is judged ended.
    struct stat st{}, now{};
    // The non-blocking lock succeeds only when no live run holds it; comparing device and inode
    // ensures the name still leads to the file just locked rather than a replacement.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 ||
        ::fstatat(::dirfd(d), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != st.st_ino ||
        now.st_dev != st.st_dev) {
      ::close(fd);
      continue;
    }
    std::string bytes;
    SkippedModule blamed;
    if (record && ReadAll(fd, bytes) && Blamed(bytes, blamed)) {
      m_skip.push_back(blamed);
      changed = true;
    }
    ::unlinkat(::dirfd(d), name.c_str(), 0);
    ::close(fd);
  }
  ::closedir(d);
}

bool CPlugInCallRecord::MakeFile() {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Up to 8 names are tried; the tag joins the process number, a per-process counter and the
    // clock.
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
                            std::to_string(Now() % 1000000007);
    const std::string fresh = m_dir + "/" + kNewPrefix + tag, final = m_dir + "/" + kRecordPrefix + tag;
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      // O_EXCL makes creation fail on an existing name; that case tries the next name, any other
      // error gives up.
      if (errno == EEXIST) continue;
      return false;
    }
    // Without the lock a start would take this run for an ended one: then no file is kept.
    void* page = MAP_FAILED;
    if (::flock(fd, LOCK_EX) != 0 || ::ftruncate(fd, kHeadBytes) != 0 ||
        (page = ::mmap(nullptr, size_t(kHeadBytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) == MAP_FAILED) {
      ::unlink(fresh.c_str());
      ::close(fd);
      return false;
    }
    Head* head = new (page) Head;
    std::memcpy(head->magic, kMagic, sizeof kMagic);
    // ftruncate leaves the page zero-filled; the head is built in place and takes the module and
    // entry already in hand from m_memHead, so a call in progress while the file is made stays
    // recorded.
    head->entry.store(m_head->entry.load());
    head->hungMs.store(0);
    head->inHand.store(m_head->inHand.load());
    // A start that found the fresh file before it was locked took it for an ended run's and
    // removed it: then the rename finds nothing, and another name is tried.
    if (::rename(fresh.c_str(), final.c_str()) != 0) {
      const int err = errno;
      ::munmap(page, size_t(kHeadBytes));
      ::unlink(fresh.c_str());
      ::close(fd);
      if (err == ENOENT) continue;
      return false;
    }
    m_fd = fd;
    m_file = final;
    m_end = kHeadBytes;
    // From here on Enter and Leave store through the mapping, and module lines go after the head
    // page.
    m_head = head;
    return true;
  }
  return false;
}

CPlugInCallRecord::~CPlugInCallRecord() {
  StopWatch();
  if (m_fd >= 0) {
    ::unlink(m_file.c_str());
    ::munmap(static_cast<void*>(m_head), size_t(kHeadBytes));
    ::close(m_fd);
  }
  if (g_current == this) {
    g_current = m_previous;
  } else {
    // The record is unlinked from the chain wherever it sits, not only when it is the newest.
    for (CPlugInCallRecord* r = g_current; r; r = r->m_previous)
      if (r->m_previous == this) r->m_previous = m_previous;
  }
}

const SkippedModule* CPlugInCallRecord::Skipped(const std::string& path) const {
  ModuleFile now;
  // Null when the list is empty or the file cannot be examined; otherwise matched through SameFile
  // against the file now at path.
  if (m_skip.empty() || !IdentifyModule(path, now)) return nullptr;
  for (const SkippedModule& s : m_skip)
    if (s.file.SameFile(now)) return &s;
  return nullptr;
}

int CPlugInCallRecord::Enlist(const std::string& path) {
  ModuleFile m;
  if (!IdentifyModule(path, m)) return -1;
  // Enlisting runs under the watch mutex.
  std::lock_guard lock(m_watchMutex);
  for (size_t i = 0; i < m_modules.size(); ++i)
    if (m_modules[i].file.SameFile(m)) return static_cast<int>(i);
  const int id = static_cast<int>(m_modules.size());
  m_modules.push_back({m, false});
  // The file is made with the first new module; when MakeFile fails, it is tried again with the
  // next new module.
  if (m_fd < 0 && !m_dir.empty()) MakeFile();
  if (m_fd >= 0) {
    // Not synced: the record has to outlive the process, not the machine.
    const std::string line = std::to_string(id) + ' ' + Line(m) + '\n';
    if (::pwrite(m_fd, line.data(), line.size(), off_t(m_end)) == ssize_t(line.size())) {
      m_end += int64_t(line.size());
      // Set only after the whole line was written: a module without its line cannot be blamed by a
      // later start, and Ended does not start again for it.
      m_modules.back().onRecord = true;
    }
  }
  return id;
}

void CPlugInCallRecord::Bind(int id, const void* handle) {
  if (id < 0 || !handle) return;
  for (auto& h : m_handles)
    if (h.first == handle) {
      // A handle that is reused points from now on at the new module's number.
      h.second = id;  // a new module where an unloaded one was
      return;
    }
  m_handles.emplace_back(handle, id);
}

int CPlugInCallRecord::IdOf(const void* handle) const {
  if (!handle) return -1;
  for (const auto& h : m_handles)
    if (h.first == handle) return h.second;
  return -1;
}

void CPlugInCallRecord::Own(const void* object, int id) {
  if (!object) return;
  // A negative id removes the object's entry instead of storing it.
  if (id < 0) m_owners.erase(object);
  else m_owners[object] = id;
}

int CPlugInCallRecord::OwnerOf(const void* object) const {
  const auto it = m_owners.find(object);
  return it == m_owners.end() ? -1 : it->second;
}

void CPlugInCallRecord::Disown(const void* object) { m_owners.erase(object); }

int CPlugInCallRecord::InHand() const { return m_head->inHand.load(); }

CPlugInCallRecord::Saved CPlugInCallRecord::Enter(int id, ModuleEntry entry) {
  // Saved keeps what was in hand before, so a nested call puts the outer module back on Leave.
  const Saved saved{m_head->inHand.load(std::memory_order_relaxed), m_head->entry.load(std::memory_order_relaxed)};
  m_head->entry.store(static_cast<int32_t>(entry));
  m_head->inHand.store(id);
  // Only the outermost call, depth 0 to 1, starts the hang clock: a handler that calls into
  // another module keeps the first module's id and starting time.
  if (m_depth++ == 0) {
    m_outerId.store(id);
    m_outerEntry.store(static_cast<int32_t>(entry));
    m_outerSince.store(Now());
  }
  return saved;
}

void CPlugInCallRecord::Leave(const Saved& saved) {
  // Relies on Leave running in the reverse order of Enter, which CModuleCall's scope gives.
  m_head->inHand.store(saved.id);
  m_head->entry.store(saved.entry);
  if (--m_depth == 0) m_outerSince.store(0);
}

void CPlugInCallRecord::Watch(WatchPhase phase) {
  if (phase == WatchPhase::kNone) {
    StopWatch();
    return;
  }
  // The command line is captured once, at the first kStart while restarts are allowed.
  if (phase == WatchPhase::kStart && g_restart.load() && m_argv.empty()) m_argv = CommandLine();
  {
    std::lock_guard lock(m_watchMutex);
    m_phase = phase;
  }
  // A phase change keeps a running thread; a new one starts only when none is joinable.
  if (!m_watch.joinable()) {
    m_stopWatch = false;
    m_watch = std::thread(&CPlugInCallRecord::WatchLoop, this);
  }
}

void CPlugInCallRecord::StopWatch() {
  if (!m_watch.joinable()) return;
  {
    std::lock_guard lock(m_watchMutex);
    // The flag is set under the mutex and the loop woken, so join returns at the next wakeup
    // rather than after the full wait.
    m_stopWatch = true;
    m_phase = WatchPhase::kNone;
  }
  m_watchWake.notify_all();
  m_watch.join();
}

void CPlugInCallRecord::WatchLoop() {
  std::unique_lock lock(m_watchMutex);
  while (!m_stopWatch) {
    // The wait releases the mutex; with the 6000 ms limit, a call begun at time t is ended between
    // 6.0 and about 6.1 s later.
    m_watchWake.wait_for(lock, std::chrono::milliseconds(100));
    const int64_t since = m_outerSince.load();
    if (m_stopWatch || since == 0) continue;
    const int64_t limit = g_hangLimitMs.load() * 1000000;
    if (Now() - since >= limit) Ended();
  }
}

void CPlugInCallRecord::Ended() {
  // The outermost call is the one that has not returned; the record names it as hung, and the
  // process ends here (the thread in the module cannot be stopped any other way).
  const int id = m_outerId.load();
  const auto entry = static_cast<ModuleEntry>(m_outerEntry.load());
  // The outer call and a non-zero hungMs go into the head, so the next start reports a hang rather
  // than a crash.
  m_head->entry.store(static_cast<int32_t>(entry));
  m_head->inHand.store(id);
  m_head->hungMs.store(static_cast<int32_t>(std::clamp<int64_t>(g_hangLimitMs.load(), 1, INT32_MAX)));
  const bool known = id >= 0 && static_cast<size_t>(id) < m_modules.size();
  // A new start only for a hang during start, with restarts allowed, a module whose line is on the
  // record, and a captured command line.
  const bool again = m_phase == WatchPhase::kStart && g_restart.load() && known && m_modules[size_t(id)].onRecord &&
                     !m_argv.empty();
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", static_cast<double>(g_hangLimitMs.load()) / 1000.0);
  const std::string text = "Velmora: the plug-in module \"" + (known ? m_modules[size_t(id)].file.path : std::string("?")) +
                           "\" did not return " + velmora::win::ToUtf8(DescribeEntry(entry)) + " within " + limit + " s; " +
                           (again ? "the program starts again without it.\n" : "the program is ended.\n");
  (void)!::write(2, text.data(), text.size());
  if (again) {
    std::vector<char*> argv;
    for (std::string& a : m_argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    // m_fd was opened with O_CLOEXEC, so the exec closes it and frees its lock; the new start then
    // finds this run ended and blames the module.
    CloseOnExecAbove2();
    ::execv("/proc/self/exe", argv.data());
  }
  ::_exit(EXIT_FAILURE);
}

CModuleCall::CModuleCall(int id, ModuleEntry entry)
    : m_record(id >= 0 ? CPlugInCallRecord::Current() : nullptr) {
  if (m_record) m_saved = m_record->Enter(id, entry);
}

CModuleCall::~CModuleCall() {
  if (m_record) m_record->Leave(m_saved);
}

int CModuleCall::IdOf(const void* handle) {
  const CPlugInCallRecord* r = CPlugInCallRecord::Current();
  // Looks the handle up in the newest live record.
  return r ? r->IdOf(handle) : -1;
}

int CModuleCall::OwnerOf(const void* object) {
  const CPlugInCallRecord* r = CPlugInCallRecord::Current();
  return r ? r->OwnerOf(object) : -1;
}

}  // namespace sockwell
