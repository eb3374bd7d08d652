#include "platform/win/FileReplace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::win {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder's entry for the rename must reach the disk too, or a crash may bring the old file
// back. Some file systems refuse to sync a folder; the file itself is synced already.
void SyncFolder(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

// A save in progress writes its file without pause; one of the old naming (which names no
// process) untouched this long was left by a save that never finished.
constexpr time_t kAbandonedAfterSeconds = 60 * 60;

}  // namespace

void RemoveStaleFilesBeside(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string prefix = "." + name + ".", suffix = ".part";
  DIR* dir = ::opendir(FolderOf(target).c_str());
  if (!dir) return;
  const uid_t me = ::geteuid();
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.size() <= prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    struct stat st;
    // Only a plain file of this user: never a link, a folder or someone else's file.
    if (::fstatat(::dirfd(dir), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != me)
      continue;
    const size_t dash = middle.find('-');
    bool stale = false;
    if (dash != std::string::npos) {
      // "<pid>-<n>": stale once that process is gone (a process of another user still counts).
      const std::string pid = middle.substr(0, dash);
      if (!AllDigits(pid) || !AllDigits(middle.substr(dash + 1))) continue;
      const long n = std::strtol(pid.c_str(), nullptr, 10);
      stale = n > 0 && n != long(::getpid()) && ::kill(pid_t(n), 0) != 0 && errno == ESRCH;
    } else if (AllDigits(middle)) {
      stale = now - st.st_mtime > kAbandonedAfterSeconds;
    }
    if (stale) (void)::unlinkat(::dirfd(dir), entry.c_str(), 0);
  }
  ::closedir(dir);
}

std::string ResolveReplaceTarget(const std::string& target) {
  std::string path = target;
  // A chain of links is followed a few steps; a loop ends as the path it reached.
  for (int hops = 0; hops < 16; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) break;
    std::string link(buf, size_t(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  return path;
}

int CreateFileBeside(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target);
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  // What an earlier save of this target left when its process ended mid-write goes first.
  RemoveStaleFilesBeside(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The writing process is named, so that a later save can tell a file that is still being
    // written from one left behind.
    tempPath = folder + "/." + name + "." + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1)) + ".part";
    // O_EXCL: never write into a file someone else made under that name.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      tempPath.clear();
      return -1;
    }
    // The replaced file keeps its permissions; when that is not allowed the defaults stay.
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);
    return fd;
  }
  tempPath.clear();
  errno = EEXIST;
  return -1;
}

int ReplaceWithFile(int fd, const std::string& tempPath, const std::string& target) {
  int err = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  // A close can report a write that failed late (network and full file systems).
  if (::close(fd) != 0 && errno != EINTR && err == 0) err = errno;
  if (err == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tempPath.c_str());
    return err;
  }
  SyncFolder(target);
  return 0;
}

void DiscardFileBeside(int fd, const std::string& tempPath) {
  if (fd >= 0) ::close(fd);
  if (!tempPath.empty()) ::unlink(tempPath.c_str());
}

int WriteFileReplacing(const std::string& target, const void* data, size_t size) {
  const std::string real = ResolveReplaceTarget(target);
  std::string temp;
  const int fd = CreateFileBeside(real, temp);
  if (fd < 0) return errno;
  const auto* p = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      DiscardFileBeside(fd, temp);
      return err;
    }
    done += size_t(n);
  }
  return ReplaceWithFile(fd, temp, real);
}

}  // namespace velmora::win
