/*
 * Decides whether a plug-in module file may be loaded, and records which file a module is.
 * WhyNotPlugIn returns a reason to refuse, or an empty string to allow. It checks the name first,
 * then examines the file without following links. A symbolic link is replaced by the file it
 * resolves to, which must pass the folder and name checks before the regular-file and ownership
 * checks apply to it. IdentifyModule follows links and keeps the file's device, inode, size,
 * nanosecond modification time and resolved path.
 */
#include "sockwell/PlugInCheck.h"

#include "platform/win/FileTrust.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <strings.h>

namespace sockwell {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // With no slash the folder is ".", and with only a leading slash it is "/": "a.vpf" gives ".",
  // "/a.vpf" gives "/", "d/a.vpf" gives "d".
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Without a slash, npos + 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool ModuleName(const std::string& name) {
  auto endsIn = [&name](const char* ext) {
    // The name must be longer than four characters and the match ignores case, so "A.VPF" passes
    // while a bare ".vpf" does not.
    return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ext) == 0;
  };
  return endsIn(".vpf") || endsIn(".mlp");
}

}  // namespace

std::wstring WhyNotPlugIn(const std::string& path, std::string* load) {
  if (load) load->clear();
  const std::string name = NameOf(path);
  if (!name.empty() && name[0] == '.') return L"it is a hidden file";
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return L"it cannot be examined";
  std::string file = path;
  if (S_ISLNK(st.st_mode)) {
    // What the link names is what would run: that file must pass as a module of its own.
    file = RealPath(path);
    if (file.empty()) return L"it is a symbolic link to nothing";
    // Both folders are resolved, so "./m.vpf" and "m.vpf" compare alike. A link folder that cannot
    // be resolved gives an empty string, which never equals an absolute folder, so the link is
    // refused.
    if (FolderOf(file) != RealPath(FolderOf(path))) return L"it is a symbolic link to a file outside the program's folder";
    const std::string target = NameOf(file);
    if (!target.empty() && target[0] == '.') return L"it is a symbolic link to a hidden file";
    if (!ModuleName(target)) return L"it is a symbolic link to a file that is not a plug-in module";
    // The target is examined again so that the regular-file and ownership checks judge the target
    // rather than the link.
    if (::lstat(file.c_str(), &st) != 0) return L"it cannot be examined";
  }
  if (!S_ISREG(st.st_mode)) return L"it is not a regular file";
  std::wstring why = velmora::win::UntrustedOwnership(st);
  // On refusal load stays as it was cleared on entry, so it is empty.
  if (why.empty() && load) *load = file;
  return why;
}

bool IdentifyModule(const std::string& path, ModuleFile& out) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = static_cast<uint64_t>(st.st_size);
  // For example, 2 s and 5 ns give 2000000005.
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const std::string real = RealPath(path);
  out.path = real.empty() ? path : real;
  return true;
}

}  // namespace sockwell
