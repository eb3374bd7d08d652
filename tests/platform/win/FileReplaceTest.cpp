// What saves leave when they are killed: the next save in the folder removes the temporaries
// whose lock no process holds (whatever became of the process, whatever its number), and
// leaves those of saves still going and every file that is not one of ours.
#include "platform/win/FileReplace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace file_replace_test {

namespace fs = std::filesystem;
using velmora::win::CreateFileBeside;

struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() / ("velmora-replace-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string operator/(const char* name) const { return (path / name).string(); }
  std::set<std::string> Names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
    return out;
  }
};

// A save of target begun in a child process that then stops as asked: killed (left a zombie
// until reaped), or ended without a word. The temporary's name.
std::string SaveKilledInChild(const std::string& target, pid_t& pid) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  pid = ::fork();
  if (pid == 0) {
    std::string temp;
    const int fd = CreateFileBeside(target, temp);
    if (fd >= 0 && ::write(fd, "partial", 7) == 7) (void)!::write(pipe[1], temp.data(), temp.size());
    ::close(pipe[1]);
    ::raise(SIGKILL);
  }
  ::close(pipe[1]);
  char buf[4096];
  const ssize_t n = ::read(pipe[0], buf, sizeof buf);
  ::close(pipe[0]);
  return n > 0 ? fs::path(std::string(buf, size_t(n))).filename().string() : std::string();
}

TEST(StaleTemporaries, TheNextSaveInTheFolderRemovesWhatKilledSavesLeftAnywhereInIt) {
  Folder dir;
  // A save going on in this process meanwhile.
  std::string going;
  const int goingFd = CreateFileBeside(dir / "going.vlm", going);
  ASSERT_GE(goingFd, 0);
  // Two killed Save As to new names: one reaped, the later one still a zombie.
  pid_t reaped = 0, zombie = 0;
  const std::string first = SaveKilledInChild(dir / "new.vlm", reaped);
  int status = 0;
  ASSERT_EQ(::waitpid(reaped, &status, 0), reaped);
  const std::string second = SaveKilledInChild(dir / "other name.vlm", zombie);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
  ASSERT_TRUE(fs::exists(dir.path / second));
  // One of ours that names a process still running (pid 1) but whose lock nobody holds: left
  // by a save on another machine, or by a process whose number was used again.
  std::ofstream(dir.path / ".x.vlm.velmora-1-0.part") << "left";
  // Files that only look like ours.
  std::ofstream(dir.path / ".a.vlm.velmora-12-x.part") << "not ours";
  std::ofstream(dir.path / "a.vlm.velmora-12-3.part") << "not hidden";
  std::ofstream(dir.path / ".a.vlm.velmora-12-3.partial") << "not a temporary";
  fs::create_directory(dir.path / ".dir.vlm.velmora-12-3.part");
  fs::create_symlink(dir.path / "going.vlm", dir.path / ".link.vlm.velmora-12-3.part");
  // Of earlier versions, which took no lock: the target's own, fresh or an hour old, and
  // another file's old one.
  std::ofstream(dir.path / ".save.vlm.99-0.part") << "fresh";
  std::ofstream(dir.path / ".save.vlm.7.part") << "old";
  std::ofstream(dir.path / ".else.vlm.98-0.part") << "old";
  for (const char* old : {".save.vlm.7.part", ".else.vlm.98-0.part"}) {
    const timespec times[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / old).c_str(), times, 0), 0);
  }
  std::set<std::string> kept = dir.Names();
  kept.erase(first);  // the killed save before took it already, or this one does
  for (const std::string& gone : {second, std::string(".x.vlm.velmora-1-0.part"), std::string(".save.vlm.7.part")})
    ASSERT_EQ(kept.erase(gone), 1u) << gone;
  kept.insert("save.vlm");

  ASSERT_EQ(velmora::win::WriteFileReplacing(dir / "save.vlm", "abc", 3), 0);
  EXPECT_EQ(dir.Names(), kept);
  ::waitpid(zombie, &status, 0);
  // The save going on finishes as it would have.
  EXPECT_EQ(velmora::win::ReplaceWithFile(goingFd, going, dir / "going.vlm"), 0);
  EXPECT_FALSE(fs::exists(going));
  EXPECT_TRUE(fs::exists(dir.path / "going.vlm"));
}

// A save that another process is writing is left alone until that process ends.
TEST(StaleTemporaries, ASaveStillGoingInAnotherProcessIsLeftAlone) {
  Folder dir;
  int ready[2], finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::string temp;
    const int fd = CreateFileBeside(dir / "slow.vlm", temp);
    (void)!::write(ready[1], temp.data(), temp.size());
    char c;
    (void)!::read(finish[0], &c, 1);
    ::_exit(fd >= 0 ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(finish[0]);
  char buf[4096];
  const ssize_t n = ::read(ready[0], buf, sizeof buf);
  ASSERT_GT(n, 0);
  const std::string temp(buf, size_t(n));
  ASSERT_EQ(velmora::win::WriteFileReplacing(dir / "quick.vlm", "q", 1), 0);
  EXPECT_TRUE(fs::exists(temp));
  (void)!::write(finish[1], "x", 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_EQ(velmora::win::WriteFileReplacing(dir / "quick.vlm", "q", 1), 0);
  EXPECT_FALSE(fs::exists(temp));
  ::close(ready[0]);
  ::close(finish[1]);
}

TEST(MoveAside, TakesTheFirstFreeNameAndNeverReplacesAFile) {
  Folder dir;
  std::ofstream(dir.path / "a.cfg") << "first";
  EXPECT_EQ(velmora::win::MoveAside(dir / "a.cfg", ".bad"), dir / "a.cfg.bad");
  std::ofstream(dir.path / "a.cfg") << "second";
  EXPECT_EQ(velmora::win::MoveAside(dir / "a.cfg", ".bad"), dir / "a.cfg.bad.1");
  for (int n = 2; n <= 9; ++n) std::ofstream(dir.path / ("a.cfg.bad." + std::to_string(n))) << n;
  std::ofstream(dir.path / "a.cfg") << "third";
  errno = 0;
  EXPECT_EQ(velmora::win::MoveAside(dir / "a.cfg", ".bad"), "");
  EXPECT_EQ(errno, EEXIST);
  std::ifstream in(dir.path / "a.cfg");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "third");
  std::ifstream bad(dir.path / "a.cfg.bad");
  bad >> kept;
  EXPECT_EQ(kept, "first");
}

}  // namespace file_replace_test
