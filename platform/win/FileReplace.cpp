#include "platform/win/FileReplace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// What this program's temporaries are called: ".<name>.velmora-<pid>-<n>.part".
constexpr char kTempTag[] = ".velmora-";
constexpr char kTempSuffix[] = ".part";

// One of this program's temporaries, and the process number in its name.
bool IsOurTemporary(const std::string& entry, long& pid) {
  const size_t suffix = sizeof kTempSuffix - 1;
  if (entry.size() < 2 || entry[0] != '.' || entry.size() <= suffix ||
      entry.compare(entry.size() - suffix, suffix, kTempSuffix) != 0)
    return false;
  const size_t tag = entry.rfind(kTempTag, entry.size() - suffix);
  if (tag == std::string::npos || tag == 0) return false;
  const std::string middle = entry.substr(tag + sizeof kTempTag - 1, entry.size() - suffix - tag - (sizeof kTempTag - 1));
  const size_t dash = middle.find('-');
  if (dash == std::string::npos || !AllDigits(middle.substr(0, dash)) || !AllDigits(middle.substr(dash + 1))) return false;
  pid = std::strtol(middle.c_str(), nullptr, 10);
  return true;
}

// Earlier versions took no lock on their temporaries (".<name>.<pid>-<n>.part" and
// ".<name>.<n>.part"): one of those untouched this long was left by a save that never finished.
constexpr time_t kAbandonedAfterSeconds = 60 * 60;

bool IsEarlierTemporary(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".", suffix = kTempSuffix;
  if (entry.size() <= prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
      entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
  const size_t dash = middle.find('-');
  return dash == std::string::npos ? AllDigits(middle)
                                   : AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

}  // namespace

void RemoveStaleFilesBeside(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = ::opendir(FolderOf(target).c_str());
  if (!dir) return;
  const uid_t me = ::geteuid();
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    long pid = 0;
    const bool ours = IsOurTemporary(entry, pid);
    if (!ours && !IsEarlierTemporary(entry, name)) continue;
    // This process's own files are saves it has in hand: where locks are kept per process (file
    // systems that make whole-file locks of flock), its own lock would not keep it from them.
    if (ours && pid == long(::getpid())) continue;
    struct stat st;
    // Only a plain file of this user: never a link, a folder or someone else's file.
    if (::fstatat(::dirfd(dir), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != me)
      continue;
    if (!ours) {
      if (now - st.st_mtime > kAbandonedAfterSeconds) (void)::unlinkat(::dirfd(dir), entry.c_str(), 0);
      continue;
    }
    // The save writing it holds its lock until the file is renamed or removed, on this machine
    // or another one sharing the folder; the system lets the lock go when that process ends,
    // however it ends. A file whose lock can be had was left behind.
    const int fd = ::openat(::dirfd(dir), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::fstatat(::dirfd(dir), entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
      (void)::unlinkat(::dirfd(dir), entry.c_str(), 0);
    ::close(fd);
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
  // What saves in this folder left when their process ended mid-write goes first.
  RemoveStaleFilesBeside(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "/." + name + kTempTag + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1)) + kTempSuffix;
    // O_EXCL: never write into a file someone else made under that name.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      tempPath.clear();
      return -1;
    }
    // Held until the file is renamed over the target or removed: it tells other saves that this
    // one is still going. One that found the file before the lock was taken removed it: then
    // another name is tried. Where the file system has no locks, no save removes the file.
    if (::flock(fd, LOCK_EX) == 0) {
      struct stat held, named;
      if (::fstat(fd, &held) != 0 || ::stat(tempPath.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
          held.st_dev != named.st_dev) {
        ::close(fd);
        continue;
      }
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
  // The lock stays with a second handle until the rename is done: between the close and the
  // rename the file must not look abandoned.
  const int hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  // A close can report a write that failed late (network and full file systems).
  if (::close(fd) != 0 && errno != EINTR && err == 0) err = errno;
  if (err == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tempPath.c_str());
  if (hold >= 0) ::close(hold);
  if (err != 0) return err;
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

std::string MoveAside(const std::string& path, const std::string& suffix) {
  for (int n = 0; n < 10; ++n) {
    const std::string aside = path + suffix + (n == 0 ? std::string() : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without the no-replace rename: a second name, then the first goes.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      (void)::unlink(path.c_str());
      return aside;
    }
    if (errno == EEXIST) continue;
    return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace velmora::win
