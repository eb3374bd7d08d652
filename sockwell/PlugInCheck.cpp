#include "sockwell/PlugInCheck.h"

#include "platform/win/FileReplace.h"
#include "platform/win/FileTrust.h"
#include "platform/win/Profile.h"
#include "platform/win/Utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace sockwell {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Records hold paths as hexadecimal, so that any byte of a file name survives a line.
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
  s << m.dev << ' ' << m.ino << ' ' << m.size << ' ' << m.mtimeNs << ' ' << Hex(m.path) << '\n';
  return s.str();
}

// The modules listed in a record; lines that do not read are passed over.
std::vector<ModuleFile> ParseLines(const std::string& text) {
  std::vector<ModuleFile> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ModuleFile m;
    std::string hex;
    if (ls >> m.dev >> m.ino >> m.size >> m.mtimeNs >> hex && Unhex(hex, m.path)) out.push_back(m);
  }
  return out;
}

// A record file's bytes, when it is small enough to be one of ours.
bool ReadSmall(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 1 << 20;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    out.resize(got);
  }
  ::close(fd);
  return ok;
}

bool ProcessGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

constexpr char kLoadingPrefix[] = "loading-";
constexpr char kSkipList[] = "skipped";

}  // namespace

std::wstring WhyNotPlugIn(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (!name.empty() && name[0] == '.') return L"it is a hidden file";
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return L"it cannot be examined";
  if (S_ISLNK(st.st_mode)) {
    const std::string target = RealPath(path);
    if (target.empty()) return L"it is a symbolic link to nothing";
    if (FolderOf(target) != RealPath(FolderOf(path))) return L"it is a symbolic link to a file outside the program's folder";
    if (::stat(path.c_str(), &st) != 0) return L"it cannot be examined";
  }
  if (!S_ISREG(st.st_mode)) return L"it is not a regular file";
  return velmora::win::UntrustedOwnership(st);
}

bool IdentifyModule(const std::string& path, ModuleFile& out) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = static_cast<uint64_t>(st.st_size);
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.path = path;
  return true;
}

std::string CPlugInLoadRecord::Folder() {
  const std::wstring home = velmora::win::ConfigHome();
  return home.empty() ? std::string() : velmora::win::ToUtf8(home, true) + "/velmora-plugins";
}

CPlugInLoadRecord::CPlugInLoadRecord() {
  m_dir = Folder();
  if (m_dir.empty()) return;
  ::mkdir(FolderOf(m_dir).c_str(), 0700);
  ::mkdir(m_dir.c_str(), 0700);
  // Only a folder of the user's own is trusted to say which module to skip.
  struct stat st{};
  if (::lstat(m_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !velmora::win::UntrustedOwnership(st).empty()) {
    m_dir.clear();
    return;
  }
  std::string text;
  if (ReadSmall(m_dir + "/" + kSkipList, text)) m_skip = ParseLines(text);
  bool changed = false;
  // A start whose process is gone while its record names a module was taken down by it.
  if (DIR* d = ::opendir(m_dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind(kLoadingPrefix, 0) != 0) continue;
      char* end = nullptr;
      const long pid = std::strtol(name.c_str() + sizeof kLoadingPrefix - 1, &end, 10);
      if (!end || *end || !ProcessGone(pid)) continue;
      const std::string file = m_dir + "/" + name;
      if (ReadSmall(file, text))
        for (const ModuleFile& m : ParseLines(text)) {
          m_skip.push_back(m);
          changed = true;
        }
      ::unlink(file.c_str());
    }
    ::closedir(d);
  }
  // A module removed or changed since leaves the list.
  std::vector<ModuleFile> kept;
  for (const ModuleFile& m : m_skip) {
    ModuleFile now;
    bool dup = false;
    for (const ModuleFile& k : kept) dup = dup || k.SameFile(m);
    if (!dup && IdentifyModule(m.path, now) && now.SameFile(m)) kept.push_back(m);
    else changed = true;
  }
  m_skip.swap(kept);
  if (changed) {
    std::string out;
    for (const ModuleFile& m : m_skip) out += Line(m);
    velmora::win::WriteFileReplacing(m_dir + "/" + kSkipList, out.data(), out.size());
  }
}

CPlugInLoadRecord::~CPlugInLoadRecord() { Done(); }

bool CPlugInLoadRecord::Skipped(const std::string& path) const {
  ModuleFile now;
  if (m_skip.empty() || !IdentifyModule(path, now)) return false;
  for (const ModuleFile& m : m_skip)
    if (m.SameFile(now)) return true;
  return false;
}

void CPlugInLoadRecord::InHand(const std::string& path) {
  if (m_dir.empty()) return;
  ModuleFile m;
  if (!IdentifyModule(path, m)) return;
  if (m_fd < 0) {
    m_mine = m_dir + "/" + kLoadingPrefix + std::to_string(::getpid());
    m_fd = ::open(m_mine.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) return;
  }
  // Not synced: the record has to outlive the process, not the machine.
  const std::string line = Line(m);
  if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
    return;
}

void CPlugInLoadRecord::Done() {
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
  ::unlink(m_mine.c_str());
}

}  // namespace sockwell
